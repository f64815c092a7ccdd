// 64-bit file offsets on 32-bit targets too.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "common/fs.h"
#include "common/algorithm.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <dirent.h>
#include <new>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Common {

namespace {

// A read stream on a stdio file. Reads past the end set eos() and err(); seeks are checked
// against the size taken at opening. A read or a seek the system fails (a disc that cannot be
// read, a share that went away) is no end of the file: it ends the game with an error naming the
// file and the failure, so that no reader takes the bytes it did not get for the file's end or
// for zeros. A file cut while open ends where it was cut, and that is told as a warning.
class StdioReadStream : public SeekableReadStream {
public:
	StdioReadStream(FILE *f, int64 size, bool failureEndsTheGame)
	    : _f(f), _size(size), _failureEndsTheGame(failureEndsTheGame) {}
	~StdioReadStream() override { fclose(_f); }

	uint32 read(void *dataPtr, uint32 dataSize) override {
		if (!dataSize)
			return 0;
		size_t got = fread(dataPtr, 1, dataSize, _f);
		_pos += (int64)got;
		if (got < dataSize) {
			const bool failed = ferror(_f) != 0;
			const int why = errno;
			_eos = true;
			_err = true;
			clearerr(_f);
			if (failed)
				failure("the read at", _pos, why);
			else if (_pos < _size && !_cutTold) {
				// No failure, yet the file ends before the size it had when opened: it was cut
				// while open. What it holds is read as its end, told once, naming it.
				_cutTold = true;
				fileWarning(*this, "ends at byte %lld, short of the %lld bytes it held when it was opened",
				            (long long)_pos, (long long)_size);
			}
		}
		return (uint32)got;
	}
	bool eos() const override { return _eos; }
	bool err() const override { return _err; }
	void clearErr() override { _eos = false; _err = false; }
	int64 pos() const override { return _pos; }
	int64 size() const override { return _size; }
	bool seek(int64 offset, int whence = SEEK_SET) override {
		int64 target;
		if (!computeSeekTarget(_pos, _size, offset, whence, target))
			return false;
		if (fseeko(_f, (off_t)target, SEEK_SET) != 0) {
			_err = true;
			failure("the seek to", target, errno);
			return false;
		}
		_pos = target;
		_eos = false;
		return true;
	}

private:
	// Ends the game, or for a stream opened only to look at a file, warns and leaves the failure
	// in err().
	void failure(const char *what, int64 at, int why) {
		const String told = String::format("%scannot be read: %s byte %lld of %lld failed (%s)", streamPrefix().c_str(), what,
		                                   (long long)at, (long long)_size, why ? strerror(why) : "an error of the system");
		if (_failureEndsTheGame)
			error("%s", told.c_str());
		warning("%s", told.c_str());
	}

	FILE *_f;
	int64 _size;
	const bool _failureEndsTheGame;
	int64 _pos = 0;
	bool _eos = false;
	bool _err = false;
	bool _cutTold = false;
};

class StdioWriteStream : public SeekableWriteStream {
public:
	explicit StdioWriteStream(FILE *f) : _f(f) {}
	~StdioWriteStream() override { fclose(_f); }

	uint32 write(const void *dataPtr, uint32 dataSize) override {
		if (!dataSize)
			return 0;
		size_t put = fwrite(dataPtr, 1, dataSize, _f);
		if (put < dataSize)
			_err = true;
		_pos += (int64)put;
		if (_pos > _size)
			_size = _pos;
		return (uint32)put;
	}
	bool flush() override {
		if (fflush(_f) != 0)
			_err = true;
		return !_err;
	}
	bool err() const override { return _err; }
	void clearErr() override { _err = false; }
	int64 pos() const override { return _pos; }
	int64 size() const override { return _size; }
	bool seek(int64 offset, int whence = SEEK_SET) override {
		int64 target;
		if (!computeSeekTarget(_pos, _size, offset, whence, target))
			return false;
		if (fseeko(_f, (off_t)target, SEEK_SET) != 0)
			return false;
		_pos = target;
		return true;
	}

private:
	FILE *_f;
	int64 _pos = 0;
	int64 _size = 0;
	bool _err = false;
};

bool statPath(const Path &p, struct stat &st) {
	return !p.empty() && ::stat(p.toString().c_str(), &st) == 0;
}

// Calls f(name) for each entry of folder p but "." and ".."; false when it cannot be listed.
// A folder that memory cannot be found to list fails as an allocation does: taken for one that
// cannot be listed, it would hide the game in it ("no game found").
template<class F>
bool forEachEntryName(const Path &p, F f) {
	if (p.empty())
		return false;
	DIR *d = opendir(p.toString().c_str());
	if (!d && errno == ENOMEM)
		throw std::bad_alloc();
	if (!d)
		return false;
	struct Closer {
		DIR *d;
		~Closer() { closedir(d); }
	} closer{ d };
	while (struct dirent *e = readdir(d)) {
		String name(e->d_name);
		if (name != "." && name != "..")
			f(name);
	}
	return true;
}

} // End of anonymous namespace

String userBaseFolder(const char *xdgVariable, const char *underHome) {
	const char *xdg = getenv(xdgVariable);
	if (xdg && xdg[0] == '/')
		return String(xdg);
	const char *home = getenv("HOME");
	if (!home || home[0] != '/') {
		const struct passwd *account = getpwuid(getuid());
		home = account && account->pw_dir && account->pw_dir[0] == '/' ? account->pw_dir : nullptr;
	}
	return home ? String(home) + "/" + underHome : String(".");
}

String discCopyName(const String &name) {
	std::string n = name.c_str();
	const size_t semicolon = n.rfind(';');
	if (semicolon != std::string::npos && semicolon > 0 && semicolon + 1 < n.size() &&
	    n.find_first_not_of("0123456789", semicolon + 1) == std::string::npos)
		n.erase(semicolon);
	if (n.size() > 1 && n.back() == '.' && n[n.size() - 2] != '.')
		n.pop_back();
	return String(n.c_str());
}

bool takesPrecedenceAmongTwins(const String &nativePathA, const String &nativePathB) {
	struct Seen {
		bool readable;
		int64 size;  // -1 for what is no file
	};
	auto see = [](const String &path) {
		struct stat st;
		Seen s = { false, -1 };
		if (::stat(path.c_str(), &st) != 0)
			return s;
		s.readable = S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0);
		s.size = S_ISREG(st.st_mode) ? (int64)st.st_size : -1;
		return s;
	};
	const Seen a = see(nativePathA), b = see(nativePathB);
	if (a.readable != b.readable)
		return a.readable;
	if (a.size >= 0 && b.size >= 0 && (a.size == 0) != (b.size == 0))
		return a.size != 0;
	const String nameA = nativePathA.substr(nativePathA.findLastOf('/') + 1);
	const String nameB = nativePathB.substr(nativePathB.findLastOf('/') + 1);
	const bool plainA = discCopyName(nameA) == nameA;
	const bool plainB = discCopyName(nameB) == nameB;
	if (plainA != plainB)
		return plainA;
	return nameA < nameB;
}

int64 nativeFileSize(const char *nativePath) {
	struct stat st;
	return ::stat(nativePath, &st) == 0 && S_ISREG(st.st_mode) ? (int64)st.st_size : -1;
}

bool nativeFilesHoldSameBytes(const char *pathA, const char *pathB) {
	ScopedPtr<SeekableReadStream> a(openStdioReadStream(pathA, kReadFailureIsWarned));
	ScopedPtr<SeekableReadStream> b(openStdioReadStream(pathB, kReadFailureIsWarned));
	if (!a || !b || a->size() != b->size())
		return false;
	static const uint32 kChunk = 64 * 1024;
	std::vector<byte> bufA(kChunk), bufB(kChunk);
	for (int64 left = a->size(); left > 0;) {
		const uint32 n = (uint32)std::min<int64>(left, kChunk);
		if (a->read(bufA.data(), n) != n || b->read(bufB.data(), n) != n || memcmp(bufA.data(), bufB.data(), n) != 0)
			return false;
		left -= n;
	}
	return true;
}

String realNativePath(const char *nativePath) {
	char *r = realpath(nativePath, nullptr);
	if (!r)
		return String();
	String s(r);
	free(r);
	return s;
}

bool liesInsideFolder(const String &realFolder, const char *nativePath) {
	if (realFolder.empty())
		return false;
	const String real = realNativePath(nativePath);
	if (real.empty())
		return false;
	if (realFolder == "/")
		return true;
	return real.size() > realFolder.size() && real.hasPrefix(realFolder) && real[realFolder.size()] == '/';
}

SeekableReadStream *openStdioReadStream(const char *nativePath, ReadFailure onFailure) {
	struct stat st;
	if (::stat(nativePath, &st) != 0 || !S_ISREG(st.st_mode))
		return nullptr;
	FILE *f = fopen(nativePath, "rb");
	if (!f)
		return nullptr;
	StdioReadStream *s = new StdioReadStream(f, (int64)st.st_size, onFailure == kReadFailureEndsTheGame);
	s->setStreamName(nativePath);
	return s;
}

bool readNativeFile(const char *nativePath, String &contents, uint32 maxBytes, bool *tooLarge) {
	contents.clear();
	if (tooLarge)
		*tooLarge = false;
	// A named pipe is read as any program reads one: from the writer that opens it, however late
	// (a script fed to the program as it runs), until that writer closes it; a device is read up
	// to maxBytes.
	const int fd = open(nativePath, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	FILE *f = fdopen(fd, "rb");
	if (!f) {
		close(fd);
		return false;
	}
	std::string data;
	char buf[4096];
	size_t n;
	bool ok = true;
	while (ok && (n = fread(buf, 1, sizeof(buf), f)) > 0) {
		if (n > maxBytes - data.size()) {
			ok = false;
			if (tooLarge)
				*tooLarge = true;
			break;
		}
		data.append(buf, n);
	}
	ok = ok && !ferror(f);
	fclose(f);
	if (ok)
		contents = String(std::move(data));
	return ok;
}

bool isWriteProtectedFile(const char *nativePath) {
	struct stat st;
	if (::stat(nativePath, &st) != 0 || S_ISDIR(st.st_mode))
		return false;
	return (st.st_mode & 0222) == 0 || access(nativePath, W_OK) != 0;
}

ReplaceFileResult replaceNativeFile(const char *nativePath, const byte *data, uint32 size) {
	// Beside the file, so that the rename stays on its file system; a link is followed to it.
	String target = nativePath;
	if (char *real = realpath(nativePath, nullptr)) {
		target = real;
		free(real);
	}
	struct stat old;
	const bool hadFile = ::stat(target.c_str(), &old) == 0;
	if (hadFile && isWriteProtectedFile(target.c_str()))
		return kFileWriteProtected;
	// Only a file is replaced: a device, a pipe or a socket under the name (a configuration named
	// /dev/null) stays as it is, and nothing is written beside it.
	if (hadFile && !S_ISREG(old.st_mode))
		return kFileNotWritten;
	String tmp;
	int fd = -1;
	for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
		tmp = String::format("%s.%d-%d.tmp", target.c_str(), (int)getpid(), attempt);
		fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
		if (fd < 0 && errno != EEXIST)
			break;
	}
	if (fd < 0)
		return kFileNotWritten;
	bool ok = !hadFile || fchmod(fd, old.st_mode & 07777) == 0;
	size_t left = size;
	while (ok && left > 0) {
		const ssize_t n = ::write(fd, data, left);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			ok = false;
			break;
		}
		data += n;
		left -= (size_t)n;
	}
	// Not flushed to the disk first: games write their settings often, some at every change a
	// script makes, and the rename alone keeps a failed write from touching the old file.
	ok = close(fd) == 0 && ok;
	ok = ok && rename(tmp.c_str(), target.c_str()) == 0;
	if (!ok)
		unlink(tmp.c_str());
	return ok ? kFileReplaced : kFileNotWritten;
}

// A named pipe is written as any program writes one: opened once its reader is there, as a pipe
// read waits for its writer (readNativeFile), and written as a stream. The program's other
// outputs keep the same rule (the frame log, the sound, the pictures); only files replaced
// whole (the settings, the saves) are never written into a pipe, which is left as it is.
SeekableWriteStream *openStdioWriteStream(const char *nativePath) {
	struct stat st;
	if (::stat(nativePath, &st) == 0 && S_ISDIR(st.st_mode))
		return nullptr;
	FILE *f = fopen(nativePath, "wb");
	if (!f)
		return nullptr;
	return new StdioWriteStream(f);
}

FSNode::FSNode(const Path &path) {
	if (path.empty())
		return;
	Path p = path;
	if (p.isRelative()) {
		char buf[4096];
		if (getcwd(buf, sizeof(buf)))
			p = Path(buf).join(path);
	}
	_path = p.normalize();
	if (_path.empty())
		_path = Path("/");
}

bool FSNode::operator<(const FSNode &o) const {
	return _path < o._path;
}

bool FSNode::exists() const {
	struct stat st;
	return statPath(_path, st);
}

bool FSNode::isDirectory() const {
	struct stat st;
	return statPath(_path, st) && S_ISDIR(st.st_mode);
}

bool FSNode::isReadable() const {
	return !_path.empty() && access(_path.toString().c_str(), R_OK) == 0;
}

bool FSNode::isWritable() const {
	return !_path.empty() && access(_path.toString().c_str(), W_OK) == 0;
}

FSNode FSNode::getChild(const String &name) const {
	FSNode n;
	if (_path.empty() || name.empty() || name.contains('/') || name == "." || name == "..")
		return n;
	n._path = _path.appendComponent(name);
	return n;
}

FSNode FSNode::getParent() const {
	FSNode n;
	if (_path.empty())
		return n;
	n._path = _path.getParent().normalize();
	if (n._path.empty())
		n._path = Path("/");
	return n;
}

bool FSNode::getChildren(FSList &fslist, ListMode mode, bool hidden) const {
	fslist.clear();
	const bool listed = forEachEntryName(_path, [&](const String &name) {
		if (!hidden && name.firstChar() == '.')
			return;
		FSNode child = getChild(name);
		struct stat st;
		if (!statPath(child._path, st))
			return;
		const bool dir = S_ISDIR(st.st_mode);
		if ((dir && !(mode & kListDirectoriesOnly)) || (!dir && !(mode & kListFilesOnly)))
			return;
		fslist.push_back(child);
	});
	Common::sort(fslist.begin(), fslist.end());
	return listed;
}

FSNode FSNode::findChildIgnoringCase(const String &name) const {
	FSNode match;
	if (name.empty())
		return match;
	forEachEntryName(_path, [&](const String &entry) {
		if (!entry.equalsIgnoreCase(name) && !discCopyName(entry).equalsIgnoreCase(name))
			return;
		FSNode child = getChild(entry);
		struct stat st;
		if (!statPath(child._path, st))
			return;
		if (match._path.empty() || takesPrecedenceAmongTwins(child._path.toString(), match._path.toString()))
			match = child;
	});
	return match;
}

SeekableReadStream *FSNode::createReadStream() const {
	if (_path.empty())
		return nullptr;
	SeekableReadStream *s = openStdioReadStream(_path.toString().c_str());
	if (s)
		s->setStreamName(getName());
	return s;
}

SeekableWriteStream *FSNode::createWriteStream() const {
	if (_path.empty())
		return nullptr;
	return openStdioWriteStream(_path.toString().c_str());
}

bool FSNode::createDirectory() const {
	if (_path.empty())
		return false;
	if (mkdir(_path.toString().c_str(), 0755) != 0 && errno != EEXIST)
		return false;
	return isDirectory();
}

} // End of namespace Common
