// The CD-timed scenes of the opening and closing sequences.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "fixtures/mock_presentation.h"
#include "veltrink/scenes.h"
#include "veltrink/veltrink.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

class VeltrinkScenes : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeGameFiles(host()));
		GameDescription d = veltrinkGameDescription()->game;
		d.platform = Common::kPlatformConsoleCD;
		_engine.reset(new VeltrinkEngine(&host().system(), d));
		_engine->setPresentationProvider(&provider);
		ASSERT_EQ(Common::kNoError, _engine->startUp().getCode());
	}
	// Loads a timed module whose procedure i has the play time times[i].
	void loadTimed(const char *name, int index, uint32 timerAddress, const Common::Array<uint32> &times, uint32 last) {
		const Bytes module = timedModule(timerAddress, times, last);
		ASSERT_TRUE(host().writeGameFile(name, module.data(), module.size()));
		_engine->loadModule(index);
		ASSERT_TRUE(_engine->module()->hasSceneHandler());
	}
	void frame() { _engine->module()->run(state); }
	RecordingSound &snd() { return *provider.sound; }
	RecordingGraphics &gfx() { return *provider.gfx; }

	RecordingProvider provider;
	Common::ScopedPtr<VeltrinkEngine> _engine;
	GameState state;
};

TEST_F(VeltrinkScenes, TheOpeningWaitsForItsTrackAndFollowsItsTimes) {
	Common::Array<uint32> times(35, 0x00100000); // 0 min 10 s
	times[0] = 0x00020000;
	times[1] = 0x00030000;
	times[2] = 0x00030000;
	loadTimed("DATA_D0.BIN", FIO::kFileDataD0, 0x2A85C, times, 0x2AA66);
	state.frameProc = -1;
	frame();
	EXPECT_EQ("cdaPlay 5", snd().calls.back());
	EXPECT_EQ(1, state.frameProcStep);
	snd().playOnRequest = false;
	snd().cdaPlaying = false;
	frame();
	EXPECT_EQ(-1, state.frameProc);
	snd().cdaPlaying = true;
	frame();
	EXPECT_EQ(0, state.frameProc);
	const size_t before = gfx().calls.size();

	// Procedure 0 runs when the play time reaches its time, not before.
	snd().cdaTime = 0x00017400;
	frame();
	EXPECT_EQ(0, state.frameProc);
	EXPECT_EQ(before, gfx().calls.size());
	snd().cdaTime = 0x00020000;
	frame();
	EXPECT_EQ(1, state.frameProc);
	EXPECT_EQ("runScript 0x28010 0", gfx().calls.back());
	// Past two times, one procedure a frame.
	snd().cdaTime = 0x00050000;
	frame();
	EXPECT_EQ(2, state.frameProc);
	EXPECT_EQ("palette 0x2aa4a", gfx().calls.back());
	// Start pressed when the time has come is ignored.
	state.inputState.pressed = 0x80;
	frame();
	EXPECT_EQ(3, state.frameProc);
	EXPECT_EQ(0, state.moduleDone);
	// In a frame whose time has not come it skips the scene.
	frame();
	EXPECT_EQ(-1, state.moduleDone);
	EXPECT_EQ(0, state.frameProc);
}

TEST_F(VeltrinkScenes, ProceduresOfTheOpening) {
	_engine->loadModule(FIO::kFileDataD1);
	state.frameProc = 4;
	frame();
	const Common::StringArray &c = gfx().calls;
	ASSERT_GE(c.size(), 4u);
	EXPECT_EQ("reset 0x4", c[c.size() - 4]);
	EXPECT_EQ("runScript 0x28010 2", c[c.size() - 3]);
	EXPECT_EQ("scroll 5 272", c[c.size() - 2]);
	EXPECT_EQ("transition 0x1", c[c.size() - 1]);
	// The last procedure finishes with a reset; the index stands at 1 afterwards.
	state.frameProc = 28;
	frame();
	EXPECT_EQ(1, state.moduleDone);
	EXPECT_EQ(1, state.frameProc);
	EXPECT_EQ("reset 0x4", gfx().calls.back());

	_engine->loadModule(FIO::kFileDataD0);
	state.frameProc = 9;
	frame();
	EXPECT_EQ(255, gfx().vars[9]);
	EXPECT_EQ("runScript 0x28010 3", gfx().calls.back());
	// A procedure that waits for its track repeats until the track plays.
	snd().cdaPlaying = false;
	state.frameProc = 4;
	frame();
	EXPECT_EQ(4, state.frameProc);
	snd().cdaPlaying = true;
	frame();
	EXPECT_EQ(5, state.frameProc);

	state.frameProc = 35;
	EXPECT_TRUE(Testing::expectFatalError([&]() { frame(); }, "operator()(): Invalid call to frame proc 35"));
}

TEST_F(VeltrinkScenes, TheEndingShowsTheExtraPartOnlyToGamesNeverSaved) {
	const Bytes ending = endingModuleY16();
	ASSERT_TRUE(host().writeGameFile("DATA_Y16.BIN", ending.data(), ending.size()));
	const struct {
		uint16 saveCounter;
		int16 after17;
	} cases[] = { { 1, 25 }, { 0, 18 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.saveCounter);
		_engine->loadModule(FIO::kFileDataY16);
		state.saveInfo.saveCounter = c.saveCounter;
		snd().cdaPlaying = true;
		state.frameProc = 17;
		frame();
		EXPECT_EQ(17, state.frameProc); // the track still plays
		snd().cdaPlaying = false;
		frame();
		EXPECT_EQ(c.after17, state.frameProc);
		EXPECT_EQ(300, state.countdown);
	}
	// The ending ignores Start but in its last wait.
	state.frameProc = 25;
	state.inputState.pressed = 0;
	frame();
	EXPECT_EQ(25, state.frameProc);
	state.inputState.pressed = 0x80;
	frame();
	EXPECT_EQ(26, state.frameProc);
	EXPECT_EQ(64, state.countdown);
	EXPECT_EQ("palette 0x292e2", gfx().calls.back());
	for (int i = 0; i < 63; i++)
		frame();
	EXPECT_EQ(26, state.frameProc);
	frame();
	EXPECT_EQ(27, state.frameProc);
	frame();
	EXPECT_EQ(1, state.moduleDone);
}

} // End of anonymous namespace
