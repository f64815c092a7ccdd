#ifndef LOMVAR_LAYER_RESAMPLE_H
#define LOMVAR_LAYER_RESAMPLE_H

// Supersampled text layers brought down to a picture's size and laid over it. Layers hold 4
// bytes a pixel in memory order R, G, B, A (Graphics::PixelFormat::createFormatRGBA32Bytes).
// The resampler convolves rows, then columns, with a bicubic or a three-lobe Lanczos kernel in
// 22-bit fixed point; a layer with transparency is accumulated premultiplied and divided back.

#include "graphics/surface.h"

namespace Lomvar {

// A new surface of width x height in the layer's format; the caller owns it.
Graphics::Surface *downscaleRgbaLayerBicubic(const Graphics::Surface &layer, int width, int height);
Graphics::Surface *downscaleRgbaLayerLanczos(const Graphics::Surface &layer, int width, int height);

// Lays the layer over the target at (0, 0) over their common area (non-premultiplied over),
// through both surfaces' pixel formats.
void alphaCompositeRgbaLayer(Graphics::Surface &target, const Graphics::Surface &layer);

// The channel arithmetic shared with the text renderer.
inline uint32 div255(uint32 x) {
	return (x + (x >> 8)) >> 8;
}
inline uint32 div255Round(uint32 x) {
	return div255(x + 128);
}
inline uint32 mul255(uint32 a, uint32 b) {
	return div255(a * b + 128);
}
inline uint32 lerp255(uint32 t, uint32 from, uint32 to) {
	return div255Round((255 - t) * from + t * to);
}

} // End of namespace Lomvar

#endif
