/*
 * Supplies the tables by which the advanced detector recognises the editions and from which the
 * engine takes version, features and file names. The rows of kDescriptions must keep the order of
 * VoskEdition, because voskGameDescription() uses that value as the index.
 */
#include "vosk/detection.h"

#include "common/debug-channels.h"

#include "vosk/vosk.h"

namespace Vosk {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "vosk", "Vosk" },
	{ nullptr, nullptr }
};

// VOSK.TBL is common to the rows, so the data file name tells the editions apart. No checksum or
// size is given, and the end marker must stay last.
const VoskGameDescription kDescriptions[] = {
	{ { "vosk", "CD", AD_ENTRY2s("VOSK.TBL", nullptr, AD_NO_SIZE, "VOSKCD.DAT", nullptr, AD_NO_SIZE), Common::EN_ANY,
	    Common::kPlatformDOS, ADGF_NO_FLAGS, GUIO1(GAMEOPTION_ORIGINAL_MENUS) },
	  4, kFeatureSpeech, "VOSKCD.DAT", "VOSKCD.SND" },
	{ { "vosk", "CD", AD_ENTRY2s("VOSK.TBL", nullptr, AD_NO_SIZE, "VOSKCD5.DAT", nullptr, AD_NO_SIZE), Common::EN_ANY,
	    Common::kPlatformDOS, ADGF_NO_FLAGS, GUIO1(GAMEOPTION_ORIGINAL_MENUS) },
	  5, kFeatureSpeech | kFeatureEndSequence, "VOSKCD5.DAT", "VOSKCD5.SND" },
	{ { "vosk", "Floppy", AD_ENTRY2s("VOSK.TBL", nullptr, AD_NO_SIZE, "VOSKFL.DAT", nullptr, AD_NO_SIZE), Common::EN_ANY,
	    Common::kPlatformDOS, ADGF_NO_FLAGS, GUIO1(GAMEOPTION_ORIGINAL_MENUS) },
	  3, kFeatureAdLib, "VOSKFL.DAT", "VOSKFL.SND" },
	{ AD_TABLE_END_MARKER, 0, 0, nullptr, nullptr }
};

const Common::DebugChannelDef kChannels[] = {
	{ kDebugVosk, "Vosk", "Traces of the engine" },
	DEBUG_CHANNEL_END
};

} // End of anonymous namespace

const Common::DebugChannelDef *voskDebugChannels() {
	return kChannels;
}

// The edition must be below kEditionCount, whose own index is the end marker.
const VoskGameDescription *voskGameDescription(VoskEdition edition) {
	return &kDescriptions[edition];
}

// The record size lets the detector step over the engine's extra fields, which requires desc to
// stay the first member.
VoskMetaEngineDetection::VoskMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(VoskGameDescription), kGames) {
}

const Common::DebugChannelDef *VoskMetaEngineDetection::getDebugChannels() const {
	return kChannels;
}

} // End of namespace Vosk
