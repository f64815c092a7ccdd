// Translated pictures: patch images laid over a picture, the computer's cards and button atlas,
// still headings and endings, each picture changed whole or not at all.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/archive.h"
#include "common/config-manager.h"
#include "common/host-module.h"
#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "lomvar/translated_pictures.h"
#include "lomvar/translation.h"

using namespace Lomvar;
using namespace LomvarFixtures;

namespace {

const Graphics::PixelFormat kPictureFormat(4, 8, 8, 8, 8, 16, 8, 0, 24);

Common::SeekableReadStream *bytesStream(const Bytes &b) {
	byte *copy = (byte *)malloc(b.size() + 1);
	memcpy(copy, b.data(), b.size());
	return new Common::MemoryReadStream(copy, b.size(), DisposeAfterUse::YES);
}

uint32 rgbAt(const Graphics::Surface &s, int x, int y) {
	uint8 r, g, b;
	s.format.colorToRGB(s.getPixel(x, y), r, g, b);
	return ((uint32)r << 16) | ((uint32)g << 8) | b;
}

struct Picture {
	Graphics::Surface s;
	Picture(int w, int h, uint32 rgb = 0x406080) {
		s.create((int16)w, (int16)h, kPictureFormat);
		fill(rgb);
	}
	~Picture() { s.free(); }
	void fill(uint32 rgb) {
		for (int y = 0; y < s.h; y++)
			for (int x = 0; x < s.w; x++)
				s.setPixel(x, y, kPictureFormat.RGBToColor(rgb >> 16, (rgb >> 8) & 255, rgb & 255));
	}
	bool operator==(const Picture &o) const {
		return s.w == o.s.w && s.h == o.s.h && memcmp(s.getPixels(), o.s.getPixels(), (size_t)s.pitch * s.h) == 0;
	}
	uint32 at(int x, int y) const { return rgbAt(s, x, y); }
};

// An RGBA patch: opaque red at (0, 0), transparent at (1, 0), blue at alpha 128 at (0, 1),
// opaque green elsewhere.
Bytes smallPatch(int w = 3, int h = 2) {
	Graphics::Surface p;
	p.create((int16)w, (int16)h, Graphics::PixelFormat::createFormatRGBA32());
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			p.setPixel(x, y, p.format.ARGBToColor(255, 0, 255, 0));
	p.setPixel(0, 0, p.format.ARGBToColor(255, 255, 0, 0));
	p.setPixel(1, 0, p.format.ARGBToColor(0, 255, 255, 255));
	p.setPixel(0, 1, p.format.ARGBToColor(128, 0, 0, 255));
	const Bytes png = writePng(p);
	p.free();
	return png;
}

TEST(LomvarPatchImage, LaysItsPixelsOverThePicturesTopLeft) {
	Picture pic(6, 4, 0x406080);
	ASSERT_TRUE(applyPatchImage(pic.s, bytesStream(smallPatch()), "test"));
	EXPECT_EQ(0xFF0000u, pic.at(0, 0));
	EXPECT_EQ(0x406080u, pic.at(1, 0)); // alpha 0 keeps the picture
	// (0 * 128 + 64 * 127) / 255, (0 * 128 + 96 * 127) / 255, (255 * 128 + 128 * 127) / 255
	EXPECT_EQ((uint32)((((0x40 * 127) / 255) << 16) | (((0x60 * 127) / 255) << 8) | ((255 * 128 + 0x80 * 127) / 255)), pic.at(0, 1));
	EXPECT_EQ(0x00FF00u, pic.at(2, 1));
	EXPECT_EQ(0x406080u, pic.at(3, 0)); // outside the patch
	EXPECT_EQ(0x406080u, pic.at(0, 2));

	// A patch larger than the picture covers only the common area.
	Picture tiny(1, 1, 0x406080);
	ASSERT_TRUE(applyPatchImage(tiny.s, bytesStream(smallPatch()), "test"));
	EXPECT_EQ(0xFF0000u, tiny.at(0, 0));

	// A paletted patch goes through its palette.
	Graphics::Surface indexed;
	indexed.create(2, 1, Graphics::PixelFormat::createFormatCLUT8());
	((byte *)indexed.getPixels())[0] = 1;
	((byte *)indexed.getPixels())[1] = 2;
	byte palette[256 * 3] = {};
	palette[3] = 0x11; palette[4] = 0x22; palette[5] = 0x33;
	palette[6] = 0xAA; palette[7] = 0xBB; palette[8] = 0xCC;
	const Bytes png = writePng(indexed, palette);
	indexed.free();
	Picture p2(2, 1);
	ASSERT_TRUE(applyPatchImage(p2.s, bytesStream(png), "test"));
	EXPECT_EQ(0x112233u, p2.at(0, 0));
	EXPECT_EQ(0xAABBCCu, p2.at(1, 0));
}

// A patch wider or taller than any picture of the game is refused from its header, told, the
// picture left as it was; the largest taken is laid over it.
TEST(LomvarPatchImage, APatchLargerThanAnyPictureIsRefused) {
	const struct Case {
		int w, h;
		bool laid;
	} cases[] = { { 2048, 1, true }, { 1, 2048, true }, { 2049, 1, false }, { 1, 2049, false } };
	for (const Case &c : cases) {
		SCOPED_TRACE(Common::String::format("%d x %d", c.w, c.h).c_str());
		Picture pic(4, 4), before(4, 4);
		Testing::WarningLog log;
		EXPECT_EQ(c.laid, applyPatchImage(pic.s, bytesStream(smallPatch(c.w, c.h)), "ctx"));
		EXPECT_EQ(c.laid, !(pic == before));
		bool told = false;
		for (const Common::String &m : log.messages)
			told |= m.contains("ctx: Could not decode image patch");
		EXPECT_EQ(!c.laid, told);
	}
}

TEST(LomvarPatchImage, NoStreamFailsSilentlyAndAnUndecodableOneWarnsWithTheContext) {
	Picture pic(4, 4), before(4, 4);
	{
		Testing::WarningLog log;
		EXPECT_FALSE(applyPatchImage(pic.s, nullptr, "ctx"));
		EXPECT_TRUE(log.messages.empty());
	}
	Testing::WarningLog log;
	EXPECT_FALSE(applyPatchImage(pic.s, bytesStream(textBytes("not a picture")), "applyTranslatedStillImage"));
	bool named = false;
	for (const Common::String &m : log.messages)
		named |= m.contains("applyTranslatedStillImage: Could not decode image patch");
	EXPECT_TRUE(named);
	EXPECT_TRUE(pic == before);
}

TEST(LomvarEndingBlend, ShadowOnlyDarkensAndTextLiesOverIt) {
	struct Case { double o, s, t, a, tc; int want; } cases[] = {
		{ 200, 50, 255, 0, 0, 200 },       // neither
		{ 200, 50, 255, 1, 0, 50 },        // full shadow: the shadow's channel
		{ 30, 50, 255, 1, 0, 30 },         // shadow over a darker channel keeps it
		{ 200, 50, 255, 0.5, 0, 125 },     // half shadow
		{ 200, 50, 255, 1, 1, 255 },       // text over the shadow
		{ 100, 0, 201, 0, 0.5, 150 },      // 150.5 rounds to the even 150
		{ 100, 0, 203, 0, 0.5, 152 },      // 151.5 rounds to 152
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.want, blendEndingChannel(c.o, c.s, c.t, c.a, c.tc)) << c.o << " " << c.a << " " << c.tc;
}

class LomvarTranslatedPictures : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		_root = host().rootDir();
		for (const char *d : { "/extra", "/data", "/data/patches", "/package" })
			mkdir((_root + d).c_str(), 0755);
		Bytes zip;
		ASSERT_TRUE(fontArchive({ "LiberationSans-Regular.ttf", "LiberationSerif-BoldItalic.ttf" }, zip));
		ASSERT_TRUE(Testing::writeFile(_root + "/extra", "fonts.dat", zip));
		ConfMan.set("extrapath", _root + "/extra");
		SearchMan.addDirectory("root", Common::Path(_root), 0, 3);
	}
	void TearDown() override {
		SearchMan.remove("root");
		Testing::HostFixture::TearDown();
	}
	// A loaded package with these strings, its files in the package folder.
	void load(TextTranslationData &data, const Common::String &strings) {
		ASSERT_TRUE(data.strings.load(bytesStream(textBytes(strings))));
		data.searchSet.reset(new Common::SearchSet());
		data.searchSet->addDirectory("package", Common::Path(_root + "/package"), 0, 1);
	}
	void putPatch(const char *name, const Bytes &png) { ASSERT_TRUE(Testing::writeFile(_root + "/data/patches", name, png)); }
	Common::String _root;
};

TEST_F(LomvarTranslatedPictures, ComputerCardsByTheirLowerCaseNameWithAPatchAndLines) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	putPatch("card.png", smallPatch());
	TextTranslationData data;
	load(data, "computer_cards:\n\tpcom_03:\n\t\tpatch: patches/card.png\n\t\tline1: Ship;2;2;12\n"
	           "\tpcom_04:\n\t\tpatch: patches/card.png\n");
	Picture card(60, 30), plain(60, 30);
	applyTranslatedComputerCard(card.s, "bmp/comp/PCOM_03.BMP", data);
	EXPECT_GT(card.at(0, 0) >> 16, 0xC0u); // patched red (the opaque mode's kernel softens its edge)
	EXPECT_FALSE(card == plain);
	// A card with a patch and no lines is not even patched; nor is one without a package.
	Picture other(60, 30);
	applyTranslatedComputerCard(other.s, "bmp/comp/pcom_04.bmp", data);
	EXPECT_TRUE(other == plain);
	TextTranslationData none;
	ASSERT_TRUE(none.strings.load(bytesStream(textBytes("computer_cards.pcom_03.patch: patches/card.png\ncomputer_cards.pcom_03.line1: A\n"))));
	applyTranslatedComputerCard(other.s, "bmp/comp/pcom_03.bmp", none);
	EXPECT_TRUE(other == plain);
}

TEST_F(LomvarTranslatedPictures, AStillChangesOnlyWhenPatchAndHeadingBothWork) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	putPatch("pstill_3_patch.png", smallPatch());
	Common::U32String cjk;
	cjk += (uint32)0x4E00;
	const Picture plain(80, 40);
	{
		TextTranslationData data;
		load(data, "still_headings.3.line1: Dock;2;2;16\n");
		Picture still(80, 40);
		applyTranslatedStillImage(still.s, 2, data);
		EXPECT_EQ(0xFF0000u, still.at(0, 0));
		// The same still index has no patch for still 1: nothing changes there.
		Picture first(80, 40);
		applyTranslatedStillImage(first.s, 0, data);
		EXPECT_TRUE(first == plain);
	}
	{
		TextTranslationData data;
		load(data, "still_headings.3.line1: \"D" + cjk.encode() + ";2;2;16\"\n");
		Picture still(80, 40);
		Testing::WarningLog log;
		applyTranslatedStillImage(still.s, 2, data);
		EXPECT_TRUE(still == plain); // not even the patch
	}
	// The good ending needs a loaded package.
	TextTranslationData none;
	ASSERT_TRUE(none.strings.load(bytesStream(textBytes("endings.pgood.patch: patches/pstill_3_patch.png\n"
	                                                     "endings.pgood.font: LiberationSans-Regular.ttf\nendings.pgood.line1: End;2;30\n"))));
	Picture ending(80, 40);
	applyTranslatedStillImage(ending.s, 5, none);
	EXPECT_TRUE(ending == plain);
}

TEST_F(LomvarTranslatedPictures, EndingsCondenseTheirLinesAndCastAShadowThatOnlyDarkens) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	// A transparent patch: the ending's picture shows through it.
	Graphics::Surface clear;
	clear.create(1, 1, Graphics::PixelFormat::createFormatRGBA32());
	clear.setPixel(0, 0, 0);
	putPatch("end.png", writePng(clear));
	clear.free();
	const char *base = "endings.pbad.patch: patches/end.png\nendings.pbad.font: LiberationSans-Regular.ttf\n"
	                   "endings.pbad.text_color: 255,255,255\nendings.pbad.shadow_color: 0,0,0\n";
	auto draw = [&](const Common::String &extra, Picture &p) {
		TextTranslationData data;
		load(data, Common::String(base) + extra);
		applyTranslatedStillImage(p.s, 6, data);
	};
	// The inked columns of a picture of grey 128.
	auto inkedWidth = [](const Picture &p, uint32 colour, bool darker) {
		int left = p.s.w, right = -1;
		for (int y = 0; y < p.s.h; y++)
			for (int x = 0; x < p.s.w; x++) {
				const uint32 c = p.at(x, y);
				if (darker ? (c & 255) < 128 : c != colour) {
					left = MIN(left, x);
					right = MAX(right, x);
				}
			}
		return right < left ? 0 : right - left + 1;
	};
	Picture full(200, 60, 0x808080), half(200, 60, 0x808080), noShadow(200, 60, 0x808080), moved(200, 60, 0x808080);
	draw("endings.pbad.line1: WWWWWW;4;40;24\n", full);
	draw("endings.pbad.line1: WWWWWW;4;40;24\nendings.pbad.width_percent: 50\n", half);
	const int fw = inkedWidth(full, 0x808080, false), hw = inkedWidth(half, 0x808080, false);
	EXPECT_GT(fw, 40);
	EXPECT_NEAR(fw / 2, hw, 3);
	// With the default shadow something got darker than the grey; without it nothing did.
	EXPECT_GT(inkedWidth(full, 0, true), 0);
	draw("endings.pbad.line1: WWWWWW;4;40;24\nendings.pbad.shadow_opacity: 0\n", noShadow);
	EXPECT_EQ(0, inkedWidth(noShadow, 0, true));
	// Outline and colour fields of an ending's lines are read and ignored.
	draw("endings.pbad.line1: WWWWWW;4;40;24;5;255,0,0\n", moved);
	EXPECT_TRUE(moved == full);
}

TEST_F(LomvarTranslatedPictures, TheComputerAtlasIsCopiedOnlyIntoABitmapLargeEnough) {
	Graphics::Surface atlas;
	atlas.create(234, 290, Graphics::PixelFormat::createFormatRGBA32());
	for (int y = 0; y < 290; y++)
		for (int x = 0; x < 234; x++)
			atlas.setPixel(x, y, atlas.format.ARGBToColor(255, (byte)x, (byte)y, 7));
	ASSERT_TRUE(Testing::writeFile(_root + "/package", "256com_buttons.png", writePng(atlas)));
	atlas.free();
	TextTranslationData data;
	load(data, "a: b\n");
	{
		Picture low(640, 737), before(640, 737);
		Testing::WarningLog log;
		applyTranslatedComputerButtons(low.s, data);
		EXPECT_TRUE(low == before);
		ASSERT_FALSE(log.messages.empty());
		EXPECT_TRUE(log.messages[0].contains("Invalid translated computer button atlas"));
	}
	Picture bitmap(640, 744, 0x000000);
	applyTranslatedComputerButtons(bitmap.s, data);
	struct Case { int x, y; uint32 want; } cases[] = {
		{ 0, 672, 0x010107 },            // strip 0 from (1, 1)
		{ 231, 716, 0xE82F07 },          // strip 2's last column from (232, 47)
		{ 392, 672, 0x014607 },          // button 0 from (1, 70)
		{ 312, 672, 0x015F07 },          // its pressed look from (1, 95)
		{ 472, 672, 0x525F07 },          // button 1's pressed look from (82, 95)
		{ 64 * 5, 528 + 64, 0 },         // label 15 from (1, 17 * 5 + 120)
		{ 576, 608, 0xA34607 },          // the element from (163, 70)
		{ 300, 500, 0x000000 },          // untouched
	};
	cases[5].want = (1u << 16) | ((uint32)(17 * 5 + 120) << 8) | 7;
	for (const Case &c : cases)
		EXPECT_EQ(c.want, bitmap.at(c.x, c.y)) << c.x << "," << c.y;
}

TEST_F(LomvarTranslatedPictures, TheGalleryTitleButtonNeedsBothItsLooks) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	TextTranslationData data;
	load(data, "cinema_title_button.font: LiberationSans-Regular.ttf\ncinema_title_button.line1: Films;2;2;14\n");
	Picture p(162, 64), before(162, 64);
	EXPECT_FALSE(applyTranslatedCinemaTitleButton(p.s, data));
	EXPECT_TRUE(p == before);
	TextTranslationData both;
	load(both, "cinema_title_button.font: LiberationSans-Regular.ttf\ncinema_title_button.line1: Films;2;2;14\n"
	           "cinema_title_button_pressed.font: LiberationSans-Regular.ttf\ncinema_title_button_pressed.line1: Films;2;34;14\n");
	EXPECT_TRUE(applyTranslatedCinemaTitleButton(p.s, both));
	EXPECT_FALSE(p == before);
}

} // End of anonymous namespace
