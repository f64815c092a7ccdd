// The sequences the engine runs by itself, on a synthetic world of 55 rooms: the extras of a room
// just entered, the scene after the intro, the dog, the gods' fights with the spell book's
// judgement, the journey, the collapse, and the puzzle steps that play scenes of their own.
// Most cases run after the host has asked the game to quit, so that every waiting loop returns
// at once and only the steps' effects remain; the cases that need frames run the clock.

#include <gtest/gtest.h>

#include <stdio.h>

#include "audio/audiocd.h"
#include "common/config-manager.h"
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

	ByteBuffer texts;
	for (int i = 0; i < 200; i++) {
		appendText(texts, Common::String::format("T%d", i).c_str());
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
	// Neither flag: the wrong door, and the game starts over in room 0.
	state().addInventoryItem(5);
	state().setFlag(12, 1);
	enter(48);
	EXPECT_EQ((Common::StringArray{ "T95", "T96" }), said());
	EXPECT_EQ(0, z()._roomManager->_currentRoom);
	EXPECT_TRUE(state()._inventory.empty());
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
