/*
 * Tells the host which editions of the game it can recognise, each by the presence of one edition
 * file, with neither checksum nor size asked for. The detection class hands the table to the
 * host's detector, and the free functions give the same rows, file names and debug channels to
 * other code.
 */
#include "zub/detection.h"

#include "common/debug-channels.h"

namespace Zub {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "zub", "Zub" },
	{ nullptr, nullptr }
};

#define ZUB_GUIO GUIO1(GAMEOPTION_RESTORED_CONTENT)

// Rows stand in the order of ZubEdition, which zubGameDescription uses as the index; the end
// marker stays last.
const ZubGameDescription kDescriptions[] = {
	{ { "zub", "CD", AD_ENTRY1s("ZUB1CD.ED", nullptr, AD_NO_SIZE), Common::EN_ANY, Common::kPlatformDOS,
	    ADGF_CD, ZUB_GUIO },
	  kTitleFirst, 0 },
	{ { "zub", "CD", AD_ENTRY1s("ZUB1MAC.ED", nullptr, AD_NO_SIZE), Common::EN_ANY, Common::kPlatformMacintosh,
	    ADGF_CD, ZUB_GUIO },
	  kTitleFirst, 0 },
	{ { "zub", "Floppy", AD_ENTRY1s("ZUB1FL.ED", nullptr, AD_NO_SIZE), Common::EN_ANY, Common::kPlatformDOS,
	    ADGF_NO_FLAGS, ZUB_GUIO },
	  kTitleFirst, kFeatureFloppy },
	{ { "zub", "Second title", AD_ENTRY1s("ZUB2.ED", nullptr, AD_NO_SIZE), Common::EN_ANY, Common::kPlatformDOS,
	    ADGF_CD, ZUB_GUIO },
	  kTitleSecond, 0 },
	{ { "zub", "Second title", AD_ENTRY1s("ZUB2MAC.ED", nullptr, AD_NO_SIZE), Common::EN_ANY,
	    Common::kPlatformMacintosh, ADGF_CD, ZUB_GUIO },
	  kTitleSecond, 0 },
	{ { "zub", "CD", AD_ENTRY1s("ZUB1CDES.ED", nullptr, AD_NO_SIZE), Common::ES_ESP, Common::kPlatformDOS,
	    ADGF_CD, ZUB_GUIO },
	  kTitleFirst, 0 },
	{ AD_TABLE_END_MARKER, 0, 0 }
};

// Same order as kDescriptions: a new edition needs its place in both and in the enum.
const char *const kEditionFiles[kEditionCount] = {
	"ZUB1CD.ED", "ZUB1MAC.ED", "ZUB1FL.ED", "ZUB2.ED", "ZUB2MAC.ED", "ZUB1CDES.ED"
};

const Common::DebugChannelDef kChannels[] = {
	{ kDebugZub, "Zub", "Traces of the engine" },
	{ kDebugScreens, "Screens", "Traces of the investigation screens" },
	DEBUG_CHANNEL_END
};

} // End of anonymous namespace

const Common::DebugChannelDef *zubDebugChannels() {
	return kChannels;
}

const ZubGameDescription *zubGameDescription(ZubEdition edition) {
	return &kDescriptions[edition];
}

const char *zubEditionFile(ZubEdition edition) {
	return kEditionFiles[edition];
}

// The record size lets the base class step over the title and features that follow each
// ADGameDescription.
ZubMetaEngineDetection::ZubMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(ZubGameDescription), kGames) {
}

const Common::DebugChannelDef *ZubMetaEngineDetection::getDebugChannels() const {
	return kChannels;
}

} // End of namespace Zub
