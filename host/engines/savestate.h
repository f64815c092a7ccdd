#ifndef ENGINES_SAVESTATE_H
#define ENGINES_SAVESTATE_H

#include "common/array.h"
#include "common/ptr.h"
#include "common/str.h"

namespace Graphics { struct Surface; }
class MetaEngine;

// What the host knows about one saved game. Default-constructed: no saved game (slot -1).
class SaveStateDescriptor {
public:
	SaveStateDescriptor();
	SaveStateDescriptor(int slot, const Common::U32String &description);
	SaveStateDescriptor(const MetaEngine *metaEngine, int slot, const Common::U32String &description);

	int getSaveSlot() const { return _slot; }
	void setSaveSlot(int slot) { _slot = slot; }
	const Common::U32String &getDescription() const { return _description; }
	void setDescription(const Common::U32String &desc) { _description = desc; }

	// Deletable and write-protected are set by the constructors from the meta engine: the
	// autosave slot is write-protected and not deletable; every other slot is deletable.
	bool getDeletableFlag() const { return _isDeletable; }
	void setDeletableFlag(bool state) { _isDeletable = state; }
	bool getWriteProtectedFlag() const { return _isWriteProtected; }
	void setWriteProtectedFlag(bool state) { _isWriteProtected = state; }
	bool isAutosave() const { return _isAutosave; }
	void setAutosave(bool autosave) { _isAutosave = autosave; }
	// The slot's file is there but could not be read: the description tells so and is not the
	// name of a saved game, so a save over the slot does not take it as its own.
	bool isUnreadable() const { return _isUnreadable; }
	void setUnreadable(bool unreadable) { _isUnreadable = unreadable; }

	// The thumbnail is shared, never copied. setThumbnail(Surface *) takes the surface over
	// (it is freed and deleted with the last reference).
	const Common::SharedPtr<Graphics::Surface> &getThumbnail() const { return _thumbnail; }
	void setThumbnail(Graphics::Surface *t);
	void setThumbnail(const Common::SharedPtr<Graphics::Surface> &t) { _thumbnail = t; }

	// Date as "YYYY-MM-DD", time as "HH:MM", play time as milliseconds and as "H:MM".
	void setSaveDate(int year, int month, int day);
	void setSaveTime(int hour, int min);
	void setPlayTime(uint32 msecs);
	void setPlayTime(int hours, int minutes) { setPlayTime((uint32)(hours * 60 + minutes) * 60000u); }
	const Common::U32String &getSaveDate() const { return _saveDate; }
	const Common::U32String &getSaveTime() const { return _saveTime; }
	const Common::U32String &getPlayTime() const { return _playTime; }
	uint32 getPlayTimeMSecs() const { return _playTimeMSecs; }

	bool isValid() const { return _slot >= 0; }

private:
	void initFlags(const MetaEngine *metaEngine);

	int _slot;
	Common::U32String _description;
	bool _isDeletable;
	bool _isWriteProtected;
	bool _isAutosave;
	bool _isUnreadable = false;
	Common::U32String _saveDate;
	Common::U32String _saveTime;
	Common::U32String _playTime;
	uint32 _playTimeMSecs;
	Common::SharedPtr<Graphics::Surface> _thumbnail;
};

struct SaveStateDescriptorSlotComparator {
	bool operator()(const SaveStateDescriptor &x, const SaveStateDescriptor &y) const {
		return x.getSaveSlot() < y.getSaveSlot();
	}
};

typedef Common::Array<SaveStateDescriptor> SaveStateList;

#endif
