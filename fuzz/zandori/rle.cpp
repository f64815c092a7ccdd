// Run-length blocks: the first byte picks the decoder mode and the expected size, the rest is a
// data file of "BUDA" blocks read one by one, decoded, and merged into a screen.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/world_writer.h"
#include "zandori/decoders.h"

using namespace ZandoriFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	ByteBuffer pixels;
	for (int i = 0; i < 3000; i++)
		pixels.push_back((byte)(i / 40));
	ByteBuffer two = rleBlock(pixels);
	Testing::appendAll(two, rleBlock(filled(500, 9)));
	seeds.add("blocks", prefixed({ 0 }, two));
	seeds.add("fixed", prefixed({ 0x21 }, two));
	const ByteBuffer raw = filled(Zandori::kRawBlockSizeB, 3);
	seeds.add("raw", prefixed({ 2 }, raw));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	const byte mode = data[0];
	const byte *in = data + 1;
	const uint32 n = (uint32)size - 1;
	uint32 sum = 0;
	Zandori::ByteBuffer out;
	sum += Zandori::rleDecompress(in, n, n, 0, (mode >> 4) * 1000u, out, (mode & 1) == 0);
	sum += Zandori::rleDecompress(in, n, n / 2, n / 4, mode, out, (mode & 2) != 0);

	Common::MemoryReadStream s(in, n);
	Zandori::ByteBuffer block;
	Zandori::readUntilBuda(s, mode % 8, block, (mode >> 3) * 100u);
	sum += block.size();
	Zandori::rleDecompressSingleBuda(s, (uint32)s.pos(), block, mode * 1000u);
	sum += block.size();
	Zandori::ByteBuffer screen;
	sum += Zandori::mergeRleBlocks(s, 0, 1 + mode % 8, screen);
	Zandori::ByteBuffer frame;
	Zandori::extractSingleFrame(in, n, frame, mode % 5, 1 + mode % 7, 1 + (mode >> 3));
	keep(sum + frame.size());
}
