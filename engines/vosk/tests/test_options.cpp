// The options menus and the game's own save page, driven by scripted actions and keys.

#include <gtest/gtest.h>

#include "gui/dialogs.h"

#include "backends/headless/event-script.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/fs.h"
#include "common/keyboard.h"
#include "common/savefile.h"
#include "engines/metaengine.h"
#include "gui/saveload.h"
#include "testing/other_run_saves.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/menu_writers.h"
#include "vosk/metaengine.h"
#include "vosk/vosk.h"

#include <set>
#include <string>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

const int kEnd = -1; // ends a script of actions

// A started edition with the menus' resources.
struct MenuRig {
	StartedRig started;
	// edit, when given, changes the fixture after the menus' resources are in.
	MenuRig(int version, uint32 features, void (*edit)(VoskFixture &f) = nullptr)
		: started(version, features, menuFixture(version, features, edit)) {
		e()._currentPart = 61;
		e().showCursor();
	}
	FixtureEngine &e() { return started.e(); }
	Testing::TestHost &host() { return started.rig.host(); }

	static VoskFixture menuFixture(int version, uint32 features, void (*edit)(VoskFixture &f)) {
		VoskFixture f;
		addMenuResources(f, version, features);
		if (edit)
			edit(f);
		return f;
	}

	// Schedules the actions 20 ms apart from now (kEnd stops), then a quit far later so that a
	// menu that does not end cannot hang the test, and opens the menu.
	void runMenu(std::initializer_list<int> actions) {
		schedule(actions);
		e().handleOptionsMenu();
	}
	void schedule(std::initializer_list<int> actions) {
		uint32 t = host().millis();
		for (int a : actions) {
			if (a == kEnd)
				break;
			host().events().addCustomAction(t += 20, a);
		}
		host().events().addQuit(t + 600000);
	}
	// A key typed after the scheduled actions, in order.
	void key(uint32 atMillis, Common::KeyCode code, uint16 ascii) { host().events().addKey(atMillis, code, ascii); }
};

bool configFileHas(Testing::TestHost &host, const char *line) {
	return strstr(Testing::readTextFile(host.configFile()).c_str(), line) != nullptr;
}

class ScriptedChoice {
public:
	ScriptedChoice(int slot, const char *desc = "") { GUI::SaveLoadChooser::setScriptedChoice(slot, desc); }
	~ScriptedChoice() { GUI::SaveLoadChooser::setScriptedChoice(-1); }
};

} // End of anonymous namespace

// The controls page of the CD menu: the row it opens on and the rows up and down reach, per
// edition and talk mode.
TEST(VoskOptionsMenu, ControlsRowsPerFeatures) {
	struct Case {
		uint32 features;
		bool speechMute, subtitles;
		int afterDowns, afterUps;
	};
	const Case cases[] = {
		{ kFeatureSpeech, false, false, 3, 1 },
		{ kFeatureSpeech, false, true, 3, 1 },
		{ kFeatureSpeech, true, false, 4, 1 },
		{ 0, false, false, 4, 4 },
	};
	for (const Case &c : cases) {
		MenuRig r(4, c.features);
		ConfMan.setBool("speech_mute", c.speechMute);
		ConfMan.setBool("subtitles", c.subtitles);
		r.e().syncSoundSettings();
		r.runMenu({ kVoskActionRight, kVoskActionRight, kVoskActionRight, kVoskActionConfirm, kVoskActionDown,
		            kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionEscape, kVoskActionEscape });
		EXPECT_EQ(c.afterDowns, r.e()._optionsMenuState) << c.features << " " << c.speechMute << c.subtitles;
		r.runMenu({ kVoskActionRight, kVoskActionRight, kVoskActionRight, kVoskActionConfirm, kVoskActionDown,
		            kVoskActionUp, kVoskActionUp, kVoskActionUp, kVoskActionUp, kVoskActionEscape, kVoskActionEscape });
		EXPECT_EQ(c.afterUps, r.e()._optionsMenuState) << c.features << " " << c.speechMute << c.subtitles;
	}
}

// Confirm on a controls row changes its setting, applies it and writes the configuration.
TEST(VoskOptionsMenu, ControlsToggleAndFlush) {
	MenuRig r(4, kFeatureSpeech);
	ConfMan.setBool("sfx_mute", false);
	ConfMan.setBool("music_mute", false);
	r.runMenu({ kVoskActionRight, kVoskActionRight, kVoskActionRight, kVoskActionConfirm, kVoskActionConfirm,
	            kVoskActionDown, kVoskActionDown, kVoskActionConfirm, kVoskActionEscape, kVoskActionEscape });
	EXPECT_TRUE(ConfMan.getBool("sfx_mute"));
	EXPECT_TRUE(ConfMan.getBool("music_mute"));
	EXPECT_EQ(0, r.e()._gameState.sfxOn) << "the setting is applied";
	EXPECT_TRUE(configFileHas(r.host(), "sfx_mute=true"));
	EXPECT_TRUE(configFileHas(r.host(), "music_mute=true"));

	// Row 2 steps the talk mode: speech only, speech and text, text only.
	struct Step {
		bool speechMute, subtitles;
		int talkSpeed;
	};
	const Step steps[] = { { false, true, 6 }, { true, true, 3 }, { false, false, 7 } };
	ConfMan.setBool("speech_mute", false);
	ConfMan.setBool("subtitles", false);
	r.e().syncSoundSettings();
	for (const Step &s : steps) {
		r.runMenu({ kVoskActionRight, kVoskActionRight, kVoskActionRight, kVoskActionConfirm, kVoskActionDown,
		            kVoskActionConfirm, kVoskActionEscape, kVoskActionEscape });
		EXPECT_EQ(s.speechMute, ConfMan.getBool("speech_mute"));
		EXPECT_EQ(s.subtitles, ConfMan.getBool("subtitles"));
		EXPECT_EQ(s.talkSpeed, r.e()._gameState.talkSpeed);
	}
}

// Yes on the quit page ends the game once the menu has closed; no and escape keep it.
TEST(VoskOptionsMenu, QuitPage) {
	struct Case {
		int answer;
		int16 part;
	};
	const Case cases[] = { { kVoskActionConfirmQuit, 255 }, { kVoskActionCancelQuit, 61 }, { kVoskActionEscape, 61 } };
	for (const Case &c : cases) {
		MenuRig r(4, kFeatureSpeech);
		r.runMenu({ kVoskActionRight, kVoskActionRight, kVoskActionConfirm, c.answer, kVoskActionEscape });
		EXPECT_EQ(c.part, r.e()._currentPart) << c.answer;
		EXPECT_TRUE(r.e()._cursorVisible) << "the menu closed with the fade back";
		EXPECT_FALSE(r.e()._quitRequested);
	}
}

// Left at the first item and right at the last stay; the back item closes the menu, which puts
// the palette back and clears the input pressed meanwhile.
TEST(VoskOptionsMenu, ItemBoundsAndClosing) {
	MenuRig r(4, kFeatureSpeech);
	FixtureEngine &e = r.e();
	for (int i = 0; i < 768; i++)
		e._currentPalette[i] = (uint8)(i % 64);
	uint8 palette[768];
	memcpy(palette, e._currentPalette, sizeof(palette));
	e._input.leftClick = e._input.options = 1;
	r.runMenu({ kVoskActionLeft, kVoskActionRight, kVoskActionRight, kVoskActionRight, kVoskActionRight, kVoskActionRight,
	            kVoskActionRight, kVoskActionConfirm });
	EXPECT_EQ(61, e._currentPart);
	EXPECT_EQ(0, memcmp(palette, e._currentPalette, 208 * 3));
	EXPECT_EQ(0, e._input.leftClick);
	EXPECT_EQ(0, e._input.options);
	Graphics::Surface thumb;
	EXPECT_FALSE(e.copyOptionsMenuThumbnail(thumb)) << "the thumbnail lives while the menu is open";
}

// Editions with the demo limits show a message with a beep instead of saving or loading; the
// beep sounds only where the PC speaker is ready (editions with bit value 2).
TEST(VoskOptionsMenu, LimitedEditionsBeep) {
	struct Case {
		uint32 features;
		int item;
		bool beeps;
	};
	const Case cases[] = {
		{ kFeatureEndSequence | kFeatureAdLib, 0, true },
		{ kFeatureEndSequence | kFeatureAdLib, 1, true },
		{ kFeatureEndSequence | kFeatureSpeech, 0, false },
	};
	for (const Case &c : cases) {
		MenuRig r(5, c.features);
		ScriptedChoice choice(2, "never");
		if (c.item == 0)
			r.runMenu({ kVoskActionConfirm, kVoskActionUp, kVoskActionEscape });
		else
			r.runMenu({ kVoskActionRight, kVoskActionConfirm, kVoskActionUp, kVoskActionEscape });
		ASSERT_EQ(c.beeps ? 1u : 0u, r.e().beeps.size()) << c.features;
		if (c.beeps) {
			EXPECT_FLOAT_EQ(903.92578125f, r.e().beeps[0].frequency);
			EXPECT_EQ(333000, r.e().beeps[0].micros);
			EXPECT_EQ(20, r.e().beeps[0].volume);
		}
		EXPECT_EQ(61, r.e()._currentPart) << "any action closed the page, escape the menu";
		EXPECT_FALSE(r.e()._gameLoaded);
	}
}

// Through the host's dialogs: a save ends the menu with the fade back; a load leaves it at once
// (the loaded room restores the screen and the cursor); a cancelled one keeps it open.
TEST(VoskOptionsMenu, HostSaveAndLoadDialogs) {
	MenuRig r(4, kFeatureSpeech);
	FixtureEngine &e = r.e();
	{
		ScriptedChoice cancel(-1);
		r.runMenu({ kVoskActionConfirm, kVoskActionEscape });
		EXPECT_TRUE(e._cursorVisible);
	}
	e._objectsState[3] = 1;
	{
		ScriptedChoice choice(4, "Hall");
		r.runMenu({ kVoskActionConfirm, kEnd });
	}
	EXPECT_TRUE(e._cursorVisible);
	e._objectsState[3] = 0;
	{
		ScriptedChoice choice(4);
		r.runMenu({ kVoskActionRight, kVoskActionConfirm, kEnd });
	}
	EXPECT_TRUE(e._gameLoaded);
	EXPECT_EQ(1, e._objectsState[3]);
	Graphics::Surface thumb;
	EXPECT_FALSE(e.copyOptionsMenuThumbnail(thumb));
}

// The host's menu opens over the options menus and the pause too and can load a game there:
// they then end as the menu's own load does, the loaded game going on, rather than staying open,
// unseen over the load's dark screen, taking the keys.
TEST(VoskOptionsMenu, AHostLoadInTheMenuOrThePauseEndsIt) {
	struct HostLoad {
		FixtureEngine *e;
		int loads = 0;
		static void menu(void *refCon) {
			HostLoad *h = (HostLoad *)refCon;
			if (h->e->canLoadGameStateCurrently() && h->e->loadGameState(4).getCode() == Common::kNoError)
				h->loads++;
		}
	};
	const struct {
		const char *name;
		int version;
		uint32 features;
		bool pause;
	} cases[] = {
		{ "the CD menu", 4, kFeatureSpeech, false },
		{ "the floppy menu", 3, kFeatureAdLib, false },
		{ "the pause", 3, kFeatureAdLib, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		MenuRig r(c.version, c.features);
		FixtureEngine &e = r.e();
		e._outsideRoomLoop = false; // opened from the room's input
		e._objectsState[3] = 1;
		ASSERT_EQ(Common::kNoError, e.saveGameState(4, "Hall").getCode());
		e._objectsState[3] = 0;
		HostLoad load;
		load.e = &e;
		g_system->getEventManager()->setMainMenuHandler(&HostLoad::menu, &load);
		const uint32 start = r.host().millis();
		Backends::ScriptEvent menu;
		menu.atMillis = start + 40;
		menu.type = Common::EVENT_MAINMENU;
		r.host().events().add(menu);
		r.host().events().addQuit(start + 5000);
		if (c.pause)
			e.handlePause();
		else
			e.handleOptionsMenu();
		g_system->getEventManager()->setMainMenuHandler(nullptr, nullptr);
		EXPECT_EQ(1, load.loads);
		EXPECT_LT(r.host().millis() - start, 5000u) << "it ends with the load";
		EXPECT_FALSE(e._quitRequested);
		EXPECT_TRUE(e._gameLoaded);
		EXPECT_EQ(1, e._objectsState[3]);
	}
}

// The game menu key (F5) opens the host's main menu wherever Ctrl+F5 does: in a room's frame wait,
// over the options menu and over the pause; once for a press however long it is held, and once
// for Ctrl+F5, which is no F5 of the game's. The game goes on as it was after it.
TEST(VoskOptionsMenu, TheGameMenuKeyOpensTheHostsMenuOnce) {
	struct MenusSeen {
		int opened = 0;
		static void run(GUI::Dialog &dialog, void *refCon) {
			if (dynamic_cast<GUI::MainMenuDialog *>(&dialog))
				((MenusSeen *)refCon)->opened++;
			if (dialog.isOpen())
				dialog.close();
		}
	};
	enum Where { kFrameWait, kOptionsMenu, kPause };
	const struct {
		const char *name;
		int version;
		uint32 features;
		Where where;
		uint8 flags;
		int repeats;
	} cases[] = {
		{ "F5 in a frame wait", 4, kFeatureSpeech, kFrameWait, 0, 0 },
		{ "F5 held in a frame wait", 4, kFeatureSpeech, kFrameWait, 0, 3 },
		{ "F5 in the floppy edition's frame wait", 3, kFeatureAdLib, kFrameWait, 0, 0 },
		{ "Ctrl+F5 in a frame wait", 4, kFeatureSpeech, kFrameWait, Common::KBD_CTRL, 0 },
		{ "F5 in the CD menu", 4, kFeatureSpeech, kOptionsMenu, 0, 0 },
		{ "F5 held in the CD menu", 4, kFeatureSpeech, kOptionsMenu, 0, 3 },
		{ "F5 in the floppy menu", 3, kFeatureAdLib, kOptionsMenu, 0, 0 },
		{ "F5 in the pause", 3, kFeatureAdLib, kPause, 0, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		MenuRig r(c.version, c.features);
		FixtureEngine &e = r.e();
		e._outsideRoomLoop = false;
		MenusSeen seen;
		g_gui.setDialogRunner(&MenusSeen::run, &seen);
		uint32 t = r.host().millis() + 200;
		Backends::ScriptEvent key;
		key.atMillis = t;
		key.type = Common::EVENT_KEYDOWN;
		key.keycode = Common::KEYCODE_F5;
		key.flags = c.flags;
		r.host().events().add(key);
		key.repeat = true;
		for (int i = 0; i < c.repeats; i++) {
			key.atMillis = t += 40;
			r.host().events().add(key);
		}
		key.atMillis = t += 40;
		key.repeat = false;
		key.type = Common::EVENT_KEYUP;
		r.host().events().add(key);
		if (c.where == kFrameWait) {
			e.waitForTimer(291);
			EXPECT_FALSE(e._quitRequested);
		} else {
			r.host().events().addCustomAction(t += 200, c.where == kPause ? kVoskActionPause : kVoskActionEscape);
			r.host().events().addQuit(t + 600000);
			if (c.where == kPause)
				e.handlePause();
			else
				e.handleOptionsMenu();
			EXPECT_FALSE(e._quitRequested) << "it ends with its own key";
		}
		g_gui.setDialogRunner(nullptr, nullptr);
		EXPECT_EQ(1, seen.opened);
	}
}

// Opening the menu while the hero speaks stops the line and clears the second half of the
// sentence.
TEST(VoskOptionsMenu, InterruptsALine) {
	MenuRig r(4, kFeatureSpeech);
	FixtureEngine &e = r.e();
	e._gameState.dialogueRunning = true;
	e._pendingAction = { 5, 3, 1, 1, 4, 2 };
	r.runMenu({ kVoskActionEscape });
	EXPECT_FALSE(e._gameState.dialogueRunning);
	EXPECT_EQ(5, e._pendingAction.verb);
	EXPECT_EQ(3, e._pendingAction.firstObject);
	EXPECT_EQ(0, e._pendingAction.preposition);
	EXPECT_EQ(0, e._pendingAction.secondObject);
	EXPECT_EQ(0, e._pendingAction.secondObjectKind);
}

TEST(VoskOptionsMenu, Texts) {
	struct Case {
		uint32 features;
		int text;
		const char *expected;
	};
	const Case cases[] = {
		{ kFeatureSpeech, 21, "T21" }, { kFeatureSpeech, 27, "T27" }, { kFeatureSpeech, 29, "" },
		{ 0, 8, "" },                  { 0, 11, "T11" },              { 0, 19, "T19" },
		{ 0, 27, "T27" },              { kFeatureEndSequence, 29, "T29" }, { kFeatureEndSequence, 30, "" },
	};
	for (const Case &c : cases) {
		MenuRig r(4, c.features);
		r.e().loadOptionsMenuTexts();
		ASSERT_EQ((uint)kOptionsTextCount, r.e()._optionsMenuTexts.size());
		EXPECT_EQ(Common::String(c.expected), r.e()._optionsMenuTexts[c.text]) << c.features << " text " << c.text;
	}

	struct Bad {
		Bytes data;
		const char *message;
	};
	const Bad bad[] = {
		{ { 5, 'a', 'b' }, "VOSK.DAT: Invalid options menu text resource 1227" },
		{ {}, "Invalid options menu text resource 1227" },
		{ { 1, 'a', 0 }, "Unexpected data in options menu text resource 1227" },
	};
	for (const Bad &b : bad) {
		VoskFixture f;
		addMenuResources(f, 4, kFeatureSpeech);
		f.replace(1227, b.data);
		StartedRig r(4, kFeatureSpeech, f);
		EXPECT_TRUE(Testing::expectFatalError([&] { r.e().loadOptionsMenuTexts(); }, b.message));
	}
}

// The floppy menu: items 1 to 5, the controls page's text speed and the quit page.
TEST(VoskFloppyOptionsMenu, ControlsAndQuit) {
	MenuRig r(3, kFeatureAdLib);
	FixtureEngine &e = r.e();
	e._gameState.talkSpeed = 7;
	ConfMan.setBool("music_mute", false);
	ConfMan.setBool("sfx_mute", false);
	r.runMenu({ kVoskActionLeft, kVoskActionRight, kVoskActionRight, kVoskActionRight, kVoskActionConfirm,
	            kVoskActionUp, kVoskActionConfirm, kVoskActionConfirm, kVoskActionDown, kVoskActionConfirm,
	            kVoskActionDown, kVoskActionDown, kVoskActionConfirm, kVoskActionEscape, kVoskActionEscape });
	EXPECT_EQ(2, e._gameState.talkSpeed) << "a speed above 5 steps to 1";
	EXPECT_TRUE(ConfMan.getBool("music_mute"));
	EXPECT_TRUE(ConfMan.getBool("sfx_mute"));
	EXPECT_TRUE(configFileHas(r.host(), "music_mute=true"));
	EXPECT_EQ(61, e._currentPart);
	EXPECT_TRUE(e._cursorVisible);

	// Yes on the quit page: the menu ends without the fade back.
	memset(e._currentPalette, 0, sizeof(e._currentPalette));
	memset(e._paletteBuffer, 40, sizeof(e._paletteBuffer));
	r.runMenu({ kVoskActionRight, kVoskActionRight, kVoskActionConfirm, kVoskActionConfirmQuit, kEnd });
	EXPECT_EQ(255, e._currentPart);
	EXPECT_EQ(40 - 30, e._currentPalette[100]) << "the colours stay darkened";
}

// The game's own page: 12 saves scroll under the eight lines; the one chosen is loaded.
TEST(VoskSavePage, LoadListScrolls) {
	struct Case {
		std::initializer_list<int> moves;
		int slot;
	};
	const Case cases[] = {
		{ { kVoskActionDown, kVoskActionDown, kVoskActionDown }, 4 },
		{ { kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown,
		    kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown },
		  12 },
		{ { kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown,
		    kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown,
		    kVoskActionDown, kVoskActionDown },
		  12 },
		{ { kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown,
		    kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionDown, kVoskActionUp,
		    kVoskActionUp, kVoskActionUp, kVoskActionUp, kVoskActionUp, kVoskActionUp, kVoskActionUp, kVoskActionUp },
		  4 },
		{ { kVoskActionUp }, 1 },
	};
	for (const Case &c : cases) {
		MenuRig r(4, kFeatureSpeech);
		FixtureEngine &e = r.e();
		ConfMan.setBool("original_menus", true);
		for (int slot = 0; slot <= 12; slot++) {
			e._objectsState[9] = (uint8)slot;
			ASSERT_EQ(Common::kNoError, e.saveGameState(slot, Common::String::format("game %d", slot)).getCode());
		}
		e._objectsState[9] = 99;
		uint32 t = r.host().millis();
		r.host().events().addCustomAction(t += 20, kVoskActionRight);
		r.host().events().addCustomAction(t += 20, kVoskActionConfirm);
		for (int a : c.moves)
			r.host().events().addCustomAction(t += 40, a);
		r.host().events().addCustomAction(t += 40, kVoskActionConfirm);
		r.host().events().addQuit(t + 600000);
		e.handleOptionsMenu();
		EXPECT_TRUE(e._gameLoaded);
		EXPECT_EQ(c.slot, e._objectsState[9]) << "the autosave slot 0 is not listed";
	}
}

// A save chosen on the game's own page that does not load is told once, naming its file, and
// the game goes on as it was.
TEST(VoskSavePage, AChosenSaveThatDoesNotLoadIsTold) {
	MenuRig r(4, kFeatureSpeech);
	FixtureEngine &e = r.e();
	ConfMan.setBool("original_menus", true);
	e._objectsState[9] = 5;
	const int16 room = e._currentPart;
	e._currentPart = 690; // a stand-in room, which a saved game cannot resume
	ASSERT_EQ(Common::kNoError, e.saveGameState(1, "in the stand-in room").getCode());
	e._currentPart = room;
	e._objectsState[9] = 99;
	g_gui.clearRecords();
	uint32 t = r.host().millis();
	r.host().events().addCustomAction(t += 20, kVoskActionRight);
	r.host().events().addCustomAction(t += 20, kVoskActionConfirm);
	r.host().events().addCustomAction(t += 40, kVoskActionConfirm);
	r.host().events().addCustomAction(t += 600, kVoskActionEscape);
	r.host().events().addCustomAction(t += 600, kVoskActionEscape);
	r.host().events().addQuit(t + 600000);
	e.handleOptionsMenu();
	EXPECT_FALSE(e._gameLoaded);
	EXPECT_EQ(99, e._objectsState[9]);
	EXPECT_EQ(room, e._currentPart);
	ASSERT_EQ(1u, g_gui.getErrorLog().size());
	EXPECT_TRUE(g_gui.getErrorLog()[0].encode().contains(e.getSaveStateName(1))) << g_gui.getErrorLog()[0].encode().c_str();
}

// The game's own page saves and loads only when the host's menu would: in a conversation that
// is not saved (the dean's intercom) the save and the load are refused, telling why, and
// nothing is written or loaded; both editions' menus.
TEST(VoskSavePage, ARefusedMomentIsToldAndNothingIsSavedOrLoaded) {
	struct Case {
		int version;
		uint32 features;
		bool saving;
		std::initializer_list<int> toPage;
	};
	const Case cases[] = {
		{ 4, kFeatureSpeech, true, { kVoskActionConfirm } },
		{ 4, kFeatureSpeech, false, { kVoskActionRight, kVoskActionConfirm } },
		{ 3, kFeatureAdLib, true, { kVoskActionConfirm } },
		{ 3, kFeatureAdLib, false, { kVoskActionRight, kVoskActionConfirm } },
	};
	for (const Case &c : cases) {
		MenuRig r(c.version, c.features);
		FixtureEngine &e = r.e();
		ConfMan.setBool("original_menus", true);
		e._objectsState[9] = 5;
		if (!c.saving) {
			ASSERT_EQ(Common::kNoError, e.saveGameState(1, "before the intercom").getCode());
		}
		e._objectsState[9] = 99;
		e._currentPart = 80;
		e._saveAllowed = false;
		e._gameState.activeDialogue = 2;
		e._gameState.dialogueChoiceStart = 1;
		e._gameState.dialogueChoiceCount = 1;
		g_gui.clearRecords();

		// The item, then the new line, a name and return, or the first save.
		uint32 t = r.host().millis() + 200;
		for (int a : c.toPage)
			r.host().events().addCustomAction(t += 40, a);
		r.host().events().addCustomAction(t += 40, kVoskActionConfirm);
		if (c.saving) {
			r.key(t += 40, Common::KEYCODE_a, 'A');
			r.key(t += 40, Common::KEYCODE_RETURN, 13);
		}
		r.host().events().addCustomAction(t += 600, kVoskActionEscape);
		r.host().events().addCustomAction(t += 600, kVoskActionEscape);
		r.host().events().addQuit(t + 600000);
		e.handleOptionsMenu();
		const char *why = c.saving ? "The game cannot be saved at this moment." : "A saved game cannot be loaded at this moment.";
		EXPECT_EQ(c.saving ? 0u : 1u, e.getMetaEngine()->listSaves(e.getTarget().c_str()).size()) << c.version;
		EXPECT_FALSE(e._gameLoaded) << c.version;
		EXPECT_EQ(99, e._objectsState[9]) << c.version;
		EXPECT_FALSE(g_gui.getErrorLog().empty()) << c.version << " " << why;
		for (const Common::U32String &m : g_gui.getErrorLog())
			EXPECT_EQ(Common::String(why), m.encode()) << c.version;
	}
}

// Loading with no saves shows the empty-list message and keeps the menu; escape leaves the
// page without loading.
TEST(VoskSavePage, NothingToLoad) {
	MenuRig r(4, kFeatureSpeech);
	ConfMan.setBool("original_menus", true);
	r.runMenu({ kVoskActionRight, kVoskActionConfirm, kVoskActionEscape });
	EXPECT_FALSE(r.e()._gameLoaded);
	EXPECT_TRUE(r.e()._cursorVisible);
}

// Saving with no saves offers slot 1 with an empty name; the keys typed make the name, within
// the allowed characters, and the apostrophe is kept as code 37 in the CD look.
TEST(VoskSavePage, NameEditor) {
	struct Case {
		int version;
		const char *expected;
	};
	const Case cases[] = { { 4, "Ab%d" }, { 3, "Ab'd" } };
	for (const Case &c : cases) {
		// Every printable character but Q may be typed.
		MenuRig r(c.version, c.version == 3 ? kFeatureAdLib : kFeatureSpeech, [](VoskFixture &f) {
			Bytes allowed(32, 0);
			for (int ch = 32; ch <= 126; ch++) {
				if (ch != 'Q')
					allowed[ch / 8] |= (byte)(1 << (ch % 8));
			}
			f.replace(1286, allowed);
		});
		FixtureEngine &e = r.e();
		ConfMan.setBool("original_menus", true);
		uint32 t = r.host().millis();
		r.host().events().addCustomAction(t += 200, kVoskActionConfirm); // the save item, after the darkening
		r.host().events().addCustomAction(t += 40, kVoskActionConfirm); // the new line
		struct Key {
			Common::KeyCode code;
			uint16 ascii;
		};
		const Key keys[] = { { Common::KEYCODE_BACKSPACE, 8 }, { Common::KEYCODE_a, 'A' }, { Common::KEYCODE_q, 'Q' },
			                 { Common::KEYCODE_b, 'b' },       { Common::KEYCODE_c, 'c' }, { Common::KEYCODE_BACKSPACE, 8 },
			                 { Common::KEYCODE_QUOTE, '\'' },  { Common::KEYCODE_d, 'd' }, { Common::KEYCODE_RETURN, 13 } };
		for (const Key &k : keys)
			r.key(t += 40, k.code, k.ascii);
		r.host().events().addQuit(t + 600000);
		e.handleOptionsMenu();
		EXPECT_TRUE(e._cursorVisible) << "a save closes the menu with the fade back";
		const SaveStateList saves = e.getMetaEngine()->listSaves(e.getTarget().c_str());
		ASSERT_EQ(1u, saves.size()) << c.version;
		EXPECT_EQ(1, saves[0].getSaveSlot());
		EXPECT_EQ(Common::String(c.expected), Common::String(saves[0].getDescription()));
	}
}

namespace {

// The pictures of the page's text layer (where the caret blinks) at the frames presented from
// `from` to before `to` of play time.
struct LayersSeen {
	const VoskEngine *engine = nullptr;
	uint32 from = 0, to = 0;
	std::set<std::string> layers;
	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		LayersSeen &seen = *static_cast<LayersSeen *>(refCon);
		if (system.playMillis() >= seen.from && system.playMillis() < seen.to)
			seen.layers.insert(std::string((const char *)seen.engine->_screenTextLayer, kScreenWidth * kRoomHeight));
	}
};

} // End of anonymous namespace

// The caret of the name being typed blinks by the host's clock, which runs on while the menu holds
// the game's own clock: also after the whole program was held up for an hour and after the
// milliseconds wrapped past 2^32 while the page was up.
TEST(VoskSavePage, TheNameCaretBlinksOnAfterAStallAndTheClocksWrap) {
	struct Case {
		const char *what;
		uint32 stall;       // ms, at a second of play into the page
		uint32 wrapsAfter;  // ms of play until the host clock wraps (0: far from it)
	};
	const Case cases[] = {
		{ "plain", 0, 0 },
		{ "an hour's stall", 3600000, 0 },
		{ "the clock's wrap", 0, 1000 },
	};
	for (const Case &c : cases) {
		MenuRig r(4, kFeatureSpeech);
		FixtureEngine &e = r.e();
		ConfMan.setBool("original_menus", true);
		Backends::HeadlessSystem &system = r.host().system();
		if (c.wrapsAfter)
			system.setClockStart(0u - system.elapsedMillis() - c.wrapsAfter);
		const uint32 t = system.playMillis();
		r.host().events().addCustomAction(t + 200, kVoskActionConfirm); // the save item, after the darkening
		r.host().events().addCustomAction(t + 240, kVoskActionConfirm); // the new line
		if (c.stall)
			system.addStall(t + 1000, c.stall);
		r.host().events().addQuit(t + 3000);
		// From half a second after the stall or the wrap, the caret goes on and off.
		LayersSeen seen;
		seen.engine = &e;
		seen.from = t + 1500;
		seen.to = t + 2900;
		system.setFrameHook(&LayersSeen::hook, &seen);
		e.handleOptionsMenu();
		system.setFrameHook(nullptr, nullptr);
		EXPECT_GE(seen.layers.size(), 2u) << c.what;
	}
}

// Saving over a save starts the cursor after its name; a cancelled edit goes back to the list,
// where another line can be chosen.
TEST(VoskSavePage, EditsAnExistingNameAndCancels) {
	MenuRig r(4, kFeatureSpeech);
	FixtureEngine &e = r.e();
	ConfMan.setBool("original_menus", true);
	ASSERT_EQ(Common::kNoError, e.saveGameState(1, "AB").getCode());
	uint32 t = r.host().millis();
	// The menu's opening darkens the room for 112 ms first; the keys come once the editor is
	// open (the key mapper turns the keys due before into actions).
	r.host().events().addCustomAction(t += 200, kVoskActionConfirm); // the save item
	r.host().events().addCustomAction(t += 40, kVoskActionConfirm);  // "AB"
	r.key(t += 40, Common::KEYCODE_ESCAPE, 27);                      // cancelled
	r.host().events().addCustomAction(t += 40, kVoskActionDown);     // the new line
	r.host().events().addCustomAction(t += 40, kVoskActionConfirm);
	r.key(t += 40, Common::KEYCODE_z, 'Z');
	r.key(t += 40, Common::KEYCODE_RETURN, 13);
	r.host().events().addQuit(t + 600000);
	e.handleOptionsMenu();

	r.host().events().addCustomAction(t = r.host().millis() + 200, kVoskActionConfirm);
	r.host().events().addCustomAction(t += 40, kVoskActionConfirm);
	r.key(t += 40, Common::KEYCODE_c, 'C');
	r.key(t += 40, Common::KEYCODE_RETURN, 13);
	e.handleOptionsMenu();

	const SaveStateList saves = e.getMetaEngine()->listSaves(e.getTarget().c_str());
	ASSERT_EQ(2u, saves.size());
	EXPECT_EQ(Common::String("ABC"), Common::String(saves[0].getDescription()));
	EXPECT_EQ(2, saves[1].getSaveSlot());
	EXPECT_EQ(Common::String("Z"), Common::String(saves[1].getDescription()));
}

// The events of one save made on the game's own save page, which then runs: the save item, the
// page's first line, the name "C" typed and taken.
void saveOnTheFirstLineAsC(MenuRig &r) {
	uint32 t = r.host().millis();
	r.host().events().addCustomAction(t += 200, kVoskActionConfirm); // the save item
	r.host().events().addCustomAction(t += 40, kVoskActionConfirm);  // the first line
	r.key(t += 40, Common::KEYCODE_c, 'C');
	r.key(t += 40, Common::KEYCODE_RETURN, 13);
	r.host().events().addQuit(t + 600000);
	r.e().handleOptionsMenu();
}

// The events of a save on the game's own save page that fails, the page then left open for a
// while: the save item, the new line, the name "C" typed and taken.
void failToSaveOnTheNewLineAsC(MenuRig &r) {
	uint32 t = r.host().millis();
	r.host().events().addCustomAction(t += 200, kVoskActionConfirm); // the save item
	r.host().events().addCustomAction(t += 40, kVoskActionConfirm);  // the new line
	r.key(t += 40, Common::KEYCODE_c, 'C');
	r.key(t += 40, Common::KEYCODE_RETURN, 13);
	r.host().events().addQuit(t + 3000);
	r.e().handleOptionsMenu();
}

// The one save listed is "C", in slot.
void expectTheOneSaveC(MenuRig &r, int slot) {
	const SaveStateList saves = r.e().getMetaEngine()->listSaves(r.e().getTarget().c_str());
	ASSERT_EQ(1u, saves.size());
	EXPECT_EQ(slot, saves[0].getSaveSlot());
	EXPECT_EQ(Common::String("C"), Common::String(saves[0].getDescription()));
}

// Return pressed and held a moment: the window repeats it. Its repeats neither choose the save
// page's line (Return held on the save item) nor take the name (Return held on the line chosen):
// nothing is saved that the player did not choose and name.
TEST(VoskSavePage, AReturnHeldChoosesNoLineAndTakesNoName) {
	struct Step {
		uint32 at; // from now
		const char *event;
	};
	const struct {
		const char *what;
		Common::Array<Step> steps;
	} cases[] = {
		// Then a name typed and taken: it would go to the line the repeats chose.
		{ "held on the save item",
		  { { 200, "keydown 13" }, { 300, "keyrepeat 13" }, { 330, "keyrepeat 13" }, { 360, "keyrepeat 13" },
		    { 400, "keyup 13" }, { 1000, "key 'x'" }, { 1040, "key 13" }, { 1600, "key 27" }, { 2200, "key 27" },
		    { 2800, "key 27" } } },
		// Then the name's edit, the page and the menu left.
		{ "held on the line",
		  { { 200, "custom 2" }, { 400, "keydown 13" }, { 500, "keyrepeat 13" }, { 530, "keyrepeat 13" },
		    { 560, "keyup 13" }, { 1000, "key 27" }, { 1600, "key 27" }, { 2200, "key 27" } } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		MenuRig r(4, kFeatureSpeech);
		FixtureEngine &e = r.e();
		ConfMan.setBool("original_menus", true);
		const uint32 t = r.host().millis();
		Common::String script;
		for (const Step &step : c.steps)
			script += Common::String::format("%u %s\n", t + step.at, step.event);
		ASSERT_TRUE(r.host().loadEventScript(script));
		r.host().events().addQuit(t + 30000);
		e.handleOptionsMenu();
		EXPECT_TRUE(e.getMetaEngine()->listSaves(e.getTarget().c_str()).empty());
	}
}

// A line whose save file cannot be read tells so; a save over it starts from a blank name, as
// over a free line, so that the words telling of the fault do not become its name.
TEST(VoskSavePage, ASaveOverAnUnreadableSlotStartsFromABlankName) {
	MenuRig r(4, kFeatureSpeech);
	FixtureEngine &e = r.e();
	ConfMan.setBool("original_menus", true);
	{
		Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving(e.getSaveStateName(1), false));
		ASSERT_TRUE(out);
		out->writeString("no saved game");
		out->finalize();
	}
	saveOnTheFirstLineAsC(r); // the line of slot 1
	expectTheOneSaveC(r, 1);
}

// The new line's slot is one at whose name nothing lies: a folder and a link to itself there
// under the first slots' names, which the list leaves out, are passed over and left as they are.
TEST(VoskSavePage, ANewSaveTakesASlotNothingElseHolds) {
	MenuRig r(4, kFeatureSpeech);
	FixtureEngine &e = r.e();
	ConfMan.setBool("original_menus", true);
	const Common::String folder = r.host().saveDir() + "/";
	ASSERT_EQ(0, mkdir((folder + e.getSaveStateName(1)).c_str(), 0755));
	ASSERT_EQ(0, symlink(e.getSaveStateName(2).c_str(), (folder + e.getSaveStateName(2)).c_str()));
	saveOnTheFirstLineAsC(r); // the new line
	expectTheOneSaveC(r, 3);
	struct stat st;
	ASSERT_EQ(0, lstat((folder + e.getSaveStateName(1)).c_str(), &st));
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	ASSERT_EQ(0, lstat((folder + e.getSaveStateName(2)).c_str(), &st));
	EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Another run of the program saves in the new line's slot once the page has found it free: the
// save typed on the line keeps that one, and the player is told why this one was not made.
TEST(VoskSavePage, ASaveThatReachedTheNewLinesSlotIsKept) {
	MenuRig r(4, kFeatureSpeech);
	FixtureEngine &e = r.e();
	ConfMan.setBool("original_menus", true);
	const Common::String folder = r.host().saveDir() + "/";
	ASSERT_EQ(Common::kNoError, e.saveGameState(5, "OTHER").getCode());
	Common::String other;
	ASSERT_TRUE(Common::readNativeFile((folder + e.getSaveStateName(5)).c_str(), other));
	ASSERT_EQ(0, unlink((folder + e.getSaveStateName(5)).c_str()));
	Testing::OtherRunSaves *saves = new Testing::OtherRunSaves(r.host().saveDir(), e.getSaveStateName(1), other,
	                                                           Testing::OtherRunSaves::kAfterFindingNothing);
	r.host().system().setSaveFileManager(saves);
	g_gui.clearRecords();
	failToSaveOnTheNewLineAsC(r);
	ASSERT_TRUE(saves->arrived());
	const SaveStateList listed = e.getMetaEngine()->listSaves(e.getTarget().c_str());
	ASSERT_EQ(1u, listed.size());
	EXPECT_EQ(1, listed[0].getSaveSlot());
	EXPECT_EQ(Common::String("OTHER"), Common::String(listed[0].getDescription()));
	ASSERT_FALSE(g_gui.getErrorLog().empty());
	EXPECT_TRUE(g_gui.getErrorLog().back().encode().contains("slot 1")) << g_gui.getErrorLog().back().encode().c_str();
}

// A save folder that is a file lists no saves and lets no name be read: the new line is still
// offered, and the save there fails and is told, naming the slot's file.
TEST(VoskSavePage, ASaveFolderThatIsAFileStillOffersTheNewLine) {
	MenuRig r(4, kFeatureSpeech);
	FixtureEngine &e = r.e();
	ConfMan.setBool("original_menus", true);
	const Common::String folder = r.host().saveDir();
	ASSERT_EQ(0, rmdir(folder.c_str()));
	FILE *f = fopen(folder.c_str(), "wb");
	ASSERT_NE(nullptr, f);
	fclose(f);
	g_gui.clearRecords();
	failToSaveOnTheNewLineAsC(r);
	ASSERT_FALSE(g_gui.getErrorLog().empty());
	EXPECT_TRUE(g_gui.getErrorLog().back().encode().contains(e.getSaveStateName(1))) << g_gui.getErrorLog().back().encode().c_str();
}

TEST(VoskSavePage, KeysToCharacters) {
	struct Case {
		Common::KeyCode code;
		uint16 ascii;
		uint8 c;
	};
	const Case cases[] = {
		{ Common::KEYCODE_BACKSPACE, 8, 8 }, { Common::KEYCODE_RETURN, 13, 13 }, { Common::KEYCODE_KP_ENTER, 0, 13 },
		{ Common::KEYCODE_ESCAPE, 27, 27 },  { Common::KEYCODE_a, 'a', 'a' },     { Common::KEYCODE_SPACE, ' ', ' ' },
		{ Common::KEYCODE_INVALID, 126, 126 }, { Common::KEYCODE_INVALID, 127, 0 }, { Common::KEYCODE_INVALID, 161, 173 },
		{ Common::KEYCODE_INVALID, 191, 168 }, { Common::KEYCODE_INVALID, 209, 165 }, { Common::KEYCODE_INVALID, 225, 160 },
		{ Common::KEYCODE_INVALID, 233, 130 }, { Common::KEYCODE_INVALID, 237, 161 }, { Common::KEYCODE_INVALID, 241, 164 },
		{ Common::KEYCODE_INVALID, 243, 162 }, { Common::KEYCODE_INVALID, 250, 163 }, { Common::KEYCODE_INVALID, 252, 0 },
		{ Common::KEYCODE_F1, 315, 0 },
	};
	for (const Case &c : cases) {
		Common::KeyState key;
		key.keycode = c.code;
		key.ascii = c.ascii;
		key.flags = 0;
		EXPECT_EQ(c.c, translateNameKey(key)) << c.ascii;
	}
}

// A long name is drawn only as far as it fits before the right limit less the margin.
TEST(VoskSavePage, FitName) {
	Vosk::Font font;
	SaveLoadLayout l;
	initSaveLoadLayout(l, &font, &font, false, false);
	const Common::String longName(100, 'W');
	const Common::String fitted = fitSaveName(l, longName);
	EXPECT_LT(fitted.size(), longName.size());
	EXPECT_LE(l.textX + font.getStringWidth(fitted.c_str()) + l.textMargin, l.textRight);
	EXPECT_GT(l.textX + font.getStringWidth((fitted + "W").c_str()) + l.textMargin, l.textRight);
	EXPECT_EQ(Common::String("ab"), fitSaveName(l, "ab"));

	initSaveLoadLayout(l, &font, &font, true, false);
	EXPECT_EQ(159, l.titleCenterX);
	initSaveLoadLayout(l, &font, &font, true, true);
	EXPECT_EQ(-1, l.titleCenterX) << "the floppy look never centres its titles";
	EXPECT_EQ(19, l.top);
	EXPECT_FALSE(l.apostropheAsPercent);
}
