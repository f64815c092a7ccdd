#include "testing/testing.h"

#include "common/ptr.h"
#include "common/stream.h"

#include "fixtures/archive_writer.h"
#include "quorvaine/resource_manager.h"

#include <gtest/gtest.h>

using namespace QuorvaineFixtures;
using Quorvaine::ResourceManager;

namespace {

ArchiveMember stored(const char *name, const char *text) {
	ArchiveMember m;
	m.name = name;
	m.data = bytesOf(text);
	return m;
}

class ResourceTest : public Testing::HostFixture {
protected:
	void writeSet(int disc, const char *index, const char *data, const Common::Array<ArchiveMember> &members) {
		const ArchivePair pair = writeArchive(members);
		ASSERT_TRUE(host().writeGameFile(Common::String::format("CD%d/%s", disc, index), pair.index.data(), pair.index.size()));
		ASSERT_TRUE(host().writeGameFile(Common::String::format("CD%d/%s", disc, data), pair.data.data(), pair.data.size()));
	}

	void writeText(const char *path, const char *text) {
		ASSERT_TRUE(host().writeGameFile(path, text));
	}

	// Disc 1: set 1 and set 2 archives, a loose copy of a set-1 member and a loose file in the
	// game folder's root. Disc 2: a set-1 archive only.
	void writeTwoDiscs() {
		writeSet(1, "INDEX.001", "QUORVAN.DAT", { stored("A.TXT", "arc1"), stored("GRAPHIC\\ONLY1.TXT", "only-set1") });
		writeSet(1, "INDEX.002", "SOUND.DAT", { stored("B.TXT", "arc2") });
		writeText("CD1/A.TXT", "loose-cd1");
		writeText("ROOT.TXT", "root");
		writeSet(2, "INDEX.001", "QUORVAN.DAT", { stored("A.TXT", "arc-cd2") });
	}

	// The file's text, or "<null>" when it does not open.
	static Common::String contents(const ResourceManager &resources, const char *path) {
		Common::ScopedPtr<Common::SeekableReadStream> s(resources.openFile(path));
		if (!s)
			return "<null>";
		Common::String text;
		char c;
		while (s->read(&c, 1) == 1)
			text += c;
		return text;
	}
};

TEST(ResourcePaths, NormalisationKeepsSetPrefixes) {
	ResourceManager resources;
	struct Case {
		const char *in;
		const char *out;
	};
	const Case cases[] = {
		{ "GRAPHIC\\FONT\\TEXTFONT.CFT", "GRAPHIC/FONT/TEXTFONT.CFT" },
		{ "././DIALOGUE.IDX", "DIALOGUE.IDX" },
		{ "//DIALOGUE.IDX", "DIALOGUE.IDX" },
		{ "D:/GAME/X.BM", "GAME/X.BM" },
		{ "1:/GRAPHIC/PAL/WAIT.PAL", "1:/GRAPHIC/PAL/WAIT.PAL" },
		{ "1:///GRAPHIC/PAL/WAIT.PAL", "1:/GRAPHIC/PAL/WAIT.PAL" },
		{ "./2:\\sound\\a.wav", "2:/sound/a.wav" },
		{ "1:/", "1:/" },
		{ "", "" },
	};
	for (const Case &c : cases)
		EXPECT_STREQ(resources.normalizeResourcePath(c.in).c_str(), c.out) << c.in;
}

TEST_F(ResourceTest, LookupPrecedenceOfSetPrefixedAndPlainPaths) {
	writeTwoDiscs();
	ResourceManager resources;
	ASSERT_TRUE(resources.mountStartupArchives());

	struct Case {
		int disc;
		const char *path;
		const char *expected;
		bool hasFile;
	};
	const Case cases[] = {
		// Disc 1: loose first for plain paths, the named set first for prefixed ones.
		{ 1, "A.TXT", "loose-cd1", true },
		{ 1, "a.txt", "loose-cd1", true },
		{ 1, "1:/A.TXT", "arc1", true },
		{ 1, "B.TXT", "arc2", true },
		{ 1, "1:/B.TXT", "<null>", false },      // only set 1 is searched
		{ 1, "2:/B.TXT", "arc2", true },
		{ 1, ".\\graphic\\only1.txt", "only-set1", true },
		{ 1, "ROOT.TXT", "root", true },
		{ 1, "1:/ROOT.TXT", "root", true },      // the root fallback holds on disc 1
		{ 1, "9:/ROOT.TXT", "root", false },     // no such set: hasFile says no, openFile falls back
		{ 1, "1:/", "<null>", false },
		{ 1, "MISSING.TXT", "<null>", false },
		// Disc 2: disc 1's archives and loose copies are gone; the root serves plain paths only.
		{ 2, "A.TXT", "arc-cd2", true },
		{ 2, "1:/A.TXT", "arc-cd2", true },
		{ 2, "B.TXT", "<null>", false },
		{ 2, "ROOT.TXT", "root", true },
		{ 2, "1:/ROOT.TXT", "<null>", false },
	};
	for (const Case &c : cases) {
		if (resources.getCurrentDisc() != c.disc) {
			ASSERT_TRUE(resources.setCurrentDisc(c.disc));
		}
		EXPECT_STREQ(contents(resources, c.path).c_str(), c.expected) << "disc " << c.disc << " " << c.path;
		EXPECT_EQ(resources.hasFile(c.path), c.hasFile) << "disc " << c.disc << " " << c.path;
	}
}

TEST_F(ResourceTest, DiscSwitchingMountsAndUnmounts) {
	writeTwoDiscs();
	ResourceManager resources;
	EXPECT_EQ(resources.getCurrentDisc(), 1);
	EXPECT_FALSE(resources.getMountedDiscArchive(1, '1'));
	ASSERT_TRUE(resources.mountStartupArchives());
	EXPECT_TRUE(resources.getMountedDiscArchive(1, '1'));
	EXPECT_TRUE(resources.getMountedDiscArchive(1, '2'));
	EXPECT_FALSE(resources.getMountedDiscArchive(1, '3'));

	ASSERT_TRUE(resources.setCurrentDisc(2));
	EXPECT_EQ(resources.getCurrentDisc(), 2);
	EXPECT_FALSE(resources.getMountedDiscArchive(1, '1'));
	EXPECT_FALSE(resources.getMountedDiscArchive(1, '2'));
	EXPECT_TRUE(resources.getMountedDiscArchive(2, '1'));

	// A disc without any set is refused; the current disc and its archives stay.
	for (int disc : { 3, 0, -1 }) {
		EXPECT_FALSE(resources.setCurrentDisc(disc)) << disc;
		EXPECT_EQ(resources.getCurrentDisc(), 2) << disc;
		EXPECT_TRUE(resources.getMountedDiscArchive(2, '1')) << disc;
	}

	ASSERT_TRUE(resources.setCurrentDisc(1));
	EXPECT_FALSE(resources.getMountedDiscArchive(2, '1'));
	EXPECT_STREQ(contents(resources, "1:/A.TXT").c_str(), "arc1");

	resources.reset();
	EXPECT_FALSE(resources.getMountedDiscArchive(1, '1'));
	EXPECT_EQ(resources.getCurrentDisc(), 1);
}

TEST_F(ResourceTest, LoadFileReadsWholeFilesAndLeavesTheArrayOnFailure) {
	ArchiveMember truncated = stored("TRUNC.BIN", "abc");
	truncated.storedSize = 50; // claims more bytes than the data file holds
	writeSet(1, "INDEX.001", "QUORVAN.DAT", { stored("WHOLE.BIN", "whole file"), truncated });
	ResourceManager resources;
	ASSERT_TRUE(resources.mountStartupArchives());

	Common::Array<byte> bytes;
	ASSERT_TRUE(resources.loadFile("1:/WHOLE.BIN", bytes));
	EXPECT_EQ(bytes, bytesOf("whole file"));

	const Common::Array<byte> before = bytesOf("keep me");
	for (const char *path : { "MISSING.BIN", "TRUNC.BIN", "1:/" }) {
		bytes = before;
		EXPECT_FALSE(resources.loadFile(path, bytes)) << path;
		EXPECT_EQ(bytes, before) << path;
	}
}

// A file the game cannot find is told with what kept it from the disc's archives: the pair of its
// set missing in part or whole, or an index that is no archive, each naming the file; a member a
// whole archive lacks names that archive's index, and one it lists that its data file does not
// hold names both files. A plain path asks every set, so a set that is simply absent from the
// disc is no reason.
TEST(ResourceNotes, AFileNotFoundIsToldWithWhatKeptItFromTheArchives) {
	struct Case {
		const char *what;
		bool index, data, damagedIndex;
		const char *path;
		const char *note;
		const char *mountWarning;  // the start of the one warning at mounting, or null for none
	};
	const Case cases[] = {
		{ "no data file", true, false, false, "1:/A.TXT", " (CD1/QUORVAN.DAT is missing)",
		  "CD1/INDEX.001: its data file CD1/QUORVAN.DAT is missing" },
		{ "no index", false, true, false, "1:/A.TXT", " (CD1/INDEX.001 is missing)",
		  "CD1/QUORVAN.DAT: its index CD1/INDEX.001 is missing" },
		{ "a plain path, no data file", true, false, false, "A.TXT", " (CD1/QUORVAN.DAT is missing)",
		  "CD1/INDEX.001: its data file" },
		{ "an index of no record", true, true, true, "1:/A.TXT", " (CD1/INDEX.001 holds no archive record)",
		  "CD1/INDEX.001: the archive is not used" },
		{ "neither file", false, false, false, "1:/A.TXT", " (neither CD1/INDEX.001 nor CD1/QUORVAN.DAT is there)",
		  nullptr },
		{ "a member the archive lacks", true, true, false, "1:/NONE.TXT", " (not in CD1/INDEX.001)", nullptr },
		{ "a plain path the whole archives lack", true, true, false, "NONE.TXT", "", nullptr },
		{ "a member found", true, true, false, "1:/A.TXT", " (CD1/INDEX.001: A.TXT, stored in CD1/QUORVAN.DAT)", nullptr },
		{ "a member the data file does not hold", true, true, false, "1:/CUT.TXT",
		  " (CD1/INDEX.001 lists it, but it does not read from CD1/QUORVAN.DAT)", nullptr },
		{ "a plain path the data file does not hold", true, true, false, "CUT.TXT",
		  " (CD1/INDEX.001 lists it, but it does not read from CD1/QUORVAN.DAT)", nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		ArchiveMember cut = stored("CUT.TXT", "abc");
		cut.storedSize = 50; // more bytes than the data file holds
		const ArchivePair pair = writeArchive({ stored("A.TXT", "arc1"), cut });
		const Bytes noRecord = bytesOf("XFLE");
		const Bytes &index = c.damagedIndex ? noRecord : pair.index;
		if (c.index) {
			ASSERT_TRUE(host.writeGameFile("CD1/INDEX.001", index.data(), index.size()));
		}
		if (c.data) {
			ASSERT_TRUE(host.writeGameFile("CD1/QUORVAN.DAT", pair.data.data(), pair.data.size()));
		}
		const ArchivePair sounds = writeArchive({ stored("B.TXT", "arc2") });
		ASSERT_TRUE(host.writeGameFile("CD1/INDEX.002", sounds.index.data(), sounds.index.size()));
		ASSERT_TRUE(host.writeGameFile("CD1/SOUND.DAT", sounds.data.data(), sounds.data.size()));
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		ResourceManager resources;
		resources.mountStartupArchives();
		if (c.mountWarning) {
			ASSERT_EQ(warnings.messages.size(), 1u);
			EXPECT_TRUE(warnings.messages[0].hasPrefix(c.mountWarning)) << warnings.messages[0].c_str();
		} else {
			EXPECT_TRUE(warnings.messages.empty());
		}
		EXPECT_STREQ(resources.sourceNote(c.path).c_str(), c.note);
	}
}

} // End of anonymous namespace
