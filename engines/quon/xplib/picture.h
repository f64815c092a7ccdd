#ifndef QUON_XPLIB_PICTURE_H
#define QUON_XPLIB_PICTURE_H

#include "common/types.h"

namespace Quon {

// One picture as the platform layer sees it. It never owns its buffers.
struct XPPicDesc {
	enum {
		kFlagRle = 1,         // the pixels are run-length coded rows
		kFlagTransparent = 2  // colour 0 is not drawn
	};
	byte *pixels = nullptr;     // width x height bytes, or coded rows; null: only a palette
	int16 width = 0;
	int16 height = 0;
	byte *palette = nullptr;    // RGB triples, or null
	int16 paletteStart = 0;     // layer-local index of the first triple
	uint16 paletteCount = 0;
	uint16 flags = 0;
	// Bytes of coded rows behind pixels (run-length pictures only): decoding never reads
	// beyond them.
	uint32 dataSize = 0;
};

} // End of namespace Quon

#endif
