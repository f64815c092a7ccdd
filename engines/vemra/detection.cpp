/*
 * Describes one game with one release, matched by the name of its executable alone, as the entry
 * gives neither checksum nor size.
 */
#include "vemra/detection.h"

namespace Vemra {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "vemra", "Vemra" },
	{ nullptr, nullptr }
};

const VemraGameDescription kDescriptions[] = {
	{ { "vemra", "", AD_ENTRY1s("vemra.exe", nullptr, AD_NO_SIZE), Common::EN_ANY, Common::kPlatformWindows,
	    ADGF_NO_FLAGS, GUIO0() },
	  24 },
	{ AD_TABLE_END_MARKER, 0 }
};

} // End of anonymous namespace

// The base class steps through the table by this size, since entries extend the plain description.
VemraMetaEngineDetection::VemraMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(VemraGameDescription), kGames) {
}

const VemraGameDescription *vemraGameDescription() {
	return &kDescriptions[0];
}

} // End of namespace Vemra
