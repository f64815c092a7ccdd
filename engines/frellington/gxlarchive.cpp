#include "frellington/gxlarchive.h"

#include "common/file.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include "frellington/screen.h"

#include <new>

namespace Frellington {

namespace {

// The longest side a picture of the game may have: several times its screen's width.
const int kMaxPictureSide = 2048;

Common::String bytesUpToZero(const byte *bytes, uint32 count) {
	Common::String s;
	for (uint32 i = 0; i < count && bytes[i] != 0; i++)
		s += (char)bytes[i];
	return s;
}

} // End of anonymous namespace

GxlArchive::GxlArchive(const Common::String &name) {
	Common::File *file = new Common::File();
	Common::ScopedPtr<Common::File> owner(file);
	const Common::String fileName = name + ".GXL";
	_name = fileName;
	if (!file->open(Common::Path(fileName))) {
		warning("GlxArchive::GlxArchive(): Could not find the archive file %s", Common::Path(fileName).baseName().c_str());
		return;
	}
	_file.reset(owner.release());
	readDirectory(fileName);
}

GxlArchive::GxlArchive(Common::SeekableReadStream *stream, const Common::String &name) : _file(stream), _name(name) {
	if (_file)
		readDirectory(name);
}

GxlArchive::~GxlArchive() {
}

Common::String GxlArchive::memberName(const byte *nameBytes, const byte *extensionBytes) {
	Common::String name = bytesUpToZero(nameBytes, 8);
	name.trim();
	name += bytesUpToZero(extensionBytes, 5);
	name.trim();
	if (name.size() > kGxlMaxNameLength)
		name = Common::String(name.c_str(), kGxlMaxNameLength);
	return name;
}

void GxlArchive::readDirectory(const Common::String &name) {
	_file->seek(0);
	const uint16 signature = _file->readUint16BE();
	if (_file->eos() || signature != kGxlSignature)
		error("%s: invalid GXL signature", name.c_str());
	_file->seek(kGxlCountOffset);
	const uint16 count = _file->readUint16LE();
	const int64 fileSize = _file->size();
	// Only entries that lie whole inside the file are read.
	uint32 available = 0;
	if (fileSize > (int64)kGxlDirectoryOffset)
		available = (uint32)((fileSize - kGxlDirectoryOffset) / kGxlEntrySize);
	if (_file->eos() || count > available)
		Common::fileWarning(name, "the archive lists %u members, only %u fit in the file", (uint)count, available);
	const uint32 entries = MIN<uint32>(count, available);

	_file->seek(kGxlDirectoryOffset);
	for (uint32 i = 0; i < entries; i++) {
		byte entry[kGxlEntrySize];
		if (_file->read(entry, kGxlEntrySize) != kGxlEntrySize)
			break;
		const Common::String member = memberName(entry + 1, entry + 9);
		GxlHeader header;
		header.offset = READ_LE_UINT32(entry + 14);
		header.size = READ_LE_UINT32(entry + 18);
		memset(header.name, 0, sizeof(header.name));
		memcpy(header.name, member.c_str(), member.size());
		_headers[member] = header;
	}
}

bool GxlArchive::hasFile(const Common::Path &path) const {
	return _headers.contains(path.toString());
}

int GxlArchive::listMembers(Common::ArchiveMemberList &list) const {
	int count = 0;
	for (HeaderMap::const_iterator i = _headers.begin(); i != _headers.end(); ++i) {
		list.push_back(Common::ArchiveMemberPtr(new Common::GenericArchiveMember(Common::Path(i->first), *this)));
		count++;
	}
	return count;
}

const Common::ArchiveMemberPtr GxlArchive::getMember(const Common::Path &path) const {
	if (!hasFile(path))
		return Common::ArchiveMemberPtr();
	return Common::ArchiveMemberPtr(new Common::GenericArchiveMember(path, *this));
}

Common::SeekableReadStream *GxlArchive::createReadStreamForMember(const Common::Path &path) const {
	if (!_file)
		return nullptr;
	HeaderMap::const_iterator i = _headers.find(path.toString());
	if (i == _headers.end())
		return nullptr;
	const GxlHeader &header = i->second;
	// The offset counts as a signed number; the member must lie whole inside the file.
	const int64 offset = (int32)header.offset;
	if (offset < 0 || offset > _file->size() || (int64)header.size > _file->size() - offset)
		return nullptr;
	if (!_file->seek(offset))
		return nullptr;
	// Its size is checked against the file: memory that cannot hold it ran out.
	byte *data = (byte *)malloc(header.size ? header.size : 1);
	if (!data)
		throw std::bad_alloc();
	if (_file->read(data, header.size) != header.size) {
		free(data);
		return nullptr;
	}
	Common::MemoryReadStream *member = new Common::MemoryReadStream(data, header.size, DisposeAfterUse::YES);
	member->setStreamName(_name + ": " + path.toString());
	return member;
}

Common::ScopedPtr<Image::PCXDecoder> GxlArchive::loadImage(const char *name) {
	Common::String fileName(name);
	if (!fileName.contains('.'))
		fileName = Common::String::format("%s.PCX", name);
	// The directory keeps 8 characters of a base name: a longer one is found by its first 8.
	const uint32 dot = fileName.findLastOf('.');
	if (!hasFile(Common::Path(fileName)) && dot != Common::String::npos && dot > 8)
		fileName = Common::String(fileName.c_str(), 8) + Common::String(fileName.c_str() + dot);
	if (!hasFile(Common::Path(fileName)))
		error("%s: loadImage() Could not find '%s'", _name.c_str(), fileName.c_str());

	Common::ScopedPtr<Image::PCXDecoder> decoder(new Image::PCXDecoder());
	// The game's pictures fit its 320 x 200 screen (a scrolling one is at most a screen wide):
	// a header claiming sides far beyond is none of them, and is refused before its pixels
	// are unpacked (its two 16-bit sides would otherwise size a buffer of up to 256 MB).
	decoder->setMaxSize(kMaxPictureSide, kMaxPictureSide);
	Common::ScopedPtr<Common::SeekableReadStream> stream(createReadStreamForMember(Common::Path(fileName)));
	if (!stream) {
		Common::fileWarning(_name + ": " + fileName, "the member lies outside the archive; its picture is left out");
		return decoder;
	}
	if (!decoder->loadStream(*stream))
		error("%s: loadImage() Could not process the picture", stream->getStreamName().c_str());
	// The game draws palette pictures only: a true-colour one would be drawn byte by byte as
	// colour numbers.
	if (decoder->getSurface() && decoder->getSurface()->format.bytesPerPixel != 1)
		error("%s: loadImage() Could not process the picture: it is true colour, not of the game's palette",
		      stream->getStreamName().c_str());
	return decoder;
}

Common::ScopedPtr<QJSurface> GxlArchive::loadSurface(const char *name) {
	Common::ScopedPtr<Image::PCXDecoder> decoder = loadImage(name);
	const Graphics::Surface *surface = decoder->getSurface();
	if (!surface) {
		Common::fileWarning(_name + ": " + name, "the picture cannot be read");
		return Common::ScopedPtr<QJSurface>();
	}
	return Common::ScopedPtr<QJSurface>(new QJSurface(*surface));
}

} // End of namespace Frellington
