// The restored scrapbook panels from a generated "SCRAPBK_EXTRA.ANI".

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/zub_fixture.h"

using namespace Zub;
using namespace ZubFixtures;

namespace {

// Three panels: the first with an opening sound 7, then sounds A/B 11/12 and 21/22. Picture 1 at
// (10, 100), balloon 30 at (33, 1).
Common::Array<ExtraPanel> threePanels() {
	// The sound numbers carry their place: the tens digit is the panel's index and the last digit
	// is 1 for A or 2 for B, so a logged "spool 12" can only be sound B of the second panel.
	Common::Array<ExtraPanel> panels(3);
	for (uint i = 0; i < 3; i++) {
		ExtraPanel &p = panels[i];
		p.picture = 1;
		p.x = 10;
		p.y = 100;
		p.balloon = 30;
		p.soundA = (uint16)(10 * i + 1);
		p.soundB = (uint16)(10 * i + 2);
		p.first = Common::String::format("first %u", i);
		p.second = Common::String::format("second %u", i);
	}
	panels[0].opening = 7;
	return panels;
}

// A rig on an edition with restored content on and the file in the game folder.
struct ExtraRig {
	// The rig's engine is built first, so the option and the two engine fields are set on a
	// finished engine. A test that wants one of them off has to change it after this constructor.
	ExtraRig(const Bytes &file, ZubEdition edition = kEditionFirstDosCD, bool withFile = true)
		: rig(edition, game(file, edition, withFile)) {
		ConfMan.setBool("restored_content", true);
		rig.engine().restoredContentLoaded = true;
		rig.engine().withPlayers(true, false);
	}
	// Static because it runs in the initializer list, where the rig member it supplies does not
	// exist yet.
	static ZubGame game(const Bytes &file, ZubEdition edition, bool withFile) {
		ZubGame g = ZubGame::standard(edition);
		if (withFile)
			g.file("SCRAPBK_EXTRA.ANI", file);
		return g;
	}
	// Clicks spaced past the 250 ms the panel wait ignores input for.
	void clicks(uint n) {
		// Times count from the clock at the call: clicks(3) queues 300, 600 and 900 ms from now.
		// Call it before the display call, which takes its input from this queue; one click ends
		// one panel.
		for (uint i = 0; i < n; i++)
			rig.host().events().addClick(rig.host().millis() + 300 * (i + 1), 1, 1);
	}
	ZubRig rig;
};

TEST(ZubScrapbookExtra, PanelsAreDrawnAndVoicedByTheirPlace) {
	struct Case {
		byte partner;
		uint16 opening;
		Common::StringArray sounds;
	};
	// The voice alternates by panel index. Partner 0 gets B, A, B and partner 1 gets A, B, A. An
	// opening sound replaces the first panel's voice for either partner, and 0xFFFF means there is
	// none: partner 0 then starts with sound 2, partner 1 with sound 1.
	const Case cases[] = {
		{ 0, 7, { "spool 7", "spool 11", "spool 22" } },
		{ 1, 7, { "spool 7", "spool 12", "spool 21" } },
		{ 0, 0xFFFF, { "spool 2", "spool 11", "spool 22" } },
		{ 1, 0xFFFF, { "spool 1", "spool 12", "spool 21" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << (int)c.partner << " " << c.opening);
		Common::Array<ExtraPanel> panels = threePanels();
		panels[0].opening = c.opening;
		ExtraRig x(ScrapbookExtraWriter().panels(3, panels).build());
		FixtureEngine &e = x.rig.engine();
		e.partner = c.partner;
		x.clicks(3);
		e.displayScrapbookExtra(3);
		EXPECT_EQ(c.sounds, e.logged("spool"));
		// One stop for each panel, whichever sound it played.
		EXPECT_EQ(3u, e.logged("stopSpool").size());
		// This is the third panel's frame; the three share picture and balloon, so the pixels hold
		// for any of them.
		const Backends::RGBFrame &f = x.rig.host().lastFrame();
		EXPECT_EQ(paletteColour(0, 41), f.pixel(10, 100)); // the picture
		EXPECT_EQ(paletteColour(0, 99), f.pixel(33, 20));  // the balloon's edge: not mirrored
		EXPECT_EQ(paletteColour(0, 130), f.pixel(150, 1));
	}
}

TEST(ZubScrapbookExtra, NoVoiceOutsideMysteries1To24AndEscapeStops) {
	ExtraRig x(ScrapbookExtraWriter().panels(30, threePanels()).build());
	FixtureEngine &e = x.rig.engine();
	// At 300 ms the key falls after the ignored start of the wait. No click is queued, so Escape
	// alone has to end both the panel and the sequence.
	x.rig.host().events().addKey(x.rig.host().millis() + 300, Common::KEYCODE_ESCAPE);
	e.displayScrapbookExtra(30);
	EXPECT_TRUE(e.logged("spool").empty());
	EXPECT_EQ(1u, e.logged("stopSpool").size()); // one panel, then Escape ended the sequence
	EXPECT_EQ(1u, e.logged("stopVoice").size());
}

TEST(ZubScrapbookExtra, RefusalsShowNothing) {
	const Common::Array<ExtraPanel> panels = threePanels();
	ExtraPanel cut;
	cut.first = "abc";
	struct Case {
		const char *what;
		Bytes file;
		uint number;
		bool damaged; // told once, naming the file
	};
	// One byte short, so the record is found but its text runs past the end of the file.
	Bytes truncated = ScrapbookExtraWriter().panels(3, { cut }).build();
	truncated.resize(truncated.size() - 1);
	Bytes cutTable = ScrapbookExtraWriter().entryCount(5).build();
	// Leaves 40 bytes: 12 ahead of the table, three whole entries of 8 and half of the fourth,
	// while the header announces 5.
	cutTable.resize(12 + 8 * 3 + 4);
	// Two kinds of refusal: a malformed file gives a warning, while a number the file simply holds
	// nothing for is passed over silently. The limits show in pairs: a count of 56 is damage but
	// 55 is not, and panel counts of 0 and 17 are both refused.
	const Case cases[] = {
		{ "magic", ScrapbookExtraWriter().magic("ZUBSBX01").panels(3, panels).build(), 3, true },
		{ "version", ScrapbookExtraWriter().version(3).panels(3, panels).build(), 3, true },
		{ "entry count 56", ScrapbookExtraWriter().entryCount(56).panels(3, panels).build(), 3, true },
		{ "entry table cut short", cutTable, 3, true },
		{ "number past the entries", ScrapbookExtraWriter().panels(3, panels).build(), 4, false },
		{ "no record", ScrapbookExtraWriter().panels(3, panels).build(), 2, false },
		{ "panel count 0", ScrapbookExtraWriter().panels(3, panels).panelCount(3, 0).build(), 3, true },
		{ "panel count 17", ScrapbookExtraWriter().panels(3, panels).panelCount(3, 17).build(), 3, true },
		{ "truncated text", truncated, 3, true },
		{ "mystery 55", ScrapbookExtraWriter().entryCount(55).panels(3, panels).build(), 55, false },
		{ "short file", Bytes(5, 'Z'), 3, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ExtraRig x(c.file);
		x.clicks(3);
		// Taken after the clicks are queued. An unchanged clock shows that the refusal came before
		// any wait, and an unchanged frame count that nothing was drawn.
		const uint32 frames = x.rig.host().frameCount(), start = x.rig.host().millis();
		// Every case uses the same file name and a file is warned about once, so without this a
		// later damaged case would stay silent.
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		x.rig.engine().displayScrapbookExtra(c.number);
		EXPECT_EQ(frames, x.rig.host().frameCount());
		EXPECT_EQ(start, x.rig.host().millis());
		EXPECT_EQ(c.damaged ? 1u : 0u, warnings.messages.size());
		// A failed EXPECT does not stop the test, so the list may still be empty here.
		if (c.damaged && !warnings.messages.empty()) {
			EXPECT_TRUE(warnings.messages[0].hasPrefix("SCRAPBK_EXTRA.ANI: ")) << warnings.messages[0].c_str();
		}
	}
}

TEST(ZubScrapbookExtra, WhenItDoesNotRun) {
	struct Case {
		const char *what;
		ZubEdition edition;
		bool option, loaded, withFile;
		const char *warning;
	};
	const Case cases[] = {
		{ "floppy edition", kEditionFirstFloppy, true, true, true, nullptr },
		{ "option off", kEditionFirstDosCD, false, true, true, nullptr },
		{ "content not loaded", kEditionFirstDosCD, true, false, true, nullptr },
		{ "file missing", kEditionFirstDosCD, true, true, false, "ZUB restored content unavailable: SCRAPBK_EXTRA.ANI missing" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ExtraRig x(ScrapbookExtraWriter().panels(3, threePanels()).build(), c.edition, c.withFile);
		// Overrides what the ExtraRig constructor has just switched on.
		ConfMan.setBool("restored_content", c.option);
		x.rig.engine().restoredContentLoaded = c.loaded;
		x.clicks(3);
		const uint32 frames = x.rig.host().frameCount();
		Testing::WarningLog warnings("ZUB restored");
		x.rig.engine().displayScrapbookExtra(3);
		EXPECT_EQ(frames, x.rig.host().frameCount());
		// The whole list is compared, so a case without a warning must leave it empty.
		EXPECT_EQ(c.warning ? Common::StringArray({ c.warning }) : Common::StringArray(), warnings.messages);
	}
}

TEST(ZubScrapbookExtra, EmptyTextSkipsItsPanelWithoutAWait) {
	Common::Array<ExtraPanel> panels = threePanels();
	panels[0].first = "";
	panels[1].second = "@"; // expands to the player's name for the first partner's text only
	ExtraRig x(ScrapbookExtraWriter().panels(3, panels).build());
	FixtureEngine &e = x.rig.engine();
	// Two clicks for three panels: a wait on the skipped one would use up a click meant for the
	// next.
	x.clicks(2);
	e.displayScrapbookExtra(3);
	// The skipped panel takes its opening sound 7 with it. The others keep the voice of their own
	// index: the second panel still plays 11, where counting only the panels shown would give 12.
	EXPECT_EQ(Common::StringArray({ "spool 11", "spool 22" }), e.logged("spool"));
	EXPECT_EQ(2u, e.logged("stopSpool").size());
}

TEST(ZubScrapbookExtra, PictureOutsideTheScreenIsLeftOut) {
	// 320 is the first column past the screen, so nothing of the picture shows; at 300 it is cut
	// at the right edge and still covers column 319.
	for (uint16 x : { 320, 300 }) {
		SCOPED_TRACE(x);
		Common::Array<ExtraPanel> panels = threePanels();
		panels.resize(1);
		panels[0].x = x;
		panels[0].y = 10;
		ExtraRig r(ScrapbookExtraWriter().panels(3, panels).build());
		r.clicks(1);
		// Filled with colour 77 rather than the picture's 41, so an undrawn picture can be told
		// from a drawn one.
		Graphics::ManagedSurface black(320, 200);
		black.clear(77);
		copyToScreen(black);
		r.rig.engine().displayScrapbookExtra(3);
		const Backends::RGBFrame &f = r.rig.host().lastFrame();
		EXPECT_EQ(x < 320 ? paletteColour(0, 41) : paletteColour(0, 77), f.pixel(319, 10));
		EXPECT_EQ(paletteColour(0, 130), f.pixel(150, 1)); // the balloon is drawn either way
		EXPECT_EQ(paletteColour(0, 0), f.pixel(39, 6));    // and the text
	}
}

TEST(ZubScrapbookExtra, MacPracticeScrapbookFromTheSolvedChain) {
	struct Case {
		uint records;
		byte partner;
		Common::StringArray clues;
	};
	// The last three records are shown, numbered from 1: 4 records start at 2, and 6 start at 4.
	// With 3 or 33 records nothing is shown.
	const Case cases[] = {
		{ 3, 0, {} },
		{ 33, 0, {} },
		{ 4, 0, { "clues 32 of 3 first 2" } },
		{ 6, 1, { "clues 32 of 3 first 4" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.records);
		ZubGame g = ZubGame::standard(kEditionFirstMacCD);
		g.caseFile = MysteryBuilder().number(0).cdClues(c.records).build();
		ZubRig rig(kEditionFirstMacCD, g);
		ConfMan.setBool("restored_content", true);
		FixtureEngine &e = rig.engine();
		e.partner = c.partner;
		e.displayScrapbookExtra(0);
		EXPECT_EQ(c.clues, e.logged("clues"));
	}
}

// The practice block's records as rewritten for the clue display.
class PracticeBlockEngine : public FixtureEngine {
public:
	using FixtureEngine::FixtureEngine;
	void displayClue(const byte *b, uint maxCount) override {
		// Copied before the base call, while the caller's block is certain to be valid. 190 bytes
		// are a 4-byte head and three records of 62, so the caller must pass at least that much.
		block = Bytes(b, 190);
		FixtureEngine::displayClue(b, maxCount);
	}
	Bytes block;
};

TEST(ZubScrapbookExtra, PracticeRecordsAreRewritten) {
	Testing::TestHost host;
	ZubGame g = ZubGame::standard(kEditionFirstMacCD);
	g.caseFile = MysteryBuilder().number(0).cdClues(5).build();
	// The files must be on disk before startUp() below.
	ASSERT_TRUE(g.write(host, kEditionFirstMacCD));
	PracticeBlockEngine e(&host.system(), zubGameDescription(kEditionFirstMacCD));
	ASSERT_EQ(Common::kNoError, e.startUp().getCode());
	ConfMan.setBool("restored_content", true);
	// Both partners use one engine, so the second pass also shows that the first one's rewriting
	// does not carry over.
	for (byte partner : { 0, 1 }) {
		e.partner = partner;
		e.displayMacPracticeScrapbook();
		ASSERT_EQ(190u, e.block.size());
		EXPECT_EQ(3, READ_LE_UINT16(&e.block[0]));
		EXPECT_EQ(0, READ_LE_UINT16(&e.block[2]));
		for (uint r = 0; r < 3; r++) {
			// Records start at 4, 66 and 128, the last ending at 190.
			const byte *rec = &e.block[4 + 62 * r];
			// Of the 5 records, numbers 3, 4 and 5 remain.
			EXPECT_EQ(3 + r, rec[0]);
			EXPECT_EQ(152, READ_LE_UINT16(rec + 12));
			EXPECT_EQ(152, READ_LE_UINT16(rec + 14));
			// Two equal pairs of words, at 16 and 20, depend on the partner: 31, 32 for partner 0
			// and 135, 28 for partner 1.
			for (uint at : { 16u, 20u }) {
				EXPECT_EQ(partner ? 135 : 31, READ_LE_UINT16(rec + at));
				EXPECT_EQ(partner ? 28 : 32, READ_LE_UINT16(rec + at + 2));
			}
			EXPECT_EQ(0xFFFF, READ_LE_UINT16(rec + 58));
			EXPECT_EQ(0, READ_LE_UINT16(rec + 60));
		}
	}
}

} // End of anonymous namespace
