#ifndef TOVAN_AMIGA_ARCHIVE_H
#define TOVAN_AMIGA_ARCHIVE_H

// The planar-disk edition's data: lettered volume files "DataA", "DataB", ..., the directory
// "Mdir" that says where each resource lies, and the optional "Info" and "PREF" files. The
// archive offers every resource as a member named like OO_0007 (tag, '_', four digits), plus
// "scene_table" (the block at the start of volume A) and "Info". Reading a member gives its
// bytes, unpacked when they are stored as a "PP20" block. All numbers are big-endian.

#include "common/archive.h"
#include "common/array.h"
#include "common/file.h"
#include "common/hashmap.h"
#include "common/mutex.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/types.h"

namespace Tovan {

// A resource type is its two-letter tag read as a big-endian 16-bit number.
enum AmigaResourceType : uint16 {
	kAmigaResNone = 0,
	kAmigaResFont = 0x4646,   // "FF"
	kAmigaResScene = 0x4D4D,  // "MM"
	kAmigaResObject = 0x4F4F, // "OO"
	kAmigaResSound = 0x4F53   // "OS"
};

struct AmigaDirEntry {
	AmigaResourceType type = kAmigaResNone;
	uint16 number = 0;
	uint16 volume = 0; // 0xFFFF: not in a volume
	uint32 offset = 0;
};

// The "Info" file's block, with the menu mode of "PREF".
struct AmigaInfoData {
	uint16 cursorIds[8] = {};
	uint16 extraCursorId = 0;
	uint16 sceneCount = 0;
	uint16 tailWord1 = 0;
	uint16 tailWord0 = 0;
	uint16 uiColors[16] = {}; // 0x0RGB
	uint16 panelColors[5] = {};
	uint16 extraWords[8] = {};
	uint8 menuMode = 2; // 0 shade, 1 graphics, 2 solid, 3 points
	uint8 menuModeFlag = 1;
	uint16 startScene = 0;
	uint8 loaded = 0;
};

class TovanAmigaArchive : public Common::Archive {
public:
	struct Entry {
		AmigaDirEntry dir;
		uint32 size = 0;
		Common::String name;
	};

	TovanAmigaArchive();
	~TovanAmigaArchive() override;

	bool open();
	void close();

	static AmigaResourceType typeFromTag(uint16 tag);
	static const char *typeToString(uint16 type);
	static Common::String makeResourceName(uint16 type, uint16 number);
	static bool parseResourceName(const Common::String &name, AmigaResourceType &type, uint16 &number);

	bool hasResource(AmigaResourceType type, uint16 number) const;
	// The volume file of a resource the directory lists but whose chunk its volume does not
	// hold whole (the volume cut short or damaged there); empty for any other resource.
	Common::String damagedVolumeOf(AmigaResourceType type, uint16 number) const;
	// Whether the directory lists the resource, whole in its volume or not.
	bool listsResource(AmigaResourceType type, uint16 number) const {
		return hasResource(type, number) || !damagedVolumeOf(type, number).empty();
	}
	// New streams the caller owns, or null.
	Common::SeekableReadStream *createReadStreamForResource(AmigaResourceType type, uint16 number) const;
	Common::SeekableReadStream *createSceneTableStream() const;
	// The whole resource; false when it is missing, cannot be opened or comes short.
	// `name`, when given, is set to the name of the stream the bytes came from.
	bool readResource(AmigaResourceType type, uint16 number, Common::Array<byte> &out, Common::String *name = nullptr) const;
	uint16 getSceneCount() const { return _sceneCount; }
	uint16 getResourceCount() const { return _resourceCount; }
	const AmigaInfoData &getInfo() const { return _info; }

	// Common::Archive
	bool hasFile(const Common::Path &path) const override;
	int listMembers(Common::ArchiveMemberList &list) const override;
	const Common::ArchiveMemberPtr getMember(const Common::Path &path) const override;
	Common::SeekableReadStream *createReadStreamForMember(const Common::Path &path) const override;

	// The unpacked bytes of a payload: a "PP20" block unpacked, anything else copied (null for
	// 3 bytes or fewer, or a block that does not unpack). The caller frees the buffer with free().
	static byte *decompressPP20(const byte *data, uint32 length, uint32 &outLength);
	static byte *decompressPayload(const byte *data, uint32 length, uint32 &outLength);
	// A planar cursor sprite ("MXOO" with 5 colour planes and an optional mask plane) as colour
	// indices 0..31, row by row.
	static bool decodePlanarSprite(const byte *data, uint32 length, uint16 &width, uint16 &height,
	                               Common::Array<byte> &pixels);

private:
	struct Volume {
		Common::Path path;
		Common::SharedPtr<Common::SeekableReadStream> file;
		uint32 size = 0;
	};

	bool openVolume(uint index);
	bool loadMdir();
	bool loadInfo();
	bool loadPrefMenuMode();
	Common::SeekableReadStream *readAndDecompressEntry(const Entry &entry) const;

	Common::HashMap<Common::Path, Entry, Common::Path::IgnoreCase_Hash, Common::Path::IgnoreCase_EqualTo> _entries;
	// Per resource name the directory lists and its volume does not hold, that volume's name.
	Common::HashMap<Common::String, Common::String, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _damaged;
	Common::Array<Volume> _volumes;
	mutable Common::Mutex _mutex;
	uint16 _sceneCount = 0;
	uint16 _resourceCount = 0;
	uint32 _sceneTableSize = 0;
	uint32 _sceneTableOffset = 14;
	AmigaInfoData _info;
	// The "Info" file as read at opening: once the archive is registered with the file search
	// it answers for "Info" itself, so the member cannot be read by opening that name again.
	Common::Array<byte> _infoBytes;
};

} // End of namespace Tovan

#endif
