/*
 * Checks path handling, folder nodes, file reading and writing, and windows onto a shared file,
 * using real files in a temporary folder reached through _tmp. The Path tests are tables of inputs
 * and expected texts and touch no disc. The FileTest cases first point the global SearchMan at the
 * temporary folder, so a name passed to File::open is looked up there, while nodes and DumpFile
 * take a location directly. Later cases disturb the file underneath an open stream, by new dates,
 * truncation or failing system calls, and check what the reader gets and what is reported.
 * Settings shared by the whole process, such as SearchMan and the warning hook, are put back when
 * a test finishes.
 */
#include "common/file.h"
#include "common/fs.h"
#include "common/hashmap.h"
#include "common/memstream.h"
#include "common/path.h"
#include "common/substream.h"
#include "common/textconsole.h"
#include "fixture_files.h"
#include "testing/failing_reads.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

TEST(Path, BuildingAndTakingApart) {
	// The text is split at separator; every expected result is written with '/'. A parent keeps
	// its trailing slash, while the last component never has one.
	struct Case {
		const char *text;
		char separator;
		const char *slashed;
		const char *parent;
		const char *last;
		const char *normal;
	};
	// Normalizing drops "." and empty components and lets ".." cancel the name before it. In
	// "a/../../x" the first ".." removes "a" and the second has nothing left to cancel, so it
	// stays: "../x". After a leading slash there is nothing above to keep, so "/../etc" becomes
	// "/etc".
	const Case cases[] = {
		{"a/b/c.txt", '/', "a/b/c.txt", "a/b/", "c.txt", "a/b/c.txt"},
		{"a/b/", '/', "a/b/", "a/", "b", "a/b"},
		{"c.txt", '/', "c.txt", "", "c.txt", "c.txt"},
		{"", '/', "", "", "", ""},
		{"/", '/', "/", "/", "", "/"},
		{"/usr/share", '/', "/usr/share", "/usr/", "share", "/usr/share"},
		{"HD:Game Folder:Data", ':', "HD/Game Folder/Data", "HD/Game Folder/", "Data", "HD/Game Folder/Data"},
		{"SOUND\\SPEECH\\A.WAV", '\\', "SOUND/SPEECH/A.WAV", "SOUND/SPEECH/", "A.WAV", "SOUND/SPEECH/A.WAV"},
		{"GFX\\sub/pic.bmp", '\\', "GFX/sub/pic.bmp", "GFX/sub/", "pic.bmp", "GFX/sub/pic.bmp"},
		{"a//./b/../c", '/', "a//./b/../c", "a//./b/../", "c", "a/c"},
		{"../x/./y", '/', "../x/./y", "../x/./", "y", "../x/y"},
		{"a/../../x", '/', "a/../../x", "a/../../", "x", "../x"},
		{"/../etc", '/', "/../etc", "/../", "etc", "/etc"},
		{"./", '/', "./", "", ".", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		Common::Path p(c.text, c.separator);
		EXPECT_EQ(p.toString(), c.slashed);
		EXPECT_EQ(p.getParent().toString(), c.parent);
		EXPECT_EQ(p.baseName(), c.last);
		EXPECT_EQ(p.getLastComponent().toString(), c.last);
		EXPECT_EQ(p.normalize().toString(), c.normal);
		// Writing the path with its own separator and parsing it again must give an equal path,
		// also for "GFX\\sub/pic.bmp", where the input mixes both separators.
		EXPECT_EQ(Common::Path(p.toString(c.separator), c.separator), p);
	}
}

TEST(Path, Joining) {
	struct Case {
		Common::Path a;
		Common::Path b;
		const char *joined;
	};
	// Exactly one slash comes between the two parts, whether the left one ends in a slash or the
	// right one begins with one. A leading slash on the right does not discard the left side, and
	// an empty side adds no slash at all.
	const Case cases[] = {
		{"SPEECH", "A1.WAV", "SPEECH/A1.WAV"},
		{"SPEECH/", "A1.WAV", "SPEECH/A1.WAV"},
		{"qex", "/program/x", "qex/program/x"},
		{"", "x/y", "x/y"},
		{"x", "", "x"},
		{Common::Path("DISK:DATA", ':'), Common::Path("SUB:F", ':'), "DISK/DATA/SUB/F"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.joined);
		EXPECT_EQ(c.a.join(c.b).toString(), c.joined);
		EXPECT_EQ((c.a / c.b).toString(), c.joined);
	}
	Common::Path p("a");
	// appendComponent changes p itself and can be chained. The empty component is skipped, so the
	// result is "a:b:c" and not "a:b::c".
	p.appendComponent("b").appendComponent("").appendComponent("c");
	EXPECT_EQ(p.toString(':'), "a:b:c");
	EXPECT_EQ((Common::Path("CD1") / "GRAPHIC/FONT").toString('\\'), "CD1\\GRAPHIC\\FONT");
}

TEST(Path, EscapingTheRoot) {
	// What counts is whether the depth ever falls below the start: "a/../b" goes 1, 0, 1 and stays
	// inside, "a/../../b" reaches -1. An absolute path counts as escaping, and "..x" is an
	// ordinary name because only a component of exactly two dots goes up.
	const std::pair<const char *, bool> cases[] = {
		{"data/file.bin", false}, {"a/../b", false}, {"../b", true}, {"a/../../b", true},
		{"/etc/passwd", true}, {"..", true}, {"./x", false}, {"..x/y", false},
	};
	for (const auto &c : cases)
		EXPECT_EQ(Common::Path(c.first).escapesRoot(), c.second) << c.first;
}

TEST(Path, IgnoreCaseKeysInAHashMap) {
	// The hash and the comparison have to ignore case together: if only the comparison did, two
	// spellings of one name could land in different buckets and be stored twice.
	Common::HashMap<Common::Path, int, Common::Path::IgnoreCase_Hash, Common::Path::IgnoreCase_EqualTo> m;
	m[Common::Path("Data/FILE.bin")] = 7;
	m[Common::Path("DATA/file.BIN")] = 8;  // the same key
	EXPECT_EQ(m.size(), 1u);
	EXPECT_EQ(m.getVal(Common::Path("data/File.Bin")), 8);
	EXPECT_FALSE(m.contains(Common::Path("data/file.bi")));
	// Without those two functors the map tells case apart, so "a" and "A" are different keys.
	Common::HashMap<Common::Path, int> exact;
	exact[Common::Path("a")] = 1;
	EXPECT_FALSE(exact.contains(Common::Path("A")));
}

class FSNodeTest : public TestFiles::FileTest {};

TEST_F(FSNodeTest, QueriesChildrenAndParents) {
	_tmp.writeFile("b.txt", "bb");
	_tmp.writeFile("a.txt", "a");
	_tmp.writeFile(".hidden", "h");
	_tmp.writeFile("sub/inner.dat", "i");
	_tmp.makeFolder(".hdir");
	Common::FSNode root = _tmp.node();
	ASSERT_TRUE(root.isDirectory());

	struct Case {
		Common::FSNode::ListMode mode;
		bool hidden;
		std::vector<std::string> names;
	};
	const Case cases[] = {
		{Common::FSNode::kListFilesOnly, true, {".hidden", "a.txt", "b.txt"}},
		{Common::FSNode::kListFilesOnly, false, {"a.txt", "b.txt"}},
		{Common::FSNode::kListDirectoriesOnly, true, {".hdir", "sub"}},
		{Common::FSNode::kListAll, false, {"a.txt", "b.txt", "sub"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << c.mode << " hidden " << c.hidden);
		Common::FSList list;
		ASSERT_TRUE(root.getChildren(list, c.mode, c.hidden));
		std::vector<std::string> names;
		for (const Common::FSNode &n : list)
			names.push_back(n.getName().c_str());
		// The vectors are compared in order, so getChildren must return the names sorted; b.txt
		// was deliberately not written last.
		EXPECT_EQ(names, c.names);
	}

	Common::FSNode inner = root.getChild("sub").getChild("inner.dat");
	EXPECT_TRUE(inner.exists());
	EXPECT_FALSE(inner.isDirectory());
	EXPECT_TRUE(inner.isReadable());
	EXPECT_EQ(inner.getParent().getParent().getPath(), root.getPath());
	EXPECT_FALSE(root.getChild("missing").exists());
	Common::FSList none;
	// Listing a missing folder returns false and leaves the caller's list empty.
	EXPECT_FALSE(root.getChild("missing").getChildren(none, Common::FSNode::kListAll));
	EXPECT_TRUE(none.empty());

	// A child is one name: separators and ".." never lead out of the folder.
	for (const char *bad : {"..", ".", "sub/inner.dat", "../x"})
		EXPECT_FALSE(root.getChild(bad).exists()) << bad;

	// Walking up ends at the root, whose parent is itself.
	Common::FSNode n = root;
	// The root is recognized by its parent having the same path. The limit of 64 steps keeps the
	// loop finite should that never happen.
	for (int i = 0; i < 64 && n.getParent().getPath() != n.getPath(); i++)
		n = n.getParent();
	EXPECT_EQ(n.getPath().toString(), "/");

	Common::ScopedPtr<Common::SeekableReadStream> s(root.getChild("b.txt").createReadStream());
	ASSERT_TRUE(s);
	// Five bytes are asked of a two-byte file: the text comes back short, without padding, and the
	// attempt to go past the end sets eos.
	EXPECT_EQ(s->readFixedString(5), "bb");
	EXPECT_TRUE(s->eos());
	EXPECT_EQ(root.getChild("sub").createReadStream(), nullptr);
}

class FileTest : public TestFiles::FileTest {
protected:
	void SetUp() override {
		// SearchMan outlives a single test, so folders left by an earlier one are removed before
		// this test's folder is added; otherwise a name could be found in the wrong place.
		SearchMan.clear();
		SearchMan.setGameFolder(_tmp.node());
	}
	void TearDown() override { SearchMan.clear(); }
};

TEST_F(FileTest, OpensThroughTheSearchManagerIgnoringCase) {
	_tmp.writeFile("Data/FILE.bin", std::string("\x12\x34\x56\x78\x9A", 5));
	_tmp.writeFile("CD1/GRAPHIC/FONT/TEXTFONT.CFT", "font");
	const char *found[] = {"data/file.BIN", "Data/FILE.bin", "DATA/./file.bin", "cd1/graphic/font/textfont.cft"};
	for (const char *name : found) {
		SCOPED_TRACE(name);
		EXPECT_TRUE(Common::File::exists(name));
		Common::File f;
		ASSERT_TRUE(f.open(name));
		EXPECT_TRUE(f.isOpen());
		EXPECT_GT(f.size(), 0);
	}
	EXPECT_FALSE(Common::File::exists("data"));  // a folder is not a file
	EXPECT_FALSE(Common::File::exists("file.bin"));  // not flat

	Common::File f;
	ASSERT_TRUE(f.open(Common::Path("data/file.bin")));
	EXPECT_EQ(f.size(), 5);
	EXPECT_EQ(f.readUint32BE(), 0x12345678u);
	EXPECT_FALSE(f.eos());
	// One byte, 0x9A, is left for a two-byte read. It becomes the low byte and the missing one
	// counts as zero, giving 0x009A. The short read sets both eos and err.
	EXPECT_EQ(f.readUint16LE(), 0x009Au);
	EXPECT_TRUE(f.eos());
	EXPECT_TRUE(f.err());
	EXPECT_EQ(f.pos(), 5);
	// A seek beyond the end is refused and leaves the position where it was.
	EXPECT_FALSE(f.seek(6));
	EXPECT_EQ(f.pos(), 5);
	// Five back from the end of a five-byte file is offset 0; a successful seek also clears eos,
	// so reading can resume.
	EXPECT_TRUE(f.seek(-5, SEEK_END));
	EXPECT_FALSE(f.eos());
	EXPECT_EQ(f.readByte(), 0x12);
	f.close();
	EXPECT_FALSE(f.isOpen());
	// Reading a closed file is allowed: it gives zero and reports the end.
	EXPECT_EQ(f.readByte(), 0);
	EXPECT_TRUE(f.eos());
	EXPECT_FALSE(f.open("nothing.here"));
	EXPECT_FALSE(f.isOpen());
}

// Messages about a file's bytes begin with its name, however the bytes were reached.
TEST_F(FileTest, StreamsCarryTheNameOfWhatTheyRead) {
	_tmp.writeFile("Data/VOSKCD.SND", std::string("0123456789"));
	Common::File f;
	ASSERT_TRUE(f.open("data/voskcd.snd"));
	// The name is kept as the caller spelled it, not as it is spelled on disc.
	EXPECT_EQ(f.getStreamName(), "data/voskcd.snd");
	EXPECT_EQ(f.streamPrefix(), "data/voskcd.snd: ");
	Common::SeekableSubReadStream sub(&f, 2, 6);
	EXPECT_EQ(sub.getStreamName(), "data/voskcd.snd");
	Common::ScopedPtr<Common::SeekableReadStream> copy(sub.readStream(3));
	EXPECT_EQ(copy->getStreamName(), "data/voskcd.snd");
	// release() ends the ScopedPtr's ownership before the wrapper receives the stream, so the
	// pointer does not delete it as well.
	Common::SeekableReadStreamEndianWrapper endian(copy.release(), true);
	EXPECT_EQ(endian.getStreamName(), "data/voskcd.snd");
	f.close();
	EXPECT_EQ(f.getStreamName(), "");
	ASSERT_TRUE(f.open(Common::FSNode(_tmp.pathOf("Data/VOSKCD.SND"))));
	// Opened from a node, the file is named by its last component only, in the spelling of the
	// path given.
	EXPECT_EQ(f.getStreamName(), "VOSKCD.SND");
	// A stream an archive named keeps that name in the file that takes it over.
	Common::MemoryReadStream *member = new Common::MemoryReadStream(nullptr, 0);
	member->setStreamName("SONIDOS.DAT: 3");
	ASSERT_TRUE(f.open(member, "3"));
	EXPECT_EQ(f.getStreamName(), "SONIDOS.DAT: 3");
	Common::MemoryReadStream unnamed(nullptr, 0);
	// With no name the prefix is empty, not a lone ": ".
	EXPECT_EQ(unnamed.streamPrefix(), "");
}

// A file or folder dated past January 2038 (copied from a disc or a machine with such dates, or
// made after then) is found, listed and read as any other, whatever the width of the machine's time.
TEST_F(FileTest, FilesDatedPast2038AreFoundListedAndRead) {
	_tmp.writeFile("Late/LATE.BIN", "late");
	// The first date is 2 to the power 31, one more than a signed 32-bit time can hold, hence long
	// long.
	const long long dates[] = { 2147483648LL, 2208988800LL, 4102444800LL }; // 2038-01-19, 2040, 2100
	for (long long date : dates) {
		SCOPED_TRACE(date);
		ASSERT_TRUE(TestFiles::setFileTimes(_tmp.pathOf("Late/LATE.BIN").toString().c_str(), date));
		// The folder is dated as well as the file, because finding the file by name passes through
		// the folder.
		ASSERT_TRUE(TestFiles::setFileTimes(_tmp.pathOf("Late").toString().c_str(), date));
		EXPECT_TRUE(Common::File::exists("late/late.bin"));
		Common::File f;
		ASSERT_TRUE(f.open("late/late.bin"));
		EXPECT_EQ(f.readFixedString(4), "late");
		const Common::FSNode folder = _tmp.node().getChild("Late");
		EXPECT_TRUE(folder.isDirectory());
		Common::FSList list;
		ASSERT_TRUE(folder.getChildren(list, Common::FSNode::kListAll));
		ASSERT_EQ(1u, list.size());
		EXPECT_EQ("LATE.BIN", list[0].getName());
		EXPECT_TRUE(list[0].exists());
		EXPECT_FALSE(list[0].isDirectory());
		Common::ScopedPtr<Common::SeekableReadStream> s(list[0].createReadStream());
		ASSERT_TRUE(s);
		EXPECT_EQ(s->size(), 4);
	}
}

// A file cut while it is open ends where it was cut (no failure of the system: the game goes on
// with what it holds), and that is told once, naming the file; a read past the end of a whole
// file tells nothing.
TEST_F(FileTest, AFileCutWhileOpenIsTold) {
	// Static, so that the hook's lambda can reach it without a capture. It therefore keeps its
	// contents between runs and has to be cleared.
	static Common::StringArray told;
	told.clear();
	Common::setWarningHook([](const char *, const char *message) { told.push_back(message); });
	Common::setQuietWarnings(true);
	Common::forgetFileWarnings();
	_tmp.writeFile("Data/CUT.DAT", std::string(1000, 'c'));
	_tmp.writeFile("Data/WHOLE.DAT", std::string(250, 'w'));
	for (const bool cut : { true, false }) {
		SCOPED_TRACE(cut ? "cut" : "whole");
		told.clear();
		Common::File f;
		ASSERT_TRUE(f.open(cut ? "data/cut.dat" : "data/whole.dat"));
		if (cut) {
			// The cut comes after the open, when the size of 1000 is already known; the message
			// below compares it with the 300 bytes that remain.
			ASSERT_EQ(0, truncate(_tmp.pathOf("Data/CUT.DAT").toString().c_str(), 300));
		}
		uint32 got = 0;
		byte block[100];
		// Twenty blocks ask for 2000 bytes, more than either file has. The cut file gives three
		// full blocks, the whole one two blocks and 50 bytes; the remaining 17 reads give nothing
		// and must not repeat the warning.
		for (int round = 0; round < 20; round++)
			got += f.read(block, sizeof(block));
		EXPECT_EQ(cut ? 300u : 250u, got);
		EXPECT_TRUE(f.eos());
		if (cut) {
			ASSERT_EQ(1u, told.size());
			EXPECT_TRUE(told[0].hasPrefix("data/cut.dat: ")) << told[0].c_str();
			EXPECT_TRUE(told[0].contains("ends at byte 300, short of the 1000 bytes")) << told[0].c_str();
		} else {
			EXPECT_TRUE(told.empty());
		}
	}
	Common::setWarningHook(nullptr);
	Common::setQuietWarnings(false);
}

// A read or a seek the system fails part way through a file (a scratched disc, a network share
// gone) is no end of the file: the bytes before it read as they are, and the failure ends the
// game with an error naming the file and what failed, whatever read it (a block, a typed value,
// a line); no reader goes on with zeros or a file cut short.
TEST_F(FileTest, AReadTheSystemFailsIsToldNotTakenForTheEnd) {
	std::string bytes;
	// Each letter follows from its position, so bytes that are skipped, repeated or replaced by
	// zeros show up in the comparison. There is no line break, so a line read runs on into the
	// failing part.
	for (int i = 0; i < 1000; i++)
		bytes += (char)('a' + i % 26);
	_tmp.writeFile("Data/DISC.DAT", bytes);
	// from is the offset where the fault begins. 650 is a multiple of neither 100 nor 4, so the
	// failure falls inside a block (600 to 699) and inside a 32-bit value (648 to 651).
	struct Case {
		long long from;
		Testing::FailingReads::Fault fault;
		int how;  // 0: blocks of 100 bytes, 1: 32-bit values, 2: lines
	} const cases[] = {
		{ 0, Testing::FailingReads::kReadsFail, 0 },
		{ 650, Testing::FailingReads::kReadsFail, 0 },
		{ 650, Testing::FailingReads::kReadsFail, 1 },
		{ 650, Testing::FailingReads::kReadsFail, 2 },
		{ 0, Testing::FailingReads::kSeeksFail, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "from " << c.from << ", fault " << c.fault << ", reads " << c.how);
		// Set up before the file is opened and, being declared first, destroyed after it, so the
		// fault is in force for as long as f is open.
		Testing::FailingReads failing("DISC.DAT", c.from, c.fault);
		Common::File f;
		ASSERT_TRUE(f.open("data/disc.dat"));
		EXPECT_EQ(f.size(), 1000);
		std::string got;
		try {
			if (c.fault == Testing::FailingReads::kSeeksFail)
				f.seek(500);
			// The limit on rounds ends the loop even if reads keep returning nothing; the slowest
			// successful way, four bytes at a time, needs only 250.
			for (int round = 0; round < 1000 && got.size() < bytes.size(); round++) {
				if (c.how == 0) {
					got += f.readFixedString(100).c_str();
				} else if (c.how == 1) {
					const uint32 v = f.readUint32BE();
					// Takes the value apart from the top byte down, undoing the big-endian read:
					// 0x61626364 becomes "abcd" again.
					for (int i = 3; i >= 0; i--)
						got += (char)(v >> (8 * i));
				} else {
					got += f.readLine().c_str();
				}
			}
			ADD_FAILURE() << "the failed read was taken for bytes";
		} catch (const Common::FatalError &e) {
			EXPECT_NE(strstr(e.what(), "data/disc.dat"), nullptr) << e.what();
			EXPECT_NE(strstr(e.what(), strerror(EIO)), nullptr) << e.what();
		}
		// Whatever was delivered before the error must be a true beginning of the file, and by the
		// next check no longer than the part before the fault.
		EXPECT_EQ(got, bytes.substr(0, got.size()));
		EXPECT_LE((long long)got.size(), c.from);
		// Proves the fault was really met; without it the case could pass for another reason.
		EXPECT_GT(failing.failures(), 0);
	}
}

TEST_F(FileTest, OpensANodeDirectly) {
	Common::Path p = _tmp.writeFile("x/plain.txt", "hello");
	Common::File f;
	ASSERT_TRUE(f.open(Common::FSNode(p)));
	EXPECT_EQ(f.readFixedString(5), "hello");
	EXPECT_FALSE(f.open(_tmp.node()));  // a folder
	EXPECT_FALSE(f.open(Common::FSNode(_tmp.pathOf("x/none"))));
}

TEST_F(FileTest, DumpFileCreatesTruncatesAndMakesFolders) {
	_tmp.writeFile("out.txt", "old contents that are long");
	Common::DumpFile d;
	ASSERT_TRUE(d.open(_tmp.pathOf("out.txt")));
	d.writeString("new");
	// Written high byte first, 0x4142 is "AB", which brings the position to 3 + 2 = 5. The old
	// contents were longer, so any left over would show when the file is read back.
	d.writeUint16BE(0x4142);
	EXPECT_EQ(d.pos(), 5);
	EXPECT_TRUE(d.flush());
	d.finalize();
	EXPECT_FALSE(d.err());
	d.close();
	EXPECT_EQ(_tmp.readFile("out.txt"), "newAB");

	// Missing folders: refused unless asked for.
	EXPECT_FALSE(d.open(_tmp.pathOf("dumps/deep/a.txt")));
	// The refused open must not leave part of the folder chain behind.
	EXPECT_FALSE(Common::FSNode(_tmp.pathOf("dumps")).exists());
	ASSERT_TRUE(d.open(_tmp.pathOf("dumps/deep/a.txt"), true));
	d.writeByte('z');
	d.close();
	EXPECT_EQ(_tmp.readFile("dumps/deep/a.txt"), "z");

	// A folder cannot be opened; nothing is written then.
	EXPECT_FALSE(d.open(_tmp.node()));
	// After a failed open, a write takes no bytes and says so by returning 0.
	EXPECT_EQ(d.write("abc", 3), 0u);

	// A node for a file that does not exist yet can serve as the place to create one.
	ASSERT_TRUE(d.open(_tmp.node().getChild("CONFIG.INI")));
	d.writeString("[x]");
	d.close();
	EXPECT_EQ(_tmp.readFile("CONFIG.INI"), "[x]");
}

// Two mutexed sub-streams over one shared File, read in turn and from two threads: each sees
// only its own window.
TEST_F(FileTest, MutexedSubStreamsShareOneFile) {
	std::string bytes;
	for (int i = 0; i < 4096; i++)
		bytes += (char)(i * 7);
	_tmp.writeFile("pack.dat", bytes);
	Common::File file;
	ASSERT_TRUE(file.open("PACK.DAT"));
	Common::Mutex mutex;
	// The windows cover 100 to 1599 and 2000 to 3499, so they do not overlap. The pattern repeats
	// every 256 bytes, and the starts lie 1900 apart, which is no multiple of 256, so bytes from
	// the wrong window are noticed.
	const uint32 begins[2] = {100, 2000};
	const uint32 length = 1500;

	// Reads on from wherever s stands; at only states where that should be, relative to the
	// window's start.
	auto check = [&](Common::SeekableReadStream &s, uint32 begin, uint32 at, uint32 n) {
		std::string got(n, 0);
		EXPECT_EQ(s.read(&got[0], n), n);
		EXPECT_EQ(got, bytes.substr(begin + at, n));
	};
	{
		// The second bound is exclusive. Both streams move the one position of file, so they must
		// be given the same mutex, and neither may delete file, which is a local variable here.
		Common::SafeMutexedSeekableSubReadStream a(&file, begins[0], begins[0] + length, DisposeAfterUse::NO, mutex);
		Common::SafeMutexedSeekableSubReadStream b(&file, begins[1], begins[1] + length, DisposeAfterUse::NO, mutex);
		for (uint32 at = 0; at < length; at += 100) {
			check(a, begins[0], at, 100);
			check(b, begins[1], at, 100);
		}
		EXPECT_EQ(a.readByte(), 0);
		EXPECT_TRUE(a.eos());
		// b has also delivered all its 1500 bytes, but eos is set only by trying to read beyond
		// the end, which just a has done.
		EXPECT_FALSE(b.eos());
	}

	// Sized before the threads start; each thread writes only its own element, so the results need
	// no lock.
	std::vector<std::string> results(2);
	std::vector<std::thread> threads;
	for (int t = 0; t < 2; t++) {
		// t is captured by value because the loop changes it while the threads run. The rest is
		// captured by reference and stays alive until the joins below.
		threads.emplace_back([&, t] {
			Common::SafeMutexedSeekableSubReadStream s(&file, begins[t], begins[t] + length, DisposeAfterUse::NO, mutex);
			for (int round = 0; round < 20; round++) {
				s.seek(0);
				std::string got;
				// Steps of three bytes make 500 reads a round, giving the threads many chances to
				// come between each other's reads.
				for (uint32 at = 0; at < length; at += 3) {
					char c[3];
					uint32 n = s.read(c, 3);
					got.append(c, n);
				}
				if (round == 0 || got != results[t])
					results[t] = got;
			}
		});
	}
	for (std::thread &th : threads)
		th.join();
	for (int t = 0; t < 2; t++)
		EXPECT_EQ(results[t], bytes.substr(begins[t], length)) << "thread " << t;
}

} // namespace
