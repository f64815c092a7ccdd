// Game parts 17 to 26 on their room pack: the school corridor with its doors, the bell room.

#include <gtest/gtest.h>

#include "common/memstream.h"

#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/room_pack_17_26.h"
#include "fixtures/walk_saves.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// Drives the engine's room code through a fixture rig and checks what it leaves in the engine's
// state tables, on the screen and in the host's list of played sounds. A test usually enters a
// room with a quit queued on the host clock, so that the room's loop returns, and then calls the
// action or background routines directly on the room that is still loaded. Sounds are told apart
// by their stream rate: expected line and effect numbers are turned into rates and compared with
// those recorded after a remembered position in the list. Pictures are checked by single pixels
// against the marker colors of the room pack. Where both editions are covered, tables of cases
// hold the handler to call, as the CD and floppy handlers share one signature.
typedef void (VoskEngine::*Handler)(int);

// Any version other than 3 gets the speech feature. Version 3 gets AdLib, which is why its cases
// expect empty lists of spoken lines.
uint32 featuresOf(int version) {
	return version == 3 ? kFeatureAdLib : kFeatureSpeech;
}

// The pack of an edition, written once for all the tests.
const VoskFixture &pack(int version) {
	// Two separate statics, so a pack is built at the first call that asks for its edition and
	// then lives to the end of the program. Callers can therefore keep the reference that is
	// returned.
	if (version == 3) {
		static const VoskFixture floppy = roomPack17To26(3);
		return floppy;
	}
	static const VoskFixture cd = roomPack17To26(4);
	return cd;
}

// An engine gone through start-up on the pack, playing its own room scripts.
struct Rig {
	explicit Rig(int version = 4)
	    : rig(VoskFixture::description(version, featuresOf(version)), pack(version)), e(rig.engine()) {
		rig.host().system().setKeepAllFrames(false); // the scenes run long; only the last frame is looked at
		e.realRoomScripts = true;
		e.startUp();
		e._gameState.enableLight = 1;
	}
	// Runs the entry routine of `code` until a quit `after` ms of the host clock from now, then
	// makes the engine ready for more: the room stays loaded, the code is `code` again.
	void enter(int16 code, uint32 after = 0) {
		// Queued before the dispatch, because the room's loop below comes back only on a quit.
		// With `after` at 0 the quit is already due when the room starts; entries that play a
		// scene are given time for it, such as 6000 or 8000 ms.
		rig.host().events().addQuit(rig.host().millis() + after);
		e._currentPart = code;
		e.partMainDispatch(code);
		resume(code);
	}
	// Undoes a quit. The shared quit state of Engine and the engine's own flag are separate and
	// both have to be cleared, or the next wait would end at once. The code is put back because a
	// quit can leave 255 in `_currentPart`, and the input is zeroed so that no old key or click
	// reaches the next action.
	void resume(int16 code) {
		Engine::resetQuitState();
		e._quitRequested = false;
		e._currentPart = code;
		memset(&e._input, 0, sizeof(e._input));
	}
	// Lets a line that was only started run to its end.
	void finishLines() {
		// Read before the wait, since a quit may replace the code. What is restored is the code of
		// this moment, not that of the entry: after an action that led to 280, it is still 280
		// when this returns.
		const int16 code = e._currentPart;
		// Bounds the wait: a line still running after 5000 ms of the host clock is ended by the
		// quit.
		rig.host().events().addQuit(rig.host().millis() + 5000);
		e.waitForEndOfVoskDialogue(false, false);
		resume(code);
	}
	// Taken before an action as a bookmark and handed to speechSince() or effectsSince()
	// afterwards, which then see only what the action played.
	uint sounds() { return rig.host().playedSounds().size(); }
	// The rates of the sounds of one type played since `from`.
	Common::Array<uint32> ratesSince(uint from, int type) {
		// Keeps the order of playing, so comparing the result with a list checks the order and the
		// number of sounds as well as which they were. With `from` equal to the size of the list
		// the result is empty.
		Common::Array<uint32> rates;
		const Common::Array<Testing::PlayedSound> &played = rig.host().playedSounds();
		for (uint i = from; i < played.size(); i++)
			if (played[i].type == type)
				rates.push_back((uint32)played[i].streamRate);
		return rates;
	}
	Common::Array<uint32> speechSince(uint from) { return ratesSince(from, Audio::Mixer::kSpeechSoundType); }
	Common::Array<uint32> effectsSince(uint from) { return ratesSince(from, Audio::Mixer::kSFXSoundType); }
	// The room image also takes the changes made to the room, such as a door's open block, while
	// screen() reads what is shown. Both are rows of 320 bytes: (142, 69) is byte 69 * 320 + 142 =
	// 22222. The coordinates are not checked, so they must lie inside the picture.
	uint8 room(int x, int y) const { return e._roomImage[y * 320 + x]; }
	uint8 screen(int x, int y) const { return e._screenVGA[y * 320 + x]; }
	// The mask byte under a pixel is the number of its record in the area table. Asking by pixel
	// lets one check serve rooms whose doorways have different record numbers. The reference is to
	// the live record, not to a copy.
	RoomAreaRecord &areaAt(int x, int y) { return e._roomObjectAreasTable[e._roomMask[y * 320 + x]]; }
	// Has to stay declared before `e`: members are initialized in the order of declaration, and
	// `e` is bound to the engine inside `rig`.
	VoskRig rig;
	FixtureEngine &e;
};

// Turns line numbers into the rates their fixture sounds are played at, in the same order. An
// empty list stays empty, which is how a case says that nothing is spoken.
Common::Array<uint32> speech(const Common::Array<int> &ids) {
	Common::Array<uint32> rates;
	for (int id : ids)
		rates.push_back(speechRate17To26(id));
	return rates;
}

Common::Array<uint32> effects(const Common::Array<int> &ids) {
	Common::Array<uint32> rates;
	for (int id : ids)
		rates.push_back(effectRate17To26(id));
	return rates;
}

// The doors of the corridor rooms, CD and floppy families.
struct DoorCase {
	const char *name;
	int version;
	// A code is the part times ten plus the entry: 212 is entry 2 of part 21.
	int16 enterCode;    // a side entry
	int16 doorCode;     // the entry out of the door
	Handler execute;
	// The numbers belong to the room, not to the kind of action: opening is 107 in parts 21, 23
	// and 25, but 104 in part 24 and 103 in part 26.
	int openAction, closeAction, throughAction;
	// Index into `_objectsState`; the byte there is 0 for a closed door and 1 for an open one.
	uint8 stateByte;
	// Index into `_roomActionsTable` of the door's default verb: 6 while it is closed, 7 while it
	// is open. It has to change together with the state byte.
	int verbByte;
	int blockX, blockY;  // a pixel of the door's block in the room image
	int frameX, frameY;  // a pixel of the door's frames on the screen
	// Added to kDoorFrameColor, these give the pixel that stays on the screen after the movement.
	// In the row "24 CD" opening ends on frame 2 and closing on frame 4; in "21 CD" they end on 3
	// and 1.
	int lastOpenFrame, lastCloseFrame;
	int doorwayX, doorwayY;
	// The area value found at the doorway pixel once the hero has gone through. After coming out
	// of the door it is 0 there.
	uint8 doorwayArea;
	int16 nextCode;
	int outX, outY;      // where the hero stands after coming out of the door
};

// The two editions of a room share the action numbers, the state byte and the code behind the
// door, and differ in the pixels and positions. A row whose pixel misses the door's block or
// frames would fail on the color, not on the state.
const DoorCase kDoors[] = {
	{ "21 CD", 4, 210, 212, &VoskEngine::part21ExecuteAction, 107, 108, 113, 64, 4, 142, 69, 143, 70, 3, 1,
	  119, 108, 1, 370, 175, 130 },
	{ "21 floppy", 3, 210, 212, &VoskEngine::part21FloppyExecuteAction, 107, 108, 113, 64, 32, 170, 58, 165, 59, 3, 1,
	  181, 114, 2, 370, 181, 125 },
	{ "23 CD", 4, 230, 232, &VoskEngine::part23ExecuteAction, 107, 108, 105, 66, 4, 228, 75, 222, 76, 3, 1,
	  233, 120, 1, 190, 233, 137 },
	{ "23 floppy", 3, 230, 232, &VoskEngine::part23FloppyExecuteAction, 107, 108, 105, 66, 31, 171, 59, 168, 60, 3, 1,
	  181, 114, 2, 190, 181, 125 },
	{ "24 CD", 4, 240, 242, &VoskEngine::part24ExecuteAction, 104, 105, 102, 67, 2, 66, 72, 65, 73, 2, 4,
	  68, 116, 1, 360, 78, 130 },
	{ "24 floppy", 3, 240, 242, &VoskEngine::part24FloppyExecuteAction, 104, 105, 102, 67, 30, 170, 59, 168, 60, 3, 1,
	  181, 114, 2, 360, 181, 125 },
	{ "25 CD", 4, 250, 252, &VoskEngine::part25ExecuteAction, 107, 108, 105, 68, 31, 129, 70, 122, 69, 2, 4,
	  130, 107, 1, 180, 135, 125 },
	{ "25 floppy", 3, 250, 252, &VoskEngine::part25FloppyExecuteAction, 107, 108, 105, 68, 31, 170, 59, 169, 59, 3, 1,
	  181, 114, 2, 180, 181, 125 },
	{ "26 CD", 4, 260, 261, &VoskEngine::part26ExecuteAction, 103, 104, 107, 69, 30, 31, 63, 31, 63, 2, 4,
	  0, 115, 1, 160, 70, 127 },
	{ "26 floppy", 3, 260, 261, &VoskEngine::part26FloppyExecuteAction, 103, 104, 107, 69, 2, 19, 68, 20, 68, 3, 1,
	  0, 128, 1, 160, 45, 132 },
};

// Takes each door through a full cycle in one loaded room: refused while closed, opened, opened
// again, closed, then opened and passed. Real changes and mere remarks are told apart by the
// effects, since opening plays effect 13, closing plays 14, and a repeat plays neither.
TEST(VoskCorridor, DoorsOpenCloseAndLeadThrough) {
	for (const DoorCase &c : kDoors) {
		SCOPED_TRACE(c.name);
		Rig r(c.version);
		FixtureEngine &e = r.e;
		r.enter(c.enterCode);
		EXPECT_EQ(e._objectsState[c.stateByte], 0);
		EXPECT_EQ(e._roomActionsTable[c.verbByte], 6);
		EXPECT_EQ(r.room(c.blockX, c.blockY), kClosedDoorColor);
		// Through the closed door: nothing happens.
		(e.*c.execute)(c.throughAction);
		EXPECT_EQ(e._currentPart, c.enterCode);
		// Closing the closed door is a remark only.
		uint before = r.sounds();
		(e.*c.execute)(c.closeAction);
		EXPECT_TRUE(r.effectsSince(before).empty());
		EXPECT_EQ(e._objectsState[c.stateByte], 0);
		// The remark has only been started, so it is run out here before the next action and
		// before the next bookmark is taken.
		r.finishLines();

		before = r.sounds();
		(e.*c.execute)(c.openAction);
		EXPECT_EQ(e._objectsState[c.stateByte], 1);
		EXPECT_EQ(e._roomActionsTable[c.verbByte], 7);
		EXPECT_EQ(r.room(c.blockX, c.blockY), kOpenDoorColor);
		// For "21 CD" this is kDoorFrameColor + 3 at (143, 70). It shows that the animation ran to
		// its last frame, which the state byte alone would not tell.
		EXPECT_EQ(r.screen(c.frameX, c.frameY), kDoorFrameColor + c.lastOpenFrame);
		EXPECT_EQ(r.effectsSince(before), effects({ 13 }));
		// Opening it again changes nothing.
		before = r.sounds();
		(e.*c.execute)(c.openAction);
		EXPECT_TRUE(r.effectsSince(before).empty());
		EXPECT_EQ(e._objectsState[c.stateByte], 1);
		r.finishLines();

		before = r.sounds();
		(e.*c.execute)(c.closeAction);
		EXPECT_EQ(e._objectsState[c.stateByte], 0);
		EXPECT_EQ(e._roomActionsTable[c.verbByte], 6);
		EXPECT_EQ(r.room(c.blockX, c.blockY), kClosedDoorColor);
		EXPECT_EQ(r.screen(c.frameX, c.frameY), kDoorFrameColor + c.lastCloseFrame);
		EXPECT_EQ(r.effectsSince(before), effects({ 14 }));

		(e.*c.execute)(c.openAction);
		(e.*c.execute)(c.throughAction);
		// The door was closed by the step before, so it had to be opened once more: going through
		// a closed door leaves the code at that of the entry, as checked at the start.
		EXPECT_EQ(e._currentPart, c.nextCode);
		EXPECT_EQ(r.areaAt(c.doorwayX, c.doorwayY).area, c.doorwayArea);
	}
}

TEST(VoskCorridor, ComingOutOfADoorAndTheDoorLeftOpen) {
	for (const DoorCase &c : kDoors) {
		SCOPED_TRACE(c.name);
		Rig r(c.version);
		FixtureEngine &e = r.e;
		// Set before the entry, because the entry routine draws the door and chooses its verb from
		// this byte.
		e._objectsState[c.stateByte] = 1;
		// Needed for the door of part 23: with this byte at 0, entry 232 slams the door and clears
		// its state, and the checks for an open door below would fail. The other rooms are given
		// it too, which keeps the loop uniform.
		e._objectsState[59] = 1; // the women have left the ladies' room
		r.enter(c.doorCode);
		// `_walkDataCurrentIndex` is one past the newest record, so the hero's final position is
		// the record before it.
		const WalkData &last = e._walkData[e._walkDataCurrentIndex - 1];
		EXPECT_EQ(last.x, c.outX);
		EXPECT_EQ(last.y, c.outY);
		EXPECT_EQ(last.frame, 0);
		EXPECT_EQ(r.areaAt(c.doorwayX, c.doorwayY).area, 0);
		// The door stays open, drawn open and opened by default.
		EXPECT_EQ(e._objectsState[c.stateByte], 1);
		EXPECT_EQ(r.room(c.blockX, c.blockY), kOpenDoorColor);
		EXPECT_EQ(e._roomActionsTable[c.verbByte], 7);
	}
}

// The counterpart of the test above: byte 59 is left alone here, so the open door does not stay
// open. Both editions clear the state, redraw the block and play effect 14, but only the CD
// edition speaks a line.
TEST(VoskCorridor, TheLadiesRoomDoorSlamsWhenTheWomenSendTheHeroOut) {
	const struct {
		int version;
		int blockX, blockY;
		Common::Array<int> lines;
	} cases[] = { { 4, 228, 75, { 1221 } }, { 3, 171, 59, {} } };
	for (const auto &c : cases) {
		Rig r(c.version);
		FixtureEngine &e = r.e;
		e._objectsState[66] = 1;
		const uint before = r.sounds();
		// A quit due at once could cut off the slam or the line after it, so the entry is given
		// 6000 ms.
		r.enter(232, 6000);
		EXPECT_EQ(e._objectsState[66], 0) << c.version;
		EXPECT_EQ(r.room(c.blockX, c.blockY), kClosedDoorColor) << c.version;
		EXPECT_EQ(r.effectsSince(before), effects({ 14 })) << c.version;
		EXPECT_EQ(r.speechSince(before), speech(c.lines)) << c.version;
	}
}

// Checks where an action leads and what is said. The list of lines is compared whole, so an extra
// line fails just as a missing one does.
TEST(VoskCorridor, Actions) {
	struct Case {
		int action;
		Common::Array<int> lines;
		int16 code; // the code left (0: the code entered)
	};
	struct Room {
		int version;
		int16 code;
		Handler execute;
		Common::Array<Case> cases;
	};
	// A case with no lines and code 0 claims that the action neither leaves nor speaks. Action 113
	// in room 210 is one: it goes through the classroom door, which is still closed because no
	// case here opens it.
	const Room rooms[] = {
		{ 4, 230, &VoskEngine::part23ExecuteAction,
		  { { 101, {}, 280 }, { 102, { 1217 }, 0 }, { 106, { 1220 }, 0 }, { 109, {}, 300 }, { 110, { 1218, 1219 }, 0 },
		    { 111, { 1222 }, 0 }, { 112, { 1223, 1224 }, 0 }, { 113, { 1225 }, 0 } } },
		{ 3, 230, &VoskEngine::part23FloppyExecuteAction, { { 101, {}, 280 }, { 103, {}, 0 }, { 109, {}, 300 } } },
		{ 4, 240, &VoskEngine::part24ExecuteAction,
		  { { 101, {}, 313 }, { 103, { 1257 }, 0 }, { 106, { 1258 }, 0 }, { 107, {}, 330 }, { 108, { 1259 }, 0 },
		    { 109, { 1260, 1261 }, 0 }, { 110, { 1262 }, 0 }, { 111, { 1263, 1264 }, 0 }, { 112, { 1265 }, 0 } } },
		{ 3, 240, &VoskEngine::part24FloppyExecuteAction, { { 101, {}, 201 }, { 107, {}, 330 } } },
		{ 4, 250, &VoskEngine::part25ExecuteAction,
		  { { 101, {}, 260 }, { 103, { 1271 }, 0 }, { 104, {}, 0 }, { 106, { 1272 }, 0 }, { 109, {}, 310 } } },
		{ 3, 250, &VoskEngine::part25FloppyExecuteAction, { { 101, {}, 260 }, { 104, {}, 0 }, { 109, {}, 310 } } },
		{ 4, 260, &VoskEngine::part26ExecuteAction,
		  { { 101, { 1279 }, 0 }, { 102, { 1280 }, 0 }, { 105, { 1290 }, 0 }, { 106, {}, 250 }, { 108, { 1284, 1285 }, 0 },
		    { 109, { 1286 }, 0 }, { 110, { 1287, 1288 }, 0 }, { 111, { 1289 }, 0 } } },
		{ 3, 260, &VoskEngine::part26FloppyExecuteAction, { { 101, {}, 0 }, { 105, {}, 0 }, { 106, {}, 250 } } },
		{ 3, 200, &VoskEngine::part20FloppyExecuteAction, { { 101, {}, 313 }, { 104, {}, 0 }, { 106, {}, 240 } } },
		{ 4, 210, &VoskEngine::part21ExecuteAction,
		  { { 101, {}, 303 }, { 103, { 1177 }, 0 }, { 104, { 1178 }, 0 }, { 105, { 1179 }, 0 }, { 106, { 1180 }, 0 },
		    { 109, { 1181 }, 0 }, { 110, {}, 270 }, { 111, { 1196 }, 0 }, { 112, { 1195 }, 0 }, { 113, {}, 0 } } },
		{ 3, 210, &VoskEngine::part21FloppyExecuteAction, { { 101, {}, 303 }, { 110, {}, 270 }, { 113, {}, 0 } } },
	};
	// One room entered per part and edition; its actions run one after the other in it.
	for (const Room &room : rooms) {
		Rig r(room.version);
		r.enter(room.code);
		for (const Case &c : room.cases) {
			const uint before = r.sounds();
			(r.e.*room.execute)(c.action);
			EXPECT_EQ(r.e._currentPart, c.code ? c.code : room.code) << room.code << " " << c.action;
			// Several actions only start their line. finishLines() keeps the code the action left,
			// so an action that led away is not hidden by it.
			r.finishLines();
			// The floppy edition has no speech: its lines are shown only.
			EXPECT_EQ(r.speechSince(before), speech(c.lines)) << room.code << " " << c.action;
			EXPECT_EQ(r.e._gameState.dialogueRunning, false);
			// An action that leaves only sets the code here; the room behind it is never
			// dispatched. Room 230 is therefore still loaded after action 101 has set 280, and
			// putting the code back is enough for the next case.
			r.e._currentPart = room.code;
		}
	}
}

// The numbers lie just past the end of a handler's list or in a gap of it. Action 103 in part 23
// is such a gap in the CD handler, while the floppy handler of the same room accepts it. The
// handlers of other parts can be called without entering their rooms, as the number is refused in
// any case.
TEST(VoskCorridor, UnlistedActionsAreFatal) {
	{
		Rig cd(4);
		cd.enter(230);
		EXPECT_TRUE(Testing::expectFatalError([&] { cd.e.part23ExecuteAction(103); }, "part23ExecuteAction unhandled action 103"));
		EXPECT_TRUE(Testing::expectFatalError([&] { cd.e.part24ExecuteAction(113); }, "part24ExecuteAction unhandled action 113"));
		EXPECT_TRUE(Testing::expectFatalError([&] { cd.e.part26ExecuteAction(112); }, "part26ExecuteAction unhandled action 112"));
	}
	Rig floppy(3); // one host at a time
	floppy.enter(200);
	EXPECT_TRUE(Testing::expectFatalError([&] { floppy.e.part20FloppyExecuteAction(107); },
	                                      "part20FloppyExecuteAction unhandled action 107"));
	EXPECT_TRUE(Testing::expectFatalError([&] { floppy.e.part24FloppyExecuteAction(108); },
	                                      "part24FloppyExecuteAction unhandled action 108"));
	EXPECT_TRUE(Testing::expectFatalError([&] { floppy.e.part25FloppyExecuteAction(110); },
	                                      "part25FloppyExecuteAction unhandled action 110"));
}

// Entries 0 and 1 come in from opposite sides, and the point is that of the last walk record. Part
// 26 is listed with entry 0 only, because its entry 1 is the way out of the door and is checked
// with the doors.
TEST(VoskCorridor, SideWalkIns) {
	const struct {
		int version;
		int16 code;
		int x, y;
	} cases[] = {
		{ 4, 230, 100, 140 }, { 4, 231, 289, 134 }, { 3, 230, 30, 134 }, { 3, 231, 289, 134 },
		{ 4, 240, 30, 140 },  { 4, 241, 260, 123 }, { 3, 240, 30, 134 }, { 3, 241, 289, 134 },
		{ 4, 250, 60, 135 },  { 4, 251, 289, 142 }, { 3, 250, 30, 134 }, { 3, 251, 289, 134 },
		{ 4, 260, 269, 140 }, { 3, 260, 289, 134 }, { 3, 200, 30, 134 }, { 3, 201, 289, 134 },
		{ 4, 210, 32, 137 },  { 4, 211, 239, 133 }, { 3, 210, 30, 134 }, { 3, 211, 289, 134 },
	};
	for (const auto &c : cases) {
		Rig r(c.version);
		r.enter(c.code);
		const WalkData &last = r.e._walkData[r.e._walkDataCurrentIndex - 1];
		EXPECT_EQ(last.x, c.x) << c.code << " v" << c.version;
		EXPECT_EQ(last.y, c.y) << c.code << " v" << c.version;
	}
}

TEST(VoskCorridor, TillieAndCorwenTakeTurns) {
	Rig r(4);
	FixtureEngine &e = r.e;
	r.enter(240);
	// A tick count at which the background routine acts. It stays at 24 for the second update too,
	// so only the state decides what that one does.
	e._gameTicks = 24;
	e._gameState.roomFlag = false;
	// `roomState` counts the updates of the present turn and `partCounters[4]` holds its length.
	// With both at 5 the turn is over: the next update flips `roomFlag`, sets the count to 0 and
	// picks a new length.
	e._gameState.roomState = 5;
	e._gameState.partCounters[4] = 5;
	e.part24UpdateBackground();
	// The turn changes: Corwen's frame 2 first, then Corwen speaks.
	EXPECT_TRUE(e._gameState.roomFlag);
	EXPECT_EQ(e._gameState.roomState, 0);
	// The new length and the speaker's frame are not fixed values, so the checks accept a range:
	// 10 to 99 for the length, frames 1 to 6 for the picture.
	EXPECT_GE(e._gameState.partCounters[4], 10);
	EXPECT_LE(e._gameState.partCounters[4], 99);
	const uint8 corwen = r.screen(183, 100);
	EXPECT_GE(corwen, kCorwenColor + 1);
	EXPECT_LE(corwen, kCorwenColor + 6);
	// The frame is put into the room image as well as on the screen.
	EXPECT_EQ(r.room(183, 100), corwen);
	// Within the turn the counter grows; off the phases 24 and 56 nothing happens.
	e.part24UpdateBackground();
	EXPECT_EQ(e._gameState.roomState, 1);
	e._gameTicks = 16;
	e.part24UpdateBackground();
	EXPECT_EQ(e._gameState.roomState, 1);
}

TEST(VoskCorridor, MissTrevaneBlinksAndGestures) {
	Rig r(4);
	FixtureEngine &e = r.e;
	r.enter(260);
	// Held at one count that the routine accepts, so each call below is exactly one step of the
	// animation.
	e._gameTicks = 56;
	// The blink lasts one update, then she rests on frame 2.
	e._gameState.roomState = 1;
	e.part26UpdateBackground();
	EXPECT_EQ(e._gameState.roomState, 2);
	EXPECT_EQ(r.screen(180, 110), kTrevaneColor + 2);
	// The gesture: frames 3, 4, 5, 6, 5, 4, 3, 2, then back to the rest.
	e._gameState.roomState = 3;
	// Frame numbers are recovered by taking the base color from the pixel. Nine updates are run
	// although the gesture has eight frames: the ninth shows that she is back on frame 2, with
	// state 2, and does not start the gesture again.
	Common::Array<int> frames;
	for (int i = 0; i < 9; i++) {
		e.part26UpdateBackground();
		frames.push_back(r.screen(180, 110) - kTrevaneColor);
	}
	EXPECT_EQ(frames, Common::Array<int>({ 3, 4, 5, 6, 5, 4, 3, 2, 2 }));
	EXPECT_EQ(e._gameState.roomState, 2);
}

// Only the value 3 in byte 65 starts the scene, and the scene moves it on to 4. The floppy edition
// makes the same step without a sound. With 2 the entry leaves the byte alone and plays nothing.
TEST(VoskCorridor, BackFromTheLaboratoryAfterThePhotoScene) {
	const struct {
		int version;
		uint8 byte65;
		Common::Array<int> lines;
		Common::Array<int> sounds;
		uint8 byte65After;
	} cases[] = {
		{ 4, 3, { 1281, 1282, 1283 }, { 51 }, 4 },
		{ 3, 3, {}, {}, 4 },
		{ 4, 2, {}, {}, 2 },
	};
	for (const auto &c : cases) {
		Rig r(c.version);
		r.e._objectsState[69] = 1;
		r.e._objectsState[65] = c.byte65;
		const uint before = r.sounds();
		// Three lines and an effect have to fit in before the quit, hence the 8000 ms.
		r.enter(261, 8000);
		EXPECT_EQ(r.e._objectsState[65], c.byte65After);
		EXPECT_EQ(r.speechSince(before), speech(c.lines));
		EXPECT_EQ(r.effectsSince(before), effects(c.sounds));
	}
}

TEST(VoskCorridor, ASavedGameComesBackWithItsDoorOpenAndNoWalkIn) {
	Rig r(4);
	FixtureEngine &e = r.e;
	r.enter(250);
	e.part25ExecuteAction(107);
	e.placeVosk(200, 130, 3, 0);
	Common::MemoryWriteStreamDynamic saved(DisposeAfterUse::YES);
	ASSERT_EQ(e.saveGameStream(&saved).getCode(), Common::kNoError);
	// Closed again after saving, so that the open door found below can only have come from the
	// saved game.
	e._objectsState[68] = 0;
	// Reads the buffer of `saved` in place, so `saved` has to live at least as long as this
	// stream.
	Common::MemoryReadStream in(saved.getData(), saved.size());
	ASSERT_EQ(e.loadGameStream(&in).getCode(), Common::kNoError);
	ASSERT_TRUE(e._gameLoaded);
	r.rig.host().events().addQuit(r.rig.host().millis() + 2000);
	// Runs the room's script without setting an entry code, as a loaded game would start it. The
	// pixel and the verb byte checked next are those of the row "25 CD" of kDoors.
	e.runRoomScript(25, false);
	EXPECT_EQ(e._objectsState[68], 1);
	EXPECT_EQ(r.room(129, 70), kOpenDoorColor);
	EXPECT_EQ(e._roomActionsTable[31], 7);
	// The first walk record is looked at, not the last: a walk-in would have begun at a side of
	// the room and ended at (60, 135).
	EXPECT_EQ(e._walkData[0].x, 200); // where he stood, not at a side
	// Through the door into the men's room.
	r.resume(250);
	// Going through works without opening the door first, which shows that the handler too takes
	// the loaded state for an open door.
	e.part25ExecuteAction(105);
	EXPECT_EQ(e._currentPart, 180);
}

TEST(VoskBellRoom, TheWayUpScrollsAndTheHeroRises) {
	Rig r(4);
	FixtureEngine &e = r.e;
	r.enter(220);
	// Position 16: the whole room; the hero stands at (150, 123) after the short walk.
	EXPECT_EQ(r.screen(10, 10), e._roomImage[10 * 320 + 10]);
	const WalkData &last = e._walkData[e._walkDataCurrentIndex - 1];
	EXPECT_EQ(last.x, 150);
	EXPECT_EQ(last.y, 123);
	EXPECT_EQ(e._gameState.musicNum, 3);
}

// The walk to the ladder that ends in the way down, the view scrolling up over the lower
// picture, saved at every tick, each save loaded.
TEST(VoskBellRoom, SavesOnTheWalkToTheWayDownLoadAsTheGamePlayedOn) {
	WalkSaves walks;
	{
		// Kept in a block of its own so that this rig is gone before the loading rigs are made.
		// The expected 141 is the code of the way down, here reached by walking to (160, 122) and
		// not by action 102.
		Rig played(4);
		EXPECT_EQ(walks.play(played.e, played.rig.host(), 220, { 160, 122 }), 141);
	}
	walks.expectEveryStepSaved();
	walks.expectEveryWalkingSaveLoadsAsPlayedOn([](int16 code, const WalkSaves::LoadCheck &check) {
		// A new engine for each save, entered at the code the save belongs to, so nothing left by
		// one load can help the next.
		Rig loaded(4);
		loaded.enter(code);
		check(loaded.e, loaded.rig.host());
	});
}

TEST(VoskBellRoom, ScrollPositions) {
	Rig r(4);
	FixtureEngine &e = r.e;
	r.enter(220);
	for (int n : { 0, 8, 16 }) {
		e.part22ScrollStep(n);
		// The number of rows the room takes at the top of the screen: 16 at position 0, 80 at 8
		// and 144 at 16. At position 8 these are the room's rows 64 to 143, followed by the first
		// 64 rows of the lower picture.
		const int top = 8 * (n + 2);
		// The room's last `top` rows over the lower picture.
		EXPECT_EQ(memcmp(e._screenVGA, e._roomImage + (144 - top) * 320, top * 320), 0) << n;
		// At 16 no row is left for the lower picture.
		if (n < 16) {
			EXPECT_EQ(memcmp(e._screenVGA + top * 320, e._animData, (144 - top) * 320), 0) << n;
		}
	}
}

TEST(VoskBellRoom, TheBellAndTheWayDown) {
	const struct {
		uint8 byte78;
		bool carried;
		Common::Array<int> lines;
		bool gained;
	} cases[] = { { 0, false, { 854 }, false }, { 1, true, { 854 }, false }, { 1, false, { 855, 856, 857 }, true } };
	for (const auto &c : cases) {
		Rig r(4);
		FixtureEngine &e = r.e;
		e._objectsState[78] = c.byte78;
		r.enter(220);
		if (c.carried)
			e.addObjectToInventory(29, 64);
		const uint before = r.sounds();
		e.part22ExecuteAction(101);
		r.finishLines();
		EXPECT_EQ(r.speechSince(before), speech(c.lines));
		EXPECT_EQ(e._objectsState[105], c.gained ? 1 : 0);
		EXPECT_EQ(e._inventoryInfo[64] != 0, c.gained || c.carried);
	}
	Rig r(4);
	r.enter(220);
	r.e.part22ExecuteAction(102);
	EXPECT_EQ(r.e._currentPart, 141);
	// The way down ends at scroll position 0: 16 room rows over the lower picture.
	EXPECT_EQ(memcmp(r.e._screenVGA + 16 * 320, r.e._animData, 128 * 320), 0);
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part22ExecuteAction(103); }, "part22ExecuteAction unhandled action 103"));
}

} // End of anonymous namespace

namespace {

// Searches the list at the head of `_inventoryInfo`, whose length is kept in byte 73 of the same
// table. Bytes past that length are not list entries and are not looked at; with a length of 0 the
// answer is false.
bool carries(FixtureEngine &e, int object) {
	for (int i = 0; i < e._inventoryInfo[73]; i++)
		if (e._inventoryInfo[i] == object)
			return true;
	return false;
}

// State byte 0 decides what action 111 does in room 180: with 0 and 2 it is a remark only, while 1
// plays effect 47, shows the full tap and moves the byte on to 2.
TEST(VoskWashrooms, Actions) {
	struct Case {
		int16 room;
		int action;
		uint8 bottle; // state byte 0
		Common::Array<int> lines;
		int16 code;   // 0: the room's
		Common::Array<int> sounds;
	};
	const Case cases[] = {
		{ 180, 101, 0, { 896 }, 0, {} },
		{ 180, 102, 0, { 897 }, 0, {} },
		{ 180, 103, 0, { 899 }, 0, {} },
		{ 180, 104, 0, { 900 }, 0, {} },
		{ 180, 105, 0, { 901 }, 0, {} },
		{ 180, 106, 0, { 902 }, 0, {} },
		{ 180, 107, 0, { 903 }, 0, {} },
		{ 180, 108, 0, { 904 }, 0, {} },
		{ 180, 110, 0, {}, 252, {} },
		{ 180, 111, 0, { 905 }, 0, {} },
		{ 180, 111, 2, { 906 }, 0, {} },
		{ 180, 111, 1, { 907 }, 0, { 47 } },
		{ 190, 101, 0, { 909 }, 0, {} },
		{ 190, 102, 0, { 910 }, 0, {} },
		{ 190, 103, 0, { 911 }, 0, {} },
		{ 190, 104, 0, { 912 }, 0, {} },
		{ 190, 105, 0, { 913 }, 0, {} },
		{ 190, 106, 0, {}, 232, {} },
		{ 190, 108, 0, { 916 }, 0, {} },
	};
	for (int16 room : { 180, 190 }) {
		Rig r(4);
		FixtureEngine &e = r.e;
		e._objectsState[59] = 1; // after the slug scene: the ladies' room is a room like any other
		r.enter(room);
		for (const Case &c : cases) {
			if (c.room != room)
				continue;
			// The case before may have left another code, such as 252 after action 110, and the
			// byte set next may have been changed by action 111. Both are put back for each case,
			// so the order of the cases does not matter.
			r.resume(room);
			e._objectsState[0] = c.bottle;
			const uint before = r.sounds();
			if (c.room == 180)
				e.part18ExecuteAction(c.action);
			else
				e.part19ExecuteAction(c.action);
			EXPECT_EQ(e._currentPart, c.code ? c.code : c.room) << c.room << " " << c.action;
			r.finishLines();
			EXPECT_EQ(r.speechSince(before), speech(c.lines)) << c.room << " " << c.action;
			EXPECT_EQ(r.effectsSince(before), effects(c.sounds)) << c.room << " " << c.action;
			if (c.action == 111 && c.bottle == 1) {
				EXPECT_EQ(e._objectsState[0], 2);
				EXPECT_EQ(r.screen(250, 95), kTapFullColor);
			}
		}
	}
	Rig r(4);
	r.enter(180);
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part18ExecuteAction(112); }, "part18ExecuteAction unhandled action 112"));
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part19ExecuteAction(110); }, "part19ExecuteAction unhandled action 110"));
}

// The first use of each thing sets a state byte, 58 for the sink and 2 for the dryer, and the
// second use finds it set and answers with a different line. The sink also hands over object 12
// the first time.
TEST(VoskWashrooms, TheSinkAndTheDryerGiveOnlyOnce) {
	Rig r(4);
	FixtureEngine &e = r.e;
	e._objectsState[59] = 1;
	r.enter(190);
	uint before = r.sounds();
	e.part19ExecuteAction(107);
	EXPECT_EQ(r.speechSince(before), speech({ 914, 915 }));
	EXPECT_TRUE(carries(e, 12));
	EXPECT_EQ(e._objectsState[58], 1);
	EXPECT_EQ(r.screen(240, 100), kSinkSecondColor);
	before = r.sounds();
	e.part19ExecuteAction(107);
	r.finishLines();
	EXPECT_EQ(r.speechSince(before), speech({ 919 }));

	before = r.sounds();
	e.part19ExecuteAction(109);
	EXPECT_EQ(e._objectsState[2], 1);
	EXPECT_EQ(r.screen(101, 60), kDryerColor + 6);
	EXPECT_EQ(r.speechSince(before), speech({ 917 }));
	before = r.sounds();
	e.part19ExecuteAction(109);
	r.finishLines();
	EXPECT_EQ(r.speechSince(before), speech({ 918 }));
}

TEST(VoskWashrooms, BeforeTheSlugSceneTheWomenSendTheHeroOut) {
	Rig r(4);
	FixtureEngine &e = r.e;
	const uint before = r.sounds();
	// A bound that should not be reached: the scene has to end by itself with code 232, whereas a
	// quit would leave 255.
	r.rig.host().events().addQuit(r.rig.host().millis() + 60000);
	e._currentPart = 190;
	// Called directly and not through enter(), which would put 190 back afterwards and hide the
	// code the scene leaves.
	e.part19();
	EXPECT_EQ(e._currentPart, 232);
	EXPECT_EQ(r.speechSince(before), speech({ 927 }));
	EXPECT_EQ(e._walkData[e._walkDataCurrentIndex - 1].x, 319);
	// The women are part of the room's picture; their frame 46 was shown.
	EXPECT_EQ(r.room(kWomenFrameX, kWomenFrameY), kWomenColor + 1);
	EXPECT_EQ(r.screen(kWomenFrameX, kWomenFrameY), kWomenColor + 46);
}

TEST(VoskWashrooms, TheSlugScenePlaysFromTheMensRoomAndRebuildsIt) {
	Rig r(4);
	FixtureEngine &e = r.e;
	r.enter(180);
	e.addObjectToInventory(18, 53);
	// Set to a known value so that the check below can tell whether the scene gives the setting
	// back.
	e._gameState.talkSpeed = 2;
	// A copy, not a pointer, because the scene draws over the same screen memory. It is compared
	// pixel by pixel once the room has been rebuilt.
	Common::Array<uint8> before(e._screenVGA, e._screenVGA + kRoomSize);
	const uint sounds = r.sounds();
	r.rig.host().events().addQuit(r.rig.host().millis() + 120000);
	e.part18ExecuteAction(109);
	EXPECT_EQ(e._currentPart, 180);
	EXPECT_EQ(e._objectsState[59], 1);
	EXPECT_FALSE(carries(e, 18));
	EXPECT_EQ(e._gameState.talkSpeed, 2);
	EXPECT_EQ(r.speechSince(sounds), speech({ 920, 921, 922, 923, 924, 925, 926, 908 }));
	EXPECT_EQ(r.effectsSince(sounds), effects({ 46, 46, 46, 63 }));
	// Run out before the comparison, so that nothing drawn for a running line is counted as a
	// difference.
	r.finishLines();
	// The men's room is on the screen as the player left it, the hero at the grating.
	int differ = 0;
	for (int y = 0; y < kRoomHeight; y++)
		for (int x = 0; x < 320; x++) {
			// The hero's frames at the grating cover x 40 to 70 and y 93 to 140. Inside that block
			// the pixels must have the color of the second frame; everywhere else they must equal
			// the copy made before the scene.
			const bool grating = x >= 40 && x < 71 && y >= 93 && y < 141;
			const uint8 p = e._screenVGA[y * 320 + x];
			if (grating)
				differ += p != kGratingSecondColor;
			else
				differ += p != before[y * 320 + x];
		}
	EXPECT_EQ(differ, 0);
	// and the men's room is loaded again, its mask in place of the saved picture.
	EXPECT_EQ(e._roomMask[120 * 320 + 160], 1);
	// The handler slot must point to the men's room again, or later actions would go to the
	// scene's room while this one is on the screen.
	EXPECT_EQ(e._executeActionSlots[1], &VoskEngine::part18ExecuteAction);
	EXPECT_EQ(e._inventoryInfo[72], 1);
}

// The scene normally returns to code 180, which must not overwrite the 255 of a quit. Byte 59 is
// set even when the scene is cut short, so it has to be cleared before the second round.
TEST(VoskWashrooms, QuittingDuringTheSlugSceneKeepsTheQuit) {
	Rig r(4);
	FixtureEngine &e = r.e;
	r.enter(180);
	e.addObjectToInventory(18, 53);
	// A quit during the hero's frames at the grating, before the scene sets its code, and
	// one during the scene.
	for (uint32 after : { 0, 800 }) {
		r.resume(180);
		e._objectsState[59] = 0;
		r.rig.host().events().addQuit(r.rig.host().millis() + after);
		e.part18ExecuteAction(109);
		EXPECT_EQ(e._currentPart, 255) << after;
		EXPECT_EQ(e._objectsState[59], 1) << after;
	}
}

} // End of anonymous namespace

namespace {

// The newest walk record, one before the current index. At least one position must have been
// recorded, or the index would fall before the table.
const WalkData &heroAt(FixtureEngine &e) {
	return e._walkData[e._walkDataCurrentIndex - 1];
}

TEST(VoskCollegeFront, FromTheMapDownThePath) {
	Rig r(4);
	FixtureEngine &e = r.e;
	r.enter(170);
	EXPECT_EQ(heroAt(e).x, 45);
	EXPECT_EQ(heroAt(e).y, 95);
	EXPECT_EQ(e._gameState.musicNum, 1);
	// The entry clears two different fields: the area in these records and `frontY` in those of
	// the next loop. Record 26 is in both lists.
	for (int rec : { 5, 10, 11, 13, 16, 17, 26, 28 })
		EXPECT_EQ(e._roomObjectAreasTable[rec].area, 0) << rec;
	for (int rec : { 23, 26, 27, 32 })
		EXPECT_EQ(e._roomObjectAreasTable[rec].frontY, 0) << rec;
	for (int y = 17; y <= 135; y++)
		EXPECT_EQ(e._roomScaleRows[1][y], 50) << y;
	// First visit: nobody there; leaving makes them come.
	EXPECT_FALSE(e._gameState.roomFlag);
	EXPECT_EQ(e._roomObjectAreasTable[14].object, 0);
	// Byte 54 is set by the first visit itself, and with it set the next entry finds the two of
	// them there.
	EXPECT_EQ(e._objectsState[54], 1);
}

// The same walk is timed twice on the host clock, the second time with Escape pressed 300 ms into
// it. If the key cut only the leg it was pressed in, the remaining legs would still take their
// time and the limit of 1000 ms would be broken. Skipped or not, the hero must end at the same
// point.
TEST(VoskCollegeFront, SkippingOneLegOfThePathSkipsAll) {
	uint32 took[2];
	for (int skip = 0; skip < 2; skip++) {
		Rig r(4);
		FixtureEngine &e = r.e;
		const uint32 start = r.rig.host().millis();
		if (skip)
			r.rig.host().events().addKey(start + 300, Common::KEYCODE_ESCAPE);
		r.rig.host().events().addQuit(start + 60000);
		e._currentPart = 170;
		e._objectsState[55] = 1; // nobody to talk to, so the room can be left at once
		e._objectsState[56] = 1;
		// Leave as soon as the walk-in is over.
		e.setUpRoom = nullptr;
		e.part17WalkFromMap(false);
		took[skip] = r.rig.host().millis() - start;
		EXPECT_EQ(heroAt(e).x, 45) << skip;
		EXPECT_EQ(heroAt(e).y, 95) << skip;
	}
	EXPECT_LT(took[1], 1000u);
	EXPECT_GT(took[0], 3 * took[1]);
}

// Action 101 leads to different codes, 302 on CD and 150 on floppy, although the hero leaves from
// the same point in both.
TEST(VoskCollegeFront, TheWaysOut) {
	const struct {
		int version;
		int action;
		int16 code;
		int x, y;
	} cases[] = { { 4, 105, 40, 21, 17 }, { 4, 101, 302, 274, 68 }, { 3, 101, 150, 274, 68 } };
	for (const auto &c : cases) {
		Rig r(c.version);
		FixtureEngine &e = r.e;
		r.enter(170);
		e.part17ExecuteAction(c.action);
		EXPECT_EQ(e._currentPart, c.code) << c.action;
		EXPECT_EQ(heroAt(e).x, c.x) << c.action;
		EXPECT_EQ(heroAt(e).y, c.y) << c.action;
	}
}

TEST(VoskCollegeFront, OutOfTheBuilding) {
	for (int version : { 4, 3 }) {
		Rig r(version);
		FixtureEngine &e = r.e;
		r.enter(171);
		EXPECT_EQ(heroAt(e).x, 205) << version;
		EXPECT_EQ(heroAt(e).y, 124) << version;
		EXPECT_EQ(e._roomObjectAreasTable[40].area, 0) << version;
		EXPECT_EQ(e._roomObjectAreasTable[41].area, 0) << version;
	}
}

// The rows follow the visits in order. The first finds nobody and sets byte 54; later ones find
// the two present. Once byte 55 is set they are there one last time, and that visit sets byte 56,
// so the next finds them gone. The area of record 18 goes with it: 5 before, 0 while they are
// present, 6 afterwards.
TEST(VoskCollegeFront, TheStateOfTheVisits) {
	const struct {
		uint8 b54, b55, b56;
		bool present;
		uint8 standArea;
		uint8 dorrinObject;
		uint8 after54, after56;
	} cases[] = {
		{ 0, 0, 0, false, 5, 0, 1, 0 },
		{ 1, 0, 0, true, 0, 2, 1, 0 },
		{ 1, 1, 0, true, 0, 2, 1, 1 },
		{ 1, 1, 1, false, 6, 0, 1, 1 },
	};
	for (const auto &c : cases) {
		Rig r(4);
		FixtureEngine &e = r.e;
		e._objectsState[54] = c.b54;
		e._objectsState[55] = c.b55;
		e._objectsState[56] = c.b56;
		// Starts at stage 3, so that the reset to 1 can be seen. It is checked only for visits
		// with the two present.
		e._gameState.partCounters[4] = 3;
		r.enter(171);
		EXPECT_EQ(e._gameState.roomFlag, c.present);
		EXPECT_EQ(e._roomObjectAreasTable[18].area, c.standArea);
		EXPECT_EQ(e._roomObjectAreasTable[14].object, c.dorrinObject);
		EXPECT_EQ(e._roomActionsTable[2698] == 0, c.b55 == 1);
		if (c.present) {
			EXPECT_EQ(e._gameState.partCounters[4], 1); // the talk starts over on every visit
			EXPECT_EQ(r.room(124, 80), kCollegeRestColor);
		}
		EXPECT_EQ(e._objectsState[54], c.after54);
		EXPECT_EQ(e._objectsState[56], c.after56);
	}
}

TEST(VoskCollegeFront, ActionsAndTheFolders) {
	Rig r(4);
	FixtureEngine &e = r.e;
	e._objectsState[54] = 1;
	r.enter(170);
	const struct {
		int action;
		Common::Array<int> lines;
	} says[] = { { 102, { 648 } }, { 104, { 646 } } };
	for (const auto &c : says) {
		const uint before = r.sounds();
		e.part17ExecuteAction(c.action);
		r.finishLines();
		EXPECT_EQ(r.speechSince(before), speech(c.lines)) << c.action;
	}
	uint before = r.sounds();
	// Action 106 plays a longer scene than the remarks above, so a bound of 30000 ms is set for
	// it, and resume() then clears any quit before the last line is run out.
	r.rig.host().events().addQuit(r.rig.host().millis() + 30000);
	e.part17ExecuteAction(106);
	r.resume(170);
	r.finishLines();
	EXPECT_EQ(e._objectsState[55], 1);
	EXPECT_EQ(e._objectsState[3], 1);
	// The same table byte that an entry with byte 55 set finds at 0: the change is made at once
	// here and again on later visits.
	EXPECT_EQ(e._roomActionsTable[2698], 0);
	EXPECT_EQ(r.effectsSince(before), effects({ 24 }));
	EXPECT_EQ(r.speechSince(before), speech({ 647 }));
	EXPECT_EQ(r.screen(124, 40), kFolderColor); // clear of the hero and of Dorrin's head
	EXPECT_EQ(heroAt(e).x, 143);
	EXPECT_EQ(heroAt(e).y, 123);
	// A second time he only says so.
	before = r.sounds();
	e.part17ExecuteAction(106);
	r.finishLines();
	EXPECT_TRUE(r.effectsSince(before).empty());
	EXPECT_EQ(r.speechSince(before), speech({ 649 }));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.part17ExecuteAction(107); }, "part17ExecuteAction unhandled action 107"));
}

TEST(VoskCollegeFront, TalkingOpensWithTheLinesOfTheStage) {
	const struct {
		int stage;
		Common::Array<int> lines;
	} cases[] = { { 1, { 633, 634, 635 } }, { 2, { 636, 637 } }, { 3, { 638, 639, 640 } } };
	for (const auto &c : cases) {
		Rig r(4);
		FixtureEngine &e = r.e;
		e._objectsState[54] = 1;
		r.enter(170);
		e._gameState.partCounters[4] = c.stage;
		const uint before = r.sounds();
		// The conversation waits for a choice; the quit ends the talk there.
		r.rig.host().events().addQuit(r.rig.host().millis() + 30000);
		e.part17ExecuteAction(103);
		Common::Array<uint32> said = r.speechSince(before);
		// The stage's own lines are followed by one more that is picked from several, so it is
		// counted here and taken off before the exact comparison.
		ASSERT_EQ(said.size(), c.lines.size() + 1) << c.stage;
		said.pop_back();
		EXPECT_EQ(said, speech(c.lines)) << c.stage;
		const uint32 last = r.speechSince(before).back();
		// The limits look reversed because the rates fall as the line numbers rise: 644 has the
		// lowest rate of the four and 641 the highest.
		EXPECT_TRUE(last >= speechRate17To26(644) && last <= speechRate17To26(641)) << c.stage; // one of 641-644
		EXPECT_EQ(e._gameState.partCounters[4], c.stage); // no walk and no line after the quit
		EXPECT_EQ(e._part17DorrinFacesVosk, 1);
	}
}

TEST(VoskCollegeFront, TobbleAndDorrinChat) {
	Rig r(4);
	FixtureEngine &e = r.e;
	e._objectsState[54] = 1;
	r.enter(170);
	e._gameTicks = 32 + 3 - 3; // a phase that compareGameTick(3, 32) takes
	// One cycle has 32 states: at 0 it is Tobble who moves while Dorrin stays on his first frame,
	// and at 16 it is the other way round. State 31 wraps to 0, as checked after the loop.
	for (int s : { 0, 16 }) {
		e._gameState.roomState = (uint8)s;
		e._gameTicks = 0;
		// Counts up to the first tick the routine's own test accepts, so the test does not depend
		// on which phase that is.
		while (!e.compareGameTick(3, 32))
			e._gameTicks += 1;
		e.part17UpdateBackground();
		const uint8 tobble = r.screen(150, 45), dorrin = r.screen(132, 38);
		if (s == 0) {
			EXPECT_EQ(dorrin, kDorrinToTobbleColor);
			EXPECT_GE(tobble, kTobbleColor);
			EXPECT_LE(tobble, kTobbleColor + 6);
		} else {
			EXPECT_EQ(tobble, kTobbleColor);
			EXPECT_GE(dorrin, kDorrinToTobbleColor);
			EXPECT_LE(dorrin, kDorrinToTobbleColor + 6);
		}
		EXPECT_EQ(e._gameState.roomState, s + 1);
	}
	e._gameState.roomState = 31;
	e.part17UpdateBackground();
	EXPECT_EQ(e._gameState.roomState, 0);
	// A line being shown pauses the chat.
	e._gameState.dialogueRunning = true;
	e.part17UpdateBackground();
	EXPECT_EQ(e._gameState.roomState, 0);
	e._gameState.dialogueRunning = false;
}

// The path marks are cleared by the entry from the map, so a game loaded in the room needs them
// cleared as well. The first walk record is the saved x of 150; a walk-in would have ended at 45.
TEST(VoskCollegeFront, AGameSavedHereClearsThePathMarksWithoutTheWalkIn) {
	Rig r(4);
	FixtureEngine &e = r.e;
	r.enter(170);
	e.placeVosk(150, 120, 3, 0);
	Common::MemoryWriteStreamDynamic saved(DisposeAfterUse::YES);
	ASSERT_EQ(e.saveGameStream(&saved).getCode(), Common::kNoError);
	Common::MemoryReadStream in(saved.getData(), saved.size());
	ASSERT_EQ(e.loadGameStream(&in).getCode(), Common::kNoError);
	ASSERT_TRUE(e._gameLoaded);
	r.rig.host().events().addQuit(r.rig.host().millis() + 1000);
	e.runRoomScript(17, false);
	for (int rec : { 23, 26, 27, 32 })
		EXPECT_EQ(e._roomObjectAreasTable[rec].frontY, 0) << rec;
	EXPECT_EQ(e._walkData[0].x, 150);
}

} // End of anonymous namespace

namespace {

// Object 21 is given away and object 30 is only needed: it is still carried afterwards. Byte 65
// goes to 1 here, the value that the ways out of the room react to.
TEST(VoskPhysicsCorridor, TheNoteWithTheSandwiches) {
	Rig r(4);
	FixtureEngine &e = r.e;
	r.enter(210);
	e.addObjectToInventory(30, 65);
	e.addObjectToInventory(21, 56);
	const uint before = r.sounds();
	r.rig.host().events().addQuit(r.rig.host().millis() + 30000);
	e.part21ExecuteAction(111);
	r.resume(210);
	r.finishLines();
	EXPECT_EQ(r.speechSince(before), speech({ 1184, 1185, 1186 }));
	EXPECT_EQ(r.effectsSince(before), effects({ 63 }));
	EXPECT_EQ(e._objectsState[65], 1);
	EXPECT_FALSE(carries(e, 21));
	EXPECT_TRUE(carries(e, 30));
	EXPECT_EQ(r.screen(30, 110), kSandwichHeroColor + 6);
	// She is still there, and still idles.
	EXPECT_EQ(e._roomObjectAreasTable[9].object, 2);
	// State 1 at an accepted tick must draw frame 1 and move on to 2, which shows that the scene
	// has not stopped her idle animation.
	e._gameState.roomState = 1;
	e._gameTicks = 56;
	e.part21UpdateBackground();
	EXPECT_EQ(r.screen(60, 100), kYsoldeColor + 1);
	EXPECT_EQ(e._gameState.roomState, 2);
}

// Leaving by any of the three ways with byte 65 at 1 plays the scene before the code changes. It
// moves the byte to 2, sets byte 110 and clears the object of her two records, which are 9 and 10
// on CD and 5 and 6 on floppy.
TEST(VoskPhysicsCorridor, YsoldeTakesTheNoteOnTheWayOut) {
	const struct {
		int version;
		int action;
		int16 code;
		Common::Array<int> lines;
	} cases[] = {
		{ 4, 101, 303, { 1187, 1188, 1189, 1190, 1191, 1192, 1193, 1194 } },
		{ 4, 110, 270, { 1187, 1188, 1189, 1190, 1191, 1192, 1193, 1194 } },
		{ 4, 113, 370, { 1187, 1188, 1189, 1190, 1191, 1192, 1193, 1194 } },
		{ 3, 113, 370, {} },
		{ 3, 101, 303, {} },
	};
	for (const auto &c : cases) {
		Rig r(c.version);
		FixtureEngine &e = r.e;
		e._objectsState[65] = 1;
		// Action 113 goes through this door and would do nothing while it is closed.
		e._objectsState[64] = 1; // the classroom door stands open
		r.enter(210);
		const uint before = r.sounds();
		r.rig.host().events().addQuit(r.rig.host().millis() + 60000);
		(e.*(c.version == 3 ? &VoskEngine::part21FloppyExecuteAction : &VoskEngine::part21ExecuteAction))(c.action);
		EXPECT_EQ(e._currentPart, c.code) << c.version << " " << c.action;
		EXPECT_EQ(r.speechSince(before), speech(c.lines)) << c.version << " " << c.action;
		EXPECT_EQ(e._objectsState[65], 2) << c.version << " " << c.action;
		EXPECT_EQ(e._objectsState[110], 1) << c.version << " " << c.action;
		const int first = c.version == 3 ? 5 : 9;
		EXPECT_EQ(e._roomObjectAreasTable[first].object, 0);
		EXPECT_EQ(e._roomObjectAreasTable[first + 1].object, 0);
		if (c.version == 3 && c.action == 113) {
			EXPECT_EQ(r.screen(175, 70), kClosedDoorColor); // he went in behind the closed door
		}
	}
}

// Values 2 and 4 both stand for a time after she has gone, so the entry must clear her records for
// either. The background routine must then leave `roomState` alone, even at tick 56, where her
// idle animation would step.
TEST(VoskPhysicsCorridor, OnceSheHasLeftNothingIsLeftOfHer) {
	for (uint8 b : { 2, 4 }) {
		Rig r(4);
		FixtureEngine &e = r.e;
		e._objectsState[65] = b;
		r.enter(211);
		EXPECT_EQ(e._roomObjectAreasTable[9].object, 0);
		EXPECT_EQ(e._roomObjectAreasTable[10].object, 0);
		const uint8 state = e._gameState.roomState;
		e._gameTicks = 56;
		e.part21UpdateBackground();
		EXPECT_EQ(e._gameState.roomState, state);
	}
}

TEST(VoskPhysicsCorridor, TheIdleCycle) {
	Rig r(4);
	FixtureEngine &e = r.e;
	r.enter(210);
	// With this counter at 0, the run started from state 3 goes through 3, 4, 5, 4, 5 and returns
	// to frame 1, and the counter is still 0 at the end.
	e._gameState.partCounters[4] = 0;
	e._gameState.roomState = 3;
	Common::Array<int> frames;
	for (int i = 0; i < 6; i++) {
		e._gameTicks = 56;
		e.part21UpdateBackground();
		frames.push_back(r.screen(60, 100) - kYsoldeColor);
	}
	EXPECT_EQ(frames, Common::Array<int>({ 3, 4, 5, 4, 5, 1 }));
	EXPECT_EQ(e._gameState.partCounters[4], 0);
}

// The floppy handler makes the same changes as the CD one, byte 65 to 1 and object 21 gone, but
// plays no effect and ends on a different frame.
TEST(VoskPhysicsCorridor, TheFloppyNoteIsPutDownSilently) {
	Rig r(3);
	FixtureEngine &e = r.e;
	r.enter(210);
	e.addObjectToInventory(30, 65);
	e.addObjectToInventory(21, 56);
	const uint before = r.sounds();
	r.rig.host().events().addQuit(r.rig.host().millis() + 30000);
	e.part21FloppyExecuteAction(111);
	EXPECT_TRUE(r.effectsSince(before).empty());
	EXPECT_EQ(e._objectsState[65], 1);
	EXPECT_FALSE(carries(e, 21));
	EXPECT_EQ(r.screen(120, 90), kFloppySandwichHeroColor + 1); // the last of the frames 1, 2, 6, 1
}

} // End of anonymous namespace

namespace {

// A game saved while the conversation of the room was open: the entry reopens it.
TEST(VoskConversationsResumed, DorrinAndYsolde) {
	for (int16 code : { 170, 210 }) {
		Rig r(4);
		FixtureEngine &e = r.e;
		// Without this byte nobody would be at the college front on a first visit, and room 170
		// would have no conversation to reopen.
		e._objectsState[54] = 1;
		r.enter(code);
		// Sets up by hand the state of an open conversation with a single choice, so the save can
		// be made without playing up to that point.
		e._gameState.activeDialogue = 1;
		e._gameState.dialogueChoiceStart = e._gameState.dialogueChoiceCount = 1;
		e._gameState.dialogueData[0] = 1; // its first choice on offer
		Common::MemoryWriteStreamDynamic saved(DisposeAfterUse::YES);
		ASSERT_EQ(e.saveGameStream(&saved).getCode(), Common::kNoError);
		Common::MemoryReadStream in(saved.getData(), saved.size());
		ASSERT_EQ(e.loadGameStream(&in).getCode(), Common::kNoError);
		// The conversation waits for a choice until the quit.
		r.rig.host().events().addQuit(r.rig.host().millis() + 2000);
		// Code 170 gives part 17 and 210 gives part 21.
		e.runRoomScript(code / 10, false);
		EXPECT_EQ(e._resumeDialogueId, 0) << code; // taken up by the entry
		// Still open, because the quit came while the conversation was waiting for a choice.
		EXPECT_EQ(e._gameState.activeDialogue, 1) << code;
		if (code == 170) {
			// Dorrin is turned to the hero for it.
			EXPECT_EQ(e._part17DorrinFacesVosk, 1);
			EXPECT_EQ(r.screen(132, 38), kDorrinToVoskColor);
		}
	}
}

} // End of anonymous namespace
