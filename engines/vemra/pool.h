#ifndef VEMRA_POOL_H
#define VEMRA_POOL_H

// A growing pool of records in fixed blocks of 2^N: a record never moves once it exists, so
// pointers to records stay valid however far the pool grows.

#include <cassert>

#include "common/array.h"
#include "common/types.h"

namespace Vemra {

template<class T, int N>
class Pool {
public:
	Pool() : blockSize(1u << N), blockMask((1u << N) - 1), _size(0) {}
	~Pool() { free(); }
	Pool(const Pool &) = delete;
	Pool &operator=(const Pool &) = delete;

	// Makes sure that blocks for count records exist; nothing is constructed in them.
	void alloc(uint32 count) {
		const uint32 needed = (blockSize + count - 1) >> N;
		while (blocks.size() < needed) {
			blocks.push_back(Common::Array<T>());
			// Reserved whole: appending inside a block never moves its records.
			blocks.back().reserve(blockSize);
		}
	}
	T &emplace_back() {
		alloc(_size + 1);
		Common::Array<T> &block = blocks[_size >> N];
		block.emplace_back();
		_size++;
		return block.back();
	}
	T &operator[](uint32 idx) {
		assert(idx < _size);
		return blocks[idx >> N][idx & blockMask];
	}
	const T &operator[](uint32 idx) const {
		assert(idx < _size);
		return blocks[idx >> N][idx & blockMask];
	}
	T &front() {
		assert(_size > 0);
		return (*this)[0];
	}
	T &back() {
		assert(_size > 0);
		return (*this)[_size - 1];
	}
	uint32 size() const { return _size; }
	bool empty() const { return _size == 0; }
	uint32 blockCount() const { return blocks.size(); }
	void clear() { free(); }
	// Destroys every record and releases every block.
	void free() {
		blocks.clear();
		_size = 0;
	}

	const uint32 blockSize;
	const uint32 blockMask;

private:
	// Each block's storage is reserved once and the outer array moves blocks without moving
	// their records.
	Common::Array<Common::Array<T> > blocks;
	uint32 _size;
};

} // End of namespace Vemra

#endif
