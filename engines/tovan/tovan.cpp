#include "tovan/tovan.h"
#include "tovan/debugger/breakpoints.h"
#include "tovan/debugger/debugger.h"

#include "audio/mixer.h"
#include "common/archive.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/util.h"
#include "graphics/cursorman.h"
#include "gui/debugger.h"
#include "gui/dialogs.h"

#include "tovan/amiga_archive.h"
#include "tovan/characters.h"
#include "tovan/music.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/view1.h"

namespace Tovan {

uint32 TovanEngine::currentSceneNumber() const {
	return Scenes::hasInstance() ? Scenes::instance().currentScene : 0;
}

TovanEngine *g_engine = nullptr;

namespace {

const char kRecordingMagic[] = "KJRPTQZR0100";

} // End of anonymous namespace

TovanEngine::TovanEngine(OSystem *system, const ADGameDescription *description)
	: Engine(system), Events(), _gameDescription(description) {
	g_engine = this;
	_scriptExecutor.reset(new Script::ScriptExecutor(this));
	_music.reset(new Music());
	_hotspotOverrides.resize(33, 0xFFFF);
}

TovanEngine::~TovanEngine() {
	if (g_system)
		g_system->setImGuiCallbacks(OSystem::ImGuiCallbacks());
	stopInputRecording();
	clearCurrentSoundData();
	deinitMusic();
	if (_amigaArchive) {
		SearchMan.remove("tovanamiga");
		_amigaArchive.reset();
	}
	_resourceStream.reset();
	_scriptExecutor.reset();
	// The object and scene tables live in this module's own storage, which goes when the
	// plug-in is unloaded: they end with the engine.
	GameObjects::deleteAll();
	GameObjects::destroy();
	Scenes::destroy();
	// So is the debugger's: the next game starts with none of this one's breakpoints, pause,
	// overlays or listings.
	resetScriptDebugger();
#ifdef TAVRINO_HAVE_IMGUI
	resetDebuggerWindows();
#endif
}

// --- Getters ---

bool TovanEngine::isAmiga() const {
	return _gameDescription && _gameDescription->platform == Common::kPlatformAmiga;
}

bool TovanEngine::isDemo() const {
	return _gameDescription && (_gameDescription->flags & ADGF_DEMO) != 0;
}

Common::Platform TovanEngine::getPlatform() const {
	return _gameDescription ? _gameDescription->platform : Common::kPlatformUnknown;
}

uint32 TovanEngine::getFeatures() const {
	return _gameDescription ? _gameDescription->flags : 0;
}

const char *TovanEngine::getGameId() const {
	return _gameDescription ? _gameDescription->gameId : "";
}

int16 TovanEngine::screenHeight() const {
	if (isV2())
		return hasNativeHudAssets() ? (int16)(_hudPanelHeight + _hudMegapicHeight) : 400;
	return enhancementEnabled(256) ? 264 : 200;
}

bool TovanEngine::enhancementEnabled(int cls) const {
	if (cls == 256 && _modernInterfaceAtStart >= 0)
		return _modernInterfaceAtStart != 0;
	const uint32 count = ConfMan.changeCount();
	if (count != _enhancementsCount) {
		_enhancementsCount = count;
		_enhancementAnswerCount = 0;
	}
	for (uint i = 0; i < _enhancementAnswerCount; i++)
		if (_enhancementAnswers[i].cls == cls)
			return _enhancementAnswers[i].enabled;
	const bool enabled = Engine::enhancementEnabled(cls);
	if (_enhancementAnswerCount < ARRAYSIZE(_enhancementAnswers))
		_enhancementAnswers[_enhancementAnswerCount++] = {cls, enabled};
	return enabled;
}

int TovanEngine::dialogLineHeight() const {
	if (isAmiga())
		return _text._planarLineHeight ? _text._planarLineHeight : _text._dialogueFontHeight;
	return _text._dialogueFontHeight + dialogLineGap();
}

bool TovanEngine::hasFeature(EngineFeature f) const {
	return (int)f >= 1 && (int)f <= 4;
}

bool TovanEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	return canSaveOrLoad(msg);
}

// A choice of lines, the game's own panels and the map are not part of a save: one saved while
// they are shown would come back without them (and, for the map, with the pointer of its pages). (A line being said comes back: its script is saved standing
// at the instruction that shows it.)
bool TovanEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	if (!canSaveOrLoad(msg))
		return false;
	const View1 *view = View1::find();
	const char *why = nullptr;
	if (view->_dialogueChoiceShown)
		why = "The game can be saved once the talk is over";
	else if (view->_panelState != View1::kPanelNone)
		why = "The game can be saved once its panel is closed";
	else if (view->_mapModeActive)
		why = "The game can be saved once the map is closed";
	if (why && msg)
		*msg = Common::U32String(why);
	return why == nullptr;
}

bool TovanEngine::canSaveOrLoad(Common::U32String *msg) const {
	const View1 *view = View1::find();
	const char *why = isV2() ? kNoSavesInThisEdition : (!view ? "The game has not started yet" : nullptr);
	// The host's menu opens from within a fade (and a load's own fade-in) too: a save then would
	// hold a game halfway through its scene change or load, and a load would be overwritten by
	// the rest of it.
	if (!why && (view->fadeRunning() || _loadingSavedGame))
		why = "The game can be saved or loaded once the fade is over";
	if (why && msg)
		*msg = Common::U32String(why);
	return why == nullptr;
}

// Saving and loading live in saves.cpp.

void TovanEngine::getHotspotPositions(Common::Array<Graphics::HotspotInfo> &positions) {
	Tovan::getHotspotPositions(*this, _hotspotSnapshot, positions);
}

bool TovanEngine::hotspotDirty() const {
	return Tovan::hotspotDirty(*this, _hotspotSnapshot);
}

bool TovanEngine::shouldQuit() const {
	return Engine::shouldQuit();
}

// --- Start-up and frame ---

Common::Error TovanEngine::run() {
	_modernInterfaceAtStart = enhancementEnabled(256) ? 1 : 0;
	setGameSpeedMode(ConfMan.getInt("tovan_game_speed_mode"));
	loadBootstrapResources();
	initInventoryIconIndices();
	loadTranslation();
	loadNameTables();
	initGraphics(screenWidth(), screenHeight());
	CursorMan.showMouse(false);
	initMusic();
	syncSoundSettings();
	setDebugger(new GUI::Debugger());
#ifdef TAVRINO_HAVE_IMGUI
	OSystem::ImGuiCallbacks callbacks;
	callbacks.init = &onImGuiInit;
	callbacks.render = &onImGuiRender;
	callbacks.cleanup = &onImGuiCleanup;
	callbacks.shown = &onImGuiShown;
	g_system->setImGuiCallbacks(callbacks);
#endif
	runGame();
	return Common::kNoError;
}

void TovanEngine::onGameViewReady() {
	// A save named at start that does not load is told; the game then starts anew.
	loadGameStateAtStart();
}

bool TovanEngine::tick() {
	if (_scriptExecutor)
		_scriptExecutor->tick();
	if (_runScheduled) {
		_runScheduled = false;
		const bool sceneInit = _scheduledRunSceneInit;
		_scheduledRunSceneInit = false;
		if (_scriptExecutor) {
			_scriptExecutor->_areaRepeatRun = true;
			_scriptExecutor->run(sceneInit);
		}
	}
	const bool handled = Events::tick();
	drawHotspots();
	return handled;
}

void TovanEngine::setGameSpeedMode(int mode) {
	_gameSpeedMode = (uint16)((uint16)mode % 3);
	ConfMan.setInt("tovan_game_speed_mode", _gameSpeedMode);
}

void TovanEngine::scheduleRun(bool sceneInit) {
	_runScheduled = true;
	_scheduledRunSceneInit = sceneInit;
}

void TovanEngine::runScriptExecutor(bool sceneInit) {
	if (_scriptExecutor)
		_scriptExecutor->run(sceneInit);
}

// --- Sound settings ---

void TovanEngine::syncSoundSettings() {
	Engine::syncSoundSettings();
	if (_music && _scriptExecutor) {
		const int musicVolume = volumeSetting("music_volume");
		const bool mute = musicVolume == 0 || (ConfMan.hasKey("mute") && ConfMan.getBool("mute"));
		if (_mixer) {
			// The songs play on the sound chip's plain sound type, their loudness programmed into
			// the chip from the music volume (scaledMusicVolume); the host gives that type the
			// effects' volume, which is not the music's: the type plays at full volume, only muted.
			_mixer->setVolumeForSoundType(Audio::Mixer::kPlainSoundType, Audio::Mixer::kMaxMixerVolume);
			_mixer->muteSoundType(Audio::Mixer::kPlainSoundType, mute);
		}
		const uint16 attenuation = _scriptExecutor->_musicAttenuation;
		_music->setVolume(scaledMusicVolume(attenuation));
		_music->setSmfVolumeFromAttenuation(attenuation);
	}
	if (_waveVolume >= 1 && _waveVolume <= 100 && _mixer) {
		const int speech = volumeSetting("speech_volume");
		int v = (int)_waveVolume * speech / 100;
		if (v > 255)
			v = 255;
		_mixer->setVolumeForSoundType((Audio::Mixer::SoundType)3, v);
	}
}

uint16 TovanEngine::scaledMusicVolume(uint16 attenuation) const {
	// A music fade asks on every frame: the settings are read again only once they changed.
	const uint32 count = ConfMan.changeCount();
	if (!_musicSettingsRead || count != _musicSettingsCount) {
		_musicMuted = ConfMan.hasKey("mute") && ConfMan.getBool("mute");
		_musicVolumeSetting = _musicMuted ? 0 : volumeSetting("music_volume");
		_musicSettingsCount = count;
		_musicSettingsRead = true;
	}
	if (_musicMuted)
		return 63;
	const int musicVolume = _musicVolumeSetting;
	const int extra = 63 - (musicVolume * 63 / 255);
	const uint16 sum = (uint16)(attenuation + extra);
	return sum > 63 ? 63 : sum;
}

void TovanEngine::initInventoryIconIndices() {
	static const uint16 kAll[6] = { 1, 2, 3, 4, 5, 6 };
	static const uint16 kV1Protagonist[6] = { 2, 3, 11, 12, 13, 9 };
	static const uint16 kV1Container[6] = { 2, 3, 11, 12, 18, 9 };
	const bool v1 = isV1();
	_protagonistInventoryButtonIcons.clear();
	_containerInventoryButtonIcons.clear();
	for (uint i = 0; i < 6; i++) {
		_protagonistInventoryButtonIcons.push_back(v1 ? kV1Protagonist[i] : kAll[i]);
		_containerInventoryButtonIcons.push_back(v1 ? kV1Container[i] : kAll[i]);
	}
}

void TovanEngine::softRestart() {
	// The game begun again counts its play time from 0, as its saves show.
	setTotalPlayTime(0);
	if (_music)
		_music->stopMusic();
	stopSpeech();
	clearCurrentSoundData();
	clearDeltaAnim();
	_deltaSpeedSetting = 1;
	_hudPage = 1;
	_hudToggle = 0;
	_hudInventoryFirst = 1;
	_hudSaveSlotFirst = 1;

	if (_scriptExecutor) {
		Script::ScriptExecutor &s = *_scriptExecutor;
		s.endUnsavedWaits();
		s._uiWait = false;
		s.endFrameWait();
		s.releaseObjectStream();
	}

	View1 *view = View1::find();
	if (view) {
		view->_characters.clear();
		view->flushPendingCharacterDeletes();
		view->rebuildCharacterLookupTable();
		view->_inventoryItems.clear();
		view->_activeInventoryItem = nullptr;
		view->_textBoxShown = 0;
		view->_speechActShown = false;
		view->_dialogueChoiceShown = 0;
		view->_speechAct = SpeechActData();
	}

	GameObjects::deleteAll();
	if (_scriptExecutor)
		_scriptExecutor->setScript(nullptr);
	Scenes::instance().releaseStreams();
	_backgroundAnimations.clear();
	_backgroundAnimationBlobs.clear();
	clearDeltaAnim();
	_resourceStream.reset();

	readResourceFile();

	if (view) {
		view->_background.copyFrom(_backgroundSurface);
		view->redraw();
	}
	runScriptExecutor(false);
}

// --- Input recording ---

void TovanEngine::startInputRecording(const Common::String &path) {
	Common::ScopedPtr<Common::DumpFile> file(new Common::DumpFile());
	if (!file->open(Common::Path(path, '/'), true)) {
		warning("Failed to open recording file %s", path.c_str());
		return;
	}
	stopInputRecording();
	file->write(kRecordingMagic, 12);
	_inputRecordStream = Common::ScopedPtr<Common::WriteStream>(file.release());
	_inputMode = 1;
	_inputFrameCounter = 0;
	debug(1, "Input recording started: %s", path.c_str());
}

void TovanEngine::recordInputFrame(uint16 a, uint16 b, uint16 c) {
	if (!_inputRecordStream)
		return;
	_inputFrameCounter++;
	_inputRecordStream->writeUint16LE((uint16)_inputFrameCounter);
	_inputRecordStream->writeUint16LE(a);
	_inputRecordStream->writeUint16LE(b);
	_inputRecordStream->writeUint16LE(c);
}

void TovanEngine::startInputPlayback(const Common::String &path) {
	// A path that names no file of the game's search paths is taken as a file system path.
	Common::ScopedPtr<Common::File> file(new Common::File());
	if (!file->open(Common::Path(path, '/')) && !file->open(Common::FSNode(Common::Path(path, '/')))) {
		warning("Failed to open playback file %s", path.c_str());
		return;
	}
	stopInputRecording();
	file->skip(12);
	_inputNextFrame = file->readUint16LE();
	_inputPlaybackStream = Common::ScopedPtr<Common::SeekableReadStream>(file.release());
	_inputMode = 2;
	_inputFrameCounter = 0;
	debug(1, "Input playback started: %s (first event at frame %u)", path.c_str(), _inputNextFrame);
}

bool TovanEngine::readInputFrame(uint16 &a, uint16 &b, uint16 &c) {
	Common::SeekableReadStream *s = _inputPlaybackStream.get();
	if (!s || s->pos() >= s->size() || _inputFrameCounter < _inputNextFrame)
		return false;
	a = s->readUint16LE();
	b = s->readUint16LE();
	c = s->readUint16LE();
	if (s->eos())
		return false;
	_inputNextFrame = s->readUint16LE();
	return s->pos() < s->size();
}

void TovanEngine::stopInputRecording() {
	if (_inputRecordStream) {
		_inputRecordStream->flush();
		_inputRecordStream.reset();
	}
	_inputPlaybackStream.reset();
	_inputMode = 0;
}

} // End of namespace Tovan
