/*
 * Presents a pair of disc files, an index of fixed-size records and a data file, as a host archive
 * whose members open as seekable streams. open() reads the whole index into a map and keeps the
 * data file open; look-ups by path then need the map alone. A packed member is read and unpacked
 * into memory when it is opened, while a stored one reads the data file as its stream is used.
 * Streams of stored members borrow the data file object, so they must not be used after close() or
 * another open().
 */
#include "quorvaine/archive.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/substream.h"
#include "common/textconsole.h"

#include <new>
#include <stdlib.h>

namespace Quorvaine {

// The slashes are converted first because the later tests look for forward ones. ".\D:\ART\A.PIC"
// becomes "./D:/ART/A.PIC", then "D:/ART/A.PIC", then "ART/A.PIC".
Common::String normalizeQuorvaineResourcePath(const Common::String &path) {
	Common::String result = path;
	result.replace('\\', '/');
	while (result.hasPrefix("./"))
		result.erase(0, 2);
	// The size test keeps index 2 inside the string. "D:ART" has no slash after the colon and
	// stays as it is.
	if (result.size() > 2 && result[1] == ':' && result[2] == '/')
		result.erase(0, 3);
	uint32 slashes = 0;
	while (slashes < result.size() && result[slashes] == '/')
		slashes++;
	if (slashes)
		result.erase(0, slashes);
	return result;
}

// The bytes 03 41 42 43 82 20 give five bytes: control 3 copies "ABC", then 0x82 (130) writes 130
// - 128 = 2 spaces.
uint32 unpackXFileRle(const byte *in, uint32 inSize, byte *out, uint32 outSize) {
	uint32 inPos = 0;
	uint32 outPos = 0;
	while (inPos < inSize && outPos < outSize) {
		const byte control = in[inPos++];
		if (control > 128) {
			// A run control as the last input byte has no fill byte; stopping here leaves the
			// result short, which the caller detects.
			if (inPos >= inSize)
				break;
			const byte fill = in[inPos++];
			uint32 count = MIN<uint32>(control - 128u, outSize - outPos);
			memset(out + outPos, fill, count);
			outPos += count;
		} else {
			// Clipped to what is left on both sides: control 10 with 4 input bytes and 6 output
			// bytes left copies 4. Control 0 copies nothing, but its own byte is consumed, so the
			// loop still advances.
			uint32 count = MIN<uint32>(control, MIN<uint32>(inSize - inPos, outSize - outPos));
			memcpy(out + outPos, in + inPos, count);
			inPos += count;
			outPos += count;
		}
	}
	return outPos;
}

XFileArchive::XFileArchive() {
}

XFileArchive::~XFileArchive() {
	close();
}

// Leaves _problem alone, so that open() can record a reason and then close without losing it.
void XFileArchive::close() {
	Common::StackLock lock(_streamMutex);
	_indexPath.clear();
	_dataPath.clear();
	_dataFile.reset();
	_members.clear();
}

bool XFileArchive::open(const Common::String &indexPath, const Common::String &dataPath) {
	close();
	_problem.clear();

	Common::ScopedPtr<Common::SeekableReadStream> index(SearchMan.createReadStreamForMember(Common::Path(indexPath, '/')));
	if (!index) {
		debugC(1, kDebugArchives, "Quorvaine: missing archive index %s", indexPath.c_str());
		_problem = indexPath + " cannot be read";
		return false;
	}

	_dataPath = Common::Path(dataPath, '/');
	if (!SearchMan.hasFile(_dataPath)) {
		debugC(1, kDebugArchives, "Quorvaine: missing archive data %s", dataPath.c_str());
		_problem = dataPath + " is missing";
		close();
		return false;
	}
	_dataFile.reset(new Common::File());
	if (!_dataFile->open(_dataPath)) {
		debugC(1, kDebugArchives, "Quorvaine: unable to open archive data %s", dataPath.c_str());
		_problem = dataPath + " cannot be read";
		close();
		return false;
	}

	_indexPath = indexPath;
	const int64 indexSize = index->size();
	// The division drops a partial record at the end: 300 bytes give 2 records and the last 4
	// bytes are ignored.
	const uint32 recordCount = indexSize > 0 ? (uint32)(indexSize / kXFileIndexRecordSize) : 0;
	byte record[kXFileIndexRecordSize];
	for (uint32 n = 0; n < recordCount; n++) {
		// The size said the record is there; a stream that cannot deliver it is damaged.
		if (index->read(record, kXFileIndexRecordSize) != kXFileIndexRecordSize || READ_BE_UINT32(record) != kXFileSignature) {
			Common::fileWarning(indexPath, "record %u of %u is no archive record; the archive is not used", n, recordCount);
			_problem = Common::String::format("%s: its record %u of %u is no archive record", indexPath.c_str(), n, recordCount);
			close();
			return false;
		}
		// A name that fills all 128 bytes has no terminator, so the scan is bounded and the string
		// is built with an explicit length.
		uint32 nameLength = 0;
		while (nameLength < kXFileNameSize && record[4 + nameLength] != 0)
			nameLength++;
		const Common::String name((const char *)record + 4, nameLength);

		Entry entry;
		entry.offset = READ_LE_UINT32(record + 132);
		entry.storedSize = READ_LE_UINT32(record + 136);
		entry.packed = READ_LE_UINT32(record + 140);
		entry.unpackedSize = READ_LE_UINT32(record + 144);

		const Common::String key = normalizeQuorvaineResourcePath(name);
		// A name made only of removed parts, such as "./", has no key to be found under.
		if (key.empty())
			continue;
		_members.setVal(Common::Path(key, '/'), entry);
	}

	debugC(1, kDebugArchives, "Quorvaine: indexed %u members from %s", _members.size(), indexPath.c_str());
	if (_members.empty() && _problem.empty())
		_problem = indexPath + " holds no archive record";
	return !_members.empty();
}

// The path is looked up as given; only the index names went through
// normalizeQuorvaineResourcePath.
bool XFileArchive::hasFile(const Common::Path &path) const {
	return _members.contains(path);
}

int XFileArchive::listMembers(Common::ArchiveMemberList &list) const {
	// Appends to the list without clearing it; the result counts this archive's members, not the
	// list's length.
	for (EntryMap::const_iterator it = _members.begin(); it != _members.end(); ++it)
		list.push_back(getMember(it->first));
	return (int)_members.size();
}

const Common::ArchiveMemberPtr XFileArchive::getMember(const Common::Path &path) const {
	if (!_members.contains(path))
		return Common::ArchiveMemberPtr();
	return Common::ArchiveMemberPtr(new Common::GenericArchiveMember(path, *this));
}

Common::SeekableReadStream *XFileArchive::createReadStreamForMember(const Common::Path &path) const {
	EntryMap::const_iterator it = _members.find(path);
	if (it == _members.end())
		return nullptr;
	const Entry &entry = it->second;
	const Common::String member = _indexPath + ": " + path.toString('/');
	Common::SeekableReadStream *stream = entry.packed ? openPackedEntry(entry) : openStoredEntry(entry);
	if (!stream) {
		// The bytes come from the data file: it is named too, since damage there shows here.
		const Common::String data = _dataPath.toString('/');
		// The opener returns null without a reason, so the range test is repeated here to choose
		// the message: a packed entry that fits must have failed later, in its size limit, reading
		// or unpacking.
		if (entry.packed && entryFitsData(entry))
			Common::fileWarning(member, "its %u packed bytes at %u in %s do not unpack to its %u bytes", entry.storedSize,
			                    entry.offset, data.c_str(), entry.unpackedSize);
		else
			Common::fileWarning(member, "its record (at %u, %u bytes stored%s) does not fit the archive's data %s",
			                    entry.offset, entry.storedSize,
			                    entry.packed ? Common::String::format(", %u unpacked", entry.unpackedSize).c_str() : "",
			                    data.c_str());
		return nullptr;
	}
	// A member that reads but does not decode is damaged in the data file, which is named too.
	stream->setStreamName(member + ", stored in " + _dataPath.toString('/'));
	return stream;
}

bool XFileArchive::entryFitsData(const Entry &entry) const {
	Common::StackLock lock(_streamMutex);
	if (!_dataFile)
		return false;
	// The sum is taken in 64 bits: offset 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 bits and
	// seem to fit.
	const int64 dataSize = _dataFile->size();
	return dataSize >= 0 && (uint64)entry.offset + entry.storedSize <= (uint64)dataSize;
}

Common::SeekableReadStream *XFileArchive::openStoredEntry(const Entry &entry) const {
	if (!entryFitsData(entry))
		return nullptr;
	return new Common::SafeMutexedSeekableSubReadStream(_dataFile.get(), entry.offset, entry.offset + entry.storedSize,
	                                                    DisposeAfterUse::NO, _streamMutex);
}

Common::SeekableReadStream *XFileArchive::openPackedEntry(const Entry &entry) const {
	// Every two input bytes give at most 127 output bytes, so an unpacked size beyond that is a
	// damaged record; checking it (and the stored bytes against the data file) first keeps a
	// bad index from sizing the buffers.
	if (!entryFitsData(entry))
		return nullptr;
	// Four stored bytes allow 2 * 127 + 127 = 381 bytes here, a little more than they can yield;
	// the exact check is the comparison after unpacking.
	if ((uint64)entry.unpackedSize > ((uint64)entry.storedSize / 2) * 127 + 127)
		return nullptr;

	Common::ScopedPtr<byte, Common::FreeDeleter> input(entry.storedSize ? (byte *)malloc(entry.storedSize) : nullptr);
	if (entry.storedSize && !input)
		throw std::bad_alloc();
	{
		// The stream lives only for this block, and the unpacking afterwards works on the private
		// copy without the data file.
		Common::SafeMutexedSeekableSubReadStream sub(_dataFile.get(), entry.offset, entry.offset + entry.storedSize,
		                                             DisposeAfterUse::NO, _streamMutex);
		if (entry.storedSize && sub.read(input.get(), entry.storedSize) != entry.storedSize)
			return nullptr;
	}

	// malloc may return null for size 0, which would pass for a lack of memory, so an empty member
	// asks for one byte. The buffer must come from malloc because the memory stream releases it
	// with free.
	Common::ScopedPtr<byte, Common::FreeDeleter> output((byte *)malloc(entry.unpackedSize ? entry.unpackedSize : 1));
	if (!output)
		throw std::bad_alloc();
	const uint32 produced = unpackXFileRle(input.get(), entry.storedSize, output.get(), entry.unpackedSize);
	input.reset();
	if (produced != entry.unpackedSize)
		return nullptr;
	return new Common::MemoryReadStream(output.release(), entry.unpackedSize, DisposeAfterUse::YES);
}

} // End of namespace Quorvaine
