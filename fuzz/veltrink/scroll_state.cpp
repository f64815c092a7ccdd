// The four 18-byte scroll-state records of a save, made live and run for ten frames.

#include "fuzz.h"

#include "common/memstream.h"

#include "veltrink/scrollstate.h"

// Four scroll states are read one after another from a single stream, each finishing its load
// before the next is read, so a record's place in the input decides which state it fills. All four
// then advance together, ten times, with one shared record.
void Fuzz::writeSeeds(Seeds &seeds) {
	Fuzz::Bytes b;
	const byte one[18] = {0x00, 0x02, 0x00, 0x00, 0xFF, 0xFB, 0x00, 0x00, 0x00, 0x03,
	                      0x00, 0x00, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFD};
	for (int i = 0; i < 4; i++)
		b.insert(b.end(), one, one + 18);
	seeds.add("four_states", b);
	Fuzz::Bytes fast(72, 0);
	fast[4] = 0x7F;
	fast[8] = 0x7F;
	seeds.add("fast", fast);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Veltrink::ScrollInternalState states[4];
	Veltrink::ScrollState record;
	Common::MemoryReadStream in(data, (uint32)size);
	for (Veltrink::ScrollInternalState &s : states) {
		s.loadState(&in);
		s.postLoadProcess();
	}
	// Only the first pass has f == 0 true. The last flag follows the input's length: both 72-byte
	// seeds run with it false, a 73rd byte turns it on.
	for (int f = 0; f < 10; f++)
		Veltrink::integrateScrolls(states, record, f == 0, (size & 1) != 0);
	Fuzz::keep((uint16)record.offsets[0] + (uint16)record.baseOffsets[3]);
}
