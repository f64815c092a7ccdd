#ifndef GUI_SAVELOAD_H
#define GUI_SAVELOAD_H

#include "common/str.h"
#include "gui/dialogs.h"

class MetaEngine;

namespace GUI {

// The dialog a SaveLoadChooser runs. Its result is the chosen slot or -1.
class SaveLoadChooserDialog : public Dialog {
public:
	SaveLoadChooserDialog(const Common::U32String &title, const Common::U32String &buttonLabel, bool saveMode,
	                      const MetaEngine *metaEngine, const Common::String &target);

	// Picks a slot (-1 cancels) with its description and closes the dialog.
	void choose(int slot, const Common::U32String &description);

	const Common::U32String &getTitle() const { return _title; }
	const Common::U32String &getButtonLabel() const { return _buttonLabel; }
	bool isSaveMode() const { return _saveMode; }
	const MetaEngine *getMetaEngine() const { return _metaEngine; }
	const Common::String &getTarget() const { return _target; }
	const Common::U32String &getDescription() const { return _description; }

protected:
	// Takes the scripted choice.
	void open() override;

private:
	Common::U32String _title, _buttonLabel, _description;
	bool _saveMode;
	const MetaEngine *_metaEngine;
	Common::String _target;
};

// The host's save and load chooser: lists the saves of a target and lets the user pick a slot
// (and, when saving, type a description).
//
// The chooser runs as a dialog through the GuiManager. Headless it answers the scripted choice
// that setScriptedChoice set (it stays in force until changed; the default is a cancel, -1); a
// dialog runner of the back end may instead pick a slot with choose() on the running dialog.
class SaveLoadChooser {
public:
	SaveLoadChooser(const Common::U32String &title, const Common::U32String &buttonLabel, bool saveMode);
	~SaveLoadChooser();

	// Runs the chooser for the running engine's target and meta engine (the configuration's
	// active domain when no engine runs). Answers the chosen slot, or -1 when cancelled.
	int runModalWithCurrentTarget();
	// Runs the chooser for a given target and meta engine (the meta engine may be null).
	int runModalWithMetaEngineAndTarget(const MetaEngine *metaEngine, const Common::String &target);

	// The description typed when saving (empty after a cancel). When loading: the description
	// of the chosen save as the script gave it.
	const Common::U32String &getResultString() const { return _resultString; }

	const Common::U32String &getTitle() const { return _title; }
	const Common::U32String &getButtonLabel() const { return _buttonLabel; }
	bool isSaveMode() const { return _saveMode; }
	// The target of the last run.
	const Common::String &getTarget() const { return _target; }

	// A description for a save that was given none: "Save <slot>".
	static Common::U32String createDefaultSaveDescription(int slot);

	// The answer of every later headless run: the slot (-1 cancels) and the description.
	static void setScriptedChoice(int slot, const Common::U32String &description = Common::U32String());

private:
	Common::U32String _title, _buttonLabel, _resultString;
	Common::String _target;
	bool _saveMode;
};

} // End of namespace GUI

#endif
