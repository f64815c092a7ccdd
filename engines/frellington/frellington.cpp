/*
 * Runs the game from start to end: it sets up the screen and sound, plays the intro or goes
 * straight to a saved game, then repeats the main loop until the player quits or the game is won.
 * A pass of the loop reads the host's events into the mouse and key fields, and the handlers then
 * act on those fields according to _gameState. Waits inside scenes read events through the same
 * function, so these fields can change during a wait. The rules for when a save or load is allowed
 * also stand here, resting on the game state and the counts of scenes and waits.
 */
#include "frellington/frellington.h"

#include "backends/graphics-init.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/advancedDetector.h"
#include "gui/dialogs.h"
#include "graphics/cursorman.h"

#include "frellington/font.h"
#include "frellington/gxlarchive.h"
#include "frellington/intro.h"
#include "frellington/logic.h"
#include "frellington/music.h"
#include "frellington/screen.h"
#include "frellington/sound.h"

namespace Frellington {

// Gives the fields their first values before any screen, font or archive exists; those are made in
// run() and startGame(). The position and selection fields are set again in startGame().
FrellingtonEngine::FrellingtonEngine(OSystem *syst, const ADGameDescription *gameDesc)
	: Engine(syst), _gameDescription(gameDesc), _soundEnabled(true), _musicEnabled(true), _introRunning(true),
	  _escapePressed(false), _useOriginalSaveLoad(true), _loadSaveSlot(-1), _random("frellington"),
	  _scrollWidth(0), _scrollRemaining(0), _roomChangeCount(0), _scrollPosition(0), _scrollDirection(false),
	  _roomAnimationsActive(false), _animationsRedrawActors(false), _mouseX(0), _mouseY(0), _mouseClickY(0),
	  _mouseClickX(0), _mouseBounds(0, 0, 320, 200), _mouseClickButtons(0), _keyCode(0), _currentTextX(0),
	  _currentTextY(0), _isTextVisible(false), _musicIndex(0), _gameState(kStateBusy), _currentActorNum(1),
	  _currentRoomNumber(-1), _verbNumber(-1), _verbNumber2(2), _objectNumber(-1), _hoverObjectNumber(-1),
	  _firstObjectNumber(-1), _roomEventNum(0), _bexelX(94), _bexelY(112), _bexelSpriteKind(1), _bexelScale(100),
	  _fennickX(147), _fennickY(111), _fennickSpriteKind(1), _fennickScale(100), _actorDirection(0), _actorFrame(0),
	  _inventoryItemsCount(0), _selectedDialogChoice(0), _gameMapRoomNumber(0), _gameMapBexelX(0), _gameMapFennickX(0),
	  _currentMapItemNum(-1), _gameMapDestinationRoomNum(0), _gameMapFlag(false), _isMapPaletteAnimated(false),
	  _mapPaletteCounter(0), _mapPaletteTicks(0), _isGameStarted(false) {
	memset(_palette, 0, sizeof(_palette));
	memset(_inventoryItems, 0, sizeof(_inventoryItems));
	memset(_bexelInventory, 0, sizeof(_bexelInventory));
	memset(_fennickInventory, 0, sizeof(_fennickInventory));
	memset(_dialogChoices, 0, sizeof(_dialogChoices));
	initRoomObjects();
	initStaticRoomObjects();
	syncSoundSettings();
}

FrellingtonEngine::~FrellingtonEngine() {
}

bool FrellingtonEngine::isDemo() const {
	// An engine made without a description counts as the full game.
	return _gameDescription && (_gameDescription->flags & kDemoEditionFlag) != 0;
}

bool FrellingtonEngine::hasFeature(EngineFeature f) const {
	(void)f;
	return false;
}

// Saves and loads wait for room play or the game menu.
bool FrellingtonEngine::canSaveOrLoadNow(Common::U32String *msg, const char *what) const {
	// Once the game is won its ending plays and the engine ends: a save of it would not load.
	if (_isGameStarted && gameEnded()) {
		if (msg)
			*msg = Common::U32String(Common::String::format("The game has ended: it can no longer be %s.", what));
		return false;
	}
	// _isGameStarted turns true at the very end of startGame(), so nothing is saved or loaded
	// through the host during the intro or the set-up.
	if (_isGameStarted && (_gameState == kStateRoom || _gameState == kStateMenu))
		return true;
	if (msg)
		*msg = Common::U32String(Common::String::format(
		    "The game can be %s only while walking about a room or in the game menu.", what));
	return false;
}

bool FrellingtonEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	// A scene that waits goes on when its wait ends, over whatever was loaded: no game is loaded
	// under the scene.
	if (_isGameStarted && (_sceneWaits > 0 || _scenesPlaying > 0)) {
		if (msg)
			*msg = Common::U32String("The game cannot be loaded while a scene plays; it can be once the scene is over.");
		return false;
	}
	return canSaveOrLoadNow(msg, "loaded");
}

bool FrellingtonEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	if (!canSaveOrLoadNow(msg, "saved"))
		return false;
	// A walk's wait is saved whole (the walk is taken back to where it stood); a scene's is not.
	if (_scenesPlaying > 0) {
		if (msg)
			*msg = Common::U32String("The game cannot be saved while a scene plays; it can be once the scene is over.");
		return false;
	}
	return true;
}

Common::Error FrellingtonEngine::run() {
	_isGameStarted = false;
	for (int i = 0; i < 20; i++)
		_animationSprites[i].reset();
	for (int i = 0; i < 6; i++)
		_staticRoomObjectSprites[i].reset();

	initGraphics(320, 200);
	initMouseCursor();

	// The screen, surfaces and sound come before the intro, which runs without the fonts, archives
	// and logic made later in startGame().
	_screen.reset(new Screen());
	_backgroundSurface.reset(new QJSurface(320, 150));
	_inventorySurface.reset(new QJSurface(312, 52));
	_roomMask.resize(kRoomMaskSize);
	_backgroundScrollSurface.reset();

	_sound.reset(new SoundManager(this, _mixer));
	_music.reset(new MusicManager(this));

	_useOriginalSaveLoad = ConfMan.getBool("originalsaveload");
	// The game's saves are slots 0 to 99: another start slot, or one that is no number, is told
	// and the game begins as a new one.
	bool badSlot = false;
	const int startSlot = startSaveSlot(&badSlot);
	// Slot 120 is above the range, so the message appears, _loadSaveSlot keeps its -1 and the
	// intro plays. A negative slot without badSlot means none was asked for and passes silently.
	if (startSlot >= 0 && startSlot <= kMaxSaveSlot)
		_loadSaveSlot = startSlot;
	else if (badSlot || startSlot > kMaxSaveSlot)
		GUIErrorMessage(Common::U32String("The save slot \"" + ConfMan.get("save_slot") +
		                                  Common::String::format("\" to start from is not one of this game's slots (0 to %d).",
		                                                         kMaxSaveSlot)));

	// A start from a save skips the intro.
	if (_loadSaveSlot < 0) {
		if (isDemo())
			_intro.reset(new QJIntro_demo1(this));
		else
			_intro.reset(new QJIntro_full(this));
		_intro->runIntro();
		_intro.reset();
		// Without a start slot a demo consists of its intro and ends here, before startGame() has
		// loaded anything.
		if (isDemo()) {
			releaseAll();
			return Common::kNoError;
		}
	}
	// Needed before the first wait of the game: waitMillis() stops early while the intro runs and
	// _escapePressed is set, and that flag stays set after an Escape in the intro.
	_introRunning = false;

	startGame();
	while (!shouldQuit() && !gameEnded())
		mainLoopPass();

	// The loop also ends on a quit, which shows no ending. The ending needs _logic and so comes
	// before releaseAll().
	if (gameEnded())
		_logic->showEnding();
	releaseAll();
	return Common::kNoError;
}

void FrellingtonEngine::startGame() {
	_fontQJ.reset(new GFTFont());
	_fontQJ->loadFromFile("qj.gft");
	_fontQJInv.reset(new GFTFont());
	_fontQJInv->loadFromFile("qjinv.gft");
	_fontBit5x7.reset(new GFTFont());
	_fontBit5x7->loadFromFile("bit5x7.gft");

	_m00Gxl.reset(new GxlArchive("m00"));
	_m01Gxl.reset(new GxlArchive("m01"));
	_m02Gxl.reset(new GxlArchive("m02"));
	_m03Gxl.reset(new GxlArchive("m03"));
	_m05Gxl.reset(new GxlArchive("m05"));
	_r10Gxl.reset(new GxlArchive("r10"));

	_logic.reset(new GameLogic(this));

	_bexelX = 94;
	_bexelY = 112;
	_bexelScale = 100;
	_bexelSpriteKind = 1;
	_fennickX = 147;
	_fennickY = 111;
	_fennickScale = 100;
	_fennickSpriteKind = 1;
	_actorDirection = 0;
	_actorFrame = 0;
	_currentActorNum = 1;
	_inventoryItemsCount = 0;
	_currentRoomNumber = -1;
	_hoverObjectNumber = -1;
	_objectNumber = -1;
	_verbNumber = -1;
	_verbNumber2 = 2;
	_firstObjectNumber = -1;
	_isTextVisible = false;
	_currentTextX = -1;
	_currentTextY = -1;
	_scrollPosition = 0;
	_selectedDialogChoice = 0;
	// The state stays busy through the set-up and becomes room play just before the first room is
	// entered.
	_gameState = kStateBusy;
	_currentMapItemNum = -1;
	_musicIndex = 0;

	loadMainActorSprites();
	initRoomObjects();
	initStaticRoomObjects();

	memset(_bexelInventory, 0, sizeof(_bexelInventory));
	memset(_fennickInventory, 0, sizeof(_fennickInventory));
	// Has to follow the memset calls, which would clear these starting quantities.
	setBexelInventoryItemQuantity(28, 5);
	setFennickInventoryItemQuantity(38, 1);

	CursorMan.showMouse(true);
	drawInterface(2);

	_gameState = kStateRoom;
	_currentRoomNumber = 0;
	// The save named at start enters its room; without it, or when it cannot be loaded (which
	// the player is told), the game begins in the basement.
	if (_loadSaveSlot < 0 || !loadGameStateAtStart())
		changeRoom(_currentRoomNumber);
	// Comes after the room is settled, whether by a loaded save or by the new game.
	changeMusic();
	_isGameStarted = true;
}

// False before startGame() has made the logic and after releaseAll() has dropped it, so it can be
// asked at any time.
bool FrellingtonEngine::gameEnded() const {
	return _logic && (_logic->_r8_flags & 0x20) != 0;
}

void FrellingtonEngine::mainLoopPass() {
	handleMapPalette();
	// Cleared before the events are read, so a click counts for one pass.
	_mouseClickButtons = 0;
	updateEvents();
	// Comes before the click, whose handlers take the object from _hoverObjectNumber and do not
	// search for it again.
	updateMouseMove();
	if (_mouseClickButtons != 0)
		handleMouseClick();
	// Looked at after the click, so an event number set by the click's handler is dealt with in
	// the same pass.
	if (_roomEventNum != 0)
		handleRoomEvent();
	if (_gameState == kStateMap && _currentRoomNumber <= 99)
		gameMapOpen();
	updateRoomAnimations();
	_system->updateScreen();
	// A pass lets the host sleep as a wait's step does: without it the loop holds a processor
	// busy, and on a host whose clock moves only when the game sleeps no time would pass in
	// room play (room animations, music and timed input would stand still).
	_system->delayMillis(10);
}

// Goes broadly backwards through the set-up, with the screen last. A demo can come here with the
// fonts, archives and logic still null; resetting an empty pointer does nothing.
void FrellingtonEngine::releaseAll() {
	unloadStaticRoomObjects();
	unloadMainActorSprites();
	_music.reset();
	_sound.reset();
	_logic.reset();
	_roomGxl.reset();
	_r10Gxl.reset();
	_m05Gxl.reset();
	_m03Gxl.reset();
	_m02Gxl.reset();
	_m01Gxl.reset();
	_m00Gxl.reset();
	_fontQJ.reset();
	_fontQJInv.reset();
	_fontBit5x7.reset();
	for (int i = 0; i < 20; i++)
		_animationSprites[i].reset();
	_backgroundScrollSurface.reset();
	_roomMask.clear();
	_inventorySurface.reset();
	_backgroundSurface.reset();
	_screen.reset();
}

// Empties the host's queue into the fields. A key pressed and released before the queue is read
// leaves _keyCode at 0, and of two clicks the later position remains.
void FrellingtonEngine::updateEvents() {
	Common::Event event;
	Common::EventManager *events = _system->getEventManager();
	if (!events)
		return;
	while (events->pollEvent(event)) {
		switch (event.type) {
		case Common::EVENT_KEYDOWN:
			_keyCode = event.kbd.keycode;
			if (_keyCode == Common::KEYCODE_ESCAPE && _introRunning)
				_escapePressed = true;
			break;
		case Common::EVENT_KEYUP:
			_keyCode = 0;
			break;
		case Common::EVENT_MOUSEMOVE:
			// The right and bottom bounds are exclusive: with bounds of 320 by 200, an x of 320
			// becomes 319.
			_mouseX = CLIP<int32>(event.mouse.x, _mouseBounds.left, _mouseBounds.right - 1);
			_mouseY = CLIP<int32>(event.mouse.y, _mouseBounds.top, _mouseBounds.bottom - 1);
			// The pointer is put back inside the bounds; a warp reports a move of its own, so
			// one that is already inside is left alone.
			if (_mouseX != event.mouse.x || _mouseY != event.mouse.y)
				_system->warpMouse(_mouseX, _mouseY);
			break;
		case Common::EVENT_LBUTTONDOWN:
			if (_mouseBounds.contains(event.mouse.x, event.mouse.y)) {
				// The buttons are separate bits, so a left and a right click read together are
				// both kept.
				_mouseClickButtons |= 1;
				_mouseClickX = event.mouse.x;
				_mouseClickY = event.mouse.y;
			}
			break;
		case Common::EVENT_RBUTTONDOWN:
			if (_mouseBounds.contains(event.mouse.x, event.mouse.y)) {
				_mouseClickButtons |= 2;
				_mouseClickX = event.mouse.x;
				_mouseClickY = event.mouse.y;
			}
			break;
		case Common::EVENT_QUIT:
			// Also ends the intro's waits, which watch this flag.
			_escapePressed = true;
			quitGame();
			break;
		default:
			break;
		}
	}
}

uint32 FrellingtonEngine::millisUntil(uint32 at) const {
	// The signed difference holds when the 32-bit clock wraps: with the clock at 0xFFFFFFFB and at
	// = 5, it is 10. A time already past is negative and gives 0.
	const int32 ahead = (int32)(at - getUnpausedMillis());
	return ahead > 0 ? (uint32)ahead : 0;
}

void FrellingtonEngine::waitMillis(uint32 millis) {
	const SceneWait wait(*this);
	// The game's clock: the host's menu opened during the wait takes none of it.
	const uint32 start = getUnpausedMillis();
	// The unsigned subtraction gives the time passed even over a wrap of the clock. A wait of 0
	// returns without reading events, and a longer one can overrun by about one step of 10 ms.
	while (getUnpausedMillis() - start < millis && !shouldQuit() && !(_introRunning && _escapePressed)) {
		updateEvents();
		_system->updateScreen();
		_system->delayMillis(10);
	}
}

void FrellingtonEngine::waitSeconds(uint32 seconds) {
	waitMillis(seconds * 1000);
}

int32 FrellingtonEngine::getRandom(int32 max) {
	if (max <= 1)
		return 0;
	// getRandomNumber() includes its upper limit, hence the 1 taken off: a max of 6 gives 0 to 5.
	// A max of 1 or less returned above, so the unsigned cast does not turn a negative number into
	// a huge one.
	return (int32)_random.getRandomNumber((uint)(max - 1));
}

void FrellingtonEngine::initMouseCursor() {
	byte cursor[9 * 9];
	memset(cursor, 0, sizeof(cursor));
	for (int i = 0; i < 9; i++) {
		// Leaves the centre open, so that the pixel pointed at can be seen through the cross.
		if (i == 3 || i == 4 || i == 5)
			continue;
		cursor[i * 9 + 4] = 15; // the vertical bar
		cursor[4 * 9 + i] = 15; // the horizontal bar
	}
	// The hot spot is the centre pixel (4, 4), and colour 0 is the transparent one.
	CursorMan.replaceCursor(cursor, 9, 9, 4, 4, 0);
}

bool FrellingtonEngine::isPointAtBexel(int32 x, int32 y) const {
	// The position is the middle of the box's lower edge, and the box shrinks with the scale. At
	// 50 per cent w is 6 and h is 24, so a position of (94, 112) covers x from 88 to 100 and y
	// from 88 to 112.
	const int32 w = 13 * _bexelScale / 100, h = 48 * _bexelScale / 100;
	return _bexelX - w <= x && x <= _bexelX + w && _bexelY - h <= y && y <= _bexelY;
}

bool FrellingtonEngine::isPointAtFennick(int32 x, int32 y) const {
	const int32 w = 13 * _fennickScale / 100, h = 48 * _fennickScale / 100;
	return _fennickX - w <= x && x <= _fennickX + w && _fennickY - h <= y && y <= _fennickY;
}

void FrellingtonEngine::updateMouseMove() {
	if (_gameState == kStateMenu)
		return;
	if (_gameState == kStateDialog) {
		// The choices are bands 9 pixels high from y = 151 down: a y of 165 gives -12. Above the
		// bands the value is -10.
		int choice = -10;
		if (_mouseY >= 187)
			choice = -15;
		else if (_mouseY >= 178)
			choice = -14;
		else if (_mouseY >= 169)
			choice = -13;
		else if (_mouseY >= 160)
			choice = -12;
		else if (_mouseY >= 151)
			choice = -11;
		// Redrawn on a change alone, as this runs in each pass of the main loop.
		if (choice != _selectedDialogChoice)
			drawDialogChoices(choice);
		return;
	}
	if (_gameState == kStateUnusedTicket) {
		unusedTicketHandleMouseMove();
		return;
	}

	if (_gameState == kStateRoom && _inventoryItemsCount > 0 && _mouseX <= 311) {
		// Twelve cells of 26 pixels fill 312 columns, which is why x stops at 311: a larger one
		// would run into the next row. The point (60, 25) is row 1, column 2 and so index 14. An
		// index past the items held falls through to the actors and objects of the room.
		const int index = (_mouseY / 20) * 12 + _mouseX / 26;
		if (index >= 0 && index < _inventoryItemsCount && index < kInventoryObjectCount) {
			const int object = _inventoryItems[index];
			const int quantity = isActorBexel() ? getBexelInventoryItemQuantity(object) : getFennickInventoryItemQuantity(object);
			const Common::String name = getRoomObjectName(object);
			if (quantity == 1)
				drawVerbLine(_verbNumber, object, name.c_str());
			else
				drawVerbLine(_verbNumber, object, Common::String::format("%d %ss", quantity, name.c_str()).c_str());
			return;
		}
	}
	// The actor not being played can be pointed at, and is tried before the room's objects, so he
	// wins where the two overlap.
	if (_gameState == kStateRoom && isActorBexel() && isPointAtFennick(_mouseX, _mouseY)) {
		drawVerbLine(_verbNumber, kObjectFennick, "Fennick");
	} else if (_gameState == kStateRoom && isActorFennick() && isPointAtBexel(_mouseX, _mouseY)) {
		drawVerbLine(_verbNumber, kObjectBexel, "Bexel");
	} else {
		const int object = findRoomObjectIdAtPoint(_mouseX, _mouseY);
		if (_gameState == kStateMap) {
			gameMapHandleMouseMove(object);
		} else if (_gameState == kStateRoom) {
			if (object != kObjectNone)
				drawVerbLine(_verbNumber, object, getRoomObjectName(object).c_str());
			else
				drawVerbLine(_verbNumber, kObjectNone, nullptr);
		}
	}
}

void FrellingtonEngine::handleMouseClick() {
	// With both buttons in one pass the left goes first, and the right then acts on whatever state
	// the left has brought about.
	if (_mouseClickButtons & 1)
		handleMouseLeftClick();
	if (_mouseClickButtons & 2)
		handleMouseRightClick();
}

// Either button does the same outside the room: the screen shown takes the click.
void FrellingtonEngine::handleClickOutsideRoom(const char *caller) {
	switch (_gameState) {
	case kStateMap:
		gameMapHandleMouseClick();
		break;
	case kStateDialog: {
		// The braces of this case end the object's life straight after the dialog click is
		// handled.
		const ScenePlays scene(*this);
		handleDialogMouseClick();
		break;
	}
	case kStateUnusedTicket:
		unusedTicketHandleMouseClick();
		break;
	case kStateMenu:
		_logic->handleGameMenu();
		break;
	case kStateExtremeCloseUp:
		extremeCloseUpHandleMouseClick();
		break;
	default:
		warning("%s - Unhandled game state %d", caller, _gameState);
		break;
	}
}

void FrellingtonEngine::handleMouseLeftClick() {
	switch (_gameState) {
	case kStateRoom:
		// Rows from 150 on lie below the room's picture. There the click picks a verb or, outside
		// the verb area, does nothing; above, it walks or acts.
		if (_mouseClickY >= 150) {
			if (_mouseClickX > 2 && _mouseClickX <= 314 && _mouseClickY > 164)
				selectVerbNumber(_mouseClickX);
		} else {
			_objectNumber = _hoverObjectNumber;
			if (_objectNumber == kObjectNone) {
				walkTo(_mouseClickX, _mouseClickY, -1, -1, -1);
			} else {
				walkToObject();
				// Made after the walk, so that its life spans the verb and not the way to the
				// object; a save is refused while a scene plays but not during a walk.
				const ScenePlays scene(*this);
				handleVerb(1);
			}
		}
		break;
	default:
		handleClickOutsideRoom("handleMouseLeftClick");
		break;
	}
}

void FrellingtonEngine::handleMouseRightClick() {
	switch (_gameState) {
	case kStateRoom:
		// The verb area for this button is x from 3 to 267 and y from 165. Elsewhere the click
		// acts on the object under the pointer, and without one it does nothing: unlike the left
		// button, it starts no walk to a bare spot.
		if (_mouseClickX < 3 || _mouseClickX > 267 || _mouseClickY < 165) {
			if (_hoverObjectNumber != kObjectNone) {
				_objectNumber = _hoverObjectNumber;
				walkToObject();
				const ScenePlays scene(*this);
				handleVerb(2);
			}
		} else {
			selectVerbNumber2(_mouseClickX);
		}
		break;
	default:
		handleClickOutsideRoom("handleMouseRightClick");
		break;
	}
}

} // End of namespace Frellington
