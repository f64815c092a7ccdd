#ifndef TESTING_OTHER_RUN_SAVES_H
#define TESTING_OTHER_RUN_SAVES_H

// Save files in the host's folder that another run of the program, sharing the folder, saves
// into at the moment that matters: once this run has looked, by listing the folder
// (kAfterListing), by finding nothing under the file's name (kAfterFindingNothing), or by
// finding the name free for a save (holdsNothing, kAfterFindingItFree), or by opening the file to
// save it (kWhileSaving: the other run's file is there before this one's is finished), the other
// run's file arrives whole under that name, as its save would. It arrives once.

#include "common/savefile.h"
#include "common/str.h"

namespace Testing {

class OtherRunSaves : public Common::DefaultSaveFileManager {
public:
	enum Moment { kAfterListing, kAfterFindingNothing, kAfterFindingItFree, kWhileSaving };

	OtherRunSaves(const Common::String &folder, const Common::String &name, const Common::String &bytes, Moment moment)
		: DefaultSaveFileManager(folder), _name(name), _bytes(bytes), _moment(moment) {}

	bool arrived() const { return _arrived; }

	Common::StringArray listSavefiles(const Common::String &pattern) override {
		const Common::StringArray names = DefaultSaveFileManager::listSavefiles(pattern);
		if (_moment == kAfterListing)
			arrive();
		return names;
	}
	Common::OutSaveFile *openForSaving(const Common::String &name, bool compress = true) override {
		return saving(name, DefaultSaveFileManager::openForSaving(name, compress));
	}
	Common::OutSaveFile *openForSavingAsNew(const Common::String &name, bool compress = true) override {
		return saving(name, DefaultSaveFileManager::openForSavingAsNew(name, compress));
	}
	Common::InSaveFile *openForLoading(const Common::String &name) override {
		return looked(name, DefaultSaveFileManager::openForLoading(name));
	}
	Common::InSaveFile *openForLoadingStart(const Common::String &name, uint32 headSize, int64 &fileSize) override {
		return looked(name, DefaultSaveFileManager::openForLoadingStart(name, headSize, fileSize));
	}
	bool exists(const Common::String &name) override {
		const bool there = DefaultSaveFileManager::exists(name);
		if (!there && _depth == 0)
			foundNothing(name);
		return there;
	}
	bool holdsNothing(const Common::String &name) override {
		++_depth;
		const bool nothing = DefaultSaveFileManager::holdsNothing(name);
		--_depth;
		if (nothing && _moment == kAfterFindingItFree && name == _name)
			arrive();
		else if (nothing)
			foundNothing(name);
		return nothing;
	}

private:
	Common::OutSaveFile *saving(const Common::String &name, Common::OutSaveFile *out) {
		if (out && _moment == kWhileSaving && name == _name)
			arrive();
		return out;
	}
	Common::InSaveFile *looked(const Common::String &name, Common::InSaveFile *in) {
		if (!in && _depth == 0)
			foundNothing(name);
		return in;
	}
	void foundNothing(const Common::String &name) {
		if (_moment == kAfterFindingNothing && name == _name)
			arrive();
	}
	void arrive() {
		if (_arrived)
			return;
		_arrived = true;
		Common::ScopedPtr<Common::OutSaveFile> out(DefaultSaveFileManager::openForSaving(_name, false));
		if (out) {
			out->write(_bytes.c_str(), _bytes.size());
			out->finalize();
		}
	}

	Common::String _name, _bytes;
	Moment _moment;
	bool _arrived = false;
	int _depth = 0;
};

} // End of namespace Testing

#endif
