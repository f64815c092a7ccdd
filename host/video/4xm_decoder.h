#ifndef VIDEO_4XM_DECODER_H
#define VIDEO_4XM_DECODER_H

#include "video/video_decoder.h"

namespace Video {

// 4X movies: a RIFF file of form "4XMV" with a header list (the frame rate in "std_", the
// video track in "vtrk", sound tracks in "strk") and a movie list of "FRAM" lists, one per
// frame, holding the frame's picture chunks ("ifrm", "pfrm", "cfrm" and their "…2" forms) and
// its sound chunks ("snd_").
//
// The container is read here; the pictures are decoded by the system's codec library, which
// gives 16-bit true-colour frames (5-6-5 or 5-5-5 depending on the file's version). A frame
// whose picture does not decode (or that carries only part of one) shows the previous
// picture. The first sound track is played, PCM (8-bit unsigned, 16-bit signed) or the
// format's ADPCM (through the codec library), queued on the mixer about a second ahead.
class FourXMDecoder : public VideoDecoder {
public:
	explicit FourXMDecoder(Audio::Mixer::SoundType soundType = Audio::Mixer::kPlainSoundType);
	~FourXMDecoder() override;

	// False when the stream is not a 4X movie, its header has no video track, or the codec
	// library cannot decode it.
	bool loadStream(Common::SeekableReadStream *stream) override;
	void close() override;
	bool rewind() override;

	// Whether the codec library can decode the pictures of these movies.
	static bool isVideoAvailable();

protected:
	void readNextPacket() override;
	void updateAudioBuffers() override;

private:
	class FourXMVideoTrack;
	class FourXMAudioTrack;

	struct Chunk {
		uint32 tag;
		uint32 offset; // of the chunk header (tag and size)
		uint32 size;   // of the data after the header
	};
	typedef Common::Array<Chunk> ChunkList;

	bool parseHeader(uint32 start, uint32 end, uint32 &videoVersion, uint32 &width, uint32 &height);
	void indexMovie(uint32 start, uint32 end);

	Audio::Mixer::SoundType _soundType;
	float _fps;
	int32 _audioTrackNumber; // the "strk" number of the sound played; -1 when none
	uint32 _audioFormat, _audioChannels, _audioRate, _audioBits;
	Common::Array<ChunkList> _frames;
	uint32 _nextVideoFrame;
	uint32 _nextAudioFrame;
	FourXMVideoTrack *_videoTrack;
	FourXMAudioTrack *_audioTrack;
};

} // End of namespace Video

#endif
