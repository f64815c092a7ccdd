// The demo game played headless through the engine in one run, as tavrino plays it, by a player
// that watches the screen and answers with scripted events: the start-up over the drawn title,
// the prologue chosen from its menu and watched, the story's pages, the shapes puzzle solved and
// autosaved, Save and Open through the File menu, the sun map put in order so that it opens the
// metapuzzle, the straight path and the final part from the metapuzzle's map, the end of the
// game with the finale, the first chapter again, and a quit whose save question nobody answers.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/macresman.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/engine.h"
#include "gui/saveload.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/metaengine.h"
#include "fixtures/demo_game.h"
#include "fixtures/metapuzzle_records.h"
#include "fixtures/polyomino_records.h"
#include "fixtures/sun_map_records.h"

using namespace DravFixtures;

namespace {

const uint32 kBlack = 0, kWhite = 0xFFFFFF;
const Common::Rect kText(60, 50, 470, 290);   // the scroll's lines
const Common::Rect kFooter(135, 295, 300, 312); // the page's chapter title and number
const Common::Rect kBoard(DemoGame::kMapLeft, DemoGame::kMapTop, DemoGame::kMapLeft + DemoGame::kMapSide,
                          DemoGame::kMapTop + DemoGame::kMapSide);
const Common::Point kPuzzleButton(120, 303);
const Common::Point kCinemaClick(256, 171); // where the player clicks on in the prologue and the finale
const Common::Point kOkay(256, 225);        // the closing message's button
const Common::Point kFinished(400, 200);    // a click on a finished puzzle
const Common::Point kNo(256, 182);          // the save question's No
const uint32 kDemoFirstPage = 7500;         // when the demo's script finds its first page shown

int blackIn(const Backends::RGBFrame &f, const Common::Rect &r) {
	int n = 0;
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left; x < r.right; x++)
			n += f.pixel(x, y) == kBlack;
	return n;
}

bool sameIn(const Backends::RGBFrame &a, const Backends::RGBFrame &b, const Common::Rect &r) {
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left; x < r.right; x++)
			if (a.pixel(x, y) != b.pixel(x, y))
				return false;
	return true;
}

// The same but for the pointer, which may stand elsewhere.
bool sameButThePointerIn(const Backends::RGBFrame &a, const Backends::RGBFrame &b, const Common::Rect &r) {
	int differ = 0;
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left; x < r.right; x++)
			differ += a.pixel(x, y) != b.pixel(x, y);
	return differ <= 2 * 16 * 16;
}

// The map's board shows the sun whole (but for the pointer).
bool showsTheSun(const Backends::RGBFrame &f, const Testing::Canvas &sun) {
	int differ = 0;
	for (int y = 0; y < sun.height(); y++)
		for (int x = 0; x < sun.width(); x++)
			differ += f.pixel(kBoard.left + x, kBoard.top + y) != (sun.at(x, y) ? kBlack : kWhite);
	return differ <= 2 * 16 * 16;
}

uint64 frameHash(const Backends::RGBFrame &f) {
	uint64 h = 1469598103934665603ULL;
	for (uint32 i = 0; i < f.pixels.size(); i += 7)
		h = (h ^ f.pixels[i]) * 1099511628211ULL;
	return h;
}

// What a game file holds, read from its data fork as the game wrote it.
struct Stored {
	bool read = false;
	int16 metapuzzleStage = 0;
	std::map<int, int16> status; // by chapter or part
	std::vector<int16> order;    // the sun map's tiles, cell by cell
};

Stored stored(const Common::String &name) {
	Stored s;
	Common::ScopedPtr<Common::SeekableReadStream> in(g_system->getSavefileManager()->openForLoading(name));
	if (!in || !Common::MacResManager::isMacBinary(*in))
		return s;
	in->seek(0);
	Common::ScopedPtr<Common::SeekableReadStream> fork(Common::MacResManager::openDataForkFromMacBinary(in.release()));
	if (!fork)
		return s;
	std::vector<byte> b((size_t)fork->size());
	if (b.empty() || fork->read(b.data(), (uint32)b.size()) != b.size())
		return s;
	// The title (17 bytes), four words, 100 chapters of three words, a length and the progress
	// bytes, then the 81 tiles.
	size_t at = 17;
	auto word = [&]() -> int16 {
		if (at + 2 > b.size())
			return 0;
		at += 2;
		return (int16)READ_BE_UINT16(&b[at - 2]);
	};
	for (int i = 0; i < 3; i++)
		word();
	s.metapuzzleStage = word();
	for (int c = 1; c <= 100; c++) {
		word();
		s.status[c] = word();
		word();
		at += (uint16)word();
	}
	for (int t = 0; t < 81; t++)
		s.order.push_back(word());
	s.read = at == b.size();
	return s;
}

// The moments whose frames the checks look at.
enum Moment {
	kTitle, kFirstPage, kPrologue, kStoryBack, kSecondPage, kPuzzle, kMoved, kNextPage, kAsked, kReopened,
	kMapShown, kMapSolved, kPath, kBackOnMap, kFinalPart, kClosing, kFinale, kChapterOne, kMoments
};
const char *const kMomentNames[kMoments] = {
	"title", "first page", "prologue", "story back", "second page", "puzzle", "moved", "next page",
	"asked", "reopened", "map shown", "map solved", "path", "back on map", "final part", "closing message",
	"finale", "chapter one"
};

// The player. Its steps come one after another: each waits for its moment (a time after the
// step before, or what the screen shows), keeps that frame and adds its inputs to the event
// script from then on. In the prologue and the finale it clicks where the sequence waits: once
// the screen has shown at most a few pictures over its last 400 frames.
class Player {
public:
	struct Step {
		Moment moment; // kMoments: none kept
		std::function<bool(const Backends::RGBFrame &)> ready;
		std::function<void()> act;
		bool watch;             // the pictures shown are followed
		bool clicksAtWaits;     // until its moment, each wait is answered with a click at where
		Common::Point where;
		int waits;              // so answered
	};

	explicit Player(Backends::HeadlessSystem &system) : _system(system) {}

	void add(Moment m, std::function<bool(const Backends::RGBFrame &)> ready, std::function<void()> act = nullptr,
	         bool watch = false) {
		_steps.push_back({ m, ready, act, watch, false, Common::Point(), 0 });
	}
	// A step whose moment comes after a sequence: until then each of its waits gets a click at p.
	void afterWaits(Moment m, const Common::Point &p, std::function<bool(const Backends::RGBFrame &)> ready,
	                std::function<void()> act = nullptr) {
		_steps.push_back({ m, ready, act, true, true, p, 0 });
	}
	// A step due ms after the step before.
	void after(uint32 ms, Moment m, std::function<void()> act = nullptr) {
		add(m, [this, ms](const Backends::RGBFrame &) { return now() >= _since + ms; }, act);
	}
	// A step at a wait of a sequence, answered with a click at p.
	void atWait(Moment m, const Common::Point &p) {
		add(m, [this](const Backends::RGBFrame &) { return waiting(); }, [this, p]() { click(p); }, true);
	}

	uint32 now() const { return _system.elapsedMillis(); }
	uint32 since() const { return _since; }
	// Inputs, ms after the step's moment.
	void click(const Common::Point &p, uint32 ms = 200) { _system.eventScript().addClick(_since + ms, p.x, p.y); }
	void key(int keycode, uint16 ascii, uint32 ms, uint8 flags = 0) {
		_system.eventScript().addKey(_since + ms, keycode, ascii, flags);
	}
	void script(const std::string &lines) { EXPECT_TRUE(_system.eventScript().parse(lines.c_str())) << lines; }

	bool done() const { return _next == _steps.size(); }
	std::string waitingFor() const {
		if (done())
			return "nothing";
		const Moment m = _steps[_next].moment;
		return Common::String::format("step %d (%s)", (int)_next + 1, m == kMoments ? "a wait" : kMomentNames[m]).c_str();
	}
	// The waits answered before the moment.
	int waits(Moment m) const {
		for (const Step &s : _steps)
			if (s.moment == m)
				return s.waits;
		return -1;
	}
	const Backends::RGBFrame &frame(Moment m) const { return _frames[m]; }

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Player *p = (Player *)refCon;
		if (p->done())
			return;
		// Should the player get stuck, the run ends all the same.
		if (p->now() >= kGiveUp && !p->_gaveUp) {
			p->_gaveUp = true;
			system.eventScript().addQuit(p->now());
		}
		const Backends::RGBFrame &f = system.lastFrame();
		Step &s = p->_steps[p->_next];
		if (s.watch)
			p->watch(f);
		if (s.clicksAtWaits && p->waiting()) {
			s.waits++;
			system.eventScript().addClick(p->now() + 200, s.where.x, s.where.y);
			p->_sinceFrame = system.frameCount();
			p->_pictures.clear();
		}
		// Ten looks a second are enough.
		if (system.frameCount() % 6 != 0 || !s.ready(f))
			return;
		p->_since = p->now();
		p->_sinceFrame = system.frameCount();
		p->_pictures.clear();
		p->_next++;
		if (s.moment != kMoments)
			p->_frames[s.moment] = f;
		if (s.act)
			s.act();
	}

private:
	static const uint32 kWatch = 400;
	static const uint32 kGiveUp = 600000;

	void watch(const Backends::RGBFrame &f) {
		const uint32 n = _system.frameCount();
		const uint64 h = frameHash(f);
		if (_pictures.empty() || _pictures.back().second != h)
			_pictures.push_back({ n, h });
		while (!_pictures.empty() && _pictures.front().first + kWatch <= n && _pictures.size() > 1)
			_pictures.erase(_pictures.begin());
	}
	bool waiting() const {
		if (_system.frameCount() < _sinceFrame + kWatch)
			return false;
		std::set<uint64> shown;
		for (const auto &p : _pictures)
			shown.insert(p.second);
		return shown.size() <= 5;
	}

	Backends::HeadlessSystem &_system;
	std::vector<Step> _steps;
	size_t _next = 0;
	bool _gaveUp = false;
	uint32 _since = 0, _sinceFrame = 0;
	std::vector<std::pair<uint32, uint64>> _pictures; // frame number, picture: each change in the watch
	Backends::RGBFrame _frames[kMoments];
};

// The lines of an event script up to its first line starting with stop, each due by ms later.
std::string shifted(const Common::String &script, const char *stop, uint32 by) {
	std::string out;
	size_t at = 0;
	const std::string text(script.c_str());
	while (at < text.size()) {
		size_t end = text.find('\n', at);
		if (end == std::string::npos)
			end = text.size();
		const std::string line = text.substr(at, end - at);
		at = end + 1;
		if (line.compare(0, strlen(stop), stop) == 0)
			break;
		if (line.empty() || line[0] == '#')
			continue;
		size_t digits = 0;
		const unsigned long ms = std::stoul(line, &digits);
		out += std::to_string(ms + by) + line.substr(digits) + "\n";
	}
	return out;
}

} // End of anonymous namespace

TEST(DravEndToEnd, DemoGameFromTheTitleToTheEnd) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the fonts are rendered from an outline face
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
	const Testing::Canvas sun = DemoGame::sunArt();
	GUI::SaveLoadChooser::setScriptedChoice(7, Common::U32String("Mine"));

	Player p(host.system());
	auto at = [&](uint32 ms) { return p.since() + ms; };
	// The title, then the first page; the prologue from the Apple menu's third item.
	p.after(3000, kTitle);
	p.after(kDemoFirstPage - 3000, kFirstPage, [&]() {
		p.script(Common::String::format("%u ldown 16 10\n%u move 30 60\n%u lup 30 60\n", at(200), at(400), at(600)).c_str());
	});
	// Its first frames over the story (the menu strip black: the Apple menu's list held down also
	// covers the scroll's first lines), its four waits, and the story back as it was.
	p.add(kPrologue, [&](const Backends::RGBFrame &f) {
		return f.pixel(300, 10) == kBlack && !sameIn(f, p.frame(kFirstPage), kText);
	});
	auto storyBack = [&](const Backends::RGBFrame &f) { return sameButThePointerIn(f, p.frame(kFirstPage), kText); };
	p.afterWaits(kStoryBack, kCinemaClick, storyBack, [&]() {
		// The demo's own steps from its first page on, as the demo plays them: the second page,
		// the puzzle button, the shapes puzzle (a piece dropped on the fixed one refused, two moves
		// that solve it) and the page the story goes on with.
		p.script(shifted(events, "# Leave", p.since() - kDemoFirstPage));
		// Save (a new game: under the name asked for), then Open it, not saving first.
		p.key('s', 's', 14500, Common::KBD_META);
		p.key('o', 'o', 16500, Common::KBD_META);
		p.click(kNo, 17500);
	});
	p.after(2000, kSecondPage);
	p.after(3000, kPuzzle);
	p.after(5000, kMoved);
	p.after(4000, kNextPage);
	p.after(3300, kAsked);
	p.after(1700, kReopened, [&]() { p.click(kPuzzleButton, 500); });
	// The sun map: the tiles stand as the saved game has them, the first chapter's tile face down.
	// It is turned over, then each cell gets its tile by exchanging it with the cell that holds it.
	Stored mine;
	p.after(2500, kMapShown, [&]() {
		mine = stored("testgame-Mine.007");
		std::vector<int16> order = mine.order;
		if (order.size() != 81)
			return;
		auto cell = [](int n) { return SunMapBoard::middle((n - 1) % 9 + 1, (n - 1) / 9 + 1); };
		uint32 ms = 300;
		for (int n = 1; n <= 81; n++)
			if (order[n - 1] == DemoGame::kTileChapter)
				p.click(cell(n), ms);
		ms += 1000;
		for (int n = 1; n <= 81; n++) {
			int m = n;
			while (m <= 81 && order[m - 1] != n)
				m++;
			if (m == n || m > 81)
				continue;
			p.click(cell(m), ms);
			p.click(cell(n), ms + 300);
			ms += 700;
			std::swap(order[m - 1], order[n - 1]);
		}
	});
	// In order: the metapuzzle's map; its sixth region the straight path, solved, then the fifth
	// the final part, the word typed, then the finished part clicked again.
	p.add(kMapSolved, [&](const Backends::RGBFrame &f) { return showsTheSun(f, sun); },
	      [&]() { p.click(metapuzzleRegionCentre(6), 2000); });
	p.after(4000, kPath, [&]() {
		p.click(StraightPathRecord::middle(1, 1), 300);
		p.click(StraightPathRecord::middle(2, 1), 700);
		p.click(kFinished, 1300);
		p.click(kFinished, 2300);
	});
	p.after(6000, kBackOnMap, [&]() {
		p.click(metapuzzleRegionCentre(5), 200);
		p.key('a', 'a', 2500);
		p.key('b', 'b', 2650);
		p.click(kFinished, 4500);
		p.click(metapuzzleRegionCentre(5), 8500);
		p.script(Common::String::format("%u ldown 400 200\n%u lup 400 200\n", at(10500), at(10700)).c_str());
	});
	p.after(3500, kFinalPart);
	p.after(7500, kMoments); // past the press
	// The end: the closing message, the finale's waits, the first chapter's page.
	p.atWait(kClosing, kOkay);
	p.atWait(kFinale, kCinemaClick);
	auto chapterOne = [&](const Backends::RGBFrame &f) { return sameIn(f, p.frame(kFirstPage), kFooter); };
	p.afterWaits(kChapterOne, kCinemaClick, chapterOne, [&]() { host.events().addQuit(at(1000)); });

	const DetectedGames found = Drav::DravMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_EQ(1u, found.size());
	Drav::DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
	ASSERT_TRUE(engine);
	host.system().setFrameHook(&Player::hook, &p);
	Testing::WarningLog warnings;
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
	host.system().setFrameHook(nullptr, nullptr);
	GUI::SaveLoadChooser::setScriptedChoice(-1);
	ASSERT_TRUE(p.done()) << "stuck before the " << p.waitingFor();
	// Nothing went amiss on the way that the game's own files would not have shown.
	for (const Common::String &w : warnings.messages)
		ADD_FAILURE() << w.c_str();

	// The unanswered question ended with the quit asked for again, a few seconds on.
	const uint32 quitAt = p.since() + 1000;
	EXPECT_GE(host.millis(), quitAt + Backends::HeadlessSystem::kQuitRepeatMillis);
	EXPECT_LT(host.millis(), quitAt + 3 * Backends::HeadlessSystem::kQuitRepeatMillis);

	auto f = [&](Moment m) -> const Backends::RGBFrame & { return p.frame(m); };
	// The title slid down: the cliff at the bottom, the tower's shaft grown up to the lamp room,
	// the sky beside it white.
	EXPECT_GT(blackIn(f(kTitle), Common::Rect(420, 305, 512, 335)), 2500);
	EXPECT_EQ(kBlack, f(kTitle).pixel(345, 200));
	EXPECT_EQ(kWhite, f(kTitle).pixel(30, 150));
	// The prologue took the whole screen, its menu strip black, and stopped four times for the
	// player.
	EXPECT_EQ(4, p.waits(kStoryBack));
	EXPECT_FALSE(sameIn(f(kFirstPage), f(kPrologue), kText));
	EXPECT_EQ(kBlack, f(kPrologue).pixel(300, 10));
	// The pages: lines of text in the scroll, a different text on each page.
	for (Moment m : { kFirstPage, kSecondPage, kNextPage })
		EXPECT_GT(blackIn(f(m), kText), 800) << kMomentNames[m];
	EXPECT_FALSE(sameIn(f(kFirstPage), f(kSecondPage), kText));
	// The puzzle: the fixed piece and the row of two at their places, then laid into the frame.
	auto black = [&](Moment m, int column, int row) {
		const Common::Point pt = PolyominoRecord::middle(column, row);
		return f(m).pixel(pt.x, pt.y) == kBlack;
	};
	EXPECT_TRUE(black(kPuzzle, 1, 1));
	EXPECT_TRUE(black(kPuzzle, 1, 2));
	EXPECT_FALSE(black(kPuzzle, 2, 1));
	EXPECT_TRUE(black(kMoved, 2, 1));
	EXPECT_TRUE(black(kMoved, 3, 1));
	EXPECT_TRUE(black(kMoved, 4, 2));
	EXPECT_FALSE(black(kMoved, 1, 2));
	// The drop on the fixed piece was refused with a buzz.
	EXPECT_GT(host.system().peakSample(), 1000);

	// Solving opened chapter 2 and saved the game by itself; Save wrote the named game; Open
	// asked whether to save first (a box over the scroll), then showed the game's page again.
	EXPECT_EQ(1u, g_system->getSavefileManager()->listSavefiles("testgame-Autosave.000").size());
	ASSERT_TRUE(mine.read);
	EXPECT_EQ(100, mine.status[1]);
	const Common::Rect question(150, 140, 360, 200);
	EXPECT_LT(blackIn(f(kNextPage), question), 200);
	EXPECT_GT(blackIn(f(kAsked), question), 2000);
	// (left of the pointer)
	EXPECT_TRUE(sameIn(f(kNextPage), f(kReopened), Common::Rect(60, 210, 390, 290)));
	// The chapter menus are back in the bar after Open.
	EXPECT_TRUE(sameIn(f(kNextPage), f(kReopened), Common::Rect(0, 0, 512, 19)));

	// The map shuffled as saved, then put in order, is the sun.
	EXPECT_FALSE(showsTheSun(f(kMapShown), sun));
	// The straight path's screen over the map, then the map again; the final part's own screen.
	EXPECT_FALSE(sameIn(f(kMapSolved), f(kPath), kBoard));
	EXPECT_TRUE(showsTheSun(f(kBackOnMap), sun));
	EXPECT_FALSE(sameIn(f(kMapSolved), f(kFinalPart), kBoard));
	// The closing message and the finale, then the first chapter's page.
	EXPECT_FALSE(sameIn(f(kFirstPage), f(kClosing), kText));
	EXPECT_FALSE(sameIn(f(kFirstPage), f(kFinale), kText));
	EXPECT_GT(blackIn(f(kChapterOne), kFooter), 100);
	EXPECT_GT(p.waits(kChapterOne), 0);

	// The game's end was saved: the straight path and the final part solved.
	Stored end = stored("testgame-Autosave.000");
	ASSERT_TRUE(end.read);
	EXPECT_EQ(2, end.status[86]);
	EXPECT_EQ(100, end.status[85]);
	EXPECT_EQ(100, end.status[1]);
}

// A quit the host asks for (its main menu's Quit) is heard wherever the game waits: the start-up
// over the title (nothing to save yet: the run ends), the story's pages, the shapes puzzle, its
// flashing frame once solved and the page after it. The game plays the same frames as without
// the quit until it asks its question about saving, within a few frames, and No ends the run.
TEST(DravEndToEnd, AQuitIsAskedAboutAtOnceWhereverTheGameWaits) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	const struct {
		const char *what;
		uint32 at; // in the demo's own script's time
		bool asks;
	} cases[] = {
		{ "the title's start-up", 1500, false }, { "the first page", 6000, true },
		{ "the second page", 9000, true },      { "the puzzle", 12000, true },
		{ "the puzzle solved", 16500, true },   { "its frame flashing", 18000, true },
		{ "the page after it", 21000, true },
	};
	const uint32 kLast = 21000 + 3000;
	struct Watch {
		uint32 at = 0; // 0: the run without a quit, which notes its frames
		std::vector<uint64> *frames = nullptr;
		uint32 asked = 0;
		bool quitAsked = false;
		static void hook(Backends::HeadlessSystem &system, void *refCon) {
			Watch *w = (Watch *)refCon;
			const uint64 h = frameHash(system.lastFrame());
			const uint32 n = system.frameCount();
			if (!w->at) {
				if (w->frames->size() <= n)
					w->frames->resize(n + 1);
				(*w->frames)[n] = h;
				return;
			}
			if (w->asked || system.elapsedMillis() < w->at)
				return;
			if (!w->quitAsked) {
				w->quitAsked = true;
				Engine::quitGame();
				return;
			}
			if (n < w->frames->size() && (*w->frames)[n] == h)
				return;
			w->asked = system.elapsedMillis();
			system.eventScript().addClick(w->asked + 200, kNo.x, kNo.y);
		}
	};
	std::vector<uint64> frames;
	auto play = [&](Watch &watch) -> uint32 {
		Testing::TestHost host;
		host.system().setKeepAllFrames(false);
		Common::String events;
		EXPECT_TRUE(writeDemoGame(host.gameDir(), events));
		EXPECT_TRUE(host.system().eventScript().parse(shifted(events, "# Leave", 0).c_str()));
		// Whatever happened, the run ends then.
		host.events().addQuit(kLast);
		host.system().eventScript().addClick(kLast + 500, kNo.x, kNo.y);
		watch.frames = &frames;
		host.system().setFrameHook(&Watch::hook, &watch);
		const DetectedGames found = Drav::DravMetaEngineDetection().detectGames(host.gameDir());
		EXPECT_EQ(1u, found.size());
		Drav::DravMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
		host.system().setFrameHook(nullptr, nullptr);
		Engine::resetQuitState();
		return host.system().elapsedMillis();
	};
	Watch base;
	play(base);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Watch watch;
		watch.at = c.at;
		const uint32 end = play(watch);
		if (!c.asks) {
			EXPECT_LE(end - c.at, 250u) << "ended " << end - c.at << " ms after the quit";
			continue;
		}
		ASSERT_NE(watch.asked, 0u) << "never asked";
		EXPECT_LE(watch.asked - c.at, 250u) << "asked " << watch.asked - c.at << " ms after the quit";
		EXPECT_LT(end, watch.asked + 1000) << "No ends the run";
	}
}

// A quit asked for again while the question about saving waits for the button to go up (a piece
// of the shapes puzzle still held) is the answer: the run ends at once, not when the button is
// let go.
TEST(DravEndToEnd, AQuitAgainWhileAPieceIsHeldEndsTheRun) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
	// The demo's own steps up to the piece lifted at 12.7 s and dragged; let go 3 s later.
	ASSERT_TRUE(host.system().eventScript().parse((shifted(events, "12850", 0) + "12850 move 50 70\n").c_str()));
	host.system().eventScript().addQuit(13000);
	host.system().eventScript().addQuit(13200);
	host.system().eventScript().parse("16000 lup 50 70\n");
	const DetectedGames found = Drav::DravMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_EQ(1u, found.size());
	Drav::DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
	ASSERT_TRUE(engine);
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
	EXPECT_LT(host.system().elapsedMillis(), 13200u + 500) << "ended at the second quit";
	Engine::resetQuitState();
}

// Yes to the question about saving at a quit, wherever the demo stands (its pages, the shapes
// puzzle, the puzzle solved and saving itself, its frame flashing, the page after it), saves the
// game under the name given, and the file opens again at the next start: every file the game
// writes passes the check of the files it opens.
TEST(DravEndToEnd, AGameSavedAtAQuitIsWrittenAndOpensAtTheNextStart) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	const uint32 moments[] = { 6000, 9000, 12000, 16500, 18000, 21000 }; // in the demo's own script's time
	const Common::Point kYes(186, 182); // the question's first button
	// The question comes within a few frames of the quit (see above): Yes a second on.
	struct Watch {
		uint32 at = 0;
		uint32 asked = 0;
		Common::Point yes;
		static void hook(Backends::HeadlessSystem &system, void *refCon) {
			Watch *w = (Watch *)refCon;
			if (w->asked || system.elapsedMillis() < w->at)
				return;
			w->asked = system.elapsedMillis();
			Engine::quitGame();
			// The demo's later steps would answer the question in its place.
			system.eventScript().clear();
			system.eventScript().addClick(w->asked + 300, w->yes.x, w->yes.y);
		}
	};
	for (uint32 i = 0; i < ARRAYSIZE(moments); i++) {
		const uint32 at = moments[i];
		SCOPED_TRACE(at);
		const int slot = (int)i + 1;
		Testing::TestHost host;
		host.system().setKeepAllFrames(false);
		Common::String events;
		ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
		ASSERT_TRUE(host.system().eventScript().parse(shifted(events, "# Leave", 0).c_str()));
		host.events().addQuit(at + 10000);
		const DetectedGames found = Drav::DravMetaEngineDetection().detectGames(host.gameDir());
		ASSERT_EQ(1u, found.size());
		Drav::DravMetaEngine meta;
		GUI::SaveLoadChooser::setScriptedChoice(slot, Common::U32String::format("At %u", at));
		Watch watch;
		watch.at = at;
		watch.yes = kYes;
		host.system().setFrameHook(&Watch::hook, &watch);
		{
			Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
			ASSERT_TRUE(engine);
			EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
		}
		host.system().setFrameHook(nullptr, nullptr);
		GUI::SaveLoadChooser::setScriptedChoice(-1);
		Engine::resetQuitState();
		ASSERT_NE(0u, watch.asked) << "never asked";
		const Common::StringArray saved =
			g_system->getSavefileManager()->listSavefiles(Common::String::format("testgame-*.%03d", slot));
		ASSERT_EQ(1u, saved.size()) << "the game asked for was not saved";
		EXPECT_TRUE(stored(saved[0]).read);

		// The next start opens it: no message, no damage told.
		ConfMan.setInt("save_slot", slot);
		host.events().clear();
		host.events().addKey(host.millis() + 8000, 13); // would answer a refusal's message
		host.events().addQuit(host.millis() + 9000);
		host.events().addClick(host.millis() + 9500, kNo.x, kNo.y);
		Testing::WarningLog warnings;
		{
			Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
			ASSERT_TRUE(engine);
			EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
		}
		ConfMan.removeKey("save_slot", ConfMan.getActiveDomainName());
		Engine::resetQuitState();
		for (const Common::String &w : warnings.messages)
			ADD_FAILURE() << w.c_str();
	}
}
