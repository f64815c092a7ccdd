#ifndef AUDIO_DECODERS_RAW_H
#define AUDIO_DECODERS_RAW_H

#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {

class SeekableAudioStream;

// Format of raw sample data. No flag: signed 8-bit mono. The numbers are part of the plug-in
// interface.
enum RawFlags {
	// Samples are unsigned (0x80 / 0x8000 is silence) instead of signed.
	FLAG_UNSIGNED = 1 << 0,
	// 16-bit samples (big-endian unless FLAG_LITTLE_ENDIAN) instead of 8-bit.
	FLAG_16BITS = 1 << 1,
	// 16-bit samples are little-endian.
	FLAG_LITTLE_ENDIAN = 1 << 2,
	// Interleaved left, right frames instead of mono.
	FLAG_STEREO = 1 << 3
};

// A stream over size bytes of raw samples at rate. With disposeAfterUse YES the buffer, which
// must come from malloc, is freed with free() when the stream is deleted. A trailing partial
// frame is ignored. Null for a rate checkStreamRate (audio/audiostream.h) refuses. fileName, when
// given, names the file the samples come from: its warnings begin with it.
SeekableAudioStream *makeRawStream(const byte *buffer, uint32 size, int rate, byte flags,
                                   DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES,
                                   const char *fileName = nullptr);

// A stream over the raw samples of a seekable stream, from its current position to its end.
// The data is read as it plays. Null for a null stream or a rate checkStreamRate refuses (an
// owned stream is then deleted; the warning begins with the stream's name).
SeekableAudioStream *makeRawStream(Common::SeekableReadStream *stream, int rate, byte flags,
                                   DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES);

} // End of namespace Audio

#endif
