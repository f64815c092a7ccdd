#ifndef AUDIO_RATE_H
#define AUDIO_RATE_H

#include "common/types.h"

namespace Audio {

class AudioStream;

// Turns a stream at one rate into stereo frames at another and adds them, scaled, to a 32-bit
// accumulator of interleaved left, right values. Gains are 0..256 with 256 = unity.
class RateConverter {
public:
	virtual ~RateConverter() {}

	// Adds up to numFrames output frames to obuf and returns how many it produced; fewer means
	// the input had no more data at this moment.
	virtual uint flow(AudioStream &input, int32 *obuf, uint numFrames, int gainLeft, int gainRight) = 0;
	// True when the converter can produce no further frame from what it has already read.
	virtual bool drained() const = 0;
};

// The most input frames a converter reads for one output frame.
const int kMaxRateRatio = 65535;
// The highest rate a sound card may mix at (some play at 384,000 or 768,000 Hz).
const int kMaxOutputRate = 768000;

// inRate == outRate gives a plain copier, any other pair linear interpolation. A stereo input
// with reverseStereo has its sides swapped. Null, with a warning, for an inRate checkStreamRate
// refuses (other than outRate itself), an outRate outside 1 to kMaxOutputRate and an inRate
// above kMaxRateRatio times outRate. An input below outRate / 65536 (a sound at 1 or 2 Hz mixed at 96,000 or more) moves
// on by the smallest step, 1/65536 of its frame an output frame.
RateConverter *makeRateConverter(int inRate, int outRate, bool stereo, bool reverseStereo = false);

} // End of namespace Audio

#endif
