// Game parts 0, 1, 2 (the hero's home) and 7, 8, 9 (the college hall and its two offices) on
// their room pack, and the photographer's conversation of part 6.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/music_writer.h"
#include "fixtures/room_pack.h"
#include "fixtures/room_art.h"
#include "fixtures/room_pack_0_9.h"
#include "vosk/parts/room_data.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

const VoskFixture &partsFixture(int version) {
	// Drawing the rooms takes a while: once per edition.
	static Common::Array<Common::ScopedPtr<VoskFixture>> cache(7);
	if (!cache[version]) {
		cache[version].reset(new VoskFixture());
		cache[version]->startupResources(version, roomPack0To9Texts(roomPackTexts()));
		addRoomPack0To9(*cache[version]);
		addRoomPack0To9Sounds(*cache[version]);
		addCueSongs(*cache[version]);
	}
	return *cache[version];
}

// An engine gone through start-up on the room pack, playing its own room scripts.
struct PartsRig {
	explicit PartsRig(int version = 4, uint32 features = kFeatureSpeech)
	    : rig(VoskFixture::description(version, features), partsFixture(version)), e(rig.engine()) {
		e.realRoomScripts = true;
		e.startUp();
		e._gameState.enableLight = 1;
		e.partMainSetExecuteAction(0, &VoskEngine::partMainExecuteAction);
	}
	Testing::TestHost &host() { return rig.host(); }
	// Runs the entry routine of `code` until a quit `after` ms from now, then makes the engine
	// ready for more: the room stays loaded, the code is `code` again.
	void enter(int16 code, uint32 after = 1) {
		host().events().addQuit(host().millis() + after);
		e._currentPart = code;
		e.runRoomScript(code / 10, false);
		resume(code);
	}
	void resume(int16 code) {
		Engine::resetQuitState();
		e._quitRequested = false;
		e._currentPart = code;
		memset(&e._input, 0, sizeof(e._input));
	}
	// Lets a line that was only started run to its end.
	void finishLines() {
		host().events().addQuit(host().millis() + 5000);
		e.waitForEndOfVoskDialogue(false, false);
	}
	bool hasObject(int object) const { return e._inventoryInfo[35 + object] != 0; }
	// The speech ids, or the sound effects, played since `from` sounds.
	Common::Array<int> playedSince(uint from, bool speech) {
		Common::Array<int> ids;
		const Common::Array<Testing::PlayedSound> &played = host().playedSounds();
		const int type = speech ? Audio::Mixer::kSpeechSoundType : Audio::Mixer::kSFXSoundType;
		for (uint i = from; i < played.size(); i++) {
			if (played[i].type != type)
				continue;
			for (int id = speech ? 0 : 1; id <= (speech ? 255 : 100); id++)
				if ((uint32)played[i].streamRate == (speech ? part0To9SpeechRate(id) : part0To9SoundRate(id)))
					ids.push_back(id);
		}
		return ids;
	}
	uint soundCount() { return host().playedSounds().size(); }
	VoskRig rig;
	FixtureEngine &e;
};

// What an action changes: a state byte, an area record's object or walk area, or a byte of the
// action data.
struct Change {
	enum Kind { kState, kObject, kWalkArea, kActionByte } kind;
	int index;
	int value;
};
Change state(int k, int v) {
	return { Change::kState, k, v };
}
Change object(int area, int o) {
	return { Change::kObject, area, o };
}
Change walkArea(int area, int a) {
	return { Change::kWalkArea, area, a };
}
Change actionByte(int at, int v) {
	return { Change::kActionByte, at, v };
}

struct ActionCase {
	int action;
	Common::Array<Change> before; // state bytes set before the room is entered
	Common::Array<int> speech;
	Common::Array<Change> after;
	int16 code;     // the room code left (-1: the entry code stays)
	int gained;     // an inventory object gained (0: none)
	int held;       // an inventory object held before (0: none), gone after when `lost`
	bool lost;
	Common::Array<int> sounds; // sound effects that must be among those played
};

void checkChange(FixtureEngine &e, const Change &c, const char *what, int action) {
	int got = 0;
	switch (c.kind) {
	case Change::kState: got = e._objectsState[c.index]; break;
	case Change::kObject: got = e._roomObjectAreasTable[c.index].object; break;
	case Change::kWalkArea: got = e._roomObjectAreasTable[c.index].area; break;
	case Change::kActionByte: got = e._roomActionsTable[c.index]; break;
	}
	EXPECT_EQ(got, c.value) << what << " action " << action << " kind " << c.kind << " index " << c.index;
}

void runActionCases(int16 entry, void (VoskEngine::*handler)(int), const Common::Array<ActionCase> &cases,
                    int version = 4, uint32 features = kFeatureSpeech) {
	for (const ActionCase &c : cases) {
		PartsRig r(version, features);
		FixtureEngine &e = r.e;
		for (const Change &b : c.before)
			e._objectsState[b.index] = (uint8)b.value;
		r.enter(entry);
		if (c.held)
			e.addObjectToInventory(c.held, 35 + c.held);
		const uint before = r.soundCount();
		(e.*handler)(c.action);
		const int16 code = e._currentPart;
		r.finishLines();
		EXPECT_EQ(r.playedSince(before, true), c.speech) << "action " << c.action;
		for (const Change &a : c.after)
			checkChange(e, a, "after", c.action);
		EXPECT_EQ(code, c.code < 0 ? entry : c.code) << "action " << c.action;
		if (c.gained) {
			EXPECT_TRUE(r.hasObject(c.gained)) << "action " << c.action;
		}
		if (c.held) {
			EXPECT_EQ(r.hasObject(c.held), !c.lost) << "action " << c.action;
		}
		const Common::Array<int> sounds = r.playedSince(before, false);
		for (int s : c.sounds) {
			bool found = false;
			for (int p : sounds)
				found |= p == s;
			EXPECT_TRUE(found) << "action " << c.action << " sound " << s;
		}
	}
}

// --- Part 0 ---

TEST(VoskPart0, Actions) {
	const Common::Array<ActionCase> cases = {
		{ 103, {}, { 95 }, {}, -1, 0, 0, false, {} },
		{ 101, {}, {}, { state(13, 1), actionByte(79, 7) }, -1, 0, 0, false, { 1 } },
		{ 101, { state(13, 1) }, {}, { state(13, 1) }, -1, 0, 0, false, {} },
		{ 102, { state(13, 1) }, {}, { state(13, 2), actionByte(79, 6) }, -1, 0, 0, false, { 2 } },
		{ 102, {}, {}, { state(13, 0), actionByte(79, 4) }, -1, 0, 0, false, {} },
		// Through the opening at the right, once.
		{ 104, { state(13, 1) }, {}, { state(13, 2), state(15, 1) }, 10, 0, 0, false, {} },
		{ 104, { state(13, 1), state(15, 1) }, { 101 }, { state(13, 1) }, -1, 0, 0, false, {} },
		{ 104, {}, {}, { state(15, 0) }, -1, 0, 0, false, {} },
		{ 106, {}, {}, { state(8, 1), actionByte(74, 7), object(13, kPart0DrawerOpen) }, -1, 0, 0, false, { 6 } },
		{ 107, { state(8, 1) }, {}, { state(8, 0), actionByte(74, 6), object(13, kPart0Drawer) }, -1, 0, 0, false, { 6 } },
		{ 108, {}, { 97 }, {}, -1, 0, 0, false, {} },
		{ 108, { state(8, 1) }, { 104 }, {}, -1, 0, 0, false, {} },
		{ 108, { state(8, 1), state(9, 1) }, { 105 }, {}, -1, 0, 0, false, {} },
		{ 109, { state(8, 1) }, {}, { state(9, 1), object(13, kPart0Drawer) }, -1, 6, 0, false, {} },
		{ 110, {}, {}, { state(10, 1), actionByte(76, 7), object(3, kPart0Closet) }, -1, 0, 0, false, { 3 } },
		{ 110, { state(10, 1) }, {}, { state(10, 1) }, -1, 0, 0, false, {} },
		{ 111, { state(10, 1), state(11, 1) }, {}, { state(10, 0), actionByte(76, 6), object(3, 5) }, -1, 0, 0, false, { 4 } },
		{ 112, {}, { 98 }, {}, -1, 0, 0, false, {} },
		{ 113, {}, { 99 }, {}, -1, 0, 0, false, {} },
		// Into the closet: it is opened first.
		{ 114, {}, {}, { state(10, 1) }, 24, 0, 0, false, { 3 } },
		{ 115, {}, { 100 }, {}, -1, 0, 0, false, {} },
		{ 116, {}, {}, { state(12, 1) }, -1, 5, 0, false, {} },
		{ 116, { state(12, 1) }, { 102 }, {}, -1, 0, 0, false, {} },
		{ 117, {}, {}, {}, 40, 0, 0, false, {} },
		{ 118, {}, { 106, 107 }, {}, -1, 0, 0, false, {} },
	};
	runActionCases(0, &VoskEngine::part0ExecuteAction, cases);
}

TEST(VoskPart0, TheFloppyEditionPlaysItsOwnSounds) {
	const Common::Array<ActionCase> cases = {
		{ 106, {}, {}, { state(8, 1) }, -1, 0, 0, false, { 5 } },
		{ 111, { state(10, 1) }, {}, { state(10, 0) }, -1, 0, 0, false, { 14 } },
	};
	runActionCases(0, &VoskEngine::part0ExecuteAction, cases, 3, kFeatureAdLib);
}

TEST(VoskPart0, EntriesAndWalkIns) {
	struct Case {
		int16 code;
		int version;
		uint32 features;
		int x, y;       // where the hero stands once he is in
		int music;      // the cue requested
		int remark;     // byte 14 afterwards
	};
	const Case cases[] = {
		{ 1, 4, kFeatureSpeech, 120, 136, 2, 1 }, // out of the closet, then a step forward
		{ 1, 3, kFeatureAdLib, 120, 131, 0, 1 },  // the floppy edition: he stays where he stepped out
		{ 0, 4, kFeatureSpeech, 125, 138, 2, 0 }, // up through the hole, then on into the room
		{ 0, 5, kFeatureAdLib, 125, 138, 3, 0 },  // the other editions start music 3 for the climb
		{ 0, 3, kFeatureAdLib, 145, 143, 3, 0 },  // version 3: he stays on the top step
	};
	for (const Case &c : cases) {
		PartsRig r(c.version, c.features);
		r.e._gameState.musicNum = 0;
		r.enter(c.code);
		const WalkData &w = r.e._walkData[r.e._walkDataLastIndex - 1 >= 0 ? r.e._walkDataLastIndex - 1 : 0];
		EXPECT_EQ(w.x, c.x) << c.code << " v" << c.version;
		EXPECT_EQ(w.y, c.y) << c.code << " v" << c.version;
		EXPECT_EQ(r.e._gameState.musicNum, c.music) << c.code << " v" << c.version;
		EXPECT_EQ(r.e._objectsState[14], c.remark) << c.code << " v" << c.version;
		// The closet has been opened for him to step out.
		EXPECT_EQ(r.e._objectsState[10], c.code == 1 ? 1 : 0);
		// The quit during the walk-in let it end, then faded the whole palette.
		for (byte v : r.host().palette())
			ASSERT_EQ(v, 0) << c.code << " v" << c.version;
	}
}

TEST(VoskPart0, UnlistedActionsAreFatalHereAndWarningsNextDoor) {
	PartsRig r;
	r.enter(1);
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part0ExecuteAction(119); }, "part0ExecuteAction unhandled action 119"));
	struct Case {
		void (VoskEngine::*handler)(int);
		int action;
		const char *message;
	};
	const Case cases[] = {
		{ &VoskEngine::part1ExecuteAction, 109, "part1ExecuteAction unhandled action 109" },
		{ &VoskEngine::part2ExecuteAction, 122, "part2ExecuteAction unhandled action 122" },
		{ &VoskEngine::part7ExecuteAction, 113, "part7ExecuteAction unhandled action 113" },
		{ &VoskEngine::part8ExecuteAction, 106, "part8ExecuteAction unhandled action 106" },
		{ &VoskEngine::part9ExecuteAction, 111, "part9ExecuteAction unhandled action 111" },
	};
	// The warning names the room's action resource and is told once for its file, however often
	// the object is clicked.
	const Common::String file = r.e.resourceFilePrefix(r.e._roomActionsId);
	for (const Case &c : cases) {
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		for (int click = 0; click < 3; click++)
			(r.e.*c.handler)(c.action);
		ASSERT_EQ(log.messages.size(), 1u) << c.message;
		EXPECT_EQ(log.messages[0],
		          file + Common::String::format("%s of action resource %d", c.message, r.e._roomActionsId));
		EXPECT_EQ(r.e._currentPart, 1);
	}
}

// The codes 0 to 100 the game's own table does not list (47, 49, 70 to 100) only warn, and the
// warning is told once for the room's action resource's file.
TEST(VoskPart0, UnlistedGlobalActionsAreToldOnceNamingTheActionResource) {
	PartsRig r;
	r.enter(1);
	ASSERT_NE(r.e._roomActionsId, 0);
	const Common::String file = r.e.resourceFilePrefix(r.e._roomActionsId);
	for (int code : { 47, 49, 70, 85, 100 }) {
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		for (int click = 0; click < 3; click++)
			r.e.partMainExecuteAction(code);
		ASSERT_EQ(log.messages.size(), 1u) << code;
		EXPECT_EQ(log.messages[0], file + Common::String::format("partMainExecuteAction() Unhandled action %d of action "
		                                                         "resource %d",
		                                                         code, r.e._roomActionsId));
		EXPECT_EQ(r.e._currentPart, 1) << code;
	}
}

// The game's action codes are below 200: a room's action resource that gives a higher one for a
// click (one holding another resource's bytes) is damaged, and the game ends naming it.
TEST(VoskPart0, AnActionCodePastTheGamesEndsTheGameNamingTheActionResource) {
	PartsRig r;
	r.enter(1);
	int x = 0, y = 0, object = 0;
	for (int i = 0; i < kRoomSize && !object; i++) {
		object = r.e._roomObjectAreasTable[r.e._roomMask[i]].object;
		x = i % kScreenWidth;
		y = i / kScreenWidth;
	}
	ASSERT_NE(object, 0);
	const int look = 4;
	const int at = r.e._roomDataOffsets[kObjectVerbsOffset] + 20 * object + 2 * look;
	for (int code : { 200, 255 }) {
		r.e._roomActionsTable[at] = (uint8)code;
		r.e._roomActionsTable[at + 1] = 0; // no walk: the action runs at the click
		r.e.clearAction(false);
		r.e._pendingAction.verb = look;
		r.e._cursorVisible = true;
		r.e._input.mouseX = (int16)x;
		r.e._input.mouseY = (int16)y;
		r.e._input.leftClick = 1;
		const Common::String told = Common::String::format(
		    "VOSK.TBL or VOSK.DAT: Action code %d of action resource %d is none of the game's", code, r.e._roomActionsId);
		EXPECT_TRUE(Testing::expectFatalError([&] { r.e.handleRoomInput(); }, told.c_str())) << code;
	}
}

// --- Part 1 ---

TEST(VoskPart1, ActionsAndTheWindowScene) {
	const Common::Array<ActionCase> cases = {
		{ 101, {}, { 131 }, {}, -1, 0, 0, false, {} }, { 102, {}, {}, {}, 20, 0, 0, false, {} },
		{ 103, {}, { 134 }, {}, -1, 0, 0, false, {} }, { 104, {}, { 135 }, {}, -1, 0, 0, false, {} },
		{ 105, {}, { 136 }, {}, -1, 0, 0, false, {} }, { 106, {}, { 137 }, {}, -1, 0, 0, false, {} },
		{ 107, {}, { 138 }, {}, -1, 0, 0, false, {} }, { 108, {}, { 139 }, {}, -1, 0, 0, false, {} },
	};
	runActionCases(10, &VoskEngine::part1ExecuteAction, cases);
	// Code 10: the window shuts behind the hero and he says so.
	PartsRig r;
	const uint before = r.soundCount();
	r.enter(10, 8000);
	EXPECT_EQ(r.playedSince(before, true), Common::Array<int>({ 132, 133 }));
	EXPECT_EQ(r.playedSince(before, false), Common::Array<int>({ 2 }));
	EXPECT_EQ(r.e._walkData[0].x, 108);
	EXPECT_EQ(r.e._walkData[0].scale, 40);
}

TEST(VoskPart1, TheScenesPassOnToPart2) {
	struct Case {
		int16 code, next;
	};
	const Case cases[] = { { 11, 22 }, { 12, 23 } };
	for (const Case &c : cases) {
		PartsRig r;
		// The dynamite scene left the verb panel black.
		memset(r.e._currentPalette, 0, sizeof(r.e._currentPalette));
		const uint32 frames = r.host().frameCount();
		r.e._currentPart = c.code;
		r.e.part1();
		EXPECT_EQ(r.e._currentPart, c.next) << c.code;
		// The room's own colours showed at once, without a fade-in.
		EXPECT_EQ(r.host().frame(frames + 1).palette[3 * kWall], roomPackPalette()[3 * kWall] * 4 + roomPackPalette()[3 * kWall] / 16)
		    << c.code;
		if (c.code != 12)
			continue;
		// The explosion shook the picture down by a row and back, and left it still.
		int shaken = 0, still = 0;
		for (uint32 n = frames + 1; n <= r.host().frameCount(); n++) {
			bool rowBlack = true;
			for (int x = 0; x < 320; x++)
				rowBlack &= r.host().frame(n).pixel(x, 0) == 0;
			(rowBlack ? shaken : still)++;
		}
		EXPECT_GE(shaken, 10);
		EXPECT_GE(still, 10);
		EXPECT_EQ(r.host().system().shakeY(), 0);
		EXPECT_EQ(r.playedSince(0, false), Common::Array<int>({ 79 }));
	}
}

// --- Part 2 ---

TEST(VoskPart2, Actions) {
	const Common::Array<ActionCase> cases = {
		{ 101, {}, {}, { state(16, 1), actionByte(252, 4) }, -1, 0, 0, false, { 7 } },
		{ 101, { state(16, 1) }, { 108 }, {}, -1, 0, 0, false, {} },
		{ 102, { state(16, 1) }, {}, { state(16, 0), actionByte(252, 6) }, -1, 0, 0, false, { 8 } },
		{ 102, {}, { 108 }, {}, -1, 0, 0, false, {} },
		// The crack, then the board: the wall's areas name what shows there now.
		{ 103, { state(21, 1) }, { 121 }, { state(20, 1), state(21, 0), object(13, 8), object(14, 8) }, -1, 0, 0, false, { 9 } },
		{ 104, { state(20, 1) }, { 122 }, { state(19, 1), state(20, 0), object(12, 7), object(13, 7), object(14, 7) }, -1, 0, 0,
		  false, { 10 } },
		{ 105, {}, { 115 }, { state(22, 1) }, -1, 0, 0, false, {} },
		{ 107, {}, {}, { state(17, 1), object(17, 4), object(19, 4) }, -1, 7, 0, false, {} },
		{ 109, {}, { 128, 129 }, {}, -1, 0, 0, false, {} },
		// The dynamite placed in the gap: the area names it.
		{ 113, { state(19, 1) }, {}, { state(23, 1), object(13, 8), actionByte(457, 32) }, -1, 0, 11, true, {} },
		{ 118, {}, {}, { state(24, 1) }, 11, 0, 0, false, {} },
		{ 118, { state(24, 1) }, { 124 }, {}, -1, 0, 0, false, {} },
		{ 119, {}, {}, {}, 1, 0, 0, false, {} },
		// No part plays room code 30: the hero stays.
		{ 120, {}, {}, {}, -1, 0, 0, false, {} },
		{ 121, {}, { 117 }, { state(25, 1) }, -1, 8, 0, false, {} },
		{ 121, { state(25, 1) }, { 130 }, {}, -1, 0, 0, false, {} },
	};
	runActionCases(21, &VoskEngine::part2ExecuteAction, cases);
}

TEST(VoskPart2, TheSearchOfTheTrunkHandsOutOneThingAfterAnother) {
	struct Case {
		Common::Array<Change> before;
		Common::Array<int> held;
		Common::Array<int> speech;
		Common::Array<int> heldAfter;
	};
	const Case cases[] = {
		{ {}, {}, { 108 }, {} },                                                     // the trunk shut
		{ { state(16, 1) }, {}, { 109, 110 }, {} },                                  // nothing noticed yet
		{ { state(16, 1), state(22, 1) }, {}, { 111 }, { 9 } },                      // the crowbar
		{ { state(16, 1), state(22, 1) }, { 9 }, { 109, 110 }, { 9 } },              // not before the crack is open
		{ { state(16, 1), state(20, 1) }, { 9 }, { 112 }, { 10 } },                  // the saw for the crowbar
		{ { state(16, 1), state(19, 0) }, { 10 }, { 109, 110 }, { 10 } },            // not before the gap
		{ { state(16, 1), state(19, 1) }, { 10 }, { 113 }, { 10, 11 } },             // the dynamite
		{ { state(16, 1), state(19, 1), state(23, 1) }, { 10 }, { 114 }, { 10 } },   // it is in the wall already
		{ { state(16, 1), state(19, 1) }, { 10, 11 }, { 114 }, { 10, 11 } },         // held already
	};
	for (const Case &c : cases) {
		PartsRig r;
		for (const Change &b : c.before)
			r.e._objectsState[b.index] = (uint8)b.value;
		r.enter(21);
		for (int o : c.held)
			r.e.addObjectToInventory(o, 35 + o);
		const uint before = r.soundCount();
		r.e.part2ExecuteAction(106);
		r.finishLines();
		EXPECT_EQ(r.playedSince(before, true), c.speech) << c.before.size() << " " << c.held.size();
		for (int o = 9; o <= 11; o++) {
			bool expected = false;
			for (int h : c.heldAfter)
				expected |= h == o;
			EXPECT_EQ(r.hasObject(o), expected) << "object " << o;
		}
	}
	// The full floppy editions have one line for the refusal.
	PartsRig floppy(2, kFeatureAdLib);
	floppy.e._objectsState[16] = 1;
	floppy.enter(21);
	floppy.e.part2ExecuteAction(106);
	EXPECT_EQ(floppy.e._dialogueTextsTable[0].num, 202);
	EXPECT_EQ(floppy.e._dialogueTextsTable[0].count, 2);
}

TEST(VoskPart2, TheGlobalActionTakesOverWhereTheDynamiteDecides) {
	struct Case {
		int action;
		uint8 placed;
	};
	const Case cases[] = { { 104, 1 }, { 117, 0 } };
	for (const Case &c : cases) {
		PartsRig r;
		r.e._objectsState[23] = c.placed;
		r.enter(21);
		const uint before = r.soundCount();
		r.e.part2ExecuteAction(c.action);
		r.finishLines();
		// The hero's remark about nothing (main texts 11 to 14), and the wall stays.
		const Common::Array<int> said = r.playedSince(before, true);
		ASSERT_EQ(said.size(), 1u) << c.action;
		EXPECT_GE(said[0], 11);
		EXPECT_LE(said[0], 14);
		EXPECT_EQ(r.e._objectsState[19], 0) << c.action;
		EXPECT_EQ(r.e._objectsState[23], c.placed) << c.action;
		EXPECT_EQ(r.e._currentPart, 21) << c.action;
	}
}

TEST(VoskPart2, TheDynamiteBlowsTheWallAndThePartsGoRound) {
	PartsRig r;
	FixtureEngine &e = r.e;
	e._objectsState[19] = 1;
	e._objectsState[23] = 1;
	r.enter(21);
	e.setVerbPanelColors();
	e.setInventoryPanelColors();
	memcpy(e._currentPalette, e._paletteBuffer, sizeof(e._currentPalette));
	const uint before = r.soundCount();
	e.part2ExecuteAction(117);
	EXPECT_EQ(e._currentPart, 12);
	EXPECT_EQ(r.playedSince(before, true), Common::Array<int>({ 125, 126 }));
	EXPECT_EQ(r.playedSince(before, false), Common::Array<int>({ 80 }));
	EXPECT_EQ(e._objectsState[18], 1);
	EXPECT_EQ(e._objectsState[19], 0);
	EXPECT_EQ(e._objectsState[23], 0);
	EXPECT_EQ(e._objectsState[11], 1); // part 0's closet floor is open now
	EXPECT_EQ(e._roomObjectAreasTable[9].object, kPart2Hole);
	EXPECT_EQ(e._roomObjectAreasTable[12].object, kPart2Hole);
	// The hero walked to the far corner and back to the wall.
	EXPECT_EQ(e._walkData[e._walkDataLastIndex - 1].x, 211);
	EXPECT_EQ(e._walkData[e._walkDataLastIndex - 1].y, 120);
	// The verb panel is black.
	for (int i = 240 * 3; i < 768; i++)
		ASSERT_EQ(e._currentPalette[i], 0) << i;
	// Part 1's explosion, then part 2 again with the hero getting up and the panel back.
	e.part1();
	EXPECT_EQ(e._currentPart, 23);
	const uint lines = r.soundCount();
	r.enter(23, 12000);
	EXPECT_EQ(r.playedSince(lines, true), Common::Array<int>({ 127 }));
	EXPECT_EQ(e._walkData[0].x, 215);
}

TEST(VoskPart2, EntriesAndTheFadeWhenLeaving) {
	struct Case {
		int16 code;
		uint8 byte24;
		int x, y, facing;
		int16 codeAfter;
		Common::Array<int> speech;
	};
	const Case cases[] = {
		{ 20, 0, 57, 117, 2, 20, {} },      // in through the window
		{ 21, 0, 300, 136, 4, 21, {} },
		{ 22, 1, 49, 118, 1, 22, { 124 } }, // after the pigeons: action 118 says its line
		{ 24, 0, 211, 120, 3, 24, {} },     // from the closet
	};
	for (const Case &c : cases) {
		PartsRig r;
		r.e._objectsState[24] = c.byte24;
		const uint before = r.soundCount();
		r.enter(c.code, 5000);
		const WalkData &w = r.e._walkData[0];
		EXPECT_EQ(w.x, c.x) << c.code;
		EXPECT_EQ(w.y, c.y) << c.code;
		EXPECT_EQ(w.facing, c.facing) << c.code;
		EXPECT_EQ(r.playedSince(before, true), c.speech) << c.code;
	}
	// Code 22 with byte 24 clear goes on to the pigeons at once, without a fade.
	PartsRig r;
	r.e._currentPart = 22;
	r.e.part2();
	EXPECT_EQ(r.e._currentPart, 11);
	EXPECT_EQ(memcmp(r.e._currentPalette, r.e._paletteBuffer, 624), 0);
}

// --- Part 7 ---

TEST(VoskPart7, Actions) {
	const Common::Array<ActionCase> cases = {
		{ 101, {}, { 140 }, {}, -1, 0, 0, false, {} },
		{ 102, {}, { 141 }, {}, -1, 0, 0, false, {} },
		{ 103, {}, {}, { state(26, 1), actionByte(146, 7), actionByte(297, 109) }, -1, 0, 0, false, { 13 } },
		{ 103, { state(26, 1) }, { 19 }, { state(26, 1) }, -1, 0, 0, false, {} },
		{ 104, { state(26, 1) }, {}, { state(26, 0), actionByte(146, 6) }, -1, 0, 0, false, { 14 } },
		{ 104, {}, { 23 }, {}, -1, 0, 0, false, {} },
		{ 105, {}, {}, { state(27, 1), actionByte(147, 7) }, -1, 0, 0, false, { 13 } },
		{ 106, { state(27, 1) }, {}, { state(27, 0), actionByte(147, 6) }, -1, 0, 0, false, { 14 } },
		{ 106, {}, { 23 }, {}, -1, 0, 0, false, {} },
		{ 107, {}, { 142 }, {}, -1, 0, 0, false, {} },
		{ 109, {}, { 146 }, {}, -1, 0, 0, false, {} },
		{ 110, {}, {}, {}, 101, 0, 0, false, {} },
		// The doors lead on only while open; door 1's floor is walkable for the walk through it.
		{ 111, {}, {}, { walkArea(11, 0) }, -1, 0, 0, false, {} },
		{ 111, { state(26, 1) }, {}, { walkArea(11, 3), walkArea(12, 3), walkArea(13, 3) }, 80, 0, 0, false, {} },
		{ 112, {}, {}, {}, -1, 0, 0, false, {} },
		{ 112, { state(27, 1) }, {}, {}, 90, 0, 0, false, {} },
	};
	runActionCases(71, &VoskEngine::part7ExecuteAction, cases);
	// Action 108: one of three remarks.
	PartsRig r;
	r.enter(71);
	const uint before = r.soundCount();
	r.e.part7ExecuteAction(108);
	const Common::Array<int> said = r.playedSince(before, true);
	EXPECT_TRUE(said == Common::Array<int>({ 143, 144, 145 }) || said == Common::Array<int>({ 147 }) ||
	            said == Common::Array<int>({ 148, 149, 150, 151, 152 }));
}

TEST(VoskPart7, EntriesByTheStairsAndTheDoors) {
	struct Case {
		int16 code;
		int version;
		uint32 features;
		bool seen;
		int x, y;
		Common::Array<int> speech;
	};
	const Case cases[] = {
		{ 70, 5, kFeatureSpeech, false, 180, 129, { 144, 145 } }, // the first arrival, with his remark
		{ 70, 5, kFeatureSpeech, true, 129, 138, {} },
		{ 70, 4, kFeatureSpeech, false, 129, 138, {} },
		{ 70, 3, kFeatureAdLib, false, 109, 143, {} }, // he stays on the top step
		{ 71, 4, kFeatureSpeech, false, 78, 114, {} },
		{ 72, 4, kFeatureSpeech, false, 153, 116, {} },
	};
	for (const Case &c : cases) {
		PartsRig r(c.version, c.features);
		r.e._part7EntranceSeen = c.seen;
		const uint before = r.soundCount();
		r.enter(c.code, 8000);
		const WalkData &w = r.e._walkData[r.e._walkDataLastIndex > 0 ? r.e._walkDataLastIndex - 1 : 0];
		EXPECT_EQ(w.x, c.x) << c.code << " v" << c.version;
		EXPECT_EQ(w.y, c.y) << c.code << " v" << c.version;
		EXPECT_EQ(r.playedSince(before, true), c.speech) << c.code << " v" << c.version;
		EXPECT_EQ(r.e._part7EntranceSeen, c.seen || (c.version == 5 && c.code == 70));
		// The floor before door 1 is not walkable.
		EXPECT_EQ(r.e._roomObjectAreasTable[12].area, 0);
	}
}

TEST(VoskPart7, QuittingAndLeavingFadeOnlyTheRoomColours) {
	for (int16 leave : { 255, 101 }) {
		PartsRig r;
		r.e.setInventoryPanelColors();
		r.e.setVerbPanelColors();
		r.e._currentPart = 71;
		if (leave == 101)
			r.host().events().addClick(1500, kPart7StairsSpot.x, kPart7StairsSpot.y);
		r.host().events().addQuit(9000);
		r.e.part7();
		EXPECT_EQ(r.e._currentPart, leave);
		const Common::Array<byte> pal = r.host().palette();
		for (int i = 0; i < 208 * 3; i++)
			ASSERT_EQ(pal[i], 0) << i;
		bool panels = false;
		for (int i = 208 * 3; i < 768; i++)
			panels |= pal[i] != 0;
		EXPECT_TRUE(panels) << leave;
	}
}

// The dean's and the secretary's offices fade every colour, the panels' too, when the game quits.
TEST(VoskParts8And9, AQuitFadesTheWholePalette) {
	for (int16 code : { 80, 90 }) {
		PartsRig r;
		r.e.setInventoryPanelColors();
		r.e.setVerbPanelColors();
		r.e._currentPart = code;
		r.host().events().addQuit(r.host().millis() + 9000);
		r.e.runRoomScript(code / 10, false);
		EXPECT_EQ(r.e._currentPart, 255);
		const Common::Array<byte> pal = r.host().palette();
		for (int i = 0; i < 768; i++)
			ASSERT_EQ(pal[i], 0) << code << " byte " << i;
	}
}

// --- Part 8 ---

TEST(VoskPart8, Actions) {
	const Common::Array<ActionCase> cases = {
		{ 102, {}, { 153 }, {}, -1, 0, 0, false, {} },
		{ 104, {}, { 154 }, {}, -1, 0, 0, false, {} },
		{ 104, { state(29, 1) }, { 168 }, {}, -1, 0, 0, false, {} },
		{ 105, { state(29, 1) }, {}, { state(31, 1), object(8, 0) }, -1, 15, 0, false, {} },
		{ 107, {}, { 155 }, {}, -1, 0, 0, false, {} },
		{ 108, {}, { 159 }, {}, -1, 0, 0, false, {} },
		{ 108, { state(29, 1), state(32, 1) }, { 170 }, {}, -1, 0, 0, false, {} },
		{ 109, {}, { 160 }, {}, -1, 0, 0, false, {} },
		{ 109, { state(29, 1) }, {}, { state(28, 1) }, -1, 13, 0, false, {} },
		{ 109, { state(29, 1), state(28, 1) }, { 161 }, {}, -1, 0, 0, false, {} },
		{ 110, {}, { 156 }, {}, -1, 0, 0, false, {} },
		{ 111, {}, { 157 }, {}, -1, 0, 0, false, {} },
		{ 112, {}, {}, { state(26, 1), actionByte(150, 7) }, -1, 0, 0, false, { 13 } },
		{ 112, { state(26, 1) }, { 19 }, {}, -1, 0, 0, false, {} },
		{ 113, { state(26, 1) }, {}, { state(26, 0), actionByte(150, 6) }, -1, 0, 0, false, { 14 } },
		// The dean's desk: his newspaper can be taken once he sleeps; a later part clears both.
		{ 102, { state(29, 1) }, { 153 }, { object(8, kPart8Newspaper), actionByte(146, 4) }, -1, 0, 0, false, {} },
		{ 102, { state(111, 1) }, { 153 }, { object(7, 0), object(8, 0) }, -1, 0, 0, false, {} },
		// Talking with the door open: only his two lines.
		{ 103, { state(26, 1) }, { 166, 167 }, {}, -1, 0, 0, false, {} },
		{ 103, { state(29, 1) }, { 169 }, {}, -1, 0, 0, false, {} },
		// The bottle: refused in state 1, not wanted once he sleeps.
		{ 114, { state(0, 1) }, { 171 }, { state(30, 0) }, -1, 0, 23, false, {} },
		{ 114, { state(29, 1) }, { 172 }, { state(30, 0) }, -1, 0, 23, false, {} },
		{ 114, {}, { 158, 162, 163, 164, 165 }, { state(30, 1) }, -1, 0, 23, true, { 63 } },
		{ 114, { state(0, 2) }, { 158, 162, 163, 164, 165 }, { state(30, 2) }, -1, 0, 23, true, {} },
	};
	runActionCases(80, &VoskEngine::part8ExecuteAction, cases);
}

TEST(VoskPart8, LeavingAfterTheBottle) {
	struct Case {
		int version;
		uint32 features;
		Common::Array<Change> before;
		Common::Array<Change> after;
		Common::Array<int> sounds;
	};
	const Case cases[] = {
		// Without the bottle nothing happens.
		{ 4, kFeatureSpeech, { state(26, 1) }, { state(41, 0), state(29, 0) }, {} },
		{ 4, kFeatureSpeech, { state(26, 1), state(30, 1) }, { state(41, 1), state(29, 0), state(30, 0) }, { 77 } },
		{ 4, kFeatureSpeech, { state(26, 1), state(30, 2) }, { state(41, 1), state(29, 1), state(30, 0) }, { 77, 61, 15 } },
		// The second bottle: no sound, byte 42 moves on.
		{ 4, kFeatureSpeech, { state(26, 1), state(30, 1), state(42, 1) }, { state(42, 2), state(41, 0) }, {} },
		{ 3, kFeatureAdLib, { state(26, 1), state(30, 1) }, { state(41, 1) }, { 16 } },
	};
	for (const Case &c : cases) {
		PartsRig r(c.version, c.features);
		for (const Change &b : c.before)
			r.e._objectsState[b.index] = (uint8)b.value;
		r.enter(80);
		const uint before = r.soundCount();
		r.e.part8ExecuteAction(101);
		EXPECT_EQ(r.e._currentPart, 71);
		for (const Change &a : c.after)
			checkChange(r.e, a, "after", 101);
		EXPECT_EQ(r.playedSince(before, false), c.sounds) << c.before.size();
		// The doorway has been walkable for the walk out.
		EXPECT_EQ(r.e._roomObjectAreasTable[10].area, 4);
	}
	// With the door shut he stays.
	PartsRig r;
	r.enter(80);
	r.e.part8ExecuteAction(101);
	EXPECT_EQ(r.e._currentPart, 80);
	EXPECT_EQ(r.e._roomObjectAreasTable[10].area, 0);
}

TEST(VoskPart8, TheDeanTalksAndIsReopenedAfterALoad) {
	{
		PartsRig r;
		FixtureEngine &e = r.e;
		r.enter(80);
		const uint before = r.soundCount();
		r.host().events().addClick(r.host().millis() + 2000, 100, 145);
		e.part8ExecuteAction(103);
		EXPECT_EQ(r.playedSince(before, true), Common::Array<int>({ kDeanQuestionSpeech, kDeanReplySpeech }));
		EXPECT_EQ(e._gameState.dialogueData[0], 0);
		EXPECT_EQ(e._updateDialogue, nullptr);
	}
	// Saved while he talks: loading reopens the conversation.
	Common::Array<byte> game;
	{
		PartsRig saved;
		saved.enter(80);
		saved.host().events().addQuit(saved.host().millis() + 1500);
		saved.e.loadDialogueData(kDeanConversation);
		saved.e.handleDialogue(78, 75, 26, 58, 0, true, 1);
		ASSERT_EQ(saved.e._gameState.activeDialogue, 1);
		saved.resume(80); // the quit only stopped the test's run
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		ASSERT_EQ(saved.e.saveGameStream(&out).getCode(), Common::kNoError);
		game = Common::Array<byte>(out.getData(), out.size());
	}
	PartsRig loaded;
	Common::MemoryReadStream in(game.data(), game.size());
	ASSERT_EQ(loaded.e.loadGameStream(&in).getCode(), Common::kNoError);
	ASSERT_EQ(loaded.e._currentPart, 80);
	const uint lines = loaded.soundCount();
	loaded.host().events().addClick(loaded.host().millis() + 2000, 100, 145);
	loaded.host().events().addQuit(loaded.host().millis() + 9000);
	loaded.e.part8();
	EXPECT_EQ(loaded.playedSince(lines, true), Common::Array<int>({ kDeanQuestionSpeech, kDeanReplySpeech }));
	EXPECT_FALSE(loaded.e._gameLoaded);
}

TEST(VoskPart8, TheIntercomCallsTheSecretaryAwayInHerOwnRoom) {
	PartsRig r;
	FixtureEngine &e = r.e;
	e._objectsState[29] = 1; // the dean has passed out
	e._objectsState[27] = 1; // her door stood open
	r.enter(80);
	const uint before = r.soundCount();
	r.host().events().addClick(r.host().millis() + 2000, 100, 145);
	const bool saveAllowed = e._saveAllowed;
	e.part8ExecuteAction(108);
	EXPECT_EQ(e._currentPart, 80);
	EXPECT_EQ(e._objectsState[32], 1);
	EXPECT_EQ(e._objectsState[35], 1);
	EXPECT_EQ(e._objectsState[27], 0);
	EXPECT_EQ(e._saveAllowed, saveAllowed);
	EXPECT_EQ(memcmp(e._roomDataOffsets, PART_08_ROOM_DATA_OFFSETS, sizeof(e._roomDataOffsets)), 0);
	EXPECT_EQ(r.playedSince(before, true), Common::Array<int>({ kIntercomSpeech, 254 }));
	// Part 8's room is back: its action data and its areas.
	EXPECT_EQ(e._roomActionsTable[150], 6);
	EXPECT_EQ(e._roomObjectAreasTable[8].object, kPart8Newspaper);
	// A second call: she has gone.
	e.part8ExecuteAction(108);
	r.finishLines();
	EXPECT_EQ(e._dialogueTextsTable[0].num, 224);
}

// --- Part 9 ---

TEST(VoskPart9, Actions) {
	const Common::Array<ActionCase> cases = {
		{ 101, {}, { 248 }, {}, -1, 0, 0, false, {} },
		{ 101, { state(35, 1) }, { 249, 250, 251 }, { state(37, 1) }, -1, 0, 0, false, {} },
		{ 101, { state(35, 1), state(37, 1) }, { 253 }, {}, -1, 0, 0, false, {} },
		{ 102, {}, { 234 }, {}, -1, 0, 0, false, {} },
		{ 104, {}, { 235 }, {}, -1, 0, 0, false, {} },
		{ 105, {}, { 236 }, {}, -1, 0, 0, false, {} },
		{ 105, { state(34, 1) }, { 246 }, {}, -1, 0, 0, false, {} },
		{ 105, { state(34, 1), state(36, 1) }, { 247 }, {}, -1, 0, 0, false, {} },
		// The closet: not while she watches; tried, it stays shut; opened with action 115.
		{ 106, {}, { 243 }, { state(34, 0) }, -1, 0, 0, false, {} },
		{ 106, { state(35, 1) }, { 242 }, { state(34, 0) }, -1, 0, 0, false, { 49 } },
		{ 115, { state(35, 1) }, { 241 }, { state(34, 1), object(4, kPart9Costume) }, -1, 0, 0, false, {} },
		{ 107, { state(34, 1) }, { 245 }, {}, -1, 0, 0, false, {} },
		{ 108, {}, { 237, 238 }, {}, -1, 0, 0, false, {} },
		{ 109, {}, { 244 }, {}, -1, 0, 0, false, {} },
		{ 109, { state(35, 1) }, { 252 }, {}, -1, 0, 0, false, {} },
		{ 110, { state(34, 1), state(35, 1) }, {}, { state(36, 1), object(4, kPart9Closet) }, -1, 14, 0, false, {} },
		{ 112, {}, { 240 }, {}, -1, 0, 0, false, {} },
		{ 113, {}, {}, { state(27, 1), actionByte(150, 7) }, -1, 0, 0, false, { 13 } },
		{ 114, { state(27, 1) }, {}, { state(27, 0), actionByte(150, 6) }, -1, 0, 0, false, { 14 } },
		{ 116, {}, {}, {}, -1, 0, 0, false, {} },
		{ 116, { state(27, 1) }, {}, {}, 72, 0, 0, false, {} },
	};
	runActionCases(90, &VoskEngine::part9ExecuteAction, cases);
}

TEST(VoskPart9, TheRoomWithAndWithoutTheSecretary) {
	for (uint8 gone = 0; gone <= 1; gone++) {
		PartsRig r;
		r.e._objectsState[35] = gone;
		r.enter(90);
		EXPECT_EQ(r.e._roomObjectAreasTable[6].object, gone ? 0 : kPart9Secretary);
		EXPECT_EQ(r.e._roomObjectAreasTable[15].object, gone ? 0 : kPart9Secretary);
		EXPECT_EQ(r.e._roomObjectAreasTable[15].area, 0);
		EXPECT_EQ(r.e._roomActionsTable[151], gone ? 181 : part9Actions().bytes()[151]);
		EXPECT_EQ(r.e._roomActionsTable[207], gone ? 35 : part9Actions().bytes()[207]);
		EXPECT_EQ(r.e._walkData[0].x, 206);
		EXPECT_EQ(r.e._walkData[0].y, 109);
		EXPECT_EQ(r.e._updateRoomBackground, nullptr); // emptied on leaving
	}
}

TEST(VoskPart9, TheSecretaryTalksAndLooksUpTheFile) {
	PartsRig r;
	FixtureEngine &e = r.e;
	r.enter(90);
	const uint before = r.soundCount();
	r.host().events().addClick(r.host().millis() + 2000, 100, 145);
	e.part9ExecuteAction(103);
	EXPECT_EQ(r.playedSince(before, true), Common::Array<int>({ kSecretaryQuestionSpeech, kSecretaryReplySpeech }));
	EXPECT_EQ(e._gameState.dialogueData[0], 0);
	// Her conversation colour lies above the 6-bit range: its components are taken as 63.
	e.setPaletteColor(250, 0, 90, 65);
	const Common::Array<byte> pal = r.host().palette();
	EXPECT_EQ(pal[250 * 3 + 1], 255);
	EXPECT_EQ(pal[250 * 3 + 2], 255);
	// Looking up the file (replies 98 and 101 of her conversation) ends on its last picture.
	e.part9SecretarySearchesFile();
	EXPECT_EQ(e._screenVGA[30741 + 10], e._animData[1400 + 2491 * 8 + 10]);
}

// --- Part 6's conversation ---

TEST(VoskPart6, ThePhotographerConversationReopensAfterALoad) {
	VoskFixture f;
	f.startupResources(4, roomPackTexts());
	addRoomPack(f);
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), f);
	FixtureEngine &e = rig.engine();
	e.realRoomScripts = true;
	e.startUp();
	e._gameState.enableLight = 1;
	e._objectsState[61] = e._objectsState[62] = e._objectsState[63] = 1;
	e._currentPart = 61;
	// Saved during the conversation, then loaded: part 6 reopens it and the player picks.
	e._gameLoaded = false;
	e.loadDialogueData(233);
	rig.host().events().addQuit(rig.host().millis() + 1500);
	e.handleDialogue(170, 69, 55, 37, 63, true, 1);
	ASSERT_EQ(e._gameState.activeDialogue, 1);
	// The quit only stopped the test's run.
	Engine::resetQuitState();
	e._quitRequested = false;
	e._currentPart = 61;
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	ASSERT_EQ(e.saveGameStream(&out).getCode(), Common::kNoError);
	Common::MemoryReadStream in(out.getData(), out.size());
	ASSERT_EQ(e.loadGameStream(&in).getCode(), Common::kNoError);
	rig.host().events().addClick(rig.host().millis() + 2000, 100, 145);
	rig.host().events().addQuit(rig.host().millis() + 9000);
	e.part6();
	EXPECT_EQ(e._gameState.dialogueData[0], 0); // the question was asked
	EXPECT_EQ(e._updateDialogue, nullptr);
}

// --- The console ---

TEST(VoskParts, TheConsoleRunsOnlyTheCodesAPartLists) {
	struct Case {
		int16 code;
		int action;
		bool accepted;
	};
	const Case cases[] = {
		{ 1, 118, true },  { 1, 119, false }, // part 0 stops on a code it does not list
		{ 0, 101, true },  { 12, 150, true },  // part 1 only warns
		{ 80, 106, true }, { 61, 108, true },  { 61, 109, false }, { 50, 106, false },
		{ 40, 106, true }, { 40, 107, false }, { 1, 100, true },   // global codes are always run
	};
	for (const Case &c : cases) {
		PartsRig r;
		r.e._currentPart = c.code;
		r.e.partMainSetExecuteAction(1, &VoskEngine::part0ExecuteAction);
		EXPECT_EQ(r.e.debugCanExecuteAction(c.action), c.accepted) << c.code << " " << c.action;
	}
}

} // End of anonymous namespace

