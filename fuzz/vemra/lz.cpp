// A compressed record: the first byte picks the engine version (11, 21 or 24), the rest is the
// record with its header, unpacked when the version asks for it.

#include "fuzz.h"

#include "fixtures/run_file_writer.h"
#include "vemra/game_file.h"

using namespace VemraFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	VemraFixtures::Bytes data;
	for (int i = 0; i < 200; i++)
		data.push_back((byte)(i < 60 ? 'x' : "abcabd"[i % 6]));
	seeds.add("packed", concat(bytesOf({ 2 }), packedRecord(data)));
	seeds.add("packed-3", concat(bytesOf({ 2 }), packedRecord(data, 3)));
	seeds.add("kept-packed", concat(bytesOf({ 1 }), packedRecord(data)));
	seeds.add("version-11", concat(bytesOf({ 0 }), version11Record(data)));
	seeds.add("short", concat(bytesOf({ 2 }), shortRecord(bytesOf({ 9, 8, 7 }))));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	static const int32 kVersions[3] = { 11, 21, 24 };
	Vemra::GameFile f;
	f.setVersion(kVersions[data[0] % 3]);
	if (!f.open(Fuzz::memoryStream(data + 1, size - 1), "fuzz.bin"))
		return;
	Common::Array<byte> out;
	uint32 sum = 0;
	if (f.readCompressedData(&out))
		sum = out.size() + (out.empty() ? 0 : out[out.size() - 1]);
	Fuzz::keep(sum + f.lastUnpackedSize);
}
