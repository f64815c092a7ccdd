// The run-time state: reset, lookups, mutators that report real changes, player stats, texts.

#include <gtest/gtest.h>

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/town_script_builder.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/save_game.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using QuorvaineFixtures::TownScriptBuilder;

namespace {

// Fills the base fields only and leaves owner, x, y and z to be derived by the reset. The three
// coordinates differ so that a mixed-up axis would show.
ObjectRecord object(const char *owner, const char *id, bool visible, const char *alt = "", const char *label = "",
                    const char *tooltip = "", const char *ident = "") {
	ObjectRecord o;
	o.baseOwner = owner;
	o.id = id;
	o.sprite = "GRAPHIC/OBJ/X.BM";
	o.alt = alt;
	o.visible = visible;
	o.label = label;
	o.tooltip = tooltip;
	o.ident = ident;
	o.baseX = 5;
	o.baseY = 6;
	o.baseZ = 7;
	return o;
}

class StateTest : public Testing::HostFixture {
protected:
	// Writes a town script and loads it, so the tests see records that have been through the file
	// format and the first filling of the run-time tables. The order of the add calls matters:
	// tests address HALL's KEY as object 0 and POOLSTICK as object 2.
	void SetUp() override {
		HostFixture::SetUp();
		TownScriptBuilder b;
		b.add(object("HALL", "KEY", true, "GRAPHIC/OBJ/KEY_ALT.BM", "", "KEY_TIP", "KEY_IDENT"));
		b.add(object("CELLAR", "KEY", true)); // same id in another room
		b.add(object("HALL", "POOLSTICK", true));
		b.add(object("HALL", "TAG", true, "", "NULL_ID", "KEY_TIP"));
		b.add(object("HALL", "Red_Lamp", true));
		b.add(object("HALL", "NULL_ID", true));
		// Only INV_STAT1 and INV_STAT3 exist here, so hit points that call for INV_STAT2 or
		// INV_STAT4 find no status object. INV_STAT3 is there twice, and only the second has a
		// label, which tells the two apart.
		b.add(object("STATUS", "INV_STAT1", false));
		b.add(object("STATUS", "INV_STAT3", false));
		b.add(object("STATUS", "INV_STAT3", false, "", "Second_Status"));
		TextRecord tip;
		tip.name = "KEY_TIP";
		tip.textbox = "BOX2";
		tip.text = "A small key";
		b.add(tip);
		TextRecord ident;
		ident.name = "KEY_IDENT";
		ident.textbox = "BOX1";
		ident.text = "Rusty";
		b.add(ident);
		FlagRecord day;
		day.name = "DAY_5";
		day.value = true;
		b.add(day);
		NpcRecord bob;
		bob.room = "HALL";
		bob.model = "GRAPHIC/NPC/BOB.ABM";
		bob.name = "BOB";
		bob.active = true;
		b.add(bob);
		// EVE differs from BOB only in her name and in having a monster to turn into, so the two
		// cover both outcomes of a death.
		NpcRecord eve = bob;
		eve.name = "EVE";
		eve.monsterfyTarget = "WOLF";
		b.add(eve);
		MonsterRecord wolf;
		wolf.room = "HALL";
		wolf.name = "WOLF";
		wolf.model = "GRAPHIC/MON/WOLF.ABM";
		wolf.maxHp = 9;
		wolf.facing = 2;
		wolf.damageType = 4;
		b.add(wolf);
		TimerRecord clock;
		clock.initial = 40;
		clock.name = "CLOCK";
		clock.room = "HALL";
		clock.action = "TICK";
		b.add(clock);
		const Common::Array<byte> bytes = b.build();
		ASSERT_TRUE(host().writeGameFile("QUORVAN.SCR", bytes.data(), bytes.size()));
		_resources.reset(new ResourceManager());
		ASSERT_TRUE(_script.load(*_resources));
	}
	// Reverses SetUp: the resource manager goes before the host fixture under which it was
	// created.
	void TearDown() override {
		_resources.reset();
		HostFixture::TearDown();
	}

	Common::ScopedPtr<ResourceManager> _resources;
	Script _script;
};

TEST_F(StateTest, ResetCopiesAndDerivesRuntimeValues) {
	ASSERT_EQ(9u, _script.runtimeObjects.size());
	const ObjectRecord &key = _script.runtimeObjects[0];
	EXPECT_EQ(5, key.x);
	EXPECT_EQ(7, key.z);
	EXPECT_EQ("HALL", key.owner);
	// KEY has an inspect text, so it starts as not yet identified. POOLSTICK has none and starts
	// with identShown set.
	EXPECT_FALSE(key.identShown);
	EXPECT_TRUE(_script.runtimeObjects[2].identShown);
	// The file gives maxHp only; the current hit points are derived from it.
	EXPECT_EQ(9, _script.runtimeMonsters[0].hp);
	EXPECT_EQ(2, _script.runtimeMonsters[0].facing);
	EXPECT_EQ(4, _script.runtimeMonsters[0].damageType);

	// Every value changed from here to the reset differs from its starting value, so a field that
	// the reset skipped would fail its check below.
	_script.runtimeObjects[0].owner = Script::kInventoryOwnerName;
	_script.runtimeMonsters[0].hp = 0;
	_script.runtimeTimers[0].current = 3;
	_script.setRuntimeFlagValue("ADDED", true);
	_script.setPlayerCurrentHitPoints(4);
	_script.setPlayerCombatResourceCount(2, 9);
	_script.pushDeferredLiveNpcDeathTransitions();
	_script.resetRuntimeState();
	EXPECT_EQ("HALL", _script.runtimeObjects[0].owner);
	EXPECT_EQ(9, _script.runtimeMonsters[0].hp);
	EXPECT_EQ(40, _script.runtimeTimers[0].current);
	EXPECT_EQ(nullptr, _script.findRuntimeFlag("ADDED"));
	EXPECT_EQ(30, _script.getPlayerCurrentHitPoints());
	EXPECT_EQ(0, _script.nails);
	EXPECT_EQ(1, _script.deferredLiveNpcDeathDepth) << "the deferral span outlives a reset";
}

TEST_F(StateTest, FlagsAndObjects) {
	EXPECT_FALSE(_script.getFlagValue("UNKNOWN"));
	EXPECT_EQ(nullptr, _script.findRuntimeFlag("UNKNOWN")) << "a read never adds a flag";
	// The flag reads false before and after this call, but a record is added, so the result is
	// true. The next call finds that record in spite of the lower case and has nothing to change.
	EXPECT_TRUE(_script.setRuntimeFlagValue("UNKNOWN", false)) << "adding counts as a change";
	EXPECT_FALSE(_script.setRuntimeFlagValue("unknown", false));
	EXPECT_TRUE(_script.getFlagValue("day_5"));

	// Lookup by owner: the current owner or the room it started in; otherwise the first.
	EXPECT_EQ("HALL", _script.findRuntimeObject("", "key")->baseOwner);
	EXPECT_EQ("CELLAR", _script.findRuntimeObject("cellar", "KEY")->baseOwner);
	// No KEY belongs to ATTIC, so the owner is ignored and the first KEY in the table is returned.
	EXPECT_EQ("HALL", _script.findRuntimeObject("ATTIC", "KEY")->baseOwner);
	EXPECT_EQ(nullptr, _script.findRuntimeObject("HALL", ""));
	// Without an owner the first KEY is taken, which is HALL's. CELLAR's stays where it is.
	EXPECT_TRUE(_script.addRuntimeObjectToInventory("KEY"));
	EXPECT_FALSE(_script.addRuntimeObjectToInventory("KEY")) << "already held with every flag set";
	EXPECT_EQ("HALL", _script.findRuntimeObject("HALL", "KEY")->baseOwner) << "found by its starting room";
	EXPECT_TRUE(_script.isObjectInInventory("key"));
	EXPECT_FALSE(_script.addRuntimeObjectToInventory("NOTHING"));

	// The object starts visible, so only the second call, which hides it, reports a change.
	EXPECT_FALSE(_script.setRuntimeObjectVisible("CELLAR", "KEY", true));
	EXPECT_TRUE(_script.setRuntimeObjectVisible("CELLAR", "KEY", false));
	EXPECT_FALSE(_script.findRuntimeObject("CELLAR", "KEY")->runtimeVisible);

	// Puts the first KEY back in HALL. The second call finds it already equal to its base record
	// and reports no change.
	EXPECT_TRUE(_script.resetRuntimeObjectToInitialState("KEY"));
	EXPECT_EQ("HALL", _script.findRuntimeObject("", "KEY")->owner);
	EXPECT_FALSE(_script.resetRuntimeObjectToInitialState("KEY"));
	ObjectRecord extra = object("HALL", "RESTORED_ONLY", true);
	_script.runtimeObjects.push_back(extra);
	EXPECT_FALSE(_script.resetRuntimeObjectToInitialState("RESTORED_ONLY")) << "no base object";

	// This is a copy, so setting x on it leaves the table alone until syncRuntimeObjectRecord
	// writes it back. Syncing an identical copy reports no change.
	ObjectRecord moved = *_script.findRuntimeObject("", "POOLSTICK");
	EXPECT_FALSE(_script.syncRuntimeObjectRecord(moved));
	moved.x = 99;
	EXPECT_TRUE(_script.syncRuntimeObjectRecord(moved));
	EXPECT_EQ(99, _script.findRuntimeObject("", "POOLSTICK")->x);
}

TEST_F(StateTest, PlayerStatsClampAndReportChanges) {
	// One row sets a starting value, makes one call and checks both the reported change and the
	// value left. The loadout matters only to the ammo rows and the ceiling only to the "ammo+"
	// rows.
	struct Case {
		const char *what;
		int loadout;
		int start;
		int arg;
		int ceiling;
		bool changed;
		int after;
	};
	// "hp" sets, "hp+" adjusts; "ammo" sets a counter, "ammo+" adjusts it to a ceiling.
	const Case cases[] = {
		{ "hp", 0, 30, 45, 0, false, 30 },
		{ "hp", 0, 10, 45, 0, true, 30 },
		{ "hp+", 0, 30, -50, 0, true, 0 },
		{ "hp+", 0, 0, -5, 0, false, 0 },
		{ "hp+", 0, 29, INT32_MAX, 0, true, 30 },
		{ "ammo", 2, 0, 99, 0, true, 16 },
		{ "ammo", 5, 0, 7, 0, true, 6 },
		{ "ammo", 1, 0, 5, 0, false, 0 },
		{ "ammo+", 2, 14, 5, 15, true, 15 },
		{ "ammo+", 2, 16, 1, 15, true, 15 },
		{ "ammo+", 14, 3, -9, 15, true, 0 },
		{ "ammo+", 3, 3, 2, 0, false, 3 },
	};
	// The rows worth tracing: 29 plus INT32_MAX must end at 30, so the sum may not wrap before it
	// is clamped. Setting 99 stops at 16 for loadout 2, and setting 7 stops at 6 for loadout 5, so
	// each counter has its own limit. Adding 1 to 16 under a ceiling of 15 lowers the counter to
	// 15 and counts as a change. With a ceiling of 0 the counter keeps its 3 instead of being cut
	// to 0.
	for (const Case &c : cases) {
		_script.resetRuntimeState();
		bool changed;
		int after;
		if (!strncmp(c.what, "hp", 2)) {
			// Written straight to the field, so the setter's clamping and change report play no
			// part in the starting value.
			_script.playerHitPoints = c.start;
			// In "hp" the character at index 2 is the terminating zero, so the test for '+' stays
			// inside the string. The same holds for index 4 of "ammo".
			changed = c.what[2] == '+' ? _script.adjustPlayerCurrentHitPoints(c.arg) : _script.setPlayerCurrentHitPoints(c.arg);
			after = _script.getPlayerCurrentHitPoints();
		} else {
			// The pointer is tested because a loadout need not have a counter. The row for loadout
			// 1 starts at 0 and reads 0 with or without this store.
			if (int32 *p = _script.getPlayerCombatResourceCountPtr(c.loadout))
				*p = c.start;
			changed = c.what[4] == '+' ? _script.adjustPlayerCombatResourceCount(c.loadout, c.arg, c.ceiling, "TEST")
			                           : _script.setPlayerCombatResourceCount(c.loadout, c.arg);
			after = _script.getPlayerCombatResourceCount(c.loadout);
		}
		EXPECT_EQ(c.changed, changed) << c.what << " " << c.start << " " << c.arg;
		EXPECT_EQ(c.after, after) << c.what << " " << c.start << " " << c.arg;
	}

	_script.resetRuntimeState();
	EXPECT_TRUE(_script.consumePlayerCombatResourceUnit(1)) << "a cleaver needs no ammunition";
	// The reset left this counter at 0, so there is no unit to take. With 6 rounds the same call
	// succeeds and leaves 5.
	EXPECT_FALSE(_script.consumePlayerCombatResourceUnit(5));
	_script.bullets38 = 6;
	EXPECT_TRUE(_script.consumePlayerCombatResourceUnit(5));
	EXPECT_EQ(5, _script.bullets38);

	// 25 is clamped to 20. The validation below clamps in the same way and then asks whether
	// POOLSTICK is held: if not, the answer is 0, otherwise 20.
	EXPECT_TRUE(_script.setPlayerCombatLoadout(25));
	EXPECT_EQ(20, _script.getPlayerCombatLoadout());
	EXPECT_EQ(0, _script.validatePlayerCombatLoadoutAgainstInventory(_script.runtimeObjects, 25, "test")) << "POOLSTICK not held";
	EXPECT_EQ(0, _script.validatePlayerCombatLoadoutAgainstInventory(_script.runtimeObjects, 0, nullptr));
	_script.addRuntimeObjectToInventory("POOLSTICK");
	EXPECT_EQ(20, _script.validatePlayerCombatLoadoutAgainstInventory(_script.runtimeObjects, 25, "test"));
	EXPECT_TRUE(_script.setPlayerControlPaused(true));
	EXPECT_FALSE(_script.setPlayerControlPaused(true));
}

TEST_F(StateTest, VisibleInventoryEndsWithTheHealthStatus) {
	struct Case {
		int hitPoints;
		const char *statusLabel; // label of the status entry, "-" for none
	};
	// The values sit at the edges of the status bands: 7 asks for INV_STAT4 and 22 for INV_STAT2,
	// neither of which the town has, while 8 and 14 give INV_STAT3 and 23 gives a status object
	// with an empty label. That is why "-", not "", stands for no entry.
	const Case cases[] = { { 7, "-" }, { 8, "Second_Status" }, { 14, "Second_Status" }, { 22, "-" }, { 23, "" } };
	_script.addRuntimeObjectToInventory("POOLSTICK");
	for (const Case &c : cases) {
		_script.playerHitPoints = c.hitPoints;
		Common::Array<ObjectRecord> list;
		_script.getVisibleInventoryObjects(list);
		const bool hasStatus = strcmp(c.statusLabel, "-") != 0;
		// Has to stop the test on a mismatch, since list[1] is read below.
		ASSERT_EQ(hasStatus ? 2u : 1u, list.size()) << c.hitPoints;
		EXPECT_EQ("POOLSTICK", list[0].id);
		if (hasStatus) {
			EXPECT_EQ(c.statusLabel, list[1].label) << "a later status object replaces an earlier one";
			// The entry in the list is a copy made to look held, visible and identified. The
			// object in the town belongs to STATUS and is hidden.
			EXPECT_EQ(Script::kInventoryOwnerName, list[1].owner);
			EXPECT_TRUE(list[1].visible && list[1].runtimeVisible && list[1].identShown);
		}
	}
	EXPECT_EQ("STATUS", _script.findRuntimeObject("", "INV_STAT1")->owner) << "the run-time record is not changed";
	EXPECT_STREQ("INV_STAT4", Script::healthStatusObjectId(7));
	EXPECT_STREQ("INV_STAT2", Script::healthStatusObjectId(22));
}

TEST_F(StateTest, CharacterDeathsAndMonsters) {
	EXPECT_TRUE(_script.queueRuntimeNpcDeathOrMonsterfy("BOB", 0));
	// A damage type of 0 is stored as 1, because a zero would look like no queued death. The
	// second call then finds a death already queued and returns false.
	EXPECT_EQ(1, _script.findRuntimeNpc("BOB")->damageType);
	EXPECT_FALSE(_script.queueRuntimeNpcDeathOrMonsterfy("BOB", 1));
	EXPECT_FALSE(_script.isNamedNpcDeathTypeClear("BOB"));
	EXPECT_TRUE(_script.findRuntimeNpc("BOB")->active) << "queueing changes nothing else";
	EXPECT_FALSE(_script.queueRuntimeNpcDeathOrMonsterfy("", 1));

	// Held frame without a monster: the character stays as a still frame.
	EXPECT_TRUE(_script.finalizeRuntimeNpcDeathOrMonsterfy("BOB", 2, true, 3, INT32_MAX));
	const NpcRecord *bob = _script.findRuntimeNpcRecord("BOB");
	EXPECT_FALSE(bob->active);
	EXPECT_TRUE(bob->visible);
	EXPECT_TRUE(bob->spawned);
	EXPECT_FALSE(bob->deathOrMonsterfy);
	EXPECT_EQ(3, bob->runtimeState);
	EXPECT_EQ(2, bob->damageType);

	// With a monster: the character is gone and the monster wakes at the given depth.
	_script.findRuntimeMonster("WOLF")->hp = 0;
	// WOLF's hit points were set to 0 just before, so the 9 checked below shows that waking
	// refills them from maxHp. The held frame 3 asked for here is not used when there is a
	// monster: EVE ends hidden with a runtimeState of -1.
	EXPECT_TRUE(_script.finalizeRuntimeNpcDeathOrMonsterfy("EVE", 4, true, 3, 55));
	const NpcRecord *eve = _script.findRuntimeNpcRecord("EVE");
	EXPECT_FALSE(eve->visible);
	EXPECT_TRUE(eve->deathOrMonsterfy);
	EXPECT_EQ(-1, eve->runtimeState);
	const MonsterRecord *wolf = _script.findRuntimeMonster("WOLF");
	EXPECT_TRUE(wolf->active && wolf->visible);
	EXPECT_EQ(55, wolf->z);
	EXPECT_EQ(9, wolf->hp);
	// The same damage type and depth again. EVE and WOLF already have all the resulting values, so
	// the call reports no change.
	EXPECT_FALSE(_script.finalizeRuntimeNpcDeathOrMonsterfy("EVE", 4, false, -1, 55)) << "nothing left to change";
	EXPECT_FALSE(_script.finalizeRuntimeNpcDeathOrMonsterfy("NOBODY", 4, false, -1, 55));

	// Monster identity: a base index decides when both have one; otherwise name and room.
	MonsterRecord query;
	// The lower-case name matches WOLF, but the room does not, and no base index is set yet, so
	// the first lookup finds nothing.
	query.name = "wolf";
	query.room = "CELLAR";
	EXPECT_EQ(nullptr, _script.findRuntimeMonster(query));
	query.baseIndex = 0;
	EXPECT_NE(nullptr, _script.findRuntimeMonster(query)) << "the index wins over the room";
	// Without an index, an empty room places no limit on the match and the name alone finds the
	// base record.
	query.room.clear();
	query.baseIndex = -1;
	EXPECT_NE(nullptr, _script.findBaseMonster(query));
}

// Timers are found by name every frame, so the table is indexed: the first record of a name
// (ignoring case) is found as the table grows, after the record found is renamed, after a
// save's table replaces the run-time one and after a reset.
TEST_F(StateTest, TimersAreFoundByNameAsTheTableChanges) {
	EXPECT_EQ(&_script.runtimeTimers[0], _script.findRuntimeTimer("clock"));
	// A failed lookup before the table grows: the miss must not be remembered once T5 has been
	// added.
	EXPECT_FALSE(_script.findRuntimeTimer("T5"));
	// Each name comes twice, and initial tells the two apart: T5 is stored with 5 and again with
	// 1005. CLOCK stays at index 0, so Tn first stands at index n + 1.
	for (int i = 0; i < 2000; i++) {
		TimerRecord t;
		t.name = Common::String::format("T%d", i % 1000); // each name twice
		t.initial = i;
		_script.runtimeTimers.push_back(t);
	}
	// Steps of 111 sample ten names from t0 to t999, in lower case to check that case is ignored.
	for (int i = 0; i < 1000; i += 111) {
		const TimerRecord *t = _script.findRuntimeTimerRecord(Common::String::format("t%d", i));
		ASSERT_TRUE(t) << i;
		EXPECT_EQ(i, t->initial) << "the first of the name";
	}
	// The name is changed in the record itself, with no call that could tell the index. A lookup
	// of T4 must notice that its remembered record no longer fits and go on to the second one,
	// stored with 1004.
	_script.runtimeTimers[5].name = "RENAMED"; // T4's first record
	ASSERT_TRUE(_script.findRuntimeTimer("T4"));
	EXPECT_EQ(1004, _script.findRuntimeTimer("T4")->initial);
	EXPECT_FALSE(_script.findRuntimeTimer(""));

	// A table of the same size with other names, as a loaded save gives.
	RuntimeSaveState saved = RuntimeSaveState::capture(_script);
	// Names are given out backwards: of the 2001 timers the first becomes S2000 and the last S0.
	// The size is unchanged, so it cannot reveal that the table was replaced, and S0 has to be
	// found at the very end.
	for (uint32 i = 0; i < saved.timers.size(); i++)
		saved.timers[i].name = Common::String::format("S%u", saved.timers.size() - 1 - i);
	saved.applyTo(_script);
	ASSERT_TRUE(_script.findRuntimeTimer("S0"));
	EXPECT_EQ(&_script.runtimeTimers.back(), _script.findRuntimeTimer("s0"));
	EXPECT_FALSE(_script.findRuntimeTimer("CLOCK"));
	// Brings back the town's own table with its single timer, so names from the save must no
	// longer be found.
	_script.resetRuntimeState();
	EXPECT_EQ(&_script.runtimeTimers[0], _script.findRuntimeTimer("CLOCK"));
	EXPECT_FALSE(_script.findRuntimeTimer("S0"));
}

TEST_F(StateTest, TimersTextsLabelsAndStoryDay) {
	// The pointer stays usable over the calls below because they change the record in place.
	TimerRecord *clock = _script.findRuntimeTimer("clock");
	clock->current = 3;
	EXPECT_TRUE(_script.setRuntimeTimerEnabled("CLOCK", true));
	EXPECT_EQ(40, clock->current) << "enabling restarts the count";
	EXPECT_FALSE(_script.setRuntimeTimerEnabled("CLOCK", true));
	clock->current = 3;
	// Disabling leaves the count where it stood; only a change to enabled sets it back to the
	// initial 40.
	EXPECT_TRUE(_script.setRuntimeTimerEnabled("CLOCK", false));
	EXPECT_EQ(3, clock->current);

	ResolvedText text;
	EXPECT_TRUE(_script.resolveTextRecord("key_tip", text));
	EXPECT_EQ("BOX2", text.textbox);
	// The failed lookup must also clear the text box left in the same variable by the lookup
	// before it.
	EXPECT_FALSE(_script.resolveTextRecord("NONE", text));
	EXPECT_TRUE(text.textbox.empty());
	// A value that names no text record is shown as it is, with underscores turned into spaces.
	EXPECT_EQ("Plain words", _script.resolveTextValue("Plain_words"));
	EXPECT_EQ("A small key", _script.resolveTextValue("KEY_TIP"));

	struct Case {
		const char *id;
		bool held;
		const char *label;
	};
	const Case cases[] = {
		{ "TAG", true, "" },               // NULL_ID: no label, even held with a tooltip
		{ "KEY", true, "A small key" },   // held: the tooltip text
		{ "KEY", false, "Rusty" },        // in the room: the inspect text
		{ "Red_Lamp", false, "Red Lamp" }, // otherwise the id
		{ "NULL_ID", false, "" },
	};
	for (const Case &c : cases) {
		// A copy, so that changing the owner of a held row does not move the object in the
		// script's table. HALL is named because the town has two objects called KEY.
		ObjectRecord o = *_script.findRuntimeObject("HALL", c.id);
		if (c.held)
			o.owner = Script::kInventoryOwnerName;
		EXPECT_EQ(c.label, _script.resolveObjectLabel(o)) << c.id;
	}

	// DAY_5 comes set from the town script. With DAY_2 set as well, the answer is 2, and with
	// neither it is 0.
	EXPECT_EQ(5, _script.getCurrentStoryDayIndex());
	_script.setRuntimeFlagValue("DAY_2", true);
	EXPECT_EQ(2, _script.getCurrentStoryDayIndex()) << "the first test that holds decides";
	_script.setRuntimeFlagValue("DAY_2", false);
	_script.setRuntimeFlagValue("DAY_5", false);
	EXPECT_EQ(0, _script.getCurrentStoryDayIndex());
}

} // namespace
