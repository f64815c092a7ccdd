/*
 * Runs the engine's own menu screens: the main menu, the options menu and the message dialog that
 * takes the place of their items. The handle methods read the input, move a selection or start an
 * action; the update methods draw the state left behind, such as _menuState, the selections and
 * the _messageDialog fields. loadMenuPanels has to come before drawing, as it fills the slots the
 * panel pictures are taken from. A choice that needs confirming goes through displayDialog, which
 * keeps a callback for closeDialogMenu to call. The same rectangle tables, relative to the panel
 * origin, serve both hit testing and drawing.
 */
#include "tormvale/menu.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/system.h"
#include "gui/dialogs.h"

#include "tormvale/animation.h"
#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// Indexed directly by MenuPanel value, so the order must follow that enum. The entry with a null
// name ends the loop in loadMenuPanels.
const MenuPanelData kMenuPanels[] = {
	{ 0, "S_PANEL", 0, { 255, 255, 0, 0 } },   { 1, "S_PANEL", 1, { 156, 156, 0, 0 } },
	{ 2, "S_PANEL", 2, { 156, 156, 0, 0 } },   { 3, "S_PANEL", 3, { 156, 156, 0, 0 } },
	{ 4, "S_PANEL", 4, { 156, 156, 0, 0 } },   { 5, "S_PANEL", 5, { 156, 156, 0, 0 } },
	{ 6, "S_PANEL", 6, { 156, 156, 0, 0 } },   { 7, "S_PANEL", 7, { 126, 126, 0, 0 } },
	{ 8, "S_PANEL", 8, { 255, 255, 0, 0 } },   { 9, "S_PANEL", 9, { 255, 255, 0, 0 } },
	{ 10, "S_PANEL", 10, { 255, 255, 0, 0 } }, { 11, "S_PANEL", 11, { 156, 156, 0, 0 } },
	{ 12, "S_PANEL", 12, { 155, 153, 0, 0 } }, { 13, "S_PANEL", 13, { 89, 87, 0, 0 } },
	{ 14, nullptr, 0, { 0, 0, 0, 0 } }
};

// The index is shared by kMainMenuRects, the active flags and the cases of doMenuAction, so all
// must change together. The last entry is the title, which kMainMenuItems leaves out of hit
// testing and selection.
const char *const kMainMenuKeys[] = { "M_RETG", "M_NEWG", "M_LOADG", "M_SAVEG", "M_OPT", "EXIT_G", "MAINM" };
const MenuRect kMainMenuRects[] = {
	{ 111, 119, 402, 140 }, { 111, 144, 402, 165 }, { 111, 177, 402, 198 }, { 111, 202, 402, 223 },
	{ 111, 235, 402, 256 }, { 111, 260, 402, 281 }, { 98, 13, 413, 39 }
};
const int8 kMainMenuItems = 6;

// Laid out as for the main menu: five items in the order of doOptionsMenuAction, then the title.
const char *const kOptionsMenuKeys[] = { "M_SND", "M_DVOPT", "M_GFX", "BSAVOPT", "M_BACK", "M_OPT" };
const MenuRect kOptionsMenuRects[] = {
	{ 111, 73, 403, 94 },   { 111, 132, 403, 153 }, { 111, 189, 403, 210 },
	{ 111, 247, 403, 268 }, { 111, 306, 403, 327 }, { 98, 13, 413, 38 }
};
const int8 kOptionsMenuItems = 5;

const MenuRect kDialogTitleRect = { 98, 13, 418, 38 };
const MenuRect kDialogLineRects[6] = { { 93, 85, 418, 108 },  { 94, 119, 419, 142 }, { 94, 143, 419, 166 },
	                                   { 94, 177, 419, 200 }, { 94, 201, 419, 224 }, { 94, 235, 419, 258 } };
// The first index is the number of buttons less one, as in kDialogPanels. The zero rectangles are
// padding that is not reached, because callers stop at the button count.
const MenuRect kDialogButtonRects[3][3] = {
	{ { 204, 302, 295, 329 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
	{ { 93, 301, 184, 328 }, { 321, 301, 412, 329 }, { 0, 0, 0, 0 } },
	{ { 91, 301, 182, 328 }, { 206, 301, 297, 328 }, { 321, 301, 412, 328 } }
};
const int32 kDialogPanels[3] = { kMenuPanelDialog1, kMenuPanelDialog2, kMenuPanelDialog3 };

enum {
	kKeyTab = 9,
	kKeyReturn = 13,
	kKeyEscape = 27,
	kKeySpace = 32,
	kKeyPadEnter = 271,
	kKeyUp = 273,
	kKeyDown = 274,
	kKeyRight = 275,
	kKeyLeft = 276
};

} // End of anonymous namespace

// Both edges count as inside. In the main menu, y 140 still belongs to item 0, while y 141 lies in
// the gap before item 1 and gives -1.
int8 findMenuRectAt(const MenuRect *rects, int8 count, int16 x, int16 y) {
	for (int i = 0; i < count; i++)
		if (x >= rects[i].x1 && x <= rects[i].x2 && y >= rects[i].y1 && y <= rects[i].y2)
			return i;
	return -1;
}

const MenuPanelData *TormvaleEngine::getMenuPanelData(int32 panel) const {
	if (panel < 0 || panel >= kMenuPanelCount)
		error("TormvaleEngine::getMenuPanelData() No menu panel %d", panel);
	return &kMenuPanels[panel];
}

AnimationResource *TormvaleEngine::getMenuPanel(int32 panel) {
	// Called for its range check alone, which stops a bad number before it indexes _menuPanels.
	getMenuPanelData(panel);
	return _res->get<AnimationResource>(_menuPanels[panel]);
}

void TormvaleEngine::loadMenuPanels() {
	for (int i = 0; kMenuPanels[i].resourceName; i++)
		_menuPanels[i] = _res->load<AnimationResource>(kMenuPanels[i].resourceName, (int16)kMenuPanels[i].slot, 11);
	// The texts come first: this call also fills the active flags that decide which click boxes
	// are added next.
	runMainMenu_initMessages();
	runMainMenu_addClickBoxes(kMenuPanelX, kMenuPanelY);
	_mainMenuSelection = _gameStarted ? 0 : 1;
	_menuState = kMenuPanelMain;
}

// A slot of -1 means nothing is loaded, so calling this twice unloads each panel once.
void TormvaleEngine::unloadMenuPanels() {
	for (int16 &slot : _menuPanels) {
		if (slot != -1)
			_res->unload(slot);
		slot = -1;
	}
}

void TormvaleEngine::runMainMenu_initMessages() {
	_mainMenuTexts.clear();
	for (const char *key : kMainMenuKeys)
		_mainMenuTexts.push_back(getGlobalText(key));
	updateActiveMenuItems();
}

// Needs _mainMenuTexts filled, since it makes one flag for each text, the title included. Before a
// game has started, items 0 and 3 are inactive and the selection starts at 1.
void TormvaleEngine::updateActiveMenuItems() {
	_mainMenuSelection = _gameStarted ? 0 : 1;
	_mainMenuItemActive.clear();
	for (uint i = 0; i < _mainMenuTexts.size(); i++)
		_mainMenuItemActive.push_back(_gameStarted || (i != 0 && i != 3) ? 1 : 0);
}

void TormvaleEngine::runMainMenu_addClickBoxes(int16 x, int16 y) {
	for (uint i = 0; i < _mainMenuItemActive.size() && i < ARRAYSIZE(kMainMenuRects); i++)
		if (_mainMenuItemActive[i])
			addClickBox(x + kMainMenuRects[i].x1, y + kMainMenuRects[i].y1, x + kMainMenuRects[i].x2,
			            y + kMainMenuRects[i].y2, (int16)i);
}

bool TormvaleEngine::isMainMenuItemActive(int8 item) const {
	return item >= 0 && (uint)item < _mainMenuItemActive.size() && _mainMenuItemActive[item] != 0;
}

void TormvaleEngine::openMainMenu() {
	// Taken before the menu draws over the game picture. The single block copy relies on both
	// surfaces having rows of exactly kWidth bytes.
	memcpy(_savedScreen.getPixels(), _screen->frame().getPixels(), Screen::kWidth * Screen::kHeight);
	_savedScreenValid = true;
	_menuActive = true;
	_menuState = kMenuPanelMain;
	pauseGame();
}

void TormvaleEngine::handleMainMenuInput() {
	switch (_menuState) {
	case kMenuPanelOptions:
		handleOptionsMenuInput();
		break;
	case kMenuPanelDisplay:
		handleDisplaySettingsInput();
		break;
	case kMenuPanelTextMusic:
		handleTextMusicInput();
		break;
	case kMenuPanelVolume:
		handleVolumeInput();
		break;
	// Takes the main panel and every other state without a case of its own.
	default:
		handleMainMenuItemsInput();
		break;
	}
}

void TormvaleEngine::handleMainMenuItemsInput() {
	int32 keyCode;
	uint16 buttons;
	getInputStatus(keyCode, buttons);
	// The mouse is in screen coordinates and the rectangles in panel ones: a mouse at (178, 196)
	// becomes (111, 119), the first corner of item 0.
	const int8 hit = findMenuRectAt(kMainMenuRects, kMainMenuItems, (int16)(_mouseX - kMenuPanelX),
	                                (int16)(_mouseY - kMenuPanelY));
	if ((buttons & 1) && hit != -1 && isMainMenuItemActive(hit)) {
		// Without the wait, a button still held down would trigger the item again on the next
		// call.
		inpMouseSetWaitRelease(true);
		_mainMenuSelection = hit;
		doMenuAction((byte)hit);
	}
	if (keyCode == kKeyDown) {
		// Skips inactive items: with no game started, moving down from 2 passes 3 and stops at 4.
		// The count bounds the search even if no item is active.
		for (int i = 0; i < kMainMenuItems; i++) {
			_mainMenuSelection = (_mainMenuSelection + 1) % kMainMenuItems;
			if (isMainMenuItemActive(_mainMenuSelection))
				break;
		}
		inpKeybSetWaitRelease(true);
	} else if (keyCode == kKeyUp) {
		for (int i = 0; i < kMainMenuItems; i++) {
			// Wraps below zero: from 0 the step gives -1 + 6 = 5.
			_mainMenuSelection = _mainMenuSelection - 1 < 0 ? _mainMenuSelection - 1 + kMainMenuItems
			                                                : _mainMenuSelection - 1;
			if (isMainMenuItemActive(_mainMenuSelection))
				break;
		}
		inpKeybSetWaitRelease(true);
	} else if (keyCode == kKeyReturn) {
		doMenuAction((byte)_mainMenuSelection);
	}
	updateMouseCursor();
}

// Items 1 and 5 only open a dialog here; the new game or the exit happens in the callback, if the
// player confirms. Numbers without a case are ignored.
void TormvaleEngine::doMenuAction(byte item) {
	switch (item) {
	case 0:
		resumeGame();
		break;
	case 1:
		inpKeybSetWaitRelease(true);
		displayDialog(2, "T_WARN", "DO_NEW", &TormvaleEngine::dialogActionNewGame);
		break;
	case 2:
		inpKeybSetWaitRelease(true);
		openSaveLoadScreen(false);
		break;
	case 3:
		inpKeybSetWaitRelease(true);
		openSaveLoadScreen(true);
		break;
	case 4:
		inpKeybSetWaitRelease(true);
		loadOptionsMenu(false);
		break;
	case 5:
		inpKeybSetWaitRelease(true);
		displayDialog(2, "T_WARN", "DO_QUIT", &TormvaleEngine::dialogActionExit);
		break;
	default:
		break;
	}
}

void TormvaleEngine::dialogActionNewGame() {
	_gameStarted = true;
	if (isPaused())
		_pauseToken.clear();
	_menuActive = false;
	_newModuleNum = -1;
	// Runs while _currModuleNum and _currSceneNum still name the scene being left; they are reset
	// after it. The module and scene to enter are set last.
	leaveScene();
	_currModuleNum = -1;
	_currSceneNum = -1;
	resetGlobalScriptVars();
	setTotalPlayTime(0);
	_newModuleNum = 2;
	_newSceneNum = 39;
}

// The pause is lifted and the clear flags are set before the film starts; quitting is requested
// after playMux returns.
void TormvaleEngine::dialogActionExit() {
	if (isPaused())
		_pauseToken.clear();
	_endSequence = true;
	_muxClearScreenAfter = _muxClearScreenBefore = true;
	playMux("vtitre.mux");
	_quitRequested = true;
}

// When the menu was opened straight from the game, the back item shows the main menu's M_RETG text
// instead, matching what closeOptionsMenu will do.
void TormvaleEngine::loadOptionsMenu(bool fromGame) {
	_menuState = kMenuPanelOptions;
	_optionsMenuSelection = 0;
	_optionsFromGame = fromGame;
	_optionsMenuTexts.clear();
	for (const char *key : kOptionsMenuKeys)
		_optionsMenuTexts.push_back(getGlobalText(fromGame && !strcmp(key, "M_BACK") ? "M_RETG" : key));
}

void TormvaleEngine::openOptionsMenuFromGame() {
	// Must be read before openMainMenu, which sets _menuActive. openMainMenu also sets the state
	// to the main panel, so loadOptionsMenu has to follow it.
	const bool fromGame = !_menuActive;
	if (fromGame)
		openMainMenu();
	loadOptionsMenu(fromGame);
}

void TormvaleEngine::closeOptionsMenu() {
	if (_optionsFromGame)
		resumeGame();
	else
		_menuState = kMenuPanelMain;
}

void TormvaleEngine::handleOptionsMenuInput() {
	int32 keyCode;
	uint16 buttons;
	getInputStatus(keyCode, buttons);
	const int8 hit = findMenuRectAt(kOptionsMenuRects, kOptionsMenuItems, (int16)(_mouseX - kMenuPanelX),
	                                (int16)(_mouseY - kMenuPanelY));
	if ((buttons & 1) && hit != -1) {
		inpMouseSetWaitRelease(true);
		_optionsMenuSelection = hit;
		doOptionsMenuAction(hit);
	} else if (keyCode == kKeyDown) {
		_optionsMenuSelection = (_optionsMenuSelection + 1) % kOptionsMenuItems;
		inpKeybSetWaitRelease(true);
	} else if (keyCode == kKeyUp) {
		// Adding 4 modulo 5 steps back by one without going negative: 0 becomes 4, and 3 becomes
		// 2.
		_optionsMenuSelection = (_optionsMenuSelection + 4) % kOptionsMenuItems;
		inpKeybSetWaitRelease(true);
	} else if (keyCode == kKeyReturn) {
		inpKeybSetWaitRelease(true);
		doOptionsMenuAction(_optionsMenuSelection);
	} else if (keyCode == kKeyEscape) {
		inpKeybSetWaitRelease(true);
		closeOptionsMenu();
	}
	updateMouseCursor();
}

void TormvaleEngine::doOptionsMenuAction(int8 item) {
	switch (item) {
	case 0:
	case 1:
		// Without the "original_menus" setting, both items open the same configuration dialog.
		if (ConfMan.hasKey("original_menus") && ConfMan.getBool("original_menus")) {
			if (item == 0)
				loadVolumeMenu();
			else
				loadTextMusicMenu();
		} else {
			openConfigDialog();
		}
		break;
	case 2:
		loadDisplaySettingsMenu();
		break;
	case 3: {
		// Draws the bare panel with a message in the title's place and shows it at once, because
		// the writing and the delay below hold up the normal drawing. The delay keeps the message
		// readable for half a second.
		drawPanelElement(getMenuPanel(kMenuPanelOptions), 0, kMenuPanelX, kMenuPanelY);
		const MenuRect &r = kOptionsMenuRects[5];
		drawTextEx(kMenuPanelX + r.x1, kMenuPanelX + r.x2, kMenuPanelY + r.y1, kMenuPanelY + r.y2,
		           getGlobalText("MSGSOPT"));
		_screen->update();
		// A configuration file that cannot be written is told, naming it.
		GUI::writeSettingsOrTell();
		_system->delayMillis(500);
		break;
	}
	case 4:
		closeOptionsMenu();
		break;
	default:
		break;
	}
}

void TormvaleEngine::openConfigDialog() {
	GUI::ConfigDialog dialog;
	// The dialog's result is not looked at: the settings are applied again however it was closed.
	runDialog(dialog);
	_system->applyBackendSettings();
	applyGameSettings();
	syncSoundSettings();
}

// Only sets up the dialog and returns; input and drawing happen in later calls. Type 2 gives OK
// and CANCEL, type 3 puts IGNORE between them, and other values give OK alone. OK must stay first,
// since button 0 is the one that confirms. A button without a global text shows its key, and the
// message is cut to six lines of the text's first chunk.
void TormvaleEngine::displayDialog(int32 type, const char *titleKey, const char *textKey, DialogCallback callback) {
	Common::Array<const char *> keys;
	keys.push_back("OK");
	if (type == 3)
		keys.push_back("IGNORE");
	if (type == 2 || type == 3)
		keys.push_back("CANCEL");
	_messageDialogActive = true;
	_messageDialogSelection = 0;
	_messageDialogCallback = callback;
	_messageDialogTitle = getGlobalText(titleKey);
	const TextResource *global =
	    _globalTextResource != -1 ? _res->get<TextResource>(_globalTextResource) : nullptr;
	_messageDialogButtons.clear();
	for (const char *key : keys)
		_messageDialogButtons.push_back(global && global->getIndex(key) >= 0 ? getGlobalText(key) : Common::String(key));
	_messageDialogLines.clear();
	if (global) {
		const TextItem &item = global->getText(textKey);
		if (!item.chunks.empty())
			for (uint i = 0; i < item.chunks[0].size() && i < 6; i++)
				_messageDialogLines.push_back(item.chunks[0][i]);
	}
	// Two buttons give index 1, hence kMenuPanelDialog2.
	_messageDialogPanel = kDialogPanels[_messageDialogButtons.size() - 1];
	_messageDialogPanelAnim = getMenuPanel(_messageDialogPanel);
}

void TormvaleEngine::handleDialogMenuInput() {
	int32 keyCode;
	uint16 buttons;
	getInputStatus(keyCode, buttons);
	const int8 count = (int8)_messageDialogButtons.size();
	if (buttons & 1) {
		inpMouseSetWaitRelease(true);
		// The button count picks the row of rectangles. A click beside the buttons is used up but
		// leaves the dialog open.
		const int8 hit = findMenuRectAt(kDialogButtonRects[count - 1], count, (int16)(_mouseX - kMenuPanelX),
		                                (int16)(_mouseY - kMenuPanelY));
		if (hit != -1) {
			_messageDialogSelection = hit;
			closeDialogMenu(hit == 0);
		}
	} else if (keyCode != 0) {
		inpKeybSetWaitRelease(true);
		switch (keyCode) {
		case kKeyTab:
			// Tab wraps round from the last button to the first, while the arrow keys stop at
			// either end.
			_messageDialogSelection = (_messageDialogSelection + 1) % count;
			break;
		case kKeyRight:
			if (_messageDialogSelection < count - 1)
				_messageDialogSelection++;
			break;
		case kKeyLeft:
			if (_messageDialogSelection > 0)
				_messageDialogSelection--;
			break;
		case kKeyReturn:
		case kKeyPadEnter:
		case kKeySpace:
			closeDialogMenu(_messageDialogSelection == 0);
			break;
		case kKeyEscape:
			closeDialogMenu(false);
			break;
		default:
			break;
		}
	}
	updateMouseCursor();
}

void TormvaleEngine::closeDialogMenu(bool confirmed) {
	// Cleared before the callback, so that a callback may open another dialog without having it
	// closed again here.
	_messageDialogActive = false;
	if (confirmed && _messageDialogCallback)
		(this->*_messageDialogCallback)();
}

// The colours are set in the one shared _menuFont, so this has to be called before the texts of a
// panel are drawn.
void TormvaleEngine::setMenuFont(int32 panel) {
	const MenuPanelData *data = getMenuPanelData(panel);
	setFontColors(_menuFont, data->textColors[0], data->textColors[1]);
	setActiveFont(_menuFont);
}

void TormvaleEngine::drawMenuText(int16 x, int16 y, const MenuRect &r, const Common::String &text) {
	// Note the order: drawTextEx takes both x values first, while MenuRect holds x1, y1, x2, y2.
	drawTextEx(x + r.x1, x + r.x2, y + r.y1, y + r.y2, text);
}

void TormvaleEngine::updateMainMenu(int16 x, int16 y) {
	drawPanelElement(getMenuPanel(kMenuPanelMain), 0, x, y);
	setMenuFont(kMenuPanelMain);
	if (_messageDialogActive) {
		// The dialog's colours replace those just set, and the return keeps the menu items from
		// being drawn under it.
		setMenuFont(_messageDialogPanel);
		updateDialogMenu(x, y);
		return;
	}
	for (uint i = 0; i < _mainMenuTexts.size() && i < ARRAYSIZE(kMainMenuRects); i++) {
		const MenuRect &r = kMainMenuRects[i];
		drawMenuText(x, y, r, _mainMenuTexts[i]);
		// Shades the items that cannot be chosen before a game has started. The title's flag is
		// always set, so it stays unshaded.
		if (_menuActive && !_gameStarted && !isMainMenuItemActive((int8)i))
			_screen->drawTransparentRect(x + r.x1, y + r.y1, x + r.x2, y + r.y2);
	}
	if (_mainMenuSelection >= 0 && _mainMenuSelection < kMainMenuItems)
		drawPanelElement(getMenuPanel(kMenuPanelMain), 1, x + kMainMenuRects[_mainMenuSelection].x1,
		                 y + kMainMenuRects[_mainMenuSelection].y1);
}

void TormvaleEngine::updateOptionsMenu(int16 x, int16 y) {
	drawPanelElement(getMenuPanel(kMenuPanelOptions), 0, x, y);
	setMenuFont(kMenuPanelOptions);
	if (_messageDialogActive) {
		setMenuFont(_messageDialogPanel);
		updateDialogMenu(x, y);
		return;
	}
	for (uint i = 0; i < _optionsMenuTexts.size() && i < ARRAYSIZE(kOptionsMenuRects); i++)
		drawMenuText(x, y, kOptionsMenuRects[i], _optionsMenuTexts[i]);
	if (_optionsMenuSelection >= 0 && _optionsMenuSelection < kOptionsMenuItems)
		drawPanelElement(getMenuPanel(kMenuPanelOptions), 1, x + kOptionsMenuRects[_optionsMenuSelection].x1,
		                 y + kOptionsMenuRects[_optionsMenuSelection].y1);
}

void TormvaleEngine::updateDialogMenu(int16 x, int16 y) {
	drawPanelElement(_messageDialogPanelAnim, 0, x, y);
	drawMenuText(x, y, kDialogTitleRect, _messageDialogTitle);
	const uint lines = MIN<uint>(_messageDialogLines.size(), 6);
	// Centres the message in the six line slots: two lines start at slot 2, three at slot 1, six
	// at slot 0.
	for (uint i = 0; i < lines; i++)
		drawMenuText(x, y, kDialogLineRects[(6 - lines) / 2 + i], _messageDialogLines[i]);
	const uint count = _messageDialogButtons.size();
	for (uint i = 0; i < count; i++)
		drawMenuText(x, y, kDialogButtonRects[count - 1][i], _messageDialogButtons[i]);
	if (_messageDialogSelection >= 0 && (uint)_messageDialogSelection < count) {
		const MenuRect &r = kDialogButtonRects[count - 1][_messageDialogSelection];
		drawPanelButtonFrame(getMenuPanel(kMenuPanelMain), x + r.x1, x + r.x2, y + r.y1 + 4);
	}
}

// A missing animation or an element past its end draws nothing.
void TormvaleEngine::drawPanelElement(const AnimationResource *anim, uint element, int16 x, int16 y) {
	if (anim && element < anim->getElementCount())
		_screen->drawAnimationElement(anim, (int16)element, x, y, 0);
}

// Fits one picture to buttons of different widths by drawing it twice, each time clipped to one
// half: the left half aligned to the left edge, the right half to the right edge. For left 160 and
// right 251, mid is 205, and the clips run from 157 to 205 and from 206 to 255.
void TormvaleEngine::drawPanelButtonFrame(const AnimationResource *anim, int16 left, int16 right, int16 y) {
	if (!anim || anim->getElementCount() <= 1 || anim->getCelCount() <= 1)
		return;
	const int16 w = anim->getCelWidth(1);
	const int16 mid = (left + right) / 2;
	_screen->setClipRect(left - 3, 0, mid, 479);
	_screen->drawAnimationElement(anim, 1, left, y, 0);
	_screen->setClipRect(mid + 1, 0, right + 4, 479);
	_screen->drawAnimationElement(anim, 1, right - w + 7, y, 0);
	// Puts back the full 640 by 480 clip; otherwise later drawing would stay cut to the right
	// half.
	_screen->setClipRect(0, 0, 639, 479);
}

} // End of namespace Tormvale
