// The intro film's sound file: its directory and every sound it names.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/film_writer.h"
#include "zandori/intro_sounds.h"

using namespace ZandoriFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("two", introSoundFile({ { "SPEECH1", filled(100, 7) }, { "BANG", filled(3, 9) } }));
	seeds.add("none", introSoundFile({}));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream s(data, size);
	Zandori::VoiceIndex index;
	// A failed directory read does not end the run: whatever entries the index holds by then are
	// still looked up below.
	uint32 sum = Zandori::readVoiceIndex(s, index) ? 1 : 0;
	// The sounds come from the same stream as the directory, each found through its index entry.
	for (Zandori::VoiceIndex::const_iterator i = index.begin(); i != index.end(); ++i)
		sum += Zandori::readVoice(s, i->second).size();
	keep(sum);
}
