#include "common/compression/dcl.h"
#include "common/array.h"
#include "common/bitstream.h"
#include "common/huffman.h"
#include "common/memstream.h"

namespace Common {

namespace {

// Code lengths in run form: each byte holds a length (low nibble) and a repeat count less one
// (high nibble).
const byte kLiteralLengths[] = {
	11, 124, 8, 7, 28, 7, 188, 13, 76, 4, 10, 8, 12, 10, 12, 10, 8, 23, 8,
	9, 7, 6, 7, 8, 7, 6, 55, 8, 23, 24, 12, 11, 7, 9, 11, 12, 6, 7, 22, 5,
	7, 24, 6, 11, 9, 6, 7, 22, 7, 11, 38, 7, 9, 8, 25, 11, 8, 11, 9, 12,
	8, 12, 5, 38, 5, 38, 5, 11, 7, 5, 6, 21, 6, 10, 53, 8, 7, 24, 10, 27,
	44, 253, 253, 253, 252, 252, 252, 13, 12, 45, 12, 45, 12, 61, 12, 45,
	44, 173
};
const byte kLengthLengths[] = {2, 35, 36, 53, 38, 23};
const byte kDistanceLengths[] = {2, 20, 53, 230, 247, 151, 248};

const uint16 kLengthBase[16] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
const byte kLengthExtra[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
const uint kEndLength = 519;
const uint64 kMaxExpansion = 260;

Huffman buildCode(const byte *runs, uint32 runCount) {
	Array<uint8> lengths;
	for (uint32 i = 0; i < runCount; i++)
		for (uint32 k = 0; k <= (uint32)(runs[i] >> 4); k++)
			lengths.push_back(runs[i] & 15);
	return Huffman::fromLengths(lengths.data(), lengths.size());
}

struct Codes {
	Huffman literal, length, distance;
	Codes()
		: literal(buildCode(kLiteralLengths, sizeof(kLiteralLengths))),
		  length(buildCode(kLengthLengths, sizeof(kLengthLengths))),
		  distance(buildCode(kDistanceLengths, sizeof(kDistanceLengths))) {}
};

const Codes &codes() {
	static const Codes c;
	return c;
}

// The fixed codes travel with their bits inverted.
struct InvertedBits {
	BitStreamMemory8LSB &bits;
	uint32 getBit() { return bits.getBit() ^ 1; }
};

} // End of anonymous namespace

bool decompressDCL(const byte *source, uint32 packedSize, byte *dest, uint32 unpackedSize) {
	if ((!source && packedSize) || (!dest && unpackedSize) || packedSize < 2)
		return false;
	uint literalMode = source[0];
	uint dictBits = source[1];
	if (literalMode > 1 || dictBits < 4 || dictBits > 6)
		return false;
	const Codes &c = codes();
	BitStreamMemoryStream mem(source + 2, packedSize - 2);
	BitStreamMemory8LSB bits(&mem);
	InvertedBits inverted{bits};
	uint32 out = 0;
	for (;;) {
		if (bits.getBit()) {
			uint32 sym = c.length.getSymbol(inverted);
			if (sym >= 16 || bits.eos())
				return false;
			uint32 len = kLengthBase[sym] + bits.getBits(kLengthExtra[sym]);
			if (bits.eos())
				return false;
			if (len == kEndLength)
				return out == unpackedSize;
			uint32 dsym = c.distance.getSymbol(inverted);
			if (dsym == Huffman::kInvalidSymbol)
				return false;
			uint low = (len == 2) ? 2 : dictBits;
			uint32 dist = ((dsym << low) | bits.getBits(low)) + 1;
			if (bits.eos() || dist > out || len > unpackedSize - out)
				return false;
			for (uint32 i = 0; i < len; i++, out++)
				dest[out] = dest[out - dist];
		} else {
			uint32 lit = literalMode ? c.literal.getSymbol(inverted) : bits.getBits(8);
			if (lit > 255 || bits.eos() || out >= unpackedSize)
				return false;
			dest[out++] = (byte)lit;
		}
	}
}

bool decompressDCL(ReadStream *sourceStream, byte *dest, uint32 packedSize, uint32 unpackedSize) {
	if (!sourceStream)
		return false;
	// Read in chunks so that a damaged size field cannot make us allocate more than the stream
	// really holds.
	Array<byte> packed;
	while (packed.size() < packedSize) {
		uint32 chunk = MIN<uint32>(packedSize - packed.size(), 0x10000);
		uint32 at = packed.size();
		packed.resize(at + chunk);
		if (sourceStream->read(packed.data() + at, chunk) != chunk)
			return false;
	}
	return decompressDCL(packed.data(), packedSize, dest, unpackedSize);
}

SeekableReadStream *decompressDCL(SeekableReadStream *sourceStream, uint32 packedSize, uint32 unpackedSize) {
	// One packed byte never gives more than about 210 bytes (a 518-byte match takes at least 20
	// bits); a larger claim comes from a damaged size field.
	if ((uint64)unpackedSize > (uint64)packedSize * kMaxExpansion + 1024)
		return nullptr;
	byte *out = (byte *)malloc(MAX<uint32>(unpackedSize, 1));
	if (!out)
		return nullptr;
	if (!decompressDCL(static_cast<ReadStream *>(sourceStream), out, packedSize, unpackedSize)) {
		free(out);
		return nullptr;
	}
	return new MemoryReadStream(out, unpackedSize, DisposeAfterUse::YES);
}

} // End of namespace Common
