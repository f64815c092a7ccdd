#include "image/gif.h"
#include "common/array.h"
#include "common/textconsole.h"

namespace Image {

namespace {

const int kMaxCodeBits = 12;
const int kMaxCodes = 1 << kMaxCodeBits;

// Reads the data sub-blocks starting at pos (each a length byte and that many bytes, ended by a
// zero length) into out. False when the file ends first.
bool readSubBlocks(const byte *f, uint32 size, uint32 &pos, Common::Array<byte> *out) {
	while (true) {
		if (pos >= size)
			return false;
		uint32 len = f[pos++];
		if (len == 0)
			return true;
		if (len > size - pos)
			return false;
		if (out)
			out->insert(out->end(), f + pos, f + pos + len);
		pos += len;
	}
}

// Decodes LZW codes (packed from the lowest bit up) into exactly count pixels. Returns null on
// success or the reason of the failure.
const char *decodeLZW(const byte *data, uint32 size, int minCodeSize, byte *out, uint32 count) {
	const uint32 clearCode = 1u << minCodeSize, endCode = clearCode + 1;
	// Each dictionary entry is a prefix code plus one byte; the first byte of its string and the
	// string's length are kept to expand it back to front without recursion.
	uint16 prefix[kMaxCodes], length[kMaxCodes];
	byte suffix[kMaxCodes], first[kMaxCodes];
	for (uint32 i = 0; i < clearCode; i++) {
		suffix[i] = first[i] = (byte)i;
		prefix[i] = 0;
		length[i] = 1;
	}

	int codeSize = minCodeSize + 1;
	uint32 codeMask = (1u << codeSize) - 1;
	uint32 next = clearCode + 2;
	int prev = -1;
	uint32 written = 0;
	// The bits not yet taken, lowest first: whole bytes are added as codes need them.
	uint32 bitBuffer = 0;
	int bitCount = 0;
	uint32 pos = 0;
	while (written < count) {
		while (bitCount < codeSize) {
			if (pos >= size)
				return "image data truncated";
			bitBuffer |= (uint32)data[pos++] << bitCount;
			bitCount += 8;
		}
		const uint32 code = bitBuffer & codeMask;
		bitBuffer >>= codeSize;
		bitCount -= codeSize;

		if (code == clearCode) {
			codeSize = minCodeSize + 1;
			codeMask = (1u << codeSize) - 1;
			next = clearCode + 2;
			prev = -1;
			continue;
		}
		if (code == endCode)
			return "image data truncated (end code before the last pixel)";
		if (prev < 0) {
			if (code >= clearCode)
				return "bad LZW code";
			out[written++] = (byte)code;
			prev = (int)code;
			continue;
		}
		if (code > next || (code == next && next >= (uint32)kMaxCodes))
			return "bad LZW code";

		// The string of a code not yet in the table is the previous string plus its first byte.
		const uint32 known = code == next ? (uint32)prev : code;
		const byte firstByte = first[known];
		if (next < (uint32)kMaxCodes) {
			prefix[next] = (uint16)prev;
			suffix[next] = firstByte;
			first[next] = first[prev];
			length[next] = (uint16)(length[prev] + 1);
			next++;
			if (next == (1u << codeSize) && codeSize < kMaxCodeBits) {
				codeSize++;
				codeMask = (1u << codeSize) - 1;
			}
		}
		// Write the string back to front, clipped to the pixels still wanted.
		const uint32 len = length[code];
		uint32 c = code;
		if (len <= count - written) {
			byte *end = out + written + len;
			for (uint32 i = len; i-- > 0;) {
				*--end = suffix[c];
				c = prefix[c];
			}
			written += len;
		} else {
			for (uint32 i = len; i-- > 0;) {
				if (written + i < count)
					out[written + i] = suffix[c];
				c = prefix[c];
			}
			written = count;
		}
		prev = (int)code;
	}
	return nullptr;
}

// The most pixels `size` bytes of codes can give. After a clear code the k-th code gives at
// most k pixels (the first one, then at most one more than the longest string so far), and
// every code after the first adds a table entry, the codes growing a bit wider each time the
// table reaches a power of two; once the table is full every code is 12 bits wide and gives at
// most the longest string. A clear code starts the short, narrow codes again, which never give
// more pixels a bit than the codes of a full table, so one run of codes without a clear is the
// most a stream can hold.
uint64 maxLZWPixels(uint32 size, int minCodeSize) {
	const uint64 bits = (uint64)size * 8;
	int width = minCodeSize + 1;
	uint32 next = (1u << minCodeSize) + 2;
	uint64 used = 0, pixels = 0, codes = 0;
	while (next < (uint32)kMaxCodes) {
		if (used + width > bits)
			return pixels;
		used += width;
		codes++;
		pixels += codes;
		if (codes > 1) {
			next++;
			if (next == (1u << width) && width < kMaxCodeBits)
				width++;
		}
	}
	return pixels + (bits - used) / kMaxCodeBits * codes;
}

// Moves the rows of an interlaced picture, stored in the order of the four passes, to their
// places: each cycle of the permutation is followed with two spare rows.
void deinterlace(Graphics::Surface &s) {
	static const int passStart[4] = {0, 4, 2, 1};
	static const int passStep[4] = {8, 8, 4, 2};
	const uint32 h = (uint32)s.h, w = (uint32)s.w;
	Common::Array<uint32> place; // stored row r belongs at row place[r]
	place.reserve(h);
	for (int pass = 0; pass < 4; pass++)
		for (uint32 y = (uint32)passStart[pass]; y < h; y += (uint32)passStep[pass])
			place.push_back(y);
	Common::Array<byte> moved;
	moved.resize(h, 0);
	Common::Array<byte> carry, spare;
	carry.resize(w);
	spare.resize(w);
	for (uint32 start = 0; start < h; start++) {
		if (moved[start] || place[start] == start)
			continue;
		memcpy(carry.data(), s.getBasePtr(0, (int)start), w);
		uint32 r = start;
		do {
			const uint32 to = place[r];
			byte *row = (byte *)s.getBasePtr(0, (int)to);
			memcpy(spare.data(), row, w);
			memcpy(row, carry.data(), w);
			carry.swap(spare);
			moved[to] = 1;
			r = to;
		} while (r != start);
	}
}

} // End of anonymous namespace

GIFDecoder::GIFDecoder() : PictureDecoder("GIF") {
}

bool GIFDecoder::loadStream(Common::SeekableReadStream &stream) {
	Common::Array<byte> file;
	if (!readWholeFile(stream, 13, "file shorter than its header", file))
		return false;
	const uint32 total = file.size();
	const byte *f = file.data();
	uint32 size = (uint32)total;

	if (memcmp(f, "GIF87a", 6) != 0 && memcmp(f, "GIF89a", 6) != 0)
		return fail("not a GIF file (bad signature)");
	byte screenFlags = f[10];
	uint32 pos = 13;
	const byte *globalTable = nullptr;
	uint32 globalCount = 0;
	if (screenFlags & 0x80) {
		globalCount = 2u << (screenFlags & 7);
		if (pos + globalCount * 3 > size)
			return fail("global colour table truncated");
		globalTable = f + pos;
		pos += globalCount * 3;
	}

	int transparent = -1;
	while (true) {
		if (pos >= size)
			return fail("no picture before the end of the file");
		byte block = f[pos++];
		if (block == 0x3B)
			return fail("no picture before the trailer");
		if (block == 0x21) {
			if (pos >= size)
				return fail("extension truncated");
			byte label = f[pos++];
			if (label == 0xF9 && pos + 5 <= size && f[pos] >= 4) {
				// Graphic control extension: flags, delay, transparent index.
				transparent = (f[pos + 1] & 1) ? f[pos + 4] : -1;
			}
			if (!readSubBlocks(f, size, pos, nullptr))
				return fail("extension truncated");
			continue;
		}
		if (block != 0x2C)
			return fail("unknown block type");
		break;
	}

	if (pos + 9 > size)
		return fail("image descriptor truncated");
	int w = READ_LE_UINT16(f + pos + 4), h = READ_LE_UINT16(f + pos + 6);
	byte imageFlags = f[pos + 8];
	pos += 9;
	if (w == 0 || h == 0)
		return fail("empty frame");
	if (!fitsMaxSize(w, h))
		return fail("frame too large");
	const byte *table = globalTable;
	uint32 tableCount = globalCount;
	if (imageFlags & 0x80) {
		tableCount = 2u << (imageFlags & 7);
		if (pos + tableCount * 3 > size)
			return fail("local colour table truncated");
		table = f + pos;
		pos += tableCount * 3;
	}
	bool interlaced = (imageFlags & 0x40) != 0;

	if (pos >= size)
		return fail("image data truncated");
	int minCodeSize = f[pos++];
	if (minCodeSize < 2 || minCodeSize > 8)
		return fail("bad LZW minimum code size");
	Common::Array<byte> data;
	if (!readSubBlocks(f, size, pos, &data))
		return fail("image data truncated");
	if ((uint64)w * h > maxLZWPixels(data.size(), minCodeSize))
		return fail("image data truncated");

	// Rows in order and without padding: decoded straight into the picture; interlaced rows
	// are put in their places afterwards, one row at a time.
	_surface.create((int16)w, (int16)h, Graphics::PixelFormat::createFormatCLUT8());
	if (const char *problem = decodeLZW(data.data(), data.size(), minCodeSize, (byte *)_surface.getPixels(), (uint32)w * h))
		return fail(problem);
	if (interlaced)
		deinterlace(_surface);
	if (table) {
		memcpy(_palette, table, tableCount * 3);
		_paletteCount = (uint16)tableCount;
	}
	_transparentColor = transparent;
	return true;
}

} // End of namespace Image
