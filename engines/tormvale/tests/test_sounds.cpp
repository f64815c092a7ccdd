/*
 * Runs the engine's sound slots against the host's mixer, with a small game written to disk for
 * each test. A sound is loaded into a slot, and later calls to play, stop, set the volume or
 * unload go by that slot's index. The checks compare the slot's own state with what the host
 * recorded as played, so a sound restarted by the engine shows up as one more entry.
 */
#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/sound_writers.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/sound_resources.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// "SMP02" slot 0: a wave resource of 22050 bytes; slot 1 a short one.
class TormvaleSounds : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		// The 44 bytes taken off make room for the wave header, so the whole resource is 22050
		// bytes and lasts 199 ticks.
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E',
		                              { { "SMP02", 0, wavBytes(22050 - 44) }, { "SMP02", 1, wavBytes(2000) } }));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
	}
	void TearDown() override {
		// The engine goes first, while the host that created it is still set up.
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	byte channelVolume(int16 slot) { return host().mixer()->getChannelVolume(engine->_soundSlots[slot].soundHandle); }

	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleSounds, SlotsPlayAtTheirVolume) {
	TormvaleEngine &e = *engine;
	const int16 s = e.loadSound("SMP02", 0, false);
	EXPECT_EQ(0, s);
	EXPECT_EQ(199, e._res->get<SoundResource>(e._soundSlots[s].resourceSlot)->getDuration());
	e.playSound(s);
	ASSERT_TRUE(e.isSoundPlaying(s));
	ASSERT_FALSE(host().playedSounds().empty());
	EXPECT_EQ((int)Audio::Mixer::kSFXSoundType, host().playedSounds().back().type);
	EXPECT_EQ(255, host().playedSounds().back().channelVolume); // 100 % unless a volume was set
	struct Case {
		uint volume;
		byte mixer;
	};
	// Percent become mixer steps of 0 to 255, rounded down: 50 * 255 / 100 = 127 and 1 gives 2.
	// Above 100 % the result stays at 255.
	const Case cases[] = { { 50, 127 }, { 100, 255 }, { 150, 255 }, { 0, 0 }, { 1, 2 } };
	for (const Case &c : cases) {
		e.setSoundVolume(s, c.volume);
		EXPECT_EQ(c.mixer, channelVolume(s)) << c.volume;
	}
	// A set volume holds for the next play.
	e.setSoundVolume(s, 50);
	e.playSound(s);
	EXPECT_EQ(127, host().playedSounds().back().channelVolume);
	e.stopSound(s);
	EXPECT_FALSE(e.isSoundPlaying(s));
	// Indexes that name no slot are ignored.
	const uint played = host().playedSounds().size();
	e.playSound(-1);
	e.playSound(24);
	e.setSoundVolume(-3, 10);
	EXPECT_FALSE(e.isSoundPlaying(-1));
	EXPECT_EQ(played, host().playedSounds().size());
}

TEST_F(TormvaleSounds, EndlessLoopsSurviveSuspendAndResume) {
	TormvaleEngine &e = *engine;
	// The last argument marks a sound as the module's, which decides below whether unloading
	// spares it.
	const int16 loop = e.loadSound("SMP02", 1, true);
	const int16 once = e.loadSound("SMP02", 0, false);
	e.setSoundVolume(loop, 40);
	// A count of 0 loops without end; the count of 2 below is finite and leaves the endless flag
	// unset.
	e.playLoopingSound(loop, 0);
	e.playLoopingSound(once, 2);
	EXPECT_TRUE(e._soundSlots[loop].endless);
	EXPECT_FALSE(e._soundSlots[once].endless);
	const uint played = host().playedSounds().size();
	// Suspending silences both slots but keeps the endless flag, so resuming restarts only the
	// endless loop, at its set volume: 40 * 255 / 100 = 102.
	e.suspendSounds();
	EXPECT_FALSE(e.isSoundPlaying(loop));
	EXPECT_FALSE(e.isSoundPlaying(once));
	EXPECT_TRUE(e._soundSlots[loop].endless);
	e.resumeSounds();
	EXPECT_TRUE(e.isSoundPlaying(loop));
	EXPECT_FALSE(e.isSoundPlaying(once));
	ASSERT_EQ(played + 1, host().playedSounds().size());
	EXPECT_EQ(102, host().playedSounds().back().channelVolume); // 40 %
	// Stopping ends the loop for good.
	e.stopSound(loop);
	e.resumeSounds();
	EXPECT_FALSE(e.isSoundPlaying(loop));

	// A scene change keeps the module's sounds, a module change drops them too.
	const int32 holders = e._res->getRefCount(e._soundSlots[loop].resourceSlot);
	// The module's sound stays loaded although it is stopped, and its resource keeps the same
	// number of holders.
	e.unloadSounds(false);
	EXPECT_NE(-1, e._soundSlots[loop].resourceSlot);
	EXPECT_EQ(-1, e._soundSlots[once].resourceSlot);
	EXPECT_EQ(holders, e._res->getRefCount(e._soundSlots[loop].resourceSlot));
	e.unloadSounds(true);
	EXPECT_EQ(-1, e._soundSlots[loop].resourceSlot);
}
