#ifndef ZANDORI_RECORDS_H
#define ZANDORI_RECORDS_H

// The plain value records of a room and of the changes the story makes to rooms.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

#include "zandori/decoders.h"

namespace Zandori {

struct HotSpot {
	uint8 _index = 0;      // position in the room's unified list, also its description's number
	uint8 _innerIndex = 0; // number within its own list (metadata order, or the sprite's number)
	int32 _spare = 0;
	int16 _x = 0;
	int16 _y = 0;
	int32 _w = 0;
	int32 _h = 0;
	uint8 _actionMask = 0;
	int16 _extra = 0;
	uint8 _isEnabled = 1;
	uint8 _isSprite = 0;
	uint8 _zOrder = 0;
};

struct Exit {
	uint8 _index = 0;
	int16 _x = 0;
	int16 _y = 0;
	uint8 _w = 0;
	uint8 _h = 0;
	uint16 _targetRoom = 0;
	int16 _targetX = 0;
	int16 _targetY = 0;
	int32 _direction = 0;
	uint8 _isEnabled = 0;
};

struct WalkBox {
	uint8 _index = 0;
	int16 _x = 0;
	int16 _y = 0;
	int16 _w = 0;
	int16 _h = 0;
	uint8 _flags = 0;
};

struct Description {
	uint8 _index = 0;
	uint8 _subIndex = 0;
	uint8 _hasActionTrigger = 0;
	uint16 _actionTrigger = 0;
	Common::String _text;
};

struct ScalingParams {
	int16 _yThreshold = 0;
	uint8 _divisor = 0;
	uint8 _mode = 0; // 0 scale with depth, 255 always the smallest size, other values none
};

struct Anim {
	int32 _numFrames = 0;
	int32 _curFrame = 0;
	int32 _curLoop = 0;
	Common::Array<ByteBuffer> _frames; // an empty frame has no pixels and is not drawn
	uint8 _loopCount = 0;
	uint8 _frameDelay = 0;
	uint8 _tick = 0;
	uint16 _movementFlags = 0;
};

struct Sprite {
	uint8 _index = 0;
	int16 _x = 0;
	int16 _y = 0;
	int32 _w = 0;
	int32 _h = 0;
	int32 _numAnims = 0;
	int32 _curAnim = 0;
	uint8 _zOrder = 0;
	uint8 _actionMask = 0;
	uint8 _isHotspotDisabled = 0;
	uint8 _hideAfterLastAnim = 0;
	uint8 _isTalking = 0;
	uint8 _talkerIndex = 0;
	Common::Array<Anim> _anims;
	int16 _extra = 0;
};

// Whether a sprite that a scene waits on to walk somewhere moves on: one gone, without
// animations or hidden (a hidden sprite is not drawn, and only a drawn one moves) stays where it
// is, and the wait would never end.
inline bool spriteMovesOn(const Sprite *s) {
	return s && !s->_anims.empty() && s->_zOrder != 255;
}

struct PasserByAnim {
	uint32 _frameMask = 1023;
	int16 _startX = 0;
	int16 _startY = 0;
	int16 _target = 0;
	uint8 _direction = 0; // 0: ends at x >= target, 1: at x <= target, 2: at y >= target
	uint8 _spriteIndex = 0;
	uint8 _zOrder = 0;
};

struct RoomPasserBys {
	uint8 _room = 0;
	PasserByAnim _anims[2];
	uint8 _current = 0;
	uint8 _count = 0;
	uint8 _isRunning = 0;
};

// The talking heads of a room: the 55 bytes of its record, then the run-time counters and the
// frames of head A (talker 0) and head B (any other talker).
struct TalkingAnims {
	uint32 _dataOffset = 0;
	byte _unused4[3] = {};
	int8 _offsetXA = 0;
	int8 _offsetYA = 0;
	uint8 _widthA = 0;
	uint8 _heightA = 0;
	byte _unused11[2] = {};
	uint8 _numFramesA = 0;
	byte _unused14[4] = {};
	uint8 _talkSkipFramesA = 0;
	int8 _offsetXB = 0;
	int8 _offsetYB = 0;
	uint8 _widthB = 0;
	uint8 _heightB = 0;
	byte _unused23[2] = {};
	uint8 _numFramesB = 0;
	byte _unused26[4] = {};
	uint8 _talkSkipFramesB = 0;
	byte _unused31[24] = {};
	uint8 _curFrameA = 0;
	uint8 _curFrameB = 0;
	Common::Array<ByteBuffer> _framesA;
	Common::Array<ByteBuffer> _framesB;
};

struct PaletteAnim {
	uint8 _startIndex = 0;
	uint8 _mode = 0;
	byte _data[10] = {};
	uint8 _tick = 0;
};

// --- Changes that the story makes to rooms ---

struct Sticker {
	int32 _stickerIndex = 0;
	uint16 _x = 0;
	uint16 _y = 0;
	uint8 _w = 0;
	uint8 _h = 0;
};

struct ExitChange {
	uint8 _room = 0;
	uint8 _exitIndex = 0;
	uint8 _isEnabled = 0;
};

struct WalkBoxChange {
	uint8 _room = 0;
	uint8 _boxIndex = 0;
	WalkBox _box;
};

struct HotSpotChange {
	uint8 _room = 0;
	uint8 _hotspotIndex = 0;
	HotSpot _hotspot;
};

struct SpriteChange {
	uint8 _room = 0;
	uint8 _spriteIndex = 0;
	uint8 _zOrder = 0;
};

// A byte patch to a room's conversation data.
struct ResetEntry {
	uint16 _room = 0;
	uint16 _offset = 0;
	uint8 _size = 0;
	ByteBuffer _data;
};

// One entry of a conversation menu.
struct ChoiceOption {
	uint8 _room = 255;
	int32 _level = -1;
	Common::String _text;    // two blanks, then the decoded choice text
	uint32 _dataOffset = 0;  // of the choice header in the script
	bool _disabled = false;  // header byte 2 is 250: used up
	bool _oneShot = false;   // the header starts with 0xFB
	bool _endsConversation = false;
	bool _isGoodbye = false;
	uint32 _scrollOffset = 0; // first character shown in the menu line
};

} // End of namespace Zandori

#endif
