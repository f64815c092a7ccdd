// Lip-sync sound resources: the input is the resource; every channel's items and parents are
// walked as the speech does.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/sound_writers.h"
#include "tormvale/sound_resources.h"

using namespace TormvaleFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("one-channel", lipSyncBytes(wavBytes(40), 10, 4, { { 4, 1, -1, 3, { { 3, 2 }, { 5, 1 } } } }));
	seeds.add("two-channels", lipSyncBytes(wavBytes(20), 4, 8,
	                                       { { 2, 0, -1, 0, { { 1, 1 } } }, { 4, 0, 0, 6, { { 7, 3 }, { 8, 4 } } } }));
}

// Nothing changes the resource after load, so these reads work on what load made of the input. A
// resource without channels adds its header values alone.
void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream stream(data, (uint32)size);
	Tormvale::LipSyncSoundResource r;
	r.load(stream);
	uint32 sum = r.getTicksScale() + r.getDataSize() + (uint16)r.getDuration();
	for (uint c = 0; c < r.getChannelCount(); c++) {
		const Tormvale::LipSyncChannel &channel = r.getChannel(c);
		for (const Tormvale::LipSyncItem &item : channel.items)
			sum += item.index * item.duration;
		// A parent is the number of another channel of the same resource, with -1 for none.
		// Without this test -1 would turn into 4294967295 in the cast and be asked for as a
		// channel.
		if (channel.parentChannel != -1)
			sum += r.getChannel((uint)channel.parentChannel).items.size();
	}
	keep(sum);
}
