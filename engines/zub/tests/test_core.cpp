// The engine core: plug-in, detection, editions, scaling, the screen driver, waits, the mystery
// with its scoring, the readers of the engine's files and the shared screen helpers.

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/plugin.h"
#include "graphics/palette.h"
#include "gui/message.h"
#include "testing/heap_peak.h"
#include "testing/other_run_saves.h"
#include "testing/testing.h"

#include "fixtures/zub_fixture.h"
#include "zub/metaengine.h"

#include <functional>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Zub;
using namespace ZubFixtures;

namespace {

TEST(ZubPlugin, LoadsWithItsNameOptionAndEditions) {
	Common::String message;
	Common::ScopedPtr<Plugin> plugin(Plugin::load(Testing::pluginDir() + "/zub.so", &message));
	ASSERT_TRUE(plugin) << message.c_str();
	EXPECT_STREQ(plugin->getMetaEngine()->getName(), "zub");
	ASSERT_TRUE(plugin->getDetection());
	EXPECT_STREQ(plugin->getDetection()->getName(), "zub");
	plugin.reset();

	ZubMetaEngine meta;
	const ADExtraGuiOptionsMap *options = meta.getAdvancedExtraGuiOptions();
	EXPECT_STREQ(options[0].option.configOption, "restored_content");
	EXPECT_FALSE(options[0].option.defaultState);
	EXPECT_EQ(options[1].guioFlag, nullptr);

	for (int e = 0; e < kEditionCount; e++) {
		Testing::TestHost host;
		ASSERT_TRUE(host.writeGameFile(zubEditionFile((ZubEdition)e), "x"));
		const DetectedGames found = ZubMetaEngineDetection().detectGames(host.gameDir());
		ASSERT_EQ(1u, found.size()) << e;
		EXPECT_EQ(found[0].desc, &zubGameDescription((ZubEdition)e)->desc) << e;
	}
}

TEST(ZubEngine, EditionPredicatesAndScreenSize) {
	struct Case {
		ZubEdition edition;
		bool floppy, tulmere, mac, macCD, talkie, spanish;
		int w, h;
	};
	const Case cases[] = {
		{ kEditionFirstDosCD, false, false, false, false, false, false, 320, 200 },
		{ kEditionFirstMacCD, false, false, true, true, true, false, 512, 384 },
		{ kEditionFirstFloppy, true, false, false, false, false, false, 320, 200 },
		{ kEditionSecondDos, false, true, false, false, false, false, 320, 200 },
		{ kEditionSecondMac, false, true, true, false, true, false, 512, 384 },
		{ kEditionFirstDosCDSpanish, false, false, false, false, false, true, 320, 200 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.edition);
		Testing::TestHost host;
		ZUBEngine e(&host.system(), zubGameDescription(c.edition));
		EXPECT_EQ(c.floppy, e.isFloppy());
		EXPECT_EQ(c.tulmere, e.isTulmere());
		EXPECT_EQ(c.mac, e.isMacintosh());
		EXPECT_EQ(c.macCD, e.isMacCD());
		EXPECT_EQ(c.talkie, e.isMacTalkie());
		EXPECT_EQ(c.spanish, e.isSpanish());
		EXPECT_EQ(c.w, e.screenWidth());
		EXPECT_EQ(c.h, e.screenHeight());
		EXPECT_EQ(c.talkie, usesLennoScrollBar(e));
	}
	// A demo edition counts as floppy whatever its title.
	ZubGameDescription demo = *zubGameDescription(kEditionSecondDos);
	demo.features = kFeatureDemo;
	Testing::TestHost host;
	EXPECT_TRUE(ZUBEngine(&host.system(), &demo).isFloppy());
}

TEST(ZubEngine, ScalingRoundsHalfUpOnTheMagnitudeAndKeepsTheSign) {
	struct Case {
		int v, num, den, expected;
	};
	const Case cases[] = {
		{ 0, 512, 320, 0 },     { 1, 512, 320, 2 },      { -1, 512, 320, -2 },  { 5, 384, 200, 10 },
		{ 384, 200, 384, 200 }, { -1, 200, 384, -1 },    { 1, 200, 384, 1 },    { 192, 200, 384, 100 },
		{ 383, 200, 384, 199 }, { -383, 200, 384, -199 }, { 25, 2, 4, 13 },     { -25, 2, 4, -13 },
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.expected, ZUBEngine::scaleCoord(c.v, c.num, c.den)) << c.v << " " << c.num << "/" << c.den;

	Testing::TestHost host;
	ZUBEngine mac(&host.system(), zubGameDescription(kEditionFirstMacCD));
	ZUBEngine dos(&host.system(), zubGameDescription(kEditionFirstDosCD));
	EXPECT_EQ(200, mac.unscaleY(384));
	EXPECT_EQ(-1, mac.unscaleY(-1));
	EXPECT_EQ(384, dos.unscaleY(384));
	EXPECT_EQ(-1, dos.unscaleY(-1));
	EXPECT_EQ(Common::Point(53, 2), mac.scalePoint(33, 1));
	EXPECT_EQ(Common::Point(33, 1), dos.scalePoint(33, 1));
}

// A driver whose screens record themselves and leave a scripted successor.
class DriverEngine : public FixtureEngine {
public:
	using FixtureEngine::FixtureEngine;
	void runScreen(int16 id) override {
		ran.push_back(id);
		if (id == kScreenAccuse) {
			if (clearsMystery)
				mystery.clear();
			nextScreen = accuseLeaves;
		} else {
			nextScreen = kScreenNone;
		}
	}
	Common::Array<int16> ran;
	bool clearsMystery = false;
	int16 accuseLeaves = kScreenAccuse;
};

TEST(ZubEngine, DriverRulesAfterTheAccuseScreen) {
	struct Case {
		const char *what;
		ZubEdition edition;
		bool clears;
		int16 leaves;
		int16 next;
		bool musicStops;
	};
	const Case cases[] = {
		{ "left at 7 goes to the site", kEditionFirstDosCD, false, kScreenAccuse, kScreenSite, false },
		{ "a successor it chose stays", kEditionFirstDosCD, false, 5, 5, false },
		{ "no mystery goes to the action screen", kEditionFirstDosCD, true, 5, kScreenAction, false },
		{ "second title stops the music", kEditionSecondDos, false, kScreenAccuse, kScreenSite, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		DriverEngine e(&host.system(), zubGameDescription(c.edition));
		e.withPlayers(false, true);
		e.mystery.load(MysteryBuilder().build().data(), MysteryBuilder().build().size());
		e.clearsMystery = c.clears;
		e.accuseLeaves = c.leaves;
		e.nextScreen = kScreenAccuse;
		EXPECT_EQ(kNoPreviousScreen, e.previousScreen);
		e.runOneScreen();
		EXPECT_EQ(c.next, e.nextScreen);
		EXPECT_EQ(kScreenAccuse, e.previousScreen);
		EXPECT_EQ(c.musicStops ? 1u : 0u, e.logged("music stop").size());
		// Any other screen only records itself as the previous one.
		e.nextScreen = 5;
		e.runOneScreen();
		EXPECT_EQ(5, e.previousScreen);
		EXPECT_EQ(kScreenNone, e.nextScreen);
		EXPECT_EQ(kScreenSite, (int)DriverEngine(&host.system(), zubGameDescription(c.edition)).returnScreen());
	}
}

TEST(ZubEngine, WaitForInputEndsOnClickConfirmingKeysQuitOrTime) {
	struct Case {
		const char *script;
		uint32 limit;
		WaitResult result;
		uint32 minMs, maxMs;
	};
	const Case cases[] = {
		{ "100 click 5 5", 1000, kWaitClick, 100, 130 },
		{ "50 key 13", 1000, kWaitKey, 50, 80 },
		{ "50 key 271", 1000, kWaitKey, 50, 80 },
		{ "50 key 32", 1000, kWaitKey, 50, 80 },
		{ "50 key 27", 1000, kWaitKey, 50, 80 },
		{ "50 key 'a'\n60 move 3 3\n70 rclick 1 1", 300, kWaitTimeout, 300, 320 },
		{ "40 quit", 1000, kWaitQuit, 40, 70 },
		// Return held from the screen before: its repeats are no press; the click is.
		{ "50 keyrepeat 13\n80 keyrepeat 32\n200 click 5 5", 1000, kWaitClick, 200, 230 },
		{ "5000 click 1 1", kNoTimeLimit, kWaitClick, 5000, 5030 },
		// The host's menu, held open for 2 s: the time it is open does not count.
		{ "100 key ctrl+286", 1000, kWaitTimeout, 3000, 3030 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.script);
		ZubRig rig(kEditionFirstDosCD);
		ASSERT_TRUE(rig.host().loadEventScript(c.script));
		Testing::HeldDialogs menu(rig.host().system(), 2000);
		const uint32 start = rig.host().millis();
		EXPECT_EQ(c.result, rig.engine().waitForInput(c.limit));
		const uint32 took = rig.host().millis() - start;
		EXPECT_GE(took, c.minMs);
		EXPECT_LE(took, c.maxMs);
		EXPECT_FALSE(rig.engine().interactiveCursor());
	}
}

// The program held for a minute or an hour (a machine suspended, a disk that hangs) as a timed
// wait begins: the wait goes on where it was at the wake, the player's key ending it at its own
// time of play, or the time running out about a second late, never at the wake.
TEST(ZubEngine, ATimedWaitGoesOnWhereItWasAfterTheProgramStalls) {
	struct Case {
		const char *script;
		uint32 stall;
		WaitResult result;
		uint32 minMs, maxMs; // of play time
	};
	const Case cases[] = {
		{ "3000 key 32", 60000, kWaitKey, 3000, 3030 },
		{ "3000 key 32", 3600000, kWaitKey, 3000, 3030 },
		{ "", 60000, kWaitTimeout, 4000, 5030 },
		{ "", 3600000, kWaitTimeout, 4000, 5030 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.script << " after a stall of " << c.stall);
		ZubRig rig(kEditionFirstDosCD);
		Backends::HeadlessSystem &system = rig.host().system();
		ASSERT_TRUE(rig.host().loadEventScript(c.script));
		const uint32 start = system.playMillis();
		system.addStall(start, c.stall);
		EXPECT_EQ(c.result, rig.engine().waitForInput(5000));
		EXPECT_GE(system.elapsedMillis() - system.playMillis(), c.stall) << "the stall came";
		const uint32 took = system.playMillis() - start;
		EXPECT_GE(took, c.minMs);
		EXPECT_LE(took, c.maxMs);
	}
}

TEST(ZubMystery, AccessorsOfTheCDLayout) {
	SuspectSpec a, b;
	a.picture = 3;
	a.alibi = "5I was at home.";
	a.soundSecond = 11;
	a.soundFirst = 12;
	a.slot = 2;
	b.picture = 4;
	b.guilty = true;
	b.slot = 0;
	b.revealed = false;
	const Bytes bytes =
		MysteryBuilder().number(7).kd(0, "ready one").kd(2, "ready three").suspect(a).suspect(b).note(10).cdClues(2).build();
	Mystery m;
	ASSERT_TRUE(m.load(bytes.data(), bytes.size()));
	EXPECT_TRUE(m.isLoaded());
	EXPECT_EQ(7u, m.number());
	EXPECT_EQ(2, m.numSuspects());
	EXPECT_FALSE(m.usesCompactMacData());
	EXPECT_EQ("ready one", m.textAt(m.kdEntry(0)));
	EXPECT_EQ(0xFFFF, m.kdEntry(1));
	EXPECT_EQ("", m.textAt(m.kdEntry(1)));
	EXPECT_EQ("ready three", m.textAt(m.kdEntry(2)));
	EXPECT_FALSE(m.isGuilty(0));
	EXPECT_TRUE(m.isGuilty(1));
	EXPECT_FALSE(m.isGuilty(2));
	EXPECT_EQ("5I was at home.", m.textAt(m.alibiTextOffset(0)));
	EXPECT_EQ(0xFFFF, m.alibiTextOffset(1));
	EXPECT_EQ(11, m.suspectWord(0, 4));
	EXPECT_EQ(12, m.suspectWord(0, 6));
	EXPECT_EQ(3, m.suspectWord(0, 0));
	EXPECT_TRUE(m.suspectShown(0));
	EXPECT_FALSE(m.suspectShown(1));
	EXPECT_EQ(1u, m.noteIndexCount());
	ASSERT_TRUE(m.solvedClueBlock());
	EXPECT_EQ(2, READ_LE_UINT16(m.solvedClueBlock()));
	EXPECT_EQ(nullptr, m.blobAt(m.dataSize()));
	EXPECT_EQ(bytes[0], *m.blobAt(0));

	m.chosenNotes[0] = 1;
	m.firstAccusation = 0;
	m.clear();
	EXPECT_FALSE(m.isLoaded());
	EXPECT_EQ(0u, m.dataSize());
	EXPECT_EQ(1, m.firstAccusation);
	EXPECT_EQ(0, m.chosenNotes[0]);
	EXPECT_FALSE(m.suspectShown(0));
	EXPECT_EQ(nullptr, m.kdTextIndex());
}

TEST(ZubMystery, RefusesFilesWhoseHeaderOrBlocksDoNotFit) {
	Bytes good = MysteryBuilder().note(5).build();
	Mystery m;
	ASSERT_TRUE(m.load(good.data(), good.size()));
	Bytes shortFile(good.begin(), good.begin() + kMysteryHeaderSize - 1);
	Bytes badMagic = good, badLayout = good, badOffset = good, badNumber = good, lastNumber = good;
	badMagic[0] = 'X';
	badLayout[4] = 3;
	badOffset[20] = 0xFF; // the notes index far beyond the end
	badNumber[5] = 55; // a case the profile cannot record
	lastNumber[5] = 54;
	ASSERT_TRUE(m.load(lastNumber.data(), lastNumber.size()));
	EXPECT_EQ(54u, m.number());
	for (const Bytes *b : { &shortFile, &badMagic, &badLayout, &badOffset, &badNumber }) {
		EXPECT_FALSE(m.load(b->data(), b->size()));
		EXPECT_FALSE(m.isLoaded());
	}
}

// The gallery's slot table gives each suspect one of the five slots or none (0xFF), and no slot
// to two suspects: a table that does otherwise is a damaged file.
TEST(ZubMystery, RefusesGallerySlotsNoInvestigationLeaves) {
	const struct {
		const char *what;
		byte slots[kGallerySlots];
		bool loads;
	} cases[] = {
		{ "each in a slot", { 4, 0, 3, 1, 2 }, true },
		{ "none in a slot", { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, true },
		{ "two without one", { 0, 0xFF, 1, 0xFF, 2 }, true },
		{ "slot 5", { 5, 0xFF, 0xFF, 0xFF, 0xFF }, false },
		{ "slot 254", { 0, 1, 254, 0xFF, 0xFF }, false },
		{ "two in slot 2", { 2, 0xFF, 0xFF, 2, 0xFF }, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Bytes bytes = MysteryBuilder().note(5).build();
		memcpy(&bytes[132], c.slots, kGallerySlots);
		Mystery m;
		EXPECT_EQ(c.loads, m.load(bytes.data(), bytes.size()));
		EXPECT_EQ(c.loads, m.isLoaded());
		if (c.loads) {
			EXPECT_EQ(0, memcmp(c.slots, m.suspectSlots, kGallerySlots));
		}
	}
}

TEST(ZubMystery, FloppyAndCompactSuspectEntries) {
	SuspectSpec a, b;
	a.picture = 2;
	a.alibi = "away";
	b.picture = 5;
	b.guilty = true;
	for (MysteryLayout layout : { kLayoutFloppy, kLayoutCompactMac }) {
		SCOPED_TRACE(layout);
		const Bytes bytes = MysteryBuilder(layout).suspect(a).suspect(b).build();
		Mystery m;
		ASSERT_TRUE(m.load(bytes.data(), bytes.size()));
		EXPECT_EQ(layout == kLayoutCompactMac, m.usesCompactMacData());
		uint32 length = 0;
		const byte *e1 = m.floppySuspectEntry(1, &length);
		ASSERT_TRUE(e1);
		EXPECT_EQ(7u, length);
		EXPECT_EQ(5, READ_LE_UINT16(e1));
		EXPECT_EQ(nullptr, m.floppySuspectEntry(2));
		EXPECT_TRUE(m.isGuilty(1));
		EXPECT_FALSE(m.isGuilty(0));
		const Common::String alibi = layout == kLayoutFloppy ? m.dataTextAt(m.alibiTextOffset(0)) : m.textAt(m.alibiTextOffset(0));
		EXPECT_EQ("away", alibi);
	}
	// A record count that claims more records than the data hold.
	Bytes cut = MysteryBuilder(kLayoutFloppy).suspect(a).suspect(b).build();
	Mystery m;
	ASSERT_TRUE(m.load(cut.data(), cut.size()));
	const uint32 gallery = READ_LE_UINT32(&cut[12]);
	cut[gallery] = 200;
	cut.resize(gallery + 1 + 7 + 3);
	ASSERT_TRUE(m.load(cut.data(), cut.size()));
	EXPECT_TRUE(m.floppySuspectEntry(0));
	EXPECT_EQ(nullptr, m.floppySuspectEntry(1));
	EXPECT_EQ(nullptr, m.floppySuspectEntry(150));
}

// The header gives no block sizes: each block ends where the next one starts. A count or an
// offset that reaches past that end names bytes of another block, which are not read as this
// block's records or texts. The builder lays out the text block, the KD index, the gallery, the
// notes index, the hint chains and the solved chain in that order.
TEST(ZubMystery, RecordsPastTheirBlockAreNotReadFromTheNextBlock) {
	// Picture, guilty, alibi, the two sounds, slot.
	const SuspectSpec a{ 2, false, "away", 0, 0, 0 }, b{ 5, true, "", 0, 0, 1 };
	auto base = [&](MysteryLayout layout) {
		MysteryBuilder m(layout);
		m.kd(0, "ready").kd(1, "set").suspect(a).suspect(b).note(40).note(30).chain({ 0, 1 }).chain({ 1 }).chain({}).cdClues(1);
		return m;
	};
	const struct {
		const char *what;
		MysteryLayout layout;
		void (*damage)(Bytes &);
		void (*check)(const Mystery &);
	} cases[] = {
		{ "the gallery as the case file has it", kLayoutCD, [](Bytes &) {},
		  [](const Mystery &m) {
			  uint32 length = 0;
			  ASSERT_TRUE(m.suspectRecord(1, &length));
			  EXPECT_EQ(kCDSuspectRecordSize, length);
			  EXPECT_TRUE(m.isGuilty(1));
			  EXPECT_EQ(2u, m.noteIndexCount());
			  EXPECT_EQ("set", m.textAt(m.kdEntry(1)));
			  EXPECT_EQ(Common::Array<byte>({ 1 }), m.chainSteps(1));
		  } },
		{ "a suspect count one past the CD gallery", kLayoutCD,
		  [](Bytes &d) {
			  d[6] = 3;
			  d[132 + 2] = 2;
			  WRITE_LE_UINT16(&d[READ_LE_UINT32(&d[20])], 0xFFFF); // the notes index's first bytes
			  WRITE_LE_UINT16(&d[READ_LE_UINT32(&d[20]) + 2], 0xFFFF);
		  },
		  [](const Mystery &m) {
			  EXPECT_EQ(nullptr, m.suspectRecord(2));
			  EXPECT_FALSE(m.isGuilty(2));
			  EXPECT_EQ(0, m.suspectWord(2, 0, 0));
			  EXPECT_EQ(0xFFFF, m.alibiTextOffset(2));
		  } },
		{ "a floppy gallery's own count one past its records", kLayoutFloppy,
		  [](Bytes &d) {
			  d[6] = 3;
			  d[READ_LE_UINT32(&d[12])] = 3;
		  },
		  [](const Mystery &m) {
			  EXPECT_TRUE(m.floppySuspectEntry(1));
			  EXPECT_EQ(nullptr, m.floppySuspectEntry(2));
			  EXPECT_EQ(nullptr, m.suspectRecord(2));
		  } },
		{ "a note count past the notes index", kLayoutCD, [](Bytes &d) { d[7] = 5; },
		  [](const Mystery &m) {
			  EXPECT_EQ(2u, m.noteIndexCount());
			  EXPECT_EQ(0, m.notePoints(2));
		  } },
		{ "a KD entry past the KD index", kLayoutCD, [](Bytes &) {},
		  [](const Mystery &m) { EXPECT_EQ(0xFFFF, m.kdEntry(2)); } },
		{ "a text offset past the text block", kLayoutCD,
		  [](Bytes &d) {
			  const uint32 kd = READ_LE_UINT32(&d[8]), texts = READ_LE_UINT32(&d[24]);
			  WRITE_LE_UINT16(&d[kd], (uint16)(kd - texts)); // names the KD index itself
		  },
		  [](const Mystery &m) { EXPECT_EQ("", m.textAt(m.kdEntry(0))); } },
		{ "a hint chain's step count past the chains", kLayoutCD,
		  [](Bytes &d) {
			  const uint32 chains = READ_LE_UINT32(&d[28]);
			  d[chains + 5] = 1; // the third chain of none claims one step: the solved chain's count
		  },
		  [](const Mystery &m) {
			  EXPECT_EQ(Common::Array<byte>({ 1 }), m.chainSteps(1));
			  EXPECT_TRUE(m.chainSteps(2).empty());
		  } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Bytes bytes = base(c.layout).build();
		c.damage(bytes);
		Mystery m;
		ASSERT_TRUE(m.load(bytes.data(), bytes.size()));
		c.check(m);
	}
}

TEST(ZubMystery, Scoring) {
	// Notes worth 40, 30, 20, 10, 5, 50 (the last not found) and 3.
	MysteryBuilder base;
	base.note(40).note(30).note(20).note(10).note(5).note(50, false).note(3);
	base.chain({ 0, 1 }).chain({ 5 }).chain({});
	const Bytes bytes = base.build();
	Mystery m;
	ASSERT_TRUE(m.load(bytes.data(), bytes.size()));
	EXPECT_EQ(105u, m.foundPoints()); // the five best found: 40 30 20 10 5
	EXPECT_EQ(0u, m.selectedPoints());
	EXPECT_EQ(0u, m.minCluesRemaining()); // chain 0 is complete
	m.chosenNotes[0] = m.chosenNotes[5] = 1;
	EXPECT_EQ(90u, m.selectedPoints());
	EXPECT_FALSE(m.solvedCheck());
	EXPECT_TRUE(m.tulmereSolved()); // chain 1 (note 5) is all chosen
	m.chosenNotes[5] = 0;
	EXPECT_FALSE(m.tulmereSolved());
	m.chosenNotes[1] = 1;
	EXPECT_TRUE(m.tulmereSolved());
	m.chosenNotes[3] = 1;
	EXPECT_EQ(80u, m.selectedPoints());
	m.chosenNotes[5] = 1;
	EXPECT_TRUE(m.solvedCheck());

	m.foundNotes[1] = 0;
	EXPECT_EQ(1u, m.minCluesRemaining());
	memset(m.foundNotes, 0, sizeof(m.foundNotes));
	EXPECT_EQ(5u, m.minCluesRemaining());
	EXPECT_EQ(0u, m.foundPoints());

	// The floppy layout scores the five best found notes as its selected points.
	MysteryBuilder floppy(kLayoutFloppy);
	floppy.note(90).note(9).note(1, false);
	const Bytes fb = floppy.build();
	ASSERT_TRUE(m.load(fb.data(), fb.size()));
	EXPECT_EQ(7u, m.noteRecordSize());
	EXPECT_EQ(99u, m.selectedPoints());
	EXPECT_EQ(1, m.notePoints(2));
}

TEST(ZubReaders, ArchiveFontAndProfileRefuseMalformedFiles) {
	DBDArchive a;
	a.add(solidPicture(3, 2, 7, 9));
	a.add(solidPicture(1, 1, 8));
	Bytes good = archiveBytes(a);
	DBDArchive read;
	Common::MemoryReadStream s1(good.data(), good.size());
	ASSERT_TRUE(read.load(s1));
	ASSERT_EQ(2u, read.size());
	Picture p;
	EXPECT_FALSE(read.getPicture(0, p));
	ASSERT_TRUE(read.getPicture(1, p));
	EXPECT_EQ(9, p.keyColour());
	EXPECT_EQ(3, p.width());
	EXPECT_EQ(7u, p.surface.getPixel(2, 1));
	EXPECT_FALSE(read.loadEntry(2, p));

	// Cut short, a side past 1024, a count that leaves an entry out, a byte after the last entry.
	Bytes truncated(good.begin(), good.end() - 1), huge = good, countShort = good, longer = good;
	Testing::writeLE16(huge, 6 + 6, 5000);
	Testing::writeLE16(countShort, 4, 1);
	longer.push_back(0);
	for (const Bytes *b : { &truncated, &huge, &countShort, &longer }) {
		Common::MemoryReadStream s(b->data(), b->size());
		EXPECT_FALSE(read.load(s));
		EXPECT_EQ(0u, read.size());
	}

	const Bytes font = tinyFontBytes();
	ZUBFont f;
	Common::MemoryReadStream fs(font.data(), font.size());
	ASSERT_TRUE(f.load(fs));
	EXPECT_EQ(12, f.stringWidth("abc"));
	Bytes fontCountShort = font, fontLonger = font;
	fontCountShort[6]--;
	fontLonger.push_back(0);
	Bytes fontCut(font.begin(), font.end() - 1);
	for (const Bytes *b : { &fontCut, &fontCountShort, &fontLonger }) {
		Common::MemoryReadStream again(font.data(), font.size());
		ASSERT_TRUE(f.load(again));
		Common::MemoryReadStream bad(b->data(), b->size());
		EXPECT_FALSE(f.load(bad));
		EXPECT_FALSE(f.isLoaded());
	}

	Bytes profile;
	for (char c : Common::String("ZUBP"))
		profile.push_back((byte)c);
	profile.push_back(1);
	profile.push_back(3);
	for (char c : Common::String("Ann"))
		profile.push_back((byte)c);
	for (uint i = 0; i < kMysteryCount; i++)
		profile.push_back((byte)(i % 3));
	Testing::appendLE16(profile, 6);
	Profile out;
	Common::MemoryReadStream ps(profile.data(), profile.size());
	ASSERT_TRUE(readProfile(ps, out));
	EXPECT_EQ("Ann", out.name);
	EXPECT_EQ(6, out.chainStage);
	EXPECT_EQ(1, out.progress[4]);
	EXPECT_EQ(2, out.progress[5]);
	// A case is unsolved, solved or solved with the first accusation (0 to 2): any other
	// progress byte, a byte after the chain stage or a cut is a profile the game never wrote.
	const uint progressAt = 9;
	struct Case {
		const char *what;
		std::function<void(Bytes &)> damage;
	};
	const Case cases[] = {
		{ "progress 3", [](Bytes &b) { b[progressAt + 4] = 3; } },
		{ "progress 255", [](Bytes &b) { b[progressAt + kMysteryCount - 1] = 255; } },
		{ "a byte after the chain stage", [](Bytes &b) { b.push_back(0); } },
		{ "cut inside the chain stage", [](Bytes &b) { b.pop_back(); } },
	};
	for (const Case &c : cases) {
		Bytes bad = profile;
		c.damage(bad);
		Profile kept;
		kept.name = "kept";
		Common::MemoryReadStream in(bad.data(), bad.size());
		EXPECT_FALSE(readProfile(in, kept)) << c.what;
		EXPECT_EQ("kept", kept.name) << c.what;
	}
}

// A game data file that is damaged, or a required one that is missing, ends the start with an
// error that names it; the game does not go on without it.
TEST(ZubEngine, DamagedOrMissingDataFilesAreToldByName) {
	struct Case {
		const char *what;
		ZubEdition edition;
		const char *file;
		int damage; // 0 removed, 1 cut to 3 bytes, 2 the count at 4 set to 0xFFFF, 3 cut by 68 bytes,
		            // 4 the byte at 5 set to 55, 5 every byte 0, 6 every byte 0xFF
		const char *message;
	};
	const Case cases[] = {
		{ "a picture count past the file", kEditionFirstDosCD, "PICTURES.DBD", 2, "the game data file PICTURES.DBD is damaged" },
		{ "no animations", kEditionFirstDosCD, "ANIMS.DBD", 0, "the game data file ANIMS.DBD is missing" },
		{ "sites cut short", kEditionFirstDosCD, "SITES.DBD", 1, "the game data file SITES.DBD is damaged" },
		{ "no balloons", kEditionFirstDosCD, "BALLOONS.DBD", 0, "the game data file BALLOONS.DBD is missing" },
		{ "a font cut short", kEditionFirstDosCD, "MAIN.FNT", 1, "the game data file MAIN.FNT is damaged" },
		{ "a palette file of part of a palette", kEditionFirstDosCD, "PALETTES.PAL", 3, "the game data file PALETTES.PAL is damaged" },
		{ "no palettes", kEditionFirstDosCD, "PALETTES.PAL", 0, "the game data file PALETTES.PAL is missing" },
		{ "no palettes on the Mac", kEditionFirstMacCD, "PALETTES.PAL", 0, "the game data file PALETTES.PAL is missing" },
		{ "palettes all zeros", kEditionFirstDosCD, "PALETTES.PAL", 5, "the game data file PALETTES.PAL is damaged" },
		{ "palettes all 0xFF on the Mac", kEditionFirstMacCD, "PALETTES.PAL", 6, "the game data file PALETTES.PAL is damaged" },
		{ "a case file cut short", kEditionFirstDosCD, "CASE.DAT", 1, "the game data file CASE.DAT is damaged" },
		{ "a case number no profile records", kEditionFirstDosCD, "CASE.DAT", 4, "the game data file CASE.DAT is damaged" },
		{ "a Mac font cut short", kEditionFirstMacCD, "MAC.FNT", 1, "the game data file MAC.FNT is damaged" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		ZubGame g = ZubGame::standard(c.edition);
		g.caseFile = MysteryBuilder().build();
		g.file("MAC.FNT", g.font);
		ASSERT_TRUE(g.write(host, c.edition));
		const Common::String path = host.gameDir() + "/" + c.file;
		if (c.damage == 0) {
			ASSERT_EQ(0, remove(path.c_str()));
		} else {
			FILE *in = fopen(path.c_str(), "rb");
			ASSERT_TRUE(in);
			Bytes b(1 << 20);
			b.resize(fread(b.data(), 1, b.size(), in));
			fclose(in);
			if (c.damage == 1)
				b.resize(3);
			else if (c.damage == 2)
				WRITE_LE_UINT16(&b[4], 0xFFFF);
			else if (c.damage == 4)
				b[5] = 55;
			else if (c.damage == 5 || c.damage == 6)
				memset(b.data(), c.damage == 5 ? 0 : 0xFF, b.size());
			else
				b.resize(b.size() - 68);
			ASSERT_TRUE(host.writeGameFile(c.file, b.data(), b.size()));
		}
		ZubMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, &zubGameDescription(c.edition)->desc));
		ASSERT_TRUE(engine);
		const Common::Error result = host.runEngine(engine.get(), 200);
		EXPECT_EQ(Common::kReadingFailed, result.getCode());
		EXPECT_TRUE(result.getDesc().contains(c.message)) << result.getDesc().c_str();
	}
}

TEST(ZubFont, WrapsAtBlanksWithinTheWidth) {
	const ZUBFont f = tinyFont();
	struct Case {
		const char *text;
		int width;
		Common::StringArray lines;
	};
	const Case cases[] = {
		{ "aa bb cc", 100, { "aa bb cc" } },
		{ "aa bb cc", 20, { "aa bb", "cc" } },
		{ "aaaaaaaa b", 16, { "aaaaaaaa", "b" } },
		{ "one\ntwo", 100, { "one", "two" } },
		{ "", 100, {} },
	};
	for (const Case &c : cases) {
		const Common::Array<Common::String> lines = f.wrap(c.text, c.width);
		EXPECT_EQ(c.lines, Common::StringArray(lines.begin(), lines.end())) << c.text << " " << c.width;
	}
}

// A font of 4-pixel characters from `first` on, counting the widths it is asked for.
class CountingFont : public ZUBFont {
public:
	explicit CountingFont(byte first) {
		setGlyphs(5, first, Common::Array<byte>(127 - first, 4), Common::Array<uint16>((127 - first) * 5, 0x7));
	}
	int charWidth(byte c) const override {
		++asked;
		return ZUBFont::charWidth(c);
	}
	mutable uint64 asked = 0;
};

// However long a text, each of its characters is measured a few times, not once for every word
// before it on its line. A font without the blank (one from '!' on) gives blanks no width, so a
// text of words of characters it also lacks is one line that never fills.
TEST(ZubFont, ALongTextIsWrappedInOnePass) {
	struct Case {
		byte first;
		const char *word;
		int width;
		uint lines;
	};
	const Case cases[] = {
		{ '!', "\x01", 100, 1 },  // neither the words nor the blanks take width
		{ '!', "a", 100, 800 },   // 25 words of 4 pixels a line
		{ ' ', "aa", 20, 10000 }, // two words and their blank a line
	};
	for (const Case &c : cases) {
		std::string text;
		for (uint i = 0; i < 20000; i++)
			text += std::string(c.word) + " ";
		CountingFont f(c.first);
		const Common::Array<Common::String> lines = f.wrap(Common::String(text.c_str()), c.width);
		EXPECT_EQ(c.lines, lines.size()) << c.word;
		EXPECT_LE(f.asked, 3u * text.size()) << c.word;
	}
}

// A text drawn into a balloon is measured once to be wrapped and drawn only where it can show:
// of 10,000 lines (or one line of 20,000 words) on a 40 x 40 surface, the glyphs of the lines
// and words past its edges are not drawn one by one, and what shows is drawn as before.
TEST(ZubFont, ATextIsDrawnOnlyWhereItShows) {
	struct Case {
		const char *word;
		int width;
	};
	const Case cases[] = {
		{ "aa", 20 },       // two words a line
		{ "aa", 1 << 30 },  // one line
	};
	for (const Case &c : cases) {
		std::string text;
		for (uint i = 0; i < 20000; i++)
			text += std::string(c.word) + " ";
		const Common::String shown = "aa aa\naa aa\naa aa\naa aa\naa aa\naa aa\naa aa";
		CountingFont f(' ');
		Graphics::ManagedSurface all, few;
		all.create(40, 40);
		few.create(40, 40);
		f.drawWordWrapped(all, 1, 2, c.width, Common::String(text.c_str()), 9);
		EXPECT_LE(f.asked, text.size() + 100) << c.width;
		// The same pixels as the lines and words that reach into the surface alone.
		f.drawWordWrapped(few, 1, 2, c.width, c.width == 20 ? shown : Common::String("aa aa aa aa aa"), 9);
		EXPECT_EQ(0, memcmp(all.getPixels(), few.getPixels(), 40 * 40)) << c.width;
	}
}

TEST(ZubProfiles, SaveListAndLoadKeepOneSlotPerName) {
	ZubRig rig(kEditionFirstDosCD);
	FixtureEngine &e = rig.engine();
	e.progress[3] = 2;
	e.chainStage = 4;
	ASSERT_EQ(Common::kNoError, e.saveProfile("Ann").getCode());
	e.progress[3] = 1;
	ASSERT_EQ(Common::kNoError, e.saveProfile("Bob").getCode());
	ASSERT_EQ(Common::kNoError, e.saveProfile("Ann").getCode());
	const Common::Array<ProfilePickerEntry> rows = e.listProfiles();
	ASSERT_EQ(2u, rows.size());
	EXPECT_EQ("Ann", rows[0].description);
	EXPECT_EQ(1, rows[0].slot);
	EXPECT_EQ("Bob", rows[1].description);
	e.progress[3] = 0;
	ASSERT_TRUE(e.loadProfile(1));
	EXPECT_EQ(1, e.progress[3]);
	EXPECT_EQ(4, e.chainStage);
	EXPECT_EQ("Ann", e.playerName);
	EXPECT_FALSE(e.loadProfile(7));
	EXPECT_NE(Common::kNoError, e.saveProfile(Common::String('x', 65)).getCode());
}

namespace {

// A profile as the game writes it: the name, 55 progress bytes, the chain stage.
Bytes profileBytes(const Common::String &name, uint number, byte solved, uint16 stage) {
	Bytes b = { 'Z', 'U', 'B', 'P', 1, (byte)name.size() };
	b.insert(b.end(), name.c_str(), name.c_str() + name.size());
	Bytes progress(kMysteryCount, 0);
	progress[number] = solved;
	b.insert(b.end(), progress.begin(), progress.end());
	b.push_back((byte)(stage & 0xFF));
	b.push_back((byte)(stage >> 8));
	return b;
}

void writeSave(const Common::String &name, const Bytes &bytes) {
	Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving(name, false));
	ASSERT_TRUE(out);
	out->write(bytes.data(), bytes.size());
	out->finalize();
}

Bytes readSave(const Common::String &name) {
	Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading(name));
	if (!in)
		return Bytes();
	Bytes b((size_t)in->size());
	in->read(b.data(), b.size());
	return b;
}

} // End of anonymous namespace

// A new player's profile goes to the first slot at whose name nothing lies: a folder, a link to
// itself or one to a device in the save folder under a slot's name are passed over and left as
// they are, and the profile written after them reads back.
TEST(ZubProfiles, ANewProfileTakesASlotNothingElseHolds) {
	ZubRig rig(kEditionFirstDosCD);
	FixtureEngine &e = rig.engine();
	const Common::String folder = rig.host().saveDir() + "/";
	ASSERT_EQ(0, mkdir((folder + e.getSaveStateName(1)).c_str(), 0755));
	ASSERT_EQ(0, symlink(e.getSaveStateName(2).c_str(), (folder + e.getSaveStateName(2)).c_str()));
	ASSERT_EQ(0, symlink("/dev/full", (folder + e.getSaveStateName(3)).c_str()));
	e.progress[3] = 2;
	e.chainStage = 4;
	const Common::Error saved = e.saveProfile("Ann");
	ASSERT_EQ(Common::kNoError, saved.getCode()) << saved.getDesc().c_str();
	const Common::Array<ProfilePickerEntry> rows = e.listProfiles();
	ASSERT_EQ(1u, rows.size());
	EXPECT_EQ(4, rows[0].slot);
	e.progress[3] = 0;
	ASSERT_TRUE(e.loadProfile(4));
	EXPECT_EQ(2, e.progress[3]);
	struct stat st;
	ASSERT_EQ(0, lstat((folder + e.getSaveStateName(1)).c_str(), &st));
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	for (int slot : { 2, 3 }) {
		ASSERT_EQ(0, lstat((folder + e.getSaveStateName(slot)).c_str(), &st)) << slot;
		EXPECT_TRUE(S_ISLNK(st.st_mode)) << slot;
	}
}

// Another run of the game makes a profile in the slot this run found free for its new player,
// just after it looked: each profile is kept, this one in the next free slot, and no file is
// left beside them.
TEST(ZubProfiles, ANewProfileKeepsTheOneAnotherRunMadeInItsSlot) {
	ZubRig rig(kEditionFirstDosCD);
	FixtureEngine &e = rig.engine();
	const Bytes bob = profileBytes("Bob", 3, 1, 4);
	Testing::OtherRunSaves *saves =
		new Testing::OtherRunSaves(rig.host().saveDir(), e.getSaveStateName(1), Common::String((const char *)bob.data(), bob.size()),
		                           Testing::OtherRunSaves::kAfterFindingItFree);
	rig.host().system().setSaveFileManager(saves);
	e.progress[3] = 2;
	const Common::Error saved = e.saveProfile("Ann");
	ASSERT_EQ(Common::kNoError, saved.getCode()) << saved.getDesc().c_str();
	ASSERT_TRUE(saves->arrived());
	const Common::Array<ProfilePickerEntry> rows = e.listProfiles();
	ASSERT_EQ(2u, rows.size());
	EXPECT_EQ("Bob", rows[0].description);
	EXPECT_EQ(1, rows[0].slot);
	EXPECT_EQ("Ann", rows[1].description);
	EXPECT_EQ(2, rows[1].slot);
	EXPECT_EQ(saves->listSavefiles("*"), Common::StringArray({ e.getSaveStateName(1), e.getSaveStateName(2) }));
}

// The profile list, the check for damaged profiles and a load read only the first bytes of each
// profile slot, however large its file: a large file that is no profile, and one that starts as
// a profile and goes on, are profiles that do not read, beside one that does.
// In a save folder that is a file a new profile is refused naming the first slot's file, not as
// though every slot were taken.
TEST(ZubProfiles, ASaveFolderThatIsAFileIsToldByTheSlotsFile) {
	ZubRig rig(kEditionFirstDosCD);
	FixtureEngine &e = rig.engine();
	const Common::String folder = rig.host().saveDir();
	ASSERT_EQ(0, rmdir(folder.c_str()));
	FILE *f = fopen(folder.c_str(), "wb");
	ASSERT_NE(nullptr, f);
	fclose(f);
	const Common::Error saved = e.saveProfile("Ann");
	EXPECT_NE(Common::kNoError, saved.getCode());
	EXPECT_TRUE(saved.getDesc().contains(e.getSaveStateName(1))) << saved.getDesc().c_str();
}

TEST(ZubProfiles, LargeFilesAreToldFromTheirStart) {
	if (!Testing::HeapPeak::available())
		GTEST_SKIP() << "heap counts need the sanitizer build";
	ZubRig rig(kEditionFirstDosCD);
	FixtureEngine &e = rig.engine();
	const uint32 kLarge = 48 * 1024 * 1024;
	writeSave(e.getSaveStateName(1), profileBytes("Ann", 3, 1, 4));
	writeSave(e.getSaveStateName(2), Bytes(kLarge, 0x5A));
	Bytes longer = profileBytes("Bob", 3, 1, 4);
	longer.resize(kLarge, 0);
	writeSave(e.getSaveStateName(3), longer);
	longer.clear();

	Common::Array<ProfilePickerEntry> rows;
	size_t peak = Testing::heapPeakOf([&] { rows = e.listProfiles(); });
	EXPECT_LT(peak, 1024u * 1024);
	ASSERT_EQ(1u, rows.size());
	EXPECT_EQ("Ann", rows[0].description);
	EXPECT_EQ(1, rows[0].slot);
	Common::StringArray damaged;
	peak = Testing::heapPeakOf([&] { damaged = e.damagedProfileFiles(); });
	EXPECT_LT(peak, 1024u * 1024);
	EXPECT_EQ(Common::StringArray({ e.getSaveStateName(2), e.getSaveStateName(3) }), damaged);
	for (int slot : { 2, 3 }) {
		bool loaded = true;
		peak = Testing::heapPeakOf([&] { loaded = e.loadProfile(slot); });
		EXPECT_FALSE(loaded) << slot;
		EXPECT_LT(peak, 1024u * 1024) << slot;
	}
	ASSERT_TRUE(e.loadProfile(1));
	EXPECT_EQ("Ann", e.playerName);
	EXPECT_EQ(1, e.progress[3]);
}

// At start the player's profile is read: the cases solved before stay solved, and the profile
// saved after the next solve keeps them. Another player's profile, or one that does not read,
// is left alone; the player is told of one that does not read, by its file's name.
TEST(ZubProfiles, TheStartReadsThePlayersProfileAndASolveKeepsIt) {
	struct Case {
		const char *what;
		Bytes slot1, slot2; // slot 2 empty: no file
		byte case10; // after the start
		int savedSlot; // where the solve is saved
		bool told; // the player is told that slot 1's profile does not read
	};
	Bytes damaged = profileBytes("Player", 10, 2, 1);
	damaged.resize(20);
	const Case cases[] = {
		{ "the player's own profile", profileBytes("Player", 10, 2, 1), Bytes(), 2, 1, false },
		{ "a profile cut short", damaged, Bytes(), 0, 2, true },
		{ "another player's profile", profileBytes("Ann", 10, 2, 1), Bytes(), 0, 2, false },
		{ "a profile with a progress byte the game never writes", profileBytes("Player", 10, 3, 1), Bytes(), 0, 2, true },
		// Of two profiles under the player's name the first is read and written.
		{ "two profiles of the player", profileBytes("Player", 10, 2, 1), profileBytes("Player", 20, 1, 4), 2, 1, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		ZubGame g = ZubGame::standard(kEditionFirstDosCD);
		ASSERT_TRUE(g.write(host, kEditionFirstDosCD));
		ZubMetaEngine meta;
		Common::ScopedPtr<ZUBEngine> e(static_cast<ZUBEngine *>(host.createEngine(meta, &zubGameDescription(kEditionFirstDosCD)->desc)));
		ASSERT_TRUE(e);
		writeSave(e->getSaveStateName(1), c.slot1);
		if (!c.slot2.empty())
			writeSave(e->getSaveStateName(2), c.slot2);
		const Common::U32String messageBefore = GUI::MessageDialog::lastMessage();
		{
			Testing::WarningLog warnings("ZUB: damaged");
			ASSERT_EQ(Common::kNoError, e->startUp().getCode());
			EXPECT_EQ(c.told ? 1u : 0u, warnings.messages.size());
		}
		const Common::String message(GUI::MessageDialog::lastMessage());
		if (c.told) {
			EXPECT_TRUE(message.contains(e->getSaveStateName(1))) << message.c_str();
		} else {
			EXPECT_EQ(messageBefore, GUI::MessageDialog::lastMessage());
		}
		EXPECT_EQ(c.case10, e->progress[10]);
		// A solve of case 3 saves the profile.
		e->progress[3] = 1;
		ASSERT_EQ(Common::kNoError, e->saveProfile(e->playerName).getCode());
		const Bytes saved = readSave(e->getSaveStateName(c.savedSlot));
		ASSERT_EQ(profileBytes("Player", 3, 1, 0).size(), saved.size());
		EXPECT_EQ(1, saved[12 + 3]);
		EXPECT_EQ(c.case10, saved[12 + 10]);
		if (c.savedSlot != 1) {
			EXPECT_EQ(c.slot1, readSave(e->getSaveStateName(1)));
		}
		if (!c.slot2.empty()) {
			EXPECT_EQ(c.slot2, readSave(e->getSaveStateName(2)));
		}
	}
}

// The host's menu cannot save or load (the profile keeps the progress) and says why.
TEST(ZubProfiles, TheMenuSaysWhyItNeitherSavesNorLoads) {
	ZubRig rig(kEditionFirstDosCD);
	Common::U32String save, load;
	EXPECT_FALSE(rig.engine().canSaveGameStateCurrently(&save));
	EXPECT_FALSE(rig.engine().canLoadGameStateCurrently(&load));
	EXPECT_FALSE(save.empty());
	EXPECT_FALSE(load.empty());
}

TEST(ZubHelpers, SlotsRectanglesAndDialogRecords) {
	const Common::Array<Common::Rect> rects = { Common::Rect(0, 0, 10, 10), Common::Rect(), Common::Rect(20, 0, 30, 10),
	                                            Common::Rect() };
	struct Case {
		int from, step, expected;
	};
	const Case cases[] = { { 0, 1, 2 }, { 2, 1, 0 }, { 0, -1, 2 }, { 2, -1, 0 }, { 1, 1, 2 }, { 3, -1, 2 } };
	for (const Case &c : cases)
		EXPECT_EQ(c.expected, nextLiveSlot(rects, c.from, c.step)) << c.from << " " << c.step;
	const Common::Array<Common::Rect> none = { Common::Rect(), Common::Rect() };
	EXPECT_EQ(1, nextLiveSlot(none, 1, 1));
	EXPECT_EQ(0, nextLiveSlot(Common::Array<Common::Rect>(), 3, 1));
	EXPECT_TRUE(rectListContains(rects, 25, 5));
	EXPECT_FALSE(rectListContains(rects, 15, 5));
	EXPECT_FALSE(rectListContains(rects, 10, 5));

	for (bool mac : { false, true }) {
		const uint fixed = mac ? 14 : 11;
		Bytes recs;
		for (int k = 0; k < 2; k++) {
			recs.resize(recs.size() + fixed, 1);
			recs.push_back('t');
			recs.push_back(0);
		}
		const byte *end = recs.data() + recs.size();
		EXPECT_EQ(recs.data() + fixed + 2, advanceFloppyDialogRecords(recs.data(), 1, end, mac));
		EXPECT_EQ(end, advanceFloppyDialogRecords(recs.data(), 2, end, mac));
		EXPECT_EQ(recs.data(), advanceFloppyDialogRecords(recs.data(), 0, end, mac));
		EXPECT_EQ(nullptr, advanceFloppyDialogRecords(recs.data(), 3, end, mac));
		EXPECT_EQ(nullptr, advanceFloppyDialogRecords(recs.data(), 2, end - 1, mac)); // no terminator
	}
}

TEST(ZubHelpers, RestoredContentHelpers) {
	EXPECT_EQ(Common::Point(33, 1), scrapbookExtraPosition(33, 1, false));
	EXPECT_EQ(Common::Point((int16)((320 * 104857) >> 16), (int16)((200 * 125829) >> 16)), scrapbookExtraPosition(320, 200, true));
	EXPECT_EQ(Common::Point(52, 1), scrapbookExtraPosition(33, 1, true));
	for (uint n : { 0u, 25u, 54u })
		EXPECT_FALSE(restoredContentVoiceAppliesTo(n)) << n;
	for (uint n : { 1u, 24u })
		EXPECT_TRUE(restoredContentVoiceAppliesTo(n)) << n;

	const char text[] = "hello";
	Common::MemoryReadStream s((const byte *)text, 5);
	Common::String out = "x";
	EXPECT_TRUE(readScrapbookExtraText(s, 0, out));
	EXPECT_EQ("", out);
	EXPECT_TRUE(readScrapbookExtraText(s, 3, out));
	EXPECT_EQ("hel", out);
	EXPECT_FALSE(readScrapbookExtraText(s, 3, out));
}

TEST(ZubHelpers, MacKeyNavigationAndPaletteCycle) {
	ZubRig rig(kEditionFirstMacCD);
	FixtureEngine &e = rig.engine();
	const Common::Array<Common::Rect> rects = { Common::Rect(10, 10, 30, 30), Common::Rect(),
	                                            Common::Rect(100, 50, 120, 90) };
	g_system->warpMouse(0, 0);
	Common::Event drain;
	while (e.getEventManager()->pollEvent(drain)) {
	}
	struct Step {
		Common::KeyCode key;
		byte flags;
		Common::EventType becomes;
		int x, y;
	};
	const Step steps[] = {
		{ Common::KEYCODE_TAB, 0, Common::EVENT_MOUSEMOVE, 20, 20 },
		{ Common::KEYCODE_TAB, 0, Common::EVENT_MOUSEMOVE, 110, 70 },
		{ Common::KEYCODE_TAB, Common::KBD_SHIFT, Common::EVENT_MOUSEMOVE, 20, 20 },
		{ Common::KEYCODE_RETURN, 0, Common::EVENT_LBUTTONDOWN, 20, 20 },
		{ Common::KEYCODE_KP_ENTER, 0, Common::EVENT_LBUTTONDOWN, 20, 20 },
		{ Common::KEYCODE_a, 0, Common::EVENT_KEYDOWN, 0, 0 },
	};
	for (const Step &s : steps) {
		Common::Event ev(Common::EVENT_KEYDOWN);
		ev.kbd.keycode = s.key;
		ev.kbd.flags = s.flags;
		EXPECT_FALSE(handleMacLennoKey(e, ev, rects, false));
		EXPECT_EQ(s.becomes, ev.type) << s.key;
		if (s.becomes != Common::EVENT_KEYDOWN) {
			EXPECT_EQ(Common::Point((int16)s.x, (int16)s.y), ev.mouse) << s.key;
		}
		while (e.getEventManager()->pollEvent(drain)) {
		}
	}
	Common::Event tab(Common::EVENT_KEYDOWN);
	tab.kbd.keycode = Common::KEYCODE_TAB;
	EXPECT_TRUE(handleMacLennoKey(e, tab, Common::Array<Common::Rect>(), false));

	byte before[15], after[15];
	g_system->getPaletteManager()->grabPalette(before, 239, 5);
	cycleLennoPalette(true);
	g_system->getPaletteManager()->grabPalette(after, 239, 5);
	EXPECT_EQ(0, memcmp(after, before + 12, 3));
	EXPECT_EQ(0, memcmp(after + 3, before, 12));
}

} // End of anonymous namespace

// A site palette or a still picture that the game's files do not hold leaves the screen as it
// is, and the file that lacks it is told once, by its name.
TEST(ZubEngine, PaletteOrPictureTheFilesLack) {
	ZubGame g = ZubGame::standard(kEditionFirstDosCD);
	g.palettes = paletteBytes(3);
	ZubRig rig(kEditionFirstDosCD, g);
	FixtureEngine &e = rig.engine();
	const uint pictures = g.art.pictures.size();
	{
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		EXPECT_FALSE(e.setSitePalette(3));
		EXPECT_FALSE(e.setSitePalette(6));
		EXPECT_TRUE(e.setSitePalette(2));
		EXPECT_EQ(Common::StringArray({ "PALETTES.PAL: palette 3 is not among its 3" }), warnings.messages);
	}
	{
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		e.showStillPicture(pictures + 1, 0, 0, false, true);
		e.showStillPicture(pictures + 1, 0, 0, false, true);
		e.showStillPicture(1, 3, 0, false, true);
		EXPECT_EQ(Common::StringArray({ Common::String::format("PICTURES.DBD: picture %u is not among its %u", pictures + 1, pictures),
		                                "PALETTES.PAL: palette 3 is not among its 3" }),
		          warnings.messages);
	}
}
