#include <gtest/gtest.h>

#include "graphics/cursorman.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/resource_writers.h"
#include "tormvale/animation.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// An inventory item's animation: frame list 3 shows a 2 x 2 cel of colour 77.
Bytes itemAnimation() {
	const Bytes row = celRow({ { 0, Bytes(2, 77) } }, 0);
	return AnimationBuilder()
	    .element(0, { { 1, 0, 0, { { 0, 1 } } } })
	    .cel(2, 2, { row, row })
	    .frameList({ { 0, 1, 0, 0 } })
	    .frameList({ { 0, 1, 0, 0 } })
	    .frameList({ { 0, 1, 0, 0 } })
	    .frameList({ { 0, 1, 0, 0 } })
	    .build();
}

// An item whose only cel claims 8000 x 4000 pixels from a few bytes (frame list 1 shows it).
Bytes damagedItemAnimation() {
	return AnimationBuilder()
	    .element(0, { { 1, 0, 0, { { 0, 1 } } } })
	    .cel(8000, 4000, { celRow({ { 0, Bytes(2, 77) } }, 255) })
	    .frameList({ { 0, 1, 0, 0 } })
	    .frameList({ { 0, 1, 0, 0 } })
	    .build();
}

class TormvaleCursors : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E',
		                              { { "SOBJECT", 0, itemAnimation() }, { "SOBJECT", 1, damagedItemAnimation() } }));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	// The colour of the cursor image shown (its top-left pixel).
	int shown() const {
		const Graphics::CursorManager::Cursor *c = CursorMan.getTopCursor();
		return c && !c->data.empty() ? c->data[0] : -1;
	}
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleCursors, TheKindsByPrecedence) {
	TormvaleEngine &e = *engine;
	for (int k = 0; k < 14; k++)
		EXPECT_EQ(k >= 10 && k <= 12 ? -1 : 0, e._mouseCursors[k].pakSlot) << k;
	EXPECT_EQ("AUTOMATIC_CURSOR=", e._mouseCursors[9].keyText);
	EXPECT_EQ("", e._mouseCursors[11].keyText);
	EXPECT_EQ(-1, e._mouseCursors[12].resourceIndex);

	const struct {
		const char *name;
		bool override_, dialog, text, talkie, subtitlesOff;
		int16 userInput;
		bool zone;
		int16 zoneKind;
		int16 kind;
		int image; // colour of the image's first frame
	} cases[] = {
		{ "nothing", false, false, false, false, false, 0, false, -1, 0, 205 },
		{ "a menu", true, true, true, false, false, 1, true, 3, 13, 206 },
		{ "keyword panel over a text", false, true, true, false, false, 1, false, -1, 8, 207 },
		{ "a text", false, false, true, true, false, 1, true, 3, 4, 201 },
		{ "a spoken text without subtitles", false, false, true, true, true, 0, false, -1, 6, 202 },
		{ "input off", false, false, false, false, false, 2, true, 3, 9, 204 },
		{ "a door zone", false, false, false, false, false, 0, true, 3, 3, 203 },
		{ "a look zone", false, false, false, false, false, 0, true, 1, 1, 205 },
	};
	for (const auto &c : cases) {
		e._currMouseCursor = -1;
		e._cursorOverride = c.override_;
		e._cursorOverrideIndex = c.override_ ? 13 : -1;
		e._dialogActive = c.dialog;
		e._screenTextShowing = c.text;
		e._screenTextHasTalkie = c.talkie;
		e._subtitlesOff = c.subtitlesOff;
		e._userInputCounter = c.userInput;
		e._zoneCursorSet = c.zone;
		e._zoneCursor = c.zoneKind;
		e.updateMouseCursor();
		EXPECT_EQ(c.kind, e._currMouseCursor) << c.name;
		EXPECT_EQ(c.image, shown()) << c.name;
	}
	EXPECT_TRUE(CursorMan.isVisible());

	// Once chosen for a text, kind 4 stays when the text gains its voice.
	e._cursorOverride = e._dialogActive = e._zoneCursorSet = false;
	e._userInputCounter = 0;
	e._screenTextShowing = true;
	e._screenTextHasTalkie = e._subtitlesOff = false;
	e.updateMouseCursor();
	EXPECT_EQ(4, e._currMouseCursor);
	e._screenTextHasTalkie = e._subtitlesOff = true;
	e.updateMouseCursor();
	EXPECT_EQ(4, e._currMouseCursor);
}

TEST_F(TormvaleCursors, TheBottomBandIsClearedOnAChange) {
	TormvaleEngine &e = *engine;
	e._screen->fillRect(0, 0, 639, 479, 3);
	e._userInputCounter = 1;
	e.updateMouseCursor();
	EXPECT_EQ(0, *(const byte *)e._screen->getScreen()->getBasePtr(0, 398));
	EXPECT_EQ(3, *(const byte *)e._screen->getScreen()->getBasePtr(0, 397));
	e._screen->fillRect(0, 0, 639, 479, 3);
	e.updateMouseCursor(); // no change: nothing cleared
	EXPECT_EQ(3, *(const byte *)e._screen->getScreen()->getBasePtr(0, 398));
}

TEST_F(TormvaleCursors, AnimationAndHotSpots) {
	TormvaleEngine &e = *engine;
	e.updateMouseCursor(); // kind 0: list 5, elements 5 and 6 of 10 ticks
	EXPECT_EQ(205, shown());
	// The point (-1, 1) of a 3 x 2 cel: one column in, on the cel's top row (2 - 1 - 1).
	EXPECT_EQ(1, CursorMan.getTopCursor()->hotspotX);
	EXPECT_EQ(0, CursorMan.getTopCursor()->hotspotY);
	host().advanceTime(100);
	e.updateMouseCursorAnimation();
	EXPECT_EQ(205, shown()); // exactly 10 ticks: not yet
	host().advanceTime(10);
	e.updateMouseCursorAnimation();
	EXPECT_EQ(206, shown());
	// A point beyond the cel gives a hot spot at its edge.
	EXPECT_EQ(2, CursorMan.getTopCursor()->hotspotX);
	EXPECT_EQ(1, CursorMan.getTopCursor()->hotspotY);
	host().advanceTime(110);
	e.updateMouseCursorAnimation();
	EXPECT_EQ(205, shown()); // round again
	// A kind with one frame never changes; the keyword panel's point (5, 9) gives (0, 0).
	e._dialogActive = true;
	e.updateMouseCursor();
	EXPECT_EQ(207, shown());
	EXPECT_EQ(0, CursorMan.getTopCursor()->hotspotX);
	EXPECT_EQ(0, CursorMan.getTopCursor()->hotspotY);
	host().advanceTime(500);
	e.updateMouseCursorAnimation();
	EXPECT_EQ(207, shown());
}

TEST_F(TormvaleCursors, AHeldItemShowsItsOwnImage) {
	TormvaleEngine &e = *engine;
	InventoryItem &item = e._inventoryItems[0];
	item.resourceIndex = e._res->load<AnimationResource>("SOBJECT", 0, 9);
	item.frameListIndex = 2;
	e._inventoryItems[1] = item;
	e._inventoryItemCursor = 0;
	e.updateMouseCursor();
	EXPECT_EQ(12, e._currMouseCursor);
	EXPECT_EQ(77, shown());
	e.updateMouseCursor();
	EXPECT_EQ(0, e._cursorShownItem);
	CursorMan.replaceCursor("\x01", 1, 1, 0, 0, 0);
	e._inventoryItemCursor = 1; // another item: the image is made again
	e.updateMouseCursor();
	EXPECT_EQ(1, e._cursorShownItem);
	EXPECT_EQ(77, shown());
	e._inventoryItemCursor = -1;
	e.updateMouseCursor();
	EXPECT_EQ(0, e._currMouseCursor);
}

TEST_F(TormvaleCursors, AnItemCelItsDataCannotFillKeepsTheCursor) {
	TormvaleEngine &e = *engine;
	Testing::WarningLog warnings;
	InventoryItem &item = e._inventoryItems[0];
	item.resourceIndex = e._res->load<AnimationResource>("SOBJECT", 1, 9);
	ASSERT_EQ(1u, warnings.messages.size());
	EXPECT_TRUE(warnings.messages[0].contains("SOBJECT slot 1")) << warnings.messages[0].c_str();
	item.frameListIndex = 0;
	CursorMan.replaceCursor("\x01", 1, 1, 0, 0, 0);
	e._inventoryItemCursor = 0;
	e.updateMouseCursor();
	// The image is not made; the game goes on with the cursor it showed.
	EXPECT_EQ(1, shown());
	EXPECT_EQ(1u, warnings.messages.size());
}
