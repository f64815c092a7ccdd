#include "backends/base/base-system.h"
#include "common/savefile.h"
#include "common/textconsole.h"

#include "graphics/conversion.h"
#include "graphics/surface.h"
#include "graphics/opengl/context.h"
#include "common/cpu-features.h"

#include <ctime>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

// The most pixels a row of a block converted at once takes beside its own changed ones.
const int kBlockSlack = 16;

// A palette change of this many entries or more converts the whole frame.
const int kMostEntries = 224;

// Each of the 256 palette entries as the frame's 0x00RRGGBB value.
void buildColourTable(const byte *palette, uint32 *table) {
	for (int i = 0; i < 256; ++i, palette += 3)
		table[i] = ((uint32)palette[0] << 16) | ((uint32)palette[1] << 8) | palette[2];
}

Graphics::PixelFormat xrgb32() { return Graphics::PixelFormat(4, 8, 8, 8, 0, 16, 8, 0, 0); }

// n 8-bit pixels through the colour table, in the vector steps where the processor has them.
void convertRow8(const byte *src, uint32 *dst, int n, const Graphics::ClutRowTable &clut) {
	Graphics::clutRowTo32((byte *)dst, src, n, clut, true);
}

} // End of anonymous namespace

void BasePaletteManager::setPalette(const byte *colors, uint start, uint num) {
	if (start >= 256)
		return;
	num = MIN(num, 256 - start);
	if (memcmp(_colors + start * 3, colors, num * 3) == 0)
		return;
	memcpy(_colors + start * 3, colors, num * 3);
	++_changes;
}

void BasePaletteManager::grabPalette(byte *colors, uint start, uint num) const {
	if (start >= 256)
		return;
	num = MIN(num, 256 - start);
	memcpy(colors, _colors + start * 3, num * 3);
}

uint32 RGBFrame::pixel(int x, int y) const {
	if (x < 0 || y < 0 || x >= width || y >= height || pixels.size() < (uint32)(width * height))
		return 0;
	return pixels[(uint32)(y * width + x)] & 0xFFFFFF;
}

namespace {

// n packed 0x..RRGGBB values as R, G, B bytes.
Common::Array<byte> packedToRGB24(const uint32 *src, uint32 n) {
	Common::Array<byte> rgb(n * 3);
	byte *dst = rgb.data();
	for (uint32 i = 0; i < n; ++i, dst += 3) {
		const uint32 c = src[i];
		dst[0] = (byte)(c >> 16);
		dst[1] = (byte)(c >> 8);
		dst[2] = (byte)c;
	}
	return rgb;
}

} // End of anonymous namespace

Common::Array<byte> RGBFrame::toRGB24() const {
	return packedToRGB24(pixels.data(), MIN<uint32>(pixels.size(), (uint32)(MAX(width, 0) * MAX(height, 0))));
}

void RGBFrame::fromRGB24(const byte *rgb, int w, int h) {
	width = w;
	height = h;
	const uint32 n = (uint32)(w * h);
	pixels.resize(n);
	for (uint32 i = 0; i < n; ++i, rgb += 3)
		pixels[i] = ((uint32)rgb[0] << 16) | ((uint32)rgb[1] << 8) | rgb[2];
}

BaseSystem::BaseSystem()
	: _screenW(0), _screenH(0), _shakeX(0), _shakeY(0), _overlayVisible(false),
	  _cursorVisible(false), _cursorW(0), _cursorH(0), _cursorHotX(0), _cursorHotY(0), _cursorKey(0),
	  _cursorPaletteEnabled(false), _mouseX(0), _mouseY(0), _mouseLocked(false), _fullscreen(false),
	  _aspectCorrection(false), _eventManager(nullptr), _timerManager(nullptr), _mixer(nullptr),
	  _anyDirty(false), _allDirty(true), _cursorChanged(false), _frameClutValid(false),
	  _frameShakeX(0), _frameShakeY(0), _frameOverlay(false), _presentedTop(0), _presentedBottom(0) {
	memset(_cursorPalette, 0, sizeof(_cursorPalette));
	memset(_cursorClut, 0, sizeof(_cursorClut));
	memset(_framePalette, 0, sizeof(_framePalette));
	memset(&_frameClut, 0, sizeof(_frameClut));
}

BaseSystem::~BaseSystem() {
}

bool BaseSystem::hasFeature(Feature f) {
	return f == kFeatureCursorPalette || f == kFeatureFullscreenMode || f == kFeatureAspectRatioCorrection;
}

void BaseSystem::setFeatureState(Feature f, bool enable) {
	switch (f) {
	case kFeatureCursorPalette:
		if (_cursorPaletteEnabled != enable)
			_cursorChanged = true;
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
	buildComponentTables();
	_screen.clear();
	_screen.resize(width * height * fmt.bytesPerPixel, 0);
	_overlay.clear();
	_overlay.resize(width * height, 0);
	_shakeX = _shakeY = 0;
	_dirtyRows.clear();
	_dirtyRows.resize(height, 0);
	_rowSpans.clear();
	_rowSpans.resize(height * 2, 0);
	_copySpans.clear();
	_copySpans.resize(height * 2, 0);
	_anyDirty = false;
	_dirtyTop = _dirtyBottom = 0;
	_blockCount = 0;
	markAll();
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
	const int n = (x1 - x0) * (int)bpp;
	if (_allDirty) {
		// The next frame converts every row: nothing to compare.
		for (int row = y0; row < y1; ++row, src += pitch)
			memmove(&_screen[((size_t)row * _screenW + x0) * bpp], src, (size_t)n);
		return;
	}
	// A row not marked holds what the last frame shows, so comparing what comes with what is
	// there finds what the next frame must convert: nothing for bytes written again as they
	// were (a game that copies its whole screen every frame mostly copies the same rows again),
	// and otherwise only the pixels from the first to the last changed byte, added to those
	// already changed since the last frame.
	// Bytes to pixels: 1, 2 or 4 bytes a pixel.
	const int shift = bpp == 4 ? 2 : (int)bpp - 1;
	uint16 *spans = _copySpans.data();
	const int rows = y1 - y0;
	Graphics::ChangedBox box;
	Graphics::copyChangedRows(&_screen[((size_t)y0 * _screenW + x0) * bpp], (int)screenPitch(), src, pitch, n, rows, spans,
	                          box);
	if (box.top == box.bottom)
		return;
	const int top = box.top, bottom = box.bottom, first = box.first, end = box.end, changed = box.bytes;
	const int left = x0 + (first >> shift), right = x0 + ((end + (int)bpp - 1) >> shift);
	// Kept as one block when its rows convert on average at most kBlockSlack pixels each that
	// they did not change (a sprite moved, a box redrawn).
	if (_blockCount < kMostBlocks && (right - left - kBlockSlack) * (bottom - top) <= (changed >> shift)) {
		_blocks[_blockCount++] = Common::Rect((int16)left, (int16)(y0 + top), (int16)right, (int16)(y0 + bottom));
		return;
	}
	for (int i = top; i < bottom; ++i) {
		const int f = spans[2 * i], e = spans[2 * i + 1];
		if (f != e)
			markColumns(y0 + i, x0 + (f >> shift), x0 + ((e + (int)bpp - 1) >> shift));
	}
	_anyDirty = true;
	widenDirtyBand(y0 + top, y0 + bottom);
}

Graphics::Surface *BaseSystem::lockScreen() {
	Common::StackLock lock(_mutex);
	if (!_lockedSurface)
		_lockedSurface.reset(new Graphics::Surface());
	// A view over the screen's own pixels: the surface never owns them.
	_lockedSurface->w = (int16)_screenW;
	_lockedSurface->h = (int16)_screenH;
	_lockedSurface->pitch = (int32)screenPitch();
	_lockedSurface->pixels = _screen.data();
	_lockedSurface->format = _screenFormat;
	// The caller may write anywhere on it.
	markAll();
	return _lockedSurface.get();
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
	markRect(c);
	for (int y = c.top; y < c.bottom; ++y) {
		byte *p = &_screen[(y * _screenW + c.left) * bpp];
		if (bpp == 1) {
			memset(p, (byte)col, c.width());
			continue;
		}
		for (int x = c.left; x < c.right; ++x, p += bpp)
			writePixel(p, bpp, col);
	}
}

void BaseSystem::setShakePos(int shakeXOffset, int shakeYOffset) {
	_shakeX = shakeXOffset;
	_shakeY = shakeYOffset;
}

bool BaseSystem::grabScreenRGB(Common::Array<byte> &rgb, int &w, int &h) {
	struct Copy {
		Common::Array<byte> &rgb;
		int &w, &h;
	} copy = {rgb, w, h};
	return lendScreenXRGB(
	    [](void *ctx, const uint32 *pixels, int fw, int fh) {
		    Copy &c = *(Copy *)ctx;
		    c.rgb = packedToRGB24(pixels, (uint32)(fw * fh));
		    c.w = fw;
		    c.h = fh;
	    },
	    &copy);
}

bool BaseSystem::lendScreenXRGB(void (*fn)(void *ctx, const uint32 *pixels, int w, int h), void *ctx) {
	Common::StackLock lock(_mutex);
	if (_lastFrame.width == 0) {
		// Nothing presented yet: take the picture as it stands.
		if (_screenW == 0)
			return false;
		RGBFrame f;
		composeFrame(f);
		fn(ctx, f.pixels.data(), f.width, f.height);
		return true;
	}
	if (_lastFrame.pixels.size() < (uint32)(_lastFrame.width * _lastFrame.height))
		return false;
	fn(ctx, _lastFrame.pixels.data(), _lastFrame.width, _lastFrame.height);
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
	_cursorChanged = true;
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
	buildColourTable(_cursorPalette, _cursorClut);
	_cursorPaletteEnabled = true;
	_cursorChanged = true;
}

Common::Rect BaseSystem::cursorRect() const {
	if (!_cursorVisible || !_cursorW || !_cursorH || !_screenW)
		return Common::Rect();
	Common::Rect r((int16)(_mouseX - _cursorHotX), (int16)(_mouseY - _cursorHotY),
	               (int16)(_mouseX - _cursorHotX + (int)_cursorW), (int16)(_mouseY - _cursorHotY + (int)_cursorH));
	r.clip(Common::Rect((int16)_screenW, (int16)_screenH));
	return r.isEmpty() ? Common::Rect() : r;
}

BaseSystem::Row16Component::Row16Component(uint shift, uint bits)
    : shift((uint16)shift), mask((uint16)((1u << bits) - 1)), up((uint16)(8 - bits)), bits((uint16)bits) {}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// A component of 16-bit pixels in 32 lanes expanded to 8 bits, as convertRow16's vector steps do.
struct WideExpand {
	int left;
	uint16 top, times;
	explicit WideExpand(uint shift, uint bits, uint mask)
	    : left((int)(16 - shift - bits)), top((uint16)(mask << (16 - bits))), times((uint16)(256 + (1u << (8 - bits)))) {}
};

__attribute__((target("avx512f,avx512bw"))) inline __m512i expandWide(__m512i v, const WideExpand &e, __m512i top,
                                                                     __m512i times) {
	return _mm512_mulhi_epu16(_mm512_and_si512(_mm512_sll_epi16(v, _mm_cvtsi32_si128(e.left)), top), times);
}

__attribute__((target("avx512f,avx512bw"))) void convertRow16Avx512(const byte *src, uint32 *dst, int n,
                                                                    const WideExpand *parts) {
	const __m512i rTop = _mm512_set1_epi16((short)parts[0].top), rTimes = _mm512_set1_epi16((short)parts[0].times);
	const __m512i gTop = _mm512_set1_epi16((short)parts[1].top), gTimes = _mm512_set1_epi16((short)parts[1].times);
	const __m512i bTop = _mm512_set1_epi16((short)parts[2].top), bTimes = _mm512_set1_epi16((short)parts[2].times);
	// Pixel i of a step is the 32-bit value high[i] << 16 | low[i], its halves in memory order.
	alignas(64) uint16 firstOrder[32], secondOrder[32];
	for (int i = 0; i < 16; ++i) {
		firstOrder[2 * i] = (uint16)i;
		firstOrder[2 * i + 1] = (uint16)(32 + i);
		secondOrder[2 * i] = (uint16)(16 + i);
		secondOrder[2 * i + 1] = (uint16)(48 + i);
	}
	const __m512i first = _mm512_load_si512((const void *)firstOrder), second = _mm512_load_si512((const void *)secondOrder);
	for (int x = 0; x < n; x += 32) {
		const int left = n - x;
		const __m512i v = left >= 32 ? _mm512_loadu_si512((const void *)(src + 2 * x))
		                             : _mm512_maskz_loadu_epi16((__mmask32)((1ull << left) - 1), (const void *)(src + 2 * x));
		const __m512i high = expandWide(v, parts[0], rTop, rTimes);
		const __m512i low = _mm512_or_si512(_mm512_slli_epi16(expandWide(v, parts[1], gTop, gTimes), 8),
		                                    expandWide(v, parts[2], bTop, bTimes));
		const __m512i a = _mm512_permutex2var_epi16(low, first, high), b = _mm512_permutex2var_epi16(low, second, high);
		if (left >= 32) {
			_mm512_storeu_si512((void *)(dst + x), a);
			_mm512_storeu_si512((void *)(dst + x + 16), b);
			continue;
		}
		_mm512_mask_storeu_epi32((void *)(dst + x), (__mmask16)(left >= 16 ? 0xFFFF : (1u << left) - 1), a);
		if (left > 16)
			_mm512_mask_storeu_epi32((void *)(dst + x + 16), (__mmask16)((1u << (left - 16)) - 1), b);
	}
}

} // End of anonymous namespace
#endif

bool BaseSystem::convertRow16Wide(const byte *src, uint32 *dst, int n, const Row16 &layout) {
#if defined(__x86_64__) && defined(__GNUC__)
	static const bool available = TAVRINO_CPU_SUPPORTS("avx512f") && TAVRINO_CPU_SUPPORTS("avx512bw");
	if (!available)
		return false;
	const WideExpand parts[3] = { WideExpand(layout.r.shift, layout.r.bits, layout.r.mask),
	                              WideExpand(layout.g.shift, layout.g.bits, layout.g.mask),
	                              WideExpand(layout.b.shift, layout.b.bits, layout.b.mask) };
	convertRow16Avx512(src, dst, n, parts);
	return true;
#else
	(void)src;
	(void)dst;
	(void)n;
	(void)layout;
	return false;
#endif
}

void BaseSystem::convertRow16(const byte *src, uint32 *dst, int n, const Row16 &layout, const uint32 *table) {
	if (n >= 32 && convertRow16Wide(src, dst, n, layout))
		return;
	typedef uint16 Lanes8 __attribute__((vector_size(16)));
	// A component expanded to 8 bits by repeating its top bits (once is enough for 4 bits or
	// more); its layout held in locals, which the stores into dst cannot change.
#if defined(__SSE2__)
	// The component moved to the top of its lane and multiplied by 2^8 + 2^(8 - bits): the high
	// half of the product is the component followed by its own top bits, in one step.
	struct Expand {
		uint left;
		Lanes8 mask, factor;
		explicit Expand(const Row16Component &c) : left(16 - c.shift - c.bits) {
			const uint16 top = (uint16)(c.mask << (16 - c.bits)), times = (uint16)(256 + (1u << (8 - c.bits)));
			mask = Lanes8{ top, top, top, top, top, top, top, top };
			factor = Lanes8{ times, times, times, times, times, times, times, times };
		}
		Lanes8 of(Lanes8 v) const {
			return (Lanes8)_mm_mulhi_epu16((__m128i)((v << left) & mask), (__m128i)factor);
		}
	};
#else
	struct Expand {
		uint shift, up, bits;
		Lanes8 mask;
		explicit Expand(const Row16Component &c) : shift(c.shift), up(c.up), bits(c.bits), mask(Lanes8{} + c.mask) {}
		Lanes8 of(Lanes8 v) const {
			const Lanes8 t = ((v >> shift) & mask) << up;
			return t | (t >> bits);
		}
	};
#endif
	const Expand r(layout.r), g(layout.g), b(layout.b);
	int x = 0;
	for (; x + 8 <= n; x += 8) {
		Lanes8 v;
		memcpy(&v, src + 2 * x, 16);
		const Lanes8 low = (g.of(v) << 8) | b.of(v), high = r.of(v);
		// Each frame pixel is the 32-bit value high << 16 | low, its halves in memory order.
#ifdef TAVRINO_BIG_ENDIAN
		const Lanes8 first = __builtin_shufflevector(low, high, 8, 0, 9, 1, 10, 2, 11, 3);
		const Lanes8 second = __builtin_shufflevector(low, high, 12, 4, 13, 5, 14, 6, 15, 7);
#else
		const Lanes8 first = __builtin_shufflevector(low, high, 0, 8, 1, 9, 2, 10, 3, 11);
		const Lanes8 second = __builtin_shufflevector(low, high, 4, 12, 5, 13, 6, 14, 7, 15);
#endif
		memcpy(dst + x, &first, 16);
		memcpy(dst + x + 4, &second, 16);
	}
	for (; x < n; ++x) {
		uint16 v;
		memcpy(&v, src + 2 * x, 2);
		if (table) {
			dst[x] = table[v];
			continue;
		}
		const Row16Component *parts[3] = { &layout.r, &layout.g, &layout.b };
		uint32 out = 0;
		for (int k = 0; k < 3; ++k) {
			const uint32 t = (uint32)((v >> parts[k]->shift) & parts[k]->mask) << parts[k]->up;
			out |= (t | (t >> parts[k]->bits)) << (16 - 8 * k);
		}
		dst[x] = out;
	}
}

void BaseSystem::markRect(const Common::Rect &r) {
	for (int y = r.top; y < r.bottom; ++y)
		markColumns(y, r.left, r.right);
	_anyDirty = true;
	widenDirtyBand(r.top, r.bottom);
}

void BaseSystem::buildComponentTables() {
	// A 32-bit screen whose components are whole bytes has each moved to its place in the frame's
	// pixel, its alpha byte left out.
	_byteComponents = _byteMoves.set(_screenFormat);
	if (_screenFormat.bytesPerPixel == 1)
		return;
	const uint rShift = _screenFormat.rShift, gShift = _screenFormat.gShift, bShift = _screenFormat.bShift;
	const uint32 rMask = (1u << _screenFormat.rBits()) - 1, gMask = (1u << _screenFormat.gBits()) - 1,
	             bMask = (1u << _screenFormat.bBits()) - 1;
	for (uint32 v = 0; v < 256; ++v) {
		byte r, g, b;
		_screenFormat.colorToRGB((v & rMask) << rShift | (v & gMask) << gShift | (v & bMask) << bShift, r, g, b);
		_componentTables.r[v] = (uint32)r << 16;
		_componentTables.g[v] = (uint32)g << 8;
		_componentTables.b[v] = b;
	}
	// A 16-bit screen whose components have 4 to 8 bits each is converted eight pixels at a time
	// in vector lanes (checked once against the component tables for all 65536 values); any
	// other takes one look-up a pixel in a table of every value (256 KB).
	_wideTable.clear();
	_vectorRow16 = false;
	if (_screenFormat.bytesPerPixel == 2) {
		Common::Array<uint32> all(65536);
		for (uint32 v = 0; v < 65536; ++v)
			all[v] = _componentTables.r[(v >> rShift) & rMask] | _componentTables.g[(v >> gShift) & gMask] |
			         _componentTables.b[(v >> bShift) & bMask];
		const uint rBits = _screenFormat.rBits(), gBits = _screenFormat.gBits(), bBits = _screenFormat.bBits();
		if (rBits >= 4 && rBits <= 8 && gBits >= 4 && gBits <= 8 && bBits >= 4 && bBits <= 8) {
			_row16.r = Row16Component(rShift, rBits);
			_row16.g = Row16Component(gShift, gBits);
			_row16.b = Row16Component(bShift, bBits);
			Common::Array<uint16> values(65536);
			for (uint32 v = 0; v < 65536; ++v)
				values[v] = (uint16)v;
			Common::Array<uint32> converted(65536);
			convertRow16((const byte *)values.data(), converted.data(), 65536, _row16, all.data());
			_vectorRow16 = converted == all;
		}
		if (!_vectorRow16)
			_wideTable.swap(all);
	}
}

void BaseSystem::convertPixels(const byte *src, uint32 *dst, int n, const Graphics::ClutRowTable &clut) const {
	const uint bpp = _screenFormat.bytesPerPixel;
	if (bpp == 1) {
		convertRow8(src, dst, n, clut);
	} else if (_byteComponents) {
		Graphics::byteComponentsTo32(dst, src, n, _byteMoves, true);
	} else if (bpp == 2 && _vectorRow16) {
		convertRow16(src, dst, n, _row16, nullptr);
	} else if (bpp == 2) {
		const uint32 *table = _wideTable.data();
		for (int x = 0; x < n; ++x, src += 2) {
			uint16 v;
			memcpy(&v, src, 2);
			dst[x] = table[v];
		}
	} else {
		const ComponentTables &expanded = _componentTables;
		const uint rShift = _screenFormat.rShift, gShift = _screenFormat.gShift, bShift = _screenFormat.bShift;
		const uint32 rMask = (1u << _screenFormat.rBits()) - 1, gMask = (1u << _screenFormat.gBits()) - 1,
		             bMask = (1u << _screenFormat.bBits()) - 1;
		for (int x = 0; x < n; ++x, src += bpp) {
			const uint32 v = readPixel(src, bpp);
			dst[x] = expanded.r[(v >> rShift) & rMask] | expanded.g[(v >> gShift) & gMask] | expanded.b[(v >> bShift) & bMask];
		}
	}
}

void BaseSystem::convertColumns(int y0, int y1, int x0, int x1) {
	const uint bpp = _screenFormat.bytesPerPixel;
	const size_t w = _screenW;
	const byte *src = &_screen[((size_t)y0 * w + x0) * bpp];
	uint32 *dst = &_lastFrame.pixels[(uint32)(y0 * w + x0)];
	if (bpp == 1) {
		Graphics::clutBlockTo32((byte *)dst, src, (int)w * 4, (int)w, x1 - x0, y1 - y0, _frameClut, true);
		return;
	}
	for (int y = y0; y < y1; ++y, src += w * bpp, dst += w)
		convertPixels(src, dst, x1 - x0, _frameClut);
}

void BaseSystem::convertRows(RGBFrame &frame, const Graphics::ClutRowTable &clut, int y0, int y1) const {
	const int w = (int)_screenW, h = (int)_screenH;
	const uint bpp = _screenFormat.bytesPerPixel;
	if (!_shakeX && !_shakeY) {
		// Rows are packed in the screen and in the frame alike: the rows are one run of pixels.
		convertPixels(&_screen[(size_t)y0 * w * bpp], &frame.pixels[(uint32)y0 * w], (y1 - y0) * w, clut);
		return;
	}
	// The columns the shaken screen covers: output x takes screen x - shakeX.
	const int x0 = CLIP(_shakeX, 0, w), x1 = CLIP(w + _shakeX, 0, w);
	for (int y = y0; y < y1; ++y) {
		uint32 *out = &frame.pixels[(uint32)y * w];
		const int sy = y - _shakeY;
		if (sy < 0 || sy >= h || x0 >= x1) {
			memset(out, 0, (size_t)w * 4);
			continue;
		}
		if (x0 > 0)
			memset(out, 0, (size_t)x0 * 4);
		if (x1 < w)
			memset(out + x1, 0, (size_t)(w - x1) * 4);
		convertPixels(&_screen[((uint32)sy * w + (x0 - _shakeX)) * bpp], out + x0, x1 - x0, clut);
	}
}

void BaseSystem::blendOverlay(RGBFrame &frame) const {
	const uint32 n = (uint32)(_screenW * _screenH);
	for (uint32 i = 0; i < n; ++i) {
		const uint32 c = _overlay[i];
		const uint32 a = c >> 24;
		if (!a)
			continue;
		const uint32 d = frame.pixels[i];
		uint32 v = 0;
		for (int shift = 16; shift >= 0; shift -= 8) {
			const uint32 fg = (c >> shift) & 0xFF, bg = (d >> shift) & 0xFF;
			v |= ((fg * a + bg * (255 - a) + 127) / 255) << shift;
		}
		frame.pixels[i] = v;
	}
}

void BaseSystem::drawCursor(RGBFrame &frame, const uint32 *screenClut) const {
	const Common::Rect r = cursorRect();
	if (r.isEmpty())
		return;
	const uint cbpp = _cursorFormat.bytesPerPixel;
	const uint32 *clut = cbpp == 1 && _cursorPaletteEnabled ? _cursorClut : screenClut;
	const int left = _mouseX - _cursorHotX, top = _mouseY - _cursorHotY, n = r.width();
	const bool masked = !_cursorMask.empty();
	// Held apart: the frame's stores may not change them.
	const uint32 key = _cursorKey, screenW = _screenW, cursorW = _cursorW;
	const Graphics::PixelFormat format = _cursorFormat;
	for (int y = r.top; y < r.bottom; ++y) {
		uint32 *out = &frame.pixels[(uint32)y * screenW + (uint32)r.left];
		// The cursor's pixel under the row's first covered one.
		const uint first = (uint)(y - top) * cursorW + (uint)(r.left - left);
		const byte *mask = masked ? &_cursorMask[first] : nullptr;
		const byte *src = &_cursor[first * cbpp];
		if (cbpp == 1 && masked) {
			for (int x = 0; x < n; ++x)
				if (mask[x])
					out[x] = clut[src[x]];
			continue;
		}
		if (cbpp == 1) {
			for (int x = 0; x < n; ++x)
				if (src[x] != key)
					out[x] = clut[src[x]];
			continue;
		}
		for (int x = 0; x < n; ++x, src += cbpp) {
			const uint32 c = readPixel(src, cbpp);
			if (masked ? mask[x] == 0 : c == key)
				continue;
			byte cr, cg, cb;
			format.colorToRGB(c, cr, cg, cb);
			out[x] = ((uint32)cr << 16) | ((uint32)cg << 8) | cb;
		}
	}
}

void BaseSystem::composeFrame(RGBFrame &frame) const {
	Common::StackLock lock(_mutex);
	const int w = (int)_screenW, h = (int)_screenH;
	frame.width = w;
	frame.height = h;
	frame.pixels.resize((uint32)(w * h));
	frame.palette = Common::Array<byte>(_palette.data(), 256 * 3);
	if (!w || !h)
		return;
	uint32 values[256];
	buildColourTable(_palette.data(), values);
	Graphics::ClutRowTable clut;
	clut.set(values);
	convertRows(frame, clut, 0, h);
	if (_overlayVisible)
		blendOverlay(frame);
	drawCursor(frame, clut.map);
}

bool BaseSystem::copyOpenGLFrame(OpenGL::Context &context) {
	if (!context.readPixels(_glPixels))
		return false;
	const int w = context.width(), h = context.height();
	_glRows.resize((uint)(w * h));
	for (uint i = 0; i < _glRows.size(); i++) {
		const byte *p = &_glPixels[i * 4];
		_glRows[i] = _screenFormat.ARGBToColor(255, p[0], p[1], p[2]);
	}
	copyRectToScreen(_glRows.data(), w * 4, 0, 0, w, h);
	return true;
}

// A 32-bit time wraps to 1901 in January 2038; the build asks the C library for 64-bit ones.
static_assert(sizeof(time_t) >= 8, "dates past 2038 need a 64-bit time_t (_TIME_BITS=64)");

void BaseSystem::timeDateAt(TimeDate &td, int64 seconds, bool utc) {
	const time_t t = (time_t)seconds;
	struct tm tmv;
	if (utc)
		gmtime_r(&t, &tmv);
	else
		localtime_r(&t, &tmv);
	td.tm_sec = tmv.tm_sec;
	td.tm_min = tmv.tm_min;
	td.tm_hour = tmv.tm_hour;
	td.tm_mday = tmv.tm_mday;
	td.tm_mon = tmv.tm_mon;
	td.tm_year = tmv.tm_year;
	td.tm_wday = tmv.tm_wday;
}

void BaseSystem::presentFrame() {
	Common::StackLock lock(_mutex);
	const int w = (int)_screenW, h = (int)_screenH;
	_presentedTop = _presentedBottom = 0;
	if (!w || !h) {
		_lastFrame.width = _lastFrame.height = 0;
		_lastFrame.pixels.clear();
		return;
	}

	// Nothing written, the palette, shake, overlay and cursor as the frame shows them: the frame
	// stays as it is.
	if (!_allDirty && !_anyDirty && !_blockCount && !_cursorChanged && _frameClutValid &&
	    _palette.changes() == _framePaletteChanges && !(_shakeX | _shakeY | _frameShakeX | _frameShakeY) &&
	    !_overlayVisible && !_frameOverlay && _lastFrame.width == w && _lastFrame.height == h && cursorRect() == _frameCursor)
		return;

	bool all = _allDirty || _lastFrame.width != w || _lastFrame.height != h || _shakeX || _shakeY ||
	           _frameShakeX != _shakeX || _frameShakeY != _shakeY || _overlayVisible || _frameOverlay;
	const bool eightBit = _screenFormat.bytesPerPixel == 1;
	// An 8-bit screen shows a palette change only in the pixels that show a changed colour; any
	// other screen, and the first palette, is converted whole.
	bool paletteChanged = false;
	Graphics::ClutEntrySet changedColours;
	if (!_frameClutValid ||
	    (_palette.changes() != _framePaletteChanges && memcmp(_framePalette, _palette.data(), sizeof(_framePalette)) != 0)) {
		uint32 values[256];
		buildColourTable(_palette.data(), values);
		_frameClut.set(values);
		// A palette of one colour shows every pixel in it: filling the frame costs less than
		// looking for the pixels whose colour changed.
		if (_frameClutValid && eightBit && !_frameClut.uniform) {
			const byte *now = _palette.data();
			// Eight entries at a time, one by one only where those differ.
			byte changed[256];
			memset(changed, 0, sizeof(changed));
			int count = 0;
			for (int i = 0; i < 256; i += 8) {
				if (memcmp(&_framePalette[3 * i], &now[3 * i], 24) == 0)
					continue;
				for (int k = i; k < i + 8; ++k) {
					changed[k] = memcmp(&_framePalette[3 * k], &now[3 * k], 3) != 0;
					count += changed[k];
				}
			}
			// With nearly every entry changed (a fade), nearly every row shows one: converting
			// them all costs less than looking for them.
			if (count >= kMostEntries) {
				all = true;
			} else {
				changedColours.set(changed);
				paletteChanged = true;
			}
		} else {
			all = true;
		}
		memcpy(_framePalette, _palette.data(), sizeof(_framePalette));
		_frameClutValid = true;
		_lastFrame.palette.assign(_framePalette, _framePalette + sizeof(_framePalette));
	}
	_framePaletteChanges = _palette.changes();
	if (paletteChanged && !all) {
		// Of each row not to be converted whole, the columns from the first to the last pixel
		// that shows a changed colour join those to be converted.
		for (int y = 0; y < h; ++y) {
			if (_dirtyRows[y] == 1)
				continue;
			int first, end;
			Graphics::clutEntrySpan(&_screen[(size_t)y * w], w, changedColours, first, end, true);
			if (first == end)
				continue;
			markColumns(y, first, end);
			_anyDirty = true;
			widenDirtyBand(y, y + 1);
		}
	}
	// The rows the cursor covered show the screen again unless it stays as it was.
	const Common::Rect cursor = cursorRect();
	const bool cursorMoved = _cursorChanged || cursor != _frameCursor;
	if (cursorMoved && !_frameCursor.isEmpty())
		markRect(_frameCursor);

	bool cursorCovered = false;
	if (all) {
		_lastFrame.width = w;
		_lastFrame.height = h;
		_lastFrame.pixels.resize((uint32)(w * h));
		convertRows(_lastFrame, _frameClut, 0, h);
		_presentedTop = 0;
		_presentedBottom = h;
	} else if (_anyDirty || _blockCount) {
		int top = h, bottom = 0;
		for (int i = 0; i < _blockCount; ++i) {
			const Common::Rect &b = _blocks[i];
			convertColumns(b.top, b.bottom, b.left, b.right);
			top = MIN<int>(top, b.top);
			bottom = MAX<int>(bottom, b.bottom);
			if (b.top < cursor.bottom && b.bottom > cursor.top)
				cursorCovered = true;
		}
		for (int y = _dirtyTop; y < _dirtyBottom;) {
			if (!_dirtyRows[y]) {
				++y;
				continue;
			}
			int end = y + 1;
			if (_dirtyRows[y] == 2) {
				// The rows after it with about the same columns (a rectangle written, a sprite
				// moved) go with it as one block of the columns of them all: no row converts more
				// than kBlockSlack pixels it did not change, which show what they showed.
				int first = _rowSpans[2 * y], last = _rowSpans[2 * y + 1], narrowest = last - first;
				for (; end < _dirtyBottom && _dirtyRows[end] == 2; ++end) {
					const int f = MIN<int>(first, _rowSpans[2 * end]), l = MAX<int>(last, _rowSpans[2 * end + 1]);
					narrowest = MIN<int>(narrowest, _rowSpans[2 * end + 1] - _rowSpans[2 * end]);
					if (l - f > narrowest + kBlockSlack)
						break;
					first = f;
					last = l;
				}
				convertColumns(y, end, first, last);
			} else {
				while (end < _dirtyBottom && _dirtyRows[end] == 1)
					++end;
				convertRows(_lastFrame, _frameClut, y, end);
			}
			top = MIN(top, y);
			bottom = MAX(bottom, end);
			if (y < cursor.bottom && end > cursor.top)
				cursorCovered = true;
			y = end;
		}
		if (top < bottom) {
			_presentedTop = top;
			_presentedBottom = bottom;
		}
	}
	if (_overlayVisible)
		blendOverlay(_lastFrame);
	// Drawn again where it moved or changed, or where converted rows may have covered it;
	// otherwise the frame still shows it as it is.
	if (all || cursorMoved || cursorCovered || paletteChanged || _overlayVisible)
		drawCursor(_lastFrame, _frameClut.map);
	// A palette change may have changed the cursor's colours.
	if ((cursorMoved || paletteChanged) && !cursor.isEmpty()) {
		if (_presentedTop == _presentedBottom) {
			_presentedTop = cursor.top;
			_presentedBottom = cursor.bottom;
		} else {
			_presentedTop = MIN<int>(_presentedTop, cursor.top);
			_presentedBottom = MAX<int>(_presentedBottom, cursor.bottom);
		}
	}

	if (_dirtyTop < _dirtyBottom)
		memset(&_dirtyRows[_dirtyTop], 0, _dirtyBottom - _dirtyTop);
	_dirtyTop = _dirtyBottom = 0;
	_blockCount = 0;
	_anyDirty = _allDirty = _cursorChanged = false;
	_frameShakeX = _shakeX;
	_frameShakeY = _shakeY;
	_frameOverlay = _overlayVisible;
	_frameCursor = cursor;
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
