// A text stream of the program file split into groups of lines; the first byte asks for the
// character mapping.

#include "fuzz.h"

#include "zandori/resources.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("groups", Zandori::ByteBuffer({ 1, 'A', 'B', 0xC8, 'C', 0xFD, 0xB1, 0xB1, 'D', 0xFD }));
	seeds.add("colour", Zandori::ByteBuffer({ 0, 0x08, 0x05, 'H', 'x', 'x', 'i', 0xFD, 'E', 0x08 }));
	seeds.add("mapped", Zandori::ByteBuffer({ 1, 123, 124, 125, 129, 130, 131, 0, 0xFD, 'z' }));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	const Zandori::TextGroups groups = Zandori::ResourceManager::processTextData(data + 1, (uint32)size - 1, data[0] & 1);
	uint32 sum = groups.size();
	for (const Common::Array<Common::String> &g : groups)
		for (const Common::String &line : g)
			sum += line.size();
	keep(sum);
}
