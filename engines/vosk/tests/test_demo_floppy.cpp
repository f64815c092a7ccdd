// The floppy edition of the demo game, played headless from its event script with AdLib music.

#include <gtest/gtest.h>

#include "audio/fmopl.h"
#include "testing/recording_opl.h"
#include "testing/testing.h"

#include "fixtures/demo_game_floppy.h"
#include "fixtures/fixture_engine.h"
#include "vosk/metaengine.h"
#include "vosk/vosk.h"

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// Key-on writes to the FM chip: registers 0xB0 to 0xB8 with bit 5 set.
int noteOns(const Testing::RecordingOpl *chip) {
	int n = 0;
	if (chip)
		for (const Testing::RecordingOpl::Write &w : chip->writes)
			n += w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20) != 0;
	return n;
}

TEST(VoskDemoFloppy, TheTourPlaysTheStreetAndTheMapWithMusic) {
	VoskRig rig(VoskFixture::description(3, kFeatureAdLib), floppyDemoFixture());
	FixtureEngine &e = rig.engine();
	e.realRoomScripts = true;
	rig.host().system().setKeepAllFrames(false);
	ASSERT_TRUE(rig.host().loadEventScript(floppyDemoEvents()));
	ASSERT_EQ(rig.run(100000).getCode(), Common::kNoError);
	EXPECT_EQ(rig.host().framesAtQuitRequest(), 0u); // the script's own quit ended it
	EXPECT_GE(rig.host().millis(), kFloppyDemoQuitMillis);
	// Part 6, the scroll into part 5, the bus to the map, back to part 5 and the scroll on.
	Common::Array<int16> rooms;
	for (const RoomScriptCall &c : e.roomScripts)
		rooms.push_back(c.code);
	EXPECT_EQ(rooms, Common::Array<int16>({ 61, 51, 40, 50, 60 }));
	// The newspaper picked up (the verbs are those of the floppy panel, and the clicks that end
	// the text lines did not swallow the steps); the photographer came while the hero was away.
	for (int k = 60; k <= 63; k++)
		EXPECT_EQ(e._objectsState[k], 1) << k;
	bool paper = false;
	for (int i = 0; i < e._inventoryInfo[73]; i++)
		paper |= e._inventoryInfo[i] == 21;
	EXPECT_TRUE(paper);
	// His conversation: its one question asked.
	EXPECT_EQ(e._gameState.activeDialogue, 0);
	// The map's song of this edition played on the FM chip; no speech in this edition.
	EXPECT_EQ(e._gameState.musicNum, 2);
	// Tunes: from the map on, some hundred notes.
	EXPECT_GT(noteOns(e.musicChip), 100);
	for (const Testing::PlayedSound &s : rig.host().playedSounds())
		EXPECT_NE(s.type, Audio::Mixer::kSpeechSoundType);
}

TEST(VoskDemoFloppy, TheWrittenGameIsFoundAsTheFloppyEditionAndPlaysTheSameTwice) {
	// The engine's own music driver needs an FM emulator, which a build may lack.
	if (OPL::Config::detect(OPL::Config::kOpl2) < 0)
		GTEST_SKIP() << "no FM emulator in this build";
	{
		Testing::TestHost host;
		Common::String events;
		ASSERT_TRUE(writeFloppyDemoGame(host.gameDir(), events));
		const DetectedGames found = VoskMetaEngineDetection().detectGames(host.gameDir());
		ASSERT_EQ(found.size(), 1u);
		EXPECT_EQ(found[0].desc, &voskGameDescription(kEditionFloppy)->desc);
		EXPECT_TRUE(events.hasSuffix(Common::String::format("%u quit\n", kFloppyDemoQuitMillis)));
	}
	VoskMetaEngine meta;
	Testing::expectTwoRunsShowTheSameFrames(meta, &voskGameDescription(kEditionFloppy)->desc, &writeFloppyDemoGame, 3000);
}

// Left in the opening and in the street while a line is shown.
TEST(VoskDemoFloppy, ALaterRunInTheSameProcessPlaysAsAFreshOne) {
	if (OPL::Config::detect(OPL::Config::kOpl2) < 0)
		GTEST_SKIP() << "no FM emulator in this build";
	VoskMetaEngine meta;
	Testing::expectALaterRunPlaysAsAFreshOne(meta, &voskGameDescription(kEditionFloppy)->desc, &writeFloppyDemoGame,
	                                         { "3000", "19000" }, 1700);
}

} // End of anonymous namespace
