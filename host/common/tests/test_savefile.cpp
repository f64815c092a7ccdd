#include <gtest/gtest.h>

#include "common/savefile.h"
#include "testing/failing_reads.h"
#include "testing/testing.h"
#include "common/ptr.h"
#include "common/config-manager.h"
#include "fixture_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Common;

namespace {

class SaveFileTest : public ::testing::Test {
protected:
	void SetUp() override {
		char tmpl[] = "/tmp/tavrino-savefile-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_root = tmpl;
		_folder = _root + "/saves";
		_mgr.reset(new DefaultSaveFileManager(_folder.c_str()));
	}
	void TearDown() override {
		_mgr.reset();
		std::filesystem::remove_all(_root);
	}

	bool save(const String &name, const std::string &bytes) {
		ScopedPtr<OutSaveFile> out(_mgr->openForSaving(name));
		if (!out)
			return false;
		out->write(bytes.data(), (uint32)bytes.size());
		out->finalize();
		return !out->err();
	}
	std::string load(const String &name) {
		ScopedPtr<InSaveFile> in(_mgr->openForLoading(name));
		if (!in)
			return "<missing>";
		std::string s((size_t)in->size(), '\0');
		if (!s.empty())
			in->read(&s[0], (uint32)s.size());
		return s;
	}
	// Every entry of the save folder, temporary files included.
	std::vector<std::string> folderEntries() {
		std::vector<std::string> names;
		for (const auto &e : std::filesystem::directory_iterator(_folder))
			names.push_back(e.path().filename().string());
		std::sort(names.begin(), names.end());
		return names;
	}

	std::string _root, _folder;
	std::unique_ptr<DefaultSaveFileManager> _mgr;
};

} // namespace

TEST_F(SaveFileTest, SavesAndLoadsBytesWithOrWithoutCompression) {
	std::string data("head\0\x01\xff tail", 12);
	for (bool compress : { true, false }) {
		ScopedPtr<OutSaveFile> out(_mgr->openForSaving("slot.000", compress));
		ASSERT_TRUE(out);
		out->write(data.data(), (uint32)data.size());
		out->writeUint32BE(0x01020304);
		EXPECT_EQ(out->pos(), 16);
		out->finalize();
		EXPECT_FALSE(out->err());
		out.reset();
		ScopedPtr<InSaveFile> in(_mgr->openForLoading("slot.000"));
		ASSERT_TRUE(in);
		EXPECT_EQ(in->size(), 16);
		std::string got(12, '\0');
		in->read(&got[0], 12);
		EXPECT_EQ(got, data);
		EXPECT_EQ(in->readUint32BE(), 0x01020304u);
	}
	EXPECT_EQ(load("absent"), "<missing>");
	EXPECT_EQ(folderEntries(), std::vector<std::string>({ "slot.000" }));
}

TEST_F(SaveFileTest, ReplacesTheOldFileOnlyWhenComplete) {
	// With or without the disk sync, the same way.
	for (bool sync : { true, false }) {
		SCOPED_TRACE(sync ? "synced" : "not synced");
		_mgr->setSyncWrites(sync);
		ASSERT_TRUE(save("game.sav", "old contents"));
		{
			// Deleting without finalize() completes the file as well.
			ScopedPtr<OutSaveFile> out(_mgr->openForSaving("game.sav"));
			ASSERT_TRUE(out);
			out->writeString("new");
			EXPECT_EQ(load("game.sav"), "old contents");
		}
		EXPECT_EQ(load("game.sav"), "new");
		EXPECT_EQ(folderEntries(), std::vector<std::string>({ "game.sav" }));
	}
}

// Memory that runs out half-way through a save throws out of the code writing it: the file it
// began is dropped, unfinished, and the save it would have replaced stays whole.
TEST_F(SaveFileTest, ASaveLeftByAnExceptionKeepsTheOldFile) {
	ASSERT_TRUE(save("game.sav", "old contents"));
	bool thrown = false;
	try {
		ScopedPtr<OutSaveFile> out(_mgr->openForSaving("game.sav"));
		ASSERT_TRUE(out);
		out->writeString("the first half");
		throw std::bad_alloc();
	} catch (const std::bad_alloc &) {
		thrown = true;
	}
	EXPECT_TRUE(thrown);
	EXPECT_EQ(load("game.sav"), "old contents");
	EXPECT_EQ(folderEntries(), std::vector<std::string>({ "game.sav" }));
	// Saved later, the file is replaced as ever.
	ASSERT_TRUE(save("game.sav", "new contents"));
	EXPECT_EQ(load("game.sav"), "new contents");
}

TEST_F(SaveFileTest, FailedWriteKeepsTheOldFile) {
	for (bool sync : { true, false }) {
		SCOPED_TRACE(sync ? "synced" : "not synced");
		_mgr->setSyncWrites(sync);
		ASSERT_TRUE(save("game.sav", "old contents"));
		// A file-size limit makes writes fail as a full disk would.
		struct rlimit old;
		ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
		void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
		struct rlimit small = old;
		small.rlim_cur = 4096;
		ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
		bool err;
		{
			ScopedPtr<OutSaveFile> out(_mgr->openForSaving("game.sav"));
			ASSERT_TRUE(out);
			std::string big(20000, 'x');
			out->write(big.data(), (uint32)big.size());
			out->finalize();
			err = out->err();
		}
		setrlimit(RLIMIT_FSIZE, &old);
		signal(SIGXFSZ, oldHandler);
		EXPECT_TRUE(err);
		EXPECT_EQ(load("game.sav"), "old contents");
		EXPECT_EQ(folderEntries(), std::vector<std::string>({ "game.sav" }));
	}
}

// A save the player made read-only is kept as it is: a save or a copy into its slot is refused,
// naming the file, and the slot keeps its bytes; once writable again, it is saved over.
TEST_F(SaveFileTest, AReadOnlySaveIsNotWrittenOver) {
	ASSERT_TRUE(save("game.000", "other"));
	ASSERT_TRUE(save("game.sav", "old contents"));
	const String path = _folder + "/game.sav";
	ASSERT_EQ(chmod(path.c_str(), 0444), 0);
	_mgr->clearError();
	EXPECT_EQ(ScopedPtr<OutSaveFile>(_mgr->openForSaving("game.sav")), nullptr);
	EXPECT_EQ(_mgr->getError().getCode(), kWritingFailed);
	EXPECT_TRUE(_mgr->getErrorDesc().contains(path) && _mgr->getErrorDesc().contains("read-only"))
	    << _mgr->getErrorDesc().c_str();
	EXPECT_FALSE(_mgr->copySavefile("game.000", "game.sav"));
	_mgr->clearError();
	EXPECT_FALSE(_mgr->renameSavefile("game.000", "game.sav"));
	EXPECT_TRUE(_mgr->getErrorDesc().contains(path) && _mgr->getErrorDesc().contains("read-only"))
	    << _mgr->getErrorDesc().c_str();
	EXPECT_EQ(load("game.sav"), "old contents");
	EXPECT_EQ(folderEntries(), std::vector<std::string>({ "game.000", "game.sav" }));
	ASSERT_EQ(chmod(path.c_str(), 0644), 0);
	EXPECT_TRUE(save("game.sav", "new"));
	EXPECT_EQ(load("game.sav"), "new");
}

// A save the system cannot read now (a failing disc or network share), at its start or part
// way, is not written over, by a new save or by a rename: the error names it and what failed.
// Loading it tells the same. Once it reads again, a save replaces it.
TEST_F(SaveFileTest, ASaveTheSystemCannotReadIsNotWrittenOver) {
	ASSERT_TRUE(save("game.000", "other"));
	const std::string old(40000, 'o');
	ASSERT_TRUE(save("game.sav", old));
	const String path = _folder + "/game.sav";
	auto tells = [&](ErrorCode code) {
		const String desc = _mgr->getErrorDesc();
		EXPECT_EQ(_mgr->getError().getCode(), code);
		EXPECT_TRUE(desc.contains(path) && desc.contains(strerror(EIO))) << desc.c_str();
		_mgr->clearError();
	};
	for (long long from : { 0LL, 20000LL }) {
		SCOPED_TRACE(from);
		{
			Testing::FailingReads failing("/game.sav", from);
			_mgr->clearError();
			EXPECT_EQ(ScopedPtr<InSaveFile>(_mgr->openForLoading("game.sav")), nullptr);
			tells(kReadingFailed);
			EXPECT_EQ(ScopedPtr<OutSaveFile>(_mgr->openForSaving("game.sav")), nullptr);
			tells(kWritingFailed);
			EXPECT_FALSE(_mgr->renameSavefile("game.000", "game.sav"));
			tells(kWritingFailed);
			EXPECT_GT(failing.failures(), 0);
		}
		EXPECT_EQ(load("game.sav"), old);
		EXPECT_EQ(folderEntries(), std::vector<std::string>({ "game.000", "game.sav" }));
	}
	EXPECT_TRUE(save("game.sav", "new"));
	EXPECT_EQ(load("game.sav"), "new");
}

// However a save's bytes arrive (many small writes, flushes between them, more than is gathered
// in memory before it goes to the file), the file holds them all in order.
TEST_F(SaveFileTest, KeepsEveryByteHoweverItIsWritten) {
	struct Case {
		const char *what;
		uint32 pieces, pieceSize;
		bool flushBetween;
	};
	const Case cases[] = {
		{ "one byte at a time", 5000, 1, false },
		{ "flushed after every piece", 40, 333, true },
		{ "pieces larger than what is gathered", 3, (3u << 20) / 2, false },
		{ "large pieces, flushed", 3, (3u << 20) / 2, true },
	};
	for (bool sync : { true, false }) {
		_mgr->setSyncWrites(sync);
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(c.what) + (sync ? ", synced" : ", not synced"));
			std::string expected;
			{
				ScopedPtr<OutSaveFile> out(_mgr->openForSaving("game.sav"));
				ASSERT_TRUE(out);
				for (uint32 i = 0; i < c.pieces; ++i) {
					std::string piece(c.pieceSize, '\0');
					for (uint32 k = 0; k < c.pieceSize; ++k)
						piece[k] = (char)(i * 31 + k * 7);
					EXPECT_EQ(out->write(piece.data(), c.pieceSize), c.pieceSize);
					expected += piece;
					if (c.flushBetween) {
						EXPECT_TRUE(out->flush());
					}
				}
				EXPECT_EQ(out->pos(), (int64)expected.size());
				out->finalize();
				EXPECT_FALSE(out->err());
			}
			EXPECT_TRUE(load("game.sav") == expected);
			EXPECT_EQ(folderEntries(), std::vector<std::string>({ "game.sav" }));
		}
	}
}

// A rename replaces a save in one step, with or without the disk sync, and never more than a
// plain rename would: a folder in the way stays, a link in the way is replaced, not followed.
TEST_F(SaveFileTest, RenameReplacesWhatARenameReplaces) {
	struct Case {
		const char *what;
		void (*prepare)(const std::string &folder);
		const char *to;
		bool ok;
		std::vector<std::string> entries;
		const char *fromAfter, *toAfter;
	};
	const Case cases[] = {
		{ "to a new name", [](const std::string &) {}, "to", true, { "to" }, "<missing>", "new" },
		{ "over a save", [](const std::string &f) { std::ofstream(f + "/to") << "old"; }, "to", true, { "to" }, "<missing>", "new" },
		{ "onto itself", [](const std::string &) {}, "from", true, { "from" }, "new", "new" },
		{ "over a folder", [](const std::string &f) { std::filesystem::create_directory(f + "/to"); }, "to", false,
		  { "from", "to" }, "new", "<missing>" },
		{ "over a link to another save", [](const std::string &f) {
			 std::ofstream(f + "/other") << "other";
			 std::filesystem::create_symlink(f + "/other", f + "/to");
		 }, "to", true, { "other", "to" }, "<missing>", "new" },
	};
	for (bool sync : { true, false }) {
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(c.what) + (sync ? ", synced" : ", not synced"));
			std::filesystem::remove_all(_folder);
			_mgr->setSyncWrites(sync);
			ASSERT_TRUE(save("from", "new"));
			c.prepare(_folder);
			EXPECT_EQ(_mgr->renameSavefile("from", c.to), c.ok);
			EXPECT_EQ(folderEntries(), c.entries);
			EXPECT_EQ(load("from"), c.fromAfter);
			EXPECT_EQ(load(c.to), c.toAfter);
			if (std::filesystem::exists(_folder + "/other")) {
				EXPECT_EQ(load("other"), "other");
			}
		}
	}
}

TEST_F(SaveFileTest, MakesTheFolderWheneverItIsMissing) {
	// Made with its parents for the first save, and again after it was taken away.
	_mgr.reset(new DefaultSaveFileManager((_folder + "/deeper/still").c_str()));
	ASSERT_TRUE(save("one", "1"));
	std::filesystem::remove_all(_folder);
	ASSERT_TRUE(save("two", "2"));
	EXPECT_EQ(load("two"), "2");
	EXPECT_EQ(load("one"), "<missing>");
	EXPECT_EQ(_mgr->listSavefiles("*"), StringArray({ "two" }));
}

TEST_F(SaveFileTest, RefusesBadNamesAndUnusableFolders) {
	for (const char *bad : { "", ".", "..", "a/b", "../escape", "x\\y" }) {
		EXPECT_EQ(_mgr->openForSaving(bad), nullptr) << bad;
		EXPECT_EQ(_mgr->openForLoading(bad), nullptr) << bad;
	}
	// The save folder's place is taken by a file: nothing can be saved, nothing is listed.
	std::ofstream(_root + "/blocked") << "file";
	DefaultSaveFileManager blocked((_root + "/blocked/saves").c_str());
	EXPECT_EQ(blocked.openForSaving("x.sav"), nullptr);
	EXPECT_NE(blocked.getError().getCode(), kNoError);
	// A save folder that is itself a file: the refusal names it and says why.
	DefaultSaveFileManager aFile((_root + "/blocked").c_str());
	EXPECT_EQ(aFile.openForSaving("x.sav"), nullptr);
	EXPECT_EQ(aFile.getError().getCode(), kWritingFailed);
	EXPECT_TRUE(aFile.getErrorDesc().contains(_root + "/blocked") && aFile.getErrorDesc().contains(strerror(ENOTDIR)))
	    << aFile.getErrorDesc().c_str();
	// The listing says so, naming the folder; a folder not made yet is only empty.
	blocked.clearError();
	EXPECT_TRUE(blocked.listSavefiles("*").empty());
	EXPECT_EQ(blocked.getError().getCode(), kReadingFailed);
	EXPECT_TRUE(blocked.getErrorDesc().contains(_root + "/blocked/saves")) << blocked.getErrorDesc().c_str();
	DefaultSaveFileManager missing((_root + "/not-yet").c_str());
	EXPECT_TRUE(missing.listSavefiles("*").empty());
	EXPECT_EQ(missing.getError().getCode(), kNoError);
}

// A FIFO in place of a slot would block the open for ever; it and a folder are refused.
TEST_F(SaveFileTest, OpensOnlyRegularFiles) {
	ASSERT_TRUE(save("game.000", "x"));
	ASSERT_EQ(mkfifo((_folder + "/game.001").c_str(), 0600), 0);
	std::filesystem::create_directory(_folder + "/game.002");
	alarm(20); // a blocked open ends the test program instead of hanging the run
	for (const char *name : { "game.001", "game.002" }) {
		SCOPED_TRACE(name);
		_mgr->clearError();
		EXPECT_EQ(_mgr->openForLoading(name), nullptr);
		EXPECT_EQ(_mgr->getError().getCode(), kReadingFailed);
		EXPECT_TRUE(_mgr->getErrorDesc().contains("not a regular file")) << _mgr->getErrorDesc().c_str();
		EXPECT_FALSE(_mgr->exists(name));
	}
	alarm(0);
	EXPECT_EQ(load("game.000"), "x");
}

// A file larger than any save (a stray one in a slot) is refused unread by a whole read, naming
// it; its start and its size still read, for the list of saves to show it.
TEST_F(SaveFileTest, AFileLargerThanAnySaveIsNotReadWhole) {
	ASSERT_TRUE(save("game.000", "x"));
	std::filesystem::resize_file(_folder + "/game.000", SaveFileManager::kMaxSaveFileSize + 1ull);
	ASSERT_TRUE(save("game.001", "y"));
	std::filesystem::resize_file(_folder + "/game.001", SaveFileManager::kMaxSaveFileSize);
	_mgr->clearError();
	EXPECT_EQ(ScopedPtr<InSaveFile>(_mgr->openForLoading("game.000")), nullptr);
	EXPECT_EQ(_mgr->getError().getCode(), kReadingFailed);
	EXPECT_TRUE(_mgr->getErrorDesc().contains(_folder + "/game.000")) << _mgr->getErrorDesc().c_str();
	EXPECT_TRUE(_mgr->exists("game.000"));
	int64 size = 0;
	ScopedPtr<InSaveFile> start(_mgr->openForLoadingStart("game.000", 1, size));
	ASSERT_TRUE(start);
	EXPECT_EQ(start->readByte(), 'x');
	EXPECT_EQ(size, SaveFileManager::kMaxSaveFileSize + 1ll);
	ScopedPtr<InSaveFile> largest(_mgr->openForLoading("game.001"));
	ASSERT_TRUE(largest);
	EXPECT_EQ(largest->size(), (int64)SaveFileManager::kMaxSaveFileSize);
	EXPECT_EQ(largest->readByte(), 'y');
}

// A save that is there but cannot be opened is told as such, naming it, for each way it is
// opened; a missing one is only missing.
TEST_F(SaveFileTest, ASaveThatCannotBeOpenedIsTold) {
	ASSERT_TRUE(save("game.000", "x"));
	ASSERT_EQ(symlink("game.003", (_folder + "/game.003").c_str()), 0);  // a link to itself
	for (bool whole : { true, false }) {
		SCOPED_TRACE(whole ? "whole" : "start");
		auto open = [&](const char *name) {
			int64 size = 0;
			return ScopedPtr<InSaveFile>(whole ? _mgr->openForLoading(name) : _mgr->openForLoadingStart(name, 16, size));
		};
		_mgr->clearError();
		EXPECT_EQ(open("game.003"), nullptr);
		EXPECT_EQ(_mgr->getError().getCode(), kReadingFailed);
		EXPECT_TRUE(_mgr->getErrorDesc().contains(_folder + "/game.003")) << _mgr->getErrorDesc().c_str();
		_mgr->clearError();
		EXPECT_EQ(open("game.004"), nullptr);
		EXPECT_EQ(_mgr->getError().getCode(), kNoError);
	}
}

TEST_F(SaveFileTest, TheStartOfAFileIsItsFirstBytesAndItsSize) {
	const std::string bytes = "0123456789";
	ASSERT_TRUE(save("game.000", bytes));
	ASSERT_TRUE(save("game.003", ""));
	const struct {
		const char *name;
		uint32 head;
		std::string start;
		int64 size;
	} cases[] = {
		{ "game.000", 4, "0123", 10 },
		{ "game.000", 9, "012345678", 10 },
		{ "game.000", 10, bytes, 10 },
		{ "game.000", 11, bytes, 10 },
		{ "game.000", 0, "", 10 },
		{ "game.003", 4, "", 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.name << " head " << c.head);
		int64 size = -1;
		ScopedPtr<InSaveFile> in(_mgr->openForLoadingStart(c.name, c.head, size));
		ASSERT_TRUE(in);
		EXPECT_EQ(size, c.size);
		std::string got((size_t)in->size(), '\0');
		if (!got.empty())
			in->read(&got[0], (uint32)got.size());
		EXPECT_EQ(got, c.start);
	}
	// What openForLoading refuses, this refuses too.
	ASSERT_EQ(mkfifo((_folder + "/game.001").c_str(), 0600), 0);
	alarm(20);
	for (const char *name : { "game.001", "game.002", "../game.000" }) {
		SCOPED_TRACE(name);
		int64 size = -1;
		EXPECT_EQ(_mgr->openForLoadingStart(name, 4, size), nullptr);
	}
	alarm(0);
}

// The part of a file from an offset: the bytes there, as many as asked or as the file holds, and
// the file's size; the same from the folder's manager as from a manager that has only whole files.
TEST_F(SaveFileTest, APartOfAFileIsItsBytesThereAndItsSize) {
	const std::string bytes = "0123456789";
	ASSERT_TRUE(save("game.000", bytes));
	class WholeFilesOnly : public SaveFileManager {
	public:
		explicit WholeFilesOnly(SaveFileManager &folder) : _folder(folder) {}
		OutSaveFile *openForSaving(const String &, bool) override { return nullptr; }
		InSaveFile *openForLoading(const String &name) override { return _folder.openForLoading(name); }
		bool removeSavefile(const String &) override { return false; }
		StringArray listSavefiles(const String &) override { return StringArray(); }

	private:
		SaveFileManager &_folder;
	} wholeOnly(*_mgr);
	const struct {
		int64 offset;
		uint32 size;
		std::string part;
	} cases[] = {
		{ 0, 4, "0123" }, { 6, 4, "6789" }, { 8, 4, "89" }, { 9, 0, "" }, { 10, 4, "" }, { 11, 4, "" }, { 3, 0xFFFFFFFF, "3456789" },
	};
	for (SaveFileManager *m : { (SaveFileManager *)_mgr.get(), (SaveFileManager *)&wholeOnly }) {
		for (const auto &c : cases) {
			SCOPED_TRACE(testing::Message() << (m == &wholeOnly ? "whole files " : "") << c.offset << " " << c.size);
			int64 size = -1;
			ScopedPtr<InSaveFile> in(m->openForLoadingPart("game.000", c.offset, c.size, size));
			ASSERT_TRUE(in);
			EXPECT_EQ(size, 10);
			std::string got((size_t)in->size(), '\0');
			if (!got.empty())
				in->read(&got[0], (uint32)got.size());
			EXPECT_EQ(got, c.part);
		}
		int64 size = -1;
		EXPECT_EQ(m->openForLoadingPart("game.009", 0, 4, size), nullptr);
	}
}

TEST_F(SaveFileTest, ListsMatchingNamesSorted) {
	for (const char *n : { "game.001", "game.000", "GAME.002", "game.01a", "game.0010", "qj12.sav", "qj1.sav", "other" })
		ASSERT_TRUE(save(n, "x")) << n;
	std::filesystem::create_directory(_folder + "/game.003");
	const struct { const char *pattern; StringArray names; } cases[] = {
		{ "game.###", { "GAME.002", "game.000", "game.001" } },
		{ "game.*", { "GAME.002", "game.000", "game.001", "game.0010", "game.01a" } },
		{ "qj##.sav", { "qj12.sav" } },
		{ "game.00?", { "GAME.002", "game.000", "game.001" } },
		{ "*.sav", { "qj1.sav", "qj12.sav" } },
		{ "g*1", { "game.001" } },
		{ "*", { "GAME.002", "game.000", "game.001", "game.0010", "game.01a", "other", "qj1.sav", "qj12.sav" } },
		{ "other", { "other" } },
		{ "none*", {} },
	};
	for (const auto &c : cases)
		EXPECT_EQ(_mgr->listSavefiles(c.pattern), c.names) << c.pattern;
}

TEST_F(SaveFileTest, ListsLinksOnlyWhenTheyLeadToAFile) {
	ASSERT_TRUE(save("game.000", "x"));
	std::filesystem::create_directory(_folder + "/game.001");
	std::filesystem::create_symlink(_folder + "/game.000", _folder + "/game.002");
	std::filesystem::create_symlink(_folder + "/game.001", _folder + "/game.003");
	std::filesystem::create_symlink(_folder + "/nowhere", _folder + "/game.004");
	EXPECT_EQ(_mgr->listSavefiles("game.*"), StringArray({ "game.000", "game.002" }));
}

// A name holds nothing for a new save only where nothing lies: not a save, nor what the list of
// saves leaves out (a folder, a FIFO, a link to itself or to a device); a link that leads nowhere
// is replaced as a missing file would be made. The question leaves no error behind.
TEST_F(SaveFileTest, ANameHoldsNothingOnlyWhereNothingLies) {
	ASSERT_TRUE(save("game.000", "x"));
	std::filesystem::create_directory(_folder + "/game.001");
	ASSERT_EQ(mkfifo((_folder + "/game.002").c_str(), 0600), 0);
	std::filesystem::create_symlink("game.003", _folder + "/game.003");
	std::filesystem::create_symlink("/dev/full", _folder + "/game.004");
	std::filesystem::create_symlink(_folder + "/nowhere", _folder + "/game.005");
	const struct {
		const char *name;
		bool nothing;
	} cases[] = {
		{ "game.000", false }, { "game.001", false }, { "game.002", false }, { "game.003", false },
		{ "game.004", false }, { "game.005", true },  { "game.006", true },
	};
	alarm(20); // a blocked open ends the test program instead of hanging the run
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(_mgr->holdsNothing(c.name), c.nothing);
		EXPECT_EQ(_mgr->getError().getCode(), kNoError);
	}
	alarm(0);
}

// A save dated past January 2038 (made then, or brought from a machine whose clock was ahead) is
// listed, loaded, replaced and copied as any other, whatever the width of the machine's time.
TEST_F(SaveFileTest, ASaveDatedPast2038IsListedAndLoaded) {
	ASSERT_TRUE(save("game.001", "late"));
	ASSERT_TRUE(TestFiles::setFileTimes(_folder + "/game.001", 2208988800LL)); // 2040-01-01
	EXPECT_EQ(_mgr->listSavefiles("game.*"), StringArray({ "game.001" }));
	EXPECT_TRUE(_mgr->exists("game.001"));
	EXPECT_FALSE(_mgr->holdsNothing("game.001"));
	EXPECT_EQ(load("game.001"), "late");
	EXPECT_EQ(_mgr->getError().getCode(), kNoError);
	ASSERT_TRUE(save("game.001", "later"));
	EXPECT_EQ(load("game.001"), "later");
}

TEST_F(SaveFileTest, RemoveRenameCopyExists) {
	ASSERT_TRUE(save("a", "alpha"));
	ASSERT_TRUE(save("b", "beta"));
	EXPECT_TRUE(_mgr->exists("a"));
	EXPECT_FALSE(_mgr->exists("c"));

	EXPECT_TRUE(_mgr->copySavefile("a", "c"));
	EXPECT_EQ(load("c"), "alpha");
	EXPECT_EQ(load("a"), "alpha");

	EXPECT_TRUE(_mgr->renameSavefile("b", "a"));
	EXPECT_EQ(load("a"), "beta");
	EXPECT_FALSE(_mgr->exists("b"));
	EXPECT_FALSE(_mgr->renameSavefile("b", "d"));

	EXPECT_TRUE(_mgr->removeSavefile("a"));
	EXPECT_FALSE(_mgr->removeSavefile("a"));
	EXPECT_FALSE(_mgr->exists("a"));
	EXPECT_FALSE(_mgr->copySavefile("a", "e"));
	EXPECT_FALSE(_mgr->exists("e"));
}

TEST(SaveFileManagerPath, DefaultFolderFromEnvironment) {
	Testing::ScopedEnvironment outer;
	// Without a usable HOME, the account's own home folder; a relative XDG_DATA_HOME or HOME is
	// not used, as it would put the saves in the folder the program was started from.
	const struct passwd *account = getpwuid(getuid());
	ASSERT_TRUE(account && account->pw_dir && account->pw_dir[0] == '/');
	const std::string accountSaves = std::string(account->pw_dir) + "/.local/share/tavrino/saves";
	const struct { const char *xdg; const char *home; std::string expected; } cases[] = {
		{ "/data", "/home/u", "/data/tavrino/saves" },
		{ "", "/home/u", "/home/u/.local/share/tavrino/saves" },
		{ nullptr, "/home/u", "/home/u/.local/share/tavrino/saves" },
		{ "data", "/home/u", "/home/u/.local/share/tavrino/saves" },
		{ "./data", nullptr, accountSaves },
		{ nullptr, nullptr, accountSaves },
		{ nullptr, "", accountSaves },
		{ nullptr, "home/u", accountSaves },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") + " HOME=" + (c.home ? c.home : "(unset)"));
		Testing::ScopedEnvironment env;
		env.set("XDG_DATA_HOME", c.xdg);
		env.set("HOME", c.home);
		EXPECT_EQ(DefaultSaveFileManager::defaultSavePath(), c.expected.c_str());
		EXPECT_EQ(DefaultSaveFileManager().getSavePath(), c.expected.c_str());
	}
	outer.set("HOME", "/home/u");
	outer.set("XDG_DATA_HOME", nullptr);
	// The "savepath" setting wins over the environment; an explicit folder wins over both.
	ConfMan.set("savepath", "/configured/saves", ConfigManager::kApplicationDomain);
	EXPECT_EQ(DefaultSaveFileManager().getSavePath(), "/configured/saves");
	EXPECT_EQ(DefaultSaveFileManager("/given/").getSavePath(), "/given");
	ConfMan.removeKey("savepath", ConfigManager::kApplicationDomain);
	EXPECT_EQ(DefaultSaveFileManager().getSavePath(), "/home/u/.local/share/tavrino/saves");

}
