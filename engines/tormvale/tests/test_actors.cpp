#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/path_graphs.h"
#include "fixtures/resource_writers.h"
#include "fixtures/sound_writers.h"
#include "tormvale/actor.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/path.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// "SA02" slot 0 walks five pixels a step with two ticks a frame; slot 1 walks with one-frame
// lists.
class TormvaleActors : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E',
		                              { { "SA02", 0, walkingActorAnimation(5, 2) },
		                                { "SA02", 1, walkingActorAnimation(5, 2, true) },
		                                { "SMP02", 0, wavBytes(100) } }));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
		engine->clearActors();
		engine->_frameTicks = engine->_animationFrameTicks = 2;
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	void ground(const PathGraphDef &def) {
		addPathGraph(*engine->_pathSystem, def);
		engine->_pathSystem->buildPathSystem();
		engine->_pathSystem->setPathSystemBuilt(true);
	}
	// The main actor at (x, y), standing toward direction 4.
	int16 mainActor(int16 x, int16 y, int16 slot = 0) {
		const int16 a = engine->addActor("SA02", slot, 4, -1, x, y);
		engine->setMainActor(a);
		return a;
	}
	// Frames until the actor's walk ends (at most limit).
	int walk(int16 a, int limit = 200) {
		for (int n = 1; n <= limit; n++) {
			engine->updateActors();
			if (engine->getActorWalkStepsLeft(a) == 0)
				return n;
		}
		return -1;
	}
	ActorSprite &sprite(int16 a) { return engine->_actorSprites[a]; }

	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST(TormvaleActorDirections, EightDirectionsFromTheOrigin) {
	struct Case {
		int16 x, y, direction;
	};
	const Case cases[] = { { 6, 1, 2 }, { 5, 1, 3 }, { 5, -1, 1 }, { -5, 1, 5 }, { 1, 1, 3 },
		                   { 0, -5, 0 }, { 3, 4, 4 }, { -6, -1, 6 }, { 0, 0, -1 } };
	for (const Case &c : cases)
		EXPECT_EQ(c.direction, calcDirection(0, 0, c.x, c.y)) << c.x << "," << c.y;
}

TEST_F(TormvaleActors, AddedActorsTakeTheirNodeAndFrameList) {
	ground(twoTriangles());
	const int16 a = engine->addActor("SA02", 0, 3, 2, 0, 0);
	EXPECT_EQ(0, a);
	EXPECT_TRUE(sprite(a).used);
	EXPECT_EQ(200, sprite(a).x);
	EXPECT_EQ(0, sprite(a).y);
	EXPECT_EQ(50, sprite(a).scale); // node 2's scale
	EXPECT_EQ(3, sprite(a).frameListIndex);
	EXPECT_EQ(2, engine->getActor(a).currNode);
	EXPECT_EQ(kActorPlayOnce, engine->getActor(a).animationMode);
	// Element 0 draws the 4 x 10 cel with its bottom left at (-2, 0).
	EXPECT_EQ(-2, sprite(a).boundsX1);
	EXPECT_EQ(-10, sprite(a).boundsY1);
	EXPECT_EQ(2, sprite(a).boundsX2);
	EXPECT_EQ(0, sprite(a).boundsY2);
	EXPECT_EQ(198, sprite(a).screenX1);
	EXPECT_EQ(-10, sprite(a).screenY1);

	const int16 b = engine->addActor("SA02", 0, 0, -1, 30, 60);
	EXPECT_EQ(1, b);
	EXPECT_EQ(100, sprite(b).scale);
	EXPECT_EQ(30, engine->getActor(b).restX);
	EXPECT_EQ(20, engine->getActor(b).startTopY);

	// Removing the main actor leaves no main actor and frees its walker and its animation.
	engine->setMainActor(b);
	const int16 resource = engine->getActor(b).resourceIndex;
	const int32 holders = engine->_res->getRefCount(resource);
	engine->clearActor(b);
	EXPECT_FALSE(engine->isActorUsed(b));
	EXPECT_FALSE(sprite(b).used);
	EXPECT_EQ(-1, engine->_mainActorIndex);
	EXPECT_FALSE(engine->_mainActorSet);
	EXPECT_EQ(holders - 1, engine->_res->getRefCount(resource));
	EXPECT_FALSE(engine->_pathWalkers[0].used);
}

TEST_F(TormvaleActors, AOnceOnlyListShowsFrameZeroTwiceAsLong) {
	engine->_animationFrameTicks = 1;
	const int16 a = engine->addActor("SA02", 0, 16, -1, 10, 10);
	// Frames of 4, 3 and 5 ticks: frame 0 (element 0) for 8 updates, frame 1 for 3, and the list
	// ends the moment frame 2 is entered.
	const int16 elements[] = { 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2 };
	for (uint i = 0; i < ARRAYSIZE(elements); i++) {
		SCOPED_TRACE(i + 1);
		EXPECT_EQ(kActorPlayOnce, engine->getActorBusy(a));
		engine->updateActors();
		EXPECT_EQ(elements[i], sprite(a).elementIndex);
	}
	EXPECT_EQ(kActorIdle, engine->getActorBusy(a));
	engine->updateActors();
	EXPECT_EQ(2, sprite(a).elementIndex);

	// With the animation speed at 0 every frame lasts one update.
	engine->_animationSpeed = 0;
	const int16 b = engine->addActor("SA02", 0, 16, -1, 10, 10);
	const int16 fast[] = { 0, 1, 2 };
	for (int16 e : fast) {
		engine->updateActors();
		EXPECT_EQ(e, sprite(b).elementIndex);
	}
	EXPECT_EQ(kActorIdle, engine->getActorBusy(b));
}

TEST_F(TormvaleActors, TheMainActorWalksOverTwoTriangles) {
	ground(twoTriangles());
	const int16 a = mainActor(200, 50);
	engine->actorWalkToPoint(a, 200, 150);
	ASSERT_EQ(2, engine->getActorWalkStepsLeft(a));
	EXPECT_EQ(12, sprite(a).frameListIndex); // walking down

	// The first timed step does not move; then five pixels a frame, the scale following y.
	engine->updateActors();
	EXPECT_EQ(50, sprite(a).y);
	for (int16 y = 55; y < 150; y += 5) {
		engine->updateActors();
		ASSERT_EQ(y, sprite(a).y);
		EXPECT_EQ(200, sprite(a).x);
		EXPECT_EQ(88 - (150 - y) * 25 / 100, sprite(a).scale) << y;
	}
	EXPECT_EQ(2, engine->getActorWalkStepsLeft(a));
	engine->updateActors();
	EXPECT_EQ(0, engine->getActorWalkStepsLeft(a));
	EXPECT_EQ(150, sprite(a).y);
	EXPECT_EQ(88, sprite(a).scale);
	EXPECT_EQ(4, sprite(a).frameListIndex); // standing toward the walking direction
	EXPECT_EQ(0, sprite(a).stepBackX);
}

// The walk's scale follows the same 32-bit arithmetic between route points as far apart as
// 16 bits hold: one step down from y 32767 (scale 32767) toward y -32768 (scale -32768), the
// product 65530 x 65535 wraps to -458746, which gives -32768 - 7 in 16 bits.
TEST_F(TormvaleActors, AWalkBetweenScalesFarApartTakesItsProductsIn32Bits) {
	PathGraphDef def;
	def.nodes = { { 0, 100, 32767, 32767 }, { 1, 100, -32768, -32768 } };
	def.edges = { { 0, 0, 1, true } };
	ground(def);
	const int16 a = mainActor(100, 32767);
	engine->actorWalkToPoint(a, 100, -32768);
	ASSERT_EQ(2, engine->getActorWalkStepsLeft(a));
	engine->updateActors();
	engine->updateActors();
	ASSERT_EQ(32762, sprite(a).y);
	EXPECT_EQ(32761, sprite(a).scale);
}

TEST_F(TormvaleActors, WalksTurnAtRoutePoints) {
	ground(walkingGround(false));
	const int16 a = mainActor(0, 400);
	engine->actorWalkToPoint(a, 100, 300);
	ASSERT_EQ(3, engine->getActorWalkStepsLeft(a));
	EXPECT_EQ(10, sprite(a).frameListIndex); // right
	// Along the level side the scale follows x: 40 at node 7, 60 at node 8.
	for (int n = 0; n < 11; n++)
		engine->updateActors();
	EXPECT_EQ(50, sprite(a).x);
	EXPECT_EQ(50, sprite(a).scale);
	for (int n = 0; n < 10; n++)
		engine->updateActors();
	EXPECT_EQ(100, sprite(a).x);
	EXPECT_EQ(400, sprite(a).y);
	EXPECT_EQ(8, sprite(a).frameListIndex); // up, the frame kept
	EXPECT_EQ(8, engine->getActor(a).currNode);
	EXPECT_EQ(60, sprite(a).scale);
	EXPECT_LT(0, walk(a));
	EXPECT_EQ(100, sprite(a).x);
	EXPECT_EQ(300, sprite(a).y);
	EXPECT_EQ(80, sprite(a).scale);
	EXPECT_EQ(9, engine->getActor(a).currNode);
	EXPECT_EQ(0, sprite(a).frameListIndex);
}

TEST_F(TormvaleActors, WalksThatCannotStart) {
	// A walking list of one frame drops every walk at once; the actor keeps the list.
	ground(twoTriangles());
	const int16 a = mainActor(200, 50, 1);
	engine->actorWalkToPoint(a, 200, 150);
	EXPECT_EQ(0, engine->getActorWalkStepsLeft(a));
	EXPECT_EQ(12, sprite(a).frameListIndex);
	engine->updateActors();
	EXPECT_EQ(50, sprite(a).y);

	// No route (no walk graph at all): the actor stays and turns toward the target.
	engine->_pathSystem->clearPathWalker();
	const int16 b = engine->addActor("SA02", 0, 4, -1, 300, 300);
	engine->actorAssignPathWalker(b);
	engine->actorWalkToPoint(b, 400, 300);
	EXPECT_EQ(0, engine->getActorWalkStepsLeft(b));
	EXPECT_EQ(-1, engine->getActor(b).currNode);
	EXPECT_EQ(2, sprite(b).frameListIndex);
	EXPECT_EQ(300, sprite(b).x);
	// A walk to its own place leaves it facing as it was.
	engine->actorWalkToPoint(b, 300, 300);
	EXPECT_EQ(2, sprite(b).frameListIndex);

	// The main actor while it is not valid is not walked.
	ground(twoTriangles());
	engine->_mainActorSet = false;
	engine->actorWalkToPoint(a, 200, 150);
	EXPECT_EQ(0, engine->getActorWalkStepsLeft(a));
}

TEST_F(TormvaleActors, ANewWalkKeepsTheFrameAndTheArrowKeysStepTenPixels) {
	ground(twoTriangles());
	const int16 a = mainActor(200, 50);
	engine->actorWalkToPoint(a, 200, 150);
	engine->updateActors();
	engine->updateActors(); // moved once, frame 1 next
	EXPECT_EQ(55, sprite(a).y);
	const int16 next = sprite(a).nextFrameIndex;
	engine->actorWalkToPoint(a, 200, 90);
	EXPECT_EQ(12, sprite(a).frameListIndex);
	EXPECT_EQ(next, sprite(a).nextFrameIndex);
	engine->updateActors(); // the first timed step after it does not move
	EXPECT_EQ(55, sprite(a).y);
	EXPECT_LT(0, walk(a));
	EXPECT_EQ(90, sprite(a).y);

	// An arrow key held: the first press walks ten pixels; reaching the end with the key still
	// held walks on.
	engine->_walkKeyActive = true;
	engine->_walkKeyFirstPress = true;
	engine->_walkKeyCode = 275; // right
	engine->updateActors();
	EXPECT_EQ(2, engine->getActorWalkStepsLeft(a));
	EXPECT_EQ(0, engine->_walkKeyCode);
	EXPECT_EQ(10, sprite(a).frameListIndex);
	// Held: the input sets the key again every frame.
	engine->_walkKeyFirstPress = false;
	engine->_walkKeyCode = 275;
	engine->updateActors();
	EXPECT_EQ(205, sprite(a).x);
	engine->_walkKeyCode = 275;
	engine->updateActors(); // the end of the first ten pixels starts the next ten
	EXPECT_EQ(210, sprite(a).x);
	EXPECT_EQ(0, engine->_walkKeyCode);
	EXPECT_EQ(2, engine->getActorWalkStepsLeft(a));
	EXPECT_EQ(210, engine->_pathWalkers[engine->getActor(a).pathWalkerIndex].points[0].x);
	EXPECT_EQ(220, engine->_pathWalkers[engine->getActor(a).pathWalkerIndex].points[1].x);
}

TEST_F(TormvaleActors, UnderTheLookCursorTheMainActorTurnsToThePointer) {
	ground(twoTriangles());
	const int16 a = mainActor(200, 50);
	TormvaleEngine &e = *engine;
	const struct {
		const char *name;
		int16 cursor;
		bool zoneActionFinished;
		int16 x, y;
		int16 list; // the standing list afterwards
	} cases[] = {
		{ "to the right", 1, true, 260, 60, 2 },
		{ "upward", 1, true, 200, 0, 0 },
		{ "to the left", 1, true, 140, 40, 6 },
		{ "at its own feet", 1, true, 200, 50, 4 },
		{ "while a zone action is under way", 1, false, 260, 60, 4 },
		{ "under the walk cursor", 0, true, 260, 60, 4 },
		{ "under the talk cursor", 3, true, 260, 60, 4 },
	};
	for (const auto &c : cases) {
		e.setActorSpriteFrameListIndex(sprite(a), 4, true);
		e._currMouseCursor = c.cursor;
		e._zoneActionFlag = c.zoneActionFinished;
		e.updateCurrZone(c.x, c.y);
		EXPECT_EQ(c.list, sprite(a).frameListIndex) << c.name;
	}
	// Only the main actor turns; a walking one keeps its walk.
	e.setActorSpriteFrameListIndex(sprite(a), 4, true);
	e._mainActorIndex = -1;
	e._currMouseCursor = 1;
	e.updateCurrZone(260, 60);
	EXPECT_EQ(4, sprite(a).frameListIndex);
	e.setMainActor(a);
	e.actorWalkToPoint(a, 200, 150);
	e.updateActors();
	const int16 walking = sprite(a).frameListIndex;
	EXPECT_LE(8, walking);
	e.updateCurrZone(260, 60);
	EXPECT_EQ(walking, sprite(a).frameListIndex);
	EXPECT_LT(0, walk(a));
	EXPECT_EQ(150, sprite(a).y);
}

TEST_F(TormvaleActors, AlternateAnimationsAreExchanged) {
	ground(twoTriangles());
	const int16 a = engine->addActor("SA02", 0, 4, 2, 0, 0);
	const int16 own = engine->getActor(a).resourceIndex;
	const int16 slot = engine->addActorAltAnimation("SA02", 1);
	const int16 alt = engine->_altActorAnimations[slot].resourceIndex;
	ASSERT_NE(own, alt);
	engine->setActorAltAnimationAtPos(a, slot, 12, 50, 60);
	EXPECT_EQ(alt, engine->getActor(a).resourceIndex);
	EXPECT_EQ(own, engine->_altActorAnimations[slot].resourceIndex);
	EXPECT_EQ(slot, engine->getActor(a).altAnimationIndex);
	EXPECT_EQ(50, sprite(a).x);
	EXPECT_EQ(60, engine->getActor(a).restY);
	EXPECT_EQ(-1, engine->getActor(a).currNode);
	EXPECT_EQ(1, sprite(a).frameCount); // the one-frame lists of the alternate animation
	EXPECT_EQ(kActorPlayOnce, engine->getActorBusy(a));
	// At node -1 the actor stays where it is and keeps its node; a node moves it there.
	engine->actorPutAtPathNode(a, 1);
	engine->setActorAltAnimationAtNode(a, slot, 4, -1);
	EXPECT_EQ(own, engine->getActor(a).resourceIndex);
	EXPECT_EQ(alt, engine->_altActorAnimations[slot].resourceIndex);
	EXPECT_EQ(300, sprite(a).x);
	EXPECT_EQ(1, engine->getActor(a).currNode);
	engine->setActorAltAnimationAtNode(a, slot, 4, 3);
	EXPECT_EQ(200, sprite(a).y);
	EXPECT_EQ(3, engine->getActor(a).currNode);
}

TEST_F(TormvaleActors, FrameSoundsFireOncePerPass) {
	const int16 a = engine->addActor("SA02", 0, 4, -1, 10, 10);
	const int16 sound = engine->loadSound("SMP02", 0, false);
	// Frame 0 of a list of one frame: fired on one update, re-armed on the next.
	const int16 f = engine->addActorFrameSound(a, sound, 40, 4, 0);
	EXPECT_EQ(1, engine->_actorFrameSoundsCount);
	const uint before = host().playedSounds().size();
	for (int n = 0; n < 6; n++)
		engine->updateActorFrameSounds();
	EXPECT_EQ(before + 3, host().playedSounds().size());
	EXPECT_EQ(102, host().playedSounds().back().channelVolume);
	// Another list: nothing; -1 any list.
	engine->setActorFrameSound(f, -1, 80);
	EXPECT_EQ(sound, engine->_actorFrameSounds[f].soundIndex);
	EXPECT_EQ(80, engine->_actorFrameSounds[f].volume);
	engine->_actorFrameSounds[f].frameListIndex = 5;
	engine->_actorFrameSounds[f].played = false;
	engine->updateActorFrameSounds();
	EXPECT_EQ(before + 3, host().playedSounds().size());
	engine->_actorFrameSounds[f].frameListIndex = -1;
	engine->updateActorFrameSounds();
	EXPECT_EQ(before + 4, host().playedSounds().size());
	EXPECT_EQ(204, host().playedSounds().back().channelVolume);

	// Unloading an alternate slot leaves the frame sounds of the actor with that number alone;
	// unloading the sound removes them.
	const int16 slot = engine->addActorAltAnimation("SA02", 1);
	ASSERT_EQ(a, slot);
	engine->unloadActorAltAnimation(slot);
	EXPECT_EQ(a, engine->_actorFrameSounds[f].actorIndex);
	engine->unloadSound(sound);
	EXPECT_EQ(-1, engine->_actorFrameSounds[f].actorIndex);
	EXPECT_EQ(1, engine->_actorFrameSoundsCount); // the count is the adds minus the removes
	engine->clearActorFrameSounds();
	EXPECT_EQ(0, engine->_actorFrameSoundsCount);
}

namespace {

Bytes sceneProgram(const Common::Array<Asm> &scripts) {
	Common::Array<Bytes> codes;
	for (const Asm &a : scripts)
		codes.push_back(a.bytes());
	return scriptBytes(codes);
}

// The scene program of "SM02" slot 2 over the two triangles, with the actor animation "SA02" 0.
class TormvaleActorScripts : public Testing::HostFixture {
protected:
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	TormvaleEngine &start(const Common::Array<Asm> &scripts) {
		Asm init = pathGraphScript(twoTriangles());
		init.op(k_op_setGlobalVar).w(1).op(k_op_addActorAtPathNode).str("a02").k(0).k(4).k(0)
		    .op(k_op_setMainActor).k(0)
		    .op(k_op_stopScript).k(0);
		Common::Array<Asm> all;
		all.push_back(init);
		for (const Asm &a : scripts)
			all.push_back(a);
		EXPECT_TRUE(writeTormvaleGame(host().gameDir(), 'E',
		                              { { "SM02", 2, sceneProgram(all) }, { "SA02", 0, walkingActorAnimation(5, 2) } }));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
		engine->clearActors();
		EXPECT_EQ((int16)all.size(), engine->loadScriptProgram("SM02", 2, 0));
		engine->_frameTicks = engine->_animationFrameTicks = 2;
		engine->startScript(0, 0);
		engine->runInitScript(0);
		engine->_pathSystem->buildPathSystem();
		engine->_pathSystem->setPathSystemBuilt(true);
		for (int16 i = 1; i <= (int16)scripts.size(); i++)
			engine->startScript(0, i);
		return *engine;
	}
	// One frame: the actors, then the scripts, as the main loop orders them.
	void frame() {
		engine->updateActors();
		engine->runScripts(0);
	}
	int16 g(int16 var) { return engine->getGlobalScriptVar(var); }
	byte status(int16 script) { return engine->getScript(0, script).status; }
	// Frames (at most 200) until global variable var is no longer 0; the frames run.
	int untilSet(int16 var) {
		for (int n = 1; n <= 200; n++) {
			frame();
			if (g(var) != 0)
				return n;
		}
		return -1;
	}

	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

Asm a() {
	return Asm();
}

} // End of anonymous namespace

TEST_F(TormvaleActorScripts, AWalkingScriptWaitsForTheWalk) {
	TormvaleEngine &e = start({ a().op(k_op_actorWalkToPoint).k(0).k(200).k(150)
	                                .op(k_op_setGlobalVar).w(3).op(k_op_getActorY).k(0)
	                                .sleep(30000) });
	EXPECT_EQ(0, g(1)); // the new actor's index
	EXPECT_EQ(0, e._mainActorIndex);
	EXPECT_EQ(100, e._actorSprites[0].x);
	EXPECT_NE(-1, e.getActor(0).pathWalkerIndex);
	frame();
	EXPECT_EQ(kScriptWaitActorWalk, status(1));
	EXPECT_EQ(11, e._actorSprites[0].frameListIndex); // down and right
	EXPECT_LT(0, untilSet(3));
	EXPECT_EQ(200, e._actorSprites[0].x);
	EXPECT_EQ(150, e._actorSprites[0].y);
	EXPECT_EQ(150, g(3));
	EXPECT_EQ(-1, e.getScript(0, 1).waitActorIndex);
}

TEST_F(TormvaleActorScripts, AnimationOpcodes) {
	TormvaleEngine &e = start({
	    // Script 1: the once-only list at node 1; it waits for the actor and answers the node.
	    a().op(k_op_setGlobalVar).w(2).op(k_op_playActorAnimation).k(0).str("a02").k(0).k(16).k(1)
	        .setGlobal(3, 1)
	        .op(k_op_setGlobalVar).w(4).op(k_op_playActorAnimationAtPos).k(0).str("a02").k(0).k(5).k(120).k(90)
	        .op(k_op_setGlobalVar).w(5).op(k_op_setActorX).setGlobal(6, 7)
	        .op(k_op_actorAnimation20CC7).k(0).setGlobal(8, 1)
	        .sleep(30000),
	});
	frame();
	EXPECT_EQ(1, g(2));
	EXPECT_EQ(0, g(3));
	EXPECT_EQ(kScriptWaitActor, status(1));
	EXPECT_EQ(300, e._actorSprites[0].x); // node 1
	EXPECT_EQ(16, e._actorSprites[0].frameListIndex);
	// The once-only list of 4, 3 and 5 ticks ends in the sixth frame of 2 ticks after the one
	// that started it; the script goes on in the frame after.
	EXPECT_EQ(7, untilSet(3));
	EXPECT_LT(0, untilSet(4));
	EXPECT_EQ(5, g(4)); // the frame list operand
	EXPECT_EQ(120, e._actorSprites[0].x);
	EXPECT_EQ(120, e.getActor(0).restX);
	EXPECT_EQ(-1, e.getActor(0).currNode);
	EXPECT_EQ(kScriptWaitActor, status(1));
	// Waiting for the one-frame list, then the opcode that reads no operand and the one that
	// does not wait for an idle actor.
	EXPECT_LT(0, untilSet(8));
	EXPECT_EQ(0, g(5));
	EXPECT_EQ(7, g(6));
	EXPECT_EQ(1, g(8));
	EXPECT_EQ(-1, e.getScript(0, 1).actorIndex);
}
