#ifndef VELTRINK_SAVELOAD_H
#define VELTRINK_SAVELOAD_H

// Save files and settings: the file name of a slot, the whole save file (header, the engine's
// words, the temp state and every part's block), the requests to save and load that the frame
// loop carries out between two frames, the temp state the game's own save and load menus keep,
// the summary of the four slots the game's own save and load screens show, and the six settings
// the engine keeps in the host's configuration.

#include "common/array.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"
#include "graphics/surface.h"

#include "veltrink/records.h"
#include "veltrink/script.h"

namespace Veltrink {

class VeltrinkEngine;

// The magic that begins a save file and every part's block in it, and ends the file.
const uint32 kSaveMagic = 0x564B5452; // "VKTR"

class SaveLoadManager {
public:
	struct SaveHeader {
		SaveHeader() : version(0), language(0), platform(0), playTime(0), saveCounter(0), saveMark(0) {
			for (int i = 0; i < 7; i++)
				dateTime[i] = 0;
		}
		uint32 version;
		int32 language;
		int32 platform;
		Common::String description;
		// Seconds, minutes, hours, day of the month, month from 0, years since 1900, weekday.
		uint32 dateTime[7];
		Common::SharedPtr<Graphics::Surface> thumbnail;
		uint32 playTime; // seconds
		uint16 saveCounter;
		uint16 saveMark;
	};

	explicit SaveLoadManager(VeltrinkEngine *vm);

	void loadSettings(Config &config);
	void saveSettings(const Config &config);

	// Whether the slot's file opens; false for slots outside 0 to 999 without trying.
	bool isSaveSlotUsed(int16 slot) const;
	// Saving is enabled and no temp state is held.
	bool canSaveHere() const { return _savingEnabled && !_tempState; }
	bool savingEnabled() const { return _savingEnabled; }
	void enableSaving(bool enable) { _savingEnabled = enable; }
	// Refreshes the four slots of the game's own save and load screens.
	void updateSaveSlotsStatus(GameState &state);

	// Requests carried out by handleSaveLoad, one a frame in the order they came: the host was
	// told they succeeded, so none is dropped or replaced. An in-game save is made from the
	// game's own save menu.
	void requestLoad(int slot);
	void requestSave(int slot, const Common::String &description, bool inGame);
	// Once a frame: the title's load menu's slot, else the oldest request; at most one save or
	// load a frame.
	void handleSaveLoad(GameState &state);

	// The temp state: the four parts' small blocks, kept while the game's own save or load
	// menu runs. Restoring asserts that one is held.
	void saveTempState(Script &script);
	void restoreTempState(Script &script);
	bool hasTempState() const { return (bool)_tempState; }
	bool hasPendingRequest() const { return !_pending.empty(); }
	// Whether the last load the title's load menu asked for was refused (the title then goes
	// back to its menu as if the player had cancelled).
	bool titleLoadRefused() const { return _titleLoadRefused; }

	// The whole save and load. A save that cannot be written is told to the player, the slot
	// keeps its old file and the game goes on; false then. A file that is not a whole save of
	// this game is refused before any part of the game is changed; false then.
	bool saveState(int slot, GameState &state, SaveFlags flags);
	bool loadState(int slot, GameState &state);
	// The load without telling: empty when the slot's save was loaded, else why it was
	// refused, naming the file.
	Common::String loadSlot(int slot, GameState &state);
	static void checkSceneSpecificSaveDataNeed(const GameState &state, SaveFlags &flags);

	static Common::String getSavegameFilename(int slot, const Common::String &target);
	// The start of the save file name that holds its header, for the lists of saves: no more of
	// the file than kHeaderReadLimit bytes, however large it is; null as openForLoading.
	static Common::InSaveFile *openSaveHeader(const Common::String &name);
	// A header the game writes takes its words, a description of what the save chooser takes and
	// a thumbnail 160 pixels wide of the game's screen: far fewer bytes than this.
	static const uint32 kHeaderReadLimit = 1024 * 1024;
	// Reads the header; false for a missing stream or a header that is not valid. A header
	// that does not read whole leaves the fields read so far.
	static bool readSaveHeader(Common::SeekableReadStream *stream, SaveHeader &header);

	// Reads a whole save file from memory into the game: the header, the engine's and game
	// state's words, the temp state, the four blocks and the trailer. Every part is read and
	// checked before any is applied; false leaves the game as it was.
	bool readSaveFile(Common::SeekableReadStream &file, GameState &state);

private:
	// Writes the whole file for the slot into memory; false when the screen gives no thumbnail
	// or the temp state does not fit its length word.
	bool writeSaveFile(Common::WriteStream &out, GameState &state, SaveFlags flags, uint16 counter);
	void saveBlocks(Common::WriteStream *stream, const Script &script, SaveFlags flags);
	void loadBlocks(Common::SeekableReadStream *stream, Script &script, SaveFlags flags);
	// Reads the four blocks and tells whether each part would take its own whole; nothing changes.
	bool checkBlocks(Common::ReadStream *stream, SaveFlags flags) const;
	// Tells the player that the slot's save or load did not happen.
	void tellPlayer(const Common::String &message);
	// Whether the saved words and the script block at the stream's position (read there) are
	// a state the game can be in, with files of this installation.
	static bool wordsArePossible(const int16 (&words)[11]);
	bool positionIsPossible(Common::ReadStream *scriptBlock, SaveFlags flags, const GameState &state) const;
	bool functionIsPossible(uint8 scriptNo, const Common::Array<uint8> &script, uint16 function, uint32 codeSize) const;

	VeltrinkEngine *_vm;
	// A request: slot + 1 to load, ~slot to save.
	struct Request {
		int32 request;
		Common::String description;
		SaveFlags flags;
	};
	Common::Array<Request> _pending;
	// The description of the save being written.
	Common::String _pendingDescription;
	bool _savingEnabled;
	bool _titleLoadRefused;
	Common::SharedPtr<Common::MemoryReadStream> _tempState;
};

} // End of namespace Veltrink

#endif
