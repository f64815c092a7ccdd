// The puzzle handlers reached from the verb balloon: the two tables that bind a verb or an item
// used on a hot spot to a handler, and the shapes most handlers share (doors, drawers, pick-ups,
// shop purchases, one-line texts and the default responses).

#include "zandori/zandori.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include "zandori/text.h"

namespace Zandori {

namespace {

// Applies a change to the room on screen and records it for later visits. kChangeNow alone lasts
// for the current visit.
const int kChangeBoth = kChangeNow | kChangeRecord;
const byte kItemMoney = 5;

} // End of anonymous namespace

// Rows are looked up from the top: the first row with the hot spot's extra id wins, then the
// verb's default row (extra -1). Each table ends with a row without a handler.
const ActionRow ZandoriEngine::actionTable[] = {
	{ 261, kVerbOpen, &ZandoriEngine::openRoomDrawer },
	{ 261, kVerbClose, &ZandoriEngine::closeRoomDrawer },
	{ 263, kVerbOpen, &ZandoriEngine::openClosedDrawer },
	{ 268, kVerbOpen, &ZandoriEngine::openRoomDoor },
	{ 268, kVerbClose, &ZandoriEngine::closeRoomDoor },
	{ 3, kVerbPickup, &ZandoriEngine::pickUpPhoto },
	{ 0, kVerbPickup, &ZandoriEngine::pickYellowBook },
	{ 4, kVerbPickup, &ZandoriEngine::pickUpBrick },
	{ 277, kVerbOpen, &ZandoriEngine::openIceCreamShopDoor },
	{ 273, kVerbPickup, &ZandoriEngine::pickupGarbageCan },
	{ 282, kVerbOpen, &ZandoriEngine::openMcDoor },
	{ 282, kVerbClose, &ZandoriEngine::closeMcDoor },
	{ 283, kVerbPickup, &ZandoriEngine::pickupBush },
	{ 284, kVerbPickup, &ZandoriEngine::pickupBush },
	{ 60, kVerbPickup, &ZandoriEngine::grabKetchup },
	{ 61, kVerbPickup, &ZandoriEngine::grabMustard },
	{ 62, kVerbPickup, &ZandoriEngine::grabSpicey },
	{ 370, kVerbOpen, &ZandoriEngine::openKitchenDoor },
	{ 370, kVerbClose, &ZandoriEngine::closeKitchenDoor },
	{ 375, kVerbOpen, &ZandoriEngine::openKitchenDrawer },
	{ 374, kVerbOpen, &ZandoriEngine::openKitchenDoorFromInside },
	{ 290, kVerbOpen, &ZandoriEngine::openShopDoor },
	{ 290, kVerbClose, &ZandoriEngine::closeShopDoor },
	{ 288, kVerbOpen, &ZandoriEngine::openLamppost },
	{ 308, kVerbPickup, &ZandoriEngine::moveCable },
	{ 65, kVerbPickup, &ZandoriEngine::pickGuitar },
	{ 66, kVerbPickup, &ZandoriEngine::pickFish },
	{ 67, kVerbPickup, &ZandoriEngine::pickTeddyBear },
	{ 68, kVerbPickup, &ZandoriEngine::pickDiscs },
	{ 69, kVerbPickup, &ZandoriEngine::pickMonkeyBrain },
	{ 70, kVerbPickup, &ZandoriEngine::pickBooks },
	{ 71, kVerbPickup, &ZandoriEngine::pickPalette },
	{ 72, kVerbPickup, &ZandoriEngine::pickCandy },
	{ 73, kVerbPickup, &ZandoriEngine::pickConch },
	{ 74, kVerbPickup, &ZandoriEngine::pickHat },
	{ 6, kVerbPickup, &ZandoriEngine::pickCord },
	{ 7, kVerbPickup, &ZandoriEngine::pickAmulet },
	{ 315, kVerbOpen, &ZandoriEngine::openPlug },
	{ 312, kVerbOpen, &ZandoriEngine::openMuseumDoor },
	{ 316, kVerbPickup, &ZandoriEngine::pickCables },
	{ 312, kVerbClose, &ZandoriEngine::closeMuseumDoor },
	{ 310, kVerbPickup, &ZandoriEngine::pickupFruit },
	{ 311, kVerbPickup, &ZandoriEngine::pickupFruit },
	{ 355, kVerbOpen, &ZandoriEngine::openLibraryOutdoorsDoor },
	{ 355, kVerbClose, &ZandoriEngine::closeLibraryOutdoorsDoor },
	{ 357, kVerbPickup, &ZandoriEngine::pickUpLetter },
	{ 363, kVerbOpen, &ZandoriEngine::openLibraryIndoorsDoor },
	{ 363, kVerbClose, &ZandoriEngine::closeLibraryIndoorsDoor },
	{ 360, kVerbPickup, &ZandoriEngine::pickBooksFromShelf1 },
	{ 361, kVerbPickup, &ZandoriEngine::pickBooksFromShelf2 },
	{ 362, kVerbPickup, &ZandoriEngine::pickBooksFromShelf3 },
	{ 388, kVerbOpen, &ZandoriEngine::openNewspaperDoor },
	{ 388, kVerbClose, &ZandoriEngine::closeNewspaperDoor },
	{ 393, kVerbOpen, &ZandoriEngine::openNewspaperBossDor },
	{ 393, kVerbClose, &ZandoriEngine::closeNewspaperBossDoor },
	{ 400, kVerbOpen, &ZandoriEngine::openTravelAgencyDoor },
	{ 400, kVerbClose, &ZandoriEngine::closeTravelAgencyDoor },
	{ 609, kVerbPickup, &ZandoriEngine::pickupSunflower },
	{ 472, kVerbPickup, &ZandoriEngine::pickUpMatches },
	{ 87, kVerbPickup, &ZandoriEngine::pickUpChainsaw },
	{ 88, kVerbPickup, &ZandoriEngine::pickUpSpellbook },
	{ 89, kVerbPickup, &ZandoriEngine::pickUpBoot },
	{ 112, kVerbPickup, &ZandoriEngine::pickupCondoms },
	{ 434, kVerbOpen, &ZandoriEngine::openEgyptMuseumDoor },
	{ 434, kVerbClose, &ZandoriEngine::closeEgyptMuseumDoor },
	{ 435, kVerbPush, &ZandoriEngine::pushSymbol1 },
	{ 436, kVerbPush, &ZandoriEngine::pushSymbol2 },
	{ 437, kVerbPush, &ZandoriEngine::pushSymbol3 },
	{ 438, kVerbPush, &ZandoriEngine::pushSymbol4 },
	{ 81, kVerbPickup, &ZandoriEngine::pickUpHairStrand },
	{ 462, kVerbOpen, &ZandoriEngine::openJailFloorTile },
	{ 473, kVerbOpen, &ZandoriEngine::openTunnelDrawer },
	{ 651, kVerbOpen, &ZandoriEngine::openSafe },
	{ 465, kVerbOpen, &ZandoriEngine::openTunnelDoor },
	{ 465, kVerbClose, &ZandoriEngine::closeTunnelDoor },
	{ 90, kVerbPickup, &ZandoriEngine::pickUpStone },
	{ 700, kVerbPickup, &ZandoriEngine::swimmingPoolCutscene },
	{ 605, kVerbPickup, &ZandoriEngine::pickUpStones },
	{ 606, kVerbPickup, &ZandoriEngine::pickUpStones },
	{ 607, kVerbPickup, &ZandoriEngine::pickUpStones },
	{ 608, kVerbPickup, &ZandoriEngine::pickUpMud },
	{ 613, kVerbOpen, &ZandoriEngine::openPyramidDoor },
	{ 621, kVerbOpen, &ZandoriEngine::openArchitectDoor },
	{ 621, kVerbClose, &ZandoriEngine::closeArchitectDoor },
	{ 628, kVerbPickup, &ZandoriEngine::pickupPyramidMap },
	{ 800, kVerbOpen, &ZandoriEngine::openArchitectDoorFromInside },
	{ 800, kVerbClose, &ZandoriEngine::closeArchitectDoorFromInside },
	{ -1, kVerbPickup, &ZandoriEngine::noOpAction },
	{ -1, kVerbTalk, &ZandoriEngine::noOpAction },
	{ -1, (VerbIcon)2, &ZandoriEngine::noOpAction },
	{ -1, kVerbLook, &ZandoriEngine::noOpAction },
	{ -1, kVerbPush, &ZandoriEngine::noOpAction },
	{ -1, (VerbIcon)5, &ZandoriEngine::noOpAction },
	{ -1, kVerbOpen, &ZandoriEngine::noOpAction },
	{ -1, kVerbClose, &ZandoriEngine::noOpAction },
	{ -1, kVerbNoAction, nullptr }
};

// The first number is the item used, the second the extra id of the hot spot it is used on. For
// things picked up, the extra id is the item number too: hot spot 6 is bought through pickCord,
// and item 6 then works on hot spot 315. Several items may share a handler, as the four
// magicFormula rows do.
const CombinationRow ZandoriEngine::combinationTable[] = {
	{ 2, 281, &ZandoriEngine::useCardWithATM },
	{ 62, 373, &ZandoriEngine::useSpicySauceWithBurger },
	{ 4, 294, &ZandoriEngine::useBrickWithWindow },
	{ 4, 295, &ZandoriEngine::useBrickWithShopWindow },
	{ 6, 315, &ZandoriEngine::useCordWithPlug },
	{ 1, 309, &ZandoriEngine::showIdToGuard },
	{ 5, 309, &ZandoriEngine::giveMoneyToGuard },
	{ 7, 353, &ZandoriEngine::useAmuletWithStatue },
	{ 8, 347, &ZandoriEngine::useSecretCodeWithStatue },
	{ 8, 358, &ZandoriEngine::giveSecretCodeToLibrarian },
	{ 4, 358, &ZandoriEngine::useBrickWithLibrarian },
	{ 76, 469, &ZandoriEngine::usePumpkinWithRiver },
	{ 100, 650, &ZandoriEngine::useKeyWithPortrait },
	{ 83, 461, &ZandoriEngine::useDollWithBed },
	{ 84, 503, &ZandoriEngine::giveMagazineToGuard },
	{ 86, 500, &ZandoriEngine::giveWaterToGuard },
	{ 91, 601, &ZandoriEngine::giveStoneToSlaves },
	{ 92, 601, &ZandoriEngine::giveStoneToSlaves },
	{ 90, 506, &ZandoriEngine::magicFormula },
	{ 85, 506, &ZandoriEngine::magicFormula },
	{ 86, 506, &ZandoriEngine::magicFormula },
	{ 81, 506, &ZandoriEngine::magicFormula },
	{ 99, 506, &ZandoriEngine::useWigWithPot },
	{ 76, 617, &ZandoriEngine::usePumpkinWithPond },
	{ 86, 614, &ZandoriEngine::useWaterOnFakeStone },
	{ -1, -1, nullptr }
};

// --- Shared services of the handlers ---

const TextLines *ZandoriEngine::gameText(int text) {
	const TextGroups &texts = _resourceManager->_hardcodedTexts;
	// The sign is tested before the cast, since a negative index would become a huge unsigned one.
	// Callers must be ready for a null result.
	if (text < 0 || (uint32)text >= texts.size()) {
		Common::fileWarning("JUEGO.EXE", "holds no game text %d (it holds %u)", text, texts.size());
		return nullptr;
	}
	return &texts[text];
}

void ZandoriEngine::sayText(int text, int sprite) {
	// A missing text is logged by gameText and the line is skipped, so the handler carries on with
	// its remaining steps.
	if (const TextLines *lines = gameText(text))
		_dialogManager->say(*lines, sprite);
}

void ZandoriEngine::playRoomSound(int entry, int channel) {
	// Entries index the current room's own sound list. A room with a shorter list stays silent,
	// which lets the door helpers ask for 0 on opening and 1 on closing in whatever room they run.
	if (entry < 0 || (uint32)entry >= _roomManager->_roomSfx.size())
		return;
	_soundManager->playSound(_roomManager->_roomSfx[entry], channel, 1);
}

void ZandoriEngine::addInventoryItem(int item) {
	// The first item to enter an empty inventory becomes the selected one, so this test has to
	// come before the item is added.
	if (_gameState->_inventory.empty())
		_gameState->_selectedItem = (int16)item;
	_lastPickedItem = item;
	_gameState->addInventoryItem((byte)item);
	// The newest item's icon flashes in the strip for 15 drawn frames.
	int frames = 0;
	// This call blocks until the flash is over. Only frames that renderScene reports as drawn are
	// counted, and a quit ends the wait early. Whatever a handler changes in the room before
	// calling is therefore on screen during the flash, and whatever it changes afterwards is not.
	while (frames < 15 && !shouldQuit()) {
		_events->pollEvent();
		if (renderScene(2))
			frames++;
		_screen->update();
		_system->delayMillis(10);
	}
	// Checked after every item added here, because the last of the required three may come in any
	// order.
	checkObjectsForPart2();
}

void ZandoriEngine::checkObjectsForPart2() {
	GameStateData &s = *_gameState;
	// Items 17, 59 and 24 must be held at the same time. Flag 51 makes this happen once, and is
	// also the flag openTravelAgencyDoor waits for.
	if (s.hasInventoryItem(17) && s.hasInventoryItem(59) && s.hasInventoryItem(24) && !s.getBoolFlag(51)) {
		static const int kStickers[] = { 54, 55, 56, 58 };
		// Room 19 need not be the one on screen, so the stickers are addressed to it by number.
		for (int sticker : kStickers)
			_roomManager->addStickerToRoom(19, sticker, kChangeBoth);
		s.setFlag(51, 1);
	}
}

void ZandoriEngine::sayRandomIncorrectResponse() {
	// Picks one of a run of consecutive texts starting at 154.
	sayText(154 + (int)getRandomNumber(15));
}

void ZandoriEngine::pickUpAndDisable(HotSpot &hotspot) {
	// The hot spot's extra id is used as the item number, so this suits only hot spots whose id is
	// an item. Recording the disabling keeps the item from being offered again on a later visit.
	addInventoryItem(hotspot._extra);
	_roomManager->disableHotspot(&hotspot, kChangeBoth);
}

// Gives the default rows of actionTable a handler to point at, because a row without one marks the
// table's end. A verb that finds no row of its own thus does nothing here.
void ZandoriEngine::noOpAction(HotSpot &hotspot) {
	(void)hotspot;
}

void ZandoriEngine::noOpItem(int item, HotSpot &hotspot) {
	// A book, items 11 to 58, handed to hot spot 358 is taken from the inventory and answered with
	// text 178. Items 4 and 8 have rows of their own for that hot spot in combinationTable.
	if (isBookItem(item) && hotspot._extra == 358) {
		_gameState->removeInventoryItem((byte)item);
		sayText(178);
		return;
	}
	// Any other pairing turns the protagonist to face down before he speaks a random refusal; the
	// item is kept.
	_ormund._direction = kDirDown;
	sayRandomIncorrectResponse();
}

// --- Doors ---

void ZandoriEngine::openDoor(HotSpot &hotspot, int exitIndex, int stickerIndex, bool firstTexts, bool liveOnly) {
	(void)hotspot;
	// The door's sticker doubles as its state: if it is there, the door is open, and no flag is
	// needed. firstTexts picks which pair of answers is used, 2 and 3 or 4 and 5, the first of
	// each pair for opening and the second for closing.
	if (_roomManager->hasSticker(stickerIndex)) {
		sayText(firstTexts ? 2 : 4);
		return;
	}
	// Exit and sticker must share one mode. If only one of them were recorded, the next visit
	// would show an open door that cannot be used, or a usable exit behind a closed one.
	const int mode = liveOnly ? kChangeNow : kChangeBoth;
	_roomManager->enableExit(exitIndex, mode);
	_roomManager->addSticker(stickerIndex, mode);
	playRoomSound(0);
}

void ZandoriEngine::closeDoor(HotSpot &hotspot, int exitIndex, int stickerIndex, bool firstTexts, bool liveOnly) {
	(void)hotspot;
	// Mirrors openDoor: without the sticker the door is already shut, so a text is spoken and the
	// room is left alone.
	if (!_roomManager->hasSticker(stickerIndex)) {
		sayText(firstTexts ? 3 : 5);
		return;
	}
	_roomManager->disableExit(exitIndex, liveOnly ? kChangeNow : kChangeBoth);
	_roomManager->removeSticker(stickerIndex);
	playRoomSound(1);
}

// The arguments are exit index, sticker, firstTexts and liveOnly. An open and close pair must name
// the same exit and sticker, here 0 and 93, because closeDoor recognises an open door by the
// sticker openDoor added. Pairs must also agree on liveOnly, so that closing undoes as much as
// opening did.
void ZandoriEngine::openRoomDoor(HotSpot &h) { openDoor(h, 0, 93, false, true); }
void ZandoriEngine::closeRoomDoor(HotSpot &h) { closeDoor(h, 0, 93, false, true); }
void ZandoriEngine::openMcDoor(HotSpot &h) { openDoor(h, 2, 7, false, false); }
void ZandoriEngine::closeMcDoor(HotSpot &h) { closeDoor(h, 2, 7, false, false); }
void ZandoriEngine::openKitchenDoor(HotSpot &h) { openDoor(h, 1, 32, true, true); }
void ZandoriEngine::closeKitchenDoor(HotSpot &h) { closeDoor(h, 1, 32, true, true); }
// From this side the door is another exit and another sticker than in openKitchenDoor. Its hot
// spot, 374, has no row for closing, so that verb falls through to noOpAction.
void ZandoriEngine::openKitchenDoorFromInside(HotSpot &h) { openDoor(h, 0, 34, true, true); }
// The shop, museum and travel agency doors have conditions on opening, so their open handlers
// stand apart below. Closing needs none.
void ZandoriEngine::closeShopDoor(HotSpot &h) { closeDoor(h, 0, 13, true, false); }
void ZandoriEngine::closeMuseumDoor(HotSpot &h) { closeDoor(h, 1, 22, false, false); }
void ZandoriEngine::openLibraryOutdoorsDoor(HotSpot &h) { openDoor(h, 0, 26, false, false); }
void ZandoriEngine::closeLibraryOutdoorsDoor(HotSpot &h) { closeDoor(h, 0, 26, false, false); }
void ZandoriEngine::openLibraryIndoorsDoor(HotSpot &h) { openDoor(h, 0, 28, false, false); }
void ZandoriEngine::closeLibraryIndoorsDoor(HotSpot &h) { closeDoor(h, 0, 28, false, false); }
void ZandoriEngine::openNewspaperDoor(HotSpot &h) { openDoor(h, 2, 50, true, false); }
void ZandoriEngine::closeNewspaperDoor(HotSpot &h) { closeDoor(h, 2, 50, true, false); }
void ZandoriEngine::openNewspaperBossDor(HotSpot &h) { openDoor(h, 1, 52, true, true); }
void ZandoriEngine::closeNewspaperBossDoor(HotSpot &h) { closeDoor(h, 1, 52, true, true); }
void ZandoriEngine::closeTravelAgencyDoor(HotSpot &h) { closeDoor(h, 1, 57, false, false); }
void ZandoriEngine::openEgyptMuseumDoor(HotSpot &h) { openDoor(h, 0, 68, true, false); }
void ZandoriEngine::closeEgyptMuseumDoor(HotSpot &h) { closeDoor(h, 0, 68, true, false); }
void ZandoriEngine::openTunnelDoor(HotSpot &h) { openDoor(h, 0, 66, true, true); }
void ZandoriEngine::closeTunnelDoor(HotSpot &h) { closeDoor(h, 0, 66, true, true); }
void ZandoriEngine::openArchitectDoor(HotSpot &h) { openDoor(h, 2, 124, false, true); }
void ZandoriEngine::closeArchitectDoor(HotSpot &h) { closeDoor(h, 2, 124, false, true); }

void ZandoriEngine::openShopDoor(HotSpot &h) {
	// Flag 46 has to be set before the door will open; until then the only result is text 16.
	if (!_gameState->getBoolFlag(46)) {
		sayText(16);
		return;
	}
	openDoor(h, 0, 13, true, false);
}

void ZandoriEngine::openTravelAgencyDoor(HotSpot &h) {
	// Flag 51 is set by checkObjectsForPart2 once the three items are held. Before that the
	// handler returns without a text or a change.
	if (_gameState->getBoolFlag(51))
		openDoor(h, 1, 57, false, false);
}

void ZandoriEngine::openMuseumDoor(HotSpot &h) {
	const GameStateData &s = *_gameState;
	// The conditions are tested in order and the first one unmet gives the answer: with flag 49
	// set and 50 clear, text 24 is spoken whatever flag 7 holds. The door opens once all three are
	// set.
	if (!s.getBoolFlag(49))
		sayText(27);
	else if (!s.getBoolFlag(50))
		sayText(24);
	else if (!s.getBoolFlag(7))
		sayText(25);
	else
		openDoor(h, 1, 22, false, false);
}

// Seen from inside, sticker 104 shows the architect's door closed.
void ZandoriEngine::openArchitectDoorFromInside(HotSpot &h) {
	(void)h;
	// The test runs the other way round from openDoor, since here a missing sticker means the door
	// is already open. For the same reason opening removes the sticker and closing adds it. The
	// exit is changed for this visit only.
	if (!_roomManager->hasSticker(104)) {
		sayText(4);
		return;
	}
	_roomManager->enableExit(0, kChangeNow);
	_roomManager->removeSticker(104);
	playRoomSound(0);
}

void ZandoriEngine::closeArchitectDoorFromInside(HotSpot &h) {
	(void)h;
	// The sticker being there means the door is already closed. Calling closeDoor with 104 would
	// read the state backwards.
	if (_roomManager->hasSticker(104)) {
		sayText(5);
		return;
	}
	_roomManager->disableExit(0, kChangeNow);
	_roomManager->addSticker(104, kChangeNow);
	playRoomSound(1);
}

// --- Drawers and hatches ---

void ZandoriEngine::openRoomDrawer(HotSpot &h) {
	if (_roomManager->hasSticker(91)) {
		sayText(2);
		return;
	}
	_roomManager->addSticker(91, kChangeBoth);
	const HotSpot *a = _roomManager->findHotspotByExtra(1);
	const HotSpot *b = _roomManager->findHotspotByExtra(2);
	const HotSpot *c = _roomManager->findHotspotByExtra(3);
	// The drawer's own hot spot is switched off only while hot spots 1, 2 and 3 all exist and are
	// enabled. pickUpPhoto, bound to hot spot 3, switches it on again. If any of the three is
	// already disabled, the drawer stays clickable and can be closed at once.
	if (a && b && c && a->_isEnabled && b->_isEnabled && c->_isEnabled)
		_roomManager->disableHotspot(&h, kChangeBoth);
}

void ZandoriEngine::closeRoomDrawer(HotSpot &h) {
	if (!_roomManager->hasSticker(91)) {
		sayText(3);
		return;
	}
	_roomManager->removeSticker(91);
	// Enabled again so that the drawer can be opened another time, also on later visits.
	_roomManager->enableHotspot(&h, kChangeBoth);
}

void ZandoriEngine::openKitchenDrawer(HotSpot &h) {
	(void)h;
	// Flag 1 must be set before the drawer opens, and flag 62 remembers that it has been emptied,
	// so item 63 is handed out once. The three outcomes answer with texts 52, 55 and 54.
	if (!_gameState->getBoolFlag(1)) {
		sayText(52);
	} else if (_gameState->getBoolFlag(62)) {
		sayText(55);
	} else {
		_gameState->setFlag(62, 1);
		// Added before the item, so that the open drawer is already visible while addInventoryItem
		// flashes the icon.
		_roomManager->addSticker(36, kChangeBoth);
		addInventoryItem(63);
		sayText(54);
	}
}

void ZandoriEngine::openTunnelDrawer(HotSpot &h) {
	_roomManager->addSticker(78, kChangeBoth);
	// Disabling the hot spot makes this a one-time action, which is why no check for sticker 78
	// comes first.
	_roomManager->disableHotspot(&h, kChangeBoth);
}

void ZandoriEngine::openJailFloorTile(HotSpot &h) {
	(void)h;
	// Works like openDoor, with sticker 77 as the state, but without a sound. Hot spot 462 has no
	// closing row, and the change is recorded, so exit 0 stays open from then on.
	if (_roomManager->hasSticker(77)) {
		sayText(2);
		return;
	}
	_roomManager->enableExit(0, kChangeBoth);
	_roomManager->addSticker(77, kChangeBoth);
}

// --- Pick-ups: the item is already taken; the rows patch the room ---

void ZandoriEngine::pickYellowBook(HotSpot &h) { (void)h; _roomManager->addSticker(95, kChangeBoth); }
// In this group the sticker is the only change to make. It has to be recorded, or the room's
// picture would go back to its earlier look on the next entry.
void ZandoriEngine::pickUpBrick(HotSpot &h) { (void)h; _roomManager->addSticker(133, kChangeBoth); }
void ZandoriEngine::grabKetchup(HotSpot &h) { (void)h; _roomManager->addSticker(70, kChangeBoth); }
void ZandoriEngine::grabMustard(HotSpot &h) { (void)h; _roomManager->addSticker(72, kChangeBoth); }
void ZandoriEngine::grabSpicey(HotSpot &h) { (void)h; _roomManager->addSticker(71, kChangeBoth); }
void ZandoriEngine::pickUpChainsaw(HotSpot &h) { (void)h; _roomManager->addSticker(99, kChangeBoth); }
void ZandoriEngine::pickUpSpellbook(HotSpot &h) { (void)h; _roomManager->addSticker(97, kChangeBoth); }
void ZandoriEngine::pickUpBoot(HotSpot &h) { (void)h; _roomManager->addSticker(98, kChangeBoth); }
void ZandoriEngine::pickupCondoms(HotSpot &h) { (void)h; _roomManager->addSticker(100, kChangeBoth); }

void ZandoriEngine::pickUpPhoto(HotSpot &h) {
	(void)h;
	// Hot spot 261 is the drawer that openRoomDrawer may have switched off; enabling it here lets
	// the drawer be closed again.
	_roomManager->enableHotspot(_roomManager->findHotspotByExtra(261), kChangeBoth);
}

void ZandoriEngine::pickUpLetter(HotSpot &h) {
	// The hot spot's extra id is 357, not an item number, so item 9 is named outright. Its action
	// mask is then cleared instead of the hot spot being disabled.
	addInventoryItem(9);
	_roomManager->setActionMask(&h, 0, kChangeBoth);
}

void ZandoriEngine::pickupPyramidMap(HotSpot &h) {
	(void)h;
	// Item 98 is given by number for the same reason: the hot spot's extra id is 628.
	addInventoryItem(98);
}

// --- The shop ---

void ZandoriEngine::buyFromStore(HotSpot &hotspot, int stickerIndex) {
	// Each purchase costs item 5. Without it, text 62 is spoken and the goods stay where they are.
	if (!_gameState->hasInventoryItem(kItemMoney)) {
		sayText(62);
		return;
	}
	const int item = hotspot._extra;
	// The sticker goes up and the hot spot goes off before addInventoryItem, so the room already
	// shows the sale while the icon flashes.
	_roomManager->addSticker(stickerIndex, kChangeBoth);
	_roomManager->disableHotspot(&hotspot, kChangeBoth);
	// Item 69 has a sprite in the room besides its sticker, and that must be hidden as well.
	if (item == 69)
		_roomManager->disableSprite(15, kChangeBoth);
	addInventoryItem(item);
	_currentHotspot = -1;
	// The walk to (224, 283), ending with him facing left, comes before the three texts of the
	// sale so that they are spoken from that spot.
	walkLoop(224, 283, kDirLeft);
	sayText(63);
	sayText(64);
	sayText(65);
	// Paid last, so item 5 is still in the inventory during the walk and the texts.
	_gameState->removeInventoryItem(kItemMoney);
}

// The number is the sticker for the sold item; the item itself comes from the hot spot's extra id.
// Items 65 to 74 use stickers 38 to 47 in the same order, and items 6 and 7 use 48 and 49.
void ZandoriEngine::pickGuitar(HotSpot &h) { buyFromStore(h, 38); }
void ZandoriEngine::pickFish(HotSpot &h) { buyFromStore(h, 39); }
void ZandoriEngine::pickTeddyBear(HotSpot &h) { buyFromStore(h, 40); }
void ZandoriEngine::pickDiscs(HotSpot &h) { buyFromStore(h, 41); }
void ZandoriEngine::pickMonkeyBrain(HotSpot &h) { buyFromStore(h, 42); }
void ZandoriEngine::pickBooks(HotSpot &h) { buyFromStore(h, 43); }
void ZandoriEngine::pickPalette(HotSpot &h) { buyFromStore(h, 44); }
void ZandoriEngine::pickCandy(HotSpot &h) { buyFromStore(h, 45); }
void ZandoriEngine::pickConch(HotSpot &h) { buyFromStore(h, 46); }
void ZandoriEngine::pickHat(HotSpot &h) { buyFromStore(h, 47); }
void ZandoriEngine::pickCord(HotSpot &h) { buyFromStore(h, 48); }
void ZandoriEngine::pickAmulet(HotSpot &h) { buyFromStore(h, 49); }

// --- One-line handlers ---

void ZandoriEngine::openClosedDrawer(HotSpot &h) { (void)h; sayText(0); }
// These answer with a text and change neither room nor inventory, so they can be repeated freely.
// pickupBush and pickupFruit each serve two hot spots.
void ZandoriEngine::openIceCreamShopDoor(HotSpot &h) { (void)h; sayText(6); }
void ZandoriEngine::pickupGarbageCan(HotSpot &h) { (void)h; sayText(7); }
void ZandoriEngine::pickupBush(HotSpot &h) { (void)h; sayText(12); }
void ZandoriEngine::pickupFruit(HotSpot &h) { (void)h; sayText(37); }
void ZandoriEngine::openPyramidDoor(HotSpot &h) { (void)h; sayText(92); }
void ZandoriEngine::useBrickWithShopWindow(int item, HotSpot &h) { (void)item; (void)h; sayText(17); }
void ZandoriEngine::useBrickWithLibrarian(int item, HotSpot &h) { (void)item; (void)h; sayText(51); }

void ZandoriEngine::useSecretCodeWithStatue(int item, HotSpot &h) {
	(void)item;
	(void)h;
	// The three texts are spoken in this order. Item 8 is kept, as it has another use on hot spot
	// 358.
	sayText(42);
	sayText(43);
	sayText(44);
}

// --- Room patches without conditions ---

void ZandoriEngine::openLamppost(HotSpot &h) {
	(void)h;
	debug("Opening lamppost");
	// Sticker 14 is the one placeStickersSecondPass draws a second time in room 3.
	_roomManager->addSticker(14, kChangeBoth);
	// Hot spot 308 is the one moveCable answers to, and it is shifted to (519, 363) to go with the
	// opened lamppost.
	_roomManager->moveHotspot(_roomManager->findHotspotByExtra(308), 519, 363, kChangeBoth);
}

void ZandoriEngine::moveCable(HotSpot &h) {
	(void)h;
	_roomManager->addSticker(15, kChangeBoth);
	_roomManager->addSticker(16, kChangeBoth);
	_roomManager->addSticker(17, kChangeBoth);
	// The cable shows in room 4 too, so that room gets its own sticker now and has it when it is
	// next entered.
	_roomManager->addStickerToRoom(4, 20, kChangeBoth);
	// Besides the stickers, flag 6 keeps the fact that the cable was moved, for code that cannot
	// go by this room's picture.
	_gameState->setFlag(6, 1);
}

void ZandoriEngine::openPlug(HotSpot &h) {
	(void)h;
	// Opening changes the picture and nothing else: no flag is set, and hot spot 315 stays enabled
	// for useCordWithPlug.
	_roomManager->addSticker(18, kChangeBoth);
}

} // End of namespace Zandori
