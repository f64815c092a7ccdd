#ifndef TESTING_FAILING_SAVES_H
#define TESTING_FAILING_SAVES_H

// Save files in the host's folder that can be told to fail: none can be opened for saving, as in
// a folder that cannot be written; every write fails, as on a full disk; or the writes are taken
// and the file fails when it is finished, as when the disk fills before it is flushed. A failing
// file never reaches the folder, which keeps what it held. Or the saves there cannot be read, as
// on a failing disc or network share: they are listed, and opening one to read it fails with the
// error the folder's manager sets when the system fails a read.

#include "common/savefile.h"
#include "common/stream.h"

#include <cerrno>
#include <cstring>

namespace Testing {

class FailingSaves : public Common::DefaultSaveFileManager {
public:
	enum Fault { kNoFault, kCannotOpen, kWritesFail, kFailsAtFinish, kReadsFail };

	explicit FailingSaves(const Common::String &folder) : DefaultSaveFileManager(folder) {}

	Common::OutSaveFile *openForSaving(const Common::String &name, bool compress = true) override {
		if (fault == kCannotOpen)
			return nullptr;
		if (fault == kWritesFail || fault == kFailsAtFinish)
			return new Common::OutSaveFile(new FullDisk(fault == kFailsAtFinish));
		return DefaultSaveFileManager::openForSaving(name, compress);
	}

	Common::InSaveFile *openForLoading(const Common::String &name) override {
		return fault == kReadsFail ? readFails(name) : DefaultSaveFileManager::openForLoading(name);
	}
	Common::InSaveFile *openForLoadingStart(const Common::String &name, uint32 headSize, int64 &fileSize) override {
		fileSize = 0;
		return fault == kReadsFail ? readFails(name) : DefaultSaveFileManager::openForLoadingStart(name, headSize, fileSize);
	}
	Common::InSaveFile *openForLoadingPart(const Common::String &name, int64 offset, uint32 size, int64 &fileSize) override {
		fileSize = 0;
		return fault == kReadsFail ? readFails(name) : DefaultSaveFileManager::openForLoadingPart(name, offset, size, fileSize);
	}

	Fault fault = kNoFault;

private:
	Common::InSaveFile *readFails(const Common::String &name) {
		if (exists(name))
			setError(Common::kReadingFailed, "Cannot read save file " + getSavePath() + "/" + name + ": " + strerror(EIO));
		return nullptr;
	}

	class FullDisk : public Common::WriteStream {
	public:
		explicit FullDisk(bool atFinish) : _atFinish(atFinish) {}
		uint32 write(const void *, uint32 size) override {
			if (_atFinish) {
				_pos += size;
				return size;
			}
			_err = _err || size != 0;
			return 0;
		}
		void finalize() override { _err = true; }
		bool err() const override { return _err; }
		int64 pos() const override { return _pos; }

	private:
		bool _atFinish;
		bool _err = false;
		int64 _pos = 0;
	};
};

} // End of namespace Testing

#endif
