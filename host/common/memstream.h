#ifndef COMMON_MEMSTREAM_H
#define COMMON_MEMSTREAM_H

#include "common/stream.h"

namespace Common {

// Reads a block of memory. When it owns the block (DisposeAfterUse::YES) it frees it with free(),
// so the block must come from malloc/realloc. A stream over no bytes (null, 0) is allowed.
class MemoryReadStream : public SeekableReadStream {
public:
	MemoryReadStream(const byte *dataPtr, uint32 dataSize, DisposeAfterUse::Flag disposeMemory = DisposeAfterUse::NO)
		: _ptrOrig(dataPtr), _size(dataPtr ? dataSize : 0), _disposeMemory(disposeMemory) {
		_direct = _ptrOrig;
		_directEnd = _ptrOrig ? _ptrOrig + _size : nullptr;
	}
	~MemoryReadStream() override;

	uint32 read(void *dataPtr, uint32 dataSize) override;
	bool eos() const override { return _eos; }
	bool err() const override { return _err; }
	void clearErr() override { _err = false; _eos = false; }
	int64 pos() const override { return _direct - _ptrOrig; }
	int64 size() const override { return _size; }
	bool seek(int64 offset, int whence = SEEK_SET) override;

	const byte *getData() const { return _ptrOrig; }

private:
	MemoryReadStream(const MemoryReadStream &) = delete;
	MemoryReadStream &operator=(const MemoryReadStream &) = delete;

	// The read position is ReadStream's _direct, which runs from _ptrOrig to _directEnd.
	const byte *_ptrOrig;
	uint32 _size;
	bool _eos = false;
	bool _err = false;
	DisposeAfterUse::Flag _disposeMemory;
};

// Writes into a fixed buffer. A write that does not fit stores what fits and sets err().
class MemoryWriteStream : public SeekableWriteStream {
public:
	MemoryWriteStream(byte *buf, uint32 len) : _ptrOrig(buf), _bufSize(len) {}

	uint32 write(const void *dataPtr, uint32 dataSize) override;
	int64 pos() const override { return _pos; }
	int64 size() const override { return _bufSize; }
	bool seek(int64 offset, int whence = SEEK_SET) override;
	bool err() const override { return _err; }
	void clearErr() override { _err = false; }

private:
	byte *_ptrOrig;
	uint32 _bufSize;
	uint32 _pos = 0;
	bool _err = false;
};

// A write stream whose buffer grows as needed (allocated with malloc, so a MemoryReadStream can
// take it over with DisposeAfterUse::YES). With DisposeAfterUse::YES the stream frees the buffer
// when deleted; with NO the caller takes it (getData()) and frees it with free(). Growth that
// memory cannot give throws std::bad_alloc.
class MemoryWriteStreamDynamic : public SeekableWriteStream {
public:
	explicit MemoryWriteStreamDynamic(DisposeAfterUse::Flag disposeMemory) : _disposeMemory(disposeMemory) {}
	~MemoryWriteStreamDynamic() override;

	uint32 write(const void *dataPtr, uint32 dataSize) override;
	int64 pos() const override { return _pos; }
	int64 size() const override { return _size; }
	// Seeking inside 0..size() only; writing after a seek back overwrites.
	bool seek(int64 offset, int whence = SEEK_SET) override;
	bool err() const override { return _err; }
	void clearErr() override { _err = false; }

	byte *getData() { return _data; }
	const byte *getData() const { return _data; }
	// Makes sure at least n bytes fit without another allocation.
	void ensureCapacity(uint32 n);

private:
	// Any write, the buffer grown to take it.
	uint32 writeAny(const void *dataPtr, uint32 dataSize);

	MemoryWriteStreamDynamic(const MemoryWriteStreamDynamic &) = delete;
	MemoryWriteStreamDynamic &operator=(const MemoryWriteStreamDynamic &) = delete;

	byte *_data = nullptr;
	uint32 _capacity = 0;
	uint32 _size = 0;
	uint32 _pos = 0;
	bool _err = false;
	DisposeAfterUse::Flag _disposeMemory;
};

// A growing buffer that can be written and read back through one position.
class MemorySeekableReadWriteStream : public SeekableReadStream, public SeekableWriteStream {
public:
	explicit MemorySeekableReadWriteStream(DisposeAfterUse::Flag disposeMemory = DisposeAfterUse::YES) : _buf(disposeMemory) {}

	uint32 write(const void *dataPtr, uint32 dataSize) override { return _buf.write(dataPtr, dataSize); }
	uint32 read(void *dataPtr, uint32 dataSize) override;
	bool eos() const override { return _eos; }
	bool err() const override { return _err || _buf.err(); }
	void clearErr() override { _err = false; _eos = false; _buf.clearErr(); }
	int64 pos() const override { return _buf.pos(); }
	int64 size() const override { return _buf.size(); }
	bool seek(int64 offset, int whence = SEEK_SET) override;

	byte *getData() { return _buf.getData(); }

private:
	MemoryWriteStreamDynamic _buf;
	bool _eos = false;
	bool _err = false;
};

// Computes the absolute target of a seek; false when whence is unknown or the target lies
// outside 0..size.
bool computeSeekTarget(int64 cur, int64 size, int64 offset, int whence, int64 &target);

} // End of namespace Common

#endif
