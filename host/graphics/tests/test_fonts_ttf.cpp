#include <gtest/gtest.h>
#include "canvas.h"
#include "common/archive.h"
#include "common/config-manager.h"
#include "common/crc.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "graphics/fonts/freetype.h"
#include "graphics/fonts/sjis.h"
#include "graphics/fonts/ttf.h"
#include "testing/memory_bound.h"
#include "testing/heap_peak.h"
#include "testing/testing.h"

#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>

using Common::ScopedPtr;
using Graphics::Font;
using GraphicsTest::Canvas;

namespace {

Common::String g_warnings;

void collectWarning(const char *kind, const char *message) {
	if (Common::String(kind) == "warning")
		g_warnings += Common::String(message) + "\n";
}

// Captures warnings for the life of the object.
struct WarningCatcher {
	WarningCatcher() {
		g_warnings.clear();
		Common::setWarningHook(collectWarning);
		Common::setQuietWarnings(true);
	}
	~WarningCatcher() {
		Common::setWarningHook(nullptr);
		Common::setQuietWarnings(false);
	}
};

Font *loadFont(const char *name, int size, int sizeMode = Graphics::kTTFSizeModeCharacter,
               int renderMode = Graphics::kTTFRenderModeNormal, const uint32 *mapping = nullptr) {
	return Graphics::loadTTFFontFromArchive(name, size, sizeMode, 0, renderMode, mapping);
}

// The box of the pixels that differ from 0.
Common::Rect inkBox(const Graphics::Surface &s, int *count = nullptr) {
	int x0 = s.w, y0 = s.h, x1 = -1, y1 = -1, n = 0;
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++)
			if (s.getPixel(x, y)) {
				n++;
				x0 = std::min(x0, x); y0 = std::min(y0, y);
				x1 = std::max(x1, x); y1 = std::max(y1, y);
			}
	if (count)
		*count = n;
	if (x1 < 0)
		return Common::Rect();
	return Common::Rect((int16)x0, (int16)y0, (int16)(x1 + 1), (int16)(y1 + 1));
}

// A ZIP file holding one stored member.
Common::Array<byte> storedZip(const Common::String &name, const Common::Array<byte> &data) {
	Common::Array<byte> out;
	auto u16 = [&out](uint32 v) { out.push_back((byte)v); out.push_back((byte)(v >> 8)); };
	auto u32 = [&](uint32 v) { u16(v & 0xFFFF); u16(v >> 16); };
	auto bytes = [&out](const byte *p, uint32 n) { out.insert(out.end(), p, p + n); };
	const uint32 crc = Common::CRC32::update(0, data.data(), data.size());
	// local header: version, flags, method 0 (stored), time, date, crc, sizes, name length, extra
	u32(0x04034B50); u16(20); u16(0); u16(0); u16(0); u16(0);
	u32(crc); u32(data.size()); u32(data.size()); u16(name.size()); u16(0);
	bytes((const byte *)name.c_str(), name.size());
	bytes(data.data(), data.size());
	const uint32 dirPos = out.size();
	u32(0x02014B50); u16(20); u16(20); u16(0); u16(0); u16(0); u16(0);
	u32(crc); u32(data.size()); u32(data.size()); u16(name.size()); u16(0); u16(0); u16(0); u16(0); u32(0);
	u32(0); // the local header's offset
	bytes((const byte *)name.c_str(), name.size());
	const uint32 dirSize = out.size() - dirPos;
	u32(0x06054B50); u16(0); u16(0); u16(1); u16(1); u32(dirSize); u32(dirPos); u16(0);
	return out;
}

bool writeFile(const Common::String &path, const Common::Array<byte> &data) {
	Common::DumpFile out;
	if (!out.open(Common::Path(path), true))
		return false;
	bool ok = out.write(data.data(), data.size()) == data.size();
	out.close();
	return ok;
}

Common::Array<byte> fontBytes(const char *name) {
	Common::Array<byte> bytes;
	ScopedPtr<Common::SeekableReadStream> s(Graphics::openTTFFontFile(name));
	if (s) {
		bytes.resize((uint32)s->size());
		s->read(bytes.data(), bytes.size());
	}
	return bytes;
}

// Sets or removes the configuration key for the life of the object.
struct ExtraPath {
	bool had;
	Common::String old;
	explicit ExtraPath(const Common::String &dir) : had(ConfMan.hasKey("extrapath")) {
		if (had)
			old = ConfMan.get("extrapath");
		if (dir.empty())
			ConfMan.removeKey("extrapath");
		else
			ConfMan.set("extrapath", dir);
	}
	~ExtraPath() {
		if (had)
			ConfMan.set("extrapath", old);
		else
			ConfMan.removeKey("extrapath");
	}
};

TEST(TTFFont, MetricsAndDrawingOfAKnownString) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	struct Case {
		const char *file;
		int size;
		int sizeMode;
	} cases[] = {
		{"DejaVuSans.ttf", 16, Graphics::kTTFSizeModeCharacter},
		{"LiberationSans-Regular.ttf", 12, Graphics::kTTFSizeModeCharacter},
		{"VL-Gothic-Regular.ttf", 20, Graphics::kTTFSizeModeCell},
		{"NotoSansKR-Regular.otf", 18, Graphics::kTTFSizeModeCharacter},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		ScopedPtr<Font> f(loadFont(c.file, c.size, c.sizeMode));
		ASSERT_TRUE(f);
		EXPECT_EQ(f->getFontHeight(), f->getFontAscent() + f->getFontDescent());
		if (c.sizeMode == Graphics::kTTFSizeModeCell)
			EXPECT_EQ(f->getFontHeight(), c.size);
		else // an em of size pixels; ascender and descender reach a little beyond it
			EXPECT_TRUE(f->getFontHeight() >= c.size && f->getFontHeight() <= c.size * 3 / 2) << f->getFontHeight();
		EXPECT_GT(f->getFontAscent(), f->getFontDescent());

		// "Hxp": H sits on the baseline, p reaches below it.
		const Common::String text("Hxp");
		int width = f->getStringWidth(text);
		EXPECT_GT(width, c.size);
		EXPECT_LT(width, 3 * f->getMaxCharWidth() + 1);
		Canvas cv(width + 20, f->getFontHeight() + 10);
		f->drawString(&cv.s, text, 10, 5, 0, 1);
		int n = 0;
		Common::Rect ink = inkBox(cv.s, &n);
		EXPECT_GT(n, c.size * 2);
		// Character mode leaves room for the font's whole ascender and descender; a cell of the
		// size asked for may be overrun by deep descenders, so there only the sides are bound.
		Common::Rect box(10, 5, 10 + width, 5 + f->getFontHeight());
		if (c.sizeMode == Graphics::kTTFSizeModeCell) {
			box.top = ink.top;
			box.bottom = ink.bottom;
		}
		EXPECT_TRUE(box.contains(ink)) << ink.left << "," << ink.top << " " << ink.right << "," << ink.bottom << "\n"
		                               << cv.picture().c_str();
		EXPECT_TRUE(cv.guardIntact());

		// The H alone ends on the baseline row (hinting may add one row of coverage below it).
		Canvas h(40, f->getFontHeight() + 4);
		f->drawChar(&h.s, 'H', 2, 0, 1);
		Common::Rect hInk = inkBox(h.s);
		EXPECT_NEAR(hInk.bottom, f->getFontAscent(), 1);
		EXPECT_GT(inkBox(cv.s).bottom, 5 + f->getFontAscent()); // the p's descender
		// Each character's box holds its pixels.
		Common::Rect hBox = f->getBoundingBox((uint32)'H');
		hBox.translate(2, 0);
		EXPECT_TRUE(hBox.contains(hInk));
	}
}

TEST(TTFFont, SizeScalesWidths) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	ScopedPtr<Font> small(loadFont("LiberationSerif-Regular.ttf", 16));
	ScopedPtr<Font> big(loadFont("LiberationSerif-Regular.ttf", 32));
	ASSERT_TRUE(small && big);
	const Common::String text("The quick brown fox");
	int ws = small->getStringWidth(text), wb = big->getStringWidth(text);
	EXPECT_NEAR(wb, 2 * ws, ws / 10);
	EXPECT_NEAR(big->getFontHeight(), 2 * small->getFontHeight(), 2);

	// A resolution of 144 dots per inch doubles a point size.
	ScopedPtr<Common::SeekableReadStream> s(Graphics::openTTFFontFile("LiberationSerif-Regular.ttf"));
	ASSERT_TRUE(s);
	ScopedPtr<Font> hiDpi(Graphics::loadTTFFont(*s, 16, Graphics::kTTFSizeModeCharacter, 144));
	ASSERT_TRUE(hiDpi);
	EXPECT_EQ(hiDpi->getStringWidth(text), wb);
}

TEST(TTFFont, Kerning) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	struct Case {
		const char *file;
		bool kerns; // the face has a kerning table pairing A and V
	} cases[] = {
		{"DejaVuSans.ttf", true},
		{"LiberationSans-Regular.ttf", true},
		{"VL-Gothic-Regular.ttf", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		ScopedPtr<Font> f(loadFont(c.file, 32));
		ASSERT_TRUE(f);
		int plain = f->getCharWidth('A') + f->getCharWidth('V');
		int kern = f->getKerningOffset('A', 'V');
		if (c.kerns)
			EXPECT_LT(kern, 0);
		else
			EXPECT_EQ(kern, 0);
		EXPECT_EQ(f->getStringWidth(Common::String("AV")), plain + kern);
		EXPECT_EQ(f->getKerningOffset('H', 'H'), 0);
	}
}

TEST(TTFFont, MissingCharactersAndMapping) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	ScopedPtr<Font> f(loadFont("DejaVuSans.ttf", 16));
	ASSERT_TRUE(f);
	// DejaVu Sans has no CJK ideographs: no width, nothing drawn.
	EXPECT_EQ(f->getCharWidth(0x4E00), 0);
	Canvas cv(32, 32);
	f->drawChar(&cv.s, 0x4E00, 4, 4, 1);
	EXPECT_TRUE(inkBox(cv.s).isEmpty());
	EXPECT_EQ(f->getStringWidth(Common::U32String(U"a\u4E00b")), f->getStringWidth(Common::String("ab")));

	// With a mapping, byte codes go through the table; entry 0 and codes above 255 have no glyph.
	uint32 table[256];
	for (int i = 0; i < 256; i++)
		table[i] = (uint32)i;
	table[0x80] = 0x20AC; // euro sign
	table[0x41] = 0;
	ScopedPtr<Font> mapped(loadFont("DejaVuSans.ttf", 16, Graphics::kTTFSizeModeCharacter, Graphics::kTTFRenderModeNormal, table));
	ASSERT_TRUE(mapped);
	EXPECT_EQ(mapped->getCharWidth(0x80), f->getCharWidth(0x20AC));
	EXPECT_GT(mapped->getCharWidth(0x80), 0);
	EXPECT_EQ(mapped->getCharWidth('B'), f->getCharWidth('B'));
	EXPECT_EQ(mapped->getCharWidth('A'), 0);
	EXPECT_EQ(mapped->getCharWidth(0x20AC), 0);
}

// A glyph that memory cannot be found for fails as an allocation does, not as a glyph without
// ink or width that the text is drawn on without.
TEST(TTFFont, AGlyphThatMemoryCannotHoldThrows) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	ScopedPtr<Font> f;
	Testing::expectOutOfMemory(
	    64,
	    [&] {
		    // At 12000 pixels the glyph's picture needs some 100 MB.
		    f.reset(loadFont("DejaVuSans.ttf", 12000));
		    return f != nullptr;
	    },
	    [&] { f->getCharWidth('W'); });
}

TEST(TTFFont, DrawsOnEveryPixelSize) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	struct Case {
		Graphics::PixelFormat format;
		int renderMode;
		bool expectPartial; // edges blended between background and colour
	} cases[] = {
		{Graphics::PixelFormat::createFormatCLUT8(), Graphics::kTTFRenderModeNormal, false},
		{Graphics::PixelFormat::createFormatRGB565(), Graphics::kTTFRenderModeNormal, true},
		{Graphics::PixelFormat::createFormatRGB565(), Graphics::kTTFRenderModeMonochrome, false},
		{Graphics::PixelFormat::createFormatARGB32(), Graphics::kTTFRenderModeLight, true},
		{Graphics::PixelFormat::createFormatARGB32(), Graphics::kTTFRenderModeMonochrome, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << (int)c.format.bytesPerPixel << " bytes, mode " << c.renderMode);
		ScopedPtr<Font> f(loadFont("DejaVuSans.ttf", 20, Graphics::kTTFSizeModeCharacter, c.renderMode));
		ASSERT_TRUE(f);
		const uint32 color = c.format.bytesPerPixel == 1 ? 7 : c.format.RGBToColor(255, 255, 255);
		// Drawn partly off the left and top edges: clipped, nothing outside the surface.
		Canvas cv(24, 24, c.format);
		f->drawChar(&cv.s, 'H', -3, -4, color);
		EXPECT_TRUE(cv.guardIntact());
		int full = 0, partial = 0;
		for (int y = 0; y < cv.s.h; y++)
			for (int x = 0; x < cv.s.w; x++) {
				uint32 p = cv.s.getPixel(x, y);
				if (p == color)
					full++;
				else if (p != 0)
					partial++;
			}
		EXPECT_GT(full, 20);
		EXPECT_EQ(partial > 0, c.expectPartial);
		if (c.format.aBits() > 0) {
			// Over a transparent background a partly covered pixel is the colour, partly opaque.
			for (int y = 0; y < cv.s.h; y++)
				for (int x = 0; x < cv.s.w; x++) {
					uint8 a, r, g, b;
					c.format.colorToARGB(cv.s.getPixel(x, y), a, r, g, b);
					if (a != 0) {
						EXPECT_TRUE(r == 255 && g == 255 && b == 255) << x << "," << y;
					}
				}
		}
	}
}

TEST(TTFFont, SubstitutionTableNamesLoad) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	const Graphics::TTFFontSubstitute *sub = Graphics::getTTFFontSubstitutes();
	ASSERT_TRUE(sub && sub->requested);
	for (; sub->requested; sub++) {
		SCOPED_TRACE(sub->requested);
		ScopedPtr<Font> f(loadFont(sub->requested, 14));
		ASSERT_TRUE(f) << "install " << sub->package;
		EXPECT_GT(f->getStringWidth(Common::String("Ab")), 0);
	}
	// Names compare without regard to case.
	ScopedPtr<Font> lower(loadFont("notosansjp-regular.otf", 14));
	EXPECT_TRUE(lower);
}

TEST(TTFFont, SubstitutesCoverTheirScripts) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	struct Case {
		const char *requested;
		uint32 chr;
	} cases[] = {
		{"NotoSansJP-Regular.otf", 0x3042},  // hiragana a
		{"NotoSansTC-Regular.otf", 0x7E41},  // a traditional ideograph
		{"NotoSansKR-Regular.otf", 0xD55C},  // hangul han
		{"NotoSans-Bold.ttf", 0x00E9},       // e acute
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.requested);
		ScopedPtr<Font> f(loadFont(c.requested, 16));
		ASSERT_TRUE(f);
		EXPECT_GT(f->getCharWidth(c.chr), 0);
	}
}

TEST(TTFFont, FailuresGiveNull) {
	{
		WarningCatcher w;
		EXPECT_EQ(loadFont("NoSuchFont-Regular.ttf", 16), nullptr);
		EXPECT_TRUE(g_warnings.contains("NoSuchFont-Regular.ttf")) << g_warnings.c_str();
	}
	{
		WarningCatcher w;
		EXPECT_EQ(loadFont("", 16), nullptr);
		EXPECT_FALSE(g_warnings.empty());
	}
	// Not a font, empty, and a size that is no size.
	static const byte junk[64] = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
	Common::MemoryReadStream js(junk, sizeof(junk));
	EXPECT_EQ(Graphics::loadTTFFont(js, 16), nullptr);
	Common::MemoryReadStream empty(junk, 0);
	EXPECT_EQ(Graphics::loadTTFFont(empty, 16), nullptr);
	ScopedPtr<Common::SeekableReadStream> s(Graphics::openTTFFontFile("DejaVuSans.ttf"));
	ASSERT_TRUE(s);
	EXPECT_EQ(Graphics::loadTTFFont(*s, 0), nullptr);
	// A font cut short is refused, not read past its end.
	s->seek(0);
	Common::Array<byte> bytes((uint32)s->size());
	s->read(bytes.data(), bytes.size());
	Common::MemoryReadStream cut(bytes.data(), 2000);
	EXPECT_EQ(Graphics::loadTTFFont(cut, 16), nullptr);
}

// A folder named by "extrapath" comes before the system folders and the substitutes, and the
// ZIP font archives are found there or through the global file search.
TEST(TTFFont, ExtraPathFolderAndFontArchives) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	char tmpl[] = "/tmp/ttf-extrapath-XXXXXX";
	ASSERT_TRUE(mkdtemp(tmpl));
	const Common::String dir(tmpl);
	const Common::Array<byte> mono = fontBytes("LiberationMono-Regular.ttf");
	ASSERT_FALSE(mono.empty());
	ASSERT_TRUE(writeFile(dir + "/extra/sub/NotoSans-Regular.ttf", mono));
	ASSERT_TRUE(writeFile(dir + "/extra/fonts.dat", storedZip("Zipped-Mono.ttf", mono)));
	ASSERT_TRUE(writeFile(dir + "/searched/fonts-cjk.dat", storedZip("Searched-Mono.ttf", mono)));

	struct Case {
		const char *extrapath;   // below the temporary folder, or null for none
		bool searchManager;      // the "searched" folder is in the global file search
		const char *file;
		bool found;
	} cases[] = {
		{"extra", false, "NotoSans-Regular.ttf", true},
		{"extra", false, "Zipped-Mono.ttf", true},
		{"extra", false, "zipped-mono.TTF", true},
		{nullptr, false, "Zipped-Mono.ttf", false},
		{nullptr, true, "Searched-Mono.ttf", true},
		{"extra", true, "Searched-Mono.ttf", true},
		{nullptr, false, "Searched-Mono.ttf", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.file << (c.extrapath ? " with extrapath" : "") << (c.searchManager ? " searched" : ""));
		ExtraPath ep(c.extrapath ? dir + "/" + c.extrapath : Common::String());
		if (c.searchManager)
			SearchMan.addDirectory("ttf-test-fonts", Common::Path(dir + "/searched"));
		ScopedPtr<Font> f;
		{
			WarningCatcher w;
			f.reset(loadFont(c.file, 16));
		}
		SearchMan.remove("ttf-test-fonts");
		ASSERT_EQ((bool)f, c.found);
		if (f) {
			EXPECT_TRUE(f->getFontName().hasPrefix("Liberation Mono")) << f->getFontName().c_str();
			EXPECT_EQ(f->getCharWidth('i'), f->getCharWidth('W')); // monospaced
		}
	}
	// Without the folder the name falls back on its substitute.
	ScopedPtr<Font> sub(loadFont("NotoSans-Regular.ttf", 16));
	ASSERT_TRUE(sub);
	EXPECT_FALSE(sub->getFontName().hasPrefix("Liberation Mono"));
	std::string cmd = std::string("rm -rf ") + tmpl;
	EXPECT_EQ(system(cmd.c_str()), 0);
}

// The wrappers behave as FreeType: sizes, look-ups, kerning, rendering and stroking.
TEST(FreeTypeWrappers, LayOutRenderAndStroke) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	namespace FT = Graphics::FreeType;
	ScopedPtr<Common::SeekableReadStream> s(Graphics::openTTFFontFile("DejaVuSans.ttf"));
	ASSERT_TRUE(s);
	Common::Array<byte> bytes((uint32)s->size());
	ASSERT_EQ(s->read(bytes.data(), bytes.size()), bytes.size());

	FT::Library lib = nullptr;
	ASSERT_EQ(FT::Init_FreeType(&lib), 0);
	FT::Face face = nullptr;
	EXPECT_NE(FT::New_Memory_Face(lib, bytes.data(), 100, 0, &face), 0); // cut short
	EXPECT_EQ(face, nullptr);
	ASSERT_EQ(FT::New_Memory_Face(lib, bytes.data(), (int32)bytes.size(), 0, &face), 0);
	EXPECT_TRUE(face->face_flags & FT::kFaceFlagKerning);

	FT::SizeRequestRec req = {FT::kSizeRequestTypeNominal, 32 * 64, 32 * 64, 0, 0};
	ASSERT_EQ(FT::Request_Size(face, &req), 0);
	EXPECT_EQ(face->size->metrics.y_ppem, 32);
	ScopedPtr<Font> ttf(loadFont("DejaVuSans.ttf", 32));
	ASSERT_TRUE(ttf);
	EXPECT_EQ((face->size->metrics.ascender + 63) / 64, ttf->getFontAscent());

	uint32 a = FT::Get_Char_Index(face, 'A'), v = FT::Get_Char_Index(face, 'V');
	EXPECT_NE(a, 0u);
	EXPECT_EQ(FT::Get_Char_Index(face, 0x4E00), 0u);
	FT::Vector k = {0, 0};
	ASSERT_EQ(FT::Get_Kerning(face, a, v, FT::kKerningDefault, &k), 0);
	EXPECT_EQ((k.x + 32) >> 6, ttf->getKerningOffset('A', 'V'));

	ASSERT_EQ(FT::Load_Glyph(face, a, FT::kLoadRender), 0);
	const FT::GlyphSlotRec &slot = *face->glyph;
	EXPECT_EQ((slot.advance.x + 32) >> 6, ttf->getCharWidth('A'));
	ASSERT_GT(slot.bitmap.rows, 0u);
	EXPECT_EQ(slot.bitmap.pixel_mode, FT::kPixelModeGray);
	EXPECT_GT(slot.bitmap_top, 0);
	const uint32 fillWidth = slot.bitmap.width;
	const int32 fillTop = slot.bitmap_top;

	ASSERT_EQ(FT::Load_Glyph(face, a, FT::kLoadNoBitmap), 0);
	FT::Glyph g = nullptr;
	ASSERT_EQ(FT::Get_Glyph(face->glyph, &g), 0);
	EXPECT_EQ(g->format, FT::kGlyphFormatOutline);
	FT::BBox box;
	FT::Glyph_Get_CBox(g, FT::kGlyphBBoxPixels, &box);
	EXPECT_GT(box.xMax - box.xMin, 10);
	EXPECT_EQ(box.yMin, 0); // A stands on the baseline

	FT::Stroker stroker = nullptr;
	ASSERT_EQ(FT::Stroker_New(lib, &stroker), 0);
	FT::Stroker_Set(stroker, 3 * 64, FT::kStrokerLineCapRound, FT::kStrokerLineJoinRound, 0);
	ASSERT_EQ(FT::Glyph_StrokeBorder(&g, stroker, false, true), 0);
	ASSERT_EQ(FT::Glyph_To_Bitmap(&g, FT::kRenderModeNormal, nullptr, true), 0);
	EXPECT_EQ(g->format, FT::kGlyphFormatBitmap);
	// The outside border of radius 3 widens the image by about 3 pixels on each side.
	EXPECT_NEAR((int)g->bitmap.width, (int)fillWidth + 6, 2);
	EXPECT_NEAR(g->top, fillTop + 3, 1);
	FT::Done_Glyph(g);
	FT::Stroker_Done(stroker);
	EXPECT_EQ(FT::Done_Face(face), 0);
	EXPECT_EQ(FT::Done_FreeType(lib), 0);
}

} // End of anonymous namespace

// The font's bytes with one big-endian 16-bit field of a table set.
void setTableField(Common::Array<byte> &font, const char *tag, uint32 offset, int value) {
	const uint32 tables = font[4] << 8 | font[5];
	for (uint32 i = 0; i < tables; i++) {
		const byte *record = font.data() + 12 + 16 * i;
		if (memcmp(record, tag, 4) != 0)
			continue;
		const uint32 at = (uint32)(record[8] << 24 | record[9] << 16 | record[10] << 8 | record[11]) + offset;
		font[at] = (byte)((uint32)value >> 8);
		font[at + 1] = (byte)value;
		return;
	}
	FAIL() << "no table " << tag;
}

// The font with 16 units per em, the least the format takes; its line's metrics scaled to match
// or left as they were.
Common::Array<byte> withSixteenUnitsPerEm(const Common::Array<byte> &plain, bool lineScaled) {
	Common::Array<byte> font = plain;
	setTableField(font, "head", 18, 16);
	if (lineScaled) {
		setTableField(font, "hhea", 4, 15);   // ascender
		setTableField(font, "hhea", 6, -4);   // descender
		setTableField(font, "OS/2", 68, 12);  // typographic ascender, descender
		setTableField(font, "OS/2", 70, -4);
		setTableField(font, "OS/2", 74, 15);  // the Windows ascent and descent
		setTableField(font, "OS/2", 76, 4);
	}
	return font;
}

// A font's units per em at the least the format takes (16) where its outlines were drawn for
// 2048 makes every glyph 128 ems: each one a picture of megabytes at a size of a few pixels, kept
// for the life of the font. A font whose line is that tall is refused; one whose line was set to
// match draws its oversized glyphs without ink, and no glyph's picture passes 8 ems (or lines) a side.
TEST(TTFFont, GlyphsFarLargerThanTheSizeAreNotDrawn) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	const Common::Array<byte> plain = fontBytes("DejaVuSans.ttf");
	ASSERT_FALSE(plain.empty());
	struct Case {
		const char *name;
		bool lineScaled; // the line's metrics set to 16 units per em as well
		bool loads;
	} cases[] = {
		{"units per em 16, line of 149 ems", false, false},
		{"units per em 16, line of one em", true, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Common::Array<byte> font = withSixteenUnitsPerEm(plain, c.lineScaled);
		for (int size : {12, 30}) {
			SCOPED_TRACE(size);
			Common::MemoryReadStream stream(font.data(), font.size());
			ScopedPtr<Font> f(Graphics::loadTTFFont(stream, size, Graphics::kTTFSizeModeCharacter, 0,
			                                        Graphics::kTTFRenderModeNormal, nullptr));
			EXPECT_EQ(c.loads, f != nullptr);
			if (!f)
				continue;
			EXPECT_LE(f->getFontHeight(), 2 * size);
			const int most = 8 * MAX(size, f->getFontHeight()); // 8 ems, or 8 lines where a line is taller
			EXPECT_LE(f->getMaxCharWidth(), most);
			Canvas canvas(320, 200);
			for (uint32 chr = 32; chr < 127; chr++) {
				const Common::Rect box = f->getBoundingBox(chr);
				EXPECT_LE(box.width(), most) << chr;
				EXPECT_LE(box.height(), most) << chr;
				EXPECT_LE(f->getCharWidth(chr), most) << chr;
				f->drawChar(&canvas.s, chr, 0, 0, 1);
			}
		}
	}
}

// The fixed cell of the Japanese font takes the same bound: a face whose line spans 149 ems is
// passed over for the next font file, and a glyph of 128 ems is not drawn (its picture, of
// megabytes, is not made for a 16-pixel cell).
TEST(FontSJIS, GlyphsFarLargerThanTheCellAreNotDrawn) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	const Common::Array<byte> plain = fontBytes("DejaVuSans.ttf");
	ASSERT_FALSE(plain.empty());
	char tmpl[] = "/tmp/sjis-large-XXXXXX";
	ASSERT_TRUE(mkdtemp(tmpl));
	const Common::String dir(tmpl);
	// The first font file the Japanese font looks for, then the second (the plain font).
	ASSERT_TRUE(writeFile(dir + "/NotoSansJP-Regular.otf", plain));
	auto drawW = [](const Graphics::FontSJIS &f) {
		Canvas canvas(20, 20);
		f.drawChar(&canvas.s, 'W', 2, 2, 1);
		return canvas.picture();
	};
	Common::String plainW;
	{
		ASSERT_TRUE(writeFile(dir + "/VL-Gothic-Regular.ttf", plain));
		ExtraPath ep(dir);
		ScopedPtr<Graphics::FontSJIS> f(Graphics::FontSJIS::createFont(Common::kPlatformUnknown));
		ASSERT_TRUE(f);
		plainW = drawW(*f);
	}
	struct Case {
		const char *name;
		bool lineScaled;
		bool drawsAsPlain; // the face passed over: the plain font's W
	} cases[] = {
		{"units per em 16, line of 149 ems", false, true},
		{"units per em 16, line of one em", true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(writeFile(dir + "/VL-Gothic-Regular.ttf", withSixteenUnitsPerEm(plain, c.lineScaled)));
		ExtraPath ep(dir);
		ScopedPtr<Graphics::FontSJIS> f(Graphics::FontSJIS::createFont(Common::kPlatformUnknown));
		ASSERT_TRUE(f);
		EXPECT_EQ(c.drawsAsPlain, f->hasGlyph('W'));
		if (c.drawsAsPlain) {
			EXPECT_EQ(plainW, drawW(*f));
		}
	}
	const std::string cmd = std::string("rm -rf '") + tmpl + "'";
	EXPECT_EQ(0, system(cmd.c_str()));
}
