/*
 * Builds the built-in fonts once, in the constructor, and answers lookups with bare pointers that
 * callers must not delete. Usage lookups read a table that setFont redirects; name lookups try
 * assigned names first, then the built-in ones.
 */
#include "graphics/fontman.h"
#include "graphics/bitmapfont.h"

DEFINE_SINGLETON(Graphics::FontManager);

namespace Graphics {

FontManager::FontManager() {
	_builtin[kConsoleFont].reset(createConsoleFont());
	_builtin[kGUIFont].reset(createGUIFont());
	_builtin[kBigGUIFont].reset(createBigGUIFont());
	_dos.reset(new DosFont());
	// Slot 0 copies a null pointer, as no font is created for it.
	for (int i = 0; i < 4; i++)
		_usage[i] = _builtin[i].get();
}

FontManager::~FontManager() {
}

const Font *FontManager::getFontByUsage(int usage) const {
	if (usage < kConsoleFont || usage > kBigGUIFont)
		return nullptr;
	return _usage[usage];
}

const Font *FontManager::getFontByName(const Common::String &name) const {
	const Font *f = nullptr;
	// Assigned names win: a font registered as "gui-8" hides the built-in one until removeFontName
	// erases the entry.
	if (_names.tryGetVal(name, f))
		return f;
	for (int i = 1; i < 4; i++)
		if (name.equalsIgnoreCase(_builtin[i]->getFontName()))
			return _builtin[i].get();
	if (name.equalsIgnoreCase(_dos->getFontName()))
		return _dos.get();
	return nullptr;
}

bool FontManager::assignFontToName(const Common::String &name, const Font *font) {
	if (!font || name.empty())
		return false;
	_names.setVal(name, font);
	return true;
}

bool FontManager::setFont(int usage, const Font *font) {
	if (usage < kConsoleFont || usage > kBigGUIFont)
		return false;
	_usage[usage] = font ? font : _builtin[usage].get();
	return true;
}

void FontManager::removeFontName(const Common::String &name) {
	_names.erase(name);
}

} // End of namespace Graphics
