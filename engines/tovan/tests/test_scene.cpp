#include <gtest/gtest.h>

#include "common/memstream.h"

#include "common/ptr.h"
#include "fixtures/resource_writer.h"
#include "testing/testing.h"
#include "tovan/characters.h"
#include "tovan/detection.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "common/system.h"
#include "tovan/view1.h"

using namespace Tovan;
using namespace TovanFixtures;

namespace {

Bytes tinyBlob() {
	return makeBlob({ 11 }, { solidFrame(1, 1, 1) });
}

ObjectSpec objectIn(uint16 id, uint16 scene) {
	ObjectSpec o;
	o.id = id;
	o.scene = scene;
	SlotSpec s;
	s.blob = tinyBlob();
	o.slots[9] = s;
	return o;
}

// A changeScene instruction of the first opcode table: opcode 12, nine operand bytes.
Bytes changeSceneInstruction(uint16 scene, uint16 mode, uint16 speed) {
	Out o;
	o.u8(12);
	o.u8(9);
	for (uint16 v : { scene, mode, speed }) {
		o.u8(0);
		o.u16(v);
	}
	return o.b;
}

// Scenes 1 and 2; the protagonist (object 5, the active actor) and objects 2 and 9 stand in
// scene 2, object 3 in scene 1.
ResourceWriter twoScenes(int version) {
	ResourceWriter w(version);
	w.activeActor = 5;
	w.startScene = 1;
	w.objects = { objectIn(2, 2), objectIn(3, 1), objectIn(5, 2), objectIn(9, 2) };
	SceneSpec one;
	one.id = 1;
	SceneSpec two;
	two.id = 2;
	two.script = { 0 };
	two.nodeCount = 17;
	two.perspectiveY = 150;
	w.scenes = { one, two };
	return w;
}

TEST(TovanScene, WithoutAViewOnlyTheGraphicsChange) {
	LoadedGame game(twoScenes(1));
	EXPECT_EQ(Scenes::instance().currentScene, 1u);
	game.engine->changeScene(2, false);
	EXPECT_EQ(Scenes::instance().currentScene, 1u);
	EXPECT_EQ(game.engine->_pathNodeCount, 17); // scene 2's graphics were read
}

TEST(TovanScene, SceneChangeRebuildsTheCharactersProtagonistFirst) {
	for (int version : { 1, 2 }) {
		LoadedGame game(twoScenes(version));
		TovanEngine &e = *game.engine;
		View1 view;
		// An object of the scene without data gets no character.
		GameObject *bare = new GameObject();
		bare->index = 12;
		bare->sceneIndex = 2;
		GameObjects::instance().objects.reset(11, bare);
		e._hotspotOverrides[4] = 7;
		view._overlayTexts.push_back(View1::OverlayTextEntry());
		view._textBoxShown = 1;

		e.changeScene(2, false);
		Scenes &scenes = Scenes::instance();
		EXPECT_EQ(scenes.currentScene, 2u) << version;
		EXPECT_EQ(scenes.previousScene, 1u) << version;
		ASSERT_EQ(view._characters.size(), 3u) << version;
		const uint16 order[3] = { 5, 2, 9 };
		for (int i = 0; i < 3; i++)
			EXPECT_EQ(view._characters[i]->object->index, order[i]) << version;
		EXPECT_EQ(view.getCharacterByIndex(9), view._characters[2].get()) << version;
		EXPECT_FALSE(view.getCharacterByIndex(12)) << version;
		EXPECT_FALSE(view.getCharacterByIndex(3)) << version;
		EXPECT_EQ(e._hotspotOverrides[4], 0xFFFF) << version;
		EXPECT_TRUE(view._overlayTexts.empty()) << version;
		EXPECT_FALSE(view._textBoxShown) << version;
		EXPECT_FALSE(view._palettePending) << version; // set only with the entry passes
		EXPECT_EQ(view._background.surface().w, e.screenWidth()) << version;
		ASSERT_TRUE(scenes.sceneScript) << version;
		EXPECT_EQ(e._scriptExecutor->_script, scenes.sceneScript.get()) << version;
		if (version == 2) {
			EXPECT_EQ(e._pathNodeCount, 16);
			EXPECT_EQ(e._walkDepthThresholdY, 300);
		} else {
			EXPECT_EQ(e._pathNodeCount, 17);
			EXPECT_EQ(e._walkDepthThresholdY, 150);
		}

		// The same scene again: everything is reloaded and the previous scene is this one.
		e.changeScene(2, true);
		EXPECT_EQ(scenes.previousScene, 2u) << version;
		EXPECT_EQ(view._characters.size(), 3u) << version;
		EXPECT_TRUE(view._palettePending) << version;
	}
}

TEST(TovanScene, EachSceneBringsAllItsOwnMaps) {
	// Scene 1's maps cover every pixel; scene 2's are zero but for a few runs and single
	// pixels, and their rows stop short from the middle of row 150 on (the rest reads as 0).
	// Going to scene 2 and back leaves nothing of the other scene in any map, nor in the
	// background (each scene's covers every pixel), whether the scene's pictures are decoded
	// or were decoded before.
	ResourceWriter w = twoScenes(1);
	Bytes full(320 * 200);
	for (uint i = 0; i < full.size(); i++)
		full[i] = (byte)(1 + i % 7 + (i / 320) % 3);
	Bytes sparse(320 * 200, 0);
	for (uint i = 0; i < 40; i++)
		sparse[(size_t)(i * 5) * 320 + i * 8] = (byte)(10 + i);
	for (uint x = 100; x < 180; x++)
		sparse[199 * 320 + x] = 0xF0;
	SceneSpec &one = w.scenes[0], &two = w.scenes[1];
	one.depth = one.walk = one.shadow = one.area = full;
	two.depth = two.walk = two.shadow = two.area = Bytes(sparse.begin(), sparse.begin() + 150 * 320 + 77);
	two.walk[0] = 3;
	one.background = full;
	two.background = Bytes(full.rbegin(), full.rend());
	LoadedGame game(w);
	TovanEngine &e = *game.engine;
	const Graphics::ManagedSurface *maps[] = { &e._depthMap, &e._baseDepthMap, &e._pathfinding.walkMap, &e._shadowMask,
	                                           &e._hotspotMap };
	const char *names[] = { "distance", "base distance", "walk", "shadow", "area" };
	for (uint16 scene : { 2, 1, 2, 1 }) {
		e.changeScene(scene, false);
		const SceneSpec &spec = w.scenes[scene - 1];
		ASSERT_EQ(e._backgroundSurface.w, 320);
		ASSERT_EQ(e._backgroundSurface.h, 200);
		for (int y = 0; y < 200; y++)
			ASSERT_EQ(0, memcmp(e._backgroundSurface.getBasePtr(0, y), &spec.background[(size_t)y * 320], 320))
			    << "scene " << scene << ", background, row " << y;
		for (uint m = 0; m < 5; m++) {
			Bytes expected = m == 2 ? spec.walk : spec.depth;
			expected.resize(320 * 200, 0);
			ASSERT_EQ(maps[m]->w, 320) << names[m];
			ASSERT_EQ(maps[m]->h, 200) << names[m];
			for (int y = 0; y < 200; y++)
				ASSERT_EQ(0, memcmp(maps[m]->getBasePtr(0, y), &expected[(size_t)y * 320], 320))
				    << "scene " << scene << ", " << names[m] << " map, row " << y;
		}
	}
}

TEST(TovanScene, UnreadableSceneGraphicsStopTheEngine) {
	for (int version : { 1, 2 }) {
		ResourceWriter w = twoScenes(version);
		w.scenes[1].rawGraphicsOffset = 0;
		LoadedGame game(w);
		EXPECT_TRUE(Testing::expectFatalError([&] { game.engine->changeScene(2, false); },
		                                      "changeScene(): Failed to load scene graphics for scene 2"))
			<< version;
	}
	// Graphics said to start at the file's last byte, or too near its end for a picture and its
	// maps: the scene cannot be shown, and the error names the file.
	for (int version : { 1, 2 }) {
		for (uint32 back : { 1u, 100u, 1000u }) {
			ResourceWriter w = twoScenes(version);
			w.scenes[1].rawGraphicsOffset = 1; // the file keeps its size
			const uint32 size = w.build().size();
			w.scenes[1].rawGraphicsOffset = size - back;
			LoadedGame game(w);
			EXPECT_TRUE(Testing::expectFatalError([&] { game.engine->changeScene(2, false); },
			                                      "RESOURCE.TQZ: changeScene(): Failed to load scene graphics for scene 2"))
				<< version << " " << back;
		}
	}
}

TEST(TovanScene, SecondGenerationSceneWithoutABlockHasNoResources) {
	ResourceWriter w = twoScenes(2);
	w.scenes[1].hasBlock = false;
	w.scenes[0].resources[1] = sizedPayload({ 1 });
	Testing::WarningLog log;
	LoadedGame game(w);
	ByteArray out;
	EXPECT_TRUE(game.engine->loadSizedResourcePayload(1, 0, out));
	game.engine->changeScene(2, false);
	EXPECT_TRUE(game.engine->_sceneDataOffsets.empty());
	EXPECT_FALSE(game.engine->loadSizedResourcePayload(1, 0, out));
}

TEST(TovanScene, FirstGenerationAnimationsStampTheDistanceMap) {
	// Frame 1 restores the distance map under its opaque pixels; frame 2 writes the walk
	// values there, except where the walk map blocks.
	struct Case {
		const char *what;
		uint16 position; // sequence position: step 1 shows frame 1, step 2 frame 2
	};
	const Case cases[] = {
		{ "frame 1 restores the loaded map", 1 },
		{ "frame 2 writes walkable walk values", 2 },
	};
	for (const Case &c : cases) {
		ResourceWriter w = twoScenes(1);
		SceneSpec &scene = w.scenes[1];
		scene.depth.assign(320 * 200, 30);
		scene.walk.assign(320 * 200, 55);
		scene.walk[50 * 320 + 12] = 230; // a zone without override blocks
		scene.walk[50 * 320 + 13] = 99;
		Frame f;
		f.w = 3;
		f.h = 1;
		f.pixels = { 0, 4, 4 }; // the first pixel is transparent
		BgAnimSpec a;
		a.x = 10; // drawn at x + offset + 1 = 11
		a.y = 50;
		a.blob = makeBlob({ 11, 12 }, { f, f }, c.position);
		scene.animations.push_back(a);
		LoadedGame game(w);
		TovanEngine &e = *game.engine;
		e.changeScene(2, false);
		ASSERT_EQ(e._backgroundAnimations.size(), 1u) << c.what;
		EXPECT_EQ(e._depthMap.getPixel(11, 50), 30u) << c.what; // a transparent pixel: untouched
		if (c.position == 2) {
			EXPECT_EQ(e._depthMap.getPixel(12, 50), 30u) << c.what; // blocked: untouched
			EXPECT_EQ(e._depthMap.getPixel(13, 50), 99u) << c.what;
			// Showing frame 1 again restores it.
			BackgroundAnimationBlob::advanceAnimFrame(e._backgroundAnimationBlobs[0].blob, true, 101);
			e.updateAllBackgroundAnimationDepthMaps();
			EXPECT_EQ(e._depthMap.getPixel(13, 50), 30u) << c.what;
		} else {
			EXPECT_EQ(e._depthMap.getPixel(13, 50), 30u) << c.what;
		}
		EXPECT_EQ(e._depthMap.getPixel(14, 50), 30u) << c.what;
	}
}

TEST(TovanScene, ABackgroundAnimationCountPastTheDataReadsOnlyTheRecordsThere) {
	ResourceWriter w = twoScenes(1);
	LoadedGame game(w);
	TovanEngine &e = *game.engine;
	// A count of 65535, then two records of 12 bytes without blobs.
	Common::Array<byte> bytes = { 0xFF, 0xFF };
	for (int r = 0; r < 2; r++) {
		const byte record[] = { (byte)(5 + r), 0, 7, 0, 0, 0, 0, 0, 3, 0, 1, 2 };
		bytes.insert_at(bytes.size(), Common::Array<byte>(record, sizeof(record)));
	}
	Common::MemoryReadStream stream(bytes.data(), bytes.size());
	e.readBackgroundAnimations(stream);
	ASSERT_EQ(2u, e._backgroundAnimations.size());
	ASSERT_EQ(2u, e._backgroundAnimationBlobs.size());
	EXPECT_EQ(6, e._backgroundAnimationBlobs[1].x);
	EXPECT_EQ(3u, e._backgroundAnimationBlobs[1].param1);
}

// A scene animation whose frames or sequence reach past its bytes is told once, naming the file;
// its decoded frames take no more than its bytes hold.
TEST(TovanScene, AnAnimationReachingPastItsBytesIsTold) {
	Frame wide;
	wide.w = 4000;
	wide.h = 4000;
	wide.pixels = { 1 };
	Bytes longSequence = makeBlob({ 11 }, { solidFrame(1, 1, 2) });
	WRITE_LE_UINT16(longSequence.data() + 10, 0xFFFE); // 65,535 steps in a 23-byte animation
	const Bytes good = makeBlob({ 11 }, { solidFrame(2, 1, 3) });
	struct Case {
		const char *what;
		Bytes damaged;
	};
	const Case cases[] = {
		{ "a frame wider than its animation holds", makeBlob({ 11 }, { wide }) },
		{ "a sequence longer than its animation", longSequence },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Bytes blobs[] = { good, c.damaged };
		Out out;
		out.u16(2);
		for (const Bytes &b : blobs) {
			out.u16(10);
			out.u16(20);
			out.u32((uint32)b.size());
			out.bytes(b);
			out.u16(0);
			out.u8(0);
			out.u8(0);
		}
		Common::MemoryReadStream stream(out.b.data(), out.size());
		stream.setStreamName("RESOURCE.TQZ");
		{
			LoadedGame game(twoScenes(1));
			TovanEngine &e = *game.engine;
			Common::forgetFileWarnings();
			Testing::WarningLog warnings;
			e.readBackgroundAnimations(stream);
			ASSERT_EQ(2u, e._backgroundAnimations.size());
			EXPECT_EQ(2u, e._backgroundAnimations[0].decodedFrames.size());
			EXPECT_LE(e._backgroundAnimations[1].decodedFrames.size(), c.damaged.size());
			ASSERT_EQ(1u, warnings.messages.size());
			EXPECT_TRUE(warnings.messages[0].hasPrefix("RESOURCE.TQZ: the scene's animation 2")) << warnings.messages[0].c_str();
		}

		// The second generation's scene records, read as the game starts in the scene.
		ResourceWriter w2(2);
		ObjectSpec hero;
		hero.id = 1;
		w2.objects.push_back(hero);
		SceneSpec scene;
		for (const Bytes &b : blobs) {
			BgAnimSpec a;
			a.blob = b;
			scene.animations.push_back(a);
		}
		w2.scenes.push_back(scene);
		LoadedGame second(w2, false);
		Testing::WarningLog told;
		second.engine->readResourceFile();
		ASSERT_EQ(2u, second.engine->_backgroundAnimations.size());
		EXPECT_LE(second.engine->_backgroundAnimations[1].decodedFrames.size(), c.damaged.size());
		// (The fixture's file has no fonts, which is told without its name.)
		Common::StringArray aboutTheFile;
		for (const Common::String &m : told.messages)
			if (m.hasPrefix("RESOURCE.TQZ: "))
				aboutTheFile.push_back(m);
		ASSERT_EQ(1u, aboutTheFile.size());
		EXPECT_TRUE(aboutTheFile[0].hasPrefix("RESOURCE.TQZ: the scene's animation 2")) << aboutTheFile[0].c_str();
	}
}

TEST(TovanScene, TheScriptsSceneChangeFadesOrCuts) {
	// A fade runs one palette step per 16 ms of the game clock (out: levels 0..64, in: 64 + speed
	// down to speed); a cut shows the new scene at once, so the clock does not move.
	struct Case {
		const char *what;
		uint16 mode, speed;
		uint32 elapsedMs;
	};
	const Case cases[] = {
		{ "mode 0 fades out and in at its speed", 0, 8, (9 + 9) * 16 },
		{ "mode 1 cuts", 1, 1, 0 },
	};
	for (const Case &c : cases) {
		ResourceWriter w = twoScenes(1);
		w.scenes[0].script = changeSceneInstruction(2, c.mode, c.speed);
		Testing::WarningLog quiet;
		LoadedGame game(w);
		View1 view;
		const uint32 before = g_system->getMillis();
		game.engine->changeScene(1, true);
		EXPECT_EQ(Scenes::instance().currentScene, 2u) << c.what;
		EXPECT_EQ(g_system->getMillis() - before, c.elapsedMs) << c.what;
		EXPECT_EQ(view._fadeLevel, -1) << c.what; // faded back in, or never faded
		EXPECT_FALSE(view._palettePending) << c.what;
		EXPECT_EQ(view._characters.size(), 3u) << c.what;
	}
}

} // End of anonymous namespace
