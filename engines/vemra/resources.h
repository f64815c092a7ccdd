#ifndef VEMRA_RESOURCES_H
#define VEMRA_RESOURCES_H

// The records a module's resources become: sprites with their frame lists and images,
// subtitle points, game screens.

#include "common/array.h"
#include "common/rect.h"
#include "common/types.h"
#include "graphics/surface.h"

#include "vemra/objects.h"

namespace Vemra {

// A sprite image: in memory (pixels) or read from the run file when first drawn.
struct Image {
	Image() : loaded(false), failed(false), offset(-1), unused(0), packedSize(0) {}
	// Points the surface at the pixels, width x height bytes with a pitch of the width.
	void attachPixels();

	bool loaded;
	// Its data did not load once: it is not read again.
	bool failed;
	// Run-file position of the image data, -1 when the pixels are not in the file.
	int32 offset;
	uint32 unused;
	// Size of the compressed data in the run file; 0 when it is stored plain.
	uint32 packedSize;
	Graphics::Surface surface;
	Common::Array<byte> pixels;
};

// The frames of one sequence.
typedef Common::Array<ImagePos> FrameList;

enum SpriteFlags {
	kSpriteImagesOnDisk = 0x80
};

struct Sprite {
	Sprite() : index(0) { memset(attributes, 0, sizeof(attributes)); }
	uint8 flags() const { return attributes[1]; }
	uint8 sequenceCount() const { return attributes[2]; }
	uint8 frameCount() const { return attributes[3]; }

	uint32 index;
	// Byte 1 the flags, byte 2 the sequence count, byte 3 the frame count.
	uint8 attributes[4];
	// Frame lists owned by the engine's list of them; several sprites may share one.
	Common::Array<FrameList *> sequences;
};

struct SubtitlePoint {
	SubtitlePoint() : sprite(0) {}
	Common::Point pos;
	uint16 sprite;
};

// A background record: flags word, 4 bytes, width, height, palette offset from the pixels,
// 4 bytes, then the pixels and, at the offset, 256 RGB entries.
struct GameScreen {
	enum {
		kHeaderSize = 24,
		kPaletteSize = 768
	};
	GameScreen() : loaded(false), sectionPos(0), width(0), height(0), paletteOffset(0) {}

	// The background picture over the stored record (empty when none is loaded).
	Graphics::Surface background();
	// The 256 RGB entries inside the stored record, or null when none is loaded.
	const byte *palette() const;

	bool loaded;
	uint32 sectionPos;
	uint16 width, height;
	// Where the palette lies in backgroundData.
	uint32 paletteOffset;
	Array2D<ObjState> grid;
	Common::Array<Object> objects;
	Common::Array<byte> backgroundData;
};

} // End of namespace Vemra

#endif
