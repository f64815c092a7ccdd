#ifndef GRAPHICS_MACGUI_MACFONTMANAGER_H
#define GRAPHICS_MACGUI_MACFONTMANAGER_H

#include "common/array.h"
#include "graphics/font.h"

namespace Graphics {

// A Macintosh font request: font id (0 is the system font), point size and slant (the bits of
// the Macintosh text styles, 0 plain).
class MacFont {
public:
	enum { kSystemFontId = 0 };

	MacFont(int id = kSystemFontId, int size = 12, int slant = 0) : _id(id), _size(size), _slant(slant) {}
	int getId() const { return _id; }
	int getSize() const { return _size; }
	int getSlant() const { return _slant; }
	bool operator==(const MacFont &o) const { return _id == o._id && _size == o._size && _slant == o._slant; }

private:
	int _id, _size, _slant;
};

// The fonts of a window manager. A font registered for an exact (id, size, slant) is handed out
// for that request. The plain system font needs no registration: sizes from 10 points up are
// the host's big interface font (16 pixels high), smaller ones its interface font (8 pixels).
// Any other request without a registered font has no font (null).
class MacFontManager {
public:
	// Registers a font (not owned; it must outlive the manager or be unregistered with null).
	void registerFont(const MacFont &desc, const Font *font);
	const Font *getFont(const MacFont &desc) const;

private:
	struct Entry {
		MacFont desc;
		const Font *font;
	};
	Common::Array<Entry> _fonts;
};

} // End of namespace Graphics

#endif
