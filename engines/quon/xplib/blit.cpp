/*
 * Copies 8-bit pictures between buffers, raw or run-length coded, with colour 0 either copied or
 * left out as see-through. clipAndBlit() is the entry for picture descriptors: it cuts the picture
 * to the target, then dispatchBlit() picks the routine by the picture's flags. The run-length
 * routines share decodeRow(), which returns the start of the next row or null at the end of the
 * data, and that null ends their loops. rleCompositeBlit() and dirtyBlit() work as a pair over one
 * flag byte per row, so that unchanged rows are not copied again.
 */
#include <string.h>

#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

// Walks one coded row of a run-length picture: literal(x, value) for each literal pixel and
// run(x, colour, n) for each run, both only for pixels inside the width (runs are cut at the
// row's end). Returns the byte behind the row's terminating code, or null when the data end
// before it.
template<class Literal, class Run>
inline const byte *decodeRow(const byte *src, const byte *end, uint32 width, Literal literal, Run run) {
	// With width 10, the bytes 85 04 07 80 00 (hex) give a run of four 5s at x 0, a literal 7 at x
	// 4 and a run of five 0s from x 5. x goes on counting past the width, so surplus codes are
	// consumed without being drawn.
	uint32 x = 0;
	while (src < end) {
		byte code = *src++;
		if (code < 0x80) {
			if (x < width)
				literal(x, code);
			x++;
			continue;
		}
		if (src >= end)
			return nullptr;
		uint32 n = *src++;
		byte colour = code & 0x7F;
		// Count 0 fills the rest of the row and is the one way a row ends: even a row already full
		// needs this code.
		if (n == 0) {
			if (x < width)
				run(x, colour, width - x);
			return src;
		}
		if (x < width)
			run(x, colour, MIN(n, width - x));
		x += n;
	}
	return nullptr;
}

} // End of anonymous namespace

void XpLib::blit(const byte *src, uint16 srcPitch, byte *dst, uint16 dstPitch, uint16 width, uint16 height) {
	for (int row = 0; row < height; row++) {
		memcpy(dst, src, width);
		src += srcPitch;
		dst += dstPitch;
	}
}

void XpLib::maskBlit(const byte *src, uint16 srcPitch, byte *dst, uint16 dstPitch, uint16 width, uint16 height) {
	for (int row = 0; row < height; row++) {
		for (int x = 0; x < width; x++) {
			if (src[x])
				dst[x] = src[x];
		}
		src += srcPitch;
		dst += dstPitch;
	}
}

void XpLib::compositeBlit(const byte *front, const byte *back, byte *dst, uint16 pitch, uint16 width, uint16 height) {
	for (int row = 0; row < height; row++) {
		for (int x = 0; x < width; x++)
			dst[x] = front[x] ? front[x] : back[x];
		front += pitch;
		back += pitch;
		dst += pitch;
	}
}

// Both buffers have rows of exactly width bytes. A row marked kRowComposed is copied one last time
// and becomes kRowCopied, which later calls pass over. A row with any other flag is copied and its
// flag set to 0.
void XpLib::dirtyBlit(const byte *src, byte *dst, uint16 width, uint16 height, byte *rowFlags) {
	for (int row = 0; row < height; row++, src += width, dst += width) {
		if (rowFlags[row] == kRowCopied)
			continue;
		rowFlags[row] = rowFlags[row] == kRowComposed ? kRowCopied : 0;
		memcpy(dst, src, width);
	}
}

void XpLib::rleBlit(const byte *src, uint32 srcSize, byte *dst, uint16 dstPitch, uint16 width, uint16 height) {
	const byte *end = src + srcSize;
	for (int row = 0; row < height && src; row++, dst += dstPitch) {
		src = decodeRow(
			src, end, width, [dst](uint32 x, byte v) { dst[x] = v; },
			[dst](uint32 x, byte c, uint32 n) { memset(dst + x, c, n); });
	}
}

void XpLib::rleMaskBlit(const byte *src, uint32 srcSize, byte *dst, uint16 dstPitch, uint16 width, uint16 height) {
	const byte *end = src + srcSize;
	for (int row = 0; row < height && src; row++, dst += dstPitch) {
		src = decodeRow(
			src, end, width,
			[dst](uint32 x, byte v) {
				if (v)
					dst[x] = v;
			},
			[dst](uint32 x, byte c, uint32 n) {
				if (c)
					memset(dst + x, c, n);
			});
	}
}

void XpLib::rleCompositeBlit(const byte *src, uint32 srcSize, const byte *back, byte *dst, uint16 width, uint16 height,
                             byte *rowFlags) {
	const byte *end = src + srcSize;
	for (int row = 0; row < height && src; row++, dst += width, back += width) {
		// Colour 0 with count 0 as the first code means the whole row shows the back picture. If
		// the flag says dst already holds that, stepping over the two bytes is enough. The flags
		// must be cleared when the back picture changes, or its old rows would stay.
		bool transparentRow = end - src >= 2 && src[0] == 0x80 && src[1] == 0x00;
		if (transparentRow && (rowFlags[row] & kRowComposed)) {
			src += 2;
			continue;
		}
		rowFlags[row] = transparentRow ? kRowComposed : 0;
		src = decodeRow(
			src, end, width, [dst, back](uint32 x, byte v) { dst[x] = v ? v : back[x]; },
			[dst, back](uint32 x, byte c, uint32 n) {
				if (c)
					memset(dst + x, c, n);
				else
					memcpy(dst + x, back + x, n);
			});
	}
}

// Finds the coded length by counting row ends without decoding pixels. A run code cut off by the
// end of the data gives the full size.
uint16 XpLib::rleDataSize(const byte *data, uint32 size, uint16 rows) {
	uint32 pos = 0;
	for (int row = 0; row < rows && pos < size;) {
		if (data[pos] < 0x80) {
			pos++;
			continue;
		}
		if (pos + 1 >= size)
			return (uint16)size;
		if (data[pos + 1] == 0)
			row++;
		pos += 2;
	}
	return (uint16)pos;
}

void XpLib::dispatchBlit(int kind, const byte *src, uint16 srcPitch, uint32 srcSize, byte *dst, uint16 dstPitch,
                         uint16 width, uint16 height) {
	switch (kind) {
	case kBlitPlain:
		blit(src, srcPitch, dst, dstPitch, width, height);
		break;
	case kBlitMask:
		maskBlit(src, srcPitch, dst, dstPitch, width, height);
		break;
	case kBlitRle:
		rleBlit(src, srcSize, dst, dstPitch, width, height);
		break;
	case kBlitRleMask:
		rleMaskBlit(src, srcSize, dst, dstPitch, width, height);
		break;
	default:
		break;
	}
}

bool XpLib::clipAndBlit(const XPPicDesc &src, XPPicDesc &dst, int16 x, int16 y, Common::Rect *drawn) {
	// Run-length coding counts 2 and transparency 1, so the kBlit constants must keep the order
	// plain, mask, run-length, run-length mask.
	int kind = ((src.flags & XPPicDesc::kFlagRle) ? 2 : 0) + ((src.flags & XPPicDesc::kFlagTransparent) ? 1 : 0);
	if (!src.pixels || !dst.pixels || src.width <= 0 || src.height <= 0)
		return false;
	// In 32 bits: a picture near the edge of the 16-bit range must not wrap around.
	int32 picRight = (int32)x + src.width, picBottom = (int32)y + src.height;
	int32 left = MAX<int32>(x, 0), top = MAX<int32>(y, 0);
	int32 right = MIN<int32>(picRight, dst.width), bottom = MIN<int32>(picBottom, dst.height);
	if (left >= right || top >= bottom)
		return false;
	// Coded rows have no fixed length, so a start inside the picture cannot be computed: a
	// run-length picture is drawn whole or not at all.
	bool whole = left == x && top == y && right == picRight && bottom == picBottom;
	if ((src.flags & XPPicDesc::kFlagRle) && !whole)
		return false;
	if (drawn)
		*drawn = Common::Rect((int16)left, (int16)top, (int16)right, (int16)bottom);
	const byte *from = src.pixels;
	uint32 size = src.dataSize;
	// A picture 16 wide at x = -4 starts 4 pixels into its row and is drawn 12 wide at target
	// column 0.
	if (!(src.flags & XPPicDesc::kFlagRle))
		from += (top - y) * src.width + (left - x);
	byte *to = dst.pixels + top * dst.width + left;
	dispatchBlit(kind, from, src.width, size, to, dst.width, (uint16)(right - left), (uint16)(bottom - top));
	return true;
}

} // End of namespace Quon
