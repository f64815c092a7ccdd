/*
 * Picks pixel values for the host's own marks and draws outlined text by repeating the string at
 * shifted positions.
 */
#include "graphics/overlay-text.h"

#include "common/system.h"
#include "graphics/palette.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

namespace Graphics {

uint32 hostScreenColor(const PixelFormat &format, byte r, byte g, byte b) {
	if (format.bytesPerPixel != 1)
		return format.RGBToColor(r, g, b);
	// Starts all black, so without a palette manager every entry ties and index 0 is returned.
	byte palette[256 * 3] = {};
	if (g_system && g_system->getPaletteManager())
		g_system->getPaletteManager()->grabPalette(palette, 0, 256);
	return findBestColor(palette, 256, r, g, b);
}

void drawOutlinedString(Surface &dst, const Font &font, const Common::U32String &str, int x, int y, int w,
                        uint32 color, uint32 outlineColor, TextAlign align) {
	// The eight shifted copies come first; drawn later, they would cover the text.
	for (int dy = -1; dy <= 1; dy++) {
		for (int dx = -1; dx <= 1; dx++) {
			if (dx || dy)
				font.drawString(&dst, str, x + dx, y + dy, w, outlineColor, align);
		}
	}
	font.drawString(&dst, str, x, y, w, color, align);
}

} // End of namespace Graphics
