// A loaded block walked the way the core walks it. The first byte picks the block: even the
// resident block at 0xD400 (its font must lie inside), odd a data module at 0x28000 (its
// header names the graphics-script table); every table entry is then followed and read.

#include "fuzz.h"

#include "fixtures/builders.h"
#include "veltrink/memmap.h"
#include "veltrink/resource.h"

using namespace VeltrinkFixtures;
using Veltrink::ResourcePointer;

void Fuzz::writeSeeds(Seeds &seeds) {
	// The choosing byte, then the block.
	auto chosen = [](byte which, const Bytes &block) {
		Fuzz::Bytes b(1, which);
		b.insert(b.end(), block.begin(), block.end());
		return b;
	};
	seeds.add("module", chosen(1, ModuleBuilder(0x28010).placeBE16(0x28010, 4).placeBE16(0x28012, 6)
	                                 .placeBE32(0x28014, 0xDEADBEEF).build()));
	seeds.add("module-negative-entry", chosen(1, ModuleBuilder(0x28010).placeBE16(0x28010, 0xFFF0).build()));
	seeds.add("short-module", chosen(1, bytesOf({ 0, 0, 0, 0, 0, 2 })));
	seeds.add("resident-small", chosen(0, BlockBuilder(0xD400, 64).placeBE16(0xD400, 4).build()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	Veltrink::MemMapping::initMapping(data[0] & 2 ? 1 : 0);
	const uint8 *block = data + 1;
	const uint32 blockSize = (uint32)(size - 1);
	uint32 sum = 0;
	if (data[0] & 1) {
		ResourcePointer module(block, blockSize, Veltrink::MEM_MODULE_LOCATION, Veltrink::MEM_MODULE_LOCATION);
		ResourcePointer gfx = module.makePtr(module.makePtr(4).readUINT32());
		for (int k = 0; k < 16; k++) {
			ResourcePointer entry = gfx.getDataFromTable(k);
			sum += entry.readUINT16() + entry[0];
		}
	} else {
		ResourcePointer subcode(block, blockSize, Veltrink::MEM_SUBCODE_LOCATION, Veltrink::MEM_SUBCODE_LOCATION);
		ResourcePointer glyphs = subcode.makePtr(Veltrink::MEM_RAWDATA_04);
		glyphs.checkOffset(815, "fuzz");
		ResourcePointer table = subcode.makePtr(0xD400);
		for (int k = 0; k < 16; k++)
			sum += table.getDataFromTable(k).readIncrUINT32();
	}
	Fuzz::keep(sum);
}
