#ifndef GRAPHICS_OVERLAY_TEXT_H
#define GRAPHICS_OVERLAY_TEXT_H

#include "common/str.h"
#include "graphics/font.h"

namespace Graphics {

struct PixelFormat;
struct Surface;

// Drawing helpers of the host's own marks on the game screen (hotspot overlay, subtitles).

// (r, g, b) as a pixel value of format; on an 8-bit screen the nearest entry of the palette the
// host screen shows.
uint32 hostScreenColor(const PixelFormat &format, byte r, byte g, byte b);

// Draws str as drawString does, with an outline of outlineColor one pixel wide around every
// glyph, then the text itself in color on top.
void drawOutlinedString(Surface &dst, const Font &font, const Common::U32String &str, int x, int y, int w,
                        uint32 color, uint32 outlineColor, TextAlign align = kTextAlignLeft);

} // End of namespace Graphics

#endif
