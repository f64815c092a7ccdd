/*
 * Brings the engine from construction to a playable state and down again, and holds the small
 * services that the rest of the engine calls. Control runs through run(): startUp builds the
 * screen, resource manager, opcodes, fonts and menus, mainLoop plays, and shutDown hands loaded
 * resources back to the manager, which the destructor later destroys. That order matters, because
 * shutDown releases slots through _res and skips the work once _res is gone. The remaining methods
 * share members set up here: sound settings from ConfMan, pack names derived from _languageChar,
 * script variables with range checks, and the colour records for on-screen text.
 */
#include "tormvale/tormvale.h"

#include <ctype.h>

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/fs.h"
#include "common/system.h"
#include "engines/util.h"
#include "graphics/cursorman.h"
#include "graphics/pixelformat.h"

#include "tormvale/animation.h"
#include "tormvale/midi_player.h"
#include "tormvale/path.h"
#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/script_opcodes.h"

namespace Tormvale {

// Three bytes per colour, 256 colours, so colour n starts at byte 3 * n: the row marked 16-31
// starts at byte 48. startUp copies the whole table into both the screen and the scene palette, so
// it must stay exactly 768 bytes long.
const byte TormvaleEngine::kStartPalette[768] = {
	0, 0, 0,
	255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0, 0, 255, 0,
	0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255,
	// 16-31
	151, 19, 0, 155, 47, 0, 167, 63, 19, 175, 75, 27, 183, 91, 39, 191, 103, 55, 195, 115, 67, 203, 127, 83,
	211, 143, 95, 219, 155, 111, 223, 171, 131, 231, 187, 147, 239, 199, 167, 247, 215, 187, 255, 231, 207, 255, 243, 223,
	// 32-47
	39, 39, 39, 51, 51, 51, 67, 67, 67, 79, 79, 79, 91, 91, 91, 107, 107, 107, 119, 119, 119, 135, 135, 135,
	147, 147, 147, 163, 163, 163, 175, 175, 175, 191, 191, 191, 203, 203, 203, 219, 219, 219, 231, 231, 231, 247, 247, 247,
	// 48-63
	35, 0, 0, 63, 0, 0, 95, 0, 0, 127, 0, 0, 159, 0, 0, 191, 0, 0, 223, 0, 0, 255, 0, 0,
	47, 43, 31, 67, 63, 43, 87, 83, 55, 107, 99, 67, 127, 119, 79, 147, 135, 91, 167, 155, 107, 187, 175, 119,
	// 64-79
	27, 7, 0, 47, 15, 0, 67, 23, 0, 87, 35, 7, 107, 47, 11, 127, 63, 19, 147, 79, 23, 171, 99, 35,
	183, 119, 47, 199, 139, 63, 211, 163, 83, 227, 187, 103, 239, 203, 127, 247, 219, 147, 255, 239, 167, 255, 243, 219,
	// 80-95
	43, 31, 23, 59, 43, 31, 75, 51, 39, 91, 63, 47, 111, 75, 55, 127, 83, 63, 143, 95, 67, 159, 103, 75,
	171, 115, 87, 183, 131, 103, 199, 147, 123, 211, 163, 143, 227, 183, 163, 239, 203, 183, 255, 223, 207, 255, 235, 227,
	// 96-111
	7, 7, 7, 19, 19, 19, 31, 35, 35, 43, 51, 47, 51, 67, 63, 59, 83, 75, 67, 99, 87, 79, 115, 103,
	95, 131, 119, 111, 151, 135, 123, 167, 151, 143, 183, 167, 159, 203, 183, 175, 219, 203, 195, 235, 219, 215, 255, 239,
	// 112-127
	19, 23, 31, 27, 31, 43, 35, 39, 55, 43, 47, 67, 55, 59, 79, 63, 71, 95, 75, 87, 107, 87, 99, 123,
	103, 111, 135, 119, 131, 155, 139, 151, 175, 159, 171, 195, 179, 195, 215, 199, 215, 235, 215, 231, 247, 231, 243, 255,
	// 128-143
	7, 19, 31, 11, 27, 47, 19, 39, 63, 27, 51, 79, 35, 63, 95, 43, 75, 115, 55, 87, 131, 67, 99, 147,
	79, 115, 163, 91, 127, 179, 107, 143, 199, 131, 167, 215, 159, 191, 227, 191, 215, 239, 215, 231, 247, 235, 243, 255,
	// 144-159
	31, 15, 0, 51, 27, 0, 75, 39, 0, 99, 51, 0, 123, 63, 7, 143, 79, 7, 167, 91, 11, 191, 107, 15,
	215, 123, 19, 219, 147, 39, 223, 171, 63, 231, 191, 87, 235, 211, 111, 243, 227, 139, 247, 243, 163, 255, 255, 195,
	// 160-239 are black
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	// 240-255
	0, 0, 0, 239, 203, 183, 227, 183, 163, 255, 243, 219, 215, 231, 247, 235, 243, 255, 199, 215, 235, 203, 203, 203,
	219, 219, 219, 231, 231, 231, 247, 247, 247, 255, 235, 227, 159, 171, 195, 147, 147, 147, 107, 107, 107, 255, 255, 255
};

// Gives members a defined value before any resource exists; -1 in a slot or index member stands
// for "none". The description is kept as a pointer, so it has to outlive the engine. Much of this
// state is set a second time in startUp, so a changed default usually has to be changed in both
// places.
TormvaleEngine::TormvaleEngine(OSystem *system, const ADGameDescription *gameDescription)
	: Engine(system), _gameDescription(gameDescription) {
	_mouseX = _mouseY = 0;
	_keyCode = 0;
	_keyAscii = 0;
	_mouseButtons = 0;
	_keyReleasePending = false;
	_mouseReleasePending = 0;
	_languageChar = 0;
	_userInputCounter = 0;
	_inputReady = _menuActive = _gameStarted = _quitRequested = false;
	_menuState = 0;
	// The whole table is cleared first, so that a panel without an assignment below is left with a
	// null function instead of a stray pointer.
	for (MenuDrawFunc &f : _menuDrawFuncs)
		f = nullptr;
	_menuDrawFuncs[kMenuPanelMain] = &TormvaleEngine::updateMainMenu;
	_menuDrawFuncs[kMenuPanelOptions] = &TormvaleEngine::updateOptionsMenu;
	_menuDrawFuncs[kMenuPanelDisplay] = &TormvaleEngine::updateDisplaySettingsMenu;
	_menuDrawFuncs[kMenuPanelTextMusic] = &TormvaleEngine::updateTextMusicMenu;
	_menuDrawFuncs[kMenuPanelVolume] = &TormvaleEngine::updateVolumeMenu;
	_mainMenuSelection = _optionsMenuSelection = 0;
	_optionsFromGame = false;
	for (int16 &slot : _menuPanels)
		slot = -1;
	_messageDialogActive = false;
	_messageDialogPanel = kMenuPanelDialog1;
	_messageDialogPanelAnim = nullptr;
	_messageDialogSelection = 0;
	_messageDialogCallback = nullptr;
	_screenTextPanelResource = -1;
	_muxClearScreenAfter = _muxClearScreenBefore = false;
	_mainFont = _menuFont = -1;
	_currMouseCursor = -1;
	_cursorOverride = false;
	_cursorOverrideIndex = -1;
	_updateDirtyRectsFlag = false;
	_speechMuted = _subtitlesOff = false;
	_gameJustLoaded = false;
	_autoSaveRequested = false;
	_autoSavePakSlot = 0;
	_globalTextResource = -1;
	_screensaverInMenu = false;
	_lastInputTicks = 0;
	_lastFrameTicks = 0;
	_frameTicks = _animationFrameTicks = 0;
	_mouseWaitRelease = _keybWaitRelease = false;
	_walkKeyActive = false;
	_walkKeyCode = 0;
	_walkKeyFirstPress = false;
	_currModuleNum = _currSceneNum = _newModuleNum = _newSceneNum = 0;
	// startUp leaves these two alone, so system variables 4 and 5 read -1 until a previous scene
	// has been recorded.
	_prevModuleNum = _prevSceneNum = -1;
	_enterSceneScriptIndex = _enterSceneScriptProgram = _leaveSceneScriptIndex = _leaveSceneScriptProgram = -1;
	_sceneActive = false;
	_pathSystem.reset(new PathSystem());
	_backgroundCleared = false;
	_currScript = nullptr;
	_currScriptProgramIndex = _currScriptIndex = 0;
	_scriptContinueFlag = false;
	_playMuxPending = _endSequence = false;
	_backgroundResourceIndex = -1;
	_backgroundPicture = nullptr;
	_backgroundWidth = _backgroundHeight = 0;
	_backgroundSmall = _backgroundScrollable = false;
	_backgroundDrawX = _backgroundDrawY = _backgroundDrawWidth = _backgroundDrawHeight = 0;
	_cameraX = _cameraY = 0;
	_cameraFollowOffsetX = _cameraFollowOffsetY = 0;
	_cameraFollowActor = -1;
	_cameraFollowJump = _cameraLocked = false;
	_backgroundFlag = 0;
	_scrollingEnabled = true;
	_backgroundObjectsResourceIndex = -1;
	_lipSyncActorIndex = -1;
	_paletteChanged = _scenePaletteSet = _screenPaletteSet = false;
	_fadeTicksPerStep = _fadeLevel = 0;
	_alarmLevel = 10;
	_alarmLevelStep = 15;
	_savedScreenValid = _screenBackedUp = false;
	_mainActorIndex = -1;
	_mainActorSet = false;
	_actorsCleared = false;
	_actorFrameSoundsCount = 0;
	_savedMainActorWalking = false;
	_savedMainActorWalkX = _savedMainActorWalkY = _savedMainActorWalkDirX = _savedMainActorWalkDirY = 0;
	_animationSpeed = 100;
	_zoneCursor = -1;
	_zoneCursorSet = false;
	// -1 in _currZoneIndex means that no zone lies under the pointer; 0 would name the first zone.
	_queuedZoneActionIndex = _fallbackZoneActionValue = _currZoneIndex = -1;
	_zoneActionFlag = false;
	_zoneDescriptionShown = false;
	_panelDrawing.valid = false;
	_dialogActive = false;
	_dialogSelectedKeyword = -1;
	_dialogEnded = false;
	_currDialogIndex = -1;
	for (int16 &row : _dialogKeywordIndices)
		row = -1;
	_dialogKeywordsCount = _dialogMaxKeywordWidth = _dialogKeywordHeight = 0;
	_dialogHoveredRow = -1;
	_dialogMarginX = 8;
	_dialogMarginY = 0;
	_dialogX1 = _dialogY1 = _dialogX2 = _dialogY2 = 0;
	_dialogPanelResourceIndex = -1;
	_inventoryStripEnabled = _inventoryArmed = _inventoryWarpPointer = false;
	_inventoryDrawElement = _inventoryHighlightedItem = _inventoryHighlightedSlot = 0;
	_inventoryRebuildClickBoxes = false;
	_inventoryItemCursor = -1;
	_activeFont = -1;
	_screenTextShowing = _screenTextAutoAdvance = _screenTextHasTalkie = false;
	_inventoryTextMode = 0;
	_inventoryItemsCount = 0;
	_inventoryItemsAnimation = -1;
	_inventorySlotElement = 0;
	_lipSyncAnimationSlot = -1;
	_lipSyncX = _lipSyncY = 0;
	_lipSyncTicks = 0;
	_lipSyncElapsedTicks = 0;
	_lipSyncAnimation = nullptr;
	_keepLipSyncChannelStatus = false;
	_talkieSpeechActive = false;
	_talkieSoundSlot = -1;
	_talkiePlayPending = false;
	_dialogAutoEnd = false;
	_cursorShownItem = -1;
	_cursorAnimKind = _cursorAnimResourceIndex = -1;
	_cursorAnimFrameListIndex = _cursorAnimFrameCount = _cursorAnimFrameIndex = 0;
	_cursorAnimLastTicks = 0;
	_cursorAnimFrameTicks = 0;
	_lipSyncScriptIndex = -1;
	_digitalMusic = false;
	_muxPlaying = _inventoryActive = false;
	// This zeroes element 0 as well. The reset methods called from startUp then put -1 there, so
	// element 0 has its proper starting value only after startUp.
	memset(_globalScriptVars, 0, sizeof(_globalScriptVars));
	memset(_moduleScriptVars, 0, sizeof(_moduleScriptVars));
	memset(_screenPalette, 0, sizeof(_screenPalette));
	memset(_scenePalette, 0, sizeof(_scenePalette));
	memset(_textDisplayColors, 0, sizeof(_textDisplayColors));

	const Common::FSNode gameDir(ConfMan.getPath("path"));
	// The shared video directory can be added here because its name does not depend on the
	// language. The one with a language prefix has to wait until startUp has worked out
	// _languageChar.
	SearchMan.addSubDirectoryMatching(gameDir, "video", 0, 1, false);

	// Missing sound is not fatal: the engine warns and goes on. This is why later uses of _mixer
	// test the pointer first.
	if (!_mixer || !_mixer->isReady())
		warning("Sound initialization failed.");
	if (_mixer) {
		_mixer->setVolumeForSoundType(Audio::Mixer::kSFXSoundType, ConfMan.getInt("sfx_volume"));
		_mixer->setVolumeForSoundType(Audio::Mixer::kMusicSoundType, ConfMan.getInt("music_volume"));
	}
	_rnd.reset(new Common::RandomSource("tormvale"));
	// Digital music is the default: a missing "midi_music" key gives true, and only a key that is
	// present and true switches it off.
	_digitalMusic = !ConfMan.hasKey("midi_music") || !ConfMan.getBool("midi_music");
}

TormvaleEngine::~TormvaleEngine() {
	// Playback is stopped before the MIDI player and the resources are destroyed.
	if (_mixer)
		_mixer->stopAll();
	_midiPlayer.reset();
	_savedScreen.free();
	_backupScreenSurface.free();
	_scriptOpcodes.reset();
	// The manager goes before the loader, since it was constructed with a plain pointer to that
	// loader.
	_res.reset();
	_resLoader.reset();
	_screen.reset();
	_rnd.reset();
}

bool TormvaleEngine::hasFeature(EngineFeature f) const {
	return f == kSupportsReturnToLauncher || f == kSupportsLoadingDuringRuntime ||
	       f == kSupportsSavingDuringRuntime || f == kSupportsSubtitleOptions;
}

// The order of the steps counts: the language letter is needed by the loader, the loader by the
// resource manager, and the manager by the text, panel and other resources loaded further down. On
// return either a saved game is running or the main menu is active.
void TormvaleEngine::startUp() {
	// Without a pixel format this asks for an 8-bit paletted screen, which matches the CLUT8
	// surfaces and the 768-byte palettes used below.
	initGraphics(640, 480);
	const char *firstFile = _gameDescription->filesDescriptions[0].fileName;
	// The edition's letter is the first letter of its first listed file, in upper case: a name
	// beginning with "e_" gives 'E'. A null or empty name also gives 'E'. The cast to byte keeps a
	// character above 127 from reaching toupper as a negative number, which would be undefined.
	_languageChar = (char)toupper(firstFile && firstFile[0] ? (byte)firstFile[0] : 'E');
	_currModuleNum = 2;
	_muxPlaying = false;
	_inventoryActive = false;
	_cameraX = _cameraY = 0;

	_screen.reset(new Screen(_system));
	// A new screen holds nothing drawn earlier, so the remembered panel drawing must not be taken
	// for what is on it.
	_panelDrawing.valid = false;
	_resLoader.reset(new TormvaleResourceLoader(_languageChar));
	const Common::FSNode gameDir(ConfMan.getPath("path"));
	// The directory name takes the letter in lower case, so 'E' looks for "e_video".
	SearchMan.addSubDirectoryMatching(gameDir, Common::String::format("%c_video", tolower((byte)_languageChar)), 0, 1,
	                                  false);
	_res.reset(new ResourceManager(_resLoader.get()));
	_scriptOpcodes.reset(new ScriptOpcodes(this));
	_scriptOpcodes->setupOpcodes();

	// Both buffers have the size and format of the screen. Their flags stay false until a picture
	// has been stored, so that an empty buffer is not taken for a saved one.
	_backupScreenSurface.create(640, 480, Graphics::PixelFormat::createFormatCLUT8());
	_screenBackedUp = false;
	_savedScreen.create(640, 480, Graphics::PixelFormat::createFormatCLUT8());
	_savedScreenValid = false;
	initializeMidi();

	_screen->initPaletteTransTable(65);
	// Both palettes start out equal. They are separate copies, so a later change to one does not
	// reach the other.
	memcpy(_screenPalette, kStartPalette, sizeof(_screenPalette));
	memcpy(_scenePalette, kStartPalette, sizeof(_scenePalette));
	_screenPaletteSet = _scenePaletteSet = true;
	_screen->buildPaletteTransTable(kStartPalette, 0);
	_paletteChanged = true;

	_menuFont = addFont("S_FONT", 0, 2, 2);
	setFontInterletter(_menuFont, 1);
	setFontColors(_menuFont, 255, 255);
	_mainFont = addFont("S_FONT", 1, 96, 255);
	setFontInterletter(_mainFont, 0);
	setFontColors(_mainFont, 134, 140);

	setDefaultTextDisplayColors();
	initInput();
	CursorMan.showMouse(true);
	loadMouseCursors();
	// Comes after initializeMidi, so that a MIDI player created there gets its volume here.
	syncSoundSettings();

	_cursorOverride = false;
	_cursorOverrideIndex = -1;
	_updateDirtyRectsFlag = true;
	_autoSaveRequested = false;
	_menuActive = false;
	_endSequence = false;
	_messageDialogActive = false;
	_gameStarted = false;
	_quitRequested = false;
	_dialogActive = false;
	_screenTextShowing = false;
	_userInputCounter = 0;
	_zoneCursorSet = false;
	_inventoryItemCursor = -1;
	_currMouseCursor = -1;
	_cursorAnimKind = -1;
	_screensaverInMenu = true;
	_cameraFollowActor = -1;
	_backgroundResourceIndex = -1;
	_backgroundPicture = nullptr;
	_backgroundWidth = _backgroundHeight = 0;
	_backgroundFlag = 0;
	_playMuxPending = false;
	_sceneActive = false;
	_alarmLevelStep = 15;
	_alarmLevel = 10;

	clearScriptPrograms();
	resetGlobalScriptVars();
	resetModuleScriptVars();

	_gameJustLoaded = false;
	_inputReady = false;
	_enterSceneScriptIndex = _enterSceneScriptProgram = _leaveSceneScriptIndex = _leaveSceneScriptProgram = -1;
	_lipSyncScriptIndex = -1;
	_lipSyncActorIndex = -1;
	_backgroundObjectsResourceIndex = -1;
	_inventoryStripEnabled = _inventoryArmed = _inventoryWarpPointer = false;
	_cameraFollowJump = false;
	_cameraFollowActor = -1;
	_scrollingEnabled = true;

	_screensaverRunning = false;
	_muxInterrupted = false;
	_screensaverDelay = 6000;
	_animationSpeed = 100;
	// The stored settings are read after the defaults above, which would otherwise overwrite
	// whatever these two calls set.
	loadDisplaySettings();
	loadTextMusicSettings();

	// No scene is current and none is requested. This also ends the use of module 2, which was set
	// at the top of this method and applies only to the steps in between.
	_currModuleNum = _currSceneNum = _newModuleNum = _newSceneNum = -1;

	// A named string is needed because loadTextResource rewrites its argument. With the letter 'E'
	// this name becomes "E_TZQTXT": character 0 takes the language letter and character 2 a 'T'.
	Common::String globalText = "F_GZQTXT";
	_globalTextResource = loadTextResource(globalText, 0);
	_screenTextPanelResource =
	    _res->load<AnimationResource>("S_PANEL", (int16)getMenuPanelData(kMenuPanelScreenText)->slot, 11);
	loadMenuPanels();

	// A saved game named by "save_slot" starts at once; a slot that does not load is told to the
	// player, who is left in the main menu rather than on a screen that takes no input.
	bool loaded = false;
	// This has to stay behind the loading of fonts, cursors and panels. The intro plays only if no
	// slot was named; a slot that fails to load goes to the menu without it.
	if (ConfMan.hasKey("save_slot"))
		loaded = loadGameStateAtStart();
	else
		playIntroVideos();
	// Exactly one of the two flags is true from here on.
	_gameStarted = loaded;
	_menuActive = !loaded;
}

// Gives back what startUp loaded but keeps the objects themselves, which the destructor deletes.
// The two slots are set to -1 after unloading, so a second call does not release them twice.
void TormvaleEngine::shutDown() {
	if (_globalTextResource != -1 && _res)
		_res->unload(_globalTextResource);
	// From here on getGlobalText returns an empty string instead of reading a released slot.
	_globalTextResource = -1;
	if (_screenTextPanelResource != -1 && _res)
		_res->unload(_screenTextPanelResource);
	_screenTextPanelResource = -1;
	if (_res) {
		unloadMouseCursors();
		unloadBackgroundObjects();
		unloadBackground();
		unloadMenuPanels();
		unloadFonts();
	}
}

Common::Error TormvaleEngine::run() {
	startUp();
	resetFrameValues();
	mainLoop();
	shutDown();
	debug(0, "Exit ok");
	return Common::kNoError;
}

// Runs once from startUp and again whenever the settings change, so it must work at any point of
// the game, including in the middle of a spoken line.
void TormvaleEngine::syncSoundSettings() {
	// The base class also sets volumes and mute states for these sound types, so it has to run
	// first; otherwise it would undo the separate "sfx_mute" and "music_mute" choices below.
	Engine::syncSoundSettings();
	const bool muteAll = ConfMan.hasKey("mute") && ConfMan.getBool("mute");
	if (_mixer) {
		_mixer->muteSoundType(Audio::Mixer::kSFXSoundType,
		                      muteAll || (ConfMan.hasKey("sfx_mute") && ConfMan.getBool("sfx_mute")));
		_mixer->muteSoundType(Audio::Mixer::kMusicSoundType,
		                      muteAll || (ConfMan.hasKey("music_mute") && ConfMan.getBool("music_mute")));
	}
	_speechMuted = muteAll || ConfMan.getBool("speech_mute");
	// Muted speech forces subtitles on, so that dialogue never loses both voice and text: with
	// "speech_mute" true and "subtitles" false, _subtitlesOff is still false. The subtitle setting
	// counts only while speech can be heard.
	_subtitlesOff = _speechMuted ? false : !ConfMan.getBool("subtitles");
	// Speech muted while a line is spoken: the rest of it is not heard.
	if (_speechMuted)
		setVoicesMuted(true);
	_dialogAutoEnd = ConfMan.hasKey("dialog_auto_end") && ConfMan.getBool("dialog_auto_end");
	if (_midiPlayer)
		_midiPlayer->syncVolume();
	if (_menuState == kMenuPanelVolume)
		followVolumeSettings();
}

// Changes the caller's string to the name really loaded, so pass a copy if the original is still
// needed. The returned slot is given back with _res->unload, as shutDown does for the global text.
int16 TormvaleEngine::loadTextResource(Common::String &pakName, int16 pakSlot) {
	makeLanguageTextPakName(pakName);
	return _res->load<TextResource>(pakName, pakSlot, 3);
}

// Returns only the first line of the first chunk of the entry; further chunks or lines are not
// reached through this method.
Common::String TormvaleEngine::getGlobalText(const Common::String &key) {
	if (_globalTextResource == -1)
		return Common::String();
	return _res->get<TextResource>(_globalTextResource)->getText(key).getChunkLineString(0, 0);
}

// Overwrites the first character and inserts nothing, so names must carry a placeholder there: for
// 'E', "X_TZONE" becomes "E_TZONE". An empty name stays empty.
void TormvaleEngine::makeLanguageString(Common::String &pakName) const {
	if (!pakName.empty())
		pakName.setChar(_languageChar, 0);
}

void TormvaleEngine::makeLanguageTextPakName(Common::String &pakName) const {
	makeLanguageString(pakName);
	// Index 2 exists only in names of three or more characters; a shorter one gets just the
	// language letter.
	if (pakName.size() > 2)
		pakName.setChar('T', 2);
}

// Scripts keep to their numbers; an outside number reads 0 and writes nothing.
int16 TormvaleEngine::getGlobalScriptVar(int16 number) const {
	return number >= 0 && number < kGlobalScriptVarCount ? _globalScriptVars[number] : 0;
}

void TormvaleEngine::setGlobalScriptVar(int16 number, int16 value) {
	if (number >= 0 && number < kGlobalScriptVarCount)
		_globalScriptVars[number] = value;
}

int16 TormvaleEngine::getModuleScriptVar(int16 number) const {
	return number >= 0 && number < kModuleScriptVarCount ? _moduleScriptVars[number] : 0;
}

void TormvaleEngine::setModuleScriptVar(int16 number, int16 value) {
	if (number >= 0 && number < kModuleScriptVarCount)
		_moduleScriptVars[number] = value;
}

// Variable 0 starts at -1 and the others at 0, so a plain memset cannot replace this loop.
void TormvaleEngine::resetGlobalScriptVars() {
	_globalScriptVars[0] = -1;
	for (int i = 1; i < kGlobalScriptVarCount; i++)
		_globalScriptVars[i] = 0;
}

void TormvaleEngine::resetModuleScriptVars() {
	_moduleScriptVars[0] = -1;
	for (int i = 1; i < kModuleScriptVarCount; i++)
		_moduleScriptVars[i] = 0;
}

// Read-only values that scripts fetch by number. An unknown number gives 0, which a script cannot
// tell from a real 0.
int16 TormvaleEngine::getSysVar(int16 number) const {
	switch (number) {
	case 4:
		return _prevSceneNum;
	case 5:
		return _prevModuleNum;
	case 6:
		return _dialogSelectedKeyword;
	case 7:
		return _currSceneNum;
	case 8:
		return _currModuleNum;
	case 9:
		// Tells a fallback script what it stands in for: item 5 used without an action of its own
		// gives 5, and an action of type 3 gives -3. After an ordinary look action it is -1.
		return _fallbackZoneActionValue;
	default:
		return 0;
	}
}

namespace {

// Which record each text display number addresses, and its default ink and outline colours.
const struct {
	// Index into _textDisplayColors; the row's own position is the display number. Display 1, for
	// instance, uses record 3, the one zone descriptions are drawn with. The six rows name records
	// 0 to 5 once each, so no two displays share colours.
	int16 record;
	byte ink;
	byte outline;
} kTextDisplays[TormvaleEngine::kTextDisplayColorCount] = {
	{ 0, 63, 56 }, { 3, 43, 32 }, { 4, 124, 131 }, { 1, 79, 80 }, { 5, 110, 32 }, { 2, 47, 32 }
};

} // End of anonymous namespace

void TormvaleEngine::setDefaultTextDisplayColors() {
	for (const auto &d : kTextDisplays) {
		_textDisplayColors[d.record].ink = d.ink;
		_textDisplayColors[d.record].outline = d.outline;
	}
}

// The outline comes before the ink here, while the table above lists the ink first; swapped
// arguments would compile unnoticed. The call (1, 32, 43) restores the default of display 1.
// Colours are cut to a byte, so 256 would become 0, and an unknown display number changes nothing.
void TormvaleEngine::setTextDisplayColor(int16 textDisplayNumber, int16 outlineColor, int16 inkColor) {
	if (textDisplayNumber < 0 || textDisplayNumber >= kTextDisplayColorCount)
		return;
	// The number must go through the table: display 4 changes record 5, not record 4, which
	// belongs to display 2.
	FontColorDef &c = _textDisplayColors[kTextDisplays[textDisplayNumber].record];
	c.ink = (byte)inkColor;
	c.outline = (byte)outlineColor;
}

} // End of namespace Tormvale
