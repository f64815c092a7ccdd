// Movies of the run file: chunk streams with keyframes, delta frames in the four blit modes,
// palettes, loops, MIDI, skipping and stopping, and the end marker.

#include <gtest/gtest.h>

#include "engines/util.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/midi_track_writer.h"
#include "fixtures/movie_writer.h"
#include "fixtures/run_file_writer.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

// An engine that counts the music it is asked to start.
class MovieEngine : public VemraEngine {
public:
	explicit MovieEngine(OSystem *s) : VemraEngine(s, vemraGameDescription()) {}
	int tracksStarted = 0;
	bool playMusic(Common::Array<byte> *) override {
		tracksStarted++;
		return true;
	}
};

struct Cinema {
	Cinema() : engine(&host.system()) {
		initGraphics(8, 4);
		engine.screenWidth = 8;
		engine.screenHeight = 4;
		engine.screen.reset(new Graphics::Screen(8, 4));
		engine.gameScreens.resize(1);
		GameScreen &gs = engine.gameScreens[0];
		gs.loaded = true;
		gs.width = gs.height = 1;
		gs.backgroundData.resize(GameScreen::kHeaderSize + 1 + 768, 3);
		gs.paletteOffset = GameScreen::kHeaderSize + 1;
		engine.currentScreen = 0;
		engine.systemProc.inputFlags = 3;
		// Entry i is (i, i, i): the frames shown tell the pixels' indexes.
		byte grey[768];
		for (int i = 0; i < 256; i++)
			grey[i * 3] = grey[i * 3 + 1] = grey[i * 3 + 2] = (byte)i;
		engine.screen->setPalette(grey);
	}
	bool play(const Bytes &movie) {
		const Bytes file = RunFileWriter().entry(1, movie).bytes();
		EXPECT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
		if (!engine.gameFile.open(Common::Path("vemra.exe")))
			return false;
		return engine.moviePlayer.playMovie(&engine.gameFile, RunFileWriter().entry(1, movie).dataPos(0), &engine);
	}
	// A row of the last frame the movie showed (the game screen's palette, applied at the
	// end, clears the screen for the next drawing).
	Common::String row(int y) const {
		const Common::Array<Backends::RGBFrame> &f = host.frames();
		Common::String s;
		for (int x = 0; x < 8; x++)
			s += Common::String::format("%d ", f.size() >= 2 ? (int)(f[f.size() - 2].pixel(x, y) & 0xFF) : -1);
		return s;
	}
	Testing::TestHost host;
	MovieEngine engine;
};

TEST(VemraMovie, TheEndMarkerAloneAndBrokenMovies) {
	{
		Cinema c;
		EXPECT_TRUE(c.play(MovieWriter().end().bytes()));
		EXPECT_FALSE(c.engine.errorMessageSet);
	}
	// Each is warned with what failed; the engine keeps the player's error message.
	const struct {
		const char *name;
		Bytes movie;
		const char *warned;
	} broken[] = {
		{ "wrong end words", MovieWriter().control(0, false, 0x563D2D5B, false, 1).bytes(), "a chunk is damaged" },
		{ "a chunk type above 4", MovieWriter().raw(bytesOf({ 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 })).end().bytes(), "a chunk of an unknown type" },
		{ "a payload past the file", MovieWriter().raw(bytesOf({ 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0 })).bytes(), "a chunk is damaged" },
		{ "a short palette", MovieWriter().palette(Bytes(30, 1)).end().bytes(), "a chunk is damaged" },
		{ "no end at all", MovieWriter().image(1, Bytes(), 2).bytes(), "a chunk is damaged" },
	};
	for (const auto &b : broken) {
		SCOPED_TRACE(b.name);
		Cinema c;
		Testing::WarningLog log("Movie playback error");
		EXPECT_FALSE(c.play(b.movie));
		EXPECT_STREQ("Movie playback error.", c.engine.errorMessage.c_str());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].hasPrefix(Common::String("Movie playback error: ") + b.warned)) << log.messages[0].c_str();
	}
}

TEST(VemraMovie, BlitModesAddTheirBytesToTheScreen) {
	struct Case {
		const char *name;
		Bytes record;
		const char *row0, *row1;
	};
	Bytes sixteen;
	for (int i = 1; i <= 16; i++)
		sixteen.push_back((byte)i);
	const Case cases[] = {
		{ "mode 0", MovieWriter::record(0, true, 0, 0, 8, 2, sixteen), "11 12 13 14 15 16 17 18 ", "19 20 21 22 23 24 25 26 " },
		{ "mode 1", MovieWriter::record(1, true, 0, 0, 8, 2, bytesOf({ 0x01, 0x82, 1, 2, 3, 0xC0, 0xC2, 5, 0xC1, 1, 1, 1, 1, 1 })),
		  "10 10 11 12 13 10 10 10 ", "15 15 15 11 11 11 11 11 " },
		{ "mode 2", MovieWriter::record(2, true, 0, 0, 8, 2, bytesOf({ 0x81, 0xC0, 4, 0x02, 1, 0x00, 0x01, 2, 2, 2, 2, 2, 2, 2, 2 })),
		  "10 10 14 11 11 11 10 10 ", "12 12 12 12 12 12 12 12 " },
		{ "mode 3", MovieWriter::record(3, true, 0, 0, 8, 2, bytesOf({ 0x01, 1, 2, 0x81, 0xC3, 3, 0xC1, 1, 1, 1, 1, 1, 1, 1, 1 })),
		  "11 12 10 10 13 13 13 13 ", "11 11 11 11 11 11 11 11 " },
		{ "mode 1 skipping six, adding six, running six",
		  MovieWriter::record(1, true, 0, 0, 8, 3, bytesOf({ 0x05, 0x85, 1, 1, 1, 1, 1, 1, 0xC5, 7 })), "10 10 10 10 10 10 11 11 ",
		  "11 11 11 11 17 17 17 17 " },
		{ "the whole area, modulo 256", MovieWriter::wholeArea(0, true, Bytes(32, 250)), "4 4 4 4 4 4 4 4 ", "4 4 4 4 4 4 4 4 " },
		{ "a record at an offset, then the last",
		  concat(MovieWriter::record(0, false, 6, 1, 2, 1, bytesOf({ 1, 2 })), MovieWriter::record(0, true, 0, 0, 1, 1, bytesOf({ 5 }))),
		  "15 10 10 10 10 10 10 10 ", "10 10 10 10 10 10 11 12 " },
		{ "clipped at the screen's edge", MovieWriter::record(0, true, 7, 0, 3, 1, bytesOf({ 1, 2, 3 })), "10 10 10 10 10 10 10 11 ",
		  "10 10 10 10 10 10 10 10 " },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Cinema cin;
		ASSERT_TRUE(cin.play(MovieWriter().image(1, Bytes(), 10).image(0, c.record).end().bytes()));
		EXPECT_STREQ(c.row0, cin.row(0).c_str());
		EXPECT_STREQ(c.row1, cin.row(1).c_str());
	}
	{
		// Moved up and left past the screen's corner, a record over more than the whole screen
		// spends a byte on every place of its rectangle, and adds only those on the screen.
		Bytes all;
		for (int i = 1; i <= 72; i++)
			all.push_back((byte)i);
		Cinema cin;
		ASSERT_TRUE(cin.play(MovieWriter().image(1, Bytes(), 10).origin((uint32)-2, (uint32)-1)
		                         .image(0, MovieWriter::record(0, true, 0, 0, 12, 6, all)).end().bytes()));
		EXPECT_STREQ("25 26 27 28 29 30 31 32 ", cin.row(0).c_str());
		EXPECT_STREQ("37 38 39 40 41 42 43 44 ", cin.row(1).c_str());
		EXPECT_STREQ("61 62 63 64 65 66 67 68 ", cin.row(3).c_str());
	}
	{
		// Runs of one byte over two rows and past the screen's sides.
		Cinema cin;
		ASSERT_TRUE(cin.play(MovieWriter().image(1, Bytes(), 10).origin((uint32)-2, (uint32)-1)
		                         .image(0, MovieWriter::record(2, true, 0, 0, 12, 3, bytesOf({ 0x17, 5, 0x0B, 7 }))).end().bytes()));
		EXPECT_STREQ("15 15 15 15 15 15 15 15 ", cin.row(0).c_str());
		EXPECT_STREQ("17 17 17 17 17 17 17 17 ", cin.row(1).c_str());
		EXPECT_STREQ("10 10 10 10 10 10 10 10 ", cin.row(2).c_str());
	}
	{
		// Packed payloads unpack first.
		Cinema cin;
		ASSERT_TRUE(cin.play(MovieWriter().image(1, Bytes(), 7).image(0, MovieWriter::wholeArea(0, true, Bytes(32, 2)), 0, true).end().bytes()));
		EXPECT_STREQ("9 9 9 9 9 9 9 9 ", cin.row(3).c_str());
	}
	{
		// A packed payload that unpacks to nothing draws nothing.
		Cinema none;
		ASSERT_TRUE(none.play(MovieWriter().image(1, Bytes(), 6).raw(bytesOf({ 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3 })).end().bytes()));
		EXPECT_STREQ("6 6 6 6 6 6 6 6 ", none.row(0).c_str());
	}
	{
		// A keyframe with nothing leaves its fill colour.
		Cinema bare;
		ASSERT_TRUE(bare.play(MovieWriter().image(1, Bytes(), 7).end().bytes()));
		EXPECT_STREQ("7 7 7 7 7 7 7 7 ", bare.row(2).c_str());
	}
}

TEST(VemraMovie, SectionsLoopAndMusicPlaysOnAcrossTheReplays) {
	Cinema c;
	const Bytes track = MidiTrackWriter().event(0x90, 60, 100, 5).end().bytes();
	const Bytes movie = MovieWriter()
	                        .section(3, 0)
	                        .image(1, Bytes(), 0)
	                        .midi(0, track)
	                        .image(0, MovieWriter::wholeArea(0, true, Bytes(32, 1)))
	                        .image(2, Bytes())
	                        .end()
	                        .bytes();
	ASSERT_TRUE(c.play(movie));
	EXPECT_STREQ("3 3 3 3 3 3 3 3 ", c.row(0).c_str());
	EXPECT_EQ(1, c.engine.tracksStarted);
	EXPECT_FALSE(c.engine.midiPlaying); // stopped at the end
}

TEST(VemraMovie, PalettesAndPacing) {
	Cinema c;
	Bytes pal(768, 0);
	pal[20 * 3] = 200;
	const Bytes movie = MovieWriter()
	                        .palette(pal, true)
	                        .section(0, 100)
	                        .image(1, Bytes(), 20)
	                        .image(0, Bytes())
	                        .image(0, Bytes())
	                        .image(0, Bytes())
	                        .end()
	                        .bytes();
	const uint32 before = c.host.millis();
	ASSERT_TRUE(c.play(movie));
	// Three frames after the keyframe at 100 ms each.
	EXPECT_GE(c.host.millis() - before, 300u);
	bool shown = false;
	for (const Backends::RGBFrame &f : c.host.frames())
		shown = shown || f.pixel(0, 0) == 0xC80000u;
	EXPECT_TRUE(shown);
	// The game screen's palette is back.
	EXPECT_EQ(3, c.host.palette()[20 * 3]);
}

// The time the host's menu is open (the engine paused) is not movie time: the frames after it
// keep their pace instead of racing to catch up, and the movie ends that much later.
TEST(VemraMovie, TimeWhileTheEngineIsPausedIsNotMovieTime) {
	MovieWriter w;
	w.section(0, 100).image(1, Bytes(), 1);
	for (int i = 0; i < 10; i++)
		w.image(0, Bytes());
	const Bytes movie = w.end().bytes();
	Cinema c;
	struct Menu {
		Cinema *cinema;
		uint32 frames;
		uint32 closedAt;
	} menu = { &c, 0, 0 };
	c.host.system().setFrameHook([](Backends::HeadlessSystem &, void *refCon) {
		Menu &m = *static_cast<Menu *>(refCon);
		if (++m.frames != 3)
			return;
		// Open for five seconds, as the host's menu pauses the engine.
		PauseToken pause = m.cinema->engine.pauseEngine();
		m.cinema->host.advanceTime(5000);
		m.closedAt = m.cinema->host.millis();
	}, &menu);
	const uint32 before = c.host.millis();
	ASSERT_TRUE(c.play(movie));
	c.host.system().setFrameHook(nullptr, nullptr);
	ASSERT_NE(0u, menu.closedAt);
	// Ten frames of 100 ms after the keyframe, the five seconds of the menu aside.
	EXPECT_GE(c.host.millis() - before, 5000u + 900u);
	// The frames left when the menu closed take their time.
	EXPECT_GE(c.host.millis() - menu.closedAt, 600u);
}

// The whole program held for a second, a minute or an hour (a machine suspended, a disk that
// hangs) in the middle of a movie: the frames after it keep their pace, with sound or
// without, instead of the rest of the movie racing past in no time (drawn unseen with sound).
TEST(VemraMovie, AfterTheProgramStalledTheMovieGoesOnAtItsPace) {
	for (const bool withSound : { false, true }) {
		for (const uint32 stallMs : { 1000u, 60000u, 3600000u }) {
			SCOPED_TRACE(Common::String::format("%s, a stall of %u ms", withSound ? "sound" : "no sound", stallMs).c_str());
			MovieWriter w;
			if (withSound)
				w.sound(Bytes(22050, 0x80));
			w.section(0, 100).image(1, Bytes(), 1);
			for (int i = 0; i < 10; i++)
				w.image(0, Bytes());
			const Bytes movie = w.end().bytes();
			Cinema c;
			struct Stall {
				Cinema *cinema;
				uint32 ms, frames, wokeAt;
			} stall = { &c, stallMs, 0, 0 };
			c.host.system().setFrameHook([](Backends::HeadlessSystem &system, void *refCon) {
				Stall &st = *static_cast<Stall *>(refCon);
				if (++st.frames != 4)
					return;
				system.stall(st.ms);
				st.wokeAt = st.cinema->host.millis();
			}, &stall);
			ASSERT_TRUE(c.play(movie));
			c.host.system().setFrameHook(nullptr, nullptr);
			ASSERT_NE(0u, stall.wokeAt);
			// Most of the ten frames were left (the stall comes in the first): they take their
			// 100 ms each after the wake.
			EXPECT_GE(c.host.millis() - stall.wokeAt, 500u);
		}
	}
}

TEST(VemraMovie, ClicksSkipAndStop) {
	// A long first section (1000 loops of 100 ms); a left click skips to the second section,
	// whose keyframe fills the screen with 9.
	const Bytes movie = MovieWriter()
	                        .section(1000, 100)
	                        .image(1, Bytes(), 1)
	                        .image(0, Bytes())
	                        .image(2, Bytes())
	                        .section(1, 0)
	                        .image(1, Bytes(), 9)
	                        .end()
	                        .bytes();
	{
		Cinema c;
		c.host.events().addClick(c.host.millis() + 500, 2, 2);
		ASSERT_TRUE(c.play(movie));
		EXPECT_STREQ("9 9 9 9 9 9 9 9 ", c.row(0).c_str());
		EXPECT_LT(c.host.millis(), 5000u);
	}
	{
		Cinema c;
		c.host.loadEventScript(Common::String::format("%u rclick 2 2\n", c.host.millis() + 500));
		ASSERT_TRUE(c.play(movie));
		EXPECT_STREQ("1 1 1 1 1 1 1 1 ", c.row(0).c_str()); // stopped in the first section
		EXPECT_LT(c.host.millis(), 5000u);
	}
}

TEST(VemraMovie, TheEnginesFront) {
	Cinema c;
	c.engine.moviesEnabled = true;
	EXPECT_FALSE(c.engine.playMovie(0)); // no such movie
	c.engine.moviesEnabled = false;
	EXPECT_TRUE(c.engine.playMovie(0));
}

} // End of anonymous namespace
