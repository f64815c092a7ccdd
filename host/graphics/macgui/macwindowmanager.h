#ifndef GRAPHICS_MACGUI_MACWINDOWMANAGER_H
#define GRAPHICS_MACGUI_MACWINDOWMANAGER_H

#include "common/array.h"
#include "common/events.h"
#include "common/language.h"
#include "common/ptr.h"
#include "graphics/macgui/macdrawing.h"
#include "graphics/macgui/macfontmanager.h"
#include "graphics/macgui/macmenu.h"
#include "graphics/macgui/macwindow.h"
#include "graphics/managed_surface.h"
#include "graphics/pixelformat.h"

namespace Graphics {

// Mode bits of a window manager.
enum MacWindowManagerMode {
	kWMModeNone = 0,
	// No font manager (getFontManager is null).
	kWMModeNoFonts = 1 << 0
};

// A small Macintosh desktop on a screen surface of its user's: windows (one of them may be the
// background window, drawn first), the menu bar, fonts, the arrow cursor, the black and white of
// its pixel format, the built-in border and the drawing primitives with their pattern list.
//
// Colours: in an 8-bit format black is index 255 and white index 0 (the Macintosh colour table's
// ends); in true colour opaque black and opaque white. setColors replaces both.
class MacWindowManager {
public:
	enum { kDialogBorder = 1 };

	// patterns: the pattern list to use (copied), or null for the built-in one. format: the
	// pixel format of the windows and of the screen (8-bit palette when null).
	explicit MacWindowManager(uint32 mode = kWMModeNone, const MacPatterns *patterns = nullptr,
	                          Common::Language language = Common::UNK_LANG, const PixelFormat *format = nullptr);
	~MacWindowManager();

	uint32 getMode() const { return _mode; }
	Common::Language getLanguage() const { return _language; }
	const PixelFormat &getPixelFormat() const { return _format; }

	// The surface everything is drawn into (not owned).
	void setScreen(ManagedSurface *screen) { _screen = screen; }
	ManagedSurface *getScreen() { return _screen; }
	int getWidth() const { return _screen ? _screen->w : 0; }
	int getHeight() const { return _screen ? _screen->h : 0; }

	// A new window, owned by the manager until removeWindow (which also frees it).
	MacWindow *addWindow(bool scrollable, bool resizable, bool editable);
	void removeWindow(MacWindow *window);
	void setBackgroundWindow(MacWindow *window) { _background = window; }
	MacWindow *getBackgroundWindow() const { return _background; }
	int getWindowCount() const { return (int)_windows.size(); }

	// The menu bar, or null before addMenu; addMenu makes it (once) along the screen's top edge.
	MacMenu *getMenu() { return _menu.get(); }
	MacMenu *addMenu();

	MacFontManager *getFontManager() { return _fontManager.get(); }

	uint32 black() const { return _black; }
	uint32 white() const { return _white; }
	void setColors(uint32 black, uint32 white) {
		_black = black;
		_white = white;
	}

	// The built-in border of a type (only kDialogBorder), or null.
	const MacWindowBorder *getBorder(int type) const { return type == kDialogBorder ? &_dialogBorder : nullptr; }
	const MacDrawPrimitives &getDrawPrimitives() const { return _primitives; }
	MacPatterns &getPatterns() { return _patterns; }

	// The Macintosh arrow, 16 x 16 RGBA32 pixels with key colour 0 and hot spot (1, 1).
	enum { kArrowSize = 16, kArrowHotspot = 1 };
	const byte *getArrowCursor() const { return _arrow.data(); }
	static PixelFormat getArrowCursorFormat() { return PixelFormat::createFormatRGBA32(); }
	// Pushes the arrow on the host's cursor stack / pops the top cursor.
	void pushArrowCursor();
	void popCursor();

	// Draws the background window, the other windows in the order they were added and the menu
	// bar onto the screen.
	void draw(bool forceRedraw = false);
	// Offers an event to the menu bar; true when it took it.
	bool processEvent(const Common::Event &event);

private:
	uint32 _mode;
	Common::Language _language;
	PixelFormat _format;
	ManagedSurface *_screen = nullptr;
	Common::Array<Common::ScopedPtr<MacWindow> > _windows;
	MacWindow *_background = nullptr;
	int _nextWindowId = 0;
	Common::ScopedPtr<MacMenu> _menu;
	Common::ScopedPtr<MacFontManager> _fontManager;
	uint32 _black, _white;
	MacWindowBorder _dialogBorder;
	MacDrawPrimitives _primitives;
	MacPatterns _patterns;
	Common::Array<byte> _arrow;
};

} // End of namespace Graphics

#endif
