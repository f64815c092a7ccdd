#ifndef VELTRINK_BOOTLOGO_DATA_H
#define VELTRINK_BOOTLOGO_DATA_H

// The boot logo's built-in pictures: two tile sets, the two plane maps and the logo's text,
// drawn by the program itself (a curtain, a rolling disc, the wordmark and an 8 x 8 font).

#include "common/array.h"
#include "common/types.h"

namespace Veltrink {
namespace BootLogoData {

enum {
	kArtTiles = 152,  // block 0, at video memory 0x0000
	kFontTiles = 96,  // block 1, at 0x2000: character codes 0 to 95 (ASCII from the space on)
	kMapBytes = 4096, // blocks 2 and 3, the maps of planes A and B (64 x 32 cells)
	kTextBytes = 107  // block 4
};

// Block n (0 to 4) as the sequence loads it.
const Common::Array<uint8> &block(int n);

} // End of namespace BootLogoData
} // End of namespace Veltrink

#endif
