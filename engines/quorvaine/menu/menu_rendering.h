#ifndef QUORVAINE_MENU_MENU_RENDERING_H
#define QUORVAINE_MENU_MENU_RENDERING_H

#include "common/str.h"
#include "common/types.h"
#include "graphics/font.h"

#include "quorvaine/graphics/bitmap.h"

namespace Graphics {
class ManagedSurface;
class Screen;
}

namespace Quorvaine {

class Art;
class QuorvaineEngine;
class Script;
struct QuickTipsLayout;
struct MenuTextConfig;

// The drawing toolkit of the menu screens: layout constants, the palette, picture and shadowed
// text helpers every menu uses, and the renderer of the screens drawn over a frozen picture.
namespace MenuRendering {

const int32 kMenuStartY = 100;        // y of the first menu row
const int32 kMenuLineSpacing = 28;    // row spacing of the plain main-menu screen
const byte kTextColorNormal = 255;    // normal text colour of the host-font screens
const int32 kOptionsSliderMinX = 367; // x of slider level 0
const int32 kOptionsSliderStep = 19;  // pixels per slider level
const int32 kOptionsIndicatorY = 108; // y of the first slider knob
const int32 kPasswordEntryWidth = 550;

// The other colours of the host-font screens.
const byte kTextColorShadow = 0;
const byte kPanelColor = 1;
const byte kTextColorSelected = 251;
const byte kTextColorHint = 248;

// A text line drawn from (x, y) within width pixels.
struct TextLayout {
	int32 x;
	int32 y;
	int32 width;
	TextLayout(int32 x_, int32 y_, int32 width_) : x(x_), y(y_), width(width_) {}
};

struct FontPair {
	const Graphics::Font &primary;
	const Graphics::Font &secondary;
	FontPair(const Graphics::Font &p, const Graphics::Font &s) : primary(p), secondary(s) {}
};

struct SliderBitmaps {
	const IndexedBitmap &track;
	const IndexedBitmap &knob;
	SliderBitmaps(const IndexedBitmap &t, const IndexedBitmap &k) : track(t), knob(k) {}
};

// Sets the screen palette from a stored 6-bit palette at brightness times the player's gamma;
// a null palette leaves the screen palette alone.
void applyMenuPalette(Graphics::Screen &screen, QuorvaineEngine &engine, const byte *palette, float brightness);
// Copies every pixel of a valid bitmap (index 0 included) to (x, y), clipped to the screen.
void blitBitmap(Graphics::ManagedSurface &screen, const IndexedBitmap &bitmap, int x, int y);
// The text in colour 0 one pixel right and down, then in the colour at the layout's place.
void drawShadowedString(Graphics::ManagedSurface &screen, const Graphics::Font &font, const Common::String &text,
                        const TextLayout &layout, byte colour, Graphics::TextAlign align);
// Shadowed lines wrapped to the layout's width (also at new-line characters), font height + 2
// apart, left-aligned.
void drawWrappedShadowedText(Graphics::ManagedSurface &screen, const Graphics::Font &font, const Common::String &text,
                             const TextLayout &layout, byte colour);
// Row spacing of menus drawn in the game's own fonts: the font height plus 2.
int32 getNativeRoomMenuLineHeight(const Graphics::Font &font);
// The x at which a line of the given width is centred on the screen.
int32 centredX(const Graphics::ManagedSurface &screen, int32 textWidth);

// Full-screen pages: palette at brightness 1.0, black screen, the picture (when valid), the
// pointer, shown.
void renderHelpScreen(QuorvaineEngine &engine, const IndexedBitmap &picture, const byte *palette);
void renderCdChangePromptScreen(QuorvaineEngine &engine, const IndexedBitmap &picture, const byte *palette);

// Draws one screen over a frozen picture; built again for every redraw.
class Renderer {
public:
	Renderer(QuorvaineEngine &engine, const IndexedBitmap &backdrop, const byte *palette, float brightness)
		: _engine(engine), _backdrop(backdrop), _palette(palette), _brightness(brightness) {}

	// The yes/no prompt: text box at (167, 200), the prompt's "/"-separated lines at x 234, the
	// yes and no labels at (220, 248) and (380, 248).
	void renderConfirmPrompt(const Graphics::Font &promptFont, const Graphics::Font &yesFont,
	                         const Graphics::Font &noFont, const IndexedBitmap &textbox, const Common::String &prompt,
	                         const MenuTextConfig &texts) const;
	// The password entry: title centred at y 160, the entry at (220, 220). `shownText` is what
	// the entry shows (the caller masks what was typed).
	void renderPasswordPrompt(const FontPair &fonts, const Art &art, const Common::String &title,
	                          const Common::String &shownText, bool caretVisible, bool showLogo) const;
	// The quick-tips panel over the picture, as the options menu shows it.
	void renderQuickTipsOverlay(const MenuTextConfig &texts, const QuickTipsLayout &layout,
	                            const Common::String &tip) const;
	// The seven option rows with the three sliders.
	void renderOptionsMenu(const FontPair &fonts, const Art &art, const MenuTextConfig &texts,
	                       const SliderBitmaps &sliders, int32 selectedIndex, bool drawCursor) const;

private:
	// Palette, backdrop and the transparent logo; false without a screen.
	bool drawBackdropLayout(Graphics::Screen &screen, const Art &art, bool withPalette, bool withLogo) const;
	void finish(Graphics::Screen &screen, bool drawCursor) const;

	QuorvaineEngine &_engine;
	const IndexedBitmap &_backdrop;
	const byte *_palette;
	float _brightness;
};

// The label an option row shows: TEXT with its mode, GORE and PASSWORD with on or off; empty
// for an index outside the label list.
Common::String buildOptionsMenuItemLabel(const Script &script, const MenuTextConfig &texts, uint index);

// Splits a prompt at each "/" (dropped); the rest is the last line, even when empty.
void splitPromptLines(const Common::String &text, Common::Array<Common::String> &lines);

} // End of namespace MenuRendering

} // End of namespace Quorvaine

#endif
