#include "nibra/nibra.h"
#include "nibra/sound_stream.h"

#include "common/config-manager.h"
#include "common/debug-channels.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "gui/dialogs.h"
#include "gui/message.h"

#ifdef TAVRINO_HAVE_IMGUI
#include <imgui.h>
#endif

namespace Nibra {

NibraEngine *g_engine = nullptr;
ImGuiState *_state = nullptr;

namespace {

// Owns the tool windows' state between the host's init and cleanup calls.
Common::ScopedPtr<ImGuiState> s_imGuiState;

} // End of anonymous namespace

NibraEngine::NibraEngine(OSystem *system, const NibraGameDescription *description)
	: Engine(system), _gameDescription(description), _engineVersion(description->engineVersion),
	  _randomSource("Nibra") {
	const Common::String id = getGameId();
	if (id == "gulvern") {
		_screenWidth = 640;
		_screenHeight = 480;
		_gulvernMode = 1;
		_hasBackgroundBuffer = 1;
		_soundQueueCapacity = 4;
		_mergeThreshold = 64;
	} else if (id == "quillet") {
		_mergeThreshold = 64;
	} else {
		_mergeThreshold = _engineVersion >= 2 ? 256 : 0;
	}
	_blockSound = _gulvernMode || _engineVersion == 3;
	_soundStreamer.reset(new SoundStreamer(this));
	_soundStreamer->setBlockMode(_blockSound, _engineVersion == 3);
	g_engine = this;
}

NibraEngine::~NibraEngine() {
	gameShutdown();
	// A scene loaded outside the scene loop (by a tool or a test) is released too.
	assetsUnload();
	// The mixer may still play the buffers this engine owns.
	waveOutReset();
	g_engine = nullptr;
}

Common::Error NibraEngine::run() {
	tellStartSlot();
	return gameInit();
}

void NibraEngine::tellStartSlot() {
	bool bad = false;
	if (startSaveSlot(&bad) < 0 && !bad)
		return;
	GUIErrorMessage(Common::U32String("This game has no saved games: the save slot \"" + ConfMan.get("save_slot") +
	                                  "\" to start from cannot be loaded, and the game starts anew."));
}

bool NibraEngine::hasFeature(EngineFeature f) const {
	return f == kSupportsReturnToLauncher;
}

bool NibraEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	if (msg)
		*msg = _("This game has no saved games to load");
	return false;
}

void NibraEngine::pauseEngineIntern(bool pause) {
	Engine::pauseEngineIntern(pause);
	if (_midiDriver)
		_midiDriver->setPaused(pause);
	// The emulated timer counts the host clock from the end of the pause.
	if (!pause && _timerReady)
		_timerLastMillis = g_system->getMillis();
}

bool NibraEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	if (msg)
		*msg = _("This game cannot be saved");
	return false;
}

Common::String NibraEngine::getGameId() const {
	return _gameDescription->desc.gameId;
}

#ifdef TAVRINO_HAVE_IMGUI
namespace {

// The host builds tool-window frames only while one of the windows may be up. It asks every
// frame: the setting is looked up again only after the configuration changed.
bool toolWindowsShown() {
	static Common::CachedBoolSetting keyboardSetting("use_imgui_keyboard");
	return DebugMan.isDebugChannelEnabled(kDebugImGui, true) || keyboardSetting.get();
}

} // End of anonymous namespace
#endif

Common::Error NibraEngine::gameInit() {
	if (_initialised)
		return Common::kNoError;
	gameConfigInit();
	if (!iniReadGameConfig())
		return missingGameData();
	showPeripheralWarning();
	if (shouldQuit())
		return Common::kNoError;

#ifdef TAVRINO_HAVE_IMGUI
	OSystem::ImGuiCallbacks callbacks;
	callbacks.init = onImGuiInit;
	callbacks.render = onImGuiRender;
	callbacks.cleanup = onImGuiCleanup;
	callbacks.shown = toolWindowsShown;
	_system->setImGuiCallbacks(callbacks);
#else
	// A build without tool windows plays the toy keyboard through the keymapper alone.
	if (ConfMan.getBool("use_imgui_keyboard"))
		warning("This build has no tool windows: the on-screen toy keyboard is not shown; play its keys through "
		        "the keymapper");
#endif

	timerInit();
	_initialised = 1;

	_nextProgram = _languageIndex;
	uint16 rememberedLanguage = 2;

	if (_multiLanguage && (ConfMan.getBool("force_language_setup") || !ConfMan.getBool("nibra_language_chosen"))) {
		if (!iniSelectGameDataPath(kProgramLanguageSetup))
			return gameEnd(missingGameData());
		// A title may come without its setup scene, and one that cannot be loaded is passed over
		// (its refusal was told): the choice then stays as it is.
		const uint16 r = sceneIsThere() ? sceneRun(_nextProgram, true, false) : 0;
		tellScenePassedOver("language setup");
		if (r != 0) {
			_nextProgram = r;
			rememberedLanguage = r;
			iniWriteLanguageSelection(r);
		}
		ConfMan.setBool("nibra_language_chosen", true);
		GUI::writeSettingsOrTellOnce();
	}

	if (!_introPath.empty() && !ConfMan.getBool("skip_intro") && iniSelectGameDataPath(kProgramIntro) && sceneIsThere()) {
		// An intro that cannot be loaded is passed over like a missing one (its refusal was told).
		sceneRun(_nextProgram, false, true);
		tellScenePassedOver("intro");
		if (shouldQuit())
			return gameEnd(Common::kNoError);
	}

	while (_nextProgram != 0 && !shouldQuit()) {
		if (!iniSelectGameDataPath(_nextProgram))
			return gameEnd(missingGameData());
		if (_nextProgram == kProgramLanguageSetup) {
			_nextProgram = sceneRun(rememberedLanguage, _multiLanguage, false);
		} else {
			rememberedLanguage = _nextProgram;
			_nextProgram = sceneRun(_nextProgram, _multiLanguage, false);
		}
		if (_sceneError.getCode() != Common::kNoError)
			return gameEnd(_sceneError);
		if (_nextProgram != 0 && _nextProgram != kProgramLanguageSetup)
			iniWriteLanguageSelection(_nextProgram);
	}

	return gameEnd(Common::kNoError);
}

void NibraEngine::tellScenePassedOver(const char *scene) {
	if (_sceneError.getCode() == Common::kNoError)
		return;
	GUIErrorMessage(Common::U32String(Common::String::format("The %s in %s is passed over: %s", scene,
	                                                         _dataDir.toString().c_str(), _sceneError.getExtra().c_str())));
	_sceneError = Common::Error();
}

bool NibraEngine::sceneIsThere() const {
	return pathCanOpen(Common::Path("NIBRA.OBJ"), true);
}

Common::Error NibraEngine::gameEnd(const Common::Error &result) {
	configRunPendingCommand();
	gameShutdown();
	return result;
}

void NibraEngine::gameShutdown() {
	if (_state) {
		_state->closing = true;
#ifdef TAVRINO_HAVE_IMGUI
		// One more screen update lets the windows give up the mouse and the keys. Without them
		// up there is nothing to give up, and no frame more is shown than in a build without
		// them.
		if (toolWindowsShown()) {
			ImGuiIO &io = ImGui::GetIO();
			io.ConfigFlags |= ImGuiConfigFlags_NoMouse;
			ImGui::CaptureMouseFromApp(false);
			ImGui::CaptureKeyboardFromApp(false);
			_system->updateScreen();
			io.ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
		}
#endif
	}
	if (_initialised)
		_system->setImGuiCallbacks(OSystem::ImGuiCallbacks());
	if (_sceneLoaded) {
		lptKeyboardShutdown();
		midiShutdown();
		assetsUnload();
		_sceneLoaded = 0;
	}
	midiPlyrStop();
	if (_timerReady)
		timerShutdown();
	if (_videoReady)
		videoShutdown(false);
	_sceneWorkBuffer.clear();
	_subdirectoryChanged = 0;
	_nextProgram = 0;
	_initialised = 0;
}

uint16 NibraEngine::sceneRun(uint16 programIndex, bool languageSwitch, bool intro) {
	_sceneLoaded = 1;
	_keyboardActive = true;
	hostKeyboardLoadDatMap();
	if (_sceneWorkBuffer.empty())
		_sceneWorkBuffer.resize(sceneWorkBufferSize(), 0);

	_sceneError = Common::Error();
	bool loaded;
	{
		// The reason a scene's files were refused: a main scene that cannot be loaded ends the
		// game with it.
		Common::WarningRecorder refusal;
		loaded = assetsLoad(0x4000, _sceneWorkBuffer.data());
		if (!loaded)
			_sceneError = refusal.explain(Common::Error(Common::kReadingFailed));
	}
	if (!loaded) {
		assetsUnload();
		if (_engineVersion != 3)
			_sceneWorkBuffer.clear();
		if (_videoReady)
			videoShutdown(false);
		_keyboardActive = false;
		_sceneLoaded = 0;
		return 0;
	}
	_scenesRun++;
	gameMainLoop(programIndex);

	uint16 result = 0;
	bool paletteFlag = !intro;
	if (_engineVersion == 3 && _subdirectoryChanged) {
		_subdirectoryChanged = 0;
		result = programIndex;
	} else if (languageSwitch) {
		if (_sceneVariableCount >= 2 && _scriptVariables.size() >= 2)
			result = _scriptVariables[1];
		const int16 next = (int16)result;
		const bool changesLanguage = (next >= 1 && next <= 100 && result != programIndex) || _engineVersion == 3;
		paletteFlag = !intro && !changesLanguage;
	}

	if (_gulvernMode || _engineVersion == 3)
		animFileShutdown();
	midiShutdown();
	assetsUnload();
	inputQueueReset();
	if (_engineVersion != 3)
		_sceneWorkBuffer.clear();
	videoShutdown(paletteFlag);
	_keyboardActive = false;
	_sceneLoaded = 0;
	return result;
}

void NibraEngine::setPendingCommand(byte code, uint16 value, const Common::String &text) {
	_pendingCommand = 1;
	_pendingCommandCode = code;
	_pendingCommandValue = value;
	_pendingCommandText = text;
}

void NibraEngine::configRunPendingCommand() {
	if (_pendingCommand != 1)
		return;
	_pendingCommand = 0;
	warning("configRunPendingCommand reached, this is probably a dev path! Values: command=%u value=%u text=%s",
	        (uint)_pendingCommandCode, (uint)_pendingCommandValue, _pendingCommandText.c_str());
}

void NibraEngine::showPeripheralWarning() {
	if (ConfMan.getBool("shown_peripheral_warning"))
		return;
	GUI::MessageDialog dialog(
		_("WARNING: this game was originally designed to be played using an external Nibra Keyboard toy "
		  "peripheral. This device is emulated via an ImGui window, or via the keymapper. It is advised to "
		  "configure the keymapper before starting the game."),
		_("Understood"), _("Remind me later"));
	if (dialog.runModal() == GUI::kMessageOK) {
		ConfMan.setBool("shown_peripheral_warning", true);
		GUI::writeSettingsOrTellOnce();
	}
}

void onImGuiInit() {
	s_imGuiState.reset(new ImGuiState());
	_state = s_imGuiState.get();
	_state->engine = g_engine;
}

void onImGuiRender() {
	if (!_state || !_state->engine || _state->closing || Engine::shouldQuit())
		return;
#ifdef TAVRINO_HAVE_IMGUI
	ImGuiIO &io = ImGui::GetIO();
	// While a host dialog is up the windows neither draw nor take the mouse.
	if (GUI::GuiManager::instance().isActive()) {
		io.ConfigFlags |= ImGuiConfigFlags_NoMouse | ImGuiConfigFlags_NoMouseCursorChange;
		return;
	}
	io.ConfigFlags &= ~(ImGuiConfigFlags_NoMouse | ImGuiConfigFlags_NoMouseCursorChange);
	const bool channel = DebugMan.isDebugChannelEnabled(kDebugImGui, true);
	if (channel) {
		_state->actorsOpen = true;
		_state->engine->drawActorDebugUi(&_state->actorsOpen);
	} else {
		_state->actorsOpen = false;
	}
	if (ConfMan.getBool("use_imgui_keyboard"))
		drawNibraKeyboardUi(channel);
#endif
}

void onImGuiCleanup() {
#ifdef TAVRINO_HAVE_IMGUI
	cleanupNibraKeyboardUi();
#endif
	_state = nullptr;
	s_imGuiState.reset();
}

} // End of namespace Nibra
