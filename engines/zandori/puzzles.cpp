// The puzzles that take several steps and keep their progress in game flags: the cash machine,
// the museum guard, the library, the safe, the ingredients, the water, the wall symbols and the
// stones. The steps that play scenes of their own are in puzzle_scenes.cpp.

#include "zandori/zandori.h"

#include "common/debug.h"
#include "common/textconsole.h"

namespace Zandori {

namespace {

const int kChangeBoth = kChangeNow | kChangeRecord;
const byte kItemMoney = 5;

} // End of anonymous namespace

// --- Cash, cord and plug ---

void ZandoriEngine::useCardWithATM(int item, HotSpot &h) {
	(void)h;
	debug("Withdrawing money from ATM using card (inv obj %d)", item);
	GameStateData &s = *_gameState;
	// Flag 0 makes the next withdrawal a special one: it is cleared, item 75 comes out instead of
	// money, and later uses follow the ordinary path.
	if (s.getBoolFlag(0)) {
		s.setFlag(0, 0);
		addInventoryItem(75);
		s.setCurrentRoot(20, 2, 0);
		return;
	}
	int money = 0;
	for (byte i : s._inventory)
		if (i == kItemMoney)
			money++;
	// Money is held as repeated entries of one item. With 12 of them one more is still paid out,
	// so 13 is the most the machine allows.
	if (money > 12) {
		sayText(11);
		return;
	}
	addInventoryItem(kItemMoney);
	// One chance in sixteen, since the draw runs from 0 to 15.
	if (getRandomNumber(15) == 1)
		sayText(109);
}

void ZandoriEngine::useSpicySauceWithBurger(int item, HotSpot &h) {
	(void)item;
	(void)h;
	_gameState->setFlag(2, 1);
	playRoomSound(2);
	sayText(56);
}

void ZandoriEngine::useCordWithPlug(int item, HotSpot &h) {
	(void)h;
	// Sticker 18 must be in place first. With it but without flag 6, nothing happens and the cord
	// is kept.
	if (!_roomManager->hasSticker(18)) {
		sayText(18);
		return;
	}
	if (!_gameState->getBoolFlag(6))
		return;
	_roomManager->addSticker(19, kChangeBoth);
	// The hotspot follows the cord to its new place, so that it can be clicked where it is now
	// drawn.
	_roomManager->moveHotspot(_roomManager->findHotspotByIndex(6), 391, 381, kChangeBoth);
	_gameState->removeInventoryItem((byte)item);
}

void ZandoriEngine::pickCables(HotSpot &h) {
	(void)h;
	// Sticker 21 marks the cables as taken, so the scene plays once.
	if (_roomManager->hasSticker(21)) {
		sayText(19);
		return;
	}
	playOrmundSpecialAnim(2, false);
	// Animation 3 is played 20 pixels further left. He is put back before animation 2 runs in
	// reverse, which brings him out of the pose it took him into.
	_ormund._x = (uint16)(_ormund._x - 20);
	_soundManager->playSound("ELEC3ZZZ.SMP", 0, 1);
	playOrmundSpecialAnim(3, false);
	_ormund._x = (uint16)(_ormund._x + 20);
	playOrmundSpecialAnim(2, true);
	_roomManager->addSticker(21, kChangeBoth);
	sayText(38);
	setRoot(4, 1);
}

// --- The museum guard ---

void ZandoriEngine::showIdToGuard(int item, HotSpot &h) {
	(void)item;
	(void)h;
	GameStateData &s = *_gameState;
	if (!s.getBoolFlag(49)) {
		sayText(22);
		return;
	}
	// Flag 50 stands for the card shown here and flag 7 for the money in giveMoneyToGuard. Both
	// methods end with the same test, so either may come first and the second one opens the
	// museum.
	if (!s.getBoolFlag(50)) {
		s.setFlag(50, 1);
		sayText(23);
	}
	if (s.getBoolFlag(7) && s.getBoolFlag(50))
		unlockMuseum();
}

void ZandoriEngine::giveMoneyToGuard(int item, HotSpot &h) {
	(void)item;
	(void)h;
	GameStateData &s = *_gameState;
	if (!s.getBoolFlag(49)) {
		sayText(20);
		return;
	}
	if (!s.getBoolFlag(7)) {
		s.setFlag(7, 1);
		sayText(65);
		s.removeInventoryItem(kItemMoney);
	}
	if (s.getBoolFlag(7) && s.getBoolFlag(50))
		unlockMuseum();
}

// Writes the changes into the record without touching the picture on show.
void ZandoriEngine::unlockMuseum() {
	_gameState->setCurrentRoot(4, 3, 0);
	_roomManager->enableSprite(2, 100, kChangeRecord);
	_roomManager->enableSprite(3, 100, kChangeRecord);
	static const int kStickers[] = { 87, 88, 89, 90 };
	for (int sticker : kStickers)
		_roomManager->addStickerToRoom(4, sticker, kChangeRecord);
}

// --- Library, safe and portrait ---

// The three shelves are numbered 1 to 3, as the library computer memorises them.
void ZandoriEngine::pickUpBook(int shelf) {
	GameStateData &s = *_gameState;
	// Item 10 is needed to take a book. Without it the talk uses root 1, or root 2 when item 3 is
	// held, and then item 10 is handed over. Both ways return, so the book itself takes another
	// try.
	if (!s.hasInventoryItem(10)) {
		sayText(45);
		setRoot(9, 1);
		if (s.hasInventoryItem(3)) {
			setRoot(9, 2);
			addInventoryItem(10);
		}
		_ormund._walkInterruptible = 0;
		walkAndAction(_roomManager->findHotspotByExtra(358), kVerbTalk);
		setRoot(9, s.hasInventoryItem(3) ? 3 : 0);
		return;
	}
	// A shelf of -1 means that no book has been memorised, or that the last one has been taken.
	if (s._memorizedBookShelf == -1) {
		sayText(46);
		return;
	}
	if (s._memorizedBookShelf != shelf) {
		sayText(47);
		return;
	}
	s._memorizedBookShelf = -1;
	// At most three books are carried: the first one found makes room for the new one.
	if (s.booksInInventory() == 3) {
		s.removeInventoryItem((byte)s.findFirstBookIndex());
		sayText(48);
	}
	addInventoryItem(s._memorizedBookItem);
	// Cleared after the line above has read it. Shelf and item are reset together, so one search
	// gives one book.
	s._memorizedBookItem = -1;
}

void ZandoriEngine::pickBooksFromShelf1(HotSpot &h) { (void)h; pickUpBook(1); }
void ZandoriEngine::pickBooksFromShelf2(HotSpot &h) { (void)h; pickUpBook(2); }
void ZandoriEngine::pickBooksFromShelf3(HotSpot &h) { (void)h; pickUpBook(3); }

void ZandoriEngine::giveSecretCodeToLibrarian(int item, HotSpot &h) {
	(void)h;
	sayText(50);
	_gameState->removeInventoryItem((byte)item);
	addInventoryItem(59);
}

void ZandoriEngine::openSafe(HotSpot &h) {
	(void)h;
	// Flag 19 is set by using item 101 on the protagonist.
	if (!_gameState->getBoolFlag(19)) {
		sayText(106);
		return;
	}
	_roomManager->addSticker(102, kChangeBoth);
	sayText(108);
	addInventoryItem(82);
	_gameState->setCurrentRoot(27, 1, 0);
	_gameState->setCurrentRoot(27, 1, 1);
}

void ZandoriEngine::useKeyWithPortrait(int item, HotSpot &h) {
	(void)item;
	// The hotspot goes, so this cannot be done twice. The key stays in the inventory.
	_roomManager->disableHotspot(&h, kChangeBoth);
	_roomManager->addSticker(101, kChangeBoth);
}

void ZandoriEngine::useDollWithBed(int item, HotSpot &h) {
	(void)h;
	// The two animations are placed by moving him: first by -36 and +7, then to -40 and +19 in
	// all. His own position is kept here and put back at the end.
	const uint16 x = _ormund._x, y = _ormund._y;
	_ormund._x = (uint16)(x - 36);
	_ormund._y = (uint16)(y + 7);
	playOrmundSpecialAnim(11, false);
	_ormund._x = (uint16)(_ormund._x - 4);
	_ormund._y = (uint16)(_ormund._y + 12);
	playOrmundSpecialAnim(12, false);
	_ormund._direction = kDirDown;
	_gameState->setFlag(20, 1);
	_gameState->removeInventoryItem((byte)item);
	_roomManager->addSticker(126, kChangeBoth);
	_ormund._x = x;
	_ormund._y = y;
}

// --- Ingredients and water ---

void ZandoriEngine::checkIngredients() {
	// The text is chosen before the count goes up: the first ingredient gives text 173, the fourth
	// 176. Text 177 already serves for books in useOnOrmund, so a fifth ingredient would need
	// other numbers.
	sayText(173 + _gameState->getFlag(48));
	_gameState->countFlag(48);
}

void ZandoriEngine::pickUpHairStrand(HotSpot &h) {
	(void)h;
	checkIngredients();
	_gameState->setFlag(17, 1);
}

void ZandoriEngine::usePumpkinWithPond(int item, HotSpot &h) {
	(void)h;
	_gameState->removeInventoryItem((byte)item);
	addInventoryItem(86);
}

void ZandoriEngine::useWaterOnFakeStone(int item, HotSpot &h) {
	(void)h;
	// Counts the pourings from 0 to 3. They add stickers 120, 121 and 122 in turn, and the third
	// also opens exit 1. After that the water is refused and kept.
	const byte poured = _gameState->getFlag(34);
	if (poured >= 3)
		return;
	_gameState->removeInventoryItem((byte)item);
	addInventoryItem(76);
	_roomManager->addSticker(120 + poured, kChangeBoth);
	if (poured == 2)
		_roomManager->enableExit(1, kChangeBoth);
	_gameState->setFlag(34, (byte)(poured + 1));
}

void ZandoriEngine::useWigWithPot(int item, HotSpot &h) {
	(void)h;
	sayText(172);
	_gameState->removeInventoryItem((byte)item);
}

void ZandoriEngine::pickupSunflower(HotSpot &h) {
	GameStateData &s = *_gameState;
	// Flag 13 is the permission to take the flower. Without it, the first try leads to a
	// conversation and sets flag 56, and later tries give just text 84. useOnOrmund reads flag 56
	// for item 24.
	if (s.getBoolFlag(13)) {
		addInventoryItem(85);
		_roomManager->disableHotspot(&h, kChangeBoth);
		setRoot(25, 1);
		_roomManager->addSticker(73, kChangeBoth);
		checkIngredients();
		return;
	}
	if (s.getBoolFlag(56)) {
		sayText(84);
		return;
	}
	sayText(85);
	setRoot(25, 26);
	walkAndAction(_roomManager->findHotspotByExtra(467), kVerbTalk);
	s.setFlag(56, 1);
}

void ZandoriEngine::pickUpStone(HotSpot &h) {
	(void)h;
	_roomManager->addSticker(117, kChangeBoth);
	_gameState->setFlag(23, 1);
	_soundManager->playSound("QUAKE2ZZ.SMP", 0, -1);
	// Switched on here and not switched off again in this method, so the shaking goes on through
	// the texts that follow.
	_shake.enable();
	checkIngredients();
	sayText(82);
	_ormund._direction = kDirDown;
	sayText(81);
	_ormund._direction = kDirLeft;
	// As after the brick, the lock comes before the walk so that the player cannot interrupt it.
	_inputLocked = true;
	walkTo(592, 306);
}

// --- The guard ---

void ZandoriEngine::giveMagazineToGuard(int item, HotSpot &h) {
	_gameState->removeInventoryItem((byte)item);
	// The root is set before the talk, which would otherwise open with the old one.
	setRoot(34, 4);
	walkAndAction(&h, kVerbTalk);
}

void ZandoriEngine::giveWaterToGuard(int item, HotSpot &h) {
	(void)h;
	GameStateData &s = *_gameState;
	s.countFlag(21);
	sayText(102);
	s.removeInventoryItem((byte)item);
	addInventoryItem(76);
	// The first two drinks each move the guard's conversation on by one root. The third makes him
	// leave and opens the way.
	if (s.getFlag(21) != 3) {
		setRoot(36, s.getCurrentRoot(36, 0) + 1);
		return;
	}
	sayText(103);
	s.setFlag(22, 1);
	guardMovement();
	// The walk only changes the sprite now in the room. This also records that he is gone, even
	// when quitting cut the walk short.
	_roomManager->disableSprite(36, 0, kChangeBoth);
	_roomManager->enableExit(0, kChangeBoth);
}

// The guard walks right, up, then left, and is gone.
void ZandoriEngine::guardMovement() {
	Sprite *guard = _roomManager->findSpriteByIndex(0);
	if (!guard || guard->_anims.empty())
		return;
	Anim &a = guard->_anims[0];
	// Five pictures for walking, or fewer if the animation holds fewer, so that the frame number
	// stays inside the array.
	a._numFrames = MIN<int32>(5, (int32)a._frames.size());
	a._curFrame = 0;
	a._movementFlags = 28;
	int leg = 0;
	while (!shouldQuit()) {
		_events->pollEvent();
		renderScene(0);
		guard = _roomManager->findSpriteByIndex(0);
		// Comes before the sprite is used, since the lookup may give null.
		if (!spriteMovesOn(guard))
			return;
		// Each leg ends at a limit rather than an exact place, because a step may pass over it:
		// right until x is above 338, up until y is 188 or less, left until x is 327 or less.
		if (leg == 0 && guard->_x > 338) {
			guard->_anims[0]._movementFlags = 576;
			leg = 1;
		} else if (leg == 1 && guard->_y <= 188) {
			guard->_anims[0]._movementFlags = 20;
			leg = 2;
		} else if (leg == 2 && guard->_x <= 327) {
			guard->_zOrder = 255;
			return;
		}
		_screen->update();
		_system->delayMillis(10);
	}
}

// --- Wall symbols ---

void ZandoriEngine::pushSymbol(int symbol) {
	// Pushing does nothing until flag 15 is set.
	if (!_gameState->getBoolFlag(15))
		return;
	// Each symbol, numbered from 1 to 4, has its own bit: symbol 3 adds 4. The order is free and
	// pushing one again changes nothing in the flag. All four make 1 + 2 + 4 + 8 = 15, which
	// checkAllSymbols waits for.
	_gameState->setFlag(57, (byte)(_gameState->getFlag(57) | (1 << (symbol - 1))));
	checkAllSymbols();
}

void ZandoriEngine::pushSymbol1(HotSpot &h) { (void)h; pushSymbol(1); }
void ZandoriEngine::pushSymbol2(HotSpot &h) { (void)h; pushSymbol(2); }
void ZandoriEngine::pushSymbol3(HotSpot &h) { (void)h; pushSymbol(3); }
void ZandoriEngine::pushSymbol4(HotSpot &h) { (void)h; pushSymbol(4); }

void ZandoriEngine::checkAllSymbols() {
	if (_gameState->getFlag(57) != 15)
		return;
	playRoomSound(0);
	_gameState->setFlag(16, 1);
	// The sprite is enabled for the present visit alone, while the exit and the stickers are
	// recorded too.
	_roomManager->enableSprite(4, 100, kChangeNow);
	_roomManager->enableExit(0, kChangeBoth);
	_roomManager->addSticker(61, kChangeBoth);
	_roomManager->addSticker(63, kChangeBoth);
}

// --- Stones and mud ---

void ZandoriEngine::pickUpStones(HotSpot &h) {
	(void)h;
	if (_gameState->hasInventoryItem(91)) {
		sayText(88);
		return;
	}
	// Flag 32 serves two methods: 0 to 2 counts the stones taken, and 3 means that the mud has
	// been taken as well. One stone can be carried at a time, and the next needs the first to be
	// used up.
	const byte taken = _gameState->getFlag(32);
	if (taken < 2) {
		addInventoryItem(91);
		_gameState->setFlag(32, (byte)(taken + 1));
	} else {
		sayText(89);
	}
}

void ZandoriEngine::pickUpMud(HotSpot &h) {
	(void)h;
	// Mud can be had once, after the second stone. Moving the flag to 3 closes this branch and
	// still keeps pickUpStones from giving more.
	if (_gameState->getFlag(32) == 2) {
		addInventoryItem(92);
		_gameState->setFlag(32, 3);
		sayText(91);
	} else {
		sayText(90);
	}
}

void ZandoriEngine::giveStoneToSlaves(int item, HotSpot &h) {
	(void)h;
	GameStateData &s = *_gameState;
	s.removeInventoryItem((byte)item);
	const Sprite *slave = _roomManager->findSpriteByExtra(600);
	// Place and depth are read before the animations run, with zeros when the slave is not there.
	const uint8 depth = slave ? slave->_zOrder : 0;
	const int x = slave ? slave->_x : 0, y = slave ? slave->_y : 0;
	playSpecialAnim(1600956, false, 0, 298, 208, 102, 7);
	playRoomSound(0, 0);
	waitForSoundEnd(0);
	sayText(87);
	byte n = s.getFlag(31);
	playRoomSound(1, 2);
	// The stone's own sprite is taken out of sight while the strip shows it moving, and gets the
	// slave's depth afterwards.
	Sprite *stone = _roomManager->findSpriteByIndex(0);
	if (stone)
		stone->_zOrder = 255;
	playSpecialAnim(1473360, true, x - 6, y - 1, 152, 83, 7);
	// Flag 31 counts the stones given. The first returns below, the second changes the root of 41
	// and returns, and the third goes on to the end of the puzzle.
	if (n <= 2) {
		n++;
		s.setFlag(31, n);
		if (stone)
			stone->_zOrder = depth;
	}
	if (n == 2)
		setRoot(41, 2);
	if (n != 3)
		return;
	_roomManager->disableSprite(0, kChangeBoth);
	playSpecialAnim(1512060, true, x - 28, y - 6, 172, 96, 3);
	_roomManager->addSticker(116, kChangeBoth);
	// The floor gains two areas that touch: the second runs from x 141 to 141 + 46 = 187, where
	// the first begins. A gap between them could stop him from walking across.
	WalkBox a;
	a._index = 3;
	a._x = 187;
	a._y = 374;
	a._w = 5;
	a._h = 17;
	WalkBox b;
	b._index = 4;
	b._x = 141;
	b._y = 374;
	b._w = 46;
	b._h = 4;
	_roomManager->addWalkbox(a, kChangeBoth);
	_roomManager->addWalkbox(b, kChangeBoth);
	s.setFlag(33, 1);
}

} // End of namespace Zandori
