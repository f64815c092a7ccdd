#include <gtest/gtest.h>

#include "fixtures/room_logic.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// The animated rooms of the town, each animation frame in a colour of its own: frame i of a
// room's animation has colour base + i.
class FrellingtonTownAnimations : public RoomLogicTest {
protected:
	void SetUp() override {
		RoomLogicTest::SetUp();
		writeRoom(6, framed(RoomPictures().blank({ "house" }), "sitdog", 3, 150));
		writeRoom(8, framed(RoomPictures().blank({ "opendoor" }), "fount", 9, 160));
		writeRoom(9, framed(RoomPictures().solid("man", 75).blank({ "display", "entry", "counter" }), "sign", 3, 170));
		// The water covers the place where the kit stands.
		writeRoom(11, framed(RoomPictures().solid("plonkit", 86).blank({ "bag" }), "water", 4, 180, 100, 50));
		writeRoom(18, framed(RoomPictures().blank({ "pizza" }), "machine", 9, 190));
		RoomPictures street;
		street.solid("sky", 140, 320, 150).solid("clouds", 141).solid("bldg", 142).solid("tolby0", 143).solid("tolby1", 144);
		street.blank({ "trees", "car" });
		writeRoom(7, street);
	}
	static RoomPictures framed(RoomPictures pictures, const char *prefix, int count, byte base, int width = 4, int height = 4) {
		for (int i = 0; i < count; i++)
			pictures.solid(Common::String::format("%s%d", prefix, i).c_str(), (byte)(base + i), width, height);
		return pictures;
	}
	// Fires animation timer t as if its counter had reached counter.
	void fire(int t, int counter) {
		for (AnimationTimer &timer : engine->_animationTimers)
			timer._expired = false;
		engine->_animationTimers[t]._expired = true;
		engine->_animationTimers[t]._counter = counter;
		logic().updateRoomAnimations();
	}
};

TEST_F(FrellingtonTownAnimations, EachRoomDrawsTheFrameOfItsTimersCount) {
	const struct {
		int room;
		int counter;
		int x, y;
		byte colour;
	} cases[] = {
		{ 6, 4, 49, 111, 151 },  // the seated dog: three frames
		{ 6, 2, 49, 111, 152 },
		{ 8, 10, 85, 38, 161 },  // the fountain: nine
		{ 8, 8, 85, 38, 168 },
		{ 9, 5, 124, 27, 172 },  // the video store's sign: three
		{ 11, 6, 45, 92, 182 },  // the square's fountain: four
		{ 18, 17, 115, 51, 198 }, // the pizza machine: nine
	};
	for (const auto &c : cases) {
		logic()._r6_flags = logic()._r11_flags = logic()._r13_flags = 0;
		enterRoom(c.room);
		EXPECT_TRUE(engine->_roomAnimationsActive) << c.room;
		fire(0, c.counter);
		EXPECT_EQ(background(c.x, c.y), c.colour) << c.room << " " << c.counter;
	}
	// The fed dog is no longer drawn; the placed kit stays in front of the water.
	logic()._r6_flags = 0x00;
	enterRoom(6);
	logic()._r6_flags = 0x01;
	engine->loadRoomBackground();
	fire(0, 1);
	EXPECT_EQ(background(49, 111), 0);
	logic()._r11_flags = 0x04;
	enterRoom(11);
	fire(0, 1);
	EXPECT_EQ(background(45, 92), 181);
	EXPECT_EQ(background(116, 125), 86);
}

TEST_F(FrellingtonTownAnimations, TheStreetsCloudsDriftAcrossTheirCycleAndTheProtestersAlternate) {
	logic()._merrifestListFlags2 = 0;
	enterRoom(7);
	EXPECT_TRUE(engine->_roomAnimationsActive);
	// The start of the cycle is drawn at random: a counter from 0 to 229.
	EXPECT_GE(engine->_animationTimers[0]._counter, 0);
	EXPECT_LT(engine->_animationTimers[0]._counter, 230);
	const struct {
		int counter;
		int cloudX;
	} clouds[] = { { 135, 10 }, { 136, 11 }, { 365, 10 }, { 229, 104 } };
	for (const auto &c : clouds) {
		fire(0, c.counter);
		// The sky over everything, the clouds over it and the building over them.
		EXPECT_EQ(background(c.cloudX, 14), 141) << c.counter;
		EXPECT_EQ(background(c.cloudX - 1, 14), 140) << c.counter;
		EXPECT_EQ(background(c.cloudX + 4, 14), 140) << c.counter;
		EXPECT_EQ(background(1, 14), 142) << c.counter;
	}
	fire(1, 2);
	EXPECT_EQ(background(197, 68), 143);
	fire(1, 3);
	EXPECT_EQ(background(197, 68), 144);
}

// The room animations go on across the wrap of the game's clock: a timer due just before the
// wrap fires just after it (not 49 days later), and one due after the wrap waits for its time.
// Every wait on that clock (the buzz window of the quiz show, the pace of a screen effect's
// blocks) takes what is left of it the same way.
TEST_F(FrellingtonTownAnimations, TimersGoOnAcrossTheWrapOfTheClock) {
	host->advanceTime(40);  // off 0, which marks a timer that fires at the next update
	// With the clock started at 0 (the tests' own start) the first due time is before the wrap.
	const uint32 now = engine->getUnpausedMillis();
	const struct {
		const char *what;
		uint32 due;
		bool fires;
		uint32 left;
	} cases[] = {
		{ "due before the wrap", now - 1000, true, 0 },
		{ "due now", now, true, 0 },
		{ "due after the wrap", now + 300, false, 300 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(engine->millisUntil(c.due), c.left);
		engine->setAnimationTimer(2, 500, 7);
		engine->_animationTimers[2]._nextUpdateTicks = c.due;
		engine->updateAnimationTimers();
		EXPECT_EQ(engine->isAnimationTimerExpired(2), c.fires);
		EXPECT_EQ(engine->getAnimationTimerCounter(2), c.fires ? 8 : 7);
	}
}

} // End of anonymous namespace
