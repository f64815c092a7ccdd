/*
 * Drives the engine's item rules, partly through script opcodes and partly by direct calls, and
 * reads the outcome from the engine's own tables. Each test starts with module 2 current and an
 * empty item table, so the items it registers are numbered 0, 1, 2 and so on. Opcodes are
 * assembled in the test and evaluated at once, and their answer is checked together with the state
 * they leave behind.
 */
#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/path_graphs.h"
#include "fixtures/resource_writers.h"
#include "fixtures/script_assembler.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/script_opcodes.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// Module 2's item names ("E_T02" slot 0): item 00 "Key", 01 "Rope"; the items' pictures "SA02" slot 0.
class TormvaleInventory : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E',
		                              { { "E_T02", 0, TextBuilder().item("00", { { "Key" } }).item("01", { { "Rope" } }).build() },
		                                { "SA02", 0, walkingActorAnimation(5, 2) } }));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
		// Items take their names from the current module's texts, so the module has to be set
		// before an item is registered.
		engine->_currModuleNum = 2;
		engine->clearInventoryItems();
	}
	void TearDown() override {
		// The engine goes before the host that created it.
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	// Evaluates the assembled code as a script and returns its answer. The script holds bare
	// pointers into the code, so the bytes are kept in a member that outlives the call; the next
	// run replaces them.
	int16 run(const Asm &code) {
		bytes = code.bytes();
		Script s;
		s.codeStart = s.ip = bytes.data();
		s.codeEnd = bytes.data() + bytes.size();
		return engine->_scriptOpcodes->evaluate(&s);
	}

	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
	Bytes bytes;
};

} // End of anonymous namespace

TEST_F(TormvaleInventory, ItemsAreRegisteredWithTheirModulesNames) {
	TormvaleEngine &e = *engine;
	// Opcode and direct call fill the same table: the first item gets number 0, the second 1, and
	// that number picks the name "00" or "01". The 4 is the frame list checked below.
	EXPECT_EQ(0, run(Asm().op(k_op_registerInventoryItem).str("a02").k(0).k(4)));
	EXPECT_EQ(1, e.registerInventoryItem("SA02", 0, 6));
	EXPECT_EQ("Key", e._inventoryItems[0].name);
	EXPECT_EQ("Rope", e._inventoryItems[1].name);
	EXPECT_EQ(4, e._inventoryItems[0].frameListIndex);
	EXPECT_EQ(0, e._inventoryItems[0].status);
	EXPECT_EQ(-1, e._inventoryItems[0].combinationIndex);
	EXPECT_NE(-1, e._inventoryItems[0].resourceIndex);
	// A module start forgets them.
	e.clearInventoryItems();
	EXPECT_FALSE(e.isInventoryItemUsed(0));
}

TEST_F(TormvaleInventory, CarriedItemsAreCountedOnce) {
	TormvaleEngine &e = *engine;
	for (int i = 0; i < 3; i++)
		e.registerInventoryItem("SA02", 0, 0);
	struct Step {
		byte opcode;
		int16 item;
		int16 count;
		int8 status;
	};
	const Step steps[] = {
		{ k_op_addItemToInventory, 0, 1, 1 },       { k_op_addItemToInventory, 0, 1, 1 },  // already carried
		{ k_op_addItemToInventory, 1, 2, 1 },       { k_op_removeItemFromInventory, 0, 1, -1 },
		{ k_op_removeItemFromInventory, 0, 1, -1 }, // removed twice, counted once
		{ k_op_removeItemFromInventory, 2, 1, -1 }, // never carried
	};
	// The opcodes answer the item's number even when the count stays the same. The count runs 1,
	// 1, 2, 1, 1, 1, and removing item 2 sets its status to -1 although it was never carried.
	for (const Step &s : steps) {
		EXPECT_EQ(s.item, run(Asm().op(s.opcode).k(s.item)));
		EXPECT_EQ(s.count, e.getInventoryItemsCount()) << (int)s.opcode << " " << s.item;
		EXPECT_EQ(s.status, e._inventoryItems[s.item].status);
	}
	// The held item leaves the pointer when it is removed.
	e._inventoryItemCursor = 1;
	e.removeItemFromInventory(1);
	EXPECT_EQ(-1, e._inventoryItemCursor);
	EXPECT_EQ(0, e.getInventoryItemsCount());
	// Item 2 is not carried, so here the opcode itself empties the pointer, not a removal.
	e._inventoryItemCursor = 2;
	EXPECT_EQ(0, run(Asm().op(k_op_resetCurrInventoryItemCursor)));
	EXPECT_EQ(-1, e._inventoryItemCursor);
}

TEST_F(TormvaleInventory, CombinationsNameTheirScriptEitherWayRound) {
	TormvaleEngine &e = *engine;
	for (int i = 0; i < 4; i++)
		e.registerInventoryItem("SA02", 0, 0);
	EXPECT_EQ(0, run(Asm().op(k_op_addInventoryItemCombination).k(0).k(1).k(7)));
	EXPECT_EQ(1, e.addInventoryItemCombination(2, 3, 9));
	struct Case {
		int16 a, b, script;
	};
	// The order of the two items does not matter. Item 0 with itself also gives 7, as both sides
	// then name the same combination, while -1, no item, gives -1.
	const Case cases[] = { { 0, 1, 7 }, { 1, 0, 7 }, { 2, 3, 9 }, { 0, 2, -1 }, { 0, 0, 7 }, { 0, -1, -1 } };
	for (const Case &c : cases)
		EXPECT_EQ(c.script, e.getInventoryItemCombinationScript(c.a, c.b)) << c.a << "," << c.b;
	// A later combination takes an item away from the earlier one.
	e.addInventoryItemCombination(1, 2, 11);
	// An item belongs to one combination at a time: linking 1 and 2 takes 1 from the pair 0, 1 and
	// 2 from the pair 2, 3, so both older pairs answer -1. The new one has index 2, the operand of
	// the removal below.
	EXPECT_EQ(-1, e.getInventoryItemCombinationScript(0, 1));
	EXPECT_EQ(11, e.getInventoryItemCombinationScript(2, 1));
	EXPECT_EQ(-1, e.getInventoryItemCombinationScript(2, 3));
	EXPECT_EQ(0, run(Asm().op(k_op_removeInventoryItemCombination).k(2)));
	EXPECT_EQ(-1, e.getInventoryItemCombinationScript(1, 2));
	EXPECT_FALSE(e._inventoryItemCombinations[2].used);
	// The bar's animation and the element behind an item.
	EXPECT_EQ(0, run(Asm().op(k_op_loadInventoryItemsAnimation).str("a02").k(0).k(3)));
	EXPECT_NE(-1, e._inventoryItemsAnimation);
	EXPECT_EQ(3, e._inventorySlotElement);
}

TEST_F(TormvaleInventory, OnlyAnItemNeitherCarriedNorRemovedLiesInTheScene) {
	TormvaleEngine &e = *engine;
	e.clearActors();
	e._sceneItems.clear();
	e._pathSystem->addPathNode(3, 120, 300, 80);
	for (int i = 0; i < 3; i++)
		e.registerInventoryItem("SA02", 0, 1);
	// Item 1 becomes carried, item 2 goes straight from registered to removed, and item 0 stays as
	// registered.
	e.addItemToInventory(1);
	e.removeItemFromInventory(2);
	// The same code runs before and after the pick-up, so the different answer comes from the
	// item's state.
	const Asm lay0 = Asm().op(k_op_addSceneItem).k(0).k(3);
	// Item 0 lies at node 3 as an actor showing frame list id + 2.
	EXPECT_EQ(0, run(lay0));
	ASSERT_NE(-1, e._sceneItems[0].actorIndex);
	EXPECT_EQ(0, e._sceneItems[0].itemIndex);
	EXPECT_EQ(120, e._actorSprites[e._sceneItems[0].actorIndex].x);
	EXPECT_EQ(300, e._actorSprites[e._sceneItems[0].actorIndex].y);
	// The item was registered with frame list 1, and 1 + 2 = 3.
	EXPECT_EQ(3, e._actorSprites[e._sceneItems[0].actorIndex].frameListIndex);
	// A carried, a removed and an unknown item answer -1 and add nothing.
	for (int16 item : { 1, 2, 7 }) {
		SCOPED_TRACE(item);
		EXPECT_EQ(-1, run(Asm().op(k_op_addSceneItem).k(item).k(3)));
		// Item 0 took entry 0, so a wrongly added item would show up in entry 1.
		EXPECT_TRUE(e._sceneItems[1].isEmpty());
	}
	// Picking item 0 up takes it out of the scene.
	e.addItemToInventory(0);
	EXPECT_EQ(-1, run(lay0));
}
