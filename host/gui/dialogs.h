#ifndef GUI_DIALOGS_H
#define GUI_DIALOGS_H

#include "common/error.h"
#include "common/ptr.h"
#include "common/singleton.h"
#include "common/str.h"
#include "common/str-array.h"
#include "gui/widget.h"

class Engine;

namespace Common {
struct Event;
}

namespace GUI {

class Dialog;
class DialogPainter;
class OptionsContainerWidget;
class ThemeEval;

// The host's dialog manager. It runs modal dialogs, knows the GUI's resolution class and scale,
// and keeps a record of what the GUI showed (for tests and for the log).
//
// Running a dialog: the dialog is opened, then handed to the dialog runner when the back end
// installed one (the runner shows it, feeds it input and returns when it closed); without a
// runner the dialog closes at once with the result it set when it opened (what a test
// scripted). isActive() is true for the whole run, also for nested dialogs. A runner shows a
// dialog with Dialog::reflowLayout, drawDialog and handleEvent.
class GuiManager : public Common::Singleton<GuiManager> {
public:
	bool isActive() const { return !_dialogStack.empty(); }
	// The innermost running dialog, or null.
	Dialog *getTopDialog() const { return _dialogStack.empty() ? nullptr : _dialogStack.back(); }

	int runDialog(Dialog &dialog);

	typedef void (*DialogRunner)(Dialog &dialog, void *refCon);
	// Null restores the headless behaviour.
	void setDialogRunner(DialogRunner runner, void *refCon);
	// Where no runner shows the dialog (headless): what hands the dialog the input a script gave
	// for it before the dialog closes, as a runner would hand it the player's. Null: none, and the
	// dialog closes at once with the result its open() set.
	void setScriptedInput(DialogRunner input, void *refCon);
	bool hasScriptedInput(void *refCon) const { return _scriptedInput && _scriptedInputRefCon == refCon; }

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
	void recordError(const Common::U32String &message);
	void clearRecords();
	// Both records hold the last kRecordsKept entries: a player opens the menu, a message or an
	// error hundreds of times in an evening, and the program runs for as long as they play.
	static constexpr uint32 kRecordsKept = 1000;

private:
	friend class Common::Singleton<GuiManager>;
	GuiManager();
	~GuiManager() override;

	Common::Array<Dialog *> _dialogStack;
	DialogRunner _runner = nullptr;
	void *_runnerRefCon = nullptr;
	DialogRunner _scriptedInput = nullptr;
	void *_scriptedInputRefCon = nullptr;
	bool _lowres = false;
	float _scaleFactor = 1.0f;
	Common::ScopedPtr<ThemeEval> _eval;
	Common::StringArray _dialogLog;
	Common::U32StringArray _errorLog;
};

// Commands every dialog understands from its widgets.
enum {
	kCloseCmd = 0x434C4F53,  // 'CLOS': closes the dialog with result 0
	kOKCmd = 0x4F4B2020      // 'OK  ': closes the dialog with result 1
};

// Base of the host's dialogs. A dialog is a GuiObject whose widgets are its children.
//
// Shown by a dialog runner, a dialog is a box in the middle of the screen over the shaded game
// picture, with its title on top and its widgets inside. The mouse and the keyboard operate it
// (handleEvent): a left click presses, or moves the focus to, the enabled widget under the
// pointer; a key goes to the widget with the focus first; if it does not use it, Tab, Down and
// Right move the focus to the next widget that takes it (Shift+Tab, Up and Left to the one
// before; both wrap around), Return and the space bar activate the focused widget, and Escape
// cancels the dialog (cancel()). Repeats of a held Return or Escape are ignored.
class Dialog : public GuiObject {
public:
	explicit Dialog(const Common::String &name);
	Dialog(int x, int y, int w, int h);
	~Dialog() override;

	// --- Shown by a dialog runner ---
	// Places the dialog and its widgets on a screen of that size (game pixels) and, when no
	// widget has the focus, gives it to the first one that takes it. The runner calls it before
	// the first draw and whenever the screen's size changed.
	void reflowLayout(int screenW, int screenH);
	// Draws the shaded screen, the dialog's box, its title, contents and widgets.
	void drawDialog(DialogPainter &painter) const;
	// A mouse or key event of the user, positions in screen pixels; other events are ignored.
	void handleEvent(const Common::Event &event);
	// Time passing while the dialog is shown: the milliseconds since the runner showed it.
	virtual void handleTickle(uint32 elapsedMillis);
	// Escape: closes the dialog as kCloseCmd does.
	virtual void cancel();

	Widget *getFocus() const { return _focus; }
	// Gives the focus to a widget of the dialog that takes it (others are ignored); null: none.
	void setFocus(Widget *w);
	// The widgets that can take the focus now, in focus order.
	Common::Array<Widget *> focusableWidgets() const;
	// The text on top of the dialog (none by default).
	const Common::U32String &getTitle() const { return _dialogTitle; }
	void setTitle(const Common::U32String &title) { _dialogTitle = title; }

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
	// Sets the dialog's rectangle and places its widgets (relative to it) for a screen of that
	// size. The base stacks the dialog's own widgets in a column of rows under the title.
	virtual void layoutWidgets(int screenW, int screenH);
	// Draws what the dialog shows besides its widgets (after the box and title, before them).
	virtual void drawContents(DialogPainter &painter) const;
	// A key the focused widget did not use; true when the dialog used it. The base moves the
	// focus, activates and cancels as described above.
	virtual bool handleKeyDown(const Common::KeyState &state);
	// The height the title takes at the dialog's top (0 without a title).
	int titleHeight() const;
	// Centres a w x h dialog on the screen (kept inside it).
	void centreOn(int screenW, int screenH, int w, int h);
	// Places widgets side by side, each as wide as its label needs (at least minWidth), centred
	// in the dialog's width at row y.
	void layoutButtonRow(const Common::Array<Widget *> &widgets, int y, int minWidth);

private:
	void moveFocus(int direction);

	bool _open = false;
	int _result = 0;
	Widget *_focus = nullptr;
	Common::U32String _dialogTitle;
};

// The width a button needs for its label.
int buttonWidth(const ButtonWidget &button);

// The host's options dialog for the running game's target (the configuration's active domain
// without an engine): the volumes of music, sound effects and speech (0 to 100 % in steps of
// 10), mute and subtitles, and the engine's own page of settings when its meta engine gives
// one. "OK" writes them into the target's domain (a volume only when its step was changed, so
// that a value between two steps stays as it was) and closes with 1, "Cancel" and Escape close
// with 0 and change nothing. Headless it only records that it ran and returns 0 at once; the
// caller then applies the settings as usual (they are unchanged).
class ConfigDialog : public Dialog {
public:
	ConfigDialog();
	~ConfigDialog() override;

	void handleCommand(GuiObject *sender, uint32 cmd, uint32 data) override;

	const Common::String &getDomain() const { return _domain; }
	// The engine's page, or null.
	OptionsContainerWidget *getEnginePage() const { return _enginePage; }

protected:
	void open() override;
	void layoutWidgets(int screenW, int screenH) override;

private:
	// Writes the widgets' settings into the domain.
	void save();

	Common::String _domain;
	OptionsContainerWidget *_enginePage = nullptr;
	// The volume steps shown when the dialog opened.
	uint32 _loadedSteps[3] = { 0, 0, 0 };
	bool _loadedMute = false;
	bool _loadedSubtitles = false;
};

// The host's in-game main menu, titled with the game's description: a column of buttons that
// close it with one of these results (Escape resumes); headless it closes at once with
// kMainMenuResume (unless a script works it, see GuiManager::setScriptedInput).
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

	// The buttons for loading and saving are enabled only when the engine says it can load or
	// save now (canLoadGameStateCurrently, canSaveGameStateCurrently) or says why it cannot (the
	// button then tells the reason instead of opening the chooser), the one for returning to
	// the launcher when it supports that (engine feature 1); without an engine only "resume",
	// "options" and "quit" are enabled.
	explicit MainMenuDialog(Engine *engine);

	void handleCommand(GuiObject *sender, uint32 cmd, uint32 data) override;

	Engine *getEngine() const { return _engine; }

protected:
	void layoutWidgets(int screenW, int screenH) override;

private:
	Engine *_engine;
};

// Reports an error to the user: logs it at error level, records it in the GuiManager and shows
// it in a message dialog with an "OK" button.
void displayErrorDialog(const Common::U32String &text);
// The same for an error code: its description, then the text when one is given.
void displayErrorDialog(const Common::Error &error, const Common::U32String &extraText = Common::U32String());
// Writes the configuration to its file (ConfMan.flushToDisk). When there is a file and it is not
// written, the player is told (as displayErrorDialog tells) that the settings are not kept,
// naming the file; false then.
bool writeSettingsOrTell();
// The same for a write the game makes by itself (a setting kept as it changes, a state the game
// keeps in the configuration): a file that is not written is told once, and again only after a
// write to it has succeeded, so that a slider dragged over a file that cannot be written tells
// the player once.
bool writeSettingsOrTellOnce();
// The same for a settings file of the game's own that it has just written (or failed to) as the
// player changed a setting: a failure is told once, naming the file, and again only after a
// write to it has succeeded. Returns written.
bool tellUnwrittenGameSettingsOnce(const Common::String &file, bool written);

} // End of namespace GUI

DECLARE_SINGLETON(GUI::GuiManager)
#define g_gui GUI::GuiManager::instance()

// Shows an error message to the user (as GUI::displayErrorDialog does).
void GUIErrorMessage(const Common::U32String &msg);
// The same with a printf-style format.
void GUIErrorMessageFormat(const char *fmt, ...) GCC_PRINTF(1, 2);

#endif
