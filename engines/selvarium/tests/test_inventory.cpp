#include <gtest/gtest.h>

#include "common/str-array.h"
#include "testing/testing.h"

#include "fixtures/script_writer.h"
#include "selvarium/commands_v1.h"
#include "selvarium/commands_v1_inventory.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

// An engine whose script declares the panel's and the chest's variables; commands are built
// by the plug-in factory and run one by one. The plug-in's own state starts afresh.
class Panel {
public:
	Panel() : _se(1) {
		Common::String s;
		for (int n = 1; n <= 12; n++)
			s += Common::String::format("[bool]=Pos%d\n", n);
		for (int n = 1; n <= 128; n++)
			s += Common::String::format("[bool]=coffre%d\n", n);
		for (const char *v : { "Selection", "CurrentAction", "AddObjectOk", "Inventaire", "RedPastryA", "RedPastryB",
		                       "YellowSeedA", "YellowSeedB", "CoffreOffset", "CoffreSelect", "a", "b", "r" })
			s += Common::String::format("[bool]=%s\n", v);
		s += "[warp]=a.vr\n[test]=-1\n";
		_se.loadEngineScript(s);
		pluginState().ready = false;
		ensurePluginState();
	}

	SelvariumEngine &engine() { return _se.engine(); }
	Testing::TestHost &host() { return _se.host(); }
	int32 var(const char *name) { return engine().getVariable(name); }
	int32 slot(int n) { return slotObject(n); }
	void setSlots(std::initializer_list<int32> objects) {
		int n = 1;
		for (int32 id : objects)
			setSlotObject(n++, id);
	}
	// Runs one plug-in command.
	void run(const char *name, std::initializer_list<const char *> args) {
		Common::Array<Common::String> a;
		for (const char *s : args)
			a.push_back(s);
		ExecutionContext ctx;
		createV1PluginCommand(name, a, 1)->exec(ctx);
	}

private:
	ScriptEngine _se;
};

} // End of anonymous namespace

// Objects 300, 100, 200 and 400 have slots 9 to 12; others take the first free slot of 1 to 8.
TEST(SelvariumInventory, AddFindAndRemove) {
	Panel p;
	p.run("AddObject", { "100", "a", "b" });
	EXPECT_EQ(100, p.slot(10));
	EXPECT_EQ(0, p.slot(1));
	EXPECT_EQ(10, p.var("Selection"));
	for (int i = 0; i < 8; i++)
		p.run("AddObject", { "1200", "a", "b" });
	EXPECT_EQ(1, p.var("a"));
	p.run("AddObject", { "1300", "a", "b" });
	EXPECT_EQ(0, p.var("a")) << "no room";
	EXPECT_EQ(1, p.var("b"));
	EXPECT_EQ(1, p.var("AddObjectOk"));
	EXPECT_EQ(0, p.var("Selection"));

	p.run("IsPresent", { "1200", "a", "b" });
	EXPECT_EQ(1, p.var("a"));
	p.run("IsPresent", { "0", "a", "b" });
	EXPECT_EQ(1, p.var("a")) << "slot 9 is empty";
	p.engine().setVariable("r", 1200);
	p.run("RemoveObject", { "r" });
	p.run("IsPresent", { "1200", "a", "b" });
	EXPECT_EQ(0, p.var("a"));
	EXPECT_EQ(1, p.var("b"));

	p.run("SetMonde4", { "6" });
	p.run("GetMonde4", { "a", "b" });
	EXPECT_EQ(6, p.var("a"));
	EXPECT_EQ(0, p.var("b"));
	p.run("Reset", {});
	EXPECT_EQ(0, p.slot(10));
}

// Combining 2200 with 2300 makes 3500 in the first object's slot and remembers the pair;
// splitting it gives the pair back, the second part into the lowest free slot.
TEST(SelvariumInventory, CombineAndSplit) {
	Panel p;
	p.setSlots({ 700, 2200, 0, 0, 2300 });
	p.run("Select", { "2", "a", "b" });
	EXPECT_EQ(2, p.var("Selection"));
	p.run("DoAction", { "8", "r" });
	EXPECT_EQ(0, p.var("r")) << "2200 cannot be split";
	p.run("DoAction", { "4", "r" });
	EXPECT_EQ(1, p.var("r"));
	EXPECT_EQ(4, p.var("CurrentAction"));
	EXPECT_EQ(102, p.var("Selection"));
	p.run("DoAction", { "8", "r" });
	EXPECT_EQ(0, p.var("r")) << "another action is pending";

	p.run("Select", { "5", "a", "b" });
	EXPECT_EQ(1, p.var("a"));
	EXPECT_EQ(1, p.var("b"));
	EXPECT_EQ(3500, p.slot(2));
	EXPECT_EQ(0, p.slot(5));
	EXPECT_EQ(2200, p.var("RedPastryA"));
	EXPECT_EQ(2300, p.var("RedPastryB"));
	EXPECT_EQ(0, p.var("CurrentAction"));
	EXPECT_EQ(2, p.var("Selection"));

	p.run("Discocier", { "r" });
	EXPECT_EQ(1, p.var("r"));
	EXPECT_EQ(2300, p.slot(2));
	EXPECT_EQ(2200, p.slot(3));
	EXPECT_EQ(700, p.slot(1));

	// A pending combination with an object that has no rule changes nothing.
	p.run("Select", { "1", "a", "b" });
	p.run("DoAction", { "4", "r" });
	p.run("Select", { "3", "a", "b" });
	EXPECT_EQ(1, p.var("a"));
	EXPECT_EQ(0, p.var("b"));
	EXPECT_EQ(700, p.slot(1));
	EXPECT_EQ(2200, p.slot(3));
}

// Selecting a slot twice unselects it; the action buttons follow what the object allows.
TEST(SelvariumInventory, SelectionAndActions) {
	Panel p;
	p.setSlots({ 0, 0, 3000 });
	p.run("Select", { "3", "a", "b" });
	EXPECT_EQ(3, p.var("Selection"));
	p.run("DoAction", { "2", "r" });
	EXPECT_EQ(3000, p.var("r")) << "a reportable object";
	p.run("DoAction", { "1", "r" });
	EXPECT_EQ(3000, p.var("Inventaire"));
	p.run("Select", { "3", "a", "b" });
	EXPECT_EQ(0, p.var("Selection"));
	p.run("Select", { "4", "a", "b" });
	EXPECT_EQ(0, p.var("Selection")) << "an empty slot selects nothing";
	p.run("DoAction", { "1", "r" });
	EXPECT_EQ(0, p.var("r")) << "nothing selected";
}

// A split that needs more free slots than there are shows the red message 28 for 5 seconds,
// during which the captions leave the message area alone.
TEST(SelvariumInventory, NoRoomToSplit) {
	Panel p;
	p.setSlots({ 1300, 1, 2, 3, 4, 5, 6, 7 });
	p.run("Select", { "1", "a", "b" });
	p.run("Discocier", { "r" });
	EXPECT_EQ(0, p.var("r"));
	EXPECT_EQ(1300, p.slot(1));
	const uint32 until = p.engine().getUnpausedMillis() + 5000;
	EXPECT_EQ(until, pluginState().messageUntil);
	// The message is not replaced while it shows, not even by itself.
	p.host().advanceTime(1000);
	p.run("PorteFRollover", { "28" });
	EXPECT_EQ(until, pluginState().messageUntil);

	// With one more free slot there is room: the second part takes the lowest free slot.
	setSlotObject(8, 0);
	p.run("Discocier", { "r" });
	EXPECT_EQ(1, p.var("r"));
	EXPECT_EQ(1200, p.slot(1));
	EXPECT_EQ(500, p.slot(8));
}

namespace {

void setChest(std::initializer_list<int32> cells) {
	int i = 0;
	for (int32 v : cells)
		pluginState().chest[i++] = v;
}

} // End of anonymous namespace

// The chest: items go into the first empty cell; packing closes the gaps; the copies in the
// "coffre" variables bring it back after a reset.
TEST(SelvariumChest, CellsAndCopies) {
	Panel p;
	setChest({ 5, 0, 7 });
	p.run("AddCoffreObject", { "9" });
	EXPECT_EQ(9, pluginState().chest[1]);
	setChest({ 5, 0, 7, 0, 9 });
	p.run("InitCoffre", {});
	const int32 packed[] = { 5, 7, 9, 0, 0 };
	for (int i = 0; i < 5; i++)
		EXPECT_EQ(packed[i], pluginState().chest[i]) << i;

	pluginState().chest[127] = 44;
	p.run("SaveCoffre", {});
	EXPECT_EQ(44, p.var("coffre128"));
	p.run("Reset", {});
	EXPECT_EQ(0, pluginState().chest[0]);
	p.run("LoadCoffre", {});
	EXPECT_EQ(5, pluginState().chest[0]);
	EXPECT_EQ(44, pluginState().chest[127]);
}

// Scrolling moves three rows and stays inside the used cells.
TEST(SelvariumChest, ScrollClamps) {
	const struct {
		const char *what;
		int used, from, direction, to;
	} cases[] = {
		{ "down from 15", 20, 15, 2, 18 },
		{ "down from 18 stops at the last used cell", 20, 18, 2, 19 },
		{ "up from 2 stops at 0", 20, 2, 1, 0 },
		{ "an empty chest stays at 0 going down", 0, 0, 2, 0 },
		{ "an empty chest stays at 0 going up", 0, 0, 1, 0 },
		{ "a full chest stops at 124", 128, 123, 2, 124 },
		{ "another direction does not move", 20, 7, 3, 7 },
	};
	for (const auto &c : cases) {
		Panel p;
		for (int i = 0; i < c.used; i++)
			pluginState().chest[i] = 100 * (i + 1);
		p.engine().setVariable("CoffreOffset", c.from);
		p.engine().setVariable("CoffreSelect", 2);
		p.run("Scroll", { Common::String::format("%d", c.direction).c_str() });
		EXPECT_EQ(c.to, p.var("CoffreOffset")) << c.what;
		EXPECT_EQ(c.to != c.from ? 0 : 2, p.var("CoffreSelect")) << c.what << ": a move unselects the row";
	}
}

// A selected chest row and an inventory slot swap their items, in either order of choosing.
TEST(SelvariumChest, SwapWithTheInventory) {
	Panel p;
	setChest({ 0, 0, 0, 0, 0, 3100 });
	p.engine().setVariable("CoffreOffset", 4);
	p.setSlots({ 500 });

	// An empty cell with nothing selected changes nothing.
	p.run("SelectCoffre", { "1", "r" });
	EXPECT_EQ(0, p.var("r"));
	EXPECT_EQ(0, p.var("CoffreSelect"));
	// The same used row twice: selected, then unselected.
	p.run("SelectCoffre", { "2", "r" });
	EXPECT_EQ(1, p.var("r"));
	EXPECT_EQ(2, p.var("CoffreSelect"));
	p.run("SelectCoffre", { "2", "r" });
	EXPECT_EQ(0, p.var("r"));
	EXPECT_EQ(0, p.var("CoffreSelect"));

	// Row first, then an empty slot: the item leaves the chest.
	p.run("SelectCoffre", { "2", "r" });
	p.run("SelectPorteF", { "3", "r" });
	EXPECT_EQ(3100, p.slot(3));
	EXPECT_EQ(0, pluginState().chest[5]);
	EXPECT_EQ(0, p.var("CoffreSelect"));
	EXPECT_EQ(0, p.var("r"));
	EXPECT_EQ(0, p.var("CoffreOffset")) << "the view is clamped to the now empty chest";

	// Slot first, then a row: the two swap.
	p.run("SelectPorteF", { "1", "r" });
	EXPECT_EQ(1, p.var("r"));
	EXPECT_EQ(1, p.var("Selection"));
	pluginState().chest[0] = 6000;
	p.run("SelectCoffre", { "1", "r" });
	EXPECT_EQ(6000, p.slot(1));
	EXPECT_EQ(500, pluginState().chest[0]);
	EXPECT_EQ(0, p.var("Selection"));
}

// The red message's five seconds are the game's: the time the host's menu stands open over it
// does not count, so a caption does not take the area as the menu closes.
TEST(SelvariumInventory, TheMessageKeepsItsTimeWhileTheEngineIsPaused) {
	Panel p;
	WarningLog log; // the pictures are not in an archive here
	const Common::Array<SelvariumEngine::TextState> &texts = p.engine().archiveTexts();
	p.run("PorteFRollover", { "28" });
	ASSERT_EQ(1u, texts.size());
	p.host().advanceTime(1000);
	{
		PauseToken menu = p.engine().pauseEngine();
		p.host().advanceTime(10000);
	}
	p.host().advanceTime(3000);
	p.run("PorteFRollover", { "12" });
	EXPECT_EQ(28, texts[0].textId) << "four seconds of the five have passed";
	p.host().advanceTime(1000);
	p.run("PorteFRollover", { "12" });
	EXPECT_EQ(12, texts[0].textId);
}

// The five seconds are a distance on the game's clock: a message shown six seconds before the
// clock wrapped (here the clock reads a few ms past 0) has ended, and is not kept 49 days.
TEST(SelvariumInventory, AMessageShownBeforeTheClockWrappedEnds) {
	Panel p;
	WarningLog log; // the pictures are not in an archive here
	const Common::Array<SelvariumEngine::TextState> &texts = p.engine().archiveTexts();
	p.run("PorteFRollover", { "28" });
	// With the clock started at 0 (the tests' own start) this end is before the wrap.
	pluginState().messageUntil = p.engine().getUnpausedMillis() - 1000;
	p.run("PorteFRollover", { "12" });
	ASSERT_EQ(1u, texts.size());
	EXPECT_EQ(12, texts[0].textId);
}

// With no red message shown, the captions take the message area at any reading of the clock
// (past 2^31 ms, 24.8 days of the machine's uptime, too); one shown keeps it its five seconds.
TEST(SelvariumInventory, CaptionsShowAndTheMessageEndsAtAnyClock) {
	for (uint32 clock : { 0u, 100000000u, 0x80000000u + 5, 3000000000u, 0xFFFFFFFFu - 2000 }) {
		SCOPED_TRACE(clock);
		Panel p;
		WarningLog log; // the pictures are not in an archive here
		p.host().system().setClockStart(clock);
		const Common::Array<SelvariumEngine::TextState> &texts = p.engine().archiveTexts();
		p.run("PorteFRollover", { "12" });
		ASSERT_EQ(1u, texts.size()) << "no message: the caption shows";
		EXPECT_EQ(12, texts[0].textId);
		p.run("PorteFRollover", { "28" });
		p.host().advanceTime(4999);
		p.run("PorteFRollover", { "13" });
		ASSERT_EQ(1u, texts.size());
		EXPECT_EQ(28, texts[0].textId) << "the message keeps the area";
		p.host().advanceTime(1);
		p.run("PorteFRollover", { "13" });
		ASSERT_EQ(1u, texts.size());
		EXPECT_EQ(13, texts[0].textId) << "the message has ended";
	}
}

// The message area: the selected object's name in green, the red message 28 that keeps the
// area for five seconds; the chest rows show their items' names.
TEST(SelvariumInventory, MessageAreaAndRowTexts) {
	Panel p;
	WarningLog log; // the pictures are not in an archive here
	const Common::Rect message(62, 402, 354, 466);
	p.setSlots({ 0, 3000 });
	p.run("Select", { "2", "a", "b" });
	p.run("DrawTextSelection", {});
	const Common::Array<SelvariumEngine::TextState> &texts = p.engine().archiveTexts();
	ASSERT_EQ(1u, texts.size());
	EXPECT_EQ(3000, texts[0].textId);
	EXPECT_TRUE(texts[0].rect == message);
	EXPECT_EQ(0x07C3, texts[0].color);
	EXPECT_TRUE(texts[0].bold);
	EXPECT_EQ(14, texts[0].fontSize);

	p.run("PorteFRollover", { "28" });
	ASSERT_EQ(1u, texts.size());
	EXPECT_EQ(28, texts[0].textId);
	EXPECT_EQ(0xF8C7, texts[0].color);
	p.run("PorteFRollover", { "12" });
	p.run("DrawTextSelection", {});
	EXPECT_EQ(28, texts[0].textId) << "the message keeps the area";
	p.host().advanceTime(5000);
	p.run("PorteFRollover", { "12" });
	EXPECT_EQ(12, texts[0].textId);

	pluginState().chest[1] = 4400;
	p.run("AfficheCoffre", {});
	bool found = false;
	for (const SelvariumEngine::TextState &t : texts)
		found = found || (t.textId == 4400 && t.rect == Common::Rect(138, 145, 324, 199) && t.fontSize == 12 && !t.bold);
	EXPECT_TRUE(found) << "row 2 shows cell 1";
}
