// Zimm's gift-shuffle game in both editions, entered through the booth's door on a synthetic
// booth game, and its rules on a loaded level.

#include <string.h>

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/textconsole.h"

#include "fixtures/booth_cdi.h"
#include "fixtures/booth_level.h"
#include "fixtures/quon_fixture.h"
#include "fixtures/zimm_level.h"
#include "quon/cdi/devices.h"
#include "quon/festrel/booths/zimm_layout.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;
using Festrel::FestrelEngine;

namespace {

typedef FestrelEngine::ZimmState ZimmState;

// The size of a stored record, or -1.
int recordSize(FestrelEngine &e, const char *name) {
	Common::String stored(name);
	if (stored.size() % 2 == 0)
		stored += " ";
	int32 offset;
	return e._vramBlock && e.findRecord(stored, offset) ? e.dataSize(offset) : -1;
}

// What the game shows while it runs: the screens as they change, the board at each entry into
// the game, and the records as last seen.
struct ZimmWatch {
	FestrelEngine *engine = nullptr;
	struct Screen {
		int16 booth, previous;
	};
	Common::Array<Screen> screens;
	Common::Array<ZimmState> entries;
	bool inGame = false;
	int zimmSize = -1, globalSize = -1;
	byte zimm[ZimmState::kRecordSize] = {};
	int16 global[30] = {};

	static void hook(Backends::HeadlessSystem &, void *refCon) {
		ZimmWatch *w = (ZimmWatch *)refCon;
		FestrelEngine &e = *w->engine;
		const Screen now = { e._currentBooth, e._previousShow };
		if (now.booth && (w->screens.empty() || w->screens.back().booth != now.booth ||
		                  w->screens.back().previous != now.previous))
			w->screens.push_back(now);
		const bool inGame = e._zimmLevelRecord != nullptr;
		if (inGame && !w->inGame)
			w->entries.push_back(e._zimmState);
		w->inGame = inGame;
		w->zimmSize = recordSize(e, "Zimm");
		w->globalSize = recordSize(e, "ZimmGlobal");
		byte buffer[FestrelEngine::kStoreSize];
		if (w->zimmSize == (int)ZimmState::kRecordSize && e.vLoad(buffer, "Zimm"))
			memcpy(w->zimm, buffer, sizeof(w->zimm));
		if (w->globalSize == (int)sizeof(w->global) && e.vLoad(buffer, "ZimmGlobal"))
			memcpy(w->global, buffer, sizeof(w->global));
	}
	// A word of the "Zimm" record at a byte offset.
	int16 zimmWord(int offset) const { return (int16)READ_BE_UINT16(zimm + offset); }
};

// A move to a point at ms and a click on it later (the CD-i pointer is read once a field, so
// its clicks wait longer).
Common::String clickAt(uint32 ms, const HotSpotPoint &p, uint32 after = 50) {
	return Common::String::format("%u move %d %d\n%u click %d %d\n", ms, p.x, p.y, ms + after, p.x, p.y);
}

// Clicks on slots in turn, gap ms apart from ms on.
Common::String clickSlots(uint32 ms, const ZimmGamePC &zimm, const Common::Array<int> &slots, uint32 gap = 200,
                          uint32 after = 50) {
	Common::String out;
	for (uint i = 0; i < slots.size(); i++)
		out += clickAt(ms + gap * i, zimm.centre(slots[i]), after);
	return out;
}

// Pairs of clicks that find both pairs of four gifts whatever the deal.
const Common::Array<int> kAllPairs = { 0, 1, 2, 3, 0, 2, 1, 3, 0, 3, 1, 2 };

// Opening the door of Zimm's booth (the game starts once the booth's two-second timer ran).
Common::String toTheDoor() {
	return clickAt(1000, kEntranceRight) + clickAt(1600, kBoothDoor);
}

void runZimm(QuonRig &rig, const Common::String &script, ZimmWatch &watch, const ZimmGamePC &zimm = ZimmGamePC()) {
	BoothGamePC().write(rig.host());
	zimm.write(rig.host());
	ASSERT_TRUE(rig.host().loadEventScript(script));
	rig.host().system().setKeepAllFrames(false);
	ConfMan.setBool("extended_viewport", true);
	watch.engine = &rig.festrel();
	rig.host().system().setFrameHook(&ZimmWatch::hook, &watch);
	EXPECT_EQ(rig.run([](FestrelEngine &engine) { engine.gameMain(); }).getCode(), Common::kNoError);
	rig.host().system().setFrameHook(nullptr, nullptr);
}

// Entrance, the booth, its game won (the letter show leads back to the booth).
void expectWonAndBackInTheBooth(const ZimmWatch &watch) {
	const int16 expected[][2] = { { 9, 0 }, { 3, 9 }, { 3, 16 } };
	ASSERT_EQ(watch.screens.size(), 3u);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(watch.screens[i].booth, expected[i][0]) << i;
		EXPECT_EQ(watch.screens[i].previous, expected[i][1]) << i;
	}
}

// Byte offsets in the "Zimm" record.
enum { kRecLevel = 0, kRecCounters = 2, kRecNewLevel = 22, kRecPictures = 24, kRecRemoved = 72, kRecRemaining = 120,
	   kRecFirstActive = 122, kRecFirstPick = 126 };

TEST(QuonZimmPC, WonThroughTheDoorAndTheLetterLeadsBack) {
	QuonRig rig(kEditionFestrelPC);
	ZimmWatch watch;
	const ZimmGamePC zimm;
	runZimm(rig, toTheDoor() + clickSlots(4200, zimm, kAllPairs) + "9000 quit\n", watch, zimm);
	expectWonAndBackInTheBooth(watch);
	ASSERT_EQ(watch.entries.size(), 1u);
	// A first visit deals level 1 with the first variant of its order: each picture twice.
	const ZimmState &dealt = watch.entries[0];
	EXPECT_EQ(dealt.level, 1);
	EXPECT_EQ(dealt.variantCounters[0], 0);
	EXPECT_EQ(dealt.remaining, 4);
	const int16 first = (int16)((watch.global[0] + 2) << 8 | 2);
	int seen[2] = {};
	for (int i = 0; i < 4; i++) {
		ASSERT_GE(dealt.giftPictures[i], first) << i;
		ASSERT_LE(dealt.giftPictures[i], first + 1) << i;
		seen[dealt.giftPictures[i] - first]++;
	}
	EXPECT_EQ(seen[0], 2);
	EXPECT_EQ(seen[1], 2);
	for (int i = 4; i < 24; i++)
		EXPECT_EQ(dealt.giftPictures[i], 0) << i;

	// The records: 134 and 60 bytes; the next visit deals level 2.
	EXPECT_EQ(watch.zimmSize, 134);
	EXPECT_EQ(watch.globalSize, 60);
	EXPECT_EQ(watch.zimmWord(kRecLevel), 2);
	EXPECT_EQ(watch.zimmWord(kRecNewLevel), 1);
	EXPECT_EQ(watch.zimmWord(kRecRemaining), 0);
	EXPECT_EQ(watch.zimmWord(kRecCounters), 0);
	EXPECT_EQ(watch.zimmWord(kRecCounters + 2), -1);
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(watch.zimmWord(kRecRemoved + 2 * i), 1) << i;
	for (int row = 0; row < 10; row++) {
		int mask = 0;
		for (int k = 0; k < 3; k++)
			mask |= 1 << watch.global[row * 3 + k];
		EXPECT_EQ(mask, 7) << "row " << row << " is an order of the three variants";
	}
}

// Leaving by the button with a gift picked, then coming back, shows the same board with the
// same pick; a quit during play ends the show (and the game) and still writes the records.
TEST(QuonZimmPC, LeaveResumesAndQuitEnds) {
	const ZimmGamePC zimm;
	const struct Case {
		const char *name;
		Common::String script;
		size_t entries;
		bool quitEarly;
	} cases[] = {
		{ "leave and come back",
		  toTheDoor() + clickSlots(4200, zimm, { 0 }) + clickAt(4600, ZimmGamePC::kLeave) +
		      clickAt(5400, kBoothDoor) + "9000 quit\n",
		  2, false },
		{ "quit during play", toTheDoor() + clickSlots(4200, zimm, { 0 }) + "4800 quit\n", 1, true },
	};
	for (const Case &c : cases) {
		QuonRig rig(kEditionFestrelPC);
		ZimmWatch watch;
		runZimm(rig, c.script, watch, zimm);
		if (c.quitEarly) {
			EXPECT_LT(rig.host().millis(), 6000u) << c.name;
		}
		ASSERT_EQ(watch.entries.size(), c.entries) << c.name;
		EXPECT_EQ(watch.zimmSize, 134) << c.name;
		EXPECT_EQ(watch.zimmWord(kRecNewLevel), 0) << c.name;
		EXPECT_EQ(watch.zimmWord(kRecRemaining), 4) << c.name;
		EXPECT_EQ(watch.zimmWord(kRecFirstActive), 1) << c.name;
		EXPECT_EQ(watch.zimmWord(kRecFirstPick), 0) << c.name;
		for (int i = 0; i < 4; i++)
			EXPECT_EQ(watch.zimmWord(kRecPictures + 2 * i), watch.entries[0].giftPictures[i]) << c.name << i;
		if (c.entries == 2) {
			const ZimmState &back = watch.entries[1];
			EXPECT_EQ(back.firstPickActive, 1) << c.name;
			EXPECT_EQ(back.firstPick, 0) << c.name;
			EXPECT_EQ(memcmp(back.giftPictures, watch.entries[0].giftPictures, sizeof(back.giftPictures)), 0)
				<< c.name;
			EXPECT_EQ(watch.screens[2].booth, 3) << c.name;
			EXPECT_EQ(watch.screens[2].previous, 10) << c.name;
		}
	}
}

// The CD-i edition: the same level in the booths archive, played by host mouse events that the
// pointer device turns into controller moves and presses.
Common::String cdiClickAt(uint32 ms, const HotSpotPoint &p) {
	return clickAt(ms, p, 100);
}

Common::String cdiClickSlots(uint32 ms, const ZimmGamePC &zimm, const Common::Array<int> &slots) {
	return clickSlots(ms, zimm, slots, 300, 100);
}

// The entrance's right arrow, then the door of Zimm's booth; the game runs from about 3 s on.
Common::String toTheDoorCDi() {
	return cdiClickAt(1500, kCDiEntranceRight) + cdiClickAt(2200, kCDiBoothDoor);
}

Common::StringArray runZimmCDi(QuonRig &rig, const Common::String &script, ZimmWatch &watch,
                               const ZimmGameCDi &zimm = ZimmGameCDi()) {
	zimm.write(rig.host());
	EXPECT_TRUE(rig.host().loadEventScript(script));
	rig.host().system().setKeepAllFrames(false);
	watch.engine = &rig.festrel();
	rig.host().system().setFrameHook(&ZimmWatch::hook, &watch);
	Testing::WarningLog log("FestrelEngine::");
	EXPECT_EQ(rig.run([](FestrelEngine &engine) { engine.gameMain(); }).getCode(), Common::kNoError);
	rig.host().system().setFrameHook(nullptr, nullptr);
	return log.messages;
}

// Won through the door by clicks on every pair (16: the letter leads back to the booth); the
// records hold the progress as big-endian words whatever the host's order.
TEST(QuonZimmCDi, WonThroughTheDoor) {
	const ZimmGameCDi zimm;
	QuonRig rig(kEditionFestrelCDi);
	ZimmWatch watch;
	const Common::StringArray warnings =
	    runZimmCDi(rig, toTheDoorCDi() + cdiClickSlots(5000, zimm, kAllPairs) + "9200 quit\n", watch, zimm);
	EXPECT_TRUE(warnings.empty()) << warnings[0].c_str();
	expectWonAndBackInTheBooth(watch);
	ASSERT_EQ(watch.entries.size(), 1u);
	// The board was dealt from the level's variant groups in the booths archive.
	const int16 first = (int16)((ZimmGameCDi::kFirstGroup + 1 + watch.global[0]) << 8 | 2);
	for (int i = 0; i < 4; i++) {
		EXPECT_GE(watch.entries[0].giftPictures[i], first) << i;
		EXPECT_LE(watch.entries[0].giftPictures[i], first + 1) << i;
	}
	EXPECT_EQ(watch.zimmSize, 134);
	EXPECT_EQ(watch.globalSize, 60);
	EXPECT_EQ(watch.zimmWord(kRecLevel), 2);
	EXPECT_EQ(watch.zimmWord(kRecNewLevel), 1);
	EXPECT_EQ(watch.zimmWord(kRecRemaining), 0);
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(watch.zimmWord(kRecRemoved + 2 * i), 1) << i;
}

// The CD-i booth game's archives open, with the disc stream, for running the game directly.
typedef std::function<void()> FrameWatch;

void watchFrame(Backends::HeadlessSystem &, void *refCon) {
	(*(FrameWatch *)refCon)();
}

void inZimmCDi(const ZimmGameCDi &zimm, const Common::String &script,
               const std::function<void(FestrelEngine &)> &body, FrameWatch watch = FrameWatch()) {
	QuonRig rig(kEditionFestrelCDi);
	zimm.write(rig.host());
	ASSERT_TRUE(rig.host().loadEventScript(script));
	rig.host().system().setKeepAllFrames(false);
	if (watch)
		rig.host().system().setFrameHook(watchFrame, &watch);
	bool ran = false;
	rig.run([&](FestrelEngine &e) {
		ASSERT_TRUE(e.allocResourceIndex());
		ASSERT_TRUE(e.initQUON());
		e.initCallbacksCDi();
		ASSERT_TRUE(e.initVRam(FestrelEngine::kStoreSize));
		ASSERT_TRUE(e.openQUONLib(&e._mainLib, &e._cdiCallbacks[0], "zq10.qnb"));
		ASSERT_TRUE(e.getQUONGroup(e._mainLib, 0, 1));
		ASSERT_NE(e.dsInit(2, 1, 1), -1);
		// The pointer follows the host mouse while the cursor shows.
		ASSERT_TRUE(e.getQUONGroup(e._mainLib, 0x100, 1));
		e.setUpCursor(e.memberAddr(e._mainLib, 0x100), e.viewPortAt(0), 1);
		ran = true;
		body(e);
	});
	rig.host().system().setFrameHook(nullptr, nullptr);
	EXPECT_TRUE(ran);
}

// The "Zimm" record as the store holds it.
ZimmState storedZimm(FestrelEngine &e) {
	byte record[FestrelEngine::kStoreSize] = {};
	EXPECT_TRUE(e.vLoad(record, "Zimm"));
	ZimmState s;
	s.read(record);
	return s;
}

// Left by the button with a gift picked (3, the booth) and entered again: the same board with
// the same pick; a quit during play ends the show with 0 and still writes the records.
TEST(QuonZimmCDi, LeaveResumesAndQuitEnds) {
	const ZimmGameCDi zimm;
	const struct Case {
		const char *name;
		Common::String script;
		int16 results[2];
	} cases[] = {
		{ "leave and come back",
		  cdiClickAt(800, zimm.centre(0)) + cdiClickAt(1400, ZimmGamePC::kLeave) + "3000 quit\n", { 3, 0 } },
		{ "quit during play", cdiClickAt(800, zimm.centre(0)) + "1400 quit\n", { 0, -1 } },
	};
	for (const Case &c : cases) {
		inZimmCDi(zimm, c.script, [&](FestrelEngine &e) {
			Testing::WarningLog log("FestrelEngine::");
			ZimmState boards[2];
			for (int visit = 0; visit < 2 && c.results[visit] >= 0; visit++) {
				EXPECT_EQ(e.zimmGame(0), c.results[visit]) << c.name << visit;
				boards[visit] = storedZimm(e);
				EXPECT_EQ(e._zimmLevelRecord, nullptr) << c.name;
			}
			EXPECT_TRUE(log.messages.empty()) << c.name << ": " << log.messages[0].c_str();
			for (const ZimmState &s : boards) {
				if (!s.level)
					continue;
				EXPECT_EQ(s.level, 1) << c.name;
				EXPECT_EQ(s.newLevel, 0) << c.name;
				EXPECT_EQ(s.remaining, 4) << c.name;
				EXPECT_EQ(s.firstPickActive, 1) << c.name;
				EXPECT_EQ(s.firstPick, 0) << c.name;
				EXPECT_EQ(memcmp(s.giftPictures, boards[0].giftPictures, sizeof(s.giftPictures)), 0) << c.name;
			}
			int16 order[30];
			byte global[FestrelEngine::kStoreSize];
			ASSERT_TRUE(e.vLoad(global, "ZimmGlobal")) << c.name;
			memcpy(order, global, sizeof(order));
			EXPECT_EQ(boards[0].giftPictures[0] >> 8, ZimmGameCDi::kFirstGroup + 1 + order[0]) << c.name;
		});
	}
}

// Loading the level turns its times from ticks into fields at the display's rate: only the
// intervals in use (N / 2 - 1 of them), the blink period and the time behind the leave button's
// colours; the shuffle interval then counts down in fields.
TEST(QuonZimmCDi, TimesBecomeFieldsAtTheDisplayRate) {
	ZimmGameCDi zimm;
	zimm.interval = 30;
	const struct Case {
		bool pal;
		int16 firstInterval, blink, time;
	} cases[] = { { true, 25, 16, 50 }, { false, 30, 20, 60 } };
	for (const Case &c : cases) {
		inZimmCDi(zimm, "", [&](FestrelEngine &e) {
			e._palMode = c.pal;
			e._zimmState.level = 1;
			e._zimmState.variantCounters[0] = 0;
			for (auto &row : e._zimmVariantOrder)
				row[0] = 0, row[1] = 1, row[2] = 2;
			ASSERT_TRUE(e.loadZimmResources());
			const byte *record = e._zimmLevelRecord;
			EXPECT_EQ((int16)READ_UINT16(record + 108), c.firstInterval) << c.pal;
			EXPECT_EQ((int16)READ_UINT16(record + 110), 30) << c.pal << " an interval not in use";
			EXPECT_EQ((int16)READ_UINT16(record + 146), c.blink) << c.pal;
			EXPECT_EQ((int16)READ_UINT16(record + 164), c.time) << c.pal;
			e._zimmShuffleIndex = 0;
			e.startZimmShuffleTimer();
			EXPECT_EQ(e._curIntState->count, c.firstInterval) << c.pal;
			e.unloadZimmResources();
		});
	}
}

// A level whose groups the booths archive lacks is not loaded, and the warning names the archive
// it was looked for in.
TEST(QuonZimmCDi, MissingGroupsNameTheirArchive) {
	const struct Case {
		int levelGroups;
		const char *warning;
	} cases[] = {
		{ 0, "zq10.qnb: FestrelEngine::loadZimmResources(): The gift group 6144 could not be loaded" },
		{ 1, "zq10.qnb: FestrelEngine::loadZimmResources(): The variant group 6400 could not be loaded" },
	};
	for (const Case &c : cases) {
		ZimmGameCDi zimm;
		zimm.levelGroups = c.levelGroups;
		inZimmCDi(zimm, "", [&](FestrelEngine &e) {
			Common::forgetFileWarnings();
			Testing::WarningLog log;
			e._zimmState.level = 1;
			e._zimmState.variantCounters[0] = 0;
			for (auto &row : e._zimmVariantOrder)
				row[0] = 0, row[1] = 1, row[2] = 2;
			EXPECT_FALSE(e.loadZimmResources()) << c.levelGroups;
			ASSERT_FALSE(log.messages.empty()) << c.levelGroups;
			EXPECT_STREQ(log.messages.back().c_str(), c.warning);
			e.unloadZimmResources();
			EXPECT_EQ(e._zimmLevelRecord, nullptr) << c.levelGroups;
		});
	}
}

// Each press the controller reports is queued with the pointer's position until ten wait;
// later ones are lost. The queue is taken oldest first.
TEST(QuonZimmCDi, AtMostTenPressesWait) {
	inZimmCDi(ZimmGameCDi(), "", [&](FestrelEngine &e) {
		ASSERT_NE(e._cdiPointer.get(), nullptr);
		e._zimmPointerX = 100;
		e._zimmPointerY = 50;
		for (int press = 0; press < 12; press++) {
			e._cdiPointer->setButtons(1);
			e.updateZimmCursor();
			e._cdiPointer->setButtons(0);
			e.updateZimmCursor();
			EXPECT_EQ(e._zimmQueueCount, MIN(press + 1, 10)) << press;
		}
		EXPECT_EQ(e._zimmQueueWrite, 0);
		for (const auto &p : e._zimmQueue) {
			EXPECT_EQ(p.x, e._zimmPointerX);
			EXPECT_EQ(p.y, e._zimmPointerY);
		}
	});
}

// A shuffle is prepared in the hidden page over N + 1 idle passes and shown when the interval
// has run out, which restarts it; a pick of one of its two gifts cancels it, a pick of another
// gift keeps it.
// A highlight picture cut inside its header is none: a pick is taken and its gift drawn again
// without it.
TEST(QuonZimmCDi, HighlightCutInItsHeaderIsNone) {
	ZimmGameCDi zimm;
	zimm.highlightBytes = 12;
	inZimmCDi(zimm, "", [&](FestrelEngine &e) {
		ASSERT_TRUE(e.initZimm());
		const HotSpotPoint p = zimm.centre(0);
		e._zimmClickX = (int16)p.x;
		e._zimmClickY = (int16)p.y;
		e.handleGiftSelectCDi();
		EXPECT_EQ(e._zimmState.firstPick, 0);
		e.redrawZimmGift(0);
		EXPECT_EQ(e.zimmPicture(e.zimmWord(Festrel::ZimmLayout::kHighlight)), nullptr);
	});
}

TEST(QuonZimmCDi, PreparedShuffleShowsWhenDueOrIsCancelledByAPick) {
	ZimmGameCDi zimm;
	zimm.interval = 60;
	const struct Case {
		const char *name;
		int pick; // -1: none; 0: slot A; 1: a slot that does not move
		bool swapped;
	} cases[] = { { "shown when due", -1, true }, { "pick of a moving gift", 0, false }, { "pick of another", 1, true } };
	for (const Case &c : cases) {
		inZimmCDi(zimm, "", [&](FestrelEngine &e) {
			e._palMode = false;
			Testing::WarningLog log("FestrelEngine::");
			ASSERT_TRUE(e.initZimm()) << c.name;
			// The interval counts down in fields (the fade has taken one).
			EXPECT_GE(e._curIntState->count, 55) << c.name;
			const ZimmState dealt = e._zimmState;
			for (int pass = 0; pass < 6; pass++)
				e.giftSwap();
			ASSERT_EQ(e._zimmSwapping, 1) << c.name;
			EXPECT_EQ(e._zimmSwapStep, 5) << c.name;
			const int16 a = e._zimmSwapA, b = e._zimmSwapB;
			EXPECT_NE(dealt.giftPictures[a], dealt.giftPictures[b]) << c.name;
			EXPECT_EQ(e._zimmShown.giftPictures[a], dealt.giftPictures[b]) << c.name;
			EXPECT_EQ(memcmp(e._zimmState.giftPictures, dealt.giftPictures, sizeof(dealt.giftPictures)), 0) << c.name;
			if (c.pick >= 0) {
				int16 slot = a;
				for (int16 i = 0; c.pick == 1 && i < 4; i++)
					if (i != a && i != b)
						slot = i;
				const HotSpotPoint p = zimm.centre(slot);
				e._zimmClickX = (int16)p.x;
				e._zimmClickY = (int16)p.y;
				e.handleGiftSelectCDi();
				EXPECT_EQ(e._zimmState.firstPick, slot) << c.name;
				EXPECT_EQ(e._zimmSwapping, c.swapped ? 1 : 0) << c.name;
			}
			if (c.swapped) {
				// Not yet due: the prepared page waits; then it is shown.
				e.giftSwap();
				EXPECT_EQ(e._zimmSwapping, 1) << c.name;
				e._curIntState->count = 0;
				e.giftSwap();
				EXPECT_EQ(e._zimmSwapping, 0) << c.name;
				EXPECT_EQ(e._zimmState.giftPictures[a], dealt.giftPictures[b]) << c.name;
				EXPECT_EQ(e._zimmState.giftPictures[b], dealt.giftPictures[a]) << c.name;
				EXPECT_GE(e._curIntState->count, 55) << c.name << ": the interval restarts";
			} else {
				// The board stays; the next shuffle starts from the beginning without the pick.
				EXPECT_EQ(memcmp(e._zimmShown.giftPictures, dealt.giftPictures, sizeof(dealt.giftPictures)), 0)
					<< c.name;
				e.giftSwap();
				EXPECT_EQ(e._zimmSwapping, 1) << c.name;
				EXPECT_EQ(e._zimmSwapStep, 0) << c.name;
				EXPECT_NE(e._zimmSwapA, a) << c.name;
				EXPECT_NE(e._zimmSwapB, a) << c.name;
			}
			EXPECT_TRUE(log.messages.empty()) << c.name << ": " << log.messages[0].c_str();
			e.cleanUpZimm();
		});
	}
}

// The help button starts "zimm.rtf" at its first record and lights; its first trigger mark
// lights and blinks the leave button, the second stops that; the end of the stream ends the
// help. Without the disc stream the game runs: the help ends on the next pass.
TEST(QuonZimmCDi, HelpStreamAndItsTriggers) {
	const struct Case {
		bool stream;
		int16 triggers;
		const char *warning;
	} cases[] = { { true, 2, nullptr }, { false, 0, "FestrelEngine::initZimmRtf(): The real-time file of the game could not be opened" } };
	for (const Case &c : cases) {
		const ZimmGameCDi zimm;
		FestrelEngine *engine = nullptr;
		int playingFrames = 0, leaveBlinkFrames = 0;
		const FrameWatch watch = [&]() {
			if (!engine || !engine->_zimmLevelRecord)
				return;
			playingFrames += engine->_zimmHelpPlaying;
			leaveBlinkFrames += engine->_zimmBlinking[1];
		};
		inZimmCDi(
		    zimm, cdiClickAt(800, ZimmGamePC::kHelp) + cdiClickAt(4000, ZimmGamePC::kLeave) + "5000 quit\n",
		    [&](FestrelEngine &e) {
			    Testing::WarningLog log("FestrelEngine::");
			    engine = &e;
			    if (!c.stream)
				    e.dsTerm();
			    EXPECT_EQ(e.zimmGame(0), 3) << c.stream;
			    engine = nullptr;
			    EXPECT_EQ(e._zimmHelpTriggers, c.triggers) << c.stream;
			    EXPECT_EQ(e._zimmHelpPlaying, 0) << c.stream;
			    EXPECT_EQ(e._dsTriggerCb, nullptr) << c.stream;
			    if (c.warning) {
				    ASSERT_FALSE(log.messages.empty());
				    EXPECT_STREQ(log.messages.back().c_str(), c.warning);
			    } else {
				    EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();
			    }
		    },
		    watch);
		EXPECT_EQ(playingFrames > 0, c.stream) << c.stream;
		EXPECT_EQ(leaveBlinkFrames > 0, c.stream) << c.stream;
	}
}

} // End of anonymous namespace

namespace {

// The game's archive opened on a started platform, level 1 with its variant order set.
struct ZimmBench {
	QuonRig rig{ kEditionFestrelPC };
	XpLib &xp;
	FestrelEngine &e;
	explicit ZimmBench(const ZimmGamePC &zimm) : xp(rig.startPlatform(true)), e(rig.festrel()) {
		zimm.write(rig.host());
		FestrelEngine::setUpZimmCallbacks();
		FestrelEngine::GameArea &area = e._games[FestrelEngine::kZimm];
		EXPECT_TRUE(e.openQUONLib(&area.lib, &area.callbacks, "zimm.qnb"));
		e._zimmState.level = 1;
		for (int16 &v : e._zimmState.variantCounters)
			v = -1;
		const int16 order[3] = { 2, 0, 1 };
		for (auto &row : e._zimmVariantOrder)
			memcpy(row, order, sizeof(order));
	}
	~ZimmBench() {
		e.unloadZimmResources();
		if (e._zimmWork.pixels)
			xp.freeMem(e._zimmWork.pixels);
		e._zimmWork.pixels = nullptr;
		e.closeQUONLib(&e._games[FestrelEngine::kZimm].lib);
	}
	// A fresh board (the display waits for a timer, as after the booth).
	bool deal() {
		xp.startTimer(1);
		return e.initZimmLevel();
	}
};

// Each start of a level plays the next variant of its row, then the row again.
TEST(QuonZimmRules, VariantsFollowTheOrderAndIntervalsAreRaised) {
	ZimmGamePC zimm;
	zimm.interval = 10;
	ZimmBench b(zimm);
	const int16 expected[] = { 2, 0, 1, 2 };
	for (int visit = 0; visit < 4; visit++) {
		ASSERT_TRUE(b.deal()) << visit;
		EXPECT_EQ(b.e._zimmState.variantCounters[0], visit % 3) << visit;
		EXPECT_EQ(b.e._zimmVariantGroup, (expected[visit] + 2) << 8) << visit;
		b.e.unloadZimmResources();
		b.xp.freeMem(b.e._zimmWork.pixels);
		b.e._zimmWork.pixels = nullptr;
	}
	ASSERT_TRUE(b.deal());
	// Intervals below 30 ticks run at 30 (500 ms).
	for (int k = 0; k < 11; k++)
		EXPECT_EQ(b.e.zimmWord(110 + 2 * k), 30) << k;
	EXPECT_NE(b.e._zimmShuffleTimer, 0u);
}

// Overlapping gifts with transparent left columns: the later slot is found first, and its
// clear pixels let the click through to the gift beneath.
TEST(QuonZimmRules, HitTestOfOverlappingGifts) {
	ZimmGamePC zimm;
	zimm.slots = { { 60, 20 }, { 70, 20 }, { 250, 20 }, { 300, 20 } };
	zimm.clearColumns = 5;
	ZimmBench b(zimm);
	ASSERT_TRUE(b.deal());
	const struct {
		int16 x, y;
		bool slot1Removed;
		int16 slot;
	} cases[] = {
		{ 76, 30, false, 1 },  // slot 1 covers slot 0
		{ 72, 30, false, 0 },  // slot 1 clear there, slot 0 beneath
		{ 62, 30, false, -1 }, // slot 0's own clear column
		{ 89, 39, false, 1 },  // last pixel of slot 1
		{ 90, 30, false, -1 }, // beyond it
		{ 80, 40, false, -1 },
		{ 76, 30, true, 0 },   // a removed gift is not hit
		{ 300, 20, false, -1 },
		{ 305, 20, false, 3 },
	};
	for (const auto &c : cases) {
		b.e._zimmState.removed[1] = c.slot1Removed;
		EXPECT_EQ(b.e.findGift(c.x, c.y), c.slot) << c.x << "," << c.y;
	}
}

// Whatever the random draws, a shuffle exchanges the pictures of two movable gifts that are
// not a pair; picked and removed gifts stay.
TEST(QuonZimmRules, ShuffleMovesTwoDifferentMovableGifts) {
	ZimmGamePC zimm;
	zimm.slots = { { 20, 20 }, { 60, 20 }, { 100, 20 }, { 140, 20 }, { 180, 20 }, { 220, 20 } };
	ZimmBench b(zimm);
	ASSERT_TRUE(b.deal());
	ZimmState &s = b.e._zimmState;
	const struct {
		const char *name;
		int16 firstActive, secondActive, removedSlot;
	} cases[] = {
		{ "no picks", 0, 0, -1 },
		{ "first pick", 1, 0, -1 },
		{ "two picks", 1, 1, -1 },
		{ "a pair taken off", 0, 0, 4 },
	};
	for (const auto &c : cases) {
		for (uint32 seed = 1; seed <= 60; seed++) {
			const int16 pictures[6] = { 0x202, 0x202, 0x203, 0x203, 0x204, 0x204 };
			memcpy(s.giftPictures, pictures, sizeof(pictures));
			for (int i = 0; i < 6; i++)
				s.removed[i] = c.removedSlot >= 0 && (i == c.removedSlot || i == c.removedSlot + 1);
			s.remaining = c.removedSlot >= 0 ? 4 : 6;
			s.firstPickActive = c.firstActive;
			s.secondPickActive = c.secondActive;
			s.firstPick = c.firstActive ? 0 : -1;
			s.secondPick = c.secondActive ? 2 : -1;
			b.e._rnd.setSeed(seed);
			b.e.giftSwap();
			int changed = 0;
			for (int i = 0; i < 6; i++) {
				if (s.giftPictures[i] == pictures[i])
					continue;
				changed++;
				EXPECT_FALSE(s.removed[i]) << c.name << " seed " << seed;
				EXPECT_FALSE(c.firstActive && i == 0) << c.name << " seed " << seed;
				EXPECT_FALSE(c.secondActive && i == 2) << c.name << " seed " << seed;
			}
			EXPECT_EQ(changed, 2) << c.name << " seed " << seed;
		}
	}
	// With one pair left nothing moves.
	s.remaining = 2;
	const int16 before = s.giftPictures[0];
	b.e.giftSwap();
	EXPECT_EQ(s.giftPictures[0], before);
}

} // End of anonymous namespace

namespace {

uint32 entry(XpLib &xp, int i) {
	const byte *p = xp.palette() + 3 * i;
	return (uint32)p[0] << 16 | p[1] << 8 | p[2];
}

// The buttons light under the pointer (edges included) with the colours saved at the start;
// a range longer than the save area lights only its first five colours.
TEST(QuonZimmRules, ButtonsLightUnderThePointer) {
	const struct {
		const char *name;
		uint16 ranges[8];
		int16 x, y;
		int litHelp, litLeave; // colours lit from 128 and from the leave range's first
	} cases[] = {
		{ "help", { 1, 3, 4, 6, 7, 9, 10, 12 }, 25, 215, 3, 0 },
		{ "help's corner", { 1, 3, 4, 6, 7, 9, 10, 12 }, 10, 200, 3, 0 },
		{ "beside help", { 1, 3, 4, 6, 7, 9, 10, 12 }, 41, 215, 0, 0 },
		{ "leave", { 1, 3, 4, 6, 7, 9, 10, 12 }, 370, 230, 0, 3 },
		{ "long help range", { 1, 8, 9, 16, 20, 22, 23, 25 }, 25, 215, 5, 0 },
	};
	for (const auto &c : cases) {
		ZimmGamePC zimm;
		memcpy(zimm.ranges, c.ranges, sizeof(zimm.ranges));
		ZimmBench b(zimm);
		ASSERT_TRUE(b.deal()) << c.name;
		uint32 before[64];
		for (int i = 0; i < 64; i++)
			before[i] = entry(b.xp, 128 + i);
		b.e.zimmUpdateHotSpots(c.x, c.y);
		const struct {
			int first, lit, count, litCount;
		} spots[] = { { c.ranges[0], c.ranges[2], c.ranges[1] - c.ranges[0] + 1, c.litHelp },
			          { c.ranges[4], c.ranges[6], c.ranges[5] - c.ranges[4] + 1, c.litLeave } };
		for (const auto &s : spots)
			for (int i = 0; i < s.count; i++)
				EXPECT_EQ(entry(b.xp, 128 + s.first + i), i < s.litCount ? before[s.lit + i] : before[s.first + i])
					<< c.name << " colour " << s.first + i;
		// Moving away puts the normal colours back.
		b.e.zimmUpdateHotSpots(200, 200);
		for (int i = 0; i < 64; i++)
			EXPECT_EQ(entry(b.xp, 128 + i), before[i]) << c.name << " colour " << i;
	}
}

} // End of anonymous namespace

namespace {

// The picks as the foreground layer shows them: a picked gift wears the highlight, a put-back
// or a mismatch shows the gifts again, a match takes them off.
TEST(QuonZimmRules, PicksRedrawTheirGifts) {
	const struct {
		const char *name;
		bool samePicture; // the second click: the first gift's twin, or another picture
		bool putBack;     // the second click on the first gift itself
	} cases[] = {
		{ "put back", false, true },
		{ "mismatch", false, false },
		{ "match", true, false },
	};
	for (const auto &c : cases) {
		const ZimmGamePC zimm;
		ZimmBench b(zimm);
		ASSERT_TRUE(b.deal()) << c.name;
		const XPPicDesc &layer = b.xp.surface(0).picture;
		auto at = [&](const HotSpotPoint &p) { return layer.pixels[p.y * layer.width + p.x]; };
		const ZimmState &s = b.e._zimmState;
		int second = 1;
		while (second == 0 || (s.giftPictures[second] == s.giftPictures[0]) != c.samePicture)
			second++;
		if (c.putBack)
			second = 0;
		const byte gift0 = at(zimm.centre(0)), giftN = at(zimm.centre(second)), empty = at({ 200, 100 });
		ASSERT_NE(gift0, empty) << c.name;
		ASSERT_TRUE(b.e.handleGiftSelect((int16)zimm.centre(0).x, (int16)zimm.centre(0).y)) << c.name;
		EXPECT_NE(at(zimm.centre(0)), gift0) << c.name << ": the highlight is drawn";
		EXPECT_EQ(s.firstPick, 0) << c.name;
		ASSERT_TRUE(b.e.handleGiftSelect((int16)zimm.centre(second).x, (int16)zimm.centre(second).y)) << c.name;
		b.e.resolveZimmSelection();
		EXPECT_EQ(s.firstPickActive + s.secondPickActive, 0) << c.name;
		EXPECT_EQ(s.firstPick, -1) << c.name;
		const bool gone = c.samePicture;
		EXPECT_EQ(at(zimm.centre(0)), gone ? empty : gift0) << c.name;
		EXPECT_EQ(at(zimm.centre(second)), gone ? empty : giftN) << c.name;
		EXPECT_EQ(s.remaining, gone ? 2 : 4) << c.name;
		EXPECT_EQ(b.e._zimmShuffleTimer == 0, gone) << c.name << ": no shuffle with one pair left";
	}
}

} // End of anonymous namespace
