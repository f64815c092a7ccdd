#ifndef LOMVAR_TESTS_SCREEN_FIXTURE_H
#define LOMVAR_TESTS_SCREEN_FIXTURE_H

// An engine over the fixture game folder with its screen made and its data loaded, as run()
// leaves it before the logo: for tests of one screen at a time.

#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/events.h"
#include "common/system.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "lomvar/lomvar.h"

namespace LomvarTests {

class ScreenFixture : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(LomvarFixtures::writeGame(host(), options));
		start();
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}

	// A fresh engine over the game folder as it now stands.
	void start(uint edition = 0) {
		engine.reset(new Lomvar::QEXEngine(&host().system(), Lomvar::lomvarGameDescription(edition)));
		const Graphics::PixelFormat format(4, 8, 8, 8, 8, 16, 8, 0, 24);
		initGraphics(640, 480, &format);
		engine->screen.reset(new Graphics::Screen(640, 480, host().system().getScreenFormat()));
		ASSERT_TRUE(engine->initializeSearchPaths());
		ASSERT_TRUE(engine->loadScriptData());
		ASSERT_TRUE(engine->loadExecutableDataTables());
		engine->resetGameState();
	}

	// The host's menu opened at `at` ms (of the host's clock) loads `slot` as its Load page does,
	// when the engine lets it load then; hostMenuLoads counts the loads it made. Set after start():
	// a new engine takes the menu back.
	void loadFromHostMenuAt(uint32 at, int slot) {
		hostMenuSlot = slot;
		g_system->getEventManager()->setMainMenuHandler(&ScreenFixture::hostMenu, this);
		Backends::ScriptEvent menu;
		menu.atMillis = at;
		menu.type = Common::EVENT_MAINMENU;
		host().events().add(menu);
	}
	static void hostMenu(void *refCon) {
		ScreenFixture *f = (ScreenFixture *)refCon;
		if (f->engine->canLoadGameStateCurrently() && f->engine->loadGameState(f->hostMenuSlot).getCode() == Common::kNoError)
			f->hostMenuLoads++;
	}

	// The colour on the engine's screen at (x, y), as 0xRRGGBB.
	uint32 rgb(int x, int y) const { return rgbOf(engine->screen->rawSurface(), x, y); }
	static uint32 rgbOf(const Graphics::Surface &s, int x, int y) {
		uint8 r, g, b;
		s.format.colorToRGB(s.getPixel(x, y), r, g, b);
		return ((uint32)r << 16) | ((uint32)g << 8) | b;
	}
	// How many pixels of the area have the colour.
	int count(const Common::Rect &area, uint32 colour) const {
		int n = 0;
		for (int y = area.top; y < area.bottom; y++)
			for (int x = area.left; x < area.right; x++)
				n += rgb(x, y) == colour;
		return n;
	}

	LomvarFixtures::GameOptions options;
	Common::ScopedPtr<Lomvar::QEXEngine> engine;
	int hostMenuSlot = 0;
	int hostMenuLoads = 0;
};

} // End of namespace LomvarTests

#endif
