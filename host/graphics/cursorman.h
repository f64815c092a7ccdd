#ifndef GRAPHICS_CURSORMAN_H
#define GRAPHICS_CURSORMAN_H

#include "common/types.h"
#include "common/array.h"
#include "common/singleton.h"
#include "graphics/pixelformat.h"

namespace Graphics {

// A stack of mouse cursors and one of cursor palettes. The top of each stack is what the host
// system shows: every change passes the top cursor to g_system->setMouseCursor, the top palette
// to g_system->setCursorPalette and the visibility to g_system->showMouse.
//
// lock(true) freezes what the system shows: the stacks still change, but nothing is passed on
// until lock(false), which passes the current top cursor, palette and visibility at once.
class CursorManager : public Common::Singleton<CursorManager> {
public:
	// Returns the visibility before the call.
	bool showMouse(bool visible);
	bool isVisible() const { return _visible; }

	// Pushes a copy of the cursor pixels (w x h, in format or 8-bit palette indices when format is
	// null; keycolor is transparent; mask, when given, w x h bytes). scaleX and scaleY are 16.16
	// fixed-point scale factors (0x10000 = 1.0, the back end's normal cursor scaling); they are
	// recorded with the cursor, and a cursor whose factors differ from 1.0 is passed on as one
	// that the back end must not scale.
	void pushCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor, bool dontScale = false,
	                const PixelFormat *format = nullptr, const byte *mask = nullptr, uint32 scaleX = 0x10000,
	                uint32 scaleY = 0x10000);
	// Pops the top cursor; the one below is shown again. With the stack emptied the system gets
	// an empty (0 x 0) cursor.
	void popCursor();
	// Replaces the top cursor (pushes when the stack is empty).
	void replaceCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor, bool dontScale = false,
	                   const PixelFormat *format = nullptr, const byte *mask = nullptr, uint32 scaleX = 0x10000,
	                   uint32 scaleY = 0x10000);
	// Empties the cursor stack (the cursor palettes stay).
	void popAllCursors();
	// Empties both stacks and hides the pointer: as a fresh host has it, for the game after.
	void reset();
	// The built-in 11 x 16 arrow (hot spot 0, 0): black outline, white fill, in RGBA32 with key
	// colour 0, so it never depends on the game's palette. push true pushes it as a new cursor;
	// false replaces the top cursor with it (pushes when the stack is empty).
	void setDefaultArrowCursor(bool push = false);

	bool isCursorPaletteDisabled() const;
	// Switches the top cursor palette off (the cursor then uses the screen palette) or on.
	void disableCursorPalette(bool disable);
	void pushCursorPalette(const byte *colors, uint start, uint num);
	void popCursorPalette();
	void replaceCursorPalette(const byte *colors, uint start, uint num);

	// See the class comment. Returns the previous state.
	bool lock(bool locked);
	bool isLocked() const { return _locked; }

	uint32 getCursorCount() const { return _cursors.size(); }
	uint32 getCursorPaletteCount() const { return _palettes.size(); }

	struct Cursor {
		Common::Array<byte> data;
		Common::Array<byte> mask;
		bool hasMask = false;
		uint w = 0, h = 0;
		int hotspotX = 0, hotspotY = 0;
		uint32 keycolor = 0;
		bool dontScale = false;
		PixelFormat format;
		uint32 scaleX = 0x10000, scaleY = 0x10000;
	};
	struct CursorPalette {
		Common::Array<byte> colors;
		uint start = 0, num = 0;
		bool disabled = false;
	};
	// The top cursor, or null.
	const Cursor *getTopCursor() const { return _cursors.empty() ? nullptr : &_cursors.back(); }

private:
	friend class Common::Singleton<CursorManager>;
	CursorManager() {}
	~CursorManager() override {}

	static Cursor makeCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor, bool dontScale,
	                         const PixelFormat *format, const byte *mask, uint32 scaleX, uint32 scaleY);
	void passCursor();
	void passPalette();

	Common::Array<Cursor> _cursors;
	Common::Array<CursorPalette> _palettes;
	bool _visible = false;
	bool _locked = false;
};

} // End of namespace Graphics

DECLARE_SINGLETON(Graphics::CursorManager);

#define CursorMan (::Graphics::CursorManager::instance())

#endif
