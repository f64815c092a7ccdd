// The demo game: written by its fixture, found by the detection and played headless from its
// own event script: a talk with the old man in the hall, then into the second room.

#include <gtest/gtest.h>

#include "common/rect.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "quorvaine/detection.h"
#include "quorvaine/metaengine.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;

namespace {

// The RGB a colour index shows in the frame's palette.
uint32 shownRgb(const Backends::RGBFrame &frame, byte index) {
	return (uint32)frame.palette[index * 3] << 16 | (uint32)frame.palette[index * 3 + 1] << 8 | frame.palette[index * 3 + 2];
}

TEST(QuorvaineDemo, TheDemoIsDetectedAndPlaysIntoTheSecondRoom) {
	Testing::TestHost host;
	Common::String events;
	EXPECT_FALSE(QuorvaineFixtures::writeDemoGame(host.gameDir() + "/missing/folder", events)) << "a write failure";
	ASSERT_TRUE(QuorvaineFixtures::writeDemoGame(host.gameDir(), events));

	const DetectedGames found = QuorvaineMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_FALSE(found.empty());
	EXPECT_EQ("quorvaine", found[0].gameId);

	Common::String message;
	ASSERT_TRUE(host.loadEventScript(events, &message)) << message.c_str();
	QuorvaineMetaEngine meta;
	Engine *engine = host.createEngine(meta, quorvaineGameDescription());
	ASSERT_TRUE(engine);
	Testing::WarningLog warnings;
	EXPECT_EQ(Common::kNoError, host.runEngine(engine, 20000).getCode());
	EXPECT_EQ(0u, host.framesAtQuitRequest()) << "the event script ends the game itself";

	const Script &script = *static_cast<QuorvaineEngine *>(engine)->getScript();
	EXPECT_TRUE(script.getFlagValue(QuorvaineFixtures::kDemoLeftFlag)) << "the hall's exit commands ran";
	EXPECT_TRUE(script.getFlagValue(QuorvaineFixtures::kDemoReachedFlag)) << "the store room was entered";
	EXPECT_TRUE(script.isObjectInInventory(QuorvaineFixtures::kDemoItem)) << "the coin was taken";
	// The talk took the whole way through his greeting, the answer to his question, the topic
	// picked in the keyword menu and the farewell: every line of it was voiced, in order.
	EXPECT_EQ(QuorvaineFixtures::demoConversationRates(), QuorvaineFixtures::voiceRatesPlayed(host, 0xFFFFFFFFu))
	    << "the old man was talked to";

	// What the frames showed, in order: the tips panel over the hall, the old man's portrait
	// beside the keyword panel, the hall with the coin, the hall without it, and the store room
	// at the end.
	const struct {
		const char *what;
		Common::Point at[2];
		byte colour[2];
	} sights[] = {
		{ "the quick tips over the hall", { Common::Point(460, 250), Common::Point(300, 100) }, { 30, 230 } },
		{ "the conversation: his portrait and the keyword panel",
		  { Common::Point(20, 20), Common::Point(350, 120) },
		  { QuorvaineFixtures::kDemoHeadColour, QuorvaineFixtures::kDemoPanelColour } },
		{ "the hall with the coin on the rug", { Common::Point(433, 383), Common::Point(300, 100) }, { 250, 230 } },
		{ "the hall after the coin was taken", { Common::Point(433, 383), Common::Point(300, 100) }, { 20, 230 } },
		{ "the store room", { Common::Point(100, 65), Common::Point(600, 100) }, { 50, 110 } },
	};
	uint32 from = 1;
	for (const auto &sight : sights) {
		uint32 seen = 0;
		for (uint32 n = from; n <= host.frameCount() && !seen; n++) {
			const Backends::RGBFrame &f = host.frame(n);
			bool match = true;
			for (int i = 0; i < 2; i++) {
				const uint32 rgb = shownRgb(f, sight.colour[i]);
				match = match && rgb != 0 && f.pixel(sight.at[i].x, sight.at[i].y) == rgb;
			}
			if (match)
				seen = n;
		}
		EXPECT_NE(seen, 0u) << sight.what;
		if (seen)
			from = seen;
	}
	const Backends::RGBFrame &last = host.lastFrame();
	EXPECT_EQ(last.pixel(100, 65), shownRgb(last, 50)) << "the game ends in the store room";
	for (const Common::String &w : warnings.messages)
		ADD_FAILURE() << "warning: " << w.c_str();
	delete engine;
}

} // End of anonymous namespace
