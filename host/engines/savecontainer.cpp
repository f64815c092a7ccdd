#include "engines/savecontainer.h"

#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/stream.h"
#include "common/system.h"

#include "graphics/surface.h"
#include "graphics/thumbnail.h"

Common::String ExtendedSavegameHeader::getDateString() const {
	return Common::String::format("%04d-%02d-%02d", year, month, day);
}

Common::String ExtendedSavegameHeader::getTimeString() const {
	return Common::String::format("%02d:%02d", hour, minute);
}

namespace SaveContainer {

bool writeHeader(Common::WriteStream &out, const ExtendedSavegameHeader &h) {
	if (h.engineId.size() > 0xFF || h.description.size() > kMaxDescriptionBytes)
		return false;
	uint16 flags = 0;
	if (h.isAutosave)
		flags |= kFlagAutosave;
	if (!h.thumbnailData.empty())
		flags |= kFlagThumbnail;
	out.writeUint32BE(kMagic);
	out.writeUint16BE(kVersion);
	out.writeUint16BE(flags);
	out.writeByte((byte)h.engineId.size());
	out.writeString(h.engineId);
	out.writeUint16BE((uint16)h.description.size());
	out.writeString(h.description);
	out.writeUint16BE(h.year);
	out.writeByte(h.month);
	out.writeByte(h.day);
	out.writeByte(h.hour);
	out.writeByte(h.minute);
	out.writeUint32BE(h.playTime);
	out.writeUint32BE(h.thumbnailData.size());
	if (!h.thumbnailData.empty())
		out.write(h.thumbnailData.data(), h.thumbnailData.size());
	return !out.err();
}

namespace {

// Reads exactly len bytes as a string; false when the stream holds fewer.
bool readExact(Common::SeekableReadStream &in, uint32 len, Common::String &out) {
	if (in.size() - in.pos() < (int64)len)
		return false;
	out = in.readFixedString(len);
	return out.size() == len && !in.err();
}

// What a header read does with the thumbnail's bytes. kBoundOnly is for a stream holding only
// the start of a file of fileSize bytes: the thumbnail's size is checked against the file and
// its bytes are neither read nor passed over.
enum ThumbnailUse { kKeepBytes, kKeepAndDecode, kPassOver, kBoundOnly };

bool readHeaderAs(Common::SeekableReadStream &in, ExtendedSavegameHeader &h, ThumbnailUse use, const char *expectedEngineId,
                  int64 fileSize = 0) {
	h = ExtendedSavegameHeader();
	if (in.size() - in.pos() < 9)
		return false;
	if (in.readUint32BE() != kMagic)
		return false;
	h.version = in.readUint16BE();
	if (h.version == 0 || h.version > kVersion)
		return false;
	uint16 flags = in.readUint16BE();
	h.isAutosave = (flags & kFlagAutosave) != 0;
	if (!readExact(in, in.readByte(), h.engineId))
		return false;
	if (expectedEngineId && !h.engineId.equals(expectedEngineId))
		return false;
	if (in.size() - in.pos() < 2)
		return false;
	if (!readExact(in, in.readUint16BE(), h.description))
		return false;
	if (in.size() - in.pos() < 14)
		return false;
	h.year = in.readUint16BE();
	h.month = in.readByte();
	h.day = in.readByte();
	h.hour = in.readByte();
	h.minute = in.readByte();
	h.playTime = in.readUint32BE();
	uint32 thumbSize = in.readUint32BE();
	const int64 end = use == kBoundOnly ? fileSize : in.size();
	if (in.err() || end - in.pos() < (int64)thumbSize)
		return false;
	if (((flags & kFlagThumbnail) != 0) != (thumbSize != 0))
		return false;
	if (use == kBoundOnly)
		return true;
	if (thumbSize && use == kPassOver)
		return in.skip(thumbSize) && !in.err();
	if (thumbSize) {
		h.thumbnailData.resize(thumbSize);
		if (in.read(h.thumbnailData.data(), thumbSize) != thumbSize)
			return false;
		if (use == kKeepAndDecode) {
			Common::MemoryReadStream thumbStream(h.thumbnailData.data(), thumbSize);
			Graphics::Surface *surface = nullptr;
			if (Graphics::loadThumbnail(thumbStream, surface, false))
				h.thumbnail = surface;
		}
	}
	return !in.err();
}

bool findHeaderAs(Common::SeekableReadStream &in, ExtendedSavegameHeader &h, ThumbnailUse use) {
	if (!in.seek(0))
		return false;
	if (readHeaderAs(in, h, use, nullptr))
		return true;
	int64 size = in.size();
	if (size < kTrailerSize || !in.seek(size - kTrailerSize))
		return false;
	if (in.readUint32BE() != kTrailerMagic)
		return false;
	uint32 offset = in.readUint32BE();
	if ((int64)offset >= size - kTrailerSize || !in.seek(offset))
		return false;
	return readHeaderAs(in, h, use, nullptr);
}

} // End of anonymous namespace

bool readHeader(Common::SeekableReadStream &in, ExtendedSavegameHeader &h, bool skipThumbnail, const char *expectedEngineId) {
	return readHeaderAs(in, h, skipThumbnail ? kKeepBytes : kKeepAndDecode, expectedEngineId);
}

bool readHeaderFields(Common::SeekableReadStream &in, ExtendedSavegameHeader &h, const char *expectedEngineId) {
	return readHeaderAs(in, h, kPassOver, expectedEngineId);
}

bool findHeader(Common::SeekableReadStream &in, ExtendedSavegameHeader &h, bool skipThumbnail) {
	return findHeaderAs(in, h, skipThumbnail ? kKeepBytes : kKeepAndDecode);
}

bool findHeaderFields(Common::SeekableReadStream &in, ExtendedSavegameHeader &h) {
	return findHeaderAs(in, h, kPassOver);
}

namespace {

// A header's fixed fields take 25 bytes; with its two strings at their longest, the fields of
// any header lie in this many bytes from its start.
const uint32 kMaxFieldBytes = 25 + 0xFF + 0xFFFF;

// The thumbnail at offset of the save file name, stored in size bytes; null when it does not
// decode. Only the bytes its own header gives it are read (a header's thumbnail size may claim
// as much as the file holds), and none when that header does not read.
Graphics::Surface *loadThumbnailAt(Common::SaveFileManager &saves, const Common::String &name, int64 offset, uint32 size) {
	int64 fileSize = 0;
	Common::ScopedPtr<Common::InSaveFile> part(saves.openForLoadingPart(name, offset, Graphics::kThumbnailHeaderSize, fileSize));
	if (!part || part->size() != Graphics::kThumbnailHeaderSize || !Graphics::checkThumbnailHeader(*part))
		return nullptr;
	part->skip(4);
	const uint32 declared = part->readUint32BE();
	if (declared > size)
		return nullptr;
	part.reset(saves.openForLoadingPart(name, offset, declared, fileSize));
	Graphics::Surface *surface = nullptr;
	if (!part || !Graphics::loadThumbnail(*part, surface, false))
		return nullptr;
	return surface;
}

// The header at offset of the save file name (fileSize bytes), read from part, the file's bytes
// from offset on (all of them, or a first few): the fields are checked against the file, and only
// the bytes they and the thumbnail (unless use passes it over) take are read. The same header is
// found, or refused, as from the whole file.
bool findHeaderInPart(Common::SaveFileManager &saves, const Common::String &name, int64 offset, int64 fileSize,
                      Common::ScopedPtr<Common::InSaveFile> &part, ExtendedSavegameHeader &h, ThumbnailUse use) {
	if (!part)
		return false;
	const int64 left = fileSize - offset;
	if (part->size() >= left)
		return readHeaderAs(*part, h, use, nullptr);
	bool fields = readHeaderAs(*part, h, kBoundOnly, nullptr, left);
	// Fields reaching past the bytes read (a long description) are read again from as many
	// bytes as any header's fields can take, when a header starts there at all.
	if (!fields && part->size() < kMaxFieldBytes && part->seek(0) && part->readUint32BE() == kMagic) {
		part.reset(saves.openForLoadingPart(name, offset, kMaxFieldBytes, fileSize));
		if (!part)
			return false;
		if (part->size() >= left)
			return readHeaderAs(*part, h, use, nullptr);
		fields = readHeaderAs(*part, h, kBoundOnly, nullptr, left);
	}
	if (!fields)
		return false;
	if (use == kPassOver)
		return true;
	// The stream stands at the thumbnail, its size just before it; the fields were checked
	// against the file, so the part that holds the thumbnail holds them too.
	const int64 thumbAt = part->pos();
	if (!part->seek(thumbAt - 4))
		return false;
	const uint32 thumbSize = part->readUint32BE();
	if (use == kKeepAndDecode) {
		if (thumbSize)
			h.thumbnail = loadThumbnailAt(saves, name, offset + thumbAt, thumbSize);
		return true;
	}
	const int64 need = thumbAt + (int64)thumbSize;
	part.reset(saves.openForLoadingPart(name, offset, (uint32)need, fileSize));
	return part && part->size() >= need && readHeaderAs(*part, h, use, nullptr);
}

// The header of the save file name, at its start or, through the trailer, behind the engine's
// data, read from the few bytes of the file it takes, however large the file is.
bool findHeaderIn(Common::SaveFileManager &saves, const Common::String &name, ExtendedSavegameHeader &h, ThumbnailUse use) {
	// A page holds the header's fields of any ordinary save.
	const uint32 kStartBytes = 4096;
	int64 fileSize = 0;
	Common::ScopedPtr<Common::InSaveFile> part(saves.openForLoadingStart(name, kStartBytes, fileSize));
	if (!part)
		return false;
	if (part->size() >= fileSize)
		return findHeaderAs(*part, h, use);
	if (findHeaderInPart(saves, name, 0, fileSize, part, h, use))
		return true;
	part.reset(saves.openForLoadingPart(name, fileSize - kTrailerSize, kTrailerSize, fileSize));
	if (!part || part->size() != kTrailerSize || part->readUint32BE() != kTrailerMagic)
		return false;
	const uint32 offset = part->readUint32BE();
	if ((int64)offset >= fileSize - kTrailerSize)
		return false;
	part.reset(saves.openForLoadingPart(name, offset, kStartBytes, fileSize));
	return findHeaderInPart(saves, name, offset, fileSize, part, h, use);
}

} // End of anonymous namespace

bool findHeaderFields(Common::SaveFileManager &saves, const Common::String &name, ExtendedSavegameHeader &h) {
	return findHeaderIn(saves, name, h, kPassOver);
}

bool findHeader(Common::SaveFileManager &saves, const Common::String &name, ExtendedSavegameHeader &h, bool skipThumbnail) {
	return findHeaderIn(saves, name, h, skipThumbnail ? kKeepBytes : kKeepAndDecode);
}

bool readHeaderFields(Common::SaveFileManager &saves, const Common::String &name, ExtendedSavegameHeader &h,
                      int64 &payloadAt) {
	int64 fileSize = 0;
	Common::ScopedPtr<Common::InSaveFile> part(saves.openForLoadingStart(name, kMaxFieldBytes, fileSize));
	if (!part || !readHeaderAs(*part, h, kBoundOnly, nullptr, fileSize))
		return false;
	// The stream stands at the thumbnail, its size just before it.
	const int64 thumbAt = part->pos();
	if (!part->seek(thumbAt - 4))
		return false;
	payloadAt = thumbAt + part->readUint32BE();
	return !part->err();
}

void stampDateTime(ExtendedSavegameHeader &h) {
	if (!g_system) {
		h.year = 0;
		h.month = h.day = h.hour = h.minute = 0;
		return;
	}
	TimeDate td;
	g_system->getTimeAndDate(td);
	h.year = (uint16)(td.tm_year + 1900);
	h.month = (byte)(td.tm_mon + 1);
	h.day = (byte)td.tm_mday;
	h.hour = (byte)td.tm_hour;
	h.minute = (byte)td.tm_min;
}

void makeScreenThumbnail(ExtendedSavegameHeader &h) {
	// Scaled straight into the bytes the header keeps (none without a system or screen).
	(void)Graphics::createThumbnailBytes(h.thumbnailData);
}

} // End of namespace SaveContainer
