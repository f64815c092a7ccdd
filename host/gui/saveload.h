#ifndef GUI_SAVELOAD_H
#define GUI_SAVELOAD_H

#include "common/str.h"
#include "engines/savestate.h"
#include "gui/dialogs.h"

class MetaEngine;

namespace GUI {

// The dialog a SaveLoadChooser runs. Its result is the chosen slot or -1.
//
// Shown, it lists the target's saves ("<slot>. <description>") through the meta engine; when
// saving, every slot from 0 to the meta engine's last one is listed (free ones without a
// description) and the first free slot that is not write-protected is chosen at first; when
// loading, only the saves, the first one chosen. Beside the list the chosen save's thumbnail,
// date, time and play time show. When saving, the name field under the list holds the chosen
// slot's description; typed characters and Backspace edit it wherever the focus is (but on a
// button), Up, Down, Page Up, Page Down, Home and End move in the list wherever the focus is.
// Return in the list or the name field, or the action button, chooses the slot (not a
// write-protected one when saving); "Cancel" and Escape cancel. A free slot chosen that a save
// reached since the list was read (another run of the program saving in the same folder) is not
// taken: the list is read again and the player told so.
class SaveLoadChooserDialog : public Dialog {
public:
	enum {
		kChooseCmd = 0x43484F53 // 'CHOS'
	};

	SaveLoadChooserDialog(const Common::U32String &title, const Common::U32String &buttonLabel, bool saveMode,
	                      const MetaEngine *metaEngine, const Common::String &target);

	// Picks a slot (-1 cancels) with its description and closes the dialog.
	void choose(int slot, const Common::U32String &description);

	void handleCommand(GuiObject *sender, uint32 cmd, uint32 data) override;
	void cancel() override;

	// The lines listed, one for each slot (filled when the dialog opens or is first laid out).
	const SaveStateList &getSlots() const { return _slots; }
	// The listed line chosen, or -1.
	int getSelectedLine() const;

	const Common::U32String &getTitle() const { return _title; }
	const Common::U32String &getButtonLabel() const { return _buttonLabel; }
	bool isSaveMode() const { return _saveMode; }
	const MetaEngine *getMetaEngine() const { return _metaEngine; }
	const Common::String &getTarget() const { return _target; }
	const Common::U32String &getDescription() const { return _description; }
	// Saving: whether the slot chosen was free when the list was read.
	bool chosenSlotWasFree() const { return _chosenFree; }

protected:
	// Takes the scripted choice.
	void open() override;
	void layoutWidgets(int screenW, int screenH) override;
	bool handleKeyDown(const Common::KeyState &state) override;

private:
	// Fills the list from the meta engine.
	void listSlots();
	// Shows the chosen line's details and description.
	void showSelection();
	void chooseSelected();
	// Shows a problem under the list (none: the row goes), laid out again where it comes or goes.
	void showProblem(const Common::U32String &problem);
	// Whether something is at the file of a slot that was free when the list was read.
	bool savedSinceListed(int slot) const;
	// Saving: whether the list shows the slot free.
	bool listedFree(int slot) const;

	Common::U32String _title, _buttonLabel, _description;
	bool _saveMode;
	const MetaEngine *_metaEngine;
	Common::String _target;
	bool _listed = false;
	bool _chosenFree = false;
	// The save folder was read when the list was.
	bool _folderRead = true;
	// The screen the dialog was last laid out on.
	int _laidOutW = 0, _laidOutH = 0;
	SaveStateList _slots;
	// Per line: the slot is free (no save holds it).
	Common::Array<byte> _free;
	ListWidget *_list;
	GraphicsWidget *_thumbnail;
	StaticTextWidget *_date, *_time, *_playTime, *_nameLabel;
	// What the save files' manager could not do while listing, or reading the chosen save's
	// details, when anything.
	StaticTextWidget *_problem;
	// What the listing met, shown again once a save's details read after one that could not.
	Common::U32String _listingProblem;
	bool _detailsUnread = false;
	EditTextWidget *_name;
	ButtonWidget *_cancelButton, *_chooseButton;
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
	// Saving: whether the slot chosen was free when the list was read, so that a save there
	// keeps one another run of the program made there since (Engine::saveGameStateInFreeSlot).
	bool chosenSlotWasFree() const { return _chosenFree; }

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
	bool _chosenFree = false;
};

} // End of namespace GUI

#endif
