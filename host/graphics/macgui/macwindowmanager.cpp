/*
 * Owns the windows and the menu bar and paints them from back to front onto a screen that belongs
 * to the caller. Windows and bar hold a pointer back to the manager and take the pixel format,
 * black and white from it, so it must outlive their use. Events are offered to the menu bar alone.
 * The screen should be set before addMenu, because the bar takes its width from it at that moment.
 */
#include "graphics/macgui/macwindowmanager.h"

#include "graphics/cursorman.h"

namespace Graphics {

// The arrow's image (black) and mask (image and white outline), leftmost pixel in the high bit.
static const uint16 kArrowImage[16] = { 0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
	                                    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000 };
static const uint16 kArrowMask[16] = { 0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80,
	                                   0xFFC0, 0xFFE0, 0xFE00, 0xEF00, 0xCF00, 0x8780, 0x0780, 0x0380 };

MacWindowManager::MacWindowManager(uint32 mode, const MacPatterns *patterns, Common::Language language,
                                   const PixelFormat *format)
    : _mode(mode), _language(language), _format(format ? *format : PixelFormat::createFormatCLUT8()),
      _dialogBorder(MacWindowBorder::makeDialogBorder()), _patterns(patterns ? *patterns : makeMacPatterns()) {
	if (!(mode & kWMModeNoFonts))
		_fontManager.reset(new MacFontManager());
	if (_format.bytesPerPixel == 1) {
		_black = 255;
		_white = 0;
	} else {
		_black = _format.ARGBToColor(255, 0, 0, 0);
		_white = _format.ARGBToColor(255, 255, 255, 255);
	}
	// The arrow has its own 32-bit format, independent of the windows' format, so it is built with
	// its own black and white.
	const PixelFormat af = getArrowCursorFormat();
	const uint32 black = af.ARGBToColor(255, 0, 0, 0), white = af.ARGBToColor(255, 255, 255, 255);
	_arrow.resize(kArrowSize * kArrowSize * 4, 0);
	for (int y = 0; y < kArrowSize; y++) {
		for (int x = 0; x < kArrowSize; x++) {
			// Column 0 tests the highest bit. The image wins over the mask, and a pixel in neither
			// keeps 0, the key colour.
			const uint16 bit = (uint16)(0x8000 >> x);
			uint32 c = 0;
			if (kArrowImage[y] & bit)
				c = black;
			else if (kArrowMask[y] & bit)
				c = white;
			writePixelValue(&_arrow[(uint32)(y * kArrowSize + x) * 4], 4, c);
		}
	}
}

MacWindowManager::~MacWindowManager() {}

MacWindow *MacWindowManager::addWindow(bool scrollable, bool resizable, bool editable) {
	// Each window is allocated on its own, so the returned pointer stays valid while the list
	// grows. Numbers go on counting after a removal and are not given out twice.
	_windows.push_back(Common::ScopedPtr<MacWindow>(new MacWindow(_nextWindowId++, scrollable, resizable, editable, this)));
	return _windows.back().get();
}

void MacWindowManager::removeWindow(MacWindow *window) {
	// Cleared before the window is freed, or draw would follow a dangling pointer.
	if (window && window == _background)
		_background = nullptr;
	for (uint i = 0; i < _windows.size(); i++) {
		if (_windows[i].get() == window) {
			_windows.remove_at(i);
			return;
		}
	}
}

MacMenu *MacWindowManager::addMenu() {
	if (!_menu) {
		// Without a screen the bar is 0 pixels wide and stays so, as later calls return the same
		// menu.
		const int w = _screen ? _screen->w : 0;
		_menu.reset(new MacMenu(-1, Common::Rect(0, 0, (int16)w, MacMenu::kMenuHeight), this));
	}
	return _menu.get();
}

void MacWindowManager::pushArrowCursor() {
	const PixelFormat f = getArrowCursorFormat();
	CursorMan.pushCursor(_arrow.data(), kArrowSize, kArrowSize, kArrowHotspot, kArrowHotspot, 0, false, &f);
}

void MacWindowManager::popCursor() {
	CursorMan.popCursor();
}

void MacWindowManager::draw(bool forceRedraw) {
	if (!_screen)
		return;
	if (_background)
		_background->draw(*_screen);
	// The background window may also be in this list; it is skipped here so that it does not cover
	// the windows drawn before it.
	for (const Common::ScopedPtr<MacWindow> &w : _windows)
		if (w.get() != _background)
			w->draw(*_screen);
	if (_menu) {
		// The windows were drawn again, over the bar's strip too: the bar goes back on top.
		if (!_windows.empty())
			_menu->setOverlayDirty(true);
		_menu->draw(_screen, forceRedraw);
	}
}

bool MacWindowManager::processEvent(const Common::Event &event) {
	return _menu && _menu->processEvent(event);
}

} // End of namespace Graphics
