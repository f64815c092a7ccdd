/*
 * Loads the input as a New Executable straight from memory, then reads the last byte of its
 * segments and resources, so that the offsets and lengths in its tables are put to use.
 */
#include "fuzz.h"

#include "common/ne-exe.h"
#include "common/ptr.h"
#include "common/tests/format_writers.h"

using namespace FormatWriters;

void Fuzz::writeSeeds(Seeds &seeds) {
	// One resource is named by a string and two by number, so both lookups in fuzzOne are reached.
	// The second segment and the last resource are empty.
	seeds.add("two-segments", writeNE({ { sampleNoise(40, 12), 0 }, { Bytes(), 1 } }, 2,
	                                  { { 0x8002, 1, "", sampleText(60, 13) }, { 0x8003, 0, "MENU", toBytes("menu") },
	                                    { 0x8010, 7, "", Bytes() } }));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::NEResources ne;
	if (!ne.loadFromMemory(data, (uint32)size))
		return;
	for (uint32 i = 0; i < ne.getSegments().size() && i < 64; i++) {
		Common::ScopedPtr<Common::SeekableReadStream> s(ne.getSegment(i));
		if (s && s->size()) {
			s->seek(-1, SEEK_END);
			keep(s->readByte());
		}
	}
	int read = 0;
	for (uint16 type : ne.getResourceTypes()) {
		for (const Common::NEResourceID &id : ne.getResourceIDList(type)) {
			// Counted across all types, so a long table cannot make a run endless.
			if (++read > 256)
				return;
			Common::ScopedPtr<Common::SeekableReadStream> r(
			    id.isString ? ne.getResource(type, id.name) : ne.getResource(type, id.id));
			if (r && r->size()) {
				r->seek(-1, SEEK_END);
				keep(r->readByte());
			}
		}
	}
}
