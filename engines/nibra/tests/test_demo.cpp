// The demo game, written by its fixture and played headless from its own event script: the
// bird flies, each key of the toy keyboard does its part (the sun's animation with its song,
// the ball's bounce with the drum, the star with its chime, the tune on the music driver a
// moment after its key, with a star at its end), no
// warning on the way, and the same frames in a second run.

#include <gtest/gtest.h>

#include "audio/softsynth/softsynth.h"
#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/host-module.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "fixtures/engine_fixture.h"
#include "nibra/metaengine.h"

using namespace Nibra;
using namespace NibraFixtures;

namespace {

// The demo game written into the host's game folder with its event script loaded and the settings
// it is played with (its event script presses the keys, the on-screen keyboard stays closed);
// empty where the game could not be written.
Common::ScopedPtr<NibraEngine> startDemo(Testing::TestHost &host) {
	host.system().setKeepAllFrames(false);
	Common::String events;
	if (!writeDemoGame(host.gameDir(), events) || !host.loadEventScript(events))
		return Common::ScopedPtr<NibraEngine>();
	ConfMan.setBool("shown_peripheral_warning", true, host.target());
	ConfMan.setBool("use_imgui_keyboard", false, host.target());
	return makeEngine(host, "sombrin");
}

// What the frames showed, sampled as they were presented.
struct Watch {
	NibraEngine *engine = nullptr;
	Common::Array<int16> birdX, ballY;
	bool sunUp = false, starShown = false;
	uint starFlights = 0;
	uint32 notesOn = 0;

	static void hook(Backends::HeadlessSystem &, void *refCon) {
		Watch *w = (Watch *)refCon;
		NibraEngine &e = *w->engine;
		if (!e.sceneLoaded())
			return;
		auto actorX = [&](uint16 id) {
			const Actor *a = e.actorGetPtr(e.sceneGetHandle(id));
			return a ? (int16)(a->x >> 12) : (int16)-1;
		};
		auto actorY = [&](uint16 id) {
			const Actor *a = e.actorGetPtr(e.sceneGetHandle(id));
			return a ? (int16)(a->y >> 12) : (int16)-1;
		};
		const int16 bx = actorX(2), by = actorY(3);
		if (w->birdX.empty() || w->birdX.back() != bx)
			w->birdX.push_back(bx);
		if (w->ballY.empty() || w->ballY.back() != by)
			w->ballY.push_back(by);
		const Actor *star = e.actorGetPtr(e.sceneGetHandle(5));
		const bool shown = star && star->visible;
		w->starFlights += shown && !w->starShown;
		w->starShown = shown;
		// The risen sun: its top colour at the middle of its place high in the strip.
		if (const byte *f = e.workFrame())
			w->sunUp |= f[30 * DemoGame::kWidth + 270] >= 80 && f[30 * DemoGame::kWidth + 270] < 96;
		if (MidiDriver_Recording *device = lastRecordingDevice()) {
			uint32 on = 0;
			for (const MidiDriver_Recording::Message &m : device->messages())
				on += m.kind == MidiDriver_Recording::kShort && (m.data & 0xF0) == 0x90 && (m.data >> 16) != 0;
			w->notesOn = MAX(w->notesOn, on);
		}
	}
};

TEST(NibraDemo, PlaysFromItsEventScript) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the captions are set in an outline face
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> e = startDemo(host);
	ASSERT_TRUE(e);
	Watch watch;
	watch.engine = e.get();
	host.system().setFrameHook(&Watch::hook, &watch);
	{
		Testing::WarningLog log;
		EXPECT_EQ(Common::kNoError, host.runEngine(e.get(), 100000).getCode());
		EXPECT_TRUE(log.messages.empty()) << log.messages.size() << " warnings, the first: " << log.messages[0].c_str();
	}
	host.system().setFrameHook(nullptr, nullptr);
	EXPECT_GE(host.system().elapsedMillis(), kDemoQuitMillis);
	EXPECT_EQ(e->scenesRun(), 1u);

	// The bird flew to the right end and back to the left.
	int16 most = 0;
	for (int16 x : watch.birdX)
		most = MAX(most, x);
	EXPECT_EQ(most, 290);
	EXPECT_GT(watch.birdX.size(), 50u);
	// The ball went up to 100 and landed at 150 again, twice for each of the two drum keys.
	uint tops = 0;
	for (int16 y : watch.ballY)
		tops += y == 100;
	EXPECT_EQ(tops, 2u);
	EXPECT_EQ(watch.ballY.back(), 150);
	EXPECT_TRUE(watch.sunUp);
	EXPECT_EQ(watch.starFlights, 2u) << "the moon key's star and the star at the tune's end";
	EXPECT_GE(watch.notesOn, 13u) << "the tune's notes reached the music device";
	// The sounds: the sun's song twice, the drum twice, the chime once.
	EXPECT_GE(host.playedSounds().size(), 5u);
}

// The demo's frames as presented, and whether each frame's work frame is to be taken as changed
// all over once it is presented (as a reader of the work frame takes it), so that the next
// frame is drawn and presented whole.
struct Presented {
	NibraEngine *engine = nullptr;
	bool wholeFrames = false;
	Common::Array<uint32> hashes;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Presented *p = (Presented *)refCon;
		p->hashes.push_back(Testing::frameHash(system.lastFrame()));
		if (p->wholeFrames && p->engine->sceneLoaded())
			p->engine->workFrame();
	}
};

// Drawing again only what sprites and the animation left or entered, and presenting only the
// rows that changed, shows the frames that drawing and presenting every frame whole shows: the
// bird behind the sun's strip, the ball, the star shown and hidden, the strip's pictures.
TEST(NibraDemo, FramesDrawnFromTheirChangesMatchFramesDrawnWhole) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	Presented runs[2];
	for (int run = 0; run < 2; run++) {
		Testing::TestHost host;
		Common::ScopedPtr<NibraEngine> e = startDemo(host);
		ASSERT_TRUE(e);
		runs[run].engine = e.get();
		runs[run].wholeFrames = run == 1;
		host.system().setFrameHook(&Presented::hook, &runs[run]);
		EXPECT_EQ(Common::kNoError, host.runEngine(e.get(), 100000).getCode());
		host.system().setFrameHook(nullptr, nullptr);
	}
	ASSERT_GT(runs[0].hashes.size(), 1000u);
	ASSERT_EQ(runs[0].hashes.size(), runs[1].hashes.size());
	uint differ = 0, first = 0;
	for (uint i = 0; i < runs[0].hashes.size(); i++)
		if (runs[0].hashes[i] != runs[1].hashes[i] && differ++ == 0)
			first = i;
	EXPECT_EQ(differ, 0u) << "the first at frame " << first;
}

TEST(NibraDemo, TwoRunsShowTheSameFrames) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	NibraMetaEngine meta;
	// Each run starts on a fresh host, which shows the warning about the toy keyboard first.
	Testing::expectTwoRunsShowTheSameFrames(meta, &nibraGameDescription("sombrin")->desc, &writeDemoGame, 2000);
}

// The demo game with the settings its first run keeps: the toy keyboard's warning was shown and
// the on-screen keyboard stays closed.
bool writeDemoGameWithItsSettings(const Common::String &gameDir, Common::String &events) {
	ConfMan.setBool("shown_peripheral_warning", true);
	ConfMan.setBool("use_imgui_keyboard", false);
	return writeDemoGame(gameDir, events);
}

// Left through the host's menu as the bird flies, and again while the sun's song and its
// animation play, the game started again on that host shows the frames of a fresh start.
TEST(NibraDemo, AStartAfterARunLeftForTheLauncherShowsTheFramesOfAFreshOne) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	NibraMetaEngine meta;
	Testing::expectALaterRunPlaysAsAFreshOne(meta, &nibraGameDescription("sombrin")->desc, &writeDemoGameWithItsSettings,
	                                         { "f150", "f700" }, 1500);
}

} // End of anonymous namespace
