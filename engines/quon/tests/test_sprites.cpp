#include <gtest/gtest.h>

#include "common/endian.h"

#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

// A picture resource as the library leaves it (host order), 2 x 2 pixels of one colour.
struct Frame {
	byte bytes[28] = {};
	Frame(int16 x, int16 y, uint16 w, uint16 h, byte colour) {
		WRITE_UINT16(bytes + 6, (uint16)x);
		WRITE_UINT16(bytes + 8, (uint16)y);
		WRITE_UINT16(bytes + 10, w);
		WRITE_UINT16(bytes + 12, h);
		memset(bytes + 24, colour, 4);
	}
};

class QuonSprites : public ::testing::Test {
protected:
	QuonRig rig{ kEditionFestrelPC };
	QuonEngine &engine = rig.engine();
	XpLib &xp = rig.startPlatform();
	Frame f0{ 1, 2, 2, 2, 5 }, f1{ 0, 0, 2, 2, 6 };
	byte *frames[2] = { f0.bytes, f1.bytes };

	void SetUp() override {
		engine.setResolvedPtr(f0.bytes, 18, f0.bytes + 24);
		engine.setResolvedPtr(f1.bytes, 18, f1.bytes + 24);
	}
};

TEST_F(QuonSprites, FramesAndDrawing) {
	SSprite s;
	engine.setUpSSprite(&s, 2, frames, 1, 3, 0);
	EXPECT_EQ(s.boxX, 1);
	EXPECT_EQ(s.boxH, 2);
	engine.displaySSprite(&s, 40, 30);
	engine.animateSSprite(&s, 0);
	EXPECT_EQ(s.frame, 1); // rate 1: every step
	EXPECT_EQ(s.x, 43);
	engine.animateSSprite(&s, 0);
	EXPECT_EQ(s.frame, 0);
	xp.updateDisplay();
	// Frame 0 at its own offset (1, 2) plus (46, 30), in 320 x 200 screen coordinates.
	EXPECT_EQ(xp.vgaFramebuffer()[(32 - 20) * 320 + (47 - 32)], 5);

	// Set up only through setSSpriteFrames (countdown 0): it still animates.
	SSprite t;
	engine.setSSpriteFrames(&t, 2, frames, 2);
	engine.displaySSprite(&t, 0, 0);
	engine.animateSSprite(&t, 0);
	EXPECT_EQ(t.frame, 1);
	engine.animateSSprite(&t, 0);
	EXPECT_EQ(t.frame, 1);
	engine.animateSSprite(&t, 0);
	EXPECT_EQ(t.frame, 0);

	// Frozen: drawn, not moved.
	QuonEngine::freezeSSprite(&s);
	engine.animateSSprite(&s, 0);
	EXPECT_EQ(s.x, 46);
	QuonEngine::unfreezeSSprite(&s);
}

// A first frame whose member ends inside its box gives a box of 0 and a collision box of the
// given one alone: nothing past the member is read.
TEST_F(QuonSprites, FrameCutShortInsideItsBoxGivesNone) {
	ASSERT_TRUE(engine.allocResourceIndex());
	QnbWriter w;
	w.group().member(Bytes({ 0, 0, 0, 0, 0, 0, 0, 9, 0, 9 }));
	const Bytes archive = w.write();
	ASSERT_TRUE(rig.host().writeGameFile("frames.qnb", archive.data(), archive.size()));
	QUONLib *lib = nullptr;
	ASSERT_TRUE(engine.openQUONLib(&lib, &engine._pcCallbacks, "frames.qnb"));
	ASSERT_TRUE(engine.getQUONGroup(lib, 0, 1));
	byte *cut[1] = { engine.memberAddr(lib, 0) };
	ASSERT_NE(cut[0], nullptr);
	SSprite s;
	engine.setUpSSprite(&s, 1, cut, 1, 0, 0);
	EXPECT_EQ(s.boxX | s.boxY | s.boxW | s.boxH, 0);
	const int16 box[4] = { 1, 2, 3, 4 };
	engine.setSSpriteCollision(&s, box);
	EXPECT_EQ(s.boxX, 1);
	EXPECT_EQ(s.boxY, 2);
	EXPECT_EQ(s.boxW, 3);
	EXPECT_EQ(s.boxH, 4);
	engine.closeQUONLib(&lib);
}

TEST_F(QuonSprites, LimitsStopOneAxis) {
	SSprite s;
	engine.setUpSSprite(&s, 1, frames, 5, -3, 2);
	QuonEngine::setSSpriteAccel(&s, -1, 1);
	engine.setSSpriteXLimit(&s, 10, 100);
	engine.displaySSprite(&s, 12, 0);
	engine.animateSSprite(&s, 0); // x 9 < 10
	EXPECT_EQ(s.x, 10);
	EXPECT_EQ(s.vx, 0);
	EXPECT_EQ(s.ax, 0);
	EXPECT_EQ(s.y, 2);
	EXPECT_EQ(s.vy, 3);
	engine.animateSSprite(&s, 0);
	EXPECT_EQ(s.x, 10);
	EXPECT_EQ(s.y, 5);
	// Drag changes nothing.
	QuonEngine::setSSpriteDrag(&s, 7, 8);
	int16 drag[2];
	QuonEngine::getSSpriteDrag(&s, drag);
	EXPECT_EQ(drag[0], 7);
	engine.animateSSprite(&s, 0);
	EXPECT_EQ(s.y, 9);
}

int g_pathEnds = 0;
void pathEnded(SSprite *) {
	g_pathEnds++;
}

TEST_F(QuonSprites, PathOfThreePoints) {
	static const int16 path[] = { 40, 41, 50, 51, 60, 61 };
	SSprite s;
	engine.setUpSSprite(&s, 1, frames, 1, 0, 0);
	g_pathEnds = 0;
	engine.setSSpritePath(&s, path, 3, pathEnded);
	for (int i = 0; i < 3; i++) {
		engine.animateSSprite(&s, 0);
		EXPECT_EQ(s.x, path[2 * i]);
		EXPECT_EQ(s.y, path[2 * i + 1]);
		EXPECT_TRUE(QuonEngine::sSpriteAlive(&s));
	}
	xp.fillDisplay(9, 0);
	engine.animateSSprite(&s, 0);
	EXPECT_FALSE(QuonEngine::sSpriteAlive(&s));
	EXPECT_EQ(g_pathEnds, 1);
	// Drawn one last time (and the layer filled with 0 first).
	EXPECT_EQ(xp.surface(0).picture.pixels[0], 0);
	EXPECT_EQ(xp.surface(0).picture.pixels[(61 + 2 - 20) * 320 + (60 + 1 - 32)], 5);
}

TEST_F(QuonSprites, StartAndStopDelays) {
	SSprite s;
	engine.setUpSSprite(&s, 1, frames, 1, 1, 0);
	engine.setSSpriteStart(&s, 2, 50, 50);
	EXPECT_FALSE(QuonEngine::sSpriteAlive(&s));
	// The start counts down while hidden: 2, 1, then shown at 0.
	for (int i = 0; i < 2; i++) {
		engine.animateSSprite(&s, 0);
		EXPECT_FALSE(QuonEngine::sSpriteAlive(&s)) << i;
	}
	engine.animateSSprite(&s, 0);
	EXPECT_TRUE(QuonEngine::sSpriteAlive(&s));
	EXPECT_EQ(s.x, 50);
	engine.setSSpriteStop(&s, 1);
	engine.animateSSprite(&s, 0);
	EXPECT_TRUE(QuonEngine::sSpriteAlive(&s));
	engine.animateSSprite(&s, 0);
	EXPECT_FALSE(QuonEngine::sSpriteAlive(&s));
}

TEST(QuonSpriteBoxes, UnsignedEdges) {
	struct Case {
		int16 x, y, boxX, boxW;
		int16 px;
		bool inside;
	};
	const Case cases[] = {
		{ 10, 10, 0, 5, 15, true },  // right edge
		{ 10, 10, 0, 5, 16, false },
		{ 10, 10, 0, 5, 10, true },  // left edge
		{ 0, 10, -2, 5, 0, false },  // left at -2 compares as 65534
		{ 0, 10, -2, 5, 3, false },
	};
	for (const Case &c : cases) {
		SSprite s;
		s.x = c.x;
		s.y = c.y;
		s.boxX = c.boxX;
		s.boxW = c.boxW;
		s.boxH = 5;
		EXPECT_EQ(QuonEngine::inSSprite(&s, c.px, 12), c.inside) << c.x << "+" << c.boxX << " " << c.px;
	}
	SSprite a, b;
	a.x = 0;
	a.boxW = a.boxH = 10;
	b.x = 10;
	b.boxW = b.boxH = 10;
	EXPECT_TRUE(QuonEngine::sSpriteCollide(&a, &b)); // touching
	b.x = 11;
	EXPECT_FALSE(QuonEngine::sSpriteCollide(&a, &b));
}

} // End of anonymous namespace
