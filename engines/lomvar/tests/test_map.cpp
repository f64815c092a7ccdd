#include "screen_fixture.h"

#include "graphics/screen.h"

#include "lomvar/rects.h"

using namespace Lomvar;
using namespace LomvarFixtures;
using LomvarTests::ScreenFixture;

namespace {

typedef ScreenFixture LomvarMap;

// Where place n is, by the map's table of places.
struct Place {
	int x, y;
	uint32 value;
	int secondary; // 0: always open
};
const Place kPlaces[19] = {
	{ 0, 0, 0, 0 },
	{ 371, 359, 7, 0 }, { 285, 35, 8, 0 }, { 395, 187, 9, 41 }, { 412, 210, 10, 42 }, { 283, 245, 11, 0 },
	{ 401, 228, 12, 42 }, { 438, 254, 13, 44 }, { 344, 278, 14, 0 }, { 371, 301, 15, 0 }, { 285, 52, 16, 40 },
	{ 495, 408, 17, 0 }, { 197, 19, 18, 0 }, { 308, 164, 19, 39 }, { 302, 335, 20, 45 }, { 234, 115, 21, 46 },
	{ 270, 225, 22, 43 }, { 317, 392, 23, 47 }, { 393, 375, 24, 48 },
};

} // End of anonymous namespace

// With secondary words 39 to 48 all 0 only places 1, 2, 5, 8, 9, 11 and 12 are open; each other
// place opens with its own word (places 4 and 6 share word 42).
TEST_F(LomvarMap, OpenPlaces) {
	EXPECT_FALSE(engine->isMapButtonEnabled(0));
	EXPECT_FALSE(engine->isMapButtonEnabled(19));
	for (uint i = 1; i <= 18; i++)
		EXPECT_EQ(kPlaces[i].secondary == 0, engine->isMapButtonEnabled(i)) << i;
	for (int word = 39; word <= 48; word++) {
		SCOPED_TRACE(word);
		engine->resetGameState();
		engine->gameState[38 + word] = 1;
		for (uint i = 1; i <= 18; i++)
			EXPECT_EQ(kPlaces[i].secondary == 0 || kPlaces[i].secondary == word, engine->isMapButtonEnabled(i)) << i;
	}
}

// Control code 2 from another screen reveals the whole map with the markers of the open places,
// the clock and the chip; the places take clicks.
TEST_F(LomvarMap, EnteringTheMap) {
	engine->screenMode = kScreenModeMainScene;
	engine->sceneChoiceActive = true;
	EXPECT_TRUE(engine->dispatchMapMoveControls());
	EXPECT_EQ(kScreenModeMap, engine->getScreenMode());
	EXPECT_TRUE(engine->mapControlsActive);
	EXPECT_FALSE(engine->sceneChoiceActive);
	for (uint i = 1; i <= 18; i++) {
		const bool open = kPlaces[i].secondary == 0;
		EXPECT_EQ(open ? kMapMarkerColour : kMapColour, rgb(kPlaces[i].x, kPlaces[i].y)) << i;
		EXPECT_EQ(open ? kMapMarkerColour : kMapColour, rgb(kPlaces[i].x + 15, kPlaces[i].y + 15)) << i;
	}
	EXPECT_EQ(kMapColour, rgb(387, 375));
	EXPECT_EQ(0x505050u, rgb(73, 430));
	EXPECT_EQ(kChipColourBase, rgb(140, 364));
	// The picture in the cache keeps no markers.
	const Graphics::Surface *map = engine->getUiBitmap("16mmap.bmp");
	ASSERT_TRUE(map);
	EXPECT_EQ(kMapColour, rgbOf(*map, 371, 359));
}

// Control code 2 while the map is up draws the markers over the screen as it is, without a reveal.
TEST_F(LomvarMap, ReenteringDrawsOverTheScreen) {
	engine->screenMode = kScreenModeMap;
	const uint32 fill = 0x123456;
	engine->screen->fillRect(Common::Rect(0, 0, 640, 480), engine->screen->format.RGBToColor(0x12, 0x34, 0x56));
	engine->gameState[38 + 41] = 1;
	EXPECT_TRUE(engine->dispatchMapMoveControls());
	EXPECT_EQ(fill, rgb(10, 10));
	EXPECT_EQ(kMapMarkerColour, rgb(371, 359));
	EXPECT_EQ(kMapMarkerColour, rgb(395, 187));
	EXPECT_EQ(fill, rgb(412, 210));
	EXPECT_EQ(fill, rgb(73, 430));
}

// A click on an open place writes its value, shows its pressed marker and goes back to the main
// scene screen; a click on a closed place or beside every place is not taken.
TEST_F(LomvarMap, ChoosingAPlace) {
	const struct Case {
		uint place;
		int dx, dy;
		bool taken;
	} cases[] = {
		{ 12, 0, 0, true }, { 1, 15, 15, true }, { 11, 3, 7, true }, { 3, 0, 0, false }, { 1, 16, 0, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.place << " " << c.dx << "," << c.dy);
		start();
		engine->gameState[7] = 1;
		engine->gameState[9] = 77;
		engine->gameState[34] = 2;
		ASSERT_TRUE(engine->dispatchMapMoveControls());
		host().system().setKeepAllFrames(true);
		const uint32 before = host().frames().size();
		const Common::Point at(kPlaces[c.place].x + c.dx, kPlaces[c.place].y + c.dy);
		EXPECT_EQ(c.taken, engine->handleMapControlClick(at));
		EXPECT_EQ(c.taken ? kPlaces[c.place].value : 77u, engine->gameState[9]);
		EXPECT_EQ(c.taken ? 0u : 2u, engine->gameState[34]);
		EXPECT_EQ(!c.taken, engine->mapControlsActive);
		if (!c.taken) {
			EXPECT_EQ(kScreenModeMap, engine->getScreenMode());
			continue;
		}
		// The first frame shows the pressed marker on the map; then the main screen comes.
		ASSERT_LT(before, host().frames().size());
		EXPECT_EQ(kMapPressedColour, host().frames()[before].pixel(kPlaces[c.place].x, kPlaces[c.place].y));
		EXPECT_EQ(kMapColour, host().frames()[before].pixel(10, 10));
		EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
		EXPECT_EQ(kMainDayColour, rgb(10, 10));
		EXPECT_TRUE(engine->sceneChoiceActive);
		host().system().setKeepAllFrames(false);
	}
}

// The map takes no clicks outside its mode or while its places are off (a movie started).
TEST_F(LomvarMap, ClicksOnlyOnTheActiveMap) {
	ASSERT_TRUE(engine->dispatchMapMoveControls());
	engine->mapControlsActive = false;
	EXPECT_FALSE(engine->handleMapControlClick(Common::Point(371, 359)));
	engine->mapControlsActive = true;
	engine->screenMode = kScreenModeMapMovieReplay;
	EXPECT_FALSE(engine->handleMapControlClick(Common::Point(371, 359)));
	EXPECT_EQ(0u, engine->gameState[9]);
}

// A map picture too small for the markers still comes up; the places stay clickable.
TEST_F(LomvarMap, MapWithoutMarkerArtwork) {
	const Bytes small = writeSolidBmp(640, 480, kMapColour);
	ASSERT_TRUE(host().writeGameFile("16mmap.bmp", small.data(), small.size()));
	start();
	EXPECT_TRUE(engine->dispatchMapMoveControls());
	EXPECT_EQ(kMapColour, rgb(371, 359));
	EXPECT_TRUE(engine->handleMapControlClick(Common::Point(371, 359)));
	EXPECT_EQ(7u, engine->gameState[9]);
}
