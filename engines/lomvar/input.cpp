// Events: clicks, keys and key-map actions go to the screen that is up, by screen mode; and the
// waits every screen uses, which keep polling input and music.

#include "common/events.h"
#include "common/system.h"
#include "graphics/screen.h"
#include "video/video_decoder.h"

#include "lomvar/cinema.h"
#include "lomvar/lomvar.h"
#include "lomvar/metaengine.h"
#include "lomvar/rects.h"

namespace Lomvar {

namespace {

// The two buttons of the control strip: pause / system menu, and stop / replay.
const StaticRect kStripLeftButton = { 265, 414, 330, 452 };
const StaticRect kStripRightButton = { 341, 414, 407, 452 };
// The movie picture by screen mode.
const StaticRect kMoviePictureFullScreen = { 120, 100, 520, 300 };
const StaticRect kMoviePictureScene = { 16, 48, 416, 248 };

const uint32 kStripPressMillis = 160;
const uint32 kTitlePressMillis = 80;

// Relies on the digit key codes being consecutive: the key 3 gives 3 - 1 + 1 = 3. Zero is not a
// choice, and choice is untouched on false.
bool isDigitChoiceKey(const Common::KeyState &key, int &choice) {
	if (key.keycode >= Common::KEYCODE_1 && key.keycode <= Common::KEYCODE_9) {
		choice = key.keycode - Common::KEYCODE_1 + 1;
		return true;
	}
	if (key.keycode >= Common::KEYCODE_KP1 && key.keycode <= Common::KEYCODE_KP9) {
		choice = key.keycode - Common::KEYCODE_KP1 + 1;
		return true;
	}
	return false;
}

} // End of anonymous namespace

// Each row is an id followed by x, y, width and height. Row 0 is empty, and the click loop skips
// it by starting at 1; the row number is also what drawTitleButton() takes.
const ButtonControlRecord kTitleButtonTable[5] = {
	{ 50, 0, 0, 0, 0 },
	{ 51, 429, 263, 162, 32 },
	{ 52, 429, 302, 162, 32 },
	{ 53, 429, 341, 162, 32 },
	{ 54, 429, 386, 162, 32 }
};

// With handleInput false, clicks, keys and actions are taken off the queue and dropped, while the
// mouse position and quitting are still followed. Handlers may wait and so call this again from
// inside. False means the game is quitting.
bool QEXEngine::pollEvents(bool handleInput) {
	Common::Event event;
	while (_system->getEventManager()->pollEvent(event)) {
		switch (event.type) {
		case Common::EVENT_KEYDOWN: {
			// Every key of the game is one press (the skip, a choice, the computer's keys): a key
			// held does not skip or choose again at each of its repeats.
			if (!handleInput || event.kbdRepeat)
				break;
			if (event.kbd.keycode == Common::KEYCODE_ESCAPE && handleEscapeAction())
				break;
			if (handleComputerKey(event.kbd))
				break;
			int choice = 0;
			if (event.kbd.keycode == Common::KEYCODE_SPACE)
				handleSkipKey();
			else if (sceneChoiceActive && isDigitChoiceKey(event.kbd, choice))
				handleSceneChoiceKeyboardSelection(choice);
			break;
		}
		case Common::EVENT_MOUSEMOVE:
			mousePosition = event.mouse;
			break;
		case Common::EVENT_LBUTTONDOWN:
			mousePosition = event.mouse;
			if (handleInput)
				handleLeftButtonDown(event.mouse);
			break;
		case Common::EVENT_QUIT:
		case Common::EVENT_RETURN_TO_LAUNCHER:
			quitGame();
			return false;
		case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
			if (handleInput)
				handleKeymapperAction((int)event.customType);
			break;
		default:
			break;
		}
	}
	return !shouldQuit();
}

// Interact acts as a click at the last known mouse position. The range test and the fixed 2 depend
// on how the actions are numbered, so renumbering them changes which choice is picked.
void QEXEngine::handleKeymapperAction(int action) {
	if (action == kActionInteract)
		handleLeftButtonDown(mousePosition);
	else if (action == kActionEscape)
		handleEscapeAction();
	else if (action == kActionSkip)
		handleSkipKey();
	else if (action >= kActionChoice1 && action <= kActionMoveChoice)
		handleSceneChoiceKeyboardSelection(action - 2);
}

// The order of the tests decides who gets a click: a playing movie first, then logo and still, the
// control strip, choices, the other screens and finally the title. Each branch that takes the
// click returns, so one click has one effect.
void QEXEngine::handleLeftButtonDown(const Common::Point &point) {
	// The movie's own strip.
	if (activeMovie && shouldDrawMovieControlStrip()) {
		if (kStripLeftButton.contains(point)) {
			moviePaused = !moviePaused;
			activeMovie->pauseVideo(moviePaused);
			drawMovieControlStrip(moviePaused ? 304 : 0, true);
			return;
		}
		if (kStripRightButton.contains(point)) {
			drawMovieControlStrip(152, true);
			// Input is off during the wait, so a second click cannot stop the movie twice. A false
			// result means a game was loaded meanwhile, and the movie to stop is no longer the one
			// clicked.
			if (delayWithEventPolling(kStripPressMillis, false))
				stopActiveMovieAndDispatch();
			return;
		}
	}

	// A click on the movie picture stops it.
	if (activeMovie) {
		bool onPicture = false;
		if (screenMode == kScreenModeNone)
			onPicture = kMoviePictureFullScreen.contains(point);
		else if (screenMode == kScreenModeMainScene || screenMode == kScreenModeSceneMovieReplay)
			onPicture = kMoviePictureScene.contains(point);
		else if (screenMode == kScreenModeMapMovieReplay)
			onPicture = kMapSubmodeMciControlHitRect.contains(point);
		if (onPicture) {
			if (shouldDrawMovieControlStrip())
				drawMovieControlStrip(152, true);
			if (delayWithEventPolling(kStripPressMillis, false))
				stopActiveMovieAndDispatch();
			return;
		}
	}

	if (screenMode == kScreenModeLogo) {
		transitionFromLogoToTitle();
		return;
	}
	if (screenMode == kScreenModeStill) {
		playUiSound();
		completePendingStillImageScreen();
		return;
	}

	if ((screenMode == kScreenModeMainScene || screenMode == kScreenModeMap) && !activeMovie) {
		if (kStripLeftButton.contains(point)) {
			drawSceneChoiceControlStrip(304, true);
			enterSystemMenu();
			return;
		}
		if (kStripRightButton.contains(point)) {
			playUiSound();
			drawSceneChoiceControlStrip(152, true);
			if (!delayWithEventPolling(kStripPressMillis, false))
				return;
			// Saved before screenMode changes to a replay mode; afterwards the screen the replay
			// came from would be lost.
			previousScreenMode = screenMode;
			sceneChoiceActive = false;
			mapControlsActive = false;
			if (screenMode == kScreenModeMainScene) {
				stopSceneIdleMovie();
				screenMode = kScreenModeSceneMovieReplay;
			} else {
				stopMapMoveMovie();
				drawMapSubmodeMovieBackdrop(true);
				screenMode = kScreenModeMapMovieReplay;
			}
			replayIndex = 0;
			processQueuedMovieSequence();
			return;
		}
	}

	if (screenMode == kScreenModeMainScene && sceneChoiceActive) {
		handleSceneChoiceClick(point);
		return;
	}
	if (handleComputerClick(point) || handleMapControlClick(point) || handleSystemClick(point))
		return;

	if (screenMode != kScreenModeNone || !titleActive)
		return;
	if (titleShowsCinemaButton && !saveLoadPanelOverTitle && CinemaViewer::titleButtonRect().contains(point)) {
		CinemaViewer::pressTitleButton(*this);
		if (delayWithEventPolling(kTitlePressMillis))
			runCinemaViewer();
		return;
	}
	for (uint i = 1; i < ARRAYSIZE(kTitleButtonTable); i++) {
		const ButtonControlRecord &button = kTitleButtonTable[i];
		if (!button.rect().contains(point))
			continue;
		drawTitleButton(i, true);
		if (!delayWithEventPolling(kTitlePressMillis))
			return;
		switch (button.id) {
		case 51:
			startNewGameFromTitle();
			break;
		case 52:
			drawTitleButton(i, false);
			// The title is marked as left before loading, and the flag is restored only when the
			// load fails.
			titleActive = false;
			saveLoadPanelOverTitle = false;
			{
				// A continue state that cannot be loaded is told; the title stays.
				const Common::Error result = loadGameState(0);
				if (result.getCode() != Common::kNoError) {
					titleActive = true;
					tellSaveLoadFailure(result, false);
				}
			}
			break;
		case 53:
			systemOpenedFromTitle = true;
			systemSubmode = 2;
			saveLoadPanelOverTitle = true;
			drawTitleButton(i, false);
			drawSystemSaveLoadSlots(true);
			break;
		case 54:
			if (saveLoadPanelOverTitle) {
				saveLoadPanelOverTitle = false;
				systemSubmode = 0;
				restoreTitleScreenRegion(Common::Rect(0, 0, 640, 480), true);
			}
			drawTitleButton(i, false);
			if (showSystemConfirmationDialog(translateSystemTextForDisplay("title_exit_confirm", titleExitConfirmText), true))
				quitGame();
			break;
		default:
			drawTitleButton(i, false);
			break;
		}
		return;
	}
}

bool QEXEngine::handleEscapeAction() {
	if ((screenMode == kScreenModeMainScene || screenMode == kScreenModeMap) && !activeMovie) {
		// Opens the system menu by a click on the top left corner of kStripLeftButton; if that
		// rectangle moves, this point must move with it.
		handleLeftButtonDown(Common::Point(265, 414));
		return true;
	}
	if (screenMode == kScreenModeSystem) {
		activateSystemExitButton();
		return true;
	}
	return handleComputerKey(Common::KeyState(Common::KEYCODE_ESCAPE));
}

void QEXEngine::handleSkipKey() {
	if (activeMovie) {
		if (shouldDrawMovieControlStrip())
			drawMovieControlStrip(152, true);
		if (delayWithEventPolling(kStripPressMillis, false))
			stopActiveMovieAndDispatch();
		return;
	}
	if (screenMode == kScreenModeLogo) {
		transitionFromLogoToTitle();
	} else if (screenMode == kScreenModeStill) {
		playUiSound();
		completePendingStillImageScreen();
	}
}

// Pass true after drawing, to note the time only. Otherwise the screen is refreshed when at least
// 10 ms have passed: last 100, now 109 does nothing, now 110 updates.
void QEXEngine::serviceCursorRefresh(bool drawn) {
	const uint32 now = getUnpausedMillis();
	if (drawn) {
		lastScreenUpdateTime = now;
		return;
	}
	if (now - lastScreenUpdateTime > 9) {
		lastScreenUpdateTime = now;
		if (screen)
			screen->update();
		else
			_system->updateScreen();
	}
}

// Returns false only when a game was loaded during the wait, after which the caller must drop what
// it was doing. A quit ends the wait early but still returns true.
bool QEXEngine::delayWithEventPolling(uint32 millis, bool handleInput) {
	const uint32 start = getUnpausedMillis(), loads = loadCount;
	WaitScope wait(waitDepth);
	while (!shouldQuit()) {
		const uint32 elapsed = getUnpausedMillis() - start;
		if (elapsed >= millis)
			break;
		pollEvents(handleInput);
		if (loadCount != loads)
			return false;
		updateMenuBackgroundMusic();
		serviceCursorRefresh(false);
		// The time is read again because polling and music may have used some. The test also keeps
		// millis - after from wrapping below zero; at 155 of 160 ms the sleep is 5, not 10.
		const uint32 after = getUnpausedMillis() - start;
		if (after >= millis)
			break;
		_system->delayMillis(MIN<uint32>(10, millis - after));
	}
	return true;
}

} // End of namespace Lomvar
