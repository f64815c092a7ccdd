// Scene drawing: the dirty list with its merging, the redraw of background and objects back to
// front with mirroring and scrolling, and images read from the run file on first use.

#include <gtest/gtest.h>

#include "engines/util.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/run_file_writer.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

TEST(VemraDrawing, DirtyRectanglesMergeAsTheyAreAdded) {
	Testing::TestHost host;
	VemraEngine e(&host.system(), vemraGameDescription());
	e.addDirtyRect(Common::Rect(0, 0, 10, 10));
	e.addDirtyRect(Common::Rect(5, 5, 15, 15));
	ASSERT_EQ(1u, e.dirtyRects.size());
	EXPECT_EQ(Common::Rect(0, 0, 15, 15), e.dirtyRects[0]);

	// A, B, C disjoint; a rectangle over B only grows B, and when B then reaches C the merge
	// pass joins them.
	e.dirtyRects.clear();
	const Common::Rect a(0, 0, 10, 10), b(20, 0, 30, 10), c(40, 0, 50, 10);
	e.addDirtyRect(a);
	e.addDirtyRect(b);
	e.addDirtyRect(c);
	e.addDirtyRect(Common::Rect(25, 0, 42, 5));
	ASSERT_EQ(2u, e.dirtyRects.size());
	EXPECT_EQ(a, e.dirtyRects[0]);
	EXPECT_EQ(Common::Rect(20, 0, 50, 10), e.dirtyRects[1]);
	// Growing B over A leaves both: the first rectangle takes no part in the merge pass.
	e.dirtyRects.clear();
	e.addDirtyRect(a);
	e.addDirtyRect(b);
	e.addDirtyRect(c);
	e.addDirtyRect(Common::Rect(5, 0, 22, 5)); // overlaps A first: A grows over B
	ASSERT_EQ(3u, e.dirtyRects.size());
	EXPECT_EQ(Common::Rect(0, 0, 22, 10), e.dirtyRects[0]);
	EXPECT_EQ(b, e.dirtyRects[1]);
}

// The dirty list as the merge rule reads, step for step: the first rectangle the new one
// overlaps grows over it, then a pass from the end of the list joins the first overlapping pair
// it meets (index 1 on) and starts again, until it meets none.
void addAsTheRuleReads(Common::Array<Common::Rect> &list, const Common::Rect &r) {
	for (uint32 i = 0; i < list.size(); i++) {
		if (list[i].intersects(r)) {
			list[i].extend(r);
			for (bool merged = true; merged;) {
				merged = false;
				for (int32 j = (int32)list.size() - 2; j >= 1 && !merged; j--)
					for (int32 k = (int32)list.size() - 1; k > j && !merged; k--)
						if (list[j].intersects(list[k])) {
							list[j].extend(list[k]);
							list.remove_at(k);
							merged = true;
						}
			}
			return;
		}
	}
	list.push_back(r);
}

// A scene of many moving objects (each leaves a rectangle and makes one beside it) costs
// comparisons in step with the rectangles added, not with their cube (a thousand objects were a
// frame of seconds), and the list is the one the rule gives. Past 1024 rectangles apart the list
// is the one rectangle around them all.
TEST(VemraDrawing, DirtyRectanglesOfManyObjectsCostWorkInStepWithThem) {
	Testing::TestHost host;
	VemraEngine e(&host.system(), vemraGameDescription());
	const struct {
		int objects, step;
	} cases[] = {
		{ 1000, 0 }, // apart: each object's new rectangle overlaps its old one only
		{ 160, 11 }, // rows that run into one another as the objects move
		{ 1024, 0 }, // the longest list kept apart
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(Common::String::format("%d objects, step %d", c.objects, c.step).c_str());
		e.dirtyRects.clear();
		e.dirtyRectTests = 0;
		Common::Array<Common::Rect> expected;
		uint32 seed = 7;
		for (int i = 0; i < c.objects; i++) {
			const int x = (i % 32) * 40 + (c.step ? (int)(seed % 7) : 0), y = (i / 32) * 24;
			seed = seed * 1103515245u + 12345u;
			const Common::Rect before((int16)x, (int16)y, (int16)(x + 16), (int16)(y + 16));
			const Common::Rect after((int16)(x + 2 + c.step), (int16)y, (int16)(x + 18 + c.step), (int16)(y + 16 + c.step));
			e.addDirtyRect(before);
			e.addDirtyRect(after);
			if (c.step) {
				addAsTheRuleReads(expected, before);
				addAsTheRuleReads(expected, after);
			} else {
				expected.push_back(Common::Rect((int16)x, (int16)y, (int16)(x + 18), (int16)(y + 16)));
			}
		}
		ASSERT_EQ(expected.size(), e.dirtyRects.size());
		for (uint32 i = 0; i < expected.size(); i++)
			ASSERT_EQ(expected[i], e.dirtyRects[i]) << i;
		const uint64 added = 2 * (uint64)c.objects;
		EXPECT_LE(e.dirtyRectTests, 4 * added * MAX<uint64>(expected.size(), 1)) << "no pass over every pair";
	}
	// One rectangle more, apart from the 1024: the list is the one rectangle around them.
	Common::Rect all(2000, 2000, 2010, 2010);
	for (const Common::Rect &d : e.dirtyRects)
		all.extend(d);
	e.addDirtyRect(Common::Rect(2000, 2000, 2010, 2010));
	ASSERT_EQ(1u, e.dirtyRects.size());
	EXPECT_EQ(all, e.dirtyRects[0]);
}

// A 16 x 8 screen over a background of colour 1, two graphic objects of 4 x 4 images.
struct Scene {
	Scene() : engine(&host.system(), vemraGameDescription()) {
		VemraEngine &e = engine;
		initGraphics(16, 8);
		e.screenWidth = 16;
		e.screenHeight = 8;
		e.screen.reset(new Graphics::Screen(16, 8));
		e.fieldSize = Common::Point(32, 8);
		e.gameScreens.resize(1);
		GameScreen &gs = e.gameScreens[0];
		gs.loaded = true;
		gs.width = 32;
		gs.height = 8;
		gs.backgroundData.resize(GameScreen::kHeaderSize + 32 * 8 + 768, 0);
		for (int x = 0; x < 32; x++)
			for (int y = 0; y < 8; y++)
				gs.backgroundData[GameScreen::kHeaderSize + y * 32 + x] = (byte)(x < 16 ? 1 : 2);
		for (int i = 0; i < 2; i++) {
			images[i].surface.w = images[i].surface.h = 4;
			images[i].loaded = true;
			images[i].pixels.resize(16, (byte)(5 + i * 3));
			images[i].pixels[0] = 0;     // top-left transparent
			images[i].pixels[3] = 9;     // top-right marked
			images[i].attachPixels();
			frames[i].image = &images[i];
			Object *o = e.getFreeObject();
			o->flags = 0x81;
			o->imagePos = &frames[i];
			objs[i] = o;
		}
	}
	Common::String row(int y) const {
		Common::String s;
		for (int x = 0; x < 16; x++)
			s += (char)('0' + *(const byte *)engine.screen->rawSurface().getBasePtr(x, y));
		return s;
	}
	Testing::TestHost host;
	VemraEngine engine;
	Image images[2];
	ImagePos frames[2];
	Object *objs[2];
};

TEST(VemraDrawing, BackgroundThenObjectsBackToFront) {
	struct Case {
		const char *name;
		int16 x0, x1;
		uint8 p0, p1;
		uint8 flags0;
		int32 scrollX;
		const char *row0, *row1;
	};
	// Object 0 draws 5s, object 1 draws 8s; each with a transparent top-left and a 9 top-right.
	const Case cases[] = {
		{ "priority 5 behind priority 2", 2, 4, 5, 2, 0x81, 0, "1115588911111111", "1155888811111111" },
		{ "priority 2 behind priority 5", 2, 4, 2, 5, 0x81, 0, "1115598911111111", "1155558811111111" },
		{ "mirrored left to right", 2, 10, 5, 2, 0x89, 0, "1195511111188911", "1155551111888811" },
		{ "both mirror bits", 2, 10, 5, 2, 0x99, 0, "1155551111188911", "1155551111888811" },
		{ "scrolled by 12", 14, 20, 5, 2, 0x81, 12, "1115592228892222", "1155552288882222" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Scene s;
		VemraEngine &e = s.engine;
		s.objs[0]->pixelPos = Common::Point(c.x0, 0);
		s.objs[1]->pixelPos = Common::Point(c.x1, 0);
		s.objs[0]->priority = c.p0;
		s.objs[1]->priority = c.p1;
		s.objs[0]->flags = c.flags0;
		e.scrollX = c.scrollX;
		e.addDirtyRect(Common::Rect(-100, -100, 100, 100));
		e.doDraw();
		EXPECT_TRUE(e.dirtyRects.empty());
		EXPECT_STREQ(c.row0, s.row(0).c_str());
		EXPECT_STREQ(c.row1, s.row(1).c_str());
		// The host's display shows the screen.
		EXPECT_EQ(s.host.palette()[3 * (s.row(1)[0] - '0')], (byte)(s.host.lastFrame().pixel(0, 1) >> 16));
	}
	{
		// A scroll position from a damaged file far outside the field draws what its low
		// 16 bits show, without overflowing.
		Scene s;
		s.engine.scrollX = (int32)0x80000000;
		s.engine.scrollY = 0x7FFFFFFF;
		s.engine.addDirtyRect(Common::Rect(-100, -100, 100, 100));
		s.engine.doDraw();
		EXPECT_TRUE(s.engine.dirtyRects.empty());
	}
	{
		// Only the dirty rectangle is redrawn; one wholly off the screen draws nothing.
		Scene s;
		VemraEngine &e = s.engine;
		s.engine.screen->clear(7);
		e.addDirtyRect(Common::Rect(3, 0, 5, 2));
		e.addDirtyRect(Common::Rect(40, 0, 50, 8));
		s.objs[0]->pixelPos = Common::Point(2, 0);
		s.objs[1]->pixelPos = Common::Point(12, 4);
		e.doDraw();
		EXPECT_STREQ("7775577777777777", s.row(0).c_str());
		EXPECT_STREQ("7775577777777777", s.row(1).c_str());
		EXPECT_STREQ("7777777777777777", s.row(2).c_str());
	}
}

// A screen with more graphic objects than a frame draws tells so once, not at every frame.
TEST(VemraDrawing, MoreGraphicObjectsThanAFrameDrawsAreToldOnce) {
	Scene s;
	VemraEngine &e = s.engine;
	for (int i = 0; i < 1100; i++) {
		Object *o = e.getFreeObject();
		ASSERT_TRUE(o);
		o->flags = 0x81;
		o->imagePos = &s.frames[i % 2];
	}
	Testing::WarningLog log("More than");
	for (int frame = 0; frame < 20; frame++) {
		e.addDirtyRect(Common::Rect(0, 0, 16, 8));
		e.doDraw();
	}
	EXPECT_EQ(1u, log.messages.size());
}

TEST(VemraDrawing, ImagesAreReadFromTheRunFileOnFirstUse) {
	// A 10 x 10 image stored plain and packed (behind its width and height).
	Bytes pixels;
	for (int i = 0; i < 100; i++)
		pixels.push_back((byte)(i % 7 + 1));
	Bytes packedData = bytesOf({ 10, 0, 10, 0 });
	packedData.push_back(pixels);
	const Bytes packed = lzCompress(packedData);
	Bytes body = pixels;
	body.push_back(packed);
	const Bytes file = RunFileWriter().entry(1, body).bytes();
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
	VemraEngine e(&host.system(), vemraGameDescription());
	ASSERT_TRUE(e.gameFile.open(Common::Path("vemra.exe")));
	const uint32 at = RunFileWriter().entry(1, body).dataPos(0);
	Image plain, lz, missing, outside;
	for (Image *i : { &plain, &lz, &missing, &outside })
		i->surface.w = i->surface.h = 10;
	plain.offset = (int32)at;
	lz.offset = (int32)(at + 100);
	lz.packedSize = packed.size();
	outside.offset = (int32)file.size() - 20;
	ASSERT_TRUE(e.loadImage(&plain));
	EXPECT_EQ(112u, plain.pixels.size());
	EXPECT_EQ(6, *(const byte *)plain.surface.getBasePtr(2, 1)); // pixel 12
	ASSERT_TRUE(e.loadImage(&lz));
	EXPECT_EQ(112u, lz.pixels.size());
	EXPECT_EQ(6, *(const byte *)lz.surface.getBasePtr(2, 1));
	EXPECT_EQ(2, *(const byte *)lz.surface.getBasePtr(9, 9)); // pixel 99
	EXPECT_TRUE(lz.loaded);
	EXPECT_FALSE(e.loadImage(&missing));
	EXPECT_FALSE(e.loadImage(&outside));
	EXPECT_FALSE(outside.loaded);
}

TEST(VemraDrawing, AnImageItsBytesCannotCoverIsRefusedOnceAndNotMadeRoomFor) {
	// 64 packed bytes unpack to at most 686; an image of 1000 x 1000 pixels (or 32767 x
	// 32767, or a negative side) is refused before its pixels are made room for, is told
	// once, and is not read again at the next frame.
	Bytes packedData = bytesOf({ 10, 0, 10, 0 });
	packedData.resize(64, 3);
	const Bytes packed = lzCompress(packedData);
	Bytes payload = packed;
	payload.resize(64, 0);
	const Bytes file = RunFileWriter().entry(1, payload).bytes();
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
	VemraEngine e(&host.system(), vemraGameDescription());
	ASSERT_TRUE(e.gameFile.open(Common::Path("vemra.exe")));
	const struct {
		int16 w, h;
	} sides[] = { { 1000, 1000 }, { 32767, 32767 }, { -1, 4 } };
	for (const auto &side : sides) {
		SCOPED_TRACE(side.w);
		Image image;
		image.surface.w = side.w;
		image.surface.h = side.h;
		image.offset = (int32)RunFileWriter().entry(1, payload).dataPos(0);
		image.packedSize = 64;
		Testing::WarningLog log;
		for (int frame = 0; frame < 3; frame++)
			EXPECT_FALSE(e.loadImage(&image));
		EXPECT_FALSE(image.loaded);
		EXPECT_EQ(0u, image.pixels.size());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].contains("vemra.exe")) << log.messages[0].c_str();
	}
}

} // End of anonymous namespace
