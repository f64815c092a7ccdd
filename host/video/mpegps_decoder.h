#ifndef VIDEO_MPEGPS_DECODER_H
#define VIDEO_MPEGPS_DECODER_H

#include "video/video_decoder.h"

namespace Video {

// MPEG-1 and MPEG-2 program streams: pack headers, system headers and PES packets, of which the
// first video stream (ids 0xE0..0xEF, normally 0xE0) is played; every other stream is skipped.
// The pictures are decoded by the system's codec library and handed out in true colour
// (32-bit XRGB unless setOutputPixelFormat asked for another 2- to 4-byte format), timed by the
// sequence header's picture rate.
//
// The stream may be one that is still being written:
// - it is only ever read forward (never sought), so data before the read position may already
//   be gone;
// - a short read keeps the bytes it got and the rest of the packet is read on a later call;
// - the size may grow between calls.
// When the data ends (a read comes back short at the stream's current end) and no picture is
// left in the codec, the codec gives up the pictures it holds back and the video ends:
// endOfVideo() is true once the last one was taken. Should the stream grow after that, the
// video resumes with the new data (pictures that depend on ones before the gap may be damaged
// until the next picture that stands alone). Callers that feed a growing stream therefore
// decode only while enough data lies ahead.
class MPEGPSDecoder : public VideoDecoder {
public:
	// decibel: gain for sound streams. Only the video stream is decoded here (the sound of
	// such streams is demultiplexed and played by their owners), so it is kept for
	// getDecibel() and has no effect.
	explicit MPEGPSDecoder(double decibel = 0.0);
	~MPEGPSDecoder() override;

	// Whether the codec library can decode MPEG-1 and MPEG-2 video on this system.
	static bool isVideoAvailable();

	// How many video packets are read ahead of the decoder before each picture (at least 1;
	// the default is 1). Takes effect at the next picture.
	void setPrebufferedPackets(uint count);
	uint getPrebufferedPackets() const { return _prebufferedPackets; }
	double getDecibel() const { return _decibel; }

	// Reads packets up to the first video sequence header (for the picture size and rate).
	// False when the stream is not a program stream, has no video stream, or the data at hand
	// holds no sequence header; also when no decoder is available.
	bool loadStream(Common::SeekableReadStream *stream) override;
	void close() override;

protected:
	void readNextPacket() override;

private:
	class Demuxer;
	class MPEGVideoTrack;

	double _decibel;
	uint _prebufferedPackets;
	Common::ScopedPtr<Demuxer> _demuxer; // read by the video track: goes after it (close())
	MPEGVideoTrack *_videoTrack;
};

} // End of namespace Video

#endif
