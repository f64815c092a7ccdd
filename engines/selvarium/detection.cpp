/*
 * Supplies the engine detector with its tables: the game ids with their titles, and the rows that
 * tie a game to the file that identifies it. The constructor hands both tables to the base class
 * and widens the file scan to a subfolder, while the two free functions give direct access to the
 * same rows. A row with a null game id ends the walk over them.
 */
#include "selvarium/detection.h"

#include <string.h>

#include "selvarium/selvarium.h"

namespace Selvarium {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "tessany", "Tessany" },
	{ "virrowen", "Virrowen" },
	{ "quellmarsh", "Quellmarsh" },
	{ "kandrelmoor", "Kandrelmoor" },
	{ "morvath1", "Morvath" },
	{ "morvath2", "Morvath II" },
	{ "zelbrin", "Zelbrin" },
	{ "ostrevik", "Ostrevik" },
	{ nullptr, nullptr }
};

// No row gives a checksum, so a game is known by its file name alone and these names have to stay
// distinct. The two kandrelmoor rows differ in kandrels.wbm and demo.wbm.
const ADGameDescription kDescriptions[] = {
	{ "tessany", "", AD_ENTRY1("intro.lst", nullptr), Common::FR_FRA, Common::kPlatformWindows, ADGF_NO_FLAGS,
	  GAMEOPTION_ORIGINAL_SAVELOAD },
	{ "virrowen", "", AD_ENTRY1("first.lst", nullptr), Common::EN_ANY, Common::kPlatformWindows, ADGF_NO_FLAGS,
	  GAMEOPTION_ORIGINAL_SAVELOAD },
	{ "quellmarsh", "", AD_ENTRY1("level1/script.lst", nullptr), Common::EN_ANY, Common::kPlatformWindows, GF_DIALECT2,
	  GAMEOPTION_ORIGINAL_SAVELOAD },
	{ "kandrelmoor", "", AD_ENTRY1("kandrels.wbm", nullptr), Common::EN_ANY, Common::kPlatformWindows, GF_DIALECT2,
	  GAMEOPTION_ORIGINAL_SAVELOAD },
	{ "kandrelmoor", "Demo", AD_ENTRY1("demo.wbm", nullptr), Common::EN_ANY, Common::kPlatformWindows,
	  GF_DIALECT2 | ADGF_DEMO, GAMEOPTION_ORIGINAL_SAVELOAD },
	{ "morvath1", "", AD_ENTRY1("morvath.lst", nullptr), Common::EN_ANY, Common::kPlatformWindows, GF_DIALECT2,
	  GAMEOPTION_ORIGINAL_SAVELOAD },
	{ "morvath2", "", AD_ENTRY1("morvath2.lst", nullptr), Common::EN_ANY, Common::kPlatformWindows, GF_DIALECT2,
	  GAMEOPTION_ORIGINAL_SAVELOAD },
	{ "zelbrin", "", AD_ENTRY1("zelbrin.lst", nullptr), Common::EN_ANY, Common::kPlatformWindows, GF_DIALECT2,
	  GAMEOPTION_ORIGINAL_SAVELOAD },
	{ "ostrevik", "", AD_ENTRY1("ostrevik.lst", nullptr), Common::EN_ANY, Common::kPlatformWindows, GF_DIALECT2,
	  GAMEOPTION_ORIGINAL_SAVELOAD },
	AD_TABLE_END_MARKER
};

// quellmarsh keeps its script list in the first level's folder.
const char *const kDirectoryGlobs[] = { "level1", nullptr };

} // End of anonymous namespace

const ADGameDescription *selvariumGameDescriptions() {
	return kDescriptions;
}

// Takes the first match in table order, so kandrelmoor yields the full game, whose row stands
// before the demo's.
const ADGameDescription *findSelvariumGame(const char *gameId) {
	for (const ADGameDescription *d = kDescriptions; d->gameId; d++)
		if (strcmp(d->gameId, gameId) == 0)
			return d;
	return nullptr;
}

SelvariumMetaEngineDetection::SelvariumMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(ADGameDescription), kGames) {
	// The two settings work together: depth 2 lets the scan enter subfolders, and the globs name
	// the one to enter.
	_maxScanDepth = 2;
	_directoryGlobs = kDirectoryGlobs;
}

} // End of namespace Selvarium
