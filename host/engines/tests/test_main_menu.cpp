// The host's main menu over a running engine: Ctrl+F5, the global key map's main-menu action,
// opens it while the engine polls its events, with the engine paused; load and save are offered
// as the engine says it can, and go through the engine's own loadGameState and saveGameState.

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "common/action.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/keymapper.h"
#include "common/textconsole.h"
#include "common/timer.h"
#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "graphics/cursorman.h"
#include "gui/dialogs.h"
#include "gui/message.h"
#include "gui/saveload.h"
#include "metaengine.h"
#include "testing/testing.h"
#include "testrect.h"

using Common::String;
using Common::StringArray;

namespace {

// The test engine with switches for whether it can load and save now, noting the host's calls
// of its save and load paths (which then do their usual work).
class MenuEngine : public TestRect::TestRectEngine {
public:
	MenuEngine() : TestRect::TestRectEngine(g_system, TestRect::testRectDescription()) {}
	bool canLoad = true, canSave = true;
	Common::U32String whyNot;  // the reason given when it cannot load or save
	StringArray calls;
	bool canLoadGameStateCurrently(Common::U32String *msg) override {
		if (!canLoad && msg)
			*msg = whyNot;
		return canLoad;
	}
	bool canSaveGameStateCurrently(Common::U32String *msg) override {
		if (!canSave && msg)
			*msg = whyNot;
		return canSave;
	}
	Common::Error loadGameState(int slot) override {
		calls.push_back(String::format("load %d", slot));
		return TestRect::TestRectEngine::loadGameState(slot);
	}
	Common::Error saveGameState(int slot, const String &desc, bool isAutosave) override {
		calls.push_back(String::format("save %d %s", slot, desc.c_str()));
		return TestRect::TestRectEngine::saveGameState(slot, desc, isAutosave);
	}
};

// Stands for the player in the host's dialogs: notes each dialog with the frames the engine had
// drawn and whether it was paused, presses the button named for that dialog (if any) and closes
// the dialog if that did not.
struct Player {
	Common::HashMap<String, String> clicks; // dialog name -> button name
	StringArray seen;                       // "<dialog> <frames> paused|running"
	MenuEngine *engine = nullptr;
	bool disabledClicked = false;
	static void run(GUI::Dialog &dialog, void *refCon) {
		Player *p = (Player *)refCon;
		p->seen.push_back(String::format("%s %u %s", dialog.getName().c_str(), p->engine->framesDrawn(),
		                                 p->engine->isPaused() ? "paused" : "running"));
		String button;
		if (p->clicks.tryGetVal(dialog.getName(), button)) {
			GUI::ButtonWidget *b = dynamic_cast<GUI::ButtonWidget *>(dialog.findWidget(button));
			EXPECT_NE(nullptr, b) << button.c_str();
			if (b && !b->isEnabled())
				p->disabledClicked = true;
			else if (b)
				b->click();
		}
		if (dialog.isOpen())
			dialog.close();
	}
};

// A key pressed and let go once the engine presented that many frames.
void keyAfterFrame(Testing::TestHost &host, int32 frame, int keycode, uint8 flags) {
	Backends::ScriptEvent ev;
	ev.afterFrame = frame;
	ev.keycode = keycode;
	ev.flags = flags;
	ev.type = Common::EVENT_KEYDOWN;
	host.events().add(ev);
	ev.type = Common::EVENT_KEYUP;
	host.events().add(ev);
}

// A fresh host per test, its engines launched for its target, the dialogs' records cleared.
class MainMenuKey : public ::testing::Test {
protected:
	void SetUp() override { reset(); }
	void TearDown() override { reset(); }
	void reset() {
		g_gui.setDialogRunner(nullptr, nullptr);
		g_gui.clearRecords();
		GUI::SaveLoadChooser::setScriptedChoice(-1);
		Engine::setLaunchContext("", nullptr);
	}
	void launchOn(Testing::TestHost &host) {
		ConfMan.setInt("testrect_speed", 0); // the rectangle stays where it is put
		GUI::SaveLoadChooser::setScriptedChoice(1, Common::U32String("Menu"));
		Engine::setLaunchContext(host.target(), &_meta);
	}
	// The same, with the save chooser left to the script's keys.
	void launchForKeys(Testing::TestHost &host) {
		launchOn(host);
		GUI::SaveLoadChooser::setScriptedChoice(-1);
	}

	TestRect::TestRectMetaEngine _meta;
};

TEST_F(MainMenuKey, CtrlF5OpensTheMenuOverTheRunningEngine) {
	struct Case {
		const char *name;
		uint8 flags;           // held with F5
		const char *button;    // pressed in the menu, or null
		bool canLoad, canSave;
		StringArray calls;     // the engine's save and load paths the menu took
		StringArray dialogs;
		bool disabled;         // the button pressed was not offered
		int x;                 // where the rectangle is at the end
		bool quit;
	} cases[] = {
		{ "resume", Common::KBD_CTRL, nullptr, true, true, {}, { "MainMenuDialog" }, false, 50, false },
		{ "F5 alone", 0, nullptr, true, true, {}, {}, false, 50, false },
		{ "Shift+F5", Common::KBD_SHIFT, nullptr, true, true, {}, {}, false, 50, false },
		{ "save", Common::KBD_CTRL, "GlobalMenu.Save", true, true, { "save 1 Menu" }, { "MainMenuDialog", "SaveLoadChooser" }, false, 50, false },
		{ "save refused", Common::KBD_CTRL, "GlobalMenu.Save", true, false, {}, { "MainMenuDialog" }, true, 50, false },
		{ "load", Common::KBD_CTRL, "GlobalMenu.Load", true, true, { "load 1" }, { "MainMenuDialog", "SaveLoadChooser" }, false, 77, false },
		{ "load refused", Common::KBD_CTRL, "GlobalMenu.Load", false, true, {}, { "MainMenuDialog" }, true, 50, false },
		{ "quit", Common::KBD_CTRL, "GlobalMenu.Quit", true, true, {}, { "MainMenuDialog" }, false, 50, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		reset();
		Testing::TestHost host;
		launchOn(host);
		// Slot 1 holds the rectangle at x 77.
		{
			MenuEngine saver;
			saver.setPosition(77, 60);
			ASSERT_EQ(Common::kNoError, saver.TestRect::TestRectEngine::saveGameState(1, "Before", false).getCode());
		}
		MenuEngine engine;
		engine.canLoad = c.canLoad;
		engine.canSave = c.canSave;
		engine.setPosition(50, 60);
		Player player;
		player.engine = &engine;
		if (c.button)
			player.clicks["MainMenuDialog"] = c.button;
		g_gui.setDialogRunner(&Player::run, &player);
		keyAfterFrame(host, 5, Common::KEYCODE_F5, c.flags);

		EXPECT_EQ(Common::kNoError, host.runEngine(&engine, 30).getCode());
		g_gui.setDialogRunner(nullptr, nullptr);

		EXPECT_EQ(c.dialogs, g_gui.getDialogLog());
		// The menu came up while the engine polled its events after frame 5, and it was paused
		// for every dialog.
		for (const String &s : player.seen)
			EXPECT_TRUE(s.hasSuffix(" 5 paused")) << s.c_str();
		EXPECT_EQ(c.calls, engine.calls);
		EXPECT_EQ(c.disabled, player.disabledClicked);
		EXPECT_EQ(c.x, engine.position().x);
		EXPECT_FALSE(engine.isPaused());
		// Play went on behind the menu, or ended at once after a quit.
		if (c.quit) {
			EXPECT_EQ(5u, engine.framesDrawn());
			EXPECT_EQ(0u, host.framesAtQuitRequest());
		} else {
			EXPECT_EQ(30u, engine.framesDrawn());
		}
		if (!c.calls.empty() && c.calls[0].hasPrefix("save")) {
			// The slot now holds the rectangle where it was when saved.
			MenuEngine reader;
			ASSERT_EQ(Common::kNoError, reader.TestRect::TestRectEngine::loadGameState(1).getCode());
			EXPECT_EQ(50, reader.position().x);
		}
	}
}

// Headless, an event script opens the menu with Ctrl+F5 and works it and the save chooser with
// the keys a player would press in a window; the game sees none of those keys.
TEST_F(MainMenuKey, AScriptWorksTheMenuAndTheChooserHeadless) {
	const char *const kOpen = "f5 key ctrl+286\n";
	struct Case {
		const char *name;
		String script;          // after the key that opens the menu
		bool canSave;
		const char *whyNot;     // the engine's reason when it cannot
		StringArray calls;
		StringArray dialogs;
		int x;                  // where the rectangle is at the end
		const char *message;    // the last message shown, or null for none
		bool quit;
	} cases[] = {
		{ "Escape resumes", "f5 dialog key 27", true, "", {}, { "MainMenuDialog" }, 50, nullptr, false },
		// Resume, Load, Save: the chooser starts at the first free slot (2: the autosave's 0 is
		// kept, 1 holds a save) and takes the name typed.
		{ "save", "f5 dialog key 274\nf5 dialog key 274\nf5 dialog key 13\nf5 dialog type Menu\nf5 dialog key 13",
		  true, "", { "save 2 Menu" }, { "MainMenuDialog", "SaveLoadChooser" }, 50, nullptr, false },
		{ "save, the chooser cancelled", "f5 dialog key 274\nf5 dialog key 274\nf5 dialog key 13\nf5 dialog key 27",
		  true, "", {}, { "MainMenuDialog", "SaveLoadChooser" }, 50, nullptr, false },
		// The load chooser starts at the first save, slot 1 here.
		{ "load", "f5 dialog key 274\nf5 dialog key 13\nf5 dialog key 13", true, "", { "load 1" },
		  { "MainMenuDialog", "SaveLoadChooser" }, 77, nullptr, false },
		{ "save refused with the engine's reason",
		  "f5 dialog key 274\nf5 dialog key 274\nf5 dialog key 13", false, "Not during the intro", {},
		  { "MainMenuDialog", "MessageDialog" }, 50, "Not during the intro", false },
		// With no reason the button is not offered: Down passes over it, to Options.
		{ "save not offered", "f5 dialog key 274\nf5 dialog key 274\nf5 dialog key 13", false, "", {},
		  { "MainMenuDialog", "ConfigDialog" }, 50, nullptr, false },
		{ "quit", "f5 dialog key 273\nf5 dialog key 13", true, "", {}, { "MainMenuDialog" }, 50, nullptr, true },
		// A button pressed by its name, as a click on it.
		{ "save pressed", "f5 dialog press GlobalMenu.Save\nf5 dialog type Menu\nf5 dialog key 13", true, "",
		  { "save 2 Menu" }, { "MainMenuDialog", "SaveLoadChooser" }, 50, nullptr, false },
		{ "quit pressed", "f5 dialog press GlobalMenu.Quit", true, "", {}, { "MainMenuDialog" }, 50, nullptr, true },
		// A dialog's events that fall due later wait: this menu resumes at once.
		{ "later events wait", "f20 dialog key 27", true, "", {}, { "MainMenuDialog" }, 50, nullptr, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		reset();
		Testing::TestHost host;
		launchForKeys(host);
		{
			MenuEngine saver;
			saver.setPosition(77, 60);
			ASSERT_EQ(Common::kNoError, saver.TestRect::TestRectEngine::saveGameState(1, "Before", false).getCode());
		}
		MenuEngine engine;
		engine.canSave = c.canSave;
		engine.whyNot = Common::U32String(c.whyNot);
		engine.setPosition(50, 60);
		const Common::U32String before("(none)");
		GUI::MessageDialog dummy(before);
		dummy.runModal();
		g_gui.clearRecords();
		Common::String err;
		ASSERT_TRUE(host.events().parse(kOpen + c.script, &err)) << err.c_str();

		EXPECT_EQ(Common::kNoError, host.runEngine(&engine, 30).getCode());
		EXPECT_EQ(c.dialogs, g_gui.getDialogLog());
		EXPECT_EQ(c.calls, engine.calls);
		EXPECT_EQ(c.x, engine.position().x);
		EXPECT_EQ(c.message ? Common::U32String(c.message) : before, GUI::MessageDialog::lastMessage());
		EXPECT_EQ(c.quit ? 5u : 30u, engine.framesDrawn());
		if (!c.calls.empty() && c.calls[0].hasPrefix("save")) {
			MenuEngine reader;
			ASSERT_EQ(Common::kNoError, reader.TestRect::TestRectEngine::loadGameState(2).getCode());
			EXPECT_EQ(50, reader.position().x);
		}
	}
}

// A menu left open: the clock and the timers go on while it shows, and the script's dialog
// events that fall due meanwhile reach the same menu.
TEST_F(MainMenuKey, AMenuLeftOpenLetsTheClockAndTheTimersRunOn) {
	struct Ticks {
		static void proc(void *refCon) { ++*(int *)refCon; }
	};
	const struct {
		const char *name;
		const char *script;
		uint32 atLeast, below;  // the clock at the end
		int ticksAtLeast;       // the 10 ms timer's calls
	} cases[] = {
		{ "closed at once", "f5 key ctrl+286\nf5 dialog key 27", 0, 5000, 0 },
		{ "left open 10 s", "f5 key ctrl+286\nf5 dialog wait 10000\n9000 dialog key 27", 10000, 15000, 1000 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		reset();
		Testing::TestHost host;
		launchForKeys(host);
		MenuEngine engine;
		int ticks = 0;
		ASSERT_TRUE(g_system->getTimerManager()->installTimerProc(&Ticks::proc, 10000, &ticks, "menu ticks"));
		Common::String err;
		ASSERT_TRUE(host.events().parse(c.script, &err)) << err.c_str();
		const uint32 start = g_system->getMillis();
		EXPECT_EQ(Common::kNoError, host.runEngine(&engine, 30).getCode());
		g_system->getTimerManager()->removeTimerProc(&Ticks::proc);
		const uint32 passed = g_system->getMillis() - start;
		EXPECT_GE(passed, c.atLeast);
		EXPECT_LT(passed, c.below);
		EXPECT_GE(ticks, c.ticksAtLeast);
		EXPECT_EQ(StringArray({ "MainMenuDialog" }), g_gui.getDialogLog());
		EXPECT_EQ(30u, engine.framesDrawn());
	}
}

// A button held down when the menu opened and let go while it shows: the game hears the release
// once the menu is closed, and takes no button for held after it, as in a window.
TEST_F(MainMenuKey, AButtonHeldOverTheMenuIsReleasedToTheGameAfterIt) {
	const struct {
		const char *name;
		const char *script;
		int held;  // the buttons the game takes for held at the end
	} cases[] = {
		{ "left", "f3 ldown 40 40\nf5 key ctrl+286\nf5 dialog lup 40 40\nf5 dialog key 27", 0 },
		{ "right", "f3 rdown 40 40\nf5 key ctrl+286\nf5 dialog rup 40 40\nf5 dialog press GlobalMenu.Resume", 0 },
		{ "still held", "f3 ldown 40 40\nf5 key ctrl+286\nf5 dialog key 27", Common::MOUSE_BUTTON_LEFT_BIT },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		reset();
		Testing::TestHost host;
		launchForKeys(host);
		MenuEngine engine;
		Common::String err;
		ASSERT_TRUE(host.events().parse(c.script, &err)) << err.c_str();
		EXPECT_EQ(Common::kNoError, host.runEngine(&engine, 30).getCode());
		EXPECT_EQ(StringArray({ "MainMenuDialog" }), g_gui.getDialogLog());
		EXPECT_EQ(c.held, g_system->getEventManager()->getButtonState());
	}
}

// A folder of saves that is a file: the menu's load and save choosers tell the player that the
// folder cannot be read, naming it, under their list (no saves, only free slots); a save into it
// is told as failed, naming its file and the folder; the game goes on where it was.
TEST_F(MainMenuKey, AFolderOfSavesThatIsAFileIsTold) {
	const char *const kOpen = "f5 key ctrl+286\n";
	struct Case {
		const char *name;
		String script;  // after the key that opens the menu
		StringArray calls;
		StringArray dialogs;
		StringArray told;  // a part of each message told besides the folder, in order
	} cases[] = {
		{ "load", "f5 dialog key 274\nf5 dialog key 13\nf5 dialog key 13\nf5 dialog key 27", {},
		  { "MainMenuDialog", "SaveLoadChooser" }, { "save folder" } },
		{ "save", "f5 dialog key 274\nf5 dialog key 274\nf5 dialog key 13\nf5 dialog type Menu\nf5 dialog key 13\n"
		  "f5 dialog key 13",
		  { "save 1 Menu" }, { "MainMenuDialog", "SaveLoadChooser", "MessageDialog" },
		  { "save folder", "testgame.001" } },
		// The chooser shown to a player, who closes the window over it.
		{ "shown", "", {}, { "SaveLoadChooser" }, { "save folder" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		reset();
		Testing::TestHost host;
		launchForKeys(host);
		const String folder = host.saveDir();
		ASSERT_EQ(0, rmdir(folder.c_str()));
		FILE *f = fopen(folder.c_str(), "wb");
		ASSERT_NE(nullptr, f);
		fclose(f);
		MenuEngine engine;
		engine.setPosition(50, 60);
		if (c.script.empty()) {
			// What the chooser shows under its list, seen as it runs.
			struct Seen {
				bool shown = false;
				String text;
				static void run(GUI::Dialog &dialog, void *refCon) {
					Seen *seen = (Seen *)refCon;
					const GUI::StaticTextWidget *problem =
						dynamic_cast<const GUI::StaticTextWidget *>(dialog.findWidget("SaveLoadChooser.Problem"));
					seen->shown = problem && problem->isVisible();
					if (problem)
						seen->text = String(problem->getLabel());
					dialog.cancel();
				}
			} seen;
			g_gui.setDialogRunner(&Seen::run, &seen);
			GUI::SaveLoadChooser chooser(Common::U32String("Load game:"), Common::U32String("Load"), false);
			EXPECT_EQ(-1, chooser.runModalWithMetaEngineAndTarget(&_meta, host.target()));
			g_gui.setDialogRunner(nullptr, nullptr);
			EXPECT_TRUE(seen.shown);
			EXPECT_TRUE(seen.text.contains(folder)) << seen.text.c_str();
		} else {
			Common::String err;
			ASSERT_TRUE(host.events().parse(kOpen + c.script, &err)) << err.c_str();
			EXPECT_EQ(Common::kNoError, host.runEngine(&engine, 30).getCode());
			EXPECT_EQ(c.calls, engine.calls);
			EXPECT_EQ(50, engine.position().x);
			EXPECT_EQ(30u, engine.framesDrawn());
		}
		EXPECT_EQ(c.dialogs, g_gui.getDialogLog());
		const Common::U32StringArray &told = g_gui.getErrorLog();
		ASSERT_EQ(c.told.size(), told.size());
		// Each names the folder, and the save's file where it is about a save.
		for (uint i = 0; i < told.size(); ++i) {
			EXPECT_TRUE(String(told[i]).contains(folder)) << String(told[i]).c_str();
			EXPECT_TRUE(String(told[i]).contains(c.told[i])) << String(told[i]).c_str();
		}
		ASSERT_EQ(0, unlink(folder.c_str()));
		ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
	}
	// A folder that lists shows no such line.
	reset();
	Testing::TestHost host;
	launchOn(host);
	GUI::SaveLoadChooser::setScriptedChoice(-1);
	static bool shown;
	shown = true;
	g_gui.setDialogRunner([](GUI::Dialog &dialog, void *) {
		const GUI::Widget *problem = dialog.findWidget("SaveLoadChooser.Problem");
		shown = problem && problem->isVisible();
		dialog.cancel();
	}, nullptr);
	GUI::SaveLoadChooser chooser(Common::U32String("Load game:"), Common::U32String("Load"), false);
	EXPECT_EQ(-1, chooser.runModalWithMetaEngineAndTarget(&_meta, host.target()));
	g_gui.setDialogRunner(nullptr, nullptr);
	EXPECT_FALSE(shown);
	EXPECT_TRUE(g_gui.getErrorLog().empty());
}

// A save over a slot from the save chooser starts from the name of the save there, which the
// player may keep; where the slot's file cannot be read, the words that tell so are no name of
// a save: the new save takes the default name, and the slot lists under it afterwards.
TEST_F(MainMenuKey, ASaveOverASlotThatCannotBeReadIsNotNamedAfterTheFault) {
	// To Save in the menu, up from the first free slot (2) to slot 1, and Return.
	const char *const kScript = "f5 key ctrl+286\nf5 dialog key 274\nf5 dialog key 274\nf5 dialog key 13\n"
	                            "f5 dialog key 273\nf5 dialog key 13\n";
	struct Case {
		const char *name;
		const char *slotFile;  // what testgame.001 holds first: null for a save named "Kept"
		const char *saved;     // the engine's save call
	} cases[] = {
		{ "a save", nullptr, "save 1 Kept" },
		{ "damaged bytes", "no saved game", "save 1 Save 1" },
		{ "an empty file", "", "save 1 Save 1" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		reset();
		Testing::TestHost host;
		launchForKeys(host);
		const String file = host.saveDir() + "/" + host.target() + ".001";
		if (c.slotFile) {
			FILE *f = fopen(file.c_str(), "wb");
			ASSERT_NE(nullptr, f);
			fputs(c.slotFile, f);
			fclose(f);
		} else {
			MenuEngine writer;
			ASSERT_EQ(Common::kNoError, writer.TestRect::TestRectEngine::saveGameState(1, "Kept", false).getCode());
		}
		ASSERT_EQ(1u, _meta.listSaves(host.target().c_str()).size());
		MenuEngine engine;
		Common::String err;
		ASSERT_TRUE(host.events().parse(kScript, &err)) << err.c_str();
		EXPECT_EQ(Common::kNoError, host.runEngine(&engine, 30).getCode());
		EXPECT_EQ(StringArray({ c.saved }), engine.calls);
		const SaveStateList list = _meta.listSaves(host.target().c_str());
		ASSERT_EQ(1u, list.size());
		EXPECT_EQ(1, list[0].getSaveSlot());
		EXPECT_EQ(Common::U32String(String(c.saved).substr(7)), list[0].getDescription());
		EXPECT_FALSE(list[0].isUnreadable());
	}
}

// The action is the host's: its global key map binds the standard main-menu action to Ctrl+F5,
// and without an engine to open the menu for, the event it raises is delivered as it is.
TEST_F(MainMenuKey, TheGlobalKeyMapRaisesTheMainMenuEvent) {
	Testing::TestHost host;
	Common::Keymapper *mapper = g_system->getEventManager()->getKeymapper();
	Common::Keymap *global = mapper->getKeymap(Common::Keymapper::kGlobalKeymapId);
	ASSERT_NE(nullptr, global);
	EXPECT_EQ(Common::Keymap::kKeymapTypeGlobal, global->getType());
	const Common::Action *menu = global->findAction(Common::kStandardActionOpenMainMenu);
	ASSERT_NE(nullptr, menu);
	EXPECT_EQ(Common::EVENT_MAINMENU, menu->event.type);

	Common::EventManager *events = g_system->getEventManager();
	Common::Event key;
	key.type = Common::EVENT_KEYDOWN;
	key.kbd = Common::KeyState(Common::KEYCODE_F5, Common::ASCII_F5, Common::KBD_CTRL);
	events->addEvent(key);
	key.type = Common::EVENT_KEYUP;
	events->addEvent(key);
	Common::Event got;
	ASSERT_TRUE(events->pollEvent(got));
	EXPECT_EQ(Common::EVENT_MAINMENU, got.type);
	EXPECT_FALSE(events->pollEvent(got)); // the release raises nothing
	EXPECT_TRUE(g_gui.getDialogLog().empty());
}

// A file's faults are told once a run, not once a process: a game left for the launcher and
// started again tells the damaged file it meets again.
TEST_F(MainMenuKey, AGameStartedAgainTellsItsDamagedFilesAgain) {
	Testing::TestHost host;
	launchOn(host);
	Testing::WarningLog log("DAMAGED.DAT");
	for (int run = 0; run < 2; run++) {
		Common::ScopedPtr<MenuEngine> engine(new MenuEngine());
		Common::fileWarning("DAMAGED.DAT", "record %d lies past the end", 3);
		Common::fileWarning("DAMAGED.DAT", "record %d lies past the end", 4);
	}
	ASSERT_EQ(2u, log.messages.size());
	EXPECT_EQ(log.messages[0], log.messages[1]);
	EXPECT_NE(-1, log.messages[1].find("record 3"));
}

// A game left for the launcher takes its sounds and its pointer with it: a sound that would
// play for ever is stopped, and the pointer, its palette and its visibility are as a fresh host
// has them.
TEST_F(MainMenuKey, AGameEndedLeavesNoSoundOrPointerBehind) {
	Testing::TestHost host;
	launchOn(host);
	Audio::SoundHandle sound;
	{
		Common::ScopedPtr<MenuEngine> engine(new MenuEngine());
		host.mixer()->playStream(Audio::Mixer::kMusicSoundType, &sound, Audio::makeSilentAudioStream(22050, false));
		ASSERT_TRUE(host.mixer()->isSoundHandleActive(sound));
		const byte block[4] = { 1, 1, 1, 1 };
		CursorMan.pushCursor(block, 2, 2, 0, 0, 0);
		const byte colours[3] = { 255, 0, 0 };
		CursorMan.pushCursorPalette(colours, 1, 1);
		CursorMan.showMouse(true);
	}
	EXPECT_FALSE(host.mixer()->isSoundHandleActive(sound));
	EXPECT_EQ(nullptr, CursorMan.getTopCursor());
	EXPECT_TRUE(CursorMan.isCursorPaletteDisabled());
	EXPECT_FALSE(CursorMan.isVisible());
	EXPECT_FALSE(host.system().getFeatureState(OSystem::kFeatureCursorPalette));
}

} // End of anonymous namespace
