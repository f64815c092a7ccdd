// The CD-i booths: the cycle sets of a screen (shifted to the upper half of the colour table when
// loaded, copied for the door click) and the booth interrupt's hover, blinking and presses.

#include <string.h>

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/endian.h"
#include "gui/dialogs.h"
#include "gui/message.h"

#include "fixtures/booth_cdi.h"
#include "fixtures/booth_level.h"
#include "fixtures/cdi_game.h"
#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "fixtures/zimm_level.h"
#include "quon/festrel/festrel.h"

using namespace Quon;
using namespace QuonFixtures;
using Festrel::FestrelEngine;

namespace {

Bytes words(std::initializer_list<uint16> values, std::initializer_list<uint32> longs = {}) {
	Bytes out;
	for (uint16 v : values)
		Testing::appendBE16(out, v);
	for (uint32 v : longs)
		Testing::appendBE32(out, v);
	return out;
}

// Group 0 of a CD-i library: a cycle set (rotation, colour script, rotation cut short, empty
// slot) and the records it references.
const uint32 kNull = 0xFFFFFFFF;
Bytes cycleLibrary() {
	QnbWriter w;
	w.group();
	w.member(words({ 1, 2, 1, 0 }, { 0x00010000, 0x00020000, 0x00030000, kNull }), 11);
	w.member(Bytes({ 0, 10, 0, 20, 3, 1 }), 12); // rotation of entries 10 to 20
	w.member(Bytes({ 0, 5, 2, 0x11, 0x22, 0x33 }), 0); // colour script record
	w.member(Bytes({ 0, 30 }), 0);                      // a rotation of two bytes only
	return QnbWriter::cdi(w.write());
}

// Runs body in the CD-i edition with the library open as the booths library and one group loaded
// (none for a negative group).
void inCDiLibrary(const Bytes &disc, int16 group, const std::function<void(FestrelEngine &, QUONLib *)> &body) {
	QuonRig rig(kEditionFestrelCDi);
	writeCDiSet(rig.host());
	ASSERT_TRUE(rig.host().writeGameFile("zq10.qnb", disc.data(), disc.size()));
	bool ran = false;
	rig.run([&](FestrelEngine &e) {
		ran = true;
		ASSERT_TRUE(e.allocResourceIndex());
		e.initCallbacksCDi();
		ASSERT_TRUE(e.openQUONLib(&e._mainLib, &e._cdiCallbacks[0], "zq10.qnb"));
		if (group >= 0) {
			ASSERT_TRUE(e.getQUONGroup(e._mainLib, group, 1));
		}
		body(e, e._mainLib);
		e.stopCycle();
		e.closeQUONLib(&e._mainLib);
		e.freeResourceIndex();
	});
	EXPECT_TRUE(ran);
}

void inCycleLibrary(const std::function<void(FestrelEngine &, QUONLib *)> &body) {
	inCDiLibrary(cycleLibrary(), 0, body);
}

TEST(QuonCDiBooths, CycleSpecsShiftOnlyRotations) {
	inCycleLibrary([](FestrelEngine &e, QUONLib *lib) {
		byte *set = e.memberAddr(lib, 0);
		const byte *rotation = e.memberAddr(lib, 1), *script = e.memberAddr(lib, 2), *cut = e.memberAddr(lib, 3);
		ASSERT_NE(set, nullptr);
		e.shiftCycleSpecs(set, 128);
		EXPECT_EQ(READ_UINT16(rotation), 138);
		EXPECT_EQ(READ_UINT16(rotation + 2), 148);
		EXPECT_EQ(rotation[4], 3) << "delay and direction stay";
		EXPECT_EQ(rotation[5], 1);
		EXPECT_EQ(READ_BE_UINT16(script), 5) << "a colour script is not moved";
		EXPECT_EQ(READ_BE_UINT16(cut), 30) << "a record cut short is left alone";

		Testing::WarningLog log("FestrelEngine::");
		e.shiftCycleSpecs(nullptr, 128);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "shiftCycleSpecs(): The cycle set is missing"), nullptr);
	});
}

TEST(QuonCDiBooths, CycleSetCopyKeepsTheArchiveSet) {
	inCycleLibrary([](FestrelEngine &e, QUONLib *lib) {
		e._boothCycleSet = e.memberAddr(lib, 0);
		e.copyCycleSpecs();
		const uint16 types[4] = { 1, 2, 1, 0 };
		for (int i = 0; i < 4; i++) {
			EXPECT_EQ(READ_UINT16(e._cycleSetCopy + 2 * i), types[i]) << i;
			EXPECT_EQ(e.getResolvedPtr(e._cycleSetCopy, 8 + 4 * i), e._cycleSpecCopy[i]) << i;
		}
		EXPECT_EQ(READ_UINT16(e._cycleSpecCopy[0] + 2), 20);
		EXPECT_EQ(memcmp(e._cycleSpecCopy[1], e.memberAddr(lib, 2), 6), 0);
		const byte zero[6] = {};
		EXPECT_EQ(memcmp(e._cycleSpecCopy[2], zero, 6), 0) << "the cut record is not read past its end";
		EXPECT_EQ(memcmp(e._cycleSpecCopy[3], zero, 6), 0);
	});
}

// A member whose type is past the table of load callbacks is not loaded, and told once, naming
// its library, however often its group is asked for again.
TEST(QuonCDiBooths, TypePastItsTableIsToldOnce) {
	QnbWriter w;
	w.group();
	w.member(Bytes({ 1, 2, 3, 4 }), 200);
	inCDiLibrary(QnbWriter::cdi(w.write()), -1, [](FestrelEngine &e, QUONLib *lib) {
		Testing::WarningLog log;
		for (int i = 0; i < 3; i++)
			EXPECT_FALSE(e.getQUONGroup(lib, 0, 1));
		int told = 0;
		for (const Common::String &m : log.messages)
			told += m.contains("zq10.qnb") && m.contains("callback 200 is not in its table");
		EXPECT_EQ(told, 1);
	});
}

// A colour script whose member ends before its end mark ends with the member: its next record
// is its first again, and the short member is told.
TEST(QuonCDiBooths, ColourScriptEndsWithItsMember) {
	inCycleLibrary([](FestrelEngine &e, QUONLib *lib) {
		// Only the first warning about a file is shown: what tests before told is forgotten.
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		e.startCycleCDi(e.memberAddr(lib, 0), 0);
		e.doCycleInt();
		EXPECT_EQ(e.getPackedColor(5), 0x112233u);
		EXPECT_EQ(e._cycleRecord[1], e.memberAddr(lib, 2)) << "the script starts again";
		bool told = false;
		for (const Common::String &m : log.messages)
			told |= m.contains("too short");
		EXPECT_TRUE(told);
	});
}

// A cycle set too short for its four slot types is taken as missing, and the short member is
// told: its steps read nothing past it.
TEST(QuonCDiBooths, CycleSetCutShortIsNotStarted) {
	QnbWriter w;
	w.group();
	w.member(Bytes({ 0, 1, 0, 1 }), 11);
	inCDiLibrary(QnbWriter::cdi(w.write()), 0, [](FestrelEngine &e, QUONLib *lib) {
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		e.startCycleCDi(e.memberAddr(lib, 0), 0);
		for (int i = 0; i < 3; i++)
			e.doCycleInt();
		EXPECT_EQ(e._cycleSet, nullptr);
		bool told = false;
		for (const Common::String &m : log.messages)
			told |= m.contains("zq10.qnb") && m.contains("too short");
		EXPECT_TRUE(told);
	});
}

// The tour's trigger steps start the entrance's cycle sets in turn: steps 1 to 14 by the tour
// table, 15 the video's set or the first one, 16 the first one; none after.
TEST(QuonCDiBooths, TourTriggersStartTheEntranceCycles) {
	QnbWriter w;
	for (int g = 0; g <= 8; g++) {
		w.group();
		for (int m = 0; m < (g == 8 ? 0x46 : 1); m++)
			w.member(words({ 0, 0, 0, 0 }, { kNull, kNull, kNull, kNull }), 11);
	}
	inCDiLibrary(QnbWriter::cdi(w.write()), 0x0800, [](FestrelEngine &e, QUONLib *) {
		e._memberBase = 256;
		const int16 expected[2][17] = {
			{ 0x00, 0x19, 0x1E, 0x20, 0x25, 0x2A, 0x2F, 0x31, 0x31, 0x36, 0x3B, 0x3F, 0x43, 0x43, 0x00, 0x00, 0x00 },
			{ 0x00, 0x19, 0x1E, 0x20, 0x25, 0x2A, 0x2F, 0x31, 0x31, 0x36, 0x3B, 0x3F, 0x43, 0x43, 0x45, 0x00, 0x00 },
		};
		for (int fmv = 0; fmv < 2; fmv++) {
			e._fmvAvailable = (int16)fmv;
			e._helpStep = 0;
			for (int step = 0; step < 17; step++) {
				e.castleTrigger();
				EXPECT_EQ(e._cycleSet, e.memberAddr(e._mainLib, (int16)(0x0800 + expected[fmv][step])))
				    << "video " << fmv << ", step " << step + 1;
			}
		}
	});
}

// The CD-i tear-down closes the start-up's sound map and takes the cursor down.
TEST(QuonCDiBooths, TearDownEndsAudioAndCursor) {
	QuonRig rig(kEditionFestrelCDi);
	writeBoothsCDi(rig.host());
	ASSERT_TRUE(rig.host().loadEventScript("1000 quit\n"));
	struct Probe {
		FestrelEngine *e;
		bool made = false;
		static void hook(Backends::HeadlessSystem &, void *refCon) {
			Probe *p = (Probe *)refCon;
			if (!p->made && p->e->_gamesLib) {
				p->made = p->e->_soundMap != nullptr; // made by the display start-up
				p->e->_cursorMode = 1;
			}
		}
	} probe;
	probe.e = &rig.festrel();
	rig.host().system().setFrameHook(&Probe::hook, &probe);
	rig.run([](FestrelEngine &engine) { engine.gameMain(); });
	rig.host().system().setFrameHook(nullptr, nullptr);
	ASSERT_TRUE(probe.made);
	EXPECT_EQ(rig.festrel()._soundMap, nullptr);
	EXPECT_EQ(rig.festrel()._cursorMode, 0);
}

// A colour map read from the archive fades in with the range its load left, also where the
// host's byte order is not the archive's, and moves up to the other half when shifted.
TEST(QuonCDiBooths, LoadedColourMapsFadeTheirRange) {
	QnbWriter w;
	w.group().member(Bytes({ 0, 0, 0, 5, 0, 6, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66 }), 10);
	inCDiLibrary(QnbWriter::cdi(w.write()), 0, [](FestrelEngine &e, QUONLib *lib) {
		byte *map = e.memberAddr(lib, 0);
		Testing::WarningLog log("QuonEngine::startFade()");
		e.startFade(map);
		EXPECT_EQ(e.getPackedColor(5), 0x112233u);
		EXPECT_EQ(e.getPackedColor(6), 0x445566u);
		e._colorChanged = 0; // as after the next field's upload
		e.shiftColorMap(map, 128);
		e.startFade(map);
		EXPECT_EQ(e.getPackedColor(133), 0x112233u);
		EXPECT_EQ(e.getPackedColor(134), 0x445566u);
		EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();
	});
}

// A map whose range claims more colours than its member holds takes only the colours held.
TEST(QuonCDiBooths, ColourMapsClaimingMoreThanTheyHoldAreCut) {
	QnbWriter w;
	w.group().member(Bytes({ 0, 0, 0, 5, 0, 200, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66 }), 10);
	inCDiLibrary(QnbWriter::cdi(w.write()), 0, [](FestrelEngine &e, QUONLib *lib) {
		const uint32 beyond = e.getPackedColor(7);
		Testing::WarningLog log("QuonEngine::startFade()");
		e.startFade(e.memberAddr(lib, 0));
		EXPECT_EQ(e.getPackedColor(5), 0x112233u);
		EXPECT_EQ(e.getPackedColor(6), 0x445566u);
		EXPECT_EQ(e.getPackedColor(7), beyond);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "holds 2 of the colors 5 to 200"), nullptr);
	});
}

// The view-port list's fade work table is a member of its own: a list counting more entries than
// that member holds gives only those it holds, to the fade's start, its steps and the rotations
// that move its entries.
TEST(QuonCDiBooths, FadeWorkTableCountingPastItsMemberIsHeldToIt) {
	Bytes wide = { 4, 0, 0, 0, 0, 127 };
	wide.resize(6 + 3 * 128, 0x40);
	QnbWriter w;
	w.group();
	w.member(words({ 0, 256 }, { 0x00010000 }), 16);  // no view ports, 256 work entries
	w.member(Bytes(4 * 16, 0), 0);                     // a work table of 4 entries
	w.member(Bytes({ 4, 0, 0, 0, 0, 3, 0x10, 0x20, 0x30, 0x10, 0x20, 0x30, 0x10, 0x20, 0x30, 0x10, 0x20, 0x30 }), 10);
	w.member(wide, 10);                                // colours 0 to 127
	w.member(words({ 1, 0, 0, 0 }, { 0x00050000, kNull, kNull, kNull }), 11);
	w.member(Bytes({ 0, 4, 0, 7, 0, 0 }), 12);        // a rotation of 4 to 7
	inCDiLibrary(QnbWriter::cdi(w.write()), 0, [](FestrelEngine &e, QUONLib *lib) {
		ASSERT_EQ(e._viewPortList, e.memberAddr(lib, 0));
		{
			Testing::WarningLog log("QuonEngine::startFade()");
			e.startFade(e.memberAddr(lib, 3));
			EXPECT_EQ(e._fadeState, 0) << "the work table has no entries for colours 4 to 127";
			EXPECT_EQ(log.messages.size(), 1u);
		}
		e.startFade(e.memberAddr(lib, 2));
		EXPECT_TRUE(e._fadeState & 1) << "colours 0 to 3 have their entries";
		e.startCycleCDi(e.memberAddr(lib, 4), 0);
		e.doFadeInt();
		e.doCycleInt();
		const byte *work = e.memberAddr(lib, 1);
		for (int i = 0; i < 4; i++)
			EXPECT_EQ(READ_BE_UINT16(work + 16 * i + 12), i) << "the rotation of 4 to 7 leaves entry " << i;
		e._fadeState = 0;
	});
}

// A screen of four hot spots side by side, none blinking, the timer not yet run out.
void setUpScreen(FestrelEngine &e, int16 screen) {
	e._currentBooth = screen;
	e._hotSpotCount = 4;
	for (int i = 0; i < 4; i++)
		e._hotSpotRects[i] = Common::Rect(i * 50, 0, i * 50 + 40, 40);
	e._blinkFields = 25;
	e._attractFields = 1500;
	e._curIntState->ticks = 100;
	e._hotSpot = -1;
	e._onHotSpot = 0;
	e._cursorMoves = 1;
}

TEST(QuonCDiBooths, BoothInterruptHover) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &) {
		FestrelEngine &e = static_cast<FestrelEngine &>(engine);
		ASSERT_TRUE(e.initQUON());
		struct Case {
			const char *what;
			int16 x;
			int16 FestrelEngine::*busy; // set while the field runs
			int16 before;               // hot spot hovered before, or -1
			int16 hotSpot, onHotSpot;
		} cases[] = {
			{ "over hot spot 1", 60, nullptr, -1, 1, 1 },
			{ "from 0 to 1", 60, nullptr, 0, 1, 1 },
			{ "arrows blink: passed over", 60, &FestrelEngine::_blinkArrows, -1, -1, 0 },
			{ "help plays: passed over", 110, &FestrelEngine::_helpPlaying, -1, -1, 0 },
			{ "door blinks: passed over", 160, &FestrelEngine::_blinkDoor, -1, -1, 0 },
			{ "help plays, still over it", 110, &FestrelEngine::_helpPlaying, 2, 2, 1 },
			{ "left for empty space", 45, nullptr, 1, 1, 0 },
		};
		for (const Case &c : cases) {
			setUpScreen(e, 3);
			if (c.before >= 0) {
				e._hotSpot = c.before;
				e._onHotSpot = 1;
			}
			if (c.busy)
				e.*c.busy = 1;
			e._cursorX = c.x;
			e._cursorY = 20;
			e.boothInt();
			EXPECT_EQ(e._hotSpot, c.hotSpot) << c.what;
			EXPECT_EQ(e._onHotSpot, c.onHotSpot) << c.what;
			if (c.busy)
				e.*c.busy = 0;
		}
		e._blinkArrows = e._blinkDoor = 0;
	});
}

TEST(QuonCDiBooths, BoothInterruptBlinksAndAttracts) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &) {
		FestrelEngine &e = static_cast<FestrelEngine &>(engine);
		ASSERT_TRUE(e.initQUON());
		setUpScreen(e, FestrelEngine::kMainEntrance);
		e._cursorX = 300;
		e._cursorY = 200;
		e._blinkTour = 1;
		e.boothInt();
		EXPECT_EQ(e._blinkPhase, 0) << "the timer has not run out";
		e._curIntState->ticks = 0;
		e.boothInt();
		EXPECT_EQ(e._blinkPhase, 1);
		EXPECT_EQ(e._curIntState->ticks, 25);
		EXPECT_EQ(e._attractBlink, 0) << "the blink restarted the timer";
		e._blinkTour = 0;

		// The attract blink: not while help plays; then it starts the idle countdown once.
		e._curIntState->ticks = 0;
		e._helpPlaying = 1;
		e.boothInt();
		EXPECT_EQ(e._attractBlink, 0);
		e._helpPlaying = 0;
		e.boothInt();
		EXPECT_EQ(e._attractBlink, 1);
		EXPECT_EQ(e._attractPhase, 1);
		EXPECT_EQ(e._curIntState->count, 1500);
		EXPECT_EQ(e._curIntState->countStep, -1);
		EXPECT_EQ(e._curIntState->ticks, 25);
		e._curIntState->count = 700;
		e._curIntState->ticks = 0;
		e.boothInt();
		EXPECT_EQ(e._attractPhase, 0);
		EXPECT_EQ(e._curIntState->count, 700) << "the countdown is started only once";

		// Without moving cursor the field only reads the controller.
		e._cursorMoves = 0;
		e._attractBlink = 0;
		e._curIntState->ticks = 0;
		e.boothInt();
		EXPECT_EQ(e._attractBlink, 0);
	});
}

TEST(QuonCDiBooths, BoothInterruptTakesPresses) {
	inCDiGame([](QuonEngine &engine, Testing::TestHost &host) {
		FestrelEngine &e = static_cast<FestrelEngine &>(engine);
		ASSERT_TRUE(e.initQUON());
		struct Case {
			const char *what;
			int16 x;
			int16 helpPlaying;
			int16 buttonDown, pressed;
		} cases[] = {
			{ "on the door", 160, 0, 1, 3 },
			{ "on empty space", 45, 0, 1, -7 },
			{ "on help while it plays", 110, 1, 0, 2 },
		};
		for (const Case &c : cases) {
			setUpScreen(e, 3);
			e._hotSpot = 2; // help was hovered when it started
			e._onHotSpot = 1;
			e._helpPlaying = c.helpPlaying;
			e._buttonDown = 0;
			e._pressedHotSpot = -7;
			e._cursorX = c.x;
			e._cursorY = 20;
			e.boothInt();
			// The press is read with the cursor held, so the click's own move does not count.
			e._cursorMoves = 0;
			host.events().addClick(host.millis() + 1, 100, 100);
			pumpFor(e, host, 20);
			e.boothInt();
			EXPECT_EQ(e._buttonDown, c.buttonDown) << c.what;
			EXPECT_EQ(e._pressedHotSpot, c.pressed) << c.what;
			pumpFor(e, host, 100);
			e.boothInt();
			e.boothInt();
		}
		e._helpPlaying = 0;
	});
}

// The pixel at (x, y) of the page a view port displays, or -1 without one.
int displayedPixel(FestrelEngine &e, int viewPort, int x, int y) {
	byte *vp = e.viewPortAt(viewPort);
	if (!vp)
		return -1;
	const uint16 shown = READ_BE_UINT16(vp + 10);
	const byte *page = shown < 3 ? e.getResolvedPtr(vp, 40 + 4 * shown) : nullptr;
	const byte *pixels = page ? e.getResolvedPtr(page, 18) : nullptr;
	return pixels ? pixels[y * FestrelEngine::pictureWord(page, 10) + x] : -1;
}

// What the CD-i game shows while it runs, screen by screen.
struct CDiWatch {
	FestrelEngine *e = nullptr;
	struct Screen {
		int16 booth, previous;
		int overlay, behind;  // view ports 0 and 1 at (100, 100) once the screen is up
		int overlayMark;      // view port 0 where the overlay picture lies
		bool dissolved;       // the old screen's colours were copied to the overlay's half
		int16 cursorX, cursorY;
	};
	Common::Array<Screen> screens;
	// The most held pictures seen arriving, by the player's mode.
	int heldSeen[5] = { -1, -1, -1, -1, -1 };
	// The most pictures a help animation showed.
	int helpPictures = -1;
	// The door blinked while a help played.
	bool doorBlinkedInHelp = false;
	// The member id of the last colour-cycle set that ran during the tour.
	int tourCycle = -1;
	// View port 1 once the loop ran again after a character animation.
	int behindAfterCharacter = -1;
	// View port 0 at the overlay and beside it once the entrance's loop ran again after an action.
	int overlayAfterAction = -1, besideAfterAction = -1;
	bool doorCycled = false;
	int doorFirst = -1; // the first entry of the rotation the door cycled

	bool looping() const {
		for (IntNode *n = e->_intList; n; n = n->next) {
			if (n == &e->_boothNode)
				return true;
		}
		return false;
	}
	static void hook(Backends::HeadlessSystem &, void *refCon) {
		CDiWatch *w = (CDiWatch *)refCon;
		FestrelEngine &e = *w->e;
		if (e._rlaFile.tag == kTagFile && e._rlaMode >= 0 && e._rlaMode <= 4)
			w->heldSeen[e._rlaMode] = MAX<int>(w->heldSeen[e._rlaMode], e._rlaHeldCount);
		if (e._rlaFile.tag == kTagFile && e._helpPlaying)
			w->helpPictures = MAX<int>(w->helpPictures, e._rlaPictureCount);
		w->doorBlinkedInHelp |= e._helpPlaying && e._blinkDoor;
		for (int16 m = 0x0800; e._tourPlaying && e._cycleSet && m <= 0x0846; m++) {
			if (e._cycleSet == e.memberAddr(e._mainLib, m))
				w->tourCycle = m;
		}
		if (e._cycleSet == e._cycleSetCopy && !w->doorCycled) {
			w->doorCycled = true;
			w->doorFirst = READ_UINT16(e._cycleSpecCopy[0]);
		}
		if (!e._currentBooth)
			return;
		if (w->screens.empty() || w->screens.back().booth != e._currentBooth ||
		    w->screens.back().previous != e._previousShow)
			w->screens.push_back({ e._currentBooth, e._previousShow, -1, -1, -1, false, 0, 0 });
		Screen &s = w->screens.back();
		if (!w->looping()) {
			s.dissolved |= e.getPackedColor(50) == e.getPackedColor(178);
			return;
		}
		if (s.behind == -1) {
			s.overlay = displayedPixel(e, 0, 100, 100);
			s.behind = displayedPixel(e, 1, 100, 100);
			s.overlayMark = displayedPixel(e, 0, 12, 12);
		}
		s.cursorX = e._cursorX;
		s.cursorY = e._cursorY;
		if (e._currentBooth != FestrelEngine::kMainEntrance && w->heldSeen[0] >= 1)
			w->behindAfterCharacter = displayedPixel(e, 1, 100, 100);
		if (e._currentBooth == FestrelEngine::kMainEntrance && e._entranceUsed) {
			w->overlayAfterAction = displayedPixel(e, 0, 12, 12);
			w->besideAfterAction = displayedPixel(e, 0, 100, 100);
		}
	}
};

// A host mouse move to the point at ms and a click there 100 ms later.
Common::String cdiClickOn(uint32 ms, const HotSpotPoint &p) {
	return Common::String::format("%u move %d %d\n%u click %d %d\n", ms, p.x, p.y, ms + 100, p.x, p.y);
}

// Runs the CD-i game under an event script, watched; its warnings.
Common::StringArray playCDi(QuonRig &rig, const Common::String &script, CDiWatch &watch,
                            const BoothGameCDi &game = BoothGameCDi()) {
	game.write(rig.host());
	EXPECT_TRUE(rig.host().loadEventScript(script));
	rig.host().system().setKeepAllFrames(false);
	watch.e = &rig.festrel();
	rig.host().system().setFrameHook(&CDiWatch::hook, &watch);
	Testing::WarningLog log;
	rig.run([](FestrelEngine &engine) { engine.gameMain(); });
	rig.host().system().setFrameHook(nullptr, nullptr);
	return log.messages;
}

// The CD-i game from start-up: the bumper and the title, the entrance on the two view ports,
// the cursor following the host mouse to the right arrow, Zimm's booth dissolving in, its door
// cycling a copy of the booth's colours into the game, whose leave button comes back to the
// booth without a dissolve, and the left arrow back to the entrance.
TEST(QuonCDiBooths, WalkFromTheEntranceIntoZimmsBoothAndBack) {
	QuonRig rig(kEditionFestrelCDi);
	const ZimmGameCDi zimm;
	BoothGameCDi game;
	game.moreGroups = [&zimm](QnbWriter &lib, int) { zimm.addGroups(lib); };
	rig.host().writeGameFile("zimm.rtf", zimm.helpFile().data(), zimm.helpFile().size());
	CDiWatch watch;
	const Common::StringArray warnings =
	    playCDi(rig, cdiClickOn(1500, kCDiEntranceRight) + cdiClickOn(2200, kCDiBoothDoor) +
	                     cdiClickOn(4600, ZimmGamePC::kLeave) + cdiClickOn(5600, kCDiBoothLeft) + "6200 quit\n",
	            watch, game);
	EXPECT_TRUE(warnings.empty()) << warnings[0].c_str();
	EXPECT_EQ(watch.heldSeen[1], 1) << "the bumper's held picture";
	EXPECT_EQ(watch.heldSeen[2], 3) << "the title's held pictures";

	// The entrance's picture behind comes from the title; -1: not looked at.
	const struct {
		int16 booth, previous;
		int behind, overlayMark;
		int dissolved;
		HotSpotPoint cursor; // where the screen's last click was
	} expected[] = {
		{ 9, 0, game.titleColours[1], game.entranceOverlayColour, -1, kCDiEntranceRight },
		{ 3, 9, game.boothColour, 0, 1, kCDiBoothDoor },
		{ 3, 10, game.boothColour, 0, 0, kCDiBoothLeft },
		{ 9, 3, game.entranceColour, game.entranceOverlayColour, 1, kCDiBoothLeft },
	};
	ASSERT_EQ(watch.screens.size(), ARRAYSIZE(expected));
	for (uint i = 0; i < ARRAYSIZE(expected); i++) {
		const CDiWatch::Screen &s = watch.screens[i];
		EXPECT_EQ(s.booth, expected[i].booth) << i;
		EXPECT_EQ(s.previous, expected[i].previous) << i;
		EXPECT_EQ(s.overlay, 0) << i;
		if (expected[i].behind >= 0) {
			EXPECT_EQ(s.behind, expected[i].behind) << i;
		}
		EXPECT_EQ(s.overlayMark, expected[i].overlayMark) << i;
		if (expected[i].dissolved >= 0) {
			EXPECT_EQ(s.dissolved, expected[i].dissolved == 1) << i;
		}
		EXPECT_EQ(s.cursorX, expected[i].cursor.x) << i;
		EXPECT_EQ(s.cursorY, expected[i].cursor.y) << i;
	}
	// The door cycled the copy of the booth's set, whose rotation had been moved up by 128.
	const FestrelEngine &e = rig.festrel();
	EXPECT_TRUE(watch.doorCycled);
	EXPECT_EQ(watch.doorFirst, BoothGameCDi::kDoorCycleFirst + 128);
	EXPECT_EQ(e._loadedGroups, 0);
	EXPECT_EQ(e._mainLib, nullptr);
}

// A title the animation player cannot take (the file moved on by a sector, its first one
// twice) is told naming its file, and the entrance comes up at once with its own picture behind.
TEST(QuonCDiBooths, ATitleThatCannotPlayLeavesTheEntranceDrawn) {
	QuonRig rig(kEditionFestrelCDi);
	BoothGameCDi game;
	game.write(rig.host());
	for (const GameFile &f : game.files()) {
		if (f.name != "title.rtf")
			continue;
		Bytes moved(f.bytes.begin(), f.bytes.begin() + 2352);
		moved.insert(moved.end(), f.bytes.begin(), f.bytes.end() - 2352);
		rig.host().writeGameFile("title.rtf", moved.data(), moved.size());
	}
	ASSERT_TRUE(rig.host().loadEventScript("1500 quit\n"));
	rig.host().system().setKeepAllFrames(false);
	CDiWatch watch;
	watch.e = &rig.festrel();
	rig.host().system().setFrameHook(&CDiWatch::hook, &watch);
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	rig.run([](FestrelEngine &engine) { engine.gameMain(); });
	rig.host().system().setFrameHook(nullptr, nullptr);
	ASSERT_FALSE(log.messages.empty());
	bool named = false;
	for (const Common::String &w : log.messages) {
		named |= w.hasPrefix("title.rtf: ");
		// The planes no longer show the bumper's freed picture.
		EXPECT_EQ(strstr(w.c_str(), "does not name a registered buffer"), nullptr) << w.c_str();
	}
	EXPECT_TRUE(named) << log.messages[0].c_str();
	// The screen shows the entrance's plain colours, not scratch memory.
	const Backends::RGBFrame &frame = rig.host().lastFrame();
	EXPECT_EQ(frame.pixel(100, 100), frame.pixel(300, 200));
	ASSERT_EQ(watch.screens.size(), 1u);
	EXPECT_EQ(watch.screens[0].booth, FestrelEngine::kMainEntrance);
	EXPECT_EQ(watch.screens[0].behind, game.entranceColour);
	EXPECT_EQ(watch.screens[0].overlay, 0);
	EXPECT_EQ(watch.screens[0].overlayMark, game.entranceOverlayColour);
}

// The exit's animation played to its end ends the game; the entrance's help plays to its end
// (the click that started it does not break it off); the tour's triggers step its colour
// cycles; a show gives the overlay back; a booth's help blinks on its triggers; the character of a booth plays its
// animation and the booth comes back on both view ports.
TEST(QuonCDiBooths, EntranceAndBoothAnimations) {
	const struct Case {
		const char *name;
		Common::String script;
		int mode, held;  // the animation and its held pictures (-1: not looked at)
		uint screens;
	} cases[] = {
		{ "exit", cdiClickOn(1500, kCDiEntranceExit) + "6000 quit\n", 4, 3, 1 },
		{ "help", cdiClickOn(1500, kCDiEntranceHelp) + "3000 quit\n", 0, -1, 1 },
		{ "tour", cdiClickOn(1500, kCDiEntranceTour) + "4000 quit\n", 3, -1, 1 },
		{ "show", cdiClickOn(1500, kCDiEntranceLeftShow) + "3000 quit\n", 0, -1, 1 },
		{ "booth help", cdiClickOn(1500, kCDiEntranceRight) + cdiClickOn(2200, kCDiBoothHelp) + "3500 quit\n", 0, -1, 2 },
		{ "character", cdiClickOn(1500, kCDiEntranceRight) + cdiClickOn(2200, kCDiBoothCharacter) + "3500 quit\n", 0, 1, 2 },
	};
	for (const Case &c : cases) {
		QuonRig rig(kEditionFestrelCDi);
		const BoothGameCDi game;
		CDiWatch watch;
		EXPECT_TRUE(playCDi(rig, c.script, watch, game).empty()) << c.name;
		if (c.held >= 0) {
			EXPECT_EQ(watch.heldSeen[c.mode], c.held) << c.name;
		}
		EXPECT_EQ(watch.screens.size(), c.screens) << c.name;
		if (!strcmp(c.name, "exit")) {
			EXPECT_LT(rig.host().millis(), 6000u) << "the exit ended the game";
		} else if (!strcmp(c.name, "tour")) {
			// Each picture's trigger started the next cycle set of the tour; the tour ended.
			const FestrelEngine &e = rig.festrel();
			EXPECT_EQ(e._helpStep, 4);
			// The frames see the third set run at least (the fourth may end with the record).
			EXPECT_TRUE(watch.tourCycle == 256 + FestrelEngine::kTourCycleMembers[2] ||
			            watch.tourCycle == 256 + FestrelEngine::kTourCycleMembers[3])
			    << watch.tourCycle;
			EXPECT_EQ(e._tourPlaying, 0);
			EXPECT_EQ(e._cycleSet, nullptr);
		} else if (!strcmp(c.name, "show")) {
			// The show's last picture made way for the overlay again, the cursor moves again.
			EXPECT_EQ(watch.overlayAfterAction, game.entranceOverlayColour);
			EXPECT_EQ(watch.besideAfterAction, 0);
			EXPECT_EQ(rig.festrel()._cursorMoves, 1);
		} else if (!strcmp(c.name, "booth help")) {
			// Its three triggers blinked the door on and off and the arrows on; its end stopped
			// the arrows' blinking.
			const FestrelEngine &e = rig.festrel();
			EXPECT_EQ(e._helpStep, 3);
			EXPECT_TRUE(watch.doorBlinkedInHelp);
			EXPECT_EQ(e._blinkArrows, 0);
			EXPECT_EQ(e._helpPlaying, 0);
		} else if (!strcmp(c.name, "help")) {
			// Broken off by the click that started it, it would end at its first picture.
			EXPECT_GE(watch.helpPictures, 3) << "the help's record played on";
			EXPECT_EQ(rig.festrel()._entranceUsed, 1);
		} else {
			EXPECT_EQ(watch.behindAfterCharacter, game.boothColour);
			EXPECT_GE(rig.host().millis(), 3500u);
		}
	}
}

// A screen whose fade, overlay or picture is missing is not opened: the game ends.
// A booth the library cannot show sends the player back to the entrance, told once naming
// the library, however often the player walks in.
TEST(QuonCDiBooths, BoothTheLibraryCannotShowLeadsBackToTheEntrance) {
	QuonRig rig(kEditionFestrelCDi);
	BoothGameCDi game;
	game.damagedGroup = 2; // Zimm's booth
	CDiWatch watch;
	Common::forgetFileWarnings();
	g_gui.clearRecords();
	const Common::StringArray warnings =
	    playCDi(rig, cdiClickOn(1500, kCDiEntranceRight) + cdiClickOn(3000, kCDiEntranceRight) + "5000 quit\n", watch, game);
	EXPECT_GE(rig.host().millis(), 5000u);
	ASSERT_EQ(warnings.size(), 1u);
	EXPECT_TRUE(warnings[0].hasPrefix("zq10.qnb: ")) << warnings[0].c_str();
	// Told on the screen too, once, naming the library.
	EXPECT_EQ(messagesShown(), 1);
	const Common::String told = GUI::MessageDialog::lastMessage().encode();
	EXPECT_TRUE(told.contains(" zq10.qnb ")) << told.c_str();
	ASSERT_FALSE(watch.screens.empty());
	EXPECT_EQ(watch.screens.back().booth, FestrelEngine::kMainEntrance);
	EXPECT_EQ(watch.screens.back().previous, FestrelEngine::kZimmsBooth);
	EXPECT_EQ(rig.festrel()._mainLib, nullptr);
}

// Members of the entrance that hold another kind of record, each told naming the library:
// without its overlay (a word, not a picture) the entrance cannot be shown and the game ends
// with it; with words for its colour-cycle sets it is shown without them, told once however many
// there are.
TEST(QuonCDiBooths, EntranceMembersOfAnotherKind) {
	struct Case {
		const char *what;
		bool overlayIsAWord, cycleSetsAreWords;
		bool ends;
		Common::StringArray told; // what each warning holds after "zq10.qnb: " or in it
	};
	const Case cases[] = {
		{ "the overlay a word", true, false, true,
		  { "openBooth(): The resources of the booth are missing", "The main entrance of zq10.qnb cannot be shown" } },
		{ "the cycle sets words", false, true, false,
		  { "the main entrance miss the members 0x0819 0x0820 0x082A 0x0831 0x0836 0x083F 0x0845," } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		QuonRig rig(kEditionFestrelCDi);
		BoothGameCDi game;
		game.noEntranceOverlay = c.overlayIsAWord;
		game.entranceCycleSetsAreWords = c.cycleSetsAreWords;
		CDiWatch watch;
		Common::forgetFileWarnings();
		const Common::StringArray warnings = playCDi(rig, "5000 quit\n", watch, game);
		EXPECT_EQ(rig.host().millis() < 5000u, c.ends);
		ASSERT_EQ(warnings.size(), c.told.size());
		EXPECT_TRUE(warnings[0].hasPrefix("zq10.qnb: ")) << warnings[0].c_str();
		for (uint i = 0; i < c.told.size(); i++)
			EXPECT_TRUE(warnings[i].contains(c.told[i])) << warnings[i].c_str();
		if (c.ends) {
			EXPECT_EQ(rig.festrel()._loadedGroups, 0);
			EXPECT_EQ(rig.festrel()._mainLib, nullptr);
		} else {
			ASSERT_FALSE(watch.screens.empty());
			EXPECT_EQ(watch.screens.back().booth, FestrelEngine::kMainEntrance);
		}
	}
}

// The entrance of a CD-i game opened by hand: display, view ports, record store, no disc stream
// (so the entrance's animations do not play).
void atCDiEntrance(const BoothGameCDi &game, int16 letters, const std::function<void(FestrelEngine &)> &body) {
	QuonRig rig(kEditionFestrelCDi);
	game.write(rig.host());
	bool ran = false;
	rig.run([&](FestrelEngine &e) {
		e._memberBase = 256;
		ASSERT_TRUE(e.initQUON());
		ASSERT_TRUE(e.allocResourceIndex());
		e.initCallbacksCDi();
		ASSERT_TRUE(e.openQUONLib(&e._mainLib, &e._cdiCallbacks[0], "zq10.qnb"));
		ASSERT_TRUE(e.getQUONGroup(e._mainLib, 0, 1));
		ASSERT_TRUE(e.initCRS(FestrelEngine::kStoreSize));
		e._curIntState->tickStep = -1;
		e._curIntState->countStep = -1;
		e._lettersWon = letters;
		e._currentBooth = FestrelEngine::kMainEntrance;
		ASSERT_TRUE(e.loadBooth(FestrelEngine::kMainEntrance));
		e._boothPictCDi = e.takeBoothMembers(FestrelEngine::kMainEntrance);
		ASSERT_NE(e._boothPictCDi, nullptr);
		ran = true;
		body(e);
		e.unloadBooth();
		e.freeVRam();
		e.closeQUONLib(&e._mainLib);
		e.freeResourceIndex();
	});
	EXPECT_TRUE(ran);
}

// The reset takes the entrance back to no letters: the games' records go, the picture of the
// no-letters group is drawn behind; when that group cannot be loaded the freed picture of the
// letter is not drawn again.
TEST(QuonCDiBooths, ResetTakesTheEntranceBackToNoLetters) {
	for (bool broken : { false, true }) {
		BoothGameCDi game;
		game.brokenNoLetters = broken;
		atCDiEntrance(game, 1, [&](FestrelEngine &e) {
			const byte data[2] = { 1, 2 };
			ASSERT_TRUE(e.vSave(data, 2, "Zimm"));
			ASSERT_TRUE(e.vSave(data, 2, "ZimmGlobal"));
			Testing::WarningLog log("zq10.qnb: ");
			e._pressedHotSpot = 6;
			EXPECT_FALSE(e.handleButtonPressCDi()) << broken;
			byte out[2];
			EXPECT_FALSE(e.vLoad(out, "Zimm")) << broken;
			EXPECT_TRUE(e.vLoad(out, "ZimmGlobal")) << broken;
			EXPECT_EQ(e._lettersWon, 0) << broken;
			EXPECT_EQ(e._entranceUsed, 1) << broken;
			EXPECT_EQ(e._boothNode.flags & IntNode::kFlagDisabled, 0) << broken;
			const int behind = displayedPixel(e, 1, 100, 100);
			if (broken) {
				// The archive is told once: the picture the group could not take, and the group
				// not loaded counted under it.
				ASSERT_EQ(log.messages.size(), 1u);
				EXPECT_TRUE(log.messages[0].hasPrefix("zq10.qnb: ")) << log.messages[0].c_str();
				EXPECT_EQ(e._boothPictCDi, nullptr);
				EXPECT_NE(behind, game.oneLetterColour);
			} else {
				EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();
				EXPECT_EQ(e._boothPictCDi, e.memberAddr(e._mainLib, 0x0900));
				EXPECT_EQ(behind, game.entranceColour);
			}
		});
	}
}

} // End of anonymous namespace
