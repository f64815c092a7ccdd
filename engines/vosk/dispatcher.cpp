// The part dispatcher: the room code names the routine that plays the room, and between parts the
// meanwhile interlude is inserted.

#include "vosk/vosk.h"

#include "common/clock.h"
#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/screen.h"

#include <string.h>

namespace Vosk {

namespace {

// Runs the game as a chain of room codes. partMain hands the current code to partMainDispatch,
// which looks it up in one table and calls either a member routine or the room script of a game
// part; the loop then reads the next code from _currentPart, until it is 255 or a quit is
// requested. After a room, partMainCheckMeanwhile may insert an interlude. Actions come in
// separately through executeAction, which picks one of two callbacks, the first set by partMain
// before any room runs. Sequences that must not be saved clear _saveAllowed and put its earlier
// value back.
typedef VoskEngine V;

// The fields are the first and last room code, the game part, the variant, the routine and the
// floppy routine. A room script row leaves both routines null, which is what sends
// partMainDispatch to runRoomScript.
#define ROOM_SCRIPT(first, last, part) { first, last, part, V::kVariantAll, nullptr, nullptr }
#define ROOM_SCRIPT_FLOPPY(first, last, part) { first, last, part, V::kVariantFloppyInV3, nullptr, nullptr }
// The game part is -1 because a row with a routine never reaches runRoomScript.
#define ROUTINE(first, last, routine) { first, last, -1, V::kVariantAll, &V::routine, nullptr }

// Rows with a null routine are the room scripts of game parts 0 to 68 (runRoomScript).
const V::PartRoute kPartRoutes[] = {
	ROOM_SCRIPT(0, 1, 0),
	ROOM_SCRIPT(10, 12, 1),
	ROOM_SCRIPT(20, 24, 2),
	ROOM_SCRIPT(40, 40, 4),
	ROOM_SCRIPT(50, 52, 5),
	ROOM_SCRIPT(60, 62, 6),
	ROOM_SCRIPT(70, 72, 7),
	ROOM_SCRIPT(80, 80, 8),
	ROOM_SCRIPT(90, 91, 9),
	ROOM_SCRIPT(100, 102, 10),
	ROOM_SCRIPT(110, 110, 11),
	ROOM_SCRIPT(120, 122, 12),
	ROOM_SCRIPT(130, 131, 13),
	ROOM_SCRIPT(140, 142, 14),
	ROOM_SCRIPT_FLOPPY(150, 150, 15),
	{ 151, 151, 15, V::kVariantFloppyOnly, nullptr, nullptr },
	ROOM_SCRIPT(160, 160, 16),
	ROOM_SCRIPT(170, 171, 17),
	ROOM_SCRIPT(180, 181, 18),
	ROOM_SCRIPT(190, 191, 19),
	{ 200, 201, 20, V::kVariantFloppyOnly, nullptr, nullptr },
	ROOM_SCRIPT_FLOPPY(210, 212, 21),
	ROOM_SCRIPT(220, 221, 22),
	ROOM_SCRIPT_FLOPPY(230, 232, 23),
	ROOM_SCRIPT_FLOPPY(240, 242, 24),
	ROOM_SCRIPT_FLOPPY(250, 252, 25),
	ROOM_SCRIPT_FLOPPY(260, 261, 26),
	ROOM_SCRIPT_FLOPPY(270, 271, 27),
	ROOM_SCRIPT_FLOPPY(280, 281, 28),
	ROOM_SCRIPT_FLOPPY(300, 303, 30),
	ROOM_SCRIPT_FLOPPY(310, 313, 31),
	ROOM_SCRIPT(320, 320, 32),
	ROOM_SCRIPT(330, 331, 33),
	ROOM_SCRIPT(340, 340, 34),
	ROOM_SCRIPT(350, 351, 35),
	ROOM_SCRIPT(360, 360, 36),
	ROOM_SCRIPT(370, 370, 37),
	ROOM_SCRIPT(500, 501, 50),
	ROUTINE(510, 510, partMaze), ROUTINE(521, 521, partMaze), ROUTINE(532, 532, partMaze),
	ROUTINE(543, 543, partMaze), ROUTINE(550, 551, partMaze), ROUTINE(560, 560, partMaze),
	ROUTINE(562, 562, partMaze), ROUTINE(570, 570, partMaze), ROUTINE(573, 573, partMaze),
	ROUTINE(581, 582, partMaze), ROUTINE(591, 591, partMaze), ROUTINE(593, 593, partMaze),
	ROUTINE(602, 603, partMaze), ROUTINE(610, 612, partMaze), ROUTINE(621, 623, partMaze),
	ROUTINE(630, 630, partMaze), ROUTINE(632, 633, partMaze), ROUTINE(640, 641, partMaze),
	ROUTINE(643, 643, partMaze), ROUTINE(650, 653, partMaze), ROUTINE(660, 660, partMaze),
	ROUTINE(663, 663, partMaze), ROUTINE(670, 671, partMaze),
	ROOM_SCRIPT(680, 681, 68),
	ROUTINE(690, 690, part69),
	ROUTINE(700, 700, part70),
	ROUTINE(710, 710, part71),
	ROUTINE(720, 721, part72),
	ROUTINE(730, 730, part73Cutscene),
	ROUTINE(740, 740, partShipCutsceneRoom),
	ROUTINE(750, 750, part75),
	ROUTINE(760, 760, part76),
	ROUTINE(770, 771, part77),
	ROUTINE(780, 780, part78),
	ROUTINE(790, 791, part79),
	ROUTINE(800, 800, partCutscene80Room),
	ROUTINE(810, 810, part81),
	ROUTINE(850, 850, partMainLogo),
	ROUTINE(900, 904, part90),
	ROUTINE(980, 980, part90),
	ROUTINE(910, 910, partCredits), ROUTINE(920, 920, partCredits), ROUTINE(930, 930, partCredits),
	ROUTINE(940, 940, partCredits), ROUTINE(950, 950, partCredits), ROUTINE(960, 960, partCredits),
	ROUTINE(970, 970, partCredits)
};

#undef ROOM_SCRIPT
#undef ROOM_SCRIPT_FLOPPY
#undef ROUTINE

} // End of anonymous namespace

// Scans the table from the top and takes the first row whose inclusive range holds the code, so
// ranges must not overlap. Codes in the gaps, such as 30, give null.
const VoskEngine::PartRoute *VoskEngine::findPartRoute(int16 code) const {
	for (const PartRoute &route : kPartRoutes) {
		if (code >= route.first && code <= route.last) {
			// Codes 151, 200 and 201 exist in game version 3 alone; elsewhere they count as
			// unknown, and partMainDispatch ends with its error for them.
			if (route.variant == kVariantFloppyOnly && _gameVersion != 3)
				return nullptr;
			return &route;
		}
	}
	return nullptr;
}

bool VoskEngine::isStandInRoom(int16 code) const {
	// The room scripts are the rows without a routine of their own.
	const PartRoute *route = findPartRoute(code);
	// True for a code with its own routine, such as 510, and false for a room script such as 10 or
	// for a code without a row.
	return route && route->routine;
}

bool VoskEngine::isSceneCode(int16 code) {
	// Game part 8 plays part 9's scene under 91, part 18 part 19's under 191, part 16 part 33's
	// under 331.
	return code == 91 || code == 191 || code == 331;
}

// Runs one room to its end. A code without a row stops the game, since there would be nothing to
// play.
void VoskEngine::partMainDispatch(int16 code) {
	const PartRoute *route = findPartRoute(code);
	if (!route)
		error("partMain() Unhandled part %d", code);
	// Both conditions matter: in version 3, code 150 runs script 15 with the floppy flag set,
	// while code 160 runs script 16 with it clear because its row is the same for all variants.
	const bool floppy = _gameVersion == 3 && route->variant != kVariantAll;
	const PartRoutine routine = floppy ? route->floppyRoutine : route->routine;
	// Set before the call, so that a room starts out marked as outside its loop.
	_outsideRoomLoop = true;
	if (routine)
		(this->*routine)();
	else
		runRoomScript(route->gamePart, floppy);
}

// Slots other than 0 and 1 are ignored. Slot 0 serves action codes up to 100, slot 1 those above.
void VoskEngine::partMainSetExecuteAction(int slot, ActionCallback callback) {
	if (slot == 0 || slot == 1)
		_executeActionSlots[slot] = callback;
}

void VoskEngine::executeAction(int code) {
	debugC(9, kDebugVosk, "executeAction %d", code);
	// The game's action codes are below 200. A higher one comes from the room's action resource
	// (the codes of saves and of the game's own routines are the game's): the game ends naming it.
	if (code < 0 || code >= kActionCodeCount) {
		if (_roomActionsId)
			error("%sAction code %d of action resource %d is none of the game's (0 to %d)",
			      resourceFilePrefix(_roomActionsId).c_str(), code, _roomActionsId, kActionCodeCount - 1);
		error("Action code %d is none of the game's (0 to %d)", code, kActionCodeCount - 1);
	}
	// Code 100 still goes to slot 0 and 101 is the first for slot 1. An empty slot makes the
	// action do nothing.
	const ActionCallback callback = _executeActionSlots[code > 100 ? 1 : 0];
	if (!callback)
		return;
	// A scene may run another room's entry routine within it; the room that runs the action
	// goes on in its loop afterwards.
	const bool outsideRoomLoop = _outsideRoomLoop;
	// Counts nested actions, as a callback may itself run another action; the decrement after the
	// call has to match it.
	_actionDepth++;
	(this->*callback)(code);
	_actionDepth--;
	_outsideRoomLoop = outsideRoomLoop;
}

void VoskEngine::partMain() {
	partMainSetExecuteAction(0, &VoskEngine::partMainExecuteAction);
	// A loaded game brings its own objects and inventory, so the starting state is set up for a
	// new game only.
	if (!_gameLoaded) {
		memset(_objectsState, 0, sizeof(_objectsState));
		_objectsState[21] = 1;
		_objectsState[49] = 1;
		memset(_inventoryInfo, 0, 36);
		// The hero starts with objects 1, 2 and 4 in slots 1 to 3; slot 1 is the first shown.
		_inventoryInfo[0] = 1;
		_inventoryInfo[1] = 2;
		_inventoryInfo[2] = 4;
		// From element 36 on the table works the other way round: element 35 + n holds the slot of
		// object n. Object 4 lies in slot 3, so element 39 is 3. Both directions have to be
		// changed together.
		_inventoryInfo[35 + 1] = 1;
		_inventoryInfo[35 + 2] = 2;
		_inventoryInfo[35 + 4] = 3;
		_inventoryInfo[72] = 1;
		// Three objects have been placed.
		_inventoryInfo[73] = 3;
	}
	partMainUpdateObjectState(255);
	if (_currentPart != 900) {
		setInventoryPanelColors();
		setVerbPanelColors();
		drawVerbsPanel();
		drawInventory(1, 0);
	}
	do {
		debugC(9, kDebugVosk, "partMain _currentPart %d", _currentPart);
		// The routine may change _currentPart, so the code it was started with is kept for the
		// comparison below.
		const int16 code = _currentPart;
		const uint32 waits = _timerWaits;
		partMainDispatch(code);
		// A room that gives its own code back is not a change of room and leaves _previousPart
		// alone.
		if (_currentPart != code) {
			_previousPart = code;
			// Codes 510 to 671 are the maze rooms. Going from 501 to 510 stores 501 in both
			// fields; going on from 510 to 521 changes _previousPart but keeps 501 as the way back
			// out.
			if (code < 510 || code > 671)
				_partBeforeMaze = code;
		} else if (_timerWaits == waits) {
			// The routine gave the same room back without waiting once: the loop waits a tick
			// before it runs it again, so that it shows the screen and hears a quit.
			waitForTimer(-1, true);
		}
		if (!_gameLoaded)
			partMainCheckMeanwhile();
	} while (_currentPart != 255 && !_quitRequested);

	// Plays part95 with codes from 950 while they stay below 957, then sets 255 again to mark the
	// end. A quit ends the sequence early, or skips it if it came before.
	if (_gameFeatures & kFeatureEndSequence) {
		const bool saveAllowed = _saveAllowed;
		_saveAllowed = false;
		_currentPart = 950;
		while (!_quitRequested && _currentPart < 957) {
			part95();
			_currentPart++;
		}
		_currentPart = 255;
		_saveAllowed = saveAllowed;
	}
}

bool VoskEngine::meanwhileApplies(int16 code) {
	// The ranges are tested on the low byte, so codes above 255 wrap: 270 becomes 14 and is
	// refused, 300 becomes 44 and fits. 340 becomes 84, which would fit, and is therefore excluded
	// by its full code.
	const uint8 low = (uint8)(code & 0xFF);
	const bool lowFits = low < 10 || (low > 24 && low != 51 && low != 60 && low != 102 && low != 110);
	return lowFits && code != 340 && code != 351 && code != 750 && code != 122 && code != 255;
}

// Counts eligible rooms while object state 110 is 1 to 7. The counter climbs from 0 to 5, and the
// next eligible check plays the interlude and starts again at 0, so it comes on every sixth one.
void VoskEngine::partMainCheckMeanwhile() {
	if (!meanwhileApplies(_currentPart) || _objectsState[110] < 1 || _objectsState[110] > 7)
		return;
	debugC(9, kDebugVosk, "Checking meanwhile with part: %d, should show cutscene counter %d", _currentPart,
	       _gameState.meanwhileCounter);
	if (_gameState.meanwhileCounter != 5) {
		_gameState.meanwhileCounter++;
		return;
	}
	// Tells whether music has to be restored. It stays false in version 3, on CD, and when track
	// 11 was already playing.
	bool switchedMusic = false;
	if (_gameVersion != 3) {
		if (isCDVersion()) {
			playMusic(8, false);
		} else if (_gameState.musicNum != 11) {
			// Must be read before track 11 starts, as it is the track brought back after the
			// interlude.
			_musicBeforeInterlude = _gameState.musicNum;
			playMusic(11, false);
			switchedMusic = true;
		}
	}
	partMainMeanwhile(299);
	partYsolde();
	if (switchedMusic)
		playMusic(_musicBeforeInterlude, true);
	_gameState.meanwhileCounter = 0;
}

void VoskEngine::partMainLogo() {
	const bool saveAllowed = _saveAllowed;
	_saveAllowed = false;
	fillScreenRows(0, kScreenHeight, 0);
	flushScreenToBackend();
	_screen->update();
	if (_gameVersion != 3) {
		_screenOffsetY = 24;
		// flushScreenToBackend starts at _screenOffsetY and no longer reaches the top 24 rows, so
		// they are blanked here directly.
		_screen->copyRectToSurface(_screenVGA, kScreenWidth, 0, 0, kScreenWidth, 24);
		_screen->update();
	}
	part85();
	// Blanks everything under the picture before the scroll, which copies one of these rows along
	// with it.
	fillScreenRows(kRoomHeight, kScreenHeight - kRoomHeight, 0);
	if (_gameVersion != 3)
		partMainMoveScreenUp(24);
	// The scroll has brought the picture to row 0, so later flushes must start there too.
	_screenOffsetY = 0;
	_input.mouseX = 160;
	_input.mouseY = 72;
	_system->warpMouse(160, 72);
	_saveAllowed = saveAllowed;
}

// Shows the picture at rows, rows - 1 and so on down to 0: 24 gives 25 frames, at least 16 ms
// apart. Each copy ends one row higher than the last, so the bottom row of the earlier copy stays
// on the surface and has to be blank.
void VoskEngine::partMainMoveScreenUp(int rows) {
	_nextTimerTick = gameMillis() + 16;
	for (int y = rows; y >= 0; y--) {
		_screen->copyRectToSurface(_screenVGA, kScreenWidth, 0, y, kScreenWidth, 145);
		_screen->update();
		const uint32 now = gameMillis();
		// Waits only while the deadline is still ahead; otherwise the unsigned difference would
		// wrap to a huge delay.
		if (Common::timeAfter(_nextTimerTick, now))
			_system->delayMillis(_nextTimerTick - now);
		_nextTimerTick = gameMillis() + 16;
	}
}

void VoskEngine::partMainMeanwhile(int id) {
	const bool saveAllowed = _saveAllowed;
	_saveAllowed = false;
	hideCursor();
	memset(_currentPalette, 0, sizeof(_currentPalette));
	setPaletteRange(208, 255);
	fillScreenRows(kRoomHeight, kScreenHeight - kRoomHeight, 0);
	loadData(id, _screenVGA, 320 * 205);
	static const uint8 kMeanwhileColors[6] = { 63, 32, 0, 44, 12, 0 };
	// Offset 3 skips colour 0, so the six bytes are the red, green and blue of colours 1 and 2.
	memcpy(_paletteBuffer + 3, kMeanwhileColors, sizeof(kMeanwhileColors));
	fadeIn(9);
	for (int i = 0; i < 5; i++)
		waitForTimer(250);
	fadeOut(9);
	_saveAllowed = saveAllowed;
}

} // End of namespace Vosk
