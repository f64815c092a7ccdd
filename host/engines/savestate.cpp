/*
 * Fills in a save slot's descriptor, turning date, time and play time from numbers into display
 * text; only play time keeps its number too.
 */
#include "engines/savestate.h"

#include "engines/metaengine.h"
#include "graphics/surface.h"

SaveStateDescriptor::SaveStateDescriptor()
	: _slot(-1), _isDeletable(false), _isWriteProtected(false), _isAutosave(false), _playTimeMSecs(0) {
}

SaveStateDescriptor::SaveStateDescriptor(int slot, const Common::U32String &description)
	: _slot(slot), _description(description), _isDeletable(true), _isWriteProtected(false), _isAutosave(false),
	  _playTimeMSecs(0) {
}

SaveStateDescriptor::SaveStateDescriptor(const MetaEngine *metaEngine, int slot, const Common::U32String &description)
	: _slot(slot), _description(description), _isDeletable(true), _isWriteProtected(false), _isAutosave(false),
	  _playTimeMSecs(0) {
	initFlags(metaEngine);
}

void SaveStateDescriptor::initFlags(const MetaEngine *metaEngine) {
	// Without a meta engine, or with a negative slot, the constructor's flags stand. The slot test
	// keeps a descriptor of slot -1 from matching an autosave slot of -1.
	if (metaEngine && _slot >= 0 && _slot == metaEngine->getAutosaveSlot()) {
		_isAutosave = true;
		_isWriteProtected = true;
		_isDeletable = false;
	}
}

void SaveStateDescriptor::setThumbnail(Graphics::Surface *t) {
	// Starts a new reference count, so passing the same raw pointer twice would delete it twice.
	_thumbnail = Common::SharedPtr<Graphics::Surface>(t, Graphics::SurfaceDeleter());
}

void SaveStateDescriptor::setSaveDate(int year, int month, int day) {
	_saveDate = Common::U32String(Common::String::format("%04d-%02d-%02d", year, month, day));
}

void SaveStateDescriptor::setSaveTime(int hour, int min) {
	_saveTime = Common::U32String(Common::String::format("%02d:%02d", hour, min));
}

void SaveStateDescriptor::setPlayTime(uint32 msecs) {
	_playTimeMSecs = msecs;
	// Leftover seconds are dropped: 3725000 ms gives 62 minutes, shown as "1:02". Hours are not
	// wrapped into days.
	uint32 minutes = msecs / 60000;
	_playTime = Common::U32String(Common::String::format("%u:%02u", minutes / 60, minutes % 60));
}
