/*
 * Reads numbered entries out of a KRO archive and maps pak names to entry numbers. open() reads
 * the entry table and keeps the file open, and load() then seeks to an entry and copies or
 * inflates it. loadDirectory() fills the name table separately, from a built-in array or from a
 * file. Damage found while opening or reading a directory goes to error(), while a bad entry or an
 * unknown pak name goes to resourceDamaged(), whose exception a caller can catch.
 */
#include "tormvale/archive.h"

#include <stdarg.h>

#include "common/compression/deflate.h"
#include "common/debug.h"
#include "common/memstream.h"
#include "common/textconsole.h"

namespace Tormvale {

// The argument list is closed before the throw, as nothing after it runs. The exception unwinds
// the callers, so locals such as the buffer of packed bytes in load() are freed on the way.
void resourceDamaged(const char *fmt, ...) {
	va_list va;
	va_start(va, fmt);
	const Common::String msg = Common::String::vformat(fmt, va);
	va_end(va);
	throw ResourceDamage(msg);
}

// A pak ends where the next one begins: SA02 covers entries 0 to 178 because SA03 starts at 179.
// The row with the null name ends the loop in loadDirectory().
const _PakDirectoryEntry kKsvgaPakDirectory[] = {
	{ "SA02", 0 }, { "SA03", 179 }, { "SA06", 380 }, { "SA08", 459 },
	{ "SA09", 544 }, { "SA10", 609 }, { "SA11", 688 }, { "SA12", 724 },
	{ "SB02", 815 }, { "SB03", 882 }, { "SB06", 1001 }, { "SB08", 1039 },
	{ "SB09", 1057 }, { "SB10", 1076 }, { "SB11", 1099 }, { "SB12", 1108 },
	{ "SM02", 1138 }, { "SM03", 1180 }, { "SM06", 1234 }, { "SM08", 1251 },
	{ "SM09", 1262 }, { "SM10", 1271 }, { "SM11", 1286 }, { "SM12", 1292 },
	{ "SOBJECT", 1306 }, { "S_CURSOR", 1315 }, { "S_DEBUG", 1316 }, { "S_FONT", 1317 },
	{ "S_PANEL", 1320 },
	{ nullptr, 0 }
};

// Numbering starts again at 0, independent of the table above. If both were loaded into one
// KroArchive, SA02 and MUS02 would name the same entry.
const _PakDirectoryEntry kKsoundPakDirectory[] = {
	{ "MUS02", 0 }, { "MUS03", 6 }, { "MUS06", 23 }, { "MUS08", 32 },
	{ "MUS09", 34 }, { "MUS10", 38 }, { "MUS11", 41 }, { "MUS12", 42 },
	{ "SMP02", 45 }, { "SMP03", 113 }, { "SMP06", 165 }, { "SMP08", 196 },
	{ "SMP09", 222 }, { "SMP10", 244 }, { "SMP11", 261 }, { "SMP12", 277 },
	{ "SOUNDTST", 305 },
	{ "WUS02", 308 }, { "WUS03", 314 }, { "WUS06", 331 }, { "WUS08", 340 },
	{ "WUS09", 342 }, { "WUS10", 346 }, { "WUS11", 349 }, { "WUS12", 350 },
	{ nullptr, 0 }
};

namespace {

// Two 32-bit words: one that is skipped, then the entry count.
const uint32 kHeaderSize = 8;
// Five 32-bit words, of which readEntryTable() keeps four.
const uint32 kEntrySize = 20;
// An 8-byte name and a 32-bit base index.
const uint32 kDirectoryEntrySize = 12;
// Deflate cannot expand a byte into more than 1032 (RFC 1951's longest match per shortest code).
const uint32 kMaxInflateRatio = 1032;

// Takes inflated bytes into a buffer that grows with them, up to the entry's unpacked size;
// a write past it is refused, which fails the inflation.
class EntryWriteStream : public Common::WriteStream {
public:
	// Works on the caller's array, which must outlive the stream. It is emptied first so that old
	// contents do not count towards the limit.
	EntryWriteStream(Common::Array<byte> &data, uint32 limit) : _data(data), _limit(limit) { _data.clear(); }

	uint32 write(const void *dataPtr, uint32 dataSize) override {
		// With a limit of 100 and 90 bytes held, a write of 20 takes 10 and sets the error. As n
		// is cut to the room left, the size cannot pass the limit and this subtraction cannot
		// wrap.
		const uint32 n = MIN<uint32>(dataSize, _limit - _data.size());
		const byte *p = (const byte *)dataPtr;
		_data.insert(_data.end(), p, p + n);
		if (n < dataSize)
			_err = true;
		return n;
	}
	int64 pos() const override { return _data.size(); }
	bool err() const override { return _err; }
	void clearErr() override { _err = false; }

private:
	Common::Array<byte> &_data;
	uint32 _limit;
	bool _err = false;
};

} // End of anonymous namespace

// With start 0x5A the bytes 0x10, 0x01 become 0x4A, 0x4B. Each result depends on all bytes before
// it, so a block has to be done from its first byte in one go.
void decryptBuffer(byte *buffer, uint32 size, byte start) {
	byte value = start;
	for (uint32 i = 0; i < size; i++) {
		value ^= buffer[i];
		buffer[i] = value;
	}
}

// Appends to dir without clearing it, and may already have added entries when it returns false.
bool readPakDirectory(Common::SeekableReadStream &stream, Common::Array<PakDirectoryEntry> &dir) {
	const uint32 count = stream.readUint32LE();
	if (stream.eos() || stream.err())
		return false;
	const int64 left = stream.size() - stream.pos();
	// Tested before the loop so that a false count cannot drive it: 100 bytes left allow at most 8
	// records. A negative left is ruled out first, since the cast would make it huge.
	if (left < 0 || count > (uint64)left / kDirectoryEntrySize)
		return false;
	for (uint32 i = 0; i < count; i++) {
		// A name of 8 characters fills its field without a terminator, so the ninth byte supplies
		// one; a shorter name ends at its first zero.
		char name[9];
		stream.read(name, 8);
		name[8] = 0;
		PakDirectoryEntry e;
		e.name = name;
		e.baseIndex = stream.readSint32LE();
		debug(0, "{ \"%s\", %d },", e.name.c_str(), e.baseIndex);
		dir.push_back(e);
	}
	return !stream.err();
}

KroArchive::KroArchive() : _resourceTypes(nullptr) {
}

KroArchive::~KroArchive() {
	close();
}

// Drops the previous file and its entries first. The pak directory is left as it was, so it may be
// loaded before or after this.
void KroArchive::open(const char *filename) {
	close();
	_entries.clear();
	_filename = filename;
	_file.reset(new Common::File());
	if (!_file->open(Common::Path(filename, '/')))
		error("KroArchive::open() Could not open %s", filename);
	readEntryTable();
}

void KroArchive::open(Common::SeekableReadStream *stream, const char *name) {
	close();
	_entries.clear();
	_filename = name;
	_file.reset(new Common::File());
	if (!_file->open(stream, name))
		error("KroArchive::open() Could not open %s", name);
	readEntryTable();
}

void KroArchive::readEntryTable() {
	const char *filename = _filename.c_str();
	_file->readUint32LE();
	const uint32 count = _file->readUint32LE();
	const int64 fileSize = _file->size();
	// A file too short for the 8 header bytes sets eos and is refused before the subtraction could
	// go negative. A file of 108 bytes has room for (108 - 8) / 20 = 5 entries.
	if (_file->eos() || (uint64)count > (uint64)(fileSize - kHeaderSize) / kEntrySize)
		error("KroArchive::open() %s is damaged: %u entries do not fit in %d bytes", filename, count, (int)fileSize);
	_entries.resize(count);
	for (uint32 i = 0; i < count; i++) {
		KroArchiveEntry &e = _entries[i];
		e.size = _file->readUint32LE();
		e.packedSize = _file->readUint32LE();
		_file->readUint32LE();
		e.offset = _file->readUint32LE();
		e.compressionType = _file->readUint32LE();
	}
	if (_file->err())
		error("KroArchive::open() Could not read %s", filename);
}

// Rows are added behind those already loaded. Lookups stop at the first match, so of two rows with
// the same name the earlier one wins.
void KroArchive::loadDirectory(const _PakDirectoryEntry *table) {
	for (; table->name; table++) {
		PakDirectoryEntry e;
		e.name = table->name;
		e.baseIndex = table->baseIndex;
		_pakDirectory.push_back(e);
	}
}

void KroArchive::loadDirectory(const char *filename, uint32 offset, bool scrambled) {
	debug(0, "%s", filename);
	Common::File file;
	if (!file.open(Common::Path(filename, '/')))
		error("PakDirectory::load() Could not open %s", filename);
	loadDirectory(file, filename, offset, scrambled);
}

void KroArchive::loadDirectory(Common::SeekableReadStream &file, const char *filename, uint32 offset, bool scrambled) {
	bool ok;
	if (scrambled) {
		debug(0, "Directory from encrypted data");
		file.seek(offset);
		const uint32 dataSize = file.readUint32LE();
		debug(0, "dirDataSize = %d", dataSize);
		// The size prefix is compared with the bytes really left before a block of that size is
		// allocated.
		const int64 left = file.size() - file.pos();
		if (file.eos() || left < 0 || dataSize > (uint64)left)
			error("PakDirectory::load() %s is damaged", filename);
		Common::Array<byte> block(dataSize);
		if (dataSize && file.read(block.data(), dataSize) != dataSize)
			error("PakDirectory::load() %s is damaged", filename);
		if (dataSize)
			decryptBuffer(block.data(), dataSize);
		// The stream reads straight from block, which must stay alive until readPakDirectory() is
		// done. An empty block ends in the damage error, as no count can be read from it.
		Common::MemoryReadStream stream(block.data(), dataSize);
		ok = readPakDirectory(stream, _pakDirectory);
	} else {
		debug(0, "Directory from non-encrypted data");
		file.seek(0);
		ok = readPakDirectory(file, _pakDirectory);
	}
	if (!ok)
		error("PakDirectory::load() %s is damaged", filename);
	_directoryFilename = filename;
}

bool KroArchive::hasResourceType(int16 type) const {
	if (!_resourceTypes)
		return false;
	// The list ends with -1 and is not copied, so it must stay valid for as long as the archive
	// uses it.
	for (const int16 *t = _resourceTypes; *t != -1; t++) {
		if (*t == type)
			return true;
	}
	return false;
}

int32 KroArchive::getPakBaseIndex(const Common::String &pakName) const {
	for (const PakDirectoryEntry &e : _pakDirectory) {
		if (e.name == pakName)
			return e.baseIndex;
	}
	if (!_directoryFilename.empty())
		resourceDamaged("KroArchive::getPakBaseIndex() PakName %s not found in %s", pakName.c_str(),
		                _directoryFilename.c_str());
	resourceDamaged("KroArchive::getPakBaseIndex() PakName %s not found", pakName.c_str());
}

bool KroArchive::findPakBaseIndex(const Common::String &pakName, int32 &baseIndex) const {
	for (const PakDirectoryEntry &e : _pakDirectory) {
		if (e.name == pakName) {
			baseIndex = e.baseIndex;
			return true;
		}
	}
	return false;
}

// The bounds check shared by getSize() and load(). A negative number passed as index arrives as a
// huge unsigned value and fails the same test.
const KroArchiveEntry &KroArchive::entry(uint32 index) const {
	if (index >= _entries.size())
		resourceDamaged("KroArchive::load(%u) No such entry in %s (%u entries)", index, _filename.c_str(), _entries.size());
	return _entries[index];
}

// The unpacked size as the entry table claims it. No data are read, so load() may still refuse the
// entry.
uint32 KroArchive::getSize(uint32 index) const {
	return entry(index).size;
}

void KroArchive::load(uint32 index, Common::Array<byte> &data) {
	debug(1, "KroArchive::load(%08X)", index);
	const KroArchiveEntry &e = entry(index);
	if (!_file || !_file->isOpen())
		resourceDamaged("KroArchive::load(%u) %s is not open", index, _filename.c_str());
	// Plain entries occupy size bytes in the file and packedSize is not looked at; for deflated
	// ones, size is the length after unpacking.
	const uint32 stored = e.compressionType == 4 ? e.packedSize : e.size;
	const int64 fileSize = _file->size();
	if (e.compressionType != 0 && e.compressionType != 4)
		resourceDamaged("KroArchive::load(%d) Unknown compression type %d", (int)index, (int)e.compressionType);
	if ((uint64)e.offset + stored > (uint64)fileSize)
		resourceDamaged("KroArchive::load(%u) Entry lies beyond the end of %s", index, _filename.c_str());
	// Refuses impossible claims before reading: 10 packed bytes give at most 10320, and a size of
	// 11352 yields 11 > 10. The division rounds down, so slightly false sizes pass here and fail
	// the exact comparison after inflating.
	if (e.compressionType == 4 && e.size / kMaxInflateRatio > e.packedSize)
		resourceDamaged("KroArchive::load(%d) Error decompressing type %d", (int)index, (int)e.compressionType);
	_file->seek(e.offset);
	if (e.compressionType == 0) {
		data.resize(e.size);
		if (e.size && _file->read(data.data(), e.size) != e.size)
			resourceDamaged("KroArchive::load(%u) Could not read %s", index, _filename.c_str());
		return;
	}
	Common::Array<byte> packed(e.packedSize);
	if (e.packedSize && _file->read(packed.data(), e.packedSize) != e.packedSize)
		resourceDamaged("KroArchive::load(%u) Could not read %s", index, _filename.c_str());
	// The unpacked size is only a claim of the directory: the buffer grows as the data inflate,
	// so that a forged size costs nothing before the data show it false.
	Common::MemoryReadStream packedStream(packed.data(), e.packedSize);
	EntryWriteStream unpacked(data, e.size);
	// Data that end before the claimed size, or would go past it, are refused alike.
	if (!Common::inflateZlibHeaderless(&unpacked, &packedStream) || data.size() != e.size)
		resourceDamaged("KroArchive::load(%d) Error decompressing type %d", (int)index, (int)e.compressionType);
	// Growing in steps can leave spare capacity, which is given back here.
	data.shrink_to_fit();
}

// Only the file goes. The entry table stays, so getSize() still answers, while load() reports that
// the archive is not open.
void KroArchive::close() {
	_file.reset();
}

} // End of namespace Tormvale
