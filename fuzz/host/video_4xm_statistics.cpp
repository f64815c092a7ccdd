// The 4X block pictures' frequency table (the panorama pictures use it too): its ranges, the
// code built from them, then symbols read with that code from the bytes after the table.

#include "huffman_target.h"

#include "common/bitstream.h"
#include "common/huffman.h"
#include "video/4xm_utils.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	// One range over every byte symbol, as the picture writers make it, then symbol bits.
	Bytes all{0, 255};
	for (int s = 0; s < 256; s++)
		all.push_back((byte)(s % 7 == 0 ? 1 + s % 200 : 0));
	all.push_back(0);
	for (byte b : {0x5A, 0xC3, 0xFF, 0x00, 0x81})
		all.push_back(b);
	seeds.add("all", all);
	seeds.add("ranges", Bytes{0x20, 0x20, 1, 0x10, 0x11, 2, 2, 0, 0xA5, 0x0F});
	seeds.add("empty-range", Bytes{5, 2, 9, 9, 3, 0, 0x33});
	// A damaged table: 4096 bytes of 0xFF, range after range of symbol 255, then a closing 0.
	Bytes damaged(4096, 0xFF);
	damaged.push_back(0);
	seeds.add("damaged", damaged);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::Huffman code;
	uint32 consumed = 0;
	if (!Video::FourXM::loadStatistics(data, (uint32)size, code, consumed))
		return;
	Common::BitStreamMemoryStream bytes(data + consumed, (uint32)(size - consumed));
	Common::BitStreamMemory8MSB bits(&bytes);
	readSymbols(code, bits);
}
