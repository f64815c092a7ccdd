// The room scripts: the table of the game parts' entry routines that the dispatcher runs for room
// codes 0 to 689, and the pieces that every part family shares.

#include "vosk/vosk.h"
#include "vosk/parts/room_data.h"

#include "common/endian.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

namespace {

// The action codes that a part's handler lists: pairs of first and last code, ended by 0.
typedef int16 ActionCodes[];

// One row ties a game part to the routine that plays it and to the action codes its handler
// accepts. runRoomScript() reads the routines and partHandlesAction() the code lists, so a routine
// and its list have to be changed together.
struct RoomScript {
	int8 gamePart;
	VoskEngine::PartRoutine routine;
	VoskEngine::PartRoutine floppyRoutine; // version 3; null: the routine serves every edition
	const int16 *actions;                  // the codes the routine's handler lists; null: none known
	const int16 *floppyActions;            // the same for the floppy routine
};

// The typedef has no size, so each list takes its length from its initializer. Codes come in pairs
// with both ends included: this one accepts 101 to 118. The closing 0 must stay, since the search
// stops only there.
const ActionCodes kPart0Actions = { 101, 118, 0 };
const ActionCodes kPart1Actions = { 101, 108, 0 };
const ActionCodes kPart2Actions = { 101, 121, 0 };
const ActionCodes kPart4Actions = { 101, 106, 0 };
const ActionCodes kPart5Actions = { 101, 105, 0 };
const ActionCodes kPart6Actions = { 101, 108, 0 };
const ActionCodes kPart7Actions = { 101, 112, 0 };
// Two ranges leave a gap: 105 and 107 are accepted, 106 is not.
const ActionCodes kPart8Actions = { 101, 105, 107, 114, 0 };
// Code 111 is left out between the two ranges.
const ActionCodes kPart9Actions = { 101, 110, 112, 116, 0 };
const ActionCodes kPart10Actions = { 101, 109, 0 };
const ActionCodes kPart11Actions = { 101, 114, 0 };
const ActionCodes kPart12Actions = { 101, 108, 0 };
const ActionCodes kPart13Actions = { 101, 105, 0 };
const ActionCodes kPart14Actions = { 101, 108, 0 };
const ActionCodes kPart15Actions = { 101, 116, 0 };
const ActionCodes kPart15FloppyActions = { 101, 109, 0 };
const ActionCodes kPart16Actions = { 101, 103, 0 };
const ActionCodes kPart17Actions = { 101, 106, 0 };
const ActionCodes kPart18Actions = { 101, 111, 0 };
const ActionCodes kPart19Actions = { 101, 109, 0 };
const ActionCodes kPart20FloppyActions = { 101, 106, 0 };
const ActionCodes kPart21Actions = { 101, 113, 0 };
const ActionCodes kPart21FloppyActions = { 101, 113, 0 };
const ActionCodes kPart22Actions = { 101, 102, 0 };
// Codes 103 and 104 are left out here, while the floppy list below runs from 101 to 109 without a
// gap.
const ActionCodes kPart23Actions = { 101, 102, 105, 113, 0 };
const ActionCodes kPart23FloppyActions = { 101, 109, 0 };
const ActionCodes kPart24Actions = { 101, 112, 0 };
const ActionCodes kPart24FloppyActions = { 101, 107, 0 };
const ActionCodes kPart25Actions = { 101, 109, 0 };
const ActionCodes kPart25FloppyActions = { 101, 109, 0 };
const ActionCodes kPart26Actions = { 101, 111, 0 };
const ActionCodes kPart26FloppyActions = { 101, 107, 0 };
const ActionCodes kPart27Actions = { 101, 113, 0 };
const ActionCodes kPart27FloppyActions = { 101, 110, 0 };
const ActionCodes kPart28Actions = { 101, 113, 0 };
const ActionCodes kPart28FloppyActions = { 101, 111, 0 };
const ActionCodes kPart30Actions = { 101, 106, 0 };
const ActionCodes kPart31Actions = { 101, 116, 0 };
const ActionCodes kPart31FloppyActions = { 101, 110, 0 };
const ActionCodes kPart32Actions = { 101, 106, 0 };
const ActionCodes kPart33Actions = { 101, 115, 0 };
const ActionCodes kPart34Actions = { 101, 109, 0 };
const ActionCodes kPart35Actions = { 101, 107, 0 };
const ActionCodes kPart36Actions = { 101, 109, 0 };
const ActionCodes kPart37Actions = { 101, 106, 0 };
const ActionCodes kPart50Actions = { 101, 103, 0 };
// Code 107 is left out between the two ranges.
const ActionCodes kPart68Actions = { 101, 106, 108, 109, 0 };

// Rows are found by a linear search on gamePart, so their order is free, but a part should have
// one row only: partHandlesAction() answers from the first match. Part 20 has just a floppy
// routine, and part 30 uses one code list for both of its routines.
const RoomScript kRoomScripts[] = {
	{ 4, &VoskEngine::part4, nullptr, kPart4Actions, nullptr },
	{ 5, &VoskEngine::part5, nullptr, kPart5Actions, nullptr },
	{ 6, &VoskEngine::part6, nullptr, kPart6Actions, nullptr },
	// Game parts 0 to 2 and 7 to 9.
	{ 0, &VoskEngine::part0, nullptr, kPart0Actions, nullptr },
	{ 1, &VoskEngine::part1, nullptr, kPart1Actions, nullptr },
	{ 2, &VoskEngine::part2, nullptr, kPart2Actions, nullptr },
	{ 7, &VoskEngine::part7, nullptr, kPart7Actions, nullptr },
	{ 8, &VoskEngine::part8, nullptr, kPart8Actions, nullptr },
	{ 9, &VoskEngine::part9, nullptr, kPart9Actions, nullptr },

	// Game parts 10 to 16.
	{ 10, &VoskEngine::part10, nullptr, kPart10Actions, nullptr },
	{ 11, &VoskEngine::part11, nullptr, kPart11Actions, nullptr },
	{ 12, &VoskEngine::part12, nullptr, kPart12Actions, nullptr },
	{ 13, &VoskEngine::part13, nullptr, kPart13Actions, nullptr },
	{ 14, &VoskEngine::part14, nullptr, kPart14Actions, nullptr },
	{ 15, &VoskEngine::part15, &VoskEngine::part15Floppy, kPart15Actions, kPart15FloppyActions },
	{ 16, &VoskEngine::part16, nullptr, kPart16Actions, nullptr },

	// Game parts 17 to 26.
	{ 17, &VoskEngine::part17, nullptr, kPart17Actions, nullptr },
	{ 18, &VoskEngine::part18, nullptr, kPart18Actions, nullptr },
	{ 19, &VoskEngine::part19, nullptr, kPart19Actions, nullptr },
	{ 20, nullptr, &VoskEngine::part20Floppy, nullptr, kPart20FloppyActions },
	{ 21, &VoskEngine::part21, &VoskEngine::part21Floppy, kPart21Actions, kPart21FloppyActions },
	{ 22, &VoskEngine::part22, nullptr, kPart22Actions, nullptr },
	{ 23, &VoskEngine::part23, &VoskEngine::part23Floppy, kPart23Actions, kPart23FloppyActions },
	{ 24, &VoskEngine::part24, &VoskEngine::part24Floppy, kPart24Actions, kPart24FloppyActions },
	{ 25, &VoskEngine::part25, &VoskEngine::part25Floppy, kPart25Actions, kPart25FloppyActions },
	{ 26, &VoskEngine::part26, &VoskEngine::part26Floppy, kPart26Actions, kPart26FloppyActions },

	// Game parts 27 to 32.
	{ 27, &VoskEngine::part27, &VoskEngine::part27Floppy, kPart27Actions, kPart27FloppyActions },
	{ 28, &VoskEngine::part28, &VoskEngine::part28Floppy, kPart28Actions, kPart28FloppyActions },
	{ 30, &VoskEngine::part30, &VoskEngine::part30Floppy, kPart30Actions, kPart30Actions },
	{ 31, &VoskEngine::part31, &VoskEngine::part31Floppy, kPart31Actions, kPart31FloppyActions },
	{ 32, &VoskEngine::part32, nullptr, kPart32Actions, nullptr },

	// Game parts 33 to 68.
	{ 33, &VoskEngine::part33, nullptr, kPart33Actions, nullptr },
	{ 34, &VoskEngine::part34, nullptr, kPart34Actions, nullptr },
	{ 35, &VoskEngine::part35, nullptr, kPart35Actions, nullptr },
	{ 36, &VoskEngine::part36, nullptr, kPart36Actions, nullptr },
	{ 37, &VoskEngine::part37, nullptr, kPart37Actions, nullptr },
	{ 50, &VoskEngine::part50, nullptr, kPart50Actions, nullptr },
	{ 68, &VoskEngine::part68, nullptr, kPart68Actions, nullptr },

};

// What the set-up of each game part's rooms loads in every edition, in the order it loads them:
// the room data (palette, picture, areas, mask and texts) of the rooms it draws and its action
// table; 0 ends a list.
struct RoomResources {
	// The key is an int8, so a part number above 127 would not fit.
	int8 gamePart;
	// Holds at most 12 ids, because one element is needed for the closing 0. The longest lists now
	// have 11 ids.
	int16 ids[13];
};

// Parts whose set-up loads two rooms have two groups of five ids. Parts 5 and 6 hold the same two
// groups in opposite order, and each adds an id of its own, 234 and 230. missingRoomResource()
// reports the first gap in this order.
const RoomResources kRoomResources[] = {
	{ 0, { 380, 383, 382, 385, 384, 381, 0 } },
	{ 1, { 950, 953, 952, 955, 954, 951, 0 } },
	{ 2, { 964, 967, 966, 969, 968, 965, 0 } },
	{ 4, { 160, 159, 162, 161, 158, 157, 0 } },
	{ 5, { 272, 271, 274, 273, 270, 247, 246, 249, 248, 245, 234, 0 } },
	{ 6, { 247, 246, 249, 248, 245, 272, 271, 274, 273, 270, 230, 0 } },
	{ 7, { 916, 920, 919, 922, 921, 918, 0 } },
	{ 8, { 352, 377, 376, 379, 378, 375, 0 } },
	{ 9, { 353, 356, 355, 358, 357, 354, 0 } },
	{ 10, { 346, 900, 901, 903, 902, 908, 904, 905, 907, 906, 909, 0 } },
	{ 11, { 912, 904, 905, 907, 906, 909, 900, 901, 903, 902, 908, 0 } },
	{ 12, { 227, 226, 229, 228, 225, 211, 0 } },
	{ 13, { 208, 207, 210, 209, 206, 205, 0 } },
	{ 14, { 202, 201, 204, 203, 200, 182, 0 } },
	{ 15, { 171, 170, 173, 172, 169, 163, 0 } },
	{ 16, { 145, 144, 147, 146, 143, 139, 0 } },
	{ 17, { 136, 135, 138, 137, 134, 127, 0 } },
	{ 18, { 124, 123, 126, 125, 122, 108, 0 } },
	{ 19, { 117, 116, 119, 118, 115, 109, 0 } },
	{ 20, { 1279, 1278, 1281, 1280, 1277, 1276, 0 } },
	{ 21, { 96, 95, 98, 97, 94, 88, 0 } },
	{ 22, { 179, 178, 181, 180, 177, 174, 0 } },
	{ 23, { 85, 84, 87, 86, 83, 78, 0 } },
	{ 24, { 66, 65, 68, 67, 64, 59, 0 } },
	{ 25, { 56, 55, 58, 57, 54, 51, 0 } },
	{ 26, { 48, 47, 50, 49, 46, 42, 0 } },
	{ 27, { 105, 104, 107, 106, 103, 99, 0 } },
	{ 28, { 75, 74, 77, 76, 73, 69, 0 } },
	{ 30, { 39, 38, 41, 40, 37, 33, 0 } },
	{ 31, { 30, 29, 32, 31, 28, 24, 0 } },
	{ 32, { 1145, 1148, 1147, 1150, 1149, 1146, 0 } },
	{ 33, { 250, 260, 259, 262, 261, 258, 0 } },
	{ 34, { 336, 935, 934, 937, 936, 933, 343, 342, 345, 344, 341, 0 } },
	{ 35, { 335, 343, 342, 345, 344, 341, 935, 934, 937, 936, 933, 0 } },
	{ 36, { 21, 20, 23, 22, 19, 16, 0 } },
	{ 37, { 13, 12, 15, 14, 11, 9, 0 } },
	{ 50, { 1092, 1091, 1094, 1093, 1090, 1089, 0 } },
	{ 68, { 1109, 1114, 1113, 1116, 1115, 1112, 0 } },
};

} // End of anonymous namespace

// Looks up each listed id with lookUpData(), which returns null for an unknown id where findData()
// would end the game. The caller thus learns of a missing resource before a load runs into it.
int VoskEngine::missingRoomResource(int gamePart) const {
	for (const RoomResources &r : kRoomResources) {
		if (r.gamePart != gamePart)
			continue;
		for (int i = 0; r.ids[i]; i++) {
			if (!lookUpData(r.ids[i]))
				return r.ids[i];
		}
		// The whole list was found in the resource table.
		return -1;
	}
	// A part without a row gives the same -1 as a complete one, so -1 does not prove that the part
	// exists.
	return -1;
}

// Finds the part's row and calls the member routine on this engine. The floppy flag alone picks
// the column, with no fallback from one to the other: part 20 runs only with the flag set, part 4
// only without it.
void VoskEngine::runRoomScript(int gamePart, bool floppy) {
	for (const RoomScript &s : kRoomScripts) {
		if (s.gamePart != gamePart)
			continue;
		// A floppy family that is not there yet leaves the room code unhandled.
		const PartRoutine routine = floppy ? s.floppyRoutine : s.routine;
		if (routine) {
			(this->*routine)();
			return;
		}
	}
	// Reached when no row matches or the chosen routine is null. The message gives the room code
	// in _currentPart, not the game part that was searched for.
	error("partMain() Unhandled part %d", _currentPart);
}

// Takes the part from getPart() and the edition from _gameVersion, then tests the code against the
// ranges of that part's list. Unlike runRoomScript(), it falls back to the ordinary list when
// version 3 has no floppy routine for the part.
bool VoskEngine::partHandlesAction(int code) const {
	const int gamePart = getPart();
	const bool floppy = _gameVersion == 3;
	for (const RoomScript &s : kRoomScripts) {
		if (s.gamePart != gamePart)
			continue;
		// The floppy family answers for itself where there is one.
		const int16 *codes = floppy && s.floppyRoutine ? s.floppyActions : s.actions;
		// Steps from pair to pair, so the 0 is met where a first code would stand. For part 8 and
		// code 106, neither 101 to 105 nor 107 to 114 matches, then the 0 ends the loop. A null
		// list accepts nothing.
		for (int i = 0; codes && codes[i]; i += 2) {
			if (code >= codes[i] && code <= codes[i + 1])
				return true;
		}
		return false;
	}
	return false;
}

bool VoskEngine::partWarnsOnUnhandledAction(int gamePart) {
	// Parts not listed here get false, including numbers that have no room script at all.
	static const int kWarningParts[] = { 1, 2, 7, 8, 9, 10, 11, 34, 35 };
	for (int p : kWarningParts) {
		if (p == gamePart)
			return true;
	}
	return false;
}

// Finds the words of a conversation from the part, the edition and the conversation id; all three
// must match. The result points into a constant table, so it must not be freed, and its element 0
// is the word at kDlgQuestionsOffset. An unknown combination gives null, which the caller has to
// handle.
const int32 *VoskEngine::resumedConversationWords(int gamePart, bool floppy, uint8 id) {
	struct Resume {
		int8 gamePart;
		bool floppy;
		uint8 id;
		const int32 *words;
	};
	// The floppy routines of the other parts hold no conversation.
	static const Resume kResumes[] = {
		{ 6, false, 1, PART_06_ROOM_DATA_OFFSETS + kDlgQuestionsOffset },
		{ 8, false, 1, PART_08_ROOM_DATA_OFFSETS + kDlgQuestionsOffset },
		{ 9, false, 1, PART_09_ROOM_DATA_OFFSETS + kDlgQuestionsOffset },
		{ 12, false, 1, PART_12_ROOM_DATA_OFFSETS + kDlgQuestionsOffset },
		{ 15, false, 1, PART_15_ROOM_DATA_OFFSETS + kDlgQuestionsOffset },
		{ 17, false, 1, PART_17_ROOM_DATA_OFFSETS + kDlgQuestionsOffset },
		{ 21, false, 1, PART_21_ROOM_DATA_OFFSETS + kDlgQuestionsOffset },
		{ 21, true, 1, PART_21_FLOPPY_ROOM_DATA_OFFSETS + kDlgQuestionsOffset },
		{ 30, false, 1, PART_30_ROOM_DATA_OFFSETS + kDlgQuestionsOffset },
		{ 30, true, 1, PART_30_FLOPPY_ROOM_DATA_OFFSETS + kDlgQuestionsOffset },
		{ 33, false, 1, PART_33_ROOM_DATA_OFFSETS + kDlgQuestionsOffset },
		{ 34, false, 1, PART_34_LADY_DIALOGUE_WORDS },
		{ 34, false, 2, PART_34_MIRELA_DIALOGUE_WORDS },
		{ 68, false, 1, PART_68_ROOM_DATA_OFFSETS + kDlgQuestionsOffset },
	};
	// The id matters for part 34, whose two rows differ in nothing else but their words.
	for (const Resume &r : kResumes) {
		if (r.gamePart == gamePart && r.floppy == floppy && r.id == id)
			return r.words;
	}
	return nullptr;
}

// With warnOnly set it logs and returns, so the caller carries on. Otherwise it ends in error(),
// and code after the call is not reached.
void VoskEngine::partUnhandledAction(const char *handler, int action, bool warnOnly) {
	if (warnOnly) {
		// The formatted string is a temporary that lives until this call is over, so its c_str()
		// pointer is valid for the callee but must not be kept.
		warnOfUnhandledAction(Common::String::format("%s unhandled action", handler).c_str(), action);
		return;
	}
	// The room's action codes come from its action resource: the game ends naming it.
	if (_roomActionsId)
		error("%s%s unhandled action %d of action resource %d", resourceFilePrefix(_roomActionsId).c_str(), handler,
		      action, _roomActionsId);
	// No action resource is loaded, so there is no file or resource id to name.
	error("%s unhandled action %d", handler, action);
}

// The number follows the text in what, so "x unhandled action" and 107 give "x unhandled action
// 107". With an action resource loaded, the warning also names its file and id.
void VoskEngine::warnOfUnhandledAction(const char *what, int action) {
	// A code of the game's own routines or of a save comes with no action resource loaded.
	if (!_roomActionsId) {
		warning("%s %d", what, action);
		return;
	}
	Common::fileWarning(resourceFileName(_roomActionsId), "%s %d of action resource %d", what, action, _roomActionsId);
}

// Puts the hero at a spot without a walk. Record 0 is filled first and made current, and only then
// does moveVosk() run.
void VoskEngine::placeVosk(int x, int y, int facing, int frame) {
	_walkData[0].setPos(x, y, facing, frame);
	_walkData[0].setDefaultScale();
	_walkDataCurrentIndex = 0;
	moveVosk(facing, frame);
	// Both indexes end one past the record just used. startWalkFromHere() steps the last index
	// back before it builds a path, while walkVoskIn() leaves it at 0 and builds directly.
	_walkDataLastIndex = 1;
	_walkDataCurrentIndex = 1;
}

// Writes the starting point into record 0 and walks from there, whatever path was stored before.
void VoskEngine::walkVoskIn(int x0, int y0, int facing, int x1, int y1) {
	_walkData[0].setPos(x0, y0, facing, 0);
	_walkData[0].setDefaultScale();
	// walkVoskAlongPath() does not step this index back, so it must already be that of the
	// starting record.
	_walkDataLastIndex = 0;
	walkVoskAlongPath(x0, y0, x1, y1);
}

// Builds the path and marks the hero as walking, then returns without waiting. Use
// walkVoskFromHere() when the script has to wait for the walk.
void VoskEngine::startWalkFromHere(int x0, int y0, int x1, int y1, bool standAtEnd) {
	// The path starts from the record on which the hero stands.
	retreatWalkDataLastIndex();
	buildWalkPath(x0, y0, x1, y1);
	// Record 0 is the starting point, so the walk begins with record 1.
	_walkDataCurrentIndex = 1;
	if (standAtEnd)
		_walkData[_walkDataLastIndex].frame = 0;
	// Set last, when the path and its indexes are complete.
	_gameState.heroWalking = true;
}

// Waits without a background callback; walkVoskAlongPath() is the variant that accepts one.
void VoskEngine::walkVoskFromHere(int x0, int y0, int x1, int y1, bool standAtEnd) {
	startWalkFromHere(x0, y0, x1, y1, standAtEnd);
	waitForVoskMove(nullptr, false, false, -1);
}

// Draws one climbing pose from record 0, with the clipping and scale fields set by hand instead of
// by setDefaultScale(). Any path stored in record 0 is overwritten.
void VoskEngine::drawClimbingVosk(int x, int y, int step, int facing, int frame, int dyPos) {
	WalkData &r = _walkData[0];
	r.setPos(x, y, facing, frame);
	r.clipStartX = 1;
	r.clipWidth = 30;
	// The height grows by 3 with each step: step 0 gives 23, step 5 gives 38.
	r.scaledHeight = 3 * step + 23;
	r.movedRight = 1;
	r.dxPos = 0;
	r.movedDown = 1;
	r.dyPos = dyPos;
	r.scale = 50;
	_walkDataCurrentIndex = 0;
	moveVosk(facing, frame);
}

// Does nothing once a saved game has been loaded, so the fade belongs only to an ordinary exit
// from the part.
void VoskEngine::fadeOutLeavingPart(bool wholePaletteOnQuit) {
	if (_gameLoaded)
		return;
	// The condition groups as (_currentPart == 255 && wholePaletteOnQuit), so the flag counts only
	// for room code 255. The 768 is the full palette, 256 colours of three components.
	fadeOut(_currentPart == 255 && wholePaletteOnQuit ? 768 : 624);
}

// Facing and frame are both fixed at 1. The offsets are written after setDefaultScale(), so these
// values are the ones in place when moveVosk() runs. The last walk index is left as it was, unlike
// in placeVosk().
void VoskEngine::stepVoskThroughDoor(int x, int y, int dxPos, int dyPos) {
	WalkData &r = _walkData[0];
	r.setPos(x, y, 1, 1);
	r.setDefaultScale();
	r.dxPos = dxPos;
	r.movedDown = 0;
	r.dyPos = dyPos;
	_walkDataCurrentIndex = 0;
	moveVosk(1, 1);
}

// Both ends of the range are included, and the test comes before each pass, so the loop may not
// run at all. A change of room out of the range or a loaded game ends it.
void VoskEngine::runPartLoopWhile(int first, int last) {
	while (_currentPart >= first && _currentPart <= last && !_gameLoaded)
		runPartLoop();
}

// The table holds 16-bit little-endian offsets counted from base. With table 100, base 500 and
// frame 3, the entry is read at 106; if it holds 40, the frame data starts at 540.
void VoskEngine::decodeAnimTableFrame(int table, int base, int n, bool keepText) {
	const int at = table + 2 * n;
	if (table < 0 || at + 2 > kAnimDataSize)
		error("%sdecodeAnimTableFrame() frame %d of the table at %d lies outside the animation buffer", animDataPrefix().c_str(),
		      n, table);
	// Read only after the check above has shown that both bytes of the entry lie in the buffer.
	const int start = base + READ_LE_UINT16(_animData + at);
	if (base < 0 || start >= kAnimDataSize)
		error("%sdecodeAnimTableFrame() frame %d of the table at %d points outside the animation buffer", animDataPrefix().c_str(),
		      n, table);
	// The decoder is given the bytes left from start to the end of the buffer, not the length of
	// the frame, which the table does not store.
	decodeAnimFrame(_animData + start, kAnimDataSize - start, _screenVGA, kScreenWidth * kScreenHeight, keepText);
}

// Shows count pictures stored step bytes apart, at most one per pass of the loop. The background
// callback is called without a null test, so it must be given.
void VoskEngine::playAnimRects(int screenOffset, int animOffset, int step, int w, int h, int count,
                               BackgroundCallback background) {
	_gameTicks = 0;
	for (int i = 0; i < count;) {
		// The index moves on only when the tick test passes, while the background and the timer
		// wait run on every pass. A slow tick therefore delays a picture but skips none.
		if (compareGameTick(1)) {
			drawAnimRect(screenOffset, animOffset + step * i, w, h, false, kAnimBlendCopy);
			i++;
		}
		(this->*background)();
		waitForTimer(-1, true);
	}
}

// Copies a tightly packed block from the animation buffer into the room picture. An empty block is
// ignored quietly, but one that passes the end of either buffer ends the game.
void VoskEngine::copyAnimToRoom(int roomOffset, int animOffset, int w, int h) {
	if (w <= 0 || h <= 0)
		return;
	// The last row needs only w bytes, not a full screen row. A block of 40 by 10 spans 9 screen
	// rows plus 40 bytes in the room picture and 400 bytes in the animation buffer.
	if (roomOffset < 0 || roomOffset + (h - 1) * kScreenWidth + w > kRoomSize || animOffset < 0 ||
	    animOffset + w * h > kAnimDataSize)
		error("copyAnimToRoom() block %dx%d at %d from %d lies outside its buffers", w, h, roomOffset, animOffset);
	copyArea(_roomImage, roomOffset, kScreenWidth, _animData + animOffset, w, w, h, false);
}

// Builds one stage of a scroll in _roomMask, whose previous contents are lost. The room picture is
// only read, so each stage can be made afresh from it with another shift. The shift must lie
// between 0 and the smaller of pieceWidth and kScreenWidth.
void VoskEngine::composeScrollLayer(bool right, int shift, int pieceWidth) {
	for (int row = 0; row < kRoomHeight; row++) {
		uint8 *dst = _roomMask + row * kScreenWidth;
		const uint8 *room = _roomImage + row * kScreenWidth;
		const uint8 *piece = _animData + row * pieceWidth;
		// Scrolling right drops the first shift columns of the room and fills the right edge with
		// the first columns of the piece.
		if (right) {
			memcpy(dst, room + shift, kScreenWidth - shift);
			memcpy(dst + kScreenWidth - shift, piece, shift);
		} else {
			// Scrolling left moves the room to the right and fills the left edge with the last
			// columns of the piece: with pieceWidth 160 and shift 40, its columns 120 to 159 land
			// in columns 0 to 39.
			memcpy(dst + shift, room, kScreenWidth - shift);
			memcpy(dst, piece + pieceWidth - shift, shift);
		}
	}
}

// Expects _walkDataLastIndex to be at the starting record already, as walkVoskIn() arranges.
void VoskEngine::walkVoskAlongPath(int x0, int y0, int x1, int y1, BackgroundCallback background) {
	buildWalkPath(x0, y0, x1, y1);
	_walkData[_walkDataLastIndex].frame = 0;
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(background, false, false, -1);
}

// Gives one area record another area number just while the path is built, so the path can cross
// it. Nothing is walked here.
void VoskEngine::buildWalkPathThrough(int ax, int ay, uint8 area, int x0, int y0, int x1, int y1) {
	RoomAreaRecord &opening = roomAreaAt(ax, ay);
	opening.area = area;
	buildWalkPath(x0, y0, x1, y1);
	// The record goes back to 0, not to its earlier value, so this suits only records whose area
	// is normally 0.
	opening.area = 0;
}

// Replies are counted from 1, text rows from 0: reply 3, count 2 and text 10 copy
// _dialogueReplies[2] and [3] into rows 10 and 11.
bool VoskEngine::copyDialogueReplies(int reply, int count, int text) {
	// The whole range is checked before the first copy, so a refused call changes no row. A count
	// of 0 within the limits copies nothing and returns true.
	if (reply < 1 || count < 0 || reply - 1 + count > kDialogueReplyCount || text < 0 ||
	    text + count > kGlobalDialogueTextCount) {
		warning("copyDialogueReplies() replies %d to %d do not fit the rows from %d", reply, reply + count - 1, text);
		return false;
	}
	for (int i = 0; i < count; i++) {
		char *row = _globalDialogueTexts[text + i];
		// Copies a fixed number of bytes whatever the length of the reply, so the last byte is set
		// to 0 to cut a reply that is longer than the row.
		memcpy(row, _dialogueReplies[reply - 1 + i], kGlobalDialogueTextWidth - 1);
		row[kGlobalDialogueTextWidth - 1] = 0;
	}
	return true;
}

// Takes base before table, the reverse of decodeAnimTableFrame(); since both are ints, the
// compiler will not notice a swap.
void VoskEngine::drawAnimTableFrame(uint8 *dst, int base, int table, int n) {
	const uint8 *src = getAnimFrame(base, table, n);
	// The size is judged from the pointer: anything but _screenVGA is taken to hold kRoomSize
	// bytes, so dst must be the start of such a buffer.
	const int dstSize = dst == _screenVGA ? kScreenWidth * kScreenHeight : kRoomSize;
	decodeAnimFrame(src, kAnimDataSize - (int)(src - _animData), dst, dstSize, true);
}

// Sets the clipping and scale fields together and leaves position, facing and frame alone. The
// casts drop high bits without a warning, so clipStartX, movedRight, movedDown and scale must lie
// in 0 to 255: a scale of 300 would be stored as 44.
void VoskEngine::setWalkScaleFields(WalkData &r, int clipStartX, int clipWidth, int scaledHeight, int movedRight,
                                    int dxPos, int movedDown, int dyPos, int scale) {
	r.clipStartX = (uint8)clipStartX;
	r.clipWidth = (int16)clipWidth;
	r.scaledHeight = (int16)scaledHeight;
	r.movedRight = (uint8)movedRight;
	r.dxPos = (int16)dxPos;
	r.movedDown = (uint8)movedDown;
	r.dyPos = (int16)dyPos;
	r.scale = (uint8)scale;
}

} // End of namespace Vosk
