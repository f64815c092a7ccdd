/*
 * Recognises the titles by looking for one file at a fixed relative path, and supplies the tables
 * the detector base class works from. Each description row ties a game id to that path and to a
 * runtime version, which the engine's code branches on. The constructor hands the tables to the
 * base class, while nibraGameDescription gives direct access to a row without a scan.
 */
#include "nibra/detection.h"

#include "common/gui-options.h"

namespace Nibra {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "nibraland", "Nibraland" },
	{ "pomberly", "Pomberly" },
	{ "vix", "Vix" },
	{ "trundle", "Trundle" },
	{ "quillet", "Quillet" },
	{ "lantic", "Lantic" },
	{ "sombrin", "Sombrin" },
	{ "wickery", "Wickery" },
	{ "gulvern", "Gulvern" },
	{ nullptr, nullptr }
};

#define NIBRA_GUIO GUIO3(GUIO_GAMEOPTIONS1, GUIO_GAMEOPTIONS2, GUIO_GAMEOPTIONS3)

// Each title is recognised by the object file of its English scene inside its game directory.
#define NIBRA_ENTRY(id, file, version)                                                             \
	{ { id, "", AD_ENTRY1s(file, nullptr, AD_NO_SIZE), Common::EN_ANY, Common::kPlatformDOS,    \
	    ADGF_NO_FLAGS, NIBRA_GUIO },                                                               \
	  version }

// With no checksum and no size given, a file's presence at its path is enough for a match.
const NibraGameDescription kDescriptions[] = {
	NIBRA_ENTRY("nibraland", "NIBRA1/ENGLISH/NIBRA.OBJ", 1),
	NIBRA_ENTRY("pomberly", "POMBRLY/ENGLISH/NIBRA.OBJ", 1),
	NIBRA_ENTRY("vix", "VIX/ENGLISH/NIBRA.OBJ", 2),
	NIBRA_ENTRY("trundle", "TRUNDLE/ENGLISH/NIBRA.OBJ", 2),
	NIBRA_ENTRY("quillet", "QUILLET/ENGLISH/NIBRA.OBJ", 2),
	NIBRA_ENTRY("lantic", "LANTIC/ENGLISH/NIBRA.OBJ", 2),
	NIBRA_ENTRY("sombrin", "SOMBRIN/ENGLISH/NIBRA.OBJ", 3),
	NIBRA_ENTRY("wickery", "WICKERY/ENGLISH/NIBRA.OBJ", 3),
	NIBRA_ENTRY("gulvern", "GULVERN/ENGLISH/NIBRA.OBJ", 2),
	{ AD_TABLE_END_MARKER, 0 }
};

// The game directories and the English language directory inside them.
const char *const kDirectoryGlobs[] = { "NIBRA1", "POMBRLY", "VIX", "TRUNDLE", "QUILLET", "LANTIC",
	                                    "SOMBRIN", "WICKERY", "GULVERN", "ENGLISH", nullptr };

} // End of anonymous namespace

NibraMetaEngineDetection::NibraMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(NibraGameDescription), kGames) {
	// Full-path matching is needed because the file name is the same in each row and only the
	// directories differ. Depth 3 covers the game folder, the title's directory and ENGLISH.
	_flags = kADFlagMatchFullPaths;
	_maxScanDepth = 3;
	_directoryGlobs = kDirectoryGlobs;
}

namespace {

const Common::DebugChannelDef kChannels[] = {
	{ kDebugImGui, "ImGui", "Actor viewer window" },
	DEBUG_CHANNEL_END
};

} // End of anonymous namespace

const Common::DebugChannelDef *nibraDebugChannels() {
	return kChannels;
}

const Common::DebugChannelDef *NibraMetaEngineDetection::getDebugChannels() const {
	return kChannels;
}

// The comparison is case-sensitive, and the loop ends at the marker row's null id. The result
// points into the static table, so it must not be freed.
const NibraGameDescription *nibraGameDescription(const char *gameId) {
	for (const NibraGameDescription *d = kDescriptions; d->desc.gameId; d++)
		if (!strcmp(d->desc.gameId, gameId))
			return d;
	return nullptr;
}

} // End of namespace Nibra
