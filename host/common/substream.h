#ifndef COMMON_SUBSTREAM_H
#define COMMON_SUBSTREAM_H

#include "common/stream.h"
#include "common/ptr.h"
#include "common/mutex.h"

namespace Common {

// Reads at most `end` bytes of a parent stream from its current position on.
class SubReadStream : virtual public ReadStream {
public:
	SubReadStream(ReadStream *parentStream, uint32 end, DisposeAfterUse::Flag disposeParentStream = DisposeAfterUse::NO)
		: _parentStream(parentStream, disposeParentStream), _end(end) {
		if (parentStream)
			setStreamName(parentStream->getStreamName());
	}

	uint32 read(void *dataPtr, uint32 dataSize) override;
	bool eos() const override { return _eos; }
	bool err() const override { return _err; }
	void clearErr() override { _eos = false; _err = false; }

protected:
	DisposablePtr<ReadStream> _parentStream;
	uint32 _pos = 0;
	uint32 _end;
	bool _eos = false;
	bool _err = false;
};

// The window begin..end of a seekable parent, seen as a stream of its own with positions
// 0..end-begin. It keeps its own position and moves the parent there before each read, so
// several sub-streams over one parent may be read in turn. When the parent ends before the
// window does, reads stop there and set eos() and err().
class SeekableSubReadStream : public SeekableReadStream {
public:
	SeekableSubReadStream(SeekableReadStream *parentStream, uint32 begin, uint32 end,
	                      DisposeAfterUse::Flag disposeParentStream = DisposeAfterUse::NO);

	uint32 read(void *dataPtr, uint32 dataSize) override;
	bool eos() const override { return _eos; }
	bool err() const override { return _err; }
	void clearErr() override { _eos = false; _err = false; }
	int64 pos() const override { return _pos; }
	int64 size() const override { return _end - _begin; }
	bool seek(int64 offset, int whence = SEEK_SET) override;

protected:
	DisposablePtr<SeekableReadStream> _parentStream;
	uint32 _begin, _end;
	uint32 _pos = 0;
	bool _eos = false;
	bool _err = false;
};

// A SeekableSubReadStream that holds `mutex` during each operation on the parent, so sub-streams
// over one shared parent can be read from several threads (the mixer's included).
class SafeMutexedSeekableSubReadStream : public SeekableSubReadStream {
public:
	SafeMutexedSeekableSubReadStream(SeekableReadStream *parentStream, uint32 begin, uint32 end,
	                                 DisposeAfterUse::Flag disposeParentStream, Mutex &mutex)
		: SeekableSubReadStream(parentStream, begin, end, disposeParentStream), _mutex(mutex) {}

	uint32 read(void *dataPtr, uint32 dataSize) override;
	bool seek(int64 offset, int whence = SEEK_SET) override;

protected:
	Mutex &_mutex;
};

// Gives a seekable stream the reads of SeekableReadStreamEndian in a chosen byte order.
class SeekableReadStreamEndianWrapper : public SeekableReadStreamEndian {
public:
	SeekableReadStreamEndianWrapper(SeekableReadStream *parentStream, bool bigEndian,
	                                DisposeAfterUse::Flag disposeParentStream = DisposeAfterUse::YES)
		: SeekableReadStreamEndian(bigEndian), _parentStream(parentStream, disposeParentStream) {
		if (parentStream)
			setStreamName(parentStream->getStreamName());
	}

	uint32 read(void *dataPtr, uint32 dataSize) override { return _parentStream->read(dataPtr, dataSize); }
	bool eos() const override { return _parentStream->eos(); }
	bool err() const override { return _parentStream->err(); }
	void clearErr() override { _parentStream->clearErr(); }
	int64 pos() const override { return _parentStream->pos(); }
	int64 size() const override { return _parentStream->size(); }
	bool seek(int64 offset, int whence = SEEK_SET) override { return _parentStream->seek(offset, whence); }

private:
	DisposablePtr<SeekableReadStream> _parentStream;
};

} // End of namespace Common

#endif
