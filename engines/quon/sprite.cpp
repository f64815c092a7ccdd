/*
 * Moves and draws small animated pictures whose whole state lies in records held by the caller.
 * The setters only store values and flags; animateSSprite, called once a step, acts on them. It
 * advances the frame, then the position along a path or by velocity, applies the limits, draws,
 * and lastly runs the start and stop delays. The hit tests use a box relative to the sprite's
 * position, taken from its first picture or set by the caller.
 */
#include "common/endian.h"

#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

// The x offset, y offset, width and height of a picture resource, at byte 6; all 0 for a
// picture whose member ends before them.
void pictureBox(const QuonEngine &engine, const byte *picture, int16 *box) {
	const bool held = engine.readable(picture, 6 + 2 * 4);
	for (int i = 0; i < 4; i++)
		box[i] = held ? (int16)READ_UINT16(picture + 6 + 2 * i) : 0;
}

} // End of anonymous namespace

void QuonEngine::setUpSSprite(SSprite *s, int16 frameCount, byte **frames, int16 frameRate, int16 vx, int16 vy) {
	// Elsewhere the record is not cleared: flags, position, current frame, acceleration and path
	// keep their values.
	if (_isCDi)
		*s = SSprite();
	s->frameCount = frameCount;
	s->frames = frames;
	s->frameRate = s->frameCountdown = frameRate;
	s->vx = vx;
	s->vy = vy;
	int16 box[4];
	pictureBox(*this, frames && frameCount > 0 ? frames[0] : nullptr, box);
	s->boxX = box[0];
	s->boxY = box[1];
	s->boxW = box[2];
	s->boxH = box[3];
	s->xMin = s->xMax = s->yMin = s->yMax = 0;
}

// The running countdown and the hit box stay, so the new rate counts from the next frame change.
void QuonEngine::setSSpriteFrames(SSprite *s, int16 frameCount, byte **frames, int16 frameRate) {
	s->frameCount = frameCount;
	s->frames = frames;
	s->frame = 0;
	s->frameRate = frameRate;
}

void QuonEngine::displaySSprite(SSprite *s, int16 x, int16 y) {
	s->x = x;
	s->y = y;
	s->flags |= SSprite::kShown;
}

void QuonEngine::eraseSSprite(SSprite *s) {
	s->flags &= ~SSprite::kShown;
}

bool QuonEngine::sSpriteAlive(const SSprite *s) {
	return s->flags & SSprite::kShown;
}

void QuonEngine::setSSpriteXLimit(SSprite *s, int16 minimum, int16 maximum) {
	s->xMin = minimum;
	s->xMax = maximum;
	s->flags |= SSprite::kXLimits;
}

void QuonEngine::setSSpriteYLimit(SSprite *s, int16 minimum, int16 maximum) {
	s->yMin = minimum;
	s->yMax = maximum;
	s->flags |= SSprite::kYLimits;
}

// The sprite stays hidden while the delay runs. With a delay of 2 the third animateSSprite shows
// it and the fourth draws it first.
void QuonEngine::setSSpriteStart(SSprite *s, int16 delay, int16 x, int16 y) {
	s->startDelay = delay;
	s->x = x;
	s->y = y;
	s->flags |= SSprite::kStartPending;
	// A pending stop must go, since runSSpriteTimers would serve it before the start.
	s->flags &= ~(SSprite::kShown | SSprite::kStopPending);
}

// The delay is counted after drawing, so a shown sprite with a delay of 2 is drawn three more
// times.
void QuonEngine::setSSpriteStop(SSprite *s, int16 delay) {
	s->stopDelay = delay;
	s->flags |= SSprite::kStopPending;
}

// The path is not copied and must outlive the movement. Its length is kept in numbers, not points:
// 3 points give 6.
void QuonEngine::setSSpritePath(SSprite *s, const int16 *path, int16 points, SSpritePathEnd pathEnd) {
	s->path = path;
	s->pathLength = (int16)(2 * points);
	s->pathIndex = 0;
	s->pathEnd = pathEnd;
	s->flags |= SSprite::kShown | SSprite::kOnPath;
}

// The given box starts at the first picture's own offset: an offset of 5 and a box x of 3 make 8.
// Width and height replace the picture's.
void QuonEngine::setSSpriteCollision(SSprite *s, const int16 *box) {
	int16 first[4];
	pictureBox(*this, s->frames && s->frameCount > 0 ? s->frames[0] : nullptr, first);
	s->boxX = first[0] + box[0];
	s->boxY = first[1] + box[1];
	s->boxW = box[2];
	s->boxH = box[3];
}

Common::Point QuonEngine::getSSpriteLoc(const SSprite *s) {
	return Common::Point(s->x, s->y);
}

void QuonEngine::runSSpriteTimers(SSprite *s) {
	if (s->flags & SSprite::kStopPending) {
		if (s->stopDelay == 0)
			s->flags &= ~(SSprite::kShown | SSprite::kStopPending);
		else
			s->stopDelay--;
	} else if (s->flags & SSprite::kStartPending) {
		if (s->startDelay == 0) {
			s->flags |= SSprite::kShown;
			s->flags &= ~SSprite::kStartPending;
		} else {
			s->startDelay--;
		}
	}
}

void QuonEngine::drawSSprite(SSprite *s, int16 layer) {
	if (!s->frames || s->frame < 0 || s->frame >= s->frameCount)
		return;
	if (!_isCDi) {
		_xp->fillDisplay(0, 0);
		displayPic(s->frames[s->frame], s->x, s->y, layer);
	} else if (byte *viewPort = viewPortAt(layer)) {
		// On CD-i the frame goes into view port `layer` through the CD-i display.
		if (s->frames[s->frame])
			drawPic(s->frames[s->frame], viewPort, s->x, s->y);
	}
}

void QuonEngine::animateSSprite(SSprite *s, int16 layer) {
	if (!(s->flags & SSprite::kShown)) {
		// A pending start counts down while the sprite waits hidden, or it would never come.
		if (s->flags & SSprite::kStartPending)
			runSSpriteTimers(s);
		return;
	}
	if (s->flags & SSprite::kFrozen) {
		drawSSprite(s, layer);
		return;
	}
	// A countdown that is not above 0 (a record set up without one) reloads at once.
	if (--s->frameCountdown <= 0) {
		// A rate of 3 changes the frame on every third step.
		s->frameCountdown = s->frameRate;
		if (++s->frame >= s->frameCount)
			s->frame = 0;
	}
	if (s->flags & SSprite::kOnPath) {
		if (s->path && s->pathIndex + 1 < s->pathLength) {
			s->x = s->path[s->pathIndex];
			s->y = s->path[s->pathIndex + 1];
			s->pathIndex += 2;
		} else {
			// The flags are cleared before the callback, so it can show the sprite again or give
			// it a new path. This call still draws it once.
			s->flags &= ~(SSprite::kShown | SSprite::kOnPath);
			if (s->pathEnd)
				s->pathEnd(s);
		}
	} else {
		// Acceleration takes effect one step later: a speed of 4 with an acceleration of 1 moves
		// by 4, 5, 6.
		s->x += s->vx;
		s->y += s->vy;
		s->vx += s->ax;
		s->vy += s->ay;
	}
	// Reaching beyond a limit puts the sprite on it and ends its speed and acceleration on that
	// axis.
	if (s->flags & SSprite::kXLimits) {
		if (s->x < s->xMin) {
			s->x = s->xMin;
			s->vx = s->ax = 0;
		} else if (s->x > s->xMax) {
			s->x = s->xMax;
			s->vx = s->ax = 0;
		}
	}
	if (s->flags & SSprite::kYLimits) {
		if (s->y < s->yMin) {
			s->y = s->yMin;
			s->vy = s->ay = 0;
		} else if (s->y > s->yMax) {
			s->y = s->yMax;
			s->vy = s->ay = 0;
		}
	}
	drawSSprite(s, layer);
	runSSpriteTimers(s);
}

// Both edges belong to the box: a left edge of 10 with a width of 20 takes 10 to 30.
bool QuonEngine::inSSprite(const SSprite *s, int16 px, int16 py) {
	uint16 left = (uint16)(s->x + s->boxX), top = (uint16)(s->y + s->boxY);
	return (uint16)px >= left && (uint16)py >= top && (uint16)(left + s->boxW) >= (uint16)px &&
	       (uint16)(top + s->boxH) >= (uint16)py;
}

// Boxes that only touch collide too: one from 10 with a width of 20 meets one starting at 30.
bool QuonEngine::sSpriteCollide(const SSprite *a, const SSprite *b) {
	uint16 la = (uint16)(a->x + a->boxX), ta = (uint16)(a->y + a->boxY);
	uint16 lb = (uint16)(b->x + b->boxX), tb = (uint16)(b->y + b->boxY);
	return (uint16)(la + a->boxW) >= lb && (uint16)(ta + a->boxH) >= tb && (uint16)(lb + b->boxW) >= la &&
	       (uint16)(tb + b->boxH) >= ta;
}

} // End of namespace Quon
