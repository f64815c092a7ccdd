/*
 * Creates the engine's buffers, brings the game state to its starting values and drives time,
 * input and the room's frame loop. startUp() runs restart() before it reads the tables and texts,
 * because restart() empties them. From then on waitForTimer() is the heartbeat: it shows the
 * screen, keeps the music going, lets pumpEvents() turn host events into the flags of _input, and
 * moves _gameTicks on. runPartLoopSteps() uses up those flags and runs its handlers on the ticks
 * that compareGameTick() selects. After a load, _gameLoaded breaks off the running pass, and
 * restoreRoomAfterLoad() rebuilds the picture and clears it.
 */
#include "vosk/vosk.h"

#include "common/clock.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/keymapper.h"
#include "graphics/cursorman.h"
#include "gui/dialogs.h"
#include "graphics/pixelformat.h"
#include "graphics/screen.h"
#include "backends/graphics-init.h"

#include "vosk/console.h"
#include "vosk/metaengine.h"
#include "vosk/midi.h"

#include <string.h>

namespace Vosk {

// Set by the constructor and cleared by the destructor, so it is null while no engine exists.
VoskEngine *g_engine = nullptr;

const uint8 PAL_VOSK_1[48] = {
	53, 31, 23, 48, 25, 16, 37, 19, 11, 29, 14, 5, 6, 6, 6, 62, 62, 62, 39, 26, 0, 53, 39, 6,
	43, 38, 35, 37, 32, 29, 29, 26, 23, 6, 11, 20, 4, 8, 14, 2, 5, 9, 1, 2, 4, 37, 5, 5
};

const uint8 PAL_VOSK_2[48] = {
	52, 31, 23, 48, 25, 17, 37, 19, 11, 29, 14, 5, 6, 6, 6, 61, 61, 61, 39, 26, 0, 28, 15, 0,
	43, 38, 35, 37, 32, 29, 29, 25, 23, 51, 51, 51, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

// The order a new game begins with. restart() copies as many bytes as _inventoryImages has, so
// both must keep the same size.
const uint8 INVENTORY_IMG_INIT[kInventoryImagesCount] = {
	1, 2, 40, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20,
	22, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 36, 37, 28, 21, 38, 3
};

namespace {

// The points of the animated cursor around its hot spot (5, 5), and which are lit per frame.
const int8 kMouseCursorData[48] = {
	0, -4, 0, 4, -3, 0, 3, -2, 2, -5, -4, -3, 3, 4, 5, -2, 2, -3, 0, 3, -4, 0, 4, 0,
	-5, -4, -4, -4, -3, -3, -3, -2, -2, 0, 0, 0, 0, 0, 0, 2, 2, 3, 3, 3, 4, 4, 4, 5
};

const uint8 kMouseCursorMask[4][24] = {
	{ 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0 },
	{ 0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0 },
	{ 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1 },
	{ 0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0 }
};

// One wait stands for 8 timer units of 291 a second: 8 * 1000 / 291 gives 27 ms.
const int kTickMillis = 27;

// The surface keeps ownership of the pixels; the pointer returned is valid until the surface is
// created again or destroyed. With one byte per pixel, callers can index it as row times width
// plus column.
uint8 *createSurface(Graphics::ManagedSurface &surface, int w, int h) {
	surface.create(w, h, Graphics::PixelFormat::createFormatCLUT8());
	memset(surface.getPixels(), 0, (size_t)surface.pitch * h);
	return (uint8 *)surface.getPixels();
}

} // End of anonymous namespace

VoskEngine::VoskEngine(OSystem *system, const VoskGameDescription *desc)
	: Engine(system), _gameDescription(desc), _rnd("Vosk") {
	_saveAllowed = true;
	_loadAllowed = false;
	g_engine = this;

	_screenVGA = createSurface(_screenSurface, 320, 205);
	_roomImage = createSurface(_roomImageSurface, 320, kRoomHeight);
	_roomMask = createSurface(_roomMaskSurface, 320, kRoomHeight);
	// Used as two halves by the dialogue code, one with the text and one for the rows under it.
	_screenTextLayer = createSurface(_screenTextLayerSurface, 320, kRoomHeight);
	_workBuffer100 = createSurface(_workBuffer100Surface, 100, 100);
	_inventoryPanelBuffer = createSurface(_inventoryPanelBufferSurface, 320, 60);
	_inventoryImagesBuffer = createSurface(_inventoryImagesBufferSurface, 320, 150);
	_inventoryPanelImage = createSurface(_inventoryPanelImageSurface, 320, 60);
	_verbsPanelImage = createSurface(_verbsPanelImageSurface, 320, 12);
	for (int i = 0; i < 4; i++)
		_voskFrames[i] = createSurface(_voskFramesSurfaces[i], kVoskFramesSize, 1);
	_voskHeadFrames = createSurface(_voskHeadFramesSurface, kVoskHeadFramesSize, 1);
	_animData = createSurface(_animDataSurface, 255, 257);
	_inventoryPanelImageSize = 0;
	_verbsPanelImageSize = 0;

	_dataFileName = desc->dataFileName;
	_soundFileName = desc->soundFileName;
	_gameVersion = desc->version;
	_gameFeatures = desc->features;
	_gameLanguage = (uint8)desc->desc.language;
	// Drawing code goes through these two pointers, so only version 3 has separate fonts for talk
	// and sentences and the other versions share one.
	if (_gameVersion == 3) {
		_dialogueFont = &_floppyDialogueFont;
		_sentenceFont = &_floppySentenceFont;
	} else {
		_dialogueFont = &_font;
		_sentenceFont = &_font;
	}
	memset(_floppySentenceColors, 0, sizeof(_floppySentenceColors));

	_currentPart = 900;
	_previousPart = 900;
	_partBeforeMaze = 0;
	_part79ReturnPart = 0;
	_fastMode = 1;
	_optionsMenuState = 0;
	_optionsSpeakerReady = false;
	_quitRequested = false;
	_inventoryScrollPending = 0;
	_inventoryScrollRow = _inventoryScrollEnd = _inventoryScrollStep = 0;
	memset(&_roomWalkBounds, 0, sizeof(_roomWalkBounds));
	memset(_roomDataOffsets, 0, sizeof(_roomDataOffsets));
	_roomActionsId = 0;
	_animDataId = 0;
	_musicDataId = 0;
	_musicLoads = 0;
	_musicTicks = 0;
	memset(_currentPalette, 0, sizeof(_currentPalette));
	memset(_paletteBuffer, 0, sizeof(_paletteBuffer));
	memset(_roomScaleColumns, 0, sizeof(_roomScaleColumns));
	memset(_roomScaleRows, 0, sizeof(_roomScaleRows));
	memset(_roomObjectNames, 0, sizeof(_roomObjectNames));
	_dialogueGapStep = 0;
	_part7EntranceSeen = false;
	// Comes last because it relies on the surfaces above: _voskFramesTail points into the first of
	// the frame buffers.
	restart();
}

VoskEngine::~VoskEngine() {
	// The player goes before the data, the same order in which restart() stops the music and then
	// clears it.
	_midiPlayer.reset();
	_musicData.clear();
	// Another engine may have registered itself meanwhile, and its pointer must stay.
	if (g_engine == this)
		g_engine = nullptr;
}

// Puts the game back to its beginning. It also empties the resource and sound tables and all names
// and texts, so whoever calls it must load these again, as startUp() does. Buffers, fonts, version
// and files are left alone.
void VoskEngine::restart() {
	_screenOffsetY = 0;
	_gameLoaded = false;
	_resumeDialogueId = 0;
	_dialogueResumed = 0;
	_walkPendingAfterLoad = 0;
	_creditsState = 0;
	memset(&_gameState, 0, sizeof(_gameState));

	_mazeRoom = 0;
	_mazeFlag = 0;
	_mazeNode = nullptr;
	memset(&_roomClickFix, 0, sizeof(_roomClickFix));
	_roomClickFix.lowestY = 143;
	_roomActionsRowSizeOverride = 0;
	// 0 counts as a tick that is already due, so the first wait for a tick does not delay.
	_nextTimerTick = 0;

	_musicLastMillis = _system ? _system->getMillis() : 0;
	_musicElapsed = 0;
	_musicTempo = 0x10000;
	_musicGapCounter = 255;
	_musicGapLength = 50;
	_musicSuspended = false;
	if (_midiPlayer)
		_midiPlayer->stopMusic();
	_musicData.clear();
	_musicDataId = 0;

	_fastMode = 1;
	_textColumn = 0;
	memset(_walkData, 0, sizeof(_walkData));
	_walkToObjectFacing = _walkDataLastIndex = _walkDataCurrentIndex = _walkCurrentFrame = 0;
	_walkCurrentPosX = _walkCurrentPosY = _walkDestPosX = _walkDestPosY = 0;

	memset(&_pendingAction, 0, sizeof(_pendingAction));
	_pendingAction.verb = 1;
	_actionCode = 0;
	_actionWalkMode = 0;
	_verbPickActive = false;
	_hoverVerb = -1;
	_keyboardCursorStep = 1;
	_verbPickMouseX = _verbPickMouseY = 0;
	memset(&_input, 0, sizeof(_input));

	for (DialogueText &t : _dialogueTextsTable)
		t = DialogueText();
	_dialogueTextsBuildCount = _dialoguePlaybackStart = _dialoguePlaybackCount = 0;
	_dialogueLineDuration = _dialogueLineElapsed = 0;
	_dialogueDirtyRectOffset = _dialogueDirtyRectSize = 0;
	_dialogueGapStep = 0;
	memset(_dialogueQuestions, 0, sizeof(_dialogueQuestions));
	memset(_dialogueReplies, 0, sizeof(_dialogueReplies));
	memset(_dialogueQuestionSpeech, 0, sizeof(_dialogueQuestionSpeech));
	memset(_dialogueReplySpeech, 0, sizeof(_dialogueReplySpeech));
	memset(_dialogueInfo, 0, sizeof(_dialogueInfo));
	_dialogueSelected = 0;
	_dialogueEnded = false;
	memset(_objectsState, 0, sizeof(_objectsState));
	_part7EntranceSeen = false;

	memcpy(_inventoryImages, INVENTORY_IMG_INIT, sizeof(_inventoryImages));
	memset(_inventoryInfo, 0, sizeof(_inventoryInfo));
	memset(_verbPrepositions, 0, sizeof(_verbPrepositions));
	memset(_roomObjectNames, 0, sizeof(_roomObjectNames));
	memset(_globalObjectNames, 0, sizeof(_globalObjectNames));
	memset(_globalDialogueTexts, 0, sizeof(_globalDialogueTexts));
	memset(_verbsName, 0, sizeof(_verbsName));

	// Points 10500 bytes into the first frame buffer; it has no memory of its own.
	_voskFramesTail = _voskFrames[0] + 10500;
	memset(_roomObjectAreasTable, 0, sizeof(_roomObjectAreasTable));
	memset(_roomActionsTable, 0, sizeof(_roomActionsTable));
	_executeActionSlots[0] = _executeActionSlots[1] = nullptr;
	_musicBeforeInterlude = 0;

	_inventoryScrollPending = 0;
	_cursorVisible = true;
	_mouseCursorFrame = 0;
	_cursorWanted = true;
	_updateDialogue = nullptr;
	// animateVoskTalking() and the choice list use 240 and 241 as plain numbers, so a change here
	// must be made there too.
	_dialogueTextColors[0] = 240;
	_dialogueTextColors[1] = 241;
	_updateRoomBackground = nullptr;

	_resourceTable.clear();
	_soundTable.clear();
	_progressCounter = 0;
	_gameTicks = 0;

	// Game parts 33 to 68.
	_part34OldLadyIdleFrame = 1;
	_part68ChoiceCounter = 1;
	_part68LastChoiceCode = 0;
	_part68KazimVisible = false;
	_ambientAnimState = 0;

	// Game parts 14 and 16.
	_mosaicHoverKind = 0;
	_mosaicHoverKindShown = 255;
	_part16TalkFrameSet = 0;
}

bool VoskEngine::hasFeature(EngineFeature f) const {
	return f == kSupportsReturnToLauncher || f == kSupportsLoadingDuringRuntime || f == kSupportsSavingDuringRuntime;
}

Common::Error VoskEngine::run() {
	startUp();
	partMain();

	_dataFile.close();
	_tableFile.close();
	_soundFile.close();
	return Common::kNoError;
}

void VoskEngine::startUp() {
	initGraphics(kScreenWidth, kScreenHeight);
	_screen.reset(new Graphics::Screen());
	// Its first update hands the whole surface over: from then on it holds what the host shows,
	// which the screen's flush relies on.
	_screen->addDirtyRect(Common::Rect(_screen->w, _screen->h));
	setDebugger(new Console());
	_mixer->setVolumeForSoundType(Audio::Mixer::kSFXSoundType, ConfMan.getInt("sfx_volume"));

	// Must come before the tables and texts are read, or it would wipe them again.
	restart();
	setupDefaultPalette();

	if (!_dataFile.open(Common::Path(_dataFileName, '/')))
		error("Unable to open '%s'", _dataFileName.c_str());
	if (!_soundFile.open(Common::Path(_soundFileName, '/')))
		error("Unable to open '%s'", _soundFileName.c_str());
	readTableFile();
	// Without this feature _midiPlayer stays null, which restart() tests before it stops the
	// music.
	if (_gameFeatures & kFeatureAdLib)
		_midiPlayer.reset(new MidiPlayer(_mixer, createMusicChip()));

	loadMainTexts();
	loadVoskFrames();
	loadInventoryResources();

	// restart() zeroed the whole game state, so the talk defaults are set after it, and before the
	// sound settings are taken over.
	_gameState.talkMode = 1;
	_gameState.talkSpeed = 3;
	syncSoundSettings();

	// Any value outside -1 to 2 means that no pause between lines is due.
	_dialogueGapStep = 5;
	_quitRequested = false;

	// A save named at start that does not load is told, and the game begins as without it.
	loadGameStateAtStart();
}

// --- Timer ---

int VoskEngine::ticksSince(uint32 start) const {
	// The unsigned difference stays right when the millisecond counter wraps, and the 64-bit type
	// leaves room for the product: one second gives 291 ticks, or 1164 in fast mode.
	const int64 elapsed = (int64)(getUnpausedMillis() - start);
	return (int)(elapsed * _fastMode * 291 / 1000);
}

uint32 VoskEngine::gameMillis() {
	return (uint32)_gameClock.count(getUnpausedMillis());
}

// Empties the event queue into _input, whose flags stay set until the code that acts on them
// clears them. It does not run game logic itself, apart from opening the main menu and ending the
// dialogue on a quit.
void VoskEngine::pumpEvents() {
	Common::EventManager *events = _system->getEventManager();
	// A quit event, or a quit the host asks of the engine, ends the game.
	auto quit = [this]() {
		// Escape and part 255 are set along with the quit flag, so loops that watch just one of
		// them end as well. Cancelling the dialogue takes its text off the screen and stops the
		// speech.
		_input.escape = 1;
		_currentPart = 255;
		_quitRequested = true;
		cancelDialogue();
	};
	Common::Event event;
	while (!_quitRequested && events->pollEvent(event)) {
		switch (event.type) {
		case Common::EVENT_MOUSEMOVE:
			// While a verb is being picked the pointer stays put and only the direction of its
			// movement counts: left is up, right is down.
			if (_verbPickActive) {
				if (event.mouse.x < _verbPickMouseX)
					_input.verbPickUp = 1;
				else if (event.mouse.x > _verbPickMouseX)
					_input.verbPickDown = 1;
				// The pointer is held at the pick point; the move a warp reports itself is not
				// warped again (it would follow this one in the same poll, without end).
				if (event.mouse.x != _verbPickMouseX || event.mouse.y != _verbPickMouseY)
					_system->warpMouse(_verbPickMouseX, _verbPickMouseY);
			} else {
				_input.mouseX = event.mouse.x;
				_input.mouseY = event.mouse.y;
			}
			break;
		case Common::EVENT_LBUTTONDOWN:
			debugC(9, kDebugVosk, "waitForTimer() left button at %d,%d running %d", event.mouse.x, event.mouse.y,
			       _gameState.dialogueRunning);
			_input.mouseX = event.mouse.x;
			_input.mouseY = event.mouse.y;
			// A click during a line only skips it. leftClick is cleared too, so that the same
			// click is not taken as an action once the line is gone.
			if (_gameState.dialogueRunning) {
				_input.leftClick = 0;
				_input.skipLine = 1;
			} else {
				_input.leftClick = 1;
			}
			break;
		case Common::EVENT_RBUTTONDOWN:
			debugC(9, kDebugVosk, "waitForTimer() right button at %d,%d running %d", event.mouse.x, event.mouse.y,
			       _gameState.dialogueRunning);
			if (_gameState.dialogueRunning) {
				_input.skipLine = 1;
			} else {
				_input.mouseX = event.mouse.x;
				_input.mouseY = event.mouse.y;
				// Clearing the release together with the press lets rightUp tell whether this
				// press has ended.
				_input.rightUp = 0;
				_input.rightDown = 1;
			}
			break;
		case Common::EVENT_RBUTTONUP:
			_input.rightUp = 1;
			break;
		case Common::EVENT_QUIT:
		case Common::EVENT_RETURN_TO_LAUNCHER:
			quit();
			break;
		case Common::EVENT_KEYDOWN:
			openMainMenuOnKey(event);
			break;
		case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
			if (_gameVersion == 3 && isCursorKey(event.customType)) {
				moveCursorWithKeyboard(event.customType);
				break;
			}
			switch (event.customType) {
			case kVoskActionFastMode:
				// Fast mode is four times the speed: 27 / 4 makes 6 ms per tick.
				_fastMode = _fastMode == 1 ? 4 : 1;
				debugC(1, kDebugVosk, "fast mode %d (%d ms per tick)", _fastMode, kTickMillis / _fastMode);
				break;
			case kVoskActionEscape:
				_input.escape = 1;
				break;
			case kVoskActionConfirm:
				_input.confirmHeld = 1;
				// Version 3 uses the key as a left click. Key repeats are left out, so holding it
				// down gives one click.
				if (_gameVersion == 3 && !_gameState.dialogueRunning && !event.kbdRepeat)
					_input.leftClick = 1;
				break;
			case kVoskActionOptions:
				_input.options = 1;
				break;
			case kVoskActionPause:
				_input.pause = 1;
				break;
			case kVoskActionKeyRightClick:
				if (_gameVersion == 3 && !_gameState.dialogueRunning && !event.kbdRepeat) {
					_input.rightDown = 1;
					_input.rightUp = 0;
				}
				break;
			default:
				break;
			}
			break;
		case Common::EVENT_CUSTOM_ENGINE_ACTION_END:
			// Letting go of a cursor key puts the step back to 1, so the next press starts slowly
			// again.
			if (_gameVersion == 3 && isCursorKey(event.customType))
				_keyboardCursorStep = 1;
			if (event.customType == kVoskActionConfirm)
				_input.confirmHeld = 0;
			break;
		default:
			break;
		}
	}
	if (!_quitRequested && shouldQuit())
		quit();
}

// Waits until deadline if that is not 0, else until the next tick for units -1, else for that many
// units of 291 a second: 291 units are one second, or a quarter of it in fast mode. Music and
// events are handled at least once even when the time has already passed.
void VoskEngine::waitForTimer(int units, bool updateScreen, uint32 deadline) {
	if (updateScreen && !_quitRequested) {
		flushScreenToBackend();
		_screen->update();
	}
	uint32 end;
	if (deadline != 0)
		end = deadline;
	else if (units == -1) {
		// The next tick is at most a tick away: one never set, or set before the clock jumped
		// (the machine up for 24.9 days puts 0 half the clock's range ahead), is now.
		const uint32 now = gameMillis();
		// The next tick is 27 ms after the last wait ended. If that wait ended at 1000, a call at
		// 1010 waits 17 ms and one at 1040 does not wait.
		end = (int32)(_nextTimerTick - now) > kTickMillis ? now : _nextTimerTick;
	} else
		end = gameMillis() + (uint32)units * 1000 / 291 / _fastMode;

	_timerWaits++;
	Common::EventManager *events = _system->getEventManager();
	while (true) {
		updateMusic();
		pumpEvents();
		if (_quitRequested)
			break;
		// The button is also read directly, so the verb pick ends even when no release event was
		// seen.
		if (_verbPickActive && !(events->getButtonState() & Common::MOUSE_BUTTON_RIGHT_BIT))
			_input.rightUp = 1;
		const uint32 now = gameMillis();
		if (!Common::timeAfter(end, now))
			break;
		// Sleeping in slices of 10 ms, or 2 in fast mode, keeps music and input going during long
		// waits; the last slice is cut so as not to overshoot the end.
		const uint32 slice = MAX<uint32>(1, 10 / _fastMode);
		_system->delayMillis(MIN<uint32>(slice, end - now));
	}
	// Counted from now and not from the planned end, so a slow frame moves the later ones back
	// instead of making them rush to catch up.
	_nextTimerTick = gameMillis() + kTickMillis / _fastMode;

	if (units == -1) {
		// Goes up to the next multiple of 8. Between waits the counter thus runs through 0, 8 and
		// so on to 56, which the masks in compareGameTick() depend on.
		_gameTicks += 8 - (_gameTicks % 8);
		// Every fourth tick shows the next of the four cursor frames. This stands before the wrap
		// so that 64 counts too.
		if (_gameTicks % 32 == 0 && !_quitRequested) {
			setCursor(_mouseCursorFrame);
			_mouseCursorFrame = (_mouseCursorFrame + 1) % 4;
		}
		if (_gameTicks == 64)
			_gameTicks = 0;
	}
}

// --- Cursor ---

void VoskEngine::setCursor(int frame) {
	uint8 cursor[11 * 11];
	memset(cursor, 0, sizeof(cursor));
	for (int i = 0; i < 24; i++) {
		// The first 24 values are the columns and the next 24 the rows, both relative to the
		// centre. Point 0 is column 0, row -5, which lands on byte 5, the middle of the top line.
		// Bytes left at 0 are the transparent key.
		if (kMouseCursorMask[frame & 3][i])
			cursor[(5 + kMouseCursorData[24 + i]) * 11 + 5 + kMouseCursorData[i]] = 255;
	}
	CursorMan.replaceCursor(cursor, 11, 11, 5, 5, 0);
}

void VoskEngine::showCursor() {
	_cursorVisible = true;
	debugC(9, kDebugVosk, "showCursor()");
	CursorMan.showMouse(true);
}

void VoskEngine::hideCursor() {
	_cursorVisible = false;
	debugC(9, kDebugVosk, "hideCursor()");
	CursorMan.showMouse(false);
}

// --- The room's frame loop ---

bool VoskEngine::compareGameTick(int phase, int period) const {
	// The phase is rounded down to a multiple of 8, as the counter is one. Phase 19 with period 32
	// becomes 16 and holds at ticks 16 and 48; phase 4 with period 8 holds on every tick.
	return (_gameTicks + (phase & ~7)) % period == 0;
}

bool VoskEngine::compareGameTick(int phase) const {
	// Holds on one tick of the 64, so phase 1 means tick 0, once in eight waits.
	return _gameTicks == (phase & ~7);
}

void VoskEngine::enterPartLoop() {
	_outsideRoomLoop = false;
	if (!_gameState.dialogueRunning)
		showCursor();
	// The hero goes on walking only when a save made during a walk was just restored; entered any
	// other way, the room starts with him standing.
	_gameState.heroWalking = _walkPendingAfterLoad != 0;
	_walkPendingAfterLoad = 0;
	// The two lines are only started here; handleRoomDialogue() plays them while the room runs.
	if (_gameVersion == 1 && _progressCounter > 9) {
		ADD_DIALOGUE_TEXT(104, 2, 0);
		ADD_DIALOGUE_TEXT(106, 2, 0);
		SET_DIALOGUE_TEXT(1, 2);
		startVoskDialogue();
	}
}

void VoskEngine::runPartLoop() {
	// After a load there is no wait, so the caller can rebuild the room before the old picture is
	// shown again.
	if (runPartLoopSteps())
		waitForTimer(-1, true);
}

// Returns false when the input led to a load: the remaining steps would then work with the loaded
// state on the old room's picture. The walk runs on every second tick, the dialogue on every
// fourth, the inventory on each and the idle animation on every eighth.
bool VoskEngine::runPartLoopSteps() {
	handleRoomInput();
	if (_gameLoaded)
		return false;
	if (compareGameTick(1, 16))
		handleRoomVoskWalk();
	if (compareGameTick(19, 32))
		handleRoomDialogue();
	if (compareGameTick(4, 8))
		handleRoomInventoryScroll();
	if (compareGameTick(1))
		handleVoskIdleAnimation();
	if (_updateRoomBackground)
		(this->*_updateRoomBackground)();
	return true;
}

// Drops what belongs to the room being left, above all the pointer to its background routine,
// which the next room's loop would otherwise call.
void VoskEngine::leavePartLoop() {
	_outsideRoomLoop = true;
	_resumeDialogueId = 0;
	_roomClickFix.enabled = false;
	_roomActionsRowSizeOverride = 0;
	hideCursor();
	_executeActionSlots[1] = nullptr;
	_updateRoomBackground = nullptr;
}

// Returns false and only clears the pending walk when no game was loaded. Otherwise it draws from
// back to front: room picture, hero, then the panels below.
bool VoskEngine::restoreRoomAfterLoad(bool redrawHero, bool fade) {
	_walkPendingAfterLoad = 0;
	if (!_gameLoaded)
		return false;
	// Handed on to enterPartLoop(), which sets heroWalking from it.
	_walkPendingAfterLoad = _gameState.heroWalking ? 1 : 0;
	copyLayerToScreen(_roomImageSurface);
	if (redrawHero) {
		// A walk saved after its last step was drawn, before the tick that ends it and runs its
		// action, stands one past the path: the record there belongs to no path (or to an
		// earlier, longer one), and the hero stands on the path's last record.
		const uint8 next = _walkDataCurrentIndex;
		// A standing hero is on the last record of his path, one before _walkDataLastIndex. The
		// index is moved just for drawing and then set back below, so that the walk goes on from
		// where it was saved.
		if (!_gameState.heroWalking)
			_walkDataCurrentIndex = _walkDataLastIndex - 1;
		else if (_walkDataCurrentIndex > _walkDataLastIndex)
			_walkDataCurrentIndex = _walkDataLastIndex;
		if (_walkDataCurrentIndex < kWalkDataCount) {
			const WalkData &r = _walkData[_walkDataCurrentIndex];
			moveVosk(r.facing, r.frame);
		}
		_walkDataCurrentIndex = _gameState.heroWalking ? next : _walkDataLastIndex;
	}
	fillScreenRows(kRoomHeight, kScreenHeight - kRoomHeight, 0);
	// During a conversation the rows below the room belong to the choices, so the panels are left
	// out until handleDialogue() draws them at its end.
	if (!_gameState.activeDialogue) {
		setInventoryPanelColors();
		setVerbPanelColors();
		drawVerbsPanel();
		redrawVerb(_pendingAction.verb, true);
		drawInventory(_inventoryInfo[72], 0);
	}
	if (!_gameState.dialogueRunning)
		showCursor();
	// Read before the room code runs again; takeResumeDialogue() compares it with the conversation
	// each place would start.
	_resumeDialogueId = _gameState.activeDialogue;
	_gameLoaded = false;
	if (fade)
		fadeIn(768);
	return true;
}

// True once for the conversation that was open in the save. It sets _dialogueResumed, which makes
// handleDialogue() keep the saved group of choices. An id of 0 never matches.
bool VoskEngine::takeResumeDialogue(uint8 id) {
	if (_resumeDialogueId != 0 && _resumeDialogueId == id) {
		_resumeDialogueId = 0;
		_dialogueResumed = 1;
		return true;
	}
	return false;
}

void VoskEngine::finishResumedDialogue() {
	if (!_gameState.dialogueRunning)
		showCursor();
	clearAction(true);
}

// Called once per 64 ticks. The idle frame appears at random and is taken back on the next call,
// so it stays for eight waits, about 216 ms at normal speed.
void VoskEngine::handleVoskIdleAnimation() {
	if (_gameState.heroWalking || _gameState.dialogueRunning) {
		_gameState.idleAnimShown = false;
		return;
	}
	if (_gameState.idleAnimShown) {
		updateVoskIdleAnimation(false);
		_gameState.idleAnimShown = false;
	} else if (getRandomNumber(9) == 0) {
		updateVoskIdleAnimation(true);
		_gameState.idleAnimShown = true;
	}
}

void VoskEngine::updateVoskIdleAnimation(bool idleFrame) {
	if (_walkDataLastIndex == 0 || _walkDataLastIndex > kWalkDataCount)
		return;
	const WalkData &r = _walkData[_walkDataLastIndex - 1];
	// The pixel offsets below fit only the hero at scale 50; at other sizes nothing is drawn.
	if (r.scale != 50 || _gameState.dialogueRunning)
		return;
	const int x0 = r.x - walkWidth(r.scale) / 2;
	// The offsets count from his left edge, which must therefore lie inside the picture.
	if (x0 <= 0)
		return;
	const int base = (r.y - r.scaledHeight + 1) * kScreenWidth + x0;
	const uint8 color = idleFrame ? 195 : 196;
	// Offsets from the hero's top left corner on a screen 320 wide: 1298 is 4 * 320 + 18, so row
	// 4, column 18. The other ones lie in the same row at columns 13, 16 and 11. Facing 1 has no
	// such pixels.
	static const int kFacing2[] = { 1298 };
	static const int kFacing3[] = { 1293, 1296 };
	static const int kFacing4[] = { 1291 };
	const int *pixels = nullptr;
	int count = 0;
	if (r.facing == 2) {
		pixels = kFacing2;
		count = 1;
	} else if (r.facing == 3) {
		pixels = kFacing3;
		count = 2;
	} else if (r.facing == 4) {
		pixels = kFacing4;
		count = 1;
	}
	for (int i = 0; i < count; i++) {
		const int o = base + pixels[i];
		if (o < 0 || o >= kRoomSize)
			continue;
		const RoomAreaRecord &area = _roomObjectAreasTable[_roomMask[o]];
		// Here something in the room stands before the hero, so the pixel must stay as it is.
		if (r.y <= area.frontY)
			continue;
		uint8 c = color;
		if (r.y <= area.lightY && _gameState.enableLight == 1)
			c -= area.shade;
		_screenVGA[o] = c;
	}
}

void VoskEngine::handlePause() {
	if (_gameVersion == 4 || _gameVersion == 5)
		return;
	const char *text = getString(411);
	drawActionSentence(text ? text : "", 251);
	// Clears the press that began the pause, so that the loop waits for a new one.
	_input.pause = 0;
	// A game loaded from the host's menu meanwhile ends the pause: the loaded game goes on.
	while (!_quitRequested && !_input.pause && !_gameLoaded)
		waitForTimer(-1, true);
	// Drops clicks and keys that came in during the pause, or they would act as soon as the game
	// goes on. After a load the input is left as it is.
	if (!_quitRequested && !_gameLoaded)
		memset(&_input, 0, sizeof(_input));
}

bool VoskEngine::isCursorKey(int action) const {
	// Relies on the eight cursor actions being numbered in one run, in the order of kDirections in
	// moveCursorWithKeyboard().
	return action >= kVoskActionUp && action <= kVoskActionDownRight;
}

// Returns true when the key was used up. A repeated key, or one pressed while a dialog is open, is
// used up too but opens nothing.
bool VoskEngine::openMainMenuOnKey(const Common::Event &event) {
	if (event.type != Common::EVENT_KEYDOWN || event.kbd.keycode != Common::KEYCODE_F5 || event.kbd.flags != 0)
		return false;
	// With the key map off (the save page's name entry) F5 is a plain key, as Ctrl+F5 is.
	Common::Keymapper *keymapper = _eventMan ? _eventMan->getKeymapper() : nullptr;
	if (!keymapper || !keymapper->isEnabled())
		return false;
	if (!event.kbdRepeat && !g_gui.isActive())
		openMainMenuDialog();
	return true;
}

void VoskEngine::setKeymapperEnabled(bool enabled) {
	Common::Keymapper *keymapper = _eventMan ? _eventMan->getKeymapper() : nullptr;
	if (keymapper)
		keymapper->setEnabled(enabled);
	// While the key map was off the release of the confirm key did not arrive as an action, so the
	// key could seem to be held for ever.
	if (enabled)
		_input.confirmHeld = 0;
}

bool VoskEngine::moveCursorWithKeyboard(int action) {
	static const int8 kDirections[8][2] = { { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 }, { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
	if (!isCursorKey(action))
		return false;
	const int8 *d = kDirections[action - kVoskActionUp];
	// The step grows by one with each call until the key is released: from column 160 the pointer
	// goes right to 161, 163 and 166. The result is clipped to the 320 by 200 screen.
	const int step = _keyboardCursorStep++;
	_input.mouseX = (int16)CLIP(_input.mouseX + d[0] * step, 0, 319);
	_input.mouseY = (int16)CLIP(_input.mouseY + d[1] * step, 0, 199);
	// Moves the host's pointer along, so that the next mouse event starts from the same place.
	_system->warpMouse(_input.mouseX, _input.mouseY);
	return true;
}

} // End of namespace Vosk
