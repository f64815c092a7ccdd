// The quiz show on a synthetic PC library: the question rotation kept in the records over the
// visits, the score lights, the reshuffle of a finished pass, the colour shift of the answer
// pictures, the answer clicks and the animation queue, and a whole game won by clicks.

#include <string.h>

#include <functional>

#include <gtest/gtest.h>

#include "common/textconsole.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "backends/headless/headless-system.h"

#include "fixtures/booth_cdi.h"
#include "fixtures/booth_level.h"
#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "fixtures/rimbex_level.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;
using Festrel::FestrelEngine;

namespace {

// The engine on the platform with the record store, the quiz show's files written.
struct RimbexRig {
	QuonRig rig{ kEditionFestrelPC };
	XpLib *xp = nullptr;
	FestrelEngine *e = nullptr;

	explicit RimbexRig(const RimbexLevel &level = RimbexLevel()) {
		level.write(rig.host());
		xp = &rig.startPlatform(true);
		e = &rig.festrel();
		EXPECT_TRUE(e->initVRam(FestrelEngine::kStoreSize));
		EXPECT_TRUE(e->allocResourceIndex());
	}
	// The booth's timer that the game waits for, then the game's start.
	bool enter() {
		xp->startTimer(1);
		return e->initRimbex();
	}
	// A record's bytes, empty when there is none.
	Bytes record(const char *name) const {
		Common::String stored(name);
		if (stored.size() % 2 == 0)
			stored += ' ';
		int32 offset;
		if (!e->findRecord(stored, offset))
			return Bytes();
		const byte *p = e->dataAddress(offset);
		return Bytes(p, e->dataSize(offset));
	}
	uint32 paletteEntry(int i) const {
		const byte *p = xp->palette() + 3 * i;
		return (uint32)p[0] << 16 | p[1] << 8 | p[2];
	}
	// Which score lights show their lit colour.
	int16 litMask() const {
		int16 mask = 0;
		for (int n = 0; n < 6; n++)
			if (paletteEntry(RimbexLevel::kLightFirst + 2 * n) == RimbexLevel::litColour(n))
				mask |= (int16)(1 << n);
		return mask;
	}
	int16 orderEntry(int index) const { return (int8)e->_rimbexOrder[index]; }
};

bool isPermutation(const byte *values, int count) {
	Common::Array<int> seen(count, 0);
	for (int i = 0; i < count; i++) {
		if ((values[i] & 0x7F) >= count || seen[values[i] & 0x7F]++)
			return false;
	}
	return true;
}

TEST(QuonRimbexRotation, FirstVisitThenLeavingAndComingBack) {
	RimbexRig r;
	FestrelEngine &e = *r.e;
	ASSERT_TRUE(r.enter());
	// No records: a shuffled pass from its first entry, the question's first showing.
	EXPECT_TRUE(isPermutation(e._rimbexOrder, 60));
	EXPECT_EQ(e._rimbexQuestionIndex, 0);
	const int16 q = r.orderEntry(0);
	EXPECT_EQ(e._rimbexQuestion, q);
	EXPECT_EQ(e._rimbexCounters[q], 1);
	EXPECT_EQ(e._rimbexArrangement, (int8)e._rimbexArrangements[3 * q + 1]);
	for (int j = 0; j < 60; j++) {
		EXPECT_TRUE(isPermutation(e._rimbexArrangements + 3 * j, 3)) << "question " << j << " keeps its own entries";
	}
	const int16 arrangement = e._rimbexArrangement;
	Bytes order(e._rimbexOrder, e._rimbexOrder + 60);
	e.cleanUpRimbex();

	// Left unanswered: index 0 is stored as -1 and the counter is stepped back.
	const Bytes score = r.record("RimbexBF"), saved = r.record("RimbexBFStatic");
	ASSERT_EQ(score.size(), 2u);
	EXPECT_EQ((int16)READ_UINT16(score.data()), 0);
	ASSERT_EQ(saved.size(), 302u);
	EXPECT_EQ(READ_BE_UINT16(saved.data()), 0xFFFF);
	EXPECT_EQ(memcmp(saved.data() + 2, order.data(), 60), 0);
	EXPECT_EQ(saved[62 + q], 0);

	// The next visit asks the same question in the same arrangement.
	ASSERT_TRUE(r.enter());
	EXPECT_EQ(e._rimbexQuestionIndex, 0);
	EXPECT_EQ(e._rimbexQuestion, q);
	EXPECT_EQ(e._rimbexArrangement, arrangement);
	EXPECT_EQ(memcmp(e._rimbexOrder, order.data(), 60), 0) << "the stored pass is not shuffled again";

	// A counter stepped back from 0 is stored as 255 and shows arrangement entry 0 next.
	e._rimbexCounters[q] = 0;
	e.cleanUpRimbex();
	EXPECT_EQ(r.record("RimbexBFStatic")[62 + q], 255);
	ASSERT_TRUE(r.enter());
	EXPECT_EQ(e._rimbexCounters[q], 0);
	EXPECT_EQ(e._rimbexArrangement, (int8)e._rimbexArrangements[3 * q]);
	e.cleanUpRimbex();
}

TEST(QuonRimbexRotation, AnsweredQuestionsAreSkippedAndAFinishedPassIsReshuffled) {
	RimbexRig r;
	FestrelEngine &e = *r.e;
	ASSERT_TRUE(r.enter());
	// Answered right: skipped for the rest of the pass.
	e._rimbexOrder[1] |= 0x80;
	e._rimbexOrder[2] |= 0x80;
	ASSERT_TRUE(e.setupNextQuestion(false));
	EXPECT_EQ(e._rimbexQuestionIndex, 3);
	// Every entry answered: the bits are cleared, the pass reshuffled, its first entry asked.
	for (int i = 0; i < 60; i++)
		e._rimbexOrder[i] |= 0x80;
	const Bytes before(e._rimbexOrder, e._rimbexOrder + 60);
	ASSERT_TRUE(e.setupNextQuestion(false));
	EXPECT_EQ(e._rimbexQuestionIndex, 0);
	EXPECT_EQ(e._rimbexQuestion, r.orderEntry(0));
	for (int i = 0; i < 60; i++)
		EXPECT_FALSE(e._rimbexOrder[i] & 0x80) << i;
	EXPECT_TRUE(isPermutation(e._rimbexOrder, 60));
	EXPECT_NE(memcmp(e._rimbexOrder, before.data(), 60), 0);
	for (const uint32 *list : { e._rimbexRightAnims, e._rimbexWrongAnims }) {
		byte values[3] = { (byte)list[0], (byte)list[1], (byte)list[2] };
		EXPECT_TRUE(isPermutation(values, 3));
	}
	// Leaving after the sixth right answer starts the next letter from 0.
	e._rimbexScore = 6;
	e.cleanUpRimbex();
	EXPECT_EQ((int16)READ_UINT16(r.record("RimbexBF").data()), 0);
}

TEST(QuonRimbexRotation, DamagedTablesAreRefused) {
	const struct {
		int table; // 0 order, 1 arrangement, 2 layout
		byte value;
		const char *warning;
	} cases[] = {
		{ 0, 0x7F, "The question number 127 is out of range" },
		{ 1, 5, "The arrangement 5 is out of range" },
		{ 2, 3, "The answer slot 3 is out of range" },
	};
	for (const auto &c : cases) {
		RimbexRig r;
		FestrelEngine &e = *r.e;
		ASSERT_TRUE(r.enter());
		const int q = 0;
		for (int i = 0; i < 60; i++)
			e._rimbexOrder[i] = (byte)i;
		e._rimbexQuestionIndex = -1;
		e._rimbexCounters[q] = 2; // shown next with counter 0
		if (c.table == 0)
			e._rimbexOrder[0] = c.value;
		else if (c.table == 1)
			e._rimbexArrangements[3 * q] = c.value;
		else
			for (int k = 0; k < 9; k++)
				e._rimbexLayouts[k] = c.value;
		Testing::WarningLog log("FestrelEngine::");
		EXPECT_FALSE(e.setupNextQuestion(false)) << c.warning;
		ASSERT_EQ(log.messages.size(), 1u) << c.warning;
		EXPECT_NE(strstr(log.messages[0].c_str(), c.warning), nullptr) << log.messages[0].c_str();
		e.cleanUpRimbex();
	}
}

TEST(QuonRimbexLights, SavedScoresAndMasks) {
	const struct {
		int16 saved; // -100: no record
		bool warned;
		int16 lit;
	} scores[] = { { -100, false, 0 }, { 3, false, 0x07 }, { 6, false, 0x3F }, { 7, true, 0 }, { -1, true, 0 } };
	for (const auto &c : scores) {
		RimbexRig r;
		FestrelEngine &e = *r.e;
		if (c.saved != -100)
			e.vSave((const byte *)&c.saved, 2, "RimbexBF");
		Testing::WarningLog log("FestrelEngine::");
		ASSERT_TRUE(r.enter()) << c.saved;
		EXPECT_EQ(log.messages.size(), c.warned ? 1u : 0u) << c.saved;
		if (c.warned) {
			EXPECT_NE(strstr(log.messages[0].c_str(), "out of range"), nullptr);
		}
		EXPECT_EQ(e._rimbexScore, c.warned || c.saved == -100 ? 0 : c.saved);
		EXPECT_EQ(r.litMask(), c.lit) << c.saved;
		e.cleanUpRimbex();
	}
	RimbexRig r;
	ASSERT_TRUE(r.enter());
	for (int16 mask : { 0x3F, 0x00, 0x05, 0x20 }) {
		r.e->setScoreLights(mask);
		EXPECT_EQ(r.litMask(), mask);
	}
	r.e->cleanUpRimbex();
}

TEST(QuonRimbexPictures, AdjustColorsShiftsRunCodesButNotColourZeroOrLengths) {
	RimbexRig r;
	// Two lines: a run of colour 0, a run of 3, a literal 4, a literal 0, the line-ending run of 2;
	// then a line-ending run of colour 0. The byte after the last line is not part of the picture.
	const byte rows[] = { 0x80, 5, 0x83, 2, 0x04, 0x00, 0x82, 0, 0x80, 0, 0x05 };
	const byte shifted[] = { 0x80, 5, 0x86, 2, 0x07, 0x00, 0x85, 0, 0x80, 0, 0x05 };
	byte picture[24] = {};
	Bytes pixels(rows, rows + sizeof(rows));
	WRITE_UINT16(picture + 12, 2);
	r.e->setResolvedPtr(picture, 18, pixels.data());
	r.e->adjustColors(picture, 3);
	EXPECT_EQ(memcmp(pixels.data(), shifted, sizeof(shifted)), 0);
	r.e->adjustColors(picture, -3);
	EXPECT_EQ(memcmp(pixels.data(), rows, sizeof(rows)), 0);
}

// Rows a library holds are walked no further than their member: rows that end before the
// picture's height are shifted up to the member's end, told once naming the library.
TEST(QuonRimbexPictures, AdjustColorsStopsAtTheEndOfTheRowsMember) {
	const struct {
		const char *what;
		Bytes rows, shifted;
	} cases[] = {
		{ "one line of five", { 0x83, 2, 0x04, 0x82, 0 }, { 0x86, 2, 0x07, 0x85, 0 } },
		{ "a run without its length", { 0x83, 2, 0x04, 0x82 }, { 0x86, 2, 0x07, 0x85 } },
	};
	for (const auto &c : cases) {
		RimbexRig r;
		QnbWriter w;
		w.group().member(boothPicture(0, 0, 8, 5, c.rows, 0x0100), 8);
		const Bytes archive = w.write();
		ASSERT_TRUE(r.rig.host().writeGameFile("answers.qnb", archive.data(), archive.size()));
		QUONLib *lib = nullptr;
		ASSERT_TRUE(r.e->openQUONLib(&lib, &r.e->_pcCallbacks, "answers.qnb"));
		ASSERT_TRUE(r.e->getQUONGroup(lib, 0, 1));
		byte *picture = r.e->memberAddr(lib, 0);
		Common::forgetFileWarnings();
		Testing::WarningLog log("answers.qnb");
		r.e->adjustColors(picture, 3);
		EXPECT_EQ(memcmp(r.e->getResolvedPtr(picture, 18), c.shifted.data(), c.shifted.size()), 0) << c.what;
		EXPECT_EQ(log.messages.size(), 1u) << c.what;
		r.e->closeQUONLib(&lib);
	}
}

// A score light whose colour count its record cannot hold, and an answer button cut short by
// its member, are left out, told once naming the library; the other lights light as before.
TEST(QuonRimbexStart, LightsAndButtonsCutShortAreLeftOut) {
	const struct {
		const char *what;
		int16 lastLightColors;
		bool lastButtonCut;
		int16 lit;
	} cases[] = {
		{ "light 5 counting 1000 colours", 1000, false, 0x1F },
		{ "light 5 counting 3 colours", 3, false, 0x1F },
		{ "the last answer button of 18 bytes", 2, true, 0x3F },
	};
	for (const auto &c : cases) {
		RimbexLevel level;
		level.lastLightColors = c.lastLightColors;
		level.lastButtonCut = c.lastButtonCut;
		RimbexRig r(level);
		Common::forgetFileWarnings();
		Testing::WarningLog log("rimbex.qnb");
		ASSERT_TRUE(r.enter()) << c.what;
		EXPECT_EQ(log.messages.size(), 1u) << c.what;
		EXPECT_TRUE(!log.messages.empty() && log.messages[0].contains("too short")) << c.what;
		EXPECT_EQ(r.e->rimbexButton(5) == nullptr, c.lastButtonCut) << c.what;
		r.e->setScoreLights(0x3F);
		EXPECT_EQ(r.litMask(), c.lit) << c.what;
		r.e->cleanUpRimbex();
	}
}

TEST(QuonRimbexStart, FailedStartsLeaveTheRecordsAlone) {
	for (const char *spoilt : { "rimbexog.av", "rimbexau.av" }) {
		RimbexLevel level;
		level.spoilt = spoilt;
		RimbexRig r(level);
		r.xp->startTimer(1);
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		EXPECT_EQ(r.e->rimbexGame(8), 8) << spoilt;
		// The show does not start, and the player is told which file kept it.
		EXPECT_EQ(log.messages.size(), 1u) << spoilt;
		if (!log.messages.empty()) {
			EXPECT_TRUE(log.messages[0].hasPrefix(Common::String(spoilt) + ": ")) << log.messages[0].c_str();
		}
		EXPECT_TRUE(r.record("RimbexBF").empty()) << spoilt;
		EXPECT_TRUE(r.record("RimbexBFStatic").empty()) << spoilt;
		EXPECT_EQ(r.e->_games[FestrelEngine::kRimbex].lib, nullptr);
	}
	// A library whose tables are cut short: each is refused, told once naming the library.
	{
		RimbexLevel level;
		level.tablesCut = true;
		RimbexRig r(level);
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		r.xp->startTimer(1);
		EXPECT_EQ(r.e->rimbexGame(8), 8);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_TRUE(log.messages[0].hasPrefix("rimbex.qnb: FestrelEngine::initRimbex(): The member "))
		    << log.messages[0].c_str();
		EXPECT_EQ(r.e->_games[FestrelEngine::kRimbex].lib, nullptr);
	}
	// A stored record of another size is not read over the buffer.
	RimbexRig r;
	const byte big[4] = { 0, 3, 0, 3 };
	r.e->vSave(big, 4, "RimbexBF");
	Testing::WarningLog log("FestrelEngine::");
	ASSERT_TRUE(r.enter());
	EXPECT_EQ(r.e->_rimbexScore, 0);
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_NE(strstr(log.messages[0].c_str(), "RimbexBF has 4 bytes"), nullptr);
	r.e->cleanUpRimbex();
}

TEST(QuonRimbexButtons, RecordsInHostOrderAndColourCountsCut) {
	RimbexLevel level;
	level.buttonColors = 9;
	RimbexRig r(level);
	FestrelEngine &e = *r.e;
	Common::forgetFileWarnings();
	Testing::WarningLog log("rimbex.qnb: FestrelEngine::");
	ASSERT_TRUE(r.enter());
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_NE(strstr(log.messages[0].c_str(), "The button has 9 colors"), nullptr);
	ASSERT_EQ(e._rimbexButtonCount, 6);
	for (int kind = 0; kind < 6; kind++) {
		const byte *b = e.rimbexListEntry(e._rimbexButtons, e._rimbexButtonCount, kind);
		ASSERT_TRUE(b);
		EXPECT_EQ(READ_UINT32(b), (uint32)kind);
		EXPECT_EQ((int16)READ_UINT16(b + 14), 200 + 8 * kind);
		EXPECT_EQ((int16)READ_UINT16(b + 16), kind == 0 ? 7 : 2);
	}
	EXPECT_EQ(FestrelEngine::rimbexKind(e._rimbexHelpButton), 1);
	EXPECT_EQ(FestrelEngine::rimbexKind(e._rimbexRepeatButton), 2);
	// Hit test: edges excluded.
	const int16 x = RimbexLevel::kSlotX, y = RimbexLevel::kSlotY;
	EXPECT_EQ(e.rimbexButtonAt(x, y + 5), nullptr);
	EXPECT_EQ(e.rimbexButtonAt(x + RimbexLevel::kButtonW, y + 5), nullptr);
	EXPECT_EQ(e.rimbexButtonAt(x + 5, y + RimbexLevel::kButtonH), nullptr);
	EXPECT_EQ(FestrelEngine::rimbexKind(e.rimbexButtonAt(x + 1, y + 1)), 3);
	// Highlighting swaps the button's colours and its flag.
	byte *exitButton = e.rimbexListEntry(e._rimbexButtons, e._rimbexButtonCount, 0);
	const uint32 normal = r.paletteEntry(200);
	e.highlightObject(exitButton, 1);
	EXPECT_EQ(r.paletteEntry(200), 0xF0000Fu);
	EXPECT_EQ(r.paletteEntry(206), 0xF0060Fu);
	EXPECT_EQ(READ_UINT16(exitButton + 12) & 1, 1);
	e.highlightObject(exitButton, 0);
	EXPECT_EQ(r.paletteEntry(200), normal);
	EXPECT_EQ(READ_UINT16(exitButton + 12) & 1, 0);
	e.highlightObject(nullptr, 1);
	e.cleanUpRimbex();
}

} // End of anonymous namespace

namespace {

// A stored pass in which every question is next shown with arrangement 0, whose right answer
// stands in slot 0.
void storeKnownPass(FestrelEngine &e) {
	byte buffer[FestrelEngine::kRimbexStaticSize] = {};
	WRITE_BE_UINT16(buffer, 0xFFFF);
	for (int q = 0; q < 60; q++) {
		buffer[2 + q] = (byte)q;
		buffer[62 + q] = 2;
		for (int k = 0; k < 3; k++)
			buffer[122 + 3 * q + k] = (byte)k;
	}
	e.vSave(buffer, sizeof(buffer), "RimbexBFStatic");
}

Common::String clickAt(uint32 ms, int kind) {
	const int x = RimbexLevel::centreX(kind), y = RimbexLevel::centreY(kind);
	return Common::String::format("%u move %d %d\n%u click %d %d\n", ms, x, y, ms + 100, x, y);
}

TEST(QuonRimbexPlay, WonLeftAndQuitByScriptedClicks) {
	enum { kExit = 0, kSlot0 = 3, kSlot1 = 4 };
	const struct Case {
		const char *label;
		Common::Array<int> clicks; // one every 4 seconds from 3 s on
		int16 result;
		int16 score;      // the stored score
		int answered;     // questions marked answered in the pass
		int16 index;      // the stored question index
	} cases[] = {
		{ "six right answers", { kSlot0, kSlot0, kSlot0, kSlot0, kSlot0, kSlot0 }, 16, 0, 6, 5 },
		{ "wrong, right, exit", { kSlot1, kSlot0, kExit }, 8, 1, 1, 1 },
		{ "quit", {}, 0, 0, 0, -1 },
	};
	for (const Case &c : cases) {
		RimbexRig r;
		FestrelEngine &e = *r.e;
		storeKnownPass(e);
		Common::String script;
		uint32 ms = 3000;
		for (int kind : c.clicks) {
			script += clickAt(ms, kind);
			ms += 4000;
		}
		script += Common::String::format("%u quit\n", ms + 20000);
		ASSERT_TRUE(r.rig.host().loadEventScript(script)) << c.label;
		r.xp->startTimer(1);
		EXPECT_EQ(e.rimbexGame(8), c.result) << c.label << " type " << e._rimbexAnimType << " state " << e._rimbexAnimState << " queue " << e._rimbexQueueLength << " idle " << e._rimbexIdleQueued << " frame " << e._rimbexIdleFrame;
		const Bytes score = r.record("RimbexBF"), saved = r.record("RimbexBFStatic");
		ASSERT_EQ(score.size(), 2u) << c.label;
		ASSERT_EQ(saved.size(), 302u) << c.label;
		EXPECT_EQ((int16)READ_UINT16(score.data()), c.score) << c.label;
		EXPECT_EQ((int16)READ_BE_UINT16(saved.data()), c.index) << c.label;
		int answered = 0;
		for (int i = 0; i < 60; i++)
			answered += saved[2 + i] >> 7;
		EXPECT_EQ(answered, c.answered) << c.label;
	}
}

} // End of anonymous namespace

namespace {

TEST(QuonRimbexPlay, ClicksByAnimationAndQueue) {
	enum { kExit = 0, kHelp = 1, kRepeat = 2, kSlot0 = 3, kSlot1 = 4 };
	const struct Case {
		int16 playing;               // the animation type running
		Common::Array<int16> queued; // types already queued
		int16 score;
		int kind;                    // button under the cursor
		int16 done, result;
		Common::Array<int16> after;  // the queue afterwards
		int16 typeAfter;
	} cases[] = {
		{ 4, {}, 0, kExit, 0, 0, {}, 4 },                    // reactions ignore every click
		{ 6, {}, 0, kSlot0, 0, 0, {}, 6 },                   // so do score speeches
		{ 1, { 3 }, 0, kSlot0, 0, 0, { 3 }, 1 },             // while queued only the exit counts
		{ 1, { 3 }, 0, kExit, 1, 8, { 3 }, 1 },
		{ 1, {}, 0, kHelp, 0, 0, { 2 }, 1 },
		{ 2, {}, 0, kHelp, 0, 0, {}, 1 },                    // help during help only stops it
		{ 3, {}, 0, kRepeat, 0, 0, {}, 1 },                  // repeat during the reading likewise
		{ 3, {}, 0, kSlot1, 0, 0, { 5, 3 }, 1 },             // a click cuts the reading and answers
		{ 1, {}, 2, kSlot0, 0, 0, { 4, 6, 3 }, 1 },
		{ 1, {}, 5, kSlot0, 1, 16, { 4, 6, 6 }, 1 },         // the sixth: reaction and two speeches
	};
	for (const Case &c : cases) {
		RimbexRig r;
		FestrelEngine &e = *r.e;
		storeKnownPass(e);
		ASSERT_TRUE(r.enter());
		e._rimbexScore = c.score;
		for (int16 t : c.queued)
			e.queueAnim(t, 0);
		e._rimbexAnimType = c.playing;
		e._rimbexHovered = e.rimbexListEntry(e._rimbexButtons, e._rimbexButtonCount, c.kind);
		int16 result = 0;
		const Common::String label = Common::String::format("playing %d, kind %d, score %d", c.playing, c.kind, c.score);
		EXPECT_EQ(e.handleActionButton(&result), c.done) << label.c_str();
		EXPECT_EQ(result, c.result) << label.c_str();
		EXPECT_EQ(e._rimbexAnimType, c.typeAfter) << label.c_str();
		ASSERT_EQ(e._rimbexQueueLength, (int16)c.after.size()) << label.c_str();
		for (uint i = 0; i < c.after.size(); i++)
			EXPECT_EQ(e._rimbexQueue[i].type, c.after[i]) << label.c_str() << " entry " << i;
		if (c.after.size() == 3 && c.after[2] == 6) {
			// The score speech of the sixth answer shows the old score's lights, then the win's.
			EXPECT_EQ(e._rimbexQueue[1].index, 6);
			EXPECT_EQ(e._rimbexQueue[1].lights, e._rimbexLightTable[5]);
			EXPECT_EQ(e._rimbexQueue[2].index, 0);
			EXPECT_EQ(e._rimbexQueue[2].lights, e._rimbexLightTable[6]);
			// A fourth entry does not fit.
			e.queueAnim(2, 0);
			EXPECT_EQ(e._rimbexQueueLength, 3);
		}
		e.cleanUpRimbex();
	}
}

} // End of anonymous namespace

namespace {

// The screens the barker shows as they change, and whether the quiz show got its tables.
struct ShowWatch {
	FestrelEngine *engine = nullptr;
	Common::Array<std::pair<int16, int16>> screens;
	bool gameRan = false;

	static void hook(Backends::HeadlessSystem &, void *refCon) {
		ShowWatch *w = (ShowWatch *)refCon;
		FestrelEngine &e = *w->engine;
		const std::pair<int16, int16> now(e._currentBooth, e._previousShow);
		if (now.first && (w->screens.empty() || w->screens.back() != now))
			w->screens.push_back(now);
		w->gameRan |= e._rimbexTablesLoaded;
	}
};

// From the entrance to Rimbex's booth, through its door into the quiz show, out by the game's
// exit button back to the booth.
TEST(QuonRimbexPlay, EnteredThroughTheBoothDoorAndLeftByTheExit) {
	QuonRig rig(kEditionFestrelPC);
	BoothGamePC().write(rig.host());
	RimbexLevel().write(rig.host());
	const int x = RimbexLevel::centreX(0), y = RimbexLevel::centreY(0);
	const Common::String script =
	    Common::String::format("1000 move %d %d\n1050 click %d %d\n1600 move %d %d\n1650 click %d %d\n"
	                           "6000 move %d %d\n6100 click %d %d\n9000 quit\n",
	                           kEntranceLeft.x, kEntranceLeft.y, kEntranceLeft.x, kEntranceLeft.y, kBoothDoor.x,
	                           kBoothDoor.y, kBoothDoor.x, kBoothDoor.y, x, y, x, y);
	ASSERT_TRUE(rig.host().loadEventScript(script));
	rig.host().system().setKeepAllFrames(false);
	ConfMan.setBool("extended_viewport", true);
	ShowWatch watch;
	watch.engine = &rig.festrel();
	rig.host().system().setFrameHook(&ShowWatch::hook, &watch);
	EXPECT_EQ(rig.run([](FestrelEngine &engine) { engine.gameMain(); }).getCode(), Common::kNoError);
	rig.host().system().setFrameHook(nullptr, nullptr);
	EXPECT_TRUE(watch.gameRan);
	const std::pair<int16, int16> expected[] = { { 9, 0 }, { 8, 9 }, { 8, 15 } };
	ASSERT_EQ(watch.screens.size(), 3u);
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(watch.screens[i], expected[i]) << i;
}

} // End of anonymous namespace

namespace {

// What the quiz screen shows over time: the answer button lit (-1 none) and the score lights as
// they change, and how often the help button's highlight turned over.
struct CueWatch {
	RimbexRig *rig = nullptr;
	Common::Array<int> litButtons;
	Common::Array<int16> masks;
	int helpTurns = 0;
	int lastHelp = 0;

	static void hook(Backends::HeadlessSystem &, void *refCon) {
		CueWatch *w = (CueWatch *)refCon;
		FestrelEngine &e = *w->rig->e;
		if (!e._rimbexTablesLoaded || !e._rimbexHelpButton)
			return;
		// The answer buttons lit in turn (the moments between two of them left out).
		for (int kind = 3; kind < 6; kind++) {
			const int slot = kind - 3;
			if ((READ_UINT16(e.rimbexListEntry(e._rimbexButtons, e._rimbexButtonCount, kind) + 12) & 1) &&
			    (w->litButtons.empty() || w->litButtons.back() != slot))
				w->litButtons.push_back(slot);
		}
		const int16 mask = w->rig->litMask();
		if (w->masks.empty() || w->masks.back() != mask)
			w->masks.push_back(mask);
		const int help = READ_UINT16(e._rimbexHelpButton + 12) & 1;
		w->helpTurns += help != w->lastHelp;
		w->lastHelp = help;
	}
};

// The reading lights the answer buttons in turn; a right answer's score speech steps the lights
// through the old score's sequence; thirty seconds without input make the help button blink.
TEST(QuonRimbexPlay, ReadingCuesScoreLightsAndInactivityBlink) {
	RimbexRig r;
	FestrelEngine &e = *r.e;
	storeKnownPass(e);
	ASSERT_TRUE(r.rig.host().loadEventScript(clickAt(5000, 3) + "45000 quit\n"));
	CueWatch watch;
	watch.rig = &r;
	r.rig.host().system().setFrameHook(&CueWatch::hook, &watch);
	r.xp->startTimer(1);
	EXPECT_EQ(e.rimbexGame(8), 0);
	r.rig.host().system().setFrameHook(nullptr, nullptr);
	// Slots 0, 1, 2 in turn, the next question's reading again.
	ASSERT_EQ(watch.litButtons.size(), 6u);
	for (int i = 0; i < 6; i++)
		EXPECT_EQ(watch.litButtons[i], i % 3) << i;
	// Score 0 -> 1: 0x01, 0x00, 0x01, 0x00, 0x01 (changes only), ending on one light.
	const int16 masks[] = { 0x00, 0x01, 0x00, 0x01, 0x00, 0x01 };
	ASSERT_EQ(watch.masks.size(), 6u);
	for (int i = 0; i < 6; i++)
		EXPECT_EQ(watch.masks[i], masks[i]) << i;
	EXPECT_GE(watch.helpTurns, 4) << "blinks every 500 ms 30 s after the last animation";
}

} // End of anonymous namespace

namespace {

// An animation that cannot start leaves the game idle, and the next queued one starts from there.
TEST(QuonRimbexPlay, AFailedStartStaysIdleForTheNextAnimation) {
	RimbexRig r;
	FestrelEngine &e = *r.e;
	ASSERT_TRUE(r.enter());
	e.setAnimType(1);
	e._avFile = nullptr; // the booth animation file of the help speech is not open
	e.queueAnim(2, 0);
	e.queueAnim(3, 0);
	ASSERT_TRUE(e.maintainAnim(0));
	EXPECT_EQ(e._rimbexAnimType, 1);
	EXPECT_EQ(e._rimbexAnimState, 0);
	EXPECT_EQ(e._rimbexQueueLength, 1);
	EXPECT_EQ(e._rimbexIdleQueued, FestrelEngine::kRimbexIdleChunks) << "the idle loop goes on";
	ASSERT_TRUE(e.maintainAnim(0));
	EXPECT_EQ(e._rimbexAnimType, 3);
	EXPECT_EQ(e._rimbexAnimState, 1);
	EXPECT_EQ(e._rimbexQueueLength, 0);
	e.stopAnimation();
	e.cleanUpRimbex();
}

// --- The CD-i flavour ---

// The CD-i booth game's libraries with the quiz show in the mini-game library, and the rotation
// stored so that every question is asked in arrangement 0: the right answer is in slot 0.
struct RimbexCDiRun {
	QuonRig rig{ kEditionFestrelCDi };
	Testing::WarningLog log;
	int16 result = -1;
	Bytes score, rotation;

	typedef std::function<int16(FestrelEngine &)> Play;
	// The show from its booth, or play in its place.
	explicit RimbexCDiRun(const Common::String &script, int16 savedScore = 0, const Play &play = Play(),
	                      const RimbexLevel &level = RimbexLevel()) {
		BoothGameCDi().write(rig.host());
		level.writeCDi(rig.host());
		EXPECT_TRUE(rig.host().loadEventScript(script));
		rig.host().system().setKeepAllFrames(false);
		rig.run([&](FestrelEngine &e) {
			ASSERT_TRUE(e.allocResourceIndex());
			ASSERT_TRUE(e.initQUON());
			e.initCallbacksCDi();
			e.fillRimbexCallbacks();
			ASSERT_TRUE(e.initVRam(FestrelEngine::kStoreSize));
			ASSERT_TRUE(e.openQUONLib(&e._mainLib, &e._cdiCallbacks[0], "zq10.qnb"));
			ASSERT_TRUE(e.getQUONGroup(e._mainLib, 0, 1));
			ASSERT_TRUE(e.openQUONLib(&e._gamesLib, &e._cdiCallbacks[1], "zq20.qnb"));
			// The cursor as the booth game sets it up; it follows the host mouse while shown.
			ASSERT_TRUE(e.getQUONGroup(e._mainLib, e._memberBase, 1));
			e.setUpCursor(e.memberAddr(e._mainLib, e._memberBase), e.viewPortAt(0), 1);
			byte stored[FestrelEngine::kRimbexStaticSize] = {};
			WRITE_BE_UINT16(stored, 0xFFFF);
			for (int q = 0; q < 60; q++)
				stored[2 + q] = (byte)q;
			EXPECT_TRUE(e.vSave(stored, sizeof(stored), "RimbexBFStatic"));
			EXPECT_TRUE(e.vSave((const byte *)&savedScore, 2, "RimbexBF"));
			result = play ? play(e) : e.rimbexGame(15);
			score = recordOf(e, "RimbexBF");
			rotation = recordOf(e, "RimbexBFStatic");
			EXPECT_EQ(e._games[FestrelEngine::kRimbex].lib, nullptr);
			EXPECT_NE(e._gamesLib, nullptr) << "the mini-game library stays open";
		});
	}
	static Bytes recordOf(FestrelEngine &e, const char *name) {
		Common::String stored(name);
		if (stored.size() % 2 == 0)
			stored += ' ';
		int32 offset;
		if (!e.findRecord(stored, offset))
			return Bytes();
		const byte *p = e.dataAddress(offset);
		return Bytes(p, e.dataSize(offset));
	}
	int16 storedScore() const {
		int16 v = -1;
		if (score.size() == 2)
			memcpy(&v, score.data(), 2);
		return v;
	}
	bool warned(const char *text) const { return told(text) != 0; }
	// The warnings that hold the text.
	int told(const char *text) const {
		int n = 0;
		for (const Common::String &m : log.messages)
			if (strstr(m.c_str(), text))
				n++;
		return n;
	}
};

// A click on a button (game coordinates), through the host mouse and the pointer device.
Common::String cdiClick(uint32 ms, int kind) {
	const int16 x = RimbexLevel::centreX(kind), y = RimbexLevel::centreY(kind);
	return Common::String::format("%u move %d %d\n%u click %d %d\n", ms, x, y, ms + 100, x, y);
}

// Without the disc stream the answers' animations and speeches are passed over: each answer
// gives the cursor and the clicks back when the next question's reading cannot start, so six
// right answers win (16, the score stored as 0), a wrong one only moves on, the exit leaves (8)
// and a quit ends the show with 0, the question on screen stepped back.
TEST(QuonRimbexCDi, PlayedByThePointerWithoutTheDisc) {
	Common::String six;
	for (int i = 0; i < 6; i++)
		six += cdiClick(600 + 1200 * i, 3);
	const struct Case {
		const char *name;
		Common::String script;
		int16 savedScore;
		int16 result, score;
		int16 index; // question index stored, big-endian
		byte firstEntry; // order entry 0 as stored
	} cases[] = {
		{ "six right answers", six + "9000 quit\n", 0, 16, 0, 5, 0x80 },
		{ "wrong, right, exit", cdiClick(600, 4) + cdiClick(1800, 3) + cdiClick(3000, 0) + "5000 quit\n", 2, 8, 3, 1, 0 },
		{ "quit", Common::String("1500 quit\n"), 4, 0, 4, -1, 0 },
	};
	for (const Case &c : cases) {
		RimbexCDiRun run(c.script, c.savedScore);
		EXPECT_EQ(run.result, c.result) << c.name;
		EXPECT_EQ(run.storedScore(), c.score) << c.name;
		ASSERT_EQ(run.rotation.size(), 302u) << c.name;
		EXPECT_EQ((int16)READ_BE_UINT16(run.rotation.data()), c.index) << c.name;
		EXPECT_EQ(run.rotation[2], c.firstEntry) << c.name;
		EXPECT_TRUE(run.warned("The disc stream is not available")) << c.name;
	}
}

// The CD-i score lights: the saved score's lights at start, then setScoreLights(0x3F) lights all
// six in their lit colours (read big-endian from the records) and 0 puts back the colours that
// were there before the game.
TEST(QuonRimbexCDi, ScoreLights) {
	auto unlit = [](int n, int k) { return (uint32)(12 + 2 * n + k) << 16 | (uint32)(243 - 2 * n - k) << 8 | 2; };
	int16 masks[3] = { -1, -1, -1 };
	RimbexCDiRun run("3000 quit\n", 3, [&](FestrelEngine &e) -> int16 {
		if (!e.initRimbex())
			return -1;
		auto shown = [&]() {
			int16 mask = 0;
			for (int n = 0; n < 6; n++) {
				bool lit = true, off = true;
				for (int k = 0; k < 2; k++) {
					const uint32 c = e.getPackedColor((uint16)(RimbexLevel::kLightFirst + 2 * n + k));
					lit = lit && c == RimbexLevel::litColour(n);
					off = off && c == unlit(n, k);
				}
				EXPECT_TRUE(lit || off) << n;
				mask |= (int16)(lit ? 1 << n : 0);
			}
			return mask;
		};
		masks[0] = shown();
		e.setScoreLights(0x3F);
		masks[1] = shown();
		e.setScoreLights(0);
		masks[2] = shown();
		e.cleanUpRimbex();
		return 8;
	});
	EXPECT_EQ(run.result, 8);
	EXPECT_EQ(masks[0], 0x07);
	EXPECT_EQ(masks[1], 0x3F);
	EXPECT_EQ(masks[2], 0);
	EXPECT_EQ(run.storedScore(), 3);
}

// On the disc too a score light whose colour count its record cannot hold is left out, told
// naming the mini-game library, and an answer button cut short is missing: the question that
// needs it is not set up.
TEST(QuonRimbexCDi, LightsAndButtonsCutShortAreLeftOut) {
	const struct {
		const char *what;
		int16 lastLightColors;
		bool lastButtonCut;
		int16 lit;
		const char *told;
	} cases[] = {
		{ "light 5 counting 1000 colours", 1000, false, 0x1F, "zq20.qnb: QuonEngine: a member" },
		{ "the last answer button of 18 bytes", 2, true, 0x3F,
		  "FestrelEngine::setupNextQuestion(): The button of the answer 2 is missing" },
	};
	for (const auto &c : cases) {
		RimbexLevel level;
		level.lastLightColors = c.lastLightColors;
		level.lastButtonCut = c.lastButtonCut;
		int16 lit = -1;
		Common::String lastTold;
		bool buttonLeftOut = false;
		RimbexCDiRun run("3000 quit\n", 0, [&](FestrelEngine &e) -> int16 {
			// The run's log takes the game's own warnings; the last one of the library is kept here.
			Common::WarningRecorder recorder;
			if (!e.initRimbex())
				return -1;
			lastTold = recorder.last();
			buttonLeftOut = e.rimbexButton(5) == nullptr;
			e.setScoreLights(0x3F);
			lit = 0;
			for (int n = 0; n < 6; n++)
				if (e.getPackedColor((uint16)(RimbexLevel::kLightFirst + 2 * n)) == RimbexLevel::litColour(n))
					lit |= (int16)(1 << n);
			e.cleanUpRimbex();
			return 8;
		}, level);
		EXPECT_EQ(run.result, 8) << c.what;
		EXPECT_TRUE(lastTold.hasPrefix(c.told) || run.warned(c.told)) << c.what << ": " << lastTold.c_str();
		EXPECT_EQ(buttonLeftOut, c.lastButtonCut) << c.what;
		EXPECT_EQ(lit, c.lit) << c.what;
	}
}

// Buttons whose colours the colour map lacks keep their own, and a score light of more colours
// than the display takes is cut: told once naming the library, not once for each colour of each
// button or at each change of the score.
TEST(QuonRimbexCDi, ColoursTheRecordsCannotHaveAreToldOnce) {
	const struct {
		const char *what;
		bool emptyColourMap;
		int16 lastLightColors;
		const char *told;
	} cases[] = {
		{ "a colour map of its header alone", true, 2, "zq20.qnb: FestrelEngine::initRimbex(): The button color " },
		{ "light 5 of 6 colours", false, 6, "zq20.qnb: FestrelEngine::initRimbex(): The light color count 6" },
	};
	for (const auto &c : cases) {
		RimbexLevel level;
		level.emptyColourMap = c.emptyColourMap;
		level.lastLightColors = c.lastLightColors;
		level.lastLightHeld = true;
		Common::forgetFileWarnings();
		bool started = false;
		RimbexCDiRun run("3000 quit\n", 0, [&](FestrelEngine &e) -> int16 {
			started = e.initRimbex();
			for (int16 mask : { 0x3F, 0, 0x3F })
				e.setScoreLights(mask);
			e.cleanUpRimbex();
			return 8;
		}, level);
		EXPECT_TRUE(started) << c.what;
		EXPECT_EQ(run.told(" color"), 1) << c.what;
		EXPECT_EQ(run.told("zq20.qnb: "), 1) << c.what;
		EXPECT_EQ(run.told(c.told), 1) << c.what;
	}
}

// Backdrop colours without an entry have no first colour to be set green: the show starts.
TEST(QuonRimbexCDi, BackdropColoursWithoutAnEntry) {
	RimbexLevel level;
	level.emptyBackdropColours = true;
	bool started = false;
	RimbexCDiRun run("3000 quit\n", 0, [&](FestrelEngine &e) -> int16 {
		started = e.initRimbex();
		e.cleanUpRimbex();
		return 8;
	}, level);
	EXPECT_TRUE(started);
	EXPECT_EQ(run.result, 8);
}

// The show's audio mixer rings in the drawing page's pixels: pages whose pixels lie in a member
// of 256 bytes give it no room for its two sectors, whatever their size claims.
TEST(QuonRimbexCDi, PagesInAMemberGiveTheMixerOnlyTheirRoom) {
	RimbexCDiRun run("3000 quit\n", 0, [](FestrelEngine &e) -> int16 {
		byte *vp = e.viewPortAt(0);
		byte *held = e.memberAddr(e._mainLib, 3);
		byte *pages[3], *pixels[3] = {};
		for (int p = 0; p < 3; p++) {
			if ((pages[p] = e.getResolvedPtr(vp, 40 + 4 * p)) != nullptr) {
				pixels[p] = e.getResolvedPtr(pages[p], 18);
				e.setResolvedPtr(pages[p], 18, held);
			}
		}
		e.initRimbex();
		e.cleanUpRimbex();
		for (int p = 0; p < 3; p++)
			if (pages[p])
				e.setResolvedPtr(pages[p], 18, pixels[p]);
		return 8;
	});
	EXPECT_EQ(run.result, 8);
	EXPECT_TRUE(run.warned("The audio mixer could not be started"));
}

// The CD-i booth game from start-up: the entrance's left arrow to Rimbex's booth, its door into
// the quiz show, six right answers by the pointer (the rotation written as above), each with its
// answer animation and speeches streamed from "rimbex.rtf" into the first view port's pages, the
// letter counted and the barker back at Rimbex's booth, where the quit ends the game. Each
// answer picture is streamed into a third of the shown page's pixels, 13 video sectors of a
// 384 x 240 page: pictures of 14 sectors are not taken (the last would run past the page), and
// the show goes on without them.
TEST(QuonRimbexCDi, WonThroughTheBoothDoor) {
	const struct {
		const char *name;
		byte pictureSectors;
	} cases[] = {
		{ "pictures that fit their third of the page", 3 },
		{ "pictures larger than their third of the page", 14 },
	};
	for (const auto &c : cases) {
		QuonRig rig(kEditionFestrelCDi);
		Testing::WarningLog log("FestrelEngine::");
		BoothGameCDi game;
		game.rimbexBooth = true;
		game.write(rig.host());
		RimbexLevel level;
		level.oneArrangement = true;
		level.answerPictureSectors = c.pictureSectors;
		level.writeCDi(rig.host());
		Common::String script = Common::String::format("1500 move %d %d\n1600 click %d %d\n", kCDiEntranceLeft.x,
		                                               kCDiEntranceLeft.y, kCDiEntranceLeft.x, kCDiEntranceLeft.y);
		script += Common::String::format("2200 move %d %d\n2300 click %d %d\n", kCDiBoothDoor.x, kCDiBoothDoor.y,
		                                 kCDiBoothDoor.x, kCDiBoothDoor.y);
		for (int i = 0; i < 12; i++)
			script += cdiClick(3300 + 1500 * i, 3);
		script += "22000 quit\n";
		ASSERT_TRUE(rig.host().loadEventScript(script));
		rig.host().system().setKeepAllFrames(false);
		int16 letters = -1, booth = -1, stored = -1;
		rig.run([&](FestrelEngine &e) {
			e.gameMain();
			letters = e._lettersWon;
			booth = e._currentBooth;
			stored = e._rimbexSavedScore;
		});
		EXPECT_EQ(letters, 1) << c.name;
		EXPECT_EQ(booth, 8) << c.name;
		EXPECT_EQ(stored, 0) << c.name << ": the winning score is stored as 0";
		for (const Common::String &m : log.messages)
			EXPECT_EQ(strstr(m.c_str(), "initRimbex"), nullptr) << c.name << ": " << m.c_str();
	}
}

// The CD-i hit test takes a button's left and top edges and leaves its right and bottom ones
// (left + width, top + height) to what lies beyond.
TEST(QuonRimbexCDi, HitTestEdges) {
	const int16 exitX = RimbexLevel::kTopX, exitY = RimbexLevel::kTopY;
	const int16 slotX = RimbexLevel::kSlotX, slotY = RimbexLevel::kSlotY;
	const struct Case {
		int16 x, y;
		int16 kind; // -1: none
	} cases[] = {
		{ exitX, exitY, 0 },           { (int16)(exitX + 29), (int16)(exitY + 19), 0 },
		{ (int16)(exitX - 1), exitY, -1 }, { (int16)(exitX + 30), exitY, -1 },
		{ exitX, (int16)(exitY + 20), -1 }, { slotX, slotY, 3 },
		{ (int16)(slotX + RimbexLevel::kButtonW), slotY, -1 },
		{ (int16)(slotX + RimbexLevel::kSlotStep), (int16)(slotY + RimbexLevel::kButtonH - 1), 4 },
		{ slotX, (int16)(slotY + RimbexLevel::kButtonH), -1 },
	};
	Common::Array<int16> found;
	RimbexCDiRun run("1000 quit\n", 0, [&](FestrelEngine &e) -> int16 {
		if (!e.initRimbex())
			return -1;
		for (const Case &c : cases)
			found.push_back(FestrelEngine::rimbexKind(e.rimbexButtonAtCDi(c.x, c.y)));
		e.cleanUpRimbex();
		return 8;
	});
	ASSERT_EQ(found.size(), ARRAYSIZE(cases));
	for (uint i = 0; i < ARRAYSIZE(cases); i++)
		EXPECT_EQ(found[i], cases[i].kind) << cases[i].x << "," << cases[i].y;
}

} // End of anonymous namespace
