// The demo game, written by its fixture and played headless from its own event script as
// tavrino plays it: found by the detection as a game of the project's own, the menu's last
// line starting the planning dialog, the ideas until the list is written, the dollars given, the
// guitar picked up, the stairs opened and taken, the town map's north quarter visited and left,
// Fennick walking, a save and a load; and the same frames in a second run.

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/crc.h"
#include "common/host-module.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "fixtures/game_folder.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"
#include "frellington/metaengine.h"
#include "frellington/room_objects.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

struct DemoPlay {
	Common::Array<uint32> frameCrcs;
	Common::Array<uint32> sounds;
	int room = -1, actor = -1, merrifestListRoom = -1, fennickX = -1, fennickDollars = -1;
	int guitarInRoom = -1, guitarCarried = -1, bexelGuitars = -1;
	bool sawDialog = false, sawMenu = false, sawNorthQuarter = false, savedFirstSlot = false;
	bool saidGuitarLine = false;
	FrellingtonEngine *engine = nullptr;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		DemoPlay *r = (DemoPlay *)refCon;
		// Every 16th frame is enough to tell two runs apart, and keeps the run quick.
		if (system.frameCount() % 16 == 0) {
			const Backends::RGBFrame &f = system.lastFrame();
			r->frameCrcs.push_back(Common::CRC32::checksum((const byte *)f.pixels.data(), f.pixels.size() * 4));
		}
		if (r->engine) {
			r->sawDialog = r->sawDialog || r->engine->_gameState == kStateDialog;
			r->sawMenu = r->sawMenu || r->engine->_gameState == kStateMenu;
			r->sawNorthQuarter = r->sawNorthQuarter || r->engine->_currentRoomNumber == 101;
			r->saidGuitarLine = r->saidGuitarLine || (r->engine->_isTextVisible && r->engine->_currentText == "My guitar! The show needs music.");
		}
	}
};

void playDemo(DemoPlay &run, Common::String *firstWarning) {
	Testing::TestHost host;
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
	ASSERT_TRUE(host.loadEventScript(events));
	const DetectedGames found = FrellingtonMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_EQ(1u, found.size());
	EXPECT_EQ(found[0].desc, frellingtonGameDescription(kEditionFullEnglish));
	applyDemoSettings();
	FrellingtonMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
	ASSERT_TRUE(engine);
	run.engine = static_cast<FrellingtonEngine *>(engine.get());
	host.system().setFrameHook(&DemoPlay::hook, &run);
	host.system().setKeepAllFrames(false); // each frame is checked as it comes
	{
		Testing::WarningLog log;
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 400000).getCode());
		if (!log.messages.empty())
			*firstWarning = log.messages[0];
	}
	host.system().setFrameHook(nullptr, nullptr);
	ConfMan.removeKey("originalsaveload");
	EXPECT_GE(host.system().elapsedMillis(), kDemoQuitMillis);
	run.savedFirstSlot = !Testing::readTextFile(host.saveDir() + "/qj01.sav").empty();
	FrellingtonEngine *fe = run.engine;
	run.room = fe->_currentRoomNumber;
	run.actor = fe->_currentActorNum;
	run.fennickX = fe->_fennickX;
	run.fennickDollars = fe->getFennickInventoryItemQuantity(28);
	run.merrifestListRoom = fe->getObjectRoom(47);
	run.guitarInRoom = fe->getObjectRoom(80);
	run.guitarCarried = fe->getObjectRoom(46);
	run.bexelGuitars = fe->getBexelInventoryItemQuantity(46);
	run.engine = nullptr;
	for (const Testing::PlayedSound &s : host.playedSounds())
		run.sounds.push_back(s.atMillis);
}

TEST(FrellingtonDemo, PlaysTheStartOfTheStoryFromItsEventScriptTheSameWayTwice) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the fonts' glyphs come from an outline face
	TAVRINO_REQUIRE_HOST_MODULE("fluidsynth"); // its song plays on the General MIDI synthesizer
	DemoPlay first, second;
	Common::String warning;
	playDemo(first, &warning);
	EXPECT_TRUE(warning.empty()) << warning.c_str();
	EXPECT_TRUE(first.sawMenu);
	EXPECT_TRUE(first.sawDialog);
	// Bexel gave his five dollars to Fennick.
	EXPECT_EQ(5, first.fennickDollars);
	// Bexel picked the guitar up by the couch: it left the basement for his things, with his line.
	EXPECT_EQ((int)kRoomNowhere, first.guitarInRoom);
	EXPECT_EQ((int)kRoomInventory, first.guitarCarried);
	EXPECT_EQ(1, first.bexelGuitars);
	EXPECT_TRUE(first.saidGuitarLine);
	// The stairs led up to the town map and its north quarter, and its return buttons home.
	EXPECT_TRUE(first.sawNorthQuarter);
	EXPECT_EQ(0, first.room);
	// The ideas ran out into the list, which the friends now carry.
	EXPECT_EQ((int)kRoomInventory, first.merrifestListRoom);
	// Fennick took over and walked off to the right; the game saved there, and after his walk
	// back the save put him there again.
	EXPECT_EQ(0, first.actor);
	EXPECT_TRUE(first.savedFirstSlot);
	EXPECT_GT(first.fennickX, 200);
	EXPECT_FALSE(first.sounds.empty());

	playDemo(second, &warning);
	ASSERT_EQ(first.frameCrcs.size(), second.frameCrcs.size());
	EXPECT_TRUE(first.frameCrcs == second.frameCrcs);
}

// Each line of the demo game's menu finds the files it reads: the marks, the save and load
// screens, the quit question, and Restart, which starts the game anew from the restart state.
TEST(FrellingtonDemo, EveryLineOfItsMenuFindsItsFiles) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the fonts' glyphs come from an outline face
	Testing::TestHost host;
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
	Common::ScopedPtr<FrellingtonEngine> engine(newEngineWithSurfaces());
	engine->_musicEnabled = false;
	engine->_useOriginalSaveLoad = true;
	engine->startGame();
	GameLogic *logic = engine->_logic.get();
	auto click = [&](int x, int y) {
		engine->_mouseClickX = x;
		engine->_mouseClickY = y;
		engine->handleMouseLeftClick();
	};
	const int guitarAtStart = engine->getObjectRoom(80);
	Testing::WarningLog log;
	logic->r0_handleRoomEvent1();
	click(150, 28); // music on
	click(150, 28); // and off
	click(150, 44); // sound off
	click(150, 44); // and on
	click(150, 60); // the load screen
	click(100, 125); // closed
	click(150, 80); // the save screen
	click(100, 125); // closed
	click(150, 110); // quit?
	click(200, 125); // no
	EXPECT_EQ(kStateMenu, engine->_gameState);

	// Restart: a new game in the basement, with its music on.
	engine->_bexelX = 250;
	engine->moveObjectToNowhere(80);
	click(150, 90);
	EXPECT_EQ(kStateRoom, engine->_gameState);
	EXPECT_EQ(0, engine->_currentRoomNumber);
	EXPECT_EQ(94, engine->_bexelX);
	EXPECT_EQ(guitarAtStart, engine->getObjectRoom(80));
	EXPECT_EQ(5, engine->getBexelInventoryItemQuantity(28));
	EXPECT_TRUE(engine->_musicEnabled);
	EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();
}

// Room play with nothing to do still lets time pass: each pass of the main loop sleeps as a
// wait's step does, so the room's animations, the music and the demo's timed clicks go on.
TEST(FrellingtonDemo, IdleRoomPlayLetsTheHostClockRun) {
	Testing::TestHost host;
	ASSERT_TRUE(writeStartupFiles(host));
	ASSERT_TRUE(writeStartedGameSave(host, 3));
	ConfMan.setInt("save_slot", 3);
	FrellingtonMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, frellingtonGameDescription()));
	ASSERT_TRUE(engine);
	const uint32 start = host.millis();
	host.runEngine(engine.get(), 200);
	ConfMan.removeKey("save_slot");
	EXPECT_EQ(kStateRoom, static_cast<FrellingtonEngine *>(engine.get())->_gameState);
	EXPECT_GE(host.millis() - start, 1900u);
}

TEST(FrellingtonDemo, AFolderWithoutTheMarkerIsNoGame) {
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("r00.GXL", "not the game"));
	EXPECT_TRUE(FrellingtonMetaEngineDetection().detectGames(host.gameDir()).empty());
}

// The demo game with the settings it is played with.
bool writeDemoGameWithItsSettings(const Common::String &gameDir, Common::String &events) {
	applyDemoSettings();
	return writeDemoGame(gameDir, events);
}

// Left through the host's menu in the intro's talk show, in the planning dialog, in the game
// menu and at the frame the game saves in its own menu, the game started again on that host
// shows the frames of a fresh start.
TEST(FrellingtonDemo, AStartAfterARunLeftForTheLauncherShowsTheFramesOfAFreshOne) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	TAVRINO_REQUIRE_HOST_MODULE("fluidsynth");
	FrellingtonMetaEngine meta;
	Testing::expectALaterRunPlaysAsAFreshOne(meta, frellingtonGameDescription(kEditionFullEnglish),
	                                         &writeDemoGameWithItsSettings, { "f20", "f700", "f2500", "f17005" }, 4000);
	ConfMan.removeKey("originalsaveload");
}

} // End of anonymous namespace
