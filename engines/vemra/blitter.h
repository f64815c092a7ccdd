#ifndef VEMRA_BLITTER_H
#define VEMRA_BLITTER_H

// Transparent copies between 8-bit surfaces: colour index 0 is not written.

#include "common/rect.h"
#include "graphics/surface.h"

namespace Vemra {

class Blitter {
public:
	enum Flip {
		kFlipNone = 0,
		kFlipH = 1, // mirrored left to right
		kFlipV = 2, // mirrored top to bottom
		kFlipVH = 3
	};

	// Copies srcRect of src to dstRect's top-left on dst, clipped by dstRect (an empty width
	// or height reaches to dst's edge) and by dst. Mirroring reads the mirrored position in the
	// whole of src, not in srcRect.
	static void blit(const Graphics::Surface *src, const Common::Rect &srcRect, Graphics::Surface *dst,
	                 const Common::Rect &dstRect, unsigned flip);

private:
	static void copy(const Graphics::Surface *src, const Common::Rect &srcRect, Graphics::Surface *dst,
	                 const Common::Rect &dstRect, bool flipH, bool flipV);
};

} // End of namespace Vemra

#endif
