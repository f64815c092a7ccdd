#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/events.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "engines/savecontainer.h"
#include "graphics/screen.h"
#include "gui/dialogs.h"
#include "testing/procedural_art.h"
#include "testing/testing.h"

#include "fixtures/archive_writers.h"
#include "fixtures/game_builder.h"
#include "fixtures/media_writers.h"
#include "fixtures/picture_writer.h"
#include "selvarium/savegame.h"
#include "selvarium/selvarium.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

// One flat warp with click regions: 0 and 1 overlap (0 wins), 1 has two tests (the last
// runs), 2 has no test, 3 is a hover region whose click is refused and which covers 4.
const char *const kClickScript =
	"[bool]=entered\n"
	"[bool]=clicked0\n"
	"[bool]=clicked1\n"
	"[bool]=clicked4\n"
	"[bool]=hover3\n"
	"[warp]=room1.vr,room1.tst\n"
	"[test]=-1\n"
	"set entered=1\n"
	"[test]=0\n"
	"set clicked0=1\n"
	"[test]=1\n"
	"set clicked1=1\n"
	"[test]=1\n"
	"set clicked1=2\n"
	"[test]=3,1\n"
	"set hover3=1\n"
	"[test]=4\n"
	"set clicked4=1\n";

Common::Array<RegionRecord> clickRegions() {
	Common::Array<RegionRecord> r;
	r.push_back(RegionRecord{ 100, 200, 100, 200 });
	r.push_back(RegionRecord{ 150, 300, 150, 300 });
	r.push_back(RegionRecord{ 400, 500, 0, 100 });
	r.push_back(RegionRecord{ 500, 600, 300, 400 });
	r.push_back(RegionRecord{ 500, 600, 300, 400 });
	return r;
}

Common::Event mouseMove(int x, int y) {
	Common::Event e(Common::EVENT_MOUSEMOVE);
	e.mouse = Common::Point(x, y);
	return e;
}

Common::Event leftUp(int x, int y) {
	Common::Event e(Common::EVENT_LBUTTONUP);
	e.mouse = Common::Point(x, y);
	return e;
}

} // End of anonymous namespace

// run opens the screen, loads the first script at the first frame, enters its first warp and
// keeps a 60 frames a second loop on the host clock until asked to quit.
TEST(SelvariumRun, MainLoopRunsAtSixtyFramesAndQuits) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst", kClickScript);
	game.flatPicture("room1.vr", 127, 0, 0);
	game.regions("room1.tst", 1, clickRegions());
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);

	uint32 start = host.millis();
	Common::Error err = host.runEngine(engine.get(), 60);
	EXPECT_EQ(Common::kNoError, err.getCode());
	EXPECT_EQ(60u, host.frameCount());
	EXPECT_NEAR(1000.0, (double)(host.millis() - start), 40.0);

	// The very first frame already shows the first warp's picture.
	EXPECT_EQ(0xFFFFFFu, host.frame(1).pixel(320, 240));
	EXPECT_EQ(1, engine->getVariable("entered"));
	EXPECT_EQ(0, engine->warpIdx());
	EXPECT_EQ(Graphics::PixelFormat::createFormatRGB565(), engine->pixelFormat());
}

// The player's sound settings hold from the first frame, and a volume never set stays the
// mixer's full volume when the host's options are closed unchanged.
TEST(SelvariumRun, TheSoundSettingsHoldFromTheStart) {
	const struct {
		const char *name;
		int music, sfx; // -1: no key
		bool mute;
		int musicVolume, sfxVolume;
	} cases[] = {
		{ "nothing set", -1, -1, false, 256, 256 },
		{ "volumes set", 100, 30, false, 100, 30 },
		{ "muted", 100, 30, true, 0, 0 },
		{ "muted, no volumes", -1, -1, true, 0, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		GameBuilder game(host);
		game.text("first.lst", kClickScript);
		game.flatPicture("room1.vr", 127, 0, 0);
		game.regions("room1.tst", 1, clickRegions());
		if (c.music >= 0)
			ConfMan.setInt("music_volume", c.music);
		if (c.sfx >= 0)
			ConfMan.setInt("sfx_volume", c.sfx);
		if (c.mute)
			ConfMan.setBool("mute", true);
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
		ASSERT_TRUE(engine);
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 2).getCode());
		for (int closed = 0; closed < 2; closed++) {
			// Then as the host's options leave it, closed without a change.
			if (closed)
				engine->syncSoundSettings();
			EXPECT_EQ(c.musicVolume, host.mixer()->getVolumeForSoundType(Audio::Mixer::kMusicSoundType)) << closed;
			EXPECT_EQ(c.sfxVolume, host.mixer()->getVolumeForSoundType(Audio::Mixer::kSFXSoundType)) << closed;
		}
	}
}

// Clicks go to the first region hit in index order that is not a hover region; the region's
// last test of its number runs. Clicks while the window has no focus are dropped.
TEST(SelvariumRun, ClicksReachOneRegion) {
	struct Case {
		const char *what;
		const char *events;
		int clicked0, clicked1, clicked4;
	} cases[] = {
		{ "overlap goes to the lower index", "f2 click 160 160\n", 1, 0, 0 },
		{ "last test of the number runs", "f2 click 250 250\n", 0, 2, 0 },
		{ "region without a test", "f2 click 450 50\n", 0, 0, 0 },
		{ "hover region passes the click on", "f2 click 550 350\n", 0, 0, 1 },
		{ "nothing hit", "f2 click 20 460\n", 0, 0, 0 },
		{ "no focus, no click", "f2 focusout\nf3 click 160 160\nf4 focusin\nf5 click 250 250\n", 0, 2, 0 },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		GameBuilder game(host);
		game.text("first.lst", kClickScript);
		game.flatPicture("room1.vr", 0, 0, 0);
		game.regions("room1.tst", 1, clickRegions());
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
		ASSERT_TRUE(engine);
		ASSERT_TRUE(host.loadEventScript(c.events));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 10).getCode());
		EXPECT_EQ(c.clicked0, engine->getVariable("clicked0")) << c.what;
		EXPECT_EQ(c.clicked1, engine->getVariable("clicked1")) << c.what;
		EXPECT_EQ(c.clicked4, engine->getVariable("clicked4")) << c.what;
	}
}

// In a 360-degree warp the click is tested at the view centre, wherever the pointer is.
TEST(SelvariumRun, PanoramaClickUsesTheViewCentre) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst",
	          "[bool]=hit\n"
	          "[warp]=pano.vr,pano.tst\n"
	          "[test]=-1\n"
	          "[test]=0\n"
	          "set hit=1\n");
	game.cubePicture("pano.vr", 0);
	Common::Array<RegionRecord> around;
	// Horizontal angles across the seam at 0, vertical around the horizon (pi/2).
	around.push_back(RegionRecord{ 6.0f, 0.3f, 1.3f, 1.8f });
	game.regions("pano.tst", 1, around);
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
	engine->tick(0.0f);
	ASSERT_TRUE(engine->vr().isVR());
	EXPECT_EQ(Common::Point(320, 240), engine->mousePos());
	engine->handleEvent(leftUp(5, 5));
	EXPECT_EQ(1, engine->getVariable("hit"));

	engine->setVariable("hit", 0);
	engine->setAngle(0.0f, 3.0f); // looking the other way
	engine->handleEvent(leftUp(320, 240));
	EXPECT_EQ(0, engine->getVariable("hit"));
}

namespace {

// Hover tests 0 and 1, hover-leave tests 2 and 3, click tests 5 and 6 (seven tests with the
// default one, so cursor states 0 to 6). Regions 5 and 6 overlap: 5 has a cursor, 6 is
// hidden; region 7 lies beyond the cursor states.
const char *const kHoverScript =
	"[bool]=h0\n"
	"[bool]=h1\n"
	"[bool]=l2\n"
	"[bool]=l3\n"
	"[warp]=room1.vr,room1.tst\n"
	"[test]=-1\n"
	"setcursor hand.pcx,room1.vr,5\n"
	"hidecursor room1.vr,6\n"
	"[test]=0,1\n"
	"not h0\n"
	"[test]=1,1\n"
	"not h1\n"
	"[test]=2,2\n"
	"not l2\n"
	"[test]=3,2\n"
	"not l3\n"
	"[test]=5\n"
	"[test]=6\n";

Common::Array<RegionRecord> hoverRegions() {
	Common::Array<RegionRecord> r;
	r.push_back(RegionRecord{ 0, 100, 0, 100 });
	r.push_back(RegionRecord{ 200, 300, 0, 100 });
	r.push_back(RegionRecord{ 400, 500, 0, 100 });
	r.push_back(RegionRecord{ 500, 600, 0, 100 });
	r.push_back(RegionRecord{ 600, 640, 400, 480 });
	r.push_back(RegionRecord{ 0, 100, 200, 300 });
	r.push_back(RegionRecord{ 50, 150, 200, 300 });
	r.push_back(RegionRecord{ 300, 400, 200, 300 });
	return r;
}

} // End of anonymous namespace

// Hover tests run once when the pointer comes over their region, hover-leave tests once when
// it leaves; each toggles its variable, so a value of 1 means "ran once".
TEST(SelvariumTick, HoverAndLeaveTestsRunOnChanges) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst", kHoverScript);
	game.flatPicture("room1.vr", 0, 0, 0);
	game.regions("room1.tst", 1, hoverRegions());
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	ASSERT_EQ(Common::kNoError, engine->startUp().getCode());

	struct Step {
		const char *what;
		int x, y;
		int h0, h1, l2, l3;
	} steps[] = {
		{ "first frame, pointer over hover region 0", 0, 0, 1, 0, 0, 0 },
		{ "resting runs nothing more", 10, 10, 1, 0, 0, 0 },
		{ "another hover region", 250, 50, 1, 1, 0, 0 },
		{ "into a hover-leave region", 450, 50, 1, 1, 0, 0 },
		{ "straight into the next one: the first leave runs", 550, 50, 1, 1, 1, 0 },
		{ "off every region: the second leave runs", 320, 400, 1, 1, 1, 1 },
		{ "back over region 0 runs its test again", 50, 50, 0, 1, 1, 1 },
	};
	for (const Step &s : steps) {
		engine->handleEvent(mouseMove(s.x, s.y));
		engine->tick(0.0f);
		EXPECT_EQ(s.h0, engine->getVariable("h0")) << s.what;
		EXPECT_EQ(s.h1, engine->getVariable("h1")) << s.what;
		EXPECT_EQ(s.l2, engine->getVariable("l2")) << s.what;
		EXPECT_EQ(s.l3, engine->getVariable("l3")) << s.what;
	}
}

// Subroutines that each call the next level twice run the bottom level 2^9 times; when each of
// them draws the stage, the warp's entry test ends after a few dozen, with a warning.
TEST(SelvariumTick, SubroutineTreesThatDrawEndSoon) {
	Testing::TestHost host;
	GameBuilder game(host);
	Common::String script = "[bool]=top\n[bool]=drawn\n[warp]=room1.vr,room1.tst\n[test]=-1\ngosub l1\ngosub l1\nset top=1\nend\n";
	for (int level = 1; level < 9; level++)
		script += Common::String::format("label l%d\ngosub l%d\ngosub l%d\nreturn\n", level, level + 1, level + 1);
	script += "label l9\nplugin\nUpdateStage()\nendplugin\nreturn\n";
	game.text("first.lst", script);
	game.flatPicture("room1.vr", 0, 0, 0);
	game.regions("room1.tst", 1, hoverRegions());
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
	Testing::WarningLog warnings;
	engine->tick(0.0f);
	EXPECT_EQ(0, engine->getVariable("top"));
	uint cut = 0;
	for (const Common::String &m : warnings.messages) {
		if (!m.contains("ran more than"))
			continue;
		cut++;
		EXPECT_TRUE(m.contains("first.lst")) << m.c_str();
	}
	EXPECT_EQ(1u, cut);
}

// Cursor choice: the lowest region under the pointer with a cursor name shows that cursor;
// otherwise the default cursor for "over a hot spot" or not, decided by the highest region.
TEST(SelvariumTick, CursorChoiceAndDrawing) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst", kHoverScript);
	game.flatPicture("room1.vr", -128, 0, 0);
	game.regions("room1.tst", 1, hoverRegions());
	game.pcx("Cursor1.pcx", 31, 31, 255, 0, 0);
	game.pcx("Cursor2.pcx", 31, 31, 0, 255, 0);
	game.pcx("hand.pcx", 21, 21, 0, 0, 255);
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	ASSERT_EQ(Common::kNoError, engine->startUp().getCode());

	struct Step {
		const char *what;
		int x, y;
		const char *cursor;
		uint32 colour;
	} steps[] = {
		{ "nothing under the pointer", 250, 250 + 100, "Cursor1.pcx", 0xFF0000 },
		{ "a plain hot spot", 50, 50, "Cursor2.pcx", 0x00FF00 },
		{ "region with a cursor name, overlapping a hidden one", 75, 250, "hand.pcx", 0x0000FF },
		{ "hidden region without a name", 125, 250, "Cursor1.pcx", 0xFF0000 },
		{ "region beyond the cursor states", 350, 250, "Cursor2.pcx", 0x00FF00 },
	};
	for (const Step &s : steps) {
		engine->handleEvent(mouseMove(s.x, s.y));
		engine->tick(0.0f);
		EXPECT_EQ(s.cursor, engine->lastCursorName()) << s.what;
		// The cursor is drawn with its hot spot (the picture's centre) at the pointer.
		Graphics::Screen *screen = engine->screen();
		uint8 r, g, b;
		screen->format.colorToRGB(screen->getPixel(s.x, s.y), r, g, b);
		EXPECT_EQ(s.colour, (uint32)(r << 16 | g << 8 | b)) << s.what;
	}
	// A 31x31 cursor has its hot spot at (15, 15): the pixel 16 to the left is the picture.
	engine->handleEvent(mouseMove(250, 350));
	engine->tick(0.0f);
	EXPECT_EQ(0u, engine->screen()->getPixel(250 - 16, 350));
	EXPECT_NE(0u, engine->screen()->getPixel(250 - 15, 350));
}

// A cursor picture of another format than the screen's, or on a screen with alpha, is drawn
// pixel by pixel: a pixel of its transparent colour (black, for pictures without alpha) or of
// alpha 0 leaves the screen as it is, one of alpha 255 shows its colour, any other alpha a
// mixes it with the screen's pixel, each component (c * a + under * (255 - a)) / 255. Drawn
// again over other pixels, and after the cursor was loaded again from a changed file.
TEST(SelvariumTick, CursorsOfOtherFormatsShowTheirPixelsOverWhatIsUnder) {
	// ARGB pixels of a 4x2 picture, and of the same picture changed.
	const uint32 first[8] = { 0x00FF0000, 0x80FF0000, 0xFF00FF00, 0x400000FF,
	                          0xFFFFFFFF, 0xC0102030, 0x01FFFFFF, 0xFF000000 };
	const uint32 changed[8] = { 0xFF0000FF, 0x00FFFFFF, 0x80FFFF00, 0xFF808080,
	                            0x20FF00FF, 0xFF123456, 0x00000000, 0xFE00FF00 };
	auto tga = [](const uint32 *argb) {
		Bytes out(18, 0);
		out[2] = 2;
		out[12] = 4;
		out[14] = 2;
		out[16] = 32;
		out[17] = 0x28; // 8 alpha bits, top row first
		for (int i = 0; i < 8; i++)
			for (int shift : { 0, 8, 16, 24 })
				out.push_back((byte)(argb[i] >> shift));
		return out;
	};
	// A picture without alpha: black (index 0) is its transparent colour.
	Testing::Canvas keyed(4, 2, 1);
	keyed.set(1, 0, 0);
	keyed.set(2, 1, 0);
	Common::Array<byte> palette(768, 0);
	palette[3] = 200;
	palette[4] = 100;
	palette[5] = 50;
	palette[6] = 10;
	palette[7] = 250;
	palette[8] = 90;
	struct Case {
		const char *what;
		const char *gameId;
		const char *cursor;
	} cases[] = {
		{ "alpha on a 16-bit screen", "virrowen", "glow.tga" },
		{ "alpha on a 32-bit screen", "quellmarsh", "glow.tga" },
		{ "a transparent colour on a 32-bit screen", "quellmarsh", "plain.pcx" },
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		GameBuilder game(host);
		game.text("first.lst", "[warp]=room1.vr\n[test]=-1\n");
		game.text("level1/script.lst", "[warp]:room1.vr\n[test]:-1\n");
		game.flatPicture("room1.vr", 0, 0, 0);
		game.bytes("glow.tga", tga(first));
		game.bytes("plain.pcx", pcxFile(keyed, palette));
		Common::ScopedPtr<SelvariumEngine> engine(game.engine(c.gameId));
		ASSERT_TRUE(engine) << c.what;
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode()) << c.what;
		Graphics::Screen &screen = *engine->screen();
		const Graphics::PixelFormat &f = screen.format;
		const bool alpha = Common::String(c.cursor).hasSuffix(".tga");
		for (int round = 0; round < 3; round++) {
			if (round == 2) {
				game.bytes("glow.tga", tga(changed));
				palette[3] = 33;
				game.bytes("plain.pcx", pcxFile(keyed, palette));
			}
			const uint32 *argb = round == 2 ? changed : first;
			// What is under the cursor: a colour of its own at each pixel, other in each round.
			const int x0 = 100 + 10 * round, y0 = 50;
			for (int i = 0; i < 8; i++)
				screen.setPixel(x0 + i % 4, y0 + i / 4, f.RGBToColor((byte)(30 * i + 7 * round), (byte)(200 - 20 * i), (byte)(90 + round)));
			Common::Array<uint32> under(8);
			for (int i = 0; i < 8; i++)
				under[i] = screen.getPixel(x0 + i % 4, y0 + i / 4);
			engine->handleEvent(mouseMove(x0, y0));
			const SelvariumEngine::CachedCursor *cursor =
			    round == 2 ? engine->loadCursor(0, c.cursor, 0, 0) : engine->loadCursor(c.cursor, 0, 0);
			ASSERT_TRUE(cursor) << c.what;
			engine->drawCursor(*cursor);
			for (int i = 0; i < 8; i++) {
				uint32 a, r, g, b;
				if (alpha) {
					a = argb[i] >> 24;
					r = (argb[i] >> 16) & 0xFF;
					g = (argb[i] >> 8) & 0xFF;
					b = argb[i] & 0xFF;
				} else {
					const byte index = keyed.at(i % 4, i / 4);
					a = index == 0 ? 0 : 255;
					r = palette[index * 3];
					g = palette[index * 3 + 1];
					b = palette[index * 3 + 2];
				}
				uint8 ur, ug, ub;
				f.colorToRGB(under[i], ur, ug, ub);
				uint32 want = under[i];
				if (a == 255)
					want = f.RGBToColor((byte)r, (byte)g, (byte)b);
				else if (a != 0)
					want = f.RGBToColor((byte)((r * a + ur * (255 - a)) / 255), (byte)((g * a + ug * (255 - a)) / 255),
					                    (byte)((b * a + ub * (255 - a)) / 255));
				EXPECT_EQ(want, screen.getPixel(x0 + i % 4, y0 + i / 4)) << c.what << ", round " << round << ", pixel " << i;
			}
		}
	}
}

namespace {

// Starts the game of script first.lst whose warps show the flat pictures a.vr (red) and b.vr
// (black); null when it does not start.
// One region over the whole screen.
Common::Array<RegionRecord> wholeScreen() {
	Common::Array<RegionRecord> r;
	r.push_back(RegionRecord{ 0, 640, 0, 480 });
	return r;
}

Common::ScopedPtr<SelvariumEngine> startTwoPictureGame(GameBuilder &game) {
	game.flatPicture("a.vr", 127, 0, 0);
	game.flatPicture("b.vr", -128, 0, 0);
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	if (!engine || engine->startUp().getCode() != Common::kNoError)
		return Common::ScopedPtr<SelvariumEngine>();
	return engine;
}

} // End of anonymous namespace

// A warp's default test that asks for another warp is left within the same frame; only the
// last warp of the chain is drawn. Going back to the previous warp with the right button.
TEST(SelvariumTick, WarpChainsAndReturn) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst",
	          "[bool]=inA\n"
	          "[bool]=inB\n"
	          "[bool]=inC\n"
	          "[warp]=a.vr\n"
	          "[test]=-1\n"
	          "set inA=1\n"
	          "gotowarp b.vr\n"
	          "[warp]=b.vr,b.tst\n"
	          "[test]=-1\n"
	          "set inB=1\n"
	          "[test]=0\n"
	          "gotowarp nowhere.vr\n"
	          "set inC=1\n");
	game.regions("b.tst", 1, wholeScreen());
	Common::ScopedPtr<SelvariumEngine> engine = startTwoPictureGame(game);
	ASSERT_TRUE(engine);
	engine->tick(0.0f);
	EXPECT_EQ(1, engine->getVariable("inA"));
	EXPECT_EQ(1, engine->getVariable("inB"));
	EXPECT_EQ(1, engine->warpIdx());
	EXPECT_EQ(0u, engine->screen()->getPixel(320, 240));

	// A misspelt warp is refused: the rest of the test runs and nothing is pending.
	engine->handleEvent(leftUp(10, 10));
	EXPECT_EQ(1, engine->getVariable("inC"));
	EXPECT_EQ(-1, engine->nextWarp());
}

// A release clicks only in the place its press came: not in the place the game went to while
// the button was down, nor after a movie or a wait that took the press, nor in the next script.
// The left button's click runs the region's test; the right one's goes to the tab lock key's place.
TEST(SelvariumTick, AReleaseClicksOnlyWhereItsPressCame) {
	enum Between { kNothing, kNoPress, kNewPlace, kAWaitTookThePress, kNewScript };
	const struct Case {
		const char *what;
		bool left;
		Between between;
		bool clicks;
	} cases[] = {
		{ "left, in one place", true, kNothing, true },
		{ "left, a release with no press seen", true, kNoPress, true },
		{ "left, the place changed", true, kNewPlace, false },
		{ "left, a movie took the press", true, kAWaitTookThePress, false },
		{ "left, the script changed", true, kNewScript, false },
		{ "right, in one place", false, kNothing, true },
		{ "right, the place changed", false, kNewPlace, false },
		{ "right, a movie took the press", false, kAWaitTookThePress, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		GameBuilder game(host);
		game.text("first.lst",
		          "[bool]=clicked\n"
		          "[warp]=a.vr,a.tst\n"
		          "[test]=-1\n"
		          "[test]=0\n"
		          "set clicked=1\n"
		          "[warp]=b.vr,b.tst\n"
		          "[test]=-1\n"
		          "[test]=0\n"
		          "set clicked=1\n"
		          "[warp]=c.vr\n"
		          "[test]=-1\n");
		game.regions("a.tst", 1, wholeScreen());
		game.regions("b.tst", 1, wholeScreen());
		Common::ScopedPtr<SelvariumEngine> engine = startTwoPictureGame(game);
		ASSERT_TRUE(engine);
		engine->tick(0.0f);
		ASSERT_EQ(0, engine->warpIdx());
		engine->lockKey(12, "c.vr");
		Common::Event press(c.left ? Common::EVENT_LBUTTONDOWN : Common::EVENT_RBUTTONDOWN);
		press.mouse = Common::Point(320, 240);
		if (c.between == kAWaitTookThePress)
			engine->processGenericEvents(press);
		else if (c.between != kNoPress)
			engine->handleEvent(press);
		if (c.between == kNewPlace) {
			ASSERT_TRUE(engine->goToWarp("b.vr", false));
			engine->tick(0.0f);
			ASSERT_EQ(1, engine->warpIdx());
		} else if (c.between == kNewScript) {
			engine->setNextScript("first.lst");
			engine->tick(0.0f);
			ASSERT_EQ(0, engine->warpIdx());
		}
		Common::Event release(c.left ? Common::EVENT_LBUTTONUP : Common::EVENT_RBUTTONUP);
		release.mouse = Common::Point(320, 240);
		engine->handleEvent(release);
		if (c.left)
			EXPECT_EQ(c.clicks ? 1 : 0, engine->getVariable("clicked"));
		else
			EXPECT_EQ(c.clicks ? 2 : -1, engine->nextWarp());
	}
}

// Warps whose default tests send the game on to one another without end do not hold the frame
// for good: past a bound the warp asked for waits for the next frame, where the round goes on,
// and the script is told of once.
TEST(SelvariumTick, WarpsEnteringOneAnotherEndTheFrame) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst",
	          "[warp]=a.vr\n"
	          "[test]=-1\n"
	          "gotowarp b.vr\n"
	          "[warp]=b.vr\n"
	          "[test]=-1\n"
	          "gotowarp a.vr\n");
	Common::ScopedPtr<SelvariumEngine> engine = startTwoPictureGame(game);
	ASSERT_TRUE(engine);
	Common::forgetFileWarnings();
	Testing::WarningLog warnings;
	for (int frame = 0; frame < 3; frame++) {
		engine->tick(0.0f);
		EXPECT_LE(0, engine->nextWarp()) << frame;
	}
	// The game has no cursor picture: the pointer's own warnings are left out.
	uint told = 0;
	for (const Common::String &m : warnings.messages)
		told += m.hasPrefix("first.lst: ") ? 1 : 0;
	EXPECT_EQ(1u, told);
	Common::forgetFileWarnings();
}

// A place whose panorama or region file is missing keeps the picture and the regions shown
// before it (at the first place the screen stays black), and the player is told which file it
// lacks, once however often the place is entered.
TEST(SelvariumTick, APlaceWhoseFilesAreMissingIsToldNamingThem) {
	const struct {
		const char *missing; // the file the game lacks, or none
		bool packedSound;    // in its place a packed file holding a sound
	} cases[] = { { nullptr, false }, { "a.vr", false }, { "b.vr", false }, { "b.vr", true }, { "b.tst", false } };
	for (const auto &c : cases) {
		const char *missing = c.missing;
		SCOPED_TRACE(testing::Message() << (missing ? missing : "every file there") << (c.packedSound ? ", packed as a sound" : ""));
		Testing::TestHost host;
		GameBuilder game(host);
		if (c.packedSound)
			game.bytes("b.pak", packFile(bytesOf("RIFF"), "b.wav"));
		game.text("first.lst",
		          "[warp]=a.vr,a.tst\n"
		          "[test]=-1\n"
		          "[warp]=b.vr,b.tst\n"
		          "[test]=-1\n");
		for (const char *name : { "a.vr", "b.vr" })
			if (!missing || strcmp(missing, name))
				game.flatPicture(name, !strcmp(name, "a.vr") ? 127 : 0, 0, 0);
		for (const char *name : { "a.tst", "b.tst" })
			if (!missing || strcmp(missing, name))
				game.regions(name, 1, wholeScreen());
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
		ASSERT_TRUE(engine && engine->startUp().getCode() == Common::kNoError);
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		engine->tick(0.0f);
		const uint32 atA = engine->screen()->getPixel(320, 240);
		for (const char *warp : { "b.vr", "a.vr", "b.vr" }) {
			engine->goToWarp(warp, false);
			engine->tick(0.0f);
		}
		EXPECT_EQ(1, engine->warpIdx());
		const uint32 atB = engine->screen()->getPixel(320, 240);
		if (missing && !strcmp(missing, "b.vr"))
			EXPECT_EQ(atA, atB) << "the picture of a stays";
		else
			EXPECT_NE(atA, atB);
		// The game has no cursor picture: the pointer's own warnings are left out.
		Common::StringArray told;
		for (const Common::String &m : warnings.messages)
			if (m.hasPrefix("a.") || m.hasPrefix("b."))
				told.push_back(m);
		if (!missing) {
			EXPECT_TRUE(told.empty()) << told[0].c_str();
		} else {
			EXPECT_EQ(1u, told.size());
			if (!told.empty()) {
				EXPECT_TRUE(told[0].hasPrefix(Common::String(missing) + ": ")) << told[0].c_str();
				EXPECT_EQ(c.packedSound, told[0].contains("no panorama")) << told[0].c_str();
			}
		}
		Common::forgetFileWarnings();
	}
}

// Start-up reads the text table: lines "*<number> <text>" only; a later line of the same
// number replaces the text.
TEST(SelvariumRun, TextTable) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst", "[warp]=a.vr\n[test]=-1\n");
	game.text("textes.txt",
	          "*12 word\n"
	          " *13 starts with a blank\n"
	          "#14 not a text\n"
	          "\n"
	          "*  15   two words\n"
	          "*12 replaced\n");
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
	const Common::HashMap<int32, Common::U32String> &texts = engine->texts();
	EXPECT_EQ(2u, texts.size());
	ASSERT_TRUE(texts.contains(12));
	EXPECT_EQ(Common::U32String("replaced"), texts.find(12)->second);
	ASSERT_TRUE(texts.contains(15));
	EXPECT_EQ(Common::U32String("two words"), texts.find(15)->second);
}

// A game of script first.lst standing at its one warp, the 360-degree picture pano.vr; null
// when it does not start.
Common::ScopedPtr<SelvariumEngine> panoramaGame(Testing::TestHost &host) {
	GameBuilder game(host);
	game.text("first.lst", "[warp]=pano.vr\n[test]=-1\n");
	game.cubePicture("pano.vr", 0);
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	if (!engine || engine->startUp().getCode() != Common::kNoError)
		return Common::ScopedPtr<SelvariumEngine>();
	engine->tick(0.0f);
	return engine;
}

// The camera turn runs frames of its own: at speed 65.536 it takes one second of host time
// and ends exactly at the target; the h key toggles the region outlines.
TEST(SelvariumRun, CameraTurnAndRegionKey) {
	Testing::TestHost host;
	Common::ScopedPtr<SelvariumEngine> engine = panoramaGame(host);
	ASSERT_TRUE(engine);
	uint32 start = host.millis();
	engine->interpolateAngle(0.0f, 1.0f, 65.536f, 0.0f);
	EXPECT_NEAR(1000.0, (double)(host.millis() - start), 40.0);
	EXPECT_NEAR(1.0, engine->angleX().angle(), 1e-5);
	EXPECT_NEAR(-M_PI / 2, engine->angleY().angle(), 1e-3);
	EXPECT_NEAR(M_PI / 2, engine->fov(), 1e-6);

	Common::Event key(Common::EVENT_KEYDOWN);
	key.kbd = Common::KeyState(Common::KEYCODE_h);
	EXPECT_FALSE(engine->showRegions());
	engine->handleEvent(key);
	EXPECT_TRUE(engine->showRegions());
}

// A turn's speed comes from the script: below 0 it turns as fast as at its size; a speed of 0,
// which would never end the turn, sets the view at once and is told once, naming the script.
TEST(SelvariumRun, ACameraTurnOfNoSpeedEnds) {
	const struct {
		float speed;
		double ms;
		bool told;
	} cases[] = { { -65.536f, 1000.0, false }, { 0.0f, 0.0, true } };
	for (const auto &c : cases) {
		Testing::TestHost host;
		Common::ScopedPtr<SelvariumEngine> engine = panoramaGame(host);
		ASSERT_TRUE(engine);
		// A file is told of once a game: each case starts as a new game does.
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		const uint32 start = host.millis();
		engine->interpolateAngle(0.0f, 1.0f, c.speed, 0.0f);
		EXPECT_NEAR(c.ms, (double)(host.millis() - start), 40.0) << c.speed;
		EXPECT_NEAR(1.0, engine->angleX().angle(), 1e-5) << c.speed;
		if (c.told) {
			ASSERT_EQ(1u, warnings.messages.size()) << c.speed;
			EXPECT_TRUE(warnings.messages[0].hasPrefix("first.lst: ")) << warnings.messages[0].c_str();
		} else {
			EXPECT_TRUE(warnings.messages.empty()) << c.speed;
		}
	}
	Common::forgetFileWarnings();
}

// Dialect 2 takes the host's preferred true-colour screen; pictures are decoded in 16 bits
// and converted to it, and the first script comes from the first level.
TEST(SelvariumRun, DialectTwoScreenAndFirstLevel) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("level1/script.lst", "[var]:seen=4\n[warp]:pano.vr\n[test]:-1\n");
	game.cubePicture("level1/pano.vr", 0);
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("quellmarsh"));
	ASSERT_TRUE(engine);
	ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
	EXPECT_EQ(4, engine->pixelFormat().bytesPerPixel);
	engine->tick(0.0f);
	EXPECT_EQ("level1\\script.lst", engine->currentScript());
	EXPECT_EQ(4, engine->getVariable("seen"));
	ASSERT_TRUE(engine->vr().isVR());
	EXPECT_EQ(engine->pixelFormat(), engine->vr().getSurface().format);
	uint8 r, g, b;
	engine->screen()->format.colorToRGB(engine->screen()->getPixel(100, 100), r, g, b);
	EXPECT_NEAR(128, r, 4);
	EXPECT_NEAR(128, g, 4);
	EXPECT_NEAR(128, b, 4);
}

// A 360-degree picture takes the face width of the running game; one read after that game's
// engine is gone (the next engine not made yet) asks no engine.
TEST(SelvariumRun, PicturesReadAfterTheEngineIsGoneAskNoEngine) {
	const Common::Array<byte> file = SelvariumTest::cubePictureFile(SelvariumTest::RGBPicture(512, 256));
	auto faceWidth511 = [&file]() {
		Common::MemoryReadStream stream(file.data(), file.size());
		return VR::loadStatic(Graphics::PixelFormat::createFormatRGB565(), stream).faceWidth511;
	};
	{
		Testing::TestHost host;
		GameBuilder game(host);
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("morvath2"));
		ASSERT_TRUE(engine);
		EXPECT_TRUE(faceWidth511());
	}
	EXPECT_FALSE(faceWidth511());
}

// The first step of a camera turn shows the view as it was (the turn starts from the current
// vertical script value, also away from the horizon).
TEST(SelvariumRun, CameraTurnStartsFromTheCurrentView) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst", "[warp]=pano.vr\n[test]=-1\n");
	// Every quadrant tile its own grey level.
	Common::Array<BlockCoefs> blocks;
	for (int k = 0; k < 32 * 768; k++)
		blocks.push_back(solidBlock((k / 1024) * 10 - 120, 0, 0));
	VRFileWriter w;
	w.addPicture(true, 100, blocks);
	game.bytes("pano.vr", w.finish());
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
	engine->tick(0.0f);
	for (float a : { 0.3f, -0.25f }) {
		engine->setAngle(a, 1.0f);
		engine->renderVR(0.0f);
		engine->screen()->update();
		uint32 before = host.frameCount();
		engine->interpolateAngle(a - 0.5f, 2.0f, 65.536f, 0.0f);
		ASSERT_GT(host.frameCount(), before + 2);
		const Backends::RGBFrame &ref = host.frame(before), &first = host.frame(before + 1);
		int differing = 0;
		for (int y = 0; y < 480; y += 4)
			for (int x = 0; x < 640; x += 4)
				if (ref.pixel(x, y) != first.pixel(x, y))
					differing++;
		EXPECT_EQ(0, differing) << a;
		EXPECT_NE(ref.pixel(320, 240) == host.lastFrame().pixel(320, 240) &&
		          ref.pixel(100, 100) == host.lastFrame().pixel(100, 100) &&
		          ref.pixel(500, 400) == host.lastFrame().pixel(500, 400), true) << a;
	}
}

// A save slot given at start that does not load is told once, naming the file and what is
// wrong with it, and the game begins at its first script as without it.
TEST(SelvariumRun, AStartSaveThatDoesNotLoadIsToldAndTheGameBegins) {
	struct Case {
		const char *what;
		int kind; // 0 none, 1 foreign bytes, 2 a FIFO, 3 a damaged record, 4 a record naming a sound
		const char *expected;
	};
	const Case cases[] = {
		{ "no such save", 0, "there is no saved game testgame.003" },
		{ "foreign bytes", 1, "testgame.003 is not a saved game of this engine" },
		{ "a FIFO in the slot's place", 2, "testgame.003 is not a regular file" },
		{ "a save whose record is damaged", 3, "testgame.003: damaged save record" },
		{ "a save naming a file that is not a script", 4, "testgame.003: the saved game's script theme.wav is not a script" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		g_gui.clearRecords();
		GameBuilder game(host);
		game.text("first.lst", kClickScript);
		game.text("theme.wav", "RIFF\x24WAVEfmt \x10");
		game.flatPicture("room1.vr", 127, 0, 0);
		game.regions("room1.tst", 1, clickRegions());
		const std::string path = std::string(host.saveDir().c_str()) + "/testgame.003";
		if (c.kind == 1) {
			FILE *f = fopen(path.c_str(), "wb");
			ASSERT_TRUE(f);
			fputs("not a save at all", f);
			fclose(f);
		} else if (c.kind == 2) {
			ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
		} else if (c.kind >= 3) {
			Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
			ExtendedSavegameHeader header;
			header.engineId = "selvarium";
			ASSERT_TRUE(SaveContainer::writeHeader(out, header));
			if (c.kind == 3) {
				out.writeUint32BE(0);
			} else {
				GameState state;
				state.script = "theme.wav";
				state.dibHeader = GameState::makeDibHeader(kThumbnailWidth, kThumbnailHeight);
				state.pixels.assign(2 * kThumbnailWidth * kThumbnailHeight, 0);
				ASSERT_TRUE(state.save(out));
			}
			FILE *f = fopen(path.c_str(), "wb");
			ASSERT_TRUE(f);
			fwrite(out.getData(), 1, out.size(), f);
			fclose(f);
		}
		ConfMan.setInt("save_slot", 3);
		Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
		ASSERT_TRUE(engine);
		alarm(20); // a blocked open ends the test program instead of hanging the run
		const Common::Error err = host.runEngine(engine.get(), 10);
		alarm(0);
		EXPECT_EQ(err.getCode(), Common::kNoError) << err.getDesc().c_str();
		ASSERT_EQ(g_gui.getErrorLog().size(), 1u);
		const Common::String told = g_gui.getErrorLog()[0].encode();
		EXPECT_TRUE(told.contains(c.expected)) << told.c_str();
		EXPECT_EQ(engine->getVariable("entered"), 1);
		engine.reset();
	}
}

// The host's menu cannot save (the game saves from its own save screens) and says why; it can
// load at any time.
TEST(SelvariumRun, TheMenuSaysWhyItCannotSave) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst", kClickScript);
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	Common::U32String why;
	EXPECT_FALSE(engine->canSaveGameStateCurrently(&why));
	EXPECT_TRUE(why.encode().contains("save screen")) << why.encode().c_str();
	EXPECT_TRUE(engine->canLoadGameStateCurrently(nullptr));
}
