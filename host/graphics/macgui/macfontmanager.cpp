/*
 * Keeps a list with at most one entry per exact request, and falls back to the host's interface
 * fonts when the list has no match.
 */
#include "graphics/macgui/macfontmanager.h"

#include "graphics/fontman.h"

namespace Graphics {

void MacFontManager::registerFont(const MacFont &desc, const Font *font) {
	for (uint i = 0; i < _fonts.size(); i++) {
		if (_fonts[i].desc == desc) {
			if (font)
				_fonts[i].font = font;
			else
				_fonts.remove_at(i);
			return;
		}
	}
	if (font)
		_fonts.push_back(Entry{ desc, font });
}

const Font *MacFontManager::getFont(const MacFont &desc) const {
	for (const Entry &e : _fonts) {
		if (e.desc == desc)
			return e.font;
	}
	// Reached only without a registered match, so registration can replace the system font too.
	if (desc.getId() == MacFont::kSystemFontId && desc.getSlant() == 0)
		return FontMan.getFontByUsage(desc.getSize() >= 10 ? FontManager::kBigGUIFont : FontManager::kGUIFont);
	return nullptr;
}

} // End of namespace Graphics
