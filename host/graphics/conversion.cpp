#include "graphics/conversion.h"
#include "graphics/surface.h"

namespace Graphics {

namespace {

// One row of 8-bit pixels, those equal to key skipped; eight at a time through 64-bit words.
void keyRow8(byte *d, const byte *s, int w, byte key) {
	const uint64 ones = 0x0101010101010101ULL, low7 = 0x7F7F7F7F7F7F7F7FULL;
	const uint64 keys = ones * key;
	int x = 0;
	for (; x + 8 <= w; x += 8) {
		uint64 sv, dv;
		memcpy(&sv, s + x, 8);
		const uint64 diff = sv ^ keys;
		// The top bit of each byte of `other` is set exactly where the source byte is not the key.
		const uint64 other = (((diff & low7) + low7) | diff) & ~low7;
		if (!other)
			continue;
		if (other == ~low7) {
			memcpy(d + x, &sv, 8);
			continue;
		}
		const uint64 take = (other >> 7) * 0xFF;
		memcpy(&dv, d + x, 8);
		dv = (sv & take) | (dv & ~take);
		memcpy(d + x, &dv, 8);
	}
	for (; x < w; x++)
		if (s[x] != key)
			d[x] = s[x];
}

} // End of anonymous namespace

bool keyBlit(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h, int bytesPerPixel, uint32 key) {
	if (bytesPerPixel < 1 || bytesPerPixel > 4)
		return false;
	for (int y = 0; y < h; y++) {
		const byte *s = src + (ptrdiff_t)y * srcPitch;
		byte *d = dst + (ptrdiff_t)y * dstPitch;
		if (bytesPerPixel == 1) {
			keyRow8(d, s, w, (byte)key);
			continue;
		}
		for (int x = 0; x < w; x++, s += bytesPerPixel, d += bytesPerPixel) {
			uint32 v = readPixelValue(s, bytesPerPixel);
			if (v != key)
				writePixelValue(d, bytesPerPixel, v);
		}
	}
	return true;
}

bool crossBlit(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h,
               const PixelFormat &dstFmt, const PixelFormat &srcFmt) {
	int sb = srcFmt.bytesPerPixel, db = dstFmt.bytesPerPixel;
	if (sb < 1 || sb > 4 || db < 1 || db > 4)
		return false;
	if (dstFmt == srcFmt) {
		for (int y = 0; y < h; y++)
			memmove(dst + (ptrdiff_t)y * dstPitch, src + (ptrdiff_t)y * srcPitch, (size_t)w * sb);
		return true;
	}
	if (dstFmt.isCLUT8() || srcFmt.isCLUT8())
		return false;
	// Rows are walked from the end when the destination pixels are larger, so an in-place
	// widening conversion reads each source pixel before it is overwritten.
	bool backwards = db > sb;
	for (int yi = 0; yi < h; yi++) {
		int y = backwards ? h - 1 - yi : yi;
		const byte *s = src + (ptrdiff_t)y * srcPitch;
		byte *d = dst + (ptrdiff_t)y * dstPitch;
		for (int xi = 0; xi < w; xi++) {
			int x = backwards ? w - 1 - xi : xi;
			uint8 a, r, g, b;
			srcFmt.colorToARGB(readPixelValue(s + x * sb, sb), a, r, g, b);
			writePixelValue(d + x * db, db, dstFmt.ARGBToColor(a, r, g, b));
		}
	}
	return true;
}

bool crossBlitMap(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h, int dstBpp, const uint32 *map) {
	if (dstBpp < 1 || dstBpp > 4)
		return false;
	bool backwards = dstBpp > 1;
	for (int yi = 0; yi < h; yi++) {
		int y = backwards ? h - 1 - yi : yi;
		const byte *s = src + (ptrdiff_t)y * srcPitch;
		byte *d = dst + (ptrdiff_t)y * dstPitch;
		if (dstBpp == 4) {
			for (int x = w - 1; x >= 0; x--)
				WRITE_UINT32(d + x * 4, map[s[x]]);
		} else if (dstBpp == 2) {
			for (int x = w - 1; x >= 0; x--)
				WRITE_UINT16(d + x * 2, (uint16)map[s[x]]);
		} else {
			for (int x = w - 1; x >= 0; x--)
				writePixelValue(d + x * dstBpp, dstBpp, map[s[x]]);
		}
	}
	return true;
}

void paletteToMap(uint32 *map, const PixelFormat &dstFmt, const byte *palette, int count) {
	for (int i = 0; i < 256; i++) {
		if (palette && i < count)
			map[i] = dstFmt.RGBToColor(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
		else
			map[i] = dstFmt.RGBToColor((uint8)i, (uint8)i, (uint8)i);
	}
}

} // End of namespace Graphics
