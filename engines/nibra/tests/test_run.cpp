#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "gui/dialogs.h"
#include "gui/message.h"

using namespace Nibra;

namespace {

// Restores the message dialog's headless answer after a test that changed it.
struct DialogAnswer {
	explicit DialogAnswer(int answer) { GUI::MessageDialog::setHeadlessAnswer(answer); }
	~DialogAnswer() { GUI::MessageDialog::setHeadlessAnswer(-1); }
};

TEST(NibraRun, PeripheralWarningIsShownUntilUnderstood) {
	for (int answer : { GUI::kMessageAlt, GUI::kMessageOK }) {
		Testing::TestHost host;
		DialogAnswer a(answer);
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
		e->gameConfigInit();
		e->showPeripheralWarning();
		EXPECT_TRUE(GUI::MessageDialog::lastMessage().encode().hasPrefix("WARNING: this game was originally designed"));
		EXPECT_EQ(ConfMan.getBool("shown_peripheral_warning"), answer == GUI::kMessageOK);
		if (answer == GUI::kMessageOK) {
			// Written to disk: a fresh load of the configuration file has it.
			ConfMan.loadConfigFile(host.configFile());
			ConfMan.setActiveDomain(host.target());
			EXPECT_TRUE(ConfMan.getBool("shown_peripheral_warning"));
			GUI::MessageDialog::setHeadlessAnswer(-1);
			e->showPeripheralWarning(); // not shown again
		}
	}
}

TEST(NibraRun, SceneSequences) {
	struct Case {
		const char *what;
		std::initializer_list<const char *> sceneDirs; // each gets the scene files
		std::initializer_list<const char *> emptyDirs;
		bool languageChosen, forceSetup, skipIntro;
		uint32 maxFrames;
		int expectError;
		uint32 expectScenes;
		bool expectChosen;
	};
	const Case cases[] = {
		{ "one language, no intro folder: one scene", { "VIX/ENGLISH" }, {}, false, true, false, 50, 0, 1, false },
		{ "the intro runs before the main scene", { "VIX/ENGLISH", "TINTRO" }, {}, false, false, false, 50, 0, 2, false },
		{ "skipped intro", { "VIX/ENGLISH", "TINTRO" }, {}, false, false, true, 50, 0, 1, false },
		{ "no language directory at all", {}, { "VIX/DATA" }, false, false, false, 50, 1, 0, false },
		{ "no game directory", {}, { "OTHER" }, false, false, false, 50, 1, 0, false },
		{ "a main scene without its files ends the game with an error", {}, { "VIX/ENGLISH" }, false, false, false, 50,
		  Common::kReadingFailed, 0, false },
		{ "an intro folder without a scene is skipped", { "VIX/ENGLISH" }, { "TINTRO" }, false, false, false, 50, 0, 1,
		  false },
		// Two languages: the setup scene runs first, then the main scene runs again and again,
		// as its variable 1 comes back with its own program index, until the host quits. Each
		// scene shows two frames: its blank first one and the frame in which its script stops.
		{ "language setup, then the scene repeats", { "VIX/ENGLISH", "VIX/GERMAN", "VIX/SETLANG" }, {}, false, false,
		  true, 12, 0, 6, true },
		{ "language already chosen", { "VIX/ENGLISH", "VIX/GERMAN", "VIX/SETLANG" }, {}, true, false, true, 8, 0, 4,
		  true },
		// A missing setup scene still counts as the choice; the main scene follows.
		{ "setup missing", { "VIX/ENGLISH", "VIX/GERMAN" }, {}, false, false, true, 8, 0, 4, true },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		for (const char *d : c.sceneDirs)
			ASSERT_TRUE(NibraFixtures::writeScene(host, d, files)) << c.what;
		for (const char *d : c.emptyDirs)
			ASSERT_TRUE(NibraFixtures::makeGameDir(host, d)) << c.what;
		ConfMan.setBool("shown_peripheral_warning", true, host.target());
		ConfMan.setBool("nibra_language_chosen", c.languageChosen, host.target());
		ConfMan.setBool("force_language_setup", c.forceSetup, host.target());
		ConfMan.setBool("skip_intro", c.skipIntro, host.target());
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
		const Common::Error err = host.runEngine(e.get(), c.maxFrames);
		EXPECT_EQ((int)err.getCode(), c.expectError) << c.what;
		if (c.expectError == Common::kNoGameDataFoundError) {
			// The player learns which folder the game looked for.
			EXPECT_TRUE(err.getExtra().contains("VIX")) << c.what << ": " << err.getExtra().c_str();
		}
		EXPECT_EQ(e->scenesRun(), c.expectScenes) << c.what;
		EXPECT_EQ(ConfMan.getBool("nibra_language_chosen"), c.expectChosen) << c.what;
		EXPECT_FALSE(e->initialised()) << c.what;
		EXPECT_FALSE(e->sceneLoaded()) << c.what;
		EXPECT_EQ(e->xmsBlockCount(), 0) << c.what;
	}
}

// A main scene that cannot be loaded ends the run with what was refused; an intro or a setup
// scene that cannot be is passed over (its refusal told to the player once, naming its folder)
// and the game goes on.
TEST(NibraRun, ASceneThatCannotBeLoadedEndsTheRunOnlyWhenItIsTheMainScene) {
	struct Case {
		const char *what;
		const char *file;     // below the game folder, replaced by the bytes
		const char *folder;   // the scene's folder
		NibraFixtures::Bytes bytes;
		const char *refused;
		bool languageChosen;  // false: the setup scene runs first
		bool endsTheGame;
		uint32 scenes;        // scenes run before the refusal, or at least after it
	};
	const Case cases[] = {
		{ "main scene", "VIX/ENGLISH/NIBRA.OBJ", "VIX/ENGLISH", NibraFixtures::bytesOf({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }),
		  "NIBRA.OBJ holds 10 bytes, fewer than its 20-byte header", true, true, 1 },
		{ "intro", "TINTRO/VOCFILE.DAT", "TINTRO", NibraFixtures::bytesOf({ 'C', 'V', 0xFF, 0xFF, 0, 0 }),
		  "VOCFILE.DAT counts 65535 sounds, whose 524280-byte directory runs past the file's 6 bytes", true, false, 1 },
		{ "language setup", "VIX/SETLANG/MIDIFILE.DAT", "VIX/SETLANG", NibraFixtures::bytesOf({ 'C', 'M', 0xFF, 0xFF, 0, 0 }),
		  "MIDIFILE.DAT counts 65535 songs, whose 393210-byte entry table runs past the file's 6 bytes", false, false,
		  2 },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		for (const char *d : { "VIX/ENGLISH", "VIX/GERMAN", "VIX/SETLANG", "TINTRO" })
			ASSERT_TRUE(NibraFixtures::writeScene(host, d, files)) << c.what;
		ASSERT_TRUE(host.writeGameFile(c.file, c.bytes.data(), c.bytes.size())) << c.what;
		ConfMan.setBool("shown_peripheral_warning", true, host.target());
		ConfMan.setBool("nibra_language_chosen", c.languageChosen, host.target());
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
		// Where the host has no tool-window library it says so too; the scene's refusal is told once.
		Testing::WarningLog log("Cannot load the scene");
		g_gui.clearRecords();
		const Common::Error err = host.runEngine(e.get(), 50);
		const Common::String refused = Common::String("Cannot load the scene: ") + c.refused;
		EXPECT_TRUE(log.messages.size() == 1 && log.messages[0] == refused) << c.what;
		if (c.endsTheGame) {
			EXPECT_EQ(err.getCode(), Common::kReadingFailed) << c.what;
			EXPECT_EQ(err.getExtra(), refused) << c.what;
			EXPECT_EQ(e->scenesRun(), c.scenes) << c.what;
		} else {
			EXPECT_EQ(err.getCode(), Common::kNoError) << c.what;
			EXPECT_GE(e->scenesRun(), c.scenes) << c.what;
			EXPECT_TRUE(ConfMan.getBool("nibra_language_chosen")) << c.what;
			const Common::U32StringArray &told = g_gui.getErrorLog();
			ASSERT_EQ(told.size(), 1u) << c.what;
			const Common::String text(told[0]);
			EXPECT_TRUE(text.contains(c.folder) && text.contains(refused)) << c.what << ": " << text.c_str();
		}
		EXPECT_FALSE(e->initialised()) << c.what;
		EXPECT_FALSE(e->sceneLoaded()) << c.what;
		EXPECT_EQ(e->xmsBlockCount(), 0) << c.what;
	}
}

// The titles have no saved games: a slot named to start from cannot be loaded, and the player
// is told so once, naming it, before the game starts anew.
TEST(NibraRun, ASlotToStartFromIsToldAndTheGameStartsAnew) {
	struct Case {
		const char *value; // null: no slot named
		const char *told;  // a part of the one message told, or null for none
	};
	const Case cases[] = {
		{ nullptr, nullptr },
		{ "-1", nullptr }, // a negative slot names none
		{ "0", "\"0\"" },
		{ "1", "\"1\"" },
		{ "abc", "\"abc\"" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value ? c.value : "no slot");
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
		ConfMan.setBool("shown_peripheral_warning", true, host.target());
		if (c.value)
			ConfMan.set("save_slot", c.value, host.target());
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
		g_gui.clearRecords();
		EXPECT_EQ(host.runEngine(e.get(), 50).getCode(), Common::kNoError);
		EXPECT_EQ(e->scenesRun(), 1u);
		const Common::U32StringArray &told = g_gui.getErrorLog();
		if (!c.told) {
			EXPECT_TRUE(told.empty());
		} else {
			ASSERT_EQ(told.size(), 1u);
			const Common::String text(told[0]);
			EXPECT_TRUE(text.contains(c.told) && text.contains("no saved games")) << text.c_str();
		}
	}
}

// The on-screen toy keyboard is a tool window: a build without them tells a player whose settings
// ask for it, once, and one whose settings do not hears nothing; a build with them shows it
// (headless, undrawn) with no word.
TEST(NibraRun, TheOnScreenKeyboardIsToldOnlyWhereTheBuildCannotShowIt) {
#ifdef TAVRINO_HAVE_IMGUI
	const bool buildShowsToolWindows = true;
#else
	const bool buildShowsToolWindows = false;
#endif
	for (bool keyboard : { false, true }) {
		SCOPED_TRACE(keyboard ? "keyboard on" : "keyboard off");
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
		ConfMan.setBool("shown_peripheral_warning", true, host.target());
		ConfMan.setBool("use_imgui_keyboard", keyboard, host.target());
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
		Testing::WarningLog log;
		EXPECT_EQ(host.runEngine(e.get(), 50).getCode(), Common::kNoError);
		uint told = 0;
		for (const Common::String &m : log.messages)
			told += m.contains("no tool windows") && m.contains("keymapper");
		EXPECT_EQ(told, keyboard && !buildShowsToolWindows ? 1u : 0u);
		EXPECT_EQ(log.messages.size(), told) << log.messages[0].c_str();
	}
}

TEST(NibraRun, WorkBufferLivesAcrossScenesOnlyInTheNewestRuntime) {
	for (byte version : { 2, 3 }) {
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix", version);
		e->gameConfigInit();
		e->iniReadGameConfig();
		ASSERT_TRUE(e->iniSelectGameDataPath(2));
		EXPECT_EQ(e->sceneRun(2, false, false), 0);
		EXPECT_EQ(e->scenesRun(), 1u);
		EXPECT_EQ(e->sceneWorkBuffer().size(), version == 3 ? (uint32)kSceneWorkBufferLarge : 0u);
		EXPECT_TRUE(e->lastRealizePalette());
		EXPECT_EQ(e->sceneRun(2, false, true), 0);
		EXPECT_FALSE(e->lastRealizePalette()) << "an intro keeps the palette";
	}
}

TEST(NibraRun, SceneResultFromVariableOne) {
	// The stand-in frame loop leaves variable 1 at the program index (it starts at 0 and the
	// loop adds the index), so a language switch asks for the same scene again.
	struct Case {
		byte version;
		uint16 variables;
		bool languageSwitch;
		uint16 expect;
		bool expectPalette;
	};
	const Case cases[] = {
		{ 2, 2, true, 2, true },
		{ 2, 1, true, 0, true },   // one variable: no result
		{ 2, 2, false, 0, true },
		{ 3, 2, true, 2, false },  // the newest runtime always changes language
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		files.object.variableCount = c.variables;
		ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix", c.version);
		e->gameConfigInit();
		e->iniReadGameConfig();
		ASSERT_TRUE(e->iniSelectGameDataPath(2));
		EXPECT_EQ(e->sceneRun(2, c.languageSwitch, false), c.expect);
		EXPECT_EQ(e->lastRealizePalette(), c.expectPalette);
	}
	// A changed data subdirectory in the newest runtime runs the same scene again.
	Testing::TestHost host;
	NibraFixtures::SceneFiles files;
	ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix", 3);
	e->gameConfigInit();
	e->iniReadGameConfig();
	ASSERT_TRUE(e->iniSelectGameDataPath(2));
	e->languageSetDataSubdirectory(".");
	EXPECT_EQ(e->sceneRun(5, false, false), 5);
	EXPECT_FALSE(e->subdirectoryChanged());
}

TEST(NibraRun, PendingCommandIsReportedOnce) {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
	Testing::WarningLog log;
	e->configRunPendingCommand();
	EXPECT_TRUE(log.messages.empty());
	e->setPendingCommand(7, 300, "abc");
	e->configRunPendingCommand();
	e->configRunPendingCommand();
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_EQ(log.messages[0],
	          "configRunPendingCommand reached, this is probably a dev path! Values: command=7 value=300 text=abc");
}

} // End of anonymous namespace
