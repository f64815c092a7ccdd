// Frame composition effects: stickers, palette animations, the darkened band, coloured text,
// the water reflection, the scaled frames, and the inventory strip.

#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/fixed_font.h"
#include "fixtures/world_writer.h"
#include "zandori/metaengine.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

// An engine that has entered room 0 and stopped, its managers alive for direct calls.
struct Started {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;

	Started() {
		EXPECT_TRUE(writeWorld(host.gameDir(), smallWorld()));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		host.runEngine(engine.get(), 3);
		// The loops under test run on after the run's quit.
		Engine::resetQuitState();
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
};

TEST(ZandoriGraphics, StickersAreClippedToTheScreen) {
	Started s;
	ZandoriEngine &z = s.z();
	z._compositeBuffer.clear(0);
	Sticker st;
	st._x = 638;
	st._y = 398;
	st._w = 4;
	st._h = 3;
	const ByteBuffer pixels = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
	z._graphicsManager->placeSticker(st, pixels);
	EXPECT_EQ(1u, z._compositeBuffer.getPixel(638, 398));
	EXPECT_EQ(2u, z._compositeBuffer.getPixel(639, 398));
	EXPECT_EQ(6u, z._compositeBuffer.getPixel(639, 399));
	// Wholly off the screen, however far (a corner's numbers are 16 bits without a sign): nothing.
	const struct {
		uint16 x, y;
	} offScreen[] = { { 700, 10 }, { 10, 400 }, { 32767, 10 }, { 32768, 10 }, { 65535, 10 }, { 10, 40000 }, { 65535, 65535 } };
	for (const auto &c : offScreen) {
		SCOPED_TRACE(Common::String::format("at %u, %u", c.x, c.y).c_str());
		z._compositeBuffer.clear(0);
		st._x = c.x;
		st._y = c.y;
		z._graphicsManager->placeSticker(st, pixels);
		bool drawn = false;
		for (int y = 0; y < 400 && !drawn; y++)
			for (int x = 0; x < 640 && !drawn; x++)
				drawn = z._compositeBuffer.getPixel(x, y) != 0;
		EXPECT_FALSE(drawn);
	}
	// Room 3 places sticker 14 a second time; other rooms do not.
	z._roomManager->_currentRoomStickers.push_back(Sticker{ 14, 10, 10, 1, 1 });
	z._roomManager->_stickerPixels.push_back(ByteBuffer{ 77 });
	z._graphicsManager->placeStickersSecondPass();
	EXPECT_EQ(0u, z._compositeBuffer.getPixel(10, 10));
	z._roomManager->_currentRoom = 3;
	z._graphicsManager->placeStickersSecondPass();
	EXPECT_EQ(77u, z._compositeBuffer.getPixel(10, 10));
}

TEST(ZandoriGraphics, PaletteAnimations) {
	Started s;
	ZandoriEngine &z = s.z();
	GraphicsManager &g = *z._graphicsManager;
	// A pulse with red step 1 (4 a frame) from 200 down to the lower bound 100.
	PaletteAnim pulse;
	pulse._startIndex = 5;
	pulse._mode = 1;
	pulse._data[0] = 200;
	pulse._data[3] = 100;
	pulse._data[6] = 220;
	pulse._data[9] = 1;
	int frames = 0;
	while (!(pulse._data[9] & 0x40) && frames < 100) {
		g.animateFadePalette(pulse);
		frames++;
	}
	EXPECT_EQ(25, frames);
	EXPECT_EQ(100, pulse._data[0]);
	EXPECT_EQ(100, z._roomManager->_roomPalette[15]);
	EXPECT_EQ(100, s.host.palette()[15]);
	g.animateFadePalette(pulse);
	EXPECT_EQ(104, pulse._data[0]);

	// A rotation of 4 entries with delay 2 moves once every 3 frames.
	byte *pal = z._roomManager->_roomPalette;
	for (int i = 0; i < 4; i++)
		pal[3 * (10 + i)] = (byte)(i + 1);
	PaletteAnim rot;
	rot._startIndex = 10;
	rot._mode = 4;
	rot._data[1] = 2;
	g.animateRotatePalette(rot);
	g.animateRotatePalette(rot);
	EXPECT_EQ(1, pal[30]);
	g.animateRotatePalette(rot);
	EXPECT_EQ(2, pal[30]);
	EXPECT_EQ(1, pal[39]);
	for (int i = 0; i < 3; i++)
		g.animateRotatePalette(rot);
	EXPECT_EQ(3, pal[30]);
}

TEST(ZandoriGraphics, OverlayTextAndReflection) {
	Started s;
	ZandoriEngine &z = s.z();
	GraphicsManager &g = *z._graphicsManager;
	Graphics::ManagedSurface surface(640, 400);
	surface.clear(5);
	const Common::Point at = g.showOverlay(60, surface);
	EXPECT_EQ(Common::Point(0, 340), at);
	EXPECT_EQ(5u, surface.getPixel(0, 339));
	EXPECT_EQ((uint32)z._roomManager->_remaps[2][5], surface.getPixel(0, 340));
	EXPECT_EQ((uint32)z._roomManager->_remaps[2][5], surface.getPixel(639, 399));

	FixedFont font(10, 20);
	surface.clear(0);
	byte colour = 3;
	g.drawColoredText(surface, "ab@\x07" "cd", 0, 0, 640, colour, font);
	EXPECT_EQ(3u, surface.getPixel(5, 5));
	EXPECT_EQ(3u, surface.getPixel(15, 5));
	EXPECT_EQ(7u, surface.getPixel(25, 5));
	EXPECT_EQ(7u, surface.getPixel(35, 5));
	EXPECT_EQ(0u, surface.getPixel(45, 5));
	EXPECT_EQ(7, colour);
	surface.clear(0);
	g.drawColoredTexts(surface, Common::Array<Common::String>{ "@\x04x", "y" }, 0, 0, 640, 2, font);
	EXPECT_EQ(4u, surface.getPixel(5, 5));
	EXPECT_EQ(4u, surface.getPixel(5, 25)); // the colour carries to the next line, 22 rows down

	// The reflection lands only on water colours 223 to 227, upside down.
	z._compositeBuffer.clear(225);
	z._compositeBuffer.setPixel(1, 10, 100);
	const ByteBuffer frame = { 1, 2, 20, 3 }; // 2x2: top row 1 2, bottom row 20 3
	g.reflectionEffect(frame.data(), 0, 10, 2, 2);
	EXPECT_EQ(225u, z._compositeBuffer.getPixel(0, 10)); // 20 is no reflected colour
	EXPECT_EQ(100u, z._compositeBuffer.getPixel(1, 10));
	EXPECT_EQ((uint32)z._roomManager->_waterPaletteRemap[1], z._compositeBuffer.getPixel(0, 11));
	EXPECT_EQ((uint32)z._roomManager->_waterPaletteRemap[2], z._compositeBuffer.getPixel(1, 11));
}

TEST(ZandoriGraphics, ScaledFramesDropRowsEvenly) {
	GraphicsManager g;
	g.calculateScalingMasks();
	ASSERT_EQ(102u, g._heightMasks.size());
	for (int32 v : g._heightMasks[0])
		EXPECT_EQ(0, v);
	ByteBuffer frame;
	for (int r = 0; r < 102; r++)
		for (int c = 0; c < 51; c++)
			frame.push_back((byte)r);
	// Unscaled, the frame is copied.
	EXPECT_EQ(frame, g.scale(0, 51, 102, frame.data()));
	// Five rows fewer and two columns fewer: 49x97, each row a kept row of the frame.
	const ByteBuffer small = g.scale(5, 49, 97, frame.data());
	ASSERT_EQ(49u * 97u, small.size());
	int dropped = 0;
	int last = -1;
	for (int r = 0; r < 97; r++) {
		const int src = small[r * 49];
		EXPECT_GT(src, last);
		dropped += src - last - 1;
		last = src;
	}
	EXPECT_EQ(5, dropped + (101 - last));
	EXPECT_EQ(0, small[0]);
}

// ORMUND.7 cut 600 bytes into the right inventory arrow: the left arrow is whole, the right is
// transparent where the file ends, and the cut is told naming the file.
TEST(ZandoriGraphics, InventoryArrowsTheDataFileLacksAreTold) {
	Started s;
	ZandoriEngine &z = s.z();
	ASSERT_EQ(0, truncate((s.host.gameDir() + "/ORMUND.7").c_str(), 3186048 + 1200 + 600));
	Common::forgetFileWarnings();
	Testing::WarningLog log("ORMUND.7");
	z.loadInventoryArrows();
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].hasPrefix(
	    "ORMUND.7: ends before the end of the inventory arrows: 1800 of 2400 bytes at offset 3186048"))
	    << log.messages[0].c_str();
	ASSERT_EQ(1200u, z._inventoryOverlay._leftArrow.size());
	ASSERT_EQ(1200u, z._inventoryOverlay._rightArrow.size());
	EXPECT_EQ(255, z._inventoryOverlay._rightArrow[600]);
	EXPECT_EQ(255, z._inventoryOverlay._rightArrow[1199]);
	EXPECT_NE(255, z._inventoryOverlay._leftArrow[1199]);
}

TEST(ZandoriGraphics, InventoryStrip) {
	Started s;
	ZandoriEngine &z = s.z();
	GameStateData &st = *z._gameState;
	for (int i = 0; i < 11; i++)
		st.addInventoryItem((byte)(i + 1));
	z._inventoryOverlay._scrollPos = 0;
	// With 11 items from position 0 only the right arrow shows.
	z._compositeBuffer.clear(0);
	z.showInventoryOverlay();
	EXPECT_EQ(41u, z._compositeBuffer.getPixel(630, 370));
	EXPECT_NE(40u, z._compositeBuffer.getPixel(10, 370));
	EXPECT_EQ((uint32)inventoryIconValue(1), z._compositeBuffer.getPixel(25, 345));
	// Clicks: the first slot gives the first visible item, the arrows nothing.
	EXPECT_EQ(1, z.checkMouseClickInventoryOverlay(20));
	EXPECT_EQ(1, z.checkMouseClickInventoryOverlay(79));
	EXPECT_EQ(2, z.checkMouseClickInventoryOverlay(80));
	EXPECT_EQ(-1, z.checkMouseClickInventoryOverlay(19));
	EXPECT_EQ(-1, z.checkMouseClickInventoryOverlay(620));
	// Scroll position for the item at position 12: it becomes the last visible one.
	st.addInventoryItem(12);
	st.addInventoryItem(13);
	EXPECT_EQ(3, z.getScrollPositionForItem(13));
	EXPECT_EQ(0, z.getScrollPositionForItem(5));
	EXPECT_EQ(-1, z.getScrollPositionForItem(99));
	// Hovering the right arrow scrolls by one; then both arrows show.
	z.checkMouseOverInventoryOverlay(630);
	EXPECT_EQ(1, z._inventoryOverlay._scrollPos);
	z._compositeBuffer.clear(0);
	z.showInventoryOverlay();
	EXPECT_EQ(40u, z._compositeBuffer.getPixel(10, 370));
	z.checkMouseOverInventoryOverlay(100);
	EXPECT_EQ(2, z._inventoryOverlay._hoveredItem);
	EXPECT_EQ(Common::Point(80, 340), getPositionInOverlayForIndex(1));
}

} // End of anonymous namespace

namespace {

TEST(ZandoriGraphics, FadesEndOnTime) {
	struct Case {
		int step;
		int maxFrames;
	};
	const Case cases[] = { { 255, 1 }, { 20, 13 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.step);
		Started s;
		ZandoriEngine &z = s.z();
		const uint32 before = z._chrono->getFrameCount();
		z._graphicsManager->fadeToBlack(c.step);
		const Common::Array<byte> pal = s.host.palette();
		for (byte b : pal)
			ASSERT_EQ(0, b);
		EXPECT_LE(z._chrono->getFrameCount() - before, (uint32)c.maxFrames);
		// The room palette is kept.
		EXPECT_EQ(252, z._roomManager->_roomPalette[2]);
	}
	Started s;
	ZandoriEngine &z = s.z();
	byte target[768];
	memset(target, 100, sizeof(target));
	z._graphicsManager->fadePaletteToTarget(target, 50);
	EXPECT_EQ(100, z._roomManager->_roomPalette[0]);
	EXPECT_EQ(100, s.host.palette()[767]);
}

TEST(ZandoriGraphics, ExtraScreensLastUntilALeftClick) {
	Started s;
	ZandoriEngine &z = s.z();
	// A key and a right click do not end it; the left click does.
	Common::Event key;
	key.type = Common::EVENT_KEYDOWN;
	key.kbd.keycode = Common::KEYCODE_a;
	s.host.system().queueEvent(key);
	Common::Event r;
	r.type = Common::EVENT_RBUTTONDOWN;
	s.host.system().queueEvent(r);
	r.type = Common::EVENT_RBUTTONUP;
	s.host.system().queueEvent(r);
	const uint32 start = s.host.millis();
	s.host.events().addClick(start + 500, 10, 10);
	z.loadExtraScreenAndPresent(4);
	EXPECT_GE(s.host.millis(), start + 500);
	EXPECT_TRUE(z._extraScreen.empty());
	// The room palette is back.
	EXPECT_EQ(252, s.host.palette()[2]);
}

} // End of anonymous namespace
