// The save record read on its own: a record that reads is written out again and must read
// back (the whole engine's target loads fuzzed saves into a running game).

#include "fuzz.h"

#include <cstdio>
#include <cstdlib>

#include "common/memstream.h"

#include "selvarium/savegame.h"

namespace {

Fuzz::Bytes recordBytes(const Selvarium::GameState &s) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	s.save(out);
	return Fuzz::Bytes(out.getData(), out.getData() + out.size());
}

Selvarium::GameState record(int16 w, int16 h, uint32 stateSize, bool tessany) {
	Selvarium::GameState s;
	s.script = "level1.lst";
	s.game = tessany ? "" : "Hall";
	s.datetime = Common::String("Sunday 27 12 2026", 17) + '\0' + "23 h 25";
	if (tessany)
		s.datetime += Common::String("\0Level One", 10);
	s.dibHeader = Selvarium::GameState::makeDibHeader(w, h);
	for (int i = 0; i < 2 * w * h; i++)
		s.pixels.push_back((byte)(i * 37));
	for (uint32 i = 0; i < stateSize; i++)
		s.state.push_back((byte)i);
	return s;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("small", recordBytes(record(2, 1, 5, false)));
	seeds.add("tessany", recordBytes(record(8, 6, 300, true)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream in(data, (uint32)size);
	Selvarium::GameState s;
	if (!s.load(in))
		return;
	keep(s.script.size() + s.game.size() + s.datetime.size() + s.pixels.size() + s.state.size());
	if (s.dibHeader.size() != Selvarium::GameState::makeDibHeader(0, 0).size())
		return;
	const Bytes again = recordBytes(s);
	Common::MemoryReadStream back(again.data(), (uint32)again.size());
	Selvarium::GameState t;
	if (!t.load(back) || t.pixels != s.pixels || t.state != s.state || t.dibHeader != s.dibHeader) {
		fprintf(stderr, "a record written again does not read back\n");
		abort();
	}
}
