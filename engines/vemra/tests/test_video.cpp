// Video playback: AVI files of the video folder with their BMP backdrops, palettes reconciled
// with the 8-bit screen, frames placed and clipped, and the game screen's palette back after.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "engines/util.h"
#include "graphics/screen.h"
#include "image/bmp.h"
#include "testing/testing.h"

#include "fixtures/avi_writer.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

// Palette entry i is (i, 0, 0) in the video, (0, i, 0) in the backdrop, (0, 0, i) in the game.
Common::Array<byte> palette(int channel) {
	Common::Array<byte> p(768, 0);
	for (int i = 0; i < 256; i++)
		p[i * 3 + channel] = (byte)i;
	return p;
}

struct VideoRoom {
	VideoRoom() : engine(&host.system(), vemraGameDescription()) {
		VemraEngine &e = engine;
		initGraphics(16, 8);
		e.screenWidth = 16;
		e.screenHeight = 8;
		e.screen.reset(new Graphics::Screen(16, 8));
		e.videoDir = "video";
		e.gameScreens.resize(1);
		GameScreen &gs = e.gameScreens[0];
		gs.loaded = true;
		gs.width = 16;
		gs.height = 8;
		gs.backgroundData.resize(GameScreen::kHeaderSize + 16 * 8, 1);
		gs.backgroundData.push_back(palette(2));
		gs.paletteOffset = GameScreen::kHeaderSize + 16 * 8;
		e.currentScreen = 0;
	}
	void writeBackdrop(const char *name) {
		Graphics::Surface s;
		s.create(16, 8);
		for (int y = 0; y < 8; y++)
			for (int x = 0; x < 16; x++)
				*(byte *)s.getBasePtr(x, y) = (byte)(100 + x);
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		const Common::Array<byte> pal = palette(1);
		ASSERT_TRUE(::Image::writeBMP(out, s, pal.data()));
		s.free();
		ASSERT_TRUE(host.writeGameFile(Common::String::format("video/%s.bmp", name), out.getData(), out.size()));
	}
	// The colour of a pixel in the last frame the video showed (the one before the game
	// screen's palette came back, which clears the screen for the next drawing).
	uint32 shown(int x, int y) const {
		const Common::Array<Backends::RGBFrame> &f = host.frames();
		return f.size() >= 2 ? f[f.size() - 2].pixel(x, y) : 0xFFFFFFFF;
	}
	Testing::TestHost host;
	VemraEngine engine;
};

TEST(VemraVideo, AnEightBitVideoOverItsBackdrop) {
	VideoRoom r;
	r.writeBackdrop("intro");
	Common::Array<AviVideoFrame> frames(3);
	for (int f = 0; f < 3; f++)
		frames[f].pixels = Common::Array<byte>(8 * 4, (byte)(10 + f));
	frames[2].newPalette = palette(1);
	for (int i = 0; i < 256; i++)
		frames[2].newPalette[i * 3 + 1] = (byte)(255 - i); // entry i: (0, 255 - i, 0)
	const Common::Array<byte> avi = writeAviVideo(8, 4, 8, 100, palette(0), frames);
	ASSERT_TRUE(r.host.writeGameFile("video/intro.avi", avi.data(), avi.size()));
	const uint32 before = r.host.millis();
	EXPECT_TRUE(r.engine.playVideo("intro", Common::Point(4, 2), Common::Point(0, 0)));
	EXPECT_GE(r.host.millis() - before, 200u);
	// The last frame at (4, 2) in its own size: entry 12 of the changed palette.
	EXPECT_EQ(0x00F300u, r.shown(4, 2));
	EXPECT_EQ(0x00F300u, r.shown(11, 5));
	// Around it the backdrop, redrawn in the video's last palette: its pixel 100 + x,
	// (0, 100 + x, 0), is entry 155 - x there and keeps its colour.
	EXPECT_EQ(0x006400u, r.shown(0, 0));
	EXPECT_EQ(0x007300u, r.shown(15, 7));
	EXPECT_EQ(0x006700u, r.shown(3, 3));
	// Before the change the first frames showed in the video's first palette.
	bool sawRed = false;
	for (const Backends::RGBFrame &f : r.host.frames())
		sawRed = sawRed || f.pixel(4, 2) == 0x0A0000u;
	EXPECT_TRUE(sawRed);
	// Afterwards the game screen's palette is in force again.
	const Common::Array<byte> pal = r.host.palette();
	EXPECT_EQ(0, pal[200 * 3]);
	EXPECT_EQ(200, pal[200 * 3 + 2]);
}

TEST(VemraVideo, ATrueColourVideoIsDitheredToItsBackdropsPalette) {
	VideoRoom r;
	r.writeBackdrop("ending");
	Common::Array<AviVideoFrame> frames(2);
	for (AviVideoFrame &f : frames) {
		for (int i = 0; i < 6 * 2; i++) {
			f.pixels.push_back(0);
			f.pixels.push_back(120); // exactly backdrop entry 120
			f.pixels.push_back(0);
		}
	}
	const Common::Array<byte> avi = writeAviVideo(6, 2, 24, 50, Common::Array<byte>(), frames);
	ASSERT_TRUE(r.host.writeGameFile("video/ending.avi", avi.data(), avi.size()));
	// A size of (-1, 5) plays at the video's own size; a position near the edge clips.
	EXPECT_TRUE(r.engine.playVideo("ending", Common::Point(12, 6), Common::Point(-1, 5)));
	// Dithered to the backdrop's greens: a green near 120.
	for (const Common::Point &p : { Common::Point(12, 6), Common::Point(15, 7) }) {
		const uint32 c = r.shown(p.x, p.y);
		EXPECT_EQ(0u, c & 0xFF00FF) << p.x;
		EXPECT_NEAR(120, (int)((c >> 8) & 0xFF), 8) << p.x;
	}
	EXPECT_EQ(0x006F00u, r.shown(11, 6)); // the backdrop's own pixel 111
	EXPECT_EQ(0x006400u, r.shown(0, 0));
}

TEST(VemraVideo, MissingFilesPlayNothing) {
	VideoRoom r;
	r.engine.screen->clear(9);
	EXPECT_FALSE(r.engine.playVideo("nothing", Common::Point(0, 0), Common::Point(0, 0)));
	EXPECT_EQ(9, *(const byte *)r.engine.screen->rawSurface().getBasePtr(0, 0));
	// A video without its picture plays over a copy of the screen.
	Common::Array<AviVideoFrame> frames(1);
	frames[0].pixels = Common::Array<byte>(4 * 2, 7);
	const Common::Array<byte> avi = writeAviVideo(4, 2, 8, 40, palette(0), frames);
	ASSERT_TRUE(r.host.writeGameFile("video/short.avi", avi.data(), avi.size()));
	EXPECT_TRUE(r.engine.playVideo("short", Common::Point(0, 0), Common::Point(2, 2)));
	EXPECT_EQ(0x070000u, r.shown(1, 1));
	EXPECT_EQ(0x000000u, r.shown(2, 0)); // clipped to the given width: the screen copy
}

// The whole program held for a second, a minute or an hour (a machine suspended, a disk that
// hangs) in the first frames of a video without sound: the frames after the wake keep their
// 100 ms each instead of the rest of the video racing past; 200 ms late, it catches up.
TEST(VemraVideo, AfterTheProgramStalledTheVideoGoesOnAtItsPace) {
	const struct {
		uint32 stallMs;
		uint32 atLeastAfterWake, atMostAfterWake;
	} cases[] = { { 1000, 500, 1000 }, { 60000, 500, 1000 }, { 3600000, 500, 1000 }, { 200, 300, 750 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(Common::String::format("a stall of %u ms", c.stallMs).c_str());
		VideoRoom r;
		Common::Array<AviVideoFrame> frames(10);
		for (int f = 0; f < 10; f++)
			frames[f].pixels = Common::Array<byte>(8 * 4, (byte)(10 + f));
		const Common::Array<byte> avi = writeAviVideo(8, 4, 8, 100, palette(0), frames);
		ASSERT_TRUE(r.host.writeGameFile("video/intro.avi", avi.data(), avi.size()));
		struct Stall {
			Testing::TestHost *host;
			uint32 ms, frames, wokeAt;
		} stall = { &r.host, c.stallMs, 0, 0 };
		r.host.system().setFrameHook([](Backends::HeadlessSystem &system, void *refCon) {
			Stall &st = *static_cast<Stall *>(refCon);
			if (++st.frames != 2)
				return;
			system.stall(st.ms);
			st.wokeAt = st.host->millis();
		}, &stall);
		EXPECT_TRUE(r.engine.playVideo("intro", Common::Point(4, 2), Common::Point(0, 0)));
		r.host.system().setFrameHook(nullptr, nullptr);
		ASSERT_NE(0u, stall.wokeAt);
		// Eight or nine frames were left at the wake.
		EXPECT_GE(r.host.millis() - stall.wokeAt, c.atLeastAfterWake);
		EXPECT_LE(r.host.millis() - stall.wokeAt, c.atMostAfterWake);
		EXPECT_EQ(0x130000u, r.shown(4, 2)); // the last frame was shown
	}
}

// The host's menu left open over a video without sound, briefly or for an hour: the video
// stands still with the game and goes on from its frame after Resume, each frame left in its
// 100 ms, none skipped or raced past.
TEST(VemraVideo, AVideoStandsStillWhileTheMenuIsOpen) {
	for (uint32 openMs : { 150u, 400u, 5000u, 3600000u }) {
		SCOPED_TRACE(Common::String::format("the menu open %u ms", openMs).c_str());
		VideoRoom r;
		Common::Array<AviVideoFrame> frames(10);
		for (int f = 0; f < 10; f++)
			frames[f].pixels = Common::Array<byte>(8 * 4, (byte)(10 + f));
		const Common::Array<byte> avi = writeAviVideo(8, 4, 8, 100, palette(0), frames);
		ASSERT_TRUE(r.host.writeGameFile("video/intro.avi", avi.data(), avi.size()));
		struct Menu {
			VideoRoom *room;
			uint32 ms, frames, closedAt;
			Common::Array<uint32> shownAfter;  // the video's pixel in each frame after the menu
		} menu = { &r, openMs, 0, 0, {} };
		r.host.system().setFrameHook([](Backends::HeadlessSystem &system, void *refCon) {
			Menu &m = *static_cast<Menu *>(refCon);
			++m.frames;
			if (m.closedAt)
				m.shownAfter.push_back(system.stopFrame().pixel(4, 2));
			if (m.frames != 3)
				return;
			// As the main menu does: the engine paused while the player leaves it open.
			PauseToken pause = m.room->engine.pauseEngine();
			system.advanceTime(m.ms);
			m.closedAt = m.room->host.millis();
		}, &menu);
		EXPECT_TRUE(r.engine.playVideo("intro", Common::Point(4, 2), Common::Point(0, 0)));
		r.host.system().setFrameHook(nullptr, nullptr);
		ASSERT_NE(0u, menu.closedAt);
		// The frames left at Resume take their time after it.
		EXPECT_GE(r.host.millis() - menu.closedAt, 700u);
		EXPECT_LE(r.host.millis() - menu.closedAt, 1000u);
		// And each of them is shown.
		Common::Array<uint32> seen;
		for (uint32 c : menu.shownAfter)
			if (seen.empty() || seen.back() != c)
				seen.push_back(c);
		EXPECT_GE(seen.size(), 7u);
		EXPECT_EQ(0x130000u, r.shown(4, 2)); // the last frame was shown
	}
}

} // End of anonymous namespace
