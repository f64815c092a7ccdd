// The town map: a modal screen that picks the entrance a map exit leads to.

#include "quorvaine/flow.h"

#include "common/debug.h"
#include "common/events.h"
#include "common/keyboard.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/framelimiter.h"
#include "graphics/screen.h"

#include "quorvaine/graphics/art.h"
#include "quorvaine/graphics/cft_font.h"
#include "quorvaine/media/text.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/presentation.h"
#include "quorvaine/script/script.h"
#include "quorvaine/town_map.h"

namespace Quorvaine {

// Shows the town map, lets the player move between its four panels and click a place, and hands
// back the name of the entrance behind that place. Flow::runTownMapSelector builds one
// TownMapSelector per call and uses setUp, ensureCursorEntity and run in that order, as run relies
// on the pointers setUp has checked. The pointer position is the Flow's own, held by reference, so
// the event filter and the map work on the same point. The caller's destination string carries the
// result and also tells restoreMusic whether a place was chosen.
const char *const kTownMapPanelPaths[kTownMapPanelCount] = {
	"1:/GRAPHIC/TOWN/QUORMAP1.BM", "1:/GRAPHIC/TOWN/QUORMAP2.BM", "1:/GRAPHIC/TOWN/QUORMAP3.BM",
	"1:/GRAPHIC/TOWN/QUORMAP4.BM"
};
const char *const kTownMapPalettePath = "1:/GRAPHIC/PAL/QUORMAP.PAL";
const char *const kTownMapMusicPath = "SOUND/MUSIC/MENACE.CMP";

namespace {

const Common::ErrorCode kScreenSetupError = (Common::ErrorCode)11;
const int kGuiFontUsage = 2;
const uint32 kMapFramesPerSecond = 60;
const byte kLabelColour = 40;
const float kNightBrightness = 0.6f;
const int kScrollEdge = 10;

// Panels: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
uint panelLeft(uint panel) { return (panel == 1 || panel == 3) ? panel - 1 : panel; }
// A panel with no neighbour on that side returns itself, which showPanel treats as no move:
// panelRight(0) is 1 and panelRight(1) stays 1. The other three directions follow the same rule.
uint panelRight(uint panel) { return (panel == 0 || panel == 2) ? panel + 1 : panel; }
uint panelUp(uint panel) { return panel >= 2 ? panel - 2 : panel; }
uint panelDown(uint panel) { return panel < 2 ? panel + 2 : panel; }

// The state of one run of the map; its pictures and its own font go with it.
class TownMapSelector {
public:
	TownMapSelector(QuorvaineEngine &engine, Flow &flow, const Common::String &entryName, Common::String &destination)
		: _engine(engine), _flow(flow), _mousePos(flow.mousePos()), _entryName(entryName), _destination(destination),
		  _script(nullptr), _screen(nullptr), _font(nullptr), _entrance(nullptr), _brightness(1.0f), _panel(0),
		  _needsRedraw(true) {
		memset(_palette, 0, sizeof(_palette));
	}

	bool setUp();
	Common::Error run();
	// Puts the music from before the map back, unless a destination was chosen.
	void restoreMusic();

private:
	void centreMouse();
	void showPanel(uint panel);
	const MapLocationRecord *hoveredLocation() const;
	void draw(const MapLocationRecord *hovered);
	// True when the click chose a destination.
	bool select(const MapLocationRecord &location);

	QuorvaineEngine &_engine;
	Flow &_flow;
	// Refers to the Flow's position, so centreMouse moves the pointer for the Flow too, and a move
	// handled by handleSystemEvent shows up here at once.
	Common::Point &_mousePos;
	Common::String _entryName;
	// The caller's string. While it is empty, no place has been chosen.
	Common::String &_destination;
	Script *_script;
	Graphics::Screen *_screen;
	const Graphics::Font *_font;
	// Set only while the game's own font is in use. _font then points into it, so it must not be
	// reset on its own after setUp.
	Common::ScopedPtr<QuorvaineCftFont> _ownedFont;
	const MapEntranceRecord *_entrance;
	float _brightness;
	byte _palette[kPaletteBytes];
	IndexedBitmap _panels[kTownMapPanelCount];
	Common::String _previousMusic;
	uint _panel;
	bool _needsRedraw;
};

// Gathers all that run needs and returns false if a piece is missing. The music changes last,
// after each step that can fail, so a failed setUp leaves the old music playing and the caller has
// nothing to put back.
bool TownMapSelector::setUp() {
	_script = _engine.getScript();
	ResourceManager *resources = _engine.getResources();
	_screen = _engine.getScreen();
	_font = FontMan.getFontByUsage(kGuiFontUsage);
	if (const Text *text = _engine.getText()) {
		if (const CftFontResource *resource = text->findFont("TEXTFONT")) {
			_ownedFont.reset(new QuorvaineCftFont(*resource));
			// An unusable game font is dropped and _font keeps the GUI font found above, so the
			// map can still open.
			if (_ownedFont->isValid())
				_font = _ownedFont.get();
			else
				_ownedFont.reset();
		}
	}
	if (!_script || !resources || !_screen || !_font)
		return false;

	_entrance = _script->findMapEntranceRecord(_entryName);
	if (!_entrance) {
		warning("Quorvaine: unresolved town map entry '%s'", _entryName.c_str());
		return false;
	}
	// By night, when the flag is 0, the same palette is shown at 0.6 of its brightness, so no
	// second set of colours is needed.
	_brightness = _script->getFlagValue("DAY_FLAG") ? 1.0f : kNightBrightness;
	if (!loadPagePalette(*resources, "the town map", kTownMapPalettePath, _palette))
		return false;
	for (uint i = 0; i < kTownMapPanelCount; i++)
		if (!loadPagePicture(*resources, "the town map", kTownMapPanelPaths[i], _panels[i]))
			return false;

	// The path has to be read before playMusic is called, otherwise restoreMusic could bring back
	// the map's own tune.
	_previousMusic = _engine.getMusicPath();
	_engine.playMusic(kTownMapMusicPath);
	return true;
}

void TownMapSelector::centreMouse() {
	_mousePos = Common::Point(_screen->w / 2, _screen->h / 2);
	if (EntityManager *entities = _engine.getRuntimeEntities())
		entities->syncCursorEntityPosition(_mousePos);
}

// Moving to another panel also puts the pointer in the middle of the screen. Without that it would
// still touch the edge on the next frame and scroll again. When there is no neighbour the early
// return leaves the pointer where it is.
void TownMapSelector::showPanel(uint panel) {
	if (panel == _panel)
		return;
	_panel = panel;
	centreMouse();
	_needsRedraw = true;
}

const MapLocationRecord *TownMapSelector::hoveredLocation() const {
	return findTownMapLocation(_script->getMapLocations(), _panel, _mousePos);
}

void TownMapSelector::draw(const MapLocationRecord *hovered) {
	setScaledPalette(*_screen, _palette, _brightness);
	// Clears the whole screen to colour 0 first, so parts that the panel picture doesn't cover
	// keep no trace of an earlier label or cursor.
	_screen->fillRect(Common::Rect(0, 0, _screen->w, _screen->h), 0);
	RoomPresentation::blitBitmap(*_screen, _panels[_panel], 0, 0);
	if (hovered)
		RoomPresentation::drawShadowedString(*_screen, *_font, hovered->label, hovered->labelX, hovered->labelY, _screen->w,
		                                     kLabelColour, Graphics::kTextAlignLeft);
	if (EntityManager *entities = _engine.getRuntimeEntities())
		entities->drawCursor(*_screen);
	_screen->makeAllDirty();
	_screen->update();
}

// Does nothing once a destination is set, so the caller goes on with the map's music still
// playing. An empty earlier path means that none was recorded, so the music is stopped instead of
// replaced.
void TownMapSelector::restoreMusic() {
	if (!_destination.empty())
		return;
	if (_previousMusic.empty())
		_engine.stopMusic();
	else
		_engine.playMusic(_previousMusic);
}

// Writes _destination only when the script knows the entrance. An unknown one is logged and
// returns false, so the map stays open and the player can pick another place.
bool TownMapSelector::select(const MapLocationRecord &location) {
	const EntranceRecord *entrance = _script->findEntranceRecord(location.destination);
	if (!entrance) {
		warning("Quorvaine: unresolved town map destination '%s' from '%s'", location.destination.c_str(),
		        _entryName.c_str());
		return false;
	}
	_destination = entrance->name;
	debugC(1, kDebugStartup, "Quorvaine: town map selection entry='%s' panel=%d label='%s' destination='%s'",
	       _entryName.c_str(), (int)_panel, location.label.c_str(), location.destination.c_str());
	return true;
}

Common::Error TownMapSelector::run() {
	const int w = _screen->w, h = _screen->h;
	// The pointer may lie outside the screen when the map opens. It is centred then, as a negative
	// x would count as touching the left edge and scroll at once.
	if (_mousePos.x < 0 || _mousePos.y < 0 || _mousePos.x >= w || _mousePos.y >= h)
		_mousePos = Common::Point(w / 2, h / 2);
	if (EntityManager *entities = _engine.getRuntimeEntities())
		entities->syncCursorEntityPosition(_mousePos);
	// The panel number comes from a script record and later indexes _panels, so it is forced into
	// range: a record with -1 opens panel 0.
	_panel = (uint)CLIP<int32>(_entrance->panel, 0, kTownMapPanelCount - 1);
	_needsRedraw = true;

	Graphics::FrameLimiter limiter(g_system, kMapFramesPerSecond, true);
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	while (!Engine::shouldQuit()) {
		limiter.startFrame();
		// Edge scrolling: the first edge the pointer touches decides.
		const Common::Point p = _mousePos;
		// The border is 10 pixels deep on each side: on a screen 640 wide, x 0 to 9 scrolls left
		// and 630 to 639 scrolls right. In a corner the horizontal test wins, even if there is no
		// panel on that side.
		if (p.x <= kScrollEdge - 1)
			showPanel(panelLeft(_panel));
		else if (p.x >= w - kScrollEdge)
			showPanel(panelRight(_panel));
		else if (p.y <= kScrollEdge - 1)
			showPanel(panelUp(_panel));
		else if (p.y >= h - kScrollEdge)
			showPanel(panelDown(_panel));

		if (_needsRedraw) {
			// Drawing follows the scroll test, so the highlighted place is looked up on the new
			// panel with the centred pointer.
			draw(hoveredLocation());
			_needsRedraw = false;
		}

		Common::Event event;
		while (events && events->pollEvent(event)) {
			// A game loaded through the host's menu, which opens while the events are polled,
			// takes over: the map closes with no place picked, and the loaded room's music follows.
			if (_engine.hasPendingLoadedSaveRoomState())
				return Common::kNoError;
			Common::Error systemError = Common::kNoError;
			if (_flow.handleSystemEvent(event, systemError)) {
				restoreMusic();
				return systemError;
			}
			switch (event.type) {
			case Common::EVENT_KEYDOWN:
				switch (event.kbd.keycode) {
				case Common::KEYCODE_UP:
					showPanel(panelUp(_panel));
					break;
				case Common::KEYCODE_DOWN:
					showPanel(panelDown(_panel));
					break;
				case Common::KEYCODE_RIGHT:
					showPanel(panelRight(_panel));
					break;
				case Common::KEYCODE_LEFT:
					showPanel(panelLeft(_panel));
					break;
				default:
					break;
				}
				break;
			case Common::EVENT_MOUSEMOVE:
				_needsRedraw = true;
				break;
			case Common::EVENT_LBUTTONDOWN:
				// Looks the place up again at the moment of the click, because the pointer may
				// have moved since the last drawing. A click beside all places does nothing.
				if (const MapLocationRecord *location = hoveredLocation())
					if (select(*location))
						return Common::kNoError;
				break;
			default:
				break;
			}
		}
		if (_engine.hasPendingLoadedSaveRoomState())
			return Common::kNoError;
		if (_flow.tickRuntimeEntities())
			_needsRedraw = true;
		limiter.delayBeforeSwap();
	}
	restoreMusic();
	return Common::kNoError;
}

} // End of anonymous namespace

const MapLocationRecord *findTownMapLocation(const Common::Array<MapLocationRecord> &locations, uint panel,
                                             const Common::Point &p) {
	// The first match in list order wins where areas overlap. A pointer at x 100 covers 100 to
	// 105, so an area starting at 105 is hit and one starting at 106 is missed; the same holds for
	// y.
	for (uint i = 0; i < locations.size(); i++) {
		const MapLocationRecord &l = locations[i];
		if (l.panel != (int32)panel)
			continue;
		// The pointer's 6 x 6 square against the inclusive hot area.
		if (!(l.right < p.x || p.x + 5 < l.left || l.bottom < p.y || p.y + 5 < l.top))
			return &l;
	}
	return nullptr;
}

Common::Error Flow::runTownMapSelector(const Common::String &mapEntrance, Common::String &destination) {
	// Must be empty before the selector runs, since text left from an earlier call would make
	// restoreMusic believe a place had been chosen.
	destination.clear();
	TownMapSelector selector(_engine, *this, mapEntrance, destination);
	if (!selector.setUp())
		return kScreenSetupError;
	if (!ensureCursorEntity()) {
		// setUp has already started the map's music, so this way out has to put the old music
		// back.
		selector.restoreMusic();
		return kScreenSetupError;
	}
	resetCursorAnimationSequence();
	return selector.run();
}

} // End of namespace Quorvaine
