#ifndef GRAPHICS_TESTS_CANVAS_H
#define GRAPHICS_TESTS_CANVAS_H

#include "graphics/surface.h"
#include "common/array.h"

namespace GraphicsTest {

// A w x h surface laid inside a larger buffer filled with a guard byte, so any write outside
// the surface shows up in guardIntact().
struct Canvas {
	enum { kMargin = 8, kGuard = 0xA5 };
	Common::Array<byte> buf;
	Graphics::Surface s;
	int outerPitch;

	Canvas(int w, int h, const Graphics::PixelFormat &f = Graphics::PixelFormat::createFormatCLUT8()) {
		int bpp = f.bytesPerPixel;
		outerPitch = (w + 2 * kMargin) * bpp;
		buf.assign((size_t)outerPitch * (h + 2 * kMargin), (byte)kGuard);
		s.init((int16)w, (int16)h, outerPitch, &buf[(uint32)(kMargin * outerPitch + kMargin * bpp)], f);
		s.fillRect(s.getBounds(), 0);
	}
	bool guardIntact() const {
		int bpp = s.format.bytesPerPixel;
		for (uint32 i = 0; i < buf.size(); i++) {
			int row = (int)(i / outerPitch), col = (int)(i % outerPitch) / bpp;
			bool inside = row >= kMargin && row < kMargin + s.h && col >= kMargin && col < kMargin + s.w;
			if (!inside && buf[i] != kGuard)
				return false;
		}
		return true;
	}
	// The surface's pixels as text rows ('.' for 0, '#' for anything else), for readable failures.
	Common::String picture() const {
		Common::String out;
		for (int y = 0; y < s.h; y++) {
			for (int x = 0; x < s.w; x++)
				out += s.getPixel(x, y) ? '#' : '.';
			out += '\n';
		}
		return out;
	}
};

} // End of namespace GraphicsTest

#endif
