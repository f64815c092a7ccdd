#include "backends/base/base-system.h"
#include "common/textconsole.h"

#include "graphics/surface.h"

namespace Backends {

namespace {

// Screen and cursor pixels are native-endian values of 1, 2 or 4 bytes.
inline uint32 readPixel(const byte *p, uint bpp) {
	switch (bpp) {
	case 1:
		return *p;
	case 2: {
		uint16 v;
		memcpy(&v, p, 2);
		return v;
	}
	default: {
		uint32 v;
		memcpy(&v, p, 4);
		return v;
	}
	}
}

inline void writePixel(byte *p, uint bpp, uint32 c) {
	switch (bpp) {
	case 1:
		*p = (byte)c;
		break;
	case 2: {
		uint16 v = (uint16)c;
		memcpy(p, &v, 2);
		break;
	}
	default:
		memcpy(p, &c, 4);
		break;
	}
}

const uint kMaxScreenSide = 4096;

Graphics::PixelFormat xrgb32() { return Graphics::PixelFormat(4, 8, 8, 8, 0, 16, 8, 0, 0); }

} // End of anonymous namespace

void BasePaletteManager::setPalette(const byte *colors, uint start, uint num) {
	if (start >= 256)
		return;
	num = MIN(num, 256 - start);
	memcpy(_colors + start * 3, colors, num * 3);
}

void BasePaletteManager::grabPalette(byte *colors, uint start, uint num) const {
	if (start >= 256)
		return;
	num = MIN(num, 256 - start);
	memcpy(colors, _colors + start * 3, num * 3);
}

uint32 RGBFrame::pixel(int x, int y) const {
	if (x < 0 || y < 0 || x >= width || y >= height)
		return 0;
	const byte *p = &rgb[(uint32)(y * width + x) * 3];
	return ((uint32)p[0] << 16) | ((uint32)p[1] << 8) | p[2];
}

BaseSystem::BaseSystem()
	: _screenW(0), _screenH(0), _lockedSurface(nullptr), _shakeX(0), _shakeY(0), _overlayVisible(false),
	  _cursorVisible(false), _cursorW(0), _cursorH(0), _cursorHotX(0), _cursorHotY(0), _cursorKey(0),
	  _cursorPaletteEnabled(false), _mouseX(0), _mouseY(0), _mouseLocked(false), _fullscreen(false),
	  _aspectCorrection(false), _eventManager(nullptr), _timerManager(nullptr), _mixer(nullptr),
	  _saveFileManager(nullptr) {
	memset(_cursorPalette, 0, sizeof(_cursorPalette));
}

BaseSystem::~BaseSystem() {
	delete _lockedSurface;
}

bool BaseSystem::hasFeature(Feature f) {
	return f == kFeatureCursorPalette || f == kFeatureFullscreenMode || f == kFeatureAspectRatioCorrection;
}

void BaseSystem::setFeatureState(Feature f, bool enable) {
	switch (f) {
	case kFeatureCursorPalette:
		_cursorPaletteEnabled = enable;
		break;
	case kFeatureFullscreenMode:
		_fullscreen = enable;
		break;
	case kFeatureAspectRatioCorrection:
		_aspectCorrection = enable;
		break;
	default:
		break;
	}
}

bool BaseSystem::getFeatureState(Feature f) {
	switch (f) {
	case kFeatureCursorPalette:
		return _cursorPaletteEnabled;
	case kFeatureFullscreenMode:
		return _fullscreen;
	case kFeatureAspectRatioCorrection:
		return _aspectCorrection;
	default:
		return false;
	}
}

Common::List<Graphics::PixelFormat> BaseSystem::getSupportedFormats() const {
	Common::List<Graphics::PixelFormat> list;
	list.push_back(Graphics::PixelFormat::createFormatARGB32());
	list.push_back(xrgb32());
	list.push_back(Graphics::PixelFormat::createFormatRGBA32());
	list.push_back(Graphics::PixelFormat::createFormatBGRA32());
	list.push_back(Graphics::PixelFormat::createFormatABGR32());
	list.push_back(Graphics::PixelFormat::createFormatRGB565());
	list.push_back(Graphics::PixelFormat::createFormatCLUT8());
	return list;
}

void BaseSystem::initSize(uint width, uint height, const Graphics::PixelFormat *format) {
	if (width == 0 || height == 0 || width > kMaxScreenSide || height > kMaxScreenSide)
		error("initSize: unsupported screen size %ux%u", width, height);

	Graphics::PixelFormat fmt = Graphics::PixelFormat::createFormatCLUT8();
	if (format) {
		bool supported = false;
		for (const Graphics::PixelFormat &f : getSupportedFormats())
			if (f == *format)
				supported = true;
		if (supported)
			fmt = *format;
		else if (format->bytesPerPixel == 1)
			fmt = Graphics::PixelFormat::createFormatCLUT8();
		else if (format->bytesPerPixel == 2)
			fmt = Graphics::PixelFormat::createFormatRGB565();
		else
			fmt = Graphics::PixelFormat::createFormatARGB32();
	}

	Common::StackLock lock(_mutex);
	_screenW = width;
	_screenH = height;
	_screenFormat = fmt;
	_screen.clear();
	_screen.resize(width * height * fmt.bytesPerPixel, 0);
	_overlay.clear();
	_overlay.resize(width * height, 0);
	_shakeX = _shakeY = 0;
	_mouseX = CLIP<int>(_mouseX, 0, (int)width - 1);
	_mouseY = CLIP<int>(_mouseY, 0, (int)height - 1);
}

void BaseSystem::copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) {
	if (!buf || w <= 0 || h <= 0)
		return;
	Common::StackLock lock(_mutex);
	const uint bpp = _screenFormat.bytesPerPixel;
	const byte *src = (const byte *)buf;
	int x0 = MAX(x, 0), y0 = MAX(y, 0);
	int x1 = MIN(x + w, (int)_screenW), y1 = MIN(y + h, (int)_screenH);
	if (x0 >= x1 || y0 >= y1)
		return;
	src += (ptrdiff_t)(y0 - y) * pitch + (ptrdiff_t)(x0 - x) * bpp;
	for (int row = y0; row < y1; ++row, src += pitch)
		memcpy(&_screen[(row * _screenW + x0) * bpp], src, (x1 - x0) * bpp);
}

Graphics::Surface *BaseSystem::lockScreen() {
	Common::StackLock lock(_mutex);
	if (!_lockedSurface)
		_lockedSurface = new Graphics::Surface();
	// A view over the screen's own pixels: the surface never owns them.
	_lockedSurface->w = (int16)_screenW;
	_lockedSurface->h = (int16)_screenH;
	_lockedSurface->pitch = (int32)screenPitch();
	_lockedSurface->pixels = _screen.data();
	_lockedSurface->format = _screenFormat;
	return _lockedSurface;
}

void BaseSystem::unlockScreen() {
}

void BaseSystem::fillScreen(uint32 col) {
	fillScreen(Common::Rect((int16)_screenW, (int16)_screenH), col);
}

void BaseSystem::fillScreen(const Common::Rect &r, uint32 col) {
	Common::StackLock lock(_mutex);
	Common::Rect c = r;
	c.clip(Common::Rect((int16)_screenW, (int16)_screenH));
	if (c.isEmpty())
		return;
	const uint bpp = _screenFormat.bytesPerPixel;
	for (int y = c.top; y < c.bottom; ++y) {
		byte *p = &_screen[(y * _screenW + c.left) * bpp];
		for (int x = c.left; x < c.right; ++x, p += bpp)
			writePixel(p, bpp, col);
	}
}

void BaseSystem::setShakePos(int shakeXOffset, int shakeYOffset) {
	_shakeX = shakeXOffset;
	_shakeY = shakeYOffset;
}

bool BaseSystem::grabScreenRGB(Common::Array<byte> &rgb, int &w, int &h) {
	Common::StackLock lock(_mutex);
	if (_lastFrame.width == 0) {
		// Nothing presented yet: take the picture as it stands.
		if (_screenW == 0)
			return false;
		RGBFrame f;
		composeFrame(f);
		rgb = f.rgb;
		w = f.width;
		h = f.height;
		return true;
	}
	rgb = _lastFrame.rgb;
	w = _lastFrame.width;
	h = _lastFrame.height;
	return true;
}

void BaseSystem::showOverlay(bool inGUI) {
	(void)inGUI;
	_overlayVisible = true;
}

void BaseSystem::hideOverlay() {
	_overlayVisible = false;
}

void BaseSystem::clearOverlay() {
	for (uint32 &p : _overlay)
		p = 0;
}

bool BaseSystem::showMouse(bool visible) {
	bool last = _cursorVisible;
	_cursorVisible = visible;
	return last;
}

void BaseSystem::setMousePos(int x, int y) {
	if (_screenW) {
		x = CLIP<int>(x, 0, (int)_screenW - 1);
		y = CLIP<int>(y, 0, (int)_screenH - 1);
	}
	_mouseX = x;
	_mouseY = y;
}

void BaseSystem::warpMouse(int x, int y) {
	setMousePos(x, y);
}

bool BaseSystem::lockMouse(bool lock) {
	bool last = _mouseLocked;
	_mouseLocked = lock;
	return last;
}

void BaseSystem::setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
                                bool dontScale, const Graphics::PixelFormat *format, const byte *mask) {
	(void)dontScale;
	Common::StackLock lock(_mutex);
	_cursorFormat = format ? *format : Graphics::PixelFormat::createFormatCLUT8();
	if (_cursorFormat.bytesPerPixel != 1 && _cursorFormat.bytesPerPixel != 2 && _cursorFormat.bytesPerPixel != 4) {
		warning("setMouseCursor: unsupported cursor format %s", _cursorFormat.toString().c_str());
		w = h = 0;
	}
	if (!buf)
		w = h = 0;
	_cursorW = w;
	_cursorH = h;
	_cursorHotX = hotspotX;
	_cursorHotY = hotspotY;
	_cursorKey = keycolor;
	_cursor.clear();
	_cursorMask.clear();
	if (w && h) {
		_cursor = Common::Array<byte>((const byte *)buf, w * h * _cursorFormat.bytesPerPixel);
		if (mask)
			_cursorMask = Common::Array<byte>(mask, w * h);
	}
}

void BaseSystem::setCursorPalette(const byte *colors, uint start, uint num) {
	if (start >= 256)
		return;
	num = MIN(num, 256 - start);
	memcpy(_cursorPalette + start * 3, colors, num * 3);
	_cursorPaletteEnabled = true;
}

void BaseSystem::composeFrame(RGBFrame &frame) const {
	Common::StackLock lock(_mutex);
	const int w = (int)_screenW, h = (int)_screenH;
	frame.width = w;
	frame.height = h;
	frame.rgb.clear();
	frame.rgb.resize(w * h * 3, 0);
	frame.palette = Common::Array<byte>(_palette.data(), 256 * 3);
	if (!w || !h)
		return;

	const uint bpp = _screenFormat.bytesPerPixel;
	const byte *pal = _palette.data();
	for (int y = 0; y < h; ++y) {
		int sy = y - _shakeY;
		if (sy < 0 || sy >= h)
			continue;
		byte *out = &frame.rgb[(uint32)(y * w) * 3];
		for (int x = 0; x < w; ++x, out += 3) {
			int sx = x - _shakeX;
			if (sx < 0 || sx >= w)
				continue;
			uint32 c = readPixel(&_screen[(sy * w + sx) * bpp], bpp);
			if (bpp == 1) {
				out[0] = pal[c * 3];
				out[1] = pal[c * 3 + 1];
				out[2] = pal[c * 3 + 2];
			} else {
				_screenFormat.colorToRGB(c, out[0], out[1], out[2]);
			}
		}
	}

	if (_overlayVisible) {
		for (int i = 0; i < w * h; ++i) {
			uint32 c = _overlay[i];
			uint32 a = c >> 24;
			if (!a)
				continue;
			byte *out = &frame.rgb[(uint32)i * 3];
			const uint32 comp[3] = { (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF };
			for (int k = 0; k < 3; ++k)
				out[k] = (byte)((comp[k] * a + out[k] * (255 - a) + 127) / 255);
		}
	}

	if (_cursorVisible && _cursorW && _cursorH) {
		const uint cbpp = _cursorFormat.bytesPerPixel;
		const byte *cpal = _cursorPaletteEnabled ? _cursorPalette : pal;
		for (uint cy = 0; cy < _cursorH; ++cy) {
			int y = _mouseY - _cursorHotY + (int)cy;
			if (y < 0 || y >= h)
				continue;
			for (uint cx = 0; cx < _cursorW; ++cx) {
				int x = _mouseX - _cursorHotX + (int)cx;
				if (x < 0 || x >= w)
					continue;
				uint idx = cy * _cursorW + cx;
				uint32 c = readPixel(&_cursor[idx * cbpp], cbpp);
				if (!_cursorMask.empty() ? _cursorMask[idx] == 0 : c == _cursorKey)
					continue;
				byte *out = &frame.rgb[(uint32)(y * w + x) * 3];
				if (cbpp == 1) {
					out[0] = cpal[c * 3];
					out[1] = cpal[c * 3 + 1];
					out[2] = cpal[c * 3 + 2];
				} else {
					_cursorFormat.colorToRGB(c, out[0], out[1], out[2]);
				}
			}
		}
	}
}

void BaseSystem::presentFrame() {
	Common::StackLock lock(_mutex);
	composeFrame(_lastFrame);
}

// --- Tool windows ---

void BaseSystem::setImGuiCallbacks(const ImGuiCallbacks &callbacks) {
	if (callbacks.empty()) {
		if (_imGuiHost) {
			_imGuiHost->setCallbacks(callbacks);
			_imGuiHost.reset();
		}
		return;
	}
	if (!_imGuiHost) {
		ImGuiHost::Factory factory = ImGuiHost::factory();
		if (!factory) {
			warning("No tool-window library is loaded; the tool windows are not shown");
			return;
		}
		_imGuiHost.reset(factory(*this));
		if (!_imGuiHost)
			return;
	}
	_imGuiHost->setCallbacks(callbacks);
}

void *BaseSystem::getImGuiTexture(const Graphics::Surface &surface, const byte *palette, int paletteCount) {
	return _imGuiHost ? _imGuiHost->makeTexture(surface, palette, paletteCount) : nullptr;
}

} // End of namespace Backends
