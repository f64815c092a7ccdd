#ifndef AUDIO_DECODERS_VOC_H
#define AUDIO_DECODERS_VOC_H

#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {

class SeekableAudioStream;

// The sample rate a VOC rate byte (256 - 1000000 / rate) stands for.
int getSampleRateFromVOCRate(int vocSR);

// Reads a Creative Voice file: the 26-byte header, then data blocks: 1 (sound data, codec 0
// unsigned 8-bit or codec 4 signed 16-bit little-endian), 2 (continuation), 3 (silence),
// 9 (sound data with rate, bits and channels), 8 (extended format for the next block 1,
// giving stereo), 5 text, 6 and 7 (the blocks between play count + 1 times; an endless count,
// 0xFFFF, plays them once), 0 terminator.
// The sound blocks are played in order as one seekable stream; every sound block must have the
// format of the first. flags are the raw-stream flags of 8-bit data (FLAG_UNSIGNED as in every
// file; a missing FLAG_UNSIGNED makes 8-bit data read as signed); 16-bit and stereo come from
// the file. Null (and the stream deleted when owned) for a file that is not VOC, a truncated
// header, or one with no sound data.
SeekableAudioStream *makeVOCStream(Common::SeekableReadStream *stream, byte flags,
                                   DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::NO);

} // End of namespace Audio

#endif
