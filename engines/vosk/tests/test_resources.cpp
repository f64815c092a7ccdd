/*
 * Builds game files with VoskFixture, starts a FixtureEngine on them through VoskRig and compares
 * the engine's buffers and tables with what was written. The fixture is filled before the rig is
 * made from it, and startUp() has to succeed before resources, strings or texts are looked up.
 * Damaged or oversized input is expected to end in a fatal error, which Testing::expectFatalError
 * catches. The cases cover the resource table, the bounds of fixed buffers, and the main texts in
 * their scrambled and floppy forms.
 */
#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "vosk/vosk.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// The step of 7 is odd, so the bytes pass through all 256 values before they repeat, and data read
// from a slightly shifted offset does not match. With seed 3, byte 36 is 255 and byte 37 wraps to
// 6.
Bytes pattern(uint32 size, byte seed) {
	Bytes b(size);
	for (uint32 i = 0; i < size; i++)
		b[i] = (byte)(seed + i * 7);
	return b;
}

// Start-up has to find the edition record that fits the data file, then read the entries by the
// table's format. Formats 3 and 7 lie just outside the accepted 4 to 6, and source 2 is accepted
// in format 6 but refused in 5.
TEST(VoskTableFile, EditionRecordsAndFormats) {
	struct Case {
		const char *name;
		int format;
		int source;       // of resource 500
		bool otherFirst;  // a record of another edition comes first
		bool ownRecord;
		const char *fatal; // null: start-up succeeds
	};
	const Case cases[] = {
		{ "format 6, own record", 6, 0, false, true, nullptr },
		{ "second record matches", 6, 0, true, true, nullptr },
		{ "no record matches", 6, 0, true, false, "Unable to read 'VOSK.TBL': none of its editions has a 'VOSK.DAT' of " },
		{ "format 4: 10-byte entries", 4, 0, false, true, nullptr },
		{ "format 5: source 0", 5, 0, false, true, nullptr },
		{ "format 5: source 2 refused", 5, 2, false, true, "Invalid resource source in 'VOSK.TBL'" },
		{ "format 6: source 2 in the table file", 6, 2, true, true, nullptr },
		{ "format 6: source 1 refused", 6, 1, false, true, "Invalid resource source in 'VOSK.TBL'" },
		{ "format 3 refused", 3, 0, false, true, "Unable to read 'VOSK.TBL'" },
		{ "format 7 refused", 7, 0, false, true, "Unable to read 'VOSK.TBL'" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		VoskFixture f(c.format);
		f.startupResources(4).resource(500, pattern(300, 3), c.source).sound(tinyVoc()).sound(tinyVoc(8));
		if (c.otherFirst)
			f.otherEdition(123456);
		if (!c.ownRecord)
			f.withoutOwnEdition();
		VoskRig rig(VoskFixture::description(4, kFeatureSpeech), f);
		FixtureEngine &e = rig.engine();
		if (c.fatal) {
			EXPECT_TRUE(Testing::expectFatalError([&] { e.startUp(); }, c.fatal));
			continue;
		}
		e.startUp();
		EXPECT_EQ(e.loadResource(500), pattern(300, 3));
		EXPECT_EQ(e.findData(500)->source, c.source);
		ASSERT_EQ(e._soundTable.size(), 2u);
		EXPECT_EQ(e._soundTable[1], tinyVoc().size());
		// The start-up loaders filled their buffers.
		EXPECT_EQ(e._voskFrames[3][13499], 4);
		EXPECT_EQ(e._verbsPanelImageSize, 3840);
		EXPECT_EQ(e._inventoryPanelImageSize, 320 * 60);
		EXPECT_EQ(e._inventoryImagesBuffer[320 * 150 - 1], 209);
		EXPECT_EQ(memcmp(e._voskPalette, PAL_VOSK_1, 48), 0);
	}
}

// A data file 4 GiB longer than its edition's record (a sparse file, say) is of no edition, and
// is named with its whole size.
TEST(VoskTableFile, ADataFileOfAnotherSizeAbove4GiBIsOfNoEdition) {
	VoskFixture f;
	f.startupResources(4).resource(500, pattern(300, 3));
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), f);
	const Common::String path = rig.host().gameDir() + "/" + VoskFixture::kDataFileName;
	struct stat st;
	ASSERT_EQ(stat(path.c_str(), &st), 0);
	// Adding exactly 2^32 leaves the low 32 bits of the size unchanged, so a comparison narrowed
	// to 32 bits would take the file for the known edition.
	const int64 size = (int64)st.st_size + ((int64)1 << 32);
	ASSERT_EQ(truncate(path.c_str(), (off_t)size), 0);
	const Common::String told = Common::String::format(
	    "Unable to read 'VOSK.TBL': none of its editions has a 'VOSK.DAT' of %lld bytes", (long long)size);
	EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine().startUp(); }, told.c_str()));
}

// A table entry whose offset and size, taken as unsigned, reach past its file is fatal and
// names the file, before anything is allocated for it.
TEST(VoskTableFile, EntriesPastTheirFileAreFatal) {
	VoskFixture f;
	f.startupResources(4).resource(500, pattern(300, 3));
	VoskRig rig(VoskFixture::description(4, kFeatureSpeech), f);
	FixtureEngine &e = rig.engine();
	e.startUp();
	// The record found is the one that loadResource() uses, so writing through this reference
	// changes what the next load reads. The table has to be filled by startUp() first.
	ResourceRecord &r = const_cast<ResourceRecord &>(*e.findData(500));
	const ResourceRecord good = r;
	const int64 fileSize = e._dataFile.size();
	struct Case {
		int32 offset, size;
	};
	// As unsigned values the first pair gives 0x90000000 + 0x70000000 = 0x100000000, which wraps
	// to 0 unless the sum is made in a wider type; -1 and 1 wrap the same way. Offset fileSize -
	// 10 with size 11 ends one byte too far, and an offset beyond the end is refused even with
	// size 0.
	const Case cases[] = {
		{ -0x70000000, 0x70000000 }, // the sum of the signed values is 0
		{ -1, 1 },
		{ good.offset, -1 },
		{ (int32)fileSize - 10, 11 },
		{ (int32)fileSize + 1, 0 },
	};
	for (const Case &c : cases) {
		r.offset = c.offset;
		r.size = c.size;
		EXPECT_TRUE(Testing::expectFatalError([&] { e.loadResource(500); }, "VOSK.TBL: the record of resource 500 lies outside its file 'VOSK.DAT'"))
		    << c.offset << " " << c.size;
	}
	// What ends at the end of the file is read.
	r.offset = (int32)fileSize - 10;
	r.size = 10;
	EXPECT_EQ(10u, e.loadResource(500).size());
}

TEST(VoskTableFile, MissingDataFilesAreFatal) {
	VoskFixture f;
	f.startupResources(4);
	VoskRig rig(VoskFixture::description(4, 0), f);
	// The rig has already set up the host's game files. A second engine is made on that host from
	// a description with another sound file name, so start-up has to fail on that file and name
	// it.
	Vosk::VoskGameDescription other = VoskFixture::description(4, 0);
	other.soundFileName = "NOSOUND.SND";
	FixtureMetaEngine meta;
	Common::ScopedPtr<Engine> engine(rig.host().createEngine(meta, &other.desc));
	EXPECT_TRUE(Testing::expectFatalError([&] { static_cast<VoskEngine *>(engine.get())->startUp(); },
	                                      "Unable to open 'NOSOUND.SND'"));
}

// Languages 0 and 3 are visible in all three tested languages, 1 in English and 2 in Spanish.
// Among the visible entries of an id the first one wins: string 1 is "every", not "second", but
// English steps over the language 2 entry of string 2 to reach "seven".
TEST(VoskTableFile, StringLanguagesAndFirstEntryWins) {
	struct Case {
		Common::Language language;
		// Null means that the entry of the language named here is not visible. The id can still
		// have a text from another entry, which the loop checks for two such cells.
		const char *expected[4]; // strings 1 (language 0), 2 (language 1), 3 (language 2), 4 (language 3)
	};
	const Case cases[] = {
		{ Common::EN_ANY, { "every", "seven", nullptr, "three" } },
		{ Common::ES_ESP, { "every", nullptr, "ten", "three" } },
		{ Common::FR_FRA, { "every", nullptr, nullptr, "three" } },
	};
	for (const Case &c : cases) {
		VoskFixture f;
		f.startupResources(4)
		    .string(2, 2, "skipped for 10 only")
		    .string(1, 0, "every")
		    .string(2, 1, "seven")
		    .string(3, 2, "ten")
		    .string(4, 3, "three")
		    .string(1, 0, "second")
		    .string(3, 1, "ten as seven");
		VoskRig rig(VoskFixture::description(4, 0, c.language), f);
		rig.engine().startUp();
		for (int id = 1; id <= 4; id++) {
			const char *s = rig.engine().getString(id);
			if (!c.expected[id - 1]) {
				if (id == 2 && c.language == Common::ES_ESP)
					EXPECT_STREQ(s, "skipped for 10 only");
				else if (id == 3 && c.language == Common::EN_ANY)
					EXPECT_STREQ(s, "ten as seven");
				else
					EXPECT_EQ(s, nullptr) << id;
			} else {
				EXPECT_STREQ(s, c.expected[id - 1]) << id;
			}
		}
		EXPECT_EQ(rig.engine().getString(5), nullptr);
	}
}

// Lists end with 0, and their resources are placed one after another from the given offset. A load
// at offset 0 clears the buffer first; the one at 1000 keeps what lies before it. The three
// resources take 100 + 50 + 65385 = 65535 bytes, exactly the buffer, so starting at offset 1 is
// one byte too many.
TEST(VoskResources, AnimationDataLiesBackToBack) {
	VoskFixture f;
	f.startupResources(4).resource(600, pattern(100, 1)).resource(601, pattern(50, 9)).resource(602, 65535 - 150, 4);
	VoskRig rig(VoskFixture::description(4, 0), f);
	FixtureEngine &e = rig.engine();
	e.startUp();
	memset(e._animData, 0xEE, kAnimDataSize);
	const int ids[] = { 600, 601, 0 };
	e.loadAnimData(ids, 0);
	EXPECT_EQ(Bytes(e._animData, e._animData + 100), pattern(100, 1));
	EXPECT_EQ(Bytes(e._animData + 100, e._animData + 150), pattern(50, 9));
	EXPECT_EQ(e._animData[150], 0); // cleared first

	memset(e._animData, 0xEE, kAnimDataSize);
	const int more[] = { 601, 0 };
	e.loadAnimData(more, 1000);
	EXPECT_EQ(e._animData[0], 0xEE); // not cleared
	EXPECT_EQ(Bytes(e._animData + 1000, e._animData + 1050), pattern(50, 9));

	// A list that runs past the buffer's end is refused.
	const int tooMany[] = { 600, 601, 602, 0 };
	EXPECT_TRUE(Testing::expectFatalError([&] { e.loadAnimData(tooMany, 1); }, "does not fit"));
	const int fits[] = { 600, 601, 602, 0 };
	e.loadAnimData(fits, 0);
	EXPECT_EQ(e._animData[kAnimDataSize - 1], 4);
}

TEST(VoskResources, FixedBuffersBoundTheirResources) {
	struct Case {
		int id;
		uint32 size;
	};
	// The sizes lie just above their limits: one byte for 317 and 321, one row of 320 for 332 and
	// 333. The inventory panel, for one, may have 320 * 60 = 19200 bytes.
	const Case cases[] = { { 317, 13501 }, { 321, 3697 }, { 332, 320 * 61 }, { 333, 320 * 151 } };
	for (const Case &c : cases) {
		VoskFixture f;
		f.startupResources(4).replace(c.id, Bytes(c.size, 1));
		VoskRig rig(VoskFixture::description(4, 0), f);
		EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine().startUp(); },
		                                      Common::String::format("VOSK.TBL: the record of resource %d gives %u bytes", c.id, c.size).c_str()))
			<< c.id;
	}
	VoskFixture f;
	// The action table takes 8192 bytes: 701 fills it to the last one, and 700 is one byte too
	// long.
	f.startupResources(4).resource(700, 8193, 1).resource(701, 8192, 2);
	VoskRig rig(VoskFixture::description(4, 0), f);
	rig.engine().startUp();
	EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine().loadActionData(700); }, "does not fit"));
	rig.engine().loadActionData(701);
	EXPECT_EQ(rig.engine()._roomActionsTable[8191], 2);
	rig.engine().loadActionData(0); // does nothing
	EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine().findData(702); }));
}

TEST(VoskResources, VerbPanelDimensions) {
	// A panel has whole rows of 320 bytes, at most 12 of them. 3841 breaks both rules, 330 leaves
	// a remainder of 10, and 0 bytes pass as a panel without rows.
	for (uint32 size : { 3841u, 330u, 0u, 320u, 3840u }) {
		VoskFixture f;
		f.startupResources(4).replace(322, Bytes(size, 7));
		VoskRig rig(VoskFixture::description(4, 0), f);
		if (size % 320 != 0 || size > 3840) {
			EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine().startUp(); }, "VOSK.DAT: Invalid verbs panel dimensions")) << size;
		} else {
			rig.engine().startUp();
			EXPECT_EQ(rig.engine()._verbsPanelImageSize, (int)size);
		}
	}
}

// Entries far into their tables are changed, so that a wrong row length in the decoder would show.
// The 50 characters of dialogue text 249 are as many as a row holds and have to come out uncut.
TEST(VoskMainTexts, ScrambledTexts) {
	MainTexts texts;
	texts.objectNames[36] = "a candle";
	texts.dialogueTexts[249] = Common::String(50, 'x');
	texts.verbNames[8] = "Give";
	VoskFixture f;
	f.startupResources(4, texts);
	VoskRig rig(VoskFixture::description(4, 0), f);
	FixtureEngine &e = rig.engine();
	e.startUp();
	EXPECT_STREQ(e._verbPrepositions[1], "with");
	EXPECT_STREQ(e._globalObjectNames[5], "object 5");
	EXPECT_STREQ(e._globalObjectNames[36], "a candle");
	EXPECT_STREQ(e._globalDialogueTexts[1], "line 1");
	EXPECT_STREQ(e._globalDialogueTexts[249], Common::String(50, 'x').c_str());
	EXPECT_STREQ(e._verbsName[8], "Give");
	EXPECT_STREQ(e._verbPrepositions[0], ""); // a length byte equal to the offset
}

TEST(VoskMainTexts, ScrambledLengthsOutsideTheirRows) {
	// Length bytes below the offset read as empty texts; lengths beyond a row are cut to it.
	Bytes raw = scrambledMainTexts(MainTexts());
	// These are the length bytes of preposition 0 and object name 0. Without the offset they are
	// -1 and 100: the first counts as 0, the second is cut to the 30 characters of a name row.
	raw[0] = kTextOffset - 1;
	raw[42] = kTextOffset + 100;
	VoskFixture g;
	g.startupResources(4).replace(323, raw);
	VoskRig rig2(VoskFixture::description(4, 0), g);
	rig2.engine().startUp();
	EXPECT_STREQ(rig2.engine()._verbPrepositions[0], "");
	EXPECT_EQ(strlen(rig2.engine()._globalObjectNames[0]), 30u);
}

TEST(VoskMainTexts, ScrambledResourceTooShort) {
	Bytes raw = scrambledMainTexts(MainTexts());
	raw.resize(28015); // the verb names end at 28016
	VoskFixture h;
	h.startupResources(4).replace(323, raw);
	VoskRig rig3(VoskFixture::description(4, 0), h);
	EXPECT_TRUE(Testing::expectFatalError([&] { rig3.engine().startUp(); }, "VOSK.DAT: Invalid main text resource"));
}

// The resource has 2234 fixed bytes, then 1 to 300 dialogue rows of 102 bytes. 2336 is 2234 + 102,
// one row; 2338 leaves 2 bytes over, and 2234 alone has no row.
TEST(VoskMainTexts, FloppySizeRules) {
	struct Case {
		uint32 size;
		const char *fatal;
		int rows;
	};
	const Case cases[] = {
		{ 2336, nullptr, 1 },
		{ 2234 + 102 * 300, nullptr, 300 },
		{ 2234, "VOSK.DAT: Invalid main text resource", 0 },
		{ 2338, "Invalid main text resource", 0 },
		{ 2234 + 102 * 301, "Invalid main text resource", 0 },
		{ 100, "Invalid main text resource", 0 },
	};
	for (const Case &c : cases) {
		MainTexts texts;
		Bytes raw = floppyMainTexts(texts, 1);
		raw.resize(c.size, 0);
		if (c.rows > 0) {
			// A row is a plain length byte followed by its characters. With 300 rows the last one
			// starts at 2234 + 102 * 299 = 32732.
			raw[2234 + 102 * (c.rows - 1)] = 3;
			memcpy(raw.data() + 2234 + 102 * (c.rows - 1) + 1, "end", 3);
		}
		VoskFixture f;
		f.startupResources(3, texts).replace(323, raw);
		VoskRig rig(VoskFixture::description(3, kFeatureAdLib), f);
		if (c.fatal) {
			EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine().startUp(); }, c.fatal)) << c.size;
			continue;
		}
		rig.engine().startUp();
		EXPECT_STREQ(rig.engine()._globalDialogueTexts[c.rows - 1], "end") << c.size;
		EXPECT_STREQ(rig.engine()._globalObjectNames[3], "object 3");
		EXPECT_STREQ(rig.engine()._verbsName[1], "Walk");
		EXPECT_STREQ(rig.engine()._verbsName[0], "");
		EXPECT_EQ(rig.engine()._floppySentenceColors[2], 247);
	}
}

// A length beyond its row is fatal here, while the scrambled texts cut it. Resource 1240 is
// refused on both sides of 192 bytes.
TEST(VoskMainTexts, FloppyTextLengthAndVerbSize) {
	Bytes longText = floppyMainTexts(MainTexts(), 2);
	longText[0] = 7; // a preposition row holds 6 characters
	struct Case {
		int id;
		Bytes data;
		const char *fatal;
	};
	const Case cases[] = {
		{ 323, longText, "VOSK.DAT: Invalid text length in the floppy text table" },
		{ 1240, Bytes(191, 0), "VOSK.DAT: Invalid verbs text resource" },
		{ 1240, Bytes(193, 0), "Invalid verbs text resource" },
	};
	for (const Case &c : cases) {
		VoskFixture f;
		f.startupResources(3).replace(c.id, c.data);
		VoskRig rig(VoskFixture::description(3, 0), f);
		EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine().startUp(); }, c.fatal)) << c.id;
	}
}

TEST(VoskMainTexts, RoomStringSubstitution) {
	const char *texts[] = { "Hello, World!", "caf\x82 ni\xa4o \x81\x94", "[brackets] ~tilde _under", "" };
	for (const char *t : texts) {
		const Bytes stored = encodeRoomString(t);
		char out[64] = {};
		VoskEngine::decodeRoomString(stored.data(), out, stored.size());
		EXPECT_STREQ(out, t);
	}
	// Bytes outside the ranges and the seven codes are copied as they are.
	const uint8 raw[] = { 0x00, 0x1F, 0xA0, 0xC7, 0xFF };
	// There is room for exactly the five bytes decoded, so the decoder must not add a terminator
	// after them.
	char out[5];
	VoskEngine::decodeRoomString(raw, out, 5);
	EXPECT_EQ(memcmp(out, raw, 5), 0);
}

} // End of anonymous namespace
