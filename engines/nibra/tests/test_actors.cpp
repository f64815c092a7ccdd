#include <gtest/gtest.h>

#include "fixtures/anim_writer.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"
#include "fixtures/sprite_writer.h"

using namespace Nibra;
using NibraFixtures::ScriptAssembler;

namespace {

const uint16 kKeep = 0xFC18;     // -1000
const uint16 kRefAbs = 0xF830;   // -2000
const uint16 kNegate = 0xF448;   // -3000
const uint16 kRefRel = 0x8AD0;   // -30000

// A loaded scene with the assembled code; actor 1 is created at the code's start.
struct Rig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;

	bool load(const ScriptAssembler &code, byte version = 2, const NibraFixtures::Bytes &pictureFile = {},
	          const NibraFixtures::Bytes &animationFile = {}) {
		NibraFixtures::SceneFiles files;
		files.pictureFile = pictureFile;
		if (!pictureFile.empty())
			files.spriteCount = READ_LE_UINT16(pictureFile.data());
		files.object.code = code.bytes();
		files.object.highestScene = 130;
		files.object.keyBitCount = 300;
		files.object.stringCount = 19;
		files.object.animationFile = !animationFile.empty();
		if (!NibraFixtures::writeScene(host, "VIX/ENGLISH", files))
			return false;
		if (!animationFile.empty() &&
		    !host.writeGameFile("VIX/ENGLISH/ANMFILE.DAT", animationFile.data(), animationFile.size()))
			return false;
		engine = NibraFixtures::makeConfiguredEngine(host, "vix", version);
		work.resize(kSceneWorkBufferLarge);
		return engine->assetsLoad(0x4000, work.data());
	}
	Actor &actor(uint16 scene) { return *engine->actorGetPtr(engine->sceneGetHandle(scene)); }
	~Rig() {
		if (engine)
			engine->assetsUnload();
	}
};

TEST(NibraActorTree, SlotsLinksAndIds) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
	NibraEngine &e = *rig.engine;
	EXPECT_EQ(e.actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1), 1);
	EXPECT_EQ(e.sceneGetHandle(1), 1);
	EXPECT_EQ(e.actorInit(2, 1, 1, 1, 20, 0, 0, -1, 1), 1);
	EXPECT_EQ(e.sceneGetHandle(2), 2);
	EXPECT_EQ(rig.actor(2).selector, 0xFFFFFFFFu);
	EXPECT_EQ(e.actorInit(2, 1, 1, 1, 20, 0, 0, 0, 1), 8) << "an id with a live actor keeps it";
	EXPECT_EQ(e.sceneGetHandle(2), 2);
	EXPECT_EQ(e.actorInit(131, 1, 1, 1, 20, 0, 0, 0, 1), 8) << "id beyond the table";
	// Children A then B: A, B; siblings C then D: D, C.
	e.actorInit(10, 1, 1, 1, 20, 0, 0, 0, 1);
	e.actorInit(11, 1, 1, 1, 20, 0, 0, 0, 0);
	e.actorInit(12, 1, 1, 1, 20, 0, 0, 0, 0);
	Actor &m = rig.actor(1);
	EXPECT_EQ(m.child, e.sceneGetHandle(2));
	EXPECT_EQ(m.tail, e.sceneGetHandle(10));
	EXPECT_EQ(rig.actor(2).next, e.sceneGetHandle(10));
	EXPECT_EQ(m.sibling, e.sceneGetHandle(12));
	EXPECT_EQ(rig.actor(12).next, e.sceneGetHandle(11));
	// A parent without an actor: a list of the root record.
	e.actorInit(20, 99, 1, 1, 20, 0, 0, 0, 1);
	EXPECT_EQ(rig.actor(20).parent, 0);
	EXPECT_EQ(e.actors()[0].child, e.sceneGetHandle(20));
	// Freeing the subtree of 1 frees 2, 10, 11 and 12 too; slots come back last freed first.
	const uint16 h1 = e.sceneGetHandle(1);
	e.actorFreeTreePc(h1);
	for (uint16 id : { 1, 2, 10, 11, 12 })
		EXPECT_EQ(e.sceneGetHandle(id), 0) << id;
	EXPECT_EQ(e.actorInit(30, 0, 1, 1, 20, 0, 0, 0, 1), 1);
	EXPECT_EQ(e.sceneGetHandle(30), h1);
	// Unlinking the only child clears the owner's child and tail.
	e.actorInit(31, 30, 1, 1, 20, 0, 0, 0, 1);
	e.actorUnlink(e.sceneGetHandle(31));
	EXPECT_EQ(rig.actor(30).child, 0);
	EXPECT_EQ(rig.actor(30).tail, 0);
}

TEST(NibraActorTree, AtMostOneHundredAndTwentyActors) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
	for (uint16 id = 1; id <= 120; id++)
		ASSERT_EQ(rig.engine->actorInit(id, 0, 1, 1, 20, 0, 0, 0, 1), 1) << id;
	EXPECT_EQ(rig.engine->actorInit(121, 0, 1, 1, 20, 0, 0, 0, 1), 8);
}

// A script that never stops for the frame (a jump back with nothing to wait for) ends the
// engine with an error instead of hanging it; a script that loops a while and stops runs whole.
TEST(NibraActorTree, AScriptThatNeverStopsForTheFrameEndsTheEngine) {
	for (bool endless : { true, false }) {
		SCOPED_TRACE(endless ? "endless" : "two rounds");
		Rig rig;
		ScriptAssembler a;
		// Two hundred plain steps, then (unless endless) out on the second round.
		a.label("top");
		for (int i = 0; i < 200; i++)
			a.keyBit(200, 1);
		if (!endless)
			a.jumpIf(250, 1, "out").keyBit(250, 1);
		a.jumpIf(0, 0, "top").label("out").keyBit(201, 1).yield();
		ASSERT_TRUE(rig.load(a));
		NibraEngine &e = *rig.engine;
		e.actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
		bool descend;
		if (endless) {
			EXPECT_TRUE(Testing::expectFatalError([&] { e.actorRunScript(1, descend); },
			                                      "Script at PC 0x00000014 ran 1048576 steps without stopping for the frame"));
		} else {
			e.actorRunScript(1, descend);
			EXPECT_TRUE(e.keyBitTest(201));
		}
	}
}

// The scripts of one frame share its bound: actors whose scripts each loop 30,000 rounds of
// five plain steps before they stop for the frame run whole, four of them in a frame, frame
// after frame; ten of them in one frame end the engine in the seventh. Variable 1 counts the
// scripts that stopped.
TEST(NibraActorTree, TheScriptsOfAFrameShareItsBound) {
	for (uint16 actors : { 4, 10 }) {
		SCOPED_TRACE(actors);
		Rig rig;
		ScriptAssembler a;
		a.label("top").nop().nop().b(0x23).w(0).w(1).b(0x26).w(0).w(30000).w(250).jumpIf(250, 0, "top");
		a.keyBit(250, 0).b(0x23).w(0).w((uint16)-30000).b(0x23).w(1).w(1).yield().jumpIf(0, 0, "top");
		ASSERT_TRUE(rig.load(a));
		NibraEngine &e = *rig.engine;
		e.actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
		for (uint16 id = 2; id <= actors; id++)
			e.actorInit(id, 1, 1, 1, 20, 0, 0, 0, 1);
		if (actors == 4) {
			for (int frame = 1; frame <= 3; frame++)
				e.actorTickTree(e.sceneGetHandle(1));
			EXPECT_EQ(e.scriptVariableGet(1), 12);
		} else {
			EXPECT_TRUE(Testing::expectFatalError([&] { e.actorTickTree(e.sceneGetHandle(1)); },
			                                      "without stopping for the frame"));
			EXPECT_EQ(e.scriptVariableGet(1), 6);
		}
	}
}

ScriptAssembler &text(ScriptAssembler &a, const char *s) {
	for (; *s; s++)
		a.b(*s);
	return a.b(0);
}

// A loop whose steps read pictures, palettes, blocks of data or the file system, write the
// configuration or evaluate a long expression, ends the engine as a loop of plain steps does, after a few of its heavy steps
// where a loop of plain steps runs its 30,000 rounds whole: a frame stays short whatever the
// loop does. Variable 0 counts the rounds.
TEST(NibraActorTree, ALoopOfHeavyStepsEndsTheEngineAsSoonAsAPlainLoop) {
	// Sprite 1 a picture, sprite 2 a picture-file entry of 32 KB carrying a block of the sound file.
	Common::Array<NibraFixtures::PictureEntry> pictures(2);
	pictures[0].width = pictures[0].height = 1;
	pictures[0].convertedSize = 4;
	pictures[0].data = NibraFixtures::bytesOf({ 0x81, 9 });
	pictures[1].width = 0xFFFF;
	pictures[1].data = NibraFixtures::Bytes(0x8002, 0x50);
	pictures[1].data[0] = pictures[1].data[1] = 0;
	const NibraFixtures::Bytes pictureFile = NibraFixtures::pictureFileWith(pictures);
	// One animation of one full-screen frame.
	Common::Array<NibraFixtures::AnimEntry> anims(1);
	anims[0].stream.gulvern = true;
	anims[0].stream.frame(NibraFixtures::encodeByteRun(NibraFixtures::Bytes(320 * 200, 3), 320, 200));
	anims[0].stream.end();
	const NibraFixtures::Bytes animationFile = NibraFixtures::animationFile(true, anims);

	struct Case {
		const char *what;
		byte version;
		void (*step)(ScriptAssembler &a);
		bool animation;
		uint16 atMost; // rounds
	};
	const Case cases[] = {
		{ "preload of a list of big pictures", 2,
		  [](ScriptAssembler &a) {
			  a.b(0x15).b(255);
			  for (int i = 0; i < 255; i++)
				  a.w(2);
		  },
		  false, 50 },
		{ "preload of a range of numbers", 3, [](ScriptAssembler &a) { a.b(0x47).w(1).w(29999); }, false, 100 },
		{ "palette", 2, [](ScriptAssembler &a) { a.b(0x21).w(1).w(0).b(0); }, false, 20000 },
		{ "data block", 2, [](ScriptAssembler &a) { a.b(0x54).ref("end").jumpIf(0, 0, "end").pad(20 + 0x5000).label("end"); },
		  false, 5000 },
		{ "configuration write", 2, [](ScriptAssembler &a) { text(a.b(0x34).b(1).w(5), "nibra_x"); }, false, 1000 },
		{ "file test", 2, [](ScriptAssembler &a) { text(a.b(0x34).b(5).w(5), "COLORS.DAT"); }, false, 5000 },
		{ "animation start", 3, [](ScriptAssembler &a) { a.b(0x30).b(0).b(0x30).b(1).w(0).w(0); }, true, 5000 },
		{ "expression of 2,000 terms", 2,
		  [](ScriptAssembler &a) {
			  a.b(0x76).w(5).b(0x01).w(1);
			  for (int i = 0; i < 1000; i++)
				  a.b(0x01).w(1).b(0x08);
			  a.b(0x0D);
		  },
		  false, 1000 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Rig rig;
		ScriptAssembler a;
		c.step(a.label("top"));
		a.b(0x23).w(0).w(1).b(0x26).w(0).w(30000).w(250).jumpIf(250, 0, "top").yield();
		ASSERT_TRUE(rig.load(a, c.version, pictureFile, c.animation ? animationFile : NibraFixtures::Bytes()));
		NibraEngine &e = *rig.engine;
		e.actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
		bool descend;
		EXPECT_TRUE(Testing::expectFatalError([&] { e.actorRunScript(1, descend); }, "without stopping for the frame"));
		EXPECT_GT(e.scriptVariableGet(0), 0);
		EXPECT_LE(e.scriptVariableGet(0), c.atMost);
	}
}

TEST(NibraActorTree, WaitsMovementAndTriggersOfOneFrame) {
	Rig rig;
	ScriptAssembler a;
	a.keyBit(200, 1).yield().label("handler").keyBit(201, 1).yield();
	ASSERT_TRUE(rig.load(a));
	NibraEngine &e = *rig.engine;
	e.actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
	Actor &m = rig.actor(1);
	bool descend;

	m.wait = 5;
	e.setFrameTicks(3, 1, 1, 1);
	e.actorRunScript(1, descend);
	EXPECT_EQ(m.wait, 2);
	EXPECT_FALSE(e.keyBitTest(200)) << "still waiting";
	EXPECT_TRUE(descend);
	m.wait = 3;
	e.setFrameTicks(5, 1, 1, 1);
	e.actorRunScript(1, descend);
	EXPECT_EQ(m.waitOverrun, 2);
	EXPECT_TRUE(e.keyBitTest(200)) << "ran in the same frame";

	struct Move {
		uint16 ticks;
		int16 move;
		int32 expectX;
		int16 expectMove;
	};
	const Move moves[] = { { 1, 10, 10 * 4096 / 10, 9 }, { 30, 30, 30 * 4096 * 20 / 30, 10 }, { 30, 3, 10 * 4096, 0 } };
	for (const Move &mv : moves) {
		m.x = 0;
		m.moveDx = mv.move == 3 ? 10 * 4096 : mv.move * 4096;
		m.moveDy = 0;
		m.move = mv.move;
		m.moveDoneSignal = 202;
		m.waitMove = 1;
		e.keyBitClear(202);
		e.setFrameTicks(mv.ticks, mv.ticks, mv.ticks, mv.ticks);
		e.actorRunScript(1, descend);
		EXPECT_EQ(m.x, mv.expectX) << mv.ticks << " " << mv.move;
		EXPECT_EQ(m.move, mv.expectMove) << mv.ticks << " " << mv.move;
		EXPECT_EQ(e.keyBitTest(202), mv.expectMove == 0);
	}

	// A one-shot trigger that clears its key bit and calls the handler.
	e.keyBitClear(201);
	m.pc = 24; // the yield
	m.trigger = 210;
	m.triggerPc = 25; // the handler
	m.triggerFlags = 7;
	e.keyBitSet(210);
	e.actorRunScript(1, descend);
	EXPECT_TRUE(e.keyBitTest(201));
	EXPECT_FALSE(e.keyBitTest(210));
	EXPECT_EQ(m.trigger, 0);
	EXPECT_EQ(e.actorPopPc(&m), 24u);
}

TEST(NibraActorTree, TickOrderIsDepthFirstSiblingsBeforeChildren) {
	Rig rig;
	// Each actor's script appends its id as a digit to string entry 4: s4 = s4 * 10 + id.
	auto append = [](ScriptAssembler &a, int id) {
		a.stringSet(4, { 0x02, 4, 0, 0x01, 10, 0, 0x0A, 0x01, id, 0, 0x08, 0x0D }).yield();
	};
	ScriptAssembler a;
	a.label("main");
	append(a, 1);
	a.label("s1");
	append(a, 2);
	a.label("s2");
	append(a, 3);
	a.label("c1");
	append(a, 4);
	a.label("s1child");
	append(a, 5);
	ASSERT_TRUE(rig.load(a));
	NibraEngine &e = *rig.engine;
	const uint32 stride = 16;
	e.actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
	e.actorInit(4, 1, 1, 1, 20 + 3 * stride, 0, 0, 0, 1);
	e.actorInit(2, 1, 1, 1, 20 + stride, 0, 0, 0, 0);
	e.actorInit(3, 1, 1, 1, 20 + 2 * stride, 0, 0, 0, 0);
	e.actorInit(5, 2, 1, 1, 20 + 4 * stride, 0, 0, 0, 1);
	e.actorInit(6, 4, 1, 0, 20, 0, 0, 0, 1); // inactive: not run
	e.actorTickTree(e.sceneGetHandle(1));
	EXPECT_EQ(e.stringTable()[4], 13254) << "main, second sibling (the newest first), first sibling with its child, child";
}

TEST(NibraActorOps, PositionsAndSelectors) {
	struct Case {
		const char *what;
		ScriptAssembler code;
		int32 expectX, expectY;
		uint32 expectSelector;
	};
	const Case cases[] = {
		{ "keep x", ScriptAssembler().setPosition(0, kKeep, 5), 7 << 12, 5 << 12, 0 },
		{ "mirror x", ScriptAssembler().setPosition(0, kNegate, kKeep), -7 * 4096, -3 * 4096, 0 },
		{ "reference actor", ScriptAssembler().setPosition(0, kRefAbs, 9), 40 << 12, 50 << 12, 0 },
		{ "move by keep value", ScriptAssembler().moveBy(0, kKeep, 1), (7 - 1000) * 4096, -2 * 4096, 0 },
		{ "move by reference", ScriptAssembler().moveBy(0, kRefRel, 9), 47 << 12, 47 << 12, 0 },
		{ "selector", ScriptAssembler().selector(0, 0xFFFE), 7 << 12, -3 * 4096, 0xFFFFFFFE },
		{ "limb list", ScriptAssembler().b(0x2A).w(0).d(0x1234), 7 << 12, -3 * 4096, 0xFF001235 },
		{ "selector at origin", ScriptAssembler().b(0x53).w(0).w(12), 0, 0, 12 },
	};
	for (const Case &c : cases) {
		Rig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler(c.code).yield())) << c.what;
		NibraEngine &e = *rig.engine;
		e.actorInit(1, 0, 1, 1, 20, 7, -3, 0, 1);
		e.actorInit(9, 0, 1, 1, 20, 40, 50, 0, 1);
		bool descend;
		e.actorRunScript(1, descend);
		EXPECT_EQ(rig.actor(1).x, c.expectX) << c.what;
		EXPECT_EQ(rig.actor(1).y, c.expectY) << c.what;
		EXPECT_EQ(rig.actor(1).selector, c.expectSelector) << c.what;
	}
}

// A 16-bit pixel coordinate is all the game can draw: moves a script makes past it, at once or
// over frames, leave the actor at its edge (the last, from the top of 20,000 pixels, would overflow
// the position).
TEST(NibraActorOps, PositionsStayWithinWhatCanBeDrawn) {
	const struct {
		const char *what;
		ScriptAssembler code;
		int16 startX, startY;
		int frames;
		int32 pixelX, pixelY;
	} cases[] = {
		{ "moved by twice at once", ScriptAssembler().moveBy(0, 20000, (uint16)-20000).moveBy(0, 20000, (uint16)-20000), 20000, -20000, 0, 32767, -32768 },
		{ "moved by and back", ScriptAssembler().moveBy(0, 20000, 0).moveBy(0, (uint16)-20000, 0), 20000, 0, 0, 12767, 0 },
		{ "moved by over a frame", ScriptAssembler().move(0x70, 0, 20000, (uint16)-20000, 1, 0, 220), 20000, -20000, 4, 32767, -32768 },
		{ "moved to the farthest place", ScriptAssembler().move(0x71, 0, 32767, (uint16)-32768, 1, 0, 220), -32768, 32767, 4, 32767, -32768 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Rig rig;
		// Then it idles, a frame at a time.
		ASSERT_TRUE(rig.load(ScriptAssembler(c.code).label("idle").yield().jumpIf(299, 0, "idle")));
		NibraEngine &e = *rig.engine;
		e.actorInit(1, 0, 1, 1, 20, c.startX, c.startY, 0, 1);
		e.setFrameTicks(2, 2, 2, 2);
		bool descend;
		e.actorRunScript(1, descend);
		for (int f = 0; f < c.frames; f++)
			e.actorTickTree(e.sceneGetHandle(1));
		EXPECT_EQ(rig.actor(1).x >> 12, c.pixelX);
		EXPECT_EQ(rig.actor(1).y >> 12, c.pixelY);
	}
}

TEST(NibraActorOps, MovementDurations) {
	struct Case {
		const char *what;
		byte opcode;
		uint16 x, y, amount;
		int16 expectMove;
		int32 expectDx, expectDy;
	};
	const Case cases[] = {
		{ "to (30, 40) at speed 50", 0x52, 30, 40, 50, 80, 30 << 12, 40 << 12 },
		{ "at speed 5000", 0x52, 30, 40, 5000, 1, 30 << 12, 40 << 12 },
		{ "by (30, 0) at speed 100", 0x51, 30, 0, 100, 30, 30 << 12, 0 },
		{ "by in 0 ticks", 0x70, 30, 0, 0, 0, 30 << 12, 0 },
		{ "to in 12 ticks, y kept", 0x71, 10, kKeep, 12, 12, 10 << 12, 0 },
		{ "to at a negative speed", 0x71, 10, 0, (uint16)-10, 100, 10 << 12, 0 },
	};
	for (const Case &c : cases) {
		Rig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler().move(c.opcode, 0, c.x, c.y, c.amount, 0, 220).yield())) << c.what;
		NibraEngine &e = *rig.engine;
		e.actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
		bool descend;
		e.actorRunScript(1, descend);
		Actor &a = rig.actor(1);
		EXPECT_EQ(a.move, c.expectMove) << c.what;
		EXPECT_EQ(a.moveDx, c.expectDx) << c.what;
		EXPECT_EQ(a.moveDy, c.expectDy) << c.what;
		EXPECT_EQ(a.moveDoneSignal, 220) << c.what;
	}
}

TEST(NibraActorOps, ThirtyPixelMoveOverFrames) {
	Rig rig;
	ScriptAssembler a;
	a.move(0x52, 0, 30, 0, 100, 1, 230).keyBit(231, 1).yield();
	ASSERT_TRUE(rig.load(a));
	NibraEngine &e = *rig.engine;
	e.actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
	e.setFrameTicks(2, 2, 2, 2);
	bool descend;
	int frames = 0;
	while (!e.keyBitTest(231) && frames < 100) {
		e.actorTickTree(e.sceneGetHandle(1));
		frames++;
	}
	// 30 ticks of movement at 2 ticks a frame.
	EXPECT_EQ(frames, 16);
	EXPECT_EQ(rig.actor(1).x, 30 << 12);
	EXPECT_TRUE(e.keyBitTest(230));
	(void)descend;
}

TEST(NibraActorOps, StartStopDeleteRestartTrigger) {
	Rig rig;
	ScriptAssembler a;
	a.stop(2).stop(0).label("after").yield();
	a.label("second").deleteActor(0).keyBit(240, 1);
	a.label("third").trigger(0, 250, 6, 0xFFFFFC18).trigger(0, kKeep, 2, 0x400).restart(0);
	ASSERT_TRUE(rig.load(a));
	NibraEngine &e = *rig.engine;
	e.actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
	e.actorInit(2, 1, 1, 1, 20, 0, 0, 0, 1);
	bool descend;
	EXPECT_EQ(e.actorRunScript(1, descend), 0);
	EXPECT_EQ(rig.actor(1).active, 0) << "stopped itself";
	EXPECT_EQ(rig.actor(2).active, 0);
	EXPECT_EQ(rig.actor(1).pc, 26u) << "its script ended at once";

	const uint16 h2 = e.sceneGetHandle(2);
	e.actorGetPtr(h2)->pc = 27;
	EXPECT_EQ(e.actorRunScript(h2, descend), 1) << "deleted itself";
	EXPECT_FALSE(descend);
	EXPECT_EQ(e.sceneGetHandle(2), 0);
	EXPECT_FALSE(e.keyBitTest(240));

	Actor &m = rig.actor(1);
	m.active = 1;
	m.pc = 34; // "third"
	m.triggerFlags = 1;
	m.move = 5;
	m.moveDoneSignal = 241;
	e.actorSetPc(&m, 0x99);
	uint32 pc = 34;
	e.setCurrentActor(e.sceneGetHandle(1));
	e.scriptStep(&m, pc);
	EXPECT_EQ(m.trigger, 250);
	EXPECT_EQ(m.triggerFlags, 7) << "handler -1000 keeps bit 0 of the old flags";
	e.scriptStep(&m, pc);
	EXPECT_EQ(m.trigger, 250);
	EXPECT_EQ(m.triggerPc, 0x400u);
	EXPECT_EQ(m.triggerFlags, 2);
	e.scriptStep(&m, pc);
	EXPECT_EQ(pc, 20u) << "a restart of the running actor goes on at its start";
	EXPECT_EQ(m.move, 0);
	EXPECT_TRUE(e.keyBitTest(241));
	EXPECT_EQ(m.returnStack, 0u);
}

TEST(NibraActorOps, PositionTests) {
	struct Case {
		byte opcode, relation;
		int16 value;
		bool preset, expect;
	};
	// The actor is at x 7, y -3.
	const Case cases[] = {
		{ 0x0E, 0, 7, false, false }, { 0x0E, 7, 100, false, true }, { 0x0E, 2, 7, false, true },
		{ 0x0F, 1, 0, false, true },  { 0x0F, 4, 0, false, false },  { 0x10, 2, 7, true, false },
		{ 0x11, 4, -3, true, true },
	};
	for (const Case &c : cases) {
		Rig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler().b(c.opcode).w(0).w((uint16)c.value).w(260).b(c.relation).yield()));
		NibraEngine &e = *rig.engine;
		e.actorInit(1, 0, 1, 1, 20, 7, -3, 0, 1);
		if (c.preset)
			e.keyBitSet(260);
		bool descend;
		e.actorRunScript(1, descend);
		EXPECT_EQ(e.keyBitTest(260), c.expect) << (int)c.opcode << " relation " << (int)c.relation;
	}
}

TEST(NibraActorOps, MissingActorsStopTheEngine) {
	struct Case {
		ScriptAssembler code;
		const char *message;
	};
	const Case cases[] = {
		{ ScriptAssembler().setPosition(77, 1, 1), "Script opcode 0x01 resolved an invalid actor" },
		{ ScriptAssembler().setPosition(0, kRefAbs, 77), "Script opcode 0x01 resolved an invalid reference actor" },
		{ ScriptAssembler().show(77), "Script opcode 0x0A resolved an invalid actor" },
		{ ScriptAssembler().deleteActor(77), "Script opcode 0x07 resolved an invalid actor" },
		{ ScriptAssembler().restart(77), "Script opcode 0x18 resolved an invalid actor" },
		{ ScriptAssembler().b(0x53).w(77).w(1), "Script opcode 0x53 resolved an invalid actor" },
		{ ScriptAssembler().move(0x52, 0, 1, 1, 0, 0, 0), "Script opcode 0x52 has a zero movement duration" },
		{ ScriptAssembler().b(0x35).b(3).w(0), "Unknown script opcode 0x35 subopcode 0x03" },
	};
	for (const Case &c : cases) {
		Rig rig;
		ASSERT_TRUE(rig.load(c.code));
		rig.engine->actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
		bool descend;
		EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine->actorRunScript(1, descend); }, c.message)) << c.message;
	}
	// A selector of an actor that does not exist changes nothing.
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().selector(77, 3).b(0x35).b(1).w(0).yield()));
	rig.engine->actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
	bool descend;
	rig.engine->actorRunScript(1, descend);
	EXPECT_EQ(rig.engine->mouseActorId(), 1);
}

// The mouse actor and the cursor record the newest runtime fills each frame.
TEST(NibraActorTree, TheMouseActorAndTheCursorRecord) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield(), 3));
	NibraEngine &e = *rig.engine;
	EXPECT_EQ(e.mouseGetActor(), nullptr);
	ASSERT_EQ(e.actorInit(5, 0, 0, 1, 20, 0, 0, 1, 1), 1);
	e.mouseSetActor(&rig.actor(5));
	EXPECT_EQ(e.mouseGetActor(), &rig.actor(5));
	e.mouseUpdateCursor();
	EXPECT_EQ(e.cursorActor(), &rig.actor(5));
	ASSERT_NE(e.cursorSprite(), nullptr);
	EXPECT_EQ(e.cursorSpriteNumber(), 1);
	EXPECT_EQ(e.cursorFlags(), NibraEngine::kCursorHiddenActor) << "a hidden cursor actor with a sprite was seen";
	rig.actor(5).selector = 0;
	rig.actor(5).visible = 1;
	e.mouseUpdateCursor();
	EXPECT_EQ(e.cursorSprite(), nullptr);
	EXPECT_EQ(e.cursorFlags(), NibraEngine::kCursorHiddenActor) << "the flag stays";
	// The actor is gone: the mouse has none.
	e.actorFreeTreePc(e.sceneGetHandle(5));
	EXPECT_EQ(e.mouseGetActor(), nullptr);
	EXPECT_EQ(e.mouseActorId(), 0);
}

TEST(NibraActorTree, TheFirstAnimationPictureSelectorIsCleared) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield(), 3));
	NibraEngine &e = *rig.engine;
	for (uint16 scene : { 3, 4, 5 })
		ASSERT_EQ(e.actorInit(scene, 0, 1, 1, 20, 0, 0, scene == 3 ? 7 : -1, 1), 1);
	for (uint16 scene : { 4, 5 })
		rig.actor(scene).selector = 0x00FFFFFF;
	e.actorClearFirstAnimFrameSelector();
	EXPECT_EQ(rig.actor(3).selector, 7u);
	EXPECT_EQ(rig.actor(4).selector, 0u) << "the first in slot order";
	EXPECT_EQ(rig.actor(5).selector, 0x00FFFFFFu);
}

// Sprite 1: 10 x 6 pixels with its hot spot at (3, 2).
NibraFixtures::Bytes hitSprite() {
	Common::Array<NibraFixtures::PictureEntry> pictures(1);
	pictures[0].width = 10;
	pictures[0].height = 6;
	pictures[0].hotSpotX = 3;
	pictures[0].hotSpotY = 2;
	pictures[0].convertedSize = 6 * (2 + 2 * 10);
	pictures[0].data = NibraFixtures::encodeSprite(NibraFixtures::Pixels(60, 9));
	return NibraFixtures::pictureFileWith(pictures);
}

// The pointer queries of the newest runtime: the buttons pressed since the last frame, the
// actor's box under the pointer and the flag the last draw left.
TEST(NibraActorTree, PointerQueries) {
	Rig rig;
	ScriptAssembler a;
	for (uint16 query = 3; query <= 8; query++)
		a.b(0x75).b(query).w(200 + query).w(query <= 6 ? 0 : 6);
	a.yield();
	ASSERT_TRUE(rig.load(a, 3, hitSprite()));
	NibraEngine &e = *rig.engine;
	ASSERT_EQ(e.actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1), 1);
	// Actor 6 under actor 5; half a pixel of each adds up to one: actor 6 is at (51, 25).
	ASSERT_EQ(e.actorInit(5, 1, 1, 1, 20, 20, 10, 0, 1), 1);
	ASSERT_EQ(e.actorInit(6, 5, 1, 1, 20, 30, 15, 1, 1), 1);
	rig.actor(5).x += 0x800;
	rig.actor(6).x += 0x800;
	bool descend;
	auto frame = [&]() {
		rig.actor(1).pc = 20;
		e.actorRunScript(e.sceneGetHandle(1), descend);
	};
	auto answers = [&]() {
		Common::String s;
		for (uint16 query = 3; query <= 8; query++)
			s += e.keyBitTest(200 + query) ? '1' : '0';
		return s;
	};

	// The box is (48, 23) to (58, 29): its left and top edges inside, its right and bottom
	// edges outside.
	struct Case {
		int16 x, y;
		bool hit;
	};
	const Case cases[] = {
		{ 48, 23, true }, { 57, 28, true }, { 51, 25, true }, { 58, 28, false },
		{ 57, 29, false }, { 47, 23, false }, { 48, 22, false },
	};
	for (const Case &c : cases) {
		e.setMousePosition(c.x, c.y);
		frame();
		EXPECT_EQ(answers(), c.hit ? "000010" : "000000") << c.x << ", " << c.y;
	}

	// Query 8 answers from the last draw's flag, wherever the pointer is.
	rig.actor(6).underPointer = 1;
	frame();
	EXPECT_EQ(answers(), "000001");

	// The buttons: pressed since the last frame, until a release was seen.
	auto button = [&](Common::EventType type) {
		Common::Event ev(type);
		ev.mouse = Common::Point(0, 0);
		rig.host.system().queueEvent(ev);
		e.processEvents();
	};
	rig.actor(6).underPointer = 0;
	button(Common::EVENT_LBUTTONDOWN);
	frame();
	EXPECT_EQ(answers(), "110000");
	button(Common::EVENT_LBUTTONUP);
	e.mouseClearButtonEdges();
	button(Common::EVENT_RBUTTONDOWN);
	frame();
	EXPECT_EQ(answers(), "001100");
}

TEST(NibraActorTree, TheMouseHitTestNeedsAPictureAndAWholeChainOfParents) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield(), 3, hitSprite()));
	NibraEngine &e = *rig.engine;
	ASSERT_EQ(e.actorInit(5, 0, 1, 1, 20, 20, 10, 0, 1), 1);
	ASSERT_EQ(e.actorInit(6, 5, 1, 1, 20, 30, 15, 1, 1), 1);
	e.setMousePosition(50, 25);
	Actor &a = rig.actor(6);
	ASSERT_TRUE(e.actorTestMouseHit(&a, false));
	struct Case {
		const char *what;
		uint32 selector;
		uint16 parent;
	};
	const Case cases[] = {
		{ "nothing shown", 0, 0 },
		{ "a limb list", 0x01000000 | 20, 0 },
		{ "a sprite that is not there", 40, 0 },
		{ "a parent beyond the table", 1, 500 },
		{ "a chain of parents that does not end", 1, 6 },
	};
	for (const Case &c : cases) {
		a.selector = c.selector;
		const uint16 parent = a.parent;
		if (c.parent != 0)
			a.parent = c.parent == 6 ? e.sceneGetHandle(6) : c.parent;
		EXPECT_FALSE(e.actorTestMouseHit(&a, false)) << c.what;
		a.parent = parent;
	}
	EXPECT_FALSE(e.actorTestMouseHit(nullptr, false));
}

} // End of anonymous namespace
