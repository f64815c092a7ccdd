#ifndef GRAPHICS_MACTOOLBOX_QUICKDRAW_INTERNAL_H
#define GRAPHICS_MACTOOLBOX_QUICKDRAW_INTERNAL_H

// What the Toolbox's drawing, picture and text files share.

#include "common/endian.h"
#include "graphics/mactoolbox/toolbox.h"

namespace Graphics {
namespace MacToolbox {

// A rectangle's width and height without the 16-bit overflow of spans above 32767.
inline int spanX(const Common::Rect &r) { return (int)r.right - (int)r.left; }
inline int spanY(const Common::Rect &r) { return (int)r.bottom - (int)r.top; }

// A set of local pixels inside a rectangle, one byte a pixel. Callers give rectangles already
// clipped to a bitmap, so that the set stays as small as the bitmap. A full set (every pixel of
// its rectangle, as a filled rectangle covers) keeps no bytes until one of them is changed.
struct Toolbox::Mask {
	Common::Rect bounds;
	Common::Array<byte> bits;
	bool full = false;

	void init(const Common::Rect &r) {
		bounds = r.isEmpty() ? Common::Rect() : r;
		full = false;
		bits.clear();
		bits.resize((uint32)spanX(bounds) * (uint32)spanY(bounds), 0);
	}
	void initFull(const Common::Rect &r) {
		bounds = r.isEmpty() ? Common::Rect() : r;
		full = true;
		bits.clear();
	}
	bool contains(int x, int y) const {
		return x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
	}
	bool get(int x, int y) const {
		return contains(x, y) && (full || bits[(uint32)((y - bounds.top) * spanX(bounds) + (x - bounds.left))] != 0);
	}
	void set(int x, int y, bool on = true) {
		if (!contains(x, y))
			return;
		if (full) {
			bits.resize((uint32)spanX(bounds) * (uint32)spanY(bounds), 1);
			full = false;
		}
		bits[(uint32)((y - bounds.top) * spanX(bounds) + (x - bounds.left))] = on ? 1 : 0;
	}
};

// Shapes and the verbs drawn with them.
enum ShapeKind {
	kShapeRect = 0,
	kShapeRoundRect = 1,
	kShapeOval = 2,
	kShapeArc = 3,
	kShapePoly = 4
};

// In the order of the picture opcodes: frame, paint, erase, invert, fill.
enum ShapeVerb {
	kVerbFrame = 0,
	kVerbPaint = 1,
	kVerbErase = 2,
	kVerbInvert = 3,
	kVerbFill = 4
};

// Picture opcodes the Toolbox writes and reads.
enum PictOp {
	kOpNop = 0x0000,
	kOpClip = 0x0001,
	kOpBkPat = 0x0002,
	kOpTxFont = 0x0003,
	kOpTxFace = 0x0004,
	kOpTxMode = 0x0005,
	kOpSpExtra = 0x0006,
	kOpPnSize = 0x0007,
	kOpPnMode = 0x0008,
	kOpPnPat = 0x0009,
	kOpFillPat = 0x000A,
	kOpOvSize = 0x000B,
	kOpOrigin = 0x000C,
	kOpTxSize = 0x000D,
	kOpFgColor = 0x000E,
	kOpBkColor = 0x000F,
	kOpTxRatio = 0x0010,
	kOpVersion = 0x0011,
	kOpLine = 0x0020,
	kOpLineFrom = 0x0021,
	kOpShortLine = 0x0022,
	kOpShortLineFrom = 0x0023,
	kOpLongText = 0x0028,
	kOpDHText = 0x0029,
	kOpDVText = 0x002A,
	kOpDHDVText = 0x002B,
	kOpFrameRect = 0x0030,
	kOpFrameSameRect = 0x0038,
	kOpFrameRRect = 0x0040,
	kOpFrameSameRRect = 0x0048,
	kOpFrameOval = 0x0050,
	kOpFrameSameOval = 0x0058,
	kOpFrameArc = 0x0060,
	kOpFrameSameArc = 0x0068,
	kOpFramePoly = 0x0070,
	kOpFrameSamePoly = 0x0078,
	kOpFrameRgn = 0x0080,
	kOpFrameSameRgn = 0x0088,
	kOpBitsRect = 0x0090,
	kOpBitsRgn = 0x0091,
	kOpPackBitsRect = 0x0098,
	kOpPackBitsRgn = 0x0099,
	kOpDirectBitsRect = 0x009A,
	kOpDirectBitsRgn = 0x009B,
	kOpShortComment = 0x00A0,
	kOpLongComment = 0x00A1,
	kOpEndPic = 0x00FF,
	kOpHeader = 0x0C00
};

// Applies a transfer mode (its low three bits) to a pixel: source bit set means black.
inline void applyBitMode(byte &px, bool bit, int mode) {
	if (mode & 4)
		bit = !bit;
	switch (mode & 3) {
	case 0:
		px = bit ? kQDBlack : kQDWhite;
		break;
	case 1:
		if (bit)
			px = kQDBlack;
		break;
	case 2:
		if (bit)
			px ^= 0xFF;
		break;
	default:
		if (bit)
			px = kQDWhite;
		break;
	}
}

// Applies a source mode to a pixel with a colour source pixel.
inline void applyPixelMode(byte &px, byte src, int mode) {
	if (mode & 4)
		src ^= 0xFF;
	switch (mode & 3) {
	case 0:
		px = src;
		break;
	case 1:
		if (src != kQDWhite)
			px = src;
		break;
	case 2:
		px ^= src;
		break;
	default:
		if (src != kQDWhite)
			px = kQDWhite;
		break;
	}
}

// A rectangle (top, left, bottom, right) and a point (vertical first) as pictures store them.
inline void writePictRect(byte *p, const Common::Rect &r) {
	WRITE_BE_UINT16(p, (uint16)r.top);
	WRITE_BE_UINT16(p + 2, (uint16)r.left);
	WRITE_BE_UINT16(p + 4, (uint16)r.bottom);
	WRITE_BE_UINT16(p + 6, (uint16)r.right);
}
inline void writePictPoint(byte *p, const Common::Point &pt) {
	WRITE_BE_UINT16(p, (uint16)pt.y);
	WRITE_BE_UINT16(p + 2, (uint16)pt.x);
}

// Whether a local pixel lies in a shape (rect, round rect or oval) over r.
bool pixelInShape(int shape, const Common::Rect &r, int ovalW, int ovalH, int x, int y);

// The colours of the 8-bit Macintosh colour table, and the nearest entry to a colour.
RGBColor standardColor(byte index);
byte nearestStandardIndex(const RGBColor &c);

} // End of namespace MacToolbox
} // End of namespace Graphics

#endif
