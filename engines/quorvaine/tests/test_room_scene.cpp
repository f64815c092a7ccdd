// Scene population from a room set-up of the sample town, reconciliation after script changes
// and the run-time sync back into the script.

#include <gtest/gtest.h>

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/bitmap_writer.h"
#include "fixtures/room_scene_writer.h"
#include "fixtures/town_script_builder.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/monster.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

class RoomSceneTest : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		ASSERT_TRUE(RoomSceneGame::build().writeTo(host()));
		_resources.reset(new ResourceManager());
		_manager.reset(new EntityManager(*_resources));
		ASSERT_TRUE(_script.load(*_resources));
		ASSERT_TRUE(_script.materializeRoomState("START_DOOR", "", _setup, *_resources));
		ASSERT_TRUE(SceneEntities::loadRoomSceneResources(_setup, *_resources, _scene));
	}
	void TearDown() override {
		_manager.reset();
		_resources.reset();
		HostFixture::TearDown();
	}

	SceneEntities scene() { return SceneEntities(_setup, &_script, _resources.get(), _manager.get()); }

	// The room's entities in the order the game flow builds them: regions, timers, objects,
	// animations, characters, monsters.
	void populate() {
		SceneEntities s = scene();
		s.populateRoomRegions();
		for (const TimerRecord &t : _setup.roomTimers)
			_manager->spawnSceneTimerEntity(t.name, t.initial, t.current, t.enabled, t.loop, t.global);
		s.populateRoomObjects(_scene.objects);
		for (const AnimRecord &a : _scene.anims)
			_manager->spawnSceneAnimationEntity(a.name, a.path, Common::Point(a.x, a.y), (float)a.z, a.rate, a.animating,
			                                    SceneEntities::shouldDisplaySceneAnimation(a), a.looping, a.backwards,
			                                    a.pingPong, a.resumeFrame);
		s.populateRoomNpcs();
		s.populateRoomMonsters();
	}

	// Materialises the room again from the script and reconciles the live entities with it,
	// the way the scene does after a script change.
	bool reconcile() {
		RoomSetupState fresh;
		EXPECT_TRUE(_script.materializeRoomState("START_DOOR", "", fresh, *_resources));
		SceneState freshScene;
		EXPECT_TRUE(SceneEntities::loadRoomSceneResources(fresh, *_resources, freshScene));
		const bool ok = scene().reconcileSceneEntitiesInPlace(_scene, fresh, freshScene);
		_setup = fresh;
		freshScene.setup = fresh;
		_scene = static_cast<SceneState &&>(freshScene);
		return ok;
	}

	// Name and address of every entity, to tell kept entities from rebuilt ones (a rebuilt or
	// removed entity is destroyed, so only its recorded name may be read afterwards).
	struct Live {
		Common::String name;
		const Entity *entity;
	};
	Common::Array<Live> snapshot() const {
		Common::Array<Live> out;
		for (const Common::ScopedPtr<Entity> &e : _manager->getSceneEntities())
			out.push_back(Live{ e->getName(), e.get() });
		return out;
	}
	Common::String order() const {
		Common::String s;
		for (const Common::ScopedPtr<Entity> &e : _manager->getSceneEntities())
			s += (s.empty() ? "" : ",") + e->getName();
		return s;
	}
	const Entity *entity(const char *name) const { return _manager->findSceneEntityByName(name); }

	Common::ScopedPtr<ResourceManager> _resources;
	Common::ScopedPtr<EntityManager> _manager;
	Script _script;
	RoomSetupState _setup;
	SceneState _scene;
};

TEST_F(RoomSceneTest, SceneStateOfTheStartRoom) {
	EXPECT_EQ(rampPalette(), Bytes(_scene.palette, _scene.palette + kPaletteBytes));
	EXPECT_FLOAT_EQ(_setup.brightness, _scene.brightness);
	EXPECT_EQ("START", _scene.setup.roomName);
	EXPECT_EQ(_setup.roomObjects.size(), _scene.objects.size());
	ASSERT_EQ(1u, _scene.anims.size());
	EXPECT_EQ("FIRE", _scene.anims[0].name);
	EXPECT_EQ(1u, _scene.regions.size());
	EXPECT_STREQ("START", _scene.executionContext().roomName());

	// Invisible objects and a second object of the same owner and name are left out; the
	// room list comes first.
	RoomSetupState setup = _setup;
	setup.roomObjects[0].visible = false;
	ObjectRecord twin = setup.roomObjects[1];
	twin.label = "twin";
	setup.activeObjects.push_back(twin);
	ObjectRecord other = setup.roomObjects[1];
	other.owner = "ELSEWHERE";
	setup.activeObjects.push_back(other);
	SceneState state;
	ASSERT_TRUE(SceneEntities::loadRoomSceneResources(setup, *_resources, state));
	ASSERT_EQ(_setup.roomObjects.size(), state.objects.size());
	EXPECT_EQ(setup.roomObjects[1].id, state.objects[0].id);
	EXPECT_NE("twin", state.objects[0].label);
	EXPECT_EQ("ELSEWHERE", state.objects.back().owner);

	// A missing palette fails.
	setup.palettePath = "GRAPHIC/PAL/NONE.PAL";
	EXPECT_FALSE(SceneEntities::loadRoomSceneResources(setup, *_resources, state));
}

TEST_F(RoomSceneTest, PopulationOfTheStartRoom) {
	populate();
	struct Expect {
		const char *name;
		int classId;
		int x, y;
		float z;
		int frame;
		bool animating;
	};
	// BOB stands with the bottom centre of its 40 x 100 frame (offsets -5, 2) on (100, 300) at
	// depth 40 - 2; the monster shows its first left walking frame (its left standing frame is
	// empty), scaled 0.91 for depth 18 and standing on (50, 300).
	const Expect expected[] = {
		{ "START_TOP", kEntityClassObject, 0, 0, 0.0f, 0, false },
		{ "KEY", kEntityClassObject, 100, 200, 50.0f, 0, false },
		{ "SIGN", kEntityClassObject, 200, 100, 10.0f, 0, false },
		{ "DOOR_REGION", kEntityClassRegion, 0, 400, 0.0f, -1, false },
		{ "CLOCK", kEntityClassTimer, 0, 0, 0.0f, -1, false },
		{ "FIRE", kEntityClassSceneAnimation, 10, 20, 29.0f, 0, true },
		{ "BOB", kEntityClassNpc, 85, 198, 38.0f, 0, true },
		{ "BOB_MONSTER", kEntityClassMonster, 41, 273, 18.0f, 15, false },
	};
	for (const Expect &x : expected) {
		const Entity *e = entity(x.name);
		ASSERT_TRUE(e) << x.name;
		EXPECT_EQ(x.classId, e->getClassId()) << x.name;
		EXPECT_EQ(x.x, e->getX()) << x.name;
		EXPECT_EQ(x.y, e->getY()) << x.name;
		EXPECT_FLOAT_EQ(x.z, e->getZ()) << x.name;
		EXPECT_EQ(x.frame, e->getCurrentFrame()) << x.name;
		EXPECT_EQ(x.animating, e->isAnimationEnabled()) << x.name;
	}

	// The background object of the sample town is not visible: the room shows no entity for it.
	EXPECT_EQ(nullptr, entity("START_BG"));
	const Entity *bob = entity("BOB");
	EXPECT_EQ(0, bob->getFirstFrame());
	EXPECT_EQ((int)RoomSceneGame::kNpcFrames - 1, bob->getLastFrame());
	EXPECT_EQ(10, bob->getAnimationRate());
	EXPECT_FLOAT_EQ(5.0f, bob->getZExtent());
	EXPECT_EQ(Common::Rect(80, 200, 120, 300), bob->getFrameRect());
	const Entity *beast = entity("BOB_MONSTER");
	EXPECT_EQ(18, beast->getBoundsWidth());
	EXPECT_EQ(27, beast->getBoundsHeight());
	const Entity *region = entity("DOOR_REGION");
	EXPECT_EQ(Common::Rect(0, 400, 100, 480), region->getFrameRect());
	EXPECT_FLOAT_EQ(50.0f, region->getZExtent());
	EXPECT_TRUE(region->hitTest(Common::Point(50, 450)));
	const Entity *clock = entity("CLOCK");
	EXPECT_EQ(_setup.roomTimers[0].enabled, clock->isTimerEnabled());
	// Draw order: farther first.
	for (uint32 i = 1; i < _manager->getSceneEntities().size(); i++)
		EXPECT_GE(_manager->getSceneEntities()[i - 1]->getZ(), _manager->getSceneEntities()[i]->getZ()) << order().c_str();
}

TEST_F(RoomSceneTest, ObjectEntitiesBySpriteAndInteraction) {
	ObjectRecord base;
	base.baseOwner = base.owner = "START";
	base.baseX = base.x = 10;
	base.baseY = base.y = 20;
	base.right = 29;
	base.bottom = 39;
	base.z = 7;
	base.depthExtent = 2;
	base.visible = base.runtimeVisible = true;

	struct Case {
		const char *what;
		const char *sprite;
		const char *alt;
		const char *owner;
		int x;
		int right;
		const char *ident;
		bool operatable;
		const char *type; // "bitmap", "hotspot" or "" for none
		int classId;
		int width;
	};
	const Case cases[] = {
		{ "a lower-case .bm sprite is a picture", "GRAPHIC/OBJ/key.bm", "", "START", 10, 29, "", false, "bitmap", 0, 21 },
		{ "an .ABM sprite makes a hotspot", "GRAPHIC/ANIM/FIRE.ABM", "", "START", 10, 29, "", false, "hotspot", 22, 20 },
		{ "no bounds and no picture: nothing", "GRAPHIC/ANIM/FIRE.ABM", "", "START", 10, 10, "", false, "", 0, 0 },
		{ "a missing picture has no hotspot fallback", "GRAPHIC/OBJ/NONE.BM", "", "START", 10, 29, "", false, "", 0, 0 },
		{ "a hotspot with an inspect text is interactive", "", "", "START", 10, 29, "KEY_IDENT", false, "hotspot", 21, 20 },
		{ "an operatable hotspot is interactive", "", "", "START", 10, 29, "", true, "hotspot", 21, 20 },
		{ "a pickup hotspot is interactive", "", "GRAPHIC/OBJ/KEY.BM", "START", 10, 29, "", false, "hotspot", 21, 20 },
		{ "a hotspot without any interaction", "", "", "START", 10, 29, "", false, "hotspot", 22, 20 },
		{ "moved from home it shows the alternative", "GRAPHIC/OBJ/KEY.BM", RoomSceneGame::kKeyAltSprite, "START", 12, 29, "", false, "bitmap", 0, 9 },
		{ "in the inventory it shows the alternative", "GRAPHIC/OBJ/KEY.BM", RoomSceneGame::kKeyAltSprite, "INVENTORY", 10, 29, "", false, "bitmap", 0, 9 },
		{ "at home it shows its sprite", "GRAPHIC/OBJ/KEY.BM", RoomSceneGame::kKeyAltSprite, "START", 10, 29, "", false, "bitmap", 0, 21 },
		{ "a full-screen picture at home (0, 0) is a backdrop", SampleTown::kFullScreenSprite, "", "START", 10, 29, "", false, "bitmap", 3, 640 },
	};
	for (const Case &c : cases) {
		_manager->clearSceneEntities(false);
		ObjectRecord o = base;
		o.id = "THING";
		o.sprite = c.sprite;
		o.alt = c.alt;
		o.owner = c.owner;
		o.x = c.x;
		o.right = c.right;
		o.ident = c.ident;
		o.operatable = c.operatable;
		if (c.classId == kEntityClassBackdrop)
			o.baseX = o.baseY = 0;
		Testing::WarningLog log("Quorvaine:");
		scene().populateRoomObjects(Common::Array<ObjectRecord>{ o });
		const Entity *e = entity("THING");
		ASSERT_EQ(c.type[0] != 0, e != nullptr) << c.what;
		if (!e)
			continue;
		EXPECT_EQ(Common::String(c.type) == "bitmap", e->hasFrames()) << c.what;
		EXPECT_EQ(c.classId, e->getClassId()) << c.what;
		EXPECT_EQ(c.width, e->getBoundsWidth()) << c.what;
		EXPECT_FLOAT_EQ(2.0f, e->getZExtent()) << c.what;
		EXPECT_FLOAT_EQ(7.0f, e->getZ()) << c.what;
	}

	// Bounds follow the current position on the left and top only; regions need a positive size.
	EXPECT_EQ(Common::Rect(10, 20, 30, 40), SceneEntities::getSceneObjectBounds(base));
	RegionRecord r;
	r.left = 5;
	r.right = 5;
	r.bottom = 10;
	EXPECT_TRUE(SceneEntities::getSceneRegionBounds(r).isEmpty());
}

TEST_F(RoomSceneTest, CharacterPlacementAndCorpses) {
	NpcRecord bob = _setup.roomNpcs[0];
	bob.x = 300;
	bob.y = 400;
	bob.z = 20;
	Entity *e = scene().spawnSceneNpcEntityFromRecord(bob);
	ASSERT_TRUE(e);
	EXPECT_EQ(285, e->getX());
	EXPECT_EQ(298, e->getY());
	EXPECT_FLOAT_EQ(18.0f, e->getZ());
	EXPECT_EQ(kEntityHitOpaquePixel, e->getHitTestMode());
	EXPECT_TRUE(e->isLooping());

	// A dead character with a kept body shows its death frame, still and not clickable.
	scene().removeSceneEntityByName("BOB");
	NpcRecord corpse = bob;
	corpse.active = false;
	corpse.spawned = true;
	corpse.damageType = 2;
	corpse.runtimeState = 3;
	e = scene().spawnSceneNpcEntityFromRecord(corpse);
	ASSERT_TRUE(e);
	EXPECT_EQ(3, e->getCurrentFrame());
	EXPECT_EQ(3, e->getFirstFrame());
	EXPECT_EQ(3, e->getLastFrame());
	EXPECT_FALSE(e->isAnimationEnabled());
	EXPECT_FALSE(e->hitTest(Common::Point(300, 350)));

	// An invisible or removed character is not spawned; a 60-frame model loops 0..59.
	scene().removeSceneEntityByName("BOB");
	NpcRecord hidden = bob;
	hidden.visible = false;
	EXPECT_EQ(nullptr, scene().spawnSceneNpcEntityFromRecord(hidden));
	NpcRecord big = bob;
	big.model = "GRAPHIC/MON/BEAST.ABM";
	e = scene().spawnSceneNpcEntityFromRecord(big);
	ASSERT_TRUE(e);
	EXPECT_EQ(kRoomNpcAmbientLastFrame, e->getLastFrame());
	Testing::WarningLog log("Quorvaine:");
	NpcRecord broken = bob;
	broken.name = "BROKEN";
	broken.model = "GRAPHIC/NPC/NONE.ABM";
	EXPECT_EQ(nullptr, scene().spawnSceneNpcEntityFromRecord(broken));
	EXPECT_EQ(nullptr, entity("BROKEN"));
}

TEST_F(RoomSceneTest, MonsterFrames) {
	populate();
	Entity *beast = _manager->findSceneEntityByName("BOB_MONSTER");
	ASSERT_TRUE(beast);
	const MonsterRecord base = _setup.roomMonsters[0];
	struct Case {
		const char *what;
		bool visible, active;
		int hp, facing;
		bool spawned;
		int corpseFrame;
		int frame;
	};
	const Case cases[] = {
		{ "standing, facing right", true, true, 9, 2, false, -1, 44 },
		{ "standing, facing front", true, true, 9, 0, false, -1, 59 },
		{ "empty left standing frame: first left walking frame", true, true, 9, 1, false, -1, 15 },
		{ "dead with a corpse frame", true, false, 0, 2, true, 33, 33 },
		{ "corpse frame beyond the animation", true, false, 0, 2, true, 99, 59 },
		{ "dead without a corpse frame stands", true, false, 0, 3, true, -1, 40 },
		{ "alive with a corpse frame stands", true, true, 5, 3, true, 33, 40 },
	};
	for (const Case &c : cases) {
		MonsterRecord m = base;
		m.visible = c.visible;
		m.active = c.active;
		m.hp = c.hp;
		m.facing = c.facing;
		m.spawned = c.spawned;
		m.runtimeState = c.corpseFrame;
		Monster::applyAnimation(*beast, m);
		EXPECT_EQ(c.frame, beast->getCurrentFrame()) << c.what;
		EXPECT_EQ(c.frame, beast->getFirstFrame()) << c.what;
		EXPECT_FALSE(beast->isAnimationEnabled()) << c.what;
	}
	MonsterRecord gone = base;
	gone.visible = false;
	Monster::applyAnimation(*beast, gone);
	EXPECT_FALSE(beast->isVisible());
}

TEST_F(RoomSceneTest, ReconciliationAfterScriptChanges) {
	populate();
	ASSERT_TRUE(entity("FIRE"));
	typedef bool (*Change)(Script &);
	struct Case {
		const char *what;
		Change change;
		const char *rebuilt; // names whose entity is new
		const char *removed; // names without an entity afterwards
	};
	const Case cases[] = {
		{ "nothing changed", [](Script &) { return true; }, "", "" },
		{ "a label change rebuilds the object",
		  [](Script &s) { s.findRuntimeObject("START", "KEY")->label = "Shiny_Key"; return true; }, "KEY", "" },
		{ "a tooltip change keeps it",
		  [](Script &s) { s.findRuntimeObject("START", "KEY")->tooltip = "OTHER_TIP"; return true; }, "", "" },
		{ "a moved object is rebuilt with its alternative sprite",
		  [](Script &s) { s.findRuntimeObject("START", "KEY")->x = 130; return true; }, "KEY", "" },
		{ "a hidden object goes", [](Script &s) { return s.setRuntimeObjectVisible("START", "SIGN", false); }, "", "SIGN" },
		{ "a disabled region goes", [](Script &s) { return s.setRuntimeRegionEnabled("DOOR_REGION", false); }, "", "DOOR_REGION" },
		{ "a changed timer is rebuilt", [](Script &s) { return s.setRuntimeTimerEnabled("CLOCK", false); }, "CLOCK", "" },
		{ "monster hit points alone keep it", [](Script &s) { s.findRuntimeMonster("BOB_MONSTER")->hp = 1; return true; }, "", "" },
		{ "a monster's corpse frame rebuilds it",
		  [](Script &s) { s.findRuntimeMonster("BOB_MONSTER")->runtimeState = 7; return true; }, "BOB_MONSTER", "" },
		{ "a hidden monster goes", [](Script &s) { s.findRuntimeMonster("BOB_MONSTER")->visible = false; return true; }, "", "BOB_MONSTER" },
		{ "a queued death keeps the character", [](Script &s) { return s.queueRuntimeNpcDeathOrMonsterfy("BOB", 2); }, "", "" },
		{ "a character's rate change rebuilds it", [](Script &s) { s.findRuntimeNpc("BOB")->frameDelay = 4; return true; }, "BOB", "" },
		{ "an animation's rate change rebuilds it", [](Script &s) { s.findRuntimeAnim("FIRE")->rate = 3; return true; }, "FIRE", "" },
		{ "a stopped animation keeps its entity", [](Script &s) { return s.syncRuntimeAnimState("FIRE", false, true, 2); }, "", "" },
		{ "a hidden animation goes", [](Script &s) { return s.syncRuntimeAnimState("FIRE", false, false, -1); }, "", "FIRE" },
	};
	for (const Case &c : cases) {
		_script.resetRuntimeState();
		_manager->clearSceneEntities(false);
		ASSERT_TRUE(_script.materializeRoomState("START_DOOR", "", _setup, *_resources));
		ASSERT_TRUE(SceneEntities::loadRoomSceneResources(_setup, *_resources, _scene));
		populate();
		const Common::Array<Live> before = snapshot();
		// Mark the live entities: a rebuilt one is fresh and carries no mark. (Its address may
		// well be the old one's, since the allocator can reuse freed memory.)
		const float kMark = 12345.5f;
		for (const Live &live : before)
			const_cast<Entity *>(live.entity)->setZExtent(kMark);
		ASSERT_TRUE(c.change(_script)) << c.what;
		ASSERT_TRUE(reconcile()) << c.what;

		const Common::String rebuilt = c.rebuilt, removed = c.removed;
		for (const Live &live : before) {
			const Common::String &name = live.name;
			const Entity *old = live.entity;
			const Entity *now = entity(name.c_str());
			if (name == removed) {
				EXPECT_EQ(nullptr, now) << c.what << ": " << name.c_str();
			} else if (name == rebuilt) {
				ASSERT_TRUE(now) << c.what << ": " << name.c_str();
				EXPECT_NE(kMark, now->getZExtent()) << c.what << ": " << name.c_str() << " was kept, not rebuilt";
			} else {
				EXPECT_EQ(old, now) << c.what << ": " << name.c_str();
			}
		}
		EXPECT_EQ(before.size() - (removed.empty() ? 0 : 1), _manager->getSceneEntities().size()) << c.what;
	}
}

TEST_F(RoomSceneTest, ReconciledDetailsAndFailures) {
	populate();
	// A moved object shows its alternative picture.
	_script.findRuntimeObject("START", "KEY")->x = 130;
	ASSERT_TRUE(reconcile());
	EXPECT_EQ(RoomSceneGame::kKeyAltSprite, entity("KEY")->getResourcePath());

	// A stopped animation that starts again jumps to its remembered frame first.
	ASSERT_TRUE(_script.syncRuntimeAnimState("FIRE", false, true, 5));
	ASSERT_TRUE(reconcile());
	const Entity *fire = entity("FIRE");
	EXPECT_FALSE(fire->isAnimationEnabled());
	ASSERT_TRUE(_script.syncRuntimeAnimState("FIRE", true, true, 5));
	ASSERT_TRUE(reconcile());
	EXPECT_EQ(fire, entity("FIRE"));
	EXPECT_TRUE(fire->isAnimationEnabled());
	EXPECT_EQ(5, fire->getCurrentFrame());

	// An animation that becomes shown again starts from frame 0, whatever was remembered.
	ASSERT_TRUE(_script.syncRuntimeAnimState("FIRE", false, false, 6));
	ASSERT_TRUE(reconcile());
	EXPECT_EQ(nullptr, entity("FIRE"));
	ASSERT_TRUE(_script.syncRuntimeAnimState("FIRE", true, true, 6));
	ASSERT_TRUE(reconcile());
	ASSERT_TRUE(entity("FIRE"));
	EXPECT_EQ(0, entity("FIRE")->getCurrentFrame());
	EXPECT_EQ(0, _setup.roomAnims[0].resumeFrame);

	// A timer entity of another room is not the room's business.
	Entity *global = _manager->spawnSceneTimerEntity("ELSEWHERE_T", 9, 0, true, false, true);
	ASSERT_TRUE(reconcile());
	EXPECT_EQ(global, entity("ELSEWHERE_T"));

	// A character that must be rebuilt but cannot be spawned stops reconciliation.
	NpcRecord *bob = _script.findRuntimeNpc("BOB");
	bob->model = "GRAPHIC/NPC/NONE.ABM";
	Testing::WarningLog log("Quorvaine:");
	EXPECT_FALSE(reconcile());
	EXPECT_EQ(nullptr, entity("BOB"));
	EXPECT_TRUE(entity("BOB_MONSTER")); // monsters come after and were not reached
}

TEST_F(RoomSceneTest, RetainedDeadBodyKeepsItsEntity) {
	populate();
	const Entity *bob = entity("BOB");
	ASSERT_TRUE(bob);
	// The body stays in the room: inactive, with a death type and frame, turning into nothing.
	NpcRecord &old = _setup.roomNpcs[0];
	old.active = false;
	old.monsterfyTarget.clear();
	old.damageType = 2;
	old.runtimeState = 4;
	ASSERT_TRUE(isRetainedCurrentRoomNpcDeathRecord(old));
	RoomSetupState fresh = _setup;
	fresh.roomNpcs.clear();
	SceneState freshScene;
	ASSERT_TRUE(SceneEntities::loadRoomSceneResources(fresh, *_resources, freshScene));
	ASSERT_TRUE(scene().reconcileSceneEntitiesInPlace(_scene, fresh, freshScene));
	EXPECT_EQ(bob, entity("BOB"));

	// A character that simply left the room loses its entity.
	old.active = true;
	ASSERT_TRUE(scene().reconcileSceneEntitiesInPlace(_scene, fresh, freshScene));
	EXPECT_EQ(nullptr, entity("BOB"));
}

TEST_F(RoomSceneTest, RuntimeStateIsWrittenBack) {
	populate();
	Entity *fire = _manager->findSceneEntityByName("FIRE");
	ASSERT_TRUE(fire);
	fire->setCurrentFrame(6, false);
	fire->setAnimationEnabled(false);
	Entity *clock = _manager->findSceneEntityByName("CLOCK");
	ASSERT_TRUE(clock);
	clock->configureTimerCountdown(30, 12, true, true, false);
	_setup.roomMonsters[0].hp = 2;

	// The room's regions that the scene no longer lists are switched off.
	scene().syncCurrentRoomRuntimeState(Common::Array<RegionRecord>());
	EXPECT_FALSE(_script.findRuntimeRegion("DOOR_REGION")->enabled);
	const AnimRecord *anim = _script.findRuntimeAnim("FIRE");
	EXPECT_EQ(6, anim->resumeFrame);
	EXPECT_FALSE(anim->animating);
	EXPECT_TRUE(anim->shown);
	EXPECT_EQ(2, _script.findRuntimeMonster("BOB_MONSTER")->hp);
	const TimerRecord *timer = _script.findRuntimeTimerRecord("CLOCK");
	EXPECT_EQ(12, timer->current);
	EXPECT_TRUE(timer->enabled);
	EXPECT_TRUE(timer->loop);
	EXPECT_EQ(_setup.roomTimers[0].initial, timer->initial); // the start value stays the record's own

	scene().syncCurrentRoomRuntimeState(_scene.regions);
	EXPECT_TRUE(_script.findRuntimeRegion("DOOR_REGION")->enabled);
	EXPECT_TRUE(scene().isTimerMaterializedInCurrentRoom("clock"));
	EXPECT_FALSE(scene().isTimerMaterializedInCurrentRoom("OTHER"));
}

// A room may list very many records; each frame's sync back into the script and the lookups
// of entities by name (hover, blocking, combat) walk each table once, not once per record.
TEST_F(RoomSceneTest, ManyRecordsCostLinearWork) {
	populate();
	const uint32 kMany = 3000;
	for (uint32 i = 0; i < kMany; i++) {
		const Common::String name = Common::String::format("MANY%u", i);
		AnimRecord a;
		a.name = name;
		a.room = _setup.roomName;
		a.shown = true;
		a.animating = true;
		a.resumeFrame = 99;
		_script.runtimeAnims.push_back(a);
		_setup.roomAnims.push_back(a);
		RegionRecord r;
		r.name = name + "_R";
		r.room = _setup.roomName;
		_script.runtimeRegions.push_back(r);
		MonsterRecord m;
		m.name = name + "_M";
		m.room = _setup.roomName;
		m.baseIndex = -1;
		_script.runtimeMonsters.push_back(m);
		m.hp = (int32)i + 1;
		_setup.roomMonsters.push_back(m);
		_manager->spawnSceneTimerEntity(name, 9, (int)i, false, false, false);
	}
	Common::Array<RegionRecord> shown = _scene.regions;
	shown.push_back(_script.runtimeRegions.back());

	const uint64 scriptBefore = _script.nameSearchSteps();
	const uint64 entitiesBefore = _manager->listSteps();
	scene().syncCurrentRoomRuntimeState(shown);
	EXPECT_LE(_script.nameSearchSteps() - scriptBefore, 10u * kMany);
	const AnimRecord *last = _script.findRuntimeAnim(Common::String::format("many%u", kMany - 1));
	ASSERT_TRUE(last);
	EXPECT_EQ(entity(last->name.c_str())->getCurrentFrame(), last->resumeFrame);
	EXPECT_FALSE(last->animating);
	EXPECT_TRUE(_script.findRuntimeRegion(shown.back().name)->enabled);
	EXPECT_FALSE(_script.findRuntimeRegion("MANY0_R")->enabled);
	EXPECT_EQ((int32)kMany, _script.findRuntimeMonster(Common::String::format("MANY%u_M", kMany - 1))->hp);

	// Every record's entity found by name, as the hover test does on each move of the pointer.
	for (uint32 i = 0; i < kMany; i++)
		ASSERT_EQ(Common::String::format("MANY%u", i), entity(Common::String::format("many%u", i).c_str())->getName());
	EXPECT_LE(_manager->listSteps() - entitiesBefore, 4u * _manager->getSceneEntities().size());

	// The first of a name, as the list changes under the lookups.
	Entity *twin = _manager->spawnSceneTimerEntity("MANY7", 9, 0, false, false, false);
	const int first = _manager->findSceneEntityDrawIndexByName("MANY7");
	ASSERT_GE(first, 0);
	EXPECT_EQ(_manager->getSceneEntities()[first].get(), entity("MANY7"));
	EXPECT_NE(twin, entity("MANY7")) << "listed later at the same depth";
	_manager->destroySceneEntityByName("MANY7");
	EXPECT_EQ(twin, entity("MANY7"));
	_manager->destroySceneEntityByName("MANY7");
	EXPECT_EQ(nullptr, entity("MANY7"));
	EXPECT_TRUE(entity("MANY8"));
}

TEST_F(RoomSceneTest, GlobalTimersFollowTheScript) {
	populate();
	TimerRecord away;
	away.name = "AWAY";
	away.room = "CLOSET";
	away.initial = 20;
	away.global = true;
	_script.runtimeTimers.push_back(away);
	TimerRecord lost = away;
	lost.name = "LOST";
	_script.runtimeTimers.push_back(lost);
	_script.findRuntimeTimer("CLOCK")->global = true;
	Entity *awayEntity = _manager->spawnSceneTimerEntity("AWAY", 20, 0, false, false, true);
	Entity *clock = _manager->findSceneEntityByName("CLOCK");
	const bool clockEnabled = clock->isTimerEnabled();

	// The script enabled both global timers; the room's own is left to reconciliation.
	_script.findRuntimeTimer("AWAY")->enabled = true;
	_script.findRuntimeTimer("AWAY")->current = 7;
	_script.findRuntimeTimer("CLOCK")->enabled = !clockEnabled;
	TimerRecord lostChange = lost;
	lostChange.current = 3;
	Common::Array<TimerRecord> changes{ *_script.findRuntimeTimerRecord("AWAY"), *_script.findRuntimeTimerRecord("CLOCK"), lostChange };
	scene().syncGlobalTimerEntities(changes, false);
	EXPECT_TRUE(awayEntity->isTimerEnabled());
	EXPECT_EQ(7, awayEntity->getTimerCurrentValue());
	EXPECT_EQ(clockEnabled, clock->isTimerEnabled());
	// Without a live entity only the script's record changes.
	EXPECT_EQ(3, _script.findRuntimeTimerRecord("LOST")->current);
	EXPECT_EQ(nullptr, entity("LOST"));

	// A difference in the current value alone leaves the entity counting.
	_script.findRuntimeTimer("AWAY")->current = 1;
	scene().syncGlobalTimerEntities(changes, false);
	EXPECT_EQ(7, awayEntity->getTimerCurrentValue());

	// With force the room's own global timer follows too.
	scene().syncGlobalTimerEntities(changes, true);
	EXPECT_EQ(!clockEnabled, clock->isTimerEnabled());
}

} // namespace
