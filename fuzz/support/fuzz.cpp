/*
 * Holds the helpers the targets share and the two entry points libFuzzer calls.
 * LLVMFuzzerInitialize either writes the seeds, with mutants on request, and exits, or runs the
 * target's prepare and returns so that fuzzing starts. LLVMFuzzerTestOneInput then passes an input
 * to the target's fuzzOne, which can split it with choose and hand its results to keep.
 */
#include "fuzz.h"
#include "mutants.h"

#include "common/memstream.h"
#include "common/textconsole.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace Fuzz {

void Seeds::add(const std::string &name, const Bytes &bytes) {
	const std::string path = _dir + "/" + name;
	FILE *f = fopen(path.c_str(), "wb");
	if (!f || (bytes.size() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())) {
		fprintf(stderr, "cannot write the seed %s\n", path.c_str());
		_failed = true;
	}
	// Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
	if (f && fclose(f) != 0)
		_failed = true;
	// A seed that failed is counted too, so the caller has to test failed() as well as count().
	_count++;
}

void Seeds::add(const std::string &name, const Common::Array<byte> &bytes) {
	add(name, Bytes(bytes.begin(), bytes.end()));
}

void Seeds::add(const std::string &name, const std::string &bytes) {
	add(name, Bytes(bytes.begin(), bytes.end()));
}

ByteWriter &ByteWriter::u8(uint32 v) {
	_b.push_back((byte)v);
	return *this;
}

ByteWriter &ByteWriter::le16(uint32 v) {
	return u8(v).u8(v >> 8);
}

// The halves go out low first and u8 drops the higher bits: 0x11223344 becomes 44 33 22 11.
ByteWriter &ByteWriter::le32(uint32 v) {
	return le16(v).le16(v >> 16);
}

ByteWriter &ByteWriter::be16(uint32 v) {
	return u8(v >> 8).u8(v);
}

ByteWriter &ByteWriter::be32(uint32 v) {
	return be16(v >> 16).be16(v);
}

ByteWriter &ByteWriter::raw(const Bytes &b) {
	_b.insert(_b.end(), b.begin(), b.end());
	return *this;
}

// Overwrites bytes already written and does not grow the buffer, so offset + 4 must not exceed
// size().
void ByteWriter::patchLE32(size_t offset, uint32 v) {
	for (int i = 0; i < 4; i++)
		_b[offset + i] = (byte)(v >> (8 * i));
}

void ByteWriter::patchBE32(size_t offset, uint32 v) {
	for (int i = 0; i < 4; i++)
		_b[offset + i] = (byte)(v >> (24 - 8 * i));
}

// Being volatile, it must really be read and written, which keeps the computation of each value
// alive.
static volatile uint32 g_kept;

void keep(uint32 value) {
	g_kept = g_kept + value;
}

Common::SeekableReadStream *memoryStream(const byte *data, size_t size) {
	return new Common::MemoryReadStream(data, (uint32)size);
}

// rest points into data and is not a copy; an empty input gives choice 0 without reading data[0].
Choice choose(const byte *data, size_t size) {
	if (!size)
		return Choice{ 0, data, 0 };
	return Choice{ data[0], data + 1, size - 1 };
}

Bytes chosen(uint8 choice, const Bytes &bytes) {
	Bytes out;
	out.push_back(choice);
	out.insert(out.end(), bytes.begin(), bytes.end());
	return out;
}

Bytes chosen(uint8 choice, const Common::String &bytes) {
	return chosen(choice, Bytes(bytes.c_str(), bytes.c_str() + bytes.size()));
}

Bytes chosen(uint8 choice, const Common::Array<byte> &bytes) {
	return chosen(choice, Bytes(bytes.begin(), bytes.end()));
}

} // End of namespace Fuzz

// TAVRINO_FUZZ_SEEDS=DIR writes the seeds to DIR and exits. With TAVRINO_FUZZ_MUTANTS=DIR2 too,
// it then writes TAVRINO_FUZZ_MUTANT_COUNT inputs made from them (random seed
// TAVRINO_FUZZ_MUTANT_SEED, dictionary TAVRINO_FUZZ_DICT) to DIR2.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	Common::setQuietWarnings(true);
	if (const char *dir = getenv("TAVRINO_FUZZ_SEEDS")) {
		mkdir(dir, 0777);
		Fuzz::Seeds seeds(dir);
		Fuzz::writeSeeds(seeds);
		printf("%d seeds written to %s\n", seeds.count(), dir);
		if (seeds.failed() || !seeds.count())
			exit(1);
		if (const char *mutants = getenv("TAVRINO_FUZZ_MUTANTS")) {
			mkdir(mutants, 0777);
			const char *count = getenv("TAVRINO_FUZZ_MUTANT_COUNT");
			const char *seed = getenv("TAVRINO_FUZZ_MUTANT_SEED");
			const char *dict = getenv("TAVRINO_FUZZ_DICT");
			std::string name = *argc > 0 ? (*argv)[0] : "";
			// Leaves the program's own name, which goes into the mutants' random numbers: out/vr
			// gives vr. Without a slash, npos + 1 wraps to 0 and the whole name stays.
			name = name.substr(name.find_last_of('/') + 1);
			if (!Fuzz::writeMutants(dir, mutants, dict ? dict : "", name, count ? (uint32)strtoul(count, nullptr, 10) : 0,
			                        seed ? strtoull(seed, nullptr, 10) : 1))
				exit(1);
		}
		exit(0);
	}
	// A weak function has a null address in a target that does not define it.
	if (Fuzz::prepare)
		Fuzz::prepare();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// Only FatalError is caught; another exception leaves this function and ends the process as a
	// finding.
	try {
		Fuzz::fuzzOne(data, size);
	} catch (const Common::FatalError &) {
		// error() refused the input: the host reports it and stops the engine.
	}
	return 0;
}
