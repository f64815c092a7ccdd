/*
 * Keeps the state of one room entity and answers questions about it: frames, position, depth
 * scale, animation, hit and overlap tests, and a countdown timer. Source frames are held through a
 * shared handle and stay unchanged; scaling builds the entity's own copy of a frame when that
 * frame becomes current. Frame and scale changes run through updateBoundsFromCurrentFrame, which
 * rescales and then takes the bounds. Position, anchor and bounds give the screen base, from which
 * getDrawOrigin derives the place used by drawing and the pixel tests. The two tick methods take
 * the current time from their caller and move the animation and the timer on.
 */
#include "quorvaine/room/entity.h"

#include <math.h>

#include "common/clock.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "graphics/conversion.h"
#include "graphics/screen.h"

#include "quorvaine/resource_manager.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/game_clock.h"

namespace Quorvaine {

namespace {

// Serves two tests: setDepthScale ignores a change smaller than this, and scaleCurrentFrame treats
// a scale this close to 1 as unscaled.
const float kScaleEpsilon = 0.0001f;
// The most pixels a scaled frame has: four times a full screen on each side.
const uint64 kMaxScaledFramePixels = 2560ull * 1920ull;

// Screen limits of a precise picture overlap.
const int kScreenWidth = 640;
const int kScreenHeight = 480;

void frameMetrics(const AbmFrame &frame, int &w, int &h, int &ox, int &oy) {
	w = (int)frame.bitmap.width;
	h = (int)frame.bitmap.height;
	ox = frame.offsetX;
	oy = frame.offsetY;
}

} // End of anonymous namespace

// The frame indices start at -1, meaning no frame, which makes tickVisualState and draw return at
// once until frames are set.
Entity::Entity()
	: _classId(0), _x(0), _y(0), _z(0.0f), _screenBaseX(0), _screenBaseY(0), _currentFrame(-1), _firstFrame(-1),
	  _lastFrame(-1), _animationRate(0), _frameInterval(0), _nextFrameTick(0), _animationSequence(-1), _looping(true),
	  _pingPong(false), _playBackwards(false), _animationEnabled(true), _animationAdvancedLastTick(false),
	  _visible(true), _drawable(true), _boundsWidth(0), _boundsHeight(0), _hitTestMode(kEntityHitNone),
	  _anchorMode(kEntityAnchorTopLeft), _zExtent(0.0f), _depthScale(1.0f), _timerInitialValue(0),
	  _timerCurrentValue(0), _timerStartTick(0), _timerDeadlineTick(0), _timerPausedAtTick(0), _timerEnabled(false),
	  _timerLooping(false), _timerGlobal(false), _timerPaused(false) {
}

Entity::~Entity() {
}

bool Entity::hasValidCurrentFrame() const {
	// The sign is tested first, because -1 cast to unsigned would turn into a huge index.
	return _currentFrame >= 0 && (uint32)_currentFrame < frameCount();
}

const Common::Array<AbmFrame> &Entity::getSourceFrames() const {
	// One static empty array lets the method return a valid reference even when no frames are set.
	static const Common::Array<AbmFrame> kNoFrames;
	return _sourceFrames ? *_sourceFrames : kNoFrames;
}

// The per-frame arrays run parallel to the source frames and must be resized with them. A recorded
// scale of 1 with a cleared flag means the source is used as it is. The current index is not
// touched here, so each caller sets it afterwards to match the new frames.
void Entity::setSourceFrames(const SharedAbmFrames &frames) {
	_sourceFrames = frames;
	const uint32 n = frameCount();
	_scaledFrames.clear();
	_scaledFrames.resize(n);
	_frameScaled.clear();
	_frameScaled.resize(n, 0);
	_frameScales.clear();
	_frameScales.resize(n, 1.0f);
}

// ---- loading ----

bool Entity::loadBitmapResource(ResourceManager &resources, const Common::String &path) {
	const SharedAbmFrames frames = decodeBitmapResource(resources, path);
	if (!frames)
		return false;
	setBitmapFrames(frames, path);
	return true;
}

// Touches no entity state and reports failure as an empty handle, so loadBitmapResource can give
// up before anything has changed.
SharedAbmFrames Entity::decodeBitmapResource(ResourceManager &resources, const Common::String &path) {
	Common::Array<byte> data;
	if (!resources.loadFile(path, data) || data.size() <= 11) {
		warning("Quorvaine: unable to load runtime entity bitmap '%s'", path.c_str());
		return SharedAbmFrames();
	}
	AbmFrame frame;
	if (!decodeBitmap(data, frame.bitmap)) {
		warning("Quorvaine: invalid runtime bitmap '%s'", path.c_str());
		return SharedAbmFrames();
	}
	// A still picture becomes an animation of one frame, so the same drawing and hit test code
	// handles both.
	return SharedAbmFrames(new Common::Array<AbmFrame>(1, frame));
}

// The frames, the index and the scale must be in place before the bounds are updated, since that
// step reads all three.
void Entity::setBitmapFrames(const SharedAbmFrames &frames, const Common::String &path) {
	setSourceFrames(frames);
	_resourcePath = path;
	_currentFrame = _firstFrame = _lastFrame = 0;
	_animationEnabled = false;
	_drawable = true;
	_depthScale = 1.0f;
	updateBoundsFromCurrentFrame();
	_hitTestMode = kEntityHitOpaquePixel;
}

SharedAbmFrames Entity::decodeAbmResource(ResourceManager &resources, const Common::String &path) {
	Common::Array<byte> data;
	if (!resources.loadFile(path, data) || data.size() <= 7) {
		warning("Quorvaine: unable to load runtime entity animation '%s'", path.c_str());
		return SharedAbmFrames();
	}
	// The scoped pointer frees the array if decoding fails; on success release() passes ownership
	// to the shared handle.
	Common::ScopedPtr<Common::Array<AbmFrame>> frames(new Common::Array<AbmFrame>());
	if (!decodeAbm(data, *frames)) {
		warning("Quorvaine: unable to decode runtime entity animation '%s'", path.c_str());
		return SharedAbmFrames();
	}
	return SharedAbmFrames(frames.release());
}

bool Entity::loadAbmResource(ResourceManager &resources, const Common::String &path) {
	// Decoded aside so that a damaged animation leaves the entity as it was.
	const SharedAbmFrames frames = decodeAbmResource(resources, path);
	if (!frames)
		return false;
	setAbmFrames(frames, path);
	return true;
}

void Entity::setAbmFrames(const SharedAbmFrames &frames, const Common::String &path) {
	setSourceFrames(frames);
	_resourcePath = path;
	// An animation without frames is accepted. Its indices become -1, so it neither ticks nor
	// draws, and its bounds end up zero.
	if (frameCount() == 0) {
		_currentFrame = _firstFrame = _lastFrame = -1;
		_animationEnabled = false;
	} else {
		_currentFrame = _firstFrame = 0;
		_lastFrame = (int32)frameCount() - 1;
		_animationEnabled = true;
	}
	_drawable = true;
	_depthScale = 1.0f;
	updateBoundsFromCurrentFrame();
	_hitTestMode = kEntityHitOpaquePixel;
}

// ---- placement ----

void Entity::updateScreenBaseFromCurrentFrame() {
	// Relies on the bounds being up to date. A centred entity at x 100 that is 41 wide gets base
	// 80, because 41 / 2 truncates to 20.
	_screenBaseX = _x;
	_screenBaseY = _y;
	if (_anchorMode == kEntityAnchorCenter) {
		_screenBaseX -= _boundsWidth / 2;
		_screenBaseY -= _boundsHeight / 2;
	}
}

void Entity::setAnchorMode(EntityAnchorMode mode) {
	_anchorMode = mode;
	updateScreenBaseFromCurrentFrame();
}

// Without a valid frame, as with a hotspot, the origin is the screen base itself; otherwise the
// offsets of the current frame are added.
Common::Point Entity::getDrawOrigin() const {
	int64 x = _screenBaseX;
	int64 y = _screenBaseY;
	if (hasValidCurrentFrame()) {
		x += workingFrame(_currentFrame).offsetX;
		y += workingFrame(_currentFrame).offsetY;
	}
	// A frame offset past what a screen coordinate holds keeps the frame off the screen
	// instead of wrapping it back onto it.
	return Common::Point((int16)CLIP<int64>(x, INT16_MIN, INT16_MAX), (int16)CLIP<int64>(y, INT16_MIN, INT16_MAX));
}

Common::Rect Entity::getFrameRect() const {
	const Common::Point origin = getDrawOrigin();
	// The bounds stand in when there is no frame, which gives hotspots an area that can be hit.
	int w = _boundsWidth;
	int h = _boundsHeight;
	if (hasValidCurrentFrame()) {
		w = (int)workingFrame(_currentFrame).bitmap.width;
		h = (int)workingFrame(_currentFrame).bitmap.height;
	}
	return Common::Rect(origin.x, origin.y, (int16)(origin.x + w), (int16)(origin.y + h));
}

bool Entity::getCurrentFrameMetrics(int &width, int &height, int &offsetX, int &offsetY) const {
	if (!hasValidCurrentFrame())
		return false;
	frameMetrics(workingFrame(_currentFrame), width, height, offsetX, offsetY);
	return true;
}

void Entity::setPosition(int x, int y, float z) {
	const int oldX = _x, oldY = _y;
	const float oldZ = _z;
	// Taken before the position changes, since getDrawOrigin reads the live screen base; the log
	// below needs the old place.
	const Common::Point oldOrigin = getDrawOrigin();
	_x = x;
	_y = y;
	_z = z;
	// Written as a negated equality so that a NaN depth counts as a change too. The new depth is
	// already stored when the watcher is told.
	if (_listWatch && !(z == oldZ))
		_listWatch->note(this);
	if (x != oldX || y != oldY)
		updateScreenBaseFromCurrentFrame();
	if (_classId == kEntityClassNpc && (x != oldX || y != oldY || z != oldZ)) {
		int w = 0, h = 0, ox = 0, oy = 0;
		getCurrentFrameMetrics(w, h, ox, oy);
		const Common::Point origin = getDrawOrigin();
		debugC(3, kRoomDebugActors,
		       "Quorvaine: npc position npc='%s' frame=%d entity=(%d,%d,z=%.2f)->(%d,%d,z=%.2f) frame_size=%dx%d frame_offset=(%d,%d) draw=(%d,%d)->(%d,%d)",
		       _name.c_str(), _currentFrame, oldX, oldY, oldZ, x, y, z, w, h, ox, oy, oldOrigin.x, oldOrigin.y, origin.x,
		       origin.y);
	}
}

// Turns the entity into an invisible area without frames, hit by its rectangle alone. A width or
// height of zero or less is raised to 1 so that the area is never empty.
void Entity::configureHotspotBounds(int width, int height) {
	setSourceFrames(SharedAbmFrames());
	_currentFrame = _firstFrame = _lastFrame = -1;
	_animationEnabled = false;
	_drawable = false;
	_boundsWidth = MAX(width, 1);
	_boundsHeight = MAX(height, 1);
	_hitTestMode = kEntityHitRectangle;
	_depthScale = 1.0f;
	updateScreenBaseFromCurrentFrame();
}

// ---- depth scaling ----

uint32 Entity::scaleDimension(uint32 n, float scale) {
	const float scaled = (float)n * scale;
	// The negated test catches NaN as well as values below 1. The result is thus at least 1, which
	// scaleCurrentFrame needs because it divides by the scaled sizes.
	if (!(scaled >= 1.0f))
		return 1;
	// The bound is the largest float below 2^32; converting anything greater to uint32 would be
	// undefined. In the normal case the fraction is dropped, so 7 at scale 0.5 gives 3.
	return scaled >= 4294967040.0f ? 0xFFFFFF00u : (uint32)scaled;
}

void Entity::setDepthScale(float scale) {
	if (frameCount() == 0)
		return;
	// Zero is let through and shrinks a frame to a single pixel, while negative values and NaN
	// fall back to full size.
	if (scale < 0.0f || isnan(scale))
		scale = 1.0f;
	scale = MIN(scale, kMaxRoomDepthScale);
	// The comparison is with the scale last stored, so a run of tiny changes still takes effect
	// once their sum reaches the threshold.
	if (fabsf(_depthScale - scale) < kScaleEpsilon)
		return;
	_depthScale = scale;
	// The bounds come first, because a centred screen base is computed from them.
	updateBoundsFromCurrentFrame();
	updateScreenBaseFromCurrentFrame();
}

void Entity::scaleCurrentFrame() {
	if (!hasValidCurrentFrame())
		return;
	// Each frame remembers the scale it was last prepared for. A frame that comes round again at
	// the same scale is not rebuilt, and one prepared for an older scale is rebuilt when it
	// becomes current.
	if (_frameScales[_currentFrame] == _depthScale)
		return;
	const AbmFrame &source = (*_sourceFrames)[_currentFrame];
	AbmFrame &target = _scaledFrames[_currentFrame];
	const uint32 sw = source.bitmap.width, sh = source.bitmap.height;
	const uint32 nw = scaleDimension(sw, _depthScale);
	const uint32 nh = scaleDimension(sh, _depthScale);
	// A frame that would grow past any screen keeps its size.
	if (fabsf(_depthScale - 1.0f) < kScaleEpsilon || (uint64)nw * nh > kMaxScaledFramePixels) {
		// Drops any earlier copy to free its pixels. The scale is still recorded further down, so
		// this decision is not repeated on each update.
		target = AbmFrame();
		_frameScaled[_currentFrame] = 0;
	} else {
		AbmFrame scaled;
		scaled.bitmap.width = nw;
		scaled.bitmap.height = nh;
		// The product fits in 32 bits because the limit was checked above in 64 bits. Pixels start
		// as 0, the transparent value, and stay so if the source bitmap is not valid.
		scaled.bitmap.pixels.resize(nw * nh, 0);
		if (source.bitmap.isValid()) {
			for (uint32 i = 0; i < nh; i++) {
				// Picks the nearest source row at or above the exact place: 10 rows scaled to 4
				// use rows 0, 2, 5 and 7. The columns work the same way.
				const uint32 sy = (uint32)MIN<uint64>((uint64)i * sh / nh, sh - 1);
				for (uint32 j = 0; j < nw; j++) {
					const uint32 sx = (uint32)MIN<uint64>((uint64)j * sw / nw, sw - 1);
					scaled.bitmap.pixels[i * nw + j] = source.bitmap.pixels[(size_t)sy * sw + sx];
				}
			}
		}
		scaled.offsetX = source.offsetX;
		// An offset of -20 at scale 0.5 becomes -10. The clip keeps the float within what int32
		// can hold before the cast.
		scaled.offsetY = (int32)CLIP<float>((float)source.offsetY * _depthScale, -1.0e9f, 1.0e9f);
		target = scaled;
		_frameScaled[_currentFrame] = 1;
	}
	_frameScales[_currentFrame] = _depthScale;
	debugC(3, kRoomDebugActors, "Quorvaine: entity depth scale name='%s' frame=%u scale=%.4f size=%ux%u", _name.c_str(),
	       (uint32)_currentFrame, _depthScale, workingFrame(_currentFrame).bitmap.width,
	       workingFrame(_currentFrame).bitmap.height);
}

// Must run after each change of frame, range or scale. Scaling goes first so that the sizes read
// below belong to the frame at its present scale.
void Entity::updateBoundsFromCurrentFrame() {
	scaleCurrentFrame();
	if (frameCount() == 0) {
		_boundsWidth = _boundsHeight = 0;
		return;
	}
	// An index outside the frames falls back on the size of the first frame.
	const AbmFrame &frame = hasValidCurrentFrame() ? workingFrame(_currentFrame) : workingFrame(0);
	_boundsWidth = (int32)frame.bitmap.width;
	_boundsHeight = (int32)frame.bitmap.height;
}

// ---- animation ----

void Entity::setAnimationRate(int rate) {
	// The interval is in ticks, with 100 ticks to the unit of the rate: rate 15 gives 6. A rate of
	// 0 or above 100 gives 0, which advances a frame on each tick call.
	_frameInterval = rate != 0 ? (uint32)(100 / rate) : 0;
	if (rate != _animationRate) {
		// A new rate drops the pending wait, so the next tick call advances at once. Setting the
		// same rate again leaves the wait alone.
		_nextFrameTick = 0;
		const int oldRate = _animationRate;
		_animationRate = rate;
		if (_classId == kEntityClassNpc)
			debugC(2, kRoomDebugActors, "Quorvaine: npc animation rate npc='%s' rate=%d->%d interval_ticks=%u next_tick=%u",
			       _name.c_str(), oldRate, rate, _frameInterval, _nextFrameTick);
	}
}

void Entity::setAnimationEnabled(bool enabled) {
	const bool old = _animationEnabled;
	// A request to enable is refused while there is no frame to show.
	_animationEnabled = enabled && frameCount() != 0 && _currentFrame >= 0;
	if (_classId == kEntityClassNpc && old != _animationEnabled)
		debugC(2, kRoomDebugActors, "Quorvaine: npc animation enabled npc='%s' enabled=%d->%d frame=%d range=%d..%d",
		       _name.c_str(), old, _animationEnabled, _currentFrame, _firstFrame, _lastFrame);
}

void Entity::setAnimationFrameRange(int first, int last, bool looping) {
	if (frameCount() == 0)
		return;
	const int maxFrame = (int)frameCount() - 1;
	// Limits are clipped first and then put in order: with 10 frames, a range of 12 to 3 becomes 9
	// to 3 and then 3 to 9.
	first = CLIP(first, 0, maxFrame);
	last = CLIP(last, 0, maxFrame);
	if (last < first) {
		const int t = first;
		first = last;
		last = t;
	}
	const int oldFirst = _firstFrame, oldLast = _lastFrame;
	const bool oldLooping = _looping;
	// Forgets the sequence, so that asking for the same one later is not skipped as already
	// active.
	_animationSequence = -1;
	_looping = looping;
	_playBackwards = false;
	_firstFrame = first;
	_lastFrame = last;
	// A range of one frame has nothing to play.
	_animationEnabled = first != last;
	// A current frame inside the new range is kept, so playback carries on from there; only a
	// frame outside it jumps to the start.
	if (_currentFrame < first || _currentFrame > last)
		advanceAnimationFrame(first);
	else
		updateBoundsFromCurrentFrame();
	if (_classId == kEntityClassNpc)
		debugC(2, kRoomDebugActors,
		       "Quorvaine: npc animation range npc='%s' frames=%d..%d->%d..%d current=%d looping=%d->%d enabled=%d",
		       _name.c_str(), oldFirst, oldLast, first, last, _currentFrame, oldLooping, looping, _animationEnabled);
}

void Entity::setAnimationSequence(int sequence) {
	// Asking for the active sequence again does nothing, so repeated calls do not restart it.
	if (frameCount() == 0 || sequence == _animationSequence)
		return;
	const int maxFrame = (int)frameCount() - 1;
	_animationSequence = sequence;
	_looping = true;
	_playBackwards = false;
	_animationEnabled = true;
	// Each sequence covers ten frames, cut off at the end of the array. With 25 frames, sequence 2
	// plays 20 to 24, and sequence 3 is held on frame 24.
	_firstFrame = MIN(sequence * 10, maxFrame);
	_lastFrame = MIN(_firstFrame + 9, maxFrame);
	advanceAnimationFrame(_firstFrame);
	if (_classId == kEntityClassCursor)
		debugC(1, kRoomDebugCursor, "Quorvaine: cursor animation sequence=%d frames=%d..%d current=%d", sequence,
		       _firstFrame, _lastFrame, _currentFrame);
}

// The value goes straight to advanceAnimationFrame, so -1 and -2 move by one step instead of
// choosing a frame. With keepScreenBase set, a centred entity stays on its old base even if the
// new frame has another size.
void Entity::setCurrentFrame(int frame, bool keepScreenBase) {
	if (frameCount() == 0)
		return;
	advanceAnimationFrame(frame);
	if (!keepScreenBase)
		updateScreenBaseFromCurrentFrame();
}

// A step of -2 moves forward and -1 moves back, both within the active range; other values are
// frame indices, clipped to the whole array and not to the range. The screen base is left for the
// caller to update.
void Entity::advanceAnimationFrame(int step) {
	if (frameCount() == 0)
		return;
	if (step == -2) {
		const int next = _currentFrame + 1;
		if (next > _lastFrame) {
			// An animation that does not loop rests on its last frame. Scene animations also
			// switch themselves off here, while other classes stay enabled and keep ticking.
			if (!_looping) {
				_currentFrame = _lastFrame;
				if (_classId == kEntityClassSceneAnimation)
					_animationEnabled = false;
			} else if (_pingPong) {
				// The turn uses up a step without moving, so the end frame lasts two steps: a
				// range of 0 to 2 runs 0, 1, 2, 2, 1, 0, 0, 1.
				_playBackwards = true;
				_currentFrame = _lastFrame;
			} else {
				_currentFrame = _firstFrame;
			}
		} else {
			_currentFrame = next;
		}
	} else if (step == -1) {
		const int next = _currentFrame - 1;
		// Mirrors the forward case: at the start of the range the animation rests, turns forward
		// or wraps to the last frame.
		if (next < _firstFrame) {
			if (!_looping) {
				_currentFrame = _firstFrame;
				if (_classId == kEntityClassSceneAnimation)
					_animationEnabled = false;
			} else if (_pingPong) {
				_playBackwards = false;
				_currentFrame = _firstFrame;
			} else {
				_currentFrame = _lastFrame;
			}
		} else {
			_currentFrame = next;
		}
	} else {
		_currentFrame = CLIP(step, 0, (int)frameCount() - 1);
	}
	updateBoundsFromCurrentFrame();
}

bool Entity::tickVisualState(unsigned long now) {
	// Cleared before the early returns, so the flag tells whether this latest call advanced the
	// animation.
	_animationAdvancedLastTick = false;
	if (!_animationEnabled || _currentFrame < 0)
		return false;
	const uint32 now32 = (uint32)now;
	if (now32 < _nextFrameTick)
		return false;

	// The old state is saved before the advance overwrites it; it serves the log messages below.
	const int oldFrame = _currentFrame;
	const bool oldBackwards = _playBackwards;
	int ow = 0, oh = 0, oox = 0, ooy = 0;
	getCurrentFrameMetrics(ow, oh, oox, ooy);
	const Common::Point oldOrigin = getDrawOrigin();

	advanceAnimationFrame(_playBackwards ? -1 : -2);
	// The wait counts from the present tick, not from the missed one, so a late call advances one
	// frame and does not catch up on the others.
	_nextFrameTick = now32 + _frameInterval;
	_animationAdvancedLastTick = true;

	if (_classId == kEntityClassPlayer && oldFrame != _currentFrame) {
		debugC(4, kRoomDebugActors,
		       "Quorvaine: player animation advance frame=%d->%d range=%d..%d rate=%d tick=%u interval=%u next_tick=%u",
		       oldFrame, _currentFrame, _firstFrame, _lastFrame, _animationRate, now32, _frameInterval, _nextFrameTick);
	} else if (_classId == kEntityClassNpc) {
		// Detects a wrap from one end of the range to the other, for the log only. A range of one
		// frame is left out, since both ends are then the same.
		const bool loopReset = _looping && !_pingPong &&
		                       ((!oldBackwards && oldFrame == _lastFrame && _currentFrame == _firstFrame) ||
		                        (oldBackwards && oldFrame == _firstFrame && _currentFrame == _lastFrame)) &&
		                       _firstFrame != _lastFrame;
		int w = 0, h = 0, ox = 0, oy = 0;
		getCurrentFrameMetrics(w, h, ox, oy);
		const Common::Point origin = getDrawOrigin();
		debugC(4, kRoomDebugActors,
		       "Quorvaine: npc animation advance npc='%s' frame=%d->%d range=%d..%d loop_reset=%d backwards=%d->%d rate=%d interval=%u entity=(%d,%d,z=%.2f) previous=(size=%ux%u offset=%d,%d draw=%d,%d) current=(size=%ux%u offset=%d,%d draw=%d,%d)",
		       _name.c_str(), oldFrame, _currentFrame, _firstFrame, _lastFrame, loopReset, oldBackwards, _playBackwards,
		       _animationRate, _frameInterval, _x, _y, _z, (uint32)ow, (uint32)oh, oox, ooy, oldOrigin.x, oldOrigin.y,
		       (uint32)w, (uint32)h, ox, oy, origin.x, origin.y);
	}
	// True means a step was taken, even if an animation at rest stayed on the same frame.
	return true;
}

// ---- tests ----

bool Entity::hasOpaqueFrame() const {
	// Checks only that there is a current frame; its pixels are examined in isOpaqueAt.
	return hasValidCurrentFrame();
}

// Reads the source frames, so the depth scale plays no part. Both ends are included, each frame
// needs at least one non-zero pixel, and a range outside the array gives false.
bool Entity::hasOpaqueFramesInRange(int first, int last) const {
	const Common::Array<AbmFrame> &frames = getSourceFrames();
	if (frames.empty() || first < 0 || last < first || last >= (int)frames.size())
		return false;
	for (int i = first; i <= last; i++) {
		const IndexedBitmap &bitmap = frames[i].bitmap;
		bool opaque = false;
		for (uint32 p = 0; p < bitmap.pixels.size() && !opaque; p++)
			opaque = bitmap.pixels[p] != 0;
		if (!opaque)
			return false;
	}
	return true;
}

bool Entity::isOpaqueAt(const Common::Point &p) const {
	if (!hasOpaqueFrame())
		return false;
	const Common::Rect rect = getFrameRect();
	if (!rect.contains(p))
		return false;
	const IndexedBitmap &bitmap = workingFrame(_currentFrame).bitmap;
	// The rectangle test above guarantees that neither difference is negative, so the casts to
	// unsigned keep their value.
	const uint32 col = (uint32)(p.x - rect.left);
	const uint32 row = (uint32)(p.y - rect.top);
	const uint32 index = row * bitmap.width + col;
	// The size check covers a bitmap that holds fewer pixels than its dimensions call for. Pixel
	// value 0 is transparent.
	return index < bitmap.pixels.size() && bitmap.pixels[index] != 0;
}

bool Entity::usesRectangleHitTest() const {
	return _classId == kEntityClassInteractiveHotspot || _classId == kEntityClassRectangleHit ||
	       _classId == kEntityClassRegion;
}

// The order of the tests matters: hidden entities and passive hotspots are never hit, and a
// visible backdrop is hit at any point, whatever its hit mode.
bool Entity::hitTest(const Common::Point &p) const {
	if (!_visible || _classId == kEntityClassPassiveHotspot)
		return false;
	if (_classId == kEntityClassBackdrop)
		return true;
	if (_hitTestMode == kEntityHitNone)
		return false;
	if (!getFrameRect().contains(p))
		return false;
	// Some classes are hit anywhere in their rectangle even when the mode asks for opaque pixels.
	if (_hitTestMode != kEntityHitOpaquePixel || usesRectangleHitTest())
		return true;
	return isOpaqueAt(p);
}

bool Entity::overlapsBitmap(const IndexedBitmap &bitmap, const Common::Point &topLeft, bool precise) const {
	if (!_visible || !bitmap.isValid())
		return false;
	const Common::Rect e = getFrameRect();
	// Edges in int so that a picture near the 16-bit limit cannot wrap.
	const int bLeft = topLeft.x, bTop = topLeft.y;
	const int bRight = bLeft + (int)bitmap.width, bBottom = bTop + (int)bitmap.height;
	// The comparisons are strict, so rectangles that merely touch pass this stage: an entity
	// ending at 100 meets a picture starting at 100.
	if (e.right < bLeft || bRight < e.left || e.bottom < bTop || bBottom < e.top)
		return false;
	if (!precise)
		return true;
	// Interactive hotspots are matched by rectangle and so need no frame.
	const bool rectangleOnly = _classId == kEntityClassInteractiveHotspot;
	if (!rectangleOnly && !hasOpaqueFrame())
		return false;
	if (bitmap.width > (uint32)kScreenWidth || bitmap.height > (uint32)kScreenHeight || e.width() > kScreenWidth ||
	    e.height() > kScreenHeight)
		return false;
	for (uint32 row = 0; row < bitmap.height; row++) {
		// Only even columns of the picture are sampled, and its transparent pixels are skipped.
		// The first sample that meets the entity settles the answer.
		for (uint32 col = 0; col < bitmap.width; col += 2) {
			if (bitmap.pixels[row * bitmap.width + col] == 0)
				continue;
			const Common::Point p((int16)(bLeft + (int)col), (int16)(bTop + (int)row));
			if (rectangleOnly ? e.contains(p) : isOpaqueAt(p))
				return true;
		}
	}
	return false;
}

static bool excludedFromEntityOverlap(int classId) {
	return classId == kEntityClassCursor || classId == kEntityClassBackdrop ||
	       classId == kEntityClassInteractiveHotspot || classId == kEntityClassRegion;
}

bool Entity::overlapsEntity(const Entity &other) const {
	if (&other == this || !_visible || !other._visible)
		return false;
	if (excludedFromEntityOverlap(_classId) || excludedFromEntityOverlap(other._classId))
		return false;
	// Depths are cut to whole numbers and touching spans count as meeting. An entity at 10.9 with
	// extent 5 reaches 15.9, which becomes 15 and still meets one that starts at 15.95.
	const int selfFar = (int)(_z + _zExtent), selfNear = (int)_z;
	const int otherFar = (int)(other._z + other._zExtent), otherNear = (int)other._z;
	if (selfFar < otherNear || otherFar < selfNear)
		return false;
	const Common::Rect a = getFrameRect(), b = other.getFrameRect();
	const int left = MAX(a.left, b.left), top = MAX(a.top, b.top);
	const int right = MIN(a.right, b.right), bottom = MIN(a.bottom, b.bottom);
	// The shared area must hold at least one pixel here, so entities that only touch at the edges
	// do not overlap.
	if (!(left < right && top < bottom))
		return false;
	// Passive hotspots overlap by rectangle alone, so this must come before the test for a frame.
	if (_classId == kEntityClassPassiveHotspot || other._classId == kEntityClassPassiveHotspot)
		return true;
	if (!hasOpaqueFrame() || !other.hasOpaqueFrame())
		return false;
	// Only the shared area is walked, and one point opaque in both entities is enough.
	for (int y = top; y < bottom; y++)
		for (int x = left; x < right; x++) {
			const Common::Point p((int16)x, (int16)y);
			if (isOpaqueAt(p) && other.isOpaqueAt(p))
				return true;
		}
	return false;
}

// ---- drawing ----

void Entity::drawEntityFrame(Graphics::Screen &screen, uint32 index) const {
	if (index >= frameCount())
		return;
	const Common::Point origin = getDrawOrigin();
	blitTransparentBitmap(screen, workingFrame(index).bitmap, origin.x, origin.y);
}

void Entity::draw(Graphics::Screen &screen) const {
	// A negative index has to be stopped here, before the cast to unsigned below.
	if (!_visible || !_drawable || _currentFrame < 0)
		return;
	drawEntityFrame(screen, (uint32)_currentFrame);
	if (_classId == kEntityClassPlayer) {
		const Common::Point origin = getDrawOrigin();
		debugC(4, kRoomDebugActors, "Quorvaine: player animation draw frame=%d pos=(%d,%d,z=%.2f) origin=(%d,%d) tick=%u",
		       _currentFrame, _x, _y, _z, origin.x, origin.y, getRuntimeClockTicks());
	}
}

// Counts transparent pixels twice: directly, as pixels of value 0, and through keyBlit, as places
// the blit leaves untouched. The two counts can then be compared.
bool Entity::measureCurrentFrameTransparency(unsigned long &pixels, unsigned long &transparent,
                                              unsigned long &keyedTransparent) const {
	pixels = transparent = keyedTransparent = 0;
	if (!hasOpaqueFrame())
		return false;
	const IndexedBitmap &bitmap = workingFrame(_currentFrame).bitmap;
	const uint32 count = bitmap.width * bitmap.height;
	pixels = count;
	// A bitmap that is not valid still reports its size and success, with both transparent counts
	// at zero.
	if (!bitmap.isValid())
		return true;
	Common::Array<byte> mask(count, 0);
	for (uint32 i = 0; i < count; i++) {
		if (bitmap.pixels[i] == 0)
			transparent++;
		else
			mask[i] = 1;
	}
	// The mask holds only 0 and 1, so a 127 that remains after the blit marks a skipped pixel.
	Common::Array<byte> buffer(count, 127);
	Graphics::keyBlit(buffer.data(), mask.data(), (int)bitmap.width, (int)bitmap.width, (int)bitmap.width,
	                  (int)bitmap.height, 1, 0);
	for (uint32 i = 0; i < count; i++)
		if (buffer[i] == 127)
			keyedTransparent++;
	return true;
}

// ---- countdown timer ----

void Entity::configureTimerCountdown(int initial, int current, bool enabled, bool looping, bool global) {
	_timerInitialValue = MAX(initial, 0);
	_timerCurrentValue = MAX(current, 0);
	_timerEnabled = false;
	_timerLooping = looping;
	_timerGlobal = global;
	_timerPaused = false;
	_timerPausedAtTick = _timerStartTick = _timerDeadlineTick = 0;
	_visible = false;
	_drawable = false;
	_animationEnabled = false;
	_hitTestMode = kEntityHitNone;
	// Comes last, because enabling reads the values set above and replaces the cleared ticks. The
	// class must already be the timer class, or the call has no effect.
	setTimerEnabled(enabled);
}

void Entity::setTimerEnabled(bool enabled) {
	if (_classId != kEntityClassTimer)
		return;
	if (enabled) {
		const uint32 now = getRuntimeClockTicks();
		// Continues from the remaining value if there is one and otherwise starts from the initial
		// one. With 0 remaining and an initial value of 30, the deadline is 3000 ticks from now.
		const int start = _timerCurrentValue > 0 ? _timerCurrentValue : _timerInitialValue;
		_timerEnabled = true;
		_timerPaused = false;
		_timerPausedAtTick = 0;
		_timerStartTick = now;
		_timerCurrentValue = MAX(start, 0);
		_timerDeadlineTick = now + (uint32)_timerCurrentValue * 100;
	} else {
		// The remaining value is kept, so enabling the timer again continues from it.
		_timerEnabled = false;
		_timerPaused = false;
		_timerPausedAtTick = _timerStartTick = _timerDeadlineTick = 0;
	}
}

void Entity::tickTimerState(unsigned long now, Common::Array<Common::String> &expired) {
	if (_classId != kEntityClassTimer || !_timerEnabled || _timerPaused)
		return;
	const uint32 now32 = (uint32)now;
	if (_timerDeadlineTick != 0 && !Common::timeReached(now32, _timerDeadlineTick)) {
		// Rounds up to whole units: 250 ticks left show as 3 and a single tick shows as 1, so 0
		// appears only on expiry.
		_timerCurrentValue = (int32)((_timerDeadlineTick - now32 + 99) / 100);
		return;
	}
	_timerCurrentValue = 0;
	// Expiry is only reported by name; acting on it is up to the caller.
	expired.push_back(_name);
	// A looping timer starts its next round from the present tick. One that does not loop stops
	// with 0 remaining, so enabling it again begins from the initial value.
	if (_timerLooping) {
		_timerCurrentValue = _timerInitialValue;
		_timerStartTick = now32;
		_timerDeadlineTick = now32 + (uint32)_timerInitialValue * 100;
	} else {
		_timerEnabled = false;
		_timerStartTick = _timerDeadlineTick = 0;
	}
}

void Entity::pauseTimerCountdown(unsigned long now) {
	if (_classId != kEntityClassTimer || !_timerEnabled || _timerPaused)
		return;
	const uint32 now32 = (uint32)now;
	// Stores the remaining units while the timer is paused. The deadline itself stays as it was,
	// because resumeTimerCountdown needs it.
	if (_timerDeadlineTick != 0 && !Common::timeReached(now32, _timerDeadlineTick))
		_timerCurrentValue = (int32)((_timerDeadlineTick - now32 + 99) / 100);
	else
		_timerCurrentValue = 0;
	_timerPaused = true;
	_timerPausedAtTick = now32;
}

void Entity::resumeTimerCountdown(unsigned long now) {
	if (_classId != kEntityClassTimer || !_timerEnabled || !_timerPaused)
		return;
	if (_timerDeadlineTick != 0)
		_timerDeadlineTick += (uint32)now - _timerPausedAtTick;
	_timerPaused = false;
	_timerPausedAtTick = 0;
}

} // End of namespace Quorvaine
