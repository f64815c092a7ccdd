/*
 * Computes CRC-32 and CRC-16 one byte at a time through 256-entry tables, each built when first
 * asked for and only read afterwards.
 */
#include "common/crc.h"

namespace Common {

namespace {

struct Crc32Table {
	uint32 v[256];
	Crc32Table() {
		for (uint32 i = 0; i < 256; i++) {
			uint32 c = i;
			for (int k = 0; k < 8; k++)
				c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
			v[i] = c;
		}
	}
};

struct Crc16Table {
	uint16 v[256];
	Crc16Table() {
		for (uint32 i = 0; i < 256; i++) {
			// This CRC shifts left, so the byte starts in the top half of the 16 bits; what moves
			// above bit 15 is cut off when stored.
			uint32 c = i << 8;
			for (int k = 0; k < 8; k++)
				c = (c & 0x8000) ? ((c << 1) ^ 0x1021) : (c << 1);
			v[i] = (uint16)c;
		}
	}
};

const Crc32Table &crc32Table() {
	static const Crc32Table t;
	return t;
}

const Crc16Table &crc16Table() {
	static const Crc16Table t;
	return t;
}

} // End of anonymous namespace

uint32 CRC32::update(uint32 crc, const byte *data, uint32 size) {
	const uint32 *t = crc32Table().v;
	// Undoes the final XOR of the previous call so that calls chain; crc 0 becomes the start value
	// 0xFFFFFFFF.
	uint32 c = crc ^ 0xFFFFFFFFu;
	for (uint32 i = 0; i < size; i++)
		c = t[(c ^ data[i]) & 0xFF] ^ (c >> 8);
	return c ^ 0xFFFFFFFFu;
}

uint32 CRC32::checksum(const byte *data, uint32 size) {
	return update(0, data, size);
}

uint16 CRC16::checksum(const byte *data, uint32 size, uint16 init) {
	const uint16 *t = crc16Table().v;
	uint16 c = init;
	for (uint32 i = 0; i < size; i++)
		c = (uint16)((c << 8) ^ t[((c >> 8) ^ data[i]) & 0xFF]);
	return c;
}

} // End of namespace Common
