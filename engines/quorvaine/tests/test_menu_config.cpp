/*
 * Checks how the menu texts are read from MENU.INI, which defaults stand in for missing values,
 * and how the prompt for using an item is put together. The main test writes a file variant into a
 * fresh host folder, loads it through a ResourceManager and compares selected members, found by
 * short names through a helper. Another feeds a very large file straight to the line scanner and
 * the parser to bound their memory use and check the values found.
 */
#include "testing/testing.h"

#include "fixtures/menu_ini_writer.h"
#include "quorvaine/menu_config.h"
#include "quorvaine/resource_manager.h"

#include <gtest/gtest.h>

using namespace QuorvaineFixtures;
using namespace Quorvaine;

namespace {

// A member of the configuration by a short name: a member name, "option<n>" or "day<n>".
Common::String field(const MenuTextConfig &c, const Common::String &name) {
	// The number follows the 6 letters of the prefix and counts from 0, while the file's keys
	// count from 1: "option0" is the value of options_menu_1.
	if (name.hasPrefix("option"))
		return c.optionLabels[atoi(name.c_str() + 6)];
	if (name.hasPrefix("day"))
		return c.dayNames[atoi(name.c_str() + 3)];
	// The table holds references into c, so building it copies no strings; only the match is
	// copied on return.
	const struct {
		const char *name;
		const Common::String &value;
	} members[] = {
		{ "yes", c.yesLabel }, { "no", c.noLabel }, { "click", c.clickLabel }, { "on", c.onLabel },
		{ "newGame", c.newGameLabel }, { "quitGame", c.quitGameLabel }, { "talkTo", c.talkToLabel },
		{ "examineThe", c.examineTheLabel }, { "use", c.useLabel }, { "useOn", c.useOnLabel },
		{ "keyword", c.keywordLabel }, { "exit", c.exitLabel }, { "quickTips", c.quickTipsHeader },
	};
	for (const auto &m : members) {
		if (name == m.name)
			return m.value;
	}
	// A mistyped name has to fail loudly, because an empty string is also a valid expectation, as
	// for "keyword" in the shipped layout.
	ADD_FAILURE() << "unknown field " << name.c_str();
	return Common::String();
}

// One expected member; a case lists only those that its variant is about.
struct Expect {
	const char *field;
	const char *value;
};

TEST(MenuConfig, MenuIniVariants) {
	struct Case {
		const char *what;
		bool hasFile;
		Bytes file;
		bool demo;
		bool result;
		Common::Array<Expect> expect;
	};
	// Values come by two routes. The quit, new game and option texts are scanned raw: the first
	// line with the key wins in any section, and underscores and outer spaces stay. The others are
	// read from the menu section with underscores turned into spaces, so "Key_word" becomes "Key
	// word" and a "yes" under [other] is ignored. A missing file still counts as success, while a
	// malformed one returns false.
	const Case cases[] = {
		{ "full game without the file uses the padded built-in texts", false, {}, false, true,
		  { { "yes", "Yes" }, { "no", "No" }, { "click", "Click" }, { "option0", " SOUND FX              " },
		    { "option1", " MUSIC               " }, { "option3", "TEXT" }, { "quitGame", " QUIT QUORVAINE?" },
		    { "day5", "Saturday" } } },
		{ "the demo without the file keeps the plain defaults", false, {}, true, true,
		  { { "yes", "YES" }, { "click", "Click" }, { "option0", "SOUND FX" }, { "newGame", "START A NEW GAME?" },
		    { "quitGame", " QUIT QUORVAINE?" } } },
		{ "the shipped layout", true, writeMenuIni(standardMenuIniLines()), false, true,
		  { { "option0", " SOUND FX " }, { "option1", "MUSIC" }, { "option2", "GAMMA" }, { "yes", "Yes" },
		    { "newGame", "START_A_NEW_GAME?" }, { "talkTo", "Talk to" }, { "examineThe", "Look at the" },
		    { "useOn", "with" }, { "day0", "Montag" }, { "day1", "Tuesday" }, { "exit", "Leave now" },
		    { "quickTips", "Quick Tips" }, { "keyword", "" } } },
		{ "empty values leave the defaults", true, writeMenuIni({ "yes=", "newgame=", "on=", "options_menu_4=" }), false, true,
		  { { "yes", "YES" }, { "newGame", "NEW GAME" }, { "on", "On" }, { "option3", "TEXT" } } },
		{ "the raw scan takes the first line of a key in any section", true,
		  writeMenuIni({ "[other]", "quitgame=FIRST_ONE", "yes=Ja", "options_menu_1=  RAW  ", "[menu]", "quitgame=SECOND",
		                 "options_menu_1=INI" }, false, false),
		  false, true, { { "quitGame", "FIRST_ONE" }, { "yes", "YES" }, { "option0", "  RAW  " } } },
		{ "keys before any section belong to the menu section", true,
		  writeMenuIni({ "click=Press", "keyword=Key_word", "use=Apply" }, true, false), false, true,
		  { { "click", "Press" }, { "keyword", "Key word" }, { "use", "Apply" } } },
		{ "an unreadable file keeps the plain defaults", true, writeMenuIni({ "[menu", "yes=Ja" }, true, false), false, false,
		  { { "yes", "YES" }, { "option0", "SOUND FX" }, { "day0", "Monday" } } },
	};
	for (const Case &c : cases) {
		// A fresh game folder per case: the host's folder listing is read once.
		Testing::TestHost host;
		if (c.hasFile) {
			ASSERT_TRUE(host.writeGameFile("CD1/MENU.INI", c.file.data(), c.file.size()));
		}
		ResourceManager resources;
		MenuTextConfig config;
		// Shows that loading resets the object first: this text must not survive where the file
		// gives no value.
		config.yesLabel = "stale";
		EXPECT_EQ(loadMenuTextConfig(&resources, c.demo, config), c.result) << c.what;
		for (const Expect &e : c.expect)
			EXPECT_STREQ(field(config, e.field).c_str(), e.value) << c.what << ": " << e.field;
		// Both lists keep their full length whatever the file holds, so callers can index up to
		// the constants.
		EXPECT_EQ(config.optionLabels.size(), kMenuOptionCount) << c.what;
		EXPECT_EQ(config.dayNames.size(), kMenuDayCount) << c.what;
	}

	MenuTextConfig config;
	// Without a ResourceManager the load fails but still fills in the plain defaults, here the
	// unpadded "SOUND FX" even though the demo flag is false.
	EXPECT_FALSE(loadMenuTextConfig(nullptr, false, config));
	EXPECT_STREQ(config.yesLabel.c_str(), "YES");
	EXPECT_STREQ(config.optionLabels[0].c_str(), "SOUND FX");
}

// A MENU.INI of a million line ends (as CR LF and as LF) around its keys reads the keys, and its
// lines take at most 8 bytes for each of the file's bytes rather than a string each.
TEST(MenuConfig, AFileOfVeryManyLinesReadsInFewBytes) {
	// The LF round is the tighter one: each empty line adds a single byte to the file and so
	// allows only 8 bytes of storage.
	for (const char *end : { "\r\n", "\n" }) {
		const uint32 endLength = (uint32)strlen(end);
		Common::String text;
		for (int i = 0; i < 1000000; i++) {
			text += end;
			if (i == 500000)
				text += "[menu]\r\nyes=Ja\r\noptions_menu_2= RAW \r\n";
		}
		Bytes file;
		for (uint32 i = 0; i < text.size(); i++)
			file.push_back((byte)text[i]);

		const MenuIniLines lines(file);
		EXPECT_LE(lines.bytes(), 8ull * file.size()) << endLength;
		Common::String value;
		// The key is found regardless of case, and the value keeps its outer spaces.
		EXPECT_TRUE(lines.raw("OPTIONS_MENU_2", value)) << endLength;
		EXPECT_STREQ(" RAW ", value.c_str());
		EXPECT_FALSE(lines.raw("no", value)) << endLength;

		MenuTextConfig config;
		// The parser is called directly here, so the test sizes the option list itself before
		// entry 1 is filled.
		config.optionLabels.resize(kMenuOptionCount);
		ASSERT_TRUE(parseMenuTextConfig(file, config)) << endLength;
		EXPECT_STREQ("Ja", config.yesLabel.c_str());
		EXPECT_STREQ(" RAW ", config.optionLabels[1].c_str());
	}
}

// Uses the labels of a default-constructed configuration. Without a target the prompt ends after
// "on" with no trailing space, and without an item it is empty even if a target is given.
TEST(MenuConfig, UseItemPrompt) {
	MenuTextConfig config;
	struct Case {
		const char *item;
		const char *target;
		const char *prompt;
	};
	const Case cases[] = {
		{ "key", "door", "Use key on door" },
		{ "key", "", "Use key on" },
		{ "", "door", "" },
		{ "", "", "" },
	};
	for (const Case &c : cases)
		EXPECT_STREQ(buildUseItemPrompt(config, c.item, c.target).c_str(), c.prompt) << c.item << "/" << c.target;
	EXPECT_FALSE(config.hasQuickTipsHeader());
	EXPECT_FALSE(config.hasDialogueKeywordLabel());
}

} // End of anonymous namespace
