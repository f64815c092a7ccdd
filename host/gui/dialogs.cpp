#include "gui/dialogs.h"

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/system.h"
#include "engines/engine.h"
#include "engines/metaengine.h"
#include "gui/message.h"
#include "gui/options-container.h"
#include "gui/painter.h"
#include "gui/theme-eval.h"

#include <cstdarg>
#include <cstdio>

DEFINE_SINGLETON(GUI::GuiManager)

namespace GUI {

// --- GuiManager ---

GuiManager::GuiManager() {
}

GuiManager::~GuiManager() {
}

ThemeEval *GuiManager::xmlEval() {
	if (!_eval)
		_eval.reset(new ThemeEval());
	return _eval.get();
}

void GuiManager::setDialogRunner(DialogRunner runner, void *refCon) {
	_runner = runner;
	_runnerRefCon = refCon;
}

void GuiManager::setScriptedInput(DialogRunner input, void *refCon) {
	_scriptedInput = input;
	_scriptedInputRefCon = refCon;
}

namespace {

// Appends entry, dropping the oldest entries once there are more than the records keep. The
// oldest tenth goes at once, so that the entries are moved once a hundred entries.
template<class Records, class Entry>
void keepRecord(Records &records, const Entry &entry) {
	if (records.size() >= GuiManager::kRecordsKept)
		records.erase(records.begin(), records.begin() + (records.size() - GuiManager::kRecordsKept * 9 / 10));
	records.push_back(entry);
}

} // End of anonymous namespace

int GuiManager::runDialog(Dialog &dialog) {
	// A dialog holds the game while it is open, whoever opened it (a message an engine shows, an
	// error, the main menu): its clock, timers and sound stand still until it closes.
	PauseToken pause;
	if (g_engine)
		pause = g_engine->pauseEngine();
	keepRecord(_dialogLog, dialog.getName());
	_dialogStack.push_back(&dialog);
	dialog._open = true;
	try {
		dialog.open();
		if (_runner && dialog.isOpen())
			_runner(dialog, _runnerRefCon);
		else if (!_runner && _scriptedInput && dialog.isOpen())
			_scriptedInput(dialog, _scriptedInputRefCon);
	} catch (...) {
		// A fatal error inside the dialog still ends its run.
		dialog._open = false;
		_dialogStack.pop_back();
		throw;
	}
	dialog._open = false;
	_dialogStack.pop_back();
	return dialog.getResult();
}

void GuiManager::recordError(const Common::U32String &message) {
	keepRecord(_errorLog, message);
}

void GuiManager::clearRecords() {
	_dialogLog.clear();
	_errorLog.clear();
}

// --- Dialog ---

Dialog::Dialog(const Common::String &name) : GuiObject(name) {
}

Dialog::Dialog(int x, int y, int w, int h) : GuiObject(x, y, w, h) {
}

Dialog::~Dialog() {
}

int Dialog::runModal() {
	return g_gui.runDialog(*this);
}

void Dialog::open() {
}

void Dialog::close() {
	_open = false;
}

// --- Dialog: shown by a runner ---

namespace {

// Space between the dialog's frame and its contents, and between rows.
const int kMargin = 6;
const int kSpacing = 3;

// The visible widgets under o, depth first: the order they are drawn and take the focus in.
void collectVisible(const GuiObject &o, Common::Array<Widget *> &out) {
	for (Widget *w : o.getChildren()) {
		if (!w->isVisible())
			continue;
		out.push_back(w);
		collectVisible(*w, out);
	}
}

} // End of anonymous namespace

int buttonWidth(const ButtonWidget &button) {
	return dialogFont().getStringWidth(button.getLabel()) + 16;
}

int Dialog::titleHeight() const {
	return _dialogTitle.empty() ? 0 : dialogRowHeight() + kSpacing;
}

void Dialog::centreOn(int screenW, int screenH, int w, int h) {
	w = MIN(w, screenW);
	h = MIN(h, screenH);
	setPos(MAX(0, (screenW - w) / 2), MAX(0, (screenH - h) / 2));
	setSize(w, h);
}

void Dialog::layoutButtonRow(const Common::Array<Widget *> &widgets, int y, int minWidth) {
	Common::Array<int> widths;
	int total = 0;
	for (Widget *w : widgets) {
		const ButtonWidget *b = dynamic_cast<const ButtonWidget *>(w);
		widths.push_back(MAX(minWidth, b ? buttonWidth(*b) : minWidth));
		total += widths.back();
	}
	total += kSpacing * 2 * (int)(widgets.size() > 0 ? widgets.size() - 1 : 0);
	int x = (_w - total) / 2;
	for (uint i = 0; i < widgets.size(); ++i) {
		widgets[i]->setPos(x, y);
		widgets[i]->setSize(widths[i], dialogRowHeight());
		x += widths[i] + kSpacing * 2;
	}
}

void Dialog::layoutWidgets(int screenW, int screenH) {
	const Graphics::Font &font = dialogFont();
	int w = font.getStringWidth(_dialogTitle);
	for (Widget *c : getChildren()) {
		const ButtonWidget *b = dynamic_cast<const ButtonWidget *>(c);
		const StaticTextWidget *t = dynamic_cast<const StaticTextWidget *>(c);
		w = MAX(w, b ? buttonWidth(*b) : t ? font.getStringWidth(t->getLabel()) : 0);
	}
	const int row = dialogRowHeight();
	const int n = (int)getChildren().size();
	centreOn(screenW, screenH, w + 2 * kMargin, 2 * kMargin + titleHeight() + n * row + MAX(0, n - 1) * kSpacing);
	int y = kMargin + titleHeight();
	for (Widget *c : getChildren()) {
		c->setPos(kMargin, y);
		c->setSize(_w - 2 * kMargin, row);
		y += row + kSpacing;
	}
}

void Dialog::reflowLayout(int screenW, int screenH) {
	layoutWidgets(screenW, screenH);
	const Common::Array<Widget *> focusable = focusableWidgets();
	bool kept = false;
	for (Widget *w : focusable)
		kept = kept || w == _focus;
	if (!kept)
		_focus = focusable.empty() ? nullptr : focusable[0];
}

Common::Array<Widget *> Dialog::focusableWidgets() const {
	Common::Array<Widget *> all, out;
	collectVisible(*this, all);
	for (Widget *w : all) {
		if (w->wantsFocus() && w->isEnabled())
			out.push_back(w);
	}
	return out;
}

void Dialog::setFocus(Widget *w) {
	if (!w) {
		_focus = nullptr;
		return;
	}
	for (Widget *f : focusableWidgets()) {
		if (f == w)
			_focus = w;
	}
}

void Dialog::moveFocus(int direction) {
	const Common::Array<Widget *> focusable = focusableWidgets();
	if (focusable.empty()) {
		_focus = nullptr;
		return;
	}
	int at = -1;
	for (uint i = 0; i < focusable.size(); ++i) {
		if (focusable[i] == _focus)
			at = (int)i;
	}
	const int n = (int)focusable.size();
	if (at < 0)
		at = direction > 0 ? n - 1 : 0;
	_focus = focusable[(at + direction + n) % n];
}

void Dialog::drawDialog(DialogPainter &painter) const {
	painter.fill(Common::Rect(0, 0, painter.width(), painter.height()), kDialogShade);
	const Common::Rect r = getRect();
	painter.fill(r, kDialogBackground);
	painter.frame(r, kDialogBorder);
	if (!_dialogTitle.empty()) {
		const int top = r.top + kMargin - 2;
		painter.text(_dialogTitle, Common::Rect(r.left + kMargin, top, r.right - kMargin, top + dialogRowHeight()),
		             kDialogText, Graphics::kTextAlignCenter);
		painter.fill(Common::Rect(r.left + kMargin, top + dialogRowHeight(), r.right - kMargin, top + dialogRowHeight() + 1),
		             kDialogBorder);
	}
	drawContents(painter);
	Common::Array<Widget *> all;
	collectVisible(*this, all);
	for (const Widget *w : all)
		w->drawWidget(painter, w == _focus);
}

void Dialog::drawContents(DialogPainter &painter) const {
	(void)painter;
}

void Dialog::handleEvent(const Common::Event &event) {
	if (!_open)
		return;
	switch (event.type) {
	case Common::EVENT_LBUTTONDOWN:
	case Common::EVENT_WHEELUP:
	case Common::EVENT_WHEELDOWN: {
		// The last one drawn under the pointer is the one seen there.
		Common::Array<Widget *> all;
		collectVisible(*this, all);
		Widget *hit = nullptr;
		for (Widget *w : all) {
			if (w->isEnabled() && w->wantsFocus() && w->getAbsRect().contains(event.mouse))
				hit = w;
		}
		if (!hit)
			return;
		if (event.type != Common::EVENT_LBUTTONDOWN) {
			hit->handleMouseWheel(event.type == Common::EVENT_WHEELUP ? -1 : 1);
			return;
		}
		setFocus(hit);
		hit->handleMouseDown(event.mouse.x - hit->getAbsX(), event.mouse.y - hit->getAbsY());
		return;
	}
	case Common::EVENT_KEYDOWN: {
		// A held Return or Escape (the key that opened the dialog, say) does not repeat into it.
		const Common::KeyCode k = event.kbd.keycode;
		if (event.kbdRepeat &&
		    (k == Common::KEYCODE_RETURN || k == Common::KEYCODE_KP_ENTER || k == Common::KEYCODE_ESCAPE))
			return;
		// A widget that went away or was disabled gives the focus up.
		if (_focus) {
			Widget *was = _focus;
			_focus = nullptr;
			setFocus(was);
		}
		if (_focus && _focus->handleKeyDown(event.kbd))
			return;
		handleKeyDown(event.kbd);
		return;
	}
	default:
		return;
	}
}

bool Dialog::handleKeyDown(const Common::KeyState &state) {
	switch (state.keycode) {
	case Common::KEYCODE_TAB:
		moveFocus(state.flags & Common::KBD_SHIFT ? -1 : 1);
		return true;
	case Common::KEYCODE_DOWN:
	case Common::KEYCODE_RIGHT:
		moveFocus(1);
		return true;
	case Common::KEYCODE_UP:
	case Common::KEYCODE_LEFT:
		moveFocus(-1);
		return true;
	case Common::KEYCODE_RETURN:
	case Common::KEYCODE_KP_ENTER:
	case Common::KEYCODE_SPACE:
		if (_focus)
			_focus->activate();
		return true;
	case Common::KEYCODE_ESCAPE:
		cancel();
		return true;
	default:
		return false;
	}
}

void Dialog::handleTickle(uint32 elapsedMillis) {
	(void)elapsedMillis;
}

void Dialog::cancel() {
	handleCommand(this, kCloseCmd, 0);
}

void Dialog::handleCommand(GuiObject *sender, uint32 cmd, uint32 data) {
	(void)sender;
	(void)data;
	if (cmd == kCloseCmd) {
		setResult(0);
		close();
	} else if (cmd == kOKCmd) {
		setResult(1);
		close();
	}
}

// --- ConfigDialog ---

namespace {

// The volumes of the steps 0 % to 100 % (the mixer's full volume is 256).
const int kVolumeSteps = 10;

int volumeOfStep(int step) {
	return (step * Audio::Mixer::kMaxMixerVolume + kVolumeSteps / 2) / kVolumeSteps;
}

// The step nearest to a volume.
int stepOfVolume(int volume) {
	volume = CLIP<int>(volume, 0, Audio::Mixer::kMaxMixerVolume);
	return (volume * kVolumeSteps + Audio::Mixer::kMaxMixerVolume / 2) / Audio::Mixer::kMaxMixerVolume;
}

struct VolumeSetting {
	const char *key, *name, *label;
};
const VolumeSetting kVolumeSettings[] = {
	{ "music_volume", "ConfigDialog.MusicVolume", "Music volume:" },
	{ "sfx_volume", "ConfigDialog.SfxVolume", "Sound effects volume:" },
	{ "speech_volume", "ConfigDialog.SpeechVolume", "Speech volume:" }
};

} // End of anonymous namespace

ConfigDialog::ConfigDialog() : Dialog("ConfigDialog") {
	setTitle(Common::U32String("Options"));
	_domain = g_engine ? g_engine->getTarget() : ConfMan.getActiveDomainName();
	for (const VolumeSetting &v : kVolumeSettings) {
		new StaticTextWidget(this, Common::String(v.name) + "Label", Common::U32String(v.label));
		PopUpWidget *p = new PopUpWidget(this, v.name);
		for (int step = 0; step <= kVolumeSteps; ++step)
			p->appendEntry(Common::U32String(Common::String::format("%d %%", step * 100 / kVolumeSteps)), (uint32)step);
	}
	new CheckboxWidget(this, "ConfigDialog.Mute", Common::U32String("Mute all"));
	new CheckboxWidget(this, "ConfigDialog.Subtitles", Common::U32String("Show subtitles"));
	if (g_engine && g_engine->getMetaEngine())
		_enginePage = g_engine->getMetaEngine()->buildEngineOptionsWidget(this, "ConfigDialog.GameOptions", _domain);
	new ButtonWidget(this, "ConfigDialog.Cancel", Common::U32String("Cancel"), Common::U32String(), kCloseCmd);
	new ButtonWidget(this, "ConfigDialog.Ok", Common::U32String("OK"), Common::U32String(), kOKCmd);
}

ConfigDialog::~ConfigDialog() {
}

// The domain whose value is in force for the target: its own, else none, which reads the value
// it inherits (the session's, the application's, the default).
static Common::String inForce(const Common::String &key, const Common::String &domain) {
	return ConfMan.hasKey(key, domain) ? domain : Common::String();
}

void ConfigDialog::open() {
	for (uint i = 0; i < ARRAYSIZE(kVolumeSettings); ++i) {
		PopUpWidget *p = (PopUpWidget *)findWidget(kVolumeSettings[i].name);
		_loadedSteps[i] = (uint32)stepOfVolume(ConfMan.getInt(kVolumeSettings[i].key, inForce(kVolumeSettings[i].key, _domain)));
		p->setSelectedTag(_loadedSteps[i]);
	}
	_loadedMute = ConfMan.getBool("mute", inForce("mute", _domain));
	_loadedSubtitles = ConfMan.getBool("subtitles", inForce("subtitles", _domain));
	((CheckboxWidget *)findWidget("ConfigDialog.Mute"))->setState(_loadedMute);
	((CheckboxWidget *)findWidget("ConfigDialog.Subtitles"))->setState(_loadedSubtitles);
	if (_enginePage)
		_enginePage->load();
}

void ConfigDialog::save() {
	for (uint i = 0; i < ARRAYSIZE(kVolumeSettings); ++i) {
		const PopUpWidget *p = (const PopUpWidget *)findWidget(kVolumeSettings[i].name);
		if (p->getSelectedTag() != _loadedSteps[i])
			ConfMan.setInt(kVolumeSettings[i].key, volumeOfStep((int)p->getSelectedTag()), _domain);
	}
	// Only what the player changed is written.
	const bool mute = ((CheckboxWidget *)findWidget("ConfigDialog.Mute"))->getState();
	if (mute != _loadedMute)
		ConfMan.setBool("mute", mute, _domain);
	const bool subtitles = ((CheckboxWidget *)findWidget("ConfigDialog.Subtitles"))->getState();
	if (subtitles != _loadedSubtitles)
		ConfMan.setBool("subtitles", subtitles, _domain);
	if (_enginePage)
		_enginePage->save();
	// The settings hold for this run either way; the player learns when they will not be kept.
	writeSettingsOrTell();
}

void ConfigDialog::handleCommand(GuiObject *sender, uint32 cmd, uint32 data) {
	if (cmd == kOKCmd)
		save();
	Dialog::handleCommand(sender, cmd, data);
}

void ConfigDialog::layoutWidgets(int screenW, int screenH) {
	// One row a setting: a label beside the pop-up it names, a check box alone; the engine's
	// page below in the same way; the buttons at the bottom.
	const Graphics::Font &font = dialogFont();
	const int row = dialogRowHeight();
	Common::Array<Widget *> all;
	Common::Array<Widget *> buttons;
	for (Widget *c : getChildren()) {
		if (c == _enginePage) {
			for (Widget *p : c->getChildren())
				all.push_back(p);
		} else if (dynamic_cast<ButtonWidget *>(c) && !dynamic_cast<CheckboxWidget *>(c)) {
			buttons.push_back(c);
		} else {
			all.push_back(c);
		}
	}
	// Rows: a label followed by a pop-up share one.
	struct Row {
		Widget *label, *field;
	};
	Common::Array<Row> rows;
	int labelW = 0, fieldW = 0, lineW = 0;
	for (uint i = 0; i < all.size(); ++i) {
		StaticTextWidget *t = dynamic_cast<StaticTextWidget *>(all[i]);
		PopUpWidget *next = i + 1 < all.size() ? dynamic_cast<PopUpWidget *>(all[i + 1]) : nullptr;
		Row r = { nullptr, all[i] };
		if (t && next) {
			r.label = t;
			r.field = next;
			++i;
			labelW = MAX(labelW, font.getStringWidth(t->getLabel()));
			int widest = 0;
			for (uint e = 0; e < next->numEntries(); ++e)
				widest = MAX(widest, font.getStringWidth(next->getEntryText(e)));
			fieldW = MAX(fieldW, widest + 2 * font.getStringWidth(Common::U32String("< ")) + 8);
		} else if (const ButtonWidget *b = dynamic_cast<const ButtonWidget *>(all[i])) {
			lineW = MAX(lineW, font.getStringWidth(b->getLabel()) + row + 4);
		} else if (t) {
			lineW = MAX(lineW, font.getStringWidth(t->getLabel()));
		}
		rows.push_back(r);
	}
	int buttonsW = 0;
	for (Widget *b : buttons)
		buttonsW += MAX(60, buttonWidth(*(ButtonWidget *)b)) + 2 * kSpacing;
	const int inner = MAX(MAX(labelW + kSpacing + fieldW, lineW), MAX(buttonsW, font.getStringWidth(getTitle())));
	// Rows that do not fit the screen are made lower, down to a line of text.
	const int avail = screenH - 2 * kMargin - titleHeight() - row - kSpacing;
	const int n = (int)rows.size();
	int pitch = row + 1;
	if (n > 0 && n * pitch > avail)
		pitch = MAX(font.getFontHeight() + 1, avail / n);
	centreOn(screenW, screenH, inner + 2 * kMargin, 2 * kMargin + titleHeight() + n * pitch + kSpacing + row);
	int y = kMargin + titleHeight();
	const int h = MIN(row, pitch);
	for (const Row &r : rows) {
		if (r.label) {
			r.label->setPos(kMargin, y);
			r.label->setSize(labelW, h);
			r.field->setPos(kMargin + labelW + kSpacing, y);
			r.field->setSize(_w - 2 * kMargin - labelW - kSpacing, h);
		} else {
			r.field->setPos(kMargin, y);
			r.field->setSize(_w - 2 * kMargin, h);
		}
		y += pitch;
	}
	// The page covers the whole dialog, so its widgets are placed as the dialog's own.
	if (_enginePage) {
		_enginePage->setPos(0, 0);
		_enginePage->setSize(_w, _h);
	}
	layoutButtonRow(buttons, _h - kMargin - row, 60);
}

// --- MainMenuDialog ---

MainMenuDialog::MainMenuDialog(Engine *engine) : Dialog("MainMenuDialog"), _engine(engine) {
	new ButtonWidget(this, "GlobalMenu.Resume", Common::U32String("Resume"), Common::U32String(), kCloseCmd);
	ButtonWidget *load = new ButtonWidget(this, "GlobalMenu.Load", Common::U32String("Load"), Common::U32String(), kLoadCmd);
	ButtonWidget *save = new ButtonWidget(this, "GlobalMenu.Save", Common::U32String("Save"), Common::U32String(), kSaveCmd);
	new ButtonWidget(this, "GlobalMenu.Options", Common::U32String("Options"), Common::U32String(), kOptionsCmd);
	ButtonWidget *rtl = new ButtonWidget(this, "GlobalMenu.ReturnToLauncher", Common::U32String("Return to Launcher"),
	                                     Common::U32String(), kLauncherCmd);
	new ButtonWidget(this, "GlobalMenu.Quit", Common::U32String("Quit"), Common::U32String(), kQuitCmd);

	// An engine that cannot load or save now but says why keeps the button: pressed, it tells
	// the reason (Engine::loadGameDialog, saveGameDialog).
	Common::U32String whyNoLoad, whyNoSave;
	load->setEnabled(_engine && (_engine->canLoadGameStateCurrently(&whyNoLoad) || !whyNoLoad.empty()));
	save->setEnabled(_engine && (_engine->canSaveGameStateCurrently(&whyNoSave) || !whyNoSave.empty()));
	rtl->setEnabled(_engine && _engine->hasFeature(kSupportsReturnToLauncher));

	Common::String title;
	if (_engine) {
		title = ConfMan.get("description", _engine->getTarget());
		if (title.empty())
			title = _engine->getTarget();
	}
	setTitle(Common::U32String(title.empty() ? Common::String("Tavrino") : title));
}

void MainMenuDialog::layoutWidgets(int screenW, int screenH) {
	Dialog::layoutWidgets(screenW, screenH);
	// The buttons a little wider than their labels need, all alike.
	const int w = MAX(_w, 2 * kMargin + 120);
	centreOn(screenW, screenH, w, _h);
	for (Widget *c : getChildren())
		c->setSize(_w - 2 * kMargin, c->getHeight());
}

void MainMenuDialog::handleCommand(GuiObject *sender, uint32 cmd, uint32 data) {
	int result;
	switch (cmd) {
	case kLoadCmd: result = kMainMenuLoad; break;
	case kSaveCmd: result = kMainMenuSave; break;
	case kOptionsCmd: result = kMainMenuOptions; break;
	case kLauncherCmd: result = kMainMenuReturnToLauncher; break;
	case kQuitCmd: result = kMainMenuQuit; break;
	default:
		Dialog::handleCommand(sender, cmd, data);
		return;
	}
	setResult(result);
	close();
}

// --- Error reports ---

void displayErrorDialog(const Common::U32String &text) {
	Common::String utf8(text);
	fprintf(stderr, "Error: %s\n", utf8.c_str());
	fflush(stderr);
	g_gui.recordError(text);
	MessageDialog dialog(text);
	dialog.runModal();
}

namespace {

// The configuration file whose failed write the player was last told of by a write the game
// made by itself; empty once a write succeeds.
Common::String s_toldUnwrittenFile;

// Tells text of a settings file that was not written, unless tellAgain is false and the player
// was told of that file's failure already; a write that succeeded forgets the told failure.
bool tellUnwritten(const Common::String &file, bool written, bool tellAgain, const Common::String &text) {
	if (written) {
		s_toldUnwrittenFile.clear();
		return true;
	}
	if (tellAgain || s_toldUnwrittenFile != file) {
		s_toldUnwrittenFile = file;
		displayErrorDialog(Common::U32String(text));
	}
	return false;
}

bool writeSettings(bool tellAgain) {
	const Common::String file = ConfMan.getConfigFileName();
	const bool written = ConfMan.flushToDisk() || file.empty();
	return tellUnwritten(file, written, tellAgain,
	                     ConfMan.configFileUnreadable()
	                         ? "The settings are not saved: the configuration file " + file +
	                               " could not be read, and is left as it is."
	                         : "The settings could not be written to the configuration file " + file + ".");
}

} // End of anonymous namespace

bool writeSettingsOrTell() {
	return writeSettings(true);
}

bool writeSettingsOrTellOnce() {
	return writeSettings(false);
}

bool tellUnwrittenGameSettingsOnce(const Common::String &file, bool written) {
	return tellUnwritten(file, written, false, "The settings could not be written to the settings file " + file + ".");
}

void displayErrorDialog(const Common::Error &error, const Common::U32String &extraText) {
	Common::U32String text(error.getDesc());
	if (!extraText.empty()) {
		text += Common::U32String(" ");
		text += extraText;
	}
	displayErrorDialog(text);
}

} // End of namespace GUI

void GUIErrorMessage(const Common::U32String &msg) {
	GUI::displayErrorDialog(msg);
}

void GUIErrorMessageFormat(const char *fmt, ...) {
	va_list va;
	va_start(va, fmt);
	Common::String msg = Common::String::vformat(fmt, va);
	va_end(va);
	GUI::displayErrorDialog(Common::U32String(msg));
}
