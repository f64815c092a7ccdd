#ifndef LOMVAR_METAENGINE_H
#define LOMVAR_METAENGINE_H

// What the host asks about the engine: its id, the save slots, the key map and the features of
// the host's extended saves; the game's settings page; and it creates the engine object.

#include "engines/advancedDetector.h"

#include "lomvar/detection.h"

namespace Lomvar {

// One action of the "qex-default" key map.
struct LomvarActionInfo {
	const char *id;
	uint32 event;
	const char *label;
	const char *inputs[3]; // default inputs by the host's input names; null ends the list
};

// The custom action numbers the key map raises.
enum LomvarAction {
	kActionInteract = 0,
	kActionEscape = 1,
	kActionSkip = 2,
	kActionChoice1 = 3, // 3 to 10: choices 1 to 8
	kActionMoveChoice = 11
};

class LomvarMetaEngine : public AdvancedMetaEngine<LomvarGameDescription> {
public:
	LomvarMetaEngine() {}
	~LomvarMetaEngine() override {}

	const char *getName() const override;
	int getMaximumSaveSlot() const override;
	Common::KeymapArray initKeymaps(const char *target) const override;
	// The game's settings page (the translation package); the host owns it.
	GUI::OptionsContainerWidget *buildEngineOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
	                                                      const Common::String &domain) const override;
	bool hasFeature(MetaEngineFeature f) const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const LomvarGameDescription *description) const override;
};

} // End of namespace Lomvar

#endif
