#ifndef QUON_RESOURCE_H
#define QUON_RESOURCE_H

// Records of an open resource library (".qnb"): header, groups and members as read from the
// archive's big-endian directories, and the callback tables a library is opened with.

#include "common/array.h"
#include "common/ptr.h"
#include "common/types.h"

namespace Common {
class File;
}

namespace Quon {

// A plain callback of the resource tables; it works on the engine's current library, group
// and member.
typedef void (*QUONCallback)();

struct QUONCallbacks {
	QUONCallback *typeLoad = nullptr;
	QUONCallback *typeFree = nullptr;
	QUONCallback *memberLoad = nullptr;
	QUONCallback *memberFree = nullptr;
	QUONCallback *groupLoad = nullptr;
	QUONCallback *groupFree = nullptr;
	// Entries of the two group tables; it also bounds function references.
	uint32 groupSlotCount = 0;
	// Entries of the type tables, the member tables and the group tables: an index from the
	// archive at or above its table's size names no callback.
	uint32 typeTableSize = 0;
	uint32 memberTableSize = 0;
	uint32 groupTableSize = 0;
};

struct QUONHeader {
	byte id[11] = {};
	byte groupCount = 0;
	uint32 reserved = 0;
};

struct QUONMemberEntry {
	enum {
		kFlagStored = 0x08 // stored without compression
	};
	byte flags = 0;
	byte loadCallback = 0;
	byte freeCallback = 0;
	byte type = 0;
	uint32 size = 0;
	uint32 offset = 0;
	uint32 reserved = 0;
	byte *data = nullptr;
};

struct QUONGroupEntry {
	enum {
		kFlagResident = 0x01 // CD-i: the group's stored data are held in memory
	};
	byte flags = 0;
	byte loadCallback = 0;
	byte freeCallback = 0;
	byte memberCount = 0;    // 0 stands for 256
	uint32 packedSize = 0;
	uint32 directoryOffset = 0;
	uint32 reserved = 0;
	byte *directory = nullptr;     // the raw member directory from byte 4, while loaded
	byte *residentData = nullptr;  // CD-i
	Common::Array<QUONMemberEntry> members;

	uint count() const { return memberCount ? memberCount : 256; }
	// Logical offset of the group's stored member data.
	uint32 dataStart() const { return directoryOffset + 16 * count(); }
};

struct QUONLib {
	// Opens past the first, in 32 bits: a library opened again and again never wraps the count
	// below zero and is closed while still held.
	int32 refCount = 0;
	int16 groupCount = 0;       // the header's byte; 0 stands for 256
	Common::File *file = nullptr;
	QUONCallbacks callbacks;
	Common::Array<QUONGroupEntry> groups;
};

// Member id: group in the high byte, member index in the low byte.
inline uint groupOf(uint16 memberId) { return memberId >> 8; }
inline uint indexOf(uint16 memberId) { return memberId & 0xFF; }

} // End of namespace Quon

#endif
