#ifndef COMMON_TESTS_FORMAT_WRITERS_H
#define COMMON_TESTS_FORMAT_WRITERS_H

// Writers of the file formats the host reads, so the readers' tests build their inputs from
// readable descriptions instead of opaque byte dumps.

#include "common/archive.h"
#include "common/types.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace FormatWriters {

typedef std::vector<byte> Bytes;

Bytes toBytes(const std::string &s);
std::string toString(const Bytes &b);
// A copy of b with each field (its offset, its value) of width bytes (2 or 4) set, in the byte
// order given: a damaged copy of a file for a refusal's test.
struct Field {
	size_t at;
	uint32 value;
};
Bytes withFields(const Bytes &b, std::initializer_list<Field> fields, int width, bool bigEndian);
// Deterministic test data: text-like (compressible) or noise-like.
Bytes sampleText(uint32 size, uint32 seed);
Bytes sampleNoise(uint32 size, uint32 seed);

// Collects bits, least significant first into each byte (lsbFirst) or most significant first.
class BitWriter {
public:
	explicit BitWriter(bool lsbFirst) : _lsb(lsbFirst) {}
	void putBit(uint32 bit);
	// The low n bits of v: from bit 0 up (lsbFirst) or from bit n-1 down.
	void putBits(uint32 v, uint n);
	// Bits of a prefix code: its most significant bit first, whatever the byte bit order.
	void putCode(uint32 code, uint n, bool invert = false);
	Bytes finish(); // pads the last byte with zeros

private:
	bool _lsb;
	Bytes _out;
	uint _used = 0;
};

// ZIP files.
struct ZipMember {
	std::string name;
	Bytes data;
	bool deflate;
};
Bytes writeZip(const std::vector<ZipMember> &members);

// A "PP20" block packing `data`, made by a greedy matcher with the given offset widths.
Bytes packPowerPacker(const Bytes &data, const byte widths[4]);

// DCL-imploded data (ascii: literals coded; dictBits 4, 5 or 6), with a greedy matcher.
Bytes implodeDCL(const Bytes &data, bool ascii, uint dictBits);

// A Macintosh resource fork from (type, id, name, bytes) entries; an empty name means none.
struct MacResource {
	uint32 type;
	uint16 id;
	std::string name;
	Bytes data;
};
Bytes writeResourceFork(const std::vector<MacResource> &resources);
// An AppleDouble file (AppleSingle when a data fork is given) holding the resource fork and
// Finder type and creator.
Bytes writeAppleDouble(const Bytes &resFork, uint32 type, uint32 creator, const Bytes *dataFork = nullptr);

// An NE executable.
struct NESegmentDesc {
	Bytes data;     // empty: no bytes in the file
	uint16 flags;
};
struct NEResourceDesc {
	uint16 type;
	uint16 id;        // used when name is empty
	std::string name;
	Bytes data;
};
Bytes writeNE(const std::vector<NESegmentDesc> &segments, uint16 autoData, const std::vector<NEResourceDesc> &resources);

// An archive over named byte strings (names as given, looked up ignoring case).
class MemoryArchive : public Common::Archive {
public:
	void put(const std::string &name, const Bytes &data) { _files[lower(name)] = data; }
	bool hasFile(const Common::Path &path) const override;
	int listMembers(Common::ArchiveMemberList &list) const override;
	const Common::ArchiveMemberPtr getMember(const Common::Path &path) const override;
	Common::SeekableReadStream *createReadStreamForMember(const Common::Path &path) const override;

private:
	static std::string lower(std::string s);
	std::map<std::string, Bytes> _files;
};

} // End of namespace FormatWriters

#endif
