// The accuse screen of the floppy edition.

#include <gtest/gtest.h>

#include "common/system.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/zub_fixture.h"

using namespace Zub;
using namespace ZubFixtures;

namespace {

// Hint k begins with the digit k, so the balloon asked for tells the hints apart (floppy
// table: 0 -> 21, 1 -> 22, 2 -> 23, 3 -> 24, 4 -> 25, 5 -> 26). Three suspects, suspect 1
// guilty; suspect 0's alibi begins with 0 (balloon 42), suspect 2's with 7 (balloon 173).
MysteryBuilder floppyMystery(Common::Array<byte> points = { 60, 40 }) {
	MysteryBuilder m(kLayoutFloppy);
	// Case number 6 runs through the tests: the ending is read from E6.BIN, progress is kept at
	// index 6 and the log says "ending 6 solved". Change them together.
	m.number(6);
	for (uint k = 0; k < 6; k++)
		m.kd(k, Common::String::format("%uhint", k));
	// Each value becomes one note, in order, so notesChosen can name notes by their index here.
	for (byte p : points)
		m.note(p);
	for (int i = 0; i < 3; i++) {
		SuspectSpec s;
		s.picture = (uint16)(i + 1);
		s.slot = i;
		s.guilty = i == 1;
		if (!s.guilty)
			s.alibi = i == 0 ? "0Not me." : "7Not me either.";
		m.suspect(s);
	}
	return m;
}

// Works on its own copy of the standard game, so a test may add files to the result without
// touching another test's game.
ZubGame floppyGame(const Bytes &mystery) {
	ZubGame g = ZubGame::standard(kEditionFirstFloppy);
	g.caseFile = mystery;
	return g;
}


// Steps across the limits that gate an accusation. Found points are the sum of the notes: 49 stops
// at hint 0, 99 at hint 1, and 100 or more moves on to hint 2 and the notes. The chosen notes are
// then summed: indexes 0 and 2 give 60 + 39 = 99 and hint 3, while 0 and 1 give 60 + 40 = 100 and
// hint 4.
TEST(ZubAccuseFloppy, ReadinessAndEvidencePoints) {
	struct Case {
		const char *what;
		Common::Array<byte> points;
		Common::Array<uint> chosen;
		Common::StringArray fits;
		bool notes;
	};
	const Case cases[] = {
		{ "49 found points", { 49 }, {}, { "fit 21" }, false },
		{ "99 found points", { 60, 39 }, {}, { "fit 22" }, false },
		{ "100 found points, 99 chosen", { 60, 40, 39 }, { 0, 2 }, { "fit 23", "fit 24" }, true },
		{ "100 chosen", { 60, 40, 39 }, { 0, 1 }, { "fit 23", "fit 25" }, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ZubRig rig(kEditionFirstFloppy, floppyGame(floppyMystery(c.points).build()));
		FixtureEngine &e = rig.engine();
		e.notesChosen = c.chosen;
		e.previousScreen = 5;
		// One space per hint balloon, then a quit that ends the picking of a suspect in the row
		// that gets that far.
		rig.script({ "key 32", "key 32", "quit" });
		e.doAccuse();
		EXPECT_EQ(c.fits, e.logged("fit"));
		EXPECT_EQ(c.notes ? 1u : 0u, e.logged("notes").size());
		// A refused accusation goes back to the previous screen, 5. The last row, known by its
		// second balloon, is still on the accuse screen when it quits.
		EXPECT_EQ(c.fits.size() == 2 && c.fits[1] == "fit 25" ? (int16)kScreenAccuse : (int16)5, e.nextScreen);
	}
}

TEST(ZubAccuseFloppy, PicksAndTheHiddenSuspect) {
	struct Case {
		const char *what;
		Common::StringArray picks;
		bool hideFirst;
		const char *fit; // the alibi balloon, or none for a right pick
		bool ended;
	};
	// The selection starts at suspect 0. Left wraps round to 2, whose alibi is balloon 173; one
	// Tab reaches the culprit, 1, and two reach suspect 2. Keys 13 and 271 (Return and keypad
	// Enter) both confirm.
	const Case cases[] = {
		{ "left arrow from suspect 0 of 3", { "key 276", "key 13" }, false, "fit 173", false },
		{ "Tab twice", { "key 9", "key 9", "key 271" }, false, "fit 173", false },
		{ "Tab to the culprit", { "key 9", "key 13" }, false, nullptr, true },
		{ "click on suspect 0", { "click 90 60" }, false, "fit 42", false },
		{ "hidden suspect: no click or Return picks it", { "click 90 60", "key 13", "quit" }, true, nullptr, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		MysteryBuilder m = floppyMystery({ 60, 40 });
		// Hiding a suspect patches the finished bytes, so the offset below holds only while the
		// builder writes the same layout before it.
		Bytes bytes = m.build();
		if (c.hideFirst)
			bytes[137] = 0; // slot 0 not revealed
		ZubRig rig(kEditionFirstFloppy, floppyGame(bytes));
		FixtureEngine &e = rig.engine();
		Common::StringArray lines = { "key 32", "key 32" };
		for (const Common::String &p : c.picks)
			lines.push_back(p);
		// A wrong pick brings up two more balloons, the alibi and hint 5, and each needs a key.
		lines.push_back("key 32");
		lines.push_back("key 32");
		rig.script(lines);
		e.doAccuse();
		const Common::StringArray fits = e.logged("fit");
		// The log also holds the hints, so the alibi is searched for rather than compared with the
		// whole list. Rows without one rest on the checks that follow.
		bool found = false;
		for (const Common::String &f : fits)
			found = found || (c.fit && f == c.fit);
		EXPECT_EQ(c.fit != nullptr, found);
		EXPECT_EQ(c.ended ? 1u : 0u, e.logged("ending").size());
		if (c.hideFirst) {
			EXPECT_TRUE(e.mystery.isLoaded());
			EXPECT_EQ(2u, fits.size()); // the two hints only
		}
	}
}

TEST(ZubAccuseFloppy, RightPickChainEndingVoiceAndProfile) {
	struct Case {
		const char *what;
		int chainN, written;
		const Bytes *ending; // E6.BIN, none when null
		Common::StringArray dialog;
		Common::StringArray voice;
		bool warned;
	};
	// The table keeps pointers to these, so they must outlive it. Null adds no file at all, while
	// empty adds one of zero bytes; both end the case without a voice.
	const Bytes zero = { 0 }, two = { 2, 9 }, three = { 3 }, empty = {};
	const Case cases[] = {
		{ "chain of 5", 5, 5, &zero, { "dialog 2 from 1 mode 1", "dialog 3 from 3 mode 1" }, { "voice slot 21 partner 0", "waitVoice 60000" }, false },
		{ "chain of 3", 3, 3, &two, { "dialog 3 from 1 mode 1" }, { "voice slot 23 partner 0", "waitVoice 60000" }, false },
		{ "malformed chain", 5, 1, &three, { "dialog 5 from 1 mode 1" }, {}, true },
		{ "empty ending file", 2, 2, &empty, { "dialog 2 from 1 mode 1" }, {}, false },
		{ "no ending file", 2, 2, nullptr, { "dialog 2 from 1 mode 1" }, {}, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ZubGame g = floppyGame(floppyMystery().dialogChain((uint)c.chainN, c.written).build());
		if (c.ending)
			g.file("E6.BIN", *c.ending);
		ZubRig rig(kEditionFirstFloppy, g);
		FixtureEngine &e = rig.engine();
		e.withPlayers(true, true);
		rig.script({ "key 32", "key 32", "key 9", "key 13" });
		// File warnings are told once, so what earlier rows and tests told must be forgotten or
		// this row's warning could stay silent.
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("CASE.DAT: the solved chain is malformed");
		e.doAccuse();
		EXPECT_EQ(c.warned ? 1u : 0u, warnings.messages.size());
		EXPECT_EQ(c.dialog, e.logged("dialog"));
		// Plays and waits are fetched separately and joined, so this checks what was logged but
		// not the order between the two kinds.
		Common::StringArray voice = e.logged("voice");
		for (const Common::String &w : e.logged("waitVoice"))
			voice.push_back(w);
		EXPECT_EQ(c.voice, voice);
		// The scrapbook animation belongs to the split chain, so 5 announced with 1 written must
		// not show it.
		EXPECT_EQ(c.chainN > 3 && c.written == c.chainN ? 1u : 0u, e.logged("anm SCRAPBK.ANI 120 fade skippable").size());
		EXPECT_EQ(Common::StringArray({ "music file travel-2.xmi" }), e.logged("music file"));
		EXPECT_EQ(2, e.progress[6]);
		EXPECT_EQ(kScreenAction, e.nextScreen);
		// Solving the case unloads it, whereas a wrong pick leaves it loaded.
		EXPECT_FALSE(e.mystery.isLoaded());
		EXPECT_EQ(Common::StringArray({ "ending 6 solved" }), e.logged("ending"));
		EXPECT_EQ(1u, e.listProfiles().size());
	}
}

// An ending file whose voice is none of the three plays no voice line and is told once, naming it.
TEST(ZubAccuseFloppy, EndingFileOfAnotherVoice) {
	// 3 is the first value past the valid 0 to 2, and 255 is the largest a byte holds. The casts
	// keep the loop variable a byte, which the braces around it below need to avoid narrowing.
	for (byte voice : { (byte)3, (byte)255 }) {
		SCOPED_TRACE(voice);
		ZubGame g = floppyGame(floppyMystery().dialogChain(2, 2).build());
		g.file("E6.BIN", Bytes{ voice });
		ZubRig rig(kEditionFirstFloppy, g);
		FixtureEngine &e = rig.engine();
		e.withPlayers(true, true);
		rig.script({ "key 32", "key 32", "key 9", "key 13" });
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("E6.BIN");
		e.doAccuse();
		EXPECT_EQ(Common::StringArray({ Common::String::format("E6.BIN: voice %u is none of the three endings' voices", voice) }),
		          warnings.messages);
		EXPECT_EQ(Common::StringArray(), e.logged("voice"));
		EXPECT_EQ(Common::StringArray({ "ending 6 solved" }), e.logged("ending"));
		EXPECT_EQ(kScreenAction, e.nextScreen);
	}
}

// A save that fails shows the player one message but doesn't undo the solved state in memory.
TEST(ZubAccuseFloppy, FailedSaveIsReported) {
	ZubRig rig(kEditionFirstFloppy, floppyGame(floppyMystery().build()));
	FixtureEngine &e = rig.engine();
	e.saveFailure = "no room";
	rig.script({ "key 32", "key 32", "key 9", "key 13" });
	Testing::WarningLog warnings("saveProfile");
	e.doAccuse();
	EXPECT_EQ(1u, e.logged("message").size());
	EXPECT_EQ(2, e.progress[6]);
}

TEST(ZubAccuseFloppy, WrongPickSceneAndReturn) {
	ZubRig rig(kEditionFirstFloppy, floppyGame(floppyMystery().build()));
	FixtureEngine &e = rig.engine();
	e.withPlayers(true, true);
	e.previousScreen = 8;
	rig.script({ "key 32", "key 32", "key 13" });
	// Event times are absolute, hence the offset from the host's clock. They are queued before
	// doAccuse, which doesn't return until the scene is over.
	rig.host().events().addKey(rig.host().millis() + 400, Common::KEYCODE_a);
	rig.host().events().addKey(rig.host().millis() + 430, Common::KEYCODE_a);
	e.doAccuse();
	EXPECT_EQ(Common::StringArray({ "music file fanfare2.xmi" }), e.logged("music file"));
	EXPECT_EQ("fit 26", e.logged("fit").back()); // hint 5 after the alibi
	EXPECT_EQ(8, e.nextScreen);
	EXPECT_EQ(0, e.mystery.firstAccusation);
	EXPECT_TRUE(e.mystery.isLoaded());
}

TEST(ZubAccuseFloppy, AlibiBalloonPlacement) {
	ZubRig rig(kEditionFirstFloppy, floppyGame(floppyMystery().build()));
	FixtureEngine &e = rig.engine();
	rig.script({ "key 32", "key 32", "key 13" });
	// Quitting while the alibi is still up leaves it in the last frame for the pixel checks.
	rig.host().events().addQuit(rig.host().millis() + 400);
	e.doAccuse();
	const Backends::RGBFrame &f = rig.host().lastFrame();
	// Balloon 42 (72 high, 150 wide) at ((320 - 150) / 2, (90 - 72) / 2) = (85, 9).
	EXPECT_EQ(paletteColour(0, 142), f.pixel(200, 9));
	// Column 200 lies within the balloon's 85 to 234, so this pixel, one row above its top, proves
	// that it starts at row 9.
	EXPECT_EQ(paletteColour(0, 2), f.pixel(200, 8));
	EXPECT_EQ(paletteColour(0, 99), f.pixel(85, 30));
	EXPECT_EQ(paletteColour(0, 41), f.pixel(131, 91)); // the suspect at (130, 90)
}

// Suspects stand on a shared bottom edge, 86, and their tops differ with picture height: 44 for
// the first, 40 for the third.
TEST(ZubAccuseFloppy, GalleryFramesTheSelectionUnclipped) {
	ZubRig rig(kEditionFirstFloppy, floppyGame(floppyMystery().build()));
	FixtureEngine &e = rig.engine();
	Picture background;
	ASSERT_TRUE(e.pictures.getPicture(63, background));
	Common::Array<Common::Rect> rects;
	Common::Array<int> slots;
	e.accuseDrawGallery(2, rects, slots, 3, true, background);
	// Asserted, not just expected, because the lines below index up to rects[2].
	ASSERT_EQ(3u, rects.size());
	EXPECT_EQ(Common::Rect(83, 44, 113, 86), rects[0]);
	EXPECT_EQ(Common::Rect(227, 40, 257, 86), rects[2]);
	const Backends::RGBFrame &f = rig.host().lastFrame();
	// The selected suspect's frame covers the very corner of its rectangle; the same corner of an
	// unselected one still shows the picture.
	EXPECT_EQ(paletteColour(0, 254), f.pixel(227, 40));
	EXPECT_EQ(paletteColour(0, 41), f.pixel(83, 44));
}

} // End of anonymous namespace
