/*
 * Keeps time as whole seconds plus a frame count that is never negative, even before zero. Most
 * arithmetic flattens the value to a 64-bit total of frames, works on that, and lets
 * fromTotalFrames split it again. Operands of different rates are first brought to a common rate.
 */
#include "audio/timestamp.h"

namespace Audio {

namespace {

uint64 gcd64(uint64 a, uint64 b) {
	while (b) {
		uint64 t = a % b;
		a = b;
		b = t;
	}
	return a;
}

// Floor division for a positive divisor.
int64 floorDiv(int64 a, int64 b) {
	int64 q = a / b;
	// C++ division truncates towards zero: -1 / 1000 gives 0 with remainder -1, so the quotient
	// steps down to -1.
	if ((a % b) != 0 && a < 0)
		--q;
	return q;
}

} // End of anonymous namespace

Timestamp::Timestamp(uint32 msecs, uint framerate) {
	assert(framerate > 0);
	_framerate = framerate;
	_secs = (int)(msecs / 1000);
	// Widened to 64 bits before multiplying, as 999 times a high rate can pass 32 bits. 1500 ms at
	// 22050 gives 1 second and 11025 frames.
	_numFrames = (int)(((uint64)(msecs % 1000) * framerate) / 1000);
}

Timestamp::Timestamp(int secs, int frames, uint framerate) {
	assert(framerate > 0);
	*this = fromTotalFrames((int64)secs * framerate + frames, framerate);
}

Timestamp Timestamp::fromTotalFrames(int64 frames, uint framerate) {
	Timestamp t;
	t._framerate = framerate;
	// Flooring keeps the frames in range: -1 frame at rate 1000 becomes -1 second and 999 frames.
	int64 s = floorDiv(frames, framerate);
	t._secs = (int)s;
	t._numFrames = (int)(frames - s * (int64)framerate);
	return t;
}

Timestamp Timestamp::convertToFramerate(uint newFramerate) const {
	assert(newFramerate > 0);
	if (newFramerate == _framerate)
		return *this;
	// Round to nearest: floor((frames * new + old / 2) / old), within the current second only,
	// so large second counts cannot overflow.
	int64 f = floorDiv((int64)_numFrames * newFramerate + _framerate / 2, _framerate);
	// Rounding can fill the second, and the total carries it over: 999 frames at 1000 become 10 at
	// rate 10, hence one full second.
	return fromTotalFrames((int64)_secs * newFramerate + f, newFramerate);
}

int Timestamp::cmp(const Timestamp &ts) const {
	if (_secs != ts._secs)
		return _secs < ts._secs ? -1 : 1;
	// Same seconds: compare the fractions numFrames / framerate exactly.
	uint64 a = (uint64)_numFrames * ts._framerate;
	// Frames are never negative, so the unsigned casts are harmless and the order also holds
	// before zero.
	uint64 b = (uint64)ts._numFrames * _framerate;
	if (a == b)
		return 0;
	return a < b ? -1 : 1;
}

Timestamp Timestamp::addFrames(int frames) const {
	return fromTotalFrames(totalFrames64() + frames, _framerate);
}

Timestamp Timestamp::addMsecs(int ms) const {
	// The offset is floored, so -1 ms at 22050 moves back 23 frames, not 22.
	return fromTotalFrames(totalFrames64() + floorDiv((int64)ms * _framerate, 1000), _framerate);
}

Timestamp Timestamp::operator-() const {
	return fromTotalFrames(-totalFrames64(), _framerate);
}

Timestamp Timestamp::operator+(const Timestamp &ts) const {
	if (ts._framerate == _framerate)
		return fromTotalFrames(totalFrames64() + ts.totalFrames64(), _framerate);
	// Least common multiple, dividing first to keep the product small: 1000 and 22050 share 50,
	// giving 441000. Both conversions to it are exact.
	uint64 common = (uint64)_framerate / gcd64(_framerate, ts._framerate) * ts._framerate;
	assert(common <= 0xFFFFFFFFu);
	Timestamp a = convertToFramerate((uint)common);
	Timestamp b = ts.convertToFramerate((uint)common);
	return fromTotalFrames(a.totalFrames64() + b.totalFrames64(), (uint)common);
}

Timestamp Timestamp::operator-(const Timestamp &ts) const {
	return *this + (-ts);
}

int Timestamp::frameDiff(const Timestamp &ts) const {
	if (ts._framerate == _framerate)
		return (int)(totalFrames64() - ts.totalFrames64());
	// (this - ts) exactly at the common rate, then floored to this rate's frames.
	Timestamp d = *this - ts;
	// One frame at 22050 subtracted from zero at 1000 is -20 at 441000, which floors to -1.
	return (int)floorDiv(d.totalFrames64() * _framerate, d._framerate);
}

int Timestamp::msecsDiff(const Timestamp &ts) const {
	return (*this - ts).msecs();
}

int Timestamp::totalNumberOfFrames() const {
	return (int)totalFrames64();
}

int32 Timestamp::msecs() const {
	return (int32)((int64)_secs * 1000 + floorDiv((int64)_numFrames * 1000, _framerate));
}

} // End of namespace Audio
