/*
 * Reads ZIP files from a seekable stream and serves their members as an Archive. readZipDirectory
 * turns the central directory into ZipEntry records whose positions are checked against the stream
 * and against each other; extractZipEntry later takes one such record to read, unpack and checksum
 * a member. ZipArchive keeps the stream and the records in lookup tables and unpacks a member anew
 * for each request, under a lock because reading moves the shared stream position. The
 * makeZipArchive overloads end in the one that takes a stream, which owns that stream from then
 * on, even when it fails.
 */
#include "common/compression/unzip.h"
#include "common/algorithm.h"
#include "common/compression/deflate.h"
#include "common/zip-archive.h"
#include "common/crc.h"
#include "common/file.h"
#include "common/hashmap.h"
#include "common/hash-str.h"
#include "common/memstream.h"
#include "common/mutex.h"
#include "common/ptr.h"
#include "common/textconsole.h"

#include <algorithm>

namespace Common {

namespace {

const uint32 kEndOfDirectorySig = 0x06054B50;
const uint32 kDirectoryEntrySig = 0x02014B50;
const uint32 kLocalHeaderSig = 0x04034B50;
// These sizes cover the fixed parts only; the names, extra fields and comments that follow are
// added from the lengths in each record.
const uint32 kEndOfDirectorySize = 22;
const uint32 kDirectoryEntrySize = 46;
const uint32 kLocalHeaderSize = 30;
// Deflate cannot expand data by more than about 1032 times; a directory that claims more lies.
const uint64 kMaxInflateRatio = 1032;

// A short read counts as a failure just like a failed seek, so callers never look at a partly
// filled buffer.
bool readExact(SeekableReadStream &s, int64 offset, byte *dst, uint32 n) {
	return s.seek(offset) && s.read(dst, n) == n;
}

} // End of anonymous namespace

// The entries are added while the directory is walked and are not removed when a later check
// fails, so the array means something only after a true result.
bool readZipDirectory(SeekableReadStream &stream, Array<ZipEntry> &entries, String &error) {
	entries.clear();
	int64 size = stream.size();
	// Positions are kept in 32 bits further on, so a stream of 4 GB or more is refused here.
	if (size < (int64)kEndOfDirectorySize || size > 0xFFFFFFFFLL) {
		error = "not a ZIP file (too small or too large)";
		return false;
	}
	// The end record lies within the last 22 + 65535 bytes (its comment is at most 65535).
	uint32 tailSize = (uint32)MIN<int64>(size, kEndOfDirectorySize + 0xFFFF);
	Array<byte> tail(tailSize);
	int64 tailStart = size - tailSize;
	if (!readExact(stream, tailStart, tail.data(), tailSize)) {
		error = "the ZIP file could not be read";
		return false;
	}
	int64 eocd = -1;
	// Searching backwards makes the last fitting record win. The signature may also turn up by
	// chance in a comment, so the record with its stated comment must fit in the tail: in a tail
	// of 100 bytes, a signature at 70 is accepted with a comment of up to 8 bytes (70 + 22 + 8 =
	// 100). Bytes after the comment are tolerated.
	for (int64 i = (int64)tailSize - kEndOfDirectorySize; i >= 0; i--) {
		if (READ_LE_UINT32(&tail[(uint32)i]) == kEndOfDirectorySig &&
		    i + kEndOfDirectorySize + READ_LE_UINT16(&tail[(uint32)i + 20]) <= tailSize) {
			eocd = i;
			break;
		}
	}
	if (eocd < 0) {
		error = "not a ZIP file (no end of directory record)";
		return false;
	}
	const byte *e = &tail[(uint32)eocd];
	uint16 diskNumber = READ_LE_UINT16(e + 4);
	uint16 directoryDisk = READ_LE_UINT16(e + 6);
	uint16 entriesHere = READ_LE_UINT16(e + 8);
	uint16 entryCount = READ_LE_UINT16(e + 10);
	uint32 dirSize = READ_LE_UINT32(e + 12);
	uint32 dirOffset = READ_LE_UINT32(e + 16);
	if (diskNumber != 0 || directoryDisk != 0 || entriesHere != entryCount) {
		error = "ZIP files in several parts are not supported";
		return false;
	}
	// All-ones values are the ZIP64 markers for "stored elsewhere", so they cannot be taken as
	// real counts or offsets.
	if (entryCount == 0xFFFF || dirSize == 0xFFFFFFFFu || dirOffset == 0xFFFFFFFFu) {
		error = "ZIP64 files are not supported";
		return false;
	}
	int64 eocdPos = tailStart + eocd;
	// Keeps dirPos below from becoming negative.
	if ((int64)dirSize > eocdPos) {
		error = "the ZIP directory is larger than the file";
		return false;
	}
	// Where the directory really is; the difference to the recorded offset is the size of
	// whatever precedes the ZIP data.
	int64 dirPos = eocdPos - dirSize;
	// With 1000 bytes in front of a ZIP that recorded its directory at 5000, the directory is
	// found at 6000 and shift is 1000; the same amount is later added to every local header
	// offset.
	int64 shift = dirPos - (int64)dirOffset;
	if (shift < 0) {
		error = "the ZIP directory offset lies beyond the directory";
		return false;
	}
	// An entry takes at least 46 bytes, so 10 entries need a directory of 460 or more. An
	// impossible count is caught before anything is allocated for it.
	if ((uint64)entryCount * kDirectoryEntrySize > dirSize) {
		error = "the ZIP directory is truncated";
		return false;
	}
	Array<byte> dir(dirSize);
	if (dirSize && !readExact(stream, dirPos, dir.data(), dirSize)) {
		error = "the ZIP directory could not be read";
		return false;
	}
	uint32 p = 0;
	for (uint32 i = 0; i < entryCount; i++) {
		if (p + kDirectoryEntrySize > dirSize || READ_LE_UINT32(&dir[p]) != kDirectoryEntrySig) {
			error = String::format("ZIP directory entry %u is damaged", i);
			return false;
		}
		const byte *d = &dir[p];
		ZipEntry entry;
		entry.flags = READ_LE_UINT16(d + 8);
		entry.method = READ_LE_UINT16(d + 10);
		entry.crc = READ_LE_UINT32(d + 16);
		entry.compressedSize = READ_LE_UINT32(d + 20);
		entry.uncompressedSize = READ_LE_UINT32(d + 24);
		uint32 nameLen = READ_LE_UINT16(d + 28);
		uint32 extraLen = READ_LE_UINT16(d + 30);
		uint32 commentLen = READ_LE_UINT16(d + 32);
		uint32 localOffset = READ_LE_UINT32(d + 42);
		// The step to the next entry varies: a name of 9 bytes, an extra field of 24 and no
		// comment give 46 + 9 + 24 = 79.
		uint32 entrySize = kDirectoryEntrySize + nameLen + extraLen + commentLen;
		if (p + entrySize > dirSize) {
			error = String::format("ZIP directory entry %u is truncated", i);
			return false;
		}
		if (entry.compressedSize == 0xFFFFFFFFu || entry.uncompressedSize == 0xFFFFFFFFu || localOffset == 0xFFFFFFFFu) {
			error = "ZIP64 files are not supported";
			return false;
		}
		entry.name = String((const char *)d + kDirectoryEntrySize, nameLen);
		uint64 localPos = (uint64)localOffset + (uint64)shift;
		// Summed in 64 bits so that large sizes cannot wrap. Passing this test also means localPos
		// lies below dirPos and so fits the 32-bit field it is stored in.
		if (localPos + kLocalHeaderSize + nameLen + (uint64)entry.compressedSize > (uint64)dirPos) {
			error = String::format("ZIP member '%s' lies outside the file", entry.name.c_str());
			return false;
		}
		entry.localHeaderOffset = (uint32)localPos;
		entries.push_back(entry);
		p += entrySize;
	}
	// Each member's header, name and data lie before the next member's header: a member over
	// another would read its bytes as another's, and many over one block would unpack it again
	// for each of them.
	Array<uint32> byOffset;
	// Indexes are sorted instead of the entries, which stay in directory order for the caller.
	for (uint32 i = 0; i < entries.size(); i++)
		byOffset.push_back(i);
	Common::sort(byOffset.begin(), byOffset.end(),
	             [&](uint32 a, uint32 b) { return entries[a].localHeaderOffset < entries[b].localHeaderOffset; });
	for (uint32 i = 0; i < byOffset.size(); i++) {
		ZipEntry &entry = entries[byOffset[i]];
		// The last member is bounded by the directory. A member at 0 with a name of 5 and 100
		// packed bytes reaches 30 + 5 + 100 = 135, so the next header must be at 135 or later. Two
		// entries with the same offset fail too, as the header alone takes 30 bytes.
		entry.end = i + 1 < byOffset.size() ? entries[byOffset[i + 1]].localHeaderOffset : (uint32)dirPos;
		if ((uint64)entry.localHeaderOffset + kLocalHeaderSize + entry.name.size() + entry.compressedSize > entry.end) {
			error = String::format("ZIP member '%s' lies over '%s'", entry.name.c_str(),
			                       i + 1 < byOffset.size() ? entries[byOffset[i + 1]].name.c_str() : "the directory");
			return false;
		}
	}
	return true;
}

byte *extractZipEntry(SeekableReadStream &stream, const ZipEntry &entry, String &error) {
	if (entry.flags & 1) {
		error = String::format("ZIP member '%s' is encrypted", entry.name.c_str());
		return nullptr;
	}
	if (entry.method != 0 && entry.method != 8) {
		error = String::format("ZIP member '%s' uses the unsupported method %u", entry.name.c_str(), entry.method);
		return nullptr;
	}
	// Stored data is copied as it is, so both sizes must agree or the memcpy below would read past
	// the packed bytes. For deflated data the limit stops a small member from asking for a huge
	// buffer: 100 packed bytes allow at most 100 * 1032 + 64 = 103264.
	if ((entry.method == 0 && entry.compressedSize != entry.uncompressedSize) ||
	    (entry.method == 8 && (uint64)entry.uncompressedSize > (uint64)entry.compressedSize * kMaxInflateRatio + 64)) {
		error = String::format("ZIP member '%s' has inconsistent sizes", entry.name.c_str());
		return nullptr;
	}
	byte header[kLocalHeaderSize];
	if (!readExact(stream, entry.localHeaderOffset, header, kLocalHeaderSize) || READ_LE_UINT32(header) != kLocalHeaderSig) {
		error = String::format("ZIP member '%s' has no local header", entry.name.c_str());
		return nullptr;
	}
	// The local header has its own name and extra lengths, which may differ from those in the
	// directory, so the data can only be located from here. A header at 1000 with lengths 9 and 28
	// puts the data at 1067.
	int64 dataPos = (int64)entry.localHeaderOffset + kLocalHeaderSize + READ_LE_UINT16(header + 26) + READ_LE_UINT16(header + 28);
	if (dataPos + (int64)entry.compressedSize > stream.size()) {
		error = String::format("ZIP member '%s' is truncated", entry.name.c_str());
		return nullptr;
	}
	// readZipDirectory could not count the local extra field; a long one may push the data into
	// the next member even though the directory looked consistent.
	if (dataPos + (int64)entry.compressedSize > (int64)entry.end) {
		error = String::format("ZIP member '%s' runs over the next member", entry.name.c_str());
		return nullptr;
	}
	Array<byte> packed(entry.compressedSize);
	if (entry.compressedSize && !readExact(stream, dataPos, packed.data(), entry.compressedSize)) {
		error = String::format("ZIP member '%s' could not be read", entry.name.c_str());
		return nullptr;
	}
	// malloc(0) may return null, which would look like a failure, so an empty member still gets
	// one byte.
	byte *out = (byte *)malloc(MAX<uint32>(entry.uncompressedSize, 1));
	if (!out) {
		error = String::format("ZIP member '%s' is too large", entry.name.c_str());
		return nullptr;
	}
	if (entry.method == 0) {
		if (entry.uncompressedSize)
			memcpy(out, packed.data(), entry.uncompressedSize);
	} else if (!inflateZlibHeaderless(out, entry.uncompressedSize, packed.data(), entry.compressedSize)) {
		free(out);
		error = String::format("ZIP member '%s' could not be inflated", entry.name.c_str());
		return nullptr;
	}
	// The checksum covers the unpacked bytes, so it also catches data that inflated without an
	// error but to the wrong content.
	if (CRC32::checksum(out, entry.uncompressedSize) != entry.crc) {
		free(out);
		error = String::format("ZIP member '%s' fails its checksum", entry.name.c_str());
		return nullptr;
	}
	return out;
}

namespace {

// The tables are filled in the constructor and only read afterwards, so the mutex has to guard
// nothing but the stream. Names are looked up without regard to case.
class ZipArchive : public Archive {
public:
	ZipArchive(SeekableReadStream *stream, const Array<ZipEntry> &entries, bool flatten) : _stream(stream) {
		for (const ZipEntry &e : entries) {
			String name = e.name;
			// The trailing slash is the only mark of a folder, so it must be tested before the
			// loop below strips it.
			bool isDir = !name.empty() && name.lastChar() == '/';
			while (!name.empty() && name.lastChar() == '/')
				name.deleteLastChar();
			if (name.empty())
				continue;
			if (isDir) {
				if (!flatten)
					_dirs[name] = true;
				continue;
			}
			// Flattening keeps the last component only: "data/gfx/a.bin" becomes "a.bin".
			if (flatten) {
				uint32 slash = name.findLastOf('/');
				if (slash != String::npos)
					name = String(name.c_str() + slash + 1);
			}
			// The first entry of a name wins. When flattened, "a/x.dat" and "b/X.DAT" are the same
			// name, and the second cannot be reached. Skipping it also keeps _order free of
			// duplicates.
			if (_members.contains(name))
				continue;
			_members[name] = e;
			_order.push_back(name);
		}
		// Every folder above a member exists, whether or not it has an entry of its own. Rather
		// than a copy of each folder's path (as many copies as a name has separators, which
		// grows with the square of its length), the members are kept sorted: the members below
		// a folder are one run of that order.
		if (!flatten) {
			_sorted.reserve(_order.size());
			for (uint32 i = 0; i < _order.size(); i++)
				_sorted.push_back(i);
			Common::sort(_sorted.begin(), _sorted.end(), [this](uint32 a, uint32 b) {
				return _order[a].compareToIgnoreCase(_order[b]) < 0;
			});
		}
	}

	bool hasFile(const Path &path) const override { return _members.contains(key(path)); }

	bool isPathDirectory(const Path &path) const override {
		const String k = key(path);
		if (_dirs.contains(k))
			return true;
		// The first member at or after "k/" is below k when any is.
		const String below = k + "/";
		// The comparison must match the constructor's sort or the search goes astray. For "gfx",
		// the search for "gfx/" passes "gfx.txt" ('.' sorts before '/') and stops at "gfx/a.bin",
		// which has the prefix. In a flattened archive _sorted is empty, so no folder is found.
		const auto first = std::lower_bound(_sorted.begin(), _sorted.end(), below, [this](uint32 i, const String &x) {
			return _order[i].compareToIgnoreCase(x) < 0;
		});
		return first != _sorted.end() && _order[*first].hasPrefixIgnoreCase(below);
	}

	int listMembers(ArchiveMemberList &list) const override {
		for (const String &name : _order)
			list.push_back(ArchiveMemberPtr(new GenericArchiveMember(Path(name), *this)));
		return (int)_order.size();
	}

	const ArchiveMemberPtr getMember(const Path &path) const override {
		String k = key(path);
		if (!_members.contains(k))
			return ArchiveMemberPtr();
		return ArchiveMemberPtr(new GenericArchiveMember(Path(k), *this));
	}

	SeekableReadStream *createReadStreamForMember(const Path &path) const override {
		String k = key(path);
		if (!_members.contains(k))
			return nullptr;
		const ZipEntry &e = _members.getVal(k);
		String err;
		byte *data;
		{
			// Seek and read belong together; two threads taking turns on the stream would read
			// from each other's position.
			StackLock lock(_mutex);
			data = extractZipEntry(*_stream, e, err);
		}
		const String &archiveName = _stream->getStreamName();
		const String memberName = archiveName.empty() ? k : archiveName + ": " + k;
		if (!data) {
			if (archiveName.empty())
				warning("ZIP archive: %s", err.c_str());
			else
				fileWarning(memberName, "%s", err.c_str());
			return nullptr;
		}
		// The new stream takes over the malloc'ed buffer, so it does not depend on the archive's
		// stream any more.
		MemoryReadStream *out = new MemoryReadStream(data, e.uncompressedSize, DisposeAfterUse::YES);
		out->setStreamName(memberName);
		return out;
	}

private:
	// Strips trailing slashes as the constructor does, so "gfx/" and "gfx" find the same entry.
	static String key(const Path &path) {
		String s = path.toString('/');
		while (!s.empty() && s.lastChar() == '/')
			s.deleteLastChar();
		return s;
	}

	ScopedPtr<SeekableReadStream> _stream;
	// Mutable because members are unpacked in a const method.
	mutable Mutex _mutex;
	HashMap<String, ZipEntry, IgnoreCase_Hash, IgnoreCase_EqualTo> _members;
	// Used as a set, holding just the folders with an entry of their own; the others are derived
	// from _sorted.
	HashMap<String, bool, IgnoreCase_Hash, IgnoreCase_EqualTo> _dirs;
	Array<String> _order;
	Array<uint32> _sorted; // indexes of _order, by name ignoring case (trees not flattened)
};

} // End of anonymous namespace

// Until release() hands the stream to the archive, the local pointer deletes it on every early
// return. A null stream gives null, which lets the FSNode overload pass its result on unchecked.
Archive *makeZipArchive(SeekableReadStream *stream, bool flattenTree) {
	ScopedPtr<SeekableReadStream> owned(stream);
	if (!owned)
		return nullptr;
	Array<ZipEntry> entries;
	String err;
	if (!readZipDirectory(*owned, entries, err)) {
		fileWarning(*owned, "makeZipArchive: %s", err.c_str());
		return nullptr;
	}
	return new ZipArchive(owned.release(), entries, flattenTree);
}

Archive *makeZipArchive(const Path &name, bool flattenTree) {
	ScopedPtr<File> f(new File());
	if (!f->open(name))
		return nullptr;
	return makeZipArchive(f.release(), flattenTree);
}

Archive *makeZipArchive(const FSNode &node, bool flattenTree) {
	return makeZipArchive(node.createReadStream(), flattenTree);
}

} // End of namespace Common
