/*
 * Gives tests real files in a temporary folder of their own. The constructor makes the folder, the
 * helpers resolve relative paths against it, and the destructor deletes the tree. Failures to
 * create or write are reported to the running test without stopping it.
 */
#include "fixture_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TestFiles {

TempFolder::TempFolder() {
	std::string base = std::filesystem::temp_directory_path().string() + "/tavrino-test-XXXXXX";
	std::string buf = base;
	// mkdtemp replaces the X's in place, so it works on buf and leaves base intact for the failure
	// message.
	char *made = mkdtemp(&buf[0]);
	if (!made) {
		ADD_FAILURE() << "cannot create a temporary folder from " << base;
		return;
	}
	_path = Common::Path(std::filesystem::canonical(made).string().c_str());
}

TempFolder::~TempFolder() {
	// The path is empty when the constructor failed; there is nothing to delete then.
	if (_path.empty())
		return;
	// Passing an error code keeps remove_all from throwing inside a destructor.
	std::error_code ec;
	std::filesystem::remove_all(_path.toString().c_str(), ec);
}

Common::Path TempFolder::pathOf(const std::string &relPath) const {
	return _path.join(Common::Path(relPath.c_str()));
}

Common::Path TempFolder::writeFile(const std::string &relPath, const std::string &bytes) const {
	Common::Path p = pathOf(relPath);
	std::filesystem::path native(p.toString().c_str());
	std::error_code ec;
	std::filesystem::create_directories(native.parent_path(), ec);
	std::ofstream out(native, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), (std::streamsize)bytes.size());
	if (!out)
		ADD_FAILURE() << "cannot write " << native;
	return p;
}

Common::Path TempFolder::makeFolder(const std::string &relPath) const {
	Common::Path p = pathOf(relPath);
	std::error_code ec;
	std::filesystem::create_directories(p.toString().c_str(), ec);
	if (ec)
		ADD_FAILURE() << "cannot create " << p.toString().c_str();
	return p;
}

std::string TempFolder::readFile(const std::string &relPath) const {
	std::ifstream in(pathOf(relPath).toString().c_str(), std::ios::binary);
	std::stringstream ss;
	// A missing or empty file inserts nothing, so the result is an empty string.
	ss << in.rdbuf();
	return ss.str();
}

bool setFileTimes(const std::string &path, long long seconds) {
	// With a 64-bit time_t the ordinary call can carry the whole value. Access and modification
	// get the same second, with zero nanoseconds.
	if (sizeof(time_t) >= 8) {
		struct timespec times[2] = {};
		times[0].tv_sec = times[1].tv_sec = (time_t)seconds;
		return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
	}
#ifdef SYS_utimensat_time64
	// The kernel's own 64-bit times, which a C library of 32-bit times cannot pass.
	const long long times[4] = { seconds, 0, seconds, 0 };
	return syscall(SYS_utimensat_time64, AT_FDCWD, path.c_str(), times, 0) == 0;
#else
	return false;
#endif
}

} // End of namespace TestFiles
