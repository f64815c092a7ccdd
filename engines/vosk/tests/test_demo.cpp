// The demo game, played headless from its event script on the real room scripts.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "audio/audiocd.h"
#include "common/memstream.h"
#include "gui/dialogs.h"
#include "testing/testing.h"

#include "common/textconsole.h"

#include "fixtures/cd_music.h"
#include "fixtures/demo_game.h"
#include "fixtures/demo_game_floppy.h"
#include "fixtures/fixture_engine.h"
#include "fixtures/room_pack.h"
#include "vosk/metaengine.h"
#include "vosk/vosk.h"

using namespace Vosk;
using namespace VoskFixtures;

namespace {

Common::StringArray &warningsGiven() {
	static Common::StringArray warnings;
	return warnings;
}

void collectWarning(const char *kind, const char *message) {
	if (strcmp(kind, "warning") == 0)
		warningsGiven().push_back(message);
}

// The speech ids of the lines spoken, in order.
Common::Array<int> speechPlayed(Testing::TestHost &host) {
	Common::Array<int> ids;
	for (const Testing::PlayedSound &s : host.playedSounds())
		if (s.type == Audio::Mixer::kSpeechSoundType)
			for (int id = 478; id <= 490; id++)
				if ((uint32)s.streamRate == speechRate(id))
					ids.push_back(id);
	return ids;
}

TEST(VoskDemo, TheTourPlaysThroughTheStreetTheMapAndBack) {
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), demoFixture());
	// The disc's tracks beside the game, played through the mixer that records what starts.
	ASSERT_TRUE(writeMusicTracks(rig.host().gameDir()));
	rig.host().system().setAudioCDManager(new DefaultAudioCDManager(rig.host().mixer()));
	FixtureEngine &e = rig.engine();
	e.realRoomScripts = true;
	// Three minutes of game time: only the last frame is kept.
	rig.host().system().setKeepAllFrames(false);
	ASSERT_TRUE(rig.host().loadEventScript(demoEvents()));
	warningsGiven().clear();
	Common::setWarningHook(collectWarning);
	const Common::Error result = rig.run(100000);
	Common::setWarningHook(nullptr);
	ASSERT_EQ(result.getCode(), Common::kNoError);
	// Every file the tour reaches is there: nothing was missing or out of range.
	EXPECT_EQ(warningsGiven(), Common::StringArray());
	EXPECT_EQ(rig.host().framesAtQuitRequest(), 0u); // the script's own quit ended it
	Common::Array<int16> rooms;
	for (const RoomScriptCall &c : e.roomScripts)
		rooms.push_back(c.code);
	// Part 6, the scroll into part 5, the bus to the map, back to part 5 and the scroll on; back
	// to part 5 and the map, home (part 0), out on the roof (part 1), into the attic (part 2),
	// the explosion (part 1), the attic again, through the closet into part 0 and down to the map;
	// below the college hall (part 10), up into the hall (part 7), the dean's office (part 8), the
	// hall again and the secretary's office (part 9).
	EXPECT_EQ(rooms, Common::Array<int16>({ 61, 51, 40, 50, 60, 51, 40, 0, 10, 20, 12, 23, 1, 40, 100, 70, 80, 71, 90 }));
	// Both doors of the hall opened.
	EXPECT_EQ(e._objectsState[26], 1);
	EXPECT_EQ(e._objectsState[27], 1);
	// The hatch passed, the trunk searched three times, the wall blown open.
	EXPECT_EQ(e._objectsState[15], 1);
	EXPECT_EQ(e._objectsState[22], 1);
	EXPECT_EQ(e._objectsState[18], 1);
	EXPECT_EQ(e._objectsState[11], 1);
	EXPECT_EQ(e._objectsState[23], 0); // the dynamite went off
	// The saw stayed, the crowbar went for it, the dynamite into the wall.
	EXPECT_TRUE(e._inventoryInfo[35 + 10] != 0);
	EXPECT_FALSE(e._inventoryInfo[35 + 9] != 0);
	EXPECT_FALSE(e._inventoryInfo[35 + 11] != 0);
	// The photographer's and the secretary's conversations: their one question asked.
	EXPECT_EQ(e._gameState.activeDialogue, 0);
	// The newspaper picked up; the photographer, his tripod and his camera came while the hero
	// was away.
	for (int k = 60; k <= 63; k++)
		EXPECT_EQ(e._objectsState[k], 1) << k;
	bool paper = false;
	for (int i = 0; i < e._inventoryInfo[73]; i++)
		paper |= e._inventoryInfo[i] == 21;
	EXPECT_TRUE(paper);
	// The lines said: the studio's sign, the shop window, the talk with the photographer and
	// the newspaper he does not want.
	EXPECT_EQ(speechPlayed(rig.host()), Common::Array<int>({ 480, 478, 489, 490, 483, 484 }));
	// Street sounds played meanwhile.
	int effects = 0;
	for (const Testing::PlayedSound &s : rig.host().playedSounds())
		effects += s.type == Audio::Mixer::kSFXSoundType;
	EXPECT_GT(effects, 0);
	// The music came from the disc's tracks: the street's (cue 10), the house's and the
	// college's (cue 2) and the map's (cue 11) among them.
	Common::Array<uint32> music;
	for (const Testing::PlayedSound &s : rig.host().playedSounds())
		if (s.type == Audio::Mixer::kMusicSoundType)
			music.push_back(s.atMillis);
	EXPECT_GE(music.size(), 5u);
	EXPECT_LT(music.empty() ? ~0u : music[0], 9000u);
	// The quit came in the secretary's office, which fades every colour.
	const Common::Array<byte> pal = rig.host().palette();
	for (int i = 0; i < 768; i++)
		ASSERT_EQ(pal[i], 0) << i;
}

TEST(VoskDemo, ASavedGameComesBackWithoutTheWalkInAndGoesOn) {
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), demoFixture());
	FixtureEngine &e = rig.engine();
	e.realRoomScripts = true;
	e.startUp();
	// Part 5 from the map: the walk-in, then the newspaper picked up; the hero stands at
	// (150, 125) when the game is saved.
	rig.host().events().addQuit(4000);
	e._currentPart = 50;
	e.runRoomScript(5, false);
	Engine::resetQuitState();
	e._quitRequested = false;
	e._currentPart = 50;
	e.part5ExecuteAction(103);
	e.placeVosk(150, 125, 2, 0);
	Common::MemoryWriteStreamDynamic saved(DisposeAfterUse::YES);
	ASSERT_EQ(e.saveGameStream(&saved).getCode(), Common::kNoError);
	// The hero goes on to the map, then the saved game is loaded.
	e._currentPart = 40;
	e._objectsState[60] = 0;
	Common::MemoryReadStream in(saved.getData(), saved.size());
	ASSERT_EQ(e.loadGameStream(&in).getCode(), Common::kNoError);
	ASSERT_TRUE(e._gameLoaded);
	EXPECT_EQ(e._currentPart, 50);
	EXPECT_EQ(e._objectsState[60], 1);
	// Part 5 is entered from the load and the player walks on through the passage.
	const uint32 loadedAt = rig.host().millis();
	const uint32 framesBefore = rig.host().frameCount();
	rig.host().events().addClick(loadedAt + 1500, kPart5PassageSpot.x, kPart5PassageSpot.y);
	rig.host().events().addQuit(loadedAt + 10000);
	e.runRoomScript(5, false);
	EXPECT_FALSE(e._gameLoaded);
	EXPECT_EQ(e._currentPart, 60);
	for (int a : { 24, 27, 28, 29 })
		EXPECT_EQ(e._roomObjectAreasTable[a].object, 0) << a; // the paper stays taken
	// No walk-in from the left edge: the hero never shows near it after the load.
	const uint32 shirt = 0x961414; // the hero's colour 207
	ASSERT_GT(rig.host().frameCount(), framesBefore + 50);
	for (uint32 n = framesBefore + 1; n <= rig.host().frameCount(); n++)
		for (int y = 90; y < 144; y++)
			for (int x = 0; x < 40; x++)
				ASSERT_NE(rig.host().frame(n).pixel(x, y), shirt) << n << " " << x << "," << y;
	// Before the load he did walk in there.
	bool walkedIn = false;
	for (uint32 n = 1; n <= framesBefore && !walkedIn; n++)
		for (int y = 90; y < 144 && !walkedIn; y++)
			for (int x = 0; x < 40 && !walkedIn; x++)
				walkedIn |= rig.host().frame(n).pixel(x, y) == shirt;
	EXPECT_TRUE(walkedIn);
}

// The host's main menu opened at every second of the tour: where the game lets it save, the
// payload it writes then is kept.
struct MenuEverySecond {
	FixtureEngine *e = nullptr;
	Common::Array<Common::Array<byte>> saves;
	Common::StringArray reasons;
	static void run(GUI::Dialog &dialog, void *refCon) {
		MenuEverySecond *m = (MenuEverySecond *)refCon;
		Common::U32String why;
		if (m->e->canSaveGameStateCurrently(&why)) {
			Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
			EXPECT_EQ(m->e->saveGameStream(&out).getCode(), Common::kNoError);
			m->saves.push_back(Common::Array<byte>(out.getData(), out.size()));
		} else {
			m->reasons.push_back(why.encode());
		}
		if (dialog.isOpen())
			dialog.close();
	}
};

// Plays the tour with the host's main menu opened at every second of it.
void playTheTourOpeningTheMenuEverySecond(MenuEverySecond &menu) {
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), demoFixture());
	FixtureEngine &e = rig.engine();
	e.realRoomScripts = true;
	rig.host().system().setKeepAllFrames(false);
	Common::String events = demoEvents();
	for (uint32 at = 1000; at < 266000; at += 1000)
		events += Common::String::format("%u key ctrl+286\n", at);
	ASSERT_TRUE(rig.host().loadEventScript(events));
	menu.e = &e;
	g_gui.setDialogRunner(&MenuEverySecond::run, &menu);
	const Common::Error result = rig.run(100000);
	g_gui.setDialogRunner(nullptr, nullptr);
	menu.e = nullptr;
	ASSERT_EQ(result.getCode(), Common::kNoError);
}

// Every game the menu saves on the tour loads and saves again as it was; every moment it does
// not save at tells the player one of the game's reasons.
TEST(VoskDemo, EveryGameTheMenuSavesOnTheTourLoads) {
	MenuEverySecond menu;
	playTheTourOpeningTheMenuEverySecond(menu);
	EXPECT_EQ(menu.saves.size() + menu.reasons.size(), 265u);
	EXPECT_GT(menu.saves.size(), 100u);
	const Common::StringArray told = { "The game cannot be saved at this moment.",
		                               "The game can be saved once the scene is over.",
		                               "The game can be saved once the line is over." };
	const auto holds = [](const Common::StringArray &list, const Common::String &s) {
		for (const Common::String &t : list)
			if (t == s)
				return true;
		return false;
	};
	for (const Common::String &why : told)
		EXPECT_TRUE(holds(menu.reasons, why)) << why.c_str();
	for (const Common::String &why : menu.reasons)
		EXPECT_TRUE(holds(told, why)) << why.c_str();

	VoskRig loader(VoskFixture::description(4, kFeatureSpeech), demoFixture());
	FixtureEngine &l = loader.engine();
	l.realRoomScripts = true;
	l.startUp();
	for (uint i = 0; i < menu.saves.size(); i++) {
		const Common::Array<byte> &p = menu.saves[i];
		Common::MemoryReadStream in(p.data(), p.size());
		ASSERT_EQ(l.loadGameStream(&in).getCode(), Common::kNoError) << "save " << i;
		Common::MemoryWriteStreamDynamic again(DisposeAfterUse::YES);
		ASSERT_EQ(l.saveGameStream(&again).getCode(), Common::kNoError);
		ASSERT_EQ(again.size(), p.size());
		// The music scheduler picks the loaded cue's segment anew.
		for (uint32 k = 0; k < p.size(); k++) {
			if (k != 2717) {
				EXPECT_EQ(again.getData()[k], p[k]) << "save " << i << " offset " << k;
			}
		}
		l._gameLoaded = false;
	}
}

// The lines of an event script before `before` and from `from` on, then the lines `between` and
// the quit, moved to `quitAt`.
Common::String eventsAround(const Common::String &script, uint32 before, uint32 from, uint32 quitAt,
                            const Common::String &between) {
	Common::String out;
	const char *p = script.c_str();
	while (*p) {
		const char *end = strchr(p, '\n');
		const Common::String line(p, end ? end : p + strlen(p));
		p = end ? end + 1 : p + strlen(p);
		char *rest = nullptr;
		const unsigned long at = strtoul(line.c_str(), &rest, 10);
		if (rest == line.c_str() || line.hasSuffix(" quit"))
			continue;
		if (at < before || (at >= from && at < quitAt))
			out += line + "\n";
	}
	return out + between + Common::String::format("%u quit\n", quitAt);
}

// The options key in the street of either edition opens the game's own menu, and Escape closes
// it: the tour goes on from there into the photographer's street, nothing missing.
TEST(VoskDemo, TheOptionsMenuOpensOnTheTourAndClosesBackToIt) {
	struct Case {
		const char *what;
		int version;
		uint32 features;
		VoskFixture (*fixture)();
		Common::String (*events)();
	};
	const Case cases[] = {
		{ "CD", 4, kFeatureSpeech, &demoFixture, &demoEvents },
		{ "floppy", 3, kFeatureAdLib, &floppyDemoFixture, &floppyDemoEvents },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		VoskRig rig(VoskFixture::description(c.version, c.features), c.fixture());
		FixtureEngine &e = rig.engine();
		e.realRoomScripts = true;
		rig.host().system().setKeepAllFrames(false);
		const Common::String menu = Common::String::format("30000 custom %d\n31000 custom %d\n32000 custom %d\n",
		                                                   kVoskActionOptions, kVoskActionEscape, kVoskActionEscape);
		ASSERT_TRUE(rig.host().loadEventScript(eventsAround(c.events(), 30000, 33000, 36000, menu)));
		warningsGiven().clear();
		Common::setWarningHook(collectWarning);
		const Common::Error result = rig.run(100000);
		Common::setWarningHook(nullptr);
		ASSERT_EQ(result.getCode(), Common::kNoError) << result.getDesc().c_str();
		EXPECT_EQ(warningsGiven(), Common::StringArray());
		EXPECT_EQ(rig.host().framesAtQuitRequest(), 0u); // the script's own quit ended it
		// The menu was open: its texts were read when it opened.
		EXPECT_EQ(e._optionsMenuTexts.size(), (uint)kOptionsTextCount);
		Common::Array<int16> rooms;
		for (const RoomScriptCall &r : e.roomScripts)
			rooms.push_back(r.code);
		EXPECT_EQ(rooms, Common::Array<int16>({ 61, 51, 40, 50, 60 }));
	}
}

TEST(VoskDemo, TheWrittenGameIsFoundAsTheCDEditionAndPlaysTheSameTwice) {
	VoskMetaEngine meta;
	Testing::expectTwoRunsShowTheSameFrames(meta, &voskGameDescription(kEditionCD)->desc, &writeDemoGame, 3000);
}

// Left on the way into the street, on the town map and in the photographer's conversation.
TEST(VoskDemo, ALaterRunInTheSameProcessPlaysAsAFreshOne) {
	VoskMetaEngine meta;
	Testing::expectALaterRunPlaysAsAFreshOne(meta, &voskGameDescription(kEditionCD)->desc, &writeDemoGame,
	                                         { "9100", "25000", "36000" }, 3000);
}

} // End of anonymous namespace
