// A canonical prefix code from lengths, then symbols read with it from the rest: the first
// byte gives the number of lengths, its top bit the bit order.

#include "huffman_target.h"

#include "common/bitstream.h"
#include "common/huffman.h"
#include "common/memstream.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	// Four symbols of lengths 1, 2, 3, 3, then bits.
	seeds.add("four", Bytes{ 4, 1, 2, 3, 3, 0x5A, 0xC3, 0xFF, 0x00, 0x81 });
	seeds.add("lsb", Bytes{ 0x80 | 3, 1, 2, 2, 0x12, 0x34, 0x56 });
	seeds.add("long", Bytes{ 6, 1, 2, 3, 4, 5, 5, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF });
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const uint32 count = c.value & 0x7F;
	if (c.restSize < count)
		return;
	const Common::Huffman code = Common::Huffman::fromLengths(c.rest, count);
	Common::MemoryReadStream bytes(c.rest + count, (uint32)(c.restSize - count));
	if (c.value & 0x80) {
		Common::BitStream8LSB bits(bytes);
		readSymbols(code, bits);
	} else {
		Common::BitStream32BEMSB bits(bytes);
		readSymbols(code, bits);
	}
}
