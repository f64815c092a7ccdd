// The planet's globe of dots and its two sequences, the lift-off and the explosion, on the fake
// clock.

#include <gtest/gtest.h>

#include "graphics/cursorman.h"
#include "testing/testing.h"

#include "fixtures/renderer_scenes.h"
#include "fixtures/sequence_rig.h"
#include "mirvex/planet.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

bool samePixels(const Graphics::ManagedSurface &a, const Graphics::ManagedSurface &b) {
	if (a.w != b.w || a.h != b.h)
		return false;
	for (int y = 0; y < a.h; y++)
		for (int x = 0; x < a.w; x++)
			if (a.getPixel(x, y) != b.getPixel(x, y))
				return false;
	return true;
}

int countLit(const Graphics::ManagedSurface &s) {
	int n = 0;
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++)
			if (s.getPixel(x, y) != s.format.ARGBToColor(255, 0, 0, 0))
				n++;
	return n;
}

class MirvexPlanetAnimation : public ::testing::Test {
protected:
	MirvexPlanetAnimation() : _rig(kEditionDOS, nullptr, 320, 200) {}
	PlanetAnimation *make() {
		_rig.engine().random().setSeed(7);
		return new PlanetAnimation(320, 200, _rig.engine()._sin, _rig.engine()._cos, _rig.engine().random());
	}
	SequenceRig _rig;
};

TEST_F(MirvexPlanetAnimation, StarsRevealFromTheOutsideAndOnlyOnce) {
	Common::ScopedPtr<PlanetAnimation> p(make());
	EXPECT_EQ(192, p->starCount);
	EXPECT_EQ(0, countLit(*p)) << "placed, not drawn";
	const auto radius = [&](int i) {
		const int dx = p->stars[i].x - 160, dy = p->stars[i].y - 100;
		return dx * dx + dy * dy;
	};
	EXPECT_LE(radius(0), 26 * 26);
	EXPECT_GE(radius(0), 23 * 23);
	EXPECT_GE(radius(191), 420 * 420);

	// The last placed come first: only those inside the surface light a pixel.
	p->revealStars(4);
	EXPECT_EQ(188, p->starCount);
	p->revealStars(1000);
	EXPECT_EQ(0, p->starCount);
	const int lit = countLit(*p);
	EXPECT_GT(lit, 0);
	Common::ScopedPtr<PlanetAnimation> again(make());
	again->revealStars(192);
	EXPECT_TRUE(samePixels(*p, *again)) << "four, then the rest: the same stars as all at once";
	p->revealStars(192);
	EXPECT_EQ(lit, countLit(*p)) << "nothing left to reveal";
}

TEST_F(MirvexPlanetAnimation, InvertTwiceRestoresAndKeepsAlpha) {
	Common::ScopedPtr<PlanetAnimation> p(make()), original(make());
	p->revealStars(192);
	p->drawPlanet(400, false);
	original->revealStars(192);
	original->drawPlanet(400, false);
	p->invert();
	EXPECT_EQ(p->format.ARGBToColor(255, 255, 255, 255), p->getPixel(0, 0)) << "black became white, alpha full";
	EXPECT_EQ(320 * 200 - countLit(*original), countLit(*p)) << "every pixel flipped";
	p->invert();
	EXPECT_TRUE(samePixels(*p, *original));

	// Plotting off the surface changes nothing.
	for (const Common::Point &q : { Common::Point(-1, 5), Common::Point(320, 5), Common::Point(5, -1), Common::Point(5, 200) })
		p->plot(q);
	EXPECT_TRUE(samePixels(*p, *original));
}

TEST_F(MirvexPlanetAnimation, ErasingLeavesOnlyTheGlobeOfTheLastDrawing) {
	// Right after construction an erasing drawing erases nothing.
	Common::ScopedPtr<PlanetAnimation> a(make()), b(make());
	a->drawPlanet(800, true);
	b->drawPlanet(800, false);
	EXPECT_TRUE(samePixels(*a, *b));
	EXPECT_EQ(1, a->rotation);

	// The huge globe of the lift-off lies mostly off the surface; after many turning and shrinking
	// drawings the surface holds exactly the points of the last one, as a fresh drawing gives.
	for (const int d : { 32, 96, 320 }) {
		Common::ScopedPtr<PlanetAnimation> turned(make()), fresh(make());
		turned->drawPlanet(32, false);
		for (int i = 0; i < 19; i++)
			turned->drawPlanet(i < 10 ? 32 : d, true);
		EXPECT_EQ(4, turned->rotation);
		fresh->rotation = 3;
		fresh->drawPlanet(d, false);
		EXPECT_TRUE(samePixels(*turned, *fresh)) << d;
		EXPECT_GT(countLit(*fresh), 0) << d;
	}
}

// The sequences: frames, sounds and time on the fake clock; sound "off" is a sound that ends at
// once.
TEST(MirvexPlanetSequences, LeavePlanetAndTakeOff) {
	struct Case {
		MirvexEdition edition;
		uint32 soundMs;
		uint32 frames, millis;
		int takeOffSound;
	} cases[] = {
	    { kEditionDOS, 5000, 75, 25 * 33 + 49 * 16, 26 },           // DOS does not wait for the sound
	    { kEditionMac, 0, 75, 25 * 33 + 49 * 16, 35 },
	    { kEditionMac, 3000, 75 + 140, 3000, 35 },                  // the Macintosh waits for it in 10 ms rounds
	};
	for (const Case &c : cases) {
		SequenceRig s(c.edition);
		s.sound().duration = c.soundMs;
		s.sound().play(1, false);
		const uint32 start = s.millis();
		EXPECT_EQ(0, s.engine().leavePlanet());
		EXPECT_EQ(c.frames, s.frames()) << c.edition << " " << c.soundMs;
		EXPECT_GE(s.millis() - start, c.millis) << c.edition << " " << c.soundMs;
		EXPECT_LE(s.millis() - start, c.millis + 10) << c.edition << " " << c.soundMs;
		EXPECT_FALSE(s.engine().renderer()->xorMode());

		// takeOff: the whole canvas while it plays, the layout and the pointer as they were after.
		MirvexEngine &e = s.engine();
		e._viewRect = e._clipRect = Common::Rect(100, 0, 640, 400);
		e._viewCenter = Common::Point(370, 200);
		CursorMan.showMouse(true);
		s.sound().duration = 0;
		s.rig.calls.clear();
		e.takeOff();
		EXPECT_EQ(Common::Rect(100, 0, 640, 400), e._viewRect);
		EXPECT_EQ(Common::Rect(100, 0, 640, 400), e._clipRect);
		EXPECT_EQ(Common::Point(370, 200), e._viewCenter);
		EXPECT_TRUE(CursorMan.isVisible());
		const Common::StringArray log = s.take({ "sound", "clear", "copyToScreen" });
		ASSERT_GE(log.size(), 4u);
		EXPECT_EQ(Common::StringArray({ "clear 0", "copyToScreen", Common::String::format("sound %d", c.takeOffSound) }),
		          Common::StringArray(log.begin(), log.begin() + 3));
		EXPECT_EQ(Common::StringArray({ "clear 0", "copyToScreen" }), Common::StringArray(log.end() - 2, log.end()));
	}
}

TEST(MirvexPlanetSequences, ExplodePlanetPhasesBySoundAndEdition) {
	struct Case {
		const char *what;
		MirvexEdition edition;
		const char *look;
		uint32 soundMs;
		uint32 frames, millis;
		Common::Array<int> sounds;
	} cases[] = {
	    // Sound off on DOS: 100 turning steps, two flashes in the DOS look, no wait after them.
	    { "DOS, sound off", kEditionDOS, nullptr, 0, 1 + 100 + 2 + 25 + 48, 100 * 33 + 2 * 50 + 25 * 33 + 48 * 16, { 11, 9, 9 } },
	    { "DOS in a Macintosh look", kEditionDOS, "macintoshbw", 0, 1 + 100 + 4 + 25 + 48, 100 * 33 + 4 * 50 + 25 * 33 + 48 * 16, { 11, 9, 9 } },
	    // Sound on: the globe turns as long as the blast sounds (61 steps of 33 ms for 2 s), then
	    // the flashes and the wait for the second sound.
	    { "DOS, sound on", kEditionDOS, nullptr, 2000, 1 + 61 + 2 + 190 + 25 + 48, 2013 + 2 * 50 + 1900 + 25 * 33 + 48 * 16, { 11, 9, 9 } },
	    // The Macintosh: 30 steps, the beep from the 23rd, again in the smear, then the blast.
	    { "Mac, sound off", kEditionMac, "macintosh", 0, 1 + 30 + 15 + 48, 30 * 33 + 15 * 33 + 48 * 16, { 11, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 36 } },
	};
	for (const Case &c : cases) {
		SequenceRig s(c.edition, c.look);
		s.sound().duration = c.soundMs;
		const uint32 start = s.millis();
		EXPECT_EQ(0, s.engine().explodePlanet()) << c.what;
		EXPECT_EQ(c.frames, s.frames()) << c.what;
		EXPECT_GE(s.millis() - start, c.millis) << c.what;
		EXPECT_LE(s.millis() - start, c.millis + 40) << c.what;
		EXPECT_EQ(c.sounds, s.sound().played) << c.what;
	}
}

TEST(MirvexPlanetSequences, ASkipAtAnyStepReturnsAtOnce) {
	// Times inside each phase of the DOS explosion with sound off, and of the lift-off.
	for (const uint32 at : { 1u, 1000u, 3310u, 3500u, 4300u }) {
		SequenceRig s;
		s.skipAt(s.millis() + at);
		const uint32 start = s.millis();
		EXPECT_EQ(1, s.engine().explodePlanet()) << at;
		EXPECT_LE(s.millis() - start, at + 50) << at;
		EXPECT_FALSE(s.engine().renderer()->xorMode());
	}
	for (const uint32 at : { 0u, 500u, 1200u }) {
		SequenceRig s(kEditionMac);
		s.sound().duration = 100000;
		s.sound().play(1, false);
		s.skipAt(at ? s.millis() + at : 0);
		EXPECT_EQ(1, s.engine().leavePlanet()) << at;
	}
	SequenceRig s(kEditionMac);
	s.sound().duration = 100000;
	s.sound().play(1, false);
	s.skipAt(s.millis() + 2500);
	EXPECT_EQ(1, s.engine().leavePlanet()) << "while waiting for the sound";
}

TEST(MirvexPlanetSequences, GoldenFrames) {
	{
		SequenceRig s(kEditionDOS, nullptr, 320, 200);
		SoftwareRenderer &r = s.software();
		s.engine().random().setSeed(3);
		s.engine().leavePlanet();
		EXPECT_TRUE(Testing::compareToGolden(frameOf(r), "engines/mirvex/tests/golden/planet_leave_dos.png"));
	}
	{
		// The Macintosh colour look: the blast's shell from blue to red over the smeared globe.
		SequenceRig s(kEditionMac, "macintosh", 320, 200);
		s.engine()._color256.resize(145 * 7);
		SoftwareRenderer &r = s.software();
		s.engine().random().setSeed(3);
		s.engine().explodePlanet();
		EXPECT_TRUE(Testing::compareToGolden(frameOf(r), "engines/mirvex/tests/golden/planet_explode_mac.png"));
	}
}

} // namespace
