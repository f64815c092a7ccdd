#ifndef GRAPHICS_TESTS_MACTOOLBOX_TOOLBOX_CANVAS_H
#define GRAPHICS_TESTS_MACTOOLBOX_TOOLBOX_CANVAS_H

// A small screen with a Toolbox port over it, for the drawing tests.

#include "graphics/mactoolbox/toolbox.h"
#include "graphics/managed_surface.h"

#include <string>
#include <vector>

namespace ToolboxTest {

using namespace Graphics::MacToolbox;

// The rows of an area of a surface: '#' black, '.' white, '?' any other value.
inline std::vector<std::string> surfaceRows(const Graphics::ManagedSurface &surface, const Common::Rect &r) {
	std::vector<std::string> out;
	for (int y = r.top; y < r.bottom; y++) {
		std::string s;
		for (int x = r.left; x < r.right; x++) {
			const byte v = *(const byte *)surface.getBasePtr(x, y);
			s += v == kQDBlack ? '#' : v == kQDWhite ? '.' : '?';
		}
		out.push_back(s);
	}
	return out;
}

struct ToolboxCanvas {
	Graphics::ManagedSurface screen;
	Toolbox tb;
	GrafPort port;

	explicit ToolboxCanvas(int w = 48, int h = 32) : screen((int16)w, (int16)h) {
		screen.clear(kQDWhite);
		tb.setScreenSurface(&screen);
		tb.OpenPort(&port);
	}
	byte at(int x, int y) const { return *(const byte *)screen.getBasePtr(x, y); }
	std::vector<byte> pixels() const {
		const byte *p = (const byte *)screen.getPixels();
		return std::vector<byte>(p, p + screen.w * screen.h);
	}
	std::vector<std::string> rows(const Common::Rect &r) const { return surfaceRows(screen, r); }
	// Fills the screen with a mixed background, so that every mode has something to act on.
	void stripes() {
		for (int y = 0; y < screen.h; y++)
			for (int x = 0; x < screen.w; x++)
				*(byte *)screen.getBasePtr(x, y) = (byte)(((x / 3 + y) % 3 == 0) ? kQDBlack : ((x + y) % 5 == 0 ? 35 : kQDWhite));
	}
};

inline Pattern pattern(byte a, byte b) {
	Pattern p;
	for (int i = 0; i < 8; i++)
		p.pat[i] = (i & 1) ? b : a;
	return p;
}

} // End of namespace ToolboxTest

#endif
