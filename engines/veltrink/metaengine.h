#ifndef VELTRINK_METAENGINE_H
#define VELTRINK_METAENGINE_H

// The host's view of the engine: its save files, the engine object for a detected game, the
// game's options page and the key maps that turn keys, mouse and gamepad into the console
// controller and the light gun.

#include "common/keyboard.h"
#include "engines/advancedDetector.h"

#include "veltrink/detection.h"

namespace Common {
class Action;
class Keymap;
}

namespace Veltrink {

class VeltrinkMetaEngine : public AdvancedMetaEngine<VeltrinkGameDescription> {
public:
	~VeltrinkMetaEngine() override {}
	const char *getName() const override;
	SaveStateList listSaves(const char *target) const override;
	int getAutosaveSlot() const override { return 0; }
	int getMaximumSaveSlot() const override { return 999; }
	// Whether the host removed the slot's file.
	bool removeSaveState(const char *target, int slot) const override;
	SaveStateDescriptor querySaveMetaInfos(const char *target, int slot) const override;
	Common::KeymapArray initKeymaps(const char *target) const override;
	GUI::OptionsContainerWidget *buildEngineOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
	                                                      const Common::String &target) const override;
	bool hasFeature(MetaEngineFeature f) const override;
	const ADExtraGuiOptionsMap *getAdvancedExtraGuiOptions() const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const VeltrinkGameDescription *desc) const override;

private:
	static void addKeymapAction(Common::Keymap *keymap, const char *id, const Common::U32String &label,
	                            void (Common::Action::*setEvent)(), const char *input1, const char *input2);
	static void addKeymapAction(Common::Keymap *keymap, const char *id, const Common::U32String &label,
	                            const Common::KeyState &event, const char *input1, const char *input2);
};

} // End of namespace Veltrink

#endif
