#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "gui/message.h"
#include "gui/saveload.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "tormvale/detection.h"
#include "tormvale/menu.h"
#include "tormvale/metaengine.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

class TormvaleGame : public Testing::HostFixture {
protected:
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	// Plays the demo for at most maxFrames frames, keeping every frame only when asked to.
	Common::Error play(uint32 maxFrames, bool keepFrames = false) {
		host().system().setKeepAllFrames(keepFrames);
		Common::String events;
		EXPECT_TRUE(writeDemoGame(host().gameDir(), events));
		EXPECT_TRUE(host().loadEventScript(events));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		return host().runEngine(engine.get(), maxFrames);
	}
	// Colour i of frame n's palette.
	uint32 colour(uint32 n, int i) {
		const Common::Array<byte> &p = host().frame(n).palette;
		return p[3 * i] << 16 | p[3 * i + 1] << 8 | p[3 * i + 2];
	}
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleGame, ANewGameFadesInTheGarden) {
	ASSERT_EQ(Common::kNoError, play(kDemoConfirmFrame + 140, true).getCode());
	EXPECT_EQ(2, engine->_currModuleNum);
	EXPECT_EQ(39, engine->_currSceneNum);
	EXPECT_TRUE(engine->isMusicPlaying(0));
	const Bytes palette = demoScenePalette();
	auto sceneColour = [&](int i) { return (uint32)(palette[3 * i] << 16 | palette[3 * i + 1] << 8 | palette[3 * i + 2]); };
	// The fade's first picture is black in colours 0 to 239; the next frame shows level 2, where
	// each component c is c - c x 253 / 256 (rounded down: c x 3 / 256).
	const int probe = 200;
	const uint32 rgb = sceneColour(probe);
	auto faded = [](uint32 c, int level) {
		uint32 out = 0;
		for (int shift = 16; shift >= 0; shift -= 8) {
			const int v = (c >> shift) & 0xFF;
			out |= (uint32)(v * (level + 1) / 256) << shift;
		}
		return out;
	};
	uint32 level2 = 0;
	for (uint32 n = kDemoConfirmFrame; n <= host().frameCount() && !level2; n++)
		if (colour(n, probe) != 0)
			level2 = n;
	ASSERT_NE(0u, level2);
	EXPECT_EQ(faded(rgb, 2), colour(level2, probe));
	EXPECT_EQ(0u, colour(level2 - 1, 239));
	// Each frame adds 2: nine frames later level 20.
	EXPECT_EQ(faded(rgb, 20), colour(level2 + 9, probe));
	// Colours 240 to 255 keep the scene palette's all along.
	for (uint32 n : { level2 - 1, level2 + 50 }) {
		EXPECT_EQ(sceneColour(255), colour(n, 255)) << n;
		EXPECT_EQ(sceneColour(250), colour(n, 250)) << n;
	}
}

// The garden's song is heard as digital music and, chosen in the settings, as MIDI music on
// the device the host finds for the game (its FM synthesizer, which plays as one sound stream and
// hands out no channels).
TEST(TormvaleGameMusic, TheGardensSongIsHeardAsDigitalOrMidiMusic) {
	TAVRINO_REQUIRE_HOST_MODULE("adplug");
	for (const bool midi : { false, true }) {
		Testing::TestHost host;
		ConfMan.setBool("midi_music", midi);
		host.system().setKeepSamples(true);
		Common::String events;
		ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
		ASSERT_TRUE(host.loadEventScript(events));
		TormvaleMetaEngine meta;
		Common::ScopedPtr<TormvaleEngine> engine(
		    static_cast<TormvaleEngine *>(host.createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		ASSERT_EQ(Common::kNoError, host.runEngine(engine.get(), kDemoConfirmFrame + 140).getCode());
		EXPECT_EQ(!midi, engine->_digitalMusic);
		EXPECT_TRUE(engine->isMusicPlaying(0)) << midi;
		// Until then nothing else sounds: the intro's videos are silent.
		int peak = 0;
		for (int16 sample : host.system().samples())
			peak = MAX<int>(peak, ABS<int>(sample));
		EXPECT_GT(peak, 1000) << (midi ? "MIDI" : "digital") << " music";
	}
}

TEST_F(TormvaleGame, TheEventsPlayTheGardenThroughToTheLakeAndExit) {
	ASSERT_EQ(Common::kNoError, play(demoExitConfirmFrame() + 200).getCode());
	// The run ended by itself after the exit was confirmed (and the game's closing video).
	EXPECT_EQ(0u, host().framesAtQuitRequest());
	EXPECT_LT(demoExitConfirmFrame(), host().frameCount());
	EXPECT_GT(demoExitConfirmFrame() + 100, host().frameCount());
	EXPECT_TRUE(engine->_quitRequested);
	// The key was picked up (with its bell) and used on the box, which gave the map; the
	// gardener answered the second keyword, and the walker went on to the lake.
	EXPECT_EQ(1, engine->getGlobalScriptVar(DemoGame::kStoryVar));
	EXPECT_EQ(1, engine->getGlobalScriptVar(DemoGame::kStoryVar + 1));
	EXPECT_EQ(11, engine->getGlobalScriptVar(DemoGame::kStoryVar + 2));
	EXPECT_EQ(1, engine->getGlobalScriptVar(DemoGame::kStoryVar + 3));
	EXPECT_EQ(-1, engine->_inventoryItems[DemoGame::kKeyItem].status);
	EXPECT_EQ(-1, engine->_inventoryItems[DemoGame::kBoxItem].status);
	EXPECT_EQ(1, engine->_inventoryItems[DemoGame::kMapItem].status);
	EXPECT_EQ(1, engine->getInventoryItemsCount());
	EXPECT_EQ(1, engine->getSysVar(6));
	EXPECT_EQ(2, engine->_currModuleNum);
	EXPECT_EQ(40, engine->_currSceneNum);
}

TEST_F(TormvaleGame, EscapeOpensTheMenuOverTheScene) {
	ASSERT_EQ(Common::kNoError, play(demoEscapeFrame() + 3).getCode());
	EXPECT_TRUE(engine->_menuActive);
	EXPECT_EQ(2, engine->_menuState);
	EXPECT_TRUE(engine->_savedScreenValid);
	EXPECT_EQ(0, engine->_mainMenuSelection);
	EXPECT_EQ(40, engine->_currSceneNum);
}

namespace {

// The pause screen greys the screen palette and keeps the game's to go back to: the host's menu
// neither saves the grey one (the save would load in grey) nor loads a game under it (the key
// that ends the pause would bring back the colours of the game left). Saving works before and
// after it.
struct PausedMenuCase {
	const char *button, *name, *refusal;
};

class TormvalePauseScreen : public TormvaleGame, public ::testing::WithParamInterface<PausedMenuCase> {};

Common::String hostMenu(uint32 at, const char *button, const char *name) {
	Common::String s = Common::String::format("f%u key ctrl+286\nf%u dialog press %s\n", at, at, button);
	// A name for a save; the last slot for a load.
	if (name)
		s += Common::String::format("f%u dialog type %s\n", at, name);
	else
		s += Common::String::format("f%u dialog key 279\n", at);
	return s + Common::String::format("f%u dialog key 13\n", at);
}

} // End of anonymous namespace

TEST_P(TormvalePauseScreen, TheHostsMenuNeitherSavesNorLoadsWhileTheGameIsPaused) {
	const PausedMenuCase &c = GetParam();
	GUI::SaveLoadChooser::setScriptedChoice(-1); // the script's keys choose
	host().system().setKeepAllFrames(false);
	// In the garden, after its fade: saved, paused, the host's menu tried, the pause ended by a
	// key, saved again.
	const uint32 pause = kDemoConfirmFrame + 300;
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host().gameDir(), events));
	Common::String script;
	for (const char *p = events.c_str(); *p;) {
		const char *eol = strchr(p, '\n');
		const Common::String line(p, eol ? eol - p : strlen(p));
		p = eol ? eol + 1 : p + strlen(p);
		if (line.hasPrefix("f") && (uint32)atoi(line.c_str() + 1) >= pause - 40)
			break;
		script += line + "\n";
	}
	script += hostMenu(pause - 40, "GlobalMenu.Save", "before");
	script += Common::String::format("f%u key 112\n", pause);
	script += hostMenu(pause + 100, c.button, c.name);
	script += Common::String::format("f%u key 120\n", pause + 200);
	script += hostMenu(pause + 250, "GlobalMenu.Save", "after");
	ASSERT_TRUE(host().loadEventScript(script));
	g_gui.clearRecords();
	engine.reset(static_cast<TormvaleEngine *>(host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
	ASSERT_EQ(Common::kNoError, host().runEngine(engine.get(), pause + 300).getCode());
	EXPECT_EQ(Common::String(c.refusal), GUI::MessageDialog::lastMessage().encode());
	EXPECT_TRUE(g_gui.getErrorLog().empty());
	ExtendedSavegameHeader header;
	ASSERT_TRUE(engine->readSaveSlotHeader(1, header, false));
	EXPECT_EQ("before", header.description);
	ASSERT_TRUE(engine->readSaveSlotHeader(2, header, false));
	EXPECT_EQ("after", header.description);
	EXPECT_FALSE(engine->readSaveSlotHeader(3, header, false));
	// The game came back in its own colours.
	EXPECT_FALSE(engine->_pauseScreenRunning);
	EXPECT_EQ(0, memcmp(engine->_screenPalette, engine->_scenePalette, 768));
}

INSTANTIATE_TEST_SUITE_P(
    HostMenu, TormvalePauseScreen,
    ::testing::Values(
        PausedMenuCase{ "GlobalMenu.Save", "paused", "A game cannot be saved while the game is paused." },
        PausedMenuCase{ "GlobalMenu.Load", nullptr, "A game cannot be loaded while the game is paused." }));

namespace {

// What a player sees of a game: where it is, the story's variables, the keyword chosen, the
// items, where the walker stands and the dialog's keywords.
struct GameSnapshot {
	int16 module = -1, scene = -1;
	int16 story[4] = {};
	int16 keyword = 0;
	int8 items[3] = {};
	int16 carried = 0, held = 0;
	int16 walkerX = 0, walkerY = 0;
	bool keywordsEnabled[2] = {};
	bool music = false;

	bool operator==(const GameSnapshot &o) const {
		return module == o.module && scene == o.scene && !memcmp(story, o.story, sizeof(story)) &&
		       keyword == o.keyword && !memcmp(items, o.items, sizeof(items)) && carried == o.carried &&
		       held == o.held && walkerX == o.walkerX && walkerY == o.walkerY &&
		       keywordsEnabled[0] == o.keywordsEnabled[0] && keywordsEnabled[1] == o.keywordsEnabled[1] &&
		       music == o.music;
	}
};

GameSnapshot snapshotOf(TormvaleEngine &e) {
	GameSnapshot g;
	g.module = e._currModuleNum;
	g.scene = e._currSceneNum;
	for (int i = 0; i < 4; i++)
		g.story[i] = e.getGlobalScriptVar((int16)(DemoGame::kStoryVar + i));
	g.keyword = e.getSysVar(6);
	for (int i = 0; i < 3; i++)
		g.items[i] = e._inventoryItems[i].status;
	g.carried = e.getInventoryItemsCount();
	g.held = e._inventoryItemCursor;
	e.getActorSpritePosition(DemoGame::kWalker, g.walkerX, g.walkerY);
	if (e._dialogs[0].used && e._dialogs[0].keywords.size() >= 2) {
		for (int i = 0; i < 2; i++)
			g.keywordsEnabled[i] = e._dialogs[0].keywords[i].enabled;
	}
	g.music = e.isMusicPlaying(0);
	return g;
}

::std::ostream &operator<<(::std::ostream &os, const GameSnapshot &g) {
	return os << "module " << g.module << " scene " << g.scene << " story " << g.story[0] << "," << g.story[1] << ","
	          << g.story[2] << "," << g.story[3] << " keyword " << g.keyword << " items " << (int)g.items[0] << ","
	          << (int)g.items[1] << "," << (int)g.items[2] << " carried " << g.carried << " held " << g.held
	          << " walker " << g.walkerX << "," << g.walkerY << " keywords " << g.keywordsEnabled[0] << ","
	          << g.keywordsEnabled[1] << " music " << g.music;
}

// The demo's events up to the end of the talk with the gardener, then the player's own: F2 saves
// through the game's own screen, the walker goes on to the lake, F3 and a double click bring the
// save back, Escape and Exit end the run.
class TormvalePlayThrough : public Testing::HostFixture {
protected:
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	static void frameHook(Backends::HeadlessSystem &system, void *refCon) {
		TormvalePlayThrough *t = (TormvalePlayThrough *)refCon;
		if (!t->engine)
			return;
		TormvaleEngine &e = *t->engine;
		const uint32 n = system.frameCount();
		if (n == t->signFrame)
			t->atSign = snapshotOf(e);
		if (n == t->combineFrame + 100)
			for (int16 i = 0; i < e._screenTexts.count(); i++)
				t->openedTextShowing |= e._screenTexts[i].used && e._screenTexts[i].identifier == "OPENED" &&
				                        e._screenTexts[i].actorIndex == DemoGame::kWalker;
		if (n > t->saveKeyFrame && n < t->loadKeyFrame && e._currSceneNum == 40 && !t->reachedTheLake) {
			t->reachedTheLake = true;
			// The story moves on by the lake: its variables, the items and the keywords change.
			for (int i = 0; i < 4; i++)
				e.setGlobalScriptVar((int16)(DemoGame::kStoryVar + i), (int16)(20 + i));
			e._dialogSelectedKeyword = 0;
			e.removeItemFromInventory(DemoGame::kMapItem);
			e.addItemToInventory(DemoGame::kKeyItem);
			if (e._dialogs[0].used && !e._dialogs[0].keywords.empty())
				e._dialogs[0].keywords[0].enabled = !e._dialogs[0].keywords[0].enabled;
		}
		if (!e._menuActive) {
			if (n > t->loadClickFrame && !t->loadedSeen) {
				t->loaded = snapshotOf(e);
				t->loadedSeen = true;
			}
			if (n <= t->saveKeyFrame)
				t->beforeSave = snapshotOf(e);
		}
		if (n >= t->maxFrames)
			Engine::quitGame();
	}

	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
	uint32 signFrame = 0, combineFrame = 0, saveKeyFrame = 0, loadKeyFrame = 0, loadClickFrame = 0, maxFrames = 0;
	GameSnapshot atSign, beforeSave, loaded;
	bool openedTextShowing = false, reachedTheLake = false, loadedSeen = false;
};

} // End of anonymous namespace

TEST_F(TormvalePlayThrough, NewGameWalkLookCombineTalkSaveReloadExit) {
	host().system().setKeepAllFrames(false);
	ConfMan.setBool("original_menus", true);
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host().gameDir(), events));
	// The demo's lines up to the gardener's last answer.
	const uint32 talkDone = demoTalkDoneFrame();
	Common::String script;
	for (const char *p = events.c_str(); *p;) {
		const char *eol = strchr(p, '\n');
		const Common::String line(p, eol ? eol - p : strlen(p));
		p = eol ? eol + 1 : p + strlen(p);
		if (line.hasPrefix("f") && (uint32)atoi(line.c_str() + 1) > talkDone)
			break;
		script += line + "\n";
	}
	saveKeyFrame = talkDone + 40;
	loadKeyFrame = saveKeyFrame + 300;
	const Common::String newestRow = Common::String::format("%d %d", kMenuPanelX + 300, kMenuPanelY + 62 + 5);
	script += Common::String::format("f%u key 283\n", saveKeyFrame);
	const char *description = "Garden";
	for (int i = 0; description[i]; i++)
		script += Common::String::format("f%u key %d\n", saveKeyFrame + 4 + 2 * i, description[i]);
	script += Common::String::format("f%u key 13\n", saveKeyFrame + 30);
	script += Common::String::format("f%u move 630 330\nf%u click 630 330\n", saveKeyFrame + 50, saveKeyFrame + 60);
	script += Common::String::format("f%u key 284\n", loadKeyFrame);
	loadClickFrame = loadKeyFrame + 12;
	script += Common::String::format("f%u click %s\nf%u click %s\n", loadKeyFrame + 10, newestRow.c_str(),
	                                 loadClickFrame, newestRow.c_str());
	const uint32 escape = loadKeyFrame + 80;
	script += Common::String::format("f%u key 27\nf%u click 267 347\nf%u key 13\n", escape, escape + 10, escape + 12);
	ASSERT_TRUE(host().loadEventScript(script));
	signFrame = kDemoIntroFrames + 400;
	combineFrame = demoCombineFrame();
	maxFrames = escape + 300;

	engine.reset(static_cast<TormvaleEngine *>(host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
	host().system().setFrameHook(&TormvalePlayThrough::frameHook, this);
	Testing::WarningLog warnings;
	ASSERT_EQ(Common::kNoError, engine->run().getCode());
	EXPECT_TRUE(warnings.messages.empty()) << warnings.messages[0].c_str();

	// The run ended by itself after Exit.
	EXPECT_TRUE(engine->_quitRequested);
	EXPECT_LT(escape, host().frameCount());
	EXPECT_GT(maxFrames, host().frameCount());
	// The walk took the walker from his node to the signpost, which he read aloud: a speech
	// sound played.
	EXPECT_EQ(2, atSign.module);
	EXPECT_EQ(39, atSign.scene);
	EXPECT_NE(40, atSign.walkerX);
	bool spoke = false;
	for (const Testing::PlayedSound &p : host().playedSounds())
		spoke |= p.type == (int)Audio::Mixer::kSpeechSoundType;
	EXPECT_TRUE(spoke);
	// The key used on the box in the bar: the walker says what he found.
	EXPECT_TRUE(openedTextShowing);
	// Saved in the garden after the talk: the box opened, the map carried instead of the key and
	// the box, the second keyword answered.
	EXPECT_EQ(39, beforeSave.scene);
	EXPECT_EQ(1, beforeSave.story[0]);
	EXPECT_EQ(1, beforeSave.story[1]);
	EXPECT_EQ(11, beforeSave.story[2]);
	EXPECT_EQ(1, beforeSave.story[3]);
	EXPECT_EQ(1, beforeSave.keyword);
	EXPECT_EQ(-1, beforeSave.items[DemoGame::kKeyItem]);
	EXPECT_EQ(-1, beforeSave.items[DemoGame::kBoxItem]);
	EXPECT_EQ(1, beforeSave.items[DemoGame::kMapItem]);
	EXPECT_EQ(1, beforeSave.carried);
	ExtendedSavegameHeader header;
	ASSERT_TRUE(engine->readSaveSlotHeader(1, header, false));
	EXPECT_EQ("Garden", header.description);
	// The walker went on to the lake; the load brought the garden back as it was saved.
	EXPECT_TRUE(reachedTheLake);
	ASSERT_TRUE(loadedSeen);
	EXPECT_EQ(beforeSave, loaded);
	EXPECT_EQ(39, engine->_currSceneNum);
}

TEST(TormvaleGameRuns, TwoRunsShowTheSameFrames) {
	TormvaleMetaEngine meta;
	// The intro, the fade, the walk and the signpost.
	Testing::expectTwoRunsShowTheSameFrames(meta, tormvaleGameDescription(kEditionEnglish), writeDemoGame,
	                                        kDemoIntroFrames + 600);
}

namespace {

// Saves the game makes at any moment of the demo load back: every 25th frame (about three a
// second of play) at which the host's menu would offer saving, the game is saved, and each save
// is then loaded into a game started afresh.
class TormvaleRoundTrip : public Testing::HostFixture {
protected:
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	static void frameHook(Backends::HeadlessSystem &system, void *refCon) {
		TormvaleRoundTrip *t = (TormvaleRoundTrip *)refCon;
		if (!t->engine)
			return;
		const uint32 n = system.frameCount();
		if (n % 25 == 0 && t->engine->canSaveGameStateCurrently()) {
			Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
			if (t->engine->saveGameStream(&out).getCode() == Common::kNoError) {
				t->saves.push_back(Bytes(out.getData(), out.getData() + out.size()));
				t->savedAt.push_back(n);
			}
		}
		if (n >= t->maxFrames)
			Engine::quitGame();
	}

	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
	Common::Array<Bytes> saves;
	Common::Array<uint32> savedAt;
	uint32 maxFrames = 0;
};

} // End of anonymous namespace

TEST_F(TormvaleRoundTrip, EverySaveTheDemoMakesLoadsBack) {
	host().system().setKeepAllFrames(false);
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host().gameDir(), events));
	ASSERT_TRUE(host().loadEventScript(events));
	maxFrames = demoExitConfirmFrame() + 200;
	engine.reset(static_cast<TormvaleEngine *>(host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
	host().system().setFrameHook(&TormvaleRoundTrip::frameHook, this);
	ASSERT_EQ(Common::kNoError, engine->run().getCode());
	host().system().setFrameHook(nullptr, nullptr);
	engine.reset();
	// From the garden's fade to the menu by the lake.
	ASSERT_GT(saves.size(), 60u);

	Testing::WarningLog warnings;
	for (uint i = 0; i < saves.size(); i++) {
		SCOPED_TRACE(Common::String::format("saved on frame %u", savedAt[i]).c_str());
		Common::ScopedPtr<TormvaleEngine> e(
		    static_cast<TormvaleEngine *>(host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		e->startUp();
		Common::MemoryReadStream in(saves[i].data(), saves[i].size());
		const Common::Error result = e->loadGameStream(&in);
		EXPECT_EQ(Common::kNoError, result.getCode()) << result.getDesc().c_str();
		// The scene goes on from the save.
		for (int f = 0; f < 3 && result.getCode() == Common::kNoError; f++)
			e->updateScreen(false, 320, 240);
	}
	EXPECT_TRUE(warnings.messages.empty()) << warnings.messages[0].c_str();
}
