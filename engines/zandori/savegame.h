#ifndef ZANDORI_SAVEGAME_H
#define ZANDORI_SAVEGAME_H

// The saved-game payload inside the host's save container: the protagonist's room, position
// and facing, then the whole game state with its per-room change lists. One routine walks the
// fields for saving and for loading.

#include "common/error.h"
#include "common/serializer.h"
#include "common/str.h"
#include "common/stream.h"

#include "zandori/gamestate.h"

namespace Zandori {

class ResourceManager;

static const Common::ErrorCode kSaveFailed = (Common::ErrorCode)17;
static const int kNumRooms = 56;

// What a sync needs beside the serializer: when loading, the stream (so that counts are
// checked against the bytes left) and the resource manager that rebuilds stickers (none: a
// sticker keeps only its number).
struct SaveSync {
	Common::Serializer &s;
	Common::SeekableReadStream *in = nullptr;
	ResourceManager *stickers = nullptr;
	// Why saving was refused, for the player; empty when it was not.
	Common::String refusal;

	// True when saving, or when the stream still holds that many bytes.
	bool fits(uint32 bytes) const;
};

bool syncGeneralData(SaveSync &sync, SaveGameData &data);
bool syncGameStateData(SaveSync &sync, GameStateData &state);
// After the game state, when the save has it (data._hasRoomOnScreen): the room on screen.
bool syncRoomOnScreen(SaveSync &sync, SaveGameData &data);
// Section 1, then the game state and the room on screen; code 17 with the host message when a
// part fails.
Common::Error syncSaveData(SaveSync &sync, SaveGameData &data);

void syncSticker(SaveSync &sync, Sticker &sticker);
void syncExitChange(SaveSync &sync, ExitChange &change);
void syncWalkBox(SaveSync &sync, WalkBox &box);
void syncWalkBoxChange(SaveSync &sync, WalkBoxChange &change);
void syncHotSpot(SaveSync &sync, HotSpot &hotspot);
void syncHotSpotChange(SaveSync &sync, HotSpotChange &change);
void syncSpriteChange(SaveSync &sync, SpriteChange &change);
void syncResetEntry(SaveSync &sync, ResetEntry &entry);

} // End of namespace Zandori

#endif
