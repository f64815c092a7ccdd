// The accuse screen on synthetic mysteries: readiness, the evidence judged, the gallery, the
// picks and the outcome of a right or a wrong pick.

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/zub_fixture.h"

using namespace Zub;
using namespace ZubFixtures;

namespace {

// Three suspects in slots 0 to 2; suspect 1 is guilty. Each innocent's first-partner alibi sound
// is 10 (i + 1) + 1 and its second-partner sound 10 (i + 1) + 6, so a spooled sound tells which
// suspect was picked.
MysteryBuilder threeSuspects(Common::Array<byte> points = { 60, 41 }, uint number = 1) {
	MysteryBuilder m;
	m.number(number).kd(0, "one").kd(1, "two").kd(2, "2ready").kd(3, "3not enough").kd(4, "4who?").kd(5, "5wrong");
	for (byte p : points)
		m.note(p);
	for (int i = 0; i < 3; i++) {
		SuspectSpec s;
		s.picture = (uint16)(i + 1);
		s.slot = i;
		s.guilty = i == 1;
		if (!s.guilty) {
			s.alibi = Common::String::format("%dI was out.", i == 0 ? 0 : 9);
			s.soundFirst = (uint16)(10 * (i + 1) + 1);
			s.soundSecond = (uint16)(10 * (i + 1) + 6);
		}
		m.suspect(s);
	}
	m.cdClues(5);
	return m;
}

ZubGame gameWith(ZubEdition edition, const Bytes &mystery) {
	ZubGame g = ZubGame::standard(edition);
	g.caseFile = mystery;
	return g;
}

// Queues event-script lines at the given times (ms from now).
struct TimedEvent {
	uint32 at;
	const char *line;
};
void scriptAt(ZubRig &rig, const Common::Array<TimedEvent> &events) {
	const uint32 now = rig.host().millis();
	Common::String text;
	for (const TimedEvent &e : events)
		text += Common::String::format("%u %s\n", now + e.at, e.line);
	EXPECT_TRUE(rig.host().loadEventScript(text));
}


TEST(ZubAccuse, ReadinessLevels) {
	struct Case {
		const char *what;
		ZubEdition edition;
		Common::Array<byte> points;
		Common::Array<Common::Array<byte> > chains; // second title
		const char *voice;
		bool ready;
	};
	const Case cases[] = {
		{ "DOS CD 0 points", kEditionFirstDosCD, { 0 }, {}, "say 9 partner 0", false },
		{ "DOS CD 49 points", kEditionFirstDosCD, { 49 }, {}, "say 0 partner 0", false },
		{ "DOS CD 100 points", kEditionFirstDosCD, { 60, 40 }, {}, "say 1 partner 0", false },
		{ "DOS CD 101 points", kEditionFirstDosCD, { 60, 41 }, {}, "say 2 partner 0", true },
		{ "Mac CD 99 points", kEditionFirstMacCD, { 60, 39 }, {}, "say 1 partner 0", false },
		{ "Mac CD 100 points", kEditionFirstMacCD, { 60, 40 }, {}, "say 2 partner 0", true },
		{ "second title, one clue missing", kEditionSecondDos, { 1, 1, 1 }, { { 0, 1, 5 }, { 0, 6, 7 } }, "say 1 partner 0", false },
		{ "second title, three missing", kEditionSecondDos, { 1 }, { { 0, 5, 6, 7 } }, "say 0 partner 0", false },
		{ "second title, none missing", kEditionSecondDos, { 1, 1 }, { { 0, 1 } }, "say 2 partner 0", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		MysteryBuilder m = threeSuspects(c.points);
		for (const Common::Array<byte> &steps : c.chains)
			m.chain(steps);
		ZubRig rig(c.edition, gameWith(c.edition, m.build()));
		FixtureEngine &e = rig.engine();
		e.withPlayers(true, false);
		e.notesAnswer = false;
		e.nextScreen = kScreenAccuse;
		e.previousScreen = 5;
		rig.script({ "key 32" });
		e.doAccuse();
		EXPECT_EQ(Common::StringArray({ c.voice }), e.logged("say"));
		EXPECT_EQ(c.ready ? 1u : 0u, e.logged("notes").size());
		EXPECT_EQ(5, e.nextScreen);
	}
}

TEST(ZubAccuse, LevelZeroShowsTheFixedTextAndThePracticeVoice) {
	struct Case {
		ZubEdition edition;
		uint number;
		byte partner;
		const char *voice;
	};
	const Case cases[] = {
		{ kEditionFirstDosCD, 0, 0, "spool 105" },
		{ kEditionFirstDosCD, 0, 1, "spool 104" },
		{ kEditionFirstDosCD, 1, 0, "say 9 partner 0" },
		{ kEditionFirstMacCD, 0, 0, "say 9 partner 0" },
		{ kEditionSecondDos, 0, 1, "say 9 partner 1" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.edition << " mystery " << c.number << " partner " << (int)c.partner);
		const MysteryBuilder m = threeSuspects({}, c.number); // nothing found
		ZubRig rig(c.edition, gameWith(c.edition, m.build()));
		FixtureEngine &e = rig.engine();
		e.withPlayers(true, false);
		e.partner = c.partner;
		rig.script({ "key 13" });
		e.doAccuse();
		EXPECT_EQ(c.voice, e.log.size() > 1 ? e.log[1] : "");
		EXPECT_EQ(Common::StringArray({ "fit 24" }), e.logged("fit")); // the digit 3 chose the balloon
		EXPECT_EQ(kScreenSite, e.nextScreen);
	}
}

// The Mac voice editions stop the partner's voice and the music once the readiness balloon is
// answered; the others leave them.
TEST(ZubAccuse, MacVoiceEditionsStopTheAudioAfterTheReadinessBalloon) {
	const struct {
		ZubEdition edition;
		bool stops;
	} cases[] = {
		{ kEditionFirstMacCD, true },
		{ kEditionSecondMac, true },
		{ kEditionFirstDosCD, false },
		{ kEditionSecondDos, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.edition);
		ZubRig rig(c.edition, gameWith(c.edition, threeSuspects({}).build())); // readiness 0
		FixtureEngine &e = rig.engine();
		e.withPlayers(true, true);
		rig.script({ "key 32" });
		e.doAccuse();
		const Common::StringArray after = c.stops ? Common::StringArray({ "stopVoice", "stopSpool", "music stop" })
		                                          : Common::StringArray();
		Common::StringArray later;
		bool said = false;
		for (const Common::String &l : e.log) {
			if (said)
				later.push_back(l);
			said = said || l == "say 9 partner 0";
		}
		EXPECT_TRUE(said);
		EXPECT_EQ(after, later);
	}
}

// The readiness balloon waits 60 s, the evidence that does not hold 20 s and the balloon before
// the pick 8 s for an answer, and the Mac voice editions wait without a limit: a digit that
// comes while a balloon waits is not a pick; one after the wait ran out picks (suspect 1, the
// digit 2, is guilty). Times in ms from the start, on the game's clock.
TEST(ZubAccuse, BalloonsWaitTheirTimeLimits) {
	struct Case {
		const char *what;
		ZubEdition edition;
		Common::Array<uint> chosen; // the evidence, notes worth 60 and 41
		Common::Array<TimedEvent> events;
		bool picked;
		uint32 endsAfter; // ms the screen took at least, 0 when not looked at
	};
	const Case cases[] = {
		{ "readiness left to run out", kEditionFirstDosCD, {}, { { 59000, "key 50" }, { 68500, "quit" } }, false, 0 },
		{ "readiness and the balloon before the pick run out", kEditionFirstDosCD, {},
		  { { 68600, "key 50" } }, true, 0 },
		{ "the balloon before the pick still waits", kEditionFirstDosCD, {},
		  { { 100, "key 32" }, { 8000, "key 50" }, { 8300, "quit" } }, false, 0 },
		{ "the balloon before the pick ran out", kEditionFirstDosCD, {}, { { 100, "key 32" }, { 8500, "key 50" } }, true,
		  0 },
		{ "evidence that does not hold", kEditionFirstDosCD, { 1 }, { { 100, "key 32" } }, false, 20100 },
		{ "Mac readiness without a limit", kEditionFirstMacCD, {}, { { 90000, "key 50" }, { 90500, "quit" } }, false,
		  0 },
		// A click on suspect 1 (guilty), picture 2 at (248, 121), only answers the balloon.
		{ "Mac balloon before the pick without a limit", kEditionFirstMacCD, {},
		  { { 100, "key 32" }, { 30000, "click 260 140" }, { 30500, "quit" } }, false, 0 },
		{ "Mac balloon before the pick answered", kEditionFirstMacCD, {},
		  { { 100, "key 32" }, { 30000, "click 260 140" }, { 30300, "click 260 140" } }, true, 0 },
		{ "Mac evidence that does not hold", kEditionFirstMacCD, { 1 }, { { 100, "key 32" }, { 50000, "key 32" } },
		  false, 50000 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ZubRig rig(c.edition, gameWith(c.edition, threeSuspects().build()));
		FixtureEngine &e = rig.engine();
		e.withPlayers(true, false);
		e.notesChosen = c.chosen;
		const uint32 start = rig.host().millis();
		scriptAt(rig, c.events);
		e.doAccuse();
		// A right pick shows the solved chain first.
		EXPECT_EQ(c.picked ? 1u : 0u, e.logged("clues").size());
		if (c.endsAfter) {
			EXPECT_GE(rig.host().millis() - start, c.endsAfter);
			EXPECT_LT(rig.host().millis() - start, c.endsAfter + 1000);
			EXPECT_EQ(Common::StringArray({ "say 3 partner 0" }), e.logged("say 3"));
		}
	}
}

TEST(ZubAccuse, EvidenceJudgement) {
	struct Case {
		const char *what;
		ZubEdition edition;
		Common::Array<uint> chosen;
		Common::Array<Common::Array<byte> > chains;
		bool holds;
	};
	const Case cases[] = {
		{ "DOS CD 99 chosen", kEditionFirstDosCD, { 0, 2 }, {}, false },
		{ "DOS CD 100 chosen", kEditionFirstDosCD, { 0, 3 }, {}, true },
		{ "Mac CD 99 chosen", kEditionFirstMacCD, { 0, 2 }, {}, true },
		{ "Mac CD 98 chosen", kEditionFirstMacCD, { 0, 4 }, {}, false },
		{ "second title, a whole chain", kEditionSecondDos, { 0, 1 }, { { 0, 1 } }, true },
		{ "second title, part of a chain", kEditionSecondDos, { 0 }, { { 0, 1 } }, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Notes worth 60, 41, 39, 40 and 38.
		MysteryBuilder m = threeSuspects({ 60, 41, 39, 40, 38 });
		for (const Common::Array<byte> &steps : c.chains)
			m.chain(steps);
		ZubRig rig(c.edition, gameWith(c.edition, m.build()));
		FixtureEngine &e = rig.engine();
		e.withPlayers(true, false);
		e.notesChosen = c.chosen;
		rig.script({ "key 32", "key 32", "quit" });
		e.doAccuse();
		EXPECT_EQ(c.holds ? 0u : 1u, e.logged("say 3").size());
		EXPECT_EQ(c.holds ? 1u : 0u, e.logged("say 4").size());
	}
}

TEST(ZubAccuse, EvidenceScreenLeftReturnsToThePreviousScreen) {
	ZubRig rig(kEditionFirstDosCD, gameWith(kEditionFirstDosCD, threeSuspects().build()));
	FixtureEngine &e = rig.engine();
	e.notesAnswer = false;
	e.previousScreen = 9;
	rig.script({ "key 32" });
	e.doAccuse();
	EXPECT_EQ(9, e.nextScreen);
	EXPECT_EQ(1u, e.logged("notes").size());
}

TEST(ZubAccuse, GalleryAnchorsOnBothScreens) {
	struct Case {
		ZubEdition edition;
		Common::Rect expected[3];
		bool framed;
	};
	const Case cases[] = {
		// DOS: top = y - h + 72; pictures 1 to 3 are 42, 44 and 46 high; slot 2's wide picture is clipped.
		{ kEditionFirstDosCD, { Common::Rect(83, 44, 113, 86), Common::Rect(155, 42, 185, 86), Common::Rect(227, 40, 320, 86) }, true },
		// Mac voice: top = y - h + 138.
		{ kEditionFirstMacCD,
		  { Common::Rect(133, 123, 163, 165), Common::Rect(248, 121, 278, 165), Common::Rect(363, 119, 483, 165) }, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.edition);
		ZubGame g = gameWith(c.edition, threeSuspects().build());
		DBDArchive wide;
		for (uint i = 0; i < g.art.pictures.size(); i++)
			wide.add(i == 2 ? solidPicture(120, 46, 43) : *g.art.pictures.entry(i));
		g.art.pictures = wide;
		ZubRig rig(c.edition, g);
		FixtureEngine &e = rig.engine();
		Common::Array<Common::Rect> rects(4);
		Common::Array<int> slots(4, 7);
		rects[3] = Common::Rect(1, 1, 2, 2);
		e.drawAccuseGallery(3, e.mystery.galleryData(), 0, rects, slots);
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(c.expected[i], rects[i]) << i;
			EXPECT_EQ(i, slots[i]);
		}
		EXPECT_EQ(Common::Rect(1, 1, 2, 2), rects[3]); // beyond the count: untouched
		EXPECT_EQ(7, slots[3]);
		const Backends::RGBFrame &f = rig.host().lastFrame();
		const Common::Rect &r = c.expected[0];
		EXPECT_EQ(paletteColour(0, 41), f.pixel(r.left, r.top));
		EXPECT_EQ(c.framed ? paletteColour(0, 254) : paletteColour(0, 3), f.pixel(r.left - 1, r.top - 1));
	}
}

TEST(ZubAccuse, PicksByArrowsDigitsClicksAndTab) {
	struct Case {
		const char *what;
		Common::StringArray picks;
		const char *outcome;
	};
	// Gallery rectangles on DOS: suspect 0 (83,44)-(113,86), 1 (155,42)-(185,86), 2 (227,40)-(257,86).
	const Case cases[] = {
		{ "click on suspect 2", { "click 240 60" }, "spool 30" },
		{ "click between the pictures", { "click 140 60", "click 90 60" }, "spool 10" },
		{ "digit 3", { "key 51" }, "spool 30" },
		{ "digit 5 names no suspect", { "key 53", "key 49" }, "spool 10" },
		{ "Tab then Return", { "key 9", "key 13" }, "ending 1 solved" },
		{ "right arrow twice", { "key 275", "key 275", "key 271" }, "spool 30" },
		{ "left arrow from suspect 0", { "key 276", "key 13" }, "spool 30" },
		{ "other keys do nothing", { "key 97", "key 13" }, "spool 10" },
		// Return or a digit held from the screen before picks no one; a held arrow still moves.
		{ "the repeats of keys held pick no one", { "keyrepeat 13", "keyrepeat 51", "keyrepeat 275", "key 13" },
		  "ending 1 solved" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ZubRig rig(kEditionFirstDosCD, gameWith(kEditionFirstDosCD, threeSuspects().build()));
		FixtureEngine &e = rig.engine();
		e.withPlayers(true, false);
		Common::StringArray lines = { "key 32", "key 32" };
		for (const Common::String &p : c.picks)
			lines.push_back(p);
		lines.push_back("key 32");
		lines.push_back("key 32");
		rig.script(lines);
		e.doAccuse();
		const Common::String want = c.outcome;
		bool found = false;
		for (const Common::String &l : e.log)
			found = found || l == want;
		EXPECT_TRUE(found) << want.c_str();
		EXPECT_EQ(want.hasPrefix("spool") ? 0u : 1u, e.logged("ending").size());
	}
}

TEST(ZubAccuse, NothingIsPickableWithNoSuspectShown) {
	MysteryBuilder m;
	m.kd(2, "ready").note(101);
	for (int i = 0; i < 2; i++) {
		SuspectSpec s;
		s.picture = 1;
		s.slot = i;
		s.revealed = false;
		s.guilty = i == 0;
		m.suspect(s);
	}
	ZubRig rig(kEditionFirstDosCD, gameWith(kEditionFirstDosCD, m.build()));
	FixtureEngine &e = rig.engine();
	e.withPlayers(true, false);
	rig.script({ "key 32", "click 90 60", "key 49", "key 13", "key 9", "key 13", "key 27", "quit" });
	e.doAccuse();
	EXPECT_EQ(0u, e.logged("ending").size());
	EXPECT_EQ(0u, e.logged("spool").size());
	EXPECT_EQ(Common::StringArray({ "main menu" }), e.logged("main menu"));
	EXPECT_EQ(kScreenAccuse, e.nextScreen);
	EXPECT_TRUE(e.mystery.isLoaded());
}

// With the first suspect not shown, the selection starts on the next shown one: Return picks it.
TEST(ZubAccuse, TheSelectionMovesOffAHiddenFirstSuspect) {
	MysteryBuilder m;
	m.kd(2, "ready").kd(4, "4who?").note(101).cdClues(5);
	for (int i = 0; i < 3; i++) {
		SuspectSpec s;
		s.picture = (uint16)(i + 1);
		s.slot = i;
		s.revealed = i != 0;
		s.guilty = i == 1;
		if (!s.guilty)
			s.alibi = "0I was out.";
		m.suspect(s);
	}
	ZubRig rig(kEditionFirstDosCD, gameWith(kEditionFirstDosCD, m.build()));
	FixtureEngine &e = rig.engine();
	e.withPlayers(true, false);
	rig.script({ "key 32", "key 32", "key 13", "key 32", "key 32" });
	e.doAccuse();
	EXPECT_EQ(Common::StringArray({ "ending 1 solved" }), e.logged("ending"));
	EXPECT_EQ(kScreenAction, e.nextScreen);
}

// A suspect count larger than the gallery: the fourth suspect's slot is revealed, but the bytes
// after the third record are the notes index's (here reading as picture 2 and the guilty mark).
// The fourth suspect is neither drawn nor pickable; digit 4 does nothing and digit 1 picks.
TEST(ZubAccuse, ASuspectPastTheGalleryIsNeitherDrawnNorPicked) {
	Bytes bytes = threeSuspects().numSuspectsOverride(4).build();
	bytes[132 + 3] = 3;
	bytes[137 + 3] = 1;
	const uint32 notes = READ_LE_UINT32(&bytes[20]);
	ASSERT_EQ(READ_LE_UINT32(&bytes[12]) + 3 * kCDSuspectRecordSize, notes);
	WRITE_LE_UINT16(&bytes[notes], 2);
	WRITE_LE_UINT16(&bytes[notes + 2], 0xFFFF);
	ZubRig rig(kEditionFirstDosCD, gameWith(kEditionFirstDosCD, bytes));
	FixtureEngine &e = rig.engine();
	e.withPlayers(true, false);
	Common::Array<Common::Rect> rects(4);
	Common::Array<int> slots(4);
	e.drawAccuseGallery(4, e.mystery.galleryData(), -1, rects, slots);
	EXPECT_TRUE(rects[3].isEmpty());
	EXPECT_EQ(-1, slots[3]);
	EXPECT_FALSE(rects[0].isEmpty());
	rig.script({ "key 32", "key 32", "key 52", "key 49", "key 32", "key 32" });
	e.doAccuse();
	EXPECT_EQ(0u, e.logged("ending").size());
	EXPECT_EQ(Common::StringArray({ "spool 10" }), e.logged("spool"));
}

// After a right pick the site picture (entry 5 on the first title, 27 on the second) stands over
// picture archive entry 61 at (66, 20) on DOS and at (106, 38) on the Mac voice editions.
TEST(ZubAccuse, RightPickShowsTheSiteInItsPlace) {
	const struct {
		ZubEdition edition;
		int x, y;
		byte siteColour;
		uint palette;
	} cases[] = {
		{ kEditionFirstDosCD, 66, 20, 165, 6 },
		{ kEditionSecondDos, 66, 20, 167, 28 },
		{ kEditionFirstMacCD, 106, 38, 165, 6 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.edition);
		MysteryBuilder m = threeSuspects();
		m.chain({ 0, 1 });
		ZubRig rig(c.edition, gameWith(c.edition, m.build()));
		FixtureEngine &e = rig.engine();
		// Frames where the site is at its place, archive entry 61 (colour 2) beside it.
		struct Seen {
			uint32 site, around;
			int x, y;
			int frames = 0;
		} seen = { paletteColour(c.palette, c.siteColour), paletteColour(c.palette, 2), c.x, c.y };
		rig.host().system().setFrameHook([](Backends::HeadlessSystem &system, void *refCon) {
			Seen &s = *(Seen *)refCon;
			const Backends::RGBFrame &f = system.lastFrame();
			s.frames += f.pixel(s.x, s.y) == s.site && f.pixel(s.x + 99, s.y + 59) == s.site &&
			            f.pixel(s.x - 1, s.y) == s.around && f.pixel(s.x, s.y - 1) == s.around;
		}, &seen);
		// Suspect 1 (guilty): digit 2 on DOS; on the Mac, picture 2 in slot 1 at (248, 121).
		rig.script({ "key 32", "key 32", c.edition == kEditionFirstMacCD ? "click 260 140" : "key 50", "key 32", "key 32",
		             "key 32" });
		e.doAccuse();
		rig.host().system().setFrameHook(nullptr, nullptr);
		EXPECT_EQ(kScreenAction, e.nextScreen);
		EXPECT_GT(seen.frames, 0);
	}
}

TEST(ZubAccuse, RightPickOnDosSolvesSavesAndGoesToTheActionScreen) {
	for (byte first : { 1, 0 }) {
		SCOPED_TRACE(first ? "first accusation" : "after a wrong pick");
		ZubRig rig(kEditionFirstDosCD, gameWith(kEditionFirstDosCD, threeSuspects({ 60, 41 }, 4).build()));
		FixtureEngine &e = rig.engine();
		e.withPlayers(true, true);
		e.playerName = "Ann";
		e.mystery.firstAccusation = first;
		rig.script({ "key 32", "key 32", "key 50" });
		{
			Testing::WarningLog warnings("playAnm");
			e.doAccuse();
			EXPECT_EQ(Common::StringArray({ "playAnm: SCRAPBK.ANI missing" }), warnings.messages);
		}
		EXPECT_EQ(first ? 2 : 1, e.progress[4]);
		EXPECT_EQ(1, e.chainStage);
		EXPECT_EQ(kScreenAction, e.nextScreen);
		EXPECT_FALSE(e.mystery.isLoaded());
		EXPECT_EQ(Common::StringArray({ "clues 5 of 5 first 1" }), e.logged("clues"));
		EXPECT_EQ(Common::StringArray({ "music 5" }), e.logged("music 5"));
		EXPECT_EQ(Common::StringArray({ "ending 4 solved" }), e.logged("ending"));
		EXPECT_EQ(Common::StringArray({ "save Ann" }), e.logged("save"));
		const Common::Array<ProfilePickerEntry> rows = e.listProfiles();
		ASSERT_EQ(1u, rows.size());
		EXPECT_EQ("Ann", rows[0].description);
		// The profile on disk holds the solve.
		e.progress[4] = 0;
		ASSERT_TRUE(e.loadProfile(rows[0].slot));
		EXPECT_EQ(first ? 2 : 1, e.progress[4]);
	}
}

// A player may solve one case again and again: the chain moves on with the first solve only,
// the profile written after each later one is the same bytes in the same one file, and a stage
// at the largest the profile holds does not wrap back to the first.
TEST(ZubAccuse, SolvingACaseAgainKeepsTheChainAndTheProfile) {
	const Bytes mystery = threeSuspects({ 60, 41 }, 4).build();
	struct Case {
		const char *what;
		uint16 stageBefore, stageAfter;
	};
	const Case cases[] = { { "a new player", 0, 1 }, { "a stage at its largest", 0xFFFF, 0xFFFF } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ZubRig rig(kEditionFirstDosCD, gameWith(kEditionFirstDosCD, mystery));
		FixtureEngine &e = rig.engine();
		e.playerName = "Ann";
		e.chainStage = c.stageBefore;
		Common::Array<byte> firstProfile;
		for (int cycle = 0; cycle < 20; cycle++) {
			SCOPED_TRACE(cycle);
			ASSERT_TRUE(e.mystery.load(mystery.data(), mystery.size()));
			rig.script({ "key 32", "key 32", "key 50" });
			e.doAccuse();
			ASSERT_EQ(kScreenAction, e.nextScreen);
			EXPECT_EQ(c.stageAfter, e.chainStage);
			const int slot = e.findProfileSlot("Ann");
			ASSERT_GE(slot, 1);
			Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading(e.getSaveStateName(slot)));
			ASSERT_TRUE(in);
			Common::Array<byte> bytes((uint)in->size());
			in->read(bytes.data(), bytes.size());
			if (cycle == 0)
				firstProfile = bytes;
			EXPECT_EQ(firstProfile, bytes);
			EXPECT_EQ(1u, g_system->getSavefileManager()->listSavefiles("*").size()) << "one profile, nothing beside it";
		}
	}
}

TEST(ZubAccuse, FailedProfileSaveIsReportedAndTheSolveKept) {
	ZubRig rig(kEditionFirstDosCD, gameWith(kEditionFirstDosCD, threeSuspects({ 60, 41 }, 4).build()));
	FixtureEngine &e = rig.engine();
	e.saveFailure = "the disk is full";
	rig.script({ "key 32", "key 32", "key 50" });
	Testing::WarningLog warnings("saveProfile");
	e.doAccuse();
	ASSERT_EQ(1u, warnings.messages.size());
	EXPECT_TRUE(warnings.messages[0].contains("the disk is full"));
	const Common::StringArray messages = e.logged("message");
	ASSERT_EQ(1u, messages.size());
	EXPECT_TRUE(messages[0].contains("could not be saved"));
	EXPECT_TRUE(messages[0].contains("the disk is full"));
	EXPECT_EQ(2, e.progress[4]);
	EXPECT_EQ(kScreenAction, e.nextScreen);
}

TEST(ZubAccuse, WrongPickShowsTheAlibiAndReturns) {
	struct Case {
		const char *what;
		byte partner;
		uint16 previous;
		const char *pick;
		const char *sound;
		uint balloon;  // the alibi balloon asked for
		int16 next;
	};
	const Case cases[] = {
		// Suspect 0's alibi begins with 0: balloon 43, centred above the suspect.
		{ "first partner", 0, kNoPreviousScreen, "key 49", "spool 10", 43, kScreenSite },
		// The second partner's sound comes from bytes 4-5 on DOS too.
		{ "second partner", 1, 5, "key 49", "spool 15", 43, 5 },
		// Suspect 2's alibi begins with 9: balloon 30.
		{ "digit 9 alibi", 0, 5, "key 51", "spool 30", 30, 5 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ZubRig rig(kEditionFirstDosCD, gameWith(kEditionFirstDosCD, threeSuspects().build()));
		FixtureEngine &e = rig.engine();
		e.withPlayers(true, false);
		e.partner = c.partner;
		e.previousScreen = c.previous;
		rig.script({ "key 32", "key 32", c.pick, "key 32", "key 32" });
		e.doAccuse();
		EXPECT_EQ(Common::StringArray({ c.sound }), e.logged("spool"));
		const Common::StringArray fits = e.logged("fit");
		EXPECT_TRUE(fits.size() >= 2 && fits[fits.size() - 2] == Common::String::format("fit %u", c.balloon));
		EXPECT_EQ(c.next, e.nextScreen);
		EXPECT_EQ(0, e.mystery.firstAccusation);
		EXPECT_TRUE(e.mystery.isLoaded());
		EXPECT_EQ(0, e.progress[1]);
		EXPECT_EQ(Common::StringArray({ "say 5 partner " + Common::String::format("%u", c.partner) }), e.logged("say 5"));
	}
}

TEST(ZubAccuse, WrongPickSceneLayout) {
	ZubRig rig(kEditionFirstDosCD, gameWith(kEditionFirstDosCD, threeSuspects().build()));
	FixtureEngine &e = rig.engine();
	// Wait for the scene and look at it before the partner's comment replaces it.
	rig.script({ "key 32", "key 32", "key 49" });
	rig.host().events().addQuit(rig.host().millis() + 400);
	e.doAccuse();
	const Backends::RGBFrame &f = rig.host().lastFrame();
	// Balloon 43 (73 high) is not lower than the suspect's y 90: centred at x 85, y (90 - 73) / 2 = 8.
	EXPECT_EQ(paletteColour(0, 99), f.pixel(85, 20));
	EXPECT_EQ(paletteColour(0, 143), f.pixel(200, 8));
	EXPECT_EQ(paletteColour(0, 2), f.pixel(200, 7));
	// The suspect at (130, 90).
	EXPECT_EQ(paletteColour(0, 41), f.pixel(130, 90));
	EXPECT_EQ(paletteColour(0, 2), f.pixel(129, 90));
}

// A centred balloon as tall as the suspect's y or taller goes to y 1, and on DOS the suspect
// moves down to stand at the balloon's height.
TEST(ZubAccuse, WrongPickSuspectStandsBelowATallBalloon) {
	ZubGame g = gameWith(kEditionFirstDosCD, threeSuspects().build());
	DBDArchive tall;
	for (uint i = 0; i < g.art.balloons.size(); i++)
		tall.add(i == 43 ? solidPicture(150, 100, 143, 0, 99) : *g.art.balloons.entry(i));
	g.art.balloons = tall;
	ZubRig rig(kEditionFirstDosCD, g);
	FixtureEngine &e = rig.engine();
	rig.script({ "key 32", "key 32", "key 49" });
	rig.host().events().addQuit(rig.host().millis() + 400);
	e.doAccuse();
	const Backends::RGBFrame &f = rig.host().lastFrame();
	EXPECT_EQ(paletteColour(0, 143), f.pixel(200, 1));
	EXPECT_EQ(paletteColour(0, 2), f.pixel(200, 0));
	// Suspect 0 (30 x 42) from y 100 to 141, at x 130; the balloon covers its top.
	EXPECT_EQ(paletteColour(0, 41), f.pixel(130, 141));
	EXPECT_EQ(paletteColour(0, 2), f.pixel(130, 142));
}

TEST(ZubAccuse, MacCDRestoredContentHoldsBackThePracticeChain) {
	struct Case {
		bool restored;
		uint number;
		Common::StringArray clues;
	};
	const Case cases[] = {
		{ true, 0, { "clues 2 of 5 first 1", "clues 32 of 3 first 3" } },
		{ false, 0, { "clues 5 of 5 first 1" } },
		{ true, 2, { "clues 5 of 5 first 1" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.restored << " " << c.number);
		ZubRig rig(kEditionFirstMacCD, gameWith(kEditionFirstMacCD, threeSuspects({ 60, 41 }, c.number).build()));
		FixtureEngine &e = rig.engine();
		ConfMan.setBool("restored_content", c.restored);
		// Suspect 1 (guilty) in Mac slot 1: picture 2, 30 x 44 at (248, 121).
		rig.script({ "key 32", "key 32", "click 260 140", "key 32", "key 32", "key 32" });
		e.doAccuse();
		EXPECT_EQ(c.clues, e.logged("clues"));
		EXPECT_EQ(kScreenAction, e.nextScreen);
		EXPECT_EQ(2, e.progress[c.number]);
	}

	// Only the practice mystery holds three back, and only from a chain of more than three.
	const struct {
		uint number, count;
		bool loaded;
		const char *first;
	} more[] = {
		{ 0, 4, false, "clues 1 of 4 first 1" },
		{ 0, 3, false, "clues 3 of 3 first 1" },
		{ 2, 5, true, "clues 5 of 5 first 1" },
	};
	for (const auto &c : more) {
		SCOPED_TRACE(testing::Message() << c.number << " " << c.count << " " << c.loaded);
		MysteryBuilder m = threeSuspects({ 60, 41 }, c.number);
		m.cdClues(c.count);
		ZubRig rig(kEditionFirstMacCD, gameWith(kEditionFirstMacCD, m.build()));
		FixtureEngine &e = rig.engine();
		ConfMan.setBool("restored_content", true);
		e.restoredContentLoaded = c.loaded;
		rig.script({ "key 32", "key 32", "click 260 140", "key 32", "key 32", "key 32" });
		e.doAccuse();
		const Common::StringArray clues = e.logged("clues");
		ASSERT_FALSE(clues.empty());
		EXPECT_EQ(c.first, clues[0]);
	}
}

TEST(ZubAccuse, SecondTitleMusicFollowsItsSwitches) {
	struct Case {
		bool musicOption, soundOption;
		Common::StringArray music;
	};
	const Case cases[] = {
		{ true, true, { "music 4 loop", "music 33 loop", "music 6" } },
		{ false, true, { "music 6" } },
		{ true, false, { "music 4 loop", "music 33 loop" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.musicOption << " " << c.soundOption);
		MysteryBuilder m = threeSuspects({ 1, 1 });
		m.chain({ 0, 1 });
		ZubRig rig(kEditionSecondDos, gameWith(kEditionSecondDos, m.build()));
		FixtureEngine &e = rig.engine();
		e.withPlayers(false, true);
		e.musicOption = c.musicOption;
		e.soundOption = c.soundOption;
		rig.script({ "key 32", "key 32", "key 49", "key 32", "key 32" });
		e.doAccuse();
		Common::StringArray music;
		for (const Common::String &l : e.logged("music"))
			if (l != "music stop")
				music.push_back(l);
		EXPECT_EQ(c.music, music);
	}
}

} // End of anonymous namespace
