/*
 * Builds the parts of the running game, then plays one game after another until the host asks to
 * quit. startUp creates the parts in dependency order; start keeps a GameState on its stack and
 * lends it out through _state and the memory handler while its frame loop runs. Two state machines
 * share that GameState in a frame: updateMainState fills the command queue and steps the scripts,
 * then updateModuleState steps title, intro, game and ending. They hand over through gameMode,
 * which frees main state 0 when it becomes -1, and moduleDone, which main state 3 sets to end the
 * game proper. _restartCountdown ends a run at 1, and the next run reads that value as a restart.
 */
#include "veltrink/veltrink.h"

#include "veltrink/console_presentation.h"

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/util.h"

#include "veltrink/memmap.h"
#include "veltrink/util.h"

#include <assert.h>

namespace Veltrink {

namespace {

// The two intro modules, in the order they play.
const int scids[] = { FIO::kFileDataD1, FIO::kFileDataD0 };

// Both sizes serve twice in initGfx: to check that the last byte of the table lies in the block,
// and as the lengths handed to setTextFont.
const uint32 kFontGlyphBytes = 816;
const uint32 kFontWidthCount = 102;

// The PCM sound the title starts with.
const int kTitlePcmSound = 30;

const char kCannotSaveMessage[] = "Saving not possible right now.\nFor now, saving is mostly limited to situations "
                                  "where the original interpreter would allow it.";

} // End of anonymous namespace

// What the script engine asks of the user interface, the shooting sequences, the emulated
// memory words and the save manager's temp state, for the game state of the running game.
class EngineScriptServices : public ScriptServices {
public:
	EngineScriptServices(UI *ui, ActionSequenceHandler *sequences, MemAccessHandler *memory, SaveLoadManager *saveLoad,
	                     GameState *const &state)
		: _ui(ui), _sequences(sequences), _memory(memory), _saveLoad(saveLoad), _state(state) {}

	void setScriptVerbsArray(ScriptArray *verbs) override { _ui->setScriptVerbsArray(verbs); }
	void setScriptSentenceArray(ScriptArray *sentence) override { _ui->setScriptSentenceArray(sentence); }
	void resetVerbSelection() override { _ui->resetVerbSelection(); }
	// The verb is cut to its low 8 bits.
	uint8 getSelectedVerb() const override { return (uint8)_ui->getSelectedVerb(); }
	void setVerbInterfaceMode(uint16 mode) override { _ui->setVerbInterfaceMode(mode); }
	void setupActionSequence(uint16 sequence) override { _sequences->setup(sequence); }
	uint16 readWord(uint16 address) override { return _memory->readWord(address); }
	void writeWord(uint16 address, uint16 value) override { _memory->writeWord(address, value); }
	// Valid just while start() has a game running; before and after that, _state is null and the
	// assertion fires.
	void saveTempState() override {
		assert(_state);
		_saveLoad->saveTempState(_state->script);
	}
	void restoreTempState() override {
		assert(_state);
		_saveLoad->restoreTempState(_state->script);
	}

private:
	UI *_ui;
	ActionSequenceHandler *_sequences;
	MemAccessHandler *_memory;
	SaveLoadManager *_saveLoad;
	// A reference to the engine's pointer, not a copy: this object is built in startUp while the
	// pointer is still null, and so sees the GameState that start() sets later.
	GameState *const &_state;
};

// Just the address mapping and the default presentation are set up here. The parts that can fail
// are built in startUp, which can return an error. _presentation borrows the object that
// _consolePresentation owns.
VeltrinkEngine::VeltrinkEngine(OSystem *system, const GameDescription &description)
	: Engine(system), _framePeriod(kFramePeriod), _restartCountdown(0), _settingsChanged(false),
	  _gameDescription(description), _state(nullptr), _loadingAtStart(false), _lightGunEnabled(false),
	  _spareSaveByte(false),
	  _consolePresentation(new ConsolePresentation()), _presentation(_consolePresentation.get()) {
	assert(system);
	MemMapping::initMapping(description.version != 0 ? 1 : 0);
}

// The parts hold raw pointers to one another, so the order matters: the graphics engine was given
// the sound engine and goes before it, and the interface goes before the queue, graphics and
// translator it was given.
VeltrinkEngine::~VeltrinkEngine() {
	_actionSeq.reset();
	_scriptEngine.reset();
	_scriptServices.reset();
	_ui.reset();
	_cmdQueue.reset();
	_input.reset();
	_gfx.reset();
	_memHandler.reset();
	_module.reset();
	_saveLoad.reset();
	// The interface, script engine and graphics engine, which were given this block or pointers
	// into it, are gone by now.
	_scd = ResourcePointer();
	// The sound device reads its files through the file access.
	_snd.reset();
	_fio.reset();
	_translator.reset();
}

// The order is fixed by what each step takes: sound needs the file access made by initResource,
// and graphics needs both the sound engine and the loaded subcode block. On an early return the
// parts built so far stay in their members until the destructor runs.
Common::Error VeltrinkEngine::startUp() {
	const Common::Error resource = initResource();
	if (resource.getCode() != Common::kNoError)
		return resource;
	if (!initSound())
		return Common::kAudioDeviceInitFailed;
	if (!initGfx())
		return Common::kUnsupportedColorMode;
	_saveLoad.reset(new SaveLoadManager(this));
	_cmdQueue.reset(new CmdQueue(this));
	_ui.reset(new UI(_gfx.get(), _cmdQueue.get(), &_scd, _translator.get()));
	_input.reset(InputHandler::create((Common::Platform)_gameDescription.platform, _eventMan, _gfx.get(), _ui.get()));
	if (!_input)
		return Common::kUnknownError;
	_actionSeq.reset(new ActionSequenceHandler(this, _scd, _gameDescription.version != 0));
	_memHandler.reset(new MemAccessHandler(this, _saveLoad.get()));
	// _state is bound by reference here and is still null.
	_scriptServices.reset(new EngineScriptServices(_ui.get(), _actionSeq.get(), _memHandler.get(), _saveLoad.get(), _state));
	_scriptEngine.reset(new ScriptEngine(_cmdQueue.get(), _scriptServices.get(), _scd));
	return Common::kNoError;
}

// One pass of the loop is one whole game, from boot logo to restart or quit. reset() comes first
// so that a restarted game does not inherit picture or sound from the last one.
Common::Error VeltrinkEngine::run() {
	const Common::Error e = startUp();
	if (e.getCode() != Common::kNoError)
		return e;
	bool ok = true;
	while (ok && !shouldQuit()) {
		reset();
		ok = start();
	}
	return ok ? Common::kNoError : Common::kUnknownError;
}

Common::Error VeltrinkEngine::initResource() {
	_translator.reset(new FanTranslationHandler((Common::Platform)_gameDescription.platform,
	                                            (Common::Language)_gameDescription.language,
	                                            (Common::Language)_gameDescription.translationLanguage,
	                                            FanTranslationHandlerDetection::kTranslate));
	_fio.reset(new FIO(this));
	uint32 size = 0;
	// A null block and a block of size 0 are separate errors. Past both tests _scd has a nonzero
	// size, which initGfx asserts.
	ByteBuffer data = _fio->fileData(FIO::kFileSubcode, &size);
	const char *name = FIO::_resFileList[FIO::kFileSubcode];
	if (!data)
		return Common::Error(Common::kReadingFailed, Common::String::format("%s is missing, cannot be read or is too large", name));
	if (size == 0)
		return Common::Error(Common::kReadingFailed, Common::String::format("%s is empty", name));
	// The block's ownership moves into _scd, bound to its base address, so that makePtr can turn
	// MEM_ addresses into places inside it.
	_scd = ResourcePointer(std::move(data), size, 0, MEM_SUBCODE_LOCATION, name);
	_translator->loadFile(FIO::kFileSubcode, FanTranslationHandler::kResourceSubcode);
	return Common::kNoError;
}

bool VeltrinkEngine::initSound() {
	assert(_mixer);
	assert(_fio);
	if (!_presentation)
		return false;
	_snd.reset(_presentation->createSoundEngine(_fio.get(), (Common::Platform)_gameDescription.platform,
	                                             (int)_gameDescription.soundDeviceFlags));
	// A sound engine that fails to initialise is dropped at once, so a non-null _snd means a
	// working one. syncSoundSettings and pauseEngineIntern rely on that test.
	if (!_snd || !_snd->init(_mixer)) {
		_snd.reset();
		return false;
	}
	syncSoundSettings();
	return true;
}

// The first 4-byte format without alpha wins at once; failing that, the last 2-byte one is taken,
// since twoByte is overwritten as the loop goes on. A list of two 2-byte formats A, B gives B.
// With no match, format is left untouched.
bool VeltrinkEngine::choosePixelFormat(const Common::List<Graphics::PixelFormat> &formats,
                                       Graphics::PixelFormat &format) {
	bool haveTwoByte = false;
	Graphics::PixelFormat twoByte;
	for (const Graphics::PixelFormat &f : formats) {
		if (f.aBits() != 0)
			continue;
		if (f.bytesPerPixel == 4) {
			format = f;
			return true;
		}
		if (f.bytesPerPixel == 2) {
			twoByte = f;
			haveTwoByte = true;
		}
	}
	if (haveTwoByte)
		format = twoByte;
	return haveTwoByte;
}

bool VeltrinkEngine::initGfx() {
	assert(_snd);
	if (!choosePixelFormat(_system->getSupportedFormats(), _pixelFormat))
		error("%s(): No suitable color mode found", "initGfx");
	const bool aspectRatio = ConfMan.getBool("aspect_ratio");
	_gfx.reset(_presentation->createGraphicsEngine(&_pixelFormat, _system, (Common::Platform)_gameDescription.platform,
	                                                _vmInfo, _snd.get(), aspectRatio));
	if (!_gfx)
		return false;
	// The screen is opened after the graphics engine exists because the engine supplies the real
	// size.
	initGraphics(_gfx->realScreenWidth(), _gfx->realScreenHeight(), &_pixelFormat);
	assert(_scd.dataSize() != 0);
	const ResourcePointer glyphs = _scd.makePtr(MEM_RAWDATA_04);
	const ResourcePointer widths = _scd.makePtr(MEM_RAWDATA_05);
	// The whole font lies in the block, or the block is not the game's.
	glyphs.checkOffset(kFontGlyphBytes - 1, "initGfx");
	// Offsets count from 0, so the last width is at 101 for a count of 102.
	widths.checkOffset(kFontWidthCount - 1, "initGfx");
	_gfx->setTextFont(glyphs(), kFontGlyphBytes, widths(), kFontWidthCount);
	return true;
}

// Runs before each start(), the first included, and uses _gfx and _snd untested, so startUp must
// have succeeded.
void VeltrinkEngine::reset() {
	_gfx->reset(kResetPalette | kResetAnimator1 | kResetAnimator2 | kResetTransitions);
	_snd->fmSendCommand(241, 1, 0);
	_snd->pcmSendCommand(255, -1);
	_snd->cdaStop();
}

bool VeltrinkEngine::start() {
	// The game begun again after its restart's count-down counts its play time from 0.
	if (_restartCountdown != 0)
		setTotalPlayTime(0);
	// Every run begins with the same random sequence.
	Util::rngReset();
	GameState state;
	_saveLoad->loadSettings(state.config);
	_saveLoad->updateSaveSlotsStatus(state);
	_saveLoad->enableSaving(false);
	_memHandler->setGameState(&state);
	// From here the script services and loadGameState can reach this run's state.
	_state = &state;

	// The save named at start is loaded before the first run's first frame; one that is refused
	// has been told, and the game begins as it does without it.
	if (_restartCountdown == 0 && startSaveSlot() >= 0) {
		// While the flag is set, loadGameState loads straight into _state instead of leaving a
		// request for the frame loop.
		_loadingAtStart = true;
		loadGameStateAtStart();
		_loadingAtStart = false;
	}
	playBootLogoAnimation(state);

	// Cleared after the logo, which reads it to tell a first run from a restart, and before the
	// loop: a restart arrives with the value 1, which would end the loop at once.
	_restartCountdown = 0;
	FrameClock clock;
	while (!shouldQuit() && _restartCountdown != 1)
		runFrame(state, clock);
	// The state is about to go out of scope, so both borrowed pointers are cleared first.
	_state = nullptr;
	_memHandler->setGameState(nullptr);
	return true;
}

void VeltrinkEngine::runFrame(GameState &state, FrameClock &clock) {
	// The deadline is taken from the clock at the start of each frame; fractions of a
	// millisecond carry over, lateness is not made up.
	clock.frameTime += _framePeriod;
	// If a period were worth 16.5 ms, successive frames would be given 16, 17, 16, 17 ms, the
	// remainder below being kept for the next frame.
	const uint32 deadline = getUnpausedMillis() + clock.frameTime / kFrameUnitsPerMs;
	clock.frameTime %= kFrameUnitsPerMs;

	// This runs before updateModuleState, so a gameMode of -1 set there is acted on in the next
	// frame at the earliest.
	updateMainState(state);
	_vmInfo.cdaTime = _snd->cdaIsPlaying() ? _snd->cdaGetTime() : 0;
	// The result is dropped, but the draw moves the sequence on, so the numbers the game gets
	// depend on how many frames have passed.
	Util::rngMakeNumber();
	_gfx->setVar(3, 0);
	_gfx->setVar(10, 0);

	_ui->moveFlashLight();
	// While the graphics are busy, neither the queue nor the module advances. Running the queue
	// can itself make them busy, hence the second test. Text, input and sound go on regardless.
	if (!_gfx->busy(0)) {
		bool stalled = false;
		if (_cmdQueue->enabled()) {
			_cmdQueue->run(state);
			stalled = _gfx->busy(0);
		}
		if (!stalled) {
			updateModuleState(state);
			_gfx->updateAnimations();
		}
	}
	_gfx->updateText();

	// Set after both state machines have stepped, so the save handling below judges this frame's
	// state, not the last one's.
	_saveLoad->enableSaving(state.mainState == 2 && state.moduleState == 5);
	_input->update(state);
	_saveLoad->handleSaveLoad(state);
	if (_settingsChanged) {
		_settingsChanged = false;
		_saveLoad->loadSettings(state.config);
	}

	_gfx->nextFrame();
	_snd->update();

	// Play time counts only in the game proper.
	if (state.moduleState == 5) {
		// The surplus over a full second is kept by subtracting, not zeroing, so play time does
		// not drift.
		clock.playTime += _framePeriod;
		if (clock.playTime >= kUnitsPerSecond) {
			clock.playTime -= kUnitsPerSecond;
			state.playTime++;
		}
	}
	// A count set to 100 during a frame is 99 at that frame's end and 1 after 99 frames, which
	// ends the loop. It is left at 1, not 0, and so marks the next run as a restart.
	if (_restartCountdown != 0)
		_restartCountdown--;
	delayUntil(deadline);
}

// The frames are paced on the game's clock, which stands still while a host dialog holds the
// game (the host's menu may open within a frame): the time it was open is no lateness, or the
// animations that catch up on dropped frames would run on ahead of the sound, paused with it.
uint32 VeltrinkEngine::delayUntil(uint32 targetMillis) {
	const uint32 now = getUnpausedMillis();
	// The lateness is a signed distance: a deadline past the clock's wrap is still ahead.
	const int32 late = (int32)(now - targetMillis);
	if (late > 0)
		_vmInfo.droppedFrames = (uint16)MIN<uint64>((uint64)late * kFrameUnitsPerMs / _framePeriod, 0xFFFF);
	else
		_vmInfo.droppedFrames = 0;
	// Unsigned subtraction holds across the wrap: with now at 0xFFFFFFFB and a target of 5, late
	// is -10 and the wait is 10 ms.
	if (late < 0)
		_system->delayMillis(targetMillis - now);
	// This is the time read on entry, before the wait.
	return now;
}

void VeltrinkEngine::playBootLogoAnimation(GameState &state) {
	// The launcher named a saved game: no logo on the first run.
	if (_restartCountdown == 0 && startSaveSlot() >= 0)
		return;
	_snd->fmSendCommand(242, -1, 0);
	int frame = 0;
	uint32 frameTime = 0;
	// displayBootLogoFrame returns the number of the next frame, and -1 ends the logo. Input and
	// sound are updated here because runFrame is not yet running.
	while (frame != -1 && !shouldQuit()) {
		frameTime += _framePeriod;
		const uint32 deadline = getUnpausedMillis() + frameTime / kFrameUnitsPerMs;
		frameTime %= kFrameUnitsPerMs;
		const int next = _gfx->displayBootLogoFrame(frame);
		// Tested on the step from 6 to 7, so a number that came back unchanged would not start the
		// sound twice.
		if (frame == 6 && next == 7)
			_snd->fmSendCommand(63, -1, 0); // the logo's sound
		frame = next;
		_input->update(state);
		_snd->update();
		delayUntil(deadline);
	}
}

// Cancels what would otherwise cut into a newly entered game: a count-down left running would
// still end the run on reaching 1.
void VeltrinkEngine::leaveTheGameUnderWay() {
	_actionSeq->abandon();
	_restartCountdown = 0;
}

void VeltrinkEngine::updateMainState(GameState &state) {
	// Holds the main state until the queue has run dry and the low three bits of the PCM status
	// are clear, so a step does not overtake the commands of the one before.
	if (state.mainStateFlags & kMainWaitIdle) {
		if (_cmdQueue->enabled() || (_snd->pcmGetStatus()->deviceStatus & 0x07) != 0)
			return;
		state.mainStateFlags &= ~kMainWaitIdle;
	}
	CmdQueue &queue = *_cmdQueue;
	switch (state.mainState) {
	case 0:
		// Waits for module state 7 to open the game proper.
		if (state.gameMode != -1)
			return;
		if (state.resumeGame)
			_gfx->setVar(5, 1);
		else
			_gfx->setVar(1, _gfx->getVar(1) | 4);
		// Each command is a 16-bit code followed by its operands, whose number and width must
		// match the code. Nothing runs until queue.start() after the switch.
		queue.reset();
		queue.writeUInt16(kCmdResetTextFields);
		queue.writeUInt16(kCmdDrawCommands);
		queue.writeUInt32(MEM_GFXDATA_00);
		queue.writeUInt16(kCmdDrawCommands);
		queue.writeUInt32(MEM_GFXDATA_01);
		queue.writeUInt16(kCmdInitAnimations);
		queue.writeUInt32(MEM_GFXDATA_02);
		break;
	case 1: {
		// A resumed game keeps the script number that is already in its state.
		if (!state.resumeGame)
			state.script.scriptNo = FIO::kFileFirstScript + 6;
		queue.writeUInt16(kCmdLoadResource);
		queue.writeUInt32(MEM_SCRIPT_LOCATION);
		queue.writeUInt16(state.script.scriptNo);
		queue.writeUInt16(kCmdGfxReset);
		if (state.resumeGame) {
			queue.writeUInt16(kCmdLoadResource);
			queue.writeUInt32(MEM_MODULE_LOCATION);
			// moduleWord packs two values: 0x0305 loads resource 3 here and passes 5 to the
			// post-load step below.
			queue.writeUInt16((uint16)(state.script.moduleWord >> 8));
			const SoundEngine::PCMStatus *pcm = _snd->pcmGetStatus();
			// -1 means no PCM resource to bring back, and the two commands are left out.
			if (pcm->currentResource != -1) {
				queue.writeUInt16(kCmdChatWithPortraitAnim);
				queue.writeUInt16((uint16)pcm->currentResource);
				queue.writeUInt16(kCmdPcmWait);
			}
			queue.writeUInt16(kCmdGfxPostLoadProcess);
			queue.writeUInt16((uint16)(state.script.moduleWord & 0xFF));
			const SoundEngine::FMStatus *fm = _snd->fmGetStatus();
			queue.writeUInt16(kCmdFmMusicStart);
			queue.writeUInt16(fm->lastMusicCommand);
			_snd->pcmBlock(pcm->blockFlag);
			_snd->reduceVolume2(fm->reducedVolume != 0);
			_snd->cdaRestore();
		}
		_ui->setControllerConfig((uint8)(state.config.controllerConf & 0xFF));
		break;
	}
	case 2:
		// Returns without advancing, so the game stays in state 2 until something else changes
		// mainState.
		updateScriptState(state);
		return;
	case 3:
		// moduleDone takes module state 5 on to the ending, while main state 5 stays idle.
		state.mainState = 5;
		state.moduleDone = 1;
		return;
	case 4:
		// Without this test the count would be set back to 100 in each frame and never run out.
		if (_restartCountdown == 0) {
			queue.writeUInt16(kCmdAnimPauseAll);
			queue.start();
			_restartCountdown = 100;
		}
		return;
	default:
		// 5 and above do nothing.
		return;
	}
	// Advance.
	queue.start();
	state.mainState++;
	state.mainStateFlags |= kMainWaitIdle;
}

// One cycle of the flags: none set runs the script and sets post-processing; that either clears
// back to none, so the script runs on, or offers the verbs and awaits input; a choice clears back
// to none. kMainWaitIdle, added between steps, is cleared by updateMainState before this is called
// again.
void VeltrinkEngine::updateScriptState(GameState &state) {
	if (state.mainStateFlags & kMainPostProcess) {
		if (_scriptEngine->postProcess(state.script)) {
			// The verbs are offered: the scene's pointers go and the verb area's colours come.
			for (uint8 slot = 5; slot <= 14; slot++)
				_gfx->setAnimParameter(slot, kAnimActive, 0);
			_cmdQueue->writeUInt16(kCmdPalOps);
			_cmdQueue->writeUInt32(MEM_PALDATA_06);
			_cmdQueue->start();
			state.mainStateFlags |= kMainWaitIdle | kMainAwaitInput;
		}
		state.mainStateFlags &= ~kMainPostProcess;
	} else if (state.mainStateFlags & kMainAwaitInput) {
		_gfx->setVar(11, 0xFF);
		// The prompt is tried only once drawVerbs reports true. Otherwise the same step is
		// repeated after the queue is idle.
		if (_ui->drawVerbs() && _ui->verbsTabInputPrompt(state.inputState)) {
			_scriptEngine->processInput();
			state.mainStateFlags &= ~kMainAwaitInput;
		} else {
			state.mainStateFlags |= kMainWaitIdle;
		}
	} else if (state.mainStateFlags == 0) {
		_scriptEngine->run(state.script);
		_cmdQueue->start();
		state.mainStateFlags |= kMainWaitIdle | kMainPostProcess;
	}
}

void VeltrinkEngine::loadModule(int index, const Common::String &askedBy) {
	// The old module is released before the new one is loaded, so the two do not exist side by
	// side.
	_module.reset();
	_module.reset(_fio->loadModule(index));
	// A module number from the data or a save that names no game file.
	if (!_module)
		error("%s%s(): Unable to load module %d", askedBy.c_str(), "loadModule", index);
}

// A new game goes through states 0, 1, 2, 7, 5 and 6; a resumed one skips the intro, going from 1
// to 7. Called once in a frame that is not stalled by the graphics, so the steps and countdown
// below count those frames.
void VeltrinkEngine::updateModuleState(GameState &state) {
	_vmInfo.moduleTicks++;
	switch (state.moduleState) {
	case -1:
		_snd->cdaStop();
		state.moduleState = 0;
		break;

	case 0: // load the title
		switch (state.moduleStep) {
		case 0:
			state.moduleStep = 1;
			break;
		case 1:
			if (_snd->cdaIsPlaying())
				break;
			loadModule(FIO::kFileDataD2);
			state.moduleStep = 2;
			break;
		case 2:
			state.moduleStep = 3;
			break;
		case 3:
			state.moduleStep = 0;
			state.moduleDone = 0;
			state.moduleState = 1;
			break;
		default:
			break;
		}
		break;

	case 1: // the title
		switch (state.moduleStep) {
		case 0:
			state.frameProc = 0;
			state.moduleStep = 1;
			_snd->pcmInitSound(kTitlePcmSound);
			break;
		case 1:
			if ((_snd->pcmGetStatus()->deviceStatus & 0x0F) == 0)
				state.moduleStep = 2;
			break;
		case 2:
			if (_module)
				_module->run(state);
			if (state.moduleDone != 0) {
				_saveLoad->saveSettings(state.config);
				state.moduleStep = 0;
				state.moduleDone = 0;
				state.moduleState = state.resumeGame ? 7 : 2;
				state.modIndex = 0;
				// Any value but -1 keeps main state 0 waiting through the intro.
				state.gameMode = 1;
			}
			break;
		default:
			break;
		}
		break;

	case 2: // the intro
		switch (state.moduleStep) {
		case 0:
			// Acts on multiples of 32 frames. If CD audio is playing it is stopped now and the
			// module is loaded at a later multiple.
			if (_gfx->frameCount() % 32 != 0)
				break;
			if (_snd->cdaIsPlaying()) {
				_snd->cdaStop();
			} else {
				assert(state.modIndex >= 0 && state.modIndex < ARRAYSIZE(scids));
				loadModule(scids[state.modIndex]);
				state.moduleStep = 1;
			}
			break;
		case 1:
			if (_gfx->frameCount() % 32 == 0 && _fio->loadingCompleted()) {
				state.frameProc = -1;
				state.moduleStep = 2;
			}
			break;
		case 2:
			if (_module)
				_module->run(state);
			if (state.moduleDone < 0) {
				// The player skipped: fade out, then clear the screen.
				state.moduleDone = 0;
				state.countdown = 10;
				state.moduleStep = 3;
				_gfx->enqueuePaletteEvent(_scd.makePtr(MEM_PALDATA_07));
			} else if (state.moduleDone > 0) {
				// After the first module, moduleDone is cleared so that step 0 loads the second.
				// After the second it stays set, and the test below the switch leaves the intro.
				if (state.modIndex == 0) {
					state.modIndex = 1;
					state.moduleDone = 0;
				}
				_gfx->reset(kResetAnimator2);
				state.moduleStep = 0;
			}
			break;
		case 3:
			// From 10, the draw commands go out on the ninth call, at 1, and the intro ends on the
			// tenth, at 0.
			state.countdown--;
			if (state.countdown == 1) {
				_gfx->enqueueDrawCommands(_scd.makePtr(MEM_GFXDATA_10));
			} else if (state.countdown == 0) {
				state.moduleDone = -1;
				state.moduleStep = 0;
				_gfx->reset(kResetExtendedDefaults);
			}
			break;
		default:
			break;
		}
		if (state.moduleDone != 0) {
			state.moduleDone = 0;
			state.moduleState = 7;
			state.moduleStep = 0;
			_gfx->transitionCommand(0xFF);
			_gfx->setVar(9, 1);
			_gfx->reset(kResetPalette | kResetAnimator2);
		}
		break;

	case 3:
		state.moduleDone = 0;
		state.moduleState = 0;
		state.moduleStep = 0;
		_gfx->reset(kResetTransitions);
		break;

	case 5: // the game proper
		if (state.moduleDone != 0) {
			state.moduleState = 6;
			state.moduleStep = 0;
			state.moduleDone = 0;
		}
		break;

	case 6: // the ending
		switch (state.moduleStep) {
		case 0:
			// The ending waits until animation 31 is no longer active.
			if (_gfx->getAnimParameter(31, kAnimActive) == 0) {
				_gfx->reset(kResetDefaults | kResetAnimator2);
				_gfx->setVar(11, 0xFF);
				state.moduleStep = 1;
				state.frameProc = -1;
				state.frameProcStep = 0;
			}
			break;
		case 1:
			if (_snd->cdaIsPlaying())
				break;
			loadModule(FIO::kFileDataY16);
			state.moduleStep = 2;
			break;
		case 2:
			if (_fio->loadingCompleted())
				state.moduleStep = 3;
			break;
		case 3:
			if (_module)
				_module->run(state);
			if (state.moduleDone != 0) {
				// Step 4 has no case, so nothing more happens here while the count runs down to
				// the restart.
				_restartCountdown = 100;
				state.moduleStep = 4;
			}
			break;
		default:
			break;
		}
		break;

	case 7: // enter the game
		switch (state.moduleStep) {
		case 0:
			_snd->cdaStop();
			state.moduleStep = 1;
			break;
		case 1:
		case 2:
		case 3:
			state.moduleStep++;
			break;
		case 4:
			state.moduleState = 5;
			state.moduleStep = 0;
			// Releases main state 0, which sets up the screen and then loads the script.
			state.gameMode = -1;
			break;
		default:
			break;
		}
		break;

	default: // 4 and others: nothing
		break;
	}
}

// The bias is the last position's distance from the centre. For an even height, height / 2 + (256
// - height) / 2 is 128: on a 256 by 224 screen, position (130, 130) gives 130 - 128 = 2 across and
// 130 - 112 - 16 = 2 down.
void VeltrinkEngine::calibrateLightGun(GameState &state) {
	const Common::Point &pos = _input->getLightGunLastRealPos();
	const int16 width = (int16)_gfx->screenWidth();
	const int16 height = (int16)_gfx->screenHeight();
	state.config.lightGunBias.x = (int16)(pos.x - width / 2);
	state.config.lightGunBias.y = (int16)(pos.y - height / 2 - (256 - height) / 2);
}

void VeltrinkEngine::enableLightGun(bool on) {
	_input->enableLightGun(on);
	_lightGunEnabled = on;
}

bool VeltrinkEngine::hasFeature(EngineFeature f) const {
	// Tests the enumerators' numeric values, so reordering EngineFeature would change the answer.
	return (int)f >= 1 && (int)f <= 4;
}

void VeltrinkEngine::syncSoundSettings() {
	Engine::syncSoundSettings();
	// The sound chip plays on the plain sound type with the music and effect volumes applied by
	// the chip itself; the host gives that type the effects' volume, which would apply it again:
	// the type plays at full volume (muted with the rest).
	if (_mixer)
		_mixer->setVolumeForSoundType(Audio::Mixer::kPlainSoundType, Audio::Mixer::kMaxMixerVolume);
	if (!_snd)
		return;
	// 192 stands for a volume whose key is not set; mute overrides both keys.
	int music = 192;
	int sfx = 192;
	if (ConfMan.hasKey("mute") && ConfMan.getBool("mute")) {
		music = 0;
		sfx = 0;
	} else {
		if (ConfMan.hasKey("music_volume"))
			music = ConfMan.getInt("music_volume");
		if (ConfMan.hasKey("sfx_volume"))
			sfx = ConfMan.getInt("sfx_volume");
	}
	_snd->setMusicVolume(music);
	_snd->setSoundEffectVolume(sfx);
}

// Just raises a flag; runFrame rereads the settings after input and save handling, not in the
// middle of a step.
void VeltrinkEngine::applyGameSettings() {
	_settingsChanged = true;
}

// At start the load happens now, and a refusal comes back as the error text. Later, kNoError says
// that the request was passed on, not that the game was loaded.
Common::Error VeltrinkEngine::loadGameState(int slot) {
	if (_loadingAtStart && _state) {
		const Common::String refusal = _saveLoad->loadSlot(slot, *_state);
		return refusal.empty() ? Common::Error(Common::kNoError) : Common::Error(Common::kReadingFailed, refusal);
	}
	_saveLoad->requestLoad(slot);
	return Common::kNoError;
}

bool VeltrinkEngine::canLoadGameStateCurrently(Common::U32String *) {
	return true;
}

Common::Error VeltrinkEngine::saveGameState(int slot, const Common::String &desc, bool) {
	_saveLoad->requestSave(slot, desc, false);
	return Common::kNoError;
}

bool VeltrinkEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	const char *why = nullptr;
	// The first reason that applies is the one told. When saving is allowed, msg still receives
	// the general text, so callers must go by the return value.
	if (!_saveLoad->canSaveHere())
		why = _saveLoad->savingEnabled() ? "The game keeps a scene's state to go back to."
		                                  : "The game proper has not begun.";
	else if (!_ui->canSaveHere())
		why = _ui->whyNoSaveHere();
	else if (!_actionSeq->canSaveHere())
		why = "A shooting sequence is under way.";
	// The reason follows the general message.
	if (msg)
		*msg = Common::U32String(why ? Common::String::format("%s\n%s", kCannotSaveMessage, why) : kCannotSaveMessage);
	return !why;
}

void VeltrinkEngine::pauseEngineIntern(bool pause) {
	// The host may pause before the sound engine exists.
	if (_snd)
		_snd->pause(pause);
	// The base stops the game's clock, which paces the frames, with the sound.
	Engine::pauseEngineIntern(pause);
}

} // End of namespace Veltrink
