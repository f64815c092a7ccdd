#ifndef VIDEO_SMACKER_DECODER_H
#define VIDEO_SMACKER_DECODER_H

#include "video/video_decoder.h"

namespace Video {

// Smacker movies (signatures "SMK2" and "SMK4"): 8-bit paletted frames coded in 4x4 blocks
// with four Huffman trees from the header, palette changes per frame, and up to seven sound
// tracks.
//
// The whole format is decoded here (no codec library is involved):
// - header: size, frame count, frame rate (a positive value is milliseconds per frame, a
//   negative one tens of microseconds, 0 means 10 frames a second), flags, the per-track
//   sound formats, the frame size and frame type tables and the tree block;
// - video: mono, full, skip and solid blocks, including the double and half full blocks of
//   SMK4 files; files flagged with doubled or interlaced lines come out twice as high (each
//   line repeated, or followed by a line of colour 0);
// - palette chunks (skip, copy from the previous palette, new 6-bit entries);
// - sound: PCM and the Huffman/DPCM-compressed 8- and 16-bit mono and stereo tracks. Every
//   track present is played (queued on the mixer with the decoder's sound type) as its frames
//   are read; tracks in the later transform codecs are skipped with a warning.
//
// The ring frame that a looping file carries after its last frame is never shown; rewind()
// goes back to the first frame. A frame whose data is cut short ends the video with a warning.
class SmackerDecoder : public VideoDecoder {
public:
	explicit SmackerDecoder(Audio::Mixer::SoundType soundType = Audio::Mixer::kPlainSoundType);
	~SmackerDecoder() override;

	// False (with a warning for a damaged header) when the stream is not a Smacker file or
	// its header or trees are cut short or invalid.
	bool loadStream(Common::SeekableReadStream *stream) override;
	void close() override;
	bool rewind() override;

protected:
	void readNextPacket() override;

private:
	class SmackerVideoTrack;
	class SmackerAudioTrack;

	Audio::Mixer::SoundType _soundType;
	SmackerVideoTrack *_videoTrack;
	SmackerAudioTrack *_audioTracks[7];
	Common::Array<uint32> _frameSizes;
	Common::Array<byte> _frameTypes;
	uint32 _firstFrameOffset;
	uint32 _nextFrame;       // index of the next frame to read
	uint32 _nextFrameOffset; // and where it starts
	bool _broken;
};

} // End of namespace Video

#endif
