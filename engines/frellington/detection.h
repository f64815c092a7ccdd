#ifndef FRELLINGTON_DETECTION_H
#define FRELLINGTON_DETECTION_H

// Detection of the game's four editions (the full game in two languages and two demos) by the
// checksums and sizes of two files each, searched also in the "vnm" and "m01" subfolders.

#include "engines/advancedDetector.h"

namespace Frellington {

enum FrellingtonDebugChannel {
	kDebugLogic = 1,
	kDebugMessages = 2,
	kDebugCore = 3
};

// The game's display title.
extern const char *const kGameTitle;

class FrellingtonMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	// table: the game table to match against, ended by a row with a null game id; null for the
	// editions the engine knows. Tests pass rows that carry the checksums of fixture files.
	explicit FrellingtonMetaEngineDetection(const ADGameDescription *table = nullptr);
	~FrellingtonMetaEngineDetection() override {}
	const char *getName() const override { return "frellington"; }
	const char *getEngineName() const override;
	const char *getOriginalCopyright() const override;
	const Common::DebugChannelDef *getDebugChannels() const override;
	// The editions of the table; a folder that matches none but holds kOwnGameMarker, a game
	// made by this project's own tools, is taken as the full English edition.
	DetectedGames detectGames(const Common::String &folder) const override;
};

// The file that marks a game folder written by this project's tools.
extern const char *const kOwnGameMarker;

// The rows of the game table, for tests and tools that start the engine directly.
enum FrellingtonEdition {
	kEditionFullEnglish = 0,
	kEditionFullGerman = 1,
	kEditionDemo = 2,
	kEditionBrandluxDemo = 3
};
const ADGameDescription *frellingtonGameDescription(FrellingtonEdition edition = kEditionFullEnglish);
const Common::DebugChannelDef *frellingtonDebugChannels();

} // End of namespace Frellington

#endif
