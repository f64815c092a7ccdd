// HMP songs: the input is the HMP file; the standard MIDI file it converts to is walked chunk by
// chunk.

#include "fuzz.h"

#include <cstdlib>

#include "common/endian.h"
#include "common/memstream.h"

#include "fixtures/sound_writers.h"
#include "tormvale/sound_resources.h"

using namespace TormvaleFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("one-track", hmpBytes(2, { { { 0x81, 0x90, 60, 100, 0x05, 0x81, 0x90, 62, 90, 0x80, 0xFF, 0x01, 0x02, 'h',
	                                        'i', 0x80, 0x90, 64, 80, 0x83, 0xC1, 7, 0x80, 0xFF, 0x2F, 0x00 },
	                                      0, 0 } }));
	seeds.add("tempo-only", hmpBytes(1, {}));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream stream(data, (uint32)size);
	Tormvale::MidiResource midi;
	midi.load(stream);
	const byte *smf = midi.getMidiData();
	uint32 sum = 0;
	for (uint32 pos = 0; smf && pos + 8 <= midi.getMidiSize();) {
		const uint32 length = READ_BE_UINT32(smf + pos + 4);
		sum += smf[pos];
		if (length > midi.getMidiSize() - pos - 8)
			abort(); // a chunk that runs past the converted file
		pos += 8 + length;
	}
	keep(sum);
}
