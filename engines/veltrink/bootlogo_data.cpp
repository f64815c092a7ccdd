// The boot logo's built-in pictures.

#include "veltrink/bootlogo_data.h"

#include "common/endian.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/surface.h"

namespace Veltrink {
namespace BootLogoData {

namespace {

// Tiles of 8 x 8 pixels, 4 bits a pixel, the left pixel in the high nibble.
void setPixel(Common::Array<uint8> &tiles, int tile, int x, int y, uint8 colour) {
	uint8 &b = tiles[32 * tile + 4 * y + x / 2];
	b = (x & 1) ? (uint8)((b & 0xF0) | colour) : (uint8)((b & 0x0F) | (colour << 4));
}

const char *const kWordmark = "VELTRINK";
const int kBannerCols = 24, kBannerRows = 5, kBannerFirst = 20;

// The text shown while the logo stands still: six pieces of 11, 2, 30, 29, 11 and 21
// characters at their places on plane A; the characters marked '*' are not shown.
const char *const kText = "VELTRINK CD"
                          "*"
                          "  "
                          " AN ADVENTURE ON COMPACT DISC "
                          "    READING THE GAME DATA    "
                          "*"
                          "PLEASE WAIT"
                          "*"
                          "  FROM THE GAME DISC ";

Common::Array<uint8> artTiles() {
	Common::Array<uint8> t(32 * kArtTiles, 0);
	// 1: the curtain, 2 and 3: its lower and upper edges, in colour 9 of their line.
	for (int y = 0; y < 8; y++)
		for (int x = 0; x < 8; x++) {
			setPixel(t, 1, x, y, 9);
			if (y >= 5)
				setPixel(t, 2, x, y, y == 5 ? 10 : 9);
			if (y <= 2)
				setPixel(t, 3, x, y, y == 2 ? 10 : 9);
		}
	// 4 to 19: a disc of 16 x 16 pixels rolling through four turns, cells down the columns first.
	for (int f = 0; f < 4; f++) {
		for (int y = 0; y < 16; y++) {
			for (int x = 0; x < 16; x++) {
				const int dx = 2 * x - 15, dy = 2 * y - 15;
				const int r2 = dx * dx + dy * dy;
				if (r2 > 15 * 15)
					continue;
				uint8 c = r2 > 12 * 12 ? 3 : 12;
				// A spoke that turns a quarter a frame.
				const bool spoke = (f == 0 && dx > -3 && dx < 3) || (f == 2 && dy > -3 && dy < 3) ||
				                   (f == 1 && dx - dy > -4 && dx - dy < 4) || (f == 3 && dx + dy > -4 && dx + dy < 4);
				if (spoke && r2 <= 12 * 12)
					c = 7;
				setPixel(t, 4 + 4 * f + (x / 8) * 2 + y / 8, x & 7, y & 7, c);
			}
		}
	}
	// 20 on: the wordmark in letters three times the font's size inside a frame.
	const Graphics::Font *font = FontMan.getFontByName("dos-8x8");
	Graphics::Surface letters;
	letters.create(kBannerCols * 8, kBannerRows * 8, Graphics::PixelFormat::createFormatCLUT8());
	if (font) {
		Graphics::Surface glyph;
		glyph.create(8, 8, Graphics::PixelFormat::createFormatCLUT8());
		const int count = (int)strlen(kWordmark);
		for (int i = 0; i < count; i++) {
			memset(glyph.getPixels(), 0, 64);
			font->drawChar(&glyph, (byte)kWordmark[i], 0, 0, 1);
			for (int y = 0; y < 8; y++)
				for (int x = 0; x < 8; x++)
					if (*(const uint8 *)glyph.getBasePtr(x, y))
						for (int k = 0; k < 9; k++)
							*(uint8 *)letters.getBasePtr(i * 24 + x * 3 + k % 3, 8 + y * 3 + k / 3) = 1;
		}
		glyph.free();
	}
	for (int cy = 0; cy < kBannerRows; cy++) {
		for (int cx = 0; cx < kBannerCols; cx++) {
			const int tile = kBannerFirst + cy * kBannerCols + cx;
			for (int y = 0; y < 8; y++) {
				for (int x = 0; x < 8; x++) {
					const int px = cx * 8 + x, py = cy * 8 + y;
					uint8 c = 0;
					if (px < 2 || py < 2 || px >= kBannerCols * 8 - 2 || py >= kBannerRows * 8 - 2)
						c = 5;
					else if (*(const uint8 *)letters.getBasePtr(px, py))
						c = (uint8)(10 + (py - 8) / 6);
					setPixel(t, tile, x, y, c);
				}
			}
		}
	}
	letters.free();
	return t;
}

Common::Array<uint8> fontTiles() {
	Common::Array<uint8> t(32 * kFontTiles, 0);
	const Graphics::Font *font = FontMan.getFontByName("dos-8x8");
	if (!font)
		return t;
	Graphics::Surface glyph;
	glyph.create(8, 8, Graphics::PixelFormat::createFormatCLUT8());
	for (int code = 0; code < kFontTiles; code++) {
		memset(glyph.getPixels(), 0, 64);
		font->drawChar(&glyph, (uint32)(code + 0x20), 0, 0, 1);
		for (int y = 0; y < 8; y++)
			for (int x = 0; x < 8; x++)
				if (*(const uint8 *)glyph.getBasePtr(x, y))
					setPixel(t, code, x, y, 15);
	}
	glyph.free();
	return t;
}

Common::Array<uint8> mapOf(bool planeB) {
	Common::Array<uint8> m(kMapBytes, 0);
	if (planeB) {
		// The wordmark in the middle of the screen's 32 x 28 cells, in palette line 1.
		const int left = (32 - kBannerCols) / 2, top = 11;
		for (int cy = 0; cy < kBannerRows; cy++)
			for (int cx = 0; cx < kBannerCols; cx++)
				WRITE_BE_UINT16(&m[2 * ((top + cy) * 64 + left + cx)], (uint16)(0x2000 | (kBannerFirst + cy * kBannerCols + cx)));
	} else {
		// Plane A: the floor the disc runs on.
		for (int cx = 0; cx < 64; cx++)
			WRITE_BE_UINT16(&m[2 * (18 * 64 + cx)], 0x6002);
	}
	return m;
}

Common::Array<uint8> text() {
	Common::Array<uint8> t;
	for (const char *p = kText; *p; p++)
		t.push_back(*p == '*' ? 0 : (uint8)(*p - 0x20));
	t.resize(kTextBytes, 0);
	return t;
}

} // End of anonymous namespace

const Common::Array<uint8> &block(int n) {
	static const Common::Array<uint8> blocks[5] = {artTiles(), fontTiles(), mapOf(false), mapOf(true), text()};
	return blocks[n];
}

} // End of namespace BootLogoData
} // End of namespace Veltrink
