#ifndef GUI_DIALOGS_H
#define GUI_DIALOGS_H

#include "common/error.h"
#include "common/ptr.h"
#include "common/singleton.h"
#include "common/str.h"
#include "common/str-array.h"
#include "gui/widget.h"

class Engine;

namespace GUI {

class Dialog;
class ThemeEval;

// The host's dialog manager. It runs modal dialogs, knows the GUI's resolution class and scale,
// and keeps a record of what the GUI showed (for tests and for the log).
//
// Running a dialog: the dialog is opened, then handed to the dialog runner when the back end
// installed one (the runner shows it, feeds it input and returns when it closed); without a
// runner the dialog closes at once with the result it set when it opened. isActive() is true
// for the whole run, also for nested dialogs.
class GuiManager : public Common::Singleton<GuiManager> {
public:
	bool isActive() const { return !_dialogStack.empty(); }
	// The innermost running dialog, or null.
	Dialog *getTopDialog() const { return _dialogStack.empty() ? nullptr : _dialogStack.back(); }

	int runDialog(Dialog &dialog);

	typedef void (*DialogRunner)(Dialog &dialog, void *refCon);
	// Null restores the headless behaviour.
	void setDialogRunner(DialogRunner runner, void *refCon);

	// A low-resolution GUI uses the smaller theme sizes. Default: false, scale 1.
	bool lowresGUI() const { return _lowres; }
	void setLowresGUI(bool lowres) { _lowres = lowres; }
	float getScaleFactor() const { return _scaleFactor; }
	void setScaleFactor(float scale) { _scaleFactor = scale; }

	// The layouts the host's own dialogs and the engines' options pages describe.
	ThemeEval *xmlEval();

	// The names of the dialogs run so far, in the order they were opened.
	const Common::StringArray &getDialogLog() const { return _dialogLog; }
	// The messages the error dialogs and GUIErrorMessage reported, in order.
	const Common::U32StringArray &getErrorLog() const { return _errorLog; }
	void recordError(const Common::U32String &message) { _errorLog.push_back(message); }
	void clearRecords();

private:
	friend class Common::Singleton<GuiManager>;
	GuiManager();
	~GuiManager() override;

	Common::Array<Dialog *> _dialogStack;
	DialogRunner _runner = nullptr;
	void *_runnerRefCon = nullptr;
	bool _lowres = false;
	float _scaleFactor = 1.0f;
	ThemeEval *_eval = nullptr;
	Common::StringArray _dialogLog;
	Common::U32StringArray _errorLog;
};

// Commands every dialog understands from its widgets.
enum {
	kCloseCmd = 0x434C4F53,  // 'CLOS': closes the dialog with result 0
	kOKCmd = 0x4F4B2020      // 'OK  ': closes the dialog with result 1
};

// Base of the host's dialogs. A dialog is a GuiObject whose widgets are its children.
class Dialog : public GuiObject {
public:
	explicit Dialog(const Common::String &name);
	Dialog(int x, int y, int w, int h);
	~Dialog() override;

	// Runs the dialog modally (through the GuiManager) and answers its result.
	virtual int runModal();
	bool isOpen() const { return _open; }
	// Ends the modal run.
	void close();

	int getResult() const { return _result; }
	void setResult(int result) { _result = result; }

	// kCloseCmd and kOKCmd close the dialog; other commands are ignored.
	void handleCommand(GuiObject *sender, uint32 cmd, uint32 data) override;

protected:
	friend class GuiManager;
	// Called when a modal run starts, before the dialog is shown.
	virtual void open();

private:
	bool _open = false;
	int _result = 0;
};

// The host's options dialog for the running game. Headless, and in the windowed back end until
// it has a dialog toolkit, it only records that it ran and returns 0 at once; the caller then
// applies the settings as usual (they are unchanged).
class ConfigDialog : public Dialog {
public:
	ConfigDialog();
};

// The host's in-game main menu. Its buttons close it with one of these results; headless it
// closes at once with kMainMenuResume.
class MainMenuDialog : public Dialog {
public:
	enum Result {
		kMainMenuResume = 0,
		kMainMenuLoad = 1,
		kMainMenuSave = 2,
		kMainMenuOptions = 3,
		kMainMenuReturnToLauncher = 4,
		kMainMenuQuit = 5
	};
	// Button commands, one for each result but "resume" (which is kCloseCmd).
	enum {
		kLoadCmd = 0x4C4F4144,     // 'LOAD'
		kSaveCmd = 0x53415645,     // 'SAVE'
		kOptionsCmd = 0x4F505449,  // 'OPTI'
		kLauncherCmd = 0x52544C20, // 'RTL '
		kQuitCmd = 0x51554954      // 'QUIT'
	};

	// The buttons for loading, saving and returning to the launcher are enabled only when the
	// engine supports them (engine features 2, 3 and 1); without an engine only "resume",
	// "options" and "quit" are enabled.
	explicit MainMenuDialog(Engine *engine);

	void handleCommand(GuiObject *sender, uint32 cmd, uint32 data) override;

	Engine *getEngine() const { return _engine; }

private:
	Engine *_engine;
};

// Reports an error to the user: logs it at error level, records it in the GuiManager and shows
// it in a message dialog with an "OK" button.
void displayErrorDialog(const Common::U32String &text);
// The same for an error code: its description, then the text when one is given.
void displayErrorDialog(const Common::Error &error, const Common::U32String &extraText = Common::U32String());

} // End of namespace GUI

DECLARE_SINGLETON(GUI::GuiManager)
#define g_gui GUI::GuiManager::instance()

// Shows an error message to the user (as GUI::displayErrorDialog does).
void GUIErrorMessage(const Common::U32String &msg);
// The same with a printf-style format.
void GUIErrorMessageFormat(const char *fmt, ...) GCC_PRINTF(1, 2);

#endif
