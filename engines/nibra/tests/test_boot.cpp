#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"
#include "fixtures/sprite_writer.h"

using namespace Nibra;
using NibraFixtures::bytesOf;
using NibraFixtures::ScriptAssembler;

namespace {

// The title "vix" with its scene files in VIX/ENGLISH. The main script sets palette 0 and the
// background picture 2 (the whole screen in colour 0), spawns
// actor 2 showing sprite 1 (4 x 3 pixels of colour 9) at (10, 20), moves it 30 pixels to the
// right at 100 pixels a second (the sprite's hot spot is its pixel (2, 1)), waits for the sun contact (key bit 8, key-map action 1), sets
// variable 1 to 0 and stops: the game ends.
TEST(NibraBoot, TheSynthesisedTitlePlaysToItsEnd) {
	Testing::TestHost host;
	ScriptAssembler a;
	a.b(0x21).w(0).w(0).b(0)
	    .b(0x09).w(2)
	    .spawn(2, 0, 0x07, "mover", 10, 20, 1)
	    .move(0x52, 2, 40, 20, 100, 0, 0)
	    .waitKeySet(8)
	    .b(0x2F).b('=').w(1).w(0).w(0)
	    .stop(0)
	    .label("mover").yield().jumpIf(0, 0, "mover");
	Common::Array<NibraFixtures::PictureEntry> pictures(2);
	pictures[1].width = 320;
	pictures[1].height = 200;
	pictures[1].data = NibraFixtures::encodeFullScreen(NibraFixtures::Bytes(64000, 0));
	pictures[0].width = 4;
	pictures[0].height = 3;
	pictures[0].convertedSize = 21;
	pictures[0].hotSpotX = 2;
	pictures[0].hotSpotY = 1;
	pictures[0].data = bytesOf({ 0x8C, 9 });
	NibraFixtures::SceneFiles files;
	files.object.code = a.bytes();
	files.object.keyBitCount = 64;
	files.pictureFile = NibraFixtures::pictureFileWith(pictures);
	ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
	ConfMan.setBool("shown_peripheral_warning", true, host.target());
	ASSERT_TRUE(host.loadEventScript("500 custom 1\n"));

	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
	EXPECT_EQ(host.runEngine(e.get(), 5000).getCode(), Common::kNoError);
	EXPECT_EQ(host.framesAtQuitRequest(), 0u) << "the game ended by itself";
	EXPECT_EQ(e->scenesRun(), 1u);

	// Palette 0 of the fixture: entry c shows (c mod 64) x 4 in every component; entry 0 is
	// forced black and 255 white.
	const Backends::RGBFrame &last = host.lastFrame();
	ASSERT_EQ(last.width, 320);
	ASSERT_EQ(last.height, 200);
	const Common::Array<byte> palette = host.palette();
	EXPECT_EQ(palette[0], 0);
	EXPECT_EQ(palette[3 * 255], 255);
	EXPECT_EQ(palette[3 * 255 + 2], 255);
	for (int y = 0; y < 200; y++) {
		for (int x = 0; x < 320; x++) {
			const bool sprite = x >= 38 && x < 42 && y >= 19 && y < 22;
			ASSERT_EQ(last.pixel(x, y), sprite ? 0x242424u : 0u) << x << ", " << y;
		}
	}
	// On its way the sprite was seen between its start and its end, moving right frame by
	// frame (it moves already in the frame it was spawned in).
	int lastLeft = 0, positions = 0;
	for (const Backends::RGBFrame &f : host.frames()) {
		int left = -1;
		for (int x = 0; x < 320 && left < 0; x++)
			if (f.pixel(x, 21) == 0x242424)
				left = x;
		if (left < 0)
			continue;
		EXPECT_GE(left, lastLeft);
		EXPECT_LE(left, 38);
		if (left != lastLeft)
			positions++;
		lastLeft = left;
	}
	EXPECT_EQ(lastLeft, 38);
	EXPECT_GE(positions, 10) << "the move spans many frames";
}

// A scene whose picture file holds one 4x3 sprite of colour 9 with its hot spot at (2, 1).
bool writeOneSpriteScene(Testing::TestHost &host) {
	Common::Array<NibraFixtures::PictureEntry> pictures(1);
	pictures[0].width = 4;
	pictures[0].height = 3;
	pictures[0].convertedSize = 21;
	pictures[0].hotSpotX = 2;
	pictures[0].hotSpotY = 1;
	pictures[0].data = bytesOf({ 0x8C, 9 });
	NibraFixtures::SceneFiles files;
	files.pictureFile = NibraFixtures::pictureFileWith(pictures);
	return NibraFixtures::writeScene(host, "VIX/ENGLISH", files);
}

// Every blit asks for the whole frame at the next flush: two flushes empty the list.
void flushTwice(NibraEngine &e) {
	e.renderFlushDirty();
	e.renderFlushDirty();
}

bool dirtyListed(NibraEngine &e, int16 left, int16 top) {
	for (uint i = 0; i < e.dirtyCount(); i++)
		if (e.dirtyRect(i).left == left && e.dirtyRect(i).top == top)
			return true;
	return false;
}

TEST(NibraBoot, DrawingMarksTheOldAndTheNewPlaceOfAMovedSprite) {
	Testing::TestHost host;
	ASSERT_TRUE(writeOneSpriteScene(host));
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
	e->gameConfigInit();
	e->iniReadGameConfig();
	ASSERT_TRUE(e->iniSelectGameDataPath(2));
	Common::Array<byte> work(kSceneWorkBufferSmall);
	ASSERT_TRUE(e->assetsLoad(0x4000, work.data()));
	e->actorInit(1, 0, 1, 1, 20, 100, 50, 0, 1);
	e->actorInit(2, 1, 1, 1, 20, 10, 20, 1, 1);
	auto clear = [&]() { flushTwice(*e); };
	auto listed = [&](int16 l, int16 t) { return dirtyListed(*e, l, t); };
	clear();
	EXPECT_TRUE(e->actorDraw(e->sceneGetHandle(1), 0, 0));
	EXPECT_TRUE(listed(108, 69)) << "the new place, at the parent's position plus its own, less the hot spot";
	EXPECT_EQ(e->workFrame()[69 * 320 + 108], 9);
	clear();
	e->actorDraw(e->sceneGetHandle(1), 0, 0);
	EXPECT_EQ(e->dirtyCount(), 0) << "nothing changed";
	e->actorGetPtr(e->sceneGetHandle(2))->x = 40 << 12;
	clear();
	e->actorDraw(e->sceneGetHandle(1), 0, 0);
	EXPECT_TRUE(listed(138, 69));
	EXPECT_TRUE(listed(108, 69)) << "the old place";
	e->actorGetPtr(e->sceneGetHandle(2))->visible = 0;
	clear();
	e->actorDraw(e->sceneGetHandle(1), 0, 0);
	EXPECT_TRUE(listed(138, 69)) << "a hidden sprite's last place";
	e->assetsUnload();
}

// The same sprite through the draw queue of the newest runtime: each drawing records what the
// actor showed (its place, its picture, whether it was shown), and hiding it marks its last
// place, however many sprites were drawn before.
TEST(NibraBoot, QueuedDrawingRecordsWhatEachActorShowed) {
	Testing::TestHost host;
	ASSERT_TRUE(writeOneSpriteScene(host));
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeConfiguredEngine(host, "vix", 3);
	ASSERT_TRUE(e);
	Common::Array<byte> work(kSceneWorkBufferLarge);
	ASSERT_TRUE(e->assetsLoad(0x4000, work.data()));
	e->actorInit(1, 0, 1, 1, 20, 100, 50, 0, 1);
	e->actorInit(2, 1, 1, 1, 20, 10, 20, 1, 1);
	auto clear = [&]() { flushTwice(*e); };
	auto listed = [&](int16 l, int16 t) { return dirtyListed(*e, l, t); };
	struct Case {
		const char *what;
		byte visible;
		bool marked; // the sprite's place (108, 69) is listed after the drawing
	};
	const Case cases[] = {
		{ "shown", 1, true },
		{ "shown again in place", 1, false },
		{ "hidden: its last place", 0, true },
		{ "hidden still", 0, false },
		{ "shown again", 1, true },
	};
	for (const Case &c : cases) {
		e->actorGetPtr(e->sceneGetHandle(2))->visible = c.visible;
		clear();
		e->actorDraw(e->sceneGetHandle(1), 0, 0);
		EXPECT_EQ(listed(108, 69), c.marked) << c.what;
		const Actor *a = e->actorGetPtr(e->sceneGetHandle(2));
		ASSERT_TRUE(a);
		EXPECT_EQ(a->drawnVisible, c.visible) << c.what;
		EXPECT_EQ(a->drawnSelector, 1u) << c.what;
		EXPECT_EQ(a->drawnRect.left, 108) << c.what;
		EXPECT_EQ(a->drawnRect.top, 69) << c.what;
		EXPECT_EQ(a->drawnRect.right, 112) << c.what;
		EXPECT_EQ(a->drawnRect.bottom, 72) << c.what;
	}
	e->assetsUnload();
}

} // End of anonymous namespace
