#ifndef QUORVAINE_FCMP_H
#define QUORVAINE_FCMP_H

#include "common/array.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"

namespace Audio {
class AudioStream;
}

namespace Quorvaine {

class ResourceManager;

// How the start of a decoded compressed sound is treated.
enum FcmpWarmupMode {
	kFcmpWarmupMusic = 0, // the first 100 bytes are silenced
	kFcmpWarmupSound = 1  // the first 500 bytes are dropped (a shorter sound is silenced whole)
};

const uint32 kFcmpHeaderSize = 14;

// Decodes 4-bit IMA ADPCM codes (low nibble first) starting from predictor 0 and step index 0.
// Each input byte gives two samples, written as 16-bit little-endian signed values, or, with
// bits 8, as unsigned 8-bit samples. `out` must hold count * bits / 4 bytes.
void decodeFcmpAdpcm(const byte *in, uint32 count, uint bits, byte *out);

// Applies the warm-up treatment of the mode to a decoded buffer; returns the new size.
uint32 applyFcmpWarmup(byte *buffer, uint32 size, FcmpWarmupMode mode);

// A file tagged "FCMP" is decoded into memory and played as raw PCM; any other file goes to the
// host's WAV reader. Takes ownership of the stream in every case; null on failure.
Audio::AudioStream *decodeStartupAudioStream(Common::SeekableReadStream *stream, FcmpWarmupMode mode);
Audio::AudioStream *openStartupAudioStream(ResourceManager &resources, const Common::String &name, FcmpWarmupMode mode);

} // End of namespace Quorvaine

#endif
