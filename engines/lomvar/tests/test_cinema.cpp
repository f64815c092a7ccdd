// The movie gallery: its button on the title once the game was completed, the backdrop menu and
// the playlist list with scrolling and selection, playback of a two-movie playlist with its
// scrollbar and the return to the list a second after the end, pauses, and leaving it.

#include "screen_fixture.h"

#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/engine-data.h"
#include "common/system.h"

#include "lomvar/cinema.h"

using namespace Lomvar;
using namespace LomvarFixtures;
using LomvarTests::ScreenFixture;

namespace {

const Common::Point kMenuOrigin(110, 140), kListOrigin(190, 144), kControlsOrigin(189, 400);

Common::Point at(const Common::Point &origin, int x, int y) {
	return Common::Point(origin.x + x, origin.y + y);
}

// What the gallery did, frame by frame.
struct GalleryWatch {
	QEXEngine *engine = nullptr;
	struct Step {
		uint32 millis;
		int page;
		uint32 movie;
		int thumb;
		uint32 endAt;
		int scrollTop;
	};
	Common::Array<Step> steps;
	Common::Array<uint32> movieColours;
	Common::Array<uint32> frameMillis; // when each frame was presented

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		GalleryWatch *w = (GalleryWatch *)refCon;
		w->frameMillis.push_back(system.elapsedMillis());
		CinemaViewer *v = w->engine->activeCinemaViewer;
		if (!v)
			return;
		const Step s = { system.elapsedMillis(), (int)v->page, v->currentMovie, v->page == 2 ? v->thumbRect().left : -1, v->endAt,
		                 v->scrollTop };
		if (w->steps.empty() || w->steps.back().page != s.page || w->steps.back().movie != s.movie ||
		    w->steps.back().thumb != s.thumb || w->steps.back().endAt != s.endAt || w->steps.back().scrollTop != s.scrollTop)
			w->steps.push_back(s);
		if (v->page == 2 && w->engine->screen) {
			uint8 r, g, b;
			const Graphics::Surface &screen = w->engine->screen->rawSurface();
			screen.format.colorToRGB(screen.getPixel(130, 82), r, g, b);
			const uint32 c = ((uint32)r << 16) | ((uint32)g << 8) | b;
			if ((c == 0xFF0000 || c == 0x0000FF) && (w->movieColours.empty() || w->movieColours.back() != c))
				w->movieColours.push_back(c);
		}
	}
};

class LomvarCinema : public ScreenFixture {
protected:
	void SetUp() override {
		ScreenFixture::SetUp();
		const Bytes dat = engineDataFile(cinemaFiles());
		ASSERT_TRUE(host().writeGameFile("lomvar.dat", dat.data(), dat.size()));
		SearchMan.addDirectory("game", Common::Path(host().gameDir()), 0, 1);
		Common::U32String message;
		ASSERT_TRUE(Common::load_engine_data("lomvar.dat", "qex", 1, 0, message));
		engine->engineDataLoaded = true;
		SearchMan.remove("game");
		// The gallery's steps are watched frame by frame; the frames themselves are not kept.
		host().system().setKeepAllFrames(false);
	}
	void TearDown() override {
		host().system().setFrameHook(nullptr, nullptr);
		Engine::resetQuitState();
		ScreenFixture::TearDown();
	}
	// Events at the given offsets from now.
	void script(const Common::Array<Common::String> &lines) {
		Common::String text;
		const uint32 now = host().millis();
		for (const Common::String &line : lines) {
			const uint32 space = line.find(' ');
			text += Common::String::format("%u %s\n", now + (uint32)atoi(line.c_str()), line.substr(space + 1).c_str());
		}
		ASSERT_TRUE(host().loadEventScript(text));
	}
	void titleUp(bool completed) {
		ConfMan.setBool("qex_completed", completed);
		ASSERT_TRUE(engine->showTitleScreen());
	}
	Common::Point button() const { return Common::Point(30, 400); }
	GalleryWatch watch;
};

} // End of anonymous namespace

// Not completed: no gallery, no button, and a click at its place does nothing. Completed: the
// button drawn from the spare images, and a click runs the gallery; Escape leaves it for the title.
TEST_F(LomvarCinema, TheTitleOffersTheGalleryOnlyOnceTheGameWasCompleted) {
	titleUp(false);
	EXPECT_FALSE(engine->cinemaViewer);
	EXPECT_FALSE(engine->titleShowsCinemaButton);
	const uint32 title = rgb(30, 400);
	engine->handleLeftButtonDown(button());
	EXPECT_TRUE(engine->titleActive);
	EXPECT_EQ(title, rgb(30, 400));

	titleUp(true);
	ASSERT_TRUE(engine->cinemaViewer);
	EXPECT_TRUE(engine->titleShowsCinemaButton);
	script({ "900 key 27" }); // after the menu's reveal, which discards what comes meanwhile
	watch.engine = engine.get();
	host().system().setFrameHook(&GalleryWatch::hook, &watch);
	engine->handleLeftButtonDown(button());
	ASSERT_FALSE(watch.steps.empty());
	EXPECT_EQ(0, watch.steps[0].page);
	EXPECT_FALSE(engine->activeCinemaViewer);
	EXPECT_TRUE(engine->titleActive);
	// A new game drops the gallery.
	engine->startNewGameFromTitle();
	EXPECT_FALSE(engine->cinemaViewer);
}

// The list over a black backdrop; the down arrow held scrolls at once and then every 117 ms up
// to playlist 75 in the first row; row 3 is playlist 77, two movies. Play: the first movie, the
// right arrow box to the second, its end, and a second later the list as it was.
TEST_F(LomvarCinema, PlaysATwoMoviePlaylistWithItsScrollbarAndReturnsToTheList) {
	const CinemaPlaylist list = cinemaPlaylist(77);
	ASSERT_EQ(2u, list.size);
	for (uint32 i = 0; i < 2; i++) {
		AviOptions avi;
		avi.frameColours = Common::Array<uint32>(10, i == 0 ? 0xFF0000 : 0x0000FF);
		const Bytes movie = writeAvi(avi);
		ASSERT_TRUE(host().writeGameFile(Common::String::format("qex%u/movie/mov%04u.avi", list.movies[i].disc, list.movies[i].movie),
		                                 movie.data(), movie.size()));
	}
	titleUp(true);
	const Common::Point down = at(kListOrigin, 228, 98), row3 = at(kListOrigin, 100, 15 + 28 * 2 + 14),
	                    play = at(kListOrigin, 80, 168), rightBox = at(kControlsOrigin, 250, 48);
	// Each reveal takes half a second and discards the input meanwhile.
	script({ "800 click " + Common::String::format("%d %d", kMenuOrigin.x + 300, kMenuOrigin.y + 20),
	         Common::String::format("1600 ldown %d %d", down.x, down.y), Common::String::format("11600 lup %d %d", down.x, down.y),
	         Common::String::format("12000 click %d %d", row3.x, row3.y),
	         Common::String::format("12500 click %d %d", play.x, play.y),
	         Common::String::format("13000 click %d %d", rightBox.x, rightBox.y), "17000 key 27", "18000 key 27" });
	watch.engine = engine.get();
	host().system().setFrameHook(&GalleryWatch::hook, &watch);
	const uint32 start = host().millis();
	engine->handleLeftButtonDown(button());

	// Scrolling: one step at the press, then one every 117 ms, stopping at 74.
	uint32 firstStep = 0, secondStep = 0;
	int top = 0;
	for (const GalleryWatch::Step &s : watch.steps) {
		if (s.scrollTop == 1 && !firstStep)
			firstStep = s.millis;
		if (s.scrollTop == 2 && !secondStep)
			secondStep = s.millis;
		top = MAX(top, s.scrollTop);
	}
	EXPECT_EQ(74, top);
	EXPECT_NEAR(1600.0, (double)(firstStep - start), 10);
	EXPECT_NEAR(117.0, (double)(secondStep - firstStep), 6);
	// Playback: movie 0 with the thumb at 205, movie 1 with it at 205 + 214 / 2, the end with it at
	// 419, and the list a second later.
	int playbackSteps = 0;
	uint32 endAt = 0, backAt = 0, endedAt = 0;
	bool thumbs[3] = { false, false, false };
	for (const GalleryWatch::Step &s : watch.steps) {
		if (s.page != 2) {
			if (endAt && !backAt && s.page == 1)
				backAt = s.millis;
			continue;
		}
		playbackSteps++;
		thumbs[0] |= s.movie == 0 && s.thumb == 205;
		thumbs[1] |= s.movie == 1 && s.thumb == 312;
		thumbs[2] |= s.movie == 2 && s.thumb == 419;
		if (s.endAt && !endAt)
			endAt = s.endAt;
		if (s.movie == 2 && !endedAt)
			endedAt = s.millis;
	}
	EXPECT_GT(playbackSteps, 0);
	EXPECT_TRUE(thumbs[0] && thumbs[1] && thumbs[2]);
	ASSERT_NE(0u, endAt);
	EXPECT_NEAR((double)(uint32)(endAt - host().system().clockStart()), (double)backAt, 10);
	EXPECT_NEAR(1000.0, (double)(backAt - endedAt), 10);
	EXPECT_EQ(Common::Array<uint32>({ 0xFF0000, 0x0000FF }), watch.movieColours);
	// The list came back with its place and selection; the gallery was left for the title.
	CinemaViewer &v = *engine->cinemaViewer;
	EXPECT_EQ(74, v.scrollTop);
	EXPECT_EQ(77u, v.selectedPlaylist);
	EXPECT_FALSE(engine->activeCinemaViewer);
	EXPECT_TRUE(engine->titleActive);
}

// The list left alone shows no new frame: its screen is presented when it changes, and again only
// when the mouse moves, for the cursor.
TEST_F(LomvarCinema, AnUnchangedScreenIsNotPresentedAgain) {
	titleUp(true);
	script({ "800 click " + Common::String::format("%d %d", kMenuOrigin.x + 300, kMenuOrigin.y + 20),
	         Common::String::format("6000 move %d %d", kListOrigin.x + 100, kListOrigin.y + 40), "8000 key 27", "8500 key 27" });
	watch.engine = engine.get();
	host().system().setFrameHook(&GalleryWatch::hook, &watch);
	const uint32 start = host().millis();
	engine->handleLeftButtonDown(button());
	bool list = false;
	for (const GalleryWatch::Step &s : watch.steps)
		list |= s.page == 1;
	EXPECT_TRUE(list);
	uint32 idle = 0, moved = 0;
	for (uint32 t : watch.frameMillis) {
		idle += t - start >= 2500 && t - start < 6000;
		moved += t - start >= 6000 && t - start < 6050;
	}
	EXPECT_EQ(0u, idle);
	EXPECT_GE(moved, 1u);
	EXPECT_LE(moved, 2u);
	EXPECT_TRUE(engine->titleActive);
}

// Direct cases on the gallery's state: play with nothing selected, scrolling keeps the selection,
// the list's limits, pause sources, the stop button held, a drag abandoned by Escape.
TEST_F(LomvarCinema, ButtonsAndPauses) {
	titleUp(true);
	ASSERT_TRUE(engine->cinemaViewer);
	CinemaViewer &v = *engine->cinemaViewer;
	v.running = true;
	v.page = 1;
	v.drawSelection(false);
	// The list's labels are drawn in the gallery's own font, read when it is first wanted.
	EXPECT_TRUE(v.labelFont);
	v.click(at(kListOrigin, 80, 168));
	EXPECT_EQ(17, v.pressedImage);
	v.release();
	EXPECT_EQ(1u, v.page); // nothing selected: nothing plays
	EXPECT_EQ(-1, v.pressedImage);

	v.click(at(kListOrigin, 100, 15 + 28 + 14));
	EXPECT_EQ(2u, v.selectedPlaylist);
	EXPECT_EQ(1, v.selectedRow);
	v.scroll(1);
	EXPECT_EQ(-1, v.selectedRow);
	EXPECT_EQ(2u, v.selectedPlaylist);
	v.scroll(-5);
	EXPECT_EQ(0, v.scrollTop);
	v.scroll(100);
	EXPECT_EQ(74, v.scrollTop);

	// Playback of playlist 2 (one movie) with its movie there.
	const CinemaPlaylist two = cinemaPlaylist(2);
	ASSERT_EQ(1u, two.size);
	const Bytes movie = writeAvi();
	ASSERT_TRUE(host().writeGameFile(Common::String::format("qex%u/movie/mov%04u.avi", two.movies[0].disc, two.movies[0].movie),
	                                 movie.data(), movie.size()));
	v.selectedPlaylist = 2;
	v.showPlayback();
	ASSERT_EQ(2u, v.page);
	ASSERT_TRUE(v.decoder);
	EXPECT_FALSE(v.decoder->isPaused());
	v.togglePause();
	v.pause(true);
	v.togglePause();
	EXPECT_TRUE(v.decoder->isPaused()); // the host's pause still holds
	v.pause(false);
	EXPECT_FALSE(v.decoder->isPaused());
	// P held pauses once: its repeats do not go on and pause again, whatever their number.
	for (int repeats = 1; repeats <= 2; repeats++) {
		SCOPED_TRACE(repeats);
		Common::Array<Common::String> lines;
		lines.push_back("1 keydown 112 112");
		for (int i = 0; i < repeats; i++)
			lines.push_back(Common::String::format("%d keyrepeat 112 112", 2 + i));
		lines.push_back("5 keyup 112 112");
		script(lines);
		g_system->delayMillis(10);
		EXPECT_TRUE(v.pumpEvents(true));
		EXPECT_TRUE(v.decoder->isPaused());
		v.togglePause();
		ASSERT_FALSE(v.decoder->isPaused());
	}
	// The left arrow box on the first movie restarts it.
	v.click(at(kControlsOrigin, 5, 48));
	EXPECT_EQ(0u, v.currentMovie);
	ASSERT_TRUE(v.decoder);
	// Stop held pauses; released anywhere it stops.
	v.click(at(kControlsOrigin, 200, 20));
	EXPECT_TRUE(v.decoder->isPaused());
	v.release();
	EXPECT_EQ(1u, v.page);
	EXPECT_FALSE(v.decoder);

	// A drag pauses; Escape abandons it without seeking.
	v.showPlayback();
	ASSERT_EQ(2u, v.page);
	v.click(Common::Point(v.thumbRect().left + 3, 448));
	EXPECT_TRUE(v.dragging);
	EXPECT_TRUE(v.decoder->isPaused());
	v.moveThumb(430);
	EXPECT_EQ(1u, v.dragIndex);
	v.back();
	EXPECT_FALSE(v.dragging);
	EXPECT_EQ(1u, v.page);
	EXPECT_EQ(0u, v.currentMovie);
}

// A missing movie file ends playback with its warning; a missing backdrop keeps the menu.
TEST_F(LomvarCinema, MissingFilesAreTold) {
	titleUp(true);
	CinemaViewer &v = *engine->cinemaViewer;
	v.running = true;
	v.page = 1;
	v.selectedPlaylist = 78;
	{
		Testing::WarningLog log;
		v.showPlayback();
		ASSERT_FALSE(log.messages.empty());
		EXPECT_TRUE(log.messages[0].contains("QEX Cinema: Missing disc 1 file movie/mov0641.avi"));
	}
	EXPECT_EQ(1u, v.page);
	v.page = 0;
	{
		// The picture's own notice is told first; the gallery's follows it.
		Testing::WarningLog log("QEX Cinema");
		v.click(at(kMenuOrigin, 300, 55)); // backdrop 1: "pcin1.bmp"
		ASSERT_FALSE(log.messages.empty());
		EXPECT_TRUE(log.messages[0].contains("QEX Cinema: Missing picture bmp/still/16m/pcin1.bmp"));
	}
	EXPECT_EQ(0u, v.page);
}

// The tables: 78 playlists of 1,224 movies (40 on disc 1, 345 on disc 2, 309 on disc 3, 261 on
// disc 4, 269 on disc 5), the first playlist's opening, the openings alone, playlists 3 to 7
// each on its disc (7 ending on disc 1) and the last one.
TEST(LomvarCinemaTables, Playlists) {
	uint32 total = 0;
	uint32 perDisc[6] = {};
	for (uint32 n = 1; n <= 78; n++) {
		const CinemaPlaylist p = cinemaPlaylist(n);
		ASSERT_GT(p.size, 0u);
		for (uint32 i = 0; i < p.size; i++) {
			EXPECT_GE(p.movies[i].disc, 1);
			EXPECT_LE(p.movies[i].disc, 5);
			EXPECT_GE(p.movies[i].movie, 6);
			EXPECT_LE(p.movies[i].movie, 828);
			perDisc[MIN<uint16>(p.movies[i].disc, 5)]++;
			if (n >= 3 && n <= 7 && !(n == 7 && i + 1 == p.size)) {
				EXPECT_EQ(n - 2, p.movies[i].disc) << n << " " << i;
			}
		}
		total += p.size;
	}
	EXPECT_EQ(1224u, total);
	const uint32 discTotals[5] = { 40, 345, 309, 261, 269 };
	for (int d = 1; d <= 5; d++)
		EXPECT_EQ(discTotals[d - 1], perDisc[d]) << "disc " << d;
	const CinemaPlaylist seventh = cinemaPlaylist(7);
	EXPECT_EQ(1, seventh.movies[seventh.size - 1].disc);
	EXPECT_EQ(1, cinemaPlaylist(78).movies[0].disc);
	EXPECT_EQ(0u, cinemaPlaylist(0).size);
	EXPECT_EQ(0u, cinemaPlaylist(79).size);
	const CinemaPlaylist first = cinemaPlaylist(1);
	ASSERT_EQ(409u, first.size);
	const uint16 opening[6] = { 6, 453, 456, 279, 280, 283 };
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(opening[i], first.movies[i].movie);
		EXPECT_EQ(1, first.movies[i].disc);
	}
	EXPECT_EQ(6, cinemaPlaylist(2).movies[0].movie);
	EXPECT_EQ(641, cinemaPlaylist(78).movies[0].movie);
	EXPECT_EQ(Common::Rect(24, 386, 186, 418), CinemaViewer::titleButtonRect());
}

namespace {

class LomvarCinemaCaptions : public LomvarCinema {
protected:
	void SetUp() override {
		options.allBin = writeRecordArchive({ { "MES0006.TXT", textBytes("-1\r\nOne\r\n Two \r\n0\r\nThree\r\n\r\n") } });
		LomvarCinema::SetUp();
	}
};

} // End of anonymous namespace

// Movie 6's captions: the first (frame -1) at the first pass, lines 14 pixels apart, the text kept
// as it stands; the second (frame 0) once 67 ms have played.
TEST_F(LomvarCinemaCaptions, ShownByTheMoviesFrameAtFifteenASecond) {
	titleUp(true);
	CinemaViewer &v = *engine->cinemaViewer;
	const Bytes movie = writeAvi();
	ASSERT_TRUE(host().writeGameFile("qex1/movie/mov0006.avi", movie.data(), movie.size()));
	v.running = true;
	v.page = 1;
	v.selectedPlaylist = 2;
	v.showPlayback();
	ASSERT_TRUE(v.decoder);
	ASSERT_EQ(2u, v.captions.size());
	EXPECT_TRUE(v.captions[0].second == Common::U32String(" Two "));
	EXPECT_EQ(12, v.captionSize);
	v.updatePlayback();
	EXPECT_EQ(1u, v.nextCaption);
	EXPECT_EQ(14, v.captionSize);
	uint32 shownAt = 0;
	for (int i = 0; i < 60 && !shownAt; i++) {
		g_system->delayMillis(5);
		const uint32 t = v.decoder->getTime();
		v.updatePlayback();
		if (v.nextCaption == 2)
			shownAt = t;
	}
	EXPECT_GE(shownAt, 67u);
	EXPECT_LT(shownAt, 80u);
}

// The backdrop opens in 160 steps at 60 a second, about 2.7 s: on a machine whose frames take
// longer than a step it still opens in its time (the late steps drawn together), not a frame per
// step; after a stall in the middle the rest opens at the wake. Every column ends up on the screen.
TEST_F(LomvarCinema, TheBackdropOpensInItsTimeOnASlowOrHeldMachine) {
	struct Case {
		uint32 frameCost, stallAt, stallMillis;
	} cases[] = { { 0, 0, 0 }, { 200, 0, 0 }, { 1000, 0, 0 }, { 0, 1000, 3600000 } };
	titleUp(true);
	CinemaViewer &v = *engine->cinemaViewer;
	for (const Case &c : cases) {
		SCOPED_TRACE(Common::String::format("frame cost %u, stall %u", c.frameCost, c.stallMillis).c_str());
		v.backdrop.create(640, 480, engine->screen->format);
		v.backdrop.fillRect(Common::Rect(0, 0, 640, 480), engine->screen->format.RGBToColor(0, 200, 40));
		v.canvas.clear(0);
		v.present();
		v.running = true;
		host().system().setFrameCost(c.frameCost);
		const uint32 start = host().millis();
		if (c.stallMillis)
			host().system().addStall(host().system().playMillis() + c.stallAt, c.stallMillis);
		const uint32 frames = host().system().frameCount();
		v.revealBackground();
		host().system().setFrameCost(0);
		const uint32 took = host().millis() - start - c.stallMillis;
		// A late last step or two may each cost a frame; after a stall the rest opens at the wake.
		if (c.stallMillis == 0) {
			EXPECT_GE(took, 2650u);
		}
		EXPECT_LE(took, 2667u + 2 * c.frameCost + 50);
		if (c.frameCost == 0 && c.stallMillis == 0) {
			EXPECT_EQ(160u, host().system().frameCount() - frames);
		}
		const Graphics::Surface &screen = engine->screen->rawSurface();
		for (int x = 0; x < 640; x += 2) {
			uint8 r, g, b;
			screen.format.colorToRGB(screen.getPixel(x, 240), r, g, b);
			ASSERT_EQ(200, g) << "column " << x;
		}
	}
}
