/*
 * Drives the game pass by pass and turns the host's events into walking, zone actions, menus and
 * dialogue. mainLoop repeats runFrame until the game quits; runFrame polls events, then either
 * draws the menu or advances actors and scripts, and hands the pointer position to handleInput.
 * updateEvents keeps the raw key and button state, and getInputStatus filters it so that a press
 * already acted on stays hidden until its release. Time is counted in hundredths of a second, and
 * resetFrameValues restarts the count after a loop that held runFrame up, such as the inventory
 * bar's.
 */
#include "common/debug.h"
#include "common/events.h"
#include "common/keyboard.h"
#include "common/random.h"
#include "common/system.h"

#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// The game's key codes.
enum {
	kKeyEscape = 27,
	kKeyPause = 112,
	kKeyPad5 = 261,
	kKeyUp = 273,
	kKeyDown = 274,
	kKeyRight = 275,
	kKeyLeft = 276,
	kKeyF2 = 283,
	kKeyF3 = 284,
	kKeyF4 = 285
};

bool isWalkCursor(int16 cursor) {
	return cursor == 0 || cursor == 3 || cursor == 12;
}

} // End of anonymous namespace

uint32 TormvaleEngine::getTicks() const {
	// Hundredths of a second counted on from the game's millisecond clock, so that the host's
	// clock wrapping past 2^32 (after 49.7 days of a machine's uptime) carries the count on
	// rather than setting it back: the ticks wrap only past 2^32 of their own, as differences
	// of them allow.
	return (uint32)(_tickMillis.extend(getUnpausedMillis()) / 10);
}

void TormvaleEngine::initFrameTime() {
	_lastFrameTicks = getTicks();
	_frameTicks = 0;
}

// Moves last up to now and returns the ticks between. The unsigned difference holds across a wrap:
// from 0xFFFFFFFB to 5 is 10 ticks. A gap above 32767 ticks, about five and a half minutes, is cut
// to that so that the int16 stays positive, and the rest is dropped.
int16 TormvaleEngine::ticksSince(uint32 &last) const {
	const uint32 now = getTicks();
	const int16 ticks = (int16)MIN<uint32>(now - last, 0x7FFF);
	last = now;
	return ticks;
}

void TormvaleEngine::updateFrameTime() {
	_frameTicks = ticksSince(_lastFrameTicks);
}

void TormvaleEngine::resetFrameValues() {
	initFrameTime();
	_lastInputTicks = (int32)getTicks();
}

void TormvaleEngine::initInput() {
	_mouseButtons = 0;
	_keyCode = 0;
	_keyReleasePending = false;
	_mouseReleasePending = 0;
	_walkKeyCode = 0;
	_walkKeyFirstPress = false;
	_keybWaitRelease = false;
	_mouseWaitRelease = false;
}

void TormvaleEngine::mainLoop() {
	while (!_quitRequested && !shouldQuit()) {
		runFrame();
		_system->delayMillis(10);
	}
}

void TormvaleEngine::runFrame() {
	// Events come first because the scene coordinates below are built from the pointer position
	// they set.
	updateEvents();
	const int16 sceneX = (int16)(_cameraX + _mouseX), sceneY = (int16)(_cameraY + _mouseY);
	if (_menuActive) {
		if (!_cursorOverride) {
			_cursorOverride = true;
			_cursorOverrideIndex = 13;
			updateMouseCursor();
		}
		updateFrameTime();
		updateAnimationFrameTicks();
		if (_screensaverInMenu)
			checkScreensaver();
		// The background is laid down again in each pass, so a menu page draws over a fresh copy
		// and not over its own previous picture.
		if (_savedScreenValid)
			_screen->copyRectFrom(_savedScreen, 0, 0, 0, 0, Screen::kWidth, Screen::kHeight);
		else
			_screen->clear();
		const int menuState = _menuState;
		if (menuState >= 0 && menuState < kMenuStateCount) {
			const MenuDrawFunc draw = _menuDrawFuncs[menuState];
			if (draw)
				(this->*draw)(kMenuPanelX, kMenuPanelY);
		}
		handleInput(sceneX, sceneY);
		updateMouseCursor();
		updateMouseCursorAnimation();
		applyScreenPalette();
		_screen->update();
		return;
	}

	_savedScreenValid = false;
	_screensaverInMenu = false;
	if (_cursorOverride) {
		_cursorOverride = false;
		_cursorOverrideIndex = -1;
		updateMouseCursor();
	}
	// While paused only input is handled: actors and scripts stand still and no frame time is
	// measured.
	if (isPaused()) {
		handleInput(sceneX, sceneY);
	} else {
		updateFrameTime();
		updateAnimationFrameTicks();
		updateActors();
		runScripts(0);
		updateModuleScript();
		if (_playMuxPending) {
			// A copy of the name goes to playMux, so its argument stays the same even if
			// _muxFilename is changed meanwhile.
			const Common::String name = _muxFilename;
			playMux(name);
			_playMuxPending = false;
			updateScreen(true, sceneX, sceneY);
		}
		updateScreen(true, sceneX, sceneY);
		// _inputReady false costs one pass of input: this pass only sets it, and the next may read
		// input. A palette fade, scene -1 or an end sequence without text on screen skips input
		// too. The position is worked out again for handleInput, since the camera may have moved
		// after sceneX and sceneY were taken.
		if (isPaletteFadeRunning() || _currSceneNum == -1 || !_inputReady || (_endSequence && !_screenTextShowing))
			_inputReady = true;
		else
			handleInput((int16)(_cameraX + _mouseX), (int16)(_cameraY + _mouseY));
		if (_autoSaveRequested) {
			// Cleared before the save, so a request raised while saving is kept for the next
			// frame.
			_autoSaveRequested = false;
			performAutoSave();
		}
		checkForSceneChange();
		updateMouseCursor();
		updateMouseCursorAnimation();
		applyScreenPalette();
		_gameJustLoaded = false;
	}
	_screen->update();
}

void TormvaleEngine::applyScreenPalette() {
	if (_paletteChanged) {
		_screen->setFullPalette(_screenPalette);
		_paletteChanged = false;
	}
}

void TormvaleEngine::updateEvents() {
	// What went down and up within the last poll is let go now: a wait for its release is over
	// too, or the next press, in this very poll, would be taken for it still held.
	if (_keyReleasePending) {
		_keyCode = 0;
		_keyReleasePending = false;
		_keybWaitRelease = false;
	}
	if (_mouseReleasePending) {
		_mouseButtons &= ~_mouseReleasePending;
		_mouseReleasePending = 0;
		if (!_mouseButtons)
			_mouseWaitRelease = false;
	}

	// These two remember what went down in this poll. A press and its release can arrive together;
	// clearing the state at once would hide the press from getInputStatus, so the release is put
	// off to the next call. Escape tapped between two polls thus reads as 27 for one pass and as 0
	// in the next.
	bool keyDownSeen = false;
	uint16 pressedNow = 0;
	Common::Event event;
	Common::EventManager *eventMan = _system->getEventManager();
	while (eventMan->pollEvent(event)) {
		switch (event.type) {
		case Common::EVENT_KEYDOWN:
			_lastInputTicks = (int32)getTicks();
			_keyCode = event.kbd.keycode;
			_keyAscii = event.kbd.ascii;
			// A new press cancels a release put off earlier, or the key would be let go in the
			// next poll while still held down.
			_keyReleasePending = false;
			keyDownSeen = true;
			break;
		case Common::EVENT_KEYUP:
			if (keyDownSeen) {
				_keyReleasePending = true;
			} else {
				_keyCode = 0;
				_keybWaitRelease = false;
			}
			break;
		case Common::EVENT_MOUSEMOVE:
			_lastInputTicks = (int32)getTicks();
			_mouseX = event.mouse.x;
			_mouseY = event.mouse.y;
			break;
		case Common::EVENT_LBUTTONDOWN:
		case Common::EVENT_RBUTTONDOWN: {
			// Bit 1 is the left button and bit 2 the right, so both held gives 3.
			const uint16 bit = event.type == Common::EVENT_LBUTTONDOWN ? 1 : 2;
			_lastInputTicks = (int32)getTicks();
			_mouseX = event.mouse.x;
			_mouseY = event.mouse.y;
			_mouseButtons |= bit;
			_mouseReleasePending &= ~bit;
			pressedNow |= bit;
			break;
		}
		case Common::EVENT_LBUTTONUP:
		case Common::EVENT_RBUTTONUP: {
			const uint16 bit = event.type == Common::EVENT_LBUTTONUP ? 1 : 2;
			if (pressedNow & bit) {
				_mouseReleasePending |= bit;
			} else {
				_mouseButtons &= ~bit;
				// The wait ends only when both buttons are up: letting go of one while the other
				// is held does not make the held one count as a new click.
				if (!_mouseButtons)
					_mouseWaitRelease = false;
			}
			break;
		}
		default:
			break;
		}
	}
}

// Gives the key and buttons that callers may act on, with presses under a release wait reported as
// 0. Keys that stand for a mouse button are turned into button bits here, so every caller gets
// them as clicks.
void TormvaleEngine::getInputStatus(int32 &keyCode, uint16 &buttons) {
	buttons = _mouseButtons;
	if (_mouseWaitRelease) {
		if (!_mouseButtons)
			_mouseWaitRelease = false;
		else
			buttons = 0;
	}
	keyCode = _keyCode;
	// On the save/load screen Delete is a key of its own (it deletes a save).
	const bool deleteKey = keyCode == 127 && _menuActive && !_messageDialogActive && (_menuState == 0 || _menuState == 7);
	if (!_mouseWaitRelease && !_keybWaitRelease && !deleteKey && (isLeftButtonKey(keyCode) || isRightButtonKey(keyCode))) {
		buttons |= isLeftButtonKey(keyCode) ? 1 : 2;
		// The wait set here makes the block below zero the key at once and in later passes. A
		// left-button key held for three passes gives buttons 1, 0, 0 and key code 0 each time:
		// one click, and no key.
		_keybWaitRelease = true;
	}
	if (_keybWaitRelease) {
		if (keyCode == 0)
			_keybWaitRelease = false;
		else
			keyCode = 0;
	}
}

// Looks at the raw state, not at the release waits, so a button still held from an earlier click
// counts as input.
bool TormvaleEngine::waitForInput() {
	if (isPaletteFadeRunning())
		return false;
	return _mouseButtons != 0 || isLeftButtonKey(_keyCode) || isRightButtonKey(_keyCode);
}

void TormvaleEngine::setUserInput(bool enable) {
	// Scripts that turn input off more often than on hold it at the most the count (and a save)
	// can keep: input stays off, and a save made then loads.
	if (!enable) {
		if (_userInputCounter < INT16_MAX)
			_userInputCounter++;
	} else if (_userInputCounter > 0)
		_userInputCounter--;
	// Whichever way input is switched, a walk started with the keys is no longer marked as under
	// way.
	_walkKeyActive = false;
}

// Takes scene coordinates and tries the possible uses of the input in a fixed order: menu corner,
// inventory bar, save and dialog screens, function keys, arrow keys, other menu pages and last the
// action of the current cursor. Several of these return at once, so moving one changes which input
// the later ones get to see.
void TormvaleEngine::handleInput(int16 x, int16 y) {
	int32 keyCode;
	uint16 buttons;
	getInputStatus(keyCode, buttons);
	const int32 screenX = x - _cameraX, screenY = y - _cameraY;

	if (_currZoneAction.status == 1)
		checkQueuedZoneAction();

	// The top-right corner opens the main menu and does nothing else.
	if (!_menuActive && screenX > 610 && screenY <= 82) {
		if (_gameStarted && buttons) {
			inpMouseSetWaitRelease(true);
			openMainMenu();
		}
		return;
	}

	if (_inventoryStripEnabled && _updateDirtyRectsFlag) {
		// The bar opens only when armed, which takes a pass with the pointer below row 81.
		// handleInventoryInput disarms it on opening, so leaving with Escape while the pointer is
		// still in the strip does not open it again straight away.
		if (_inventoryArmed && (_currMouseCursor == 0 || _currMouseCursor == 12) &&
		    (screenY <= 81 || _inventoryWarpPointer) && getInventoryItemsCount() > 0) {
			debug(1, "inv!");
			handleInventoryInput();
			return;
		}
		if (screenY > 81)
			_inventoryArmed = true;
	}

	if (_menuActive && !_messageDialogActive && (_menuState == 0 || _menuState == 7)) {
		handleSaveLoadInput();
		return;
	}
	if (_messageDialogActive) {
		handleDialogMenuInput();
		return;
	}

	if (_gameStarted) {
		// In menu states 3, 4 and 11 Escape does not resume the game from here.
		if (keyCode == kKeyEscape && !(_menuActive && (_menuState == 11 || _menuState == 4 || _menuState == 3))) {
			inpKeybSetWaitRelease(true);
			if (_menuActive)
				resumeGame();
			else
				openMainMenu();
		} else if (keyCode == kKeyF2) {
			inpKeybSetWaitRelease(true);
			openSaveLoadScreen(true);
		} else if (keyCode == kKeyF3) {
			inpKeybSetWaitRelease(true);
			openSaveLoadScreen(false);
		} else if (keyCode == kKeyF4) {
			inpKeybSetWaitRelease(true);
			openOptionsMenuFromGame();
		} else if (keyCode == kKeyPause && !_menuActive) {
			inpKeybSetWaitRelease(true);
			runPauseScreen();
		}
	}

	if (!_menuActive && (keyCode == kKeyUp || keyCode == kKeyDown || keyCode == kKeyRight || keyCode == kKeyLeft)) {
		const bool shift = (_system->getEventManager()->getModifierState() & Common::KBD_SHIFT) != 0;
		// With Shift and a walking cursor an arrow key steers the main actor instead of the
		// pointer. _walkKeyFirstPress is true only if no key walk was under way, and a zone action
		// still waiting is dropped.
		if (shift && isWalkCursor(_currMouseCursor)) {
			_walkKeyCode = keyCode;
			_walkKeyFirstPress = !_walkKeyActive;
			_walkKeyActive = true;
			_currZoneAction.status = 0;
		} else {
			if (keyCode == kKeyRight && _mouseX <= 638)
				_mouseX++;
			else if (keyCode == kKeyLeft && _mouseX > 0)
				_mouseX--;
			else if (keyCode == kKeyDown && _mouseY <= 478)
				_mouseY++;
			else if (keyCode == kKeyUp && _mouseY > 0)
				_mouseY--;
			// The host's pointer is moved along, and x and y are renewed, so that a click in this
			// same pass acts at the new position. The steps above keep the pointer within 0..639
			// and 0..479.
			_system->warpMouse(_mouseX, _mouseY);
			x = (int16)(_cameraX + _mouseX);
			y = (int16)(_cameraY + _mouseY);
		}
		keyCode = 0;
	}

	if (_menuActive) {
		handleMainMenuInput();
		return;
	}

	const bool mainActorExists = _mainActorIndex != -1;
	if (keyCode == kKeyPad5 && mainActorExists && _mainActorSet && isWalkCursor(_currMouseCursor)) {
		inpKeybSetWaitRelease(true);
		_currZoneAction.status = 0;
		setActorLookInDirection(_mainActorIndex);
	}

	switch (_currMouseCursor) {
	case 0:
		if (buttons) {
			// Each attempt runs only while act is true and walk is false, so the first that
			// settles the click ends the search. On empty floor _currZoneIndex is -1: action 2 is
			// tried, and if it returns -1 the actor walks to the point. In a zone with text the
			// left button tries action 1 and the right action 6, and walking follows only if
			// nothing was done or queued.
			bool walk = false, act = true;
			if (mainActorExists && _currZoneIndex != -1 && getZoneActorIndex(_currZoneIndex) == _mainActorIndex)
				walk = true;
			if (act && !walk && (_currZoneIndex == -1 || !getZoneHasText(_currZoneIndex)) && mainActorExists) {
				if (checkZoneAction(2) != -1)
					act = false;
				else
					walk = true;
			}
			if (act && !walk && (buttons & 1)) {
				if (checkZoneAction(1) == -1 && _queuedZoneActionIndex == -1 && mainActorExists)
					walk = true;
				else
					act = false;
			}
			if (act && !walk && (buttons & 2)) {
				if (checkZoneAction(6) == -1 && _queuedZoneActionIndex == -1 && mainActorExists)
					walk = true;
				else
					act = false;
			}
			if (walk) {
				_currZoneAction.status = 0;
				_walkKeyActive = false;
				actorWalkToPoint(_mainActorIndex, x, y);
			}
			// Without this wait the held button would repeat the action in every pass.
			inpMouseSetWaitRelease(true);
		}
		break;
	case 3:
		if (buttons) {
			checkZoneAction(3);
			inpMouseSetWaitRelease(true);
		}
		break;
	case 4:
	case 6:
		if (buttons || _screenTextAutoAdvance) {
			advanceScreenTexts();
			inpMouseSetWaitRelease(true);
		}
		break;
	case 8:
		if (buttons) {
			// Only a left click inside the dialog rectangle keeps the chosen keyword; any other
			// click closes the dialog with -1, no choice.
			if (!((buttons & 1) && isPointInDialogRect((int16)_mouseX, (int16)_mouseY)))
				_dialogSelectedKeyword = -1;
			_dialogActive = false;
			inpMouseSetWaitRelease(true);
			_screen->fillRect(0, 0, 639, 81, 0);
			_screen->fillRect(0, 398, 639, 479, 0);
		}
		break;
	case 12:
		if (buttons) {
			if (buttons & 1) {
				// With an item on the pointer the left button uses it on the zone. On empty floor
				// it acts like the plain cursor, action 2 or else a walk, and the right button
				// puts the item away.
				if (_currZoneIndex != -1 || !mainActorExists) {
					checkZoneAction(9);
				} else if (checkZoneAction(2) == -1) {
					_currZoneAction.status = 0;
					_walkKeyActive = false;
					actorWalkToPoint(_mainActorIndex, x, y);
				}
			} else {
				_inventoryItemCursor = -1;
			}
			inpMouseSetWaitRelease(true);
		}
		break;
	default:
		break;
	}

	if (!isPaused())
		checkScreensaver();
}

// Finds the text for an interaction and returns its slot and key; the resource in slot is still
// loaded on return. The zone's own text comes first, then a general one picked at random.
void TormvaleEngine::getInteractMessage(Common::String &pakName, int16 pakSlot, const Common::String &prefix,
                                        int16 &slot, Common::String &key) {
	slot = loadTextResource(pakName, pakSlot);
	const TextResource *text = _res->get<TextResource>(slot);
	if (_fallbackZoneActionValue == -1) {
		key = prefix + "LOOK";
	} else if (_fallbackZoneActionValue == -6) {
		key = prefix + "ACT";
	} else {
		// With prefix "Z03" and item 7 the key is "Z03O07"; if the text has no such entry,
		// "Z03OBJ" stands for any item.
		key = Common::String::format("%sO%02d", prefix.c_str(), _inventoryItemCursor);
		if (text->getIndex(key) == -1)
			key = prefix + "OBJ";
	}
	if (text->getIndex(key) != -1)
		return;

	// The zone's text is released before slot is overwritten, as its number would be lost. The
	// pointer text must not be used after this.
	_res->unload(slot);
	Common::String globalPak = "F_GZQTXT";
	slot = loadTextResource(globalPak, 1);
	const TextResource *global = _res->get<TextResource>(slot);
	const char *defaultKey = "DOBJ", *countKey = "MAXOBJ";
	if (_fallbackZoneActionValue == -1) {
		defaultKey = "DLOOK";
		countKey = "MAXLOOK";
	} else if (_fallbackZoneActionValue == -6) {
		defaultKey = "DACT";
		countKey = "MAXACT";
	}
	int n = 0;
	if (global->getIndex(countKey) != -1) {
		const int count = atoi(global->getText(countKey).getChunkLineString(0, 0).c_str());
		// getRandomNumber includes its upper limit, so a count of 5 gives 0 to 4 and a key such as
		// "DLOOK03". A missing count, or one of 0 or less, leaves n at 0.
		if (count > 0)
			n = (int)_rnd->getRandomNumber(count - 1);
	}
	key = Common::String::format("%s%02d", defaultKey, n);
}

} // End of namespace Tormvale
