/*
 * Builds small index and data file pairs in memory, writes them to the host's game folder and
 * checks what XFileArchive makes of them. A test describes its members as ArchiveMember records,
 * has writeArchive turn them into an ArchivePair, puts the pair on disk with writePair and only
 * then opens the archive. Members are read back through readMember, which reports a member that
 * does not open and a short read alike. The records are bent by hand where a test needs a damaged
 * size, offset, signature or packed stream, and the warnings told meanwhile are counted.
 */
#include "testing/testing.h"

#include "common/archive.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include "fixtures/archive_writer.h"
#include "quorvaine/archive.h"

#include <gtest/gtest.h>

using namespace QuorvaineFixtures;
using Quorvaine::XFileArchive;

namespace {

class ArchiveTest : public Testing::HostFixture {
protected:
	// The fatal assertions need a function returning void, and they end only this helper. A second
	// call in the same test writes over the files of the first, which the loops over cases rely
	// on.
	void writePair(const ArchivePair &pair, const char *index = "INDEX.001", const char *data = "QUORVAN.DAT") {
		ASSERT_TRUE(host().writeGameFile(index, pair.index.data(), pair.index.size()));
		ASSERT_TRUE(host().writeGameFile(data, pair.data.data(), pair.data.size()));
	}

	// The member's bytes, or false when it does not open.
	static bool readMember(const XFileArchive &archive, const char *name, Bytes &out) {
		// The caller owns the stream it is given, so the scoped pointer frees it on both ways out.
		Common::ScopedPtr<Common::SeekableReadStream> s(archive.createReadStreamForMember(Common::Path(name)));
		if (!s)
			return false;
		// The size comes from the stream, so a packed member counts by its unpacked size. Fewer
		// bytes read than announced makes the result false, and the buffer then holds no usable
		// member.
		out.resize((uint32)s->size());
		return s->read(out.data(), out.size()) == out.size();
	}
};

ArchiveMember stored(const char *name, const char *text) {
	ArchiveMember m;
	m.name = name;
	m.data = bytesOf(text);
	return m;
}

// Takes the plain bytes and leaves the packing to writeArchive. A test that needs an exact packed
// stream sets packedData and unpackedSize itself instead.
ArchiveMember packed(const char *name, const Bytes &data) {
	ArchiveMember m;
	m.name = name;
	m.data = data;
	m.packed = true;
	return m;
}

TEST(ArchivePaths, NormalisationTurnsMemberNamesIntoKeys) {
	struct Case {
		const char *in;
		const char *out;
	};
	// A drive prefix, leading slashes and repeated "./" go, and backslashes turn into slashes, but
	// the case of the letters stays. "AB" shows that two characters without a colon are not taken
	// for a drive, and a name may end up empty.
	const Case cases[] = {
		{ "GRAPHIC\\PAL\\WAIT.PAL", "GRAPHIC/PAL/WAIT.PAL" },
		{ "././Sound/a.wav", "Sound/a.wav" },
		{ "C:/DATA/X.BM", "DATA/X.BM" },
		{ "C:\\DATA\\X.BM", "DATA/X.BM" },
		{ "//lead/slashes", "lead/slashes" },
		{ "1:/GRAPHIC/A.BM", "GRAPHIC/A.BM" },
		{ "./", "" },
		{ "/", "" },
		{ "AB", "AB" },
	};
	for (const Case &c : cases)
		EXPECT_STREQ(Quorvaine::normalizeQuorvaineResourcePath(c.in).c_str(), c.out) << c.in;
}

TEST_F(ArchiveTest, StoredAndPackedMembersReadBackUnderAnySpelling) {
	// A run group writes at most 127 bytes, so the 300 equal bytes cannot fit in one or two groups
	// (127 + 127 + 46). The 13 different bytes after them add a literal part to the same member.
	Bytes runs(300, 'x');
	runs.push_back(bytesOf("tail-literals"));
	Common::Array<ArchiveMember> members;
	members.push_back(stored("GRAPHIC\\OTHER\\LOGO.BM", "stored bytes"));
	members.push_back(packed("sound/music/theme.wav", runs));
	writePair(writeArchive(members));

	XFileArchive archive;
	ASSERT_TRUE(archive.open("INDEX.001", "QUORVAN.DAT"));
	struct Case {
		const char *lookup;
		Bytes expected;
	};
	const Case cases[] = {
		{ "GRAPHIC/OTHER/LOGO.BM", bytesOf("stored bytes") },
		{ "graphic/other/logo.bm", bytesOf("stored bytes") },
		{ "SOUND/MUSIC/THEME.WAV", runs },
	};
	// Reading, hasFile and getMember have to agree on each spelling, whatever case or separator
	// the record itself was written with.
	for (const Case &c : cases) {
		Bytes got;
		ASSERT_TRUE(readMember(archive, c.lookup, got)) << c.lookup;
		EXPECT_EQ(got, c.expected) << c.lookup;
		EXPECT_TRUE(archive.hasFile(Common::Path(c.lookup)));
		EXPECT_TRUE(archive.getMember(Common::Path(c.lookup)));
	}
	// A folder that is only part of a member's name is not a member.
	EXPECT_FALSE(archive.hasFile(Common::Path("GRAPHIC/OTHER")));
	EXPECT_FALSE(archive.createReadStreamForMember(Common::Path("MISSING.BM")));
	EXPECT_FALSE(archive.getMember(Common::Path("MISSING.BM")));
	Common::ArchiveMemberList list;
	// The count returned and the entries added to the list have to match.
	EXPECT_EQ(archive.listMembers(list), 2);
	EXPECT_EQ(list.size(), 2u);

	// A lookup spelled with backslashes goes through the search set like any other path.
	Common::SearchSet set;
	// The last argument keeps the set from owning the archive. It lives on the stack here, and a
	// set that owned it would delete it.
	set.add("disc", &archive, 0, false);
	Common::ScopedPtr<Common::SeekableReadStream> viaSet(set.createReadStreamForMember(
		Common::Path(Quorvaine::normalizeQuorvaineResourcePath("Graphic\\Other\\Logo.bm"))));
	EXPECT_TRUE(viaSet);
}

// In this packing a control byte above 128 repeats the next byte (control - 128) times, and one up
// to 128 copies that many literal bytes. So 131, 'D' stands for three D's, of which a member of
// size 2 keeps two. Once the output is complete the rest of the stream does not matter, which is
// why a lone 130 at the end is accepted for size 1 and refused for size 3.
TEST_F(ArchiveTest, PackedEdgeStreams) {
	Bytes literal128;
	// The control byte 128 followed by its literals 0 to 127, 129 bytes in all. The expected
	// output therefore starts one byte in.
	literal128.push_back(128);
	for (int i = 0; i < 128; i++)
		literal128.push_back((byte)i);

	struct Case {
		const char *what;
		Bytes packedData;
		uint32 unpackedSize;
		bool opens;
		Bytes expected;
	};
	const Case cases[] = {
		{ "129 writes one fill byte", { 129, 'A' }, 1, true, bytesOf("A") },
		{ "255 writes 127 fill bytes", { 255, 'B' }, 127, true, Bytes(127, 'B') },
		{ "128 copies 128 literals", literal128, 128, true, Bytes(literal128.begin() + 1, literal128.end()) },
		{ "0 is an empty group", { 0, 1, 'C', 0 }, 1, true, bytesOf("C") },
		{ "output beyond the size is cut", { 131, 'D', 2, 'x', 'y' }, 2, true, bytesOf("DD") },
		{ "output short of the size fails", { 130, 'E' }, 3, false, {} },
		{ "a final run byte after complete output", { 1, 'F', 130 }, 1, true, bytesOf("F") },
		{ "a final run byte before complete output", { 1, 'F', 130 }, 3, false, {} },
		{ "a literal group cut by the end", { 5, 'a', 'b' }, 5, false, {} },
	};
	Common::Array<ArchiveMember> members;
	for (uint i = 0; i < (uint)ARRAYSIZE(cases); i++) {
		// The packed bytes and the unpacked size are given directly, so the stream under test does
		// not depend on how the writer would pack it. The name carries the case's number, which
		// the reading loop formats again to find the member.
		ArchiveMember m;
		m.name = Common::String::format("CASE%u", i);
		m.packed = true;
		m.packedData = cases[i].packedData;
		m.unpackedSize = cases[i].unpackedSize;
		members.push_back(m);
	}
	writePair(writeArchive(members));
	XFileArchive archive;
	// The archive has to open although some of its members cannot be unpacked: a bad stream costs
	// only its own member.
	ASSERT_TRUE(archive.open("INDEX.001", "QUORVAN.DAT"));
	for (uint i = 0; i < (uint)ARRAYSIZE(cases); i++) {
		Bytes got;
		const bool opened = readMember(archive, Common::String::format("CASE%u", i).c_str(), got);
		EXPECT_EQ(opened, cases[i].opens) << cases[i].what;
		// The bytes mean something only when the member opened and was meant to.
		if (opened && cases[i].opens) {
			EXPECT_EQ(got, cases[i].expected) << cases[i].what;
		}
	}
}

TEST_F(ArchiveTest, DamagedRecordsDoNotOpenOrAllocate) {
	ArchiveMember huge = packed("HUGE", bytesOf("abc"));
	// Two packed bytes give at most 127, so four give at most 254.
	huge.unpackedSize = 0xFFFFFFF0u; // far more than four stored bytes can produce
	ArchiveMember beyond = stored("BEYOND", "12345678");
	beyond.storedSize = 1000; // past the end of the data file
	ArchiveMember packedBeyond = packed("PACKEDBEYOND", bytesOf("zz"));
	packedBeyond.storedSize = 0x7FFFFFFF;
	ArchiveMember farOffset = stored("FAROFFSET", "x");
	// Offset 0xFFFFFFFF plus the stored size of 1 wraps to 0 in 32 bits, so an end computed that
	// way would seem to lie inside the data file.
	farOffset.offset = 0xFFFFFFFFu;
	// An intact member among the damaged ones, to show that their records do not spoil it.
	ArchiveMember good = stored("GOOD", "fine");
	// Packed bytes in the data file that give two of the three bytes the record says.
	ArchiveMember shortRun;
	shortRun.name = "SHORTRUN";
	shortRun.packed = true;
	shortRun.packedData = { 130, 'E' };
	shortRun.unpackedSize = 3;

	Common::Array<ArchiveMember> members = { huge, beyond, packedBeyond, farOffset, good, shortRun };
	writePair(writeArchive(members));
	XFileArchive archive;
	ASSERT_TRUE(archive.open("INDEX.001", "QUORVAN.DAT"));
	// Each damaged record is told naming the index, the member and the data file its bytes are
	// read from, once however often the member is asked for (and once for the whole archive:
	// the file warnings are forgotten between the members here).
	for (const char *name : { "HUGE", "BEYOND", "PACKEDBEYOND", "FAROFFSET", "SHORTRUN" }) {
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		for (int ask = 0; ask < 2; ask++) {
			// hasFile answers from the index alone, so a member can be there and still give no
			// stream.
			EXPECT_TRUE(archive.hasFile(Common::Path(name))) << name;
			EXPECT_FALSE(archive.createReadStreamForMember(Common::Path(name))) << name;
		}
		// Fatal, because the next lines read the first message.
		ASSERT_EQ(warnings.messages.size(), 1u) << name;
		EXPECT_TRUE(warnings.messages[0].hasPrefix(Common::String("INDEX.001: ") + name)) << warnings.messages[0].c_str();
		EXPECT_TRUE(warnings.messages[0].contains("QUORVAN.DAT")) << warnings.messages[0].c_str();
	}
	Testing::WarningLog warnings;
	Bytes got;
	EXPECT_TRUE(readMember(archive, "GOOD", got));
	EXPECT_EQ(got, bytesOf("fine"));
	EXPECT_TRUE(warnings.messages.empty());
	// The members' streams carry the index's name, their own and the data file that holds their
	// bytes (where damage to a member lies), packed or stored.
	Common::ScopedPtr<Common::SeekableReadStream> s(archive.createReadStreamForMember(Common::Path("GOOD")));
	ASSERT_TRUE(s);
	EXPECT_EQ(s->getStreamName(), Common::String("INDEX.001: GOOD, stored in QUORVAN.DAT"));
}

TEST_F(ArchiveTest, IndexLayoutCases) {
	struct Case {
		const char *what;
		Common::Array<ArchiveMember> members;
		uint32 trailingBytes;  // garbage after the last record
		bool opens;
		uint32 memberCount;
	};
	// Placed last in its case, so two good records have been read before it. The archive must
	// still fail with a member count of 0, not keep those two.
	ArchiveMember badSig = stored("LAST", "x");
	badSig.signature = 0x454C4658; // "XFLE" in the wrong byte order
	const Case cases[] = {
		{ "a partial record at the end is ignored", { stored("A", "1"), stored("B", "2") }, 100, true, 2 },
		{ "a wrong signature in the last record fails the archive", { stored("A", "1"), stored("B", "2"), badSig }, 0, false, 0 },
		{ "names equal but for case, ./, slashes and separators are one member",
		  { stored("Dir\\File.txt", "first"), stored("./DIR/FILE.TXT", "second"), stored("/dir/file.TXT", "third") }, 0, true, 1 },
		{ "names that normalise to nothing are skipped", { stored("./", "x"), stored("/", "y"), stored("REAL", "z") }, 0, true, 1 },
		{ "an index without usable members does not open", { stored("./", "x") }, 0, false, 0 },
	};
	for (const Case &c : cases) {
		ArchivePair pair = writeArchive(c.members);
		// The tail has to be shorter than a record: a whole record of 0xEE bytes would be judged
		// by its signature.
		pair.index.resize(pair.index.size() + c.trailingBytes, 0xEE);
		writePair(pair);
		XFileArchive archive;
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		EXPECT_EQ(archive.open("INDEX.001", "QUORVAN.DAT"), c.opens) << c.what;
		EXPECT_EQ(archive.getMemberCount(), c.memberCount) << c.what;
		// A record that is none is told, naming the index.
		if (c.members.back().signature != badSig.signature) {
			// This covers the index without usable members too: it fails to open, but no warning
			// is told.
			EXPECT_TRUE(warnings.messages.empty()) << c.what;
		} else {
			ASSERT_EQ(warnings.messages.size(), 1u) << c.what;
			EXPECT_TRUE(warnings.messages[0].hasPrefix("INDEX.001: ")) << warnings.messages[0].c_str();
		}
	}

	// The later record of one name wins.
	writePair(writeArchive({ stored("Dir\\File.txt", "first"), stored("./DIR/FILE.TXT", "second") }));
	// Both names give the same key, so the lookup finds one member, with the second record's
	// bytes.
	XFileArchive archive;
	ASSERT_TRUE(archive.open("INDEX.001", "QUORVAN.DAT"));
	Bytes got;
	ASSERT_TRUE(readMember(archive, "dir/file.txt", got));
	EXPECT_EQ(got, bytesOf("second"));
}

TEST_F(ArchiveTest, MissingFilesFailToOpen) {
	writePair(writeArchive({ stored("A", "1") }));
	XFileArchive archive;
	// Either file missing is enough to fail, and no members are left from the attempt. The same
	// object can be opened afterwards, and close() makes it forget its members again.
	EXPECT_FALSE(archive.open("NOPE.001", "QUORVAN.DAT"));
	EXPECT_FALSE(archive.open("INDEX.001", "NOPE.DAT"));
	EXPECT_EQ(archive.getMemberCount(), 0u);
	EXPECT_TRUE(archive.open("INDEX.001", "QUORVAN.DAT"));
	archive.close();
	EXPECT_FALSE(archive.hasFile(Common::Path("A")));
}

} // End of anonymous namespace
