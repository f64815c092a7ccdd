#include "gui/saveload.h"

#include "common/config-manager.h"
#include "engines/engine.h"

namespace GUI {

namespace {
int g_scriptedSlot = -1;
Common::U32String g_scriptedDescription;
}

SaveLoadChooserDialog::SaveLoadChooserDialog(const Common::U32String &title, const Common::U32String &buttonLabel,
                                             bool saveMode, const MetaEngine *metaEngine,
                                             const Common::String &target)
	: Dialog("SaveLoadChooser"), _title(title), _buttonLabel(buttonLabel), _saveMode(saveMode),
	  _metaEngine(metaEngine), _target(target) {
}

void SaveLoadChooserDialog::open() {
	setResult(g_scriptedSlot < 0 ? -1 : g_scriptedSlot);
	_description = g_scriptedSlot < 0 ? Common::U32String() : g_scriptedDescription;
}

void SaveLoadChooserDialog::choose(int slot, const Common::U32String &description) {
	setResult(slot < 0 ? -1 : slot);
	_description = slot < 0 ? Common::U32String() : description;
	close();
}

SaveLoadChooser::SaveLoadChooser(const Common::U32String &title, const Common::U32String &buttonLabel, bool saveMode)
	: _title(title), _buttonLabel(buttonLabel), _saveMode(saveMode) {
}

SaveLoadChooser::~SaveLoadChooser() {
}

int SaveLoadChooser::runModalWithCurrentTarget() {
	if (g_engine)
		return runModalWithMetaEngineAndTarget(g_engine->getMetaEngine(), g_engine->getTarget());
	return runModalWithMetaEngineAndTarget(nullptr, ConfMan.getActiveDomainName());
}

int SaveLoadChooser::runModalWithMetaEngineAndTarget(const MetaEngine *metaEngine, const Common::String &target) {
	_target = target;
	SaveLoadChooserDialog dialog(_title, _buttonLabel, _saveMode, metaEngine, target);
	int slot = dialog.runModal();
	_resultString = dialog.getDescription();
	return slot;
}

Common::U32String SaveLoadChooser::createDefaultSaveDescription(int slot) {
	return Common::U32String(Common::String::format("Save %d", slot));
}

void SaveLoadChooser::setScriptedChoice(int slot, const Common::U32String &description) {
	g_scriptedSlot = slot;
	g_scriptedDescription = description;
}

} // End of namespace GUI
