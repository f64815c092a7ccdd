#ifndef COMMON_TESTS_FIXTURE_FILES_H
#define COMMON_TESTS_FIXTURE_FILES_H

#include "common/fs.h"
#include <gtest/gtest.h>
#include <string>

namespace TestFiles {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away.
class TempFolder {
public:
	TempFolder();
	~TempFolder();
	TempFolder(const TempFolder &) = delete;
	TempFolder &operator=(const TempFolder &) = delete;

	// The absolute path of the folder.
	const Common::Path &path() const { return _path; }
	Common::FSNode node() const { return Common::FSNode(_path); }
	// The absolute path of relPath ('/' separated) inside the folder.
	Common::Path pathOf(const std::string &relPath) const;
	// Writes the bytes to relPath inside the folder, creating the sub-folders on the way, and
	// returns the file's absolute path. Fails the running test when it cannot.
	Common::Path writeFile(const std::string &relPath, const std::string &bytes) const;
	// Creates a folder (and its parents) inside the folder.
	Common::Path makeFolder(const std::string &relPath) const;
	// Reads a whole file back ("" when it is missing).
	std::string readFile(const std::string &relPath) const;

private:
	Common::Path _path;
};

// Dates a file's last access and modification at the given seconds since 1970 (UTC), past 2038 too on
// a machine whose C library still keeps the time in 32 bits. False when the system refuses.
bool setFileTimes(const std::string &path, long long seconds);

// A test fixture with its own temporary folder, created before and removed after each test.
class FileTest : public ::testing::Test {
protected:
	TempFolder _tmp;
};

} // End of namespace TestFiles

#endif
