// The game view's tick (script waits, music fade, palette effect) and its blocking fades on the
// headless host's clock and frame capture.

#include <gtest/gtest.h>

#include "common/endian.h"
#include "common/ptr.h"
#include "engines/engine.h"
#include "fixtures/view_fixtures.h"
#include "graphics/cursorman.h"
#include "tovan/characters.h"

using namespace Tovan;
using TovanTest::TextSprite;
using TovanTest::ViewWorld;

namespace {

// Red of palette entry 63 in a captured frame: the scene palette gives it 6-bit red 63, so a
// fade level L shows as the expansion of 63 - L.
int redOf63(const Backends::RGBFrame &f) {
	return f.palette.size() >= 768 ? f.palette[63 * 3] : -1;
}

// A walking object 2 whose stored walk has arrived.
GameObject *arrivedWalker(ViewWorld &w) {
	GameObject *o = w.addObject(2, 40, 40, TextSprite(2, 2, 5));
	o->runtime.valid = true;
	o->runtime.finalDest = o->position;
	o->runtime.targetVerticalOffset = 0xFFFF; // none
	return o;
}

} // End of anonymous namespace

TEST(ViewTick, WalkWaitResumesOnlyWithoutAPanel) {
	ViewWorld w(1);
	arrivedWalker(w);
	View1 &v = w.makeView();
	Script::ScriptExecutor &se = w.interp();
	se._walkTarget = 2;

	v._panelState = View1::kPanelInventory;
	v.tick();
	v.tick();
	EXPECT_EQ(2, se._walkTarget) << "no wait is served while a panel is open";
	v._panelState = View1::kPanelNone;
	v._speechActShown = 1;
	v.tick();
	EXPECT_EQ(2, se._walkTarget) << "nor while a speech act is shown";
	v._speechActShown = 0;
	v.tick();
	EXPECT_EQ(0, se._walkTarget) << "the first tick after the panel closed";
}

TEST(ViewTick, WalkWaitErrorsAndPickup) {
	struct Case {
		const char *name;
		uint16 target;
		bool withoutData;
		uint16 error;
	} cases[] = {{"no such object", 77, false, 25}, {"object without data", 2, true, 2}};
	for (const Case &c : cases) {
		ViewWorld w(1);
		GameObject *o = arrivedWalker(w);
		if (c.withoutData)
			o->dataOffset = 0;
		View1 &v = w.makeView();
		w.interp()._walkTarget = c.target;
		v.tick();
		EXPECT_EQ(0, w.interp()._walkTarget) << c.name;
		EXPECT_EQ(c.error, w.interp()._errorCode) << c.name;
	}

	// A walk that ends during a pickup keeps waiting and shows the pickup animation.
	ViewWorld w(1);
	GameObject *o = arrivedWalker(w);
	o->orientation = 3;
	o->blobs[2] = o->blobs[0];
	o->blobs[16] = o->blobs[0];
	View1 &v = w.makeView();
	Character *c = new Character();
	c->object = o;
	c->finalDest = o->position;
	c->targetVerticalOffset = o->verticalOffsetScale;
	v._characters.push_back(Common::ScopedPtr<Character>(c));
	v.rebuildCharacterLookupTable();
	w.interp()._walkTarget = 2;
	w.interp()._pickupInProgress = true;
	v.tick();
	EXPECT_EQ(2, w.interp()._walkTarget);
	EXPECT_EQ(17, o->orientation);
	EXPECT_EQ(3, c->previousOrientation);
}

TEST(ViewTick, FrameWaitAndMusicFade) {
	ViewWorld w(1);
	View1 &v = w.makeView();
	Script::ScriptExecutor &se = w.interp();
	se.startFrameWait(2);
	v.tick();
	EXPECT_TRUE(se.isFrameWaitActive()) << "counter not yet 0";
	se.setFrameWaitCounter(0);
	v.tick();
	EXPECT_FALSE(se.isFrameWaitActive());

	// Fade-in with step 0 moves by 1 per tick; a fade-out passing 62 stops the song.
	se._activeMusicSlot = 1;
	se._musicFadeMode = 1;
	se._musicFadeSpeed = 0;
	se._musicAttenuation = 10;
	v.tick();
	v.tick();
	EXPECT_EQ(8, se._musicAttenuation);
	se._musicFadeMode = 2;
	se._musicFadeSpeed = 30;
	se._musicAttenuation = 40;
	v.tick();
	EXPECT_EQ(0, se._musicFadeMode);
	EXPECT_EQ(0, se._activeMusicSlot);
	EXPECT_EQ(40, se._musicAttenuation);
}

TEST(ViewTick, SpecialAnimationWaitOnAMissingAnimationEnds) {
	// With no background animation 3, waiting for it would block every later pass for good;
	// the view ends such a wait instead.
	ViewWorld w(1);
	View1 &v = w.makeView();
	w.interp()._specAnimWait = true;
	w.interp()._specAnimWaitIndex = 3;
	w.interp()._specAnimWaitStep = 2;
	v.tick();
	EXPECT_FALSE(w.interp()._specAnimWait);
}

// A wait for an animation step ends when the step is reached, and also when it never can be:
// no object or slot to play, an empty blob, or a step past the sequence (the one-step blob of
// the fixture stays at position 1). Waiting on would block every later pass for good.
TEST(ViewTick, AnimationStepWaitsEndWhenTheStepCannotCome) {
	enum Spoil { kNone, kNoObject, kNoData, kEmptySlot, kAtStart };
	const struct Case {
		const char *name;
		bool special;
		Spoil spoil;
		uint16 step;
		bool waits;
	} cases[] = {
		{"object: the step is reached", false, kNone, 1, false},
		{"object: the step is still to come", false, kAtStart, 1, true},
		{"object: the step is past the sequence", false, kNone, 2, false},
		{"object: no such object", false, kNoObject, 1, false},
		{"object: the object has no data", false, kNoData, 1, false},
		{"object: the slot is empty", false, kEmptySlot, 1, false},
		{"background: the step is still to come", true, kAtStart, 1, true},
		{"background: the step is past the sequence", true, kNone, 2, false},
	};
	for (const Case &c : cases) {
		ViewWorld w(2);
		GameObject *o = w.addObject(2, 40, 40, TextSprite(2, 2, 5));
		Common::Array<byte> blob = makeFrameBlob(TextSprite(2, 2, 5));
		if (c.spoil == kAtStart)
			WRITE_LE_UINT16(blob.data() + 2, 0);
		Script::ScriptExecutor &se = w.interp();
		if (c.special) {
			w.engine()._backgroundAnimationBlobs.resize(1);
			w.engine()._backgroundAnimationBlobs[0].blob = blob;
			se._specAnimWait = true;
			se._specAnimWaitIndex = 1;
			se._specAnimWaitStep = c.step;
		} else {
			o->blobs[3] = blob;
			if (c.spoil == kNoData)
				o->dataOffset = 0;
			if (c.spoil == kEmptySlot)
				o->blobs[3].clear();
			se._objAnimWait = true;
			se._objAnimWaitObject = c.spoil == kNoObject ? 77 : 2;
			se._objAnimWaitAnim = 4;
			se._objAnimWaitStep = c.step;
		}
		View1 &v = w.makeView();
		v.tick();
		EXPECT_EQ(c.waits, c.special ? se._specAnimWait : se._objAnimWait) << c.name;
	}
}

TEST(ViewFade, FadeInLevelsOnTheHostClock) {
	struct Case {
		uint16 speed;
		Common::Array<int> levels; // the levels of the steps, in order
	} cases[] = {
		{0, {68, 64, 60, 56, 52, 48, 44, 40, 36, 32, 28, 24, 20, 16, 12, 8, 4}},
		{3, {67, 64, 61, 58, 55, 52, 49, 46, 43, 40, 37, 34, 31, 28, 25, 22, 19, 16, 13, 10, 7, 4, 1}},
	};
	for (const Case &c : cases) {
		ViewWorld w(1);
		View1 &v = w.makeView();
		v._fadeLevel = 64;
		const uint32 before = w.host().frameCount();
		const uint32 start = w.host().millis();
		v.startFadingWithSpeed(c.speed);
		const Common::Array<Backends::RGBFrame> &frames = w.host().frames();
		// One frame of the black start, one per step, one for the final palette.
		ASSERT_EQ(before + 1 + c.levels.size() + 1, frames.size()) << "speed " << c.speed;
		EXPECT_EQ(0, redOf63(frames[before]));
		for (uint k = 0; k < c.levels.size(); k++)
			EXPECT_EQ(expand6(MAX(63 - c.levels[k], 0)), redOf63(frames[before + 1 + k]))
			    << "speed " << c.speed << " step " << k;
		EXPECT_EQ(expand6(63), redOf63(frames.back())) << "the working palette at the end";
		EXPECT_GE(w.host().millis() - start, 16u * c.levels.size()) << "every step lasts 16 ms";
		EXPECT_EQ(-1, v._fadeLevel);
		EXPECT_TRUE(CursorMan.isVisible());
	}
}

// Each entry of a palette the view sets goes to the host as it is, a faded one as its step makes
// it; the entries a short palette lacks are black.
TEST(ViewFade, EveryEntryReachesTheHostAndThoseAShortPaletteLacksAreBlack) {
	ViewWorld w(1);
	View1 &v = w.makeView();
	struct Case {
		uint entries;
		int level; // -1: set as it is
	} cases[] = {{256, -1}, {16, -1}, {256, 0}, {256, 9}, {100, 0}, {1, 3}};
	for (const Case &c : cases) {
		Common::Array<byte> colours(3 * c.entries);
		for (uint i = 0; i < colours.size(); i++)
			colours[i] = (byte)(c.level < 0 ? 255 - i % 251 : 1 + i % 63);
		const Graphics::Palette palette(colours.data(), c.entries);
		if (c.level < 0)
			v.setViewPaletteSafely(palette);
		else
			v.applyPaletteWithFade(palette, c.level);
		byte host[768];
		g_system->getPaletteManager()->grabPalette(host, 0, 256);
		for (uint i = 0; i < 768; i++) {
			int expected = 0;
			if (i < colours.size())
				expected = c.level < 0 ? colours[i] : expand6(MAX(colours[i] - c.level, 0));
			ASSERT_EQ(expected, host[i]) << c.entries << " entries, level " << c.level << ", byte " << i;
		}
	}
}

TEST(ViewFade, FadeToBlackAndQuit) {
	ViewWorld w(1);
	View1 &v = w.makeView();
	const uint32 before = w.host().frameCount();
	v.fadePaletteToBlack(5, w.engine()._scenePalette);
	const Common::Array<Backends::RGBFrame> &frames = w.host().frames();
	// The screen first, the levels 0, 5, ..., 60 (64 is not a step), then black.
	ASSERT_EQ(before + 1 + 13 + 1, frames.size());
	for (int k = 0; k < 13; k++)
		EXPECT_EQ(expand6(63 - 5 * k), redOf63(frames[before + 1 + k])) << "step " << k;
	EXPECT_EQ(0, redOf63(frames.back()));
	EXPECT_EQ(64, v._fadeLevel);

	// A pending palette waits while the fade holds the screen black.
	v._palettePending = 1;
	v.draw();
	EXPECT_EQ(1, v._palettePending);

	// A quit request skips every step but still sets the fade level.
	Engine::quitGame();
	const uint32 quitBefore = w.host().frameCount();
	v.startFadingWithSpeed(4);
	EXPECT_EQ(-1, v._fadeLevel);
	v.fadePaletteToBlack(4, w.engine()._scenePalette);
	EXPECT_EQ(64, v._fadeLevel);
	EXPECT_EQ(quitBefore + 2 + 2, w.host().frameCount()) << "only the opening and closing frames";
}
