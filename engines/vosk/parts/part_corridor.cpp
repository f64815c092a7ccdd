// The school corridor's rooms share their doors (opened and closed with a short animation and a
// sound, drawn and given their default verb by a state byte, walked through when open and come
// back out of), their walk-ins by the sides and, where a room differs from the others only in
// values, its entry routine.

#include "vosk/parts/corridor.h"

#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

// Runs a corridor room from a CorridorRoom record and supplies the doors and walks such rooms
// share. runCorridorRoom loads the room, applies its object states, shows it, plays the walk-in
// that matches the entry code and loops until _currentPart leaves the room's code range. Doors
// keep their state in _objectsState: moving one plays its frames, flips the byte and has the room
// redraw it, and walking through an open one can set the next code. The walks share _walkData,
// with entry 0 as the start when the hero comes in.
void VoskEngine::runCorridorRoom(const CorridorRoom &r) {
	// The floppy edition plays no music here.
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = r.light;
	loadRoomData(r.roomIds[0], r.roomIds[1], r.roomIds[2], r.roomIds[3], r.roomIds[4]);
	// A list that starts with 0 is empty, and no animations are loaded.
	if (r.animIds[0])
		loadAnimData(r.animIds, 0);
	loadActionData(r.actionDataId);
	memcpy(_roomDataOffsets, r.offsets, sizeof(_roomDataOffsets));
	setRoomWalkBounds(r.boundsX1, 0, r.boundsX2, 143, -1, -1);
	partMainSetExecuteAction(1, r.execute);
	_updateRoomBackground = r.background;
	if (r.applyObjectState)
		(this->*r.applyObjectState)(255);
	// With freshOnly set, the copy to the screen and enterPartLoop happen only on a fresh entry,
	// not after a restored game.
	if (!r.freshOnly)
		copyLayerToScreen(_roomImageSurface);
	if (r.panelColors) {
		setVerbPanelColors();
		setInventoryPanelColors();
	}
	if (!restoreRoomAfterLoad(true, true)) {
		if (r.freshOnly)
			copyLayerToScreen(_roomImageSurface);
		_pendingAction.verb = 1;
		if (r.restartRoomState)
			_gameState.roomState = 1;
		fadeIn(768);
		// The entry code picks the walk-in: with firstCode 200 and three walk-ins, 201 gives index
		// 1, while 207 is clipped to 2. A room therefore needs at least one.
		const int k = CLIP<int>(_currentPart - r.firstCode, 0, r.walkInCount - 1);
		(this->*r.walkIns[k])();
		if (r.freshOnly)
			enterPartLoop();
	}
	if (!r.freshOnly)
		enterPartLoop();
	// A room with a resumeDialogue routine must have applyObjectState too, as it is called here
	// without a test.
	if (r.resumeDialogue && takeResumeDialogue(1)) {
		(this->*r.resumeDialogue)();
		(this->*r.applyObjectState)(255);
		finishResumedDialogue();
	}
	runPartLoopWhile(r.firstCode, r.lastCode);
	leavePartLoop();
	fadeOutLeavingPart();
}

// The first row with the action's number wins. Within it a routine comes before a next code, and a
// next code before spoken lines; a row with none of them handles the action silently.
void VoskEngine::runPartAction(const PartAction *rows, uint count, int action, const char *handler) {
	for (uint i = 0; i < count; i++) {
		const PartAction &row = rows[i];
		if (row.action != action)
			continue;
		if (row.routine) {
			(this->*row.routine)();
		} else if (row.nextCode) {
			_currentPart = row.nextCode;
		} else if (row.lines[0].num) {
			Common::Array<DialogueText> lines;
			// The lines end at the first one numbered 0, or after four.
			for (int k = 0; k < 4 && row.lines[k].num; k++)
				lines.push_back(row.lines[k]);
			voskSay(lines);
		}
		return;
	}
	partUnhandledAction(handler, action, false);
}

void VoskEngine::corridorWalk(const CorridorWalk &w, PartRoutine waiter) {
	_walkData[0].setPos(w.x, w.y, w.facing, 0);
	_walkData[0].setDefaultScale();
	_walkData[0].clipStartX = w.clipStartX;
	_walkData[0].clipWidth = w.clipWidth;
	_walkDataLastIndex = 0;
	_walkDataCurrentIndex = 1;
	// An areaValue of 0 means that no doorway is involved. Otherwise the area under the given
	// point gets the value just while the path is built, and 0 afterwards.
	RoomAreaRecord *doorway = w.areaValue ? &roomArea(_roomMask[w.areaY * kScreenWidth + w.areaX]) : nullptr;
	if (doorway)
		doorway->area = w.areaValue;
	if (w.simple)
		buildWalkPathSimple(w.x, w.y, w.toX, w.toY);
	else
		buildWalkPath(w.x, w.y, w.toX, w.toY);
	if (doorway)
		doorway->area = 0;
	// Frame 0 in the last entry leaves the hero standing at the end of the walk.
	_walkData[_walkDataLastIndex].frame = 0;
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	if (waiter)
		(this->*waiter)();
	else
		waitForVoskMove(nullptr, false, false, -1);
}

namespace {

// Plays one of a door's frame lists.
void playDoorFrames(VoskEngine &e, const VoskEngine::CorridorDoor &d, const VoskEngine::CorridorDoorFrame *frames) {
	// Frame 0 ends a list early. Three frames take 3 * 127 = 381 on the floppy edition, which
	// waits after each one, but 2 * 100 = 200 otherwise, with waits only between them.
	for (int i = 0; i < 3 && frames[i].frame; i++) {
		if (i > 0 && !d.floppy)
			e.waitForTimer(100);
		e.drawAnimRect(d.frameOffset, d.frameBase + d.frameStep * frames[i].frame, d.frameW, d.frameH, false,
		               kAnimBlendCopy);
		if (frames[i].sound)
			e.playSound(frames[i].sound, 1);
		if (d.floppy)
			e.waitForTimer(127);
	}
}

} // End of anonymous namespace

void VoskEngine::corridorOpenDoor(const CorridorDoor &d) {
	corridorMoveDoor(d, true);
}

void VoskEngine::corridorCloseDoor(const CorridorDoor &d) {
	corridorMoveDoor(d, false);
}

void VoskEngine::corridorMoveDoor(const CorridorDoor &d, bool open) {
	// Opening an open door or closing a closed one is only a remark.
	if (_objectsState[d.stateByte] == (open ? 1 : 0)) {
		partMainExecuteAction(open ? 11 : 14);
		return;
	}
	playDoorFrames(*this, d, open ? d.opening : d.closing);
	// The byte must change before applyObjectState runs, since the redraw reads it. The door has
	// to be object 1 there.
	_objectsState[d.stateByte] = open ? 1 : 0;
	(this->*d.applyObjectState)(1);
}

void VoskEngine::corridorDrawDoorState(const CorridorDoor &d) {
	corridorDrawDoorBlock(d, _objectsState[d.stateByte] != 0);
}

void VoskEngine::corridorDrawDoorBlock(const CorridorDoor &d, bool open) {
	copyAnimToRoom(d.blockOffset, open ? d.openBlock : d.closedBlock, d.blockW, d.blockH);
	if (d.verbByte < 0 || d.verbByte >= kRoomActionsTableSize)
		error("corridorDrawDoorState() default verb byte %d lies outside the action data", d.verbByte);
	_roomActionsTable[d.verbByte] = open ? 7 : 6;
}

// Returns false and changes nothing when the door is shut. With setCode false the caller has to
// set the next room code itself.
bool VoskEngine::corridorWalkThroughDoor(const CorridorDoor &d, bool setCode, PartRoutine waiter) {
	if (_objectsState[d.stateByte] == 0)
		return false;
	// Unlike in corridorWalk, the doorway keeps this value after the walk.
	roomArea(_roomMask[d.doorwayY * kScreenWidth + d.doorwayX]).area = d.areaValue;
	retreatWalkDataLastIndex();
	if (d.simple)
		buildWalkPathSimple(d.fromX, d.fromY, d.toX, d.toY);
	else
		buildWalkPath(d.fromX, d.fromY, d.toX, d.toY);
	if (d.lastFrameStanding)
		_walkData[_walkDataLastIndex].frame = 0;
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	if (waiter)
		(this->*waiter)();
	else
		waitForVoskMove(nullptr, false, false, -1);
	if (setCode)
		_currentPart = d.code;
	return true;
}

void VoskEngine::corridorWalkOutOfDoor(const CorridorDoor &d, PartRoutine waiter) {
	corridorWalk(d.walkOut, waiter);
}

void VoskEngine::corridorDrawBehindHero(int screenOffset, int animOffset, int w, int h) {
	_cursorVisible = false;
	drawAnimRect(screenOffset, animOffset, w, h, true, kAnimBlendBehindHeroAndText);
	if (_cursorWanted)
		_cursorVisible = true;
}

} // End of namespace Vosk
