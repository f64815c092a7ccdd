/*
 * Draws pictures, flips view ports and composes the screen in a started CD-i game, then checks
 * pixels, header fields, screen colours and warnings. The drawing tests build pictures with
 * CdiPictures and compare the bytes drawPic, fillPic, quickBox and readPix leave or return. The
 * view port tests set up a group of planes, draw into a page and call flip, which runs the restore
 * callbacks and swaps the pages. Tests of the visible result go on through the compositor and
 * sample pixel (100, 100) or the cursor's place. Callbacks are plain functions, so they share
 * their results with the tests through file globals.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/endian.h"
#include "testing/testing.h"

#include "fixtures/cdi_pictures.h"
#include "quon/cdi/compositor.h"
#include "quon/quon.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

typedef CdiPictures::Bytes Bytes;

// Bits of a picture's first word, which the fixture's builders take as flags and setPictureWord
// can change later at offset 0.
const uint16 kClip = 0x0001;
const uint16 kTransparent = 0x0002;

Bytes row(std::initializer_list<byte> bytes) {
	Bytes b;
	for (byte v : bytes)
		b.push_back(v);
	return b;
}

// Takes a prefix of raw pixel memory as Bytes, so one EXPECT_EQ compares the whole run and also
// catches a write just past the picture.
Bytes firstBytes(const byte *p, int n) {
	return Bytes(p, n);
}

TEST(QuonCDiPictures, DrawPicClipsMapsAndCutsRows) {
	// In the run-length rows a byte below 0x80 is one pixel. A byte with the top bit set is a run:
	// its low seven bits are the colour and the next byte the length, where 0 means up to the end
	// of the row. With width 8, { 0x83, 4, 9, 0x87, 0 } gives 3 3 3 3 9 7 7 7, and drawn at x = -2
	// with kClip it leaves 3 3 9 7 7 7.
	struct Case {
		const char *name;
		int16 width, height;
		Bytes rows; // empty: a bitmap whose pixel in column c is c + 1
		uint16 flags;
		// The mask is applied before the XOR: pixel 1 with 0x0F and 0x40 becomes 0x41, where the
		// other order would give 1.
		byte mask, xorValue;
		// A negative x cuts columns off the left when kClip is set; without the flag nothing is
		// drawn and a warning is given.
		int16 x;
		Bytes expected; // destination row 0 from column 0
		// Null means the draw must give no warning at all. With kClip even a row with too many
		// pixels is cut in silence.
		const char *warning;
	} const cases[] = {
		{ "left cut", 10, 10, {}, kClip, 255, 0, -3, row({ 4, 5, 6, 7, 8, 9, 10, 0 }), nullptr },
		{ "no clip left of the picture", 10, 10, {}, 0, 255, 0, -3, row({ 0, 0 }), "drawn outside of its destination" },
		{ "colour map", 3, 1, {}, 0, 0x0F, 0x40, 1, row({ 0, 0x41, 0x42, 0x43, 0 }), nullptr },
		{ "colour 0 transparent", 3, 1, row({ 0, 2, 0x80, 0 }), kTransparent, 255, 0, 0, row({ 0xEE, 2, 0xEE, 0xEE }), nullptr },
		{ "too many pixels", 2, 1, row({ 1, 2, 3, 0x85, 0 }), 0, 255, 0, 0, row({ 1, 2, 0xEE }), "more pixels than the picture width" },
		{ "run too long", 3, 1, row({ 0x81, 5, 0x80, 0 }), 0, 255, 0, 0, row({ 0xEE, 0xEE }), "run is longer than the rest of the row" },
		{ "too many pixels, clipped", 3, 1, row({ 1, 2, 3, 4, 0x85, 0 }), kClip, 255, 0, -1, row({ 2, 3, 0xEE }), nullptr },
		{ "run across the cut", 8, 1, row({ 0x83, 4, 9, 0x87, 0 }), kClip, 255, 0, -2, row({ 3, 3, 9, 7, 7, 7, 0xEE }), nullptr },
		{ "fill across the cut", 8, 1, row({ 1, 0x86, 0 }), kClip, 255, 0, -2, row({ 6, 6, 6, 6, 6, 6, 0xEE }), nullptr },
	};
	inStartedCDiGame(false, [&](QuonEngine &engine, Testing::TestHost &) {
		for (const Case &k : cases) {
			// A new fixture for each case gives it pictures of its own, so nothing drawn by an
			// earlier case is left in the destination.
			CdiPictures pics(engine);
			byte *src;
			if (k.rows.empty()) {
				src = pics.bitmap(k.width, k.height, 0, k.flags);
				for (int y = 0; y < k.height; y++)
					for (int x = 0; x < k.width; x++)
						pics.pixels(src)[y * k.width + x] = (byte)(x + 1);
			} else {
				src = pics.runLength(k.width, k.height, k.rows, k.flags);
			}
			// Bytes 3 and 4 of the picture header hold the mask and the XOR value of the colour
			// map. They are set after the picture is built and before it is drawn.
			src[3] = k.mask;
			src[4] = k.xorValue;
			// Run-length cases start from 0xEE so that a skipped pixel can be told from one drawn
			// with colour 0. The transparent case relies on this: { 0, 2, 0x80, 0 } must leave
			// 0xEE, 2, 0xEE.
			byte initial = k.rows.empty() ? 0 : 0xEE;
			byte *dst = pics.bitmap(384, 10, initial);
			Testing::WarningLog log("QuonEngine::drawPic()");
			engine.drawPic(src, dst, k.x, 0);
			EXPECT_EQ(firstBytes(pics.pixels(dst), k.expected.size()), k.expected) << k.name;
			// Has to be an ASSERT, since messages[0] is read below and must exist. It leaves the
			// lambda, so the remaining cases are not run after a failure.
			ASSERT_EQ(log.messages.size(), k.warning ? 1u : 0u) << k.name;
			if (k.warning) {
				EXPECT_NE(strstr(log.messages[0].c_str(), k.warning), nullptr) << log.messages[0].c_str();
			}
		}
	});
}

int g_addRectCalls;
// Stands in for the rectangle list. The first big-endian word of the rectangle is the x of the
// picture, 7 in the one draw made while this hook is set.
void countRect(byte *, uint16 page, byte *rect) {
	g_addRectCalls++;
	EXPECT_EQ(page, 0);
	EXPECT_EQ((int16)READ_BE_UINT16(rect), 7);
}

TEST(QuonCDiPictures, SaveRectanglesOfAPage) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &) {
		CdiPictures pics(engine);
		// The page has 2 and 3 as its last arguments, yet the recorded rectangle below reads 10,
		// 20, exactly the position passed to drawPic.
		byte *page = pics.bitmap(64, 64, 0, 0, 2, 3);
		byte *vp = pics.viewPort({ page, pics.bitmap(64, 64, 0) }, 0);
		byte *box = pics.bitmap(4, 5, 1);
		Testing::WarningLog log("QuonEngine::drawPic()");
		// 32 rectangles just fill the list of page 0; its count is the big-endian word at offset
		// 64 and its list pointer is at 52.
		for (int i = 0; i < 32; i++)
			engine.drawPic(box, vp, 10, 20);
		EXPECT_EQ(READ_BE_UINT16(vp + 64), 32);
		const byte *list = engine.getResolvedPtr(vp, 52);
		EXPECT_EQ(firstBytes(list, 8), row({ 0, 10, 0, 20, 0, 4, 0, 5 })) << "in shared coordinates";
		EXPECT_TRUE(log.messages.empty());
		// The 33rd rectangle no longer fits. The count turns to -1, which later makes a restore
		// copy the whole page, and the 34th draw adds no second warning.
		engine.drawPic(box, vp, 10, 20);
		engine.drawPic(box, vp, 10, 20);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "The save rectangle list of page 0 is full or missing"), nullptr);
		EXPECT_EQ((int16)READ_BE_UINT16(vp + 64), -1);

		// Pictures that record nothing, and a view port that hands rectangles to its hook.
		WRITE_BE_UINT16(vp + 64, 0);
		// Bit 0x0800 in the picture's first word keeps the draw from recording a rectangle. It is
		// cleared again before the next check so that only the destination differs there.
		QuonEngine::setPictureWord(box, 0, 0x0800);
		engine.drawPic(box, vp, 10, 20);
		EXPECT_EQ(READ_BE_UINT16(vp + 64), 0);
		QuonEngine::setPictureWord(box, 0, 0);
		// Drawn into the page itself instead of the view port, so there is no list to record into.
		engine.drawPic(box, page, 10, 20);
		EXPECT_EQ(READ_BE_UINT16(vp + 64), 0);
		g_addRectCalls = 0;
		// With an add hook in slot 134 the rectangle goes to the hook and the list count stays 0.
		engine.setViewPortAddHook(vp, 134, countRect);
		engine.drawPic(box, vp, 7, 20);
		EXPECT_EQ(g_addRectCalls, 1);
		EXPECT_EQ(READ_BE_UINT16(vp + 64), 0);
	});
}

// A fault met drawing a picture is told once for the picture (and its destination), however
// often it is drawn: the same fault of another picture is told again.
TEST(QuonCDiPictures, EachFaultOfDrawingIsToldOnce) {
	const struct {
		const char *label;
		// Called twice for each case, to get two pictures with the same fault at different
		// addresses.
		std::function<byte *(CdiPictures &)> make;
		std::function<void(QuonEngine &, byte *picture, byte *destination)> use;
		const char *warning;
	} cases[] = {
		{ "drawn with no rows", [](CdiPictures &p) { return p.bitmap(4, 0, 1); },
		  [](QuonEngine &e, byte *pic, byte *dst) { e.drawPic(pic, dst, 0, 0); }, "drawPic(): The picture has no rows" },
		{ "drawn outside", [](CdiPictures &p) { return p.bitmap(2, 2, 1); },
		  [](QuonEngine &e, byte *pic, byte *dst) { e.drawPic(pic, dst, 0, 9); },
		  "drawPic(): The picture is drawn outside of its destination" },
		{ "drawn with a row too long", [](CdiPictures &p) { return p.runLength(2, 1, row({ 1, 2, 3, 0x80, 0 })); },
		  [](QuonEngine &e, byte *pic, byte *dst) { e.drawPic(pic, dst, 0, 0); },
		  "drawPic(): The row has more pixels than the picture width" },
		{ "filled with no rows", [](CdiPictures &p) { return p.runLength(4, 0, row({ 0x80, 0 })); },
		  [](QuonEngine &e, byte *pic, byte *) { e.fillPic(pic, 3); }, "fillPic(): The picture has no rows" },
		{ "filled empty", [](CdiPictures &p) { return p.bitmap(0, 3, 1); },
		  [](QuonEngine &e, byte *pic, byte *) { e.fillPic(pic, 3); }, "fillPic(): The picture is empty" },
		{ "read outside", [](CdiPictures &p) { return p.bitmap(2, 2, 1); },
		  [](QuonEngine &e, byte *pic, byte *) { e.readPix(pic, 5, 5); }, "readPix(): The position (5, 5) is outside" },
	};
	inStartedCDiGame(false, [&](QuonEngine &engine, Testing::TestHost &) {
		for (const auto &k : cases) {
			CdiPictures pics(engine);
			// Ten rows high, so that the 2 x 2 picture drawn at row 9 has its second row past the
			// end.
			byte *destination = pics.bitmap(384, 10, 0);
			byte *first = k.make(pics), *second = k.make(pics);
			Testing::WarningLog log("QuonEngine::");
			// Three uses of one picture must leave a single message.
			for (int i = 0; i < 3; i++)
				k.use(engine, first, destination);
			ASSERT_EQ(log.messages.size(), 1u) << k.label;
			EXPECT_TRUE(log.messages[0].contains(k.warning)) << k.label << ": " << log.messages[0].c_str();
			// The second picture has the same contents and the same destination, so its message
			// shows that the record of told faults goes by picture and not by the kind of fault.
			k.use(engine, second, destination);
			EXPECT_EQ(log.messages.size(), 2u) << k.label;
		}
	});
}

TEST(QuonCDiPictures, FillReadAndBoxes) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &) {
		CdiPictures pics(engine);
		// 240 rows of two bytes need 480 bytes. The 20 spare bytes keep 0xEE unless fillPic writes
		// too far.
		Bytes big(500, 0xEE);
		byte *rl = pics.runLength(384, 240, big);
		// Each row becomes one run to the end of the row: 0x80 | 5, then 0. The last row starts at
		// byte 239 * 2 = 478.
		engine.fillPic(rl, 5);
		const byte *p = pics.pixels(rl);
		EXPECT_EQ(firstBytes(p, 4), row({ 0x85, 0, 0x85, 0 }));
		EXPECT_EQ(p[478], 0x85);
		EXPECT_EQ(p[480], 0xEE) << "two bytes a row";

		byte *plain = pics.bitmap(384, 3, 0);
		// The box takes colour 6 from here. The check below wants columns 4 to 15 of rows 0 and 1,
		// twelve pixels although the width passed is 10, and row 2 and the other columns
		// untouched.
		engine._drawInfo = { 6, 5, 0 };
		engine.quickBox(plain, 10, 2);
		for (int y = 0; y < 3; y++)
			for (int x = 0; x < 20; x++)
				EXPECT_EQ(pics.pixel(plain, x, y), (y < 2 && x >= 4 && x <= 15) ? 6 : 0) << x << "," << y;

		// Row 0 is colour 1 throughout. Row 1 is 5, then three pixels of 2, then 3 up to column
		// 11. The last pair lies past the height of 2, so reading y = 2 must give 0xFFFF and not
		// colour 9.
		byte *rows = pics.runLength(12, 2, row({ 0x81, 0, 5, 0x82, 3, 0x83, 0, 0x89, 0 }));
		struct Case {
			int16 x, y;
			// For a run-length picture readPix returns the colour with 0xFF in the high byte, and
			// 0xFFFF for a position outside. A bitmap gives the bare colour, and 0 with a warning
			// outside.
			uint16 value;
		} const cases[] = { { 0, 0, 0xFF01 }, { 11, 0, 0xFF01 }, { 0, 1, 0xFF05 }, { 2, 1, 0xFF02 },
			                { 10, 1, 0xFF03 }, { -1, 0, 0xFFFF }, { 0, 2, 0xFFFF } };
		for (const Case &k : cases)
			EXPECT_EQ(engine.readPix(rows, k.x, k.y), k.value) << k.x << "," << k.y;

		byte *bitmap = pics.bitmap(4, 4, 8);
		EXPECT_EQ(engine.readPix(bitmap, 3, 3), 8);
		// Created after the run-length reads, so their positions outside the picture do not add to
		// the count checked here.
		Testing::WarningLog log("QuonEngine::readPix()");
		EXPECT_EQ(engine.readPix(bitmap, 0, 4), 0);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "The position (0, 4) is outside of the picture"), nullptr);
	});
}

// The bodies are empty because the tests compare the addresses and never need the hooks to run.
void hookA(byte *) {}
void hookB(byte *) {}

// A hook slot holds a 32-bit value that stands for a registered function, not the pointer itself.
// The same function gives the same value in any view port and at either offset tried here, and
// different functions give different values.
TEST(QuonCDiViewPorts, HookSlotsShareTheRegistry) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &) {
		CdiPictures pics(engine);
		byte *p = pics.bitmap(4, 4, 0);
		byte *one = pics.viewPort({ p }, 0), *two = pics.viewPort({ p }, 0);
		engine.setViewPortHook(one, 130, hookA);
		engine.setViewPortHook(two, 130, hookB);
		engine.setViewPortHook(two, 138, hookA);
		EXPECT_EQ(READ_UINT32(one + 130), READ_UINT32(two + 138));
		EXPECT_NE(READ_UINT32(one + 130), READ_UINT32(two + 130));
		EXPECT_EQ(engine.getViewPortHook(two, 138), &hookA);
		// Setting a null hook writes 0 to the slot. Looking up such an empty slot gives null
		// without a warning, which is why two messages and not three are expected at the end.
		engine.setViewPortHook(one, 130, nullptr);
		EXPECT_EQ(READ_UINT32(one + 130), 0u);

		Testing::WarningLog log("QuonEngine::");
		EXPECT_EQ(engine.getViewPortHook(one, 130), nullptr);
		// Neither this value nor the 1 below was handed out for a hook, so both lookups must
		// return null and warn. The offsets appear in hexadecimal in the messages: 138 is 0x8A and
		// 134 is 0x86.
		WRITE_UINT32(one + 138, 0x80000063);
		EXPECT_EQ(engine.getViewPortHook(one, 138), nullptr);
		WRITE_UINT32(one + 134, 0x00000001);
		EXPECT_EQ(engine.getViewPortAddHook(one, 134), nullptr);
		ASSERT_EQ(log.messages.size(), 2u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "getViewPortHook(): The hook slot at offset 0x8A does not hold"), nullptr);
		EXPECT_NE(strstr(log.messages[1].c_str(), "getViewPortAddHook(): The hook slot at offset 0x86 does not hold"), nullptr);
	});
}

// A view port without a page, or with a hook slot that holds no hook, is told once however
// often the game sets it up or looks the hook up; another view port is told again.
TEST(QuonCDiViewPorts, FaultsOfAViewPortAreToldOnce) {
	const struct {
		const char *what;
		// Puts its own bad value into the view port before the call, so it can be run on a newly
		// built view port and repeated without other preparation.
		std::function<void(QuonEngine &, byte *vp)> use;
		const char *warning;
	} cases[] = {
		{ "set up without a page",
		  [](QuonEngine &e, byte *vp) {
			  // Clears the page pointer at offset 32, which setUpViewPort needs to find the page.
			  WRITE_UINT32(vp + 32, 0);
			  e.setUpViewPort(vp, nullptr, nullptr, nullptr, nullptr, nullptr);
		  },
		  "setUpViewPort(): The view port has no page" },
		{ "a hook slot without a hook",
		  [](QuonEngine &e, byte *vp) {
			  WRITE_UINT32(vp + 138, 0x80000063);
			  e.getViewPortHook(vp, 138);
		  },
		  "getViewPortHook(): The hook slot at offset 0x8A does not hold" },
		{ "an add hook slot without a hook",
		  [](QuonEngine &e, byte *vp) {
			  WRITE_UINT32(vp + 134, 1);
			  e.getViewPortAddHook(vp, 134);
		  },
		  "getViewPortAddHook(): The hook slot at offset 0x86 does not hold" },
	};
	inStartedCDiGame(false, [&](QuonEngine &engine, Testing::TestHost &) {
		for (const auto &c : cases) {
			CdiPictures pics(engine);
			byte *p = pics.bitmap(4, 4, 0);
			// Both view ports share one page, so the second message can come only from the view
			// port being a different one.
			byte *first = pics.viewPort({ p }, 0), *second = pics.viewPort({ p }, 0);
			Testing::WarningLog log("QuonEngine::");
			for (int i = 0; i < 4; i++)
				c.use(engine, first);
			ASSERT_EQ(log.messages.size(), 1u) << c.what;
			EXPECT_TRUE(log.messages[0].contains(c.warning)) << c.what << ": " << log.messages[0].c_str();
			c.use(engine, second);
			EXPECT_EQ(log.messages.size(), 2u) << c.what;
		}
	});
}

// Plane A shows colour-table pictures with full contribution, plane B nothing.
const std::initializer_list<uint32> kPlaneAProgram = { 0xC0000003, 0x78000000, 0xC1000008, 0x10000000, 0xDB00003F };
const std::initializer_list<uint32> kPlaneBProgram = { 0x10000000, 0x10000000, 0x10000000, 0x10000000, 0xDC000000 };

// Runs one field and returns the colour at (100, 100) as 0xRRGGBB. The order matters: the latch
// yields the signal, its handler runs, and only then is the field composed and read.
uint32 shownColour(QuonEngine &engine) {
	CdiCompositor &c = *engine._cdiCompositor;
	// The field's signal goes on to the field interrupt, which arms the next one.
	int32 code = c.latchField();
	if (code)
		engine.dispatchSignal(code);
	c.runField();
	byte r, g, b;
	c.format().colorToRGB(c.screen().getPixel(100, 100), r, g, b);
	return (uint32)r << 16 | (uint32)g << 8 | b;
}

// Marks the view port, asks for the flip and waits until it has happened. Without the wait the
// checks after it could still see the old pages.
void flip(QuonEngine &engine, byte *vp) {
	QuonEngine::setFlip(vp);
	engine.flipPage();
	engine.waitFlip();
}

// Page 1 is shown first, so the flips show page 0, page 1 and page 0 in turn. Page 1 is green and
// page 0 red, which tells them apart on the screen.
TEST(QuonCDiViewPorts, TwoPagesFlippedThreeTimesShowPageZero) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &) {
		CdiPictures pics(engine);
		byte *vp = pics.viewPort({ pics.page(384, 240, 1), pics.page(384, 240, 2) }, 0x21);
		WRITE_BE_UINT16(vp + 10, 1); // page 1 shown, page 0 drawn into
		pics.group({ vp }, kPlaneAProgram, kPlaneBProgram);
		engine.setPackedColor(1, 0xC00000);
		engine.setPackedColor(2, 0x00C000);
		engine.changeColorsImm();
		engine.initVPGroup();
		uint32 page1 = shownColour(engine);
		// The level is only compared with a lower bound because the colour has passed through the
		// compositor and the screen format. The other two channels must be exactly 0.
		EXPECT_GT(page1 & 0xFF00, 0x8000u);
		EXPECT_EQ(page1 & 0xFF00FF, 0u);

		flip(engine, vp);
		EXPECT_FALSE(engine._flipPending);
		uint32 page0 = shownColour(engine);
		EXPECT_GT(page0 & 0xFF0000, 0x800000u);
		EXPECT_EQ(page0 & 0xFFFF, 0u);
		flip(engine, vp);
		EXPECT_EQ(shownColour(engine), page1);
		flip(engine, vp);
		EXPECT_EQ(shownColour(engine), page0);
		// The word at 10 now reads 0, the page shown, and the word at 8 reads 1, the other page.
		// The pointer at 32 must resolve to the same memory as the one at 44.
		EXPECT_EQ(READ_BE_UINT16(vp + 8), 1);
		EXPECT_EQ(READ_BE_UINT16(vp + 10), 0);
		EXPECT_EQ(engine.getResolvedPtr(vp, 32), engine.getResolvedPtr(vp, 44));
	});
}

TEST(QuonCDiViewPorts, SaveRectangleModeRestoresTheNextDrawingPage) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &) {
		CdiPictures pics(engine);
		byte *page0 = pics.page(16, 16, 0), *page1 = pics.page(16, 16, 0);
		byte *vp = pics.viewPort({ page0, page1 }, 0x21, 0, 16, 16);
		pics.group({ vp }, kPlaneAProgram, kPlaneBProgram);
		engine.initVPGroup();
		byte *back = pics.bitmap(16, 16, 5);
		// Copies the back picture into page 0, the first drawing page, and starts its list empty.
		// Page 1 has not been drawn yet, so its count at offset 66 is -1.
		engine.setUpViewPort(vp, back, nullptr, QuonEngine::setUpSaveRectCb, nullptr, QuonEngine::restoreSaveRectCb);
		EXPECT_EQ(pics.pixel(page0, 15, 15), 5);
		EXPECT_EQ(READ_BE_UINT16(vp + 64), 0);
		EXPECT_EQ((int16)READ_BE_UINT16(vp + 66), -1);

		// Records a 2 x 2 rectangle at (3, 3) for page 0, the part to be restored when that page
		// is drawn into again.
		engine.drawPic(pics.bitmap(2, 2, 9), vp, 3, 3);
		pics.pixels(page0)[10] = 7; // drawn behind the view port's back: not restored
		flip(engine, vp);
		EXPECT_EQ(pics.pixel(page1, 0, 0), 5) << "a page with count -1 is restored whole";
		// Page 0 becomes the drawing page again. Its count was 1, so only that rectangle comes
		// back from the picture: the 7 at (10, 0) stays, and the count returns to 0.
		flip(engine, vp);
		EXPECT_EQ(pics.pixel(page0, 3, 3), 5);
		EXPECT_EQ(pics.pixel(page0, 4, 4), 5);
		EXPECT_EQ(pics.pixels(page0)[10], 7);
		EXPECT_EQ(READ_BE_UINT16(vp + 64), 0);
		EXPECT_EQ(READ_BE_UINT16(vp) & 0x40, 0);
	});
}

TEST(QuonCDiViewPorts, FillRectangleModeFillsThePage) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &) {
		CdiPictures pics(engine);
		byte *page0 = pics.page(16, 16, 0), *page1 = pics.page(16, 16, 0);
		byte *vp = pics.viewPort({ page0, page1 }, 0x21, 0, 16, 16);
		// The word at offset 26 is the colour the fill callbacks use in place of a back picture,
		// so setUpViewPort gets null for the picture.
		WRITE_BE_UINT16(vp + 26, 4);
		pics.group({ vp }, kPlaneAProgram, kPlaneBProgram);
		engine.initVPGroup();
		engine.setUpViewPort(vp, nullptr, nullptr, QuonEngine::setUpFillRectCb, nullptr, QuonEngine::restoreFillRectCb);
		EXPECT_EQ(pics.pixel(page0, 15, 15), 4);
		engine.drawPic(pics.bitmap(2, 2, 9), vp, 4, 0);
		// Page 1 is filled whole at this flip, as it has not been set up before. At the next one
		// page 0 has its drawn box filled with 4 again.
		flip(engine, vp);
		EXPECT_EQ(pics.pixel(page1, 15, 15), 4);
		flip(engine, vp);
		EXPECT_EQ(pics.pixel(page0, 4, 0), 4) << "the drawn box is filled again";
	});
}

TEST(QuonCDiViewPorts, SoftwareCursorIsDrawnAtTheFlipAndRemovedAfter) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &) {
		CdiPictures pics(engine);
		byte *page0 = pics.page(32, 32, 0), *page1 = pics.page(32, 32, 0);
		for (byte *p : { page0, page1 })
			QuonEngine::setPictureWord(p, 0, kClip);
		byte *vp = pics.viewPort({ page0, page1 }, 0x21, 0, 32, 32);
		pics.group({ vp }, kPlaneAProgram, kPlaneBProgram);
		engine.initVPGroup();
		pics.pixels(page0)[6 * 32 + 5] = 3; // the background under the cursor
		// The cursor is a 4 x 4 block of colour 9. At (5, 6) it covers up to (8, 9), so (9, 9) is
		// the first pixel outside, and the 3 put at its corner shows whether the background was
		// saved.
		engine.setUpCursor(pics.bitmap(4, 4, 9), vp, 2);
		ASSERT_EQ(engine._cursorMode, 2);
		engine.showCursor();
		engine.cursorPos(5, 6);
		flip(engine, vp);
		EXPECT_EQ(pics.pixel(page0, 5, 6), 9);
		EXPECT_EQ(pics.pixel(page0, 8, 9), 9);
		EXPECT_EQ(pics.pixel(page0, 9, 9), 0);
		EXPECT_EQ(READ_BE_UINT16(vp + 64), 0) << "the cursor records no rectangle";

		// This flip does two things: it draws the cursor into page 1, now shown, and puts the
		// saved background back into page 0, now free for drawing.
		engine.cursorPos(10, 10);
		flip(engine, vp);
		EXPECT_EQ(pics.pixel(page1, 10, 10), 9);
		EXPECT_EQ(pics.pixel(page0, 5, 6), 3) << "page 0's background is back";
		EXPECT_EQ(pics.pixel(page0, 8, 9), 0);

		// Hidden at a flip: that page keeps no background, and nothing is drawn.
		engine.hideCursor();
		flip(engine, vp);
		EXPECT_EQ(pics.pixel(page0, 10, 10), 0);
		// Without this mark the next restore of page 0 would put back a background that was not
		// saved at this flip.
		EXPECT_EQ(engine._cursorSavedX[0], QuonEngine::kNoSavedCursor);
		EXPECT_EQ(pics.pixel(page1, 10, 10), 0) << "page 1 restored";
	});
}


// The shown page's pixel the writers below change, and the colour index they write.
byte *g_writtenPixel;
const byte kWrittenIndex = 3;

// Interrupt node callbacks take no argument and signal handlers take the signal's code, so there
// is one writer of each form and both find the pixel through the global.
void writePixelCb() {
	*g_writtenPixel = kWrittenIndex;
}

void writePixelSignal(int32) {
	*g_writtenPixel = kWrittenIndex;
}

// A write to a shown page by each kind of writer, after fields that left the page as it was,
// shows on the next frame: each writer counts its write (or the heartbeat after it does).
TEST(QuonCDiViewPorts, PlaneWritesAfterUnchangedFieldsShow) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &host) {
		CdiPictures pics(engine);
		byte *shownPage = pics.page(384, 240, 1);
		// With a single page there is no flip to hide a missed write: the writers change the very
		// memory that is on the screen.
		byte *vp = pics.viewPort({ shownPage }, 0x21);
		pics.group({ vp }, kPlaneAProgram, kPlaneBProgram);
		engine.setPackedColor(1, 0xC00000);
		engine.setPackedColor(kWrittenIndex, 0x0000C0);
		engine.changeColorsImm();
		engine.initVPGroup();
		// Pixel (100, 100) of the 384 wide page, the same place the compositor's screen is sampled
		// at.
		g_writtenPixel = pics.pixels(shownPage) + 100 * 384 + 100;
		CdiCompositor &c = *engine._cdiCompositor;
		// Which of the two colours the screen shows there: red (index 1) or blue (the written one).
		auto shown = [&c]() {
			byte r, g, b;
			c.format().colorToRGB(c.screen().getPixel(100, 100), r, g, b);
			return r > 0x80 && b == 0 ? "red" : (b > 0x80 && r == 0 ? "blue" : "another colour");
		};
		// A field, then one after it with nothing written in between.
		auto unchangedFields = [&]() {
			// The first field brings the pixel just reset to 1 onto the screen, as pumpSignals
			// counts a write of the game. The second goes through quietHeartbeat with nothing
			// written, so it leaves the screen as unchanged.
			host.advanceTime(20);
			engine.pumpSignals();
			host.advanceTime(20);
			engine.quietHeartbeat();
		};
		struct Case {
			const char *writer;
			std::function<void()> write; // writes the pixel and runs the next field
		} const cases[] = {
			{ "game code, then a heartbeat", [&]() { *g_writtenPixel = kWrittenIndex; host.advanceTime(20); engine.pumpSignals(); } },
			{ "game code, then osSleep()", [&]() { *g_writtenPixel = kWrittenIndex; host.advanceTime(20); engine.osSleep(2); } },
			{ "game code, then waitFrame()", [&]() { *g_writtenPixel = kWrittenIndex; engine.waitFrame(1); } },
			{ "game code, then fadeICF()", [&]() { *g_writtenPixel = kWrittenIndex; engine.fadeICF(63, 63, 0, 0, 3); } },
			{ "game code, then waitMilliseconds()", [&]() { *g_writtenPixel = kWrittenIndex; engine.waitMilliseconds(40); } },
			{ "game code, then waitFlip()",
			  [&]() {
				  *g_writtenPixel = kWrittenIndex;
				  host.advanceTime(20);
				  // Set by hand so that waitFlip has a flip to wait for, although none was asked
				  // for.
				  engine._flipPending = true;
				  engine.waitFlip();
			  } },
			{ "an interrupt node",
			  [&]() {
				  // The node lives on the stack, so it must be taken out with deleteIntNode before
				  // the lambda returns.
				  IntNode node;
				  node.callback = writePixelCb;
				  node.flags = IntNode::kFlagEveryField;
				  engine.addIntNode(&node);
				  host.advanceTime(20);
				  // quietHeartbeat does not count writes on behalf of the game, so blue appears
				  // here only if the callback's own write was counted. The signal handler below is
				  // tested the same way.
				  engine.quietHeartbeat();
				  engine.deleteIntNode(&node);
			  } },
			{ "a signal handler",
			  [&]() {
				  const int32 signal = engine.addSignal(writePixelSignal, 0);
				  const int32 alarm = engine.almCycle(signal, 1); // 10 ms
				  host.advanceTime(20);
				  engine.quietHeartbeat();
				  // The alarm goes first, so that it cannot send a signal whose handler has
				  // already been removed.
				  engine.almDelete(alarm);
				  engine.removeSignal(signal);
			  } },
		};
		for (const Case &k : cases) {
			*g_writtenPixel = 1;
			unchangedFields();
			// Red must be on the screen before the write; otherwise the blue below could be left
			// over from the case before.
			ASSERT_STREQ(shown(), "red") << k.writer;
			k.write();
			EXPECT_STREQ(shown(), "blue") << k.writer;
		}
	});
}

// The cursor moved after fields that left the screen as it was leaves its old place for the
// picture and shows at its new one.
TEST(QuonCDiViewPorts, CursorMovedAfterUnchangedFieldsMovesOnTheScreen) {
	inStartedCDiGame(false, [](QuonEngine &engine, Testing::TestHost &host) {
		CdiPictures pics(engine);
		byte *vp = pics.viewPort({ pics.page(384, 240, 1) }, 0x21);
		pics.group({ vp }, kPlaneAProgram, kPlaneBProgram);
		engine.setPackedColor(1, 0xC00000);
		engine.changeColorsImm();
		engine.initVPGroup();
		CdiCompositor &c = *engine._cdiCompositor;
		// 16 x 16 pixels at one bit each take 32 bytes; all bits set makes a solid block.
		byte pattern[32];
		memset(pattern, 0xFF, sizeof(pattern));
		ASSERT_EQ(c.gcPtn(kCdiVideoPath, 0, 0, 16, 16, 0, pattern), 0);
		ASSERT_EQ(c.gcCol(kCdiVideoPath, 0x80808080), 0); // white
		ASSERT_EQ(c.gcShow(kCdiVideoPath), 0);
		auto shownAt = [&c](int x, int y) {
			byte r, g, b;
			c.format().colorToRGB(c.screen().getPixel(x, y), r, g, b);
			return r > 0xF0 && g > 0xF0 && b > 0xF0 ? "white" : (r > 0x80 && g == 0 && b == 0 ? "red" : "another colour");
		};
		// A field after one with nothing written in between.
		auto quietField = [&]() {
			host.advanceTime(20);
			engine.quietHeartbeat();
		};
		// Brings the page onto the screen before the cursor moves, then runs a quiet field so that
		// the first step also follows an unchanged one.
		host.advanceTime(20);
		engine.pumpSignals();
		quietField();
		struct Step {
			int x, y; // where the cursor goes, in pixels
		} const steps[] = { { 100, 100 }, { 200, 50 }, { 100, 100 }, { 100, 90 } };
		// -1 means there is no earlier place to check, as on the first step.
		int lastX = -1, lastY = -1;
		for (const Step &k : steps) {
			// The cursor is no plane memory: it moves between two heartbeats that are quiet.
			ASSERT_EQ(c.gcPos(kCdiVideoPath, 2 * k.x, 2 * k.y), 0);
			// The page is not written here, so the screen changes only if the cursor's move is
			// itself noticed. gcPos was given doubled coordinates, while the screen is read in
			// whole pixels.
			quietField();
			EXPECT_STREQ(shownAt(k.x + 3, k.y + 3), "white") << k.x << "," << k.y;
			// Where the cursor was, unless it still covers it.
			const int oldX = lastX + 3, oldY = lastY + 3;
			// The last step moves the cursor from (100, 100) to (100, 90). The old sample point
			// (103, 103) still lies in rows 90 to 105, where it is rightly white, so the check for
			// red is skipped.
			if (lastX >= 0 && !(oldX >= k.x && oldX < k.x + 16 && oldY >= k.y && oldY < k.y + 16)) {
				EXPECT_STREQ(shownAt(oldX, oldY), "red") << k.x << "," << k.y;
			}
			lastX = k.x;
			lastY = k.y;
		}
	});
}

} // End of anonymous namespace
