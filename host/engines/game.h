#ifndef ENGINES_GAME_H
#define ENGINES_GAME_H

#include "common/array.h"
#include "common/str.h"
#include "common/str-array.h"
#include "common/language.h"
#include "common/platform.h"

// One game an engine supports: its id and its display title. Tables end with a null row.
struct PlainGameDescriptor {
	const char *gameId;
	const char *description;
};

typedef Common::Array<PlainGameDescriptor> PlainGameList;

// A game that detection found in a folder.
struct DetectedGame {
	DetectedGame() : language(Common::UNK_LANG), platform(Common::kPlatformUnknown), descIndex(-1), desc(nullptr) {}

	Common::String engineId;     // the meta engine's getName()
	Common::String gameId;
	Common::String description;  // display title, with the extra text in brackets when set
	Common::String extra;
	Common::Language language;
	Common::Platform platform;
	Common::String guiOptions;
	Common::String path;         // the folder that was searched
	Common::StringArray matchedFiles;  // the description's file names as found in the folder
	int descIndex;               // row of the detection table
	const struct ADGameDescription *desc;  // the matched row (points into the engine's table)
};

typedef Common::Array<DetectedGame> DetectedGames;

#endif
