// The split of the screen into the 3-D view and the dashboard column, and the dashboard in the
// DOS look and the two Macintosh looks.

#include "mirvex/mirvex.h"

#include "common/endian.h"
#include "common/textconsole.h"

namespace Mirvex {

namespace {

const int kPowerWindowId = 10930;
const int kCompassPictId = -32757;
const int kPowerNoArmorColourPictId = -32761;
const int kPowerArmorLowPictId = -32760;
const int kPowerArmorPictId = -32755;

bool atLeast(const Common::Rect &r, int n) {
	return r.width() >= n && r.height() >= n;
}

} // End of anonymous namespace

// Counts the bits needed to hold v: 0 gives 0, 1 gives 1, 7 gives 3, 8 gives 4. Negative values
// count as 0, so the result runs from 0 to 31.
int qlog(int32 v) {
	int n = 0;
	for (uint32 u = v > 0 ? (uint32)v : 0; u; u >>= 1)
		n++;
	return n;
}

// The DOS dashboard draws its bars from these stored levels, so a change in power shows there only
// after this has run. The Macintosh dashboard works its levels out from power at each drawing.
void MirvexEngine::updateDOSPowerBars() {
	noteCall("updateDOSPowerBars");
	for (int i = 0; i < 3; i++)
		_dosPowerLevels[i] = qlog(power[i]);
}

// Looks in the main resources first, then in the colour ones. A missing resource, one under 8
// bytes or a read error gives def back.
Common::Rect MirvexEngine::loadMacWindowBounds(int id, const Common::Rect &def) {
	const uint32 kWind = MKTAG('W', 'I', 'N', 'D');
	Common::ScopedPtr<Common::SeekableReadStream> res;
	if (_mainResources.isOpen() && (_mainResources.isMacFile() || _mainResources.hasResFork()))
		res.reset(_mainResources.getResource(kWind, (uint16)id));
	if (!res && _colorResources.isOpen() && _colorResources.hasResFork())
		res.reset(_colorResources.getResource(kWind, (uint16)id));
	if (!res || res->size() < 8)
		return def;
	// A 'WIND' resource begins with its bounds as big-endian signed words in the order top, left,
	// bottom, right, so the reads must keep this order.
	const int top = (int16)res->readUint16BE(), left = (int16)res->readUint16BE();
	const int bottom = (int16)res->readUint16BE(), right = (int16)res->readUint16BE();
	if (res->err())
		return def;
	return makeNonInvertedRect(left, top, right, bottom);
}

void MirvexEngine::updateViewportLayout() {
	noteCall("updateViewportLayout");
	const int U = 24, V = 18;
	_layoutU = U;
	_layoutV = V;
	const bool mac = isMacRenderMode();
	const int W = _canvasWidth, H = _canvasHeight, M = _menuBarHeight;
	int D = 0;
	if (_dashboard) {
		D = mac ? MIN(96, W / 2) : 4 * U + 2;
		// The view keeps at least 160 columns; on a narrower canvas the dashboard is given up. D =
		// 0 leaves _dashboardRect without width, and drawDashboardStep1 then returns at once.
		if (W - D < 160)
			D = 0;
	}
	// In the DOS look the panel ends at 98 and the view starts at 100, which leaves column 99 for
	// the dividing line. In the Macintosh looks the view starts right at D and leaves the lowest 8
	// rows free.
	const int viewLeft = mac ? D : (D > 0 ? 4 * (U + 1) : 0);
	_viewRect = makeNonInvertedRect(viewLeft, M, W, mac ? H - 8 : H);
	_clipRect = _viewRect;
	_viewCenter = Common::Point((int16)((_viewRect.left + _viewRect.right) >> 1), (int16)((_viewRect.top + _viewRect.bottom) >> 1));
	_dashboardRect = makeNonInvertedRect(0, M, D, H);
	if (D == 0) {
		_compassRect = _miniMapRect = _powerRect = Common::Rect(0, 0, 0, 0);
		return;
	}
	if (!mac) {
		const int y0 = H - 4 * V;
		_compassRect = makeNonInvertedRect(4, y0 + 2, 4 * U - 2, H - (V >> 2) - 2);
		_miniMapRect = makeNonInvertedRect(2, MAX(0, y0 - 2 - 4 * V), D - 2, MAX(0, y0 - 2 - (V >> 2)));
		// c is half a column's width, so the columns are of even width and their icons have an
		// exact middle. With D = 98, c is 15, each column is 30 wide and the three span 4 to 94.
		const int c = ((D / 3) - 1) >> 1;
		_powerColumnWidth = 2 * c;
		const int left = (D - 6 * c) >> 1;
		// The panel is 32 pitches high. This limit keeps its bottom at H - 160 or above, clear of
		// the mini map, whose top is at H - 146. With H = 400 the pitch is 5 and the panel runs
		// from 8 to 168.
		_levelPitch = MIN(5, (H - 8 * (V + 2) - 8) / 32);
		_powerRect = makeNonInvertedRect(left, 8, left + 6 * c, 32 * _levelPitch + 8);
		return;
	}
	const Common::Rect placed(9, 26, 79, 189);
	Common::Rect window = loadMacWindowBounds(kPowerWindowId, placed);
	// The panel is drawn whole on the screen, from a picture of its size: a window larger than the
	// screen is damaged, and the panel keeps its usual place.
	const int windowW = window.right - window.left, windowH = window.bottom - window.top;
	if (windowW > W || windowH > H) {
		warning("Mirvex: the power panel's window ('WIND' %d, %d x %d) is larger than the screen; it is placed as usual",
		        kPowerWindowId, windowW, windowH);
		window = placed;
	}
	const int w = window.width(), h = window.height();
	// Loaded once and kept for later layouts. If there is no picture, drawDashboardMac fills the
	// compass area with a plain colour.
	if (!_compassPicture)
		_compassPicture = loadPictSurface(kCompassPictId);
	const int x = MAX(0, D / 2 - 35);
	_miniMapRect = makeNonInvertedRect(x + 8, H - 99, x + 62, H - 45);
	_compassRect = makeNonInvertedRect(x, H - 107, x + 70, H - 2);
	// A window that sticks out of the column is moved, not cut: with D = 96, a left edge of 40 and
	// a width of 70, px becomes 26 and the right edge meets the column's.
	int px = window.left, py = window.top;
	if (D < px + w)
		px = MAX(0, D - w);
	if (H < py + h)
		py = MAX(M, H - 2 - h);
	_powerRect = makeNonInvertedRect(px, py, px + w, py + h);
}

void MirvexEngine::drawDashboardStep1() {
	noteCall("drawDashboardStep1");
	if (_dashboardRect.isEmpty() || !_renderer)
		return;
	if (isMacRenderMode()) {
		drawDashboardMac();
		return;
	}
	Renderer &r = *_renderer;
	if (_viewRect.left > 0)
		r.drawLine(_viewRect.left - 1, _viewRect.top, _viewRect.left - 1, _viewRect.bottom - 1, 0);
	r.fillDitherRect(_dashboardRect, 0, 7);
	r.drawRect(_dashboardRect, 1);
	if (atLeast(_compassRect, 3)) {
		const int w = _compassRect.width(), h = _compassRect.height();
		const int cx = (_compassRect.left + _compassRect.right) >> 1, cy = (_compassRect.top + _compassRect.bottom) >> 1;
		const uint8 a = _player.viewAngle;
		// The black ellipse is two pixels larger in each radius and must come first, so that a
		// ring of it stays visible around the white one.
		r.fillEllipse(cx, cy, (w + 4) >> 1, (h + 4) >> 1, 0);
		r.fillEllipse(cx, cy, w >> 1, h >> 1, 15);
		// Screen rows grow downwards, so the sine is subtracted. The 8-bit angle wraps by itself
		// at a full turn of 256.
		r.drawLine(cx, cy, cx + ((_cos[a] * w) >> 8), cy - ((_sin[a] * h) >> 8), 0);
	}
	if (atLeast(_miniMapRect, 3)) {
		r.fillRect(_miniMapRect, 15);
		r.drawRect(_miniMapRect, 0);
		drawMiniMap(0);
	}
	if (!atLeast(_powerRect, 3) || (armor <= 0 && weapons <= 0))
		return;
	const int x0 = _powerRect.left, b = _powerRect.bottom, t = _powerRect.top, B = _powerColumnWidth, h2 = B >> 1;
	r.fillRect(_powerRect, 15);
	r.drawRect(_powerRect, 0);
	r.drawLine(x0 + B, b - 1, x0 + B, t, 0);
	r.drawLine(x0 + 2 * B, b - 1, x0 + 2 * B, t, 0);
	// Splits off the icon field at the foot of the columns; the bars grow upwards from this line.
	r.drawLine(x0, b - B - 1, _powerRect.right - 1, b - B - 1, 0);
	// The columns' icons: a triangle up, a diamond, a triangle down.
	auto polygon = [&](const int (*pts)[2], int n) {
		for (int i = 0; i < n; i++)
			r.drawLine(pts[i][0], pts[i][1], pts[(i + 1) % n][0], pts[(i + 1) % n][1], 0);
	};
	const int up[3][2] = { { x0 + 2, b - 2 }, { x0 + B - 2, b - 2 }, { x0 + h2, b - B + 2 } };
	const int x1 = x0 + B;
	const int diamond[4][2] = { { x1 + 1, b - h2 }, { x1 + h2, b - B + 1 }, { x1 + B - 1, b - h2 }, { x1 + h2, b - 1 } };
	const int x2 = x0 + 2 * B;
	const int down[3][2] = { { x2 + 2, b - B + 2 }, { x2 + B - 2, b - B + 2 }, { x2 + h2, b - 2 } };
	polygon(up, 3);
	polygon(diamond, 4);
	polygon(down, 3);
	for (int i = 0; i < 3; i++)
		drawDOSBarGraph(x0 + i * B, b - B - 1, _dosPowerLevels[i]);
}

// Draws one bar upwards from row y. Fewer than 4 levels, which means a power below 8, changes the
// whole bar to colour 4.
void MirvexEngine::drawDOSBarGraph(int x, int y, int levels) {
	const uint32 c = levels < 4 ? 4 : 1;
	for (int i = 0; i < levels; i++) {
		// Each level fills all but one row of its pitch, the lowest in colour 0. With a pitch of 5
		// and y = 137, level 0 takes rows 135 to 132, row 131 stays blank and level 1 starts at
		// 130.
		for (int j = 0; j <= _levelPitch - 2; j++) {
			const int row = y - (_levelPitch * i + 2 + j);
			if (row < _powerRect.top)
				return;
			_renderer->drawLine(x + 2, row, x + _powerColumnWidth - 2, row, j == 0 ? 0 : c);
		}
	}
}

void MirvexEngine::drawDashboardMac() {
	Renderer &r = *_renderer;
	const bool colour = isMacColorMode();
	const uint32 black = packRGB(0, 0, 0), white = packRGB(255, 255, 255);
	uint32 compassFill = white;
	// The colour is read from elements 52 to 54, so the table must hold at least 56 before it is
	// used.
	if (colour && _color256.size() >= 8 * 7)
		compassFill = packMacColor(_color256[7 * 7 + 3], _color256[7 * 7 + 4], _color256[7 * 7 + 5]);
	const uint32 barColour = colour ? packRGB(0, 0, 255) : black;
	r.fillDitherRect(_dashboardRect, black, white);
	if (_viewRect.left > 0)
		r.drawLine(_viewRect.left - 1, _viewRect.top, _viewRect.left - 1, _viewRect.bottom - 1, black);
	if (atLeast(_powerRect, 5)) {
		const Common::Rect &p = _powerRect;
		r.fillRect(p, white);
		const int levels[3] = { qlog(power[0]), qlog(power[1]), qlog(power[2]) };
		// 0 stands for no picture: the monochrome look without armor uses drawMacNoArmorPanel
		// instead. The low picture is chosen while power[1] is below 32, since qlog(31) is 5 and
		// qlog(32) is 6.
		int wanted = 0;
		if (armor < 1)
			wanted = colour ? kPowerNoArmorColourPictId : 0;
		else
			wanted = levels[1] < 6 ? kPowerArmorLowPictId : kPowerArmorPictId;
		if (wanted != _powerPictureId) {
			_powerPicture.reset();
			if (wanted)
				_powerPicture = loadPictSurface(wanted);
			if (!_powerPicture && armor > 0 && wanted != kPowerArmorPictId)
				_powerPicture = loadPictSurface(kPowerArmorPictId);
			// The wanted id is stored even when another picture took its place or none was loaded,
			// so the loading is not tried again at each drawing.
			_powerPictureId = wanted;
		}
		if (colour || armor != 0)
			drawPictAt(_powerPicture.get(), colour ? p.left - 2 : p.left + 1, colour ? p.top - 2 : p.top + 1);
		else
			drawMacNoArmorPanel();
		if (!colour) {
			const int l = p.left, t = p.top, rr = p.right, b = p.bottom;
			// These strips lie outside the panel, up to four pixels past its right and bottom
			// edges, so they have to follow the dither fill of the dashboard.
			const Common::Rect shadow[7] = { Common::Rect(rr, t - 1, rr + 1, b + 3),     Common::Rect(rr + 1, t, rr + 2, b + 4),
			                                 Common::Rect(rr + 2, t - 1, rr + 3, t),     Common::Rect(rr + 2, t + 1, rr + 3, b + 3),
			                                 Common::Rect(l - 2, b, rr + 3, b + 1),      Common::Rect(l + 1, b + 1, rr + 4, b + 2),
			                                 Common::Rect(l, b + 2, rr + 3, b + 3) };
			for (const Common::Rect &s : shadow)
				r.fillRect(s, black);
		}
		if (armor > 0 && _powerPicture) {
			for (int i = 0; i < 3; i++) {
				const int x = p.left + 23 * i + 2 + (colour ? 3 : 0);
				// At most 20 levels are shown, though qlog can return 31. Each is two rows high
				// with a blank row between: from a bottom of 189 in monochrome, the first takes
				// rows 161 and 162, the second 158 and 159.
				for (int j = 0; j < levels[i] && j < 20; j++) {
					const int y = p.bottom - (colour ? 30 : 27) - 3 * j;
					if (y <= p.top)
						break;
					r.fillRect(Common::Rect((int16)(x + 1), (int16)(y - 1), (int16)(x + (colour ? 17 : 19)), (int16)(y + 1)), barColour);
				}
			}
		}
	}
	if (atLeast(_compassRect, 5)) {
		const int l = _compassRect.left, t = _compassRect.top;
		if (_compassPicture)
			drawPictAt(_compassPicture.get(), l - 2, t - 2);
		else
			r.fillRect(_compassRect, compassFill);
		drawMiniMap(black);
		// The offset of 35 is the middle of the mini map, which updateViewportLayout places 8
		// pixels inside this rectangle and makes 54 wide. The marker is drawn after the map to
		// stay on top of it.
		r.drawEllipse(l + 35, t + 35, 10, 5, black);
		r.fillEllipse(l + 35, t + 35, 5, 5, black);
		const uint8 a = _player.viewAngle;
		r.fillEllipse(l + 35, t + 82, 16, 16, black);
		r.drawLine(l + 35, t + 82, l + 35 + (_cos[a] >> 3), t + 82 - (_sin[a] >> 3), white);
	}
}

void MirvexEngine::drawMacNoArmorPanel() {
	const Common::Rect &p = _powerRect;
	const int w = p.width(), h = p.height();
	// The panel is kept between drawings and built again only when its size changes. The code
	// below runs only if buildMacNoArmorPanel fails, and its result is kept in the same way.
	if ((!_noArmorPanel || _noArmorPanel->w != w || _noArmorPanel->h != h) && !buildMacNoArmorPanel(w, h)) {
		// Without the window manager: a bevelled panel in the manner of the Macintosh: white ground, a patterned inner field,
		// the top and left bevels in one pattern, the bottom and right ones in another, black
		// outlines.
		const Graphics::PixelFormat f = _renderer->getPixelFormat();
		const uint32 black = f.ARGBToColor(255, 0, 0, 0), white = f.ARGBToColor(255, 255, 255, 255);
		_noArmorPanel.reset(new Graphics::Surface());
		_noArmorPanel->create((int16)w, (int16)h, f);
		const int il = 8, it = 8, ir = w - 8, ib = h - 8;
		for (int y = 0; y < h; y++) {
			for (int x = 0; x < w; x++) {
				const bool inner = x >= il && x < ir && y >= it && y < ib;
				// The bevels meet along the corner diagonals. In row 3 of a panel 70 wide, the top
				// bevel covers x from 3 to 66; pixels on the diagonal itself go to the top one.
				const bool top = y < it && y <= x && y <= w - 1 - x;
				const bool left = !top && x < il && x <= y && x <= h - 1 - y;
				bool dark;
				if (inner)
					dark = ((x + y) & 1) == 0; // grey
				else if (top || left)
					dark = (x & 1) == 0 && (y & 1) == 0; // light grey
				else
					dark = ((x + y) & 1) == 0 || (y & 1) == 0; // dark grey
				_noArmorPanel->setPixel(x, y, dark ? black : white);
			}
		}
		// Steps along the longer axis with both ends included; n is 0 for a single point, which
		// must not divide. The bounds test matters for panels under 16 pixels, where the inner
		// corners can fall outside the surface.
		auto line = [&](int x1, int y1, int x2, int y2) {
			const int n = MAX(ABS(x2 - x1), ABS(y2 - y1));
			for (int i = 0; i <= n; i++) {
				const int x = n ? x1 + (x2 - x1) * i / n : x1, y = n ? y1 + (y2 - y1) * i / n : y1;
				if (x >= 0 && y >= 0 && x < w && y < h)
					_noArmorPanel->setPixel(x, y, black);
			}
		};
		line(il, it, ir - 1, it);
		line(ir - 1, it, ir - 1, ib - 1);
		line(ir - 1, ib - 1, il, ib - 1);
		line(il, ib - 1, il, it);
		line(0, 0, il, it);
		line(w - 1, 0, ir - 1, it);
		line(0, h - 1, il, ib - 1);
		line(w - 1, h - 1, ir - 1, ib - 1);
		line(0, 0, w - 1, 0);
		line(w - 1, 0, w - 1, h - 1);
		line(w - 1, h - 1, 0, h - 1);
		line(0, h - 1, 0, 0);
	}
	_renderer->drawSurface(*_noArmorPanel, p.left, p.top);
	const uint32 black = packRGB(0, 0, 0);
	// The top and left outlines lie one pixel outside the panel, so they go straight to the screen
	// and are not part of the kept surface.
	_renderer->fillRect(Common::Rect(p.left - 1, p.top - 1, p.right + 1, p.top), black);
	_renderer->fillRect(Common::Rect(p.left - 1, p.top, p.left, p.bottom), black);
}

} // End of namespace Mirvex
