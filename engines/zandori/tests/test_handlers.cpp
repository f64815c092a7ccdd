// The puzzle handlers on the synthetic world's room 0: the two tables, doors, drawers, pick-ups,
// the shop, one-line texts, the default responses and the multi-step puzzles kept in flags.
// Hot spot 1 of the room takes the extra id each case needs.

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/metaengine.h"
#include "zandori/sound.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

// Room 0 plays sound 1 on opening a door and sound 2 on closing one. It has a third exit for the
// doors that open exit 2, and a walk box around the place the shop sends him to.
WorldDef handlerWorld() {
	WorldDef w = smallWorld();
	ByteBuffer texts;
	for (int i = 0; i < 180; i++) {
		// Text 59 is another character's line, in colour 22.
		if (i == 59) {
			put8(texts, 0x08);
			put8(texts, 22);
		}
		Testing::appendText(texts, Common::String::format("T%d", i).c_str());
		put8(texts, 0xFD);
	}
	w.hardcodedTexts = texts;
	static const int kStickers[] = { 7,  13, 14, 18, 19, 22, 26, 28, 32, 34, 36, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
	                                 50, 52, 54, 55, 56, 57, 58, 61, 63, 66, 68, 70, 71, 72, 91, 93, 95, 97, 98, 99, 100, 101, 102,
	                                 104, 120, 121, 122, 124, 133 };
	for (int s : kStickers)
		w.stickers.push_back(StickerDef{ s, 10, 10, 4, 4, filled(16, 9) });
	ExitDef third;
	third.targetRoom = 1;
	third.enabled = 0;
	third.x = 300;
	third.w = 10;
	third.h = 10;
	w.rooms[0].exits.push_back(third);
	Zandori::WalkBox shop;
	shop._x = 200;
	shop._y = 270;
	shop._w = 60;
	shop._h = 25;
	w.rooms[0].boxes.push_back(shop);
	w.rooms[0].sfx[0] = 1;
	w.rooms[0].sfx[1] = 2;
	w.rooms[0].sfx[2] = 3;
	for (int i = 1; i <= 3; i++)
		w.sounds.push_back(PackEntry{ SOUND_FILENAMES[i], rawSound(20000) });
	// The rooms the handlers send him to (39, say) are plain copies of room 1.
	w.rooms.resize(40, w.rooms[1]);
	return w;
}

struct ZandoriHandlers : public ::testing::Test {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;

	void SetUp() override {
		ASSERT_TRUE(writeWorld(host.gameDir(), handlerWorld()));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
		z()._dialogManager->_spoken.clear();
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	HotSpot &spot(int16 extra) {
		HotSpot &h = z()._roomManager->_currentRoomHotspots[1];
		h._extra = extra;
		return h;
	}
	Common::StringArray said() {
		Common::StringArray out;
		for (const SpokenLine &l : z()._dialogManager->_spoken)
			out.push_back(l.text);
		z()._dialogManager->_spoken.clear();
		return out;
	}
	bool live(int sticker) {
		for (const Sticker &s : z()._roomManager->_currentRoomStickers)
			if (s._stickerIndex == sticker)
				return true;
		return false;
	}
	bool recorded(int sticker, byte room = 0) {
		for (const Sticker &s : z()._gameState->_roomStickers[room])
			if (s._stickerIndex == sticker)
				return true;
		return false;
	}
	bool playing(byte sound) { return z()._soundManager->isSoundIndexPlaying(sound); }
	int count(byte item) {
		int n = 0;
		for (byte i : z()._gameState->_inventory)
			n += i == item;
		return n;
	}
};

TEST_F(ZandoriHandlers, TheRoomDoorOpensLiveOnlyAndOpeningItAgainTouchesNothing) {
	Exit &exit0 = z()._roomManager->_currentRoomExits[0];
	exit0._isEnabled = 0;
	z().executeAction(kVerbOpen, &spot(268));
	EXPECT_EQ(1, exit0._isEnabled);
	EXPECT_TRUE(live(93));
	EXPECT_FALSE(recorded(93));
	EXPECT_TRUE(z()._gameState->_roomExitChanges[0].empty());
	EXPECT_TRUE(playing(1));
	EXPECT_TRUE(said().empty());

	z()._soundManager->stopAllSounds();
	exit0._isEnabled = 0;
	z().executeAction(kVerbOpen, &spot(268));
	EXPECT_EQ(Common::StringArray{ "T4" }, said());
	EXPECT_EQ(0, exit0._isEnabled);
	EXPECT_FALSE(playing(1));

	// Closing it works while in the room; after the room is entered again it was never open.
	z().executeAction(kVerbClose, &spot(268));
	EXPECT_FALSE(live(93));
	EXPECT_TRUE(playing(2));
	z().executeAction(kVerbOpen, &spot(268));
	z().setScreen(0);
	z().executeAction(kVerbClose, &spot(268));
	EXPECT_EQ(Common::StringArray{ "T5" }, said());
}

// Every door row: open enables its exit and shows its sticker (for good, or only until the room
// is left), with room sound 0; open again says its text and changes nothing; close undoes both
// with room sound 1; close again says its text. The guards are set open.
TEST_F(ZandoriHandlers, EveryDoorRowOpensAndClosesItsExitAndSticker) {
	struct Case {
		int16 extra;
		int exit, sticker;
		const char *openAgain, *closeAgain; // nullptr: no close row
		bool liveOnly;
	};
	const Case cases[] = {
		{ 268, 0, 93, "T4", "T5", true },   { 282, 2, 7, "T4", "T5", false },   { 370, 1, 32, "T2", "T3", true },
		{ 374, 0, 34, "T2", nullptr, true }, { 290, 0, 13, "T2", "T3", false }, { 312, 1, 22, "T4", "T5", false },
		{ 355, 0, 26, "T4", "T5", false },  { 363, 0, 28, "T4", "T5", false },  { 388, 2, 50, "T2", "T3", false },
		{ 393, 1, 52, "T2", "T3", true },   { 400, 1, 57, "T4", "T5", false },  { 434, 0, 68, "T2", "T3", false },
		{ 465, 0, 66, "T2", "T3", true },   { 621, 2, 124, "T4", "T5", true },
	};
	GameStateData &s = *z()._gameState;
	for (int flag : { 7, 46, 49, 50, 51 })
		s.setFlag(flag, 1);
	ASSERT_EQ(3u, z()._roomManager->_currentRoomExits.size());
	for (const Case &c : cases) {
		SCOPED_TRACE(c.extra);
		s._roomExitChanges[0].clear();
		Exit &exit = z()._roomManager->_currentRoomExits[c.exit];
		exit._isEnabled = 0;
		z()._soundManager->stopAllSounds();
		z().executeAction(kVerbOpen, &spot(c.extra));
		EXPECT_TRUE(said().empty());
		EXPECT_EQ(1, exit._isEnabled);
		EXPECT_TRUE(live(c.sticker));
		EXPECT_EQ(!c.liveOnly, recorded(c.sticker));
		ASSERT_EQ(c.liveOnly ? 0u : 1u, s._roomExitChanges[0].size());
		EXPECT_TRUE(playing(1));

		z()._soundManager->stopAllSounds();
		exit._isEnabled = 0;
		z().executeAction(kVerbOpen, &spot(c.extra));
		EXPECT_EQ(Common::StringArray{ c.openAgain }, said());
		EXPECT_EQ(0, exit._isEnabled);
		EXPECT_FALSE(playing(1));
		exit._isEnabled = 1;
		if (!c.closeAgain) {
			z()._roomManager->removeSticker(c.sticker);
			continue;
		}

		z().executeAction(kVerbClose, &spot(c.extra));
		EXPECT_TRUE(said().empty());
		EXPECT_EQ(0, exit._isEnabled);
		EXPECT_FALSE(live(c.sticker));
		EXPECT_FALSE(recorded(c.sticker));
		if (!c.liveOnly) {
			EXPECT_EQ(0, s._roomExitChanges[0].back()._isEnabled);
		}
		EXPECT_TRUE(playing(2));
		z().executeAction(kVerbClose, &spot(c.extra));
		EXPECT_EQ(Common::StringArray{ c.closeAgain }, said());
	}
}

TEST_F(ZandoriHandlers, DoorsKeptInTheChangeListsAndTheirGuards) {
	// The shop door waits for flag 46, then opens for good: exit 0 and sticker 13 recorded.
	z().executeAction(kVerbOpen, &spot(290));
	EXPECT_EQ(Common::StringArray{ "T16" }, said());
	EXPECT_FALSE(live(13));
	z()._gameState->setFlag(46, 1);
	z().executeAction(kVerbOpen, &spot(290));
	EXPECT_TRUE(live(13));
	EXPECT_TRUE(recorded(13));
	ASSERT_EQ(1u, z()._gameState->_roomExitChanges[0].size());
	EXPECT_EQ(1, z()._gameState->_roomExitChanges[0][0]._isEnabled);
	z().executeAction(kVerbOpen, &spot(290));
	EXPECT_EQ(Common::StringArray{ "T2" }, said());
	z().executeAction(kVerbClose, &spot(290));
	EXPECT_FALSE(recorded(13));
	EXPECT_EQ(0, z()._gameState->_roomExitChanges[0][0]._isEnabled);
	z().executeAction(kVerbClose, &spot(290));
	EXPECT_EQ(Common::StringArray{ "T3" }, said());

	// The museum door: flags 49, 50 and 7 in turn.
	struct Case {
		byte f49, f50, f7;
		const char *text;
	};
	const Case cases[] = { { 0, 1, 1, "T27" }, { 1, 0, 1, "T24" }, { 1, 1, 0, "T25" } };
	for (const Case &c : cases) {
		z()._gameState->setFlag(49, c.f49);
		z()._gameState->setFlag(50, c.f50);
		z()._gameState->setFlag(7, c.f7);
		z().executeAction(kVerbOpen, &spot(312));
		EXPECT_EQ(Common::StringArray{ c.text }, said());
	}

	// The architect's door from inside: sticker 104 shows it closed.
	z().executeAction(kVerbOpen, &spot(800));
	EXPECT_EQ(Common::StringArray{ "T4" }, said());
	z().executeAction(kVerbClose, &spot(800));
	EXPECT_TRUE(live(104));
	EXPECT_FALSE(recorded(104));
	EXPECT_EQ(0, z()._roomManager->_currentRoomExits[0]._isEnabled);
	z().executeAction(kVerbClose, &spot(800));
	EXPECT_EQ(Common::StringArray{ "T5" }, said());
	z().executeAction(kVerbOpen, &spot(800));
	EXPECT_FALSE(live(104));
	EXPECT_EQ(1, z()._roomManager->_currentRoomExits[0]._isEnabled);
}

TEST_F(ZandoriHandlers, DrawersAndTheKitchenDrawersFlags) {
	// The room drawer: its hot spot goes only when the three hot spots 1, 2 and 3 are all there.
	HotSpot &drawer = spot(261);
	z().executeAction(kVerbOpen, &drawer);
	EXPECT_TRUE(live(91));
	EXPECT_TRUE(recorded(91));
	EXPECT_EQ(1, drawer._isEnabled);
	z().executeAction(kVerbOpen, &drawer);
	EXPECT_EQ(Common::StringArray{ "T2" }, said());
	z().executeAction(kVerbClose, &drawer);
	EXPECT_FALSE(live(91));
	z().executeAction(kVerbClose, &drawer);
	EXPECT_EQ(Common::StringArray{ "T3" }, said());

	struct Case {
		byte flag1, flag62;
		const char *text;
		bool gives;
	};
	const Case cases[] = { { 0, 0, "T52", false }, { 1, 1, "T55", false }, { 1, 0, "T54", true } };
	for (const Case &c : cases) {
		z()._gameState->setFlag(1, c.flag1);
		z()._gameState->setFlag(62, c.flag62);
		z().executeAction(kVerbOpen, &spot(375));
		EXPECT_EQ(Common::StringArray{ c.text }, said());
		EXPECT_EQ(c.gives ? 1 : 0, count(63));
		EXPECT_EQ(c.gives, live(36));
		EXPECT_EQ(1, z()._gameState->getFlag(62) || !c.gives);
	}
}

TEST_F(ZandoriHandlers, PickingUpTakesTheItemThenTheRowPatchesTheRoom) {
	z()._gameState->_selectedItem = -1;
	HotSpot &book = spot(0);
	z().doAction(kVerbPickup, &book);
	ASSERT_EQ(1u, z()._gameState->_inventory.size());
	EXPECT_EQ(0, z()._gameState->_inventory[0]);
	EXPECT_EQ(0, z()._gameState->_selectedItem); // the first item is selected
	EXPECT_EQ(0, book._isEnabled);
	EXPECT_EQ(1u, z()._gameState->_roomHotSpotChanges[0].size());
	EXPECT_TRUE(live(95));
	EXPECT_TRUE(recorded(95));

	// A second item keeps the selection; an extra without a row of its own takes the default row.
	HotSpot &stone = spot(30);
	stone._isEnabled = 1;
	z().doAction(kVerbPickup, &stone);
	EXPECT_EQ(1, count(30));
	EXPECT_EQ(0, z()._gameState->_selectedItem);
	EXPECT_TRUE(said().empty());

	// The shop's goods and extras above 112 are not taken by the pick-up rule.
	HotSpot &cable = spot(308);
	cable._isEnabled = 1;
	z().doAction(kVerbPickup, &cable);
	EXPECT_EQ(0, count(52));
	EXPECT_EQ(1, cable._isEnabled);
	EXPECT_EQ(1, z()._gameState->getFlag(6)); // moveCable ran
}

TEST_F(ZandoriHandlers, TheShopSellsForOneCoin) {
	HotSpot &guitar = spot(65);
	z().doAction(kVerbPickup, &guitar);
	EXPECT_EQ(Common::StringArray{ "T62" }, said());
	EXPECT_EQ(0, count(65));
	EXPECT_EQ(1, guitar._isEnabled);

	z()._gameState->addInventoryItem(5);
	z()._gameState->addInventoryItem(5);
	z().doAction(kVerbPickup, &guitar);
	EXPECT_EQ(1, count(65));
	EXPECT_EQ(1, count(5));
	EXPECT_EQ(0, guitar._isEnabled);
	EXPECT_TRUE(live(38));
	EXPECT_TRUE(recorded(38));
	EXPECT_EQ(-1, z()._currentHotspot);
	EXPECT_EQ(kDirLeft, z()._ormund._direction);
	EXPECT_EQ((Common::StringArray{ "T63", "T64", "T65" }), said());
}

// Every row of the shop: the item its hot spot holds for one of two coins, its sticker, texts
// 63 to 65 said at (224, 283) facing left; the monkey brain's row also hides sprite 15.
TEST_F(ZandoriHandlers, EveryShopRowSellsItsItemAndShowsItsSticker) {
	struct Case {
		int16 extra;
		int sticker;
	};
	const Case cases[] = { { 65, 38 }, { 66, 39 }, { 67, 40 }, { 68, 41 }, { 69, 42 }, { 70, 43 },
		                   { 71, 44 }, { 72, 45 }, { 73, 46 }, { 74, 47 }, { 6, 48 },  { 7, 49 } };
	Sprite &shopkeeper = z()._roomManager->_currentRoomAnims[0];
	shopkeeper._index = 15;
	const uint8 shown = shopkeeper._zOrder;
	GameStateData &s = *z()._gameState;
	Engine::resetQuitState(); // he walks
	bool brainSold = false;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.extra);
		s._inventory.clear();
		s.addInventoryItem(5);
		s.addInventoryItem(5);
		HotSpot &goods = spot(c.extra);
		goods._isEnabled = 1;
		z()._currentHotspot = goods._index;
		z().doAction(kVerbPickup, &goods);
		EXPECT_EQ(1, count((byte)c.extra));
		EXPECT_EQ(1, count(5));
		EXPECT_EQ(2u, s._inventory.size());
		EXPECT_EQ(0, goods._isEnabled);
		EXPECT_TRUE(live(c.sticker));
		EXPECT_TRUE(recorded(c.sticker));
		EXPECT_EQ(-1, z()._currentHotspot);
		EXPECT_EQ(Common::Point(224, 283), Common::Point((int16)z()._ormund._x, (int16)z()._ormund._y));
		EXPECT_EQ(kDirLeft, z()._ormund._direction);
		EXPECT_EQ((Common::StringArray{ "T63", "T64", "T65" }), said());
		brainSold = brainSold || c.extra == 69;
		EXPECT_EQ(brainSold ? 255 : shown, shopkeeper._zOrder);
		EXPECT_EQ(brainSold ? 1u : 0u, s._roomSpriteChanges[0].size());
	}
}

// The pick-up rows: the item is taken by the pick-up rule, then the row shows its sticker; the
// letter and the map give their own item instead.
TEST_F(ZandoriHandlers, EveryPickUpRowPatchesTheRoom) {
	struct Case {
		int16 extra;
		int item;    // the item he holds afterwards
		int sticker; // -1: none
		bool disabled;
	};
	const Case cases[] = {
		{ 4, 4, 133, true },  { 60, 60, 70, true },  { 61, 61, 72, true },    { 62, 62, 71, true },  { 87, 87, 99, true },
		{ 88, 88, 97, true }, { 89, 89, 98, true },  { 112, 112, 100, true }, { 357, 9, -1, false }, { 628, 98, -1, false },
	};
	GameStateData &s = *z()._gameState;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.extra);
		s._inventory.clear();
		HotSpot &h = spot(c.extra);
		h._isEnabled = 1;
		h._actionMask = 0x08;
		z().doAction(kVerbPickup, &h);
		EXPECT_EQ(Common::Array<byte>{ (byte)c.item }, s._inventory);
		EXPECT_EQ(c.disabled ? 0 : 1, h._isEnabled);
		if (c.sticker >= 0) {
			EXPECT_TRUE(live(c.sticker));
			EXPECT_TRUE(recorded(c.sticker));
		}
		EXPECT_EQ(c.extra == 357 ? 0 : 0x08, h._actionMask);
		EXPECT_TRUE(said().empty());
	}
}

TEST_F(ZandoriHandlers, OneLineHandlersSayTheirText) {
	struct Case {
		int16 extra;
		VerbIcon verb;
		int item; // -1: the verb, else this item used on the hot spot
		Common::StringArray texts;
	};
	const Case cases[] = {
		{ 263, kVerbOpen, -1, { "T0" } },      { 277, kVerbOpen, -1, { "T6" } },   { 273, kVerbPickup, -1, { "T7" } },
		{ 283, kVerbPickup, -1, { "T12" } },   { 284, kVerbPickup, -1, { "T12" } }, { 310, kVerbPickup, -1, { "T37" } },
		{ 311, kVerbPickup, -1, { "T37" } },   { 613, kVerbOpen, -1, { "T92" } },   { 295, kVerbItem, 4, { "T17" } },
		{ 358, kVerbItem, 4, { "T51" } },      { 347, kVerbItem, 8, { "T42", "T43", "T44" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.extra);
		if (c.item >= 0) {
			z()._gameState->addInventoryItem((byte)c.item);
			z()._gameState->_selectedItem = (int16)c.item;
		}
		z().executeAction(c.verb, &spot(c.extra));
		EXPECT_EQ(c.texts, said());
	}
}

TEST_F(ZandoriHandlers, AnItemWithoutARowIsRefusedAndKept) {
	z()._gameState->addInventoryItem(30);
	z()._gameState->_selectedItem = 30;
	z()._ormund._direction = kDirUp;
	for (int i = 0; i < 40; i++) {
		z().executeAction(kVerbItem, &spot(999));
		const Common::StringArray t = said();
		ASSERT_EQ(1u, t.size());
		const int n = atoi(t[0].c_str() + 1);
		EXPECT_GE(n, 154);
		EXPECT_LE(n, 169);
	}
	EXPECT_EQ(1, count(30));
	EXPECT_EQ(kDirDown, z()._ormund._direction);

	// A library book given to the librarian is taken.
	z()._gameState->addInventoryItem(20);
	z()._gameState->_selectedItem = 20;
	z().executeAction(kVerbItem, &spot(358));
	EXPECT_EQ(Common::StringArray{ "T178" }, said());
	EXPECT_EQ(0, count(20));

	// Verb 9 has no row and no default.
	Testing::WarningLog log("No handler");
	z().executeAction(kVerbNinth, &spot(263));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ("No handler for hotspot 263 with action 9", log.messages[0]);
}

// A game text the program file lacks (its table holds ten texts) is said by no one and told,
// naming the file, whichever way the game asks for it.
TEST_F(ZandoriHandlers, AGameTextTheProgramFileLacksIsTold) {
	struct Case {
		const char *what;
		void (*ask)(ZandoriEngine &);
		const char *message;
	};
	const Case cases[] = {
		{ "a handler's line", [](ZandoriEngine &e) { e.sayText(12); }, "JUEGO.EXE: holds no game text 12" },
		{ "the door riddle", [](ZandoriEngine &e) { e.chooseCorrectDoor(); }, "JUEGO.EXE: holds no game text 94" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		z()._resourceManager->_hardcodedTexts.resize(10);
		Common::forgetFileWarnings();
		Testing::WarningLog log("JUEGO.EXE");
		c.ask(z());
		EXPECT_TRUE(said().empty());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].hasPrefix(c.message)) << log.messages[0].c_str();
	}
}

TEST_F(ZandoriHandlers, TablesEndWithTheirTerminators) {
	int actions = 0, combinations = 0;
	while (ZandoriEngine::actionTable[actions].handler)
		actions++;
	while (ZandoriEngine::combinationTable[combinations].handler)
		combinations++;
	EXPECT_EQ(95, actions);
	EXPECT_EQ(25, combinations);
	EXPECT_EQ(-1, ZandoriEngine::actionTable[95].extra);
	EXPECT_EQ(kVerbNoAction, ZandoriEngine::actionTable[95].verb);
	EXPECT_EQ(-1, ZandoriEngine::combinationTable[25].item);
	EXPECT_EQ(-1, ZandoriEngine::combinationTable[25].extra);
	// Every verb 0 to 7 has its default row.
	for (int v = 0; v < 8; v++)
		EXPECT_EQ(-1, ZandoriEngine::actionTable[87 + v].extra);
}

TEST_F(ZandoriHandlers, FlagPuzzles) {
	GameStateData &s = *z()._gameState;
	// Cash: a granted withdrawal gives item 75; more than 12 coins are refused.
	s.setFlag(0, 1);
	s.addInventoryItem(2);
	s._selectedItem = 2;
	z().executeAction(kVerbItem, &spot(281));
	EXPECT_EQ(1, count(75));
	EXPECT_EQ(0, s.getFlag(0));
	EXPECT_EQ(2, s.getCurrentRoot(20, 0));
	z().executeAction(kVerbItem, &spot(281));
	EXPECT_EQ(1, count(5));
	// Twelve coins still get one more; thirteen are refused.
	for (int i = 0; i < 11; i++)
		s.addInventoryItem(5);
	z().executeAction(kVerbItem, &spot(281));
	EXPECT_EQ(13, count(5));
	said();
	z().executeAction(kVerbItem, &spot(281));
	EXPECT_EQ(13, count(5));
	EXPECT_EQ(Common::StringArray{ "T11" }, said());

	// The museum guard unlocks the museum when paid and shown the card, in either order.
	s.setFlag(49, 1);
	s._selectedItem = 5;
	z().executeAction(kVerbItem, &spot(309));
	EXPECT_EQ(12, count(5));
	EXPECT_FALSE(recorded(87, 4));
	s.addInventoryItem(1);
	s._selectedItem = 1;
	z().executeAction(kVerbItem, &spot(309));
	EXPECT_TRUE(recorded(87, 4));
	EXPECT_TRUE(recorded(90, 4));
	EXPECT_EQ(3, s.getCurrentRoot(4, 0));
	EXPECT_EQ((Common::StringArray{ "T65", "T23" }), said());

	// Wall symbols count only after flag 15, each once; all four open the way.
	z().executeAction(kVerbPush, &spot(435));
	EXPECT_EQ(0, s.getFlag(57));
	s.setFlag(15, 1);
	const int16 symbols[] = { 438, 435, 435, 437 };
	for (int16 e : symbols)
		z().executeAction(kVerbPush, &spot(e));
	EXPECT_EQ(13, s.getFlag(57));
	EXPECT_EQ(0, s.getFlag(16));
	z().executeAction(kVerbPush, &spot(436));
	EXPECT_EQ(15, s.getFlag(57));
	EXPECT_EQ(1, s.getFlag(16));
	EXPECT_TRUE(live(61));
	EXPECT_TRUE(live(63));

	// Stones: a stone in hand refuses; two stones, then the mud.
	said();
	z().doAction(kVerbPickup, &spot(605));
	EXPECT_EQ(1, count(91));
	z().doAction(kVerbPickup, &spot(606));
	EXPECT_EQ(Common::StringArray{ "T88" }, said());
	s.removeInventoryItem(91);
	z().doAction(kVerbPickup, &spot(608));
	EXPECT_EQ(Common::StringArray{ "T90" }, said());
	z().doAction(kVerbPickup, &spot(607));
	z().doAction(kVerbPickup, &spot(606));
	EXPECT_EQ(Common::StringArray{ "T88" }, said());
	s.removeInventoryItem(91);
	z().doAction(kVerbPickup, &spot(606));
	EXPECT_EQ(Common::StringArray{ "T89" }, said());
	z().doAction(kVerbPickup, &spot(608));
	EXPECT_EQ(1, count(92));
	EXPECT_EQ(3, s.getFlag(32));
	EXPECT_EQ(Common::StringArray{ "T91" }, said());

	// Water on the fake stone three times, then nothing.
	for (int n = 0; n < 4; n++) {
		s.addInventoryItem(86);
		s._selectedItem = 86;
		z().executeAction(kVerbItem, &spot(614));
	}
	EXPECT_EQ(3, s.getFlag(34));
	EXPECT_TRUE(live(120) && live(121) && live(122));
	EXPECT_EQ(1, count(86));
	EXPECT_EQ(3, count(76));
}

TEST_F(ZandoriHandlers, TheThirdPartTwoObjectOpensTheTravelAgency) {
	z().addInventoryItem(17);
	z().addInventoryItem(59);
	EXPECT_EQ(0, z()._gameState->getFlag(51));
	z().addInventoryItem(24);
	EXPECT_EQ(1, z()._gameState->getFlag(51));
	EXPECT_EQ(24, z()._lastPickedItem);
	const int stickers[] = { 54, 55, 56, 58 };
	for (int st : stickers)
		EXPECT_TRUE(recorded(st, 19));
	// Once open, it stays: no second set of stickers.
	z().addInventoryItem(24);
	EXPECT_EQ(4u, z()._gameState->_roomStickers[19].size());
}

TEST_F(ZandoriHandlers, ItemsUsedOnTheProtagonist) {
	struct Case {
		int item;
		Common::Array<byte> held;
		int flag; // set before, -1 none
		Common::StringArray texts;
		Common::Array<byte> after; // the inventory afterwards
	};
	const Case cases[] = {
		{ 0, { 0 }, -1, { "T57" }, { 0 } },
		{ 9, { 9 }, -1, { "T39" }, { 9 } },
		{ 34, { 34 }, -1, { "T59" }, { 34 } },
		{ 59, { 59 }, -1, { "T60" }, { 59, 64 } },
		{ 59, { 59, 64 }, -1, { "T61" }, { 59, 64 } },
		{ 87, { 87 }, -1, { "T79" }, { 87 } },
		{ 101, { 101 }, -1, { "T107" }, { 101 } },
		{ 109, { 110, 109 }, -1, { "T133" }, { 110, 109 } },
		{ 108, { 110, 108 }, -1, { "T134" }, { 110, 108 } },
		{ 109, { 108, 110, 109 }, -1, { "T135" }, { 83 } },
		{ 20, { 20 }, -1, { "T177" }, { 20 } },
		{ 24, { 24 }, 56, { "T86" }, { 24 } },
		{ 24, { 24 }, -1, { "T58" }, { 24 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.item);
		GameStateData &s = *z()._gameState;
		s.clear();
		for (byte i : c.held)
			s.addInventoryItem(i);
		if (c.flag >= 0)
			s.setFlag(c.flag, 1);
		z().useOnOrmund(c.item);
		EXPECT_EQ(c.texts, said());
		EXPECT_EQ(c.after, s._inventory);
	}
	GameStateData &s = *z()._gameState;
	EXPECT_EQ(1, s.getFlag(9));
	EXPECT_EQ(2, s.getCurrentRoot(14, 0));
	s.clear();
	z().useOnOrmund(24);
	s.setFlag(56, 1);
	z().useOnOrmund(24);
	EXPECT_EQ(44, s.getCurrentRoot(25, 0));
	// Item 34 is answered by another character; the protagonist says the others.
	z().useOnOrmund(34);
	ASSERT_EQ(3u, z()._dialogManager->_spoken.size());
	EXPECT_EQ(-1, z()._dialogManager->_spoken[1].speaker);
	EXPECT_EQ(22, z()._dialogManager->_spoken[2].colour);
	EXPECT_NE(-1, z()._dialogManager->_spoken[2].speaker);
	// Without item 110 the magazine pages are refused.
	said();
	s.addInventoryItem(109);
	z().useOnOrmund(109);
	const Common::StringArray t = said();
	ASSERT_EQ(1u, t.size());
	EXPECT_GE(atoi(t[0].c_str() + 1), 154);
}

TEST_F(ZandoriHandlers, TheDoorRiddleKnowsTheRightDoor) {
	struct Case {
		byte door;
		uint16 x;
		byte passed;
	};
	const Case cases[] = { { 1, 281, 1 }, { 1, 282, 0 }, { 2, 282, 1 }, { 2, 281, 0 }, { 0, 100, 0 } };
	Exit riddle;
	riddle._targetRoom = 48;
	z()._roomManager->_currentRoom = 46;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.x);
		z()._gameState->setFlag(59, 0);
		z()._gameState->setFlag(35, c.door);
		z()._ormund._x = c.x;
		z().exitTriggers(riddle);
		EXPECT_EQ(c.passed, z()._gameState->getFlag(59));
	}
}

TEST_F(ZandoriHandlers, ConversationActionCodesMoveRootsAndGiveItems) {
	GameStateData &s = *z()._gameState;
	struct RootCase {
		uint16 code;
		int root;
		int next;
	};
	const RootCase roots[] = {
		{ 264, 3, 5 }, { 353, 0, 2 }, { 272, 4, 5 }, { 340, 1, 2 }, { 383, 9, 10 }, { 308, 16, 17 },
		{ 308, 17, 2 }, { 308, 30, 2 }, { 364, 43, 27 }, { 364, 42, 43 }, { 356, 8, 3 }, { 320, 8, 2 },
		{ 357, 25, 2 }, { 362, 5, 6 },
	};
	for (const RootCase &c : roots) {
		SCOPED_TRACE(c.code);
		s.setCurrentRoot(12, -1, 0);
		z().dialogActionTrigger(c.code, 12, c.root);
		EXPECT_EQ(c.next, s.getCurrentRoot(12, 0));
	}

	// The quotes: fifteen good answers win item 106 once; a bad one never goes below 1.
	s.setFlag(54, 0);
	for (int i = 0; i < 15; i++)
		z().dialogActionTrigger(359, 12, 3);
	EXPECT_EQ(1, count(106));
	EXPECT_EQ(0, s.getFlag(54));
	s.setFlag(54, 1);
	z().dialogActionTrigger(358, 12, 3);
	EXPECT_EQ(1, s.getFlag(54));
	z().dialogActionTrigger(357, 12, 3);
	EXPECT_EQ(0, s.getFlag(54));
	z().dialogActionTrigger(357, 12, 3);
	EXPECT_EQ(0, s.getFlag(54));

	// Four gifts, in any order, open room 27's second root; a fifth changes nothing more.
	const uint16 gifts[] = { 290, 287, 289, 288 };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(-1, s.getCurrentRoot(27, 1));
		z().dialogActionTrigger(gifts[i], 12, 0);
	}
	EXPECT_EQ(2, s.getCurrentRoot(27, 1));
	s.setCurrentRoot(27, 7, 1);
	z().dialogActionTrigger(288, 12, 0);
	EXPECT_EQ(7, s.getCurrentRoot(27, 1));
	EXPECT_EQ(1, count(77));
	EXPECT_EQ(1, count(109));
	EXPECT_EQ(2, count(78));

	// Code 325 acts on the call that makes its counter 2 only.
	for (int i = 0; i < 3; i++) {
		s.setCurrentRoot(49, -1, 0);
		z().dialogActionTrigger(325, 12, 0);
		EXPECT_EQ(i == 1 ? 1 : -1, s.getCurrentRoot(49, 0));
	}

	// Code 277 grants a withdrawal; 273 adds two walk boxes; 332 gives item 104 once.
	z().dialogActionTrigger(277, 20, 1);
	EXPECT_EQ(1, s.getFlag(0));
	EXPECT_EQ(2, s.getCurrentRoot(20, 0));
	const uint32 boxes = z()._roomManager->_currentRoomWalkboxes.size();
	z().dialogActionTrigger(273, 0, 0);
	ASSERT_EQ(boxes + 2, z()._roomManager->_currentRoomWalkboxes.size());
	EXPECT_EQ(148, z()._roomManager->_currentRoomWalkboxes[boxes + 1]._w);
	EXPECT_EQ(2u, s._roomWalkBoxChanges[0].size());
	z().dialogActionTrigger(332, 0, 0);
	z().dialogActionTrigger(332, 0, 0);
	EXPECT_EQ(1, count(104));

	// Codes of descriptions.
	z().performActionTrigger(327);
	EXPECT_EQ(1, s.getFlag(15));
	HotSpot &tile = spot(462);
	tile._actionMask = 0x3F;
	z().performActionTrigger(294);
	EXPECT_EQ(1, tile._actionMask);
	said();
	z().performActionTrigger(281);
	EXPECT_EQ(Common::StringArray{ "T71" }, said());
	z().performActionTrigger(270);
	EXPECT_EQ((uint32)kStateComputer, s._gameState);
	z().performActionTrigger(999); // nothing
	EXPECT_TRUE(said().empty());
}

// The counts the story keeps in flags act once, on the value they reach; a player repeating a
// line or a gift for hours brings a count to its most, where it stays: it never comes round
// through 0 to that value again.
TEST_F(ZandoriHandlers, ACountingFlagStaysAtItsMostAndNeverActsAgain) {
	GameStateData &s = *z()._gameState;
	struct Case {
		uint16 code;
		int flag;
		int room, slot; // the root the count sets when it acts
	};
	const Case cases[] = {
		{ 325, 60, 49, 0 },
		{ 349, 52, 12, 1 },
		{ 350, 52, 12, 1 },
		{ 287, 58, 27, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.code);
		s.setFlag(c.flag, 250);
		s.setCurrentRoot(c.room, -1, c.slot);
		for (int i = 0; i < 20; i++)
			z().dialogActionTrigger(c.code, 12, 0);
		EXPECT_EQ(255, s.getFlag(c.flag));
		EXPECT_EQ(-1, s.getCurrentRoot(c.room, c.slot));
	}
}

TEST_F(ZandoriHandlers, TheDoorRiddleTheFormulaAndTheGuard) {
	GameStateData &s = *z()._gameState;
	// The pyramid map names one door, the same one every time.
	z().useOnOrmund(98);
	const byte door = s.getFlag(35);
	ASSERT_TRUE(door == 1 || door == 2);
	const Common::String name = door == 1 ? "T94red door" : "T94blue door";
	z().useOnOrmund(98);
	EXPECT_EQ((Common::StringArray{ name, name }), said());
	EXPECT_EQ(door, s.getFlag(35));

	// Four ingredients in the pot; the full pumpkin gives the empty one back.
	const int ingredients[] = { 90, 85, 81, 86 };
	for (int i = 0; i < 3; i++) {
		s.addInventoryItem((byte)ingredients[i]);
		s._selectedItem = (int16)ingredients[i];
		z().executeAction(kVerbItem, &spot(506));
	}
	EXPECT_EQ(3, s.getFlag(26));
	EXPECT_EQ(0, s.getFlag(27));
	s.addInventoryItem(86);
	s.addInventoryItem(30);
	s._selectedItem = 86;
	z().executeAction(kVerbItem, &spot(506));
	EXPECT_EQ(1, s.getFlag(27));
	EXPECT_EQ((Common::Array<byte>{ 88, 76, 82 }), s._inventory);
	EXPECT_EQ(39, z()._roomManager->_currentRoom);
	EXPECT_EQ(kDirUp, z()._ormund._direction);
}

TEST_F(ZandoriHandlers, WaterForTheGuardAndTheSunflower) {
	GameStateData &s = *z()._gameState;
	s.setCurrentRoot(36, 1, 0);
	for (int i = 0; i < 2; i++) {
		s.addInventoryItem(86);
		s._selectedItem = 86;
		z().executeAction(kVerbItem, &spot(500));
	}
	EXPECT_EQ(3, s.getCurrentRoot(36, 0));
	EXPECT_EQ(0, s.getFlag(22));
	EXPECT_EQ((Common::StringArray{ "T102", "T102" }), said());
	s.addInventoryItem(86);
	s._selectedItem = 86;
	z().executeAction(kVerbItem, &spot(500));
	EXPECT_EQ(1, s.getFlag(22));
	EXPECT_EQ(3, s.getCurrentRoot(36, 0));
	EXPECT_EQ((Common::StringArray{ "T102", "T103" }), said());
	EXPECT_EQ(3, count(76));
	ASSERT_EQ(1u, s._roomSpriteChanges[36].size());
	EXPECT_EQ(255, s._roomSpriteChanges[36][0]._zOrder);

	// The sunflower is asked for once, then refused, until flag 13 lets it be picked.
	z().doAction(kVerbPickup, &spot(609));
	EXPECT_EQ(Common::StringArray{ "T85" }, said());
	EXPECT_EQ(26, s.getCurrentRoot(25, 0));
	EXPECT_EQ(1, s.getFlag(56));
	z().doAction(kVerbPickup, &spot(609));
	EXPECT_EQ(Common::StringArray{ "T84" }, said());
	s.setFlag(13, 1);
	s.setFlag(48, 2);
	HotSpot &flower = spot(609);
	z().doAction(kVerbPickup, &flower);
	EXPECT_EQ(1, count(85));
	EXPECT_EQ(0, flower._isEnabled);
	EXPECT_EQ(1, s.getCurrentRoot(25, 0));
	EXPECT_EQ(Common::StringArray{ "T175" }, said()); // text 173 + the remarks made
	EXPECT_EQ(3, s.getFlag(48));
}

TEST_F(ZandoriHandlers, TheLibraryShelvesGiveTheMemorisedBook) {
	GameStateData &s = *z()._gameState;
	s.addInventoryItem(10); // the library card
	s._memorizedBookShelf = -1;
	z().executeAction(kVerbPickup, &spot(361));
	EXPECT_EQ(Common::StringArray{ "T46" }, said());
	s._memorizedBookShelf = 3;
	s._memorizedBookItem = 40;
	z().executeAction(kVerbPickup, &spot(361));
	EXPECT_EQ(Common::StringArray{ "T47" }, said());
	// Holding three books, the first of them goes back.
	s.addInventoryItem(12);
	s.addInventoryItem(30);
	s.addInventoryItem(11);
	z().executeAction(kVerbPickup, &spot(362));
	EXPECT_EQ(Common::StringArray{ "T48" }, said());
	EXPECT_EQ((Common::Array<byte>{ 10, 30, 11, 40 }), s._inventory);
	EXPECT_EQ(-1, s._memorizedBookShelf);
	EXPECT_EQ(-1, s._memorizedBookItem);
	// Without the card the librarian is asked; the photo (item 3) gets the card.
	s.clear();
	s.addInventoryItem(3);
	z().executeAction(kVerbPickup, &spot(360));
	EXPECT_EQ(Common::StringArray{ "T45" }, said());
	EXPECT_EQ(1, count(10));
	EXPECT_EQ(3, s.getCurrentRoot(9, 0));
}

TEST_F(ZandoriHandlers, TheSlavesTakeThreeStones) {
	GameStateData &s = *z()._gameState;
	const uint32 boxes = z()._roomManager->_currentRoomWalkboxes.size();
	for (int n = 1; n <= 3; n++) {
		SCOPED_TRACE(n);
		s.addInventoryItem(91);
		s._selectedItem = 91;
		z().executeAction(kVerbItem, &spot(601));
		EXPECT_EQ(n, s.getFlag(31));
		EXPECT_EQ(0, count(91));
		EXPECT_EQ(Common::StringArray{ "T87" }, said());
		EXPECT_EQ(n >= 2 ? 2 : -1, s.getCurrentRoot(41, 0));
		EXPECT_EQ(n == 3 ? 1 : 0, s.getFlag(33));
	}
	EXPECT_EQ(boxes + 2, z()._roomManager->_currentRoomWalkboxes.size());
	// The doll on the bed leaves him where he stood, facing down.
	z()._ormund._x = 300;
	z()._ormund._y = 300;
	s.addInventoryItem(83);
	s._selectedItem = 83;
	z().executeAction(kVerbItem, &spot(461));
	EXPECT_EQ(300, z()._ormund._x);
	EXPECT_EQ(300, z()._ormund._y);
	EXPECT_EQ(kDirDown, z()._ormund._direction);
	EXPECT_EQ(1, s.getFlag(20));
	EXPECT_EQ(0, count(83));
}

} // End of anonymous namespace
