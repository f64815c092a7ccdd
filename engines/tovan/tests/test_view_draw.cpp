// Pixel rules of the game view's sprite, frame and palette routines.

#include <gtest/gtest.h>

#include "fixtures/view_fixtures.h"
#include "graphics/screen.h"
#include "testing/testing.h"
#include "tovan/text.h"
#include "tovan/view1_draw.h"

using namespace Tovan;
using TovanTest::makeSurface;
using TovanTest::surfaceText;
using TovanTest::TextSprite;

namespace {

PixelView view(const TextSprite &s) {
	return PixelView(s.width, s.height, s.pixels.data());
}

// A depth map of the surface's size with one value everywhere.
struct Scene {
	Graphics::ManagedSurface surface, depth;
	BlitContext ctx;
	Scene(int w, int h, byte depthValue = 0) {
		makeSurface(surface, w, h, 0);
		makeSurface(depth, w, h, depthValue);
		ctx.depthMap = &depth;
	}
};

// Checks every pixel of the surface against drawn(x, y) (the value drawn there, or -1 where the
// background must show) and its dirty list against one area covering exactly the drawn pixels.
template<class Drawn>
void expectDrawnAndReported(const Graphics::Screen &surf, byte background, const char *what, Drawn drawn) {
	Common::Rect written;
	for (int y = 0; y < surf.h; y++)
		for (int x = 0; x < surf.w; x++) {
			const int v = drawn(x, y);
			if (v >= 0)
				written.extend(Common::Rect((int16)x, (int16)y, (int16)(x + 1), (int16)(y + 1)));
			EXPECT_EQ(v >= 0 ? (byte)v : background, (byte)surf.getPixel(x, y)) << what << " at " << x << "," << y;
		}
	const Graphics::DirtyRectList &dirty = surf.getDirtyRects();
	if (written.isEmpty()) {
		EXPECT_TRUE(dirty.empty()) << what;
		return;
	}
	ASSERT_EQ(1u, dirty.size()) << what;
	EXPECT_EQ(written, dirty.rects()[0]) << what;
}

} // End of anonymous namespace

TEST(ViewDraw, PlainBlitMirrorTransparencyAndClipping) {
	const TextSprite spr({"12.", ".34"});
	struct Case {
		const char *name;
		bool mirror, depthTest, clip;
		byte threshold;
		int barTop;
		const char *expected; // 5 x 3 surface, sprite at (1, 1)
	} cases[] = {
		{"plain", false, false, false, 0, 99, ".....\n.12..\n..34."},
		{"mirror puts column 0 at x + w - 1", true, false, false, 0, 99, ".....\n..21.\n.43.."},
		{"depth equal to threshold hides", false, true, false, 5, 99, ".....\n.....\n....."},
		{"depth below threshold shows", false, true, false, 6, 99, ".....\n.12..\n..34."},
		{"clip at the verb bar", false, false, true, 0, 2, ".....\n.12..\n....."},
		{"bar ignored without clip", false, false, false, 0, 2, ".....\n.12..\n..34."},
	};
	for (const Case &c : cases) {
		Scene s(5, 3, 5);
		s.ctx.barTop = c.barTop;
		blitSprite(s.ctx, s.surface, 1, 1, view(spr), c.mirror, c.depthTest, c.threshold, c.clip);
		EXPECT_EQ(Common::String(c.expected), surfaceText(s.surface)) << c.name;
	}
	// A point outside the depth map counts as covered.
	{
		Scene s(5, 3, 0);
		s.depth.create(3, 3);
		s.depth.clear(0);
		blitSprite(s.ctx, s.surface, 2, 0, view(spr), false, true, 9, false);
		EXPECT_EQ(Common::String("..1..\n.....\n....."), surfaceText(s.surface));
	}
	// Off-surface pixels are skipped (no wrap-around, no fault).
	Scene s(3, 2);
	blitSprite(s.ctx, s.surface, -1, 1, view(spr), false, false, 0, false);
	EXPECT_EQ(Common::String("...\n2.."), surfaceText(s.surface));
}

// Sprites against the rule, pixel by pixel, on a depth map that varies by column: a pixel shows
// where it is not transparent and (with the depth test) the map is below the threshold; one
// dirty area covers exactly the pixels shown.
TEST(ViewDraw, SpriteRowsShowTheirPixelsAndReportWhatTheyWrote) {
	const TextSprite spr({".12.3", "4..5.", "....."});
	const struct Case {
		const char *name;
		int x, y;
		bool mirror, depthTest;
	} cases[] = {
		{"plain", 2, 1, false, false},
		{"mirrored", 2, 1, true, false},
		{"behind the map on the left", 1, 0, false, true},
		{"mirrored behind the map", 1, 0, true, true},
		{"cut at the left and the bottom", -2, 2, false, false},
		{"cut at the right", 7, 1, true, false},
		{"all hidden", 0, 0, false, true},
	};
	for (const Case &c : cases) {
		Graphics::Screen surf(10, 4);
		surf.clear(7);
		surf.clearDirtyRects();
		Graphics::ManagedSurface depth;
		makeSurface(depth, 10, 4, 0);
		for (int x = 0; x < 3; x++)
			depth.fillRect(Common::Rect((int16)x, 0, (int16)(x + 1), 4), 9); // hides at threshold 9
		BlitContext ctx;
		ctx.depthMap = &depth;
		const bool allHidden = !strcmp(c.name, "all hidden");
		blitSprite(ctx, surf, c.x, c.y, view(spr), c.mirror, c.depthTest, allHidden ? 0 : 9, false);
		expectDrawnAndReported(surf, 7, c.name, [&](int x, int y) {
			const int i = x - c.x, j = y - c.y;
			if (i < 0 || i >= spr.width || j < 0 || j >= spr.height)
				return -1;
			const byte p = spr.pixels[j * spr.width + (c.mirror ? spr.width - 1 - i : i)];
			return p && !(c.depthTest && (allHidden || x < 3)) ? (int)p : -1;
		});
	}
}

TEST(ViewDraw, PlanarColourRemap) {
	// Table: colour c on line y becomes 40 + (y & 1) for colours below 64.
	Common::Array<byte> table(64 * 200);
	for (int y = 0; y < 200; y++)
		for (int c = 0; c < 64; c++)
			table[y * 64 + c] = (byte)(40 + (y & 1));
	Graphics::ManagedSurface surf;
	makeSurface(surf, 2, 202);
	BlitContext ctx;
	ctx.planarColours = table.data();
	ctx.planarColoursSize = table.size();
	struct Case {
		int y;
		byte colour, stored;
	} cases[] = {{0, 5, 40}, {1, 5, 41}, {199, 63, 41}, {0, 64, 64}, {200, 5, 5}, {201, 7, 7}};
	for (const Case &c : cases) {
		storePixel(ctx, surf, 0, c.y, c.colour);
		EXPECT_EQ(c.stored, surf.getPixel(0, c.y)) << "y " << c.y << " colour " << (int)c.colour;
	}
	// A short table is not used at all.
	ctx.planarColoursSize = 12799;
	storePixel(ctx, surf, 1, 0, 5);
	EXPECT_EQ(5u, surf.getPixel(1, 0));
}

TEST(ViewDraw, ScaledBlitCoverage) {
	const TextSprite spr({"123", "456", "789"});
	struct Case {
		int16 scale;
		const char *expected; // 8 x 8 surface, sprite at (0, 0)
	} cases[] = {
		// 100: the first row and column are doubled, w + 1 by h + 1.
		{100, "1123....\n1123....\n4456....\n7789....\n........\n........\n........\n........"},
		// 200: the first row and column cover three pixels, the rest two; 2w + 1 by 2h + 1.
		{200, "1112233.\n1112233.\n1112233.\n4445566.\n4445566.\n7778899.\n7778899.\n........"},
		// 50: every second source pixel is skipped after the first.
		{50, "12......\n45......\n........\n........\n........\n........\n........\n........"},
		// 0 and negative scales draw nothing instead of looping for ever.
		{0, "........\n........\n........\n........\n........\n........\n........\n........"},
		{-100, "........\n........\n........\n........\n........\n........\n........\n........"},
	};
	for (const Case &c : cases) {
		Scene s(8, 8);
		blitSpriteScaledPercent(s.ctx, s.surface, 0, 1, c.scale, 0, 0, view(spr), false);
		EXPECT_EQ(Common::String(c.expected), surfaceText(s.surface)) << "scale " << c.scale;
	}
}

TEST(ViewDraw, ShadedColourRules) {
	// Entry i of the table holds i & 0xFF, so a result names the index that was used;
	// the table covers 256 colours x 32 levels except its last entry.
	Common::Array<byte> table(256 * 32 - 1);
	for (uint i = 0; i < table.size(); i++)
		table[i] = (byte)(i & 0xFF);
	BlitContext ctx;
	ctx.shadeTable = table.data();
	ctx.shadeTableSize = table.size();
	struct Case {
		const char *name;
		byte c;
		int shade;
		byte below;
		bool full;
		byte expected;
	} cases[] = {
		{"full: colour 1 shades what lies below", 1, 3, 7, true, (byte)(7 * 32 + 3)},
		{"full: level 0 keeps the colour", 9, 0, 7, true, 9},
		{"full: other colours use their own row", 9, 2, 7, true, (byte)(9 * 32 + 2)},
		{"full: shade above 31 is clamped", 9, 40, 7, true, (byte)(9 * 32 + 31)},
		{"full: index beyond the table keeps the colour", 255, 31, 0, true, 255},
		{"plain: colour 1 stays 1", 1, 3, 7, false, 1},
		{"plain: colours below 192 stay", 191, 3, 7, false, 191},
		{"plain: shade 0 keeps the colour", 200, 0, 7, false, 200},
		{"plain: colours from 192 start the table", 193, 4, 7, false, (byte)(32 + 4)},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.expected, shadedColour(ctx, c.c, c.shade, c.below, c.full)) << c.name;
	BlitContext none;
	EXPECT_EQ(200, shadedColour(none, 200, 5, 0, false)) << "no table";
}

TEST(ViewDraw, ShadedBlitMasksDepthAndVerbBar) {
	Common::Array<byte> table(256 * 32, 0);
	table[2 * 32 + 1] = 9; // background colour 2 at level 1
	const TextSprite spr({"11", "11", "11"});
	Scene s(4, 4, 0);
	s.surface.clear(2);
	s.depth.setPixel(1, 0, 7); // in front of a threshold of 7: equal hides
	s.ctx.shadeTable = table.data();
	s.ctx.shadeTableSize = table.size();
	s.ctx.barPersistent = true;
	s.ctx.barTop = 2;
	blitSpriteShaded(s.ctx, s.surface, 1, 7, 0, 0, view(spr), true);
	EXPECT_EQ(Common::String("9222\n9922\n2222\n2222"), surfaceText(s.surface));
}

TEST(ViewDraw, ClippedSpriteShowsWhatLiesInTheClipAndOnTheSurface) {
	const TextSprite spr({"123", "456", "789"});
	struct Case {
		const char *name;
		int x, y;
		Common::Rect clip;
		const char *expected; // 5 x 4 surface
	} cases[] = {
		{"centre pixel", 1, 1, Common::Rect(2, 2, 3, 3), ".....\n.....\n..5..\n....."},
		{"sprite above and left of the clip", -1, -1, Common::Rect(0, 0, 5, 4), "56...\n89...\n.....\n....."},
		{"clip beyond the surface", 3, 2, Common::Rect(-5, -5, 20, 20), ".....\n.....\n...12\n...45"},
		{"clip left of the sprite", 3, 0, Common::Rect(0, 0, 3, 4), ".....\n.....\n.....\n....."},
		{"inverted clip", 1, 1, Common::Rect(3, 3, 1, 1), ".....\n.....\n.....\n....."},
	};
	for (const Case &c : cases) {
		Scene s(5, 4);
		blitSpriteClipped(s.ctx, s.surface, c.x, c.y, c.clip, view(spr));
		EXPECT_EQ(Common::String(c.expected), surfaceText(s.surface)) << c.name;
	}
}

TEST(ViewDraw, FittedSprite) {
	const TextSprite spr({"12"});
	struct Case {
		const char *name;
		Common::Rect rect;
		int inset;
		const char *expected; // 6 x 4 surface
	} cases[] = {
		{"enlarged, centred", Common::Rect(0, 0, 6, 4), 1, "......\n.1122.\n.1122.\n......"},
		{"reduced to the inner width", Common::Rect(0, 0, 3, 3), 0, "......\n112...\n......\n......"},
		{"inset leaves no area", Common::Rect(0, 0, 4, 4), 2, "......\n......\n......\n......"},
	};
	for (const Case &c : cases) {
		Scene s(6, 4);
		blitSpriteFitted(s.ctx, s.surface, c.rect, view(spr), c.inset);
		EXPECT_EQ(Common::String(c.expected), surfaceText(s.surface)) << c.name;
	}
}

TEST(ViewDraw, FramesTexturesAndDarkening) {
	byte dark[256];
	for (int i = 0; i < 256; i++)
		dark[i] = (byte)(i / 2);
	Graphics::ManagedSurface surf;
	makeSurface(surf, 4, 4, 8);
	// Game area 3 x 2: points beyond it stay.
	darkenRect(surf, 0, 0, 4, 4, 3, 2, dark, 256);
	EXPECT_EQ(Common::String("4448\n4448\n8888\n8888"), surfaceText(surf));

	// Texture tiles from the rectangle's corner and is cut at its edges.
	const TextSprite tex({"12", "34"});
	BlitContext ctx;
	makeSurface(surf, 5, 4);
	tileTexture(ctx, surf, Common::Rect(1, 1, 4, 4), view(tex));
	EXPECT_EQ(Common::String(".....\n.121.\n.343.\n.121."), surfaceText(surf));
}

// Tiling against the rule, pixel by pixel: the texture's pixel ((x - left) mod w, (y - top) mod h)
// where it is not transparent, and one dirty area that covers exactly the pixels written.
TEST(ViewDraw, TiledTextureFollowsTheRuleAndReportsWhatItWrote) {
	const TextSprite tex({".12", "3.4", "..."});
	const struct Case {
		const char *name;
		Common::Rect rect;
	} cases[] = {
		{"many periods on the surface", Common::Rect(1, 0, 13, 4)},
		{"a wide row starting inside a tile", Common::Rect(-5, 0, 40, 4)},
		{"a wide row starting on a tile", Common::Rect(0, 1, 39, 3)},
		{"a corner off the surface: the tiles keep their phase", Common::Rect(-4, -2, 11, 3)},
		{"one transparent column", Common::Rect(3, 0, 4, 4)},
		{"one opaque column, narrower than a period", Common::Rect(4, 1, 5, 3)},
		{"one column from above the surface, taller than a period", Common::Rect(2, -2, 3, 4)},
		{"one column left on the surface by clipping keeps its phase", Common::Rect(-2, -1, 1, 4)},
		{"only the transparent row", Common::Rect(0, 2, 14, 3)},
		{"beyond the surface", Common::Rect(10, 1, 40, 9)},
	};
	for (const Case &c : cases) {
		Graphics::Screen surf(40, 4);
		surf.clear(5);
		surf.clearDirtyRects();
		BlitContext ctx;
		tileTexture(ctx, surf, c.rect, view(tex));
		expectDrawnAndReported(surf, 5, c.name, [&](int x, int y) {
			if (!c.rect.contains(x, y))
				return -1;
			const byte t = tex.pixels[((y - c.rect.top) % tex.height) * tex.width + (x - c.rect.left) % tex.width];
			return t ? (int)t : -1;
		});
	}
}

namespace {

// A w x h texture whose pixel (i, j) is colour(i, j).
template<class Colour>
TextSprite madeTexture(uint16 w, uint16 h, Colour colour) {
	TextSprite t(w, h, 0);
	for (int j = 0; j < h; j++)
		for (int i = 0; i < w; i++)
			t.pixels[j * w + i] = (byte)colour(i, j);
	return t;
}

// Per-row colours for the colours below 64 of rows 0..199: colour c on row y becomes
// 100 + (c + y) % 50.
Common::Array<byte> rowColourTable() {
	Common::Array<byte> table(64 * 200);
	for (int y = 0; y < 200; y++)
		for (int c = 0; c < 64; c++)
			table[y * 64 + c] = (byte)(100 + (c + y) % 50);
	return table;
}

} // End of anonymous namespace

// Tiling over larger areas: whole opaque rows, rows with transparent pixels and wholly
// transparent rows, partial tiles at every edge, more surface rows than texture rows and fewer,
// textures taller than the area, and the per-row colours (which stop at row 200).
TEST(ViewDraw, TiledTextureRowsOfEveryKindFollowTheRule) {
	const TextSprite opaque = madeTexture(5, 3, [](int i, int j) { return 1 + i + 5 * j; });
	// Row 0 opaque, row 1 with holes, row 2 transparent, row 3 opaque but for its last pixel.
	const TextSprite mixed = madeTexture(4, 4, [](int i, int j) {
		return j == 0 ? 70 + i : j == 1 ? (i % 2 ? 0 : 10 + i) : j == 2 ? 0 : (i == 3 ? 0 : 20 + i);
	});
	const TextSprite tall = madeTexture(5, 23, [](int i, int j) { return (i + j) % 7 ? 1 + (i * 3 + j) % 60 : 0; });
	const TextSprite taller = madeTexture(3, 70, [](int i, int j) { return 1 + (i + 2 * j) % 62; });
	const TextSprite oneRow = madeTexture(7, 1, [](int i, int) { return i == 2 ? 0 : 30 + i; });
	const Common::Array<byte> colours = rowColourTable();
	const struct Case {
		const char *name;
		const TextSprite &texture;
		Common::Rect rect;
		bool coloured;
	} cases[] = {
		{"opaque, partial tiles on every side", opaque, Common::Rect(-3, -2, 62, 38), false},
		{"opaque, fewer rows than the texture", opaque, Common::Rect(4, 10, 60, 12), false},
		{"opaque, one row", opaque, Common::Rect(1, 7, 70, 8), false},
		{"opaque, narrower than a period", opaque, Common::Rect(9, 3, 12, 20), false},
		{"mixed rows", mixed, Common::Rect(2, 1, 67, 33), false},
		{"mixed rows starting on the transparent one", mixed, Common::Rect(-5, -2, 30, 9), false},
		{"only the transparent row", mixed, Common::Rect(0, -2, 40, 1), false},
		{"a tall texture over many wide rows", tall, Common::Rect(0, 0, 70, 40), false},
		{"a texture taller than the area", taller, Common::Rect(3, 2, 13, 40), false},
		{"a texture of more rows than the area shows", taller, Common::Rect(3, 0, 13, 82), false},
		{"one texture row over many", oneRow, Common::Rect(-1, 0, 33, 9), false},
		{"opaque with the rows' colours", opaque, Common::Rect(-3, 190, 62, 210), true},
		{"mixed with the rows' colours", mixed, Common::Rect(5, 195, 40, 210), true},
		{"one column with the rows' colours", opaque, Common::Rect(6, 196, 7, 210), true},
		{"a tall texture with the rows' colours", tall, Common::Rect(0, 150, 70, 205), true},
	};
	for (const Case &c : cases) {
		Graphics::Screen surf(70, 210);
		surf.clear(5);
		surf.clearDirtyRects();
		BlitContext ctx;
		if (c.coloured) {
			ctx.planarColours = colours.data();
			ctx.planarColoursSize = colours.size();
		}
		const TextSprite &t = c.texture;
		tileTexture(ctx, surf, c.rect, view(t));
		expectDrawnAndReported(surf, 5, c.name, [&](int x, int y) {
			if (!c.rect.contains(x, y))
				return -1;
			const byte p = t.pixels[((y - c.rect.top) % t.height) * t.width + (x - c.rect.left) % t.width];
			if (!p)
				return -1;
			return c.coloured && p < 64 && y < 200 ? (int)colours[y * 64 + p] : (int)p;
		});
	}
}

// Plain blits of a font's glyphs at every edge of the surface: each row's opaque pixels, cut
// where they leave it, with and without the per-row colours; one dirty area for the whole line.
TEST(ViewDraw, TextLineGlyphsAtEverySurfaceEdgeFollowTheRule) {
	const TextSprite glyphs[] = {
	    TextSprite({"1..2", ".34.", "....", "5555"}),     // a transparent row, holes
	    TextSprite({"....", "....", ".6..", "....", "7..."}), // mostly transparent
	    TextSprite({"ab", "cd"}),                         // opaque, small
	    TextSprite({"..", ".."}),                         // nothing to draw
	    madeTexture(19, 3, [](int i, int j) { return (i + j) % 5 ? 1 + (i + j) % 30 : 0; }), // wide rows
	};
	const int kGlyphs = (int)(sizeof(glyphs) / sizeof(glyphs[0]));
	GlyphData font[kGlyphs];
	for (int g = 0; g < kGlyphs; g++) {
		font[g].code = (byte)('a' + g);
		font[g].sprite.width = glyphs[g].width;
		font[g].sprite.height = glyphs[g].height;
		font[g].sprite.pixels = glyphs[g].pixels;
	}
	const char *const text = "abcde";
	const Common::Array<byte> colours = rowColourTable();
	const struct Case {
		const char *name;
		int x, y;
		bool coloured;
	} cases[] = {
		{"inside", 3, 2, false},
		{"cut at the left", -6, 1, false},
		{"cut at the top", 2, -3, false},
		{"cut at the right", 20, 3, false},
		{"cut at the bottom", 1, 8, false},
		{"cut at the left and the top", -9, -2, false},
		{"beyond the right", 40, 0, false},
		{"beyond the bottom", 0, 12, false},
		{"with the rows' colours, cut at the left", -6, 1, true},
	};
	for (const Case &c : cases) {
		Graphics::Screen surf(40, 12);
		surf.clear(0);
		surf.clearDirtyRects();
		BlitContext ctx;
		if (c.coloured) {
			ctx.planarColours = colours.data();
			ctx.planarColoursSize = colours.size();
		}
		int left[kGlyphs], end = c.x;
		for (int g = 0; g < kGlyphs; g++) {
			left[g] = end;
			end += glyphs[g].width + 1;
		}
		EXPECT_EQ(end, drawTextLine(ctx, surf, c.x, c.y, text, kGlyphs, font, kGlyphs, kAdvanceWidestInFont)) << c.name;
		expectDrawnAndReported(surf, 0, c.name, [&](int x, int y) {
			for (int g = 0; g < kGlyphs; g++) {
				const int i = x - left[g], j = y - c.y;
				if (i < 0 || i >= glyphs[g].width || j < 0 || j >= glyphs[g].height)
					continue;
				const byte p = glyphs[g].pixels[j * glyphs[g].width + i];
				if (!p)
					return -1;
				return c.coloured && p < 64 ? (int)colours[y * 64 + p] : (int)p;
			}
			return -1;
		});
	}
}

// A line of text: each character's first glyph in the table, glyphs one pixel apart, the
// substitute advance for characters without one, and one dirty area for the whole line.
TEST(ViewDraw, TextLineDrawsEachCodesFirstGlyphAndReportsTheLineOnce) {
	const TextSprite a({"12", "3."}), b({".", "4"}), later({"555", "555"});
	auto glyph = [](char code, const TextSprite &t) {
		GlyphData g;
		g.code = (byte)code;
		g.sprite.width = t.width;
		g.sprite.height = t.height;
		g.sprite.pixels = t.pixels;
		return g;
	};
	// 'a' twice: the second never shows, but it is the font's widest glyph.
	const GlyphData font[3] = {glyph('a', a), glyph('b', b), glyph('a', later)};
	const struct Case {
		const char *name;
		const char *text;
		int x;
		MissingGlyphAdvance advance;
		const char *expected; // the surface's top two rows
		int end;
	} cases[] = {
		{"two glyphs", "ab", 1, kAdvanceWidestInString, ".12..........\n.3..4........", 6},
		{"a missing one takes the line's widest", "a?b", 0, kAdvanceWidestInString, "12...........\n3....4.......", 7},
		{"a missing one takes the font's widest", "a?b", 0, kAdvanceWidestInFont, "12...........\n3.....4......", 8},
		{"only missing ones", "??", 2, kAdvanceWidestInString, ".............\n.............", 4},
		{"cut at the right edge", "bab", 8, kAdvanceWidestInString, "..........12.\n........4.3..", 15},
	};
	for (const Case &c : cases) {
		Graphics::Screen surf(13, 2);
		surf.clear(0);
		surf.clearDirtyRects();
		BlitContext ctx;
		EXPECT_EQ(c.end, drawTextLine(ctx, surf, c.x, 0, c.text, (uint32)strlen(c.text), font, 3, c.advance)) << c.name;
		EXPECT_EQ(Common::String(c.expected), surfaceText(surf)) << c.name;
		expectDrawnAndReported(surf, 0, c.name, [&](int x, int y) {
			const byte p = (byte)surf.getPixel(x, y);
			return p ? (int)p : -1;
		});
	}
}

TEST(ViewDraw, PlanarBoxAndLines) {
	const byte edge[5] = {1, 2, 0, 3, 4};
	struct Case {
		int w, h;
		const char *expected; // 5 x 4 surface, box at (0, 0)
	} cases[] = {
		// A 2 x 2 box: one fill pixel, edges meeting at the corners.
		{2, 2, "24...\n24...\n.....\n....."},
		{5, 4, "11223\n2b#b4\n2#b#4\n23444"},
		{1, 4, ".....\n.....\n.....\n....."},
	};
	for (const Case &c : cases) {
		Graphics::ManagedSurface surf;
		makeSurface(surf, 5, 4);
		drawPlanarBox(surf, 0, 0, c.w, c.h, 250 /* lowered to 234 */, 11, edge);
		Common::String text = surfaceText(surf);
		EXPECT_EQ(Common::String(c.expected), text) << c.w << "x" << c.h;
	}
}

TEST(ViewDraw, FadedPalette) {
	byte src[768];
	for (int i = 0; i < 768; i++)
		src[i] = (byte)(i % 64);
	byte out[768];
	struct Case {
		int darkening, level, index;
		byte expected;
	} cases[] = {
		{0, 0, 63, 255},   // full brightness: 63 expands to 255
		{0, 0, 32, 130},   // (32 x 259 + 33) >> 6
		{0, 4, 63, 239},   // 59
		{0, 64, 63, 0},    // the last fade-out level is black
		{50, 0, 63, 125},  // 63 x 50 / 100 = 31
		{150, 0, 63, 0},   // darkening limited to 100
		{-20, 0, 63, 255}, // and to 0
	};
	for (const Case &c : cases) {
		buildFadedPalette(src, c.darkening, c.level, out);
		EXPECT_EQ(c.expected, out[c.index]) << "d " << c.darkening << " L " << c.level;
	}
}

namespace {

// Frame pictures: a 3 x 3 edge texture, a dark bevel of colour 2 and a light bevel of colour 3
// whose pixel beyond the first row and column (colour 9) must never show.
struct FrameFixture {
	TextSprite edge{"abc", "bca", "cab"};
	TextSprite dark{"2"};
	TextSprite light{"33", "39"};
	byte darkening[256];
	FrameSprites frame;
	explicit FrameFixture(int gameW, int gameH) {
		for (int i = 0; i < 256; i++)
			darkening[i] = (byte)(i >= 8 ? i - 8 : i);
		frame.edge = view(edge);
		frame.dark = view(dark);
		frame.light = view(light);
		frame.darkening = darkening;
		frame.darkeningSize = 256;
		frame.gameWidth = gameW;
		frame.gameHeight = gameH;
	}
};

} // End of anonymous namespace

TEST(ViewDraw, NinePatchBevelsOnly) {
	struct Case {
		const char *name;
		const BorderStyle &style;
		const char *expected;
	} cases[] = {
		{"raised: light top and left, dark bottom and right", kBorderRaised, "......\n.332..\n.222..\n......"},
		{"pressed: the reverse", kBorderPressed, "......\n.223..\n.333..\n......"},
	};
	for (const Case &c : cases) {
		FrameFixture f(6, 4);
		Graphics::ManagedSurface surf;
		makeSurface(surf, 6, 4);
		BlitContext ctx;
		drawNinePatchFrame(ctx, surf, f.frame, 0, 0, 4, 3, c.style, false, false);
		EXPECT_EQ(Common::String(c.expected), surfaceText(surf)) << c.name;
	}
}

TEST(ViewDraw, BoxFrameGolden) {
	// A striped scene below, darkened inside the box but only within the 40 x 30 game area.
	Graphics::ManagedSurface surf;
	makeSurface(surf, 48, 36);
	for (int y = 0; y < 36; y++)
		for (int x = 0; x < 48; x++)
			surf.setPixel(x, y, (byte)(16 + ((x + y) / 4) % 8));
	FrameFixture f(40, 30);
	BlitContext ctx;
	drawBoxFrame(ctx, surf, f.frame, 4, 4, 40, 30);
	// The edge texture starts one pixel inside the box corner, below the outer bevel.
	EXPECT_EQ(12u, surf.getPixel(6, 6)); // texture row 1, column 1
	EXPECT_TRUE(Testing::compareToGolden(TovanTest::surfaceFrame(surf), "engines/tovan/tests/golden/view_box_frame.png"));

	// Without an edge texture only the bevels frame the darkened inside.
	FrameFixture bare(48, 36);
	bare.frame.edge = PixelView();
	makeSurface(surf, 15, 15, 8);
	drawBoxFrame(ctx, surf, bare.frame, 0, 0, 14, 14);
	EXPECT_EQ(Common::String("888888888888888\n"
	                         "833333333333328\n"
	                         "83...........28\n"
	                         "83...........28\n"
	                         "83...........28\n"
	                         "83...........28\n"
	                         "83....223....28\n"
	                         "83....2.3....28\n"
	                         "83....333....28\n"
	                         "83...........28\n"
	                         "83...........28\n"
	                         "83...........28\n"
	                         "83...........28\n"
	                         "822222222222228\n"
	                         "888888888888888"),
	          surfaceText(surf));
}
