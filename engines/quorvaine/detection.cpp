/*
 * Supplies the advanced detector with the game's tables and exposes its debug channels and
 * detection row to other code.
 */
#include "quorvaine/detection.h"

#include "common/debug-channels.h"

namespace Quorvaine {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "quorvaine", "Quorvaine" },
	{ nullptr, nullptr }
};

// The null checksum means the script is matched by file name and not by content. The full game
// must stay the first row, because quorvaineGameDescription returns row 0.
const ADGameDescription kDescriptions[] = {
	{ "quorvaine", "", AD_ENTRY1("QUORVAN.SCR", nullptr), Common::EN_ANY, Common::kPlatformDOS, ADGF_CD,
	  GAMEOPTION_GORE GAMEOPTION_SHOW_CD_CHANGE_PROMPTS },
	AD_TABLE_END_MARKER
};

const char *const kDirectoryGlobs[] = { "CD1", nullptr };

const Common::DebugChannelDef kChannels[] = {
	{ 1, "startup", "Start-up, display modes, cheats, palettes and run-time state" },
	{ 2, "combat", "Combat" },
	{ 4, "archives", "Archives, resource look-ups, pictures and disc switches" },
	{ 8, "script", "Script command chains" },
	{ 0x20, "inventory", "Inventory" },
	{ 0x80, "room", "Room set-up, interactions, pickups, movies and transitions" },
	{ 0x100, "animation", "Player and actor animation" },
	{ 0x200, "pathfinding", "Pathfinding" },
	DEBUG_CHANNEL_END
};

} // End of anonymous namespace

const Common::DebugChannelDef *quorvaineDebugChannels() {
	return kChannels;
}

const ADGameDescription *quorvaineGameDescription() {
	return &kDescriptions[0];
}

// A scan depth of 2 covers the chosen folder and one level below it, where the globs admit only
// CD1. Both settings are needed to find the script in the disc folder.
QuorvaineMetaEngineDetection::QuorvaineMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(ADGameDescription), kGames) {
	_maxScanDepth = 2;
	_directoryGlobs = kDirectoryGlobs;
}

const Common::DebugChannelDef *QuorvaineMetaEngineDetection::getDebugChannels() const {
	return kChannels;
}

} // End of namespace Quorvaine
