// The protagonist's frame file: one run-length block decoded and cut into the frames of every
// direction, the standing, walking, talking, acting and crawling pictures.

#include "fuzz.h"

#include "fixtures/world_writer.h"
#include "zandori/resources.h"

using namespace ZandoriFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	ByteBuffer frames;
	for (int f = 0; f < 60; f++)
		Testing::appendAll(frames, filled(51 * 102, (byte)f));
	for (int f = 0; f < 18; f++)
		Testing::appendAll(frames, filled(130 * 55, (byte)(100 + f)));
	seeds.add("frames", rleBlock(frames));
	seeds.add("short", rleBlock(filled(1000, 3)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Zandori::ByteBuffer packed(data, (uint32)size);
	Zandori::ByteBuffer decoded;
	Zandori::rleDecompress(data, (uint32)size, (uint32)size, 0, 0, decoded, true);
	Zandori::ResourceManager res;
	uint32 sum = res.setOrmundFramesFromBlock(packed) ? 1 : 0;
	sum += res.setInventoryIcons(decoded) ? 1 : 0;
	for (int d = 0; d < 4; d++)
		sum += res._walkFrames[d].size() + res._room55Frames[d].size();
	keep(sum + decoded.size());
}
