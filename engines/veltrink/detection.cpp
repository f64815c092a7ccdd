/*
 * Gives the host's detector its tables, one game and one row, each closed by an end entry that
 * stops the detector's walk.
 */
#include "veltrink/detection.h"

#include "common/gui-options.h"

namespace Veltrink {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "veltrink", "Veltrink" },
	{ nullptr, nullptr }
};

const VeltrinkGameDescription kDescriptions[] = {
	{ { "veltrink", "", AD_ENTRY1s("SUBCODE.BIN", nullptr, AD_NO_SIZE), Common::EN_ANY, Common::kPlatformConsoleCD,
	    ADGF_NO_FLAGS, GUIO0() },
	  { 0, 0, 0, 0, 0, 0, -1, { 0, 0, 0 } } },
	{ AD_TABLE_END_MARKER, { 0, 0, 0, 0, 0, 0, -1, { 0, 0, 0 } } }
};

} // End of anonymous namespace

// The detector steps through the rows by this size, so desc must stay the first member of
// VeltrinkGameDescription.
VeltrinkMetaEngineDetection::VeltrinkMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(VeltrinkGameDescription), kGames) {
}

const VeltrinkGameDescription *veltrinkGameDescription() {
	return &kDescriptions[0];
}

} // End of namespace Veltrink
