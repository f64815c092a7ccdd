#include <gtest/gtest.h>

#include "fixtures/anim_writer.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"

using namespace Nibra;
using NibraFixtures::Bytes;
using NibraFixtures::ScriptAssembler;

namespace {

struct Rig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;
	Actor *main = nullptr;

	// With an animation file the scene uses it; its animation 0 may then be put on show.
	bool load(const ScriptAssembler &code, byte version = 2, const char *title = "vix", const Bytes &anmFile = Bytes()) {
		NibraFixtures::SceneFiles files;
		files.object.code = code.bytes();
		files.object.keyBitCount = 300;
		files.object.animationFile = !anmFile.empty();
		files.object.stringCount = 19;
		const Common::String dir = Common::String(title[0] == 'g' ? "GULVERN" : "VIX") + "/ENGLISH";
		if (!NibraFixtures::writeScene(host, dir, files))
			return false;
		if (!anmFile.empty() && !host.writeGameFile(dir + "/ANMFILE.DAT", anmFile.data(), anmFile.size()))
			return false;
		engine = NibraFixtures::makeConfiguredEngine(host, title, version);
		work.resize(kSceneWorkBufferLarge);
		if (!engine->assetsLoad(0x4000, work.data()))
			return false;
		engine->actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
		main = engine->actorGetPtr(engine->sceneGetHandle(1));
		engine->setCurrentActor(engine->sceneGetHandle(1));
		return true;
	}
	int step() { return engine->scriptStep(main, main->pc); }
	~Rig() {
		if (engine)
			engine->assetsUnload();
	}
};

TEST(NibraSoundQueue, ARequestStartsEndsAndRaisesItsKeys) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().b(0x17).w(1).b(2).w(200).w(201).yield()));
	NibraEngine &e = *rig.engine;
	EXPECT_EQ(rig.step(), 0);
	EXPECT_EQ(rig.main->pc, 28u);
	EXPECT_TRUE(e.keyBitTest(1));
	EXPECT_TRUE(e.keyBitTest(4));
	EXPECT_FALSE(e.keyBitTest(2));
	e.sceneTickEvent(); // starts the sound, which ends at once
	EXPECT_FALSE(e.keyBitTest(200));
	e.sceneTickEvent(); // its end
	EXPECT_TRUE(e.keyBitTest(200)) << "the first key of the list is the end key";
	EXPECT_FALSE(e.keyBitTest(201));
	EXPECT_TRUE(e.vocQueueIsIdle());
	EXPECT_FALSE(e.keyBitTest(1));
	EXPECT_FALSE(e.keyBitTest(4));
	EXPECT_TRUE(e.keyBitTest(2));
	EXPECT_TRUE(e.keyBitTest(3));
}

// An animation of one frame, with or without a sound stored with it.
Bytes oneFrameAnimation(bool sound) {
	NibraFixtures::AnimEntry a;
	if (sound) {
		a.stream.sound(NibraFixtures::bytesOf({ 1, 2, 3, 4 }));
		a.soundLength = 4;
	}
	a.stream.frame(Bytes());
	a.stream.end();
	return NibraFixtures::animationFile(false, Common::Array<NibraFixtures::AnimEntry>(1, a));
}

TEST(NibraSoundQueue, TheNewestCueTakesANewKeyListWhileTheAnimationHasASound) {
	struct Case {
		const char *what;
		byte version;
		bool animation, sound;
		uint16 count;
		uint16 expectEndKey;
	};
	const Case cases[] = {
		{ "an animation frame with a sound", 2, true, true, 2, 210 },
		{ "newest runtime", 3, true, true, 2, 210 },
		{ "a frame without a sound keeps the list", 2, true, false, 2, 200 },
		{ "no animation on show keeps the list", 2, false, false, 2, 200 },
		{ "an empty list: the end raises no key", 3, true, true, 0, 0 },
	};
	for (const Case &c : cases) {
		ScriptAssembler a;
		a.b(0x17).w(1).b(1).w(200); // the cue with end key 200
		a.b(0x31).w(c.count);
		for (uint16 k = 0; k < c.count; k++)
			a.w(210 + k);
		a.yield();
		Rig rig;
		ASSERT_TRUE(rig.load(a, c.version, "vix", oneFrameAnimation(c.sound))) << c.what;
		NibraEngine &e = *rig.engine;
		if (c.animation)
			e.animFileLoadFrame(0, 20, 0);
		ASSERT_EQ(e.animHasSound(), c.sound) << c.what;
		EXPECT_EQ(rig.step(), 0);
		EXPECT_EQ(rig.step(), 0) << c.what;
		EXPECT_EQ(rig.main->pc, 20u + 6 + 3 + 2u * c.count) << c.what << ": the list is stepped over";
		// The queue plays once the animation is gone.
		e.animFrameShutdown(true);
		e.sceneTickEvent();
		e.sceneTickEvent();
		EXPECT_TRUE(e.vocQueueIsIdle()) << c.what;
		for (uint16 k : { 200, 210 })
			EXPECT_EQ(e.keyBitTest(k), k == c.expectEndKey) << c.what << ": key " << k;
	}
}

TEST(NibraSoundQueue, WaitsWhileAnEnvironmentSaveIsRequested) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().b(0x1F).w(2).b(0x17).w(1).b(1).w(200).yield()));
	EXPECT_EQ(rig.step(), 1);
	EXPECT_EQ(rig.step(), 1) << "waits in the frame of the save request";
	EXPECT_EQ(rig.main->pc, 23u);
	rig.engine->beginFrameRequests();
	EXPECT_EQ(rig.step(), 0);
	EXPECT_FALSE(rig.engine->vocQueueIsIdle());
}

TEST(NibraSoundQueue, NewestRuntimeStepsOverTheListItQueues) {
	struct Case {
		byte countByte;
		uint32 expectPc;
	};
	// 0x83: the flag and three keys; 0x45: five keys (bit 6 is no part of the count).
	for (const Case &c : { Case{ 0x83, 20 + 4 + 6 }, Case{ 0x45, 20 + 4 + 10 }, Case{ 0x0D, 20 + 4 + 26 } }) {
		Rig rig;
		ScriptAssembler a;
		a.b(0x17).w(1).b(c.countByte);
		for (int i = 0; i < 13; i++)
			a.w(200 + i);
		a.yield();
		ASSERT_TRUE(rig.load(a, 3));
		rig.step();
		EXPECT_EQ(rig.main->pc, c.expectPc) << (int)c.countByte;
		rig.engine->vocQueuePlayAll();
		const uint keys = MIN<uint>(c.countByte & 0x3F, 12);
		for (uint i = 0; i < 13; i++)
			EXPECT_EQ(rig.engine->keyBitTest(200 + i), i < keys) << (int)c.countByte << " key " << i;
	}
}

TEST(NibraSoundQueue, FullRingsKeepWhatTheyHold) {
	struct Case {
		const char *title;
		uint requests;
	};
	for (const Case &c : { Case{ "vix", 15 }, Case{ "gulvern", 3 } }) {
		Rig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler().yield(), 2, c.title));
		NibraEngine &e = *rig.engine;
		for (uint i = 0; i < c.requests; i++)
			ASSERT_TRUE(e.vocQueuePush((uint16)i, 0, 20)) << c.title << " " << i;
		e.keyBitClear(1);
		EXPECT_FALSE(e.vocQueuePush(99, 0, 20)) << c.title;
		EXPECT_FALSE(e.keyBitTest(1)) << "a refused request changes no key bit";
	}
}

TEST(NibraSoundQueue, PlayAllRaisesEveryListedKey) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().b(0x17).w(1).b(1).w(200).b(0x17).w(2).b(2).w(201).w(202).b(0x1B).yield()));
	for (int i = 0; i < 3; i++)
		rig.step();
	for (uint16 k : { 200, 201, 202, 2, 3 })
		EXPECT_TRUE(rig.engine->keyBitTest(k)) << k;
	EXPECT_FALSE(rig.engine->keyBitTest(1));
	EXPECT_TRUE(rig.engine->vocQueueIsIdle());
}

} // End of anonymous namespace
