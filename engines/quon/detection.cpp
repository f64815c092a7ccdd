/*
 * Holds the table of known editions, the list of games and the debug channel, and passes them to
 * the advanced detector. The constructor hands over the first two, while the channel table is
 * reached through the class or through a free function. An edition can also be looked up directly
 * by its row.
 */
#include "quon/detection.h"

#include "common/debug-channels.h"

#include "quon/quon.h"

namespace Quon {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "festrel", "Festrel" },
	{ "dorvel", "Dorvel" },
	{ "sabrik", "Sabrik" },
	{ nullptr, nullptr }
};

// The rows stand in the order of QuonEdition, whose values index this table, so a row inserted or
// moved here needs the same change in the enum.
const ADGameDescription kDescriptions[] = {
	{ "festrel", "", AD_ENTRY2s("booths.qnb", nullptr, AD_NO_SIZE, "zq_og.av", nullptr, AD_NO_SIZE), Common::EN_ANY,
	  Common::kPlatformWindows, ADGF_NO_FLAGS, GUIO1(GAMEOPTION_EXTENDED_VIEWPORT) },
	{ "festrel", "", AD_ENTRY2s("zq10.qnb", nullptr, AD_NO_SIZE, "zq20.qnb", nullptr, AD_NO_SIZE), Common::EN_ANY,
	  Common::kPlatformCDi, ADGF_NO_FLAGS, GUIO1(GAMEOPTION_TV_STANDARD_PAL) },
	{ "dorvel", "", AD_ENTRY1("dorvel.qnb", nullptr), Common::EN_ANY, Common::kPlatformWindows, ADGF_NO_FLAGS,
	  GUIO1(GAMEOPTION_EXTENDED_VIEWPORT) },
	{ "sabrik", "", AD_ENTRY1("sabrik.qnb", nullptr), Common::EN_ANY, Common::kPlatformWindows, ADGF_NO_FLAGS,
	  GUIO1(GAMEOPTION_EXTENDED_VIEWPORT) },
	AD_TABLE_END_MARKER
};

const Common::DebugChannelDef kChannels[] = {
	{ kDebugQuon, "Quon", "Traces of the engine" },
	DEBUG_CHANNEL_END
};

} // End of anonymous namespace

const Common::DebugChannelDef *quonDebugChannels() {
	return kChannels;
}

// The edition must be below kEditionCount; kEditionDorvelPC, with the value 2, gives the third
// row.
const ADGameDescription *quonGameDescription(QuonEdition edition) {
	return &kDescriptions[edition];
}

QuonMetaEngineDetection::QuonMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(ADGameDescription), kGames) {
}

const Common::DebugChannelDef *QuonMetaEngineDetection::getDebugChannels() const {
	return kChannels;
}

} // End of namespace Quon
