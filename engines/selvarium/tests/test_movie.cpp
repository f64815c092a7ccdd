#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "graphics/screen.h"
#include "testing/testing.h"
#include "video/4xm_decoder.h"
#include "video/smacker_decoder.h"

#include "fixtures/fake_video.h"
#include "fixtures/game_builder.h"
#include "fixtures/script_writer.h"
#include "selvarium/selvarium.h"
#include "selvarium/subtitles.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

// A started game whose movies are fake ones.
class SelvariumMovie : public ::testing::Test {
protected:
	void SetUp() override {
		SelvariumEngine::setMovieDecoderFactory(makeFakeMovieDecoder);
		GameBuilder game(host);
		game.text("first.lst", "[bool]=a\n[warp]=hall.vr\n[test]=-1\nset a=1\n");
		game.flatPicture("hall.vr", 100);
		game.text("odd.smk", fakeMovie(101, 51, 3));
		game.text("long.smk", fakeMovie(64, 64, 1000));
		game.text("broken.smk", "not a movie");
		engine.reset(game.engine("virrowen"));
		ASSERT_TRUE(engine);
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
		engine->tick(0.0f);
	}

	void TearDown() override {
		SelvariumEngine::setMovieDecoderFactory(nullptr);
	}

	uint32 pixel(int x, int y) {
		return engine->screen()->getPixel(x, y);
	}

	Testing::TestHost host;
	Common::ScopedPtr<SelvariumEngine> engine;
};

TEST_F(SelvariumMovie, AMovieIsCentredTheOddPixelRightAndBelow) {
	engine->playMovie("odd.smk");
	// (640 - 101) / 2 = 269, (480 - 51) / 2 = 214; the last of 3 frames has colour 3.
	const uint32 last = engine->screen()->format.RGBToColor(0, 0, 3 << 3);
	const struct {
		int x, y;
		bool inside;
	} cases[] = { { 269, 214, true }, { 369, 264, true }, { 268, 214, false }, { 269, 213, false },
		          { 370, 264, false }, { 369, 265, false } };
	for (const auto &c : cases)
		EXPECT_EQ(c.inside ? last : 0u, pixel(c.x, c.y)) << c.x << "," << c.y;
}

TEST_F(SelvariumMovie, OnlyTheSpaceBarEndsAMovie) {
	const uint32 start = host.millis();
	host.events().addKey(start + 300, Common::KEYCODE_a, 'a');
	host.events().addKey(start + 1500, Common::KEYCODE_SPACE, ' ');
	engine->playMovie("long.smk"); // 100 seconds long
	EXPECT_GE(host.millis(), start + 1500);
	EXPECT_LT(host.millis(), start + 3000);
}

// The whole program held for a second, a minute or an hour (a machine suspended, a disk that
// hangs) in the first frames of a movie without sound: the frames after the wake keep their
// 100 ms each instead of the rest of the movie racing past; 200 ms late, it catches up.
TEST_F(SelvariumMovie, AfterTheProgramStalledTheMovieGoesOnAtItsPace) {
	GameBuilder game(host);
	game.text("ten.smk", fakeMovie(8, 8, 10));
	const struct {
		uint32 stallMs;
		uint32 atLeastAfterWake, atMostAfterWake;
	} cases[] = { { 1000, 500, 1000 }, { 60000, 500, 1000 }, { 3600000, 500, 1000 }, { 200, 300, 550 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(Common::String::format("a stall of %u ms", c.stallMs).c_str());
		struct Stall {
			Testing::TestHost *host;
			uint32 ms, frames, wokeAt;
		} stall = { &host, c.stallMs, 0, 0 };
		host.system().setFrameHook([](Backends::HeadlessSystem &system, void *refCon) {
			Stall &st = *static_cast<Stall *>(refCon);
			if (++st.frames != 15) // in the second of the ten frames
				return;
			system.stall(st.ms);
			st.wokeAt = st.host->millis();
		}, &stall);
		engine->playMovie("ten.smk");
		host.system().setFrameHook(nullptr, nullptr);
		ASSERT_NE(0u, stall.wokeAt);
		EXPECT_GE(host.millis() - stall.wokeAt, c.atLeastAfterWake);
		EXPECT_LE(host.millis() - stall.wokeAt, c.atMostAfterWake);
		EXPECT_EQ(engine->screen()->format.RGBToColor(0, 0, 10 << 3), pixel(320, 240)); // the last frame
	}
}

// The host's menu opened in the third frame of a movie of ten frames of 100 ms and left open a
// while pauses it: after the menu the movie shows the rest of its frames at their pace, not at
// once, nor late; it takes as long to play as it does with no menu, the menu's time left out.
TEST_F(SelvariumMovie, AMovieGoesOnAtItsPaceAfterTheHostsMenu) {
	GameBuilder game(host);
	game.text("ten.smk", fakeMovie(8, 8, 10));
	uint32 unpaused = 0;
	for (uint32 openFor : { 0u, 5000u, 3600000u }) {
		SCOPED_TRACE(openFor);
		struct Menu {
			SelvariumEngine *engine;
			Testing::TestHost *host;
			uint32 ms, frames;
		} menu = { engine.get(), &host, openFor, 0 };
		host.system().setFrameHook([](Backends::HeadlessSystem &system, void *refCon) {
			Menu &m = *static_cast<Menu *>(refCon);
			if (++m.frames != 15 || !m.ms)
				return;
			PauseToken pause = m.engine->pauseEngine();
			system.advanceTime(m.ms);
		}, &menu);
		const uint32 start = host.millis();
		engine->playMovie("ten.smk");
		host.system().setFrameHook(nullptr, nullptr);
		const uint32 took = host.millis() - start - openFor;
		if (!openFor)
			unpaused = took;
		EXPECT_GE(took, 800u);
		EXPECT_NEAR((double)unpaused, (double)took, 20.0);
		EXPECT_EQ(engine->screen()->format.RGBToColor(0, 0, 10 << 3), pixel(320, 240)); // the last frame
	}
}

TEST_F(SelvariumMovie, UnplayableMoviesWarnAndReturn) {
	SelvariumEngine::setMovieDecoderFactory(nullptr);
	EXPECT_TRUE(dynamic_cast<Video::SmackerDecoder *>(Common::ScopedPtr<Video::VideoDecoder>(SelvariumEngine::makeMovieDecoder("A.SMK")).get()));
	EXPECT_TRUE(dynamic_cast<Video::FourXMDecoder *>(Common::ScopedPtr<Video::VideoDecoder>(SelvariumEngine::makeMovieDecoder("b.4Xm")).get()));
	const struct {
		const char *name;
		const char *warning;
	} cases[] = {
		{ "intro.avi", "can't play intro.avi" },
		{ "none.smk", "can't open movie none.smk" },
		{ "broken.smk", "loading movie stream broken.smk failed" },
	};
	for (const auto &c : cases) {
		WarningLog warnings;
		engine->playMovie(c.name);
		EXPECT_TRUE(warnings.contains(c.warning)) << c.name;
	}
}

TEST(SelvariumSubtitles, PathsByLanguage) {
	const struct {
		const char *name;
		Common::Language language;
		const char *path;
	} cases[] = {
		{ "movies\\intro.smk", Common::EN_USA, "subtitle/en/movies_intro.smk.srt" },
		{ "movies/intro.smk", Common::FR_FRA, "subtitle/fr/movies_intro.smk.srt" },
		{ "D:sounds\\a.wav", Common::DE_DEU, "subtitle/de/sounds_a.wav.srt" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.path, SelvariumEngine::subtitlePath(c.name, c.language).toString('/')) << c.name;
}

TEST(SelvariumSubtitles, BoxAndSizeFollowTheScreen) {
	const struct {
		int w, h;
		Common::Rect box;
		int size;
	} cases[] = { { 640, 480, Common::Rect(20, 384, 620, 476), 16 }, { 1920, 1080, Common::Rect(20, 864, 1900, 1070), 22 } };
	for (const auto &c : cases) {
		int size = 0;
		EXPECT_EQ(c.box, SelvariumEngine::subtitleBox(c.w, c.h, size)) << c.h;
		EXPECT_EQ(c.size, size) << c.h;
	}
}

TEST(SelvariumSubtitles, TheOutlineIsADisc) {
	const Common::Array<Common::Point> &offsets = Subtitles::outlineOffsets();
	EXPECT_EQ(36u, offsets.size());
	auto has = [&](int dx, int dy) {
		for (const Common::Point &p : offsets)
			if (p.x == dx && p.y == dy)
				return true;
		return false;
	};
	EXPECT_FALSE(has(0, 0));
	EXPECT_TRUE(has(3, 0) && has(-3, 1) && has(2, 2) && has(0, -3));
	EXPECT_FALSE(has(3, 2) || has(-2, 3) || has(3, 3) || has(-3, -3));
}

TEST_F(SelvariumMovie, SoundEffectEntriesAreNeverShown) {
	const char *srt = "1\n00:00:00,000 --> 00:00:05,000\n[door slams]\n\n2\n00:00:05,000 --> 00:00:09,000\nHello there\n";
	Subtitles subs(engine->screen());
	Common::MemoryReadStream in((const byte *)srt, (uint32)strlen(srt));
	ASSERT_TRUE(subs.loadSRTStream(in));
	engine->setupSubtitles(subs);
	engine->screen()->clear(0);
	subs.drawSubtitle(1000);
	for (int y = 384; y < 476; y++)
		for (int x = 20; x < 620; x++)
			ASSERT_EQ(0u, pixel(x, y)) << x << "," << y;
	subs.drawSubtitle(6000);
	EXPECT_FALSE(subs.dirty().isEmpty());
	uint32 lit = 0;
	for (int y = 384; y < 476; y++)
		for (int x = 20; x < 620; x++)
			lit += pixel(x, y) != 0;
	EXPECT_GT(lit, 0u);
	for (int y = 0; y < 380; y++)
		ASSERT_EQ(0u, pixel(320, y)) << y;
}

} // End of anonymous namespace
