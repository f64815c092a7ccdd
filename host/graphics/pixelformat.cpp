/*
 * Chooses the packed format that matches a given byte order in memory, and describes formats as
 * text.
 */
#include "graphics/pixelformat.h"
#include "common/endian.h"

namespace Graphics {

PixelFormat PixelFormat::createFormatRGBA32Bytes() {
#ifdef TAVRINO_BIG_ENDIAN
	return createFormatRGBA32();
#else
	// A little-endian machine stores the low byte first, and red has shift 0 here.
	return createFormatABGR32();
#endif
}

PixelFormat PixelFormat::createFormatBGRA32Bytes() {
#ifdef TAVRINO_BIG_ENDIAN
	return createFormatBGRA32();
#else
	return createFormatARGB32();
#endif
}

Common::String PixelFormat::toString() const {
	if (isCLUT8())
		return "CLUT8";
	// RGB565 gives "16bpp r5@11 g6@5 b5@0 a0@0".
	return Common::String::format("%dbpp r%d@%d g%d@%d b%d@%d a%d@%d", bytesPerPixel * 8, rBits(), rShift, gBits(), gShift,
	                              bBits(), bShift, aBits(), aShift);
}

} // End of namespace Graphics
