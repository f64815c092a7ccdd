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
