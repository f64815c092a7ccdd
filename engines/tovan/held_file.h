#ifndef TOVAN_HELD_FILE_H
#define TOVAN_HELD_FILE_H

// A game data file kept open and read from as the game goes (the resource file read by seeking,
// the planar volumes). Its size is the size it had when it was opened, and every record in it
// was checked against that size; a read that then comes short inside it means the file was cut
// or became unreadable under the running game. That is told as an error naming the file, when
// the game reaches the bytes, rather than handed on as a record the game does not have (a scene
// left empty, an animation skipped that the story goes on from).

#include "common/ptr.h"
#include "common/stream.h"
#include "common/textconsole.h"

namespace Tovan {

class HeldDataFile : public Common::SeekableReadStream {
public:
	// Takes the open file over, and its name.
	explicit HeldDataFile(Common::SeekableReadStream *file) : _file(file) { setStreamName(file->getStreamName()); }

	uint32 read(void *dataPtr, uint32 dataSize) override {
		const int64 at = _file->pos();
		const uint32 got = _file->read(dataPtr, dataSize);
		if (got < dataSize && at + got < _file->size())
			error("%s: the file no longer holds the %u bytes at offset %lld it held when the game started (it was cut "
			      "or cannot be read)",
			      getStreamName().c_str(), dataSize, (long long)at);
		return got;
	}
	bool eos() const override { return _file->eos(); }
	bool err() const override { return _file->err(); }
	void clearErr() override { _file->clearErr(); }
	int64 pos() const override { return _file->pos(); }
	int64 size() const override { return _file->size(); }
	bool seek(int64 offset, int whence = SEEK_SET) override { return _file->seek(offset, whence); }

private:
	Common::ScopedPtr<Common::SeekableReadStream> _file;
};

} // End of namespace Tovan

#endif
