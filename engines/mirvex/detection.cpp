/*
 * Gives the advanced detector its tables: the game is known by two file names, with neither
 * checksum nor size compared, and the first name tells DOS from Macintosh.
 */
#include "mirvex/detection.h"

#include "common/debug-channels.h"

#include "mirvex/mirvex.h"

namespace Mirvex {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "mirvex", "Mirvex" },
	{ nullptr, nullptr }
};

// MirvexEdition indexes these rows directly, so DOS must stay at 0 and Macintosh at 1, ahead of
// the end marker.
const MirvexGameDescription kDescriptions[] = {
	{ { "mirvex", "", AD_ENTRY2s("T.DAT", nullptr, AD_NO_SIZE, "LEVELS.MVX", nullptr, AD_NO_SIZE), Common::EN_ANY,
	    Common::kPlatformDOS, ADGF_NO_FLAGS, GUIO0() } },
	{ { "mirvex", "", AD_ENTRY2s("Mirvex Data", nullptr, AD_NO_SIZE, "LEVELS.MVX", nullptr, AD_NO_SIZE), Common::EN_ANY,
	    Common::kPlatformMacintosh, ADGF_NO_FLAGS, GUIO0() } },
	{ AD_TABLE_END_MARKER }
};

const Common::DebugChannelDef kChannels[] = {
	{ kDebugMirvex, "Mirvex", "Traces of the engine" },
	DEBUG_CHANNEL_END
};

} // End of anonymous namespace

const Common::DebugChannelDef *mirvexDebugChannels() {
	return kChannels;
}

// The edition is not range-checked: kEditionCount would yield the end marker's row.
const MirvexGameDescription *mirvexGameDescription(MirvexEdition edition) {
	return &kDescriptions[edition];
}

MirvexMetaEngineDetection::MirvexMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(MirvexGameDescription), kGames) {
}

const Common::DebugChannelDef *MirvexMetaEngineDetection::getDebugChannels() const {
	return kChannels;
}

} // End of namespace Mirvex
