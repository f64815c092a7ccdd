// A compressed sample file: header, literals, runs and delta blocks of every type.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/media_writers.h"
#include "frellington/sound.h"

using namespace FrellingtonFixtures;

// The last seed has no command bytes at all although it announces a sample.
void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("commands", writeAbt(40, 11025, 8, 100, FrellingtonFixtures::Bytes({ 0x85, 0x43, 0x12, 0xF0, 0x21, 0x1B, 0x00, 0x0F, 0x31, 0x7F, 0x3F, 0xAA })));
	seeds.add("long-blocks", writeAbt(2000, 22050, 255, 0, FrellingtonFixtures::Bytes(300, 0x2F)));
	seeds.add("one", writeAbt(1, 9000, 8, 7, FrellingtonFixtures::Bytes()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	// The manager is built with null for both arguments, so abtDecomp() is called here without
	// anything behind them.
	Frellington::SoundManager sound(nullptr, nullptr);
	Common::MemoryReadStream s(data, (uint32)size);
	uint32 count = 0, rate = 0;
	const Common::Array<byte> samples = sound.abtDecomp(s, count, rate);
	uint32 sum = count + rate + samples.size();
	// back() needs a non-empty array, and input that unpacks to nothing gives none.
	if (!samples.empty())
		sum += samples.back();
	Fuzz::keep(sum);
}
