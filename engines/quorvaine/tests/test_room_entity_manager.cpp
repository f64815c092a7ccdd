// The entity manager: draw order, detaching and reinsertion, top-entity queries, spawns, the
// cursor, nested timer pauses and the expired-timer queue.

#include <gtest/gtest.h>

#include <math.h>

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/bitmap_writer.h"
#include "fixtures/room_scene_writer.h"
#include "quorvaine/media/media_manager.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/game_clock.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

class RoomEntityManagerTest : public Testing::HostFixture {
protected:
	// Every file is written before the first look-up lists the game folder.
	void SetUp() override {
		HostFixture::SetUp();
		write("ANIM8.ABM", writeNumberedAbm(8, 16, 16));
		write("SQUARE.BM", writeSolidBm(10, 10, 3));
		write("GRAPHIC/POINTERS/POINTERS.ABM", writeNumberedAbm(20, 8, 8));
		_resources.reset(new ResourceManager());
		_manager.reset(new EntityManager(*_resources));
	}
	void TearDown() override {
		_manager.reset();
		_resources.reset();
		HostFixture::TearDown();
	}

	void write(const char *path, const Bytes &bytes) {
		ASSERT_TRUE(host().writeGameFile(path, bytes.data(), bytes.size()));
	}
	Common::String order() const {
		Common::String s;
		for (const Common::ScopedPtr<Entity> &e : _manager->getSceneEntities())
			s += (s.empty() ? "" : ",") + e->getName();
		return s;
	}
	Entity *hotspot(const char *name, float z, const Common::Rect &r = Common::Rect(0, 0, 10, 10)) {
		return _manager->spawnSceneHotspotEntity(name, r, z);
	}
	// Moves the host clock on by a little more than whole seconds, in frames of 100 ms that each
	// read the game clock as the room's loop does: the game clock moves in 5.49-unit steps, so
	// exactly n seconds may read a step short of n * 100 units.
	void wait(uint32 seconds) {
		for (uint32 i = 0; i <= seconds * 10; i++) {
			host().advanceTime(100);
			getRuntimeClockTicks();
		}
	}

	Common::ScopedPtr<ResourceManager> _resources;
	Common::ScopedPtr<EntityManager> _manager;
};

TEST_F(RoomEntityManagerTest, DrawOrderDetachAndReinsert) {
	Entity *a = hotspot("A", 5.0f);
	hotspot("B", 10.0f);
	hotspot("C", 5.0f);
	hotspot("D", 0.0f);
	// Farther first; among equal depths the later one is drawn after (on top).
	EXPECT_EQ("B,A,C,D", order());
	EXPECT_EQ(1, _manager->findSceneEntityDrawIndexByName("a"));
	EXPECT_EQ(-1, _manager->findSceneEntityDrawIndexByName("E"));

	// A depth change needs a reinsertion to move in the order.
	a->setPosition(a->getX(), a->getY(), -1.0f);
	EXPECT_EQ("B,A,C,D", order());
	_manager->reinsertSceneEntity(a);
	EXPECT_EQ("B,C,D,A", order());

	// Detaching hands over ownership. A reinsertion leaves an entity that is not listed alone;
	// adopting it lists it again.
	Common::ScopedPtr<Entity> c = _manager->detachSceneEntityByName("c");
	ASSERT_TRUE(c);
	EXPECT_EQ("C", c->getName());
	EXPECT_EQ("B,D,A", order());
	EXPECT_FALSE(_manager->detachSceneEntityByName("C"));
	_manager->reinsertSceneEntity(c.get());
	EXPECT_EQ("B,D,A", order());
	const Entity *adopted = c.get();
	_manager->adoptSceneEntity(std::move(c));
	EXPECT_EQ("B,C,D,A", order());
	EXPECT_EQ(adopted, _manager->findSceneEntityByName("C"));
	_manager->adoptSceneEntity(nullptr);
	_manager->reinsertSceneEntity(nullptr);
	EXPECT_EQ(4u, _manager->getSceneEntities().size());

	// A NaN depth stops the walk at once and goes to the front.
	hotspot("N", NAN);
	EXPECT_EQ("N,B,C,D,A", order());
}

// A room may list very many entities: each is placed in the draw order by halving while the
// list is in the order of its depths, and by the walk when an entity's depth was changed
// without a reinsertion (which then places it as the walk does).
TEST_F(RoomEntityManagerTest, ManyEntitiesArePlacedInFewSteps) {
	const uint32 kMany = 4000;
	const uint64 before = _manager->listSteps();
	for (uint32 i = 0; i < kMany; i++)
		hotspot(Common::String::format("E%u", i).c_str(), (float)(kMany - i) / 4.0f); // each behind the last
	EXPECT_LE(_manager->listSteps() - before, 16u * kMany);
	const Common::Array<Common::ScopedPtr<Entity>> &list = _manager->getSceneEntities();
	ASSERT_EQ(kMany, list.size());
	for (uint32 i = 0; i < kMany; i++)
		ASSERT_EQ(Common::String::format("E%u", i), list[i]->getName());
	hotspot("TIE", list[kMany / 2]->getZ());
	EXPECT_EQ((int)kMany / 2 + 1, _manager->findSceneEntityDrawIndexByName("TIE")) << "after its equal";
	// One entity moved and placed again, as each character is when it walks or is spawned.
	for (uint32 i = 0; i < 100; i++) {
		const uint64 steps = _manager->listSteps();
		Entity *spawned = hotspot(Common::String::format("S%u", i).c_str(), 0.0f);
		spawned->setPosition(0, 0, (float)kMany + 1.0f + (float)i);
		_manager->reinsertSceneEntity(spawned);
		EXPECT_LE(_manager->listSteps() - steps, 64u) << i;
		EXPECT_EQ(0, _manager->findSceneEntityDrawIndexByName(spawned->getName())) << "the farthest";
	}
	for (uint32 i = 0; i < 100; i++)
		_manager->destroySceneEntityByName(Common::String::format("S%u", i));
	ASSERT_EQ(Common::String("E0"), list[0]->getName());

	// A depth changed behind the list's back: the walk's place (before the first one nearer).
	Entity *moved = list[10].get();
	moved->setPosition(moved->getX(), moved->getY(), -5.0f);
	const float z = list[20]->getZ();
	hotspot("WALKED", z);
	EXPECT_EQ(10, _manager->findSceneEntityDrawIndexByName("WALKED"));
	_manager->reinsertSceneEntity(moved);
	EXPECT_EQ((int)list.size() - 1, _manager->findSceneEntityDrawIndexByName(moved->getName()));
	// In order again once the misplaced one is gone.
	_manager->destroySceneEntityByName("WALKED");
	hotspot("HALVED", z);
	EXPECT_EQ(20, _manager->findSceneEntityDrawIndexByName("HALVED")) << "after E20, at that depth (E10 went last)";
	// A detached entity's depth no longer concerns the list.
	Common::ScopedPtr<Entity> away = _manager->detachSceneEntityByName("E100");
	ASSERT_TRUE(away);
	away->setPosition(0, 0, 1e6f);
	const uint64 placed = _manager->listSteps();
	hotspot("LAST", -10.0f);
	EXPECT_LE(_manager->listSteps() - placed, 32u);
	EXPECT_EQ((int)list.size() - 1, _manager->findSceneEntityDrawIndexByName("LAST"));
	// A listed entity renamed is found by its new name only.
	Entity *renamed = _manager->findSceneEntityByName("E200");
	ASSERT_TRUE(renamed);
	renamed->setName("RENAMED");
	EXPECT_EQ(renamed, _manager->findSceneEntityByName("renamed"));
	EXPECT_EQ(nullptr, _manager->findSceneEntityByName("E200"));
	away->setName("AWAY"); // not listed: the list is not told
	EXPECT_EQ(nullptr, _manager->findSceneEntityByName("AWAY"));
}

TEST_F(RoomEntityManagerTest, DestroyingTakesTheFirstOfTheName) {
	hotspot("B", 10.0f);
	hotspot("A", 5.0f);
	hotspot("b", 3.0f);
	_manager->destroySceneEntityByName("b");
	EXPECT_EQ("A,b", order());
	_manager->destroySceneEntityByName("E");
	EXPECT_EQ("A,b", order());
	_manager->destroySceneEntityByName("B");
	EXPECT_EQ("A", order());
}

TEST_F(RoomEntityManagerTest, TopEntityAtAPoint) {
	Entity *backdrop = _manager->spawnSceneBitmapEntity("BACK", "SQUARE.BM", Common::Point(0, 0), 100.0f);
	ASSERT_TRUE(backdrop);
	backdrop->setClassId(kEntityClassBackdrop);
	Entity *square = _manager->spawnSceneBitmapEntity("SQUARE", "SQUARE.BM", Common::Point(20, 20), 10.0f);
	ASSERT_TRUE(square);
	Entity *region = hotspot("REGION", 50.0f, Common::Rect(20, 20, 40, 40));
	region->setClassId(kEntityClassRegion);
	Entity *passive = hotspot("PASSIVE", 0.0f, Common::Rect(20, 20, 40, 40));
	passive->setClassId(kEntityClassPassiveHotspot);

	const struct {
		Common::Point p;
		int classFilter;
		const char *hit;
	} cases[] = {
		{ Common::Point(25, 25), -1, "SQUARE" },    // nearest hit; the passive hotspot is never hit
		{ Common::Point(35, 35), -1, "REGION" },    // outside the square, inside the region
		{ Common::Point(600, 400), -1, "BACK" },    // a backdrop answers everywhere
		{ Common::Point(25, 25), kEntityClassRegion, "REGION" },
		{ Common::Point(25, 25), kEntityClassMonster, "" },
	};
	for (const auto &c : cases) {
		const Entity *e = _manager->findTopSceneEntityAt(c.p, c.classFilter);
		EXPECT_EQ(c.hit, e ? e->getName() : Common::String()) << c.p.x << "," << c.p.y << " class " << c.classFilter;
	}
}

TEST_F(RoomEntityManagerTest, TopEntityUnderADraggedPicture) {
	IndexedBitmap picture;
	picture.width = 4;
	picture.height = 4;
	picture.pixels.resize(16, 1);

	struct Case {
		const char *what;
		const char *name;
		int classId;
		bool precise;
		bool found;
	};
	const Case cases[] = {
		{ "an object", "THING", kEntityClassObject, false, true },
		{ "a character", "BOB", kEntityClassNpc, false, true },
		{ "the player", "PLAYER", kEntityClassPlayer, false, true },
		{ "the dragged item itself", "ITEM", kEntityClassObject, false, false },
		{ "the status item", "stat", kEntityClassObject, false, false },
		{ "a nameless entity", "", kEntityClassObject, false, false },
		{ "the cursor", "CURSOR", kEntityClassCursor, true, false },
		{ "a passive hotspot", "P", kEntityClassPassiveHotspot, true, false },
		{ "a region", "R", kEntityClassRegion, true, false },
		{ "a monster, rough", "M", kEntityClassMonster, false, false },
		{ "a monster, precise", "M", kEntityClassMonster, true, true },
		{ "a backdrop, rough", "BG", kEntityClassBackdrop, false, false },
		{ "a scene animation, precise", "FIRE", kEntityClassSceneAnimation, true, true },
	};
	for (const Case &c : cases) {
		_manager->clearSceneEntities(false);
		Entity *e = _manager->spawnSceneBitmapEntity(c.name, "SQUARE.BM", Common::Point(0, 0), 0.0f);
		ASSERT_TRUE(e);
		e->setClassId(c.classId);
		const Entity *found = _manager->findTopSceneEntityOverlappingBitmap(picture, Common::Point(2, 2), "item", c.precise);
		EXPECT_EQ(c.found ? e : nullptr, found) << c.what;
	}

	// The nearest candidate wins; a hidden one is passed over.
	_manager->clearSceneEntities(false);
	Entity *far = _manager->spawnSceneBitmapEntity("FAR", "SQUARE.BM", Common::Point(0, 0), 20.0f);
	Entity *near = _manager->spawnSceneBitmapEntity("NEAR", "SQUARE.BM", Common::Point(0, 0), 5.0f);
	EXPECT_EQ(near, _manager->findTopSceneEntityOverlappingBitmap(picture, Common::Point(2, 2), "", true));
	near->setVisible(false);
	EXPECT_EQ(far, _manager->findTopSceneEntityOverlappingBitmap(picture, Common::Point(2, 2), "", true));
}

TEST_F(RoomEntityManagerTest, SceneAnimationSpawns) {
	struct Case {
		const char *what;
		bool animating, visible, looping, backwards;
		int initial;
		int frame;
		bool enabled, shown;
		int afterTwoTicks;
	};
	const Case cases[] = {
		{ "a still non-looping animation without a remembered frame", true, true, false, false, -1, 0, false, true, 0 },
		{ "a remembered frame starts there and runs once", true, true, false, false, 4, 4, true, true, 6 },
		{ "a remembered frame beyond the end is clamped", true, true, true, false, 99, 7, true, true, 1 },
		{ "backwards starts on the last frame", true, true, true, true, -1, 7, true, true, 5 },
		{ "not animating but shown", false, true, true, false, 2, 2, false, true, 2 },
		{ "neither animating nor shown", false, false, true, false, -1, 0, false, false, 0 },
	};
	for (const Case &c : cases) {
		_manager->clearSceneEntities(false);
		Entity *e = _manager->spawnSceneAnimationEntity("FIRE", "ANIM8.ABM", Common::Point(100, 100), 30.0f, 0,
		                                                c.animating, c.visible, c.looping, c.backwards, false, c.initial);
		ASSERT_TRUE(e) << c.what;
		EXPECT_EQ(kEntityClassSceneAnimation, e->getClassId()) << c.what;
		EXPECT_FLOAT_EQ(29.0f, e->getZ()) << c.what; // 1.0 in front of the record's depth
		EXPECT_FLOAT_EQ(3.0f, e->getZExtent()) << c.what;
		EXPECT_EQ(Common::Point(92, 92), e->getDrawOrigin()) << c.what; // centred on the position
		EXPECT_EQ(c.frame, e->getCurrentFrame()) << c.what;
		EXPECT_EQ(c.enabled, e->isAnimationEnabled()) << c.what;
		EXPECT_EQ(c.shown, e->isVisible()) << c.what;
		EXPECT_FALSE(e->hitTest(Common::Point(100, 100))) << c.what;
		_manager->tickSceneEntities();
		_manager->tickSceneEntities();
		EXPECT_EQ(c.afterTwoTicks, e->getCurrentFrame()) << c.what;
	}

	// A run-once animation ends disabled on its last frame.
	_manager->clearSceneEntities(false);
	Entity *once = _manager->spawnSceneAnimationEntity("ONCE", "ANIM8.ABM", Common::Point(0, 0), 0.0f, 0, true, true,
	                                                   false, false, false, 6);
	ASSERT_TRUE(once);
	EXPECT_TRUE(_manager->tickSceneEntities());
	EXPECT_TRUE(_manager->tickSceneEntities());
	EXPECT_EQ(7, once->getCurrentFrame());
	EXPECT_FALSE(once->isAnimationEnabled());
	EXPECT_FALSE(_manager->tickSceneEntities());

	// Actors are frozen top-left anchored entities tested by their pixels.
	Entity *actor = _manager->spawnSceneActorEntity("BOB", "ANIM8.ABM", Common::Point(5, 6), 12.0f, 3);
	ASSERT_TRUE(actor);
	EXPECT_EQ(kEntityClassObject, actor->getClassId());
	EXPECT_EQ(3, actor->getCurrentFrame());
	EXPECT_EQ(Common::Point(5, 6), actor->getDrawOrigin());
	EXPECT_EQ(kEntityHitOpaquePixel, actor->getHitTestMode());
	Testing::WarningLog log("Quorvaine:");
	EXPECT_EQ(nullptr, _manager->spawnSceneActorEntity("GHOST", "NONE.ABM", Common::Point(0, 0), 0.0f, 0));
	EXPECT_EQ(-1, _manager->findSceneEntityDrawIndexByName("GHOST"));
}

// However many characters show one animation, or objects one picture, it is decoded once and
// its frames are shared (a town script line naming a full-screen picture would otherwise cost
// the picture's bytes for each line); an entity drawn at another depth scale keeps its own copy
// of that frame only, and the others are drawn as decoded. A missing animation or picture is
// warned of once. A new scene decodes afresh.
TEST_F(RoomEntityManagerTest, EntitiesOfOneAnimationShareItsFrames) {
	Testing::WarningLog warnings("Quorvaine:");
	Common::Array<Entity *> actors;
	for (int i = 0; i < 50; i++)
		actors.push_back(_manager->spawnSceneActorEntity(Common::String::format("NPC%d", i), "ANIM8.ABM",
		                                                 Common::Point(100, 100), 10.0f, 0));
	for (Entity *e : actors) {
		ASSERT_TRUE(e);
		EXPECT_EQ(&actors[0]->getSourceFrames(), &e->getSourceFrames());
	}
	ASSERT_EQ(8, actors[0]->getFrameCount());
	const uint32 width = actors[0]->getFrame(0).bitmap.width;
	actors[1]->setDepthScale(0.5f);
	EXPECT_EQ(width / 2, actors[1]->getFrame(0).bitmap.width);
	EXPECT_EQ(width, actors[0]->getFrame(0).bitmap.width);
	EXPECT_EQ(width, actors[1]->getSourceFrames()[0].bitmap.width);
	actors[1]->setDepthScale(1.0f);
	EXPECT_EQ(width, actors[1]->getFrame(0).bitmap.width);

	for (int i = 0; i < 5; i++)
		EXPECT_FALSE(_manager->spawnSceneActorEntity("GHOST", "MISSING.ABM", Common::Point(0, 0), 0.0f, 0));
	EXPECT_EQ(1u, warnings.messages.size());

	_manager->clearSceneEntities(false);
	Entity *fresh = _manager->spawnSceneActorEntity("NPC", "ANIM8.ABM", Common::Point(0, 0), 0.0f, 0);
	ASSERT_TRUE(fresh);
	Entity *other = _manager->spawnSceneActorEntity("NPC2", "anim8.abm", Common::Point(0, 0), 0.0f, 0);
	ASSERT_TRUE(other);
	EXPECT_EQ(&fresh->getSourceFrames(), &other->getSourceFrames());

	Common::Array<Entity *> objects;
	for (int i = 0; i < 50; i++)
		objects.push_back(_manager->spawnSceneBitmapEntity(Common::String::format("OBJ%d", i), i % 2 ? "SQUARE.BM" : "square.bm",
		                                                   Common::Point(i, i), 10.0f));
	for (Entity *e : objects) {
		ASSERT_TRUE(e);
		EXPECT_EQ(&objects[0]->getSourceFrames(), &e->getSourceFrames());
		EXPECT_EQ(1, e->getFrameCount());
		EXPECT_EQ(10u, e->getFrame(0).bitmap.width);
	}
	warnings.messages.clear();
	for (int i = 0; i < 5; i++)
		EXPECT_FALSE(_manager->spawnSceneBitmapEntity("GONE", "MISSING.BM", Common::Point(0, 0), 0.0f));
	EXPECT_EQ(1u, warnings.messages.size());
	_manager->clearSceneEntities(false);
	Entity *picture = _manager->spawnSceneBitmapEntity("OBJ", "SQUARE.BM", Common::Point(0, 0), 0.0f);
	ASSERT_TRUE(picture);
	EXPECT_EQ(&picture->getSourceFrames(), &_manager->spawnSceneBitmapEntity("OBJ2", "SQUARE.BM", Common::Point(0, 0), 0.0f)->getSourceFrames());
}

TEST_F(RoomEntityManagerTest, CursorLivesOutsideTheScene) {
	Entity *cursor = _manager->spawnCursorEntity(Common::Point(10, 20));
	ASSERT_TRUE(cursor);
	EXPECT_EQ(cursor, _manager->spawnCursorEntity(Common::Point(0, 0)));
	EXPECT_EQ("MOUSE", cursor->getName());
	EXPECT_EQ(kEntityClassCursor, cursor->getClassId());
	EXPECT_EQ(0, cursor->getFirstFrame());
	EXPECT_EQ(9, cursor->getLastFrame());
	EXPECT_FLOAT_EQ(-100.0f, cursor->getZ());
	EXPECT_TRUE(_manager->getSceneEntities().empty());

	// The first sync steps the animation at once; a later one within the interval only
	// reports a move.
	EXPECT_TRUE(_manager->syncCursorEntityPosition(Common::Point(10, 20)));
	EXPECT_FALSE(_manager->syncCursorEntityPosition(Common::Point(10, 20)));
	EXPECT_TRUE(_manager->syncCursorEntityPosition(Common::Point(11, 20)));
	host().advanceTime(120);
	EXPECT_TRUE(_manager->syncCursorEntityPosition(Common::Point(11, 20)));

	_manager->hideCursor();
	EXPECT_FALSE(cursor->isVisible());
	_manager->showCursor();
	EXPECT_TRUE(cursor->isVisible());
	_manager->clearSceneEntities(false);
	EXPECT_EQ(cursor, _manager->getCursorEntity());
	_manager->clear();
	EXPECT_EQ(nullptr, _manager->getCursorEntity());
}

TEST_F(RoomEntityManagerTest, TimerPausesNestAndExpiriesQueue) {
	Entity *t = _manager->spawnSceneTimerEntity("TICK", 2, 0, true, true, false);
	ASSERT_TRUE(t);
	Common::Array<Common::String> names;
	EXPECT_FALSE(_manager->takeExpiredTimerNames(names));

	// Two expiries before anyone takes them give the name twice.
	wait(2);
	_manager->tickSceneEntities();
	wait(2);
	_manager->tickSceneEntities();
	names.push_back("stale");
	ASSERT_TRUE(_manager->takeExpiredTimerNames(names));
	ASSERT_EQ(2u, names.size());
	EXPECT_EQ("TICK", names[0]);
	EXPECT_EQ("TICK", names[1]);
	EXPECT_FALSE(_manager->takeExpiredTimerNames(names));
	EXPECT_EQ(2u, names.size()); // left alone

	// Two pauses need two resumes; a resume at depth 0 does nothing.
	_manager->pauseTimerCountdowns();
	_manager->pauseTimerCountdowns();
	// A timer spawned while paused starts paused.
	Entity *late = _manager->spawnSceneTimerEntity("LATE", 1, 0, true, false, false);
	EXPECT_TRUE(late->isTimerPaused());
	wait(10);
	_manager->tickSceneEntities();
	_manager->resumeTimerCountdowns();
	EXPECT_EQ(1, _manager->getTimerPauseDepth());
	_manager->tickSceneEntities();
	EXPECT_FALSE(_manager->takeExpiredTimerNames(names));
	// Enabling a paused timer runs it again, but the paused manager still skips it.
	late->setTimerEnabled(true);
	EXPECT_FALSE(late->isTimerPaused());
	wait(3);
	_manager->tickSceneEntities();
	EXPECT_FALSE(_manager->takeExpiredTimerNames(names));
	_manager->resumeTimerCountdowns();
	_manager->resumeTimerCountdowns();
	EXPECT_EQ(0, _manager->getTimerPauseDepth());
	_manager->tickSceneEntities();
	ASSERT_TRUE(_manager->takeExpiredTimerNames(names));
	EXPECT_EQ(1u, names.size()); // LATE only: TICK had 2 s left when the pause began
	EXPECT_EQ("LATE", names[0]);
	EXPECT_EQ(2, t->getTimerCurrentValue());
}

// The program held up (the machine suspended, a debugger, a slow disk) while a script's timer
// runs: at the wake the timer goes on with the time it had left, a second at most less, instead
// of expiring at once and cutting the script short.
TEST_F(RoomEntityManagerTest, ATimerGoesOnAfterAStall) {
	for (uint32 stall : { 1000u, 60000u, 3600000u }) {
		SCOPED_TRACE(stall);
		_manager->clearSceneEntities(false);
		Entity *t = _manager->spawnSceneTimerEntity("ESCAPE", 10, 0, true, false, false);
		ASSERT_TRUE(t);
		Common::Array<Common::String> names;
		wait(2);
		_manager->tickSceneEntities();
		EXPECT_EQ(8, t->getTimerCurrentValue());
		host().system().stall(stall);
		_manager->tickSceneEntities();
		EXPECT_FALSE(_manager->takeExpiredTimerNames(names));
		EXPECT_EQ(7, t->getTimerCurrentValue());
		wait(6);
		_manager->tickSceneEntities();
		EXPECT_FALSE(_manager->takeExpiredTimerNames(names));
		wait(1);
		_manager->tickSceneEntities();
		ASSERT_TRUE(_manager->takeExpiredTimerNames(names));
		EXPECT_EQ("ESCAPE", names[0]);
	}
}

TEST_F(RoomEntityManagerTest, ClearingKeepsGlobalTimers) {
	hotspot("OBJECT", 1.0f);
	_manager->spawnSceneTimerEntity("LOCAL", 5, 0, true, false, false);
	Entity *global = _manager->spawnSceneTimerEntity("GLOBAL", 5, 0, true, false, true);
	_manager->spawnSceneTimerEntity("GLOBAL2", 5, 0, false, false, true);
	ASSERT_TRUE(_manager->spawnCursorEntity(Common::Point(0, 0)));
	_manager->pauseTimerCountdowns();
	EXPECT_TRUE(global->isTimerPaused());

	_manager->clearSceneEntities(true);
	EXPECT_EQ("GLOBAL,GLOBAL2", order());
	EXPECT_EQ(0, _manager->getTimerPauseDepth());
	EXPECT_TRUE(_manager->getCursorEntity());
	// The kept timer stays paused (nothing resumes it) until it is enabled again.
	wait(10);
	_manager->tickSceneEntities();
	Common::Array<Common::String> names;
	EXPECT_FALSE(_manager->takeExpiredTimerNames(names));
	global->setTimerEnabled(true);
	wait(5);
	_manager->tickSceneEntities();
	ASSERT_TRUE(_manager->takeExpiredTimerNames(names));
	EXPECT_EQ("GLOBAL", names[0]);

	_manager->clearSceneEntities(false);
	EXPECT_TRUE(_manager->getSceneEntities().empty());
}

class RoomEntityManagerWithoutArt : public Testing::HostFixture {};

TEST_F(RoomEntityManagerWithoutArt, CursorWithoutPointerArtIsNull) {
	ResourceManager resources;
	EntityManager manager(resources);
	Testing::WarningLog log("Quorvaine:");
	EXPECT_EQ(nullptr, manager.spawnCursorEntity(Common::Point(0, 0)));
	EXPECT_FALSE(manager.syncCursorEntityPosition(Common::Point(1, 1)));
	EXPECT_EQ(nullptr, manager.spawnSceneBitmapEntity("X", "NONE.BM", Common::Point(0, 0), 0.0f));
	EXPECT_TRUE(manager.getSceneEntities().empty());
	// Hotspots and timers need no art.
	EXPECT_TRUE(manager.spawnSceneHotspotEntity("H", Common::Rect(0, 0, 5, 5), 0.0f));
	EXPECT_TRUE(manager.spawnSceneTimerEntity("T", 1, 0, false, false, false));
	EXPECT_EQ(2u, manager.getSceneEntities().size());
}

TEST_F(RoomEntityManagerWithoutArt, TheMediaManagerOwnsTheOneEntityManager) {
	ResourceManager resources;
	MediaManager media(resources);
	EntityManager *entities = media.getRuntimeEntities();
	ASSERT_TRUE(entities);
	EXPECT_EQ(entities, media.getRuntimeEntities());
	// Entities left in it are destroyed with the media manager (the sanitizer sees leaks).
	entities->spawnSceneTimerEntity("T", 1, 0, true, false, true);
	entities->spawnSceneHotspotEntity("H", Common::Rect(0, 0, 5, 5), 0.0f);
}

} // namespace
