#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/room_writers.h"
#include "graphics/screen.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// A 4x1 block over a crafted room: mask records 0 (nothing), 1 (in front), 2 (lit, shade 3),
// 3 (in front and lit); the screen holds a hero pixel, a text pixel and two others.
TEST(VoskGraphics, BlendModes) {
	const uint8 block[4] = { 200, 195, 205, 60 };
	const uint8 screen[4] = { 194, 240, 241, 10 };
	const uint8 mask[4] = { 0, 1, 2, 3 };
	const uint8 room[4] = { 21, 22, 23, 24 };
	struct Case {
		AnimBlend blend;
		uint8 expected[4];
	};
	const Case cases[] = {
		{ kAnimBlendCopy, { 200, 195, 205, 60 } },
		{ kAnimBlendLit, { 200, 22, 202, 60 } },
		{ kAnimBlendMasked, { 200, 22, 205, 60 } },
		{ kAnimBlendBehindHero, { 194, 195, 205, 60 } },
		{ kAnimBlendBehindHeroAndText, { 194, 240, 241, 60 } },
	};
	StartedRig r;
	FixtureEngine &e = r.e();
	e._roomObjectAreasTable[1] = { 1, 0, 90, 0, 0 };
	e._roomObjectAreasTable[2] = { 1, 0, 0, 80, 3 };
	e._roomObjectAreasTable[3] = { 1, 0, 90, 80, 3 };
	const int at = 320 * 50 + 100;
	for (const Case &c : cases) {
		memcpy(e._animData + 500, block, 4);
		memcpy(e._screenVGA + at, screen, 4);
		memcpy(e._roomMask + at, mask, 4);
		memcpy(e._roomImage + at, room, 4);
		e.drawAnimRect(at, 500, 4, 1, false, c.blend);
		EXPECT_EQ(Bytes(e._screenVGA + at, e._screenVGA + at + 4), Bytes(c.expected, c.expected + 4)) << c.blend;
		EXPECT_EQ(Bytes(e._roomImage + at, e._roomImage + at + 4), Bytes(room, room + 4)) << c.blend;
	}
	// Into the room picture too: the raw block, unblended.
	e.drawAnimRect(at, 500, 4, 1, true, kAnimBlendBehindHero);
	EXPECT_EQ(Bytes(e._roomImage + at, e._roomImage + at + 4), Bytes(block, block + 4));
	// Below the room there is no mask to read.
	memcpy(e._animData + 500, block, 4);
	e.drawAnimRect(320 * 190, 500, 4, 1, false, kAnimBlendLit);
	EXPECT_EQ(e._screenVGA[320 * 190 + 1], 195);
	// Blocks outside the buffers are refused.
	EXPECT_TRUE(Testing::expectFatalError([&] { e.drawAnimRect(320 * 204 + 300, 0, 30, 1, false, kAnimBlendCopy); }));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.drawAnimRect(0, 65530, 10, 1, false, kAnimBlendCopy); }));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.drawAnimRect(0, 0, 101, 1, false, kAnimBlendLit); }));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.drawAnimRect(320 * 150, 0, 10, 1, true, kAnimBlendCopy); }));
}

TEST(VoskGraphics, RunLengthFrames) {
	StartedRig r;
	FixtureEngine &e = r.e();
	e._dialogueTextColors[0] = 240;
	e._dialogueTextColors[1] = 241;
	struct Case {
		const char *name;
		Common::Array<FrameRow> rows;
		bool keepText;
		int at;           // first pixel checked, screen offset from row 10
		Bytes expected;
	};
	const Case cases[] = {
		{ "fill 0x80: 128 pixels", { { { 5, true, 128, { 7 } } } }, false, 5, Bytes(128, 7) },
		{ "fill 0x80 ends there", { { { 5, true, 128, { 7 } } } }, false, 133, Bytes({ 1 }) },
		{ "fill 0xFF: one pixel", { { { 5, true, 1, { 9 } } } }, false, 4, Bytes({ 1, 9, 1 }) },
		{ "literal 0 writes nothing", { { { 5, false, 0, {} }, { 0, false, 2, { 3, 4 } } } }, false, 4, Bytes({ 1, 3, 4, 1 }) },
		{ "runs continue in the row", { { { 2, false, 2, { 3, 4 } }, { 1, true, 2, { 8 } } } }, false, 2, Bytes({ 3, 4, 1, 8, 8, 1 }) },
		{ "rows go down", { { { 0, true, 1, { 5 } } }, { { 1, true, 1, { 6 } } } }, false, 320, Bytes({ 1, 6 }) },
		{ "keepText keeps the text colours", { { { 0, true, 4, { 9 } } } }, true, 0, Bytes({ 9, 240, 241, 9 }) },
		{ "without keepText runs are whole", { { { 0, false, 4, { 9, 9, 9, 9 } } } }, false, 0, Bytes({ 9, 9, 9, 9 }) },
	};
	for (const Case &c : cases) {
		memset(e._screenVGA, 1, 320 * 205);
		e._screenVGA[320 * 10 + 1] = 240;
		e._screenVGA[320 * 10 + 2] = 241;
		const Bytes frame = rleFrame(10, c.rows);
		EXPECT_TRUE(e.decodeAnimFrame(frame.data(), frame.size(), e._screenVGA, 320 * 205, c.keepText)) << c.name;
		const uint8 *p = e._screenVGA + 320 * 10 + c.at;
		EXPECT_EQ(Bytes(p, p + c.expected.size()), c.expected) << c.name;
	}

	// A frame that would run past the buffer, or that ends early, stops there.
	const Bytes low = rleFrame(204, { { { 250, true, 100, { 7 } } } });
	memset(e._screenVGA, 1, 320 * 205);
	EXPECT_FALSE(e.decodeAnimFrame(low.data(), low.size(), e._screenVGA, 320 * 205, false));
	EXPECT_EQ(e._screenVGA[320 * 205 - 1], 1);
	const Bytes cut = rleFrame(0, { { { 0, false, 10, Bytes(10, 5) } } });
	EXPECT_FALSE(e.decodeAnimFrame(cut.data(), cut.size() - 1, e._screenVGA, 320 * 205, false));
	EXPECT_EQ(e._screenVGA[0], 1);
}

TEST(VoskGraphics, FrameTables) {
	StartedRig r;
	FixtureEngine &e = r.e();
	const Bytes anim = animWithFrameTable(4, { Bytes({ 11, 12 }), Bytes({ 21 }) });
	memcpy(e._animData + 1000, anim.data(), anim.size());
	EXPECT_EQ(*e.getAnimFrame(1000, 4, 1), 11);
	EXPECT_EQ(*e.getAnimFrame(1000, 4, 2), 21);
	e._animData[1000 + 4] = 1;
	e._animData[1000 + 5] = 0;
	EXPECT_EQ(e.getAnimFrame(1000, 4, 1), e._animData + 1000); // a value of 1 is the first byte
	EXPECT_TRUE(Testing::expectFatalError([&] { e.getAnimFrame(1000, 4, 0); }));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.getAnimFrame(65530, 4, 1); }));
}

TEST(VoskGraphics, LitFramesPlayInOrderAndWaitBetween) {
	StartedRig r;
	FixtureEngine &e = r.e();
	for (int n = 0; n < 4; n++)
		memset(e._animData + 2000 + n * 4, 20 + n, 4);
	const uint32 start = r.rig.host().millis();
	e.animateLitAnimFrames(2000, 2, 2, 4, 2, 2, 320 * 10, 291, -1, 0);
	EXPECT_EQ(r.rig.host().millis(), start); // one frame, no wait
	EXPECT_EQ(e._screenVGA[320 * 11 + 1], 22);
	e.animateLitAnimFrames(2000, 3, 0, 4, 2, 2, 320 * 10, 291, -1, 0);
	EXPECT_EQ(e._screenVGA[320 * 10], 20);
	EXPECT_GE(r.rig.host().millis() - start, 3000u);
}

// The screen handed to the host after each step matches the engine's buffer row for row: the
// steps run on one engine, so a row left out (the first, the last, one past a run, one changed
// back) shows what an earlier step drew.
TEST(VoskGraphics, FlushHandsOverEveryChangedRow) {
	struct Case {
		const char *name;
		int offsetY;
		int rows[3]; // the rows of the buffer changed, -1 for none
		int color;   // -1: the rows are given back their first bytes
	};
	const Case cases[] = {
		{ "nothing changed", 0, { -1, -1, -1 }, 0 },
		{ "the first and the last row", 0, { 0, 199, -1 }, 7 },
		{ "rows apart, one at a block's end", 0, { 7, 8, 60 }, 9 },
		{ "a block's rows changed back", 0, { 7, 8, -1 }, -1 },
		{ "the same rows again", 0, { 0, 199, -1 }, 7 },
		{ "below the lowered top", 24, { 0, 175, 100 }, 11 },
		{ "back to the whole screen", 0, { 0, 24, 199 }, 13 },
	};
	StartedRig r;
	FixtureEngine &e = r.e();
	const Backends::HeadlessSystem &host = r.rig.host().system();
	for (int y = 0; y < 200; y++)
		memset(e._screenVGA + y * 320, y, 320);
	for (const Case &c : cases) {
		e._screenOffsetY = c.offsetY;
		for (int row : c.rows) {
			if (row >= 0 && c.color >= 0)
				memset(e._screenVGA + row * 320 + 100 + row, c.color, 5);
			else if (row >= 0)
				memset(e._screenVGA + row * 320, row, 320);
		}
		e.flushScreenToBackend();
		e._screen->update();
		for (int y = c.offsetY; y < 200; y++)
			ASSERT_EQ(memcmp(host.screenPixels() + y * 320, e._screenVGA + (y - c.offsetY) * 320, 320), 0)
			    << c.name << ": row " << y;
	}
	e._screenOffsetY = 0;
}

TEST(VoskPalette, FadesKeepThePanelColours) {
	StartedRig r;
	FixtureEngine &e = r.e();
	for (int i = 0; i < 768; i++)
		e._currentPalette[i] = (uint8)((i * 5) % 64);
	e.updatePalette(768);
	const Bytes before(e._currentPalette, e._currentPalette + 768);
	const Common::Array<byte> hostBefore = r.rig.host().palette();
	e.fadeOut(624);
	for (int i = 0; i < 624; i++)
		ASSERT_EQ(e._currentPalette[i], 0) << i;
	EXPECT_EQ(Bytes(e._currentPalette + 624, e._currentPalette + 768), Bytes(before.begin() + 624, before.end()));
	e.fadeIn(624);
	EXPECT_EQ(Bytes(e._currentPalette, e._currentPalette + 768), before);
	EXPECT_EQ(r.rig.host().palette(), hostBefore);
	EXPECT_EQ(r.rig.host().palette()[255 * 3], (byte)((before[765] << 2) | (before[765] >> 4)));
}

TEST(VoskPalette, ScrollDarkenAndConversion) {
	StartedRig r;
	FixtureEngine &e = r.e();
	for (int i = 0; i < 256; i++)
		e._currentPalette[i * 3] = (uint8)(i % 64);
	e.scrollPalette(224, 231);
	EXPECT_EQ(e._currentPalette[224 * 3], 231 % 64);
	EXPECT_EQ(e._currentPalette[225 * 3], 224 % 64);
	EXPECT_EQ(e._currentPalette[231 * 3], 230 % 64);
	EXPECT_EQ(e._currentPalette[232 * 3], 232 % 64);

	uint8 pal[9] = { 10, 2, 63, 5, 5, 5, 1, 1, 1 };
	VoskEngine::darkenPalette(pal, 0, 1, 4);
	EXPECT_EQ(Bytes(pal, pal + 9), Bytes({ 6, 0, 59, 1, 1, 1, 1, 1, 1 }));

	e.setPaletteColor(7, 63, 32, 0);
	const Common::Array<byte> host = r.rig.host().palette();
	EXPECT_EQ(host[21], 255);
	EXPECT_EQ(host[22], 130);
	EXPECT_EQ(host[23], 0);
}

// A frame table word of the animation resources that points past the animation buffer ends the
// game naming their file, whichever reader of frame tables finds it.
TEST(VoskGraphics, AFrameTablePointingPastTheAnimationsNamesItsFile) {
	const int kAnim = 1600;
	Bytes anim(12, 0);
	anim[10] = anim[11] = 0xFF; // the frame of the table at 10 starts 65535 bytes past base 10
	StartedRig r(4, kFeatureSpeech, VoskFixture().resource(kAnim, anim));
	FixtureEngine &e = r.e();
	const int ids[] = { kAnim, 0 };
	e.loadAnimData(ids, 0);
	EXPECT_TRUE(Testing::expectFatalError([&] { e.getAnimFrame(10, 0, 1); }, "VOSK.DAT: "));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.getAnimFrame(10, 65535, 1); }, "VOSK.DAT: "));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.decodeAnimTableFrame(10, 10, 0); }, "VOSK.DAT: "));
	uint8 dst[320];
	EXPECT_TRUE(Testing::expectFatalError([&] { e.decodeTableFrameTo(dst, sizeof(dst), 10, 10, 0, false); },
	                                      "VOSK.DAT: "));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.decodeFrameByWord(e._animData, kAnimDataSize, 10, 10, false); },
	                                      "VOSK.DAT: "));
	// The laundry women's frames (their table at 16463, counted from 3609) are read the same way.
	e._animData[16463 + 2] = e._animData[16463 + 3] = 0xFF;
	EXPECT_TRUE(Testing::expectFatalError([&] { e.part19DrawTalkingFrame(1); }, "VOSK.DAT: "));
}

} // End of anonymous namespace
