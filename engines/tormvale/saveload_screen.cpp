// The game's own save and load screen: the saved games of this target, newest first, six rows at
// a time, with a 160 x 80 picture of the selected one in the game's palette. Saving offers an
// empty row in the first free slot; typing on a row gives it its description. The saves
// themselves are the host's containers: the screen lists them through the meta engine and hands
// the saving and loading to the host, which calls the engine's own stream functions.

#include "common/algorithm.h"
#include "common/config-manager.h"
#include "common/hashmap.h"
#include "common/keyboard.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/metaengine.h"
#include "engines/savecontainer.h"
#include "engines/savestate.h"
#include "graphics/surface.h"
#include "gui/message.h"

#include "tormvale/animation.h"
#include "tormvale/menu.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

enum {
	kThumbnailWidth = 160,
	kThumbnailHeight = 80,
	kVisibleRows = 6,
	kMaxDescriptionLength = 98,
	kDoubleClickTicks = 49,
	kCursorVisibleChar = 0xDD,
	kCursorHiddenChar = 0xFF
};

const MenuRect kSaveLoadRects[13] = {
	{ 261, 62, 428, 83 },   { 261, 87, 428, 108 },  { 261, 120, 428, 141 }, { 261, 145, 428, 166 },
	{ 261, 178, 428, 199 }, { 261, 203, 428, 224 }, { 92, 301, 183, 328 },  { 207, 301, 298, 328 },
	{ 322, 301, 414, 328 }, { 89, 103, 248, 183 },  { 103, 13, 412, 39 },   { 443, 59, 472, 85 },
	{ 444, 198, 473, 223 }
};
// Title, "OK", "DELETE", "CANCEL".
const int kSaveLoadTextRects[4] = { 10, 6, 7, 8 };

// A's place is before b's: newer date, then newer time (both compared as text), then the higher
// slot.
bool compareSaveLoadEntries(const TormvaleEngine::SaveLoadEntry &a, const TormvaleEngine::SaveLoadEntry &b) {
	if (a.date != b.date)
		return a.date > b.date;
	if (a.time != b.time)
		return a.time > b.time;
	return a.slot > b.slot;
}

// The host's header of a save file, read from the bytes of the file it takes, however large the
// file is; the file is closed again before this returns.
bool readSaveLoadHeader(const Common::String &filename, bool withThumbnail, ExtendedSavegameHeader &header) {
	return SaveContainer::findHeader(*g_system->getSavefileManager(), filename, header, !withThumbnail);
}

} // End of anonymous namespace

bool TormvaleEngine::useOriginalMenus() const {
	return ConfMan.hasKey("original_menus") && ConfMan.getBool("original_menus");
}

void TormvaleEngine::openSaveLoadScreen(bool save) {
	if (!useOriginalMenus()) {
		if (save)
			saveGameDialog();
		else
			loadGameDialog();
		return;
	}
	if (save ? !canSaveGameStateCurrently() : !canLoadGameStateCurrently())
		return;
	_saveLoadResumeGame = !_menuActive;
	if (_saveLoadResumeGame)
		openMainMenu();
	_saveLoadIsSave = save;
	_menuState = save ? kMenuPanelSave : kMenuPanelLoad;
	_menuDrawFuncs[_menuState] = &TormvaleEngine::updateSaveLoadMenu;
	_saveLoadTexts.clear();
	for (const char *key : { save ? "M_SAVEG" : "M_LOADG", "OK", "DELETE", "CANCEL" })
		_saveLoadTexts.push_back(getGlobalText(key));
	loadSaveLoadEntries();
	_saveLoadClickTicks = 0;
	_saveLoadClickIndex = -1;
}

void TormvaleEngine::loadSaveLoadEntries() {
	MetaEngine *meta = getMetaEngine();
	Common::SaveFileManager *saveFiles = g_system->getSavefileManager();
	if (saveFiles)
		saveFiles->clearError();
	const SaveStateList saves = meta ? meta->listSaves(getTarget().c_str()) : SaveStateList();
	// In a save folder that cannot be read every name would seem to hold something.
	const bool folderRead = saveFiles && saveFiles->getError().getCode() == Common::kNoError;
	const int autosaveSlot = getAutosaveSlot();
	_saveLoadEntries.clear();
	for (const SaveStateDescriptor &save : saves) {
		const int slot = save.getSaveSlot();
		if (_saveLoadIsSave && slot == autosaveSlot)
			continue;
		ExtendedSavegameHeader header;
		if (!readSaveLoadHeader(getSaveStateName(slot), false, header)) {
			// Not listed, as it cannot be loaded; the player learns why its slot stays empty.
			Common::fileWarning(getSaveStateName(slot), "is not a saved game this screen can show or load; it is left out of the list");
			continue;
		}
		const SaveStateDescriptor info = meta->querySaveMetaInfos(getTarget().c_str(), slot);
		SaveLoadEntry entry;
		entry.slot = slot;
		// The host keeps a description as text; the screen shows and types a character a byte.
		entry.description = Common::U32String(header.description).encode(Common::kLatin1);
		entry.date = info.getSaveDate().encode();
		entry.time = info.getSaveTime().encode();
		_saveLoadEntries.push_back(entry);
	}
	Common::sort(_saveLoadEntries.begin(), _saveLoadEntries.end(), compareSaveLoadEntries);

	if (_saveLoadIsSave) {
		// The first slot after the autosave's that no save uses and where nothing else lies
		// either (a folder, a link the list leaves out), which the save would fail on.
		int slot = autosaveSlot + 1;
		for (bool taken = true; taken;) {
			taken = folderRead && meta && slot <= meta->getMaximumSaveSlot() &&
			        !saveFiles->holdsNothing(getSaveStateName(slot));
			for (const SaveStateDescriptor &save : saves)
				taken = taken || save.getSaveSlot() == slot;
			if (taken)
				slot++;
		}
		if (meta && slot <= meta->getMaximumSaveSlot()) {
			SaveLoadEntry entry;
			entry.slot = slot;
			entry.free = true;
			_saveLoadEntries.insert_at(0, entry);
		}
	}
	_saveLoadSelected = 0;
	_saveLoadTopRow = 0;
	_saveLoadEditing = false;
	_saveLoadScrollPos = 0;
	_saveLoadThumbnailIndex = -1;
}

void TormvaleEngine::closeSaveLoadScreen() {
	if (_saveLoadResumeGame)
		resumeGame();
	else
		_menuState = kMenuPanelMain;
}

void TormvaleEngine::confirmSaveLoadEntry() {
	if (_saveLoadEntries.empty())
		return;
	const SaveLoadEntry entry = _saveLoadEntries[_saveLoadSelected];
	const Common::String description = _saveLoadEditing ? _saveLoadEditText : entry.description;
	if (description.empty())
		return;
	inpSetWaitRelease(true);
	if (_saveLoadIsSave) {
		const Common::String text = Common::U32String(description, Common::kLatin1).encode();
		const Common::Error result = entry.free ? saveGameStateInFreeSlot(entry.slot, text) : saveGameState(entry.slot, text, false);
		if (result.getCode() != Common::kNoError) {
			// The slot keeps its old save; the screen stays for another try. The player learns why.
			warning("TormvaleEngine::confirmSaveLoadEntry() %s", result.getDesc().c_str());
			GUI::MessageDialog failed(Common::U32String(Common::String::format(
			    "The game could not be saved in slot %d: %s", entry.slot, result.getDesc().c_str())));
			runDialog(failed);
			loadSaveLoadEntries();
			return;
		}
		_saveLoadResumeGame = true;
		closeSaveLoadScreen();
	} else {
		_menuState = kMenuPanelMain;
		const Common::Error result = loadGameState(entry.slot);
		if (result.getCode() != Common::kNoError) {
			// The running game is left as it was; the main menu shows.
			warning("TormvaleEngine::confirmSaveLoadEntry() %s", result.getDesc().c_str());
			// The player learns which save it was, and why.
			GUI::MessageDialog failed(Common::U32String(Common::String::format(
			    "The game in slot %d could not be loaded: %s", entry.slot, result.getDesc().c_str())));
			runDialog(failed);
		}
	}
}

void TormvaleEngine::dialogActionDeleteSave() {
	if (!_saveLoadEntries.empty() && !_saveLoadEntries[_saveLoadSelected].description.empty() && getMetaEngine()) {
		const int slot = _saveLoadEntries[_saveLoadSelected].slot;
		Common::SaveFileManager *saveFiles = g_system->getSavefileManager();
		if (saveFiles)
			saveFiles->clearError();
		// A save that stays (the folder cannot be written) is told: the list would otherwise
		// show it again as if the deletion had not been asked for.
		if (!getMetaEngine()->removeSaveState(getTarget().c_str(), slot) && saveFiles &&
		    saveFiles->exists(getSaveStateName(slot))) {
			const Common::String why = saveFiles->getError().getExtra();
			saveFiles->clearError();
			GUI::MessageDialog failed(Common::U32String(Common::String::format(
			    "The game in slot %d could not be deleted%s%s", slot, why.empty() ? "" : ": ", why.c_str())));
			runDialog(failed);
		}
	}
	loadSaveLoadEntries();
}

void TormvaleEngine::moveSaveLoadSelection(int16 delta) {
	const int n = _saveLoadEntries.size();
	if (n == 0)
		return;
	_saveLoadEditing = false;
	_saveLoadScrollPos = 0;
	_saveLoadSelected = (int16)CLIP<int>(_saveLoadSelected + delta, 0, n - 1);
	if (_saveLoadSelected < _saveLoadTopRow)
		_saveLoadTopRow = _saveLoadSelected;
	else if (_saveLoadSelected > _saveLoadTopRow + kVisibleRows - 1)
		_saveLoadTopRow = _saveLoadSelected - (kVisibleRows - 1);
}

int16 TormvaleEngine::getSaveLoadTextWidth() {
	setActiveFont(_menuFont);
	return (int16)(kSaveLoadRects[0].x2 - kSaveLoadRects[0].x1 - 2 * getTextWidth(" "));
}

void TormvaleEngine::handleSaveLoadInput() {
	int32 keyCode;
	uint16 buttons;
	getInputStatus(keyCode, buttons);
	const int16 n = (int16)_saveLoadEntries.size();
	const int16 visible = MIN<int16>(n, kVisibleRows);

	if (buttons & 1) {
		inpMouseSetWaitRelease(true);
		const int8 hit = findMenuRectAt(kSaveLoadRects, ARRAYSIZE(kSaveLoadRects), (int16)(_mouseX - kMenuPanelX),
		                                (int16)(_mouseY - kMenuPanelY));
		if (hit >= 0 && hit < kVisibleRows) {
			if (n > 0) {
				const int16 e = MIN<int16>(_saveLoadTopRow + hit, n - 1);
				if (e != _saveLoadSelected) {
					_saveLoadEditing = false;
					_saveLoadScrollPos = 0;
				}
				_saveLoadSelected = e;
				const uint32 now = getTicks();
				const bool doubleClick = e == _saveLoadClickIndex && now - _saveLoadClickTicks <= kDoubleClickTicks;
				_saveLoadClickIndex = e;
				_saveLoadClickTicks = now;
				if (doubleClick)
					confirmSaveLoadEntry();
			}
		} else if (hit == 6) {
			confirmSaveLoadEntry();
		} else if (hit == 7) {
			if (n > 0)
				displayDialog(2, "T_WARN", "DELSAVE", &TormvaleEngine::dialogActionDeleteSave);
		} else if (hit == 8) {
			closeSaveLoadScreen();
		} else if (hit == 11) {
			moveSaveLoadSelection(-1);
		} else if (hit == 12) {
			moveSaveLoadSelection(1);
		}
	} else if (buttons & 2) {
		inpMouseSetWaitRelease(true);
		closeSaveLoadScreen();
	} else if (keyCode != 0) {
		inpKeybSetWaitRelease(true);
		const uint16 ch = _keyAscii;
		if (_saveLoadIsSave && n > 0 && ch >= 32 && ch <= 165 && ch != 127 && keyCode != Common::KEYCODE_DELETE) {
			if (!_saveLoadEditing) {
				_saveLoadEditing = true;
				_saveLoadEditText.clear();
				_saveLoadScrollPos = 0;
				_saveLoadBlinkCounter = 10;
				_saveLoadCursorVisible = false;
			}
			if (_saveLoadEditText.size() < kMaxDescriptionLength)
				_saveLoadEditText += (char)ch;
		} else {
			switch (keyCode) {
			case Common::KEYCODE_BACKSPACE:
				if (_saveLoadEditing && !_saveLoadEditText.empty()) {
					_saveLoadEditText.deleteLastChar();
					if (_saveLoadScrollPos > 0)
						_saveLoadScrollPos--;
				}
				break;
			case Common::KEYCODE_RETURN:
			case Common::KEYCODE_KP_ENTER:
				confirmSaveLoadEntry();
				break;
			case Common::KEYCODE_ESCAPE:
				closeSaveLoadScreen();
				break;
			case Common::KEYCODE_DELETE:
				if (n > 0)
					displayDialog(2, "T_WARN", "DELSAVE", &TormvaleEngine::dialogActionDeleteSave);
				break;
			case Common::KEYCODE_UP:
				moveSaveLoadSelection(-1);
				break;
			case Common::KEYCODE_DOWN:
				moveSaveLoadSelection(1);
				break;
			case Common::KEYCODE_PAGEUP:
				moveSaveLoadSelection(-kVisibleRows);
				break;
			case Common::KEYCODE_HOME:
				moveSaveLoadSelection(-n);
				break;
			case Common::KEYCODE_END:
				moveSaveLoadSelection(n);
				_saveLoadTopRow = n - visible;
				break;
			case Common::KEYCODE_PAGEDOWN: {
				const int16 top = _saveLoadTopRow;
				moveSaveLoadSelection(kVisibleRows);
				if (_saveLoadTopRow != top)
					_saveLoadTopRow = MIN<int16>(_saveLoadSelected, n - visible);
				break;
			}
			case Common::KEYCODE_RIGHT:
				if (!_saveLoadEditing && n > 0) {
					const Common::String &text = _saveLoadEntries[_saveLoadSelected].description;
					if ((uint)_saveLoadScrollPos < text.size() &&
					    getTextWidth(Common::String(text.c_str() + _saveLoadScrollPos)) > getSaveLoadTextWidth())
						_saveLoadScrollPos++;
				}
				break;
			case Common::KEYCODE_LEFT:
				if (!_saveLoadEditing && _saveLoadScrollPos > 0)
					_saveLoadScrollPos--;
				break;
			default:
				break;
			}
		}
	}
	updateMouseCursor();
}

void TormvaleEngine::updateSaveLoadMenu(int16 x, int16 y) {
	if (_messageDialogActive) {
		updateMainMenu(x, y);
		return;
	}
	const int32 panelNumber = _saveLoadIsSave ? kMenuPanelSave : kMenuPanelLoad;
	AnimationResource *panel = getMenuPanel(panelNumber);
	drawPanelElement(panel, 0, x, y);
	setMenuFont(panelNumber);
	for (uint i = 0; i < _saveLoadTexts.size() && i < ARRAYSIZE(kSaveLoadTextRects); i++)
		drawMenuText(x, y, kSaveLoadRects[kSaveLoadTextRects[i]], _saveLoadTexts[i]);

	const int16 n = (int16)_saveLoadEntries.size();
	const int16 rows = MIN<int16>(n - _saveLoadTopRow, kVisibleRows);
	for (int j = 0; j < rows; j++) {
		const int16 e = _saveLoadTopRow + j;
		const MenuRect &r = kSaveLoadRects[j];
		Common::String text = _saveLoadEntries[e].description;
		const bool selected = e == _saveLoadSelected;
		if (selected) {
			drawPanelElement(panel, 1, x + r.x1, y + r.y1);
			if (_saveLoadEditing) {
				if (--_saveLoadBlinkCounter <= 0) {
					_saveLoadBlinkCounter = 10;
					_saveLoadCursorVisible = !_saveLoadCursorVisible;
				}
				text = _saveLoadEditText;
				text += (char)(_saveLoadCursorVisible ? kCursorVisibleChar : kCursorHiddenChar);
				// The row scrolls one character a frame until the end of the text fits.
				if ((uint)_saveLoadScrollPos < text.size() &&
				    getTextWidth(Common::String(text.c_str() + _saveLoadScrollPos)) > getSaveLoadTextWidth())
					_saveLoadScrollPos++;
				setMenuFont(panelNumber);
			}
			text = Common::String(text.c_str() + MIN<uint>(_saveLoadScrollPos, text.size()));
		}
		_screen->setClipRect(x + r.x1, y + r.y1, x + r.x2, y + r.y2);
		drawMenuText(x, y, r, text);
		_screen->setClipRect(0, 0, 639, 479);
		if (selected)
			drawPanelElement(panel, 2, x + r.x1, y + r.y1);
	}

	updateSaveLoadThumbnail();
	Graphics::Surface thumbnail;
	thumbnail.init(kThumbnailWidth, kThumbnailHeight, kThumbnailWidth, _saveLoadThumbnail,
	               Graphics::PixelFormat::createFormatCLUT8());
	_screen->copyRectFrom(thumbnail, 0, 0, x + 89, y + 103, kThumbnailWidth, kThumbnailHeight);

	if (n > 0 && (_saveLoadSelected > 0 || _saveLoadTopRow > 0))
		drawPanelElement(panel, 3, x, y);
	if (n > 0 && !(_saveLoadSelected == n - 1 && _saveLoadTopRow == n - MIN<int16>(n, kVisibleRows)))
		drawPanelElement(panel, 4, x, y);
}

void TormvaleEngine::updateSaveLoadThumbnail() {
	if (_saveLoadThumbnailIndex == _saveLoadSelected)
		return;
	_saveLoadThumbnailIndex = _saveLoadSelected;
	memset(_saveLoadThumbnail, 0, sizeof(_saveLoadThumbnail));
	if (_saveLoadEntries.empty())
		return;
	const SaveLoadEntry &entry = _saveLoadEntries[_saveLoadSelected];
	if (entry.description.empty()) {
		// The new save shows the game screen captured when the menu opened.
		if (_saveLoadIsSave && _savedScreenValid)
			for (int r = 0; r < kThumbnailHeight; r++)
				for (int c = 0; c < kThumbnailWidth; c++)
					_saveLoadThumbnail[r * kThumbnailWidth + c] = *(const byte *)_savedScreen.getBasePtr(4 * c, 82 + 4 * r);
		return;
	}
	ExtendedSavegameHeader header;
	if (!readSaveLoadHeader(getSaveStateName(entry.slot), true, header) || !header.thumbnail)
		return;
	Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> thumbnail(header.thumbnail);
	const int w = thumbnail->w, h = thumbnail->h;
	if (w > 0 && h > 0) {
		byte palette[768];
		g_system->getPaletteManager()->grabPalette(palette, 0, 256);
		Common::HashMap<uint32, byte> nearest;
		for (int r = 0; r < kThumbnailHeight; r++) {
			const int sy = (4 * r + 82) * h / 480;
			for (int c = 0; c < kThumbnailWidth; c++) {
				const int sx = c * w / kThumbnailWidth;
				byte red, green, blue;
				thumbnail->format.colorToRGB(thumbnail->getPixel(sx, sy), red, green, blue);
				const uint32 key = red << 16 | green << 8 | blue;
				if (!nearest.contains(key)) {
					int best = 0;
					int32 bestDistance = 0x7FFFFFFF;
					for (int i = 0; i < 256; i++) {
						const int32 dr = palette[3 * i] - red, dg = palette[3 * i + 1] - green,
						            db = palette[3 * i + 2] - blue;
						const int32 d = dr * dr + dg * dg + db * db;
						if (d < bestDistance) {
							bestDistance = d;
							best = i;
						}
					}
					nearest[key] = (byte)best;
				}
				_saveLoadThumbnail[r * kThumbnailWidth + c] = nearest[key];
			}
		}
	}
}

} // End of namespace Tormvale
