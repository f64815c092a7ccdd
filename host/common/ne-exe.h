#ifndef COMMON_NE_EXE_H
#define COMMON_NE_EXE_H

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/str.h"
#include "common/stream.h"

namespace Common {

// Resource types of NE executables.
enum NEResourceType {
	kNECursor = 0x01,
	kNEBitmap = 0x02,
	kNEIcon = 0x03,
	kNEMenu = 0x04,
	kNEDialog = 0x05,
	kNEString = 0x06,
	kNEFontDir = 0x07,
	kNEFont = 0x08,
	kNEAccelerator = 0x09,
	kNERCData = 0x0A,
	kNEMessageTable = 0x0B,
	kNEGroupCursor = 0x0C,
	kNEGroupIcon = 0x0E,
	kNEVersion = 0x10
};

// One entry of the segment table.
struct NESegment {
	uint32 offset;   // file offset of its bytes (0: the segment has no bytes in the file)
	uint32 size;     // bytes in the file
	uint16 flags;    // bit 0 set: data segment
	uint32 minAlloc; // bytes in memory
	bool isData() const { return (flags & 1) != 0; }
};

// A resource: by number, or by name (numbers and names are separate).
struct NEResourceID {
	bool isString = false;
	uint16 id = 0;
	String name;
	String toString() const { return isString ? name : String::format("%u", id); }
};

// Reads the segment table and the resources of a 16-bit "NE" executable (an MZ stub whose word
// at 0x3C points to the NE header). The whole file is kept in memory, so the source needs to
// live only during loading. Every offset is checked against the file: a header, table or
// segment that lies outside it makes loading fail with a warning.
class NEResources {
public:
	NEResources() {}
	~NEResources() { clear(); }
	NEResources(const NEResources &) = delete;
	NEResources &operator=(const NEResources &) = delete;

	void clear();

	// Reads the stream from its start (it stays the caller's).
	bool loadFromEXE(SeekableReadStream *stream);
	// Opens the file through the search manager.
	bool loadFromEXE(const Path &fileName);
	// Copies the bytes.
	bool loadFromMemory(const byte *data, uint32 size);

	const Array<NESegment> &getSegments() const { return _segments; }
	// The automatic data segment as the header names it: 1-based, 0 when there is none.
	uint16 getAutoDataSegment() const { return _autoDataSegment; }
	// A new stream on the file bytes of segment `index` (0-based in getSegments()), or null when
	// the index is out of range or the segment has no bytes in the file.
	SeekableReadStream *getSegment(uint32 index) const;

	// The resource types present, in table order.
	Array<uint16> getResourceTypes() const;
	// The resources of a type, in table order.
	Array<NEResourceID> getResourceIDList(uint16 type) const;
	// A new stream on a resource's bytes, or null.
	SeekableReadStream *getResource(uint16 type, uint16 id) const;
	SeekableReadStream *getResource(uint16 type, const String &name) const;
	// How many resources the lookups by id and name have looked at since loading: a check that a
	// lookup costs the same however many resources the executable has.
	uint64 lookupSteps() const { return _lookupSteps; }

private:
	struct Resource {
		uint16 type;
		NEResourceID id;
		uint32 offset, size;
	};

	bool parse();
	// The resource table at tableOffset; no resource's bytes may lie over the headers, the NE
	// header at ne and its tables before tablesEnd.
	bool parseResources(uint32 tableOffset, uint32 ne, uint32 tablesEnd);
	// Whether no two segments or resources share a byte.
	bool bytesApart() const;
	SeekableReadStream *copyOut(uint32 offset, uint32 size) const;

	Array<byte> _file;
	String _fileName; // of the executable, for the warnings
	Array<NESegment> _segments;
	uint16 _autoDataSegment = 0;
	Array<Resource> _resources;
	// The first resource of each type and number (type << 16 | id), and of each type and name
	// (case ignored), by its index in _resources.
	HashMap<uint32, uint32> _byNumber;
	HashMap<uint16, HashMap<String, uint32, IgnoreCase_Hash, IgnoreCase_EqualTo> > _byName;
	mutable uint64 _lookupSteps = 0;
	void indexResources();
};

} // End of namespace Common

#endif
