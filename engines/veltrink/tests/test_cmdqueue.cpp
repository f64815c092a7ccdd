// The command queue on the recording presentation: batches of instant commands, the waits and
// their call counts, loading scripts and modules, and the refusals.

#include <gtest/gtest.h>

#include "common/savefile.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "fixtures/mock_presentation.h"
#include "veltrink/saveload.h"
#include "veltrink/script.h"
#include "veltrink/veltrink.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

class VeltrinkQueueRun : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ResidentBuilder resident;
		resident.place(0x13FEC, bytesOf({ 0xFF, 7 }));              // portraits: speech 0 none, speech 1 script 7
		resident.placeBE16(0x144C6 + 8, (uint16)-5).placeBE16(0x144C6 + 10, 40); // close-up position 2
		resident.place(0x11000, bytesOf({ 'H', 'i', 0xFF }));
		resident.place(0x16E16, bytesOf({ 'N', 'o' })); // a text that runs to the block's end
		Bytes records(3 * 12, 1);
		records.push_back(0xFF);
		resident.place(0x11100, records);
		resident.place(0x11200, Bytes(100 * 12, 1));
		const Bytes bytes = resident.build();
		ASSERT_TRUE(host().writeGameFile("SUBCODE.BIN", bytes.data(), bytes.size()));
		ASSERT_TRUE(writeGameFiles(host(), kAllGameFiles & ~kSubcode));
		GameDescription d = veltrinkGameDescription()->game;
		d.platform = Common::kPlatformConsoleCD;
		_engine.reset(new VeltrinkEngine(&host().system(), d));
		_engine->setPresentationProvider(&provider);
		ASSERT_EQ(Common::kNoError, _engine->startUp().getCode());
		queue.reset(new CmdQueue(_engine.get()));
	}
	void write(std::initializer_list<uint16> words) {
		for (uint16 w : words)
			queue->writeUInt16(w);
		queue->start();
	}
	// Runs until the batch ends; the calls it took.
	int runToEnd(int limit = 5000) {
		int calls = 0;
		while (queue->enabled() && calls < limit) {
			queue->run(state);
			calls++;
		}
		return calls;
	}
	RecordingGraphics &gfx() { return *provider.gfx; }
	RecordingSound &snd() { return *provider.sound; }

	RecordingProvider provider;
	Common::ScopedPtr<VeltrinkEngine> _engine;
	Common::ScopedPtr<CmdQueue> queue;
	GameState state;
};

TEST_F(VeltrinkQueueRun, InstantCommandsRunInOneCall) {
	queue->start();
	EXPECT_FALSE(queue->enabled());
	queue->run(state);

	const size_t gfxBefore = gfx().calls.size();
	const size_t sndBefore = snd().calls.size();
	write({ 7, 0x0105, 28, 0x0209, 3, 0x0001, 0x1000, 34, 0x0001, 0x2000, 22, 35, 4, 29, 1, 20, 26, 0xABCD });
	queue->run(state);
	EXPECT_FALSE(queue->enabled());
	EXPECT_EQ(0u, queue->wordCount());
	const Common::StringArray &g = gfx().calls;
	ASSERT_EQ(gfxBefore + 4, g.size());
	EXPECT_EQ("draw 0x11000", g[gfxBefore]);
	EXPECT_EQ("palette 0x12000", g[gfxBefore + 1]);
	EXPECT_EQ("resetTextFields", g[gfxBefore + 2]);
	EXPECT_EQ("clearTextInputLine", g[gfxBefore + 3]);
	const Common::StringArray &s = snd().calls;
	ASSERT_EQ(sndBefore + 2, s.size());
	EXPECT_EQ("fm 5 1 1", s[sndBefore]);     // the low byte of the music number
	EXPECT_EQ("fm 9 0 2", s[sndBefore + 1]);
	EXPECT_EQ(1, snd().fm.blockFlag);
	EXPECT_EQ(1, snd().pcm.blockFlag);
}

TEST_F(VeltrinkQueueRun, CallCountsOfTheWaits) {
	struct Case {
		const char *name;
		std::initializer_list<uint16> words;
		int calls;
	};
	const Case cases[] = {
		{ "wait 3 frames", { 16, 3 }, 3 },
		{ "wait 1 frame", { 16, 1 }, 1 },
		{ "PCM wait, nothing playing", { 10 }, 2 },
		{ "FM effect wait, never ending", { 25 }, 600 },
		{ "FM music wait, never ending", { 19 }, 2700 },
		{ "animation pause", { 2 }, 49 },
	};
	snd().fm.lastSfxCommand = 3;
	snd().fm.lastMusicCommand = 4;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		write(c.words);
		EXPECT_EQ(c.calls, runToEnd());
	}
	// The command after a wait runs in the call that ends it.
	write({ 16, 2, 7, 8 });
	queue->run(state);
	EXPECT_NE("fm 8 1 1", snd().calls.back());
	queue->run(state);
	EXPECT_EQ("fm 8 1 1", snd().calls.back());
	EXPECT_FALSE(queue->enabled());

	// The PCM wait ends one call after the channel is found idle.
	snd().pcm.deviceStatus = 0x01;
	write({ 10 });
	for (int i = 0; i < 5; i++)
		queue->run(state);
	EXPECT_TRUE(queue->enabled());
	snd().pcm.deviceStatus = 0x10;
	queue->run(state);
	EXPECT_TRUE(queue->enabled());
	queue->run(state);
	EXPECT_FALSE(queue->enabled());
	// The effect wait ends when the effect is over.
	snd().fm.lastSfxCommand = 0;
	write({ 25 });
	EXPECT_EQ(1, runToEnd());
}

TEST_F(VeltrinkQueueRun, PCMSoundsOnlyOnAFreeChannel) {
	const struct {
		uint8 status, block;
		bool plays;
	} cases[] = { { 0, 0, true }, { 0x08, 0, true }, { 0x01, 0, false }, { 0, 1, false } };
	for (const auto &c : cases) {
		snd().pcm.deviceStatus = c.status;
		snd().pcm.blockFlag = c.block;
		snd().calls.clear();
		write({ 12, 33, 7, 2 });
		queue->run(state);
		EXPECT_FALSE(queue->enabled());
		ASSERT_EQ(c.plays ? 2u : 1u, snd().calls.size()) << (int)c.status;
		if (c.plays) {
			EXPECT_EQ("pcm 33 -1", snd().calls[0]);
		}
	}
}

TEST_F(VeltrinkQueueRun, AnimationsTextAndCD) {
	// Waiting for an animation: none in the slot is done at once; otherwise its flag 2.
	write({ 9, 3, 6 });
	EXPECT_EQ(1, runToEnd());
	gfx().animParams[6][0] = 1;
	write({ 9, 3, 6 });
	queue->run(state);
	queue->run(state);
	EXPECT_TRUE(queue->enabled());
	gfx().animParams[6][24] = 3;
	queue->run(state);
	EXPECT_FALSE(queue->enabled());
	EXPECT_EQ(1, gfx().animParams[6][24]);
	write({ 9, 1, 0x0102 });
	queue->run(state);
	EXPECT_EQ("group 2 5 = 0", gfx().calls.back());
	write({ 9, 6, 1 });
	EXPECT_TRUE(Testing::expectFatalError([&]() { queue->run(state); }, "m_animOps(): Unknown command 6"));
	queue->reset();
	// A slot past the 64 the running script's instruction names, told naming its file.
	state.script.scriptNo = FIO::kFileFirstScript + 6;
	for (uint16 words : { 0x0040, 0x01FF }) {
		SCOPED_TRACE(words);
		write({ 9, 1, words });
		EXPECT_TRUE(Testing::expectFatalError([&]() { queue->run(state); },
		                                      Common::String::format("SP06.BIN: m_animOps(): Slot %d is not one of the 64 "
		                                                             "animation slots", words & 0xFF).c_str()));
		queue->reset();
	}
	state.script.scriptNo = 0;

	// Printing waits for the renderer.
	gfx().textInQueue = true;
	write({ 5, 0x0001, 0x1000 });
	queue->run(state);
	queue->run(state);
	EXPECT_TRUE(gfx().printed.empty());
	gfx().textInQueue = false;
	queue->run(state);
	ASSERT_EQ(1u, gfx().printed.size());
	EXPECT_EQ("Hi", gfx().printed[0]);
	write({ 5, 0x0001, 0x6E16 });
	EXPECT_TRUE(Testing::expectFatalError([&]() { runToEnd(); }, "SUBCODE.BIN: m_printText(): Text without an end"));
	queue->reset();

	// A CD sync waits for its time; a track waits until it plays.
	snd().cdaPlaying = true;
	snd().cdaTime = 0x01020200;
	write({ 27, 1, 2, 3 });
	queue->run(state);
	EXPECT_TRUE(queue->enabled());
	snd().cdaTime = 0x01020300;
	queue->run(state);
	EXPECT_FALSE(queue->enabled());
	snd().playOnRequest = false;
	write({ 14, 5 });
	queue->run(state);
	queue->run(state);
	EXPECT_TRUE(queue->enabled());
	EXPECT_EQ("cdaPlay 5", snd().calls.back());
	snd().cdaPlaying = true;
	EXPECT_EQ(2, runToEnd());
	// A number that names no audio track of the disc, told naming the script that asked.
	state.script.scriptNo = FIO::kFileFirstScript + 6;
	for (uint16 track : { 0, 1 }) {
		SCOPED_TRACE(track);
		write({ 14, track });
		EXPECT_TRUE(Testing::expectFatalError([&]() { queue->run(state); },
		                                      Common::String::format("SP06.BIN: cdaPlay(): Assertion failed: track > 0 (CD "
		                                                             "track %d asked for)", track - 1).c_str()));
		queue->reset();
	}
	state.script.scriptNo = 0;
}

TEST_F(VeltrinkQueueRun, AnimationListsAndCloseUps) {
	write({ 1, 0x0001, 0x1100 });
	queue->run(state);
	EXPECT_EQ("initAnimations 0x11100 36 0", gfx().calls.back());
	write({ 1, 0x0001, 0x1200 });
	// A list with no end names the file it lies in.
	EXPECT_TRUE(Testing::expectFatalError([&]() { queue->run(state); },
	                                      "SUBCODE.BIN: m_initAnimations(): Error reading animation data"));
	queue->reset();

	gfx().vars[8] = 1;
	write({ 21, 4, 2 });
	queue->run(state);
	EXPECT_TRUE(queue->enabled());
	gfx().vars[8] = 0;
	queue->run(state);
	EXPECT_FALSE(queue->enabled());
	EXPECT_EQ("runScript 0x146ce 4", gfx().calls.back());
	EXPECT_EQ(-5, gfx().animParams[1][3]);
	EXPECT_EQ(40, gfx().animParams[1][4]);

	// A reset of the graphics defaults until the presentation reports it busy.
	write({ 15 });
	queue->run(state);
	EXPECT_EQ("reset 0x2", gfx().calls.back());
	gfx().busyKind2 = true;
	queue->run(state);
	EXPECT_EQ("reset 0x4", gfx().calls.back());
	queue->run(state);
	EXPECT_FALSE(queue->enabled());

	// Speech with a portrait: the portrait's graphics script of the module.
	_engine->loadModule(4);
	write({ 13, 1 });
	EXPECT_EQ(4, runToEnd());
	EXPECT_EQ("pcmInitSound 1", snd().calls.back());
	EXPECT_EQ(1, gfx().vars[3]);
	EXPECT_EQ("runScript 0x28010 7", gfx().calls.back());
	// Without a portrait and with graphics variable 11 clear, no graphics script.
	gfx().vars[11] = 0;
	write({ 13, 0 });
	EXPECT_EQ(3, runToEnd());
}

TEST_F(VeltrinkQueueRun, LoadingScriptsAndModules) {
	write({ 17, 0x0001, 0xA800, 63 });
	queue->run(state);
	EXPECT_EQ("cdaStop", snd().calls.back());
	EXPECT_FALSE((bool)state.script.data);
	queue->run(state);
	ASSERT_TRUE((bool)state.script.data);
	EXPECT_EQ(0x3810u, state.script.dataSize);
	// The imitated CD load: 8 sectors, 108 ms.
	EXPECT_TRUE(queue->enabled());
	host().advanceTime(108);
	queue->run(state);
	EXPECT_FALSE(queue->enabled());

	write({ 17, 0x0002, 0x8000, 3 });
	EXPECT_GE(runToEnd(), 3);
	ASSERT_NE(nullptr, _engine->module());
	EXPECT_EQ(3, _engine->module()->fileIndex());

	struct Case {
		std::initializer_list<uint16> words;
		const char *message;
	};
	const Case cases[] = {
		{ { 17, 0x0003, 0x0000, 1 }, "m_loadResource(): Unexpected target address 0x00030000" },
		{ { 17, 0x0001, 0xA800, 57 }, "m_loadResource(): Unable to load script file 57" },
		{ { 17, 0x0001, 0xA800, 0 }, "m_loadResource(): File 0 (DATA_A0.BIN) is not a script file" },
		{ { 17, 0x0001, 0xA800, 96 }, "m_loadResource(): File 96 (SUBCODE.BIN) is not a script file" },
		{ { 17, 0x0002, 0x8000, 60 }, "m_loadResource(): File 60 (SP03.BIN) is not a data module" },
		{ { 36 }, "run(): Invalid opcode 36" },
		{ { 17, 0x0002, 0x8000, 0xFFFF }, "loadModule(): Unable to load module 65535" },
	};
	for (const Case &c : cases) {
		Testing::WarningLog log;
		queue->reset();
		write(c.words);
		EXPECT_TRUE(Testing::expectFatalError([&]() { runToEnd(); }, c.message));
	}
	queue->reset();
	write({ 33 });
	queue->run(state);
	EXPECT_TRUE(queue->enabled());
	state.inputState.pressed = 0x80;
	queue->run(state);
	EXPECT_FALSE(queue->enabled());
}

} // End of anonymous namespace

namespace {

// The game's own save command asks for an in-game save named after its slot; the save itself
// is made at the end of the frame.
TEST_F(VeltrinkQueueRun, SaveCommandRequestsTheGamesOwnSave) {
	state.gameMode = -1;
	write({ 30, 3 });
	EXPECT_EQ(1, runToEnd());
	EXPECT_TRUE(_engine->saveLoad()->hasPendingRequest());
	const Common::String name = SaveLoadManager::getSavegameFilename(3, host().target());
	EXPECT_FALSE(_engine->saveLoad()->isSaveSlotUsed(3));
	_engine->saveLoad()->handleSaveLoad(state);
	EXPECT_TRUE(_engine->saveLoad()->isSaveSlotUsed(3));
	SaveLoadManager::SaveHeader h;
	Common::ScopedPtr<Common::InSaveFile> f(g_system->getSavefileManager()->openForLoading(name));
	ASSERT_TRUE(SaveLoadManager::readSaveHeader(f.get(), h));
	EXPECT_EQ("VELTRINK_03", h.description);
	// The flags of an in-game save.
	EXPECT_EQ("saveState 2", gfx().calls.back());
}

} // End of anonymous namespace

namespace {

// The dialog command repeats until the box has closed: dialog 1 (no name line) with a text of
// one line, the select button held.
TEST_F(VeltrinkQueueRun, DialogCommandRunsUntilTheBoxCloses) {
	const uint8 text[] = { 'H', 'i', 0xFF };
	_engine->ui()->setScriptTextResource(text, sizeof(text));
	state.inputState.pressedMapped = 0x20;
	write({ 8, 1, 0 });
	// Opening (four steps), the line, the cursor, the wait for select and the close.
	EXPECT_EQ(9, runToEnd(50));
	EXPECT_FALSE(queue->enabled());
	ASSERT_FALSE(gfx().printed.empty());
	EXPECT_TRUE(gfx().printed.back().hasSuffix("Hi"));
}

} // End of anonymous namespace
