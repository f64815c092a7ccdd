/*
 * Checks how the engine's screen palette is derived from its scene palette by fades and alarm
 * pulses, and what stops or restarts them. The fixture writes a small game, starts an engine on it
 * and sets the scene palette, so a test begins with both palettes filled. startPaletteTask takes a
 * code and three values: some codes start a task in _paletteTasks, others stop one. Updates then
 * count _frameTicks against a task's countdown and change _screenPalette when a step is due.
 */
#include <gtest/gtest.h>

#include "engines/util.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/resource_writers.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// The scene palette of the tests: colour i is (i, 100, 200 - i / 2); 240 to 255 are (7, 7, 7).
Bytes scenePalette() {
	Bytes p;
	for (int i = 0; i < 256; i++) {
		p.push_back(i < 240 ? (byte)i : 7);
		p.push_back(i < 240 ? 100 : 7);
		p.push_back(i < 240 ? (byte)(200 - i / 2) : 7);
	}
	return p;
}

class TormvalePalette : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		// The files must exist before the engine starts. A failed assertion here also keeps the
		// test body from running.
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E',
		                              { { "SA02", 0, scenePalette() }, { "SA02", 1, pictureBytes(2, 2, { 1, 2, 3, 4 }) } }));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
		engine->setPalette("SA02", 0);
		// The interface colours on the screen stand apart from the scene's.
		for (int i = 240; i < 256; i++)
			engine->_screenPalette[3 * i] = 33;
		// One update counts as one tick, so the fade tests can count updates as ticks.
		engine->_frameTicks = 1;
	}
	void TearDown() override {
		// The engine goes before the host that created it.
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	// Colour i of the screen palette as 0xRRGGBB.
	uint32 colour(int i) const {
		const byte *p = engine->_screenPalette + 3 * i;
		return p[0] << 16 | p[1] << 8 | p[2];
	}
	// Declared before the engine so that it is destroyed after it.
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvalePalette, SettingAPalette) {
	TormvaleEngine &e = *engine;
	EXPECT_TRUE(e._scenePaletteSet);
	EXPECT_TRUE(e._screenPaletteSet);
	EXPECT_TRUE(e._paletteChanged);
	EXPECT_EQ(0x0A64C3u, colour(10)); // (10, 100, 195)
	EXPECT_EQ(0, memcmp(e._scenePalette, scenePalette().data(), 768));
	// The palette resource is given back.
	EXPECT_EQ(0, e._res->getRefCount(e._res->find("SA02", 0, 6)));
}

// The expected values fit (source * (256 - amount) + target * amount) / 256 in mode 0: at 128, red
// is 100 * 128 / 256 = 50 and green 255 * 128 / 256 = 127. Full strength is 255, not 256, so a
// target of 255 ends at 254. Mode 1 runs the other way, with 255 giving the source unchanged.
TEST_F(TormvalePalette, FadeArithmetic) {
	TormvaleEngine &e = *engine;
	byte source[768] = {};
	source[0] = 100;
	source[1] = 0;
	source[2] = 200;
	const struct {
		int16 mode, r, g, b, amount;
		byte red, green, blue;
	} cases[] = {
		{ 0, 0, 0, 0, 0, 100, 0, 200 },
		{ 0, 0, 255, 0, 128, 50, 127, 100 },
		{ 0, 0, 255, 255, 255, 0, 254, 254 },
		{ 1, 0, 255, 255, 255, 100, 0, 200 },
		{ 1, 0, 255, 255, 0, 0, 254, 254 },
	};
	for (const auto &c : cases) {
		e.fadeInOutColor(source, c.mode, c.r, c.g, c.b, c.amount);
		EXPECT_EQ(c.red, e._screenPalette[0]) << c.mode << " " << c.amount;
		EXPECT_EQ(c.green, e._screenPalette[1]) << c.mode << " " << c.amount;
		EXPECT_EQ(c.blue, e._screenPalette[2]) << c.mode << " " << c.amount;
	}
	// Still the fixture's red: a fade leaves the interface colours alone.
	EXPECT_EQ(33, e._screenPalette[3 * 240]);
	EXPECT_EQ(33, e._screenPalette[3 * 255]);
}

TEST_F(TormvalePalette, FadeInFromBlackOverAHundredTicks) {
	TormvaleEngine &e = *engine;
	e.startPaletteTask(7, 0, 1, 100);
	EXPECT_TRUE(e.isPaletteFadeRunning());
	EXPECT_EQ(0u, colour(10));
	EXPECT_EQ(0u, colour(239));
	int frames = 0;
	while (e.isPaletteFadeRunning() && frames < 1000) {
		e.updatePaletteTasks();
		frames++;
		if (frames == 1) {
			EXPECT_EQ(2, e._fadeLevel);
		}
	}
	// The step is 255 / 100 = 2, so 127 updates reach level 254 and the next is held at 255.
	// Rounding the step down makes the fade outlast its 100 ticks.
	EXPECT_EQ(128, frames);
	EXPECT_EQ(255, e._fadeLevel);
	EXPECT_EQ(0x0A64C3u, colour(10));
	for (int i = 240; i < 256; i++)
		EXPECT_EQ(0x210707u, colour(i)) << i;
	// The scripts' wait for input ends only after the fade.
	e._mouseButtons = 1;
	EXPECT_TRUE(e.waitForInput());
}

// Up to 255 ticks the step is 255 / duration on every tick; beyond that the step stays 1 and the
// wait grows, as in 1000 / 255 = 3 ticks.
TEST_F(TormvalePalette, FadeSteps) {
	TormvaleEngine &e = *engine;
	const struct {
		int16 duration;
		int16 step, ticksPerStep;
	} cases[] = { { 100, 2, 1 }, { 128, 1, 1 }, { 85, 3, 1 }, { 255, 1, 1 }, { 256, 1, 1 }, { 1000, 1, 3 }, { 1, 255, 1 } };
	for (const auto &c : cases) {
		e.startPaletteTask(7, 0, 1, c.duration);
		EXPECT_EQ(c.step, e._paletteTasks[3].value3) << c.duration;
		EXPECT_EQ(c.ticksPerStep, e._fadeTicksPerStep) << c.duration;
		EXPECT_EQ(c.ticksPerStep, e._paletteTasks[3].countdown) << c.duration;
	}
}

TEST_F(TormvalePalette, FadeOutToWhiteOverAThousandTicks) {
	TormvaleEngine &e = *engine;
	e.startPaletteTask(7, -1, -256, 1000);
	e._mouseButtons = 1;
	// A held button does not end the wait while the fade runs.
	EXPECT_FALSE(e.waitForInput());
	EXPECT_EQ(0x0A64C3u, colour(10)); // mode 0 starts from the scene's colours
	const int16 levels[] = { 0, 0, 1, 1, 1, 2 };
	for (int16 level : levels) {
		e.updatePaletteTasks();
		EXPECT_EQ(level, e._fadeLevel);
	}
	// Stopped half-way, the fade shows its last picture at once.
	initGraphics(640, 480);
	// No update follows, so code 9 itself must bring the last picture to the host's palette.
	e.startPaletteTask(9, 0, 0, 0);
	EXPECT_FALSE(e.isPaletteFadeRunning());
	EXPECT_EQ(0xFEFEFEu, colour(10));
	const Common::Array<byte> shown = host().palette();
	EXPECT_EQ(254, shown[30]);
}

TEST_F(TormvalePalette, AlarmPulses) {
	TormvaleEngine &e = *engine;
	e._frameTicks = 5;
	e.startPaletteTask(3, 1, 2, 20);
	// The strength climbs by 15 from 10 to 85, then falls back the same way, without repeating
	// either end.
	const int strengths[] = { 10, 25, 40, 55, 70, 85, 70, 55, 40, 25, 10, 25 };
	for (int strength : strengths) {
		// At 5 ticks an update, the period of 20 ticks is due on the fourth update; the three
		// before it must leave the palette untouched.
		for (int i = 0; i < 3; i++) {
			e._paletteChanged = false;
			e.updatePaletteTasks();
			EXPECT_FALSE(e._paletteChanged);
		}
		e.updatePaletteTasks();
		EXPECT_TRUE(e._paletteChanged);
		EXPECT_EQ(100 - strength, e._screenPalette[3 * 10 + 1]) << strength;
		EXPECT_EQ(10, e._screenPalette[3 * 10]);
	}
	EXPECT_EQ(0x0064C8u, colour(0)); // colour 0 keeps the scene's
	// Stopping the alarm does not bring back the scene's colours: colour 10 stays as the last
	// pulse left it.
	e.startPaletteTask(4, 0, 0, 0);
	const uint32 last = colour(10);
	e.updatePaletteTasks();
	EXPECT_EQ(last, colour(10));
}

TEST_F(TormvalePalette, TasksAroundSceneChanges) {
	TormvaleEngine &e = *engine;
	e.startPaletteTask(5, 0, 0, 0);
	e.startPaletteTask(6, 0, 0, 0);
	for (const PaletteTask &t : e._paletteTasks)
		EXPECT_FALSE(t.active);

	e.startPaletteTask(3, 0, 0, 20);
	e.startPaletteTask(7, 0, 1, 100);
	e.updatePaletteTasks();
	// Both kinds of task are stopped, the alarm in slot 1 and the fade in slot 3.
	e.restorePaletteTasks();
	EXPECT_FALSE(e._paletteTasks[1].active);
	EXPECT_FALSE(e._paletteTasks[3].active);
	EXPECT_EQ(0x0A64C3u, colour(10)); // the fade's last picture

	// After a load the fade starts again from its first picture, its step taken as the duration.
	e._paletteTasks[3].active = true;
	e.restartPaletteTasks();
	EXPECT_EQ(0u, colour(10));
	EXPECT_EQ(127, e._paletteTasks[3].value3); // 255 / 2
	e.clearPaletteTasks();
	EXPECT_FALSE(e._paletteTasks[3].active);
	EXPECT_EQ(-1, e._paletteTasks[3].reserved);

	e.setBackground("SA02", 1, 0);
	// Code 10 leaves no background resource index, even straight after setBackground.
	e.startPaletteTask(10, 0, 0, 0);
	EXPECT_EQ(-1, e._backgroundResourceIndex);
}
