/*
 * Sub-streams that pass on a bounded part of a parent's bytes. A request larger than what remains
 * is cut to fit, and both eos and err are set then or when the parent delivers less. The position
 * advances by the bytes delivered. The mutexed variant runs the same code under a lock.
 */
#include "common/substream.h"
#include "common/memstream.h"

namespace Common {

uint32 SubReadStream::read(void *dataPtr, uint32 dataSize) {
	uint32 n = dataSize;
	// With _end 10 and _pos 8, a request for 5 reads 2 bytes and sets both flags; a request for
	// exactly 2 sets neither.
	if (n > _end - _pos) {
		n = _end - _pos;
		_eos = true;
		_err = true;
	}
	uint32 got = n ? _parentStream->read(dataPtr, n) : 0;
	if (got < n) {
		_eos = true;
		_err = true;
	}
	_pos += got;
	return got;
}

SeekableSubReadStream::SeekableSubReadStream(SeekableReadStream *parentStream, uint32 begin, uint32 end,
                                             DisposeAfterUse::Flag disposeParentStream)
	: _parentStream(parentStream, disposeParentStream), _begin(begin), _end(end < begin ? begin : end) {
	if (parentStream)
		setStreamName(parentStream->getStreamName());
}

uint32 SeekableSubReadStream::read(void *dataPtr, uint32 dataSize) {
	uint32 n = dataSize;
	const uint32 avail = _end - _begin - _pos;
	bool short_ = false;
	if (n > avail) {
		n = avail;
		short_ = true;
	}
	uint32 got = 0;
	if (n) {
		if (_parentStream->pos() != (int64)_begin + _pos && !_parentStream->seek((int64)_begin + _pos, SEEK_SET)) {
			// The parent is shorter than our window and we are past its end.
			got = 0;
		} else {
			got = _parentStream->read(dataPtr, n);
		}
	}
	if (got < n)
		short_ = true;
	if (short_) {
		_eos = true;
		_err = true;
	}
	_pos += got;
	return got;
}

bool SeekableSubReadStream::seek(int64 offset, int whence) {
	int64 target;
	if (!computeSeekTarget(_pos, _end - _begin, offset, whence, target))
		return false;
	_pos = (uint32)target;
	// Only eos is reset here; err stays until clearErr().
	_eos = false;
	return true;
}

uint32 SafeMutexedSeekableSubReadStream::read(void *dataPtr, uint32 dataSize) {
	// One lock spans the parent's seek and read, so no other holder of the mutex can move it in
	// between.
	StackLock lock(_mutex);
	return SeekableSubReadStream::read(dataPtr, dataSize);
}

bool SafeMutexedSeekableSubReadStream::seek(int64 offset, int whence) {
	StackLock lock(_mutex);
	return SeekableSubReadStream::seek(offset, whence);
}

} // End of namespace Common
