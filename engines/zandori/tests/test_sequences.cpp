// The sequences the engine runs by itself, on a synthetic world of 55 rooms: the extras of a room
// just entered, the scene after the intro, the dog, the gods' fights with the spell book's
// judgement, the journey, the collapse, and the puzzle steps that play scenes of their own.
// Most cases run after the host has asked the game to quit, so that every waiting loop returns
// at once and only the steps' effects remain; the cases that need frames run the clock.

#include <gtest/gtest.h>

#include <stdio.h>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/metaengine.h"
#include "zandori/sequences.h"
#include "zandori/sound.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

const int kRooms = 55;

SpriteDef smallSprite(int16 x, int16 y, uint8 frames, byte value) {
	SpriteDef s;
	s.x = x;
	s.y = y;
	s.w = 4;
	s.h = 4;
	s.numAnims = 1;
	s.frames[0] = frames;
	s.zOrder = 100;
	s.pixels = filled(16u * frames, value);
	return s;
}

// Rooms 2 to 54 have palette entries of their own number and one walk box over the whole
// screen, so that a protagonist placed by a sequence stays where it put him.
WorldDef sequenceWorld() {
	WorldDef w = smallWorld();
	w.rooms.resize(kRooms);
	for (int r = 2; r < kRooms; r++) {
		RoomDef &room = w.rooms[r];
		for (int i = 0; i < 768; i++)
			room.palette[i] = (byte)(r % 64);
		room.background = filled(kScreenBytes, (byte)r);
		WalkBox all;
		all._x = 0;
		all._y = 0;
		all._w = 639;
		all._h = 399;
		room.boxes.push_back(all);
		// Room sounds 0, 1 and 2 are sounds 1, 2 and 3 of the pack; sound 8 is sound 1 again.
		for (int i = 0; i < 9; i++)
			room.sfx[i] = (byte)(1 + i % 3);
		room.sfx[8] = 1;
	}
	// The dog of room 19 is its third sprite, with all 24 frames of its sequence.
	for (int i = 0; i < 2; i++)
		w.rooms[19].sprites.push_back(smallSprite(10, 10, 1, 40));
	w.rooms[19].sprites.push_back(smallSprite(100, 300, 24, 41));
	// The gods: sprite 1 of rooms 51, 53 and 54, sprite 0 of room 52.
	for (int r = 51; r <= 54; r++)
		for (int i = 0; i < 2; i++)
			w.rooms[r].sprites.push_back(smallSprite((int16)(200 + 50 * i), 200, 17, (byte)(42 + i)));
	// Room 36: the guard (sprite 0), a stone (1) and the falling ceiling (2).
	w.rooms[36].sprites.push_back(smallSprite(200, 150, 5, 44));
	w.rooms[36].sprites.push_back(smallSprite(100, 100, 1, 45));
	w.rooms[36].sprites.push_back(smallSprite(250, 150, 6, 46));
	// Room 21's hot spots 0 to 2, the last one the pyramid.
	for (int i = 0; i < 3; i++) {
		HotSpotDef h;
		h.actionMask = 8;
		h.x = (int16)(100 * i);
		h.y = 50;
		h.w = 20;
		h.h = 20;
		h.extra = (int16)(400 + i);
		w.rooms[21].hotspots.push_back(h);
	}
	ExitDef e;
	for (int i = 0; i < 3; i++)
		w.rooms[21].exits.push_back(e);
	// Room 24: sprite 1 with its four animations.
	w.rooms[24].sprites.push_back(smallSprite(10, 10, 1, 47));
	SpriteDef four = smallSprite(300, 200, 1, 48);
	four.numAnims = 4;
	for (int a = 0; a < 4; a++)
		four.frames[a] = 1;
	four.pixels = filled(64, 48);
	w.rooms[24].sprites.push_back(four);
	// Room 30: sprite 0 hidden until flag 17 shows it.
	SpriteDef hidden = smallSprite(300, 200, 1, 49);
	hidden.zOrder = 255;
	w.rooms[30].sprites.push_back(hidden);

	// Room 3: the shop window (sprites 0 to 7, the brick being 7) and the statue.
	for (int i = 0; i < 8; i++)
		w.rooms[3].sprites.push_back(smallSprite((int16)(20 * i), 20, 1, 50));
	static const int16 kRoom3Extras[] = { 294, 295, 347, 353 };
	for (int16 extra : kRoom3Extras) {
		HotSpotDef h;
		h.actionMask = 8;
		h.x = 300;
		h.y = 100;
		h.w = 20;
		h.h = 20;
		h.extra = extra;
		w.rooms[3].hotspots.push_back(h);
	}
	// Room 28: the matches and the four hot spots they light.
	static const int16 kRoom28Extras[] = { 472, 87, 88, 89, 112 };
	for (int16 extra : kRoom28Extras) {
		HotSpotDef h;
		h.actionMask = 8;
		h.x = 10;
		h.y = 10;
		h.w = 20;
		h.h = 20;
		h.extra = extra;
		w.rooms[28].hotspots.push_back(h);
	}
	// Room 29: the swimming pool's sprites 0 to 6.
	for (int i = 0; i < 7; i++)
		w.rooms[29].sprites.push_back(smallSprite((int16)(100 + 20 * i), 200, 1, 51));
	// Room 47: the five beams' one-shot sprites 1 to 5 over a red background of entry 47, which
	// the second remap table turns into entry 99.
	for (int i = 0; i < 6; i++) {
		SpriteDef beam = smallSprite((int16)(600 + 5 * (i % 2)), (int16)(10 * i), 1, 52);
		beam.hideAfterLastAnim = i > 0;
		w.rooms[47].sprites.push_back(beam);
	}
	for (int i = 0; i < 256; i++) {
		w.rooms[47].palette[3 * i] = (byte)(i % 64);
		w.rooms[47].palette[3 * i + 1] = 0;
		w.rooms[47].palette[3 * i + 2] = 0;
		w.rooms[47].remaps[1][i] = (byte)i;
	}
	w.rooms[47].remaps[1][47] = 99;
	// Entry 200 of every room is red: the credits' colour.
	for (int r = 2; r < kRooms; r++) {
		w.rooms[r].palette[600] = 63;
		w.rooms[r].palette[601] = 0;
		w.rooms[r].palette[602] = 0;
	}

	ByteBuffer texts;
	for (int i = 0; i < 200; i++) {
		Testing::appendText(texts, Common::String::format("T%d", i).c_str());
		put8(texts, 0xFD);
	}
	w.hardcodedTexts = texts;
	static const int kStickers[] = { 9, 10, 11, 24, 79, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115,
	                                 117, 123, 127, 128, 129, 130, 134, 136 };
	for (int s : kStickers)
		w.stickers.push_back(StickerDef{ s, 10, 10, 4, 4, filled(16, 9) });
	for (int i = 1; i <= 3; i++)
		w.sounds.push_back(PackEntry{ SOUND_FILENAMES[i], rawSound(20000) });
	return w;
}

bool patchGameFile(const Common::String &path, uint32 offset, const ByteBuffer &bytes) {
	FILE *f = fopen(path.c_str(), "r+b");
	if (!f)
		return false;
	const bool ok = fseek(f, (long)offset, SEEK_SET) == 0 && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
	return fclose(f) == 0 && ok;
}

struct ZandoriSequences : public ::testing::Test {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	FakeAudioCDManager *cd = nullptr;

	void SetUp() override {
		ASSERT_TRUE(writeWorld(host.gameDir(), sequenceWorld()));
		patchFiles();
		cd = new FakeAudioCDManager();
		host.system().setAudioCDManager(cd);
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
		said();
	}
	// The lit palette of room 28 in the big data file: entry i is (i mod 64) for every component.
	void patchFiles() {
		ByteBuffer lit;
		for (int i = 0; i < 256; i++)
			for (int c = 0; c < 3; c++)
				lit.push_back((byte)(i % 64));
		ASSERT_TRUE(patchGameFile(host.gameDir() + "/ORMUND.7", 1446094, lit));
		// A large font whose glyphs are solid blocks, so that drawn text shows in its colour.
		ASSERT_TRUE(patchGameFile(host.gameDir() + "/ORMUND.7", 32200, filled(4800, 0xFF)));
		// The swimming pool's strip: record k's pictures all of value 60 + k.
		ByteBuffer pool;
		static const int kPool[4][3] = { { 93, 88, 9 }, { 68, 31, 7 }, { 79, 95, 9 }, { 54, 42, 8 } };
		for (int k = 0; k < 4; k++)
			Testing::appendAll(pool, filled((uint32)(kPool[k][0] * kPool[k][1] * kPool[k][2]), (byte)(60 + k)));
		ASSERT_TRUE(patchGameFile(host.gameDir() + "/ORMUND.7", 1446862, rleBlock(pool)));
		// The statue's colours: indices 200 to 215 fade from 10 to 50 (6-bit components).
		ByteBuffer statue = filled(8, 0);
		for (int i = 0; i < 16; i++)
			statue.push_back((byte)(200 + i));
		Testing::appendAll(statue, filled(48, 10));
		Testing::appendAll(statue, filled(48, 50));
		ASSERT_TRUE(patchGameFile(host.gameDir() + "/JUEGO.EXE", 313088, statue));
		// The closing picture's palette: entry e of 70 to 99 is (e - 60, e - 60, 0), 255 white.
		ByteBuffer endPalette = filled(768, 0);
		for (int e = 70; e < 100; e++)
			endPalette[e * 3] = endPalette[e * 3 + 1] = (byte)(e - 60);
		endPalette[765] = endPalette[766] = endPalette[767] = 63;
		ASSERT_TRUE(patchGameFile(host.gameDir() + "/ORMUND.7", 3185280, endPalette));
		// Its figures: picture f of figure k is all 70 + 10 k + f.
		static const int kFigures[4][3] = { { 114, 189, 2 }, { 42, 26, 3 }, { 93, 71, 3 }, { 55, 66, 2 } };
		ByteBuffer figures;
		for (int k = 0; k < 4; k++)
			for (int f = 0; f < kFigures[k][2]; f++)
				Testing::appendAll(figures, filled((uint32)(kFigures[k][0] * kFigures[k][1]), (byte)(70 + 10 * k + f)));
		ASSERT_TRUE(patchGameFile(host.gameDir() + "/ORMUND.7", 3222250, rleBlock(figures)));
		// The credits: 25 pages of two lines in colour 200, the first letter of each page dropped.
		ByteBuffer credits;
		for (int j = 0; j < 25; j++) {
			put8(credits, 0x08);
			put8(credits, 200);
			Testing::appendText(credits, Common::String::format("xPAGE %c", 'A' + j).c_str());
			put8(credits, 0xC8);
			Testing::appendText(credits, "MMMMMMMM");
			put8(credits, 0xFD);
		}
		ASSERT_TRUE(patchGameFile(host.gameDir() + "/JUEGO.EXE", 302944, credits));
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	GameStateData &state() { return *z()._gameState; }
	Common::StringArray said() {
		Common::StringArray out;
		for (const SpokenLine &l : z()._dialogManager->_spoken)
			out.push_back(l.text);
		z()._dialogManager->_spoken.clear();
		return out;
	}
	bool live(int sticker) {
		for (const Sticker &s : z()._roomManager->_currentRoomStickers)
			if (s._stickerIndex == sticker)
				return true;
		return false;
	}
	bool recorded(int sticker, byte room) {
		for (const Sticker &s : state()._roomStickers[room])
			if (s._stickerIndex == sticker)
				return true;
		return false;
	}
	bool playing(byte sound) { return z()._soundManager->isSoundIndexPlaying(sound); }
	Sprite &sprite(int index) {
		Sprite *s = z()._roomManager->findSpriteByIndex((uint8)index);
		EXPECT_NE(nullptr, s);
		return s ? *s : dummy;
	}
	// Enters a room as an exit would, from the room given first.
	void enter(int room, int from = -1) {
		if (from >= 0)
			z().setScreen(from);
		z().setScreenAndPrepare(room, kDirDown);
	}
	Sprite dummy;
};

TEST_F(ZandoriSequences, RoomExtrasThatSpeakOrOfferNoGoodbye) {
	struct Case {
		int room;
		int flag; // given the value before entering, -1 none
		byte value;
		bool noGoodbye;
		Common::StringArray texts;
	};
	const Case cases[] = {
		{ 7, -1, 0, true, {} },
		{ 39, -1, 0, true, {} },
		{ 40, -1, 0, true, {} },
		{ 8, -1, 0, false, {} },
		{ 15, 4, 0, false, {} },
		{ 15, 4, 1, false, { "T179", "T180", "T181" } },
		{ 26, -1, 0, false, {} },
		{ 26, 18, 1, true, { "T73", "T74", "T75" } },
		{ 30, 17, 1, true, { "T73" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.room);
		state().clear();
		z()._dialogManager->_noGoodbyeOption = true;
		if (c.flag >= 0)
			state().setFlag(c.flag, c.value);
		enter(c.room);
		EXPECT_EQ(c.noGoodbye, z()._dialogManager->_noGoodbyeOption);
		EXPECT_EQ(c.texts, said());
	}
	// Flag 4 is said once; flag 17 shows sprite 0 of room 30 for this visit only.
	EXPECT_EQ(0, state().getFlag(17));
	EXPECT_EQ(200, sprite(0)._zOrder);
	EXPECT_TRUE(state()._roomSpriteChanges[30].empty());
	state().setFlag(4, 1);
	enter(15);
	EXPECT_EQ(0, state().getFlag(4));
	said();
	enter(15);
	EXPECT_TRUE(said().empty());

	// Room 26 after the doll: its second conversation slot only moves on.
	state().clear();
	state().setFlag(18, 1);
	enter(26);
	EXPECT_EQ(1, state().getCurrentRoot(26, 1));
	said();
	state().setFlag(20, 1);
	enter(26);
	EXPECT_TRUE(said().empty());
	EXPECT_EQ(2, state().getCurrentRoot(26, 1));
}

TEST_F(ZandoriSequences, RoomExtrasThatChangeRooms) {
	// The sauce on the burger: room 13's sprite 0 goes, once.
	state().setFlag(2, 1);
	enter(4);
	EXPECT_EQ(1, state().getFlag(1));
	ASSERT_EQ(1u, state()._roomSpriteChanges[13].size());
	EXPECT_EQ(255, state()._roomSpriteChanges[13][0]._zOrder);
	enter(0);
	EXPECT_EQ(1u, state()._roomSpriteChanges[13].size());

	// Climbing into room 38 from room 30 leaves sticker 123 for this visit only.
	enter(38, 30);
	EXPECT_TRUE(live(123));
	EXPECT_FALSE(recorded(123, 38));
	enter(38, 31);
	EXPECT_FALSE(live(123));

	// The dog rests on nine frames; sprite 1 of room 24 shows only its first animation.
	enter(19);
	EXPECT_EQ(9, sprite(2)._anims[0]._numFrames);
	enter(24);
	EXPECT_EQ(1, sprite(1)._numAnims);
	EXPECT_TRUE(said().empty());
	state().addInventoryItem(88);
	enter(24);
	EXPECT_EQ((Common::StringArray{ "T137", "T138" }), said());
	EXPECT_EQ(1, state().getFlag(61));
	EXPECT_EQ(1, sprite(1)._hideAfterLastAnim);
	enter(24);
	EXPECT_TRUE(said().empty());
	EXPECT_EQ(1, sprite(1)._numAnims);
}

TEST_F(ZandoriSequences, RoomTwentyEightKeepsItsLitPaletteWhileFlagFourteenIsSet) {
	enter(28);
	EXPECT_EQ(28 * 4, z()._roomManager->_roomPalette[0]);
	state().setFlag(14, 1);
	enter(28);
	// The lit palette of the fixture: entry i is (i mod 64) x 4 for every component.
	EXPECT_EQ(5 * 4, z()._roomManager->_roomPalette[5 * 3]);
	EXPECT_EQ(5 * 4, host.palette()[5 * 3]);
}

TEST_F(ZandoriSequences, TheCollapseRunsOnceAndClosesTheMapsPyramid) {
	z()._shake.enable();
	enter(36);
	EXPECT_EQ(0, z()._shake._enabled);
	EXPECT_TRUE(said().empty());
	state().setFlag(22, 1);
	enter(36);
	EXPECT_TRUE(said().empty());
	state().setFlag(23, 1);
	enter(36);
	EXPECT_EQ((Common::StringArray{ "T80", "T104", "T105" }), said());
	EXPECT_EQ(1, state().getFlag(24));
	EXPECT_EQ(0, state().getFlag(22));
	// The guard walked off on five frames; the ceiling stays down in the picture.
	EXPECT_EQ(255, sprite(2)._zOrder);
	EXPECT_EQ(254, sprite(0)._zOrder);
	EXPECT_EQ(1, sprite(0)._anims[0]._numFrames);
	EXPECT_EQ(125, sprite(0)._y);
	EXPECT_TRUE(recorded(79, 21));
	state().setFlag(22, 1);
	enter(36);
	EXPECT_TRUE(said().empty());

	// Room 21 on the next visit: sticker 79, exit 2 closed, hot spot 2 disabled.
	enter(21);
	EXPECT_TRUE(live(79));
	const RoomManager &rm = *z()._roomManager;
	ASSERT_EQ(3u, rm._currentRoomExits.size());
	EXPECT_EQ(0, rm._currentRoomExits[2]._isEnabled);
	EXPECT_EQ(1, rm._currentRoomExits[1]._isEnabled);
	const HotSpot *pyramid = nullptr;
	for (const HotSpot &h : rm._currentRoomHotspots)
		if (!h._isSprite && h._innerIndex == 2)
			pyramid = &h;
	ASSERT_NE(nullptr, pyramid);
	EXPECT_EQ(0, pyramid->_isEnabled);
	EXPECT_EQ(510, pyramid->_x);
	EXPECT_EQ(411, pyramid->_extra);
}

TEST_F(ZandoriSequences, RoomFortyEightEndsRestartsOrSendsOnByItsFlags) {
	// Neither flag: the wrong door, and the game starts over in room 0, carrying nothing and
	// with nothing in hand; a save made now loads.
	state().addInventoryItem(5);
	state()._selectedItem = 5;
	state().setFlag(12, 1);
	enter(48);
	EXPECT_EQ((Common::StringArray{ "T95", "T96" }), said());
	EXPECT_EQ(0, z()._roomManager->_currentRoom);
	EXPECT_TRUE(state()._inventory.empty());
	EXPECT_EQ(-1, state()._selectedItem);
	{
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		ASSERT_EQ(Common::kNoError, z().saveGameStream(&out, false).getCode());
		Common::MemoryReadStream in(out.getData(), out.size());
		const Common::Error loaded = z().loadGameStream(&in);
		EXPECT_EQ(Common::kNoError, loaded.getCode()) << loaded.getDesc().c_str();
	}
	EXPECT_EQ(0, state().getFlag(12));
	EXPECT_EQ(1, state().getFlag(39));
	EXPECT_EQ(1, state().getFlag(43));

	// Flag 59: the right door leads on to room 49.
	state().setFlag(59, 1);
	enter(48);
	EXPECT_EQ(49, z()._roomManager->_currentRoom);
	EXPECT_EQ(1, state().getFlag(36));
	EXPECT_EQ(1, state().getFlag(40));
	EXPECT_TRUE(recorded(134, 48));
	EXPECT_TRUE(recorded(136, 48));
	EXPECT_EQ(294, z()._ormund._x);
	EXPECT_EQ(387, z()._ormund._y);

	// Flag 42 wins over flag 59: the princess, then the ending (which the quit cuts short).
	said();
	state().setFlag(42, 1);
	state().setFlag(40, 0);
	enter(48);
	EXPECT_EQ(1, state().getCurrentRoot(48, 0));
	EXPECT_EQ(48, z()._roomManager->_currentRoom);
	EXPECT_EQ(0, state().getFlag(40));
}

TEST_F(ZandoriSequences, TheSceneAfterTheIntroRunsWhileFlagFortyThreeIsSet) {
	z().setScreenAndPrepare(1, kDirUp);
	z().maybePlayPostIntro();
	EXPECT_EQ(1, z()._roomManager->_currentRoom);
	state().setFlag(43, 1);
	z().maybePlayPostIntro();
	EXPECT_EQ((Common::StringArray{ "T153", "T171" }), said());
	EXPECT_EQ(0, z()._roomManager->_currentRoom);
	EXPECT_EQ(0, state().getFlag(43));
	EXPECT_EQ(235, z()._ormund._x);
	EXPECT_EQ(279, z()._ormund._y);
	EXPECT_EQ(kDirDown, z()._ormund._direction);
	EXPECT_FALSE(z()._dialogManager->_clicksDoNotSkip);
}

TEST_F(ZandoriSequences, TheDogWaitsForTheProtagonistLeftOfItsMark) {
	enter(19);
	z()._ormund._x = 146;
	z()._ormund._y = 300;
	z().maybeHaveDogPee();
	EXPECT_TRUE(said().empty());
	z()._ormund._x = 145;
	z().maybeHaveDogPee();
	EXPECT_EQ(Common::StringArray{ "T111" }, said());
	EXPECT_FALSE(z()._sequenceLatch);
	EXPECT_EQ(9, sprite(2)._anims[0]._numFrames);
	EXPECT_EQ(0, sprite(2)._anims[0]._curFrame);
	EXPECT_EQ(kOrmundWalking, z()._ormund._animState);
	EXPECT_EQ(-1, z()._currentHotspot);
	// While the sequence runs its own frames do not start it again.
	z()._sequenceLatch = true;
	z().maybeHaveDogPee();
	EXPECT_TRUE(said().empty());
	// Only in room 19.
	z()._sequenceLatch = false;
	enter(18);
	z()._ormund._x = 10;
	z().maybeHaveDogPee();
	EXPECT_TRUE(said().empty());
}

// A god shows up after 64 idle frames, arms after 104 and strikes 40 frames later.
TEST_F(ZandoriSequences, TheGodShowsUpAndStrikesByTheIdleFrames) {
	enter(51);
	EXPECT_EQ(1, z()._godSprite);
	ASSERT_EQ(1u, state()._roomSpriteChanges[51].size());
	EXPECT_EQ(1, state()._roomSpriteChanges[51][0]._spriteIndex);
	auto frames = [this](int n) {
		for (int i = 0; i < n; i++)
			z().handleFightRoomFrame();
	};
	frames(63);
	EXPECT_FALSE(z()._godAppeared);
	// Walking, talking and the verb balloon hold the count.
	z()._ormund._animState = kOrmundWalking;
	frames(10);
	z()._ormund._animState = kOrmundIdle;
	z()._actionPopup._isActive = 1;
	frames(10);
	z()._actionPopup._isActive = 0;
	EXPECT_EQ(63, z()._fightTicks);
	frames(1);
	EXPECT_TRUE(z()._godAppeared);
	EXPECT_TRUE(playing(1));
	EXPECT_FALSE(z()._fightBusy);
	frames(39);
	EXPECT_FALSE(z()._attackArmed);
	frames(1);
	EXPECT_TRUE(z()._attackArmed);
	frames(38);
	EXPECT_EQ(51, z()._roomManager->_currentRoom);
	frames(1);
	EXPECT_EQ(49, z()._roomManager->_currentRoom);
	EXPECT_EQ(294, z()._ormund._x);
	EXPECT_EQ(387, z()._ormund._y);
	EXPECT_EQ(kDirUp, z()._ormund._direction);

	// Coming back starts the count from 0; a beaten god never shows up again.
	enter(51);
	EXPECT_EQ(0, z()._fightTicks);
	// The god's hiding is recorded once, however often the room is entered.
	enter(51);
	ASSERT_EQ(1u, state()._roomSpriteChanges[51].size());
	EXPECT_EQ(255, state()._roomSpriteChanges[51][0]._zOrder);
	EXPECT_FALSE(z()._godAppeared);
	state().setFlag(41, 1);
	frames(200);
	EXPECT_EQ(0, z()._fightTicks);
	EXPECT_EQ(51, z()._roomManager->_currentRoom);
}

TEST_F(ZandoriSequences, TheSpellBookBeatsAGodOnlyWithItsSpellOnceItShowedUp) {
	struct Case {
		int room;
		int godSprite;
		int spell;
	};
	const Case cases[] = { { 51, 1, 8 }, { 52, 0, 4 }, { 53, 1, 0 }, { 54, 1, 2 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.room);
		enter(c.room);
		EXPECT_EQ(c.godSprite, z()._godSprite);
		const byte before = state().getFlag(41);
		// Before the god has appeared even the right spell fails.
		z().castSpell(c.spell);
		EXPECT_EQ(Common::StringArray{ Common::String::format("T%d", 140 + c.spell) }, said());
		EXPECT_TRUE(playing(3));
		EXPECT_EQ(before, state().getFlag(41));
		z()._soundManager->stopAllSounds();
		z()._godAppeared = true;
		z().castSpell(c.spell == 0 ? 1 : c.spell - 1);
		EXPECT_TRUE(playing(3));
		EXPECT_EQ(before, state().getFlag(41));
		z()._soundManager->stopAllSounds();
		// A fight step running blocks it too.
		z()._fightBusy = true;
		z().castSpell(c.spell);
		EXPECT_EQ(before, state().getFlag(41));
		z()._fightBusy = false;
		said();
		z().castSpell(c.spell);
		EXPECT_TRUE(playing(2));
		EXPECT_FALSE(playing(3));
		EXPECT_EQ(before | (1 << (c.room - 51)), state().getFlag(41));
		EXPECT_EQ(kDirLeft, z()._ormund._direction);
		EXPECT_TRUE(live(127 + c.room - 51));
		EXPECT_TRUE(recorded(106 + c.room - 51, 52));
		said();
	}
	// With all four beaten the way out of room 52 opens.
	EXPECT_EQ(15, state().getFlag(41));
	ASSERT_EQ(1u, state()._roomHotSpotChanges[52].size());
	const HotSpot &way = state()._roomHotSpotChanges[52][0]._hotspot;
	EXPECT_EQ(999, way._extra);
	EXPECT_EQ(320, way._x);
	EXPECT_EQ(288, way._y);
	EXPECT_EQ(1, way._isEnabled);

	// Outside rooms 28 and 51 to 54 the book is refused.
	enter(20);
	z().useOnOrmund(88);
	EXPECT_EQ(Common::StringArray{ "T139" }, said());
	// In room 28 a spell is only said, and spell 12 carries him to room 25.
	enter(28);
	z().castSpell(3);
	EXPECT_EQ(Common::StringArray{ "T143" }, said());
	EXPECT_EQ(28, z()._roomManager->_currentRoom);
	z().castSpell(12);
	EXPECT_EQ((Common::StringArray{ "T152", "T78" }), said());
	EXPECT_EQ(25, z()._roomManager->_currentRoom);
	EXPECT_EQ(145, z()._ormund._x);
	EXPECT_EQ(312, z()._ormund._y);
}

TEST_F(ZandoriSequences, TheJourneyEndsOnTheMapWithTheFourItems) {
	state().addInventoryItem(75);
	state().addInventoryItem(3);
	state()._selectedItem = 3;
	z().dialogActionTrigger(279, 20, 1);
	EXPECT_EQ(21, z()._roomManager->_currentRoom);
	EXPECT_EQ(1, state().getFlag(12));
	EXPECT_EQ((Common::Array<byte>{ 17, 64, 24, 59 }), state()._inventory);
	EXPECT_EQ(-1, state()._selectedItem);
	EXPECT_EQ(575, z()._ormund._x);
	EXPECT_EQ(210, z()._ormund._y);
	ASSERT_FALSE(cd->plays.empty());
	bool track26 = false;
	for (const FakeAudioCDManager::PlayCall &p : cd->plays)
		track26 |= p.track == 26 && p.numLoops == 1;
	EXPECT_TRUE(track26);
}

TEST_F(ZandoriSequences, TheBrickBreaksTheShopWindowForTheNextVisit) {
	enter(3);
	state().addInventoryItem(4);
	HotSpot window = *z()._roomManager->findHotspotByExtra(294);
	z().useBrickWithWindow(4, window);
	EXPECT_EQ((Common::StringArray{ "T13", "T14", "T15" }), said());
	EXPECT_EQ(1, state().getFlag(44));
	EXPECT_EQ(1, state().getFlag(46));
	EXPECT_TRUE(state()._inventory.empty());
	EXPECT_TRUE(live(11));
	EXPECT_TRUE(recorded(11, 3));
	EXPECT_FALSE(live(9));
	EXPECT_FALSE(live(10));
	EXPECT_TRUE(recorded(9, 3));
	EXPECT_TRUE(recorded(10, 3));
	EXPECT_EQ(0, z()._roomManager->findHotspotByExtra(294)->_isEnabled);
	EXPECT_EQ(0, z()._roomManager->findHotspotByExtra(295)->_isEnabled);
	// Sprite 5 shows only from the next visit on.
	EXPECT_EQ(100, sprite(5)._zOrder);
	ASSERT_EQ(1u, state()._roomSpriteChanges[3].size());
	EXPECT_EQ(5, state()._roomSpriteChanges[3][0]._spriteIndex);
	EXPECT_TRUE(z()._inputLocked);
	EXPECT_EQ(kOrmundWalking, z()._ormund._animState);
	// The brick starts its flight at (420, 241) in front of everything.
	EXPECT_EQ(420, sprite(7)._x);
	EXPECT_EQ(10, sprite(7)._zOrder);
	enter(3);
	EXPECT_TRUE(live(9));
	EXPECT_TRUE(live(10));
	EXPECT_TRUE(live(11));
}

TEST_F(ZandoriSequences, TheAmuletWakesTheStatueOnce) {
	enter(3);
	state().addInventoryItem(7);
	HotSpot statue = *z()._roomManager->findHotspotByExtra(353);
	z().useAmuletWithStatue(7, statue);
	EXPECT_EQ(Common::StringArray{ "T40" }, said());
	EXPECT_TRUE(live(24));
	EXPECT_TRUE(state()._inventory.empty());
	EXPECT_EQ(1, state().getCurrentRoot(7, 0));
	EXPECT_EQ(kDirRight, z()._ormund._direction);
	state().addInventoryItem(7);
	z().useAmuletWithStatue(7, statue);
	EXPECT_TRUE(said().empty());
	EXPECT_EQ((Common::Array<byte>{ 7 }), state()._inventory);
}

TEST_F(ZandoriSequences, TheStatuesColoursFadeOverEightDrawnFramesEitherWay) {
	enter(3);
	Engine::resetQuitState();
	host.quitAfterFrame((int32)host.frameCount() + 2000);
	const byte before = z()._roomManager->_roomPalette[600];
	struct Case {
		bool reverse;
		byte first, last; // the 8-bit components of the indices at the end
	};
	const Case cases[] = { { false, 200, 200 }, { true, 40, 40 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.reverse);
		z().animateStatuePaletteFade(c.reverse);
		ASSERT_FALSE(z().shouldQuit());
		const Common::Array<byte> pal = host.palette();
		EXPECT_EQ(c.first, pal[200 * 3]);
		EXPECT_EQ(c.last, pal[215 * 3 + 2]);
		// The entries beside the list keep the room's colours, and the room keeps its palette.
		EXPECT_EQ(3 * 4, pal[199 * 3]);
		EXPECT_EQ(3 * 4, pal[216 * 3]);
		EXPECT_EQ(before, z()._roomManager->_roomPalette[600]);
	}
	// The conversation code 267 plays it reversed and gives the secret code.
	z().dialogActionTrigger(267, 7, 1);
	EXPECT_EQ(40, host.palette()[207 * 3 + 1]);
	EXPECT_TRUE(state().hasInventoryItem(8));
	EXPECT_EQ(2, state().getCurrentRoot(7, 0));
}

TEST_F(ZandoriSequences, TheMatchesLightRoomTwentyEight) {
	enter(28);
	HotSpot *matches = z()._roomManager->findHotspotByExtra(472);
	ASSERT_NE(nullptr, matches);
	z().pickUpMatches(*matches);
	EXPECT_EQ(1, state().getFlag(14));
	EXPECT_EQ(0, matches->_isEnabled);
	EXPECT_EQ(7 * 4, z()._roomManager->_roomPalette[7 * 3 + 1]);
	struct Move {
		int16 extra, x, y;
	};
	const Move moves[] = { { 87, 415, 171 }, { 88, 305, 217 }, { 89, 201, 239 }, { 112, 261, 259 } };
	for (const Move &m : moves) {
		const HotSpot *h = z()._roomManager->findHotspotByExtra(m.extra);
		ASSERT_NE(nullptr, h);
		EXPECT_EQ(m.x, h->_x);
		EXPECT_EQ(m.y, h->_y);
	}
	// They stay where the light shows them.
	enter(28);
	EXPECT_EQ(415, z()._roomManager->findHotspotByExtra(87)->_x);
	EXPECT_EQ(0, z()._roomManager->findHotspotByExtra(472)->_isEnabled);
}

TEST_F(ZandoriSequences, TheRiverCarriesHimAwayUnlessTheRoomIsLit) {
	HotSpot river;
	state().addInventoryItem(76);
	state().setFlag(14, 1);
	z().usePumpkinWithRiver(76, river);
	EXPECT_TRUE(said().empty());
	EXPECT_EQ((Common::Array<byte>{ 86 }), state()._inventory);
	EXPECT_EQ(0, z()._roomManager->_currentRoom);

	state().setFlag(14, 0);
	state().setFlag(48, 2);
	state().clearInventory();
	state().addInventoryItem(76);
	z().usePumpkinWithRiver(76, river);
	EXPECT_EQ((Common::StringArray{ "T175", "T76", "T77" }), said());
	EXPECT_EQ(3, state().getFlag(48));
	EXPECT_EQ((Common::Array<byte>{ 86 }), state()._inventory);
	EXPECT_EQ(28, z()._roomManager->_currentRoom);
	EXPECT_EQ(300, z()._ormund._x);
	EXPECT_EQ(238, z()._ormund._y);
	EXPECT_EQ(kOrmundIdle, z()._ormund._animState);
	bool track27 = false;
	for (const FakeAudioCDManager::PlayCall &p : cd->plays)
		track27 |= p.track == 27;
	EXPECT_TRUE(track27);
}

TEST_F(ZandoriSequences, ThePoolsFourSpritesTakeTheirPicturesFromOneStrip) {
	enter(29);
	HotSpot pool;
	const int16 x3 = sprite(3)._x, y3 = sprite(3)._y;
	z().swimmingPoolCutscene(pool);
	EXPECT_EQ(1, state().getFlag(28));
	EXPECT_EQ(0, state().getFlag(29));
	struct Expect {
		int sprite, dx, dy, w, h, frames;
		uint16 movement;
		byte value;
	};
	const Expect expects[] = {
		{ 3, 3, -17, 93, 88, 9, 767, 60 },
		{ 4, 1, 0, 68, 31, 7, 0, 61 },
		{ 5, -14, -18, 79, 95, 9, 0, 62 },
		{ 6, -1, -8, 54, 42, 8, 0, 63 },
	};
	for (const Expect &e : expects) {
		SCOPED_TRACE(e.sprite);
		const Sprite &s = sprite(e.sprite);
		EXPECT_EQ(e.w, s._w);
		EXPECT_EQ(e.h, s._h);
		EXPECT_EQ(1, s._hideAfterLastAnim);
		const Anim &a = s._anims[0];
		EXPECT_EQ(e.frames, a._numFrames);
		EXPECT_EQ(e.movement, a._movementFlags);
		ASSERT_EQ((uint32)e.frames, a._frames.size());
		ASSERT_EQ((uint32)(e.w * e.h), a._frames.back().size());
		EXPECT_EQ(e.value, a._frames[0][0]);
		EXPECT_EQ(e.value, a._frames.back().back());
	}
	EXPECT_EQ(x3 + 3, sprite(3)._x);
	EXPECT_EQ(y3 - 17, sprite(3)._y);
	bool track28 = false;
	for (const FakeAudioCDManager::PlayCall &p : cd->plays)
		track28 |= p.track == 28;
	EXPECT_TRUE(track28);
}

// Per presented frame: the frame clock's count, the title's white, the colours of figures 0
// and 2, the credits' red.
struct EndingSamples {
	struct Sample {
		uint32 tick;
		bool title, credits;
		uint32 figure0, figure2;
	};
	ZandoriEngine *engine = nullptr;
	Common::Array<Sample> samples;
	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		EndingSamples *self = (EndingSamples *)refCon;
		const Backends::RGBFrame &f = system.lastFrame();
		Sample s;
		s.tick = self->engine->_chrono->getFrameCount();
		s.title = s.credits = false;
		for (int y = 180; y < 240 && !s.title; y++)
			for (int x = 100; x < 540 && !s.title; x++)
				s.title = f.pixel(x, y) == 0xFCFCFC;
		for (int y = 164; y < 216 && !s.credits; y++)
			for (int x = 0; x < 640 && !s.credits; x++)
				s.credits = f.pixel(x, y) == 0xFC0000;
		s.figure0 = f.pixel(430, 395);
		s.figure2 = f.pixel(175, 242);
		self->samples.push_back(s);
	}
};

uint32 endingColour(int entry) {
	const uint32 c = (uint32)(entry - 60) * 4;
	return c << 16 | c << 8;
}

TEST_F(ZandoriSequences, TheEndingShowsItsFiguresAndTitleUntilAKeyThenTheCreditsEndTheGame) {
	enter(2);
	Engine::resetQuitState();
	EndingSamples rec;
	rec.engine = &z();
	host.system().setFrameHook(&EndingSamples::hook, &rec);
	const int32 f = (int32)host.frameCount();
	ASSERT_TRUE(host.loadEventScript(Common::String::format("f%d click 320 200\n", f + 100)));
	host.keyAfterFrame(f + 1300, 97);
	host.keyAfterFrame(f + 1500, 98);
	host.quitAfterFrame(f + 4000);
	z().endingScene();
	EXPECT_TRUE(z().shouldQuit());
	ASSERT_GT(rec.samples.size(), 1300u);

	// Every frame the clock makes due is drawn: its count tells the drawn frames apart.
	uint first = 0;
	while (first < rec.samples.size() && rec.samples[first].figure0 == 0)
		first++;
	ASSERT_LT(first, 100u);
	const uint32 t0 = rec.samples[first].tick;
	int titleOn = -1, titleOff = -1, secondPicture = -1, clickFrame = -1, switches = 0;
	bool thirdPicture = false, heldAgain = false;
	for (uint i = first; i < 1300 && i < rec.samples.size(); i++) {
		const EndingSamples::Sample &s = rec.samples[i];
		const int t = (int)(s.tick - t0);
		if (i > first && s.figure0 != rec.samples[i - 1].figure0) {
			// Figure 0 changes its picture every second drawn frame.
			EXPECT_EQ(0, t % 2) << t;
			switches++;
		}
		if (i == 100)
			clickFrame = t;
		if (s.title && titleOn < 0)
			titleOn = t;
		if (!s.title && titleOn >= 0 && titleOff < 0)
			titleOff = t;
		if (s.figure2 == endingColour(91) && secondPicture < 0)
			secondPicture = t;
		thirdPicture |= s.figure2 == endingColour(92);
		heldAgain |= thirdPicture && s.figure2 == endingColour(90);
	}
	EXPECT_GT(switches, 70);
	EXPECT_EQ(endingColour(90), rec.samples[first].figure2);
	EXPECT_EQ(endingColour(70), rec.samples[first].figure0);
	// Drawn frame 21 shows the title first, drawn frame 150 no more.
	EXPECT_EQ(21, titleOn);
	EXPECT_EQ(150, titleOff);
	// Figure 2 holds its first picture for 17 drawn frames, shows its second on frame 18.
	EXPECT_EQ(18, secondPicture);
	EXPECT_TRUE(thirdPicture);
	EXPECT_TRUE(heldAgain);
	// The click did not end the picture.
	EXPECT_LT(clickFrame, titleOff);

	// Then the credits over room 22 in their colour, until the second key ends the game.
	bool creditsShown = false;
	for (uint i = 1300; i < rec.samples.size(); i++)
		creditsShown |= rec.samples[i].credits;
	EXPECT_TRUE(creditsShown);
	EXPECT_LT(rec.samples.size(), 1600u);
	EXPECT_EQ(22, z()._roomManager->_currentRoom);
	EXPECT_EQ(kOrmundHidden, z()._ormund._animState);
	EXPECT_TRUE(z()._inputLocked);
	EXPECT_TRUE(z()._ambientSoundsMuted);
	bool track3 = false;
	for (const FakeAudioCDManager::PlayCall &p : cd->plays)
		track3 |= p.track == 3 && p.numLoops != 1;
	EXPECT_TRUE(track3);
}

TEST_F(ZandoriSequences, TheCollapsePlayedFrameByFrame) {
	enter(35);
	Engine::resetQuitState();
	host.quitAfterFrame((int32)host.frameCount() + 5000);
	state().setFlag(22, 1);
	state().setFlag(23, 1);
	z()._ormund._x = 500;
	z()._ormund._y = 300;
	enter(36);
	ASSERT_FALSE(z().shouldQuit());
	EXPECT_EQ((Common::StringArray{ "T80", "T104", "T105" }), said());
	// The ceiling's last picture stays in the room's picture where it fell.
	EXPECT_EQ(46, *(const byte *)z()._background.getBasePtr(251, 151));
	EXPECT_EQ(36, *(const byte *)z()._background.getBasePtr(245, 185));
	// The guard went right past 338, down past 205, then left to 307.
	const Sprite &guard = sprite(0);
	EXPECT_LE(guard._x, 307);
	EXPECT_GT(guard._x, 303);
	EXPECT_GT(guard._y, 205);
	EXPECT_EQ(0, guard._anims[0]._movementFlags);
	EXPECT_EQ(603, z()._ormund._x);
	EXPECT_EQ(212, z()._ormund._y);
}

// A scene that waits for the guard of room 36 to walk somewhere stops waiting when he is hidden
// (a saved game that hid him before his scene, or an animation that hides him on its last
// picture): a hidden sprite is not drawn and does not move, and the game would wait for the quit.
TEST_F(ZandoriSequences, AHiddenGuardIsNotWaitedForToWalk) {
	struct Case {
		const char *what;
		bool hideAtOnce; // else he hides at the end of his animation
		void (*scene)(ZandoriEngine &);
	};
	const Case cases[] = {
		{ "the third water", true,
		  [](ZandoriEngine &z) {
			  z._gameState->setFlag(21, 2);
			  z._gameState->addInventoryItem(77);
			  HotSpot h;
			  z.giveWaterToGuard(77, h);
		  } },
		{ "conversation code 297", true, [](ZandoriEngine &z) { z.dialogActionTrigger(297, 36, 0); } },
		{ "the collapse", false, [](ZandoriEngine &z) { z.pyramidCollapse(); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		enter(36);
		Engine::resetQuitState();
		host.quitAfterFrame((int32)host.frameCount() + 3000);
		Sprite &guard = sprite(0);
		if (c.hideAtOnce) {
			guard._zOrder = 255;
		} else {
			guard._hideAfterLastAnim = 1;
			guard._anims[0]._loopCount = 1;
		}
		c.scene(z());
		EXPECT_FALSE(z().shouldQuit());
		EXPECT_EQ(255, sprite(0)._zOrder);
	}
}

// The pool's scene waits for the diver (sprite 3 of room 29) to hide at the end of his dive; a
// diver the room gives no animations never dives nor hides, and is not waited for.
TEST_F(ZandoriSequences, ADiverWithoutAnimationsIsNotWaitedFor) {
	enter(29);
	Engine::resetQuitState();
	host.quitAfterFrame((int32)host.frameCount() + 3000);
	sprite(3)._anims.clear();
	HotSpot pool;
	z().swimmingPoolCutscene(pool);
	EXPECT_FALSE(z().shouldQuit());
	EXPECT_EQ(1, state().getFlag(28));
}

TEST_F(ZandoriSequences, TheDogPlayedFrameByFrame) {
	enter(19);
	Engine::resetQuitState();
	host.quitAfterFrame((int32)host.frameCount() + 3000);
	z()._ormund._x = 120;
	z()._ormund._y = 300;
	z().maybeHaveDogPee();
	ASSERT_FALSE(z().shouldQuit());
	EXPECT_EQ(Common::StringArray{ "T111" }, said());
	// Back on its resting frames (the line he said animated it on from frame 0).
	EXPECT_EQ(9, sprite(2)._anims[0]._numFrames);
	EXPECT_LT(sprite(2)._anims[0]._curFrame, 9);
	// He walks off to x 152 as the game goes on.
	for (int i = 0; i < 300 && z()._ormund._animState == kOrmundWalking; i++)
		z().gameLoop();
	EXPECT_EQ(152, z()._ormund._x);
}

struct CreditsSamples {
	ZandoriEngine *engine = nullptr;
	// The drawn frames that showed the page's text, by room.
	Common::HashMap<int, Common::Array<uint32> > ticks;
	int firstTextRow = -1;
	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		CreditsSamples *self = (CreditsSamples *)refCon;
		const Backends::RGBFrame &f = system.lastFrame();
		for (int y = 0; y < 400; y++) {
			for (int x = 0; x < 640; x++) {
				if (f.pixel(x, y) != 0xFC0000)
					continue;
				if (self->firstTextRow < 0)
					self->firstTextRow = y;
				Common::Array<uint32> &t = self->ticks[self->engine->_roomManager->_currentRoom];
				const uint32 tick = self->engine->_chrono->getFrameCount();
				if (t.empty() || t.back() != tick)
					t.push_back(tick);
				return;
			}
		}
	}
};

TEST_F(ZandoriSequences, EachCreditsPageStaysFortyFiveDrawnFramesOverItsRoom) {
	Engine::resetQuitState();
	CreditsSamples rec;
	rec.engine = &z();
	host.system().setFrameHook(&CreditsSamples::hook, &rec);
	host.keyAfterFrame((int32)host.frameCount() + 600, 97);
	host.quitAfterFrame((int32)host.frameCount() + 3000);
	z().credits();
	EXPECT_TRUE(z().shouldQuit());
	// Pages 0 and 1 over rooms 22 and 27, then the key in page 2 over room 36.
	ASSERT_EQ(45u, rec.ticks[22].size());
	ASSERT_EQ(45u, rec.ticks[27].size());
	EXPECT_FALSE(rec.ticks[36].empty());
	EXPECT_LT(rec.ticks[36].size(), 45u);
	// Two lines of 25 rows, centred 10 rows above the middle at row 164; the glyphs' outline
	// takes their first row.
	EXPECT_EQ(165, rec.firstTextRow);
}

// The key that ends the ending picture is held a moment: the window's repeats of it are no new
// key, and the credits that follow show (a key pressed in them ends the game at once).
TEST_F(ZandoriSequences, AKeyHeldPastTheEndingPictureLeavesTheCreditsToShow) {
	enter(2);
	Engine::resetQuitState();
	CreditsSamples rec;
	rec.engine = &z();
	host.system().setFrameHook(&CreditsSamples::hook, &rec);
	const int32 f = (int32)host.frameCount();
	ASSERT_TRUE(host.loadEventScript(Common::String::format(
	    "f%d keydown 97\nf%d keyrepeat 97\nf%d keyrepeat 97\nf%d keyup 97\nf%d quit\n", f + 200, f + 230, f + 260,
	    f + 280, f + 2000)));
	z().endingScene();
	EXPECT_TRUE(z().shouldQuit());
	EXPECT_EQ(45u, rec.ticks[22].size());
	EXPECT_EQ(45u, rec.ticks[27].size());
}

struct BeamSamples {
	bool remapped = false;
	uint32 frames = 0;
	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		BeamSamples *self = (BeamSamples *)refCon;
		// The first beam starts at (57, 176); entry 99 of room 47 is (35 x 4, 0, 0).
		self->remapped |= system.lastFrame().pixel(57, 176) == (uint32)(35 * 4) << 16;
		self->frames++;
	}
};

TEST_F(ZandoriSequences, TheBeamCarriesHimToThePrincessAndTheEnding) {
	enter(47);
	Engine::resetQuitState();
	BeamSamples rec;
	host.system().setFrameHook(&BeamSamples::hook, &rec);
	const int32 f = (int32)host.frameCount();
	host.keyAfterFrame(f + 1500, 97);
	host.keyAfterFrame(f + 1700, 98);
	host.quitAfterFrame(f + 5000);
	z().performActionTrigger(375);
	EXPECT_TRUE(rec.remapped);
	EXPECT_LT(rec.frames, 4000u);
	static const int kStickers[] = { 113, 114, 110, 111, 112, 115 };
	for (int st : kStickers)
		EXPECT_TRUE(recorded(st, 47)) << st;
	const Common::StringArray texts = said();
	ASSERT_EQ(3u, texts.size());
	EXPECT_EQ((Common::StringArray{ "T136", "T95", "T96" }), texts);
	EXPECT_EQ(1, state().getFlag(42));
	EXPECT_EQ(1, state().getCurrentRoot(48, 0));
	// Room 48 with flag 42 plays the ending, whose credits end the game.
	EXPECT_TRUE(z().shouldQuit());
	EXPECT_EQ(kOrmundHidden, z()._ormund._animState);
}

TEST(ZandoriRemapLine, EveryPointOfTheLineInsideTheScreenIsRemapped) {
	struct Case {
		int x0, y0, x1, y1;
		Common::Array<Common::Point> points; // the line's points inside the screen
	};
	const Case cases[] = {
		{ 10, 10, 13, 10, { { 10, 10 }, { 11, 10 }, { 12, 10 }, { 13, 10 } } },
		{ 5, 5, 5, 5, { { 5, 5 } } },
		{ 3, 3, 0, 0, { { 3, 3 }, { 2, 2 }, { 1, 1 }, { 0, 0 } } },
		{ 0, 0, 2, 4, { { 0, 0 }, { 1, 1 }, { 1, 2 }, { 2, 3 }, { 2, 4 } } },
		{ -2, -2, 1, 1, { { 0, 0 }, { 1, 1 } } },
		{ 638, 399, 641, 399, { { 638, 399 }, { 639, 399 } } },
	};
	byte table[256];
	for (int i = 0; i < 256; i++)
		table[i] = (byte)(i + 100);
	for (const Case &c : cases) {
		SCOPED_TRACE(Common::String::format("(%d, %d) to (%d, %d)", c.x0, c.y0, c.x1, c.y1).c_str());
		ByteBuffer pixels(640 * 400, 7);
		remapLine(pixels.data(), c.x0, c.y0, c.x1, c.y1, table);
		int changed = 0;
		for (byte p : pixels)
			changed += p != 7;
		EXPECT_EQ((int)c.points.size(), changed);
		for (const Common::Point &p : c.points)
			EXPECT_EQ(107, pixels[p.y * 640 + p.x]) << p.x << "," << p.y;
	}
	// A pixel crossed twice is remapped twice, through its own value each time.
	ByteBuffer pixels(640 * 400, 7);
	remapLine(pixels.data(), 0, 0, 3, 0, table);
	remapLine(pixels.data(), 3, 0, 3, 3, table);
	EXPECT_EQ(207, pixels[3]);
}

} // End of anonymous namespace
