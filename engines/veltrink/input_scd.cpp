#include "common/textconsole.h"

#include "veltrink/input.h"
#include "veltrink/presentation.h"
#include "veltrink/records.h"

#include <assert.h>

namespace Veltrink {

namespace {

// The console CD's buttons A, B and C and the light gun's trigger and start.
const InputHandler::InputEvent kSCDEvents[] = {
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_a, 0, 0x10, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_b, 0, 0x20, false },
	{ Common::EVENT_KEYDOWN, Common::EVENT_KEYUP, Common::KEYCODE_c, 0, 0x40, false },
	{ Common::EVENT_LBUTTONDOWN, Common::EVENT_LBUTTONUP, 0, 0, 0x100, true },
	{ Common::EVENT_RBUTTONDOWN, Common::EVENT_RBUTTONUP, 0, 0, 0x200, false }
};

// For each configuration, the mapped bit of the raw buttons A, B and C.
const uint8 scdKeyConfigs[6][3] = {
	{ 6, 4, 5 }, { 6, 5, 4 }, { 4, 6, 5 }, { 4, 5, 6 }, { 5, 4, 6 }, { 5, 6, 4 }
};

const uint8 kMenuMode = MouseHandler::kTrackMove | MouseHandler::kTrackLeftClick | MouseHandler::kTrackRightClick |
                        MouseHandler::kTrackReturn;

} // End of anonymous namespace

SCDInputHandler::SCDInputHandler(Common::EventManager *eventMan, GraphicsEngine *gfx)
	: InputHandler(eventMan, gfx), _lightGunActive(false), _lightGunRequested(false), _lightGunLastRealPos(0, 0),
	  _trackedRows(0), _cancelRows(0), _dragMapping(0x01, 0x02, 0x04, 0x08, 0, 0, 0, 0) {
	for (const InputEvent &e : kSCDEvents)
		_inputEvents.push_back(e);
	_menuMapping = _dragMapping;
	_cancelMapping = _dragMapping;
	const uint8 pressHold = MouseHandler::kEventPress | MouseHandler::kEventHold;
	_dragMapping.leftButton = MouseHandler::ControllerEvent(MouseHandler::kEventHold, 0x20);
	_dragMapping.up = MouseHandler::ControllerEvent(pressHold, 0x21);
	_dragMapping.down = MouseHandler::ControllerEvent(pressHold, 0x22);
	_dragMapping.left = MouseHandler::ControllerEvent(pressHold, 0x24);
	_dragMapping.right = MouseHandler::ControllerEvent(pressHold, 0x28);
}

SCDInputHandler::~SCDInputHandler() {
	// The regions point at the trackers and mappings.
	_mouseHandler->clearTraceRegions();
}

bool SCDInputHandler::lightGunActivated() {
	_lightGunActive = _lightGunRequested;
	return _lightGunActive;
}

void SCDInputHandler::lightGunUpdateCoords(GameState &state, const Common::Event &event) {
	const Common::Point pos((int16)(event.mouse.x * _gfx->screenWidth() / _gfx->realScreenWidth()),
	                        (int16)(event.mouse.y * _gfx->screenHeight() / _gfx->realScreenHeight()));
	_lightGunLastRealPos = pos;
	const Common::Point &bias = state.config.lightGunBias;
	state.inputState.gunPos = Common::Point(CLIP<int16>((int16)(pos.x - bias.x), 0, 255),
	                                        CLIP<int16>((int16)(pos.y - bias.y), 0, 255));
}

uint8 SCDInputHandler::remapControllerButton(uint8 conf, uint8 bit) const {
	assert(conf < ARRAYSIZE(scdKeyConfigs) && bit >= 4 && bit - 4 < ARRAYSIZE(scdKeyConfigs[0]));
	return scdKeyConfigs[conf][bit - 4];
}

void SCDInputHandler::slotSteps(uint16 usedSlots, int16 steps[4]) {
	int16 pending = 1;
	int prev = -1;
	for (int slot = 0; slot < 4; slot++) {
		steps[slot] = 1;
		if (usedSlots & (1 << slot)) {
			steps[slot] = pending;
			prev = slot;
			pending = 1;
		} else if (prev != -1) {
			if (steps[prev] == 1)
				steps[prev] = 2;
			else
				pending = 3;
		}
	}
}

void SCDInputHandler::updateMouseRegions(const GameState &state, bool enabled) {
	static const int16 kTitleProcs[] = { 9, 10, 11 };
	int32 newSet = -1;
	// The title's menus; the game's own menus (dialog, verbs tab, keyboards) come with the verb
	// interface.
	if (enabled && state.moduleState == 1 && state.moduleStep == 2) {
		for (int i = 0; i < ARRAYSIZE(kTitleProcs); i++) {
			if (state.frameProc == kTitleProcs[i])
				newSet = i;
		}
		if (state.frameProc == 11) {
			if (newSet == _regionSet && _trackedRows != (uint16)state.config.lightGunUsage)
				_regionSet = -1;
			_trackedRows = (uint16)state.config.lightGunUsage;
		}
	}
	if (newSet == _regionSet)
		return;

	_mouseHandler->clearTraceRegions();
	_menuMapping.clearButtonActions();
	_cancelMapping.clearButtonActions();
	_tracker.reset();
	_prevTracker.reset();
	_regionSet = newSet;
	if (newSet == -1)
		return;
	_tracker.reset(new MouseTracker(this, newSet));
	const MouseTracker *t = _tracker.get();
	typedef MouseHandler::TraceRegion Region;
	typedef MouseHandler::ControllerEvent Press;
	switch (newSet) {
	case 0: // the start menu: one column of two items
		_menuMapping.leftButton = Press(MouseHandler::kEventPress, 0x80);
		_mouseHandler->addTraceRegion(Region(90, 164, 86, 26, 86, 13, 0, 0, t, kMenuMode, 0, 0, 1, 1, &_menuMapping));
		break;
	case 1: { // the load window's four save slots
		_menuMapping.leftButton = Press(MouseHandler::kEventPress, 0x80);
		_menuMapping.rightButton = Press(MouseHandler::kEventPress, 0x10);
		_cancelMapping.rightButton = Press(MouseHandler::kEventPress, 0x10);
		int16 steps[4];
		slotSteps(state.saveInfo.usedSlots, steps);
		for (int16 n = 0; n < 4; n++) {
			if (state.saveInfo.usedSlots & (1 << n)) {
				_mouseHandler->addTraceRegion(Region(56, (int16)(59 + 32 * n), 146, 27, 146, 27, 0, 0, t, kMenuMode, 0, n,
				                                     1, steps[n], &_menuMapping));
			}
		}
		_mouseHandler->addTraceRegion(Region(0, 0, 256, 224, 256, 224, 0, 0, nullptr, 0, -1, -1, 0, 0, &_cancelMapping));
		break;
	}
	case 2: // the options window
		_menuMapping.leftButton = Press(MouseHandler::kEventPress, 0x04);
		_menuMapping.wheelUp = Press(MouseHandler::kEventPress, 0x04);
		_menuMapping.wheelDown = Press(MouseHandler::kEventPress, 0x08);
		_cancelMapping.leftButton = Press(MouseHandler::kEventPress, 0x80);
		_mouseHandler->addTraceRegion(Region(40, 44, 175, 22, 175, 22, 0, 0, t, kMenuMode, 0, 0, 1, 1, &_menuMapping));
		_mouseHandler->addTraceRegion(Region(40, 72, 175, 38, 175, 38, 0, 0, t, kMenuMode, 0, 1, 1, 1, &_menuMapping));
		_mouseHandler->addTraceRegion(Region(40, 116, 175, 22, 175, 22, 0, 0, t, kMenuMode, 0, 2, 1, 1, &_menuMapping));
		if (_trackedRows != 0)
			_mouseHandler->addTraceRegion(Region(40, 144, 175, 22, 175, 22, 0, 0, t, kMenuMode, 0, 3, 1, 1, &_cancelMapping));
		_mouseHandler->addTraceRegion(Region(96, 171, 63, 22, 63, 22, 0, 0, t, kMenuMode, 0, 4, 1,
		                                     (int16)(_trackedRows != 0 ? 1 : 3), &_cancelMapping));
		break;
	default:
		break;
	}
	_mouseHandler->gotoLastPos(newSet == 5 && _trackedRows == _cancelRows ? 8 : 6);
}

void SCDInputHandler::mouseTrackingCallback(int id, Common::Point &pos) const {
	pos.x = 0;
	switch (id) {
	case 0:
		pos.y = _gfx->getAnimParameter(17, kAnimScriptStep) != 3 ? 1 : 0;
		break;
	case 1:
		pos.y = (int16)CLIP<long>(_gfx->getAnimParameter(25, kAnimScriptStep) >> 2, 0, 3);
		break;
	case 2:
		pos.y = (int16)CLIP<long>(_gfx->getAnimParameter(32, kAnimScriptStep) >> 2, 0, 4);
		break;
	default:
		pos.y = 0;
		break;
	}
}

} // End of namespace Veltrink
