// A translation package's string file: read into a table (a malformed file is refused with its
// fault, never fatal), then every entry looked up again by its key in upper case and every value
// used as a number format and as a clock text.

#include "fuzz.h"

#include "common/memstream.h"

#include "lomvar/translation.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("sections", std::string("# comment\nscene_choices:\n\t1:\n\t\t0: \"Go\"\n\t\t1: Stay\nmap:\n\t3: Pier\n"));
	seeds.add("escapes", std::string("a: x\\ny\\r\\t\\q\\x41\\\\\nb: \"\"\nc: 10:30\r\nd: \\x4"));
	seeds.add("formats", std::string("system:\n\tsave_slot_empty: Slot %02d %%\n\tsave_slot_occupied: {slot}: Nov {day}, {hour12}:{min} {ampm}\n"));
	seeds.add("bad-indent", std::string("a: 1\n\t\tb: 2\n"));
	seeds.add("bad-hex", std::string("a: \\xZZ\n"));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	byte *copy = (byte *)malloc(size + 1);
	memcpy(copy, data, size);
	Lomvar::TextStringTable table;
	Common::String fault;
	const bool loaded = table.load(new Common::MemoryReadStream(copy, (uint32)size, DisposeAfterUse::YES), &fault);
	uint32 sum = loaded ? 1 : fault.size();
	const int32 values[4] = { 3, 0, 19, 5 };
	for (const auto &entry : table.entries()) {
		Common::String key = entry.first;
		key.toUppercase();
		if (table.getString(key) == nullptr)
			abort();
		Common::String out;
		sum += Lomvar::formatTextWithNumbers(entry.second, values, 4, out) ? out.size() : 0;
		sum += Lomvar::fillClockPlaceholders(entry.second, 3, 2, 1445).size();
	}
	Fuzz::keep(sum);
}
