// Room sprites with their animations, the unified hot-spot list, passer-by walks and the
// talking heads of the talking-head file.

#include "zandori/room.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/textconsole.h"

#include "zandori/gamestate.h"

namespace Zandori {

namespace {

// For the rooms of street walkers, the sprite that walks.
const int32 kStreetWalkerIndices[17] = { -1, 5, 3, 6, -1, -1, -1, -1, 7, -1, -1, -1, -1, -1, 2, -1, 2 };

// The frames of animation k of sprite record r (sprite i of room): in room 41, sprite 1's
// animations show 3 frames whatever the record says.
int animationFrames(const byte *r, int room, int i, int k) {
	return room == 41 && i == 1 ? 3 : r[10 + k];
}

// The sprite records a metadata block holds, or -1 when they pass its end.
int spriteRecordCount(const byte *metadata, uint32 metadataSize) {
	// A block too short to hold the count byte has no sprites; this is kept apart from -1, which
	// means that the count was read but its records do not fit.
	if (metadataSize <= kMetaSpriteCount)
		return 0;
	// The stored byte is two higher than the number of records, so 7 means 5 sprites. The cast
	// keeps the result in a byte: a stored 1 wraps to 255, and the size check below then decides.
	const int count = (uint8)(metadata[kMetaSpriteCount] - 2);
	if ((uint64)kMetaSprites + (uint64)count * kSpriteRecordSize > metadataSize)
		return -1;
	return count;
}

} // End of anonymous namespace

// Adds up the frame bytes of the sprites so that the decoder knows how far to go. It has to follow
// the same rules as loadRoomAnimations: stop at the first record without animations, take at most
// four, and use animationFrames for the frame counts. A 10x20 sprite with animations of 3 and 4
// frames adds 200 * 7 = 1400 bytes. A count of -1 skips the loop and gives 0. The frame counts
// depend on _currentRoom, which must be set beforehand.
uint32 RoomManager::spritePixelBytes(const byte *metadata, uint32 metadataSize) const {
	const int count = spriteRecordCount(metadata, metadataSize);
	uint64 total = 0;
	for (int i = 0; i < count; i++) {
		const byte *r = metadata + kMetaSprites + i * kSpriteRecordSize;
		const uint32 frameSize = (uint32)r[4] * r[5];
		const int anims = MIN<int>(r[8], 4);
		if (anims == 0)
			break;
		for (int k = 0; k < anims; k++)
			total += (uint64)frameSize * animationFrames(r, _currentRoom, i, k);
	}
	// 255 sprites of the largest size would pass 32 bits, so the sum is kept in 64 and capped here
	// instead of wrapping to a small number.
	return (uint32)MIN<uint64>(total, 0xFFFFFFFFu);
}

// Leaves outPixels empty when the metadata asks for no pixels or the slot cannot be read;
// loadRoomAnimations then gives its sprites animations with empty frames.
void RoomManager::loadAnimationPixelData(Common::SeekableReadStream &file, uint32 base, const byte *metadata,
                                         uint32 metadataSize, ByteBuffer &outPixels) {
	outPixels.clear();
	const uint32 keep = spritePixelBytes(metadata, metadataSize);
	if (keep == 0)
		return;
	ByteBuffer raw;
	if (!readSlot(file, base, kSlotSpritePixels, raw))
		return;
	// Dividing the directory's position by its size gives the room number. Room 40's pixels are
	// stored uncompressed and are taken as they are.
	if (base / kRoomDirectorySize == 40)
		outPixels = raw;
	else
		rleDecompress(raw.data(), raw.size(), raw.size(), 0, keep, outPixels, true);
}

// Rebuilds _currentRoomAnims from the metadata records. The pixels carry no index of their own: p
// runs through them in record order, animation by animation, so each animation must move it by
// exactly its stored size or all later sprites are read from the wrong place.
void RoomManager::loadRoomAnimations(const byte *pixels, uint32 pixelSize, const byte *metadata, uint32 metadataSize) {
	_currentRoomAnims.clear();
	const Common::Array<SpriteChange> changes = state()._roomSpriteChanges[_currentRoom];
	const int count = spriteRecordCount(metadata, metadataSize);
	if (count < 0) {
		Common::fileWarning(metadataFile(kMetaSpriteCount), "%d sprites pass the end of room %d's metadata",
		        (uint8)(metadata[kMetaSpriteCount] - 2), _currentRoom);
		return;
	}
	uint64 p = 0;
	int talker = 0;
	for (int i = 0; i < count; i++) {
		const byte *r = metadata + kMetaSprites + i * kSpriteRecordSize;
		Sprite s;
		s._index = (uint8)i;
		s._x = (int16)READ_LE_UINT16(r);
		s._y = (int16)READ_LE_UINT16(r + 2);
		s._w = r[4];
		s._h = r[5];
		s._numAnims = r[8];
		s._curAnim = 0;
		s._zOrder = r[23];
		s._extra = (int16)READ_LE_UINT16(r + 32);
		s._actionMask = r[34];
		s._isHotspotDisabled = r[38] ? 1 : 0;
		s._hideAfterLastAnim = r[39] ? 1 : 0;
		s._isTalking = 0;
		// Talkers are numbered in record order, counting only sprites that have this bit.
		if (s._actionMask & 0x10)
			s._talkerIndex = (uint8)talker++;
		// A depth recorded in the game state replaces the one in the record; the first change for
		// a sprite wins.
		for (const SpriteChange &c : changes) {
			if (c._spriteIndex == i) {
				s._zOrder = c._zOrder;
				break;
			}
		}
		// A record without animations ends the list, even if the count promises more.
		if (s._numAnims == 0)
			break;
		// A sprite has at most four animations in its record.
		if (s._numAnims > 4)
			s._numAnims = 4;
		s._anims.resize(s._numAnims);
		for (int k = 0; k < s._numAnims; k++) {
			Anim &a = s._anims[k];
			a._numFrames = animationFrames(r, _currentRoom, i, k);
			a._loopCount = r[14 + k];
			a._frameDelay = r[18 + k];
			a._movementFlags = READ_LE_UINT16(r + 24 + 2 * k);
			// An animation without pixels keeps its place in the array, so the numbers of those
			// after it do not shift. Its size is zero, so p needs no step.
			if (s._w <= 0 || s._h <= 0 || a._numFrames <= 0) {
				a = Anim();
				continue;
			}
			const uint32 frameSize = (uint32)(s._w * s._h);
			a._frames.resize(a._numFrames);
			for (int f = 0; f < a._numFrames; f++) {
				// p stays at the animation's start during this loop, and f picks the frame. The
				// test comes before p is narrowed to 32 bits.
				if (p >= pixelSize) {
					debug("Pixel data offset out of bounds for sprite %d anim %d, offset %u, size %lu", i, k, (uint32)p,
					      (unsigned long)pixelSize);
					break;
				}
				// A frame cut short by the end of the data has no pixels.
				extractSingleFrame(pixels + p, pixelSize - (uint32)p, a._frames[f], f, s._w, s._h);
			}
			// The step uses the full frame count, so it must come before room 36's override: five
			// stored frames of 100 bytes move p by 500 although one is shown.
			p += (uint64)frameSize * a._numFrames;
			if (_currentRoom == 36 && i == 0)
				a._numFrames = 1;
		}
		_currentRoomAnims.push_back(std::move(s));
	}
}

uint32 RoomManager::hotSpotCount(const byte *metadata, uint32 metadataSize) {
	uint32 sprites = 0;
	const int count = spriteRecordCount(metadata, metadataSize);
	// The cast matters: compared as unsigned, a count of -1 would become huge and the loop would
	// read past the block.
	while ((int)sprites < count && metadata[kMetaSprites + sprites * kSpriteRecordSize + 8] != 0)
		sprites++;
	const byte own = metadataSize > kMetaHotSpotCount ? metadata[kMetaHotSpotCount] : 0;
	// Static hot spots count all together or not at all: if their records pass the end of the
	// block, none is counted.
	const bool fit = (uint64)kMetaHotSpots + (uint64)own * kHotSpotRecordSize <= metadataSize;
	return sprites + (fit ? own : 0);
}

// Sprites come first, then the static hot spots, and _index is the position in the joint list:
// after 3 sprites, the static ones start at 3. _innerIndex keeps a sprite's own number.
Common::Array<HotSpot> RoomManager::unifyHotspots(const Common::Array<Sprite> &sprites,
                                                  const Common::Array<HotSpot> &staticHotspots) const {
	Common::Array<HotSpot> all;
	for (uint32 i = 0; i < sprites.size(); i++) {
		const Sprite &s = sprites[i];
		HotSpot h;
		h._index = (uint8)i;
		h._innerIndex = s._index;
		h._x = s._x;
		h._y = s._y;
		h._w = s._w;
		h._h = s._h;
		h._actionMask = s._actionMask;
		h._extra = s._extra;
		h._isEnabled = s._isHotspotDisabled ? 0 : 1;
		h._isSprite = 1;
		h._zOrder = s._zOrder;
		all.push_back(h);
	}
	for (uint32 i = 0; i < staticHotspots.size(); i++) {
		HotSpot h = staticHotspots[i];
		h._index = (uint8)(sprites.size() + i);
		all.push_back(h);
	}
	return all;
}

// The caller owns the result, which is null for a room without walks. Starting points are copied
// from the sprites, so these must be loaded first.
RoomPasserBys *RoomManager::loadPasserByAnims(int room) {
	// Every walk names sprites of its room; a room whose sprites are missing gets no walks.
	auto s = [this](int n) { return findSpriteByIndex((uint8)n); };
	// The target is an x position for directions 0 (right) and 1 (left), and a y position for
	// direction 2.
	auto walk = [](const Sprite *sp, uint8 direction, int target, uint8 z, uint32 mask) {
		PasserByAnim a;
		a._frameMask = mask;
		a._startX = sp->_x;
		a._startY = sp->_y;
		a._target = (int16)target;
		a._direction = direction;
		a._spriteIndex = sp->_index;
		a._zOrder = z;
		return a;
	};
	Common::ScopedPtr<RoomPasserBys> p(new RoomPasserBys());
	p->_room = (uint8)room;
	switch (room) {
	case 1: case 2: case 3: case 8: case 14: case 16: {
		const Sprite *w = s(kStreetWalkerIndices[room]);
		if (!w)
			return nullptr;
		// The walk ends just past the right edge of the 640-pixel screen: a walker 40 wide stops
		// at x = 679.
		p->_anims[0] = walk(w, 0, w->_w + 639, 1, 8191);
		p->_count = 1;
		break;
	}
	case 9: {
		Sprite *w = s(2);
		const Sprite *t = s(4);
		// The loop below writes to four animations, so fewer would put it out of bounds.
		if (!w || !t || w->_anims.size() < 4)
			return nullptr;
		static const uint8 kLoops[4] = { 3, 1, 1, 4 };
		static const uint16 kMoves[4] = { 31, 1023, 31, 992 };
		for (int k = 0; k < 4; k++) {
			w->_anims[k]._loopCount = kLoops[k];
			w->_anims[k]._movementFlags = kMoves[k];
		}
		p->_anims[0] = walk(w, 2, t->_y, (uint8)(t->_zOrder + 1), 1023);
		p->_count = 1;
		break;
	}
	case 21: {
		const Sprite *w = s(3);
		if (!w)
			return nullptr;
		// At minus its own width the sprite is wholly off the left edge.
		p->_anims[0] = walk(w, 1, -w->_w, 1, 1023);
		p->_count = 1;
		break;
	}
	case 29: {
		const Sprite *a = s(2), *b = s(3);
		if (!a || !b)
			return nullptr;
		// This target lines up the right edges: with b at 300 and 50 wide, an a of width 30 stops
		// at 320.
		p->_anims[0] = walk(a, 1, b->_x + b->_w - a->_w, 100, 1023);
		p->_anims[1] = walk(b, 0, b->_w + 639, 100, 1023);
		p->_count = 2;
		break;
	}
	case 31: {
		const Sprite *w = s(2), *t = s(5);
		if (!w || !t)
			return nullptr;
		p->_anims[0] = walk(w, 0, t->_x, (uint8)(t->_zOrder + 1), 1023);
		p->_count = 1;
		break;
	}
	case 46: {
		const Sprite *a = s(2), *b = s(3), *c = s(0);
		if (!a || !b || !c)
			return nullptr;
		p->_anims[0] = walk(a, 0, b->_x, (uint8)(c->_zOrder + 1), 1023);
		p->_anims[1] = walk(b, 1, c->_x, (uint8)(c->_zOrder + 1), 1023);
		p->_count = 2;
		break;
	}
	case 47: {
		const Sprite *a = s(3), *b = s(4), *c = s(1);
		if (!a || !b || !c)
			return nullptr;
		// These two change places, each heading for the other's starting x.
		p->_anims[0] = walk(a, 0, b->_x, (uint8)(c->_zOrder + 1), 1023);
		p->_anims[1] = walk(b, 1, a->_x, (uint8)(c->_zOrder + 1), 1023);
		p->_count = 2;
		break;
	}
	case 50: {
		const Sprite *a = s(2), *b = s(3);
		if (!a || !b)
			return nullptr;
		p->_anims[0] = walk(a, 1, -a->_w, 1, 1023);
		p->_anims[1] = walk(b, 0, b->_w + 639, 1, 1023);
		p->_count = 2;
		break;
	}
	default:
		return nullptr;
	}
	return p.release();
}

void RoomManager::loadRoomTalkingAnimations(int room) {
	Common::File file;
	if (!file.open("ORMUND.2"))
		error("RoomManager::loadRoomTalkingAnimations(): Couldnt find file ORMUND.2");
	loadRoomTalkingAnimations(file, room);
}

// The records have a fixed size and are found by room number. A missing record or a zero data
// offset returns early and leaves _talkingAnims as it was; the new set is built in a local and
// moved in at the end.
void RoomManager::loadRoomTalkingAnimations(Common::SeekableReadStream &file, int room) {
	byte rec[kTalkingRecordSize];
	const int64 at = (int64)room * kTalkingRecordSize;
	if (at + kTalkingRecordSize > file.size() || !file.seek(at, SEEK_SET) ||
	    file.read(rec, kTalkingRecordSize) != kTalkingRecordSize)
		return;
	TalkingAnims t;
	t._dataOffset = READ_LE_UINT32(rec);
	if (t._dataOffset == 0)
		return;
	memcpy(t._unused4, rec + 4, 3);
	// Offsets are signed: a byte of 246 means -10.
	t._offsetXA = (int8)rec[7];
	t._offsetYA = (int8)rec[8];
	t._widthA = rec[9];
	t._heightA = rec[10];
	memcpy(t._unused11, rec + 11, 2);
	t._numFramesA = rec[13];
	memcpy(t._unused14, rec + 14, 4);
	t._talkSkipFramesA = rec[18];
	t._offsetXB = (int8)rec[19];
	t._offsetYB = (int8)rec[20];
	t._widthB = rec[21];
	t._heightB = rec[22];
	memcpy(t._unused23, rec + 23, 2);
	t._numFramesB = rec[25];
	memcpy(t._unused26, rec + 26, 4);
	t._talkSkipFramesB = rec[30];
	memcpy(t._unused31, rec + 31, 24);

	ByteBuffer decoded;
	const uint32 frameA = (uint32)t._widthA * t._heightA;
	// The block is decoded as far as both speakers' frames reach, and one byte more: the second
	// speaker's frames count only where bytes follow them.
	rleDecompressSingleBuda(file, t._dataOffset, decoded,
	                        frameA * t._numFramesA + (uint32)t._widthB * t._heightB * t._numFramesB + 1);
	t._framesA.resize(t._numFramesA);
	for (uint32 j = 0; j < t._numFramesA; j++)
		extractSingleFrame(decoded, t._framesA[j], j, t._widthA, t._heightA);
	if (t._numFramesB) {
		// The second speaker's frames follow the first's directly: after 2 frames of 10x10 they
		// start at 200.
		const uint32 startB = frameA * t._numFramesA;
		const uint32 frameB = (uint32)t._widthB * t._heightB;
		t._framesB.resize(t._numFramesB);
		for (uint32 j = 0; j < t._numFramesB; j++) {
			const uint64 start = startB + (uint64)j * frameB;
			// Equality fails too, since a byte must follow the frame. With three 10x5 frames from
			// 200 on, the last ends at 350, so 351 bytes are needed, just what was asked of the
			// decoder.
			if (start + frameB >= decoded.size()) {
				debug("Error: offset %d is beyond decompressed size %zu", (int)start, (size_t)decoded.size());
				// One missing frame drops all of the second speaker's frames, so the count and the
				// array stay in step.
				t._numFramesB = 0;
				t._framesB.clear();
				break;
			}
			extractSingleFrame(decoded.data() + startB, decoded.size() - startB, t._framesB[j], j, t._widthB, t._heightB);
		}
	}
	clearTalkingAnims();
	_talkingAnims = std::move(t);
}

// Frees the frames but keeps the sprites, whose _numAnims still holds the old count; go by the
// size of _anims after this call.
void RoomManager::clearAnims() {
	for (Sprite &s : _currentRoomAnims)
		s._anims.clear();
}

// Only the pixels go; sizes, offsets and frame counts stay in _talkingAnims.
void RoomManager::clearTalkingAnims() {
	_talkingAnims._framesA.clear();
	_talkingAnims._framesB.clear();
}

} // End of namespace Zandori
