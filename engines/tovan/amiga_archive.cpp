/*
 * Indexes the resources that the Mdir directory lists across the DataA, DataB and further volumes,
 * and serves them as unpacked memory streams. open() clears old state, checks each directory
 * record against the chunk header in its volume, and then adds the optional Info and PREF
 * settings. A lookup turns type and number into a name such as "MM_0007", finds it in _entries,
 * reads the stored bytes under the mutex and unpacks them if they carry the PP20 mark. Records
 * that fail the checks go to _damaged instead. The two static byte decoders, for PP20 blocks and
 * planar sprites, need no open archive.
 */
#include "tovan/amiga_archive.h"

#include <new>
#include <stdlib.h>
#include <string.h>

#include "common/compression/powerpacker.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/textconsole.h"
#include "tovan/amiga_convert.h"
#include "tovan/held_file.h"
#include "tovan/tovan.h"

namespace Tovan {

namespace {

// These two entries share the map with the numbered resources but follow their own read paths,
// chosen by name in readAndDecompressEntry().
const char *const kSceneTableName = "scene_table";
const char *const kInfoName = "Info";

// A memory stream that owns a buffer from malloc, or null for none.
Common::SeekableReadStream *ownedStream(byte *data, uint32 length) {
	return data ? new Common::MemoryReadStream(data, length, DisposeAfterUse::YES) : nullptr;
}

// The directory lists each resource of the four kinds (numbers 0..65535) at most once, in
// records of 10 bytes behind its 18-byte header; a larger file is not one.
const uint32 kMaxMdirSize = 18 + 4 * 65536 * 10;
// The information file and the preferences are a few dozen bytes.
const uint32 kMaxSmallFileSize = 65536;

// The whole file as bytes; false when it is missing, larger than limit (tooLarge then set) or a
// read comes short.
bool readWholeFile(const char *name, Common::Array<byte> &out, uint32 limit, bool *tooLarge = nullptr) {
	if (tooLarge)
		*tooLarge = false;
	Common::File f;
	if (!f.open(Common::Path(name)))
		return false;
	const int64 size = f.size();
	if (size < 0 || size > (int64)limit) {
		if (tooLarge)
			*tooLarge = true;
		return false;
	}
	// An empty file counts as a success with an empty array, so callers check the length
	// themselves before reading fields.
	out.resize((uint32)size);
	return size == 0 || f.read(out.data(), (uint32)size) == (uint32)size;
}

} // End of anonymous namespace

TovanAmigaArchive::TovanAmigaArchive() {}

TovanAmigaArchive::~TovanAmigaArchive() {
	close();
}

// --- Names ---

AmigaResourceType TovanAmigaArchive::typeFromTag(uint16 tag) {
	switch (tag) {
	case kAmigaResFont:
	case kAmigaResScene:
	case kAmigaResObject:
	case kAmigaResSound:
		return (AmigaResourceType)tag;
	default:
		return kAmigaResNone;
	}
}

const char *TovanAmigaArchive::typeToString(uint16 type) {
	switch (type) {
	case kAmigaResFont:
		return "FF";
	case kAmigaResScene:
		return "MM";
	case kAmigaResObject:
		return "OO";
	case kAmigaResSound:
		return "OS";
	default:
		return "??";
	}
}

// The number is padded to at least four digits, not cut to four: 7 gives "_0007" and 12345 gives
// "_12345". The index, the damage list and the lookups all build their key here, so the format
// must stay the same for all of them.
Common::String TovanAmigaArchive::makeResourceName(uint16 type, uint16 number) {
	return Common::String::format("%s_%04u", typeToString(type), (uint)number);
}

bool TovanAmigaArchive::parseResourceName(const Common::String &name, AmigaResourceType &type, uint16 &number) {
	if (name.equalsIgnoreCase(kSceneTableName) || name.equalsIgnoreCase(kInfoName) || name.size() <= 6 ||
	    name[2] != '_')
		return false;
	// The first two characters are joined high byte first, the order in which the directory's tags
	// are read, so "MM" becomes 0x4D4D. On an unknown tag type is already overwritten with
	// kAmigaResNone while number is untouched.
	type = typeFromTag((uint16)(((byte)name[0] << 8) | (byte)name[1]));
	if (type == kAmigaResNone)
		return false;
	number = (uint16)atoi(name.c_str() + 3);
	return true;
}

// --- Life ---

bool TovanAmigaArchive::open() {
	close();
	if (!loadMdir()) {
		// A failure halfway leaves opened volumes and some entries behind; closing again drops
		// them.
		close();
		return false;
	}
	(void)loadInfo();
	debugC(1, kDebugFilePath, "Tovan Amiga archive: %u resources, %u scenes, %u volumes indexed", (uint)_entries.size(),
	       (uint)_sceneCount, (uint)_volumes.size());
	return !_entries.empty();
}

void TovanAmigaArchive::close() {
	// Reads hold the same mutex while they use a volume's file, so the files are not released in
	// the middle of one.
	Common::StackLock lock(_mutex);
	_entries.clear();
	_damaged.clear();
	_volumes.clear();
	_sceneCount = 0;
	_resourceCount = 0;
	_sceneTableSize = 0;
	_info = AmigaInfoData();
	_infoBytes.clear();
}

// Opens a volume on first use and keeps it open for later reads. Growing the array can move its
// elements, so a reference into _volumes must be taken after this call, as loadMdir() does.
bool TovanAmigaArchive::openVolume(uint index) {
	while (_volumes.size() <= index)
		_volumes.push_back(Volume());
	Volume &v = _volumes[index];
	if (v.file)
		return true;
	// Index 0 is DataA and index 2 is DataC; the letter stops at Z.
	v.path = Common::Path(Common::String::format("Data%c", 'A' + (int)MIN<uint>(index, 25)));
	Common::ScopedPtr<Common::File> file(new Common::File());
	if (!file->open(v.path)) {
		warning("Tovan Amiga: cannot open volume %s", v.path.toString().c_str());
		return false;
	}
	// Records lie at 32-bit offsets: a volume padded past 4 GiB holds them all.
	v.size = (uint32)CLIP<int64>(file->size(), 0, 0xFFFFFFFF);
	v.file.reset(new HeldDataFile(file.release()));
	return true;
}

// A missing volume or a bad header fails the whole directory, while a single bad record only costs
// that record.
bool TovanAmigaArchive::loadMdir() {
	Common::Array<byte> mdir;
	bool tooLarge;
	if (!readWholeFile("Mdir", mdir, kMaxMdirSize, &tooLarge)) {
		warning(tooLarge ? "Tovan Amiga: Mdir is larger than a directory can be" : "Tovan Amiga: Mdir not found");
		return false;
	}
	if (mdir.size() < 18) {
		warning("Tovan Amiga: Mdir too small");
		return false;
	}
	if (memcmp(mdir.data(), "MXDR", 4) != 0) {
		warning("Tovan Amiga: Mdir is not MXDR");
		return false;
	}
	_resourceCount = READ_BE_UINT16(mdir.data() + 10);
	_sceneCount = READ_BE_UINT16(mdir.data() + 16);
	// A partial record at the end is ignored: a file of 45 bytes yields the records at 18 and 28,
	// since 38 + 10 is past its end.
	for (uint32 at = 18; at + 10 <= mdir.size(); at += 10) {
		AmigaDirEntry d;
		d.type = typeFromTag(READ_BE_UINT16(mdir.data() + at));
		d.number = READ_BE_UINT16(mdir.data() + at + 2);
		d.volume = READ_BE_UINT16(mdir.data() + at + 4);
		d.offset = READ_BE_UINT32(mdir.data() + at + 6);
		// Unknown kinds are passed over before their volume is opened, so they cannot make the
		// load fail.
		if (d.type == kAmigaResNone)
			continue;
		if (!openVolume(d.volume))
			return false;
		Volume &v = _volumes[d.volume];
		const char *tag = typeToString(d.type);
		const Common::String name = makeResourceName(d.type, d.number);
		// A record its volume does not hold is left out; what asks for it later can tell a
		// damaged volume from a resource the game does not have.
		const Common::String volumeName = v.path.toString();
		// The sum is made in 64 bits because an offset near the 32-bit limit would wrap and pass
		// the test. The 8 bytes are the chunk's own header: tag, number and payload size.
		if ((uint64)v.size < (uint64)d.offset + 8) {
			warning("Mdir: entry %s_%04u offset past end of volume %s", tag, (uint)d.number, volumeName.c_str());
			_damaged[name] = volumeName;
			continue;
		}
		v.file->seek(d.offset);
		const uint16 chunkTag = v.file->readUint16BE();
		const uint16 chunkNumber = v.file->readUint16BE();
		const uint32 payload = v.file->readUint32BE();
		if (typeFromTag(chunkTag) != d.type || chunkNumber != d.number) {
			warning("Mdir: Mdir/Data mismatch for %s_%04u at offset %u of %s", tag, (uint)d.number, d.offset,
			        volumeName.c_str());
			_damaged[name] = volumeName;
			continue;
		}
		// The payload must fit behind its header: at offset 100 with 50 bytes of payload the
		// volume needs at least 158 bytes.
		if (payload == 0 || (uint64)v.size < (uint64)d.offset + payload + 8) {
			warning("Mdir: bad payload size for %s_%04u in %s", tag, (uint)d.number, volumeName.c_str());
			_damaged[name] = volumeName;
			continue;
		}
		Entry e;
		e.dir = d;
		e.size = payload;
		e.name = name;
		_entries[Common::Path(e.name)] = e;
		// A good record clears the mark of an earlier damaged one of the same name. In the
		// opposite order the mark stays, which is why damagedVolumeOf() asks hasResource() first.
		_damaged.erase(name);
	}

	// The scene table lies in the first volume, which is therefore needed even when no record
	// refers to it.
	if (!openVolume(0))
		return false;
	Volume &a = _volumes[0];
	a.file->seek(0);
	byte header[14];
	if (a.file->read(header, 14) != 14 || memcmp(header, "MXMF", 4) != 0) {
		warning("Tovan Amiga: DataA is not MXMF");
		return false;
	}
	// A count of zero here keeps the one read from Mdir.
	if (READ_BE_UINT16(header + 8) != 0)
		_resourceCount = READ_BE_UINT16(header + 8);
	_sceneTableSize = READ_BE_UINT32(header + 10);
	_sceneTableOffset = 14;
	if (_sceneTableSize == 0 || (uint64)a.size < 14 + (uint64)_sceneTableSize) {
		warning("Tovan Amiga: invalid first PP20 block size");
		return false;
	}
	// The table has no directory record, so an entry is made up for it. Its offset points straight
	// at the data, with no 8-byte chunk header in between; readAndDecompressEntry() recognises it
	// by name, not by type or number.
	Entry table;
	table.dir.type = kAmigaResObject;
	table.dir.number = 0xFFFF;
	table.dir.volume = 0;
	table.dir.offset = _sceneTableOffset;
	table.size = _sceneTableSize;
	table.name = kSceneTableName;
	_entries[Common::Path(kSceneTableName)] = table;
	return true;
}

bool TovanAmigaArchive::loadInfo() {
	Common::Array<byte> f;
	// The set may come without the file; one that is there but is not the file is told, since
	// the start scene, the cursors and the interface colours then take their defaults.
	bool tooLarge;
	if (!readWholeFile(kInfoName, f, kMaxSmallFileSize, &tooLarge)) {
		if (tooLarge)
			Common::fileWarning(kInfoName, "larger than the game's information file can be; the game starts with its "
			                               "default scene, cursors and colours");
		else if (Common::File::exists(Common::Path(kInfoName)))
			Common::fileWarning(kInfoName, "not readable; the game starts with its default scene, cursors and colours");
		return false;
	}
	// The last field read is the word at offset 88, hence the minimum of 90 bytes.
	if (f.size() < 90 || memcmp(f.data(), "MXIN", 4) != 0 || READ_BE_UINT16(f.data() + 4) != 1 ||
	    READ_BE_UINT16(f.data() + 6) != 0) {
		Common::fileWarning(kInfoName, "not the game's information file; the game starts with its default scene, "
		                               "cursors and colours");
		return false;
	}
	AmigaInfoData info;
	const uint32 start = READ_BE_UINT32(f.data() + 8);
	// A start scene outside 1 to 65535 leaves the default of AmigaInfoData in place.
	if (start >= 1 && start <= 65535)
		info.startScene = (uint16)start;
	for (uint i = 0; i < 5; i++) {
		// The same five words serve both as panel colours and as cursor ids.
		info.panelColors[i] = READ_BE_UINT16(f.data() + 18 + 2 * i);
		info.cursorIds[i] = info.panelColors[i];
	}
	for (uint i = 0; i < 8; i++)
		info.extraWords[i] = READ_BE_UINT16(f.data() + 28 + 2 * i);
	for (uint i = 0; i < 16; i++)
		info.uiColors[i] = READ_BE_UINT16(f.data() + 44 + 2 * i);
	info.tailWord0 = READ_BE_UINT16(f.data() + 86);
	info.tailWord1 = READ_BE_UINT16(f.data() + 88);
	info.extraCursorId = 23;
	info.loaded = 1;
	// This must come before loadPrefMenuMode(), which writes into _info directly; assigning
	// afterwards would wipe its result. The flag below is derived from that result in turn.
	_info = info;
	(void)loadPrefMenuMode();
	_info.menuModeFlag = _info.menuMode != 0 ? 1 : 0;
	if (_info.sceneCount != 0)
		_sceneCount = _info.sceneCount;
	_infoBytes = f;
	Entry e;
	// Volume 0xFFFF marks an entry that lies in no volume; its bytes come from _infoBytes.
	e.dir.volume = 0xFFFF;
	e.size = f.size();
	e.name = kInfoName;
	_entries[Common::Path(kInfoName)] = e;
	return true;
}

// Collects the numbers of lines shaped like "* NAME: 12" by position, ignoring the names, and
// takes the second as the menu mode. With "* PREF", "* A: 5" and "* B: 2" on three lines, the
// first has no colon and adds nothing, the values are 5 and 2, and the mode is 2.
bool TovanAmigaArchive::loadPrefMenuMode() {
	Common::Array<byte> text;
	if (!readWholeFile("PREF", text, kMaxSmallFileSize) || text.empty())
		return false;
	const char *begin = (const char *)text.data(), *end = begin + text.size();
	// Without the section mark the scan starts at the beginning of the file.
	const char *p = begin;
	static const char kSection[] = "* PREF";
	for (const char *s = begin; s + 6 <= end; s++)
		if (memcmp(s, kSection, 6) == 0) {
			p = s;
			break;
		}
	Common::Array<uint32> values;
	auto blank = [](char c) { return c == ' ' || c == '\t'; };
	while (values.size() < 16) {
		while (p < end && *p != '*')
			p++;
		if (p >= end)
			break;
		p++;
		while (p < end && blank(*p))
			p++;
		while (p < end && *p != ':' && *p != '\n' && *p != '\r')
			p++;
		// Each pass has already stepped over one asterisk, so continuing here cannot loop forever.
		if (p >= end || *p != ':')
			continue;
		p++;
		while (p < end && blank(*p))
			p++;
		// A line with no digit after its colon adds no value, so the later ones move up a place.
		if (p < end && *p >= '0' && *p <= '9') {
			uint32 v = 0;
			while (p < end && *p >= '0' && *p <= '9')
				v = v * 10 + (uint32)(*p++ - '0');
			values.push_back(v);
		}
	}
	if (values.size() < 2)
		return false;
	_info.menuMode = (uint8)(values[1] & 0xFF);
	debugC(1, kDebugFilePath, "Amiga PREF MENUMODE=%u (0=SHADE/1=GFX/2=SOLID/3=POINTS)", (uint)_info.menuMode);
	return true;
}

// --- Members ---

bool TovanAmigaArchive::hasFile(const Common::Path &path) const {
	return _entries.contains(path);
}

int TovanAmigaArchive::listMembers(Common::ArchiveMemberList &list) const {
	for (const auto &kv : _entries)
		list.push_back(getMember(Common::Path(kv.second.name)));
	return (int)_entries.size();
}

const Common::ArchiveMemberPtr TovanAmigaArchive::getMember(const Common::Path &path) const {
	if (!hasFile(path))
		return Common::ArchiveMemberPtr();
	// The member keeps a reference to this archive and must not outlive it.
	return Common::ArchiveMemberPtr(new Common::GenericArchiveMember(path, *this));
}

Common::SeekableReadStream *TovanAmigaArchive::createReadStreamForMember(const Common::Path &path) const {
	if (!hasFile(path))
		return nullptr;
	return readAndDecompressEntry(_entries.getVal(path));
}

bool TovanAmigaArchive::hasResource(AmigaResourceType type, uint16 number) const {
	return hasFile(Common::Path(makeResourceName(type, number), '/'));
}

// An empty result means either that the resource is readable or that no damaged record was seen
// for it.
Common::String TovanAmigaArchive::damagedVolumeOf(AmigaResourceType type, uint16 number) const {
	const Common::String name = makeResourceName(type, number);
	return !hasResource(type, number) && _damaged.contains(name) ? _damaged.getVal(name) : Common::String();
}

Common::SeekableReadStream *TovanAmigaArchive::createReadStreamForResource(AmigaResourceType type, uint16 number) const {
	return createReadStreamForMember(Common::Path(makeResourceName(type, number), '/'));
}

bool TovanAmigaArchive::readResource(AmigaResourceType type, uint16 number, Common::Array<byte> &out,
                                     Common::String *name) const {
	// Cleared first, so a resource that cannot be opened leaves no old bytes behind. The name is
	// set before the read and is therefore available even when the read comes short.
	out.clear();
	Common::ScopedPtr<Common::SeekableReadStream> s(createReadStreamForResource(type, number));
	if (!s)
		return false;
	if (name)
		*name = s->getStreamName();
	out.resize((uint32)s->size());
	return out.empty() || s->read(out.data(), out.size()) == out.size();
}

Common::SeekableReadStream *TovanAmigaArchive::createSceneTableStream() const {
	return createReadStreamForMember(Common::Path(kSceneTableName));
}

Common::SeekableReadStream *TovanAmigaArchive::readAndDecompressEntry(const Entry &entry) const {
	if (entry.name.equalsIgnoreCase(kInfoName)) {
		if (_infoBytes.empty())
			return nullptr;
		// The stream frees its buffer when it is deleted, so each caller gets a copy and
		// _infoBytes stays intact.
		byte *copy = (byte *)malloc(_infoBytes.size());
		if (!copy)
			throw std::bad_alloc();
		memcpy(copy, _infoBytes.data(), _infoBytes.size());
		Common::SeekableReadStream *info = ownedStream(copy, _infoBytes.size());
		if (info)
			info->setStreamName(kInfoName);
		return info;
	}
	if (entry.dir.volume == 0xFFFF || entry.dir.volume >= _volumes.size() || !_volumes[entry.dir.volume].file)
		return nullptr;
	// All streams from a volume share one file position; without the lock another thread could
	// move it between the seek and the read.
	Common::StackLock lock(_mutex);
	const Volume &v = _volumes[entry.dir.volume];
	// For a chunk at offset 1000 the payload starts at 1008; the scene table is read from its
	// offset as it stands.
	const uint64 start = (uint64)entry.dir.offset + (entry.name == kSceneTableName ? 0 : 8);
	if ((uint64)v.size < start + entry.size)
		return nullptr;
	Common::Array<byte> stored(entry.size);
	v.file->seek((int64)start);
	if (v.file->read(stored.data(), entry.size) != entry.size)
		return nullptr;
	uint32 length = 0;
	byte *data = decompressPayload(stored.data(), entry.size, length);
	Common::SeekableReadStream *member = ownedStream(data, length);
	if (member)
		member->setStreamName(v.file->getStreamName() + ": " + entry.name);
	return member;
}

// --- Bytes ---

byte *TovanAmigaArchive::decompressPP20(const byte *data, uint32 length, uint32 &outLength) {
	// The result comes from the malloc family and belongs to the caller, who releases it with
	// free(). A null result always goes with a length of 0.
	outLength = 0;
	if (!data || length < 12 || memcmp(data, "PP20", 4) != 0)
		return nullptr;
	uint32 n = 0;
	byte *out = Common::PowerPackerStream::unpackBuffer(data, length, n);
	if (!out || n == 0) {
		free(out);
		return nullptr;
	}
	outLength = n;
	return out;
}

// Data without the PP20 mark is taken as stored plain and copied, so the caller owns a malloc
// buffer in either case.
byte *TovanAmigaArchive::decompressPayload(const byte *data, uint32 length, uint32 &outLength) {
	outLength = 0;
	if (!data || length <= 3)
		return nullptr;
	if (length >= 4 && memcmp(data, "PP20", 4) == 0)
		return decompressPP20(data, length, outLength);
	byte *copy = (byte *)malloc(length);
	if (!copy)
		throw std::bad_alloc();
	memcpy(copy, data, length);
	outLength = length;
	return copy;
}

bool TovanAmigaArchive::decodePlanarSprite(const byte *data, uint32 length, uint16 &width, uint16 &height,
                                           Common::Array<byte> &pixels) {
	// The outputs are reset first and the size is set only at the end, so a rejected sprite leaves
	// 0 x 0 and no pixels.
	width = height = 0;
	pixels.clear();
	if (!data || length < 32 || memcmp(data, "MXOO", 4) != 0)
		return false;
	const uint32 total = READ_BE_UINT32(data + 4);
	const uint16 w = READ_BE_UINT16(data + 28), h = READ_BE_UINT16(data + 30);
	if (total < 32 || total > length || data[22] != 1 || data[23] != 1 || READ_BE_UINT16(data + 26) == 0 || w < 1 ||
	    w > 320 || h < 1 || h > 200)
		return false;
	// Rows are padded to whole bytes. A 16 x 10 sprite has 2 bytes a row and 20 a plane, so 100
	// bytes of data make five planes and 120 make six.
	const uint32 rowBytes = (w + 7) / 8, plane = rowBytes * h, planeData = total - 32;
	if (plane == 0 || planeData < 5 * plane)
		return false;
	// The division rounds down, so the product is compared as well to refuse data that ends within
	// a plane.
	const uint32 planes = planeData / plane;
	if ((planes != 5 && planes != 6) || planeData != planes * plane)
		return false;
	pixels.resize((uint32)w * h, 0);
	const byte *bits = data + 32;
	for (uint32 y = 0; y < h; y++)
		for (uint32 x = 0; x < w; x++) {
			// Five colour planes; a clear bit of the sixth (mask) plane makes the pixel transparent.
			const byte v = amigaPlanarPixel(bits, plane, rowBytes, planes, x, y);
			// With six planes 0x25 has the mask bit set and gives colour 5, while 0x05 gives 0.
			// Transparent pixels thus share index 0 with colour 0.
			pixels[y * w + x] = planes == 6 && !(v & 0x20) ? 0 : (byte)(v & 0x1F);
		}
	width = w;
	height = h;
	return true;
}

} // End of namespace Tovan
