// A run file: trailer, header and directory, then every entry's first packed integers and
// compressed records.

#include "fuzz.h"

#include "fixtures/run_file_writer.h"
#include "vemra/game_file.h"

using namespace VemraFixtures;

// A run file is opened and its directory read, then each entry is visited in directory order. An
// entry is taken as two packed integers followed by up to three compressed records, the layout
// that the module seed gives its entry 2.
void Fuzz::writeSeeds(Seeds &seeds) {
	const VemraFixtures::Bytes data = bytesOf({ 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'c', 'c', 'c', 'c', 'c', 'c' });
	VemraFixtures::Bytes module = concat(packInt(1151), packInt(-1025));
	module.push_back(packedRecord(data));
	module.push_back(shortRecord(bytesOf({ 1, 2, 3 })));
	seeds.add("module", RunFileWriter().entry(1, packInt(300)).entry(2, module).bytes());
	seeds.add("count-only", RunFileWriter().headerLength(4).entry(1, longRecord(data, 0)).entry(1, data).bytes());
	seeds.add("long-header", RunFileWriter().headerLength(24).entry(3, version11Record(data)).bytes());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Vemra::GameFile f;
	// The directory is read only after a successful open, and both must succeed before dirs is
	// walked.
	if (!f.open(Fuzz::memoryStream(data, size), "fuzz.exe") || !f.readDirectory())
		return;
	uint32 sum = f.dataBase;
	for (const Vemra::GameFileDir &d : f.dirs) {
		// The seek goes by id, not by place in the list: the two entries of the count-only seed
		// both ask for id 1.
		if (!f.seekDir(d.id))
			continue;
		sum += (uint32)f.readPackedInt() + (uint32)f.readPackedInt();
		for (int i = 0; i < 3; i++) {
			Common::Array<byte> out;
			// Records follow one another without a count, so the first failure ends the entry; the
			// module seed holds two, and its third read goes beyond them.
			if (!f.readCompressedData(&out))
				break;
			sum += out.size() + f.lastRawSize;
		}
	}
	Fuzz::keep(sum);
}
