#ifndef VIDEO_TESTS_VIDEO_WRITERS_H
#define VIDEO_TESTS_VIDEO_WRITERS_H

// Writers of small FLIC and AVI files for the video tests. They encode the formats the way
// real authoring tools do (run-length and delta chunks, bottom-up DIB rows, an index), so the
// decoders are checked against independently produced bytes.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace VideoTest {

typedef Common::Array<byte> Bytes;

// Collects the warnings issued while it lives (and keeps them off the console).
class WarningCatcher {
public:
	WarningCatcher();
	~WarningCatcher();
	const Common::Array<Common::String> &messages() const;
	void clear();
};

// A memory stream over a copy of data (the caller, usually a decoder, owns it).
Common::SeekableReadStream *makeStream(const Bytes &data);

// --- FLIC ---

struct FlicChunk {
	uint16 type;
	Bytes body; // the bytes after the 6-byte chunk header
};

class FlicWriter {
public:
	// fli: the older format (magic 0xAF11, speed in 1/70 s); otherwise FLC (speed in ms).
	FlicWriter(uint16 width, uint16 height, uint32 speed, bool fli = false);

	// Appends a frame chunk made of chunks. A ring frame (counted false) follows the last frame
	// without being counted in the header.
	void addFrame(const Common::Array<FlicChunk> &chunks, bool counted = true);
	// Header and frames; the header's size and frame count match what was added.
	Bytes finish() const;

	// COLOR_256: entries first..first+count-1 of palette (768 bytes).
	static FlicChunk color256(const byte *palette, uint first = 0, uint count = 256);
	// BRUN: the whole frame, run-length encoded line by line.
	static FlicChunk byteRun(const byte *pixels, uint16 width, uint16 height);
	// DELTA_FLC: the changes from prev to cur (line skips, column skips, literal and repeated
	// pixel pairs, the lone last pixel of odd-width lines).
	static FlicChunk deltaFLC(const byte *prev, const byte *cur, uint16 width, uint16 height);

private:
	uint16 _width, _height;
	uint32 _speed;
	bool _fli;
	uint16 _counted;
	Bytes _frames;
};

// --- AVI ---

struct AviFrame {
	Bytes pixels;        // width * height palette indices, top row first
	Bytes newPalette;    // when not empty: 768 bytes, sent as a palette-change chunk before it
	Bytes raw;           // when not empty: the chunk's bytes as they are (a compressed frame)
	bool empty = false;  // an empty chunk (the previous picture again)
	bool key = true;     // marked a key frame in the index
};

struct AviOptions {
	uint16 width = 8;
	uint16 height = 4;
	uint32 microSecPerFrame = 100000; // 10 frames a second
	Bytes palette;                    // 768 bytes (defaults to a grey ramp)
	// The picture format declared in the stream format; frames other than 8-bit uncompressed
	// ones must be given raw.
	uint16 bitCount = 8;
	uint32 compression = 0;           // 0 (uncompressed), 1 (RLE8) or a code as read little-endian
	bool topDown = false;             // negative height: rows stored top row first
	// Sound: none when audioRate is 0.
	uint32 audioRate = 0;
	uint16 audioChannels = 1;
	uint16 audioBits = 8;
	// Another sound format (0x11: IMA ADPCM, 2: MS ADPCM) with its block size and samples per
	// block; the sound bytes are then whole blocks.
	uint16 audioFormat = 1;
	uint16 audioBlockAlign = 0;
	uint16 audioSamplesPerBlock = 0;
	// When not 0, the bytes a second the sound's format declares (right or wrong); else the
	// right figure.
	uint32 audioBytesPerSecond = 0;
	bool writeIndex = true;
	// The audio stream is declared first (stream 00) and the video second.
	bool audioFirst = false;
};

// RIFF AVI with one video stream (uncompressed 8-bit frames unless given raw) and, optionally,
// one sound stream. audio holds
// the sound bytes (8-bit unsigned or 16-bit LE PCM, or ADPCM blocks) split evenly over the
// frames' intervals.
Bytes writeAvi(const AviOptions &options, const Common::Array<AviFrame> &frames, const Bytes &audio);

} // End of namespace VideoTest

#endif
