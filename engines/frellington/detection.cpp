/*
 * Recognises the editions of the game by the names, checksums and sizes of their files and hands
 * out their descriptions. The constructor passes the table to the general detector, which
 * detectGames asks first; only when that finds nothing does a marker file in the folder decide.
 * Other code gets at a row through frellingtonGameDescription, by edition. The rows must therefore
 * stay in the order of the FrellingtonEdition values.
 */
#include "frellington/detection.h"

#include "common/debug-channels.h"

namespace Frellington {

const char *const kGameTitle = "Bexel and Fennick";

namespace {

const PlainGameDescriptor kGames[] = {
	{ "frellington", kGameTitle },
	{ nullptr, nullptr }
};

// Every row: platform value 9 and the single GUI option code 0x07; flag 0x40000000 marks a demo.
const ADGameDescription kDescriptions[] = {
	{ "frellington", "",
	  AD_ENTRY2s("R00.GXL", "197ae9fb74a79a6dad4e3336f94c7545", 36272, "e00.txt", "78769d60d48aea314ed6be2f725c8c2f", 1293),
	  Common::EN_ANY, Common::kPlatformWindows, ADGF_CD, "\x07" },
	{ "frellington", "",
	  AD_ENTRY2s("R00.GXL", "197ae9fb74a79a6dad4e3336f94c7545", 36272, "e00.txt", "b5042542d0df2fcd8c8e617ee0900ce8", 1447),
	  Common::DE_DEU, Common::kPlatformWindows, ADGF_CD, "\x07" },
	{ "frellington", "Demo",
	  AD_ENTRY2s("R00.GXL", "6a05df806dedb69f1333cb9d81b6821c", 34392, "ZQVSPIN.GXL", "b9d2cd46b4ebe49fcf634b221f11f8df", 281089),
	  Common::EN_ANY, Common::kPlatformWindows, ADGF_DEMO | ADGF_CD, "\x07" },
	{ "frellington", "Brandlux Demo",
	  AD_ENTRY2s("R00.GXL", "6a05df806dedb69f1333cb9d81b6821c", 34392, "ZQV.GXL", "4823b4ae534716b8ea115ab34b7eac6b", 87864),
	  Common::EN_ANY, Common::kPlatformWindows, ADGF_DEMO | ADGF_CD, "\x07" },
	AD_TABLE_END_MARKER
};

const Common::DebugChannelDef kChannels[] = {
	{ kDebugLogic, "logic", "Logic debug level" },
	{ kDebugMessages, "messages", "Messages debug level" },
	{ kDebugCore, "core", "Core debug level" },
	DEBUG_CHANNEL_END
};

const char *const kDirectoryGlobs[] = { "vnm", "m01", nullptr };

} // End of anonymous namespace

// A table given by the caller replaces the built-in one for the general search only; the marker
// fallback and frellingtonGameDescription keep using kDescriptions.
FrellingtonMetaEngineDetection::FrellingtonMetaEngineDetection(const ADGameDescription *table)
	: AdvancedMetaEngineDetection(table ? table : kDescriptions, sizeof(ADGameDescription), kGames) {
	_flags = kADFlagUseExtraAsHint;
	// The scan goes down at most three levels, and only into directories that match the globs.
	_maxScanDepth = 3;
	_directoryGlobs = kDirectoryGlobs;
}

const char *const kOwnGameMarker = "frellington.own";

DetectedGames FrellingtonMetaEngineDetection::detectGames(const Common::String &folder) const {
	const FileMap files = collectFiles(folder);
	DetectedGames found = detectGamesFromFiles(files, folder);
	// A real match wins over the marker, so a folder holding both is reported as the edition
	// found.
	if (!found.empty() || !files.contains(kOwnGameMarker))
		return found;
	DetectedGame game;
	game.engineId = getName();
	// A marked folder is presented as the full English edition. descIndex and desc have to name
	// the same row as the copied fields.
	game.gameId = kDescriptions[kEditionFullEnglish].gameId;
	game.description = kGameTitle;
	game.language = kDescriptions[kEditionFullEnglish].language;
	game.platform = kDescriptions[kEditionFullEnglish].platform;
	game.guiOptions = kDescriptions[kEditionFullEnglish].guiOptions;
	game.path = folder;
	game.matchedFiles.push_back(kOwnGameMarker);
	game.descIndex = kEditionFullEnglish;
	game.desc = &kDescriptions[kEditionFullEnglish];
	found.push_back(game);
	return found;
}

const char *FrellingtonMetaEngineDetection::getEngineName() const {
	return kGameTitle;
}

const char *FrellingtonMetaEngineDetection::getOriginalCopyright() const {
	return "Bexel and Fennick (C) its original authors";
}

const Common::DebugChannelDef *FrellingtonMetaEngineDetection::getDebugChannels() const {
	return kChannels;
}

// Gives the channel list to code that has no detection object.
const Common::DebugChannelDef *frellingtonDebugChannels() {
	return kChannels;
}

// The edition is used directly as the row index, so it must be the number of an existing row. The
// pointer refers to static data and is not to be freed.
const ADGameDescription *frellingtonGameDescription(FrellingtonEdition edition) {
	return &kDescriptions[edition];
}

} // End of namespace Frellington
