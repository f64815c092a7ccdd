/*
 * Loads the input as an INI file, saves it and loads the result again.
 */
#include "fuzz.h"

#include "common/ini-file.h"
#include "common/memstream.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("sections", std::string("; comment\n[game]\nname=value\nempty=\n\n[other section]\n# hash\nkey = spaced value \r\n"));
	seeds.add("no-section", std::string("key=value\n[broken\n"));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::INIFile ini;
	Common::MemoryReadStream in(data, (uint32)size);
	// Text that the parser refuses ends the run; only accepted text must survive saving.
	if (!ini.loadFromStream(in))
		return;
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	ini.saveToStream(out);
	// What was written reads back.
	Common::INIFile again;
	// This stream reads straight from the buffer of out, which must therefore outlive it.
	Common::MemoryReadStream back(out.getData(), (uint32)out.size());
	if (!again.loadFromStream(back))
		abort();
}
