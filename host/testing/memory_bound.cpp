/*
 * Runs code in a death test's child whose memory is bounded and expects std::bad_alloc from it.
 * Under the address sanitizer the bound travels in the environment, set by the parent; otherwise
 * the child limits its own address space. The child's exit status carries the outcome back.
 */
#include "testing/memory_bound.h"

#include <gtest/gtest.h>

#include <new>

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Testing {

ChildMemoryBound::ChildMemoryBound(unsigned megabytes) : _megabytes(megabytes) {
#ifdef __SANITIZE_ADDRESS__
	const char *before = getenv("ASAN_OPTIONS");
	_hadOptions = before != nullptr;
	_options = before ? before : "";
	const std::string bound = "allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(megabytes);
	setenv("ASAN_OPTIONS", (_options.empty() ? bound : _options + ":" + bound).c_str(), 1);
#endif
}

ChildMemoryBound::~ChildMemoryBound() {
#ifdef __SANITIZE_ADDRESS__
	if (_hadOptions)
		setenv("ASAN_OPTIONS", _options.c_str(), 1);
	else
		unsetenv("ASAN_OPTIONS");
#endif
}

bool ChildMemoryBound::supported() {
	return TAVRINO_TEST_PROGRAM_RUNNER[0] == '\0';
}

bool ChildMemoryBound::apply() const {
#ifdef __SANITIZE_ADDRESS__
	return true;
#else
	long pages = 0;
	if (FILE *f = fopen("/proc/self/statm", "r")) {
		if (fscanf(f, "%ld", &pages) != 1)
			pages = 0;
		fclose(f);
	}
	if (pages <= 0)
		return false;
	struct rlimit limit;
	// The first number in statm is the mapped size in pages. With 5000 pages of 4096 bytes and 64
	// megabytes, the limit is 20480000 + 67108864 bytes.
	limit.rlim_cur = limit.rlim_max = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + ((rlim_t)_megabytes << 20);
	return setrlimit(RLIMIT_AS, &limit) == 0;
#endif
}

void expectOutOfMemory(unsigned megabytes, const std::function<bool()> &prepare, const std::function<void()> &act) {
	if (!ChildMemoryBound::supported())
		GTEST_SKIP() << "the death test's child would run without the emulator";
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Must exist before EXPECT_EXIT starts the child, which inherits the environment as it is
	// then.
	const ChildMemoryBound bound(megabytes);
	// The child's status: 2 when it could not be prepared, 3 when act threw, 4 when it returned.
	EXPECT_EXIT(
	    {
		    if (!prepare() || !bound.apply())
			    _exit(2);
		    try {
			    act();
		    } catch (const std::bad_alloc &) {
			    _exit(3);
		    }
		    _exit(4);
	    },
	    testing::ExitedWithCode(3), "");
}

} // End of namespace Testing
