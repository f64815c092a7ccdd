#ifndef GRAPHICS_MACTOOLBOX_CURSOR_H
#define GRAPHICS_MACTOOLBOX_CURSOR_H

#include "common/types.h"

namespace Graphics {
namespace MacToolbox {

// A Macintosh cursor: a 16 x 16 one-bit image and mask, rows top first with the leftmost pixel
// in the high bit, and its hot spot (vertical, then horizontal).
struct Cursor {
	enum {
		kSize = 16,
		// Colours of the rendered pixels.
		kWhite = 0,
		kBlack = 255,
		kTransparent = 1
	};

	uint16 data[kSize] = {};
	uint16 mask[kSize] = {};
	int16 hotSpotV = 0;
	int16 hotSpotH = 0;

	// Fills pixels from image and mask: black where the image bit is set, white where only the
	// mask bit is, transparent elsewhere.
	void render();
	const byte *pixels() const { return _pixels; }

private:
	byte _pixels[kSize * kSize] = {};
};

} // End of namespace MacToolbox
} // End of namespace Graphics

#endif
