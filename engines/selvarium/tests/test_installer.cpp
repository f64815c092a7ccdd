/*
 * Builds installer executables in memory and checks what the engine makes of them: which files can
 * be found, what their contents are, and how bad input ends. Most tests open the image directly as
 * an archive, while two go through an engine's file lookup. The outcomes are kept apart: a null
 * archive for a program that isn't recognised, a fatal error for a broken install script or
 * library, and a warning plus a missing member for a bad file. The image's stream is named
 * install.exe, and the expected messages start with that name. The last test skips the installer
 * and runs the inflate-and-CRC routine on a bare stream.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "common/archive.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "testing/heap_peak.h"
#include "testing/testing.h"

#include "fixtures/archive_writers.h"
#include "fixtures/game_builder.h"
#include "fixtures/installer_writer.h"
#include "fixtures/script_writer.h"
#include "selvarium/selvarium.h"
#include "selvarium/wise.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

// A stream that owns a copy of the bytes, as an opened file would be.
Common::SeekableReadStream *streamOf(const Bytes &bytes) {
	// The stream frees this buffer with free(), so it has to come from malloc. The extra byte
	// keeps the request above zero, so empty input, as in the "empty" case, still gets a real
	// pointer.
	byte *copy = (byte *)malloc(bytes.size() + 1);
	// Empty input may have a null data pointer, which memcpy must not be given even for a length
	// of 0.
	if (bytes.size())
		memcpy(copy, bytes.data(), bytes.size());
	Common::MemoryReadStream *s = new Common::MemoryReadStream(copy, bytes.size(), DisposeAfterUse::YES);
	s->setStreamName("install.exe");
	return s;
}

// The caller owns the result, which is null when the bytes aren't accepted as an installer.
Common::Archive *archiveOf(const Bytes &file) {
	return createWISEArchive(streamOf(file));
}

Common::String memberText(const Common::Archive &archive, const char *path) {
	Common::ScopedPtr<Common::SeekableReadStream> s(archive.createReadStreamForMember(Common::Path(path, '\\')));
	return s ? s->readString(0, 1000) : Common::String("<none>");
}

// Four entries that leave two members: the %SYS% one is dropped, and the two script.lst entries
// differ only in case, so they share one name. Tests rely on the order too, as the intro must stay
// first for the damaged-member check.
const Common::Array<InstalledFile> kFiles = {
	{ "%MAINDIR%\\DATA\\INTRO.VR", bytesOf("the intro picture") },
	{ "%SYS%\\SETUP.DLL", bytesOf("not for the game") },
	{ "%maindir%\\script.lst", bytesOf("first script") },
	{ "%MAINDIR%\\SCRIPT.LST", bytesOf("second script") }, // replaces the first
};

TEST(SelvariumInstaller, TheFileLookupFindsTheInstalledFiles) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.bytes("install.exe", installerFile(kFiles));
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	// Both spellings must reach the same member, whatever the case and the separator.
	for (const char *name : { "DATA\\INTRO.VR", "data/intro.vr" }) {
		Common::ScopedPtr<Common::SeekableReadStream> s(engine->open(name));
		ASSERT_TRUE(s) << name;
		EXPECT_EQ("the intro picture", s->readString(0, 100)) << name;
	}
	EXPECT_FALSE(Common::ScopedPtr<Common::SeekableReadStream>(engine->open("SETUP.DLL")));
}

TEST(SelvariumInstaller, AnInstallerOfTheWrongSizeGivesNoArchive) {
	Testing::TestHost host;
	GameBuilder game(host);
	InstallerOptions off;
	off.totalSizeDelta = 1;
	game.bytes("install.exe", installerFile(kFiles, off));
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	// The engine still starts with a refused installer; just the lookup of its files comes back
	// empty.
	ASSERT_TRUE(engine);
	EXPECT_FALSE(Common::ScopedPtr<Common::SeekableReadStream>(engine->open("DATA\\INTRO.VR")));
	// SearchMan is global, so a refused installer must not leave an entry there under its name.
	EXPECT_FALSE(SearchMan.hasArchive("install.exe"));
}

// The script's texts and instructions are walked right with any number of languages and
// extra streams before the files.
TEST(SelvariumInstaller, MembersOfEveryLayout) {
	const struct {
		const char *what;
		uint languages;
		uint32 flags;
		bool word12, word13;
	} cases[] = {
		{ "one language", 1, 0, false, false },
		{ "three languages", 3, 0, false, false },
		{ "two languages and every extra stream", 2, 0x10 | 0x8000 | 0x20000, true, true },
		{ "the extra streams of words 10 and 13", 1, 0x8000, false, true },
	};
	for (const auto &c : cases) {
		InstallerOptions o;
		o.languages = c.languages;
		o.flags = c.flags;
		o.extraWord12 = c.word12;
		o.extraWord13 = c.word13;
		Common::ScopedPtr<Common::Archive> archive(archiveOf(installerFile(kFiles, o)));
		ASSERT_TRUE(archive) << c.what;
		Common::ArchiveMemberList members;
		EXPECT_EQ(2, archive->listMembers(members)) << c.what;
		EXPECT_EQ(2u, members.size()) << c.what;
		EXPECT_TRUE(archive->hasFile(Common::Path("data\\Intro.VR", '\\'))) << c.what;
		EXPECT_TRUE(archive->hasFile(Common::Path("DATA/INTRO.VR"))) << c.what;
		// A bare file name doesn't match a member stored under a directory.
		EXPECT_FALSE(archive->hasFile(Common::Path("INTRO.VR"))) << c.what;
		EXPECT_FALSE(archive->hasFile(Common::Path("README.TXT"))) << c.what;
		EXPECT_EQ("the intro picture", memberText(*archive, "Data\\intro.vr")) << c.what;
		EXPECT_EQ("second script", memberText(*archive, "script.lst")) << c.what;
		EXPECT_EQ("<none>", memberText(*archive, "SETUP.DLL")) << c.what;
		EXPECT_EQ('\\', archive->getPathSeparator());
		// Checked before the next line dereferences it.
		ASSERT_TRUE(archive->getMember(Common::Path("script.lst")));
		Common::ScopedPtr<Common::SeekableReadStream> viaMember(archive->getMember(Common::Path("script.lst"))->createReadStream());
		ASSERT_TRUE(viaMember) << c.what;
		EXPECT_EQ("second script", viaMember->readString(0, 100)) << c.what;
	}
}

TEST(SelvariumInstaller, OtherProgramsGiveNoArchive) {
	InstallerOptions bigger, smaller, split;
	bigger.totalSizeDelta = 1;
	smaller.totalSizeDelta = -1;
	split.splitOverlayPointer = true;
	const struct {
		const char *what;
		Bytes file;
	} cases[] = {
		{ "total size one byte over", installerFile(kFiles, bigger) },
		{ "total size one byte under", installerFile(kFiles, smaller) },
		{ "overlay pointer in two places", installerFile(kFiles, split) },
		{ "not an NE program", bytesOf("MZ and nothing more") },
		{ "empty", Bytes() },
	};
	for (const auto &c : cases)
		EXPECT_FALSE(Common::ScopedPtr<Common::Archive>(archiveOf(c.file))) << c.what;
	// A null stream, as from a file that couldn't be opened, gives null as well.
	EXPECT_FALSE(createWISEArchive(nullptr));
}

// A damaged install script ends the game naming the installer; a damaged member is warned of
// once, naming the installer and the member, and is missing.
TEST(SelvariumInstaller, DamagedScriptsAreFatalAndDamagedMembersMissing) {
	InstallerOptions shortFile, shorterFile, noLanguage, tooManyLanguages, badOpcode, unknownOpcode;
	// The count includes the opcode byte: 11 bytes are opcode 0 and 10 arguments, and 6 below
	// leave 5, the numbers the messages quote.
	shortFile.installFileBytes = 11; // 10 argument bytes, fewer than the installers' 11
	shorterFile.installFileBytes = 6; // the file's start and end would be read past them
	noLanguage.languages = 0;
	tooManyLanguages.languages = 128;
	badOpcode.trailingOpcode = 32;
	unknownOpcode.trailingOpcode = 7;
	const struct {
		const char *what;
		Bytes file;
		const char *message;
	} cases[] = {
		{ "file instruction with 10 argument bytes", installerFile(kFiles, shortFile), "install.exe: invalid opcode 0 with 10 argument bytes" },
		{ "file instruction with 5 argument bytes", installerFile(kFiles, shorterFile), "install.exe: invalid opcode 0 with 5 argument bytes" },
		{ "no language", installerFile(kFiles, noLanguage), "install.exe: invalid number of languages (0)" },
		{ "128 languages", installerFile(kFiles, tooManyLanguages), "install.exe: invalid number of languages (128)" },
		{ "opcode 32", installerFile(kFiles, badOpcode), "install.exe: invalid opcode" },
		{ "opcode without a size", installerFile(kFiles, unknownOpcode), "install.exe: invalid opcode" },
	};
	for (const auto &c : cases)
		EXPECT_TRUE(Testing::expectFatalError([&] { Common::ScopedPtr<Common::Archive> a(archiveOf(c.file)); }, c.message))
			<< c.what;

	InstallerOptions damaged;
	// The damage hits the intro, the first entry of the list. The archive still opens, and the
	// trouble shows when the member is read.
	damaged.damageFirstFile = true;
	Common::ScopedPtr<Common::Archive> archive(archiveOf(installerFile(kFiles, damaged)));
	ASSERT_TRUE(archive);
	WarningLog warnings;
	// Read twice so that the count below proves the second failure is silent.
	for (int i = 0; i < 2; i++)
		EXPECT_EQ("<none>", memberText(*archive, "DATA\\INTRO.VR"));
	ASSERT_EQ(1u, warnings.messages().size());
	EXPECT_EQ("install.exe: DATA\\INTRO.VR: CRC mismatch", warnings.messages()[0]);
	EXPECT_EQ("second script", memberText(*archive, "SCRIPT.LST"));
	Common::ScopedPtr<Common::SeekableReadStream> member(archive->createReadStreamForMember(Common::Path("SCRIPT.LST", '\\')));
	ASSERT_TRUE(member);
	EXPECT_EQ("install.exe: SCRIPT.LST", member->getStreamName());
}

// Deflate packs a run of zeros a thousand to one, so a few megabytes of installer may stand for
// gigabytes. The install script is inflated only as far as the size its header gives, the extra
// streams only to check their CRC, and the program library and each file only up to their
// limits: past those the installer is refused, naming it, and a file is missing, warned of.
TEST(SelvariumInstaller, StreamsInflateNoFurtherThanTheyMay) {
	const uint32 k32MB = 32u << 20;
	const struct {
		const char *what;
		uint32 scriptPadding, libraryPadding, extraPadding, fileBytes;
		const char *fatal;      // the fatal error, or null
		bool archive;           // an archive results
		const char *intro;      // the member's first bytes, or "<none>"
		bool warned;            // the member's trouble is warned of
		size_t peakBelow;       // the most heap the opening may take (0: not measured)
	} cases[] = {
		{ "a script packed past its size", k32MB, 0, 0, 17, nullptr, false, "", false, 4u << 20 },
		{ "extra streams of 32 MB", 0, 0, k32MB, 17, nullptr, true, "the intro picture", false, 4u << 20 },
		{ "a library at its limit", 0, kMaxInstallerLibrary - 4096, 0, 17, nullptr, true, "the intro picture", false, 0 },
		{ "a library past its limit", 0, kMaxInstallerLibrary, 0, 17, "install.exe: compressed stream inflates", false, "", false, 0 },
		{ "a file at the limit", 0, 0, 0, kMaxInstalledFile, nullptr, true, "the intro picture", false, 0 },
		{ "a file past the limit", 0, 0, 0, kMaxInstalledFile + 1, nullptr, true, "<none>", true, 0 },
	};
	// The heap is counted on the sanitizer build only.
	const bool counted = Testing::HeapPeak::available();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Bytes intro = bytesOf("the intro picture");
		// 17 is the length of the text itself, so that size adds nothing. Larger sizes append
		// zeros, where readString stops, so the text compares equal at each size.
		intro.resize(c.fileBytes, 0);
		InstallerOptions o;
		o.flags = 0x10 | 0x8000;
		o.scriptPadding = c.scriptPadding;
		o.libraryPadding = c.libraryPadding;
		o.extraPadding = c.extraPadding;
		const Bytes file = installerFile({ { "%MAINDIR%\\DATA\\INTRO.VR", intro } }, o);
		// Guards the test's premise: the image stays under 1 MB although its streams inflate to
		// far more.
		ASSERT_LT(file.size(), 1u << 20);
		Common::ScopedPtr<Common::Archive> archive;
		if (c.fatal) {
			EXPECT_TRUE(Testing::expectFatalError([&] { archive.reset(archiveOf(file)); }, c.fatal));
			continue;
		}
		// This call also opens the archive, so it runs even where the heap isn't counted.
		const size_t peak = Testing::heapPeakOf([&] { archive.reset(archiveOf(file)); });
		if (counted && c.peakBelow) {
			EXPECT_LT(peak, c.peakBelow);
		}
		ASSERT_EQ((bool)archive, c.archive);
		if (!archive)
			continue;
		// Created after the opening, so the count below covers the member's read alone.
		WarningLog warnings;
		Common::ScopedPtr<Common::SeekableReadStream> s(archive->createReadStreamForMember(Common::Path("DATA\\INTRO.VR", '\\')));
		EXPECT_EQ(s ? s->readString(0, 100) : Common::String("<none>"), c.intro);
		if (s) {
			// The text check sees just the start; this one shows that the whole member was
			// inflated, zeros included.
			EXPECT_EQ(s->size(), (int64)c.fileBytes);
		}
		ASSERT_EQ(warnings.messages().size(), c.warned ? 1u : 0u);
		if (c.warned) {
			EXPECT_EQ(warnings.messages()[0], Common::String("install.exe: DATA\\INTRO.VR: ") + kInflatedTooLarge);
		}
	}
}

TEST(SelvariumInstaller, CompressedStreamsWithTheirCrc) {
	const Bytes text = bytesOf("some bytes, some bytes, some bytes");
	const Bytes good = deflateWithCrc(text);
	Bytes badCrc = good;
	// The second byte from the end lies within the four CRC bytes, so the data still inflates and
	// the comparison alone fails.
	badCrc[badCrc.size() - 2] ^= 0x10;
	Bytes badData = good;
	// Deflate reads the low bits first: 0xFF sets the final-block bit, then gives block type 3,
	// which the format reserves.
	badData[0] = 0xFF; // a reserved block type
	const struct {
		const char *what;
		Bytes stream;
		// The compressed length handed to the routine, CRC included. "Cut" passes 5 bytes too few,
		// so the last four it covers are no longer the CRC and the data ends early. "Past the end"
		// asks for 8 more where just 2 follow.
		int64 size;
		const char *message; // null: inflates
	} cases[] = {
		{ "whole", good, (int64)good.size(), nullptr },
		{ "CRC only", good, 4, "setup.bin: compressed stream can't be shorted than 4 bytes" },
		{ "cut", good, (int64)good.size() - 5, "inflateZlibHeaderless failed" },
		{ "damaged data", badData, (int64)badData.size(), "inflateZlibHeaderless failed" },
		{ "wrong CRC", badCrc, (int64)badCrc.size(), "CRC mismatch" },
		{ "past the end of the file", good, (int64)good.size() + 8, "CRC mismatch" },
	};
	for (const auto &c : cases) {
		// Three bytes before the stream and two after it.
		Bytes file = bytesOf("abc");
		file.insert(file.end(), c.stream.begin(), c.stream.end());
		file.push_back('x');
		file.push_back('y');
		// This stream borrows the bytes without owning them, so the array must outlive it.
		Common::MemoryReadStream in(file.data(), file.size());
		in.setStreamName("setup.bin");
		in.seek(3);
		if (c.message) {
			EXPECT_TRUE(Testing::expectFatalError([&] { inflateWithCrc(in, c.size); }, c.message)) << c.what;
			continue;
		}
		EXPECT_EQ(text, inflateWithCrc(in, c.size)) << c.what;
		// Reading must stop right after the CRC, leaving the two trailing bytes unread, so that a
		// following stream could be read from there.
		EXPECT_EQ(3 + c.size, in.pos()) << c.what;
	}
}

} // End of anonymous namespace
