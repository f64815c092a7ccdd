// How the engine drives its videos (the intro with its hidden extra video, the scripts' videos,
// the screensaver, the video that ends the game), and the pauses, the death of the player
// character and the autosave that scripts ask for.

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"
#include "gui/message.h"

#include "tormvale/animation.h"
#include "tormvale/mux.h"
#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// The intro's videos, each with the key that, pressed to stop it, counts toward the extra video.
const struct {
	const char *name;
	int32 skipKey;
} kIntroVideos[] = { { "vintro.mux", 'g' }, { "vcredits.mux", 'z' }, { "vtitre.mux", 'q' } };

const char *const kExtraVideo = "vgzq.mux";

// The screensaver plays the last one only while a game is in progress.
const char *const kScreensaverVideos[] = { "vintro.mux", "vcredits.mux", "vtitre.mux", "vbestoff.mux" };

// A video name from a script is a plain file name of the game's folders: no folder parts, no
// drive, nothing that climbs out.
bool isPlainFileName(const Common::String &name) {
	if (name.empty() || name[0] == '.')
		return false;
	for (uint i = 0; i < name.size(); i++) {
		const char c = name[i];
		if (c == '/' || c == '\\' || c == ':' || (byte)c < 32)
			return false;
	}
	return true;
}

} // End of anonymous namespace

void TormvaleEngine::playMuxSoon(const Common::String &name, bool clearScreenBefore, bool clearScreenAfter) {
	_muxFilename = name;
	_muxClearScreenBefore = clearScreenBefore;
	_muxClearScreenAfter = clearScreenAfter;
	_playMuxPending = true;
}

Common::String TormvaleEngine::findMuxFile(const Common::String &name) const {
	Common::String filename = name;
	if (filename.empty())
		return filename;
	filename.setChar('S', 0);
	if (!isPlainFileName(filename)) {
		warning("playMux: Video '%s' not found", filename.c_str());
		return Common::String();
	}
	if (Common::File::exists(Common::Path(filename, '/')))
		return filename;
	Common::String localized = filename;
	localized.insertChar((char)tolower((byte)_languageChar), 1);
	if (Common::File::exists(Common::Path(localized, '/')))
		return localized;
	warning("playMux: Video '%s' not found", filename.c_str());
	return filename;
}

// The video draws straight onto the display: both it and the frame buffer are cleared, and the
// next picture shown (the video's or the game's) shows the black.
void TormvaleEngine::clearVideoScreen() {
	_screen->clear();
	_system->fillScreen(0);
}

void TormvaleEngine::playMux(const Common::String &name) {
	debug(1, "playMux('%s')", name.c_str());
	const Common::String filename = findMuxFile(name);
	_muxInterrupted = false;

	if (_endSequence) {
		_newModuleNum = -1;
		leaveScene();
	}
	if (!_screensaverRunning) {
		suspendMusics();
		suspendSounds();
		setVoicesMuted(true);
	}
	CursorMan.showMouse(false);
	if (_muxClearScreenBefore)
		clearVideoScreen();

	{
		MuxPlayer player(this);
		if (!filename.empty())
			player.open(filename.c_str());
		_muxPlaying = true;
		player.play();
		_muxPlaying = false;
		player.close();
	}
	// The video drew straight onto the display.
	_screen->forgetShownFrame();

	if (_muxClearScreenAfter) {
		_backgroundFlag = 0;
		clearVideoScreen();
	}
	if (!_screensaverRunning) {
		resumeSounds();
		resumeMusics();
		setVoicesMuted(false);
	}
	if (_endSequence) {
		_menuActive = true;
		_gameStarted = false;
		_screen->clear();
	}
	_screen->setFullPalette(_scenePalette);
	CursorMan.showMouse(true);
	resetFrameValues();
}

bool TormvaleEngine::handleMuxInput() {
	updateEvents();
	int32 keyCode;
	uint16 buttons;
	getInputStatus(keyCode, buttons);
	if (_gameJustLoaded || shouldQuit())
		return true;
	if (_introKeyMatches != 3 && (keyCode != 0 || buttons != 0)) {
		_muxSkipKey = keyCode;
		_muxInterrupted = true;
		inpMouseSetWaitRelease(true);
		inpKeybSetWaitRelease(true);
		return true;
	}
	return false;
}

void TormvaleEngine::playIntroVideos() {
	_introKeyMatches = 0;
	_muxClearScreenBefore = _muxClearScreenAfter = true;
	for (const auto &video : kIntroVideos) {
		_muxSkipKey = 0;
		playMux(video.name);
		if (_muxInterrupted && _muxSkipKey == video.skipKey)
			_introKeyMatches++;
	}
	if (_introKeyMatches == 3)
		playMux(kExtraVideo);
	_introKeyMatches = 0;
}

void TormvaleEngine::checkScreensaver() {
	if (_screensaverDelay > 0 && (int32)(getTicks() - (uint32)_lastInputTicks) > _screensaverDelay)
		runScreensaver();
}

void TormvaleEngine::runScreensaver() {
	const bool inProgress = _gameStarted;
	const uint count = inProgress ? 4 : 3;
	if (inProgress) {
		suspendMusics();
		suspendSounds();
		setVoicesMuted(true);
	}
	_screensaverRunning = true;
	_muxClearScreenBefore = _muxClearScreenAfter = true;
	bool stop = false;
	do {
		const uint32 passStart = getTicks();
		for (uint i = 0; i < count && !stop && !shouldQuit(); i++) {
			playMux(kScreensaverVideos[i]);
			stop = _muxInterrupted;
		}
		// A pass that showed nothing (the videos are missing) ends the screensaver.
		if (getTicks() - passStart <= 99)
			break;
	} while (!stop && !shouldQuit());
	_screensaverRunning = false;
	if (inProgress) {
		resumeSounds();
		resumeMusics();
		setVoicesMuted(false);
	}
	resetFrameValues();
}

void TormvaleEngine::pauseGame() {
	updateActiveMenuItems();
	debug(1, "pause game");
	_pausedByGame = true;
	_pauseToken = pauseEngine();
}

void TormvaleEngine::pauseEngineIntern(bool pause) {
	if (_pausedByGame) {
		if (!pause)
			_pausedByGame = false;
		return;
	}
	// The base stops the game's clock too, so that its timers, the frame after the pause and a
	// video paced by the clock go on from where they were.
	Engine::pauseEngineIntern(pause);
}

void TormvaleEngine::resumeGame() {
	_menuActive = false;
	_menuState = kMenuPanelMain;
	_screen->clear();
	_pauseToken.clear();
	resetFrameValues();
}

void TormvaleEngine::runPauseScreen() {
	AnimationResource *panel = getMenuPanel(kMenuPanelPause);
	CursorMan.showMouse(false);
	// While it is up the screen palette is grey and the one to go back to is kept here: the host's
	// menu neither saves that palette nor loads a game under it.
	_pauseScreenRunning = true;

	// Every second pixel of every second row of the game view.
	enum { kHalfWidth = 320, kHalfHeight = 158 };
	Common::Array<byte> half(kHalfWidth * kHalfHeight);
	const Graphics::Surface *screen = &_screen->frame();
	for (int i = 0; i < kHalfHeight; i++) {
		const byte *row = (const byte *)screen->getBasePtr(0, 82 + 2 * i);
		for (int x = 0; x < kHalfWidth; x++)
			half[i * kHalfWidth + x] = row[2 * x];
	}

	suspendMusics();
	PauseToken pauseToken = pauseEngine();

	byte savedPalette[768], grey[768];
	memcpy(savedPalette, _screenPalette, sizeof(savedPalette));
	for (int i = 0; i < 256; i++) {
		const byte g = (byte)((_screenPalette[3 * i] + _screenPalette[3 * i + 1] + _screenPalette[3 * i + 2]) / 3);
		grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = g;
	}
	fadeInOutColor(grey, 1, 255, 255, 255, 0);
	_screen->setFullPalette(_screenPalette);

	_screen->clear();
	drawPanelElement(panel, 0, kMenuPanelX, kMenuPanelY);
	Graphics::Surface halfSurface;
	halfSurface.init(kHalfWidth, kHalfHeight, kHalfWidth, half.data(), Graphics::PixelFormat::createFormatCLUT8());
	_screen->copyRectFrom(halfSurface, 0, 0, 162, 170, kHalfWidth, kHalfHeight);
	_screen->update();

	for (int16 amount = 0; amount <= 252 && !shouldQuit(); amount += 4) {
		fadeInOutColor(grey, 1, 255, 255, 255, amount);
		_screen->setFullPalette(_screenPalette);
		_screen->update();
		updateEvents();
		_system->delayMillis(14);
	}
	memcpy(_screenPalette, grey, sizeof(_screenPalette));
	_screen->setFullPalette(_screenPalette);

	inpSetWaitRelease(true);
	while (!shouldQuit()) {
		updateEvents();
		int32 keyCode;
		uint16 buttons;
		getInputStatus(keyCode, buttons);
		if (keyCode != 0 || buttons != 0)
			break;
		_screen->update();
		_system->delayMillis(10);
	}

	_screen->clear();
	pauseToken.clear();
	resumeMusics();
	memcpy(_screenPalette, savedPalette, sizeof(_screenPalette));
	_screen->setFullPalette(_screenPalette);
	inpSetWaitRelease(true);
	CursorMan.showMouse(true);
	updateScreen(true, -1, -1);
	resetFrameValues();
	_pauseScreenRunning = false;
}

void TormvaleEngine::death() {
	_menuActive = true;
	_gameStarted = false;
	_newModuleNum = -1;
	leaveScene();
	_screen->clear();
}

void TormvaleEngine::requestAutoSave(const Common::String &pakName, int16 pakSlot, const Common::String &identifier) {
	_autoSaveRequested = true;
	_autoSavePakName = pakName;
	_autoSavePakSlot = pakSlot;
	_autoSaveIdentifier = identifier;
}

void TormvaleEngine::performAutoSave() {
	const int16 textSlot = loadTextResource(_autoSavePakName, _autoSavePakSlot);
	const Common::String description =
	    _res->get<TextResource>(textSlot)->getText(_autoSaveIdentifier).getChunkLineString(0, 0);
	_res->unload(textSlot);
	const Common::String message = getGlobalText("S_SCE");
	debug(1, "AUTOSAVE: [%s] (%s)", description.c_str(), message.c_str());

	// Text display 1, the colours of the bottom strip's texts.
	const FontColorDef &colors = getTextDisplayColor(3);
	setFontColors(_mainFont, colors.outline, colors.ink);
	setActiveFont(_mainFont);
	_screen->fillRect(0, 398, 639, 479, 0);
	drawTextEx(0, 639, 398, 479, message);
	_screen->update();

	// The game's texts are a character a byte; the host keeps a description as text.
	const Common::Error result =
	    saveGameState(getAutosaveSlot(), Common::U32String(description, Common::kLatin1).encode(), true);
	if (result.getCode() != Common::kNoError) {
		warning("TormvaleEngine::performAutoSave() %s", result.getDesc().c_str());
		GUI::MessageDialog failed(Common::U32String("The game could not be saved automatically."));
		runDialog(failed);
	}
}

} // End of namespace Tormvale
