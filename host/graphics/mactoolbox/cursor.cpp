#include "graphics/mactoolbox/cursor.h"

namespace Graphics {
namespace MacToolbox {

void Cursor::render() {
	for (int y = 0; y < kSize; y++)
		for (int x = 0; x < kSize; x++) {
			const uint16 bit = (uint16)(0x8000 >> x);
			_pixels[y * kSize + x] = (data[y] & bit) ? kBlack : (mask[y] & bit) ? kWhite : kTransparent;
		}
}

} // End of namespace MacToolbox
} // End of namespace Graphics
