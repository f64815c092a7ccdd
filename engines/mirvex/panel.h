#ifndef MIRVEX_PANEL_H
#define MIRVEX_PANEL_H

// The close-up panel file and the records of a loaded panel. Every 16- and 32-bit value of a
// panel file is big-endian on the Macintosh edition and little-endian on DOS; rectangles and
// image headers differ too (see readPanelFile).

#include "common/array.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/types.h"
#include "graphics/surface.h"

namespace Common {
class SeekableReadStreamEndian;
}

namespace Mirvex {

// One bitmap: `height` rows of `rowBytes` bytes (twice when `planes` is 2), one bit a pixel,
// the leftmost in the most significant bit.
struct Image {
	int16 width = 0, height = 0, align = 0, rowBytes = 0;
	int8 bits = 0, planes = 0;
	Common::Array<byte> data; // empty until read
};

// A picture of a panel: its image and mask, where it is drawn, and its converted form.
struct Sprite {
	Common::ScopedPtr<Image> image, mask;
	Common::Rect box, extraRect;
	bool extraFlag = false;
	Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> cache;
	uint64 cacheKey = 0;
};

// A panel sprite: its frames (each naming a picture by its 0-based index), place and behaviour.
struct ComplexSprite {
	struct SubObject {
		int16 spriteIndex = 0, xoff = 0, yoff = 0;
	};
	Common::Array<SubObject> frames;
	Common::Rect bounds;
	bool extraFlag = false;
	int16 current = 0, xloc = 0, yloc = 0;
	int16 extra1 = 0, extra2 = 0, extra3 = 0;
	uint8 type = 0, frozen = 0, locked = 0;
	int16 link = 0, key = 0, lock = 0;
	bool onoff = true;
};

// Everything a panel file holds.
struct PanelFile {
	byte topPattern[8] = {}, bottomPattern[8] = {};
	int16 patternSplit = 0;
	bool hasBackground = false;
	Common::Rect backgroundBounds, backgroundRect;
	Common::ScopedPtr<Image> backgroundMask, backgroundImage;
	Common::Array<Common::ScopedPtr<Sprite>> pictures;
	Common::Array<Common::ScopedPtr<ComplexSprite>> sprites;
};

// Reads a file rectangle (Macintosh: top, left, bottom, right; DOS: left, top, right, bottom);
// an inverted one reads as empty.
Common::Rect readPanelRect(Common::SeekableReadStreamEndian &in, bool mac);
// Reads one image; null when the file ends inside it or its data would not hold `height` rows of
// `rowBytes` bytes in each plane.
Common::ScopedPtr<Image> readPanelImage(Common::SeekableReadStreamEndian &in, bool mac);
// Reads a whole panel file into out; false when it ends early or an image is damaged.
bool readPanelFile(Common::SeekableReadStreamEndian &in, bool mac, PanelFile &out);

// The run-length data of images: (count, value) pairs, each giving count copies of its value, a
// count of 0 256 copies (except in the first pair, which is then passed over); the output stops
// when out is full. Data that run out leave the rest of out 0.
void unpackPanelRuns(const byte *packed, uint32 packedSize, byte *out, uint32 outSize);

// The mask's pixel at (row, col) of its picture, read as the hit test reads it (the pixel's bits
// from `align`, both planes): 1 set, 0 clear, -1 outside the mask's data.
int maskPixelAt(const Image &mask, int row, int col);
// The byte index of that pixel in the mask's data.
int64 maskIndexAt(const Image &mask, int row, int col);

// The frame count of panel sprite n (1-based) of sprites, at least 1; 1 outside the list.
int getAnimationStateCount(const Common::Array<Common::ScopedPtr<ComplexSprite>> &sprites, int n);

} // End of namespace Mirvex

#endif
