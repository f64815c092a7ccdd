// The outline text renderer: fonts from the font archives, lines laid out and placed on their
// baseline, outline and shadow copies under the fill, and coverage blended into RGBA layers.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/archive.h"
#include "common/config-manager.h"
#include "common/host-module.h"
#include "graphics/fonts/freetype.h"
#include "graphics/fonts/ttf.h"
#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "lomvar/layer_resample.h"
#include "lomvar/text_renderer.h"

using namespace Lomvar;
using namespace LomvarFixtures;

namespace {

const char *const kSans = "LiberationSans-Regular.ttf";

struct Layer {
	Graphics::Surface s;
	Layer(int w, int h) {
		s.create((int16)w, (int16)h, Graphics::PixelFormat::createFormatRGBA32Bytes());
		memset(s.getPixels(), 0, (size_t)s.pitch * h);
	}
	~Layer() { s.free(); }
	const byte *at(int x, int y) const { return (const byte *)s.getBasePtr(x, y); }
	uint32 colour(uint8 r, uint8 g, uint8 b) const { return s.format.ARGBToColor(255, r, g, b); }
	bool blank() const {
		for (int y = 0; y < s.h; y++)
			for (int x = 0; x < s.w; x++)
				if (at(x, y)[3])
					return false;
		return true;
	}
	// The rows and columns holding any coverage.
	Common::Rect inked() const {
		Common::Rect r(s.w, s.h, 0, 0);
		for (int y = 0; y < s.h; y++)
			for (int x = 0; x < s.w; x++)
				if (at(x, y)[3]) {
					r.left = MIN<int16>(r.left, x);
					r.top = MIN<int16>(r.top, y);
					r.right = MAX<int16>(r.right, x + 1);
					r.bottom = MAX<int16>(r.bottom, y + 1);
				}
		return r;
	}
	bool same(const Layer &o) const { return memcmp(s.getPixels(), o.s.getPixels(), (size_t)s.pitch * s.h) == 0; }
};

class LomvarTextRenderer : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		_extra = host().rootDir() + "/extra";
		mkdir(_extra.c_str(), 0755);
	}
	// fonts.dat with the fonts in the extra folder.
	void putFonts(const Common::Array<Common::String> &names, const char *archive = "fonts.dat") {
		Bytes zip;
		ASSERT_TRUE(fontArchive(names, zip));
		ASSERT_TRUE(Testing::writeFile(_extra, archive, zip));
		ConfMan.set("extrapath", _extra);
	}
	// The rounded ascender of the face at the size, as the face's metrics give it.
	int ascender(const char *name, int size) {
		Bytes zip;
		Common::ScopedPtr<Common::SeekableReadStream> file(Graphics::openTTFFontFile(name));
		Bytes bytes((uint32)file->size());
		file->read(bytes.data(), bytes.size());
		namespace FT = Graphics::FreeType;
		FT::Library lib;
		FT::Face face;
		EXPECT_EQ(0, FT::Init_FreeType(&lib));
		EXPECT_EQ(0, FT::New_Memory_Face(lib, bytes.data(), (int32)bytes.size(), 0, &face));
		FT::SizeRequestRec req = { FT::kSizeRequestTypeNominal, size * 64, size * 64, 0, 0 };
		FT::Request_Size(face, &req);
		const int a = (face->size->metrics.ascender + 32) >> 6;
		FT::Done_Face(face);
		FT::Done_FreeType(lib);
		return a;
	}
	Common::String _extra;
};

TEST_F(LomvarTextRenderer, FindsItsFontInTheExtraFolderOrTheSearchThenInTheCjkArchive) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	EXPECT_FALSE(HighQualityTextRenderer(kSans).isValid()); // no archive anywhere
	putFonts({ kSans });
	EXPECT_TRUE(HighQualityTextRenderer(kSans).isValid());
	EXPECT_FALSE(HighQualityTextRenderer("LiberationSerif-Regular.ttf").isValid()); // not a member
	EXPECT_FALSE(HighQualityTextRenderer(Common::String("x/") + kSans).isValid());  // one name, no folders
	EXPECT_FALSE(HighQualityTextRenderer("").isValid());

	// The global search, when the extra folder has no archive.
	ConfMan.removeKey("extrapath", ConfMan.getActiveDomainName());
	EXPECT_FALSE(HighQualityTextRenderer(kSans).isValid());
	SearchMan.addDirectory("extra", Common::Path(_extra), 0, 1);
	EXPECT_TRUE(HighQualityTextRenderer(kSans).isValid());
	SearchMan.remove("extra");

	// The second archive is asked when the first lacks the font.
	putFonts({ "LiberationSerif-Regular.ttf" });
	putFonts({ kSans }, "fonts-cjk.dat");
	EXPECT_TRUE(HighQualityTextRenderer(kSans).isValid());
}

TEST_F(LomvarTextRenderer, EmptyTextsSpacesAndMissingCharacters) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	putFonts({ kSans });
	HighQualityTextRenderer r(kSans);
	ASSERT_TRUE(r.isValid());
	Layer l(200, 60);
	const Common::Array<Common::Point> shadow = { Common::Point(0, 2) };
	EXPECT_TRUE(r.drawLine(l.s, 24, shadow, Common::U32String(), 5, 5, l.colour(255, 255, 255), l.colour(0, 0, 0), 2, false));
	EXPECT_TRUE(l.blank());
	EXPECT_TRUE(r.drawLine(l.s, 24, shadow, Common::U32String("   "), 5, 5, l.colour(255, 255, 255), l.colour(0, 0, 0), 0, false));
	EXPECT_TRUE(l.blank());
	// A character the face lacks fails the line, and nothing of it is drawn.
	Common::U32String mixed("Ab");
	mixed += (uint32)0x4E00;
	EXPECT_FALSE(r.drawLine(l.s, 24, shadow, mixed, 5, 5, l.colour(255, 255, 255), l.colour(0, 0, 0), 2, false));
	EXPECT_TRUE(l.blank());
	// An invalid renderer draws nothing.
	HighQualityTextRenderer none("NoSuchFace.ttf");
	EXPECT_FALSE(none.drawLine(l.s, 24, shadow, Common::U32String("A"), 5, 5, l.colour(255, 255, 255), 0, 0, false));
}

TEST_F(LomvarTextRenderer, TheBaselineLiesOneAscenderBelowTheBoxTop) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	putFonts({ kSans });
	HighQualityTextRenderer r(kSans);
	ASSERT_TRUE(r.isValid());
	const Common::Array<Common::Point> none;
	Layer onBaseline(200, 100), inBox(200, 100);
	ASSERT_TRUE(r.drawLine(onBaseline.s, 40, none, Common::U32String("HIH"), 10, 70, onBaseline.colour(255, 0, 0), 0, 0, true));
	// Capitals stand on the baseline: their last inked row is the one above it.
	EXPECT_EQ(70, onBaseline.inked().bottom);
	EXPECT_LE(onBaseline.inked().left, 14);
	const int a = ascender(kSans, 40);
	ASSERT_TRUE(r.drawLine(inBox.s, 40, none, Common::U32String("HIH"), 10, 70 - a, inBox.colour(255, 0, 0), 0, 0, false));
	EXPECT_TRUE(inBox.same(onBaseline));
	// The fill's colour with the coverage as alpha; full coverage inside the stems.
	const Common::Rect ink = onBaseline.inked();
	const byte *p = onBaseline.at(ink.left + 1, ink.top + 10);
	EXPECT_EQ(255, p[0]);
	EXPECT_EQ(0, p[1]);
	EXPECT_EQ(255, p[3]);

	// A line may start left of and above the layer; what falls outside is cut off.
	Layer clipped(200, 100);
	ASSERT_TRUE(r.drawLine(clipped.s, 40, none, Common::U32String("HIH"), -10, 20, clipped.colour(255, 0, 0), 0, 0, true));
	EXPECT_EQ(0, clipped.inked().left);
	EXPECT_EQ(0, clipped.inked().top);
	EXPECT_EQ(20, clipped.inked().bottom);
}

TEST_F(LomvarTextRenderer, ShadowsAndOutlineGoUnderTheFillInTheShadowColour) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	putFonts({ kSans });
	HighQualityTextRenderer r(kSans);
	ASSERT_TRUE(r.isValid());
	const Common::Array<Common::Point> none;
	Layer plain(200, 100), outlined(200, 100), shadowed(200, 100);
	const uint32 white = plain.colour(255, 255, 255), blue = plain.colour(0, 0, 255);
	ASSERT_TRUE(r.drawLine(plain.s, 40, none, Common::U32String("I"), 50, 70, white, blue, 0, true));
	const Common::Rect fill = plain.inked();
	// A 3-pixel outline widens the ink by 3 on every side, in the shadow colour; the fill stays
	// white on top.
	ASSERT_TRUE(r.drawLine(outlined.s, 40, none, Common::U32String("I"), 50, 70, white, blue, 3, true));
	const Common::Rect ring = outlined.inked();
	EXPECT_NEAR(fill.left - 3, ring.left, 1);
	EXPECT_NEAR(fill.right + 3, ring.right, 1);
	EXPECT_NEAR(fill.bottom + 3, ring.bottom, 1);
	const byte *edge = outlined.at(fill.left - 2, (fill.top + fill.bottom) / 2);
	EXPECT_EQ(0, edge[0]);
	EXPECT_EQ(255, edge[2]);
	EXPECT_EQ(255, edge[3]);
	const byte *mid = outlined.at((fill.left + fill.right) / 2, (fill.top + fill.bottom) / 2);
	EXPECT_EQ(255, mid[0]);
	EXPECT_EQ(255, mid[2]);
	// Without an outline only the given offsets cast shadows: a plain copy 20 pixels right.
	ASSERT_TRUE(r.drawLine(shadowed.s, 40, { Common::Point(20, 0) }, Common::U32String("I"), 50, 70, white, blue, 0, true));
	const Common::Rect both = shadowed.inked();
	EXPECT_EQ(fill.left, both.left);
	EXPECT_EQ(fill.right + 20, both.right);
	const byte *cast = shadowed.at((fill.left + fill.right) / 2 + 20, (fill.top + fill.bottom) / 2);
	EXPECT_EQ(0, cast[0]);
	EXPECT_EQ(255, cast[2]);
}

TEST(LomvarCoverageBlend, WritesOverTransparencyAndInterpolatesOverInk) {
	Layer l(4, 2);
	byte *p = (byte *)l.s.getPixels();
	// Pixel (1, 0) already holds half-covered red; (2, 0) opaque green.
	p[4] = 255; p[5] = 0; p[6] = 0; p[7] = 128;
	p[8] = 0; p[9] = 255; p[10] = 0; p[11] = 255;
	const byte coverage[] = { 200, 128, 64, 0, 255, 0, 0, 0 };
	blendCoverageBitmap(l.s, coverage, 2, 4, 4, 0, 0, l.colour(0, 0, 255));
	struct Case { int x, y; byte r, g, b, a; } cases[] = {
		{ 0, 0, 0, 0, 255, 200 },                                                   // over nothing: colour, coverage as alpha
		{ 1, 0, (byte)lerp255(128, 255, 0), 0, (byte)lerp255(128, 0, 255), (byte)(mul255(128, 127) + 128) },
		{ 2, 0, 0, (byte)lerp255(64, 255, 0), (byte)lerp255(64, 0, 255), 255 },  // opaque stays opaque
		{ 3, 0, 0, 0, 0, 0 },                                                       // coverage 0 leaves it
		{ 0, 1, 0, 0, 255, 255 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.x + 10 * c.y);
		const byte *q = l.at(c.x, c.y);
		EXPECT_EQ(c.r, q[0]);
		EXPECT_EQ(c.g, q[1]);
		EXPECT_EQ(c.b, q[2]);
		EXPECT_EQ(c.a, q[3]);
	}
}

TEST(LomvarCoverageBlend, ClipsAtTheLayersEdgesAndReadsRowsBottomUpForANegativePitch) {
	Layer l(3, 3);
	const byte coverage[] = { 10, 20, 30, 40, 50, 60, 70, 80, 90 };
	blendCoverageBitmap(l.s, coverage, 3, 3, 3, -1, -1, l.colour(255, 255, 255));
	EXPECT_EQ(50, l.at(0, 0)[3]);
	EXPECT_EQ(60, l.at(1, 0)[3]);
	EXPECT_EQ(90, l.at(1, 1)[3]);
	EXPECT_EQ(0, l.at(2, 2)[3]);
	Layer up(3, 3);
	// Rows stored bottom up: the buffer's last three bytes are the top row.
	blendCoverageBitmap(up.s, coverage, 3, 3, -3, 0, 0, up.colour(255, 255, 255));
	EXPECT_EQ(70, up.at(0, 0)[3]);
	EXPECT_EQ(10, up.at(0, 2)[3]);
}

} // End of anonymous namespace
