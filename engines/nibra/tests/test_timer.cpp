#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "engines/engine.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"

using namespace Nibra;
using NibraFixtures::ScriptAssembler;

namespace {

TEST(NibraTimer, PeriodsCarryTheirExactRemainder) {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
	e->timerInit();
	host.advanceTime(10);
	EXPECT_EQ(e->timerTick(), 1);
	EXPECT_EQ(e->timerAccumulator(), 820000u);
	EXPECT_EQ(e->frameTicks(0), 1);
	// 1000 frames of 10 ms are 1000.07 periods: no period is lost or gained.
	uint32 total = 1;
	for (int i = 1; i < 1000; i++) {
		host.advanceTime(10);
		total += e->timerTick();
	}
	EXPECT_EQ(total, 1000u);
	host.advanceTime(30);
	EXPECT_EQ(e->timerTick(), 3);
	EXPECT_EQ(e->frameTicks(0), 3);
	EXPECT_EQ(e->frameTicks(1), 1);
}

TEST(NibraTimer, HostClockWrap) {
	Testing::TestHost host;
	host.system().setClockStart(0);
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
	e->timerInit();
	host.advanceTime(20);
	// The previous call was 12 ms before the 32-bit clock wrapped; now it is 20 ms after it.
	e->timerSetReference(0xFFFFFFFFu - 11);
	EXPECT_EQ(e->timerTick(), 3) << "32 ms";
	EXPECT_EQ(e->timerAccumulator(), 32 * 1193182000ULL - 3 * 11931000000ULL);
}

TEST(NibraTimer, WithoutAMidiDriverTheFrameWaitsForTheHostClock) {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
	e->timerInit();
	const uint32 before = host.millis();
	EXPECT_EQ(e->timerTick(), 1) << "a frame of 0 ms waits for the next period";
	EXPECT_GE(host.millis() - before, 9u);
	EXPECT_LE(host.millis() - before, 11u);
	// A quit request with time elapsed: 0 ticks and the history stays.
	host.advanceTime(25);
	Engine::quitGame();
	EXPECT_EQ(e->timerTick(), 0);
	EXPECT_EQ(e->frameTicks(0), 1);
}

// The host's quit taken in while the frame waits ends the wait in that millisecond, with no
// tick counted; the waits take the answer from the events taken in.
TEST(NibraTimer, AQuitEndsTheFramesWaitAtOnce) {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
	ASSERT_TRUE(host.loadEventScript("0 keydown 97\n4 quit\n"));
	e->timerInit();
	const uint32 before = host.millis();
	EXPECT_FALSE(e->processEvents()) << "a key asks nothing";
	EXPECT_EQ(e->timerTick(), 0);
	EXPECT_EQ(host.millis() - before, 4u);
	EXPECT_TRUE(Engine::shouldQuit());
	EXPECT_TRUE(e->processEvents());
}

// The main actor waits for the SUN contact (key bit 8), spawns an actor that it moves 30
// pixels to the right at 100 pixels a second, waits for the move to end, sets variable 1 to 0
// and stops itself: the game ends.
TEST(NibraBoot, ASceneRunsItsScriptsToTheEnd) {
	Testing::TestHost host;
	ScriptAssembler a;
	a.waitKeySet(8)
	    .spawn(2, 0, 0x07, "mover", 10, 20, 1)
	    .move(0x52, 2, 40, 20, 100, 0, 300)
	    .waitKeySet(300)
	    .b(0x2F).b('=').w(1).w(0).w(0)
	    .stop(0)
	    .label("mover").yield().jumpIf(0, 0, "mover");
	NibraFixtures::SceneFiles files;
	files.object.code = a.bytes();
	files.object.keyBitCount = 320;
	ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
	ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/GERMAN", files));
	ConfMan.setBool("shown_peripheral_warning", true, host.target());
	ConfMan.setBool("nibra_language_chosen", true, host.target());
	ASSERT_TRUE(host.loadEventScript("500 custom 1\n"));
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
	const Common::Error err = host.runEngine(e.get(), 2000);
	EXPECT_EQ(err.getCode(), Common::kNoError);
	EXPECT_EQ(host.framesAtQuitRequest(), 0u) << "the game ended by itself";
	EXPECT_EQ(e->scenesRun(), 1u);
	// Half a second before the key, then 0.3 s of movement.
	EXPECT_GE(host.millis(), 800u);
	EXPECT_LE(host.millis(), 900u);
	EXPECT_EQ(ConfMan.getInt("nibra_language"), 2);
}

} // End of anonymous namespace
