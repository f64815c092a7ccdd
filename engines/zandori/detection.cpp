/*
 * Holds the static table that the detector matches game folders against, and hands out its first
 * row.
 */
#include "zandori/detection.h"

namespace Zandori {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "zandori", "Zandori" },
	{ nullptr, nullptr }
};

#define ZANDORI_GUIO \
	GUIO4(GAMEOPTION_ORIGINAL_SAVELOAD, GAMEOPTION_ALTERNATE_TIMING, GAMEOPTION_PLAY_INTRO, GAMEOPTION_DISABLE_SCREENSAVER)

// With neither checksum nor size given, the names of the two files alone decide a match.
const ADGameDescription kDescriptions[] = {
	{ "zandori", "", AD_ENTRY2s("JUEGO.EXE", nullptr, AD_NO_SIZE, "ORMUND.1", nullptr, AD_NO_SIZE), Common::ES_ESP,
	  Common::kPlatformDOS, ADGF_NO_FLAGS, ZANDORI_GUIO },
	AD_TABLE_END_MARKER
};

} // End of anonymous namespace

ZandoriMetaEngineDetection::ZandoriMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(ADGameDescription), kGames) {
}

const ADGameDescription *zandoriGameDescription() {
	return &kDescriptions[0];
}

} // End of namespace Zandori
