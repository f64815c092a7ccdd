// The sound pack: its "PACK" directory, then every sound it names decoded from its layout and
// started on the mixer.

#include "fuzz.h"

#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/sound.h"

using namespace ZandoriFixtures;

namespace {

// Made once in prepare() and kept for the whole run, so the inputs share one mixer.
Testing::TestHost *host = nullptr;

} // End of anonymous namespace

void Fuzz::prepare() {
	host = new Testing::TestHost("zandori-fuzz");
}

void Fuzz::writeSeeds(Seeds &seeds) {
	Common::Array<PackEntry> entries;
	entries.push_back(PackEntry{ "BUHO_ZZZ.SMP", rawSound(200) });
	entries.push_back(PackEntry{ "BIRD_1_1.SMP", waveSound(8000, 100) });
	entries.push_back(PackEntry{ "BIRD_1_2.SMP", headedSound(1, 22050, 100) });
	entries.push_back(PackEntry{ "BIRD_1_3.SMP", headedSound(2, 16000, 100) });
	const ByteBuffer pack = packFile(entries);
	seeds.add("pack", pack);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Zandori::SoundManager sound(host->mixer(), nullptr);
	Common::MemoryReadStream s(data, (uint32)size);
	uint32 sum = sound.loadSoundIndex(s) ? 1 : 0;
	int played = 0;
	for (auto &entry : sound._soundIndex) {
		const Zandori::SonidoFile &f = entry.second;
		// The offset is widened before the addition so that a sum past 32 bits cannot wrap and
		// pass: 0xFFFFFFF0 + 0x20 would come out as 0x10. Once eight sounds have been played, the
		// remaining entries are skipped.
		if ((uint64)f._offset + f._size > size || played >= 8)
			continue;
		Zandori::ByteBuffer bytes(data + f._offset, f._size);
		const Zandori::SoundFormat format = Zandori::SoundManager::detectFormat(bytes.data(), bytes.size());
		sum += format + Zandori::SoundManager::getSampleRate(bytes.data(), bytes.size(), format);
		// The last argument alternates between 0 and -1 from one sound to the next, and the + 1
		// turns a result of -1 into 0.
		sum += (uint32)(sound.playSoundData(f, bytes, -1, played & 1 ? -1 : 0) + 1);
		played++;
	}
	// The mixer belongs to the host and outlives this manager, so sounds are stopped before the
	// next input runs.
	sound.stopAllSounds();
	keep(sum);
}
