/*
 * Holds the constant tables from which the advanced detector recognises the game's editions and
 * learns its debug channels. The constructor hands the game and edition tables to the base class;
 * the free functions give out the same rows and channels without a detection object.
 */
#include "tovan/detection.h"

#include "common/debug-channels.h"

#include "tovan/tovan.h"

namespace Tovan {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "tovan", "Tovan" },
	{ nullptr, nullptr }
};

// Rows stand in the order of TovanEdition, whose values index this table: kEditionAmiga, 2, picks
// the Mdir row.
const ADGameDescription kDescriptions[] = {
	{ "tovan", "", AD_ENTRY1("RESOURCE.TQZ", nullptr), Common::DE_DEU, Common::kPlatformDOS, ADGF_NO_FLAGS, GUIO_NONE },
	{ "tovan", "Demo", AD_ENTRY1("RESOURCE.TQZ", nullptr), Common::DE_DEU, Common::kPlatformDOS, ADGF_DEMO, GUIO_NONE },
	{ "tovan", "", AD_ENTRY1("Mdir", nullptr), Common::DE_DEU, Common::kPlatformAmiga, ADGF_NO_FLAGS, GUIO_NONE },
	AD_TABLE_END_MARKER
};

const Common::DebugChannelDef kChannels[] = {
	{ kDebugGraphics, "Graphics", "Pictures, palettes and scene graphics" },
	{ kDebugPath, "Path", "Walking and route search" },
	{ kDebugFilePath, "FilePath", "Resource file reading" },
	{ kDebugInput, "Input", "Input handling" },
	{ kDebugScript, "Script", "Script interpreter" },
	{ kDebugImGui, "ImGui", "Script debugger windows" },
	DEBUG_CHANNEL_END
};

} // End of anonymous namespace

const Common::DebugChannelDef *tovanDebugChannels() {
	return kChannels;
}

const ADGameDescription *tovanGameDescription(TovanEdition edition) {
	return &kDescriptions[edition];
}

// The base class steps through the descriptions by the row size given here, so it must match the
// table's element type.
TovanMetaEngineDetection::TovanMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(ADGameDescription), kGames) {
}

const Common::DebugChannelDef *TovanMetaEngineDetection::getDebugChannels() const {
	return kChannels;
}

} // End of namespace Tovan
