// The head-up display: picture surfaces and line clipping.

#include <gtest/gtest.h>

#include <string.h>

#include "common/endian.h"
#include "testing/testing.h"

#include "fixtures/mac_resources.h"
#include "fixtures/mirvex_fixtures.h"
#include "fixtures/renderer_scenes.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

// --- Picture surfaces and line clipping ---

TEST(MirvexPictures, NonInvertedRect) {
	EXPECT_EQ(makeNonInvertedRect(10, 20, 5, 30), Common::Rect(10, 20, 10, 30));
	EXPECT_TRUE(makeNonInvertedRect(10, 20, 5, 30).isEmpty());
	EXPECT_EQ(makeNonInvertedRect(1, 2, 3, 4), Common::Rect(1, 2, 3, 4));
	EXPECT_EQ(makeNonInvertedRect(5, 9, 7, 3), Common::Rect(5, 9, 7, 9));
}

TEST(MirvexPictures, LinesAreClippedToTheWindow) {
	const Common::Rect box(0, 0, 10, 10);
	const struct {
		int x1, y1, x2, y2;
		Common::Rect rect;
		bool kept;
		int ox1, oy1, ox2, oy2; // afterwards
	} cases[] = {
		{ 2, 3, 7, 8, box, true, 2, 3, 7, 8 },          // wholly inside
		{ -10, 5, 20, 5, box, true, 0, 5, 9, 5 },       // the window is inclusive: right - 1
		{ 5, -20, 5, 30, box, true, 5, 0, 5, 9 },
		{ -5, -5, 15, 15, box, true, 0, 0, 9, 9 },      // through two corners
		{ 1, -5, 8, -1, box, false, 1, -5, 8, -1 },     // both ends above
		{ -1, -5, -1, 20, box, false, -1, -5, -1, 20 }, // left of it, across its height
		{ -5, 3, 3, -5, box, false, 0, -2, 3, -5 },     // past the corner: cut once, then out
		{ 2, 3, 7, 8, Common::Rect(5, 5, 5, 9), false, 2, 3, 7, 8 }, // empty window
	};
	MirvexRig rig;
	for (const auto &c : cases) {
		int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
		EXPECT_EQ(rig.engine().clipLineToRect(x1, y1, x2, y2, c.rect), c.kept) << c.x1 << "," << c.y1;
		EXPECT_EQ(Common::String::format("%d %d %d %d", x1, y1, x2, y2),
		          Common::String::format("%d %d %d %d", c.ox1, c.oy1, c.ox2, c.oy2));
	}
}

// The Macintosh colour table is the resource "Color256" of the colour resource file, else of
// the main one: whole entries of seven big-endian values, at most 145. The colour look needs it.
TEST(MirvexColourTable, LoadsFromTheResourceFiles) {
	const struct {
		const char *what;
		int colourEntries, mainEntries; // -1: no table in that file
		int extraBytes;
		size_t loaded;
		uint16 firstValueOfLast;
	} cases[] = {
		{ "colour file", 145, 3, 0, 145, (uint16)((7 * 144 & 0xFF) * 0x101) },
		{ "colour file, longer than the table", 150, -1, 4, 145, (uint16)((7 * 144 & 0xFF) * 0x101) },
		{ "a partial entry left out", 10, -1, 6, 10, (uint16)(63 * 0x101) },
		{ "main file", -1, 20, 0, 20, (uint16)(133 * 0x101) },
		{ "none", -1, -1, 0, 0, 0 },
		{ "not one whole entry", 0, -1, 12, 0, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		MirvexRig rig(kEditionMac, MapBuilder(), "macintosh");
		MacResourceBuilder colour, main;
		if (c.colourEntries >= 0) {
			std::vector<uint16> v = MacResourceBuilder::countingColours(c.colourEntries);
			v.resize(v.size() + c.extraBytes / 2, 0xFFFF);
			colour.colour256(v);
		}
		if (c.mainEntries >= 0)
			main.colour256(MacResourceBuilder::countingColours(c.mainEntries));
		main.pict(1, MacResourceBuilder::solid(2, 2, 0x102030));
		ASSERT_TRUE(colour.write(rig.host().gameDir(), kMacColorResourceFileName));
		ASSERT_TRUE(main.write(rig.host().gameDir(), kMacResourceFileName));
		MirvexEngine &e = rig.engine();
		Testing::WarningLog log;
		e.openMacResources();
		ASSERT_EQ(e._color256.size(), c.loaded * 7);
		EXPECT_EQ(e.isMacColorMode(), c.loaded > 0);
		if (c.loaded) {
			EXPECT_TRUE(log.messages.empty());
			EXPECT_EQ(e._color256[(c.loaded - 1) * 7], c.firstValueOfLast);
			EXPECT_EQ(e._color256[1], 0x0101);
		} else {
			EXPECT_EQ(log.messages,
			          Common::StringArray({ "Mirvex: no colour table \"Color256\"; the Macintosh colours are shown in black and white" }));
		}
	}
}

// The game loads the table when it starts, and the Macintosh colour look appears; the
// black-and-white look does not use it.
TEST(MirvexColourTable, TheGameLoadsItAtTheStart) {
	for (const char *look : { "macintosh", "macintoshbw" }) {
		SCOPED_TRACE(look);
		MirvexRig rig(kEditionMac, MapBuilder(), look);
		MacResourceBuilder colour;
		colour.colour256(MacResourceBuilder::countingColours(145));
		ASSERT_TRUE(colour.write(rig.host().gameDir(), kMacColorResourceFileName));
		rig.host().events().addQuit(300);
		EXPECT_EQ(rig.run(1000).getCode(), Common::kNoError);
		EXPECT_EQ(rig.engine()._color256.size(), 145u * 7);
		EXPECT_EQ(rig.engine().isMacColorMode(), strcmp(look, "macintosh") == 0);
	}
}

// A Mac edition whose colour resource file holds 'PICT' 1 (one-bit art) and 2 (eight bits),
// and whose main resource file holds 2 too (hidden by the colour file's), 3 (true colour) and 4
// (ten bytes that are no picture).
class PictFixture : public ::testing::Test {
protected:
	void SetUp() override {
		MacResourceBuilder colour, main;
		colour.pict(1, MacResourceBuilder::twoColour(4, 3), 1).pict(2, ImageTest::makeIndexed(5, 4, 6));
		main.pict(2, MacResourceBuilder::solid(2, 2, 0x102030)).pict(3, MacResourceBuilder::solid(3, 2, 0x336699));
		main.raw(MKTAG('P', 'I', 'C', 'T'), 4, FormatWriters::Bytes(10, 0));
		ASSERT_TRUE(colour.write(rig.host().gameDir(), kMacColorResourceFileName));
		ASSERT_TRUE(main.write(rig.host().gameDir(), kMacResourceFileName));
		rig.engine().openMacResources();
	}
	static uint32 rgbAt(const Graphics::Surface &s, int x, int y) {
		byte a, r, g, b;
		s.format.colorToARGB(s.getPixel(x, y), a, r, g, b);
		EXPECT_EQ(a, 255);
		return (uint32)(r << 16 | g << 8 | b);
	}

	MirvexRig rig{ kEditionMac };
};

// A picture that cannot be decoded is told by the resource file it came from.
TEST_F(PictFixture, APictureThatCannotBeDecodedIsToldByItsFile) {
	Testing::WarningLog log;
	EXPECT_FALSE(rig.engine().loadPictSurface(4));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].hasPrefix(Common::String(kMacResourceFileName) + ": resource 'PICT' 4: ")) << log.messages[0].c_str();
}

TEST_F(PictFixture, PicturesBecomeOpaqueSurfacesOneBitArtInverted) {
	Testing::WarningLog log("loadPictSurface");
	PictSurface art = rig.engine().loadPictSurface(1);
	ASSERT_TRUE(art);
	EXPECT_EQ(art->format, renderColorFormat());
	// Index 0 white, 1 black, whatever the two palette entries were.
	EXPECT_EQ(rgbAt(*art, 0, 0), 0x000000u);
	EXPECT_EQ(rgbAt(*art, 1, 0), 0xFFFFFFu);
	EXPECT_EQ(rgbAt(*art, 3, 2), 0xFFFFFFu);

	const ImageTest::Picture indexed = ImageTest::makeIndexed(5, 4, 6);
	PictSurface eight = rig.engine().loadPictSurface(2); // the colour file's
	ASSERT_TRUE(eight);
	ASSERT_EQ(eight->w, 5);
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 5; x++) {
			const byte *p = &indexed.palette[indexed.at(x, y) * 3];
			EXPECT_EQ(rgbAt(*eight, x, y), (uint32)(p[0] << 16 | p[1] << 8 | p[2])) << x << "," << y;
		}

	PictSurface direct = rig.engine().loadPictSurface(3); // only in the main file
	ASSERT_TRUE(direct);
	EXPECT_EQ(rgbAt(*direct, 2, 1), 0x336699u);

	EXPECT_FALSE(rig.engine().loadPictSurface(-5));
	// A picture that loads is no warning; a missing one is.
	EXPECT_EQ(log.messages, Common::StringArray({ "loadPictSurface(-5): PICT resource not found" }));

	rig.take();
	rig.engine().drawPictAt(direct.get(), 7, 9);
	rig.engine().drawPictAt(nullptr, 1, 1);
	EXPECT_EQ(rig.take(), Common::StringArray({ "drawSurface 3 2 7 9" }));
}

TEST(MirvexPictures, TheDosEditionHasNoPictures) {
	MirvexRig rig;
	MacResourceBuilder res;
	res.pict(1, MacResourceBuilder::solid(2, 2, 0xFFFFFF));
	ASSERT_TRUE(res.write(rig.host().gameDir(), kMacResourceFileName));
	rig.engine().openMacResources();
	Testing::WarningLog log("loadPictSurface");
	EXPECT_FALSE(rig.engine().loadPictSurface(1));
	EXPECT_EQ(log.messages.size(), 1u);
}

// --- Viewport layout and dashboard ---

Common::String rectText(const Common::Rect &r) {
	return Common::String::format("(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom);
}

TEST(MirvexLayout, ViewDashboardCompassMiniMapAndPower) {
	const struct {
		const char *look; // render mode, null for the DOS look
		int w, h, menuBar;
		bool dashboard;
		Common::Rect window; // the bounds of a 'WIND' 10930 (empty: none)
		const char *view, *dash, *compass, *mini, *power;
		int B, pitch;
	} cases[] = {
		{ nullptr, 640, 480, 0, true, Common::Rect(), "(100, 0, 640, 480)", "(0, 0, 98, 480)", "(4, 410, 94, 474)", "(2, 334, 96, 402)",
		  "(4, 8, 94, 168)", 30, 5 },
		{ "macintosh", 640, 480, 20, true, Common::Rect(), "(96, 20, 640, 472)", "(0, 20, 96, 480)", "(13, 373, 83, 478)",
		  "(21, 381, 75, 435)", "(9, 26, 79, 189)", -1, -1 },
		// The panel's window would stick out: moved left into the dashboard and up off the bottom.
		{ "macintoshbw", 640, 480, 20, true, Common::Rect(60, 400, 130, 563), "(96, 20, 640, 472)", "(0, 20, 96, 480)", "(13, 373, 83, 478)",
		  "(21, 381, 75, 435)", "(26, 315, 96, 478)", -1, -1 },
		// A window larger than the screen is no panel to draw: the panel is placed as without one.
		{ "macintoshbw", 640, 480, 20, true, Common::Rect(0, 0, 32767, 32747), "(96, 20, 640, 472)", "(0, 20, 96, 480)",
		  "(13, 373, 83, 478)", "(21, 381, 75, 435)", "(9, 26, 79, 189)", -1, -1 },
		{ "macintosh", 640, 480, 20, true, Common::Rect(-32768, 10, 32767, 100), "(96, 20, 640, 472)", "(0, 20, 96, 480)",
		  "(13, 373, 83, 478)", "(21, 381, 75, 435)", "(9, 26, 79, 189)", -1, -1 },
		{ "macintoshbw", 640, 480, 20, true, Common::Rect(0, 0, 50, 481), "(96, 20, 640, 472)", "(0, 20, 96, 480)",
		  "(13, 373, 83, 478)", "(21, 381, 75, 435)", "(9, 26, 79, 189)", -1, -1 },
		// As large as the screen, it is drawn there.
		{ "macintoshbw", 640, 480, 20, true, Common::Rect(0, 0, 640, 480), "(96, 20, 640, 472)", "(0, 20, 96, 480)",
		  "(13, 373, 83, 478)", "(21, 381, 75, 435)", "(0, 0, 640, 480)", -1, -1 },
		{ nullptr, 250, 480, 0, true, Common::Rect(), "(0, 0, 250, 480)", "(0, 0, 0, 480)", "(0, 0, 0, 0)", "(0, 0, 0, 0)", "(0, 0, 0, 0)", -1, -1 },
		{ "macintosh", 640, 480, 20, false, Common::Rect(), "(0, 20, 640, 472)", "(0, 20, 0, 480)", "(0, 0, 0, 0)", "(0, 0, 0, 0)",
		  "(0, 0, 0, 0)", -1, -1 },
		{ nullptr, 640, 200, 0, true, Common::Rect(), "(100, 0, 640, 200)", "(0, 0, 98, 200)", "(4, 130, 94, 194)", "(2, 54, 96, 122)",
		  "(4, 8, 94, 40)", 30, 1 },
		{ nullptr, 640, 150, 0, true, Common::Rect(), "(100, 0, 640, 150)", "(0, 0, 98, 150)", "(4, 80, 94, 144)", "(2, 4, 96, 72)",
		  "(4, 8, 94, 8)", 30, 0 },
	};
	for (const auto &c : cases) {
		MirvexRig rig(c.look ? kEditionMac : kEditionDOS, MapBuilder(), c.look);
		MirvexEngine &e = rig.engine();
		if (!c.window.isEmpty()) {
			MacResourceBuilder res;
			res.wind(10930, c.window);
			ASSERT_TRUE(res.write(rig.host().gameDir(), kMacResourceFileName));
			e.openMacResources();
		}
		Testing::WarningLog quiet("loadPictSurface");
		e._canvasWidth = c.w;
		e._canvasHeight = c.h;
		e._menuBarHeight = c.menuBar;
		e._dashboard = c.dashboard;
		e.updateViewportLayout();
		SCOPED_TRACE(Common::String::format("%s %dx%d", c.look ? c.look : "dos", c.w, c.h).c_str());
		EXPECT_EQ(rectText(e._viewRect), c.view);
		EXPECT_EQ(e._clipRect, e._viewRect);
		EXPECT_EQ(e._viewCenter, Common::Point((e._viewRect.left + e._viewRect.right) >> 1, (e._viewRect.top + e._viewRect.bottom) >> 1));
		EXPECT_EQ(rectText(e._dashboardRect), c.dash);
		EXPECT_EQ(rectText(e._compassRect), c.compass);
		EXPECT_EQ(rectText(e._miniMapRect), c.mini);
		EXPECT_EQ(rectText(e._powerRect), c.power);
		EXPECT_EQ(e._layoutU, 24);
		EXPECT_EQ(e._layoutV, 18);
		if (c.B >= 0) {
			EXPECT_EQ(e._powerColumnWidth, c.B);
			EXPECT_EQ(e._levelPitch, c.pitch);
		}
	}
}

TEST(MirvexLayout, QlogAndThePowerBars) {
	const int32 values[][2] = { { 0, 0 }, { -5, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 4, 3 }, { 7, 3 }, { 256, 9 }, { INT32_MAX, 31 } };
	for (const auto &v : values)
		EXPECT_EQ(qlog(v[0]), v[1]) << v[0];

	MirvexRig rig;
	MirvexEngine &e = rig.engine();
	e.updateViewportLayout();
	e.power[0] = 256;
	e.power[1] = 7;
	e.power[2] = 0;
	e.updateDOSPowerBars();
	EXPECT_EQ(e._dosPowerLevels[0], 9);
	EXPECT_EQ(e._dosPowerLevels[1], 3);
	EXPECT_EQ(e._dosPowerLevels[2], 0);
	// A column grows up from the icon divider: per level one black row, pitch - 2 coloured ones
	// (red under 4 levels, else blue), and it stops at the panel's top.
	const struct {
		int levels;
		uint lines;
		const char *first, *second;
	} bars[] = {
		{ 3, 12, "drawLine 6 135 32 135 0", "drawLine 6 134 32 134 4" },
		{ 4, 16, "drawLine 6 135 32 135 0", "drawLine 6 134 32 134 1" },
		{ 0, 0, nullptr, nullptr },
		{ 40, 103, "drawLine 6 135 32 135 0", "drawLine 6 134 32 134 1" }, // rows 135 down to 8 of 160
	};
	for (const auto &b : bars) {
		rig.take();
		e.drawDOSBarGraph(4, 137, b.levels);
		const Common::StringArray lines = rig.take();
		EXPECT_EQ(lines.size(), b.lines) << b.levels;
		if (b.first && lines.size() >= 2) {
			EXPECT_EQ(lines[0], b.first);
			EXPECT_EQ(lines[1], b.second);
		}
	}
}

// The dashboard column of a frame (the view is left black).
Backends::RGBFrame dashboardOf(SoftwareRenderer &r, int width) {
	Backends::RGBFrame full = frameOf(r), f;
	f.width = width;
	f.height = full.height;
	for (int y = 0; y < full.height; y++)
		for (int x = 0; x < width; x++)
			f.pixels.push_back(full.pixel(x, y));
	f.palette = full.palette;
	return f;
}

// A started game with armour, drawn in software; the caller sets the look's state.
class DashboardFixture {
public:
	explicit DashboardFixture(MirvexEdition edition, const char *look = nullptr) : rig(edition, MapBuilder(), look) {}
	SoftwareRenderer &start() {
		MirvexEngine &e = rig.engine();
		SoftwareRenderer *r = new SoftwareRenderer(e._canvasWidth, e._canvasHeight);
		e.setRenderer(r);
		r->setPalette(e._palette, 0, 256);
		e.startNewGame();
		e.armor = 1;
		e.power[0] = 256;
		e.power[1] = 40;
		e.power[2] = 3;
		e.updateDOSPowerBars();
		e._player.viewAngle = 32;
		return *r;
	}
	MirvexRig rig;
};

TEST(MirvexDashboard, DosLookGoldenFrame) {
	DashboardFixture f(kEditionDOS);
	SoftwareRenderer &r = f.start();
	f.rig.engine().drawDashboardStep1();
	EXPECT_TRUE(Testing::compareToGolden(dashboardOf(r, 104), "engines/mirvex/tests/golden/dashboard_dos.png"));
	EXPECT_EQ(only(f.rig.calls, { "drawMiniMap" }), Common::StringArray({ "drawMiniMap 0" }));

	// Without armour and weapons there is no power panel; a canvas too narrow has no dashboard.
	MirvexEngine &e = f.rig.engine();
	e.armor = e.weapons = 0;
	r.clear(0);
	e.drawDashboardStep1();
	EXPECT_EQ(frameOf(r).pixel(51, 100), 0x000000u) << "the dither's black, not the panel's white";
	EXPECT_EQ(frameOf(r).pixel(49, 440), 0xFFFFFFu) << "the compass";
	e._canvasWidth = 250;
	e.updateViewportLayout();
	r.clear(4);
	e.drawDashboardStep1();
	EXPECT_EQ(frameOf(r).pixel(10, 10), 0xAA0000u);
}

// The Mac looks: the colour look with the power and compass pictures of the resource file, the
// black-and-white look without armour (the drawn panel, the compass filled for want of its
// picture).
TEST(MirvexDashboard, MacLooksGoldenFrames) {
	{
		DashboardFixture f(kEditionMac, "macintosh");
		MacResourceBuilder res;
		res.pict(-32755, MacResourceBuilder::solid(74, 167, 0x99CCFF)).pict(-32757, MacResourceBuilder::solid(74, 109, 0xFFCC99));
		ASSERT_TRUE(res.write(f.rig.host().gameDir(), kMacResourceFileName));
		f.rig.engine().openMacResources();
		Testing::WarningLog quiet("loadPictSurface");
		f.rig.engine()._color256.resize(145 * 7);
		SoftwareRenderer &r = f.start();
		f.rig.engine()._menuBarHeight = 20;
		f.rig.engine().updateViewportLayout();
		f.rig.engine().drawDashboardStep1();
		EXPECT_TRUE(Testing::compareToGolden(dashboardOf(r, 100), "engines/mirvex/tests/golden/dashboard_mac_colour.png"));
		EXPECT_EQ(only(f.rig.calls, { "drawMiniMap" }), Common::StringArray({ "drawMiniMap 4278190080" }));
	}
	{
		DashboardFixture f(kEditionMac, "macintoshbw");
		SoftwareRenderer &r = f.start();
		Testing::WarningLog quiet("loadPictSurface");
		f.rig.engine().armor = 0;
		f.rig.engine()._menuBarHeight = 20;
		f.rig.engine().updateViewportLayout();
		f.rig.engine().drawDashboardStep1();
		EXPECT_TRUE(Testing::compareToGolden(dashboardOf(r, 100), "engines/mirvex/tests/golden/dashboard_mac_bw.png"));
	}
}

// The power picture follows the armour and the life level, falls back to -32755, and one that
// failed is not tried again until another one is wanted.
TEST(MirvexDashboard, MacPowerPictureChoice) {
	DashboardFixture f(kEditionMac, "macintoshbw");
	MacResourceBuilder res;
	res.pict(-32755, MacResourceBuilder::solid(70, 163, 0x808080));
	ASSERT_TRUE(res.write(f.rig.host().gameDir(), kMacResourceFileName));
	f.rig.engine().openMacResources();
	f.start();
	MirvexEngine &e = f.rig.engine();
	e.updateViewportLayout();
	Testing::WarningLog log("loadPictSurface");
	f.rig.take();
	e.power[1] = 40; // level 6
	e.drawDashboardStep1();
	e.drawDashboardStep1();
	e.power[1] = 20; // level 5: -32760, missing, so -32755 again
	e.drawDashboardStep1();
	e.drawDashboardStep1();
	e.armor = 0;
	e.drawDashboardStep1();
	EXPECT_EQ(only(f.rig.calls, { "loadPictSurface" }),
	          Common::StringArray({ "loadPictSurface -32755", "loadPictSurface -32760", "loadPictSurface -32755" }));
	EXPECT_EQ(log.messages, Common::StringArray({ "loadPictSurface(-32760): PICT resource not found" }));
	EXPECT_FALSE(e._powerPicture);
	EXPECT_EQ(e._powerPictureId, 0);
}

} // End of anonymous namespace
