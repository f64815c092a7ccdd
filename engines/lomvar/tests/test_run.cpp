#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "graphics/screen.h"
#include "testing/heap_peak.h"
#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "lomvar/lomvar.h"
#include "lomvar/metaengine.h"
#include "lomvar/program_file.h"

#include <unistd.h>

using namespace Lomvar;
using namespace LomvarFixtures;

namespace {

Common::ScopedPtr<QEXEngine> makeEngine(Testing::TestHost &host, uint edition = 0) {
	static LomvarMetaEngine meta;
	Engine *engine = host.createEngine(meta, &lomvarGameDescription(edition)->desc);
	return Common::ScopedPtr<QEXEngine>(static_cast<QEXEngine *>(engine));
}

// Puts a good save of the night scene in the slot.
void writeNightSave(Testing::TestHost &host, QEXEngine &engine, int slot) {
	const Bytes save = saveFile(MKTAG('Q', 'E', 'X', 'S'), 1, 1024, 256, 2, 600);
	Common::ScopedPtr<Common::OutSaveFile> out(
	    host.system().getSavefileManager()->openForSaving(engine.getSaveStateName(slot), false));
	ASSERT_TRUE(out);
	out->write(save.data(), save.size());
	out->finalize();
}

} // End of anonymous namespace

// Without check.bin nothing starts: the path error, naming the file. A program file that is not
// what the engine needs, an empty script file, a missing logo, or a program, script or picture
// file larger than any the game has (not read into memory) is a reading failure that names the
// file.
TEST(LomvarRun, StartUpFailures) {
	PeWriter notMz = programFile(executableDataTableLayout(Common::JA_JPN));
	Bytes badMagic = notMz.bytes();
	badMagic[0] = 'N';
	struct Case {
		const char *what;
		GameOptions options;
		Common::ErrorCode expected;
		const char *file;
		const char *emptied;
		const char *grown; // made a sparse file of 64 MiB and a byte
	} cases[] = {
		{ "no check.bin", GameOptions(), Common::kPathDoesNotExist, "check.bin", nullptr, nullptr },
		{ "no program file", GameOptions(), Common::kReadingFailed, "qex.exe", nullptr, nullptr },
		{ "program file not MZ", GameOptions(), Common::kReadingFailed, "qex.exe", nullptr, nullptr },
		{ "program file too short", GameOptions(), Common::kReadingFailed, "qex.exe", nullptr, nullptr },
		{ "no logo", GameOptions(), Common::kReadingFailed, "16mlogo.bmp", nullptr, nullptr },
		{ "empty l_tim.bin", GameOptions(), Common::kReadingFailed, "l_tim.bin", "l_tim.bin", nullptr },
		{ "empty l_tbl.bin", GameOptions(), Common::kReadingFailed, "l_tbl.bin", "l_tbl.bin", nullptr },
		{ "empty all.bin", GameOptions(), Common::kReadingFailed, "all.bin", "all.bin", nullptr },
		{ "check.bin of 64 MiB and a byte", GameOptions(), Common::kReadingFailed, "check.bin", nullptr, "check.bin" },
		{ "program file of 64 MiB and a byte", GameOptions(), Common::kReadingFailed, "qex.exe", nullptr, "program/qex.exe" },
		{ "logo of 64 MiB and a byte", GameOptions(), Common::kReadingFailed, "16mlogo.bmp", nullptr, "16mlogo.bmp" },
	};
	cases[0].options.checkBin = false;
	cases[1].options.programFile = false;
	cases[2].options.program = badMagic;
	cases[3].options.program = Bytes({ 'M', 'Z', 0, 0 });
	cases[4].options.logo = false;
	for (Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		ASSERT_TRUE(writeGame(host, c.options));
		if (c.emptied) {
			ASSERT_TRUE(host.writeGameFile(c.emptied, "", 0));
		}
		if (c.grown) {
			ASSERT_EQ(0, truncate((host.gameDir() + "/" + c.grown).c_str(), 64 * 1024 * 1024 + 1));
		}
		Common::ScopedPtr<QEXEngine> engine = makeEngine(host);
		ASSERT_TRUE(engine);
		Testing::WarningLog log;
		Common::Error result;
		const size_t peak = Testing::heapPeakOf([&] { result = host.runEngine(engine.get(), 50); });
		EXPECT_EQ(c.expected, result.getCode());
		EXPECT_EQ(Common::String(c.file), result.getExtra());
		EXPECT_LT(peak, 32u * 1024 * 1024); // what the start takes without the file
	}
}

// A game loaded while the logo is still being revealed (as the host's menu loads while the
// reveal polls the events) ends the reveal: no row of the logo is drawn after it, and the
// scene of the save stays, not the logo nor the title after it.
TEST(LomvarRun, LoadDuringTheLogoShowsTheSavedScene) {
	Testing::TestHost host;
	ASSERT_TRUE(writeGame(host, GameOptions()));
	Common::ScopedPtr<QEXEngine> engine = makeEngine(host);
	ASSERT_TRUE(engine);
	writeNightSave(host, *engine, 1);
	struct Loader {
		QEXEngine *engine;
		bool loaded = false;
		static void hook(Backends::HeadlessSystem &system, void *refCon) {
			Loader *l = (Loader *)refCon;
			if (!l->loaded && system.elapsedMillis() >= 100) {
				l->loaded = true;
				EXPECT_EQ(Common::kNoError, l->engine->loadGameState(1).getCode());
			}
		}
	} loader = { engine.get() };
	host.system().setFrameHook(&Loader::hook, &loader);
	ASSERT_TRUE(host.loadEventScript("6000 quit\n"));
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
	host.system().setFrameHook(nullptr, nullptr);
	ASSERT_TRUE(loader.loaded);
	EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
	EXPECT_FALSE(engine->titleActive);
	// The save's words hold its night flag: the night scene, top to bottom.
	for (int y : { 60, 240, 470 })
		EXPECT_EQ(kMainNightColour, host.lastFrame().pixel(10, y)) << "no row of the logo is left at " << y;
}

// The machine suspended for a minute or an hour on a main scene whose idle movie is missing: the
// pass after it catches up no more ticks than the longest timed wait of a screen needs (each one
// looks for the movie on every disc again), not one for every 50 ms of the stall, and the scene
// plays on.
TEST(LomvarRun, APassAfterAStallCatchesUpABoundedNumberOfTicks) {
	for (const uint32 stallMs : { 60000u, 3600000u }) {
		SCOPED_TRACE(stallMs);
		Testing::TestHost host;
		ASSERT_TRUE(writeGame(host, GameOptions()));
		Common::ScopedPtr<QEXEngine> engine = makeEngine(host);
		ASSERT_TRUE(engine);
		writeNightSave(host, *engine, 1);
		ConfMan.setInt("save_slot", 1);
		host.system().addStall(2000, stallMs);
		ASSERT_TRUE(host.loadEventScript("3000 quit\n"));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
		ConfMan.removeKey("save_slot");
		EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
		EXPECT_FALSE(engine->sceneIdleMovie);
		// 3 s of play (60 ticks) and the 601 ticks of the longest wait.
		EXPECT_GE(engine->idleTicks, 601);
		EXPECT_LE(engine->idleTicks, 601 + 60);
		EXPECT_EQ(kMainNightColour, host.lastFrame().pixel(10, 240));
	}
}

// A save asked for at start is shown in place of the logo; one that cannot be loaded is told,
// and the game starts with the logo.
TEST(LomvarRun, SaveSlotAtStart) {
	for (bool good : { true, false }) {
		SCOPED_TRACE(good ? "good save" : "no such save");
		Testing::TestHost host;
		ASSERT_TRUE(writeGame(host, GameOptions()));
		Common::ScopedPtr<QEXEngine> engine = makeEngine(host);
		ASSERT_TRUE(engine);
		if (good)
			writeNightSave(host, *engine, 2);
		ConfMan.setInt("save_slot", 2);
		ASSERT_TRUE(host.loadEventScript("1000 quit\n"));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
		ConfMan.removeKey("save_slot");
		EXPECT_EQ(good ? kScreenModeMainScene : kScreenModeLogo, engine->getScreenMode());
		EXPECT_EQ(good ? kMainNightColour : GameOptions().logoColour, host.lastFrame().pixel(10, 240));
	}
}

// A title picture that is missing or cannot be decoded leaves the logo up and is told once, not
// at each 50 ms tick that would bring the title.
// The warning names the file read: the program's picture that stands for the title when the
// bitmap is not there.
TEST(LomvarRun, BrokenTitlePictureToldOnce) {
	const struct {
		const char *name;
		const char *file; // written broken, or null: missing
		const char *named;
	} cases[] = {
		{ "missing", nullptr, "16mtitle.bmp" },
		{ "broken", "16mtitle.bmp", "16mtitle.bmp" },
		{ "broken program picture", "PTITLE.PIC", "PTITLE.PIC" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const bool missing = c.file == nullptr;
		Testing::TestHost host;
		GameOptions options;
		options.title = false;
		ASSERT_TRUE(writeGame(host, options));
		if (!missing) {
			const Bytes broken = { 'B', 'M', 1, 2, 3, 4, 5, 6 };
			ASSERT_TRUE(host.writeGameFile(c.file, broken.data(), broken.size()));
		}
		Common::ScopedPtr<QEXEngine> engine = makeEngine(host);
		ASSERT_TRUE(engine);
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		ASSERT_TRUE(host.loadEventScript("6000 quit\n"));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
		EXPECT_EQ(kScreenModeLogo, engine->getScreenMode());
		EXPECT_GT(engine->logoTicks, 100);
		int told = 0;
		for (uint32 i = 0; i < log.messages.size(); i++) {
			told += log.messages[i].hasPrefix(Common::String(c.named) + ": ");
			if (strcmp(c.named, "16mtitle.bmp") != 0) {
				EXPECT_FALSE(log.messages[i].contains("16mtitle.bmp")) << log.messages[i].c_str();
			}
			for (uint32 j = 0; j < i; j++)
				EXPECT_NE(log.messages[i], log.messages[j]);
		}
		EXPECT_GE(told, 1);
	}
}

// The logo is revealed and stays for 3 s (61 ticks of 50 ms); then the title comes. Without
// qex_text_language no translation warning is given.
TEST(LomvarRun, LogoThenTitle) {
	Testing::TestHost host;
	GameOptions options;
	ASSERT_TRUE(writeGame(host, options));
	Common::ScopedPtr<QEXEngine> engine = makeEngine(host);
	ASSERT_TRUE(engine);
	Testing::WarningLog log("QEX: Translation");
	ASSERT_TRUE(host.loadEventScript("2000 quit\n"));
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
	EXPECT_EQ(kScreenModeLogo, engine->getScreenMode());
	EXPECT_EQ(options.logoColour, host.lastFrame().pixel(639, 0));
	EXPECT_EQ(options.logoColour, host.lastFrame().pixel(639, 479));
	EXPECT_EQ(options.logoColour, host.lastFrame().pixel(320, 241));
	EXPECT_TRUE(log.messages.empty());
}

TEST(LomvarRun, TitleAfterTheLogo) {
	Testing::TestHost host;
	GameOptions options;
	ASSERT_TRUE(writeGame(host, options));
	Common::ScopedPtr<QEXEngine> engine = makeEngine(host);
	ASSERT_TRUE(engine);
	ASSERT_TRUE(host.loadEventScript("4500 quit\n"));
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
	EXPECT_EQ(kScreenModeNone, engine->getScreenMode());
	EXPECT_TRUE(engine->titleActive);
	EXPECT_EQ(options.titleColour, host.lastFrame().pixel(100, 100));
	// The logo was shown for more than 60 ticks of 50 ms.
	EXPECT_EQ(61, engine->logoTicks);
}

// The reveal copies even rows from the top and odd rows from the bottom, a pair every 2 ms:
// 10 ms after it starts the first six pairs are on screen.
TEST(LomvarRun, LineRevealOrder) {
	Testing::TestHost host;
	ASSERT_TRUE(writeGame(host));
	Common::ScopedPtr<QEXEngine> engine = makeEngine(host);
	ASSERT_TRUE(engine);
	host.system().setKeepAllFrames(true);
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 60).getCode());
	const uint32 logo = GameOptions().logoColour;
	// Find the first frame that shows any logo row; in it the top rows are even rows from 0 and
	// the bottom rows odd rows from 479.
	bool seen = false;
	for (const Backends::RGBFrame &f : host.frames()) {
		if (f.pixel(639, 0) != logo)
			continue;
		seen = true;
		EXPECT_NE(logo, f.pixel(639, 240));
		EXPECT_EQ(logo, f.pixel(639, 479));
		EXPECT_NE(logo, f.pixel(639, 1));
		EXPECT_NE(logo, f.pixel(639, 478));
		break;
	}
	EXPECT_TRUE(seen);
}

// The host's menu held open stops the game's clock: the logo's reveal (a pair of rows every 2 ms)
// and its 61 ticks of 50 ms go on from where the menu found them, however long it was open.
TEST(LomvarRun, TheHostsMenuHoldsTheGamesClock) {
	const struct {
		const char *name;
		const char *events;
		uint32 heldMillis;
		bool middleRevealed; // the logo's middle rows are on the last frame
		int minTicks, maxTicks;
	} cases[] = {
		// Opened 10 ms into the reveal for a second: about 20 ms of it have passed at the end.
		{ "in the reveal", "10 key ctrl+286\n1020 quit\n", 1000, false, 0, 0 },
		// Opened 1 s into the logo for 2 s: 2.5 s of it have passed at the end, the reveal's 480 ms
		// and about 40 ticks.
		{ "on the logo", "1000 key ctrl+286\n4500 quit\n", 2000, true, 38, 42 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		GameOptions options;
		ASSERT_TRUE(writeGame(host, options));
		Common::ScopedPtr<QEXEngine> engine = makeEngine(host);
		ASSERT_TRUE(engine);
		ASSERT_TRUE(host.loadEventScript(c.events));
		Testing::HeldDialogs menu(host.system(), c.heldMillis);
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
		EXPECT_EQ(1u, menu.held);
		EXPECT_EQ(kScreenModeLogo, engine->getScreenMode());
		EXPECT_GE(engine->logoTicks, c.minTicks);
		EXPECT_LE(engine->logoTicks, c.maxTicks);
		EXPECT_EQ(options.logoColour, host.lastFrame().pixel(639, 0));
		EXPECT_EQ(c.middleRevealed, options.logoColour == host.lastFrame().pixel(639, 240));
		EXPECT_EQ(c.middleRevealed, options.logoColour == host.lastFrame().pixel(639, 241));
	}
}

// A click during the logo goes to the title at once.
TEST(LomvarRun, ClickSkipsTheLogo) {
	Testing::TestHost host;
	ASSERT_TRUE(writeGame(host));
	Common::ScopedPtr<QEXEngine> engine = makeEngine(host);
	ASSERT_TRUE(engine);
	ASSERT_TRUE(host.loadEventScript("1000 click 10 10\n2000 quit\n"));
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
	EXPECT_EQ(kScreenModeNone, engine->getScreenMode());
	EXPECT_TRUE(engine->titleActive);
	EXPECT_LT(engine->logoTicks, 60);
}

// A play-through on the host's clock: the logo, the title, New game with movie 6 (its pictures
// and sound), the main scene with set 1, key 1, the map with its music, place 12, and the main
// scene again with set 2. The choice's ten minutes reach the clock when the map is drawn.
TEST(LomvarRun, PlayThroughToTheMapAndBack) {
	Testing::TestHost host;
	Common::String events;
	ASSERT_TRUE(writeStoryGame(host, events));
	Common::ScopedPtr<QEXEngine> engine = makeEngine(host);
	ASSERT_TRUE(engine);
	host.system().setKeepAllFrames(true);
	ASSERT_TRUE(host.loadEventScript(events));
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());

	// The movie's three pictures at (120, 100), in order.
	Common::Array<uint32> shown;
	bool mapSeen = false;
	for (const Backends::RGBFrame &f : host.frames()) {
		const uint32 c = f.pixel(120, 100);
		if ((c == 0xFF0000 || c == 0x00FF00 || c == 0x0000FF) && (shown.empty() || shown.back() != c))
			shown.push_back(c);
		mapSeen = mapSeen || (f.pixel(10, 10) == kMapColour && f.pixel(371, 359) == kMapMarkerColour &&
		                      f.pixel(395, 187) == kMapColour);
	}
	EXPECT_EQ(Common::Array<uint32>(kStoryMovieColours, 3), shown);
	EXPECT_TRUE(mapSeen);
	int movieSounds = 0, musicSounds = 0;
	for (const Testing::PlayedSound &s : host.playedSounds()) {
		movieSounds += s.type == Audio::Mixer::kSFXSoundType && s.streamRate == 8000;
		musicSounds += s.type == Audio::Mixer::kMusicSoundType && s.streamRate == 8000;
	}
	EXPECT_GT(movieSounds, 0);
	EXPECT_GT(musicSounds, 0);

	EXPECT_EQ(18u, engine->gameState[9]);
	EXPECT_EQ(1150u, engine->gameState[3]);
	EXPECT_EQ(2u, engine->gameState[7]);
	EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
	EXPECT_TRUE(engine->sceneChoiceActive);
	EXPECT_FALSE(engine->isActiveMoviePlaying());
	EXPECT_FALSE(engine->mapMoveMusic);
	EXPECT_EQ(kMainDayColour, host.lastFrame().pixel(10, 10));
	EXPECT_EQ(kButtonFaceColour, host.lastFrame().pixel(623, 48));
	EXPECT_EQ(kButtonFaceColour, host.lastFrame().pixel(623, 94));
	// Set 2 offers no move choice.
	EXPECT_EQ(kMainDayColour, host.lastFrame().pixel(623, 140));
	// The game ended by its own quit event.
	EXPECT_EQ(0u, host.framesAtQuitRequest());
}

namespace {

// Word 60 counts from 0 to n, one statement a step.
void countTo(ScriptAssembler &script, uint16 n, const char *label) {
	script.cond({ ref(60), 0, op(kOpAssign), 1, 1, op(kOpEq) }, label)
	    .label(label)
	    .cond({ ref(60), ref(60), 1, op(kOpAdd), op(kOpAssign), ref(60), n, op(kOpGe) }, label);
}

} // End of anonymous namespace

// A game loaded from the host's menu while a chain of sequences that never shows a screen polls
// the events, most of its share of work spent: the loaded game's own chain (its opening cannot
// play, so its next sequence runs: some 49,000 statements, then the main scene) runs with a share
// of its own and puts its scene up, and the chain that ran before goes no further on the loaded
// state (the loaded sequence runs once, nothing is cut off).
TEST(LomvarRun, LoadDuringARunawayChainRunsTheLoadedChain) {
	Testing::TestHost host;
	GameOptions options;
	ScriptAssembler script(2);
	// Sequence 1: a blank screen and 2,000 statements a pass, leaving control code 0.
	script.sequence(1).cond({ ref(5), 1, op(kOpAssign), 1, 1, op(kOpEq) }, "blank").label("blank");
	countTo(script, 2000, "spin");
	script.expr({ ref(61), 1, op(kOpAssign) });
	script.sequence(2);
	countTo(script, 0x3FFF, "first");
	countTo(script, 0x3FFF, "second");
	countTo(script, 0x3FFF, "third");
	script.expr({ ref(0), 1, op(kOpAssign), ref(7), 1, op(kOpAssign), ref(11), ref(11), 1, op(kOpAdd), op(kOpAssign) });
	options.script = script.bytes();
	ASSERT_TRUE(writeGame(host, options));
	Common::ScopedPtr<QEXEngine> engine = makeEngine(host);
	ASSERT_TRUE(engine);
	// Both saves stand at the opening, which the game folder does not hold: the load goes on
	// with the next sequence at once.
	for (uint32 slot = 1; slot <= 2; slot++) {
		engine->resetGameState();
		engine->gameState[1] = kOpeningMovie;
		engine->gameState[8] = slot;
		ASSERT_EQ(Common::kNoError, engine->saveGameState(slot, "", false).getCode());
	}
	ConfMan.setInt("save_slot", 1);
	// Each blank pass of the runaway chain presents a frame; at the twelfth about 70,000 of its
	// 100,000 are spent.
	ASSERT_TRUE(host.loadEventScript("f12 key ctrl+286\n"
	                                 "f12 dialog press GlobalMenu.Load\n"
	                                 "f12 dialog key 279\n"
	                                 "f12 dialog key 13\n"
	                                 "3000 quit\n"));
	Testing::WarningLog log("QEXEngine::");
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 100000).getCode());
	ConfMan.removeKey("save_slot");
	EXPECT_EQ(2u, engine->loadCount);
	EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
	EXPECT_TRUE(engine->sceneChoiceActive);
	EXPECT_EQ(1u, engine->gameState[11]);
	EXPECT_EQ(0u, engine->gameState[5]) << "the loaded state, not the runaway chain's";
	for (const Common::String &m : log.messages)
		EXPECT_FALSE(m.contains("does not end") || m.contains("No screen")) << m.c_str();
}
