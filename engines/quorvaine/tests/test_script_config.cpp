// CONFIG.INI: reading, writing back, and the protected parental password.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include <sys/resource.h>

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/config_ini_writer.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/script/password_hash.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using QuorvaineFixtures::ConfigIniWriter;

namespace {

// Gives each test a resource manager but no settings file; the tests write their own and mostly
// load it into several `Script` objects, so that a value read back can only have come from the
// file.
class ConfigTest : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		_resources.reset(new ResourceManager());
	}
	void TearDown() override {
		_resources.reset();
		HostFixture::TearDown();
	}

	void writeConfig(const Common::String &text, const char *name = ConfigIniWriter::kFileName) {
		ASSERT_TRUE(host().writeGameFile(name, text));
	}

	Common::String readGameFile(const char *name) {
		Common::String path = host().gameDir() + "/" + name;
		// Binary mode keeps line ends as they are on disk, which the exact layout comparisons
		// need. A file that cannot be opened gives an empty string.
		FILE *f = fopen(path.c_str(), "rb");
		if (!f)
			return Common::String();
		Common::String out;
		// An int, because `fgetc` answers EOF outside the range of a byte; in a char, a byte of
		// 0xFF could be taken for the end of the file.
		int c;
		while ((c = fgetc(f)) != EOF)
			out += (char)c;
		fclose(f);
		return out;
	}

	Common::ScopedPtr<ResourceManager> _resources;
};

TEST_F(ConfigTest, ValuesAreReadAsTheTableSays) {
	// The five expected values are the whole state after one key was read, so a row also fails
	// when its key disturbs another setting. Text that is no number gives 0 and not the default 9,
	// while "7x" gives the leading 7.
	struct Case {
		const char *key;
		const char *value;
		int fx;
		int music;
		int text;
		bool gore;
		bool quickTips;
	};
	// Defaults: FX 9, music 3, text 1, gore on, quick tips on.
	const Case cases[] = {
		{ "FX_VOLUME", "12", 9, 3, 1, true, true },
		{ "FX_VOLUME", "-3", 0, 3, 1, true, true },
		{ "FX_VOLUME", "loud", 0, 3, 1, true, true },
		{ "FX_VOLUME", "7x", 7, 3, 1, true, true },
		{ "MUSIC_VOLUME", " 5", 9, 5, 1, true, true },
		{ "GORE", "off", 9, 3, 1, false, true },
		{ "GORE", "No", 9, 3, 1, false, true },
		{ "GORE", "0", 9, 3, 1, true, true },
		{ "TEXT", "click", 9, 3, 2, true, true },
		{ "TEXT", "no", 9, 3, 0, true, true },
		{ "TEXT", "YES", 9, 3, 1, true, true },
		{ "TEXT", "", 9, 3, 1, true, true },
		{ "QUICK_TIPS", "YES", 9, 3, 1, true, false },
		{ "QUICK_TIPS", "on", 9, 3, 1, true, true },
	};
	for (const Case &c : cases) {
		// The unreadable first line must neither fail the load nor keep the key after it from
		// being read. A new `Script` in each pass brings the defaults back.
		writeConfig(ConfigIniWriter().line("{ not a setting").set(c.key, c.value).text(true));
		Script script;
		EXPECT_TRUE(script.loadConfig(*_resources)) << c.key << "=" << c.value;
		EXPECT_EQ(c.fx, script.getFxVolumeLevel()) << c.key << "=" << c.value;
		EXPECT_EQ(c.music, script.getMusicVolumeLevel()) << c.key << "=" << c.value;
		EXPECT_EQ(c.text, (int)script.getDialogueTextMode()) << c.key << "=" << c.value;
		EXPECT_EQ(c.gore, script.isGoreEnabled()) << c.key << "=" << c.value;
		EXPECT_EQ(c.quickTips, script.isQuickTipsEnabled()) << c.key << "=" << c.value;
	}
}

TEST_F(ConfigTest, MissingFileKeepsDefaults) {
	Script script;
	EXPECT_FALSE(script.loadConfig(*_resources));
	EXPECT_EQ(9, script.getFxVolumeLevel());
	// False only reports that there was no file; the script still has a usable town name and voice
	// path.
	EXPECT_EQ("QUORVAN.SCR", script.townName);
	EXPECT_EQ("SOUND/VOICE/", script.getVoicePath());
	EXPECT_FALSE(script.hasParentalPassword());
}

TEST_F(ConfigTest, SetterClampAndFileLayout) {
	Script script;
	script.setFxVolumeLevel(42);
	script.setMusicVolumeLevel(-1);
	script.setGammaLevel(4);
	EXPECT_EQ(9, script.getFxVolumeLevel());
	EXPECT_EQ(0, script.getMusicVolumeLevel());

	// Empty save folder, password and drives: eight lines; the default save folder makes nine.
	script.savePath.clear();
	ASSERT_TRUE(script.saveConfig());
	EXPECT_EQ("FX_VOLUME=9\nMUSIC_VOLUME=0\nTEXT=YES\nGORE=YES\nQUICK_TIPS=ON\nVOICE=SOUND\\VOICE\\\nGAMMA=4\nTOWN=QUORVAN.SCR\n",
	          readGameFile("CONFIG.INI"));
	script.savePath = "./";
	script.setDialogueTextMode(kDialogueTextClick);
	script.setGoreEnabled(false);
	// Written as OFF or ON, unlike gore's NO and YES. The difference matters when the file is
	// read: QUICK_TIPS=YES counts as off there, so writing YES would lose the setting.
	script.setQuickTipsEnabled(false);
	script.drive2 = "E:";
	ASSERT_TRUE(script.saveConfig());
	EXPECT_EQ("FX_VOLUME=9\nMUSIC_VOLUME=0\nTEXT=CLICK\nGORE=NO\nQUICK_TIPS=OFF\nSAVE=.\\\nVOICE=SOUND\\VOICE\\\nGAMMA=4\nTOWN=QUORVAN.SCR\nDRIVE_2=E:\n",
	          readGameFile("CONFIG.INI"));
}

TEST_F(ConfigTest, WrittenSettingsAreReadBack) {
	// A disc folder's own CONFIG.INI must not hide what the player saved in the game folder.
	writeConfig(ConfigIniWriter().set("FX_VOLUME", "1").text(), "CD1/CONFIG.INI");
	// This file has no FX_VOLUME, so the 9 expected below is the default. A 1 would show that the
	// disc folder's file had been read.
	writeConfig(ConfigIniWriter().set("TOWN", ".\\TOWNS\\EAST.SCR").set("VOICE", "SPEECH\\EN").text());

	Script first;
	ASSERT_TRUE(first.loadConfig(*_resources));
	EXPECT_EQ(9, first.getFxVolumeLevel());
	EXPECT_EQ("TOWNS/EAST.SCR", first.townScriptPath);
	first.setFxVolumeLevel(4);
	first.setGammaLevel(2);
	first.setDialogueTextMode(kDialogueTextNone);
	first.cdRomDrive = "D:";
	ASSERT_TRUE(first.saveConfig());

	Script second;
	ASSERT_TRUE(second.loadConfig(*_resources));
	EXPECT_EQ(4, second.getFxVolumeLevel());
	EXPECT_EQ(2, second.getGammaLevel());
	EXPECT_EQ(kDialogueTextNone, second.getDialogueTextMode());
	EXPECT_EQ("D:", second.cdRomDrive);
	EXPECT_EQ("SPEECH/EN", second.getVoicePath());
	EXPECT_EQ("TOWNS/EAST.SCR", second.townScriptPath);
	EXPECT_EQ(".\\TOWNS\\EAST.SCR", second.townName); // not normalised when read
	// SAVE was not in the file the first script read; the value comes from the line `saveConfig`
	// wrote, with its backslash kept.
	EXPECT_EQ(".\\", second.savePath);
}

// The player's settings file in the game folder is found and rewritten whatever the case of its
// name (a copy that lower-cased every name), not hidden by the disc folder's own nor doubled.
TEST_F(ConfigTest, TheSettingsFileIsFoundWhateverTheCaseOfItsName) {
	writeConfig(ConfigIniWriter().set("FX_VOLUME", "1").text(), "CD1/CONFIG.INI");
	writeConfig(ConfigIniWriter().set("FX_VOLUME", "3").text(), "config.ini");
	Script script;
	ASSERT_TRUE(script.loadConfig(*_resources));
	EXPECT_EQ(3, script.getFxVolumeLevel());
	script.setFxVolumeLevel(6);
	ASSERT_TRUE(script.saveConfig());
	EXPECT_TRUE(readGameFile("config.ini").contains("FX_VOLUME=6"));
	int files = 0;
	// The iterator does not descend into folders, so the file in CD1 is not counted. A second file
	// written as CONFIG.INI beside config.ini would make the count 2.
	for (const auto &entry : std::filesystem::directory_iterator(host().gameDir().c_str()))
		files += entry.is_regular_file() ? 1 : 0;
	EXPECT_EQ(1, files);
	Script reread;
	ASSERT_TRUE(reread.loadConfig(*_resources));
	EXPECT_EQ(6, reread.getFxVolumeLevel());
}

// A disk that fills while the settings are written (here a limit on the size of the files this
// process writes) keeps the player's settings file as it was, and the failure is answered.
TEST_F(ConfigTest, AWriteThatFailsLeavesTheSettingsFileAsItWas) {
	const Common::String old = ConfigIniWriter().set("TOWN", ".\\TOWNS\\EAST.SCR").set("FX_VOLUME", "3").text();
	writeConfig(old);
	Script script;
	ASSERT_TRUE(script.loadConfig(*_resources));
	script.setFxVolumeLevel(7);

	struct rlimit limit;
	ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &limit));
	// Only the soft limit is lowered; with the hard limit untouched, the process may raise it
	// again afterwards. The first line, FX_VOLUME=7, takes 12 bytes with its line end, so 16 bytes
	// run out within the second line.
	const struct rlimit small = { 16, limit.rlim_max };
	// Going over the limit raises SIGXFSZ, which by default ends the process. It has to be ignored
	// before the limit is lowered, so that the write fails with an error instead.
	void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
	ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
	// The answer is kept and checked only after the limit and the signal handler are restored,
	// since a failing ASSERT in between would return with both still changed.
	const bool saved = script.saveConfig();
	setrlimit(RLIMIT_FSIZE, &limit);
	signal(SIGXFSZ, previous);

	EXPECT_FALSE(saved);
	EXPECT_EQ(old, readGameFile("CONFIG.INI"));
	// Nothing else is left beside it.
	int files = 0;
	for (const auto &entry : std::filesystem::directory_iterator(host().gameDir().c_str()))
		files += entry.is_regular_file() ? 1 : 0;
	EXPECT_EQ(1, files);
	// The next write that can be made is.
	ASSERT_TRUE(script.saveConfig());
	Script reread;
	ASSERT_TRUE(reread.loadConfig(*_resources));
	EXPECT_EQ(7, reread.getFxVolumeLevel());
	EXPECT_EQ("TOWNS/EAST.SCR", reread.townScriptPath);
}

TEST_F(ConfigTest, ParentalPasswordIsNeverStoredInTheClear) {
	Script script;
	script.setParentalPassword("Secret12");
	EXPECT_TRUE(script.hasParentalPassword());
	// The getter gives the protected form that also goes into the file, so it cannot be compared
	// with what the player types; `matchesParentalPassword` does that.
	EXPECT_FALSE(script.getParentalPassword().contains("Secret12"));
	EXPECT_TRUE(script.matchesParentalPassword("Secret12"));
	EXPECT_FALSE(script.matchesParentalPassword("secret12"));
	EXPECT_FALSE(script.matchesParentalPassword(""));
	ASSERT_TRUE(script.saveConfig());
	const Common::String file = readGameFile("CONFIG.INI");
	EXPECT_FALSE(file.contains("Secret12"));
	EXPECT_TRUE(file.contains("PASSWORD=PBKDF2-SHA256$"));

	Script reread;
	ASSERT_TRUE(reread.loadConfig(*_resources));
	EXPECT_TRUE(reread.matchesParentalPassword("Secret12"));
	EXPECT_FALSE(reread.matchesParentalPassword("Secret1"));

	// A plain password from an older file still locks the game and is protected when saved.
	writeConfig(ConfigIniWriter().set("PASSWORD", "oldpass").text());
	Script legacy;
	ASSERT_TRUE(legacy.loadConfig(*_resources));
	EXPECT_TRUE(legacy.matchesParentalPassword("oldpass"));
	ASSERT_TRUE(legacy.saveConfig());
	EXPECT_FALSE(readGameFile("CONFIG.INI").contains("oldpass"));

	// Clearing turns the lock off, and a damaged stored form never matches.
	legacy.setParentalPassword("");
	EXPECT_FALSE(legacy.hasParentalPassword());
	// With no password set, any word tried here is accepted, whereas an empty attempt against a
	// set password was refused above.
	EXPECT_TRUE(legacy.matchesParentalPassword("anything"));
	EXPECT_FALSE(PasswordHash::verify("x", "PBKDF2-SHA256$0$00$00"));
	EXPECT_FALSE(PasswordHash::verify("x", "PBKDF2-SHA256$99999999$00$" + Common::String(64, '0')));
}

TEST(PasswordHash, KnownVectors) {
	struct Case {
		const char *password;
		const char *salt;
		uint32 iterations;
		uint32 length;
		const char *hex;
	};
	// Published PBKDF2-HMAC-SHA-256 test vectors.
	const Case cases[] = {
		{ "password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af" },
		{ "password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69" },
		{ "password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43" },
		{ "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
		  "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9" },
	};
	for (const Case &c : cases) {
		// Room for the longest case, 40 bytes. That case needs more than one 32-byte SHA-256
		// block: the second block supplies the last 8 bytes, so it covers joining and cutting
		// blocks.
		byte out[64];
		PasswordHash::pbkdf2Sha256((const byte *)c.password, strlen(c.password), (const byte *)c.salt, strlen(c.salt),
		                           c.iterations, out, c.length);
		Common::String hex;
		// Two digits for each byte, with a leading zero: the second byte of the first vector is
		// 0x0f, and printed as a bare "f" it would shift all digits after it.
		for (uint32 i = 0; i < c.length; i++)
			hex += Common::String::format("%02x", out[i]);
		EXPECT_EQ(c.hex, hex) << c.password << " " << c.iterations;
	}
	byte digest[32];
	PasswordHash::sha256((const byte *)"abc", 3, digest);
	// Only the first and the last byte of the known digest of "abc" are compared.
	EXPECT_EQ(0xba, digest[0]);
	EXPECT_EQ(0xad, digest[31]);
}

} // namespace
