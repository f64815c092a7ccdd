// The C library's calls are taken here with the plain (not the 64-bit) names of their headers:
// each is defined under both names below.
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS
#include "failing_reads.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace {

std::mutex g_lock;
bool g_active = false;
std::string g_name;
long long g_from = 0;
Testing::FailingReads::Fault g_fault = Testing::FailingReads::kReadsFail;
std::vector<FILE *> g_files;
std::atomic<int> g_failures(0);

template<typename F>
F next(F, const char *name) {
	return (F)dlsym(RTLD_NEXT, name);
}

void noteOpened(FILE *f, const char *path, const char *mode) {
	if (!f || !path || mode[0] != 'r')
		return;
	std::lock_guard<std::mutex> hold(g_lock);
	const size_t n = strlen(path);
	if (g_active && n >= g_name.size() && g_name == path + n - g_name.size())
		g_files.push_back(f);
}

bool hit(FILE *f, Testing::FailingReads::Fault fault) {
	std::lock_guard<std::mutex> hold(g_lock);
	if (!g_active || g_fault != fault)
		return false;
	for (FILE *g : g_files)
		if (g == f)
			return true;
	return false;
}

// The stream's error indicator, as a failed read of the system leaves it: a write to a stream
// opened for reading only sets it and changes nothing else.
void setReadError(FILE *f) {
	fputc(0, f);
	errno = EIO;
	g_failures++;
}

FILE *openFile(FILE *(*real)(const char *, const char *), const char *path, const char *mode) {
	FILE *f = real(path, mode);
	noteOpened(f, path, mode);
	return f;
}

size_t readFile(void *ptr, size_t size, size_t n, FILE *f) {
	static size_t (*real)(void *, size_t, size_t, FILE *) = next(real, "fread");
	if (!size || !n || !hit(f, Testing::FailingReads::kReadsFail))
		return real(ptr, size, n, f);
	const long long at = ftello(f);
	const long long want = (long long)(size * n);
	if (at + want <= g_from)
		return real(ptr, size, n, f);
	const size_t give = at < g_from ? (size_t)(g_from - at) : 0;
	const size_t got = give ? real(ptr, 1, give, f) : 0;
	setReadError(f);
	return got / size;
}

template<typename Off>
int seekFile(int (*real)(FILE *, Off, int), FILE *f, Off off, int whence) {
	if (hit(f, Testing::FailingReads::kSeeksFail)) {
		setReadError(f);
		return -1;
	}
	return real(f, off, whence);
}

} // End of anonymous namespace

extern "C" {

FILE *fopen(const char *path, const char *mode) {
	static FILE *(*real)(const char *, const char *) = next(real, "fopen");
	return openFile(real, path, mode);
}

FILE *fopen64(const char *path, const char *mode) {
	static FILE *(*real)(const char *, const char *) = next(real, "fopen64");
	return openFile(real, path, mode);
}

size_t fread(void *ptr, size_t size, size_t n, FILE *f) {
	return readFile(ptr, size, n, f);
}

int fseeko(FILE *f, off_t off, int whence) {
	static int (*real)(FILE *, off_t, int) = next(real, "fseeko");
	return seekFile(real, f, off, whence);
}

int fseeko64(FILE *f, off64_t off, int whence) {
	static int (*real)(FILE *, off64_t, int) = next(real, "fseeko64");
	return seekFile(real, f, off, whence);
}

int fclose(FILE *f) {
	static int (*real)(FILE *) = next(real, "fclose");
	{
		std::lock_guard<std::mutex> hold(g_lock);
		for (size_t i = 0; i < g_files.size(); i++)
			if (g_files[i] == f) {
				g_files.erase(g_files.begin() + i);
				break;
			}
	}
	return real(f);
}

} // extern "C"

namespace Testing {

FailingReads::FailingReads(const Common::String &fileName, long long from, Fault fault) {
	std::lock_guard<std::mutex> hold(g_lock);
	g_active = true;
	g_name = fileName.c_str();
	g_from = from;
	g_fault = fault;
	g_files.clear();
	g_failures = 0;
}

FailingReads::~FailingReads() {
	std::lock_guard<std::mutex> hold(g_lock);
	g_active = false;
	g_files.clear();
}

int FailingReads::failures() const {
	return g_failures;
}

} // End of namespace Testing
