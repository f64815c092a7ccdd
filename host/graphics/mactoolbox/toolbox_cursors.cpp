// The Toolbox's cursors, shown through the host's cursor manager.

#include "graphics/mactoolbox/toolbox.h"

#include "graphics/cursorman.h"

namespace Graphics {
namespace MacToolbox {

namespace {

Cursor makeArrow() {
	static const uint16 data[16] = {
		0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
		0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000
	};
	static const uint16 mask[16] = {
		0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80,
		0xFFC0, 0xFFE0, 0xFE00, 0xEF00, 0xCF00, 0x8780, 0x0780, 0x0380
	};
	Cursor c;
	for (int i = 0; i < 16; ++i) {
		c.data[i] = data[i];
		c.mask[i] = mask[i];
	}
	c.hotSpotV = 1;
	c.hotSpotH = 1;
	c.render();
	return c;
}

} // End of anonymous namespace

const Cursor &Toolbox::arrow() {
	static const Cursor a = makeArrow();
	return a;
}

void Toolbox::SetCursor(const Cursor &cursor) {
	Cursor c = cursor;
	c.render();
	// The cursor's own colours, whatever the screen's palette holds.
	byte palette[256 * 3];
	memset(palette, 0, sizeof(palette));
	for (int i = 0; i < 3; ++i)
		palette[Cursor::kWhite * 3 + i] = 255;
	CursorMan.replaceCursorPalette(palette, 0, 256);
	CursorMan.replaceCursor(c.pixels(), Cursor::kSize, Cursor::kSize, c.hotSpotH, c.hotSpotV, Cursor::kTransparent);
}

void Toolbox::InitCursor() {
	SetCursor(arrow());
	_cursorLevel = 0;
	CursorMan.showMouse(true);
}

void Toolbox::HideCursor() {
	--_cursorLevel;
	CursorMan.showMouse(false);
}

void Toolbox::ShowCursor() {
	if (_cursorLevel < 0)
		++_cursorLevel;
	CursorMan.showMouse(_cursorLevel == 0);
}

} // End of namespace MacToolbox
} // End of namespace Graphics
