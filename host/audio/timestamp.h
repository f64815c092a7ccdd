#ifndef AUDIO_TIMESTAMP_H
#define AUDIO_TIMESTAMP_H

#include "common/types.h"

namespace Audio {

// A point in time (or a duration) counted exactly in frames of a given frame rate: whole
// seconds plus a number of frames (0 <= frames < framerate) into the next second. Sound code
// uses it so that positions in sample frames never drift through rounding to milliseconds.
//
// Arithmetic between timestamps of different rates is exact: the result is expressed at the
// least common multiple of both rates (framerate() then reports that rate). Negative values are
// allowed: the seconds are negative and the frames still count forward from them.
class Timestamp {
public:
	// msecs milliseconds, expressed at the given frame rate (rounded down to whole frames).
	Timestamp(uint32 msecs = 0, uint framerate = 1000);
	// secs seconds plus frames frames at the given rate; frames may exceed the rate or be
	// negative, the value is normalised.
	Timestamp(int secs, int frames, uint framerate);

	// The same moment at another rate, rounded to the nearest frame (halves round up).
	Timestamp convertToFramerate(uint newFramerate) const;

	bool operator==(const Timestamp &ts) const { return cmp(ts) == 0; }
	bool operator!=(const Timestamp &ts) const { return cmp(ts) != 0; }
	bool operator<(const Timestamp &ts) const { return cmp(ts) < 0; }
	bool operator<=(const Timestamp &ts) const { return cmp(ts) <= 0; }
	bool operator>(const Timestamp &ts) const { return cmp(ts) > 0; }
	bool operator>=(const Timestamp &ts) const { return cmp(ts) >= 0; }

	// This moment moved by a number of frames at this timestamp's rate.
	Timestamp addFrames(int frames) const;
	// This moment moved by milliseconds (exact when the rate is a multiple of 1000, else rounded
	// down to whole frames of this rate).
	Timestamp addMsecs(int ms) const;

	Timestamp operator-() const;
	Timestamp operator+(const Timestamp &ts) const;
	Timestamp operator-(const Timestamp &ts) const;
	Timestamp &operator+=(const Timestamp &ts) { return *this = *this + ts; }
	Timestamp &operator-=(const Timestamp &ts) { return *this = *this - ts; }

	// (this - ts) in frames of this timestamp's rate (rounded towards minus infinity).
	int frameDiff(const Timestamp &ts) const;
	// (this - ts) in milliseconds (rounded towards minus infinity).
	int msecsDiff(const Timestamp &ts) const;

	// Whole length in frames at this rate: secs * framerate + frames.
	int totalNumberOfFrames() const;
	// Whole length in milliseconds, rounded towards minus infinity.
	int32 msecs() const;
	int secs() const { return _secs; }
	// Frames past the whole seconds, 0 <= n < framerate().
	int numberOfFrames() const { return _numFrames; }
	uint framerate() const { return _framerate; }

	// -1, 0 or 1 as this moment is before, at or after ts (exact across rates).
	int cmp(const Timestamp &ts) const;

private:
	int64 totalFrames64() const { return (int64)_secs * _framerate + _numFrames; }
	static Timestamp fromTotalFrames(int64 frames, uint framerate);

	int _secs;
	int _numFrames;
	uint _framerate;
};

} // End of namespace Audio

#endif
