#ifndef ZANDORI_ROOM_H
#define ZANDORI_ROOM_H

// The room the protagonist is in: its sprites, hot spots, exits, walk boxes, texts, talking
// heads, scaling, shadow map, palette tables, music, sounds and the changes the story made to it.

#include "common/array.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"

#include "zandori/decoders.h"
#include "zandori/records.h"

namespace Zandori {

class GameStateData;
class ResourceManager;
struct RoomOnScreen;
struct SaveGameData;

// The main room file holds, at room * 104, a directory of 13 slots of (offset, size).
// The room file, which holds every room's data.
static const char *const kRoomFile = "ORMUND.1";
// The patches written over a room's metadata block, and over its texts (the conversations'
// choice states), before they are parsed.
static const char *const kMetadataPatchFile = "ORMUND.8";
static const char *const kTextPatchFile = "ORMUND.B";
static const uint32 kRoomDirectorySize = 104;
enum RoomSlot {
	kSlotBackground = 0, // slots 0 to 7
	kSlotSpritePixels = 8,
	kSlotSound = 9,
	kSlotMetadata = 10,
	kSlotPalette = 11,
	kSlotTexts = 12
};

// Positions within a room's metadata block.
enum MetadataLayout {
	kMetaSpriteCount = 5,
	kMetaSprites = 98,
	kSpriteRecordSize = 44,
	kMetaExitCount = 446,
	kMetaExits = 447,
	kExitRecordSize = 14,
	kMetaWalkBoxCount = 531,
	kMetaScaling = 532,
	kMetaWalkBoxes = 536,
	kWalkBoxRecordSize = 9,
	kMetaHotSpotCount = 1146,
	kMetaHotSpots = 1148,
	kHotSpotRecordSize = 9
};

static const uint32 kTalkingRecordSize = 55;
static const uint32 kPaletteBytes = 768;

// Change modes: apply to the room on screen, record in the game state.
enum ChangeMode {
	kChangeNow = 1,
	kChangeRecord = 2
};

class RoomManager {
public:
	// state is the engine's game state holder (replaced when a game is loaded).
	RoomManager(Common::ScopedPtr<GameStateData> &state, ResourceManager &resources);
	~RoomManager();

	// --- Room loading ---
	// Loads everything of the room but palette and background from the open main room file.
	void loadRoomMetadata(Common::SeekableReadStream &file, int room);
	// Reads slot `slot` of the directory at base; false (and an empty buffer) when the slot is
	// empty or does not lie within the file.
	static bool readSlot(Common::SeekableReadStream &file, uint32 base, int slot, ByteBuffer &out);
	static bool readSlotEntry(Common::SeekableReadStream &file, uint32 base, int slot, uint32 &offset, uint32 &size);

	// Whether the main room file holds room: its metadata block lies in the file and holds at
	// least the counts.
	static bool hasRoomData(Common::SeekableReadStream &file, int room);
	// Whether room is one of the game's rooms and the main room file holds it.
	static bool isGameRoom(int room);
	// Whether the main room file, not the game, lacks room, one of the game's rooms: the file
	// cannot be opened, or it ends before the room's directory entry or the metadata block the
	// entry names (a cut file).
	static bool roomFileLacks(int room);
	// The bytes of conversation data room's text block holds once patched, as a load of the room
	// gives it.
	uint32 conversationDataSize(Common::SeekableReadStream &file, int room);
	// Why a saved game just read cannot be played, for the player: a room the main room file does
	// not hold, a disabled choice filed under another room or passing the end of its room's
	// conversation data. Empty when it can be.
	Common::String savedGameFault(const SaveGameData &data);

	void loadExits(const byte *block, uint32 size);
	void loadWalkboxes(const byte *block, uint32 size);
	void loadHotspots(const byte *block, uint32 size);
	ScalingParams loadScalingParams(const byte *block, uint32 size) const;
	// Returns the first byte of the conversation data, after the last description.
	uint32 loadDescriptions(const byte *block, uint32 size, Common::Array<Description> &descriptions) const;
	void loadConversationData(const byte *block, uint32 size, uint32 start, uint32 &outSize, ByteBuffer &outData);

	// --- Patches applied before parsing ---
	void resetMetadataDefaults(int room, ByteBuffer &block);
	void resetConversationStates(int room, ByteBuffer &block);
	// The patch records of `room` in a patch file, written over block; records that pass the
	// block's end are refused. Returns the number of records applied.
	static int applyPatches(Common::SeekableReadStream &patches, int room, ByteBuffer &block);
	// Per byte of a block as patched: 1 where its patches changed it.
	static ByteBuffer patchedBytes(const ByteBuffer &asRead, const ByteBuffer &patched);
	// The file that gave length bytes at pos of the room's metadata: the patch file where it
	// changed any of them, else the room file (a fault in them is told naming it).
	const char *metadataFile(uint32 pos, uint32 length = 1) const;
	// The same for the byte at pos of the room's conversation data.
	const char *conversationFile(uint32 pos) const;

	// --- Sprites, animations, talking heads ---
	// The sprite pixels of the room at base, decoded only as far as the sprites of its metadata
	// take them (spritePixelBytes).
	void loadAnimationPixelData(Common::SeekableReadStream &file, uint32 base, const byte *metadata, uint32 metadataSize,
	                            ByteBuffer &outPixels);
	// The bytes of sprite pixels that loadRoomAnimations takes from the current room's metadata.
	uint32 spritePixelBytes(const byte *metadata, uint32 metadataSize) const;
	void loadRoomAnimations(const byte *pixels, uint32 pixelSize, const byte *metadata, uint32 metadataSize);
	Common::Array<HotSpot> unifyHotspots(const Common::Array<Sprite> &sprites,
	                                     const Common::Array<HotSpot> &staticHotspots) const;
	// The hot spots a room's metadata gives it as the room's load lists them: its sprites up to
	// the first without animations, then its own hot spots when their records fit the block.
	static uint32 hotSpotCount(const byte *metadata, uint32 metadataSize);
	RoomPasserBys *loadPasserByAnims(int room);
	void loadRoomTalkingAnimations(int room);
	// The talking-head record of room from an open talking-head file.
	void loadRoomTalkingAnimations(Common::SeekableReadStream &file, int room);
	void clearAnims();
	void clearTalkingAnims();

	// --- Palettes, backgrounds, shadows, sound settings ---
	// False (palette untouched) when the slot is missing or larger than 768 bytes.
	bool getPalette(Common::SeekableReadStream &file, uint32 base, byte *palette);
	// Decodes the eight background pieces into pixels (made 640x400); returns the bytes placed.
	uint32 getBackground(Common::SeekableReadStream &file, uint32 base, ByteBuffer &pixels);
	// The room's 640x400 shadow map, or empty when it has none.
	ByteBuffer loadShadowMap(int room);
	static ByteBuffer loadShadowMap(Common::SeekableReadStream &shadows, int room);
	void loadRemaps(int room);
	void loadWaterPaletteRemap();
	PaletteAnim *getPaletteAnimForRoom(int room);
	uint8 loadMusicTrackForRoom(Common::SeekableReadStream &file, uint32 base);
	Common::Array<byte> loadRoomSfx(Common::SeekableReadStream &file, uint32 base);

	// --- Changes ---
	void addSticker(int index, int mode);
	void addStickerToRoom(int room, int index, int mode);
	void removeSticker(int index);
	void removeStickerFromRoom(int room, int index);
	bool hasSticker(int index);
	bool hasSticker(int room, int index);

	void changeExit(int room, int exitIndex, uint8 enabled, int mode);
	void changeExit(int exitIndex, uint8 enabled, int mode) { changeExit(_currentRoom, exitIndex, enabled, mode); }
	void enableExit(int room, int exitIndex, int mode) { changeExit(room, exitIndex, 1, mode); }
	void enableExit(int exitIndex, int mode) { changeExit(_currentRoom, exitIndex, 1, mode); }
	void disableExit(int room, int exitIndex, int mode) { changeExit(room, exitIndex, 0, mode); }
	void disableExit(int exitIndex, int mode) { changeExit(_currentRoom, exitIndex, 0, mode); }

	void changeWalkbox(int room, const WalkBox &box, int mode);
	void changeWalkBox(const WalkBox &box, int mode) { changeWalkbox(_currentRoom, box, mode); }
	void addWalkbox(const WalkBox &box, int mode);

	void changeHotspot(int room, const HotSpot &hotspot, int mode);
	void changeHotSpot(const HotSpot &hotspot, int mode) { changeHotspot(_currentRoom, hotspot, mode); }
	void enableHotspot(int room, HotSpot *hotspot, int mode);
	void enableHotspot(HotSpot *hotspot, int mode) { enableHotspot(_currentRoom, hotspot, mode); }
	void disableHotspot(int room, HotSpot *hotspot, int mode);
	void disableHotspot(HotSpot *hotspot, int mode) { disableHotspot(_currentRoom, hotspot, mode); }
	void moveHotspot(HotSpot *hotspot, int16 x, int16 y, int mode);
	void setActionMask(HotSpot *hotspot, uint8 mask, int mode);

	void disableSprite(int room, int spriteIndex, int mode);
	void disableSprite(int spriteIndex, int mode) { disableSprite(_currentRoom, spriteIndex, mode); }
	void enableSprite(int room, int spriteIndex, uint8 zOrder, int mode);
	void enableSprite(int spriteIndex, uint8 zOrder, int mode) { enableSprite(_currentRoom, spriteIndex, zOrder, mode); }

	// The exits, stickers and sprite depths of the room on screen, and puts them back.
	RoomOnScreen roomOnScreen() const;
	void restoreRoomOnScreen(const RoomOnScreen &room);
	// Whether the room on screen changed in a way a new entry into it would not give (a change
	// made only to the room on screen, or only recorded for its next visit).
	bool _visitDiffers = false;

	void addDisabledChoice(const ChoiceOption &choice);
	void applyDisabledChoices(int room, ByteBuffer &data);
	// Writes the entry's bytes at its offset; false when they would pass the data's end.
	static bool applyDisabledChoice(const ResetEntry &entry, ByteBuffer &data);

	// --- Lookups ---
	HotSpot *findHotspotByIndex(uint8 index);
	HotSpot *findHotspotByExtra(int extra);
	Sprite *findSpriteByIndex(uint8 index);
	Sprite *findSpriteByExtra(int16 extra);
	static bool isPickableByExtra(uint16 extra);

	GameStateData &state() const { return *_state; }

	uint8 _currentRoom;
	int32 _previousRoom;
	Common::Array<HotSpot> _currentRoomHotspots;
	Common::Array<Sprite> _currentRoomAnims;
	Common::Array<Exit> _currentRoomExits;
	Common::Array<WalkBox> _currentRoomWalkboxes;
	Common::Array<Description> _currentRoomDescriptions;
	TalkingAnims _talkingAnims;
	ScalingParams _scaleParams;
	ByteBuffer _shadowMap; // empty: no shadows
	ByteBuffer _metadataPatched; // per byte of the room's metadata: 1 where a patch changed it
	ByteBuffer _textsPatched;    // the same for the room's texts
	byte _roomPalette[kPaletteBytes];
	byte _remaps[4][256];
	byte _waterPaletteRemap[256];
	uint8 _musicTrack;
	Common::Array<byte> _roomSfx;
	Common::ScopedPtr<PaletteAnim> _paletteAnim;
	Common::ScopedPtr<RoomPasserBys> _passerBys;
	ByteBuffer _conversationData;
	uint32 _conversationDataSize;
	// A running conversation reads the room's conversation as it goes. A room entered or a game
	// loaded under it (an action of the conversation, a load) leaves the conversation it was
	// reading here until it ends, which it then does at its next step.
	bool _conversationRunning = false;
	bool _conversationReplaced = false;
	ByteBuffer _conversationHeld;
	Common::Array<Sticker> _currentRoomStickers;
	Common::Array<ByteBuffer> _stickerPixels;
	uint32 _conversationStart;
	Common::Array<HotSpot> _staticHotspots;

private:
	void rebuildStickers();

	Common::ScopedPtr<GameStateData> &_state;
	ResourceManager &_resources;
};

} // End of namespace Zandori

#endif
