/*
 * Checks the hotspot overlay that drawHotspots lays over a game's picture, pixel by pixel on the
 * host's last frame. Each test gets a 160 by 100 screen in palette colour 0 and an engine holding
 * three spots, then switches the overlay through the config. The fetch count shows when the
 * overlay asked for the spots anew, the frame count when the screen was presented.
 */
#include "testing/testing.h"

#include "common/config-manager.h"
#include "engines/engine.h"
#include "graphics/hotspot.h"
#include "graphics/pixelformat.h"

#include <gtest/gtest.h>

namespace {

// An engine that only answers the overlay's questions.
class SpotEngine : public Engine {
public:
	explicit SpotEngine(OSystem *system) : Engine(system) {}
	Common::Error run() override { return Common::kNoError; }
	void getHotspotPositions(Common::Array<Graphics::HotspotInfo> &positions) override {
		fetches++;
		positions = spots;
	}
	// Reading the flag clears it, so one change is reported once; it is mutable because this query
	// is const.
	bool hotspotDirty() const override {
		const bool d = dirty;
		dirty = false;
		return d;
	}

	Common::Array<Graphics::HotspotInfo> spots;
	mutable bool dirty = false;
	int fetches = 0;
};

// Palette entry 0 of SetUp, 0x20, 0x40, 0x60, packed as red, green, blue.
const uint32 kBackground = 0x204060;

class HotspotOverlayTest : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		host().system().initSize(160, 100);
		byte palette[256 * 3] = {};
		// The order matters: paint takes an index into this table, so 1 is black and 0 the
		// background.
		const byte colours[][3] = { { 0x20, 0x40, 0x60 }, { 0, 0, 0 },     { 255, 255, 255 },
		                            { 255, 255, 0 },      { 0, 255, 0 },   { 0, 255, 255 } };
		for (uint i = 0; i < ARRAYSIZE(colours); i++)
			memcpy(palette + 3 * i, colours[i], 3);
		host().system().getPaletteManager()->setPalette(palette, 0, 256);
		host().system().fillScreen(0);
		_engine.reset(new SpotEngine(&host().system()));
		// The last argument is the type, which picks the dot's colour: 2 gives green, 3 cyan and 1
		// yellow.
		_engine->spots.push_back(Graphics::HotspotInfo(Common::Point(30, 20), Common::U32String("Door"), 2));
		_engine->spots.push_back(Graphics::HotspotInfo(Common::Point(100, 40), Common::U32String("Ann"), 3));
		_engine->spots.push_back(Graphics::HotspotInfo(Common::Point(60, 70), Common::U32String(), 1));
	}
	void TearDown() override {
		// The engine was built on the host's system, so it goes before the host does.
		_engine.reset();
		Testing::HostFixture::TearDown();
	}
	void show(bool on) { ConfMan.setBool("show_hotspots", on, host().target()); }
	// Paints the screen as a game would, without the overlay knowing.
	void paint(const Common::Rect &r, uint32 colour) {
		host().system().fillScreen(r, colour);
		host().system().updateScreen();
	}
	bool allBackground() {
		const Backends::RGBFrame &f = host().lastFrame();
		for (int y = 0; y < f.height; y++)
			for (int x = 0; x < f.width; x++)
				if (f.pixel(x, y) != kBackground)
					return false;
		return true;
	}

	Common::ScopedPtr<SpotEngine> _engine;
};

TEST_F(HotspotOverlayTest, MarksEachHotspotByTypeWithItsName) {
	show(true);
	_engine->drawHotspots();
	ASSERT_GE(host().frameCount(), 1u);
	const Backends::RGBFrame &f = host().lastFrame();
	EXPECT_EQ(f.pixel(30, 20), 0x00FF00u);  // passage
	EXPECT_EQ(f.pixel(100, 40), 0x00FFFFu); // character
	EXPECT_EQ(f.pixel(60, 70), 0xFFFF00u);  // ordinary
	// Four pixels above the door's centre at (30, 20).
	EXPECT_EQ(f.pixel(30, 16), 0x000000u);  // the ring
	EXPECT_EQ(f.pixel(0, 0), kBackground);
	EXPECT_TRUE(Testing::compareToGolden(f, "host/engines/tests/golden/hotspot_overlay.png"));
	EXPECT_EQ(_engine->fetches, 1);
}

TEST_F(HotspotOverlayTest, OffByDefaultAndTakenAwayWhenSwitchedOff) {
	_engine->drawHotspots();
	// SetUp fills the screen without presenting it, so the count is still 0.
	EXPECT_EQ(host().frameCount(), 0u);
	EXPECT_EQ(_engine->fetches, 0);

	show(true);
	_engine->drawHotspots();
	const uint32 frames = host().frameCount();
	_engine->drawHotspots(); // nothing changed: the screen is not touched again
	EXPECT_EQ(host().frameCount(), frames);
	EXPECT_EQ(_engine->fetches, 1);

	show(false);
	_engine->drawHotspots();
	EXPECT_TRUE(allBackground());
}

TEST_F(HotspotOverlayTest, FollowsMovedHotspotsAndKeepsWhatTheGamePaintedOver) {
	show(true);
	_engine->drawHotspots();
	// The game repaints part of the picture over the door's mark, and the door moves.
	paint(Common::Rect(20, 10, 40, 40), 1);
	_engine->spots[0].position = Common::Point(130, 80);
	// Moving the spot changes only the engine's own array; this flag is how the engine reports it.
	_engine->dirty = true;
	_engine->drawHotspots();
	EXPECT_EQ(_engine->fetches, 2);
	const Backends::RGBFrame &f = host().lastFrame();
	EXPECT_EQ(f.pixel(130, 80), 0x00FF00u);
	// Black is the game's colour 1; putting back the picture from under the old mark would show
	// 0x204060 here.
	EXPECT_EQ(f.pixel(30, 20), 0x000000u); // the game's paint stays
	EXPECT_EQ(f.pixel(100, 40), 0x00FFFFu);

	// The game paints over the character's dot: the mark is drawn again.
	paint(Common::Rect(98, 38, 103, 43), 0);
	// The dirty flag is not set this time: only the painted pixels differ.
	_engine->drawHotspots();
	EXPECT_EQ(host().lastFrame().pixel(100, 40), 0x00FFFFu);

	show(false);
	_engine->drawHotspots();
	// The black patch painted earlier belongs to the game and outlasts the overlay, so it is
	// painted over before the whole frame is compared.
	paint(Common::Rect(20, 10, 40, 40), 0);
	EXPECT_TRUE(allBackground());
}

} // namespace
