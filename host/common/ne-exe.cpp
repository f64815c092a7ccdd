/*
 * Loads a 16-bit NE executable into memory, checks its tables and hands out copies of segment and
 * resource bytes. Loading from a stream or from memory clears the object, fills _file and calls
 * parse(), which reads the segments, then the resources, tests their bytes for overlap and builds
 * the lookup maps last. A fault met in parse() is warned of and leaves the object empty. The
 * getters work from the arrays and maps built there, and copyOut() gives the caller a stream with
 * its own buffer, which may outlive this object.
 */
#include "common/ne-exe.h"
#include "common/algorithm.h"
#include "common/file.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include <new>

namespace Common {

namespace {

const uint32 kMZHeaderSize = 0x40;
const uint32 kNEHeaderSize = 0x40;

// Whether size bytes at offset lie over the MZ header or the NE header and its tables.
bool overHeaders(uint32 offset, uint32 size, uint32 ne, uint32 tablesEnd) {
	// The sum is taken in 64 bits so that it cannot wrap. The gap between the MZ header and ne is
	// open to data: with ne at 0x80, 0x40 bytes at 0x40 end at 0x80 and pass, while 0x41 bytes
	// there are refused.
	const uint64 end = (uint64)offset + size;
	return size && (offset < kMZHeaderSize || (offset < tablesEnd && end > ne));
}

} // End of anonymous namespace

void NEResources::clear() {
	_file.clear();
	_segments.clear();
	_autoDataSegment = 0;
	_resources.clear();
	_byNumber.clear();
	_byName.clear();
	_lookupSteps = 0;
}

bool NEResources::loadFromEXE(SeekableReadStream *stream) {
	clear();
	if (!stream)
		return false;
	_fileName = stream->getStreamName();
	int64 size = stream->size();
	if (size <= 0 || size > 0x7FFFFFFF || !stream->seek(0)) {
		fileWarning(_fileName, "NEResources: the executable cannot be read");
		return false;
	}
	_file.resize((uint32)size);
	if (stream->read(_file.data(), (uint32)size) != (uint32)size) {
		fileWarning(_fileName, "NEResources: the executable cannot be read");
		clear();
		return false;
	}
	return parse();
}

bool NEResources::loadFromEXE(const Path &fileName) {
	File f;
	if (!f.open(fileName))
		return false;
	return loadFromEXE(&f);
}

bool NEResources::loadFromMemory(const byte *data, uint32 size) {
	clear();
	if (!data || !size)
		return false;
	_file.assign(data, data + size);
	return parse();
}

bool NEResources::parse() {
	uint32 size = _file.size();
	const byte *f = _file.data();
	const char *fault = nullptr;
	uint32 ne = 0;
	// The order of the tests matters: the size test comes before the reads at 0 and 0x3C, and ne >
	// size before size - ne, which would otherwise wrap and let the signature be read outside the
	// file.
	if (size < 0x40 || READ_LE_UINT16(f) != MKTAG16('Z', 'M'))
		fault = "not an MZ executable";
	else if ((ne = READ_LE_UINT32(f + 0x3C)) > size || size - ne < 0x40 || READ_LE_UINT16(f + ne) != MKTAG16('E', 'N'))
		fault = "no NE header";
	else if (ne < kMZHeaderSize)
		fault = "the NE header lies over the MZ header";
	if (!fault) {
		uint32 segCount = READ_LE_UINT16(f + ne + 0x1C);
		// Table offsets in the header count from ne, while segment sectors count from the start of
		// the file.
		uint32 segTable = ne + READ_LE_UINT16(f + ne + 0x22);
		uint32 resTable = READ_LE_UINT16(f + ne + 0x24);
		uint32 resident = READ_LE_UINT16(f + ne + 0x26);
		uint32 shift = READ_LE_UINT16(f + ne + 0x32);
		if (shift == 0)
			shift = 9;
		_autoDataSegment = READ_LE_UINT16(f + ne + 0x0E);
		// The tables follow the header in their order, and the bytes of segments and resources
		// lie outside the headers and the tables up to the resident names: a table or bytes over
		// another would read one kind of record as another.
		const uint32 segTableEnd = segTable + segCount * 8;
		// With ne 0x80, resTable 0x60 and resident 0x90 this gives 0x110, the start of the
		// resident names.
		const uint32 tablesEnd = ne + MAX(resTable, resident);
		if (shift > 16)
			fault = "the segment alignment is out of range";
		else if ((uint64)segTable + (uint64)segCount * 8 > size)
			fault = "the segment table lies outside the file";
		else if (segTable < ne + kNEHeaderSize || (resTable != resident && ne + resTable < segTableEnd))
			fault = "a table lies over the header or the table before it";
		else if (_autoDataSegment > segCount)
			fault = "the automatic data segment does not exist";
		for (uint32 i = 0; !fault && i < segCount; i++) {
			const byte *s = f + segTable + i * 8;
			NESegment seg;
			uint32 sector = READ_LE_UINT16(s);
			uint32 len = READ_LE_UINT16(s + 2);
			seg.flags = READ_LE_UINT16(s + 4);
			uint32 minAlloc = READ_LE_UINT16(s + 6);
			seg.offset = sector << shift;
			// A length of 0 stands for 64 KB, unless sector is 0, which means no bytes in the
			// file. With shift 9, sector 3 starts at 0x600.
			seg.size = sector ? (len ? len : 0x10000) : 0;
			seg.minAlloc = minAlloc ? minAlloc : 0x10000;
			if ((uint64)seg.offset + seg.size > size)
				fault = "a segment lies outside the file";
			else if (overHeaders(seg.offset, seg.size, ne, tablesEnd))
				fault = "a segment lies over the headers";
			_segments.push_back(seg);
		}
		// No resources is fine: the table offset then equals the resident names table's.
		if (!fault && resTable != resident && !parseResources(ne + resTable, ne, tablesEnd))
			fault = "the resource table is damaged";
		if (!fault && !bytesApart())
			fault = "segments or resources share their bytes";
	}
	if (fault) {
		fileWarning(_fileName, "NEResources: %s", fault);
		clear();
		return false;
	}
	indexResources();
	return true;
}

void NEResources::indexResources() {
	for (uint32 i = 0; i < _resources.size(); i++) {
		const Resource &r = _resources[i];
		if (!r.id.isString) {
			// Type 0x0A with id 5 gives 0x000A0005; getResource() must build the same key. An
			// entry already present is kept, so the first of several duplicates wins.
			const uint32 key = (uint32)r.type << 16 | r.id.id;
			if (!_byNumber.contains(key))
				_byNumber[key] = i;
		} else if (!_byName[r.type].contains(r.id.name)) {
			_byName[r.type][r.id.name] = i;
		}
	}
}

bool NEResources::parseResources(uint32 table, uint32 ne, uint32 tablesEnd) {
	uint32 size = _file.size();
	const byte *f = _file.data();
	if ((uint64)table + 2 > size)
		return false;
	uint32 shift = READ_LE_UINT16(f + table);
	// A 16-bit value shifted by at most 16 still fits in 32 bits, so the offsets and sizes below
	// cannot overflow.
	if (shift > 16)
		return false;
	uint32 p = table + 2;
	// Names follow the type list's end.
	uint32 firstName = size;
	for (;;) {
		if (p + 2 > size)
			return false;
		uint16 typeID = READ_LE_UINT16(f + p);
		if (typeID == 0)
			break;
		if (p + 8 > size)
			return false;
		uint32 count = READ_LE_UINT16(f + p + 2);
		p += 8;
		if ((uint64)p + (uint64)count * 12 > size)
			return false;
		// Types named by strings are not used by the data this host reads; their resources are
		// skipped.
		bool numbered = (typeID & 0x8000) != 0;
		for (uint32 i = 0; i < count; i++, p += 12) {
			if (!numbered)
				continue;
			Resource r;
			r.type = typeID & 0x7FFF;
			r.offset = (uint32)READ_LE_UINT16(f + p) << shift;
			r.size = (uint32)READ_LE_UINT16(f + p + 2) << shift;
			uint16 id = READ_LE_UINT16(f + p + 6);
			if (id & 0x8000) {
				r.id.id = id & 0x7FFF;
			} else {
				// Without the high bit, id is an offset from the start of the resource table to a
				// length byte followed by the name. Both the length byte and the characters it
				// counts must lie in the file.
				uint32 at = table + id;
				if (at >= size || at + 1 + f[at] > size)
					return false;
				r.id.isString = true;
				r.id.name = String((const char *)f + at + 1, f[at]);
				firstName = MIN(firstName, at);
			}
			// The last resource may be padded past the end of the file; only what is there counts.
			if (r.offset > size)
				return false;
			// In a file of 0x2000 bytes, a resource at 0x1F00 with a listed size of 0x200 is cut
			// to 0x100.
			r.size = MIN<uint32>(r.size, size - r.offset);
			if (overHeaders(r.offset, r.size, ne, tablesEnd))
				return false;
			_resources.push_back(r);
		}
	}
	// Here p is at the zero word ending the type list, so names may start at p + 2 at the
	// earliest. Without named resources firstName is still size, and the test holds.
	return firstName >= p + 2;
}

bool NEResources::bytesApart() const {
	// The bytes of one segment or resource read as another's would be taken for another kind.
	struct Block {
		uint32 offset, size;
	};
	Array<Block> blocks;
	for (const NESegment &s : _segments)
		if (s.offset && s.size)
			blocks.push_back(Block{s.offset, s.size});
	for (const Resource &r : _resources)
		if (r.size)
			blocks.push_back(Block{r.offset, r.size});
	Common::sort(blocks.begin(), blocks.end(), [](const Block &a, const Block &b) { return a.offset < b.offset; });
	// After sorting, comparing neighbours is enough: if each block ends by the start of the next,
	// no two can overlap. A block of 0x200 bytes at 0x400 may be followed by one at 0x600. Empty
	// blocks were left out above.
	for (uint32 i = 1; i < blocks.size(); i++)
		if ((uint64)blocks[i - 1].offset + blocks[i - 1].size > blocks[i].offset)
			return false;
	return true;
}

SeekableReadStream *NEResources::copyOut(uint32 offset, uint32 size) const {
	if ((uint64)offset + size > _file.size())
		return nullptr;
	// The buffer comes from malloc because MemoryReadStream releases it with free(). At least one
	// byte is asked for, since malloc(0) may return null, which would be taken for lack of memory.
	byte *buf = (byte *)malloc(MAX<uint32>(size, 1));
	if (!buf)
		throw std::bad_alloc();
	if (size)
		memcpy(buf, _file.data() + offset, size);
	return new MemoryReadStream(buf, size, DisposeAfterUse::YES);
}

SeekableReadStream *NEResources::getSegment(uint32 index) const {
	if (index >= _segments.size() || _segments[index].offset == 0)
		return nullptr;
	return copyOut(_segments[index].offset, _segments[index].size);
}

Array<uint16> NEResources::getResourceTypes() const {
	Array<uint16> types;
	for (const Resource &r : _resources)
		if (types.empty() || types.back() != r.type)
			types.push_back(r.type);
	return types;
}

Array<NEResourceID> NEResources::getResourceIDList(uint16 type) const {
	Array<NEResourceID> ids;
	for (const Resource &r : _resources)
		if (r.type == type)
			ids.push_back(r.id);
	return ids;
}

SeekableReadStream *NEResources::getResource(uint16 type, uint16 id) const {
	++_lookupSteps;
	const auto it = _byNumber.find((uint32)type << 16 | id);
	if (it == _byNumber.end())
		return nullptr;
	const Resource &r = _resources[it->second];
	return copyOut(r.offset, r.size);
}

SeekableReadStream *NEResources::getResource(uint16 type, const String &name) const {
	++_lookupSteps;
	const auto names = _byName.find(type);
	if (names == _byName.end())
		return nullptr;
	const auto it = names->second.find(name);
	if (it == names->second.end())
		return nullptr;
	const Resource &r = _resources[it->second];
	return copyOut(r.offset, r.size);
}

} // End of namespace Common
