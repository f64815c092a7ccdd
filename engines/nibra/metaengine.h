#ifndef NIBRA_METAENGINE_H
#define NIBRA_METAENGINE_H

#include "engines/advancedDetector.h"

#include "nibra/detection.h"

namespace Nibra {

// One contact of the toy keyboard and the key-map action that stands for it.
struct ToyContactAction {
	const char *id;
	const char *label;
	const char *defaultKey; // the host key-mapper's input name, or null
};

enum { kToyContactCount = 24 };

extern const ToyContactAction kToyContactActions[kToyContactCount];

// Three extra options, their defaults, the key map of the toy keyboard; no saves.
class NibraMetaEngine : public AdvancedMetaEngine<NibraGameDescription> {
public:
	~NibraMetaEngine() override {}
	const char *getName() const override;
	const Common::DebugChannelDef *getDebugChannels() const override;
	Common::KeymapArray initKeymaps(const char *target) const override;
	void registerDefaultSettings(const Common::String &target) const override;
	bool hasFeature(MetaEngineFeature f) const override;
	const ADExtraGuiOptionsMap *getAdvancedExtraGuiOptions() const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const NibraGameDescription *description) const override;
};

} // End of namespace Nibra

#endif
