#include <gtest/gtest.h>
#include <unistd.h>

#include "common/endian.h"
#include "common/memstream.h"
#include "common/system.h"
#include "fixtures/resource_writer.h"
#include "fixtures/script_writer.h"
#include "testing/testing.h"
#include "tovan/detection.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

using namespace Tovan;
using namespace TovanFixtures;

namespace {

Glyph glyph(byte code, uint16 w, uint16 h) {
	Glyph g;
	g.code = code;
	g.w = w;
	g.h = h;
	g.pixels.assign((size_t)w * h, code);
	return g;
}

Bytes scriptBytes(const char *s) {
	return Bytes(s, s + strlen(s));
}

// A first-generation file with two objects (one without a record), interface images, two
// fonts, a map page table and a start scene with nodes, hotspots and a walk map.
ResourceWriter firstGeneration() {
	ResourceWriter w(1);
	w.activeActor = 2;
	w.startScene = 3;
	w.shadeTable.assign(2048, 0);
	w.shadeTable[5] = 77;
	w.uiImages[1] = solidFrame(3, 2, 11);
	w.uiImages[22] = solidFrame(4, 5, 22);
	w.font1 = { glyph('A', 5, 7), glyph('B', 6, 9) };
	w.font2 = { glyph('x', 4, 4) };
	w.mapPages[0] = 0x1234;
	w.mapPages[255] = 0xABCD;

	ObjectSpec hero;
	hero.id = 2;
	hero.x = 100;
	hero.y = 150;
	hero.scene = 3;
	hero.orientation = 9;
	hero.verticalOffsetScale = 40;
	SlotSpec walk;
	walk.blob = makeBlob({ 11, 12 }, { solidFrame(2, 1, 0), solidFrame(2, 1, 0) });
	walk.blob[14 + 2 + 10] = 1; // frame 1 reads 1, 0 so mirroring shows
	walk.sourceKey = 0x55;
	walk.walkSpeed = 3;
	walk.mirror = true;
	hero.slots[1] = walk;
	hero.shading = true;
	hero.script = scriptBytes("hero");
	hero.strings = scriptBytes("hs");
	hero.resources[1] = sizedPayload(scriptBytes("sound"));
	w.objects.push_back(hero);

	ObjectSpec ghost; // block and strings, but no record: no object
	ghost.id = 7;
	ghost.hasRecord = false;
	w.objects.push_back(ghost);

	SceneSpec scene;
	scene.id = 3;
	scene.background.assign(320 * 200, 9);
	scene.walk.assign(320 * 200, 50);
	for (int x = 0; x < 320; x++)
		scene.walk[100 * 320 + x] = 250; // a wall row
	scene.area.assign(320 * 200, 0);
	scene.area[10 * 320 + 20] = 0x41;
	scene.nodes[0] = NodeSpec{ 10, 20, { 2, 3, 0, 0 }, 2 };
	scene.nodes[1] = NodeSpec{ 30, 40, { 1, 0, 0, 0 }, 1 };
	scene.nodes[2] = NodeSpec{ 50, 60, { 1, 2, 3, 4 }, 7 };
	scene.nodeCount = 3;
	scene.hotspotCount = 2;
	scene.hotspotIds = { 0x41, 0x42 };
	scene.perspectiveY = 80;
	scene.perspectiveSlope = 25;
	scene.perspectiveBase = 60;
	scene.paletteMode = 3;
	scene.darkness = 50;
	scene.script = scriptBytes("scene-three");
	scene.strings = scriptBytes("st");
	w.scenes.push_back(scene);
	return w;
}

TEST(TovanResources, DetectionIsExactAndKeepsThePosition) {
	struct Case {
		const char *what;
		std::string bytes;
		int version;
	};
	const Case cases[] = {
		{ "first generation", "KJRPTOVW0100rest", 1 },
		{ "second generation", "KJRPTOVW0200", 2 },
		{ "eleven bytes", "KJRPTOVW010", 0 },
		{ "another version number", "KJRPTOVW0300xx", 0 },
		{ "lower case", "kjrptovw0100xx", 0 },
	};
	Testing::TestHost host;
	TovanEngine engine(g_system, tovanGameDescription());
	for (const Case &c : cases) {
		Common::MemoryReadStream s((const byte *)c.bytes.data(), (uint32)c.bytes.size());
		s.seek(c.bytes.size() / 2);
		EXPECT_EQ(engine.detectTqzFileVersion(s), c.version) << c.what;
		EXPECT_EQ(s.pos(), (int64)(c.bytes.size() / 2)) << c.what;
	}
}

TEST(TovanResources, UnreadableFilesStopTheEngine) {
	{
		Testing::TestHost host;
		TovanEngine engine(g_system, tovanGameDescription());
		EXPECT_TRUE(Testing::expectFatalError([&] { engine.readResourceFile(); }, "Error reading TQZ file RESOURCE.TQZ"));
	}
	ResourceWriter w(1);
	w.magicOverride = "KJRPTOVW0101";
	LoadedGame game(w, false);
	EXPECT_TRUE(Testing::expectFatalError([&] { game.engine->readResourceFile(); }, "unrecognized TQZ magic in RESOURCE.TQZ"));
}

TEST(TovanResources, FirstGenerationGlobalsObjectsAndStartScene) {
	LoadedGame game(firstGeneration());
	TovanEngine &e = *game.engine;
	EXPECT_TRUE(e.isV1());
	EXPECT_EQ(e.getTqzDirectoryOffset(), 16u);
	EXPECT_EQ(e._shadeTable.size(), 2048u);
	EXPECT_EQ(e._shadeTable[5], 77);
	ASSERT_EQ(e._uiImages.size(), 33u);
	EXPECT_EQ(e._uiImages[0].sprite.width, 3);
	EXPECT_EQ(e._uiImages[0].sprite.pixels, ByteArray(6, 11));
	EXPECT_TRUE(e._uiImages[1].sprite.empty());
	EXPECT_EQ(e._uiImages[21].sprite.height, 5);
	EXPECT_EQ(e._text._interfaceGlyphCount, 1);
	EXPECT_EQ(e._text._interfaceFontHeight, 4);
	EXPECT_EQ(e._text._glyphWrites, 2u) << "each font read is counted";
	EXPECT_EQ(e._text._glyphs[Text::kInterfaceFont].code, 'x');
	EXPECT_EQ(e._text._glyphs[Text::kDialogueFont + 1].sprite.width, 6);
	EXPECT_GE(e._text._dialogueFontHeight, 9);
	EXPECT_EQ(e._resourceOffsetTable[0], 0x1234u);
	EXPECT_EQ(e._resourceOffsetTable[255], 0xABCDu);

	Scenes &scenes = Scenes::instance();
	EXPECT_EQ(scenes.activeActorId, 2u);
	EXPECT_EQ(scenes.currentScene, 3u);
	ASSERT_TRUE(scenes.sceneScript);
	EXPECT_EQ(scenes.sceneScript->size(), 11);
	EXPECT_EQ(e._scriptExecutor->_script, scenes.sceneScript.get());
	EXPECT_EQ(scenes.specialAnimOffsets.size(), 32u);

	EXPECT_EQ(GameObjects::instance().objects.size(), 512u);
	EXPECT_FALSE(GameObjects::getObjectByIndex(1));
	EXPECT_FALSE(GameObjects::getObjectByIndex(7));
	GameObject *hero = GameObjects::getObjectByIndex(2);
	ASSERT_TRUE(hero);
	EXPECT_EQ(hero->index, 2);
	EXPECT_NE(hero->dataOffset, 0u);
	EXPECT_EQ(hero->position, Common::Point(100, 150));
	EXPECT_EQ(hero->sceneIndex, 3);
	EXPECT_EQ(hero->verticalOffsetScale, 40);
	EXPECT_TRUE(hero->hasShading);
	EXPECT_FALSE(hero->hasScaling);
	ASSERT_EQ(hero->blobs.size(), 21u);
	EXPECT_EQ(hero->sourceKeys[0], 0x55);
	EXPECT_EQ(hero->walkSpeeds[0], 3);
	EXPECT_TRUE(hero->mirrors[0]);
	AnimBlobView::FrameInfo info;
	ASSERT_TRUE(AnimBlobView(hero->blobs[0]).getFrameInfo(0, info));
	EXPECT_EQ(info.pixels[0], 0); // mirrored on reading
	EXPECT_EQ(info.pixels[1], 1);
	EXPECT_EQ(hero->script, ByteArray((const byte *)"hero", 4));

	// The start scene's graphics were read as well.
	EXPECT_EQ(e._backgroundSurface.w, 320);
	EXPECT_EQ(e._backgroundSurface.getPixel(160, 100), 9u);
	EXPECT_EQ(e._pathfinding.walkMap.getPixel(5, 100), 250u);
	EXPECT_EQ(e._pathfinding.walkMap.getPixel(5, 99), 50u);
	EXPECT_EQ(e._hotspotMap.getPixel(20, 10), 0x41u);
	ASSERT_EQ(e._pathNodes.size(), 16u);
	EXPECT_EQ(e._pathNodes[1].position, Common::Point(30, 40));
	EXPECT_EQ(e._pathNodes[0].neighbours, Common::Array<byte>({ 2, 3 }));
	EXPECT_EQ(e._pathNodes[2].neighbours.size(), 4u);
	EXPECT_EQ(e._pathNodeCount, 3);
	EXPECT_EQ(e._sceneHotspotCount, 2);
	ASSERT_EQ(e._sceneHotspotIds.size(), 16u);
	EXPECT_EQ(e._sceneHotspotIds[1], 0x42);
	EXPECT_EQ(e._walkDepthThresholdY, 80);
	EXPECT_EQ(e._walkDepthScaleFactor, 25);
	EXPECT_EQ(e._walkBaseSpeedPct, 60);
	EXPECT_EQ(e._paletteDarkness, 50);
	EXPECT_EQ(e._sceneDataOffsets.size(), 32u);
}

// A file padded far past its data (sparse here) is read by seeking rather than whole: the game
// starts from it as from the file without the padding, also where its size passes 32 bits.
TEST(TovanResources, AFirstGenerationFilePaddedPastItsDataStarts) {
	const struct {
		const char *what;
		off_t size;
	} cases[] = {
		{ "larger than is held in memory", (off_t)65 << 20 },
		{ "exactly 4 GiB", (off_t)1 << 32 },
		{ "4 GiB and 16 bytes", ((off_t)1 << 32) + 16 },
	};
	for (const auto &c : cases) {
		LoadedGame game(firstGeneration(), false);
		const Common::String path = game.host.gameDir() + "/RESOURCE.TQZ";
		ASSERT_EQ(truncate(path.c_str(), c.size), 0) << c.what;
		game.engine->readResourceFile();
		TovanEngine &e = *game.engine;
		EXPECT_TRUE(e.isV1()) << c.what;
		EXPECT_EQ(Scenes::instance().currentScene, 3u) << c.what;
		EXPECT_EQ(e._shadeTable[5], 77) << c.what;
		EXPECT_EQ(e._backgroundSurface.getPixel(160, 100), 9u) << c.what;
		GameObject *hero = GameObjects::getObjectByIndex(2);
		ASSERT_TRUE(hero) << c.what;
		EXPECT_EQ(hero->position, Common::Point(100, 150)) << c.what;
	}
}

// An object's orientation names the slot it shows, 0 and 1..20 in the first generation: one
// beyond them is warned of, naming the file, and the object shows its first animation.
TEST(TovanResources, ObjectOrientationsNameAnAnimationSlot) {
	const struct {
		uint16 stored, shown;
		bool warned;
	} cases[] = { { 20, 20, false }, { 0, 0, false }, { 21, 1, true }, { 22, 1, true }, { 0xFFFF, 1, true } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.stored);
		ResourceWriter w = firstGeneration();
		w.objects[0].orientation = c.stored;
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("RESOURCE.TQZ");
		LoadedGame game(w);
		GameObject *hero = GameObjects::getObjectByIndex(2);
		ASSERT_TRUE(hero);
		EXPECT_EQ(c.shown, hero->orientation);
		EXPECT_EQ(c.warned ? 1u : 0u, warnings.messages.size());
	}
}

// Every object entry naming the hero's record would read its animations again for each: what
// the objects hold stays within four times the file's bytes, the hero keeps his own and the
// file is warned of once.
TEST(TovanResources, ObjectEntriesThatAliasOneRecordDoNotMultiplyIt) {
	ResourceWriter w = firstGeneration();
	for (uint slot = 2; slot <= 20; slot++)
		w.objects[0].slots[slot].blob = makeBlob({ 11 }, { solidFrame(64, 64, (byte)slot) });
	Common::Array<byte> file = w.build();
	const uint32 directory = 16 + 6132;
	const uint32 heroRecord = READ_LE_UINT32(file.data() + directory + 12 * 2);
	ASSERT_NE(0u, heroRecord);
	for (uint32 i = 1; i <= 512; i++)
		Testing::writeLE32(file, directory + 12 * i, heroRecord);
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("RESOURCE.TQZ", file.data(), file.size()));
	TovanEngine engine(g_system, tovanGameDescription((TovanEdition)0));
	Common::forgetFileWarnings();
	Testing::WarningLog warnings("RESOURCE.TQZ");
	engine.readResourceFile();
	uint64 held = 0;
	for (const Common::ScopedPtr<GameObject> &o : GameObjects::instance().objects) {
		if (!o)
			continue;
		for (const ByteArray &b : o->blobs)
			held += b.size();
		held += o->script.size();
	}
	EXPECT_LE(held, 4 * (uint64)file.size());
	GameObject *hero = GameObjects::getObjectByIndex(2);
	ASSERT_TRUE(hero);
	for (uint slot = 1; slot <= 20; slot++)
		EXPECT_FALSE(hero->blobs[slot - 1].empty()) << slot;
	EXPECT_EQ(1u, warnings.messages.size());
}

// A script error names the file the script came from.
TEST(TovanResources, ScriptErrorsNameTheFileOfTheScript) {
	ResourceWriter w = firstGeneration();
	TovanTest::ScriptWriter script(false);
	script.emit(0x60); // no opcode of the first generation
	w.scenes[0].script = Bytes(script.bytes().begin(), script.bytes().end());
	LoadedGame game(w);
	Testing::WarningLog warnings("RESOURCE.TQZ: Script error 0x07");
	game.engine->_scriptExecutor->run(false);
	EXPECT_EQ(1u, warnings.messages.size());
}

// The start scene's block (its script) and strings come from its directory entry: an entry
// that names no block gives no script, one that names a place past the end of the file, or a
// length that runs past it, is told once about the file, and nothing before the block is taken
// for the scene's script or strings.
TEST(TovanResources, SceneEntriesOutsideTheFileAreTold) {
	enum Field { kBlock, kStrings, kScriptLength, kStringsLength };
	struct Case {
		const char *what;
		Field field;
		int32 value;     // relative to the file's size when fromEnd
		bool fromEnd;
		const char *told; // empty: nothing told
		uint32 scriptSize, stringsSize;
	};
	const Case cases[] = {
		{ "no block", kBlock, 0, false, "scene 1 has empty script", 0, 2 },
		{ "a block past the end", kBlock, 1, true, "scene 1: its block at 0x", 0, 2 },
		{ "a block too near the end for its table", kBlock, -8, true, "scene 1: its block at 0x", 0, 2 },
		{ "no strings", kStrings, 0, false, "", 3, 0 },
		{ "strings past the end", kStrings, 1, true, "scene 1: its strings at 0x", 3, 0 },
		{ "a script longer than the file", kScriptLength, 0xFFFF, false, "scene 1: its script of 65535 bytes", 0xFFFF, 2 },
		{ "strings longer than the file", kStringsLength, 0xFFFF, false, "scene 1: its strings of 65535 bytes", 3, 0xFFFF },
	};
	for (int version : { 1, 2 }) {
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			SCOPED_TRACE(version);
			ResourceWriter w(version);
			ObjectSpec hero;
			hero.id = 1;
			w.objects.push_back(hero);
			SceneSpec scene;
			scene.script = { 0x00, 0x00, 0x00 };
			scene.strings = scriptBytes("ab");
			w.scenes.push_back(scene);
			Common::Array<byte> file = w.build();
			const uint32 entry = version == 2 ? 530 : 16;
			const uint32 block = READ_LE_UINT32(file.data() + entry + 4);
			const uint32 strings = READ_LE_UINT32(file.data() + entry + 8);
			const uint32 value = c.fromEnd ? (uint32)((int32)file.size() + c.value) : (uint32)c.value;
			switch (c.field) {
			case kBlock: Testing::writeLE32(file, entry + 4, value); break;
			case kStrings: Testing::writeLE32(file, entry + 8, value); break;
			case kScriptLength: WRITE_LE_UINT16(file.data() + block + (version == 2 ? 516 : 128), value); break;
			case kStringsLength: WRITE_LE_UINT16(file.data() + strings, value); break;
			}
			Testing::TestHost host;
			ASSERT_TRUE(host.writeGameFile("RESOURCE.TQZ", file.data(), file.size()));
			TovanEngine engine(g_system, tovanGameDescription((TovanEdition)0));
			Common::forgetFileWarnings();
			Testing::WarningLog warnings("RESOURCE.TQZ: ");
			engine.readResourceFile();
			const Scenes &scenes = Scenes::instance();
			ASSERT_TRUE(scenes.sceneScript && scenes.sceneStrings);
			scenes.sceneScript->seek(0);
			EXPECT_EQ(c.scriptSize, (uint32)scenes.sceneScript->size());
			EXPECT_EQ(c.stringsSize, (uint32)scenes.sceneStrings->size());
			if (scenes.sceneScript->size() > 0) {
				EXPECT_EQ(0, scenes.sceneScript->readByte()) << "the script's own first byte";
			}
			if (*c.told) {
				EXPECT_EQ(1u, warnings.messages.size());
				for (const Common::String &message : warnings.messages)
					EXPECT_TRUE(message.contains(c.told)) << message.c_str();
			} else {
				EXPECT_TRUE(warnings.messages.empty());
			}
		}
	}
}

// An object's strings are read for each text its script shows: strings that lie or run past the
// end of the file are told once, however often they are read.
TEST(TovanResources, ObjectStringsOutsideTheFileAreToldOnce) {
	const struct {
		const char *what;
		bool length; // the length word, else the offset of the directory
		const char *told;
		uint32 size;
	} cases[] = {
		{ "strings past the end", false, "object 1: its strings at 0x", 0 },
		{ "strings longer than the file", true, "object 1: its strings of 65535 bytes", 0xFFFF },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ResourceWriter w(1);
		ObjectSpec hero;
		hero.id = 1;
		hero.strings = scriptBytes("ab");
		w.objects.push_back(hero);
		w.scenes.push_back(SceneSpec());
		Common::Array<byte> file = w.build();
		const uint32 entry = 16 + 6140 + 12 * 1;
		if (c.length)
			WRITE_LE_UINT16(file.data() + READ_LE_UINT32(file.data() + entry), 0xFFFF);
		else
			Testing::writeLE32(file, entry, file.size() + 1);
		Testing::TestHost host;
		ASSERT_TRUE(host.writeGameFile("RESOURCE.TQZ", file.data(), file.size()));
		TovanEngine engine(g_system, tovanGameDescription((TovanEdition)0));
		Common::forgetFileWarnings();
		engine.readResourceFile();
		Testing::WarningLog warnings;
		for (int i = 0; i < 10; i++) {
			Common::ScopedPtr<Common::MemoryReadStream> strings(GameObjects::readGameObjectStrings(1, engine.getResourceStream()));
			EXPECT_EQ(c.size, (uint32)strings->size());
		}
		EXPECT_EQ(1u, warnings.messages.size());
		for (const Common::String &message : warnings.messages)
			EXPECT_TRUE(message.contains(c.told)) << message.c_str();
	}
}

TEST(TovanResources, FirstGenerationFontCountsAboveTheTableAreClamped) {
	ResourceWriter w = firstGeneration();
	w.font2.clear();
	for (int i = 0; i < 300; i++)
		w.font2.push_back(glyph((byte)i, 1, 2));
	LoadedGame game(w);
	EXPECT_EQ(game.engine->_text._interfaceGlyphCount, 256);
	// The reader passed over the extra records and still found the map page table.
	EXPECT_EQ(game.engine->_resourceOffsetTable[255], 0xABCDu);
}

// A scene's overlay font read in play over the one read before, of as many glyphs: the glyphs
// are new and the read is counted (what lines drawn before are known the same by).
TEST(TovanResources, AnOverlayFontReadInPlayIsCounted) {
	LoadedGame game(firstGeneration());
	TovanEngine &e = *game.engine;
	// The font's record lies 16 bytes into its resource: a count, then code, width, height and
	// the pixels of each glyph.
	const uint32 at = 64;
	e._sceneDataOffsets.resize(1);
	e._sceneDataOffsets[0] = at;
	for (byte pixel : {7, 9}) {
		Bytes file(at + 16, 0);
		const byte record[] = {1, 0, 'a', 2, 0, 1, 0, pixel, pixel};
		file.insert(file.end(), record, record + sizeof(record));
		e._resourceStream.reset(new Common::MemoryReadStream(file.data(), (uint32)file.size()));
		const uint32 writes = e._text._glyphWrites;
		ASSERT_TRUE(e.loadOverlayFont(1, 0)) << (int)pixel;
		EXPECT_EQ(writes + 1, e._text._glyphWrites) << (int)pixel;
		EXPECT_EQ(1, e._text._overlayGlyphCount);
		EXPECT_EQ(ByteArray(2, pixel), e._text._glyphs[Text::kOverlayFont].sprite.pixels);
		e._resourceStream.reset();
	}
}

// A second-generation file with HUD pictures, HUD buttons (two of them defining interface
// images on page 7), fonts and one object whose slot blobs are skipped.
ResourceWriter secondGeneration() {
	ResourceWriter w(2);
	w.activeActor = 1;
	w.startScene = 2;
	w.hudPanelHeight = 320;
	w.hudPictureHeight = 4;
	w.hudPictures[1] = Bytes(640 * 4, 6);
	const Bytes twoFrames = makeBlob({ 11, 12 }, { solidFrame(2, 2, 1), solidFrame(3, 3, 2) });
	HudButtonSpec button;
	button.x = 10;
	button.y = 20;
	button.normal = 1;
	button.active = 2;
	button.action = 0x42;
	button.page = 1;
	button.blob = twoFrames;
	HudButtonSpec walkWeak = button, walkStrong = button, talkWeak = button;
	walkWeak.page = walkStrong.page = talkWeak.page = 7;
	walkWeak.action = 111; // Walk cursor, only when no earlier record set it
	walkWeak.x = 1;
	walkStrong.action = 110; // Walk cursor, always, preferring the active image
	walkStrong.x = 2;
	talkWeak.action = 106;
	talkWeak.x = 3;
	talkWeak.active = 0;
	HudButtonSpec unknownKey = button;
	unknownKey.page = 7;
	unknownKey.action = 999;
	w.hudButtons = { button, walkWeak, walkStrong, talkWeak, unknownKey };
	w.inventoryGrid[2] = 0; // columns 0 becomes 4
	w.inventoryGrid[3] = 3;
	w.savePanel[0] = 17;
	w.waveVolume = 50;
	w.font1 = { glyph('a', 3, 12), glyph('b', 2, 14) };
	w.font2 = { glyph('z', 2, 2) };
	w.mapPages[3] = 99;

	ObjectSpec o;
	o.id = 1;
	o.x = 50;
	o.y = 60;
	o.scene = 2;
	o.doubleSize = true;
	o.scaling = true;
	SlotSpec s;
	s.blob = twoFrames;
	s.walkSpeed = 9;
	o.slots[5] = s;
	o.resources[2] = animPayload(twoFrames);
	w.objects.push_back(o);

	SceneSpec scene;
	scene.id = 2;
	scene.walk.assign(320 * 200, 20);
	scene.walk[0] = 240;
	scene.nodes[3] = NodeSpec{ 7, 9, { 4, 1, 0, 0 }, 2 };
	scene.nodeCount = 0;
	scene.perspectiveY = 150;
	scene.hotspotCount = 1;
	scene.hotspotIds = std::vector<uint16>(32, 0);
	scene.hotspotIds[31] = 0x99;
	w.scenes.push_back(scene);
	return w;
}

TEST(TovanResources, SecondGenerationGlobalsHudAndObjects) {
	LoadedGame game(secondGeneration());
	TovanEngine &e = *game.engine;
	EXPECT_TRUE(e.isV2());
	EXPECT_EQ(e.getTqzDirectoryOffset(), 530u);
	EXPECT_EQ(e._scriptExecutor->_opcodeTableSize, (uint32)Script::ScriptExecutor::kV2OpcodeTableSize + 0);
	EXPECT_EQ(e._hudPanelHeight, 320);
	EXPECT_EQ(e._hudMegapicHeight, 4);
	EXPECT_TRUE(e.hasNativeHudAssets());
	EXPECT_EQ(e.screenHeight(), 324);
	EXPECT_FALSE(e._hudSurfaceLoaded[0]);
	ASSERT_TRUE(e._hudSurfaceLoaded[1]);
	EXPECT_EQ(e._hudSurfaces[1].getPixel(639, 3), 6u);

	ASSERT_EQ(e._hudButtons.size(), 1u);
	const HudButton &b = e._hudButtons[0];
	EXPECT_EQ(b.actionId, 0x42);
	EXPECT_EQ(b.normalImage.sprite.width, 2);
	EXPECT_EQ(b.activeImage.sprite.width, 3);
	EXPECT_TRUE(b.pressedImage.sprite.empty());
	EXPECT_EQ(b.width, 2);
	EXPECT_EQ(b.pixels, ByteArray(4, 1));

	ASSERT_EQ(e._uiImages.size(), 33u);
	EXPECT_EQ(e._uiImages[21].sprite.width, 3); // the strong record's active image
	EXPECT_EQ(e._uiImagePositions[21], Common::Point(2, 20));
	EXPECT_EQ(e._uiImages[18].sprite.width, 2); // Talk from a weak record, normal image
	EXPECT_EQ(e._uiImagePositions[18], Common::Point(3, 20));

	EXPECT_EQ(e._hudInventoryX, 10);
	EXPECT_EQ(e._hudInventoryColumns, 4);
	EXPECT_EQ(e._hudInventoryRows, 3);
	EXPECT_EQ(e._hudSavePanelLayout.values[0], 17);
	EXPECT_EQ(e._waveVolume, 50);
	EXPECT_EQ(e._text._dialogueGlyphCount, 2);
	EXPECT_EQ(e._text._dialogueFontHeight, 14);
	EXPECT_EQ(e._text._interfaceGlyphCount, 1);
	EXPECT_EQ(e._text._glyphWrites, 2u) << "each font read is counted";
	EXPECT_EQ(e._resourceOffsetTable[3], 99u);

	GameObject *o = GameObjects::getObjectByIndex(1);
	ASSERT_TRUE(o);
	EXPECT_EQ(o->position, Common::Point(100, 120));
	EXPECT_TRUE(o->doubleSize);
	EXPECT_TRUE(o->hasScaling);
	ASSERT_EQ(o->blobs.size(), 38u);
	for (const ByteArray &blob : o->blobs)
		EXPECT_TRUE(blob.empty());
	EXPECT_EQ(o->walkSpeeds[4], 0); // the slot records are skipped until the object is loaded

	// The start scene: maps doubled, node coordinates doubled, node count 0 read as 16.
	EXPECT_EQ(e._pathfinding.walkMap.w, 640);
	EXPECT_EQ(e._pathfinding.walkMap.getPixel(1, 1), 240u);
	EXPECT_EQ(e._pathfinding.walkMap.getPixel(2, 0), 20u);
	EXPECT_EQ(e._pathNodes[3].position, Common::Point(14, 18));
	EXPECT_EQ(e._pathNodeCount, 16);
	EXPECT_EQ(e._walkDepthThresholdY, 300);
	ASSERT_EQ(e._sceneHotspotIds.size(), 32u);
	EXPECT_EQ(e._sceneHotspotIds[31], 0x99);
	EXPECT_EQ(e._sceneDataOffsets.size(), 128u);
}

// The HUD's top is a row of the game's 400-row pictures, its picture no taller than they are: a
// HUD past them is told naming the file and stands at row 280, 146 rows high, as one of no rows.
// Before, a top of 0x7FFF made a screen height the host could not open, and the game ended
// without naming the file.
TEST(TovanResources, AHudPastThePicturesIsTold) {
	const struct {
		uint16 top, height;
		uint16 keptTop, keptHeight;
	} cases[] = {
		{ 400, 400, 400, 400 },
		{ 401, 4, 280, 146 },
		{ 320, 401, 280, 146 },
		{ 0x7FFF, 4, 280, 146 },
		{ 0xFFFF, 0xFFFF, 280, 146 },
	};
	for (const auto &c : cases) {
		ResourceWriter w = secondGeneration();
		w.hudPanelHeight = c.top;
		w.hudPictureHeight = c.height;
		w.hudPictures.clear();
		Testing::WarningLog log;
		LoadedGame game(w);
		const TovanEngine &e = *game.engine;
		EXPECT_EQ(c.keptTop, e._hudPanelHeight) << c.top << " + " << c.height;
		EXPECT_EQ(c.keptHeight, e._hudMegapicHeight) << c.top << " + " << c.height;
		EXPECT_EQ(c.keptTop + c.keptHeight, e.screenHeight()) << c.top << " + " << c.height;
		bool told = false;
		for (const Common::String &m : log.messages)
			told = told || (m.contains("RESOURCE.TQZ") && m.contains("HUD at row"));
		EXPECT_EQ(c.keptTop != c.top, told) << c.top << " + " << c.height;
	}
}

// A cell of the HUD's inventory grid is at least a pixel: a grid of more columns or rows than the
// game's 640 x 400 pictures have pixels is told naming the file and has the 4 x 2 cells of a grid
// of none. Before, a grid of 65535 x 65535 overflowed the cell count its drawing and its clicks
// went through.
TEST(TovanResources, AnInventoryGridLargerThanTheScreenIsTold) {
	const struct {
		uint16 columns, rows;
		uint16 keptColumns, keptRows;
	} cases[] = {
		{ 640, 400, 640, 400 },
		{ 641, 3, 4, 2 },
		{ 5, 401, 4, 2 },
		{ 0xFFFF, 0xFFFF, 4, 2 },
	};
	for (const auto &c : cases) {
		ResourceWriter w = secondGeneration();
		w.inventoryGrid[2] = c.columns;
		w.inventoryGrid[3] = c.rows;
		Testing::WarningLog log;
		LoadedGame game(w);
		const TovanEngine &e = *game.engine;
		EXPECT_EQ(c.keptColumns, e._hudInventoryColumns) << c.columns << " x " << c.rows;
		EXPECT_EQ(c.keptRows, e._hudInventoryRows) << c.columns << " x " << c.rows;
		bool told = false;
		for (const Common::String &m : log.messages)
			told = told || (m.contains("RESOURCE.TQZ") && m.contains("inventory grid"));
		EXPECT_EQ(c.keptColumns != c.columns, told) << c.columns << " x " << c.rows;
	}
}

// So is a line of the HUD's save list: a list of more lines than the pictures have rows is told
// naming the file and has the lines of a list of none. Before, 65535 lines were listed from the
// save folder and drawn on every frame of the save page.
TEST(TovanResources, ASaveListHigherThanTheScreenIsTold) {
	const struct {
		uint16 lines, kept;
	} cases[] = { { 400, 400 }, { 401, 0 }, { 0xFFFF, 0 } };
	for (const auto &c : cases) {
		ResourceWriter w = secondGeneration();
		w.savePanel[3] = c.lines;
		Testing::WarningLog log;
		LoadedGame game(w);
		EXPECT_EQ(c.kept, game.engine->_hudSavePanelLayout.values[3]) << c.lines;
		EXPECT_EQ(17, game.engine->_hudSavePanelLayout.values[0]) << "the other values stay";
		bool told = false;
		for (const Common::String &m : log.messages)
			told = told || (m.contains("RESOURCE.TQZ") && m.contains("save list"));
		EXPECT_EQ(c.kept != c.lines, told) << c.lines;
	}
}

// The second generation reads an object's animations when its scene is entered: entries that
// alias one record do not multiply it either.
TEST(TovanResources, SecondGenerationObjectEntriesThatAliasOneRecordDoNotMultiplyIt) {
	ResourceWriter w = secondGeneration();
	for (uint slot = 1; slot <= 37; slot++)
		w.objects[0].slots[slot].blob = makeBlob({ 11 }, { solidFrame(64, 64, (byte)slot) });
	Common::Array<byte> file = w.build();
	const uint32 directory = 530 + 6132;
	const uint32 record = READ_LE_UINT32(file.data() + directory + 12 * 1);
	ASSERT_NE(0u, record);
	for (uint32 i = 2; i <= 512; i++)
		Testing::writeLE32(file, directory + 12 * i, record);
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("RESOURCE.TQZ", file.data(), file.size()));
	TovanEngine engine(g_system, tovanGameDescription((TovanEdition)0));
	Common::forgetFileWarnings();
	Testing::WarningLog warnings("RESOURCE.TQZ: object");
	engine.readResourceFile();
	for (const Common::ScopedPtr<GameObject> &o : GameObjects::instance().objects)
		if (o)
			(void)engine.loadObjectData(o.get());
	EXPECT_LE(engine.objectBytesHeld(nullptr), 4 * (uint64)file.size());
	GameObject *first = GameObjects::getObjectByIndex(1);
	ASSERT_TRUE(first);
	for (uint slot = 1; slot <= 37; slot++)
		EXPECT_FALSE(first->blobs[slot - 1].empty()) << slot;
	EXPECT_EQ(1u, warnings.messages.size());
}

TEST(TovanResources, SecondGenerationDamagedAssets) {
	struct Case {
		const char *what;
		void (*change)(ResourceWriter &);
		const char *warning;
		int font1Count; // -1: not checked
		uint buttons;
		bool objectsRead;
	};
	const Case cases[] = {
		{ "a HUD height of 0 uses 280 and 146", [](ResourceWriter &w) { w.hudPictureHeight = 0; w.hudPictures.clear(); },
		  "readGlobalAssetsV2: invalid panel geometry 320+0", 2, 1, true },
		{ "a font count of 257 skips the whole block", [](ResourceWriter &w) { w.font1CountField = 257; },
		  "readGlobalAssetsV2: failed loading Font1", 0, 1, true },
		{ "a font block size of 0 fails and the next item follows the size field",
		  [](ResourceWriter &w) { w.font1BlockSize = 0xFFFFFFFF; }, "readGlobalAssetsV2: failed loading Font1", 0, 1, true },
		{ "a button blob size of 0 ends the button list", [](ResourceWriter &w) {
			  w.hudButtons.resize(2);
			  w.hudButtons[1] = w.hudButtons[0];
			  w.hudButtons[0].rawSize = true;
		  }, nullptr, -1, 0, false },
	};
	for (const Case &c : cases) {
		ResourceWriter w = secondGeneration();
		c.change(w);
		Testing::WarningLog log;
		LoadedGame game(w);
		TovanEngine &e = *game.engine;
		if (c.warning) {
			bool seen = false;
			for (const Common::String &m : log.messages)
				seen = seen || m.contains(c.warning);
			EXPECT_TRUE(seen) << c.what;
		}
		if (c.font1Count >= 0) {
			EXPECT_EQ(e._text._dialogueGlyphCount, c.font1Count) << c.what;
		}
		EXPECT_EQ(e._hudButtons.size(), c.buttons) << c.what;
		if (c.objectsRead) {
			EXPECT_EQ(e._text._interfaceGlyphCount, 1) << c.what;
		}
	}
	ResourceWriter w = secondGeneration();
	w.hudPictureHeight = 0;
	w.hudPictures.clear();
	Testing::WarningLog log;
	LoadedGame game(w);
	EXPECT_EQ(game.engine->_hudPanelHeight, 280);
	EXPECT_EQ(game.engine->_hudMegapicHeight, 146);
}

TEST(TovanResources, TypedPayloadsAtTheirLimits) {
	ResourceWriter w = firstGeneration();
	ObjectSpec &hero = w.objects[0];
	Out big;
	big.u32(16777216);
	big.fill(16777216, 3);
	hero.resources[2] = big.b;
	Out tooBig;
	tooBig.u32(16777217);
	tooBig.fill(8);
	hero.resources[3] = tooBig.b;
	hero.resources[4] = animPayload({});            // exactly the magic
	hero.resources[5] = animPayload({ 1, 2, 3 });
	hero.resources[6] = sizedPayload(scriptBytes("KJRPANIX0100abc"));
	hero.rawResources[7] = 0xFFFFFF00;              // beyond the file
	hero.resources[32] = sizedPayload({ 9 });
	SceneSpec &scene = w.scenes[0];
	scene.resources[1] = sizedPayload({ 4, 4 });
	LoadedGame game(w);
	TovanEngine &e = *game.engine;
	Common::SeekableReadStream *s = e.getResourceStream();
	s->seek(77);

	struct Case {
		const char *what;
		byte type;
		uint16 owner;
		bool sized;
		uint32 size;
		bool anim;
		ByteArray animBytes;
	};
	const Case cases[] = {
		{ "a plain object payload", 1, 2, true, 5, false, {} },
		{ "16777216 bytes are accepted", 2, 2, true, 16777216, false, {} },
		{ "16777217 bytes are refused", 3, 2, false, 0, false, {} },
		{ "the animation magic alone is no animation", 4, 2, true, 12, false, {} },
		{ "an animation payload", 5, 2, true, 15, true, { 1, 2, 3 } },
		{ "another magic is no animation", 6, 2, true, 15, false, {} },
		{ "an offset beyond the file", 7, 2, false, 0, false, {} },
		{ "the last object type", 32, 2, true, 1, false, {} },
		{ "type 33 of an object", 33, 2, false, 0, false, {} },
		{ "type 0", 0, 2, false, 0, false, {} },
		{ "a missing object", 1, 7, false, 0, false, {} },
		{ "a scene payload", 1, 0, true, 2, false, {} },
		{ "a scene type beyond the table", 33, 0, false, 0, false, {} },
		{ "a scene table entry of 0", 2, 0, false, 0, false, {} },
	};
	for (const Case &c : cases) {
		ByteArray out(3, 0xEE);
		EXPECT_EQ(e.loadSizedResourcePayload(c.type, c.owner, out), c.sized) << c.what;
		EXPECT_EQ(out.size(), c.size) << c.what;
		ByteArray anim(2, 0xEE);
		EXPECT_EQ(e.loadKjrpAnimResource(c.type, c.owner, anim), c.anim) << c.what;
		if (c.anim) {
			EXPECT_EQ(anim, c.animBytes) << c.what;
		} else if (c.type == 4) {
			EXPECT_TRUE(anim.empty()) << c.what; // the magic matched: the result is empty
		} else {
			EXPECT_EQ(anim, ByteArray(2, 0xEE)) << c.what; // left as it was
		}
		EXPECT_EQ(s->pos(), 77) << c.what;
	}
	uint32 offset = 1;
	EXPECT_FALSE(e.resolveResourceFileOffset(1, 7, offset));
	EXPECT_EQ(offset, 0u);
}

} // End of anonymous namespace
