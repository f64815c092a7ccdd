#ifndef QUORVAINE_DETECTION_H
#define QUORVAINE_DETECTION_H

#include "engines/advancedDetector.h"

namespace Quorvaine {

// GUI option flags of the two extra options.
#define GAMEOPTION_GORE "\xdf\x80"
#define GAMEOPTION_SHOW_CD_CHANGE_PROMPTS "\xdf\x81"

// The game is recognised by its town script in the first disc folder or the game folder.
class QuorvaineMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	QuorvaineMetaEngineDetection();
	const char *getName() const override { return "quorvaine"; }
	const char *getEngineName() const override { return "Quorvaine"; }
	const char *getOriginalCopyright() const override { return "Quorvaine (C) its original authors"; }
	const Common::DebugChannelDef *getDebugChannels() const override;
};

const Common::DebugChannelDef *quorvaineDebugChannels();
// The full game's detection row (tests and tools start the engine from it).
const ADGameDescription *quorvaineGameDescription();

} // End of namespace Quorvaine

#endif
