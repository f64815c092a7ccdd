#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string.h>
#include <vector>

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/letter_level.h"
#include "fixtures/mpeg_clip.h"
#include "fixtures/quon_fixture.h"
#include "fixtures/rla_stage.h"
#include "quon/cdi/compositor.h"
#include "quon/cdi/devices.h"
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

// The clip of the next full-motion award comes from the stored record and the record moves on;
// without a usable record a random clip starts the turn.
TEST(QuonLetterPrize, ClipsAreTakenInTurnFromTheStoredRecord) {
	const struct {
		const char *stored; // null: no record
		int clip;           // -1: any
		const char *warning;
	} cases[] = {
		{ "1d", 29, nullptr },
		{ "05", 5, nullptr },
		{ "00", 0, nullptr },
		{ nullptr, -1, nullptr },
		{ "1e", -1, "letterFmvClip(): The saved clip number 30 is out of range" },
		{ "ff", -1, "letterFmvClip(): The saved clip number 255 is out of range" },
		{ "zz", -1, "nvLoad(): Invalid data" },
	};
	const char *const key = "nvram_PennantsFestrel";
	for (const auto &c : cases) {
		QuonRig rig(kEditionFestrelPC);
		FestrelEngine &e = rig.festrel();
		const Common::String domain = ConfMan.getActiveDomainName();
		if (c.stored)
			ConfMan.set(key, c.stored, domain);
		else
			ConfMan.removeKey(key, domain);
		Testing::WarningLog log;
		const int16 first = e.letterFmvClip();
		if (c.clip >= 0) {
			EXPECT_EQ(first, c.clip) << c.stored;
		}
		ASSERT_GE(first, 0);
		ASSERT_LT(first, 30);
		EXPECT_EQ(ConfMan.get(key, domain), Common::String::format("%02x", (first + 1) % 30)) << c.stored;
		// The next award takes the next clip, from 29 round to 0.
		EXPECT_EQ(e.letterFmvClip(), (first + 1) % 30) << c.stored;
		EXPECT_EQ(ConfMan.get(key, domain), Common::String::format("%02x", (first + 2) % 30)) << c.stored;
		if (c.warning) {
			ASSERT_EQ(log.messages.size(), 1u) << c.stored;
			EXPECT_NE(strstr(log.messages[0].c_str(), c.warning), nullptr) << log.messages[0].c_str();
		} else {
			EXPECT_TRUE(log.messages.empty()) << c.stored;
		}
		ConfMan.removeKey(key, domain);
	}
}

// What the full-motion award shows, field by field; it holds the pointer's button down from the
// field where the letter animation has shown pressAt pictures, for holdFields fields (or until
// the rest of the animation starts when holdFields is 0).
struct AwardWatch {
	FestrelEngine *e = nullptr;
	RlaStage *stage = nullptr;
	int pressAt = -1, holdFields = 0;
	int held = -1;                // fields the button has been down (-1: not yet pressed)
	bool leadInReceived = false;  // the lead-in picture reached its buffer
	bool bothPlanes = false;      // the letter on plane A and its first picture on plane B
	bool letterPalette = false;   // plane B's palette in plane A's field table from 150
	bool leadInOnB = false;       // the lead-in picture on plane B, its colour cycle running
	bool clipShown = false;
	bool clearedForClip = false;  // both planes back on their view ports once the clip's video came
	uint16 pictures = 0;

	static void field() { g_watch->look(); }
	void press() {
		const bool inLetter = e->_letterSwitchPoints && !e->_letterAnimPictures[0].bytes.empty();
		if (held < 0 && pressAt >= 0 && inLetter && e->_letterPictureCount == pressAt) {
			e->_cdiPointer->setButtons(QuonEngine::kHostLeftButton);
			held = 0;
		} else if (held >= 0 && held != INT_MAX) {
			held++;
			if ((holdFields && held >= holdFields) || (!holdFields && e->_letterPhase > 0)) {
				e->_cdiPointer->setButtons(0);
				held = INT_MAX;
			}
		}
	}
	void look() {
		press();
		const uint32 start = 0x40000000;
		const Bytes leadIn = solidRows(384, 240, kLeadInColour);
		const auto &b = e->_letterLeadInPicture.bytes;
		if (b.size() >= leadIn.size() && memcmp(b.data(), leadIn.data(), leadIn.size()) == 0)
			leadInReceived = true;
		pictures = MAX(pictures, e->_letterPictureCount);
		bool onA = false;
		for (const auto &p : e->_letterAnimPictures)
			onA |= !p.bytes.empty() && stage->lct(0, 0) == (start | stage->busAddress(p.bytes.data()));
		const auto &first = e->_letterFirstPicture.bytes;
		if (onA && !first.empty() && stage->lct(1, 0) == (start | stage->busAddress(first.data())))
			bothPlanes = true;
		// Clip 29 takes the second cycle set.
		if (onA && !b.empty() && stage->lct(1, 0) == (start | stage->busAddress(b.data())) &&
		    e->_cycleSet == e->_letterCycleSets[1])
			leadInOnB = true;
		letterPalette |= stage->fct(150) == 0xC3000002;
		clipShown |= e->_cdiMpegPlayer && e->_cdiMpegPlayer->currentFrame() != nullptr;
		if (e->_letterVideoEvents >= 1 && stage->lct(0, 3) == 0x10000000 && stage->lct(1, 3) == 0x10000000)
			clearedForClip = true;
	}
	static AwardWatch *g_watch;
};
AwardWatch *AwardWatch::g_watch = nullptr;

// With full-motion video the first completed set on the CD-i plays the lead-in, the letter of
// the second ending on both planes and the stored clip, 29 (from the second clip file; the
// record goes round to 0), then the finishing disc animation. A press once the letter has
// shown a picture cuts it short: the rest of it plays with the lead-in picture on plane B; a
// press before its first picture does not.
TEST(QuonLetterPrize, CDiLastLetterPlaysTheFullMotionAward) {
	if (!canEncodeMpeg() || !CdiMpegPlayer::isAvailable())
		GTEST_SKIP() << "no MPEG encoder or decoder";
	const struct {
		const char *name;
		int pressAt, holdFields;
		bool cutShort;
	} cases[] = {
		{ "no press", -1, 0, false },
		{ "a press before the first picture", 0, 1, false },
		{ "a press after three pictures", 3, 0, true },
	};
	for (const auto &c : cases) {
		QuonRig rig(kEditionFestrelCDi);
		writeCDiSet(rig.host());
		// "fmvclips1.rtf" stays the data set's placeholder without clips.
		const struct {
			const char *name;
			Bytes bytes;
		} files[] = { { "winletr.rtf", letterDiscFile() },
			          { "winfmv.rtf", awardFile(12) },
			          { "fmvclips2.rtf", clipFile(0x81CA) } };
		for (const auto &f : files)
			rig.host().writeGameFile(f.name, f.bytes.data(), f.bytes.size());
		bool ran = false;
		rig.run([&](FestrelEngine &e) {
			RlaStage stage(e);
			ASSERT_TRUE(e.initInput());
			ASSERT_EQ(e.dsInit(2, 1, 1), 0);
			ASSERT_GE(e._dsMpegVideoPath, 0);
			e._fmvAvailable = 1;
			const Common::String domain = ConfMan.getActiveDomainName();
			ConfMan.set("nvram_PennantsFestrel", "1d", domain);
			AwardWatch watch;
			watch.e = &e;
			watch.stage = &stage;
			watch.pressAt = c.pressAt;
			watch.holdFields = c.holdFields;
			AwardWatch::g_watch = &watch;
			IntNode node;
			node.callback = &AwardWatch::field;
			node.flags = IntNode::kFlagEveryField;
			e.addIntNode(&node);
			e._lettersWon = 14;
			Testing::WarningLog log;
			ran = true;
			EXPECT_EQ(e.winALetter(12), 5) << c.name;
			e.deleteIntNode(&node);
			AwardWatch::g_watch = nullptr;
			EXPECT_EQ(watch.held >= 0, c.pressAt >= 0) << c.name;
			EXPECT_TRUE(watch.leadInReceived) << c.name;
			// Cut short before the tenth picture, plane B never shows the letter's first one.
			EXPECT_EQ(watch.bothPlanes, !c.cutShort) << c.name;
			EXPECT_TRUE(watch.letterPalette) << c.name;
			EXPECT_EQ(watch.leadInOnB, c.cutShort) << c.name;
			if (!c.cutShort) {
				EXPECT_GE(watch.pictures, 12) << c.name;
			}
			EXPECT_TRUE(watch.clipShown) << c.name;
			EXPECT_TRUE(watch.clearedForClip) << c.name;
			EXPECT_GE(e._letterVideoEvents, 1) << c.name;
			EXPECT_EQ(ConfMan.get("nvram_PennantsFestrel", domain), "00") << c.name;
			// The finishing animation stays on plane A; every block of the award is gone.
			EXPECT_EQ(stage.pixels(0)[100 * 384 + 100], letterColour(17)) << c.name;
			EXPECT_TRUE(e._letterFirstPicture.bytes.empty()) << c.name;
			EXPECT_TRUE(e._letterLeadInPicture.bytes.empty()) << c.name;
			EXPECT_NE(e._letterFile.tag, kTagFile) << c.name;
			EXPECT_EQ(e._lettersWon, 0) << c.name;
			EXPECT_EQ(e._letterToggle, 1) << c.name;
			for (const Common::String &m : log.messages)
				ADD_FAILURE() << c.name << ": " << m.c_str();
			ConfMan.removeKey("nvram_PennantsFestrel", domain);
			e.dsTerm();
		});
		EXPECT_TRUE(ran) << c.name;
	}
}

TEST(QuonLetterPrize, CDiAwardWhoseLetterAnimationIsMpegDataIsNotPlayed) {
	// The letter animation's pictures are sized from its label's list; a label of MPEG data has
	// none, and the award stops there with a warning instead of sizing pictures without end.
	// (Without the MPEG decoder the award's disc paths do not open and nothing is played.)
	if (!CdiMpegPlayer::isAvailable())
		GTEST_SKIP() << "no MPEG decoder";
	QuonRig rig(kEditionFestrelCDi);
	writeCDiSet(rig.host());
	const Bytes award = awardFile(2, 0x40);
	rig.host().writeGameFile("winfmv.rtf", award.data(), award.size());
	rig.run([&](FestrelEngine &e) {
		RlaStage stage(e);
		ASSERT_TRUE(e.initInput());
		ASSERT_EQ(e.dsInit(2, 1, 1), 0);
		e._fmvAvailable = 1;
		e._lettersWon = 14;
		Testing::WarningLog log("FestrelEngine::letterFmvPlayLetter");
		e.winALetter(12);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "label BB9B0000 is MPEG data"), nullptr) << log.messages[0].c_str();
		EXPECT_NE(e._letterFile.tag, kTagFile);
		e.dsTerm();
	});
}

// A record map is read into a buffer of the length the record table gives, from the map's
// sector on: a length or a sector past the file's end is refused, naming the file, before any
// memory is taken for it.
TEST(QuonLetterPrize, AwardMapRunningPastItsFileIsRefused) {
	const Bytes award = awardFile(2);
	const uint32 fileSectors = award.size() / 2352;
	// Record 0's entry in the record table of sector 0's data record.
	const uint32 table = kSectorHeaderSize + READ_BE_UINT32(&award[kSectorHeaderSize + 12]);
	const uint32 mapSector = READ_BE_UINT32(&award[table + 4]);
	const struct {
		const char *name;
		uint32 sector;
		uint16 sectors;
		bool loads;
	} cases[] = {
		{ "the file's own map", mapSector, READ_BE_UINT16(&award[table + 14]), true },
		{ "a map ending at the last sector", mapSector, (uint16)(fileSectors - mapSector), true },
		{ "a map one sector longer than the file", mapSector, (uint16)(fileSectors - mapSector + 1), false },
		{ "a map of 65,535 sectors", mapSector, 0xFFFF, false },
		{ "a map from the sector behind the file", fileSectors, 1, false },
		{ "a map from sector 0xFFFFFFFF", 0xFFFFFFFF, 1, false },
	};
	for (const auto &c : cases) {
		QuonRig rig(kEditionFestrelCDi);
		writeCDiSet(rig.host());
		Bytes file = award;
		WRITE_BE_UINT32(&file[table + 4], c.sector);
		WRITE_BE_UINT16(&file[table + 14], c.sectors);
		rig.host().writeGameFile("winfmv.rtf", file.data(), file.size());
		bool ran = false;
		rig.run([&](FestrelEngine &e) {
			ASSERT_EQ(e.dsInit(2, 1, 1), 0);
			byte *dataRecord = e.allocLetterBlock(e._letterDataRecord, FestrelEngine::kLetterBlock, false);
			ASSERT_NE(e.dsOpen(&e._letterFile, "winfmv.rtf", kAwardFileRecord, dataRecord, 1), -1) << c.name;
			Common::forgetFileWarnings();
			Testing::WarningLog log;
			ran = true;
			EXPECT_EQ(e.loadLetterMap("winfmv.rtf", (uint32)kAwardFileRecord << 16), c.loads) << c.name;
			if (c.loads) {
				EXPECT_EQ(e._letterMap.bytes.size(), c.sectors * FestrelEngine::kLetterBlock) << c.name;
				EXPECT_TRUE(log.messages.empty()) << c.name;
			} else {
				EXPECT_TRUE(e._letterMap.bytes.empty()) << c.name;
				ASSERT_EQ(log.messages.size(), 1u) << c.name;
				EXPECT_NE(strstr(log.messages[0].c_str(), "winfmv.rtf: "), nullptr) << log.messages[0].c_str();
			}
			e.letterFmvTerm(1);
			e.dsTerm();
		});
		EXPECT_TRUE(ran) << c.name;
	}
}

} // End of anonymous namespace
