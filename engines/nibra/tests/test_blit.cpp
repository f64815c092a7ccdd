#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"
#include "fixtures/sprite_writer.h"

using namespace Nibra;
using NibraFixtures::Bytes;
using NibraFixtures::bytesOf;

namespace {

SpriteResource hostSprite(uint16 w, uint16 h, const Bytes &host) {
	SpriteResource s;
	s.header.width = w;
	s.header.height = h;
	s.header.convertedSize = host.size();
	s.data = host;
	s.cached = 1;
	return s;
}

struct BlitRig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	void make() {
		engine = NibraFixtures::makeEngine(host, "vix");
		engine->videoInit();
		engine->renderFlushDirty();
	}
	byte at(int x, int y) { return engine->workFrame()[y * 320 + x]; }
};

TEST(NibraBlit, FullScreenStreams) {
	struct Case {
		const char *what;
		Bytes stream;
		Bytes expect; // the first bytes of the buffer, which starts filled with 0xEE
	};
	const Case cases[] = {
		{ "literal", bytesOf({ 3, 1, 2, 3 }), bytesOf({ 1, 2, 3, 0xEE }) },
		{ "runs with and without a colour", bytesOf({ 0x42, 7, 0x81, 8, 0xC2 }), bytesOf({ 7, 7, 8, 8, 8, 0xEE }) },
		{ "repeat before any colour is 0", bytesOf({ 0xC2, 0x01, 5 }), bytesOf({ 0, 0, 5, 0xEE }) },
		{ "last literal missing bytes", bytesOf({ 0x42, 7, 3, 1, 2 }), bytesOf({ 7, 7, 0xEE }) },
		{ "colour byte missing", bytesOf({ 0x42 }), bytesOf({ 0xEE }) },
	};
	for (const Case &c : cases) {
		BlitRig rig;
		rig.make();
		Common::Array<byte> buffer(64000, 0xEE);
		rig.engine->spriteBlitRle(buffer.data(), c.stream.data(), c.stream.size());
		for (uint i = 0; i < c.expect.size(); i++)
			EXPECT_EQ(buffer[i], c.expect[i]) << c.what << " byte " << i;
	}
	// An item cut by the end of the buffer writes what fits.
	BlitRig rig;
	rig.make();
	Bytes whole;
	for (int i = 0; i < 64000 / 63; i++)
		whole.push_back(0xC0 + 63);
	whole.push_back(0x7F);
	whole.push_back(9);
	Common::Array<byte> buffer(64000, 0xEE);
	rig.engine->spriteBlitRle(buffer.data(), whole.data(), whole.size());
	EXPECT_EQ(buffer[63999], 9);
}

// A full-screen picture painted again keeps to what its stream says: a stream cut short leaves
// the rest of the screen as it is at each painting, and a picture given new bytes paints those.
TEST(NibraBlit, FullScreenPicturePaintedAgain) {
	BlitRig rig;
	rig.make();
	byte *frame = rig.engine->workFrame();
	SpriteResource s = hostSprite(320, 200, bytesOf({ 0x43, 7, 2, 1, 2 }));
	struct Paint {
		byte fill;
		Bytes expect; // the first bytes of the frame after the painting
	};
	for (const Paint &p : { Paint{ 0xEE, bytesOf({ 7, 7, 7, 1, 2, 0xEE, 0xEE }) },
	                        Paint{ 0x33, bytesOf({ 7, 7, 7, 1, 2, 0x33, 0x33 }) } }) {
		memset(frame, p.fill, 64000);
		rig.engine->spriteBlitResource(&s, 0, 0);
		for (uint i = 0; i < p.expect.size(); i++)
			EXPECT_EQ(frame[i], p.expect[i]) << "fill " << (int)p.fill << " byte " << i;
		EXPECT_EQ(frame[63999], p.fill);
	}
	// The host copy given up and loaded again as other pictures, as the sprite cache does.
	spriteInvalidateHostCache(s);
	s.data = bytesOf({ 0x42, 5 });
	rig.engine->spriteBlitResource(&s, 0, 0);
	EXPECT_EQ(rig.at(0, 0), 5);
	EXPECT_EQ(rig.at(2, 0), 7) << "the new, shorter stream leaves the last painting's bytes";
	spriteInvalidateHostCache(s);
	s.data = bytesOf({ 0x41, 9 });
	rig.engine->spriteBlitResource(&s, 0, 0);
	EXPECT_EQ(rig.at(0, 0), 9);
	EXPECT_EQ(rig.at(1, 0), 5);
}

TEST(NibraBlit, SpritesClipPixelByPixel) {
	BlitRig rig;
	rig.make();
	// 10 x 2: row 0 a solid run of 10 in colour 5, row 1 three transparent and a literal 1 2 3.
	const SpriteResource s =
		hostSprite(10, 2, bytesOf({ 4, 0, 0x8A, 5, 8, 0, 0x43, 3, 1, 2, 3, 0 }));
	memset(rig.engine->workFrame(), 0xEE, 64000);
	rig.engine->spriteBlitResource(&s, -5, 10);
	EXPECT_EQ(rig.at(0, 10), 5);
	EXPECT_EQ(rig.at(4, 10), 5);
	EXPECT_EQ(rig.at(5, 10), 0xEE) << "the first five columns lay left of the screen";
	EXPECT_EQ(rig.at(319, 9), 0xEE) << "nothing wraps into the row above";
	EXPECT_EQ(rig.at(0, 11), 3) << "column -2, -1 and 0 of the literal";
	EXPECT_EQ(rig.at(1, 11), 0xEE);
	EXPECT_TRUE(rig.engine->fullFrameRequested());
	rig.engine->renderFlushDirty();
	rig.engine->videoPresentFrame();
	EXPECT_FALSE(rig.engine->fullFrameRequested());
	rig.engine->spriteBlitResource(&s, 400, 10);
	EXPECT_TRUE(rig.engine->fullFrameRequested()) << "also when no pixel fell on the screen";
	rig.engine->renderFlushDirty();
	rig.engine->videoPresentFrame();
	// A row length past the end stops the blit without a request.
	const SpriteResource broken = hostSprite(10, 2, bytesOf({ 4, 0, 0x8A, 6, 9, 0, 0x43 }));
	rig.engine->spriteBlitResource(&broken, 0, 20);
	EXPECT_EQ(rig.at(0, 20), 6);
	EXPECT_FALSE(rig.engine->fullFrameRequested());
}

// The runs of a sprite across the screen's edges keep the pixels on the screen and no more.
TEST(NibraBlit, RunsCutAtTheEdges) {
	// 10 x 2: row 0 a solid run of 10 in colour 5, row 1 a literal 1 .. 10.
	const SpriteResource s = hostSprite(
		10, 2, bytesOf({ 4, 0, 0x8A, 5, 13, 0, 0x0A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
	struct Case {
		const char *what;
		int16 x, y;
		struct Pixel {
			int16 x, y;
			byte colour;
		} pixels[4];
	};
	const Case cases[] = {
		{ "the right edge", 315, 10, { { 315, 10, 5 }, { 319, 10, 5 }, { 319, 11, 5 }, { 0, 11, 0xEE } } },
		{ "the top edge", 20, -1, { { 20, 0, 1 }, { 29, 0, 10 }, { 30, 0, 0xEE }, { 20, 199, 0xEE } } },
		{ "the bottom edge", 20, 199, { { 20, 199, 5 }, { 29, 199, 5 }, { 19, 199, 0xEE }, { 20, 0, 0xEE } } },
		{ "the left edge", -9, 50, { { 0, 50, 5 }, { 0, 51, 10 }, { 1, 51, 0xEE }, { 319, 50, 0xEE } } },
		{ "a column past the largest", 32760, 50, { { 0, 50, 0xEE }, { 0, 51, 0xEE }, { 319, 50, 0xEE }, { 5, 51, 0xEE } } },
	};
	for (const Case &c : cases) {
		BlitRig rig;
		rig.make();
		memset(rig.engine->workFrame(), 0xEE, 64000);
		rig.engine->spriteBlitResource(&s, c.x, c.y);
		for (const Case::Pixel &p : c.pixels)
			EXPECT_EQ(rig.at(p.x, p.y), p.colour) << c.what << " at " << p.x << ", " << p.y;
	}
}

TEST(NibraBlit, OpaquePixels) {
	BlitRig rig;
	rig.make();
	const SpriteResource s = hostSprite(10, 2, bytesOf({ 4, 0, 0x8A, 5, 8, 0, 0x43, 3, 1, 2, 3, 0 }));
	struct Case {
		int16 px, py;
		bool covered;
	};
	// Drawn at (100, 50).
	for (const Case &c : { Case{ 100, 50, true }, Case{ 109, 50, true }, Case{ 110, 50, false }, Case{ 102, 51, false },
	                       Case{ 103, 51, true }, Case{ 105, 51, true }, Case{ 106, 51, false }, Case{ 99, 50, false },
	                       Case{ 100, 52, false } })
		EXPECT_EQ(rig.engine->spriteResourceCovers(&s, 100, 50, c.px, c.py), c.covered) << c.px << ", " << c.py;
	SpriteResource full = hostSprite(320, 200, bytesOf({ 0x41, 1 }));
	EXPECT_TRUE(rig.engine->spriteResourceCovers(&full, 10, 10, 329, 209));
	EXPECT_FALSE(rig.engine->spriteResourceCovers(&full, 10, 10, 330, 10));
}

// A sprite drawn again and again as its place, its host copy, the sprite drawn and the palette
// change: each blit writes the sprite's opaque pixels that fall on the screen and no others, and
// gives the box of those pixels and the rows it went through.
TEST(NibraBlit, SpriteDrawnAgainFollowsItsPlaceAndHostCopy) {
	// 4 x 3 host forms of 18 bytes each, as a grid of the pixels they write (0: transparent).
	// A: a solid row of 5, a transparent pixel, a literal 1 2 and another, a literal 6 7 8 9.
	const Bytes a = bytesOf({ 4, 0, 0x84, 5, 7, 0, 0x41, 0x02, 1, 2, 0x41, 7, 0, 0x04, 6, 7, 8, 9 });
	const byte aGrid[3][4] = { { 5, 5, 5, 5 }, { 0, 1, 2, 0 }, { 6, 7, 8, 9 } };
	// B: a row wholly transparent, then pixels only from the second column on.
	const Bytes b = bytesOf({ 3, 0, 0x44, 8, 0, 0x41, 0x02, 4, 4, 0x41, 0x40, 7, 0, 0x41, 0x03, 1, 1, 1 });
	const byte bGrid[3][4] = { { 0, 0, 0, 0 }, { 0, 4, 4, 0 }, { 0, 1, 1, 1 } };
	enum Change { kNothing, kOtherSprite, kNewHostCopy, kNewPalette };
	struct Step {
		const char *what;
		Change change;
		int16 x, y;
	};
	const Step steps[] = {
		{ "drawn first", kNothing, 10, 10 },
		{ "drawn again in place", kNothing, 10, 10 },
		{ "moved", kNothing, 30, 12 },
		{ "another sprite in its place", kOtherSprite, 30, 12 },
		{ "the first sprite again", kNothing, 30, 12 },
		{ "past the right edge", kNothing, 318, 50 },
		{ "a column past the left edge", kNothing, -1, 50 },
		{ "past the bottom edge", kNothing, 100, 199 },
		{ "past the top edge", kNothing, 100, -2 },
		{ "a row past the top edge", kNothing, 100, -1 },
		{ "a column past the right edge", kNothing, 317, 60 },
		{ "a row past the bottom edge", kNothing, 100, 198 },
		{ "in the bottom right corner", kNothing, 316, 197 },
		{ "its host copy replaced by other runs", kNewHostCopy, 316, 197 },
		{ "the replaced copy moved", kNothing, 0, 0 },
		{ "under another palette", kNewPalette, 0, 0 },
	};
	BlitRig rig;
	rig.make();
	SpriteResource first = hostSprite(4, 3, a), other = hostSprite(4, 3, b);
	const byte(*firstGrid)[4] = aGrid;
	for (const Step &step : steps) {
		const SpriteResource *s = &first;
		const byte(*grid)[4] = firstGrid;
		if (step.change == kOtherSprite) {
			s = &other;
			grid = bGrid;
		} else if (step.change == kNewHostCopy) {
			// As the sprite cache does: the host copy given up, then loaded as other runs.
			spriteInvalidateHostCache(first);
			first.data = b;
			firstGrid = grid = bGrid;
		} else if (step.change == kNewPalette) {
			byte palette[768];
			for (uint i = 0; i < 768; i++)
				palette[i] = (byte)((i * 7 + 3) & 63);
			rig.engine->paletteRealize(palette);
		}
		byte *frame = rig.engine->workFrame();
		memset(frame, 0xEE, 64000);
		DrawnPicture drawn;
		rig.engine->spriteBlitResource(s, step.x, step.y, &drawn);
		int32 left = 320, top = 200, right = 0, bottom = 0;
		uint wrong = 0;
		for (int y = 0; y < 200; y++)
			for (int x = 0; x < 320; x++) {
				const int gx = x - step.x, gy = y - step.y;
				const byte pixel = gx >= 0 && gx < 4 && gy >= 0 && gy < 3 ? grid[gy][gx] : 0;
				if (pixel) {
					left = MIN<int32>(left, x);
					right = MAX<int32>(right, x + 1);
					top = MIN<int32>(top, y);
					bottom = MAX<int32>(bottom, y + 1);
				}
				const byte expect = pixel ? pixel : 0xEE;
				if (frame[y * 320 + x] != expect && wrong++ == 0)
					ADD_FAILURE() << step.what << ": " << (int)frame[y * 320 + x] << " at " << x << ", " << y
					              << " where " << (int)expect << " belongs";
			}
		EXPECT_EQ(wrong, 0u) << step.what;
		EXPECT_EQ(drawn.left, left) << step.what;
		EXPECT_EQ(drawn.top, top) << step.what;
		EXPECT_EQ(drawn.right, right) << step.what;
		EXPECT_EQ(drawn.bottom, bottom) << step.what;
		EXPECT_EQ(drawn.rows, 3u) << step.what;
		EXPECT_TRUE(rig.engine->fullFrameRequested()) << step.what;
		rig.engine->renderFlushDirty();
		rig.engine->videoPresentFrame();
		if (step.change == kNewPalette) {
			// Entry e shows each component of the palette times four.
			const byte e = bGrid[1][1];
			const uint32 c = ((e * 21 + 3) & 63) * 4, g = ((e * 21 + 10) & 63) * 4, bl = ((e * 21 + 17) & 63) * 4;
			EXPECT_EQ(rig.host.lastFrame().pixel(step.x + 1, step.y + 1), (c << 16) | (g << 8) | bl) << step.what;
		}
	}
}

// A row whose runs read past its end stops the blit there, the rows before it drawn, without a
// request for the whole frame, wherever the sprite lies.
TEST(NibraBlit, ABrokenRowStopsTheBlit) {
	struct Case {
		const char *what;
		Bytes host; // row 0: a solid run of 2 in colour 5; row 2: one pixel of colour 7
	};
	const Case cases[] = {
		{ "a solid run without its colour", bytesOf({ 4, 0, 0x82, 5, 4, 0, 0x41, 0x82, 4, 0, 0x81, 7 }) },
		{ "a literal one byte longer than its row", bytesOf({ 4, 0, 0x82, 5, 4, 0, 0x02, 1, 4, 0, 0x81, 7 }) },
		{ "a row length of one", bytesOf({ 4, 0, 0x82, 5, 1, 0, 0x81, 4, 0, 0x81, 7 }) },
		{ "a row length of zero", bytesOf({ 4, 0, 0x82, 5, 0, 0, 4, 0, 0x81, 7 }) },
	};
	for (const Case &c : cases)
		for (int16 x : { 20, -1 }) {
			BlitRig rig;
			rig.make();
			memset(rig.engine->workFrame(), 0xEE, 64000);
			const SpriteResource s = hostSprite(2, 3, c.host);
			rig.engine->spriteBlitResource(&s, x, 20);
			EXPECT_EQ(rig.at(x + 1, 20), 5) << c.what << " at " << x;
			for (int px = MAX<int>(x, 0); px < x + 2; px++)
				for (int py : { 21, 22 })
					EXPECT_EQ(rig.at(px, py), 0xEE) << c.what << " at " << x << ": " << px << ", " << py;
			EXPECT_FALSE(rig.engine->fullFrameRequested()) << c.what << " at " << x;
		}
}

// A scene whose background is a full-screen picture of four bands of colour and whose sprite 2
// is a 1 x 1 sprite of colour 9: the script shows the picture, then the sprite as background.
TEST(NibraBlit, SceneBackgrounds) {
	Testing::TestHost host;
	Bytes pixels(64000);
	for (uint i = 0; i < 64000; i++)
		pixels[i] = (byte)(1 + (i / 320) / 50);
	Common::Array<NibraFixtures::PictureEntry> pictures(2);
	pictures[0].width = 320;
	pictures[0].height = 200;
	pictures[0].data = NibraFixtures::encodeFullScreen(pixels);
	pictures[1].width = 1;
	pictures[1].height = 1;
	pictures[1].convertedSize = 4;
	pictures[1].data = bytesOf({ 0x81, 9 });
	NibraFixtures::SceneFiles files;
	files.pictureFile = NibraFixtures::pictureFileWith(pictures);
	files.palettes = 1;
	files.object.code = NibraFixtures::ScriptAssembler()
	                        .b(0x09).w(1).waitTicks(3).b(0x09).w(2).waitTicks(3).stop(0).bytes();
	ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
	e->gameConfigInit();
	e->iniReadGameConfig();
	ASSERT_TRUE(e->iniSelectGameDataPath(2));
	EXPECT_EQ(e->sceneRun(2, false, false), 0);
	// Palette 0 of the fixture: entry e has every component e mod 64, shown times four; entry 0
	// black and 255 white.
	bool sawBands = false, sawFill = false;
	for (const Backends::RGBFrame &f : host.frames()) {
		if (f.pixel(0, 0) == 0x040404 && f.pixel(0, 199) == 0x101010 && f.pixel(319, 100) == 0x0C0C0C)
			sawBands = true;
		if (f.pixel(0, 0) == 0x242424 && f.pixel(319, 199) == 0x242424)
			sawFill = true;
	}
	EXPECT_TRUE(sawBands) << "the full-screen picture";
	EXPECT_TRUE(sawFill) << "the 1 x 1 sprite fills the frame with its colour 9";
}

} // End of anonymous namespace
