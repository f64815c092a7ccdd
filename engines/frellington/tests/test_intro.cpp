#include <gtest/gtest.h>

#include "graphics/palette.h"

#include "fixtures/intro_test.h"
#include "frellington/gxlarchive.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

class FrellingtonIntroEffects : public IntroTest {
protected:
	void SetUp() override {
		makeEngine(kEditionFullEnglish, kIntroFilesFull);
		intro->_workSurface.reset(new QJSurface(320, 200));
		// Only the left column of each picture is opaque: the outline's all the way down (5),
		// the logo's in its top ten rows (6), so a copy under the logo still shows below them.
		intro->_outlineSurface.reset(new QJSurface(226, 134));
		intro->_outlineSurface->clear(0);
		intro->_outlineSurface->fillRect(0, 0, 1, 134, 5);
		intro->_logoSurface.reset(new QJSurface(226, 134));
		intro->_logoSurface->clear(0);
		intro->_logoSurface->fillRect(0, 0, 1, 10, 6);
	}

	byte work(int x, int y) { return *(const byte *)intro->_workSurface->getBasePtr(x, y); }
};

TEST_F(FrellingtonIntroEffects, TheTitleLogoTrailDrawsItsOutlineCopiesBehindTheLogo) {
	struct Case {
		int direction, count;
		Common::Array<Common::Point> outlines; // top-left corners of the copies
	};
	const Case cases[] = {
		{ 1, 0, {} },
		{ 4, 2, { { 27, 25 }, { 37, 25 } } },
		{ 9, 4, { { 47, 25 } } },
		{ 0, 3, { { 47, 25 } } },
		{ 1, 4, { { 57, 32 }, { 67, 39 }, { 77, 46 }, { 87, 53 } } },
		{ 6, 1, { { 47, 18 } } },
		{ 3, 4, { { 37, 32 }, { 27, 39 }, { 17, 46 }, { 7, 53 } } },
		{ 8, 5, { { 57, 25 }, { 67, 25 }, { 77, 25 }, { 87, 25 } } },
	};
	for (const Case &c : cases) {
		intro->qjEffect(c.direction, c.count);
		// The logo's opaque column lies at x 47 in rows 25 to 34.
		for (int y = 25; y < 35; y++)
			ASSERT_EQ(work(47, y), 6) << c.direction << "/" << c.count << " y " << y;
		for (const Common::Point &p : c.outlines) {
			const int top = (p.x == 47) ? 35 : p.y; // under the logo only its rows below show
			EXPECT_EQ(work(p.x, top), 5) << c.direction << "/" << c.count << " at " << p.x << "," << p.y;
			EXPECT_EQ(work(p.x, p.y + 133), 5) << c.direction << "/" << c.count;
		}
		bool underLogo = false;
		for (const Common::Point &p : c.outlines)
			underLogo = underLogo || p.x == 47;
		EXPECT_EQ(work(47, 35), underLogo ? 5 : 0) << c.direction << "/" << c.count;
		// Nothing else is drawn: every opaque column is one of those named.
		int opaqueColumns = 0;
		for (int x = 0; x < 320; x++) {
			bool any = false;
			for (int y = 0; y < 200 && !any; y++)
				any = work(x, y) != 0;
			opaqueColumns += any ? 1 : 0;
		}
		int expected = 1;
		for (const Common::Point &p : c.outlines)
			expected += p.x == 47 ? 0 : 1;
		EXPECT_EQ(opaqueColumns, expected) << c.direction << "/" << c.count;
	}
	// Each frame is shown: the screen holds the last one.
	EXPECT_EQ(screen(47, 25), 6);
}

TEST_F(FrellingtonIntroEffects, TheOutlineColourSetsOnlyEntry236FromItsTableRow) {
	byte before[768];
	g_system->getPaletteManager()->grabPalette(before, 0, 256);
	const byte engineCopy = engine->_palette[236 * 3];
	const struct {
		int row;
		byte r, g, b;
	} cases[] = { { 0, 36, 132, 116 }, { 7, 252, 188, 0 }, { 13, 252, 0, 200 }, { 18, 36, 132, 160 } };
	for (const auto &c : cases) {
		intro->setColor236(c.row);
		byte now[768];
		g_system->getPaletteManager()->grabPalette(now, 0, 256);
		EXPECT_EQ(now[236 * 3], c.r) << c.row;
		EXPECT_EQ(now[236 * 3 + 1], c.g) << c.row;
		EXPECT_EQ(now[236 * 3 + 2], c.b) << c.row;
		for (int i = 0; i < 768; i++) {
			if (i / 3 != 236) {
				ASSERT_EQ(now[i], before[i]) << "entry " << i / 3;
			}
		}
	}
	EXPECT_EQ(engine->_palette[236 * 3], engineCopy);
}

// Colour index of a frame's pixel: the fixtures' palette has the index as its red level.
int indexAt(const Backends::RGBFrame &frame, int x, int y) {
	return (int)(frame.pixel(x, y) >> 16);
}

// Rows of a frame that come from "signbot.pcx" (colours 150 and up).
int bottomRows(const Backends::RGBFrame &frame) {
	int n = 0;
	for (int y = 0; y < 200; y++)
		n += indexAt(frame, 0, y) >= 150 ? 1 : 0;
	return n;
}

TEST(FrellingtonIntroSign, TheSignScrollsUpIn93PicturesAsItsLowerPartRises) {
	const FrellingtonEdition editions[] = { kEditionDemo, kEditionFullEnglish };
	for (FrellingtonEdition edition : editions) {
		struct Test : IntroTest {
			void TestBody() override {}
		} t;
		t.makeEngine(edition, edition == kEditionDemo ? kIntroFilesDemoMaker : kIntroFilesFull);
		t.engine->_introRunning = false;
		// The fixtures' palette: index i shows red level i.
		GxlArchive sign(edition == kEditionDemo ? "sign" : "oa3");
		t.engine->loadPalette(&sign, "sign4.pcx");
		t.host->system().setKeepAllFrames(true);
		if (edition == kEditionDemo)
			static_cast<QJIntro_demo1 *>(t.intro.get())->introDisplaySign();
		else
			static_cast<QJIntro_full *>(t.intro.get())->introDisplaySign();
		const Common::Array<Backends::RGBFrame> &frames = t.host->frames();
		ASSERT_GT(frames.size(), 93u);
		// The last 93 frames are the scroll's pictures, with 1 to 93 rows of the lower part;
		// the frame before them shows the fifth sign picture whole.
		const uint first = frames.size() - 93;
		for (uint i = 0; i < 93; i++)
			ASSERT_EQ(bottomRows(frames[first + i]), (int)i + 1) << "scroll picture " << i;
		EXPECT_EQ(bottomRows(frames[first - 1]), 0);
		EXPECT_EQ(indexAt(frames[first - 1], 0, 0), 1);
		const Backends::RGBFrame &last = frames.back();
		for (int y = 0; y < 107; y++)
			ASSERT_EQ(indexAt(last, 100, y), (93 + y) % 128 + 1) << "row " << y;
		for (int y = 107; y < 200; y++)
			ASSERT_EQ(indexAt(last, 100, y), 150 + (y - 107)) << "row " << y;
		// The copies are 319 columns wide: the last column keeps the scratch picture's blank.
		EXPECT_EQ(indexAt(last, 319, 0), 0);
		EXPECT_EQ(t.engine->_musicIndex, 1);
	}
}

TEST(FrellingtonIntroSign, TheFullGameShowsItsSignInThePicturePaletteAfterTheLogoFadedToBlack) {
	struct Test : IntroTest {
		void TestBody() override {}
	} t;
	t.makeEngine(kEditionFullEnglish, kIntroFilesFull);
	t.engine->_introRunning = false;
	byte black[768] = {};
	memset(t.engine->_palette, 0, sizeof(t.engine->_palette));
	g_system->getPaletteManager()->setPalette(black, 0, 256);
	static_cast<QJIntro_full *>(t.intro.get())->introDisplaySign();
	const Common::Array<byte> shown = t.host->palette();
	// The fixtures' palette: entry 150 is (150, 105, 75).
	EXPECT_EQ(shown[150 * 3], 150);
	EXPECT_EQ(shown[150 * 3 + 1], 105);
}

TEST(FrellingtonIntroSign, EscapeSkipsTheFullGamesSignButNotTheDemos) {
	const FrellingtonEdition editions[] = { kEditionDemo, kEditionFullEnglish };
	for (FrellingtonEdition edition : editions) {
		struct Test : IntroTest {
			void TestBody() override {}
		} t;
		t.makeEngine(edition, edition == kEditionDemo ? kIntroFilesDemoMaker : kIntroFilesFull);
		t.engine->_escapePressed = true;
		t.engine->_musicIndex = 0;
		if (edition == kEditionDemo)
			EXPECT_TRUE(static_cast<QJIntro_demo1 *>(t.intro.get())->introDisplaySign());
		else
			static_cast<QJIntro_full *>(t.intro.get())->introDisplaySign();
		// The demo's sign runs through to its song; the full game's returns before it.
		EXPECT_EQ(t.engine->_musicIndex, edition == kEditionDemo ? 1 : 0) << edition;
	}
}

} // End of anonymous namespace
