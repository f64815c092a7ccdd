#ifndef TESTING_WAV_WRITER_H
#define TESTING_WAV_WRITER_H

#include "common/array.h"
#include "common/types.h"

namespace Testing {

// A plain PCM RIFF/WAVE file of mono 16-bit little-endian samples.
Common::Array<byte> writeWav16(const Common::Array<int16> &samples, uint32 sampleRate);
// The same of mono unsigned 8-bit samples.
Common::Array<byte> writeWav8(const Common::Array<byte> &samples, uint32 sampleRate);

} // End of namespace Testing

#endif
