#ifndef GRAPHICS_PIXELFORMAT_H
#define GRAPHICS_PIXELFORMAT_H

#include "common/types.h"
#include "common/str.h"

namespace Graphics {

// Describes how colour components are packed into a pixel of 1 to 4 bytes. Loss is the number of
// bits dropped from an 8-bit component (8 - bits kept), shift its position in the pixel value.
// bytesPerPixel 1 with all losses 8 is the 8-bit palette format.
struct PixelFormat {
	byte bytesPerPixel;
	byte rLoss, gLoss, bLoss, aLoss;
	byte rShift, gShift, bShift, aShift;

	PixelFormat() : bytesPerPixel(1), rLoss(8), gLoss(8), bLoss(8), aLoss(8), rShift(0), gShift(0), bShift(0), aShift(0) {}
	PixelFormat(byte bpp, byte rBits, byte gBits, byte bBits, byte aBits, byte rSh, byte gSh, byte bSh, byte aSh)
		: bytesPerPixel(bpp), rLoss(8 - rBits), gLoss(8 - gBits), bLoss(8 - bBits), aLoss(8 - aBits),
		  rShift(rSh), gShift(gSh), bShift(bSh), aShift(aSh) {}

	static PixelFormat createFormatCLUT8() { return PixelFormat(); }
	// 5-6-5, shifts 11/5/0, no alpha.
	static PixelFormat createFormatRGB565() { return PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0); }
	// 8 bits a channel, red in the top byte, alpha in the low byte.
	static PixelFormat createFormatRGBA32() { return PixelFormat(4, 8, 8, 8, 8, 24, 16, 8, 0); }
	// 8 bits a channel, alpha in the top byte, then red, green, blue.
	static PixelFormat createFormatARGB32() { return PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24); }
	static PixelFormat createFormatBGRA32() { return PixelFormat(4, 8, 8, 8, 8, 8, 16, 24, 0); }
	static PixelFormat createFormatABGR32() { return PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24); }
	// Formats whose byte order in memory is R, G, B, A (or B, G, R, A) on this machine.
	static PixelFormat createFormatRGBA32Bytes();
	static PixelFormat createFormatBGRA32Bytes();

	bool operator==(const PixelFormat &f) const {
		return bytesPerPixel == f.bytesPerPixel && rLoss == f.rLoss && gLoss == f.gLoss && bLoss == f.bLoss &&
		       aLoss == f.aLoss && rShift == f.rShift && gShift == f.gShift && bShift == f.bShift && aShift == f.aShift;
	}
	bool operator!=(const PixelFormat &f) const { return !(*this == f); }

	bool isCLUT8() const { return bytesPerPixel == 1 && rLoss == 8 && gLoss == 8 && bLoss == 8 && aLoss == 8; }
	byte aBits() const { return 8 - aLoss; }
	byte rBits() const { return 8 - rLoss; }
	byte gBits() const { return 8 - gLoss; }
	byte bBits() const { return 8 - bLoss; }
	uint32 rMax() const { return (1u << rBits()) - 1; }
	uint32 gMax() const { return (1u << gBits()) - 1; }
	uint32 bMax() const { return (1u << bBits()) - 1; }
	uint32 aMax() const { return (1u << aBits()) - 1; }

	uint32 ARGBToColor(uint8 a, uint8 r, uint8 g, uint8 b) const {
		return ((uint32)(a >> aLoss) << aShift) | ((uint32)(r >> rLoss) << rShift) |
		       ((uint32)(g >> gLoss) << gShift) | ((uint32)(b >> bLoss) << bShift);
	}
	// Opaque colour: alpha bits (if any) are all set.
	uint32 RGBToColor(uint8 r, uint8 g, uint8 b) const { return ARGBToColor(0xFF, r, g, b); }

	// Components are expanded to 8 bits by repeating their top bits, so 5-bit 31 gives 255.
	void colorToARGB(uint32 color, uint8 &a, uint8 &r, uint8 &g, uint8 &b) const {
		a = (aBits() == 0) ? 0xFF : expand(color >> aShift, aBits());
		r = expand(color >> rShift, rBits());
		g = expand(color >> gShift, gBits());
		b = expand(color >> bShift, bBits());
	}
	void colorToRGB(uint32 color, uint8 &r, uint8 &g, uint8 &b) const {
		uint8 a;
		colorToARGB(color, a, r, g, b);
	}

	Common::String toString() const;

private:
	static uint8 expand(uint32 v, byte bits) {
		if (bits == 0)
			return 0;
		v &= (1u << bits) - 1;
		uint32 r = v << (8 - bits);
		for (int s = bits; s < 8; s += bits)
			r |= v << (8 - bits) >> s;
		return (uint8)r;
	}
};

} // End of namespace Graphics

#endif
