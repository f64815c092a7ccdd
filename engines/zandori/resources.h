#ifndef ZANDORI_RESOURCES_H
#define ZANDORI_RESOURCES_H

// The resources that outlive rooms: cursors, verb icons and the action popup, the protagonist's
// frames and special animations, the inventory icons, the program file's texts, the extra
// screens, the stickers and the room 28 palette.

#include "common/array.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"

#include "zandori/decoders.h"
#include "zandori/records.h"

namespace Common {
class File;
}

namespace Zandori {

typedef Common::Array<Common::Array<Common::String> > TextGroups;

static const int kNumInventoryObjects = 69;
static const int kNumCursors = 5;
static const int kCursorW = 16, kCursorH = 18;
static const int kNumVerbIcons = 9;
static const int kIconSize = 60;
static const int kOrmundW = 51, kOrmundH = 102;
static const int kRoom55W = 130, kRoom55H = 55;
static const int kPopupW = 247, kPopupH = 112;
static const int kNumStickers = 137;
static const int kNumExtraScreens = 15;
static const int kNumSpecialAnims = 17;

struct InventoryObject {
	uint8 _index = 0;
	Common::String _text;
	ByteBuffer _icon; // 60x60
};

struct OrmundSpecialAnim {
	ByteBuffer _data;
	int32 _w = 0;
	int32 _h = 0;
	int32 _numFrames = 0;
	int32 _loopCount = 0;
	int32 _frameSize = 0;
	int32 _curFrame = 0;
	int32 _curLoop = 0;
	uint32 _dataSize = 0;
	int32 _frameDelay = 0;
};

struct SpecialAnimRow {
	int frames, w, h;
	bool compressed;
	int file;
	uint32 offset;
	int loops, delay;
	uint32 size;
};

extern const SpecialAnimRow kOrmundSpecialAnims[kNumSpecialAnims];
extern const uint32 kStickerOffsets[kNumStickers];

// Reads length bytes at offset of an open game file. A read that the file cuts short warns,
// naming the file and the resource, and gives the bytes there were.
ByteBuffer readResource(Common::File &file, uint32 offset, uint32 length, const char *resource);

// The groups of one text table of the program file, from its bytes. Every table of the game
// holds texts: one whose bytes give none (all zeros, say) warns, naming the file and the table.
TextGroups parseTextTable(const Common::File &file, const ByteBuffer &raw, const char *table, bool mapChars);

class ResourceManager {
public:
	ResourceManager();
	~ResourceManager();

	void loadCursors();
	void loadInteractionIcons();
	void loadInventoryItems();
	void loadHardcodedText();
	void loadOrmundAnims();
	// Cuts the decoded protagonist data into the frame tables; false when it is too short.
	bool setOrmundFrames(const ByteBuffer &decoded);
	// Decodes the run-length block of ORMUND.3 as far as the frames reach and sets them from it.
	bool setOrmundFramesFromBlock(const ByteBuffer &packed);
	// Takes the inventory icons from a strip of 60x60 icons; false when it is too short.
	bool setInventoryIcons(const ByteBuffer &icons);

	void loadOrmundSpecialAnim(int row, bool reverse);
	void clearSpecialAnim() { _currentSpecialAnim.reset(); }
	// Compressed: the block at offset decoded into data, to at most size bytes (what the caller
	// keeps). Raw: size bytes at offset into data. size becomes the bytes data holds.
	void loadOtherSpecialAnim(uint32 offset, bool compressed, ByteBuffer &data, uint32 &size);

	InventoryObject getIconForObject(uint8 item) const;
	static int iconObjectFor(uint8 item);

	void getExtraScreen(int screen, ByteBuffer &pixels, byte *palette);
	void getPaletteForRoom28(byte *palette);
	TextGroups loadComputerText();
	TextGroups getCredits();

	// False when the sticker number is not in the table or the file does not hold it.
	bool getSticker(int index, Sticker &out);
	ByteBuffer loadStickerPixels(const Sticker &sticker);

	// Splits a text stream into groups of lines; mapChars passes ordinary characters through
	// decodeChar.
	static TextGroups processTextData(const byte *data, uint32 size, bool mapChars);
	static uint32 mergeRleBlocks(Common::SeekableReadStream &stream, uint32 offset, int numBlocks, ByteBuffer &dest) {
		return Zandori::mergeRleBlocks(stream, offset, numBlocks, dest);
	}

	Common::Array<InventoryObject> _inventoryObjects;
	Common::Array<ByteBuffer> _standFrames[4];
	Common::Array<ByteBuffer> _walkFrames[4];
	Common::Array<ByteBuffer> _room55Frames[4];
	Common::Array<ByteBuffer> _talkFrames[4];
	Common::Array<ByteBuffer> _actionFrames[4];
	Common::Array<ByteBuffer> _idleFrames[2];
	ByteBuffer _cursors[kNumCursors];
	ByteBuffer _verbIcons[kNumVerbIcons];
	ByteBuffer _popupBalloon[4];
	TextGroups _hardcodedTexts;
	Common::String _goodbyeText;
	Common::String _doorNames[2]; // the door riddle's doors
	Common::ScopedPtr<OrmundSpecialAnim> _currentSpecialAnim;
	byte _isSpecialAnimFinished;
};

} // End of namespace Zandori

#endif
