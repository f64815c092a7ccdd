#ifndef FUZZ_SUPPORT_FUZZ_H
#define FUZZ_SUPPORT_FUZZ_H

// What every fuzz target is made of. A target's source defines the two functions below:
//
//   void Fuzz::writeSeeds(Fuzz::Seeds &seeds) { seeds.add("plain", SomeWriter::write(...)); }
//   void Fuzz::fuzzOne(const byte *data, size_t size) { ...read the bytes... }
//
// The seeds are written by the same fixture builders the readers' tests use, when the target is
// started with TAVRINO_FUZZ_SEEDS=DIR (scripts/fuzz does this at the start of every run), so the
// repository holds no binary inputs. Warnings are kept off the console while fuzzing; a fatal
// error() is a controlled refusal of the input and ends that input only.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Common {
class SeekableReadStream;
}

namespace Fuzz {

typedef std::vector<byte> Bytes;

class Seeds {
public:
	explicit Seeds(const std::string &dir) : _dir(dir) {}
	void add(const std::string &name, const Bytes &bytes);
	void add(const std::string &name, const Common::Array<byte> &bytes);
	void add(const std::string &name, const std::string &bytes);
	void add(const std::string &name, const Common::String &bytes) { add(name, std::string(bytes.c_str(), bytes.size())); }
	int count() const { return _count; }
	bool failed() const { return _failed; }

private:
	std::string _dir;
	int _count = 0;
	bool _failed = false;
};

// Defined by each target.
void writeSeeds(Seeds &seeds);
void fuzzOne(const byte *data, size_t size);
// Defined by a target that builds something every input shares (a whole-engine target's game):
// called once before the first input, so that this work is not timed as part of one.
void prepare() __attribute__((weak));

// Builds the seeds of formats whose fixture writers live inside their tests.
class ByteWriter {
public:
	ByteWriter &u8(uint32 v);
	ByteWriter &le16(uint32 v);
	ByteWriter &le32(uint32 v);
	ByteWriter &be16(uint32 v);
	ByteWriter &be32(uint32 v);
	ByteWriter &tag(const char *fourCC) { return raw(std::string(fourCC, 4)); }
	ByteWriter &raw(const std::string &s) { return raw(Bytes(s.begin(), s.end())); }
	ByteWriter &raw(const Bytes &b);
	ByteWriter &fill(size_t n, byte value) { return raw(Bytes(n, value)); }
	// Writes v little-endian (or big-endian) over 4 bytes at offset.
	void patchLE32(size_t offset, uint32 v);
	void patchBE32(size_t offset, uint32 v);
	size_t size() const { return _b.size(); }
	const Bytes &bytes() const { return _b; }

private:
	Bytes _b;
};

// Keeps a value the optimiser would otherwise drop with the reads that made it.
void keep(uint32 value);

// A stream over the bytes (they must outlive it).
Common::SeekableReadStream *memoryStream(const byte *data, size_t size);

// Splits an input into a leading choice byte and the rest.
struct Choice {
	uint8 value;
	const byte *rest;
	size_t restSize;
};
Choice choose(const byte *data, size_t size);
// The seed of a choosing target: the choice byte followed by the bytes.
Bytes chosen(uint8 choice, const Bytes &bytes);
Bytes chosen(uint8 choice, const Common::Array<byte> &bytes);
Bytes chosen(uint8 choice, const Common::String &bytes);

} // End of namespace Fuzz

#endif
