// The basket-matching game on the PC: its records, the deal, the hit test, the picks and the
// way a board is won, left or broken off.

#include <string.h>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/config-manager.h"

#include "fixtures/av_writer.h"
#include "fixtures/booth_cdi.h"
#include "fixtures/booth_level.h"
#include "fixtures/nuzz_level.h"
#include "fixtures/quon_fixture.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;
using Festrel::FestrelEngine;

namespace {

// The game's screen on the platform at 384 x 240 with the record store, outside the barker.
struct NuzzRun {
	QuonRig rig{ kEditionFestrelPC };
	FestrelEngine &e;

	explicit NuzzRun(const NuzzGame &game = NuzzGame()) : e(rig.festrel()) {
		game.write(rig.host());
		rig.startPlatform(true);
		EXPECT_TRUE(e.initVRam(FestrelEngine::kStoreSize));
	}
	void save(const NuzzRecord &r) {
		const Bytes b = r.bytes();
		ASSERT_EQ(b.size(), (uint)FestrelEngine::kNuzzStateBytes);
		ASSERT_TRUE(e.vSave(b.data(), (uint16)b.size(), "Nuzz"));
	}
	// Runs the game under an event script (the booth's timer is due at once).
	int16 play(const Common::String &script) {
		EXPECT_TRUE(rig.host().loadEventScript(script));
		e._xp->startTimer(1);
		return e.nuzzGame(6);
	}
	NuzzRecord record() {
		byte out[FestrelEngine::kNuzzStateBytes] = {};
		EXPECT_TRUE(e.vLoad(out, "Nuzz"));
		return NuzzRecord::parse(out);
	}
};

// A move to basket k's centre and a click there.
Common::String clickBasket(uint32 ms, int k) {
	const int x = NuzzGame::basketX(k) + 16, y = NuzzGame::basketY(k) + 16;
	return Common::String::format("%u move %d %d\n%u click %d %d\n", ms, x, y, ms + 10, x, y);
}

Common::String clickAt(uint32 ms, int x, int y) {
	return Common::String::format("%u move %d %d\n%u click %d %d\n", ms, x, y, ms + 10, x, y);
}

// A saved board of voices 0 1 1 0 in the four baskets.
NuzzRecord savedBoard() {
	NuzzRecord r;
	const int16 voices[4] = { 0, 1, 1, 0 };
	for (int k = 0; k < 4; k++)
		r.voices[k] = voices[k];
	r.nextVoice[0] = 2;
	return r;
}

TEST(QuonGameNuzz, RecordIsBigEndianWordsInOrder) {
	FestrelEngine::NuzzState s;
	s.level = 3;
	s.voiceSetCounter = -1;
	for (int i = 0; i < 10; i++) {
		s.nextVoice[i] = (int16)(i + 100);
		s.voiceSetOrder[i] = (int16)(9 - i);
	}
	s.newLevel = 1;
	for (int i = 0; i < 24; i++) {
		s.basketVoices[i] = (int16)(i % 17);
		s.removed[i] = (int16)(i & 1);
	}
	s.remaining = 22;
	s.firstPickActive = 1;
	s.firstPick = 7;
	s.secondPick = -1;
	s.firstPickVoice = 5;
	s.secondPickVoice = -300;
	byte out[FestrelEngine::kNuzzStateBytes];
	FestrelEngine::writeNuzzState(s, out);
	const NuzzRecord r = NuzzRecord::parse(out);
	EXPECT_EQ(r.level, 3);
	EXPECT_EQ(r.voiceSetCounter, -1);
	EXPECT_EQ(r.nextVoice[9], 109);
	EXPECT_EQ(r.voiceSetOrder[0], 9);
	EXPECT_EQ(r.newLevel, 1);
	EXPECT_EQ(r.voices[16], 16);
	EXPECT_EQ(r.removed[23], 1);
	EXPECT_EQ(r.remaining, 22);
	EXPECT_EQ(r.firstActive, 1);
	EXPECT_EQ(r.first, 7);
	EXPECT_EQ(r.second, -1);
	EXPECT_EQ(r.secondVoice, -300);
	EXPECT_EQ(out[0], 0);
	EXPECT_EQ(out[1], 3);
	EXPECT_EQ(out[154], 0xFE);
	EXPECT_EQ(out[155], 0xD4);
	FestrelEngine::NuzzState back;
	FestrelEngine::readNuzzState(r.bytes().data(), back);
	EXPECT_EQ(memcmp(&back, &s, sizeof(s)), 0);
}

// Scripted clicks on a resumed board, and how the visit ends and what it saves.
TEST(QuonGameNuzz, PlaysTheSavedBoard) {
	const int kLeaveX = 315, kLeaveY = 195;
	const struct Case {
		const char *label;
		Common::String script;
		int16 next;
		int16 level, newLevel, remaining;
		int16 removed[4];
	} cases[] = {
		{ "won", clickBasket(200, 0) + clickBasket(700, 3) + clickBasket(1400, 1) + clickBasket(1900, 2) + "9000 quit\n",
		  16, 2, 1, 0, { 1, 1, 1, 1 } },
		{ "one pair", clickBasket(200, 3) + clickBasket(700, 0) + "3000 quit\n", 0, 1, 0, 2, { 1, 0, 0, 1 } },
		{ "no match", clickBasket(200, 0) + clickBasket(700, 1) + "3000 quit\n", 0, 1, 0, 4, { 0, 0, 0, 0 } },
		{ "put back", clickBasket(200, 2) + clickBasket(700, 2) + "3000 quit\n", 0, 1, 0, 4, { 0, 0, 0, 0 } },
		{ "left", clickBasket(200, 0) + clickBasket(700, 3) + clickAt(1400, kLeaveX, kLeaveY) + "9000 quit\n", 6, 1,
		  0, 2, { 1, 0, 0, 1 } },
	};
	for (const Case &c : cases) {
		NuzzRun run;
		run.save(savedBoard());
		EXPECT_EQ(run.play(c.script), c.next) << c.label;
		const NuzzRecord r = run.record();
		EXPECT_EQ(r.level, c.level) << c.label;
		EXPECT_EQ(r.newLevel, c.newLevel) << c.label;
		EXPECT_EQ(r.remaining, c.remaining) << c.label;
		for (int k = 0; k < 4; k++)
			EXPECT_EQ(r.removed[k], c.removed[k]) << c.label << " basket " << k;
		// No basket stays open between clicks.
		EXPECT_EQ(r.first, -1) << c.label;
		EXPECT_EQ(r.second, -1) << c.label;
		EXPECT_EQ(r.firstActive + r.secondActive, 0) << c.label;
		EXPECT_EQ(run.e._games[FestrelEngine::kNuzz].lib, nullptr) << c.label;
	}
}

// Leaving keeps the board: the next visit resumes it and its last pair wins the level.
TEST(QuonGameNuzz, ReentryResumesTheBoard) {
	NuzzRun run;
	run.save(savedBoard());
	EXPECT_EQ(run.play(clickBasket(200, 0) + clickBasket(700, 3) + clickAt(1400, 315, 195) + "9000 quit\n"), 6);
	const uint32 back = run.rig.host().millis() + 200;
	EXPECT_EQ(run.play(clickBasket(back, 1) + clickBasket(back + 500, 2) + Common::String::format("%u quit\n", back + 9000)),
	          16);
	const NuzzRecord r = run.record();
	EXPECT_EQ(r.level, 2);
	EXPECT_EQ(r.newLevel, 1);
	EXPECT_EQ(r.remaining, 0);
}

// Fresh boards: the first of a run deals voice set 0's first two voices in pairs, the next
// fresh board (after a won level) the next voice set; the voice orders are permutations kept
// in "NuzzGlobal".
TEST(QuonGameNuzz, FreshBoardsDealPairsFromTheVoiceOrders) {
	NuzzRun run;
	EXPECT_EQ(run.play("500 quit\n"), 0);
	NuzzRecord r = run.record();
	EXPECT_EQ(r.level, 1);
	EXPECT_EQ(r.voiceSetCounter, 0);
	EXPECT_EQ(r.newLevel, 0);
	EXPECT_EQ(r.remaining, 4);
	EXPECT_EQ(r.nextVoice[0], 2);
	int16 orders[10][16];
	ASSERT_TRUE(run.e.vLoad((byte *)orders, "NuzzGlobal"));
	for (int s = 0; s < 10; s++) {
		int seen = 0;
		for (int k = 0; k < 16; k++)
			seen |= 1 << orders[s][k];
		EXPECT_EQ(seen, 0xFFFF) << "voice set " << s;
	}
	const int16 expected[2] = { orders[0][0], orders[0][1] };
	for (int16 v : expected) {
		int count = 0;
		for (int k = 0; k < 4; k++)
			count += r.voices[k] == v;
		EXPECT_EQ(count, 2) << v;
	}
	for (int k = 4; k < 24; k++)
		EXPECT_EQ(r.voices[k], 16) << k;

	// A won level asks for a fresh board: voice set 1, level 2.
	r.newLevel = 1;
	r.level = 2;
	run.save(r);
	EXPECT_EQ(run.play("500 quit\n"), 0);
	const NuzzRecord next = run.record();
	EXPECT_EQ(next.voiceSetCounter, 1);
	EXPECT_EQ(next.nextVoice[1], 2);
	EXPECT_EQ(next.nextVoice[0], 2);
	int16 again[10][16];
	ASSERT_TRUE(run.e.vLoad((byte *)again, "NuzzGlobal"));
	EXPECT_EQ(memcmp(again, orders, sizeof(orders)), 0);
	for (int k = 0; k < 4; k++)
		EXPECT_TRUE(next.voices[k] == orders[1][0] || next.voices[k] == orders[1][1]) << k;
}

// The hit test: inside the closed picture's area, on a pixel that is not 0, of a basket still
// on the board.
TEST(QuonGameNuzz, FindBasketEdges) {
	NuzzRun run;
	NuzzRecord board = savedBoard();
	board.removed[1] = board.removed[2] = 1;
	board.remaining = 2;
	run.save(board);
	EXPECT_EQ(run.play("300 quit\n"), 0);
	// The quit left the level unloaded: load it again to ask the hit test.
	FestrelEngine &e = run.e;
	ASSERT_TRUE(e.openQUONLib(&e._games[FestrelEngine::kNuzz].lib, &e._games[FestrelEngine::kNuzz].callbacks,
	                          "nuzz.qnb"));
	ASSERT_TRUE(e.loadNuzzLevel());
	const int x0 = NuzzGame::basketX(0), y0 = NuzzGame::basketY(0), x3 = NuzzGame::basketX(3), y3 = NuzzGame::basketY(3);
	const struct {
		int x, y;
		int16 slot;
	} cases[] = {
		{ x0, y0, -1 },           // the transparent corner
		{ x0 + 1, y0, 0 },        { x0, y0 + 1, 0 },
		{ x0 + 31, y0 + 31, 0 },  // last column and row
		{ x0 + 32, y0 + 5, -1 },  { x0 + 5, y0 + 32, -1 }, { x0 - 1, y0 + 5, -1 },
		{ NuzzGame::basketX(1) + 5, NuzzGame::basketY(1) + 5, -1 }, // taken off
		{ x3 + 10, y3 + 10, 3 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(e.findBasket((int16)c.x, (int16)c.y), c.slot) << c.x << "," << c.y;
	e.cleanUpNuzz();
	e.closeQUONLib(&e._games[FestrelEngine::kNuzz].lib);
}

// The baskets are drawn and hit-tested from the plain rows of their pictures: a level whose
// open picture lacks rows or is coded in runs is not loaded, and its library is named. The wait
// picture is only drawn: cut short, it is none, and the level is played.
TEST(QuonGameNuzz, BasketPicturesWithoutTheirPlainRowsAreRefused) {
	const struct {
		const char *what;
		int openBytes, waitBytes;
		uint16 openFlags;
		bool loads;
	} cases[] = {
		{ "an open picture of four of its 32 rows", 24 + 4 * NuzzGame::kBasketSize, -1, 0, false },
		{ "an open picture of half its header", 12, -1, 0, false },
		{ "an open picture of run-length rows", -1, -1, 0x0100, false },
		{ "a wait picture of half its header", -1, 12, 0, true },
	};
	for (const auto &c : cases) {
		NuzzGame game;
		game.openBytes = c.openBytes;
		game.openFlags = c.openFlags;
		game.waitBytes = c.waitBytes;
		NuzzRun run(game);
		FestrelEngine &e = run.e;
		e._nuzz.level = 1;
		ASSERT_TRUE(e.openQUONLib(&e._games[FestrelEngine::kNuzz].lib, &e._games[FestrelEngine::kNuzz].callbacks,
		                          "nuzz.qnb"));
		Common::forgetFileWarnings();
		Testing::WarningLog log("nuzz.qnb");
		EXPECT_EQ(e.loadNuzzLevel(), c.loads) << c.what;
		EXPECT_EQ(log.messages.size(), c.loads ? 0u : 1u) << c.what;
		EXPECT_TRUE(c.loads || (!log.messages.empty() && log.messages[0].contains("basket pictures"))) << c.what;
		EXPECT_TRUE(!c.loads || !e._nuzzWaitPic) << c.what << ": the wait picture is none";
		e.cleanUpNuzz();
		e.closeQUONLib(&e._games[FestrelEngine::kNuzz].lib);
	}
}

uint32 paletteEntry(XpLib &xp, int i) {
	const byte *p = xp.palette() + 3 * i;
	return (uint32)p[0] << 16 | p[1] << 8 | p[2];
}

// The help and leave buttons light under the pointer; an inactivity time-out blinks the help
// button with the level's period until a basket is clicked.
TEST(QuonGameNuzz, ButtonsLightAndTheHelpButtonBlinks) {
	NuzzRun run;
	run.save(savedBoard());
	XpLib &xp = *run.e._xp;
	const uint32 helpNormal = paletteEntry(xp, 0), unused = helpNormal;
	(void)unused;
	struct Seen {
		XpLib *xp;
		FestrelEngine *e;
		Common::Array<uint32> help, leave;
		Common::Array<uint32> times;
		static void hook(Backends::HeadlessSystem &system, void *refCon) {
			Seen *s = (Seen *)refCon;
			if (!s->e->_nuzzLevel)
				return;
			s->help.push_back(paletteEntry(*s->xp, 128 + NuzzGame::kHelpNormal));
			s->leave.push_back(paletteEntry(*s->xp, 128 + NuzzGame::kLeaveNormal));
			s->times.push_back(system.elapsedMillis());
		}
	} seen{ &xp, &run.e, {}, {}, {} };
	run.rig.host().system().setFrameHook(&Seen::hook, &seen);
	// Colour map entry k is (k, 255 - k, 9): the normal and lit colours of both buttons.
	auto colour = [](int k) { return (uint32)(k << 16 | (255 - k) << 8 | 9); };
	const uint32 helpOff = colour(128 + NuzzGame::kHelpNormal), helpLit = colour(128 + NuzzGame::kHelpLit);
	const uint32 leaveOff = colour(128 + NuzzGame::kLeaveNormal), leaveLit = colour(128 + NuzzGame::kLeaveLit);
	const Common::String script = "200 move 315 35\n"    // on help
	                              "400 move 200 200\n"   // off
	                              "600 move 315 190\n"   // on leave
	                              "800 move 200 200\n"
	                              "40000 quit\n";
	EXPECT_EQ(run.play(script), 0);
	run.rig.host().system().setFrameHook(nullptr, nullptr);
	ASSERT_FALSE(seen.times.empty());
	auto at = [&](const Common::Array<uint32> &values, uint32 ms) {
		uint32 v = 0;
		for (uint i = 0; i < seen.times.size() && seen.times[i] <= ms; i++)
			v = values[i];
		return v;
	};
	EXPECT_EQ(at(seen.help, 150), helpOff);
	EXPECT_EQ(at(seen.help, 350), helpLit);
	EXPECT_EQ(at(seen.help, 550), helpOff);
	EXPECT_EQ(at(seen.leave, 750), leaveLit);
	EXPECT_EQ(at(seen.leave, 950), leaveOff);
	// Thirty seconds after the last handled click the help button blinks every half second.
	int changes = 0;
	for (uint i = 1; i < seen.times.size(); i++)
		if (seen.times[i] > 30000 && seen.help[i] != seen.help[i - 1])
			changes++;
	EXPECT_GE(changes, 10);
	EXPECT_EQ(at(seen.leave, 39000), leaveOff);
}

// Colours of the frames presented while the game runs, with their times.
struct FrameLog {
	FestrelEngine *e;
	struct Point {
		int x, y;
	};
	Common::Array<Point> points;
	Common::Array<uint32> times;
	Common::Array<Common::Array<uint32>> pixels, entries;
	Common::Array<int> paletteEntries;
	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		FrameLog *f = (FrameLog *)refCon;
		if (!f->e->_nuzzLevel)
			return;
		f->times.push_back(system.elapsedMillis());
		Common::Array<uint32> px, en;
		for (const Point &p : f->points)
			px.push_back(system.lastFrame().pixel(p.x, p.y));
		for (int i : f->paletteEntries)
			en.push_back(paletteEntry(*f->e->_xp, i));
		f->pixels.push_back(px);
		f->entries.push_back(en);
	}
	// Whether value was seen in column c of a series in frames from ms to before until.
	bool seen(const Common::Array<Common::Array<uint32>> &series, int c, uint32 value, uint32 from, uint32 until) const {
		for (uint i = 0; i < times.size(); i++)
			if (times[i] >= from && times[i] < until && series[i][c] == value)
				return true;
		return false;
	}
};

uint32 mapColour(int k) {
	return (uint32)(k << 16 | (255 - k) << 8 | 9);
}

// A second basket clicked while the first voice plays shows the wait picture until that voice
// ends, then opens; the pair is judged before the next click.
TEST(QuonGameNuzz, WaitPictureWhileTheFirstVoicePlays) {
	NuzzGame game;
	game.voiceBytes = 22050; // a second
	NuzzRun run(game);
	run.save(savedBoard());
	FrameLog log{ &run.e, {}, {}, {}, {}, {} };
	const int x = NuzzGame::basketX(1), y = NuzzGame::basketY(1);
	log.points = { { x + 5, y + 5 }, { x + 20, y + 20 } };
	run.rig.host().system().setFrameHook(&FrameLog::hook, &log);
	EXPECT_EQ(run.play(clickBasket(200, 0) + clickBasket(400, 1) + "6000 quit\n"), 0);
	run.rig.host().system().setFrameHook(nullptr, nullptr);
	EXPECT_TRUE(log.seen(log.pixels, 0, mapColour(NuzzGame::kWait), 400, 1200)) << "the wait picture while voice 0 plays";
	EXPECT_FALSE(log.seen(log.pixels, 1, mapColour(NuzzGame::kOpen), 0, 1200)) << "basket 1 opens after the voice";
	EXPECT_TRUE(log.seen(log.pixels, 1, mapColour(NuzzGame::kOpen), 1200, 2400)) << "then it opens";
	const NuzzRecord r = run.record();
	EXPECT_EQ(r.remaining, 4);
	EXPECT_EQ(r.first, -1);
	EXPECT_EQ(r.second, -1);
}

// The help button starts the help animation; its first trigger mark blinks the leave button,
// the second stops that.
TEST(QuonGameNuzz, HelpTriggersBlinkTheLeaveButton) {
	NuzzRun run;
	run.save(savedBoard());
	AvWriter av;
	for (int s = 0; s < 30; s++) {
		av.stream();
		if (s == 29)
			av.sound(2205 * 2).trigger().sound(22050 * 2).trigger().sound(22050);
		else
			av.sound(2205);
	}
	const Bytes file = av.write();
	run.rig.host().writeGameFile("help.av", file.data(), file.size());
	run.e._avFile = run.e.openRTF("help.av");
	ASSERT_TRUE(run.e._avFile);
	FrameLog log{ &run.e, {}, {}, {}, {}, {} };
	log.paletteEntries = { 128 + NuzzGame::kLeaveNormal };
	run.rig.host().system().setFrameHook(&FrameLog::hook, &log);
	EXPECT_EQ(run.play(clickAt(200, 315, 35) + "8000 quit\n"), 0);
	run.rig.host().system().setFrameHook(nullptr, nullptr);
	const uint32 off = mapColour(128 + NuzzGame::kLeaveNormal), lit = mapColour(128 + NuzzGame::kLeaveLit);
	EXPECT_FALSE(log.seen(log.entries, 0, lit, 0, 300)) << "not before the first mark";
	EXPECT_TRUE(log.seen(log.entries, 0, lit, 300, 1000)) << "lit after the first mark";
	EXPECT_TRUE(log.seen(log.entries, 0, off, 1000, 2400)) << "blinking";
	EXPECT_FALSE(log.seen(log.entries, 0, lit, 2800, 8000)) << "stopped by the second mark";
	run.e.closeRTF(run.e._avFile);
	run.e._avFile = nullptr;
}

// A level that cannot be loaded ends the start: the stored next show comes back and both
// records are still written.
TEST(QuonGameNuzz, FailedLevelStillSavesTheRecords) {
	NuzzGame game;
	game.levels = 0; // the level's group holds a word, not a level record
	NuzzRun run(game);
	EXPECT_EQ(run.play("2000 quit\n"), 0);
	EXPECT_LT(run.rig.host().millis(), 2000u);
	byte out[320];
	EXPECT_TRUE(run.e.vLoad(out, "Nuzz"));
	EXPECT_TRUE(run.e.vLoad(out, "NuzzGlobal"));
	EXPECT_EQ(run.e._games[FestrelEngine::kNuzz].lib, nullptr);
}

// The whole walk: from the entrance to Nuzz's booth, through its door into the game on a
// saved board, won by four clicks; the letter leads back to the booth.
TEST(QuonGameNuzz, PCWalkFromTheBoothDoorToTheLetter) {
	QuonRig rig(kEditionFestrelPC);
	BoothGamePC booths;
	booths.rightArrows = true;
	booths.write(rig.host());
	NuzzGame().write(rig.host());
	struct Watch {
		FestrelEngine *e;
		bool saved;
		Common::Array<int16> booths, previous;
		static void hook(Backends::HeadlessSystem &, void *refCon) {
			Watch *w = (Watch *)refCon;
			FestrelEngine &e = *w->e;
			if (e._vramBlock && !w->saved) {
				const Bytes b = savedBoard().bytes();
				w->saved = e.vSave(b.data(), (uint16)b.size(), "Nuzz");
			}
			if (e._currentBooth && (w->booths.empty() || w->booths.back() != e._currentBooth ||
			                        w->previous.back() != e._previousShow)) {
				w->booths.push_back(e._currentBooth);
				w->previous.push_back(e._previousShow);
			}
		}
	} watch{ &rig.festrel(), false, {}, {} };
	auto click = [](uint32 ms, const HotSpotPoint &p) {
		return Common::String::format("%u move %d %d\n%u click %d %d\n", ms, p.x, p.y, ms + 50, p.x, p.y);
	};
	const Common::String script = click(1000, kEntranceRight) + click(1600, kBoothRight) + click(2200, kBoothRight) +
	                              click(2800, kBoothRight) + click(3400, kBoothDoor) + clickBasket(6500, 0) +
	                              clickBasket(7000, 3) + clickBasket(7700, 1) + clickBasket(8200, 2) + "12000 quit\n";
	ASSERT_TRUE(rig.host().loadEventScript(script));
	rig.host().system().setKeepAllFrames(false);
	ConfMan.setBool("extended_viewport", true);
	rig.host().system().setFrameHook(&Watch::hook, &watch);
	EXPECT_EQ(rig.run([](FestrelEngine &engine) { engine.gameMain(); }).getCode(), Common::kNoError);
	rig.host().system().setFrameHook(nullptr, nullptr);
	EXPECT_TRUE(watch.saved);
	ASSERT_FALSE(watch.booths.empty());
	// Nuzz's booth after the game (13) and the letter (16).
	EXPECT_EQ(watch.booths.back(), 6);
	EXPECT_EQ(watch.previous.back(), FestrelEngine::kWinALetter);
	bool fromGame = false;
	for (uint i = 0; i < watch.booths.size(); i++)
		fromGame |= watch.booths[i] == 6 && watch.previous[i] == 5;
	EXPECT_TRUE(fromGame) << "the walk came to Nuzz's booth from the one before";
}

} // End of anonymous namespace

// --- The disc edition ---

namespace {

// A CD-i run of the game outside the barker: the start-up's display, cursor, disc stream and
// record store, then nuzzGame on the booths archive.
struct NuzzCDiRun {
	QuonRig rig{ kEditionFestrelCDi };
	NuzzRecord saved = savedBoard();
	bool save = true;
	bool discStream = true;
	// Filled once the game has returned.
	int16 result = -1;
	bool haveRecord = false;
	NuzzRecord record;
	bool globalKept = false; // "NuzzGlobal" holds the voice orders in host order
	bool nodeLeft = true;

	explicit NuzzCDiRun(const NuzzGame &game = NuzzGame()) {
		game.writeCDi(rig.host());
	}
	void play(const Common::String &script, const std::function<void(FestrelEngine &)> &after = nullptr) {
		ASSERT_TRUE(rig.host().loadEventScript(script));
		rig.host().system().setKeepAllFrames(false);
		rig.run([&](FestrelEngine &e) {
			ASSERT_TRUE(e.allocResourceIndex());
			ASSERT_TRUE(e.initQUON());
			e.initCallbacksCDi();
			ASSERT_TRUE(e.initCRS(FestrelEngine::kStoreSize));
			ASSERT_TRUE(e.openQUONLib(&e._mainLib, &e._cdiCallbacks[0], "zq10.qnb"));
			ASSERT_TRUE(e.getQUONGroup(e._mainLib, 0, 1));
			ASSERT_TRUE(e.getQUONGroup(e._mainLib, 0x100, 1));
			e.setUpCursor(e.memberAddr(e._mainLib, 0x100), e.viewPortAt(0), 1);
			if (discStream) {
				ASSERT_EQ(e.dsInit(2, 1, 1), 0);
			}
			if (save) {
				const Bytes b = saved.bytes();
				ASSERT_TRUE(e.vSave(b.data(), (uint16)b.size(), "Nuzz"));
			}
			result = e.nuzzGame(6);
			byte out[FestrelEngine::kNuzzStateBytes] = {};
			haveRecord = e.vLoad(out, "Nuzz");
			record = NuzzRecord::parse(out);
			byte global[FestrelEngine::kNuzzGlobalBytes] = {};
			globalKept = e.vLoad(global, "NuzzGlobal") && !memcmp(global, e._nuzzVoiceOrders, sizeof(global));
			nodeLeft = false;
			for (IntNode *n = e._intList; n; n = n->next)
				nodeLeft |= n == &e._nuzzNode;
			if (after)
				after(e);
			if (discStream)
				e.dsTerm();
		});
	}
};

// The host mouse moved to basket k's centre, and a click there 100 ms later.
Common::String cdiClickBasket(uint32 ms, int k) {
	const int x = NuzzGame::basketX(k) + 16, y = NuzzGame::basketY(k) + 16;
	return Common::String::format("%u move %d %d\n%u click %d %d\n", ms, x, y, ms + 100, x, y);
}

Common::String cdiClickAt(uint32 ms, int x, int y) {
	return Common::String::format("%u move %d %d\n%u click %d %d\n", ms, x, y, ms + 100, x, y);
}

} // End of anonymous namespace

TEST(QuonGameNuzz, CDiVoiceLabels) {
	const struct {
		int set, voice;
		uint32 label;
	} cases[] = {
		{ 0, 0, 0xBC290001 }, { 0, 15, 0xBC290010 }, { 1, 3, 0xBC290014 },
		{ 1, 4, 0xBC290016 }, // 0xBC290015 is left out
		{ 9, 15, 0xBC2900A7 }, { 10, 0, 0 }, { 0, -1, 0 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(FestrelEngine::nuzzVoiceLabel(c.set * 16 + c.voice), c.label) << c.set << " " << c.voice;
}

// The saved board (voices 0 1 1 0) played with the host mouse: the pairs won, left by the
// leave button, broken off by a quit, and a put-back followed by a pair that does not match.
TEST(QuonGameNuzz, CDiBoardPlayedByTheHostMouse) {
	const int leaveX = (NuzzGame::kLeaveLeft + NuzzGame::kLeaveRight) / 2;
	const int leaveY = (NuzzGame::kLeaveTop + NuzzGame::kLeaveBottom) / 2;
	const struct Case {
		const char *what;
		Common::String script;
		int16 result;
		int16 level, newLevel, remaining, first, firstActive;
		int16 removed[4];
	} cases[] = {
		{ "won", cdiClickBasket(500, 0) + cdiClickBasket(1300, 3) + cdiClickBasket(2300, 1) + cdiClickBasket(3100, 2) + "6000 quit\n",
		  16, 2, 1, 0, -1, 0, { 1, 1, 1, 1 } },
		{ "one pair, then the leave button", cdiClickBasket(500, 0) + cdiClickBasket(1300, 3) + cdiClickAt(2300, leaveX, leaveY) + "6000 quit\n",
		  6, 1, 0, 2, -1, 0, { 1, 0, 0, 1 } },
		{ "quit with a basket open", cdiClickBasket(500, 1) + "1500 quit\n", 0, 1, 0, 4, 1, 1, { 0, 0, 0, 0 } },
		{ "put back, then no match", cdiClickBasket(500, 0) + cdiClickBasket(1300, 0) + cdiClickBasket(2100, 0) +
		  cdiClickBasket(2900, 1) + "5000 quit\n", 0, 1, 0, 4, -1, 0, { 0, 0, 0, 0 } },
	};
	for (const Case &c : cases) {
		NuzzCDiRun run;
		Testing::WarningLog log("FestrelEngine::");
		run.play(c.script);
		EXPECT_TRUE(log.messages.empty()) << c.what << ": " << log.messages[0].c_str();
		EXPECT_EQ(run.result, c.result) << c.what;
		ASSERT_TRUE(run.haveRecord) << c.what;
		EXPECT_TRUE(run.globalKept) << c.what;
		EXPECT_FALSE(run.nodeLeft) << c.what;
		const NuzzRecord &r = run.record;
		EXPECT_EQ(r.level, c.level) << c.what;
		EXPECT_EQ(r.newLevel, c.newLevel) << c.what;
		EXPECT_EQ(r.remaining, c.remaining) << c.what;
		EXPECT_EQ(r.first, c.first) << c.what;
		EXPECT_EQ(r.firstActive, c.firstActive) << c.what;
		EXPECT_EQ(r.secondActive, 0) << c.what;
		for (int k = 0; k < 4; k++)
			EXPECT_EQ(r.removed[k], c.removed[k]) << c.what << " " << k;
	}
}

namespace {

// The pixel of view port 0's shown page (or of the page it draws into) at a basket's point.
int basketPixel(FestrelEngine &e, bool shown, int k, int offset) {
	byte *vp = e.viewPortAt(0);
	byte *page = !vp ? nullptr : shown ? e.viewPortPagePic(vp) : e.currentPage(vp);
	const byte *pixels = page ? e.getResolvedPtr(page, FestrelEngine::kPicturePixels) : nullptr;
	if (!pixels)
		return -1;
	const int x = NuzzGame::basketX(k) + offset, y = NuzzGame::basketY(k) + offset;
	return pixels[y * FestrelEngine::pictureWord(page, FestrelEngine::kPictureWidth) + x];
}

// What the shown page of view port 0 held at some frame, basket by basket.
struct NuzzCDiWatch {
	FestrelEngine *e = nullptr;
	bool lidSeen[4] = {}, waitSeen[4] = {};
	int mostTriggers = 0, mostQueued = 0;
	bool leaveBlinked = false, helpPlayed = false;

	static void hook(Backends::HeadlessSystem &, void *refCon) {
		NuzzCDiWatch &w = *(NuzzCDiWatch *)refCon;
		FestrelEngine &e = *w.e;
		if (!e._nuzzLevel)
			return;
		for (int k = 0; k < 4; k++) {
			w.lidSeen[k] |= basketPixel(e, true, k, NuzzGame::kLidOffset + 2) == NuzzGame::kLid;
			w.waitSeen[k] |= basketPixel(e, true, k, 4 + 2) == NuzzGame::kWait;
		}
		w.mostTriggers = MAX<int>(w.mostTriggers, e._nuzzHelpTriggers);
		w.mostQueued = MAX<int>(w.mostQueued, e._nuzzClickCount);
		w.leaveBlinked |= e._nuzzBlinkTimers[1] != 0;
		w.helpPlayed |= e._nuzzHelpPlaying != 0;
	}
};

} // End of anonymous namespace

// The board on view port 0: an open basket shows its lid on the shown page only, a second
// basket picked while the first voice plays shows the wait picture until that voice has ended;
// a pair that does not match closes on the shown page, a matched pair leaves both pages. The
// help plays its record, whose trigger marks blink the leave button, and ends with it.
TEST(QuonGameNuzz, CDiBasketsOnTheTwoPages) {
	const int helpX = (NuzzGame::kHelpLeft + NuzzGame::kHelpRight) / 2;
	const int helpY = (NuzzGame::kHelpTop + NuzzGame::kHelpBottom) / 2;
	const int closed = NuzzGame::kClosed;
	const struct Case {
		const char *what;
		Common::String script;
		bool lid[4], wait[4];
		int shown[4], hidden[4]; // at the baskets' middle once the game has returned
		bool help;
	} cases[] = {
		{ "no match, the second picked during the first voice", cdiClickBasket(500, 0) + cdiClickBasket(750, 1) + "3000 quit\n",
		  { true, true, false, false }, { false, true, false, false }, { closed, closed, closed, closed },
		  { closed, closed, closed, closed }, false },
		{ "a match", cdiClickBasket(500, 0) + cdiClickBasket(1300, 3) + "3000 quit\n", { true, false, false, true },
		  { false, false, false, false }, { 0, closed, closed, 0 }, { 0, closed, closed, 0 }, false },
		{ "the help", cdiClickAt(500, helpX, helpY) + "3000 quit\n", {}, {}, { closed, closed, closed, closed },
		  { closed, closed, closed, closed }, true },
	};
	for (const Case &c : cases) {
		NuzzCDiRun run;
		NuzzCDiWatch watch;
		watch.e = &run.rig.festrel();
		run.rig.host().system().setFrameHook(&NuzzCDiWatch::hook, &watch);
		int shown[4] = {}, hidden[4] = {};
		bool helpOver = false;
		run.play(c.script, [&](FestrelEngine &e) {
			for (int k = 0; k < 4; k++) {
				shown[k] = basketPixel(e, true, k, 16);
				hidden[k] = basketPixel(e, false, k, 16);
			}
			helpOver = !e._nuzzHelpPlaying && !e._nuzzBlinkTimers[1];
		});
		run.rig.host().system().setFrameHook(nullptr, nullptr);
		for (int k = 0; k < 4; k++) {
			EXPECT_EQ(watch.lidSeen[k], c.lid[k]) << c.what << " " << k;
			EXPECT_EQ(watch.waitSeen[k], c.wait[k]) << c.what << " " << k;
			EXPECT_EQ(shown[k], c.shown[k]) << c.what << " " << k;
			EXPECT_EQ(hidden[k], c.hidden[k]) << c.what << " " << k;
		}
		EXPECT_EQ(watch.helpPlayed, c.help) << c.what;
		EXPECT_EQ(watch.mostTriggers, c.help ? 2 : 0) << c.what;
		EXPECT_EQ(watch.leaveBlinked, c.help) << c.what;
		EXPECT_TRUE(helpOver) << c.what;
	}
}

// Without the disc stream system "nuzz.rtf" cannot be opened: the game warns and is played
// without voices.
TEST(QuonGameNuzz, CDiWithoutTheRealTimeFile) {
	NuzzCDiRun run;
	run.discStream = false;
	Testing::WarningLog log("FestrelEngine::");
	run.play(cdiClickBasket(500, 0) + cdiClickBasket(1000, 3) + cdiClickBasket(1500, 1) + cdiClickBasket(2000, 2) +
	         "5000 quit\n");
	EXPECT_EQ(run.result, 16);
	ASSERT_EQ(log.messages.size(), 2u);
	EXPECT_STREQ(log.messages[0].c_str(), "FestrelEngine::openRtf(): The disc stream is not initialized");
	EXPECT_STREQ(log.messages[1].c_str(), "FestrelEngine::loadNuzzBgPic(): The real-time file could not be opened");
}

// The disc's basket pictures keep their pixels apart, but their headers are read: a level whose
// open picture is cut inside its header is not played, and the disc's library is named; a wait
// picture cut so is drawn as none while the first voice plays, and the pair is won.
TEST(QuonGameNuzz, CDiPicturesCutInTheirHeaders) {
	const struct {
		const char *what;
		int openBytes, waitBytes;
		bool refused;
	} cases[] = {
		{ "the open picture", 12, -1, true },
		{ "the wait picture", -1, 12, false },
	};
	for (const auto &c : cases) {
		NuzzGame game;
		game.openBytes = c.openBytes;
		game.waitBytes = c.waitBytes;
		NuzzCDiRun run(game);
		Common::forgetFileWarnings();
		Testing::WarningLog log("zq10.qnb");
		run.play(cdiClickBasket(500, 0) + cdiClickBasket(750, 3) + "3000 quit\n");
		bool told = false;
		for (const Common::String &m : log.messages)
			told |= m.contains("basket pictures");
		EXPECT_EQ(told, c.refused) << c.what;
		EXPECT_EQ(run.record.remaining, c.refused ? 4 : 2) << c.what << ": the pair left on the board";
	}
}

// Eleven presses on basket 2 while a pair that does not match waits for its second voice (the
// voices last 1.2 s here): ten
// are queued and taken one by one once the pair has closed (open, put back, ...), so basket 2
// ends closed; the eleventh would have left it open.
TEST(QuonGameNuzz, CDiPressesBeyondTenAreDropped) {
	NuzzGame game;
	game.voicePictures = 30; // 1.2 s
	NuzzCDiRun run(game);
	NuzzCDiWatch watch;
	watch.e = &run.rig.festrel();
	run.rig.host().system().setFrameHook(&NuzzCDiWatch::hook, &watch);
	const int x = NuzzGame::basketX(2) + 16, y = NuzzGame::basketY(2) + 16;
	Common::String script = cdiClickBasket(500, 0) + cdiClickBasket(2200, 1) + Common::String::format("2400 move %d %d\n", x, y);
	for (int i = 0; i < 11; i++)
		script += Common::String::format("%d click %d %d\n", 2500 + 90 * i, x, y);
	run.play(script + "8000 quit\n");
	run.rig.host().system().setFrameHook(nullptr, nullptr);
	EXPECT_EQ(watch.mostQueued, 10);
	EXPECT_EQ(run.record.first, -1);
	EXPECT_EQ(run.record.firstActive, 0);
	EXPECT_TRUE(watch.lidSeen[2]);
}

// The whole CD-i game: from the entrance along the booths' right arrows to Nuzz's booth, its
// door into the game, the board won by the host mouse, the letter, and back to Nuzz's booth.
// The voices are short here.
TEST(QuonGameNuzz, CDiWalkFromTheBoothDoorToTheLetter) {
	QuonRig rig(kEditionFestrelCDi);
	NuzzGame game;
	game.voicePictures = 2;
	game.writeCDi(rig.host());
	auto click = [](uint32 ms, const HotSpotPoint &p) { return cdiClickAt(ms, p.x, p.y); };
	Common::String script = click(1500, kCDiEntranceRight) + click(2200, kCDiBoothRight) + click(2900, kCDiBoothRight) +
	                        click(3600, kCDiBoothRight) + click(4300, kCDiBoothDoor);
	// The fresh board's layout is the deal's: every pairing of the four baskets in turn wins it.
	const int pairs[6][2] = { { 0, 1 }, { 2, 3 }, { 0, 2 }, { 1, 3 }, { 0, 3 }, { 1, 2 } };
	for (int i = 0; i < 6; i++)
		script += cdiClickBasket(6000 + 800 * i, pairs[i][0]) + cdiClickBasket(6400 + 800 * i, pairs[i][1]);
	script += "11500 quit\n";
	ASSERT_TRUE(rig.host().loadEventScript(script));
	rig.host().system().setKeepAllFrames(false);
	struct Walk {
		FestrelEngine *e;
		// The screens shown: booth and the show before it.
		Common::Array<std::pair<int16, int16>> screens;
		int16 mostRemoved = 0;
		static void hook(Backends::HeadlessSystem &, void *refCon) {
			Walk &w = *(Walk *)refCon;
			const std::pair<int16, int16> now(w.e->_currentBooth, w.e->_previousShow);
			if (now.first && (w.screens.empty() || w.screens.back() != now))
				w.screens.push_back(now);
			int16 removed = 0;
			for (int k = 0; k < 4; k++)
				removed = (int16)(removed + w.e->_nuzz.removed[k]);
			w.mostRemoved = MAX(w.mostRemoved, removed);
		}
	} walk = { &rig.festrel(), {}, 0 };
	rig.host().system().setFrameHook(&Walk::hook, &walk);
	rig.run([](FestrelEngine &engine) { engine.gameMain(); });
	rig.host().system().setFrameHook(nullptr, nullptr);
	// Nuzz's booth comes back after the letter (show 16).
	const std::pair<int16, int16> expected[] = { { 9, 0 }, { 3, 9 }, { 4, 3 }, { 5, 4 }, { 6, 5 }, { 6, 16 } };
	ASSERT_EQ(walk.screens.size(), ARRAYSIZE(expected));
	for (uint i = 0; i < ARRAYSIZE(expected); i++) {
		EXPECT_EQ(walk.screens[i].first, expected[i].first) << i;
		EXPECT_EQ(walk.screens[i].second, expected[i].second) << i;
	}
	EXPECT_EQ(walk.mostRemoved, 4);
}
