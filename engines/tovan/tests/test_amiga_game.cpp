// The planar-disk edition in the engine: start-up from a builder-made volume set (start
// picture, interface images, fonts, palettes, objects), scene pictures, sounds, and a game that
// starts, changes scene and saves through the frame loop.

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/archive.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "fixtures/amiga_writer.h"
#include "fixtures/saving_run.h"
#include "fixtures/script_writer.h"
#include "testing/testing.h"
#include "tovan/amiga_archive.h"
#include "tovan/amiga_convert.h"
#include "tovan/detection.h"
#include "tovan/game_objects.h"
#include "tovan/metaengine.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

using namespace Tovan;
using namespace TovanFixtures;
using TovanTest::ScriptWriter;

namespace {

const uint16 kNoColours[16] = {};

// A scene chunk of one planar-disk index everywhere; base colour 1 (index 17) is `colour`.
AmigaBytes sceneOf(byte index, uint16 colour, const ScriptWriter *script = nullptr, bool packed = false) {
	uint16 base[16] = {};
	base[1] = colour;
	const AmigaBytes bytes = script ? AmigaBytes(script->bytes().begin(), script->bytes().end()) : AmigaBytes{0x00};
	return plainAmigaScene(AmigaBytes(320 * 200, index), base, Common::Array<uint16>(), 0, bytes, AmigaBytes(), packed)
	    .bytes();
}

AmigaBytes walkFrame(byte colour) {
	return AmigaBytes(2 * 3, colour);
}

// An object with walking slots 2, 3, 4 and standing slots 10, 11, 12 only.
AmigaBytes heroChunk() {
	AmigaObject o;
	o.slots.resize(21);
	for (uint s : {2u, 3u, 4u, 10u, 11u, 12u}) {
		o.slots[s - 1].width = 2;
		o.slots[s - 1].height = 3;
		o.slots[s - 1].frames.push_back(walkFrame((byte)(16 + s)));
	}
	return o.bytes();
}

AmigaBytes square(uint16 size, byte colour) {
	return planarSprite(size, size, AmigaBytes((uint32)size * size, colour), true);
}

AmigaInfoFile infoWith(uint32 start, std::initializer_list<uint16> cursors) {
	AmigaInfoFile info;
	info.startScene = start;
	uint i = 0;
	for (uint16 c : cursors)
		info.cursors[i++] = c;
	for (uint k = 0; k < 16; k++)
		info.colors[k] = (uint16)(k << 8 | (15 - k) << 4 | 5);
	info.colors[1] = 0xFFF;
	return info;
}

// An engine of the planar-disk edition read from the set, without the frame loop.
struct StartedSet {
	TovanEngine engine{g_system, tovanGameDescription(kEditionAmiga)};
	explicit StartedSet(const AmigaDiskWriter &disk, Testing::TestHost &host) {
		EXPECT_TRUE(disk.write(host));
		engine.readAmigaResources();
	}
};

class TovanAmigaGame : public Testing::HostFixture {};

TEST(TovanAmigaStart, TheStartPictureComesFromInfoOrTheFallbacks) {
	const struct Case {
		const char *what;
		bool info;
		uint32 start;
		std::initializer_list<uint16> pictures;
		uint32 scene;
		bool emptyScene;
	} cases[] = {
		{"the picture Info names", true, 5, {4, 5, 40}, 6, false},
		{"Info names a missing picture: 40", true, 9, {4, 5, 40}, 41, false},
		{"without Info and 40: picture 4", false, 0, {4, 5}, 5, false},
		{"no fallback picture: 1, an empty scene", false, 0, {5}, 2, true},
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		AmigaDiskWriter disk;
		for (uint16 p : c.pictures)
			disk.chunk("MM", p, sceneOf(17, 0x0F00));
		if (c.info)
			disk.info(infoWith(c.start, {}));
		Testing::WarningLog warnings;
		{
			StartedSet set(disk, host);
			EXPECT_EQ(c.scene, Scenes::instance().currentScene) << c.what;
			EXPECT_EQ(!c.emptyScene, set.engine._amigaPaletteLoaded) << c.what;
			const bool warned = !warnings.messages.empty() && warnings.messages.back().contains("Amiga: no MM_0001");
			EXPECT_EQ(c.emptyScene, warned) << c.what;
			EXPECT_TRUE(SearchMan.hasArchive("tovanamiga")) << c.what;
		}
		EXPECT_FALSE(SearchMan.hasArchive("tovanamiga")) << c.what << ": the engine takes its archive out of the search";
	}
}

TEST(TovanAmigaStart, DataThatCannotStartStopsTheEngine) {
	const struct Case {
		const char *what;
		bool mdir;
		AmigaBytes table;
		const char *message;
	} cases[] = {
		{"no volume set", false, AmigaBytes(4, 0), "Failed to open Amiga DataA/Mdir archive"},
		{"a scene table that does not unpack", true, AmigaBytes({'P', 'P', '2', '0', 9, 10, 11, 12, 0xFF, 0xFF, 0, 0}),
		 "Failed to decompress the Amiga scene table at the start of DataA"},
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		AmigaDiskWriter disk;
		disk.sceneTable(c.table).chunk("MM", 1, sceneOf(17, 0x0F00));
		if (c.mdir) {
			ASSERT_TRUE(disk.write(host));
		}
		Testing::WarningLog quiet;
		TovanEngine engine(g_system, tovanGameDescription(kEditionAmiga));
		EXPECT_TRUE(Testing::expectFatalError([&] { engine.readAmigaResources(); }, c.message)) << c.what;
	}
}

// A volume cut short loses the chunks past its cut; a scene whose picture the directory lists
// there is a damaged game, not a scene without a picture: the engine stops naming the volume
// and the directory (either may be the damaged one) instead of showing an empty scene with
// nothing to do. At the start and at a scene change. So does a directory record that places the
// picture past the end of its volume.
TEST(TovanAmigaStart, AScenePictureAVolumeDoesNotHoldWholeStopsTheEngine) {
	const struct Case {
		const char *what;
		uint32 infoStart;      // 0: no Info file
		uint16 cutPicture;     // the last chunk of its volume, cut short
		uint16 volume;
		uint32 cut;            // bytes the volume loses
		uint32 changeTo;       // a scene changed to after the start, or 0
		const char *message;
		uint32 placedAt;       // the directory places the picture here instead of at its chunk (0: not)
	} cases[] = {
		{"the start picture Info names, its payload cut", 5, 5, 0, 10, 0,
		 "DataA: the picture of scene 6 (MM_0005) is not whole in the file where Mdir places it", 0},
		{"the fallback start picture, its header cut", 0, 40, 1, 1000000, 0,
		 "DataB: the picture of scene 41 (MM_0040) is not whole in the file where Mdir places it", 0},
		{"a picture changed to in play", 4, 7, 1, 10, 8,
		 "DataB: the picture of scene 8 (MM_0007) is not whole in the file where Mdir places it", 0},
		{"the start picture placed past its volume", 5, 5, 0, 0, 0,
		 "DataA: the picture of scene 6 (MM_0005) is not whole in the file where Mdir places it", 0xFFFFFFFF},
		{"a picture changed to placed past its volume", 4, 7, 1, 0, 8,
		 "DataB: the picture of scene 8 (MM_0007) is not whole in the file where Mdir places it", 100000},
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		AmigaDiskWriter disk;
		disk.chunk("MM", 4, sceneOf(17, 0x0F00));
		if (c.placedAt)
			disk.record("MM", c.cutPicture, c.volume, c.placedAt);
		else
			disk.chunk("MM", c.cutPicture, sceneOf(18, 0x00F0), false, c.volume);
		if (c.infoStart)
			disk.info(infoWith(c.infoStart, {}));
		ASSERT_TRUE(disk.write(host));
		AmigaBytes cut = disk.volume(c.volume);
		cut.resize(cut.size() > c.cut ? cut.size() - c.cut : 0);
		ASSERT_TRUE(host.writeGameFile(c.volume ? "DataB" : "DataA", cut.data(), cut.size()));
		Testing::WarningLog quiet;
		TovanEngine engine(g_system, tovanGameDescription(kEditionAmiga));
		if (c.changeTo) {
			engine.readAmigaResources();
			EXPECT_EQ(5u, Scenes::instance().currentScene) << c.what;
			EXPECT_TRUE(Testing::expectFatalError([&] { engine.changeScene(c.changeTo, true); }, c.message)) << c.what;
		} else {
			EXPECT_TRUE(Testing::expectFatalError([&] { engine.readAmigaResources(); }, c.message)) << c.what;
		}
	}
}

TEST(TovanAmigaStart, InterfaceImagesAreTheListedSpritesWithBorrowedCursorsAndPlaceholders) {
	const struct Case {
		const char *what;
		bool info;
		std::initializer_list<uint16> sprites;
		uint16 model;                   // the image the empty cursor modes borrow (0: none)
		std::initializer_list<uint> loaded; // images with their own sprite
	} cases[] = {
		{"Info lists 19, 40 (too high) and 0; 23 and 25 come with it", true, {1, 19, 23, 25}, 19, {19, 23, 25}},
		{"without Info every sprite 1..33 is an image", false, {1, 19, 34}, 1, {1, 19}},
		{"no sprites: the cursor modes stay empty", false, {}, 0, {}},
	};
	for (const Case &c : cases) {
		Testing::TestHost host;
		AmigaDiskWriter disk;
		disk.chunk("MM", 4, sceneOf(17, 0x0F00));
		for (uint16 n : c.sprites)
			disk.chunk("OO", n, square((uint16)(n % 16 + 1), (byte)(n % 31 + 1)), n == 19);
		if (c.info)
			disk.info(infoWith(4, {19, 40, 0, 0, 0}));
		Testing::WarningLog quiet;
		StartedSet set(disk, host);
		const Common::Array<AnimFrame> &images = set.engine._uiImages;
		ASSERT_EQ(33u, images.size()) << c.what;
		for (uint n = 1; n <= 33; n++) {
			const Sprite &s = images[n - 1].sprite;
			bool own = false;
			for (uint l : c.loaded)
				own = own || l == n;
			if (own) {
				EXPECT_EQ(n % 16 + 1, s.width) << c.what << ", image " << n;
				EXPECT_EQ((byte)(n % 31 + 1), s.pixels[0]) << c.what << ", image " << n;
			} else if (n >= 19 && n <= 26) {
				EXPECT_EQ(c.model ? c.model % 16 + 1 : 0u, s.width) << c.what << ", image " << n;
			} else if (n >= 31) {
				const uint16 height = n == 32 ? 8 : 1;
				const byte colour = n == 31 ? 242 : n == 32 ? 241 : 243;
				EXPECT_EQ(8, s.width) << c.what << ", image " << n;
				EXPECT_EQ(height, s.height) << c.what << ", image " << n;
				EXPECT_EQ(ByteArray((uint32)8 * height, colour), s.pixels) << c.what << ", image " << n;
			} else {
				EXPECT_TRUE(s.empty()) << c.what << ", image " << n;
			}
		}
		// The sprites are objects as well: number n is object n + 1.
		for (uint16 n : c.sprites)
			EXPECT_EQ(n + 1 <= 512, GameObjects::getObjectByIndex((uint16)(n + 1)) != nullptr) << c.what << ", " << n;
	}
}

// The information block's interface words are panel colours and name its pictures. A word
// beyond the 256 colours is warned of, naming the block, and when no word names a picture then,
// the pictures are taken as without the block; colours that name no picture are no damage.
TEST(TovanAmigaStart, InterfaceWordsBeyondTheColoursAreWarnedOf) {
	const struct {
		std::initializer_list<uint16> words;
		std::initializer_list<uint> loaded, missing;
		uint warnings;
	} cases[] = {
		{ {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {1, 2, 19, 23}, {}, 1 },
		{ {256, 0, 0, 0, 0}, {1, 2, 19, 23}, {}, 1 },
		{ {2, 0xFFFF, 0, 0, 0}, {2, 23}, {1}, 1 },
		{ {255, 5, 0, 0, 0}, {23}, {1, 2}, 0 }, // colours: nothing is damaged
		{ {2, 19, 0, 0, 0}, {2, 19, 23}, {1}, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(*c.words.begin());
		Testing::TestHost host;
		AmigaDiskWriter disk;
		disk.chunk("MM", 4, sceneOf(17, 0x0F00));
		for (uint16 n : {1, 2, 19, 23})
			disk.chunk("OO", n, square((uint16)(n % 16 + 1), (byte)(n % 31 + 1)), false);
		disk.info(infoWith(4, c.words));
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("Info:");
		StartedSet set(disk, host);
		const Common::Array<AnimFrame> &images = set.engine._uiImages;
		ASSERT_EQ(33u, images.size());
		for (uint n : c.loaded)
			EXPECT_EQ(n % 16 + 1, images[n - 1].sprite.width) << "image " << n;
		for (uint n : c.missing)
			EXPECT_TRUE(images[n - 1].sprite.empty()) << "image " << n;
		EXPECT_EQ(c.warnings, warnings.messages.size());
	}
}

TEST_F(TovanAmigaGame, FontsTakeTheInterfaceColours) {
	// Glyph "A": four pixels 16, 17, 1 and 40; glyph "B" in font 2 only.
	AmigaFontGlyph a{'A', 0, 2, {16, 17, 1, 40}};
	AmigaFontGlyph b{'B', 1, 1, {31, 15}};
	AmigaDiskWriter disk;
	disk.chunk("MM", 4, sceneOf(17, 0x0F00))
	    .chunk("FF", 0, mxffFont(2, 32, {a}, 7))
	    .chunk("FF", 2, mxffFont(2, 32, {a, b}), true);
	Testing::WarningLog quiet;
	StartedSet set(disk, host());
	const Text &t = set.engine._text;
	EXPECT_EQ(1, t._dialogueGlyphCount);
	EXPECT_EQ(2, t._dialogueFontHeight);
	EXPECT_EQ(6, t._planarLineHeight) << "the bitmap's rows less one";
	EXPECT_EQ(6, set.engine.dialogLineHeight());
	EXPECT_EQ(ByteArray({16, 241, 241, 40}), t._glyphs[Text::kDialogueFont].sprite.pixels);
	EXPECT_EQ(1, t._interfaceGlyphCount);
	EXPECT_EQ(t._glyphs[Text::kDialogueFont].sprite.pixels, t._glyphs[Text::kInterfaceFont].sprite.pixels);

	const struct Case {
		const char *what;
		byte type;
		uint16 count;
	} cases[] = {
		{"type 3 finds FF 2 (type - 1)", 3, 2},
		{"type 2 finds FF 2", 2, 2},
		{"type 0 copies the dialogue font", 0, 1},
		{"type 9 has no font: the dialogue font", 9, 1},
	};
	// Each font read or copied is counted (what drawn lines are known the same by).
	uint32 writes = t._glyphWrites;
	EXPECT_TRUE(set.engine.loadAmigaMxffFont());
	EXPECT_EQ(writes + 1, t._glyphWrites) << "the dialogue font read again";
	for (const Case &c : cases) {
		writes = t._glyphWrites;
		EXPECT_TRUE(set.engine.loadOverlayFont(c.type, 0)) << c.what;
		EXPECT_EQ(writes + 1, t._glyphWrites) << c.what;
		EXPECT_EQ(c.count, t._overlayGlyphCount) << c.what;
		EXPECT_EQ(c.count == 2 ? 'B' : 'A', t._glyphs[Text::kOverlayFont + c.count - 1].code) << c.what;
	}
	EXPECT_EQ(ByteArray({255, 255}), t._glyphs[Text::kOverlayFont + 1].sprite.pixels);
}

// Without a font that decodes the game starts and warns; a font the data holds but that does not
// decode (glyphs taller than the screen) is also told naming its file.
TEST_F(TovanAmigaGame, WithoutAFontTheGameWarns) {
	const struct Case {
		const char *name;
		uint16 glyphRows; // 0: no font
	} cases[] = {{"no font", 0}, {"glyphs of 201 rows", 201}};
	for (const Case &c : cases) {
		AmigaDiskWriter disk;
		disk.chunk("MM", 4, sceneOf(17, 0x0F00));
		if (c.glyphRows)
			disk.chunk("FF", 0, mxffFont(c.glyphRows, 16, {{'A', 0, 2, AmigaBytes(2u * c.glyphRows, 5)}}));
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		StartedSet set(disk, host());
		bool warned = false, told = false;
		for (const Common::String &w : warnings.messages) {
			warned = warned || w == "Amiga: no MXFF font FF_0000 in DataA - text may be missing";
			told = told || (w.hasPrefix("DataA") && w.contains("font 0 is not one this game can show"));
		}
		EXPECT_TRUE(warned) << c.name;
		EXPECT_EQ(c.glyphRows != 0, told) << c.name;
	}
}

TEST_F(TovanAmigaGame, PalettesOfTheInterfaceAndOfAScenePicture) {
	// Picture 4 exists, picture 6 does not: the scene without a picture has the interface palette.
	AmigaDiskWriter disk;
	disk.chunk("MM", 4, sceneOf(17, 0x0F00)).info(infoWith(4, {}));
	Testing::WarningLog quiet;
	StartedSet set(disk, host());
	TovanEngine &e = set.engine;
	const AmigaInfoData &info = e.getAmigaArchive()->getInfo();
	auto entry = [&e](uint i) {
		byte r, g, b;
		e._scenePalette.get(i, r, g, b);
		return (uint32)r << 16 | (uint32)g << 8 | b;
	};
	auto vga6 = [](uint16 colour) {
		uint8 r, g, b;
		amiga12ToVga6(colour, r, g, b);
		return (uint32)r << 16 | (uint32)g << 8 | b;
	};

	// With the picture: its colours from 0, the interface at 240..255 and halved at 224..239.
	EXPECT_TRUE(e._amigaPaletteLoaded);
	EXPECT_EQ(200u * 64u, e._amigaScenePalette.size());
	EXPECT_EQ(0x3F0000u, entry(17)) << "index 17 is base colour 1, red, in 6 bits";
	for (uint k = 0; k < 16; k++) {
		EXPECT_EQ(vga6(info.uiColors[k]), entry(240 + k)) << k;
		EXPECT_EQ((vga6(info.uiColors[k]) >> 1) & 0x1F1F1F, entry(224 + k)) << k;
	}

	e.changeScene(7, false);
	EXPECT_FALSE(e._amigaPaletteLoaded);
	EXPECT_TRUE(e._amigaScenePalette.empty());
	const struct {
		uint index;
		uint32 colour;
	} ramp[] = {{0, 0}, {1, 0x040302}, {8, 0x211810}, {15, 0x3F2F1F}};
	for (const auto &r : ramp)
		EXPECT_EQ(r.colour, entry(r.index)) << "sepia entry " << r.index;
	for (uint i = 1; i <= 15; i++)
		EXPECT_EQ(vga6(info.uiColors[i]), entry(16 + i)) << "portrait entry " << 16 + i;
	// The panel table: every colour to one of the two panel shades.
	for (uint i = 0; i < 256; i++)
		EXPECT_TRUE(e._darkRemapTable[i] == 242 || e._darkRemapTable[i] == 243) << i;
	EXPECT_EQ(243, e._darkRemapTable[0]) << "black";
	EXPECT_EQ(242, e._darkRemapTable[241]) << "white";
	e._scenePalette = Graphics::Palette(256);
	e.buildAmigaPanelRemapTable();
	EXPECT_EQ(ByteArray(256, 243), e._darkRemapTable) << "an all-black palette";
}

TEST_F(TovanAmigaGame, AScenePictureBringsItsMapsNodesAndValues) {
	uint16 base[16] = {};
	AmigaScene scene = plainAmigaScene(AmigaBytes(320 * 200, 1), base, Common::Array<uint16>(), 7, AmigaBytes{0x07},
	                                   AmigaBytes{0, 1, 'x'});
	scene.sections[1] = AmigaBytes(64000, 3); // depth
	scene.nodeCount = 3;
	scene.nodes[0] = {10, 20, {2, 0, 3, 4}, 3};
	scene.nodes[1] = {30, 40, {1, 0, 0, 0}, 1};
	scene.hotspotCount = 2;
	scene.hotspotColors[0] = 5;
	scene.hotspotColors[1] = 6;
	const uint16 params[5] = {120, 50, 80, 0, 30};
	for (uint i = 0; i < 5; i++)
		scene.params[i] = params[i];
	// Each row: 9, then 4 three times, then 0 to the end of the row (255 + 61).
	Common::Array<AmigaBytes> rows(200, AmigaBytes({9, 1, 4, 3, 1, 0, 255, 1, 0, 61}));
	scene.sections[3] = mxccMap(rows);
	AmigaDiskWriter disk;
	disk.chunk("MM", 4, scene.bytes(), true);
	Testing::WarningLog quiet;
	StartedSet set(disk, host());
	TovanEngine &e = set.engine;
	EXPECT_EQ(7, *(const byte *)e._pathfinding.walkMap.getBasePtr(319, 199));
	EXPECT_EQ(3, *(const byte *)e._depthMap.getBasePtr(100, 100));
	EXPECT_EQ(0, *(const byte *)e._shadowMask.getBasePtr(100, 100));
	EXPECT_EQ(9, *(const byte *)e._hotspotMap.getBasePtr(0, 50));
	EXPECT_EQ(4, *(const byte *)e._hotspotMap.getBasePtr(3, 50));
	EXPECT_EQ(0, *(const byte *)e._hotspotMap.getBasePtr(4, 50));
	EXPECT_EQ(3, e._pathNodeCount);
	ASSERT_EQ(16u, e._pathNodes.size()) << "a count of 3 still gives 16 nodes";
	EXPECT_EQ(Common::Point(10, 20), e._pathNodes[0].position);
	EXPECT_EQ(Common::Array<byte>({2, 3}), e._pathNodes[0].neighbours) << "non-zero links among the first three";
	EXPECT_EQ(Common::Array<byte>({1}), e._pathNodes[1].neighbours);
	EXPECT_EQ(2, e._sceneHotspotCount);
	EXPECT_EQ(6, e._sceneHotspotIds[1]);
	EXPECT_EQ(120, e._walkDepthThresholdY);
	EXPECT_EQ(50, e._walkDepthScaleFactor);
	EXPECT_EQ(80, e._walkBaseSpeedPct);
	EXPECT_EQ(1, e._paletteEffectMode) << "a palette effect mode of 0 is 1";
	EXPECT_EQ(30, e._paletteDarkness);
	// The scene change took the picture's script and strings.
	EXPECT_EQ(1, Scenes::instance().sceneScript->size());
	EXPECT_EQ(3, Scenes::instance().sceneStrings->size());
	EXPECT_TRUE(e._pendingSceneScript.empty());
}

TEST_F(TovanAmigaGame, SoundsComeFromTheSoundMembers) {
	AmigaDiskWriter disk;
	disk.chunk("MM", 4, sceneOf(17, 0x0F00)).chunk("OS", 3, mxosSound(124, AmigaBytes(40, 0x10)), true);
	Testing::WarningLog quiet;
	StartedSet set(disk, host());
	const struct Case {
		uint8 index;
		bool found;
	} cases[] = {{3, true}, {4, true}, {5, false}, {0, false}};
	for (const Case &c : cases) {
		ByteArray pcm;
		int rate = 0, skip = 9;
		EXPECT_EQ(c.found, set.engine._scriptExecutor->loadSoundResource(pcm, c.index, rate, skip)) << (int)c.index;
		EXPECT_EQ(0, skip) << (int)c.index;
		EXPECT_EQ(c.found ? 28867 : 8000, rate) << (int)c.index;
		EXPECT_EQ(c.found ? 40u : 0u, pcm.size()) << (int)c.index;
	}
}

TEST_F(TovanAmigaGame, TheGameStartsChangesSceneAndSaves) {
	// Picture 5 (script scene 6): its entry script marks v200 and changes to scene 7 (picture 6,
	// packed in volume B), whose entry script marks v201 and rings sound 1.
	ScriptWriter one(false), two(false);
	one.emit(0x04, one.ops().special(0x26));
	one.setVar(200, 1);
	one.emit(0x0B, one.ops().object(1).lit(7).lit(100).lit(150));
	one.emit(0x0C, one.ops().lit(7).lit(1).lit(0));
	one.endIf();
	two.emit(0x04, two.ops().special(0x26));
	two.setVar(201, 1);
	two.emit(0x3E, two.ops().b(1));
	two.emit(0x40);
	two.endIf();
	AmigaFontGlyph a{'A', 0, 2, {15, 15, 15, 15}};
	AmigaDiskWriter disk;
	disk.counts(9, 2, 9)
	    .sceneTable(AmigaBytes(24, 0x5A), true)
	    .info(infoWith(5, {19, 20, 21, 22, 25}))
	    .pref("* PREF\n* Menu: 1\n")
	    .chunk("OO", 0, heroChunk(), true)
	    .chunk("OO", 19, square(5, 3))
	    .chunk("OO", 22, square(7, 4))
	    .chunk("FF", 0, mxffFont(2, 16, {a}))
	    .chunk("OS", 1, mxosSound(447, AmigaBytes(400, 0x20)))
	    .chunk("MM", 5, sceneOf(17, 0x0F00, &one))
	    .chunk("MM", 6, sceneOf(17, 0x00F0, &two, true), true, 1);
	ASSERT_TRUE(disk.write(host()));
	ConfMan.setInt("tovan_game_speed_mode", 1);
	TovanMetaEngine meta;
	{
		Common::ScopedPtr<Engine> engine(host().createEngine(meta, tovanGameDescription(kEditionAmiga)));
		ASSERT_TRUE(engine);
		TovanEngine &e = *static_cast<TovanEngine *>(engine.get());
		SavingRun save;
		save.engine = engine.get();
		save.slot = 3;
		save.ready = [&e] { return Scenes::instance().currentScene == 7 && e._scriptExecutor->getVariableValue(201) == 1; };
		Testing::WarningLog warnings;
		EXPECT_EQ(Common::kNoError, save.run(host(), 400).getCode());
		Script::ScriptExecutor &se = *e._scriptExecutor;
		EXPECT_EQ(0, se._errorCode);
		EXPECT_EQ(1u, se.getVariableValue(200)) << "picture 5 of Info was the first scene";
		EXPECT_EQ(1u, se.getVariableValue(201));
		EXPECT_EQ(7u, Scenes::instance().currentScene);
		EXPECT_EQ(6u, Scenes::instance().previousScene);
		EXPECT_EQ(Common::kNoError, save.result.getCode());
		EXPECT_FALSE(host().playedSounds().empty()) << "sound 1 rang";
		for (const Common::String &w : warnings.messages)
			ADD_FAILURE() << "warning: " << w.c_str();

		// Fonts, cursors, the interface palette and the objects came with the start.
		EXPECT_EQ(1, e._text._dialogueGlyphCount);
		EXPECT_EQ(5, e._uiImages[18].sprite.width) << "cursor 19";
		EXPECT_EQ(7, e._uiImages[21].sprite.width) << "cursor 22";
		EXPECT_EQ(5, e._uiImages[25].sprite.width) << "cursor 26 borrows the first image";
		byte r, g, b;
		e._scenePalette.get(255, r, g, b);
		EXPECT_EQ(Common::Array<byte>({63, 0, 21}), Common::Array<byte>({r, g, b})) << "interface colour 15";
		const GameObject *hero = GameObjects::getObjectByIndex(1);
		ASSERT_TRUE(hero);
		EXPECT_EQ(7u, hero->sceneIndex);
		const struct {
			uint slot, from;
			uint16 speed;
		} mirrored[] = {{8, 2, 4}, {7, 3, 6}, {6, 4, 4}, {16, 10, 0}, {15, 11, 0}, {14, 12, 0}};
		for (const auto &m : mirrored) {
			EXPECT_TRUE(hero->mirrors[m.slot - 1]) << "slot " << m.slot;
			EXPECT_FALSE(hero->blobs[m.slot - 1].empty()) << "slot " << m.slot;
			EXPECT_FALSE(hero->mirrors[m.from - 1]) << "slot " << m.from;
			if (m.slot <= 8) {
				EXPECT_EQ(m.speed, hero->walkSpeeds[m.slot - 1]) << "slot " << m.slot;
			}
		}
		EXPECT_TRUE(GameObjects::getObjectByIndex(20)) << "sprite 19 is object 20";
	}

	// The save starts the game again in scene 7 with its variables.
	ConfMan.setInt("save_slot", 3);
	Common::ScopedPtr<Engine> engine(host().createEngine(meta, tovanGameDescription(kEditionAmiga)));
	ASSERT_TRUE(engine);
	Testing::WarningLog quiet;
	SavingRun again;
	again.engine = engine.get();
	EXPECT_EQ(Common::kNoError, again.run(host(), 30).getCode());
	ConfMan.removeKey("save_slot", ConfMan.getActiveDomainName());
	EXPECT_EQ(7u, Scenes::instance().currentScene);
	EXPECT_EQ(1u, static_cast<TovanEngine *>(engine.get())->_scriptExecutor->getVariableValue(201));
	EXPECT_EQ(7u, GameObjects::getObjectByIndex(1)->sceneIndex);
}

// A game whose scene script shows a line and then marks v201 once v202 is set (as a pass of
// play after the scene's entry), saved while the line is shown (slot 3) and once it is dismissed
// (slot 4). Loaded from play, the first save shows the line again with its script waiting on it;
// the second, loaded over it, leaves no line of the game it replaces.
struct LinePlay {
	Engine *engine = nullptr;
	int phase = 0;
	bool busy = false;
	byte lineShown = 0;
	bool savable = false;
	Common::Error saves[2] = {Common::kUnknownError, Common::kUnknownError};
	Common::Error loads[2] = {Common::kUnknownError, Common::kUnknownError};
	// After each load: the box shown, its lines, the script waiting, v201.
	byte shown[2] = {};
	Common::StringArray lines[2];
	bool waiting[2] = {};
	uint32 marked[2] = {};

	static void frame(Backends::HeadlessSystem &system, void *refCon) {
		LinePlay &p = *(LinePlay *)refCon;
		// A load presents frames of its own.
		if (p.busy)
			return;
		TovanEngine &e = *static_cast<TovanEngine *>(p.engine);
		View1 *view = View1::find();
		Script::ScriptExecutor &se = *e._scriptExecutor;
		if (p.phase == 0 && (!view || se._sceneInitRun || system.frameCount() < 10)) {
			if (system.frameCount() > 300)
				Engine::quitGame();
			return;
		}
		p.busy = true;
		if (p.phase == 0) {
			se.setVariableValue(202, 1);
			e.runScriptExecutor(false);
			se.setVariableValue(202, 0);
			p.lineShown = view->_textBoxShown;
			p.savable = e.canSaveGameStateCurrently();
			p.saves[0] = p.engine->saveGameState(3, "line");
			view->handleTextBoxInput();
			e.runScriptExecutor(false);
			p.saves[1] = p.engine->saveGameState(4, "after");
		} else if (p.phase <= 2) {
			const int n = p.phase - 1;
			p.loads[n] = p.engine->loadGameState(3 + n);
			p.shown[n] = view->_textBoxShown;
			p.lines[n] = Common::StringArray(view->_textLines);
			p.waiting[n] = se.isWaitingForCallback() && se._uiWait;
			p.marked[n] = se.getVariableValue(201);
		} else {
			Engine::quitGame();
		}
		p.phase++;
		p.busy = false;
	}
};

TEST_F(TovanAmigaGame, ALoadShowsTheSavedLineAndNoneOfTheGameItReplaces) {
	AmigaStringBlock strings;
	const uint16 line = strings.add("AA");
	ScriptWriter one(false);
	one.emit(0x05, one.ops().b(1).var(202).lit(1));
	one.emit(0x0A, one.ops().lit(40).lit(20).w(line).w(1));
	one.setVar(201, 1);
	one.endIf();
	const uint16 base[16] = {0, 0x0F00};
	AmigaFontGlyph a{'A', 0, 2, {15, 15, 15, 15}};
	AmigaDiskWriter disk;
	disk.counts(9, 2, 9)
	    .sceneTable(AmigaBytes(24, 0x5A), true)
	    .info(infoWith(5, {19, 20, 21, 22, 25}))
	    .pref("* PREF\n* Menu: 1\n")
	    .chunk("OO", 0, heroChunk(), true)
	    .chunk("OO", 19, square(5, 3))
	    .chunk("FF", 0, mxffFont(2, 16, {a}))
	    .chunk("MM", 5,
	           plainAmigaScene(AmigaBytes(320 * 200, 17), base, Common::Array<uint16>(), 0,
	                           AmigaBytes(one.bytes().begin(), one.bytes().end()), strings.bytes())
	               .bytes());
	ASSERT_TRUE(disk.write(host()));
	TovanMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host().createEngine(meta, tovanGameDescription(kEditionAmiga)));
	ASSERT_TRUE(engine);
	LinePlay play;
	play.engine = engine.get();
	host().system().setFrameHook(&LinePlay::frame, &play);
	Testing::WarningLog warnings;
	EXPECT_EQ(Common::kNoError, host().runEngine(engine.get(), 0).getCode());
	ASSERT_EQ(4, play.phase) << "the game was saved twice and loaded twice";
	ASSERT_EQ(1, play.lineShown);
	EXPECT_TRUE(play.savable) << "the host's menu saves while a line is said";
	for (int n = 0; n < 2; n++) {
		EXPECT_EQ(Common::kNoError, play.saves[n].getCode()) << n;
		EXPECT_EQ(Common::kNoError, play.loads[n].getCode()) << n;
	}
	EXPECT_EQ(1, play.shown[0]) << "the saved line is shown again";
	EXPECT_EQ(Common::StringArray({"AA"}), play.lines[0]);
	EXPECT_TRUE(play.waiting[0]) << "and its script waits on it";
	EXPECT_EQ(0u, play.marked[0]);
	EXPECT_EQ(0, play.shown[1]) << "the replaced game's line is gone";
	EXPECT_TRUE(play.lines[1].empty());
	EXPECT_FALSE(play.waiting[1]);
	EXPECT_EQ(1u, play.marked[1]);
}

// Once the game is in play, saves it into memory and loads that save back with its scene word
// (payload offset 35) set to each of the scenes given; notes each load's result and the scene the
// game is in after it.
struct SceneLoads {
	Engine *engine = nullptr;
	Common::Array<uint16> scenes;
	Common::Array<Common::ErrorCode> results;
	Common::Array<uint32> after;
	uint32 savedIn = 0;
	bool busy = false;

	static void frame(Backends::HeadlessSystem &system, void *refCon) {
		SceneLoads &p = *(SceneLoads *)refCon;
		// A load presents frames of its own.
		if (p.busy)
			return;
		TovanEngine &e = *static_cast<TovanEngine *>(p.engine);
		if (!p.results.empty() || !View1::find() || e._scriptExecutor->_sceneInitRun || system.frameCount() < 10) {
			if (system.frameCount() > 300 || !p.results.empty())
				Engine::quitGame();
			return;
		}
		p.savedIn = Scenes::instance().currentScene;
		Common::MemoryWriteStreamDynamic saved(DisposeAfterUse::YES);
		if (e.saveGameStream(&saved, false).getCode() != Common::kNoError)
			return;
		p.busy = true;
		for (const uint16 scene : p.scenes) {
			Common::Array<byte> payload(saved.getData(), saved.size());
			WRITE_LE_UINT16(payload.data() + 35, scene);
			Common::MemoryReadStream in(payload.data(), payload.size());
			p.results.push_back(e.loadGameStream(&in).getCode());
			p.after.push_back(Scenes::instance().currentScene);
		}
		p.busy = false;
	}
};

// A scene of this edition is a picture of its archive (scene s shows picture s - 1): a save
// naming one the archive lacks is refused and the game stays where it was, as a save naming a
// scene the other editions' resource file lacks is. The start scene loads even when the archive
// has no picture for it. Before, such a save was taken: an empty black scene, told only in the log.
TEST(TovanAmigaSaves, ASaveNamingASceneWithoutAPictureIsRefused) {
	const struct {
		const char *what;
		uint16 picture; // the one picture of the archive, 0 for none
		uint16 start;   // the picture the information block names
		std::initializer_list<uint16> scenes;
		std::initializer_list<Common::ErrorCode> results;
	} cases[] = {
		{"a game on picture 5", 5, 5, {6, 2, 1, 7, 999, 0xFFFF},
		 {Common::kNoError, Common::kReadingFailed, Common::kReadingFailed, Common::kReadingFailed,
		  Common::kReadingFailed, Common::kReadingFailed}},
		{"a game started on the empty scene", 0, 0, {2, 6}, {Common::kNoError, Common::kReadingFailed}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		AmigaFontGlyph a{'A', 0, 2, {15, 15, 15, 15}};
		AmigaDiskWriter disk;
		disk.counts(9, 2, 9)
		    .sceneTable(AmigaBytes(24, 0x5A), true)
		    .info(infoWith(c.start, {19, 20, 21, 22, 25}))
		    .pref("* PREF\n* Menu: 1\n")
		    .chunk("OO", 0, heroChunk(), true)
		    .chunk("OO", 19, square(5, 3))
		    .chunk("FF", 0, mxffFont(2, 16, {a}));
		if (c.picture)
			disk.chunk("MM", c.picture, sceneOf(17, 0x0F00));
		ASSERT_TRUE(disk.write(host));
		TovanMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, tovanGameDescription(kEditionAmiga)));
		ASSERT_TRUE(engine);
		SceneLoads loads;
		loads.engine = engine.get();
		loads.scenes = c.scenes;
		host.system().setFrameHook(&SceneLoads::frame, &loads);
		Testing::WarningLog quiet;
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
		ASSERT_EQ(c.scenes.size(), loads.results.size()) << "the game was saved and loaded back";
		const uint32 start = c.picture ? c.picture + 1u : 2u;
		EXPECT_EQ(start, loads.savedIn);
		uint k = 0;
		for (const Common::ErrorCode result : c.results) {
			const uint16 scene = loads.scenes[k];
			EXPECT_EQ(result, loads.results[k]) << "scene " << scene;
			EXPECT_EQ(start, loads.after[k]) << "scene " << scene;
			k++;
		}
	}
}

} // End of anonymous namespace
