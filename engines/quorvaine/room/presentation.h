#ifndef QUORVAINE_ROOM_PRESENTATION_H
#define QUORVAINE_ROOM_PRESENTATION_H

#include "common/error.h"
#include "common/events.h"
#include "common/str.h"
#include "common/types.h"
#include "graphics/font.h"

#include "quorvaine/graphics/bitmap.h"
#include "quorvaine/room/interaction_callbacks.h"
#include "quorvaine/room/scene_state.h"

namespace Graphics {
class ManagedSurface;
class Screen;
}

namespace Quorvaine {

class Art;
class Flow;
class QuorvaineEngine;

// Copies the screen's pixels into out (opaque, one byte a pixel). False for an empty screen.
bool captureScreenBackdrop(const Graphics::ManagedSurface &screen, IndexedBitmap &out);

// Draws a room into the 8-bit host screen: palette from the room palette and brightness, the
// scene's entities, the debug overlays the engine's switches ask for, the inspect and status
// text boxes, the room picture as a backdrop, the script's lighting commands and the modal text
// of SHOW_TEXT. No operation updates the host screen unless it says so.
class RoomPresentation {
public:
	// The place of the inspect text box and of its text.
	static const int kInspectBoxX = 177;
	static const int kInspectBoxY = 85;
	static const int kInspectTextX = 187;
	static const int kInspectTextY = 90;
	// Colour of inspect texts drawn with a host font (the game's own font carries its colours).
	static const byte kInspectTextColour = 211;
	static const uint32 kModalFramesPerSecond = 60;

	// All borrowed; art and inspectFont may be null.
	RoomPresentation(QuorvaineEngine &engine, SceneState &sceneState, const Art *art, const Graphics::Font *inspectFont,
	                 bool customTextFont);

	// Installs the display palette built from the room palette at brightness times the gamma
	// scale (1.0 without an engine).
	static void applyDisplayPalette(QuorvaineEngine *engine, Graphics::Screen &screen, const byte *roomPalette,
	                                float brightness);
	// The room picture without prompt, cursor or texts, with the enabled debug overlays.
	static void drawRoomScene(QuorvaineEngine &engine, Graphics::Screen &screen, const SceneState &sceneState,
	                          float brightness);
	static void blitBitmap(Graphics::ManagedSurface &screen, const IndexedBitmap &bitmap, int x, int y);
	static void drawShadowedString(Graphics::ManagedSurface &screen, const Graphics::Font &font, const Common::String &text,
	                               int x, int y, int width, byte colour, Graphics::TextAlign align);
	static void drawWrappedText(Graphics::ManagedSurface &screen, const Graphics::Font &font, const Common::String &text,
	                            int x, int y, int width, byte colour, int lineSpacing, bool byCharacterCount);
	// "BOX1".."BOX4" (ignoring case) select text boxes 0..3; anything else gives null.
	static const IndexedBitmap *resolveInspectTextboxBitmap(const Art &art, const ResolvedText &text);
	static void drawRoomInspectText(Graphics::ManagedSurface &screen, const Art &art, const Graphics::Font &font,
	                                const ResolvedText &text, bool customTextFont);
	// The palette index nearest to the colour (sum of squared differences, lowest index wins
	// ties); 0 when the palette is null.
	static byte nearestPaletteIndex(const byte *palette, byte r, byte g, byte b);
	// A label box: the text's width plus 6 by the font height plus 4, moved so that it stays
	// on screen, filled with boxColour, the text at its left plus 3 and top plus 2. Nothing for
	// an empty text.
	static void drawLabelBox(Graphics::ManagedSurface &screen, const Graphics::Font &font, const Common::String &text,
	                         int x, int y, byte textColour, byte boxColour);

	// The room drawn at the scene brightness, copied into out. The screen is not updated.
	bool captureDialogueBackdrop(IndexedBitmap &out);
	// Always code 0. DIM and NORMAL redraw the room and update the screen; NONE blacks screen
	// and palette only (the room's palette and brightness stay); FADE_IN queues a fade.
	Common::Error applyLightingCommand(StartupLightingCommand command);
	// Shows the text box over the frozen room until a press (after the text was armed by a
	// release, or by its second frame) is acknowledged. Quit and return-to-launcher events
	// end it with code 0; a failed backdrop with code 11. The flow is taken for the events it
	// handles for the whole game; until it handles any, only those two are system events.
	Common::Error runModalShowText(const ResolvedText &text, Flow &flow);

	// Fades a freshly drawn room in from black: the game's one palette fade (fadeScreenPalette)
	// from 0.0 to targetScale, with the running flow seeing the events meanwhile. A quit or
	// return-to-launcher event stops it at once, leaving the palette of the last step.
	static void fadeInRoomScene(QuorvaineEngine *engine, Graphics::Screen &screen, const byte *palette,
	                            float targetScale);

	// A system event ends the modal loop with error; false for every other event.
	static bool handleSystemEvent(Flow &flow, const Common::Event &event, Common::Error &error);

private:
	QuorvaineEngine &_engine;
	SceneState &_sceneState;
	const Art *_art;
	const Graphics::Font *_inspectFont;
	bool _customTextFont;
};

} // End of namespace Quorvaine

#endif
