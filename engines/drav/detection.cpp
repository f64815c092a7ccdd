/*
 * Gives the host's detector a table of two Macintosh editions, matched by file name with neither
 * checksum nor size, and the names of the debug channels. Direct lookup by edition reads the same
 * table, so both routes yield the same records.
 */
#include "drav/detection.h"

#include "common/debug-channels.h"

namespace Drav {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "drav", "Drav's Gambol" },
	{ nullptr, nullptr }
};

#define DRAV_GUIO GUIO1(GAMEOPTION_ORIGINAL_SAVELOAD)

// Row order is tied to DravEdition, which indexes this table unchecked: 0 is the full game, 1 the
// demo. The end marker stays last.
const DRAVGameDescription kDescriptions[] = {
	{ { "drav", "v2.0", AD_ENTRY1s("The Drav's Gambol", nullptr, AD_NO_SIZE), Common::EN_ANY,
	    Common::kPlatformMacintosh, ADGF_NO_FLAGS, DRAV_GUIO } },
	{ { "drav", "Demo v1.0", AD_ENTRY1s("Drav's DEMO", nullptr, AD_NO_SIZE), Common::EN_ANY,
	    Common::kPlatformMacintosh, ADGF_DEMO, DRAV_GUIO } },
	{ AD_TABLE_END_MARKER }
};

const Common::DebugChannelDef kChannels[] = {
	{ kDebugGraphics, "Graphics", "Traces of bitmaps" },
	{ kDebugTables, "Tables", "Traces of tables, files and puzzles" },
	DEBUG_CHANNEL_END
};

} // End of anonymous namespace

const Common::DebugChannelDef *dravDebugChannels() {
	return kChannels;
}

const DRAVGameDescription *dravGameDescription(DravEdition edition) {
	return &kDescriptions[edition];
}

DravMetaEngineDetection::DravMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(DRAVGameDescription), kGames) {
}

const Common::DebugChannelDef *DravMetaEngineDetection::getDebugChannels() const {
	return kChannels;
}

} // End of namespace Drav
