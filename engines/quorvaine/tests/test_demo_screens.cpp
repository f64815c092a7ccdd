// The demo edition's introduction page and closing slide show on the fake clock: how long each
// page stays, which input skips it, the fades, the movie after the introduction, the music,
// the quit at the end and the missing pictures that stop them.

#include <gtest/gtest.h>

#include <functional>

#include "engines/engine.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/bitmap_writer.h"
#include "fixtures/room_harness.h"
#include "fixtures/screens_writer.h"
#include "quorvaine/demo_screens.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Turns a palette entry of 6-bit parts (0 to 63) into the 0xRRGGBB form that frame pixels are
// compared in. The added 31 rounds to nearest: 63 gives 255, 32 gives 8191 / 63 = 130.
uint32 widened(const byte colour6[3]) {
	uint32 rgb = 0;
	for (int i = 0; i < 3; i++)
		rgb = (rgb << 8) | (uint32)((colour6[i] * 255 + 31) / 63);
	return rgb;
}

// One timed input. The key matters for kind 'k' alone; clicks and moves go to fixed points that
// runPages chooses.
struct Step {
	uint32 at; // ms after the page sequence starts
	char kind; // 'k' key, 'l' left click, 'r' right click, 'm' move, 'q' quit
	int key;
};

struct PageRun {
	// Stays -1 if the engine never gets as far as the sequence, so a failed start cannot pass for
	// the 0 that a good run returns.
	int code = -1;
	uint32 elapsed = 0;
	bool quitRequested = false;
	Common::Array<int> colours; // the page colours shown at full brightness, in order (no repeats)
	bool moviePlayed = false;
	bool endsBlack = false;     // the last frame is all black
	Common::String musicAfter;
	Common::StringArray warnings;
	Common::Array<uint32> checksums; // of the first full-brightness frame of each page
	bool logoOnFirstPage = false;    // the logo (colour 11) at (160, 0) on that frame
};

// Runs one of the two sequences with the steps, and reads what the frames showed.
PageRun runPages(bool ending, const Common::Array<Step> &steps, const std::function<void(GameBuilder &)> &change = nullptr) {
	// Queues all the input first, lets the sequence run to its end, and only then works out from
	// the recorded frames which pages were shown.
	Testing::TestHost host;
	GameBuilder game = GameBuilder::standardGame();
	ScreensGame::addCursor(game);
	ScreensGame::addDemoScreens(game);
	// Runs after the demo screens are added, so that a test can take one of their files out again.
	if (change)
		change(game);
	PageRun run;
	Testing::WarningLog warnings("Quorvaine:");
	EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
		// Read inside the running engine, because the steps and the elapsed time count from the
		// start of the sequence and not from the start of the host.
		const uint32 start = host.millis();
		for (const Step &s : steps) {
			switch (s.kind) {
			case 'k':
				host.events().addKey(start + s.at, s.key);
				break;
			case 'l':
			case 'r':
				host.events().addClick(start + s.at, 100, 100, s.kind == 'r');
				break;
			case 'm':
				host.events().addMove(start + s.at, 200, 150);
				break;
			// Every kind not named above ends up here as a quit, so a new kind of step needs its
			// own case.
			default:
				host.events().addQuit(start + s.at);
				break;
			}
		}
		// Frames are numbered from 1. Those drawn before the sequence begins are left out of
		// everything read below.
		const uint32 firstFrame = host.frameCount() + 1;
		run.code = (ending ? flow.runDemoEnding() : flow.runDemoIntroduction()).getCode();
		run.elapsed = host.millis() - start;
		run.quitRequested = Engine::shouldQuit();
		run.musicAfter = engine.isMusicPlaying() ? engine.getMusicPath() : Common::String();

		const Bytes ramp = rampPalette();
		byte full[kPaletteBytes];
		// The colours as the engine displays them at its current gamma setting, without any fade.
		// Frames in the middle of a fade do not match them, which is why only full-brightness
		// pages are recorded.
		buildQuorvaineDisplayPalette(ramp.data(), engine.getGammaBrightnessScale(), full);
		for (uint32 n = firstFrame; n <= host.frameCount(); n++) {
			const Backends::RGBFrame &frame = host.frame(n);
			const uint32 corner = frame.pixel(5, 5);
			// The movie is recognised by the corner pixel (0, 0) and the pages by the pixel at (5,
			// 5).
			if (frame.pixel(0, 0) == widened(GameBuilder::kMovieColours[0]))
				run.moviePlayed = true;
			// Screen 5 is looked for although the ending is expected to go from 4 to 6: if it were
			// shown, it would turn up in the list and fail the comparison.
			const int candidates[] = { ScreensGame::kIntroColour,    ScreensGame::endingColour(1), ScreensGame::endingColour(2),
			                           ScreensGame::endingColour(3), ScreensGame::endingColour(4), ScreensGame::endingColour(5),
			                           ScreensGame::endingColour(6) };
			for (int colour : candidates) {
				const uint32 rgb = (uint32)full[colour * 3] << 16 | (uint32)full[colour * 3 + 1] << 8 | full[colour * 3 + 2];
				// A page stays up for many frames but is recorded once: frames showing 1, 1, 2, 2
				// give the list 1, 2. Fade frames in between add nothing.
				if (corner == rgb && (run.colours.empty() || run.colours.back() != colour)) {
					// The list is still empty only at the first page, so the logo is looked for
					// there and on no later page.
					if (run.colours.empty()) {
						const uint32 logo = (uint32)full[11 * 3] << 16 | (uint32)full[11 * 3 + 1] << 8 | full[11 * 3 + 2];
						run.logoOnFirstPage = frame.pixel(161, 1) == logo;
					}
					run.colours.push_back(colour);
					run.checksums.push_back(frameChecksum(frame));
				}
			}
		}
		// Without a single frame from the sequence, endsBlack stays false.
		if (host.frameCount() >= firstFrame) {
			run.endsBlack = true;
			const Backends::RGBFrame &last = host.lastFrame();
			// Samples every seventh pixel in both directions and stops at the first one that is
			// not black.
			for (int y = 0; y < last.height && run.endsBlack; y += 7)
				for (int x = 0; x < last.width && run.endsBlack; x += 7)
					run.endsBlack = last.pixel(x, y) == 0;
		}
	}));
	run.warnings = warnings.messages;
	return run;
}

const int kIntro = ScreensGame::kIntroColour;

// One input on each of the five ending screens, 2 s apart: every fade (about half a second)
// is over before the next one comes. With quitLast the last is a quit.
Common::Array<Step> skipAll(char kind, bool quitLast) {
	Common::Array<Step> steps;
	// The steps fall at 1000, 3000, 5000, 7000 and 9000 ms; with quitLast the one at 9000 is the
	// quit. The key is always 0, so this suits clicks and not key presses.
	for (uint i = 0; i < 5; i++)
		steps.push_back({ 1000 + 2000 * i, quitLast && i == 4 ? 'q' : kind, 0 });
	return steps;
}

TEST(QuorvaineDemoScreens, IntroductionWaitsItsTimeUnlessSkipped) {
	const struct {
		const char *what;
		Common::Array<Step> steps;
		bool skipped; // ended well before its 17 s
		bool movie;
		bool fadedOut;
	} cases[] = {
		{ "no input: the whole 17 seconds, then the movie", {}, false, true, true },
		{ "Return skips to the fade-out and the movie", { { 1000, 'k', Common::KEYCODE_RETURN } }, true, true, true },
		{ "Space skips", { { 1000, 'k', Common::KEYCODE_SPACE } }, true, true, true },
		{ "Escape skips", { { 1000, 'k', Common::KEYCODE_ESCAPE } }, true, true, true },
		{ "a left click skips", { { 1000, 'l', 0 } }, true, true, true },
		{ "a right click skips", { { 1000, 'r', 0 } }, true, true, true },
		{ "moving the mouse does not", { { 1000, 'm', 0 } }, false, true, true },
		{ "other keys do not", { { 1000, 'k', Common::KEYCODE_a } }, false, true, true },
		{ "a quit returns without fading out or the movie", { { 1000, 'q', 0 } }, true, false, false },
	};
	for (const auto &c : cases) {
		const PageRun run = runPages(false, c.steps);
		EXPECT_EQ(run.code, 0) << c.what;
		ASSERT_FALSE(run.colours.empty()) << c.what;
		EXPECT_EQ(run.colours[0], kIntro) << c.what;
		if (c.skipped) {
			// The input comes at 1000 ms, which leaves two seconds for the fade-out and the movie,
			// both part of the measured time.
			EXPECT_LT(run.elapsed, 3000u) << c.what;
		} else {
			EXPECT_GE(run.elapsed, kDemoIntroMillis) << c.what;
			EXPECT_LT(run.elapsed, kDemoIntroMillis + 3000) << c.what;
		}
		EXPECT_EQ(run.moviePlayed, c.movie) << c.what;
		if (c.movie) {
			EXPECT_EQ(run.musicAfter, "") << c.what << ": the music stops before the movie";
		} else {
			// Returned at once: the page is still up and its music still plays.
			EXPECT_FALSE(run.endsBlack) << c.what;
			EXPECT_TRUE(run.musicAfter.equalsIgnoreCase(kDemoIntroMusicPath)) << c.what;
		}
	}
}

TEST(QuorvaineDemoScreens, EndingShowsItsFiveScreensThenQuits) {
	// The fifth screen shown is number 6; number 5 is not part of the sequence.
	const Common::Array<int> all = { ScreensGame::endingColour(1), ScreensGame::endingColour(2), ScreensGame::endingColour(3),
	                                 ScreensGame::endingColour(4), ScreensGame::endingColour(6) };
	const struct {
		const char *what;
		Common::Array<Step> steps;
		Common::Array<int> shown;
		// The range allows for fades on top of the page times. With Return at 1000 ms the first
		// screen ends early and four run in full: at ten seconds each that is at least 41000 ms,
		// and up to 49000 is accepted.
		uint32 minMillis, maxMillis;
		// True even in the rows without a 'q' step, since the ending asks for the quit itself once
		// its last screen is over.
		bool quit;
		const char *music; // still playing afterwards
	} cases[] = {
		{ "untouched: five screens of ten seconds", {}, all, 5 * kDemoEndingScreenMillis, 5 * kDemoEndingScreenMillis + 8000,
		  true, "" },
		{ "left clicks skip each screen", skipAll('l', false), all, 0, 11000, true, "" },
		{ "right clicks do not skip", skipAll('r', false), all, 5 * kDemoEndingScreenMillis,
		  5 * kDemoEndingScreenMillis + 8000, true, "" },
		{ "Return skips one screen", { { 1000, 'k', Common::KEYCODE_RETURN } }, all, 4 * kDemoEndingScreenMillis + 1000,
		  4 * kDemoEndingScreenMillis + 9000, true, "" },
		{ "a quit on the second screen ends it there, the music still on", { { 1000, 'l', 0 }, { 3000, 'q', 0 } },
		  { ScreensGame::endingColour(1), ScreensGame::endingColour(2) }, 0, 4000, true, kDemoEndingMusicPath },
		{ "the music is still on during the last screen", skipAll('l', true), all, 0, 11000, true, kDemoEndingMusicPath },
	};
	for (const auto &c : cases) {
		const PageRun run = runPages(true, c.steps);
		EXPECT_EQ(run.code, 0) << c.what;
		// Compares the whole list, so a missing, extra or misplaced screen fails.
		EXPECT_EQ(run.colours, c.shown) << c.what;
		EXPECT_GE(run.elapsed, c.minMillis) << c.what;
		EXPECT_LE(run.elapsed, c.maxMillis) << c.what;
		EXPECT_EQ(run.quitRequested, c.quit) << c.what;
		EXPECT_TRUE(run.musicAfter.equalsIgnoreCase(c.music)) << c.what << ": " << run.musicAfter.c_str();
	}
}

TEST(QuorvaineDemoScreens, MissingPicturesStopTheSequences) {
	const struct {
		const char *what;
		bool ending;
		const char *removed;
		// With null only the error code and the absent quit request are checked.
		const char *warning; // or null
	} cases[] = {
		{ "the introduction's picture", false, "CD1/GRAPHIC/OTHER/MAINMENU.BM",
		  "Quorvaine: unable to load the DOS demo introduction: its picture 1:/GRAPHIC/OTHER/MAINMENU.BM" },
		{ "the introduction's palette", false, "CD1/GRAPHIC/PAL/MAINMENU.PAL",
		  "Quorvaine: unable to load the DOS demo introduction: its palette 1:/GRAPHIC/PAL/MAINMENU.PAL" },
		{ "the introduction's music", false, "CD1/SOUND/MUSIC/LODGERB.CMP", nullptr },
		{ "the introduction's movie", false, "CD1/GRAPHIC/FST/PCFALL.FST", nullptr },
		{ "the ending's music", true, "CD1/SOUND/MUSIC/ROCKFITE.CMP", nullptr },
		{ "the sixth ending screen", true, "CD1/GRAPHIC/OTHER/SCREEN6.BM",
		  "Quorvaine: unable to load DOS demo ending screen 6: its picture 1:/GRAPHIC/OTHER/SCREEN6.BM" },
		{ "the second screen's palette", true, "CD1/GRAPHIC/PAL/SCREEN2.PAL",
		  "Quorvaine: unable to load DOS demo ending screen 2: its palette 1:/GRAPHIC/PAL/SCREEN2.PAL" },
	};
	for (const auto &c : cases) {
		// The clicks keep a row from waiting out whole pages when its file is needed late.
		// Checking the removal proves that the path named a file the game really had.
		const PageRun run = runPages(c.ending, skipAll('l', false), [&](GameBuilder &game) { ASSERT_TRUE(game.remove(c.removed)) << c.removed; });
		EXPECT_EQ(run.code, 11) << c.what;
		// An ending that fails does not ask for the quit that a completed one does; the caller
		// gets the error code instead.
		EXPECT_FALSE(run.quitRequested) << c.what;
		if (c.warning) {
			bool found = false;
			// Only the start of the message is compared, so further detail may follow it.
			for (const Common::String &w : run.warnings)
				found = found || w.hasPrefix(c.warning);
			EXPECT_TRUE(found) << c.what;
		}
	}
}

TEST(QuorvaineDemoScreens, PagesDrawTheirPictures) {
	const PageRun intro = runPages(false, { { 1000, 'k', Common::KEYCODE_RETURN } });
	// The quit at 500 ms has to come after the first screen has reached full brightness, or no
	// checksum is recorded and the check below stops the test.
	const PageRun ending = runPages(true, { { 500, 'q', 0 } });
	ASSERT_FALSE(intro.checksums.empty());
	ASSERT_FALSE(ending.checksums.empty());
	// The introduction carries the logo over its picture; the ending's screens do not.
	EXPECT_TRUE(intro.logoOnFirstPage);
	EXPECT_FALSE(ending.logoOnFirstPage);
	// These values pin every pixel of the first full-brightness frame, so a change to the
	// fixture's pictures, the palette or the gamma scale changes them too.
	EXPECT_EQ(intro.checksums[0], 0xfdb5fa80u);
	EXPECT_EQ(ending.checksums[0], 0x736371a0u);
}

} // End of anonymous namespace
