#include "common/memstream.h"

#include <new>

namespace Common {

bool computeSeekTarget(int64 cur, int64 size, int64 offset, int whence, int64 &target) {
	switch (whence) {
	case SEEK_SET:
		target = offset;
		break;
	case SEEK_CUR:
		target = cur + offset;
		break;
	case SEEK_END:
		target = size + offset;
		break;
	default:
		return false;
	}
	return target >= 0 && target <= size;
}

MemoryReadStream::~MemoryReadStream() {
	if (_disposeMemory == DisposeAfterUse::YES)
		free(const_cast<byte *>(_ptrOrig));
}

uint32 MemoryReadStream::read(void *dataPtr, uint32 dataSize) {
	const uint32 avail = (uint32)(_directEnd - _direct);
	uint32 n = dataSize;
	if (n > avail) {
		n = avail;
		_eos = true;
		_err = true;
	}
	if (n) {
		memcpy(dataPtr, _direct, n);
		_direct += n;
	}
	return n;
}

bool MemoryReadStream::seek(int64 offset, int whence) {
	int64 target;
	if (!computeSeekTarget(pos(), _size, offset, whence, target))
		return false;
	_direct = _ptrOrig ? _ptrOrig + target : nullptr;
	_eos = false;
	return true;
}

uint32 MemoryWriteStream::write(const void *dataPtr, uint32 dataSize) {
	uint32 avail = _bufSize - _pos;
	uint32 n = dataSize;
	if (n > avail) {
		n = avail;
		_err = true;
	}
	if (n) {
		memcpy(_ptrOrig + _pos, dataPtr, n);
		_pos += n;
	}
	return n;
}

bool MemoryWriteStream::seek(int64 offset, int whence) {
	int64 target;
	if (!computeSeekTarget(_pos, _bufSize, offset, whence, target))
		return false;
	_pos = (uint32)target;
	return true;
}

MemoryWriteStreamDynamic::~MemoryWriteStreamDynamic() {
	if (_disposeMemory == DisposeAfterUse::YES)
		free(_data);
}

void MemoryWriteStreamDynamic::ensureCapacity(uint32 n) {
	if (n <= _capacity)
		return;
	uint32 cap = _capacity ? _capacity : 256;
	while (cap < n) {
		if (cap > 0x7FFFFFFFu) {
			cap = n;
			break;
		}
		cap *= 2;
	}
	// Growth that memory cannot give fails as any other allocation does: with an error flag
	// alone, the writes that still fit after it would go on and leave a hole where the bytes
	// were lost, and a save made from it would be written whole but wrong.
	byte *p = (byte *)realloc(_data, cap);
	if (!p)
		throw std::bad_alloc();
	_data = p;
	_capacity = cap;
}

uint32 MemoryWriteStreamDynamic::write(const void *dataPtr, uint32 dataSize) {
	// The fields of a record (a byte, a 16- or 32-bit number) where there is room for them are
	// copied byte by byte, without a call.
	if (dataSize != 0 && dataSize <= 4 && dataSize <= _capacity - _pos) {
		byte *dst = _data + _pos;
		const byte *src = (const byte *)dataPtr;
		dst[0] = src[0];
		if (dataSize > 1) {
			dst[1] = src[1];
			if (dataSize > 2) {
				dst[2] = src[2];
				if (dataSize > 3)
					dst[3] = src[3];
			}
		}
		_pos += dataSize;
		if (_pos > _size)
			_size = _pos;
		return dataSize;
	}
	return writeAny(dataPtr, dataSize);
}

uint32 MemoryWriteStreamDynamic::writeAny(const void *dataPtr, uint32 dataSize) {
	if (!dataSize)
		return 0;
	if (dataSize > 0xFFFFFFFFu - _pos) {
		_err = true;
		return 0;
	}
	ensureCapacity(_pos + dataSize);
	if (_capacity < _pos + dataSize)
		return 0;
	memcpy(_data + _pos, dataPtr, dataSize);
	_pos += dataSize;
	if (_pos > _size)
		_size = _pos;
	return dataSize;
}

bool MemoryWriteStreamDynamic::seek(int64 offset, int whence) {
	int64 target;
	if (!computeSeekTarget(_pos, _size, offset, whence, target))
		return false;
	_pos = (uint32)target;
	return true;
}

uint32 MemorySeekableReadWriteStream::read(void *dataPtr, uint32 dataSize) {
	uint32 p = (uint32)_buf.pos();
	uint32 avail = (uint32)_buf.size() - p;
	uint32 n = dataSize;
	if (n > avail) {
		n = avail;
		_eos = true;
		_err = true;
	}
	if (n) {
		memcpy(dataPtr, _buf.getData() + p, n);
		_buf.seek(p + n);
	}
	return n;
}

bool MemorySeekableReadWriteStream::seek(int64 offset, int whence) {
	if (!_buf.seek(offset, whence))
		return false;
	_eos = false;
	return true;
}

} // End of namespace Common
