// The verb and object interpreter: the player's sentence from the verb panel, the room and the
// inventory, its action code, and the walk to the object.

#include "vosk/vosk.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"

#include <string.h>

namespace Vosk {

namespace {

// Turns pointer and button input into a sentence of verb, object, preposition and second object,
// looks up its action code, then runs the code at once or sends the hero walking first.
// handleRoomInput drives this and keeps the sentence in _pendingAction, where object kind 1 means
// the inventory and kind 2 the room. Codes come from inventoryActionCode or from offsets into
// _roomActionsTable, and 0 means the sentence does nothing. During a walk _actionCode holds the
// chosen action, which blocks hover lookups. Version 3 has its own verb layout and hover
// highlight; the others pick a verb with the right button.
const uint8 kSentenceColors[3] = { 253, 251, 241 };
const int kSentenceRow = 144;
const int kVerbPanelRow = 156;
const int kInventoryRow = 170;

// The inventory's action codes: verb 4 ("look") of objects 1 to 36.
const uint8 kInventoryLookCodes[36] = {
	22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 36, 37, 38, 39, 40, 42,
	43, 44, 45, 46, 48, 50, 51, 52, 53, 54, 55, 56, 58, 59, 65, 64, 66, 69
};

} // End of anonymous namespace

// Fixed rules replace a table lookup here, since carried objects act the same in each room. The
// range check also guards the index into kInventoryLookCodes: object 13 with verb 4 reads entry 12
// and gives 36.
int VoskEngine::inventoryActionCode(int object, int verb) {
	if (object < 1 || object > 36 || verb < 1 || verb > 10)
		return 0;
	switch (verb) {
	case 2:
		return object == 18 ? 41 : 0;
	case 3:
		return 8;
	case 4:
		return kInventoryLookCodes[object - 1];
	case 5:
		return object == 3 ? 106 : 1;
	case 6:
		return (object == 1 || object == 6) ? 9 : (object == 13 ? 61 : (object == 22 ? 46 : 0));
	case 7:
		return (object == 1 || object == 6) ? 12 : 0;
	case 8:
		return 1;
	default:
		return 0;
	}
}

// Offsets are sums of room data values, so one can fall outside the table. It then reads as 0,
// which callers take as no action, no walk or no default verb.
uint8 VoskEngine::actionByte(int offset) const {
	return (offset >= 0 && offset < kRoomActionsTableSize) ? _roomActionsTable[offset] : 0;
}

// Each object has 20 bytes, two per verb: the action code, then the walk mode. Object 3 with verb
// 4 lies 60 + 8 = 68 bytes past the verbs offset, with its walk mode at 69. Pass null for walkMode
// when just the code matters.
int VoskEngine::roomObjectActionPair(int object, int verb, int *walkMode) const {
	const int at = _roomDataOffsets[kObjectVerbsOffset] + 20 * object + 2 * verb;
	if (walkMode)
		*walkMode = actionByte(at + 1);
	return actionByte(at);
}

// Tells whether this object opens a two-object sentence. The index has 38 entries per kind, so
// object 5 is entry 43 when carried (kind 1) and entry 81 in the room (kind 2). Verb 8 looks
// further on, by the distance between the two pair tables.
bool VoskEngine::objectTakesPreposition(int verb, int object, int kind) const {
	const int k = 38 * kind + object;
	if (verb == 5)
		return actionByte(_roomDataOffsets[kFirstObjectIndexOffset] + k) != 0;
	if (verb == 8)
		return actionByte(_roomDataOffsets[kPairActions2Offset] - _roomDataOffsets[kPairActions1Offset] +
		                  _roomDataOffsets[kFirstObjectIndexOffset] + k) != 0;
	return false;
}

// Goes from the pixel to its mask area, from the area to its object, and from the object to one
// byte of the actions table. The bounds check must come first because the mask is indexed directly
// by x and y.
int VoskEngine::getDefaultVerbAt(int x, int y) const {
	if (x < 0 || x >= kScreenWidth || y < 0 || y >= kRoomHeight)
		return 0;
	const int object = _roomObjectAreasTable[_roomMask[y * kScreenWidth + x]].object;
	return actionByte(_roomDataOffsets[kObjectWalkToOffset] + _roomDataOffsets[kObjectFacingOffset] -
	                  _roomDataOffsets[kObjectVerbsOffset] + object);
}

// Version 3 has eight cells of 40 pixels for verbs 1 to 8. The others have seven cells of 44
// pixels, each followed by a gap of 2, for verbs 2 to 8: x = 50 gives 50 / 46 + 2 = 3, while x =
// 44 is in a gap and gives 0.
int VoskEngine::getVerbUnderCursor(int x) const {
	if (_gameVersion == 3)
		return x / 40 + 1;
	if (x % 46 == 44 || x % 46 == 45)
		return 0;
	return x / 46 + 2;
}

// The action may change _currentPart. The part is therefore noted beforehand, and the verb panel
// is redrawn afterwards just when it is still the same. The cursor stays hidden if the action
// started a dialogue.
void VoskEngine::runActionCode(int code) {
	hideCursor();
	const int16 part = _currentPart;
	executeAction(code);
	if (!_gameState.dialogueRunning)
		showCursor();
	clearAction(_currentPart == part);
}

// Returns to the resting state, verb 1 with no objects. The redraw has to precede the memset,
// which wipes the verb whose highlight must be removed.
void VoskEngine::clearAction(bool redraw) {
	if (redraw) {
		if (_gameVersion == 3 && _hoverVerb != -1) {
			redrawVerb(_hoverVerb, false);
			_hoverVerb = -1;
		}
		redrawVerb(_pendingAction.verb, false);
	}
	memset(&_pendingAction, 0, sizeof(_pendingAction));
	_pendingAction.verb = 1;
	_actionCode = 0;
	_actionWalkMode = 0;
}

// Index 0 colours a sentence still being built, index 1 one that a click has completed.
uint8 VoskEngine::sentenceColor(int index) const {
	return _gameVersion == 3 ? _floppySentenceColors[index] : kSentenceColors[index];
}

// Kind 1 reads the global names, any other kind those of the room. An index out of range gives an
// empty name, so the sentence just lacks that word.
const char *VoskEngine::objectName(int object, int kind) const {
	if (kind == 1)
		return (object >= 0 && object < kGlobalObjectNameCount) ? _globalObjectNames[object] : "";
	return (object >= 0 && object < kRoomObjectNameCount) ? _roomObjectNames[object] : "";
}

Common::String VoskEngine::actionSentence(bool withFirstObject) {
	// Building the text also changes the sentence: verb 1 takes no object from below the room, so
	// the first object is dropped here.
	if (_pendingAction.verb == 1 && _input.mouseY >= kRoomHeight)
		_pendingAction.firstObject = 0;
	Common::String text = _pendingAction.verb < kVerbNameCount ? _verbsName[_pendingAction.verb] : "";
	if (withFirstObject && _pendingAction.firstObject)
		text += objectName(_pendingAction.firstObject, _pendingAction.firstObjectKind);
	if (_pendingAction.preposition) {
		if (_pendingAction.preposition < kVerbPrepositionCount)
			text += _verbPrepositions[_pendingAction.preposition];
		if (_pendingAction.secondObject)
			text += objectName(_pendingAction.secondObject, _pendingAction.secondObjectKind);
	}
	if (text.size() > 511)
		text = Common::String(text.c_str(), 511);
	return text;
}

void VoskEngine::formatActionSentence(uint8 colorIndex) {
	drawActionSentence(actionSentence(true).c_str(), sentenceColor(colorIndex));
}

void VoskEngine::drawActionSentence(const char *text, uint8 color) {
	fillScreenRows(kSentenceRow, 11, 0);
	// A text wider than the screen would get a negative start, so it begins at column 0 instead.
	const int x = MAX(0, (kScreenWidth - _sentenceFont->getStringWidth(text)) / 2);
	_sentenceFont->drawString(_screenVGA, text, x, kSentenceRow, color, -1, -1);
}

void VoskEngine::drawVerbsPanel() {
	memcpy(_screenVGA + kVerbPanelRow * kScreenWidth, _verbsPanelImage, _verbsPanelImageSize);
}

// Verbs without a cell are ignored, so callers may pass 0, 1 or -1 without checking. Version 3
// draws a one-pixel frame around the cell and erases it with colour 0. The others copy the cell
// from the panel image, so removing a highlight restores the original pixels.
void VoskEngine::redrawVerb(int verb, bool highlighted) {
	if (_gameVersion == 3) {
		if (verb < 1 || verb > 8)
			return;
		const int x = (verb - 1) * 40;
		const uint8 light = highlighted ? 254 : 0, dark = highlighted ? 253 : 0;
		memset(_screenVGA + 155 * kScreenWidth + x, light, 40);
		memset(_screenVGA + 167 * kScreenWidth + x, dark, 40);
		for (int y = 156; y <= 166; y++) {
			_screenVGA[y * kScreenWidth + x] = light;
			_screenVGA[y * kScreenWidth + x + 39] = dark;
		}
		return;
	}
	if (verb < 2 || verb > 8)
		return;
	const int x = (verb - 2) * 46;
	const int rows = _verbsPanelImageSize / kScreenWidth;
	for (int y = 0; y < rows; y++) {
		for (int i = 0; i < 44; i++) {
			const uint8 p = _verbsPanelImage[y * kScreenWidth + x + i];
			// Highlighting moves a pixel 8 colours up; pixels of colour 0 stay as they are.
			_screenVGA[(kVerbPanelRow + y) * kScreenWidth + x + i] = (highlighted && p) ? p + 8 : p;
		}
	}
}

// Choosing a verb starts a new sentence, even when it is the current verb: objects, preposition
// and any waiting action code are dropped.
void VoskEngine::selectVerb(int verb) {
	if (verb != _pendingAction.verb) {
		redrawVerb(_pendingAction.verb, false);
		redrawVerb(verb, true);
	}
	memset(&_pendingAction, 0, sizeof(_pendingAction));
	_pendingAction.verb = (uint8)verb;
	_actionCode = 0;
	_actionWalkMode = 0;
}

// Starts a pick with a proposed verb: 4 over the inventory, the object's default verb in the room.
// Where that yields nothing useful and verb 1 is current, it proposes 5. The pointer position is
// kept so that the end of the pick can put the pointer back on the object.
void VoskEngine::beginRightButtonVerbPick() {
	_verbPickActive = true;
	_verbPickMouseX = _input.mouseX;
	_verbPickMouseY = _input.mouseY;
	_input.verbPickUp = _input.verbPickDown = 0;
	const int x = _verbPickMouseX, y = _verbPickMouseY;
	const bool overInventory = y >= kInventoryRow && y <= 199 && x >= 20 && x <= 298;
	int candidate = 0;
	if (overInventory)
		candidate = 4;
	else if (y < kRoomHeight)
		candidate = getDefaultVerbAt(x, y);
	if (candidate <= 1 && _pendingAction.verb == 1)
		candidate = 5;
	// An empty slot has nothing to look at, so verb 1 becomes 5 here, and any other verb becomes
	// 4.
	if (overInventory && getObjectFromInventory(x) == 0)
		candidate = _pendingAction.verb == 1 ? 5 : 4;
	// Candidate 0 means there is no proposal, and the current verb stays.
	if (candidate > 0 && candidate != _pendingAction.verb) {
		redrawVerb(_pendingAction.verb, false);
		redrawVerb(candidate, true);
		_pendingAction.verb = (uint8)candidate;
	}
	_pendingAction.preposition = 0;
	_pendingAction.secondObject = 0;
	_pendingAction.secondObjectKind = 0;
	if (overInventory) {
		_pendingAction.firstObject = (uint8)getObjectFromInventory(x);
		_pendingAction.firstObjectKind = 1;
	} else if (y < kRoomHeight) {
		_pendingAction.firstObject = _roomObjectAreasTable[_roomMask[y * kScreenWidth + x]].object;
		_pendingAction.firstObjectKind = 2;
	}
	formatRightButtonSentence();
}

// Moves one verb per call and stops at the ends, 2 and 8. Both flags are cleared each time, so one
// movement counts once.
void VoskEngine::updateRightButtonVerbPick() {
	int verb = _pendingAction.verb;
	if (_input.verbPickUp)
		verb = MAX(2, verb - 1);
	if (_input.verbPickDown)
		verb = MIN(8, verb + 1);
	_input.verbPickUp = _input.verbPickDown = 0;
	if (verb != _pendingAction.verb) {
		redrawVerb(_pendingAction.verb, false);
		redrawVerb(verb, true);
		_pendingAction.verb = (uint8)verb;
		formatRightButtonSentence();
	}
}

// Drops a click made during the pick, then restores the pointer both in _input and on the system,
// so the next lookup finds the object where the pick began.
void VoskEngine::endRightButtonVerbPick() {
	_verbPickActive = false;
	_input.verbPickUp = _input.verbPickDown = 0;
	_input.leftClick = 0;
	_input.mouseX = (int16)_verbPickMouseX;
	_input.mouseY = (int16)_verbPickMouseY;
	_system->warpMouse(_verbPickMouseX, _verbPickMouseY);
}

// The object is named just when the verb has an action for it, so stepping through the verbs shows
// which ones apply.
void VoskEngine::formatRightButtonSentence() {
	const int object = _pendingAction.firstObject;
	int code = 0;
	if (_pendingAction.firstObjectKind == 1)
		code = inventoryActionCode(object, _pendingAction.verb);
	else if (object)
		code = roomObjectActionPair(object, _pendingAction.verb, nullptr);
	drawActionSentence(actionSentence(code != 0).c_str(), sentenceColor(0));
}

// Keeps one verb lit in version 3: the default verb of what is under the pointer, or the
// sentence's own verb when _hoverVerb is -1. The early return on an unchanged hover avoids
// redrawing on each call.
void VoskEngine::updateHoverVerbHighlight() {
	if (_verbPickActive || _gameState.dialogueRunning || _input.leftClick)
		return;
	int hover = -1;
	if (_input.mouseY < kRoomHeight)
		hover = getDefaultVerbAt(_input.mouseX, _input.mouseY);
	else if (_input.mouseY >= kInventoryRow && _input.mouseY <= 197)
		hover = 4;
	if (hover == _hoverVerb)
		return;
	redrawVerb(_hoverVerb != -1 ? _hoverVerb : _pendingAction.verb, false);
	redrawVerb(hover != -1 ? hover : _pendingAction.verb, true);
	_hoverVerb = hover;
}

// An index outside the path counts as not walkable, which covers the neighbours of its first and
// last record.
bool VoskEngine::walkRecordWalkable(int index) const {
	if (index < 0 || index >= kWalkDataCount)
		return false;
	return walkAreaAt(_walkData[index].x, _walkData[index].y) != 0;
}

// The order of the steps matters: menus and dialogue skipping come before the check that ends the
// call during a dialogue, then come the verb pick, the verb panel and the inventory arrows. What
// remains is a hover or click on an object.
void VoskEngine::handleRoomInput() {
	if (!_quitRequested)
		_input.escape = 0;
	if (_input.pause) {
		_input.pause = 0;
		handlePause();
	}
	if (_input.options) {
		_input.options = 0;
		handleOptionsMenu();
	}
	// Setting the elapsed time to the duration ends the line. The click is dropped too, or it
	// would still be set when the dialogue is over and act in the room.
	if (_input.skipLine && _gameState.dialogueRunning) {
		_dialogueLineElapsed = _dialogueLineDuration;
		if (_dialogueLineDuration < 0 && _dialogueGapStep > 2) {
			stopSound();
			_dialogueGapStep = -1;
		}
		_input.skipLine = 0;
		_input.leftClick = 0;
	}
	// Done before the early return below, so a release ends the pick even when the cursor is
	// hidden or a dialogue has started.
	if (_verbPickActive && _input.rightUp)
		endRightButtonVerbPick();
	if (!_cursorVisible || _gameState.dialogueRunning || _inventoryScrollPending)
		return;

	const int mx = _input.mouseX, my = _input.mouseY;
	if (_gameVersion == 3) {
		updateHoverVerbHighlight();
		// The lowest rows page the inventory: the left button goes back, the right button forward.
		if (!_verbPickActive && my >= 198) {
			if (_input.leftClick)
				pageFloppyInventory(false);
			else if (_input.rightDown)
				pageFloppyInventory(true);
			_input.leftClick = _input.rightDown = _input.rightUp = 0;
			return;
		}
		// A right click in version 3 picks the default verb and then poses as a left click, so the
		// code below carries it out like any other. With no default verb nothing happens.
		if (_input.rightDown) {
			_input.rightDown = 0;
			int verb = 0;
			if (my < kRoomHeight)
				verb = getDefaultVerbAt(mx, my);
			else if (my >= kInventoryRow && my <= 197 && getObjectFromInventory(mx))
				verb = 4;
			if (verb >= 1 && verb <= 8) {
				clearAction(false);
				if (_hoverVerb != -1)
					redrawVerb(_hoverVerb, false);
				redrawVerb(verb, true);
				_pendingAction.verb = (uint8)verb;
				_hoverVerb = verb;
				_input.leftClick = 1;
			}
		}
	} else if (_input.rightDown) {
		_input.rightDown = 0;
		if (!_verbPickActive)
			beginRightButtonVerbPick();
	}
	if (_verbPickActive) {
		// An older pick with a release was already ended above, so this handles a press and
		// release that arrive in the same call.
		if (_input.rightUp) {
			_input.rightUp = 0;
			endRightButtonVerbPick();
		} else {
			updateRightButtonVerbPick();
		}
		return;
	}
	_input.rightUp = 0;

	const int panelLast = _gameVersion == 3 ? 166 : 167;
	if (my >= kVerbPanelRow && my <= panelLast) {
		if (_input.leftClick) {
			_input.leftClick = 0;
			selectVerb(getVerbUnderCursor(mx));
			formatActionSentence(0);
		}
		return;
	}
	// The arrows move by a page of seven slots. With 10 objects and first slot 1, down is allowed
	// because 10 > 7 and gives 8; up from 8 gives 1. Clicks beside the arrows fall through to the
	// code below.
	if (_gameVersion != 3 && _input.leftClick && (mx <= 14 || mx >= 305)) {
		const bool up = my >= 172 && my <= 183, down = my >= 186 && my <= 197;
		if (up || down) {
			_input.leftClick = 0;
			int first = _inventoryInfo[72];
			if (up && first > 1)
				drawInventory(_inventoryInfo[72] = (uint8)(first - 7), 2);
			else if (down && _inventoryInfo[73] > first + 6)
				drawInventory(_inventoryInfo[72] = (uint8)(first + 7), 1);
			return;
		}
	}
	// A walk can be redirected just where the path records on both sides of the current one are
	// walkable. Otherwise the click stays set and is tried again on a later call.
	if (_input.leftClick && _gameState.heroWalking &&
	    (!walkRecordWalkable(_walkDataCurrentIndex - 1) || !walkRecordWalkable(_walkDataCurrentIndex + 1)))
		return;

	const bool click = _input.leftClick != 0;
	_input.leftClick = 0;
	// An action is waiting for the walk to end. Hovering must not overwrite its sentence or code,
	// but a new click may replace it.
	if (!click && _actionCode != 0)
		return;

	int object, kind;
	const int inventoryLast = _gameVersion == 3 ? 197 : 199;
	if (my >= kInventoryRow && my <= inventoryLast) {
		object = getObjectFromInventory(mx);
		kind = 1;
	} else if (my >= 0 && my < kRoomHeight && mx >= 0 && mx < kScreenWidth) {
		object = _roomObjectAreasTable[_roomMask[my * kScreenWidth + mx]].object;
		kind = 2;
	} else {
		return;
	}

	PendingAction &a = _pendingAction;
	if (a.preposition == 0) {
		a.firstObject = (uint8)object;
		a.firstObjectKind = (uint8)kind;
		// Such an object needs a partner before any code can be found. The click sets the
		// preposition, and from then on the pointer fills in the second object.
		if ((a.verb == 5 || a.verb == 8) && objectTakesPreposition(a.verb, object, kind)) {
			formatActionSentence(0);
			if (click)
				a.preposition = a.verb == 5 ? 1 : 2;
			return;
		}
	} else if (a.firstObject == object && a.firstObjectKind == kind) {
		a.secondObject = 0;
	} else {
		a.secondObject = (uint8)object;
		a.secondObjectKind = (uint8)kind;
	}

	int code = 0, walkMode = 0;
	if (a.preposition == 0) {
		if (kind == 1) {
			code = inventoryActionCode(object, a.verb);
		} else {
			code = roomObjectActionPair(object, a.verb, &walkMode);
			// Without an action for this verb the object's name is left out of the sentence.
			if (code == 0)
				a.firstObject = 0;
		}
	} else {
		// The two objects select a column and a row of a pair table whose entries are two bytes,
		// code and walk mode. With column 3, row 2 and a row size of 20, the code is at 6 + 40 =
		// 46 and the walk mode at 47.
		const int column = actionByte(_roomDataOffsets[kSecondObjectIndexOffset] + a.secondObject + 38 * a.secondObjectKind);
		const int row = actionByte(_roomDataOffsets[kFirstObjectIndexOffset] + a.firstObject + 38 * a.firstObjectKind);
		const int rowSize = (a.preposition == 2 && _roomActionsRowSizeOverride) ? _roomActionsRowSizeOverride
		                                                                         : _roomDataOffsets[kPairActionsRowSize];
		const int table = _roomDataOffsets[a.preposition == 1 ? kPairActions1Offset : kPairActions2Offset];
		code = actionByte(table + 2 * column + row * rowSize);
		walkMode = actionByte(table + 2 * column + row * rowSize + 1);
	}
	_actionCode = (uint8)code;
	_actionWalkMode = (uint8)walkMode;

	// Hovering just shows the sentence. The code is reset because a nonzero one would block the
	// next hover above.
	if (!click) {
		formatActionSentence(0);
		a.secondObject = 0;
		_actionCode = 0;
		return;
	}
	debugC(9, kDebugVosk, "handleRoomInput() actionCode %d", code);
	if (code == 0) {
		debugC(9, kDebugVosk, "handleRoomInput() actionCode is 0, clearing action");
		// Must be read before clearAction, which wipes the sentence that a refers to.
		const bool lastWasInventory = (a.preposition ? a.secondObjectKind : a.firstObjectKind) == 1;
		clearAction(true);
		if (_gameVersion == 3 && lastWasInventory) {
			a.verb = 4;
			redrawVerb(4, true);
		}
		return;
	}
	formatActionSentence(1);

	// Carried objects used alone never need a walk. In the room a nonzero mode does, while a pair
	// walks for modes 2 to 6 and sets forced, so that the hero ends up facing the target.
	bool walk = false, forced = false;
	int targetObject = 0;
	if (a.preposition == 0 && kind == 2) {
		walk = walkMode != 0;
		targetObject = a.firstObject;
	} else if (a.preposition != 0 && walkMode >= 2 && walkMode <= 6) {
		// The mode names a byte of the sentence: 2 the first object, 5 the second.
		const uint8 bytes[6] = { a.verb, a.firstObject, a.firstObjectKind, a.preposition, a.secondObject, a.secondObjectKind };
		targetObject = bytes[walkMode - 1];
		walk = forced = true;
	}
	if (!walk) {
		debugC(9, kDebugVosk, "handleRoomInput() executing action with actionCode %d", code);
		runActionCode(code);
		return;
	}

	int tx, ty;
	// Without a target object the hero goes to the clicked point, moved onto a walkable area if
	// needed.
	if (targetObject == 0) {
		tx = mx;
		ty = my;
		if (walkAreaAt(tx, ty) == 0)
			fixWalkPosition(&tx, &ty);
	} else {
		// The walk-to point is one 16-bit screen position, y times the width plus x. With 320
		// columns, 32100 gives x = 100 and y = 100.
		const int at = _roomDataOffsets[kObjectWalkToOffset] + 2 * targetObject;
		const int v = (at >= 0 && at + 2 <= kRoomActionsTableSize) ? READ_LE_UINT16(_roomActionsTable + at) : 0;
		debugC(9, kDebugVosk, "handleRoomInput() walkToObject offset %d (0x%X)", v, v);
		tx = v % kScreenWidth;
		ty = v / kScreenWidth;
	}
	int sx, sy;
	// A hero in motion starts the new path from the record before the current one and keeps the
	// facing and the next frame, so the walk continues without a jump. A standing hero starts from
	// the end of the last path with frame 1.
	if (_gameState.heroWalking && _walkDataCurrentIndex >= 1 && _walkDataCurrentIndex <= kWalkDataCount) {
		_walkDataLastIndex = _walkDataCurrentIndex - 1;
		const WalkData &r = _walkData[_walkDataLastIndex];
		sx = r.x;
		sy = r.y;
		_walkCurrentFrame = r.frame;
		WalkData::setNextFrame(r.facing, _walkCurrentFrame);
		_walkToObjectFacing = r.facing;
	} else {
		if (_walkDataLastIndex > 0)
			_walkDataLastIndex--;
		const WalkData &r = _walkData[MIN<int>(_walkDataLastIndex, kWalkDataCount - 1)];
		sx = r.x;
		sy = r.y;
		_walkToObjectFacing = r.facing;
		_walkCurrentFrame = 1;
	}
	_walkDestPosX = tx;
	_walkDestPosY = ty;
	// Already there: the walk handler finds the path ended and runs the code on its next step.
	if (sx == tx && sy == ty)
		return;
	if (_roomDataOffsets[kWalkAreasCount] != 0)
		buildWalkPath(sx, sy, tx, ty);
	else
		buildWalkPathSimple(sx, sy, tx, ty);
	WalkData &last = _walkData[_walkDataLastIndex];
	// Mode 3 alone keeps the last record's frame as the path builder left it; a forced walk resets
	// it even then.
	if (walkMode != 3 || forced) {
		last.frame = 0;
		_walkCurrentFrame = 0;
	}
	// These walks end with the facing stored for the object, the others with that of the path.
	if (forced || walkMode == 1) {
		const uint8 facing = actionByte(_roomDataOffsets[kObjectFacingOffset] + targetObject);
		last.facing = facing;
		_walkToObjectFacing = facing;
	}
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
}

} // End of namespace Vosk
