/*
 * Drives the translation strings from file bytes to displayed text. The first tests feed string
 * files from memory to a TextStringTable and check its entries, its faults and the keys and
 * fillers used with it. The fixture tests write archives and loose string files into a game
 * folder, list and load them as packages, and then let the engine pick between a package's text
 * and the game's own. State matters in two places: a table keeps its old entries when a load
 * fails, while package data is emptied, and the engine reads its language setting when
 * loadTranslation is called.
 */
#include "screen_fixture.h"

#include "common/config-manager.h"
#include "common/memstream.h"

#include "lomvar/translation.h"

using namespace Lomvar;
using namespace LomvarFixtures;
using LomvarTests::ScreenFixture;

namespace {

// The stream frees the malloc'd copy itself, so the text passed in may be a temporary. The
// terminator is copied too, which keeps the allocation above zero bytes for an empty text, but the
// stream's length leaves it out, so the parser doesn't meet a NUL at the end.
Common::SeekableReadStream *textStream(const Common::String &text) {
	byte *copy = (byte *)malloc(text.size() + 1);
	memcpy(copy, text.c_str(), text.size() + 1);
	return new Common::MemoryReadStream(copy, text.size(), DisposeAfterUse::YES);
}

// One expected pair. The key may differ in case from the file's spelling, since lookups ignore
// case.
struct Entry {
	const char *key;
	const char *value;
};

class LomvarTranslation : public ScreenFixture {
protected:
	// A failing ASSERT in a helper returns from the helper alone: the test is marked failed but
	// still runs on, so later failures may only follow from this one.
	void put(const Common::String &name, const Bytes &bytes) {
		ASSERT_TRUE(host().writeGameFile(name, bytes.data(), bytes.size()));
	}
	// The archive's name and its member's name are given separately so that a test can make them
	// disagree on the language.
	void putPackage(const Common::String &fileName, const Common::String &member, const Common::String &text) {
		put(fileName, writeZip({ { member, textBytes(text) } }));
	}
	Common::Array<TranslationPackageDefinition> packages() {
		Common::Array<TranslationPackageDefinition> list;
		listAvailableTranslationPackages(host().gameDir(), list);
		return list;
	}
};

} // End of anonymous namespace

// The string file: sections by TAB depth, keys joined by dots and compared without regard to
// case, quotes and escapes in values, comments, colons inside values, every kind of line end.
TEST(LomvarStringTable, Entries) {
	// Points the escape rows settle: \r becomes a newline just as \n does, an unknown escape such
	// as \q keeps its backslash, and \x takes exactly two digits, so \x41\x62c gives "Abc". A \x4
	// cut short by the end of the line stays as written, whereas two characters that are not hex
	// digits make the file malformed. In the last row the indented line counts as depth 0, so its
	// key is "t" and not "s.t".
	const struct Case {
		const char *what;
		const char *file;
		Common::Array<Entry> entries;
	} cases[] = {
		{ "comments and blank lines only", "# a comment\n\n   \n\t# indented comment\n", {} },
		{ "sections", "scene_choices:\n\t12:\n\t\t3: Go home\n\t\t4: Stay\n\t13:\n\t\t0: Run\nmap:\n\t1: Harbour\n",
		  { { "scene_choices.12.3", "Go home" }, { "Scene_Choices.12.4", "Stay" }, { "SCENE_CHOICES.13.0", "Run" },
		    { "map.1", "Harbour" } } },
		{ "back to any depth", "a:\n\tb:\n\t\tc: 1\nd: 2\n", { { "a.b.c", "1" }, { "d", "2" } } },
		{ "quotes", "a: \"  spaced  \"\nb: \"\"\nc: \"\nd: say \"hi\"\n",
		  { { "a", "  spaced  " }, { "b", "" }, { "c", "" }, { "d", "say \"hi\"" } } },
		{ "escapes", "n: a\\nb\nr: a\\rb\nt: a\\tb\nq: a\\qb\nx: \\x41\\x62c\nend: ab\\x4\nlast: ab\\\nbs: \\\\n\nquote: \\\"\n",
		  { { "n", "a\nb" }, { "r", "a\nb" }, { "t", "a\tb" }, { "q", "a\\qb" }, { "x", "Abc" }, { "end", "ab\\x4" },
		    { "last", "ab\\" }, { "bs", "\\n" }, { "quote", "\"" } } },
		{ "utf-8 bytes by escape", "e: \\xc3\\xa9\n", { { "e", "\xc3\xa9" } } },
		{ "colons and hashes in values", "time: 10:30\nnote: a # b\n", { { "time", "10:30" }, { "note", "a # b" } } },
		{ "later entries replace", "a: 1\nA: 2\n", { { "a", "2" } } },
		{ "line ends", "a: 1\r\nb: 2\rc: 3", { { "a", "1" }, { "b", "2" }, { "c", "3" } } },
		{ "spaces are no depth", "s:\n    t: 1\n", { { "t", "1" } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		TextStringTable table;
		Common::String fault;
		ASSERT_TRUE(table.load(textStream(c.file), &fault)) << fault.c_str();
		// The count catches what the lookups below can't: a section stored as an entry of its own,
		// or a replaced key kept twice ("a" and "A" must leave one entry).
		EXPECT_EQ(c.entries.size(), table.entries().size());
		for (const Entry &e : c.entries) {
			const Common::String *value = table.getString(e.key);
			ASSERT_TRUE(value) << e.key;
			EXPECT_EQ(Common::String(e.value), *value) << e.key;
		}
	}
	TextStringTable table;
	EXPECT_FALSE(table.load(nullptr));
}

// A malformed file is refused with its fault and leaves the table as it was.
TEST(LomvarStringTable, MalformedFiles) {
	const struct Case {
		const char *what;
		const char *file;
		const char *fault;
	} cases[] = {
		{ "no colon", "a: 1\njust words\n", "QEX translation string line encountered without colon" },
		{ "first line indented", "\ta: 1\n", "QEX translation string table has incorrect indentation" },
		{ "two below a section", "a:\n\t\tb: 1\n", "QEX translation string table has incorrect indentation" },
		{ "below an entry", "a: 1\n\tb: 2\n", "QEX translation string table has incorrect indentation" },
		{ "bad hex escape", "a: x\\xZZy\n", "QEX translation string has invalid hex escape near \"\\xZZy\"" },
	};
	// The table is filled first so that a refused load has something to damage. In the first case
	// "a: 1" is valid and comes before the bad line, so a count of 1 afterwards shows that entries
	// read ahead of the fault were not added.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		TextStringTable table;
		ASSERT_TRUE(table.load(textStream("kept: yes\n")));
		Common::String fault;
		EXPECT_FALSE(table.load(textStream(c.file), &fault));
		EXPECT_EQ(Common::String(c.fault), fault);
		ASSERT_TRUE(table.getString("kept"));
		EXPECT_EQ(1u, table.entries().size());
	}
}

TEST(LomvarStringTable, Keys) {
	EXPECT_EQ(Common::String("scene_choices.12.3"), makeTextStringKey(kTextTranslationSceneChoice, 12, 3));
	// A map key uses just the first number, so the 9 is dropped; the scene_choice_move key below
	// uses neither.
	EXPECT_EQ(Common::String("map.7"), makeTextStringKey(kTextTranslationMap, 7, 9));
	EXPECT_EQ(Common::String("game_over.2"), makeTextStringKey(kTextTranslationGameOver, 2, 0));
	EXPECT_EQ(Common::String("system.scene_choice_move"), makeTextStringKey(kTextTranslationSceneChoiceMove, 4, 5));
	// A kind without a key gives an empty string.
	EXPECT_EQ(Common::String(), makeTextStringKey(4, 1, 1));
}

// Texts from packages and from the program file are filled only with %d-style conversions: a
// text asking for anything else (a string, a pointer, a write) is not filled at all.
TEST(LomvarStringTable, NumberFormats) {
	// With a count of 4 the values fill from the left: 3, 2, 19 and 5 give "3: Day 2 19:05". The
	// count is a ceiling, so a text with fewer conversions passes, while "%d %d" with a count of 1
	// is refused.
	const int32 values[4] = { 3, 2, 19, 5 };
	const struct Case {
		const char *format;
		uint count;
		const char *out; // null: refused
	} cases[] = {
		{ "Slot %d", 1, "Slot 3" },
		{ "%02d%%", 1, "03%" },
		{ "%-3d|", 1, "3  |" },
		{ "%ld", 1, "3" },
		{ "%d: Day %d %02d:%02d", 4, "3: Day 2 19:05" },
		{ "no numbers", 1, "no numbers" },
		{ "%s", 1, nullptr },
		{ "%n", 1, nullptr },
		{ "%d %d", 1, nullptr },
		{ "%x", 1, nullptr },
		{ "%999999d", 1, nullptr },
		{ "trailing %", 1, nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.format);
		Common::String out;
		EXPECT_EQ(c.out != nullptr, formatTextWithNumbers(c.format, values, c.count, out));
		// A refused text must leave the output empty, without the part filled before the bad
		// conversion: "%d %d" may not yield "3 ".
		EXPECT_EQ(Common::String(c.out ? c.out : ""), out);
	}
}

TEST(LomvarStringTable, ClockPlaceholders) {
	const char *text = "{slot}: Nov {day}, {hour12}:{min} {ampm} ({hour24}) {slot} 100%";
	// The last arguments are slot, day and minutes. Day 0 is Nov 10, and 1140 / 60 = 19, shown as
	// 7 PM. A lone percent sign is plain text here.
	EXPECT_EQ(Common::String("3: Nov 10, 7:00 PM (19) 3 100%"), fillClockPlaceholders(text, 3, 0, 1140));
	// Minutes past a full day wrap: 1445 - 1440 = 5 gives 12:05 AM. The date comes from the day
	// argument alone, 10 + 4 = 14, and the wrap does not move it on.
	EXPECT_EQ(Common::String("8: Nov 14, 12:05 AM (0) 8 100%"), fillClockPlaceholders(text, 8, 4, 1445));
	EXPECT_EQ(Common::String("1: Nov 11, 12:00 PM (12) 1 100%"), fillClockPlaceholders(text, 1, 1, 720));
}

// Packages are found as archives (either prefix, any case of the name, holding their string
// file), as loose string files and in language subfolders, in the order first met.
TEST_F(LomvarTranslation, Discovery) {
	putPackage("QEX_TRANSLATION_FR.DAT", "strings_fr.yml", "a: 1\n");
	putPackage("qex-translation-xx.dat", "strings_xx.yml", "a: 1\n");
	putPackage("qex_translation_xx.dat", "strings_xx.yml", "a: 2\n");
	// Skipped, because the member's language differs from the one in the archive's name. The next
	// archive and "strings_.yml" are skipped for having no language, and the "it" folder for
	// holding a "pt" file.
	putPackage("qex-translation-yy.dat", "strings_zz.yml", "a: 1\n");
	putPackage("qex-translation-.dat", "strings_.yml", "a: 1\n");
	put("translation/strings_de.yml", textBytes("a: 1\n"));
	put("translation/strings_.yml", textBytes("a: 1\n"));
	put("translation/es/strings_es.yml", textBytes("a: 1\n"));
	put("translation/it/strings_pt.yml", textBytes("a: 1\n"));
	const Common::Array<TranslationPackageDefinition> list = packages();
	ASSERT_EQ(4u, list.size());
	EXPECT_EQ(Common::String("fr"), list[0].language);
	EXPECT_EQ(Common::String("French"), list[0].description);
	EXPECT_TRUE(list[0].archivePath.hasSuffix("QEX_TRANSLATION_FR.DAT"));
	EXPECT_EQ(Common::String("xx"), list[1].language);
	// A code without a known language name serves as its own description.
	EXPECT_EQ(Common::String("xx"), list[1].description);
	EXPECT_TRUE(list[1].archivePath.hasSuffix("qex-translation-xx.dat"));
	EXPECT_EQ(Common::String("de"), list[2].language);
	// An empty archive path marks a package found as loose files.
	EXPECT_TRUE(list[2].archivePath.empty());
	EXPECT_EQ(Common::String("es"), list[3].language);
	EXPECT_TRUE(isTranslationPackageAvailable(host().gameDir(), "XX"));
	EXPECT_FALSE(isTranslationPackageAvailable(host().gameDir(), "pt"));
}

// The first archive of a language is loaded; loose files of its subfolder override its members.
TEST_F(LomvarTranslation, LoadingAPackage) {
	putPackage("qex-translation-xx.dat", "strings_xx.yml", "a: from the archive\nb: archive b\n");
	putPackage("qex_translation_xx.dat", "strings_xx.yml", "a: from the second archive\n");
	TextTranslationData data;
	ASSERT_TRUE(loadTranslationPackage(host().gameDir(), "xx", data));
	ASSERT_TRUE(data.strings.getString("a"));
	EXPECT_EQ(Common::String("from the archive"), *data.strings.getString("a"));
	ASSERT_TRUE(data.searchSet);

	// The loose file replaces the archive's member of the same name as a whole. The two are not
	// merged, so "b", which only the archive's file has, is gone after the second load.
	put("translation/xx/strings_xx.yml", textBytes("a: loose\n"));
	ASSERT_TRUE(loadTranslationPackage(host().gameDir(), "xx", data));
	EXPECT_EQ(Common::String("loose"), *data.strings.getString("a"));
	EXPECT_FALSE(data.strings.getString("b"));

	Common::String fault;
	// The data still holds "xx" here. A failed load must clear both the search set and the
	// strings, or texts of the former language would remain in use.
	EXPECT_FALSE(loadTranslationPackage(host().gameDir(), "qq", data, &fault));
	EXPECT_FALSE(data.searchSet);
	EXPECT_TRUE(data.strings.entries().empty());
}

// The game folder's "translation" folder is found whatever the case of its name (a copy that
// changed the case of every name).
TEST_F(LomvarTranslation, TheTranslationFolderIsFoundWhateverTheCaseOfItsName) {
	put("Translation/strings_de.yml", textBytes("a: 1\n"));
	put("Translation/xx/strings_xx.yml", textBytes("a: loose\n"));
	const Common::Array<TranslationPackageDefinition> list = packages();
	ASSERT_EQ(2u, list.size());
	EXPECT_EQ(Common::String("de"), list[0].language);
	EXPECT_EQ(Common::String("xx"), list[1].language);
	TextTranslationData data;
	ASSERT_TRUE(loadTranslationPackage(host().gameDir(), "xx", data));
	ASSERT_TRUE(data.strings.getString("a"));
	EXPECT_EQ(Common::String("loose"), *data.strings.getString("a"));
}

// Started with "qex_text_language", the engine shows the package's texts where it has them and
// the game's own elsewhere; a package with a malformed string file is refused and the game goes
// on with its own texts.
TEST_F(LomvarTranslation, EngineTexts) {
	putPackage("qex-translation-xx.dat", "strings_xx.yml",
	           "scene_choices:\n\t1:\n\t\t0: \"Translated one\"\n\t\t1: \"\"\nsystem:\n\tsave_slot_empty: Slot %d is free\n"
	           "\tno_save_data: %s\n\tsave_slot_occupied: \"{slot}: Nov {day}, {hour12}:{min} {ampm}\"\nmap:\n\t3: Pier\n");
	// Set before loadTranslation, which reads it.
	ConfMan.set("qex_text_language", "xx");
	engine->loadTranslation();
	ASSERT_TRUE(engine->translationLoaded);
	bool translated = false;
	EXPECT_EQ(Common::U32String("Translated one"),
	          engine->translateTextForDisplay(kTextTranslationSceneChoice, 1, 0, Common::U32String("own"), &translated));
	EXPECT_TRUE(translated);
	// An empty translation counts as none, so the game's own text is returned. The flag is still
	// true from the call before, so this also checks that the call resets it.
	EXPECT_EQ(Common::U32String("own"),
	          engine->translateTextForDisplay(kTextTranslationSceneChoice, 1, 1, Common::U32String("own"), &translated));
	EXPECT_FALSE(translated);
	EXPECT_EQ(Common::U32String("Pier"), engine->translateTextForDisplay(kTextTranslationMap, 3, 0, Common::U32String("own")));
	EXPECT_EQ(Common::U32String("Slot 4 is free"), engine->formatSystemTextForDisplay("save_slot_empty", "own %d", 4));
	// The package's text for this key is "%s", which can't be filled with a number, so the
	// fallback is filled instead.
	EXPECT_EQ(Common::U32String("own 4"), engine->formatSystemTextForDisplay("no_save_data", "own %d", 4));
	EXPECT_EQ(Common::U32String("3: Nov 10, 7:00 PM"),
	          engine->formatSystemClockTextForDisplay("save_slot_occupied", "%d %d %d %d", 3, 0, 1140));
	// The fallback gets slot, day, hour and minute as plain numbers: 1140 splits into 19 and 0,
	// and the day stays 0 rather than becoming 10.
	EXPECT_EQ(Common::U32String("3 0 19 0"), engine->formatSystemClockTextForDisplay("save_slot_empty_x", "%d %d %d %d", 3, 0, 1140));
	// The program file's fallback is filled the same safe way.
	EXPECT_EQ(Common::U32String(), engine->formatSystemTextForDisplay("missing", "%s", 4));

	putPackage("qex-translation-bad.dat", "strings_bad.yml", "a: 1\nno colon here\n");
	ConfMan.set("qex_text_language", "bad");
	Testing::WarningLog log("QEX: Translation");
	// Loaded on the same engine, whose translation was in use until now. The failure must turn it
	// off, and map 3, "Pier" a moment ago, reads as the game's own text again.
	engine->loadTranslation();
	EXPECT_FALSE(engine->translationLoaded);
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].contains("without colon"));
	EXPECT_EQ(Common::U32String("own"), engine->translateTextForDisplay(kTextTranslationMap, 3, 0, Common::U32String("own")));
	// The configuration is shared across the program, so the language is taken out again.
	ConfMan.removeKey("qex_text_language", ConfMan.getActiveDomainName());
}

// Keys repeat their sections' names: a table whose keys together would take the square of its
// bytes (one long section name over many short entries) is refused; a large table of real
// shape loads whole.
TEST(LomvarStringTable, KeysStayWithinAFewTimesTheFile) {
	// Some 80 KB of file would need 8192 keys of over 8192 characters, about 67 MB.
	Common::String longSection(8192, 's');
	Common::String squared = longSection + ":\n";
	for (int i = 0; i < 8192; i++)
		squared += Common::String::format("\t%d: v\n", i);
	// The ordinary shape for comparison: 2000 sections of 9 entries make 18000 keys of at most 20
	// characters, under three times the file's size.
	Common::String large = "scene_choices:\n";
	for (int i = 0; i < 2000; i++) {
		large += Common::String::format("\t%d:\n", i);
		for (int k = 0; k < 9; k++)
			large += Common::String::format("\t\t%d: c\n", k);
	}
	// An entry count of 0 stands for a file that must be refused.
	const struct Case {
		const char *what;
		const Common::String &file;
		uint32 entries;
	} cases[] = { { "one long section over short entries", squared, 0 },
		          { "two thousand choice sets", large, 18000 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		TextStringTable table;
		Common::String fault;
		const bool loaded = table.load(textStream(c.file), &fault);
		EXPECT_EQ(c.entries != 0, loaded) << fault.c_str();
		if (!loaded) {
			EXPECT_EQ(Common::String("QEX translation string table has keys longer than its file can hold"), fault);
			continue;
		}
		EXPECT_EQ(c.entries, table.entries().size());
		// The last entry of the last section, so the table was read to its end.
		EXPECT_TRUE(table.getString("scene_choices.1999.8"));
	}
}
