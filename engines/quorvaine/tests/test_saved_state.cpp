/*
 * Checks how a loaded town script and the run-time state kept on top of it are saved, reloaded and
 * dumped. Before each test `SetUp` writes a small generated town and loads it into `_script`; the
 * tests then change run-time records and call the save-state functions on them. Writing the town
 * again with another disc number plays the part of a disc change, after which `reloadTownWorld`
 * must take over the new town data and still keep the player's progress. Several tests reach
 * records by position, so the order in which `town` adds them matters.
 */
#include "testing/testing.h"

#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/serializer.h"

#include "fixtures/town_script_builder.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/save_game.h"
#include "quorvaine/script/script.h"

#include <gtest/gtest.h>

using namespace QuorvaineFixtures;
using namespace Quorvaine;

namespace {

ObjectRecord object(const char *owner, const char *id, const char *sprite) {
	ObjectRecord o;
	// Both owners start out equal; the tests move an object by changing `owner` alone.
	o.owner = o.baseOwner = owner;
	o.id = id;
	o.sprite = sprite;
	o.visible = true;
	return o;
}

MonsterRecord monster(const char *room, const char *name) {
	MonsterRecord m;
	m.room = room;
	m.name = name;
	m.model = "GRAPHIC/MON/WOLF.ABM";
	m.maxHp = 9;
	return m;
}

// A town; `disc` changes the key's sprite and tooltip the way another disc's copy of the town
// would.
Common::Array<byte> town(int disc) {
	TownScriptBuilder b;
	ObjectRecord key = object("HALL", "KEY", disc == 1 ? "GRAPHIC/OBJ/KEY.BM" : "GRAPHIC/OBJ/KEY2.BM");
	key.tooltip = disc == 1 ? "KEY_TIP" : "KEY_TIP2";
	b.add(key);
	b.add(object("HALL", "CHAINSAW", "GRAPHIC/OBJ/SAW.BM"));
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
	// The order gives the monsters positions 0 to 3. The two HALL wolves at 1 and 3 are alike in
	// room and name, so only their position can tell them apart.
	b.add(monster("HALL", "IMP"));
	b.add(monster("HALL", "WOLF"));
	b.add(monster("CELLAR", "WOLF"));
	b.add(monster("HALL", "WOLF"));
	TimerRecord clock;
	clock.initial = 40;
	clock.name = "CLOCK";
	clock.room = "HALL";
	clock.action = "TICK";
	clock.enabled = true;
	b.add(clock);
	return b.build();
}

class SavedStateTest : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		writeTown(1);
		_resources.reset(new ResourceManager());
		ASSERT_TRUE(_script.load(*_resources));
	}
	void TearDown() override {
		_resources.reset();
		HostFixture::TearDown();
	}
	// An ASSERT that fails in here leaves only this helper; the failure is recorded, but the
	// caller runs on.
	void writeTown(int disc) {
		const Common::Array<byte> bytes = town(disc);
		ASSERT_TRUE(host().writeGameFile("QUORVAN.SCR", bytes.data(), bytes.size()));
	}
	// The run-time section as the script writes it now.
	Common::Array<byte> section() {
		// The stream frees its buffer when it goes out of scope, so the bytes are copied into the
		// returned array first. The serializer gets no input stream, which makes it write.
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Common::Serializer s(nullptr, &out);
		EXPECT_TRUE(syncRuntimeSaveState(_script, s));
		return Common::Array<byte>(out.getData(), (uint32)out.size());
	}

	Common::ScopedPtr<ResourceManager> _resources;
	Script _script;
};

TEST_F(SavedStateTest, MonsterBaseIndicesAreDerivedAgain) {
	ASSERT_EQ(_script.monsters.size(), 4u);
	const int32 firstHallWolf = _script.monsters[1].baseIndex;
	const int32 lastHallWolf = _script.monsters[3].baseIndex;
	// With equal indices for the twin wolves, the case at position 3 could not tell a match by
	// position from a first match.
	ASSERT_NE(firstHallWolf, lastHallWolf);
	struct Case {
		const char *room;
		const char *name;
		int32 want;
	};
	const Case cases[] = {
		{ "CELLAR", "WOLF", _script.monsters[2].baseIndex }, // position 0: the IMP does not match
		{ "hall", "wolf", firstHallWolf },                   // position 1 matches, ignoring case
		{ "HALL", "GHOST", -1 },                             // no base partner at all
		{ "HALL", "WOLF", lastHallWolf },                    // position 3 wins over the first match
		{ "HALL", "IMP", _script.monsters[0].baseIndex },    // beyond the base table: first match
	};
	Common::Array<MonsterRecord> loaded;
	for (const Case &c : cases) {
		MonsterRecord m = monster(c.room, c.name);
		// 77 lies outside the four-record base table, so an index that is left as it was shows up
		// as a failure, also in the GHOST case, where -1 has to be written.
		m.baseIndex = 77;
		loaded.push_back(m);
	}
	rederiveMonsterBaseIndices(_script, loaded);
	for (uint i = 0; i < loaded.size(); ++i)
		EXPECT_EQ(loaded[i].baseIndex, cases[i].want) << cases[i].room << " " << cases[i].name;
}

TEST_F(SavedStateTest, TownReloadKeepsTheRunTimeState) {
	ObjectRecord *key = _script.findRuntimeObject("", "KEY");
	ASSERT_NE(key, nullptr);
	key->owner = Script::kInventoryOwnerName;
	_script.findRuntimeObject("", "CHAINSAW")->owner = Script::kInventoryOwnerName;
	FlagRecord added;
	added.name = "ADDED_AT_RUN_TIME";
	added.value = true;
	_script.runtimeFlags.push_back(added);
	ASSERT_EQ(_script.runtimeTimers.size(), 1u);
	_script.runtimeTimers[0].enabled = false;
	_script.runtimeTimers[0].current = 3;
	_script.runtimeMonsters[3].hp = 2;
	_script.playerControlPaused = true;
	// Loadout 14 survives the first reload while CHAINSAW is in the inventory. The 99 units of gas
	// do not survive unchanged: the reload brings them down to 16.
	_script.playerCombatLoadout = 14;
	_script.gas = 99;

	writeTown(2);
	ASSERT_TRUE(reloadTownWorld(_script, *_resources));

	// Looked up again rather than read through the old pointer, so that the checks see the record
	// the script holds after the reload. The empty owner finds the object wherever it is now.
	key = _script.findRuntimeObject("", "KEY");
	ASSERT_NE(key, nullptr);
	EXPECT_EQ(key->owner, Script::kInventoryOwnerName);
	EXPECT_EQ(key->sprite, "GRAPHIC/OBJ/KEY2.BM");
	EXPECT_EQ(key->tooltip, "KEY_TIP2");
	ASSERT_EQ(_script.runtimeFlags.size(), 2u);
	EXPECT_EQ(_script.runtimeFlags[1].name, "ADDED_AT_RUN_TIME");
	EXPECT_FALSE(_script.runtimeTimers[0].enabled);
	EXPECT_EQ(_script.runtimeTimers[0].current, 3);
	// The hit points must return to the wolf they came from. Its twin at position 1 was not hurt
	// and still has its full 9, which a match by room and name alone could mix up.
	EXPECT_EQ(_script.runtimeMonsters[3].hp, 2);
	EXPECT_EQ(_script.runtimeMonsters[1].hp, 9);
	EXPECT_TRUE(_script.playerControlPaused);
	EXPECT_EQ(_script.playerCombatLoadout, 14);
	EXPECT_EQ(_script.gas, 16);

	// Dropping the weapon and reloading falls back to bare hands.
	_script.findRuntimeObject("", "CHAINSAW")->owner = "HALL";
	ASSERT_TRUE(reloadTownWorld(_script, *_resources));
	EXPECT_EQ(_script.playerCombatLoadout, 0);
}

TEST_F(SavedStateTest, AFailedReloadChangesNothing) {
	_script.playerHitPoints = 12;
	_script.runtimeTimers[0].current = 3;
	const Common::Array<byte> before = section();
	const uint32 baseObjects = _script.objects.size();
	// The path is changed after `before` was taken, so the later comparison of the bytes holds
	// only because the path is not part of the section.
	_script.townScriptPath = "MISSING.SCR";
	Testing::WarningLog warnings("Quorvaine:");
	EXPECT_FALSE(reloadTownWorld(_script, *_resources));
	ASSERT_EQ(warnings.messages.size(), 1u);
	EXPECT_EQ(warnings.messages[0], "Quorvaine: unable to reload town script 'MISSING.SCR'");
	EXPECT_EQ(section(), before);
	EXPECT_EQ(_script.objects.size(), baseObjects);
}

TEST_F(SavedStateTest, DumpListsOnlyRecordsThatDifferFromTheTown) {
	_script.findRuntimeObject("", "KEY")->owner = Script::kInventoryOwnerName;
	FlagRecord added;
	added.name = "ADDED_AT_RUN_TIME";
	added.value = true;
	_script.runtimeFlags.push_back(added);
	_script.runtimeTimers[0].current = 3;
	// Debug level and channels are global to the process, so both are put back after the capture;
	// otherwise later tests would run with the dump switched on. The capture also ends before the
	// checks, which lets their failure messages reach the console.
	gDebugLevel = 3;
	DebugMan.addDebugChannel(kScriptDebugState, "state", "run-time state");
	ASSERT_TRUE(DebugMan.enableDebugChannel(kScriptDebugState));
	::testing::internal::CaptureStdout();
	logRuntimeSaveState(_script, "loaded");
	const std::string out = ::testing::internal::GetCapturedStdout();
	gDebugLevel = 0;
	DebugMan.removeAllDebugChannels();
	const char *const present[] = {
		"Quorvaine: loaded runtime save state flags=2 objects=2 anims=0 regions=0 npcs=1 monsters=4 timers=1 hp=30 loadout=0 paused=0 ammo=[nails:0 shells:0 bullets9:0 bullets38:0 gas:0]",
		"Quorvaine: loaded runtime flag 'ADDED_AT_RUN_TIME' value=1 base=0 defined_in_script=0",
		"Quorvaine: loaded runtime object 'KEY' owner='INVENTORY' pos=(0,0,0)",
		"Quorvaine: loaded runtime timer 'CLOCK' current=3 initial=40 enabled=1 loop=0 global=0 base_current=40 base_initial=40",
	};
	for (const char *line : present)
		EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
	// The summary line does count `monsters=4`, but "runtime monster" occurs only where a single
	// monster is listed, and none of the four was changed.
	const char *const absent[] = { "'DAY_5'", "'CHAINSAW'", "'BOB'", "runtime monster" };
	for (const char *word : absent)
		EXPECT_EQ(out.find(word), std::string::npos) << word << "\n" << out;
}

} // namespace
