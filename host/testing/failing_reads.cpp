// The C library's calls are taken here with the plain (not the 64-bit) names of their headers:
// each is defined under both names below.
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS
#include "failing_reads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

// The C library's file calls are defined here in front of the real ones, which they reach through
// dlsym. The opening calls record the streams and descriptors whose path matches the fault in
// force; the reading and seeking calls look them up and either pass the call on or fail it with
// EIO and count it. The closing calls drop the record. A FailingReads object arms and clears this
// shared state, which g_lock guards, apart from the atomic count.
std::mutex g_lock;
bool g_active = false;
std::string g_name;
long long g_from = 0;
Testing::FailingReads::Fault g_fault = Testing::FailingReads::kReadsFail;
std::vector<FILE *> g_files;
std::vector<int> g_fds;
std::atomic<int> g_failures(0);

template<typename F>
F next(F, const char *name) {
	// RTLD_NEXT searches the objects after this one, so it finds the library's function and not
	// the wrapper, which would call itself for ever. The unnamed argument only supplies the type
	// F: callers pass the very static they are initialising, and its value is ignored.
	return (F)dlsym(RTLD_NEXT, name);
}

// Whether path names the file whose reads fail (the lock held).
bool chosen(const char *path) {
	const size_t n = path ? strlen(path) : 0;
	// The length test comes first so that the pointer cannot fall before the start of path. With
	// the name "a.sav" and the path "/tmp/a.sav", 10 - 5 compares from offset 5.
	return g_active && n >= g_name.size() && g_name == path + n - g_name.size();
}

void noteOpened(FILE *f, const char *path, const char *mode) {
	if (!f || !path || mode[0] != 'r')
		return;
	std::lock_guard<std::mutex> hold(g_lock);
	if (chosen(path))
		g_files.push_back(f);
}

void noteOpened(int fd, const char *path, int flags) {
	std::lock_guard<std::mutex> hold(g_lock);
	// Descriptor numbers are reused, so an old entry for this number goes before the new file is
	// judged. The i-- makes the loop look again at the slot the erase filled; from 0 it wraps and
	// i++ brings it back to 0.
	for (size_t i = 0; i < g_fds.size(); i++)
		if (g_fds[i] == fd)
			g_fds.erase(g_fds.begin() + i--);
	if (fd >= 0 && (flags & O_ACCMODE) == O_RDONLY && chosen(path))
		g_fds.push_back(fd);
}

bool hit(int fd) {
	std::lock_guard<std::mutex> hold(g_lock);
	if (!g_active || g_fault != Testing::FailingReads::kReadsFail)
		return false;
	for (int g : g_fds)
		if (g == fd)
			return true;
	return false;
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
	// Set after fputc, which leaves an errno of its own when it fails.
	errno = EIO;
	g_failures++;
}

FILE *openFile(FILE *(*real)(const char *, const char *), const char *path, const char *mode) {
	FILE *f = real(path, mode);
	noteOpened(f, path, mode);
	return f;
}

int openDescriptor(int (*real)(const char *, int, ...), const char *path, int flags, va_list ap) {
	// The mode argument is there only when O_CREAT is given; fetching it otherwise would be
	// undefined.
	const int mode = (flags & O_CREAT) ? va_arg(ap, int) : 0;
	const int fd = real(path, flags, mode);
	noteOpened(fd, path, flags);
	return fd;
}

// Fails any request that reaches past g_from, wherever the file itself ends. With g_from 100, a
// stream at 96 and 3 items of 4 bytes, 96 + 12 passes 100, so 4 bytes are read, the error is set
// and 1 item is returned. With items of 8 bytes the same 4 bytes would count as 0.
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
	// The real seek is not called, so the failed seek leaves the position to fall where it was.
	if (hit(f, Testing::FailingReads::kSeeksFail)) {
		setReadError(f);
		return -1;
	}
	return real(f, off, whence);
}

} // End of anonymous namespace

extern "C" {

// The descriptors: a save file read whole by its manager.
int open(const char *path, int flags, ...) {
	static int (*real)(const char *, int, ...) = next(real, "open");
	va_list ap;
	va_start(ap, flags);
	const int fd = openDescriptor(real, path, flags, ap);
	va_end(ap);
	return fd;
}

int open64(const char *path, int flags, ...) {
	static int (*real)(const char *, int, ...) = next(real, "open64");
	va_list ap;
	va_start(ap, flags);
	const int fd = openDescriptor(real, path, flags, ap);
	va_end(ap);
	return fd;
}

int close(int fd) {
	static int (*real)(int) = next(real, "close");
	{
		// The entry goes before the real close: afterwards another thread could be given the same
		// number, and its new entry would be erased instead.
		std::lock_guard<std::mutex> hold(g_lock);
		for (size_t i = 0; i < g_fds.size(); i++)
			if (g_fds[i] == fd)
				g_fds.erase(g_fds.begin() + i--);
	}
	return real(fd);
}

ssize_t read(int fd, void *buf, size_t want) {
	static ssize_t (*real)(int, void *, size_t) = next(real, "read");
	if (!want || !hit(fd))
		return real(fd, buf, want);
	// Unlike fread, a read that crosses g_from succeeds short and the next one fails: at 90 with
	// g_from 100, a request for 64 gives 10 bytes, then -1.
	const long long at = (long long)lseek(fd, 0, SEEK_CUR);
	if (at < g_from)
		return real(fd, buf, (size_t)std::min<long long>((long long)want, g_from - at));
	errno = EIO;
	g_failures++;
	return -1;
}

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
		// A later stream may be given the same address, so an entry left behind could make an
		// unrelated file fail.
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
	g_fds.clear();
	g_failures = 0;
}

FailingReads::~FailingReads() {
	std::lock_guard<std::mutex> hold(g_lock);
	g_active = false;
	g_files.clear();
	g_fds.clear();
}

int FailingReads::failures() const {
	return g_failures;
}

} // End of namespace Testing
