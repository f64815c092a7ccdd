#include <gtest/gtest.h>

#include <functional>
#include <string.h>
#include <vector>

#include "common/config-manager.h"
#include "common/endian.h"
#include "testing/testing.h"

#include "fixtures/letter_level.h"
#include "fixtures/quon_fixture.h"
#include "fixtures/rla_stage.h"
#include "quon/cdi/compositor.h"
#include "quon/festrel/festrel.h"

using namespace Quon;
using namespace QuonFixtures;
using Festrel::FestrelEngine;

namespace {

// The PC booth game with the award animations open, the display area the whole screen.
struct PCPrize {
	QuonRig rig{ kEditionFestrelPC };
	XpLib &xp = rig.startPlatform(true);
	FestrelEngine &e = rig.festrel();

	explicit PCPrize(bool demo = false) {
		const Bytes av = letterAnimations();
		rig.host().writeGameFile("awards.av", av.data(), av.size());
		e._avFile = e.openRTF("awards.av");
		e._isDemo = demo;
		e._screenWidth = 384;
		e._screenHeight = 240;
	}
	~PCPrize() { e.closeRTF(e._avFile); }
	// The award's stream, from the colour it left on the screen (0xFF: none played).
	int award(int16 previous, int16 *next = nullptr) {
		memset(xp.surface(0).picture.pixels, 0xFF, 384 * 240);
		const int16 n = e.winALetter(previous);
		if (next)
			*next = n;
		return xp.surface(0).picture.pixels[120 * 384 + 200];
	}
};

// Thirty letters in a row: the fifteenth plays 46, the thirtieth 47; the count starts again
// after each.
TEST(QuonLetterPrize, PCAwardsAlternateTheEndingsOfASet) {
	PCPrize p;
	for (int set = 0; set < 2; set++) {
		for (int n = 1; n <= 15; n++) {
			const int want = n < 15 ? 31 + n : (set == 0 ? 46 : 47);
			EXPECT_EQ(p.award(12), want) << set << " " << n;
			EXPECT_EQ(p.e._lettersWon, n < 15 ? n : 0) << set << " " << n;
		}
	}
}

// The next show and the counting, in the game and in the demo (which counts the game's wins
// and ends at its sixth letter without an award).
TEST(QuonLetterPrize, PCNextShowAndTheDemoEnd) {
	const struct {
		bool demo;
		int16 letters, previous;
		int16 next;
		int award;
		int16 lettersAfter;
		int16 demoWins[6];
	} cases[] = {
		{ false, 0, 12, 5, 32, 1, {} },
		{ false, 3, 10, 3, 35, 4, {} },
		{ false, 3, 15, 8, 35, 4, {} },
		{ false, 3, 9, 9, 35, 4, {} },
		{ false, 3, 16, 9, 35, 4, {} },
		{ true, 0, 12, 5, 26, 1, { 0, 0, 1, 0, 0, 0 } },
		{ true, 4, 15, 8, 30, 5, { 0, 0, 0, 0, 0, 1 } },
		{ true, 2, 9, 9, 28, 3, {} },
		{ true, 5, 12, 18, 0xFF, 6, {} },
	};
	for (const auto &c : cases) {
		PCPrize p(c.demo);
		p.e._lettersWon = c.letters;
		int16 next = 0;
		EXPECT_EQ(p.award(c.previous, &next), c.award) << c.demo << c.letters << " " << c.previous;
		EXPECT_EQ(next, c.next) << c.demo << c.letters << " " << c.previous;
		EXPECT_EQ(p.e._lettersWon, c.lettersAfter) << c.demo << c.letters << " " << c.previous;
		for (int i = 0; i < 6; i++)
			EXPECT_EQ(p.e._demoWins[i], c.demoWins[i]) << c.demo << c.letters << " " << c.previous << " " << i;
	}
}

// The CD-i booth game on the disc animation stage with the letters' file.
void onCDi(const std::function<void(FestrelEngine &, Testing::TestHost &, RlaStage &)> &body) {
	QuonRig rig(kEditionFestrelCDi);
	writeCDiSet(rig.host());
	const Bytes letters = letterDiscFile();
	rig.host().writeGameFile("winletr.rtf", letters.data(), letters.size());
	bool ran = false;
	rig.run([&](FestrelEngine &e) {
		RlaStage stage(e);
		ASSERT_EQ(e.dsInit(2, 1, 1), 0);
		ran = true;
		body(e, rig.host(), stage);
		e.dsTerm();
	});
	EXPECT_TRUE(ran);
}

// Without full-motion video every letter is its own record of "winletr.rtf"; the first set
// ends with the second ending (letter 16), the next with the first.
TEST(QuonLetterPrize, CDiPlaysTheLetterAsADiscAnimation) {
	onCDi([](FestrelEngine &e, Testing::TestHost &, RlaStage &stage) {
		const struct {
			int16 letters;
			byte toggle;
			int shown;  // the letter whose picture stays on plane A
			int16 lettersAfter;
			byte toggleAfter;
			uint32 held[2];  // the held pictures' labels and counts handed to the player
			uint16 counts[2];
		} cases[] = {
			{ 0, 0, 1, 1, 0, { 0x205B0000, 0 }, { 5, 0 } },
			{ 4, 0, 5, 5, 0, { 0x205F0000, 0 }, { 9, 0 } },
			{ 13, 0, 14, 14, 0, { 0x20680000, 0 }, { 6, 0 } },
			{ 14, 0, 16, 0, 1, { 0x206A0000, 0x206A0002 }, { 6, 200 } },
			{ 14, 1, 15, 0, 0, { 0x20690000, 0x20690002 }, { 6, 217 } },
		};
		for (const auto &c : cases) {
			e._lettersWon = c.letters;
			e._letterToggle = c.toggle;
			memset(e._rlaRecords, 0, sizeof(e._rlaRecords));
			memset(e._rlaCounts, 0, sizeof(e._rlaCounts));
			memset(stage.pixels(0), 0, 384 * 240);
			Testing::WarningLog log;
			EXPECT_EQ(e.winALetter(13), 6) << c.letters;
			EXPECT_EQ(stage.pixels(0)[100 * 384 + 100], letterColour(c.shown)) << c.letters;
			EXPECT_EQ(e._lettersWon, c.lettersAfter) << c.letters;
			EXPECT_EQ(e._letterToggle, c.toggleAfter) << c.letters;
			for (int i = 0; i < 2; i++) {
				EXPECT_EQ(e._rlaRecords[i], c.held[i]) << c.letters;
				EXPECT_EQ(e._rlaCounts[i], c.counts[i]) << c.letters;
			}
			EXPECT_EQ(e._awardRunning, 0);
			EXPECT_EQ(e._rlaFile.tag, 0u) << "closed";
			for (const Common::String &m : log.messages)
				ADD_FAILURE() << c.letters << ": " << m.c_str();
		}
		// A count that no game can reach plays nothing and still leads back.
		e._lettersWon = 20;
		memset(stage.pixels(0), 0, 384 * 240);
		Testing::WarningLog log("FestrelEngine::");
		EXPECT_EQ(e.winALetter(11), 4);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "winALetter(): The letter count 21 is out of range"), nullptr);
		EXPECT_EQ(stage.pixels(0)[100 * 384 + 100], 0);
		EXPECT_EQ(e._lettersWon, 0);
	});
}

} // End of anonymous namespace
