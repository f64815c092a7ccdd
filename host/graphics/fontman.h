#ifndef GRAPHICS_FONTMAN_H
#define GRAPHICS_FONTMAN_H

#include "common/singleton.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/str.h"
#include "graphics/font.h"

namespace Graphics {

class BitmapFont;

// Hands out the host's fonts by usage and by name. The built-in fonts are always there:
//   usage 1 (console): fixed 6 x 8, name "console-6x8"
//   usage 2 (GUI): proportional, 8 pixels high, name "gui-8"
//   usage 3 (big GUI): proportional, 16 pixels high, name "gui-big-16"
// and the DOS font under the name "dos-8x8". Names compare without regard to case.
class FontManager : public Common::Singleton<FontManager> {
public:
	enum FontUsage {
		kConsoleFont = 1,
		kGUIFont = 2,
		kBigGUIFont = 3
	};

	// The font of a usage, or null for any other number.
	const Font *getFontByUsage(int usage) const;
	// A font registered under name, or null.
	const Font *getFontByName(const Common::String &name) const;
	// Registers a font under a name (replacing an earlier one; the manager does not own it).
	bool assignFontToName(const Common::String &name, const Font *font);
	// Makes the font serve a usage 1..3 (not owned); null restores the built-in one.
	bool setFont(int usage, const Font *font);
	// Removes a name registered with assignFontToName (built-in names stay).
	void removeFontName(const Common::String &name);

private:
	friend class Common::Singleton<FontManager>;
	FontManager();
	~FontManager() override;

	Common::ScopedPtr<BitmapFont> _builtin[4]; // [0] stays empty
	Common::ScopedPtr<BitmapFont> _dos;
	const Font *_usage[4];
	Common::HashMap<Common::String, const Font *, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _names;
};

} // End of namespace Graphics

DECLARE_SINGLETON(Graphics::FontManager);

#define FontMan (::Graphics::FontManager::instance())

#endif
