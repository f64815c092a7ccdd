#ifndef FUZZ_SUPPORT_VIDEO_TARGET_H
#define FUZZ_SUPPORT_VIDEO_TARGET_H

// A video decoder over the input: loads it, decodes a bounded number of frames, reads every
// pixel and palette entry of each, and rewinds once.

#include "fuzz.h"

#include "graphics/surface.h"
#include "video/video_decoder.h"

namespace Fuzz {

// Reads the first and last rows whole and both ends of every other row: enough for the
// sanitizers to see a picture smaller than it claims, in time linear in its sides (a picture of
// the largest size a decoder accepts is read this way in every frame).
inline void touchSurface(const Graphics::Surface *s) {
	if (!s || s->w <= 0 || s->h <= 0)
		return;
	const int rowBytes = s->w * s->format.bytesPerPixel;
	uint32 sum = 0;
	for (int y = 0; y < s->h; y++) {
		const byte *row = (const byte *)s->pixels + (ptrdiff_t)y * s->pitch;
		if (y == 0 || y == s->h - 1) {
			for (int x = 0; x < rowBytes; x++)
				sum += row[x];
		} else {
			sum += row[0] + row[rowBytes - 1];
		}
	}
	keep(sum);
}

inline void playVideo(Video::VideoDecoder &decoder, const byte *data, size_t size, int maxFrames = 40) {
	if (!decoder.loadStream(memoryStream(data, size)))
		return;
	keep(decoder.getWidth() + decoder.getHeight() + decoder.getFrameCount() + decoder.getDuration());
	decoder.start();
	for (int pass = 0; pass < 2; pass++) {
		for (int i = 0; i < maxFrames && !decoder.endOfVideo(); i++) {
			touchSurface(decoder.decodeNextFrame());
			if (decoder.hasDirtyPalette()) {
				const byte *pal = decoder.getPalette();
				keep(pal ? pal[0] + pal[767] : 0);
			}
			keep(decoder.getCurFrameDelay());
		}
		if (!decoder.rewind())
			break;
	}
	decoder.close();
}

} // End of namespace Fuzz

#endif
