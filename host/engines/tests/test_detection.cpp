#include "testing/testing.h"
#include "testing/failing_reads.h"

#include "engines/advancedDetector.h"
#include "engines/engine.h"
#include "common/config-manager.h"
#include "common/fs-directory.h"
#include "common/ptr.h"
#include "common/gui-options.h"
#include "common/macresman.h"
#include "common/memstream.h"
#include "common/language.h"
#include "common/platform.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// File contents used by the table: "main.dat" is 6000 bytes of a counting pattern, so the MD5 of
// its first 5000 bytes differs from the MD5 of the whole file.
Common::Array<byte> mainDat() {
	Common::Array<byte> b(6000);
	for (uint32 i = 0; i < b.size(); i++)
		b[i] = (byte)(i * 7);
	return b;
}

Common::String md5Of(const Common::Array<byte> &b, uint32 n) {
	return computeMD5(b.data(), MIN<uint32>(n, b.size()));
}

class TableDetection : public AdvancedMetaEngineDetection {
public:
	TableDetection(const ADGameDescription *table, const PlainGameDescriptor *games) : AdvancedMetaEngineDetection(table, sizeof(ADGameDescription), games) {}
	const char *getName() const override { return "tabletest"; }
	const char *getEngineName() const override { return "Table test"; }
	const char *getOriginalCopyright() const override { return ""; }
	void setScan(uint depth, const char *const *globs) {
		_maxScanDepth = depth;
		_directoryGlobs = globs;
	}
};

TEST(Detection, MD5OfKnownVectors) {
	EXPECT_EQ(computeMD5("", 0), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_EQ(computeMD5("abc", 3), "900150983cd24fb0d6963f7d28e17f72");
	const char *longText = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
	EXPECT_EQ(computeMD5(longText, 80), "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(Detection, MatchesByNameSizeAndMD5OfTheFirst5000Bytes) {
	Common::Array<byte> data = mainDat();
	Common::String head = md5Of(data, 5000);
	Common::String whole = md5Of(data, 6000);
	static const PlainGameDescriptor games[] = { { "alpha", "Alpha Game" }, { "beta", "Beta Game" }, { nullptr, nullptr } };

	struct Case {
		const char *what;
		const char *fileName;  // name the file gets on disk
		const char *md5;       // checksum the table asks for (null: any)
		int64 size;            // size the table asks for
		bool withExtraFile;    // the disk also holds "extra.bin", which the two-file row needs
		const char *expectGame; // null: no match
		const char *expectDescription;
	};
	const Case cases[] = {
		{ "name ignoring case", "MAIN.DAT", nullptr, AD_NO_SIZE, false, "alpha", "Alpha Game" },
		{ "size matches", "main.dat", nullptr, 6000, false, "alpha", "Alpha Game" },
		{ "size differs", "main.dat", nullptr, 5999, false, nullptr, nullptr },
		{ "MD5 of the first 5000 bytes", "Main.Dat", head.c_str(), 6000, false, "alpha", "Alpha Game" },
		{ "MD5 of the whole file is not the rule", "main.dat", whole.c_str(), AD_NO_SIZE, false, nullptr, nullptr },
		{ "MD5 in capitals", "main.dat", "", AD_NO_SIZE, false, "alpha", "Alpha Game" },
		{ "missing file", "other.dat", nullptr, AD_NO_SIZE, false, nullptr, nullptr },
		{ "the row with more files wins", "main.dat", nullptr, AD_NO_SIZE, true, "beta", "Beta Game (Deluxe)" },
	};
	Common::String upperHead = head;
	upperHead.toUppercase();
	for (const Case &c : cases) {
		Testing::TestHost host;
		ASSERT_TRUE(host.writeGameFile(c.fileName, data.data(), data.size()));
		if (c.withExtraFile) {
			ASSERT_TRUE(host.writeGameFile("extra.bin", "x"));
		}
		const char *md5 = (c.md5 && !*c.md5) ? upperHead.c_str() : c.md5;
		ADGameDescription table[] = {
			{ "alpha", "", AD_ENTRY1s("main.dat", md5, c.size), Common::UNK_LANG, Common::kPlatformUnknown, ADGF_NO_FLAGS, GUIO_NONE },
			{ "beta", "Deluxe", AD_ENTRY2s("main.dat", nullptr, AD_NO_SIZE, "EXTRA.BIN", nullptr, 1), Common::UNK_LANG,
			  Common::kPlatformUnknown, ADGF_DEMO, GUIO_NONE },
			AD_TABLE_END_MARKER
		};
		TableDetection detection(table, games);
		DetectedGames found = detection.detectGames(host.gameDir());
		if (!c.expectGame) {
			EXPECT_TRUE(found.empty()) << c.what;
			continue;
		}
		ASSERT_EQ(found.size(), 1u) << c.what;
		EXPECT_EQ(found[0].gameId, c.expectGame) << c.what;
		EXPECT_EQ(found[0].description, c.expectDescription) << c.what;
		EXPECT_EQ(found[0].engineId, "tabletest") << c.what;
		EXPECT_EQ(found[0].path, host.gameDir()) << c.what;
	}
}

TEST(Detection, SearchesTheNamedSubfoldersToTheirDepth) {
	static const PlainGameDescriptor games[] = { { "gamma", "Gamma" }, { nullptr, nullptr } };
	static const ADGameDescription table[] = {
		{ "gamma", "", AD_ENTRY1("deep.dat", nullptr), Common::UNK_LANG, Common::kPlatformUnknown, ADGF_NO_FLAGS, GUIO_NONE },
		AD_TABLE_END_MARKER
	};
	static const char *const globs[] = { "data", "m0#", nullptr };
	struct Case {
		const char *where;
		uint depth;
		bool found;
	};
	const Case cases[] = {
		{ "deep.dat", 1, true },
		{ "DATA/deep.dat", 1, false },  // depth 1: only the folder itself
		{ "DATA/deep.dat", 2, true },
		{ "m01/deep.dat", 2, true },
		{ "other/deep.dat", 3, false },
		{ "data/m02/deep.dat", 2, false },
		{ "data/m02/deep.dat", 3, true },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		ASSERT_TRUE(host.writeGameFile(c.where, "d"));
		TableDetection detection(table, games);
		detection.setScan(c.depth, globs);
		EXPECT_EQ(detection.detectGames(host.gameDir()).size(), c.found ? 1u : 0u) << c.where << " at depth " << c.depth;
	}
}

// The folders detection cannot list (ones the player may not read) are given back, each with the
// system's reason: the folder searched, and a folder inside it where the game's data is looked
// for; one it does not look into is not named. The superuser reads every folder: the listing is
// made as another user then.
TEST(Detection, AFolderThatCannotBeListedIsNamed) {
	static const PlainGameDescriptor games[] = { { "gamma", "Gamma" }, { nullptr, nullptr } };
	static const ADGameDescription table[] = {
		{ "gamma", "", AD_ENTRY1("deep.dat", nullptr), Common::UNK_LANG, Common::kPlatformUnknown, ADGF_NO_FLAGS, GUIO_NONE },
		AD_TABLE_END_MARKER
	};
	static const char *const globs[] = { "data", nullptr };
	for (const char *locked : { "", "DATA", "other" }) {
		SCOPED_TRACE(*locked ? locked : "the folder searched");
		Testing::TestHost host;
		ASSERT_EQ(0, chmod(host.rootDir().c_str(), 0755));
		ASSERT_TRUE(host.writeGameFile("DATA/deep.dat", "d"));
		ASSERT_TRUE(host.writeGameFile("other/deep.dat", "d"));
		const Common::String folder = host.gameDir() + (*locked ? "/" : "") + locked;
		ASSERT_EQ(0, chmod(folder.c_str(), 0));
		TableDetection detection(table, games);
		detection.setScan(2, globs);
		Common::StringArray unreadable;
		const bool asAnother = geteuid() == 0;
		ASSERT_TRUE(!asAnother || seteuid(65534) == 0);
		const AdvancedMetaEngineDetection::FileMap files = detection.collectFiles(host.gameDir(), &unreadable);
		ASSERT_TRUE(!asAnother || seteuid(0) == 0);
		chmod(folder.c_str(), 0755);
		if (Common::String(locked) == "other") {
			EXPECT_TRUE(unreadable.empty());
			EXPECT_TRUE(files.contains("DATA/deep.dat"));
		} else {
			EXPECT_EQ(unreadable, Common::StringArray(1, folder + " (" + strerror(EACCES) + ")"));
			EXPECT_TRUE(files.empty());
		}
	}
}

// Detection finds a game only by files the game can open when it runs (through its folder
// archive): not by a link to a file outside the folder nor a link that loops, and a link to the
// folder itself is not searched again and again.
TEST(Detection, SeesOnlyTheFilesTheGameOpens) {
	static const PlainGameDescriptor games[] = { { "gamma", "Gamma" }, { nullptr, nullptr } };
	static const ADGameDescription table[] = {
		{ "gamma", "", AD_ENTRY1s("deep.dat", nullptr, 1), Common::UNK_LANG, Common::kPlatformUnknown, ADGF_NO_FLAGS, GUIO_NONE },
		AD_TABLE_END_MARKER
	};
	static const char *const globs[] = { "data", nullptr };
	struct Case {
		const char *what;
		const char *linkName;  // a link made in the game folder
		const char *linkTarget;  // relative to the link's folder
		bool withFile;  // deep.dat itself in the game folder
		bool found;
	};
	const Case cases[] = {
		{ "a link to a file inside", "deep.dat", "data/other.bin", false, true },
		{ "a link to a file outside", "deep.dat", "../outside.bin", false, false },
		{ "a link to a file outside, in a subfolder", "data/deep.dat", "../../outside.bin", false, false },
		{ "a link that loops", "deep.dat", "deep.dat", false, false },
		{ "a folder linked to the folder itself", "data/data", "..", true, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		ASSERT_TRUE(host.writeGameFile("data/other.bin", "d"));
		if (c.withFile) {
			ASSERT_TRUE(host.writeGameFile("deep.dat", "d"));
		}
		FILE *outside = fopen((host.rootDir() + "/outside.bin").c_str(), "wb");
		ASSERT_TRUE(outside && fputs("d", outside) >= 0 && fclose(outside) == 0);
		const Common::String link = host.gameDir() + "/" + c.linkName;
		ASSERT_EQ(0, symlink(c.linkTarget, link.c_str()));
		TableDetection detection(table, games);
		detection.setScan(8, globs);
		EXPECT_EQ(detection.detectGames(host.gameDir()).size(), c.found ? 1u : 0u);
		// What the game opens when it runs.
		Common::FSDirectory folder(Common::FSNode(Common::Path(host.gameDir())), 8);
		Common::ScopedPtr<Common::SeekableReadStream> opened(folder.createReadStreamForMember(Common::Path("deep.dat")));
		Common::ScopedPtr<Common::SeekableReadStream> openedBelow(folder.createReadStreamForMember(Common::Path("data/deep.dat")));
		EXPECT_EQ(opened || openedBelow, c.found);
	}
}

// A folder copied from a disc or merged by hand: detection and the folder archive the game reads
// through see the same file under each name. A disc copy's name is the plain one; of files whose
// names differ only in case the one with bytes wins over an empty one, then the first in byte
// order, and the first time it is opened a warning names every other file of other bytes. The
// files of a row whose size or checksum differs are named.
TEST(Detection, DiscCopiesAndCaseTwinsAreTheFileTheGameReads) {
	static const PlainGameDescriptor games[] = { { "gamma", "Gamma" }, { nullptr, nullptr } };
	const Common::String good = computeMD5("good", 4);
	const ADGameDescription table[] = {
		{ "gamma", "", AD_ENTRY2s("main.dat", good.c_str(), 4, "Mdir", nullptr, AD_NO_SIZE), Common::UNK_LANG,
		  Common::kPlatformUnknown, ADGF_NO_FLAGS, GUIO_NONE },
		AD_TABLE_END_MARKER
	};
	struct Case {
		const char *what;
		std::vector<std::pair<const char *, const char *>> files;  // beside "Mdir"
		bool found;
		const char *read;  // what main.dat reads as
		const char *warnedOf;  // the file a warning names beside the one read (null: none)
		const char *unknown;  // the files unknownEditionFiles names, joined by ','
	};
	const Case cases[] = {
		{ "a disc copy's version suffix", { { "MAIN.DAT;1", "good" } }, true, "good", nullptr, "" },
		{ "a plain name before a disc copy's", { { "main.dat", "good" }, { "MAIN.DAT;1", "gone" } }, true, "good", "MAIN.DAT;1", "" },
		{ "an empty twin first in byte order", { { "MAIN.DAT", "" }, { "main.dat", "good" } }, true, "good", "MAIN.DAT", "" },
		{ "an empty twin after", { { "MAIN.DAT", "good" }, { "main.dat", "" } }, true, "good", "main.dat", "" },
		{ "a twin of the same bytes", { { "MAIN.DAT", "good" }, { "main.dat", "good" } }, true, "good", nullptr, "" },
		{ "a twin of other bytes", { { "MAIN.DAT", "baad" }, { "main.dat", "good" } }, false, "baad", "main.dat", "MAIN.DAT" },
		{ "an empty file alone", { { "main.dat", "" } }, false, "", nullptr, "main.dat" },
		{ "a longer file", { { "Main.Dat", "good and more" } }, false, "good and more", nullptr, "Main.Dat" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		ASSERT_TRUE(host.writeGameFile("MDIR.;1", "m"));
		for (const auto &f : c.files)
			ASSERT_TRUE(host.writeGameFile(f.first, f.second));
		TableDetection detection(table, games);
		EXPECT_EQ(detection.detectGames(host.gameDir()).size(), c.found ? 1u : 0u);
		Common::String unknown;
		for (const Common::String &name : detection.unknownEditionFiles(detection.collectFiles(host.gameDir())))
			unknown += (unknown.empty() ? "" : ",") + name;
		EXPECT_EQ(unknown, c.unknown);

		Common::FSDirectory folder(Common::FSNode(Common::Path(host.gameDir())));
		Common::StringArray listed;
		ASSERT_TRUE(folder.getChildren(Common::Path(), listed, Common::FSNode::kListFilesOnly));
		EXPECT_TRUE(std::find(listed.begin(), listed.end(), "MDIR") != listed.end());
		EXPECT_TRUE(folder.hasFile(Common::Path("mdir")));
		for (int time = 0; time < 2; time++) {
			Testing::WarningLog warnings;
			Common::ScopedPtr<Common::SeekableReadStream> s(folder.createReadStreamForMember(Common::Path("main.dat")));
			ASSERT_TRUE(s);
			EXPECT_EQ(s->readString(0, (uint32)s->size()), c.read);
			const bool told = warnings.messages.size() == 1 &&
			                  warnings.messages[0].contains(host.gameDir() + "/" + (c.warnedOf ? c.warnedOf : "")) &&
			                  warnings.messages[0].contains("hold different bytes");
			EXPECT_EQ(told, c.warnedOf && time == 0) << (warnings.messages.empty() ? "" : warnings.messages[0].c_str());
			EXPECT_EQ(warnings.messages.size(), c.warnedOf && time == 0 ? 1u : 0u);
		}
	}
}

// A file detection or the folder archive only looks at (is a ".bin" file a Macintosh file, do
// two copies of one name hold the same bytes) whose reads the system fails is warned of by name,
// and the game is found and read as without it; the failure of a file the game reads ends it.
TEST(Detection, AFileOnlyLookedAtThatCannotBeReadIsWarnedOf) {
	static const PlainGameDescriptor games[] = { { "gamma", "Gamma" }, { nullptr, nullptr } };
	const Common::String good = computeMD5("good", 4);
	const ADGameDescription table[] = {
		{ "gamma", "", AD_ENTRY1s("main.dat", good.c_str(), 4), Common::UNK_LANG, Common::kPlatformUnknown, ADGF_NO_FLAGS,
		  GUIO_NONE },
		AD_TABLE_END_MARKER
	};
	const struct {
		const char *failing;  // the file whose reads fail, beside MAIN.DAT
		bool ends;  // the failure ends the game (the file read)
	} cases[] = {
		{ "track01.bin", false },
		{ "main.dat", false },
		{ "MAIN.DAT", true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.failing);
		Testing::TestHost host;
		ASSERT_TRUE(host.writeGameFile("MAIN.DAT", "good"));
		ASSERT_TRUE(host.writeGameFile(c.failing, "good"));
		Testing::FailingReads failing(Common::String("/") + c.failing, 0);
		Testing::WarningLog warnings;
		bool ended = false;
		try {
			TableDetection detection(table, games);
			EXPECT_EQ(detection.detectGames(host.gameDir()).size(), c.ends ? 0u : 1u);
			Common::FSDirectory folder(Common::FSNode(Common::Path(host.gameDir())));
			Common::ScopedPtr<Common::SeekableReadStream> s(folder.createReadStreamForMember(Common::Path("main.dat")));
			ASSERT_TRUE(s);
			EXPECT_EQ(s->readString(0, (uint32)s->size()), "good");
		} catch (const Common::FatalError &e) {
			ended = true;
			Common::String told(e.what());
			told.toLowercase();
			EXPECT_TRUE(told.contains("main.dat") && told.contains("cannot be read")) << e.what();
		}
		EXPECT_EQ(ended, c.ends);
		if (!c.ends) {
			bool named = false;
			for (const Common::String &m : warnings.messages)
				named = named || (m.contains(host.gameDir() + "/" + c.failing) && m.contains("cannot be read"));
			EXPECT_TRUE(named);
		}
	}
}

// A Macintosh file kept in MacBinary form under its name with ".bin", as the host's Mac file
// reader opens it, is found by its name; a plain file of that name is not.
TEST(Detection, AMacBinaryFileNamedWithBinIsFoundByItsName) {
	static const PlainGameDescriptor games[] = { { "gamma", "Gamma" }, { nullptr, nullptr } };
	static const ADGameDescription table[] = {
		{ "gamma", "", AD_ENTRY1("Gamma Data", nullptr), Common::UNK_LANG, Common::kPlatformMacintosh, ADGF_NO_FLAGS, GUIO_NONE },
		AD_TABLE_END_MARKER
	};
	Common::MemoryWriteStreamDynamic macBinary(DisposeAfterUse::YES);
	const byte fork[] = { 1, 2, 3 };
	ASSERT_TRUE(Common::MacResManager::writeMacBinary(macBinary, fork, sizeof(fork), nullptr, 0, "Gamma Data", MKTAG('A', 'P', 'P', 'L'), 0));
	const Common::String wrapped((const char *)macBinary.getData(), macBinary.size());
	const struct {
		const char *name;
		bool macBinary;
		bool found;
	} cases[] = {
		{ "Gamma Data.bin", true, true },
		{ "GAMMA DATA.BIN", true, true },
		{ "Gamma Data.bin", false, false },
		{ "Gamma Data.bin;1", true, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		ASSERT_TRUE(host.writeGameFile(c.name, c.macBinary ? wrapped : Common::String("plain bytes of the file")));
		TableDetection detection(table, games);
		EXPECT_EQ(detection.detectGames(host.gameDir()).size(), c.found ? 1u : 0u);
		// Every reader of the folder sees what detection sees: the file of that name is the data
		// fork, listed and opened alike, also when it is made after the folder is first read;
		// the Mac file reader still opens the whole MacBinary file.
		for (const bool madeAfter : { false, true }) {
			SCOPED_TRACE(madeAfter ? "made after the folder is read" : "there before");
			Common::FSDirectory folder(Common::FSNode(Common::Path(host.gameDir())), 2);
			const Common::Path name(madeAfter ? "later/gamma data" : "gamma data");
			if (madeAfter) {
				EXPECT_FALSE(folder.hasFile(Common::Path("absent")));
				ASSERT_TRUE(host.writeGameFile(Common::String("later/") + c.name, c.macBinary ? wrapped : Common::String("plain")));
			} else {
				Common::StringArray listed;
				ASSERT_TRUE(folder.getChildren(Common::Path(), listed, Common::FSNode::kListFilesOnly));
				bool seen = false;
				for (const Common::String &n : listed)
					seen = seen || n.equalsIgnoreCase("gamma data");
				EXPECT_EQ(seen, c.found);
				EXPECT_EQ(folder.hasFile(Common::Path(c.name)), true) << "the MacBinary file itself stays";
			}
			EXPECT_EQ(folder.hasFile(name), c.found);
			Common::ScopedPtr<Common::SeekableReadStream> s(folder.createReadStreamForMember(name));
			ASSERT_EQ((bool)s, c.found);
			if (s) {
				EXPECT_EQ(s->readString(0, (uint32)s->size()), Common::String((const char *)fork, sizeof(fork)));
			}
			Common::MacResManager mac;
			EXPECT_EQ(mac.open(name, folder), c.found);
			if (c.found) {
				EXPECT_EQ(mac.getFileType(), MKTAG('A', 'P', 'P', 'L'));
			}
		}
	}
}

// Of files whose names differ only in case, detection and the folder archive read the same one:
// one the game can read before one it cannot (a pipe, a file it may not read).
TEST(Detection, CaseTwinsTheGameCannotReadAreLeftForTheOneItCan) {
	static const PlainGameDescriptor games[] = { { "gamma", "Gamma" }, { nullptr, nullptr } };
	const Common::String good = computeMD5("good", 4);
	const ADGameDescription table[] = {
		{ "gamma", "", AD_ENTRY1s("main.dat", good.c_str(), 4), Common::UNK_LANG, Common::kPlatformUnknown, ADGF_NO_FLAGS,
		  GUIO_NONE },
		AD_TABLE_END_MARKER
	};
	for (const bool pipe : { true, false }) {
		SCOPED_TRACE(pipe ? "a pipe" : "a file that may not be read");
		if (!pipe && geteuid() == 0)
			continue;  // every file may be read by the superuser
		Testing::TestHost host;
		ASSERT_TRUE(host.writeGameFile("main.dat", "good"));
		const Common::String twin = host.gameDir() + "/MAIN.DAT";
		if (pipe) {
			ASSERT_EQ(0, mkfifo(twin.c_str(), 0644));
		} else {
			ASSERT_TRUE(host.writeGameFile("MAIN.DAT", "baad"));
			ASSERT_EQ(0, chmod(twin.c_str(), 0));
		}
		TableDetection detection(table, games);
		EXPECT_EQ(detection.detectGames(host.gameDir()).size(), 1u);
		Common::FSDirectory folder(Common::FSNode(Common::Path(host.gameDir())));
		Testing::WarningLog warnings;
		Common::ScopedPtr<Common::SeekableReadStream> s(folder.createReadStreamForMember(Common::Path("main.dat")));
		ASSERT_TRUE(s);
		EXPECT_EQ(s->readString(0, (uint32)s->size()), "good");
		ASSERT_EQ(warnings.messages.size(), 1u);
		EXPECT_TRUE(warnings.messages[0].contains(twin) && warnings.messages[0].contains("no file that can be read")) << warnings.messages[0].c_str();
		Common::ScopedPtr<Common::SeekableReadStream> onDisk(Common::FSNode(Common::Path(host.gameDir())).findChildIgnoringCase("main.dat").createReadStream());
		ASSERT_TRUE(onDisk);
		EXPECT_EQ(onDisk->readString(0, (uint32)onDisk->size()), "good");
	}
}

// A file whose checksum cannot be read is told as one that cannot be read, with the system's
// reason, not as a file of an edition the table does not know; it is read once, however many
// descriptions name it.
TEST(Detection, AFileWhoseChecksumCannotBeReadIsToldSo) {
	static const PlainGameDescriptor games[] = { { "gamma", "Gamma" }, { nullptr, nullptr } };
	const Common::String good = computeMD5("good", 4), other = computeMD5("baad", 4);
	const ADGameDescription table[] = {
		{ "gamma", "", AD_ENTRY1s("main.dat", good.c_str(), 4), Common::UNK_LANG, Common::kPlatformUnknown, ADGF_NO_FLAGS, GUIO_NONE },
		{ "gamma", "Other", AD_ENTRY1s("main.dat", other.c_str(), 4), Common::UNK_LANG, Common::kPlatformUnknown,
		  ADGF_NO_FLAGS, GUIO_NONE },
		AD_TABLE_END_MARKER
	};
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("Main.Dat", "good"));
	Testing::FailingReads failing("/Main.Dat", 0);
	TableDetection detection(table, games);
	const AdvancedMetaEngineDetection::FileMap files = detection.collectFiles(host.gameDir());
	EXPECT_TRUE(detection.detectGamesFromFiles(files, host.gameDir()).empty());
	Common::StringArray unreadable;
	EXPECT_TRUE(detection.unknownEditionFiles(files, &unreadable).empty());
	ASSERT_EQ(unreadable.size(), 1u);
	EXPECT_EQ(unreadable[0], Common::String("Main.Dat (") + strerror(EIO) + ")");
	EXPECT_EQ(failing.failures(), 1);
}

} // End of anonymous namespace

namespace {

// An engine-specific record that begins with the host's description.
struct VersionedDescription {
	ADGameDescription desc;
	int32 version;
};

class RecordingEngine : public Engine {
public:
	RecordingEngine(int32 version) : Engine(nullptr), _version(version) {}
	Common::Error run() override { return Common::kNoError; }
	int32 _version;
};

class VersionedMetaEngine : public AdvancedMetaEngine<VersionedDescription> {
public:
	const char *getName() const override { return "versioned"; }
	Common::Error createInstance(OSystem *, Engine **engine, const VersionedDescription *desc) const override {
		if (desc->version < 0)
			return Common::kUnsupportedGameidError;
		*engine = new RecordingEngine(desc->version);
		return Common::kNoError;
	}
};

// The game started is known to its engine by the keys of its domain a launcher writes: a Spanish
// DOS edition with the fourth game option reads so, the player's own language stays, nothing of
// it reaches the file, and what the description leaves unknown is not set.
TEST(Detection, TheEditionStartedIsReadFromTheGamesDomain) {
	Testing::TestHost host("edition");
	static const ADGameDescription spanish = { "g", "", AD_ENTRY1("v.dat", nullptr), Common::ES_ESP, Common::kPlatformDOS,
	                                           ADGF_NO_FLAGS, GUIO1(GUIO_GAMEOPTIONS4) };
	setDescriptionSettings("edition", spanish);
	EXPECT_EQ(Common::parsePlatform(ConfMan.get("platform", "edition")), Common::kPlatformDOS);
	EXPECT_EQ(Common::parseLanguage(ConfMan.get("language", "edition")), Common::ES_ESP);
	EXPECT_TRUE(Common::checkGameGUIOption(GUIO_GAMEOPTIONS4, Common::parseGameGUIOptions(ConfMan.get("guioptions", "edition"))));
	EXPECT_EQ(Common::parsePlatform(ConfMan.get("platform")), Common::kPlatformDOS) << "as the running game reads it";
	ASSERT_TRUE(ConfMan.flushToDisk());
	const Common::String written = Testing::readTextFile(host.configFile());
	for (const char *key : { "platform", "language", "guioptions" })
		EXPECT_FALSE(written.contains(key)) << key << " in\n" << written.c_str();

	ConfMan.addGameDomain("mine");
	ConfMan.set("language", "de", "mine");
	static const ADGameDescription unknown = { "g", "", AD_ENTRY1("v.dat", nullptr), Common::UNK_LANG, Common::kPlatformUnknown,
	                                           ADGF_NO_FLAGS, GUIO_NONE };
	setDescriptionSettings("mine", spanish);
	EXPECT_EQ(ConfMan.get("language", "mine"), "de");
	setDescriptionSettings("none", unknown);
	for (const char *key : { "platform", "language", "guioptions" })
		EXPECT_FALSE(ConfMan.hasKey(key, "none")) << key;
}

TEST(MetaEngineInterface, UntypedCreateInstanceHandsTheWholeRecordOn) {
	static const VersionedDescription table[] = {
		{ { "v7", "", AD_ENTRY1("v.dat", nullptr), Common::UNK_LANG, Common::kPlatformUnknown, ADGF_NO_FLAGS, GUIO_NONE }, 7 },
		{ { "bad", "", AD_ENTRY1("v.dat", nullptr), Common::UNK_LANG, Common::kPlatformUnknown, ADGF_NO_FLAGS, GUIO_NONE }, -1 },
	};
	VersionedMetaEngine meta;
	const MetaEngine &base = meta;
	Engine *engine = nullptr;
	ASSERT_EQ(base.createInstance(nullptr, &engine, &table[0].desc).getCode(), Common::kNoError);
	Common::ScopedPtr<Engine> made(engine);
	ASSERT_TRUE(made);
	EXPECT_EQ(static_cast<RecordingEngine *>(made.get())->_version, 7);
	made.reset();
	engine = nullptr;
	EXPECT_EQ(base.createInstance(nullptr, &engine, &table[1].desc).getCode(), Common::kUnsupportedGameidError);
	EXPECT_EQ(engine, nullptr);

	// Host defaults of the meta engine.
	EXPECT_EQ(meta.getMaximumSaveSlot(), 99);
	EXPECT_EQ(meta.getAutosaveSlot(), 0);
	EXPECT_EQ(meta.getSavegameFile(5, "game"), "game.005");
	EXPECT_EQ(meta.getSavegameFilePattern("game"), "game.###");
	EXPECT_EQ(meta.getAdvancedExtraGuiOptions(), nullptr);
	for (int f = kSupportsListSaves; f <= kSavesUseExtendedFormat; f++) {
		EXPECT_FALSE(meta.hasFeature((MetaEngineFeature)f)) << f;
		bool expected = f != kSupportsLoadingDuringStartup && f != kSimpleSavesNames;
		EXPECT_EQ(meta.checkExtendedSaves((MetaEngineFeature)f), expected) << f;
	}
}

TEST(MetaEngineInterface, ExtraOptionRowsAreFlagLabelTooltipKeyDefaultGroupLeader) {
	static const ADExtraGuiOptionsMap options[] = {
		{ GUIO_GAMEOPTIONS1, { "Enable gore", "Shows blood", "gore", true, 0, 0 } },
		{ GUIO_GAMEOPTIONS2, { "Original menus", "Uses the game's menus", "original_menus", false, 1, 1 } },
		{ GUIO_GAMEOPTIONS4, { "Fast", "", "fast", false, 1, 0 } },
		AD_EXTRA_GUI_OPTIONS_TERMINATOR
	};
	EXPECT_STREQ(options[1].option.label, "Original menus");
	EXPECT_STREQ(options[1].option.tooltip, "Uses the game's menus");
	EXPECT_STREQ(options[1].option.configOption, "original_menus");
	EXPECT_FALSE(options[1].option.defaultState);
	EXPECT_EQ(options[1].option.groupId, 1);
	EXPECT_EQ(options[1].option.groupLeaderId, 1);
	EXPECT_EQ(GUIO_GAMEOPTIONS4[0], '\xDF');
	EXPECT_EQ(GUIO_GAMEOPTIONS4[1], '\x83');

	struct Case {
		const char *guiOptions;
		Common::Array<Common::String> keys;
	};
	const Case cases[] = {
		{ nullptr, { "gore", "original_menus", "fast" } },
		{ "", {} },
		{ GUIO_GAMEOPTIONS2, { "original_menus" } },
		{ GUIO_GAMEOPTIONS4 GUIO_GAMEOPTIONS1, { "gore", "fast" } },
	};
	for (const Case &c : cases) {
		ExtraGuiOptions got = getExtraGuiOptions(options, c.guiOptions);
		Common::Array<Common::String> keys;
		for (const ExtraGuiOption &o : got)
			keys.push_back(o.configOption);
		EXPECT_EQ(keys, c.keys) << (c.guiOptions ? Common::toPrintable(c.guiOptions).c_str() : "(all)");
	}
	EXPECT_TRUE(getExtraGuiOptions(nullptr, nullptr).empty());
}

} // End of anonymous namespace
