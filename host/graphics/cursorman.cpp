/*
 * Every change edits a stack or flag first and then has passCursor() or passPalette() send the
 * whole top entry, so popping needs no record of what the system showed before. Both senders
 * return early while _locked is set or g_system is null, which leaves the stacks usable in either
 * state. Unlocking makes up for the calls held back by sending cursor, palette and visibility
 * once.
 */
#include "graphics/cursorman.h"
#include "common/system.h"

DEFINE_SINGLETON(Graphics::CursorManager);

namespace Graphics {

namespace {
// 11 x 16 arrow: 'X' outline (entry 0), '.' fill (entry 15), ' ' transparent (255).
const char *const kArrow[16] = {
	"X          ",
	"XX         ",
	"X.X        ",
	"X..X       ",
	"X...X      ",
	"X....X     ",
	"X.....X    ",
	"X......X   ",
	"X.......X  ",
	"X........X ",
	"X.....XXXXX",
	"X..X..X    ",
	"X.X X..X   ",
	"XX  X..X   ",
	"X    X..X  ",
	"     XXXX  ",
};
} // End of anonymous namespace

bool CursorManager::showMouse(bool visible) {
	bool old = _visible;
	// Recorded even while locked, because lock(false) passes this value on.
	_visible = visible;
	if (!_locked && g_system)
		g_system->showMouse(visible);
	return old;
}

CursorManager::Cursor CursorManager::makeCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
                                                bool dontScale, const PixelFormat *format, const byte *mask, uint32 scaleX,
                                                uint32 scaleY) {
	Cursor c;
	c.w = w;
	c.h = h;
	c.hotspotX = hotspotX;
	c.hotspotY = hotspotY;
	c.keycolor = keycolor;
	c.dontScale = dontScale;
	c.format = format ? *format : PixelFormat::createFormatCLUT8();
	c.scaleX = scaleX;
	c.scaleY = scaleY;
	// Widening w before the product keeps it from wrapping at 32 bits. An 11 x 16 cursor of 4-byte
	// pixels takes 704 bytes.
	size_t n = (size_t)w * h * c.format.bytesPerPixel;
	// A size without pixels gives, for 8-bit cursors with a key from 0 to 255, an image wholly of
	// the key colour, so nothing of it shows.
	if (buf && n)
		c.data.assign((const byte *)buf, (const byte *)buf + n);
	else
		c.data.assign(n, (byte)keycolor);
	if (mask && w && h) {
		c.mask.assign(mask, mask + (size_t)w * h);
		c.hasMask = true;
	}
	return c;
}

void CursorManager::passCursor() {
	if (_locked || !g_system)
		return;
	if (_cursors.empty()) {
		g_system->setMouseCursor(nullptr, 0, 0, 0, 0, 0);
		return;
	}
	const Cursor &c = _cursors.back();
	bool noScale = c.dontScale || c.scaleX != 0x10000 || c.scaleY != 0x10000;
	// These pointers lead into the top entry's own storage, which the next change to the stack may
	// free or move. A null format stands for 8-bit palette indices.
	g_system->setMouseCursor(c.data.empty() ? nullptr : c.data.data(), c.w, c.h, c.hotspotX, c.hotspotY, c.keycolor, noScale,
	                         c.format.isCLUT8() ? nullptr : &c.format, c.hasMask ? c.mask.data() : nullptr);
}

void CursorManager::passPalette() {
	if (_locked || !g_system)
		return;
	bool on = !_palettes.empty() && !_palettes.back().disabled;
	g_system->setFeatureState(OSystem::kFeatureCursorPalette, on);
	// An entry can be enabled yet hold no colours, as when disableCursorPalette(false) meets an
	// empty stack; then only the feature state is passed.
	if (on && _palettes.back().num)
		g_system->setCursorPalette(_palettes.back().colors.data(), _palettes.back().start, _palettes.back().num);
}

void CursorManager::pushCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor, bool dontScale,
                               const PixelFormat *format, const byte *mask, uint32 scaleX, uint32 scaleY) {
	_cursors.push_back(makeCursor(buf, w, h, hotspotX, hotspotY, keycolor, dontScale, format, mask, scaleX, scaleY));
	passCursor();
}

void CursorManager::popCursor() {
	if (_cursors.empty())
		return;
	_cursors.pop_back();
	passCursor();
}

void CursorManager::replaceCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor, bool dontScale,
                                  const PixelFormat *format, const byte *mask, uint32 scaleX, uint32 scaleY) {
	if (_cursors.empty()) {
		pushCursor(buf, w, h, hotspotX, hotspotY, keycolor, dontScale, format, mask, scaleX, scaleY);
		return;
	}
	// The new cursor is complete before the old top is overwritten, so buf may point at the pixels
	// of getTopCursor().
	_cursors.back() = makeCursor(buf, w, h, hotspotX, hotspotY, keycolor, dontScale, format, mask, scaleX, scaleY);
	passCursor();
}

void CursorManager::popAllCursors() {
	_cursors.clear();
	passCursor();
}

void CursorManager::reset() {
	// Must come first: while locked, the calls below would pass nothing on.
	_locked = false;
	_cursors.clear();
	_palettes.clear();
	passCursor();
	passPalette();
	showMouse(false);
}

void CursorManager::setDefaultArrowCursor(bool push) {
	// True colour, so the arrow looks the same whatever palette the game has set.
	const PixelFormat f = PixelFormat::createFormatRGBA32();
	uint32 pixels[16 * 11];
	for (int y = 0; y < 16; y++)
		for (int x = 0; x < 11; x++) {
			char c = kArrow[y][x];
			// Blank cells become 0, the key colour passed below, so black must have a non-zero
			// value in this format or the outline would vanish too. Row 2 gives black, white,
			// black and eight key pixels.
			pixels[y * 11 + x] = c == 'X' ? f.RGBToColor(0, 0, 0) : (c == '.' ? f.RGBToColor(255, 255, 255) : 0);
		}
	if (push)
		pushCursor(pixels, 11, 16, 0, 0, 0, false, &f);
	else
		replaceCursor(pixels, 11, 16, 0, 0, 0, false, &f);
}

bool CursorManager::isCursorPaletteDisabled() const {
	return _palettes.empty() || _palettes.back().disabled;
}

void CursorManager::disableCursorPalette(bool disable) {
	// The flag lives in an entry, so an empty stack gets one without colours; it counts in
	// getCursorPaletteCount() until popped.
	if (_palettes.empty())
		_palettes.push_back(CursorPalette());
	_palettes.back().disabled = disable;
	passPalette();
}

void CursorManager::pushCursorPalette(const byte *colors, uint start, uint num) {
	CursorPalette p;
	if (start > 256)
		start = 256;
	// Clamping start first keeps this unsigned subtraction from wrapping. Start 250 with num 10
	// leaves 6 colours (18 bytes); start 300 becomes 256 and leaves none.
	num = MIN(num, 256 - start);
	if (colors && num)
		p.colors.assign(colors, colors + num * 3);
	else
		num = 0;
	p.start = start;
	p.num = num;
	_palettes.push_back(p);
	passPalette();
}

void CursorManager::popCursorPalette() {
	if (_palettes.empty())
		return;
	_palettes.pop_back();
	passPalette();
}

void CursorManager::replaceCursorPalette(const byte *colors, uint start, uint num) {
	if (_palettes.empty()) {
		pushCursorPalette(colors, start, num);
		return;
	}
	// Popped directly, not through popCursorPalette(), so the palette below is not passed on in
	// between. The new entry starts enabled, whatever the old one was.
	_palettes.pop_back();
	pushCursorPalette(colors, start, num);
}

bool CursorManager::lock(bool locked) {
	bool old = _locked;
	_locked = locked;
	// The lock is a flag, not a count: one lock(false) ends any number of lock(true) calls. Nested
	// users should hand back the state returned to them.
	if (old && !locked) {
		passCursor();
		passPalette();
		if (g_system)
			g_system->showMouse(_visible);
	}
	return old;
}

} // End of namespace Graphics
