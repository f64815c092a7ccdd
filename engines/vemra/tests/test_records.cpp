// The records read whole: main data by engine version, the elements configuration, the initial
// game state by engine version, backgrounds and the sprite records.

#include <gtest/gtest.h>

#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/game_writer.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

// Reads one main-data record through the run file, as the loader does.
bool readMainData(Testing::TestHost &host, VemraEngine &e, const Bytes &record) {
	// Version 11 has a record header of its own.
	const Bytes entry = e.gameFile.version == 11 ? version11Record(record) : longRecord(record, 0, 2);
	const Bytes file = RunFileWriter().entry(1, entry).bytes();
	EXPECT_TRUE(host.writeGameFile("main.exe", file.data(), file.size()));
	EXPECT_TRUE(e.gameFile.open(Common::Path("main.exe")));
	EXPECT_TRUE(e.gameFile.seekDir(1));
	return e.initMainDatas();
}

TEST(VemraRecords, MainDataByEngineVersion) {
	struct Case {
		uint32 version;
		bool videoFields;
	};
	const Case cases[] = { { 11, false }, { 17, false }, { 18, true }, { 24, true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.version);
		Testing::TestHost host;
		VemraEngine e(&host.system(), vemraGameDescription());
		e.engineVersion = c.version;
		e.gameFile.setVersion((int32)c.version);
		e.introVideoPos = Common::Point(3, 4);
		MainData m;
		m.version = c.version;
		m.screenWidth = 400;
		m.screenHeight = 300;
		m.cellWidth = 16;
		m.cellHeight = 24;
		m.movieCount = 5;
		m.fps = 25;
		m.systemCursor = 1;
		m.transitionMode = 3;
		m.playIntroMovie = 1;
		m.introX = 10;
		m.introY = -20;
		m.introW = 320;
		m.introH = 200;
		m.videoDir = "movies";
		e.objects.emplace_back();
		ASSERT_TRUE(readMainData(host, e, mainDataRecord(m)));
		EXPECT_EQ(c.version, e.mainDataVersion);
		EXPECT_EQ(400u, e.screenWidth);
		EXPECT_EQ(300u, e.screenHeight);
		EXPECT_EQ(16u, e.cellWidth);
		EXPECT_EQ(24u, e.cellHeight);
		EXPECT_EQ(25, e.fps);
		EXPECT_EQ(1, e.systemCursor);
		EXPECT_EQ(3, e.transitionMode);
		EXPECT_EQ(1, e.playIntroMovie);
		ASSERT_EQ(5u, e.movieOffsets.size());
		EXPECT_TRUE(e.objects.empty());
		ASSERT_TRUE(e.screen);
		EXPECT_EQ(400, e.screen->w);
		if (c.videoFields) {
			EXPECT_EQ(Common::Point(10, -20), e.introVideoPos);
			EXPECT_EQ(Common::Point(320, 200), e.introVideoSize);
			EXPECT_STREQ("movies", e.videoDir.c_str());
		} else {
			EXPECT_EQ(Common::Point(3, 4), e.introVideoPos);
			EXPECT_TRUE(e.videoDir.empty());
		}
	}
}

TEST(VemraRecords, MainDataThatCannotBeUsed) {
	{
		// The version word must be the engine's.
		Testing::TestHost host;
		VemraEngine e(&host.system(), vemraGameDescription());
		MainData m;
		m.version = 23;
		EXPECT_TRUE(Testing::expectFatalError([&] { readMainData(host, e, mainDataRecord(m)); },
		                                      "InitMainData: Invalid engine version! get 17 expecting 18"));
	}
	{
		// A rate of 0 would divide the volume fades and the step time by 0: it becomes 1.
		Testing::TestHost host;
		VemraEngine e(&host.system(), vemraGameDescription());
		MainData m;
		m.fps = 0;
		ASSERT_TRUE(readMainData(host, e, mainDataRecord(m)));
		EXPECT_EQ(1, e.fps);
	}
	{
		// A record cut short fails; a screen larger than the engine draws stops it.
		Testing::TestHost host;
		VemraEngine e(&host.system(), vemraGameDescription());
		Bytes cut = mainDataRecord(MainData());
		cut.resize(100);
		EXPECT_FALSE(readMainData(host, e, cut));
		EXPECT_FALSE(e.screen);
		// The error names the run file.
		const struct {
			uint32 w, h;
		} sides[] = { { 100000, 480 }, { 0, 0 } };
		for (const auto &side : sides) {
			MainData bad;
			bad.screenWidth = side.w;
			bad.screenHeight = side.h;
			VemraEngine e2(&host.system(), vemraGameDescription());
			EXPECT_TRUE(Testing::expectFatalError([&] { readMainData(host, e2, mainDataRecord(bad)); },
			                                      "The run file vemra.exe: InitMainData: a screen of"));
		}
	}
}

TEST(VemraRecords, ElementsConfigurationSizesTheGridAndTables) {
	const struct {
		uint32 width;
		uint32 shift;
	} shifts[] = { { 4, 2 }, { 1, 2 }, { 5, 3 }, { 100, 7 }, { 128, 7 }, { 129, 8 }, { 256, 8 }, { 300, 2 } };
	for (const auto &c : shifts) {
		Testing::TestHost host;
		VemraEngine e(&host.system(), vemraGameDescription());
		Elements el;
		el.gridWidth = c.width;
		el.gridHeight = 3;
		e.vm.memory().setU8(0x100, 7);
		e.dataAddress = 99;
		e.readElementsConfig(elementsRecord(el));
		EXPECT_EQ(c.shift, e.gridShift) << c.width;
		EXPECT_EQ(c.width * 3, e.grid.data.size());
		EXPECT_EQ(c.width * 3, e.pathGrid.data.size());
		EXPECT_EQ(0u, e.dataAddress);
		EXPECT_EQ(0, e.vm.memory().getU8(0x100));
		EXPECT_EQ(0u, e.vm.blockCount());
	}
	Testing::TestHost host;
	VemraEngine e(&host.system(), vemraGameDescription());
	Elements tooLarge;
	tooLarge.gridWidth = 5000;
	EXPECT_TRUE(Testing::expectFatalError([&] { e.readElementsConfig(elementsRecord(tooLarge)); }, "grid"));
	Elements manySprites;
	manySprites.sprites = 0x7FFFFFFF;
	EXPECT_TRUE(Testing::expectFatalError([&] { e.readElementsConfig(elementsRecord(manySprites)); }, "table"));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.readElementsConfig(Bytes(51, 0)); },
	                                      "The run file vemra.exe: Elements configuration of 51 bytes"));
	// No more than the game shows: a cell is at least a pixel of the 640 x 480 screen, and a
	// cell names its type by a byte.
	e.screenWidth = 640;
	e.screenHeight = 480;
	// Every screen the game leaves keeps its grid, and a save holds each loaded screen's, 3 bytes
	// a cell: the screens' grids together stay within half of the 64 MB a save file holds.
	const struct {
		uint32 width, height, types, screensA, screensB;
		const char *refusal; // null: taken
	} shown[] = {
		{ 640, 480, 256, 1, 1, nullptr },
		{ 4096, 1024, 0, 1, 1, "a grid of 4096 x 1024 cells on a screen of 640 x 480 pixels" },
		{ 641, 480, 0, 1, 1, "a grid of 641 x 480 cells" },
		{ 20, 15, 257, 1, 1, "257 object types" },
		{ 640, 480, 0, 6, 6, nullptr },
		{ 640, 480, 0, 37, 1, "37 x 1 screens of a grid of 640 x 480 cells, more than a save holds" },
		{ 20, 15, 0, 256, 256, "256 x 256 screens of a grid of 20 x 15 cells, more than a save holds" },
		{ 20, 8, 0, 256, 256, nullptr },
	};
	for (const auto &c : shown) {
		Elements el;
		el.gridWidth = c.width;
		el.gridHeight = c.height;
		el.types = c.types;
		el.screensA = c.screensA;
		el.screensB = c.screensB;
		if (c.refusal) {
			EXPECT_TRUE(Testing::expectFatalError([&] { e.readElementsConfig(elementsRecord(el)); }, c.refusal))
			    << c.refusal;
		} else {
			e.readElementsConfig(elementsRecord(el));
			EXPECT_EQ((uint32)c.width * c.height, e.grid.data.size());
			EXPECT_EQ(c.types, e.objectTypes.size());
		}
	}
}

Bytes gameState24() {
	Bytes b = bytesOf({ 'S', 'A', 'V', 'X', 3, 0, 0, 0 });
	Testing::appendLE32(b, 2);  // module to load
	Testing::appendLE32(b, 1);  // screen to show
	Testing::appendLE32(b, 6);  // background count
	b.push_back(bytesOf({ 1, 0, 1, 1, 1, 7, 0, 0 }));
	Testing::appendLE32(b, 40);                       // scroll x
	Testing::appendLE32(b, (uint32)-8);               // scroll y
	b.push_back(bytesOf({ 0xFE, 0xFF, 20, 0, 30, 0, 2, 0 }));
	b.push_back(bytesOf({ 1, 2, 3, 4 }));     // margins
	b.push_back(bytesOf({ 9, 100, 200, 15 })); // kept byte, levels, saved rate
	Testing::appendLE32(b, 1234);
	Testing::appendLE32(b, 3);
	Testing::appendLE32(b, 5);
	for (int i = 0; i < 12; i++)
		b.push_back((byte)(0x41 + i));
	return b;
}

// The same state in the layout of versions 11 and 18..22, which end at offset 52.
Bytes gameStateShort() {
	Bytes full = gameState24();
	Bytes b(full.data(), 24);
	b.push_back(Bytes(full.data() + 48, full.size() - 48));
	return b;
}

TEST(VemraRecords, InitialGameStateByEngineVersion) {
	enum Layout { kFull, kShort, kNone };
	const struct {
		uint32 version;
		Layout layout;
	} cases[] = { { 24, kFull }, { 22, kShort }, { 18, kShort }, { 11, kShort }, { 23, kNone }, { 17, kNone }, { 12, kNone } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.version);
		Testing::TestHost host;
		VemraEngine e(&host.system(), vemraGameDescription());
		e.engineVersion = c.version;
		e.cdTrack = 77;
		e.optionFlag = true;
		e.scrollSpeed = 5;
		e.readData2(c.layout == kFull ? gameState24() : gameStateShort());
		if (c.layout == kNone) {
			EXPECT_TRUE(e.saveExt.empty());
			EXPECT_EQ(77, e.cdTrack);
			EXPECT_EQ(5, e.scrollSpeed);
			EXPECT_EQ(0u, e.moduleToLoad);
			continue;
		}
		EXPECT_STREQ("SAVX", e.saveExt.c_str());
		EXPECT_EQ(3, e.systemProc.inputFlags);
		EXPECT_EQ(2u, e.moduleToLoad);
		EXPECT_EQ(1u, e.screenToShow);
		EXPECT_EQ(6u, e.bgCount);
		EXPECT_TRUE(e.soundEnabled);
		EXPECT_FALSE(e.musicEnabled);
		EXPECT_TRUE(e.inputEnabled && e.moviesEnabled);
		EXPECT_EQ(9, e.keptByte);
		EXPECT_EQ(100, e.sfxLevel);
		EXPECT_EQ(200, e.musicLevel);
		EXPECT_EQ(15, e.savedFps);
		EXPECT_EQ(1234u, e.savedFrameCounter);
		EXPECT_EQ(3u, e.currentMidiTrack);
		EXPECT_EQ(5, e.cursorSprite);
		if (c.layout == kFull) {
			EXPECT_TRUE(e.optionFlag);
			EXPECT_EQ(7, e.cdTrack);
			EXPECT_EQ(40, e.scrollX);
			EXPECT_EQ(-8, e.scrollY);
			EXPECT_EQ(-2, e.scrollTrackObject);
			EXPECT_EQ(20, e.scrollSpeed);
			EXPECT_EQ(30, e.scrollSlowDistance);
			EXPECT_EQ(2, e.scrollSpeedStep);
			EXPECT_EQ(4, e.scrollMarginBottom);
		} else {
			EXPECT_FALSE(e.optionFlag);
			EXPECT_EQ(255, e.cdTrack);
			EXPECT_EQ(-1, e.scrollTrackObject);
			EXPECT_EQ(16, e.scrollSpeed);
		}
		const uint8 *slots = e.systemProc.keySlots;
		if (c.version == 11) {
			const uint8 fixed[12] = { 0x26, 0x21, 0x27, 0x22, 0x28, 0x23, 0x25, 0x24, 0x20, 0x0D, 0x09, 0x00 };
			EXPECT_EQ(0, memcmp(fixed, slots, 12));
		} else {
			EXPECT_EQ(0x41, slots[0]);
			EXPECT_EQ(0x4C, slots[11]);
		}
	}
	// A record shorter than its layout reads 0 past its end.
	Testing::TestHost host;
	VemraEngine e(&host.system(), vemraGameDescription());
	e.readData2(bytesOf({ 'A', 0, 'B' }));
	EXPECT_STREQ("A", e.saveExt.c_str());
	EXPECT_EQ(0u, e.moduleToLoad);

	// The state file's extension is a name of the game's own, the save slots' "sav" among them:
	// no path, no dot. Such a record is refused and changes nothing.
	const struct {
		const char *ext;
		bool taken;
	} exts[] = { { "SAV", true },  { "dat1", true }, { "", true },   { "sav", true },
	             { "/../", false }, { "a.b", false }, { "..", false } };
	for (const auto &x : exts) {
		SCOPED_TRACE(x.ext);
		Bytes record = gameState24();
		memset(record.data(), 0, 4);
		memcpy(record.data(), x.ext, strlen(x.ext));
		VemraEngine f(&host.system(), vemraGameDescription());
		f.saveExt = "OWN";
		EXPECT_EQ(x.taken, f.readData2(record));
		EXPECT_STREQ(x.taken ? x.ext : "OWN", f.saveExt.c_str());
		EXPECT_EQ(x.taken ? 2u : 0u, f.moduleToLoad);
	}
}

TEST(VemraRecords, BackgroundsAndSprites) {
	Testing::TestHost host;
	VemraEngine e(&host.system(), vemraGameDescription());
	Elements el;
	el.screensA = 3;
	el.sprites = 2;
	e.readElementsConfig(elementsRecord(el));
	const Bytes pixels = bytesOf({ 1, 2, 3, 4, 5, 6 });
	const Bytes palette = rampPalette();
	e.backgroundDataPos = 777;
	// A marked screen becomes the start screen only when none was found before.
	const Bytes marked = backgroundRecord(-1, 3, 2, pixels, palette, 5);
	ASSERT_TRUE(e.loadBackground(2, marked.data(), marked.size()));
	ASSERT_TRUE(e.loadBackground(1, marked.data(), marked.size()));
	EXPECT_EQ(2, e.startScreen);
	const Bytes plain = backgroundRecord(0x7FFFFFFF, 3, 2, pixels, palette);
	ASSERT_TRUE(e.loadBackground(0, plain.data(), plain.size()));
	EXPECT_EQ(2, e.startScreen);
	GameScreen &gs = e.gameScreens[2];
	EXPECT_TRUE(gs.loaded);
	EXPECT_EQ(777u, gs.sectionPos);
	const Graphics::Surface bg = gs.background();
	EXPECT_EQ(3, bg.w);
	EXPECT_EQ(2, bg.h);
	EXPECT_EQ(6, *(const byte *)bg.getBasePtr(2, 1));
	ASSERT_TRUE(gs.palette());
	EXPECT_EQ(10, gs.palette()[30]);
	EXPECT_EQ(245, gs.palette()[31]);

	// Sprite records.
	EXPECT_FALSE(e.loadSpriteInfo(0, bytesOf({ 1, 2, 3 }).data(), 3));
	const Bytes info = bytesOf({ 9, 0x85, 2, 4, 0 });
	ASSERT_TRUE(e.loadSpriteInfo(1, info.data(), info.size())); // 5 bytes: logged, taken
	EXPECT_TRUE(e.spriteImagesOnDisk);
	EXPECT_EQ(9, e.sprites[1].attributes[0]);
	EXPECT_EQ(0x85, e.sprites[1].flags());
	EXPECT_EQ(2, e.sprites[1].sequenceCount());
	EXPECT_EQ(4, e.sprites[1].frameCount());
	const Bytes lengths(12, 0);
	ASSERT_TRUE(e.loadSpriteSeqLength(1, lengths.data(), lengths.size()));
	EXPECT_EQ(3u, e.sprites[1].sequences.size());
	const Bytes badLengths = bytesOf({ 1, 0, 0, 0 });
	EXPECT_TRUE(Testing::expectFatalError([&] { e.loadSpriteSeqLength(1, badLengths.data(), 4); }, "41 not null!!!"));
	// A frame list of a sprite without sequences makes one slot first.
	const Bytes list = frameListRecord({ Common::Point(-3, 4), Common::Point(7, 8) });
	ASSERT_TRUE(e.loadSpriteSeqImageInfo(0, 0, list.data(), list.size()));
	ASSERT_EQ(1u, e.sprites[0].sequences.size());
	ASSERT_EQ(2u, e.sprites[0].sequences[0]->size());
	EXPECT_EQ(-3, (*e.sprites[0].sequences[0])[0].x);
	EXPECT_EQ(8, (*e.sprites[0].sequences[0])[1].y);
	Bytes badList = list;
	badList[8] = 1;
	EXPECT_TRUE(Testing::expectFatalError([&] { e.loadSpriteSeqImageInfo(0, 0, badList.data(), badList.size()); }, "42    nut null"));
	// An in-memory image: its pixels follow width and height.
	const Bytes image = imageRecord(2, 2, bytesOf({ 0, 5, 6, 0 }));
	ASSERT_TRUE(e.loadSpriteSeqImageData(0, 0, 1, image.data(), image.size()));
	const Image *img = (*e.sprites[0].sequences[0])[1].image;
	ASSERT_TRUE(img);
	EXPECT_TRUE(img->loaded);
	EXPECT_EQ(-1, img->offset);
	EXPECT_EQ(6, *(const byte *)img->surface.getBasePtr(0, 1));
	// A new configuration frees the images and lists.
	e.readElementsConfig(elementsRecord(el));
	EXPECT_TRUE(e.images.empty());
	EXPECT_TRUE(e.sequences.empty());
	EXPECT_TRUE(e.sprites[0].sequences.empty());
}

TEST(VemraRecords, APictureOfASideASurfaceCannotHoldIsRefused) {
	// Widths and heights are unsigned 16-bit in the records; a surface's sides are signed 16-bit:
	// an in-memory image or a background with a side over 32,767 pixels is refused, whatever
	// its pixels (65,535 x 65,535 asks for one pixel modulo 2 to the 32).
	Testing::TestHost host;
	VemraEngine e(&host.system(), vemraGameDescription());
	Elements el;
	el.sprites = 1;
	e.readElementsConfig(elementsRecord(el));
	const Bytes list = frameListRecord({ Common::Point(0, 0) });
	ASSERT_TRUE(e.loadSpriteSeqImageInfo(0, 0, list.data(), list.size()));
	const struct {
		uint32 width, height, pixels;
		bool taken;
	} cases[] = {
		{ 0x7FFF, 1, 0x7FFF, true }, { 1, 0x7FFF, 0x7FFF, true }, { 0x8000, 1, 0x8000, false },
		{ 1, 0xFFFF, 0xFFFF, false }, { 0xFFFF, 0xFFFF, 1, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
		Bytes image;
		Testing::appendLE16(image, (uint16)c.width);
		Testing::appendLE16(image, (uint16)c.height);
		image.resize(4 + c.pixels, 3);
		EXPECT_EQ(c.taken, e.loadSpriteSeqImageData(0, 0, 0, image.data(), image.size()));
		const Bytes background = backgroundRecord(0, c.width, c.height, Bytes(c.pixels, 3), rampPalette());
		EXPECT_EQ(c.taken, e.loadBackground(0, background.data(), background.size()));
	}
}

} // End of anonymous namespace
