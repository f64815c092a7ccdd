// Transparent blits, plain and mirrored.

#include "vemra/blitter.h"

namespace Vemra {

// Turns the flip value into two mirror switches for copy(); a value outside the enum copies
// unmirrored.
void Blitter::blit(const Graphics::Surface *src, const Common::Rect &srcRect, Graphics::Surface *dst,
                   const Common::Rect &dstRect, unsigned flip) {
	switch (flip) {
	case kFlipH:
		copy(src, srcRect, dst, dstRect, true, false);
		break;
	case kFlipV:
		copy(src, srcRect, dst, dstRect, false, true);
		break;
	case kFlipVH:
		copy(src, srcRect, dst, dstRect, true, true);
		break;
	default:
		copy(src, srcRect, dst, dstRect, false, false);
		break;
	}
}

void Blitter::copy(const Graphics::Surface *src, const Common::Rect &srcRect, Graphics::Surface *dst,
                   const Common::Rect &dstRect, bool flipH, bool flipV) {
	// There is no format conversion: surfaces that differ in format or are not one byte per pixel
	// leave dst untouched.
	if (!src || !dst || !src->getPixels() || !dst->getPixels() || src->format != dst->format ||
	    src->format.bytesPerPixel != 1)
		return;
	Common::Rect clip = dstRect;
	if (clip.left >= clip.right)
		clip.right = dst->w;
	if (clip.top >= clip.bottom)
		clip.bottom = dst->h;
	clip.clip(Common::Rect(dst->w, dst->h));
	// The size comes from srcRect, so nothing is scaled; dstRect gives only the position and the
	// clip.
	Common::Rect target(dstRect.left, dstRect.top, dstRect.left + srcRect.width(), dstRect.top + srcRect.height());
	target.clip(clip);
	if (target.isEmpty())
		return;
	// What clipping cuts off at the left or top is skipped in the source too: with dstRect.left
	// -3, target.left is 0 and reading starts 3 columns into srcRect.
	const int sx0 = srcRect.left + (target.left - dstRect.left);
	const int sy0 = srcRect.top + (target.top - dstRect.top);
	// The columns whose source, plain or mirrored, lies within src.
	const int firstCol = MAX<int>(0, -sx0);
	const int endCol = MIN<int>(target.width(), src->w - sx0);
	for (int row = 0; row < target.height(); row++) {
		const int sy = flipV ? src->h - 1 - sy0 - row : sy0 + row;
		if (sy < 0 || sy >= src->h)
			continue;
		const byte *s = (const byte *)src->getBasePtr(0, sy);
		byte *d = (byte *)dst->getBasePtr(target.left, target.top + row);
		if (flipH) {
			// With src 16 wide and sx0 4, last is 11: column 0 reads 11, and endCol, at most 12,
			// stops the read at 0.
			const int last = src->w - 1 - sx0;
			for (int col = firstCol; col < endCol; col++) {
				if (s[last - col])
					d[col] = s[last - col];
			}
		} else {
			for (int col = firstCol; col < endCol; col++) {
				if (s[sx0 + col])
					d[col] = s[sx0 + col];
			}
		}
	}
}

} // End of namespace Vemra
