// The language pak directory: the first byte chooses the scrambled (odd) or plain (even) form,
// the rest is the directory file; every pak read is then looked up.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/kro_writer.h"
#include "tormvale/archive.h"

using namespace TormvaleFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	const Common::Array<PakSpec> paks = { { "F_GZQTXT", 0 }, { "ESPEECH", 17 }, { "A", -3 } };
	seeds.add("scrambled", chosen(1, scrambledDirectoryFile(paks, Tormvale::kDirectoryScrambleStart)));
	seeds.add("plain", chosen(0, pakDirectoryBlock(paks)));
	seeds.add("empty", chosen(1, scrambledDirectoryFile({}, Tormvale::kDirectoryScrambleStart)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	Common::ScopedPtr<Common::SeekableReadStream> file(memoryStream(c.rest, c.restSize));
	Tormvale::KroArchive archive;
	archive.loadDirectory(*file, "FUZZ.BIN", 0, (c.value & 1) != 0);
	uint32 sum = 0;
	for (const Tormvale::PakDirectoryEntry &e : archive.getPakDirectory())
		sum += (uint32)archive.getPakBaseIndex(e.name) + e.name.size();
	keep(sum);
}
