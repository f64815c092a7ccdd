// Translation packages: listing a game folder, loading a package into the engine and the
// script strings and labels it then replaces.

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/textconsole.h"
#include "fixtures/script_writer.h"
#include "fixtures/tqz2_writer.h"
#include "fixtures/view_fixtures.h"
#include "testing/byte_writer.h"
#include "testing/testing.h"
#include "tovan/actionbar.h"
#include "tovan/detection.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/translation.h"
#include "tovan/view1.h"

using TovanFixtures::TranslationPackageWriter;
using TovanTest::StringBlock;

namespace {

// The warning hook is a plain function without a context argument, so this pointer tells it which
// list to fill. It is null while no TranslationWorld lives.
Common::StringArray *g_warnings = nullptr;

// Keeps messages of the kind "warning" and drops the rest, so the tests can count warnings
// exactly.
void collectWarning(const char *kind, const char *message) {
	if (g_warnings && Common::String(kind) == "warning")
		g_warnings->push_back(message);
}

// A headless host and an engine of one edition, collecting warnings while it lives.
class TranslationWorld {
public:
	// Only one world may live at a time, because a second one would take over the hook and the
	// list pointer. The hook is set in the body, when _warnings has been constructed; warnings
	// raised while the engine is being built are not collected.
	explicit TranslationWorld(Tovan::TovanEdition edition = Tovan::kEditionFull)
		: _engine(g_system, Tovan::tovanGameDescription(edition)) {
		g_warnings = &_warnings;
		Common::setWarningHook(collectWarning);
		Common::setQuietWarnings(true);
	}
	// This body runs before the members are destroyed, so a warning raised while the engine goes
	// away cannot reach a list that is being torn down.
	~TranslationWorld() {
		Common::setWarningHook(nullptr);
		Common::setQuietWarnings(false);
		g_warnings = nullptr;
	}

	void writePackage(const Common::String &name, const Common::Array<byte> &bytes) {
		// A failed ASSERT leaves only this method, not the test that called it; the test goes on
		// without the package and fails in its later expectations.
		ASSERT_TRUE(_host.writeGameFile(name, bytes.data(), bytes.size())) << name.c_str();
	}
	// Chooses the package by code and loads it the way start-up does.
	void load(const char *code) {
		ConfMan.set("tovan_translation", code);
		_engine.loadTranslation();
	}

	// The order of these members matters: the host is constructed before the engine and destroyed
	// after it.
	Testing::TestHost _host;
	Tovan::TovanEngine _engine;
	Common::StringArray _warnings;
};

// A small package with a valid header, for tests in which only the file name or the header counts.
Common::Array<byte> validPackage() {
	return TranslationPackageWriter().scene(1, {"x"}).bytes();
}

TEST(Translation, PackagesAreFoundByFileNameAndHeader) {
	TranslationWorld w;
	// These 13 bytes begin like a valid package but are one byte short of the 14-byte header.
	const Common::Array<byte> shortFile = {'T', 'Q', 'Z', '2', 1, 0, 0, 0, 0, 0, 0, 0, 0};
	// Three files qualify: fr, EN and zz. The others fail by an empty code, another prefix,
	// another extension, a different magic, version 2 or the short header.
	const struct File {
		const char *name;
		Common::Array<byte> bytes;
	} files[] = {
		{"tovan-translation-fr.dat", validPackage()},
		{"TOVAN-Translation-EN.DAT", validPackage()},
		{"tovan-translation-zz.dat", validPackage()},
		{"tovan-translation-.dat", validPackage()},
		{"other-translation-it.dat", validPackage()},
		{"tovan-translation-es.txt", validPackage()},
		{"tovan-translation-de.dat", TranslationPackageWriter().scene(1, {"x"}).magic("TQZ1").bytes()},
		{"tovan-translation-nl.dat", TranslationPackageWriter().scene(1, {"x"}).version(2).bytes()},
		{"tovan-translation-pl.dat", shortFile},
	};
	for (const File &f : files)
		w.writePackage(f.name, f.bytes);

	const Common::Array<Tovan::TranslationPackage> found =
	    Tovan::listTranslationPackages(Common::FSNode(Common::Path(w._host.gameDir())), "tovan");
	ASSERT_EQ(3u, found.size());
	// The result is ordered by code, not by the order of writing. The code is given in lower case,
	// while the file name keeps the spelling it has on disk.
	const struct Expected {
		const char *code, *fileName;
	} expected[] = {{"en", "TOVAN-Translation-EN.DAT"}, {"fr", "tovan-translation-fr.dat"},
	                {"zz", "tovan-translation-zz.dat"}};
	for (uint i = 0; i < 3; i++) {
		EXPECT_EQ(expected[i].code, found[i].code) << i;
		EXPECT_EQ(expected[i].fileName, found[i].fileName) << i;
	}
	EXPECT_NE("en", found[0].description) << "a known language shows the host's name for it";
	EXPECT_EQ("zz", found[2].description) << "an unknown code shows itself";

	// A folder that does not exist gives an empty list rather than an error.
	EXPECT_TRUE(Tovan::listTranslationPackages(Common::FSNode(Common::Path(w._host.gameDir() + "/none")), "tovan")
	                .empty());
}

TEST(Translation, AMissingPackageLeavesTheTextsAndWarns) {
	// A null warning means that none may be raised. Choosing no package, or an edition without
	// translations, is silent; only a chosen code without a package warns.
	const struct Case {
		const char *name;
		Tovan::TovanEdition edition;
		const char *code;
		const char *warning;
		bool loaded;
	} cases[] = {
		{"no package chosen", Tovan::kEditionFull, "", nullptr, false},
		{"the code is matched without regard to case", Tovan::kEditionFull, "EN", nullptr, true},
		{"no package has the code", Tovan::kEditionFull, "de",
		 "Cannot open tovan translation package for 'de'", false},
		{"the planar-disk edition has no translations", Tovan::kEditionAmiga, "en", nullptr, false},
	};
	for (const Case &c : cases) {
		TranslationWorld w(c.edition);
		// Every case has this package in its folder, so the entry for scene 3 shows whether it was
		// loaded.
		w.writePackage("Tovan-Translation-En.dat", TranslationPackageWriter().scene(3, {"one"}).bytes());
		w.load(c.code);
		EXPECT_EQ(c.loaded, w._engine._sceneTranslations.contains(3)) << c.name;
		if (c.warning) {
			ASSERT_EQ(1u, w._warnings.size()) << c.name;
			EXPECT_EQ(c.warning, w._warnings[0]) << c.name;
		} else {
			EXPECT_TRUE(w._warnings.empty()) << c.name;
		}
	}
}

// Loads one package with awkward entries, then checks the script strings by position and the two
// kinds of labels by name.
TEST(Translation, PackageTextsReplaceScriptStrings) {
	TranslationWorld w;
	w.writePackage("tovan-translation-en.dat",
	               TranslationPackageWriter()
	                   .scene(3, {"one", "\xF0\xF0", "", "four", "f\xF0ive"})
	                   .scene(4, {"stale"})
	                   .scene(4, {"fresh"})
	                   .object(8, {"ONE", "TWO"})
	                   .hotspotLabel("T\x81r", "Door")
	                   .hotspotLabel("Tisch", "")
	                   .hotspotLabel("Bett", "Bed")
	                   .hotspotLabel("Bett", "Cot")
	                   .uiLabel("Gehe", "Walk")
	                   .bytes());
	w.load("en");
	// If the package were refused, every case below would fail for the same reason, so the test
	// stops here.
	ASSERT_TRUE(w._warnings.empty());

	const Common::Array<byte> key = {0x5A, 0x13, 0x77};
	// The engine has to hold the same key as the string blocks, or it could not decode them.
	w._engine._stringKey = key;
	StringBlock strings(key);
	strings.add("eins");
	// The position of the second string is kept. Decoding starts from a position, and the ordinal
	// used to find the translation is the number of strings before it, here 1.
	const uint16 second = strings.add("zwei");
	strings.add("drei");
	strings.add("vier");
	strings.add("fuenf");
	// The block holds "a", an empty string and "b". Only "a" counts for the position of "b", so
	// its ordinal is 1 and it takes the scene's "\xF0\xF0", shown as one space; with ordinal 2 it
	// would meet an empty entry.
	StringBlock holed(key);
	holed.add("a");
	holed.add("");
	const uint16 afterHole = holed.add("b");

	// A key of 0 stands for no scene or no object. In the first row ordinals 1 to 4 are read: the
	// 0xF0 pair becomes a space, the empty entry keeps "drei", "four" is taken over, and the 0xF0
	// inside "five" disappears.
	const struct Case {
		const char *name;
		const StringBlock &block;
		int position, count, sceneKey, objectKey;
		Common::StringArray expected;
	} cases[] = {
		{"scene strings by ordinal; 0xF0 alone shows as a space, an empty one stays German", strings, second, 4, 3, 0,
		 {" ", "drei", "four", "five"}},
		{"the object's entry wins over the scene's", strings, second, 2, 3, 8, {"TWO", "drei"}},
		{"an object without an entry keeps its strings", strings, 0, 1, 0, 9, {"eins"}},
		{"a later record for the same scene replaces the earlier", strings, 0, 1, 4, 0, {"fresh"}},
		{"no key asks for no translation", strings, 0, 1, 0, 0, {"eins"}},
		{"the ordinal counts only the strings before an empty one", holed, afterHole, 1, 3, 0, {" "}},
	};
	for (const Case &c : cases) {
		Common::MemoryReadStream stream(c.block.bytes().data(), c.block.bytes().size());
		EXPECT_EQ(c.expected, w._engine.decodeStrings(&stream, c.position, c.count, c.sceneKey, c.objectKey))
		    << c.name;
	}

	// The ui flag selects the table to ask. "Bett" has a hotspot translation only, so as an
	// interface word it comes back unchanged.
	const struct Label {
		const char *name;
		bool ui;
		Common::String label, expected;
	} labels[] = {
		{"a hotspot label after the list that ends last", false, "T\x81r", "Door"},
		{"a pair with an empty value is ignored", false, "Tisch", "Tisch"},
		{"a repeated key takes the later value", false, "Bett", "Cot"},
		{"an unknown label stays", false, "Stuhl", "Stuhl"},
		{"an empty label stays empty", false, "", ""},
		{"an interface word", true, "Gehe", "Walk"},
		{"hotspot and interface labels are separate", true, "Bett", "Bett"},
	};
	for (const Label &l : labels) {
		const Common::String got =
		    l.ui ? w._engine.translateUiLabel(l.label) : w._engine.translateHotspotLabel(l.label);
		EXPECT_EQ(l.expected, got) << l.name;
	}
}

// A package whose scene records all name one list of `strings` strings of `length` bytes.
Common::Array<byte> sharedListPackage(uint16 records, uint16 strings, uint16 length) {
	Common::Array<byte> out;
	for (char c : Common::String("TQZ2"))
		out.push_back((byte)c);
	// The version is followed by the scene count, the object count and two more counts, here zero;
	// with the four magic bytes this makes the 14-byte header.
	Testing::appendLE16(out, 1);
	Testing::appendLE16(out, records);
	Testing::appendLE16(out, 0);
	Testing::appendLE16(out, 0);
	Testing::appendLE16(out, 0);
	// The list begins right behind the directory, in which each record takes 8 bytes: id, string
	// count and a 32-bit position. Two records put it at 14 + 16 = 30.
	const uint32 listAt = 14 + 8 * records;
	for (uint16 r = 0; r < records; r++) {
		Testing::appendLE16(out, r + 1);
		Testing::appendLE16(out, strings);
		Testing::appendLE32(out, listAt);
	}
	// A string is stored as a 16-bit length and its bytes, so an empty one still takes two bytes.
	for (uint16 i = 0; i < strings; i++) {
		Testing::appendLE16(out, length);
		for (uint16 j = 0; j < length; j++)
			out.push_back('a');
	}
	return out;
}

// Sharing a list is allowed, but what the records read together is measured against the file size.
// Otherwise a small file could make the loader build far more strings than it holds.
TEST(Translation, RecordsSharingListsLoadOnlyWhileTheyReadNoMoreThanTheFile) {
	// Row one reads 2 * 18 = 36 bytes from a file of 48 and loads. Row two reads 20 * 131070 bytes
	// from a file of 131244, and row three 8 * 4008 = 32064 from one of 4086, so both are refused.
	const struct Case {
		const char *name;
		uint16 records, strings, length;
		bool loaded;
	} cases[] = {
		{"two records name one short list", 2, 3, 4, true},
		{"records together read more than the file holds", 20, 65535, 0, false},
		{"a few long lists read again", 8, 4, 1000, false},
	};
	for (const Case &c : cases) {
		TranslationWorld w;
		w.writePackage("tovan-translation-en.dat", sharedListPackage(c.records, c.strings, c.length));
		w.load("en");
		if (c.loaded) {
			EXPECT_TRUE(w._warnings.empty()) << c.name;
			for (uint16 r = 1; r <= c.records; r++) {
				// Checked before the entry is read, because the index operator of the map would
				// add a missing entry.
				ASSERT_TRUE(w._engine._sceneTranslations.contains(r)) << c.name;
				EXPECT_EQ(c.strings, w._engine._sceneTranslations[r].strings.size()) << c.name;
			}
		} else {
			// Refusal is complete: no scene stays loaded, not even those read before the limit was
			// passed.
			EXPECT_TRUE(w._engine._sceneTranslations.empty()) << c.name;
			ASSERT_EQ(1u, w._warnings.size()) << c.name;
			EXPECT_TRUE(w._warnings[0].contains("tovan-translation-en.dat")) << w._warnings[0].c_str();
		}
	}
}

// A directory count larger than the file can hold is damage: the package is refused with a
// warning naming it, before any record is read or room made for them.
TEST(Translation, ADirectoryPastTheFileIsRefused) {
	// Offsets 6 and 8 are the scene and object counts, behind the magic and the version. In the
	// last row the directory would need 14 + 3 * 8 = 38 bytes, but the whole file has 36.
	const struct Case {
		const char *name;
		uint32 countAt;
		uint16 count;
	} cases[] = {
		{"the scene count claims every record", 6, 65535},
		{"the object count claims every record", 8, 65535},
		{"the object count claims one record more than the file holds", 8, 2},
	};
	for (const Case &c : cases) {
		TranslationWorld w;
		Common::Array<byte> package = TranslationPackageWriter().scene(1, {"x"}).object(2, {"y"}).bytes();
		WRITE_LE_UINT16(package.data() + c.countAt, c.count);
		w.writePackage("tovan-translation-en.dat", package);
		w.load("en");
		EXPECT_TRUE(w._engine._sceneTranslations.empty()) << c.name;
		EXPECT_TRUE(w._engine._objectTranslations.empty()) << c.name;
		ASSERT_EQ(1u, w._warnings.size()) << c.name;
		EXPECT_TRUE(w._warnings[0].contains("tovan-translation-en.dat")) << w._warnings[0].c_str();
	}
}

// A package cut short, or one whose list position or string length reaches past its end, would
// show translated lines cut off in the middle and leave the rest of the game untranslated with
// nothing told: it is refused whole, with a warning naming it, and the game keeps its own texts.
TEST(Translation, APackageWhoseTextsRunPastItsEndIsRefused) {
	const Common::Array<byte> whole = TranslationPackageWriter()
	                                      .scene(1, {"Guten Tag", "Auf Wiedersehen"})
	                                      .object(2, {"Schluessel"})
	                                      .hotspotLabel("Tuer", "Door")
	                                      .uiLabel("Nimm", "Take")
	                                      .bytes();
	// Header 14, two records of 8, then the object's strings (2 + 10), the scene's (2 + 9, 2 + 15)
	// and the labels.
	const uint32 objectList = 14 + 16, sceneList = objectList + 12, labels = sceneList + 11 + 17;
	// Each row damages one spot. Offsets 14 + 4 and 14 + 8 + 4 are the list positions in the two
	// directory records, and sceneList + 11 is the length of the second scene string. The last
	// label value takes 2 + 4 bytes, hence the cut of 6.
	const struct Case {
		const char *name;
		uint32 size;         // the file cut to this many bytes; 0: whole
		uint32 field;        // a 32-bit position or 16-bit length set to `value`; 0: none
		uint32 value;
		bool wide;
	} cases[] = {
		{"whole", 0, 0, 0, false},
		{"cut at half", (uint32)whole.size() / 2, 0, 0, false},
		{"cut inside a scene string", sceneList + 5, 0, 0, false},
		{"cut inside an object string's length", objectList + 1, 0, 0, false},
		{"cut inside the labels", labels + 3, 0, 0, false},
		{"cut before the last label's value", (uint32)whole.size() - 6, 0, 0, false},
		{"a scene list placed past the end", 0, 14 + 4, 0xFFFF, true},
		{"an object list placed at the end", 0, 14 + 8 + 4, (uint32)whole.size(), true},
		{"a string longer than the file", 0, sceneList + 11, 0xFFFF, false},
	};
	for (const Case &c : cases) {
		Common::Array<byte> package = whole;
		if (c.size)
			package.resize(c.size);
		// Zero can stand for no change because offset 0 belongs to the magic, which no row alters.
		// List positions are 32 bits wide and string lengths 16.
		if (c.field && c.wide)
			WRITE_LE_UINT32(package.data() + c.field, c.value);
		else if (c.field)
			WRITE_LE_UINT16(package.data() + c.field, (uint16)c.value);
		TranslationWorld w;
		w.writePackage("tovan-translation-en.dat", package);
		w.load("en");
		const Tovan::TovanEngine &e = w._engine;
		// The undamaged package must load without a warning; without this row the refusals below
		// could come from a fault in the package itself.
		if (!c.size && !c.field) {
			EXPECT_TRUE(w._warnings.empty()) << c.name;
			ASSERT_TRUE(e._sceneTranslations.contains(1));
			EXPECT_EQ(Common::String("Auf Wiedersehen"), e._sceneTranslations.getVal(1).strings[1]);
			EXPECT_EQ(Common::String("Take"), e.translateUiLabel("Nimm"));
			continue;
		}
		// Nothing may stay behind, even when only the labels at the end are cut and the scene and
		// object lists could be read in full.
		EXPECT_TRUE(e._sceneTranslations.empty()) << c.name;
		EXPECT_TRUE(e._objectTranslations.empty()) << c.name;
		EXPECT_EQ(Common::String("Tuer"), e.translateHotspotLabel("Tuer")) << c.name;
		EXPECT_EQ(Common::String("Nimm"), e.translateUiLabel("Nimm")) << c.name;
		EXPECT_EQ(1u, w._warnings.size()) << c.name;
		// The count above is only an EXPECT, which lets the test go on, so the list is checked
		// again before its first element is read.
		if (!w._warnings.empty()) {
			EXPECT_TRUE(w._warnings[0].contains("tovan-translation-en.dat")) << w._warnings[0].c_str();
		}
	}
}

// Checks the two mappings alone, then their effect on decoded strings. An index of -1 means that
// the demo's string has no counterpart and keeps its own text.
TEST(Translation, TheDemoUsesTheFullGamesNumbers) {
	// In scene 30 the string 249 has no counterpart, so 250 to 296 move down by one, at least at
	// both ends of that range; from 297 on the numbers are larger. Scene 34 keeps its number.
	const struct Remap {
		int scene, index, expected;
	} remaps[] = {
		{30, 248, 248}, {30, 249, -1},  {30, 250, 249}, {30, 296, 295}, {30, 297, 298}, {30, 400, 432},
		{31, 76, 76},   {31, 77, 94},   {31, 80, 105},  {32, 3, 5},     {32, 4, 9},     {33, 82, 93},
		{34, 300, 300},
	};
	for (const Remap &r : remaps)
		EXPECT_EQ(r.expected, Tovan::remapDemoTranslationSceneStringIndex(r.scene, r.index)) << r.scene << "/" << r.index;
	const uint16 objects[][2] = {{0, 0}, {2, 85}, {12, 12}, {30, 141}, {31, 31}, {500, 500}};
	for (const auto &o : objects)
		EXPECT_EQ(o[1], Tovan::remapDemoTranslationObjectId(o[0])) << o[0];

	// End to end: scene 30's strings 249 and 251 of the demo, and demo object 2.
	Common::StringArray scene30;
	// The package ends at "t250". The demo's string 251 can therefore be translated only if its
	// number is changed to 250 first.
	for (int i = 0; i < 251; i++)
		scene30.push_back(Common::String::format("t%d", i));
	const struct Case {
		const char *name;
		Tovan::TovanEdition edition;
		int ordinal, sceneKey, objectKey;
		Common::String expected;
	} cases[] = {
		{"the demo's string 249 is never translated", Tovan::kEditionDemo, 249, 30, 0, "g249"},
		{"the demo's string 251 takes the package's 250", Tovan::kEditionDemo, 251, 30, 0, "t250"},
		{"demo object 2 is the full game's 85", Tovan::kEditionDemo, 0, 0, 2, "object 85"},
		{"the full game takes the strings as numbered", Tovan::kEditionFull, 249, 30, 0, "t249"},
		{"the full game's object 2 is itself", Tovan::kEditionFull, 0, 0, 2, "g0"},
	};
	for (const Case &c : cases) {
		TranslationWorld w(c.edition);
		w.writePackage("tovan-translation-en.dat",
		               TranslationPackageWriter().scene(30, scene30).object(85, {"object 85"}).bytes());
		w.load("en");
		StringBlock block;
		int position = 0;
		// Strings g0 to g251 are written so that the ordinal 251 exists. The position of the
		// wanted one is remembered, because decoding takes a position and works out the ordinal
		// from it.
		for (int i = 0; i < 252; i++) {
			const uint16 at = block.add(Common::String::format("g%d", i));
			if (i == c.ordinal)
				position = at;
		}
		Common::MemoryReadStream stream(block.bytes().data(), block.bytes().size());
		EXPECT_EQ(Common::StringArray({c.expected}), w._engine.decodeStrings(&stream, position, 1, c.sceneKey, c.objectKey))
		    << c.name;
	}
}

} // End of anonymous namespace

namespace {

TEST(Translation, TheVerbBarShowsInterfaceWordsWithoutFormatting) {
	TovanTest::ViewWorld w(1, 7 | 256);
	w.addObject(1, 100, 150, TovanTest::TextSprite(2, 2, 3));
	Tovan::View1 &v = w.makeView();
	Tovan::ActionBar &bar = *v._actionBar;
	// The labels are put straight into the engine's table, so this test needs no package file.
	w.engine()._uiLabelTranslations["Benutze %s"] = "Use %s";
	// A translated label is data: printf directives other than the placeholder are shown as text.
	w.engine()._uiLabelTranslations["Rede mit %s"] = "Talk to %s %n%x 100%%";
	// Look has no entry in the table and so shows the game's own German wording around the target.
	const struct Case {
		int mode;
		const char *target, *sentence;
	} cases[] = {
		{Tovan::Script::Use, "Truhe", "Use Truhe"},
		{Tovan::Script::Talk, "Wirt", "Talk to Wirt %n%x 100%"},
		{Tovan::Script::Look, "Bild", "Schaue an Bild"},
	};
	for (const Case &c : cases) {
		// The mode selects the verb and the next line supplies the target; the sentence is built
		// from both.
		w.interp()._mouseMode = (Tovan::Script::MouseMode)c.mode;
		bar.updateSentenceLine(c.target);
		g_system->warpMouse(10, 230);
		EXPECT_EQ(Common::String(c.sentence), bar.buildSentenceLine()) << c.target;
	}
}

} // End of anonymous namespace
