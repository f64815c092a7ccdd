// The star field, the black hole and the planet approach on the fake clock.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/renderer_scenes.h"
#include "fixtures/sequence_rig.h"
#include "mirvex/planet.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

TEST(MirvexStarField, FlightAndWarpTimingsAndSkips) {
	struct Case {
		const char *what;
		int clickMode;
		uint32 skip;  // 0: none
		bool click;   // a click at `at`
		uint32 at;
		int result;
		uint32 millis; // what the call lasts, about
	} cases[] = {
	    { "flight and warp", 0, 0, false, 0, 0, 120 * 16 + 114 * 8 },
	    { "skip in the flight", 0, 1000, false, 0, 1, 1000 },
	    { "skip in the warp", 0, 2500, false, 0, 1, 2500 },
	    // With clickMode the flight lasts until a click (the skip action counts as one); the warp
	    // still runs and can be skipped.
	    { "click ends the flight", 1, 0, true, 5000, 0, 5000 + 114 * 8 },
	    { "skip action ends the flight only", 1, 5000, false, 0, 0, 5000 + 114 * 8 },
	    { "click, then skip in the warp", 1, 5500, true, 5000, 1, 5500 },
	};
	for (const Case &c : cases) {
		SequenceRig s;
		const uint32 start = s.millis();
		if (c.click)
			s.rig.events().at(start + c.at).button(false, false, 10, 10);
		if (c.skip)
			s.skipAt(start + c.skip);
		EXPECT_EQ(c.result, s.engine().makeStars(Common::Rect(640, 480), c.clickMode)) << c.what;
		EXPECT_GE(s.millis() - start, c.millis) << c.what;
		// Each phase's end may wait for the frame limiter's slot, a click for the step it is seen at.
		EXPECT_LE(s.millis() - start, c.millis + 60) << c.what;
		EXPECT_FALSE(s.engine().renderer()->xorMode()) << c.what;
		EXPECT_LE(s.frames(), (s.millis() - start) / 16 + 2) << c.what << ": frames kept to 60 a second";
	}
}

TEST(MirvexStarField, ASkipBeforeTheFirstStep) {
	SequenceRig s;
	s.skipAt(0);
	EXPECT_EQ(1, s.engine().makeStars(Common::Rect(640, 480), 0));
	const Common::StringArray log = s.take({ "setPixel", "drawLine", "copyToScreen", "setXorMode" });
	// The fixed stars inside the canvas, XOR on, the 75 first streaks, one frame, XOR off.
	const int pixels = countCalls(log, "setPixel");
	EXPECT_GT(pixels, 100);
	EXPECT_LE(pixels, 150);
	ASSERT_EQ((uint)pixels + 1 + 75 + 2, log.size());
	EXPECT_EQ("setXorMode 1", log[pixels]);
	EXPECT_EQ(75, countCalls(log, "drawLine"));
	EXPECT_EQ("copyToScreen", log[log.size() - 2]);
	EXPECT_EQ("setXorMode 0", log.back());
	EXPECT_EQ(1u, s.frames());
}

TEST(MirvexStarField, TheRectangleGivesOnlyTheCentre) {
	// Half the width and height from the canvas origin: a rectangle at (100, 50) draws what one
	// at the origin does.
	Common::StringArray logs[2];
	const Common::Rect rects[2] = { Common::Rect(100, 50, 300, 250), Common::Rect(0, 0, 200, 200) };
	for (int i = 0; i < 2; i++) {
		SequenceRig s;
		s.engine().random().setSeed(11);
		s.skipAt(0);
		s.engine().makeStars(rects[i], 0);
		logs[i] = s.take({ "setPixel", "drawLine" });
	}
	EXPECT_EQ(logs[0], logs[1]);
	// Every fixed star lies in the canvas.
	for (const Common::String &l : logs[0]) {
		int x, y;
		if (sscanf(l.c_str(), "setPixel %d %d", &x, &y) == 2) {
			EXPECT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480) << l.c_str();
		}
	}
}

TEST(MirvexBlackHole, ColourBandsMonoAndSkip) {
	{
		SequenceRig s;
		s.skipAt(0);
		EXPECT_EQ(1, s.engine().makeBlackHole());
		EXPECT_TRUE(s.take({ "drawLine", "copyToScreen" }).empty()) << "a skip before the first step draws nothing";
	}
	{
		// A skip due 1 ms on comes at the third step: two steps of 32 spokes, entry 128 at the
		// second step's colour (the first is (248, 252, 240)); after 61 steps it is (24, 12, 48).
		SequenceRig s;
		s.skipAt(s.millis() + 1);
		EXPECT_EQ(1, s.engine().makeBlackHole());
		const byte *p = s.engine().renderer()->palette() + 128 * 3;
		EXPECT_EQ(Common::Array<byte>({ 240, 248, 224 }), Common::Array<byte>(p, 3));
		EXPECT_EQ(64, countCalls(s.take({ "drawLine" }), "drawLine"));
	}
	struct Case {
		MirvexEdition edition;
		const char *look;
		byte r, g, b;
	} cases[] = {
	    { kEditionDOS, nullptr, 24, 12, 48 },
	    { kEditionMac, "macintoshbw", 255, 255, 255 }, // white in black and white
	};
	for (const Case &c : cases) {
		SequenceRig s(c.edition, c.look);
		const uint32 start = s.millis();
		EXPECT_EQ(0, s.engine().makeBlackHole());
		EXPECT_EQ(305 * 32, countCalls(s.take({ "drawLine" }), "drawLine"));
		EXPECT_GE(s.millis() - start, 305u * 16);
		EXPECT_LE(s.millis() - start, 305u * 16 + 17);
		const byte *p = s.engine().renderer()->palette() + 128 * 3;
		EXPECT_EQ(Common::Array<byte>({ c.r, c.g, c.b }), Common::Array<byte>(p, 3)) << c.look;
	}
}

// The planet approach erases exactly the stars it drew and the globe's old points: the last
// frame holds only the last globe.
TEST(MirvexPlanetApproach, LeavesOnlyTheLastGlobe) {
	SequenceRig s;
	SoftwareRenderer &r = s.software();
	r.clear(0);
	const uint32 start = s.millis();
	EXPECT_EQ(0, s.engine().makePlanet());
	EXPECT_GE(s.millis() - start, 25u * 33 + 48 * 16);
	EXPECT_LE(s.millis() - start, 25u * 33 + 48 * 16 + 34);
	EXPECT_FALSE(r.xorMode());

	// The last drawing: radius 20480 / 48, the offset 25 + 48 steps on.
	Common::Array<uint32> expected(640 * 480, 0);
	const Common::Point centre(320, 240);
	int i = 0;
	for (int t = 0; t < 256; t += 16) {
		for (int j = 0; j < 8; j++, i++) {
			Common::Point p;
			if (globePoint(s.engine()._sin, s.engine()._cos, 20480 / 48, t, (73 % 16) + 16 * j, centre, p) && p.x >= 0 &&
			    p.x < 640 && p.y >= 0 && p.y < 480)
				expected[p.y * 640 + p.x] ^= 0xFFFFFF;
		}
	}
	const Backends::RGBFrame f = frameOf(r);
	int differ = 0, lit = 0;
	for (int y = 0; y < 480; y++) {
		for (int x = 0; x < 640; x++) {
			differ += f.pixel(x, y) != expected[y * 640 + x];
			lit += f.pixel(x, y) != 0;
		}
	}
	EXPECT_EQ(0, differ);
	EXPECT_GT(lit, 20);
}

TEST(MirvexPlanetApproach, SkipInEitherPhase) {
	for (const uint32 at : { 0u, 300u, 1200u }) {
		SequenceRig s;
		s.skipAt(at ? s.millis() + at : 0);
		EXPECT_EQ(1, s.engine().makePlanet()) << at;
		EXPECT_FALSE(s.engine().renderer()->xorMode()) << at;
	}
}

TEST(MirvexStarField, FullOfStarsPerEdition) {
	struct Case {
		MirvexEdition edition;
		bool clickNeeded;
		Common::Array<int> sounds;
	} cases[] = {
	    { kEditionDOS, true, {} },    // until a click; a click made before the call is dropped
	    { kEditionMac, false, { 34 } },
	};
	for (const Case &c : cases) {
		SequenceRig s(c.edition);
		MirvexEngine &e = s.engine();
		e._viewRect = e._clipRect = Common::Rect(100, 0, 640, 400);
		e._viewCenter = Common::Point(370, 200);
		s.rig.events().button(false, false, 5, 5);
		const uint32 start = s.millis();
		if (c.clickNeeded)
			s.rig.events().at(start + 6000).button(false, false, 5, 5);
		e.fullOfStars();
		EXPECT_GE(s.millis() - start, c.clickNeeded ? 6000u + 114 * 8 : 120u * 16 + 114 * 8);
		EXPECT_EQ(c.sounds, s.sound().played);
		EXPECT_EQ(Common::Rect(100, 0, 640, 400), e._viewRect);
		EXPECT_EQ(Common::Rect(100, 0, 640, 400), e._clipRect);
		EXPECT_EQ(Common::Point(370, 200), e._viewCenter);
		const Common::StringArray log = s.take({ "clear", "copyToScreen" });
		ASSERT_GE(log.size(), 4u);
		EXPECT_EQ(Common::StringArray({ "clear 0", "copyToScreen" }), Common::StringArray(log.begin(), log.begin() + 2));
		EXPECT_EQ(Common::StringArray({ "clear 0", "copyToScreen" }), Common::StringArray(log.end() - 2, log.end()));
	}
}

TEST(MirvexStarField, GoldenFrames) {
	{
		SequenceRig s(kEditionDOS, nullptr, 320, 200);
		SoftwareRenderer &r = s.software();
		r.clear(0);
		s.engine().random().setSeed(5);
		s.engine().makeStars(Common::Rect(320, 200), 0);
		EXPECT_TRUE(Testing::compareToGolden(frameOf(r), "engines/mirvex/tests/golden/stars_warp.png"));
	}
	{
		SequenceRig s(kEditionDOS, nullptr, 320, 200);
		SoftwareRenderer &r = s.software();
		r.clear(0);
		s.engine().makeBlackHole();
		EXPECT_TRUE(Testing::compareToGolden(frameOf(r), "engines/mirvex/tests/golden/black_hole.png"));
	}
}

} // namespace
