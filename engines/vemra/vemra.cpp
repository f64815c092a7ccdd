// The engine object: its fields, start-up, the step loop and the way out.

#include "vemra/vemra.h"

#include "common/endian.h"
#include "common/events.h"
#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "graphics/cursorman.h"
#include "graphics/screen.h"

#include "vemra/midi.h"

namespace Vemra {

VemraEngine::VemraEngine(OSystem *system, const VemraGameDescription *description)
	: Engine(system), gameDescription(description), errorMessageSet(false),
	  loadFailureCode(Common::kNoError), vm(this, &callbackVMCallDispatcher),
	  freshStart(false), currentModule(0), mainDataVersion(0xBAD00BAD), screenWidth(0),
	  screenHeight(0), cellWidth(0), cellHeight(0), movieCount(0), fps(1), systemCursor(0), transitionMode(0),
	  playIntroMovie(0), pendingTransition(0), movieDepth(0), spriteImagesOnDisk(false), resourceDataPos(0),
	  frameTime(0), lastFrameTime(0), random("vemra"), rndState(1), cursorSprite(0), loadingSave(false),
	  runningScreenInit(false), midiPlaying(false), moduleToLoad(0), screenToShow(0), bgCount(0),
	  soundEnabled(false), inputEnabled(false), moviesEnabled(false), optionFlag(false), musicEnabled(false),
	  cdTrack(255), scrollX(0), scrollY(0), scrollTrackObject(-1), scrollSpeed(16), scrollSlowDistance(80),
	  scrollSpeedStep(-1), scrollMarginLeft(0), scrollMarginRight(0), scrollMarginTop(0), scrollMarginBottom(0), keptByte(0), sfxLevel(0), musicLevel(0), savedFps(0), savedFrameCounter(0),
	  currentMidiTrack(0), sfxTarget(0), musicTarget(0), sfxOnLevel(0), musicOnLevel(0),
	  musicVolumeSetting(256), sfxVolumeSetting(256), backgroundDataPos(0), backgroundCount(0), startScreen(-1),
	  currentScreen(-1), dataAddress(0xFFFFFFFF), vmQuitAddr(0), vmFpsAddr(1), vmKeyDownAddr(2), vmKeyAddr(3),
	  vmFrameCounterAddr(4), systemProc(keyCodes), pointerType(0), typeFilter(nullptr), lastKey(0), textInputActive(false), needReload(false),
	  stepLoadedModule(false), playStopped(false),
	  engineVersion(24), gridWidth(0), gridHeight(0), gridShift(0),
	  gridCellCount(0), pathMaxX(0), pathMaxY(0), curObject(nullptr), curObjIndex(-1), curObjType(nullptr),
	  curStorage(nullptr), curStorageSize(0), curDirection(0), actOrientation(0), inputOrientation(0), curObjChanged(0), gfxSetByScript(0),
	  pauseRequested(0), pausedObject(nullptr), inputFocusObject(nullptr), pathDirReady(0), pathDir(0), pathDir2(0), cursorFrame(0), shownCursor(0), gameLoaded(false) {
	memset(typeFilterBits, 0, sizeof(typeFilterBits));
	music.reset(new MidiMusic());
	txtFmtAddr = 0xFFFFFFFF;
	txtFontSprite = 0;
	txtPenX = txtPenY = 0;
	memset(txtBuffer, 0, sizeof(txtBuffer));
	for (int16 &g : txtGlyphs)
		g = -1;
	txtLength = 0;
	txtMaxLength = 0;
	txtTarget = VmTxtFmtAccess(vm);
	txtFieldFormat = 0;
	txtFieldOpen = txtDigitsOnly = false;
	txtSavedObject = nullptr;
	txtSavedType = nullptr;
	txtSavedIndex = -1;
	txtSavedStorage = nullptr;
	txtSavedStorageSize = 0;
}

VemraEngine::~VemraEngine() {
	// Frame lists and images before the screen, the screen before the rest.
	freeSequences();
	freeImages();
	screen.reset();
	music.reset();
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

void VemraEngine::warnOnce(RepeatedFault fault, const char *format, ...) {
	if (toldFaults & (1u << fault))
		return;
	toldFaults |= 1u << fault;
	va_list args;
	va_start(args, format);
	const Common::String message = Common::String::vformat(format, args);
	va_end(args);
	warning("%s", message.c_str());
}

void VemraEngine::setErrMessage(const Common::String &message) {
	if (errorMessageSet)
		return;
	errorMessageSet = true;
	errorMessage = message;
}

bool VemraEngine::failLoad(Common::ErrorCode code, const Common::String &message) {
	warning("%s", message.c_str());
	if (loadFailure.empty()) {
		loadFailureCode = code;
		loadFailure = message;
	}
	return false;
}

bool VemraEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	if (msg)
		*msg = _("Use the game's own screens to load a saved game");
	return false;
}

bool VemraEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	if (msg)
		*msg = _("Use the game's own screens to save the game");
	return false;
}

void VemraEngine::setFPS(uint8 value) {
	fps = value;
	frameTime = value ? 1000 / value : 0;
}

void VemraEngine::setNeedReload() {
	needReload = true;
	vm.needReload = true;
}

uint32 VemraEngine::getU32(const byte *data) {
	return READ_LE_UINT32(data);
}

void VemraEngine::dumpActions() {
	const Common::String name = Common::String::format("dumps/actions_%d.txt", (int)currentModule);
	const Common::Path dir = vm.getDumpDir().empty() ? Common::Path(".") : vm.getDumpDir();
	Common::DumpFile out;
	if (!out.open(dir.join(Common::Path(name, '/')), true))
		error("Cannot create actions dump file");
	for (uint t = 0; t < objectTypes.size(); t++) {
		const ObjectAction &type = objectTypes[t];
		out.writeString(Common::String::format("Act %d : actType %x mask %x priority %x storage size %x\n", (int)t,
		                                       type.actType, type.mask, type.priority, type.storageSize));
		if (type.script1 != -1)
			out.writeString(Common::String::format("Script1 : \n%s\n", vm.disassembly((uint32)type.script1).c_str()));
		if (type.script2 != -1)
			out.writeString(Common::String::format("Script2 : \n%s\n", vm.disassembly((uint32)type.script2).c_str()));
		for (uint k = 0; k < type.actions.size(); k++) {
			const Actions &table = type.actions[k];
			out.writeString(Common::String::format("subscript %d : \n", (int)k));
			if (table.conditionScript != -1)
				out.writeString(Common::String::format("condition : \n%s\n", vm.disassembly((uint32)table.conditionScript).c_str()));
			if (table.actionScript != -1)
				out.writeString(Common::String::format("action : \n%s\n", vm.disassembly((uint32)table.actionScript).c_str()));
		}
		out.writeString("\n\n#############################################\n\n");
	}
	for (uint g = 0; g < scriptActions.size(); g++) {
		const Actions &table = scriptActions[g];
		if (table.flags & kActConditionScript)
			out.writeString(Common::String::format("SubAct %d condition : \n%s\n", (int)g,
			                                       vm.disassembly((uint32)table.conditionScript).c_str()));
		if (table.flags & kActActionScript)
			out.writeString(Common::String::format("SubAct %d action : \n%s\n", (int)g,
			                                       vm.disassembly((uint32)table.actionScript).c_str()));
	}
	out.flush();
	out.close();
	warning("Actions saved into actions_%d.txt", (int)currentModule);
}

Common::Error VemraEngine::run() {
	CursorMan.setDefaultArrowCursor();
	CursorMan.showMouse(true);
	if (getGameLanguage() == Common::RU_RUS)
		keyCodes.setCP1251();
	else
		keyCodes.setCP1252();
	engineVersion = getEngineVersion() & 0xFF;
	gameFile.setVersion((int32)engineVersion);

	init(getRunFile());
	// Without the run file or its first module there is nothing the steps could run on: the
	// host is told what failed.
	if (!gameLoaded) {
		if (loadFailure.empty())
			return Common::Error(Common::kReadingFailed, "Module 0 of the run file " + getRunFile() + " does not load");
		return Common::Error(loadFailureCode, loadFailure);
	}

	Common::EventManager *events = _system->getEventManager();
	// A step whose data changed under it (a module or a save loaded) runs again at once, on
	// the next round, so that the host's quit is heard between the two.
	bool repeat = false;
	while (!shouldQuit()) {
		const Common::Point remembered = systemProc.mousePos;
		Common::Event event;
		while (events->pollEvent(event))
			systemProc.processMessage(event);
		// The game's clock: the host's menu opened between two steps takes none of a step.
		const uint32 now = getUnpausedMillis();
		// The time since the last step, not two absolute times: the clock wraps.
		if (!repeat && now - lastFrameTime < frameTime) {
			if (systemProc.mousePos != remembered)
				_system->updateScreen();
			_system->delayMillis(1);
			continue;
		}
		if (!repeat)
			lastFrameTime = now;
		const uint8 result = update(Common::Point(), systemProc.mousePos, systemProc.actionPos, systemProc.actionCode,
		                            systemProc.dirKey, systemProc.keyChar, true);
		if (result == kStepQuit)
			break;
		repeat = result == kStepRepeat;
		// A step repeated after a screen switch takes the input of the same tick again. One
		// repeated after a module or a saved game was loaded does not: the click that loaded
		// would load again on the restored button.
		if (!repeat || stepLoadedModule) {
			systemProc.dirKey = kNoInput;
			systemProc.actionCode = kNoInput;
			systemProc.keyChar = kNoInput;
		}
	}

	stopMedia();
	if (playStopped)
		return Common::Error(loadFailureCode, loadFailure);
	moviesEnabled = musicEnabled = soundEnabled = inputEnabled = freshStart = true;
	// The state file keeps the game's progress across runs: a write that fails is told.
	loadFailure.clear();
	if (!writeStateFile())
		return Common::Error(loadFailureCode, loadFailure);
	return Common::kNoError;
}

bool VemraEngine::init(const Common::String &runFileName) {
	loadingSave = false;
	gameLoaded = false;
	loadFailure.clear();
	if (!gameFile.Common::File::open(Common::Path(runFileName, '/')))
		return failLoad(Common::kNoGameDataFoundError, "Cannot open the run file " + runFileName);
	// A file that opens but whose trailer or directory does not read is there and damaged: the
	// player is told so, not that the game's data is missing.
	if (!gameFile.readDirectory()) {
		gameFile.close();
		return failLoad(Common::kReadingFailed, "The run file " + runFileName + " is damaged: its directory at the end cannot be read");
	}
	if (!loadInitModule())
		return false;
	gameLoaded = true;
	// The host's mute holds from the start, as the volumes read below do.
	Engine::syncSoundSettings();
	readVolumeSettings();
	sfxOnLevel = musicOnLevel = 255;
	sfxTarget = sfxOnLevel;
	musicTarget = musicOnLevel;
	applyVolumes();
	playVideo("intro", introVideoPos, introVideoSize);
	return playIntro();
}

bool VemraEngine::loadInitModule() {
	rndSeed(random.getRandomNumber(0xFFFFFFFF));
	curObjIndex = -1;
	curObject = nullptr;
	curObjType = nullptr;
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
	return !playStopped;
}

uint8 VemraEngine::update(Common::Point origin, Common::Point mousePos, Common::Point actionPos, uint8 actionCode,
                          uint8 dirKey, uint8 keyChar, bool flag) {
	(void)origin;
	(void)flag;
	needReload = false;
	stepLoadedModule = false;
	vm.needReload = false;
	vm.refillBudget();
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
	uint32 rounds = 0;
	while (r) {
		// While a type filter is set the step runs again at once, without drawing, until a
		// script lifts the filter. Past a bound, on a spent script budget or when the host
		// asks to quit, the step ends with its drawing, which lifts the filter.
		if (typeFilter && (++rounds > kFilteredRounds || vm.budgetSpent() || shouldQuit())) {
			if (!shouldQuit())
				warnOnce(kFaultTypeFilterRounds, "The type filter was not lifted in %u rounds of the step: the step ends", rounds - 1);
			typeFilter = nullptr;
		}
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

} // End of namespace Vemra
