// The head-up display: picture surfaces and line clipping.

#include <gtest/gtest.h>

#include "common/endian.h"
#include "testing/testing.h"

#include "fixtures/mac_resources.h"
#include "fixtures/mirvex_fixtures.h"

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

// A Mac edition whose colour resource file holds 'PICT' 1 (one-bit art) and 2 (eight bits),
// and whose main resource file holds 2 too (hidden by the colour file's) and 3 (true colour).
class PictFixture : public ::testing::Test {
protected:
	void SetUp() override {
		MacResourceBuilder colour, main;
		colour.pict(1, MacResourceBuilder::twoColour(4, 3), 1).pict(2, ImageTest::makeIndexed(5, 4, 6));
		main.pict(2, MacResourceBuilder::solid(2, 2, 0x102030)).pict(3, MacResourceBuilder::solid(3, 2, 0x336699));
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
	EXPECT_EQ(log.messages, Common::StringArray({ "loadPictSurface(1): 4x3 invert1bit=1", "loadPictSurface(2): 5x4 invert1bit=0",
	                                              "loadPictSurface(3): 3x2 invert1bit=0",
	                                              "loadPictSurface(-5): PICT resource not found" }));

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

} // End of anonymous namespace
