/*
 * Reads a film chunk by chunk and rebuilds its frames. readChunk delivers the raw data and its
 * type, and the caller chooses the decoder. Both decoders give a full-size picture with 0 where
 * nothing was stored, which applyPicture then merges into the frame the caller keeps from picture
 * to picture.
 */
#include "zandori/film.h"

#include "common/textconsole.h"

namespace Zandori {

namespace {

const uint32 kUnusedPrefix = 4;

} // End of anonymous namespace

bool readChunk(Common::SeekableReadStream &stream, ChunkHeader &chunk) {
	chunk = ChunkHeader();
	byte head[kFilmHeaderSize];
	if (stream.read(head, kFilmHeaderSize) != kFilmHeaderSize)
		return false;
	chunk._blockCount = READ_LE_UINT32(head);
	chunk._reserved = READ_LE_UINT32(head + 4);
	chunk._type = head[8];
	if (chunk._blockCount == 0) {
		Common::fileWarning(stream, "a chunk of no blocks at %d ends the film", (int)(stream.pos() - kFilmHeaderSize));
		return false;
	}
	// The header counts as part of the first block. The 64-bit product keeps a large block count
	// from overflowing before it is cut to what the stream still holds.
	const uint64 length = (uint64)chunk._blockCount * kFilmBlockSize - kFilmHeaderSize;
	const int64 left = stream.size() - stream.pos();
	const uint32 wanted = (uint32)MIN<uint64>(length, left > 0 ? (uint64)left : 0);
	chunk._data.resize(wanted);
	if (wanted)
		chunk._data.resize(stream.read(chunk._data.data(), wanted));
	// A chunk cut short is still returned with the data it has; moving to the end makes the next
	// call return false.
	if (chunk._data.size() < length)
		stream.seek(0, SEEK_END);
	return true;
}

void decodeRLE(const ByteBuffer &data, ByteBuffer &picture) {
	picture.clear();
	picture.resize(kFilmFrameBytes, 0);
	uint32 in = kUnusedPrefix, out = 0;
	const uint32 size = data.size();
	while (out < kFilmFrameBytes && in < size) {
		const byte b = data[in++];
		// A byte with both top bits set is a run: C5 07 writes five 7s. A single value of C0 or
		// more therefore needs a run of one.
		if ((b & 0xC0) != 0xC0) {
			picture[out++] = b;
			continue;
		}
		if (in >= size)
			break;
		const byte value = data[in++];
		for (uint32 n = b & 0x3F; n > 0 && out < kFilmFrameBytes; n--)
			picture[out++] = value;
	}
}

void decodeCopyBlock(const ByteBuffer &data, ByteBuffer &picture) {
	picture.clear();
	picture.resize(kFilmFrameBytes, 0);
	uint32 in = kUnusedPrefix;
	const uint32 size = data.size();
	while (in + 5 <= size) {
		// Each run starts with a 3-byte offset, low byte first, a byte that is skipped and a
		// count: 10 02 00, any byte, 03 copies three bytes to offset 528.
		const uint32 offset = data[in] | (data[in + 1] << 8) | (data[in + 2] << 16);
		const uint32 count = data[in + 4];
		in += 5;
		if (count == 0 || offset + count > kFilmFrameBytes)
			break;
		if (in + count > size) {
			Common::fileWarning(kFilmFile, "a run of %u bytes passes the end of its chunk", count);
			break;
		}
		memcpy(picture.data() + offset, data.data() + in, count);
		in += count;
	}
}

void applyPicture(ByteBuffer &frame, const ByteBuffer &picture, int pictureNumber) {
	frame.resize(kFilmFrameBytes, 0);
	const uint32 n = MIN<uint32>(picture.size(), kFilmFrameBytes);
	if (pictureNumber == 0) {
		memcpy(frame.data(), picture.data(), n);
		return;
	}
	// Later pictures hold differences, so they must be applied in order; a 0 leaves its pixel
	// unchanged.
	for (uint32 i = 0; i < n; i++)
		frame[i] ^= picture[i];
}

bool readFilmPalette(const ByteBuffer &data, byte *palette) {
	if (data.size() < 768)
		return false;
	// Scales components of 0 to 63 up to 0 to 252.
	for (int i = 0; i < 768; i++)
		palette[i] = (byte)(data[i] * 4);
	return true;
}

} // End of namespace Zandori
