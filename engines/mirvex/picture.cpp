// Picture resources of the Macintosh editions as renderer surfaces, and the clipping of lines
// that the maps, the overlays and the battle backdrop draw.

#include "mirvex/mirvex.h"
#include "mirvex/planet.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "image/pict.h"

namespace Mirvex {

// Turns PICT resources into surfaces in the renderer's pixel format and clips lines to a
// rectangle. loadPictSurface gets its data through findMacResource, which tries the colour
// resources before the main ones, and drawPictAt puts such a surface on screen. The line clipping
// shares no state with them: it works only on the end points and the rectangle it is given.
const char *const kMacResourceFileName = "Mirvex Data";
const char *const kMacColorResourceFileName = "Mirvex Colors";
const char *const kColor256Name = "Color256";

// Raises right and bottom where they lie before left and top: left 10 and right 4 give an empty
// rectangle at 10, since Common::Rect expects its sides in order.
Common::Rect makeNonInvertedRect(int left, int top, int right, int bottom) {
	return Common::Rect((int16)left, (int16)top, (int16)MAX(right, left), (int16)MAX(bottom, top));
}

// Returns an empty pointer, after a warning, when the resource is missing or cannot be decoded, so
// callers must test the result.
PictSurface MirvexEngine::loadPictSurface(int id) {
	noteCall(Common::String::format("loadPictSurface %d", id));
	Common::ScopedPtr<Common::SeekableReadStream> res(findMacResource(MKTAG('P', 'I', 'C', 'T'), id));
	if (!res) {
		warning("loadPictSurface(%d): PICT resource not found", id);
		return PictSurface();
	}
	::Image::PICTDecoder decoder;
	if (!decoder.loadStream(*res) || !decoder.getSurface()) {
		Common::fileWarning(*res, "the picture %d cannot be decoded", id);
		return PictSurface();
	}
	const Graphics::Surface &src = *decoder.getSurface();
	const bool indexed = src.format.bytesPerPixel == 1;
	const byte *palette = decoder.getPalette();
	const int paletteCount = palette ? decoder.getPaletteColorCount() : 0;
	// One-bit art comes with a palette of at most two entries and is drawn inverted: index 0
	// white, any other black, whatever the palette says.
	const bool invert1bit = indexed && paletteCount < 3;
	const Graphics::PixelFormat format = _renderer ? _renderer->getPixelFormat() : renderColorFormat();
	PictSurface out(new Graphics::Surface());
	out->create(src.w, src.h, format);
	for (int y = 0; y < src.h; y++) {
		for (int x = 0; x < src.w; x++) {
			byte r = 0, g = 0, b = 0;
			if (indexed) {
				const byte v = *(const byte *)src.getBasePtr(x, y);
				if (invert1bit) {
					r = g = b = v == 0 ? 255 : 0;
				} else if (v < paletteCount) {
					// Three bytes per entry. An index beyond the palette skips this and stays
					// black.
					r = palette[v * 3];
					g = palette[v * 3 + 1];
					b = palette[v * 3 + 2];
				}
			} else {
				src.format.colorToRGB(src.getPixel(x, y), r, g, b);
			}
			out->setPixel(x, y, format.ARGBToColor(255, r, g, b));
		}
	}
	debugC(1, kDebugSequences, "loadPictSurface(%d): %dx%d invert1bit=%d", id, src.w, src.h, invert1bit ? 1 : 0);
	return out;
}

// The caller owns the stream and must delete it. Null means that neither file has the resource.
Common::SeekableReadStream *MirvexEngine::findMacResource(uint32 type, int id) {
	Common::SeekableReadStream *res = nullptr;
	if (_colorResources.isOpen() && _colorResources.hasResFork())
		res = _colorResources.getResource(type, (uint16)id);
	if (!res && _mainResources.isOpen() && (_mainResources.isMacFile() || _mainResources.hasResFork()))
		res = _mainResources.getResource(type, (uint16)id);
	return res;
}

void MirvexEngine::drawPictAt(const Graphics::Surface *surface, int x, int y) {
	if (surface && _renderer)
		_renderer->drawSurface(*surface, x, y);
}

namespace {

// One bit for each side the point lies beyond: 1 left, 2 right, 4 above, 8 below. The right and
// bottom edges are exclusive, so x equal to r.right is already outside.
int outcode(int x, int y, const Common::Rect &r) {
	int code = 0;
	if (x < r.left)
		code |= 1;
	else if (x > r.right - 1)
		code |= 2;
	if (y < r.top)
		code |= 4;
	else if (y > r.bottom - 1)
		code |= 8;
	return code;
}

} // End of anonymous namespace

// Cohen-Sutherland clipping. The end points are changed in place and may have moved even when the
// result is false, so use them only after true.
bool MirvexEngine::clipLineToRect(int &x1, int &y1, int &x2, int &y2, const Common::Rect &rect) const {
	if (rect.left >= rect.right || rect.top >= rect.bottom)
		return false;
	int c1 = outcode(x1, y1, rect), c2 = outcode(x2, y2, rect);
	while (c1 || c2) {
		// Both ends lie beyond the same side, so no part of the line can be inside.
		if (c1 & c2)
			return false;
		const int c = c1 ? c1 : c2;
		int x, y;
		if (c & (8 | 4)) {
			y = (c & 8) ? rect.bottom - 1 : rect.top;
			if (y2 == y1)
				return false;
			// The product is taken in 64 bits to avoid overflow. Clipping (0,0)-(100,50) to a 40
			// by 40 rectangle first gives y 39 and x 78; the next pass cuts x to 39, with y 19.
			x = (int)(x1 + (int64)(x2 - x1) * (y - y1) / (y2 - y1));
		} else {
			x = (c & 2) ? rect.right - 1 : rect.left;
			if (x2 == x1)
				return false;
			y = (int)(y1 + (int64)(y2 - y1) * (x - x1) / (x2 - x1));
		}
		if (c == c1) {
			x1 = x;
			y1 = y;
			c1 = outcode(x1, y1, rect);
		} else {
			x2 = x;
			y2 = y;
			c2 = outcode(x2, y2, rect);
		}
	}
	return true;
}

} // End of namespace Mirvex
