#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "drav/basic.h"
#include "drav/metaengine.h"
#include "drav/prologue.h"
#include "fixtures/program_writer.h"
#include "fixtures/prologue_program.h"
#include "fixtures/scot_writer.h"

using namespace Drav;
using namespace Graphics::MacToolbox;

namespace {

const int kConstants[21] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 21, 6, 3, 0, 0 };

byte pixel(const Graphics::ManagedSurface &s, int x, int y) {
	return *(const byte *)s.getBasePtr(x, y);
}

void fill(Graphics::ManagedSurface &s, byte v) {
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++)
			*(byte *)s.getBasePtr(x, y) = v;
}

std::vector<byte> programBytes(const char *name) {
	DravFixtures::ScotWriter w;
	w.intEntry(1).end().tableStr("zero").tableStr("one");
	return DravFixtures::writePrologueProgram(w.bytes(), name);
}

class DravPrologueTest : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}

	void writeProgram(const char *name) {
		const std::vector<byte> bytes = programBytes(name);
		ASSERT_TRUE(host().writeGameFile(name, bytes.data(), (uint32)bytes.size()));
	}

	// A player with its Toolbox, pages and window made on the given host screen, as run leaves
	// them before a sequence plays.
	void ready(DravPrologue &p, Graphics::ManagedSurface &screen) {
		p.setHostScreen(&screen);
		p.toolbox.reset(new Toolbox());
		p.toolbox->setScreenSurface(&screen);
		p.basic.reset(new DravBasic());
		p.basic->setToolbox(p.toolbox.get());
		// Stopped before the sequence plays, as a quit during the window set-up stops it.
		p.aborted = true;
		p.setup(false, Common::SharedPtr<Graphics::ManagedSurface>());
		p.aborted = false;
	}

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
};

TEST(DravPrologue, FindsTheProgramUnderAnyOfItsNames) {
	for (const char *name : { "Prologue - Finale", "Prologue-Finale", "Prologue & Finale" }) {
		SCOPED_TRACE(name);
		Testing::TestHost host("drav-mac");
		DravMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		const std::vector<byte> bytes = programBytes(name);
		ASSERT_TRUE(host.writeGameFile(name, bytes.data(), (uint32)bytes.size()));
		host.quitAfterFrame(0);
		Graphics::ManagedSurface screen(512, 342);
		DravPrologue p(kDravV20, kConstants);
		p.setHostScreen(&screen);
		p.run(false, Common::SharedPtr<Graphics::ManagedSurface>());
		EXPECT_TRUE(p.aborted) << "the program was loaded and the player set up";
		EXPECT_FALSE(p.toolbox);
		EXPECT_FALSE(p.basic);
		EXPECT_EQ(1, p.mode);
	}
}

TEST_F(DravPrologueTest, MissingProgramIsFatal) {
	writeProgram("Prologue Finale");
	DravPrologue p(kDravV20, kConstants);
	EXPECT_TRUE(Testing::expectFatalError([&] { p.run(true, Common::SharedPtr<Graphics::ManagedSurface>()); },
	                                      "DravGame::run: Prologue - Finale program not found"));
}

// A prologue program without its tables, or one that is no resource file, stops naming it.
TEST_F(DravPrologueTest, ProgramWithoutItsTablesIsFatal) {
	for (bool resourceFile : { false, true }) {
		SCOPED_TRACE(resourceFile);
		if (resourceFile) {
			DravFixtures::ScotWriter w;
			w.intEntry(1).end().tableStr("zero");
			DravFixtures::ProgramFile f;
			f.scot = w.bytes();
			f.hasScot = false;
			ASSERT_TRUE(f.writeTo(host(), "Prologue - Finale"));
		} else {
			ASSERT_TRUE(host().writeGameFile("Prologue - Finale", "plain data"));
		}
		host().quitAfterFrame(1);
		DravPrologue p(kDravV20, kConstants);
		EXPECT_TRUE(Testing::expectFatalError([&] { p.run(false, Common::SharedPtr<Graphics::ManagedSurface>()); },
		                                      "Prologue - Finale: DravGame::run: the program holds no tables"));
	}
}

// A prologue program without one of its two font families stops naming the file and the family,
// as the game's program does: the sequences would show their texts in no font of theirs.
TEST_F(DravPrologueTest, ProgramWithoutItsFontsIsFatal) {
	for (const int16 family : { 250, 251 }) {
		SCOPED_TRACE(family);
		DravFixtures::ScotWriter w;
		w.intEntry(1).end().tableStr("zero").tableStr("one");
		const std::vector<byte> bytes = DravFixtures::writePrologueProgram(w.bytes(), "Prologue - Finale", family);
		ASSERT_TRUE(host().writeGameFile("Prologue - Finale", bytes.data(), (uint32)bytes.size()));
		host().quitAfterFrame(1);
		DravPrologue p(kDravV20, kConstants);
		const Common::String message =
			Common::String::format("Prologue - Finale: DravPrologue::run: the program has no font family resource %d", family);
		EXPECT_TRUE(Testing::expectFatalError([&] { p.run(false, Common::SharedPtr<Graphics::ManagedSurface>()); },
		                                      message.c_str()));
	}
}

TEST_F(DravPrologueTest, WindowOnALargerScreen) {
	Graphics::ManagedSurface screen(640, 480);
	fill(screen, 35);
	DravPrologue p(kDravV20, kConstants);
	ready(p, screen);
	EXPECT_EQ(64, p.originX);
	EXPECT_EQ(69, p.originY);
	EXPECT_EQ(Common::Rect(-64, -69, 576, 411), p.screenRect);
	EXPECT_EQ(35, pixel(screen, 10, 19)) << "the menu strip is left alone";
	EXPECT_EQ(kQDBlack, pixel(screen, 10, 20));
	EXPECT_EQ(kQDBlack, pixel(screen, 639, 479));
	// The one-pixel gray frame two pixels outside the window, and the gap inside it.
	int frameBlack = 0;
	for (int x = 62; x < 578; x++)
		frameBlack += pixel(screen, x, 67) == kQDBlack;
	EXPECT_NEAR(258, frameBlack, 1);
	// The window itself is 50 % gray to its top row.
	for (int x = 64; x < 72; x++)
		EXPECT_NE(pixel(screen, x, 69), pixel(screen, x + 1, 69));
	EXPECT_NE(pixel(screen, 64, 69), pixel(screen, 64, 70));

	// Page copies cover the window.
	fill(*p.pages[3], kQDBlack);
	p.blitPageToScreen(3);
	EXPECT_EQ(kQDBlack, pixel(screen, 64, 69));
	EXPECT_EQ(kQDBlack, pixel(screen, 575, 410));
	EXPECT_EQ(35, pixel(screen, 10, 10));
	fill(*p.pages[4], kQDWhite);
	p.copyScreenToPage(4);
	EXPECT_EQ(p.pages[4], p.currentPage);
	EXPECT_EQ(kQDBlack, pixel(*p.pages[4], 0, 0));
	EXPECT_EQ(kQDBlack, pixel(*p.pages[4], 511, 341));
}

TEST_F(DravPrologueTest, WindowOnAScreenOfItsSize) {
	Graphics::ManagedSurface screen(512, 342);
	fill(screen, 35);
	DravPrologue p(kDravV20, kConstants);
	ready(p, screen);
	EXPECT_EQ(0, p.originX);
	EXPECT_EQ(0, p.originY);
	EXPECT_EQ(35, pixel(screen, 0, 19)) << "the top 20 rows are the sequences' to paint";
	EXPECT_NE(pixel(screen, 0, 20), pixel(screen, 1, 20));
	// Every page starts white.
	for (const auto &page : p.pages)
		EXPECT_EQ(kQDWhite, pixel(*page, 300, 200));
	EXPECT_EQ(p.pages[11], p.workPage);
}

TEST_F(DravPrologueTest, SavedScreenIsTheFirstImage) {
	writeProgram("Prologue - Finale");
	Common::SharedPtr<Graphics::ManagedSurface> saved(new Graphics::ManagedSurface(512, 342));
	fill(*saved, 7);
	Graphics::ManagedSurface screen(512, 342);
	// The window as the first frame shows it, before the finale draws over it.
	struct FirstFrame {
		const Graphics::ManagedSurface *screen;
		int top = -1, corner = -1;
		static void hook(Backends::HeadlessSystem &, void *refCon) {
			FirstFrame *f = (FirstFrame *)refCon;
			if (f->top < 0) {
				f->top = pixel(*f->screen, 0, 20);
				f->corner = pixel(*f->screen, 511, 341);
			}
		}
	} first{ &screen };
	host().system().setFrameHook(FirstFrame::hook, &first);
	host().events().addQuit(3000); // once the first frames are out
	DravPrologue p(kDravV20, kConstants);
	p.setHostScreen(&screen);
	p.run(true, saved);
	host().system().setFrameHook(nullptr, nullptr);
	EXPECT_EQ(2, p.mode);
	EXPECT_EQ(7, first.top);
	EXPECT_EQ(7, first.corner);
}

TEST_F(DravPrologueTest, QuitDuringTheWindowSetUpStopsIt) {
	writeProgram("Prologue - Finale");
	host().quitAfterFrame(0);
	Common::SharedPtr<Graphics::ManagedSurface> saved(new Graphics::ManagedSurface(512, 342));
	fill(*saved, 7);
	Graphics::ManagedSurface screen(512, 342);
	DravPrologue p(kDravV20, kConstants);
	p.setHostScreen(&screen);
	p.run(false, saved);
	EXPECT_TRUE(p.aborted);
	EXPECT_NE(7, pixel(screen, 100, 100)) << "the saved screen is not put up";
}

TEST_F(DravPrologueTest, TextPlacementAndClickPrompt) {
	Graphics::ManagedSurface screen(512, 342);
	DravPrologue p(kDravV20, kConstants);
	writeProgram("Prologue - Finale");
	ready(p, screen);
	p.basic->setToolbox(p.toolbox.get());
	p.basic->loadProgram(Common::Path("Prologue - Finale", ':'));
	const int16 fileId = p.basic->getFileId();
	ASSERT_GT(fileId, 0);
	// Family 400 of the file, installed as 241 the way run does.
	Handle fond = p.toolbox->GetResource(MKTAG('F', 'O', 'N', 'D'), 251);
	ASSERT_TRUE(fond);
	Common::Array<byte> bytes(*fond);
	bytes[2] = 0;
	bytes[3] = 241;
	ASSERT_TRUE(p.toolbox->_injectFOND(fileId, bytes.data(), bytes.size(), "Small Prologue"));

	p.fillRect(0, 0, 342, 512, 0);
	p.toolbox->TextFont(241);
	p.toolbox->TextSize(9);
	p.drawTextCenter(Common::U32String("W"), 256, 100);
	EXPECT_EQ(kQDWhite, pixel(screen, 250, 99));
	EXPECT_EQ(kQDBlack, pixel(screen, 251, 99));
	p.drawTextRight(Common::U32String("W"), 300, 200);
	EXPECT_EQ(kQDBlack, pixel(screen, 289, 199));

	// The prompt is drawn in xor: a second call erases it.
	p.fillRect(0, 0, 342, 512, 0);
	p.basic->loadTables(nullptr, 0);
	DravFixtures::ScotWriter w;
	w.end().tableStr("").tableStr("").tableStr("").tableStr("W").tableStr("W");
	p.basic->loadTables(w.bytes().data(), (uint32)w.bytes().size());
	p.drawClickMessage();
	EXPECT_EQ(kQDBlack, pixel(screen, 5, 336));
	p.drawClickMessage();
	EXPECT_EQ(kQDWhite, pixel(screen, 5, 336));
	p.drawClickMessageRightAlign();
	EXPECT_EQ(kQDBlack, pixel(screen, 496, 339));
}

TEST_F(DravPrologueTest, DelayFromMarker) {
	Graphics::ManagedSurface screen(512, 342);
	DravPrologue p(kDravV20, kConstants);
	ready(p, screen);
	p.tickMarker = p.toolbox->TickCount();
	p.delayFromMarker(0);
	EXPECT_EQ(p.tickMarker + 1, p.toolbox->TickCount());
	p.tickMarker = p.toolbox->TickCount() - 10;
	const uint32 before = p.toolbox->TickCount();
	p.delayFromMarker(3);
	EXPECT_LE(p.toolbox->TickCount(), before + 1) << "a late step waits no more";
}

// A page or a text held for its seconds is not ended at the wake by the program standing still
// (the machine suspended, a disk holding it): the hold goes on where it was, a leap of the
// ticks counting as a second at most.
TEST_F(DravPrologueTest, AHoldGoesOnWhereItWasAfterTheProgramStalls) {
	const struct {
		const char *what;
		void (*hold)(DravPrologue &p);
	} holds[] = {
		{ "delay", [](DravPrologue &p) { p.delay(180); } },
		{ "delay from the marker", [](DravPrologue &p) {
			 p.tickMarker = p.toolbox->TickCount();
			 p.delayFromMarker(179);
		 } },
	};
	for (const auto &h : holds) {
		for (uint32 stall : { 60000u, 3600000u }) {
			SCOPED_TRACE(testing::Message() << h.what << " across a stall of " << stall);
			Graphics::ManagedSurface screen(512, 342);
			DravPrologue p(kDravV20, kConstants);
			ready(p, screen);
			Backends::HeadlessSystem &system = host().system();
			const uint32 start = system.playMillis();
			// Half a second into a hold of three seconds.
			system.addStall(start + 500, stall);
			h.hold(p);
			EXPECT_GE(system.elapsedMillis() - system.playMillis(), stall) << "the stall came";
			const uint32 took = system.playMillis() - start;
			EXPECT_GE(took, 1900u) << "the hold went on after the wake";
			EXPECT_LE(took, 3050u);
		}
	}
}

// The host's menu, opened half a second into a page or a text held for its seconds and left
// open a while, pauses the game: the hold takes up where it was when the menu closes and lasts
// its three seconds of play, none of them spent under the menu.
TEST_F(DravPrologueTest, AHoldDoesNotRunOnWhileTheHostsMenuIsOpen) {
	struct HostMenu {
		Engine *engine;
		uint32 openAt, openFor, closedAt;
		static void hook(Backends::HeadlessSystem &system, void *refCon) {
			HostMenu &m = *(HostMenu *)refCon;
			if (m.closedAt || system.getMillis() < m.openAt)
				return;
			const PauseToken pause = m.engine->pauseEngine();
			system.advanceTime(m.openFor);
			m.closedAt = system.getMillis();
		}
	};
	const struct {
		const char *what;
		void (*hold)(DravPrologue &p);
	} holds[] = {
		{ "delay", [](DravPrologue &p) { p.delay(180); } },
		{ "delay from the marker", [](DravPrologue &p) {
			 p.tickMarker = p.toolbox->TickCount();
			 p.delayFromMarker(179);
		 } },
	};
	for (const auto &h : holds) {
		for (uint32 openFor : { 5000u, 3600000u }) {
			SCOPED_TRACE(testing::Message() << h.what << " with the menu open for " << openFor << " ms");
			Graphics::ManagedSurface screen(512, 342);
			DravPrologue p(kDravV20, kConstants);
			ready(p, screen);
			Backends::HeadlessSystem &system = host().system();
			const uint32 start = system.getMillis();
			HostMenu menu = { engine.get(), start + 500, openFor, 0 };
			system.setFrameHook(&HostMenu::hook, &menu);
			h.hold(p);
			system.setFrameHook(nullptr, nullptr);
			ASSERT_NE(0u, menu.closedAt);
			EXPECT_GE(system.getMillis() - menu.closedAt, 2450u) << "the rest of the hold after the menu";
			EXPECT_NEAR(3000.0 + openFor, (double)(system.getMillis() - start), 50.0);
		}
	}
}

} // End of anonymous namespace
