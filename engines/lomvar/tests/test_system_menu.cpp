#include "screen_fixture.h"

#include <unistd.h>

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/fs.h"
#include "common/savefile.h"
#include "gui/message.h"

#include "testing/failing_saves.h"
#include "testing/other_run_saves.h"

using namespace Lomvar;
using namespace LomvarFixtures;
using LomvarTests::ScreenFixture;

namespace {

const Common::Point kSaveButton(400, 60);
const Common::Point kLoadButton(400, 130);
const Common::Point kReturnButton(400, 230);
const Common::Point kExitButton(550, 420);
const Common::Point kYes(350, 260);
const Common::Point kNo(430, 260);

// Slot row i (1..8) at x 41, y 46 + 32 (i - 1), 288x32.
Common::Point slotRow(int i) {
	return Common::Point(60, 46 + 32 * (i - 1) + 10);
}

class LomvarSystemMenu : public ScreenFixture {
protected:
	void TearDown() override {
		Engine::resetQuitState();
		ScreenFixture::TearDown();
	}
	// Events due a little after now (from `first` ms on, 5 ms apart), in the event script's text
	// form without their times.
	void soon(const Common::String &lines, uint32 first = 5) {
		Common::String text;
		const uint32 now = host().millis();
		uint32 offset = first;
		Common::String line;
		for (uint32 i = 0; i <= lines.size(); i++) {
			if (i < lines.size() && lines[i] != '\n') {
				line += lines[i];
				continue;
			}
			if (!line.empty())
				text += Common::String::format("%u %s\n", now + offset, line.c_str());
			line.clear();
			offset += 5;
		}
		ASSERT_TRUE(host().loadEventScript(text));
	}
	void openFromMainScene() {
		engine->gameState[0] = 1;
		engine->gameState[7] = 1;
		ASSERT_TRUE(engine->processGameStateDispatcher(false));
		engine->enterSystemMenu();
		ASSERT_EQ(kScreenModeSystem, engine->getScreenMode());
	}
};

} // End of anonymous namespace

// Volume levels and the mixer's and configuration's volumes, both ways.
TEST(LomvarSystemVolume, Mapping) {
	const struct Case {
		uint32 level, mixer, config;
	} cases[] = { { 65535, 256, 255 }, { 32768, 128, 128 }, { 0, 0, 0 }, { 1280, 5, 5 }, { 65092, 254, 253 } };
	for (const Case &c : cases) {
		EXPECT_EQ(c.mixer, QEXEngine::mixerVolumeForLevel(c.level)) << c.level;
		EXPECT_EQ(c.config, QEXEngine::configVolumeForLevel(c.level)) << c.level;
	}
}

TEST_F(LomvarSystemMenu, VolumeFromTheConfiguration) {
	const struct Case {
		int music, sfx;
		uint32 level;
	} cases[] = { { 255, 200, 65535 }, { 128, 0, 32896 }, { 0, 128, 32896 }, { 0, 0, 0 }, { -1, 0, 65535 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.music << " " << c.sfx);
		if (c.music < 0)
			ConfMan.removeKey("music_volume", ConfMan.getActiveDomainName());
		else
			ConfMan.setInt("music_volume", c.music);
		ConfMan.setInt("sfx_volume", c.sfx);
		engine->syncSystemWaveVolumeFromMixer();
		EXPECT_EQ(c.level, engine->systemWaveVolume);
	}
}

// The bar: its left edge gives 0, x 441 gives 65092; each changes the mixer and the
// configuration and fills the bar that far. An arrow clicked once moves one step; held, it
// reaches the end and stays there.
TEST_F(LomvarSystemMenu, VolumeControls) {
	openFromMainScene();
	EXPECT_TRUE(engine->handleSystemClick(Common::Point(294, 430)));
	EXPECT_EQ(0u, engine->systemWaveVolume);
	EXPECT_EQ(0, host().mixer()->getVolumeForSoundType(Audio::Mixer::kMusicSoundType));
	EXPECT_EQ(0, ConfMan.getInt("sfx_volume"));
	EXPECT_EQ(kSystemColour, rgb(294, 430));
	EXPECT_TRUE(engine->handleSystemClick(Common::Point(441, 430)));
	EXPECT_EQ(65092u, engine->systemWaveVolume);
	EXPECT_EQ(254, host().mixer()->getVolumeForSoundType(Audio::Mixer::kSFXSoundType));
	EXPECT_EQ(253, ConfMan.getInt("music_volume"));
	EXPECT_EQ(0xFFFFFFu, rgb(294 + 145, 430));
	EXPECT_EQ(kSystemColour, rgb(294 + 146, 430));

	EXPECT_TRUE(engine->handleSystemClick(Common::Point(294, 430)));
	ASSERT_TRUE(host().loadEventScript(Common::String::format("%u lup 450 420\n", host().millis())));
	EXPECT_TRUE(engine->handleSystemClick(Common::Point(450, 420)));
	EXPECT_EQ(1280u, engine->systemWaveVolume);
	// Held for about 200 rounds: 52 steps reach the end.
	ASSERT_TRUE(host().loadEventScript(Common::String::format("%u lup 450 420\n", host().millis() + 200)));
	EXPECT_TRUE(engine->handleSystemClick(Common::Point(450, 420)));
	EXPECT_EQ(65535u, engine->systemWaveVolume);
	ASSERT_TRUE(host().loadEventScript(Common::String::format("%u lup 270 420\n", host().millis())));
	EXPECT_TRUE(engine->handleSystemClick(Common::Point(270, 420)));
	EXPECT_EQ(65535u - 1280, engine->systemWaveVolume);
	EXPECT_FALSE(engine->handleSystemClick(Common::Point(200, 300)));
}

// The volumes changed in the host's options (opened from its menu over the system screen) are
// the ones the bar shows after Resume, and the arrows step from them: a step down is quieter
// than what was set, never back near full.
TEST_F(LomvarSystemMenu, VolumesSetInTheHostsOptionsAreTheBars) {
	ConfMan.setInt("music_volume", 255);
	ConfMan.setInt("sfx_volume", 255);
	openFromMainScene();
	ASSERT_EQ(65535u, engine->systemWaveVolume);
	const struct Case {
		int music, sfx;
		uint32 level;
		int fill;  // the bar's white pixels from its left edge
	} cases[] = { { 128, 128, 32896, 74 }, { 0, 64, 16448, 37 }, { 0, 0, 0, 0 }, { 255, 0, 65535, 148 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.music << " " << c.sfx);
		ConfMan.setInt("music_volume", c.music);
		ConfMan.setInt("sfx_volume", c.sfx);
		engine->syncSoundSettings();  // as the host does once its options close
		EXPECT_EQ(c.level, engine->systemWaveVolume);
		if (c.fill > 0) {
			EXPECT_EQ(0xFFFFFFu, rgb(294 + c.fill - 1, 430));
		}
		if (c.fill < 148) {
			EXPECT_EQ(kSystemColour, rgb(294 + c.fill, 430));
		}
	}
	ConfMan.setInt("music_volume", 128);
	ConfMan.setInt("sfx_volume", 128);
	engine->syncSoundSettings();
	ASSERT_TRUE(host().loadEventScript(Common::String::format("%u lup 270 420\n", host().millis())));
	EXPECT_TRUE(engine->handleSystemClick(Common::Point(270, 420)));
	EXPECT_EQ(32896u - 1280, engine->systemWaveVolume);
	EXPECT_EQ(123, ConfMan.getInt("sfx_volume"));
	EXPECT_EQ(124, host().mixer()->getVolumeForSoundType(Audio::Mixer::kMusicSoundType));
}

// The dialog's answers: Return or a click on yes confirms; Escape, the escape action, a click on
// no or a quit declines. The screen under it comes back.
TEST_F(LomvarSystemMenu, ConfirmationDialog) {
	const struct Case {
		const char *events;
		bool yes;
	} cases[] = {
		{ "key 13", true }, { "click 350 260", true }, { "key 27", false }, { "custom 1", false },
		{ "click 430 260", false }, { "quit", false }, { "click 10 10\nkey 65\nkey 13", true },
		// A Return held from before the question: its repeats are no answer.
		{ "keyrepeat 13\nkeyrepeat 13\nkeyup 13\nkey 27", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.events);
		Engine::resetQuitState();
		engine->screen->fillRect(Common::Rect(0, 0, 640, 480), engine->screen->format.RGBToColor(1, 2, 3));
		host().system().setKeepAllFrames(true);
		const uint32 frames = host().frames().size();
		soon(c.events);
		EXPECT_EQ(c.yes, engine->showSystemConfirmationDialog(Common::U32String("Sure?"), true));
		ASSERT_LT(frames, host().frames().size());
		const Backends::RGBFrame &shown = host().frames()[frames];
		EXPECT_EQ(kDialogColour, shown.pixel(150, 200));
		EXPECT_EQ(kDialogColour + 1, shown.pixel(344, 254));
		EXPECT_EQ(kDialogColour + 3, shown.pixel(483, 277));
		EXPECT_EQ(0x010203u, rgb(150, 200));
		host().system().setKeepAllFrames(false);
	}
	// With one button it stands in the second place and only it answers.
	soon("click 350 260\nclick 430 260");
	EXPECT_TRUE(engine->showSystemConfirmationDialog(Common::U32String("Note"), false));
	// Without the dialog's picture every question is answered no at once.
	ASSERT_EQ(0, unlink((host().gameDir() + "/16mchip.bmp").c_str()));
	start();
	soon("key 13");
	EXPECT_FALSE(engine->showSystemConfirmationDialog(Common::U32String("Sure?"), true));
}

// Save page, slot 3, confirmed: the slot holds the state; the row shows its text. Load page:
// an empty slot only gives the notice; slot 3, confirmed, brings its state back.
TEST_F(LomvarSystemMenu, SavingAndLoading) {
	openFromMainScene();
	EXPECT_EQ(kSystemColour, rgb(10, 10));
	EXPECT_EQ(kSystemButtonColourBase + 1, rgb(381, 54));
	EXPECT_TRUE(engine->handleSystemClick(kSaveButton));
	EXPECT_EQ(1u, engine->systemSubmode);
	EXPECT_EQ(kSystemButtonColourBase + 2, rgb(381, 54));
	EXPECT_EQ(kSystemButtonColourBase + 3, rgb(381, 121));
	EXPECT_EQ(kSlotRowColour, rgb(41 + 287, 46 + 32 * 2 + 31));

	engine->gameState[100] = 0x5EED;
	soon("key 27");
	EXPECT_TRUE(engine->handleSystemClick(slotRow(3)));
	EXPECT_FALSE(engine->isSaveSlotOccupied(3));
	soon("key 13");
	EXPECT_TRUE(engine->handleSystemClick(slotRow(3)));
	EXPECT_TRUE(engine->isSaveSlotOccupied(3));
	EXPECT_EQ(kScreenModeSystem, engine->getScreenMode());

	engine->gameState[100] = 0;
	EXPECT_TRUE(engine->handleSystemClick(kLoadButton));
	EXPECT_EQ(2u, engine->systemSubmode);
	EXPECT_EQ(kSystemButtonColourBase + 4, rgb(381, 121));
	soon("key 13");
	EXPECT_TRUE(engine->handleSystemClick(slotRow(5)));
	EXPECT_EQ(kScreenModeSystem, engine->getScreenMode());
	EXPECT_EQ(0u, engine->gameState[100]);
	soon("key 13");
	EXPECT_TRUE(engine->handleSystemClick(slotRow(3)));
	EXPECT_EQ(0x5EEDu, engine->gameState[100]);
	EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
	EXPECT_TRUE(engine->sceneChoiceActive);
}

// A save from the menu that fails is told to the player, and the slot keeps its old save.
TEST_F(LomvarSystemMenu, FailedSaveIsTold) {
	openFromMainScene();
	engine->gameState[2] = 3;
	ASSERT_EQ(Common::kNoError, engine->saveGameState(2, "", false).getCode());
	Testing::FailingSaves *failing = new Testing::FailingSaves(host().saveDir());
	failing->fault = Testing::FailingSaves::kFailsAtFinish;
	host().system().setSaveFileManager(failing);
	engine->gameState[2] = 1;
	EXPECT_TRUE(engine->handleSystemClick(kSaveButton));
	soon("key 13");
	EXPECT_TRUE(engine->handleSystemClick(slotRow(2)));
	EXPECT_TRUE(GUI::MessageDialog::lastMessage().encode().contains("could not be saved"));
	uint32 day = 0, minutes = 0;
	ASSERT_TRUE(engine->readSaveSlotHeader(2, day, minutes));
	EXPECT_EQ(3u, day);
}

// Another run of the program saves in the slot the question shows empty, after the menu looked
// at it: the save confirmed keeps that one, and the player is told why this one was not made.
TEST_F(LomvarSystemMenu, ASaveThatReachedAnEmptySlotDuringTheQuestionIsKept) {
	openFromMainScene();
	// The other run's save, as it writes it.
	const Common::String path = host().saveDir() + "/" + engine->getSaveStateName(3);
	engine->gameState[2] = 3;
	ASSERT_EQ(Common::kNoError, engine->saveGameState(3, "", false).getCode());
	Common::String other;
	ASSERT_TRUE(Common::readNativeFile(path.c_str(), other));
	// The other run's file arrives once the click on the row has found the slot empty, or once
	// this run has begun to write its own.
	for (Testing::OtherRunSaves::Moment moment :
	     { Testing::OtherRunSaves::kAfterFindingNothing, Testing::OtherRunSaves::kWhileSaving }) {
		SCOPED_TRACE(moment == Testing::OtherRunSaves::kWhileSaving ? "while saving" : "after the click");
		ASSERT_EQ(0, unlink(path.c_str()));
		engine->gameState[2] = 1;
		EXPECT_TRUE(engine->handleSystemClick(kSaveButton));
		Testing::OtherRunSaves *saves = new Testing::OtherRunSaves(host().saveDir(), engine->getSaveStateName(3), other, moment);
		host().system().setSaveFileManager(saves);
		soon("key 13\nkey 13");
		EXPECT_TRUE(engine->handleSystemClick(slotRow(3)));
		ASSERT_TRUE(saves->arrived());
		const Common::String told = GUI::MessageDialog::lastMessage().encode();
		EXPECT_TRUE(told.contains("could not be saved")) << told.c_str();
		uint32 day = 0, minutes = 0;
		ASSERT_TRUE(engine->readSaveSlotHeader(3, day, minutes));
		EXPECT_EQ(3u, day);
		// The game's own state beside the slot's save, nothing more.
		EXPECT_EQ(saves->listSavefiles("*"), Common::StringArray({ engine->getSaveStateName(0), engine->getSaveStateName(3) }))
		    << "a file was left";
	}
}

// A slot whose file is no save the game loads (cut short, or another program's bytes) shows
// empty, and a save confirmed there takes it: the file is what made the slot show empty, not a
// save another run made since.
TEST_F(LomvarSystemMenu, ASaveConfirmedInASlotShownEmptyForItsDamagedFileTakesIt) {
	openFromMainScene();
	const Common::String path = host().saveDir() + "/" + engine->getSaveStateName(3);
	ASSERT_TRUE(Testing::writeFile(path, (const void *)"cut", 3));
	engine->gameState[2] = 3;
	EXPECT_TRUE(engine->handleSystemClick(kSaveButton));
	EXPECT_FALSE(engine->isSaveSlotOccupied(3));
	soon("key 13");
	EXPECT_TRUE(engine->handleSystemClick(slotRow(3)));
	uint32 day = 0, minutes = 0;
	ASSERT_TRUE(engine->readSaveSlotHeader(3, day, minutes)) << GUI::MessageDialog::lastMessage().encode().c_str();
	EXPECT_EQ(3u, day);
}

// A slot whose save the system cannot read now (a failing disc or network share) is no free
// slot: a save there writes nothing over it, a load loads nothing, and the player is told what
// failed, naming the file.
TEST_F(LomvarSystemMenu, ASaveTheSystemCannotReadIsNotWrittenOver) {
	openFromMainScene();
	engine->gameState[2] = 3;
	ASSERT_EQ(Common::kNoError, engine->saveGameState(2, "", false).getCode());
	const Common::String path = host().saveDir() + "/" + engine->getSaveStateName(2);
	auto bytes = [&path]() {
		Common::String text;
		Common::readNativeFile(path.c_str(), text);
		return text;
	};
	const Common::String kept = bytes();
	ASSERT_FALSE(kept.empty());
	Testing::FailingSaves *failing = new Testing::FailingSaves(host().saveDir());
	failing->fault = Testing::FailingSaves::kReadsFail;
	host().system().setSaveFileManager(failing);
	engine->gameState[2] = 1;
	const struct {
		Common::Point button;
		const char *told;
	} pages[] = { { kSaveButton, "could not be saved" }, { kLoadButton, "could not be loaded" } };
	for (const auto &page : pages) {
		SCOPED_TRACE(page.told);
		EXPECT_TRUE(engine->handleSystemClick(page.button));
		soon("key 13\nkey 13");
		EXPECT_TRUE(engine->handleSystemClick(slotRow(2)));
		const Common::String told = GUI::MessageDialog::lastMessage().encode();
		EXPECT_TRUE(told.contains(page.told)) << told.c_str();
		EXPECT_TRUE(told.contains(engine->getSaveStateName(2) + ": Input/output error")) << told.c_str();
		EXPECT_EQ(kept, bytes());
		EXPECT_EQ(1u, engine->gameState[2]);
	}
}

// Exit returns to the screen the menu was opened from: the main scene with its choices, or the
// map without the main scene being drawn. Return to title, confirmed, resets the state.
TEST_F(LomvarSystemMenu, Leaving) {
	openFromMainScene();
	EXPECT_TRUE(engine->handleSystemClick(kExitButton));
	EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
	EXPECT_TRUE(engine->sceneChoiceActive);
	EXPECT_EQ(kMainDayColour, rgb(10, 10));

	engine->gameState[0] = 2;
	ASSERT_TRUE(engine->dispatchMapMoveControls());
	engine->enterSystemMenu();
	host().system().setKeepAllFrames(true);
	const uint32 frames = host().frames().size();
	engine->activateSystemExitButton();
	EXPECT_EQ(kScreenModeMap, engine->getScreenMode());
	EXPECT_TRUE(engine->mapControlsActive);
	for (uint32 i = frames; i < host().frames().size(); i++)
		EXPECT_NE(kMainDayColour, host().frames()[i].pixel(10, 10)) << i;
	host().system().setKeepAllFrames(false);

	engine->enterSystemMenu();
	engine->gameState[100] = 9;
	// The button's 80 ms press comes first.
	soon("key 27", 150);
	EXPECT_TRUE(engine->handleSystemClick(kReturnButton));
	EXPECT_EQ(kScreenModeSystem, engine->getScreenMode());
	EXPECT_EQ(9u, engine->gameState[100]);
	soon("key 13", 150);
	EXPECT_TRUE(engine->handleSystemClick(kReturnButton));
	EXPECT_EQ(0u, engine->gameState[100]);
	EXPECT_TRUE(engine->titleActive);
	EXPECT_EQ(kScreenModeNone, engine->getScreenMode());
}

// A game loaded from the host's menu while one of the game's questions waits for its answer
// declines the question: the loaded game is the one shown, its words as saved, and the Return
// the player presses on it answers nothing (it neither saves over slot 2, loads slot 3, returns
// to the title nor quits). The question's picture does not stay over the loaded game.
TEST_F(LomvarSystemMenu, AGameLoadedWhileAQuestionWaitsDeclinesIt) {
	const struct Case {
		const char *name;
		bool fromTitle;
		Common::Point page, answered;
	} cases[] = {
		{ "saving over slot 2", false, kSaveButton, slotRow(2) },
		{ "loading slot 3", false, kLoadButton, slotRow(3) },
		{ "returning to the title", false, Common::Point(), kReturnButton },
		{ "quitting at the title", true, Common::Point(), Common::Point(500, 400) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Engine::resetQuitState();
		hostMenuLoads = 0;
		start();
		host().system().getSavefileManager()->removeSavefile(engine->getSaveStateName(2));
		engine->gameState[0] = 1;
		engine->gameState[7] = 1;
		engine->gameState[100] = 0x3333;
		ASSERT_EQ(Common::kNoError, engine->saveGameState(3, "", false).getCode());
		engine->gameState[100] = 0x5EED;
		ASSERT_EQ(Common::kNoError, engine->saveGameState(4, "", false).getCode());
		engine->gameState[100] = 0;
		if (c.fromTitle) {
			ASSERT_TRUE(engine->showTitleScreen());
		} else {
			openFromMainScene();
			if (c.page.x) {
				EXPECT_TRUE(engine->handleSystemClick(c.page));
			}
		}
		const uint32 now = host().millis();
		host().events().addClick(now + 5, c.answered.x, c.answered.y);
		// After the button's 80 ms press: the question is up.
		loadFromHostMenuAt(now + 200, 4);
		// Once the loaded scene's picture is revealed.
		host().events().addKey(now + 1000, Common::KEYCODE_RETURN);
		host().events().addQuit(now + 2000);
		engine->mainLoop();
		EXPECT_LE(now + 2000, host().millis()) << "the game went on until the player quit";
		EXPECT_EQ(1, hostMenuLoads);
		EXPECT_EQ(0x5EEDu, engine->gameState[100]);
		EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
		EXPECT_TRUE(engine->sceneChoiceActive);
		EXPECT_FALSE(engine->isSaveSlotOccupied(2));
		EXPECT_NE(kSystemColour, rgb(150, 200));
		EXPECT_NE(kDialogColour, rgb(150, 200));
	}
}

// So does one loaded while the volume's arrow is held: the hold ends with the load, and no
// volume bar is drawn over the loaded scene.
TEST_F(LomvarSystemMenu, AGameLoadedWhileTheVolumeArrowIsHeldEndsTheHold) {
	engine->gameState[0] = 1;
	engine->gameState[7] = 1;
	engine->gameState[100] = 0x5EED;
	ASSERT_EQ(Common::kNoError, engine->saveGameState(4, "", false).getCode());
	engine->gameState[100] = 0;
	openFromMainScene();
	EXPECT_TRUE(engine->handleSystemClick(Common::Point(294, 430)));
	ASSERT_EQ(0u, engine->systemWaveVolume);
	const uint32 now = host().millis();
	ASSERT_TRUE(host().loadEventScript(Common::String::format("%u ldown 450 420\n%u lup 450 420\n%u quit\n", now + 5,
	                                                          now + 1000, now + 2000)));
	loadFromHostMenuAt(now + 40, 4);
	engine->mainLoop();
	EXPECT_EQ(1, hostMenuLoads);
	EXPECT_EQ(0x5EEDu, engine->gameState[100]);
	EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
	EXPECT_LT(engine->systemWaveVolume, 65535u);
	EXPECT_EQ(0, count(Common::Rect(294, 425, 442, 449), 0xFFFFFF));
}
