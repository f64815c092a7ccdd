#include "mirvex/renderer_software.h"

#include "common/system.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"

#include <string.h>

namespace Mirvex {

SoftwareRenderer::SoftwareRenderer(int canvasW, int canvasH) : Renderer(canvasW, canvasH) {
	setCanvasSize(canvasW, canvasH);
}

void SoftwareRenderer::setCanvasSize(int w, int h) {
	Renderer::setCanvasSize(MAX(w, 0), MAX(h, 0));
	_canvas.clear();
	_canvas.resize((uint)(_canvasW * _canvasH), 0xFF000000u);
	// What was drawn for the old canvas is gone with it.
	_ops.clear();
	_lastOps.clear();
	_matching = true;
	_matched = 0;
	_coveredRows = 0;
	_covering = true;
	_canvasChanged = true;
	computeScreenViewport();
}

void SoftwareRenderer::noteCovering(Op op, const uint32 *a) {
	// A frame that starts by covering the whole canvas, row by row, with plain spans draws
	// the same pixels whatever the canvas held before it.
	if (_covering && op == kOpSpan && _coveredRows < _canvasH) {
		if (a[0] == 0 && (int)a[1] == _canvasW - 1 && (int)a[2] == _coveredRows && a[3] == 0) {
			_coveredRows++;
		} else {
			_covering = false;
		}
	} else if (_covering && op == kOpFill && _coveredRows < _canvasH) {
		if (a[0] == 0 && (int)a[1] == _canvasW - 1 && (int)a[2] == _coveredRows && a[4] == 0) {
			_coveredRows = (int)a[3];
		} else {
			_covering = false;
		}
	} else if (_coveredRows < _canvasH) {
		_covering = false;
	}
}

template<uint N>
inline void SoftwareRenderer::logOp(Op op, const uint32 (&args)[N]) {
	static_assert(N >= 1 && N < 9, "an operation has one to eight values");
	// Drawing that is never shown or looked at is drawn now and then, so that its log does not
	// grow without end (several frames' worth of a full screen).
	if (loggedWords() >= kMostLoggedWords)
		flush();
	if (_covering)
		noteCovering(op, args);
	// The words of one operation, a known few: compared and copied in place.
	uint32 words[N + 1];
	words[0] = (uint32)op;
	for (uint i = 0; i < N; i++)
		words[i + 1] = args[i];
	if (_matching) {
		if (N + 1 <= _lastOps.size() - _matched) {
			const uint32 *last = _lastOps.data() + _matched;
			bool same = true;
			for (uint i = 0; i <= N; i++)
				same &= last[i] == words[i];
			if (same) {
				_matched += N + 1;
				return;
			}
		}
		stopMatching();
	}
	for (uint i = 0; i <= N; i++)
		_ops.push_back(words[i]);
}

void SoftwareRenderer::logWords(const uint32 *words, uint n) {
	if (_matching) {
		bool same = n <= _lastOps.size() - _matched;
		if (same) {
			// A step's few words one by one, a surface's row in one comparison.
			const uint32 *last = _lastOps.data() + _matched;
			if (n > 16) {
				same = memcmp(last, words, n * sizeof(uint32)) == 0;
			} else {
				for (uint i = 0; i < n && same; i++)
					same = last[i] == words[i];
			}
		}
		if (same) {
			_matched += n;
			return;
		}
		stopMatching();
	}
	_ops.insert(_ops.end(), words, words + n);
}

void SoftwareRenderer::stopMatching() {
	if (!_matching)
		return;
	_ops.assign(_lastOps.begin(), _lastOps.begin() + _matched);
	_matching = false;
	_matched = 0;
}

void SoftwareRenderer::flush() {
	const bool selfContained = _covering && _coveredRows >= _canvasH && _canvasH > 0;
	if (loggedWords() == 0) {
		_covering = true;
		_coveredRows = 0;
		return;
	}
	if (selfContained && _matching && _matched == _lastOps.size()) {
		// The canvas holds what this frame draws already: the frame before it drew the same on
		// whatever the canvas held, and nothing has drawn since.
		_matched = 0;
		_covering = true;
		_coveredRows = 0;
		return;
	}
	stopMatching();
	replay(_ops);
	_canvasChanged = true;
	// The frame's drawing is kept for the next frame to be compared with.
	std::swap(_ops, _lastOps);
	_ops.clear();
	_matching = true;
	_covering = true;
	_coveredRows = 0;
}

void SoftwareRenderer::replay(const Common::Array<uint32> &ops) {
	const uint32 *p = ops.data(), *end = p + ops.size();
	while (p < end) {
		switch ((Op)p[0]) {
		case kOpSpan:
			rasterSpan((int)p[1], (int)p[2], (int)p[3], p[4] != 0, p[5]);
			p += 6;
			break;
		case kOpFill:
			for (int y = (int)p[3]; y < (int)p[4]; y++)
				rasterSpan((int)p[1], (int)p[2], y, p[5] != 0, p[6]);
			p += 7;
			break;
		case kOpColumn:
			rasterColumn((int)p[1], (int)p[2], (int)p[3], p[4] != 0, p[5]);
			p += 6;
			break;
		case kOpLine:
			rasterLine((int)p[1], (int)p[2], (int)p[3], (int)p[4], PixelWrite{ p[5], p[6] });
			p += 7;
			break;
		case kOpDither:
			rasterDither((int)p[1], (int)p[2], (int)p[3], (int)p[4], (int)p[5], p[6], p[7], p[8]);
			p += 9;
			break;
		case kOpSurface: {
			const int w = (int)p[3], h = (int)p[4];
			rasterSurface(p + 7, w, h, (int)p[1], (int)p[2], p[5] != 0, p[6] != 0);
			p += 7 + (size_t)w * h;
			break;
		}
		default:
			// Never: the log holds only what the renderer wrote into it.
			return;
		}
	}
}

const Common::Array<uint32> &SoftwareRenderer::canvas() {
	flush();
	return _canvas;
}

SoftwareRenderer::PixelWrite SoftwareRenderer::pixelWrite(uint32 argb) const {
	if (_xor)
		return PixelWrite{ 0xFFFFFFFFu, argb & 0xFFFFFF };
	return PixelWrite{ 0, argb | 0xFF000000u };
}

void SoftwareRenderer::drawSpan(int x1, int x2, int y, uint32 argb) {
	logOp(kOpSpan, { (uint32)x1, (uint32)x2, (uint32)y, _xor ? 1u : 0u, argb });
}

void SoftwareRenderer::fillRect(const Common::Rect &r, uint32 colour) {
	if (r.isEmpty())
		return;
	const uint32 argb = resolveColour(colour);
	// The rows and columns the canvas holds; a whole rectangle is one step of the log.
	const int top = MAX((int)r.top, 0), bottom = MIN((int)r.bottom, _canvasH);
	const int x1 = MAX((int)r.left, 0), x2 = MIN((int)r.right - 1, _canvasW - 1);
	if (top < bottom && x1 <= x2)
		logOp(kOpFill, { (uint32)x1, (uint32)x2, (uint32)top, (uint32)bottom, _xor ? 1u : 0u, argb });
}

void SoftwareRenderer::rasterSpan(int x1, int x2, int y, bool xorMode, uint32 argb) {
	uint32 *p = &_canvas[(uint)(y * _canvasW)];
	if (xorMode) {
		const uint32 bits = argb & 0xFFFFFF;
		for (int x = x1; x <= x2; x++)
			p[x] ^= bits;
	} else {
		argb |= 0xFF000000u;
		for (int x = x1; x <= x2; x++)
			p[x] = argb;
	}
}

void SoftwareRenderer::drawRect(const Common::Rect &r, uint32 colour) {
	// The outline the shared drawing makes, each pixel once: the top and bottom rows, then the
	// rows between them at the left and right edges, a column at a time.
	const uint32 argb = resolveColour(colour);
	span(r.left, r.right, r.top, argb);
	if (r.bottom != r.top)
		span(r.left, r.right, r.bottom, argb);
	const int top = MAX(MIN<int>(r.top, r.bottom) + 1, 0), bottom = MIN(MAX<int>(r.top, r.bottom), _canvasH);
	if (top >= bottom)
		return;
	const int edges[2] = { r.left, r.right };
	for (int i = 0; i < (r.right != r.left ? 2 : 1); i++) {
		if (edges[i] >= 0 && edges[i] < _canvasW)
			logOp(kOpColumn, { (uint32)edges[i], (uint32)top, (uint32)bottom, _xor ? 1u : 0u, argb });
	}
}

void SoftwareRenderer::rasterColumn(int x, int top, int bottom, bool xorMode, uint32 argb) {
	uint32 *p = &_canvas[(uint)(top * _canvasW + x)];
	const uint32 bits = xorMode ? argb & 0xFFFFFF : argb | 0xFF000000u;
	for (int y = top; y < bottom; y++, p += _canvasW)
		*p = xorMode ? *p ^ bits : bits;
}

void SoftwareRenderer::drawLine(int x1, int y1, int x2, int y2, uint32 colour) {
	if (y1 == y2) {
		Renderer::drawLine(x1, y1, x2, y2, colour);
		return;
	}
	const PixelWrite pw = pixelWrite(resolveColour(colour));
	logOp(kOpLine, { (uint32)x1, (uint32)y1, (uint32)x2, (uint32)y2, pw.keep, pw.value });
}

void SoftwareRenderer::rasterLine(int x1, int y1, int x2, int y2, PixelWrite pw) {
	uint32 *canvas = _canvas.data();
	const uint w = (uint)_canvasW, h = (uint)_canvasH;
	auto inside = [&](int x, int y) { return (uint)x < w && (uint)y < h; };
	auto walk = [&](auto put) {
		if (inside(x1, y1) && inside(x2, y2)) {
			// Every pixel lies between the two ends.
			walkLine(x1, y1, x2, y2, [&](int x, int y) { put(canvas[(uint)y * w + (uint)x]); });
		} else {
			walkLine(x1, y1, x2, y2, [&](int x, int y) {
				if (inside(x, y))
					put(canvas[(uint)y * w + (uint)x]);
			});
		}
	};
	// A plain write need not read the pixel first.
	if (pw.keep)
		walk([&pw](uint32 &p) { p ^= pw.value; });
	else
		walk([&pw](uint32 &p) { p = pw.value; });
}

void SoftwareRenderer::fillDitherRect(const Common::Rect &r, uint32 colour1, uint32 colour2) {
	if (r.isEmpty())
		return;
	const int left = MAX<int>(r.left, 0), right = MIN<int>(r.right, _canvasW);
	const int top = MAX<int>(r.top, 0), bottom = MIN<int>(r.bottom, _canvasH);
	if (left >= right || top >= bottom)
		return;
	// colour1 everywhere, then colour2 on every other pixel, starting at the rectangle's left
	// edge on even rows and one pixel in on odd rows; in the exclusive-or mode both flip.
	const PixelWrite first = pixelWrite(resolveColour(colour1)), second = pixelWrite(resolveColour(colour2));
	const uint32 plain = first.value, dithered = _xor ? first.value ^ second.value : second.value;
	logOp(kOpDither, { (uint32)r.left, (uint32)left, (uint32)right, (uint32)top, (uint32)bottom, first.keep, plain, dithered });
}

void SoftwareRenderer::rasterDither(int rectLeft, int left, int right, int top, int bottom, uint32 keep, uint32 plain,
                                    uint32 dithered) {
	for (int y = top; y < bottom; y++) {
		uint32 *p = &_canvas[(uint)(y * _canvasW)];
		// The values of even and odd columns.
		const bool evenDithered = ((rectLeft + (y & 1)) & 1) == 0;
		const uint32 value[2] = { evenDithered ? dithered : plain, evenDithered ? plain : dithered };
		int x = left;
		if (x & 1) {
			p[x] = (p[x] & keep) ^ value[1];
			x++;
		}
		// In pairs, which the compiler turns into wide stores.
		for (; x + 1 < right; x += 2) {
			p[x] = (p[x] & keep) ^ value[0];
			p[x + 1] = (p[x + 1] & keep) ^ value[1];
		}
		if (x < right)
			p[x] = (p[x] & keep) ^ value[0];
	}
}

template<class ToARGB>
void SoftwareRenderer::blendSurface(const Graphics::Surface &surface, int x, int y, bool wholeRows, ToARGB toARGB) {
	const int col0 = MAX(0, -x), col1 = MIN<int>(surface.w, _canvasW - x);
	const int row0 = MAX(0, -y), row1 = MIN<int>(surface.h, _canvasH - y);
	if (col0 >= col1 || row0 >= row1)
		return;
	// The visible part, as 0xAARRGGBB colours (a pixel of 0 stays 0: it is not drawn).
	const int n = col1 - col0, rows = row1 - row0;
	logOp(kOpSurface, { (uint32)(x + col0), (uint32)(y + row0), (uint32)n, (uint32)rows, wholeRows ? 1u : 0u, _xor ? 1u : 0u });
	if (_surfaceRow.size() < (uint)n)
		_surfaceRow.resize((uint)n);
	uint32 *out = _surfaceRow.data();
	for (int row = row0; row < row1; row++) {
		const uint32 *src = (const uint32 *)surface.getBasePtr(col0, row);
		if (_matching && (uint)n <= _lastOps.size() - _matched) {
			// While the frame logs what the frame before it did, a row is only compared with
			// that log, a colour at a time.
			const uint32 *last = _lastOps.data() + _matched;
			uint32 differ = 0;
			for (int i = 0; i < n; i++)
				differ |= last[i] ^ (src[i] ? toARGB(src[i]) : 0);
			if (!differ) {
				_matched += (uint)n;
				continue;
			}
		}
		for (int i = 0; i < n; i++)
			out[i] = src[i] ? toARGB(src[i]) : 0;
		logWords(out, (uint)n);
	}
}

void SoftwareRenderer::rasterSurface(const uint32 *src, int n, int rows, int x, int y, bool wholeRows, bool xorMode) {
	for (int row = 0; row < rows; row++, src += n) {
		uint32 *dst = &_canvas[(uint)((y + row) * _canvasW + x)];
		if (wholeRows && !xorMode) {
			// A row opaque throughout is a plain conversion.
			uint32 all = 0xFF000000u;
			for (int i = 0; i < n; i++)
				all &= src[i];
			if (all == 0xFF000000u) {
				memcpy(dst, src, (size_t)n * sizeof(uint32));
				continue;
			}
		}
		for (int i = 0; i < n; i++) {
			if (src[i] == 0)
				continue;
			const uint32 c = src[i];
			uint32 &d = dst[i];
			if (xorMode) {
				// Unblended, so that drawing it again takes it away.
				d ^= c & 0xFFFFFF;
				continue;
			}
			const uint32 a = c >> 24;
			if (a == 255) {
				d = c;
				continue;
			}
			const uint32 inv = 255 - a;
			const uint32 r = (((c >> 16) & 0xFF) * a + ((d >> 16) & 0xFF) * inv + 127) / 255;
			const uint32 g = (((c >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * inv + 127) / 255;
			const uint32 b = ((c & 0xFF) * a + (d & 0xFF) * inv + 127) / 255;
			d = packRGB((byte)r, (byte)g, (byte)b);
		}
	}
}

void SoftwareRenderer::drawSurface(const Graphics::Surface &surface, int x, int y) {
	if (surface.w <= 0 || surface.h <= 0 || surface.format.bytesPerPixel != 4 || !surface.getPixels())
		return;
	if (surface.format == renderColorFormat()) {
		// Red, green, blue and alpha from the top byte down.
		blendSurface(surface, x, y, true, [](uint32 c) { return (c << 24) | (c >> 8); });
		return;
	}
	const Graphics::PixelFormat format = surface.format;
	blendSurface(surface, x, y, false, [&format](uint32 c) {
		byte a, r, g, b;
		format.colorToARGB(c, a, r, g, b);
		return ((uint32)a << 24) | ((uint32)r << 16) | ((uint32)g << 8) | b;
	});
}

Graphics::ManagedSurface *SoftwareRenderer::getScreenshot() {
	if (_canvasW <= 0 || _canvasH <= 0)
		return nullptr;
	flush();
	const Graphics::PixelFormat format = renderColorFormat();
	Graphics::ManagedSurface *shot = new Graphics::ManagedSurface((int16)_canvasW, (int16)_canvasH, format);
	for (int y = 0; y < _canvasH; y++) {
		uint32 *dst = (uint32 *)shot->rawSurface().getBasePtr(0, y);
		for (int x = 0; x < _canvasW; x++) {
			const uint32 c = _canvas[(uint)(y * _canvasW + x)];
			dst[x] = format.ARGBToColor(255, (byte)(c >> 16), (byte)(c >> 8), (byte)c);
		}
	}
	return shot;
}

void SoftwareRenderer::computeScreenViewport() {
	if (g_system && g_system->getWidth() > 0)
		_screenViewport = fitViewport(g_system->getWidth(), g_system->getHeight(), _canvasW, _canvasH, _squarePixels);
	else
		_screenViewport = Common::Rect((int16)_canvasW, (int16)_canvasH);
	_shownValid = false;
}

void SoftwareRenderer::refreshScreenViewport() {
	// copyToScreen compares the viewport, the screen's size and its format with those of the
	// last copy before it trusts what the screen shows.
	const bool shown = _shownValid;
	computeScreenViewport();
	_shownValid = shown;
}

namespace {

// A canvas colour in a 32-bit screen format, opaque.
struct ScreenPixel {
	uint32 alpha;
	uint rLoss, gLoss, bLoss, rShift, gShift, bShift;

	explicit ScreenPixel(const Graphics::PixelFormat &f)
		: alpha(f.aLoss < 8 ? (0xFFu >> f.aLoss) << f.aShift : 0), rLoss(f.rLoss), gLoss(f.gLoss), bLoss(f.bLoss),
		  rShift(f.rShift), gShift(f.gShift), bShift(f.bShift) {}
	uint32 operator()(uint32 c) const {
		return alpha | ((((c >> 16) & 0xFF) >> rLoss) << rShift) | ((((c >> 8) & 0xFF) >> gLoss) << gShift) |
		       (((c & 0xFF) >> bLoss) << bShift);
	}
};

} // End of anonymous namespace

void SoftwareRenderer::copyRows(int y0, int y1, const Graphics::PixelFormat &screen) {
	const int w = _canvasW;
	const ScreenPixel toScreen(screen);
	// Grown, never shrunk: a run of a few rows after a whole screen neither allocates nor
	// clears again.
	if (_screenRow.size() < (uint)(w * (y1 - y0)))
		_screenRow.resize((uint)(w * (y1 - y0)));
	const uint32 *src = &_canvas[(uint)(y0 * w)];
	uint32 *dst = _screenRow.data();
	const uint n = (uint)(w * (y1 - y0));
	if (toScreen.rShift == toScreen.gShift + 8 && toScreen.gShift == toScreen.bShift + 8 && toScreen.bShift <= 8 &&
	    !toScreen.rLoss && !toScreen.gLoss && !toScreen.bLoss) {
		// Red, green and blue lie side by side in the canvas's order (the screen's alpha above
		// or below them): one shift of all three, in vector steps.
		const uint32 alpha = toScreen.alpha;
		const uint shift = toScreen.bShift;
		for (uint i = 0; i < n; i++)
			dst[i] = alpha | ((src[i] & 0xFFFFFFu) << shift);
	} else {
		for (uint i = 0; i < n; i++)
			dst[i] = toScreen(src[i]);
	}
	g_system->copyRectToScreen(_screenRow.data(), w * 4, _screenViewport.left, _screenViewport.top + y0, w, y1 - y0);
}

void SoftwareRenderer::copyToScreen() {
	if (!g_system || _canvasW <= 0 || _canvasH <= 0)
		return;
	flush();
	const Graphics::PixelFormat screen = g_system->getScreenFormat();
	const Common::Rect &v = _screenViewport;
	const int screenW = g_system->getWidth(), screenH = g_system->getHeight();
	if (screen.bytesPerPixel == 4 && !v.isEmpty() && v.right <= screenW && v.bottom <= screenH) {
		const int w = v.width(), h = v.height();
		if (w == _canvasW && h == _canvasH) {
			const bool known = _shownValid && _shownViewport == v && _shownScreenW == screenW && _shownScreenH == screenH &&
			                   _shownFormat == screen && _shown.size() == _canvas.size();
			if (!known) {
				copyRows(0, h, screen);
				_shown = _canvas;
			} else if (_canvasChanged) {
				// Only the runs of rows that differ from what the screen shows.
				const size_t rowBytes = (size_t)w * 4;
				for (int y = 0; y < h;) {
					if (memcmp(&_shown[(uint)(y * w)], &_canvas[(uint)(y * w)], rowBytes) == 0) {
						y++;
						continue;
					}
					int end = y + 1;
					while (end < h && memcmp(&_shown[(uint)(end * w)], &_canvas[(uint)(end * w)], rowBytes) != 0)
						end++;
					copyRows(y, end, screen);
					memcpy(&_shown[(uint)(y * w)], &_canvas[(uint)(y * w)], rowBytes * (end - y));
					y = end;
				}
			}
			_shownValid = true;
			_canvasChanged = false;
			_shownViewport = v;
			_shownScreenW = screenW;
			_shownScreenH = screenH;
			_shownFormat = screen;
		} else {
			// Nearest canvas pixel for every screen pixel of the viewport, into the screen's format.
			_shownValid = false;
			const ScreenPixel toScreen(screen);
			if (_screenRow.size() < (uint)(w * h))
				_screenRow.resize((uint)(w * h));
			uint32 *dst = _screenRow.data();
			for (int y = 0; y < h; y++) {
				const uint32 *src = &_canvas[(uint)((y * _canvasH / h) * _canvasW)];
				for (int x = 0; x < w; x++)
					*dst++ = toScreen(src[x * _canvasW / w]);
			}
			g_system->copyRectToScreen(_screenRow.data(), w * 4, v.left, v.top, w, h);
		}
	}
	g_system->updateScreen();
}

void SoftwareRenderer::record3D(const char *name, std::initializer_list<int64> args) {
	Call3D call;
	call.name = name;
	for (int64 a : args)
		call.args.push_back(a);
	_calls3D.push_back(call);
}

void SoftwareRenderer::begin3D(int32 x, int32 y, int32 z, uint8 angle, int8 pitch, const Common::Rect &view) {
	_calls3D.clear();
	record3D("begin3D", { x, y, z, angle, pitch, view.left, view.top, view.right, view.bottom });
}

void SoftwareRenderer::end3D() {
	record3D("end3D", {});
}

void SoftwareRenderer::setDepthState(bool test, bool write) {
	record3D("setDepthState", { test, write });
}

void SoftwareRenderer::setDepthRange(float nearPlane, float farPlane) {
	record3D("setDepthRange", { (int64)(nearPlane * 1000), (int64)(farPlane * 1000) });
}

void SoftwareRenderer::setColorMask(bool on) {
	record3D("setColorMask", { on });
}

void SoftwareRenderer::setWireframe(bool on, int64 fillColour) {
	record3D("setWireframe", { on, fillColour });
}

void SoftwareRenderer::draw3DPolygon(const int32 *xs, const int32 *ys, const int32 *zs, int count, uint32 colour) {
	if (count < 3 || !xs || !ys || !zs)
		return;
	Call3D call;
	call.name = "draw3DPolygon";
	call.args.push_back(colour);
	for (int i = 0; i < count; i++) {
		call.args.push_back(xs[i]);
		call.args.push_back(ys[i]);
		call.args.push_back(zs[i]);
	}
	_calls3D.push_back(call);
}

} // End of namespace Mirvex
