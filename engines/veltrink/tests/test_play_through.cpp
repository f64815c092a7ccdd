// The demo game played through as a player does, headless on the console's own presentation:
// the boot logo, the title and its options, the opening scene left with Start, the keeper's
// room; a verb picked from the tab, the game saved through the host's save, the story taken
// on up to the lamp room, the save loaded back; the loaded game holds what was saved and shows
// the screen it showed then.

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "backends/headless/headless-system.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "veltrink/detection.h"
#include "veltrink/metaengine.h"
#include "veltrink/saveload.h"
#include "veltrink/veltrink.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

// Key codes of the controller's buttons on the keyboard.
const int kStart = 13, kButtonC = 99, kDown = 274;

// The player: Start on the title and in its options, Start to leave the opening scene, C to
// close the keeper's two greeting boxes, C on the tab's first verb (looking at the bell), C to
// close the keeper's answer. What follows the save the run below adds as it goes.
Common::String playerEvents() {
	Common::String s;
	s += "19500 key 13\n20500 key 13\n";
	s += "25000 key 13\n";
	s += "31000 key 99\n34000 key 99\n";
	s += "35500 key 99\n";
	s += "40500 key 99\n";
	return s;
}

// The run, one step a frame from the frame hook, which takes the test host's place and so
// also ends the run.
struct PlayThrough {
	enum Phase { kToTheTab, kSaving, kGoingOn, kLoading, kBackAtTheTab, kSavingAgain, kDone };

	VeltrinkEngine *engine = nullptr;
	Testing::TestHost *host = nullptr;
	Phase phase = kToTheTab;
	uint32 phaseMillis = 0;
	// The frame and the game's flags when the save was asked and when the loaded game offered
	// the tab again; the flags in the lamp room before the load.
	Backends::RGBFrame savedScreen, loadedScreen;
	Common::Array<uint8> savedFlags, lampRoomFlags, loadedFlags;
	uint16 savedLampStep = 0, lampRoomLampStep = 0, loadedLampStep = 0;
	bool wasInTheLampRoom = false;
	// A guard: the run ends here whatever happened.
	uint32 lastFrame = 4200;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		((PlayThrough *)refCon)->step(system);
	}

	Common::Array<uint8> flags() const {
		const uint8 *f = engine->scriptEngine()->flagStore();
		return Common::Array<uint8>(f, ScriptEngine::kFlagBytes);
	}
	uint16 lampStep() const {
		uint16 v = 0;
		engine->scriptEngine()->getFlags(DemoGame::kLampStepField, v);
		return v;
	}
	void next(Phase p, uint32 now) {
		phase = p;
		phaseMillis = now;
	}

	void step(Backends::HeadlessSystem &system) {
		const uint32 now = system.elapsedMillis();
		if (system.frameCount() >= lastFrame) {
			Engine::quitGame();
			return;
		}
		const bool canSave = engine->canSaveGameStateCurrently();
		switch (phase) {
		case kToTheTab:
			// The keeper has answered and the tab waits for the next verb.
			if (now >= 40500 && canSave) {
				savedScreen = system.lastFrame();
				savedFlags = flags();
				savedLampStep = lampStep();
				EXPECT_EQ(Common::kNoError, engine->saveGameState(1, "By the lamp").getCode());
				next(kSaving, now);
			}
			break;
		case kSaving:
			if (!engine->saveLoad()->hasPendingRequest()) {
				// Down twice to ringing the bell, C picks it; C closes the keeper's answer and
				// the story goes up to the lamp room.
				host->events().addKey(now + 500, kDown);
				host->events().addKey(now + 1200, kDown);
				host->events().addKey(now + 2000, kButtonC);
				host->events().addKey(now + 6500, kButtonC);
				next(kGoingOn, now);
			}
			break;
		case kGoingOn:
			// In the lamp room: the player loads the save.
			if (now >= phaseMillis + 9000) {
				lampRoomFlags = flags();
				lampRoomLampStep = lampStep();
				EXPECT_EQ(Common::kNoError, engine->loadGameState(1).getCode());
				next(kLoading, now);
			}
			break;
		case kLoading:
			if (!engine->saveLoad()->hasPendingRequest())
				next(kBackAtTheTab, now);
			break;
		case kBackAtTheTab:
			// The loaded game offers the tab again; it is saved once more for the comparison.
			if (canSave && now >= phaseMillis + 1500) {
				loadedScreen = system.lastFrame();
				loadedFlags = flags();
				loadedLampStep = lampStep();
				EXPECT_EQ(Common::kNoError, engine->saveGameState(2, "Loaded").getCode());
				next(kSavingAgain, now);
			}
			break;
		case kSavingAgain:
			if (!engine->saveLoad()->hasPendingRequest()) {
				next(kDone, now);
				Engine::quitGame();
			}
			break;
		case kDone:
			break;
		}
	}
};

Bytes readSave(Testing::TestHost &host, int slot) {
	Common::ScopedPtr<Common::InSaveFile> f(
		g_system->getSavefileManager()->openForLoading(SaveLoadManager::getSavegameFilename(slot, host.target())));
	Bytes b;
	if (!f)
		return b;
	b.resize((uint32)f->size());
	if (f->read(b.data(), b.size()) != b.size())
		b.clear();
	return b;
}

// The part of a save after its header: the engine's bytes and the game state's eleven words,
// the flags, the temp state and the parts' blocks.
Bytes bodyOf(const Bytes &file) {
	Common::MemoryReadStream s(file.data(), file.size());
	SaveLoadManager::SaveHeader h;
	if (!SaveLoadManager::readSaveHeader(&s, h))
		return Bytes();
	return Bytes(file.data() + s.pos(), file.size() - (uint32)s.pos());
}

// Where each part's block begins in a save's body, found by their magic.
Common::Array<uint32> blockStarts(const Bytes &body) {
	Common::Array<uint32> at;
	for (uint32 i = 28; i + 4 <= body.size() - 4; i++)
		if (READ_BE_UINT32(body.data() + i) == kSaveMagic)
			at.push_back(i);
	return at;
}

// How many pixels of rows [top, bottom) differ.
int differingPixels(const Backends::RGBFrame &a, const Backends::RGBFrame &b, int top, int bottom) {
	if (a.width != b.width || a.height != b.height || bottom > (int)a.height)
		return -1;
	int n = 0;
	for (int y = top; y < bottom; y++)
		for (int x = 0; x < (int)a.width; x++)
			n += a.pixel(x, y) != b.pixel(x, y);
	return n;
}

TEST(VeltrinkPlayThrough, SavesAtTheTabAndLoadsBack) {
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	host.system().setAudioCDManager(new FakeAudioCDManager());
	// The demo's own event script is left aside for the player's above.
	Common::String demoEvents;
	ASSERT_TRUE(writeDemoGame(host, demoEvents));
	ASSERT_TRUE(host.loadEventScript(playerEvents()));
	const DetectedGames found = VeltrinkMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_EQ(1u, found.size());
	VeltrinkMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
	ASSERT_TRUE(engine);

	PlayThrough run;
	run.engine = static_cast<VeltrinkEngine *>(engine.get());
	run.host = &host;
	host.system().setFrameHook(&PlayThrough::hook, &run);
	{
		Testing::WarningLog log;
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
		EXPECT_TRUE(log.messages.empty()) << log.messages.size() << " warnings, the first: " << log.messages[0].c_str();
	}
	host.system().setFrameHook(nullptr, nullptr);
	ASSERT_EQ(PlayThrough::kDone, run.phase) << "at " << host.system().getMillis() << " ms";

	// The save was made at the tab in the keeper's room, before the bell.
	EXPECT_EQ(0u, run.savedLampStep);
	// The story went on upstairs before the load.
	EXPECT_NE(run.savedLampStep, run.lampRoomLampStep);
	EXPECT_TRUE(run.savedFlags != run.lampRoomFlags);

	// The loaded game holds the saved flags and shows the saved screen.
	EXPECT_EQ(run.savedLampStep, run.loadedLampStep);
	EXPECT_TRUE(run.savedFlags == run.loadedFlags);
	// The room above the tab as it was, and on the tab the same verbs with the same one
	// highlighted, on the last dialog box's dark blue page.
	const int tabTop = 136;
	EXPECT_EQ(0, differingPixels(run.savedScreen, run.loadedScreen, 0, tabTop));
	EXPECT_EQ(0, differingPixels(run.savedScreen, run.loadedScreen, tabTop, DemoGame::kHeight));
	int page = 0;
	for (int x = 0; x < DemoGame::kWidth; x++)
		page += run.loadedScreen.pixel(x, DemoGame::kHeight - 2) == DemoGame::rgbOf(0x0200);
	EXPECT_GT(page, DemoGame::kWidth / 2);

	// Saved again at the same place, the loaded game gives the same file after the header: the
	// engine's words, the script's stacks, flags and position, the presentation's, the sound's
	// and the interface's blocks; but for the word telling that the game was resumed, and the
	// presentation's one-shot bit asking a new game's first palette reset (the resumed game
	// asks for the saved colours instead).
	const Bytes saved = bodyOf(readSave(host, 1)), loaded = bodyOf(readSave(host, 2));
	ASSERT_EQ(saved.size(), loaded.size());
	const Common::Array<uint32> blocks = blockStarts(saved);
	// The script, the presentation with its transitions' own and its colours', the sound, the
	// interface.
	ASSERT_EQ(6u, blocks.size());
	const uint32 kResumeWord = 2 + 2 * 6;
	EXPECT_EQ(0, READ_BE_UINT16(saved.data() + kResumeWord));
	EXPECT_EQ(1, READ_BE_UINT16(loaded.data() + kResumeWord));
	// The presentation's block: its magic, a byte a slot, then its variables.
	const uint32 kStateBits = blocks[1] + 4 + 64 + 1;
	EXPECT_EQ(4, saved[kStateBits] & 4);
	uint32 firstDifference = saved.size();
	for (uint32 i = 0; i < saved.size() && firstDifference == saved.size(); i++)
		if (i != kResumeWord + 1 && i != kStateBits && saved[i] != loaded[i])
			firstDifference = i;
	EXPECT_EQ(saved.size(), firstDifference) << "saved " << (int)saved[firstDifference % saved.size()] << ", loaded "
	                                         << (int)loaded[firstDifference % saved.size()];
	// The script's position names the room's graphics script, not the lamp room's.
	const uint32 position = blocks[1] - 7;
	EXPECT_EQ(0x0000, READ_BE_UINT16(loaded.data() + position + 1) & 0xFF);
}

} // End of anonymous namespace

