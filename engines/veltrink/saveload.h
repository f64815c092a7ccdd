#ifndef VELTRINK_SAVELOAD_H
#define VELTRINK_SAVELOAD_H

// Save files and settings: the file name of a slot, the save file's header, the summary of
// the four slots the game's own save and load screens show, and the six settings the engine
// keeps in the host's configuration.

#include "common/ptr.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"
#include "graphics/surface.h"

#include "veltrink/records.h"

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
	bool canSaveHere() const { return _savingEnabled; }
	void enableSaving(bool enable) { _savingEnabled = enable; }
	// Refreshes the four slots of the game's own save and load screens.
	void updateSaveSlotsStatus(GameState &state);

	static Common::String getSavegameFilename(int slot, const Common::String &target);
	// Reads the header; false for a missing stream or a header that is not valid. A header
	// that does not read whole leaves the fields read so far.
	static bool readSaveHeader(Common::SeekableReadStream *stream, SaveHeader &header);

private:
	VeltrinkEngine *_vm;
	bool _savingEnabled;
};

} // End of namespace Veltrink

#endif
