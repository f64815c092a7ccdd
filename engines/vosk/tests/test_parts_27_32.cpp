// Game parts 27 (the lockers), 28 (Aveline's desk), 31 (the upper landing) and 32 (the
// astronomy laboratory) on the room pack.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "common/memstream.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/room_pack.h"
#include "fixtures/room_pack_27_32.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// The fixtures of the floppy edition and of the others, built once.
const VoskFixture &partsFixture(int version) {
	static VoskFixture fixtures[2];
	static bool built[2] = { false, false };
	const int k = version == 3 ? 1 : 0;
	if (!built[k]) {
		fixtures[k].startupResources(version, roomPackTexts());
		addRoomPack(fixtures[k]);
		addRoomPack27To32(fixtures[k], version == 3);
		built[k] = true;
	}
	return fixtures[k];
}

// An engine gone through start-up on the room pack, playing its own room scripts; version 3 is
// the floppy edition.
struct PartsRig {
	explicit PartsRig(int version = 4)
	    : rig(VoskFixture::description(version, version == 3 ? kFeatureAdLib : kFeatureSpeech), partsFixture(version)),
	      e(rig.engine()) {
		e.realRoomScripts = true;
		e.startUp();
		e._gameState.enableLight = 1;
	}
	// Runs the entry routine of `code` until the quit at quitAt (host time from now), then makes
	// the engine ready for more: the room stays loaded, the code is `code` again.
	void enter(int16 code, uint32 quitAfter = 500) {
		rig.host().events().addQuit(rig.host().millis() + quitAfter);
		e._currentPart = code;
		e.runRoomScript(code / 10, e._gameVersion == 3);
		resume(code);
	}
	void resume(int16 code) {
		rig.host().events().clear();
		Engine::resetQuitState();
		e._quitRequested = false;
		e._currentPart = code;
		memset(&e._input, 0, sizeof(e._input));
	}
	// Runs an action and lets a line that was only started run to its end; answers the speech
	// ids of the lines spoken meanwhile.
	Common::Array<int> act(void (VoskEngine::*handler)(int), int action) {
		const uint before = rig.host().playedSounds().size();
		(e.*handler)(action);
		const int16 left = e._currentPart;
		rig.host().events().addQuit(rig.host().millis() + 5000);
		e.waitForEndOfVoskDialogue(false, false);
		resume(left);
		return speechSince(before);
	}
	Common::Array<int> speechSince(uint from) {
		Common::Array<int> ids;
		const Common::Array<Testing::PlayedSound> &played = rig.host().playedSounds();
		for (uint i = from; i < played.size(); i++)
			if (played[i].type == Audio::Mixer::kSpeechSoundType)
				for (int id = 800; id <= 1300; id++)
					if (parts27To32SpeechKnown(id) && (uint32)played[i].streamRate == parts27To32SpeechRate(id))
						ids.push_back(id);
		return ids;
	}
	bool hasObject(int object) const {
		for (int i = 0; i < e._inventoryInfo[73]; i++)
			if (e._inventoryInfo[i] == object)
				return true;
		return false;
	}
	// Saves the game, then goes elsewhere with a state byte cleared, and loads the save back:
	// the engine is ready to enter the saved room.
	void saveAndLoad(int16 elsewhere, int stateByte) {
		Common::MemoryWriteStreamDynamic saved(DisposeAfterUse::YES);
		ASSERT_EQ(e.saveGameStream(&saved).getCode(), Common::kNoError);
		const int16 code = e._currentPart;
		e._currentPart = elsewhere;
		e._objectsState[stateByte] = 0;
		Common::MemoryReadStream in(saved.getData(), saved.size());
		ASSERT_EQ(e.loadGameStream(&in).getCode(), Common::kNoError);
		ASSERT_TRUE(e._gameLoaded);
		ASSERT_EQ(e._currentPart, code);
	}
	// Where the hero stands after a walk.
	const WalkData &hero() const { return e._walkData[e._walkDataLastIndex - 1]; }
	// Runs the entry routine of `code` with a click at `click` after clickAfter ms, until the
	// code leaves the part or the quit after quitAfter ms.
	void play(int16 code, ScreenPoint click, uint32 clickAfter, uint32 quitAfter) {
		rig.host().events().addClick(rig.host().millis() + clickAfter, click.x, click.y);
		rig.host().events().addQuit(rig.host().millis() + quitAfter);
		e._currentPart = code;
		e.runRoomScript(code / 10, e._gameVersion == 3);
	}
	uint8 objectAt(ScreenPoint p) const { return e._roomObjectAreasTable[e._roomMask[p.y * 320 + p.x]].object; }
	VoskRig rig;
	FixtureEngine &e;
};

// --- Game part 27 ---

TEST(VoskLockers, Actions) {
	struct Case {
		int action;
		uint8 knows, open, examined, bottleUsed; // bytes 5, 84, 85, 42
		bool bottle, flask;                      // carried before
		Common::Array<int> speech;
		int globalText;                          // the global answer's text, 0: none
		int16 code;
		uint8 knowsAfter, openAfter, examinedAfter, flaskIn; // bytes 5, 84, 85, 107
		bool bottleAfter, flaskAfter;
	};
	const Case cases[] = {
		{ 101, 0, 0, 0, 0, false, false, {}, 0, 211, 0, 0, 0, 0, false, false },
		{ 113, 0, 0, 0, 0, false, false, {}, 0, 150, 0, 0, 0, 0, false, false },
		{ 102, 0, 0, 0, 0, false, false, { 1173 }, 0, 270, 0, 0, 1, 0, false, false },
		{ 102, 0, 0, 1, 0, false, false, { 1162 }, 0, 270, 0, 0, 1, 0, false, false },
		{ 103, 0, 0, 0, 0, false, false, { 1163 }, 0, 270, 0, 0, 0, 0, false, false },
		{ 104, 0, 0, 0, 0, false, false, { 1164 }, 0, 270, 0, 0, 0, 0, false, false },
		{ 105, 0, 0, 0, 0, false, false, { 1165 }, 0, 270, 0, 0, 0, 0, false, false },
		{ 109, 0, 0, 0, 0, false, false, { 1172 }, 0, 270, 0, 0, 0, 0, false, false },
		{ 111, 0, 0, 0, 0, false, false, { 1174 }, 0, 270, 0, 0, 0, 0, false, false },
		{ 112, 0, 0, 0, 0, false, false, { 1176 }, 0, 270, 0, 0, 0, 0, false, false },
		// Dorrin's locker: locked until the hero knows how; the first opening is explained.
		{ 106, 0, 0, 1, 0, false, false, { 1166 }, 0, 270, 0, 0, 1, 0, false, false },
		{ 106, 1, 0, 1, 0, false, false, { 1169 }, 0, 270, 2, 1, 1, 0, false, false },
		{ 106, 2, 0, 1, 0, false, false, {}, 0, 270, 2, 1, 1, 0, false, false },
		{ 106, 2, 1, 1, 0, false, false, {}, 19, 270, 2, 1, 1, 0, false, false },
		{ 107, 2, 1, 1, 0, false, false, {}, 0, 270, 2, 0, 1, 0, false, false },
		{ 107, 2, 0, 1, 0, false, false, {}, 23, 270, 2, 0, 1, 0, false, false },
		// The bottle, once, and not when it has been used up; the flask goes in.
		{ 108, 2, 1, 1, 0, false, false, { 1167 }, 0, 270, 2, 1, 1, 0, true, false },
		{ 108, 2, 1, 1, 0, true, false, { 1168 }, 0, 270, 2, 1, 1, 0, true, false },
		{ 108, 2, 1, 1, 2, false, false, { 1168 }, 0, 270, 2, 1, 1, 0, false, false },
		{ 110, 2, 1, 1, 0, false, true, { 1170, 1171 }, 0, 270, 2, 1, 1, 1, false, false },
	};
	PartsRig r;
	FixtureEngine &e = r.e;
	r.enter(270);
	for (const Case &c : cases) {
		r.resume(270);
		e._objectsState[5] = c.knows;
		e._objectsState[84] = c.open;
		e._objectsState[85] = c.examined;
		e._objectsState[42] = c.bottleUsed;
		e._objectsState[107] = 0;
		e.removeInventoryEntry(58);
		e.removeInventoryEntry(55);
		e.part27ApplyObjectState(255);
		if (c.bottle)
			e.addObjectToInventory(23, 58);
		if (c.flask)
			e.addObjectToInventory(20, 55);
		e._dialogueTextsTable[0].num = 0;
		const Common::Array<int> speech = r.act(&VoskEngine::part27ExecuteAction, c.action);
		const Common::String what = Common::String::format("action %d, bytes %d %d", c.action, c.knows, c.open);
		EXPECT_EQ(speech, c.speech) << what.c_str();
		if (c.globalText) {
			EXPECT_EQ(e._dialogueTextsTable[0].num, c.globalText) << what.c_str();
		}
		EXPECT_EQ(e._currentPart, c.code) << what.c_str();
		EXPECT_EQ(e._objectsState[5], c.knowsAfter) << what.c_str();
		EXPECT_EQ(e._objectsState[84], c.openAfter) << what.c_str();
		EXPECT_EQ(e._objectsState[85], c.examinedAfter) << what.c_str();
		EXPECT_EQ(e._objectsState[107], c.flaskIn) << what.c_str();
		EXPECT_EQ(r.hasObject(23), c.bottleAfter) << what.c_str();
		EXPECT_EQ(r.hasObject(20), c.flaskAfter) << what.c_str();
	}
}

TEST(VoskLockers, TheLockerBecomesAnObjectOnceTheRowIsExaminedAndShowsItsDoor) {
	struct Edition {
		int version;
		ScreenPoint locker, row;
		int doorRoom; // the room layer's byte of the door picture's top left
		uint8 defaultVerbByte;
	};
	const Edition editions[] = { { 4, kPart27LockerSpot, kPart27RowSpot, 68 * 320 + 56, 3 },
		                         { 3, kPart27FloppyLockerSpot, kPart27FloppyRowSpot, 60 * 320 + 197, 3 } };
	for (const Edition &ed : editions) {
		PartsRig r(ed.version);
		FixtureEngine &e = r.e;
		e._objectsState[5] = 2;
		r.enter(270);
		EXPECT_EQ(r.objectAt(ed.locker), kPart27Lockers) << ed.version;
		EXPECT_EQ(r.objectAt(ed.row), kPart27Lockers) << ed.version;
		const auto handler = ed.version == 3 ? &VoskEngine::part27FloppyExecuteAction : &VoskEngine::part27ExecuteAction;
		r.act(handler, 102);
		EXPECT_EQ(r.objectAt(ed.locker), kPart27Locker) << ed.version;
		EXPECT_EQ(r.objectAt(ed.row), kPart27Locker) << ed.version;
		EXPECT_EQ(e._roomActionsTable[ed.defaultVerbByte], 6) << ed.version;
		const uint8 closedPixel = e._roomImage[ed.doorRoom + 10 * 320 + 5];
		r.act(handler, 106);
		EXPECT_EQ(e._objectsState[84], 1) << ed.version;
		EXPECT_EQ(r.objectAt(ed.locker), kPart27OpenLocker) << ed.version;
		EXPECT_EQ(e._roomActionsTable[ed.defaultVerbByte], 7) << ed.version;
		// The open door is laid into the room, and the last frame on the screen shows it open.
		EXPECT_NE(e._roomImage[ed.doorRoom + 10 * 320 + 5], closedPixel) << ed.version;
		EXPECT_EQ(e._screenVGA[ed.doorRoom + 10 * 320 + 5], e._roomImage[ed.doorRoom + 10 * 320 + 5]) << ed.version;
		r.act(handler, 107);
		EXPECT_EQ(r.objectAt(ed.locker), kPart27Locker) << ed.version;
		EXPECT_EQ(e._roomImage[ed.doorRoom + 10 * 320 + 5], closedPixel) << ed.version;
	}
}

TEST(VoskLockers, FloppyActions) {
	struct Case {
		int action;
		uint8 knows, open;
		int globalText;
		int16 code;
		uint8 knowsAfter, openAfter;
		bool bottleAfter;
	};
	const Case cases[] = {
		{ 101, 0, 0, 0, 211, 0, 0, false },
		{ 106, 0, 0, 0, 270, 0, 0, false }, // not known: the hero only says so
		{ 106, 1, 0, 0, 270, 1, 1, false }, // the floppy edition keeps byte 5 as it is
		{ 106, 1, 1, 19, 270, 1, 1, false },
		{ 107, 1, 1, 0, 270, 1, 0, false },
		{ 107, 1, 0, 23, 270, 1, 0, false },
		{ 108, 1, 1, 0, 270, 1, 1, true },
	};
	PartsRig r(3);
	FixtureEngine &e = r.e;
	r.enter(270);
	for (const Case &c : cases) {
		r.resume(270);
		e._objectsState[5] = c.knows;
		e._objectsState[84] = c.open;
		e.removeInventoryEntry(58);
		e.part27FloppyApplyObjectState(255);
		e._dialogueTextsTable[0].num = 0;
		r.act(&VoskEngine::part27FloppyExecuteAction, c.action);
		if (c.globalText) {
			EXPECT_EQ(e._dialogueTextsTable[0].num, c.globalText) << c.action;
		}
		EXPECT_EQ(e._currentPart, c.code) << c.action;
		EXPECT_EQ(e._objectsState[5], c.knowsAfter) << c.action;
		EXPECT_EQ(e._objectsState[84], c.openAfter) << c.action;
		EXPECT_EQ(r.hasObject(23), c.bottleAfter) << c.action;
	}
}

TEST(VoskLockers, UnlistedActionsAreFatal) {
	PartsRig r;
	r.enter(270);
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part27ExecuteAction(114); }, "part27ExecuteAction unhandled action 114"));
}

TEST(VoskLockers, UnlistedFloppyActionsAreFatal) {
	PartsRig f(3);
	f.enter(270);
	// The library's codes do not exist in the floppy edition.
	EXPECT_TRUE(Testing::expectFatalError([&] { f.e.part27FloppyExecuteAction(113); },
	                                      "part27FloppyExecuteAction unhandled action 113"));
}

TEST(VoskLockers, WalkInsAndExits) {
	struct Case {
		int version;
		int16 code;
		int x, y;
		ScreenPoint exit;
		int16 left;
	};
	const Case cases[] = {
		{ 4, 270, 30, 132, kPart27LibrarySpot, 150 },
		{ 4, 271, 140, 134, kPart27CorridorSpot, 211 },
		{ 3, 270, 30, 134, kPart27CorridorSpot, 211 },
	};
	for (const Case &c : cases) {
		PartsRig r(c.version);
		FixtureEngine &e = r.e;
		e._gameState.musicNum = 0;
		r.rig.host().events().addClick(r.rig.host().millis() + 3000, c.exit.x, c.exit.y);
		r.rig.host().events().addQuit(r.rig.host().millis() + 20000);
		e._currentPart = c.code;
		e.runRoomScript(27, c.version == 3);
		EXPECT_EQ(e._currentPart, c.left) << c.code;
		// Where the walk-in ended the walk to the exit began.
		EXPECT_EQ(e._walkData[0].x, c.x) << c.code;
		EXPECT_EQ(e._walkData[0].y, c.y) << c.code;
		EXPECT_EQ(e._gameState.musicNum, c.version == 3 ? 0 : 2) << c.code;
	}
}

TEST(VoskLockers, ASavedGameComesBackWithTheLockerOpenAndNoWalkIn) {
	PartsRig r;
	FixtureEngine &e = r.e;
	e._objectsState[5] = 2;
	e._objectsState[85] = 1;
	r.enter(271);
	r.act(&VoskEngine::part27ExecuteAction, 106);
	e.placeVosk(200, 130, 4, 0);
	r.saveAndLoad(40, 84);
	r.rig.host().events().addQuit(r.rig.host().millis() + 3000);
	e.runRoomScript(27, false);
	EXPECT_FALSE(e._gameLoaded);
	EXPECT_EQ(e._walkData[0].x, 200); // no walk-in from the library
	EXPECT_EQ(e._objectsState[84], 1);
	EXPECT_EQ(r.objectAt(kPart27LockerSpot), kPart27OpenLocker);
}

// --- Game part 28 ---

const ScreenPoint kPart28DoorSpot = { 310, 130 };

TEST(VoskAveline, Actions) {
	struct Case {
		int action;
		uint8 grades, byte3; // bytes 111 and 3
		Common::Array<int> speech;
		int16 code;
	};
	const Case cases[] = {
		{ 101, 0, 0, {}, 230 },
		{ 102, 0, 0, { 1226 }, 280 },
		{ 103, 0, 0, { 1227 }, 280 },
		{ 104, 0, 0, { 1228 }, 280 },
		{ 105, 0, 0, { 1229 }, 280 },
		{ 106, 0, 0, { 1230, 1231 }, 280 },
		{ 106, 1, 0, { 1253 }, 280 },
		{ 107, 0, 0, { 1256 }, 280 },
		{ 110, 0, 0, { 1248, 1249 }, 280 },
		{ 111, 0, 0, { 1246 }, 280 },
		{ 111, 0, 1, { 1247 }, 280 },
		{ 112, 0, 0, { 1254 }, 280 },
		{ 113, 0, 0, { 1255 }, 280 },
	};
	PartsRig r;
	FixtureEngine &e = r.e;
	r.enter(280);
	for (const Case &c : cases) {
		r.resume(280);
		e._objectsState[111] = c.grades;
		e._objectsState[3] = c.byte3;
		EXPECT_EQ(r.act(&VoskEngine::part28ExecuteAction, c.action), c.speech) << c.action;
		EXPECT_EQ(e._currentPart, c.code) << c.action;
	}
	EXPECT_TRUE(Testing::expectFatalError([&] { e.part28ExecuteAction(114); }, "part28ExecuteAction unhandled action 114"));
}

TEST(VoskAveline, TheFolderTakenThisVisitAndOnAnEarlierOne) {
	PartsRig r;
	FixtureEngine &e = r.e;
	r.enter(280);
	EXPECT_EQ(r.hero().x, 289); // the walk-in from the right
	EXPECT_EQ(r.hero().y, 142);
	// Aveline is spoken to from (213, 131) whatever the room's data says.
	EXPECT_EQ(e._roomActionsTable[86] | e._roomActionsTable[87] << 8, 131 * 320 + 213);
	const uint8 folderPixel = e._roomImage[108 * 320 + 112];
	EXPECT_EQ(r.act(&VoskEngine::part28ExecuteAction, 109), Common::Array<int>({ 1250 }));
	EXPECT_TRUE(r.hasObject(22));
	EXPECT_EQ(e._objectsState[87], 1);
	EXPECT_EQ(e._roomObjectAreasTable[7].object, 0);
	EXPECT_NE(e._roomImage[108 * 320 + 112], folderPixel);
	EXPECT_EQ(r.act(&VoskEngine::part28ExecuteAction, 108), Common::Array<int>({ 1232, 1233 }));
	// Leaving makes it a folder taken on an earlier visit, and Aveline says more about it.
	r.play(280, kPart28DoorSpot, 3000, 20000);
	EXPECT_EQ(e._currentPart, 230);
	EXPECT_EQ(e._objectsState[87], 2);
	r.enter(280);
	EXPECT_EQ(e._roomObjectAreasTable[7].object, 0);
	EXPECT_EQ(r.act(&VoskEngine::part28ExecuteAction, 108), Common::Array<int>({ 1241, 1242, 1243 }));
}

TEST(VoskAveline, AfterTheGradesTheTalkEndsWithTheHeroWalkingAway) {
	PartsRig r;
	FixtureEngine &e = r.e;
	e._objectsState[111] = 1;
	r.enter(280);
	e._updateRoomBackground = &VoskEngine::part28UpdateBackground;
	EXPECT_EQ(r.act(&VoskEngine::part28ExecuteAction, 108),
	          Common::Array<int>({ 1241, 1235, 1236, 1237, 1238, 1239, 1240, 1244 }));
	EXPECT_EQ(r.hero().x, 160);
	EXPECT_EQ(r.hero().y, 140);
	EXPECT_EQ(r.hero().facing, 3);
	EXPECT_TRUE(e._updateRoomBackground == &VoskEngine::part28UpdateBackground); // given back
	EXPECT_TRUE(e._updateDialogue == nullptr);
}

TEST(VoskAveline, TheGradesScene) {
	PartsRig r;
	FixtureEngine &e = r.e;
	e._objectsState[111] = 1;
	const uint before = r.rig.host().playedSounds().size();
	r.rig.host().events().addQuit(r.rig.host().millis() + 30000);
	e._currentPart = 281;
	e.runRoomScript(28, false);
	EXPECT_EQ(r.speechSince(before), Common::Array<int>({ 1234, 1251, 1245, 1252 }));
	EXPECT_EQ(r.hero().x, 214);
	EXPECT_EQ(r.hero().y, 140);
}

TEST(VoskAveline, TheIdleCycle) {
	PartsRig r;
	FixtureEngine &e = r.e;
	r.enter(280);
	// Off phase 56 nothing moves.
	e._gameState.roomState = 3;
	e._gameTicks = 8;
	e.part28UpdateBackground();
	EXPECT_EQ(e._gameState.roomState, 3);
	// 3 to 6 and back to 1; from 1 and 2 she blinks or starts writing.
	e._gameTicks = 56;
	for (int expected : { 4, 5, 6, 1 }) {
		const int shown = e._gameState.roomState;
		e.part28UpdateBackground();
		EXPECT_EQ(e._gameState.roomState, expected);
		EXPECT_EQ(e._roomImage[(85 + 10) * 320 + 174 + 15], e._animData[1320 * (shown - 1) + 10 * 30 + 15]);
	}
	bool wrote = false;
	for (int i = 0; i < 200; i++) {
		const int f = e._gameState.roomState;
		e.part28UpdateBackground();
		const int next = e._gameState.roomState;
		if (f == 1 || f == 2) {
			EXPECT_TRUE(next == 3 || next == 3 - f) << f << " " << next;
			wrote |= next == 3;
		}
	}
	EXPECT_TRUE(wrote);
}

TEST(VoskAveline, FloppyEdition) {
	PartsRig r(3);
	FixtureEngine &e = r.e;
	r.enter(280);
	EXPECT_EQ(r.hero().x, 289);
	EXPECT_EQ(r.hero().y, 134);
	struct Case {
		int action;
		uint8 open, byte3; // bytes 86 and 3
		int text;   // the first line said, 0: none
		int16 code;
	};
	const Case cases[] = {
		{ 101, 0, 0, 201, 280 }, { 103, 0, 0, 228, 280 }, { 103, 1, 0, 19, 280 }, { 104, 0, 0, 23, 280 },
		{ 104, 1, 0, 0, 280 },   { 109, 0, 0, 205, 280 }, { 111, 0, 0, 226, 280 }, { 111, 0, 1, 227, 280 },
		{ 110, 0, 0, 0, 230 },
	};
	for (const Case &c : cases) {
		r.resume(280);
		e._objectsState[86] = c.open;
		e._objectsState[3] = c.byte3;
		e._dialogueTextsTable[0].num = 0;
		r.act(&VoskEngine::part28FloppyExecuteAction, c.action);
		EXPECT_EQ(e._dialogueTextsTable[0].num, c.text) << c.action;
		EXPECT_EQ(e._currentPart, c.code) << c.action;
	}
	// The folder comes without the inventory's sound; it cannot be clicked afterwards.
	r.resume(280);
	const uint before = r.rig.host().playedSounds().size();
	r.act(&VoskEngine::part28FloppyExecuteAction, 105);
	EXPECT_TRUE(r.hasObject(22));
	EXPECT_EQ(e._objectsState[87], 1);
	EXPECT_EQ(e._roomObjectAreasTable[6].object, 0);
	for (uint i = before; i < r.rig.host().playedSounds().size(); i++)
		EXPECT_NE(r.rig.host().playedSounds()[i].type, (int)Audio::Mixer::kSFXSoundType);
	EXPECT_TRUE(Testing::expectFatalError([&] { e.part28FloppyExecuteAction(112); },
	                                      "part28FloppyExecuteAction unhandled action 112"));
}

// --- Game part 31 ---

TEST(VoskLanding, Actions) {
	struct Case {
		int action;
		uint8 unlocked; // byte 72
		Common::Array<int> speech;
		int globalText;
		int16 code;
		uint8 unlockedAfter;
	};
	const Case cases[] = {
		{ 101, 0, {}, 0, 251, 0 },
		{ 108, 0, {}, 0, 240, 0 },
		{ 102, 0, {}, 0, 310, 0 }, // locked: nothing at all
		{ 103, 0, { 882 }, 0, 310, 0 },
		{ 103, 1, {}, 19, 310, 1 },
		{ 104, 0, {}, 23, 310, 0 },
		{ 104, 1, { 885 }, 0, 310, 1 },
		{ 105, 0, { 881 }, 0, 310, 0 },
		{ 107, 0, { 883 }, 0, 310, 0 },
		{ 109, 0, { 884 }, 0, 310, 0 },
		{ 110, 0, {}, 0, 310, 1 },
		{ 110, 1, {}, 19, 310, 1 },
		{ 111, 0, { 886 }, 0, 310, 0 },
		{ 112, 0, { 887, 888 }, 0, 310, 0 },
		{ 113, 0, { 889, 890, 891 }, 0, 310, 0 },
		{ 114, 0, { 892, 893 }, 0, 310, 0 },
		{ 115, 0, { 895 }, 0, 310, 0 },
		{ 116, 0, { 894 }, 0, 310, 0 },
	};
	PartsRig r;
	FixtureEngine &e = r.e;
	r.enter(310);
	for (const Case &c : cases) {
		r.resume(310);
		e._objectsState[72] = c.unlocked;
		e.part31ApplyObjectState(255);
		e._dialogueTextsTable[0].num = 0;
		const WalkData before = r.hero();
		EXPECT_EQ(r.act(&VoskEngine::part31ExecuteAction, c.action), c.speech) << c.action;
		if (c.globalText) {
			EXPECT_EQ(e._dialogueTextsTable[0].num, c.globalText) << c.action;
		}
		EXPECT_EQ(e._currentPart, c.code) << c.action;
		EXPECT_EQ(e._objectsState[72], c.unlockedAfter) << c.action;
		if (c.action == 102) {
			EXPECT_EQ(r.hero().x, before.x);
			EXPECT_EQ(r.hero().y, before.y);
		}
	}
	EXPECT_TRUE(Testing::expectFatalError([&] { e.part31ExecuteAction(117); }, "part31ExecuteAction unhandled action 117"));
}

TEST(VoskLanding, TheKeysOpenTheDoorToTheLaboratory) {
	PartsRig r;
	FixtureEngine &e = r.e;
	r.enter(310);
	const uint8 closedPixel = e._roomImage[(63 + 20) * 320 + 96 + 13];
	EXPECT_EQ(e._roomActionsTable[74], 6);
	const uint before = r.rig.host().playedSounds().size();
	r.act(&VoskEngine::part31ExecuteAction, 103); // it rattles
	EXPECT_EQ(e._objectsState[72], 0);
	r.act(&VoskEngine::part31ExecuteAction, 110);
	EXPECT_EQ(e._objectsState[72], 1);
	EXPECT_EQ(e._roomActionsTable[74], 7);
	EXPECT_NE(e._roomImage[(63 + 20) * 320 + 96 + 13], closedPixel);
	int effects = 0;
	for (uint i = before; i < r.rig.host().playedSounds().size(); i++)
		effects += r.rig.host().playedSounds()[i].type == Audio::Mixer::kSFXSoundType;
	EXPECT_EQ(effects, 2); // the rattle and the lock
	// Through the door and up the stairs behind it.
	e.placeVosk(102, 120, 1, 0);
	r.act(&VoskEngine::part31ExecuteAction, 102);
	EXPECT_EQ(e._currentPart, 320);
	EXPECT_EQ(r.hero().x, 47);
	EXPECT_EQ(r.hero().y, 63);
	EXPECT_EQ(r.hero().facing, 4);
	EXPECT_EQ(e._roomObjectAreasTable[11].area, 2);
	EXPECT_EQ(e._roomObjectAreasTable[12].area, 2);
}

TEST(VoskLanding, DownTheStairs) {
	for (int version : { 4, 3 }) {
		PartsRig r(version);
		FixtureEngine &e = r.e;
		r.enter(310);
		const int x = version == 3 ? 190 : 166;
		e.placeVosk(x, version == 3 ? 113 : 120, 1, 0);
		r.act(version == 3 ? &VoskEngine::part31FloppyExecuteAction : &VoskEngine::part31ExecuteAction, 106);
		EXPECT_EQ(e._currentPart, 301) << version;
		// The last step down: the hero 23 rows high, at the top of the steps.
		EXPECT_EQ(e._walkData[0].x, x) << version;
		EXPECT_EQ(e._walkData[0].scaledHeight, 23) << version;
		EXPECT_EQ(e._walkData[0].dyPos, 3) << version;
	}
}

TEST(VoskLanding, WalkIns) {
	struct Case {
		int version;
		int16 code;
		int x, y;
	};
	const Case cases[] = {
		{ 4, 310, 30, 137 }, { 4, 311, 102, 125 }, { 4, 312, 140, 123 }, { 4, 313, 289, 138 },
		{ 3, 310, 30, 134 }, { 3, 311, 127, 118 }, { 3, 312, 190, 125 }, { 3, 313, 289, 134 },
	};
	for (int version : { 4, 3 }) {
		PartsRig r(version);
		for (const Case &c : cases) {
			if (c.version != version)
				continue;
			FixtureEngine &e = r.e;
			r.resume(c.code);
			r.rig.host().events().addQuit(r.rig.host().millis() + 200); // during the walk-in
			e._currentPart = c.code;
			e.runRoomScript(31, c.version == 3);
			EXPECT_EQ(r.hero().x, c.x) << c.version << " " << c.code;
			EXPECT_EQ(r.hero().y, c.y) << c.version << " " << c.code;
			// The stairs and the door are walked over only on the way in.
			for (int a : { 10, 11, 12 })
				EXPECT_EQ(e._roomObjectAreasTable[a].area, 0) << c.code << " " << a;
			EXPECT_EQ(e._currentPart, 255);
			// Quitting during the walk-in fades the whole palette.
			const Common::Array<byte> pal = r.rig.host().palette();
			for (int i = 0; i < 768; i++)
				ASSERT_EQ(pal[i], 0) << c.code << " " << i;
		}
	}
}

TEST(VoskLanding, RimwaldWatchesTheHero) {
	struct Case {
		int x, facing;
		bool walking;
		int ticks;
		uint8 frame, frameAfter;
	};
	const Case cases[] = {
		// On the left half, facing right: he looks at the hero.
		{ 100, 2, true, 8, 4, 3 },
		{ 100, 2, false, 8, 5, 3 },
		{ 100, 2, true, 8, 1, 2 },
		{ 100, 2, true, 8, 3, 2 },
		{ 100, 2, true, 8, 2, 2 },
		// Standing still facing elsewhere: he turns back to his book.
		{ 100, 3, false, 8, 1, 3 },
		{ 100, 3, false, 8, 2, 3 },
		{ 100, 3, false, 8, 3, 4 },
		{ 100, 4, true, 8, 3, 3 },
		// In the middle every fourth frame, beyond x 250 every other frame.
		{ 200, 3, false, 32, 2, 1 },
		{ 200, 3, false, 0, 1, 2 },
		{ 200, 3, false, 16, 1, 1 },
		{ 300, 3, false, 16, 1, 2 },
		{ 300, 3, false, 48, 2, 1 },
		{ 300, 3, false, 8, 1, 1 },
	};
	PartsRig r;
	FixtureEngine &e = r.e;
	r.enter(313);
	for (const Case &c : cases) {
		e._gameState.heroWalking = c.walking;
		e._walkDataCurrentIndex = e._walkDataLastIndex = 2;
		e._walkData[1].x = c.x;
		e._walkData[1].facing = c.facing;
		e._gameTicks = c.ticks;
		e._gameState.roomState = c.frame;
		e.part31UpdateBackground();
		EXPECT_EQ(e._gameState.roomState, c.frameAfter) << c.x << " " << c.facing << " " << (int)c.frame;
		if (c.frameAfter != c.frame) {
			EXPECT_EQ(e._roomImage[(88 + 8) * 320 + 288 + 12], e._animData[12559 + 1333 * c.frameAfter + 8 * 31 + 12]);
		}
	}
	// Now and then he yawns, for 21 frames.
	e._gameState.heroWalking = false;
	e._walkData[1].x = 100;
	e._walkData[1].facing = 3;
	e._gameState.roomState = 4;
	int calls = 0;
	while (e._gameState.roomState == 4 && calls < 2000) {
		e.part31UpdateBackground();
		calls++;
	}
	ASSERT_EQ(e._gameState.roomState, 5);
	int yawn = 0;
	while (e._gameState.roomState == 5 && yawn < 100) {
		e.part31UpdateBackground();
		yawn++;
	}
	EXPECT_EQ(yawn, 21);
	EXPECT_EQ(e._gameState.roomState, 4);
}

TEST(VoskLanding, FloppyEdition) {
	struct Case {
		int action;
		uint8 unlocked;
		int text;
		int16 code;
		uint8 unlockedAfter;
	};
	const Case cases[] = {
		{ 101, 0, 0, 251, 0 }, { 108, 0, 0, 200, 0 }, { 103, 0, 202, 310, 0 }, { 103, 1, 19, 310, 1 },
		{ 104, 0, 23, 310, 0 }, { 110, 0, 0, 310, 1 }, { 102, 0, 0, 310, 0 }, { 102, 1, 0, 320, 1 },
	};
	PartsRig r(3);
	FixtureEngine &e = r.e;
	r.enter(310);
	for (const Case &c : cases) {
		r.resume(310);
		e._objectsState[72] = c.unlocked;
		e.part31FloppyApplyObjectState(255);
		e.placeVosk(127, 113, 1, 0);
		e._dialogueTextsTable[0].num = 0;
		r.act(&VoskEngine::part31FloppyExecuteAction, c.action);
		EXPECT_EQ(e._dialogueTextsTable[0].num, c.text) << c.action;
		EXPECT_EQ(e._currentPart, c.code) << c.action;
		EXPECT_EQ(e._objectsState[72], c.unlockedAfter) << c.action;
		EXPECT_EQ(e._roomActionsTable[30], c.unlockedAfter ? 7 : 6) << c.action;
	}
	EXPECT_TRUE(Testing::expectFatalError([&] { e.part31FloppyExecuteAction(111); },
	                                      "part31FloppyExecuteAction unhandled action 111"));
}

// --- Game part 32 ---

TEST(VoskTelescope, TheDigitsTypedAndTheValuesTheyGive) {
	struct Case {
		bool ascension;
		Common::Array<int> keys;
		int value;
	};
	const Case cases[] = {
		{ false, {}, 0 },
		{ false, { 7 }, 7 }, // one digit is the units
		{ false, { 7, 4 }, 74 },
		{ false, { 6, 10, 8 }, 68 }, // a further digit overwrites the units
		{ false, { 9, 5 }, 9 },      // beyond 90: refused
		{ false, { 9, 10 }, 90 },
		{ false, { 9, 10, 3 }, 90 },
		{ false, { 6, 10, 11, 11 }, 0 }, // the second erase moves back first
		{ false, { 6, 10, 11, 3 }, 63 },
		{ true, {}, 0 },
		{ true, { 2, 10 }, 20 }, // right-aligned
		{ true, { 10, 9, 10 }, 90 },
		{ true, { 9 }, 0 },        // a hundreds digit above 3: refused
		{ true, { 3, 7 }, 3 },     // after 3 the tens go up to 6
		{ true, { 3, 6, 1 }, 36 }, // and after 36 only 0 follows
		{ true, { 3, 6, 10 }, 360 },
		{ true, { 2, 10, 7 }, 207 },
		{ true, { 1, 2, 3, 4 }, 124 },
		{ true, { 3, 6, 10, 11, 11, 5 }, 35 },
	};
	PartsRig r;
	FixtureEngine &e = r.e;
	r.enter(320);
	for (const Case &c : cases) {
		memset(e._telescopeDeclination, 255, 2);
		memset(e._telescopeAscension, 255, 3);
		e._telescopeDeclinationPos = e._telescopeAscensionPos = 0;
		for (int k : c.keys)
			c.ascension ? e.part32AscensionKey(k) : e.part32DeclinationKey(k);
		const int value = c.ascension ? e.part32AnimateAscension() : e.part32AnimateDeclination();
		EXPECT_EQ(value, c.value) << (c.ascension ? "ascension " : "declination ") << c.keys.size();
	}
	// The chart's lines: 74 climbs to row 91, 207 moves to column 98 and leaves row 91 alone.
	memset(e._telescopeDeclination, 255, 2);
	memset(e._telescopeAscension, 255, 3);
	e._telescopeDeclinationPos = e._telescopeAscensionPos = 0;
	for (int k : { 7, 4 })
		e.part32DeclinationKey(k);
	for (int k : { 2, 10, 7 })
		e.part32AscensionKey(k);
	e.part32AnimateDeclination();
	e.part32AnimateAscension();
	EXPECT_EQ(e._telescopeDeclinationRow, 91);
	for (int x = 35; x < 147; x++) {
		ASSERT_EQ(e._screenVGA[91 * 320 + x], 14) << x;
	}
	EXPECT_EQ(e._screenVGA[92 * 320 + 60], 0);
	for (int y = 85; y <= 117; y++) {
		if (y != 91) {
			EXPECT_EQ(e._screenVGA[y * 320 + 98], 14) << y;
			EXPECT_EQ(e._screenVGA[y * 320 + 97], 0) << y;
		}
	}
}

// Uses the telescope (action 103) with clicks on the panel's keys; answers the lines spoken.
Common::Array<int> usePanel(PartsRig &r, const Common::Array<int> &keys) {
	const uint32 t0 = r.rig.host().millis();
	for (uint i = 0; i < keys.size(); i++) {
		const ScreenPoint p = part32KeySpot(keys[i]);
		r.rig.host().events().addClick(t0 + 1500 + 250 * i, p.x, p.y);
	}
	r.rig.host().events().addQuit(t0 + 120000);
	return r.act(&VoskEngine::part32ExecuteAction, 103);
}

TEST(VoskTelescope, TheTowerTheGirlAndNothing) {
	PartsRig r;
	FixtureEngine &e = r.e;
	r.enter(320);
	EXPECT_EQ(r.hero().x, 40); // the walk-in
	EXPECT_EQ(r.hero().y, 143);
	const Common::Array<int> tower = { 12, 7, 4, 13, 2, 10, 7, 14 };
	// Before the tower's people are there, and after the talk, it stands empty.
	EXPECT_EQ(usePanel(r, tower), Common::Array<int>({ 853 }));
	EXPECT_EQ(e._objectsState[78], 0);
	e._objectsState[4] = 2;
	r.resume(320);
	EXPECT_EQ(usePanel(r, tower), Common::Array<int>({ 835, 836, 837, 838, 839, 840, 841, 842, 843, 844, 845, 846,
	                                                    847, 848, 849, 850, 851, 831 }));
	EXPECT_EQ(e._objectsState[78], 1);
	r.resume(320);
	EXPECT_EQ(usePanel(r, tower), Common::Array<int>({ 853 }));
	// The girl: the hero's reply is longer the first time.
	const Common::Array<int> girl = { 12, 6, 10, 13, 10, 9, 10, 14 };
	r.resume(320);
	EXPECT_EQ(usePanel(r, girl), Common::Array<int>({ 832, 833 }));
	EXPECT_EQ(e._objectsState[79], 1);
	r.resume(320);
	EXPECT_EQ(usePanel(r, girl), Common::Array<int>({ 834 }));
	// Nothing typed: nothing to see.
	r.resume(320);
	EXPECT_EQ(usePanel(r, { 14 }), Common::Array<int>({ 852 }));
	EXPECT_EQ(e._currentPart, 320);
	EXPECT_EQ(r.objectAt(kPart32TelescopeSpot), 2); // the room's mask is back
}

TEST(VoskTelescope, LeavingThePanelKeepsTheRoomAsItWas) {
	PartsRig r;
	FixtureEngine &e = r.e;
	r.enter(320);
	e.fadeIn(768); // the room in its colours again after the quit that ended the entry
	const Common::Array<byte> screen(e._screenVGA, 320 * 200);
	const Common::Array<byte> palette(e._currentPalette, 768);
	const uint8 byte78 = e._objectsState[78], byte79 = e._objectsState[79];
	// Digits typed into the declination, then the panel left.
	EXPECT_EQ(usePanel(r, { 12, 7, 4, 15 }), Common::Array<int>());
	EXPECT_EQ(e._telescopeScene, 0);
	EXPECT_EQ(e._objectsState[78], byte78);
	EXPECT_EQ(e._objectsState[79], byte79);
	EXPECT_EQ(e._currentPart, 320);
	EXPECT_EQ(Common::Array<byte>(e._screenVGA, 320 * 200), screen);
	EXPECT_EQ(Common::Array<byte>(e._currentPalette, 768), palette);
	EXPECT_EQ(Common::Array<byte>(e._paletteBuffer, 768), palette);
	// A quit with a field selected closes the panel too; the room comes back and the code stays
	// as the quit set it.
	r.resume(320);
	const uint32 t0 = r.rig.host().millis();
	r.rig.host().events().addClick(t0 + 1500, part32KeySpot(12).x, part32KeySpot(12).y);
	r.rig.host().events().addQuit(t0 + 2500);
	e.part32ExecuteAction(103);
	EXPECT_EQ(e._currentPart, 255);
	EXPECT_EQ(e._telescopeScene, 0);
	EXPECT_EQ(r.objectAt(kPart32TelescopeSpot), 2);
}

TEST(VoskTelescope, ActionsAndTheWalkToTheControls) {
	struct Case {
		int action;
		Common::Array<int> speech;
		int16 code;
	};
	const Case cases[] = { { 101, {}, 311 }, { 102, { 828 }, 320 }, { 104, { 829 }, 320 }, { 105, { 830 }, 320 } };
	PartsRig r;
	FixtureEngine &e = r.e;
	r.enter(320);
	for (const Case &c : cases) {
		r.resume(320);
		EXPECT_EQ(r.act(&VoskEngine::part32ExecuteAction, c.action), c.speech) << c.action;
		EXPECT_EQ(e._currentPart, c.code) << c.action;
	}
	// Action 106 walks the hero to the controls first.
	r.resume(320);
	usePanel(r, { 15 });
	EXPECT_EQ(r.hero().x, 40);
	r.resume(320);
	const uint32 t0 = r.rig.host().millis();
	const ScreenPoint leave = part32KeySpot(15);
	r.rig.host().events().addClick(t0 + 6000, leave.x, leave.y);
	r.act(&VoskEngine::part32ExecuteAction, 106);
	EXPECT_EQ(r.hero().x, 117);
	EXPECT_EQ(r.hero().y, 122);
	EXPECT_TRUE(Testing::expectFatalError([&] { e.part32ExecuteAction(107); }, "part32ExecuteAction unhandled action 107"));
}

TEST(VoskLanding, ASavedGameComesBackWithTheDoorOpen) {
	PartsRig r;
	FixtureEngine &e = r.e;
	r.enter(313);
	r.act(&VoskEngine::part31ExecuteAction, 110);
	const uint8 openPixel = e._roomImage[(63 + 20) * 320 + 96 + 13];
	e.placeVosk(250, 130, 4, 0);
	r.saveAndLoad(240, 72);
	r.rig.host().events().addQuit(r.rig.host().millis() + 2000);
	e.runRoomScript(31, false);
	EXPECT_EQ(r.hero().x, 250); // no walk-in from the right
	EXPECT_EQ(e._objectsState[72], 1);
	EXPECT_EQ(e._roomActionsTable[74], 7);
	EXPECT_EQ(e._roomImage[(63 + 20) * 320 + 96 + 13], openPixel);
}

// --- Game part 30 ---

TEST(VoskStairway, WalkInsStairsAndExits) {
	struct Case {
		int version;
		int16 code;
		int x, y;
		int action; // then this action (0: none)
		int16 left;
	};
	const Case cases[] = {
		{ 4, 300, 30, 138, 101, 231 }, { 4, 301, 128, 123, 106, 210 }, { 4, 302, 128, 123, 102, 312 },
		{ 4, 303, 289, 138, 104, 171 }, { 3, 300, 30, 134, 104, 151 }, { 3, 301, 124, 125, 102, 312 },
		{ 3, 302, 189, 125, 0, 302 },   { 3, 303, 289, 134, 0, 303 },
	};
	for (int version : { 4, 3 }) {
		PartsRig r(version);
		for (const Case &c : cases) {
			if (c.version != version)
				continue;
			FixtureEngine &e = r.e;
			e._objectsState[73] = 1; // Mirela has been met
			e._objectsState[111] = 0;
			r.enter(c.code);
			EXPECT_EQ(r.hero().x, c.x) << c.version << " " << c.code;
			EXPECT_EQ(r.hero().y, c.y) << c.version << " " << c.code;
			for (int a : { 10, 11, 12 })
				EXPECT_EQ(e._roomObjectAreasTable[a].area, 0) << c.code << " " << a;
			if (!c.action)
				continue;
			const ScreenPoint start = c.version == 3 ? ScreenPoint{ c.action == 102 ? 124 : 189, 120 }
			                                         : ScreenPoint{ c.action == 102 ? 99 : 158, 119 };
			if (c.action == 102 || c.action == 104)
				e.placeVosk(start.x, start.y, 1, 0);
			r.act(c.version == 3 ? &VoskEngine::part30FloppyExecuteAction : &VoskEngine::part30ExecuteAction, c.action);
			EXPECT_EQ(e._currentPart, c.left) << c.version << " " << c.code;
			if (c.action == 104) {
				EXPECT_EQ(e._walkData[0].scaledHeight, 23); // the last step down
			}
		}
	}
}

TEST(VoskStairway, LateInTheGameTheStepsDownLeadElsewhere) {
	for (int version : { 4, 3 }) {
		PartsRig r(version);
		FixtureEngine &e = r.e;
		e._objectsState[73] = 1;
		e._objectsState[111] = 1;
		r.enter(300);
		e.placeVosk(version == 3 ? 189 : 158, version == 3 ? 120 : 119, 1, 0);
		r.act(version == 3 ? &VoskEngine::part30FloppyExecuteAction : &VoskEngine::part30ExecuteAction, 104);
		EXPECT_EQ(e._currentPart, version == 3 ? 151 : 771) << version;
	}
}

TEST(VoskStairway, Actions) {
	PartsRig r;
	FixtureEngine &e = r.e;
	e._objectsState[73] = 1;
	r.enter(300);
	for (int action : { 103, 105 }) {
		r.resume(300);
		r.act(&VoskEngine::part30ExecuteAction, action);
		EXPECT_EQ(e._dialogueTextsTable[0].num, action == 103 ? 201 : 202);
		EXPECT_EQ(e._dialogueTextsTable[0].speech, action == 103 ? 450 : 451);
	}
	EXPECT_TRUE(Testing::expectFatalError([&] { e.part30ExecuteAction(107); }, "part30ExecuteAction unhandled action 107"));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.part30FloppyExecuteAction(107); },
	                                      "part30FloppyExecuteAction unhandled action 107"));
}

TEST(VoskStairway, TheFirstEntryRunsTheMeetingWhateverTheCode) {
	// The room's conversation words place the state block at -90 (a block shorter than the
	// usual one): the conversation opens after the collision and the first lines, and a quit
	// while it waits for a question ends the scene.
	PartsRig r;
	FixtureEngine &e = r.e;
	e._currentPart = 302;
	r.rig.host().events().addQuit(r.rig.host().millis() + 30000);
	e.runRoomScript(30, false);
	EXPECT_TRUE(e._quitRequested);
	EXPECT_EQ(e._objectsState[73], 0);
	EXPECT_EQ(e._walkData[0].x, 172); // placed for the scene, not climbed in
	EXPECT_EQ(e._walkData[0].y, 134);
	EXPECT_EQ(e._dialogueTextsTable[0].num, 206); // Mirela's first line
	EXPECT_EQ(e._dialogueTextsTable[0].speech, 455);
}

} // End of anonymous namespace
