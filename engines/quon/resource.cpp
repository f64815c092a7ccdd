/*
 * Opens an archive of numbered groups and members, loads members into memory on request and
 * releases them again. A 16-bit id holds the group in its high byte and the member in its low
 * byte; a lookup enters the library, then the group, whose member list is read on first use, then
 * the member. These steps leave _curLib, _curGroup and _curMember set for the callbacks, which
 * take no arguments. There are two load paths: the plain one reads and unpacks a member itself,
 * while the CD-i one opens a read window and leaves the loading to the type's callback. Fixups
 * collected during a load are resolved once the outermost load is done.
 */
#include <string.h>

#include "common/endian.h"
#include "common/file.h"
#include "common/textconsole.h"

#include "quon/cdi/devices.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

const uint32 kHeaderSize = 16;
const uint32 kEntrySize = 16;
// This comes to 8192 unpacked bytes per stored byte, the bound memberFitsLibrary applies to packed
// members.
const uint32 kMostUnpackedPerByte = 32768 / 4; // a fill opcode and its three bytes
// The most bytes a member unpacks to: the game's members are pictures of at most a screen,
// colour maps, tables and sound clips of seconds, far below this; a few kilobytes of fill
// codes could otherwise ask for gigabytes, more than the machine's address space.
const uint32 kMostMemberBytes = 16u << 20;

} // End of anonymous namespace

// Callbacks get no arguments, so the current library, group and member must be set before the
// call. An empty table slot is skipped silently; an index past the table is reported once and the
// load or free goes on.
void QuonEngine::runCallback(const QUONLib *lib, QUONCallback *table, uint32 tableSize, uint index, const char *kind) {
	// An index from the archive names a callback only inside its table.
	if (!table || index >= tableSize) {
		// Each number of each table once for the library's file: a library loaded again does
		// not repeat it.
		const Common::String name = libName(lib);
		for (const ToldCallback &t : _toldCallbacks)
			if (t.lib == name && !strcmp(t.table, kind) && t.index == index)
				return;
		_toldCallbacks.push_back(ToldCallback{ name, kind, index });
		warning("%s: QuonEngine: callback %u is not in its table of %u (%s)", name.c_str(), index, tableSize, kind);
		return;
	}
	if (table[index])
		table[index]();
}

// Reads exactly length bytes or fails. Offsets count user data only, so on CD-i each one is turned
// into a raw position by stepping over the sector headers.
bool QuonEngine::libRead(Common::File *file, uint32 offset, byte *dest, uint32 length) {
	if (!_isCDi) {
		// Reading on from where the last read ended needs no seek. The remembered position holds
		// only while nothing else moves this file's position.
		if (file != _cachedFile || offset != _cachedFilePos) {
			if (!_xp->setFilePos(file, (int32)offset, 0))
				return false;
		}
		uint32 got = length;
		if (!_xp->readFile(file, dest, got) || got != length) {
			// After a failed read the file position is unknown, so the next read has to seek.
			_cachedFile = nullptr;
			return false;
		}
		_cachedFile = file;
		_cachedFilePos = offset + length;
		return true;
	}
	while (length > 0) {
		uint32 within = offset % kForm2UserSize;
		// A chunk ends at the end of its sector's user data, since header bytes follow there. A
		// read of 20 bytes that starts 5 bytes before that end is done as 5 bytes, then 15 from
		// the next sector.
		uint32 chunk = MIN<uint32>(length, kForm2UserSize - within);
		// Offset kForm2UserSize + 10, for example, lies in sector 1 and becomes raw position
		// kRawSectorSize + 10 + kSectorHeaderSize.
		if (!_xp->setFilePos(file, (int32)((offset / kForm2UserSize) * kRawSectorSize + within + kSectorHeaderSize), 0))
			return false;
		uint32 got = chunk;
		if (!_xp->readFile(file, dest, got) || got != chunk)
			return false;
		offset += chunk;
		dest += chunk;
		length -= chunk;
	}
	return true;
}

// On entry *lib must be null or an open library. It is written only after everything was read, so
// a failed open leaves it null.
bool QuonEngine::openQUONLib(QUONLib **lib, const QUONCallbacks *callbacks, const Common::String &fileName) {
	if (*lib) {
		(*lib)->refCount++;
		_curLib = *lib;
		return true;
	}
	_curLib = nullptr;
	Common::File *file = _xp->openFile(fileName, 1);
	byte header[kHeaderSize];
	if (!libRead(file, 0, header, kHeaderSize)) {
		// The File object is about to go, and a later one could get the same address, so the
		// cached position must not outlive it.
		if (_cachedFile == file)
			_cachedFile = nullptr;
		_xp->closeFile(file);
		return false;
	}
	memcpy(_header.id, header, 11);
	_header.groupCount = header[11];
	_header.reserved = READ_BE_UINT32(header + 12);
	// The count is one byte, in which 0 stands for 256 groups.
	uint n = _header.groupCount ? _header.groupCount : 256;

	// _openLibs owns the library; the callers' pointers only refer to it and die with its entry.
	_openLibs.push_back(Common::ScopedPtr<QUONLib>(new QUONLib()));
	QUONLib *l = _openLibs.back().get();
	l->refCount = 0;
	l->groupCount = _header.groupCount;
	l->file = file;
	if (callbacks)
		l->callbacks = *callbacks;
	// The groups get their final number here. _curGroup and local references point into this
	// array, so it must not be resized while the library is open.
	l->groups.resize(n);

	XpBlock scratch(*_xp, kEntrySize * n);
	const byte *buffer = scratch.get();
	if (!libRead(file, kHeaderSize, scratch.get(), kEntrySize * n)) {
		if (_cachedFile == file)
			_cachedFile = nullptr;
		_xp->closeFile(file);
		_openLibs.pop_back();
		return false;
	}
	for (uint g = 0; g < n; g++) {
		const byte *e = buffer + g * kEntrySize;
		QUONGroupEntry &group = l->groups[g];
		group.flags = e[0];
		group.loadCallback = e[1];
		group.freeCallback = e[2];
		group.memberCount = e[3];
		group.packedSize = READ_BE_UINT32(e + 4);
		group.directoryOffset = READ_BE_UINT32(e + 8);
		group.reserved = READ_BE_UINT32(e + 12);
		// The member entries exist from now on but are blank until loadGroupDirectory fills them.
		// A non-null directory is the sign that they can be used.
		group.members.resize(group.count());
	}
	*lib = l;
	_curLib = l;
	return true;
}

// A null *lib counts as closed already. While other opens remain, only the count drops and the
// caller's pointer stays set.
bool QuonEngine::closeQUONLib(QUONLib **lib) {
	QUONLib *l = *lib;
	if (!l)
		return true;
	if (l->refCount > 0) {
		l->refCount--;
		return true;
	}
	// Groups are released from last to first. On CD-i two passes are needed: the first frees the
	// members, the second the resident block, and only then can the member list go.
	for (int g = (int)l->groups.size() - 1; g >= 0; g--) {
		if (_isCDi)
			freeQUONGroup(l, (int16)(g << 8), 1);
		freeQUONGroup(l, (int16)(g << 8), 0);
	}
	if (_cachedFile == l->file)
		_cachedFile = nullptr;
	_xp->closeFile(l->file);
	if (_bufferLib == l)
		_bufferLib = nullptr;
	// attemptFreeIndex keeps a member list while a member still has data, so whatever was kept is
	// freed here.
	for (QUONGroupEntry &group : l->groups) {
		_xp->freeMem(group.directory);
		_xp->freeMem(group.residentData);
		group.directory = group.residentData = nullptr;
	}
	if (_curLib == l)
		_curLib = nullptr;
	for (uint i = 0; i < _openLibs.size(); i++) {
		if (_openLibs[i].get() == l) {
			// This destroys the library object, so the comparisons with l come before it.
			_openLibs.remove_at(i);
			break;
		}
	}
	*lib = nullptr;
	return true;
}

// Gives null for a group number the library does not have, as it may hold fewer than 256.
QUONGroupEntry *QuonEngine::groupEntry(QUONLib *lib, uint16 id) const {
	uint g = groupOf(id);
	return g < lib->groups.size() ? &lib->groups[g] : nullptr;
}

// A pure lookup: it reads nothing from the file and leaves the current group and member alone.
// Null means an unknown id or a member list that is not loaded.
QUONMemberEntry *QuonEngine::loadedDirectoryMember(QUONLib *lib, uint16 id) const {
	if (!lib)
		return nullptr;
	QUONGroupEntry *group = groupEntry(lib, id);
	if (!group || !group->directory || indexOf(id) >= group->members.size())
		return nullptr;
	return &group->members[indexOf(id)];
}

// Works on _curLib and _curGroup, which enterGroup sets. A list already in memory is used as it
// is, which keeps the members' data pointers.
bool QuonEngine::loadGroupDirectory() {
	QUONGroupEntry &group = *_curGroup;
	if (group.directory) {
		_curDirectory = group.directory;
		return true;
	}
	uint count = group.count();
	// The sum is made in 64 bits, so a huge offset cannot wrap around and pass the test.
	if ((uint64)group.directoryOffset + kEntrySize * count > libFileSize(_curLib->file)) {
		Common::fileWarning(libName(_curLib),
		                    "QuonEngine::loadGroupDirectory(): the member list of group %u does not fit its library file",
		                    (uint)(&group - &_curLib->groups[0]));
		return false;
	}
	// The entries start 4 bytes into the block; groupAddr hands out the block's start, not the
	// first entry.
	group.directory = _xp->allocMem(kEntrySize * count + 4);
	_curDirectory = group.directory;
	if (!libRead(_curLib->file, group.directoryOffset, group.directory + 4, kEntrySize * count)) {
		_xp->freeMem(group.directory);
		group.directory = nullptr;
		_curDirectory = nullptr;
		return false;
	}
	for (uint i = 0; i < count; i++) {
		const byte *e = group.directory + 4 + i * kEntrySize;
		QUONMemberEntry &m = group.members[i];
		m.flags = e[0];
		m.loadCallback = e[1];
		m.freeCallback = e[2];
		m.type = e[3];
		m.size = READ_BE_UINT32(e + 4);
		m.offset = READ_BE_UINT32(e + 8);
		m.reserved = READ_BE_UINT32(e + 12);
		// Clearing the pointer loses no memory, because attemptFreeIndex drops a list only when
		// none of its members has data.
		m.data = nullptr;
	}
	return true;
}

bool QuonEngine::enterGroup(QUONLib *lib, uint16 id) {
	QUONGroupEntry *group = groupEntry(lib, id);
	if (!group)
		return false;
	_curLib = lib;
	_curGroup = group;
	return loadGroupDirectory();
}

// When the index is past the group's end, the library and group have been entered already, but
// _curMember keeps its old value.
QUONMemberEntry *QuonEngine::enterMember(QUONLib *lib, uint16 id) {
	if (!lib || !enterGroup(lib, id) || indexOf(id) >= _curGroup->members.size())
		return nullptr;
	_curMember = &_curGroup->members[indexOf(id)];
	return _curMember;
}

// Outside CD-i loadMembers has no effect: every member is loaded. The low byte of groupId is
// ignored, so 0x0305 loads 0x0300, 0x0301 and so on.
bool QuonEngine::getQUONGroup(QUONLib *lib, int16 groupId, int16 loadMembers) {
	if (_isCDi)
		return getQUONGroupCDi(lib, groupId, loadMembers);
	// While the depth is above zero, getQUONMember leaves the fixups pending, so they are resolved
	// when the whole group is in memory.
	_loadDepth++;
	uint16 base = (uint16)groupId & 0xFF00;
	bool ok = lib && enterGroup(lib, (uint16)groupId);
	if (ok) {
		QUONGroupEntry &group = *_curGroup;
		if (group.loadCallback)
			runCallback(lib, lib->callbacks.groupLoad, lib->callbacks.groupTableSize, group.loadCallback, "group load");
		uint count = group.count();
		for (uint i = 0; i < count && ok; i++)
			ok = getQUONMember(lib, (int16)(base + i)) != nullptr;
	}
	if (ok) {
		resolvePendingFixups();
		_loadDepth--;
		return true;
	}
	freeQUONGroup(lib, groupId, 0);
	// The members just freed may be what the pending fixups refer to, so these are dropped
	// unresolved.
	_pendingCount = 0;
	_loadDepth--;
	return false;
}

// The list gives only the unpacked size, so the stored length is the gap to the next member:
// offsets 1000 and 1300 give 300. The last member ends with the group's data. Offsets that do not
// rise give 0, with which memberFitsLibrary refuses any packed member of non-zero size.
uint32 QuonEngine::storedLength(const QUONGroupEntry &group, uint index) const {
	const QUONMemberEntry &m = group.members[index];
	uint32 next = index + 1 < group.count() ? group.members[index + 1].offset : group.dataStart() + group.packedSize;
	return next > m.offset ? next - m.offset : 0;
}

// The size in the same units as libRead's offsets, so that the two can be compared.
uint32 QuonEngine::libFileSize(Common::File *file) const {
	const uint32 raw = (uint32)file->size();
	if (!_isCDi)
		return raw;
	// On the disc only the user data of each sector counts; a short last sector holds what is
	// left of it after its header.
	const uint32 tail = raw % kRawSectorSize;
	const uint32 tailData = tail > kSectorHeaderSize ? MIN<uint32>(tail - kSectorHeaderSize, kForm2UserSize) : 0;
	return (raw / kRawSectorSize) * kForm2UserSize + tailData;
}

bool QuonEngine::memberFitsLibrary(QUONLib *lib, const QUONGroupEntry &group, uint index, const char *routine) const {
	// Stored, a member's bytes lie in the file; packed, its stored bytes do, and they unpack to
	// no more than a fill of 32,768 bytes for each 4 of them gives.
	const QUONMemberEntry &m = group.members[index];
	// Group 3 and index 5 give 0x0305.
	const uint16 id = (uint16)((&group - &lib->groups[0]) << 8 | index);
	if (m.size > kMostMemberBytes) {
		Common::fileWarning(libName(lib), "QuonEngine::%s(): the member 0x%04X is %u bytes, more than a member can be (%u)",
		                    routine, id, m.size, kMostMemberBytes);
		return false;
	}
	const bool isStored = (m.flags & QUONMemberEntry::kFlagStored) != 0;
	const uint32 fileSize = libFileSize(lib->file);
	const uint32 stored = isStored ? m.size : storedLength(group, index);
	// The offset is tested first, so the subtraction cannot wrap below zero. For a packed member
	// the claimed size must also be reachable: 10 stored bytes allow at most 81920.
	if (m.offset <= fileSize && stored <= fileSize - m.offset &&
	    (isStored || (uint64)m.size <= (uint64)stored * kMostUnpackedPerByte))
		return true;
	Common::fileWarning(libName(lib), "QuonEngine::%s(): the member 0x%04X does not fit its library file", routine, id);
	return false;
}

byte *QuonEngine::getQUONMember(QUONLib *lib, int16 memberId) {
	if (_isCDi)
		return getQUONMemberCDi(lib, memberId);
	QUONMemberEntry *entry = enterMember(lib, (uint16)memberId);
	if (!entry)
		return nullptr;
	QUONGroupEntry &group = *_curGroup;
	uint index = indexOf((uint16)memberId);
	QUONMemberEntry &m = *entry;
	// This callback runs on every request, before the data is read and even when it is in memory
	// already. On CD-i it runs only for a fresh load, after the type's callback.
	if (m.loadCallback)
		runCallback(lib, lib->callbacks.memberLoad, lib->callbacks.memberTableSize, m.loadCallback, "member load");
	if (m.data)
		return m.data;

	if (!memberFitsLibrary(lib, group, index, "getQUONMember"))
		return nullptr;
	bool ok;
	if (m.flags & QUONMemberEntry::kFlagStored) {
		m.data = _xp->allocMem(m.size);
		ok = libRead(lib->file, m.offset, m.data, m.size);
	} else {
		// A packed member is given no more room than its codes fill.
		const uint32 stored = storedLength(group, index);
		XpBlock packed(*_xp, stored);
		ok = libRead(lib->file, m.offset, packed.get(), stored);
		// The codes are measured before m.size bytes are allocated, so a false size costs no
		// memory.
		if (ok && unpackedLength(packed.get(), stored, m.size) < m.size) {
			Common::fileWarning(libName(lib),
			                    "QuonEngine::getQUONMember(): the codes of the member 0x%04X give less than its %u bytes",
			                    (uint16)memberId, m.size);
			return nullptr;
		}
		if (ok) {
			m.data = _xp->allocMem(m.size);
			decompress(m.data, m.size, packed.get(), stored, libName(lib));
		}
	}
	if (!ok) {
		_xp->freeMem(m.data);
		// A null pointer marks the member as not loaded, so the next request reads it again.
		m.data = nullptr;
		return nullptr;
	}
	runCallback(lib, lib->callbacks.typeLoad, lib->callbacks.typeTableSize, m.type, "type load");
	// A member loaded alone has its fixups resolved at once; inside a group load this waits for
	// getQUONGroup.
	if (_loadDepth == 0)
		resolvePendingFixups();
	return m.data;
}

// With loadMembers set, each member is loaded. Without it, the group's stored data is read as one
// block, from which later member loads are served without the disc.
bool QuonEngine::getQUONGroupCDi(QUONLib *lib, int16 groupId, int16 loadMembers) {
	_loadDepth++;
	uint16 base = (uint16)groupId & 0xFF00;
	bool ok = lib && enterGroup(lib, (uint16)groupId);
	if (ok) {
		QUONGroupEntry &group = *_curGroup;
		uint count = group.count();
		if (loadMembers) {
			for (uint i = 0; i < count && ok; i++)
				ok = getQUONMemberCDi(lib, (int16)(base + i)) != nullptr;
		} else if (!(group.flags & QUONGroupEntry::kFlagResident)) {
			// The group's data is made resident only when its library holds all of it.
			if ((uint64)group.directoryOffset + kEntrySize * count + group.packedSize > libFileSize(lib->file)) {
				Common::fileWarning(libName(lib),
				                    "QuonEngine::getQUONGroupCDi(): the data of group %u does not fit its library file",
				                    (uint)groupOf((uint16)groupId));
				ok = false;
			} else {
				group.residentData = _xp->allocMem(group.packedSize);
				if (libRead(lib->file, group.dataStart(), group.residentData, group.packedSize)) {
					// The flag goes up only after a full read. It sends openReadWindow to the
					// block and makes attemptFreeIndex keep the member list.
					group.flags |= QUONGroupEntry::kFlagResident;
				} else {
					_xp->freeMem(group.residentData);
					group.residentData = nullptr;
					ok = false;
				}
			}
		}
	}
	if (ok) {
		if (_pendingCount)
			resolvePendingFixups();
		// On CD-i the group's callback runs last, when its data is in place; getQUONGroup runs it
		// before the members are loaded.
		if (_curGroup->loadCallback)
			runCallback(lib, lib->callbacks.groupLoad, lib->callbacks.groupTableSize, _curGroup->loadCallback, "group load");
		_loadDepth--;
		return true;
	}
	_loadDepth--;
	// The same mode is passed on, so the cleanup frees members or the resident block, whichever
	// was being loaded.
	freeQUONGroup(lib, groupId, loadMembers);
	_pendingCount = 0;
	return false;
}

byte *QuonEngine::getQUONMemberCDi(QUONLib *lib, int16 memberId) {
	QUONMemberEntry *entry = enterMember(lib, (uint16)memberId);
	if (!entry)
		return nullptr;
	QUONGroupEntry &group = *_curGroup;
	QUONMemberEntry &m = *entry;
	if (m.data)
		return m.data;
	// The type's load callback allocates the member's size: nothing is read for a member that
	// its library cannot hold.
	if (!memberFitsLibrary(lib, group, indexOf((uint16)memberId), "getQUONMemberCDi"))
		return nullptr;
	if (!openReadWindow(lib, group, m))
		return nullptr;
	if (!(m.flags & QUONMemberEntry::kFlagStored)) {
		// A packed member is given no more room than its codes fill: they are followed once
		// before the type's load callback allocates its size.
		const char *fault;
		if (walkWindow(nullptr, m.size, m.flags, fault) < m.size) {
			Common::fileWarning(libName(lib),
			                    "QuonEngine::getQUONMemberCDi(): the codes of the member 0x%04X give less than its %u bytes",
			                    (uint16)memberId, m.size);
			return nullptr;
		}
		// The trial walk has moved the window on, so it is opened again at the member's first
		// byte.
		openReadWindow(lib, group, m);
	}
	runCallback(lib, lib->callbacks.typeLoad, lib->callbacks.typeTableSize, m.type, "type load");
	if (m.loadCallback)
		runCallback(lib, lib->callbacks.memberLoad, lib->callbacks.memberTableSize, m.loadCallback, "member load");
	if (_loadDepth == 0 && _pendingCount)
		resolvePendingFixups();
	// The data pointer is expected from the callbacks. If they set none, the result is null, and a
	// group load counts that as a failure.
	return _curMember->data;
}

// Points the read cursor at the member's first byte, in the resident block or in the sector
// buffer. In the buffer the window ends with the sector; a longer member goes on through
// nextBlock.
bool QuonEngine::openReadWindow(QUONLib *lib, QUONGroupEntry &group, const QUONMemberEntry &m) {
	if (group.flags & QUONGroupEntry::kFlagResident) {
		uint32 start = group.dataStart();
		// The offset is compared with the start first, as the unsigned difference would wrap for a
		// smaller one.
		if (!group.residentData || m.offset < start || m.offset - start >= group.packedSize) {
			Common::fileWarning(libName(lib),
			                    "QuonEngine::getQUONMemberCDi(): the member is outside of the resident group data");
			return false;
		}
		_readCursor = group.residentData + (m.offset - start);
		_readEnd = group.residentData + group.packedSize;
		_readAvail = (int32)group.packedSize;
	} else {
		// The buffered sector is reused when it belongs to this library and covers the offset, so
		// small neighbouring members share one disc read.
		if (_bufferLib != lib || m.offset < _bufferStart || m.offset >= _bufferStart + kForm2UserSize)
			initBuffer(lib, m.offset);
		_readCursor = _sectorBuffer + (m.offset - _bufferStart);
		_readEnd = _sectorBuffer + kForm2UserSize;
		_readAvail = (int32)(_readEnd - _readCursor);
	}
	return true;
}

// The offset is rounded down to a sector's start, so one call reads the user data of a single
// sector.
void QuonEngine::initBuffer(QUONLib *lib, uint32 offset) {
	offset -= offset % kForm2UserSize;
	if (!libRead(lib->file, offset, _sectorBuffer, kForm2UserSize))
		_xp->fileError("Disc error.  The Disc may be dirty.",
		               lib->file ? Common::String(lib->file->getName()) : Common::String());
	_bufferLib = lib;
	_bufferStart = offset;
}

void QuonEngine::nextBlock() {
	// The next sector is taken from _curLib, so that must still be the member's library while its
	// data is being read.
	initBuffer(_curLib, _bufferStart + kForm2UserSize);
	_readCursor = _sectorBuffer;
	_readEnd = _sectorBuffer + kForm2UserSize;
	_readAvail = kForm2UserSize;
}

// Returns true in every case, also when there was nothing to free. The member's callback runs even
// without data, the type's only with it.
bool QuonEngine::freeQUONMember(QUONLib *lib, int16 memberId) {
	if (!lib)
		return true;
	QUONGroupEntry *group = groupEntry(lib, (uint16)memberId);
	if (!group || !group->directory)
		return true;
	_curGroup = group;
	_curDirectory = group->directory;
	uint index = indexOf((uint16)memberId);
	if (index >= group->members.size())
		return true;
	QUONMemberEntry &m = group->members[index];
	_curMember = &m;
	if (m.freeCallback)
		runCallback(lib, lib->callbacks.memberFree, lib->callbacks.memberTableSize, m.freeCallback, "member free");
	if (!m.data)
		return true;
	runCallback(lib, lib->callbacks.typeFree, lib->callbacks.typeTableSize, m.type, "type free");
	// On CD-i the memory is left to the type's callback. Elsewhere the pointer is tested again, as
	// that callback may have cleared it.
	if (!_isCDi && m.data) {
		// Pointers resolved into this block must be forgotten while its address range is still its
		// own, thus before freeMem.
		forgetResolvedPtrs(m.data, m.size);
		// A picture of the member that the screen still shows from there is drawn first.
		_xp->releasePictureMemory(m.data, m.size);
		_xp->freeMem(m.data);
		m.data = nullptr;
	}
	return true;
}

// The group's free callback runs even when its member list was never loaded. Outside CD-i
// freeMembers has no effect and the members are always freed.
void QuonEngine::freeQUONGroup(QUONLib *lib, int16 groupId, int16 freeMembers) {
	if (!lib)
		return;
	QUONGroupEntry *group = groupEntry(lib, (uint16)groupId);
	if (!group)
		return;
	_curGroup = group;
	_curDirectory = group->directory;
	if (group->freeCallback)
		runCallback(lib, lib->callbacks.groupFree, lib->callbacks.groupTableSize, group->freeCallback, "group free");
	if (!group->directory)
		return;
	if (_isCDi && !freeMembers) {
		if (group->flags & QUONGroupEntry::kFlagResident) {
			_xp->freeMem(group->residentData);
			group->residentData = nullptr;
			// Without clearing this flag attemptFreeIndex would refuse to drop the member list.
			group->flags &= ~QUONGroupEntry::kFlagResident;
		}
	} else {
		uint16 base = (uint16)groupId & 0xFF00;
		// Every member the group can hold, also on CD-i where a count byte of 0 loads 256.
		for (uint i = 0; i < group->count(); i++)
			freeQUONMember(lib, (int16)(base + i));
	}
	attemptFreeIndex(lib, groupId);
}

// Frees the member list if nothing depends on it; true means that no list is loaded any more. It
// has to stay while a member has data, because the lookups go through it and reading it again
// would clear the data pointers.
bool QuonEngine::attemptFreeIndex(QUONLib *lib, int16 memberId) {
	QUONGroupEntry *group = groupEntry(lib, (uint16)memberId);
	if (!group || !group->directory)
		return true;
	if (_isCDi && (group->flags & QUONGroupEntry::kFlagResident))
		return false;
	for (int i = (int)group->count() - 1; i >= 0; i--) {
		if (group->members[i].data)
			return false;
	}
	_xp->freeMem(group->directory);
	group->directory = nullptr;
	if (_curDirectory == nullptr || _curGroup == group)
		_curDirectory = nullptr;
	return true;
}

byte *QuonEngine::memberAddr(QUONLib *lib, int16 memberId) const {
	const QUONMemberEntry *m = loadedDirectoryMember(lib, (uint16)memberId);
	return m ? m->data : nullptr;
}

// The high half of the reference is the member id, the low half a byte offset: 0x03050010 is byte
// 16 of member 0x0305. Offset 0 is accepted even for a member of size 0.
byte *QuonEngine::memberAddrOffset(QUONLib *lib, uint32 reference) const {
	const QUONMemberEntry *m = loadedDirectoryMember(lib, (uint16)(reference >> 16));
	uint32 offset = reference & 0xFFFF;
	// A reference points inside its member.
	if (!m || !m->data || (offset >= m->size && offset != 0))
		return nullptr;
	return m->data + offset;
}

// The size is known as soon as the member list is loaded, even if the data is not. 0 can mean an
// unknown member as well as an empty one.
uint32 QuonEngine::memberSize(QUONLib *lib, int16 memberId) const {
	const QUONMemberEntry *m = loadedDirectoryMember(lib, (uint16)memberId);
	return m ? m->size : 0;
}

byte *QuonEngine::groupAddr(QUONLib *lib, int16 groupId) const {
	if (!lib)
		return nullptr;
	QUONGroupEntry *group = groupEntry(lib, (uint16)groupId);
	return group ? group->directory : nullptr;
}

// The member must hold at least 8 bytes: x, y, width and height, in the machine's own byte order,
// unlike the big-endian lists. The values 10, 20, 30, 40 give a rectangle from (10, 20) to (40,
// 60).
Common::Rect QuonEngine::memberToRect(const byte *member) {
	int16 x = (int16)READ_UINT16(member), y = (int16)READ_UINT16(member + 2);
	int16 w = (int16)READ_UINT16(member + 4), h = (int16)READ_UINT16(member + 6);
	return Common::Rect(x, y, x + w, y + h);
}

} // End of namespace Quon
