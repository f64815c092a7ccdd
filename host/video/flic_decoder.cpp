/*
 * Plays FLI and FLC animations by applying each frame's sub-chunks to one 8-bit picture that stays
 * in memory between frames. loadStream() checks the header and hands the timing and size to a
 * single track, which then reads the stream forward one chunk at a time. decodeNextFrame() finds
 * the next frame chunk, loads it whole and passes it to decodeFrameChunk(), which sends each
 * sub-chunk to a palette or picture decoder. Deltas build on the picture left by the previous
 * frame, so frames must be decoded in order, and going back means blanking everything and starting
 * over. Any decoder that runs out of data returns false, which ends playback until rewind().
 */
#include "video/flic_decoder.h"

#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"

namespace Video {

enum {
	kFLIMagic = 0xAF11,
	kFLCMagic = 0xAF12,
	kHeaderSize = 128,
	kFrameHeaderSize = 16,
	kChunkHeaderSize = 6
};

// The limit is inclusive: 4096 x 4096 passes and so does 32767 x 512, but 32767 x 513 (16809471
// pixels) is refused.
const uint32 kMaxPixels = 4096 * 4096;

// Types of the chunks at file level, as decodeNextFrame() meets them.
enum {
	kFrameChunk = 0xF1FA,
	kPrefixChunk = 0xF100
};

// Types of the sub-chunks inside a frame chunk, told apart in decodeFrameChunk().
enum {
	kColor256 = 4,
	kDeltaFLC = 7,
	kColor64 = 11,
	kDeltaFLI = 12,
	kBlack = 13,
	kByteRun = 15,
	kCopy = 16,
	kPostageStamp = 18
};

FlicDecoder::FlicDecoder() {
}

FlicDecoder::~FlicDecoder() {
	close();
}

// Takes ownership of the stream at once: on every failure after the null check the scoped pointer
// deletes it, so the caller must not use it again. A previous video is closed first, even if the
// new one is then refused.
bool FlicDecoder::loadStream(Common::SeekableReadStream *stream) {
	close();
	if (!stream)
		return false;
	Common::ScopedPtr<Common::SeekableReadStream> owned(stream);

	byte header[kHeaderSize];
	if (stream->size() < kHeaderSize || !stream->seek(0) || stream->read(header, kHeaderSize) != kHeaderSize)
		return false;
	uint16 magic = READ_LE_UINT16(header + 4);
	if (magic != kFLIMagic && magic != kFLCMagic)
		return false;
	uint16 frames = READ_LE_UINT16(header + 6);
	uint16 width = READ_LE_UINT16(header + 8);
	uint16 height = READ_LE_UINT16(header + 10);
	uint16 depth = READ_LE_UINT16(header + 12);
	uint32 speed = READ_LE_UINT32(header + 16);
	if (magic == kFLIMagic && width == 0 && height == 0) {
		// Early FLI files leave the size out: it is always the 320 x 200 screen.
		width = 320;
		height = 200;
	}
	// The size limit keeps a damaged header from asking for a gigantic picture; a surface's
	// sides are 16-bit signed.
	if (frames == 0 || width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF ||
	    (uint32)width * height > kMaxPixels)
		return false;
	// A depth of 0 is accepted as 8 bits; other depths are refused because the track's surface is
	// CLUT8.
	if (depth != 8 && depth != 0)
		return false;

	uint32 delay;
	uint32 firstFrame = kHeaderSize;
	if (magic == kFLIMagic) {
		// Speed 5 gives 5000 / 70 = 71 ms, rounded down. The product is taken in 64 bits because a
		// large speed times 1000 would overflow 32.
		delay = (uint32)(((uint64)speed * 1000) / 70);
	} else {
		delay = speed;
		uint32 oframe1 = READ_LE_UINT32(header + 80);
		// An offset inside the header or past the end of the file is ignored, and the frames are
		// then taken to follow the header directly.
		if (oframe1 >= (uint32)kHeaderSize && (int64)oframe1 < stream->size())
			firstFrame = oframe1;
	}

	FlicVideoTrack *track = new FlicVideoTrack(stream, frames, width, height, delay, firstFrame);
	// The track keeps only a plain pointer to the stream; ownership moves from the scoped pointer
	// to the decoder here, so the stream outlives this call.
	_fileStream.reset(owned.release());
	addTrack(track);
	return true;
}

const Common::List<Common::Rect> *FlicDecoder::getDirtyRects() const {
	// loadStream() adds no other kind of track, which is what makes the static cast valid. Without
	// a track the result is null.
	VideoTrack *t = getVideoTrack();
	return t ? static_cast<FlicVideoTrack *>(t)->getDirtyRects() : nullptr;
}

void FlicDecoder::clearDirtyRects() {
	VideoTrack *t = getVideoTrack();
	if (t)
		static_cast<FlicVideoTrack *>(t)->clearDirtyRects();
}

// --- Track ---

FlicDecoder::FlicVideoTrack::FlicVideoTrack(Common::SeekableReadStream *stream, uint16 frameCount, uint16 width,
                                            uint16 height, uint32 frameDelay, uint32 firstFrameOffset)
	: _stream(stream), _dirtyPalette(false), _curFrame(-1), _frameCount(frameCount), _frameDelay(frameDelay),
	  _firstFrameOffset(firstFrameOffset), _broken(false) {
	_surface.create((int16)width, (int16)height, Graphics::PixelFormat::createFormatCLUT8());
	memset(_palette, 0, sizeof(_palette));
}

FlicDecoder::FlicVideoTrack::~FlicVideoTrack() {
	_surface.free();
}

// _curFrame is the index of the last decoded frame, -1 before the first. With 10 frames in the
// header the track ends once it reaches 9, so whatever follows in the file is not read.
bool FlicDecoder::FlicVideoTrack::endOfTrack() const {
	return _broken || _curFrame >= _frameCount - 1;
}

// The picture and palette go back to zero because the first frame may set only part of them;
// leftovers of the last frame would otherwise show through. Clearing _broken lets a video that
// ended early play again up to the same place.
bool FlicDecoder::FlicVideoTrack::rewind() {
	_curFrame = -1;
	_broken = false;
	_dirtyRects.clear();
	memset(_surface.getPixels(), 0, (size_t)_surface.pitch * _surface.h);
	memset(_palette, 0, sizeof(_palette));
	_dirtyPalette = false;
	return _stream->seek(_firstFrameOffset);
}

// _curFrame advances only after a successful decode, so adding 1 names the frame that failed,
// counted from 0.
void FlicDecoder::FlicVideoTrack::endWithWarning(const char *what) {
	Common::fileWarning(*_stream, "FlicDecoder: %s in frame %d; the video ends here", what, _curFrame + 1);
	_broken = true;
}

const Graphics::Surface *FlicDecoder::FlicVideoTrack::decodeNextFrame() {
	if (endOfTrack())
		return nullptr;

	// Skip chunks that are not frames (a prefix chunk before the first frame, for instance).
	for (;;) {
		byte head[6];
		if (_stream->read(head, 6) != 6) {
			endWithWarning("the file ends");
			return nullptr;
		}
		uint32 size = READ_LE_UINT32(head);
		uint16 type = READ_LE_UINT16(head + 4);
		int64 left = _stream->size() - _stream->pos();
		// The size counts the 6 bytes just read, so a smaller value is invalid and would wrap in
		// the subtraction. Checking against the bytes left also bounds the buffer allocated below
		// by the file's real length.
		if (size < 6 || (int64)(size - 6) > left) {
			endWithWarning("a truncated chunk");
			return nullptr;
		}
		if (type != kFrameChunk) {
			_stream->skip(size - 6);
			continue;
		}
		_chunk.resize(size - 6);
		if (size > 6 && _stream->read(_chunk.data(), size - 6) != size - 6) {
			endWithWarning("a truncated chunk");
			return nullptr;
		}
		break;
	}

	// Cleared only once a new frame has been read, so the list describes that frame alone.
	_dirtyRects.clear();
	if (!decodeFrameChunk(_chunk.data(), _chunk.size())) {
		endWithWarning("a truncated chunk");
		return nullptr;
	}
	_curFrame++;
	return &_surface;
}

bool FlicDecoder::FlicVideoTrack::decodeFrameChunk(const byte *data, uint32 size) {
	// The rest of the 16-byte frame header: number of sub-chunks and 8 reserved bytes.
	if (size < kFrameHeaderSize - 6)
		return false;
	uint16 chunks = READ_LE_UINT16(data);
	// The caller has already consumed the first 6 of the 16 header bytes, so the sub-chunks start
	// at offset 10 of this data.
	uint32 pos = kFrameHeaderSize - 6;
	for (int i = 0; i < chunks; i++) {
		if (size - pos < (uint32)kChunkHeaderSize)
			return false;
		uint32 chunkSize = READ_LE_UINT32(data + pos);
		uint16 type = READ_LE_UINT16(data + pos + 4);
		// A sub-chunk's size includes its own 6-byte header. These bounds keep pos from passing
		// size, so the unsigned size - pos cannot wrap.
		if (chunkSize < (uint32)kChunkHeaderSize || chunkSize > size - pos)
			return false;
		const byte *body = data + pos + kChunkHeaderSize;
		uint32 bodySize = chunkSize - kChunkHeaderSize;
		bool ok = true;
		switch (type) {
		case kColor256:
			ok = unpackPalette(body, bodySize, false);
			break;
		case kColor64:
			ok = unpackPalette(body, bodySize, true);
			break;
		case kDeltaFLC:
			ok = decodeDeltaFLC(body, bodySize);
			break;
		case kDeltaFLI:
			ok = decodeDeltaFLI(body, bodySize);
			break;
		case kBlack:
			memset(_surface.getPixels(), 0, (size_t)_surface.pitch * _surface.h);
			markDirty(0, 0, _surface.w, _surface.h);
			break;
		case kByteRun:
			ok = decodeByteRun(body, bodySize);
			break;
		case kCopy:
			ok = copyFrame(body, bodySize);
			break;
		case kPostageStamp:
		default:
			// Thumbnails and unknown chunks carry nothing for the frame.
			break;
		}
		if (!ok)
			return false;
		// Advances by the declared size, not by what the decoder used, so padding or surplus bytes
		// in a sub-chunk do no harm.
		pos += chunkSize;
	}
	return true;
}

// Clips to the surface and drops empty results, so callers may pass lines that lie below the
// picture.
void FlicDecoder::FlicVideoTrack::markDirty(int x, int y, int w, int h) {
	Common::Rect r(x, y, x + w, y + h);
	r.clip(Common::Rect(_surface.w, _surface.h));
	if (!r.isEmpty())
		_dirtyRects.push_back(r);
}

// Packets of (entries to skip, entries to set: 0 meaning 256, then RGB triples).
bool FlicDecoder::FlicVideoTrack::unpackPalette(const byte *data, uint32 size, bool sixBit) {
	if (size < 2)
		return false;
	uint16 packets = READ_LE_UINT16(data);
	uint32 pos = 2;
	uint32 index = 0;
	for (int p = 0; p < packets; p++) {
		if (size - pos < 2)
			return false;
		// The skip counts from the end of the previous packet: (skip 2, set 3) then (skip 4, set
		// 1) sets entries 2 to 4 and then 9.
		index += data[pos];
		uint32 count = data[pos + 1];
		if (count == 0)
			count = 256;
		pos += 2;
		if ((size - pos) / 3 < count)
			return false;
		// Entries past 255 are not stored, but their bytes are still stepped over so that the next
		// packet is read from the right place.
		for (uint32 i = 0; i < count; i++, index++, pos += 3) {
			if (index >= 256)
				continue;
			for (int c = 0; c < 3; c++) {
				// For example 63 becomes 252 | 3 = 255 and 32 becomes 128 | 2 = 130, so full
				// brightness stays full.
				byte v = data[pos + c];
				// 6-bit components widen to 8 bits with their top bits repeated below.
				_palette[index * 3 + c] = sixBit ? (byte)(((v & 0x3F) << 2) | ((v & 0x3F) >> 4)) : v;
			}
		}
	}
	_dirtyPalette = true;
	return true;
}

// Every line: a packet count (unused: the width decides), then runs until the line is full. A
// positive count repeats the next byte, a negative one copies that many bytes.
bool FlicDecoder::FlicVideoTrack::decodeByteRun(const byte *data, uint32 size) {
	uint32 pos = 0;
	int w = _surface.w;
	for (int y = 0; y < _surface.h; y++) {
		byte *row = (byte *)_surface.getBasePtr(0, y);
		if (pos >= size)
			return false;
		pos++;
		int x = 0;
		while (x < w) {
			if (pos >= size)
				return false;
			int8 count = (int8)data[pos++];
			if (count > 0) {
				if (pos >= size)
					return false;
				byte v = data[pos++];
				// A run may overshoot the line: only the part that fits is written, while x takes
				// the full count and ends the loop.
				int n = MIN<int>(count, w - x);
				memset(row + x, v, n);
				x += count;
			} else if (count < 0) {
				uint32 n = (uint32)(-count);
				if (size - pos < n)
					return false;
				int k = MIN<int>((int)n, w - x);
				memcpy(row + x, data + pos, k);
				pos += n;
				x += (int)n;
			} else {
				// A zero count would never advance x, so it is treated as broken data.
				return false;
			}
		}
	}
	markDirty(0, 0, _surface.w, _surface.h);
	return true;
}

// Lines to skip, lines to change; per line a packet count, then packets of (column skip, count):
// a positive count copies that many bytes, a negative one repeats one byte.
bool FlicDecoder::FlicVideoTrack::decodeDeltaFLI(const byte *data, uint32 size) {
	if (size < 4)
		return false;
	int y = READ_LE_UINT16(data);
	int lines = READ_LE_UINT16(data + 2);
	uint32 pos = 4;
	int w = _surface.w;
	int firstY = y;
	for (int l = 0; l < lines; l++, y++) {
		if (pos >= size)
			return false;
		int packets = data[pos++];
		// Lines below the picture get a null row: their packets are still parsed to keep pos in
		// step, but nothing is drawn.
		byte *row = (y < _surface.h) ? (byte *)_surface.getBasePtr(0, y) : nullptr;
		int x = 0;
		for (int p = 0; p < packets; p++) {
			if (size - pos < 2)
				return false;
			x += data[pos];
			int8 count = (int8)data[pos + 1];
			pos += 2;
			if (count > 0) {
				if (size - pos < (uint32)count)
					return false;
				if (row && x < w)
					memcpy(row + x, data + pos, MIN<int>(count, w - x));
				pos += count;
				x += count;
			} else if (count < 0) {
				if (pos >= size)
					return false;
				byte v = data[pos++];
				if (row && x < w)
					memset(row + x, v, MIN<int>(-count, w - x));
				x += -count;
			}
		}
	}
	markDirty(0, firstY, w, y - firstY);
	return true;
}

// Lines to change; per line words: 11xxxxxx xxxxxxxx skips -word lines, 10xxxxxx yyyyyyyy sets
// the last pixel of an odd-width line to y, 00xxxxxx xxxxxxxx is the packet count. Packets of
// (column skip, count): a positive count copies that many pixel pairs, a negative one repeats
// one pair.
bool FlicDecoder::FlicVideoTrack::decodeDeltaFLC(const byte *data, uint32 size) {
	if (size < 2)
		return false;
	int lines = READ_LE_UINT16(data);
	uint32 pos = 2;
	int y = 0;
	int w = _surface.w;
	// Start values that describe an empty range: if no line inside the picture is reached, maxY
	// stays below minY and nothing is marked dirty.
	int minY = _surface.h, maxY = -1;
	while (lines > 0) {
		int packets = -1;
		bool hasLast = false;
		byte last = 0;
		// Reads line words until a packet count turns up; -1 means none yet. Skip words move y
		// without using up one of the lines to change.
		while (packets < 0) {
			if (size - pos < 2)
				return false;
			uint16 word = READ_LE_UINT16(data + pos);
			pos += 2;
			switch (word & 0xC000) {
			case 0xC000:
				// The word is a negative 16-bit number: 0xFFFD gives 0x10000 - 0xFFFD = 3 lines
				// skipped.
				y += 0x10000 - word;
				break;
			case 0x8000:
				hasLast = true;
				last = (byte)(word & 0xFF);
				break;
			case 0x0000:
				packets = word;
				break;
			default:
				return false;
			}
		}
		byte *row = (y >= 0 && y < _surface.h) ? (byte *)_surface.getBasePtr(0, y) : nullptr;
		int x = 0;
		for (int p = 0; p < packets; p++) {
			if (size - pos < 2)
				return false;
			x += data[pos];
			int8 count = (int8)data[pos + 1];
			pos += 2;
			if (count > 0) {
				// Counts are in pixel pairs but the column skip is in single pixels: a count of 3
				// copies 6 bytes.
				uint32 n = (uint32)count * 2;
				if (size - pos < n)
					return false;
				if (row && x < w)
					memcpy(row + x, data + pos, MIN<int>((int)n, w - x));
				pos += n;
				x += (int)n;
			} else if (count < 0) {
				if (size - pos < 2)
					return false;
				byte a = data[pos], b = data[pos + 1];
				pos += 2;
				for (int i = 0; i < -count; i++, x += 2) {
					// Each half of the pair is checked on its own, since on an odd width the line
					// can end between them.
					if (row && x < w)
						row[x] = a;
					if (row && x + 1 < w)
						row[x + 1] = b;
				}
			}
		}
		// Written after the packets, so this value wins over anything they put in the last column.
		if (row && hasLast)
			row[w - 1] = last;
		if (row) {
			minY = MIN(minY, y);
			maxY = MAX(maxY, y);
		}
		y++;
		lines--;
	}
	if (maxY >= minY)
		markDirty(0, minY, w, maxY - minY + 1);
	return true;
}

bool FlicDecoder::FlicVideoTrack::copyFrame(const byte *data, uint32 size) {
	uint32 need = (uint32)_surface.w * _surface.h;
	if (size < need)
		return false;
	// Goes line by line because the data is packed at the picture's width, while the surface's
	// pitch may be larger.
	for (int y = 0; y < _surface.h; y++)
		memcpy(_surface.getBasePtr(0, y), data + (uint32)y * _surface.w, _surface.w);
	markDirty(0, 0, _surface.w, _surface.h);
	return true;
}

} // End of namespace Video
