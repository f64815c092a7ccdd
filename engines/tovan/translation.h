#ifndef TOVAN_TRANSLATION_H
#define TOVAN_TRANSLATION_H

// Translation packages: files beside the game data, named
// "<game id>-translation-<language code>.dat", that replace the scripts' texts string by string
// and the hotspot and interface labels label by label.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {
class FSNode;
}

namespace Tovan {

// One package found on disk.
struct TranslationPackage {
	// The language code from the file name, lower-cased.
	Common::String code;
	// The host's name for that language, or the code when the host knows none.
	Common::String description;
	// The file's name as the folder lists it.
	Common::String fileName;
};

// The valid packages of a folder for a game, sorted by code; empty when the folder cannot be
// listed.
Common::Array<TranslationPackage> listTranslationPackages(const Common::FSNode &folder, const Common::String &gameId);

// Drops the 0xF0 bytes, which carry no character; a text of nothing but those becomes one space.
Common::String normalizeTranslationString(const Common::String &s);

// The demo numbers its objects and its scene strings differently from the full game, whose
// numbering the packages use. Ids above 30 stay; index -1 means "never translated".
uint16 remapDemoTranslationObjectId(uint16 id);
int remapDemoTranslationSceneStringIndex(int scene, int index);

} // End of namespace Tovan

#endif
