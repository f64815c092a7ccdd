#include "backends/backends.h"
#include "backends/graphics-init.h"
#include "backends/headless/headless-system.h"
#include "common/events.h"
#include "common/timer-default.h"
#include "common/textconsole.h"
#include "graphics/conversion.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"
#include "gui/message.h"
#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "image/png.h"
#include "testing/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using Backends::HeadlessSystem;
using Backends::RGBFrame;

namespace {

// A headless system installed as g_system for the length of a test.
class HeadlessTest : public ::testing::Test {
protected:
	void SetUp() override {
		_sys = Backends::createHeadlessSystem();
		Backends::installSystem(_sys);
	}
	void TearDown() override { Backends::uninstallSystem(true); }

	// Palette entry i = (i, 255 - i, i / 2), so every index shows a different colour.
	void setRampPalette() {
		byte pal[256 * 3];
		for (int i = 0; i < 256; ++i) {
			pal[i * 3] = (byte)i;
			pal[i * 3 + 1] = (byte)(255 - i);
			pal[i * 3 + 2] = (byte)(i / 2);
		}
		_sys->getPaletteManager()->setPalette(pal, 0, 256);
	}
	static uint32 ramp(int i) { return ((uint32)i << 16) | ((uint32)(255 - i) << 8) | (uint32)(i / 2); }

	HeadlessSystem *_sys = nullptr;
};

TEST_F(HeadlessTest, ClockMovesOnlyWhenWaiting) {
	EXPECT_EQ(0u, g_system->getMillis());
	g_system->updateScreen();
	EXPECT_EQ(0u, g_system->getMillis()) << "presenting a frame must not cost time";
	g_system->delayMillis(16);
	EXPECT_EQ(16u, g_system->getMillis());
	_sys->advanceTime(1000);
	EXPECT_EQ(1016u, g_system->getMillis());
	g_system->delayMillis(0);
	EXPECT_EQ(1016u, g_system->getMillis());

	// The date starts at 2000-01-01 00:00:00 (a Saturday) and follows the clock's whole seconds.
	struct Case {
		int64 base;
		uint32 advance;
		int year, mon, mday, hour, min, sec, wday;
	} cases[] = {
		{ -1, 61984, 100, 0, 1, 0, 1, 1, 6 },
		// 2024-02-29 23:59:59 UTC, a Thursday; one second later it is Friday, 1 March.
		{ 1709251199, 999, 124, 1, 29, 23, 59, 59, 4 },
		{ 1709251199, 1000, 124, 2, 1, 0, 0, 0, 5 },
		// Past the 2^31 seconds a 32-bit time holds: 2038-01-19 03:14:08, a Tuesday; 2040-01-01,
		// a Sunday; 2100-03-01, a Monday after a 28-day February.
		{ 2147483647, 1000, 138, 0, 19, 3, 14, 8, 2 },
		{ 2208988800, 0, 140, 0, 1, 0, 0, 0, 0 },
		{ 4107542400, 0, 200, 2, 1, 0, 0, 0, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.base << " + " << c.advance);
		HeadlessSystem sys;
		if (c.base >= 0)
			sys.setDateBase(c.base);
		sys.advanceTime(c.advance);
		TimeDate td;
		sys.getTimeAndDate(td);
		EXPECT_EQ(c.year, td.tm_year);
		EXPECT_EQ(c.mon, td.tm_mon);
		EXPECT_EQ(c.mday, td.tm_mday);
		EXPECT_EQ(c.hour, td.tm_hour);
		EXPECT_EQ(c.min, td.tm_min);
		EXPECT_EQ(c.sec, td.tm_sec);
		EXPECT_EQ(c.wday, td.tm_wday);
	}
}

struct Fired {
	std::vector<uint32> at;
	static void proc(void *refCon) {
		Fired *f = (Fired *)refCon;
		f->at.push_back(g_system->getMillis());
	}
};

TEST_F(HeadlessTest, TimerCallbacksFollowTheFakeClock) {
	Fired tenMs, fortyMs;
	ASSERT_TRUE(g_system->getTimerManager()->installTimerProc(&Fired::proc, 10000, &tenMs, "ten"));
	// A second callback with the same function but a different interval goes through its own slot.
	struct Other {
		static void proc(void *refCon) { Fired::proc(refCon); }
	};
	ASSERT_TRUE(g_system->getTimerManager()->installTimerProc(&Other::proc, 40000, &fortyMs, "forty"));
	g_system->delayMillis(95);
	EXPECT_EQ((std::vector<uint32>{10, 20, 30, 40, 50, 60, 70, 80, 90}), tenMs.at);
	EXPECT_EQ((std::vector<uint32>{40, 80}), fortyMs.at);

	g_system->getTimerManager()->removeTimerProc(&Fired::proc);
	g_system->delayMillis(100);
	EXPECT_EQ(9u, tenMs.at.size()) << "a removed callback must not run again";
	EXPECT_EQ((std::vector<uint32>{40, 80, 120, 160}), fortyMs.at);
}

// A stall: the program stopped as a whole, the clock leaps, the timers wake once at the new
// time and no sound is mixed for it; a scheduled one comes at the first frame past its time, and a
// frame's cost moves the clock on as a wait does.
TEST_F(HeadlessTest, AStallLeapsTheClockAndWakesTheTimersOnceAtItsEnd) {
	Fired tenMs;
	ASSERT_TRUE(g_system->getTimerManager()->installTimerProc(&Fired::proc, 10000, &tenMs, "ten"));
	_sys->setKeepSamples(true);
	g_system->delayMillis(20);
	const size_t samplesBefore = _sys->samples().size();
	EXPECT_EQ((std::vector<uint32>{10, 20}), tenMs.at);
	_sys->stall(5000);
	EXPECT_EQ(5020u, g_system->getMillis());
	ASSERT_GT(tenMs.at.size(), 2u);
	for (size_t i = 2; i < tenMs.at.size(); ++i)
		EXPECT_EQ(5020u, tenMs.at[i]) << "the callbacks made up for run when the timer thread wakes";
	EXPECT_EQ(samplesBefore, _sys->samples().size()) << "no sound is mixed for a stall";
	g_system->delayMillis(10);
	EXPECT_EQ(5030u, tenMs.at.back());
	EXPECT_EQ(samplesBefore + 10 * _sys->outputRate() / 1000 * 2, _sys->samples().size());
	g_system->getTimerManager()->removeTimerProc(&Fired::proc);

	_sys->initSize(8, 8);
	_sys->addStall(1000, 700);
	_sys->updateScreen();
	EXPECT_EQ(5030u, g_system->getMillis()) << "a stall waits for its time of play";
	g_system->delayMillis(1000);
	_sys->updateScreen();
	EXPECT_EQ(6730u, g_system->getMillis());
	_sys->setFrameCost(40);
	_sys->updateScreen();
	_sys->updateScreen();
	EXPECT_EQ(6810u, g_system->getMillis());
}

// A clock started near its 2^32 wrap: getMillis wraps, while the timers, the event script, the
// stop time and the date count from the start as in any other run.
TEST_F(HeadlessTest, ClockStartedNearItsWrapKeepsTheRunsOwnTimes) {
	const uint32 start = 0xFFFFFFFFu - 99; // wraps 100 ms in
	_sys->setClockStart(start);
	EXPECT_EQ(start, g_system->getMillis());
	Fired fired;
	ASSERT_TRUE(g_system->getTimerManager()->installTimerProc(&Fired::proc, 40000, &fired, "forty"));
	_sys->eventScript().addKey(120, Common::KEYCODE_a);
	_sys->setStopMillis(300);

	Common::Event event;
	g_system->delayMillis(119);
	EXPECT_FALSE(g_system->getEventManager()->pollEvent(event)) << "the script's key is due at 120 ms from the start";
	g_system->delayMillis(1);
	ASSERT_TRUE(g_system->getEventManager()->pollEvent(event));
	EXPECT_EQ(Common::EVENT_KEYDOWN, event.type);
	EXPECT_EQ(120u, _sys->elapsedMillis());
	EXPECT_EQ(20u, g_system->getMillis()) << "getMillis wraps past 2^32";
	EXPECT_EQ((std::vector<uint32>{start + 40, start + 80, start + 120}), fired.at)
		<< "timers fall due as often across the wrap";

	g_system->delayMillis(200);
	EXPECT_TRUE(_sys->stopped()) << "the stop time counts from the start";
	TimeDate td;
	g_system->getTimeAndDate(td);
	EXPECT_EQ(100, td.tm_year);
	EXPECT_EQ(0, td.tm_min);
	EXPECT_EQ(0, td.tm_sec) << "the date counts from the start";
}

TEST_F(HeadlessTest, FormatsAreGrantedOrReplaced) {
	const Graphics::PixelFormat xrgb(4, 8, 8, 8, 0, 16, 8, 0, 0);
	const Graphics::PixelFormat rgb555(2, 5, 5, 5, 0, 10, 5, 0, 0);
	const Graphics::PixelFormat rgb24(3, 8, 8, 8, 0, 16, 8, 0, 0);
	struct Case {
		const char *name;
		bool useNull;
		Graphics::PixelFormat asked;
		Graphics::PixelFormat granted;
	} cases[] = {
		{ "null is CLUT8", true, Graphics::PixelFormat(), Graphics::PixelFormat::createFormatCLUT8() },
		{ "RGB565", false, Graphics::PixelFormat::createFormatRGB565(), Graphics::PixelFormat::createFormatRGB565() },
		{ "RGBA32", false, Graphics::PixelFormat::createFormatRGBA32(), Graphics::PixelFormat::createFormatRGBA32() },
		{ "ARGB32", false, Graphics::PixelFormat::createFormatARGB32(), Graphics::PixelFormat::createFormatARGB32() },
		{ "BGRA32", false, Graphics::PixelFormat::createFormatBGRA32(), Graphics::PixelFormat::createFormatBGRA32() },
		{ "XRGB32", false, xrgb, xrgb },
		{ "RGB555 -> RGB565", false, rgb555, Graphics::PixelFormat::createFormatRGB565() },
		{ "24-bit -> ARGB32", false, rgb24, Graphics::PixelFormat::createFormatARGB32() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		initGraphics(64, 48, c.useNull ? nullptr : &c.asked);
		EXPECT_EQ(c.granted, g_system->getScreenFormat());
		EXPECT_EQ(64, g_system->getWidth());
		EXPECT_EQ(48, g_system->getHeight());
		Graphics::Surface *s = g_system->lockScreen();
		ASSERT_NE(nullptr, s);
		EXPECT_EQ(64, s->w);
		EXPECT_EQ(48, s->h);
		EXPECT_EQ(64 * c.granted.bytesPerPixel, s->pitch);
		EXPECT_EQ(c.granted, s->format);
		g_system->unlockScreen();
	}

	// A list takes its first supported entry, in the list's order.
	Common::List<Graphics::PixelFormat> wanted;
	wanted.push_back(rgb555);
	wanted.push_back(Graphics::PixelFormat::createFormatBGRA32());
	wanted.push_back(Graphics::PixelFormat::createFormatRGBA32());
	initGraphics(384, 240, wanted);
	EXPECT_EQ(Graphics::PixelFormat::createFormatBGRA32(), g_system->getScreenFormat());

	EXPECT_THROW(g_system->initSize(0, 200), Common::FatalError);
}

TEST_F(HeadlessTest, FrameCaptureClut8UsesThePalette) {
	initGraphics(8, 4);
	setRampPalette();
	byte pixels[8 * 4];
	for (int i = 0; i < 32; ++i)
		pixels[i] = (byte)(i * 7);
	g_system->copyRectToScreen(pixels, 8, 0, 0, 8, 4);
	EXPECT_EQ(0u, _sys->frameCount());
	EXPECT_EQ(0, _sys->lastFrame().width) << "nothing is captured before updateScreen";
	g_system->updateScreen();
	ASSERT_EQ(1u, _sys->frameCount());
	const RGBFrame &f = _sys->lastFrame();
	ASSERT_EQ(8, f.width);
	ASSERT_EQ(4, f.height);
	for (int i = 0; i < 32; ++i)
		EXPECT_EQ(ramp(i * 7), f.pixel(i % 8, i / 8)) << "pixel " << i;
	ASSERT_EQ(768u, f.palette.size());
	EXPECT_EQ(255 - 5, f.palette[5 * 3 + 1]);

	// A palette change without updateScreen leaves the captured frame as it was.
	byte red[3] = { 255, 0, 0 };
	g_system->getPaletteManager()->setPalette(red, 0, 1);
	EXPECT_EQ(ramp(0), _sys->lastFrame().pixel(0, 0));
	g_system->updateScreen();
	EXPECT_EQ(0xFF0000u, _sys->lastFrame().pixel(0, 0));

	// grabScreenRGB hands out the presented frame.
	Common::Array<byte> rgb;
	int w = 0, h = 0;
	ASSERT_TRUE(g_system->grabScreenRGB(rgb, w, h));
	EXPECT_EQ(8, w);
	EXPECT_EQ(4, h);
	EXPECT_EQ(f.toRGB24(), rgb);
}

TEST_F(HeadlessTest, FrameCaptureTrueColour) {
	struct Case {
		Graphics::PixelFormat format;
		uint32 tolerance;
	} cases[] = {
		{ Graphics::PixelFormat::createFormatRGB565(), 8 },
		{ Graphics::PixelFormat::createFormatRGBA32(), 0 },
		{ Graphics::PixelFormat::createFormatBGRA32(), 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.format.toString().c_str());
		initGraphics(3, 1, &c.format);
		Graphics::Surface *s = g_system->lockScreen();
		const byte colours[3][3] = { { 255, 0, 0 }, { 0, 255, 0 }, { 40, 80, 200 } };
		for (int x = 0; x < 3; ++x)
			s->setPixel(x, 0, c.format.RGBToColor(colours[x][0], colours[x][1], colours[x][2]));
		g_system->unlockScreen();
		g_system->updateScreen();
		const RGBFrame &f = _sys->lastFrame();
		for (int x = 0; x < 3; ++x)
			for (int k = 0; k < 3; ++k)
				EXPECT_NEAR(colours[x][k], (f.pixel(x, 0) >> (16 - 8 * k)) & 0xFF, c.tolerance) << "pixel " << x << " component " << k;
	}
}

// Every value of a 16-bit screen, and a spread of 32-bit ones, present as the pixel format's own
// conversion gives them.
TEST_F(HeadlessTest, TrueColourFramesConvertAsThePixelFormatDoes) {
	const Graphics::PixelFormat formats[] = {
		Graphics::PixelFormat::createFormatRGB565(),
		Graphics::PixelFormat::createFormatRGBA32(),
		Graphics::PixelFormat::createFormatARGB32(),
		Graphics::PixelFormat::createFormatBGRA32(),
	};
	for (const Graphics::PixelFormat &format : formats) {
		SCOPED_TRACE(format.toString().c_str());
		initGraphics(256, 256, &format);
		ASSERT_EQ(format, g_system->getScreenFormat());
		Graphics::Surface *s = g_system->lockScreen();
		for (uint32 i = 0; i < 65536; i++)
			s->setPixel(i % 256, i / 256, format.bytesPerPixel == 2 ? i : i * 0x10001u + (i >> 3) * 0x1000000u);
		g_system->unlockScreen();
		g_system->updateScreen();
		const RGBFrame &f = _sys->lastFrame();
		for (uint32 i = 0; i < 65536; i++) {
			byte r, g, b;
			format.colorToRGB(s->getPixel(i % 256, i / 256), r, g, b);
			ASSERT_EQ((uint32)r << 16 | (uint32)g << 8 | b, f.pixel(i % 256, i / 256)) << "value " << i;
		}
	}
}

// Rows of every length up to a few vector steps, from every byte offset, as frames of 8-bit
// screens are made: each pixel takes its table entry, with the vector look-ups and without.
TEST(HeadlessRows, EightBitRowsTakeTheirTableEntriesWithAndWithoutVectors) {
	uint32 clut[256];
	for (int i = 0; i < 256; ++i)
		clut[i] = ((uint32)i * 2654435761u) & 0xFFFFFF;
	byte src[80];
	for (int i = 0; i < 80; ++i)
		src[i] = (byte)(i * 37 + 11);
	for (int offset = 0; offset < 4; ++offset) {
		for (int n = 0; n + offset <= 76; ++n) {
			for (bool vectors : { false, true }) {
				uint32 dst[80];
				for (uint32 &d : dst)
					d = 0xDEADBEEF;
				Graphics::clutRowTo32((byte *)dst, src + offset, n, clut, vectors);
				for (int x = 0; x < n; ++x)
					ASSERT_EQ(clut[src[offset + x]], dst[x]) << "offset " << offset << " length " << n << " pixel " << x << (vectors ? " vectors" : "");
				EXPECT_EQ(0xDEADBEEFu, dst[n]) << "offset " << offset << " length " << n << ": nothing past the row";
			}
		}
	}
}

// A 16-bit screen whose rows end between the eight- and the 32-pixel steps of the conversion,
// shaken so that each row starts off those steps too; then, not shaken, its first row rewritten
// alone: converting it leaves the row after it as it was.
TEST_F(HeadlessTest, SixteenBitRowsOfAnyLengthConvertWhole) {
	const Graphics::PixelFormat format = Graphics::PixelFormat::createFormatRGB565();
	for (int w : { 1, 4, 7, 10, 13, 16, 19, 31, 32, 33, 40, 47, 48, 49, 63, 64, 65, 97 }) {
		SCOPED_TRACE(w);
		initGraphics(w, 3, &format);
		Graphics::Surface *s = g_system->lockScreen();
		for (int y = 0; y < 3; y++)
			for (int x = 0; x < w; x++)
				s->setPixel(x, y, (uint32)(x * 4099 + y * 22193 + 7) & 0xFFFF);
		g_system->unlockScreen();
		for (int pass = 0; pass < 3; pass++) {
			const int shake = pass == 0 ? 1 : 0;
			g_system->setShakePos(shake, 0);
			if (pass == 2) {
				uint16 row[97];
				for (int x = 0; x < w; x++)
					row[x] = (uint16)(x * 6151 + 12345);
				g_system->copyRectToScreen(row, (int)sizeof(row), 0, 0, w, 1);
			}
			g_system->updateScreen();
			const RGBFrame &f = _sys->lastFrame();
			for (int y = 0; y < 3; y++)
				for (int x = 0; x < w; x++) {
					byte r, g, b;
					uint32 expected = 0;
					if (x >= shake) {
						format.colorToRGB(s->getPixel(x - shake, y), r, g, b);
						expected = (uint32)r << 16 | (uint32)g << 8 | b;
					}
					ASSERT_EQ(expected, f.pixel(x, y)) << "shake " << shake << " pixel " << x << "," << y;
				}
		}
	}
}

TEST_F(HeadlessTest, CopyRectToScreenIsClipped) {
	// A 4x4 source whose pixel (sx, sy) is 1 + sx + 4 * sy, copied at various positions onto a
	// 6x5 screen; each case gives the screen pixels expected afterwards.
	byte src[4 * 4];
	for (int i = 0; i < 16; ++i)
		src[i] = (byte)(1 + i);
	struct Case {
		int x, y, w, h;
		const char *expect; // 5 rows of 6 pixels, '.' = 0, letters a.. = 1..
	} cases[] = {
		{ 1, 1, 4, 4, "......" ".abcd." ".efgh." ".ijkl." ".mnop." },
		{ -2, -1, 4, 4, "gh...." "kl...." "op...." "......" "......" },
		{ 4, 3, 4, 4, "......" "......" "......" "....ab" "....ef" },
		{ 0, 0, 2, 3, "ab...." "ef...." "ij...." "......" "......" },
		{ 6, 0, 4, 4, "......" "......" "......" "......" "......" },
		{ -4, 0, 4, 4, "......" "......" "......" "......" "......" },
		{ 0, 0, 0, 4, "......" "......" "......" "......" "......" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " size " << c.w << "x" << c.h);
		initGraphics(6, 5);
		g_system->copyRectToScreen(src, 4, c.x, c.y, c.w, c.h);
		const byte *scr = _sys->screenPixels();
		for (int i = 0; i < 30; ++i) {
			byte want = c.expect[i] == '.' ? 0 : (byte)(c.expect[i] - 'a' + 1);
			EXPECT_EQ(want, scr[i]) << "screen pixel " << i % 6 << "," << i / 6;
		}
	}
}

// A row of an 8-bit screen written again takes every byte that changed and the next frame shows
// them, wherever in the row the first and the last changed byte lie and however far apart.
TEST_F(HeadlessTest, ARowWrittenAgainTakesEveryChangedByte) {
	const int w = 83;
	struct Case {
		int x, n;        // the columns [x, x + n) written again
		int first, last; // the two columns changed in them
	} cases[] = {
		{ 0, w, 0, 0 },    { 0, w, 82, 82 }, { 0, w, 0, 82 },   { 0, w, 15, 16 }, { 0, w, 16, 31 },
		{ 0, w, 17, 18 },  { 0, w, 33, 70 }, { 0, w, 64, 79 },  { 0, w, 80, 82 }, { 0, w, 47, 48 },
		{ 0, w, 5, 81 },   { 3, 77, 3, 79 }, { 3, 77, 19, 20 }, { 3, 77, 60, 61 }, { 9, 1, 9, 9 },
		// Either side of the 32-byte steps.
		{ 0, w, 31, 32 },  { 0, w, 32, 63 }, { 0, w, 63, 64 },  { 0, w, 50, 50 }, { 3, 77, 34, 35 },
		{ 3, 77, 66, 67 }, { 0, w, 0, 31 },  { 0, w, 51, 82 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "columns " << c.x << " + " << c.n << ", changed " << c.first << " and " << c.last);
		initGraphics(w, 1);
		setRampPalette();
		byte row[w], again[w];
		for (int x = 0; x < w; ++x)
			row[x] = again[x] = (byte)(x + 1);
		g_system->copyRectToScreen(row, w, 0, 0, w, 1);
		g_system->updateScreen();
		again[c.first] = 200;
		again[c.last] = 201;
		g_system->copyRectToScreen(again + c.x, w, c.x, 0, c.n, 1);
		g_system->updateScreen();
		EXPECT_EQ(0, _sys->presentedTop());
		EXPECT_EQ(1, _sys->presentedBottom());
		for (int x = 0; x < w; ++x) {
			EXPECT_EQ(again[x], _sys->screenPixels()[x]) << "screen pixel " << x;
			EXPECT_EQ(ramp(again[x]), _sys->lastFrame().pixel(x, 0)) << "frame pixel " << x;
		}
	}
}

// Rows whose length is 31 past a multiple of 32, written again from buffers of their exact size:
// the comparison stays inside the rows and still finds the changed bytes at either end.
TEST_F(HeadlessTest, ARowComparedToItsLastByteOnly) {
	const int w = 95;
	const int changed[][2] = { { 94, 94 }, { 63, 94 }, { 64, 64 }, { 0, 94 }, { 31, 31 } };
	for (const int *c : changed) {
		SCOPED_TRACE(testing::Message() << "changed " << c[0] << " and " << c[1]);
		initGraphics(w, 1);
		setRampPalette();
		Common::Array<byte> row(w);
		for (int x = 0; x < w; ++x)
			row[x] = (byte)(x + 1);
		g_system->copyRectToScreen(row.data(), w, 0, 0, w, 1);
		g_system->updateScreen();
		row[c[0]] = 200;
		row[c[1]] = 201;
		g_system->copyRectToScreen(row.data(), w, 0, 0, w, 1);
		g_system->updateScreen();
		for (int x = 0; x < w; ++x)
			EXPECT_EQ(ramp(row[x]), _sys->lastFrame().pixel(x, 0)) << "frame pixel " << x;
	}
}

// Long rows of every pixel size written again with two of their pixels changed (a byte of each,
// not always the same byte of the pixel), near either end, either side of the 32- and 64-byte
// steps and far apart: the frame shows every changed pixel.
TEST_F(HeadlessTest, LongRowsOfEveryPixelSizeTakeEveryChangedByte) {
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatCLUT8(), Graphics::PixelFormat::createFormatRGB565(),
	                                          Graphics::PixelFormat::createFormatBGRA32() };
	const int w = 300;
	const int changed[][2] = { { 0, 299 }, { 0, 0 },     { 299, 299 }, { 1, 298 }, { 15, 16 },   { 63, 64 },
	                           { 64, 191 }, { 5, 236 }, { 100, 101 }, { 160, 290 }, { 31, 224 }, { 2, 130 } };
	for (const Graphics::PixelFormat &format : formats) {
		const int bpp = format.bytesPerPixel;
		for (const int *c : changed) {
			SCOPED_TRACE(testing::Message() << format.toString().c_str() << ", changed " << c[0] << " and " << c[1]);
			initGraphics(w, 1, &format);
			setRampPalette();
			Common::Array<byte> row(w * bpp);
			for (int i = 0; i < w * bpp; ++i)
				row[i] = (byte)(i * 13 + 1);
			g_system->copyRectToScreen(row.data(), w * bpp, 0, 0, w, 1);
			g_system->updateScreen();
			for (int k = 0; k < 2; ++k)
				row[c[k] * bpp + (c[k] + k) % bpp] ^= 0x81;
			g_system->copyRectToScreen(row.data(), w * bpp, 0, 0, w, 1);
			g_system->updateScreen();
			EXPECT_EQ(0, memcmp(row.data(), _sys->screenPixels(), row.size()));
			RGBFrame full;
			_sys->composeFrame(full);
			ASSERT_EQ(full.pixels, _sys->lastFrame().pixels);
		}
	}
}

// Rows of an 8-bit rectangle written again: those that come as they were are left out of the
// presented band, and a row differing in one byte only, at either end or inside, still shows it.
TEST_F(HeadlessTest, RowsWrittenAgainAsTheyWereAreLeftOut) {
	const int w = 300, h = 5;
	const struct Case {
		const char *name;
		int changed[h]; // the column changed in each row, -1 for none
		int top, bottom; // the presented band
	} cases[] = {
		{"no row changed", {-1, -1, -1, -1, -1}, 0, 0},
		{"the first byte of one row", {-1, 0, -1, -1, -1}, 1, 2},
		{"the last byte of the last row", {-1, -1, -1, -1, 299}, 4, 5},
		{"inside the rows between equal ones", {-1, 127, 128, 255, -1}, 1, 4},
		{"every row, at its end and start", {299, 0, 299, 0, 299}, 0, 5},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		initGraphics(w, h);
		setRampPalette();
		Common::Array<byte> rows(w * h);
		for (int i = 0; i < w * h; ++i)
			rows[i] = (byte)(i % 199 + 1);
		g_system->copyRectToScreen(rows.data(), w, 0, 0, w, h);
		g_system->updateScreen();
		for (int y = 0; y < h; ++y)
			if (c.changed[y] >= 0)
				rows[y * w + c.changed[y]] = 230;
		g_system->copyRectToScreen(rows.data(), w, 0, 0, w, h);
		g_system->updateScreen();
		EXPECT_EQ(c.top, _sys->presentedTop());
		EXPECT_EQ(c.bottom, _sys->presentedBottom());
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x)
				ASSERT_EQ(ramp(rows[y * w + x]), _sys->lastFrame().pixel(x, y)) << x << "," << y;
	}
}

// Rectangles 1 to 17 pixels wide written at each edge of screens of each pixel size, whole or
// with only a byte of their first or last pixel changed, and the cursor moved off one: the frame
// shows what a full composition shows, only the rows written are reported, and no pixel outside
// them changes.
TEST_F(HeadlessTest, RectanglesAtTheScreensEdgesShowWhatWasWritten) {
	const Graphics::PixelFormat formats[] = {
		Graphics::PixelFormat::createFormatCLUT8(), Graphics::PixelFormat::createFormatRGB565(),
		Graphics::PixelFormat::createFormatBGRA32(), Graphics::PixelFormat::createFormatARGB32(),
	};
	const int sw = 83, sh = 7;
	enum Change { kWhole, kFirstPixelsLastByte, kLastPixelsFirstByte, kCursorLeaves };
	enum Column { kLeftEdge, kRightEdge, kPastTheRightEdge, kPastTheLeftEdge, kInside };
	struct Place {
		const char *what;
		Column column;
		int y;
	} places[] = {
		{ "the top left corner", kLeftEdge, 0 },        { "the right edge", kRightEdge, 2 },
		{ "the bottom right corner", kRightEdge, 5 },  { "past the right edge", kPastTheRightEdge, 1 },
		{ "past the left edge", kPastTheLeftEdge, 4 }, { "inside", kInside, 3 },
	};
	for (const Graphics::PixelFormat &format : formats) {
		const int bpp = format.bytesPerPixel;
		for (int w = 1; w <= 17; ++w) {
			for (const Place &place : places) {
				for (Change change : { kWhole, kFirstPixelsLastByte, kLastPixelsFirstByte, kCursorLeaves }) {
					SCOPED_TRACE(testing::Message() << format.toString().c_str() << ", " << w << " wide at " << place.what
					                                << ", change " << (int)change);
					initGraphics(sw, sh, &format);
					setRampPalette();
					// Every byte of the screen differs from its neighbours.
					Common::Array<byte> screen(sw * sh * bpp);
					for (int i = 0; i < sw * sh * bpp; ++i)
						screen[i] = (byte)(i * 7 + i / 251);
					g_system->copyRectToScreen(screen.data(), sw * bpp, 0, 0, sw, sh);
					// Half the rectangle (at least a pixel) inside where it lies past an edge.
					const int x = place.column == kLeftEdge ? 0 : place.column == kRightEdge ? sw - w
					            : place.column == kPastTheRightEdge ? sw - w + w / 2 : place.column == kPastTheLeftEdge ? -(w / 2) : 30;
					const int h = 2;
					const byte cursor[4] = { 3, 4, 5, 6 };
					g_system->setMouseCursor(cursor, 2, 2, 0, 0, 0);
					g_system->warpMouse(MAX(x, 0), place.y);
					g_system->showMouse(change == kCursorLeaves);
					g_system->updateScreen();
					const RGBFrame before = _sys->lastFrame();
					// The rectangle's pixels: the screen's own, with what the change asks for.
					Common::Array<byte> rect(w * h * bpp);
					for (int ry = 0; ry < h; ++ry)
						for (int rx = 0; rx < w; ++rx)
							for (int k = 0; k < bpp; ++k) {
								const int sx = x + rx;
								rect[(ry * w + rx) * bpp + k] = sx >= 0 && sx < sw ? screen[((place.y + ry) * sw + sx) * bpp + k] : 0;
							}
					const int firstVisible = MAX(-x, 0), lastVisible = MIN(w, sw - x) - 1;
					for (int ry = 0; ry < h; ++ry) {
						byte *row = &rect[ry * w * bpp];
						if (change == kWhole) {
							for (int i = 0; i < w * bpp; ++i)
								row[i] ^= 0xA5;
						} else if (change == kFirstPixelsLastByte) {
							row[firstVisible * bpp + bpp - 1] ^= 0x5A;
						} else if (change == kLastPixelsFirstByte) {
							row[lastVisible * bpp] ^= 0x5A;
						}
					}
					g_system->copyRectToScreen(rect.data(), w * bpp, x, place.y, w, h);
					if (change == kCursorLeaves)
						g_system->warpMouse(sw / 2, 0);
					g_system->updateScreen();
					RGBFrame full;
					_sys->composeFrame(full);
					ASSERT_EQ(full.pixels, _sys->lastFrame().pixels);
					const int top = change == kCursorLeaves ? 0 : place.y, bottom = place.y + h;
					EXPECT_EQ(top, _sys->presentedTop());
					EXPECT_EQ(bottom, _sys->presentedBottom());
					for (int y = 0; y < sh; ++y) {
						if (y >= top && y < bottom)
							continue;
						for (int fx = 0; fx < sw; ++fx)
							ASSERT_EQ(before.pixel(fx, y), _sys->lastFrame().pixel(fx, y)) << "unreported change at " << fx << "," << y;
					}
				}
			}
		}
	}
}

// Rows written in columns that move from row to row (a sprite's rows, a staircase, rows far
// apart in their columns), with the cursor over some of them: each present shows what a whole
// composition shows, in every pixel format, whichever rows are converted together.
TEST_F(HeadlessTest, RowsChangedInDifferentColumnsShowWhatWasWritten) {
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatCLUT8(),
		                                      Graphics::PixelFormat::createFormatRGB565(),
		                                      Graphics::PixelFormat::createFormatARGB32() };
	const int sw = 120, sh = 12;
	// Each row's first changed column and width, a pattern a row.
	struct Pattern {
		const char *what;
		int (*left)(int y);
		int (*width)(int y);
	} patterns[] = {
		{ "a staircase to the right", [](int y) { return 10 + 2 * y; }, [](int) { return 5; } },
		{ "a staircase to the left", [](int y) { return 60 - 3 * y; }, [](int) { return 3; } },
		{ "widening rows", [](int y) { return 40 - y; }, [](int y) { return 1 + 2 * y; } },
		{ "rows far apart in turn", [](int y) { return y % 2 ? 100 : 2; }, [](int) { return 9; } },
		{ "a narrow row inside wide ones", [](int y) { return y == 5 ? 50 : 30; }, [](int y) { return y == 5 ? 1 : 40; } },
		{ "single pixels a slack apart", [](int y) { return 20 + 17 * (y % 3); }, [](int) { return 1; } },
	};
	for (const Graphics::PixelFormat &format : formats) {
		const int bpp = format.bytesPerPixel;
		for (const Pattern &pattern : patterns) {
			SCOPED_TRACE(testing::Message() << format.toString().c_str() << ", " << pattern.what);
			initGraphics(sw, sh, &format);
			setRampPalette();
			Common::Array<byte> screen(sw * sh * bpp);
			for (int i = 0; i < sw * sh * bpp; ++i)
				screen[i] = (byte)(i * 7 + i / 251);
			g_system->copyRectToScreen(screen.data(), sw * bpp, 0, 0, sw, sh);
			const byte cursor[4] = { 3, 4, 5, 6 };
			g_system->setMouseCursor(cursor, 2, 2, 0, 0, 0);
			g_system->warpMouse(pattern.left(4) + 1, 4);
			g_system->showMouse(true);
			g_system->updateScreen();
			for (int y = 0; y < sh; ++y)
				for (int x = pattern.left(y); x < pattern.left(y) + pattern.width(y); ++x)
					for (int k = 0; k < bpp; ++k)
						screen[(y * sw + x) * bpp + k] ^= (byte)(0x3C + k);
			g_system->copyRectToScreen(screen.data(), sw * bpp, 0, 0, sw, sh);
			g_system->updateScreen();
			RGBFrame full;
			_sys->composeFrame(full);
			for (int y = 0; y < sh; ++y)
				for (int x = 0; x < sw; ++x)
					ASSERT_EQ(full.pixel(x, y), _sys->lastFrame().pixel(x, y)) << "at " << x << "," << y;
			EXPECT_EQ(0, _sys->presentedTop());
			EXPECT_EQ(sh, _sys->presentedBottom());
		}
	}
}

// Many boxes copied to the screen in one frame (sprites, a game's own dirty rectangles), of
// widths 1 to 17, some past an edge of the screen, some copied again over one copied before in
// the same frame, the cursor over one of them: with any number of them the present shows what
// a whole composition shows and reports the rows they cover; a present after nothing changed
// changes nothing, and a box copied after it shows.
TEST_F(HeadlessTest, ManyBoxesCopiedInOneFrameShowWhatWasWritten) {
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatCLUT8(),
		                                      Graphics::PixelFormat::createFormatRGB565(),
		                                      Graphics::PixelFormat::createFormatARGB32() };
	const int sw = 90, sh = 24;
	for (const Graphics::PixelFormat &format : formats) {
		const int bpp = format.bytesPerPixel;
		for (int count = 1; count <= 20; ++count) {
			SCOPED_TRACE(testing::Message() << format.toString().c_str() << ", " << count << " boxes");
			initGraphics(sw, sh, &format);
			setRampPalette();
			Common::Array<byte> screen(sw * sh * bpp);
			for (int i = 0; i < sw * sh * bpp; ++i)
				screen[i] = (byte)(i * 7 + i / 251);
			g_system->copyRectToScreen(screen.data(), sw * bpp, 0, 0, sw, sh);
			const byte cursor[4] = { 3, 4, 5, 6 };
			g_system->setMouseCursor(cursor, 2, 2, 0, 0, 0);
			g_system->warpMouse(44, 12);
			g_system->showMouse(true);
			g_system->updateScreen();
			int top = sh, bottom = 0;
			// Box i: i % 17 + 1 wide, i % 4 + 1 high; every fifth lies past the left or the right
			// edge, every seventh is copied over the one before it, shifted a pixel.
			for (int i = 0; i < count; ++i) {
				const int w = i % 17 + 1, h = i % 4 + 1;
				int x = (i * 23) % (sw - w), y = (i * 5) % (sh - h);
				if (i % 5 == 4)
					x = i % 2 ? sw - w / 2 - 1 : -(w / 2);
				if (i % 7 == 6) {
					x = ((i - 1) * 23) % (sw - (i - 1) % 17 - 1) + 1;
					y = ((i - 1) * 5) % (sh - (i - 1) % 4 - 1);
				}
				if (i == 3 || i == 12) {
					// Under the cursor.
					x = 40 + (i == 3 ? 3 : 0);
					y = 12;
				}
				Common::Array<byte> box(w * h * bpp);
				for (int by = 0; by < h; ++by)
					for (int bx = 0; bx < w * bpp; ++bx) {
						const int sx = x * bpp + bx;
						const byte was = sx >= 0 && sx < sw * bpp ? screen[(y + by) * sw * bpp + sx] : 0;
						// Every other box changes only its first and last byte of each row.
						const bool change = i % 2 == 0 || bx == 0 || bx == w * bpp - 1;
						box[(by * w) * bpp + bx] = change ? (byte)(was ^ (0x5A + i)) : was;
					}
				g_system->copyRectToScreen(box.data(), w * bpp, x, y, w, h);
				for (int by = 0; by < h; ++by)
					for (int bx = 0; bx < w * bpp; ++bx) {
						const int sx = x * bpp + bx;
						if (sx >= 0 && sx < sw * bpp)
							screen[(y + by) * sw * bpp + sx] = box[(by * w) * bpp + bx];
					}
				top = MIN(top, y);
				bottom = MAX(bottom, y + h);
			}
			g_system->updateScreen();
			RGBFrame full;
			_sys->composeFrame(full);
			for (int y = 0; y < sh; ++y)
				for (int x = 0; x < sw; ++x)
					ASSERT_EQ(full.pixel(x, y), _sys->lastFrame().pixel(x, y)) << "at " << x << "," << y;
			EXPECT_EQ(top, _sys->presentedTop());
			EXPECT_EQ(bottom, _sys->presentedBottom());
			const RGBFrame shown = _sys->lastFrame();
			g_system->updateScreen();
			EXPECT_EQ(_sys->presentedTop(), _sys->presentedBottom());
			EXPECT_EQ(shown.pixels, _sys->lastFrame().pixels);
			Common::Array<byte> last(3 * 2 * bpp, 0x81);
			g_system->copyRectToScreen(last.data(), 3 * bpp, 50, 20, 3, 2);
			g_system->updateScreen();
			_sys->composeFrame(full);
			EXPECT_EQ(full.pixels, _sys->lastFrame().pixels);
			EXPECT_EQ(20, _sys->presentedTop());
			EXPECT_EQ(22, _sys->presentedBottom());
		}
	}
}

TEST_F(HeadlessTest, FillScreenAndShake) {
	initGraphics(4, 3);
	setRampPalette();
	g_system->fillScreen(10);
	g_system->fillScreen(Common::Rect(2, 1, 9, 9), 20);
	g_system->setShakePos(1, -1);
	g_system->updateScreen();
	// Shaken one right and one up: column 0 and the bottom row are the black band.
	const char *expect = ".AAB" ".AAB" "....";
	for (int i = 0; i < 12; ++i) {
		uint32 want = expect[i] == '.' ? 0 : expect[i] == 'A' ? ramp(10) : ramp(20);
		EXPECT_EQ(want, _sys->lastFrame().pixel(i % 4, i / 4)) << "pixel " << i % 4 << "," << i / 4;
	}
}

TEST_F(HeadlessTest, CursorIsComposedIntoTheFrame) {
	initGraphics(6, 4);
	setRampPalette();
	g_system->fillScreen(1);
	// A 3x2 cursor, key colour 9, hot spot (1, 1).
	const byte cursor[6] = { 9, 5, 9, 5, 6, 9 };
	g_system->setMouseCursor(cursor, 3, 2, 1, 1, 9);
	g_system->warpMouse(3, 2);

	g_system->updateScreen();
	EXPECT_EQ(ramp(1), _sys->lastFrame().pixel(3, 1)) << "an invisible cursor is not drawn";

	EXPECT_FALSE(g_system->showMouse(true));
	g_system->updateScreen();
	const char *expect = "......" "...A.." "..AB.." "......";
	for (int i = 0; i < 24; ++i) {
		uint32 want = expect[i] == '.' ? ramp(1) : expect[i] == 'A' ? ramp(5) : ramp(6);
		EXPECT_EQ(want, _sys->lastFrame().pixel(i % 6, i / 6)) << "pixel " << i % 6 << "," << i / 6;
	}

	// With a cursor palette the cursor takes its colours from it; the screen keeps its own.
	byte blue[3] = { 0, 0, 255 };
	g_system->setCursorPalette(blue, 5, 1);
	g_system->setShakePos(0, 1);
	g_system->updateScreen();
	EXPECT_EQ(0x0000FFu, _sys->lastFrame().pixel(3, 1));
	EXPECT_EQ(0u, _sys->lastFrame().pixel(0, 0)) << "shake moves the screen, not the cursor";
	g_system->setFeatureState(OSystem::kFeatureCursorPalette, false);
	g_system->updateScreen();
	EXPECT_EQ(ramp(5), _sys->lastFrame().pixel(3, 1));

	// A cursor near the edge is clipped.
	g_system->warpMouse(0, 0);
	g_system->updateScreen();
	EXPECT_EQ(ramp(6), _sys->lastFrame().pixel(0, 0));
}

// A 5x3 cursor drawn where it lies whole and clipped by each edge and corner: each of its pixels
// shows its colour (the screen palette's, the cursor palette's, a true-colour cursor's own)
// where it is opaque (not the key colour, or set in the mask when there is one) and the screen
// elsewhere; a cursor palette set again shows its new colours.
TEST_F(HeadlessTest, CursorPixelsShowTheirColoursWhereOpaque) {
	const int sw = 12, sh = 8, cw = 5, ch = 3;
	// Index 9 is the key (13 in one case); the mask leaves out other pixels than the key does.
	const byte indices[cw * ch] = { 9, 5, 6, 9, 7, 8, 9, 9, 10, 11, 12, 13, 9, 14, 9 };
	const byte mask[cw * ch] = { 1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 1 };
	const Graphics::PixelFormat rgb565 = Graphics::PixelFormat::createFormatRGB565();
	const Graphics::PixelFormat argb = Graphics::PixelFormat::createFormatARGB32();
	enum Kind { kScreenColours, kCursorPalette, kCursorPaletteSetAgain, kMask, kRgb565, kArgb32, kArgb32Mask };
	const struct Place {
		const char *what;
		int x, y;
	} places[] = { { "inside", 4, 3 },           { "at the left edge", -2, 2 },  { "at the right edge", 9, 4 },
		           { "at the top edge", 6, -1 }, { "at the bottom edge", 3, 6 }, { "in the top left corner", -3, -2 },
		           { "in the bottom right corner", 10, 7 } };
	for (Kind kind : { kScreenColours, kCursorPalette, kCursorPaletteSetAgain, kMask, kRgb565, kArgb32, kArgb32Mask }) {
		for (const Place &place : places) {
			SCOPED_TRACE(testing::Message() << "kind " << (int)kind << ", " << place.what);
			initGraphics(sw, sh);
			setRampPalette();
			g_system->fillScreen(40);
			// The cursor's colour of index i: the ramp, or (i, 2i, 3i) from the cursor palette.
			byte own[256 * 3];
			for (int i = 0; i < 256 * 3; ++i)
				own[i] = (byte)((i / 3) * (i % 3 + 1));
			uint16 wide16[cw * ch];
			uint32 wide32[cw * ch];
			for (int i = 0; i < cw * ch; ++i) {
				const int v = indices[i];
				wide16[i] = v == 9 ? 0 : (uint16)rgb565.RGBToColor((byte)(8 * v), (byte)(4 * v), (byte)(8 * v));
				wide32[i] = v == 9 ? 0 : argb.ARGBToColor(255, (byte)(7 * v), (byte)(3 * v), (byte)(5 * v));
			}
			// The key of an 8-bit cursor (one of the cursor palette's kinds takes another).
			const uint32 key = kind == kCursorPalette ? 13 : 9;
			// The cursor's top left pixel at the place: past an edge through a hot spot inside it.
			const int hotX = MAX(-place.x, 0), hotY = MAX(-place.y, 0);
			if (kind == kRgb565)
				g_system->setMouseCursor(wide16, cw, ch, hotX, hotY, 0, false, &rgb565);
			else if (kind == kArgb32 || kind == kArgb32Mask)
				g_system->setMouseCursor(wide32, cw, ch, hotX, hotY, 0, false, &argb, kind == kArgb32Mask ? mask : nullptr);
			else
				g_system->setMouseCursor(indices, cw, ch, hotX, hotY, key, false, nullptr, kind == kMask ? mask : nullptr);
			g_system->setFeatureState(OSystem::kFeatureCursorPalette, false);
			if (kind == kCursorPalette || kind == kCursorPaletteSetAgain) {
				byte grey[256 * 3];
				memset(grey, 77, sizeof(grey));
				g_system->setCursorPalette(kind == kCursorPalette ? own : grey, 0, 256);
			}
			_sys->setMousePos(place.x + hotX, place.y + hotY);
			g_system->showMouse(true);
			g_system->updateScreen();
			if (kind == kCursorPaletteSetAgain) {
				g_system->setCursorPalette(own, 0, 256);
				g_system->updateScreen();
			}
			for (int y = 0; y < sh; ++y)
				for (int x = 0; x < sw; ++x) {
					const int cx = x - place.x, cy = y - place.y;
					uint32 want = ramp(40);
					if (cx >= 0 && cx < cw && cy >= 0 && cy < ch) {
						const int i = cy * cw + cx, v = indices[i];
						const bool opaque = kind == kMask || kind == kArgb32Mask ? mask[i] != 0
						                    : kind == kRgb565 || kind == kArgb32 ? v != 9 : v != (int)key;
						if (opaque) {
							if (kind == kScreenColours || kind == kMask)
								want = ramp(v);
							else if (kind == kRgb565) {
								byte r, g, b;
								rgb565.colorToRGB(wide16[i], r, g, b);
								want = (uint32)r << 16 | (uint32)g << 8 | b;
							} else if (kind == kArgb32 || kind == kArgb32Mask)
								want = wide32[i] & 0xFFFFFF;
							else
								want = (uint32)v << 16 | (uint32)(byte)(2 * v) << 8 | (byte)(3 * v);
						}
					}
					ASSERT_EQ(want, _sys->lastFrame().pixel(x, y)) << "at " << x << "," << y;
				}
		}
	}
}

TEST_F(HeadlessTest, TrueColourCursorOnClut8Screen) {
	initGraphics(2, 1);
	setRampPalette();
	const Graphics::PixelFormat fmt = Graphics::PixelFormat::createFormatRGB565();
	const uint16 px[2] = { (uint16)fmt.RGBToColor(255, 255, 255), 0 };
	g_system->setMouseCursor(px, 2, 1, 0, 0, 0, false, &fmt);
	g_system->showMouse(true);
	g_system->updateScreen();
	EXPECT_EQ(0xFFFFFFu, _sys->lastFrame().pixel(0, 0));
	EXPECT_EQ(ramp(0), _sys->lastFrame().pixel(1, 0)) << "key colour 0 is transparent";
}

TEST_F(HeadlessTest, OverlayIsBlendedBelowTheCursor) {
	initGraphics(3, 1);
	setRampPalette();
	g_system->fillScreen(200);
	uint32 *ov = _sys->overlayPixels();
	ov[0] = 0xFF0000FF; // opaque blue
	ov[1] = 0x80FFFFFF; // half-transparent white
	ov[2] = 0x00FF0000; // fully transparent
	const byte cursor[1] = { 7 };
	g_system->setMouseCursor(cursor, 1, 1, 0, 0, 0);
	g_system->showMouse(true);
	g_system->warpMouse(0, 0);

	g_system->updateScreen();
	EXPECT_EQ(ramp(200), _sys->lastFrame().pixel(1, 0)) << "a hidden overlay is not drawn";

	g_system->showOverlay();
	EXPECT_TRUE(g_system->isOverlayVisible());
	g_system->updateScreen();
	EXPECT_EQ(ramp(7), _sys->lastFrame().pixel(0, 0)) << "the cursor is drawn over the overlay";
	// 0x80 alpha of white over ramp(200) = (200, 55, 100).
	EXPECT_EQ(((200u * 127 + 255 * 128 + 127) / 255) << 16 | ((55u * 127 + 255 * 128 + 127) / 255) << 8 |
	              ((100u * 127 + 255 * 128 + 127) / 255),
	          _sys->lastFrame().pixel(1, 0));
	EXPECT_EQ(ramp(200), _sys->lastFrame().pixel(2, 0));
	g_system->hideOverlay();
	EXPECT_FALSE(g_system->isOverlayVisible());
	// With nothing else changed, the next frame shows the screen without the overlay, and the
	// one after it the same.
	for (int frame = 0; frame < 2; ++frame) {
		g_system->updateScreen();
		EXPECT_EQ(ramp(7), _sys->lastFrame().pixel(0, 0)) << "frame " << frame;
		EXPECT_EQ(ramp(200), _sys->lastFrame().pixel(1, 0)) << "frame " << frame;
	}
}

// updateScreen converts only what changed since the last frame; after every step the frame must
// equal one composed from scratch, and the rows it reports changed must cover every difference.
TEST_F(HeadlessTest, PresentingOnlyWhatChangedEqualsAFullComposition) {
	initGraphics(16, 12);
	setRampPalette();
	for (int y = 0; y < 12; ++y) {
		byte row[16];
		for (int x = 0; x < 16; ++x)
			row[x] = (byte)(x * 13 + y * 7);
		g_system->copyRectToScreen(row, 16, 0, y, 16, 1);
	}
	const byte cursor[4] = { 3, 0, 0, 4 };
	g_system->setMouseCursor(cursor, 2, 2, 0, 0, 0);
	g_system->showMouse(true);
	g_system->warpMouse(5, 5);
	g_system->updateScreen();

	const byte block[6] = { 250, 251, 252, 253, 254, 255 };
	const byte red[3] = { 255, 0, 0 };
	struct Step {
		const char *what;
		void (*apply)(const byte *block, const byte *red);
		int top, bottom; // rows reported changed
	} steps[] = {
		{ "nothing", [](const byte *, const byte *) {}, 0, 0 },
		{ "a block", [](const byte *b, const byte *) { g_system->copyRectToScreen(b, 3, 2, 8, 3, 2); }, 8, 10 },
		{ "a clipped block", [](const byte *b, const byte *) { g_system->copyRectToScreen(b, 3, 14, 10, 3, 2); }, 10, 12 },
		{ "a fill", [](const byte *, const byte *) { g_system->fillScreen(Common::Rect(1, 2, 4, 3), 9); }, 2, 3 },
		{ "two pixels apart in a row", [](const byte *b, const byte *) {
			 g_system->copyRectToScreen(b, 1, 1, 4, 1, 1);
			 g_system->copyRectToScreen(b + 1, 1, 13, 4, 1, 1);
		 }, 4, 5 },
		{ "a row's last pixel", [](const byte *b, const byte *) { g_system->copyRectToScreen(b + 2, 1, 15, 6, 1, 1); }, 6, 7 },
		{ "a row written again with only its first pixel changed", [](const byte *b, const byte *) {
			 byte row[16];
			 for (int x = 0; x < 16; ++x)
				 row[x] = (byte)(x * 13 + 7 * 7);
			 row[0] = b[3];
			 g_system->copyRectToScreen(row, 16, 0, 7, 16, 1);
		 }, 7, 8 },
		{ "rows apart, one changed between its ends", [](const byte *b, const byte *) {
			 g_system->copyRectToScreen(b, 3, 6, 3, 3, 1);
			 g_system->copyRectToScreen(b, 3, 9, 5, 3, 1);
		 }, 3, 6 },
		{ "the mouse moves", [](const byte *, const byte *) { g_system->warpMouse(9, 1); }, 1, 7 },
		{ "the cursor hides", [](const byte *, const byte *) { g_system->showMouse(false); }, 1, 3 },
		{ "the cursor shows", [](const byte *, const byte *) { g_system->showMouse(true); }, 1, 3 },
		{ "a cursor palette", [](const byte *, const byte *r) { g_system->setCursorPalette(r, 3, 1); }, 1, 3 },
		{ "a block under the cursor", [](const byte *b, const byte *) { g_system->copyRectToScreen(b, 2, 8, 1, 2, 3); }, 1, 4 },
		{ "an unchanged palette", [](const byte *, const byte *) {
			 byte pal[3];
			 g_system->getPaletteManager()->grabPalette(pal, 7, 1);
			 g_system->getPaletteManager()->setPalette(pal, 7, 1);
		 }, 0, 0 },
		// An 8-bit screen's palette change converts the rows that show a changed colour, and
		// the cursor's.
		{ "a palette change", [](const byte *, const byte *r) { g_system->getPaletteManager()->setPalette(r, 7, 1); }, 1, 3 },
		{ "a palette change of a colour two rows show", [](const byte *, const byte *r) {
			 g_system->getPaletteManager()->setPalette(r, 63, 1);
			 g_system->getPaletteManager()->setPalette(r, 200, 1);
		 }, 1, 11 },
		{ "a palette change of a colour no row shows", [](const byte *, const byte *r) { g_system->getPaletteManager()->setPalette(r, 201, 1); }, 1, 3 },
		// A row's colours follow what is written in it after a palette change looked at them.
		{ "a row written again", [](const byte *, const byte *) { g_system->fillScreen(Common::Rect(0, 11, 16, 12), 208); }, 11, 12 },
		{ "a palette change of that row's new colour", [](const byte *, const byte *r) { g_system->getPaletteManager()->setPalette(r, 208, 1); }, 1, 12 },
		{ "a pixel written", [](const byte *, const byte *) { g_system->fillScreen(Common::Rect(5, 10, 6, 11), 214); }, 10, 11 },
		{ "a palette change of that pixel's colour", [](const byte *, const byte *r) { g_system->getPaletteManager()->setPalette(r, 214, 1); }, 1, 11 },
		{ "the whole palette changes", [](const byte *, const byte *) {
			 byte pal[256 * 3];
			 for (int i = 0; i < 256 * 3; ++i)
				 pal[i] = (byte)(255 - i / 3);
			 g_system->getPaletteManager()->setPalette(pal, 0, 256);
		 }, 0, 12 },
		{ "a shake", [](const byte *, const byte *) { g_system->setShakePos(-2, 3); }, 0, 12 },
		{ "the shake ends", [](const byte *, const byte *) { g_system->setShakePos(0, 0); }, 0, 12 },
		{ "a row written whole after a whole frame", [](const byte *, const byte *) { g_system->fillScreen(Common::Rect(0, 11, 16, 12), 215); }, 11, 12 },
		{ "a palette change of that row's new colour", [](const byte *, const byte *r) { g_system->getPaletteManager()->setPalette(r, 215, 1); }, 1, 12 },
		{ "the screen is locked", [](const byte *, const byte *) {
			 g_system->lockScreen()->setPixel(0, 11, 77);
			 g_system->unlockScreen();
		 }, 0, 12 },
		{ "nothing again", [](const byte *, const byte *) {}, 0, 0 },
		// After a frame converted whole the bytes it shows are taken up again.
		{ "the screen is locked again", [](const byte *, const byte *) {
			 g_system->lockScreen()->setPixel(3, 0, 78);
			 g_system->unlockScreen();
		 }, 0, 12 },
		{ "a row written again and a block, after a whole frame", [](const byte *b, const byte *) {
			 byte row[16];
			 for (int x = 0; x < 16; ++x)
				 row[x] = (byte)(x * 13 + 2 * 7);
			 g_system->copyRectToScreen(row, 16, 0, 2, 16, 1);
			 g_system->copyRectToScreen(b, 3, 4, 9, 3, 1);
		 }, 2, 10 },
		{ "the same row written again", [](const byte *, const byte *) {
			 byte row[16];
			 for (int x = 0; x < 16; ++x)
				 row[x] = (byte)(x * 13 + 2 * 7);
			 g_system->copyRectToScreen(row, 16, 0, 2, 16, 1);
		 }, 0, 0 },
		{ "a block where the screen was locked", [](const byte *b, const byte *) { g_system->copyRectToScreen(b + 3, 3, 2, 0, 3, 1); }, 0, 1 },
		// Columns of half a row written after a palette change looked at it: the row's colours
		// are found again at the next change.
		{ "a palette change of a colour no row shows, again", [](const byte *, const byte *r) { g_system->getPaletteManager()->setPalette(r, 201, 1); }, 1, 3 },
		{ "half a row written", [](const byte *, const byte *) {
			 byte half[8];
			 memset(half, 240, sizeof(half));
			 g_system->copyRectToScreen(half, 8, 2, 9, 8, 1);
		 }, 9, 10 },
		{ "a palette change of that half row's colour", [](const byte *, const byte *r) { g_system->getPaletteManager()->setPalette(r, 240, 1); }, 1, 10 },
		// Pixels written a frame apart in a row whose colours are known: a palette change of
		// either colour converts the row.
		{ "a pixel written in a row", [](const byte *, const byte *) {
			 const byte pixel = 221;
			 g_system->copyRectToScreen(&pixel, 1, 1, 6, 1, 1);
		 }, 6, 7 },
		{ "another pixel of that row, a frame later", [](const byte *, const byte *) {
			 const byte pixel = 222;
			 g_system->copyRectToScreen(&pixel, 1, 3, 6, 1, 1);
		 }, 6, 7 },
		{ "a palette change of the first pixel's colour", [](const byte *, const byte *r) { g_system->getPaletteManager()->setPalette(r, 221, 1); }, 1, 7 },
		{ "a palette change of the second pixel's colour", [](const byte *, const byte *r) { g_system->getPaletteManager()->setPalette(r, 222, 1); }, 1, 7 },
		// A change of most colours (a fade step) with rows whose colours are not known.
		{ "a block and a row written", [](const byte *b, const byte *) {
			 g_system->copyRectToScreen(b, 3, 5, 3, 3, 2);
			 g_system->fillScreen(Common::Rect(0, 7, 16, 8), 0);
		 }, 3, 8 },
		{ "most of the palette changes", [](const byte *, const byte *) {
			 byte pal[200 * 3];
			 for (int i = 0; i < 200 * 3; ++i)
				 pal[i] = (byte)(i * 5);
			 g_system->getPaletteManager()->setPalette(pal, 56, 200);
		 }, 0, 12 },
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.what);
		const RGBFrame before = _sys->lastFrame();
		step.apply(block, red);
		g_system->updateScreen();
		RGBFrame full;
		_sys->composeFrame(full);
		EXPECT_EQ(full.pixels, _sys->lastFrame().pixels);
		EXPECT_EQ(full.palette, _sys->lastFrame().palette);
		EXPECT_EQ(step.top, _sys->presentedTop());
		EXPECT_EQ(step.bottom, _sys->presentedBottom());
		for (int y = 0; y < 12; ++y) {
			if (y >= _sys->presentedTop() && y < _sys->presentedBottom())
				continue;
			for (int x = 0; x < 16; ++x)
				EXPECT_EQ(before.pixel(x, y), _sys->lastFrame().pixel(x, y)) << "unreported change at " << x << "," << y;
		}
	}
}

// A palette change over rows written whole: a row that shows a changed colour in its first
// pixels, further on or at its end is converted, one that shows none is not; a later change of
// another colour of the row finds it too.
TEST_F(HeadlessTest, APaletteChangeOverRowsOfColoursNotKnown) {
	const byte red[3] = { 255, 0, 0 };
	struct Case {
		const char *what;
		int column; // the column of row 1 whose colour changes, -1 for a colour no row shows
		int top, bottom;
	} cases[] = {
		{ "the row's first pixel", 0, 1, 2 },
		{ "the last pixel looked at first", 7, 1, 2 },
		{ "the first pixel past those", 8, 1, 2 },
		{ "the row's last pixel", 15, 1, 2 },
		{ "a colour no row shows", -1, 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		initGraphics(16, 3);
		setRampPalette();
		// Row r, column x shows colour 16 r + x + 1: each pixel its own.
		for (int y = 0; y < 3; ++y) {
			byte row[16];
			for (int x = 0; x < 16; ++x)
				row[x] = (byte)(16 * y + x + 1);
			g_system->copyRectToScreen(row, 16, 0, y, 16, 1);
		}
		g_system->updateScreen();
		const int changes[2] = { c.column < 0 ? 200 : 16 + c.column + 1, c.column == 15 ? 16 + 1 : 16 + 15 + 1 };
		for (int step = 0; step < 2; ++step) {
			g_system->getPaletteManager()->setPalette(red, changes[step], 1);
			g_system->updateScreen();
			RGBFrame full;
			_sys->composeFrame(full);
			EXPECT_EQ(full.pixels, _sys->lastFrame().pixels) << "step " << step;
			EXPECT_EQ(step ? 1 : c.top, _sys->presentedTop()) << "step " << step;
			EXPECT_EQ(step ? 2 : c.bottom, _sys->presentedBottom()) << "step " << step;
		}
	}
}

// An 8-bit screen, each pixel its own colour, shown at a palette all of one colour (all black, as
// a fade starts, then all grey), then at palettes that differ from it in one entry and in all:
// each frame shows each pixel in the colour its entry has then, at widths either side of the
// vector steps, whether the screen was written anew before the palette came or not.
TEST_F(HeadlessTest, AScreenShownAtAPaletteOfOneColourThenAtOthers) {
	const int widths[] = { 1, 2, 3, 5, 7, 8, 9, 13, 16, 17, 33, 64, 97 };
	const int sh = 5;
	for (int w : widths) {
		for (bool writtenAnew : { false, true }) {
			SCOPED_TRACE(testing::Message() << "width " << w << (writtenAnew ? ", written anew" : ""));
			initGraphics(w, sh);
			setRampPalette();
			Common::Array<byte> screen(w * sh);
			for (int i = 0; i < w * sh; ++i)
				screen[i] = (byte)(i * 37 + 11);
			g_system->copyRectToScreen(screen.data(), w, 0, 0, w, sh);
			g_system->updateScreen();
			byte pal[256 * 3];
			// Each step's palette: 0 all black, 1 all grey, 2 grey but one entry a pixel shows,
			// 3 the ramp again.
			for (int step = 0; step < 4; ++step) {
				for (int i = 0; i < 256; ++i)
					for (int k = 0; k < 3; ++k)
						pal[3 * i + k] = step == 0 ? 0 : step == 3 ? (byte)(ramp(i) >> (16 - 8 * k)) : 0x80;
				const int odd = screen[(w * sh) / 2];
				if (step == 2) {
					pal[3 * odd] = 0x12;
					pal[3 * odd + 1] = 0x34;
					pal[3 * odd + 2] = 0x56;
				}
				if (writtenAnew) {
					for (byte &b : screen)
						b = (byte)(b + 1);
					g_system->copyRectToScreen(screen.data(), w, 0, 0, w, sh);
				}
				g_system->getPaletteManager()->setPalette(pal, 0, 256);
				g_system->updateScreen();
				for (int y = 0; y < sh; ++y)
					for (int x = 0; x < w; ++x) {
						const byte *c = &pal[3 * screen[y * w + x]];
						ASSERT_EQ((uint32)c[0] << 16 | (uint32)c[1] << 8 | c[2], _sys->lastFrame().pixel(x, y))
						    << "step " << step << " at " << x << "," << y;
					}
			}
		}
	}
}

// Palette entries changed in one component, set alone or within a run of entries that holds
// others as they were, or changed and set back before the frame: the frame shows each pixel in
// its entry's colour, and reports rows only when a colour it shows changed.
TEST_F(HeadlessTest, PaletteEntriesChangedInOneComponentShow) {
	struct Case {
		const char *what;
		int start, num; // the entries set
		int entry, component; // the one changed in them (entry -1: none)
		bool setBack; // set as it was again before the frame
	} cases[] = {
		{ "red of one entry", 40, 1, 40, 0, false },   { "blue of one entry", 41, 1, 41, 2, false },
		{ "green of the first entry", 0, 1, 0, 1, false }, { "blue of the last entry", 255, 1, 255, 2, false },
		{ "the last of a run", 10, 20, 29, 2, false },  { "the first of a run", 100, 156, 100, 0, false },
		{ "a run as it was", 0, 256, -1, 0, false },    { "changed and set back", 60, 4, 62, 1, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		initGraphics(32, 8);
		setRampPalette();
		// Every entry is shown by one pixel.
		Common::Array<byte> screen(32 * 8);
		for (int i = 0; i < 256; ++i)
			screen[i] = (byte)i;
		g_system->copyRectToScreen(screen.data(), 32, 0, 0, 32, 8);
		g_system->updateScreen();
		byte pal[256 * 3];
		g_system->getPaletteManager()->grabPalette(pal, 0, 256);
		const Common::Array<byte> before(pal, sizeof(pal));
		if (c.entry >= 0)
			pal[3 * c.entry + c.component] ^= 0x40;
		g_system->getPaletteManager()->setPalette(&pal[3 * c.start], c.start, c.num);
		if (c.setBack)
			g_system->getPaletteManager()->setPalette(&before[3 * c.start], c.start, c.num);
		g_system->updateScreen();
		const byte *shown = c.setBack ? before.data() : pal;
		for (int i = 0; i < 256; ++i) {
			const byte *p = &shown[3 * i];
			ASSERT_EQ((uint32)p[0] << 16 | (uint32)p[1] << 8 | p[2], _sys->lastFrame().pixel(i % 32, i / 32)) << "entry " << i;
		}
		const bool changed = c.entry >= 0 && !c.setBack;
		EXPECT_EQ(changed ? c.entry / 32 : 0, _sys->presentedTop());
		EXPECT_EQ(changed ? c.entry / 32 + 1 : 0, _sys->presentedBottom());
	}
}

// Rectangles copied while the whole screen is to be converted anyway (after a new mode, or after
// the screen was lent to be written anywhere), in every pixel size, clipped and from a source
// whose rows lie apart: the screen holds their bytes and the frame shows them, and rectangles
// copied after that frame are compared with what it shows again.
TEST_F(HeadlessTest, RectanglesCopiedBeforeAWholeFrameShow) {
	const Graphics::PixelFormat formats[] = { Graphics::PixelFormat::createFormatCLUT8(),
		                                      Graphics::PixelFormat::createFormatRGB565(),
		                                      Graphics::PixelFormat::createFormatARGB32() };
	const int sw = 21, sh = 6;
	for (const Graphics::PixelFormat &format : formats) {
		const int bpp = format.bytesPerPixel;
		for (bool lent : { false, true }) {
			SCOPED_TRACE(testing::Message() << format.toString().c_str() << (lent ? ", after the screen was lent" : ", after a new mode"));
			initGraphics(sw, sh, &format);
			setRampPalette();
			if (lent) {
				g_system->updateScreen();
				g_system->lockScreen();
				g_system->unlockScreen();
			}
			Common::Array<byte> expected(sw * sh * bpp, 0);
			// Rectangles (x, y, w, h), the first two past the screen's edges.
			const int rects[][4] = { { -3, 1, 9, 2 }, { 15, 4, 10, 4 }, { 7, 0, 5, 6 } };
			for (int r = 0; r < 3; ++r) {
				const int *q = rects[r], pitch = q[2] * bpp + 5;
				if (r == 2) {
					// After a frame: compared with what it shows.
					g_system->updateScreen();
				}
				Common::Array<byte> src(pitch * q[3]);
				for (size_t i = 0; i < src.size(); ++i)
					src[i] = (byte)(i * 13 + 40 * r + 1);
				g_system->copyRectToScreen(src.data(), pitch, q[0], q[1], q[2], q[3]);
				for (int y = 0; y < q[3]; ++y)
					for (int x = 0; x < q[2]; ++x) {
						const int sx = q[0] + x, sy = q[1] + y;
						if (sx < 0 || sx >= sw || sy >= sh)
							continue;
						memcpy(&expected[(sy * sw + sx) * bpp], &src[y * pitch + x * bpp], bpp);
					}
			}
			g_system->updateScreen();
			ASSERT_EQ(0, memcmp(expected.data(), _sys->screenPixels(), expected.size()));
			RGBFrame full;
			_sys->composeFrame(full);
			EXPECT_EQ(full.pixels, _sys->lastFrame().pixels);
		}
	}
}

// A palette change on 8-bit screens of widths either side of the vector steps: every pixel of
// a changed colour shows the new colour, wherever in its row it lies, also in a row written anew
// in other columns since the last frame, and the rows reported are those that show it (with the
// row written anew).
TEST_F(HeadlessTest, APaletteChangeShowsInEveryPixelOfTheChangedColour) {
	const int widths[] = { 1, 2, 3, 5, 7, 8, 9, 13, 16, 17, 31, 32, 33, 47, 63, 64, 65, 97 };
	struct Case {
		const char *what;
		int at[2][2]; // the pixels (column, row) of the changed colour; a column below 0 counts from the row's end
		int top; // the first row reported; the last is the row written anew, row 4
	} cases[] = {
		{ "no pixel", { { 99, 99 }, { 99, 99 } }, 4 },
		{ "the first pixel", { { 0, 0 }, { 99, 99 } }, 0 },
		{ "the last pixel", { { -1, 2 }, { 99, 99 } }, 2 },
		{ "both ends of a row", { { 0, 1 }, { -1, 1 } }, 1 },
		{ "inside, two rows apart", { { -2, 0 }, { 1, 2 } }, 0 },
		{ "the middle of the row written anew", { { -100, 4 }, { 99, 99 } }, 4 },
		{ "the end of the row written anew", { { -1, 4 }, { 99, 99 } }, 4 },
	};
	const byte red[3] = { 255, 0, 0 };
	const byte colour = 200;
	for (int w : widths) {
		for (const Case &c : cases) {
			SCOPED_TRACE(testing::Message() << "width " << w << ", " << c.what);
			initGraphics(w, 5);
			setRampPalette();
			// Colours 1 to 101, none of them the one that changes.
			Common::Array<byte> rows(w * 5);
			for (int i = 0; i < w * 5; ++i)
				rows[i] = (byte)(1 + i * 37 % 101);
			for (const auto &at : c.at) {
				if (at[1] == 99)
					continue;
				const int x = at[0] == -100 ? w / 2 : at[0] < 0 ? MAX(w + at[0], 0) : MIN(at[0], w - 1);
				rows[at[1] * w + x] = colour;
			}
			g_system->copyRectToScreen(rows.data(), w, 0, 0, w, 5);
			g_system->updateScreen();
			// Row 4's first pixel written anew, then the changed colour and one no pixel shows
			// changed.
			const byte pixel = 150;
			g_system->copyRectToScreen(&pixel, 1, 0, 4, 1, 1);
			rows[4 * w] = pixel;
			g_system->getPaletteManager()->setPalette(red, colour, 1);
			g_system->getPaletteManager()->setPalette(red, 250, 1);
			g_system->updateScreen();
			RGBFrame full;
			_sys->composeFrame(full);
			ASSERT_EQ(full.pixels, _sys->lastFrame().pixels);
			EXPECT_EQ(c.top, _sys->presentedTop());
			EXPECT_EQ(5, _sys->presentedBottom());
			for (int i = 0; i < w * 5; ++i) {
				if (rows[i] != colour)
					continue;
				ASSERT_EQ(0xFF0000u, _sys->lastFrame().pixel(i % w, i / w)) << "pixel " << i % w << "," << i / w;
			}
		}
	}
}

struct HookLog {
	std::vector<uint32> frames;
	static void hook(HeadlessSystem &sys, void *refCon) {
		HookLog *log = (HookLog *)refCon;
		log->frames.push_back(sys.frameCount());
		// The harness may move the clock from the hook, as a frame-paced test does.
		sys.advanceTime(20);
	}
};

TEST_F(HeadlessTest, FrameHookAndKeptFrames) {
	initGraphics(2, 1);
	setRampPalette();
	HookLog log;
	_sys->setFrameHook(&HookLog::hook, &log);
	_sys->setKeepAllFrames(true);
	for (int i = 0; i < 3; ++i) {
		g_system->fillScreen((uint32)(i * 10));
		g_system->updateScreen();
	}
	EXPECT_EQ((std::vector<uint32>{1, 2, 3}), log.frames);
	EXPECT_EQ(60u, g_system->getMillis());
	ASSERT_EQ(3u, _sys->frames().size());
	for (int i = 0; i < 3; ++i)
		EXPECT_EQ(ramp(i * 10), _sys->frames()[i].pixel(1, 0)) << "frame " << i;
	_sys->setFrameHook(nullptr, nullptr);
}

TEST_F(HeadlessTest, ScriptedEventsArriveAtTheirTime) {
	initGraphics(320, 200);
	Common::String err;
	ASSERT_TRUE(_sys->eventScript().parse("# at start\n"
	                                     "100 click 10 20\n"
	                                     "50 key 97\n"
	                                     "f2 custom 7\n",
	                                     &err))
	    << err.c_str();
	Common::EventManager *em = g_system->getEventManager();
	Common::Event ev;
	EXPECT_FALSE(em->pollEvent(ev));

	g_system->delayMillis(50);
	ASSERT_TRUE(em->pollEvent(ev));
	EXPECT_EQ(Common::EVENT_KEYDOWN, ev.type);
	EXPECT_EQ(Common::KEYCODE_a, ev.kbd.keycode);
	EXPECT_EQ('a', ev.kbd.ascii);
	ASSERT_TRUE(em->pollEvent(ev));
	EXPECT_EQ(Common::EVENT_KEYUP, ev.type);
	EXPECT_FALSE(em->pollEvent(ev));

	g_system->delayMillis(60);
	const Common::EventType clicks[] = { Common::EVENT_MOUSEMOVE, Common::EVENT_LBUTTONDOWN, Common::EVENT_LBUTTONUP };
	for (Common::EventType t : clicks) {
		ASSERT_TRUE(em->pollEvent(ev));
		EXPECT_EQ(t, ev.type);
		EXPECT_EQ(Common::Point(10, 20), ev.mouse);
	}
	EXPECT_EQ(Common::Point(10, 20), em->getMousePos());
	EXPECT_EQ(Common::Point(10, 20), _sys->mousePos()) << "the cursor follows scripted mouse events";

	EXPECT_FALSE(em->pollEvent(ev));
	g_system->updateScreen();
	EXPECT_FALSE(em->pollEvent(ev)) << "frame events wait for their frame count";
	g_system->updateScreen();
	ASSERT_TRUE(em->pollEvent(ev));
	EXPECT_EQ(Common::EVENT_CUSTOM_ENGINE_ACTION_START, ev.type);
	EXPECT_EQ(7u, ev.customType);
	ASSERT_TRUE(em->pollEvent(ev));
	EXPECT_EQ(Common::EVENT_CUSTOM_ENGINE_ACTION_END, ev.type);
	EXPECT_EQ(0u, _sys->eventScript().pending());
}

// An event added to the script after polls found nothing due, ahead of the events it already
// waits for, arrives at the next poll.
TEST_F(HeadlessTest, EventsAddedToTheScriptArriveAtTheNextPoll) {
	initGraphics(320, 200);
	const char *const added[] = { "5 key 98\n", "f0 key 98\n" };
	Common::EventManager *em = g_system->getEventManager();
	for (const char *text : added) {
		SCOPED_TRACE(text);
		_sys->eventScript().clear();
		ASSERT_TRUE(_sys->eventScript().parse("1000 key 97\nf100 key 99\n"));
		g_system->delayMillis(10);
		Common::Event ev;
		EXPECT_FALSE(em->pollEvent(ev));
		EXPECT_FALSE(em->pollEvent(ev));
		ASSERT_TRUE(_sys->eventScript().parse(text));
		ASSERT_TRUE(em->pollEvent(ev));
		EXPECT_EQ(Common::EVENT_KEYDOWN, ev.type);
		EXPECT_EQ(Common::KEYCODE_b, ev.kbd.keycode);
		ASSERT_TRUE(em->pollEvent(ev));
		EXPECT_EQ(Common::EVENT_KEYUP, ev.type);
		EXPECT_FALSE(em->pollEvent(ev));
	}
}

// How long the event manager tells that no event arrives: until the script's next timed event
// falls due, or till the stop time is reached (a wait of that length and one more millisecond
// in one go stays short of passing it), and not at all while something waits to be polled, was
// just added or a quit is pending. A wait over the quiet time and the millisecond after it finds
// the next event no later than polls every millisecond would.
TEST_F(HeadlessTest, TheEventsTellHowLongNothingArrives) {
	const uint32 kNone = 0xFFFFFFFF;
	const struct Case {
		const char *what;
		const char *script;
		uint32 nextTimed; // the script's first timed event after the start (kNone: none)
		uint32 stopAt;    // kNone: no stop
		int extra;        // 1: a mouse move queued, 2: a key added to the script, 0: nothing
		bool quiet;       // whether the manager can tell at all
	} cases[] = {
		{ "a timed event", "50 key 97\n", 50, kNone, 0, true },
		{ "the stop before the event", "50 key 97\n", 50, 30, 0, true },
		{ "the event before the stop", "25 key 97\n", 25, 30, 0, true },
		{ "the stop time reached", "50 key 97\n", 50, 10, 0, true },
		{ "only events after frames", "f5 key 97\n", kNone, kNone, 0, true },
		{ "an event queued", "50 key 97\n", 50, kNone, 1, false },
		// The script knows its events as they are added: the one added at 20 ms is next.
		{ "an event just added", "50 key 97\n", 20, kNone, 2, true },
		{ "a quit taken in", "10 quit\n50 key 97\n", 50, kNone, 0, false },
	};
	const uint32 now = 10;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Backends::uninstallSystem(true);
		_sys = Backends::createHeadlessSystem();
		Backends::installSystem(_sys);
		initGraphics(4, 2);
		ASSERT_TRUE(_sys->eventScript().parse(c.script));
		if (c.stopAt != kNone)
			_sys->setStopMillis(c.stopAt);
		Common::EventManager *em = g_system->getEventManager();
		Common::Event ev;
		g_system->delayMillis(now);
		while (em->pollEvent(ev)) {
		}
		if (c.extra == 1)
			g_system->warpMouse(1, 1);
		if (c.extra == 2) {
			ASSERT_TRUE(_sys->eventScript().parse("20 key 98\n"));
		}
		uint32 expected = 0;
		if (c.quiet)
			expected = MIN(c.nextTimed - now - 1, c.stopAt == kNone ? kNone : c.stopAt > now ? c.stopAt - now - 1 : 0);
		const uint32 quiet = em->quietMillis();
		EXPECT_EQ(expected, quiet);
		if (!c.quiet || quiet > 1000)
			continue;
		g_system->delayMillis(quiet + 1);
		if (quiet > 0) {
			EXPECT_FALSE(_sys->stopped()) << "a wait of more than a millisecond did not pass the stop time";
		}
		uint32 foundAt = 0;
		for (int i = 0; i < 5 && !foundAt; i++) {
			if (em->pollEvent(ev))
				foundAt = g_system->getMillis();
			else
				g_system->delayMillis(1);
		}
		EXPECT_EQ(c.stopAt == kNone ? c.nextTimed : MIN(c.nextTimed, c.stopAt + 1), foundAt);
	}
}

// A quit the script ended with and that is still pending a while later (the game asked a
// question nobody is left to answer) is asked for anew: the quit state is cleared and a fresh
// quit event follows. While the script still has events, or before the while is up, nothing is
// repeated.
TEST_F(HeadlessTest, UnansweredQuitAfterTheScriptIsAskedAgain) {
	initGraphics(320, 200);
	ASSERT_TRUE(_sys->eventScript().parse("100 quit\n9000 key 97\n"));
	Common::EventManager *em = g_system->getEventManager();
	Common::Event ev;
	auto drain = [&]() {
		int quits = 0;
		while (em->pollEvent(ev))
			quits += ev.type == Common::EVENT_QUIT;
		return quits;
	};
	g_system->delayMillis(100);
	EXPECT_EQ(1, drain());
	EXPECT_TRUE(em->shouldQuit());
	g_system->delayMillis(HeadlessSystem::kQuitRepeatMillis + 1000);
	EXPECT_TRUE(em->shouldQuit()) << "a key is still to come";
	g_system->delayMillis(3000); // the key at 9000, the script's last event
	drain();
	g_system->delayMillis(HeadlessSystem::kQuitRepeatMillis - 100);
	EXPECT_TRUE(em->shouldQuit());
	drain();
	g_system->delayMillis(100);
	EXPECT_FALSE(em->shouldQuit()) << "the old request is withdrawn";
	ASSERT_TRUE(em->pollEvent(ev));
	EXPECT_EQ(Common::EVENT_QUIT, ev.type);
	EXPECT_TRUE(em->shouldQuit());
	g_system->delayMillis(100);
	EXPECT_TRUE(em->shouldQuit()) << "asked once a while";
}

// A run stopped at a game time keeps the frame shown at that time, though the game draws on
// while it ends (a question on the quit), and is asked to quit as by a closed window: once at
// the stop, and again only kQuitRepeatMillis later when the game's question took that quit.
TEST_F(HeadlessTest, StopAtATimeKeepsTheFrameShownThen) {
	struct Ticker {
		static void proc(void *) {}
	};
	struct Case {
		uint32 stopAt;
		bool timer; // a timer installed: the clock steps by single milliseconds
		int colour; // of the frame kept; 9 is the frame drawn after the stop
	};
	// Frames of colours 1, 2 and 3 are presented at 0, 100 and 200 ms, the question (9) at 300.
	const Case cases[] = {
		{ 0, false, 1 }, { 99, false, 1 }, { 150, false, 2 }, { 150, true, 2 },
		{ 200, false, 3 }, { 200, true, 3 }, { 250, true, 3 }, { 5000, false, 9 },
	};
	for (const Case &c : cases) {
		Backends::uninstallSystem(true);
		_sys = Backends::createHeadlessSystem();
		Backends::installSystem(_sys);
		initGraphics(4, 2);
		setRampPalette();
		if (c.timer) {
			ASSERT_TRUE(g_system->getTimerManager()->installTimerProc(&Ticker::proc, 1000000, nullptr, "tick"));
		}
		_sys->setStopMillis(c.stopAt);
		for (int colour : { 1, 2, 3, 9 }) {
			g_system->fillScreen((uint32)colour);
			g_system->updateScreen();
			g_system->delayMillis(100);
		}
		const bool stops = c.stopAt < 400;
		EXPECT_EQ(stops, _sys->stopped()) << "stop at " << c.stopAt;
		EXPECT_EQ(ramp(c.colour), _sys->stopFrame().pixel(3, 1)) << "stop at " << c.stopAt;
		EXPECT_EQ(ramp(9), _sys->lastFrame().pixel(3, 1)) << "stop at " << c.stopAt;
		Common::Event ev;
		int quits = 0;
		while (g_system->getEventManager()->pollEvent(ev))
			quits += ev.type == Common::EVENT_QUIT;
		EXPECT_EQ(stops ? 1 : 0, quits) << "stop at " << c.stopAt;
		if (c.timer)
			g_system->getTimerManager()->removeTimerProc(&Ticker::proc);
	}

	// The last case's system, not stopped: a stop now keeps the frame now, once.
	Common::EventManager *em = g_system->getEventManager();
	_sys->stop();
	g_system->fillScreen(5);
	g_system->updateScreen();
	_sys->stop();
	EXPECT_EQ(ramp(9), _sys->stopFrame().pixel(0, 0));
	Common::Event ev;
	ASSERT_TRUE(em->pollEvent(ev));
	EXPECT_EQ(Common::EVENT_QUIT, ev.type);
	EXPECT_FALSE(em->pollEvent(ev)) << "one quit for the stop";
	g_system->delayMillis(HeadlessSystem::kQuitRepeatMillis - 100);
	EXPECT_TRUE(em->shouldQuit()) << "the stop's quit is not withdrawn at once";
	while (em->pollEvent(ev)) {
	}
	g_system->delayMillis(100);
	EXPECT_FALSE(em->shouldQuit()) << "an unanswered stop is withdrawn";
	ASSERT_TRUE(em->pollEvent(ev));
	EXPECT_EQ(Common::EVENT_QUIT, ev.type) << "and asked again";

	char dir[] = "/tmp/headlessstopXXXXXX";
	ASSERT_NE(nullptr, mkdtemp(dir));
	const Common::String path = Common::String(dir) + "/shot.png";
	ASSERT_TRUE(_sys->writeScreenshot(path));
	RGBFrame shot;
	ASSERT_TRUE(Testing::readRGBPng(path, shot));
	remove(path.c_str());
	rmdir(dir);
	EXPECT_EQ(ramp(9), shot.pixel(0, 0)) << "the screenshot is the stop frame";
}

// A dialog left open (dialog wait) is given its time as the window's dialog loop gives it: a
// timed message closes itself when its time is up, and the rest of the wait is the game's; a stop
// that falls in the wait closes the window over the dialog, which is cancelled then (a question
// is answered as a closed window answers it), and the game hears the quit.
TEST_F(HeadlessTest, ADialogLeftOpenIsGivenItsTimeAndEndsAtAStop) {
	struct Case {
		const char *name;
		bool timed;       // a message that closes itself after 2 s; otherwise a Yes/No question
		uint32 stopAt;    // 0: no stop
		int answer;
		uint32 clockFrom, clockTo;  // the clock once the dialog is closed
		int quits;
	};
	const Case cases[] = {
		{ "a timed message closes after its time", true, 0, GUI::kMessageOK, 2000, 2010, 0 },
		{ "a question left open, then answered", false, 0, GUI::kMessageOK, 5000, 5000, 0 },
		{ "a stop while the question is up", false, 3000, GUI::kMessageAlt, 3000, 3010, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Backends::uninstallSystem(true);
		_sys = Backends::createHeadlessSystem();
		Backends::installSystem(_sys);
		initGraphics(320, 200);
		if (c.stopAt)
			_sys->setStopMillis(c.stopAt);
		Common::String err;
		ASSERT_TRUE(_sys->eventScript().parse("0 dialog wait 5000\n0 dialog press MessageDialog.Button0\n", &err))
		    << err.c_str();
		int answer;
		if (c.timed) {
			GUI::TimedMessageDialog message(Common::U32String("Saved"), 2000);
			answer = message.runModal();
		} else {
			GUI::MessageDialog question(Common::U32String("Go on?"), Common::U32String("Yes"), Common::U32String("No"));
			answer = question.runModal();
		}
		EXPECT_EQ(c.answer, answer);
		EXPECT_GE(g_system->getMillis(), c.clockFrom);
		EXPECT_LE(g_system->getMillis(), c.clockTo);
		int quits = 0;
		Common::Event ev;
		while (g_system->getEventManager()->pollEvent(ev))
			quits += ev.type == Common::EVENT_QUIT;
		EXPECT_EQ(c.quits, quits);
	}
}

TEST_F(HeadlessTest, WarpMouseQueuesAMoveEvent) {
	initGraphics(320, 200);
	g_system->warpMouse(400, 120);
	Common::Event ev;
	ASSERT_TRUE(g_system->getEventManager()->pollEvent(ev));
	EXPECT_EQ(Common::EVENT_MOUSEMOVE, ev.type);
	EXPECT_EQ(Common::Point(319, 120), ev.mouse) << "positions are clamped to the screen";
}

// A mono stream at 22050 Hz: `length` samples of value `value`.
class ConstantStream : public Audio::AudioStream {
public:
	ConstantStream(int16 value, int length) : _value(value), _left(length) {}
	int readBuffer(int16 *buffer, const int numSamples) override {
		int n = MIN(numSamples, _left);
		for (int i = 0; i < n; ++i)
			buffer[i] = _value;
		_left -= n;
		return n;
	}
	bool isStereo() const override { return false; }
	int getRate() const override { return 22050; }
	bool endOfData() const override { return _left == 0; }

private:
	int16 _value;
	int _left;
};

TEST_F(HeadlessTest, MixerRendersAsTheClockAdvances) {
	Audio::Mixer *mixer = g_system->getMixer();
	ASSERT_NE(nullptr, mixer);
	EXPECT_TRUE(mixer->isReady());
	const uint64 rate = _sys->outputRate();
	EXPECT_EQ(rate, (uint64)mixer->getOutputRate());
	_sys->setKeepSamples(true);

	// Half a second of sound; nothing is consumed until the clock moves.
	Audio::SoundHandle h;
	mixer->playStream(Audio::Mixer::kSFXSoundType, &h, new ConstantStream(1000, 11025));
	EXPECT_TRUE(mixer->isSoundHandleActive(h));
	EXPECT_EQ(0u, _sys->renderedFrames());

	g_system->delayMillis(100);
	EXPECT_EQ(rate / 10, _sys->renderedFrames());
	EXPECT_EQ(100u, mixer->getSoundElapsedTime(h));
	EXPECT_EQ(1000, _sys->peakSample());
	ASSERT_EQ(rate / 10 * 2, _sys->samples().size());
	EXPECT_EQ(1000, _sys->samples()[0]);
	EXPECT_EQ(1000, _sys->samples()[rate / 10 * 2 - 1]) << "mono goes to both sides";
	EXPECT_TRUE(mixer->isSoundHandleActive(h));

	// Odd steps add up to exactly elapsed x rate samples.
	for (int i = 0; i < 7; ++i)
		g_system->delayMillis(3);
	EXPECT_EQ(121 * rate / 1000, _sys->renderedFrames());

	g_system->delayMillis(400);
	EXPECT_FALSE(mixer->isSoundHandleActive(h)) << "a sound ends once its samples were consumed";
	EXPECT_EQ(521 * rate / 1000, _sys->renderedFrames());
	EXPECT_EQ(0, _sys->samples().back());
}

// A run mixes at 22,050 Hz or at the rate TAVRINO_OUTPUT_RATE gives (a sound card's own), or at
// setOutputRate's, and renders that many frames a second; what is not a rate is told and left.
TEST(HeadlessRate, TheRateComesFromTheEnvironmentOrTheTest) {
	struct Case {
		const char *value; // null: unset
		uint rate;
		bool warned;
	};
	const Case cases[] = {
		{nullptr, 22050, false}, {"", 22050, false},     {"8000", 8000, false},       {"48000", 48000, false},
		{"768000", 768000, false}, {"768001", 22050, true}, {"0", 22050, true},         {"-44100", 22050, true},
		{"44k", 22050, true},      {"99999999999999999999", 22050, true},
	};
	const char *saved = getenv("TAVRINO_OUTPUT_RATE");
	const std::string savedValue = saved ? saved : "";
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value ? c.value : "unset");
		if (c.value)
			setenv("TAVRINO_OUTPUT_RATE", c.value, 1);
		else
			unsetenv("TAVRINO_OUTPUT_RATE");
		Testing::WarningLog log;
		HeadlessSystem *sys = Backends::createHeadlessSystem();
		Backends::installSystem(sys);
		EXPECT_EQ(c.rate, sys->outputRate());
		EXPECT_EQ(c.rate, g_system->getMixer()->getOutputRate());
		EXPECT_EQ(c.warned ? 1u : 0u, log.messages.size());
		for (const Common::String &w : log.messages)
			EXPECT_TRUE(w.contains("TAVRINO_OUTPUT_RATE")) << w.c_str();
		g_system->delayMillis(1000);
		EXPECT_EQ(c.rate, sys->renderedFrames());
		Backends::uninstallSystem(true);
	}
	if (saved)
		setenv("TAVRINO_OUTPUT_RATE", savedValue.c_str(), 1);
	else
		unsetenv("TAVRINO_OUTPUT_RATE");

	// A test's rate, before a sound plays: the second after it is that many frames.
	HeadlessSystem *sys = Backends::createHeadlessSystem();
	Backends::installSystem(sys);
	g_system->delayMillis(500);
	EXPECT_FALSE(sys->setOutputRate(0));
	EXPECT_FALSE(sys->setOutputRate(768001));
	ASSERT_TRUE(sys->setOutputRate(192000));
	EXPECT_EQ(192000u, g_system->getMixer()->getOutputRate());
	const uint64 before = sys->renderedFrames();
	g_system->delayMillis(1000);
	EXPECT_EQ(before + 192000, sys->renderedFrames());
	Audio::SoundHandle h;
	g_system->getMixer()->playStream(Audio::Mixer::kSFXSoundType, &h, new ConstantStream(1000, 11025));
	EXPECT_FALSE(sys->setOutputRate(48000)) << "not while a sound plays";
	EXPECT_EQ(192000u, sys->outputRate());
	Backends::uninstallSystem(true);
}

// A sound whose samples are the value the timer callbacks last set.
class SetByTimers : public Audio::AudioStream {
public:
	explicit SetByTimers(const int16 *value) : _value(value) {}
	int readBuffer(int16 *buffer, const int numSamples) override {
		for (int i = 0; i < numSamples; ++i)
			buffer[i] = *_value;
		return numSamples;
	}
	bool isStereo() const override { return false; }
	int getRate() const override { return 22050; }
	bool endOfData() const override { return false; }

private:
	const int16 *_value;
};

// Waits with timers installed pass the milliseconds in which no timer falls due in one step:
// every callback, sample and stop comes as with the clock moved one millisecond at a time.
TEST_F(HeadlessTest, LongWaitsWithTimersPlayAsSingleMilliseconds) {
	struct Timing {
		std::vector<uint32> at; // the callbacks' times
		int16 value = 0; // what the sound plays, the time of the latest callback
		uint32 wait = 0; // how long the first timer's callback waits
		static void first(void *refCon) {
			Timing *t = (Timing *)refCon;
			record(t);
			if (t->wait)
				g_system->delayMillis(t->wait);
		}
		static void second(void *refCon) { record((Timing *)refCon); }
		static void record(Timing *t) {
			t->at.push_back(g_system->getMillis());
			t->value = (int16)(g_system->getMillis() * 3 + 1);
		}
	};
	struct Case {
		const char *what;
		int32 firstUs, secondUs; // the timers' intervals (0: none)
		uint32 wait, stopAt; // stopAt 0: no stop
		std::vector<uint32> waits;
	};
	const Case cases[] = {
		{ "a timer every 10 ms", 10000, 0, 0, 0, { 95, 3, 40 } },
		{ "timers every 7 and 11 ms", 7000, 11000, 0, 0, { 100, 1, 57 } },
		{ "a timer every 2.5 ms", 2500, 0, 0, 0, { 50, 2 } },
		{ "a callback that waits", 10000, 4000, 3, 0, { 60, 25 } },
		{ "a stop inside a wait", 40000, 0, 0, 150, { 100, 100, 100 } },
		{ "a stop at a timer's time", 50000, 0, 0, 50, { 120 } },
	};
	struct Run {
		std::vector<uint32> at;
		Common::Array<int16> samples;
		uint32 millis = 0;
		bool stopped = false;
		uint32 askedAgainAt = 0;
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Run runs[2];
		for (int singles = 0; singles < 2; ++singles) {
			Backends::uninstallSystem(true);
			_sys = Backends::createHeadlessSystem();
			Backends::installSystem(_sys);
			_sys->setKeepSamples(true);
			Timing t;
			t.wait = c.wait;
			Audio::SoundHandle h;
			g_system->getMixer()->playStream(Audio::Mixer::kSFXSoundType, &h, new SetByTimers(&t.value));
			Common::TimerManager *timers = g_system->getTimerManager();
			ASSERT_TRUE(timers->installTimerProc(&Timing::first, c.firstUs, &t, "first"));
			if (c.secondUs) {
				ASSERT_TRUE(timers->installTimerProc(&Timing::second, c.secondUs, &t, "second"));
			}
			if (c.stopAt)
				_sys->setStopMillis(c.stopAt);
			for (uint32 ms : c.waits) {
				if (singles) {
					for (uint32 i = 0; i < ms; ++i)
						g_system->delayMillis(1);
				} else {
					g_system->delayMillis(ms);
				}
			}
			Run &r = runs[singles];
			r.millis = g_system->getMillis();
			r.stopped = _sys->stopped();
			// The stop's quit, left unanswered, and when it is withdrawn to be asked again.
			Common::EventManager *em = g_system->getEventManager();
			Common::Event ev;
			bool quit = false;
			for (uint32 i = 0; c.stopAt && i < HeadlessSystem::kQuitRepeatMillis + 500 && !r.askedAgainAt; ++i) {
				if (quit && !em->shouldQuit())
					r.askedAgainAt = g_system->getMillis();
				while (em->pollEvent(ev))
					quit |= ev.type == Common::EVENT_QUIT;
				g_system->delayMillis(1);
			}
			timers->removeTimerProc(&Timing::first);
			timers->removeTimerProc(&Timing::second);
			r.at = t.at;
			r.samples = _sys->samples();
			g_system->getMixer()->stopAll();
		}
		const Run &once = runs[0], &singly = runs[1];
		EXPECT_EQ(singly.at, once.at);
		EXPECT_FALSE(singly.at.empty());
		ASSERT_EQ(singly.samples.size(), once.samples.size());
		EXPECT_EQ(0, memcmp(singly.samples.data(), once.samples.data(), once.samples.size() * sizeof(int16)))
			<< "the samples differ";
		EXPECT_EQ(singly.millis, once.millis);
		EXPECT_EQ(singly.stopped, once.stopped);
		EXPECT_EQ(c.stopAt != 0, singly.stopped);
		EXPECT_EQ(singly.askedAgainAt, once.askedAgainAt);
		EXPECT_EQ(c.stopAt != 0, singly.askedAgainAt != 0);
	}
}

TEST_F(HeadlessTest, ScreenshotIsWrittenAsPng) {
	char dir[] = "/tmp/headlessshotXXXXXX";
	ASSERT_NE(nullptr, mkdtemp(dir));
	Common::String path = Common::String(dir) + "/shot.png";
	EXPECT_FALSE(_sys->writeScreenshot(path)) << "no frame presented yet";

	initGraphics(5, 3);
	setRampPalette();
	g_system->fillScreen(3);
	g_system->updateScreen();
	ASSERT_TRUE(_sys->writeScreenshot(path));

	FILE *f = fopen(path.c_str(), "rb");
	ASSERT_NE(nullptr, f);
	Common::Array<byte> file(4096);
	file.resize((uint32)fread(file.data(), 1, file.size(), f));
	fclose(f);
	ASSERT_GE(file.size(), 26u);
	const byte *head = file.data();
	const byte signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
	EXPECT_EQ(0, memcmp(head, signature, 8));
	EXPECT_EQ(0, memcmp(head + 12, "IHDR", 4));
	EXPECT_EQ(5u, READ_BE_UINT32(head + 16));
	EXPECT_EQ(3u, READ_BE_UINT32(head + 20));
	EXPECT_EQ(8, head[24]) << "bit depth";
	EXPECT_EQ(2, head[25]) << "RGB colour type";
	remove(path.c_str());

	// The picture reads back with the frame's colours.
	Common::MemoryReadStream in(file.data(), file.size());
	Image::PNGDecoder dec;
	ASSERT_TRUE(dec.loadStream(in));
	const Graphics::Surface *pic = dec.getSurface();
	ASSERT_NE(nullptr, pic);
	ASSERT_EQ(5, pic->w);
	ASSERT_EQ(3, pic->h);
	byte r, g, b;
	pic->format.colorToRGB(pic->getPixel(4, 2), r, g, b);
	EXPECT_EQ(ramp(3), ((uint32)r << 16) | ((uint32)g << 8) | b);

	EXPECT_FALSE(_sys->writeScreenshot(Common::String(dir) + "/missing/shot.png"));
	rmdir(dir);
}

// The screen's thumbnail is the box-filtered picture grabScreenRGB hands out (cursor, overlay
// and shake included), whether a frame was presented or not, in any screen format.
TEST_F(HeadlessTest, ScreenThumbnailIsTheGrabbedFrameScaled) {
	struct Case {
		const char *name;
		int w, h;
		bool trueColour, cursor, overlay, shake, present;
	} cases[] = {
		{ "odd size, not presented", 333, 7, false, true, false, false, false },
		{ "8-bit", 320, 200, false, false, false, false, true },
		{ "8-bit, cursor, shaken", 320, 200, false, true, false, true, true },
		{ "8-bit, overlay", 640, 480, false, false, true, false, true },
		{ "true colour, cursor", 640, 400, true, true, false, false, true },
	};
	const Graphics::PixelFormat rgb565 = Graphics::PixelFormat::createFormatRGB565();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		initGraphics(c.w, c.h, c.trueColour ? &rgb565 : nullptr);
		setRampPalette();
		const int bpp = c.trueColour ? 2 : 1;
		Common::Array<byte> px((uint32)(c.w * c.h * bpp));
		for (int i = 0; i < c.w * c.h; ++i) {
			const uint32 v = (uint32)(i * 37 + i / c.w * 11);
			if (c.trueColour)
				WRITE_UINT16(&px[i * 2], (uint16)(v * 2654435761u >> 16));
			else
				px[i] = (byte)v;
		}
		g_system->copyRectToScreen(px.data(), c.w * bpp, 0, 0, c.w, c.h);
		const byte cursor[4] = { 3, 250, 9, 3 };
		g_system->setMouseCursor(cursor, 2, 2, 0, 0, 9);
		g_system->showMouse(c.cursor);
		g_system->warpMouse(c.w / 2 + 1, c.h / 2);
		g_system->setShakePos(c.shake ? 3 : 0, c.shake ? -2 : 0);
		uint32 *ov = _sys->overlayPixels();
		for (int i = 0; i < c.w * c.h; ++i)
			ov[i] = (i % 7) ? 0 : 0x80FFFFFFu;
		if (c.overlay)
			g_system->showOverlay();
		else
			g_system->hideOverlay();
		if (c.present)
			g_system->updateScreen();

		Common::Array<byte> rgb;
		int w = 0, h = 0;
		ASSERT_TRUE(g_system->grabScreenRGB(rgb, w, h));
		Graphics::Surface t;
		ASSERT_TRUE(Graphics::createThumbnail(t));
		const int tw = t.w, th = t.h;
		ASSERT_EQ(160, tw);
		ASSERT_EQ(MAX(1, h * 160 / w), th);
		for (int y = 0; y < th; ++y)
			for (int x = 0; x < tw; ++x) {
				const int x0 = x * w / tw, x1 = MAX(x0 + 1, (x + 1) * w / tw);
				const int y0 = y * h / th, y1 = MAX(y0 + 1, (y + 1) * h / th);
				uint32 sum[3] = { 0, 0, 0 }, n = 0;
				for (int yy = y0; yy < y1; ++yy)
					for (int xx = x0; xx < x1; ++xx, ++n)
						for (int k = 0; k < 3; ++k)
							sum[k] += rgb[(uint32)(yy * w + xx) * 3 + k];
				ASSERT_EQ(t.format.RGBToColor((uint8)((sum[0] + n / 2) / n), (uint8)((sum[1] + n / 2) / n),
				                              (uint8)((sum[2] + n / 2) / n)),
				          t.getPixel(x, y))
				    << "at " << x << "," << y;
			}
		t.free();
	}
}

} // End of anonymous namespace
