// A text file: every 60-byte record read back under the mask.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/game_folder.h"
#include "fixtures/media_writers.h"
#include "frellington/text.h"

using namespace FrellingtonFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	Common::Array<Common::String> texts;
	texts.push_back("look at the door");
	texts.push_back("");
	seeds.add("terminated", writeTextFile(texts, fixtureTextMask()));
	seeds.add("unterminated", writeTextFile(texts, fixtureTextMask(), false));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream s(data, (uint32)size);
	uint32 sum = 0;
	// Two more than the whole records, so that the loop also asks for indices outside the file.
	// With 120 bytes this is 4: records 0 and 1 exist, while -1, 2 and 3 do not.
	const int records = (int)(size / Frellington::kTextRecordSize) + 2;
	for (int i = -1; i < records; i++)
		sum += Frellington::readTextRecord(s, i).size();
	Fuzz::keep(sum);
}
