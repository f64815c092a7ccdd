// Game parts 4 (the map), 5 and 6 (the photographer's street) on the room pack.

#include <gtest/gtest.h>

#include "common/events.h"
#include "gui/dialogs.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/room_pack.h"
#include "fixtures/walk_saves.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

VoskFixture packFixture(int version, bool allPlaces = true, void (*edit)(VoskFixture &f) = nullptr) {
	VoskFixture f;
	f.startupResources(version, roomPackTexts());
	addRoomPack(f, allPlaces);
	if (edit)
		edit(f);
	return f;
}

// An engine gone through start-up on the room pack, playing its own room scripts.
struct PackRig {
	// edit, when given, changes the room pack before the engine starts.
	explicit PackRig(int version = 4, uint32 features = kFeatureSpeech, void (*edit)(VoskFixture &f) = nullptr)
	    : rig(VoskFixture::description(version, features), packFixture(version, true, edit)), e(rig.engine()) {
		e.realRoomScripts = true;
		e.startUp();
		e._gameState.enableLight = 1;
	}
	// Runs the entry routine of `code` until the quit at quitAt (time of the host clock), then
	// makes the engine ready for more: the room stays loaded, the code is `code` again.
	void enter(int16 code, uint32 quitAt) {
		rig.host().events().addQuit(quitAt);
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
	bool hasObject(int object) const {
		for (int i = 0; i < e._inventoryInfo[73]; i++)
			if (e._inventoryInfo[i] == object)
				return true;
		return false;
	}
	// The speech ids of the lines spoken since `from` sounds were played.
	Common::Array<int> speechSince(uint from) {
		Common::Array<int> ids;
		const Common::Array<Testing::PlayedSound> &played = rig.host().playedSounds();
		for (uint i = from; i < played.size(); i++)
			if (played[i].type == Audio::Mixer::kSpeechSoundType)
				for (int id = 478; id <= 490; id++)
					if ((uint32)played[i].streamRate == speechRate(id))
						ids.push_back(id);
		return ids;
	}
	VoskRig rig;
	FixtureEngine &e;
};

void giveInventory(FixtureEngine &e, int object) {
	e.addObjectToInventory(object, 35 + object);
}

TEST(VoskPhotographer, ANewGameBeginsInPart6WithTheColoursTheLogoLeft) {
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), packFixture(4));
	FixtureEngine &e = rig.engine();
	e.realRoomScripts = true;
	rig.host().events().addQuit(9000);
	ASSERT_EQ(rig.run(100000).getCode(), Common::kNoError);
	ASSERT_EQ(e.roomScripts.size(), 1u);
	EXPECT_EQ(e.roomScripts[0].code, 61);
	EXPECT_EQ(e._walkData[0].x, 155);
	EXPECT_EQ(e._walkData[0].y, 121);
	EXPECT_EQ(e._walkData[0].facing, 4);
	EXPECT_EQ(e._gameState.musicNum, 10);
	EXPECT_FALSE(e._gameState.roomFlag); // no photographer yet
	// Nobody stands in part 6: the photographer's areas name nothing, the ground behind him is
	// walkable (walk area 3) and the camera cannot be clicked.
	EXPECT_EQ(e._roomObjectAreasTable[2].object, 0);
	EXPECT_EQ(e._roomObjectAreasTable[3].object, 0);
	for (int a : { 13, 15, 17, 18 })
		EXPECT_EQ(e._roomObjectAreasTable[a].area, 3) << a;
}

TEST(VoskPhotographer, Part6Actions) {
	struct Case {
		int action;
		bool photographer; // bytes 61 to 63 set
		int gift;          // an inventory object given first (0: none)
		Common::Array<int> speech;
		int16 code;
		uint8 byte61, byte62;
		int gained, lost;
	};
	const Case cases[] = {
		{ 101, false, 0, { 480 }, 61, 0, 0, 0, 0 },
		{ 104, true, 0, { 481 }, 61, 1, 1, 0, 0 },
		{ 106, true, 0, { 482 }, 61, 1, 1, 0, 0 },
		{ 103, true, 0, { 489, 490 }, 61, 1, 1, 0, 0 },
		{ 107, true, 21, { 483, 484 }, 61, 1, 1, 0, 0 },
		{ 108, true, 26, { 485, 486, 487, 488 }, 61, 0, 1, 0, 26 },
		{ 105, false, 0, {}, 61, 0, 0, 36, 0 },
	};
	for (const Case &c : cases) {
		PackRig r;
		FixtureEngine &e = r.e;
		if (c.photographer)
			e._objectsState[61] = e._objectsState[62] = e._objectsState[63] = 1;
		if (c.action == 105)
			e._objectsState[62] = 1; // the camera left on the tripod
		r.enter(61, 7000);
		if (c.gift)
			giveInventory(e, c.gift);
		const uint before = r.rig.host().playedSounds().size();
		// The conversation that follows the talk: the player picks its one question.
		if (c.action == 103)
			r.rig.host().events().addClick(r.rig.host().millis() + 3000, 100, 145);
		e.part6ExecuteAction(c.action);
		if (c.action == 103) {
			EXPECT_EQ(e._gameState.dialogueData[0], 0); // the question was asked
			EXPECT_EQ(e._updateDialogue, nullptr);
		}
		// Let a line that was only started run to its end.
		r.rig.host().events().addQuit(r.rig.host().millis() + 5000);
		e.waitForEndOfVoskDialogue(false, false);
		EXPECT_EQ(r.speechSince(before), c.speech) << c.action;
		EXPECT_EQ(e._objectsState[61], c.byte61) << c.action;
		EXPECT_EQ(e._objectsState[62], c.byte62) << c.action;
		if (c.gained) {
			EXPECT_TRUE(r.hasObject(c.gained)) << c.action;
		}
		if (c.lost) {
			EXPECT_FALSE(r.hasObject(c.lost)) << c.action;
		}
	}
}

TEST(VoskPhotographer, TheRocketSendsThePhotographerAwayAndOpensTheGround) {
	PackRig r;
	FixtureEngine &e = r.e;
	e._objectsState[61] = e._objectsState[62] = e._objectsState[63] = 1;
	r.enter(61, 7000);
	EXPECT_TRUE(e._gameState.roomFlag);
	EXPECT_EQ(e._roomObjectAreasTable[15].object, kPart6Photographer);
	for (int a : { 13, 15, 17, 18 })
		EXPECT_EQ(e._roomObjectAreasTable[a].area, 0) << a;
	giveInventory(e, 26);
	const uint before = r.rig.host().playedSounds().size();
	e.part6ExecuteAction(108);
	bool rocketSound = false;
	for (uint i = before; i < r.rig.host().playedSounds().size(); i++)
		rocketSound |= r.rig.host().playedSounds()[i].type == Audio::Mixer::kSFXSoundType;
	EXPECT_TRUE(rocketSound);
	EXPECT_FALSE(e._gameState.roomFlag);
	for (int a : { 2, 15, 18 })
		EXPECT_EQ(e._roomObjectAreasTable[a].object, 0) << a;
	EXPECT_EQ(e._roomObjectAreasTable[3].object, kPart6Camera); // the camera can be taken now
	for (int a : { 13, 15, 17, 18 })
		EXPECT_EQ(e._roomObjectAreasTable[a].area, 3) << a;
	// The last frame shows the street where he stood.
	for (int y = kPart6PhotographerSpot.y - 10; y < kPart6PhotographerSpot.y + 10; y++)
		EXPECT_EQ(e._screenVGA[y * 320 + kPart6PhotographerSpot.x], e._roomImage[y * 320 + kPart6PhotographerSpot.x]);
	// Taking the camera clears its area: it cannot be taken twice.
	e.part6ExecuteAction(105);
	EXPECT_TRUE(r.hasObject(36));
	EXPECT_EQ(e._objectsState[62], 0);
	EXPECT_EQ(e._roomObjectAreasTable[3].object, 0);
}

TEST(VoskPhotographer, Part5Actions) {
	struct Case {
		int action;
		Common::Array<int> speech;
		int16 code;
	};
	const Case cases[] = { { 101, { 478 }, 50 }, { 104, { 479 }, 50 }, { 105, {}, 40 } };
	for (const Case &c : cases) {
		PackRig r;
		r.enter(50, 9000);
		const uint before = r.rig.host().playedSounds().size();
		r.e.part5ExecuteAction(c.action);
		EXPECT_EQ(r.e._currentPart, c.code) << c.action;
		r.rig.host().events().addQuit(r.rig.host().millis() + 5000);
		r.e.waitForEndOfVoskDialogue(false, false);
		EXPECT_EQ(r.speechSince(before), c.speech) << c.action;
	}
}

TEST(VoskPhotographer, TakingThePaperClearsItsAreas) {
	PackRig r;
	FixtureEngine &e = r.e;
	r.enter(50, 9000);
	for (int a : { 24, 27, 28, 29 })
		EXPECT_EQ(e._roomObjectAreasTable[a].object, kPart5Paper) << a;
	const uint8 paperPixel = e._roomImage[132 * 320 + 7];
	e.part5ExecuteAction(103);
	EXPECT_TRUE(r.hasObject(21));
	EXPECT_EQ(e._objectsState[60], 1);
	for (int a : { 24, 27, 28, 29 })
		EXPECT_EQ(e._roomObjectAreasTable[a].object, 0) << a;
	EXPECT_NE(e._roomImage[132 * 320 + 7], paperPixel); // the pavement without the paper
}

// The scroll between the street's halves walks the hero over its height table: a table shorter
// than the walk ends the game naming the files the resource comes from.
TEST(VoskPhotographer, AScrollsShortHeightTableNamesItsFiles) {
	PackRig r(4, kFeatureSpeech, [](VoskFixture &f) { f.replace(235, Bytes(10, 120)); });
	r.enter(50, 9000);
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part5ExecuteAction(102); },
	                                      "VOSK.TBL or VOSK.DAT: part5ScrollRight: x "));
}

TEST(VoskPhotographer, UnlistedActionsAreFatal) {
	PackRig r;
	r.enter(50, 9000);
	// The codes come from the room's action resource: the message names its files.
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part5ExecuteAction(106); },
	                                      "VOSK.TBL or VOSK.DAT: part5ExecuteAction unhandled action 106"));
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part6ExecuteAction(109); }, "part6ExecuteAction unhandled action 109"));
	EXPECT_TRUE(Testing::expectFatalError([&] { r.e.part4ExecuteAction(107); }, "part4ExecuteAction unhandled action 107"));
}

TEST(VoskPhotographer, TheWalkInOfCode50EndsAtTheSceneAndLeavingForTheMapBringsThePhotographer) {
	for (int visit = 0; visit < 2; visit++) {
		PackRig r;
		FixtureEngine &e = r.e;
		if (visit == 1)
			e._objectsState[63] = 1; // been to the map before, and he has left since
		// The player takes the bus once the hero has walked in.
		r.rig.host().events().addClick(4000, kPart5BusStopSpot.x, kPart5BusStopSpot.y);
		r.rig.host().events().addQuit(20000);
		e._currentPart = 50;
		e.part5();
		EXPECT_EQ(e._currentPart, 40);
		EXPECT_EQ(e._walkData[0].x, 51); // where the walk-in ended and the walk to the bus began
		EXPECT_EQ(e._walkData[0].y, 123);
		EXPECT_EQ(e._objectsState[61], visit == 0 ? 1 : 0) << visit;
		EXPECT_EQ(e._objectsState[62], visit == 0 ? 1 : 0) << visit;
	}
}

TEST(VoskPhotographer, TheScrollsEndWhereTheOtherRoomTakesTheHeroOn) {
	PackRig r;
	FixtureEngine &e = r.e;
	r.enter(50, 9000);
	e.part5ExecuteAction(102);
	EXPECT_EQ(e._currentPart, 60);
	const WalkData right = e._walkData[0];
	EXPECT_EQ(right.facing, 2);
	EXPECT_EQ(right.frame, 0);
	EXPECT_EQ(right.y, 120); // the scroll's height table
	// The hero stands where part 6 has him: drawn between x - 15 and x + 14 of its picture.
	bool heroLeft = false, heroInside = false;
	for (int y = 71; y <= 120; y++)
		for (int x = 0; x < 320; x++) {
			const uint8 p = e._screenVGA[y * 320 + x];
			if (p >= 192 && p <= 207)
				(x >= right.x - 15 && x <= right.x + 14 ? heroInside : heroLeft) = true;
		}
	EXPECT_TRUE(heroInside);
	EXPECT_FALSE(heroLeft);
	// Part 6 takes him on there, and the scroll back ends in part 5's picture 224 columns on.
	e._walkDataLastIndex = e._walkDataCurrentIndex = 1;
	r.enter(60, r.rig.host().millis() + 3000);
	e._walkData[0].x = 99;
	e.part6ExecuteAction(102);
	EXPECT_EQ(e._currentPart, 51);
	EXPECT_EQ(e._walkData[0].facing, 4);
	EXPECT_GE(e._walkData[0].x, 205);
	EXPECT_LT(e._walkData[0].x, 323);
}

// What the host's main menu hears from the game about saving, each time it opens.
struct MenuSaveAnswers {
	FixtureEngine *e = nullptr;
	Common::Array<int> allowed;
	Common::Array<Common::String> reasons;
	static void run(GUI::Dialog &dialog, void *refCon) {
		MenuSaveAnswers *m = (MenuSaveAnswers *)refCon;
		Common::U32String why;
		m->allowed.push_back(m->e->canSaveGameStateCurrently(&why));
		m->reasons.push_back(why.encode());
		if (dialog.isOpen())
			dialog.close();
	}
};

// A save holds no place within a scene that an action plays: the menu opened while the street
// scrolls to the other room refuses, telling why; the choice of a conversation, which the save
// reopens, and the room's own play after the action are saved.
TEST(VoskPhotographer, TheMenuSavesBetweenScenesAndInAConversationsChoice) {
	PackRig r;
	FixtureEngine &e = r.e;
	MenuSaveAnswers menu;
	menu.e = &e;
	g_gui.setDialogRunner(&MenuSaveAnswers::run, &menu);
	const auto openMenuAt = [&](uint32 at) { r.rig.host().events().addKey(at, Common::KEYCODE_F5, 0, Common::KBD_CTRL); };

	r.enter(50, 9000);
	e.partMainSetExecuteAction(1, &VoskEngine::part5ExecuteAction);
	openMenuAt(r.rig.host().millis() + 300);
	e.executeAction(102);
	EXPECT_EQ(e._currentPart, 60);
	ASSERT_EQ(menu.allowed.size(), 1u);
	EXPECT_FALSE(menu.allowed[0]);
	EXPECT_EQ(menu.reasons[0], "The game can be saved once the scene is over.");

	// In part 6 with the photographer there: the menu opens while the player picks the
	// conversation's question, which a click then picks; and back in the room afterwards.
	e._objectsState[61] = e._objectsState[62] = e._objectsState[63] = 1;
	r.enter(61, r.rig.host().millis() + 3000);
	e.partMainSetExecuteAction(1, &VoskEngine::part6ExecuteAction);
	const uint32 now = r.rig.host().millis();
	openMenuAt(now + 2900);
	r.rig.host().events().addClick(now + 3000, 100, 145);
	e.executeAction(103);
	EXPECT_EQ(e._gameState.dialogueData[0], 0); // the question was asked
	ASSERT_EQ(menu.allowed.size(), 2u);
	EXPECT_TRUE(menu.allowed[1]) << menu.reasons[1].c_str();
	openMenuAt(r.rig.host().millis() + 100);
	r.rig.host().events().addQuit(r.rig.host().millis() + 500);
	e.runRoomScript(6, false);
	ASSERT_EQ(menu.allowed.size(), 3u);
	EXPECT_TRUE(menu.allowed[2]) << menu.reasons[2].c_str();
	g_gui.setDialogRunner(nullptr, nullptr);
}

// Nor does it hold the place of a room's entry: the menu opened while the hero walks into the
// street refuses, telling why, and saves once he stands in the room's play.
TEST(VoskPhotographer, TheMenuSavesOnceTheRoomsEntryIsOver) {
	PackRig r;
	FixtureEngine &e = r.e;
	MenuSaveAnswers menu;
	menu.e = &e;
	g_gui.setDialogRunner(&MenuSaveAnswers::run, &menu);
	const uint32 start = r.rig.host().millis();
	for (uint32 at : { 600, 3000 })
		r.rig.host().events().addKey(start + at, Common::KEYCODE_F5, 0, Common::KBD_CTRL);
	r.rig.host().events().addQuit(start + 3500);
	e._currentPart = 50;
	e.partMainDispatch(50);
	g_gui.setDialogRunner(nullptr, nullptr);
	ASSERT_EQ(menu.allowed.size(), 2u);
	EXPECT_FALSE(menu.allowed[0]);
	EXPECT_EQ(menu.reasons[0], "The game can be saved once the scene is over.");
	EXPECT_TRUE(menu.allowed[1]) << menu.reasons[1].c_str();
}

// Nor the line the hero is saying in the room's play: the menu refuses while it is shown,
// telling why, and saves once it is over.
TEST(VoskPhotographer, TheMenuSavesOnceTheLineIsOver) {
	PackRig r;
	FixtureEngine &e = r.e;
	r.enter(61, 7000);
	MenuSaveAnswers menu;
	menu.e = &e;
	g_gui.setDialogRunner(&MenuSaveAnswers::run, &menu);
	const uint32 start = r.rig.host().millis();
	for (uint32 at : { 300, 9000 })
		r.rig.host().events().addKey(start + at, Common::KEYCODE_F5, 0, Common::KBD_CTRL);
	r.rig.host().events().addQuit(start + 9500);
	e.voskSay(201, 2, 480);
	e.runRoomScript(6, false);
	g_gui.setDialogRunner(nullptr, nullptr);
	ASSERT_EQ(menu.allowed.size(), 2u);
	EXPECT_FALSE(menu.allowed[0]);
	EXPECT_EQ(menu.reasons[0], "The game can be saved once the line is over.");
	EXPECT_TRUE(menu.allowed[1]) << menu.reasons[1].c_str();
}

// What the host's main menu hears from the game about loading, each time it opens; a load it
// may make is made (the save in slot 1).
struct MenuLoadAnswers {
	FixtureEngine *e = nullptr;
	Common::Array<int> allowed;
	Common::Array<Common::String> reasons;
	static void run(GUI::Dialog &dialog, void *refCon) {
		MenuLoadAnswers *m = (MenuLoadAnswers *)refCon;
		Common::U32String why;
		const bool allowed = m->e->canLoadGameStateCurrently(&why);
		m->allowed.push_back(allowed);
		m->reasons.push_back(why.encode());
		if (allowed) {
			EXPECT_EQ(Common::kNoError, m->e->loadGameState(1).getCode());
		}
		if (dialog.isOpen())
			dialog.close();
	}
};

// A scene goes on after a load made within it, over the loaded game (the street's scroll takes
// the game loaded in the street to the photographer's room): the menu does not load
// while an action plays its scene or a room's entry plays, telling why, and loads in the room's
// play; the game goes on as it was.
TEST(VoskPhotographer, TheMenuLoadsBetweenScenes) {
	PackRig r;
	FixtureEngine &e = r.e;
	const auto openMenuAt = [&](uint32 at) { r.rig.host().events().addKey(at, Common::KEYCODE_F5, 0, Common::KBD_CTRL); };
	r.enter(50, 9000);
	e._objectsState[5] = 7;
	ASSERT_EQ(Common::kNoError, e.saveGameState(1, "in the street").getCode());
	e._currentPart = 50;
	e._objectsState[5] = 0;
	MenuLoadAnswers menu;
	menu.e = &e;
	g_gui.setDialogRunner(&MenuLoadAnswers::run, &menu);

	// The street's scroll to the photographer's room.
	e.partMainSetExecuteAction(1, &VoskEngine::part5ExecuteAction);
	openMenuAt(r.rig.host().millis() + 300);
	e.executeAction(102);
	ASSERT_EQ(menu.allowed.size(), 1u);
	EXPECT_FALSE(menu.allowed[0]);
	EXPECT_EQ(menu.reasons[0], "The game can be loaded once the scene is over.");
	EXPECT_FALSE(e._gameLoaded);
	EXPECT_EQ(e._currentPart, 60);
	EXPECT_EQ(e._objectsState[5], 0);

	// The hero's walk into the street, then the street's play.
	r.resume(50);
	const uint32 start = r.rig.host().millis();
	for (uint32 at : { 600, 3000 })
		openMenuAt(start + at);
	r.rig.host().events().addQuit(start + 3500);
	e.partMainDispatch(50);
	g_gui.setDialogRunner(nullptr, nullptr);
	ASSERT_EQ(menu.allowed.size(), 3u);
	EXPECT_FALSE(menu.allowed[1]);
	EXPECT_EQ(menu.reasons[1], "The game can be loaded once the scene is over.");
	EXPECT_TRUE(menu.allowed[2]) << menu.reasons[2].c_str();
	EXPECT_TRUE(e._gameLoaded);
	EXPECT_EQ(e._currentPart, 50);
	EXPECT_EQ(e._objectsState[5], 7);
}

// The walks to the street's edges that end in its scrolls (part 5 into part 6 and back), saved
// at every tick, each save loaded.
TEST(VoskPhotographer, SavesOnTheWalksToTheStreetsScrollsLoadAsTheGamePlayedOn) {
	WalkSaves walks;
	{
		PackRig played;
		EXPECT_EQ(walks.play(played.e, played.rig.host(), 50, kPart5PassageSpot), 60);
		EXPECT_EQ(walks.play(played.e, played.rig.host(), 60, kPart6StreetSpot), 51);
	}
	walks.expectEveryStepSaved();
	walks.expectEveryWalkingSaveLoadsAsPlayedOn([](int16 code, const WalkSaves::LoadCheck &check) {
		PackRig loaded;
		loaded.enter(code, 9000);
		check(loaded.e, loaded.rig.host());
	});
}

TEST(VoskMap, Destinations) {
	struct Case {
		int action;
		uint32 features;
		uint8 byte111;
		int16 code;
	};
	const Case cases[] = {
		{ 101, kFeatureSpeech, 0, 120 }, { 102, kFeatureSpeech, 0, 0 },   { 103, kFeatureSpeech, 0, 350 },
		{ 104, kFeatureSpeech, 0, 100 }, { 105, kFeatureSpeech, 0, 170 }, { 105, kFeatureSpeech, 1, 770 },
		{ 106, kFeatureSpeech, 0, 50 },
		// With the end sequence three places are closed: the hero says so and stays.
		{ 102, kFeatureSpeech | kFeatureEndSequence, 0, 40 }, { 103, kFeatureSpeech | kFeatureEndSequence, 0, 40 },
		{ 104, kFeatureSpeech | kFeatureEndSequence, 0, 40 }, { 101, kFeatureSpeech | kFeatureEndSequence, 0, 120 },
	};
	for (const Case &c : cases) {
		PackRig r(5, c.features);
		r.enter(40, 9000);
		EXPECT_EQ(r.e._objectsState[84], 0);
		r.e._objectsState[111] = c.byte111;
		r.e.part4ExecuteAction(c.action);
		EXPECT_EQ(r.e._currentPart, c.code) << c.action << " " << c.features;
		if (c.code == 40) {
			EXPECT_EQ(r.e._dialogueTextsTable[0].num, 102);
		}
	}
}

TEST(VoskMap, EntriesThatDivertAndTheMusicOfTheEditions) {
	struct Case {
		int version;
		uint32 features;
		uint8 byte106, byte107;
		int16 code;
		int music;
	};
	const Case cases[] = {
		{ 4, kFeatureSpeech, 1, 0, 730, 0 }, { 4, kFeatureSpeech, 0, 1, 750, 0 }, { 4, kFeatureSpeech, 1, 1, 730, 0 },
		{ 3, kFeatureAdLib, 0, 1, 750, 0 },  // the floppy edition starts no music here
		{ 4, kFeatureSpeech, 0, 0, 255, 1 }, // the map itself: CD music 1
		{ 3, kFeatureAdLib, 0, 0, 255, 2 },  // other editions: music 2
	};
	for (const Case &c : cases) {
		PackRig r(c.version, c.features);
		r.e._gameState.musicNum = 0;
		r.e._objectsState[106] = c.byte106;
		r.e._objectsState[107] = c.byte107;
		r.rig.host().events().addQuit(9000);
		r.e._currentPart = 40;
		r.e.part4();
		EXPECT_EQ(r.e._currentPart, c.code) << c.byte106 << c.byte107;
		EXPECT_EQ(r.e._gameState.musicNum, c.music);
		if (c.code == 750) {
			EXPECT_EQ(r.e._objectsState[107], 0);
		}
	}
}

TEST(VoskMap, QuittingFadesOnlyTheRoomColours) {
	PackRig r;
	r.e.setInventoryPanelColors();
	r.e.setVerbPanelColors();
	r.enter(40, 9000);
	const Common::Array<byte> pal = r.rig.host().palette();
	for (int i = 0; i < 208 * 3; i++)
		ASSERT_EQ(pal[i], 0) << i;
	bool panels = false;
	for (int i = 208 * 3; i < 768; i++)
		panels |= pal[i] != 0;
	EXPECT_TRUE(panels);
}

} // End of anonymous namespace
