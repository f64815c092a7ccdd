/*
 * Plays scripted mouse and key events against the inventory bar and checks what is held,
 * highlighted and armed once it has closed. The events are queued first, because the call that
 * opens the bar returns only after it has closed again. A script therefore needs a closing event,
 * such as a move below the strip or Escape, and the results are read from fields and click boxes
 * that remain afterwards. One test steers the pointer by key without opening the bar, and the last
 * goes through the game screen's input to see when the bar opens.
 */
#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/path_graphs.h"
#include "fixtures/resource_writers.h"
#include "fixtures/script_assembler.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// Module 2 with six items (names "00" to "05", descriptions "LOOK03" and "LOOK05"), items 3 and
// 5 carried (bar positions 0 and 1: columns 0 to 39 and 40 to 79, rows 41 to 81), 3 and 5
// combining through script 12 of the module program; the bar's animation is "SA02" slot 0.
class TormvaleInventoryBar : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		TextBuilder names;
		for (int i = 0; i < 6; i++)
			names.item(Common::String::format("%02d", i), { { Common::String::format("Item %d", i) } });
		names.item("LOOK03", { { "A small key." } }).item("LOOK05", { { "A rope." } });
		Common::Array<Bytes> scripts;
		// Thirteen scripts, so that number 12 exists. Each one just sleeps, long enough for a
		// script started by a combination to be still running when a test looks at it.
		for (int i = 0; i < 13; i++)
			scripts.push_back(Asm().sleep(30000).bytes());
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E',
		                              { { "E_T02", 0, names.build() },
		                                { "SA02", 0, walkingActorAnimation(5, 2) },
		                                { "SM02", 0, scriptBytes(scripts) } }));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
		engine->_currModuleNum = 2;
		engine->_menuActive = false;
		engine->_gameStarted = true;
		engine->clearInventoryItems();
		engine->clearActors();
		ASSERT_EQ(13, engine->loadScriptProgram("SM02", 0, 1));
		// Six items are registered but only 3 and 5 are carried, so item number and bar position
		// differ: item 5 sits at position 1.
		for (int i = 0; i < 6; i++)
			engine->registerInventoryItem("SA02", 0, 0);
		engine->addItemToInventory(3);
		engine->addItemToInventory(5);
		engine->addInventoryItemCombination(3, 5, 12);
		engine->loadInventoryItemsAnimation("SA02", 0, 0);
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	// Opens the bar with the pointer at (x, y) and the events given (frames counted from now).
	void openBar(int x, int y, const char *events) {
		// Event scripts count frames from the start of the run, so the current count is added: at
		// frame 100 the line "2 click 10 60" becomes "f102 click 10 60".
		const uint32 start = host().frameCount();
		Common::String text;
		for (const char *p = events; *p;) {
			// Each line "N rest" becomes "f<start + N> rest".
			char *end;
			const long n = strtol(p, &end, 10);
			const char *eol = strchr(end, '\n');
			// The rest keeps its leading space, which separates it from the frame number. A last
			// line without a line feed runs to the end of the text, where the loop stops.
			const Common::String rest(end, eol ? eol - end : strlen(end));
			text += Common::String::format("f%u%s\n", (uint)(start + n), rest.c_str());
			p = eol ? eol + 1 : end + strlen(end);
		}
		ASSERT_TRUE(host().loadEventScript(text));
		engine->_mouseX = x;
		engine->_mouseY = y;
		// The bar runs inside this call, so the events have to be loaded and the pointer placed
		// before it.
		engine->handleInventoryInput();
	}

	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleInventoryBar, ClicksPickUpPutBackCombineAndDrop) {
	TormvaleEngine &e = *engine;
	struct Case {
		const char *name;
		int16 heldAtOpen;
		const char *events;
		int16 heldAfter;
		// scriptStarted tells whether script 12 runs afterwards. armed is the flag the strip needs
		// to open the bar again: true after the moves to row 200, false when the bar closed with
		// the pointer still in the strip.
		bool scriptStarted, armed;
	};
	// Column 10 falls on position 0, item 3, and column 50 on position 1, item 5. After a
	// combination or Escape the pointer is expected to hold what it held at opening: -1 where 3
	// was picked up inside the bar, 5 where 5 was held from the start.
	const Case cases[] = {
		{ "pick up, leave the strip", -1, "2 click 10 60\n4 move 10 200\n", 3, false, true },
		{ "put back the held item", 3, "2 click 10 60\n4 move 10 200\n", -1, false, true },
		{ "combine 3 with 5", -1, "2 click 10 60\n4 click 50 60\n", -1, true, false },
		{ "combine 5 with 3", 5, "2 click 10 60\n", 5, true, false },
		{ "no combination between them", 4, "2 click 10 60\n4 move 10 200\n", 4, false, true },
		{ "a right click drops the held item", 5, "2 rclick 50 60\n4 move 10 200\n", -1, false, true },
		{ "Escape restores the item held at opening", 5, "2 click 50 60\n4 key 27\n", 5, false, false },
		{ "a click between the slots' rows does nothing", -1, "2 click 10 30\n4 move 10 200\n", -1, false, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Script 12 may still be asleep from an earlier case; without this stop, a case that
		// starts nothing would find it running.
		e.stopScriptProgram(1);
		e._inventoryItemCursor = c.heldAtOpen;
		openBar(10, 60, c.events);
		EXPECT_FALSE(e._inventoryActive);
		EXPECT_EQ(c.heldAfter, e._inventoryItemCursor);
		EXPECT_EQ(c.scriptStarted, e.getScript(1, 12).status == kScriptRunning);
		EXPECT_EQ(c.armed, e._inventoryArmed);
		// Events left over when the bar closed must not reach the next case.
		host().events().clear();
	}
}

TEST_F(TormvaleInventoryBar, HighlightFollowsTheHeldItemOrThePointer) {
	TormvaleEngine &e = *engine;
	// Holding item 5 highlights it although the pointer is not on a slot.
	e._inventoryItemCursor = 5;
	// Row 20 lies above the slots' rows, which begin at 41, so the pointer picks no item here.
	openBar(300, 20, "1 move 10 200\n");
	EXPECT_EQ(5, e._inventoryHighlightedItem);
	EXPECT_EQ(1, e._inventoryHighlightedSlot);
	// The pointer over another item wins.
	openBar(10, 60, "1 move 10 200\n");
	EXPECT_EQ(3, e._inventoryHighlightedItem);
	EXPECT_EQ(0, e._inventoryHighlightedSlot);
	// Nothing held and item 0 not carried: the position highlighted last time.
	e._inventoryItemCursor = -1;
	e._inventoryHighlightedSlot = 1;
	openBar(300, 20, "1 move 10 200\n");
	EXPECT_EQ(5, e._inventoryHighlightedItem);
	// Seventeen carried items: the seventeenth box lies beyond the right edge.
	for (int i = 6; i < 20; i++)
		e.registerInventoryItem("SA02", 0, 0);
	// Items 3 and 5 are already carried and count once, which makes twenty in all.
	for (int i = 0; i < 20; i++)
		e.addItemToInventory(i);
	openBar(300, 20, "1 move 10 200\n");
	// The boxes outlast the bar and are tagged with the item's number. Item 16 is at position 16,
	// and 16 x 40 = 640, one past the screen's last column, 639.
	int16 last = -1;
	for (int16 i = 0; i < e._clickBoxes.count(); i++) {
		if (e._clickBoxes[i].used && e._clickBoxes[i].tag == 16)
			last = i;
	}
	ASSERT_NE(-1, last);
	EXPECT_EQ(640, e._clickBoxes[last].x1);
}

TEST_F(TormvaleInventoryBar, RightClickShowsTheDescription) {
	TormvaleEngine &e = *engine;
	e._inventoryItemCursor = -1;
	// Right click on item 5: its description shows until the next click, then the bar again.
	openBar(50, 60, "2 rclick 50 60\n5 click 50 60\n8 move 10 200\n");
	EXPECT_FALSE(e._screenTextShowing);
	EXPECT_EQ(0, e._inventoryTextMode);
	// The click on frame 5 lands on item 5 but only ends the description, so nothing is picked up.
	EXPECT_EQ(-1, e._inventoryItemCursor);
	EXPECT_EQ(5, e._inventoryHighlightedItem);
	EXPECT_FALSE(e._inventoryActive);
}

TEST_F(TormvaleInventoryBar, KeysSteerThePointer) {
	TormvaleEngine &e = *engine;
	struct Case {
		int32 key;
		int32 fromX, fromY, x, y;
	};
	// Keys 273 to 276 move the pointer by one pixel and stop at the edges of the 640 x 480 screen,
	// as from row 479, which stays 479. Keys 278 to 281 jump to the corners; 277 and 0 leave the
	// pointer alone.
	const Case cases[] = {
		{ 273, 5, 5, 5, 4 },     { 273, 5, 0, 5, 0 },     { 274, 5, 5, 5, 6 },   { 274, 5, 479, 5, 479 },
		{ 275, 5, 5, 6, 5 },     { 275, 639, 5, 639, 5 }, { 276, 5, 5, 4, 5 },   { 276, 0, 5, 0, 5 },
		{ 278, 9, 9, 0, 0 },     { 279, 9, 9, 0, 479 },   { 280, 9, 9, 639, 0 }, { 281, 9, 9, 639, 479 },
		{ 277, 9, 9, 9, 9 },     { 0, 9, 9, 9, 9 },
	};
	for (const Case &c : cases) {
		e._mouseX = c.fromX;
		e._mouseY = c.fromY;
		e.movePointerWithKey(c.key);
		EXPECT_EQ(c.x, e._mouseX) << c.key;
		EXPECT_EQ(c.y, e._mouseY) << c.key;
	}
}

TEST_F(TormvaleInventoryBar, TheGameScreenOpensTheBarAlongTheTop) {
	TormvaleEngine &e = *engine;
	e._cameraX = e._cameraY = 0;
	struct Case {
		const char *name;
		int16 y;
		bool stripEnabled, armed;
		int16 cursor, carried;
		bool opens, armedAfter;
	};
	// The bar opens when the row is at most 81, the strip is enabled and armed, the cursor is 0 or
	// 12 (5 is refused) and something is carried. Opening disarms the strip. Row 82 arms it again,
	// but not while the strip is switched off; the other refused cases leave the flag as it was.
	const Case cases[] = {
		{ "the strip's lowest row", 81, true, true, 0, 2, true, false },
		{ "the top row with cursor 12", 0, true, true, 12, 2, true, false },
		{ "just below the strip: armed", 82, true, false, 0, 2, false, true },
		{ "not armed", 40, true, false, 0, 2, false, false },
		{ "another cursor", 40, true, true, 5, 2, false, true },
		{ "nothing carried", 40, true, true, 0, 0, false, true },
		{ "the strip switched off", 82, false, false, 0, 2, false, false },
		{ "the strip switched off, in it", 40, false, true, 0, 2, false, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		e._inventoryItemCursor = -1;
		e._inventoryStripEnabled = c.stripEnabled;
		e._updateDirtyRectsFlag = true;
		e._inventoryArmed = c.armed;
		e._inventoryWarpPointer = false;
		e._currMouseCursor = c.cursor;
		// Only the count is changed, while items 3 and 5 keep their carried status; it is put back
		// below for the next case.
		const int16 carried = e._inventoryItemsCount;
		e._inventoryItemsCount = c.carried;
		// Boxes from an earlier opening would otherwise pass for this case's.
		e._clickBoxes.clear();
		// Inside the bar, Escape closes it.
		ASSERT_TRUE(host().loadEventScript(Common::String::format("f%u key 27\n", host().frameCount() + 2)));
		e._mouseX = 10;
		e._mouseY = c.y;
		e.handleInput(10, c.y);
		// The bar has closed again when handleInput returns, so item 3's box in the slots' top
		// row, 41, is the trace that it was open.
		bool barBoxes = false;
		for (int16 i = 0; i < e._clickBoxes.count(); i++)
			barBoxes |= e._clickBoxes[i].used && e._clickBoxes[i].tag == 3 && e._clickBoxes[i].y1 == 41;
		EXPECT_EQ(c.opens, barBoxes);
		EXPECT_EQ(c.armedAfter, e._inventoryArmed);
		EXPECT_FALSE(e._inventoryActive);
		e._inventoryItemsCount = carried;
		// Where the bar did not open, the Escape is still waiting and would close the next one.
		host().events().clear();
	}
}
