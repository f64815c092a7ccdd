#include "tormvale/detection.h"

namespace Tormvale {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "tormvale", "Tormvale" },
	{ nullptr, nullptr }
};

#define TORMVALE_GUIO GUIO2(GAMEOPTION_ORIGINAL_MENUS, GAMEOPTION_MIDI_MUSIC)

// The first file's first letter is the language letter of the game data.
const ADGameDescription kDescriptions[] = {
	{ "tormvale", nullptr, AD_ENTRY2s("e_klang.kro", nullptr, AD_NO_SIZE, "ksvga.kro", nullptr, AD_NO_SIZE),
	  Common::EN_ANY, Common::kPlatformDOS, ADGF_NO_FLAGS, TORMVALE_GUIO },
	{ "tormvale", nullptr, AD_ENTRY2s("d_klang.kro", nullptr, AD_NO_SIZE, "ksvga.kro", nullptr, AD_NO_SIZE),
	  Common::DE_DEU, Common::kPlatformDOS, ADGF_NO_FLAGS, TORMVALE_GUIO },
	AD_TABLE_END_MARKER
};

} // End of anonymous namespace

const ADGameDescription *tormvaleGameDescription(TormvaleEdition edition) {
	return &kDescriptions[edition];
}

TormvaleMetaEngineDetection::TormvaleMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(ADGameDescription), kGames) {
}

} // End of namespace Tormvale
