// What is drawn over the 3-D view: the crosshair, the forklift's fork and load, and the whole
// head-up display of a frame.

#include <gtest/gtest.h>

#include <array>
#include <string.h>

#include "common/endian.h"
#include "testing/testing.h"

#include "fixtures/mac_resources.h"
#include "fixtures/mirvex_fixtures.h"
#include "fixtures/renderer_scenes.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

const uint32 kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kGrey = 0xFF808080u;

// A started game on the recording renderer: DOS 640 x 480 (view (100, 0, 640, 480), centre
// (370, 240)) or a Mac look with the menu bar (view (96, 20, 640, 472), centre (368, 246)).
class OverlayFixture {
public:
	explicit OverlayFixture(const char *look = nullptr, const MapBuilder &maps = MapBuilder())
		: rig(look ? kEditionMac : kEditionDOS, maps, look) {
		Testing::WarningLog quiet("loadPictSurface");
		MirvexEngine &e = rig.engine();
		if (look && !strcmp(look, "macintosh"))
			e._color256.resize(145 * 7);
		e.startNewGame();
		if (look) {
			e._menuBarHeight = 20;
			e.updateViewportLayout();
		}
		rig.calls.clear();
	}
	MirvexEngine &engine() { return rig.engine(); }
	Common::StringArray lines() { return only(rig.take(), { "drawLine", "fillRect", "drawRect", "drawString", "drawSurface" }); }
	MirvexRig rig;
};

Common::StringArray lineList(std::initializer_list<std::array<int, 4>> ends, uint32 colour) {
	Common::StringArray out;
	for (const auto &e : ends)
		out.push_back(Common::String::format("drawLine %d %d %d %d %u", e[0], e[1], e[2], e[3], colour));
	return out;
}

// --- Crosshair ---

TEST(MirvexCrosshair, ShapeAndColourOfEachLookAndState) {
	// DOS: a cross of U x V (24, 18) either side, brackets from U to 3U/2 (36) at 3V/2 (27) above
	// and below, V while a target is in the sights. Mac: 20, 30, 30, 20.
	const auto dosCross = [](uint32 c) { return lineList({ { 346, 240, 394, 240 }, { 370, 222, 370, 258 } }, c); };
	const auto dosBrackets = [](int top, int bottom, uint32 c) {
		return lineList({ { 346, top, 334, top }, { 334, top, 334, bottom }, { 334, bottom, 346, bottom },
		                  { 394, top, 406, top }, { 406, top, 406, bottom }, { 406, bottom, 394, bottom } }, c);
	};
	const auto macCross = [](uint32 c) { return lineList({ { 348, 246, 388, 246 }, { 368, 226, 368, 266 } }, c); };
	const auto macBrackets = [](int top, int bottom, uint32 c) {
		return lineList({ { 348, top, 338, top }, { 338, top, 338, bottom }, { 338, bottom, 348, bottom },
		                  { 388, top, 398, top }, { 398, top, 398, bottom }, { 398, bottom, 388, bottom } }, c);
	};
	const struct {
		const char *what, *look;
		bool dark;
		int weapons;
		bool target, manual, mouseLook;
		int forklift;
		byte option;
		Common::StringArray lines;
		byte targetAfter;
	} cases[] = {
		{ "DOS, unarmed", nullptr, false, 0, false, false, false, 0, 1, dosCross(0), 0 },
		{ "DOS, lights out: white", nullptr, true, 0, true, false, false, 0, 1, dosCross(15), 1 },
		{ "DOS, armed", nullptr, false, 2, false, false, false, 0, 1, dosBrackets(213, 267, 0), 0 },
		{ "DOS, armed with a target: the brackets close in", nullptr, false, 1, true, false, false, 0, 1, dosBrackets(222, 258, 0), 0 },
		{ "DOS, manual targetting is a Mac matter", nullptr, true, 1, false, true, false, 0, 1, dosBrackets(213, 267, 15), 0 },
		{ "in the forklift", nullptr, false, 1, true, false, false, 1, 1, {}, 1 },
		{ "carrying", "macintosh", false, 0, false, false, false, 2, 1, {}, 0 },
		{ "crosshair switched off", nullptr, false, 1, true, false, false, 0, 0, {}, 1 },
		{ "Mac colour, lights out, unarmed: grey", "macintosh", true, 0, false, false, false, 0, 1, macCross(kGrey), 0 },
		{ "Mac colour, lights out, armed: white", "macintosh", true, 3, true, false, false, 0, 1, macBrackets(226, 266, kWhite), 0 },
		{ "Mac colour, lit", "macintosh", false, 0, false, false, false, 0, 1, macCross(kBlack), 0 },
		{ "Mac black and white, lights out", "macintoshbw", true, 0, false, false, false, 0, 1, macCross(kWhite), 0 },
		{ "Mac black and white, armed", "macintoshbw", false, 1, false, false, false, 0, 1, macBrackets(216, 276, kBlack), 0 },
		{ "manual targetting, unarmed: drawn", "macintosh", false, 0, false, true, false, 0, 1, macCross(kBlack), 0 },
		{ "manual targetting, armed: the pointer aims", "macintosh", false, 1, true, true, false, 0, 1, {}, 1 },
		{ "manual targetting, armed, mouse look", "macintoshbw", false, 1, false, true, true, 0, 1, macBrackets(216, 276, kBlack), 0 },
	};
	for (const auto &c : cases) {
		OverlayFixture f(c.look);
		MirvexEngine &e = f.engine();
		e.corePower[e.coreIndex] = c.dark ? 0 : 2;
		e.weapons = c.weapons;
		e._targetInSights = c.target;
		e._manualTargetting = c.manual;
		e._mouseLook = c.mouseLook;
		e._forklift = c.forklift;
		e._carriedType = 35;
		e._crosshair = c.option;
		e.drawCrosshair();
		EXPECT_EQ(f.lines(), c.lines) << c.what;
		EXPECT_EQ(e._targetInSights, c.targetAfter) << c.what;
	}
}

TEST(MirvexCrosshair, ANarrowViewCutsEveryLine) {
	OverlayFixture f;
	MirvexEngine &e = f.engine();
	e._viewRect = Common::Rect(360, 230, 380, 250);
	e.drawCrosshair();
	EXPECT_EQ(f.lines(), lineList({ { 360, 240, 379, 240 }, { 370, 230, 370, 249 } }, 0));
	e.weapons = 1;
	e.drawCrosshair();
	EXPECT_EQ(f.lines(), Common::StringArray()) << "the brackets lie wholly outside";
	e._viewRect = Common::Rect(360, 230, 360, 250);
	e.weapons = 0;
	e.drawCrosshair();
	EXPECT_EQ(f.lines(), Common::StringArray()) << "an empty view";
}

// --- Forklift overlay ---

// The fork of a 540-pixel view at 100: from an eighth of the width at the top to a quarter at
// the bottom row, doubled, on both sides.
Common::StringArray forks(int top, int bottom, uint32 colour) {
	return lineList({ { 167, top, 235, bottom }, { 168, top, 236, bottom }, { 573, top, 505, bottom }, { 572, top, 504, bottom } }, colour);
}

TEST(MirvexForklift, DosForksAndTheLoadsLabel) {
	OverlayFixture f;
	MirvexEngine &e = f.engine();
	e._forklift = 1;
	e.drawForkliftOverlay();
	// The label in the 8 x 8 font, boxed: half its width plus 4 either side of the view centre.
	Common::StringArray expected = forks(0, 479, 0);
	for (const char *s : { "fillRect 346 465 394 479 15", "drawRect 346 465 394 479 0", "drawString 'EMPTY' 370 468 0 3" })
		expected.push_back(s);
	EXPECT_EQ(f.lines(), expected);

	const struct {
		int forklift, type;
		const char *label;
	} loads[] = { { 1, 35, "EMPTY" }, { 2, 35, "BOX" }, { 2, 34, "BOX" }, { 2, 33, "CRYO" }, { 2, 36, "TELEPORT" },
		          { 2, 46, "REACTOR" }, { 2, 50, "EMPTY" }, { 2, 0, "EMPTY" } };
	for (const auto &l : loads) {
		e._forklift = l.forklift;
		e._carriedType = l.type;
		e.drawForkliftOverlay();
		EXPECT_EQ(only(f.lines(), { "drawString" }), Common::StringArray({ Common::String::format("drawString '%s' 370 468 0 3", l.label) }))
		    << l.forklift << " " << l.type;
	}
	e._carriedType = 36;
	e.drawForkliftOverlay();
	EXPECT_EQ(only(f.lines(), { "fillRect" }), Common::StringArray({ "fillRect 334 465 406 479 15" })) << "TELEPORT is 64 wide";

	// In battle the fork is white; on foot nothing is drawn.
	e.gameMode = kModeBattle;
	e.drawForkliftOverlay();
	EXPECT_EQ(only(f.lines(), { "drawLine" }), forks(0, 479, 15));
	e._forklift = 0;
	e.drawForkliftOverlay();
	EXPECT_EQ(f.lines(), Common::StringArray());
}

// Icons of the Mac looks: 'ICON' 1 to 5, the colour resource file's first. Here the colour file
// holds icon 1 and a short icon 2, the main file a whole icon 2 and icon 3.
class ForkliftIconFixture {
public:
	explicit ForkliftIconFixture(const char *look) : f(look) {
		MacResourceBuilder colour, main;
		const std::initializer_list<const char *> art = { "#.##", "", ".#" };
		colour.icon(1, art).icon(2, art, 127);
		// The colour look's table comes with the resource files.
		if (!f.engine()._color256.empty())
			colour.colour256(MacResourceBuilder::countingColours(145));
		main.icon(2, art).icon(3, art);
		EXPECT_TRUE(colour.write(f.rig.host().gameDir(), kMacColorResourceFileName));
		EXPECT_TRUE(main.write(f.rig.host().gameDir(), kMacResourceFileName));
		MirvexEngine &e = f.engine();
		e.openMacResources();
		// Entries 84 (BOX) and 90 (CRYO): their second colours.
		const uint16 box[7] = { 0, 0, 0, 0x1200, 0x3400, 0x5600, 0 }, cryo[7] = { 0, 0, 0, 0xAB00, 0xCD00, 0xEF00, 0 };
		if (!e._color256.empty()) {
			for (int i = 0; i < 7; i++) {
				e._color256[84 * 7 + i] = box[i];
				e._color256[90 * 7 + i] = cryo[i];
			}
		}
		e._forklift = 1;
	}
	static uint32 argbAt(const Graphics::Surface &s, int x, int y) {
		byte a, r, g, b;
		s.format.colorToARGB(s.getPixel(x, y), a, r, g, b);
		return (uint32)(a << 24 | r << 16 | g << 8 | b);
	}
	OverlayFixture f;
};

TEST(MirvexForklift, MacIconsFromTheResourceFiles) {
	const struct {
		const char *look;
		uint32 cryoPaper;
	} looks[] = { { "macintosh", 0xFFABCDEFu }, { "macintoshbw", kWhite } };
	for (const auto &l : looks) {
		ForkliftIconFixture fx(l.look);
		MirvexEngine &e = fx.f.engine();
		e.drawForkliftOverlay();
		EXPECT_EQ(only(fx.f.lines(), { "drawSurface", "drawString" }), Common::StringArray({ "drawSurface 32 32 128 408" })) << l.look;
		ASSERT_TRUE(e._forkliftIconsLoaded);
		ASSERT_TRUE(e._forkliftIcons[0]);
		EXPECT_FALSE(e._forkliftIcons[1]) << "the colour file's short icon hides the main file's";
		ASSERT_TRUE(e._forkliftIcons[2]);
		EXPECT_FALSE(e._forkliftIcons[3]);
		EXPECT_FALSE(e._forkliftIcons[4]);
		const Graphics::Surface &empty = *e._forkliftIcons[0], &cryo = *e._forkliftIcons[2];
		EXPECT_EQ(empty.format, renderColorFormat());
		EXPECT_EQ(empty.w, 32);
		EXPECT_EQ(empty.h, 32);
		const struct {
			int x, y;
			bool set;
		} pixels[] = { { 0, 0, true }, { 1, 0, false }, { 2, 0, true }, { 3, 0, true }, { 4, 0, false },
			           { 0, 1, false }, { 1, 2, true }, { 31, 31, false } };
		for (const auto &p : pixels) {
			EXPECT_EQ(ForkliftIconFixture::argbAt(empty, p.x, p.y), p.set ? kBlack : kWhite) << p.x << "," << p.y;
			EXPECT_EQ(ForkliftIconFixture::argbAt(cryo, p.x, p.y), p.set ? kBlack : l.cryoPaper) << p.x << "," << p.y;
		}
		// A load without its icon shows only the fork; battle turns it white.
		e._forklift = 2;
		e._carriedType = 34;
		e.gameMode = kModeBattle;
		e.drawForkliftOverlay();
		EXPECT_EQ(fx.f.lines(), lineList({ { 164, 20, 232, 471 }, { 165, 20, 233, 471 }, { 572, 20, 504, 471 }, { 571, 20, 503, 471 } },
		                                 kWhite));
	}
}

TEST(MirvexForklift, IconsAreLookedForOnce) {
	OverlayFixture f("macintoshbw");
	MirvexEngine &e = f.engine();
	e._forklift = 1;
	e.drawForkliftOverlay();
	EXPECT_TRUE(e._forkliftIconsLoaded);
	MacResourceBuilder res;
	res.icon(1, { "#" });
	ASSERT_TRUE(res.write(f.rig.host().gameDir(), kMacResourceFileName));
	e.openMacResources();
	e.drawForkliftOverlay();
	EXPECT_EQ(only(f.lines(), { "drawSurface" }), Common::StringArray()) << "a missing icon stays missing";
}

// --- The head-up display of a frame ---

// A crossing of corridors, the player facing x + 1 with a robot on its left and an egg on its
// right; drawn in software in the main loop's order.
class HudFixture {
public:
	HudFixture() : f(nullptr, maps()) {
		MirvexEngine &e = f.engine();
		r = new SoftwareRenderer(e._canvasWidth, e._canvasHeight);
		e.setRenderer(r);
		r->setPalette(e._palette, 0, 256);
		e.armor = 1;
		e.weapons = 1;
		e.power[0] = 256;
		e.power[1] = 100;
		e.power[2] = 12;
		e.updateDOSPowerBars();
		e._player.viewAngle = 0;
		e.markVisited();
	}
	static MapBuilder maps() {
		MapBuilder m;
		m.carve({ "##.###", "......", "##.###" }).start(2, 1, 0);
		m.robot(2, 2, 1).thing(1, true, 0, 2 * 256 + 128, 2 * 256 + 128).food(2, 0, 2).thing(6, true, 0, 2 * 256 + 128, 128);
		return m;
	}
	Backends::RGBFrame frame() {
		MirvexEngine &e = f.engine();
		r->clear(15);
		e.drawCorridor();
		e.drawForkliftOverlay();
		e.drawDashboardStep1();
		e.drawCrosshair();
		return frameOf(*r);
	}
	OverlayFixture f;
	SoftwareRenderer *r;
};

TEST(MirvexHud, DosGoldenFrames) {
	HudFixture h;
	MirvexEngine &e = h.f.engine();
	// On foot and armed: dashboard, compass, mini map and the brackets.
	EXPECT_TRUE(Testing::compareToGolden(h.frame(), "engines/mirvex/tests/golden/hud_dos.png"));
	// Driving the forklift with a box: the fork and its label instead of the crosshair.
	e._forklift = 2;
	e._carriedType = 35;
	EXPECT_TRUE(Testing::compareToGolden(h.frame(), "engines/mirvex/tests/golden/hud_dos_forklift.png"));
}

} // End of anonymous namespace
