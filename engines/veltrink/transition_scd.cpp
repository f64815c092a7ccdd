// The console's transitions and scroll commands.

#include "veltrink/transition_scd.h"

#include "common/textconsole.h"

#include "veltrink/script.h"

namespace Veltrink {

namespace {

// Written big-endian as the first four bytes of the transition block; readBlock refuses a block
// that starts with anything else.
const uint32 kSaveMagic = 0x564B5452; // "VKTR"

// Per kind of reveal shutter (2 to 6): the handler call at which each action happens.
struct RevealStep {
	// Signed so that -1 can mark a filler entry: _hintCount starts at 0 each frame and only grows,
	// so -1 matches no call.
	int16 call;
	uint8 action;
};
// Indexed by _rasterKind - 2. In the last row, for example, call 0 turns the display on, calls 18
// and 19 scroll plane A up or down by the current height, and call 20 turns the display off and
// ends the frame's work. The action numbers are the cases in hIntHandler_revealShutter.
const RevealStep kRevealSteps[5][4] = {
	{{0, 0}, {7, 1}, {8, 2}, {-1, 0}},
	{{0, 4}, {9, 3}, {10, 1}, {11, 2}},
	{{0, 4}, {12, 3}, {13, 1}, {14, 2}},
	{{0, 4}, {15, 3}, {16, 1}, {17, 2}},
	{{0, 4}, {18, 3}, {19, 1}, {20, 2}}};

} // End of anonymous namespace

// Indexed by the command byte itself, so the order is fixed by the commands that scripts and saves
// hold. Entry 0 must stay a no-op, because processCmdInternal runs it whenever no transition is
// requested.
const TransitionManager_SCD::Updater TransitionManager_SCD::kUpdaterTable[kUpdaters] = {
	&TransitionManager_SCD::trsUpdt_dummy,                  // 0
	&TransitionManager_SCD::trsUpdt_engineScroll,           // 1
	&TransitionManager_SCD::trsUpdt_engineScroll,           // 2
	&TransitionManager_SCD::trsUpdt_skyParallaxScroll,      // 3
	&TransitionManager_SCD::trsUpdt_floorParallaxScroll,    // 4
	&TransitionManager_SCD::trsUpdt_videoPhoneInterference, // 5
	&TransitionManager_SCD::trsUpdt_scrollSceneBottomRows,  // 6
	&TransitionManager_SCD::trsUpdt_screenShutter,          // 7
	&TransitionManager_SCD::trsUpdt_revealShutter,          // 8
	&TransitionManager_SCD::trsUpdt_revealShutter,          // 9
	&TransitionManager_SCD::trsUpdt_revealShutter,          // 10
	&TransitionManager_SCD::trsUpdt_revealShutter,          // 11
	&TransitionManager_SCD::trsUpdt_revealShutter,          // 12
	&TransitionManager_SCD::trsUpdt_showStdVerbsTab,        // 13
	&TransitionManager_SCD::trsUpdt_hideStdVerbsTab,        // 14
	&TransitionManager_SCD::trsUpdt_showDialogueTab1,       // 15
	&TransitionManager_SCD::trsUpdt_showVirtKeybTab,        // 16
	&TransitionManager_SCD::trsUpdt_hideVirtKeybTab,        // 17
	&TransitionManager_SCD::trsUpdt_showSmallVerbsTab,      // 18
	&TransitionManager_SCD::trsUpdt_hideSmallVerbsTab,      // 19
	&TransitionManager_SCD::trsUpdt_showDialogueTab2,       // 20
	&TransitionManager_SCD::trsUpdt_showMonitorTextField,   // 21
	&TransitionManager_SCD::trsUpdt_showDefaultTextScreen,  // 22
	&TransitionManager_SCD::trsUpdt_videoPhoneCallStart1,   // 23
	&TransitionManager_SCD::trsUpdt_videoPhoneCallStart2,   // 24
	&TransitionManager_SCD::trsUpdt_videoPhoneCallEnd1a,    // 25
	&TransitionManager_SCD::trsUpdt_videoPhoneCallEnd1b,    // 26
	&TransitionManager_SCD::trsUpdt_videoPhoneCallStart3,   // 27
	&TransitionManager_SCD::trsUpdt_videoPhoneCallEnd2a,    // 28
	&TransitionManager_SCD::trsUpdt_videoPhoneCallEnd2b     // 29
};

// Indexed by the number an updater passes to setHINTHandler, which is not the command: hiding the
// standard verbs (command 14) shares handler 13 with showing them. The dummy slots keep the later
// numbers in place.
const TransitionManager_SCD::HintHandler TransitionManager_SCD::kHintHandlerTable[kHintHandlers] = {
	&TransitionManager_SCD::hIntHandler_showInputTextLine,    // 0
	&TransitionManager_SCD::hIntHandler_showVirtKeybTab,      // 1
	&TransitionManager_SCD::hIntHandler_hideInputTextLine,    // 2
	&TransitionManager_SCD::hIntHandler_hideVirtKeybTab,      // 3
	&TransitionManager_SCD::hIntHandler_dummy,                // 4
	&TransitionManager_SCD::hIntHandler_dummy,                // 5
	&TransitionManager_SCD::hIntHandler_dummy,                // 6
	&TransitionManager_SCD::hIntHandler_screenShutter,        // 7
	&TransitionManager_SCD::hIntHandler_revealShutter,        // 8
	&TransitionManager_SCD::hIntHandler_dummy,                // 9
	&TransitionManager_SCD::hIntHandler_dummy,                // 10
	&TransitionManager_SCD::hIntHandler_dummy,                // 11
	&TransitionManager_SCD::hIntHandler_dummy,                // 12
	&TransitionManager_SCD::hIntHandler_toggleStdVerbsTab,    // 13
	&TransitionManager_SCD::hIntHandler_dummy,                // 14
	&TransitionManager_SCD::hIntHandler_showDialogueTab1,     // 15
	&TransitionManager_SCD::hIntHandler_dummy,                // 16
	&TransitionManager_SCD::hIntHandler_dummy,                // 17
	&TransitionManager_SCD::hIntHandler_toggleSmallVerbsTab,  // 18
	&TransitionManager_SCD::hIntHandler_dummy,                // 19
	&TransitionManager_SCD::hIntHandler_showDialogueTab2,     // 20
	&TransitionManager_SCD::hIntHandler_showMonitorTextField, // 21
	&TransitionManager_SCD::hIntHandler_showDefaultTextScreen, // 22
	&TransitionManager_SCD::hIntHandler_videoPhoneCallStart,  // 23
	&TransitionManager_SCD::hIntHandler_videoPhoneShutter,    // 24
	&TransitionManager_SCD::hIntHandler_dummy,                // 25
	&TransitionManager_SCD::hIntHandler_dummy,                // 26
	&TransitionManager_SCD::hIntHandler_dummy,                // 27
	&TransitionManager_SCD::hIntHandler_videoPhoneCallEnd2    // 28
};

TransitionManager_SCD::TransitionManager_SCD(GfxState &state)
	: _gfxState(state), _lineCount(0), _scrollFlags(0), _pendingTransition(0), _pendingScroll(0), _pendingClear(0),
	  _scrollCommand(0), _activeScrollCommand(0), _lineEffect(0), _requestedTransition(0), _currentTransition(0),
	  _dialogueTabAfterCall(0), _rasterKind(0), _step(0), _valueA(0), _valueB(0), _hintCount(0), _valueC(0),
	  _interference(0), _engineScroll(0), _restorePending(0), _currentHandler(-1), _pendingHandler(-1) {
	memset(_hScrollTable, 0, sizeof(_hScrollTable));
	memset(_counters, 0, sizeof(_counters));
	memset(_restoreData, 0, sizeof(_restoreData));
	// A growing vertical position scrolls the plane up.
	_internalState[1].setFactor(-1);
	_internalState[3].setFactor(-1);
}

// Queues a command for nextFrame rather than running it. Scroll commands, transitions and clears
// have separate slots, so one of each kind can wait, and a later command of the same kind replaces
// the earlier one.
void TransitionManager_SCD::doCommand(uint8 command) {
	_gfxState.setVar(3, 1);
	// clear() also zeroes _pendingClear, so the command has to be stored after it.
	if (command == kClear || command == kClearAll) {
		clear();
		_pendingClear = command;
	} else if (command > 6 && command != kSuspend) {
		_pendingTransition = command;
	} else {
		// Takes 0 to 6 and kSuspend. Only commands 1 and 2 leave scroll flags set: 1 gives 0x11,
		// where 0x10 marks a first pass that nextFrame drops after use, and 2 gives 0x02. The
		// others store 0, which stops integrateScrolls from being called.
		_pendingScroll = command;
		_scrollFlags = command <= 2 ? (uint8)(command | ((command * 16) & 0x10)) : 0;
	}
}

// Drops the scroll state and whatever is queued, but leaves the running transition and line effect
// alone. Those end when the queued clear command reaches resetVars in the next nextFrame.
void TransitionManager_SCD::clear() {
	for (int i = 0; i < 4; i++)
		_internalState[i].clear();
	_record.clear();
	_scrollFlags = 0;
	_pendingTransition = _pendingScroll = _pendingClear = 0;
}

void TransitionManager_SCD::scroll_setDirectionAndSpeed(uint8 scroller, int16 value) {
	if (scroller >= 4)
		error("TransitionManager_SCD::scroll_setDirectionAndSpeed(): mode < 4 fails for %d", scroller);
	_internalState[scroller].setDirectionAndSpeed(value);
}

void TransitionManager_SCD::scroll_setSingleStep(uint8 scroller, int16 value) {
	if (scroller >= 4)
		error("TransitionManager_SCD::scroll_setSingleStep(): mode < 4 fails for %d", scroller);
	_internalState[scroller].singleStep(value);
}

// Advances everything by one frame in a fixed order: take the queued commands, publish the raster
// settings from last frame's values, start or end a transition, integrate the plane scrolls, then
// run the updaters. A raster kind or handler chosen by an updater therefore takes effect one frame
// later. Returns whether anything moved, was cleared or is still active.
bool TransitionManager_SCD::nextFrame() {
	if (!_pendingClear) {
		if (_pendingTransition)
			_requestedTransition = _pendingTransition;
		if (_pendingScroll)
			_scrollCommand = _pendingScroll;
		_pendingTransition = _pendingScroll = 0;
	} else {
		// A clear outranks the queued transition, which is dropped. _pendingScroll is kept, so a
		// scroll command given after the clear is picked up on the following frame.
		_scrollCommand = _pendingClear;
		_pendingClear = _pendingTransition = 0;
	}

	processTransition();

	// A request equal to the running transition is ignored, so repeating a command does not
	// restart it.
	if (_requestedTransition != _currentTransition || _currentTransition == 0) {
		// The end command has to be consumed here: its number, 254, lies outside the updater table
		// and runUpdater would raise an error for it.
		if (_requestedTransition == kEndTransition) {
			if (_currentTransition == 23) {
				// The call window closes; a dialogue window asked for meanwhile opens now.
				_record.offsets[1] = _record.offsets[3] = 0;
				if (_dialogueTabAfterCall) {
					// 0x30 leaves _step as it is. Transition 23 keeps its phase in _valueC and
					// does not advance _step, so _step is still 0 and the dialogue tab's set-up
					// runs this same frame.
					resetVars(0x30);
					_currentTransition = _requestedTransition = 15;
				} else {
					resetVars(0x18);
				}
			} else {
				resetVars(0x18);
			}
		} else if (_requestedTransition == 15 && _currentTransition == 23) {
			// A dialogue window asked for during the call is only remembered. Putting the request
			// back to 23 keeps the call running until an end command arrives.
			_requestedTransition = 23;
			_dialogueTabAfterCall = 1;
		} else if (_requestedTransition) {
			_currentTransition = _requestedTransition;
			// A new transition begins at step 0 with cleared effect values; the updaters rely on
			// this to recognise their set-up call.
			resetVars(0x40);
		}
	}

	const bool clearing = _scrollCommand == kClearAll || _scrollCommand == kClear;
	bool moved = false;
	if (_scrollFlags && !clearing) {
		moved = integrateScrolls(_internalState, _record, (_scrollFlags & 0x10) != 0, _engineScroll == 1);
		// The first-pass mark lasts for one integration; the remaining flag bits keep the scroll
		// going.
		_scrollFlags &= ~0x10;
	}

	processCmdInternal();

	_record.transitionBusy = _currentTransition != 0;
	if (_record.lineTable != _hScrollTable || _record.lineCount != (uint16)_lineCount) {
		_record.lineTable = _hScrollTable;
		_record.lineCount = (uint16)_lineCount;
		_record.lineEffect = _lineEffect != 0;
	}
	return moved || clearing || _activeScrollCommand || _currentTransition || _record.hintRequest;
}

// Both callers pass bytes that may come from a save, so the range is checked before the table is
// indexed.
void TransitionManager_SCD::runUpdater(uint8 command, int step) {
	if (command >= kUpdaters)
		error("%s(): Invalid opcode %d", "doCommandIntern", command);
	const Updater updater = kUpdaterTable[command];
	(this->*updater)(step);
}

// Starts a newly taken scroll command, then runs up to three updaters: the line effect, the scroll
// command and the transition. The transition's updater runs even while the line effect is
// suspended.
void TransitionManager_SCD::processCmdInternal() {
	if (_scrollCommand && _scrollCommand != _activeScrollCommand) {
		// Both clear commands must return before runUpdater, which rejects their numbers.
		// resetVars has already zeroed _scrollCommand, so they act once.
		if (_scrollCommand == kClear) {
			resetVars(0x0E);
			return;
		}
		if (_scrollCommand == kClearAll) {
			resetVars(0x0F);
			return;
		}
		if (_scrollCommand == kSuspend) {
			// The top bit holds the line effect without forgetting which one it was. It also keeps
			// runUpdater from being called with 253, which stays in _scrollCommand.
			_lineEffect |= 0x80;
		} else {
			_activeScrollCommand = _scrollCommand;
			if (_scrollCommand <= 2) {
				resetVars(0x08);
			} else {
				// Zeroing _lineEffect tells the effect's updater that this is its first call, on
				// which it runs lineScrollInit. It also lifts a suspension.
				_interference = 0;
				_lineEffect = 0;
			}
		}
	}
	if (!(_lineEffect & 0x80)) {
		if (_lineEffect)
			runUpdater(_lineEffect, 0);
		if (_scrollCommand)
			runUpdater(_scrollCommand, _step);
	}
	runUpdater(_requestedTransition, _step);
}

// Publishes the interrupt spacing and the plane offsets for the current raster kind. The console
// interrupts every hintCounter + 1 lines, so 0 means each line, 7 every 8 lines and 15 every 16. A
// handler's call numbers are meaningful only with its kind's spacing: call 17 at a spacing of 8
// ends the same 144 lines as call 143 at a spacing of 1.
void TransitionManager_SCD::processTransition() {
	// Interrupts are off unless a raster kind turns them on again below, which also undoes the
	// stop() of the previous frame.
	_record.hintEnable = 0;
	if (!_rasterKind)
		return;
	_hintCount = 0;
	switch (_rasterKind) {
	case 1:
		_record.hintCounter = 15;
		// The shutter counts down here, not in its updater. From 5 it gives 4, 3 and 2 (offset
		// 48), then 1 (offset 16), then 0, where the offsets return to zero. On the next frame it
		// reaches -1 and the updater ends the transition.
		_valueA--;
		if (_valueA <= 0) {
			_record.offsets[1] = _record.offsets[3] = 0;
			_internalState[1].setNextOffset(0);
			_internalState[3].setNextOffset(0);
			// Returns before hintEnable is set, so no handler runs on the shutter's closing
			// frames.
			return;
		}
		_record.offsets[1] = _record.offsets[3] = _valueA > 1 ? 48 : 16;
		break;
	case 7:
	case 8:
	case 10:
	case 11:
		_record.hintCounter = 0;
		break;
	case 17:
		_record.hintCounter = 7;
		_record.offsets[1] = 0;
		// Plane B is shifted by the slide value for the whole frame; the handler overrides this
		// within the window's lines by writing the negated value.
		_record.offsets[3] = _valueB;
		break;
	case 18:
	case 19:
	case 20:
	case 21:
		_record.hintCounter = 7;
		_record.offsets[1] = 0;
		_record.offsets[3] = _valueA;
		break;
	case 22:
	case 23:
		_record.hintCounter = 0;
		_record.offsets[1] = 0;
		_record.offsets[3] = _valueA;
		break;
	default: // 2 to 6, 9, 12 to 16
		_record.hintCounter = 7;
		break;
	}
	_record.hintEnable = 1;
	_record.hintRequest = 1;
	// The handler is switched here, at the start of a frame, so that it changes together with the
	// raster settings it depends on.
	_currentHandler = _pendingHandler;
}

// Resets groups of state chosen by bit: 0x01 interrupts, 0x02 line effect and transition, 0x04
// scroll command and all offsets, 0x08 engine scroll, 0x10 transition only, 0x20 vertical offsets
// and the waiting dialogue tab, 0x40 step and effect values. 0x0F is thus a full stop, while 0x18
// ends a transition and leaves the offsets where they are.
void TransitionManager_SCD::resetVars(uint8 bits) {
	if (bits & 0x01) {
		_record.hintEnable = 0;
		_record.hintRequest = 1;
	}
	if (bits & 0x02) {
		_lineEffect = 0;
		_interference = 0;
		_currentTransition = _requestedTransition = 0;
		_rasterKind = 0;
		_step = 0;
		_valueA = _valueC = 0;
		_record.verbsTab = 0;
		_dialogueTabAfterCall = 0;
	}
	if (bits & 0x04) {
		_scrollCommand = _activeScrollCommand = 0;
		_record.lineScrolling = 0;
		for (int i = 0; i < 4; i++) {
			// While scroll flags are set, integrateScrolls works from the internal state, so the
			// zero is handed to that. Otherwise nothing integrates and the published offset is
			// written directly.
			if (_scrollFlags)
				_internalState[i].setNextOffset(0);
			else
				_record.offsets[i] = 0;
		}
	}
	if (bits & 0x08)
		_engineScroll = 0;
	if (bits & 0x10) {
		_currentTransition = _requestedTransition = 0;
		_rasterKind = 0;
		_record.verbsTab = 0;
	}
	if (bits & 0x20) {
		_dialogueTabAfterCall = 0;
		// Scrollers 1 and 3 are the vertical offsets of planes A and B, as restore() writes them;
		// the horizontal ones keep their place.
		for (int i = 1; i < 4; i += 2) {
			if (_scrollFlags)
				_internalState[i].setNextOffset(0);
			else
				_record.offsets[i] = 0;
		}
	}
	if (bits & 0x40) {
		_step = 0;
		_valueA = _valueC = 0;
	}
}

// Only notes the handler; processTransition makes it current on the next frame.
void TransitionManager_SCD::setHINTHandler(uint8 index) {
	if (index >= kHintHandlers)
		error("%s(): Invalid HINT handler %d", "setHINTHandler", index);
	_pendingHandler = index;
	if (index == 28)
		_gfxState.setVar(11, 1);
}

// Called at each line interrupt. Does nothing once a handler has called stop() for this frame, or
// before any handler has been chosen.
void TransitionManager_SCD::hINTCallback(Graphics::SegaRenderer *renderer) {
	if (!_record.hintEnable || _currentHandler < 0)
		return;
	const HintHandler handler = kHintHandlerTable[_currentHandler];
	(this->*handler)(renderer);
}

// --- Line-scroll table ---

void TransitionManager_SCD::lineScrollInit() {
	// Moves the command from the scroll slot to the line-effect slot, so from the next frame
	// processCmdInternal runs the updater as a line effect and it takes its stepping branch.
	_lineEffect = _scrollCommand;
	_scrollCommand = 0;
	_lineCount = 128;
	_engineScroll = 0;
	memset(_counters, 0, sizeof(_counters));
	lineScrollTableFill(0, 256, 0);
	_record.lineScrolling = 1;
}

// Neither this nor lineScrollTableIncr checks its range, so start + count must stay within
// kLineTableSize.
void TransitionManager_SCD::lineScrollTableFill(int start, int count, uint16 value) {
	for (int i = start; i < start + count; i++)
		_hScrollTable[i] = value;
}

void TransitionManager_SCD::lineScrollTableIncr(int start, int count, int delta) {
	for (int i = start; i < start + count; i++)
		_hScrollTable[i] = (uint16)((_hScrollTable[i] + delta) & 0x3FF);
}

// --- Scroll and line-effect updaters ---

void TransitionManager_SCD::trsUpdt_dummy(int) {
}

void TransitionManager_SCD::trsUpdt_engineScroll(int) {
	_record.lineScrolling = 0;
	_engineScroll = 1;
}

void TransitionManager_SCD::trsUpdt_skyParallaxScroll(int) {
	if (!_lineEffect) {
		lineScrollInit();
		return;
	}
	for (int i = 0; i < 5; i++)
		_counters[i]++;
	const uint16 f = _gfxState.frameCount();
	// Nine bands move left, each at its own rate.
	struct Band {
		int start, length;
		bool moves;
		int counter; // -1: by the frame count
	};
	const Band bands[9] = {{0, 8, (f & 1) == 0, -1},     {8, 9, (f & 3) == 0, -1},       {17, 12, _counters[0] == 6, 0},
	                       {29, 10, (f & 7) == 0, -1},   {39, 8, _counters[1] == 10, 1}, {47, 6, _counters[2] == 12, 2},
	                       {53, 5, _counters[3] == 14, 3}, {58, 4, (f & 15) == 0, -1},   {62, 3, _counters[4] == 18, 4}};
	for (const Band &b : bands) {
		if (!b.moves)
			continue;
		lineScrollTableDecr(b.start, b.length);
		// Ends up as the end of the lowest band that moved this frame, which takes in the bands
		// above it. If only the first band moves, the count is 8; if none moves, it keeps its last
		// value.
		_lineCount = (int16)(b.start + b.length);
		if (b.counter >= 0)
			_counters[b.counter] = 0;
	}
}

void TransitionManager_SCD::trsUpdt_floorParallaxScroll(int) {
	if (!_lineEffect) {
		lineScrollInit();
		return;
	}
	for (int i = 0; i < 5; i++)
		_counters[i]++;
	// Five bands move right, the lower ones faster.
	static const int kStart[5] = {0, 112, 116, 120, 124};
	static const int kLength[5] = {112, 4, 4, 4, 4};
	static const int kPeriod[5] = {7, 6, 5, 4, 3};
	for (int i = 0; i < 5; i++) {
		// Tested for equality, so it works only because lineScrollInit zeroes the counters and
		// each hit sets its own back to 0.
		if (_counters[i] != kPeriod[i])
			continue;
		lineScrollTableIncr(kStart[i], kLength[i], 1);
		_lineCount = (int16)(kStart[i] + kLength[i]);
		_counters[i] = 0;
	}
}

// Runs as a small state machine in _interference: set-up, distort the rows, hold for 8 frames,
// switch line scrolling off for 13, on again for 7, then reset everything. The values near 0x3FF
// are small negative shifts: 0x3F8 is -8 and 0x3F4 is -12.
void TransitionManager_SCD::trsUpdt_videoPhoneInterference(int) {
	switch (_interference) {
	case 0:
		lineScrollInit();
		_interference = 1;
		break;
	case 1:
		_lineCount = 112;
		lineScrollTableFill(48, 3, 0x3F8);
		lineScrollTableFill(51, 2, 0x3F4);
		lineScrollTableFill(53, 3, 0x3F8);
		lineScrollTableFill(72, 24, 2);
		lineScrollTableFill(96, 16, 4);
		_interference = 2;
		break;
	case 2:
		if (++_counters[0] == 8) {
			_record.lineScrolling = 0;
			_interference = 3;
		}
		break;
	case 3:
		if (++_counters[1] == 13) {
			_record.lineScrolling = 1;
			_interference = 4;
		}
		break;
	case 4:
		if (++_counters[2] == 7)
			resetVars(0x0F);
		break;
	default:
		error("%s(): Invalid state %d", "trsUpdt_videoPhoneInterference", _interference);
	}
}

void TransitionManager_SCD::trsUpdt_scrollSceneBottomRows(int) {
	if (!_lineEffect) {
		lineScrollInit();
		return;
	}
	_lineCount = 128;
	lineScrollTableIncr(112, 9, -2);
	lineScrollTableIncr(121, 7, 2);
}

// --- Transition updaters ---

void TransitionManager_SCD::trsUpdt_screenShutter(int step) {
	if (step == 0) {
		_rasterKind = 1;
		setHINTHandler(7);
		_valueA = 5;
		next();
		// 0x0C stops scrolling and zeroes the offsets but leaves _rasterKind, _step and _valueA,
		// so the set-up just made survives.
		resetVars(0x0C);
	} else if (step == 1) {
		if (_valueA < 0)
			resetVars(0x0F);
	} else {
		error("%s(): Invalid arg %d", "trsUpdt_screenShutter", step);
	}
}

// The low byte of _valueA counts 23 down to 0 and the high byte is the height the handler uses. At
// 23, 23 * 64 = 0x5C0, masked to 0x500, so the height is 5 and _valueA is 0x517.
void TransitionManager_SCD::trsUpdt_revealShutter(int step) {
	// The high byte follows the low byte divided by 4.
	auto spread = [this]() { _valueA = (int16)(_valueA | ((_valueA * 64) & 0x3F00)); };
	if (step == 0) {
		_rasterKind = (uint8)(_requestedTransition - 6);
		setHINTHandler(8);
		_valueA = 23;
		next();
		resetVars(0x0C);
		spread();
		return;
	}
	// Masking drops the old height before it is derived again. At 0 the subtraction gives 0xFF,
	// negative as int8, which marks the end; _valueA then stays at 0, and only transition 12 ends
	// by itself.
	_valueA = (int16)((_valueA - 1) & 0xFF);
	if ((int8)_valueA < 0) {
		_valueA = 0;
		if (_requestedTransition == 12)
			resetVars(0x0F);
	} else {
		spread();
	}
}

// _valueA is the interrupt call at which the tab begins and _valueC the scroll from there on.
// _valueC goes 144, 163 and so on to 239, then 258, which passes 255, so both values are set to
// their resting places on the sixth frame.
void TransitionManager_SCD::trsUpdt_showStdVerbsTab(int step) {
	if (step == 0) {
		_rasterKind = 7;
		setHINTHandler(13);
		_valueA = 252;
		_valueC = 144;
		next();
	} else if (step == 1) {
		_valueA -= 19;
		_valueC += 19;
		if (_valueC > 255) {
			_valueA = 136;
			_valueC = 256;
			_record.verbsTab = 1;
			next();
		}
	}
}

// The reverse slide: on the sixth frame _valueC reaches 142, is held at 144, and the next call
// ends the transition.
void TransitionManager_SCD::trsUpdt_hideStdVerbsTab(int step) {
	if (step == 0) {
		_rasterKind = 8;
		setHINTHandler(13);
		_valueA = 140;
		_valueC = 256;
		next();
	} else if (step == 1) {
		_valueA += 19;
		_valueC -= 19;
		if (_valueC < 144) {
			_valueC = 144;
			next();
		}
	} else {
		resetVars(0x18);
	}
}

// Sets up a window that appears at once. After step 0 nothing changes, so it stays until an end or
// clear command.
void TransitionManager_SCD::textScreenTrsUpdate(uint8 kind, uint8 handler, int16 a) {
	if (_step != 0)
		return;
	_rasterKind = kind;
	setHINTHandler(handler);
	_valueA = a;
	next();
}

void TransitionManager_SCD::trsUpdt_showDialogueTab1(int) {
	textScreenTrsUpdate(9, 15, 256);
}

void TransitionManager_SCD::trsUpdt_showDialogueTab2(int) {
	textScreenTrsUpdate(14, 20, 240);
}

void TransitionManager_SCD::trsUpdt_showMonitorTextField(int) {
	textScreenTrsUpdate(15, 21, 328);
}

void TransitionManager_SCD::trsUpdt_showDefaultTextScreen(int) {
	textScreenTrsUpdate(16, 22, 232);
}

// Opens the input line first, then slides in the keyboard. _valueA changes meaning on the way: in
// step 1 it is the call at which the input line ends (100 up to 117), from step 2 on the scroll of
// the keyboard rows (0 up to 112).
void TransitionManager_SCD::trsUpdt_showVirtKeybTab(int step) {
	switch (step) {
	case 0:
		_rasterKind = 10;
		setHINTHandler(0);
		_valueA = 100;
		next();
		break;
	case 1:
		_valueA += 3;
		if (_valueA > 116) {
			_valueA = 117;
			setHINTHandler(1);
			next();
		}
		break;
	case 2:
		// This is the frame on which handler 1 becomes current, so _valueA has to be a scroll
		// value again before its interrupts read it.
		_valueA = 0;
		next();
		break;
	case 3:
		_valueA += 10;
		if (_valueA > 111) {
			_valueA = 112;
			next();
		}
		break;
	case 4:
		_record.verbsTab = 1;
		next();
		break;
	default:
		break;
	}
}

// Closes the input line, then slides the keyboard out. _valueB is the line's last call, _valueC
// its scroll and _valueA the keyboard's scroll. _valueB stops at 101 because the handler opens the
// line at call 99 and must restore the offsets after that.
void TransitionManager_SCD::trsUpdt_hideVirtKeybTab(int step) {
	switch (step) {
	case 0:
		_rasterKind = 11;
		setHINTHandler(2);
		_valueA = 112;
		_valueB = 117;
		_valueC = 320;
		next();
		break;
	case 1:
		_valueB -= 3;
		_valueC += 3;
		if (_valueB <= 100) {
			_valueB = 101;
			next();
		}
		break;
	case 2:
		_valueA = 112;
		next();
		break;
	case 3:
		setHINTHandler(3);
		next();
		break;
	case 4:
		_valueA -= 10;
		if (_valueA < 0) {
			_valueA = 0;
			next();
		}
		break;
	default:
		resetVars(0x18);
		break;
	}
}

// A window or tab sliding one way: set up on step 0, then effect value A moves by delta a frame
// until it passes threshold, when it is held at end (and the tab counts as shown); a later step
// resets the bits given (none: the transition stays current).
void TransitionManager_SCD::slide(int step, uint8 kind, uint8 handler, int16 from, int16 delta, int16 threshold,
                                  int16 end, bool tabShown, uint8 resetBits) {
	if (step == 0) {
		_rasterKind = kind;
		setHINTHandler(handler);
		_valueA = from;
		next();
	} else if (step == 1) {
		_valueA = (int16)(_valueA + delta);
		// The test is strict, so landing on the threshold takes one more frame. The small verbs
		// tab goes 144, 163 and so on to 239, not yet past 239, then 258, which is held at 240.
		if (delta > 0 ? _valueA > threshold : _valueA < threshold) {
			_valueA = end;
			if (tabShown)
				_record.verbsTab = 1;
			next();
		}
	} else if (resetBits) {
		resetVars(resetBits);
	}
}

void TransitionManager_SCD::trsUpdt_showSmallVerbsTab(int step) {
	slide(step, 12, 18, 144, 19, 239, 240, true, 0);
}

void TransitionManager_SCD::trsUpdt_hideSmallVerbsTab(int step) {
	slide(step, 13, 18, 240, -19, 144, 144, false, 0x18);
}

void TransitionManager_SCD::trsUpdt_videoPhoneCallStart1(int) {
	// The phase is held in effect value C, not in the step.
	if (_valueC == 0) {
		_valueB = 48;
		_valueC = 1;
		return;
	}
	if (_valueC == 1) {
		_valueB += 8;
		if (_valueB > 96) {
			_valueB = 96;
			_valueC = 2;
		}
	}
	// Set again on each frame, also after the window has settled at 96, so the call stays on
	// screen until an end command.
	_rasterKind = 17;
	setHINTHandler(23);
}

void TransitionManager_SCD::trsUpdt_videoPhoneCallStart2(int step) {
	slide(step, 18, 24, -64, 8, 0, 0, false, 0x10);
}

void TransitionManager_SCD::trsUpdt_videoPhoneCallEnd1a(int step) {
	if (step == 0) {
		_rasterKind = 19;
		setHINTHandler(24);
		_valueA = 96;
		next();
	}
}

void TransitionManager_SCD::trsUpdt_videoPhoneCallEnd1b(int step) {
	// Runs 96, 88 and so on to 48, then 40, held at 48. The 0x20 bit is needed at the end because
	// processTransition has been publishing the slide value as plane B's offset, which would
	// otherwise remain.
	slide(step, 20, 24, 96, -8, 48, 48, false, 0x30);
}

void TransitionManager_SCD::trsUpdt_videoPhoneCallStart3(int step) {
	if (step == 0) {
		_rasterKind = 21;
		_valueA = -64;
		setHINTHandler(24);
		next();
	}
}

void TransitionManager_SCD::trsUpdt_videoPhoneCallEnd2a(int step) {
	if (step == 0) {
		_rasterKind = 22;
		_valueA = 96;
		setHINTHandler(28);
		next();
	}
}

void TransitionManager_SCD::trsUpdt_videoPhoneCallEnd2b(int step) {
	slide(step, 23, 28, 96, -8, 48, 48, false, 0x30);
}

// --- Line-interrupt handlers; _hintCount is the call's number within the frame ---

void TransitionManager_SCD::vertical(Graphics::SegaRenderer *r, int v) {
	r->writeUint16VSRAM(0, (uint16)v);
}

void TransitionManager_SCD::bothVertical(Graphics::SegaRenderer *r, int v) {
	r->writeUint16VSRAM(0, (uint16)v);
	r->writeUint16VSRAM(2, (uint16)v);
}

// Puts back the frame's own offsets below a strip that a handler has scrolled differently.
void TransitionManager_SCD::restore(Graphics::SegaRenderer *r) {
	r->writeUint16VSRAM(0, (uint16)_record.offsets[1]);
	r->writeUint16VSRAM(2, (uint16)_record.offsets[3]);
}

void TransitionManager_SCD::hIntHandler_dummy(Graphics::SegaRenderer *) {
}

// The input line shows from call 99 to call _valueA, so raising _valueA from 100 to 117 widens it
// from 1 line to 18.
void TransitionManager_SCD::hIntHandler_showInputTextLine(Graphics::SegaRenderer *r) {
	if (_hintCount == 99) {
		bothVertical(r, 320);
	} else if (_hintCount == _valueA) {
		restore(r);
		stop();
	}
	_hintCount++;
}

void TransitionManager_SCD::hIntHandler_showVirtKeybTab(Graphics::SegaRenderer *r) {
	if (_hintCount == 99) {
		bothVertical(r, 320);
	} else if (_hintCount == 117) {
		restore(r);
	} else if (_hintCount == 143) {
		bothVertical(r, _valueA);
		stop();
	}
	_hintCount++;
}

void TransitionManager_SCD::hIntHandler_hideInputTextLine(Graphics::SegaRenderer *r) {
	if (_hintCount == 99) {
		bothVertical(r, _valueC);
	} else if (_hintCount == 143) {
		bothVertical(r, 112);
		stop();
	} else if (_hintCount == _valueB) {
		restore(r);
	}
	_hintCount++;
}

void TransitionManager_SCD::hIntHandler_hideVirtKeybTab(Graphics::SegaRenderer *r) {
	if (_hintCount == 143) {
		bothVertical(r, _valueA);
		stop();
	}
	_hintCount++;
}

// The blanked strip is centred on call 7. With 16 lines a call, calls 4 to 10 blank 96 lines, and
// in the last phase calls 6 to 8 blank 32.
void TransitionManager_SCD::hIntHandler_screenShutter(Graphics::SegaRenderer *r) {
	const bool one = _valueA == 1;
	if (_valueA <= 0 || _hintCount == (one ? 8 : 10)) {
		stop();
		r->hINT_enable(false);
		r->enableDisplay(true);
	} else if (_hintCount == (one ? 6 : 4)) {
		r->enableDisplay(false);
	} else if (_hintCount == 7) {
		// 976 and 1008 are -48 and -16 in 10 bits, the opposite of the offsets processTransition
		// gives the upper half, so the two halves move in opposite directions.
		vertical(r, one ? 1008 : 976);
	}
	_hintCount++;
}

void TransitionManager_SCD::hIntHandler_revealShutter(Graphics::SegaRenderer *r) {
	if (_rasterKind < 2 || _rasterKind > 6)
		error("%s(): Invalid transition type %d", "hIntHandler_revealShutter", _rasterKind);
	const int h = _valueA >> 8;
	for (const RevealStep &s : kRevealSteps[_rasterKind - 2]) {
		if (s.call != _hintCount)
			continue;
		switch (s.action) {
		case 0:
			r->enableDisplay(true);
			vertical(r, -h);
			break;
		case 1:
			vertical(r, h);
			break;
		case 2:
			r->enableDisplay(false);
			r->hINT_enable(false);
			stop();
			break;
		case 3:
			vertical(r, -h);
			break;
		default:
			r->enableDisplay(true);
			break;
		}
		// Call numbers within a row differ, so at most one action applies to a call.
		break;
	}
	_hintCount++;
}

void TransitionManager_SCD::hIntHandler_toggleStdVerbsTab(Graphics::SegaRenderer *r) {
	if (_hintCount == _valueA) {
		bothVertical(r, _valueC);
		// Zeroes the horizontal scroll words, so the tab's rows do not follow the scene's
		// horizontal scroll.
		r->writeUint16VRAM(0xF800, 0);
		r->writeUint16VRAM(0xF802, 0);
		stop();
	}
	_hintCount++;
}

void TransitionManager_SCD::hIntHandler_showDialogueTab1(Graphics::SegaRenderer *r) {
	if (_hintCount == 17) {
		bothVertical(r, _valueA);
		r->writeUint16VRAM(0xF800, 0);
		r->writeUint16VRAM(0xF802, 0);
		stop();
	}
	_hintCount++;
}

void TransitionManager_SCD::hIntHandler_toggleSmallVerbsTab(Graphics::SegaRenderer *r) {
	if (_hintCount == 19) {
		vertical(r, _valueA);
		stop();
	}
	_hintCount++;
}

void TransitionManager_SCD::hIntHandler_showDialogueTab2(Graphics::SegaRenderer *r) {
	hIntHandler_toggleSmallVerbsTab(r);
}

void TransitionManager_SCD::hIntHandler_showMonitorTextField(Graphics::SegaRenderer *r) {
	if (_hintCount == 8) {
		vertical(r, _valueA);
		stop();
	}
	_hintCount++;
}

void TransitionManager_SCD::hIntHandler_showDefaultTextScreen(Graphics::SegaRenderer *r) {
	if (_hintCount == 20) {
		vertical(r, _valueA);
		stop();
	}
	_hintCount++;
}

void TransitionManager_SCD::hIntHandler_videoPhoneCallStart(Graphics::SegaRenderer *r) {
	if (_hintCount == 9) {
		vertical(r, 0);
		// Negated in 10 bits: 48 becomes 976 and 96 becomes 928. Calls 9 to 17 thus show plane B
		// shifted against the rest of the screen.
		r->writeUint16VSRAM(2, (uint16)(-_valueB & 0x3FF));
	} else if (_hintCount == 17) {
		restore(r);
		stop();
	}
	_hintCount++;
}

void TransitionManager_SCD::hIntHandler_videoPhoneShutter(Graphics::SegaRenderer *r) {
	if (_hintCount == 9) {
		vertical(r, 0);
		r->writeUint16VSRAM(2, (uint16)(-_valueA & 0x3FF));
		stop();
	}
	_hintCount++;
}

void TransitionManager_SCD::hIntHandler_videoPhoneCallEnd2(Graphics::SegaRenderer *r) {
	if (_hintCount == 72) {
		vertical(r, 0);
		r->writeUint16VSRAM(2, (uint16)(-_valueA & 0x3FF));
	} else if (_hintCount == 136) {
		stop();
	}
	_hintCount++;
}

// --- The transition block of a save ---

void TransitionManager_SCD::saveState(Common::WriteStream *stream, uint16 flags) const {
	stream->writeUint32BE(kSaveMagic);
	stream->writeByte(_lineEffect);
	if (flags & kSaveInGame)
		return;
	stream->writeByte(_scrollFlags);
	stream->writeByte(_scrollCommand);
	for (int i = 0; i < 4; i++)
		_internalState[i].saveState(stream);
}

// Reads into a separate block and checks it before the manager is touched, so checkState can use
// it as a trial and a refused block leaves the state as it was.
bool TransitionManager_SCD::readBlock(Common::ReadStream *stream, uint16 flags, SavedBlock &block) {
	if (stream->readUint32BE() != kSaveMagic || stream->eos())
		return false;
	block.data[0] = stream->readByte();
	block.data[1] = block.data[2] = 0;
	if (!(flags & kSaveInGame)) {
		block.data[1] = stream->readByte();
		block.data[2] = stream->readByte();
		for (int i = 0; i < 4; i++)
			block.states[i].loadState(stream);
	}
	// The line effect runs as an updater (its top bit holds it), the scroll command as one or
	// as one of the commands that clear or suspend.
	const uint8 effect = block.data[0] & 0x7F, command = block.data[2];
	// These bytes later index the updater table. Bit 7 of the effect is the suspend mark and is
	// left out of the check.
	if (effect >= kUpdaters ||
	    (command >= kUpdaters && command != kClear && command != kSuspend && command != kClearAll))
		return false;
	return !stream->eos() && !stream->err();
}

bool TransitionManager_SCD::checkState(Common::ReadStream *stream, uint16 flags) const {
	SavedBlock block;
	return readBlock(stream, flags, block);
}

void TransitionManager_SCD::loadState(Common::ReadStream *stream, uint16 flags) {
	SavedBlock block;
	if (!readBlock(stream, flags, block))
		error("%s(): Save file invalid or corrupt", "loadState");
	if (!(flags & kSaveInGame))
		for (int i = 0; i < 4; i++)
			_internalState[i].takeLoaded(block.states[i]);
	// Sets every reset bit, so no running transition or effect carries over. The bytes read are
	// parked in _restoreData until postLoadProcess applies them.
	resetVars(0x7F);
	memcpy(_restoreData, block.data, sizeof(_restoreData));
	_restorePending = !(flags & kSaveInGame);
}

void TransitionManager_SCD::postLoadProcess() {
	_lineEffect = _restoreData[0];
	// Compares the whole byte, so a suspended floor effect (0x84) is not started again.
	if (_lineEffect == 4)
		doCommand(4); // the floor parallax starts again from its set-up
	if (_restorePending) {
		// Must follow doCommand above, which sets _scrollFlags to 0 for command 4.
		_scrollFlags = _restoreData[1];
		_scrollCommand = _restoreData[2];
		for (int i = 0; i < 4; i++)
			_internalState[i].postLoadProcess();
	}
}

} // End of namespace Veltrink
