// The text file's entry reader over the fixture writer's files.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/text_file.h"
#include "mirvex/messages.h"

using namespace MirvexFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	// The first byte picks the entry; the rest is the file.
	TextFileWriter w;
	w.entry("First page\rsecond line\r\nthird").entry("short", 4).record(0, 0, 0).entry("a\n\rb\n");
	const std::vector<byte> file = w.bytes();
	for (byte entry : { 0, 1, 2, 3 }) {
		Bytes b(1, entry);
		b.insert(b.end(), file.begin(), file.end());
		seeds.add(Common::String::format("text-%d", entry).c_str(), b);
	}
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	Common::MemoryReadStream in(data + 1, (uint32)(size - 1));
	Common::StringArray lines;
	uint32 count = 0;
	if (Mirvex::readTextEntry(in, (int8)data[0], Mirvex::kDefaultTextKey, lines, count) != Mirvex::kTextEntryOk)
		return;
	uint32 sum = count;
	for (const Common::String &l : lines)
		sum += (uint32)l.size();
	keep(sum);
}
