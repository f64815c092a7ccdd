#ifndef AUDIO_DECODERS_ADPCM_H
#define AUDIO_DECODERS_ADPCM_H

#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {

class RewindableAudioStream;

enum ADPCMType {
	// Dialogic / OKI 12-bit ADPCM, high nibble first, no headers. Output is scaled to 16 bits.
	kADPCMOki,
	// IMA ADPCM in blocks as in WAVE files (format 0x11): per channel a header of the first
	// sample (int16 LE), the step index and a reserved byte; then, per channel in turn, groups
	// of 4 bytes (8 samples, low nibble first). blockAlign is required.
	kADPCMMSIma,
	// Microsoft ADPCM as in WAVE files (format 2): per channel the predictor index, then per
	// channel the delta, sample 1 and sample 2 (int16 LE); nibbles high first, alternating
	// channels in stereo. blockAlign is required.
	kADPCMMS,
	// IMA ADPCM without headers, high nibble first; in stereo the high nibble is the left
	// channel and the low nibble the right one.
	kADPCMDVI,
	// Apple IMA4: per channel in turn, 34-byte packets of a 16-bit BE header (predictor in the
	// top 9 bits, step index in the low 7) and 64 samples, low nibble first.
	kADPCMApple
};

// Decodes size bytes of the stream from its current position. Returns null for arguments the
// decoder cannot use (no stream, rate or channels out of range, a block type without a block
// size that fits its headers). Decoding stops cleanly at the end of the data; a block cut short
// gives the samples its bytes hold.
RewindableAudioStream *makeADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse,
                                       uint32 size, ADPCMType type, int rate = 22050, int channels = 2,
                                       uint32 blockAlign = 0);

} // End of namespace Audio

#endif
