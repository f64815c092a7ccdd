#include "mirvex/renderer_software.h"

#include "common/system.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"

namespace Mirvex {

SoftwareRenderer::SoftwareRenderer(int canvasW, int canvasH) : Renderer(canvasW, canvasH) {
	setCanvasSize(canvasW, canvasH);
}

void SoftwareRenderer::setCanvasSize(int w, int h) {
	Renderer::setCanvasSize(MAX(w, 0), MAX(h, 0));
	_canvas.clear();
	_canvas.resize((uint)(_canvasW * _canvasH), 0xFF000000u);
	computeScreenViewport();
}

void SoftwareRenderer::drawSpan(int x1, int x2, int y, uint32 argb) {
	uint32 *p = &_canvas[(uint)(y * _canvasW)];
	if (_xor) {
		const uint32 bits = argb & 0xFFFFFF;
		for (int x = x1; x <= x2; x++)
			p[x] ^= bits;
	} else {
		argb |= 0xFF000000u;
		for (int x = x1; x <= x2; x++)
			p[x] = argb;
	}
}

void SoftwareRenderer::drawSurface(const Graphics::Surface &surface, int x, int y) {
	if (surface.w <= 0 || surface.h <= 0 || surface.format.bytesPerPixel != 4 || !surface.getPixels())
		return;
	for (int row = 0; row < surface.h; row++) {
		const int cy = y + row;
		if (cy < 0 || cy >= _canvasH)
			continue;
		const uint32 *src = (const uint32 *)surface.getBasePtr(0, row);
		for (int col = 0; col < surface.w; col++) {
			const int cx = x + col;
			if (cx < 0 || cx >= _canvasW || src[col] == 0)
				continue;
			byte a, r, g, b;
			surface.format.colorToARGB(src[col], a, r, g, b);
			uint32 &dst = _canvas[(uint)(cy * _canvasW + cx)];
			if (_xor) {
				// Unblended, so that drawing it again takes it away.
				dst ^= packRGB(r, g, b) & 0xFFFFFF;
				continue;
			}
			if (a != 255) {
				const uint32 inv = 255 - a;
				r = (byte)((r * a + ((dst >> 16) & 0xFF) * inv + 127) / 255);
				g = (byte)((g * a + ((dst >> 8) & 0xFF) * inv + 127) / 255);
				b = (byte)((b * a + (dst & 0xFF) * inv + 127) / 255);
			}
			dst = packRGB(r, g, b);
		}
	}
}

Graphics::ManagedSurface *SoftwareRenderer::getScreenshot() {
	if (_canvasW <= 0 || _canvasH <= 0)
		return nullptr;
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
}

void SoftwareRenderer::copyToScreen() {
	if (!g_system || _canvasW <= 0 || _canvasH <= 0)
		return;
	const Graphics::PixelFormat screen = g_system->getScreenFormat();
	const Common::Rect &v = _screenViewport;
	if (screen.bytesPerPixel == 4 && !v.isEmpty() && v.right <= g_system->getWidth() && v.bottom <= g_system->getHeight()) {
		// Nearest canvas pixel for every screen pixel of the viewport, into the screen's format.
		const int w = v.width(), h = v.height();
		const bool sameSize = w == _canvasW && h == _canvasH;
		const uint32 alpha = screen.aLoss < 8 ? (0xFFu >> screen.aLoss) << screen.aShift : 0;
		_screenRow.resize((uint)(w * h));
		uint32 *dst = _screenRow.data();
		for (int y = 0; y < h; y++) {
			const uint32 *src = &_canvas[(uint)((sameSize ? y : y * _canvasH / h) * _canvasW)];
			for (int x = 0; x < w; x++) {
				const uint32 c = src[sameSize ? x : x * _canvasW / w];
				*dst++ = alpha | ((((c >> 16) & 0xFF) >> screen.rLoss) << screen.rShift) |
				         ((((c >> 8) & 0xFF) >> screen.gLoss) << screen.gShift) | (((c & 0xFF) >> screen.bLoss) << screen.bShift);
			}
		}
		g_system->copyRectToScreen(_screenRow.data(), w * 4, v.left, v.top, w, h);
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
