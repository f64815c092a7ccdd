#include "common/savefile.h"
#include "common/memstream.h"
#include "common/algorithm.h"
#include "common/textconsole.h"
#include "common/config-manager.h"
#include "common/fs.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/uio.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>

namespace Common {

OutSaveFile::OutSaveFile(WriteStream *w) : _wrapped(w), _exceptionsAtStart(std::uncaught_exceptions()) {
}

OutSaveFile::~OutSaveFile() {
	// A save left by an exception (memory that ran out half-way through it, say) is not
	// finished: what it wrote is not a whole save, and the stream it wraps drops it when deleted.
	if (_wrapped && std::uncaught_exceptions() <= _exceptionsAtStart)
		_wrapped->finalize();
}

bool OutSaveFile::err() const {
	return !_wrapped || _wrapped->err();
}

void OutSaveFile::clearErr() {
	if (_wrapped)
		_wrapped->clearErr();
}

void OutSaveFile::finalize() {
	if (_wrapped)
		_wrapped->finalize();
}

bool OutSaveFile::flush() {
	return _wrapped && _wrapped->flush();
}

uint32 OutSaveFile::write(const void *dataPtr, uint32 dataSize) {
	return _wrapped ? _wrapped->write(dataPtr, dataSize) : 0;
}

int64 OutSaveFile::pos() const {
	return _wrapped ? _wrapped->pos() : 0;
}

bool SaveFileManager::exists(const String &name) {
	ScopedPtr<InSaveFile> f(openForLoading(name));
	return f != nullptr;
}

bool SaveFileManager::holdsNothing(const String &name) {
	if (exists(name))
		return false;
	clearError();
	int64 fileSize = 0;
	ScopedPtr<InSaveFile> in(openForLoadingStart(name, 1, fileSize));
	const bool nothing = !in && getError().getCode() == kNoError;
	clearError();
	return nothing;
}

InSaveFile *SaveFileManager::openForLoadingStart(const String &name, uint32 headSize, int64 &fileSize) {
	(void)headSize;
	InSaveFile *in = openForLoading(name);
	fileSize = in ? in->size() : 0;
	return in;
}

String SaveFileManager::whyNotLoaded(const String &name) {
	const Error why = getError();
	clearError();
	if (why.getCode() != kNoError && !why.getExtra().empty())
		return why.getExtra();
	return "there is no saved game " + name;
}

InSaveFile *SaveFileManager::openForLoadingPart(const String &name, int64 offset, uint32 size, int64 &fileSize) {
	ScopedPtr<InSaveFile> in(openForLoading(name));
	fileSize = in ? in->size() : 0;
	if (!in)
		return nullptr;
	const int64 from = CLIP<int64>(offset, 0, fileSize);
	const uint32 n = (uint32)MIN<int64>(size, fileSize - from);
	byte *data = (byte *)malloc(n ? n : 1);
	if (!data || !in->seek(from) || in->read(data, n) != n) {
		free(data);
		return nullptr;
	}
	return new MemoryReadStream(data, n, DisposeAfterUse::YES);
}

bool SaveFileManager::copySavefile(const String &oldName, const String &newName, bool compress) {
	ScopedPtr<InSaveFile> in(openForLoading(oldName));
	if (!in)
		return false;
	ScopedPtr<OutSaveFile> out(openForSaving(newName, compress));
	if (!out)
		return false;
	byte buf[4096];
	bool ok = true;
	while (ok) {
		uint32 n = in->read(buf, sizeof(buf));
		if (n == 0)
			break;
		ok = out->write(buf, n) == n;
	}
	out->finalize();
	return ok && !out->err();
}

bool SaveFileManager::renameSavefile(const String &oldName, const String &newName, bool compress) {
	if (oldName == newName)
		return exists(oldName);
	if (!copySavefile(oldName, newName, compress))
		return false;
	return removeSavefile(oldName);
}

namespace {

// Why a save that was to take a free name did not: what another run of the program put there.
const char *const kMadeSinceListed = "another save was made there after the list of saves was read, and it is kept";

String madeSinceListed(const String &file) {
	return "Cannot write the save file " + file + ": " + kMadeSinceListed;
}

} // namespace

OutSaveFile *SaveFileManager::openForSavingAsNew(const String &name, bool compress) {
	if (exists(name)) {
		setError(kWritingFailed, madeSinceListed(name));
		return nullptr;
	}
	return openForSaving(name, compress);
}

bool SaveFileManager::renameSavefileAsNew(const String &oldName, const String &newName) {
	if (exists(newName)) {
		setError(kWritingFailed, madeSinceListed(newName));
		return false;
	}
	return renameSavefile(oldName, newName, true);
}

namespace {

// Gives the file at from the name to only where nothing lies at to, however late it came there:
// a link, which the system refuses then, and from removed; where the link is refused for any
// other reason (a file system without links, as on a memory card, or one whose server refuses
// them its own way), a look, then a rename. 0, EEXIST when something lies there, or the system's
// reason.
int moveAsNew(const char *from, const char *to) {
	if (link(from, to) == 0) {
		unlink(from);
		return 0;
	}
	if (errno == EEXIST)
		return EEXIST;
	struct stat st;
	if (lstat(to, &st) == 0)
		return EEXIST;
	return rename(from, to) == 0 ? 0 : errno;
}

// Writes into a temporary file next to the target and renames it over the target at
// finalize(), unless any write failed; then the temporary file is removed and the target kept.
// With sync the file reaches the disk before the rename. Small writes (the fields of a header)
// are gathered in memory; a large one goes to the file at once together with what was gathered
// before it, in one system call and without being copied. So a save costs a system call for
// each of its large blocks, not one per buffer-full.
class AtomicFileWriteStream : public WriteStream {
public:
	// asNew: the file takes its name only where nothing lies there when it is finished.
	AtomicFileWriteStream(int fd, const String &tmpPath, const String &path, bool sync, bool asNew)
		: _fd(fd), _tmpPath(tmpPath), _path(path), _sync(sync), _asNew(asNew), _exceptionsAtStart(std::uncaught_exceptions()) {}
	// Deleted while an exception leaves the code that was writing, the file is dropped: it holds
	// only part of the save, and the save it would replace stays whole.
	~AtomicFileWriteStream() override {
		if (std::uncaught_exceptions() > _exceptionsAtStart)
			abandon();
		else
			finalize();
	}

	uint32 write(const void *dataPtr, uint32 dataSize) override {
		if (_fd < 0) {
			_err = true;
			return 0;
		}
		if (dataSize == 0)
			return 0;
		const byte *src = (const byte *)dataPtr;
		if (_buffer.size() + dataSize < kGatherLimit) {
			_buffer.insert(_buffer.end(), src, src + dataSize);
		} else {
			writeOut(src, dataSize);
			if (_err)
				return 0;
		}
		_pos += (int64)dataSize;
		return dataSize;
	}
	bool flush() override {
		if (_fd >= 0)
			writeOut(nullptr, 0);
		return !_err;
	}
	void finalize() override {
		if (_fd < 0)
			return;
		writeOut(nullptr, 0);
		if (!_err && _sync && fsync(_fd) != 0)
			_err = true;
		if (close(_fd) != 0)
			_err = true;
		_fd = -1;
		Common::Array<byte>().swap(_buffer);
		bool taken = false;
		if (!_err && _asNew) {
			const int why = moveAsNew(_tmpPath.c_str(), _path.c_str());
			taken = why == EEXIST;
			_err = why != 0;
		} else if (!_err && rename(_tmpPath.c_str(), _path.c_str()) != 0) {
			_err = true;
		}
		if (taken)
			warning("Could not write save file '%s': %s", _path.c_str(), kMadeSinceListed);
		else if (_err)
			warning("Could not write save file '%s'", _path.c_str());
		if (_err)
			unlink(_tmpPath.c_str());
	}
	int64 pos() const override { return _pos; }
	bool err() const override { return _err; }
	// A failed save stays failed: its temporary file is gone.
	void clearErr() override {}
	// Closes and removes the temporary file, the target left as it was; nothing is allocated.
	void abandon() {
		if (_fd < 0)
			return;
		close(_fd);
		_fd = -1;
		_err = true;
		unlink(_tmpPath.c_str());
	}

private:
	// Writes that would gather this much go out at once.
	static const uint32 kGatherLimit = 4096;

	// Hands the gathered bytes and then size bytes at data to the file; a failed or short
	// write fails the save.
	void writeOut(const byte *data, size_t size) {
		struct iovec parts[2];
		parts[0].iov_base = _buffer.data();
		parts[0].iov_len = _buffer.size();
		parts[1].iov_base = const_cast<byte *>(data);
		parts[1].iov_len = size;
		int first = 0;
		while (first < 2 && parts[first].iov_len == 0)
			++first;
		while (first < 2 && !_err) {
			const ssize_t n = ::writev(_fd, parts + first, 2 - first);
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0) {
				_err = true;
				break;
			}
			// Past what was written, to the first part that is not complete.
			size_t done = (size_t)n;
			for (; first < 2 && done >= parts[first].iov_len; ++first)
				done -= parts[first].iov_len;
			if (first < 2) {
				parts[first].iov_base = (byte *)parts[first].iov_base + done;
				parts[first].iov_len -= done;
			}
		}
		_buffer.clear();
	}

	int _fd;
	String _tmpPath, _path;
	bool _sync;
	bool _asNew;
	int _exceptionsAtStart;
	Common::Array<byte> _buffer;
	int64 _pos = 0;
	bool _err = false;
};

bool makeFolders(const String &path) {
	String cur;
	uint32 start = 0;
	while (start <= path.size()) {
		uint32 slash = path.find('/', start);
		if (slash == String::npos)
			slash = path.size();
		cur = path.substr(0, slash);
		if (!cur.empty()) {
			struct stat st;
			if (stat(cur.c_str(), &st) != 0) {
				if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST)
					return false;
			} else if (!S_ISDIR(st.st_mode)) {
				return false;
			}
		}
		start = slash + 1;
	}
	return true;
}

// A new file of its own in folder for a save of name: "." + name + "." and six characters,
// made with the usual permissions (0666 less the umask). -1, errno set, when it cannot be made.
int createTemporaryFile(const String &folder, const String &name, String &path) {
	static std::atomic<uint32> serial(0);
	const uint32 base = (uint32)getpid() * 2654435761u;
	for (int attempt = 0; attempt < 64; attempt++) {
		const uint32 tag = (base + serial.fetch_add(1) * 0x9E3779B9u) & 0xFFFFFF;
		path = String::format("%s/.%s.%06x", folder.c_str(), name.c_str(), tag);
		const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
		if (fd >= 0 || errno != EEXIST)
			return fd;
	}
	errno = EEXIST;
	return -1;
}

char lowerAsciiChar(char c) {
	return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// Save-name pattern: '*' any run, '?' one character, '#' one digit; letters ignore case.
// Backtracks only to the last '*', so it runs in linear time for ordinary patterns.
bool matchSaveName(const char *str, const char *pat) {
	const char *starPat = nullptr, *starStr = nullptr;
	while (*str) {
		if (*pat == '*') {
			starPat = ++pat;
			starStr = str;
			continue;
		}
		bool ok = *pat && (*pat == '?' || (*pat == '#' ? (*str >= '0' && *str <= '9')
		                                                : lowerAsciiChar(*pat) == lowerAsciiChar(*str)));
		if (ok) {
			++pat;
			++str;
		} else if (starPat) {
			pat = starPat;
			str = ++starStr;
		} else {
			return false;
		}
	}
	while (*pat == '*')
		++pat;
	return *pat == 0;
}

} // End of anonymous namespace

DefaultSaveFileManager::DefaultSaveFileManager(const String &folder) : _folder(folder) {
	if (_folder.empty() && ConfMan.hasKey("savepath"))
		_folder = ConfMan.get("savepath");
	if (_folder.empty())
		_folder = defaultSavePath();
	while (_folder.size() > 1 && _folder.lastChar() == '/')
		_folder.deleteLastChar();
}

String DefaultSaveFileManager::defaultSavePath() {
	return userBaseFolder("XDG_DATA_HOME", ".local/share") + "/tavrino/saves";
}

bool DefaultSaveFileManager::isValidName(const String &name) {
	return !name.empty() && !name.contains('/') && !name.contains('\\') && !name.contains('\0') &&
	       name != "." && name != "..";
}

String DefaultSaveFileManager::fullPath(const String &name) const {
	return _folder + "/" + name;
}

namespace {

// What failed when the system fails a read of the regular file at path (a failing disc or
// network share); empty when it reads to its end, or when no regular file is there.
String readFailure(const String &path) {
	const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return String();
	struct stat st;
	String why;
	if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
		char buf[16384];
		for (;;) {
			const ssize_t n = ::read(fd, buf, sizeof(buf));
			if (n < 0 && errno == EINTR)
				continue;
			if (n < 0 && errno != EAGAIN)
				why = strerror(errno);
			if (n <= 0)
				break;
		}
	}
	close(fd);
	return why;
}

} // End of anonymous namespace

bool DefaultSaveFileManager::refusesWritingOver(const String &name) {
	const String path = fullPath(name);
	if (isWriteProtectedFile(path.c_str())) {
		setError(kWritingFailed, "Cannot write the save file " + path + ": it is read-only");
		return true;
	}
	// A save the system cannot read now (a disc or share failing) may read again later: it is
	// not written over in the belief that it was no save.
	const String why = readFailure(path);
	if (why.empty())
		return false;
	setError(kWritingFailed, "Cannot write the save file " + path + ": the save there cannot be read (" + why +
	                             "), and it is left as it is");
	return true;
}

OutSaveFile *DefaultSaveFileManager::openForSaving(const String &name, bool compress) {
	(void)compress; // stored uncompressed
	return openForSavingTo(name, false);
}

OutSaveFile *DefaultSaveFileManager::openForSavingAsNew(const String &name, bool compress) {
	(void)compress;
	return openForSavingTo(name, true);
}

OutSaveFile *DefaultSaveFileManager::openForSavingTo(const String &name, bool asNew) {
	if (!isValidName(name)) {
		setError(kCreatingFileFailed, "Invalid save file name: " + name);
		return nullptr;
	}
	if (refusesWritingOver(name))
		return nullptr;
	// The folder is looked at only when the temporary file cannot be made for want of it.
	String tmpPath;
	int fd = createTemporaryFile(_folder, name, tmpPath);
	if (fd < 0 && errno == ENOENT) {
		if (!makeFolders(_folder)) {
			setError(kWritingFailed, "Cannot create save folder " + _folder + ": " + strerror(errno));
			return nullptr;
		}
		fd = createTemporaryFile(_folder, name, tmpPath);
	}
	// The system's reason goes with it: a folder that is a file, one the player may not write in,
	// a full disk.
	if (fd < 0) {
		setError(kWritingFailed, "Cannot write to save folder " + _folder + ": " + strerror(errno));
		return nullptr;
	}
	AtomicFileWriteStream *stream = nullptr;
	try {
		stream = new AtomicFileWriteStream(fd, tmpPath, fullPath(name), _syncWrites, asNew);
		return new OutSaveFile(stream);
	} catch (...) {
		// Memory ran out before the save began: no file is left for it.
		if (stream) {
			stream->abandon();
			delete stream;
		} else {
			close(fd);
			unlink(tmpPath.c_str());
		}
		throw;
	}
}

InSaveFile *DefaultSaveFileManager::openForLoading(const String &name) {
	int64 fileSize = 0;
	return readPart(name, 0, kMaxSaveFileSize, fileSize, true);
}

InSaveFile *DefaultSaveFileManager::openForLoadingStart(const String &name, uint32 headSize, int64 &fileSize) {
	return readPart(name, 0, headSize, fileSize);
}

InSaveFile *DefaultSaveFileManager::openForLoadingPart(const String &name, int64 offset, uint32 size, int64 &fileSize) {
	return readPart(name, offset, size, fileSize);
}

InSaveFile *DefaultSaveFileManager::readPart(const String &name, int64 offset, uint32 limit, int64 &fileSize, bool whole) {
	fileSize = 0;
	if (!isValidName(name))
		return nullptr;
	String path = fullPath(name);
	// Opened without blocking and checked before anything is read: a FIFO or a device in place
	// of a save would otherwise block the open (or the read) for ever.
	int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0) {
		// Only a missing file is no save; one that is there but cannot be opened is told.
		if (errno != ENOENT)
			setError(kReadingFailed, "Cannot open save file " + path + ": " + strerror(errno));
		return nullptr;
	}
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(fd);
		setError(kReadingFailed, "Save file " + path + " is not a regular file");
		return nullptr;
	}
	if ((uint64)st.st_size > 0x7FFFFFFFu || (whole && (uint64)st.st_size > limit)) {
		close(fd);
		setError(kReadingFailed, "Save file " + path + " is too large" +
		                             String::format(" (%llu bytes, more than any saved game)", (unsigned long long)st.st_size));
		return nullptr;
	}
	// A regular file is read at once, up to the limit; O_NONBLOCK is dropped only should a read
	// ask to wait.
	const int64 from = CLIP<int64>(offset, 0, (int64)st.st_size);
	const uint32 size = (uint32)MIN<int64>((int64)st.st_size - from, limit);
	if (from && lseek(fd, (off_t)from, SEEK_SET) != (off_t)from) {
		close(fd);
		setError(kReadingFailed, "Cannot read save file " + path);
		return nullptr;
	}
	byte *data = (byte *)malloc(size ? size : 1);
	if (!data) {
		close(fd);
		setError(kReadingFailed, "Not enough memory to read save file " + path);
		return nullptr;
	}
	uint32 got = 0;
	bool blocking = false;
	int why = 0;
	while (got < size) {
		const ssize_t n = ::read(fd, data + got, size - got);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0 && errno == EAGAIN && !blocking) {
			blocking = true;
			fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
			continue;
		}
		if (n < 0)
			why = errno;
		if (n <= 0)
			break;
		got += (uint32)n;
	}
	close(fd);
	if (got != size) {
		free(data);
		// A read the system failed says what failed (a disc or a share that cannot be read);
		// one that found the file shorter than it was says so.
		setError(kReadingFailed, "Cannot read save file " + path + ": " +
		                             (why ? String(strerror(why)) : String::format("it ends at byte %u of %u", got, size)));
		return nullptr;
	}
	fileSize = (int64)st.st_size;
	return new MemoryReadStream(data, size, DisposeAfterUse::YES);
}

bool DefaultSaveFileManager::removeSavefile(const String &name) {
	if (!isValidName(name))
		return false;
	// The path is put together on the stack: a save broken off by memory that ran out removes
	// its temporary file with this, where the heap may give nothing.
	char path[4096];
	const int length = snprintf(path, sizeof(path), "%s/%s", _folder.c_str(), name.c_str());
	const bool onStack = length >= 0 && length < (int)sizeof(path);
	if (unlink(onStack ? path : fullPath(name).c_str()) != 0) {
		setError(errno == ENOENT ? kPathDoesNotExist : kWritingFailed, "Cannot remove save file " + name);
		return false;
	}
	return true;
}

bool DefaultSaveFileManager::renameSavefile(const String &oldName, const String &newName, bool compress) {
	(void)compress;
	if (!isValidName(oldName) || !isValidName(newName) || refusesWritingOver(newName))
		return false;
	if (rename(fullPath(oldName).c_str(), fullPath(newName).c_str()) != 0) {
		// The file that could not be put in place is named, and why (a folder stands there, say).
		const int why = errno;
		if (why == ENOENT)
			setError(kPathDoesNotExist, "Cannot rename save file " + oldName);
		else
			setError(kWritingFailed, "Cannot write the save file " + fullPath(newName) + ": " + strerror(why));
		return false;
	}
	return true;
}

bool DefaultSaveFileManager::renameSavefileAsNew(const String &oldName, const String &newName) {
	if (!isValidName(oldName) || !isValidName(newName))
		return false;
	const String to = fullPath(newName);
	const int why = moveAsNew(fullPath(oldName).c_str(), to.c_str());
	if (why == EEXIST)
		setError(kWritingFailed, madeSinceListed(to));
	else if (why == ENOENT)
		setError(kPathDoesNotExist, "Cannot rename save file " + oldName);
	else if (why)
		setError(kWritingFailed, "Cannot write the save file " + to + ": " + strerror(why));
	return why == 0;
}

bool DefaultSaveFileManager::exists(const String &name) {
	if (!isValidName(name))
		return false;
	struct stat st;
	return stat(fullPath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

StringArray DefaultSaveFileManager::listSavefiles(const String &pattern) {
	StringArray result;
	DIR *dir = opendir(_folder.c_str());
	if (!dir && errno == ENOMEM)
		throw std::bad_alloc();
	if (!dir) {
		// A missing folder holds no saves yet; any other is a folder the player cannot use.
		if (errno != ENOENT)
			setError(kReadingFailed, "Cannot read the save folder " + _folder);
		return result;
	}
	while (struct dirent *ent = readdir(dir)) {
		String name(ent->d_name);
		// Temporary files of saves in progress start with a dot.
		if (name.firstChar() == '.')
			continue;
		if (!matchSaveName(name.c_str(), pattern.c_str()))
			continue;
		// The entry's type when the listing tells it; a link (or an unknown type) is followed.
		bool regular;
#ifdef _DIRENT_HAVE_D_TYPE
		if (ent->d_type != DT_UNKNOWN && ent->d_type != DT_LNK)
			regular = ent->d_type == DT_REG;
		else
#endif
		{
			struct stat st;
			regular = stat(fullPath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
		}
		if (regular)
			result.push_back(name);
	}
	closedir(dir);
	std::sort(result.begin(), result.end());
	return result;
}

} // End of namespace Common
