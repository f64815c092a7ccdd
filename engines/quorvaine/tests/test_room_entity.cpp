// Run-time entities: the game clock, frame stepping, ranges and sequences, depth scaling, hit
// and overlap tests, drawing, loading failures and countdown timers.

#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/ptr.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/bitmap_writer.h"
#include "fixtures/room_scene_writer.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/script/records.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

#include <math.h>

namespace {

class RoomEntityTest : public Testing::HostFixture {
protected:
	// The game folder is listed once, at the first look-up, so every picture the tests load
	// is written here first.
	void SetUp() override {
		HostFixture::SetUp();
		const uint32 counts[] = { 1, 4, 8, 10, 25 };
		for (uint32 count : counts)
			write(numberedPath(count, 4, 4).c_str(), writeNumberedAbm(count, 4, 4));
		write(numberedPath(1, 40, 100).c_str(), writeNumberedAbm(1, 40, 100));
		write(numberedPath(1, 700, 600).c_str(), writeNumberedAbm(1, 700, 600));
		const Bytes scalePixels = { 1, 2, 3, 4, 5, 6, 7, 8 }; // 4 x 2
		write("SCALE.ABM", writeAbm({ rawAbmFrame(4, 2, scalePixels, 6, -7), rawAbmFrame(4, 2, scalePixels, 6, -7) }));
		write("DRAW.ABM", writeAbm({ rawAbmFrame(2, 2, { 0, 4, 4, 4 }, 3, -1) }));
		// Damaged frame offsets: the largest and smallest a file can hold, and one a screen
		// coordinate would wrap back onto the screen.
		const int32 farOffsets[][2] = { { INT32_MAX, 0 }, { INT32_MIN, 0 }, { 0, INT32_MAX }, { 0, INT32_MIN },
		                                { 65536 + 10, 0 }, { 0, -65536 - 10 } };
		for (uint i = 0; i < ARRAYSIZE(farOffsets); i++)
			write(Common::String::format("FAR%u.ABM", i).c_str(),
			      writeAbm({ rawAbmFrame(4, 4, Bytes(16, 7), farOffsets[i][0], farOffsets[i][1]) }));
		// 4 x 4 with a transparent pixel at (1, 1).
		Bytes hole(16, 9);
		hole[5] = 0;
		write("HOLE.BM", writeBm(4, 4, hole));
		// Left half transparent, right half opaque.
		write("HALF.BM", writeBm(4, 4, { 0, 0, 7, 7, 0, 0, 7, 7, 0, 0, 7, 7, 0, 0, 7, 7 }));
		write("FULL.BM", writeSolidBm(4, 4, 8));
		write("GOOD.BM", writeSolidBm(3, 2, 1));
		write("SHORT.BM", Bytes(11, 1));
		write("BADPIX.BM", writeBm(8, 8, Bytes(3, 1)));
		write("SHORT.ABM", Bytes(7, 0));
		Bytes cut = writeNumberedAbm(2, 4, 4);
		cut.resize(cut.size() - 5);
		write("CUT.ABM", cut);
		_resources.reset(new ResourceManager());
	}
	void TearDown() override {
		_resources.reset();
		HostFixture::TearDown();
	}

	static Common::String numberedPath(uint32 count, uint32 w, uint32 h) {
		return Common::String::format("ANIM%ux%ux%u.ABM", count, w, h);
	}
	void write(const char *path, const Bytes &bytes) {
		ASSERT_TRUE(host().writeGameFile(path, bytes.data(), bytes.size()));
	}
	// An entity with a numbered animation of `count` frames (frame i has colour i + 1).
	void loadNumbered(Entity &e, uint32 count, uint32 w = 4, uint32 h = 4) {
		ASSERT_TRUE(e.loadAbmResource(*_resources, numberedPath(count, w, h)));
	}

	Common::ScopedPtr<ResourceManager> _resources;
};

TEST_F(RoomEntityTest, ClockAdvancesInWholeTimerTicks) {
	const struct {
		uint32 millis;
		uint32 ticks;
	} cases[] = {
		{ 0, 0 }, { 54, 0 }, { 55, 5 }, { 109, 5 }, { 110, 10 }, { 164, 10 }, { 165, 16 }, { 220, 21 },
		{ 274, 21 }, { 275, 27 }, { 988, 93 }, { 989, 98 }, { 1044, 104 }, { 0xFFFFFFFFu, 429496726 }
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.ticks, runtimeClockTicksFromMillis(c.millis)) << c.millis << " ms";

	// The game clock reads the host's millisecond clock.
	host().advanceTime(1000);
	EXPECT_EQ(runtimeClockTicksFromMillis((uint64)host().system().clockStart() + host().millis()), getRuntimeClockTicks());
}

// The host's millisecond clock wraps past 2^32 after 49.7 days of a machine's uptime: the game
// clock goes on by the time passed, so that animations, timers and status texts run on.
TEST_F(RoomEntityTest, ClockGoesOnAcrossTheHostClocksWrap) {
	host().system().setClockStart(0u - 1000);
	const uint32 start = getRuntimeClockTicks();
	for (uint32 ms : { 999u, 1001u, 2000u, 61000u }) {
		// In frames of at most 100 ms, as the game reads its clock.
		while (host().millis() < ms) {
			host().advanceTime(MIN<uint32>(100, ms - host().millis()));
			getRuntimeClockTicks();
		}
		const uint32 passed = getRuntimeClockTicks() - start;
		// Whole timer ticks of 54.9 ms, in hundredths of a second.
		EXPECT_GE(passed, ms / 10 - 6) << ms << " ms";
		EXPECT_LE(passed, ms / 10 + 6) << ms << " ms";
	}
}

// The program held up between two frames (the machine suspended and woken, a debugger, a slow
// disk): the game clock counts the leap as one second, so that what it times goes on where it
// was at the wake; the slow frames of a slow machine count in full, and across the wrap too.
TEST(QuorvaineGameClock, CountsAStallAsASecond) {
	const struct {
		const char *what;
		uint32 clockStart;
		uint32 step;  // the clock's leap between two readings
		uint32 steps;
		uint32 passed; // the game's milliseconds that pass
	} cases[] = {
		{ "frames of 300 ms", 0, 300, 10, 3000 },
		{ "a stall of a second", 0, 1000, 1, 1000 },
		{ "a stall of a minute", 0, 60000, 1, 1000 },
		{ "a stall of an hour", 0, 3600000, 1, 1000 },
		{ "two stalls of an hour", 0, 3600000, 2, 2000 },
		{ "a stall of an hour across the wrap", 0u - 1000, 3600000, 1, 1000 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		host.system().setClockStart(c.clockStart);
		const uint32 startMillis = getRuntimeMillis();
		const uint32 startTicks = getRuntimeClockTicks();
		for (uint32 i = 0; i < c.steps; i++) {
			host.system().stall(c.step);
			getRuntimeMillis();
		}
		EXPECT_EQ(c.passed, getRuntimeMillis() - startMillis);
		const uint32 ticks = getRuntimeClockTicks() - startTicks;
		EXPECT_GE(ticks, c.passed / 10 - 6);
		EXPECT_LE(ticks, c.passed / 10 + 6);
	}
}

TEST_F(RoomEntityTest, FrameStepping) {
	struct Case {
		const char *what;
		int classId;
		int first, last;
		bool looping, pingPong, backwards;
		int start;
		int frames[8]; // the current frame after each tick
		bool enabledAtEnd;
	};
	const Case cases[] = {
		{ "ping-pong shows each end twice", 0, 3, 5, true, true, false, 3, { 4, 5, 5, 4, 3, 3, 4, 5 }, true },
		{ "looping wraps to the first frame", 0, 0, 2, true, false, false, 0, { 1, 2, 0, 1, 2, 0, 1, 2 }, true },
		{ "looping backwards wraps to the last", 0, 0, 3, true, false, true, 3, { 2, 1, 0, 3, 2, 1, 0, 3 }, true },
		{ "a scene animation stops on its last frame", 1, 0, 2, false, false, false, 0, { 1, 2, 2, 2, 2, 2, 2, 2 }, false },
		{ "an object keeps running on its last frame", 0, 0, 2, false, false, false, 0, { 1, 2, 2, 2, 2, 2, 2, 2 }, true },
		{ "a backwards scene animation stops on its first", 1, 1, 4, false, false, true, 3, { 2, 1, 1, 1, 1, 1, 1, 1 }, false },
	};
	for (const Case &c : cases) {
		Entity e;
		loadNumbered(e, 8);
		e.setClassId(c.classId);
		e.setPingPong(c.pingPong);
		e.setAnimationFrameRange(c.first, c.last, c.looping);
		e.setCurrentFrame(c.start, false);
		e.setPlayBackwards(c.backwards);
		for (int i = 0; i < 8; i++) {
			// Rate 0 steps on every tick call; an object that is stuck on its end still reports a step.
			const bool stepped = e.tickVisualState(100 + i);
			EXPECT_EQ(c.frames[i], e.getCurrentFrame()) << c.what << " tick " << i;
			if (c.classId == 0) {
				EXPECT_TRUE(stepped) << c.what << " tick " << i;
			}
		}
		EXPECT_EQ(c.enabledAtEnd, e.isAnimationEnabled()) << c.what;
		// Once disabled the tick reports nothing.
		if (!c.enabledAtEnd) {
			EXPECT_FALSE(e.tickVisualState(1000)) << c.what;
		}
	}
}

TEST_F(RoomEntityTest, RangesSequencesAndFrameSelection) {
	enum Op { kRange, kSequence, kFrame };
	struct Case {
		const char *what;
		int frameCount;
		Op op;
		int a, b;
		int first, last, current;
		bool enabled;
	};
	const Case cases[] = {
		{ "a reversed range is swapped and the frame moves into it", 8, kRange, 7, 2, 2, 7, 2, true },
		{ "a range is clamped to the animation", 8, kRange, -3, 99, 0, 7, 0, true },
		{ "a one-frame range disables the animation", 8, kRange, 4, 4, 4, 4, 4, false },
		{ "sequence 1 is frames 10 to 19", 25, kSequence, 1, 0, 10, 19, 10, true },
		{ "sequence 3 of a short animation gives its last frame", 25, kSequence, 3, 0, 24, 24, 24, true },
		{ "a frame past the end selects the last", 10, kFrame, 99, 0, 0, 9, 9, true },
		{ "-2 steps forward instead of selecting", 10, kFrame, -2, 0, 0, 9, 1, true },
		{ "-1 steps backward and wraps", 10, kFrame, -1, 0, 0, 9, 9, true },
	};
	for (const Case &c : cases) {
		Entity e;
		loadNumbered(e, c.frameCount);
		if (c.op == kRange)
			e.setAnimationFrameRange(c.a, c.b, true);
		else if (c.op == kSequence)
			e.setAnimationSequence(c.a);
		else
			e.setCurrentFrame(c.a, false);
		EXPECT_EQ(c.first, e.getFirstFrame()) << c.what;
		EXPECT_EQ(c.last, e.getLastFrame()) << c.what;
		EXPECT_EQ(c.current, e.getCurrentFrame()) << c.what;
		EXPECT_EQ(c.enabled, e.isAnimationEnabled()) << c.what;
	}
}

TEST_F(RoomEntityTest, AnimationRateAndEnabling) {
	// A fresh entity is enabled but has nothing to step.
	Entity fresh;
	EXPECT_TRUE(fresh.isAnimationEnabled());
	EXPECT_FALSE(fresh.tickVisualState(0));
	fresh.setAnimationEnabled(true);
	EXPECT_FALSE(fresh.isAnimationEnabled());

	Entity e;
	loadNumbered(e, 4);
	e.setAnimationRate(10); // 100 / 10 = 10 clock units between steps
	EXPECT_EQ(10u, e.getFrameInterval());
	EXPECT_TRUE(e.tickVisualState(200));
	EXPECT_FALSE(e.tickVisualState(205));
	EXPECT_FALSE(e.didAnimationAdvanceLastTick());
	EXPECT_TRUE(e.tickVisualState(210));
	EXPECT_TRUE(e.didAnimationAdvanceLastTick());
	EXPECT_EQ(2, e.getCurrentFrame());
	// A changed rate steps at once on the next tick; setting the same rate again does not.
	e.setAnimationRate(3);
	EXPECT_EQ(33u, e.getFrameInterval());
	EXPECT_TRUE(e.tickVisualState(211));
	e.setAnimationRate(3);
	EXPECT_FALSE(e.tickVisualState(212));
}

TEST_F(RoomEntityTest, DepthScalingResamplesOnlyTheCurrentFrame) {
	Entity e;
	ASSERT_TRUE(e.loadAbmResource(*_resources, "SCALE.ABM"));
	e.setPosition(100, 50, 0.0f);

	e.setDepthScale(0.5f);
	int w = 0, h = 0, ox = 0, oy = 0;
	ASSERT_TRUE(e.getCurrentFrameMetrics(w, h, ox, oy));
	EXPECT_EQ(2, w);
	EXPECT_EQ(1, h);
	EXPECT_EQ(6, ox);  // the horizontal offset is not scaled
	EXPECT_EQ(-3, oy); // -7 * 0.5 truncated
	EXPECT_EQ(2, e.getBoundsWidth());
	EXPECT_EQ(Common::Point(106, 47), e.getDrawOrigin());
	// Source columns 0 and 2 of row 0.
	EXPECT_EQ(1, e.getFrame(0).bitmap.pixels[0]);
	EXPECT_EQ(3, e.getFrame(0).bitmap.pixels[1]);
	// The other frame is untouched until it becomes current.
	EXPECT_EQ(4u, e.getFrame(1).bitmap.width);
	e.setCurrentFrame(1, false);
	EXPECT_EQ(2u, e.getFrame(1).bitmap.width);
	EXPECT_EQ(4u, e.getSourceFrames()[1].bitmap.width);

	e.setDepthScale(0.0f); // every side becomes 1 pixel
	ASSERT_TRUE(e.getCurrentFrameMetrics(w, h, ox, oy));
	EXPECT_EQ(1, w);
	EXPECT_EQ(1, h);
	e.setDepthScale(-2.0f); // invalid: back to full size
	EXPECT_FLOAT_EQ(1.0f, e.getDepthScale());
	ASSERT_TRUE(e.getCurrentFrameMetrics(w, h, ox, oy));
	EXPECT_EQ(4, w);
	EXPECT_EQ(-7, oy);

	// With the centre anchor the screen base follows the scaled bounds.
	Entity centred;
	loadNumbered(centred, 1, 40, 100);
	centred.setAnchorMode(kEntityAnchorCenter);
	centred.setPosition(300, 200, 0.0f);
	EXPECT_EQ(280, centred.getScreenBaseX());
	centred.setDepthScale(0.5f);
	EXPECT_EQ(290, centred.getScreenBaseX());
	EXPECT_EQ(175, centred.getScreenBaseY());
}

TEST_F(RoomEntityTest, DepthScalesAndTheFramesTheyMakeAreBounded) {
	Entity e;
	ASSERT_TRUE(e.loadAbmResource(*_resources, "SCALE.ABM"));
	int w = 0, h = 0, ox = 0, oy = 0;
	const float scales[] = { 5001.0f, 1.0e30f, INFINITY };
	for (float scale : scales) {
		e.setDepthScale(1.0f);
		e.setDepthScale(scale); // four times at most
		ASSERT_TRUE(e.getCurrentFrameMetrics(w, h, ox, oy)) << scale;
		EXPECT_EQ(16, w) << scale;
		EXPECT_EQ(8, h) << scale;
		EXPECT_EQ(-28, oy) << scale;
		EXPECT_EQ(16u * 8u, e.getFrame(0).bitmap.pixels.size()) << scale;
	}
	// A frame that would pass four screens' worth of pixels keeps its own size.
	Entity big;
	loadNumbered(big, 1, 700, 600);
	big.setDepthScale(4.0f);
	ASSERT_TRUE(big.getCurrentFrameMetrics(w, h, ox, oy));
	EXPECT_EQ(700, w);
	EXPECT_EQ(600, h);
	big.setDepthScale(2.0f);
	ASSERT_TRUE(big.getCurrentFrameMetrics(w, h, ox, oy));
	EXPECT_EQ(1400, w);
	EXPECT_EQ(1200, h);
}

TEST_F(RoomEntityTest, PointHits) {
	struct Case {
		const char *what;
		int classId;
		bool bitmap; // false: a 4 x 4 hotspot
		EntityHitTestMode mode;
		bool visible;
		Common::Point p;
		bool hit;
	};
	const Case cases[] = {
		{ "opaque pixel", 0, true, kEntityHitOpaquePixel, true, Common::Point(12, 22), true },
		{ "transparent pixel", 0, true, kEntityHitOpaquePixel, true, Common::Point(11, 21), false },
		{ "transparent pixel in rectangle mode", 0, true, kEntityHitRectangle, true, Common::Point(11, 21), true },
		{ "right edge is outside", 0, true, kEntityHitRectangle, true, Common::Point(14, 21), false },
		{ "mode none", 0, true, kEntityHitNone, true, Common::Point(12, 22), false },
		{ "hidden", 0, true, kEntityHitOpaquePixel, false, Common::Point(12, 22), false },
		{ "backdrop anywhere", 3, true, kEntityHitNone, true, Common::Point(600, 400), true },
		{ "hidden backdrop", 3, true, kEntityHitNone, false, Common::Point(600, 400), false },
		{ "passive hotspot never", 22, false, kEntityHitRectangle, true, Common::Point(11, 21), false },
		{ "interactive hotspot by rectangle", 21, true, kEntityHitOpaquePixel, true, Common::Point(11, 21), true },
		{ "region by rectangle", 25, true, kEntityHitOpaquePixel, true, Common::Point(11, 21), true },
		{ "class 24 by rectangle", 24, true, kEntityHitOpaquePixel, true, Common::Point(11, 21), true },
		{ "frameless hotspot", 0, false, kEntityHitRectangle, true, Common::Point(13, 23), true },
	};
	for (const Case &c : cases) {
		Entity e;
		e.setPosition(10, 20, 0.0f);
		if (c.bitmap)
			ASSERT_TRUE(e.loadBitmapResource(*_resources, "HOLE.BM"));
		else
			e.configureHotspotBounds(4, 4);
		e.setClassId(c.classId);
		e.setHitTestMode(c.mode);
		e.setVisible(c.visible);
		EXPECT_EQ(c.hit, e.hitTest(c.p)) << c.what;
	}

	// A 0 x 0 hotspot still covers one pixel.
	Entity tiny;
	tiny.setPosition(5, 6, 0.0f);
	tiny.configureHotspotBounds(0, 0);
	EXPECT_EQ(Common::Rect(5, 6, 6, 7), tiny.getFrameRect());
	EXPECT_TRUE(tiny.hitTest(Common::Point(5, 6)));
	EXPECT_FALSE(tiny.isDrawable());
}

// A frame whose offsets put it far beyond the screen stays there, wherever the entity stands
// or a character is placed: it is neither drawn nor hit on the screen.
TEST_F(RoomEntityTest, FramesOffsetFarBeyondTheScreenStayOffIt) {
	const Common::Rect screen(0, 0, 640, 480);
	for (uint i = 0; i < 6; i++) {
		const Common::String path = Common::String::format("FAR%u.ABM", i);
		Entity placed;
		ASSERT_TRUE(placed.loadAbmResource(*_resources, path)) << path.c_str();
		placed.setHitTestMode(kEntityHitRectangle);
		placed.setPosition(100, 50, 0.0f);
		EXPECT_FALSE(placed.getFrameRect().intersects(screen)) << path.c_str();
		EXPECT_FALSE(placed.hitTest(Common::Point(110, 50))) << path.c_str();
		EXPECT_FALSE(placed.hitTest(Common::Point(100, 40))) << path.c_str();

		// Placement stands the frame's bottom centre on the character's position, or, where
		// the offset cannot be undone in a screen coordinate, leaves it off the screen.
		Entity npc;
		ASSERT_TRUE(npc.loadAbmResource(*_resources, path)) << path.c_str();
		NpcRecord record;
		record.x = 100;
		record.y = 300;
		record.z = 50;
		ASSERT_TRUE(SceneEntities::applyRoomNpcPlacement(npc, record)) << path.c_str();
		const Common::Rect rect = npc.getFrameRect();
		EXPECT_TRUE(rect == Common::Rect(98, 296, 102, 300) || !rect.intersects(screen))
		    << path.c_str() << " (" << rect.left << "," << rect.top << ")";
	}
}

TEST_F(RoomEntityTest, EntityAndPictureOverlap) {
	struct Side {
		int classId;
		const char *bitmap; // null: a 4 x 4 hotspot
		int x, y;
		float z, extent;
	};
	struct Case {
		const char *what;
		Side a, b;
		bool overlap;
	};
	const Case cases[] = {
		{ "opaque pixels meet", { 0, "FULL.BM", 0, 0, 10, 0 }, { 0, "FULL.BM", 2, 2, 10, 0 }, true },
		{ "only transparent pixels meet", { 0, "FULL.BM", 0, 0, 10, 0 }, { 0, "HALF.BM", 2, 0, 10, 0 }, false },
		{ "rectangles only touch", { 0, "FULL.BM", 0, 0, 10, 0 }, { 0, "FULL.BM", 4, 0, 10, 0 }, false },
		{ "depth spans apart", { 0, "FULL.BM", 0, 0, 10, 3 }, { 0, "FULL.BM", 0, 0, 14, 0 }, false },
		{ "depth spans meet", { 0, "FULL.BM", 0, 0, 10, 4 }, { 0, "FULL.BM", 0, 0, 14, 0 }, true },
		{ "a passive hotspot overlaps whatever the pixels", { 22, nullptr, 0, 0, 10, 0 }, { 0, "HALF.BM", 0, 0, 10, 0 }, true },
		{ "interactive hotspots are excluded", { 21, nullptr, 0, 0, 10, 0 }, { 0, "FULL.BM", 0, 0, 10, 0 }, false },
		{ "backdrops are excluded", { 3, "FULL.BM", 0, 0, 10, 0 }, { 0, "FULL.BM", 0, 0, 10, 0 }, false },
		{ "regions are excluded", { 25, nullptr, 0, 0, 10, 0 }, { 22, nullptr, 0, 0, 10, 0 }, false },
	};
	for (const Case &c : cases) {
		Entity e[2];
		const Side *sides[2] = { &c.a, &c.b };
		for (int i = 0; i < 2; i++) {
			e[i].setPosition(sides[i]->x, sides[i]->y, sides[i]->z);
			if (sides[i]->bitmap)
				ASSERT_TRUE(e[i].loadBitmapResource(*_resources, sides[i]->bitmap));
			else
				e[i].configureHotspotBounds(4, 4);
			e[i].setClassId(sides[i]->classId);
			e[i].setZExtent(sides[i]->extent);
		}
		EXPECT_EQ(c.overlap, e[0].overlapsEntity(e[1])) << c.what;
		EXPECT_EQ(c.overlap, e[1].overlapsEntity(e[0])) << c.what;
	}
	Entity self;
	ASSERT_TRUE(self.loadBitmapResource(*_resources, "FULL.BM"));
	EXPECT_FALSE(self.overlapsEntity(self));

	// A dragged 2 x 1 picture over the half-transparent bitmap at (0, 0).
	IndexedBitmap picture;
	picture.width = 2;
	picture.height = 1;
	picture.pixels = { 5, 5 };
	Entity target;
	ASSERT_TRUE(target.loadBitmapResource(*_resources, "HALF.BM"));
	const struct {
		const char *what;
		Common::Point at;
		bool precise, overlap;
	} drags[] = {
		{ "over transparent pixels, rough", Common::Point(0, 0), false, true },
		{ "over transparent pixels, precise", Common::Point(0, 0), true, false },
		{ "over opaque pixels, precise", Common::Point(2, 1), true, true },
		{ "touching the right edge counts", Common::Point(4, 0), false, true },
		{ "beyond the right edge", Common::Point(5, 0), false, false },
	};
	for (const auto &d : drags)
		EXPECT_EQ(d.overlap, target.overlapsBitmap(picture, d.at, d.precise)) << d.what;
	target.setVisible(false);
	EXPECT_FALSE(target.overlapsBitmap(picture, Common::Point(2, 1), false));
}

TEST_F(RoomEntityTest, DrawingAndTransparencyProbe) {
	initGraphics(640, 480);
	Entity e;
	ASSERT_TRUE(e.loadAbmResource(*_resources, "DRAW.ABM"));
	e.setPosition(10, 10, 0.0f);
	Graphics::Screen screen;
	screen.clear(50);
	e.draw(screen);
	EXPECT_EQ(50u, screen.getPixel(13, 9)); // transparent pixel
	EXPECT_EQ(4u, screen.getPixel(14, 9));
	EXPECT_EQ(4u, screen.getPixel(13, 10));

	unsigned long pixels = 9, transparent = 9, keyed = 9;
	EXPECT_TRUE(e.measureCurrentFrameTransparency(pixels, transparent, keyed));
	EXPECT_EQ(4ul, pixels);
	EXPECT_EQ(1ul, transparent);
	EXPECT_EQ(1ul, keyed);

	// Hidden and frameless entities draw nothing.
	screen.clear(50);
	e.setVisible(false);
	e.draw(screen);
	EXPECT_EQ(50u, screen.getPixel(14, 9));
	Entity hotspot;
	hotspot.configureHotspotBounds(4, 4);
	hotspot.draw(screen);
	EXPECT_FALSE(hotspot.measureCurrentFrameTransparency(pixels, transparent, keyed));
	EXPECT_EQ(0ul, pixels);
}

TEST_F(RoomEntityTest, LoadingFailuresWarnAndKeepTheEntity) {
	const struct {
		const char *path;
		bool abm;
		const char *warning;
	} cases[] = {
		{ "MISSING.BM", false, "Quorvaine: unable to load runtime entity bitmap 'MISSING.BM'" },
		{ "SHORT.BM", false, "Quorvaine: unable to load runtime entity bitmap 'SHORT.BM'" },
		{ "BADPIX.BM", false, "Quorvaine: invalid runtime bitmap 'BADPIX.BM'" },
		{ "MISSING.ABM", true, "Quorvaine: unable to load runtime entity animation 'MISSING.ABM'" },
		{ "SHORT.ABM", true, "Quorvaine: unable to load runtime entity animation 'SHORT.ABM'" },
		{ "CUT.ABM", true, "Quorvaine: unable to decode runtime entity animation 'CUT.ABM'" },
	};
	for (const auto &c : cases) {
		Entity e;
		ASSERT_TRUE(e.loadBitmapResource(*_resources, "GOOD.BM"));
		Testing::WarningLog log("Quorvaine:");
		EXPECT_FALSE(c.abm ? e.loadAbmResource(*_resources, c.path) : e.loadBitmapResource(*_resources, c.path)) << c.path;
		ASSERT_EQ(1u, log.messages.size()) << c.path;
		EXPECT_EQ(c.warning, log.messages[0]) << c.path;
		EXPECT_EQ("GOOD.BM", e.getResourcePath()) << c.path;
		EXPECT_EQ(1, e.getFrameCount()) << c.path;
		EXPECT_EQ(3, e.getBoundsWidth()) << c.path;
	}

	// A loaded bitmap is one still frame tested by its pixels; loading leaves the placement.
	Entity e;
	e.setPosition(7, 8, 2.0f);
	e.setAnimationRate(5);
	ASSERT_TRUE(e.loadBitmapResource(*_resources, "GOOD.BM"));
	EXPECT_EQ(0, e.getCurrentFrame());
	EXPECT_FALSE(e.isAnimationEnabled());
	EXPECT_EQ(kEntityHitOpaquePixel, e.getHitTestMode());
	EXPECT_EQ(7, e.getX());
	EXPECT_EQ(5, e.getAnimationRate());
}

TEST_F(RoomEntityTest, CountdownTimers) {
	enum Op { kTick, kPause, kResume };
	struct Step {
		Op op;
		uint32 at; // clock units after the start
		int current;
		uint32 expired; // expiries so far
		bool enabled;
	};
	struct Case {
		const char *what;
		int initial, current;
		bool looping;
		Step steps[5];
		uint32 stepCount;
	};
	const Case cases[] = {
		{ "starts from the initial value and rounds seconds up", 10, 0, false,
		  { { kTick, 799, 3, 0, true }, { kTick, 999, 1, 0, true }, { kTick, 1000, 0, 1, false }, { kTick, 2000, 0, 1, false } }, 4 },
		{ "starts from the current value and restarts from the initial", 10, 4, true,
		  { { kTick, 399, 1, 0, true }, { kTick, 400, 10, 1, true }, { kTick, 1399, 1, 1, true }, { kTick, 1400, 10, 2, true } }, 4 },
		{ "a looping zero timer expires on every tick", 0, 0, true,
		  { { kTick, 0, 0, 1, true }, { kTick, 0, 0, 2, true }, { kTick, 5, 0, 3, true } }, 3 },
		{ "a pause keeps the time left", 10, 0, false,
		  { { kPause, 550, 5, 0, true }, { kTick, 1000, 5, 0, true }, { kResume, 6550, 5, 0, true },
		    { kTick, 6999, 1, 0, true }, { kTick, 7000, 0, 1, false } }, 5 },
	};
	for (const Case &c : cases) {
		Entity t;
		t.setName("CLOCK");
		t.setClassId(kEntityClassTimer);
		t.configureTimerCountdown(c.initial, c.current, true, c.looping, false);
		EXPECT_FALSE(t.isVisible()) << c.what;
		EXPECT_FALSE(t.isDrawable()) << c.what;
		const uint32 start = t.getTimerStartTick();
		Common::Array<Common::String> expired;
		for (uint32 i = 0; i < c.stepCount; i++) {
			const Step &s = c.steps[i];
			if (s.op == kTick)
				t.tickTimerState(start + s.at, expired);
			else if (s.op == kPause)
				t.pauseTimerCountdown(start + s.at);
			else
				t.resumeTimerCountdown(start + s.at);
			EXPECT_EQ(s.current, t.getTimerCurrentValue()) << c.what << " step " << i;
			EXPECT_EQ(s.expired, expired.size()) << c.what << " step " << i;
			EXPECT_EQ(s.enabled, t.isTimerEnabled()) << c.what << " step " << i;
		}
		for (uint32 i = 0; i < expired.size(); i++)
			EXPECT_EQ("CLOCK", expired[i]) << c.what;
	}

	// Disabling keeps the last measured seconds, and enabling again continues from them.
	Entity t;
	t.setClassId(kEntityClassTimer);
	t.configureTimerCountdown(10, 0, true, false, true);
	Common::Array<Common::String> expired;
	t.tickTimerState(t.getTimerStartTick() + 650, expired);
	t.setTimerEnabled(false);
	EXPECT_EQ(4, t.getTimerCurrentValue());
	EXPECT_EQ(0u, t.getTimerDeadlineTick());
	t.setTimerEnabled(true);
	EXPECT_EQ(t.getTimerStartTick() + 400, t.getTimerDeadlineTick());
	EXPECT_TRUE(t.isTimerGlobal());

	// The timer operations leave an entity of another class alone.
	Entity other;
	other.setClassId(kEntityClassObject);
	other.configureTimerCountdown(0, 0, true, true, false);
	other.tickTimerState(1000, expired);
	EXPECT_FALSE(other.isTimerEnabled());
	EXPECT_EQ(0u, other.getTimerDeadlineTick());
	EXPECT_EQ(0u, expired.size());
}

} // namespace
