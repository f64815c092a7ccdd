// The sound block of a save: the first byte selects the save flags, the rest is the block.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/block_check.h"
#include "fixtures/recording_parts.h"
#include "veltrink/soundengine.h"

using namespace VeltrinkFixtures;

// A save block is checked and then loaded under the same flags, so both steps read it in the same
// form. cdaRestore() runs whatever came of the check, so it also meets a sound whose block was
// refused.
void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("cd_track", Fuzz::Bytes{0, 'V', 'K', 'T', 'R', 0x01, 0x02, 1, 9, 1, 3, 0x00, 0x01, 0x23, 0x45});
	seeds.add("no_track", Fuzz::Bytes{0, 'V', 'K', 'T', 'R', 0xFF, 0xFF, 0, 0, 0, 0xFF});
	seeds.add("in_game", Fuzz::Bytes{2, 'V', 'K', 'T', 'R', 0x00, 0x04, 0, 7, 0});
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	// Declared before the sound, the log is destroyed after it and outlasts the device that refers
	// to it.
	Common::StringArray log;
	Veltrink::ConsoleSound snd(new RecDevice(log));
	// Only the low three bits count: a first byte of 10 gives flags 2, the same as the in_game
	// seed.
	const uint16 flags = data[0] & 7;
	checkThenLoad(data + 1, (uint32)(size - 1), [&](Common::ReadStream *s) { return snd.checkState(s, flags); },
	              [&](Common::SeekableReadStream *s) { snd.loadState(s, flags); });
	snd.cdaRestore();
	Fuzz::keep(snd.cdaRestoreTime() + (uint32)snd.resourceToRestore() + log.size());
}
