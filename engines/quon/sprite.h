#ifndef QUON_SPRITE_H
#define QUON_SPRITE_H

#include "common/types.h"

namespace Quon {

struct SSprite;
typedef void (*SSpritePathEnd)(SSprite *sprite);

// A small animated picture that moves by itself, one step per animateSSprite.
struct SSprite {
	enum {
		kShown = 0x01,
		kStartPending = 0x02,
		kStopPending = 0x04,
		kOnPath = 0x08,
		kXLimits = 0x20,
		kYLimits = 0x40,
		kFrozen = 0x80
	};
	uint16 flags = 0;
	int16 x = 0, y = 0;
	int16 frameCount = 0;
	int16 frame = 0;
	byte **frames = nullptr;         // frameCount picture resources
	SSpritePathEnd pathEnd = nullptr;
	int16 frameCountdown = 0;
	int16 frameRate = 0;
	int16 startDelay = 0;
	int16 stopDelay = 0;
	int16 vx = 0, vy = 0;
	int16 xMax = 0, xMin = 0;
	int16 yMax = 0, yMin = 0;
	int16 ax = 0, ay = 0;
	int16 dragX = 0, dragY = 0;
	const int16 *path = nullptr;     // x0, y0, x1, y1 ...
	int16 pathIndex = 0;
	int16 pathLength = 0;
	int16 boxX = 0, boxY = 0, boxW = 0, boxH = 0;
	int16 info = 0;
};

} // End of namespace Quon

#endif
