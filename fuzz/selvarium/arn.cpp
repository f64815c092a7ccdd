// The image archive: the first byte chooses which of its files the rest of the input is (the
// index, the first or the second data file); the others are those of a small fixture archive.
// Every picture the index names is looked up and read whole.

#include "fuzz.h"

#include "common/endian.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/archive_writers.h"
#include "fixtures/game_builder.h"
#include "selvarium/arn.h"
#include "selvarium/selvarium.h"

using namespace SelvariumTest;

namespace {

const char *const kFiles[] = { "BDataHeader.vit", "BData1.arn", "BData2.arn" };

SelvariumTest::Bytes fixtureFile(uint i) {
	switch (i) {
	case 0:
		return arnIndex({
			{ "first", 0, 0, 10, 10, 1, 0 },
			{ "second", 5, 5, 25, 20, 1, 0 },
			{ "other", 0, 0, 10, 5, 2, 0 },
			{ "again", 0, 0, 2, 1, 1, 0 },
		});
	case 1:
		return arnPixels(500, 2, 0);
	default:
		return arnPixels(100, 1, 5000);
	}
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	for (uint i = 0; i < 3; i++)
		seeds.add(kFiles[i], chosen((uint8)i, fixtureFile(i)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const uint chosenFile = c.value % 3;
	Testing::TestHost host;
	GameBuilder game(host);
	for (uint i = 0; i < 3; i++) {
		if (i == chosenFile)
			host.writeGameFile(kFiles[i], c.rest, (uint32)c.restSize);
		else
			game.bytes(kFiles[i], fixtureFile(i));
	}
	Common::ScopedPtr<Selvarium::SelvariumEngine> engine(game.engine("virrowen"));
	if (!engine)
		return;
	Common::ScopedPtr<Selvarium::ARN> arn(Selvarium::ARN::create());
	if (!arn)
		return;

	// The names the index holds, read the way the archive reads them.
	const SelvariumTest::Bytes fixtureIndex = fixtureFile(0);
	const byte *index = chosenFile == 0 ? c.rest : fixtureIndex.data();
	const size_t indexSize = chosenFile == 0 ? c.restSize : fixtureIndex.size();
	uint32 sum = 0;
	for (size_t at = 8; at + 60 <= indexSize; at += 60) {
		char name[33] = {};
		memcpy(name, index + at, 32);
		const Selvarium::ARN::Entry *e = arn->get(name);
		if (!e)
			continue;
		for (int y = 0; y < e->surface.h; y++) {
			const byte *row = (const byte *)e->surface.getBasePtr(0, y);
			for (int x = 0; x < e->surface.w * 2; x++)
				sum += row[x];
		}
	}
	keep(sum);
}
