#ifndef VIDEO_TESTS_SMACKER_WRITER_H
#define VIDEO_TESTS_SMACKER_WRITER_H

// A small Smacker writer for the video tests and the decoder's fuzz seeds: Huffman trees of
// bytes and of 16-bit values, frames with palette records, sound chunks and block codes.

#include <map>
#include <string>
#include <vector>

#include "video/tests/video_writers.h"

namespace VideoTest {

// Bits in reading order, packed least significant bit first.
class SmkBitWriter {
public:
	void bit(int b);
	void bits(uint32 value, int n);
	// A code given as '0' and '1' characters.
	void code(const std::string &c);
	Bytes bytes() const { return _bytes; }

private:
	Bytes _bytes;
	uint32 _n = 0;
};

// Writes a byte tree holding values (balanced, in the given order) and records each value's
// code. An empty list writes an absent tree.
void writeByteTree(SmkBitWriter &w, const std::vector<byte> &values, std::map<byte, std::string> &codes);

// A tree of 16-bit values; leaves equal to one of the escapes stand for the recent values.
struct WordCode {
	std::map<uint16, std::string> codes;
	const std::string &operator[](uint16 v) const { return codes.at(v); }
};
void writeWordTree(SmkBitWriter &w, const std::vector<uint16> &leaves, const uint16 escapes[3], WordCode &out);

struct SmkFrame {
	Bytes palette;        // the palette records (without the length byte)
	Bytes audio[7];       // per track: the chunk after its length field (empty: none)
	bool hasAudio[7] = {false, false, false, false, false, false, false};
	Bytes video;
};

struct SmkFile {
	bool version4 = false;
	uint32 width = 16, height = 8;
	int32 rate = 100;
	uint32 flags = 0;
	uint32 audioWords[7] = {0, 0, 0, 0, 0, 0, 0};
	Bytes trees;
	std::vector<SmkFrame> frames;

	Bytes build() const;
};

// Type codes: colour (solid blocks) << 8, run index << 2, block kind.
inline uint16 typeCode(int kind, int runIndex, int colour = 0) {
	return (uint16)((colour << 8) | (runIndex << 2) | kind);
}
enum { kMono = 0, kFull = 1, kSkip = 2, kSolid = 3 };
extern const uint16 kNoEscapes[3];
extern const uint16 kEscapes[3];

// Two SMK2 frames of 16x8 pixels (4 x 2 blocks) with every block kind, run lengths, palette
// records of each kind and the recent-value escapes, and a ring frame; the expected pictures
// and palettes alongside.
struct TwoFrames {
	SmkFile file;
	Bytes pictures[2];
	Bytes palettes[2];
};
TwoFrames makeTwoFrames();

// The compressed form of a sound chunk: the unpacked size, then the bits. A right channel
// makes it stereo.
Bytes packSound(const std::vector<int> &left, const std::vector<int> &right, bool is16);

} // End of namespace VideoTest

#endif
