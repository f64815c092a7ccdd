/*
 * Writes room resources into a fixture, loads them into a started engine with loadRoomData() and
 * checks the picture, palette, mask, area table and texts that result. An id of 0 leaves that part
 * of the room alone, which lets a test load a single resource. Room dialogue goes into the global
 * dialogue table from row 201 on, beside the main texts, so several tests put old values into the
 * tables first to see what a load clears and what it keeps.
 */
#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/room_writers.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// Resource ids of the fixture room.
enum { kPalette = 1000, kPicture = 1001, kAreas = 1002, kMask = 1003, kText = 1004, kPicture2 = 1005 };

// The period of 97 does not divide a row of 320, so a picture shifted by one row is noticed. Base
// 10 gives 10 to 106 and base 50 gives 50 to 146, so the first byte tells the two fixture pictures
// apart.
Bytes gradientPicture(byte base) {
	Bytes b(kRoomSize);
	for (int i = 0; i < kRoomSize; i++)
		b[i] = (byte)(base + i % 97);
	return b;
}

Common::Array<byte> rampPalette() {
	Common::Array<byte> p(768);
	for (int i = 0; i < 768; i++)
		p[i] = (byte)(i % 64);
	return p;
}

// A started engine with the room resources given.
struct RoomRig {
	VoskRig rig;
	// Adds the start-up resources to its own copy of the fixture, so a test supplies just the
	// room's. Start-up is over before a test can put old values into the tables.
	explicit RoomRig(VoskFixture f) : rig(VoskFixture::description(4, kFeatureSpeech), f.startupResources(4)) {
		rig.engine().startUp();
	}
	FixtureEngine &e() { return rig.engine(); }
};

// The mask runs cover 20000 + 26080 = 46080 pixels, the whole room of 320 by 144. The empty first
// name takes number 0, which makes "door" name 1.
VoskFixture roomFixture() {
	VoskFixture f;
	const Common::Array<RoomAreaRecord> areas = { { 0, 0, 0, 0, 0 }, { 1, 3, 0, 0, 0 }, { 2, 0, 90, 100, 4 } };
	f.resource(kPalette, paletteResource(rampPalette()))
	    .resource(kPicture, gradientPicture(10))
	    .resource(kPicture2, gradientPicture(50))
	    .resource(kAreas, areaResource(areas))
	    .resource(kMask, maskResource({ { 1, 20000 }, { 2, 26080 } }))
	    .resource(kText, roomTextResource(RoomScales(), roomTexts({ "", "door", "window" }), roomTexts({ "Hi.", "Bye." })));
	return f;
}

TEST(VoskRoom, FixtureRoomLoadsAndAppearsOnTheScreen) {
	RoomRig r(roomFixture());
	FixtureEngine &e = r.e();
	e.loadRoomData(kPalette, kPicture, kAreas, kMask, kText);
	EXPECT_EQ(Bytes(e._roomImage, e._roomImage + kRoomSize), gradientPicture(10));
	EXPECT_EQ(memcmp(e._paletteBuffer, rampPalette().data(), 768), 0);
	EXPECT_EQ(e._roomMask[19999], 1);
	EXPECT_EQ(e._roomMask[20000], 2);
	EXPECT_EQ(e._roomObjectAreasTable[1].object, 3);
	EXPECT_EQ(e._roomObjectAreasTable[2].shade, 4);
	EXPECT_EQ(e._roomObjectAreasTable[3].area, 0);
	EXPECT_STREQ(e._roomObjectNames[1], "door");
	EXPECT_STREQ(e._roomObjectNames[2], "window");
	EXPECT_STREQ(e._globalDialogueTexts[201], "Hi.");
	EXPECT_STREQ(e._globalDialogueTexts[202], "Bye.");
	EXPECT_EQ(e._roomScaleColumns[319], 1);
	EXPECT_EQ(e._roomScaleRows[2][143], 47);

	e.copyLayerToScreen(e._roomImageSurface);
	e.flushScreenToBackend();
	EXPECT_EQ(memcmp(e._screenVGA, e._roomImage, kRoomSize), 0);

	// Ids of 0 keep that part of the previous room.
	e.loadRoomData(0, kPicture2, 0, 0, 0);
	EXPECT_EQ(e._roomImage[0], 50);
	EXPECT_EQ(e._roomMask[20000], 2);
	EXPECT_EQ(e._roomObjectAreasTable[1].object, 3);
	EXPECT_STREQ(e._roomObjectNames[1], "door");
	EXPECT_EQ(memcmp(e._paletteBuffer, rampPalette().data(), 768), 0);
}

// A run is a value and a count. Two runs of 40000 exceed the room's 46080 pixels, so the second is
// cut after 6080.
TEST(VoskRoom, MaskRuns) {
	struct Case {
		const char *name;
		Common::Array<MaskRun> runs;
		int at;
		byte value;
	};
	const Case cases[] = {
		{ "cut at the end", { { 7, 40000 }, { 8, 40000 } }, kRoomSize - 1, 8 },
		{ "cut at the end: nothing beyond", { { 7, 40000 }, { 8, 40000 } }, 39999, 7 },
		{ "a run of count 0 writes nothing", { { 7, 10 }, { 9, 0 }, { 8, 10 } }, 10, 8 },
		{ "runs that end early leave record 0", { { 7, 10 } }, 10, 0 },
	};
	for (const Case &c : cases) {
		VoskFixture f;
		f.resource(kMask, maskResource(c.runs));
		RoomRig r(f);
		// The old 0x55 has to be gone even behind the last run: after a single run of 10, index 10
		// reads 0.
		memset(r.e()._roomMask, 0x55, kRoomSize);
		r.e().loadRoomData(0, 0, 0, kMask, 0);
		EXPECT_EQ(r.e()._roomMask[c.at], c.value) << c.name;
	}
}

TEST(VoskRoom, AreaRecords) {
	{
		VoskFixture f;
		// Three records of five bytes, so 15 is the shade of record 2. The records behind them
		// have to be zeroed, not left at 0x33.
		f.resource(kAreas, Bytes({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }));
		RoomRig r(f);
		FixtureEngine &e = r.e();
		memset(e._roomObjectAreasTable, 0x33, sizeof(e._roomObjectAreasTable));
		e.loadRoomData(0, 0, kAreas, 0, 0);
		EXPECT_EQ(e._roomObjectAreasTable[0].area, 1);
		EXPECT_EQ(e._roomObjectAreasTable[2].shade, 15);
		for (int i = 3; i < 256; i++)
			ASSERT_EQ(e._roomObjectAreasTable[i].object, 0) << i;
	}
	struct Case {
		const char *name;
		Bytes data;
		const char *fatal;
	};
	Bytes tooMany(5 * 257, 1);
	// 14 bytes are two records and 4 bytes over. The 0x81 is the area of the second record, and a
	// 257th record is dropped with a warning.
	const Case cases[] = {
		{ "not whole records", Bytes(14, 1), "VOSK.DAT: Invalid room area resource" },
		{ "walk area with bit 7", Bytes({ 0, 0, 0, 0, 0, 0x81, 0, 0, 0, 0 }), "VOSK.DAT: Invalid walk area" },
		{ "257 records: the table keeps 256", tooMany, nullptr },
	};
	for (const Case &c : cases) {
		VoskFixture f;
		f.resource(kAreas, c.data);
		RoomRig r(f);
		// A warning already given is not repeated, so what earlier tests caused has to be
		// forgotten first. The log starts after the engine does and counts the room loads alone.
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		if (c.fatal) {
			EXPECT_TRUE(Testing::expectFatalError([&] { r.e().loadRoomData(0, 0, kAreas, 0, 0); }, c.fatal)) << c.name;
		} else {
			// Told once, not at every entry into the room.
			for (int entry = 0; entry < 5; entry++)
				r.e().loadRoomData(0, 0, kAreas, 0, 0);
			EXPECT_EQ(r.e()._roomObjectAreasTable[255].area, 1);
			ASSERT_EQ(warnings.messages.size(), 1u);
			EXPECT_TRUE(warnings.messages[0].hasPrefix("VOSK.TBL or VOSK.DAT: ")) << warnings.messages[0].c_str();
		}
	}
}

TEST(VoskRoom, TextListNumbering) {
	// Items marked 245 are the other language's and take no number. An empty item marked 244 does
	// take one: the names are 0 "", 1 "lamp", 2 "" and 3 "chair".
	const Common::Array<RoomTextItem> names = {
		{ 244, "" }, { 244, "lamp" }, { 245, "lampe" }, { 244, "" }, { 244, "chair" },
	};
	const Common::Array<RoomTextItem> dialogue = {
		{ 244, "one" }, { 245, "un" }, { 244, "" }, { 244, "three" }, { 245, "trois" },
	};
	VoskFixture f;
	f.resource(kText, roomTextResource(RoomScales(), names, dialogue));
	RoomRig r(f);
	FixtureEngine &e = r.e();
	// Rows that the new lists do not fill are cleared, so the leftovers in dialogue row 204 and
	// name 5 have to vanish. Row 199 lies below the room's first row, 201, and stays.
	strcpy(e._globalDialogueTexts[204], "left over");
	strcpy(e._globalDialogueTexts[199], "main text");
	strcpy(e._roomObjectNames[5], "old name");
	e.loadRoomData(0, 0, 0, 0, kText);
	EXPECT_STREQ(e._roomObjectNames[1], "lamp");
	EXPECT_STREQ(e._roomObjectNames[2], "");
	EXPECT_STREQ(e._roomObjectNames[3], "chair");
	EXPECT_STREQ(e._roomObjectNames[5], "");
	EXPECT_STREQ(e._globalDialogueTexts[201], "one");
	EXPECT_STREQ(e._globalDialogueTexts[202], "");
	EXPECT_STREQ(e._globalDialogueTexts[203], "three");
	EXPECT_STREQ(e._globalDialogueTexts[204], "");
	EXPECT_STREQ(e._globalDialogueTexts[199], "main text");
}

TEST(VoskRoom, TextListsBoundedByTheirRows) {
	Common::StringArray manyNames, manyLines;
	for (int i = 0; i < 25; i++)
		manyNames.push_back(Common::String::format("name %d", i));
	for (int i = 0; i < 60; i++)
		manyLines.push_back(Common::String::format("line %d", i));
	const Common::String longName(40, 'n'), longLine(60, 'l');
	manyNames[3] = longName;
	manyLines[0] = longLine;
	VoskFixture f;
	f.resource(kText, roomTextResource(RoomScales(), roomTexts(manyNames), roomTexts(manyLines)));
	f.resource(kText + 10, Bytes(751, 1));
	RoomRig r(f);
	FixtureEngine &e = r.e();
	strcpy(e._globalDialogueTexts[250], "scratch");
	e.loadRoomData(0, 0, 0, 0, kText);
	EXPECT_STREQ(e._roomObjectNames[19], "name 19");
	EXPECT_STREQ(e._roomObjectNames[3], Common::String(30, 'n').c_str());
	EXPECT_STREQ(e._globalDialogueTexts[201], Common::String(50, 'l').c_str());
	EXPECT_STREQ(e._globalDialogueTexts[249], "line 48");
	EXPECT_STREQ(e._globalDialogueTexts[250], "scratch");
	// The resource's size and place are the table's: either file can be the damaged one.
	EXPECT_TRUE(Testing::expectFatalError([&] { e.loadRoomData(0, 0, 0, 0, kText + 10); },
	                                      "VOSK.TBL or VOSK.DAT: Invalid room text resource"));
}

TEST(VoskRoom, ExtraDialogueTextsAndTruncatedLists) {
	VoskFixture f;
	RoomRig r(f);
	FixtureEngine &e = r.e();
	strcpy(e._roomObjectNames[1], "kept");
	const Bytes list = roomTextList(roomTexts({ "extra one", "extra two" }));
	// With true as the last argument the data is a bare dialogue list: the names stay, and the
	// lines are numbered from 201 again.
	e.decodeRoomStrings(kText, list.data(), list.size(), true);
	EXPECT_STREQ(e._roomObjectNames[1], "kept");
	EXPECT_STREQ(e._globalDialogueTexts[202], "extra two");
	// A list cut inside a text keeps what lies inside the resource.
	for (uint cut = 0; cut < list.size(); cut++)
		e.decodeRoomStrings(kText, list.data(), cut, true);
	// The last cut takes off just the final byte, so the first text is whole again by then; the
	// shorter cuts have to end without a fatal error.
	EXPECT_STREQ(e._globalDialogueTexts[201], "extra one");
}

// An item of a text list is marked as a text of the first or the second language column, and
// 246 ends the list: any other byte where an item starts is damage, named with its resource.
TEST(VoskRoom, ATextListItemWithAnotherMarkerIsDamage) {
	const Bytes names = roomTextList(roomTexts({ "lamp", "chair" }));
	const Bytes dialogue = roomTextList(roomTexts({ "one", "two" }));
	const Bytes scales = roomTextResource(RoomScales(), {}, {});
	const int scalesSize = (int)scales.size() - 2; // without the two empty lists' ends
	struct Case {
		const char *what;
		Bytes text;
		bool extraList; // decoded as a scene's extra dialogue texts
	};
	Bytes zeros(scales.size() + names.size() + dialogue.size(), 0);
	Bytes strayInDialogue(scales.begin(), scales.begin() + scalesSize);
	strayInDialogue.push_back(names);
	strayInDialogue.push_back(dialogue);
	// Skips the first line's marker, length byte and text: for "one" that is 2 + 3 = 5 bytes into
	// the dialogue list.
	strayInDialogue[scalesSize + names.size() + 2 + dialogue[1]] = 0xFF; // the second line's marker
	Bytes extraOf243 = dialogue;
	extraOf243[0] = 243;
	const Case cases[] = {
		{ "a resource of zeros", zeros, false },
		{ "a stray marker in the dialogue list", strayInDialogue, false },
		{ "an extra list's first marker 243", extraOf243, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		VoskFixture f;
		f.resource(kText, c.text);
		RoomRig r(f);
		FixtureEngine &e = r.e();
		EXPECT_TRUE(Testing::expectFatalError(
			[&] {
				// An extra list has no scales or names in front of it, so it goes straight to the
				// decoder.
				if (c.extraList)
					e.decodeRoomStrings(kText, c.text.data(), (int)c.text.size(), true);
				else
					e.loadRoomData(0, 0, 0, 0, kText);
			},
			"VOSK.TBL or VOSK.DAT: Invalid item marker"));
	}
}

} // End of anonymous namespace
