#ifndef BENCH_BENCH_H
#define BENCH_BENCH_H

// What the benchmark programs share. A benchmark names the one it is judged against: its floor
// (a plain copy of the same bytes) or the reference library doing the same work; scripts/bench
// puts each beside the other, with the ratio of their medians measured in the same run.
#include <benchmark/benchmark.h>

#include <string.h>
#include <string>
#include <vector>

namespace Bench {

inline void floorIs(benchmark::State &state, const char *floorName) {
	state.SetLabel(std::string("floor:") + floorName);
}

inline void referenceIs(benchmark::State &state, const char *referenceName) {
	state.SetLabel(std::string("reference:") + referenceName);
}

// The floor of work on `bytes` bytes: one memcpy of them.
inline void copyBytes(benchmark::State &state, size_t bytes) {
	std::vector<unsigned char> a(bytes, 1), b(bytes, 0);
	for (auto _ : state) {
		memcpy(b.data(), a.data(), bytes);
		benchmark::DoNotOptimize(b.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
}

} // End of namespace Bench

#endif
