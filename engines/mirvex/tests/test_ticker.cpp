// The news ticker on the fake clock: speeds, flashes, the three looks and skips.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/renderer_scenes.h"
#include "fixtures/sequence_rig.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

const char *const kText = "...BLACK HOLE COLLISION...";

// The x of each drawString of the log.
Common::Array<int> textPositions(const Common::StringArray &log) {
	Common::Array<int> xs;
	for (const Common::String &l : log) {
		const char *q = strrchr(l.c_str(), '\'');
		int x, y;
		if (l.hasPrefix("drawString") && q && sscanf(q + 1, " %d %d", &x, &y) == 2)
			xs.push_back(x);
	}
	return xs;
}

TEST(MirvexTicker, SpeedsFlashesAndSoundsPerLook) {
	struct Case {
		const char *what;
		MirvexEdition edition;
		const char *look;
		bool slow;
		int startX, speed, endX; // endX: past the text's width
		uint32 step;
		int flashes;
		Common::Array<int> sounds;
	} cases[] = {
	    { "DOS", kEditionDOS, nullptr, false, 656, 32, -16, 16, 4, { 0, 0, 0, 0 } },
	    { "DOS slow", kEditionDOS, nullptr, true, 656, 16, -16, 16, 4, { 0, 0, 0, 0 } },
	    { "Mac colour", kEditionMac, "macintosh", false, 640, 2, 0, 8, 6, { 0, 0, 0, 0, 0, 0, 32 } },
	    { "Mac black and white, slow", kEditionMac, "macintoshbw", true, 640, 1, 0, 8, 6, { 3, 3, 3, 3, 3, 3, 32 } },
	};
	for (const Case &c : cases) {
		SequenceRig s(c.edition, c.look);
		if (c.look && !strcmp(c.look, "macintosh"))
			s.engine()._color256.resize(145 * 7);
		// No story font and no window manager: the DOS font, with the look's speeds.
		const int width = s.engine().dosFont()->getStringWidth(kText);
		const int x0 = (640 - width) / 2;
		const uint32 start = s.millis();
		EXPECT_EQ(0, s.engine().timeSquare(kText, nullptr, c.slow)) << c.what;
		const Common::StringArray log = s.take({ "drawString", "setXorMode", "sound" });

		// Slide in to x0 (the last step cut short), slide out from x0 until past the left edge.
		const Common::Array<int> xs = textPositions(log);
		const int in = (c.startX - x0 + c.speed - 1) / c.speed;
		const int out = (x0 - (c.endX - width) + c.speed - 1) / c.speed;
		ASSERT_EQ((uint)(in + out), xs.size()) << c.what;
		EXPECT_EQ(c.startX - c.speed, xs[0]) << c.what;
		EXPECT_EQ(x0, xs[in - 1]) << c.what;
		EXPECT_EQ(x0, xs[in]) << c.what;
		EXPECT_EQ(x0 - (out - 1) * c.speed, xs.back()) << c.what;
		EXPECT_GT(xs.back(), c.endX - width) << c.what;

		// Sound off: each flash is followed by 100 ms.
		const uint32 expected = (uint32)(in + out) * c.step + c.flashes * 100;
		EXPECT_GE(s.millis() - start, expected) << c.what;
		// The phases' ends may each wait for a slot of the frame limiter.
		EXPECT_LE(s.millis() - start, expected + 50) << c.what;
		EXPECT_EQ(c.sounds, soundsOf(log)) << c.what;
		EXPECT_EQ(c.edition == kEditionMac ? 1 : 0, countCalls(log, "sound 32 loop")) << c.what;
		EXPECT_EQ(2, countCalls(log, "setXorMode")) << c.what;
		EXPECT_FALSE(s.engine().renderer()->xorMode()) << c.what;
	}
}

TEST(MirvexTicker, FlashesWaitForTheBeep) {
	// Each beep lasts 250 ms: the next flash waits for it, and the slide-out for the last.
	SequenceRig s;
	s.sound().duration = 250;
	const int width = s.engine().dosFont()->getStringWidth(kText);
	const int x0 = (640 - width) / 2;
	const uint32 start = s.millis();
	EXPECT_EQ(0, s.engine().timeSquare(kText, nullptr, false));
	const int steps = (656 - x0 + 31) / 32 + (x0 + width + 16 + 31) / 32;
	EXPECT_GE(s.millis() - start, steps * 16 + 4 * 250u);
	EXPECT_LE(s.millis() - start, steps * 16 + 4 * 250u + 44);
}

TEST(MirvexTicker, AWideTextAndSkips) {
	// Wider than the canvas: x0 is negative; the text still slides there and out past the edge.
	{
		SequenceRig s(kEditionDOS, nullptr, 160, 100);
		const Common::String wide(Common::String("...") + kText + kText);
		const int width = s.engine().dosFont()->getStringWidth(wide);
		ASSERT_GT(width, 160);
		EXPECT_EQ(0, s.engine().timeSquare(wide, nullptr, false));
		const Common::Array<int> xs = textPositions(s.take({ "drawString" }));
		ASSERT_FALSE(xs.empty());
		EXPECT_NE(xs.end(), std::find(xs.begin(), xs.end(), (160 - width) / 2));
		EXPECT_GT(xs.back(), -(width + 16));
		EXPECT_LE(xs.back(), -(width + 16) + 32);
	}
	// A skip in each phase returns 1 at once with XOR drawing off: sliding in, during the
	// flashes (a beep of 10 s holds them) and sliding out.
	struct Case {
		uint32 at, soundMs;
	} cases[] = { { 0, 0 }, { 100, 0 }, { 2000, 10000 }, { 800, 0 } };
	for (const Case &c : cases) {
		SequenceRig s;
		s.sound().duration = c.soundMs;
		s.skipAt(c.at ? s.millis() + c.at : 0);
		const uint32 start = s.millis();
		EXPECT_EQ(1, s.engine().timeSquare(kText, nullptr, false)) << c.at;
		EXPECT_LE(s.millis() - start, c.at + 20) << c.at;
		EXPECT_FALSE(s.engine().renderer()->xorMode()) << c.at;
	}
}

// The frame of the first flash in each look: the decoration and the inverted band with its text.
TEST(MirvexTicker, GoldenFramesOfTheFirstFlash) {
	struct Case {
		MirvexEdition edition;
		const char *look;
		const char *golden;
	} cases[] = {
	    { kEditionDOS, nullptr, "ticker_dos" },
	    { kEditionMac, "macintosh", "ticker_mac_colour" },
	    { kEditionMac, "macintoshbw", "ticker_mac_bw" },
	};
	for (const Case &c : cases) {
		SequenceRig s(c.edition, c.look, 200, 64);
		if (c.edition == kEditionMac)
			s.engine()._color256.resize(145 * 7);
		SoftwareRenderer &r = s.software();
		s.sound().duration = 100000;
		s.skipAt(s.millis() + 3000);
		EXPECT_EQ(1, s.engine().timeSquare("...FUEL...", nullptr, false));
		EXPECT_TRUE(Testing::compareToGolden(frameOf(r), Common::String("engines/mirvex/tests/golden/") + c.golden + ".png")) << c.golden;
	}
}

} // namespace
