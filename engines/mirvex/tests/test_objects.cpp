// The objects of the station with close-up panels: stepping into the wall an object stands
// against opens its panel with the object's action values, and the player stays where it is.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/panel_rig.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

// A desk (panel 0), the suit rack (panel 7) and an object naming no panel, each against the east
// wall of its own cell of a corridor running north from (1, 1).
MapBuilder objectMaps() {
	MapBuilder maps;
	maps.level(1).box(1, 1, 1, 4).start(1, 1, 64);
	maps.feature(1, 1, kSlotXPlus, kFeaturePanelObject, false, 0, 12, 57);
	maps.feature(1, 2, kSlotXPlus, kFeaturePanelObject, false, 7, 0, 0);
	maps.feature(1, 3, kSlotXPlus, kFeaturePanelObject, false, (byte)kObjectPanelCount, 0, 0);
	return maps;
}

TEST(MirvexObjectPanels, TouchingAnObjectOpensItsPanel) {
	const struct {
		int cellY;
		int32 reactorPower, armor, weapons;
		const char *opened;        // the panel loaded, or null
		const char *suitFrames;    // the suit rack's sprites 1 to 4 while it is open
	} cases[] = {
		{ 1, 2, 0, 0, "desk", nullptr },
		{ 2, 2, 2, 1, "suit", "5 3 3 2" },
		{ 2, 2, 3, 0, "suit", "7 1 4 1" },
		{ 2, 0, 1, 1, nullptr, nullptr },  // the suit rack needs the reactor's power
		{ 3, 2, 0, 0, nullptr, nullptr },  // no such panel
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "cell y " << c.cellY << ", reactor " << c.reactorPower);
		PanelRig r(kEditionDOS, objectMaps());
		MirvexEngine &e = r.e();
		ASSERT_TRUE(r.write("desk", actionPanel(false, 25)));
		ASSERT_TRUE(r.write("suit", actionPanel(false, 6)));
		e._player.cellY = c.cellY;
		e._player.y = (c.cellY << 8) + 128;
		e.corePower[e.coreIndex] = c.reactorPower;
		e.armor = c.armor;
		e.weapons = c.weapons;
		e.slideNumber = 4;
		r.watch({ 1, 2, 3, 4 });
		r.rig().events().at(r.rig().host().system().getMillis() + 300).quit();
		r.rig().take();
		e.stepPlayer(1);
		const Common::StringArray loads = only(r.rig().take(), { "loadAnimation" });
		if (c.opened) {
			ASSERT_EQ(loads.size(), 1u);
			EXPECT_EQ(loads[0], Common::String("loadAnimation ") + c.opened);
			EXPECT_EQ(e.slideNumber, 1);
			ASSERT_FALSE(r.steps.empty()) << "the panel was shown";
		} else {
			EXPECT_TRUE(loads.empty());
			EXPECT_TRUE(r.steps.empty());
		}
		if (c.cellY == 1) {
			EXPECT_EQ(e.action0, 12);
			EXPECT_EQ(e.action1, 57);
		}
		if (c.suitFrames) {
			EXPECT_EQ(r.steps.front(), c.suitFrames);
		}
		EXPECT_EQ(e._player.cellX, 1) << "the object's wall stays shut";
		EXPECT_EQ(e._player.cellY, c.cellY);
	}
}

} // End of anonymous namespace
