#include <gtest/gtest.h>

#include "graphics/tests/mactoolbox/toolbox_canvas.h"
#include "graphics/tests/mactoolbox/toolbox_writers.h"
#include "testing/heap_peak.h"
#include "testing/testing.h"

using namespace ToolboxTest;
using namespace ToolboxWriters;
using FormatWriters::MacResource;
using Common::Rect;

namespace {

const uint32 kFOND = 0x464F4E44, kNFNT = 0x4E464E54, kFONT = 0x464F4E54;

Rect R(int16 top, int16 left, int16 bottom, int16 right) {
	Rect r;
	Toolbox::SetRect(r, left, top, right, bottom);
	return r;
}

// 'A' 3 pixels wide with advance 4, 'B' 2 wide with advance 3; ascent 4, descent 1.
Bytes smallFont() {
	return writeNFNT({ { 'A', 4, { ".#.", "#.#", "###", "#.#", "..." } },
	                   { 'B', 3, { "##", "##", "#.", "##", ".#" } } },
	                 4, 1);
}

// A program file with family 250 at 12 points (NFNT 32012), and families 251 and 252 whose
// fonts are a 'FONT' and an 'NFNT'.
struct FontFile {
	FormatWriters::MemoryArchive archive;
	Bytes fond250 = writeFOND(250, { { 12, 0, 32012 } });

	FontFile() {
		archive.put("Program", writeResourceFile({ { kNFNT, 32012, "", smallFont() },
		                                           { kFONT, 12, "", smallFont() },
		                                           { kNFNT, 400, "", Bytes(30, 0xFF) },
		                                           { kFOND, 250, "Drav", fond250 },
		                                           { kFOND, 251, "Puzzle", writeFOND(251, { { 9, 0, 12 } }) },
		                                           { kFOND, 252, "Small", writeFOND(252, { { 12, 0, 32012 } }) } },
		                                         "Program"));
	}
};

struct TextCanvas : ToolboxCanvas {
	FontFile file;
	int16 fileId;

	TextCanvas() : ToolboxCanvas(64, 40) {
		fileId = tb.OpenResFile("Program", file.archive);
		EXPECT_TRUE(tb._injectFOND(fileId, file.fond250.data(), (uint32)file.fond250.size(), "Drav"));
		tb.TextFont(250);
		tb.TextSize(12);
	}
	int blackPixels() const {
		int n = 0;
		for (byte b : pixels())
			n += b == kQDBlack;
		return n;
	}
};

} // End of anonymous namespace

// The pen is the baseline; the text advances it by its width.
TEST(MacToolboxText, DrawsAtThePenAndAdvances) {
	TextCanvas c;
	c.tb.MoveTo(2, 6);
	c.tb.DrawString("AB");
	EXPECT_EQ(9, c.port.pnLoc.x);
	EXPECT_EQ(6, c.port.pnLoc.y);
	const std::vector<std::string> expected = {
		"..........",
		"...#..##..",
		"..#.#.##..",
		"..###.#...",
		"..#.#.##..",
		".......#..",
	};
	EXPECT_EQ(expected, c.rows(R(1, 0, 7, 10)));
	EXPECT_EQ(7, c.tb.StringWidth("AB"));
	EXPECT_EQ(8, c.tb.StringWidth("ABC")) << "a missing character has the missing glyph's advance";
	EXPECT_EQ(0, c.tb.StringWidth(""));
}

// Sizes a family lacks are drawn from its nearest size, scaled.
TEST(MacToolboxText, MissingSizesStillDraw) {
	const struct {
		int16 size;
		int16 width;
		int pixels; // the 16 pixels of "AB", scaled
	} cases[] = { { 12, 7, 16 }, { 24, 14, 64 }, { 48, 28, 256 }, { 6, 4, -1 }, { 1, 0, -1 } };
	for (const auto &t : cases) {
		TextCanvas c;
		c.tb.TextSize(t.size);
		EXPECT_EQ(t.width, c.tb.StringWidth("AB")) << "size " << t.size;
		c.tb.MoveTo(1, 30);
		c.tb.DrawString("AB");
		EXPECT_EQ(1 + t.width, c.port.pnLoc.x) << "size " << t.size;
		if (t.pixels >= 0) {
			EXPECT_EQ(t.pixels, c.blackPixels()) << "size " << t.size;
		}
	}
}

// Bold and outline widen each character by one pixel, shadow by two.
TEST(MacToolboxText, Faces) {
	const struct {
		int16 face;
		int16 width;
		const char *topRows; // rows 1 and 2 at x 0..6: above "A" and its top
	} cases[] = {
		{ 0, 7, ".......|...#..." },
		{ kFaceBold, 9, ".......|...##.." },
		{ kFaceOutline, 9, "..###..|.##.##." },
		{ kFaceShadow, 11, "..###..|.##.##." },
		{ kFaceOutline | kFaceShadow, 11, "..###..|.##.##." },
		{ kFaceBold | kFaceOutline | kFaceShadow, 13, "..####.|.##..##" },
	};
	for (const auto &t : cases) {
		TextCanvas c;
		c.tb.TextFace(t.face);
		EXPECT_EQ(t.width, c.tb.StringWidth("AB")) << "face " << t.face;
		c.tb.MoveTo(2, 6);
		c.tb.DrawString("A");
		const std::vector<std::string> rows = c.rows(R(1, 0, 3, 7));
		EXPECT_EQ(std::string(t.topRows), rows[0] + "|" + rows[1]) << "face " << t.face;
		// The shadow reaches one pixel further down and right than the outline.
		EXPECT_EQ((t.face & kFaceShadow) != 0, c.at(6, 7) == kQDBlack) << "face " << t.face;
		EXPECT_EQ((t.face & (kFaceOutline | kFaceShadow)) != 0, c.at(5, 6) == kQDBlack) << "face " << t.face;
	}
}

// Text modes: or and xor touch only the glyphs, copy whitens the rest of the line's box.
TEST(MacToolboxText, Modes) {
	{
		TextCanvas c;
		c.stripes();
		const std::vector<byte> before = c.pixels();
		c.tb.TextMode(srcXor);
		c.tb.TextFace(kFaceBold | kFaceShadow);
		for (int i = 0; i < 2; i++) {
			c.tb.MoveTo(3, 10);
			c.tb.DrawString("ABBA");
		}
		EXPECT_EQ(before, c.pixels());
	}
	const struct {
		int16 mode;
		const char *row; // row 2 of "A" at x 1..6 over black
	} cases[] = { { srcOr, "######" }, { srcBic, "#.#.##" }, { srcCopy, "##.#.#" } };
	for (const auto &t : cases) {
		TextCanvas c;
		c.tb.FillRect(R(0, 0, 40, 64), pattern(0xFF, 0xFF));
		c.tb.TextMode(t.mode);
		c.tb.MoveTo(2, 6);
		c.tb.DrawString("A");
		EXPECT_EQ(std::string(t.row), c.rows(R(3, 1, 4, 7))[0]) << "mode " << t.mode;
	}
}

TEST(MacToolboxText, FamiliesAndFallbacks) {
	TextCanvas c;
	c.tb._loadFonts(c.fileId);
	c.tb.TextFont(251); // a 'FONT' at 9 points
	c.tb.TextSize(9);
	EXPECT_EQ(7, c.tb.StringWidth("AB"));
	c.tb.TextFont(252);
	c.tb.TextSize(12);
	EXPECT_EQ(7, c.tb.StringWidth("AB"));
	// The system font for font 0 and for families never installed.
	c.tb.TextFont(0);
	const int16 system = c.tb.StringWidth("AB");
	EXPECT_GT(system, 0);
	c.tb.TextFont(77);
	EXPECT_EQ(system, c.tb.StringWidth("AB"));

	Testing::WarningLog log("Toolbox");
	const Bytes shortFond(53, 0);
	EXPECT_FALSE(c.tb._injectFOND(c.fileId, shortFond.data(), (uint32)shortFond.size(), "Short"));
	const Bytes missing = writeFOND(253, { { 12, 0, 999 } }), damaged = writeFOND(254, { { 12, 0, 400 } });
	EXPECT_FALSE(c.tb._injectFOND(c.fileId, missing.data(), (uint32)missing.size(), "Missing"));
	EXPECT_FALSE(c.tb._injectFOND(c.fileId, damaged.data(), (uint32)damaged.size(), "Damaged"));
	Bytes cut = writeFOND(255, { { 12, 0, 32012 }, { 24, 0, 32012 } });
	cut.resize(cut.size() - 3);
	EXPECT_TRUE(c.tb._injectFOND(c.fileId, cut.data(), (uint32)cut.size(), "Cut")) << "the whole entries are kept";
	EXPECT_FALSE(c.tb._injectFOND(99, c.file.fond250.data(), (uint32)c.file.fond250.size(), "No file"));
	EXPECT_EQ(5u, log.messages.size());
	c.tb.TextFont(254);
	EXPECT_EQ(system, c.tb.StringWidth("AB")) << "a family without fonts draws in the system font";
}

// A family whose association table names one font many times, at many sizes, reads that font
// once: the table costs no more than a small multiple of its own bytes, and the entries draw
// with the font.
TEST(MacToolboxText, AFontNamedByManyEntriesIsReadOnce) {
	TextCanvas c;
	// A font of 64 glyphs, each 40 pixels wide: some 2 KB of pixels.
	std::vector<Glyph> glyphs;
	for (int i = 0; i < 64; i++)
		glyphs.push_back({(byte)('0' + i), 41, std::vector<std::string>(5, std::string(40, (i & 1) ? '#' : '.'))});
	c.file.archive.put("Wide", writeResourceFile({{kNFNT, 500, "", writeNFNT(glyphs, 4, 1)}}, "Wide"));
	const int16 wide = c.tb.OpenResFile("Wide", c.file.archive);
	ASSERT_GT(wide, 0);
	std::vector<FontAssoc> assoc;
	for (int i = 0; i < 2000; i++)
		assoc.push_back({(int16)(12 + i), 0, 500});
	const Bytes fond = writeFOND(260, assoc);
	size_t peak = Testing::heapPeakOf([&] {
		EXPECT_TRUE(c.tb._injectFOND(wide, fond.data(), (uint32)fond.size(), "Many"));
	});
	if (Testing::HeapPeak::available()) {
		EXPECT_LE(peak, 8 * fond.size());
	}
	c.tb.TextFont(260);
	for (int16 size : {12, 24, 2011}) {
		c.tb.TextSize(size);
		EXPECT_EQ(82, c.tb.StringWidth("01")) << "the entry at " << size << " points draws the font at its own pixels";
	}
}

// A font that a family's entries name many times but the file lacks, or that is damaged, is
// looked for once and told once; the family keeps its good entries.
TEST(MacToolboxText, AFontMissingOrDamagedForManyEntriesIsToldOnce) {
	TextCanvas c;
	std::vector<FontAssoc> assoc;
	for (int i = 0; i < 2000; i++)
		assoc.push_back({(int16)(12 + i), 0, (uint16)(i & 1 ? 999 : 400)}); // missing, damaged
	assoc.push_back({12, 0, 32012});
	const Bytes fond = writeFOND(256, assoc);
	Testing::WarningLog log("Toolbox");
	EXPECT_TRUE(c.tb._injectFOND(c.fileId, fond.data(), (uint32)fond.size(), "Sparse"));
	ASSERT_EQ(2u, log.messages.size());
	EXPECT_TRUE(log.messages[0].contains("lacks font 999") || log.messages[1].contains("lacks font 999"));
	c.tb.TextFont(256);
	c.tb.TextSize(12);
	EXPECT_EQ(7, c.tb.StringWidth("AB")) << "the good entry draws";
}

// Text recorded in a picture replays like text drawn directly.
TEST(MacToolboxText, RecordedText) {
	TextCanvas recorded, direct;
	PicHandle pic = recorded.tb.OpenPicture(R(0, 0, 20, 30));
	recorded.tb.TextFace(kFaceBold);
	recorded.tb.MoveTo(2, 8);
	recorded.tb.DrawString("BAB");
	recorded.tb.ClosePicture();
	EXPECT_EQ(2 + 13, recorded.port.pnLoc.x);
	EXPECT_EQ(0, recorded.blackPixels());
	recorded.tb.TextFace(0);
	recorded.tb.DrawPicture(pic, R(8, 8, 28, 38));
	EXPECT_EQ(0, recorded.port.txFace);
	direct.tb.TextFace(kFaceBold);
	direct.tb.MoveTo(10, 16);
	direct.tb.DrawString("BAB");
	EXPECT_EQ(direct.pixels(), recorded.pixels());
	EXPECT_GT(direct.blackPixels(), 0);
}

// A program file of as many resources as its map takes (font families, pictures and tables,
// each small and real), its fonts installed and every resource read twice and released: each
// family draws in its font, each read gives its bytes, and a lookup costs the same few steps
// however many families are installed or resources read before it (the game's start would
// otherwise take the square of their count).
TEST(MacToolboxText, ManyFamiliesAndResourcesCostALookupEach) {
	const uint32 kSCOT = 0x53434F54, kPICT = 0x50494354;
	const uint32 kFamilies = 3000, kPictures = 2000, kTables = 30000;
	std::vector<MacResource> res;
	res.push_back({ kNFNT, 32012, "", smallFont() });
	for (uint32 i = 0; i < kPictures; i++)
		res.push_back({ kPICT, (uint16)(1000 + i), "", PictWriter(R(0, 0, 2, 2)).finish() });
	// The families' list ends within reach of the map's 16-bit list offsets; the tables' list,
	// last, takes the rest.
	for (uint32 i = 0; i < kFamilies; i++)
		res.push_back({ kFOND, (uint16)(1000 + i), "", writeFOND((int16)(1000 + i), { { 12, 0, 32012 } }) });
	for (uint32 i = 0; i < kTables; i++)
		res.push_back({ kSCOT, (uint16)i, "", Bytes(1, (byte)i) });
	FormatWriters::MemoryArchive archive;
	archive.put("Program", writeResourceFile(res, "Program"));
	ToolboxCanvas c(64, 40);
	const int16 fileId = c.tb.OpenResFile("Program", archive);
	ASSERT_NE(-1, fileId);
	c.tb._loadFonts(fileId);
	c.tb.TextSize(12);
	for (uint32 i = 0; i < kFamilies; i += 97) {
		c.tb.TextFont((int16)(1000 + i));
		ASSERT_EQ(7, c.tb.StringWidth("AB")) << i;
	}
	for (int pass = 0; pass < 2; pass++) {
		for (uint32 i = 0; i < kTables; i++) {
			const Handle h = c.tb.GetResource(kSCOT, (int16)i);
			ASSERT_TRUE(h && h->size() == 1 && (*h)[0] == (byte)i) << i;
		}
		for (uint32 i = 0; i < kPictures; i++)
			ASSERT_TRUE(c.tb.GetPicture((int16)(1000 + i))) << i;
	}
	for (uint32 i = 0; i < kTables; i += 2)
		c.tb.ReleaseResource(c.tb.GetResource(kSCOT, (int16)i));
	for (uint32 i = 0; i < kPictures; i++)
		c.tb.DetachResource(c.tb.GetPicture((int16)(1000 + i)));
	const uint64 lookups = kFamilies * 2 + 2 * (kTables + 2 * kPictures) + kTables + 2 * kPictures;
	EXPECT_LE(c.tb.lookupSteps(), 8 * lookups);
}
