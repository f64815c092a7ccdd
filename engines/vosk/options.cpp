// The options menus: the entry routine shared by every edition, the menu of the CD editions and
// the menu of the floppy edition (version 3), with their texts and the thumbnail of a save made
// while a menu is open.

#include "vosk/vosk.h"

#include "audio/pcspk.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/screen.h"
#include "graphics/thumbnail.h"

#include "vosk/metaengine.h"

#include <assert.h>
#include <string.h>
#include "gui/dialogs.h"

namespace Vosk {

namespace {

// The CD menu's work buffer stands for screen rows 15 to 129, the floppy menu's for 19 to 124.
const int kMenuTop = 15;
const int kMenuRows = 115;
const int kFloppyMenuTop = 19;
const int kFloppyMenuRows = 106;
const int kCDPanelWidth = 234;
const int kFloppyPanelWidth = 214;
const uint32 kBeepMicros = 333000;
const float kBeepFrequency = 903.92578125f;
const uint8 kBeepVolume = 20;

// A run of equal rows of a menu panel: the panel row (numbered from 1) and how many rows show it.
struct PanelRun {
	uint8 row;
	uint8 count;
};

// The counts add up to 115, the height of the work buffer; the 93 repeats of row 8 make the page
// area, buffer rows 18 to 110.
const PanelRun kCDFrameRuns[] = { { 1, 1 }, { 2, 2 }, { 4, 1 }, { 5, 10 }, { 6, 1 }, { 2, 2 },
	                              { 7, 1 }, { 8, 93 }, { 9, 1 }, { 2, 2 }, { 3, 1 } };
// These add up to 106, and row 8 fills screen rows 36 to 120, the same rows
// floppyOptionsPaintControl() clears.
const PanelRun kFloppyPanelRuns[] = { { 1, 1 }, { 2, 2 }, { 4, 1 }, { 5, 9 }, { 6, 1 }, { 2, 2 },
	                                  { 7, 1 }, { 8, 85 }, { 9, 1 }, { 2, 2 }, { 3, 1 } };

// The items of the bar: save, load, quit, controls, back. The quit and controls items have a
// page of their own (handleOptionsMenu_paint... and ..._handleAction...).
struct OptionsMenuItem {
	int nameText;
	int titleText;
	int nameX;
	int titleX;
};

// The item for going back has no title: confirming it ends the menu before a title is drawn, so
// the -1 is never used as a text number.
const OptionsMenuItem kOptionsMenuItems[5] = {
	{ 0, 26, 67, 159 }, { 1, 28, 113, 159 }, { 2, 23, 159, 159 }, { 3, 22, 205, 159 }, { 4, -1, 251, 0 }
};
const int kQuitItem = 2;
const int kControlsItem = 3;

// One text resource of the menus: its strings go to texts first, first + 1, ...; a string
// numbered `split` or later (from 0) goes `skip` texts further on.
struct OptionsTextResource {
	int id;
	int count;
	int first;
	int split;
	int skip;
};

void fillRect(uint8 *buffer, int bufferRows, int x, int y, int w, int h, uint8 color) {
	// Clipping to the buffer's rows and the screen's width lets callers pass boxes that stick out;
	// a box wholly outside draws nothing.
	for (int row = MAX(y, 0); row < MIN(y + h, bufferRows); row++) {
		const int x0 = MAX(x, 0), x1 = MIN(x + w, kScreenWidth);
		if (x1 > x0)
			memset(buffer + row * kScreenWidth + x0, color, x1 - x0);
	}
}

// A box whose top row and left column are in one colour, its bottom row and right column in
// another.
void drawBevel(uint8 *buffer, int bufferRows, int x, int y, int w, int h, uint8 light, uint8 dark) {
	fillRect(buffer, bufferRows, x, y, w, 1, light);
	fillRect(buffer, bufferRows, x, y, 1, h, light);
	fillRect(buffer, bufferRows, x, y + h - 1, w, 1, dark);
	fillRect(buffer, bufferRows, x + w - 1, y, 1, h, dark);
}

} // End of anonymous namespace

// --- Shared by the menus and the save page ---

void VoskEngine::copyPanelRow(const Common::Array<uint8> &panel, int width, int sourceRow, int x, int bufferRow) {
	// sourceRow counts from 0 here. Rows outside the buffer or past the end of the panel are
	// skipped, and a row cut off by the end of the panel or the right screen edge is copied in
	// part. x must not be negative.
	if (bufferRow < 0 || bufferRow >= kRoomHeight || sourceRow < 0)
		return;
	const uint32 start = (uint32)sourceRow * width;
	if (start >= panel.size())
		return;
	const int n = MIN<int>(MIN<int>(width, (int)(panel.size() - start)), kScreenWidth - x);
	if (n > 0)
		memcpy(_screenTextLayer + bufferRow * kScreenWidth + x, panel.data() + start, n);
}

// Gives the next event meant for the menu. A request to quit is not handed on but recorded in
// _currentPart and _quitRequested, which makes menuRunning() false, so the menu loops end by
// themselves. The loop also ends when openMainMenuOnKey() leads to a loaded game.
bool VoskEngine::pollMenuEvent(Common::Event &event) {
	Common::EventManager *events = _system->getEventManager();
	while (!_gameLoaded && events->pollEvent(event)) {
		// The host's menu opens within the poll: what comes after a load made there is not the
		// menu's.
		if (_gameLoaded)
			return false;
		if (event.type == Common::EVENT_QUIT || event.type == Common::EVENT_RETURN_TO_LAUNCHER) {
			_currentPart = 255;
			_quitRequested = true;
			continue;
		}
		if (openMainMenuOnKey(event))
			continue;
		return true;
	}
	return false;
}

// Everything but the start of an engine action is dropped, so raw keys and mouse events do not
// pile up. action is written only when true is returned.
bool VoskEngine::pollMenuAction(int &action) {
	Common::Event event;
	while (pollMenuEvent(event)) {
		if (event.type == Common::EVENT_CUSTOM_ENGINE_ACTION_START) {
			// Confirm held is one choice: its repeats would take the item the next page shows
			// under the same key (the save page's first line) without the player choosing it.
			if (event.customType == kVoskActionConfirm && event.kbdRepeat)
				continue;
			action = event.customType;
			return true;
		}
	}
	return false;
}

// Stops at both ends without wrapping round. The result tells whether the action was one of the
// two directions, not whether the selection moved: stepping back from lowest returns true and
// leaves it there.
bool VoskEngine::stepMenuSelection(int action, int &selection, int lowest, int highest, int backAction,
                                   int forwardAction) {
	if (action == backAction)
		selection = MAX(lowest, selection - 1);
	else if (action == forwardAction)
		selection = MIN(highest, selection + 1);
	else
		return false;
	return true;
}

bool VoskEngine::menuRunning() const {
	// A game loaded from the host's menu, which can open over this one, ends it as its own load does.
	return !_quitRequested && _currentPart != 255 && !_gameLoaded;
}

void VoskEngine::presentMenuRows(const uint8 *buffer, int screenRow, int rows) {
	_screen->copyRectToSurface(buffer, kScreenWidth, 0, screenRow, kScreenWidth, rows);
	_screen->update();
}

void VoskEngine::clearMenuInput() {
	_input.leftClick = 0;
	_input.rightDown = 0;
	_input.skipLine = 0;
	_input.options = 0;
	_input.pause = 0;
}

void VoskEngine::playMenuBeep(float frequency, int32 micros, uint8 volume) {
	if (!_optionsSpeakerReady)
		return;
	_optionsSpeaker->setVolume(volume);
	_optionsSpeaker->play(Audio::PCSpeaker::kWaveFormSquare, frequency, micros);
}

void VoskEngine::toggleConfigKey(const char *key) {
	ConfMan.setBool(key, !ConfMan.getBool(key));
}

void VoskEngine::applyMenuSoundSettings() {
	syncSoundSettings();
	GUI::writeSettingsOrTellOnce();
}

// --- The entry routine ---

void VoskEngine::handleOptionsMenu() {
	// Taken before anything of the menu is drawn, so a save made from it shows the game.
	_saveThumbnail.free();
	Graphics::Surface thumb;
	if (Graphics::createThumbnail(thumb)) {
		_saveThumbnail.copyFrom(thumb);
		thumb.free();
	}
	loadOptionsMenuTexts();
	// The token resumes the engine when it goes out of scope, on each way out of this method.
	PauseToken pause = pauseEngine();
	_optionsSpeaker.reset(new Audio::PCSpeaker());
	_optionsSpeakerReady = (_gameFeatures & kFeatureAdLib) && _optionsSpeaker->init();
	hideCursor();

	// A line still being spoken is ended, not paused, and the second half of the pending action is
	// cleared with it, before the menu copies the screen for its background.
	if (_gameState.dialogueRunning) {
		if (_currentPart != 40 && _currentPart != 700)
			animateVoskTalking(0);
		restoreDialogueRect();
		stopDialogueSpeech();
		_gameState.dialogueRunning = false;
		_pendingAction.preposition = 0;
		_pendingAction.secondObject = 0;
		_pendingAction.secondObjectKind = 0;
	}

	if (_gameVersion == 3)
		handleFloppyOptionsMenu();
	else
		handleCDOptionsMenu();

	_optionsSpeaker.reset();
	_optionsSpeakerReady = false;
}

// The thumbnail exists only while a menu is open, as every way out of the menus frees it; at other
// times this returns false and leaves thumb alone.
bool VoskEngine::copyOptionsMenuThumbnail(Graphics::Surface &thumb) {
	if (!_saveThumbnail.getPixels())
		return false;
	thumb.copyFrom(_saveThumbnail.rawSurface());
	return true;
}

// --- Texts ---

void VoskEngine::loadOptionsMenuTexts() {
	if (!_optionsMenuTexts.empty())
		return;
	if (_gameVersion == 3) {
		loadFloppyOptionsMenuTexts();
		return;
	}
	const bool speech = (_gameFeatures & kFeatureSpeech) != 0;
	const bool limited = (_gameFeatures & kFeatureEndSequence) != 0;
	_optionsMenuTexts.resize(kOptionsTextCount);
	// Texts an edition lacks keep their places, so the painting code can use the same numbers.
	// Without speech, resource 1226 has 12 strings: the first three become texts 5 to 7 and the
	// rest 11 to 19, leaving 8 to 10 empty. A split of 99 lies past every count and skips nothing;
	// an entry with count 0 is not loaded.
	const OptionsTextResource resources[] = {
		{ 1225, 5, 0, 99, 0 },
		{ 1226, speech ? 17 : 12, 5, speech ? 99 : 3, speech ? 0 : 3 },
		{ 1227, 1, 22, 99, 0 },
		{ 1228, 3, 23, 99, 0 },
		{ 1229, 1, 26, 99, 0 },
		{ 1230, speech ? 2 : 1, speech ? 27 : 28, 99, 0 },
		{ 1287, !speech && !limited ? 1 : 0, 27, 99, 0 },
		{ 1285, !limited ? 1 : 0, 30, 99, 0 },
		{ 1232, limited ? 1 : 0, 29, 99, 0 },
	};
	for (const OptionsTextResource &r : resources)
		readOptionsMenuTexts(r.id, r.count, r.first, r.split, r.skip);
	assert(_optionsMenuTexts.size() == kOptionsTextCount);
}

void VoskEngine::loadFloppyOptionsMenuTexts() {
	_optionsMenuTexts.resize(kOptionsTextCount);
	// The places differ from the CD menu's: the controls title is text 19 here and 22 there, so
	// each menu has to use its own numbers.
	const OptionsTextResource resources[] = {
		{ 1225, 5, 0, 99, 0 },  { 1226, 14, 5, 99, 0 }, { 1227, 1, 19, 99, 0 }, { 1228, 2, 20, 99, 0 },
		{ 1229, 1, 26, 99, 0 }, { 1230, 1, 28, 99, 0 }, { 1285, 1, 30, 99, 0 }, { 1287, 1, 27, 99, 0 },
	};
	for (const OptionsTextResource &r : resources)
		readOptionsMenuTexts(r.id, r.count, r.first, r.split, r.skip);
	assert(_optionsMenuTexts.size() == kOptionsTextCount);
}

void VoskEngine::readOptionsMenuTexts(int id, int count, int first, int split, int skip) {
	if (count == 0)
		return;
	const Common::Array<uint8> data = loadResource(id);
	uint32 pos = 0;
	for (int i = 0; i < count; i++) {
		// Each string is a length byte followed by that many characters. With 6 bytes left a
		// length of 5 fits and 6 does not.
		if (pos >= data.size() || data[pos] >= data.size() - pos)
			error("%sInvalid options menu text resource %d", resourceFilePrefix(id).c_str(), id);
		const uint8 length = data[pos];
		const int text = first + i + (i >= split ? skip : 0);
		if (text >= 0 && text < kOptionsTextCount)
			_optionsMenuTexts[text] = Common::String((const char *)data.data() + pos + 1, length);
		pos += 1 + length;
	}
	// Bytes left over mean that the resource is laid out differently from what the table expects,
	// so the texts could land in the wrong places.
	if (pos != data.size())
		error("%sUnexpected data in options menu text resource %d", resourceFilePrefix(id).c_str(), id);
}

void VoskEngine::drawOptionsMenuText(int text, int x, int y, int color) {
	const char *str = _optionsMenuTexts[text].c_str();
	// x is the middle of the text and y a row of the work buffer, unlike floppyOptionsDrawText(),
	// which takes the left edge and a screen row.
	_dialogueFont->drawString(_screenTextLayer, str, x - _dialogueFont->getStringWidth(str) / 2, y, color, -1, 0);
}

// --- The CD menu ---

void VoskEngine::menuDarkenStep(int level, int lastByte) {
	// i counts colour components and starts at 3, so colour 0 stays. Each step lowers a component
	// by at most 3 and leaves it once level exceeds its full value, which keeps it from going
	// below 0: 20 falls to 2 at level 18 and stays there.
	for (int i = 3; i <= lastByte; i++) {
		if (_paletteBuffer[i] >= level)
			_currentPalette[i] = (uint8)MAX<int>(_paletteBuffer[i] - level, _currentPalette[i] - 3);
	}
}

void VoskEngine::drawOptionsMenuFrame(const Common::Array<uint8> &panel) {
	int row = 0;
	for (const PanelRun &run : kCDFrameRuns) {
		for (int k = 0; k < run.count; k++)
			copyPanelRow(panel, kCDPanelWidth, run.row - 1, 43, row++);
	}
}

// The highlight shifts colour numbers by 4 and back, so on and off must alternate for an item;
// switching it on twice would shift it again. Item 2 covers columns 138 to 181.
void VoskEngine::highlightOptionsMenuItem(int item, bool on) {
	for (int y = 3; y <= 14; y++) {
		uint8 *p = _screenTextLayer + y * kScreenWidth + 46 + 46 * item;
		for (int x = 0; x < 44; x++)
			p[x] = (uint8)(p[x] + (on ? 4 : -4));
	}
}

void VoskEngine::drawControlsRowBox(int row, bool framed) {
	const int y = 22 * row;
	fillRect(_screenTextLayer, kMenuRows, 49, y, 222, 21, 248);
	if (framed)
		drawBevel(_screenTextLayer, kMenuRows, 49, y, 222, 21, 247, 249);
}

void VoskEngine::handleOptionsMenu_paintQuit() {
	drawOptionsMenuText(24, 159, 49, 246);
	drawOptionsMenuText(25, 159, 61, 246);
}

// True closes the page. Setting _currentPart to 255 also ends the menu, through menuRunning().
bool VoskEngine::handleOptionsMenu_handleActionQuit(int action) {
	switch (action) {
	case kVoskActionConfirmQuit:
		_currentPart = 255;
		return true;
	case kVoskActionCancelQuit:
	case kVoskActionEscape:
		return true;
	default:
		return false;
	}
}

void VoskEngine::handleOptionsMenu_paintCtrl() {
	const int sfx = CLIP<int>(_gameState.sfxOn, 0, 2);
	// talkSpeed can also hold 6 or 7, which the talk mode row stores, so it is brought into 1 to 5
	// before it selects one of the texts 15 to 19.
	const int speed = CLIP<int>(_gameState.talkSpeed, 1, 5);
	int texts[5];
	if (_gameFeatures & kFeatureEndSequence) {
		texts[1] = 5 + sfx;
		texts[2] = 11;
		texts[3] = 13;
		texts[4] = 14 + speed;
		for (int r = 1; r <= 4; r++) {
			drawControlsRowBox(r, r == 4);
			drawOptionsMenuText(texts[r], 159, 22 * r + 4, r == 4 ? 246 : 247);
		}
		return;
	}
	const int m = getTalkMode();
	texts[1] = 5 + sfx;
	texts[2] = (_gameFeatures & kFeatureSpeech) ? 8 + m : 11;
	texts[3] = ConfMan.getBool("mute") || ConfMan.getBool("music_mute") ? 12 : 13;
	texts[4] = m == 2 ? 14 + speed : (m == 1 ? 20 : 21);
	for (int r = 1; r <= 4; r++) {
		const bool selected = r == _optionsMenuState;
		drawControlsRowBox(r, selected);
		drawOptionsMenuText(texts[r], 159, 22 * r + 4, selected ? 246 : 255);
	}
}

bool VoskEngine::handleOptionsMenu_handleActionCtrl(int action) {
	if (_gameFeatures & kFeatureEndSequence) {
		if (action == kVoskActionEscape)
			return true;
		if (action == kVoskActionConfirm) {
			_gameState.talkSpeed = _gameState.talkSpeed == 5 ? 1 : _gameState.talkSpeed + 1;
			handleOptionsMenu_paintCtrl();
		}
		return false;
	}
	const int m = getTalkMode();
	const int lowest = (_gameFeatures & kFeatureSpeech) ? 1 : 4;
	// Row 4 holds the talk speed, which can be set in talk mode 2 only, so in the other modes the
	// selection stops at row 3.
	const int highest = m == 2 ? 4 : 3;
	if (stepMenuSelection(action, _optionsMenuState, lowest, highest, kVoskActionUp, kVoskActionDown)) {
		handleOptionsMenu_paintCtrl();
		return false;
	}
	switch (action) {
	case kVoskActionEscape:
		return true;
	case kVoskActionConfirm:
		switch (_optionsMenuState) {
		case 1:
			toggleConfigKey("sfx_mute");
			break;
		case 2: {
			// The mode goes 0, 1, 2 and round again: speech alone, speech with subtitles,
			// subtitles alone. From mode 0, n is 1: speech is unmuted, subtitles go on and
			// talkSpeed becomes 6. Reaching mode 2 starts at speed 3, whatever it was before.
			const int n = (m + 1) % 3;
			ConfMan.setBool("speech_mute", n == 2);
			ConfMan.setBool("subtitles", n != 0);
			_gameState.talkSpeed = n == 2 ? 3 : (n == 1 ? 6 : 7);
			break;
		}
		case 3:
			toggleConfigKey("music_mute");
			break;
		case 4:
			_gameState.talkSpeed = _gameState.talkSpeed == 5 ? 1 : _gameState.talkSpeed + 1;
			break;
		default:
			break;
		}
		applyMenuSoundSettings();
		break;
	default:
		return false;
	}
	handleOptionsMenu_paintCtrl();
	return false;
}

void VoskEngine::handleCDOptionsMenu() {
	// The two copies go in opposite directions: colours 0 to 207 are saved from the current
	// palette, and 208 to 255 are taken from the buffer. Afterwards both arrays are equal, so the
	// copy at the end brings back all colours.
	memcpy(_paletteBuffer, _currentPalette, 208 * 3);
	memcpy(_currentPalette + 208 * 3, _paletteBuffer + 208 * 3, 48 * 3);
	setPaletteRange(208, 255);
	if (!_gameState.activeDialogue && !(_currentPart >= 900 && _currentPart <= 904))
		fillScreenRows(144, 11, 0);
	presentMenuRows(_screenVGA, 0, kScreenHeight);
	for (int level = 3; level <= 21; level += 3) {
		menuDarkenStep(level, 735);
		setPaletteRange(1, 245);
		_screen->update();
		_system->delayMillis(16);
	}
	setPaletteColor(255, 35, 35, 23);

	// The menu is painted in _screenTextLayer over a copy of the game picture, so _screenVGA can
	// simply be shown again when the menu closes.
	memcpy(_screenTextLayer, _screenVGA + kMenuTop * kScreenWidth, kMenuRows * kScreenWidth);
	{
		const Common::Array<uint8> overlay = loadResource(301);
		for (uint32 i = 0; i < MIN<uint32>(overlay.size(), kMenuRows * kScreenWidth); i++) {
			if (overlay[i])
				_screenTextLayer[i] = overlay[i];
		}
		drawOptionsMenuFrame(loadResource(300));
	}
	for (const OptionsMenuItem &it : kOptionsMenuItems)
		drawOptionsMenuText(it.nameText, it.nameX, 3, 246);
	// The highlight works on pixels already drawn, so it comes after the names.
	highlightOptionsMenuItem(0, true);

	const bool limited = (_gameFeatures & kFeatureEndSequence) != 0;
	int item = 0;
	bool pageOpen = false, running = true;
	uint8 savedBar[12 * kScreenWidth];
	while (running && menuRunning()) {
		const int before = item;
		int action;
		while (running && pollMenuAction(action)) {
			if (pageOpen) {
				// The save and load pages of the limited editions close on any action.
				bool close = true;
				if (item == kQuitItem)
					close = handleOptionsMenu_handleActionQuit(action);
				else if (item == kControlsItem)
					close = handleOptionsMenu_handleActionCtrl(action);
				if (close) {
					memcpy(_screenTextLayer + 3 * kScreenWidth, savedBar, sizeof(savedBar));
					fillRect(_screenTextLayer, kMenuRows, 47, 22, 226, 89, 248);
					pageOpen = false;
				}
				// An action taken by a page is not also used by the bar, so the key that closes a
				// page does not close the menu too.
				continue;
			}
			switch (action) {
			case kVoskActionConfirm:
				if (item <= 1 && !limited) {
					if (item == 0) {
						if (runSaveOrLoad(true))
							running = false;
					} else if (runSaveOrLoad(false)) {
						// Leaves at once: the picture and palette steps below are for going back
						// to the game that was running.
						_saveThumbnail.free();
						return;
					}
				} else if (item == 4) {
					running = false;
				} else {
					const OptionsMenuItem &it = kOptionsMenuItems[item];
					// The bar is saved with its highlight. No page lets the selected item change,
					// so the highlight is still right when the bar is put back.
					memcpy(savedBar, _screenTextLayer + 3 * kScreenWidth, sizeof(savedBar));
					fillRect(_screenTextLayer, kMenuRows, 44, 3, 232, 12, 248);
					drawOptionsMenuText(it.titleText, it.titleX, 3, 251);
					if (item == kControlsItem) {
						_optionsMenuState = (_gameFeatures & kFeatureSpeech) ? 1 : 4;
						handleOptionsMenu_paintCtrl();
					} else if (item == kQuitItem) {
						handleOptionsMenu_paintQuit();
					} else {
						drawOptionsMenuText(29, 159, 54, 246);
						// The page must be shown here, because the wait comes before the loop's
						// own drawing.
						presentMenuRows(_screenTextLayer, kMenuTop, kMenuRows);
						playMenuBeep(kBeepFrequency, kBeepMicros, kBeepVolume);
						_system->delayMillis(kBeepMicros / 1000);
					}
					pageOpen = true;
				}
				break;
			case kVoskActionEscape:
				running = false;
				break;
			default:
				stepMenuSelection(action, item, 0, 4, kVoskActionLeft, kVoskActionRight);
				break;
			}
		}
		// Compared once after all waiting actions, so two quick steps move the highlight straight
		// to the last item.
		if (item != before) {
			highlightOptionsMenuItem(before, false);
			highlightOptionsMenuItem(item, true);
		}
		_system->delayMillis(10);
		presentMenuRows(_screenTextLayer, kMenuTop, kMenuRows);
	}
	// Loaded from the host's menu: the loaded game goes on, as after the menu's own load.
	if (_gameLoaded) {
		_saveThumbnail.free();
		return;
	}

	_saveThumbnail.free();
	clearMenuInput();
	// The game picture goes up while the palette is still dark, so that the fade reveals it and
	// not the menu.
	presentMenuRows(_screenVGA, 0, kScreenHeight);
	setPaletteColor(255, 63, 63, 63);
	for (int level = 21; level >= 3; level -= 3) {
		for (int i = 3; i <= 735; i++) {
			// The reverse of menuDarkenStep(): a component below the level waits, so 20, left at
			// 2, starts to rise at level 18 and reaches 20 at level 3.
			if (_paletteBuffer[i] >= level)
				_currentPalette[i] = (uint8)MIN<int>(_paletteBuffer[i], _currentPalette[i] + 3);
		}
		setPaletteRange(1, 245);
		_screen->update();
		_system->delayMillis(16);
	}
	// This also brings back the colours the fade does not touch.
	memcpy(_currentPalette, _paletteBuffer, sizeof(_currentPalette));
	updatePalette(768);
	_screen->update();
	showCursor();
}

bool VoskEngine::runSaveOrLoad(bool saving) {
	if (ConfMan.getBool("original_menus"))
		return originalSaveLoadPage(saving);
	return saving ? saveGameDialog() : loadGameDialog();
}

// --- The floppy menu ---

void VoskEngine::floppyMenuFadeOut() {
	// Here the buffer is the master copy and the current palette starts from it, before ten steps
	// bring it down by up to 30.
	memcpy(_currentPalette, _paletteBuffer, sizeof(_currentPalette));
	for (int level = 3; level <= 30; level += 3) {
		menuDarkenStep(level, 746);
		setPaletteRange(1, 248);
		_screen->update();
		_system->delayMillis(16);
	}
	setPaletteColor(255, 35, 35, 23);
}

void VoskEngine::floppyOptionsDrawText(int text, int x, int y, int color) {
	_sentenceFont->drawString(_screenTextLayer, _optionsMenuTexts[text].c_str(), x, y - kFloppyMenuTop, color, -1, -1);
}

// sourceRow counts from 1 and screenRow is a real screen row: screen row 36 is buffer row 17.
void VoskEngine::floppyOptionsFillRow(const Common::Array<uint8> &panel, int sourceRow, int screenRow) {
	copyPanelRow(panel, kFloppyPanelWidth, sourceRow - 1, 53, screenRow - kFloppyMenuTop);
}

void VoskEngine::floppyOptionsDrawPanel(const Common::Array<uint8> &panel) {
	int row = kFloppyMenuTop;
	for (const PanelRun &run : kFloppyPanelRuns) {
		for (int k = 0; k < run.count; k++)
			floppyOptionsFillRow(panel, run.row, row++);
	}
}

void VoskEngine::floppyOptionsDrawMainPage(const Common::Array<uint8> &panel) {
	static const int kNameX[5] = { 60, 102, 148, 185, 231 };
	floppyOptionsDrawPanel(panel);
	for (int i = 0; i < 5; i++)
		floppyOptionsDrawText(i, kNameX[i], 22, 249);
}

void VoskEngine::floppyOptionsClearCaptionBar(const Common::Array<uint8> &panel) {
	for (int row = 22; row <= 34; row++)
		floppyOptionsFillRow(panel, 2, row);
}

void VoskEngine::floppyOptionsPresent(int item) {
	// The selection box goes on a copy made for each frame, so it never has to be erased from
	// _screenTextLayer. Item 3 gets a box from column 139; item 0, used by the pages, gets none.
	uint8 copy[kFloppyMenuRows * kScreenWidth];
	memcpy(copy, _screenTextLayer, sizeof(copy));
	if (item >= 1 && item <= 5)
		drawBevel(copy, kFloppyMenuRows, 55 + 42 * (item - 1), 2, 42, 13, 254, 253);
	presentMenuRows(copy, kFloppyMenuTop, kFloppyMenuRows);
}

void VoskEngine::floppyOptionsPaintControl(const Common::Array<uint8> &panel, int row) {
	static const int kSpeedX[5] = { 137, 148, 145, 146, 135 };
	for (int r = 36; r <= 120; r++)
		floppyOptionsFillRow(panel, 8, r);
	const int speed = CLIP<int>(_gameState.talkSpeed, 1, 5);
	const bool mute = ConfMan.getBool("mute");
	const bool musicOn = !mute && !ConfMan.getBool("music_mute");
	const bool effectsOn = !mute && !ConfMan.getBool("sfx_mute");
	const auto color = [row](int r) { return r == row ? 249 : 255; };
	floppyOptionsDrawText(5, 120, 40, color(1));
	floppyOptionsDrawText(5 + speed, kSpeedX[speed - 1], 51, color(1));
	floppyOptionsDrawText(11, 147, 68, color(2));
	floppyOptionsDrawText(musicOn ? 13 : 12, musicOn ? 141 : 133, 79, color(2));
	floppyOptionsDrawText(15, 122, 96, color(3));
	floppyOptionsDrawText(effectsOn ? 17 : 16, effectsOn ? 138 : 131, 107, color(3));
	// Row 2 gives screen rows 66 to 90, round its texts at 68 and 79.
	drawBevel(_screenTextLayer, kFloppyMenuRows, 59, 28 * row + 10 - kFloppyMenuTop, 202, 25, 250, 252);
}

void VoskEngine::floppyOptionsQuitPage(const Common::Array<uint8> &panel) {
	floppyOptionsClearCaptionBar(panel);
	floppyOptionsDrawText(20, 132, 22, 249);
	floppyOptionsDrawText(21, 90, 70, 249);
	bool done = false;
	while (!done && menuRunning()) {
		int action;
		while (!done && pollMenuAction(action)) {
			if (action == kVoskActionConfirmQuit) {
				_currentPart = 255;
				done = true;
			} else if (action == kVoskActionCancelQuit || action == kVoskActionEscape) {
				done = true;
			}
		}
		floppyOptionsPresent(0);
		_system->delayMillis(10);
	}
	// No repaint when quitting: the caller's loop ends at its next check, before it presents
	// again.
	if (_currentPart == 255)
		return;
	floppyOptionsDrawMainPage(panel);
}

void VoskEngine::floppyOptionsControlPage(const Common::Array<uint8> &panel) {
	floppyOptionsClearCaptionBar(panel);
	floppyOptionsDrawText(19, 121, 22, 249);
	int row = 1;
	floppyOptionsPaintControl(panel, row);
	bool done = false;
	while (!done && menuRunning()) {
		int action;
		while (!done && pollMenuAction(action)) {
			switch (action) {
			case kVoskActionEscape:
				done = true;
				break;
			case kVoskActionConfirm:
				// The test is for more than 4 and not for exactly 5, so a talkSpeed of 6 or 7 also
				// goes back to 1.
				if (row == 1)
					_gameState.talkSpeed = _gameState.talkSpeed > 4 ? 1 : _gameState.talkSpeed + 1;
				else
					toggleConfigKey(row == 2 ? "music_mute" : "sfx_mute");
				applyMenuSoundSettings();
				break;
			default:
				stepMenuSelection(action, row, 1, 3, kVoskActionUp, kVoskActionDown);
				break;
			}
			floppyOptionsPaintControl(panel, row);
		}
		floppyOptionsPresent(0);
		_system->delayMillis(10);
	}
	floppyOptionsDrawMainPage(panel);
}

void VoskEngine::handleFloppyOptionsMenu() {
	floppyMenuFadeOut();
	memcpy(_screenTextLayer, _screenVGA + kFloppyMenuTop * kScreenWidth, kFloppyMenuRows * kScreenWidth);
	const Common::Array<uint8> panel = loadResource(300);
	floppyOptionsDrawMainPage(panel);
	// Items count from 1 here, unlike in the CD menu, because 0 means no box in
	// floppyOptionsPresent().
	int item = 1;
	bool running = true;
	while (running && menuRunning()) {
		int action;
		while (pollMenuAction(action)) {
			switch (action) {
			case kVoskActionConfirm:
				if (item == 1) {
					if (runSaveOrLoad(true))
						running = false;
				} else if (item == 2) {
					if (runSaveOrLoad(false)) {
						_saveThumbnail.free();
						return;
					}
				} else if (item == 3) {
					floppyOptionsQuitPage(panel);
				} else if (item == 4) {
					floppyOptionsControlPage(panel);
				} else {
					running = false;
				}
				break;
			case kVoskActionEscape:
				running = false;
				break;
			default:
				stepMenuSelection(action, item, 1, 5, kVoskActionLeft, kVoskActionRight);
				break;
			}
		}
		// This test keeps the menu from being drawn once more after a choice that ended it.
		if (!running || !menuRunning())
			break;
		floppyOptionsPresent(item);
		_system->delayMillis(10);
	}
	if (_gameLoaded) {
		_saveThumbnail.free();
		return;
	}

	_saveThumbnail.free();
	clearMenuInput();
	setPaletteColor(255, 63, 63, 63);
	// When quitting, the palette is not faded in again.
	if (_currentPart != 255)
		fadeIn(747);
	showCursor();
}

} // End of namespace Vosk
