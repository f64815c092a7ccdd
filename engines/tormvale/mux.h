#ifndef TORMVALE_MUX_H
#define TORMVALE_MUX_H

// The game's full-motion videos. A MUX file holds a little-endian header, a table of frame
// positions and, per frame, a list of chunks: pictures (a bit-coded run scheme, optionally
// packed again with an LZ pass), palettes and unsigned 8-bit mono sound. The player shows the
// pictures full screen at (0, 0), kept in step with the sound's clock, until the video ends or
// the engine says stop.

#include "audio/mixer.h"
#include "common/array.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/types.h"

namespace Audio {
class QueuingAudioStream;
}

namespace Tormvale {

class TormvaleEngine;

// Bytes and bit words from one memory stream, in the order the decoder asks for them. A bit word
// is a little-endian 32-bit value of which the top bitsPerWord bits are used, highest first.
class MemoryBitReadStream : public Common::MemoryReadStream {
public:
	MemoryBitReadStream(const byte *data, uint32 size, int bitsPerWord)
		: Common::MemoryReadStream(data, size), _bits(0), _bitsLeft(0), _bitsPerWord(bitsPerWord) {}
	// The next bit, as bit 31 of the value.
	uint32 readBit() {
		if (_bitsLeft == 0) {
			_bits = readUint32LE();
			_bitsLeft = _bitsPerWord;
		}
		const uint32 bit = _bits & 0x80000000;
		_bits <<= 1;
		_bitsLeft--;
		return bit;
	}

private:
	uint32 _bits;
	int _bitsLeft;
	int _bitsPerWord;
};

class MuxPlayer {
public:
	enum {
		// How far a video paced by the clock may fall behind it before the time is given up.
		kMaxLateMillis = 1000,
		kNoFrameData = 0x3FFFFFFF,
		// A picture must fit the game's screen.
		kMaxWidth = 640,
		kMaxHeight = 480
	};

	explicit MuxPlayer(TormvaleEngine *vm);
	~MuxPlayer();

	bool open(const char *filename);
	// The same on a stream that the player takes over (null fails).
	bool open(Common::SeekableReadStream *stream);
	// True when the video ran to its end (or nothing was open), false when it was stopped.
	bool play();
	void close();
	bool isOpen() const { return _isOpen; }

	// Reads the chunk list of frame index, when the table gives it data; false when the frame
	// lies outside the table.
	bool readFrame(uint32 index);
	// The number of frames play shows: the header's count, but no more than the table holds.
	uint32 getPlayableFrameCount() const;

	uint16 getWidth() const { return _width; }
	uint16 getHeight() const { return _height; }
	uint16 getSampleRate() const { return _sampleRate; }
	uint16 getFrameTicks() const { return _frameTicks; }
	uint32 getFrameCount() const { return _frameCount; }
	const byte *getFrameBuffer() const { return _frameBuffer.data(); }
	const byte *getPalette() const { return _palette; }
	Audio::QueuingAudioStream *getAudioStream() const { return _audioStream; }

	// Expands LZ-packed data into exactly dstSize bytes (data that ends early reads as zeros);
	// false when a back reference reaches before the output's start, which ends the expansion.
	static bool decompress(const byte *src, byte *dst, uint32 srcSize, uint32 dstSize);
	// Decodes a picture into dst (dstSize bytes, the previous picture); writing stops at the
	// buffer's end and at the end of the pixel stream (a short command stream reads as zeros).
	static void decodeFrame(const byte *commands, const byte *pixels, byte *dst, uint32 commandSize,
	                        uint32 pixelSize, uint32 dstSize, bool noSkip);

private:
	void handleFrame();
	void handleEndOfChunk(uint32 size);
	void handleAudio(uint32 size);
	void handleVideo(uint32 size);
	void handlePalette(uint32 size);
	void skipBytes(uint32 size);
	uint32 bytesLeft() const;
	// The bytes of sound the mixer has played since play started it.
	uint64 audioPlayedBytes() const;

	TormvaleEngine *_vm;
	Common::ScopedPtr<Audio::QueuingAudioStream> _ownAudioStream; // until play hands it to the mixer
	Audio::QueuingAudioStream *_audioStream; // the stream the audio chunks are queued to, ours or the mixer's
	Audio::SoundHandle _soundHandle;
	uint32 _unknown0;
	uint16 _headerSize;
	uint32 _frameCount;
	uint16 _u3, _u4;
	uint16 _sampleRate;
	uint32 _u5;
	uint16 _frameTicks;
	uint16 _u6, _u7, _u8;
	uint16 _width, _height;
	Common::ScopedPtr<Common::SeekableReadStream> _file;
	bool _isOpen;
	Common::Array<byte> _frameBuffer;
	byte _palette[768];
	Common::Array<uint32> _frameOffsets;
	uint32 _frameOffsetCount;
	uint64 _audioQueued = 0; // bytes of sound queued since open
	bool _audioRefused = false;
	bool _soundStarted = false;
};

} // End of namespace Tormvale

#endif
