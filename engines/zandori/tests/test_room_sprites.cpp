// Room sprites and their animations, the unified hot-spot list, passer-by walks and talking
// heads.

#include <gtest/gtest.h>

#include "common/memstream.h"

#include "fixtures/room_fixture.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

// Checks how the room manager turns a room's metadata and pixel bytes into sprites, hot spots,
// passer-by walks and talking heads. The helper here makes a sprite definition whose numbers
// encode their place: animation k gets loop count k + 1 and delay k + 2, and its frame f is filled
// with value + k * 10 + f. A second helper joins the definitions into the two blocks the loader
// reads and runs it for a given room number. The tests then read the manager's public arrays,
// which each further load refills, so one fixture can serve several rooms in turn.
SpriteDef sprite(uint8 w, uint8 h, int anims, uint8 frames, byte value) {
	SpriteDef s;
	s.w = w;
	s.h = h;
	s.numAnims = (uint8)anims;
	for (int k = 0; k < anims; k++) {
		s.frames[k] = frames;
		s.loops[k] = (uint8)(k + 1);
		s.delays[k] = (uint8)(k + 2);
		s.moves[k] = (uint16)(0x100 * k + 0x1F);
	}
	// Frames go out animation by animation with nothing between them, so a frame is found only by
	// its position. For sprite(2, 3, 2, 2, 10) the fills are 10, 11, 20 and 21, six bytes each.
	for (int k = 0; k < anims; k++)
		for (int f = 0; f < frames; f++)
			Testing::appendAll(s.pixels, filled((uint32)w * h, (byte)(value + k * 10 + f)));
	return s;
}

void loadSprites(RoomFixture &f, const RoomDef &room, int roomNumber) {
	// Set before the load, because the room number selects the recorded sprite changes and the
	// special rules of rooms 36 and 41.
	f.rooms->_currentRoom = (uint8)roomNumber;
	ByteBuffer pixels;
	for (const SpriteDef &s : room.sprites)
		Testing::appendAll(pixels, s.pixels);
	const ByteBuffer meta = metadataBlock(room);
	f.rooms->loadRoomAnimations(pixels.data(), pixels.size(), meta.data(), meta.size());
}

TEST(ZandoriSprites, BuildsSpritesAnimationsAndFrames) {
	RoomFixture f;
	f.load(0);
	ASSERT_EQ(1u, f.rooms->_currentRoomAnims.size());
	// This reference is not used after loadSprites() below, which refills the array it points
	// into.
	const Sprite &s = f.rooms->_currentRoomAnims[0];
	EXPECT_EQ(300, s._x);
	EXPECT_EQ(150, s._y);
	EXPECT_EQ(20, s._w);
	EXPECT_EQ(30, s._h);
	EXPECT_EQ(10, s._zOrder);
	ASSERT_EQ(1, s._numAnims);
	ASSERT_EQ(2, s._anims[0]._numFrames);
	EXPECT_EQ(2, s._anims[0]._frameDelay);
	EXPECT_EQ(filled(600, 50), s._anims[0]._frames[0]);
	EXPECT_EQ(filled(600, 51), s._anims[0]._frames[1]);

	RoomDef room;
	room.sprites.push_back(sprite(2, 3, 2, 2, 10));
	room.sprites.push_back(sprite(4, 1, 1, 3, 100));
	room.sprites[1].actionMask = 0x10;
	room.sprites[1].zOrder = 7;
	room.sprites[1].extra = -5;
	room.sprites[1].hotspotDisabled = true;
	room.sprites[1].hideAfterLastAnim = true;
	loadSprites(f, room, 2);
	ASSERT_EQ(2u, f.rooms->_currentRoomAnims.size());
	const Sprite &a = f.rooms->_currentRoomAnims[0];
	ASSERT_EQ(2u, a._anims.size());
	EXPECT_EQ(filled(6, 21), a._anims[1]._frames[1]);
	EXPECT_EQ(2, a._anims[1]._loopCount);
	EXPECT_EQ(3, a._anims[1]._frameDelay);
	EXPECT_EQ(0x11F, a._anims[1]._movementFlags);
	const Sprite &b = f.rooms->_currentRoomAnims[1];
	// Third frame of the second sprite: 100 + 2. It comes out right only if the first sprite's 4
	// frames of 6 bytes were all consumed before it.
	EXPECT_EQ(filled(4, 102), b._anims[0]._frames[2]);
	// Talker numbers count talkers, not sprites: this is sprite 1, yet the first with 0x10 in its
	// action mask, so it gets 0.
	EXPECT_EQ(0, b._talkerIndex);
	EXPECT_EQ(1, b._isHotspotDisabled);
	EXPECT_EQ(1, b._hideAfterLastAnim);
	EXPECT_EQ(-5, b._extra);

	Common::Array<HotSpot> statics(3);
	for (int i = 0; i < 3; i++)
		statics[i]._innerIndex = (uint8)i;
	// Sprites come first, then the static spots. _index is renumbered over the whole list while
	// _innerIndex keeps the place in the source list, so entry 4 is static spot 2.
	const Common::Array<HotSpot> all = f.rooms->unifyHotspots(f.rooms->_currentRoomAnims, statics);
	ASSERT_EQ(5u, all.size());
	for (int i = 0; i < 5; i++)
		EXPECT_EQ(i, all[i]._index);
	EXPECT_EQ(0, all[1]._isEnabled);
	EXPECT_EQ(1, all[1]._isSprite);
	EXPECT_EQ(7, all[1]._zOrder);
	EXPECT_EQ(4, all[1]._w);
	EXPECT_EQ(2, all[4]._innerIndex);
	EXPECT_EQ(0, all[4]._isSprite);
}

TEST(ZandoriSprites, RecordRules) {
	RoomFixture f;
	// Byte 5 = 2: no sprites.
	RoomDef none;
	loadSprites(f, none, 2);
	EXPECT_TRUE(f.rooms->_currentRoomAnims.empty());

	// A record with no animations ends the list.
	RoomDef stop;
	stop.sprites.push_back(sprite(2, 2, 1, 1, 1));
	stop.sprites.push_back(sprite(2, 2, 0, 0, 1));
	// A valid record after the empty one: a count of 1 shows that loading stops there rather than
	// skipping a record.
	stop.sprites.push_back(sprite(2, 2, 1, 1, 1));
	loadSprites(f, stop, 2);
	EXPECT_EQ(1u, f.rooms->_currentRoomAnims.size());

	// Talkers are numbered in order.
	RoomDef talkers;
	for (int i = 0; i < 4; i++) {
		talkers.sprites.push_back(sprite(1, 1, 1, 1, 1));
		// Sprites 0, 2 and 3 talk and sprite 1 does not, so sprite 3 gets talker number 2.
		talkers.sprites[i].actionMask = i == 1 ? 0 : 0x10;
	}
	loadSprites(f, talkers, 2);
	ASSERT_EQ(4u, f.rooms->_currentRoomAnims.size());
	EXPECT_EQ(2, f.rooms->_currentRoomAnims[3]._talkerIndex);

	// A recorded sprite change hides sprite 4 but keeps it loaded.
	RoomDef five;
	for (int i = 0; i < 5; i++)
		five.sprites.push_back(sprite(1, 1, 1, 1, 1));
	f.state->_roomSpriteChanges[2].push_back(SpriteChange{ 2, 4, 255 });
	loadSprites(f, five, 2);
	ASSERT_EQ(5u, f.rooms->_currentRoomAnims.size());
	EXPECT_EQ(255, f.rooms->_currentRoomAnims[4]._zOrder);
	EXPECT_EQ(0, f.rooms->_currentRoomAnims[3]._zOrder);

	// Room 41, sprite 1: three frames whatever the record says.
	RoomDef r41;
	r41.sprites.push_back(sprite(1, 1, 1, 1, 1));
	r41.sprites.push_back(sprite(1, 1, 1, 3, 1));
	// Lowered after the pixels were built, so the data still holds the three frames the room's
	// rule reads.
	r41.sprites[1].frames[0] = 1;
	loadSprites(f, r41, 41);
	EXPECT_EQ(3, f.rooms->_currentRoomAnims[1]._anims[0]._numFrames);

	// Room 36, sprite 0: one frame shown, the pixels of all its frames passed over.
	RoomDef r36;
	r36.sprites.push_back(sprite(1, 1, 1, 4, 10));
	r36.sprites.push_back(sprite(1, 1, 1, 1, 90));
	loadSprites(f, r36, 36);
	EXPECT_EQ(1, f.rooms->_currentRoomAnims[0]._anims[0]._numFrames);
	// Sprite 0 owns the bytes 10 to 13. Passing over only its one shown frame would give sprite 1
	// the byte 11 instead of 90.
	EXPECT_EQ((ByteBuffer{ 90 }), f.rooms->_currentRoomAnims[1]._anims[0]._frames[0]);
}

TEST(ZandoriSprites, ShortPixelDataLeavesFramesEmpty) {
	RoomFixture f;
	RoomDef room;
	room.sprites.push_back(sprite(2, 2, 2, 2, 10));
	// 13 of 16 bytes remain: three whole frames and one byte of the fourth. The cut frame keeps
	// its entry but is empty, so frame indexes stay valid.
	room.sprites[0].pixels.resize(4 * 3 + 1); // the second animation's second frame is cut
	room.sprites.push_back(sprite(2, 2, 1, 1, 50));
	room.sprites[1].pixels.clear();
	loadSprites(f, room, 2);
	ASSERT_EQ(2u, f.rooms->_currentRoomAnims.size());
	const Sprite &a = f.rooms->_currentRoomAnims[0];
	EXPECT_EQ(filled(4, 20), a._anims[1]._frames[0]);
	EXPECT_TRUE(a._anims[1]._frames[1].empty());
	EXPECT_TRUE(f.rooms->_currentRoomAnims[1]._anims[0]._frames[0].empty());
}

// Sprite pixels that decode to far more than the room's sprites take (a block of 2 MB of 0xFF
// pairs) are decoded only as far as the sprites reach.
TEST(ZandoriSprites, PixelDataIsDecodedOnlyAsFarAsTheSpritesTake) {
	RoomFixture f;
	RoomDef room;
	room.sprites.push_back(sprite(20, 30, 2, 2, 50)); // 2 animations of 2 frames of 600 bytes
	room.sprites.push_back(sprite(4, 1, 1, 3, 100));  // 1 of 3 frames of 4 bytes
	room.sprites.push_back(sprite(4, 1, 0, 0, 100));  // no animations: the list ends
	room.sprites.push_back(sprite(9, 9, 1, 1, 100));
	const ByteBuffer meta = metadataBlock(room);
	f.rooms->_currentRoom = 0;
	// 2400 + 12 = 2412 bytes. The 9x9 sprite lies past the record that ends the list and adds
	// nothing.
	EXPECT_EQ(4u * 600 + 3 * 4, f.rooms->spritePixelBytes(meta.data(), meta.size()));
	f.rooms->_currentRoom = 41; // sprite 1's animations have 3 frames there, whatever the record says
	room.sprites[1].frames[0] = 1;
	// The block is built again because the frame count changed; the sum must still be 2412, as
	// room 41 counts three frames for sprite 1 where the record says one.
	const ByteBuffer meta41 = metadataBlock(room);
	EXPECT_EQ(4u * 600 + 3 * 4, f.rooms->spritePixelBytes(meta41.data(), meta41.size()));
	f.rooms->_currentRoom = 0;
	EXPECT_EQ(0u, f.rooms->spritePixelBytes(meta.data(), 50));

	// Room 0's file: the metadata and 2 MB of (255, 255) pairs as its sprite pixels.
	ByteBuffer file = filled(kRoomDirectorySize, 0);
	auto slot = [&](int n, const ByteBuffer &data) {
		// The slot's directory entry is 8 bytes, offset then size. The offset is the file's length
		// before the data is appended, so the append must come last.
		Testing::writeLE32(file, n * 8, file.size());
		Testing::writeLE32(file, n * 8 + 4, data.size());
		Testing::appendAll(file, data);
	};
	slot(kSlotMetadata, meta);
	slot(kSlotSpritePixels, filled(2 * 1024 * 1024, 0xFF));
	Common::MemoryReadStream s(file.data(), file.size());
	ByteBuffer pixels;
	f.rooms->loadAnimationPixelData(s, 0, meta.data(), meta.size(), pixels);
	EXPECT_EQ(filled(2412, 0xFF), pixels);
	// The size alone would not show a buffer that was filled far beyond the need and then trimmed;
	// its capacity does.
	EXPECT_LT(pixels.capacity(), 2u * 4096);

	f.rooms->loadRoomMetadata(s, 0);
	ASSERT_EQ(2u, f.rooms->_currentRoomAnims.size());
	// The last frame of each sprite is checked, since a limit set too low would leave these empty
	// first.
	EXPECT_EQ(filled(600, 0xFF), f.rooms->_currentRoomAnims[0]._anims[1]._frames[1]);
	EXPECT_EQ(filled(4, 0xFF), f.rooms->_currentRoomAnims[1]._anims[0]._frames[2]);
}

TEST(ZandoriSprites, PasserByWalks) {
	RoomFixture f;
	RoomDef room;
	for (int i = 0; i < 6; i++) {
		// Width, position and depth differ from sprite to sprite, so the numbers expected below
		// tell which sprite a walk took them from.
		room.sprites.push_back(sprite(10 + i, 5, 4, 1, 1));
		room.sprites[i].x = (int16)(100 * i);
		room.sprites[i].y = (int16)(10 * i);
		room.sprites[i].zOrder = (uint8)(20 + i);
	}
	loadSprites(f, room, 1);
	// The caller owns the returned walks. The room number is passed in, so the calls below for
	// rooms 9, 29 and 21 all work on the sprites loaded here.
	Common::ScopedPtr<RoomPasserBys> p(f.rooms->loadPasserByAnims(1));
	ASSERT_TRUE(p);
	EXPECT_EQ(1, p->_count);
	EXPECT_EQ(5, p->_anims[0]._spriteIndex);
	EXPECT_EQ(500, p->_anims[0]._startX);
	// Sprite 5 is 15 wide, so the target is 654, beyond the right edge of the 640-pixel picture.
	EXPECT_EQ(15 + 639, p->_anims[0]._target);
	EXPECT_EQ(8191u, p->_anims[0]._frameMask);
	EXPECT_EQ(1, p->_anims[0]._zOrder);

	p.reset(f.rooms->loadPasserByAnims(9));
	ASSERT_TRUE(p);
	EXPECT_EQ(2, p->_anims[0]._direction);
	EXPECT_EQ(40, p->_anims[0]._target);
	EXPECT_EQ(25, p->_anims[0]._zOrder);
	// Asking for room 9's walks also alters a loaded sprite. The fixture gave animation 3 the
	// flags 0x31F (799), now 992; its loop count of 4 equals the fixture's own 3 + 1, so only the
	// flags reveal the change.
	const Sprite &s2 = *f.rooms->findSpriteByIndex(2);
	EXPECT_EQ(4, s2._anims[3]._loopCount);
	EXPECT_EQ(992, s2._anims[3]._movementFlags);

	p.reset(f.rooms->loadPasserByAnims(29));
	ASSERT_TRUE(p);
	EXPECT_EQ(2, p->_count);
	// 300 and 13 are sprite 3's x and width, and 12 is sprite 2's width, which makes 301.
	EXPECT_EQ(300 + 13 - 12, p->_anims[0]._target);
	EXPECT_EQ(13 + 639, p->_anims[1]._target);
	EXPECT_EQ(100, p->_anims[1]._zOrder);

	p.reset(f.rooms->loadPasserByAnims(21));
	ASSERT_TRUE(p);
	EXPECT_EQ(-13, p->_anims[0]._target);

	// Null stands both for a room without walks and, below, for one whose walker is not loaded, so
	// a caller must test the result.
	EXPECT_FALSE(f.rooms->loadPasserByAnims(4));
	// A room whose walker is missing gets no walks.
	RoomDef small;
	small.sprites.push_back(sprite(1, 1, 1, 1, 1));
	loadSprites(f, small, 2);
	EXPECT_FALSE(f.rooms->loadPasserByAnims(2));
}

TEST(ZandoriSprites, TalkingHeads) {
	{
		RoomFixture f;
		f.rooms->loadRoomTalkingAnimations(0);
		TalkingAnims &t = f.rooms->_talkingAnims;
		EXPECT_EQ(-3, t._offsetXA);
		EXPECT_EQ(4, t._offsetYA);
		EXPECT_EQ(2, t._talkSkipFramesA);
		EXPECT_EQ(3, t._talkSkipFramesB);
		ASSERT_EQ(2u, t._framesA.size());
		EXPECT_EQ(filled(100, 61), t._framesA[1]);
		ASSERT_EQ(1, t._numFramesB);
		EXPECT_EQ(filled(64, 62), t._framesB[0]);

		// Room 1 has no heads: those of room 0 stay.
		f.rooms->loadRoomTalkingAnimations(1);
		EXPECT_EQ(2u, f.rooms->_talkingAnims._framesA.size());
	}

	// A head B that passes the decoded data loses its frames.
	WorldDef w = smallWorld();
	// Changed before the fixture is built, since the fixture takes the world in its constructor.
	w.rooms[0].talking.framesB = 2;
	{
		RoomFixture g(w);
		g.rooms->loadRoomTalkingAnimations(0);
		// Head B loses all its frames, including the first, which loaded when only one was
		// declared; head A is unaffected.
		EXPECT_EQ(0, g.rooms->_talkingAnims._numFramesB);
		EXPECT_TRUE(g.rooms->_talkingAnims._framesB.empty());
		EXPECT_EQ(2u, g.rooms->_talkingAnims._framesA.size());
	}

	w.omit.push_back("ORMUND.2");
	// Building the fixture works without the file. Its absence becomes a fatal error only when the
	// heads are loaded.
	RoomFixture h(w);
	EXPECT_TRUE(Testing::expectFatalError([&] { h.rooms->loadRoomTalkingAnimations(0); },
	                                      "RoomManager::loadRoomTalkingAnimations(): Couldnt find file ORMUND.2"));
}

} // End of anonymous namespace
