/*
 * Draws a room frame when one is asked for: it works out what the mouse is over, then paints the
 * entities, the open inventory, the text lines and the cursor, later layers covering earlier ones.
 * Hover comes first because both the cursor's animation and the prompt line depend on it. The
 * palette is rebuilt from the scene's brightness on each drawn frame, so a brightness change shows
 * only once needRedraw is set.
 */
#include "quorvaine/room/scene.h"

#include "common/textconsole.h"

#include "graphics/font.h"
#include "graphics/screen.h"

#include "quorvaine/flow.h"
#include "quorvaine/graphics/bitmap.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/hover.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/room_input.h"

namespace Quorvaine {

namespace {

// The prompt line at the bottom of the screen: the game's own font carries its colours; the
// host font gets a drop shadow.
void drawPromptLine(Graphics::Screen &screen, const Graphics::Font *font, const Common::String &text, bool customFont) {
	if (!font || text.empty())
		return;
	if (customFont) {
		font->drawString(&screen, text, 0, 462, 640, 0, Graphics::kTextAlignCenter);
		return;
	}
	// The shadow goes down first, one pixel right and down in colour 0; drawn second, it would
	// cover parts of the text.
	font->drawString(&screen, text, 1, 463, 640, 0, Graphics::kTextAlignCenter);
	font->drawString(&screen, text, 0, 462, 640, 206, Graphics::kTextAlignCenter);
}

void drawInspectText(Graphics::Screen &screen, const Graphics::Font *font, const ResolvedText &text) {
	if (!font || text.displayText.empty())
		return;
	font->drawString(&screen, text.displayText, 0, 440, 640, 206, Graphics::kTextAlignCenter);
}

} // End of anonymous namespace

void Scene::applyScenePalette(float level) const {
	Graphics::Screen *screen = _engine.getScreen();
	if (!screen)
		return;
	byte display[kPaletteBytes];
	// The two factors multiply: level 0.5 with a gamma scale of 1.2 gives 0.6. The result goes
	// into a separate buffer, so the scaling does not build up from frame to frame.
	buildQuorvaineDisplayPalette(_sceneState.palette, level * _engine.getGammaBrightnessScale(), display);
	screen->setPalette(display, 0, 256);
}

InputResult Scene::drawRoomFrame(bool &needRedraw) {
	if (!needRedraw)
		return InputResult();
	Graphics::Screen *screen = _engine.getScreen();
	if (!screen) {
		// A room that cannot be drawn is a failure, not the end of the game.
		warning("Quorvaine: room '%s' has no screen to draw on", _sceneState.setup.roomName.c_str());
		return InputResult::leaveRoom(Common::kReadingFailed);
	}

	const RoomIdleAnimationState &idle = _player.getIdleState();
	const bool inspecting = _presentationState.inspectTextActive;
	// In these states the hover lookup is skipped and hover keeps its default values.
	const bool hoverSuppressed = inspecting || idle.active || idle.exiting || isPlayerCombatLocked() || _inventory.isOpen();
	RoomHoverState hover;
	if (!hoverSuppressed)
		hover = Input::resolveRoomHoverState(_engine, _sceneState.setup, _sceneState.objects, _sceneState.setup.roomNpcs,
		                                     _sceneState.regions, _mouse, _flow.getMenuTextConfig(), nullptr);
	// While inspecting, the stored prompt line is left alone and drawn at y 462, below the inspect
	// text at 440.
	if (!inspecting)
		_presentationState.promptLine = hover.label;
	if (_entityManager && _entityManager->getCursorEntity()) {
		const bool plain = inspecting || idle.active || idle.exiting || isPlayerCombatLocked() || _inventory.isOpen();
		_entityManager->getCursorEntity()->setAnimationSequence(plain ? (int)kCursorPointer : (int)hover.cursor);
	}

	screen->clear(0);
	applyScenePalette(_sceneState.brightness);
	if (_entityManager)
		_entityManager->drawSceneEntities(*screen);
	if (_inventory.isOpen())
		_inventory.drawOverlay(*screen);
	if (inspecting) {
		drawInspectText(*screen, _resources.inspectFont, _presentationState.inspectText);
		drawPromptLine(*screen, _resources.promptFont, _presentationState.promptLine, _resources.customPromptFont);
	} else if (!_presentationState.statusText.displayText.empty()) {
		// Status text replaces the prompt line on screen, though the hover label is still stored.
		drawInspectText(*screen, _resources.inspectFont, _presentationState.statusText);
	} else {
		drawPromptLine(*screen, _resources.promptFont, hover.label, _resources.customPromptFont);
	}
	if (_entityManager)
		_entityManager->drawCursor(*screen);
	screen->makeAllDirty();
	screen->update();
	// Cleared only after the update, so the missing-screen return leaves the request standing.
	needRedraw = false;
	_drawnFrames++;
	return InputResult();
}

} // End of namespace Quorvaine
