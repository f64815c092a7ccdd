#ifndef COMMON_FNV_H
#define COMMON_FNV_H

#include "common/types.h"

#include <cstddef>

namespace Common {

// A 64-bit FNV-1a hash, built up a byte at a time: the same on every machine for the same bytes.
struct Fnv1a64 {
	uint64 value = 0xcbf29ce484222325ull;

	void addByte(byte b) {
		value ^= b;
		value *= 0x100000001b3ull;
	}
	void add(const void *data, size_t size) {
		const byte *b = (const byte *)data;
		for (size_t i = 0; i < size; i++)
			addByte(b[i]);
	}
};

} // End of namespace Common

#endif
