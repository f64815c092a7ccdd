// A save of the demo game's keeper's room, damaged one field at a time as a player's copy may be,
// loaded on each path a player has: named at start, from the title's load menu and through the
// host while the game runs. Each damaged save is refused, told once with its file's name, and
// the game goes on as it would without it; the whole save loads on each path.

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "veltrink/detection.h"
#include "veltrink/metaengine.h"
#include "veltrink/resource.h"
#include "veltrink/saveload.h"
#include "veltrink/veltrink.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

// The player of the demo up to the verbs tab in the keeper's room: Start on the title and in
// its options, Start to leave the opening scene, C to close the keeper's two greeting boxes.
const char *const kToTheTab = "19500 key 13\n20500 key 13\n25000 key 13\n31000 key 99\n34000 key 99\n";

// A run of the demo game on a fresh host, its frames handed to a step of the test.
struct DemoRun {
	Testing::TestHost host;
	Common::ScopedPtr<Engine> engine;
	VeltrinkEngine *game = nullptr;
	Common::Error result;
	Common::String demoEvents; // the demo's own event script

	explicit DemoRun(const Common::String &events) {
		host.system().setKeepAllFrames(false);
		host.system().setAudioCDManager(new FakeAudioCDManager());
		EXPECT_TRUE(writeDemoGame(host, demoEvents));
		EXPECT_TRUE(host.loadEventScript(events));
	}
	void writeSave(int slot, const Bytes &bytes) {
		Common::ScopedPtr<Common::OutSaveFile> f(
			g_system->getSavefileManager()->openForSaving(SaveLoadManager::getSavegameFilename(slot, host.target())));
		ASSERT_TRUE((bool)f);
		f->write(bytes.data(), bytes.size());
		f->finalize();
	}
	Bytes readSave(int slot) {
		Common::ScopedPtr<Common::InSaveFile> f(
			g_system->getSavefileManager()->openForLoading(SaveLoadManager::getSavegameFilename(slot, host.target())));
		Bytes b;
		if (f) {
			b.resize((uint32)f->size());
			if (f->read(b.data(), b.size()) != b.size())
				b.clear();
		}
		return b;
	}
	// Plays until the step answers false or the frame limit; the step sees every frame.
	template<class Step>
	void play(uint32 frames, Step step) {
		const DetectedGames found = VeltrinkMetaEngineDetection().detectGames(host.gameDir());
		ASSERT_EQ(1u, found.size());
		VeltrinkMetaEngine meta;
		engine.reset(host.createEngine(meta, found[0].desc));
		ASSERT_TRUE(engine);
		game = static_cast<VeltrinkEngine *>(engine.get());
		struct Hook {
			Step *step;
			uint32 last;
			static void call(Backends::HeadlessSystem &system, void *refCon) {
				Hook *h = (Hook *)refCon;
				if (system.frameCount() >= h->last || !(*h->step)(system))
					Engine::quitGame();
			}
		} hook = { &step, frames };
		host.system().setFrameHook(&Hook::call, &hook);
		result = host.runEngine(engine.get(), 0);
		host.system().setFrameHook(nullptr, nullptr);
	}
	int module() const { return game && game->module() ? game->module()->fileIndex() : -1; }
};

const int kKeeperRoomModule = 0;   // the game proper's data module, DATA_A0.BIN
const int kTitleModule = FIO::kFileDataD2;

// The keeper's room saved through the host at the verbs tab, made once.
const Bytes &keeperRoomSave() {
	static Bytes save;
	if (!save.empty())
		return save;
	DemoRun run(kToTheTab);
	bool asked = false;
	run.play(4000, [&](Backends::HeadlessSystem &system) {
		if (!asked && system.elapsedMillis() >= 35500 && run.game->canSaveGameStateCurrently()) {
			EXPECT_EQ(Common::kNoError, run.game->saveGameState(1, "At the tab").getCode());
			asked = true;
			return true;
		}
		return !asked || run.game->saveLoad()->hasPendingRequest();
	});
	save = run.readSave(1);
	EXPECT_FALSE(save.empty());
	return save;
}

// Where the body of a save begins (after its header), and where each part's block begins in
// it, found by their magic: the script's, the presentation's, its transitions', its colours',
// the sound's, the interface's.
uint32 bodyStart(const Bytes &file) {
	Common::MemoryReadStream s(file.data(), file.size());
	SaveLoadManager::SaveHeader h;
	EXPECT_TRUE(SaveLoadManager::readSaveHeader(&s, h));
	return (uint32)s.pos();
}
Common::Array<uint32> blockStarts(const Bytes &file) {
	Common::Array<uint32> at;
	for (uint32 i = bodyStart(file) + 28; i + 8 <= file.size(); i++)
		if (READ_BE_UINT32(file.data() + i) == kSaveMagic)
			at.push_back(i);
	return at;
}

// One damage: words of the body put at places given from the start of the body, or from the
// start of a block.
struct Damage {
	const char *name;
	int block;    // -1: the body's start; else the block's number above
	int offset;   // from there
	int width;    // 1 or 2 bytes
	int value;
	int block2, offset2, width2, value2; // a second field, block2 -2 for none
	int block3, offset3, width3, value3;
	int insert;   // bytes of zeros put after the first field, before the fields are written
};

// The body: the two bytes of the engine, then the eleven words (mainState at 2, moduleState
// at 20, gameMode at 22, modIndex at 16). In the script block, past its stacks and flags: the
// script number, the module word and the function, 7, 6 and 4 bytes before the presentation's
// block. The transitions' block: its line effect, scroll flags and scroll command after the
// magic. The sound's: the PCM resource, block flag, music command and volume, then the CD track.
const int kNone = -2;
const Damage kDamages[] = {
	{"script 2", 1, -7, 1, 2, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"script 255", 1, -7, 1, 255, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"module 255", 1, -6, 2, 0xFF00, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"graphics script 200 of the module", 1, -6, 2, 0x00C8, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"function past the code", 1, -4, 2, 0x7FFF, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"function inside an instruction", 1, -4, 2, 1, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"the intro with module index 2", -1, 22, 2, 1, -1, 20, 2, 2, -1, 16, 2, 2, 0},
	{"the game proper's words outside it", -1, 22, 2, 0, -1, 2, 2, 2, kNone, 0, 0, 0, 0},
	{"module state 4", -1, 20, 2, 4, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"line effect 127", 2, 4, 1, 127, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"scroll command 254", 2, 6, 1, 254, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"CD track -2", 4, 9, 1, 0xFE, kNone, 0, 0, 0, kNone, 0, 0, 0, 4},
	// A track playing at a position of 60 minutes, or of 75 frames, which no second has.
	{"CD track 2 at 60 minutes", 4, 9, 1, 2, 4, 10, 1, 0x60, kNone, 0, 0, 0, 4},
	{"CD track 2 at frame 75", 4, 9, 1, 2, 4, 12, 1, 0x75, kNone, 0, 0, 0, 4},
	// The sound resource: one past the sound tables' records, and below none.
	{"PCM resource 2048", 4, 4, 2, 2048, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"PCM resource -2", 4, 4, 2, 0xFFFE, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	// The sub-script return stack, after the first three stacks: a return to script 2, and half
	// a pair.
	{"a sub-script returning to script 2", 0, 4 + 18 + 64 + 32 + 1, 1, 2, 0, 4 + 18 + 64 + 32 + 2, 2, 2, kNone, 0, 0, 0, 0},
	{"half a sub-script return", 0, 4 + 18 + 64 + 32 + 1, 1, 1, 0, 4 + 18 + 64 + 32 + 2, 2, 63, kNone, 0, 0, 0, 0},
	// A return to the keeper's script 63 with a high byte: no file of the game, which the return
	// would try to load.
	{"a sub-script returning to script 0x013F", 0, 4 + 18 + 64 + 32 + 1, 1, 2, 0, 4 + 18 + 64 + 32 + 2, 2, 0x013F, 0,
	 4 + 18 + 64 + 32 + 4, 2, 0, 0},
	// The verbs offered, after the first stack, and the sentence, after the second: a verb the
	// keeper's script does not offer, in the place of the first, and a sentence of one such word.
	{"a verb the script does not offer", 0, 4 + 18 + 2, 2, 1, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"a sentence of a word no script offers", 0, 4 + 18 + 64 + 1, 1, 1, 0, 4 + 18 + 64 + 2, 2, 1, kNone, 0, 0, 0, 0},
	// What a run holds only while it runs: a subroutine's caller, on the last stack (after the
	// return stack and the history), and a depth read into the sentence, 8 bytes before the
	// presentation's block. Each would send later runs elsewhere, or gate them all shut.
	{"a subroutine call under way", 0, 4 + 18 + 64 + 32 + 38 + 8 + 1, 1, 1, 0, 4 + 18 + 64 + 32 + 38 + 8 + 2, 2, 0, kNone, 0, 0, 0, 0},
	{"the sentence read one word deep", 1, -8, 1, 1, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	// The presentation's graphics variables after its 64 slot bytes: a move of the second
	// plane's map still asked for, which the game carries out in the frame it asks it.
	{"the second plane's map asked to move", 1, 4 + 64 + 9, 1, 255, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	// The interface's block: the verb interface mode after the magic, the flash light's x at 17.
	{"the phone keypad up at the tab", 5, 4, 2, 2, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"the letter keyboard up at the tab", 5, 4, 2, 3, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"verb interface mode 255", 5, 4, 2, 255, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
	{"the flash light far right", 5, 17, 2, 0x7FFF, kNone, 0, 0, 0, kNone, 0, 0, 0, 0},
};

Bytes damaged(const Bytes &good, const Damage &d) {
	Bytes b = good;
	const Common::Array<uint32> blocks = blockStarts(good);
	EXPECT_EQ(6u, blocks.size());
	const uint32 body = bodyStart(good);
	struct Field {
		int block, offset, width, value;
	};
	const Field fields[3] = {{d.block, d.offset, d.width, d.value},
	                         {d.block2, d.offset2, d.width2, d.value2},
	                         {d.block3, d.offset3, d.width3, d.value3}};
	// The zeros go in first, after the first field: the fields after it are placed among them.
	b.insert(b.begin() + ((fields[0].block < 0 ? body : blocks[fields[0].block]) + fields[0].offset + fields[0].width),
	         d.insert, 0);
	for (const Field &f : fields) {
		if (f.block == kNone)
			continue;
		const uint32 at = (f.block < 0 ? body : blocks[f.block]) + f.offset;
		if (f.width == 1)
			b[at] = (uint8)f.value;
		else
			WRITE_BE_UINT16(b.data() + at, (uint16)f.value);
	}
	return b;
}

// What the run prints while it lives: the messages shown to the player among it.
struct PrintedOutput {
	PrintedOutput() { testing::internal::CaptureStdout(); }
	~PrintedOutput() {
		if (!taken)
			testing::internal::GetCapturedStdout();
	}
	std::string take() {
		taken = true;
		return testing::internal::GetCapturedStdout();
	}
	bool taken = false;
};

// How many messages the player was shown that name the file.
int messagesNaming(const std::string &out, const char *file) {
	int n = 0;
	size_t at = 0;
	while ((at = out.find("Message: ", at)) != std::string::npos) {
		const size_t end = out.find('\n', at);
		if (out.substr(at, end - at).find(file) != std::string::npos)
			n++;
		at = end;
	}
	return n;
}

TEST(VeltrinkLoadPaths, TheWholeSaveNamedAtStartLoads) {
	const Bytes &save = keeperRoomSave();
	ASSERT_FALSE(save.empty());
	// As saved; and with the graphics variable that tells a load of graphics data under way
	// set, which a loaded game has not (the scene's graphics script starts its own).
	Bytes loading = save;
	loading[blockStarts(save)[1] + 4 + 64 + 8] = 0xFF;
	const Bytes *files[] = { &save, &loading };
	for (const Bytes *file : files) {
		SCOPED_TRACE(file == &save ? "as saved" : "loading");
		DemoRun run("");
		run.writeSave(1, *file);
		ConfMan.setInt("save_slot", 1, run.host.target());
		uint32 inRoomAt = 0;
		run.play(300, [&](Backends::HeadlessSystem &system) {
			if (run.module() == kKeeperRoomModule && run.game->canSaveGameStateCurrently())
				inRoomAt = system.frameCount();
			return inRoomAt == 0;
		});
		EXPECT_EQ(Common::kNoError, run.result.getCode());
		// The keeper's room comes back without the logo.
		EXPECT_GT(inRoomAt, 0u);
	}
}

TEST(VeltrinkLoadPaths, ADamagedSaveIsToldOnceAndTheGameGoesOnAsWithoutIt) {
	const Bytes &good = keeperRoomSave();
	ASSERT_FALSE(good.empty());
	for (const Damage &d : kDamages) {
		SCOPED_TRACE(d.name);
		DemoRun run("");
		run.writeSave(1, damaged(good, d));
		ConfMan.setInt("save_slot", 1, run.host.target());
		PrintedOutput printed;
		// The title comes, as in a game started without a save (the launcher's start leaves out
		// the logo), and plays on.
		uint32 titleAt = 0;
		int moduleState = -1;
		run.play(300, [&](Backends::HeadlessSystem &system) {
			if (!titleAt && run.module() == kTitleModule)
				titleAt = system.frameCount();
			moduleState = run.game->gameState()->moduleState;
			return true;
		});
		const std::string out = printed.take();
		EXPECT_EQ(Common::kNoError, run.result.getCode());
		EXPECT_EQ(300u, run.host.frameCount());
		EXPECT_EQ(1, messagesNaming(out, "testgame.001")) << out;
		EXPECT_GT(titleAt, 0u);
		EXPECT_EQ(kTitleModule, run.module());
		EXPECT_EQ(1, moduleState);
	}
}

TEST(VeltrinkLoadPaths, ADamagedSaveLoadedInPlayLeavesTheGameAsItWas) {
	const Bytes &good = keeperRoomSave();
	ASSERT_FALSE(good.empty());
	DemoRun run(kToTheTab);
	const int n = ARRAYSIZE(kDamages);
	// At the tab, each damaged save is loaded through the host in turn, some frames apart; the
	// frame and the flags stay those of the running game, and the game goes on.
	int next = 0;
	uint32 at = 0;
	Backends::RGBFrame before;
	Common::Array<uint8> flagsBefore;
	PrintedOutput printed;
	run.play(4400, [&](Backends::HeadlessSystem &system) {
		if (next == 0 && at == 0) {
			if (system.elapsedMillis() < 35500 || !run.game->canSaveGameStateCurrently())
				return true;
			for (int i = 0; i < n; i++)
				run.writeSave(i + 2, damaged(good, kDamages[i]));
			before = system.lastFrame();
			const uint8 *f = run.game->scriptEngine()->flagStore();
			flagsBefore = Common::Array<uint8>(f, ScriptEngine::kFlagBytes);
		}
		if (system.frameCount() < at)
			return true;
		if (next > 0) {
			SCOPED_TRACE(kDamages[next - 1].name);
			EXPECT_EQ(Testing::frameHash(before), Testing::frameHash(system.lastFrame()));
			const uint8 *f = run.game->scriptEngine()->flagStore();
			EXPECT_TRUE(flagsBefore == Common::Array<uint8>(f, ScriptEngine::kFlagBytes));
			EXPECT_EQ(kKeeperRoomModule, run.module());
		}
		if (next == n)
			return false;
		EXPECT_EQ(Common::kNoError, run.game->loadGameState(next + 2).getCode());
		next++;
		at = system.frameCount() + 60;
		return true;
	});
	const std::string out = printed.take();
	EXPECT_EQ(Common::kNoError, run.result.getCode());
	EXPECT_EQ(n, next);
	for (int i = 0; i < n; i++) {
		const Common::String name = SaveLoadManager::getSavegameFilename(i + 2, run.host.target());
		EXPECT_EQ(1, messagesNaming(out, name.c_str())) << kDamages[i].name;
	}
}

TEST(VeltrinkLoadPaths, ADamagedSavePickedInTheTitlesLoadMenuLeavesTheTitle) {
	const Bytes &good = keeperRoomSave();
	ASSERT_FALSE(good.empty());
	const int n = ARRAYSIZE(kDamages);
	DemoRun run("");
	run.writeSave(1, damaged(good, kDamages[0]));
	// On the title's menu, Start takes the saved game: the load window opens on slot 1, and
	// Start there picks it. Each damaged save is picked in turn; the title comes back to its
	// menu each time. Last the whole save, which takes the game to the keeper's room.
	enum { kMenu = 9, kLoadWindow = 10 };
	int picked = 0;
	uint32 keyAt = 0;
	bool inRoom = false, backAtTheMenu = true;
	PrintedOutput printed;
	run.play(6000, [&](Backends::HeadlessSystem &system) {
		const GameState &state = *run.game->gameState();
		const uint32 now = system.elapsedMillis();
		if (picked > n) {
			inRoom = run.module() == kKeeperRoomModule && run.game->canSaveGameStateCurrently();
			return !inRoom;
		}
		if (state.moduleState != 1 || state.moduleStep != 2 || now < keyAt) {
			EXPECT_TRUE(state.moduleState <= 1 || picked == n + 1) << "after " << picked;
			return true;
		}
		if (state.frameProc == kMenu && state.frameProcStep == 1) {
			if (!backAtTheMenu) {
				backAtTheMenu = true;
				// The next save goes into slot 1.
				run.writeSave(1, picked < n ? damaged(good, kDamages[picked]) : good);
			}
			run.host.events().addKey(now + 100, 13);
			keyAt = now + 600;
		} else if (state.frameProc == kLoadWindow && state.frameProcStep == 0 && state.countdown == 21) {
			run.host.events().addKey(now + 100, 13);
			keyAt = now + 600;
			picked++;
			backAtTheMenu = false;
		}
		return true;
	});
	const std::string out = printed.take();
	EXPECT_EQ(Common::kNoError, run.result.getCode());
	EXPECT_EQ(n + 1, picked);
	EXPECT_EQ(n, messagesNaming(out, "testgame.001")) << out;
	EXPECT_TRUE(inRoom);
}

} // End of anonymous namespace

// Every save the game makes while the demo plays loads back: wherever the host's menu would
// offer saving, the game is saved every few frames through the host, and each save is then
// named at start of a game of its own, which comes back to the keeper's room without a word.
// A game the host's menu loads is in none of what the game left was doing: not in the shooting
// sequence that ran (whose end, which the load's emptied command queue no longer reaches, lets
// the game save again), not on the way to the restart after a game over (whose count-down would
// end the loaded game for the boot logo). Back at its verbs tab, the loaded game stays there and
// saves.
TEST(VeltrinkLoadPaths, AGameLoadedOverOneUnderWayIsInNoneOfIt) {
	const Bytes &good = keeperRoomSave();
	ASSERT_FALSE(good.empty());
	const struct {
		const char *what;
		void (*start)(VeltrinkEngine &);
	} cases[] = {
		// What the script's commands do: start sequence 0; end the game for its restart.
		{ "a shooting sequence", [](VeltrinkEngine &g) { g.actionSequence()->setup(0); } },
		{ "the restart", [](VeltrinkEngine &g) { g.gameState()->mainState = 4; } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		DemoRun run(kToTheTab);
		run.writeSave(1, good);
		uint32 startedAt = 0, loadedAt = 0;
		bool inRoom = false;
		run.play(4600, [&](Backends::HeadlessSystem &system) {
			if (!startedAt) {
				if (!run.game->canSaveGameStateCurrently())
					return true;
				c.start(*run.game);
				startedAt = system.frameCount();
				return true;
			}
			if (system.frameCount() == startedAt + 10) {
				EXPECT_EQ(Common::kNoError, run.game->loadGameState(1).getCode());
				return true;
			}
			if (!loadedAt) {
				if (system.frameCount() > startedAt + 10 && !run.game->saveLoad()->hasPendingRequest())
					loadedAt = system.frameCount();
				return true;
			}
			// Past the count-down's 100 frames.
			inRoom = run.module() == kKeeperRoomModule && run.game->canSaveGameStateCurrently();
			return system.frameCount() < loadedAt + 150;
		});
		EXPECT_EQ(Common::kNoError, run.result.getCode());
		EXPECT_GT(loadedAt, 0u);
		EXPECT_TRUE(inRoom);
	}
}

// The game begun again after a game over (the restart's count-down run out, the boot logo shown
// again) counts its play time from 0, as its saves show.
TEST(VeltrinkLoadPaths, TheGameBegunAgainCountsItsPlayTimeFromZero) {
	DemoRun run(kToTheTab);
	uint32 startedAt = 0;
	run.play(4600, [&](Backends::HeadlessSystem &system) {
		if (!startedAt) {
			if (!run.game->canSaveGameStateCurrently())
				return true;
			run.game->setTotalPlayTime(5 * 3600 * 1000);
			run.game->gameState()->mainState = 4;
			startedAt = system.frameCount();
			return true;
		}
		// Past the count-down's 100 frames.
		return system.frameCount() < startedAt + 150;
	});
	EXPECT_EQ(Common::kNoError, run.result.getCode());
	ASSERT_GT(startedAt, 0u);
	EXPECT_LT(run.game->getTotalPlayTime(), 60u * 1000);
}

TEST(VeltrinkLoadPaths, EverySaveTheDemoMakesLoadsBack) {
	Common::Array<Bytes> saves;
	{
		DemoRun run("");
		ASSERT_TRUE(run.host.loadEventScript(run.demoEvents));
		int slot = 0;
		uint32 last = 0;
		Testing::WarningLog log;
		run.play(100000, [&](Backends::HeadlessSystem &system) {
			if (slot < 990 && system.frameCount() >= last + 5 && run.game->canSaveGameStateCurrently() &&
			    !run.game->saveLoad()->hasPendingRequest()) {
				EXPECT_EQ(Common::kNoError, run.game->saveGameState(slot++, "Round trip").getCode());
				last = system.frameCount();
			}
			return true;
		});
		EXPECT_EQ(Common::kNoError, run.result.getCode());
		EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();
		for (int i = 0; i < slot; i++) {
			saves.push_back(run.readSave(i));
			EXPECT_FALSE(saves.back().empty()) << i;
		}
	}
	// The verbs tab waits at the bell for a while.
	ASSERT_GT(saves.size(), 3u);
	for (uint i = 0; i < saves.size(); i++) {
		SCOPED_TRACE(Common::String::format("save %u", i).c_str());
		DemoRun run("");
		run.writeSave(1, saves[i]);
		ConfMan.setInt("save_slot", 1, run.host.target());
		bool inRoom = false;
		Testing::WarningLog log;
		run.play(300, [&](Backends::HeadlessSystem &) {
			inRoom = run.module() == kKeeperRoomModule && run.game->canSaveGameStateCurrently();
			return !inRoom;
		});
		EXPECT_EQ(Common::kNoError, run.result.getCode());
		EXPECT_TRUE(inRoom);
		EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();
	}
}
