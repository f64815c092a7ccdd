/*
 * Runs the engine's configuration and file access over game folders that each test builds on a
 * fresh host. Folders and stored keys come first, then makeEngine and gameConfigInit find the
 * game, intro and language directories. iniReadGameConfig takes the settings, and
 * iniSelectGameDataPath picks the directory that readAssetFile reads from. The host is declared
 * before the engine, so it is destroyed after it.
 */
#include <gtest/gtest.h>

#include "common/archive.h"
#include "common/config-manager.h"
#include "common/fs.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"

using namespace Nibra;

namespace {

TEST(NibraConfig, TitleDirectories) {
	struct Case {
		const char *id, *gameDir, *introDir;
	};
	const Case cases[] = {
		{ "nibraland", "NIBRA1", "INTRO" }, { "pomberly", "POMBRLY", "INTRO" }, { "vix", "VIX", "TINTRO" },
		{ "trundle", "TRUNDLE", "TINTRO" }, { "quillet", "QUILLET", "QINTRO" }, { "lantic", "LANTIC", "INTRO" },
		{ "sombrin", "SOMBRIN", "INTRO" },  { "wickery", "WICKERY", "INTRO" },  { "gulvern", "GULVERN", "" },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		ASSERT_TRUE(NibraFixtures::makeGameDir(host, Common::String(c.gameDir) + "/ENGLISH"));
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, c.id);
		e->gameConfigInit();
		EXPECT_EQ(e->gamePath().toString(), c.gameDir);
		EXPECT_EQ(e->introPath().toString(), c.introDir);
		EXPECT_TRUE(e->iniReadGameConfig()) << c.id;
		EXPECT_EQ(e->getLanguageDirectory(2).toString(), "ENGLISH") << c.id;
		EXPECT_FALSE(e->multiLanguage()) << c.id;
		// Index 0 stands for the intro directory, so selecting it has to fail for a title whose
		// introDir is empty.
		EXPECT_EQ(e->iniSelectGameDataPath(0), c.introDir[0] != 0) << c.id;
	}
}

TEST(NibraConfig, LanguageDirectoryTrees) {
	struct Case {
		const char *what;
		std::initializer_list<const char *> dirs; // below the game folder
		bool folderIsGameDir;
		// Follows the names matched, not the entries filled: FINISH and FINNISH share entry 13, so
		// found is 1 while multi is true.
		bool multi;
		uint found; // language entries filled
		std::initializer_list<std::pair<uint16, const char *>> languages;
	};
	const Case cases[] = {
		{ "mixed-case names", { "VIX/english", "VIX/German", "VIX/SETLANG", "TINTRO" }, false, true, 2,
		  { { 2, "english" }, { 3, "German" } } },
		{ "lower-case game directory", { "vix/FRENCH" }, false, false, 1, { { 4, "FRENCH" } } },
		{ "both spellings of Finnish count twice, the later one wins", { "VIX/FINISH", "VIX/FINNISH" }, false, true, 1,
		  { { 13, "FINNISH" } } },
		{ "every name of the table", { "VIX/HEBREW", "VIX/ENGLISH", "VIX/GERMAN", "VIX/FRENCH", "VIX/SPANISH",
		                               "VIX/DUTCH", "VIX/PORTUGES", "VIX/ENGUK", "VIX/ITALIAN", "VIX/DANISH",
		                               "VIX/NORWEGIA", "VIX/SWEDISH", "VIX/JAPANESE", "VIX/TURKISH" },
		  false, true, 14,
		  { { 1, "HEBREW" }, { 5, "SPANISH" }, { 6, "DUTCH" }, { 7, "PORTUGES" }, { 8, "ENGUK" }, { 9, "ITALIAN" },
		    { 10, "DANISH" }, { 11, "NORWEGIA" }, { 12, "SWEDISH" }, { 14, "JAPANESE" }, { 15, "TURKISH" } } },
		{ "folder added at the game directory itself", { "VIX/ENGLISH", "VIX/DUTCH" }, true, true, 2,
		  { { 2, "ENGLISH" }, { 6, "DUTCH" } } },
		{ "other folders are no languages", { "VIX/SETLANG", "VIX/DATA", "VIX/ENGLISH2" }, false, false, 0, {} },
		{ "no game directory", { "OTHER/ENGLISH" }, false, false, 0, {} },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		for (const char *d : c.dirs)
			ASSERT_TRUE(NibraFixtures::makeGameDir(host, d));
		if (c.folderIsGameDir)
			ConfMan.set("path", host.gameDir() + "/VIX", host.target());
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
		e->gameConfigInit();
		EXPECT_EQ(e->multiLanguage(), c.multi) << c.what;
		uint found = 0;
		for (uint16 k = 1; k < 16; k++)
			found += !e->getLanguageDirectory(k).empty();
		for (const auto &l : c.languages) {
			// The comparison is exact, so VIX/english has to come back as "english" and not in
			// upper case.
			EXPECT_EQ(e->getLanguageDirectory(l.first).toString(), l.second) << c.what;
			EXPECT_EQ(ConfMan.get(Common::String::format("language%u", l.first)), l.second) << c.what;
		}
		// An entry without a folder still gets its key, filled with question marks, so language1
		// can be read even if only entry 2 was found.
		for (uint16 k = 1; k < 16; k++) {
			if (e->getLanguageDirectory(k).empty()) {
				EXPECT_EQ(ConfMan.get(Common::String::format("language%u", k)), "?????") << c.what << " " << k;
			}
		}
		EXPECT_EQ(found, c.found) << c.what;
		// The names are for this run only: the configuration written afterwards holds none.
		ASSERT_TRUE(ConfMan.flushToDisk()) << c.what;
		const Common::String written = Testing::readTextFile(host.configFile());
		EXPECT_FALSE(written.contains("language")) << c.what << ":\n" << written.c_str();
		// 0 and 16 lie just outside the table and give an empty path.
		EXPECT_TRUE(e->getLanguageDirectory(16).empty());
		EXPECT_TRUE(e->getLanguageDirectory(0).empty());
	}
}

TEST(NibraConfig, ReadingTheKeys) {
	struct Case {
		const char *what;
		int language, device;
		const char *sensitivity; // null: key absent
		uint16 expectLanguage, expectDevice, expectSensitivity;
	};
	// Folders are made for entries 2 and 3. Languages 99 and 5 both fall back to 2, the lowest
	// entry with a folder. Device 4 is kept, while 5 and -1 become 0. An absent sensitivity reads
	// as 0.
	const Case cases[] = {
		{ "stored language with a directory", 3, 2, nullptr, 3, 2, 0 },
		{ "language 99 starts in the lowest one", 99, 4, "7", 2, 4, 7 },
		{ "language without a directory", 5, 5, nullptr, 2, 0, 0 },
		{ "negative device", 2, -1, "0", 2, 0, 0 },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		ASSERT_TRUE(NibraFixtures::makeGameDir(host, "VIX/ENGLISH"));
		ASSERT_TRUE(NibraFixtures::makeGameDir(host, "VIX/GERMAN"));
		ConfMan.setInt("nibra_language", c.language, host.target());
		ConfMan.setInt("nibra_input_device", c.device, host.target());
		ConfMan.setBool("nibra_screen_update_interleaved", true, host.target());
		if (c.sensitivity)
			ConfMan.set("SENSITIVITY", c.sensitivity, host.target());
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
		e->gameConfigInit();
		ASSERT_TRUE(e->iniReadGameConfig());
		EXPECT_EQ(e->languageIndex(), c.expectLanguage) << c.what;
		EXPECT_EQ(e->inputDevice(), c.expectDevice) << c.what;
		EXPECT_EQ(e->sensitivity(), c.expectSensitivity) << c.what;
		EXPECT_TRUE(e->interleavedUpdate());
	}
	// Defaults when nothing is stored.
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
	e->gameConfigInit();
	EXPECT_EQ(ConfMan.getInt("nibra_language"), 2);
	EXPECT_FALSE(ConfMan.getBool("nibra_language_chosen"));
	EXPECT_FALSE(ConfMan.getBool("shown_peripheral_warning"));
	EXPECT_FALSE(ConfMan.getBool("nibra_screen_update_interleaved"));
	EXPECT_EQ(ConfMan.getInt("nibra_input_device"), 0);
	// Stores the key and updates the engine at once. The test makes no German folder on this host,
	// so the index is taken without needing one.
	e->iniWriteLanguageSelection(3);
	EXPECT_EQ(ConfMan.getInt("nibra_language"), 3);
	EXPECT_EQ(e->languageIndex(), 3);
}

TEST(NibraConfig, SelectingTheDataDirectory) {
	struct Case {
		byte version;
		const char *subdirectory; // null: none set
		// 0 is the intro directory, 99 is SETLANG, and 1 to 15 are languages, which need a folder
		// found by gameConfigInit().
		uint16 index;
		const char *expect;       // null: no directory
	};
	// Version 3 trims the subdirectory and appends it to a language directory: "  DISK2 \t" gives
	// VIX/ENGLISH/DISK2, while "." adds nothing. SETLANG goes without it. Index 3 fails because
	// only ENGLISH is made, and 16 because it is past the table.
	const Case cases[] = {
		{ 2, nullptr, 2, "VIX/ENGLISH" },
		{ 2, nullptr, 99, "VIX/SETLANG" },
		{ 2, nullptr, 0, "TINTRO" },
		{ 2, nullptr, 3, nullptr },
		{ 2, nullptr, 16, nullptr },
		{ 2, "DISK2", 2, "VIX/ENGLISH" },     // only the newest runtime has subdirectories
		{ 3, "  DISK2 \t", 2, "VIX/ENGLISH/DISK2" },
		{ 3, ".", 2, "VIX/ENGLISH" },
		{ 3, "A/B", 2, "VIX/ENGLISH/A/B" },
		{ 3, "DISK2", 99, "VIX/SETLANG" },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		ASSERT_TRUE(NibraFixtures::makeGameDir(host, "VIX/ENGLISH"));
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix", c.version);
		e->gameConfigInit();
		if (c.subdirectory)
			e->languageSetDataSubdirectory(c.subdirectory);
		// A marker: a refused selection has to leave the data directory alone, so BEFORE must
		// still be there afterwards.
		e->pathSetGameDataDir(Common::Path("BEFORE"));
		EXPECT_EQ(e->iniSelectGameDataPath(c.index), c.expect != nullptr) << c.index;
		EXPECT_EQ(e->dataDir().toString(), c.expect ? c.expect : "BEFORE") << c.index;
		// Selecting leaves the game's paths as they were: the same choice again gives the same.
		ASSERT_TRUE(e->iniSelectGameDataPath(99));
		ASSERT_TRUE(e->iniSelectGameDataPath(0));
		EXPECT_EQ(e->iniSelectGameDataPath(c.index), c.expect != nullptr) << c.index;
		// After a refusal the directory would still be TINTRO from the selection of 0 above, not
		// BEFORE, so only accepted indices are compared.
		if (c.expect) {
			EXPECT_EQ(e->dataDir().toString(), c.expect) << c.index << ", selected again";
		}
	}
}

TEST(NibraConfig, CharacterClassOfTheSubdirectoryText) {
	struct Case {
		const char *text;
		uint16 code;
	};
	// The code describes the last character left after trimming: " nam " is judged by its m. G
	// gives 0x04 and g 0x08; C and F give 0x14, which is G's code with 0x10 added. Text that trims
	// to nothing gives 0x20, just as an empty one does.
	const Case cases[] = {
		{ "", 0x20 },     { "   ", 0x20 },  { "AB G", 0x04 }, { " nam ", 0x08 }, { "AB C", 0x14 }, { "DIR9", 0x12 },
		{ "XF", 0x14 },   { "xa", 0x18 },   { "a-", 0x40 },   { "a~", 0x40 },     { "a\x7f", 0x20 },
		{ "a\x01", 0x20 }, { "a\xe9", 0 },  { "a!", 0x40 },   { "G", 0x04 },      { "g", 0x08 },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "sombrin");
		EXPECT_EQ(e->languageSetDataSubdirectory(c.text), c.code) << "\"" << c.text << "\"";
		// The flag is raised even when the new text is empty.
		EXPECT_TRUE(e->subdirectoryChanged());
	}
	// The class of a space and of other white space, which trimming removes from the text.
	EXPECT_EQ(NibraEngine::characterClassOfLast(" "), 0x81);
	EXPECT_EQ(NibraEngine::characterClassOfLast("a\t"), 0x21);
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "sombrin");
	e->languageSetDataSubdirectory("  DISK2 ");
	EXPECT_EQ(e->dataSubdirectory(), "DISK2");
}

TEST(NibraConfig, OpeningDataFiles) {
	for (bool folderIsGameDir : { false, true }) {
		Testing::TestHost host;
		ASSERT_TRUE(host.writeGameFile("VIX/ENGLISH/COLORS.DAT", "colours"));
		ASSERT_TRUE(host.writeGameFile("VIX/ENGLISH/EMPTY.DAT", ""));
		ASSERT_TRUE(host.writeGameFile("TOP.DAT", "top"));
		if (folderIsGameDir) {
			const Common::String dir = host.gameDir() + "/VIX";
			ConfMan.set("path", dir, host.target());
			// The search manager is given its game folder separately, so it has to move to VIX
			// together with the path setting.
			SearchMan.setGameFolder(Common::FSNode(Common::Path(dir)));
		}
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
		e->gameConfigInit();
		ASSERT_TRUE(e->iniSelectGameDataPath(2));
		Common::Array<byte> bytes;
		ASSERT_TRUE(e->readAssetFile(Common::Path("colors.dat"), bytes)) << folderIsGameDir;
		EXPECT_EQ(Common::String((const char *)bytes.data(), bytes.size()), "colours");
		// An empty file is a successful read, and it must clear the seven bytes that the read
		// before left in the array.
		EXPECT_TRUE(e->readAssetFile(Common::Path("EMPTY.DAT"), bytes));
		EXPECT_TRUE(bytes.empty());
		EXPECT_FALSE(e->readAssetFile(Common::Path("MISSING.DAT"), bytes));
		EXPECT_FALSE(e->readAssetFile(Common::Path("../ENGLISH/COLORS.DAT"), bytes)) << "leaves the directory";
		// An absolute path is refused even though it names a file that exists inside the data
		// directory.
		EXPECT_FALSE(e->readAssetFile(Common::Path(host.gameDir() + "/VIX/ENGLISH/COLORS.DAT"), bytes));
		Common::ScopedPtr<Common::SeekableReadStream> top(e->pathFOpen(Common::Path("TOP.DAT"), false));
		// TOP.DAT lies beside VIX, so it is within reach from the parent folder but not when VIX
		// itself is the game folder.
		EXPECT_EQ((bool)top, !folderIsGameDir);
	}
}

} // End of anonymous namespace

namespace {

TEST(NibraConfig, ADataSubdirectoryCannotLeadOutOfTheGameFolder) {
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("VIX/ENGLISH/A/COLORS.DAT", "inside"));
	ASSERT_TRUE(NibraFixtures::makeGameDir(host, "VIX/ENGLISH"));
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix", 3);
	e->gameConfigInit();
	Common::Array<byte> bytes;
	e->languageSetDataSubdirectory("A");
	ASSERT_TRUE(e->iniSelectGameDataPath(2));
	EXPECT_TRUE(e->readAssetFile(Common::Path("COLORS.DAT"), bytes));
	// From VIX/ENGLISH, three steps up pass VIX and the game folder and end in the folder above
	// it, from where game/VIX/ENGLISH/A/COLORS.DAT would name the file read a moment ago.
	e->languageSetDataSubdirectory("../../..");
	// Selecting still succeeds with such a subdirectory; the refusal comes when a file is read.
	ASSERT_TRUE(e->iniSelectGameDataPath(2));
	EXPECT_FALSE(e->readAssetFile(Common::Path("game/VIX/ENGLISH/A/COLORS.DAT"), bytes));
}

} // End of anonymous namespace
