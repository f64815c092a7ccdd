/*
 * Builds small zip files in memory, opens them through the archive factory and compares what comes
 * back with the bytes that went in. A sample list of members feeds the lookup, flattening, opening
 * and robustness tests, while the tests on damage and overlap patch bytes at offsets worked out
 * from the parsed directory. Streams pass by ownership: one helper makes a stream that owns its
 * copy of the bytes, the other consumes a member's stream and turns it into a string, with a
 * marker for null.
 */
#include "common/compression/unzip.h"
#include "common/zip-archive.h"
#include "common/file.h"
#include "common/memstream.h"
#include "fixture_files.h"
#include "format_writers.h"
#include "testing/heap_peak.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace FormatWriters;

namespace {

std::string readAll(Common::SeekableReadStream *s) {
	Common::ScopedPtr<Common::SeekableReadStream> owned(s);
	if (!s)
		return "<none>";
	return s->readFixedString((uint32)s->size()).str();
}

Common::SeekableReadStream *streamOf(const Bytes &b) {
	// The extra byte keeps the request above zero for empty input, where malloc(0) may return
	// null. The stream owns the copy, so it can outlive the Bytes it was made from.
	byte *copy = (byte *)malloc(b.size() + 1);
	if (!b.empty())
		memcpy(copy, b.data(), b.size());
	return new Common::MemoryReadStream(copy, (uint32)b.size(), DisposeAfterUse::YES);
}

// Six entries, of which "fonts/" is a bare folder. Two share the last component "readme.txt" when
// case is ignored, which the flattening test depends on; their order decides which one it finds.
const std::vector<ZipMember> &sampleMembers() {
	static const std::vector<ZipMember> members = {
		{"Readme.TXT", toBytes("read me"), false},
		{"fonts/", Bytes(), false},
		{"fonts/Big Font.fnt", sampleText(4000, 1), true},
		{"deep/a/b/noise.bin", sampleNoise(300, 2), true},
		{"empty.dat", Bytes(), true},
		{"other/readme.txt", toBytes("second readme"), false},
	};
	return members;
}

TEST(Zip, StoredAndDeflatedMembersAreFoundIgnoringCase) {
	Common::ScopedPtr<Common::Archive> zip(Common::makeZipArchive(streamOf(writeZip(sampleMembers()))));
	ASSERT_TRUE(zip);
	// Lookup needs the whole path: "noise.bin" alone misses the member under deep/a/b. "fonts" has
	// an entry of its own, yet as a folder it is not a member.
	struct Case {
		const char *path;
		std::string content; // "<none>": not a member
	} cases[] = {
		{"readme.txt", "read me"},
		{"README.TXT", "read me"},
		{"FONTS/big font.FNT", toString(sampleText(4000, 1))},
		{"deep/a/b/noise.bin", toString(sampleNoise(300, 2))},
		{"empty.dat", ""},
		{"other/readme.txt", "second readme"},
		{"noise.bin", "<none>"},
		{"fonts", "<none>"},
		{"missing", "<none>"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(zip->hasFile(c.path), c.content != "<none>") << c.path;
		EXPECT_EQ(readAll(zip->createReadStreamForMember(c.path)), c.content) << c.path;
		EXPECT_EQ((bool)zip->getMember(c.path), c.content != "<none>") << c.path;
	}
	EXPECT_TRUE(zip->isPathDirectory("fonts"));
	// No entry exists for "deep/a"; the folder is known just from the path of noise.bin beneath
	// it.
	EXPECT_TRUE(zip->isPathDirectory("DEEP/A"));
	EXPECT_FALSE(zip->isPathDirectory("readme.txt"));

	Common::ArchiveMemberList list;
	// Five of the six entries, since the folder entry "fonts/" is not listed.
	EXPECT_EQ(zip->listMembers(list), 5);
	std::set<std::string> names;
	for (const auto &m : list)
		names.insert(m->getPathInArchive().toString().c_str());
	EXPECT_EQ(names, (std::set<std::string>{"Readme.TXT", "fonts/Big Font.fnt", "deep/a/b/noise.bin", "empty.dat", "other/readme.txt"}));
	// A member read through its ArchiveMember.
	EXPECT_EQ(readAll(zip->getMember("empty.dat")->createReadStream()), "");
}

// Every folder above a member is known, but a name of many short components costs no more than
// its own bytes: a 16 KB name of 8,000 folders must not keep a copy of each folder's path.
TEST(Zip, FoldersOfADeepMemberCostNoMoreThanItsName) {
	std::string deep;
	for (int i = 0; i < 8000; i++)
		deep += i == 4000 ? "Mid/" : "d/";
	const Bytes zip = writeZip({{deep + "leaf.txt", toBytes("deep"), false}, {"d/e/other.txt", toBytes("other"), false}});
	Common::ScopedPtr<Common::Archive> a;
	// The name is 7,999 * 2 + 4 = 16,002 bytes of folders plus "leaf.txt". Copies of all 8,000
	// folder paths would come to about 64 MB, while the bound of eight times the file, which holds
	// the name twice, is roughly 258 KB.
	const size_t peak = Testing::heapPeakOf([&] { a.reset(Common::makeZipArchive(streamOf(zip))); });
	ASSERT_TRUE(a);
	if (Testing::HeapPeak::available()) {
		EXPECT_LT(peak, 8 * zip.size());
	}
	EXPECT_EQ(readAll(a->createReadStreamForMember((deep + "LEAF.txt").c_str())), "deep");
	// The first 8,000 characters of the name are 4,000 times "d/", so adding "mid" asks for the
	// one differently named folder halfway down, in another case. A trailing slash is accepted,
	// but a member's path, a partial component and the empty path are not folders.
	struct Case {
		std::string path;
		bool folder;
	} cases[] = {
		{"d", true},
		{"D/d", true},
		{"d/e", true},
		{"D/E/", true},
		{deep.substr(0, 8000) + "mid", true},
		{deep.substr(0, deep.size() - 1), true},
		{deep + "leaf.txt", false},
		{"d/e/other.txt", false},
		{"d/f", false},
		{"d/d/d/dd", false},
		{"e", false},
		{"", false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(a->isPathDirectory(c.path.c_str()), c.folder) << c.path.size() << " " << c.path.substr(0, 16);
}

TEST(Zip, FlattenedTreesKnowMembersByTheirLastComponentFirstOneWinning) {
	Common::ScopedPtr<Common::Archive> zip(Common::makeZipArchive(streamOf(writeZip(sampleMembers())), true));
	ASSERT_TRUE(zip);
	EXPECT_EQ(readAll(zip->createReadStreamForMember("noise.bin")), toString(sampleNoise(300, 2)));
	EXPECT_EQ(readAll(zip->createReadStreamForMember("BIG FONT.fnt")), toString(sampleText(4000, 1)));
	EXPECT_EQ(readAll(zip->createReadStreamForMember("readme.txt")), "read me");
	// Once flattened, the full path no longer finds the member.
	EXPECT_FALSE(zip->hasFile("deep/a/b/noise.bin"));
	Common::ArchiveMemberList list;
	// Five files less one: "other/readme.txt" gives way to the earlier "Readme.TXT".
	EXPECT_EQ(zip->listMembers(list), 4);
}

TEST(Zip, DataBeforeTheArchiveAndOpeningByPathOrNode) {
	Bytes prefixed = toBytes("some installer stub bytes in front");
	Bytes zip = writeZip(sampleMembers());
	// The offsets inside the zip still count from its own start, so they are 34 bytes short of the
	// positions in this file and the reader has to make up the difference.
	prefixed.insert(prefixed.end(), zip.begin(), zip.end());
	Common::ScopedPtr<Common::Archive> a(Common::makeZipArchive(streamOf(prefixed)));
	ASSERT_TRUE(a);
	EXPECT_EQ(readAll(a->createReadStreamForMember("other/readme.txt")), "second readme");

	TestFiles::TempFolder tmp;
	Common::Path onDisk = tmp.writeFile("pack.zip", toString(zip));
	Common::ScopedPtr<Common::Archive> byNode(Common::makeZipArchive(Common::FSNode(onDisk)));
	ASSERT_TRUE(byNode);
	EXPECT_EQ(readAll(byNode->createReadStreamForMember("readme.txt")), "read me");
	Common::ScopedPtr<Common::SeekableReadStream> member(byNode->createReadStreamForMember("readme.txt"));
	// The stream's name joins the archive's file name and the member's, here in the lower case
	// asked for rather than the stored "Readme.TXT".
	EXPECT_EQ(member->getStreamName(), "pack.zip: readme.txt");

	// SearchMan is shared by the whole process, so it is cleared before use and again at the end;
	// otherwise it would keep pointing at the temporary folder.
	SearchMan.clear();
	SearchMan.addDirectory("tmp", tmp.path());
	Common::ScopedPtr<Common::Archive> byName(Common::makeZipArchive(Common::Path("PACK.ZIP")));
	ASSERT_TRUE(byName);
	EXPECT_EQ(readAll(byName->createReadStreamForMember("empty.dat")), "");
	EXPECT_EQ(Common::makeZipArchive(Common::Path("none.zip")), nullptr);
	SearchMan.clear();
}

TEST(Zip, DamagedMembersGiveNullWhileTheRestStillReads) {
	Bytes zip = writeZip({{"good.txt", toBytes("good"), false}, {"bad.txt", sampleText(500, 3), true}, {"crc.txt", toBytes("checked"), false}});
	// Locate the members' data through the directory reader itself.
	Common::ScopedPtr<Common::SeekableReadStream> s(streamOf(zip));
	Common::Array<Common::ZipEntry> entries;
	Common::String err;
	ASSERT_TRUE(Common::readZipDirectory(*s, entries, err)) << err.c_str();
	ASSERT_EQ(entries.size(), 3u);
	// A local header has 30 fixed bytes, then the name; "bad.txt" and "crc.txt" are 7 characters
	// each. This lands on the first data byte as long as the writer adds no extra field.
	uint32 badData = entries[1].localHeaderOffset + 30 + 7;
	uint32 crcData = entries[2].localHeaderOffset + 30 + 7;
	Bytes damaged = zip;
	damaged[badData] ^= 0xFF;
	damaged[badData + 1] ^= 0xFF;
	// "checked" becomes "Checked": the member is stored and its length is unchanged, so the
	// checksum alone can reveal the damage.
	damaged[crcData] = 'C';
	Common::ScopedPtr<Common::Archive> a(Common::makeZipArchive(streamOf(damaged)));
	ASSERT_TRUE(a);
	EXPECT_EQ(readAll(a->createReadStreamForMember("good.txt")), "good");
	EXPECT_EQ(a->createReadStreamForMember("bad.txt"), nullptr);
	EXPECT_EQ(a->createReadStreamForMember("crc.txt"), nullptr);

	// Unsupported kinds of members.
	Common::ZipEntry e = entries[0];
	// Each case alters a copy of the entry for "good.txt" and reads from the undamaged stream, so
	// the refusal comes from the altered fields. Deflate can't expand much beyond 1032 to 1, so
	// the 4 bytes here could never yield 0x7FFFFFFF.
	struct Case {
		const char *what;
		uint16 flags, method;
		uint32 uncompressed;
	} cases[] = {
		{"encrypted", 1, 0, e.uncompressedSize},
		{"unknown method", 0, 14, e.uncompressedSize},
		{"stored with two sizes", 0, 0, e.uncompressedSize + 1},
		{"deflated beyond any ratio", 0, 8, 0x7FFFFFFF},
	};
	for (const Case &c : cases) {
		Common::ZipEntry x = e;
		x.flags = c.flags;
		x.method = c.method;
		x.uncompressedSize = c.uncompressed;
		Common::String msg;
		byte *out = Common::extractZipEntry(*s, x, msg);
		EXPECT_EQ(out, nullptr) << c.what;
		EXPECT_FALSE(msg.empty()) << c.what;
		// Does nothing for the expected null, but releases the buffer if an extraction
		// unexpectedly succeeds.
		free(out);
	}
}

// Directory entries naming another member's bytes: a member read as another, or one block
// unpacked again for every entry naming it. The archive is refused, naming both.
TEST(Zip, MembersOverOneAnotherAreRefused) {
	const Bytes text = sampleText(3000, 4);
	const Bytes zip = writeZip({{"a.txt", text, true}, {"b.txt", toBytes("bee"), false}, {"c.txt", toBytes("sea"), false}});
	Common::ScopedPtr<Common::SeekableReadStream> s(streamOf(zip));
	Common::Array<Common::ZipEntry> entries;
	Common::String err;
	ASSERT_TRUE(Common::readZipDirectory(*s, entries, err)) << err.c_str();
	ASSERT_EQ(entries.size(), 3u);
	// The end record is the last 22 bytes when there is no archive comment, and holds the
	// directory's offset at byte 16.
	const uint32 dirAt = READ_LE_UINT32(&zip[zip.size() - 22 + 16]);
	// The directory's entries: 46 bytes and the name (5) each.
	auto entryAt = [&](uint32 i) { return dirAt + i * (46 + 5); };
	// Entry `to` made a copy of entry `from` but for its name, at `offset` bytes past its header.
	auto naming = [&](uint32 to, uint32 from, uint32 offset) {
		Bytes b = zip;
		// Sixteen bytes from offset 10 stop halfway through the uncompressed size. That is enough
		// while every sample stays below 65,536 bytes, as the upper halves are then zero in both
		// entries.
		memcpy(&b[entryAt(to) + 10], &zip[entryAt(from) + 10], 16); // method, time, crc, sizes
		WRITE_LE_UINT32(&b[entryAt(to) + 42], entries[from].localHeaderOffset + offset);
		return b;
	};
	Bytes overNext = zip;
	// Byte 20 of a directory entry is the compressed size. Raising it from 3 to 4 makes b.txt
	// reach one byte into the local header of c.txt.
	WRITE_LE_UINT32(&overNext[entryAt(1) + 20], READ_LE_UINT32(&zip[entryAt(1) + 20]) + 1);
	const struct {
		const char *what;
		Bytes file;
		const char *named;
	} cases[] = {
		{"two entries naming one member", naming(2, 0, 0), "'a.txt' lies over 'c.txt'"},
		{"an entry naming another's data", naming(1, 0, 30 + 5), "'a.txt' lies over 'b.txt'"},
		{"an entry over the start of the next", overNext, "'b.txt' lies over 'c.txt'"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Common::ScopedPtr<Common::SeekableReadStream> in(streamOf(c.file));
		Common::Array<Common::ZipEntry> read;
		Common::String why;
		EXPECT_FALSE(Common::readZipDirectory(*in, read, why));
		EXPECT_TRUE(why.contains(c.named)) << why.c_str();
		Common::ScopedPtr<Common::Archive> a(Common::makeZipArchive(streamOf(c.file)));
		EXPECT_FALSE(a);
	}
	// All three naming the first, as a file small for what it unpacks to.
	Bytes all = naming(1, 0, 0);
	memcpy(&all[entryAt(2) + 10], &zip[entryAt(0) + 10], 16);
	WRITE_LE_UINT32(&all[entryAt(2) + 42], entries[0].localHeaderOffset);
	EXPECT_FALSE(Common::makeZipArchive(streamOf(all)));

	// A local header whose name runs the data over the next member reads nothing of it.
	Bytes longName = zip;
	// Byte 26 of the local header is the name's length. Claiming 25 instead of 5 moves the start
	// of the data 20 bytes on, into the header of c.txt. The directory is untouched, so the
	// archive opens and the fault shows when b.txt is read.
	WRITE_LE_UINT16(&longName[entries[1].localHeaderOffset + 26], 5 + 20);
	Common::ScopedPtr<Common::Archive> a(Common::makeZipArchive(streamOf(longName)));
	ASSERT_TRUE(a);
	EXPECT_EQ(a->createReadStreamForMember("b.txt"), nullptr);
	EXPECT_EQ(readAll(a->createReadStreamForMember("a.txt")), toString(text));
	EXPECT_EQ(readAll(a->createReadStreamForMember("c.txt")), "sea");
}

TEST(Zip, TruncatedAndRandomFilesAreRefusedOrFailPerMember) {
	Bytes zip = writeZip(sampleMembers());
	std::vector<Bytes> inputs;
	for (size_t n = 0; n < zip.size(); n++)
		inputs.push_back(Bytes(zip.begin(), zip.begin() + n));
	for (uint32 seed = 0; seed < 40; seed++) {
		Bytes noise = sampleNoise(200 + seed * 13, seed);
		// Random bytes, and random bytes that end in an end-of-directory record.
		inputs.push_back(noise);
		Bytes tail = noise;
		// A well-formed end record claiming 3 entries in a 200-byte directory at offset `seed`.
		// The noise is 200 + 13 * seed bytes long, so that range always lies inside it and the
		// reader goes on to parse random bytes as entries.
		const byte eocd[] = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 3, 0, 3, 0, 200, 0, 0, 0, (byte)seed, 0, 0, 0, 0, 0};
		tail.insert(tail.end(), eocd, eocd + sizeof(eocd));
		inputs.push_back(tail);
	}
	// Damaged bytes in the directory.
	for (size_t i = zip.size() - 200; i < zip.size(); i += 3) {
		// The last 200 bytes are the 22-byte end record and the tail of the directory, as six
		// entries take at least 6 * 46 = 276 bytes. XOR with a nonzero value guarantees a changed
		// byte.
		Bytes b = zip;
		b[i] ^= 0xA7;
		inputs.push_back(b);
	}
	// Opening may fail and so may any member; nothing is expected of the contents. The loop checks
	// that listing and reading whatever was accepted gets through without a crash.
	for (const Bytes &in : inputs) {
		Common::ScopedPtr<Common::Archive> a(Common::makeZipArchive(streamOf(in)));
		if (!a)
			continue;
		Common::ArchiveMemberList list;
		a->listMembers(list);
		for (const auto &m : list)
			Common::ScopedPtr<Common::SeekableReadStream> read(m->createReadStream());
	}
	// Cut before the end record: nothing to open.
	EXPECT_EQ(Common::makeZipArchive(streamOf(Bytes(zip.begin(), zip.end() - 1))), nullptr);
	// The cast picks the stream overload, as makeZipArchive also takes a path or a node.
	EXPECT_EQ(Common::makeZipArchive(static_cast<Common::SeekableReadStream *>(nullptr)), nullptr);
}

} // End of anonymous namespace
