#include "testing/testing.h"

#include "common/config-manager.h"
#include "common/ini-file.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/textconsole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <fstream>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Common;

namespace {

std::string readFile(const String &name) {
	std::string data;
	FILE *f = fopen(name.c_str(), "rb");
	if (!f)
		return data;
	char buf[1024];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
		data.append(buf, n);
	fclose(f);
	return data;
}

bool loadIni(INIFile &ini, const char *text) {
	MemoryReadStream stream((const byte *)text, (uint32)strlen(text));
	return ini.loadFromStream(stream);
}

std::string saveIni(const INIFile &ini) {
	MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_TRUE(ini.saveToStream(out));
	return std::string((const char *)out.getData(), (size_t)out.size());
}

class QuietWarnings {
public:
	QuietWarnings() { setQuietWarnings(true); setWarningHook(hook); count() = 0; }
	~QuietWarnings() { setWarningHook(nullptr); setQuietWarnings(false); }
	static int &count() { static int n = 0; return n; }
	static std::string &last() { static std::string text; return text; }
private:
	static void hook(const char *, const char *message) { ++count(); last() = message; }
};

} // namespace

TEST(INIFile, ParsesSectionsKeysAndComments) {
	INIFile ini;
	ASSERT_TRUE(loadIni(ini,
		"# leading comment\r\n"
		"[Game]\r\n"
		"  LEVELS =  3  \r\n"
		"; another comment\n"
		"empty=\n"
		"path = a=b\n"
		"\n"
		"[LEVEL_1]\n"
		"NAME=First level\n"
		"[game]\n"
		"levels=4\n"
		"valueless\n"));
	struct Case { const char *section, *key; bool present; const char *value; };
	const Case cases[] = {
		{ "GAME", "levels", true, "4" },          // case ignored, the repeat replaced the value
		{ "game", "EMPTY", true, "" },
		{ "Game", "path", true, "a=b" },          // only the first '=' splits
		{ "level_1", "name", true, "First level" },
		{ "Game", "valueless", true, "" },
		{ "Game", "# leading comment", false, "" },
		{ "Game", "NAME", false, "" },
		{ "Missing", "levels", false, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.section << "/" << c.key);
		String v("unchanged");
		EXPECT_EQ(c.present, ini.getKey(c.key, c.section, v));
		EXPECT_EQ(c.present, ini.hasKey(c.key, c.section));
		if (c.present)
			EXPECT_EQ(String(c.value), v);
		else
			EXPECT_EQ(String("unchanged"), v);
	}
	EXPECT_TRUE(ini.hasSection("level_1"));
	EXPECT_EQ(2u, ini.getSections().size());
}

TEST(INIFile, OptionsAndFailures) {
	struct Case {
		const char *name, *text, *defaultSection;
		bool requireDelimiter, suppressWarning, allowNonEnglish;
		bool loads;
		int warnings;
	};
	const Case cases[] = {
		{ "key before any section without a default", "a=1\n[s]\n", "", false, false, false, false, 1 },
		{ "key before any section goes to the default", "a=1\n", "menu", false, false, false, true, 0 },
		{ "unclosed section", "[abc\n", "", false, false, false, false, 1 },
		{ "valueless line skipped with a warning", "[s]\nvalueless\nk=v\n", "", true, false, false, true, 1 },
		{ "valueless line skipped silently", "[s]\nvalueless\nk=v\n", "", true, true, false, true, 0 },
		{ "non-English key refused", "[s]\nk\xE9=v\n", "", false, false, false, false, 1 },
		{ "non-English key allowed", "[s]\nk\xE9=v\n", "", false, false, true, true, 0 },
		{ "non-English value always allowed", "[s]\nk=v\xE9\n", "", false, false, false, true, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		QuietWarnings quiet;
		INIFile ini;
		if (*c.defaultSection)
			ini.setDefaultSectionName(c.defaultSection);
		if (c.requireDelimiter)
			ini.requireKeyValueDelimiter();
		if (c.suppressWarning)
			ini.suppressValuelessLineWarning();
		if (c.allowNonEnglish)
			ini.allowNonEnglishCharacters();
		EXPECT_EQ(c.loads, loadIni(ini, c.text));
		EXPECT_EQ(c.warnings, QuietWarnings::count());
		if (c.requireDelimiter && c.loads) {
			EXPECT_FALSE(ini.hasKey("valueless", "s"));
			EXPECT_TRUE(ini.hasKey("k", "s"));
		}
	}
	INIFile menu;
	menu.setDefaultSectionName("menu");
	ASSERT_TRUE(loadIni(menu, "main_menu_1=New game\n"));
	String v;
	EXPECT_TRUE(menu.getKey("main_menu_1", "menu", v));
	EXPECT_EQ(String("New game"), v);
}

TEST(INIFile, SavesAndEditsKeys) {
	INIFile ini;
	ASSERT_TRUE(loadIni(ini, "[One]\n# about b\nb=2\na=1\n[Two]\nx=y\n"));
	ini.setKey("c", "one", "3");
	ini.setKey("B", "One", "20");
	ini.removeKey("a", "ONE");
	ini.setKey("n", "Three", "new");
	ini.removeSection("two");
	EXPECT_EQ("[One]\n# about b\nb=20\nc=3\n\n[Three]\nn=new\n", saveIni(ini));

	INIFile again;
	ASSERT_TRUE(loadIni(again, saveIni(ini).c_str()));
	EXPECT_EQ(saveIni(ini), saveIni(again));

	// A copy finds its own keys and sections, by any case, after the original is edited or gone;
	// a removed, renamed or merged name is found again where it now is.
	Common::ScopedPtr<INIFile> original(new INIFile(again));
	INIFile copy(*original);
	INIFile assigned;
	assigned = *original;
	original->setKey("b", "one", "changed");
	original.reset();
	for (INIFile *f : { &copy, &assigned }) {
		String value;
		EXPECT_TRUE(f->getKey("B", "ONE", value));
		EXPECT_EQ("20", value);
		f->removeKey("b", "one");
		EXPECT_FALSE(f->hasKey("b", "one"));
		f->setKey("b", "One", "back");
		f->renameSection("three", "Four");
		EXPECT_FALSE(f->hasSection("Three"));
		EXPECT_TRUE(f->getKey("N", "four", value));
		EXPECT_EQ("new", value);
		f->renameSection("FOUR", "one");  // merged into [One]
		f->removeSection("Four");
		f->addSection("three");
		f->setKey("z", "THREE", "again");
		EXPECT_EQ("[One]\nc=3\nb=back\nn=new\n\n[three]\nz=again\n", saveIni(*f));
	}
}

// A file of many sections and keys reads whole, each found by its name, and is written back as
// it was read.
TEST(INIFile, ManySectionsAndKeysAreEachFound) {
	const int n = 20000;
	std::string text;
	for (int i = 0; i < n; i++)
		text += (i ? "\n[s" : "[s") + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
	text += "\n[many]\n";
	for (int i = 0; i < n; i++)
		text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
	INIFile ini;
	ASSERT_TRUE(loadIni(ini, text.c_str()));
	EXPECT_EQ((uint32)n + 1, ini.getSections().size());
	EXPECT_EQ((uint32)n, ini.getKeys("MANY").size());
	for (int i : { 0, 1, n / 2, n - 1 }) {
		String value;
		EXPECT_TRUE(ini.getKey("k", String::format("S%d", i), value)) << i;
		EXPECT_EQ(String::format("%d", i), value);
		EXPECT_TRUE(ini.getKey(String::format("KEY%d", i), "many", value)) << i;
		EXPECT_EQ(String::format("%d", i), value);
	}
	EXPECT_FALSE(ini.hasKey("key", "many"));
	EXPECT_FALSE(ini.hasSection(String::format("s%d", n)));
	EXPECT_TRUE(text == saveIni(ini));  // (a difference of this size is not printed)
}

class ConfigTest : public testing::Test {
protected:
	void SetUp() override {
		ConfMan.clear();
		char tmpl[] = "/tmp/tavrino-config-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(tmpl));
		_dir = tmpl;
	}
	void TearDown() override {
		ConfMan.clear();
		std::string cmd = "rm -rf '" + std::string(_dir.c_str()) + "'";
		ASSERT_EQ(0, system(cmd.c_str()));
	}
	String _dir;
};

TEST_F(ConfigTest, LookupOrderAndDefaults) {
	ConfMan.registerDefault("test_only_default", 7);
	ConfMan.set("music_volume", "100", ConfigManager::kApplicationDomain);
	ConfMan.addGameDomain("target1");
	ConfMan.set("music_volume", "50", "target1");
	ConfMan.set("shared", "app", ConfigManager::kApplicationDomain);

	// Without an active game the application domain answers, then the defaults.
	EXPECT_EQ(100, ConfMan.getInt("music_volume"));
	EXPECT_EQ(192, ConfMan.getInt("sfx_volume"));
	EXPECT_EQ(192, ConfMan.getInt("speech_volume"));
	EXPECT_FALSE(ConfMan.getBool("mute"));
	EXPECT_FALSE(ConfMan.hasKey("sfx_volume"));   // defaults are not keys
	EXPECT_EQ(7, ConfMan.getInt("test_only_default"));
	ConfMan.resetDefaults();
	EXPECT_EQ(0, ConfMan.getInt("test_only_default"));
	EXPECT_EQ(192, ConfMan.getInt("sfx_volume"));

	ConfMan.setActiveDomain("target1");
	EXPECT_EQ(String("target1"), ConfMan.getActiveDomainName());
	EXPECT_EQ(50, ConfMan.getInt("music_volume"));
	EXPECT_EQ(String("app"), ConfMan.get("shared"));
	EXPECT_EQ(100, ConfMan.getInt("music_volume", ConfigManager::kApplicationDomain));

	// The session domain overrides until a plain write replaces the value.
	ConfMan.set("music_volume", "10", ConfigManager::kTransientDomain);
	EXPECT_EQ(10, ConfMan.getInt("music_volume"));
	ConfMan.setInt("music_volume", 256);
	EXPECT_EQ(256, ConfMan.getInt("music_volume"));
	EXPECT_EQ(256, ConfMan.getInt("music_volume", "TARGET1"));

	// An empty domain name means the running game's domain.
	ConfMan.setBool("subtitles", false, "");
	EXPECT_TRUE(ConfMan.hasKey("subtitles", "target1"));
	EXPECT_FALSE(ConfMan.getBool("subtitles"));
	ConfMan.removeKey("subtitles", "target1");
	EXPECT_TRUE(ConfMan.getBool("subtitles"));   // back to the default

	EXPECT_TRUE(ConfMan.getPath("missing").empty());
	ConfMan.set("path", "/games/x");
	EXPECT_EQ(String("/games/x"), ConfMan.getPath("path").toString());

	ConfMan.removeGameDomain("target1");
	EXPECT_FALSE(ConfMan.hasGameDomain("target1"));
	EXPECT_EQ(String(), ConfMan.getActiveDomainName());
	EXPECT_EQ(100, ConfMan.getInt("music_volume"));
}

TEST_F(ConfigTest, ValueConversions) {
	struct Case { const char *text; int asInt; bool asBool; };
	const Case cases[] = {
		{ "42", 42, false }, { "-7", -7, false }, { " 12", 12, false }, { "1", 1, true },
		{ "true", 0, true }, { "YES", 0, true }, { "on", 0, true }, { "false", 0, false },
		{ "12abc", 0, false }, { "", 0, false }, { "99999999999", 0, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ConfMan.set("k", c.text, ConfigManager::kApplicationDomain);
		EXPECT_EQ(c.asInt, ConfMan.getInt("k"));
		EXPECT_EQ(c.asBool, ConfMan.getBool("k"));
	}
	ConfMan.setBool("b", true, ConfigManager::kApplicationDomain);
	EXPECT_EQ(String("true"), ConfMan.get("b"));
}

TEST_F(ConfigTest, FileRoundTripLeavesSessionValuesOut) {
	String file = _dir + "/sub/folder/tavrino.ini";
	ConfMan.loadDefaultConfigFile(file);   // missing: empty configuration, same file later
	EXPECT_EQ(file, ConfMan.getConfigFileName());
	ConfMan.set("gfx_mode", "normal", ConfigManager::kApplicationDomain);
	ConfMan.addGameDomain("Zeta");
	ConfMan.addGameDomain("alpha");
	ConfMan.setActiveDomain("alpha");
	ConfMan.set("path", "/data/alpha");
	ConfMan.setInt("save_slot", 3);
	ConfMan.set("language1", "fr", ConfigManager::kTransientDomain);
	ConfMan.set("gameid", "zeta", "Zeta");
	ASSERT_TRUE(ConfMan.flushToDisk());

	EXPECT_EQ("[tavrino]\ngfx_mode=normal\n\n[alpha]\npath=/data/alpha\nsave_slot=3\n\n[Zeta]\ngameid=zeta\n",
		readFile(file));

	ConfMan.clear();
	ASSERT_TRUE(ConfMan.loadConfigFile(file));
	EXPECT_TRUE(ConfMan.hasGameDomain("ALPHA"));
	EXPECT_EQ(3, ConfMan.getInt("save_slot", "alpha"));
	EXPECT_EQ(String("zeta"), ConfMan.get("gameid", "Zeta"));
	EXPECT_EQ(String("normal"), ConfMan.get("gfx_mode"));
	EXPECT_FALSE(ConfMan.hasKey("language1"));

	// A malformed file is refused and leaves an empty configuration.
	{
		QuietWarnings quiet;
		FILE *f = fopen(file.c_str(), "wb");
		ASSERT_NE(nullptr, f);
		fputs("key_without_section=1\n[tavrino]\nk=v\n", f);
		fclose(f);
		EXPECT_FALSE(ConfMan.loadConfigFile(file));
		EXPECT_FALSE(ConfMan.hasKey("k"));
		EXPECT_FALSE(ConfMan.hasGameDomain("alpha"));
		EXPECT_FALSE(ConfMan.loadConfigFile(_dir + "/missing.ini"));
		INIFile ini;
		EXPECT_FALSE(ini.loadFromFile(Path(_dir + "/missing.ini")));
	}

	// Without a loaded file nothing is written anywhere.
	ConfMan.clear();
	EXPECT_FALSE(ConfMan.flushToDisk());
}

// A configuration file the player has but that does not read is theirs to mend: no later write
// of the configuration (an options dialog, a game's own settings) puts an empty one in its place.
TEST_F(ConfigTest, AFileThatDoesNotReadIsNeverWrittenOver) {
	const String file = _dir + "/tavrino.ini";
	struct Case {
		const char *what, *text;
	};
	const Case cases[] = {
		{ "a key before any section", "music_volume=10\n[tavrino]\nsubtitles=false\n" },
		{ "a section not closed", "[tavrino]\nsubtitles=false\n[quorvaine\npath=/games/q\n" },
		{ "a key name that is not text", "[tavrino]\nsub\ttitles=false\n" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		FILE *f = fopen(file.c_str(), "wb");
		ASSERT_NE(nullptr, f);
		fputs(c.text, f);
		fclose(f);
		forgetFileWarnings();
		QuietWarnings quiet;
		ConfMan.loadDefaultConfigFile(file);
		EXPECT_EQ(1, QuietWarnings::count());
		ConfMan.setInt("music_volume", 50, ConfigManager::kApplicationDomain);
		EXPECT_FALSE(ConfMan.flushToDisk());
		EXPECT_EQ(c.text, readFile(file));
	}
	// A folder in the file's place is neither read nor replaced.
	ASSERT_EQ(0, unlink(file.c_str()));
	ASSERT_EQ(0, mkdir(file.c_str(), 0755));
	{
		QuietWarnings quiet;
		ConfMan.loadDefaultConfigFile(file);
		ConfMan.setInt("music_volume", 50, ConfigManager::kApplicationDomain);
		EXPECT_FALSE(ConfMan.flushToDisk());
	}
	struct stat st;
	ASSERT_EQ(0, stat(file.c_str(), &st));
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	ASSERT_EQ(0, rmdir(file.c_str()));
	// A file that reads, or none, is written as before.
	ConfMan.loadDefaultConfigFile(file);
	ConfMan.setInt("music_volume", 50, ConfigManager::kApplicationDomain);
	EXPECT_TRUE(ConfMan.flushToDisk());
	ConfMan.loadDefaultConfigFile(file);
	EXPECT_EQ(50, ConfMan.getInt("music_volume"));
	ConfMan.setInt("music_volume", 60, ConfigManager::kApplicationDomain);
	EXPECT_TRUE(ConfMan.flushToDisk());
	EXPECT_EQ("[tavrino]\nmusic_volume=60\n", readFile(file));
}

// A file read whole is bounded: one above the bound, or a device that never ends, is refused at
// once by every reader built on it, and the configuration is then neither used nor written.
TEST_F(ConfigTest, AnEndlessOrOversizedFileIsRefused) {
	const String file = _dir + "/big.ini";
	std::string text = "[tavrino]\nsubtitles=false\n";
	FILE *f = fopen(file.c_str(), "wb");
	ASSERT_NE(nullptr, f);
	fputs(text.c_str(), f);
	fclose(f);
	String contents;
	bool tooLarge = true;
	EXPECT_TRUE(readNativeFile(file.c_str(), contents, (uint32)text.size(), &tooLarge));
	EXPECT_FALSE(tooLarge);
	EXPECT_EQ(text, contents.c_str());
	EXPECT_FALSE(readNativeFile(file.c_str(), contents, (uint32)text.size() - 1, &tooLarge));
	EXPECT_TRUE(tooLarge);
	EXPECT_TRUE(contents.empty());

	EXPECT_FALSE(readNativeFile("/dev/zero", contents));
	INIFile ini;
	EXPECT_FALSE(ini.loadFromFile(Path("/dev/zero")));
	QuietWarnings quiet;
	EXPECT_FALSE(ConfMan.loadConfigFile("/dev/zero"));
	EXPECT_TRUE(ConfMan.configFileUnreadable());
	EXPECT_FALSE(ConfMan.flushToDisk());
}

// The configuration file holds at most ConfigManager::kMaxFileBytes (a megabyte: some 5,000 games
// of the domain written here). Settings that would pass it are told and not written, so the
// program never writes a file its next start refuses; a file larger than it is told, naming it,
// and neither used nor written over.
TEST_F(ConfigTest, AConfigurationFileLargerThanItsBoundIsNeitherReadNorWritten) {
	const String file = _dir + "/tavrino.ini";
	ConfMan.loadDefaultConfigFile(file);
	auto addGame = [](int i) {
		const String name = String::format("game%05d", i);
		ConfMan.addGameDomain(name);
		const char *const settings[][2] = {
			{"gameid", "drav"}, {"engineid", "drav"}, {"description", "A game with a long description (DOS/English)"},
			{"language", "en"}, {"platform", "pc"}, {"music_volume", "192"}, {"subtitles", "true"},
		};
		for (const auto &kv : settings)
			ConfMan.set(kv[0], kv[1], name);
		ConfMan.set("path", "/home/player/games/collection/" + name, name);
	};
	auto size = [] {
		MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		EXPECT_TRUE(ConfMan.saveToStream(out));
		return (uint32)out.size();
	};
	// As many games as the bound holds, from the size of a hundred: that file is written and
	// read back.
	const uint32 empty = size();
	for (int i = 0; i < 100; i++)
		addGame(i);
	const uint32 perGame = (size() - empty + 99) / 100;
	const int games = (int)((ConfigManager::kMaxFileBytes - empty) / perGame);
	ConfMan.loadDefaultConfigFile(file);
	for (int i = 0; i < games; i++)
		addGame(i);
	ASSERT_TRUE(ConfMan.flushToDisk());
	const std::string written = readFile(file);
	ASSERT_LE(written.size(), ConfigManager::kMaxFileBytes);
	{
		QuietWarnings quiet;
		ConfMan.loadDefaultConfigFile(file);
		EXPECT_EQ(0, QuietWarnings::count());
	}
	EXPECT_TRUE(ConfMan.hasGameDomain("game00000"));
	EXPECT_TRUE(ConfMan.hasGameDomain(String::format("game%05d", games - 1)));

	// A hundred games more are told and not written; the file keeps what it had.
	for (int i = games; i < games + 100; i++)
		addGame(i);
	{
		forgetFileWarnings();
		QuietWarnings quiet;
		EXPECT_FALSE(ConfMan.flushToDisk());
		EXPECT_EQ(1, QuietWarnings::count());
		EXPECT_NE(std::string::npos, QuietWarnings::last().find(file.c_str()));
	}
	EXPECT_TRUE(written == readFile(file));

	// A file larger than the bound (written by hand) is told by its name and left as it is.
	const std::string larger = written + "\n[more]\n" + std::string(ConfigManager::kMaxFileBytes - written.size(), 'x') + "=1\n";
	FILE *f = fopen(file.c_str(), "wb");
	ASSERT_NE(nullptr, f);
	ASSERT_EQ(larger.size(), fwrite(larger.data(), 1, larger.size(), f));
	fclose(f);
	{
		forgetFileWarnings();
		QuietWarnings quiet;
		ConfMan.loadDefaultConfigFile(file);
		EXPECT_EQ(1, QuietWarnings::count());
		EXPECT_NE(std::string::npos, QuietWarnings::last().find(file.c_str()));
	}
	EXPECT_TRUE(ConfMan.configFileUnreadable());
	EXPECT_FALSE(ConfMan.hasGameDomain("game00000"));
	ConfMan.setInt("music_volume", 50, ConfigManager::kApplicationDomain);
	EXPECT_FALSE(ConfMan.flushToDisk());
	EXPECT_TRUE(larger == readFile(file));
}

// A write of the configuration, or of an ini file, that fails part way (the disk full) leaves the
// file as it was.
TEST_F(ConfigTest, AWriteThatFailsKeepsTheOldFile) {
	const String file = _dir + "/tavrino.ini";
	const std::string old = "[tavrino]\nmusic_volume=100\n";
	// Files this process writes may not grow past 64 bytes, as on a disk that is full.
	auto onAFullDisk = [](const std::function<bool()> &write) {
		void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
		struct rlimit limit, full;
		EXPECT_EQ(0, getrlimit(RLIMIT_FSIZE, &full));
		limit = full;
		limit.rlim_cur = 64;
		EXPECT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
		bool written;
		{
			QuietWarnings quiet;
			written = write();
		}
		EXPECT_EQ(0, setrlimit(RLIMIT_FSIZE, &full));
		signal(SIGXFSZ, oldHandler);
		return written;
	};
	const struct {
		const char *what;
		std::function<bool()> write;
	} cases[] = {
		{ "the configuration",
		  [&] {
			  ConfMan.loadDefaultConfigFile(file);
			  for (int i = 0; i < 200; ++i)
				  ConfMan.setInt(String::format("setting_%03d", i), i, "game");
			  return onAFullDisk([] { return ConfMan.flushToDisk(); });
		  } },
		{ "an ini file",
		  [&] {
			  INIFile ini;
			  EXPECT_TRUE(ini.loadFromFile(Path(file)));
			  for (int i = 0; i < 200; ++i)
				  ini.setKey(String::format("setting_%03d", i), "game", "1");
			  return onAFullDisk([&] { return ini.saveToFile(Path(file)); });
		  } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		FILE *f = fopen(file.c_str(), "wb");
		ASSERT_NE(nullptr, f);
		fputs(old.c_str(), f);
		fclose(f);
		EXPECT_FALSE(c.write());
		EXPECT_EQ(old, readFile(file));
		// Only the file itself is in the folder.
		EXPECT_EQ(0, system(("test \"$(ls -A '" + std::string(_dir.c_str()) + "')\" = tavrino.ini").c_str()));
	}
}

// A configuration file the player made read-only is kept as it is: the settings are not written
// to it (the caller tells the player); once writable again, they are.
TEST_F(ConfigTest, AReadOnlyFileIsNotWrittenOver) {
	const String file = _dir + "/tavrino.ini";
	const std::string old = "[tavrino]\nmusic_volume=100\n";
	ASSERT_TRUE(std::ofstream(file.c_str()) << old);
	ASSERT_EQ(0, chmod(file.c_str(), 0444));
	ConfMan.loadDefaultConfigFile(file);
	ConfMan.setInt("music_volume", 50);
	{
		QuietWarnings quiet;
		EXPECT_FALSE(ConfMan.flushToDisk());
	}
	EXPECT_EQ(old, readFile(file));
	ASSERT_EQ(0, chmod(file.c_str(), 0644));
	EXPECT_TRUE(ConfMan.flushToDisk());
	EXPECT_NE(std::string::npos, readFile(file).find("music_volume=50"));
}

// A later run with the same file and no --savepath must not save into the first run's folder.
TEST_F(ConfigTest, CommandLineValuesAreNeverWrittenBack) {
	String file = _dir + "/tavrino.ini";
	FILE *f = fopen(file.c_str(), "wb");
	ASSERT_NE(nullptr, f);
	fputs("[quorvaine]\npath=/games/quorvaine\nmusic_volume=100\n", f);
	fclose(f);
	ConfMan.loadDefaultConfigFile(file);
	ConfMan.setActiveDomain("quorvaine");
	ConfMan.setFromCommandLine("path", "/elsewhere", "quorvaine");
	ConfMan.setFromCommandLine("savepath", "S1", "quorvaine");
	ConfMan.setFromCommandLine("save_slot", "2", "quorvaine");
	ConfMan.setFromCommandLine("fullscreen", "true", "quorvaine");
	EXPECT_EQ(String("S1"), ConfMan.get("savepath"));
	EXPECT_EQ(String("/elsewhere"), ConfMan.get("path", "quorvaine"));
	// The player changes one of them and another setting; the rest are this run's only.
	ConfMan.setBool("fullscreen", false);
	ConfMan.setInt("music_volume", 200);
	ASSERT_TRUE(ConfMan.flushToDisk());
	EXPECT_EQ("[tavrino]\n\n[quorvaine]\nfullscreen=false\nmusic_volume=200\npath=/games/quorvaine\n", readFile(file));
}

TEST_F(ConfigTest, DefaultFileFollowsXdgConfigHome) {
	Testing::ScopedEnvironment env;
	env.set("XDG_CONFIG_HOME", _dir.c_str());
	EXPECT_EQ(_dir + "/tavrino/tavrino.ini", ConfigManager::getDefaultConfigFileName());
	ConfMan.loadDefaultConfigFile();
	ConfMan.set("k", "v", ConfigManager::kApplicationDomain);
	EXPECT_TRUE(ConfMan.flushToDisk());
	EXPECT_EQ("[tavrino]\nk=v\n", readFile(_dir + "/tavrino/tavrino.ini"));
}

// A relative or empty XDG_CONFIG_HOME, and a HOME that is unset or relative, do not put the
// configuration in the folder the program was started from: the account's home folder is used.
TEST_F(ConfigTest, DefaultFileIsNeverInTheWorkingFolder) {
	const struct passwd *account = getpwuid(getuid());
	ASSERT_TRUE(account && account->pw_dir && account->pw_dir[0] == '/');
	const std::string accountFile = std::string(account->pw_dir) + "/.config/tavrino/tavrino.ini";
	const struct {
		const char *xdg, *home;
		std::string expected;
	} cases[] = {
		{ "conf", "/home/u", "/home/u/.config/tavrino/tavrino.ini" },
		{ "", "/home/u", "/home/u/.config/tavrino/tavrino.ini" },
		{ nullptr, nullptr, accountFile },
		{ "./conf", "", accountFile },
		{ nullptr, "home/u", accountFile },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string("XDG_CONFIG_HOME=") + (c.xdg ? c.xdg : "(unset)") + " HOME=" + (c.home ? c.home : "(unset)"));
		Testing::ScopedEnvironment env;
		env.set("XDG_CONFIG_HOME", c.xdg);
		env.set("HOME", c.home);
		EXPECT_EQ(c.expected, ConfigManager::getDefaultConfigFileName().c_str());
	}
}

// What is no file under the configuration's name is neither waited on nor replaced: a named pipe
// with no writer reads as empty at once (a pipe with one reads as it comes), and writing the
// settings leaves the pipe (or a device, such as /dev/null) as it is, with nothing beside it.
TEST_F(ConfigTest, APipeIsReadFromItsWriterAndNeverReplaced) {
	const String pipePath = _dir + "/tavrino.ini";
	ASSERT_EQ(0, mkfifo(pipePath.c_str(), 0644));
	// The writer opens the pipe after the reader has: what it writes is read, up to its close.
	Testing::PipeWriter writer(pipePath, "[tavrino]\nmusic_volume=70\n");
	EXPECT_TRUE(ConfMan.loadConfigFile(pipePath));
	EXPECT_TRUE(writer.finish()) << "the pipe was never opened to be read";
	EXPECT_EQ(ConfMan.getInt("music_volume", ConfigManager::kApplicationDomain), 70);
	// Writing the settings leaves the pipe as it is, and puts nothing beside it.
	ConfMan.setInt("music_volume", 60, ConfigManager::kApplicationDomain);
	{
		QuietWarnings quiet;
		EXPECT_FALSE(ConfMan.flushToDisk());
	}
	INIFile ini;
	ini.setKey("k", "s", "v");
	EXPECT_FALSE(ini.saveToFile(Path(pipePath)));
	struct stat st;
	ASSERT_EQ(0, stat(pipePath.c_str(), &st));
	EXPECT_TRUE(S_ISFIFO(st.st_mode));
	EXPECT_EQ(0, system(("test \"$(ls -A '" + std::string(_dir.c_str()) + "')\" = tavrino.ini").c_str()));

	String contents;
	// A pipe that has a writer is read whole.
	int ends[2];
	ASSERT_EQ(0, pipe(ends));
	const std::string text = "[tavrino]\nmusic_volume=80\n";
	ASSERT_EQ((ssize_t)text.size(), write(ends[1], text.data(), text.size()));
	close(ends[1]);
	EXPECT_TRUE(readNativeFile(String::format("/proc/self/fd/%d", ends[0]).c_str(), contents));
	close(ends[0]);
	EXPECT_EQ(text, contents.c_str());
}

// A reader that keeps what it read while the change count stands sees every way the value a
// plain read answers can change, a write through a domain handed out earlier included. Each
// case starts from a manager made anew.
TEST_F(ConfigTest, CachedReaderSeesEveryChange) {
	const char *const key = "cached_key";
	const String file = _dir + "/loaded.ini";
	ConfigManager::Domain *lent = nullptr;
	// Game "a" running, the key set in its domain.
	const auto runningGameA = [&] {
		ConfMan.set(key, "true", "a");
		ConfMan.setActiveDomain("a");
	};
	struct Case {
		const char *name;
		std::function<void()> setUp, change;
		bool before, after;
	};
	const Case cases[] = {
		{ "set in the application domain", [] {},
		  [&] { ConfMan.set(key, "true", ConfigManager::kApplicationDomain); }, false, true },
		{ "plain set in the running game", [&] {
			  ConfMan.set(key, "true", ConfigManager::kApplicationDomain);
			  ConfMan.setActiveDomain("game");
		  },
		  [&] { ConfMan.setBool(key, false); }, true, false },
		{ "set in the session domain", [&] { ConfMan.set(key, "true", ConfigManager::kApplicationDomain); },
		  [&] { ConfMan.set(key, "false", ConfigManager::kTransientDomain); }, true, false },
		{ "removed from its domain", [&] { ConfMan.set(key, "true", ConfigManager::kApplicationDomain); },
		  [&] { ConfMan.removeKey(key, ConfigManager::kApplicationDomain); }, true, false },
		{ "plain remove in the running game", [&] {
			  ConfMan.setActiveDomain("game");
			  ConfMan.setBool(key, true);
		  },
		  [&] { ConfMan.removeKey(key); }, true, false },
		{ "default registered", [] {}, [&] { ConfMan.registerDefault(key, true); }, false, true },
		{ "defaults forgotten", [&] { ConfMan.registerDefault(key, true); }, [] { ConfMan.resetDefaults(); }, true,
		  false },
		{ "another game made active", runningGameA, [] { ConfMan.setActiveDomain("b"); }, true, false },
		{ "no game active", runningGameA, [] { ConfMan.setActiveDomain(""); }, true, false },
		{ "running game removed", runningGameA, [] { ConfMan.removeGameDomain("a"); }, true, false },
		{ "a game renamed onto the running one", [&] {
			  ConfMan.set(key, "true", "a");
			  ConfMan.setActiveDomain("b");
		  },
		  [] { ConfMan.renameGameDomain("a", "b"); }, false, true },
		{ "game domain added", [] {}, [] { ConfMan.addGameDomain("new"); }, false, false },
		{ "text loaded", [] {}, [] {
			  const char text[] = "[tavrino]\ncached_key=yes\n";
			  MemoryReadStream stream((const byte *)text, sizeof(text) - 1);
			  ASSERT_TRUE(ConfMan.loadFromStream(stream));
		  },
		  false, true },
		{ "file loaded", [&] {
			  FILE *f = fopen(file.c_str(), "wb");
			  ASSERT_NE(nullptr, f);
			  fputs("[tavrino]\ncached_key=on\n", f);
			  fclose(f);
		  },
		  [&] { ASSERT_TRUE(ConfMan.loadConfigFile(file)); }, false, true },
		{ "cleared", [&] { ConfMan.set(key, "true", ConfigManager::kApplicationDomain); }, [] { ConfMan.clear(); },
		  true, false },
		{ "manager made anew", [&] { ConfMan.set(key, "true", ConfigManager::kApplicationDomain); },
		  [] { ConfigManager::destroy(); }, true, false },
		{ "written through a domain handed out before", [&] {
			  lent = ConfMan.getDomain(ConfigManager::kApplicationDomain);
			  ASSERT_NE(nullptr, lent);
		  },
		  [&] { (*lent)[key] = "true"; }, false, true },
		{ "written through the running game's domain handed out before", [&] {
			  ConfMan.set(key, "true", ConfigManager::kApplicationDomain);
			  ConfMan.setActiveDomain("game");
			  lent = ConfMan.getActiveDomain();
			  ASSERT_NE(nullptr, lent);
		  },
		  [&] { lent->setVal(key, "false"); }, true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ConfigManager::destroy();
		c.setUp();
		CachedBoolSetting reader(key);
		EXPECT_EQ(c.before, reader.get());
		EXPECT_EQ(c.before, reader.get());
		const uint32 count = ConfMan.changeCount();
		c.change();
		EXPECT_NE(count, ConfMan.changeCount());
		EXPECT_EQ(c.after, ConfMan.getBool(key));
		EXPECT_EQ(c.after, reader.get());
	}
	ConfigManager::destroy();
}

// Reading leaves the count standing, so a cached reader does not look its key up again.
TEST_F(ConfigTest, ReadsLeaveTheChangeCountStanding) {
	ConfigManager::destroy();
	ConfMan.set("k", "true", ConfigManager::kApplicationDomain);
	ConfMan.set("k", "false", "game");
	ConfMan.setActiveDomain("game");
	const ConfigManager &config = ConfMan;
	const uint32 count = config.changeCount();
	EXPECT_FALSE(config.getBool("k"));
	EXPECT_TRUE(config.getBool("k", ConfigManager::kApplicationDomain));
	EXPECT_TRUE(config.hasKey("k"));
	EXPECT_TRUE(config.hasKey("k", "game"));
	EXPECT_NE(nullptr, config.getDomain("game"));
	EXPECT_TRUE(config.hasGameDomain("game"));
	EXPECT_EQ(1u, config.getGameDomains().size());
	MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_TRUE(config.saveToStream(out));
	EXPECT_EQ(count, config.changeCount());
}
