/*
 * Supplies the console CD's button table, light gun coordinates and menu regions to the general
 * input handler. updateMouseRegions() derives a set number from the game state, leaving the game
 * proper to gameRegionSet(), and rebuilds regions, trackers and button mappings when that number
 * differs from _regionSet. The number doubles as the tracker id, which mouseTrackingCallback()
 * uses to report the cursor of the right menu. _trackedRows, _cancelRows and _verbAreaType record
 * the layout the regions were built for, and a change in them sets _regionSet to -1 so that the
 * same set is built again.
 */
#include "common/textconsole.h"

#include "veltrink/input.h"
#include "veltrink/presentation.h"
#include "veltrink/records.h"
#include "veltrink/ui.h"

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

// Menus react to hovering, both clicks and the return to the last position, but not to drags.
const uint8 kMenuMode = MouseHandler::kTrackMove | MouseHandler::kTrackLeftClick | MouseHandler::kTrackRightClick |
                        MouseHandler::kTrackReturn;
// The flash light follows a click or a drag of the left button.
const uint8 kDragMode = MouseHandler::kTrackLeftClick | MouseHandler::kTrackLeftDrag;

// The region sets of the game proper.
enum {
	// Numbering continues after the title's sets 0 to 2. The values are also tracker ids, and
	// gameRegionSet() computes them from the interface mode, so they can't be renumbered on their
	// own.
	kSetDialog = 3,
	kSetFlashLight = 4,
	kSetVerbs = 5,
	kSetPhoneKeypad = 6,
	kSetLetterKeyboard = 7
};

// The verbs tab's rows are 9 pixels apart from y 143, or 159 for the other verb area type.
const int16 kVerbRowHeight = 9;
const int16 kVerbsY = 143;
const int16 kVerbsYOtherType = 159;

} // End of anonymous namespace

SCDInputHandler::SCDInputHandler(Common::EventManager *eventMan, GraphicsEngine *gfx, const UI *ui)
	: InputHandler(eventMan, gfx), _lightGunActive(false), _lightGunRequested(false), _lightGunLastRealPos(0, 0),
	  _ui(ui), _trackedRows(0), _cancelRows(0), _verbAreaType(0), _dragMapping(0x01, 0x02, 0x04, 0x08, 0, 0, 0, 0) {
	for (const InputEvent &e : kSCDEvents)
		_inputEvents.push_back(e);
	// Both copies are taken while the mapping still holds plain direction presses; the lines below
	// then change only the flash light's mapping.
	_menuMapping = _dragMapping;
	_cancelMapping = _dragMapping;
	const uint8 pressHold = MouseHandler::kEventPress | MouseHandler::kEventHold;
	_dragMapping.leftButton = MouseHandler::ControllerEvent(MouseHandler::kEventHold, 0x20);
	// Each direction is combined with bit 0x20, the one the left button holds, so the light keeps
	// moving with that button down: 0x21 is 0x20 plus up (0x01).
	_dragMapping.up = MouseHandler::ControllerEvent(pressHold, 0x21);
	_dragMapping.down = MouseHandler::ControllerEvent(pressHold, 0x22);
	_dragMapping.left = MouseHandler::ControllerEvent(pressHold, 0x24);
	_dragMapping.right = MouseHandler::ControllerEvent(pressHold, 0x28);
}

// This class's trackers and mappings are destroyed before the base class's _mouseHandler, so the
// regions must go first or they would be left with dangling pointers.
SCDInputHandler::~SCDInputHandler() {
	// The regions point at the trackers and mappings.
	_mouseHandler->clearTraceRegions();
}

bool SCDInputHandler::lightGunActivated() {
	// A request from enableLightGun() takes effect only here; until then lightGunModeChanged()
	// reports true if it differs from the mode in force.
	_lightGunActive = _lightGunRequested;
	return _lightGunActive;
}

void SCDInputHandler::lightGunUpdateCoords(GameState &state, const Common::Event &event) {
	// Scales window coordinates to game pixels before narrowing them to 16 bits. With a 256-pixel
	// screen shown 640 wide, x 320 becomes 128.
	const Common::Point pos((int16)(event.mouse.x * _gfx->screenWidth() / _gfx->realScreenWidth()),
	                        (int16)(event.mouse.y * _gfx->screenHeight() / _gfx->realScreenHeight()));
	_lightGunLastRealPos = pos;
	const Common::Point &bias = state.config.lightGunBias;
	// The calibration bias applies to the gun position alone, which is kept within 0 to 255;
	// _lightGunLastRealPos stays unbiased. A scaled x of 128 with a bias of 10 gives 118.
	state.inputState.gunPos = Common::Point(CLIP<int16>((int16)(pos.x - bias.x), 0, 255),
	                                        CLIP<int16>((int16)(pos.y - bias.y), 0, 255));
}

// Takes and returns bit numbers, not masks: configuration 0 turns bit 4 into bit 6. Other bits
// than 4 to 6, or a configuration above 5, fail the assertion.
uint8 SCDInputHandler::remapControllerButton(uint8 conf, uint8 bit) const {
	assert(conf < ARRAYSIZE(scdKeyConfigs) && bit >= 4 && bit - 4 < ARRAYSIZE(scdKeyConfigs[0]));
	return scdKeyConfigs[conf][bit - 4];
}

// Free slots between used ones are made up for in the steps: the first free slot after a used one
// raises that slot's step to 2, and a further one gives the next used slot a step of 3. With slots
// 0 and 3 used (0x09) the result is 2, 1, 1, 3. Free slots before the first used one change
// nothing.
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

// Returns the set to show, or -1 for none, and updates the recorded layout on the way. A waiting
// dialog box takes precedence over the verbs tab and the keyboards.
int32 SCDInputHandler::gameRegionSet() {
	if (!_ui)
		return -1;
	// The dialog box waits for a button.
	if (_ui->dialogStep() == 5)
		return kSetDialog;
	// The verbs tab or a keyboard is drawn.
	if ((int16)_ui->verbsStep() <= 99)
		return -1;
	const uint16 mode = _ui->verbInterfaceMode();
	if (mode == UI::kModeVerbs || mode == UI::kModeFlashLight) {
		// Relies on the numeric values of the interface modes: verbs has to be 0 and flash light 1
		// for this to give sets 5 and 4.
		const int32 set = kSetVerbs - mode;
		uint16 rows = _ui->rowCount();
		uint16 cancelRows = _ui->pageRows();
		if (_ui->pageMode() == 2)
			rows = cancelRows = _ui->page2WrapRow();
		const uint16 type = _gfx->getVerbAreaType();
		// Forgetting the current set makes the caller see a difference even though the set number
		// is the same, so the regions get the new row count or y position.
		if (set == _regionSet && (rows != _trackedRows || cancelRows != _cancelRows || type != _verbAreaType))
			_regionSet = -1;
		_trackedRows = rows;
		_cancelRows = cancelRows;
		_verbAreaType = type;
		return _trackedRows != 0 && _gfx->transitionStateBusy() ? set : -1;
	}
	_trackedRows = 0;
	if (mode != UI::kModePhoneKeypad && mode != UI::kModeLetterKeyboard)
		return -1;
	return _gfx->transitionStateBusy() ? (int32)(mode + 4) : -1;
}

void SCDInputHandler::updateMouseRegions(const GameState &state, bool enabled) {
	static const int16 kTitleProcs[] = { 9, 10, 11 };
	int32 newSet = -1;
	if (enabled && state.moduleState == 1 && state.moduleStep == 2) {
		// The title's menus.
		for (int i = 0; i < ARRAYSIZE(kTitleProcs); i++) {
			if (state.frameProc == kTitleProcs[i])
				newSet = i;
		}
		// Here _trackedRows holds the light gun setting instead of a row count. Changing the
		// setting adds or removes a row of the window, so the same set has to be built again.
		if (state.frameProc == 11) {
			if (newSet == _regionSet && _trackedRows != (uint16)state.config.lightGunUsage)
				_regionSet = -1;
			_trackedRows = (uint16)state.config.lightGunUsage;
		}
	} else if (enabled && state.moduleState == 5) {
		newSet = gameRegionSet();
	}
	// An unchanged set keeps its regions, which saves rebuilding them and repeating the return to
	// the last position at each call.
	if (newSet == _regionSet)
		return;

	// Regions hold raw pointers to the trackers, so they are cleared before the trackers are
	// deleted. The two mappings are shared by the sets, and their buttons are cleared so that none
	// carries over from the previous menu.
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
		// Only used slots can be pointed at, but each keeps its own row n as cursor position: slot
		// 2 starts at y 123 and stands for position 2.
		for (int16 n = 0; n < 4; n++) {
			if (state.saveInfo.usedSlots & (1 << n)) {
				_mouseHandler->addTraceRegion(Region(56, (int16)(59 + 32 * n), 146, 27, 146, 27, 0, 0, t, kMenuMode, 0, n,
				                                     1, steps[n], &_menuMapping));
			}
		}
		// Covers the whole screen so that the right button also works away from the slots; it has
		// no tracker and no cursor position.
		_mouseHandler->addTraceRegion(Region(0, 0, 256, 224, 256, 224, 0, 0, nullptr, 0, -1, -1, 0, 0, &_cancelMapping));
		break;
	}
	case 2: // the options window
		// 0x04 and 0x08 are the left and right directions, so a click or wheel up over a setting
		// sends left and wheel down sends right. The rows using _cancelMapping send 0x80 on a
		// click instead.
		_menuMapping.leftButton = Press(MouseHandler::kEventPress, 0x04);
		_menuMapping.wheelUp = Press(MouseHandler::kEventPress, 0x04);
		_menuMapping.wheelDown = Press(MouseHandler::kEventPress, 0x08);
		_cancelMapping.leftButton = Press(MouseHandler::kEventPress, 0x80);
		_mouseHandler->addTraceRegion(Region(40, 44, 175, 22, 175, 22, 0, 0, t, kMenuMode, 0, 0, 1, 1, &_menuMapping));
		_mouseHandler->addTraceRegion(Region(40, 72, 175, 38, 175, 38, 0, 0, t, kMenuMode, 0, 1, 1, 1, &_menuMapping));
		_mouseHandler->addTraceRegion(Region(40, 116, 175, 22, 175, 22, 0, 0, t, kMenuMode, 0, 2, 1, 1, &_menuMapping));
		if (_trackedRows != 0)
			_mouseHandler->addTraceRegion(Region(40, 144, 175, 22, 175, 22, 0, 0, t, kMenuMode, 0, 3, 1, 1, &_cancelMapping));
		// The last row stays at position 4 even when row 3 is absent; only its step changes, from
		// 1 to 3.
		_mouseHandler->addTraceRegion(Region(96, 171, 63, 22, 63, 22, 0, 0, t, kMenuMode, 0, 4, 1,
		                                     (int16)(_trackedRows != 0 ? 1 : 3), &_cancelMapping));
		break;
	default:
		addGameRegions(newSet);
		break;
	}
	// The dialog's region tracks no cursor, so there is no position to return to.
	if (newSet != kSetDialog)
		_mouseHandler->gotoLastPos(newSet == kSetVerbs && _trackedRows == _cancelRows ? 8 : 6);
}

void SCDInputHandler::addGameRegions(int32 set) {
	typedef MouseHandler::TraceRegion Region;
	typedef MouseHandler::ControllerEvent Press;
	const uint8 press = MouseHandler::kEventPress;
	switch (set) {
	case kSetDialog: // the dialog box waits: left draws, right selects
		_menuMapping.leftButton = Press(press, 0x40);
		_menuMapping.rightButton = Press(press, 0x20);
		_mouseHandler->addTraceRegion(Region(0, 0, 256, 224, 256, 224, 0, 0, nullptr, 0, -1, -1, 0, 0, &_menuMapping));
		break;
	case kSetFlashLight: {
		// The light follows the pointer in cells of two pixels; the verbs below are set 5's.
		_mouseHandler->addTraceRegion(
		    Region(15, 5, 220, 126, 2, 2, 0, 0, _tracker.get(), kDragMode, -19, -14, 2, 2, &_dragMapping));
		// The region just added still points at this tracker, so ownership moves to _prevTracker
		// before _tracker takes the one for the verbs. Resetting _tracker directly would delete an
		// object in use.
		_prevTracker.reset(_tracker.release());
		_tracker.reset(new MouseTracker(this, kSetVerbs));
		addGameRegions(kSetVerbs);
		break;
	}
	case kSetVerbs: {
		_menuMapping.leftButton = Press(press, 0x40);
		_cancelMapping.rightButton = Press(press, 0x20);
		const int16 y = _verbAreaType != 0 ? kVerbsYOtherType : kVerbsY;
		// One cell a row, so four rows make a region 36 pixels high. The cancel region below is a
		// single cell over _cancelRows rows, which can differ from the rows that can be picked.
		_mouseHandler->addTraceRegion(Region(16, y, 224, (uint16)(kVerbRowHeight * _trackedRows), 224, kVerbRowHeight, 0, 0,
		                                     _tracker.get(), kMenuMode, 0, 0, 1, 1, &_menuMapping));
		_mouseHandler->addTraceRegion(Region(16, y, 224, (uint16)(kVerbRowHeight * _cancelRows), 224,
		                                     (uint16)(kVerbRowHeight * _cancelRows), 0, 0, nullptr, 0, -1, -1, 0, 0,
		                                     &_cancelMapping));
		break;
	}
	case kSetPhoneKeypad: // three columns of four keys
		_menuMapping.leftButton = Press(press, 0x40);
		_menuMapping.rightButton = Press(press, 0x20);
		// Three 9-pixel keys and two 7-pixel gaps make the width 41; four keys and three gaps make
		// the height 57.
		_mouseHandler->addTraceRegion(Region(200, 151, 41, 57, 9, 9, 7, 7, _tracker.get(), kMenuMode, 0, 0, 1, 1, &_menuMapping));
		break;
	case kSetLetterKeyboard: { // two rows of 13 letters, then the bottom row's keys
		const MouseTracker *t = _tracker.get();
		_menuMapping.leftButton = Press(press, 0x40);
		_menuMapping.rightButton = Press(press, 0x20);
		_mouseHandler->addTraceRegion(Region(25, 161, 206, 30, 14, 14, 2, 2, t, kMenuMode, 0, 0, 1, 1, &_menuMapping));
		_mouseHandler->addTraceRegion(Region(25, 193, 46, 14, 14, 14, 2, 0, t, kMenuMode, 0, 2, 1, 1, &_menuMapping));
		// The three wide keys have one position each, 4, 7 and 11, with steps 3, 4 and 3. Together
		// with the three single keys before them, that adds up to the 13 columns of the letter
		// rows.
		_mouseHandler->addTraceRegion(Region(72, 193, 46, 14, 46, 14, 0, 0, t, kMenuMode, 4, 2, 3, 1, &_menuMapping));
		_mouseHandler->addTraceRegion(Region(121, 193, 62, 14, 62, 14, 0, 0, t, kMenuMode, 7, 2, 4, 1, &_menuMapping));
		_mouseHandler->addTraceRegion(Region(185, 193, 46, 14, 46, 14, 0, 0, t, kMenuMode, 11, 2, 3, 1, &_menuMapping));
		break;
	}
	default:
		break;
	}
}

// Reports the cursor in the same units as the regions' positions; single-column menus leave x at
// 0.
void SCDInputHandler::mouseTrackingCallback(int id, Common::Point &pos) const {
	pos.x = 0;
	switch (id) {
	case 0:
		pos.y = _gfx->getAnimParameter(17, kAnimScriptStep) != 3 ? 1 : 0;
		break;
	case 1:
		// Four script steps make one row, so step 8 is row 2; the clip keeps values outside the
		// menu on its first or last row.
		pos.y = (int16)CLIP<long>(_gfx->getAnimParameter(25, kAnimScriptStep) >> 2, 0, 3);
		break;
	case 2:
		pos.y = (int16)CLIP<long>(_gfx->getAnimParameter(32, kAnimScriptStep) >> 2, 0, 4);
		break;
	case kSetFlashLight:
		if (_ui) {
			// Cells of two pixels over the light's area.
			const UI::FlashLightStatus &light = _ui->getFlashLightStatus();
			// The upper 16 bits hold whole pixels. Offset and halved, they give 0 to 70 across and
			// 0 to 38 down; a light at 0, 0 is cell 36, 20.
			pos.x = (int16)((CLIP<int32>(light.x >> 16, -71, 69) + 72) >> 1);
			pos.y = (int16)((CLIP<int32>(light.y >> 16, -39, 37) + 40) >> 1);
		}
		break;
	case kSetVerbs:
		pos.y = _ui ? _ui->hilite() : 0;
		break;
	case kSetPhoneKeypad:
		// Keys stand in every other cell of every other row of the layout.
		if (_ui) {
			// The layout is 12 cells wide with keys at columns 7, 9 and 11: index 33 is column 9
			// of row 2, giving key 1, 2.
			const int k = _ui->keyIndex() % 12;
			pos.x = (int16)CLIP((k - 7) / 2, 0, 2);
			pos.y = (int16)CLIP(_ui->keyIndex() / 12, 0, 3);
		}
		break;
	case kSetLetterKeyboard:
		if (_ui) {
			// Same scheme with 52 cells a row and letters from column 27: index 83 is column 31 of
			// row 1, giving key 2, 1.
			const int k = _ui->keyIndex() % 52;
			pos.x = (int16)CLIP((k - 27) / 2, 0, 12);
			pos.y = (int16)CLIP(_ui->keyIndex() / 52, 0, 2);
		}
		break;
	default:
		pos.y = 0;
		break;
	}
}

} // End of namespace Veltrink
