// Reading 1 MiB from a memory stream, in one read() and as little-endian words, each beside a
// plain memcpy of the same bytes.
#include "bench.h"
#include "common/memstream.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

const uint32 kSize = 1024 * 1024;

const std::vector<byte> &source() {
	static std::vector<byte> data = [] {
		std::vector<byte> d(kSize);
		for (uint32 i = 0; i < kSize; i++)
			d[i] = (byte)(i * 31 + 7);
		return d;
	}();
	return data;
}

void BM_MemcpyWhole(benchmark::State &state) {
	std::vector<byte> out(kSize);
	for (auto _ : state) {
		memcpy(out.data(), source().data(), kSize);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * kSize);
}
BENCHMARK(BM_MemcpyWhole);

void BM_MemoryStreamReadWhole(benchmark::State &state) {
	std::vector<byte> out(kSize);
	Bench::floorIs(state, "BM_MemcpyWhole");
	for (auto _ : state) {
		Common::MemoryReadStream s(source().data(), kSize);
		benchmark::DoNotOptimize(s.read(out.data(), kSize));
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * kSize);
}
BENCHMARK(BM_MemoryStreamReadWhole);

// The sum of the buffer's words, read straight from it. Stepwise keeps the loop scalar, one word
// a step (without it the compiler turns the loop into vector adds).
void sumWords(benchmark::State &state, bool stepwise) {
	for (auto _ : state) {
		const byte *p = source().data();
		uint32 sum = 0;
		for (uint32 i = 0; i < kSize; i += 4) {
			uint32 w;
			memcpy(&w, p + i, 4);
			sum += w;
			if (stepwise)
				benchmark::DoNotOptimize(sum);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetBytesProcessed((int64_t)state.iterations() * kSize);
}

void BM_MemcpyWords(benchmark::State &state) {
	sumWords(state, false);
}
BENCHMARK(BM_MemcpyWords);

// What a read a word costs at the least.
void BM_WordByWord(benchmark::State &state) {
	Bench::floorIs(state, "BM_MemcpyWords");
	sumWords(state, true);
}
BENCHMARK(BM_WordByWord);

void BM_MemoryStreamReadUint32LE(benchmark::State &state) {
	Bench::floorsAre(state, "BM_MemcpyWords", 0, "BM_WordByWord", 2);
	for (auto _ : state) {
		Common::MemoryReadStream s(source().data(), kSize);
		uint32 sum = 0;
		for (uint32 i = 0; i < kSize; i += 4)
			sum += s.readUint32LE();
		benchmark::DoNotOptimize(sum);
	}
	state.SetBytesProcessed((int64_t)state.iterations() * kSize);
}
BENCHMARK(BM_MemoryStreamReadUint32LE);

} // namespace
