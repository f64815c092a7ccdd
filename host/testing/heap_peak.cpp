#include "heap_peak.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define TESTING_HEAP_PEAK_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESTING_HEAP_PEAK_HOOKS 1
#endif
#endif

#ifdef TESTING_HEAP_PEAK_HOOKS
// The sanitizer runtime's allocator interface (its header comes with some compilers only).
extern "C" {
size_t __sanitizer_get_current_allocated_bytes(void);
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void *, size_t),
                                              void (*freeHook)(const volatile void *));
}
#endif

namespace Testing {

namespace {

std::atomic<bool> g_watching(false);
std::atomic<size_t> g_base(0), g_peak(0);

#ifdef TESTING_HEAP_PEAK_HOOKS
void onAllocation(const volatile void *, size_t) {
	if (!g_watching.load(std::memory_order_relaxed))
		return;
	const size_t now = __sanitizer_get_current_allocated_bytes();
	size_t peak = g_peak.load(std::memory_order_relaxed);
	while (now > peak && !g_peak.compare_exchange_weak(peak, now))
		;
}

void onRelease(const volatile void *) {
}

// The sanitizer takes hooks but never gives them back: they are put in once and asked whether
// a watch is on.
void installHooks() {
	static const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;
	(void)installed;
}
#endif

} // End of anonymous namespace

HeapPeak::HeapPeak() {
#ifdef TESTING_HEAP_PEAK_HOOKS
	installHooks();
	g_base = __sanitizer_get_current_allocated_bytes();
	g_peak = g_base.load();
	g_watching = true;
#endif
}

HeapPeak::~HeapPeak() {
	g_watching = false;
}

bool HeapPeak::available() {
#ifdef TESTING_HEAP_PEAK_HOOKS
	return true;
#else
	return false;
#endif
}

size_t HeapPeak::bytes() const {
	const size_t base = g_base, peak = g_peak;
	return peak > base ? peak - base : 0;
}

} // End of namespace Testing
