// The game menu: drawn over the room into a surface of its own and shown transparently; while
// it is open every click comes here. Its pictures are in "m04", opened for each operation.

#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "gui/dialogs.h"
#include "gui/message.h"

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/screen.h"

namespace Frellington {

namespace {

void drawMenuPicture(FrellingtonEngine *vm, GxlArchive &m04, const char *name, QJSurface *surface, int x, int y) {
	vm->drawImageToSurface(&m04, name, surface, x, y);
}

void showMenu(FrellingtonEngine *vm, const QJSurface *menu) {
	if (menu)
		vm->_screen->drawSurfaceTransparent(menu, 0, 0);
}

// The top left 10x4 piece of a mark picture into the menu at (x, y).
void drawMark(QJSurface *menu, const QJSurface *mark, int x, int y) {
	if (!menu || !mark)
		return;
	const Graphics::Surface piece = mark->getSubArea(Common::Rect(0, 0, MIN<int>(10, mark->w), MIN<int>(4, mark->h)));
	menu->drawSurface(&piece, x, y);
}

} // End of anonymous namespace

void GameLogic::r0_handleRoomEvent1() {
	_menuGameState = _engine->_gameState;
	_engine->_gameState = kStateMenu;
	if (_engine->_roomAnimationsActive)
		_engine->stopRoomAnimations();
	GxlArchive m04("m04");
	_menuSurface.reset(new QJSurface(310, 180));
	_engine->setMouseBounds(113, 205, 20, 135);
	drawMenuPicture(_engine, m04, "menu.pcx", _menuSurface.get(), 113, 20);
	_menuOffSurface = m04.loadSurface("ff.pcx");
	_menuOnSurface = m04.loadSurface("n.pcx");
	menuDrawSoundEnabled();
	menuDrawMusicEnabled();
	showMenu(_engine, _menuSurface.get());
}

void GameLogic::menuDrawSoundEnabled() {
	drawMark(_menuSurface.get(), _engine->_soundEnabled ? _menuOnSurface.get() : _menuOffSurface.get(), 176, 44);
}

void GameLogic::menuDrawMusicEnabled() {
	drawMark(_menuSurface.get(), _engine->_musicEnabled ? _menuOnSurface.get() : _menuOffSurface.get(), 176, 28);
}

void GameLogic::handleGameMenu() {
	FrellingtonEngine *e = _engine;
	if (!_menuSurface)
		return;
	if (_isQuitMenuOpen) {
		if (e->_mouseClickX <= 158) {
			menuExit();
			Engine::quitGame();
			return;
		}
		closeQuitMenu();
		showMenu(e, _menuSurface.get());
		return;
	}
	if (_saveLoadMenuMode != 0) {
		int slot = (e->_mouseClickY - 35) / 15 + 1;
		if (slot > 6) {
			closeSaveLoadMenu();
			return;
		}
		if (e->_mouseClickX > 157)
			slot += 6;
		if (_saveLoadMenuMode == 1) {
			Common::String why;
			if (!saveSavegame(slot, nullptr, &why))
				GUIErrorMessage(Common::U32String(why));
			menuExit();
		} else {
			Common::String why;
			if (loadSavegame(slot, false, &why)) {
				menuExit();
			} else {
				// Nothing was loaded: the player is told why, and the game menu is back as it
				// was before Load, drawn whole.
				GUIErrorMessage(Common::U32String(why));
				closeSaveLoadMenu();
			}
		}
		return;
	}

	switch ((e->_mouseClickY - 24) / 16) {
	case 0:
		toggleMusicEnabled();
		menuDrawMusicEnabled();
		break;
	case 1:
		toggleSoundEnabled();
		menuDrawSoundEnabled();
		break;
	case 2:
		if (e->_useOriginalSaveLoad) {
			menuSaveLoadMenu(true);
		} else {
			e->loadGameDialog();
			menuExit();
			return;
		}
		break;
	case 3:
		if (e->_useOriginalSaveLoad) {
			menuSaveLoadMenu(false);
		} else {
			_menuSavesThroughHost = true;
			e->saveGameDialog();
			_menuSavesThroughHost = false;
		}
		break;
	case 4: {
		// A restart state that cannot be loaded is told, naming it, and the game menu stays
		// open over the game as it was.
		Common::String why;
		if (!loadSavegame(0, true, &why)) {
			GUIErrorMessage(Common::U32String(why));
			break;
		}
		menuExit();
		return;
	}
	case 5:
		menuQuitGame();
		break;
	case 6: {
		if (_r0_flags & 0x02) {
			menuExit();
			return;
		}
		// The planning dialog is marked as begun before its opening line.
		const FrellingtonEngine::ScenePlays scene(*e);
		_r0_flags |= 0x02;
		menuExit();
		e->displayText("c11", 0, 0, -1, -1, 0);
		e->setDialogChoices(29, 30, 31, 32, 33);
		e->waitSeconds(2);
		e->startDialog();
		return;
	}
	default:
		break;
	}
	showMenu(e, _menuSurface.get());
}

void GameLogic::menuSaveLoadMenu(bool isLoad) {
	_saveLoadMenuMode = isLoad ? 2 : 1;
	GxlArchive m04("m04");
	_engine->setMouseBounds(71, 248, 35, 141);
	drawMenuPicture(_engine, m04, "savegm.pcx", _menuSurface.get(), 71, 20);
	if (isLoad)
		drawMenuPicture(_engine, m04, "load.pcx", _menuSurface.get(), 114, 24);
	showMenu(_engine, _menuSurface.get());
}

void GameLogic::closeSaveLoadMenu() {
	GxlArchive m04("m04");
	_menuSurface->clear(0);
	_saveLoadMenuMode = 0;
	_engine->redrawInventory();
	_engine->setMouseBounds(113, 205, 20, 135);
	drawMenuPicture(_engine, m04, "menu.pcx", _menuSurface.get(), 113, 20);
	menuDrawSoundEnabled();
	menuDrawMusicEnabled();
	showMenu(_engine, _menuSurface.get());
}

void GameLogic::menuQuitGame() {
	_isQuitMenuOpen = true;
	_engine->setMouseBounds(116, 202, 118, 133);
	GxlArchive m04("m04");
	drawMenuPicture(_engine, m04, "sure.pcx", _menuSurface.get(), 116, 103);
}

void GameLogic::closeQuitMenu() {
	GxlArchive m04("m04");
	_engine->setMouseBounds(113, 205, 20, 135);
	drawMenuPicture(_engine, m04, "menu.pcx", _menuSurface.get(), 113, 20);
	menuDrawSoundEnabled();
	menuDrawMusicEnabled();
	_isQuitMenuOpen = false;
}

void GameLogic::menuExit() {
	_menuSurface.reset();
	_menuOffSurface.reset();
	_menuOnSurface.reset();
	_engine->_gameState = _menuGameState;
	// The menu closes with whatever it was asking: its slots or whether to quit.
	_saveLoadMenuMode = 0;
	_isQuitMenuOpen = false;
	_engine->setMouseBounds(0, 319, 0, 199);
	_engine->changeRoom(_engine->_currentRoomNumber);
}

} // End of namespace Frellington
