// Raw deflate and zlib data; the first byte chooses the kind and the output size (or raw data
// of unknown length, from a stream into a stream).

#include "fuzz.h"

#include "common/compression/deflate.h"
#include "common/memstream.h"
#include "common/tests/format_writers.h"

using namespace FormatWriters;

namespace {

Bytes compress(const Bytes &data, Common::DeflateFormat format, int level) {
	Common::Array<byte> out;
	Common::deflateBuffer(out, data.data(), (uint32)data.size(), format, level);
	return Bytes(out.begin(), out.end());
}

const uint32 kSizes[] = { 0, 1, 100, 4000, 70000 };

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	const Bytes text = sampleText(4000, 1), noise = sampleNoise(100, 2);
	// Choice: bit 0 zlib, bits 1-3 the output size (raw data must fill it exactly); bit 5 raw
	// data of unknown length.
	seeds.add("raw-text", chosen(3 << 1, compress(text, Common::kDeflateRaw, 9)));
	seeds.add("raw-stored", chosen(2 << 1, compress(noise, Common::kDeflateRaw, 0)));
	seeds.add("zlib-text", chosen(1 | 3 << 1, compress(text, Common::kDeflateZlib, 6)));
	seeds.add("zlib-noise", chosen(1 | 2 << 1, compress(noise, Common::kDeflateZlib, 1)));
	seeds.add("raw-unknown-length", chosen(32, compress(text, Common::kDeflateRaw, 9)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	if (c.value & 32) {
		Common::MemoryReadStream in(c.rest, (uint32)c.restSize);
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		if (Common::inflateZlibHeaderless(&out, &in))
			keep((uint32)out.size());
		return;
	}
	const uint32 capacity = kSizes[(c.value >> 1 & 7) % 5];
	Common::Array<byte> out(capacity ? capacity : 1, 0);
	if (c.value & 1) {
		uint32 length = capacity;
		if (Common::inflateZlib(out.data(), &length, c.rest, (uint32)c.restSize))
			keep(length <= capacity ? out[length ? length - 1 : 0] : 0xDEAD);
	} else {
		// With a preset dictionary of the last bytes when bit 4 is set.
		const bool dict = c.value & 16;
		Common::inflateZlibHeaderless(out.data(), capacity, c.rest, (uint32)c.restSize, dict ? c.rest : nullptr,
		                              dict ? (uint32)(c.restSize / 2) : 0);
	}
}
