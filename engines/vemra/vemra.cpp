// The engine object: its fields, start-up, the step loop and the way out.

#include "vemra/vemra.h"

#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"

namespace Vemra {

VemraEngine::VemraEngine(OSystem *system, const VemraGameDescription *description)
	: Engine(system), gameDescription(description), errorMessageSet(false), vm(this, &callbackVMCallDispatcher),
	  keyCodePage(1252), freshStart(false), currentModule(0), mainDataVersion(0xBAD00BAD), screenWidth(0),
	  screenHeight(0), cellWidth(0), cellHeight(0), movieCount(0), fps(1), systemCursor(0), transitionMode(0),
	  playIntroMovie(0), pendingTransition(0), movieDepth(0), spriteImagesOnDisk(false), resourceDataPos(0),
	  frameTime(0), lastFrameTime(0), random("vemra"), rndState(1), cursorSprite(0), loadingSave(false),
	  runningScreenInit(false), midiPlaying(false), moduleToLoad(0), screenToShow(0), bgCount(0),
	  soundEnabled(false), inputEnabled(false), moviesEnabled(false), optionFlag(false), musicEnabled(false),
	  cdTrack(255), keptByte(0), sfxLevel(0), musicLevel(0), savedFps(0), savedFrameCounter(0),
	  currentMidiTrack(0), sfxTarget(0), musicTarget(0), sfxOnLevel(0), musicOnLevel(0),
	  musicVolumeSetting(256), sfxVolumeSetting(256), backgroundDataPos(0), backgroundCount(0), startScreen(-1),
	  currentScreen(-1), dataAddress(0xFFFFFFFF), vmQuitAddr(0), vmFpsAddr(1), vmKeyDownAddr(2), vmKeyAddr(3),
	  vmFrameCounterAddr(4), typeFilter(nullptr), lastKey(0), textInputActive(false), needReload(false),
	  engineVersion(24), currentObjectIndex(-1), gameLoaded(false) {
}

VemraEngine::~VemraEngine() {
}

Common::String VemraEngine::getRunFile() const {
	return gameDescription->desc.filesDescriptions[0].fileName;
}

Common::Language VemraEngine::getGameLanguage() const {
	return gameDescription->desc.language;
}

uint32 VemraEngine::getEngineVersion() const {
	return gameDescription->engineVersion;
}

void VemraEngine::setErrMessage(const Common::String &message) {
	if (errorMessageSet)
		return;
	errorMessageSet = true;
	errorMessage = message;
}

void VemraEngine::setFPS(uint8 value) {
	fps = value;
	frameTime = value ? 1000 / value : 0;
}

void VemraEngine::setNeedReload() {
	needReload = true;
	vm.needReload = true;
}

void VemraEngine::callbackVMCallDispatcher(void *engine, VM::Context *context, uint32 call) {
	(void)engine;
	(void)context;
	(void)call;
}

Common::Error VemraEngine::run() {
	CursorMan.setDefaultArrowCursor();
	CursorMan.showMouse(true);
	keyCodePage = getGameLanguage() == Common::RU_RUS ? 1251 : 1252;
	engineVersion = getEngineVersion() & 0xFF;
	gameFile.setVersion((int32)engineVersion);

	init(getRunFile());
	// Without the run file or its first module there is nothing the steps could run on.
	if (!gameLoaded)
		return Common::Error(Common::kNoGameDataFoundError, "Cannot load the run file " + getRunFile());

	Common::EventManager *events = _system->getEventManager();
	while (!shouldQuit()) {
		const Common::Point remembered = systemProc.mousePos;
		Common::Event event;
		while (events->pollEvent(event)) {
			if (event.type == Common::EVENT_MOUSEMOVE)
				systemProc.mousePos = event.mouse;
		}
		const uint32 now = _system->getMillis();
		if (now < lastFrameTime + frameTime) {
			if (systemProc.mousePos != remembered)
				_system->updateScreen();
			_system->delayMillis(1);
			continue;
		}
		lastFrameTime = now;
		uint8 result;
		do {
			result = update(Common::Point(), systemProc.mousePos, systemProc.actionPos, systemProc.actionCode,
			                systemProc.dirKey, systemProc.keyChar, true);
		} while (result == kStepRepeat);
		if (result == kStepQuit)
			break;
		systemProc.dirKey = kNoInput;
		systemProc.actionCode = kNoInput;
		systemProc.keyChar = kNoInput;
	}

	stopMedia();
	moviesEnabled = musicEnabled = soundEnabled = inputEnabled = freshStart = true;
	writeStateFile();
	return Common::kNoError;
}

bool VemraEngine::init(const Common::String &runFileName) {
	loadingSave = false;
	gameLoaded = false;
	if (!gameFile.open(Common::Path(runFileName, '/')))
		return false;
	if (!loadInitModule())
		return false;
	gameLoaded = true;
	sfxOnLevel = musicOnLevel = 255;
	sfxTarget = sfxOnLevel;
	musicTarget = musicOnLevel;
	return playIntro();
}

bool VemraEngine::loadInitModule() {
	rndState = random.getRandomNumber(0xFFFFFFFF);
	currentObjectIndex = -1;
	for (Common::Array<XorArg> &list : vmRanges)
		list.clear();
	movieDepth = 0;
	textInputActive = false;
	freshStart = true;
	sfxOnLevel = musicOnLevel = sfxTarget = musicTarget = 0;
	return loadModule(0);
}

bool VemraEngine::runObjectStep(uint8 actionCode, bool &result) {
	if (!updateVMInputFrameStates())
		return false;
	result = textInputActive ? onTxtInputUpdate(actionCode) : updateObjects();
	return true;
}

uint8 VemraEngine::update(Common::Point origin, Common::Point mousePos, Common::Point actionPos, uint8 actionCode,
                          uint8 dirKey, uint8 keyChar, bool flag) {
	(void)origin;
	(void)flag;
	needReload = false;
	vm.needReload = false;
	if (!inputEnabled)
		actionCode = dirKey = keyChar = kNoInput;
	lastKey = keyChar;
	if (keyChar != 0 && keyChar != kNoInput) {
		if (keyHistory.size() >= 32)
			keyHistory = Common::String(keyHistory.c_str() + keyHistory.size() - 31);
		keyHistory += (char)keyChar;
	}
	processInput(mousePos, actionPos, actionCode, dirKey);
	changeVolume();
	bool r = false;
	if (!runObjectStep(actionCode, r))
		return kStepQuit;
	if (needReload)
		return kStepRepeat;
	while (r) {
		if (!typeFilter)
			return (updateMouseCursor(mousePos) && scrollAndDraw()) ? kStepDone : kStepQuit;
		lastKey = kNoInput;
		if (!runObjectStep(actionCode, r))
			return kStepQuit;
		if (needReload)
			return kStepRepeat;
	}
	return kStepQuit;
}

// The module loader reads the module's resource stream; until then a module loads when the
// run file has its entry (module n at directory id n + 2).
bool VemraEngine::loadModule(uint32 module) {
	currentModule = module;
	return gameFile.seekDir(module + 2);
}

void VemraEngine::processInput(Common::Point, Common::Point, uint8, uint8) {
}

void VemraEngine::changeVolume() {
}

bool VemraEngine::updateVMInputFrameStates() {
	return true;
}

bool VemraEngine::onTxtInputUpdate(uint8) {
	return true;
}

bool VemraEngine::updateObjects() {
	return true;
}

bool VemraEngine::updateMouseCursor(Common::Point) {
	return true;
}

bool VemraEngine::scrollAndDraw() {
	return true;
}

bool VemraEngine::playIntro() {
	return true;
}

void VemraEngine::writeStateFile() {
}

void VemraEngine::stopMedia() {
}

} // End of namespace Vemra
