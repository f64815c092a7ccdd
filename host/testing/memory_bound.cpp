#include "testing/memory_bound.h"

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
	limit.rlim_cur = limit.rlim_max = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + ((rlim_t)_megabytes << 20);
	return setrlimit(RLIMIT_AS, &limit) == 0;
#endif
}

} // End of namespace Testing
