#ifndef AUDIO_DECODERS_WAVE_H
#define AUDIO_DECODERS_WAVE_H

#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {

class RewindableAudioStream;

// Format tags of the RIFF WAVE "fmt " chunk that the host knows by name.
enum WAVFormatTag {
	kWaveFormatPCM = 1,
	kWaveFormatMSADPCM = 2,
	kWaveFormatALawPCM = 6,
	kWaveFormatMuLawPCM = 7,
	kWaveFormatMSIMAADPCM = 0x11,
	kWaveFormatExtensible = 0xFFFE
};

// What the header of a RIFF WAVE file says.
struct WAVInfo {
	uint16 formatTag;      // the "fmt " chunk's tag (for extensible files: the sub-format's)
	int rate;              // frames per second
	int channels;
	int bitsPerSample;
	int blockAlign;        // bytes per block (per frame for PCM)
	uint16 samplesPerBlock; // from the extra format bytes of ADPCM files; 0 when absent
	uint32 dataOffset;     // file position of the first byte of the "data" chunk's payload
	uint32 dataSize;       // payload bytes (cut to what the file really holds)
	byte rawFlags;         // raw-stream flags for PCM data (audio/decoders/raw.h); 0 otherwise

	WAVInfo() : formatTag(0), rate(0), channels(0), bitsPerSample(0), blockAlign(0), samplesPerBlock(0),
	            dataOffset(0), dataSize(0), rawFlags(0) {}
};

// Reads the RIFF header, the "fmt " chunk and the chunks up to "data" (skipping others, with
// their pad bytes). On success the stream stands at the data payload and true is returned;
// false (and a warning) for a file that is not RIFF WAVE, a truncated header, a missing
// "fmt " or "data" chunk, or zero channels or rate. Any format tag is accepted.
bool loadWAVFromStream(Common::SeekableReadStream &stream, WAVInfo &info);

// A decoder for a non-PCM format tag, handed the file stream placed at the payload.
// It must take over the stream as disposeAfterUse says, also when it returns null.
typedef RewindableAudioStream *(*WAVCodecFactory)(Common::SeekableReadStream *stream,
                                                  DisposeAfterUse::Flag disposeAfterUse, const WAVInfo &info);
// Lets other decoders of the host (ADPCM, ...) handle a format tag in makeWAVStream.
void registerWAVCodec(uint16 formatTag, WAVCodecFactory factory);

// A stream of a WAVE file's samples. PCM 8-bit (unsigned) and 16-bit (little-endian) play
// directly (the result is then a SeekableAudioStream); other tags go to a registered decoder.
// Null (and the stream deleted when owned) for a file that cannot be decoded.
RewindableAudioStream *makeWAVStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse);

} // End of namespace Audio

#endif
