/*
 * Checks the host's message boxes, save and load chooser, main menu, error reports and options
 * writing with a callback in the user's place. A test sets scripted answers, installs a UserScript
 * through runAs and opens a dialog; the callback notes what it sees, clicks and closes, and the
 * test then compares the records in g_gui with the calls a DialogEngine collected. Scripted
 * answers, records and quit flags are global, so DialogTest resets them around each test. ConfMan
 * is not part of that reset: tests that change it undo it themselves, and loops clear whatever one
 * case would hand to the next.
 */
#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "engines/engine.h"
#include "gui/dialogs.h"
#include "gui/message.h"
#include "gui/saveload.h"
#include "common/textconsole.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

using namespace GUI;
using Common::String;
using Common::StringArray;
using Common::U32String;

namespace {

// Stands for the user: for each dialog it runs, clicks the button named for that dialog (if any)
// and closes the dialog if that did not. It notes what it saw while the dialog ran.
struct UserScript {
	Common::HashMap<String, String> clicks;  // dialog name -> button name
	StringArray seen;                        // "<dialog> active paused" per run
	// refCon is the pointer handed to setDialogRunner together with this function, so the cast
	// holds only when a UserScript was installed with it, as runAs does. If a click opens a
	// further dialog, this function runs again for that one.
	static void run(Dialog &dialog, void *refCon) {
		UserScript *s = (UserScript *)refCon;
		// Noted before the click, because a click may close the dialog and change the answer.
		// "active" needs both a running GUI and this dialog on top; with no engine at all the last
		// word is "running".
		s->seen.push_back(String::format("%s %s %s", dialog.getName().c_str(),
		                                 g_gui.isActive() && g_gui.getTopDialog() == &dialog ? "active" : "inactive",
		                                 g_engine && g_engine->isPaused() ? "paused" : "running"));
		String button;
		if (s->clicks.tryGetVal(dialog.getName(), button)) {
			// The cast gives null both for a missing widget and for one that is not a button.
			// EXPECT_NE reports that but carries on, so the dialog is still closed below.
			ButtonWidget *b = dynamic_cast<ButtonWidget *>(dialog.findWidget(button));
			EXPECT_NE(nullptr, b) << button.c_str();
			if (b)
				b->click();
		}
		// The click may already have closed the dialog. A dialog with no entry in clicks comes
		// straight here and is dismissed without a choice.
		if (dialog.isOpen())
			dialog.close();
	}
};

// An engine that records what the host's dialogs ask of it.
class DialogEngine : public Engine {
public:
	DialogEngine() : Engine(nullptr) {}
	Common::Error run() override { return Common::kNoError; }

	// Gives one answer for whatever feature is asked, so a case switches all of them together.
	bool hasFeature(EngineFeature) const override { return features; }
	// The reason is written only on a refusal and only when the caller passed a string. An empty
	// refusal plays an engine that gives no reason, for which the dialogs are expected to supply a
	// text of their own.
	bool canSaveGameStateCurrently(U32String *msg) override {
		if (!canSave && msg)
			*msg = refusal;
		return canSave;
	}
	bool canLoadGameStateCurrently(U32String *msg) override {
		if (!canLoad && msg)
			*msg = refusal;
		return canLoad;
	}
	// The call is noted before the result is returned, so a save that fails is recorded too: slot
	// 2 with "Doomed" leaves "save 2 Doomed" even when result is kWritingFailed.
	Common::Error saveGameState(int slot, const String &desc, bool isAutosave) override {
		calls.push_back(String::format("save %d %s%s", slot, desc.c_str(), isAutosave ? " auto" : ""));
		return result;
	}
	Common::Error loadGameState(int slot) override {
		calls.push_back(String::format("load %d", slot));
		return result;
	}
	// Both this and syncSoundSettings write into calls, so a comparison with { "apply", "sync" }
	// checks their order as well.
	void applyGameSettings() override { calls.push_back("apply"); }
	void syncSoundSettings() override { calls.push_back("sync"); }

	bool features = true;
	bool canSave = true, canLoad = true;
	U32String refusal;
	Common::Error result;
	StringArray calls;
};

// Runs reset both before and after a test, so a test neither inherits a runner or scripted answer
// nor leaves one behind when an ASSERT ends it early.
class DialogTest : public ::testing::Test {
protected:
	void SetUp() override { reset(); }
	void TearDown() override { reset(); }
	void reset() {
		// Dropping the runner matters most here: it holds the address of a UserScript local to a
		// test, which is gone once that test returns.
		g_gui.setDialogRunner(nullptr, nullptr);
		g_gui.clearRecords();
		MessageDialog::setHeadlessAnswer(-1);
		SaveLoadChooser::setScriptedChoice(-1);
		Engine::resetQuitState();
	}
	// Only the address of user is handed over, so user must outlive the runner. Tests that declare
	// it inside a loop therefore remove the runner at the end of each pass.
	void runAs(UserScript &user) { g_gui.setDialogRunner(&UserScript::run, &user); }
};

// strings({}) gives the empty array that the case tables use for "no calls".
StringArray strings(std::initializer_list<const char *> list) {
	StringArray a;
	for (const char *s : list)
		a.push_back(s);
	return a;
}

} // End of anonymous namespace

// Checks the order of precedence: a clicked button beats the scripted answer, and the scripted
// answer beats the default, kMessageOK. An empty alt means the button is not there, so a scripted
// kMessageAlt then ends in kMessageOK.
TEST_F(DialogTest, MessageDialogAnswers) {
	struct Case {
		const char *alt, *alt2;
		int headless;       // the scripted answer; -1 = none
		const char *click;  // a button the user presses, or null
		int want;
	} cases[] = {
		{ "", "", -1, nullptr, kMessageOK },
		{ "Cancel", "", -1, nullptr, kMessageOK },
		{ "Cancel", "", kMessageAlt, nullptr, kMessageAlt },
		{ "", "", kMessageAlt, nullptr, kMessageOK },  // no such button: the default one
		{ "Later", "Never", kMessageAlt2, nullptr, kMessageAlt2 },
		{ "Later", "Never", -1, "MessageDialog.Button2", kMessageAlt2 },
		{ "Later", "", kMessageAlt, "MessageDialog.Button0", kMessageOK },  // the user overrides the script
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "alt '" << c.alt << "' script " << c.headless);
		// The log is compared as a whole below, so entries from the previous case have to go
		// first.
		g_gui.clearRecords();
		MessageDialog::setHeadlessAnswer(c.headless);
		UserScript user;
		// Cases without a click run with no runner installed, which leaves the answer to the
		// script or the default.
		if (c.click) {
			user.clicks["MessageDialog"] = c.click;
			runAs(user);
		}
		MessageDialog dialog(U32String("Quit the game?"), U32String("Quit"), U32String(c.alt), U32String(c.alt2));
		// Building the dialog must not open it: the GUI is active only while runModal is working.
		EXPECT_FALSE(g_gui.isActive());
		EXPECT_EQ(c.want, dialog.runModal());
		EXPECT_FALSE(g_gui.isActive());
		EXPECT_EQ(strings({ "MessageDialog" }), g_gui.getDialogLog());
		if (c.click) {
			EXPECT_EQ(strings({ "MessageDialog active running" }), user.seen);
		}
		// user goes out of scope at the end of this pass, and the runner still points to it.
		g_gui.setDialogRunner(nullptr, nullptr);
	}
}

// Runs the chooser first with no engine, where the scripted choice decides and the target is the
// active domain, then with an engine and a user's pick. Slot -1 counts as a cancel, and the
// description scripted with it is dropped.
TEST_F(DialogTest, SaveLoadChooserAnswersTheScript) {
	struct Case {
		bool scripted;
		int slot;
		const char *desc;
		bool saveMode;
		int wantSlot;
		const char *wantDesc;
	} cases[] = {
		{ false, 0, "", true, -1, "" },  // nothing scripted: a cancel
		{ true, 4, "At the gate", true, 4, "At the gate" },
		{ true, 0, "First", true, 0, "First" },
		{ true, -1, "ignored", true, -1, "" },
		{ true, 150, "Old save", false, 150, "Old save" },  // slots above an engine's maximum pass
	};
	ConfMan.addGameDomain("choosergame");
	ConfMan.setActiveDomain("choosergame");
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "slot " << c.slot);
		// Takes back the choice of the previous case, so the unscripted case really starts with
		// none.
		SaveLoadChooser::setScriptedChoice(-1);
		if (c.scripted)
			SaveLoadChooser::setScriptedChoice(c.slot, U32String(c.desc));
		SaveLoadChooser chooser(U32String("Save game:"), U32String("Save"), c.saveMode);
		EXPECT_EQ(c.wantSlot, chooser.runModalWithCurrentTarget());
		EXPECT_EQ(U32String(c.wantDesc), chooser.getResultString());
		EXPECT_EQ("choosergame", chooser.getTarget());
	}
	// Deselected before it is removed, so the active domain is not one that no longer exists.
	ConfMan.setActiveDomain("");
	ConfMan.removeGameDomain("choosergame");

	// The user's pick in a shown chooser wins over the script; the running engine's target is used.
	struct Picker {
		// Installed with a null refCon, hence the unnamed second parameter. ASSERT_NE returns from
		// the enclosing function, so it needs a void one, and it ends this callback rather than
		// the test.
		static void run(Dialog &dialog, void *) {
			SaveLoadChooserDialog *d = dynamic_cast<SaveLoadChooserDialog *>(&dialog);
			ASSERT_NE(nullptr, d);
			EXPECT_EQ(U32String("Open"), d->getButtonLabel());
			EXPECT_FALSE(d->isSaveMode());
			d->choose(9, U32String("Picked"));
		}
	};
	// The context has to be set before the engine is constructed. It is cleared right afterwards,
	// so the "pickgame" expected at the end can only come from what the engine took over while it
	// was being built.
	Engine::setLaunchContext("pickgame", nullptr);
	DialogEngine engine;
	Engine::setLaunchContext("", nullptr);
	// Slot 2 is scripted while Picker chooses 9, so the result shows which of the two was used.
	SaveLoadChooser::setScriptedChoice(2, U32String("Scripted"));
	g_gui.setDialogRunner(&Picker::run, nullptr);
	SaveLoadChooser chooser(U32String("Load game:"), U32String("Open"), false);
	EXPECT_EQ(9, chooser.runModalWithCurrentTarget());
	EXPECT_EQ(U32String("Picked"), chooser.getResultString());
	EXPECT_EQ("pickgame", chooser.getTarget());
}

// Follows saveGameDialog and loadGameDialog through success, cancel, refusal and failure. A
// refusal shows a message and no chooser; a failure comes after the chooser and is reported as an
// error. An empty description is filled in from the slot, so slot 5 is saved as "Save 5".
TEST_F(DialogTest, EngineSaveAndLoadDialogs) {
	struct Case {
		const char *what;
		bool save;           // saveGameDialog, else loadGameDialog
		bool allowed;
		const char *refusal; // the engine's reason when not allowed
		int slot;            // scripted choice
		const char *desc;
		Common::ErrorCode result;
		bool want;
		StringArray calls;
		const char *message; // the message dialog shown, or null
		bool error;          // an error was reported
	} cases[] = {
		{ "save", true, true, "", 3, "Before the gate", Common::kNoError, true, strings({ "save 3 Before the gate" }), nullptr, false },
		{ "save without description", true, true, "", 5, "", Common::kNoError, true, strings({ "save 5 Save 5" }), nullptr, false },
		{ "save cancelled", true, true, "", -1, "", Common::kNoError, false, strings({}), nullptr, false },
		{ "save refused", true, false, "Not during a cutscene", 3, "x", Common::kNoError, false, strings({}), "Not during a cutscene", false },
		{ "save refused silently", true, false, "", 3, "x", Common::kNoError, false, strings({}), "Saving game is currently unavailable", false },
		{ "save fails", true, true, "", 2, "Doomed", Common::kWritingFailed, false, strings({ "save 2 Doomed" }), nullptr, true },
		{ "load", false, true, "", 8, "", Common::kNoError, true, strings({ "load 8" }), nullptr, false },
		{ "load refused", false, false, "", 8, "", Common::kNoError, false, strings({}), "Loading game is currently unavailable", false },
		{ "load fails", false, true, "", 1, "", Common::kReadingFailed, false, strings({ "load 1" }), nullptr, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		g_gui.clearRecords();
		MessageDialog::setHeadlessAnswer(-1);
		// A new engine for each case starts with an empty call list and no pause left over.
		DialogEngine engine;
		engine.canSave = engine.canLoad = c.allowed;
		engine.refusal = U32String(c.refusal);
		engine.result = Common::Error(c.result);
		SaveLoadChooser::setScriptedChoice(c.slot, U32String(c.desc));
		// With no clicks set, the script just closes each dialog it sees. The scripted choice
		// still counts after that: slot 3 is saved although nothing was picked in the chooser.
		UserScript user;
		runAs(user);

		EXPECT_EQ(c.want, c.save ? engine.saveGameDialog() : engine.loadGameDialog());
		EXPECT_EQ(c.calls, engine.calls);
		// The pause must be released on each way out, including refusal, cancel and failure.
		EXPECT_FALSE(engine.isPaused());
		if (c.message) {
			EXPECT_EQ(strings({ "MessageDialog active paused" }), user.seen);
			EXPECT_EQ(U32String(c.message), MessageDialog::lastMessage());
		} else if (c.error) {
			// Stops the test here if the log is empty, as the next line reads its first entry.
			ASSERT_EQ(1u, g_gui.getErrorLog().size());
			EXPECT_EQ(Common::Error(c.result).getTranslatedDesc(), g_gui.getErrorLog()[0]);
			// The error is shown with the game still held, as every dialog over it is.
			EXPECT_EQ(strings({ "SaveLoadChooser active paused", "MessageDialog active paused" }), user.seen);
		} else {
			EXPECT_EQ(strings({ "SaveLoadChooser active paused" }), user.seen);
		}
		// Covers refusals too: those are shown as messages and do not belong in the error log.
		if (!c.error) {
			EXPECT_TRUE(g_gui.getErrorLog().empty());
		}
		g_gui.setDialogRunner(nullptr, nullptr);
	}
}

// Each case opens the menu, presses at most one button and checks the engine calls, dialogs and
// quit flags that follow. Returning to the launcher sets both flags, while without the feature the
// same button sets neither. Load and Save go by canLoad and canSave alone.
TEST_F(DialogTest, MainMenuActions) {
	// Load and save are offered as the engine says it can now, whatever features it names.
	struct Case {
		const char *button;  // pressed in the main menu, or null
		bool features, canLoad, canSave;
		StringArray calls;
		StringArray dialogs;
		bool quit, returnToLauncher;
	} cases[] = {
		{ nullptr, true, true, true, strings({}), strings({ "MainMenuDialog" }), false, false },
		{ "GlobalMenu.Resume", true, true, true, strings({}), strings({ "MainMenuDialog" }), false, false },
		{ "GlobalMenu.Quit", true, true, true, strings({}), strings({ "MainMenuDialog" }), true, false },
		{ "GlobalMenu.ReturnToLauncher", true, true, true, strings({}), strings({ "MainMenuDialog" }), true, true },
		{ "GlobalMenu.ReturnToLauncher", false, true, true, strings({}), strings({ "MainMenuDialog" }), false, false },
		{ "GlobalMenu.Save", true, true, true, strings({ "save 1 From the menu" }), strings({ "MainMenuDialog", "SaveLoadChooser" }), false, false },
		{ "GlobalMenu.Save", false, false, true, strings({ "save 1 From the menu" }), strings({ "MainMenuDialog", "SaveLoadChooser" }), false, false },
		{ "GlobalMenu.Save", true, true, false, strings({}), strings({ "MainMenuDialog" }), false, false },  // disabled button
		{ "GlobalMenu.Load", true, true, true, strings({ "load 1" }), strings({ "MainMenuDialog", "SaveLoadChooser" }), false, false },
		{ "GlobalMenu.Load", false, true, false, strings({ "load 1" }), strings({ "MainMenuDialog", "SaveLoadChooser" }), false, false },
		{ "GlobalMenu.Load", true, false, true, strings({}), strings({ "MainMenuDialog" }), false, false },  // disabled button
		{ "GlobalMenu.Options", true, true, true, strings({ "apply", "sync" }), strings({ "MainMenuDialog", "ConfigDialog" }), false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << (c.button ? c.button : "nothing") << " features " << c.features << " load "
		                                << c.canLoad << " save " << c.canSave);
		g_gui.clearRecords();
		// The quit flags belong to Engine itself, not to one engine object, so a Quit case would
		// otherwise still show in the cases after it.
		Engine::resetQuitState();
		DialogEngine engine;
		engine.features = c.features;
		engine.canLoad = c.canLoad;
		engine.canSave = c.canSave;
		// One choice serves both directions: it becomes "save 1 From the menu" or "load 1",
		// depending on the button pressed.
		SaveLoadChooser::setScriptedChoice(1, U32String("From the menu"));
		UserScript user;
		if (c.button)
			user.clicks["MainMenuDialog"] = c.button;
		runAs(user);

		engine.openMainMenuDialog();
		// In the Options case nothing is clicked in ConfigDialog, which is simply closed; "apply"
		// and "sync" are expected all the same.
		EXPECT_EQ(c.calls, engine.calls);
		EXPECT_EQ(c.dialogs, g_gui.getDialogLog());
		// Holds for the dialogs opened from the menu as well: the game stays paused until the last
		// of them has closed.
		for (const String &s : user.seen)
			EXPECT_TRUE(s.hasSuffix("active paused")) << s.c_str();
		EXPECT_EQ(c.quit, Engine::shouldQuit());
		EXPECT_EQ(c.returnToLauncher, Engine::shouldReturnToLauncher());
		EXPECT_FALSE(engine.isPaused());
		EXPECT_FALSE(g_gui.isActive());
		g_gui.setDialogRunner(nullptr, nullptr);
	}
}

// A player opens a message, the menu or an error many times in one run: the records of them
// keep the latest, not every one since the program started.
TEST_F(DialogTest, RecordsKeepTheLatestOverThousandsOfDialogs) {
	uint32 dialogsAfterHundred = 0, errorsAfterHundred = 0;
	for (int cycle = 1; cycle <= 3000; ++cycle) {
		MessageDialog dialog(U32String(String::format("Message %d", cycle)));
		dialog.runModal();
		g_gui.recordError(U32String(String::format("Error %d", cycle)));
		// At the hundredth cycle nothing may have been dropped yet, so both logs hold exactly 100.
		// That the dialog log is not longer also shows that recordError only records and opens no
		// dialog.
		if (cycle == 100) {
			dialogsAfterHundred = g_gui.getDialogLog().size();
			errorsAfterHundred = g_gui.getErrorLog().size();
		}
	}
	EXPECT_EQ(100u, dialogsAfterHundred);
	EXPECT_EQ(100u, errorsAfterHundred);
	// An upper limit rather than an exact size leaves open how many old records are dropped at a
	// time.
	EXPECT_LE(g_gui.getDialogLog().size(), GuiManager::kRecordsKept);
	EXPECT_LE(g_gui.getErrorLog().size(), GuiManager::kRecordsKept);
	// The latest are there, in order.
	const Common::U32StringArray &errors = g_gui.getErrorLog();
	// Keeps size() - 2 below from wrapping around, as the size is unsigned.
	ASSERT_GE(errors.size(), 2u);
	EXPECT_EQ(U32String("Error 2999"), errors[errors.size() - 2]);
	EXPECT_EQ(U32String("Error 3000"), errors.back());
	EXPECT_EQ(String("MessageDialog"), g_gui.getDialogLog().back());
}

// Sends one error through each of four ways of reporting it, then compares the whole log, which
// checks order and that none was recorded twice. Extra text given with an error code is joined to
// its description by a space.
TEST_F(DialogTest, ErrorsAreRecordedAndShown) {
	GUIErrorMessage(U32String("This game needs a 32-bit graphics mode."));
	GUIErrorMessageFormat("The file %s was not found.", "INTRO.DAT");
	displayErrorDialog(U32String("Sound driver initialization failed."));
	displayErrorDialog(Common::Error(Common::kReadingFailed), U32String("(disc 2)"));

	Common::U32StringArray want;
	want.push_back(U32String("This game needs a 32-bit graphics mode."));
	want.push_back(U32String("The file INTRO.DAT was not found."));
	want.push_back(U32String("Sound driver initialization failed."));
	want.push_back(U32String(Common::Error(Common::kReadingFailed).getDesc() + " (disc 2)"));
	EXPECT_EQ(want, g_gui.getErrorLog());
	// Each was shown in a message dialog.
	EXPECT_EQ(strings({ "MessageDialog", "MessageDialog", "MessageDialog", "MessageDialog" }), g_gui.getDialogLog());
	EXPECT_EQ(want.back(), MessageDialog::lastMessage());
	EXPECT_FALSE(g_gui.isActive());
}

// The options the player confirms are written to the configuration file; when they cannot be,
// the player is told on screen, naming the file, and a file that did not read is left as it was.
TEST_F(DialogTest, OptionsThatCannotBeWrittenAreTold) {
	// A writable array, because mkdtemp replaces the X characters in place.
	char folder[] = "/tmp/tavrino-options-XXXXXX";
	ASSERT_TRUE(mkdtemp(folder));
	const String dir(folder);
	// The section header lacks its closing bracket, which is what makes this file fail to read.
	const String damagedText = "[tavrino\nmusic_volume=10\n";
	// ASSERT_NE leaves only the lambda, and "wb" keeps the bytes as given, so they can be compared
	// exactly later.
	auto writeText = [](const String &path, const String &text) {
		FILE *f = fopen(path.c_str(), "wb");
		ASSERT_NE(nullptr, f);
		fputs(text.c_str(), f);
		fclose(f);
	};
	writeText(dir + "/damaged.ini", damagedText);
	// An ordinary file used as a folder: no path below it can be created, whatever rights the user
	// running the tests has.
	writeText(dir + "/plain-file", "");
	struct Case {
		const char *what;
		String file;
		bool told;
	};
	const Case cases[] = {
		{ "a file that reads", dir + "/good.ini", false },
		{ "a file that does not read", dir + "/damaged.ini", true },
		{ "a folder that is a file", dir + "/plain-file/tavrino.ini", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Common::forgetFileWarnings();
		Common::setQuietWarnings(true);
		ConfMan.loadDefaultConfigFile(c.file);
		g_gui.clearRecords();
		DialogEngine engine;
		UserScript user;
		// Two clicks are needed: the first opens the options from the main menu, the second
		// confirms them, which is when the file is written.
		user.clicks["MainMenuDialog"] = "GlobalMenu.Options";
		user.clicks["ConfigDialog"] = "ConfigDialog.Ok";
		runAs(user);
		engine.openMainMenuDialog();
		// Switched back before the checks, since a failing ASSERT would leave the test with
		// warnings still quiet.
		Common::setQuietWarnings(false);
		// The new settings reach the running game even when they could not be written.
		EXPECT_EQ(strings({ "apply", "sync" }), engine.calls);
		const Common::U32StringArray &told = g_gui.getErrorLog();
		if (c.told) {
			ASSERT_EQ(1u, told.size());
			EXPECT_TRUE(String(told[0]).contains(c.file)) << String(told[0]).c_str();
		} else {
			EXPECT_TRUE(told.empty());
			struct stat st;
			EXPECT_EQ(0, stat(c.file.c_str(), &st));
		}
		g_gui.setDialogRunner(nullptr, nullptr);
	}
	FILE *f = fopen((dir + "/damaged.ini").c_str(), "rb");
	ASSERT_NE(nullptr, f);
	// Zero-filled and read one byte short of its size, so the text is terminated. The damaged text
	// has 25 bytes; had the file grown, fread would return more, up to 63.
	char buf[64] = {};
	EXPECT_EQ(damagedText.size(), fread(buf, 1, sizeof(buf) - 1, f));
	fclose(f);
	EXPECT_EQ(damagedText, String(buf));
	// Drops what was loaded from the temporary folder before that folder is deleted.
	ConfMan.clear();
	EXPECT_EQ(0, system(("rm -rf '" + dir + "'").c_str()));
}

// A write the game makes by itself (a setting kept at each step of a slider) to a file that
// cannot be written is told once, naming the file; again after a write has succeeded; and the
// player's own confirmation of the options is told every time.
TEST_F(DialogTest, ASettingTheGameKeepsThatCannotBeWrittenIsToldOnce) {
	char folder[] = "/tmp/tavrino-options-XXXXXX";
	ASSERT_TRUE(mkdtemp(folder));
	const String dir(folder);
	FILE *f = fopen((dir + "/plain-file").c_str(), "wb");
	ASSERT_NE(nullptr, f);
	fclose(f);
	const String unwritable = dir + "/plain-file/tavrino.ini", good = dir + "/good.ini";
	Common::setQuietWarnings(true);
	ConfMan.loadDefaultConfigFile(unwritable);
	g_gui.clearRecords();
	// Three failed writes in a row must leave a single message.
	for (int step = 0; step < 3; step++)
		EXPECT_FALSE(writeSettingsOrTellOnce());
	ASSERT_EQ(1u, g_gui.getErrorLog().size());
	EXPECT_TRUE(String(g_gui.getErrorLog()[0]).contains(unwritable)) << String(g_gui.getErrorLog()[0]).c_str();
	// The confirming variant reports although the same failure was already told, which brings the
	// count to 2.
	EXPECT_FALSE(writeSettingsOrTell());
	EXPECT_EQ(2u, g_gui.getErrorLog().size());
	ConfMan.loadDefaultConfigFile(good);
	// This successful write adds no message, but it makes the next failure news again.
	EXPECT_TRUE(writeSettingsOrTellOnce());
	ConfMan.loadDefaultConfigFile(unwritable);
	EXPECT_FALSE(writeSettingsOrTellOnce());
	EXPECT_FALSE(writeSettingsOrTellOnce());
	// One from the slider steps, one from the confirmation and one for the first failure after the
	// good write; the last failure stays silent.
	EXPECT_EQ(3u, g_gui.getErrorLog().size());
	Common::setQuietWarnings(false);
	ConfMan.clear();
	EXPECT_EQ(0, system(("rm -rf '" + dir + "'").c_str()));
}
