// Action codes carried by conversation lines and by the descriptions the protagonist reads
// out: each code finds its handler in a table.

#include "zandori/zandori.h"

#include "common/debug.h"
#include "common/textconsole.h"

namespace Zandori {

namespace {

// Every room change made by the handlers below passes both flags.
const int kChangeBoth = kChangeNow | kChangeRecord;

// One row covers first to last inclusive, so a single code has the same number twice.
struct DialogActionRow {
	uint16 first, last; // the codes the row covers
	ZandoriEngine::DialogActionHandler handler;
};

struct LookActionRow {
	uint16 code;
	ZandoriEngine::LookActionHandler handler;
};

typedef ZandoriEngine Z;

// The rows are searched from the top and the first match wins, so ranges must not overlap. The
// null handler ends the search and has to stay last. Several handlers switch on the code again, so
// a new code for one of those needs a row here and a case there.
const DialogActionRow kDialogActions[] = {
	{ 258, 258, &Z::actionUnlockMuseumVisit },
	{ 259, 263, &Z::actionSayPair },
	{ 264, 264, &Z::actionRootPlusTwo },
	{ 353, 353, &Z::actionRootPlusTwo },
	{ 267, 267, &Z::actionStatueCode },
	{ 272, 272, &Z::actionRootPlusOne },
	{ 274, 276, &Z::actionRootPlusOne },
	{ 278, 278, &Z::actionRootPlusOne },
	{ 292, 292, &Z::actionRootPlusOne },
	{ 313, 313, &Z::actionRootPlusOne },
	{ 328, 328, &Z::actionRootPlusOne },
	{ 337, 346, &Z::actionRootPlusOne },
	{ 361, 361, &Z::actionRootPlusOne },
	{ 366, 366, &Z::actionRootPlusOne },
	{ 369, 369, &Z::actionRootPlusOne },
	{ 372, 374, &Z::actionRootPlusOne },
	{ 383, 383, &Z::actionRootPlusOne },
	{ 273, 273, &Z::actionAddWalkBoxes },
	{ 277, 277, &Z::actionGrantWithdrawal },
	{ 285, 285, &Z::actionToJail },
	{ 291, 291, &Z::actionToJail },
	{ 352, 352, &Z::actionToJail },
	{ 355, 355, &Z::actionToJail },
	{ 363, 363, &Z::actionToJail },
	{ 286, 286, &Z::actionGiveItems },
	{ 287, 290, &Z::actionGiveItems },
	{ 293, 293, &Z::actionGiveItems },
	{ 295, 295, &Z::actionGiveItems },
	{ 314, 314, &Z::actionGiveItems },
	{ 316, 319, &Z::actionGiveItems },
	{ 330, 330, &Z::actionGiveItems },
	{ 334, 335, &Z::actionGiveItems },
	{ 370, 371, &Z::actionGiveItems },
	{ 308, 308, &Z::actionRootSetOrWrap },
	{ 320, 320, &Z::actionRootSetOrWrap },
	{ 356, 356, &Z::actionRootSetOrWrap },
	{ 364, 365, &Z::actionRootSetOrWrap },
	{ 321, 321, &Z::actionOtherRooms },
	{ 323, 323, &Z::actionOtherRooms },
	{ 326, 326, &Z::actionOtherRooms },
	{ 377, 378, &Z::actionOtherRooms },
	{ 324, 324, &Z::actionPyramidMapSpot },
	{ 325, 325, &Z::actionCounters },
	{ 329, 329, &Z::actionCounters },
	{ 349, 350, &Z::actionCounters },
	{ 331, 331, &Z::actionSayPair },
	{ 333, 333, &Z::actionSayPair },
	{ 336, 336, &Z::actionSayPair },
	{ 332, 332, &Z::actionItemOnce },
	{ 354, 354, &Z::actionItemOnce },
	{ 351, 351, &Z::actionScriptedExchange },
	{ 357, 360, &Z::actionQuotes },
	{ 362, 362, &Z::actionQuotes },
	{ 380, 380, &Z::actionLightsOff },
	{ 279, 279, &Z::actionSequences },
	{ 297, 297, &Z::actionSequences },
	{ 367, 367, &Z::actionSequences },
	{ 376, 376, &Z::actionSequences },
	{ 0, 0, nullptr }
};

// Ends with a null handler like the table above, but each row holds a single code.
const LookActionRow kLookActions[] = {
	{ 268, &Z::lookSays },
	{ 271, &Z::lookSays },
	{ 280, &Z::lookSays },
	{ 281, &Z::lookSays },
	{ 282, &Z::lookSays },
	{ 322, &Z::lookSays },
	{ 270, &Z::lookOpensComputer },
	{ 294, &Z::lookChangesVerbs },
	{ 307, &Z::lookChangesVerbs },
	{ 327, &Z::lookShowsSymbols },
	{ 257, &Z::lookSequences },
	{ 375, &Z::lookSequences },
	{ 0, nullptr }
};

} // End of anonymous namespace

void ZandoriEngine::dialogActionTrigger(uint16 code, int room, int root) {
	// The handler gets room and root cut to bytes. Sums such as root + 1 are worked out as int in
	// the handlers, so 255 does not wrap to 0 before setRoot sees it.
	for (const DialogActionRow *r = kDialogActions; r->handler; r++) {
		if (code >= r->first && code <= r->last) {
			(this->*r->handler)(code, (byte)room, (byte)root);
			return;
		}
	}
	debug("Got actionTrigger %d in dialogActionTrigger, but no handler defined", code);
}

void ZandoriEngine::performActionTrigger(uint16 code) {
	// A code without a row is ignored without a message, unlike in dialogActionTrigger.
	for (const LookActionRow *r = kLookActions; r->handler; r++) {
		if (r->code == code) {
			(this->*r->handler)(code);
			return;
		}
	}
}

// Sets the root of speaker 0; code that needs speaker 1 calls setCurrentRoot itself. A root of 254
// moved on by one gives 255, which is stored as -1.
void ZandoriEngine::setRoot(int room, int root) {
	// A root beyond a byte's range is stored as none.
	_gameState->setCurrentRoot(room, root >= 0 && root <= 254 ? root : -1, 0);
}

// --- Conversation codes ---

void ZandoriEngine::actionUnlockMuseumVisit(uint16 code, byte room, byte root) {
	(void)code, (void)room, (void)root;
	_gameState->setFlag(49, 1);
	setRoot(4, 2);
}

void ZandoriEngine::actionSayPair(uint16 code, byte room, byte root) {
	(void)room, (void)root;
	// Only 259 and 260 say two texts, in this order; the other codes say one.
	switch (code) {
	case 259:
		sayText(30, 1);
		sayText(31, 0);
		break;
	case 260:
		sayText(32, 1);
		sayText(33, 0);
		break;
	case 261:
		sayText(34, 1);
		break;
	case 262:
		sayText(35, 1);
		break;
	case 263:
		sayText(36, 0);
		break;
	case 331:
		sayText(112);
		break;
	case 333:
		sayText(113);
		break;
	case 336:
		sayText(114);
		break;
	default:
		break;
	}
}

void ZandoriEngine::actionRootPlusOne(uint16 code, byte room, byte root) {
	(void)code;
	setRoot(room, root + 1);
}

void ZandoriEngine::actionRootPlusTwo(uint16 code, byte room, byte root) {
	(void)code;
	setRoot(room, root + 2);
}

void ZandoriEngine::actionStatueCode(uint16 code, byte room, byte root) {
	(void)code, (void)room, (void)root;
	setRoot(7, 2);
	addInventoryItem(8);
	animateStatuePaletteFade(true);
}

void ZandoriEngine::actionAddWalkBoxes(uint16 code, byte room, byte root) {
	(void)code, (void)room, (void)root;
	_gameState->setFlag(11, 1);
	// The two boxes join up: the first spans x 436 to 440 and y 356 to 370, the second starts at x
	// 440 and also ends at y 370. Moving one without the other would open a gap between them.
	WalkBox a;
	a._index = 3;
	a._x = 436;
	a._y = 356;
	a._w = 4;
	a._h = 14;
	WalkBox b;
	b._index = 4;
	b._x = 440;
	b._y = 368;
	b._w = 148;
	b._h = 2;
	_roomManager->addWalkbox(a, kChangeBoth);
	_roomManager->addWalkbox(b, kChangeBoth);
}

void ZandoriEngine::actionGrantWithdrawal(uint16 code, byte room, byte root) {
	(void)code;
	setRoot(room, root + 1);
	_gameState->setFlag(0, 1);
}

void ZandoriEngine::actionToJail(uint16 code, byte room, byte root) {
	(void)code, (void)room, (void)root;
	toJail();
}

void ZandoriEngine::toJail() {
	// The screen fades before the position and the room change, so the jump is not seen. The
	// hotspot is looked up after setScreenAndPrepare because it belongs to the room just entered.
	_graphicsManager->fadeToBlack(10);
	_ormund._x = 342;
	_ormund._y = 277;
	setScreenAndPrepare(31, kDirDown);
	_gameState->setFlag(18, 1);
	_roomManager->moveHotspot(_roomManager->findHotspotByExtra(101), 444, 166, kChangeBoth);
}

void ZandoriEngine::givenItems() {
	// Codes 287 to 290 share this count. Only a result of exactly 4 sets root 2 for speaker 1 in
	// room 27, which setRoot cannot do as it is fixed to speaker 0.
	if (_gameState->countFlag(58) == 4)
		_gameState->setCurrentRoot(27, 2, 1);
}

void ZandoriEngine::actionGiveItems(uint16 code, byte room, byte root) {
	switch (code) {
	case 286:
		addInventoryItem(83);
		setRoot(room, root + 1);
		break;
	case 287:
		addInventoryItem(77);
		addInventoryItem(107);
		givenItems();
		break;
	case 288:
		addInventoryItem(78);
		givenItems();
		break;
	case 289:
		addInventoryItem(79);
		addInventoryItem(108);
		givenItems();
		break;
	case 290:
		addInventoryItem(80);
		addInventoryItem(109);
		givenItems();
		break;
	case 293:
		// This code gives no item: it disables a hotspot and moves the conversation on.
		_roomManager->disableHotspot(_roomManager->findHotspotByExtra(451), kChangeBoth);
		setRoot(room, root + 1);
		break;
	case 295:
		addInventoryItem(84);
		setRoot(room, root + 1);
		break;
	case 314:
	case 316:
	case 317:
	case 318:
		// Codes 316, 317 and 318 give items 94, 95 and 96 by the subtraction; 314 lies outside
		// that run and gives 93.
		addInventoryItem(code == 314 ? 93 : code - 222);
		break;
	case 319:
		addInventoryItem(97);
		setRoot(room, 2);
		break;
	case 330:
		addInventoryItem(102);
		break;
	case 334:
		addInventoryItem(76);
		setRoot(room, root + 1);
		break;
	case 335:
		addInventoryItem(103);
		break;
	case 370:
		addInventoryItem(111);
		break;
	case 371:
		addInventoryItem(111);
		addInventoryItem(110);
		setRoot(room, root + 1);
		break;
	default:
		break;
	}
}

void ZandoriEngine::actionRootSetOrWrap(uint16 code, byte room, byte root) {
	switch (code) {
	case 308:
		// Roots step up to 17 and then go round: 16 gives 17, and 17 gives 2.
		setRoot(room, root < 17 ? root + 1 : 2);
		break;
	case 320:
		setRoot(room, 2);
		break;
	case 356:
		setRoot(room, 3);
		break;
	case 364:
		// The same kind of round with other ends: 42 gives 43, and 43 gives 27.
		setRoot(room, root == 43 ? 27 : root + 1);
		break;
	case 365:
		_gameState->setFlag(13, 1);
		setRoot(room, 1);
		break;
	default:
		break;
	}
}

void ZandoriEngine::actionOtherRooms(uint16 code, byte room, byte root) {
	(void)room, (void)root;
	// These codes set roots of fixed rooms, so the room where the line was spoken is not used.
	switch (code) {
	case 321:
		setRoot(45, 1);
		_soundManager->playSound("TWANGZZZ.SMP", 0, 1);
		break;
	case 323:
		setRoot(47, 1);
		setRoot(43, 3);
		break;
	case 326:
		setRoot(49, 2);
		break;
	case 377:
		setRoot(45, 3);
		break;
	case 378:
		setRoot(49, 3);
		break;
	default:
		break;
	}
}

void ZandoriEngine::actionPyramidMapSpot(uint16 code, byte room, byte root) {
	(void)code, (void)root;
	// The hotspot is filled in completely and handed over with its room number, 47, while the root
	// set afterwards is that of the room passed in.
	HotSpot h;
	h._index = 9;
	h._innerIndex = 5;
	h._x = 221;
	h._y = 202;
	h._w = 50;
	h._h = 56;
	h._actionMask = 8;
	h._extra = 628;
	h._isEnabled = 1;
	_roomManager->changeHotspot(47, h, kChangeBoth);
	setRoot(room, 2);
}

void ZandoriEngine::actionCounters(uint16 code, byte room, byte root) {
	GameStateData &s = *_gameState;
	switch (code) {
	case 325:
		if (s.countFlag(60) == 2)
			setRoot(49, 1);
		break;
	case 329:
		s.setFlag(53, 1);
		break;
	case 349:
	case 350:
		// Codes 349 and 350 share one count, and a result of 2 moves speaker 1's root on. The
		// limit of 254 is repeated here because this call goes round setRoot.
		if (s.countFlag(52) == 2)
			s.setCurrentRoot(room, root + 1 <= 254 ? root + 1 : -1, 1);
		break;
	default:
		break;
	}
}

void ZandoriEngine::actionItemOnce(uint16 code, byte room, byte root) {
	(void)room, (void)root;
	if (code == 332 && !_gameState->hasInventoryItem(104))
		addInventoryItem(104);
	else if (code == 354 && _gameState->hasInventoryItem(105))
		addInventoryItem(105);
}

void ZandoriEngine::actionScriptedExchange(uint16 code, byte room, byte root) {
	(void)code, (void)room, (void)root;
	// The loop says texts 115 to 128 in pairs, 115 and 116 first, 127 and 128 last. The four calls
	// after it carry on the same alternation up to 132.
	for (int i = 0; i <= 6; i++) {
		sayText(115 + 2 * i, 0);
		sayText(116 + 2 * i, 1);
	}
	sayText(129, 0);
	sayText(130, 1);
	sayText(131, 0);
	sayText(132, 1);
}

void ZandoriEngine::advanceQuotesConversation(byte root, byte room) {
	// Root 25 goes back to 2. The parameters are root, then room, the reverse of the handlers'
	// order; both are bytes, so the compiler would not notice a swap.
	setRoot(room, root == 25 ? 2 : root + 1);
}

void ZandoriEngine::actionQuotes(uint16 code, byte room, byte root) {
	GameStateData &s = *_gameState;
	// Flag 54 is a byte, so both subtractions are guarded against wrapping below zero: 357 leaves
	// 0 alone, and 358 leaves 0 and 1 alone.
	const byte score = s.getFlag(54);
	switch (code) {
	case 357:
		if (score != 0)
			s.setFlag(54, score - 1);
		break;
	case 358:
		if (score > 1)
			s.setFlag(54, score - 2);
		break;
	case 359:
		s.setFlag(54, score + 1);
		// The flag is read again because score still holds the old value. A score of 14 becomes
		// 15, gives item 106 and starts again from 0.
		if (s.getFlag(54) >= 15) {
			addInventoryItem(106);
			s.setFlag(54, 0);
		}
		break;
	case 360:
		s.setFlag(54, 0);
		setRoot(room, root + 1);
		break;
	case 362:
		s.setFlag(55, 1);
		break;
	default:
		break;
	}
	// Runs after the switch for each code, so the conversation advances whether or not the score
	// changed.
	advanceQuotesConversation(root, room);
}

void ZandoriEngine::actionLightsOff(uint16 code, byte room, byte root) {
	(void)code, (void)room, (void)root;
	turnLightsOff();
}

void ZandoriEngine::turnLightsOff() {
	_background.clear(0);
	_compositeBuffer.clear(0);
	_screen->clear(0);
	byte palette[kPaletteBytes];
	// Everything starts black; then entries 13 and 238 get a colour, three bytes each from offsets
	// 39 and 714. Pixels drawn with those two stay visible in the dark.
	memset(palette, 0, sizeof(palette));
	palette[13 * 3] = 252;
	palette[13 * 3 + 1] = 84;
	palette[13 * 3 + 2] = 252;
	palette[238 * 3] = 240;
	palette[238 * 3 + 1] = 228;
	palette[238 * 3 + 2] = 228;
	_screen->setPalette(palette, 0, 256);
	// The room's stored palette must match, or code that puts it back, such as the computer screen
	// on leaving, would turn the lights on again.
	memcpy(_roomManager->_roomPalette, palette, sizeof(palette));
	_screen->makeAllDirty();
	_screen->update();
}

void ZandoriEngine::actionSequences(uint16 code, byte room, byte root) {
	(void)root;
	switch (code) {
	case 279:
		_gameState->removeInventoryItem(75);
		travelToEgypt();
		break;
	case 297: {
		_roomManager->enableExit(0, kChangeBoth);
		_gameState->setFlag(25, 1);
		Sprite *s = _roomManager->findSpriteByIndex(0);
		if (s && !s->_anims.empty()) {
			s->_anims[0]._movementFlags = 28;
			// This loop polls events and renders by itself while the sprite moves. It ends when
			// the sprite no longer moves on or has passed x 205, or when the game quits.
			while (!shouldQuit()) {
				_events->pollEvent();
				renderScene(0);
				// The sprite is looked up again after each render, so the pointer from before it
				// is not relied on.
				s = _roomManager->findSpriteByIndex(0);
				if (!spriteMovesOn(s) || s->_x > 205)
					break;
				_screen->update();
				_system->delayMillis(10);
			}
		}
		// Reached whether the walk finished, was cut short or had no sprite to move, so the sprite
		// ends up disabled and the root set in each case.
		_roomManager->disableSprite(0, kChangeBoth);
		setRoot(room, 2);
		break;
	}
	case 367:
		// The root is set before the talk starts, so that the conversation begins at 27.
		setRoot(room, 27);
		walkAndAction(_roomManager->findHotspotByExtra(467), kVerbTalk);
		waitForActionEnd();
		break;
	case 376:
		playOrmundSpecialAnim(14, false);
		loadExtraScreenAndPresent(12);
		setRoot(45, 2);
		break;
	default:
		break;
	}
}

// --- Description codes ---

void ZandoriEngine::lookSays(uint16 code) {
	switch (code) {
	case 268:
		sayText(41);
		break;
	case 271:
		sayText(49);
		break;
	case 280:
	case 281:
	case 282:
		// The three codes map in order: 280 says text 70, 281 says 71 and 282 says 72.
		sayText(70 + (code - 280));
		break;
	case 322:
		sayText(93);
		break;
	default:
		break;
	}
}

void ZandoriEngine::lookOpensComputer(uint16 code) {
	(void)code;
	// Only the state changes here; the computer's screen is not run from inside this handler.
	_gameState->_gameState = kStateComputer;
}

void ZandoriEngine::lookChangesVerbs(uint16 code) {
	HotSpot *h = _roomManager->findHotspotByExtra(code == 294 ? 462 : 90);
	if (!h)
		return;
	// The change is made on a copy and passed to changeHotSpot, so that it goes through the
	// recorded path. Writing to the found hotspot directly would skip the record.
	HotSpot changed = *h;
	changed._actionMask = code == 294 ? 1 : 8;
	_roomManager->changeHotSpot(changed, kChangeBoth);
}

void ZandoriEngine::lookSequences(uint16 code) {
	if (code == 257) {
		_soundManager->playMusicTrack(25, false);
		loadExtraScreenAndPresent(9);
		sayText(8);
		// The whole screen is marked dirty so that the update after the spoken text presents all
		// of it again.
		_screen->makeAllDirty();
		_screen->update();
	} else {
		teleportToPrincess();
	}
}

void ZandoriEngine::lookShowsSymbols(uint16 code) {
	(void)code;
	_gameState->setFlag(15, 1);
}

} // End of namespace Zandori
