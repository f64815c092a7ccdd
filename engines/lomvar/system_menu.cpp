// The system menu, opened from the main scene or the map with the control strip's system button:
// the clock with the day chip, a volume bar with two arrows, the Save, Load, Return to title and
// Exit buttons and, for saving and loading, a page of eight slot rows. The confirmation dialog
// asks before saving, loading, returning to the title or quitting.
//
// "16msys.bmp" holds the system screen in its first 480 rows, then the slot rows' backgrounds
// (288x32, row i at y 480 + 32 (i - 1)) and the buttons' images; "16mchip.bmp" holds the
// dialog's background and its two buttons.

#include "common/config-manager.h"
#include "common/events.h"
#include "common/system.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/screen.h"

#include "lomvar/lomvar.h"
#include "lomvar/metaengine.h"
#include "lomvar/rects.h"
#include "gui/dialogs.h"

namespace Lomvar {

namespace {

// Runs the system screen on a few shared fields: screenMode says whether the screen is up,
// previousScreenMode where to go back to, and systemSubmode whether the slot rows take clicks for
// saving or loading. enterSystemMenu fills these and showSystemScreen draws the page; after that
// handleSystemClick offers a click to the volume controls first, then the buttons, then the slot
// rows. A held volume arrow and an open question each run their own event loop inside that call,
// and both compare loadCount to notice a game loaded meanwhile. The volume is kept in
// systemWaveVolume as 0 to 65535 and converted for the mixer and the settings.
const ButtonControlRecord kSystemSubmodeButtonTable[5] = {
	{ 500, 0, 0, 0, 0 },
	{ 501, 380, 53, 240, 44 },
	{ 502, 380, 120, 240, 44 },
	{ 503, 380, 216, 240, 44 },
	{ 504, 505, 404, 96, 48 }
};

// Where each button's images are in "16msys.bmp": x in the high 16 bits, y in the low.
const uint32 kSystemButtonNormalSources[5] = { 0, (0u << 16) | 736, (0u << 16) | 824, (240u << 16) | 736, (274u << 16) | 824 };
// Indexed like the normal images; entry 0 is a filler, since drawSystemButtonImage refuses index
// 0. The pressed images of buttons 1 to 3 lie 44 rows, one button height, below the normal ones
// (736 and 780), while button 4 has its own to the right on the same row.
const uint32 kSystemButtonPressedSources[5] = { 0, (0u << 16) | 780, (0u << 16) | 868, (240u << 16) | 780, (368u << 16) | 824 };

const int kSlotRowCount = 8;
const int kSlotRowWidth = 288;
const int kSlotRowHeight = 32;

// Rows count from 1, as the save slots do: row 1 covers y 46 to 77 and row 8 starts at 46 + 32 * 7
// = 270. Drawing and hit testing both use this rectangle, so they cannot drift apart.
ButtonControlRecord systemSlotRow(int i) {
	const ButtonControlRecord r = { 550 + i, 41, 46 + kSlotRowHeight * (i - 1), kSlotRowWidth, kSlotRowHeight };
	return r;
}

// The width, 442 - 294 = 148, must equal kVolumeBarWidth, which both the fill and the click
// position are scaled by.
const StaticRect kVolumeBar = { 294, 425, 442, 449 };
const StaticRect kVolumeUp = { 444, 407, 466, 439 };
const StaticRect kVolumeDown = { 268, 407, 290, 439 };
// From silence to full takes 52 steps: 51 steps reach 65280 and the last is clipped to 65535.
const int32 kVolumeStep = 1280;
const int32 kVolumeBarWidth = 148;
const uint32 kMaxVolumeLevel = 65535;

const Common::Rect kDialogRect(144, 192, 496, 288);
const Common::Rect kDialogYesButton(344, 254, 408, 278);
const Common::Rect kDialogNoButton(420, 254, 484, 278);
const int kDialogButtonWidth = 64;
const int kDialogButtonHeight = 24;
const int kDialogButtonY = 50;
const uint32 kPressMillis = 80;

enum { kSubmodeNone = 0, kSubmodeSave = 1, kSubmodeLoad = 2 };

// Rounds down, so levels under 443 show no bar at all and 1280 shows 2 pixels. The largest
// product, 65535 * 148, fits well within 32 bits.
int volumeBarFill(uint32 level) {
	return (int)(level * (uint32)kVolumeBarWidth / kMaxVolumeLevel);
}

} // End of anonymous namespace

const Graphics::Font *QEXEngine::systemFont() const {
	if (uiFont)
		return uiFont.get();
	return FontMan.getFontByUsage(Graphics::FontManager::kGUIFont);
}

void QEXEngine::enterSystemMenu() {
	// Must be taken before showSystemScreen changes screenMode;
	// returnFromSystemMenuToPreviousState decides by it which screen to rebuild.
	previousScreenMode = screenMode;
	systemSubmode = kSubmodeNone;
	sceneChoiceActive = false;
	mapControlsActive = false;
	if (screenMode == kScreenModeMainScene)
		stopSceneIdleMovie();
	else if (screenMode == kScreenModeMap)
		stopMapMoveMovie();
	stopActiveMovie();
	playUiSound();
	startMenuBackgroundMusic();
	showSystemScreen();
}

// Draws the clock and the bar into a picture loaded for this call, not into the sheet from
// getUiBitmap: drawSystemWaveVolumeIndicator copies the empty bar from that sheet and would
// otherwise bring back an old fill. Without the picture it returns false and leaves screenMode as
// it was.
bool QEXEngine::showSystemScreen() {
	SurfacePtr picture(loadBitmap("16msys.bmp"));
	if (!picture)
		return false;
	applyPendingClockTickDelta();
	// Comes before the fill is worked out, so the bar shows the volumes now in the settings.
	syncSystemWaveVolumeFromMixer();
	renderClockAndChipToSurface(*picture, 0, (int32)stateDword(kStateClock));
	const int fill = volumeBarFill(systemWaveVolume);
	if (fill > 0) {
		Common::Rect bar(kVolumeBar.left, kVolumeBar.top, kVolumeBar.left + fill, kVolumeBar.bottom);
		bar.clip(Common::Rect(0, 0, picture->w, picture->h));
		if (!bar.isEmpty())
			picture->fillRect(bar, picture->format.RGBToColor(255, 255, 255));
	}
	if (screen) {
		const int w = MIN<int>(picture->w, 640);
		const int h = MIN<int>(picture->h, 480);
		screen->blitFrom(*picture, Common::Rect(0, 0, w, h), Common::Point(0, 0));
	}
	picture.reset();
	screenMode = kScreenModeSystem;
	// The buttons go straight to the screen, so they must follow the picture, which would cover
	// them. The update is held back so that page and buttons appear together.
	drawSystemSubmodeButtons(false);
	if (screen)
		screen->update();
	return true;
}

void QEXEngine::drawSystemButtonImage(uint index, uint32 source) {
	const Graphics::Surface *sheet = getUiBitmap("16msys.bmp");
	if (!sheet || !screen || index < 1 || index > 4)
		return;
	const ButtonControlRecord &b = kSystemSubmodeButtonTable[index];
	const int x = (int)(source >> 16);
	const int y = (int)(source & 0xFFFF);
	// The source size is the button's size from the table. An image that does not lie wholly in
	// the sheet is left out.
	if (pieceFitsInside(*sheet, x, y, b.width, b.height))
		screen->blitFrom(*sheet, Common::Rect(x, y, x + b.width, y + b.height), Common::Point(b.x, b.y));
}

void QEXEngine::drawSystemSubmodeButtons(bool update) {
	for (uint i = 1; i <= 4; i++) {
		// Save or Load keeps its pressed image for as long as its submode lasts, which tells the
		// player what a click on a row will do.
		const bool selected = (systemSubmode == kSubmodeSave && i == 1) || (systemSubmode == kSubmodeLoad && i == 2);
		drawSystemButtonImage(i, selected ? kSystemButtonPressedSources[i] : kSystemButtonNormalSources[i]);
	}
	if (update && screen)
		screen->update();
}

void QEXEngine::drawSystemSubmodeButton(uint index, bool pressed, bool update) {
	if (index < 1 || index > 4)
		return;
	drawSystemButtonImage(index, pressed ? kSystemButtonPressedSources[index] : kSystemButtonNormalSources[index]);
	if (update && screen)
		screen->update();
}

// Adding 32767, half the divisor, rounds to the nearest step: 1280 gives 360447 / 65535 = 5, and
// 65535 gives 256, the mixer's full volume.
uint32 QEXEngine::mixerVolumeForLevel(uint32 level) {
	return CLIP<uint32>((level * 256 + 32767) / kMaxVolumeLevel, 0, 256);
}

uint32 QEXEngine::configVolumeForLevel(uint32 level) {
	return CLIP<uint32>((level * 255 + 32767) / kMaxVolumeLevel, 0, 255);
}

// Gives music and effects the same volume, even if the player had set them apart. The settings are
// changed in memory here; handleSystemWaveVolumeClick writes them out once the click or hold is
// over.
void QEXEngine::applySystemWaveVolume() {
	const int mixerVolume = (int)mixerVolumeForLevel(systemWaveVolume);
	_mixer->setVolumeForSoundType(Audio::Mixer::kMusicSoundType, mixerVolume);
	_mixer->setVolumeForSoundType(Audio::Mixer::kSFXSoundType, mixerVolume);
	const int configVolume = (int)configVolumeForLevel(systemWaveVolume);
	ConfMan.setInt("music_volume", configVolume);
	ConfMan.setInt("sfx_volume", configVolume);
}

// Reads the settings, not the mixer. The louder of the two volumes sets the level and a missing
// one counts as full: music 100 with effects 200 gives 200 * 257 = 51400. The settings are coarser
// than the level, so 1280 is stored as 5 and comes back as 1285.
void QEXEngine::syncSystemWaveVolumeFromMixer() {
	const int music = ConfMan.hasKey("music_volume") ? ConfMan.getInt("music_volume") : 255;
	const int sfx = ConfMan.hasKey("sfx_volume") ? ConfMan.getInt("sfx_volume") : 255;
	const int v = MAX(music, sfx);
	if (v >= 255)
		systemWaveVolume = kMaxVolumeLevel;
	else
		systemWaveVolume = (uint32)CLIP<int64>(((int64)v * kMaxVolumeLevel + 127) / 255, 0, kMaxVolumeLevel);
}

// The volumes the player set in the host's options hold from then on in the system screen too:
// its bar shows them and its arrows step from them.
void QEXEngine::syncSoundSettings() {
	Engine::syncSoundSettings();
	syncSystemWaveVolumeFromMixer();
	// On another screen the bar would be painted over that screen's picture.
	if (screenMode == kScreenModeSystem)
		drawSystemWaveVolumeIndicator(true);
}

void QEXEngine::drawSystemWaveVolumeIndicator(bool update) {
	if (!screen)
		return;
	const Graphics::Surface *sheet = getUiBitmap("16msys.bmp");
	// The empty bar goes down first; a fill shorter than the last one would otherwise leave the
	// old white to its right.
	if (sheet && sheet->w >= kVolumeBar.right && sheet->h >= kVolumeBar.bottom)
		screen->blitFrom(*sheet, kVolumeBar, Common::Point(kVolumeBar.left, kVolumeBar.top));
	const int fill = volumeBarFill(systemWaveVolume);
	if (fill > 0)
		screen->fillRect(Common::Rect(kVolumeBar.left, kVolumeBar.top, kVolumeBar.left + fill, kVolumeBar.bottom),
		                 screen->format.RGBToColor(255, 255, 255));
	if (update)
		screen->update();
}

// Takes a signed 64-bit level so that callers can step past either end: 0 - 1280 is clipped to 0.
// An unchanged level returns false without touching the mixer, the settings or the screen, which
// keeps an arrow held at the end of the range cheap.
bool QEXEngine::setSystemWaveVolume(int64 level) {
	const uint32 clipped = (uint32)CLIP<int64>(level, 0, kMaxVolumeLevel);
	if (clipped == systemWaveVolume)
		return false;
	systemWaveVolume = clipped;
	applySystemWaveVolume();
	drawSystemWaveVolumeIndicator(true);
	return true;
}

bool QEXEngine::handleSystemWaveVolumeClick(const Common::Point &point) {
	if (kVolumeBar.contains(point)) {
		const int32 position = CLIP<int32>(point.x - kVolumeBar.left, 0, kVolumeBarWidth);
		// The left edge gives 0, and 74 pixels in, the middle, gives 74 * 65535 / 148 = 32767. The
		// last column, 147, gives 65092; the up arrow covers the rest.
		setSystemWaveVolume((int64)position * kMaxVolumeLevel / kVolumeBarWidth);
		GUI::writeSettingsOrTellOnce();
		return true;
	}
	int32 step = 0;
	if (kVolumeUp.contains(point))
		step = kVolumeStep;
	else if (kVolumeDown.contains(point))
		step = -kVolumeStep;
	else
		return false;

	// A game loaded from the host's menu meanwhile ends the hold and waits for the main loop.
	const uint32 loads = loadCount;
	WaitScope wait(waitDepth);
	bool held = true;
	while (held && !shouldQuit() && loadCount == loads) {
		// Stepping before the events are read gives even the shortest click one step. Holding
		// repeats it each round, about a millisecond apart.
		setSystemWaveVolume((int64)systemWaveVolume + step);
		Common::Event event;
		while (_system->getEventManager()->pollEvent(event)) {
			if (event.type == Common::EVENT_QUIT || event.type == Common::EVENT_RETURN_TO_LAUNCHER) {
				quitGame();
				held = false;
			} else if (event.type == Common::EVENT_MOUSEMOVE) {
				mousePosition = event.mouse;
			} else if (event.type == Common::EVENT_LBUTTONUP) {
				mousePosition = event.mouse;
				held = false;
			} else if (event.type == Common::EVENT_CUSTOM_ENGINE_ACTION_END && event.customType == kActionInteract) {
				held = false;
			}
		}
		serviceCursorRefresh(false);
		updateMenuBackgroundMusic();
		_system->delayMillis(1);
	}
	// Written once after the hold, not at each step, as the loop may take dozens of steps.
	GUI::writeSettingsOrTellOnce();
	return true;
}

void QEXEngine::drawSystemSaveLoadSlots(bool update) {
	const Graphics::Surface *sheet = getUiBitmap("16msys.bmp");
	if (!sheet || !screen)
		return;
	const Graphics::Font *font = systemFont();
	const bool korean = gameDescription && gameDescription->desc.language == Common::KO_KOR;
	const uint32 black = screen->format.RGBToColor(0, 0, 0);
	for (int i = 1; i <= kSlotRowCount; i++) {
		const ButtonControlRecord row = systemSlotRow(i);
		// The whole background must lie in the picture, not only its bottom.
		const int sourceY = 480 + kSlotRowHeight * (i - 1);
		if (pieceFitsInside(*sheet, 0, sourceY, kSlotRowWidth, kSlotRowHeight))
			screen->blitFrom(*sheet, Common::Rect(0, sourceY, kSlotRowWidth, sourceY + kSlotRowHeight), Common::Point(row.x, row.y));
		if (!font)
			continue;
		const Common::U32String text = saveSlotRowText(i);
		const int h = font->getFontHeight();
		// Centres the text in the row: a font 16 high starts 8 rows down, or 7 in Korean.
		const int y = row.y + (kSlotRowHeight - h) / 2 - (korean ? 1 : 0);
		font->drawString(&screen->rawSurface(), text, row.x, y, row.width, black, Graphics::kTextAlignLeft, 0, false);
		// The text is drawn on the raw surface, which the screen does not track, so the area has
		// to be marked or update() may not show it.
		screen->addDirtyRect(Common::Rect(row.x, y, row.x + kSlotRowWidth, y + h));
	}
	if (update)
		screen->update();
}

// Reads the slot's header on each call, so the redraw after a save shows the new day and time.
Common::U32String QEXEngine::saveSlotRowText(int slot) const {
	uint32 day = 0, minutes = 0;
	if (readSaveSlotHeader(slot, day, minutes))
		return formatSystemClockTextForDisplay("save_slot_occupied", systemTextsRaw[0], slot, (int32)day, (int32)minutes);
	return formatSystemTextForDisplay("save_slot_empty", systemTextsRaw[1], slot);
}

bool QEXEngine::handleSystemClick(const Common::Point &point) {
	// With the panel open over the title, the slot rows are all that respond; the volume and the
	// buttons belong to the full system screen.
	if (screenMode == kScreenModeNone && saveLoadPanelOverTitle)
		return handleSaveLoadSlotClick(point);
	if (screenMode != kScreenModeSystem)
		return false;
	if (handleSystemWaveVolumeClick(point))
		return true;
	for (uint i = 1; i <= 2; i++) {
		if (kSystemSubmodeButtonTable[i].rect().contains(point)) {
			systemSubmode = i == 1 ? kSubmodeSave : kSubmodeLoad;
			drawSystemSubmodeButtons(false);
			drawSystemSaveLoadSlots(true);
			return true;
		}
	}
	if (kSystemSubmodeButtonTable[3].rect().contains(point)) {
		drawSystemSubmodeButton(3, true, true);
		delayWithEventPolling(kPressMillis, false);
		playUiSound();
		systemSubmode = kSubmodeNone;
		// Redraws the page before asking, which removes the slot rows and the pressed button. The
		// dialog puts back whatever it covers, so a declined question leaves this plain page.
		showSystemScreen();
		const Common::U32String question =
		    translateSystemTextForDisplay("return_to_title_confirm", decodeExecutableTextForDisplay(systemTextsRaw[6]));
		if (showSystemConfirmationDialog(question, true)) {
			stopMenuBackgroundMusic();
			resetGameState();
			showTitleScreen();
			startMenuBackgroundMusic();
		}
		return true;
	}
	if (kSystemSubmodeButtonTable[4].rect().contains(point)) {
		activateSystemExitButton();
		return true;
	}
	return handleSaveLoadSlotClick(point);
}

bool QEXEngine::handleSaveLoadSlotClick(const Common::Point &point) {
	if (systemSubmode != kSubmodeSave && systemSubmode != kSubmodeLoad)
		return false;
	int slot = 0;
	for (int i = 1; i <= kSlotRowCount && !slot; i++) {
		if (systemSlotRow(i).rect().contains(point))
			slot = i;
	}
	if (!slot)
		return false;
	uint32 day = 0, minutes = 0;
	Common::String unreadable;
	// There are three outcomes: a header was read, the slot is free, or the save exists but
	// reading it failed, in which case `unreadable` holds the reason. The last must be handled
	// before `occupied` is used, because false alone would look like a free slot.
	const bool occupied = readSaveSlotHeader(slot, day, minutes, &unreadable);
	if (!unreadable.empty()) {
		// A save the system cannot read now is no free slot: nothing is written over it nor
		// loaded, and the player is told what failed.
		tellSaveLoadFailure(Common::Error(Common::kReadingFailed, unreadable), systemSubmode == kSubmodeSave);
		return true;
	}
	if (systemSubmode == kSubmodeSave) {
		const Common::U32String question =
		    occupied ? formatSystemClockTextForDisplay("save_slot_overwrite_confirm", systemTextsRaw[3], slot, (int32)day,
		                                               (int32)minutes)
		             : formatSystemTextForDisplay("save_slot_empty_confirm", systemTextsRaw[4], slot);
		if (showSystemConfirmationDialog(question, true)) {
			// The slot's file is looked at again: another run of the program may have saved in the
			// slot while the question showed it empty.
			const Common::Error result =
			    occupied ? saveGameState(slot, Common::String(), false) : saveGameStateInFreeSlot(slot, Common::String());
			if (result.getCode() != Common::kNoError)
				tellSaveLoadFailure(result, true);
			drawSystemSaveLoadSlots(true);
		}
		return true;
	}
	if (!occupied) {
		showSystemConfirmationDialog(
		    translateSystemTextForDisplay("no_save_data", decodeExecutableTextForDisplay(systemTextsRaw[5])), false);
		return true;
	}
	const Common::U32String question =
	    formatSystemClockTextForDisplay("load_slot_confirm", systemTextsRaw[2], slot, (int32)day, (int32)minutes);
	if (showSystemConfirmationDialog(question, true)) {
		// Left set, the flag would send clicks to the slot rows whenever screenMode is
		// kScreenModeNone.
		saveLoadPanelOverTitle = false;
		const Common::Error result = loadGameState(slot);
		if (result.getCode() != Common::kNoError)
			tellSaveLoadFailure(result, false);
	}
	return true;
}

void QEXEngine::activateSystemExitButton() {
	drawSystemSubmodeButton(4, true, true);
	delayWithEventPolling(kPressMillis, false);
	playUiSound();
	returnFromSystemMenuToPreviousState();
}

void QEXEngine::returnFromSystemMenuToPreviousState() {
	stopMenuBackgroundMusic();
	systemSubmode = kSubmodeNone;
	// Coming from the map, the dispatcher alone rebuilds the display. Otherwise the main scene is
	// drawn first, with its choice controls if a choice is pending, since enterSystemMenu switched
	// those off.
	if (previousScreenMode != kScreenModeMap) {
		showMainSceneScreen();
		if (stateDword(kStateChoiceSet) != 0)
			showActiveSceneChoiceControls();
	}
	processGameStateDispatcher(false);
}

// Returns true just for a confirmed answer. If the dialog cannot be drawn it returns false, so
// nothing is saved, loaded or left without the player having been asked.
bool QEXEngine::showSystemConfirmationDialog(const Common::U32String &text, bool withNoButton) {
	const Graphics::Surface *sheet = getUiBitmap("16mchip.bmp");
	if (!sheet || !screen)
		return false;
	// A message with a single button puts it where No would be.
	const Common::Rect yesButton = withNoButton ? kDialogYesButton : kDialogNoButton;

	Graphics::Surface saved;
	saved.create(kDialogRect.width(), kDialogRect.height(), screen->format);
	saved.copyRectToSurface(screen->rawSurface(), 0, 0, kDialogRect);

	if (sheet->w >= 352 && sheet->h >= 176)
		screen->blitFrom(*sheet, Common::Rect(0, 80, 352, 176), Common::Point(kDialogRect.left, kDialogRect.top));
	if (const Graphics::Font *font = systemFont()) {
		const int up = gameDescription && gameDescription->desc.language == Common::KO_KOR ? 1 : 0;
		// Black first, then white one pixel right and down, so the black stays visible as an edge.
		// The widths 340 and 339 make both end at x 494 and wrap or cut alike.
		font->drawString(&screen->rawSurface(), text, 154, 212 - up, 340, screen->format.RGBToColor(0, 0, 0),
		                 Graphics::kTextAlignLeft, 0, false);
		font->drawString(&screen->rawSurface(), text, 155, 213 - up, 339, screen->format.RGBToColor(255, 255, 255),
		                 Graphics::kTextAlignLeft, 0, false);
	}
	screen->addDirtyRect(kDialogRect);
	auto drawButton = [&](const Common::Rect &place, int sourceX) {
		if (pieceFitsInside(*sheet, sourceX, kDialogButtonY, kDialogButtonWidth, kDialogButtonHeight))
			screen->blitFrom(*sheet,
			                 Common::Rect(sourceX, kDialogButtonY, sourceX + kDialogButtonWidth, kDialogButtonY + kDialogButtonHeight),
			                 Common::Point(place.left, place.top));
	};
	// Each pressed image lies one button width, 64, right of its normal one: 23 and 87 for Yes,
	// 151 and 215 for No.
	drawButton(yesButton, 23);
	if (withNoButton)
		drawButton(kDialogNoButton, 151);
	screen->update();

	// A game loaded from the host's menu while the question waits declines it: the load is put in
	// place by the main loop, and no answer meant for this game's question goes to the loaded one.
	const uint32 loads = loadCount;
	WaitScope wait(waitDepth);
	bool result = false;
	bool done = false;
	auto click = [&](const Common::Point &at) {
		if (yesButton.contains(at)) {
			drawButton(yesButton, 87);
			screen->update();
			delayWithEventPolling(kPressMillis, false);
			result = true;
			done = true;
		} else if (withNoButton && kDialogNoButton.contains(at)) {
			drawButton(kDialogNoButton, 215);
			screen->update();
			delayWithEventPolling(kPressMillis, false);
			done = true;
		}
	};
	while (!done && !shouldQuit()) {
		Common::Event event;
		while (_system->getEventManager()->pollEvent(event)) {
			// The event just taken from the queue is dropped too, as it may have been meant for
			// the loaded game.
			if (loadCount != loads)
				break;
			switch (event.type) {
			case Common::EVENT_QUIT:
			case Common::EVENT_RETURN_TO_LAUNCHER:
				quitGame();
				done = true;
				break;
			case Common::EVENT_MOUSEMOVE:
				mousePosition = event.mouse;
				break;
			case Common::EVENT_LBUTTONDOWN:
				mousePosition = event.mouse;
				// The queue is emptied even after an answer, so a quit is still seen, but a second
				// click cannot change the answer.
				if (!done)
					click(mousePosition);
				break;
			case Common::EVENT_KEYDOWN:
				// A Return held from before the question (or from the question before) is no answer.
				if (done || event.kbdRepeat)
					break;
				if (event.kbd.keycode == Common::KEYCODE_RETURN) {
					result = true;
					done = true;
				} else if (event.kbd.keycode == Common::KEYCODE_ESCAPE) {
					done = true;
				}
				break;
			case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
				if (done)
					break;
				if (event.customType == kActionEscape)
					done = true;
				else if (event.customType == kActionInteract)
					click(mousePosition);
				break;
			default:
				break;
			}
		}
		// The break above left just the inner loop; this one ends the wait.
		if (loadCount != loads)
			break;
		serviceCursorRefresh(false);
		updateMenuBackgroundMusic();
		_system->delayMillis(10);
	}

	screen->blitFrom(saved, Common::Point(kDialogRect.left, kDialogRect.top));
	// A Graphics::Surface does not release its pixels by itself.
	saved.free();
	screen->update();
	// Compared once more because the delay while a button shows pressed also handles events: a
	// load made then turns even a Yes into a refusal.
	return result && loadCount == loads;
}

} // End of namespace Lomvar
