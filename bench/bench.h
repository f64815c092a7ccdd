#ifndef BENCH_BENCH_H
#define BENCH_BENCH_H

// What the benchmark programs share. A benchmark names the one it is judged against: its floor
// (a plain copy of the same bytes) or the reference library doing the same work; scripts/bench
// puts each beside the other, with the ratio of their medians measured in the same run.
#include <benchmark/benchmark.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace Bench {

// A floor or reference with the ratio of medians its benchmark aims at (0: none), as the label
// names them ("floor:NAME@AIM").
inline std::string labelOf(const char *kind, const char *name, double aim) {
	std::string label = std::string(kind) + ":" + name;
	if (aim > 0) {
		char text[32];
		snprintf(text, sizeof(text), "@%g", aim);
		label += text;
	}
	return label;
}

inline void floorIs(benchmark::State &state, const char *floorName, double aim = 0) {
	state.SetLabel(labelOf("floor", floorName, aim));
}

// Two floors: the plain copy and the least the same work costs done one step at a time (a loop
// the compiler keeps scalar), for work that cannot be done in vector steps; both get a row, each
// with its own aim.
inline void floorsAre(benchmark::State &state, const char *floorName, double aim, const char *stepFloorName,
                      double stepAim) {
	state.SetLabel(labelOf("floor", floorName, aim) + "|" + labelOf("floor", stepFloorName, stepAim));
}

inline void referenceIs(benchmark::State &state, const char *referenceName, double aim = 0) {
	state.SetLabel(labelOf("reference", referenceName, aim));
}

// The floor of work on `bytes` bytes: one memcpy of them, between buffers that start on pages.
// Two allocations of their own may lie so that the destination starts 16 bytes past a multiple
// of 4 KiB from the source (heap neighbours whose size is a multiple of 4 KiB); the string copy
// of some processors then waits on its own stores, and a 384 x 240 x 4 frame took 15 times as
// long as the same copy between pages, which measured where the heap put them.
inline void copyBytes(benchmark::State &state, size_t bytes) {
	const size_t page = 4096;
	const size_t span = (bytes + page - 1) / page * page;
	std::vector<unsigned char> buffer(2 * span + page, 0);
	unsigned char *a = buffer.data() + (page - (uintptr_t)buffer.data() % page) % page;
	unsigned char *b = a + span;
	memset(a, 1, bytes);
	for (auto _ : state) {
		memcpy(b, a, bytes);
		benchmark::DoNotOptimize(b);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
}

} // End of namespace Bench

#endif
