#ifndef FRELLINGTON_GXLARCHIVE_H
#define FRELLINGTON_GXLARCHIVE_H

// The picture archives of the game ("name.GXL"): a directory of named members stored without
// compression, served through the host's archive interface, and the loaders that decode their
// PCX pictures.
//
// Layout: big-endian signature 0x01CA at 0, little-endian member count at 94, from 128 one
// 26-byte entry per member (1 unused byte, 8 name bytes, 5 extension bytes with the dot, data
// offset and size as little-endian 32-bit numbers, 4 unused bytes).

#include "common/archive.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/str.h"
#include "image/pcx.h"

#include "frellington/screen.h"

namespace Frellington {



static const uint16 kGxlSignature = 0x01CA;
static const uint32 kGxlCountOffset = 94;
static const uint32 kGxlDirectoryOffset = 128;
static const uint32 kGxlEntrySize = 26;
static const uint32 kGxlMaxNameLength = 12;

struct GxlHeader {
	uint32 offset;
	uint32 size;
	char name[kGxlMaxNameLength + 1];
};

class GxlArchive : public Common::Archive {
public:
	// Opens name + ".GXL" through the host's search paths. A missing file gives an empty
	// archive (with a warning); a wrong signature is a fatal error.
	explicit GxlArchive(const Common::String &name);
	// Reads the archive from a stream, which it keeps and deletes.
	GxlArchive(Common::SeekableReadStream *stream, const Common::String &name);
	~GxlArchive() override;

	bool hasFile(const Common::Path &path) const override;
	int listMembers(Common::ArchiveMemberList &list) const override;
	const Common::ArchiveMemberPtr getMember(const Common::Path &path) const override;
	Common::SeekableReadStream *createReadStreamForMember(const Common::Path &path) const override;

	// Decodes a picture; a name without a dot gets ".PCX". A missing or undecodable picture, or
	// a true-colour one, is a fatal error; a member that cannot be read gives an empty decoder, with a warning.
	Common::ScopedPtr<Image::PCXDecoder> loadImage(const char *name);
	// A copy of the decoded picture, or null when it has no picture data.
	Common::ScopedPtr<QJSurface> loadSurface(const char *name);
	Common::ScopedPtr<QJSurface> loadRoomSurface(const char *name) { return loadSurface(name); }

	// The member name a directory entry gives (8 name bytes, 5 extension bytes).
	static Common::String memberName(const byte *nameBytes, const byte *extensionBytes);

private:
	void readDirectory(const Common::String &name);

public:
	// The archive's file name, "r00.GXL".
	const Common::String &getName() const { return _name; }

private:

	typedef Common::HashMap<Common::String, GxlHeader, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> HeaderMap;
	HeaderMap _headers;
	Common::ScopedPtr<Common::SeekableReadStream> _file;
	// The archive's file name, for messages.
	Common::String _name;
};

} // End of namespace Frellington

#endif
