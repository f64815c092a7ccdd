/*
 * Steps, reads and mirrors animation blobs, in which a frame program and its playback state share
 * one byte array with the pictures. advanceAnimFrame runs the program from the position in the
 * header, turns the step it lands on into a frame number and returns that frame's record offset,
 * from which the caller reads the picture. AnimBlobView reads the same records without touching
 * the state, and decodeFrom uses it to copy them into sprites. A record's place follows only from
 * the sizes of those before it, so frames are reached by walking from the first.
 */
#include "tovan/animation.h"

#include "common/textconsole.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/memstream.h"
#include "common/stream.h"

namespace Tovan {

namespace {

// Header words are read only where the blob holds them; a missing word reads as 0.
uint16 word(const ByteArray &blob, uint32 offset) {
	// The sum is taken in 64 bits, so an offset near the top of uint32 cannot wrap round to a
	// small number and pass the test.
	if ((uint64)offset + 2 > blob.size())
		return 0;
	return READ_LE_UINT16(blob.data() + offset);
}

byte byteAt(const ByteArray &blob, uint32 offset) {
	return offset < blob.size() ? blob[offset] : 0;
}

// A word that would not fit whole is dropped; the blob never grows.
void putWord(ByteArray &blob, uint32 offset, uint16 v) {
	if ((uint64)offset + 2 <= blob.size())
		WRITE_LE_UINT16(blob.data() + offset, v);
}

const uint32 kMinBlobSize = 14;
// The sequencer gives a frame record's offset in 16 bits.
const uint64 kLastRecordStart = 0xFFFF;

} // End of anonymous namespace

// --- AnimFrame ---

uint32 Sprite::readFrom(Common::SeekableReadStream &stream) {
	width = stream.readUint16LE();
	height = stream.readUint16LE();
	pixels.clear();
	// Even 65535 x 65535 = 4294836225 fits in 32 bits, so the product cannot wrap. A 4 x 3 picture
	// needs 12 bytes; with 10 left it is refused before memory is taken for it.
	const uint32 size = (uint32)width * height;
	const int64 left = stream.size() - stream.pos();
	if (stream.err() || stream.eos() || left < 0 || (int64)size > left) {
		if (size)
			Common::fileWarning(stream, "Tovan: a %ux%u picture reaches past its resource's %d bytes", (uint)width,
			                    (uint)height, (int)MAX<int64>(left, 0));
		width = height = 0;
		stream.seek(0, SEEK_END);
		return 0;
	}
	pixels.resize(size, 0);
	return size ? stream.read(pixels.data(), size) : 0;
}

void AnimFrame::readFromStream(Common::SeekableReadStream &stream) {
	sprite.readFrom(stream);
}

void AnimFrame::readFromeFile(Common::File &file) {
	readFromStream(file);
}

bool AnimFrame::pixelHit(const Common::Point &p) const {
	if (p.x < 0 || p.y < 0 || p.x >= sprite.width || p.y >= sprite.height)
		return false;
	const uint32 i = (uint32)p.y * sprite.width + p.x;
	return i < sprite.pixels.size() && sprite.pixels[i] != 0;
}

Common::Point AnimFrame::getBottomMiddleOffset(uint16 percent) const {
	if (percent == 100)
		return Common::Point((int16)(sprite.width >> 1), (int16)sprite.height);
	// Dividing by 200 halves the width and applies the percentage at once: 40 x 60 at 50 percent
	// gives (10, 30).
	return Common::Point((int16)((uint32)sprite.width * percent / 200), (int16)((uint32)sprite.height * percent / 100));
}

// --- AnimBlobView ---

uint16 AnimBlobView::sequencePosition() const {
	return word(_blob, 2);
}

uint16 AnimBlobView::sequenceLength() const {
	// One more than N, so it is the first position past the last step: with N = 5, positions 1 to
	// 5 are steps and 6 is the end.
	return (uint16)(word(_blob, 10) + 1);
}

uint16 AnimBlobView::frameCount() const {
	if (_blob.size() < frameDataOffset() + 2)
		return 0;
	return word(_blob, frameDataOffset());
}

// The end is judged by the blob's size alone, so a caller that must stop at the counted frames
// bounds its own loop with frameCount, as decodeFrom does. On failure info is left as it was and
// `at` stays on the refused record.
bool AnimBlobView::nextFrame(uint64 &at, FrameInfo &info) const {
	if (at == 0)
		at = (uint64)frameDataOffset() + 2;
	if (at + 10 > _blob.size())
		return false;
	_recordsRead++;
	FrameInfo f;
	f.offsetX = (int16)word(_blob, (uint32)at);
	f.offsetY = (int16)word(_blob, (uint32)at + 2);
	f.reserved = word(_blob, (uint32)at + 4);
	f.width = word(_blob, (uint32)at + 6);
	f.height = word(_blob, (uint32)at + 8);
	const uint64 n = (uint64)f.width * f.height;
	if (f.width == 0 || f.height == 0 || _blob.size() < at + 10 + n)
		return false;
	// Points into the blob, so it holds only until the blob is resized or destroyed.
	f.pixels = _blob.data() + at + 10;
	info = f;
	at += 10 + n;
	return true;
}

// Each call walks from the first record, so the cost grows with k. When it fails, info may still
// hold an earlier record.
bool AnimBlobView::getFrameInfo(uint k, FrameInfo &info) const {
	uint64 at = 0;
	for (uint i = 0; i <= k; i++) {
		if (!nextFrame(at, info))
			return false;
	}
	return true;
}

// --- BackgroundAnimationBlob ---

ByteArray &BackgroundAnimationBlob::activeBlob() {
	return activeVariant >= 1 && activeVariant <= kVariantCount ? variants[activeVariant - 1] : blob;
}

const ByteArray &BackgroundAnimationBlob::activeBlob() const {
	return activeVariant >= 1 && activeVariant <= kVariantCount ? variants[activeVariant - 1] : blob;
}

Sprite BackgroundAnimationBlob::getCurrentFrame() const {
	Sprite s;
	const ByteArray &b = activeBlob();
	if (b.size() < kMinBlobSize)
		return s;
	// advanceAnimFrame wants a blob it may write to, which this const method cannot give. The copy
	// has the same bytes, so the offset found in it holds for the original.
	ByteArray copy = b;
	const uint16 h = advanceAnimFrame(copy, false, 0);
	const uint16 w = word(b, (uint32)h + 6), hh = word(b, (uint32)h + 8);
	const uint64 n = (uint64)w * hh;
	if (h == 0 || (uint64)h + 10 + n > b.size())
		return s;
	s.width = w;
	s.height = hh;
	s.pixels.resize((uint32)n);
	if (n)
		memcpy(s.pixels.data(), b.data() + h + 10, (size_t)n);
	return s;
}

// The step at position p is byte 11 + p. A loop uses both counters: the hold step gives its length
// in frames, the loop step its number of repeats. With steps 1, 2, 2, 3, 11, 12, 13 the loop
// starts at position 3; after three frames the hold reaches 0, the loop counter drops from 2 to 1
// and play returns to 3. Frames 1, 2, 3 are thus shown three times before position 8 wraps to 1.
uint16 BackgroundAnimationBlob::advanceAnimFrame(ByteArray &blob, bool writeBack, uint16 request) {
	if (blob.size() < kMinBlobSize)
		return 0;
	const uint16 reserved = word(blob, 0);
	uint16 p = word(blob, 2);
	uint16 loopCounter = word(blob, 4);
	uint16 loopStart = word(blob, 6);
	uint16 holdCounter = word(blob, 8);
	const uint16 n = word(blob, 10);
	const uint16 len = (uint16)(n + 1);

	if (request == 1) {
		p = 1;
		loopCounter = 0;
		holdCounter = 0;
	} else if (request >= 101 && request <= 164) {
		p = (uint16)(request - 100);
		if (p > len)
			p = 1;
		loopCounter = 0;
		holdCounter = 0;
	}

	// Control steps are followed until a frame step appears; a sequence made only of jumps
	// would loop for ever, so the walk is bounded by the number of steps it could visit.
	byte v = 0;
	for (uint32 guard = 0;; guard++) {
		if (p >= len)
			p = 1;
		v = byteAt(blob, 11u + p);
		if (guard > 4u * len + 4) {
			v = 0;
			break;
		}
		if (v == 1) {
			p++;
			loopCounter = byteAt(blob, 11u + p);
			p++;
			// The start lies after the count, so jumping back leaves the loop counter alone but
			// runs a hold step placed here again, which refills the hold counter.
			loopStart = p;
			continue;
		}
		if (v == 2) {
			p++;
			holdCounter = byteAt(blob, 11u + p);
			p++;
			continue;
		}
		if (v == 3) {
			p = byteAt(blob, 11u + p + 1);
			continue;
		}
		break;
	}

	// Steps below 10 wrap to a large number (0 gives 65526), which the test below turns into frame
	// 1 unless the blob counts that many frames. Step 10 gives 0, which skips no record and so
	// also shows the first.
	uint16 f = (uint16)(v - 10);
	const uint16 frames = word(blob, (uint32)len + 11);
	if (frames < f)
		f = 1;
	uint32 offset = (uint32)len + 13;
	while (f > 1) {
		const uint32 w = word(blob, offset + 6), h = word(blob, offset + 8);
		const uint64 next = (uint64)offset + 10 + (uint64)w * h;
		// A damaged record, or one starting where a 16-bit offset does not reach: stay on the
		// last one that fits.
		if (next + 10 > blob.size() || next > kLastRecordStart)
			break;
		offset = (uint32)next;
		f--;
	}

	// The state moves on after the record is chosen: the caller gets the frame of the old
	// position, and the next call starts from the new one.
	if (request == 2 && v > 9) {
		p++;
		if (holdCounter != 0)
			holdCounter--;
		if (holdCounter == 0 && loopCounter != 0) {
			loopCounter--;
			p = loopStart;
		}
	}
	if (p >= len)
		p = 1;

	if (writeBack) {
		putWord(blob, 0, reserved);
		putWord(blob, 2, p);
		putWord(blob, 4, loopCounter);
		putWord(blob, 6, loopStart);
		putWord(blob, 8, holdCounter);
	}
	return (uint16)offset;
}

// Follows control steps as advanceAnimFrame does but skips their counts, since the counters do not
// affect which frame the current position shows.
uint16 BackgroundAnimationBlob::getCurrentPixelFrameNumber(const ByteArray &blob) {
	if (blob.size() < kMinBlobSize)
		return 1;
	uint16 p = word(blob, 2);
	const uint16 len = (uint16)(word(blob, 10) + 1);
	if (p >= len)
		p = 1;
	byte v = 0;
	for (uint32 guard = 0;; guard++) {
		if (p >= len)
			p = 1;
		v = byteAt(blob, 11u + p);
		if (guard > 4u * len + 4) {
			v = 0;
			break;
		}
		if (v == 1 || v == 2) {
			p = (uint16)(p + 2);
			continue;
		}
		if (v == 3) {
			p = byteAt(blob, 11u + p + 1);
			continue;
		}
		break;
	}
	uint16 f = (uint16)(v - 10);
	const uint16 frames = word(blob, (uint32)len + 11);
	if (f == 0 || frames < f)
		f = 1;
	return f;
}

// Only pixels move, so the record heads stay valid for the walk. A record that does not fit ends
// it, with those before it already mirrored.
void BackgroundAnimationBlob::mirrorAnimBlob(ByteArray &blob) {
	if (blob.size() < kMinBlobSize)
		return;
	AnimBlobView view(blob);
	uint64 offset = (uint64)view.frameDataOffset() + 2;
	const uint16 count = view.frameCount();
	for (int i = 0; i < count; i++) {
		if (blob.size() < offset + 10)
			return;
		const uint16 w = word(blob, (uint32)offset + 6), h = word(blob, (uint32)offset + 8);
		if (blob.size() < offset + 10 + (uint64)w * h)
			return;
		byte *px = blob.data() + offset + 10;
		for (int y = 0; y < h; y++) {
			byte *row = px + (uint32)y * w;
			// With w = 5 two pairs are swapped and the middle pixel stays.
			for (int k = 0; k < w / 2; k++) {
				const byte t = row[k];
				row[k] = row[w - 1 - k];
				row[w - 1 - k] = t;
			}
		}
		offset += 10 + (uint64)w * h;
	}
}

uint16 BackgroundAnimationBlob::getAnimFrameCount(const ByteArray &blob) {
	if (blob.size() < 12)
		return 0;
	return (uint16)(word(blob, 10) + 1);
}

// A record of zero width or height passes here, though nextFrame refuses it. The last record's
// pixels may run beyond offset 65535; only its start is limited.
bool BackgroundAnimationBlob::framesFit(const ByteArray &blob) {
	AnimBlobView view(blob);
	uint64 offset = (uint64)view.frameDataOffset() + 2;
	if (blob.size() < kMinBlobSize || blob.size() < offset)
		return false;
	const uint16 count = view.frameCount();
	for (int i = 0; i < count; i++) {
		if (blob.size() < offset + 10 || offset > kLastRecordStart)
			return false;
		const uint16 w = word(blob, (uint32)offset + 6), h = word(blob, (uint32)offset + 8);
		offset += 10 + (uint64)w * h;
		if (blob.size() < offset)
			return false;
	}
	return true;
}

// --- BackgroundAnimation ---

void BackgroundAnimation::decodeFrom(const ByteArray &blob) {
	decodeFrom(AnimBlobView(blob), blob.size());
}

// blobSize must be the size of the view's own blob. Entries follow the order of the records, not
// of the sequence steps, so frame number f is entry f - 1.
void BackgroundAnimation::decodeFrom(const AnimBlobView &view, uint32 blobSize) {
	decodedFrames.clear();
	currentFrameNumber = 0;
	if (!view.isValid())
		return;
	// A blob shorter than its own sequence is damaged: the list is as long as the steps it
	// holds, not a record for each step its header claims.
	const uint32 stepsHeld = blobSize - 12;
	// A 20-byte blob claiming 500 steps has 8 bytes after its header and gets 9 entries. isValid
	// has ensured at least 14 bytes, so the subtraction above cannot wrap.
	const uint16 len = (uint16)MIN<uint32>(view.sequenceLength(), stepsHeld + 1);
	decodedFrames.resize(len);
	const uint16 frames = view.frameCount();
	// One walk over the records: looking each one up from the first would read them a number
	// of times growing with the square of their count.
	uint64 at = 0;
	for (uint j = 0; j < frames && j < len; j++) {
		AnimBlobView::FrameInfo info;
		if (!view.nextFrame(at, info))
			break;
		Sprite &s = decodedFrames[j].sprite;
		s.width = info.width;
		s.height = info.height;
		s.pixels.resize((uint32)info.width * info.height);
		memcpy(s.pixels.data(), info.pixels, s.pixels.size());
	}
}

// --- AnimationReader ---

AnimationReader::AnimationReader(const ByteArray &blob)
	: _stream(new Common::MemoryReadStream(blob.data(), blob.size())), _framesStart(0) {
	// The stream reads the blob's bytes where they lie and does not own them, so the blob must
	// outlive the reader.
	AnimBlobView view(blob);
	_framesStart = view.frameDataOffset();
	_stream->seek(_framesStart);
}

AnimationReader::~AnimationReader() {
}

uint16 AnimationReader::readNumAnimations() {
	_stream->seek(_framesStart);
	return _stream->readUint16LE();
}

// k counts from 0 and is not compared with the frame count here.
void AnimationReader::seekToAnimation(uint k) {
	_stream->seek(_framesStart + 2);
	for (uint i = 0; i < k && !_stream->eos(); i++)
		skipCurrentAnimationFrame();
}

// The stream must stand at a record's head: the 6 bytes passed over are the two offsets and the
// reserved word.
void AnimationReader::skipCurrentAnimationFrame() {
	_stream->skip(6);
	const uint32 w = _stream->readUint16LE();
	const uint32 h = _stream->readUint16LE();
	_stream->skip(w * h);
}

uint32 AnimationReader::pos() const {
	return (uint32)_stream->pos();
}

} // End of namespace Tovan
