#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/system.h"
#include "engines/engine.h"
#include "graphics/palette.h"
#include "testing/testing.h"

#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/effects.h"
#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/screen.h"

#include "common/memstream.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

class FrellingtonPalettes : public ::testing::Test {
protected:
	void SetUp() override {
		host.reset(new Testing::TestHost());
		initGraphics(320, 200);
		engine.reset(new FrellingtonEngine(g_system, frellingtonGameDescription()));
		engine->_screen.reset(new Screen());
		engine->_introRunning = false;
	}
	void hostPalette(byte *p) { g_system->getPaletteManager()->grabPalette(p, 0, 256); }
	Common::ScopedPtr<Testing::TestHost> host;
	Common::ScopedPtr<FrellingtonEngine> engine;
};

TEST_F(FrellingtonPalettes, FadesCountTheirPasses) {
	for (int i = 0; i < 768; i++)
		engine->_palette[i] = (byte)(i % 256);
	engine->_palette[5] = 255;
	uint32 frames = host->frameCount();
	engine->paletteFadeOut(0, 256, 16);
	// 255 takes 16 passes to 0, and a last pass that changes nothing.
	EXPECT_EQ(host->frameCount() - frames, 17u);
	byte p[768];
	hostPalette(p);
	for (int i = 0; i < 768; i++)
		ASSERT_EQ(p[i], 0) << i;

	frames = host->frameCount();
	engine->paletteFadeIn(0, 256, 16);
	EXPECT_EQ(host->frameCount() - frames, 17u);
	hostPalette(p);
	EXPECT_EQ(memcmp(p, engine->_palette, 768), 0);

	// A part of the palette: the others are shown black while fading in.
	engine->paletteFadeIn(10, 2, 255);
	hostPalette(p);
	EXPECT_EQ(p[29], 0);
	EXPECT_EQ(p[30], engine->_palette[30]);
	EXPECT_EQ(p[35], engine->_palette[35]);
	EXPECT_EQ(p[36], 0);
}

// A quit asked for (the host's menu, the window) ends a fade at its next step: nothing more is
// waited for, in the intro as anywhere.
TEST_F(FrellingtonPalettes, FadesEndOnAQuit) {
	struct Case {
		const char *what;
		void (*fade)(FrellingtonEngine &);
	} cases[] = {
		{ "fade out", [](FrellingtonEngine &e) { e.paletteFadeOut(0, 256, 1); } },
		{ "fade in", [](FrellingtonEngine &e) { e.paletteFadeIn(0, 256, 1); } },
		{ "one colour", [](FrellingtonEngine &e) { e.paletteFadeColor(109, 63, 63, 63, 1); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		memset(engine->_palette, 255, sizeof(engine->_palette));
		byte black[768] = {};
		g_system->getPaletteManager()->setPalette(black, 0, 256);
		Engine::quitGame();
		const uint32 frames = host->frameCount(), millis = g_system->getMillis();
		c.fade(*engine);
		EXPECT_EQ(host->frameCount() - frames, 1u);
		EXPECT_EQ(g_system->getMillis(), millis);
		Engine::resetQuitState();
	}
}

// On a machine that takes 200 ms for a frame, or one suspended for an hour in the middle of a
// fade, the fade ends in about the time it takes on any other (255 passes of 20 ms), each pass
// taking the steps it came late for, and ends where it would have.
TEST_F(FrellingtonPalettes, AFadeLastsItsTimeOnASlowOrHeldMachine) {
	struct Case {
		const char *what;
		void (*fade)(FrellingtonEngine &);
		byte end; // every byte of entries 100 to 109 at the end
	} fades[] = {
		{ "fade out", [](FrellingtonEngine &e) { e.paletteFadeOut(0, 256, 1); }, 0 },
		{ "fade in", [](FrellingtonEngine &e) { e.paletteFadeIn(0, 256, 1); }, 255 },
	};
	const struct {
		const char *what;
		uint32 frameCost, stallMs;
	} machines[] = { { "200 ms a frame", 200, 0 }, { "held an hour", 0, 3600000 } };
	Backends::HeadlessSystem &system = host->system();
	for (const auto &m : machines) {
		for (const Case &c : fades) {
			SCOPED_TRACE((Common::String(m.what) + ", " + c.what).c_str());
			memset(engine->_palette, 255, sizeof(engine->_palette));
			system.setFrameCost(m.frameCost);
			if (m.stallMs)
				system.addStall(system.playMillis() + 1000, m.stallMs);
			const uint32 frames = host->frameCount(), start = system.playMillis();
			c.fade(*engine);
			system.setFrameCost(0);
			byte p[768];
			hostPalette(p);
			for (int i = 300; i < 330; i++)
				ASSERT_EQ(c.end, p[i]) << i;
			// 255 passes and the one that changes nothing, 20 ms each: 5.1 s, and the two last frames.
			EXPECT_LT(system.playMillis() - start, 5120u + 1000u);
			EXPECT_LE(host->frameCount() - frames, 256u);
		}
		// One colour, 252 in steps of 1: as long as that.
		SCOPED_TRACE((Common::String(m.what) + ", one colour").c_str());
		byte p[768] = {};
		g_system->getPaletteManager()->setPalette(p, 0, 256);
		system.setFrameCost(m.frameCost);
		if (m.stallMs)
			system.addStall(system.playMillis() + 1000, m.stallMs);
		const uint32 start = system.playMillis();
		engine->paletteFadeColor(109, 63, 63, 63, 1);
		system.setFrameCost(0);
		hostPalette(p);
		EXPECT_EQ(252, p[109 * 3]);
		EXPECT_LT(system.playMillis() - start, 5120u + 1000u);
	}
}

// A machine that keeps up takes a few milliseconds to present a frame, on top of a pass's 20 ms:
// each pass of a fade is still one step, as the game's own rule has it, so the fade is as smooth
// and lasts as long as it always did (no pass taking two steps because the frames' milliseconds
// added up).
TEST_F(FrellingtonPalettes, AFadeStepsOnceAPassOnAMachineThatKeepsUp) {
	Backends::HeadlessSystem &system = host->system();
	for (uint32 frameCost : { 0u, 3u, 10u, 19u }) {
		SCOPED_TRACE(frameCost);
		system.setFrameCost(frameCost);
		memset(engine->_palette, 255, sizeof(engine->_palette));
		uint32 frames = host->frameCount();
		engine->paletteFadeOut(0, 256, 1);
		EXPECT_EQ(host->frameCount() - frames, 256u) << "255 passes and the one that changes nothing";
		frames = host->frameCount();
		engine->paletteFadeIn(0, 256, 1);
		EXPECT_EQ(host->frameCount() - frames, 256u);
		byte p[768] = {};
		g_system->getPaletteManager()->setPalette(p, 0, 256);
		frames = host->frameCount();
		engine->paletteFadeColor(109, 63, 63, 63, 1);
		EXPECT_EQ(host->frameCount() - frames, 252u) << "252 in steps of 1";
		system.setFrameCost(0);
	}
}

TEST_F(FrellingtonPalettes, AColourWalksUntilAllThreeComponentsArrive) {
	struct Case {
		const char *what;
		byte from[3];
		int target[3]; // 6-bit components
		int step;
		byte expect[3];
		uint32 passes;
	};
	const Case cases[] = {
		{ "the map marker reaches (224, 32, 20)", { 4, 4, 4 }, { 56, 8, 5 }, 64, { 224, 32, 20 }, 4 },
		{ "down to near black", { 224, 32, 20 }, { 1, 1, 1 }, 64, { 4, 4, 4 }, 4 },
		{ "the return button towards (252, 0, 0)", { 4, 21, 2 }, { 63, 0, 0 }, 64, { 252, 0, 0 }, 4 },
		{ "already there", { 8, 8, 8 }, { 2, 2, 2 }, 64, { 8, 8, 8 }, 0 },
	};
	for (const Case &c : cases) {
		byte p[768] = {};
		memcpy(&p[109 * 3], c.from, 3);
		g_system->getPaletteManager()->setPalette(p, 0, 256);
		const uint32 frames = host->frameCount();
		engine->paletteFadeColor(109, c.target[0], c.target[1], c.target[2], c.step);
		hostPalette(p);
		EXPECT_EQ(p[109 * 3], c.expect[0]) << c.what;
		EXPECT_EQ(p[109 * 3 + 1], c.expect[1]) << c.what;
		EXPECT_EQ(p[109 * 3 + 2], c.expect[2]) << c.what;
		EXPECT_EQ(host->frameCount() - frames, c.passes) << c.what;
	}
}

TEST_F(FrellingtonPalettes, LoadsThePaletteOfAPicture) {
	Common::Array<GxlMember> members;
	members.push_back(pcxMember("pal", solidPcx(4, 4, 1)));
	members.push_back(pcxMember("nopal", writePcx(4, 4, Bytes(16, 1), Bytes(), false)));
	const Bytes bytes = writeGxl(members);
	ASSERT_TRUE(host->writeGameFile("m00.GXL", bytes.data(), bytes.size()));
	GxlArchive gxl("m00");
	engine->loadPalette(&gxl, "pal");
	EXPECT_EQ(engine->_palette[3 * 200], 200);
	EXPECT_EQ(engine->_palette[3 * 200 + 1], 55);
	byte p[768];
	hostPalette(p);
	EXPECT_EQ(memcmp(p, engine->_palette, 768), 0);
}

TEST_F(FrellingtonPalettes, TheMapMarkerBlinksEveryEightSteps) {
	byte p[768] = {};
	g_system->getPaletteManager()->setPalette(p, 0, 256);
	engine->_isMapPaletteAnimated = true;
	engine->_mapPaletteTicks = host->millis();
	Common::Array<int> reds;
	for (int step = 0; step < 16; step++) {
		host->advanceTime(56);
		engine->handleMapPalette();
		hostPalette(p);
		reds.push_back(p[109 * 3]);
	}
	EXPECT_EQ(reds[6], 0);
	EXPECT_EQ(reds[7], 224); // counter 8
	EXPECT_EQ(reds[14], 224);
	EXPECT_EQ(reds[15], 4);  // counter 0
	engine->_isMapPaletteAnimated = false;
	host->advanceTime(500);
	engine->handleMapPalette();
	EXPECT_EQ(engine->_mapPaletteCounter, 0);
}

// The marker's blink counts the game's time: the host's menu held open a moment or an hour
// between two steps takes none of a step, and the blink keeps its beat after Resume.
TEST_F(FrellingtonPalettes, TheMapMarkersBeatStandsStillWhileTheMenuIsOpen) {
	// The game's milliseconds at which the counter stepped, checked every 10 ms of play, with
	// the menu held open openMs after 330 ms.
	auto beat = [&](uint32 openMs) {
		engine->_isMapPaletteAnimated = true;
		engine->_mapPaletteCounter = 0;
		const uint32 start = engine->getUnpausedMillis();
		engine->_mapPaletteTicks = start;
		Common::Array<uint32> steps;
		bool opened = false;
		while (engine->getUnpausedMillis() - start < 1200) {
			host->advanceTime(10);
			if (!opened && engine->getUnpausedMillis() - start >= 330) {
				opened = true;
				PauseToken menu = engine->pauseEngine();
				host->advanceTime(openMs);
			}
			const int before = engine->_mapPaletteCounter;
			engine->handleMapPalette();
			if (engine->_mapPaletteCounter != before)
				steps.push_back(engine->getUnpausedMillis() - start);
		}
		return steps;
	};
	const Common::Array<uint32> unopened = beat(0);
	ASSERT_GE(unopened.size(), 16u);  // both colours came
	EXPECT_EQ(60u, unopened[0]);
	for (uint32 openMs : { 30u, 5000u, 3600000u }) {
		SCOPED_TRACE(Common::String::format("the menu open %u ms", openMs).c_str());
		EXPECT_EQ(unopened, beat(openMs));
	}
}

// Each block of the grid exactly once, the spiral's doubled corner aside.
void expectEveryBlockOnce(const Common::Array<Common::Point> &order, int cx, int cy, bool spiral, const char *what) {
	Common::Array<int> seen(cx * cy, 0);
	for (const Common::Point &p : order) {
		ASSERT_TRUE(p.x >= 0 && p.x < cx && p.y >= 0 && p.y < cy) << what;
		seen[p.y * cx + p.x]++;
	}
	for (int i = 0; i < cx * cy; i++) {
		if (spiral)
			EXPECT_GE(seen[i], 1) << what << " block " << i;
		else
			EXPECT_EQ(seen[i], 1) << what << " block " << i;
	}
}

TEST_F(FrellingtonPalettes, RevealEffectsVisitEveryBlock) {
	struct Case {
		const char *what;
		int w, h, bw, bh;
		int countX, countY;
		int perGroup;
	};
	const Case cases[] = {
		{ "320x200 in 4x4: 13 bits", 320, 200, 4, 4, 80, 50, 250 },
		{ "320x150 in 8x8: 6 + 5 bits", 320, 150, 8, 8, 40, 19, 253 },
		{ "fewer than 250 blocks: one group", 100, 50, 10, 10, 10, 5, 50 },
		{ "narrower last column", 30, 20, 8, 8, 4, 3, 12 },
		{ "320x200 in 2x2: 15 bits", 320, 200, 2, 2, 160, 100, 250 },
		{ "one block", 5, 5, 8, 8, 1, 1, 1 },
	};
	for (const Case &c : cases) {
		QJSurface picture(c.w, c.h);
		ScreenEffect effect(engine.get(), &picture, 0, 0, c.bw, c.bh);
		EXPECT_EQ(effect.blockCountX(), c.countX) << c.what;
		EXPECT_EQ(effect.blockCountY(), c.countY) << c.what;
		EXPECT_EQ(effect.blocksPerGroup(), c.perGroup) << c.what;
		expectEveryBlockOnce(effect.randomOrder(), c.countX, c.countY, false, c.what);
		expectEveryBlockOnce(effect.spiralOrder(), c.countX, c.countY, true, c.what);
	}
	EXPECT_EQ(ScreenEffect::getBitCount(80), 7);
	EXPECT_EQ(ScreenEffect::getBitCount(64), 7);
	EXPECT_EQ(ScreenEffect::getBitCount(63), 6);
	EXPECT_EQ(ScreenEffect::getSeed(13), 0x3500u);
	EXPECT_EQ(ScreenEffect::getSeed(15), 0xB400u);
	EXPECT_EQ(ScreenEffect::getSeed(16), 0x12000u);
}

TEST_F(FrellingtonPalettes, TheDissolveShowsThePictureInGroupsOf250) {
	// A picture whose every pixel is 1 + its block number modulo 250 is never 0.
	QJSurface picture(320, 200);
	for (int y = 0; y < 200; y++)
		for (int x = 0; x < 320; x++)
			*(byte *)picture.getBasePtr(x, y) = (byte)(1 + ((y / 4) * 80 + x / 4) % 250);
	engine->_screen->clear(0);
	engine->drawRandomEffect(&picture, 0, 0, 4, 4);

	Graphics::Surface *vga = g_system->lockScreen();
	int revealed = 0;
	for (int by = 0; by < 50; by++)
		for (int bx = 0; bx < 80; bx++)
			revealed += *(byte *)vga->getBasePtr(bx * 4 + 3, by * 4 + 3) == 1 + (by * 80 + bx) % 250;
	EXPECT_EQ(memcmp(vga->getPixels(), picture.getPixels(), 320 * 200), 0);
	g_system->unlockScreen();
	EXPECT_EQ(revealed, 4000);
	// 16 groups of 50 ms each.
	EXPECT_GE(host->millis(), 750u);

	// The host's menu opened in the first group's wait and read for 2 s takes none of the
	// effect's time: the groups after it keep their pace.
	Common::Event menuKey(Common::EVENT_KEYDOWN);
	menuKey.kbd = Common::KeyState(Common::KEYCODE_F5, 0, Common::KBD_CTRL);
	host->system().queueEvent(menuKey);
	{
		Testing::HeldDialogs menu(host->system(), 2000);
		const uint32 start = host->millis();
		engine->drawRandomEffect(&picture, 0, 0, 4, 4);
		EXPECT_EQ(menu.held, 1u);
		EXPECT_GE(host->millis() - start, 2000u + 750u);
	}

	Testing::WarningLog log;
	engine->drawRandomEffect(nullptr, 3, 4, 4, 4);
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_TRUE(log.messages[0].contains("drawRandomEffect() x:3 y:4 missing surface!"));
}

} // End of anonymous namespace
