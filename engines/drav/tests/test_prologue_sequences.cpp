#include <gtest/gtest.h>

#include <deque>
#include <cstring>
#include <set>
#include <vector>

#include "common/ptr.h"
#include "testing/testing.h"

#include "drav/basic.h"
#include "drav/metaengine.h"
#include "drav/prologue.h"
#include "fixtures/prologue_program.h"
#include "fixtures/scot_writer.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::PrologueContent;
using DravFixtures::ScotWriter;

namespace {

// Title at string 13, the finale's strings from 21, the click prompt at 3 and 4.
const int kConstants[21] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 21, 6, 3, 0, 0 };

byte pixel(const Graphics::ManagedSurface &s, int x, int y) {
	return *(const byte *)s.getBasePtr(x, y);
}

// Stands in for the player. It watches the window and clicks once it has stood still for 400
// frames (a wait for a click: no delay of the sequences lasts that long) or has only cycled
// through at most five images, changing often, for as long (the ring pictures that wait for a
// press); at the wait numbered quitAt it asks to quit instead.
class ScriptedPlayer {
public:
	ScriptedPlayer(Testing::TestHost &host, const Graphics::ManagedSurface &screen, int quitAt)
		: _host(host), _screen(screen), _quitAt(quitAt) {
		_host.system().setFrameHook(hook, this);
	}
	~ScriptedPlayer() { _host.system().setFrameHook(nullptr, nullptr); }

	int waits = 0;
	uint32 quitFrame = 0;

private:
	static const uint32 kWatch = 400;

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		ScriptedPlayer *p = (ScriptedPlayer *)refCon;
		const uint32 frame = system.frameCount();
		const std::vector<byte> now = p->image();
		if (now != p->_last) {
			p->_last = now;
			p->_changes.push_back({ frame, p->hash(now) });
		}
		while (!p->_changes.empty() && p->_changes.front().frame + kWatch <= frame)
			p->_changes.pop_front();
		if (frame < p->_since + kWatch)
			return;
		std::set<uint64> images;
		for (const Change &c : p->_changes)
			images.insert(c.hash);
		const bool still = p->_changes.empty();
		const bool cycling = p->_changes.size() >= 30 && images.size() <= 5;
		if (!still && !cycling)
			return;
		p->_since = frame;
		p->_changes.clear();
		p->waits++;
		if (p->waits == p->_quitAt) {
			p->quitFrame = frame;
			system.eventScript().addQuit(system.elapsedMillis());
		} else {
			system.eventScript().addClick(system.elapsedMillis(), 256, 171);
		}
	}
	std::vector<byte> image() const {
		std::vector<byte> out;
		out.reserve(_screen.w * _screen.h);
		for (int y = 0; y < _screen.h; y++) {
			const byte *row = (const byte *)_screen.getBasePtr(0, y);
			out.insert(out.end(), row, row + _screen.w);
		}
		return out;
	}
	static uint64 hash(const std::vector<byte> &b) {
		uint64 h = 1469598103934665603ULL;
		for (size_t i = 0; i + 8 <= b.size(); i += 8) {
			uint64 w;
			memcpy(&w, &b[i], 8);
			h = (h ^ w) * 1099511628211ULL;
		}
		return h;
	}

	struct Change {
		uint32 frame;
		uint64 hash;
	};
	Testing::TestHost &_host;
	const Graphics::ManagedSurface &_screen;
	int _quitAt;
	uint32 _since = 0;
	std::vector<byte> _last;
	std::deque<Change> _changes;
};

class DravPrologueSequences : public Testing::HostFixture {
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

	void writeProgram(const PrologueContent &content) {
		const std::vector<byte> bytes = DravFixtures::writePrologueProgram(content, "Prologue - Finale");
		ASSERT_TRUE(host().writeGameFile("Prologue - Finale", bytes.data(), (uint32)bytes.size()));
	}

	// A player set up on the screen with the program loaded, stopped before a sequence plays.
	void ready(DravPrologue &p, Graphics::ManagedSurface &screen) {
		p.setHostScreen(&screen);
		p.toolbox.reset(new Toolbox());
		p.toolbox->setScreenSurface(&screen);
		p.basic.reset(new DravBasic());
		p.basic->setToolbox(p.toolbox.get());
		p.basic->loadProgram(Common::Path("Prologue - Finale", ':'));
		p.aborted = true;
		p.setup(false, Common::SharedPtr<Graphics::ManagedSurface>());
		p.aborted = false;
	}

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
};

// Plays a sequence with the scripted player, quitting at wait quitAt (0: never).
struct Played {
	bool aborted;
	int waits;
	uint32 framesAfterQuit;
};

class DravPrologueSequencesPlay : public DravPrologueSequences {
protected:
	Played play(bool finale, int quitAt) {
		Graphics::ManagedSurface &s = *screen;
		DravPrologue p(kDravV20, kConstants);
		p.setHostScreen(&s);
		ScriptedPlayer player(host(), s, quitAt);
		p.run(finale, Common::SharedPtr<Graphics::ManagedSurface>());
		EXPECT_FALSE(p.toolbox);
		EXPECT_FALSE(p.basic);
		if (!finale && !quitAt) {
			for (const auto &pic : p.pictures)
				EXPECT_FALSE(pic) << "every picture is given back";
		}
		Engine::resetQuitState();
		return Played{ p.aborted, player.waits, player.quitFrame ? host().frameCount() - player.quitFrame : 0 };
	}
	void SetUp() override {
		DravPrologueSequences::SetUp();
		writeProgram(DravFixtures::standardPrologueContent());
		screen.reset(new Graphics::ManagedSurface(512, 342));
	}
	Common::ScopedPtr<Graphics::ManagedSurface> screen;
};

// The prologue plays to its closing frames, stopping for the player at its four waits (the
// ring pictures among them); the closing frames leave the whole window 50 % gray.
TEST_F(DravPrologueSequencesPlay, ProloguePlaysToTheEnd) {
	const Played r = play(false, 0);
	EXPECT_FALSE(r.aborted);
	EXPECT_EQ(4, r.waits);
	for (int y : { 0, 19, 171, 341 })
		for (int x : { 0, 255, 510 })
			EXPECT_NE(pixel(*screen, x, y), pixel(*screen, x + 1, y)) << x << ", " << y;
}

// The finale plays to its last page, stopping for the player at its nine waits; the last page
// has its closing lines in white on black.
TEST_F(DravPrologueSequencesPlay, FinalePlaysToTheEnd) {
	const Played r = play(true, 0);
	EXPECT_FALSE(r.aborted);
	EXPECT_EQ(9, r.waits);
	EXPECT_EQ(kQDBlack, pixel(*screen, 10, 10));
	EXPECT_EQ(kQDBlack, pixel(*screen, 500, 330));
	int white = 0;
	for (int y = 140; y <= 205; y++)
		for (int x = 200; x < 312; x++)
			white += pixel(*screen, x, y) == kQDWhite;
	EXPECT_GT(white, 0);
}

// A quit request at a wait ends the sequence there and then.
void expectQuitEnds(const Played &r, int quitAt) {
	EXPECT_TRUE(r.aborted);
	EXPECT_EQ(quitAt, r.waits);
	// At most one frame of the ring pictures (11 ticks) passes before the quit is seen.
	EXPECT_LE(r.framesAfterQuit, 12u) << "nothing more is shown";
}

// The ring pictures (before the press, where only a press was taken) and the last wait.
TEST_F(DravPrologueSequencesPlay, QuitAtAWaitEndsThePrologue) {
	for (int quitAt : { 2, 4 }) {
		SCOPED_TRACE(quitAt);
		expectQuitEnds(play(false, quitAt), quitAt);
	}
}

// The finale's first and last waits, and one of the talking scenes in between.
TEST_F(DravPrologueSequencesPlay, QuitAtAWaitEndsTheFinale) {
	for (int quitAt : { 1, 9 }) {
		SCOPED_TRACE(quitAt);
		expectQuitEnds(play(true, quitAt), quitAt);
	}
}

TEST_F(DravPrologueSequencesPlay, QuitAtAMiddleWaitEndsTheFinale) {
	expectQuitEnds(play(true, 5), 5);
}

// On a larger host screen the prologue blackens the menu strip across the whole screen (seen
// at its first wait, where a quit ends it).
TEST_F(DravPrologueSequences, PrologueMenuStripOnALargerScreen) {
	writeProgram(DravFixtures::standardPrologueContent());
	Graphics::ManagedSurface screen(640, 480);
	DravPrologue p(kDravV20, kConstants);
	p.setHostScreen(&screen);
	ScriptedPlayer player(host(), screen, 1);
	p.run(false, Common::SharedPtr<Graphics::ManagedSurface>());
	EXPECT_TRUE(p.aborted);
	EXPECT_LE(host().frameCount(), player.quitFrame + 2);
	for (int y : { 0, 19 })
		for (int x : { 0, 320, 639 })
			EXPECT_EQ(kQDBlack, pixel(screen, x, y)) << x << ", " << y;
}

// A text page's carets are drawn as double quotes, each line at its own point.
TEST_F(DravPrologueSequences, TextPageCaretsBecomeQuotes) {
	PrologueContent content = DravFixtures::standardPrologueContent();
	content.textPages[0] = { { 30, 50, "^W^" }, { 30, 90, "W" } };
	writeProgram(content);
	Graphics::ManagedSurface screen(512, 342);
	DravPrologue p(kDravV20, kConstants);
	ready(p, screen);

	p.basic->restore(0);
	p.intoPage(0);
	p.fillRect(0, 0, 342, 512, 0);
	p.prologueRenderNextText();
	p.intoPage(1);
	p.fillRect(0, 0, 342, 512, 0);
	p.toolbox->TextFont(240);
	p.toolbox->TextSize(12);
	p.toolbox->TextMode(srcOr);
	p.drawText(Common::U32String("\"W\""), 30, 50);
	p.drawText(Common::U32String("W"), 30, 90);
	p.backToScreen();

	int black = 0;
	for (int y = 0; y < 342; y++)
		for (int x = 0; x < 512; x++) {
			ASSERT_EQ(pixel(*p.pages[1], x, y), pixel(*p.pages[0], x, y)) << x << ", " << y;
			black += pixel(*p.pages[0], x, y) == kQDBlack;
		}
	EXPECT_GT(black, 0);
	EXPECT_EQ(p.basic->readDataInt(), 1) << "the next page follows";
}

// A treasure group longer than the span table keeps its first 250 spans; the rest are read past,
// so the DATA after it stays in step and nothing beyond the table is written: up to the largest
// count the DATA can give.
TEST_F(DravPrologueSequences, TreasureGroupIsCapped) {
	for (const int count : { 300, 32767 }) {
		SCOPED_TRACE(count);
		PrologueContent content = DravFixtures::standardPrologueContent();
		std::vector<PrologueContent::Span> big;
		for (int k = 1; k <= count; k++)
			big.push_back({ 300, 320, (int16)(k <= 250 ? 40 + k % 100 : 330) });
		content.treasureGroups[0] = big;
		writeProgram(content);
		Graphics::ManagedSurface screen(512, 342);
		DravPrologue p(kDravV20, kConstants);
		ready(p, screen);
		p.fillRect(0, 0, 342, 512, 0);
		const GrafPort portBefore = p.windowPortRecord;

		p.finaleTreasure();

		EXPECT_EQ(40 + 250 % 100, p.spans[250].y);
		EXPECT_EQ(content.letters[0].x, p.basic->readDataInt()) << "the letter points follow the groups";
		EXPECT_EQ(portBefore.portBits.surface, p.windowPortRecord.portBits.surface);
		EXPECT_EQ(portBefore.portRect, p.windowPortRecord.portRect);
		for (int x = 290; x < 330; x++)
			EXPECT_EQ(kQDWhite, pixel(screen, x, 330)) << "span beyond the table drawn at " << x;
		EXPECT_EQ(kQDBlack, pixel(screen, 310, 40 + 250 % 100));
	}
}

// A count in the DATA that reaches past its end reads empty entries: the end is told once, not
// once per entry the count asks for, and told again after a RESTORE reaches it anew.
TEST_F(DravPrologueSequences, CountPastTheDataEndIsToldOnce) {
	writeProgram(DravFixtures::standardPrologueContent());
	Graphics::ManagedSurface screen(512, 342);
	DravPrologue p(kDravV20, kConstants);
	ready(p, screen);
	ScotWriter w;
	w.intEntry(32767).intEntry(40).end();
	p.basic->loadTables(w.bytes().data(), (uint32)w.bytes().size());

	const struct {
		const char *reader;
		void (*read)(DravPrologue &);
	} readers[] = {
		{ "text page", [](DravPrologue &q) { q.prologueRenderNextText(); } },
		{ "treasure group", [](DravPrologue &q) { q.finaleReadTreasureGroup(); } },
	};
	for (const auto &r : readers) {
		SCOPED_TRACE(r.reader);
		for (int pass = 0; pass < 2; pass++) {
			p.basic->restore(0);
			Testing::WarningLog log("DravBasic::");
			r.read(p);
			ASSERT_EQ(1u, log.messages.size()) << pass;
			EXPECT_NE(nullptr, strstr(log.messages[0].c_str(), "no more data")) << log.messages[0].c_str();
		}
	}
	// The entry of the wrong kind is still told where it stands.
	p.basic->restore(1);
	Testing::WarningLog log("DravBasic::");
	EXPECT_EQ("", p.basic->readDataStr().encode());
	EXPECT_EQ(0, p.basic->readDataInt());
	EXPECT_EQ(0, p.basic->readDataInt());
	EXPECT_EQ(2u, log.messages.size());
}

} // End of anonymous namespace
