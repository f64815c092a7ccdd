#ifndef TOVAN_VIEW1_STANDIN_H
#define TOVAN_VIEW1_STANDIN_H

// A small stand-in for the game view, used until the real view is switched in. It is the UI
// element named "View1" and keeps the state the engine core reads and writes on the view (the
// characters of the scene, the inventory and box flags, the background copy and the drawing
// marks). Its tick enters the current scene on the first frame, its draw shows the background
// copy, and the fades and cuts it is asked for are recorded in _log so that tests can see them.
//
// It lives in its own namespace so that it can never collide with the real Tovan::View1; the
// engine refers to the view through the GameView alias below, which is the one line to change
// when the real view takes over.

#include "common/array.h"
#include "common/str-array.h"
#include "common/str.h"
#include "graphics/managed_surface.h"
#include "graphics/palette.h"
#include "graphics/screen.h"

#include "tovan/characters.h"
#include "tovan/events/events.h"
#include "tovan/game_objects.h"
#include "tovan/tovan.h"

namespace Tovan {
namespace Standin {

struct SpeechActData {
	uint16 speaker = 0;
	Common::StringArray lines;
	Common::Point position;
	bool side = false;
};

struct OverlayTextEntry {
	int16 x = 0, y = 0;
	byte alignment = 0;
	Common::String text;
};

class View1 : public UIElement {
public:
	Common::Array<Character *> _characters;
	Common::Array<Character *> _pendingDeleteCharacters;
	Character *_characterLookup[kMaxGameObjects + 1] = {};

	GameObject *_inventorySource = nullptr;
	Common::Array<GameObject *> _inventoryItems;
	GameObject *_heldItem = nullptr;
	int _inventoryMouseMode = 22;
	uint16 _selectedInventoryObject = 0;
	uint16 _panelState = 0;
	uint16 _panelSecondWord = 0;
	uint16 _pendingPanelRequest = 0;

	bool _textBoxShowing = false;
	bool _secondTextBoxShowing = false;
	bool _speechActShown = false;
	SpeechActData _speechAct;
	Common::StringArray _speechActLines;
	bool _dialogueChoiceShowing = false;
	Common::Array<OverlayTextEntry> _overlayTexts;

	Graphics::ManagedSurface _backgroundCopy;
	bool _composeScene = false;
	bool _paletteMark = false;
	bool _started = false;
	bool _helpButtonDisabled = false;

	// What the stand-in was asked to do, one line per request ("fade 4", "cut", ...).
	Common::StringArray _log;
	uint32 _ticks = 0;

	View1() : UIElement("View1") {}
	~View1() override {
		for (Character *c : _characters)
			delete c;
		_characters.clear();
		flushPendingCharacterDeletes();
		removeFromRoot();
	}

	bool tick() override {
		_ticks++;
		if (!_started && g_engine) {
			g_engine->changeScene(Scenes::instance().currentScene, true);
			_started = true;
		}
		return UIElement::tick();
	}

	void draw() override {
		Graphics::Screen *screen = g_events ? g_events->getScreen() : nullptr;
		if (!screen || _backgroundCopy.empty())
			return;
		if (_paletteMark && g_engine) {
			screen->setPalette(g_engine->_palette.data(), 0, 256);
			_paletteMark = false;
		}
		screen->blitFrom(_backgroundCopy);
	}

	// --- Characters ---
	void rebuildCharacterLookupTable() {
		for (Character *&c : _characterLookup)
			c = nullptr;
		for (Character *c : _characters) {
			if (c && c->object && c->object->index >= 1 && c->object->index <= kMaxGameObjects)
				_characterLookup[c->object->index] = c;
		}
	}
	Character *getCharacterByIndex(uint16 id) const {
		if (id < 1 || id > kMaxGameObjects)
			return nullptr;
		Character *c = _characterLookup[id];
		return c && c->object && c->object->index == id ? c : nullptr;
	}
	int getCharacterArrayIndex(const Character *c) const {
		for (uint i = 0; i < _characters.size(); i++) {
			if (_characters[i] == c)
				return (int)i;
		}
		return -1;
	}
	void flushPendingCharacterDeletes() {
		for (Character *c : _pendingDeleteCharacters)
			delete c;
		_pendingDeleteCharacters.clear();
	}

	// --- Boxes and texts ---
	void handleTextBoxInput() {
		_textBoxShowing = false;
		redraw();
	}
	void addOverlayTextEntry(const OverlayTextEntry &e) {
		_overlayTexts.push_back(e);
		redraw();
	}
	void clearOverlayTextEntries() {
		if (!_overlayTexts.empty()) {
			_overlayTexts.clear();
			redraw();
		}
	}
	bool isHelpButtonDisabled() const { return _helpButtonDisabled; }

	// --- Fades and cuts (recorded) ---
	void startFading(int speed) { startFadingWithSpeed(speed); }
	void startFadingWithSpeed(int speed) {
		_log.push_back(Common::String::format("fade %d", speed == 0 ? 4 : speed));
		_paletteMark = true;
		redraw();
	}
	void fadePaletteToBlack(int speed, const Graphics::Palette &palette) {
		(void)palette;
		_log.push_back(Common::String::format("fade to black %d", speed == 0 ? 4 : speed));
	}
	void startFadeToBlack(int speed) {
		if (g_engine)
			fadePaletteToBlack(speed, g_engine->_scenePalette);
	}
	void instantSceneCut() {
		_log.push_back("cut");
		_paletteMark = false;
		redraw();
	}
	void updateCursor(const Graphics::Palette *palette = nullptr) {
		(void)palette;
		_log.push_back("cursor");
	}

private:
	// The view attached itself to the root on construction; detach it again so that the
	// root never keeps a pointer to a destroyed view.
	void removeFromRoot() {
		if (!g_events)
			return;
		Common::Array<UIElement *> &list = g_events->children();
		for (uint i = 0; i < list.size(); i++) {
			if (list[i] == this) {
				list.remove_at(i);
				break;
			}
		}
	}
};

} // End of namespace Standin

// The game view type the engine core uses.
typedef Standin::View1 GameView;

// The game view when it exists: found by its name through the element tree.
inline GameView *findGameView() {
	if (!g_events)
		return nullptr;
	return static_cast<GameView *>(g_events->findView("View1"));
}

} // End of namespace Tovan

#endif
