#ifndef VIDEO_TESTS_FOURXM_WRITER_H
#define VIDEO_TESTS_FOURXM_WRITER_H

// A small 4X movie writer for the video tests and the decoder's fuzz seeds: the RIFF lists of
// the header and the frames, intra pictures of one macroblock and sound chunks.

#include <vector>

#include "video/tests/video_writers.h"

namespace VideoTest {

// Packs '0'/'1' characters into bytes, most significant bit first, zero-padded.
Bytes packBits(const char *bits);

void put32(Bytes &b, uint32 v); // little-endian
void putTag(Bytes &b, const char *tag);
Bytes riffChunk(const char *tag, const Bytes &data);
Bytes riffList(const char *type, const std::vector<Bytes> &children);

// An intra picture of one 16x16 macroblock whose six blocks (four luma, then the two chroma)
// carry only the given DC differences (0 or +-24) and no AC coefficients.
Bytes intraPicture(const int dcDiffs[6]);

// A sound chunk of a track.
Bytes soundChunk(uint32 track, const Bytes &samples);

struct Movie {
	uint32 width = 16, height = 16;
	float fps = 12.5f;
	uint32 version = 0x00020000;
	bool sound = false;
	uint32 soundRate = 22050, soundChannels = 2, soundBits = 16;
	std::vector<std::vector<Bytes> > frames; // the chunks of each frame

	Bytes build() const;
};

} // End of namespace VideoTest

#endif
