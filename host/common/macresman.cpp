/*
 * Finds the data fork and resource fork of a Macintosh file in whichever form they are stored, and
 * serves single resources as streams. Opening a file tries MacBinary first, then the plain file
 * together with its separate resource fork forms. Each form that fits records where its forks lie,
 * and the resource map is then loaded, checked as a whole and indexed by type, id and name.
 * Lookups go through those indexes and copy the resource's bytes out of the fork stream kept open
 * for them. Static helpers read or write MacBinary data without keeping any state.
 */
#include "common/macresman.h"
#include "common/algorithm.h"
#include "common/crc.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/substream.h"
#include "common/textconsole.h"
#include "common/util.h"

#include <new>

namespace Common {

namespace {

const uint32 kMacBinaryHeaderSize = 128;
const uint32 kAppleSingleMagic = 0x00051600;
const uint32 kAppleDoubleMagic = 0x00051607;
const uint32 kAppleEntryDataFork = 1;
const uint32 kAppleEntryResourceFork = 2;
const uint32 kAppleEntryFinderInfo = 9;

// Rounds up to a multiple of 128: 0 stays 0, 1 gives 128, 128 stays 128 and 129 gives 256.
uint32 pad128(uint32 n) {
	return (n + 127) & ~127u;
}

// A short read counts as failure. On success the stream stands just behind the bytes read, which
// readResource relies on.
bool readAt(SeekableReadStream &s, uint32 offset, byte *dst, uint32 n) {
	return s.seek(offset) && s.read(dst, n) == n;
}

// The layout of a MacBinary header, when valid for a stream of `streamSize` bytes.
struct MacBinaryLayout {
	// Offsets count from the start of the stream, header included.
	uint32 dataOffset, dataLength, resOffset, resLength, type, creator;
};

// A resource map's header: a copy of the fork's header, then the handle, file and attribute
// fields and the offsets of the type and name lists.
const uint32 kMapHeaderSize = 28;

// Part of a resource map or file: length bytes from at.
struct MapRange {
	uint32 at, length;
};

// Ranges are half open, so one ending at 116 does not overlap one starting there. The 64-bit
// parameters keep the sum of a 32-bit offset and length from wrapping.
bool rangesOverlap(uint64 a, uint64 aLength, uint64 b, uint64 bLength) {
	return aLength && bLength && a < b + bLength && b < a + aLength;
}

// Whether two of the ranges share a byte (empty ones share none).
bool anyOverlap(Array<MapRange> ranges) {
	// The array is a copy, so sorting it leaves the caller's order alone; loadResourceMap still
	// needs lists[t] to belong to type t. Once sorted by start, each range need only be compared
	// with the furthest end so far.
	Common::sort(ranges.begin(), ranges.end(), [](const MapRange &x, const MapRange &y) { return x.at < y.at; });
	uint64 end = 0;
	for (const MapRange &r : ranges) {
		if (r.length && r.at < end)
			return true;
		// The maximum keeps an empty range from pulling the end back. With ranges 100 to 150, an
		// empty one at 120 and 130 to 135, the end stays 150 and the last is still found to
		// overlap.
		end = MAX<uint64>(end, (uint64)r.at + r.length);
	}
	return false;
}

// Expects the full 128 header bytes in h. The layout may be partly filled when the result is
// false, so it counts only after true.
bool parseMacBinaryHeader(const byte *h, int64 streamSize, MacBinaryLayout &layout) {
	// Bytes 0, 74 and 82 must be zero and the file name must have 1 to 63 characters. These tests
	// come first since they apply with or without a checksum.
	if (h[0] != 0 || h[74] != 0 || h[82] != 0 || h[1] < 1 || h[1] > 63)
		return false;
	if (CRC16::checksum(h, 124, 0) != READ_BE_UINT16(h + 124)) {
		// A first-generation header has no checksum; everything after the dates is zero.
		for (uint32 i = 99; i < kMacBinaryHeaderSize; i++)
			if (h[i])
				return false;
	}
	layout.type = READ_BE_UINT32(h + 65);
	layout.creator = READ_BE_UINT32(h + 69);
	layout.dataLength = READ_BE_UINT32(h + 83);
	layout.resLength = READ_BE_UINT32(h + 87);
	uint32 secondary = READ_BE_UINT16(h + 120);
	// A secondary header, padded to 128 bytes, pushes the forks back. With none, the data fork
	// starts at 128; with one of 100 bytes, at 256.
	layout.dataOffset = kMacBinaryHeaderSize + pad128(secondary);
	// Must come before the padding below: with both lengths limited to 31 bits, neither pad128 nor
	// the narrowing of resOffset to 32 bits can wrap.
	if (layout.dataLength > 0x7FFFFFFF || layout.resLength > 0x7FFFFFFF)
		return false;
	// The resource fork starts at the next 128-byte boundary after the data fork: data of 300
	// bytes at 128 takes up 384, so resources begin at 512.
	uint64 resOffset = (uint64)layout.dataOffset + pad128(layout.dataLength);
	layout.resOffset = (uint32)resOffset;
	// The last fork need not be padded.
	uint64 end = layout.resLength ? resOffset + layout.resLength : (uint64)layout.dataOffset + layout.dataLength;
	return end <= (uint64)streamSize;
}

struct AppleEntry {
	uint32 id, offset, length;
};

// Reads the entry table of an AppleSingle or AppleDouble file; false when it is none or damaged.
bool parseAppleDouble(SeekableReadStream &s, Array<AppleEntry> &entries) {
	entries.clear();
	int64 size = s.size();
	byte h[26];
	if (size < 26 || !readAt(s, 0, h, 26))
		return false;
	uint32 magic = READ_BE_UINT32(h);
	if (magic != kAppleSingleMagic && magic != kAppleDoubleMagic)
		return false;
	uint32 count = READ_BE_UINT16(h + 24);
	// The table starts at byte 26 with 12 bytes per entry, so two entries need at least 50 bytes.
	// Checking this first bounds the loop by the real file size, whatever count the header claims.
	if (26 + (int64)count * 12 > size) {
		fileWarning(s, "MacResManager: truncated AppleDouble entry table");
		return false;
	}
	const uint64 tableEnd = 26 + (uint64)count * 12;
	Array<MapRange> ranges;
	for (uint32 i = 0; i < count; i++) {
		byte e[12];
		if (!readAt(s, 26 + i * 12, e, 12))
			return false;
		AppleEntry entry = {READ_BE_UINT32(e), READ_BE_UINT32(e + 4), READ_BE_UINT32(e + 8)};
		if ((uint64)entry.offset + entry.length > (uint64)size) {
			fileWarning(s, "MacResManager: AppleDouble entry %u lies outside the file", entry.id);
			return false;
		}
		// An entry's bytes follow the entry table, apart from every other entry's.
		if (entry.length && entry.offset < tableEnd) {
			fileWarning(s, "MacResManager: AppleDouble entry %u lies over the entry table", entry.id);
			return false;
		}
		entries.push_back(entry);
		ranges.push_back(MapRange{entry.offset, entry.length});
	}
	if (anyOverlap(ranges)) {
		fileWarning(s, "MacResManager: AppleDouble entries overlap");
		return false;
	}
	return true;
}

Path sibling(const Path &fileName, const String &name) {
	return fileName.getParent().appendComponent(name);
}

} // End of anonymous namespace

MacResManager::MacResManager() {}

MacResManager::~MacResManager() {
	close();
}

// Returns every field to the unopened state and may be called repeatedly. Pointers from findType
// and findResource end here, while streams handed out by readResource own their bytes and stay
// valid.
void MacResManager::close() {
	_archive = nullptr;
	_dataFork = ForkSource();
	_resFork = ForkSource();
	_isMacFile = false;
	_baseFileName.clear();
	_fileType = _fileCreator = 0;
	_resStream.reset();
	_resDataOffset = _resDataLength = 0;
	_types.clear();
	_typeIndex.clear();
	_nameIndex.clear();
	_lookupSteps = 0;
}

bool MacResManager::open(const Path &fileName) {
	return open(fileName, SearchMan);
}

bool MacResManager::open(const Path &fileName, Archive &archive) {
	close();
	// Only the address is kept. The archive must outlive its use here, because openFork asks it
	// for the member again on every call.
	_archive = &archive;
	_baseFileName = fileName.baseName();

	// A MacBinary file holds both forks, so finding one ends the search. This is true even when
	// its resource map is then rejected: the data fork remains usable.
	if (tryMacBinary(fileName) || tryMacBinary(fileName.append(".bin")))
		return true;

	// The plain file is recorded as data fork before the resource fork is sought, since
	// tryAppleDouble takes a data fork from its entries only when none is known yet.
	ScopedPtr<SeekableReadStream> plain(archive.createReadStreamForMember(fileName));
	if (plain) {
		_dataFork.exists = true;
		_dataFork.path = fileName;
		_dataFork.whole = true;
		_dataFork.length = (uint32)plain->size();
	}
	plain.reset();
	findResourceFork(fileName);
	if (!isOpen())
		close();
	return isOpen();
}

bool MacResManager::tryMacBinary(const Path &fileName) {
	ScopedPtr<SeekableReadStream> s(_archive->createReadStreamForMember(fileName));
	byte h[kMacBinaryHeaderSize];
	MacBinaryLayout layout;
	// Nothing is stored until the header has proved valid, so a failed attempt leaves the state
	// clean for the next name or form.
	if (!s || !readAt(*s, 0, h, kMacBinaryHeaderSize) || !parseMacBinaryHeader(h, s->size(), layout))
		return false;
	_isMacFile = true;
	_fileType = layout.type;
	_fileCreator = layout.creator;
	_dataFork.exists = true;
	_dataFork.path = fileName;
	_dataFork.offset = layout.dataOffset;
	_dataFork.length = layout.dataLength;
	if (layout.resLength) {
		_resFork.exists = true;
		_resFork.path = fileName;
		_resFork.offset = layout.resOffset;
		_resFork.length = layout.resLength;
		loadResourceMap();
	}
	return true;
}

// For "dir/Game" this tries "dir/._Game", "dir/%Game", "dir/Game.rsrc" and
// "dir/Game/..namedfork/rsrc", in that order. The first that holds a resource fork ends the
// search, even if loadResourceMap then rejects its map.
bool MacResManager::findResourceFork(const Path &fileName) {
	String base = fileName.baseName();
	return tryAppleDouble(sibling(fileName, "._" + base)) || tryAppleDouble(sibling(fileName, "%" + base)) ||
	       tryRawFork(fileName.append(".rsrc")) ||
	       tryRawFork(fileName.appendComponent("..namedfork").appendComponent("rsrc"));
}

bool MacResManager::tryAppleDouble(const Path &fileName) {
	ScopedPtr<SeekableReadStream> s(_archive->createReadStreamForMember(fileName));
	Array<AppleEntry> entries;
	if (!s || !parseAppleDouble(*s, entries))
		return false;
	_isMacFile = true;
	// Type, creator and a data fork found here are kept even when the function returns false for
	// want of a resource fork. A later form can therefore add the resources to them.
	for (const AppleEntry &e : entries) {
		if (e.id == kAppleEntryResourceFork && e.length) {
			_resFork.exists = true;
			_resFork.path = fileName;
			_resFork.offset = e.offset;
			_resFork.length = e.length;
		} else if (e.id == kAppleEntryDataFork && !_dataFork.exists) {
			_dataFork.exists = true;
			_dataFork.path = fileName;
			_dataFork.offset = e.offset;
			_dataFork.length = e.length;
		} else if (e.id == kAppleEntryFinderInfo && e.length >= 8) {
			// The Finder information begins with the file type and then the creator, four bytes
			// each; the rest is not needed.
			byte info[8];
			if (readAt(*s, e.offset, info, 8)) {
				_fileType = READ_BE_UINT32(info);
				_fileCreator = READ_BE_UINT32(info + 4);
			}
		}
	}
	s.reset();
	// A copy to a disk without forks leaves an AppleDouble file beside every file, most holding
	// only the Finder's information: the resource fork may still lie in another form.
	if (!_resFork.exists)
		return false;
	loadResourceMap();
	return true;
}

bool MacResManager::tryRawFork(const Path &fileName) {
	ScopedPtr<SeekableReadStream> s(_archive->createReadStreamForMember(fileName));
	// An empty file is no fork, so the search goes on to the next form.
	if (!s || s->size() == 0)
		return false;
	_isMacFile = true;
	_resFork.exists = true;
	_resFork.path = fileName;
	_resFork.whole = true;
	_resFork.length = (uint32)s->size();
	s.reset();
	loadResourceMap();
	return true;
}

// Opens the member afresh on each call, so the streams returned have positions of their own and
// belong to the caller.
SeekableReadStream *MacResManager::openFork(const ForkSource &fork) const {
	if (!fork.exists || !_archive)
		return nullptr;
	ScopedPtr<SeekableReadStream> s(_archive->createReadStreamForMember(fork.path));
	if (!s || fork.whole)
		return s.release();
	// The range was taken from an earlier opening of the member, so it is checked again against
	// the size it has now.
	if ((uint64)fork.offset + fork.length > (uint64)s->size())
		return nullptr;
	return new SeekableSubReadStream(s.release(), fork.offset, fork.offset + fork.length, DisposeAfterUse::YES);
}

// Loads all or nothing: a map that fails any check leaves no types, no stream and no resource
// fork. The variable fault names the stage reached, for the warning at the end.
bool MacResManager::loadResourceMap() {
	_types.clear();
	_resStream.reset(openFork(_resFork));
	bool ok = false;
	const char *fault = "the resource fork cannot be read";
	if (_resStream) {
		uint32 size = (uint32)_resStream->size();
		byte h[16];
		if (size >= 16 && readAt(*_resStream, 0, h, 16)) {
			// The fork's header holds the data area's offset, the map's offset, the data length
			// and the map length, all counted from the start of the fork.
			uint32 dataOffset = READ_BE_UINT32(h);
			uint32 mapOffset = READ_BE_UINT32(h + 4);
			uint32 dataLength = READ_BE_UINT32(h + 8);
			uint32 mapLength = READ_BE_UINT32(h + 12);
			fault = "the resource fork's header is inconsistent";
			// The data area lies after the header and beside the map, never over either: its
			// resources would be read from the bytes that describe them.
			const bool apart = !dataLength || (dataOffset >= 16 && !rangesOverlap(dataOffset, dataLength, mapOffset, mapLength));
			// The minimum of 30 is the 28-byte map header plus the two-byte type count. It also
			// keeps the reads at map[24] and map[26] inside the array.
			if ((uint64)dataOffset + dataLength <= size && (uint64)mapOffset + mapLength <= size && mapLength >= 30 && apart) {
				Array<byte> map(mapLength);
				ok = readAt(*_resStream, mapOffset, map.data(), mapLength);
				fault = "the resource map is inconsistent";
				// Both list offsets count from the start of the map, not of the fork.
				uint32 typeList = READ_BE_UINT16(&map[24]);
				uint32 nameList = READ_BE_UINT16(&map[26]);
				// The type list follows the map's own header.
				ok = ok && typeList >= kMapHeaderSize && typeList + 2 <= mapLength;
				// The map stores the number of types less one. A stored 2 means three types, and
				// 0xFFFF wraps to 0 in 16 bits, which is a map without resources.
				uint32 typeCount = ok ? (uint16)(READ_BE_UINT16(&map[typeList]) + 1) : 0;
				const uint32 typeEnd = typeList + 2 + typeCount * 8;
				ok = ok && typeEnd <= mapLength;
				// Each resource has a reference of its own in the map, in its type's list after the
				// type list: lists that overlap one another or the type list would read a reference
				// of one type as another's, or a type entry as a reference. Names are copied out of
				// the name list after them: resources sharing one name may not copy more than the
				// map holds.
				Array<MapRange> lists;
				uint32 listsEnd = typeEnd;
				for (uint32 t = 0; ok && t < typeCount; t++) {
					const byte *te = &map[typeList + 2 + t * 8];
					// A list's offset counts from the type list, and its count is also stored less
					// one. With the type list at 28 and three types, the entries end at 54; an
					// offset of 26 puts a list right there, and a stored count of 4 gives five
					// references, up to 114.
					MapRange list = {typeList + READ_BE_UINT16(te + 6), (READ_BE_UINT16(te + 4) + 1u) * 12};
					ok = list.at >= typeEnd && list.at + list.length <= mapLength;
					listsEnd = MAX(listsEnd, list.at + list.length);
					lists.push_back(list);
				}
				// Runs only if every list passed, so lists then has one element per type and
				// lists[t] below exists.
				ok = ok && !anyOverlap(lists);
				uint64 nameBytes = 0;
				for (uint32 t = 0; ok && t < typeCount; t++) {
					const byte *te = &map[typeList + 2 + t * 8];
					ResType type;
					type.tag = READ_BE_UINT32(te);
					uint32 count = READ_BE_UINT16(te + 4) + 1;
					uint32 refs = lists[t].at;
					for (uint32 r = 0; r < count; r++) {
						const byte *re = &map[refs + r * 12];
						Resource res;
						// A reference holds the id at byte 0, the name offset at 2 and a 24-bit
						// data offset at 5; its other bytes are not used.
						res.id = READ_BE_UINT16(re);
						uint32 nameOff = READ_BE_UINT16(re + 2);
						// 0xFFFF marks a resource without a name. It is kept as -1, apart from a
						// resource whose name is merely empty, so that indexResources enters only
						// named ones by name.
						res.nameOffset = nameOff == 0xFFFF ? -1 : (int32)nameOff;
						res.dataOffset = READ_BE_UINT24(re + 5);
						if (res.nameOffset >= 0) {
							uint32 at = nameList + nameOff;
							// Names are stored as a length byte followed by the characters. The
							// position is tested before map[at] is read, here and in the condition
							// below, as a name offset can point past the map.
							nameBytes += 1 + (at < mapLength ? map[at] : 0);
							if (at < listsEnd || at >= mapLength || at + 1 + map[at] > mapLength || nameBytes > mapLength) {
								// Leaves only the inner loop; the outer one stops because ok is
								// false. The half-filled type pushed after it is cleared with the
								// rest below.
								ok = false;
								break;
							}
							res.name = String((const char *)map.data() + at + 1, map[at]);
						}
						type.resources.push_back(res);
					}
					_types.push_back(type);
				}
				if (ok && !dataApart(*_resStream, dataOffset, dataLength)) {
					ok = false;
					fault = "resources share their data";
				}
				if (ok) {
					_resDataOffset = dataOffset;
					_resDataLength = dataLength;
				}
			}
		}
	}
	if (!ok) {
		// Only the resource side is dropped. A data fork already recorded stays, as do the file
		// type and creator.
		warning("MacResManager: %s: %s", _resFork.path.toString().c_str(), fault);
		_types.clear();
		_resStream.reset();
		_resFork = ForkSource();
		_resDataOffset = _resDataLength = 0;
	}
	// Runs after a failure too: with no types left it empties both indexes, so that they cannot
	// point at resources of an earlier map.
	indexResources();
	return ok;
}

bool MacResManager::dataApart(SeekableReadStream &fork, uint32 dataOffset, uint32 dataLength) const {
	// Each resource's data (its length, then its bytes) lies apart from every other's: data
	// named by two resources would be read as both kinds, and many naming one large block would
	// read it again for each. A length past the data area is refused when its resource is read.
	Array<uint32> offsets;
	for (const ResType &t : _types)
		for (const Resource &r : t.resources)
			offsets.push_back(r.dataOffset);
	// In sorted order each resource need only be compared with the next one.
	Common::sort(offsets.begin(), offsets.end());
	for (uint32 i = 0; i < offsets.size(); i++) {
		if (i + 1 < offsets.size() && offsets[i] == offsets[i + 1])
			return false;
		byte length[4];
		// The last resource has no follower to run into, and a length field outside the data area
		// is left for readResource to refuse.
		if (i + 1 == offsets.size() || (uint64)offsets[i] + 4 > dataLength ||
		    !readAt(fork, dataOffset + offsets[i], length, 4))
			continue;
		// The four length bytes count as well. At offset 0 with the next resource at 20, a length
		// of 16 ends exactly at 20 and passes, while 17 is an overlap.
		const uint64 end = (uint64)offsets[i] + 4 + READ_BE_UINT32(length);
		if (end <= dataLength && end > offsets[i + 1])
			return false;
	}
	return true;
}

SeekableReadStream *MacResManager::getDataFork() {
	return openFork(_dataFork);
}

void MacResManager::indexResources() {
	// A type the map lists twice is one type: its resources follow those of its first entry, so
	// that lookups find what a search in the map's order would.
	Array<ResType> types;
	// The list is rebuilt from the old one. If the map lists type A with ids 1 and 2, then B, then
	// A again with 2 and 3, the result is A with 1, 2, 2, 3 followed by B.
	types.swap(_types);
	_typeIndex.clear();
	_nameIndex.clear();
	for (ResType &t : types) {
		if (!_typeIndex.contains(t.tag)) {
			_typeIndex[t.tag] = _types.size();
			_types.push_back(ResType());
			_types.back().tag = t.tag;
		}
		Array<Resource> &into = _types[_typeIndex[t.tag]].resources;
		for (Resource &r : t.resources)
			into.push_back(std::move(r));
	}
	// Indexes are built only after merging, when positions no longer change. They hold positions
	// rather than pointers, and the first resource with an id or name keeps it: in the example
	// above, id 2 of A leads to position 1.
	for (uint32 ti = 0; ti < _types.size(); ti++) {
		ResType &t = _types[ti];
		for (uint32 i = 0; i < t.resources.size(); i++) {
			const Resource &r = t.resources[i];
			if (!t.byId.contains(r.id))
				t.byId[r.id] = i;
			if (r.nameOffset < 0)
				continue;
			if (!t.byName.contains(r.name))
				t.byName[r.name] = i;
			if (!_nameIndex.contains(r.name))
				_nameIndex[r.name] = NamedAt{ti, i};
		}
	}
}

// The step counter goes up once for each index consulted, here and in the other lookups.
const MacResManager::ResType *MacResManager::findType(uint32 typeID) const {
	++_lookupSteps;
	const auto it = _typeIndex.find(typeID);
	return it == _typeIndex.end() ? nullptr : &_types[it->second];
}

const MacResManager::Resource *MacResManager::findResource(uint32 typeID, uint16 resID) const {
	const ResType *t = findType(typeID);
	if (!t)
		return nullptr;
	++_lookupSteps;
	const auto it = t->byId.find(resID);
	return it == t->byId.end() ? nullptr : &t->resources[it->second];
}

SeekableReadStream *MacResManager::readResource(const Resource &res, uint32 typeID) {
	const String name = String::format("%s: resource '%s' %u", _baseFileName.c_str(), tag2str(typeID).c_str(), res.id);
	if (!_resStream)
		return nullptr;
	// The offset counts from the data area. Held in 64 bits, it keeps the sums below from
	// wrapping.
	uint64 at = (uint64)res.dataOffset;
	byte lenBytes[4];
	if (at + 4 > _resDataLength || !readAt(*_resStream, _resDataOffset + (uint32)at, lenBytes, 4)) {
		warning("%s lies outside the data area", name.c_str());
		return nullptr;
	}
	uint32 len = READ_BE_UINT32(lenBytes);
	// In a data area of 100 bytes, a resource at 90 has its bytes from 94 on: a length of 6 just
	// fits, 7 is refused.
	if (at + 4 + len > _resDataLength) {
		warning("%s is longer than the data area", name.c_str());
		return nullptr;
	}
	// Its length is checked against the data area: memory that cannot hold it ran out.
	byte *buf = (byte *)malloc(MAX<uint32>(len, 1));
	// An empty resource still asks for one byte, so null here can only mean a failed allocation.
	if (!buf)
		throw std::bad_alloc();
	// Continues where readAt stopped, right behind the length field.
	if (_resStream->read(buf, len) != len) {
		free(buf);
		return nullptr;
	}
	MemoryReadStream *out = new MemoryReadStream(buf, len, DisposeAfterUse::YES);
	out->setStreamName(name);
	return out;
}

SeekableReadStream *MacResManager::getResource(uint32 typeID, uint16 resID) {
	const Resource *r = findResource(typeID, resID);
	return r ? readResource(*r, typeID) : nullptr;
}

SeekableReadStream *MacResManager::getResource(uint32 typeID, const String &name) {
	const ResType *t = findType(typeID);
	if (!t)
		return nullptr;
	++_lookupSteps;
	const auto it = t->byName.find(name);
	return it == t->byName.end() ? nullptr : readResource(t->resources[it->second], typeID);
}

// Searches across all types; when several have the name, the first one entered in the index is
// returned.
SeekableReadStream *MacResManager::getResource(const String &name) {
	++_lookupSteps;
	const auto it = _nameIndex.find(name);
	if (it == _nameIndex.end())
		return nullptr;
	const ResType &t = _types[it->second.type];
	return readResource(t.resources[it->second.resource], t.tag);
}

// An empty result can mean a resource without a name as well as no such resource.
String MacResManager::getResName(uint32 typeID, uint16 resID) const {
	const Resource *r = findResource(typeID, resID);
	return r ? r->name : String();
}

MacResManager::MacResIDArray MacResManager::getResIDArray(uint32 typeID) const {
	MacResIDArray ids;
	// Ids come in the order of the merged list, and one that occurs twice is listed twice, though
	// getResource reaches only the first.
	if (const ResType *t = findType(typeID))
		for (const Resource &r : t->resources)
			ids.push_back(r.id);
	return ids;
}

MacResManager::MacResTagArray MacResManager::getResTagArray() const {
	MacResTagArray tags;
	for (const ResType &t : _types)
		tags.push_back(t.tag);
	return tags;
}

bool MacResManager::isMacBinaryFile(const char *nativePath) {
	ScopedPtr<SeekableReadStream> s(openStdioReadStream(nativePath, kReadFailureIsWarned));
	return s && isMacBinary(*s);
}

String MacResManager::macBinaryPlainName(const String &name) {
	// "Game.BIN" gives "Game". A name without the ending, or consisting of nothing but ".bin",
	// gives an empty string.
	if (name.size() <= 4 || !name.substr(name.size() - 4).equalsIgnoreCase(".bin"))
		return String();
	return name.substr(0, name.size() - 4);
}

bool MacResManager::isMacBinary(SeekableReadStream &stream) {
	byte h[kMacBinaryHeaderSize];
	MacBinaryLayout layout;
	bool ok = readAt(stream, 0, h, kMacBinaryHeaderSize) && parseMacBinaryHeader(h, stream.size(), layout);
	// Whatever the result, the stream is handed back at its start with its error state cleared, as
	// a file shorter than a header makes the read fall short. An earlier position is lost.
	stream.clearErr();
	stream.seek(0);
	return ok;
}

SeekableReadStream *MacResManager::openDataForkFromMacBinary(SeekableReadStream *inStream) {
	// Takes over the stream in every case: it is deleted when no valid header is found, and
	// otherwise belongs to the returned stream.
	ScopedPtr<SeekableReadStream> in(inStream);
	if (!in)
		return nullptr;
	byte h[kMacBinaryHeaderSize];
	MacBinaryLayout layout;
	if (!readAt(*in, 0, h, kMacBinaryHeaderSize) || !parseMacBinaryHeader(h, in->size(), layout))
		return nullptr;
	return new SeekableSubReadStream(in.release(), layout.dataOffset, layout.dataOffset + layout.dataLength, DisposeAfterUse::YES);
}

SeekableReadStream *MacResManager::openFileOrDataFork(const Path &fileName) {
	return openFileOrDataFork(fileName, SearchMan);
}

SeekableReadStream *MacResManager::openFileOrDataFork(const Path &fileName, Archive &archive) {
	ScopedPtr<SeekableReadStream> s(archive.createReadStreamForMember(fileName));
	if (s) {
		if (isMacBinary(*s))
			return openDataForkFromMacBinary(s.release());
		// An AppleSingle file carries its data fork as one of its entries.
		byte magic[4];
		Array<AppleEntry> entries;
		// The magic is tested separately because parseAppleDouble accepts AppleDouble files too,
		// and those are to be returned as they are. An AppleSingle file without a data fork entry
		// is also returned whole.
		if (readAt(*s, 0, magic, 4) && READ_BE_UINT32(magic) == kAppleSingleMagic && parseAppleDouble(*s, entries)) {
			for (const AppleEntry &e : entries)
				if (e.id == kAppleEntryDataFork)
					return new SeekableSubReadStream(s.release(), e.offset, e.offset + e.length, DisposeAfterUse::YES);
		}
		s->clearErr();
		s->seek(0);
		return s.release();
	}
	// Reached only when no member has the plain name. A ".bin" member counts only if it is
	// MacBinary; otherwise the result is null.
	s.reset(archive.createReadStreamForMember(fileName.append(".bin")));
	if (s && isMacBinary(*s))
		return openDataForkFromMacBinary(s.release());
	return nullptr;
}

bool MacResManager::exists(const Path &fileName) {
	// Does a complete open, resource map included, on a temporary manager, so it costs as much as
	// opening the file.
	MacResManager m;
	return m.open(fileName);
}

bool MacResManager::writeMacBinary(WriteStream &out, const byte *dataFork, uint32 dataForkSize, const byte *resFork,
                                   uint32 resForkSize, const String &fileName, uint32 type, uint32 creator,
                                   uint32 creationDate, uint32 modificationDate) {
	// A null fork is accepted only with size zero. Refused arguments leave the output untouched.
	if (fileName.empty() || (!dataFork && dataForkSize) || (!resFork && resForkSize))
		return false;
	byte h[kMacBinaryHeaderSize];
	// Besides clearing unused fields, this gives bytes 0, 74 and 82 the zeros that
	// parseMacBinaryHeader demands.
	memset(h, 0, sizeof(h));
	// The name starts at byte 2 and the type at 65, which leaves room for 63 characters; longer
	// names are cut.
	uint32 nameLen = MIN<uint32>(fileName.size(), 63);
	h[1] = (byte)nameLen;
	memcpy(h + 2, fileName.c_str(), nameLen);
	WRITE_BE_UINT32(h + 65, type);
	WRITE_BE_UINT32(h + 69, creator);
	WRITE_BE_UINT32(h + 83, dataForkSize);
	WRITE_BE_UINT32(h + 87, resForkSize);
	WRITE_BE_UINT32(h + 91, creationDate);
	WRITE_BE_UINT32(h + 95, modificationDate);
	WRITE_BE_UINT32(h + 102, MKTAG('m', 'B', 'I', 'N'));
	h[122] = 130;
	h[123] = 129;
	// Has to follow every other header field, as it covers bytes 0 to 123. The parser computes the
	// same sum.
	WRITE_BE_UINT16(h + 124, CRC16::checksum(h, 124, 0));
	static const byte zeros[128] = {0};
	bool ok = out.write(h, kMacBinaryHeaderSize) == kMacBinaryHeaderSize;
	ok = ok && out.write(dataFork, dataForkSize) == dataForkSize;
	// Data of 300 bytes gets 84 zeros, data of 384 none. The padding never exceeds 127 bytes, so
	// the block of 128 zeros is enough.
	uint32 pad = pad128(dataForkSize) - dataForkSize;
	ok = ok && out.write(zeros, pad) == pad;
	ok = ok && out.write(resFork, resForkSize) == resForkSize;
	pad = pad128(resForkSize) - resForkSize;
	ok = ok && out.write(zeros, pad) == pad;
	return ok && !out.err();
}

} // End of namespace Common
