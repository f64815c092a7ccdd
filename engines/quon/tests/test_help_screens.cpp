// The help screens of the balloon and the asteroid game in both editions, on help objects read
// by the games' own load callbacks from a synthetic archive: the starting cursor, hover and
// highlight, the edge rules of the hit tests, the spoken help with its trigger-driven flashes,
// a click that stops it, and the leave / play / quit results.

#include <string.h>

#include <functional>

#include <gtest/gtest.h>


#include "backends/headless/headless-system.h"
#include "gui/message.h"
#include "fixtures/booth_cdi.h"
#include "fixtures/help_level.h"
#include "fixtures/prax_level.h"
#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "fixtures/tolver_level.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/events.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;
using Festrel::FestrelEngine;

namespace {

typedef HelpLevel::Game Game;

// A PC engine with the game set up from its archive, the help objects from "help.qnb" and the
// booth game's animation file.
struct HelpPC {
	QuonRig rig{ kEditionFestrelPC };
	XpLib &xp;
	FestrelEngine &e;
	Game game;
	HelpLevel level;
	QUONLib *lib = nullptr;
	explicit HelpPC(Game g, const HelpLevel &h = HelpLevel(), int triggers = 4)
	    : xp(rig.startPlatform(true)), e(rig.festrel()), game(g), level(h) {
		EXPECT_TRUE(e.initVRam(FestrelEngine::kStoreSize));
		xp.postEvent(kXPEventTimer, 0, nullptr); // the booth's timer the game waits for
		if (game == HelpLevel::kPrax) {
			PraxArchive().writePC(rig.host());
			EXPECT_TRUE(e.initPrax());
		} else {
			TolverArchive().writePC(rig.host());
			EXPECT_TRUE(e.initTolver());
		}
		level.write(rig.host(), game);
		EXPECT_TRUE(e.openQUONLib(&lib, &e._games[game == HelpLevel::kPrax ? FestrelEngine::kPrax : FestrelEngine::kTolver].callbacks,
		                          e.assetPath("help.qnb")));
		EXPECT_TRUE(e.getQUONGroup(lib, 0, 1));
		byte *table = e.memberAddr(lib, HelpLevel::tableMember(level.objects.size()));
		byte *sequence = e.memberAddr(lib, HelpLevel::sequenceMember(level.objects.size()));
		(game == HelpLevel::kPrax ? e._praxHelpObjects : e._tolverHelpObjects) = table;
		(game == HelpLevel::kPrax ? e._praxHelpSequence : e._tolverHelpSequence) = sequence;
		const Bytes av = HelpLevel::animation(triggers);
		rig.host().writeGameFile("zq_og.av", av.data(), av.size());
		e._avFile = e.openRTF(e.assetPath("zq_og.av"));
		EXPECT_NE(e._avFile, nullptr);
		// The scene's colours stand at the objects' colour indices.
		byte rgb[3 * 40];
		for (int i = 0; i < 3 * 40; i++)
			rgb[i] = (byte)(0xA0 + i);
		xp.setPalette(40, 200, rgb);
		uint32 value = 0;
		while (xp.getEvent(kXPEventNone, value, nullptr)) {
		}
	}
	~HelpPC() {
		e.stopAnimation();
		e.closeRTF(e._avFile);
		e._avFile = nullptr;
		if (game == HelpLevel::kPrax) {
			e._praxHelpObjects = e._praxHelpSequence = nullptr;
			e.cleanUpPrax();
		} else {
			e._tolverHelpObjects = e._tolverHelpSequence = nullptr;
			e.cleanUpTolver();
		}
		e.freeQUONGroup(lib, 0, 1);
		e.closeQUONLib(&lib);
	}
	bool prax() const { return game == HelpLevel::kPrax; }
	int16 help() { return prax() ? e.helpPrax() : e.helpTolver(); }
	byte *table() const { return prax() ? e._praxHelpObjects : e._tolverHelpObjects; }
	byte *object(int i) const { return e.getResolvedPtr(table(), 4 * i); }
	byte *hovered() const { return prax() ? e._praxHoverObject : e._tolverHoverObject; }
	byte *flashing() const { return prax() ? e._praxFlashObject : e._tolverFlashObject; }
	bool lit(int i) const { return READ_UINT32(object(i) + 8) & 1; }
	int16 showHelp() const { return prax() ? e._praxShowHelp : e._tolverShowHelp; }
	// The palette entry of colour c of object i.
	const byte *colour(int i, int c) const { return xp.palette() + 3 * (level.objects[i].firstColour + c); }
	// Host input, 20 ms apart once the screen is up, played while it runs.
	Common::String script;
	uint32 at = 100;
	void move(int x, int y) {
		lastX = x;
		lastY = y;
		script += Common::String::format("%u move %d %d\n", at, x, y);
		at += 20;
	}
	// A click where the cursor is.
	void click() {
		script += Common::String::format("%u click %d %d\n", at, lastX, lastY);
		at += 20;
	}
	int lastX = 50, lastY = 40;
	// The centre of object i.
	void moveTo(int i) {
		const HelpObjectDef &o = level.objects[i];
		move(o.x + o.width / 2, o.y + o.height / 2);
	}
	int16 run(uint32 quitAt = 0) {
		if (quitAt)
			script += Common::String::format("%u quit\n", quitAt);
		EXPECT_TRUE(rig.host().loadEventScript(script));
		return help();
	}
};

const Game kGames[] = { HelpLevel::kPrax, HelpLevel::kTolver };

// The cursor starts 10 pixels inside the first object's lower right corner, which is hovered
// and highlighted at once; a click there chooses it. Leave gives 0, play 1 and clears the
// show-help flag; on leaving every object is back in its normal colours and the game's frame
// rate and inactivity time-out are back.
TEST(QuonHelpScreenPC, StartCursorAndChoices) {
	const struct Case {
		int object; // moved to before the click; -1: no move
		int16 result;
		int16 showHelp;
	} cases[] = { { -1, 0, 1 }, { 1, 1, 0 }, { 0, 0, 1 } };
	for (Game game : kGames) {
		HelpPC r(game);
		EXPECT_EQ(r.run(50), -1);
		int16 x = 20 + 40 - 10, y = 30 + 20 - 10;
		r.xp.virtualToScreen(x, y);
		EXPECT_EQ(r.xp.cursorX(), x) << game;
		EXPECT_EQ(r.xp.cursorY(), y) << game;
		EXPECT_EQ(r.hovered(), r.object(0)) << game;
		EXPECT_TRUE(r.lit(0)) << game;
		EXPECT_EQ(r.colour(0, 0)[0], r.prax() ? 0x10 : r.xp.palette()[0]) << game;
	}
	for (Game game : kGames) {
		for (const Case &c : cases) {
			HelpPC r(game);
			if (c.object >= 0)
				r.moveTo(c.object);
			r.click();
			EXPECT_EQ(r.run(), c.result) << game << " " << c.object;
			EXPECT_EQ(r.showHelp(), c.showHelp) << game << " " << c.object;
			EXPECT_EQ(r.hovered(), r.object(c.object < 0 ? 0 : c.object));
			for (int i = 0; i < 3; i++) {
				EXPECT_FALSE(r.lit(i)) << game << " " << i;
				// The normal colours are those the scene had.
				EXPECT_EQ(r.colour(i, 0)[0], (byte)(0xA0 + 3 * (r.level.objects[i].firstColour - 200))) << i;
			}
		}
	}
}

// Hover: the found object lights up (its highlight colours in the palette), the one left goes
// back to normal; a point outside every object hovers nothing, and a click there does nothing.
// The state is read where a host quit stops the screen.
TEST(QuonHelpScreenPC, HoverAndHighlight) {
	for (Game game : kGames) {
		HelpPC r(game);
		r.moveTo(1);
		r.move(300, 200); // nothing there
		r.click();
		r.moveTo(2);
		EXPECT_EQ(r.run(300), -1) << game;
		EXPECT_EQ(r.hovered(), r.object(2));
		EXPECT_FALSE(r.lit(0));
		EXPECT_FALSE(r.lit(1));
		EXPECT_TRUE(r.lit(2));
		const byte *c = r.colour(2, 0);
		if (r.prax()) {
			EXPECT_EQ(c[0], 0x70); // the object's own highlight colours
		} else {
			// The asteroid game shows the colours at its second index (0 here: the scene's colour 0).
			EXPECT_EQ(memcmp(c, r.xp.palette(), 3), 0);
		}
		EXPECT_EQ(r.colour(1, 0)[0], (byte)(0xA0 + 30)) << "back to the scene's colour";
	}
}

// The edge rules: a point on the left or top edge of a box is on the object except in the
// asteroid game's PC help screen; the right and bottom edges are outside in both.
TEST(QuonHelpScreenPC, EdgeRules) {
	const struct Case {
		int x, y;
		bool prax, tolver;
	} cases[] = {
		{ 100, 40, true, false },  // left edge of the play object
		{ 120, 30, true, false },  // top edge
		{ 101, 31, true, true },   // just inside
		{ 139, 49, true, true },   // last pixel
		{ 140, 40, false, false }, // right edge
		{ 120, 50, false, false }, // bottom edge
	};
	for (Game game : kGames) {
		for (const Case &c : cases) {
			HelpPC r(game);
			r.move(c.x, c.y);
			EXPECT_EQ(r.run(200), -1);
			const bool on = r.prax() ? c.prax : c.tolver;
			EXPECT_EQ(r.hovered(), on ? r.object(1) : nullptr) << game << " " << c.x << "," << c.y;
			EXPECT_EQ(r.lit(1), on) << game << " " << c.x << "," << c.y;
			EXPECT_FALSE(r.lit(0)) << "the first object went back to normal";
		}
	}
}

// The spoken help: its triggers flash the help sequence's objects in turn (steps 0 and 2 light
// the first and the second, 1 and 3 end the flashing), the spoken object stays lit while the
// speech runs; a quit ends the screen where it stands.
TEST(QuonHelpScreenPC, SpeechTriggersFlashTheSequence) {
	const struct Case {
		uint32 quitAt;
		int flashing; // sequence entry; -1: none
		int16 step;
	} cases[] = {
		{ 270, -1, 0 },
		{ 370, 0, 1 },
		{ 470, -1, 2 },
		{ 570, 1, 3 },
		{ 670, -1, 4 },
	};
	for (Game game : kGames) {
		for (const Case &c : cases) {
			HelpPC r(game);
			r.moveTo(2);
			r.click();
			EXPECT_EQ(r.run(c.quitAt), -1);
			const int16 step = r.prax() ? r.e._praxHelpStep : r.e._tolverHelpStep;
			EXPECT_EQ(step, c.step) << game << " " << c.quitAt;
			byte *expected = c.flashing < 0 ? nullptr : r.object(r.level.sequence[c.flashing]);
			EXPECT_EQ(r.flashing(), expected) << game << " " << c.quitAt;
			if (expected) {
				EXPECT_TRUE(READ_UINT32(expected + 8) & 1);
				EXPECT_NE(r.prax() ? r.e._praxFlashTimer : r.e._tolverFlashTimer, 0u);
			}
			EXPECT_TRUE(r.lit(2)) << "the spoken object is hovered";
		}
	}
}

// A click while the speech runs stops it and its flashing; on the spoken object it does not
// start it again. Moving off the spoken object while it speaks keeps it lit.
TEST(QuonHelpScreenPC, ClickStopsTheSpeech) {
	// Clicks after the first trigger: away from every object, and on the spoken object (a
	// restart would have reached step 2 by the quit).
	const char *const scripts[] = { "380 click 300 200\n730 quit\n", "380 click 200 40\n730 quit\n" };
	for (Game game : kGames) {
		for (const char *script : scripts) {
			HelpPC r(game);
			r.moveTo(2);
			r.click();
			r.script += script;
			EXPECT_EQ(r.run(), -1);
			const int16 step = r.prax() ? r.e._praxHelpStep : r.e._tolverHelpStep;
			EXPECT_EQ(step, 1) << game << " " << script;
			EXPECT_EQ(r.flashing(), nullptr) << game << " " << script;
			EXPECT_FALSE(r.lit(r.level.sequence[0])) << game << " " << script;
		}
	}
	for (Game game : kGames) {
		HelpPC r(game);
		r.moveTo(2);
		r.click();
		r.move(300, 200);
		EXPECT_EQ(r.run(250), -1);
		EXPECT_TRUE(r.lit(2)) << game << ": the spoken object stays lit while it speaks";
	}
}

// An empty help table leaves the game at once with a warning; colour counts beyond the seven
// saved colours are cut to them with a warning.
TEST(QuonHelpScreenPC, EmptyTableAndTooManyColours) {
	for (Game game : kGames) {
		HelpLevel none;
		none.objects.resize(0);
		none.sequence.clear();
		HelpPC r(game, none);
		Common::forgetFileWarnings();
		Testing::WarningLog log(r.prax() ? "prax.qnb: FestrelEngine::help" : "tolver.qnb: FestrelEngine::help");
		EXPECT_EQ(r.help(), 0);
		EXPECT_EQ(r.help(), 0);
		ASSERT_EQ(log.messages.size(), 1u) << "told once, not at each visit";
		EXPECT_NE(strstr(log.messages[0].c_str(), r.prax() ? "The help object table is empty" : "The help objects are missing"),
		          nullptr);
		// The game cannot be played: the player is told which file it is.
		const Common::String told = GUI::MessageDialog::lastMessage().encode();
		EXPECT_TRUE(told.contains(r.prax() ? " prax.qnb " : " tolver.qnb ")) << told.c_str();
	}
	for (Game game : kGames) {
		HelpLevel many;
		many.objects[1].count = 12;
		HelpPC r(game, many);
		Testing::WarningLog log("FestrelEngine::help");
		r.moveTo(1);
		EXPECT_EQ(r.run(200), -1);
		ASSERT_FALSE(log.messages.empty());
		EXPECT_NE(strstr(log.messages[0].c_str(), "The help object has too many colors"), nullptr);
		EXPECT_TRUE(r.lit(1));
		// Colours 7 on are not the object's.
		EXPECT_EQ(r.colour(1, 7)[0], (byte)(0xA0 + 3 * 17));
	}
}

// --- The CD-i help screens ---

// Runs body on a CD-i engine with the game started from its archive and the help objects from
// "help.qnb" (read by the game's CD-i loaders), while the host script plays.
typedef std::function<void()> FrameWatch;

void watchFrame(Backends::HeadlessSystem &, void *refCon) {
	(*(FrameWatch *)refCon)();
}

// The game's help stream holds `records` records of speech (none: no stream file); watch runs
// at every frame shown.
void inHelpCDi(Game game, const HelpLevel &level, const Common::String &script,
               const std::function<void(FestrelEngine &, byte *table)> &body, int records = 0,
               FrameWatch watch = FrameWatch()) {
	QuonRig rig(kEditionFestrelCDi);
	BoothGameCDi().write(rig.host());
	if (records) {
		const Bytes stream = HelpLevel::helpStream(game, records);
		rig.host().writeGameFile(HelpLevel::helpStreamName(game), stream.data(), stream.size());
	}
	if (watch)
		rig.host().system().setFrameHook(watchFrame, &watch);
	if (game == HelpLevel::kPrax) {
		const Bytes zq20 = QnbWriter::cdi(PraxArchive().library(true));
		rig.host().writeGameFile("zq20.qnb", zq20.data(), zq20.size());
	} else {
		TolverArchive().writeCDi(rig.host());
	}
	level.write(rig.host(), game, true);
	ASSERT_TRUE(rig.host().loadEventScript(script));
	rig.host().system().setKeepAllFrames(false);
	rig.run([&](FestrelEngine &e) {
		ASSERT_TRUE(e.allocResourceIndex());
		ASSERT_TRUE(e.initQUON());
		e.initCallbacksCDi();
		e.fillPraxCallbacks();
		e.fillTolverCallbacks();
		ASSERT_TRUE(e.initVRam(FestrelEngine::kStoreSize));
		ASSERT_TRUE(e.openQUONLib(&e._mainLib, &e._cdiCallbacks[0], "zq10.qnb"));
		ASSERT_TRUE(e.getQUONGroup(e._mainLib, 0, 1));
		// The cursor follows the host pointer, as in the booths.
		ASSERT_TRUE(e.getQUONGroup(e._mainLib, 0x100, 1));
		e.setUpCursor(e.memberAddr(e._mainLib, 0x100), e.viewPortAt(0), 1);
		if (records) {
			ASSERT_EQ(e.dsInit(2, 1, 1), 0);
		}
		ASSERT_TRUE(e.openQUONLib(&e._gamesLib, &e._cdiCallbacks[1], "zq20.qnb"));
		const bool prax = game == HelpLevel::kPrax;
		ASSERT_TRUE(prax ? e.initPrax() : e.initTolver());
		QUONLib *lib = nullptr;
		ASSERT_TRUE(e.openQUONLib(&lib, &e._cdiCallbacks[1], "help.qnb"));
		ASSERT_TRUE(e.getQUONGroup(lib, 0, 1));
		byte *table = e.memberAddr(lib, HelpLevel::tableMember(level.objects.size()));
		(prax ? e._praxHelpObjects : e._tolverHelpObjects) = table;
		(prax ? e._praxHelpSequence : e._tolverHelpSequence) =
		    e.memberAddr(lib, HelpLevel::sequenceMember(level.objects.size()));
		body(e, table);
		(prax ? e._praxHelpObjects : e._tolverHelpObjects) = nullptr;
		(prax ? e._praxHelpSequence : e._tolverHelpSequence) = nullptr;
		if (prax)
			e.cleanUpPrax();
		else
			e.cleanUpTolver();
		e.freeQUONGroup(lib, 0, 1);
		e.closeQUONLib(&lib);
		if (records)
			e.dsTerm();
	});
	rig.host().system().setFrameHook(nullptr, nullptr);
}

int16 helpCDi(FestrelEngine &e, Game game) {
	return game == HelpLevel::kPrax ? e.helpPrax() : e.helpTolver();
}

byte *hoveredCDi(FestrelEngine &e, Game game) {
	return game == HelpLevel::kPrax ? e._praxHoverObject : e._tolverHoverObject;
}

// The start cursor stands 10 pixels inside the first object's lower right corner; the first
// pass of the loop hovers it. A quit ends the screen with 0 in both games.
TEST(QuonHelpScreenCDi, StartCursorAndQuit) {
	for (Game game : kGames) {
		inHelpCDi(game, HelpLevel(), "300 quit\n", [&](FestrelEngine &e, byte *table) {
			EXPECT_EQ(helpCDi(e, game), 0) << game;
			EXPECT_EQ(e._cursorX, 20 + 40 - 10) << game;
			EXPECT_EQ(e._cursorY, 30 + 20 - 10) << game;
			EXPECT_EQ(hoveredCDi(e, game), e.getResolvedPtr(table, 0)) << game;
			EXPECT_EQ(e._cursorColor, game == HelpLevel::kPrax ? -256 : -65536);
			// A lit object shows its own highlight colours (pad, red, green, blue).
			if (game == HelpLevel::kPrax) {
				e.hilitePraxHelpObject(e.getResolvedPtr(table, 0), 1);
				EXPECT_EQ(e.getPackedColor(200), 0x00101112u);
				EXPECT_EQ(e.getPackedColor(201), 0x00131415u);
			}
		});
	}
}

// A click chooses the hovered object: leave 0, play 1 (and the show-help flag is cleared); a
// first object of 10 x 10 puts the start cursor on its top left corner, which is on it on the
// CD-i.
TEST(QuonHelpScreenCDi, ChoicesAndTheTopLeftEdge) {
	const struct Case {
		uint32 kind;
		int16 result;
	} cases[] = { { 0, 0 }, { 1, 1 } };
	for (Game game : kGames) {
		for (const Case &c : cases) {
			HelpLevel level;
			level.objects[0] = HelpLevel::object(c.kind, 60, 70, 10, 10, 200, 2, 0x10);
			inHelpCDi(game, level, "400 click 60 70\n2000 quit\n", [&](FestrelEngine &e, byte *table) {
				EXPECT_EQ(helpCDi(e, game), c.result) << game << " " << c.kind;
				EXPECT_EQ(hoveredCDi(e, game), e.getResolvedPtr(table, 0)) << game << " " << c.kind;
				const int16 showHelp = game == HelpLevel::kPrax ? e._praxShowHelp : e._tolverShowHelp;
				EXPECT_EQ(showHelp, c.result ? 0 : 1) << game << " " << c.kind;
				EXPECT_FALSE(READ_UINT32(e.getResolvedPtr(table, 0) + 8) & 1) << "shown normal on leaving";
			});
		}
	}
}

// The trigger signals of the help stream step the flashing: a record end (0xFB110000, which
// has bit 0x100000) flashes the next sequence object at even steps and ends the flashing at
// odd ones; a signal without the bit, or a play whose record count has run out, ends the
// sequence (step -1).
TEST(QuonHelpScreenCDi, StreamSignalsStepTheFlashing) {
	const struct Step {
		uint32 reason;
		int32 recordsLeft;
		int16 step;
		int flashing; // sequence entry; -1: none
	} steps[] = {
		{ Quon::QuonEngine::kDsReasonRecord, 4, 1, 0 },
		{ Quon::QuonEngine::kDsReasonRecord, 3, 2, -1 },
		{ Quon::QuonEngine::kDsReasonRecord, 2, 3, 1 },
		{ Quon::QuonEngine::kDsReasonRecord, 1, 4, -1 },
		{ Quon::QuonEngine::kDsReasonRecord, 1, 4, -1 }, // nothing from step 4 on
		{ Quon::QuonEngine::kDsReasonRecord, 0, -1, -1 },
	};
	for (Game game : kGames) {
		inHelpCDi(game, HelpLevel(), "", [&](FestrelEngine &e, byte *table) {
			const bool prax = game == HelpLevel::kPrax;
			const HelpLevel level;
			void (*signal)(uint32, uint32) = prax ? Festrel::flashPraxHelpObjectCb : Festrel::advanceHelpAnimationCb;
			int16 &step = prax ? e._praxHelpStep : e._tolverHelpStep;
			byte *&flashing = prax ? e._praxFlashObject : e._tolverFlashObject;
			step = 0;
			for (const Step &s : steps) {
				e._dsPcb.records = s.recordsLeft;
				signal(s.reason, 0);
				EXPECT_EQ(step, s.step) << game << " " << s.recordsLeft;
				byte *expected = s.flashing < 0 ? nullptr : e.getResolvedPtr(table, 4 * level.sequence[s.flashing]);
				EXPECT_EQ(flashing, expected) << game << " " << s.step;
				if (expected) {
					EXPECT_TRUE(READ_UINT32(expected + 8) & 1);
				}
			}
			// An abort signal in the middle of a sequence ends it and the flashing.
			step = 0;
			e._dsPcb.records = 4;
			signal(Quon::QuonEngine::kDsReasonRecord, 0);
			signal(Quon::QuonEngine::kDsReasonAbort, 0);
			EXPECT_EQ(step, -1) << game;
			EXPECT_EQ(flashing, nullptr) << game;
			EXPECT_FALSE(READ_UINT32(e.getResolvedPtr(table, 4 * level.sequence[0]) + 8) & 1) << game;
		});
	}
}

// What the CD-i help screen shows at moments of the host clock.
struct HelpMoment {
	int hovered;  // object index; -1: none
	int flashing; // object index; -1: none
	uint32 lit;   // bit i: object i highlighted
	int16 step;
	bool speaking;
};

// Records the help state at the first frame shown at or after each of times (ms).
struct HelpMoments {
	Game game;
	Common::Array<uint32> times;
	Common::Array<HelpMoment> seen;
	FestrelEngine *e = nullptr;
	byte *table = nullptr;
	int indexOf(const byte *object) const {
		for (int i = 0; i < 3; i++)
			if (object && object == e->getResolvedPtr(table, 4 * i))
				return i;
		return -1;
	}
	void frame() {
		if (!table || seen.size() >= times.size() || static_cast<Backends::HeadlessSystem *>(g_system)->elapsedMillis() < times[seen.size()])
			return;
		const bool prax = game == HelpLevel::kPrax;
		HelpMoment m;
		m.hovered = indexOf(prax ? e->_praxHoverObject : e->_tolverHoverObject);
		m.flashing = indexOf(prax ? e->_praxFlashObject : e->_tolverFlashObject);
		m.lit = 0;
		for (int i = 0; i < 3; i++)
			m.lit |= (READ_UINT32(e->getResolvedPtr(table, 4 * i) + 8) & 1) << i;
		m.step = prax ? e->_praxHelpStep : e->_tolverHelpStep;
		m.speaking = e->_dsPlaying != 0;
		seen.push_back(m);
	}
};

// Plays script on the CD-i help screen with a help stream of five records, and records the
// help state at the times.
HelpMoments helpMomentsCDi(Game game, const Common::String &script, const Common::Array<uint32> &times) {
	HelpMoments moments;
	moments.game = game;
	moments.times = times;
	inHelpCDi(
	    game, HelpLevel(), script,
	    [&](FestrelEngine &e, byte *table) {
		    moments.e = &e;
		    moments.table = table;
		    EXPECT_EQ(e._praxHelpOpen + e._tolverHelpOpen, 1) << "the help stream is open";
		    helpCDi(e, game);
		    moments.table = nullptr;
	    },
	    5, [&]() { moments.frame(); });
	EXPECT_EQ(moments.seen.size(), times.size()) << game;
	return moments;
}

// The host pointer moves the CD-i cursor: the object under it lights up, the one left goes
// back to normal, and a point on no object hovers nothing.
TEST(QuonHelpScreenCDi, HoverByTheHostPointer) {
	for (Game game : kGames) {
		const HelpMoments m = helpMomentsCDi(game, "400 move 120 40\n900 move 300 200\n1400 move 200 40\n2200 quit\n",
		                                     { 300, 800, 1300, 1800 });
		const struct {
			int hovered;
			uint32 lit;
		} expected[] = { { 0, 1 }, { 1, 2 }, { -1, 0 }, { 2, 4 } };
		for (uint i = 0; i < m.seen.size(); i++) {
			EXPECT_EQ(m.seen[i].hovered, expected[i].hovered) << game << " " << i;
			EXPECT_EQ(m.seen[i].lit, expected[i].lit) << game << " " << i;
		}
	}
}

// A click on the spoken object plays the help stream; every record it ends (its trigger
// sectors end them) steps the flashing: the first and the second object of the help sequence
// in turn, with a pause between them; the end of the last record ends the sequence. The spoken
// object stays lit while the speech runs.
TEST(QuonHelpScreenCDi, SpeechTriggersFlashTheSequence) {
	const HelpLevel level;
	const struct {
		int16 step;
		int flashing; // sequence entry; -1: none
		bool speaking;
	} expected[] = { { 0, -1, true }, { 1, 0, true }, { 2, -1, true }, { 3, 1, true }, { 4, -1, true }, { -1, -1, false } };
	for (Game game : kGames) {
		// Records end about every 200 ms from the click on.
		const HelpMoments m = helpMomentsCDi(game, "400 move 200 40\n500 click 200 40\n2500 quit\n",
		                                     { 630, 830, 1030, 1230, 1430, 1800 });
		for (uint i = 0; i < m.seen.size(); i++) {
			EXPECT_EQ(m.seen[i].step, expected[i].step) << game << " " << i;
			EXPECT_EQ(m.seen[i].flashing, expected[i].flashing < 0 ? -1 : level.sequence[expected[i].flashing])
			    << game << " " << i;
			EXPECT_EQ(m.seen[i].speaking, expected[i].speaking) << game << " " << i;
			if (expected[i].speaking) {
				EXPECT_TRUE(m.seen[i].lit & 4) << game << " " << i;
			}
		}
	}
}

// A click while the speech runs stops it and its flashing, on no object as on the spoken
// object, which it does not start again.
TEST(QuonHelpScreenCDi, ClickStopsTheSpeech) {
	const HelpLevel level;
	const char *const clicks[] = { "900 move 300 200\n1000 click 300 200\n", "1000 click 200 40\n" };
	for (Game game : kGames) {
		for (const char *click : clicks) {
			const Common::String script = Common::String("400 move 200 40\n500 click 200 40\n") + click + "2500 quit\n";
			const HelpMoments m = helpMomentsCDi(game, script, { 850, 1300, 1800 });
			ASSERT_EQ(m.seen.size(), 3u);
			EXPECT_EQ(m.seen[0].flashing, level.sequence[0]) << game << " " << click;
			EXPECT_TRUE(m.seen[0].speaking) << game << " " << click;
			for (int i = 1; i < 3; i++) {
				EXPECT_FALSE(m.seen[i].speaking) << game << " " << click << i;
				EXPECT_EQ(m.seen[i].step, -1) << game << " " << click << i;
				EXPECT_EQ(m.seen[i].flashing, -1) << game << " " << click << i;
				EXPECT_FALSE(m.seen[i].lit & (1u << level.sequence[0])) << game << " " << click << i;
			}
		}
	}
}

// No help objects: a warning and 0; more than 7 colours: a warning and only 7 are read.
TEST(QuonHelpScreenCDi, EmptyTableAndTooManyColours) {
	for (Game game : kGames) {
		HelpLevel none;
		none.objects.resize(0);
		none.sequence.clear();
		inHelpCDi(game, none, "", [&](FestrelEngine &e, byte *) {
			Common::forgetFileWarnings();
			Testing::WarningLog log("zq20.qnb: FestrelEngine::help");
			EXPECT_EQ(helpCDi(e, game), 0);
			ASSERT_EQ(log.messages.size(), 1u);
			EXPECT_NE(strstr(log.messages[0].c_str(),
			                 game == HelpLevel::kPrax ? "helpPraxCDi(): The help object table is empty"
			                                          : "helpTolverCDi(): The help objects are missing"),
			          nullptr);
			const Common::String told = GUI::MessageDialog::lastMessage().encode();
			EXPECT_TRUE(told.contains(" zq20.qnb ")) << told.c_str();
		});
		HelpLevel many;
		many.objects[1].count = 9;
		inHelpCDi(game, many, "300 quit\n", [&](FestrelEngine &e, byte *table) {
			// The next record starts right behind the seven normal colours.
			byte *next = e.getResolvedPtr(table, 8);
			Testing::WarningLog log("FestrelEngine::help");
			EXPECT_EQ(helpCDi(e, game), 0);
			ASSERT_FALSE(log.messages.empty());
			EXPECT_NE(strstr(log.messages[0].c_str(), "The help object has too many colors"), nullptr);
			EXPECT_EQ(READ_UINT32(next), 2u) << "nothing written past the seven colours";
		});
	}
}

} // End of anonymous namespace
