#include "common/archive.h"
#include "common/file.h"
#include "common/fs-directory.h"
#include "common/memstream.h"
#include "fixture_files.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string readAll(Common::SeekableReadStream *s) {
	Common::ScopedPtr<Common::SeekableReadStream> owned(s);
	if (!s)
		return "<none>";
	return s->readFixedString((uint32)s->size()).str();
}

// An archive of fixed members (exact names as given, looked up ignoring case) that reports its
// destruction, for priority and ownership checks.
typedef std::map<std::string, std::string> Files;

class MapArchive : public Common::Archive {
public:
	MapArchive(Files files, bool *destroyed = nullptr) : _files(std::move(files)), _destroyed(destroyed) {}
	~MapArchive() override {
		if (_destroyed)
			*_destroyed = true;
	}
	bool hasFile(const Common::Path &path) const override { return find(path) != _files.end(); }
	int listMembers(Common::ArchiveMemberList &list) const override {
		for (const auto &f : _files)
			list.push_back(Common::ArchiveMemberPtr(new Common::GenericArchiveMember(Common::Path(f.first.c_str()), *this)));
		return (int)_files.size();
	}
	const Common::ArchiveMemberPtr getMember(const Common::Path &path) const override {
		if (!hasFile(path))
			return Common::ArchiveMemberPtr();
		return Common::ArchiveMemberPtr(new Common::GenericArchiveMember(path, *this));
	}
	Common::SeekableReadStream *createReadStreamForMember(const Common::Path &path) const override {
		auto it = find(path);
		if (it == _files.end())
			return nullptr;
		return new Common::MemoryReadStream((const byte *)it->second.data(), (uint32)it->second.size());
	}

private:
	std::map<std::string, std::string>::const_iterator find(const Common::Path &path) const {
		for (auto it = _files.begin(); it != _files.end(); ++it)
			if (Common::Path(it->first.c_str()).equalsIgnoreCase(path))
				return it;
		return _files.end();
	}
	std::map<std::string, std::string> _files;
	bool *_destroyed;
};

class ArchiveTest : public TestFiles::FileTest {
protected:
	void SetUp() override {
		SearchMan.clear();
		// The root is a sub-folder of the temporary folder, so files can be placed beside it.
		_tmp.writeFile("root/top.txt", "top");
		_tmp.writeFile("root/Data/FILE.bin", "file");
		_tmp.writeFile("root/Data/Deep/Er/leaf.TXT", "leaf");
		_tmp.writeFile("outside.bin", "secret");
		_root = Common::FSNode(_tmp.pathOf("root"));
	}
	void TearDown() override { SearchMan.clear(); }
	Common::FSNode _root;
};

TEST_F(ArchiveTest, DirectoryFindsNestedMembersIgnoringCaseAtTheDepthAsked) {
	struct Case {
		int depth;
		bool flat;
		const char *name;
		const char *contents;  // null: not found
	};
	const Case cases[] = {
		{1, false, "TOP.TXT", "top"},
		{1, false, "data/file.BIN", nullptr},
		{2, false, "data/file.BIN", "file"},
		{2, false, "DATA//./FILE.bin", "file"},
		{2, false, "file.bin", nullptr},
		{3, false, "data/deep/er/leaf.txt", nullptr},
		{4, false, "data/deep/er/leaf.txt", "leaf"},
		{4, false, "Data/Deep/x/../Er/leaf.txt", "leaf"},
		{2, true, "FILE.BIN", "file"},
		{2, true, "data/file.bin", nullptr},
		{3, true, "leaf.txt", nullptr},
		{4, true, "leaf.txt", "leaf"},
		{4, false, "data", nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.name << " depth " << c.depth << " flat " << c.flat);
		Common::FSDirectory dir(_root, c.depth, c.flat);
		EXPECT_EQ(dir.hasFile(c.name), c.contents != nullptr);
		EXPECT_EQ(readAll(dir.createReadStreamForMember(c.name)), c.contents ? c.contents : "<none>");
		Common::ArchiveMemberPtr m = dir.getMember(c.name);
		EXPECT_EQ((bool)m, c.contents != nullptr);
		if (m) {
			EXPECT_EQ(readAll(m->createReadStream()), c.contents);
		}
	}
	Common::FSDirectory dir(_tmp.pathOf("root"), 4);
	EXPECT_TRUE(dir.isPathDirectory("DATA/deep"));
	EXPECT_FALSE(dir.isPathDirectory("top.txt"));
	Common::Array<Common::String> names;
	ASSERT_TRUE(dir.getChildren("data", names));
	EXPECT_EQ(names, (Common::Array<Common::String>{"Deep", "FILE.bin"}));
}

// Names that climb out of the root, absolute names and links leading outside never reach the
// file placed beside the root, neither through the folder archive nor through the search manager.
TEST_F(ArchiveTest, DirectoryFindsFilesCreatedAfterItsScan) {
	Common::FSDirectory dir(_root, 3);
	ASSERT_TRUE(dir.hasFile(Common::Path("top.txt")));  // the folder is scanned now
	_tmp.writeFile("root/Data/Later.INI", "later");
	_tmp.writeFile("root/New/Sub/x.bin", "x");
	_tmp.writeFile("root/New/Sub/Deeper/y.bin", "y");

	EXPECT_TRUE(dir.hasFile(Common::Path("data/later.ini")));
	Common::ScopedPtr<Common::SeekableReadStream> s(dir.createReadStreamForMember(Common::Path("DATA/LATER.ini")));
	ASSERT_TRUE(s);
	EXPECT_EQ(s->readString(0, 5), "later");
	EXPECT_TRUE(dir.hasFile(Common::Path("new/sub/X.BIN")));
	// Still no deeper than the depth asked for, and never outside the folder.
	EXPECT_FALSE(dir.hasFile(Common::Path("New/Sub/Deeper/y.bin")));
	EXPECT_FALSE(dir.hasFile(Common::Path("../outside.bin")));
	EXPECT_FALSE(dir.hasFile(Common::Path("Data/missing.bin")));

	// Of names differing only in case the first in byte order wins, and a link to nothing is
	// passed over for the next name.
	_tmp.writeFile("root/Data/twin.BIN", "lower");
	_tmp.writeFile("root/Data/Twin.bin", "upper");
	_tmp.writeFile("root/Data/gone.DAT", "real");
	ASSERT_EQ(symlink(_tmp.pathOf("root/nothing").toString().c_str(), _tmp.pathOf("root/Data/Gone.dat").toString().c_str()), 0);
	EXPECT_EQ(readAll(dir.createReadStreamForMember("data/TWIN.bin")), "upper");
	EXPECT_EQ(readAll(dir.createReadStreamForMember("DATA/GONE.dat")), "real");
}

// A game asks for a name that is not there, room after room: the look-ups leave the folder's
// members as they were, whether or not the name with ".bin" after it is a file there (here one
// that is no MacBinary file, so no data fork stands for the name) or a file comes later.
TEST_F(ArchiveTest, LookingUpAMissingNameAgainAndAgainKeepsTheMembers) {
	_tmp.writeFile("root/Data/Intro", "plain");
	for (int depth : { 2, 4 }) {
		SCOPED_TRACE(testing::Message() << "depth " << depth);
		Common::FSDirectory dir(_root, depth);
		Common::ArchiveMemberList first;
		const int members = dir.listMembers(first);
		Common::Array<Common::String> children;
		ASSERT_TRUE(dir.getChildren("data", children));
		for (int i = 0; i < 1000; ++i) {
			EXPECT_FALSE(dir.hasFile("data/file"));
			EXPECT_FALSE(dir.hasFile("data/intro.bin"));
			EXPECT_FALSE(dir.hasFile("data/missing"));
		}
		Common::ArchiveMemberList after;
		EXPECT_EQ(members, dir.listMembers(after));
		Common::Array<Common::String> childrenAfter;
		ASSERT_TRUE(dir.getChildren("data", childrenAfter));
		EXPECT_EQ(children.size(), childrenAfter.size());
		EXPECT_TRUE(children == childrenAfter);
		EXPECT_EQ(readAll(dir.createReadStreamForMember("data/file.BIN")), "file");
	}
}

TEST_F(ArchiveTest, NothingOutsideTheRootsOpens) {
	ASSERT_EQ(symlink(_tmp.pathOf("outside.bin").toString().c_str(), _tmp.pathOf("root/link.bin").toString().c_str()), 0);
	ASSERT_EQ(symlink(_tmp.path().toString().c_str(), _tmp.pathOf("root/up").toString().c_str()), 0);
	SearchMan.setGameFolder(_root);
	Common::FSDirectory dir(_root, 4);
	const Common::String absolute = _tmp.pathOf("outside.bin").toString();
	const char *names[] = {
		"../outside.bin", "Data/../../outside.bin", "./../OUTSIDE.BIN", "data/deep/../../../outside.bin",
		absolute.c_str(), "link.bin", "up/outside.bin", "..",
	};
	for (const char *name : names) {
		SCOPED_TRACE(name);
		EXPECT_FALSE(dir.hasFile(name));
		EXPECT_EQ(dir.createReadStreamForMember(name), nullptr);
		EXPECT_EQ(SearchMan.createReadStreamForMember(name), nullptr);
		EXPECT_FALSE(Common::File::exists(name));
		Common::File f;
		EXPECT_FALSE(f.open(name));
	}
	// A link that stays inside the root is an ordinary member.
	ASSERT_EQ(symlink(_tmp.pathOf("root/top.txt").toString().c_str(), _tmp.pathOf("root/Data/inlink.txt").toString().c_str()), 0);
	Common::FSDirectory fresh(_root, 4);
	EXPECT_EQ(readAll(fresh.createReadStreamForMember("data/INLINK.TXT")), "top");
	Common::ArchiveMemberList all;
	dir.listMembers(all);
	for (const Common::ArchiveMemberPtr &m : all)
		EXPECT_NE(m->getName(), "link.bin");
	// An archive registered in the set answers only what it holds itself.
	SearchMan.add("map", new MapArchive(Files{{"a.bin", "a"}}), 0);
	EXPECT_EQ(SearchMan.createReadStreamForMember("../a.bin"), nullptr);
	EXPECT_EQ(readAll(SearchMan.createReadStreamForMember("A.BIN")), "a");
}

TEST(SearchSet, PrioritiesAndTies) {
	struct Entry {
		const char *name;
		int priority;
		const char *contents;
	};
	struct Case {
		const char *title;
		std::vector<Entry> entries;  // in the order added; every archive holds "x"
		const char *winner;
	};
	const Case cases[] = {
		{"higher priority wins", {{"a", 0, "A"}, {"b", 5, "B"}}, "B"},
		{"higher priority added first", {{"b", 5, "B"}, {"a", 0, "A"}}, "B"},
		{"tie: the earlier added wins", {{"a", 1, "A"}, {"b", 1, "B"}, {"c", 1, "C"}}, "A"},
		{"negative below zero", {{"n", -1, "N"}, {"z", 0, "Z"}}, "Z"},
		{"tie behind a higher one", {{"a", 0, "A"}, {"h", 3, "H"}, {"b", 3, "B"}}, "H"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.title);
		Common::SearchSet set;
		for (const Entry &e : c.entries)
			set.add(e.name, new MapArchive(Files{{"x", e.contents}}), e.priority);
		EXPECT_EQ(readAll(set.createReadStreamForMember("X")), c.winner);
		Common::ArchiveMemberPtr m = set.getMember("x");
		ASSERT_TRUE(m);
		EXPECT_EQ(readAll(m->createReadStream()), c.winner);
		Common::ArchiveMemberList all;
		EXPECT_EQ(set.listMembers(all), 1);
	}
	// Asking the next archive walks on in the same order.
	Common::SearchSet set;
	set.add("a", new MapArchive(Files{{"x", "A"}}), 0);
	set.add("b", new MapArchive(Files{{"x", "B"}}), 0);
	EXPECT_EQ(readAll(set.createReadStreamForMemberNext("x", set.getArchive("a"))), "B");
	EXPECT_EQ(set.createReadStreamForMemberNext("x", set.getArchive("b")), nullptr);
	set.setPriority("b", 2);
	EXPECT_EQ(readAll(set.createReadStreamForMember("x")), "B");
}

TEST(SearchSet, OwnershipAndNames) {
	bool ownedGone = false, borrowedGone = false, duplicateGone = false;
	Common::ScopedPtr<MapArchive> borrowed(new MapArchive(Files{{"b", "b"}}, &borrowedGone));
	{
		Common::SearchSet set;
		set.add("owned", new MapArchive(Files{{"o", "o"}}, &ownedGone), 0, true);
		set.add("borrowed", borrowed.get(), 0, false);
		// A taken name (compared ignoring case) adds nothing and frees an owned newcomer.
		set.add("OWNED", new MapArchive(Files{{"d", "d"}}, &duplicateGone), 9, true);
		EXPECT_TRUE(duplicateGone);
		EXPECT_FALSE(set.hasFile("d"));
		EXPECT_TRUE(set.hasArchive("owned"));
		EXPECT_EQ(set.getArchive("borrowed"), borrowed.get());
		EXPECT_EQ(set.getArchive("none"), nullptr);

		set.remove("borrowed");
		EXPECT_FALSE(borrowedGone);
		EXPECT_FALSE(set.hasFile("b"));
		set.add("borrowed", borrowed.get(), 0, false);
		set.remove("owned");
		EXPECT_TRUE(ownedGone);
		ownedGone = false;
		set.add("owned", new MapArchive(Files{{"o", "o"}}, &ownedGone), 0, true);
		set.clear();
		EXPECT_TRUE(ownedGone);
		EXPECT_FALSE(borrowedGone);
		EXPECT_FALSE(set.hasArchive("borrowed"));
		ownedGone = false;
		set.add("owned", new MapArchive(Files{{"o", "o"}}, &ownedGone), 0, true);
	}
	EXPECT_TRUE(ownedGone);  // freed with the set
	EXPECT_FALSE(borrowedGone);
	borrowed.reset();
	EXPECT_TRUE(borrowedGone);
}

TEST(SearchSet, SearchManagerInsideAPrivateSet) {
	SearchMan.clear();
	SearchMan.add("global", new MapArchive(Files{{"g.dat", "global"}}), 0);
	{
		Common::SearchSet mine;
		mine.add("local", new MapArchive(Files{{"l.dat", "local"}}), 1);
		mine.add("global_search", &SearchMan, 0, false);
		EXPECT_EQ(readAll(mine.createReadStreamForMember("G.DAT")), "global");
		EXPECT_EQ(readAll(mine.createReadStreamForMember("l.dat")), "local");
	}
	EXPECT_TRUE(SearchMan.hasFile("g.dat"));  // not freed by the private set
	SearchMan.clear();
}

TEST_F(ArchiveTest, ListMatchingMembers) {
	_tmp.writeFile("root/qex1/a.scr", "");
	_tmp.writeFile("root/qex2/b.SCR", "");
	_tmp.writeFile("root/qex2/sub/c.scr", "");
	_tmp.writeFile("root/QEXTRA/d.scr", "");
	struct Case {
		const char *pattern;
		bool components;
		std::set<std::string> expected;
	};
	const Case cases[] = {
		{"*.scr", false, {"qex1/a.scr", "qex2/b.SCR", "qex2/sub/c.scr", "QEXTRA/d.scr"}},
		{"*.scr", true, {}},
		{"qex#/*.scr", false, {"qex1/a.scr", "qex2/b.SCR", "qex2/sub/c.scr"}},
		{"qex#/*.scr", true, {"qex1/a.scr", "qex2/b.SCR"}},
		{"QEX?/?.SCR", true, {"qex1/a.scr", "qex2/b.SCR"}},
		{"top.txt", false, {"top.txt"}},
		{"*.none", false, {}},
	};
	Common::FSDirectory dir(_root, 3);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.pattern << " components " << c.components);
		Common::ArchiveMemberList list;
		int n = dir.listMatchingMembers(list, c.pattern, c.components);
		std::set<std::string> got;
		for (const Common::ArchiveMemberPtr &m : list)
			got.insert(m->getPathInArchive().toString().c_str());
		EXPECT_EQ(got, c.expected);
		EXPECT_EQ(n, (int)c.expected.size());
	}
	// In a set, a path held by two archives is listed once.
	Common::SearchSet set;
	set.add("a", new Common::FSDirectory(_root, 3), 0);
	set.add("b", new MapArchive(Files{{"QEX1/A.SCR", "dup"}, {"extra.scr", ""}}), 0);
	Common::ArchiveMemberList list;
	EXPECT_EQ(set.listMatchingMembers(list, "*.scr"), 5);
}

TEST_F(ArchiveTest, SubDirectoriesMatchingAPattern) {
	_tmp.writeFile("root/QEX1/one.dat", "1");
	_tmp.writeFile("root/qex2/two.dat", "2");
	_tmp.writeFile("root/qexa/no.dat", "x");
	_tmp.writeFile("root/Qex/Program/prog.dat", "p");
	struct Case {
		const char *pattern;
		std::vector<std::pair<const char *, const char *>> lookups;  // name, contents or null
	};
	const Case cases[] = {
		{"qex#", {{"one.dat", "1"}, {"TWO.DAT", "2"}, {"no.dat", nullptr}, {"prog.dat", nullptr}}},
		{"qex/program", {{"prog.dat", "p"}, {"one.dat", nullptr}}},
		{"missing", {{"one.dat", nullptr}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pattern);
		Common::SearchSet set;
		set.addSubDirectoryMatching(_root, c.pattern, 0, 1, false);
		for (const auto &l : c.lookups)
			EXPECT_EQ(readAll(set.createReadStreamForMember(l.first)), l.second ? l.second : "<none>") << l.first;
	}
	Common::SearchSet set;
	set.addDirectory("root", _tmp.pathOf("root"), 0, 2, false);
	set.addDirectory("missing", _tmp.pathOf("nope"), 0, 2, false);
	EXPECT_TRUE(set.hasArchive("root"));
	EXPECT_FALSE(set.hasArchive("missing"));
	EXPECT_TRUE(set.hasFile("QEX1/ONE.DAT"));
}

// The game folder: nested names ignoring case, and on a clash with an engine archive of the same
// priority the game folder wins.
TEST_F(ArchiveTest, GameFolderOfTheSearchManager) {
	SearchMan.add("engine", new MapArchive(Files{{"top.txt", "from archive"}, {"only.here", "archive"}}), 0);
	SearchMan.setGameFolder(_root);
	EXPECT_EQ(readAll(SearchMan.createReadStreamForMember("data/file.BIN")), "file");
	EXPECT_EQ(readAll(SearchMan.createReadStreamForMember("DATA/DEEP/ER/LEAF.txt")), "leaf");
	EXPECT_EQ(readAll(SearchMan.createReadStreamForMember("TOP.TXT")), "top");
	EXPECT_EQ(readAll(SearchMan.createReadStreamForMember("only.here")), "archive");
	SearchMan.add("high", new MapArchive(Files{{"top.txt", "high"}}), 1);
	EXPECT_EQ(readAll(SearchMan.createReadStreamForMember("top.txt")), "high");
	SearchMan.remove("engine");
	EXPECT_FALSE(SearchMan.hasFile("only.here"));
}

} // namespace
