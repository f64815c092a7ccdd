#include <gtest/gtest.h>

#include "common/ptr.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/script_writer.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

// A game of the dialect standing at a black flat warp, with a red 10 x 8 picture and a blue
// 4 x 4 one.
Common::ScopedPtr<SelvariumEngine> spriteGame(Testing::TestHost &host, int dialect) {
	GameBuilder game(host);
	if (dialect == 2)
		game.text("level1/script.lst", "[warp]:a.vr\n[test]:-1\n");
	else
		game.text("first.lst", "[warp]=level1/a.vr\n[test]=-1\n");
	game.flatPicture("level1/a.vr", -128);
	game.pcx("red.pcx", 10, 8, 255, 0, 0);
	game.pcx("blue.pcx", 4, 4, 0, 0, 255);
	Common::ScopedPtr<SelvariumEngine> engine(game.engine(dialect == 2 ? "quellmarsh" : "virrowen"));
	EXPECT_TRUE(engine);
	EXPECT_EQ(Common::kNoError, engine->startUp().getCode());
	engine->tick(0.0f);
	return engine;
}

uint32 rgb(SelvariumEngine &e, int x, int y) {
	uint8 r, g, b;
	e.screen()->format.colorToRGB(e.screen()->getPixel(x, y), r, g, b);
	return (uint32)(r << 16 | g << 8 | b);
}

} // End of anonymous namespace

// Occupied slots are drawn in order over the panorama, clipped to the screen; a name loaded
// again (any case) shows the new image in every slot that names it.
TEST(SelvariumSprites, SlotsShowTheirImages) {
	Testing::TestHost host;
	Common::ScopedPtr<SelvariumEngine> engine(spriteGame(host, 2));
	ASSERT_TRUE(engine);
	SelvariumEngine &e = *engine;
	WarningLog log;
	e.spriteLoad("Red", "red.pcx");
	e.spriteLoad("blue", "blue.pcx");
	e.spriteLoad("none", "missing.pcx");
	e.spriteScreen(0, "red", 100, 100);
	e.spriteScreen(1, "blue", 104, 102);   // over slot 0
	e.spriteScreen(2, "RED", 300, 200);    // the same image twice
	e.spriteScreen(3, "red", 635, 476);    // reaching past the right and bottom edges
	e.spriteScreen(4, "red", -7, -5);      // past the left and top edges
	e.spriteScreen(5, "red", 2000000000, 5);
	e.spriteScreen(6, "none", 50, 50);     // a file that failed
	e.spriteScreen(7, "never", 60, 60);    // never loaded
	e.renderVR(0.0f);

	struct Probe {
		int x, y;
		uint32 colour;
	} probes[] = {
		{ 100, 100, 0xFF0000 }, { 109, 107, 0xFF0000 }, { 110, 100, 0 },
		{ 104, 102, 0x0000FF }, { 107, 105, 0x0000FF }, { 108, 102, 0xFF0000 },
		{ 300, 200, 0xFF0000 }, { 309, 207, 0xFF0000 },
		{ 639, 479, 0xFF0000 }, { 634, 476, 0 },
		{ 0, 0, 0xFF0000 }, { 2, 2, 0xFF0000 }, { 3, 3, 0 },
		{ 50, 50, 0 }, { 60, 60, 0 },
	};
	for (const Probe &p : probes)
		EXPECT_EQ(p.colour, rgb(e, p.x, p.y)) << p.x << "," << p.y;
	EXPECT_EQ(nullptr, e.findSpritePicture("none"));

	// Loading under the same name in another case replaces the image everywhere.
	e.spriteLoad("RED", "blue.pcx");
	e.renderVR(0.0f);
	EXPECT_EQ(0x0000FFu, rgb(e, 300, 200));
	EXPECT_EQ(0u, rgb(e, 305, 205));

	// An empty name clears a slot; slots outside 0..15 are refused.
	e.spriteScreen(2, "", 0, 0);
	log.clear();
	e.spriteScreen(16, "red", 10, 10);
	e.spriteScreen(-1, "red", 10, 10);
	EXPECT_TRUE(log.contains("sprite slot 16 out of range"));
	EXPECT_TRUE(log.contains("sprite slot -1 out of range"));
	e.renderVR(0.0f);
	EXPECT_EQ(0u, rgb(e, 300, 200));
}

// Games of the first dialect show no sprites, whatever the slots hold.
TEST(SelvariumSprites, FirstDialectDrawsNone) {
	Testing::TestHost host;
	Common::ScopedPtr<SelvariumEngine> engine(spriteGame(host, 1));
	ASSERT_TRUE(engine);
	engine->spriteLoad("red", "red.pcx");
	engine->spriteScreen(0, "red", 100, 100);
	engine->renderVR(0.0f);
	EXPECT_EQ(0u, rgb(*engine, 100, 100));
	EXPECT_TRUE(engine->findSpritePicture("red"));
}
