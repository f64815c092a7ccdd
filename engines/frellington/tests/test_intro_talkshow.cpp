#include <gtest/gtest.h>

#include "fixtures/intro_test.h"
#include "frellington/font.h"
#include "frellington/gxlarchive.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

class FrellingtonTalkShow : public IntroTest {
public:
	void start(FrellingtonEdition edition) {
		makeEngine(edition, edition == kEditionFullEnglish ? kIntroFilesFull : kIntroFilesDemoMaker);
		ASSERT_TRUE(intro->initOanGxl());
		intro->introPt4_init();
	}

	byte work(int x, int y) { return *(const byte *)intro->_workSurface->getBasePtr(x, y); }

	// Pixels of colour in rows y..y+6, the height of the fixtures' font.
	int textPixels(int y, byte colour) {
		int n = 0;
		for (int row = y; row < y + 7; row++)
			for (int x = 0; x < 320; x++)
				n += work(x, row) == colour ? 1 : 0;
		return n;
	}

	bool allPicturesReleased() {
		bool released = !intro->_backg1Surface && !intro->_fennickBodySurface;
		for (const Common::ScopedPtr<QJSurface> &s : intro->_bexelHeadSurfaces)
			released = released && !s;
		for (const Common::ScopedPtr<QJSurface> &s : intro->_bexelBodySurfaces)
			released = released && !s;
		for (const Common::ScopedPtr<QJSurface> &s : intro->_fennickHeadSurfaces)
			released = released && !s;
		return released;
	}
};

TEST_F(FrellingtonTalkShow, AFrameRedrawsOnlyWhatChangedAndAlwaysClearsTheTextBands) {
	start(kEditionFullEnglish);
	intro->sub2FEFB(1, 0, 1, 0, 9, -1);
	// The studio (20), Bexel's body (23) and head 0 (30), Fennick's body (28) and head 9 (49).
	EXPECT_EQ(work(150, 160), 20);
	EXPECT_EQ(work(5, 130), 23);
	EXPECT_EQ(work(20, 30), 30);
	EXPECT_EQ(work(170, 140), 28);
	EXPECT_EQ(work(300, 30), 49);

	// Marks: one in the studio only, one in each text band.
	const Common::Point marks[] = { { 150, 160 }, { 5, 5 }, { 5, 190 }, { 20, 30 } };
	for (const Common::Point &p : marks)
		*(byte *)intro->_workSurface->getBasePtr(p.x, p.y) = 250;
	intro->sub2FEFB(1, 0, 1, 0, 9, -1);
	EXPECT_EQ(work(150, 160), 250);
	EXPECT_EQ(work(20, 30), 250);
	EXPECT_EQ(work(5, 5), 0);
	EXPECT_EQ(work(5, 190), 0);
	EXPECT_EQ(textPixels(2, 147) + textPixels(2, 41) + textPixels(187, 11), 0);
	// The frame is shown on the screen.
	EXPECT_EQ(screen(150, 160), 250);

	// A new Bexel head redraws the head only; a new background starts the studio afresh.
	intro->sub2FEFB(1, 0, 1, 2, 9, -1);
	EXPECT_EQ(work(20, 30), 32);
	EXPECT_EQ(work(150, 160), 250);
	intro->sub2FEFB(2, 0, 1, 2, 9, -1);
	EXPECT_EQ(work(150, 160), 20);
	// Fennick's body changes nothing but counts as drawn: only its argument is compared.
	EXPECT_EQ(intro->_lastFennickBodyIndex, 1);
}

TEST_F(FrellingtonTalkShow, CallerFramesShowTheNextCallerLineEachInTheirEditionsBand) {
	const struct {
		FrellingtonEdition edition;
		int callerY, otherY;
	} cases[] = { { kEditionFullEnglish, 187, 2 }, { kEditionDemo, 2, 187 } };
	for (const auto &c : cases) {
		start(c.edition);
		intro->_callerLine = 4;
		intro->_bexelLine = 7;
		for (int frame = 0; frame < 3; frame++) {
			intro->sub2FEFB(1, 0, 1, 0, 9, 2);
			EXPECT_EQ(intro->_callerLine, 5 + frame) << c.edition;
			EXPECT_GT(textPixels(c.callerY, 11), 0) << c.edition;
			EXPECT_EQ(textPixels(c.otherY, 11), 0) << c.edition;
		}
		EXPECT_EQ(intro->_bexelLine, 7);
		// Bexel's line is drawn in his colour above the studio and does not advance by itself.
		intro->sub2FEFB(1, 0, 1, 0, 9, 0);
		intro->sub2FEFB(1, 0, 1, 0, 9, 0);
		EXPECT_GT(textPixels(2, 147), 0);
		EXPECT_EQ(intro->_bexelLine, 7);
		EXPECT_EQ(intro->_callerLine, 7);
		intro->introPt4_cleanup();
	}
}

TEST_F(FrellingtonTalkShow, TheWholeShowEndsWithItsEditionsLineCountsAndReleasesEverything) {
	const struct {
		FrellingtonEdition edition;
		int bexel, fennick, caller;
	} cases[] = { { kEditionDemo, 43, 21, 57 }, { kEditionFullEnglish, 46, 22, 57 } };
	for (const auto &c : cases) {
		makeEngine(c.edition, c.edition == kEditionFullEnglish ? kIntroFilesFull : kIntroFilesDemoMaker);
		host->system().setKeepAllFrames(false); // the whole show's frames are not looked at
		ASSERT_TRUE(intro->initOanGxl());
		EXPECT_TRUE(intro->introPt4()) << c.edition;
		EXPECT_EQ(intro->_bexelLine, c.bexel) << c.edition;
		EXPECT_EQ(intro->_fennickLine, c.fennick) << c.edition;
		EXPECT_EQ(intro->_callerLine, c.caller) << c.edition;
		EXPECT_TRUE(allPicturesReleased()) << c.edition;
		EXPECT_FALSE((bool)engine->_fontQJ);
		// The guitar finale was the last frame: Bexel's fourth guitar body (colour 27).
		EXPECT_EQ(screen(5, 130), 27);
		EXPECT_EQ(engine->_musicIndex, 2);
	}
}

TEST_F(FrellingtonTalkShow, EscapeEndsTheShowAtTheEditionsFirstTestAndCleansUp) {
	// The demo's opening runs through (three beats) and the call-in display stops the show; the
	// full game's opening stops after its first beat. No caller speaks in either.
	const struct {
		FrellingtonEdition edition;
		int bexelLines;
	} cases[] = { { kEditionDemo, 3 }, { kEditionFullEnglish, 1 } };
	for (const auto &c : cases) {
		makeEngine(c.edition, c.edition == kEditionFullEnglish ? kIntroFilesFull : kIntroFilesDemoMaker);
		ASSERT_TRUE(intro->initOanGxl());
		engine->_escapePressed = true;
		EXPECT_FALSE(intro->introPt4()) << c.edition;
		EXPECT_EQ(intro->_bexelLine, c.bexelLines) << c.edition;
		EXPECT_EQ(intro->_callerLine, 0) << c.edition;
		EXPECT_EQ(intro->_fennickLine, 0) << c.edition;
		EXPECT_TRUE(allPicturesReleased()) << c.edition;
		EXPECT_FALSE((bool)engine->_fontQJ) << c.edition;
	}
}

TEST_F(FrellingtonTalkShow, TheSetUpLoadsEveryPictureFromTheArchive) {
	start(kEditionDemo);
	ASSERT_TRUE((bool)engine->_fontQJ);
	// Bodies 0 and 9 to 12 of Bexel, heads 10 to 17 and 10 to 19 plus 110 of the two hosts.
	const byte bexelBodies[] = { 23, 24, 25, 26, 27 };
	for (int k = 0; k < 5; k++) {
		ASSERT_TRUE((bool)intro->_bexelBodySurfaces[k]);
		EXPECT_EQ(intro->_bexelBodySurfaces[k]->w, 145);
		EXPECT_EQ(*(const byte *)intro->_bexelBodySurfaces[k]->getBasePtr(0, 0), bexelBodies[k]) << k;
	}
	for (int k = 0; k < 8; k++)
		EXPECT_EQ(*(const byte *)intro->_bexelHeadSurfaces[k]->getBasePtr(0, 0), 30 + k) << k;
	for (int k = 0; k < 11; k++) {
		EXPECT_EQ(intro->_fennickHeadSurfaces[k]->w, 138);
		EXPECT_EQ(*(const byte *)intro->_fennickHeadSurfaces[k]->getBasePtr(0, 0), 40 + k) << k;
	}
	EXPECT_EQ(intro->_fennickBodySurface->h, 149);
	EXPECT_EQ(intro->_backg1Surface->h, 170);
	// The studio shows on the screen below the text band.
	EXPECT_EQ(screen(0, 15), 20);
	EXPECT_EQ(screen(0, 14), 0);
	intro->introPt4_cleanup();
}

} // End of anonymous namespace
