/*
 * Finds the overlay of a 16-bit setup program by matching machine code, then walks its install
 * script to learn where the compressed bytes of each installed file lie. The program's code gives
 * the address of the overlay pointer, and the overlay's header gives the sizes of the script and
 * of a packed library, whose own code leads to the tables needed to step through the script.
 * Script, library and extra streams lie one after another, so each must be consumed exactly for
 * the next to be found; member offsets count from the end of the last. Members are inflated when
 * opened, from the one stream the archive owns.
 */
#include "selvarium/wise.h"

#include <string.h>

#include "common/compression/deflate.h"
#include "common/crc.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/hashmap.h"
#include "common/memstream.h"
#include "common/ne-exe.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/substream.h"
#include "common/textconsole.h"

namespace Selvarium {

namespace {

// Code patterns: a byte value at each position, -1 for any byte.
const int16 kOverlayPattern[30] = { 0xA1, -1,   -1,   0x8B, 0x16, -1,   -1,   0xA3, -1,   -1,
                                    0x89, 0x16, -1,   -1,   0xA3, -1,   -1,   0x89, 0x16, -1,
                                    -1,   0xFF, 0x36, -1,   -1,   0x52, 0x50, 0x6A, 0x00, 0x9A };
// The open positions 2, 8 and 24 each begin a 16-bit table offset that createWISEArchive reads
// from the match. The first entry of a pattern must be a real byte, as findCodePattern compares it
// without the test for -1.
const int16 kTablePattern[26] = { 0x8A, 0x87, -1,   -1,   0x8B, 0xC8, 0x8A, 0x87, -1,   -1,   0x2A, 0xE4, 0xF7,
                                  0x2E, -1,   -1,   0x8B, 0xF0, 0x2A, 0xED, 0x03, 0xF1, 0x8A, 0x87, -1,   -1 };

const uint32 kNumOpcodes = 32;
const uint32 kOverlayWords = 16;
// An instruction that installs a file holds its start and end at argument bytes 2 to 9.
const uint32 kInstallFileOpcode = 0;
const uint32 kMinInstallFileArguments = 11;
const char kMainFolder[] = "%MAINDIR%\\";

// Indexed by opcode: strings stored once, strings stored once per language, and the fixed bytes,
// the opcode itself included. A numBytes of 0 marks an opcode that is not valid.
struct OpcodeTables {
	byte numStrings[kNumOpcodes];
	byte numLocalized[kNumOpcodes];
	byte numBytes[kNumOpcodes];
};

// Offsets from the archive's base; the range takes in the CRC-32 that ends the compressed stream.
struct MemberRange {
	uint32 start, end;
};

typedef Common::HashMap<Common::Path, MemberRange, Common::Path::IgnoreCase_Hash, Common::Path::IgnoreCase_EqualTo> MemberTable;

// The first position at which the whole pattern lies inside the bytes, or -1.
int findCodePattern(const Common::Array<byte> &bytes, const int16 *pattern, uint32 length) {
	if (bytes.size() < length)
		return -1;
	for (uint32 at = 0; at + length <= bytes.size(); at++) {
		if (bytes[at] != pattern[0])
			continue;
		uint32 i = 1;
		while (i < length && (pattern[i] < 0 || bytes[at + i] == pattern[i]))
			i++;
		if (i == length)
			return (int)at;
	}
	return -1;
}

// Looks through the code segments in table order for the pattern; false when a segment cannot
// be read. `found` is -1 when no segment holds it.
bool searchCodeSegments(const Common::NEResources &ne, const int16 *pattern, uint32 length, int &found,
                        Common::Array<byte> &segment) {
	found = -1;
	const Common::Array<Common::NESegment> &segments = ne.getSegments();
	for (uint32 i = 0; i < segments.size(); i++) {
		if (segments[i].isData() || !segments[i].size)
			continue;
		Common::ScopedPtr<Common::SeekableReadStream> s(ne.getSegment(i));
		segment.resize(segments[i].size);
		if (!s || s->read(segment.data(), segment.size()) != segment.size()) {
			debug("WISE: NE segment: short read");
			return false;
		}
		found = findCodePattern(segment, pattern, length);
		// segment still holds the code that matched, so the caller can read operands out of it at
		// `found`.
		if (found >= 0)
			return true;
	}
	return true;
}

// The automatic data segment, or null when the program names none.
const Common::NESegment *autoDataSegment(const Common::NEResources &ne) {
	// The index counts from 1, with 0 for none: index 3 is getSegments()[2].
	const uint16 index = ne.getAutoDataSegment();
	if (index == 0 || index > ne.getSegments().size())
		return nullptr;
	return &ne.getSegments()[index - 1];
}

// Takes inflated bytes up to a limit, keeping them or only their CRC-32; a write past the limit
// takes nothing, which ends the inflating.
class InflateSink : public Common::WriteStream {
public:
	InflateSink(Common::Array<byte> &bytes, uint32 limit, bool keep) : _bytes(bytes), _limit(limit), _keep(keep) {}

	uint32 write(const void *dataPtr, uint32 dataSize) override {
		// _count never exceeds _limit, so the subtraction cannot wrap, as adding dataSize to
		// _count could. With limit 100 and 90 bytes taken, a write of 10 passes and one of 11 is
		// refused whole.
		if (dataSize > _limit - _count) {
			_tooLarge = true;
			return 0;
		}
		const byte *data = (const byte *)dataPtr;
		_crc = Common::CRC32::update(_crc, data, dataSize);
		if (_keep)
			_bytes.insert(_bytes.end(), data, data + dataSize);
		_count += dataSize;
		return dataSize;
	}
	int64 pos() const override {
		return _count;
	}
	bool err() const override {
		return _tooLarge;
	}

	uint32 count() const {
		return _count;
	}
	uint32 crc() const {
		return _crc;
	}
	bool tooLarge() const {
		return _tooLarge;
	}

private:
	Common::Array<byte> &_bytes;
	const uint32 _limit;
	const bool _keep;
	uint32 _count = 0, _crc = 0;
	bool _tooLarge = false;
};

// Inflates the stream just to check its CRC, dropping the bytes, and leaves the position right
// after it. A fault is fatal here.
void skipCompressedStream(Common::SeekableReadStream &stream, uint32 size) {
	debug("skipping compressed stream %u bytes", size);
	Common::Array<byte> none;
	if (const char *fault = tryInflateWithCrc(stream, size, none, kMaxInstalledFile, false))
		error("%s%s", stream.streamPrefix().c_str(), fault);
	debug("skipped %u bytes", (uint32)size);
}

// Walks the install script and collects the files it installs into the main folder.
void readInstallScript(const Common::Array<byte> &script, const OpcodeTables &tables, MemberTable &members,
                       const Common::String &prefix) {
	Common::MemoryReadStream s(script.data(), script.size());
	s.seek(17);
	for (int i = 0; i < 4; i++)
		s.readString();
	s.skip(6);
	const uint32 languages = s.readByte();
	if (languages == 0 || languages > 127)
		error("%sinvalid number of languages (%u)", prefix.c_str(), languages);
	// One language gives 7 + 44 = 51 strings, three give 14 + 132 = 146.
	const uint32 texts = (languages < 2 ? 7 : 2 * (languages + 4)) + 44 * languages;
	for (uint32 i = 0; i < texts; i++)
		s.readString();

	// Nothing marks where an instruction begins, so each must be consumed to its last byte,
	// whether it is of use or not; otherwise argument bytes would be taken for opcodes.
	while (s.pos() < s.size()) {
		const uint32 op = s.readByte();
		if (op >= kNumOpcodes || tables.numBytes[op] == 0)
			error("%sinvalid opcode", prefix.c_str());
		Common::Array<byte> args(tables.numBytes[op] - 1u);
		if (args.size())
			s.read(args.data(), args.size());
		if (op == kInstallFileOpcode && args.size() < kMinInstallFileArguments)
			error("%sinvalid opcode 0 with %u argument bytes", prefix.c_str(), args.size());
		// With 1 plain string, 2 localized ones and 3 languages, 7 strings follow the fixed bytes.
		const uint32 count = tables.numStrings[op] + languages * tables.numLocalized[op];
		Common::String destination;
		for (uint32 i = 0; i < count; i++) {
			Common::String text = s.readString();
			if (i == 0)
				destination = text;
		}
		// Opcode 6 carries 12 more bytes for each language after the first: 24 for three
		// languages.
		if (op == 6)
			s.skip(12 * (languages - 1));
		if (op != kInstallFileOpcode)
			continue;
		const uint32 folder = sizeof(kMainFolder) - 1;
		// Files bound for other folders are left out. By now their arguments and strings have been
		// read, so the walk stays in step.
		if (destination.size() < folder || !Common::String(destination.c_str(), folder).equalsIgnoreCase(kMainFolder))
			continue;
		MemberRange range = { READ_LE_UINT32(&args[2]), READ_LE_UINT32(&args[6]) };
		Common::String member(destination.c_str() + folder);
		debug("adding entry %s %08x %08x", member.c_str(), range.start, range.end);
		// A later instruction for the same path, compared without case, replaces the earlier
		// range.
		members.setVal(Common::Path(member, '\\'), range);
	}
}

class WiseArchive : public Common::Archive {
public:
	WiseArchive(Common::SeekableReadStream *stream, int64 base, MemberTable &members)
		: _stream(stream), _base(base), _members(std::move(members)) {}

	bool hasFile(const Common::Path &path) const override {
		return _members.contains(path);
	}

	int listMembers(Common::ArchiveMemberList &list) const override {
		int n = 0;
		for (const auto &m : _members) {
			list.push_back(getMember(m.first));
			n++;
		}
		return n;
	}

	const Common::ArchiveMemberPtr getMember(const Common::Path &path) const override {
		return Common::ArchiveMemberPtr(new Common::GenericArchiveMember(path, *this));
	}

	Common::SeekableReadStream *createReadStreamForMember(const Common::Path &path) const override {
		auto it = _members.find(path);
		if (it == _members.end())
			return nullptr;
		// Messages about a member name the installer and the member.
		const Common::String name = _stream->getStreamName().empty() ? Common::String()
		                                                              : _stream->getStreamName() + ": " + path.toString('\\');
		_stream->seek(_base + it->second.start);
		// The size is worked out in 64 bits: a range from 100 to 90 gives -10, which is refused as
		// too short, where 32 bits would wrap to a huge size.
		Common::Array<byte> bytes;
		// A damaged member is warned of once and is missing: the game goes on as without it.
		if (const char *fault = tryInflateWithCrc(*_stream, (int64)it->second.end - it->second.start, bytes)) {
			Common::fileWarning(name, "%s", fault);
			return nullptr;
		}
		// The returned stream frees its buffer with free(), so the bytes move from the array to
		// malloc'd memory. An empty member asks for 1 byte, so that null can only mean a failed
		// allocation.
		byte *copy = (byte *)malloc(bytes.size() ? bytes.size() : 1);
		if (!copy) {
			Common::fileWarning(name, "cannot allocate %u bytes", bytes.size());
			return nullptr;
		}
		if (bytes.size())
			memcpy(copy, bytes.data(), bytes.size());
		Common::MemoryReadStream *out = new Common::MemoryReadStream(copy, bytes.size(), DisposeAfterUse::YES);
		out->setStreamName(name);
		return out;
	}

	char getPathSeparator() const override {
		return '\\';
	}

private:
	Common::ScopedPtr<Common::SeekableReadStream> _stream;
	int64 _base;
	MemberTable _members;
};

} // End of anonymous namespace

// createWISEArchive compares this by pointer, not by text, so tryInflateWithCrc has to return this
// very constant.
const char *const kInflatedTooLarge = "compressed stream inflates to more bytes than it may";

const char *tryInflateWithCrc(Common::SeekableReadStream &stream, int64 size, Common::Array<byte> &bytes, uint32 limit,
                              bool keep) {
	bytes.clear();
	if (size <= 4)
		return "compressed stream can't be shorted than 4 bytes";
	debug("inflating %u bytes of compressed data", (uint32)size);
	const int64 start = stream.pos();
	// The substream takes 32-bit positions, so the end of the data has to fit in them.
	if (start < 0 || start + size > 0xFFFFFFFFLL)
		return "inflateZlibHeaderless failed";
	Common::SeekableSubReadStream packed(&stream, (uint32)start, (uint32)(start + size - 4));
	InflateSink out(bytes, limit, keep);
	if (!Common::inflateZlibHeaderless(&out, &packed)) {
		bytes.clear();
		return out.tooLarge() ? kInflatedTooLarge : "inflateZlibHeaderless failed";
	}
	// The inflater need not stop exactly at the end of its input, so the position is set to the
	// CRC explicitly. Reading it leaves the stream at start + size, where the next one begins.
	stream.seek(start + size - 4);
	const uint32 crc = stream.readUint32LE();
	if (stream.eos() || out.crc() != crc) {
		bytes.clear();
		return "CRC mismatch";
	}
	return nullptr;
}

Common::Array<byte> inflateWithCrc(Common::SeekableReadStream &stream, int64 size, uint32 limit) {
	Common::Array<byte> bytes;
	if (const char *fault = tryInflateWithCrc(stream, size, bytes, limit))
		error("%s%s", stream.streamPrefix().c_str(), fault);
	return bytes;
}

Common::Archive *createWISEArchive(Common::SeekableReadStream *stream) {
	// Owned from the start, so the early returns below free the stream; release() at the end hands
	// it to the archive.
	Common::ScopedPtr<Common::SeekableReadStream> owned(stream);
	if (!stream)
		return nullptr;
	Common::NEResources exe;
	if (!exe.loadFromEXE(stream)) {
		debug("WISE: failed to load NE EXE");
		return nullptr;
	}
	const Common::NESegment *data = autoDataSegment(exe);
	if (!data) {
		debug("WISE: NE: no auto segment index");
		return nullptr;
	}

	int at;
	Common::Array<byte> segment;
	if (!searchCodeSegments(exe, kOverlayPattern, ARRAYSIZE(kOverlayPattern), at, segment))
		return nullptr;
	if (at < 0) {
		debug("WISE: overlay offset wasn't found");
		return nullptr;
	}
	const uint16 address = READ_LE_UINT16(&segment[at + 1]);
	// The two matched loads fetch the halves of one 32-bit pointer, so the second address must be
	// 2 above the first, as 0x1236 is above 0x1234.
	if (READ_LE_UINT16(&segment[at + 5]) != (uint16)(address + 2)) {
		debug("WISE: non-contiguous overlay pointer");
		return nullptr;
	}
	stream->seek((int64)data->offset + address);
	const uint32 overlay = stream->readUint32LE();
	debug("found overlay at %08lx", (unsigned long)overlay);

	stream->seek(overlay);
	uint32 header[kOverlayWords];
	for (uint32 &word : header)
		word = stream->readUint32LE();
	debug("flags: %08x, eof: %08x", header[0], header[15]);
	// The header's last word must equal the size of the whole file, so a file cut short or added
	// to is turned away here.
	if ((int64)header[15] != stream->size()) {
		debug("WISE: invalid overlay header - EOF does not match stream size");
		return nullptr;
	}

	debug("script %u/%u", header[7], header[6]);
	// The script is inflated only as far as its size in the header.
	Common::Array<byte> script;
	const char *fault = tryInflateWithCrc(*stream, header[7], script, header[6]);
	// A script larger than the header says means the program is not accepted and null is returned,
	// as for one that is too small. Other faults, such as a CRC mismatch, are fatal.
	if (fault && fault != kInflatedTooLarge)
		error("%s%s", stream->streamPrefix().c_str(), fault);
	if (fault || script.size() != header[6]) {
		debug("WISE: script uncompressed size does not match header");
		return nullptr;
	}

	debug("packed dll at %08x, size: %u", (uint32)stream->pos(), header[8]);
	const Common::Array<byte> dllBytes = inflateWithCrc(*stream, header[8], kMaxInstallerLibrary);
	Common::NEResources dll;
	if (!dll.loadFromMemory(dllBytes.data(), dllBytes.size())) {
		debug("WISE: can't load NE overlay DLL");
		return nullptr;
	}
	const Common::NESegment *dllData = autoDataSegment(dll);
	if (!dllData) {
		debug("WISE: DLL: no auto segment index");
		return nullptr;
	}
	if (!searchCodeSegments(dll, kTablePattern, ARRAYSIZE(kTablePattern), at, segment))
		return nullptr;
	if (at < 0) {
		// Without the tables the script cannot be walked: this is not an installer we know.
		debug("WISE: instruction tables weren't found");
		return nullptr;
	}
	debug("instruction tables at %08lx", (unsigned long)at);
	const uint16 offsets[3] = { READ_LE_UINT16(&segment[at + 2]), READ_LE_UINT16(&segment[at + 8]),
	                            READ_LE_UINT16(&segment[at + 24]) };
	debug("tables at: %06x %06x %06x", offsets[0], offsets[1], offsets[2]);
	OpcodeTables tables;
	byte *const tableOf[3] = { tables.numStrings, tables.numLocalized, tables.numBytes };
	// getSegment counts from 0. The index cannot be 0 here, since autoDataSegment found a segment
	// above.
	Common::ScopedPtr<Common::SeekableReadStream> dataBytes(dll.getSegment(dll.getAutoDataSegment() - 1u));
	for (int i = 0; i < 3; i++) {
		// Bytes past the data segment read as 0: those opcodes are then invalid.
		memset(tableOf[i], 0, kNumOpcodes);
		if (dataBytes && dataBytes->seek(offsets[i]))
			dataBytes->read(tableOf[i], kNumOpcodes);
	}

	// The extra streams, as the flags and sizes say, in word order.
	const bool present[5] = { (header[0] & 0x10) != 0, (header[0] & 0x8000) != 0, (header[0] & 0x20000) != 0,
	                          header[12] != 0, header[13] != 0 };
	// Words 9 to 13 hold the sizes. The first three streams are announced by flags, the last two
	// by a size other than 0. Skipping one too many or too few would shift base and with it each
	// member's position.
	for (int i = 0; i < 5; i++)
		if (present[i])
			skipCompressedStream(*stream, header[9 + i]);

	const int64 base = stream->pos();
	debug("base stream offset: %08x", (uint32)base);
	MemberTable members;
	readInstallScript(script, tables, members, stream->streamPrefix());
	return new WiseArchive(owned.release(), base, members);
}

} // End of namespace Selvarium
