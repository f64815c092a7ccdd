/*
 * Brings the game up and ties its parts together. The run method builds the resource manager,
 * media manager and script in that order, plays the start-up movies at 320x200, then loads art,
 * texts and flow at 640x480 and hands control to the flow until the game ends. The other methods
 * mostly pass calls on to the media manager or the script, with a fallback for the time before run
 * has made them. The engine also decides when a game may be loaded or saved, using counters and
 * flags that other code reports to it, and reloads the texts when the active disc changes.
 */
#include "quorvaine/quorvaine.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/rect.h"
#include "common/textconsole.h"
#include "engines/advancedDetector.h"
#include "engines/util.h"
#include "gui/dialogs.h"

#include "quorvaine/archive.h"
#include "quorvaine/console.h"
#include "quorvaine/flow.h"
#include "quorvaine/media/fst_player.h"
#include "quorvaine/media/media_manager.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

QuorvaineEngine *g_engine = nullptr;

namespace {

// Played in this order. A movie that fails ends the start with an error, so the later ones are not
// tried.
const char *const kStartupMovies[] = {
	"GRAPHIC/FST/PELMLOGO.FST",
	"GRAPHIC/FST/QZLOGO.FST",
	"GRAPHIC/FST/INTROFIN.FST"
};

// Level for both effects and music while there is no script to hold the real settings.
const int kDefaultVolumeLevel = 9;

} // End of anonymous namespace

// Only stores the description and publishes the object in g_engine. The services stay null until
// run makes them, which is why the getters below test for them.
QuorvaineEngine::QuorvaineEngine(OSystem *system, const ADGameDescription *description)
	: Engine(system), _gameDescription(description), _random("Quorvaine"), _pendingLoadedDisc(0),
	  _pendingDialogueBlobVersion(0), _flow(nullptr), _combatDebug(false), _roomDebug(false), _pathfindingDebug(false),
	  _timerDebug(false) {
	g_engine = this;
}

QuorvaineEngine::~QuorvaineEngine() {
	// Cleared only while it still points here, so destroying an old engine cannot wipe the pointer
	// of a newer one.
	if (g_engine == this)
		g_engine = nullptr;
}

Common::Error QuorvaineEngine::playStartupMovie(const char *name, bool &quit) {
	FstPlayer player(*this);
	const FstPlayOutcome outcome = player.playMovie(name);
	// Quitting is tested before failure: a movie that breaks off while the host is quitting ends
	// as a quit, without an error message.
	if (outcome == kFstQuit || shouldQuit()) {
		quit = true;
		return Common::kNoError;
	}
	return outcome == kFstFailed ? Common::kReadingFailed : Common::kNoError;
}

Common::Error QuorvaineEngine::run() {
	// A step that fails has said why in a warning (which file, and what was wrong with it): the
	// error that reaches the player carries that text.
	Common::WarningRecorder warnings;
	Common::Array<Common::Point> modes;
	// Both sizes the game switches between are announced before setDisplayMode first sets one of
	// them.
	modes.push_back(Common::Point(320, 200));
	modes.push_back(Common::Point(640, 480));
	initGraphicsModes(modes);

	_resources.reset(new ResourceManager());
	// The result is not checked here. Loose files can be read without a mounted archive, and the
	// script load below reports an error if its data cannot be read.
	_resources->mountStartupArchives();

	// Holds a reference to the resource manager, so that must exist first and outlive it.
	_media.reset(new MediaManager(*_resources));
	_media->setNativeResponseSearch(!isDemo() && !isEuropeanRelease());

	_script.reset(new Script());
	if (!_script->load(*_resources))
		return warnings.explain(Common::kReadingFailed);

	// Has to follow the script load, because the levels come from the script. Earlier, the default
	// of 9 would be sent for both.
	applyMixerLevels();
	setDisplayMode(320, 200);

	setDebugger(new Console());

	// The key is tested for first, so a configuration without it plays the movies.
	if (ConfMan.hasKey("quorvaine_debug_skip_startup_movies") && ConfMan.getBool("quorvaine_debug_skip_startup_movies")) {
		debugC(1, kDebugStartup, "Quorvaine: debug skip enabled for startup intro FST playback");
	} else {
		for (uint i = 0; i < (uint)ARRAYSIZE(kStartupMovies); i++) {
			bool quit = false;
			Common::Error e = playStartupMovie(kStartupMovies[i], quit);
			if (e.getCode() != Common::kNoError)
				return warnings.explain(e);
			// A quit while a movie plays ends the game as any other quit does.
			if (quit)
				return Common::kNoError;
		}
	}

	setDisplayMode(640, 480);

	if (!_media->loadArt())
		return warnings.explain(Common::kReadingFailed);
	// The wait frame stands between the art and the text load: it comes after the art is loaded
	// and is on screen while the texts are read.
	_media->drawWaitFrame();
	if (!_media->loadText())
		return warnings.explain(Common::kReadingFailed);

	// Lives on this stack frame, so pointers to it are good only until run returns. It must be
	// loaded before the quick tips, whose resources depend on whether its menu configuration has a
	// header.
	Flow flow(*this);
	if (!flow.load())
		return warnings.explain(Common::kReadingFailed);
	if (!_media->loadQuickTipsResources(flow.getMenuTextConfig().hasQuickTipsHeader()))
		return warnings.explain(Common::kReadingFailed);

	// A save named at start that does not load is told; the game then starts anew.
	loadGameStateAtStart();

	// Set only around the flow's own run. Debug requests made outside it, such as while a save
	// named at start is loading, find a null pointer and are refused.
	_flow = &flow;
	Common::Error result = flow.run();
	_flow = nullptr;
	return warnings.explain(result);
}

bool QuorvaineEngine::hasFeature(EngineFeature feature) const {
	return feature == kSupportsReturnToLauncher || feature == kSupportsLoadingDuringRuntime ||
	       feature == kSupportsSavingDuringRuntime;
}

void QuorvaineEngine::syncSoundSettings() {
	// The base class goes first because it sets the host's volumes; the game's levels must be
	// written after it or they would be lost.
	Engine::syncSoundSettings();
	applyMixerLevels();
}

bool QuorvaineEngine::canLoadGameStateCurrently(Common::U32String *message) {
	// The script is the only service asked for, and an open conversation the only obstacle. Unlike
	// saving, loading needs no room and may happen while one of the game's own screens is open.
	if (_script && _conversationsOpen == 0)
		return true;
	if (message)
		*message = Common::U32String(_script ? "The game can be loaded once the conversation is over"
		                                     : "The game's data is not loaded yet");
	return false;
}

// A conversation is not part of a save: one saved while a conversation is open would come back
// in the room without it.
bool QuorvaineEngine::canSaveGameStateCurrently(Common::U32String *message) {
	// The stricter of the two save checks: everything that stops the game's own menus stops the
	// host as well, and that call has then already filled in the message.
	if (!canSaveFromGameScreens(message))
		return false;
	if (_gameScreensOpen == 0)
		return true;
	if (message)
		*message = Common::U32String("Use the game's own save screen while its menu is open");
	return false;
}

// A player without hit points is falling and the game is over: a save of it would come back as a
// player that can neither move nor fight.
bool QuorvaineEngine::canSaveFromGameScreens(Common::U32String *message) const {
	// Zero hit points already count as fallen. Without a script this is false, so the message
	// below names the missing data instead.
	const bool fallen = _script && _script->getPlayerCurrentHitPoints() <= 0;
	if (_script && _currentSaveRoomState.valid && _conversationsOpen == 0 && !_roomExitUnderWay && !fallen)
		return true;
	// The tests run in a fixed order and the first obstacle is the one told. With no valid room
	// and a conversation open, the player reads that saving needs a room. The last text is reached
	// only when a room exit under way is the sole obstacle left.
	if (message)
		*message = Common::U32String(!_script ? "The game's data is not loaded yet"
		                             : !_currentSaveRoomState.valid ? "The game can be saved only in a room"
		                             : _conversationsOpen != 0     ? "The game can be saved once the conversation is over"
		                             : fallen                       ? "The game cannot be saved once the player has fallen"
		                                                            : "The game can be saved once the next room is shown");
	return false;
}

EntityManager *QuorvaineEngine::getRuntimeEntities() const {
	// Null before run has made the media manager, so callers must test the result. The screen, art
	// and text getters below work alike, and the display sizes give 0.
	return _media ? _media->getRuntimeEntities() : nullptr;
}

Graphics::Screen *QuorvaineEngine::getScreen() {
	return _media ? _media->getScreen() : nullptr;
}

int QuorvaineEngine::getDisplayWidth() {
	return _media ? _media->getDisplayWidth() : 0;
}

int QuorvaineEngine::getDisplayHeight() {
	return _media ? _media->getDisplayHeight() : 0;
}

Art *QuorvaineEngine::getArt() const {
	return _media ? _media->getArt() : nullptr;
}

Text *QuorvaineEngine::getText() const {
	return _media ? _media->getText() : nullptr;
}

Common::String QuorvaineEngine::getGameId() const {
	return _gameDescription && _gameDescription->gameId ? Common::String(_gameDescription->gameId) : Common::String();
}

Common::Language QuorvaineEngine::getLanguage() const {
	return _gameDescription ? _gameDescription->language : Common::UNK_LANG;
}

bool QuorvaineEngine::isDemo() const {
	// Tests the one bit and ignores the rest: flags of 0x40000001 still mean a demo.
	return _gameDescription && (_gameDescription->flags & kQuorvaineDemoFlag) != 0;
}

bool QuorvaineEngine::isEuropeanRelease() const {
	// An exact, case-sensitive match on the detection entry's extra text, which may be null and is
	// tested before strcmp.
	return _gameDescription && _gameDescription->extra && !strcmp(_gameDescription->extra, "European Release");
}

// Once the script is loaded its setting alone counts. The configuration key serves only before
// that, and a missing key means gore is on.
bool QuorvaineEngine::isGoreEnabled() {
	if (_script)
		return _script->isGoreEnabled();
	return ConfMan.hasKey("gore") ? ConfMan.getBool("gore") : true;
}

bool QuorvaineEngine::shouldShowCdChangePrompts() const {
	return ConfMan.hasKey("show_cd_change_prompts") ? ConfMan.getBool("show_cd_change_prompts") : false;
}

int QuorvaineEngine::getFxVolumeLevel() const {
	return _script ? _script->getFxVolumeLevel() : kDefaultVolumeLevel;
}

int QuorvaineEngine::getMusicVolumeLevel() const {
	return _script ? _script->getMusicVolumeLevel() : kDefaultVolumeLevel;
}

int QuorvaineEngine::getGammaLevel() const {
	return _script ? _script->getGammaLevel() : 0;
}

void QuorvaineEngine::setFxVolumeLevel(int level) {
	// The level is stored in the script first, since applyMixerLevels takes no argument and reads
	// it back from there. Without a script the given level is dropped and the mixer gets 9.
	if (_script)
		_script->setFxVolumeLevel(level);
	applyMixerLevels();
}

void QuorvaineEngine::setMusicVolumeLevel(int level) {
	if (_script)
		_script->setMusicVolumeLevel(level);
	applyMixerLevels();
}

void QuorvaineEngine::setGammaLevel(int level) {
	// Nothing is sent on from here: getGammaBrightnessScale works out the scale from the stored
	// level each time it is asked.
	if (_script)
		_script->setGammaLevel(level);
}

void QuorvaineEngine::applyMixerLevels() {
	// Sends both levels together, so changing one also repeats the other. Does nothing before the
	// media manager exists.
	if (_media)
		_media->applyMixerLevels(getFxVolumeLevel(), getMusicVolumeLevel());
}

float QuorvaineEngine::getGammaBrightnessScale() const {
	return MediaManager::mapGammaLevelToBrightnessScale(getGammaLevel());
}

const Common::String &QuorvaineEngine::getMusicPath() const {
	// The result is a reference, so the fallback is a member that lives as long as the engine; a
	// temporary empty string would be gone on return.
	return _media ? _media->getMusicPath() : _emptyMusicPath;
}

bool QuorvaineEngine::isMusicPlaying() {
	return _media && _media->isMusicPlaying();
}

bool QuorvaineEngine::playMusic(const Common::String &path) {
	if (!_media || !_media->playMusic(path))
		return false;
	// The levels are sent again after a successful start. When the music does not start, the mixer
	// is left alone.
	applyMixerLevels();
	return true;
}

void QuorvaineEngine::pauseMusic(bool paused) {
	if (_media)
		_media->pauseMusic(paused);
}

void QuorvaineEngine::stopMusic() {
	if (_media)
		_media->stopMusic();
}

bool QuorvaineEngine::executeAudioCommand(const AudioCommand &command) {
	// False can mean either no media manager or a command that failed; the short circuit keeps the
	// call off a null pointer. The sound and speech calls below follow the same pattern.
	return _media && _media->executeAudioCommand(command);
}

bool QuorvaineEngine::playSound(const Common::String &path) {
	return _media && _media->playSound(path);
}

bool QuorvaineEngine::playSingleSound(const Common::String &path) {
	return _media && _media->playSingleSound(path);
}

void QuorvaineEngine::stopSingleSound() {
	if (_media)
		_media->stopSingleSound();
}

bool QuorvaineEngine::isSingleSoundPlaying() const {
	return _media && _media->isSingleSoundPlaying();
}

bool QuorvaineEngine::playSpeech(const Common::String &path) {
	return _media && _media->playSpeech(path);
}

void QuorvaineEngine::stopSpeech() {
	if (_media)
		_media->stopSpeech();
}

bool QuorvaineEngine::isSpeechPlaying() const {
	return _media && _media->isSpeechPlaying();
}

bool QuorvaineEngine::loadSound(int slot, const Common::String &path) {
	return _media && _media->loadSound(slot, path);
}

bool QuorvaineEngine::playLoadedSound(int slot) {
	return _media && _media->playLoadedSound(slot);
}

bool QuorvaineEngine::deleteLoadedSound(int slot) {
	return _media && _media->deleteLoadedSound(slot);
}

void QuorvaineEngine::stopSound() {
	if (_media)
		_media->stopSound();
}

bool QuorvaineEngine::activateDisc(int disc) {
	if (!_resources || disc <= 0)
		return false;
	const int current = _resources->getCurrentDisc();
	// Choosing the active disc again is no switch, so sounds play on and the texts stay loaded.
	// Going from 1 to 2 is one.
	const bool isSwitch = current > 0 && current != disc;
	if (isSwitch && _media) {
		// Music and sounds are stopped before setCurrentDisc, which removes the old disc's
		// archives.
		_media->stopMusic();
		_media->stopSound();
	}
	if (!_resources->setCurrentDisc(disc))
		return false;
	if (!_media || !isSwitch)
		return true;
	// Must follow setCurrentDisc, because files are looked up on the active disc.
	if (!_media->loadText()) {
		warning("Quorvaine: unable to reload text resources after disc switch %d -> %d", current, disc);
		return false;
	}
	debugC(1, kDebugArchives, "Quorvaine: flushed transient startup media state and reloaded text after disc switch %d -> %d",
	       current, disc);
	return true;
}

void QuorvaineEngine::setDisplayMode(int width, int height) {
	// The host's mode changes first, then the media manager's screen is reset to the same size.
	initGraphics(width, height);
	if (_media)
		_media->resetScreen(width, height);
	debugC(1, kDebugStartup, "Quorvaine: switched display mode to %dx%d", width, height);
}

bool QuorvaineEngine::requestDebugCommand(const CommandRecord &command) {
	// All conditions are checked before the command runs, since running it yields a result that
	// the flow has to take. Only one such result may wait at a time.
	if (!_flow || !_script || !_currentSaveRoomState.valid || _flow->hasQueuedDebugInteraction())
		return false;
	InteractionResult result;
	if (!_script->executeDebugCommand(command, result, true))
		return false;
	return _flow->queueDebugInteraction(result);
}

bool QuorvaineEngine::requestDebugRoomChange(const Common::String &name, int disc) {
	return _flow && _currentSaveRoomState.valid && _flow->requestDebugRoomChange(name, disc);
}

void QuorvaineEngine::clearPendingLoadedSaveRoomState() {
	// Snapshot and disc belong to the same load and are dropped together; 0 means that no disc is
	// pending.
	_pendingLoadedSaveRoomState.clear();
	_pendingLoadedDisc = 0;
}

void QuorvaineEngine::clearPendingLoadedDialogueStateBlob() {
	// Emptying the bytes is what marks the blob as absent; the version is reset along with them.
	_pendingDialogueBlob.clear();
	_pendingDialogueBlobVersion = 0;
}

} // End of namespace Quorvaine
