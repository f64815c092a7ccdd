// Whole save files on a started engine with the recording presentation: what a save writes and
// in which order, what a load gives back, the requests of the host, the game and the title,
// the temp state, damaged files and saves that cannot be written.

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/savefile.h"
#include "common/system.h"
#include "audio/audiocd.h"
#include "gui/message.h"
#include "testing/failing_saves.h"
#include "testing/testing.h"

#include "fixtures/builders.h"
#include "fixtures/game_files.h"
#include "fixtures/mock_presentation.h"
#include "fixtures/sound_files.h"
#include "veltrink/metaengine.h"
#include "veltrink/saveload.h"
#include "veltrink/veltrink.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

// The eleven words in the order of the file.
void setWords(GameState &s, const int16 (&w)[11]) {
	s.mainState = w[0];
	s.mainStateFlags = (uint16)w[1];
	s.countdown = w[2];
	s.moduleDone = w[3];
	s.frameProc = w[4];
	s.frameProcStep = w[5];
	s.resumeGame = w[6];
	s.modIndex = w[7];
	s.moduleStep = w[8];
	s.moduleState = w[9];
	s.gameMode = w[10];
}

Common::Array<int16> wordsOf(const GameState &s) {
	Common::Array<int16> w;
	const int16 v[] = { s.mainState, (int16)s.mainStateFlags, s.countdown, s.moduleDone, s.frameProc, s.frameProcStep,
	                    s.resumeGame, s.modIndex, s.moduleStep, s.moduleState, s.gameMode };
	for (int16 x : v)
		w.push_back(x);
	return w;
}

class VeltrinkSaveFiles : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeGameFiles(host()));
		GameDescription d = veltrinkGameDescription()->game;
		d.language = Common::EN_ANY;
		d.platform = Common::kPlatformConsoleCD;
		_engine.reset(new VeltrinkEngine(&host().system(), d));
		_engine->setPresentationProvider(&provider);
		ASSERT_EQ(Common::kNoError, _engine->startUp().getCode());
		GUI::MessageDialog::setHeadlessAnswer(0);
	}
	void TearDown() override {
		GUI::MessageDialog::setHeadlessAnswer(-1);
		_engine.reset();
		Testing::HostFixture::TearDown();
	}
	SaveLoadManager &saves() { return *_engine->saveLoad(); }
	Common::String fileName(int slot) { return SaveLoadManager::getSavegameFilename(slot, host().target()); }
	Bytes readSave(int slot) {
		Common::ScopedPtr<Common::InSaveFile> f(g_system->getSavefileManager()->openForLoading(fileName(slot)));
		Bytes b;
		if (!f)
			return b;
		b.resize((uint32)f->size());
		f->read(b.data(), b.size());
		return b;
	}
	void writeSave(int slot, const Bytes &bytes) {
		Common::ScopedPtr<Common::OutSaveFile> f(g_system->getSavefileManager()->openForSaving(fileName(slot)));
		ASSERT_TRUE((bool)f);
		f->write(bytes.data(), bytes.size());
		f->finalize();
	}
	// Where the part after the header begins.
	static uint32 bodyStart(const Bytes &file) {
		Common::MemoryReadStream s(file.data(), file.size());
		SaveLoadManager::SaveHeader h;
		EXPECT_TRUE(SaveLoadManager::readSaveHeader(&s, h));
		return (uint32)s.pos();
	}
	// A state in the game proper, as a save from the verb menu finds it.
	void inGame(GameState &s) {
		const int16 w[11] = { 2, 0x20, 5, 0, 3, 4, 0, 1, 0, 5, -1 };
		setWords(s, w);
		s.playTime = 1234;
		s.saveInfo.saveMark = 0x5A;
		s.saveInfo.saveCounter = 7;
		s.script.scriptNo = s.script.temp.scriptNo = 63;
		s.script.function = s.script.temp.function = 0;
		s.script.moduleWord = 0x0100;
	}
	// Saves the state into the slot through the host's request and the next frame's handling.
	void hostSave(GameState &s, int slot, const char *description = "lab") {
		EXPECT_EQ(Common::kNoError, _engine->saveGameState(slot, description, false).getCode());
		saves().handleSaveLoad(s);
	}

	// The engine again, on the console's own presentation and sound.
	void restartOnTheConsolesOwnParts() {
		FMDriverFile fm;
		fm.instruments.push_back(fmInstrument(0x07, 0x10));
		fm.setMusic(0, musicTrack(Common::Array<uint8>({ 0xE2, 0x00, 0x30, 0x04, 0x40, 0x7F, 0xE0, 0x08, 0xFF })));
		fm.setEffect(0, Common::Array<Bytes>(1, Common::Array<uint8>({ 0xFF })));
		ASSERT_TRUE(writeSoundFiles(host(), fm, standardPCMFiles()));
		host().system().setAudioCDManager(new FakeAudioCDManager());
		_engine.reset();
		GameDescription d = veltrinkGameDescription()->game;
		d.platform = Common::kPlatformConsoleCD;
		_engine.reset(new VeltrinkEngine(&host().system(), d));
		ASSERT_EQ(Common::kNoError, _engine->startUp().getCode());
	}

	RecordingProvider provider;
	Common::ScopedPtr<VeltrinkEngine> _engine;
};

TEST_F(VeltrinkSaveFiles, SaveWritesHeaderWordsAndBlocksInOrder) {
	GameState s;
	inGame(s);
	_engine->enableLightGun(true);
	EXPECT_EQ(Common::kNoError, _engine->saveGameState(1, "lab", false).getCode());
	// Nothing is written before the frame's handling.
	EXPECT_TRUE(readSave(1).empty());
	saves().handleSaveLoad(s);
	const Bytes file = readSave(1);
	ASSERT_FALSE(file.empty());

	Common::MemoryReadStream hs(file.data(), file.size());
	SaveLoadManager::SaveHeader h;
	ASSERT_TRUE(SaveLoadManager::readSaveHeader(&hs, h));
	EXPECT_EQ("lab", h.description);
	EXPECT_EQ(19, h.platform);
	EXPECT_EQ((int32)Common::EN_ANY, h.language);
	EXPECT_EQ(1234u, h.playTime);
	EXPECT_EQ(0x5A, h.saveMark);
	EXPECT_EQ(8, h.saveCounter); // raised before it is written
	EXPECT_EQ(8, s.saveInfo.saveCounter);

	const uint8 *b = file.data() + bodyStart(file);
	EXPECT_EQ(0, b[0]); // the spare byte
	EXPECT_EQ(1, b[1]); // the light gun
	const int16 expected[11] = { 2, 0x20, 5, 0, 3, 4, 0, 1, 0, 5, -1 };
	for (int i = 0; i < 11; i++)
		EXPECT_EQ(expected[i], (int16)READ_BE_UINT16(b + 2 + 2 * i)) << "word " << i;
	EXPECT_EQ(8, READ_BE_UINT16(b + 24)); // flags of a host save: with the colours
	EXPECT_EQ(0, READ_BE_UINT16(b + 26)); // no temp state
	EXPECT_EQ(kSaveMagic, READ_BE_UINT32(b + 28)); // the script block follows at once
	EXPECT_EQ(kSaveMagic, READ_BE_UINT32(file.data() + file.size() - 4));
	// The game's slot screens show the new save at once.
	EXPECT_EQ(1, s.saveInfo.usedSlots);
	EXPECT_EQ(0x08, s.saveInfo.slots[0].saveNumber);

	// A second save raises the counter again.
	hostSave(s, 1);
	EXPECT_EQ(9, s.saveInfo.saveCounter);
	EXPECT_EQ(0x09, s.saveInfo.slots[0].saveNumber);
}

TEST_F(VeltrinkSaveFiles, SaveFlagsFromTheSceneAndTheGamesOwnSave) {
	struct Case {
		int16 moduleWord;
		bool inGame;
		uint16 flags;
	};
	const Case cases[] = {
		{ 0x0F02, false, 12 },
		{ 0x0F03, false, 8 },
		{ 0x0E02, false, 8 },
		{ 0x0F02, true, 6 },
		{ 0x0100, true, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.moduleWord);
		SCOPED_TRACE(c.inGame);
		GameState s;
		inGame(s);
		s.script.moduleWord = c.moduleWord;
		provider.gfx->calls.clear();
		saves().requestSave(2, "VELTRINK_02", c.inGame);
		saves().handleSaveLoad(s);
		const Bytes file = readSave(2);
		ASSERT_FALSE(file.empty());
		EXPECT_EQ(c.flags, READ_BE_UINT16(file.data() + bodyStart(file) + 24));
		EXPECT_EQ(Common::String::format("saveState %d", c.flags), provider.gfx->calls.back());
	}
}

TEST_F(VeltrinkSaveFiles, LoadGivesTheGameBack) {
	struct Case {
		const char *name;
		bool inGameSave;
		int16 mainState, mainStateFlags;
	};
	// Saved: mainState 2, flags 0xA0, resumeGame 0, in the game proper.
	const Case cases[] = {
		{ "host save", false, 0, 0x20 },
		{ "game's own save", true, 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		GameState s;
		inGame(s);
		s.mainStateFlags = 0xA0;
		s.countdown = 5;
		s.frameProc = 3;
		s.frameProcStep = 4;
		provider.sound->pcm.currentResource = 12;
		_engine->enableLightGun(true);
		saves().requestSave(3, "saved", c.inGameSave);
		saves().handleSaveLoad(s);

		GameState later;
		const int16 other[11] = { 7, 0x40, 9, 1, 8, 8, 0, 0, 0, 1, 0 };
		setWords(later, other);
		later.playTime = 5;
		later.actionSequenceActive = 1;
		later.saveInfo.saveCounter = 1;
		provider.sound->pcm.currentResource = -1;
		provider.gfx->calls.clear();
		_engine->enableLightGun(false);
		EXPECT_EQ(Common::kNoError, _engine->loadGameState(3).getCode());
		EXPECT_EQ(7, later.mainState); // not before the frame's handling
		saves().handleSaveLoad(later);

		const Common::Array<int16> w = wordsOf(later);
		EXPECT_EQ(c.mainState, w[0]);
		EXPECT_EQ(c.mainStateFlags, w[1]);
		EXPECT_EQ(5, w[2]);
		EXPECT_EQ(0, w[3]);
		EXPECT_EQ(3, w[4]);
		EXPECT_EQ(4, w[5]);
		EXPECT_EQ(1, w[6]); // resumed
		EXPECT_EQ(1, w[7]);
		EXPECT_EQ(0, w[8]);
		EXPECT_EQ(5, w[9]);
		EXPECT_EQ(-1, w[10]);
		EXPECT_EQ(0, later.actionSequenceActive);
		EXPECT_EQ(1234u, later.playTime);
		EXPECT_EQ(0x5A, later.saveInfo.saveMark);
		EXPECT_EQ(8, later.saveInfo.saveCounter);
		EXPECT_TRUE(_engine->lightGunEnabled());
		EXPECT_EQ(12, provider.sound->pcm.currentResource);
		const uint16 flags = c.inGameSave ? 2 : 8;
		EXPECT_TRUE(provider.gfx->calls.contains(Common::String::format("loadState %d", flags)));
	}
}

// A file put together by the builders, with the parts' blocks of a real save: the words go
// where the file's order puts them, outside the game proper as they stand.
TEST_F(VeltrinkSaveFiles, BuiltFileLoads) {
	GameState s;
	inGame(s);
	hostSave(s, 1);
	const Bytes good = readSave(1);
	const uint32 body = bodyStart(good);
	SaveBodySpec spec;
	spec.spareByte = 1;
	spec.lightGun = 1;
	// The game proper: the main state starts again, resumed, without the wait for idle.
	const int16 words[11] = { 1, 0xC0, 2, 0, 4, 5, 0, 1, 0, 5, -1 };
	const int16 loaded[11] = { 0, 0x40, 2, 0, 4, 5, 1, 1, 0, 5, -1 };
	for (int i = 0; i < 11; i++)
		spec.words[i] = words[i];
	spec.flags = 8;
	spec.blocks = Bytes(good.begin() + body + 28, good.end() - 4);
	SaveFileSpec file;
	file.playTime = 61;
	file.body = saveBody(spec);
	writeSave(6, saveFile(file));

	GameState later;
	_engine->loadGameState(6);
	saves().handleSaveLoad(later);
	const Common::Array<int16> w = wordsOf(later);
	for (int i = 0; i < 11; i++)
		EXPECT_EQ(loaded[i], w[i]) << "word " << i;
	EXPECT_EQ(61u, later.playTime);
	EXPECT_TRUE(_engine->spareSaveByte());
	EXPECT_TRUE(_engine->lightGunEnabled());
}

// The host's list holds the file each slot loads, once: a name of another letter case is not
// the slot's file, and a file whose header does not read keeps its slot, listed by its name.
TEST_F(VeltrinkSaveFiles, TheListHoldsTheFileEachSlotLoads) {
	GameState s;
	inGame(s);
	hostSave(s, 1);
	const Bytes good = readSave(1);
	ASSERT_FALSE(good.empty());
	Bytes version1 = good;
	version1[7] = 1;
	auto writeNamed = [&](const Common::String &name, const Bytes &bytes) {
		ASSERT_TRUE(Testing::writeFile(host().saveDir() + "/" + name, bytes.data(), bytes.size()));
	};
	Common::String upper = fileName(1);
	upper.toUppercase();
	writeNamed(upper, good);  // beside the slot's file
	upper = fileName(2);
	upper.toUppercase();
	writeNamed(upper, good);  // alone
	writeSave(3, Bytes(good.begin(), good.begin() + 10));
	writeSave(4, version1);

	const struct {
		int slot;
		const char *told;  // a part of the line; empty: the slot's file name
		bool loads;
	} want[] = {
		{ 1, "lab", true },
		{ 3, "", false },
		{ 4, "", false },
	};
	const SaveStateList list = VeltrinkMetaEngine().listSaves(host().target().c_str());
	ASSERT_EQ(ARRAYSIZE(want), list.size());
	for (uint i = 0; i < list.size(); ++i) {
		SCOPED_TRACE(want[i].slot);
		EXPECT_EQ(want[i].slot, list[i].getSaveSlot());
		const Common::String told = *want[i].told ? Common::String(want[i].told) : fileName(want[i].slot);
		EXPECT_TRUE(list[i].getDescription().encode().contains(told)) << list[i].getDescription().encode().c_str();
		GameState running;
		running.playTime = 77;
		_engine->loadGameState(want[i].slot);
		saves().handleSaveLoad(running);
		EXPECT_EQ(want[i].loads ? 1234u : 77u, running.playTime);
		if (!want[i].loads) {
			EXPECT_TRUE(GUI::MessageDialog::lastMessage().encode().contains(fileName(want[i].slot)))
				<< GUI::MessageDialog::lastMessage().encode().c_str();
		}
	}
}

TEST_F(VeltrinkSaveFiles, DamagedFilesAreRefusedAndTheGameGoesOn) {
	GameState s;
	inGame(s);
	provider.gfx->vars[0] = 0x11;
	provider.sound->pcm.currentResource = 12;
	hostSave(s, 1);
	const Bytes good = readSave(1);
	ASSERT_FALSE(good.empty());
	const uint32 body = bodyStart(good);
	// Where the four blocks begin: the script engine's, the recording graphics' (magic and a
	// byte), the recording sound's (magic and a word), the user interface's.
	Common::MemoryWriteStreamDynamic scriptBlock(DisposeAfterUse::YES);
	_engine->scriptEngine()->saveState(&scriptBlock, s.script, 0);
	const uint32 scriptAt = body + 28, gfxAt = scriptAt + (uint32)scriptBlock.size(), soundAt = gfxAt + 5,
	             uiAt = soundAt + 6;
	ASSERT_LT(uiAt + 4, good.size());
	ASSERT_EQ(kSaveMagic, READ_BE_UINT32(good.data() + uiAt));

	struct Case {
		const char *name;
		Bytes bytes;
	};
	Bytes version1 = good;
	version1[7] = 1;
	Bytes trailer = good;
	trailer[trailer.size() - 1] ^= 0xFF;
	Bytes cut = good;
	cut.resize(cut.size() - 3);
	Bytes longTemp = good;
	WRITE_BE_UINT16(longTemp.data() + body + 26, 0xFFFF);
	Bytes firstBlock = good;
	firstBlock[body + 28] = 'X';
	Bytes headerOnly(good.begin(), good.begin() + body);
	// A temp state of four bytes that are not a block.
	Bytes badTemp(good.begin(), good.begin() + body + 26);
	Testing::appendBE16(badTemp, 4);
	Testing::appendBE32(badTemp, 0x01020304);
	badTemp.insert(badTemp.end(), good.begin() + body + 28, good.end());
	// Damaged in the middle, its ends whole: each part's block is read and checked before any
	// is applied.
	Bytes stacks = good;
	stacks[scriptAt + 4] ^= 1;
	Bytes gfxMagic = good;
	gfxMagic[gfxAt] ^= 0xFF;
	Bytes soundMagic = good;
	soundMagic[soundAt + 3] ^= 0xFF;
	Bytes uiMagic = good;
	uiMagic[uiAt] ^= 0xFF;
	Bytes gfxShort = good;
	gfxShort.erase(gfxShort.begin() + gfxAt + 4);
	Bytes soundLong = good;
	soundLong.insert(soundLong.begin() + soundAt + 4, 0);
	Bytes beforeTrailer = good;
	beforeTrailer.insert(beforeTrailer.end() - 4, 0);
	// The save flags after the eleven words: a bit no save sets, the scene's data outside its
	// scene, the colours with the game's own save.
	const uint16 savedFlags = READ_BE_UINT16(good.data() + body + 24);
	ASSERT_EQ(kSavePalette, savedFlags);
	Bytes unknownFlag = good, sceneFlag = good, ownWithColours = good;
	WRITE_BE_UINT16(unknownFlag.data() + body + 24, savedFlags | 0x0100);
	WRITE_BE_UINT16(sceneFlag.data() + body + 24, savedFlags | kSaveSceneData);
	WRITE_BE_UINT16(ownWithColours.data() + body + 24, savedFlags | kSaveInGame);
	const Case cases[] = {
		{ "script stacks laid out otherwise", stacks },
		{ "graphics block without its magic", gfxMagic },
		{ "sound block without its magic", soundMagic },
		{ "interface block without its magic", uiMagic },
		{ "a byte missing from the graphics block", gfxShort },
		{ "a byte too many in the sound block", soundLong },
		{ "a byte between the last block and the trailer", beforeTrailer },
		{ "a save flag no save sets", unknownFlag },
		{ "the scene's data outside its scene", sceneFlag },
		{ "the game's own save with the colours", ownWithColours },
		{ "version 1", version1 },
		{ "damaged trailer", trailer },
		{ "cut short", cut },
		{ "temp state longer than the file", longTemp },
		{ "first block without its magic", firstBlock },
		{ "header alone", headerOnly },
		{ "temp state that is not a block", badTemp },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		writeSave(5, c.bytes);
		GameState running;
		const int16 w[11] = { 2, 0, 0, 0, 1, 2, 0, 0, 0, 5, -1 };
		setWords(running, w);
		running.playTime = 77;
		running.script.moduleWord = 0x0700;
		provider.gfx->vars[0] = 0x22;
		provider.sound->pcm.currentResource = -1;
		provider.gfx->calls.clear();
		provider.sound->calls.clear();
		GUI::MessageDialog(Common::U32String("before")).runModal();
		_engine->loadGameState(5);
		saves().handleSaveLoad(running);
		const Common::Array<int16> after = wordsOf(running);
		for (int i = 0; i < 11; i++)
			EXPECT_EQ(w[i], after[i]) << "word " << i;
		EXPECT_EQ(77u, running.playTime);
		EXPECT_EQ(0x0700, running.script.moduleWord);
		EXPECT_EQ(0x22, provider.gfx->vars[0]);
		EXPECT_EQ(-1, provider.sound->pcm.currentResource);
		EXPECT_FALSE(provider.gfx->calls.contains("loadState 8"));
		EXPECT_FALSE(provider.sound->calls.contains("loadState 8"));
		EXPECT_TRUE(GUI::MessageDialog::lastMessage().encode().contains("slot 5"));
	}
	// A slot without a file is told too.
	GameState running;
	_engine->loadGameState(9);
	saves().handleSaveLoad(running);
	EXPECT_TRUE(GUI::MessageDialog::lastMessage().encode().contains("slot 9"));
}

// A save that is there but that the system cannot read (a failing disc or network share) is
// told with what failed, naming the file, not as a slot without a save; the game goes on as it was.
TEST_F(VeltrinkSaveFiles, ASaveTheSystemCannotReadIsToldAsSuch) {
	GameState s;
	inGame(s);
	hostSave(s, 2, "kept");
	Testing::FailingSaves *failing = new Testing::FailingSaves(host().saveDir());
	failing->fault = Testing::FailingSaves::kReadsFail;
	host().system().setSaveFileManager(failing);
	GameState running;
	running.playTime = 77;
	_engine->loadGameState(2);
	saves().handleSaveLoad(running);
	const Common::String told = GUI::MessageDialog::lastMessage().encode();
	EXPECT_TRUE(told.contains("slot 2")) << told.c_str();
	EXPECT_TRUE(told.contains(fileName(2) + ": Input/output error")) << told.c_str();
	EXPECT_FALSE(told.contains("There is no saved game")) << told.c_str();
	EXPECT_EQ(77u, running.playTime);
}

TEST_F(VeltrinkSaveFiles, FailedSaveIsToldAndTheOldFileStays) {
	GameState s;
	inGame(s);
	hostSave(s, 2, "old");
	const Bytes old = readSave(2);
	ASSERT_FALSE(old.empty());
	Testing::FailingSaves *failing = new Testing::FailingSaves(host().saveDir());
	host().system().setSaveFileManager(failing);
	typedef Testing::FailingSaves Saves;
	for (Saves::Fault fault : { Saves::kCannotOpen, Saves::kFailsAtFinish }) {
		SCOPED_TRACE((int)fault);
		failing->fault = fault;
		const uint16 counter = s.saveInfo.saveCounter;
		hostSave(s, 2, "new");
		// The message names the file the player can look for.
		EXPECT_STREQ(("The game could not be saved in slot 2: " + fileName(2) + " could not be written.").c_str(),
		             GUI::MessageDialog::lastMessage().encode().c_str());
		EXPECT_EQ(old, readSave(2));
		EXPECT_EQ(counter, s.saveInfo.saveCounter);
		EXPECT_EQ("old", s.saveInfo.slots[1].description);
	}
	// The game goes on and the next save works.
	failing->fault = Testing::FailingSaves::kNoFault;
	hostSave(s, 2, "new");
	EXPECT_NE(old, readSave(2));
	EXPECT_EQ("new", s.saveInfo.slots[1].description);
}

TEST_F(VeltrinkSaveFiles, RequestsAreCarriedOutOneAFrameInTheirOrder) {
	GameState s;
	inGame(s);
	hostSave(s, 1, "first");
	// The title's load menu and a host save in the same frame: the load now, the save next.
	GameState title;
	title.loadRequest = 1;
	_engine->saveGameState(4, "later", false);
	saves().handleSaveLoad(title);
	EXPECT_EQ(0, title.loadRequest);
	EXPECT_EQ(1234u, title.playTime);
	EXPECT_TRUE(readSave(4).empty());
	saves().handleSaveLoad(title);
	EXPECT_FALSE(readSave(4).empty());

	// Two saves asked between two frames: both are made, each with its own description and flags.
	GameState t;
	inGame(t);
	t.script.moduleWord = 0x0F02;
	saves().requestSave(2, "VELTRINK_02", true);
	_engine->saveGameState(3, "host", false);
	saves().handleSaveLoad(t);
	saves().handleSaveLoad(t);
	EXPECT_FALSE(saves().hasPendingRequest());
	const Bytes game = readSave(2);
	const Bytes hosts = readSave(3);
	ASSERT_FALSE(game.empty());
	ASSERT_FALSE(hosts.empty());
	EXPECT_EQ(6, READ_BE_UINT16(game.data() + bodyStart(game) + 24));
	EXPECT_EQ(12, READ_BE_UINT16(hosts.data() + bodyStart(hosts) + 24));
	EXPECT_EQ("VELTRINK_02", t.saveInfo.slots[1].description);
	EXPECT_EQ("host", t.saveInfo.slots[2].description);
}

TEST_F(VeltrinkSaveFiles, TempStateTravelsWithTheGamesOwnSave) {
	GameState s;
	inGame(s);
	hostSave(s, 2); // a save without a temp state
	saves().enableSaving(true);
	EXPECT_TRUE(saves().canSaveHere());
	provider.gfx->calls.clear();
	saves().saveTempState(s.script);
	EXPECT_TRUE(saves().hasTempState());
	EXPECT_FALSE(saves().canSaveHere());
	EXPECT_EQ("saveState 1", provider.gfx->calls.back());

	// The game's save command from its save menu stores the temp state in the file.
	saves().requestSave(1, "VELTRINK_01", true);
	saves().handleSaveLoad(s);
	const Bytes file = readSave(1);
	const uint8 *b = file.data() + bodyStart(file);
	const uint16 t = READ_BE_UINT16(b + 26);
	ASSERT_GT(t, 16); // four blocks, each with its magic
	EXPECT_EQ(kSaveMagic, READ_BE_UINT32(b + 28));
	EXPECT_EQ(kSaveMagic, READ_BE_UINT32(b + 28 + t));

	saves().restoreTempState(s.script);
	EXPECT_FALSE(saves().hasTempState());
	EXPECT_EQ("loadState 1", provider.gfx->calls.back());

	// Loading that file holds the temp state again, so the game can return to its scene.
	GameState later;
	_engine->loadGameState(1);
	saves().handleSaveLoad(later);
	EXPECT_TRUE(saves().hasTempState());
	// A file without one clears it.
	_engine->loadGameState(2);
	saves().handleSaveLoad(later);
	EXPECT_FALSE(saves().hasTempState());
}

// On the console's own presentation and sound, each part reads back exactly the block it wrote,
// whatever the flags: the trailer stands where the last block ends.
TEST_F(VeltrinkSaveFiles, RoundTripOnTheConsolesOwnParts) {
	ASSERT_NO_FATAL_FAILURE(restartOnTheConsolesOwnParts());

	struct Case {
		const char *name;
		int16 moduleWord;
		bool inGame;
		bool temp;
	};
	const Case cases[] = {
		{ "host save", 0x0100, false, false },
		{ "scene data", 0x0F02, false, false },
		{ "game's own save with the temp state", 0x0100, true, true },
		{ "game's own save in the scene", 0x0F02, true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		GameState s;
		inGame(s);
		s.script.moduleWord = c.moduleWord;
		if (c.temp)
			saves().saveTempState(s.script);
		saves().requestSave(1, "round", c.inGame);
		saves().handleSaveLoad(s);
		if (c.temp)
			saves().restoreTempState(s.script);
		ASSERT_FALSE(readSave(1).empty());

		GameState later;
		_engine->loadGameState(1);
		saves().handleSaveLoad(later);
		EXPECT_EQ(1234u, later.playTime);
		EXPECT_EQ(0, later.mainState);
		EXPECT_EQ(1, later.resumeGame);
		EXPECT_EQ(c.temp, saves().hasTempState());
		if (c.temp)
			saves().restoreTempState(later.script);
	}
}

// A save whose transition block, inside the graphics block, is damaged while the file's ends are
// whole: the script engine's and the graphics' own parts before it are not applied, the slots
// are not cleared, and the player is told.
TEST_F(VeltrinkSaveFiles, DamagedMiddleLeavesTheConsolesPartsAsTheyWere) {
	ASSERT_NO_FATAL_FAILURE(restartOnTheConsolesOwnParts());
	GameState s;
	inGame(s);
	_engine->scriptEngine()->setFlags(0x0108, 1);
	_engine->gfx()->setVar(6, 0x44);
	hostSave(s, 1);
	Bytes file = readSave(1);
	ASSERT_FALSE(file.empty());
	Common::MemoryWriteStreamDynamic scriptBlock(DisposeAfterUse::YES);
	_engine->scriptEngine()->saveState(&scriptBlock, s.script, 0);
	const uint32 transitionAt = bodyStart(file) + 28 + (uint32)scriptBlock.size() + 4 + 64 + 13;
	ASSERT_EQ(kSaveMagic, READ_BE_UINT32(file.data() + transitionAt));
	file[transitionAt + 1] ^= 0xFF;
	writeSave(1, file);

	// The game has gone on since.
	GameState running;
	inGame(running);
	running.script.moduleWord = 0x0700;
	_engine->scriptEngine()->setFlags(0x0108, 0);
	const Bytes flagsBefore(_engine->scriptEngine()->flagStore(), _engine->scriptEngine()->flagStore() + ScriptEngine::kFlagBytes);
	_engine->gfx()->setVar(6, 0x55);
	_engine->gfx()->setAnimParameter(3, kAnimActive, 1);
	_engine->gfx()->setAnimParameter(3, kAnimX, 17);
	GUI::MessageDialog(Common::U32String("before")).runModal();
	_engine->loadGameState(1);
	saves().handleSaveLoad(running);

	EXPECT_TRUE(GUI::MessageDialog::lastMessage().encode().contains("slot 1"));
	EXPECT_EQ(0x0700, running.script.moduleWord);
	EXPECT_EQ(2, running.mainState);
	EXPECT_EQ(flagsBefore, Bytes(_engine->scriptEngine()->flagStore(), _engine->scriptEngine()->flagStore() + ScriptEngine::kFlagBytes));
	EXPECT_EQ(0x55, _engine->gfx()->getVar(6));
	EXPECT_EQ(1, _engine->gfx()->getAnimParameter(3, kAnimActive));
	EXPECT_EQ(17, _engine->gfx()->getAnimParameter(3, kAnimX));
}

TEST_F(VeltrinkSaveFiles, SaveGateAndItsMessage) {
	Common::U32String msg;
	saves().enableSaving(true);
	// The verb menu is not waiting for input: no save, and the message is given.
	EXPECT_FALSE(_engine->canSaveGameStateCurrently(&msg));
	EXPECT_TRUE(msg.encode().hasPrefix("Saving not possible right now.\nFor now"));
	// It says why.
	EXPECT_TRUE(msg.encode().contains("verbs tab waits for a choice")) << msg.encode().c_str();
	EXPECT_TRUE(_engine->canLoadGameStateCurrently());
	saves().enableSaving(false);
	msg.clear();
	EXPECT_FALSE(_engine->canSaveGameStateCurrently(&msg));
	EXPECT_TRUE(msg.encode().contains("The game proper has not begun.")) << msg.encode().c_str();
}

} // End of anonymous namespace
