#ifndef VIDEO_AVI_DECODER_H
#define VIDEO_AVI_DECODER_H

#include "video/video_decoder.h"

namespace Audio {
class QueuingAudioStream;
}

namespace Video {

class AVICodec;

// RIFF AVI files: the header list (main header, one stream list per stream), the 'movi' data and
// the 'idx1' index (without an index the data list is scanned instead). The first video stream
// and the first audio stream of a kind the host decodes are played; others are ignored.
//
// Video: uncompressed DIB frames of 8 bits (paletted, with palette-change chunks), 16 bits
// (5-5-5), 24 and 32 bits; 8-bit run-length (RLE8) frames; and the common compressed codecs
// (MS Video-1, Cinepak, Indeo 3/4/5, Motion JPEG, ...) as far as the system's decoder library
// has them. Paletted sources give CLUT8 frames; true-colour ones 16-bit 5-5-5 (for 16-bit
// DIBs) or 32-bit XRGB. Empty video chunks repeat the previous picture. A codec that gives its
// pictures later than their chunks (B-frames, decoding delay) is fed chunks ahead and drained at
// the end, so every picture comes, in presentation order, on its own frame. Frames are timed by
// the stream header's rate. The palette of the stream format is reported as a change (dirty) before
// the first frame, and again after a rewind.
//
// Audio: PCM (8-bit unsigned, 16-bit signed LE, mono or stereo) and IMA and MS ADPCM, queued on
// the mixer with the sound type given at construction, a second or so ahead of the clock.
//
// A file whose data is cut short plays up to the last whole chunk.
class AVIDecoder : public VideoDecoder {
public:
	explicit AVIDecoder(Audio::Mixer::SoundType soundType = Audio::Mixer::kPlainSoundType);
	~AVIDecoder() override;

	bool loadStream(Common::SeekableReadStream *stream) override;
	void close() override;

	Audio::Mixer::SoundType getSoundType() const { return _soundType; }

	// One chunk of the data list.
	struct ChunkEntry {
		uint32 offset; // of the chunk's data
		uint32 size;
		uint16 kind;   // the two letters after the stream number, e.g. 'db', 'pc', 'wb'
		bool key;      // a key frame: as the index marks it; without an index only the first
	};

protected:
	void updateAudioBuffers() override;

private:
	class AVIVideoTrack;
	class AVIAudioTrack;
	struct ParsedStreams;

	bool parseHeaderList(uint32 end, ParsedStreams &parsed);
	bool parseStreamList(uint32 end, ParsedStreams &parsed);
	bool readIndex(uint32 size);
	void scanMovi(uint32 start, uint32 end);

	Audio::Mixer::SoundType _soundType;
	AVIVideoTrack *_videoTrack;
	AVIAudioTrack *_audioTrack;

	// Header data gathered while parsing.
	uint32 _microSecPerFrame;
	uint32 _moviStart; // position of the 'movi' tag
	uint32 _moviEnd;
	int _streamCount;
	int _videoStreamNo;
	int _audioStreamNo;
	Common::Array<ChunkEntry> _videoChunks;
	Common::Array<ChunkEntry> _audioChunks;
};

} // End of namespace Video

#endif
