// What the HUD draws with the Macintosh window manager.
#include "graphics/macgui/macwindowmanager.h"

#include "mirvex/mirvex.h"

namespace Mirvex {

// Draws the panel off screen and keeps it in _noArmorPanel. On a false return the panel held
// before is left as it was.
bool MirvexEngine::buildMacNoArmorPanel(int w, int h) {
	if (!_wm || !_renderer || w <= 0 || h <= 0)
		return false;
	Graphics::ManagedSurface s((int16)w, (int16)h, _renderer->getPixelFormat());
	const Common::Rect outer((int16)w, (int16)h);
	Common::Rect inner = outer;
	inner.grow(-8);
	const uint32 black = _wm->black(), white = _wm->white();
	s.fillRect(outer, white);
	const Graphics::MacDrawPrimitives &draw = _wm->getDrawPrimitives();
	Graphics::MacPlotData pd(&s, nullptr, &_wm->getPatterns(), 3, 0, 0, 1, 1, white, false);
	draw.drawFilledRect(inner, black, pd);

	// The bevels: top, left, bottom, right, each four corners.
	const int l = outer.left, t = outer.top, r = outer.right, b = outer.bottom;
	// The inner rectangle lies 8 pixels inside the outer: a 100 x 60 panel has its inner corners
	// at (8, 8) and (92, 52).
	const int il = inner.left, it = inner.top, ir = inner.right, ib = inner.bottom;
	const int bevels[4][8] = {
		{ il, it, ir, it, r, t, l, t },
		{ il, it, il, ib, l, b, l, t },
		{ il, ib, l, b, r, b, ir, ib },
		{ ir, ib, ir, it, r, t, r, b },
	};
	for (int i = 0; i < 4; i++) {
		Common::Array<int> xs, ys;
		for (int k = 0; k < 4; k++) {
			xs.push_back(bevels[i][2 * k]);
			ys.push_back(bevels[i][2 * k + 1]);
		}
		// One pattern serves the top and left bevels and another the bottom and right; the outline
		// then goes over the fill.
		pd.fillType = i < 2 ? 5 : 6;
		draw.drawPolygon(xs, ys, 4, outer, black, pd);
		pd.fillType = 1;
		// The modulo joins the fourth corner back to the first.
		for (int k = 0; k < 4; k++)
			draw.drawLine(xs[k], ys[k], xs[(k + 1) % 4], ys[(k + 1) % 4], black, pd);
	}
	_noArmorPanel.reset(new Graphics::Surface());
	// The pixels are copied because s ends with this method.
	_noArmorPanel->copyFrom(s.rawSurface());
	return true;
}

} // End of namespace Mirvex
