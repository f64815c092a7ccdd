#include "gui/saveload.h"

#include "common/config-manager.h"
#include "common/hashmap.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/engine.h"
#include "engines/metaengine.h"
#include "graphics/font.h"
#include "gui/painter.h"

#include <algorithm>
#include <cstdio>

namespace GUI {

namespace {
// The most characters of a save's description its line in the list holds: more than a line of
// the widest dialog shows.
const uint32 kMostListedCharacters = 512;
int g_scriptedSlot = -1;
Common::U32String g_scriptedDescription;
}

SaveLoadChooserDialog::SaveLoadChooserDialog(const Common::U32String &title, const Common::U32String &buttonLabel,
                                             bool saveMode, const MetaEngine *metaEngine,
                                             const Common::String &target)
	: Dialog("SaveLoadChooser"), _title(title), _buttonLabel(buttonLabel), _saveMode(saveMode),
	  _metaEngine(metaEngine), _target(target) {
	setTitle(title);
	_list = new ListWidget(this, "SaveLoadChooser.List");
	_thumbnail = new GraphicsWidget(this, "SaveLoadChooser.Thumbnail");
	_date = new StaticTextWidget(this, "SaveLoadChooser.Date", Common::U32String());
	_time = new StaticTextWidget(this, "SaveLoadChooser.Time", Common::U32String());
	_playTime = new StaticTextWidget(this, "SaveLoadChooser.PlayTime", Common::U32String());
	_nameLabel = new StaticTextWidget(this, "SaveLoadChooser.NameLabel", Common::U32String("Name:"));
	_name = new EditTextWidget(this, "SaveLoadChooser.Name", Common::U32String(), Common::U32String(), kChooseCmd);
	_nameLabel->setVisible(saveMode);
	_name->setVisible(saveMode);
	_problem = new StaticTextWidget(this, "SaveLoadChooser.Problem", Common::U32String());
	_problem->setVisible(false);
	_cancelButton = new ButtonWidget(this, "SaveLoadChooser.Cancel", Common::U32String("Cancel"), Common::U32String(), kCloseCmd);
	_chooseButton = new ButtonWidget(this, "SaveLoadChooser.Choose", buttonLabel, Common::U32String(), kChooseCmd);
}

void SaveLoadChooserDialog::listSlots() {
	_listed = true;
	_slots.clear();
	// What the save files' manager could not do while listing (the folder not readable, say)
	// is told to the player, who would otherwise see no saves or free slots for no reason.
	Common::SaveFileManager *saveFiles = g_system ? g_system->getSavefileManager() : nullptr;
	if (saveFiles)
		saveFiles->clearError();
	if (_metaEngine)
		_slots = _metaEngine->listSaves(_target.c_str());
	const bool folderRead = !saveFiles || saveFiles->getError().getCode() == Common::kNoError;
	_folderRead = folderRead;
	_problem->setVisible(false);
	_listingProblem.clear();
	_detailsUnread = false;
	if (!folderRead) {
		// Shown in the dialog itself, under the list, so that a window closed over it closes
		// the dialog as any other; printed and kept with the errors told, as those are.
		const Common::String problem = saveFiles->getError().getExtra();
		saveFiles->clearError();
		fprintf(stderr, "Error: %s\n", problem.c_str());
		fflush(stderr);
		g_gui.recordError(Common::U32String(problem));
		_listingProblem = Common::U32String(problem);
		_problem->setLabel(_listingProblem);
		_problem->setVisible(true);
	}
	// A slot is free when no save holds it, whatever a save's description (it may be empty).
	Common::HashMap<int, bool> saved;
	for (const SaveStateDescriptor &d : _slots)
		saved[d.getSaveSlot()] = true;
	if (_saveMode) {
		// Every slot up to the last one, the saves above it too.
		const int last = _metaEngine ? _metaEngine->getMaximumSaveSlot() : 99;
		for (int slot = 0; slot <= last; ++slot) {
			if (!saved.contains(slot))
				_slots.push_back(SaveStateDescriptor(_metaEngine, slot, Common::U32String()));
		}
	}
	std::sort(_slots.begin(), _slots.end(), SaveStateDescriptorSlotComparator());
	Common::U32StringArray lines;
	// Saving: the first free slot that can be written, else (every slot used) the first save
	// that can be written over. A free slot at whose name something lies that the list of saves
	// leaves out (a folder, a link) is neither: the save would fail on it. (In a save folder that
	// cannot be read every name would seem to hold something; a save there is told as it fails.)
	auto blocked = [&](const SaveStateDescriptor &d, bool free) {
		return d.getWriteProtectedFlag() ||
		       (free && folderRead && saveFiles && _metaEngine &&
		        !saveFiles->holdsNothing(_metaEngine->getSavegameFile(d.getSaveSlot(), _target.c_str())));
	};
	int first = -1, firstWritable = -1;
	_free.clear();
	for (uint i = 0; i < _slots.size(); ++i) {
		const SaveStateDescriptor &d = _slots[i];
		// A line shows the start of a description: a long one (a save's holds up to 65,535
		// bytes) is listed by as much of it as any line can show, not copied whole for each save.
		Common::U32String line(Common::String::format("%d. ", d.getSaveSlot()));
		const Common::U32String &description = d.getDescription();
		line += description.size() > kMostListedCharacters ? description.substr(0, kMostListedCharacters) : description;
		lines.push_back(std::move(line));
		_free.push_back(saved.contains(d.getSaveSlot()) ? 0 : 1);
		if (!_saveMode) {
			if (first < 0)
				first = (int)i;
			continue;
		}
		if ((first < 0 || firstWritable < 0) && !blocked(d, _free[i])) {
			if (first < 0 && _free[i])
				first = (int)i;
			if (firstWritable < 0)
				firstWritable = (int)i;
		}
	}
	if (first < 0)
		first = firstWritable >= 0 ? firstWritable : _slots.empty() ? -1 : 0;
	_list->setList(std::move(lines));
	_list->setSelected(first);
	showSelection();
	setFocus(_saveMode ? (Widget *)_name : (Widget *)_list);
}

int SaveLoadChooserDialog::getSelectedLine() const {
	return _list->getSelected();
}

void SaveLoadChooserDialog::showSelection() {
	const int line = _list->getSelected();
	_thumbnail->setSurface(Common::SharedPtr<Graphics::Surface>());
	_date->setLabel(Common::U32String());
	_time->setLabel(Common::U32String());
	_playTime->setLabel(Common::U32String());
	if (line < 0) {
		_name->setEditString(Common::U32String());
		_chooseButton->setEnabled(false);
		return;
	}
	const SaveStateDescriptor &d = _slots[line];
	// A save over a slot whose file cannot be read starts with no name (and so gets the
	// default one), not with the words that tell the player of it.
	_name->setEditString(_saveMode && d.isUnreadable() ? Common::U32String() : d.getDescription());
	_chooseButton->setEnabled(!_saveMode || !d.getWriteProtectedFlag());
	// A free slot has nothing more to show.
	if (_free[line])
		return;
	Common::SaveFileManager *saveFiles = g_system ? g_system->getSavefileManager() : nullptr;
	if (saveFiles)
		saveFiles->clearError();
	const SaveStateDescriptor meta =
		_metaEngine ? _metaEngine->querySaveMetaInfos(_target.c_str(), d.getSaveSlot()) : SaveStateDescriptor();
	// A save whose details the system failed to read is told under the list, naming its file (the
	// save stays listed: loading it reads it again). The row goes once a save's details read.
	if (saveFiles && saveFiles->getError().getCode() != Common::kNoError) {
		const Common::String problem = saveFiles->getError().getExtra();
		saveFiles->clearError();
		fprintf(stderr, "Error: %s\n", problem.c_str());
		fflush(stderr);
		g_gui.recordError(Common::U32String(problem));
		_detailsUnread = true;
		showProblem(Common::U32String(problem));
	} else if (_detailsUnread) {
		_detailsUnread = false;
		showProblem(_listingProblem);
	}
	if (meta.getSaveSlot() != d.getSaveSlot())
		return;
	_thumbnail->setSurface(meta.getThumbnail());
	if (!meta.getSaveDate().empty())
		_date->setLabel(Common::U32String("Date: ") + meta.getSaveDate());
	if (!meta.getSaveTime().empty())
		_time->setLabel(Common::U32String("Time: ") + meta.getSaveTime());
	if (!meta.getPlayTime().empty())
		_playTime->setLabel(Common::U32String("Playtime: ") + meta.getPlayTime());
}

void SaveLoadChooserDialog::showProblem(const Common::U32String &problem) {
	const bool wasShown = _problem->isVisible();
	_problem->setLabel(problem);
	_problem->setVisible(!problem.empty());
	if (_laidOutW > 0 && wasShown != _problem->isVisible())
		layoutWidgets(_laidOutW, _laidOutH);
}

void SaveLoadChooserDialog::chooseSelected() {
	const int line = _list->getSelected();
	if (line < 0 || !_chooseButton->isEnabled())
		return;
	const SaveStateDescriptor &d = _slots[line];
	if (_saveMode && _free[line] && savedSinceListed(d.getSaveSlot())) {
		// Another run of the program saved in this slot while the dialog showed it free: that
		// save is not written over unseen. The list is read again, showing it, and the player
		// chooses anew, the name typed kept.
		const int slot = d.getSaveSlot();
		const Common::U32String typed = _name->getEditString();
		listSlots();
		const int now = _list->getSelected();
		if (now >= 0 && _free[now])
			_name->setEditString(typed);
		const Common::String problem =
			Common::String::format("Slot %d was saved in while this list showed it free; it is kept. Choose again.", slot);
		g_gui.recordError(Common::U32String(problem));
		_problem->setLabel(Common::U32String(problem));
		_problem->setVisible(true);
		if (_laidOutW > 0)
			layoutWidgets(_laidOutW, _laidOutH);
		return;
	}
	choose(d.getSaveSlot(), _saveMode ? _name->getEditString() : d.getDescription());
}

bool SaveLoadChooserDialog::savedSinceListed(int slot) const {
	// In a save folder that could not be read every name would seem to hold something.
	Common::SaveFileManager *saveFiles = g_system ? g_system->getSavefileManager() : nullptr;
	if (!saveFiles || !_metaEngine || !_folderRead)
		return false;
	// A file there that is no save the game describes (the reason a list may show its slot free)
	// is no save made since.
	const bool saved = !saveFiles->holdsNothing(_metaEngine->getSavegameFile(slot, _target.c_str())) &&
	                   _metaEngine->querySaveMetaInfos(_target.c_str(), slot).getSaveSlot() >= 0;
	saveFiles->clearError();
	return saved;
}

void SaveLoadChooserDialog::handleCommand(GuiObject *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
	case kChooseCmd:
	case ListWidget::kListItemActivatedCmd:
		chooseSelected();
		return;
	case ListWidget::kListSelectionChangedCmd:
		showSelection();
		return;
	case kCloseCmd:
		cancel();
		return;
	default:
		Dialog::handleCommand(sender, cmd, data);
		return;
	}
}

void SaveLoadChooserDialog::cancel() {
	choose(-1, Common::U32String());
}

bool SaveLoadChooserDialog::handleKeyDown(const Common::KeyState &state) {
	switch (state.keycode) {
	case Common::KEYCODE_UP:
	case Common::KEYCODE_DOWN:
	case Common::KEYCODE_PAGEUP:
	case Common::KEYCODE_PAGEDOWN:
	case Common::KEYCODE_HOME:
	case Common::KEYCODE_END:
		return _list->handleKeyDown(state);
	default:
		break;
	}
	if (Dialog::handleKeyDown(state))
		return true;
	return _saveMode && _name->handleKeyDown(state);
}

void SaveLoadChooserDialog::layoutWidgets(int screenW, int screenH) {
	if (!_listed)
		listSlots();
	_laidOutW = screenW;
	_laidOutH = screenH;
	const Graphics::Font &font = dialogFont();
	const int margin = 6, spacing = 4;
	const int row = dialogRowHeight();
	centreOn(screenW, screenH, screenW - 2 * MAX(4, screenW / 20), screenH - 2 * MAX(4, screenH / 20));
	const int top = margin + titleHeight();
	const int buttonsY = _h - margin - row;
	const int nameY = buttonsY - spacing - row;
	// The problem the listing met takes a row of its own above the name field (or the buttons).
	const int problemY = (_saveMode ? nameY : buttonsY) - (_problem->isVisible() ? spacing + row : 0);
	const int bottom = (_problem->isVisible() ? problemY : _saveMode ? nameY : buttonsY) - spacing;
	const int innerW = _w - 2 * margin;
	// The list takes the left part, the details the rest.
	const int listW = innerW * 11 / 20;
	_list->setLineHeight(font.getFontHeight() + 2);
	_list->setPos(margin, top);
	_list->setSize(listW, MAX(row, bottom - top));
	// The chosen line shows at the list's new height.
	_list->setSelected(_list->getSelected());
	const int detailX = margin + listW + spacing;
	const int detailW = MAX(1, innerW - listW - spacing);
	const int textRows = 3 * (font.getFontHeight() + 2);
	const int thumbH = MAX(1, MIN(detailW * 5 / 8, bottom - top - textRows - spacing));
	_thumbnail->setPos(detailX, top);
	_thumbnail->setSize(detailW, thumbH);
	int y = top + thumbH + spacing;
	for (StaticTextWidget *t : { _date, _time, _playTime }) {
		t->setPos(detailX, y);
		t->setSize(detailW, font.getFontHeight() + 2);
		y += font.getFontHeight() + 2;
	}
	_problem->setPos(margin, problemY);
	_problem->setSize(innerW, row);
	const int labelW = font.getStringWidth(_nameLabel->getLabel()) + spacing;
	_nameLabel->setPos(margin, nameY);
	_nameLabel->setSize(labelW, row);
	_name->setPos(margin + labelW, nameY);
	_name->setSize(innerW - labelW, row);
	Common::Array<Widget *> buttons;
	buttons.push_back(_cancelButton);
	buttons.push_back(_chooseButton);
	layoutButtonRow(buttons, buttonsY, 60);
}

void SaveLoadChooserDialog::open() {
	setResult(g_scriptedSlot < 0 ? -1 : g_scriptedSlot);
	_description = g_scriptedSlot < 0 ? Common::U32String() : g_scriptedDescription;
	if (!_listed)
		listSlots();
	_chosenFree = listedFree(g_scriptedSlot);
}

bool SaveLoadChooserDialog::listedFree(int slot) const {
	for (uint i = 0; _saveMode && slot >= 0 && i < _slots.size(); ++i)
		if (_slots[i].getSaveSlot() == slot)
			return _free[i];
	return false;
}

void SaveLoadChooserDialog::choose(int slot, const Common::U32String &description) {
	_chosenFree = listedFree(slot);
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
	_chosenFree = slot >= 0 && dialog.chosenSlotWasFree();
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
