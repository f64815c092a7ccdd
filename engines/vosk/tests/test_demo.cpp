// The demo game, played headless from its event script on the real room scripts.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "fixtures/fixture_engine.h"
#include "fixtures/room_pack.h"
#include "vosk/metaengine.h"
#include "vosk/vosk.h"

using namespace Vosk;
using namespace VoskFixtures;

namespace {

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
	FixtureEngine &e = rig.engine();
	e.realRoomScripts = true;
	ASSERT_TRUE(rig.host().loadEventScript(demoEvents()));
	ASSERT_EQ(rig.run(100000).getCode(), Common::kNoError);
	EXPECT_EQ(rig.host().framesAtQuitRequest(), 0u); // the script's own quit ended it
	Common::Array<int16> rooms;
	for (const RoomScriptCall &c : e.roomScripts)
		rooms.push_back(c.code);
	// Part 6, the scroll into part 5, the bus to the map, back to part 5 and the scroll on.
	EXPECT_EQ(rooms, Common::Array<int16>({ 61, 51, 40, 50, 60 }));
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
	// The quit faded the whole palette.
	for (byte v : rig.host().palette())
		ASSERT_EQ(v, 0);
}

TEST(VoskDemo, TheWrittenGameIsFoundAsTheCDEditionAndPlaysTheSameTwice) {
	VoskMetaEngine meta;
	Testing::expectTwoRunsShowTheSameFrames(meta, &voskGameDescription(kEditionCD)->desc, &writeDemoGame, 3000);
}

} // End of anonymous namespace
