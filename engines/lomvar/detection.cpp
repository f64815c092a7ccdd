/*
 * Supplies the tables by which the host recognises the game and names its debug channel. The
 * constructor hands the descriptions to the host's detector, which matches them by file name
 * alone. Both rows name the same files, so only the language tells them apart.
 */
#include "lomvar/detection.h"

#include "common/debug-channels.h"

namespace Lomvar {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "qex", "Grey Harbour Nights" },
	{ nullptr, nullptr }
};

const LomvarGameDescription kDescriptions[] = {
	{ { "qex", "", AD_ENTRY2s("qex.exe", nullptr, AD_NO_SIZE, "check.bin", nullptr, AD_NO_SIZE), Common::JA_JPN,
	    Common::kPlatformWindows, ADGF_NO_FLAGS, GUIO0() },
	  0 },
	{ { "qex", "", AD_ENTRY2s("qex.exe", nullptr, AD_NO_SIZE, "check.bin", nullptr, AD_NO_SIZE), Common::KO_KOR,
	    Common::kPlatformWindows, ADGF_NO_FLAGS, GUIO0() },
	  0 },
	{ AD_TABLE_END_MARKER, 0 }
};

const Common::DebugChannelDef kChannels[] = {
	{ kDebugMedia, "Media", "Disc changes and game data access" },
	DEBUG_CHANNEL_END
};

} // End of anonymous namespace

const Common::DebugChannelDef *lomvarDebugChannels() {
	return kChannels;
}

const LomvarGameDescription *lomvarGameDescription(uint index) {
	// The limit is the number of real rows, without the end marker, and must grow with the table.
	return index < 2 ? &kDescriptions[index] : nullptr;
}

LomvarMetaEngineDetection::LomvarMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(LomvarGameDescription), kGames) {
}

const Common::DebugChannelDef *LomvarMetaEngineDetection::getDebugChannels() const {
	return kChannels;
}

} // End of namespace Lomvar
