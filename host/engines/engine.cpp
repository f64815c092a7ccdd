#include "engines/engine.h"

#include <exception>
#include <unistd.h>

#include "common/events.h"
#include "common/memstream.h"
#include "common/savefile.h"
#include "common/textconsole.h"
#include "engines/metaengine.h"
#include "engines/savecontainer.h"

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/translation.h"
#include "gui/debugger.h"
#include "gui/dialogs.h"
#include "gui/message.h"
#include "gui/saveload.h"
#include "graphics/cursorman.h"
#include "graphics/hotspot.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"

Engine *g_engine = nullptr;

namespace {

bool s_quitRequested = false;
// The running engine's autosave failed and the player was told (once a run).
bool s_autosaveFailureTold = false;
// The running engine's autosave_period did not read and was warned of (once a run).
bool s_autosavePeriodTold = false;
bool s_returnToLauncher = false;
// Names a save's temporary file may take beside its slot's file before the save gives up.
const int kTemporaryNameTries = 100;
Common::String s_launchTarget;
MetaEngine *s_launchMetaEngine = nullptr;

uint32 hostMillis() {
	return g_system ? g_system->getMillis() : 0;
}

// A save's thumbnail: the engine's own picture of the game where it keeps one (a menu of the
// game's own may cover the screen), else the presented screen.
void makeSaveThumbnail(MetaEngine *meta, ExtendedSavegameHeader &header) {
	Graphics::Surface own;
	if (meta && meta->getSavegameThumbnail(own) && own.getPixels()) {
		Common::MemoryWriteStreamDynamic bytes(DisposeAfterUse::YES);
		if (Graphics::saveThumbnail(bytes, own))
			header.thumbnailData = Common::Array<byte>(bytes.getData(), (uint32)bytes.size());
	}
	own.free();
	if (header.thumbnailData.empty())
		SaveContainer::makeScreenThumbnail(header);
}

} // End of anonymous namespace

// --- PauseToken ---

PauseToken::PauseToken(const PauseToken &o) : _engine(o._engine) {
	if (_engine) {
		PauseToken extra = _engine->pauseEngine();  // one more pause level for this copy
		extra._engine = nullptr;
	}
}

PauseToken::PauseToken(PauseToken &&o) : _engine(o._engine) {
	o._engine = nullptr;
}

PauseToken &PauseToken::operator=(const PauseToken &o) {
	if (this != &o) {
		clear();
		_engine = o._engine;
		if (_engine) {
			PauseToken extra = _engine->pauseEngine();
			extra._engine = nullptr;
		}
	}
	return *this;
}

PauseToken &PauseToken::operator=(PauseToken &&o) {
	if (this != &o) {
		clear();
		_engine = o._engine;
		o._engine = nullptr;
	}
	return *this;
}

PauseToken::~PauseToken() {
	clear();
}

void PauseToken::clear() {
	if (_engine) {
		Engine *e = _engine;
		_engine = nullptr;
		e->pauseRelease();
	}
}

// --- Engine ---

// The host's main-menu action (Ctrl+F5) opens the main menu of the running engine while it
// polls its events, unless a host dialog is up already.
static void openMainMenuFromEvent(void *) {
	if (g_engine && !g_gui.isActive())
		g_engine->openMainMenuDialog();
}

Engine::Engine(OSystem *syst)
	: _system(syst), _mixer(nullptr), _eventMan(nullptr), _metaEngine(s_launchMetaEngine), _pauseLevel(0),
	  _pauseStartTime(0), _engineStartTime(0), _playTimeAtStart(0), _clockStopped(false), _clockStoppedAt(0),
	  _pausedMillis(0) {
	if (_system) {
		_mixer = _system->getMixer();
		_eventMan = _system->getEventManager();
	}
	_targetName = s_launchTarget;
	if (_targetName.empty())
		_targetName = ConfMan.getActiveDomainName();
	_engineStartTime = hostMillis();
	g_engine = this;
	s_autosaveFailureTold = false;
	s_autosavePeriodTold = false;
	if (_eventMan)
		_eventMan->setMainMenuHandler(openMainMenuFromEvent, nullptr);
	// The player's volumes and mute hold from the start, in every engine: an engine that keeps
	// volumes of its own applies them over these when its sound starts.
	Engine::syncSoundSettings();
}

Engine::~Engine() {
	if (_mixer && _pauseLevel > 0)
		_mixer->pauseAll(false);
	setDebugger(nullptr);
	// A damaged file is told once a run: what this run held back is counted now, and the next
	// game started in this process tells its own files' faults again.
	Common::flushRepeatedWarnings();
	Common::forgetFileWarnings();
	if (g_engine == this) {
		// What the game showed and played ends with it: the launcher, or the game started after
		// it, finds no sound of it still playing and no pointer of it in the host.
		if (_mixer)
			_mixer->stopAll();
		CursorMan.reset();
		g_engine = nullptr;
		Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
		if (events && events == _eventMan)
			events->setMainMenuHandler(nullptr, nullptr);
	}
}

bool Engine::hasFeature(EngineFeature f) const {
	(void)f;
	return false;
}

void Engine::syncSoundSettings() {
	if (!_mixer)
		return;
	struct Mapping { const char *key; Audio::Mixer::SoundType type; };
	static const Mapping mappings[] = {
		{ "music_volume", Audio::Mixer::kMusicSoundType },
		{ "sfx_volume", Audio::Mixer::kSFXSoundType },
		{ "sfx_volume", Audio::Mixer::kPlainSoundType },
		{ "speech_volume", Audio::Mixer::kSpeechSoundType }
	};
	bool mute = ConfMan.hasKey("mute") && ConfMan.getBool("mute");
	for (const Mapping &m : mappings) {
		if (ConfMan.hasKey(m.key))
			_mixer->setVolumeForSoundType(m.type, CLIP<int>(ConfMan.getInt(m.key), 0, Audio::Mixer::kMaxMixerVolume));
		_mixer->muteSoundType(m.type, mute);
	}
}

void Engine::applyGameSettings() {
}

Common::Error Engine::loadGameState(int slot) {
	Common::SaveFileManager *sfm = _system ? _system->getSavefileManager() : nullptr;
	if (!sfm)
		return Common::Error(Common::kReadingFailed, "no save files");
	Common::String name = getSaveStateName(slot);
	sfm->clearError();
	Common::ScopedPtr<Common::InSaveFile> in(sfm->openForLoading(name));
	if (!in) {
		if (sfm->getError().getCode() != Common::kNoError) {
			// The manager's error says what failed and names the file: handed on as it is.
			const Common::Error why = sfm->getError();
			sfm->clearError();
			return why;
		}
		return Common::Error(Common::kReadingFailed, "there is no saved game " + name);
	}

	ExtendedSavegameHeader header;
	const char *engineId = _metaEngine ? _metaEngine->getName() : nullptr;
	// Only the header's fields matter here: the thumbnail's bytes are passed over.
	if (!SaveContainer::readHeaderFields(*in, header, engineId))
		return Common::Error(Common::kReadingFailed, name + " is not a saved game of this engine");
	Common::Error result = loadGameStream(in.get());
	in.reset();
	if (result.getCode() == Common::kNoError)
		setTotalPlayTime(header.playTime);
	else  // the player learns which file it was
		result = Common::Error(result.getCode(), result.getExtra().empty() ? name : name + ": " + result.getExtra());
	return result;
}

int Engine::startSaveSlot(bool *bad) {
	if (bad)
		*bad = false;
	if (!ConfMan.hasKey("save_slot"))
		return -1;
	// getInt reads what is no number as 0, which would load slot 0 instead of none.
	int slot = -1;
	if (!ConfMan.readInt("save_slot", slot)) {
		if (bad)
			*bad = true;
		return -1;
	}
	return slot < 0 ? -1 : slot;
}

bool Engine::loadGameStateAtStart() {
	bool bad = false;
	const int slot = startSaveSlot(&bad);
	if (bad) {
		GUIErrorMessage(Common::U32String("The save slot \"" + ConfMan.get("save_slot") + "\" to start from is not a slot number."));
		return false;
	}
	if (slot < 0)
		return false;
	Common::Error result = loadGameState(slot);
	if (result.getCode() == Common::kNoError)
		return true;
	GUIErrorMessage(result.getTranslatedDesc());
	return false;
}

Common::Error Engine::loadGameStream(Common::SeekableReadStream *stream) {
	(void)stream;
	return Common::Error(Common::kReadingFailed, "the engine cannot load");
}

bool Engine::canLoadGameStateCurrently(Common::U32String *msg) {
	if (msg)
		*msg = _("This game cannot be loaded from this menu");
	return false;
}

Common::Error Engine::saveGameState(int slot, const Common::String &desc, bool isAutosave) {
	Common::SaveFileManager *sfm = _system ? _system->getSavefileManager() : nullptr;
	if (!sfm)
		return Common::Error(Common::kWritingFailed, "no save files");

	// The payload goes to memory first: the slot's file is only touched when the engine has
	// produced a complete payload.
	Common::MemoryWriteStreamDynamic payload(DisposeAfterUse::YES);
	Common::Error result = saveGameStream(&payload, isAutosave);
	if (result.getCode() != Common::kNoError) {
		// The player learns which file was not written, and why.
		const Common::String name = getSaveStateName(slot);
		const Common::String why = result.getCode() == Common::kWritingFailed ? result.getExtra() : result.getDesc();
		return Common::Error(Common::kWritingFailed, why.empty() ? name : name + ": " + why);
	}
	if (payload.err())
		return Common::Error(Common::kWritingFailed, "payload could not be written");

	ExtendedSavegameHeader header;
	header.engineId = _metaEngine ? Common::String(_metaEngine->getName()) : _targetName;
	header.description = desc;
	header.isAutosave = isAutosave;
	header.playTime = getTotalPlayTime();
	SaveContainer::stampDateTime(header);
	makeSaveThumbnail(_metaEngine, header);

	// Written under a temporary name and moved over the slot once complete, so that a failed
	// write never damages the slot's previous file, whatever the save-file manager does.
	// The temporary name is one nothing in the folder has: a player's file of that name stays.
	// In a folder that cannot be read every name would seem taken: there the write is tried,
	// and its failure names the folder.
	Common::String name = getSaveStateName(slot);
	Common::String tempName = Engine::temporarySaveName(name);
	sfm->clearError();
	if (!sfm->holdsNothing(tempName)) {
		sfm->listSavefiles(name);
		const bool folderRead = sfm->getError().getCode() == Common::kNoError;
		for (int attempt = 1; folderRead && !sfm->holdsNothing(tempName); ++attempt) {
			if (attempt == kTemporaryNameTries)
				return Common::Error(Common::kWritingFailed, "cannot create " + name + ": every temporary name beside it is taken");
			tempName = Engine::temporarySaveName(name, attempt);
		}
	}
	sfm->clearError();
	// Left half-way by an exception (memory that ran out), the save leaves no file beside the slot.
	struct RemovedOnUnwinding {
		Common::SaveFileManager &sfm;
		const Common::String &name;
		const int exceptions = std::uncaught_exceptions();
		~RemovedOnUnwinding() {
			if (std::uncaught_exceptions() <= exceptions)
				return;
			try {
				sfm.removeSavefile(name);
			} catch (...) {
			}
		}
	} removedOnUnwinding{ *sfm, tempName };
	Common::ScopedPtr<Common::OutSaveFile> out(sfm->openForSaving(tempName, true));
	if (!out) {
		const Common::String why = sfm->getError().getCode() != Common::kNoError ? ": " + sfm->getError().getExtra() : "";
		sfm->clearError();
		return Common::Error(Common::kWritingFailed, "cannot create " + name + why);
	}
	bool ok = SaveContainer::writeHeader(*out, header);
	// A file the save-file manager would not read back is not put in the slot.
	const bool tooLarge = ok && (uint64)out->pos() + payload.size() > Common::SaveFileManager::kMaxSaveFileSize;
	ok = ok && !tooLarge;
	if (ok && payload.size() > 0)
		ok = out->write(payload.getData(), (uint32)payload.size()) == (uint32)payload.size();
	out->finalize();
	ok = ok && !out->err();
	out.reset();  // closed before it is renamed
	// The save files' manager names the slot it would not replace (one made read-only), and why.
	Common::String why = "cannot write " + name;
	if (tooLarge)
		why += ": the game is larger than a saved game can be";
	else if (desc.size() > SaveContainer::kMaxDescriptionBytes)
		why += ": its name is longer than a saved game holds";
	if (ok) {
		sfm->clearError();
		// A slot listed free takes the save only while nothing is there: another run of the
		// program may have saved in it since.
		ok = _savingIntoFreeSlot ? sfm->renameSavefileAsNew(tempName, name) : sfm->renameSavefile(tempName, name, true);
		if (!ok && sfm->getError().getCode() != Common::kNoError)
			why = sfm->getError().getExtra();
	}
	if (!ok) {
		sfm->removeSavefile(tempName);
		sfm->clearError();
		return Common::Error(Common::kWritingFailed, why);
	}
	return Common::Error(Common::kNoError);
}

Common::String Engine::temporarySaveName(const Common::String &name, int attempt) {
	const unsigned run = (unsigned)getpid();
	return attempt ? Common::String::format("%s.%u-%d.tmp", name.c_str(), run, attempt)
	               : Common::String::format("%s.%u.tmp", name.c_str(), run);
}

Common::Error Engine::saveGameStateInFreeSlot(int slot, const Common::String &desc) {
	Common::SaveFileManager *sfm = _system ? _system->getSavefileManager() : nullptr;
	// The file the list of saves reads for the slot.
	const Common::String name = _metaEngine ? _metaEngine->getSavegameFile(slot, _targetName.c_str()) : getSaveStateName(slot);
	if (sfm && sfm->exists(name)) {
		if (slotHoldsSave(slot))
			return Common::Error(Common::kWritingFailed,
			                     Common::String::format("slot %d (%s) was saved in after the list showed it free; that save is kept",
			                                            slot, name.c_str()));
		// What lies there is no save (the reason the list showed the slot free): it is written
		// over, as it was before the list was read.
		return saveGameState(slot, desc, false);
	}
	// The save puts its file in the slot only while nothing is there (the base's, and an engine's
	// own that opens it with openSlotFileForSaving).
	struct FreeSlotOnly {
		bool &flag;
		explicit FreeSlotOnly(bool &f) : flag(f) { flag = true; }
		~FreeSlotOnly() { flag = false; }
	} freeSlotOnly(_savingIntoFreeSlot);
	return saveGameState(slot, desc, false);
}

bool Engine::slotHoldsSave(int slot) {
	// With no meta engine to judge, whatever is there counts as a save.
	return !_metaEngine || _metaEngine->querySaveMetaInfos(_targetName.c_str(), slot).getSaveSlot() >= 0;
}

Common::OutSaveFile *Engine::openSlotFileForSaving(Common::SaveFileManager &saves, const Common::String &name, bool compress) {
	return _savingIntoFreeSlot ? saves.openForSavingAsNew(name, compress) : saves.openForSaving(name, compress);
}

Common::Error Engine::saveGameStream(Common::WriteStream *stream, bool isAutosave) {
	(void)stream;
	(void)isAutosave;
	return Common::Error(Common::kWritingFailed, "the engine cannot save");
}

bool Engine::canSaveGameStateCurrently(Common::U32String *msg) {
	if (msg)
		*msg = _("This game cannot be saved from this menu");
	return false;
}

bool Engine::canSaveAutosaveCurrently() {
	return canSaveGameStateCurrently();
}

void Engine::pauseEngineIntern(bool pause) {
	if (_mixer)
		_mixer->pauseAll(pause);
	const uint32 now = hostMillis();
	if (pause && !_clockStopped) {
		_clockStoppedAt = now;
		_clockStopped = true;
	} else if (!pause && _clockStopped) {
		_pausedMillis += now - _clockStoppedAt;
		_clockStopped = false;
	}
}

int Engine::getAutosaveSlot() const {
	return _metaEngine ? _metaEngine->getAutosaveSlot() : 0;
}

void Engine::getHotspotPositions(Common::Array<Graphics::HotspotInfo> &positions) {
	(void)positions;
}

bool Engine::hotspotDirty() const {
	return false;
}

bool Engine::shouldQuit() {
	if (s_quitRequested)
		return true;
	Common::EventManager *em = g_system ? g_system->getEventManager() : nullptr;
	return em && (em->shouldQuit() || em->shouldReturnToLauncher());
}

void Engine::quitGame() {
	s_quitRequested = true;
}

bool Engine::shouldReturnToLauncher() {
	if (s_returnToLauncher)
		return true;
	Common::EventManager *em = g_system ? g_system->getEventManager() : nullptr;
	return em && em->shouldReturnToLauncher();
}

void Engine::resetQuitState() {
	s_quitRequested = false;
	s_returnToLauncher = false;
	Common::EventManager *em = g_system ? g_system->getEventManager() : nullptr;
	if (em) {
		em->resetQuit();
		em->resetReturnToLauncher();
	}
}

void Engine::notifyQuitEvent(bool returnToLauncher) {
	s_quitRequested = true;
	if (returnToLauncher)
		s_returnToLauncher = true;
}

PauseToken Engine::pauseEngine() {
	if (_pauseLevel++ == 0) {
		_pauseStartTime = hostMillis();
		pauseEngineIntern(true);
	}
	return PauseToken(this);
}

void Engine::pauseRelease() {
	assert(_pauseLevel > 0);
	if (--_pauseLevel == 0) {
		const uint32 paused = hostMillis() - _pauseStartTime;
		_engineStartTime += paused;
		pauseEngineIntern(false);
	}
}

// The console key opens the engine's console at once: the key arrives while the engine polls
// its events, between two frames, on the engine thread.
static void openConsoleFromKey(void *refCon) {
	GUI::Debugger *debugger = static_cast<GUI::Debugger *>(refCon);
	debugger->attach();
	debugger->onFrame();
}

void Engine::setDebugger(GUI::Debugger *debugger) {
	if (_debugger.get() == debugger)
		return;
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	if (events)
		events->setDebuggerKeyHandler(debugger ? openConsoleFromKey : nullptr, debugger);
	_debugger.reset(debugger);
}

void Engine::saveAutosaveIfEnabled() {
	int slot = getAutosaveSlot();
	if (slot < 0)
		return;
	// getInt reads a word or a broken number as 0, which would stop the autosaves without a word:
	// what is no whole number of seconds is told and the default period kept.
	if (ConfMan.hasKey("autosave_period")) {
		int period = 0;
		if (!ConfMan.readInt("autosave_period", period) || period < 0) {
			if (!s_autosavePeriodTold) {
				s_autosavePeriodTold = true;
				// Told here once a run, not held back as a second warning about the file would be.
				const Common::String &file = ConfMan.getConfigFileName();
				warning("%s%sautosave_period \"%s\" is not a whole number of seconds; the default period is kept",
				        file.c_str(), file.empty() ? "" : ": ", ConfMan.get("autosave_period").c_str());
			}
		} else if (period == 0) {
			return;
		}
	}
	if (!canSaveAutosaveCurrently())
		return;
	// The player learns that the game is not being kept, once: an autosave comes back often.
	auto tell = [](const Common::String &why) {
		if (!s_autosaveFailureTold) {
			s_autosaveFailureTold = true;
			GUIErrorMessage(Common::U32String(why + ". The game goes on without it."));
		} else {
			warning("%s", why.c_str());
		}
	};
	// A game's own save screen may offer the autosave slot: a save the player made there is not
	// written over. Nor is a file there that does not read as a save at all (one damaged, one of
	// a later version of the program, another program's): the autosave would destroy it unseen.
	Common::SaveFileManager *sfm = _system ? _system->getSavefileManager() : nullptr;
	const Common::String name = getSaveStateName(slot);
	ExtendedSavegameHeader held;
	if (sfm && sfm->exists(name)) {
		if (!SaveContainer::findHeaderFields(*sfm, name, held)) {
			sfm->clearError();
			tell("Autosave skipped: " + name + " is no saved game this program can read, and is kept");
			return;
		}
		if (!held.isAutosave) {
			tell("Autosave skipped: " + name + " holds the saved game \"" + held.description + "\", which is no autosave");
			return;
		}
	}
	Common::Error e = saveGameState(slot, "Autosave", true);
	if (e.getCode() != Common::kNoError)
		tell("Autosave failed: " + e.getDesc());
}

Common::String Engine::getSaveStateName(int slot) const {
	return Common::String::format("%s.%03d", _targetName.c_str(), slot);
}

uint32 Engine::getTotalPlayTime() const {
	uint32 now = _pauseLevel > 0 ? _pauseStartTime : hostMillis();
	// Counted on from the play time set last, not from a start that far back, so that a loaded
	// game near the most the milliseconds hold does not wrap back to a few.
	return (uint32)MIN<uint64>((uint64)_playTimeAtStart + (uint32)(now - _engineStartTime), 0xFFFFFFFFu);
}

uint32 Engine::getUnpausedMillis() const {
	return (_clockStopped ? _clockStoppedAt : hostMillis()) - _pausedMillis;
}

void Engine::setTotalPlayTime(uint32 ms) {
	uint32 now = hostMillis();
	if (_pauseLevel > 0)
		_pauseStartTime = now;
	_engineStartTime = now;
	_playTimeAtStart = ms;
}

Common::EventManager *Engine::getEventManager() const {
	return _system ? _system->getEventManager() : nullptr;
}

void Engine::openMainMenuDialog() {
	GUI::MainMenuDialog dialog(this);
	switch (runDialog(dialog)) {
	case GUI::MainMenuDialog::kMainMenuLoad:
		loadGameDialog();
		break;
	case GUI::MainMenuDialog::kMainMenuSave:
		saveGameDialog();
		break;
	case GUI::MainMenuDialog::kMainMenuOptions: {
		GUI::ConfigDialog options;
		runDialog(options);
		if (_system)
			_system->applyBackendSettings();
		applyGameSettings();
		syncSoundSettings();
		break;
	}
	case GUI::MainMenuDialog::kMainMenuReturnToLauncher:
		notifyQuitEvent(true);
		break;
	case GUI::MainMenuDialog::kMainMenuQuit:
		quitGame();
		break;
	default:
		break;
	}
}

// Both dialogs refuse with a message when the engine cannot save or load now. A save given no
// description gets "Save <slot>". A failed save or load is reported with the error's text.
bool Engine::saveGameDialog() {
	Common::U32String why;
	if (!canSaveGameStateCurrently(&why)) {
		GUI::MessageDialog refusal(why.empty() ? _("Saving game is currently unavailable") : why);
		runDialog(refusal);
		return false;
	}
	GUI::SaveLoadChooser chooser(_("Save game:"), _("Save"), true);
	int slot;
	{
		PauseToken pause = pauseEngine();
		slot = chooser.runModalWithMetaEngineAndTarget(_metaEngine, _targetName);
	}
	if (slot < 0)
		return false;
	Common::U32String desc = chooser.getResultString();
	if (desc.empty())
		desc = GUI::SaveLoadChooser::createDefaultSaveDescription(slot);
	const Common::Error result = chooser.chosenSlotWasFree() ? saveGameStateInFreeSlot(slot, Common::String(desc))
	                                                         : saveGameState(slot, Common::String(desc));
	if (result.getCode() != Common::kNoError) {
		GUIErrorMessage(result.getTranslatedDesc());
		return false;
	}
	return true;
}

bool Engine::loadGameDialog() {
	Common::U32String why;
	if (!canLoadGameStateCurrently(&why)) {
		GUI::MessageDialog refusal(why.empty() ? _("Loading game is currently unavailable") : why);
		runDialog(refusal);
		return false;
	}
	GUI::SaveLoadChooser chooser(_("Load game:"), _("Load"), false);
	int slot;
	{
		PauseToken pause = pauseEngine();
		slot = chooser.runModalWithMetaEngineAndTarget(_metaEngine, _targetName);
	}
	if (slot < 0)
		return false;
	Common::Error result = loadGameState(slot);
	if (result.getCode() != Common::kNoError) {
		GUIErrorMessage(result.getTranslatedDesc());
		return false;
	}
	return true;
}

// The engine stays paused while the dialog runs.
int Engine::runDialog(GUI::Dialog &dialog) {
	PauseToken pause = pauseEngine();
	return dialog.runModal();
}

void Engine::errorUnsupportedGame(const Common::String &extraMsg) {
	warning("This game is not supported: %s", extraMsg.c_str());
}

bool Engine::hotspotsShown() {
	const uint32 count = ConfMan.changeCount();
	if (!_hotspotsRead || count != _hotspotsReadAt || _hotspotsTarget != _targetName) {
		_hotspotsShown = MetaEngine::hotspotsEnabled(_targetName);
		_hotspotsReadAt = count;
		_hotspotsTarget = _targetName;
		_hotspotsRead = true;
	}
	return _hotspotsShown;
}

void Engine::drawHotspots() {
	const bool show = hotspotsShown();
	if (!_system || (!show && !_hotspotOverlay))
		return;
	bool fetch = false;
	if (!_hotspotOverlay) {
		_hotspotOverlay.reset(new Graphics::HotspotOverlay());
		fetch = true;
	}
	// hotspotDirty comes first: the engine brings its own record of the hotspots up to date there.
	if (show && (hotspotDirty() || fetch)) {
		Common::Array<Graphics::HotspotInfo> positions;
		getHotspotPositions(positions);
		_hotspotOverlay->setPositions(positions);
	}
	Graphics::Surface *screen = _system->lockScreen();
	if (!screen)
		return;
	const bool changed = show ? _hotspotOverlay->draw(*screen) : _hotspotOverlay->erase(*screen);
	_system->unlockScreen();
	if (!show)
		_hotspotOverlay.reset();
	if (changed)
		_system->updateScreen();
}

bool Engine::enhancementEnabled(int cls) const {
	int value = 7;
	if (ConfMan.hasKey("enhancements"))
		value = ConfMan.getInt("enhancements");
	return (value & cls) != 0;
}

void Engine::setLaunchContext(const Common::String &target, MetaEngine *metaEngine) {
	s_launchTarget = target;
	s_launchMetaEngine = metaEngine;
}
