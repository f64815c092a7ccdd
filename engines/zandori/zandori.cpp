#include "zandori/zandori.h"
#include "zandori/savegame.h"
#include "zandori/console.h"
#include "zandori/sliding_puzzle.h"

#include "backends/graphics-init.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"
#include "gui/dialogs.h"

namespace Zandori {

ZandoriEngine *g_engine = nullptr;

namespace {

const int kScreenW = 640, kScreenH = 400;
const uint32 kArrowsOffset = 3186048;
const uint32 kArrowBytes = 20 * 60;

} // End of anonymous namespace

ZandoriEngine::ZandoriEngine(OSystem *syst, const ADGameDescription *gameDesc)
	: Engine(syst), _gameDescription(gameDesc), _randomSource("Zandori"), _shouldPlayIntro(false),
	  _firstRoomLoaded(false), _autosaveAllowed(true) {
	_gameState.reset(new GameStateData());
	g_engine = this;
	// The screen savers of a game go round the tile sizes from the largest, in a game started
	// after another in the same process too.
	SlidingPuzzle::_sizeIndex = 0;
	_chrono.reset(new ChronoManager());
	_events.reset(new ZandoriEventManager());
}

ZandoriEngine::~ZandoriEngine() {
	_menuManager.reset();
	_thumbnail.free();
	_largeFont.reset();
	_smallFont.reset();
	_doubleSmallFont.reset();
	_screen.reset();
	_chrono.reset();
	_videoManager.reset();
	_soundManager.reset();
	_roomManager.reset();
	_resourceManager.reset();
	_events.reset();
	_dialogManager.reset();
	_graphicsManager.reset();
	_gameState.reset();
	if (g_engine == this)
		g_engine = nullptr;
}

bool ZandoriEngine::hasFeature(EngineFeature f) const {
	return f == kSupportsReturnToLauncher || f == kSupportsLoadingDuringRuntime || f == kSupportsSavingDuringRuntime;
}

// While the intro plays the story has not begun: a game loaded then would have the scene after
// the intro played over it, and one saved then would skip that scene.
bool ZandoriEngine::notDuringTheIntro(Common::U32String *msg, const char *what) const {
	if (!_gameState || _gameState->_gameState != kStateIntro)
		return true;
	if (msg)
		*msg = Common::U32String(Common::String::format("The game can be %s once the intro is over.", what));
	return false;
}

Common::String ZandoriEngine::busyReason(const char *what) const {
	const bool loading = strcmp(what, "loaded") == 0;
	if (_menuManager && _menuManager->_isOpen) {
		if (loading || _menuManager->_saving)
			return Common::String();
		return "The game can be saved from its menu's Save button, or once its menu is closed.";
	}
	if (_gameState && _gameState->_gameState == kStateComputer)
		return Common::String::format("The game can be %s once the computer is left.", what);
	const bool talking = (_dialogManager && _dialogManager->_dialogueActive) ||
	                     (_roomManager && _roomManager->_conversationRunning);
	if (talking)
		return Common::String::format("The game can be %s once the talk is over.", what);
	// Between two passes of the game screen, or of the walk to a hot spot the player's click
	// started (whose action the save holds); a walk a scene starts, or he cannot be stopped in,
	// is the scene's.
	const bool betweenPasses = !_gameStepRunning || _pollingInWalkToAct;
	if (!betweenPasses || !_ormund._walkInterruptible || _queuedAction.ready)
		return Common::String::format("The game can be %s once what the protagonist is doing is done.", what);
	return Common::String();
}

void ZandoriEngine::syncSoundSettings() {
	Engine::syncSoundSettings();
	if (_menuManager && _menuManager->_isOpen)
		_menuManager->followVolumes();
}

bool ZandoriEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	if (!notDuringTheIntro(msg, "loaded"))
		return false;
	const Common::String why = busyReason("loaded");
	if (why.empty())
		return true;
	if (msg)
		*msg = Common::U32String(why);
	return false;
}

bool ZandoriEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	if (!notDuringTheIntro(msg, "saved"))
		return false;
	const Common::String why = busyReason("saved");
	if (why.empty())
		return true;
	if (msg)
		*msg = Common::U32String(why);
	return false;
}

// An autosave has the same payload as any other save.
Common::Error ZandoriEngine::saveGameStream(Common::WriteStream *stream, bool isAutosave) {
	(void)isAutosave;
	Common::Serializer s(nullptr, stream);
	return syncGame(s, nullptr);
}

Common::Error ZandoriEngine::loadGameStream(Common::SeekableReadStream *stream) {
	Common::Serializer s(stream, nullptr);
	return syncGame(s, stream);
}

SaveGameData ZandoriEngine::createSaveGameData() {
	SaveGameData data;
	data._room = _roomManager->_currentRoom;
	data._ormundX = _ormund._x;
	data._ormundY = _ormund._y;
	data._ormundDirection = _ormund._direction;
	data._stateData = _gameState.get();
	_gameState->_gameState = kStateGame;
	byte activity = kActivityNone;
	if (_ormund._animState == kOrmundWalking)
		activity = kActivityWalking;
	else if (_ormund._animState == kOrmundInteracting && _queuedAction.pending)
		activity = kActivityInteracting;
	if (_roomManager->_visitDiffers || activity != kActivityNone || _inputLocked || _queuedAction.pending) {
		data._hasRoomOnScreen = true;
		RoomOnScreen &r = data._roomOnScreen;
		r = _roomManager->roomOnScreen();
		r._activity = activity;
		if (activity == kActivityWalking)
			for (uint32 i = _pathStep; i < _path.stepCount && i < _path.steps.size(); i++)
				r._walkSteps.push_back(_path.steps[i]);
		r._inputLocked = _inputLocked;
		r._actionQueued = _queuedAction.pending;
		if (r._actionQueued) {
			r._actionVerb = (byte)_queuedAction.verb;
			r._actionHotspot = (int16)_queuedAction.hotspotIndex;
		}
	}
	return data;
}

Common::Error ZandoriEngine::syncGame(Common::Serializer &s, Common::SeekableReadStream *in) {
	if (s.isSaving()) {
		SaveGameData data = createSaveGameData();
		SaveSync sync{ s, nullptr, nullptr, Common::String() };
		return syncSaveData(sync, data);
	}
	// The payload is read into a state of its own; the running game changes only when all of
	// it could be read.
	Common::ScopedPtr<GameStateData> state(new GameStateData());
	SaveGameData data;
	data._stateData = state.get();
	SaveSync sync{ s, in, _resourceManager.get(), Common::String() };
	const Common::Error result = syncSaveData(sync, data);
	if (result.getCode() != Common::kNoError)
		return result;
	const Common::String fault = _roomManager->savedGameFault(data);
	if (!fault.empty())
		return Common::Error(kSaveFailed, fault);
	loadGame(data, state);
	return result;
}

void ZandoriEngine::loadGame(const SaveGameData &data, Common::ScopedPtr<GameStateData> &state) {
	_ormund._x = data._ormundX;
	_ormund._y = data._ormundY;
	_ormund._direction = data._ormundDirection;
	_gameState.reset(state.release());
	// Nothing of the game left is under way in the loaded one.
	_queuedAction = QueuedAction();
	_inputLocked = false;
	_ormund._walkInterruptible = 1;
	_events->forgetPresses();
	_actionPopup._isActive = 0;
	_inventoryOverlay._isActive = 0;
	setScreenAndPrepare(data._room, data._ormundDirection);
	if (data._hasRoomOnScreen) {
		const RoomOnScreen &r = data._roomOnScreen;
		_roomManager->restoreRoomOnScreen(r);
		// The walk goes on from where he stood with the steps it had left: a place on its way may
		// lie outside the walk boxes, which must not send him to the room's first box.
		if (r._activity == kActivityWalking) {
			_ormund._x = data._ormundX;
			_ormund._y = data._ormundY;
			_path = PathContext();
			_path.steps = r._walkSteps;
			_path.stepCount = (uint16)r._walkSteps.size();
			_path.steps.resize(kMaxRoute);
			_pathStep = 0;
			_ormund.setState(kOrmundWalking);
		} else if (r._activity == kActivityInteracting) {
			_ormund.setState(kOrmundInteracting);
		}
		_inputLocked = r._inputLocked;
		if (r._actionQueued) {
			_queuedAction.verb = (VerbIcon)r._actionVerb;
			_queuedAction.hotspotIndex = r._actionHotspot;
			_queuedAction.pending = true;
		}
	}
	_gameState->_gameState = kStateGame;
	_loadCount++;
}

bool ZandoriEngine::isAlternateTiming() const {
	return ConfMan.getBool("alternate_timing");
}

bool ZandoriEngine::isScreenSaverDisabled() const {
	return ConfMan.getBool("disable_screensaver");
}

void ZandoriEngine::changeCursor(int n) {
	if (!_resourceManager || n < 0 || n >= kNumCursors || _resourceManager->_cursors[n].empty())
		return;
	CursorMan.replaceCursor(_resourceManager->_cursors[n].data(), kCursorW, kCursorH, 0, 0, 255);
}

Common::Error ZandoriEngine::run() {
	initGraphics(kScreenW, kScreenH);
	_screen.reset(new Graphics::Screen(kScreenW, kScreenH));
	_graphicsManager.reset(new GraphicsManager());
	_resourceManager.reset(new ResourceManager());
	_roomManager.reset(new RoomManager(_gameState, *_resourceManager));
	_soundManager.reset(new SoundManager(_mixer));
	// The volumes and mute kept in the configuration hold from the first sound on.
	syncSoundSettings();
	_dialogManager.reset(new DialogManager(*this));
	_menuManager.reset(new MenuManager(_screen.get(), _events.get(), _resourceManager.get(), _soundManager.get()));
	_smallFont.reset(new SmallFont());
	_smallFont->load("ORMUND.4");
	_largeFont.reset(new LargeFont());
	_largeFont->load("ORMUND.7");
	_doubleSmallFont.reset(new DoubleSmallFont());
	_doubleSmallFont->load("ORMUND.4");
	_videoManager.reset(new VideoManager(_screen.get(), _events.get(), _chrono.get(), _largeFont.get(),
	                                     _dialogManager.get(), _soundManager.get()));

	_shouldPlayIntro = ConfMan.getBool("play_intro") || !ConfMan.getBool("launched_before");
	setDebugger(new ZandoriConsole(this));
	_gameState->_gameState = _shouldPlayIntro ? kStateIntro : kStateGame;
	init();

	// Without the save named at start (or when it cannot be loaded, which the player is told)
	// the game begins in the first room.
	loadGameStateAtStart();

	while (!shouldQuit()) {
		switch (_gameState->_gameState) {
		case kStateMenu:
			_graphicsManager->clearScreen();
			_menuManager->menuLoop();
			_gameState->_gameState = kStateGame;
			break;
		case kStateGame:
			_gameStepRunning = true;
			maybePlayPostIntro();
			_gameStepRunning = false;
			gameLoop();
			break;
		case kStateIntro:
			CursorMan.showMouse(false);
			_videoManager->playIntro();
			CursorMan.showMouse(true);
			ConfMan.setBool("launched_before", true);
			GUI::writeSettingsOrTellOnce();
			_gameState->setFlag(43, 1);
			_gameState->_gameState = kStateGame;
			break;
		case kStateComputer:
			computerLoop();
			_gameState->_gameState = kStateGame;
			break;
		default:
			_screen->update();
			_system->delayMillis(10);
			break;
		}
	}
	return Common::kNoError;
}

void ZandoriEngine::init() {
	_resourceManager->loadCursors();
	_resourceManager->loadInteractionIcons();
	_resourceManager->loadInventoryItems();
	_resourceManager->loadHardcodedText();
	_soundManager->loadSoundIndex();
	_graphicsManager->calculateScalingMasks();
	_compositeBuffer.create(kScreenW, kScreenH);
	_background.create(kScreenW, kScreenH);
	_menuManager->loadMenu();
	changeCursor(0);
	CursorMan.showMouse(true);
	if (!_firstRoomLoaded) {
		_firstRoomLoaded = true;
		loadAnims();
		setScreenAndPrepare(0, kDirDown);
	}
	loadInventoryArrows();
}

void ZandoriEngine::loadAnims() {
	_resourceManager->loadOrmundAnims();
}

void ZandoriEngine::loadInventoryArrows() {
	Common::File file;
	if (!file.open("ORMUND.7"))
		error("ZandoriEngine::loadInventoryArrows(): Failed to open ORMUND.7 to load inventory arrows");
	// The left arrow, then the right; what the file lacks of them is transparent.
	ByteBuffer arrows = readResource(file, kArrowsOffset, 2 * kArrowBytes, "the inventory arrows");
	arrows.resize(2 * kArrowBytes, 255);
	_inventoryOverlay._leftArrow = ByteBuffer(arrows.data(), kArrowBytes);
	_inventoryOverlay._rightArrow = ByteBuffer(arrows.data() + kArrowBytes, kArrowBytes);
}

void ZandoriEngine::setScreen(int room) {
	Common::File file;
	if (!file.open("ORMUND.1"))
		error("ZandoriEngine::setScreen(): Could not open ORMUND.1");
	changeCursor(0);
	_soundManager->stopAllSounds();
	_currentHotspot = -1;
	_pathStep = 0;
	_ormund._curFrame = 0;

	const uint32 base = (uint32)room * kRoomDirectorySize;
	byte palette[kPaletteBytes];
	memcpy(palette, _roomManager->_roomPalette, sizeof(palette));
	_roomManager->getPalette(file, base, palette);
	memcpy(_roomManager->_roomPalette, palette, sizeof(palette));

	ByteBuffer pixels;
	_roomManager->getBackground(file, base, pixels);
	_background.create(kScreenW, kScreenH);
	memcpy(_background.getPixels(), pixels.data(), kScreenBytes);

	_screen->clear(0);
	_compositeBuffer.blitFrom(_background);
	_screen->setPalette(_roomManager->_roomPalette, 0, 256);

	_roomManager->loadRoomMetadata(file, room);
}

void ZandoriEngine::setScreenAndPrepare(int room, int direction) {
	// A room the room file holds nothing for would play on as a black screen with no way out
	// (a file that cannot be opened is setScreen's to tell).
	if (Common::File().open(kRoomFile) && !RoomManager::isGameRoom(room))
		error("ZandoriEngine::setScreenAndPrepare(): ORMUND.1 has no data for room %d", room);
	setScreen(room);
	_ormund._direction = direction;
	_ormund.setState(kOrmundIdle);
	_roomManager->loadRoomTalkingAnimations(room);
	if (_roomManager->_musicTrack != 0)
		_soundManager->playMusicTrack(_roomManager->_musicTrack, true);
	else
		_soundManager->stopMusic();
	const Common::Array<WalkBox> &boxes = _roomManager->_currentRoomWalkboxes;
	// A room without walk boxes leaves him where he stands.
	if (findWalkboxForPoint(boxes, _ormund._x, _ormund._y) == kNoBox && !boxes.empty()) {
		_ormund._x = (uint16)boxes[0]._x;
		_ormund._y = (uint16)boxes[0]._y;
	}
	doExtraActions(room);
}

} // End of namespace Zandori
