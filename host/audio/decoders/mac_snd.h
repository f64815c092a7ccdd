#ifndef AUDIO_DECODERS_MAC_SND_H
#define AUDIO_DECODERS_MAC_SND_H

#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {

class SeekableAudioStream;

// A Macintosh 'snd ' resource (format 1 or 2) whose first sound or buffer command points to a
// sampled sound header: the standard header (8-bit unsigned mono) or the extended one (8- or
// 16-bit, mono or stereo, big-endian). The rate is the header's 16.16 fixed-point rate, rounded.
// Returns null for anything else (compressed sounds, synthesizer resources, damaged data). The
// samples are copied: the resource stream is released (per disposeAfterUse) before returning.
SeekableAudioStream *makeSndStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse);

} // End of namespace Audio

#endif
