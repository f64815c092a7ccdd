// Saved games: one routine writes and reads the 2904-byte payload inside the host's save
// container, then switches to the loaded room.

#include "vosk/vosk.h"

#include "common/memstream.h"
#include "common/serializer.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

namespace {

// A flag travels as a byte holding 0 or 1 and is true when not 0.
void syncFlag(Common::Serializer &s, bool &flag) {
	uint8 b = flag ? 1 : 0;
	s.syncAsByte(b);
	if (s.isLoading())
		flag = b != 0;
}

void syncWalkRecord(Common::Serializer &s, WalkData &r) {
	s.skip(2);
	s.syncAsSint16LE(r.x);
	s.syncAsSint16LE(r.y);
	s.syncAsByte(r.facing);
	s.syncAsByte(r.frame);
	s.syncAsByte(r.clipStartX);
	s.syncAsSint16LE(r.clipWidth);
	s.syncAsSint16LE(r.scaledHeight);
	s.syncAsByte(r.movedRight);
	s.syncAsSint16LE(r.dxPos);
	s.syncAsByte(r.movedDown);
	s.syncAsSint16LE(r.dyPos);
	s.syncAsByte(r.scale);
}

// The rooms whose background routine draws a figure's frame by the room state: the frames its
// idle cycle goes through. A fresh entry starts the cycle; a load goes on from the saved frame.
struct IdleCycle {
	int gamePart;
	bool floppyRoutine;
	uint8 first, last;
};

const IdleCycle kIdleCycles[] = {
	{ 21, false, 1, 5 }, // Ysolde
	{ 21, true, 1, 5 },
	{ 28, false, 1, 6 }, // Aveline
	{ 28, true, 1, 5 },
	{ 15, false, 1, 7 }, // Fennel
};

} // End of anonymous namespace

void VoskEngine::syncGameFields(Common::Serializer &s) {
	for (WalkData &r : _walkData)
		syncWalkRecord(s, r);
	s.skip(20);
	s.syncAsByte(_walkDataCurrentIndex);
	s.syncAsByte(_walkDataLastIndex);
	s.syncAsByte(_walkCurrentFrame);
	s.syncAsByte(_walkToObjectFacing);
	s.skip(23);
	s.syncAsByte(_pendingAction.verb);
	s.syncAsByte(_pendingAction.firstObject);
	s.syncAsByte(_pendingAction.firstObjectKind);
	s.syncAsByte(_pendingAction.preposition);
	s.syncAsByte(_pendingAction.secondObject);
	s.syncAsByte(_pendingAction.secondObjectKind);
	s.skip(10);
	s.syncAsSint16LE(_currentPart);
	s.syncAsByte(_mazeRoom);
	syncFlag(s, _part7EntranceSeen);
	s.skip(6);
	s.syncAsByte(_actionCode);
	s.syncAsByte(_actionWalkMode);
	s.skip(2);
	s.syncAsSint16LE(_input.mouseX);
	s.syncAsSint16LE(_input.mouseY);
	s.syncAsByte(_gameState.enableLight);
	s.syncAsSByte(_gameState.lightLevel);
	for (int16 &counter : _gameState.partCounters)
		s.syncAsSint16LE(counter);
	syncFlag(s, _gameState.heroWalking);
	syncFlag(s, _gameState.dialogueRunning);
	syncFlag(s, _gameState.idleAnimShown);
	syncFlag(s, _gameState.roomFlag);
	s.syncAsByte(_gameState.roomState);
	s.syncAsByte(_gameState.roomState2);
	s.syncAsByte(_gameState.activeDialogue);
	s.skip(1);
	s.syncBytes(_gameState.dialogueData, sizeof(_gameState.dialogueData));
	s.syncAsByte(_gameState.dialogueChoiceStart);
	s.syncAsByte(_gameState.dialogueChoiceCount);
	s.skip(2);
	s.syncAsByte(_gameState.meanwhileCounter);
	syncFlag(s, _gameState.reservedFlag);
	s.syncAsByte(_gameState.sfxOn);
	s.syncAsByte(_gameState.talkSpeed);
	s.syncAsByte(_gameState.talkMode);
	s.skip(3);
	s.syncAsByte(_gameState.musicNum);
	s.syncAsByte(_gameState.musicSegment);
	s.syncBytes(_objectsState, sizeof(_objectsState));
	s.syncBytes(_inventoryInfo, sizeof(_inventoryInfo));
}

Common::String VoskEngine::checkLoadedGame() const {
	// The path indices address the 101 walk records; at the end of a path the last index
	// stands one past the last record.
	if (_walkDataLastIndex > kWalkDataCount || _walkDataCurrentIndex > kWalkDataCount)
		return "walk index out of range";
	// An open conversation resumes at its level and group, both counted from 1; a group of
	// five choices is 30 bytes and a level holds one group at the least.
	if (_gameState.activeDialogue != 0) {
		const int level = _gameState.dialogueChoiceStart, group = _gameState.dialogueChoiceCount;
		if (level < 1 || group < 1 || (level - 1 + group) * kDialogueChoiceGroupSize > (int)sizeof(_gameState.dialogueData))
			return "conversation level or group out of range";
	}
	for (int i = 0; i < kInventoryImagesCount * 2; i++) {
		if (_inventoryInfo[i] > kInventoryImagesCount)
			return "inventory entry out of range";
	}
	if (_inventoryInfo[72] > kInventoryImagesCount || _inventoryInfo[73] > kInventoryImagesCount)
		return "inventory count out of range";
	// A cue the scheduler does not know, or a segment it does not have, would leave the running
	// game's song playing on and then no music at all.
	if (!isMusicCueState(_gameState.musicNum, _gameState.musicSegment))
		return "music cue or segment out of range";
	// The Ysolde episodes run 1 to 9; a later room waits for the ninth.
	if (_objectsState[110] > 9)
		return "episode counter out of range";
	// The parts left since the last of them count 0 to 5: from a higher count the next would come
	// only some 250 parts later.
	if (_gameState.meanwhileCounter > 5)
		return "interlude counter out of range";
	const PartRoute *route = findPartRoute(_currentPart);
	if (!route)
		return "unknown room code";
	if (isStandInRoom(_currentPart) || isSceneCode(_currentPart))
		return "a room that a saved game cannot resume";
	// The room's set-up must find its data in the game's files: a room the edition has no data
	// for would end the game.
	const int missing = missingRoomResource(route->gamePart);
	if (missing >= 0)
		return Common::String::format("room %d needs resource %d, which 'VOSK.TBL' does not hold", _currentPart, missing);
	// Every room lights the hero by its areas' light rows (1) or shades him by their levels (2);
	// the first step he takes in any other mode ends the game.
	if (_gameState.enableLight != 1 && _gameState.enableLight != 2)
		return "light mode out of range";
	const bool floppyRoutine = _gameVersion == 3 && route->variant != kVariantAll;
	// A frame outside the room's idle cycle lies outside its animations: drawing it would end the
	// game, or the cycle would never come back to its frames (Fennel stands still for good).
	for (const IdleCycle &c : kIdleCycles) {
		if (c.gamePart == route->gamePart && c.floppyRoutine == floppyRoutine &&
		    (_gameState.roomState < c.first || _gameState.roomState > c.last))
			return Common::String::format("room %d has no idle frame %d", _currentPart, _gameState.roomState);
	}
	// Fennel's cuckoo clock comes out through frames 1 to 7 and runs once a visit: one running after
	// it has run would never stop, and every talk and hand-over there waits for it.
	if (route->gamePart == 15 && !floppyRoutine) {
		if (_gameState.roomState2 > 7)
			return Common::String::format("room %d has no cuckoo frame %d", _currentPart, _gameState.roomState2);
		if (_gameState.partCounters[3] == 1 && _objectsState[48] == 1)
			return Common::String::format("room %d's cuckoo clock runs after it has run", _currentPart);
	}
	// Rimwald (CD family) holds his fifth frame while his counter goes from 0 to 20, then looks
	// back: from a count past 20 he would hold it for hours.
	if (route->gamePart == 31 && !floppyRoutine && _gameState.roomState == 5 &&
	    (_gameState.partCounters[4] < 0 || _gameState.partCounters[4] > 20))
		return Common::String::format("room %d's Rimwald holds his frame for count %d", _currentPart,
		                              _gameState.partCounters[4]);
	// An open conversation is reopened by the entry routine of its room, which asks for it by
	// the number it registers it under: one that routine does not reopen would stay open unseen,
	// and the panels stay hidden while a conversation is open.
	if (_gameState.activeDialogue != 0) {
		const int32 *words = resumedConversationWords(route->gamePart, floppyRoutine, _gameState.activeDialogue);
		if (!words)
			return Common::String::format("room %d does not reopen conversation %d", _currentPart, _gameState.activeDialogue);
		const Common::String fault = checkResumedConversation(words);
		if (!fault.empty())
			return fault;
	}
	// A pending action runs when the hero arrives: codes above 100 go to the room's own handler,
	// which stops the game on a code it does not list (unless the room only warns about it).
	if (_actionCode >= kActionCodeCount)
		return "action code out of range";
	if (_actionCode > 100 && !route->routine && !partWarnsOnUnhandledAction(route->gamePart) &&
	    !partHandlesAction(_actionCode))
		return "action code the room does not handle";
	return nullptr;
}

Common::String VoskEngine::checkResumedConversation(const int32 *words) const {
	// The choices on offer are the five records of the group at the level; they lie in the state
	// block that the conversation's dialogue resource gives, and one of them at the least is
	// offered, or the conversation would wait for a choice that cannot be made.
	const int level = _gameState.dialogueChoiceStart, group = _gameState.dialogueChoiceCount;
	const int questionsOffset = words[0], stride = words[kDlgDialogueStride - kDlgQuestionsOffset];
	const int stateSize = MIN(dialogueStateSize(questionsOffset), kDialogueDataSize);
	const int at = dialogueGroupOffset(level, group, stride);
	if (at < 0 || at + kDialogueChoiceGroupSize > stateSize)
		return Common::String::format("conversation %d has no group %d at level %d", _gameState.activeDialogue, group, level);
	for (int c = 0; c < 5; c++) {
		if (_gameState.dialogueData[at + c * kDialogueChoiceSize] == 1)
			return Common::String();
	}
	return Common::String::format("conversation %d offers no choice at level %d, group %d", _gameState.activeDialogue,
	                              level, group);
}

Common::Error VoskEngine::syncGame(Common::Serializer &s) {
	if (s.isSaving()) {
		syncGameFields(s);
		return s.err() ? Common::Error(Common::kWritingFailed, "The saved game could not be written")
		               : Common::Error(Common::kNoError);
	}

	// The running game is kept aside, so that a payload found short or damaged leaves it as it
	// was.
	Common::MemoryWriteStreamDynamic kept(DisposeAfterUse::YES);
	Common::Serializer keeper(nullptr, &kept);
	syncGameFields(keeper);

	syncGameFields(s);
	const Common::String fault = s.err() ? Common::String("the payload is shorter than a saved game") : checkLoadedGame();
	if (!fault.empty()) {
		Common::MemoryReadStream back(kept.getData(), kept.size());
		Common::Serializer restorer(&back, nullptr);
		syncGameFields(restorer);
		return Common::Error(Common::kReadingFailed, Common::String::format("Damaged saved game: %s", fault.c_str()));
	}

	_musicSuspended = true;
	syncSoundSettings();
	fadeOut(768);
	_gameLoaded = true;
	memcpy(_voskPalette, _currentPart == 760 ? PAL_VOSK_2 : PAL_VOSK_1, sizeof(_voskPalette));
	partMainUpdateObjectState(255);
	playMusic(_gameState.musicNum, true);
	_musicSuspended = false;
	_system->warpMouse(_input.mouseX, _input.mouseY);
	if (_currentPart <= 899)
		showCursor();
	return Common::kNoError;
}

Common::Error VoskEngine::saveGameStream(Common::WriteStream *stream, bool isAutosave) {
	(void)isAutosave;
	Common::Serializer s(nullptr, stream);
	Common::Error e = syncGame(s);
	if (e.getCode() == Common::kNoError && (!stream->flush() || stream->err()))
		return Common::Error(Common::kWritingFailed, "The saved game could not be written");
	return e;
}

Common::Error VoskEngine::loadGameStream(Common::SeekableReadStream *stream) {
	Common::Serializer s(stream, nullptr);
	return syncGame(s);
}

bool VoskEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	// A state the load would refuse is not written: such a save could never be loaded.
	const bool allowed = _saveAllowed && checkLoadedGame().empty();
	if (!allowed) {
		if (msg)
			*msg = Common::U32String("The game cannot be saved at this moment.");
		return false;
	}
	// A save holds the rooms and the objects, not the place that an action or a room's entry
	// or exit has reached in its scene; a conversation's choice is the exception, since the save
	// reopens the conversation.
	if ((_actionDepth > 0 || _outsideRoomLoop) && !_choosingInConversation) {
		if (msg)
			*msg = Common::U32String("The game can be saved once the scene is over.");
		return false;
	}
	// Nor does it hold the line being said, which would be lost.
	if (_gameState.dialogueRunning && !_choosingInConversation) {
		if (msg)
			*msg = Common::U32String("The game can be saved once the line is over.");
		return false;
	}
	return true;
}

bool VoskEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	const bool allowed = _saveAllowed || _loadAllowed;
	if (!allowed) {
		if (msg)
			*msg = Common::U32String("A saved game cannot be loaded at this moment.");
		return false;
	}
	// An action's scene or a room's entry or exit plays on after a load made within it, over the
	// loaded game (and takes it to the scene's next room); the pages that offer a load and a
	// conversation's choice end as soon as a game is loaded.
	if ((_actionDepth > 0 || _outsideRoomLoop) && !_choosingInConversation && !_loadAllowed) {
		if (msg)
			*msg = Common::U32String("The game can be loaded once the scene is over.");
		return false;
	}
	return true;
}

} // End of namespace Vosk
