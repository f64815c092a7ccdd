// The verb bar's alternative skin: geometry of its buttons and strip, and its drawing.

#include <gtest/gtest.h>

#include "gui/dialogs.h"

#include "common/config-manager.h"
#include "common/system.h"
#include "fixtures/view_fixtures.h"
#include "tovan/actionbar.h"

using namespace Tovan;
using TovanTest::TextSprite;
using TovanTest::ViewWorld;

TEST(ViewActionBar, StripGeometryFollowsTheArrowPictures) {
	struct Case {
		const char *name;
		int arrowWidth; // 0: no arrow pictures listed
		int scrollWidth, itemWidth, rightScrollX;
	} cases[] = {
		{"no arrow pictures", 0, 22, 26, 292},
		{"16-pixel arrows", 16, 22, 26, 292},
		{"30-pixel arrows", 30, 36, 24, 298},
	};
	for (const Case &c : cases) {
		ViewWorld w(1);
		View1 &v = w.makeView();
		if (c.arrowWidth) {
			w.engine()._protagonistInventoryButtonIcons = Common::Array<uint16>{1, 2, 11, 12, 13, 9};
			for (int k : {10, 11}) {
				w.engine()._uiImages[k].sprite.width = (uint16)c.arrowWidth;
				w.engine()._uiImages[k].sprite.height = 5;
				w.engine()._uiImages[k].sprite.pixels = Common::Array<byte>(c.arrowWidth * 5, 9);
			}
		}
		ActionBar bar(&v);
		EXPECT_EQ(c.scrollWidth, bar.getScrollButtonWidth()) << c.name;
		EXPECT_EQ(c.itemWidth, bar.getInvItemWidth()) << c.name;
		EXPECT_EQ(c.rightScrollX, bar.getInvScrollRightRect().left) << c.name;
		EXPECT_EQ(Common::Rect(166 + c.scrollWidth + c.itemWidth, 239, 166 + c.scrollWidth + 2 * c.itemWidth, 264),
		          bar.getInvItemRect(5))
		    << c.name;
	}
	EXPECT_EQ(Common::Rect(84, 239, 162, 264), ActionBar::getVerbRect(3));
}

TEST(ViewActionBar, AltSkinDrawsBelowTheGameArea) {
	ViewWorld wide(1, 7 | 256); // the modern interface gives a 264-line screen
	TovanEngine &e = wide.engine();
	e._uiImages[31].sprite.width = e._uiImages[31].sprite.height = 2;
	e._uiImages[31].sprite.pixels = Common::Array<byte>{40, 41, 41, 40};
	e._uiImages[30].sprite.width = e._uiImages[30].sprite.height = 1;
	e._uiImages[30].sprite.pixels = Common::Array<byte>{42};
	e._uiImages[32].sprite.width = e._uiImages[32].sprite.height = 1;
	e._uiImages[32].sprite.pixels = Common::Array<byte>{43};
	wide.setDialogueFont("GEHSCAUNZRD", TextSprite(3, 5, 7));
	GameObject *actor = wide.addObject(1, 100, 150, TextSprite(2, 2, 3));
	GameObject *item = wide.addObject(8, 0, 0, TextSprite(2, 2, 3));
	item->sceneIndex = 1024 + 1;
	item->blobs[19] = TovanTest::makeFrameBlob(TextSprite(4, 4, 60));
	(void)actor;
	View1 &v = wide.makeView();
	ASSERT_EQ(264, wide.screen().h);
	ASSERT_TRUE(v._actionBar);
	EXPECT_TRUE(v.shouldShowActionBar());
	EXPECT_EQ(200, v.actionBarTopY());
	wide.interp()._mouseMode = Script::Look;
	v.draw();
	EXPECT_EQ(1, v._actionBar->_activeVerb) << "follows the cursor mode";
	EXPECT_EQ(1u, v._actionBar->_items.size());
	EXPECT_TRUE(Testing::compareToGolden(TovanTest::surfaceFrame(wide.screen(), e._palette.data()),
	                                     "engines/tovan/tests/golden/view_action_bar.png"));
	// The item's icon is fitted into slot 0, inset by one pixel: 24 x 23 inside 26 x 25, so
	// the 4 x 4 icon grows to 23 x 23 at the inner rectangle's left.
	const Common::Rect slot = v._actionBar->getInvItemRect(0);
	EXPECT_EQ(60u, wide.screen().getPixel(slot.left + 1, slot.top + 1));
	EXPECT_EQ(60u, wide.screen().getPixel(slot.left + 23, slot.top + 23));
	EXPECT_NE(60u, wide.screen().getPixel(slot.left + 24, slot.top + 12));

	// An actor in another scene hides the bar and clears the band below the game.
	actor->sceneIndex = 2;
	EXPECT_FALSE(v.shouldShowActionBar());
	v.draw();
	EXPECT_EQ(0u, wide.screen().getPixel(5, 230));
}

TEST(ViewActionBar, SentenceLineAndClicks) {
	ViewWorld w(1, 7 | 256);
	w.addObject(1, 100, 150, TextSprite(2, 2, 3));
	for (uint16 id = 10; id < 20; id++) {
		GameObject *item = w.addObject(id, 0, 0, TextSprite(2, 2, 3));
		item->sceneIndex = 1024 + 1;
		item->blobs[19] = TovanTest::makeFrameBlob(TextSprite(4, 4, (byte)id));
	}
	View1 &v = w.makeView();
	ActionBar &bar = *v._actionBar;
	Script::ScriptExecutor &se = w.interp();
	// The mouse rests on the bar, so only sentenceObject names a target.
	struct Case {
		int mode;
		const char *target;
		const char *sentence;
	} cases[] = {
		{Script::Use, "Truhe", "Benutze Truhe"},
		{Script::Talk, "Wirt", "Rede mit Wirt"},
		{Script::Look, "Bild", "Schaue an Bild"},
		{Script::Walk, "Tor", "Gehe zu Tor"},
		{Script::UseInventory, "Tor", "Gehe zu Tor"}, // nothing held
		{Script::Look, "", "Schaue"},
		{Script::UseInventory, "", "Benutze"},
		{Script::PanelCursor, "Tor", ""},
		{Script::Disabled, "", ""},
	};
	for (const Case &c : cases) {
		se._mouseMode = (Script::MouseMode)c.mode;
		bar.updateSentenceLine(c.target);
		if (!*c.target)
			bar.clearSentenceObject();
		g_system->warpMouse(10, 230);
		EXPECT_EQ(Common::String(c.sentence), bar.buildSentenceLine()) << c.mode << " " << c.target;
	}

	// While the cursor is disabled the bar takes presses without acting on them.
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, Common::Point(100, 220)));
	EXPECT_EQ(Script::Disabled, se._mouseMode);
	// Verb buttons set the mode; the strip scrolls by 8 within its 10 items.
	se._mouseMode = Script::Walk;
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, Common::Point(100, 220)));
	EXPECT_EQ(Script::Look, se._mouseMode);
	EXPECT_EQ(1, bar._activeVerb);
	const Common::Point right((int16)(bar.getInvScrollRightRect().left + 2), 220);
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, right));
	EXPECT_EQ(8, bar._stripScroll);
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, right));
	EXPECT_EQ(8, bar._stripScroll) << "16 is not below 10";
	// In Use mode a slot puts its item in hand.
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, Common::Point(60, 245))); // "Benutze"
	EXPECT_EQ(Script::Use, se._mouseMode);
	const Common::Rect slot = bar.getInvItemRect(1);
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, Common::Point((int16)(slot.left + 3), (int16)(slot.top + 3))));
	EXPECT_EQ(GameObjects::getObjectByIndex(19), v._activeInventoryItem);
	EXPECT_EQ(1024 + 19, se._interactedOther);
	EXPECT_EQ(Script::UseInventory, se._mouseMode);
	EXPECT_EQ(2, bar._activeVerb) << "UseInventory shows Benutze";
}

namespace {

AnimFrame frameOf(const TextSprite &s) {
	AnimFrame f;
	f.sprite.width = s.width;
	f.sprite.height = s.height;
	f.sprite.pixels = s.pixels;
	return f;
}

HudButton hudButton(int16 x, int16 y, uint16 id, uint16 page, byte normal, byte active, byte hover) {
	HudButton b;
	b.x = x;
	b.y = y;
	b.actionId = id;
	b.page = page;
	b.normalImage = frameOf(TextSprite({"aa", "a."}));
	for (uint i = 0; i < 3; i++)
		b.normalImage.sprite.pixels[i] = normal;
	if (active)
		b.activeImage = frameOf(TextSprite(2, 2, active));
	if (hover)
		b.pressedImage = frameOf(TextSprite(2, 2, hover));
	return b;
}

} // End of anonymous namespace

TEST(ViewActionBar, NativeHudPagesButtonsAndHover) {
	ViewWorld w(2);
	TovanEngine &e = w.engine();
	e._hudPanelHeight = 300; // HUD top
	e._hudMegapicHeight = 100;
	TovanTest::makeSurface(e._hudSurfaces[0], 640, 100, 77);
	e._hudSurfaceLoaded[0] = true;
	e._hudButtons.push_back(hudButton(10, 10, 1, 1, 20, 21, 22)); // "walk" on page 1
	e._hudButtons.push_back(hudButton(30, 10, 2, 1, 30, 31, 32)); // "look" on page 1
	e._hudButtons.push_back(hudButton(50, 10, 30, 2, 40, 41, 42)); // page 2 only
	e._hudButtons.push_back(hudButton(70, 10, 5, 1, 50, 0, 0));    // no other pictures
	w.addObject(1, 100, 150, TextSprite(2, 2, 3));
	View1 &v = w.makeView();
	ASSERT_TRUE(v._actionBar);
	EXPECT_EQ(300, v.actionBarTopY());
	w.interp()._mouseMode = Script::Walk;
	v.draw();
	Graphics::Screen &s = w.screen();
	EXPECT_EQ(77u, s.getPixel(5, 305)) << "page 1 background";
	EXPECT_EQ(21u, s.getPixel(10, 310)) << "the button of the current mode shows active";
	EXPECT_EQ(30u, s.getPixel(30, 310));
	EXPECT_EQ(77u, s.getPixel(50, 310)) << "buttons of other pages are not drawn";

	// Hovering shows the hover picture; a transparent pixel of the button is no hit.
	ActionBar &bar = *v._actionBar;
	EXPECT_EQ(nullptr, bar.findHudButtonAt(Common::Point(71, 311)));
	EXPECT_NE(nullptr, bar.findHudButtonAt(Common::Point(31, 311))) << "the active picture covers it";
	int index = 0;
	ASSERT_NE(nullptr, bar.findHudButtonAt(Common::Point(30, 310), &index));
	EXPECT_EQ(1, index);
	v.msgMouseMove(MouseMoveMessage(MouseMessage::Left, Common::Point(30, 310)));
	EXPECT_EQ(2, bar._hoverHudButtonId);
	v.draw();
	EXPECT_EQ(32u, s.getPixel(30, 310));

	// With the HUD page 0 the HUD takes no clicks.
	e._hudPage = 0;
	EXPECT_FALSE(bar.isPointInUI(Common::Point(30, 310)));
	EXPECT_EQ(nullptr, bar.findHudButtonAt(Common::Point(30, 310)));
}

TEST(ViewActionBar, NativeHudInventoryPaging) {
	ViewWorld w(2);
	TovanEngine &e = w.engine();
	e._hudPanelHeight = 300;
	e._hudMegapicHeight = 100;
	e._hudInventoryColumns = 4;
	e._hudInventoryRows = 2;
	const uint16 ids[] = {20, 21, 22, 23};
	for (int k = 0; k < 4; k++)
		e._hudButtons.push_back(hudButton((int16)(400 + 10 * k), 10, ids[k], 1, 20, 0, 0));
	w.addObject(1, 100, 150, TextSprite(2, 2, 3));
	for (uint16 id = 10; id < 20; id++)
		w.addObject(id, 0, 0, TextSprite(2, 2, 3))->sceneIndex = 1024 + 1;
	View1 &v = w.makeView();
	ASSERT_EQ(10u, v._inventoryItems.size());
	auto click = [&](uint16 id) {
		v.msgMouseDown(MouseDownMessage(MouseMessage::Left, Common::Point((int16)(400 + 10 * (id - 20)), 310)));
		return e._hudInventoryFirst;
	};
	struct Case {
		uint16 button;
		int16 first;
	} steps[] = {
		{23, 3}, {23, 3},       // a page on from 1 gives 3, and stays there
		{22, 1},                // a page back from 3 by 8 gives 1
		{20, 1},                // one back from 1 stays 1
	};
	for (const Case &c : steps)
		EXPECT_EQ(c.first, click(c.button)) << "button " << c.button;
	for (int i = 0; i < 12; i++)
		click(21);
	EXPECT_EQ(10, e._hudInventoryFirst) << "one at a time reaches the last item alone";
}

TEST(ViewActionBar, NativeHudSavePageListsTheSlots) {
	ViewWorld w(2);
	TovanEngine &e = w.engine();
	e._hudPanelHeight = 300;
	e._hudMegapicHeight = 100;
	e._hudPage = 2;
	e._hudButtons.push_back(hudButton(10, 10, 30, 2, 20, 21, 0)); // "save"
	e._hudButtons.push_back(hudButton(30, 10, 31, 2, 30, 31, 0)); // "load"
	uint16 *layout = e._hudSavePanelLayout.values;
	layout[0] = 100; // list x
	layout[1] = 20;  // list y
	layout[2] = 9;   // name width: three glyphs of 3
	layout[3] = 2;   // lines
	layout[4] = 10;  // line spacing
	w.setDialogueFont("ABCD", TextSprite(3, 5, 7));
	w.addObject(1, 100, 150, TextSprite(2, 2, 3));
	View1 &v = w.makeView();
	Graphics::Screen &s = w.screen();

	struct Case {
		int16 saveMode;
		byte saveButton, loadButton;
	} modes[] = {{1, 21, 30}, {2, 20, 31}, {0, 20, 30}};
	for (const Case &c : modes) {
		e._hudToggle = c.saveMode;
		e._hudSaveSlotNames = Common::StringArray{"AB", "ABCD", "C"};
		v.draw();
		EXPECT_EQ(c.saveButton, s.getPixel(10, 310)) << "save mode " << c.saveMode;
		EXPECT_EQ(c.loadButton, s.getPixel(30, 310)) << "save mode " << c.saveMode;
		// Line 0 shows both glyphs, line 1 is cut to the two glyphs that fit in 9 pixels, the
		// third name lies past the two lines.
		EXPECT_EQ(Common::String("777.777"), TovanTest::surfaceText(s, Common::Rect(100, 320, 107, 321)));
		EXPECT_EQ(Common::String("777.777....."),
		          TovanTest::surfaceText(s, Common::Rect(100, 330, 112, 331)));
		EXPECT_EQ(0u, s.getPixel(100, 340));
	}
	// An empty list is filled with the free-slot names before it is drawn.
	e._hudSaveSlotNames.clear();
	v.draw();
	EXPECT_EQ(2u, e._hudSaveSlotNames.size());
}

TEST(ViewActionBar, WithoutSavesTheSaveAndLoadButtonsTellWhy) {
	ViewWorld w(2);
	TovanEngine &e = w.engine();
	e._hudPanelHeight = 300;
	e._hudMegapicHeight = 100;
	e._hudPage = 2;
	e._hudButtons.push_back(hudButton(10, 10, 30, 2, 20, 21, 0)); // "save"
	e._hudButtons.push_back(hudButton(30, 10, 31, 2, 30, 31, 0)); // "load"
	w.addObject(1, 100, 150, TextSprite(2, 2, 3));
	View1 &v = w.makeView();
	for (int16 x : {10, 30}) {
		g_gui.clearRecords();
		v.msgMouseDown(MouseDownMessage(MouseMessage::Left, Common::Point(x, 310)));
		v.msgMouseUp(MouseUpMessage(MouseMessage::Left, Common::Point(x, 310)));
		EXPECT_EQ(0, e._hudToggle) << x;
		ASSERT_EQ(1u, g_gui.getErrorLog().size()) << x;
		EXPECT_TRUE(Common::String(g_gui.getErrorLog()[0]).contains("cannot be saved or loaded")) << x;
	}
}

TEST(ViewActionBar, AltSkinTranslatesVerbsAndDrawsArrows) {
	ViewWorld w(1, 7 | 256);
	TovanEngine &e = w.engine();
	// Glyph 'W' is 4 wide and 'G' 2 wide, so the centred label shows which text was drawn.
	Text &t = e._text;
	t._dialogueGlyphCount = 2;
	t._glyphs[0].code = 'W';
	t._glyphs[0].sprite.width = 4;
	t._glyphs[0].sprite.height = 3;
	t._glyphs[0].sprite.pixels = Common::Array<byte>(12, 50);
	t._glyphs[1].code = 'G';
	t._glyphs[1].sprite.width = 2;
	t._glyphs[1].sprite.height = 3;
	t._glyphs[1].sprite.pixels = Common::Array<byte>(6, 51);
	t._dialogueFontHeight = 3;
	e._uiLabelTranslations["Gehe"] = "W";
	// Up and down arrows of the inventory panel: pictures 11 and 12 (indexes 10 and 11).
	e._protagonistInventoryButtonIcons = Common::Array<uint16>{1, 2, 11, 12};
	e._uiImages[10].sprite.width = e._uiImages[10].sprite.height = 4;
	e._uiImages[10].sprite.pixels = Common::Array<byte>(16, 61);
	e._uiImages[11].sprite.width = e._uiImages[11].sprite.height = 4;
	e._uiImages[11].sprite.pixels = Common::Array<byte>(16, 62);
	w.addObject(1, 100, 150, TextSprite(2, 2, 3));
	View1 &v = w.makeView();
	w.interp()._mouseMode = Script::Walk;
	v.draw();
	Graphics::Screen &s = w.screen();
	ActionBar &bar = *v._actionBar;
	const Common::Rect walk = ActionBar::getVerbRect(0);
	const int labelTop = walk.top + (walk.height() - 3) / 2;
	int translated = 0, original = 0;
	for (int x = walk.left; x < walk.right; x++) {
		translated += s.getPixel(x, labelTop) == 50;
		original += s.getPixel(x, labelTop) == 51;
	}
	EXPECT_EQ(4, translated) << "the translated label, one 'W'";
	EXPECT_EQ(0, original) << "no 'G' of the German label";

	// The arrows stand centred in their 22 x 50 buttons; a hovered button shifts its arrow by one.
	const Common::Rect left = bar.getInvScrollLeftRect(), right = bar.getInvScrollRightRect();
	EXPECT_EQ(61u, s.getPixel(left.left + 9, left.top + 23));
	EXPECT_EQ(62u, s.getPixel(right.left + 9, right.top + 23));
	EXPECT_NE(62u, s.getPixel(right.left + 13, right.top + 27));
	bar._hoverScrollButton = 1;
	v.draw();
	EXPECT_EQ(62u, s.getPixel(right.left + 13, right.top + 27));
}

TEST(ViewActionBar, NativeHudSoundAndMusicSwitches) {
	ViewWorld w(2);
	TovanEngine &e = w.engine();
	e._hudPanelHeight = 300;
	e._hudMegapicHeight = 100;
	e._hudPage = 3;
	const uint16 ids[] = {62, 63};
	for (int k = 0; k < 2; k++)
		e._hudButtons.push_back(hudButton((int16)(10 + 10 * k), 10, ids[k], 3, 20, 0, 0));
	w.addObject(1, 100, 150, TextSprite(2, 2, 3));
	View1 &v = w.makeView();
	Script::ScriptExecutor &se = w.interp();
	e.setCurrentSoundData(Common::Array<unsigned char>(4000, 0x90), 0, 8000);
	e.playSample();
	ASSERT_TRUE(e.isSamplePlaying());
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, Common::Point(10, 310))); // sound on
	EXPECT_EQ(1, se._soundEnabled);
	EXPECT_TRUE(e.isSamplePlaying()) << "switching sound on leaves the sample playing";
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, Common::Point(20, 310))); // sound off
	EXPECT_EQ(0, se._soundEnabled);
	EXPECT_FALSE(e.isSamplePlaying()) << "switching sound off stops the sample";
}

// The engine keeps its answers while the setting stands: each class is answered for itself, and
// a setting changed (or removed, which means 7) is answered as it is now.
TEST(ViewActionBar, EachEnhancementClassIsAnsweredAsTheSettingIsNow) {
	ViewWorld w(1, 7);
	TovanEngine &e = w.engine();
	struct Case {
		int setting; // -1: the key removed
		bool bar, speech, first;
	} cases[] = {
		{7, false, false, true}, {256, true, false, false}, {16, false, true, false},
		{16 | 256, true, true, false}, {-1, false, false, true}, {0, false, false, false},
	};
	for (const Case &c : cases) {
		if (c.setting < 0)
			ConfMan.removeKey("enhancements");
		else
			ConfMan.setInt("enhancements", c.setting);
		// Asked twice, in both orders: a kept answer is the one of its own class.
		for (int round = 0; round < 2; round++) {
			EXPECT_EQ(c.speech, e.enhancementEnabled(16)) << c.setting;
			EXPECT_EQ(c.bar, e.enhancementEnabled(256)) << c.setting;
			EXPECT_EQ(c.first, e.enhancementEnabled(1)) << c.setting;
		}
		EXPECT_EQ(c.bar ? 264 : 200, e.screenHeight()) << c.setting;
	}
}

TEST(ViewActionBar, EachFrameReadsTheBarSettingAnew) {
	// A frame reads the setting once for all it draws; between frames the view asks again.
	ViewWorld w(1, 7);
	View1 &v = w.makeView();
	v.drawSceneFrame(false);
	EXPECT_FALSE(v.hasPersistentActionBar());
	EXPECT_FALSE(v._actionBar);
	ConfMan.setInt("enhancements", 7 | 256);
	EXPECT_TRUE(v.hasPersistentActionBar());
	EXPECT_TRUE(v.blitContext().barPersistent);
	v.drawSceneFrame(true);
	EXPECT_TRUE(v._actionBar);
	ConfMan.setInt("enhancements", 7);
	EXPECT_FALSE(v.hasPersistentActionBar());
	EXPECT_FALSE(v.blitContext().barPersistent);
}
