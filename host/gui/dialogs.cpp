#include "gui/dialogs.h"

#include "common/system.h"
#include "engines/engine.h"
#include "gui/message.h"
#include "gui/theme-eval.h"

#include <cstdarg>
#include <cstdio>

DEFINE_SINGLETON(GUI::GuiManager)

namespace GUI {

// --- GuiManager ---

GuiManager::GuiManager() {
}

GuiManager::~GuiManager() {
	delete _eval;
}

ThemeEval *GuiManager::xmlEval() {
	if (!_eval)
		_eval = new ThemeEval();
	return _eval;
}

void GuiManager::setDialogRunner(DialogRunner runner, void *refCon) {
	_runner = runner;
	_runnerRefCon = refCon;
}

int GuiManager::runDialog(Dialog &dialog) {
	_dialogLog.push_back(dialog.getName());
	_dialogStack.push_back(&dialog);
	dialog._open = true;
	try {
		dialog.open();
		if (_runner && dialog.isOpen())
			_runner(dialog, _runnerRefCon);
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

ConfigDialog::ConfigDialog() : Dialog("ConfigDialog") {
	new ButtonWidget(this, "ConfigDialog.Cancel", Common::U32String("Cancel"), Common::U32String(), kCloseCmd);
	new ButtonWidget(this, "ConfigDialog.Ok", Common::U32String("OK"), Common::U32String(), kOKCmd);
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

	load->setEnabled(_engine && _engine->hasFeature(kSupportsLoadingDuringRuntime));
	save->setEnabled(_engine && _engine->hasFeature(kSupportsSavingDuringRuntime));
	rtl->setEnabled(_engine && _engine->hasFeature(kSupportsReturnToLauncher));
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
