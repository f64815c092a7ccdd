// The basket-matching game on the PC: its records, the deal, the hit test, the picks and the
// way a board is won, left or broken off.

#include <string.h>

#include <gtest/gtest.h>

#include "common/config-manager.h"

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

} // End of anonymous namespace
