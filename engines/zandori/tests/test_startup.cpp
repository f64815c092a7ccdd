// The plug-in, the meta engine, start-up and the top loop on a synthetic world, and the frame
// clock and input events.

#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/audiocd.h"
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/ptr.h"
#include "common/system.h"
#include "engines/plugin.h"
#include "gui/dialogs.h"
#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/detection.h"
#include "zandori/metaengine.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

TEST(ZandoriPlugin, LoadsWithItsFourOptions) {
	Common::String message;
	Common::ScopedPtr<Plugin> plugin(Plugin::load(Testing::pluginDir() + "/zandori.so", &message));
	ASSERT_TRUE(plugin) << message.c_str();
	EXPECT_STREQ("zandori", plugin->getMetaEngine()->getName());
	ASSERT_TRUE(plugin->getDetection());
	EXPECT_STREQ("zandori", plugin->getDetection()->getName());
	plugin.reset();

	ZandoriMetaEngine meta;
	const ADExtraGuiOptionsMap *options = meta.getAdvancedExtraGuiOptions();
	const char *const keys[] = { "original_menus", "alternate_timing", "play_intro", "disable_screensaver" };
	const char *const flags[] = { GUIO_GAMEOPTIONS1, GUIO_GAMEOPTIONS2, GUIO_GAMEOPTIONS3, GUIO_GAMEOPTIONS4 };
	for (int i = 0; i < 4; i++) {
		SCOPED_TRACE(keys[i]);
		EXPECT_STREQ(keys[i], options[i].option.configOption);
		EXPECT_STREQ(flags[i], options[i].guioFlag);
		EXPECT_FALSE(options[i].option.defaultState);
	}
	EXPECT_STREQ("Play intro", options[2].option.label);
	EXPECT_EQ(nullptr, options[4].guioFlag);
	EXPECT_TRUE(meta.hasFeature(kSupportsLoadingDuringStartup));

	Testing::TestHost host;
	ASSERT_TRUE(writeWorld(host.gameDir(), smallWorld()));
	ZandoriMetaEngineDetection detection;
	const DetectedGames found = detection.detectGames(host.gameDir());
	ASSERT_EQ(1u, found.size());
	EXPECT_EQ("zandori", found[0].gameId);
}

struct GameRun {
	Testing::TestHost host;
	FakeAudioCDManager *cd;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;

	explicit GameRun(const WorldDef &world = smallWorld(), bool launchedBefore = true) {
		EXPECT_TRUE(writeWorld(host.gameDir(), world));
		cd = new FakeAudioCDManager();
		host.system().setAudioCDManager(cd);
		if (launchedBefore)
			ConfMan.setBool("launched_before", true);
		ConfMan.setBool("play_intro", false);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	Common::Error run(uint32 frames) { return host.runEngine(engine.get(), frames); }
};

TEST(ZandoriStartUp, EntersTheFirstRoomAndEndsOnQuit) {
	GameRun r;
	ASSERT_TRUE(r.engine);
	EXPECT_EQ(Common::kNoError, r.run(20).getCode());
	EXPECT_GT(r.host.framesAtQuitRequest(), 0u);
	ZandoriEngine &z = r.z();
	EXPECT_EQ(100u, z._gameState->_gameState);
	EXPECT_EQ(0, z._roomManager->_currentRoom);
	EXPECT_EQ(0, z._gameState->getFlag(43)); // no intro was played
	EXPECT_EQ(kDirDown, z._ormund._direction);
	// The room's track plays looping.
	ASSERT_FALSE(r.cd->plays.empty());
	EXPECT_EQ(5, r.cd->plays.back().track);
	EXPECT_EQ(-1, r.cd->plays.back().numLoops);
	// The protagonist stood in no walk box: he is put at the corner of box 0.
	EXPECT_EQ(200, z._ormund._x);
	EXPECT_EQ(290, z._ormund._y);

	// The screen shows the background in the room's palette, its components multiplied by 4.
	const Backends::RGBFrame &frame = r.host.lastFrame();
	ASSERT_EQ(640, frame.width);
	ASSERT_EQ(400, frame.height);
	const WorldDef world = smallWorld();
	const byte *pal = world.rooms[0].palette;
	for (int y : { 45, 205, 395 }) {
		for (int x : { 130, 330, 630 }) {
			const int index = x / 64 + (y / 40) * 10;
			const uint32 rgb = (uint32)(pal[3 * index] * 4) << 16 | (uint32)(pal[3 * index + 1] * 4) << 8 |
			                   (uint32)(pal[3 * index + 2] * 4);
			EXPECT_EQ(rgb, frame.pixel(x, y)) << x << "," << y;
		}
	}
	EXPECT_EQ(4 * 63, r.host.palette()[2]);
	EXPECT_TRUE(z.canSaveAutosaveCurrently());
	EXPECT_TRUE(z.hasFeature(kSupportsLoadingDuringRuntime));
	EXPECT_TRUE(z.hasFeature(kSupportsReturnToLauncher));
	EXPECT_FALSE(z.hasFeature(kSupportsSubtitleOptions));
	EXPECT_FALSE(z.hasFeature(kEngineFeature4));
}

// The volumes and the mute the player chose (in the game's sound page or the host's options) are
// kept in the configuration: the next start plays at them from its first sound.
TEST(ZandoriStartUp, TheConfiguredVolumesAndMuteHoldFromTheStart) {
	struct Case {
		bool mute;
		int music, sfx, speech;
	};
	const Case cases[] = { { false, 0, 128, 255 }, { true, 200, 40, 90 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mute);
		Testing::TestHost host;
		ASSERT_TRUE(writeWorld(host.gameDir(), smallWorld()));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		ConfMan.setBool("launched_before", true);
		ConfMan.setBool("play_intro", false);
		ConfMan.setBool("mute", c.mute);
		ConfMan.setInt("music_volume", c.music);
		ConfMan.setInt("sfx_volume", c.sfx);
		ConfMan.setInt("speech_volume", c.speech);
		ZandoriMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, zandoriGameDescription()));
		ASSERT_TRUE(engine);
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
		Audio::Mixer *mixer = host.mixer();
		EXPECT_EQ(c.music, mixer->getVolumeForSoundType(Audio::Mixer::kMusicSoundType));
		EXPECT_EQ(c.sfx, mixer->getVolumeForSoundType(Audio::Mixer::kSFXSoundType));
		EXPECT_EQ(c.speech, mixer->getVolumeForSoundType(Audio::Mixer::kSpeechSoundType));
		for (Audio::Mixer::SoundType type : { Audio::Mixer::kMusicSoundType, Audio::Mixer::kSFXSoundType,
		                                      Audio::Mixer::kSpeechSoundType })
			EXPECT_EQ(c.mute, mixer->isSoundTypeMuted(type)) << type;
	}
}

TEST(ZandoriStartUp, TheFirstStartPlaysTheIntro) {
	GameRun r(smallWorld(), false);
	EXPECT_EQ(Common::kNoError, r.run(10).getCode());
	// The host's menu can neither save nor load while the intro plays, and says why.
	EXPECT_TRUE(r.z().canSaveGameStateCurrently());
	EXPECT_TRUE(r.z().canLoadGameStateCurrently());
	r.z()._gameState->_gameState = kStateIntro;
	Common::U32String whyNotSave, whyNotLoad;
	EXPECT_FALSE(r.z().canSaveGameStateCurrently(&whyNotSave));
	EXPECT_FALSE(r.z().canLoadGameStateCurrently(&whyNotLoad));
	EXPECT_EQ("The game can be saved once the intro is over.", whyNotSave.encode());
	EXPECT_EQ("The game can be loaded once the intro is over.", whyNotLoad.encode());
	r.z()._gameState->_gameState = kStateGame;
	// The film sets flag 43, and the scene after it clears it and leaves him at his start.
	EXPECT_EQ(0, r.z()._gameState->getFlag(43));
	EXPECT_EQ(235, r.z()._ormund._x);
	EXPECT_EQ(279, r.z()._ormund._y);
	EXPECT_EQ(kDirDown, r.z()._ormund._direction);
	EXPECT_TRUE(ConfMan.getBool("launched_before"));
	EXPECT_EQ(100u, r.z()._gameState->_gameState);
}

TEST(ZandoriStartUp, ARightClickOpensTheMenuState) {
	GameRun r;
	r.host.events().addClick(200, 320, 200, true);
	r.host.events().addClick(600, 320, 200, true);
	r.run(200);
	// The menu ran on its own palette until the second right click took the game back.
	EXPECT_EQ(100u, r.z()._gameState->_gameState);
	EXPECT_FALSE(r.z()._events->_rightClicked);
	// Index 100 of the menu picture in the menu's palette (component i is (7 i mod 64) x 4).
	auto component = [](int i) { return (uint32)(((i * 7) % 64) * 4); };
	const uint32 menuColour = component(300) << 16 | component(301) << 8 | component(302);
	int menuFrames = 0;
	for (const Backends::RGBFrame &f : r.host.frames())
		menuFrames += f.pixel(300, 50) == menuColour;
	EXPECT_GT(menuFrames, 0);
	EXPECT_NE(menuColour, r.host.lastFrame().pixel(300, 50));
}

// A save the game cannot play (written by a game whose state was damaged) is refused wherever it
// is loaded: named at start, the player is told once, naming the save file, and a new game begins
// in the first room; loaded in play, the same refusal comes back and the game goes on as it was.
TEST(ZandoriStartUp, ASaveRefusedAtStartIsToldAsInPlayNamingItsFile) {
	struct Case {
		const char *what;
		void (*damage)(ZandoriEngine &); // nullptr: no save is written
		const char *told;
	};
	const Case cases[] = {
		{ "no save", nullptr, "testgame.003" },
		{ "room 255", [](ZandoriEngine &z) { z._roomManager->_currentRoom = 255; },
		  "testgame.003: Failed to sync general save game data." },
		// The world has data for rooms 0 and 1 only.
		{ "a room without data", [](ZandoriEngine &z) { z._roomManager->_currentRoom = 5; },
		  "testgame.003: The saved game names room 5, which the game has no data for." },
		{ "a sticker list longer than the game's stickers",
		  [](ZandoriEngine &z) {
			  Sticker s;
			  s._stickerIndex = 93;
			  z._gameState->_roomStickers[1] = Common::Array<Sticker>(138, s);
		  },
		  "testgame.003: The saved game lists 138 stickers in room 1, more than the game can have there (137)." },
		{ "a disabled choice past the conversation",
		  [](ZandoriEngine &z) {
			  ResetEntry e;
			  e._room = 0;
			  e._offset = 65535;
			  e._size = 1;
			  e._data.push_back(250);
			  z._gameState->addDisabledBranch(e);
		  },
		  "testgame.003: The saved game's disabled choice at 65535 in room 0 passes the end of the room's 10 bytes "
		  "of conversation data." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		GameRun r;
		ConfMan.removeKey("save_slot", ConfMan.getActiveDomainName());
		ASSERT_EQ(Common::kNoError, r.run(5).getCode());
		if (c.damage) {
			c.damage(r.z());
			ASSERT_EQ(Common::kNoError, r.z().saveGameState(3, "damaged", false).getCode());
		}
		Engine::resetQuitState();
		g_system->getEventManager()->resetQuit();
		r.engine.reset(r.host.createEngine(r.meta, zandoriGameDescription()));
		ConfMan.setInt("save_slot", 3);
		GUI::GuiManager::instance().clearRecords();
		EXPECT_EQ(Common::kNoError, r.run(10).getCode());
		const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
		ASSERT_EQ(1u, told.size());
		EXPECT_TRUE(told[0].encode().contains(c.told)) << told[0].encode().c_str();
		EXPECT_EQ(0, r.z()._roomManager->_currentRoom);
		EXPECT_TRUE(r.z()._gameState->_roomStickers[1].empty());

		// In play the same save is refused with the same words, and the game stays in its room.
		GameStateData *before = r.z()._gameState.get();
		const Common::Error e = r.z().loadGameState(3);
		EXPECT_NE(Common::kNoError, e.getCode());
		EXPECT_EQ(told[0].encode(), e.getDesc());
		EXPECT_EQ(before, r.z()._gameState.get());
		EXPECT_EQ(0, r.z()._roomManager->_currentRoom);
		ConfMan.removeKey("save_slot", ConfMan.getActiveDomainName());
	}
}

TEST(ZandoriStartUp, MissingFilesStopTheGame) {
	struct Case {
		const char *file;
		const char *message;
	};
	const Case cases[] = {
		{ "ORMUND.1", "ZandoriEngine::setScreen(): Could not open ORMUND.1" },
		{ "ORMUND.7", "ResourceManager::loadCursors(): Couldnt find file ORMUND.7" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		WorldDef w = smallWorld();
		w.omit.push_back(c.file);
		GameRun r(w);
		EXPECT_TRUE(Testing::expectFatalError([&] { r.run(10); }, c.message));
	}
}

// A room file cut before the first room's data, or emptied, still opens; the game must stop
// naming it rather than play on in a room it has nothing of (a black screen without a way out).
TEST(ZandoriStartUp, ARoomFileWithoutTheFirstRoomStopsTheGame) {
	struct Case {
		const char *what;
		off_t cut;
	};
	const Case cases[] = {
		{ "empty", 0 },
		{ "the directory only", (off_t)smallWorld().rooms.size() * 104 }, // 104 bytes a room
		{ "cut inside the first room's data", 5000 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		GameRun r;
		ASSERT_EQ(0, truncate((r.host.gameDir() + "/ORMUND.1").c_str(), c.cut));
		EXPECT_TRUE(Testing::expectFatalError(
		    [&] { r.run(10); }, "ZandoriEngine::setScreenAndPrepare(): ORMUND.1 has no data for room 0"));
	}
}

TEST(ZandoriClock, FramesAreDueEvery55OrEvery13Ms) {
	Testing::TestHost host;
	ChronoManager chrono;
	// The last tick is at 0 of the clock: the first frame is due at once when it reads 55 or more.
	const uint32 start = host.system().getMillis();
	chrono.updateChrono();
	EXPECT_EQ(start >= 55, chrono._tickReady);
	host.advanceTime(55);
	chrono.updateChrono();
	EXPECT_TRUE(chrono._tickReady);
	host.advanceTime(54);
	chrono.updateChrono();
	EXPECT_FALSE(chrono._tickReady);
	host.advanceTime(1);
	chrono.updateChrono();
	EXPECT_TRUE(chrono._tickReady);
	const uint32 frames = chrono.getFrameCount();

	chrono.changeSpeed();
	EXPECT_EQ(4u, chrono._speed);
	host.advanceTime(12);
	chrono.updateChrono();
	EXPECT_FALSE(chrono._tickReady);
	host.advanceTime(1);
	chrono.updateChrono();
	EXPECT_TRUE(chrono._tickReady);
	EXPECT_EQ(frames + 1, chrono.getFrameCount());

	chrono.pauseCounter();
	host.advanceTime(13);
	chrono.updateChrono();
	EXPECT_TRUE(chrono._tickReady);
	EXPECT_EQ(frames + 1, chrono.getFrameCount());
	chrono.resumeCounter();
	chrono.changeSpeed();
	EXPECT_EQ(1u, chrono._speed);
}

Common::Event mouseEvent(Common::EventType type, int x, int y) {
	Common::Event e;
	e.type = type;
	e.mouse = Common::Point((int16)x, (int16)y);
	return e;
}

TEST(ZandoriInput, ShortAndLongPresses) {
	struct Case {
		uint32 held;
		bool longPress;
	};
	const Case cases[] = { { 0, false }, { 299, false }, { 300, true }, { 1000, true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.held);
		Testing::TestHost host;
		ZandoriEventManager events;
		host.system().queueEvent(mouseEvent(Common::EVENT_LBUTTONDOWN, 10, 20));
		events.pollEvent();
		EXPECT_TRUE(events._leftButtonDown);
		EXPECT_EQ(10, events._mouseDownX);
		host.advanceTime(c.held);
		events.pollEvent();
		EXPECT_EQ(c.longPress, events._longClicked);
		EXPECT_EQ(c.longPress, events._longPressPending);
		host.system().queueEvent(mouseEvent(Common::EVENT_LBUTTONUP, 30, 40));
		events.pollEvent();
		EXPECT_TRUE(events._leftClicked);
		EXPECT_FALSE(events._longClicked);
		EXPECT_EQ(c.longPress, events._longPressPending);
		EXPECT_EQ(30, events._releaseX);
		EXPECT_EQ(40, events._mouseY);
	}
}

TEST(ZandoriInput, PressRulesAndKeys) {
	Testing::TestHost host;
	ZandoriEventManager events;
	// A release without a press is no click.
	host.system().queueEvent(mouseEvent(Common::EVENT_LBUTTONUP, 1, 1));
	events.pollEvent();
	EXPECT_FALSE(events._leftClicked);

	// A second press while the button is down does not restart the timing.
	host.system().queueEvent(mouseEvent(Common::EVENT_LBUTTONDOWN, 5, 5));
	events.pollEvent();
	host.advanceTime(200);
	host.system().queueEvent(mouseEvent(Common::EVENT_LBUTTONDOWN, 6, 6));
	events.pollEvent();
	host.advanceTime(100);
	events.pollEvent();
	EXPECT_TRUE(events._longClicked);

	// Events behind a key release wait for the next pass.
	Common::Event up;
	up.type = Common::EVENT_KEYUP;
	host.system().queueEvent(up);
	host.system().queueEvent(mouseEvent(Common::EVENT_RBUTTONDOWN, 7, 7));
	host.system().queueEvent(mouseEvent(Common::EVENT_RBUTTONUP, 7, 7));
	events.pollEvent();
	EXPECT_FALSE(events._rightClicked);
	events.pollEvent();
	EXPECT_TRUE(events._rightClicked);

	Common::Event key;
	key.type = Common::EVENT_KEYDOWN;
	key.kbd.keycode = Common::KEYCODE_x;
	key.kbd.ascii = 'x';
	host.system().queueEvent(key);
	events.pollEvent();
	EXPECT_EQ((uint32)Common::KEYCODE_x, events._lastKeyCode);
	EXPECT_TRUE(events._keyHeld);
}

TEST(ZandoriInput, ControlFSwitchesTheGameSpeed) {
	GameRun r;
	ZandoriEngine &z = r.z();
	Common::Event key;
	key.type = Common::EVENT_KEYDOWN;
	key.kbd.keycode = Common::KEYCODE_f;
	r.host.system().queueEvent(key);
	z._events->pollEvent();
	EXPECT_EQ(1u, z._chrono->_speed);
	key.kbd.flags = Common::KBD_CTRL;
	r.host.system().queueEvent(key);
	z._events->pollEvent();
	EXPECT_EQ(4u, z._chrono->_speed);
	r.host.system().queueEvent(key);
	z._events->pollEvent();
	EXPECT_EQ(1u, z._chrono->_speed);
}

} // End of anonymous namespace
