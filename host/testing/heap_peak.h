#ifndef TESTING_HEAP_PEAK_H
#define TESTING_HEAP_PEAK_H

#include <stddef.h>

namespace Testing {

// The most heap bytes in use at once while it lives, counted from what was in use when it
// began. It reads the address sanitizer's allocator, so it measures only in the sanitizer build
// (available() is false elsewhere, and bytes() then stays 0). One at a time.
class HeapPeak {
public:
	HeapPeak();
	~HeapPeak();
	static bool available();
	size_t bytes() const;
};

// The heap peak while f runs (0 outside the sanitizer build).
template<typename F>
size_t heapPeakOf(F &&f) {
	HeapPeak heap;
	f();
	return heap.bytes();
}

} // End of namespace Testing

#endif
