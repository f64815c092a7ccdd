#ifndef TOVAN_ANIMATION_H
#define TOVAN_ANIMATION_H

// Animation blobs: everything that moves on screen (object slots, background animations,
// talking portraits, HUD buttons) is a self-contained byte array holding a small frame program
// (the sequence), its playback state and the frames:
//
//   0  u16 reserved          6  u16 loop start        12      N sequence bytes
//   2  u16 position (1-based) 8 u16 hold counter       12 + N  u16 frame count F
//   4  u16 loop counter      10 u16 N (steps)          14 + N  F frame records
//
// A frame record is x offset (i16), y offset (i16), reserved (u16), width, height (u16) and
// width x height pixel bytes (0 transparent). All words are little-endian. Sequence steps:
// (1, n) loop start, (2, n) hold, (3, p) jump, 10 + k show frame k; anything else shows frame 1.
// The playback state lives in the header, so a blob carries its position with it.
//
// Every reader here checks the blob's length before it touches a byte: a short or damaged blob
// yields the first frame record's offset or "no frame", never a read outside the array.

#include "common/array.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/types.h"

namespace Common {
class SeekableReadStream;
class File;
class MemoryReadStream;
}

namespace Tovan {

typedef Common::Array<byte> ByteArray;

// A decoded picture: width x height palette indices, row by row.
struct Sprite {
	uint16 width = 0;
	uint16 height = 0;
	ByteArray pixels;

	Sprite() {}
	Sprite(const Sprite &) = default;
	Sprite(Sprite &&) = default;
	Sprite &operator=(const Sprite &) = default;
	Sprite &operator=(Sprite &&) = default;

	bool empty() const { return width == 0 || height == 0 || pixels.empty(); }

	// Reads a 16-bit little-endian width and height and then width x height pixels. A picture
	// whose pixels would reach past the stream's end is refused: the sprite is left empty
	// (0 x 0) and the stream stands at its end. Returns the number of pixel bytes read.
	uint32 readFrom(Common::SeekableReadStream &stream);
};

// A decoded frame with the offsets of its record.
struct AnimFrame {
	Sprite sprite;
	int16 offsetX = 0;
	int16 offsetY = 0;

	AnimFrame() {}
	AnimFrame(const AnimFrame &) = default;
	AnimFrame(AnimFrame &&) = default;
	AnimFrame &operator=(const AnimFrame &) = default;
	AnimFrame &operator=(AnimFrame &&) = default;
	~AnimFrame() {}

	// Width (u16 LE), height (u16 LE) and width x height pixels at the stream position; the
	// offsets stay. A short read leaves the missing pixels 0.
	void readFromStream(Common::SeekableReadStream &stream);
	void readFromeFile(Common::File &file);
	// Inside 0..width-1 x 0..height-1 and not transparent.
	bool pixelHit(const Common::Point &p) const;
	// The foot point: (width / 2, height) at 100 percent, else scaled by percent.
	Common::Point getBottomMiddleOffset(uint16 percent) const;
};

// A read-only view over a blob.
class AnimBlobView {
public:
	struct FrameInfo {
		int16 offsetX = 0;
		int16 offsetY = 0;
		uint16 reserved = 0;
		uint16 width = 0;
		uint16 height = 0;
		const byte *pixels = nullptr;
	};

	explicit AnimBlobView(const ByteArray &blob) : _blob(blob) {}

	bool isValid() const { return _blob.size() > 13; }
	uint16 sequencePosition() const;
	uint16 sequenceLength() const;
	uint32 frameDataOffset() const { return (uint32)sequenceLength() + 11; }
	uint16 frameCount() const;
	// Head and pixels of frame k (0-based); false when the frame or one before it is damaged
	// (zero size or pixels past the end).
	bool getFrameInfo(uint k, FrameInfo &info) const;
	// The frame records one after the other: a walk starts with `at` 0; each call gives the head
	// and pixels of the next record and moves `at` past it, false at a damaged record (as
	// getFrameInfo) or past the last. Walking all of them reads each record once.
	bool nextFrame(uint64 &at, FrameInfo &info) const;
	// The frame record heads this view has read.
	uint32 recordsRead() const { return _recordsRead; }

private:
	const ByteArray &_blob;
	mutable uint32 _recordsRead = 0;
};

// One background animation's data (same index as its BackgroundAnimation).
struct BackgroundAnimationBlob {
	static const uint kVariantCount = 8;

	int16 x = 0;
	int16 y = 0;
	ByteArray blob;
	ByteArray variants[kVariantCount];
	uint16 activeVariant = 0;
	uint16 param1 = 0;
	byte param2 = 0;
	byte param3 = 0;

	BackgroundAnimationBlob() {}
	BackgroundAnimationBlob(const BackgroundAnimationBlob &) = default;
	BackgroundAnimationBlob(BackgroundAnimationBlob &&) = default;
	BackgroundAnimationBlob &operator=(const BackgroundAnimationBlob &) = default;
	BackgroundAnimationBlob &operator=(BackgroundAnimationBlob &&) = default;
	~BackgroundAnimationBlob() {}

	// The variant 1..8 named by activeVariant, else the base blob.
	ByteArray &activeBlob();
	const ByteArray &activeBlob() const;
	// The frame the active blob's position selects, evaluated without advancing.
	Sprite getCurrentFrame() const;

	// Evaluates the sequence at the blob's position and returns the offset of the frame record
	// to show. Request 1 restarts, 101..164 jump to step request - 100 (1 beyond the end), 2
	// advances after the evaluation; writeBack stores the new header state. A blob shorter than
	// the 14-byte minimum gives 0 and is left alone.
	static uint16 advanceAnimFrame(ByteArray &blob, bool writeBack, uint16 request);
	// The 1-based frame number the blob shows now, without changing it.
	static uint16 getCurrentPixelFrameNumber(const ByteArray &blob);
	// Reverses every frame's rows in place; mirroring twice restores the blob.
	static void mirrorAnimBlob(ByteArray &blob);
	// The blob's sequence length (N + 1); 0 for a blob shorter than its header.
	static uint16 getAnimFrameCount(const ByteArray &blob);
	// True when the blob holds its whole header, its sequence, its frame count and each of the
	// frame records that count names with all of its width x height pixels, each record starting
	// below offset 65536 (the sequencer gives a record's offset in 16 bits): what a frame of it
	// draws can then be no larger than the blob, and is the frame asked for. Saved games are
	// checked with it on loading.
	static bool framesFit(const ByteArray &blob);
};

// One background animation of the scene: its position and its frames decoded.
struct BackgroundAnimation {
	uint16 x = 0;
	uint16 y = 0;
	Common::Array<AnimFrame> decodedFrames;
	uint32 currentFrameNumber = 0;

	BackgroundAnimation() {}
	BackgroundAnimation(const BackgroundAnimation &) = default;
	BackgroundAnimation(BackgroundAnimation &&) = default;
	BackgroundAnimation &operator=(const BackgroundAnimation &) = default;
	BackgroundAnimation &operator=(BackgroundAnimation &&) = default;
	~BackgroundAnimation() {}

	// Sizes decodedFrames to the blob's sequence length and decodes its frames into the first
	// entries (offsets stay 0); decoding stops at the first damaged frame. An invalid blob gives
	// no frames.
	void decodeFrom(const ByteArray &blob);
	void decodeFrom(const AnimBlobView &view, uint32 blobSize);
};

// Walks the frame records of a blob.
class AnimationReader {
public:
	explicit AnimationReader(const ByteArray &blob);
	~AnimationReader();
	uint16 readNumAnimations();
	void seekToAnimation(uint k);
	void skipCurrentAnimationFrame();
	uint32 pos() const;

private:
	Common::ScopedPtr<Common::MemoryReadStream> _stream;
	uint32 _framesStart;
};

} // End of namespace Tovan

#endif
