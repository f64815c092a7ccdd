// The booth game's shell: the barker, the PC start-up on a synthetic booths library, the booth
// colours and help blinking in both flavours, and the CD-i booth services.

#include <string.h>

#include <gtest/gtest.h>

#include "common/endian.h"
#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "gui/dialogs.h"
#include "gui/message.h"

#include "fixtures/booth_cdi.h"
#include "fixtures/booth_level.h"
#include "fixtures/cdi_game.h"
#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "fixtures/rtf_writer.h"
#include "fixtures/zimm_level.h"
#include "quon/cdi/compositor.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;
using Festrel::FestrelEngine;

namespace {

// The image contribution factor instruction (4) of a field table, or 0 without one.
uint32 icf(Quon::QuonEngine &e, int32 fct) {
	const Quon::CdiCompositor::FieldTable *t = e._cdiCompositor->getFct(fct);
	return t && t->instructions.size() > 4 ? t->instructions[4] : 0;
}

// A booth game whose shows return scripted ids and record what they were given.
class ScriptedBooths : public FestrelEngine {
public:
	using FestrelEngine::FestrelEngine;
	Common::Array<int16> script, given;
	int16 show(int16 previousId) {
		given.push_back(previousId);
		int16 next = script[0];
		script.remove_at(0);
		return next;
	}
};

TEST(QuonBoothBarker, RegistrationKeepsToTheTable) {
	QuonRig rig(kEditionFestrelPC);
	FestrelEngine &e = rig.festrel();
	Festrel::BarkerTable *table = e.createBarker(2, 17);
	ASSERT_TRUE(table);
	EXPECT_EQ(table->count, 16);
	for (int16 id : { 1, 18, -3 }) {
		EXPECT_FALSE(e.registerSideShow(table, &FestrelEngine::mainEntrance, id)) << id;
		EXPECT_EQ(e._errorCode, FestrelEngine::kErrorBadShowId);
		EXPECT_TRUE(e.checkError());
	}
	for (const FestrelEngine::SideShow &s : table->entries)
		EXPECT_EQ(s, nullptr);
	EXPECT_TRUE(e.registerSideShow(table, &FestrelEngine::zimmGame, 10));
	EXPECT_EQ(e._errorCode, 0);
	EXPECT_EQ(table->entries[8], &FestrelEngine::zimmGame);
	e.freeBarker(table);
	e.freeBarker(nullptr);
}

TEST(QuonBoothBarker, FollowsTheIdsTheShowsReturn) {
	Testing::TestHost host;
	ScriptedBooths e(&host.system(), quonGameDescription(kEditionFestrelPC));
	Festrel::BarkerTable *table = e.createBarker(2, 17);
	for (int16 id = 3; id <= 16; id++)
		e.registerSideShow(table, static_cast<FestrelEngine::SideShow>(&ScriptedBooths::show), id);
	// Entrance -> Zimm's booth -> its game -> the letter -> the booth -> entrance -> the end.
	e.script = { 3, 10, 16, 3, 9, 0 };
	EXPECT_EQ(e.barker(table, 9), 0);
	const int16 given[] = { 0, 9, 3, 10, 16, 3 };
	ASSERT_EQ(e.given.size(), 6u);
	for (int i = 0; i < 6; i++)
		EXPECT_EQ(e.given[i], given[i]) << i;
	e.freeBarker(table);
}

TEST(QuonBoothBarker, GamesAndTheLetterLeadBackToTheirBooth) {
	QuonRig rig(kEditionFestrelPC);
	FestrelEngine &e = rig.festrel();
	const struct {
		FestrelEngine::SideShow show;
		int16 previous, next;
	} cases[] = {
		{ &FestrelEngine::winALetter, 10, 3 },  { &FestrelEngine::winALetter, 15, 8 },
		{ &FestrelEngine::winALetter, 9, 9 },   { &FestrelEngine::winALetter, 16, 9 },
	};
	for (const auto &c : cases)
		EXPECT_EQ((e.*c.show)(c.previous), c.next) << c.previous;
}

// The PC start-up on the synthetic library: title, then the entrance waits for the player;
// everything is closed afterwards.
TEST(QuonBoothStartUp, PCStartUpAndTearDown) {
	const uint32 kQuitAt = 3000;
	const struct Case {
		bool extended;
		const char *spoilt;
		const char *warning; // null: none
		bool barkerRuns;
	} cases[] = {
		{ false, nullptr, nullptr, true },
		{ true, "zq_cr.av", nullptr, true }, // the 384 x 240 mode reads zq_og.av
		{ false, nullptr, "The cursor group of booths.qnb could not be loaded", false },
	};
	for (const Case &c : cases) {
		const Common::String label = Common::String::format("%d %s", c.extended, c.spoilt ? c.spoilt : "-");
		QuonRig rig(kEditionFestrelPC);
		BoothGamePC game;
		game.spoilt = c.spoilt;
		game.brokenCursor = c.warning != nullptr;
		game.write(rig.host());
		ASSERT_TRUE(rig.host().loadEventScript(Common::String::format("%u quit\n", kQuitAt)));
		rig.host().system().setKeepAllFrames(false);
		ConfMan.setBool("extended_viewport", c.extended);
		Testing::WarningLog log("FestrelEngine::");
		FestrelEngine &e = rig.festrel();
		// A game that cannot go on ends with an error that names the file.
		const Common::Error result = rig.run([](FestrelEngine &engine) { engine.gameMain(); });
		EXPECT_EQ(result.getCode() == Common::kNoError, c.warning == nullptr) << label.c_str();
		if (c.warning) {
			EXPECT_TRUE(result.getDesc().contains(c.warning)) << result.getDesc().c_str();
			ASSERT_EQ(log.messages.size(), 1u) << label.c_str();
			EXPECT_NE(strstr(log.messages[0].c_str(), c.warning), nullptr) << log.messages[0].c_str();
		} else {
			EXPECT_TRUE(log.messages.empty()) << label.c_str();
		}
		EXPECT_EQ(rig.host().millis() >= kQuitAt, c.barkerRuns) << label.c_str();
		if (c.barkerRuns) {
			// The entrance picture (colour 88 through the entrance colours) waits for the player.
			const int w = c.extended ? 384 : 320, h = c.extended ? 240 : 200;
			EXPECT_EQ(rig.host().lastFrame().pixel(w / 2, h / 2), (uint32)(88 << 16 | 167 << 8 | 9)) << label.c_str();
			EXPECT_EQ(e._currentBooth, FestrelEngine::kMainEntrance);
			EXPECT_EQ(e._displayMode, c.extended ? 0 : 1);
			EXPECT_EQ(e._screenX, c.extended ? 0 : 32);
			EXPECT_EQ(e._screenY, c.extended ? 0 : 20);
			EXPECT_EQ(e._lettersWon, 0);
		}
		EXPECT_EQ(e._mainLib, nullptr) << label.c_str();
		EXPECT_EQ(e._avFile, nullptr) << label.c_str();
		EXPECT_EQ(e._vramBlock, nullptr) << label.c_str();
	}
}

// What the game shows while it runs: the screen id and the show before it as they change, and
// a few moments seen on the way.
struct Watch {
	FestrelEngine *engine;
	struct Screen {
		int16 first, second;
	};
	Common::Array<Screen> screens;
	bool helpSeen = false;
	bool goodbyeSeen = false;
	// The games' records: made once the store exists, looked at from 2000 ms on.
	bool recordsMade = false;
	int zimm = -1, zimmGlobal = -1;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Watch *w = (Watch *)refCon;
		FestrelEngine &e = *w->engine;
		const Screen now = { e._currentBooth, e._previousShow };
		if (now.first && (w->screens.empty() || w->screens.back().first != now.first ||
		                  w->screens.back().second != now.second))
			w->screens.push_back(now);
		w->helpSeen |= e._helpPlaying != 0;
		w->goodbyeSeen |= system.lastFrame().pixel(192, 120) == (uint32)(55 << 16 | 200 << 8 | 9);
		if (e._vramBlock && !w->recordsMade) {
			const byte data[4] = { 1, 2, 3, 4 };
			w->recordsMade = e.vSave(data, 4, "Zimm") && e.vSave(data, 4, "ZimmGlobal");
		}
		if (e._vramBlock && system.elapsedMillis() >= 2000) {
			byte out[FestrelEngine::kStoreSize]; // as large as any record
			w->zimm = e.vLoad(out, "Zimm");
			w->zimmGlobal = e.vLoad(out, "ZimmGlobal");
		}
	}
};

// Runs the PC game at 384 x 240 on the synthetic library under an event script.
void runWalk(QuonRig &rig, const Common::String &script, Watch &watch, const BoothGamePC &game = BoothGamePC()) {
	game.write(rig.host());
	ASSERT_TRUE(rig.host().loadEventScript(script));
	rig.host().system().setKeepAllFrames(false);
	ConfMan.setBool("extended_viewport", true);
	watch.engine = &rig.festrel();
	rig.host().system().setFrameHook(&Watch::hook, &watch);
	EXPECT_EQ(rig.run([](FestrelEngine &engine) { engine.gameMain(); }).getCode(), Common::kNoError);
	rig.host().system().setFrameHook(nullptr, nullptr);
}

// A move to a hot spot at ms and a click on it 50 ms later.
Common::String clickOn(uint32 ms, const HotSpotPoint &p) {
	return Common::String::format("%u move %d %d\n%u click %d %d\n", ms, p.x, p.y, ms + 50, p.x, p.y);
}

// Scripted mouse events walk from the entrance to Zimm's booth, through its door (its game's
// leave button comes back to the booth), back to the entrance and out by the exit.
TEST(QuonBoothStartUp, PCWalkThroughTheBooths) {
	QuonRig rig(kEditionFestrelPC);
	Watch watch;
	ZimmGamePC().write(rig.host());
	runWalk(rig, clickOn(1000, kEntranceRight) + clickOn(1600, kBoothDoor) + clickOn(4000, ZimmGamePC::kLeave) +
	                 clickOn(4600, kBoothLeft) + clickOn(5200, kEntranceExit) + "9000 quit\n",
	        watch);
	EXPECT_LT(rig.host().millis(), 9000u) << "the exit ended the game";
	const int16 expected[][2] = { { 9, 0 }, { 3, 9 }, { 3, 10 }, { 9, 3 } };
	ASSERT_EQ(watch.screens.size(), 4u);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(watch.screens[i].first, expected[i][0]) << i;
		EXPECT_EQ(watch.screens[i].second, expected[i][1]) << i;
	}
	EXPECT_EQ(rig.festrel()._loadedGroups, 0);
	// Each screen started the cursor where the last one left it.
	EXPECT_EQ(rig.festrel()._cursorX, kEntranceExit.x);
	EXPECT_EQ(rig.festrel()._cursorY, kEntranceExit.y);
}

// A booth its library cannot show sends the player back to the entrance, told once naming the
// library, however often the player walks in; without the entrance or its letters the game
// ends with an error naming it.
TEST(QuonBoothStartUp, PCScreensTheLibraryCannotShow) {
	const uint32 kQuitAt = 4000;
	const struct Case {
		const char *name;
		int group;
		bool goesOn;
	} cases[] = {
		{ "Zimm's booth", 1, true },
		{ "the entrance", 7, false },
		{ "the letters", 8, false },
	};
	for (const Case &c : cases) {
		QuonRig rig(kEditionFestrelPC);
		BoothGamePC game;
		game.damagedGroup = c.group;
		game.write(rig.host());
		ASSERT_TRUE(rig.host().loadEventScript(clickOn(1000, kEntranceRight) + clickOn(2000, kEntranceRight) +
		                                       Common::String::format("%u quit\n", kQuitAt)));
		rig.host().system().setKeepAllFrames(false);
		ConfMan.setBool("extended_viewport", true);
		Watch watch;
		watch.engine = &rig.festrel();
		rig.host().system().setFrameHook(&Watch::hook, &watch);
		Common::forgetFileWarnings();
		g_gui.clearRecords();
		GUI::MessageDialog(Common::U32String("none")).runModal();
		Testing::WarningLog log;
		const Common::Error result = rig.run([](FestrelEngine &engine) { engine.gameMain(); });
		rig.host().system().setFrameHook(nullptr, nullptr);
		ASSERT_EQ(log.messages.size(), c.goesOn ? 1u : 2u) << c.name;
		EXPECT_TRUE(log.messages[0].hasPrefix("booths.qnb: ")) << log.messages[0].c_str();
		if (c.goesOn) {
			// The player is told on the screen, once for both visits, which file keeps the booth
			// from showing.
			const Common::String told = GUI::MessageDialog::lastMessage().encode();
			EXPECT_TRUE(told.contains(" booths.qnb ")) << told.c_str();
			EXPECT_EQ(messagesShown(), 2) << "the first visit only, after the test's own";
			EXPECT_EQ(result.getCode(), Common::kNoError) << c.name;
			EXPECT_GE(rig.host().millis(), kQuitAt) << c.name;
			const int16 expected[][2] = { { 9, 0 }, { 3, 9 }, { 9, 3 }, { 3, 9 }, { 9, 3 } };
			ASSERT_EQ(watch.screens.size(), 5u) << c.name;
			for (int i = 0; i < 5; i++) {
				EXPECT_EQ(watch.screens[i].first, expected[i][0]) << i;
				EXPECT_EQ(watch.screens[i].second, expected[i][1]) << i;
			}
		} else {
			EXPECT_NE(result.getCode(), Common::kNoError) << c.name;
			EXPECT_TRUE(result.getDesc().contains("booths.qnb")) << result.getDesc().c_str();
			EXPECT_LT(rig.host().millis(), 1000u) << c.name;
		}
		EXPECT_EQ(rig.festrel()._mainLib, nullptr) << c.name;
	}
}

TEST(QuonBoothStartUp, PCEntranceClicks) {
	const struct Case {
		const char *name;
		Common::String script;
		uint32 endFrom, endBefore;
		bool help, goodbye;
	} cases[] = {
		// Empty space resets the inactivity state and stays.
		{ "empty", clickOn(1000, { 200, 60 }) + "2000 quit\n", 2000, 3000, false, false },
		// A second click on help while its animation plays only stops it.
		{ "help", clickOn(1000, kEntranceHelp) + clickOn(1500, kEntranceHelp) + "2500 quit\n", 2500, 3500, true, false },
		// The exit broken off by a click shows the goodbye picture for five seconds, then fades.
		{ "exit", clickOn(1000, kEntranceExit) + "1100 click 10 10\n20000 quit\n", 6000, 9000, false, true },
		// The reset deletes the games' records (none kept) and stays.
		{ "reset", clickOn(1000, kEntranceReset) + "2500 quit\n", 2500, 3500, false, false },
	};
	for (const Case &c : cases) {
		QuonRig rig(kEditionFestrelPC);
		Watch watch;
		runWalk(rig, c.script, watch);
		const FestrelEngine &e = rig.festrel();
		EXPECT_GE(rig.host().millis(), c.endFrom) << c.name;
		EXPECT_LT(rig.host().millis(), c.endBefore) << c.name;
		EXPECT_EQ(watch.screens.size(), 1u) << c.name;
		EXPECT_EQ(watch.helpSeen, c.help) << c.name;
		EXPECT_EQ(e._helpPlaying, 0) << c.name;
		EXPECT_EQ(watch.goodbyeSeen, c.goodbye) << c.name;
		EXPECT_EQ(e._idleAnimAllowed, 0) << c.name;
		const bool reset = strcmp(c.name, "reset") == 0;
		EXPECT_TRUE(watch.recordsMade) << c.name;
		EXPECT_EQ(watch.zimm, reset ? 0 : 1) << c.name;
		EXPECT_EQ(watch.zimmGlobal, 1) << c.name;
	}
}

// In the demo, Zimm's door shows the demo picture and comes back to the booth after a click;
// the exit leaves at once through the end of the demo.
TEST(QuonBoothStartUp, PCDemoDoorAndEnd) {
	QuonRig rig(kEditionFestrelPC);
	rig.description().flags |= kDemoFlag;
	Watch watch;
	runWalk(rig, clickOn(1000, kEntranceRight) + clickOn(1500, kBoothDoor) + "4500 click 10 10\n" +
	                 clickOn(5000, kBoothLeft) + clickOn(5500, kEntranceExit) + "20000 quit\n",
	        watch);
	EXPECT_LT(rig.host().millis(), 9000u);
	EXPECT_GE(rig.host().millis(), 5550u);
	const int16 expected[][2] = { { 9, 0 }, { 3, 9 }, { 3, 17 }, { 9, 3 } };
	ASSERT_EQ(watch.screens.size(), 4u);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(watch.screens[i].first, expected[i][0]) << i;
		EXPECT_EQ(watch.screens[i].second, expected[i][1]) << i;
	}
	EXPECT_EQ(rig.host().lastFrame().pixel(192, 120), 0u) << "faded out";
}

// Members loaded from a library the test writes, as the PC load callbacks leave them.
struct TestLibrary {
	FestrelEngine &e;
	QUONLib *lib = nullptr;
	TestLibrary(QuonRig &rig, const Common::Array<Bytes> &members, byte type) : e(rig.festrel()) {
		static int files = 0;
		const Common::String name = Common::String::format("members%d.qnb", files++);
		QnbWriter w;
		w.group();
		for (const Bytes &m : members)
			w.member(m, type);
		const Bytes archive = w.write();
		EXPECT_TRUE(rig.host().writeGameFile(name, archive.data(), archive.size()));
		EXPECT_TRUE(e.openQUONLib(&lib, &e._pcCallbacks, name));
		EXPECT_TRUE(e.getQUONGroup(lib, 0, 1));
	}
	~TestLibrary() { e.closeQUONLib(&lib); }
	byte *operator[](int i) { return e.memberAddr(lib, (int16)i); }
};

Common::Array<uint32> colours(uint n, uint32 base) {
	Common::Array<uint32> out;
	for (uint i = 0; i < n; i++)
		out.push_back(base + i);
	return out;
}

// A range whose count claims more colours than its member holds.
Bytes overclaimingRange(uint16 first, uint16 claimed, uint held) {
	Bytes out = colourRange(first, colours(held, 0x400000));
	WRITE_BE_UINT16(&out[2], claimed);
	return out;
}

// A booth with hot-spot ranges 0-3 and four door ranges; members 8 and 9 are the entrance's
// help range and a spare one, member 10 claims 50 colours and holds 2.
struct BoothColours {
	TestLibrary members;
	explicit BoothColours(QuonRig &rig)
		: members(rig,
		          { colourRange(10, colours(2, 0x100000)), colourRange(20, colours(2, 0x200000)),
		            colourRange(30, colours(12, 0x300000)), colourRange(50, colours(1, 0x500000)),
		            colourRange(60, colours(3, 0x600000)), colourRange(70, colours(1, 0x700000)),
		            colourRange(80, colours(1, 0x800000)), colourRange(90, colours(1, 0x900000)),
		            colourRange(100, colours(2, 0xAA0000)), colourRange(0, colours(1, 0)),
		            overclaimingRange(140, 50, 2) },
		          2) {}
	void attach(FestrelEngine &e, int16 booth) {
		e._currentBooth = booth;
		e._colorSetCount = 4;
		for (int i = 0; i < 4; i++) {
			e._hotSpotColorSets[i] = members[i];
			e._doorColorSets[i] = members[4 + i];
		}
	}
};

uint32 pcEntry(XpLib &xp, int i) {
	const byte *p = xp.palette() + 3 * i;
	return (uint32)p[0] << 16 | p[1] << 8 | p[2];
}

// A booth's game whose file is there but cannot be read sends the player back to the booth, told
// once on the screen which file it is.
TEST(QuonBoothGames, AGameThatCannotStartIsToldOnceNamingItsFile) {
	const struct Case {
		int16 (FestrelEngine::*game)(int16);
		const char *file;
	} cases[] = {
		{ &FestrelEngine::praxGame, "prax.qnb" },     { &FestrelEngine::tolverGame, "tolver.qnb" },
		{ &FestrelEngine::zimmGame, "zimm.qnb" },     { &FestrelEngine::quiblyGame, "quibly.qnb" },
		{ &FestrelEngine::nuzzGame, "nuzz.qnb" },     { &FestrelEngine::rimbexGame, "rimbexog.av" },
	};
	for (const Case &c : cases) {
		QuonRig rig(kEditionFestrelPC);
		XpLib &xp = rig.startPlatform(true);
		FestrelEngine &e = rig.festrel();
		ASSERT_TRUE(e.initVRam(FestrelEngine::kStoreSize));
		// A library of 256 groups (a count of 0), each of one member listed past the file's end.
		Bytes file(16 + 256 * 16, 0);
		for (int g = 0; g < 256; g++) {
			file[16 + 16 * g + 3] = 1;
			WRITE_BE_UINT32(&file[16 + 16 * g + 8], 0x7FFFFFF0);
		}
		rig.host().writeGameFile(c.file, file.data(), file.size());
		for (int visit = 0; visit < 2; visit++) {
			GUI::MessageDialog(Common::U32String("none")).runModal();
			xp.postEvent(kXPEventTimer, 0, nullptr);
			(e.*c.game)(0);
			EXPECT_FALSE(e.shouldQuit()) << c.file;
			const Common::String told = GUI::MessageDialog::lastMessage().encode();
			if (visit == 0)
				EXPECT_TRUE(told.contains(Common::String(" ") + c.file + " ")) << c.file << ": " << told.c_str();
			else
				EXPECT_EQ(told, "none") << c.file << " is told once";
		}
	}
}

TEST(QuonBoothColours, PCHighlightAndRestore) {
	QuonRig rig(kEditionFestrelPC);
	XpLib &xp = rig.startPlatform();
	FestrelEngine &e = rig.festrel();
	byte grey[255 * 3];
	for (int i = 0; i < 255 * 3; i++)
		grey[i] = (byte)(i / 3 + 1);
	xp.setPalette(255, 1, grey);
	BoothColours b(rig);
	b.attach(e, 3);
	{
		Testing::WarningLog log("FestrelEngine::");
		e.loadColors();
		ASSERT_EQ(log.messages.size(), 1u) << "the 12-colour range is cut to its save area";
		EXPECT_NE(strstr(log.messages[0].c_str(), "loadColors(): The palette has more colors"), nullptr);
	}
	e.setColors(3);
	EXPECT_EQ(pcEntry(xp, 60), 0x600000u);
	EXPECT_EQ(pcEntry(xp, 62), 0x600002u);
	EXPECT_EQ(pcEntry(xp, 90), 0x900000u);
	e.restoreColors(3);
	EXPECT_EQ(pcEntry(xp, 60), 0x3C3C3Cu);
	EXPECT_EQ(pcEntry(xp, 90), 0x5A5A5Au);

	e.setColors(2);
	EXPECT_EQ(pcEntry(xp, 41), 0x30000Bu);
	{
		Testing::WarningLog log("FestrelEngine::");
		e.restoreColors(2);
		EXPECT_EQ(log.messages.size(), 1u);
	}
	EXPECT_EQ(pcEntry(xp, 39), 0x272727u);
	EXPECT_EQ(pcEntry(xp, 40), 0x300000u + 10) << "beyond the save area the highlight stays";

	// Groups that pick nothing, and mode 0 on PC, leave the palette alone.
	e.setColors(4);
	EXPECT_EQ(pcEntry(xp, 50), 0x500000u);
	e.restoreColors(4);
	const byte before = xp.palette()[3 * 10];
	e.blastColors(e._hotSpotColorSets, 0, 0);
	e.restoreColors(8);
	e._currentBooth = FestrelEngine::kMainEntrance;
	e.setColors(3);
	e.setColors(4);
	EXPECT_EQ(xp.palette()[3 * 10], before);
	EXPECT_EQ(pcEntry(xp, 60), 0x3C3C3Cu);

	// A count beyond the member's colours reads only the colours there.
	e._currentBooth = 3;
	e._hotSpotColorSets[1] = b.members[10];
	e.setColors(1);
	EXPECT_EQ(pcEntry(xp, 141), 0x400001u);
	EXPECT_EQ(pcEntry(xp, 142), 0x8E8E8Eu);
}

TEST(QuonBoothColours, CDiHighlightAndRestoreUseTheUpperHalf) {
	QuonRig rig(kEditionFestrelCDi);
	rig.startPlatform();
	FestrelEngine &e = rig.festrel();
	BoothColours b(rig);
	e._isCDi = true;
	for (uint16 i = 0; i < 256; i++)
		e.setPackedColor(i, 0x010101u * i);
	b.attach(e, 3);
	{
		Testing::WarningLog log("FestrelEngine::");
		e.loadColors();
		EXPECT_EQ(log.messages.size(), 1u);
	}
	e._colorChanged = 0;
	e.setColors(3);
	EXPECT_EQ(e.getPackedColor(60 + 128), 0x600000u);
	EXPECT_EQ(e.getPackedColor(60), 0x3C3C3Cu);
	EXPECT_EQ(e._colorChanged, 1);
	e.restoreColors(3);
	EXPECT_EQ(e.getPackedColor(60 + 128), 0xBCBCBCu);

	// At the entrance the help hot spot (group 8) is written without the offset.
	b.attach(e, FestrelEngine::kMainEntrance);
	e._colorSetCount = 7;
	for (int i = 4; i < 6; i++)
		e._hotSpotColorSets[i] = b.members[9];
	e._hotSpotColorSets[6] = b.members[8];
	e.loadColors();
	e.setColors(8);
	EXPECT_EQ(e.getPackedColor(100), 0xAA0000u);
	EXPECT_EQ(e.getPackedColor(101), 0xAA0001u);
	EXPECT_EQ(e.getPackedColor(228), 0xE4E4E4u);
	e.restoreColors(8);
	EXPECT_EQ(e.getPackedColor(100), 0x646464u);
	e.setColors(6); // entrance group 6 is hot-spot range 4
	EXPECT_EQ(e.getPackedColor(128), 0u);

	const byte values[8] = { 0, 0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66 };
	byte aligned[8];
	for (int i = 0; i < 2; i++)
		WRITE_UINT32(aligned + 4 * i, READ_BE_UINT32(values + 4 * i));
	Testing::WarningLog log("FestrelEngine::");
	e.setHelpColors(aligned, 5, 2, 1, false);
	EXPECT_EQ(e.getPackedColor(5), 0x112233u);
	EXPECT_EQ(e.getPackedColor(6), 0x060606u);
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_NE(strstr(log.messages[0].c_str(), "too many colors"), nullptr);
	e._isCDi = false; // the members go as they came
}

// A colour range that reaches past the 256 colours of the disc's palette (here 200 and on, in
// the upper half) changes none of them, however often the player passes over its hot spot, and
// is told once, naming its library, not once a colour and a pass.
TEST(QuonBoothColours, CDiRangeOutsideThePaletteIsToldOnce) {
	QuonRig rig(kEditionFestrelCDi);
	rig.startPlatform();
	FestrelEngine &e = rig.festrel();
	TestLibrary members(rig, { colourRange(200, colours(3, 0x300000)), colourRange(10, colours(2, 0x100000)) }, 2);
	e._isCDi = true;
	for (uint16 i = 0; i < 256; i++)
		e.setPackedColor(i, 0x010101u * i);
	e._currentBooth = 3;
	e._colorSetCount = 4;
	for (int i = 0; i < 4; i++) {
		e._hotSpotColorSets[i] = members[i == 0 ? 0 : 1];
		e._doorColorSets[i] = members[1];
	}
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	e.loadColors();
	for (int pass = 0; pass < 5; pass++) {
		e.setColors(0);
		e.restoreColors(0);
	}
	ASSERT_EQ(log.messages.size(), 1u) << log.messages[log.messages.size() - 1].c_str();
	EXPECT_NE(strstr(log.messages[0].c_str(), "outside the palette"), nullptr) << log.messages[0].c_str();
	for (uint16 i = 200; i < 256; i++)
		EXPECT_EQ(e.getPackedColor(i), 0x010101u * i) << i;
	// The ranges inside it still light their hot spots.
	e.setColors(1);
	EXPECT_EQ(e.getPackedColor(10 + 128), 0x100000u);
	e._isCDi = false; // the members go as they came
}

TEST(QuonBoothColours, HelpBlinkSteps) {
	QuonRig rig(kEditionFestrelPC);
	XpLib &xp = rig.startPlatform();
	FestrelEngine &e = rig.festrel();
	BoothColours b(rig);
	b.attach(e, 3);
	e.loadColors();
	e._hotSpotRects[0] = Common::Rect(0, 0, 10, 10);
	e._cursorX = 5;
	e._cursorY = 5; // on the left arrow
	e._helpStep = 0;
	const struct {
		int16 door, arrows, phase;
		bool timer;
	} steps[] = { { 1, 0, 1, true }, { 0, 0, 0, true }, { 0, 1, 1, true }, { 0, 0, 0, false }, { 0, 0, 0, false } };
	for (int s = 0; s < 5; s++) {
		e.boothHelpBlink();
		EXPECT_EQ(e._helpStep, s + 1);
		EXPECT_EQ(e._blinkDoor, steps[s].door) << s;
		EXPECT_EQ(e._blinkArrows, steps[s].arrows) << s;
		EXPECT_EQ(e._blinkPhase, steps[s].phase) << s;
		EXPECT_EQ(e._blinkTimer != 0, steps[s].timer) << s;
		if (s == 0) {
			EXPECT_EQ(pcEntry(xp, 60), 0x600000u);
		} else if (s == 1) {
			EXPECT_NE(pcEntry(xp, 60), 0x600000u);
		}
	}
	// The arrow under the cursor kept its highlight, the other one lost it.
	EXPECT_EQ(pcEntry(xp, 10), 0x100000u);
	EXPECT_NE(pcEntry(xp, 20), 0x200000u);

	e._currentBooth = FestrelEngine::kMainEntrance;
	e._helpStep = 0;
	const int16 *flags[] = { &e._blinkArrows, &e._blinkTour, &e._blinkReset, &e._blinkExit };
	for (int s = 1; s <= 8; s++) {
		e.mainEntranceHelpBlink();
		for (int f = 0; f < 4; f++)
			EXPECT_EQ(*flags[f], (s + 1) / 2 - 1 == f && s % 2 == 1) << s << " " << f;
	}
	EXPECT_EQ(e._blinkTimer, 0u);
}

TEST(QuonBoothServices, SoundLengthsClampAndFade) {
	QuonRig rig(kEditionFestrelPC);
	XpLib &xp = rig.startPlatform();
	FestrelEngine &e = rig.festrel();
	const struct {
		byte coding;
		uint16 groups;
		bool pal;
		int16 reload;
		int32 frames;
		bool warns;
	} cases[] = {
		{ 16, 675, true, 1, 100, false }, { 16, 675, true, 0, 100, true }, { 0, 10, false, 2, 1, false },
		{ 17, 675, false, 3, 20, false }, { 99, 1, true, 1, 1, false },
	};
	Common::Array<Bytes> sounds;
	for (const auto &c : cases)
		sounds.push_back(Bytes({ 0, c.coding, 0, 0, 0, 0, 0, 0 }));
	sounds.push_back(Bytes({ 0, 16, 1 }));
	TestLibrary library(rig, sounds, 0);
	for (uint i = 0; i < ARRAYSIZE(cases); i++) {
		const auto &c = cases[i];
		// The count as the sound-map load callback leaves it: in host order.
		byte *member = library[i];
		WRITE_UINT16(member + 2, c.groups);
		e._palMode = c.pal;
		e._curIntState->countdownReload = c.reload;
		Testing::WarningLog log("FestrelEngine::");
		EXPECT_EQ(e.soundMapFrames(library.lib, member), c.frames) << (int)c.coding << " " << c.groups;
		EXPECT_EQ(log.messages.size(), c.warns ? 1u : 0u);
	}
	// A member too short to hold its count counts as missing, told once naming its library
	// however often the game looks it up.
	Common::forgetFileWarnings();
	const Common::String libraryName = e.libName(library.lib);
	Testing::WarningLog log;
	for (int visit = 0; visit < 2; visit++) {
		for (byte *member : { (byte *)nullptr, library[ARRAYSIZE(cases)] })
			EXPECT_EQ(e.soundMapFrames(library.lib, member), 1);
	}
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_TRUE(log.messages[0].hasPrefix(libraryName + ": FestrelEngine::soundMapFrames(): ")) << log.messages[0].c_str();

	const struct {
		int16 x, y, cx, cy;
	} clamps[] = { { -5, 300, 0, 239 }, { 384, 0, 383, 0 }, { 200, 100, 200, 100 }, { 383, 239, 383, 239 } };
	for (const auto &c : clamps) {
		int16 x = c.x, y = c.y;
		FestrelEngine::clampCursor(&x, &y);
		EXPECT_EQ(x, c.cx);
		EXPECT_EQ(y, c.cy);
	}

	byte white[255 * 3];
	memset(white, 200, sizeof(white));
	xp.setPalette(255, 1, white);
	e.fadeToBlack(1);
	for (int i = 1; i < 256; i++) {
		if (i != 128) {
			EXPECT_EQ(pcEntry(xp, i), 0u) << i;
		}
	}
}

// The CD-i start-up on synthetic libraries: the barker runs from the entrance with the screen
// saver in the interrupt list, and the tear-down closes the disc stream layer and both libraries.
// Without the view-port list, or with a list lacking one of the two view ports the screens are
// drawn in, the game does not start and names the library.
TEST(QuonBoothStartUp, CDiStartUpAndTearDown) {
	const struct {
		bool list;
		uint16 viewPorts;
	} cases[] = { { true, 2 }, { false, 2 }, { true, 1 }, { true, 0 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.list << " " << c.viewPorts);
		const bool list = c.list && c.viewPorts == 2;
		QuonRig rig(kEditionFestrelCDi);
		BoothGameCDi game;
		game.viewPortList = c.list;
		game.viewPortCount = c.viewPorts;
		game.write(rig.host());
		ASSERT_TRUE(rig.host().loadEventScript("2000 quit\n"));
		Testing::WarningLog log("FestrelEngine::");
		FestrelEngine &e = rig.festrel();
		struct Probe {
			FestrelEngine *e;
			bool saverListed = false;
			static void hook(Backends::HeadlessSystem &, void *refCon) {
				Probe *p = (Probe *)refCon;
				for (IntNode *n = p->e->_intList; n; n = n->next)
					p->saverListed |= n == &p->e->_screenSaverNode;
			}
		} probe;
		probe.e = &e;
		rig.host().system().setFrameHook(&Probe::hook, &probe);
		const Common::Error result = rig.run([](FestrelEngine &engine) { engine.gameMain(); });
		rig.host().system().setFrameHook(nullptr, nullptr);
		EXPECT_EQ(rig.host().millis() >= 2000, list);
		EXPECT_EQ(result.getCode() == Common::kNoError, list);
		if (list) {
			EXPECT_TRUE(log.messages.empty());
			EXPECT_EQ(e._memberBase, 256);
			EXPECT_EQ(e._showTitle, 0) << "the entrance's first display played the title";
			EXPECT_EQ(e._screenSaverLimit, 1800 * 60);
			EXPECT_EQ(e._rimbexRightAnims[0], 0x20C90000u);
			EXPECT_EQ(e._rimbexWrongAnims[2], 0x20CE0000u);
			// The clips play when the host can decode MPEG video (the disc's MPEG paths open).
#ifdef QUON_TEST_HAS_CODEC_LIBRARY
			EXPECT_EQ(e._fmvAvailable, 1);
#else
			EXPECT_EQ(e._fmvAvailable, 0);
#endif
		} else {
			ASSERT_EQ(log.messages.size(), 1u);
			EXPECT_NE(strstr(log.messages[0].c_str(), "The view ports of zq10.qnb could not be loaded"), nullptr);
			EXPECT_TRUE(result.getDesc().contains("zq10.qnb")) << result.getDesc().c_str();
		}
		EXPECT_EQ(probe.saverListed, list);
		for (IntNode *n = e._intList; n; n = n->next)
			EXPECT_NE(n, &e._screenSaverNode);
		EXPECT_EQ(e._dsInitialized, 0);
		EXPECT_EQ(e._mainLib, nullptr);
		EXPECT_EQ(e._gamesLib, nullptr);
		EXPECT_EQ(e._vramBlock, nullptr);
	}
}

// A CD-i booth game running with its disc stream layer, the screen-saver node in the list.
void inBoothCDi(const std::function<void(FestrelEngine &, Testing::TestHost &)> &body) {
	inCDiGame([&](QuonEngine &engine, Testing::TestHost &host) { body(static_cast<FestrelEngine &>(engine), host); });
}

TEST(QuonBoothCDi, ScreenSaverDimsAndInputWakes) {
	inBoothCDi([](FestrelEngine &e, Testing::TestHost &host) {
		ASSERT_TRUE(e.initQUON());
		e._screenSaverLimit = 5;
		e._cursorColor = 0x00FF00;
		e.addIntNode(&e._screenSaverNode);
		auto fields = [&](int n) {
			for (int i = 0; i < n; i++)
				e.videoSig();
		};
		// Busy screens stop the count, unless a disc error is being handled.
		e._helpPlaying = 1;
		fields(10);
		EXPECT_EQ(e._idleFieldCount, 0u);
		e._discError = 1;
		fields(2);
		EXPECT_EQ(e._idleFieldCount, 2u);
		e._discError = 0;
		e._helpPlaying = 0;
		fields(2);
		EXPECT_EQ(e._screenSaverOn, 0);
		fields(1);
		EXPECT_EQ(e._screenSaverOn, 1);
		EXPECT_EQ(icf(e, e._fctA), 0xDB00000Au) << "plane A dimmed to 10";
		EXPECT_EQ(icf(e, e._fctB), 0xDC00000Au) << "plane B dimmed to 10";
		EXPECT_EQ(e._cdiCompositor->cursor().colour, 0u);

		// A read without movement or a new press does not wake it.
		ControllerRecord rec;
		e.ccReadController(8, &rec);
		EXPECT_EQ(rec.direction, -1);
		EXPECT_EQ(e._screenSaverOn, 1);
		host.events().addClick(host.millis() + 1, 100, 100);
		pumpFor(e, host, 20);
		e.ccReadController(8, &rec);
		EXPECT_EQ(e._screenSaverOn, 0);
		EXPECT_EQ(e._idleFieldCount, 0u);
		EXPECT_EQ(icf(e, e._fctA), 0xDB00003Fu) << "plane A back at full strength";
		e.deleteIntNode(&e._screenSaverNode);
	});
}

// The error is shown once and the game ends with it, naming the file the disc stream could not
// read: not with the exit of a player's quit.
TEST(QuonBoothCDi, DiscReadErrorQuitsOnce) {
	inBoothCDi([](FestrelEngine &e, Testing::TestHost &) {
		g_gui.clearRecords();
		e._dsErrorFile = "winletr.rtf";
		e.discReadError();
		EXPECT_TRUE(e.shouldQuit());
		EXPECT_EQ(e._streamAbort, 1);
		EXPECT_EQ(e._discError, 0);
		e._dsErrorFile = "title.rtf";
		e.discReadError();
		ASSERT_EQ(g_gui.getErrorLog().size(), 1u);
		EXPECT_NE(strstr(g_gui.getErrorLog()[0].encode().c_str(), "could not be read"), nullptr);
		EXPECT_NE(strstr(e.gameFailure().c_str(), "The file winletr.rtf could not be read"), nullptr)
		    << e.gameFailure().c_str();
	});
}

void noteRecord(uint32, uint32) {
}

TEST(QuonBoothCDi, RealTimeFilesOpenAndClose) {
	inBoothCDi([](FestrelEngine &e, Testing::TestHost &host) {
		const uint16 kFile = 0x0021;
		auto write = [&](const char *name, int records) {
			RtfMap map;
			Bytes mapBytes = recordMap(map);
			std::vector<RtfRecord> table;
			for (int r = 0; r < records; r++)
				table.push_back({ (uint32)(1 + r), (uint32)(1 + r), (uint16)mapBytes.size(), 1 });
			RtfWriter w;
			w.header(dataRecord(kFile, table));
			for (int r = 0; r < records; r++)
				w.data(mapBytes);
			host.writeGameFile(name, w.bytes().data(), w.bytes().size());
		};
		write("one.rtf", 1);
		write("two.rtf", 2);
		Bytes open(2048), first(2048), second(2048);
		DsFile file;
		DsBufferSet set;
		{
			Testing::WarningLog log("FestrelEngine::");
			EXPECT_FALSE(e.openRtf(&file, "one.rtf", kFile, open.data(), first.data(), nullptr, &set));
			ASSERT_EQ(log.messages.size(), 1u);
			EXPECT_NE(strstr(log.messages[0].c_str(), "not initialized"), nullptr);
		}
		ASSERT_EQ(e.dsInit(2, 1, 1), 0);
		const struct {
			const char *name;
			bool second;
			bool ok;
			const char *warning;
		} cases[] = {
			{ "one.rtf", false, true, nullptr },
			{ "two.rtf", true, true, nullptr },
			{ "none.rtf", false, false, "The file none.rtf could not be opened" },
		};
		for (const auto &c : cases) {
			DsFile f;
			Testing::WarningLog log("FestrelEngine::");
			EXPECT_EQ(e.openRtf(&f, c.name, kFile, open.data(), first.data(), c.second ? second.data() : nullptr, &set), c.ok)
				<< c.name;
			if (c.warning) {
				ASSERT_FALSE(log.messages.empty()) << c.name;
				EXPECT_NE(strstr(log.messages.back().c_str(), c.warning), nullptr) << log.messages.back().c_str();
				EXPECT_NE(f.tag, kTagFile);
			} else {
				EXPECT_EQ(f.tag, kTagFile);
				EXPECT_EQ(f.maps[0], first.data());
				EXPECT_EQ(f.maps[1], c.second ? second.data() : nullptr);
				EXPECT_EQ(set.tag, kTagBufferSet);
			}
			e.closeRtf(&f);
			EXPECT_NE(f.tag, kTagFile);
		}
		DsFile never;
		e.closeRtf(&never);

		byte *a = nullptr, *b = nullptr;
		ASSERT_TRUE(e.openHelpRtf(&file, "one.rtf", kFile, &a, &b, &set, noteRecord));
		EXPECT_TRUE(a && b);
		EXPECT_EQ(file.maps[0], b);
		EXPECT_EQ(e._dsRecordCb, noteRecord);
		EXPECT_EQ(e._dsAbortCb, noteRecord);
		EXPECT_EQ(e._dsErrorCb, noteRecord);
		EXPECT_EQ(e._dsTriggerCb, nullptr);
		e.closeHelpRtf(&file, kFile, &a, &b);
		EXPECT_EQ(a, nullptr);
		EXPECT_EQ(b, nullptr);
		EXPECT_EQ(e._dsRecordCb, nullptr);
		EXPECT_NE(file.tag, kTagFile);
		EXPECT_FALSE(e.openHelpRtf(&file, "none.rtf", kFile, &a, &b, &set, noteRecord));
		EXPECT_EQ(a, nullptr);
		EXPECT_EQ(b, nullptr);

		// A quit while the file opens gives its reads up: no fault of the file is told.
		ASSERT_TRUE(host.loadEventScript(Common::String::format("%u quit\n", host.millis())));
		{
			DsFile f;
			Testing::WarningLog log;
			EXPECT_FALSE(e.openRtf(&f, "two.rtf", kFile, open.data(), first.data(), second.data(), &set));
			EXPECT_TRUE(e.shouldQuit());
			EXPECT_EQ(log.messages.size(), 0u) << (log.messages.empty() ? "" : log.messages[0].c_str());
			EXPECT_NE(f.tag, kTagFile);
		}
		e.dsTerm();
	});
}

TEST(QuonBoothCDi, ViewPortPagePicture) {
	QuonRig rig(kEditionFestrelCDi);
	FestrelEngine &e = rig.festrel();
	byte viewPort[48] = {};
	byte pages[2][4];
	e.setResolvedPtr(viewPort, 40, pages[0]);
	e.setResolvedPtr(viewPort, 44, pages[1]);
	EXPECT_EQ(e.viewPortPagePic(viewPort), pages[0]);
	WRITE_BE_UINT16(viewPort + 10, 1);
	EXPECT_EQ(e.viewPortPagePic(viewPort), pages[1]);
}

} // End of anonymous namespace
