/*
 * Runs the title sequence, its load and options windows and the light gun calibration as a chain
 * of thirteen frame procedures. Each call of the scene runs the procedure that state.frameProc
 * selects; frameProcStep holds the step inside it, and countdown serves by turns as a timer, a
 * window's animation entry and a calibration phase. Procedures 0 to 8 lead to the menu in 9, which
 * goes to the load window in 10 or straight to the options in 11, and 12 reports the module as
 * done. Procedures rely on the countdown left by the ones before them, so its values have to be
 * changed with both sides in view.
 */
#include "common/textconsole.h"

#include "veltrink/memmap.h"
#include "veltrink/presentation.h"
#include "veltrink/records.h"
#include "veltrink/scenes.h"
#include "veltrink/veltrink.h"

namespace Veltrink {

namespace {

const uint16 kUp = kPadUp;
const uint16 kDown = kPadDown;
const uint16 kLeft = kPadLeft;
const uint16 kRight = kPadRight;
const uint16 kButtonA = kPadA;
const uint16 kButtonsABC = kPadA | kPadB | kPadC;
const uint16 kStart = 0x80;
const uint16 kTrigger = 0x100;
const uint16 kGunStart = 0x200;

// Draw-command tables of the load and options windows in the title module.
const uint32 kLoadOpenTable = 0x29142;
const uint32 kLoadOpenTable2 = 0x29412;
const uint32 kLoadCloseTable = 0x296C6;
const uint32 kLoadCancelled = 0x29806;
const uint32 kOptionsOpenTable = 0x29292;
const uint32 kOptionsOpenTable2 = 0x29554;

const int kSlots = 4;
const int16 kOptions = 5;
const int16 kCalibrateEntry = 3;
const uint16 kCalibrationEndFrames = 180;

// One press's move of a menu cursor: up and down together cancel out.
int16 moveOf(uint16 pressed) {
	return (int16)(((pressed & kDown) ? 1 : 0) - ((pressed & kUp) ? 1 : 0));
}

} // End of anonymous namespace

SceneHandler *createSceneHandler_D2(VeltrinkEngine *vm, SceneModule *module, FIO *fio) {
	return new Scene_D2(vm, module, fio);
}

// The index is the procedure number. Procedures 7, 9 and 10 step over or back by changing
// frameProc themselves, so an entry put in between shifts their targets.
const Scene_D2::FrameProc Scene_D2::frameProcTable[13] = {
	&Scene_D2::frameUpdate00, &Scene_D2::frameUpdate01, &Scene_D2::frameUpdate02, &Scene_D2::frameUpdate03,
	&Scene_D2::frameUpdate04, &Scene_D2::frameUpdate05, &Scene_D2::frameUpdate06, &Scene_D2::frameUpdate07,
	&Scene_D2::frameUpdate08, &Scene_D2::frameUpdate09, &Scene_D2::frameUpdate10, &Scene_D2::frameUpdate11,
	&Scene_D2::frameUpdate12
};

Scene_D2::Scene_D2(VeltrinkEngine *vm, SceneModule *module, FIO *)
	: _vm(vm), _module(module), _optionCursor(0), _slotCursor(0), _waitFrames(0), _cancelled(0) {
	for (const FrameProc &p : frameProcTable)
		_procs.push_back(Common::SharedPtr<Proc>(new Proc(this, p)));
}

void Scene_D2::operator()(GameState &state) {
	if (state.frameProc < 0 || state.frameProc >= (int)_procs.size() || !_procs[state.frameProc]->isValid())
		error("%s(): Invalid call to frame proc %d", "operator()", state.frameProc);
	(*_procs[state.frameProc])(state);
}

void Scene_D2::next(GameState &state) {
	state.frameProc++;
	state.frameProcStep = 0;
}

void Scene_D2::runGfxScript(int n) {
	_vm->gfx()->runScript(_module->getGfxData(), n);
}

void Scene_D2::script(int n) {
	_vm->gfx()->reset(kResetExtendedDefaults);
	runGfxScript(n);
}

void Scene_D2::palette(uint32 address) {
	_vm->gfx()->enqueuePaletteEvent(_module->getPtr((int)address));
}

void Scene_D2::drawEntry(uint32 table, int entry) {
	_vm->gfx()->enqueueDrawCommands(_module->getPtr((int)table).getDataFromTable(entry));
}

void Scene_D2::frameUpdate00(GameState &state) {
	if (state.frameProcStep == 0) {
		const bool mono = state.config.disableStereo != 0;
		_vm->sound()->fmSendCommand(mono ? 243 : 244, 0, 0);
		_vm->sound()->pcmSendCommand(mono ? 252 : 253, -1);
		state.frameProcStep = 1;
	} else {
		next(state);
	}
}

void Scene_D2::frameUpdate01(GameState &state) {
	if (state.frameProcStep == 0) {
		_vm->sound()->cdaPlay(2);
		state.frameProcStep = 1;
	} else if (_vm->sound()->cdaIsPlaying()) {
		next(state);
	}
}

void Scene_D2::frameUpdate02(GameState &state) {
	_vm->gfx()->reset(kResetExtendedDefaults);
	_vm->gfx()->transitionCommand(1);
	_vm->gfx()->setScrollStep(5, 256);
	runGfxScript(0);
	state.countdown = 24;
	next(state);
}

// The countdown is lowered before the test, so the 24 set by frameUpdate02 lasts 24 calls, and a 0
// on entry would be stepped past. The next two procedures wait 4 and 86 calls the same way, and
// the second leaves 0, which the windows of procedures 10 and 11 need as their first entry.
void Scene_D2::frameUpdate03(GameState &state) {
	if (--state.countdown == 0) {
		_vm->gfx()->transitionCommand(7);
		state.countdown = 4;
		next(state);
	}
}

void Scene_D2::frameUpdate04(GameState &state) {
	if (--state.countdown == 0) {
		palette(MEM_PALDATA_10);
		state.countdown = 86;
		next(state);
	}
}

void Scene_D2::frameUpdate05(GameState &state) {
	if (--state.countdown == 0)
		next(state);
}

void Scene_D2::frameUpdate06(GameState &state) {
	next(state);
}

void Scene_D2::frameUpdate07(GameState &state) {
	if (state.frameProcStep == 0) {
		state.frameProcStep = 1;
		return;
	}
	// Without a save file procedure 8 runs before the menu.
	state.frameProc += state.saveInfo.usedSlots != 0 ? 2 : 1;
	state.frameProcStep = 0;
}

void Scene_D2::frameUpdate08(GameState &state) {
	if (state.frameProcStep == 0)
		state.frameProcStep = 1;
	else
		next(state);
}

void Scene_D2::frameUpdate09(GameState &state) {
	GraphicsEngine *gfx = _vm->gfx();
	const uint16 pressed = state.inputState.pressed;
	const bool saves = state.saveInfo.usedSlots != 0;
	bool finished = false;
	switch (state.frameProcStep) {
	case 0:
		gfx->transitionCommand(255);
		gfx->clearAnimParameterFlags(saves ? 17 : 16, kAnimStateBits, -3);
		state.frameProcStep += saves ? 1 : 2;
		return;
	case 1: // continue or a new game
		if (pressed & (kUp | kDown))
			gfx->clearAnimParameterFlags(17, kAnimStateBits, -3);
		if (pressed & kStart) {
			gfx->setAnimParameter(17, kAnimStateBits, 3);
			state.resumeGame = 1;
			// Script step 3 of slot 17 stands for a new game: this extra increment, with the one
			// below, takes 9 to 11 and passes over the load window. Otherwise 10 comes next, with
			// resumeGame still 1.
			if (gfx->getAnimParameter(17, kAnimScriptStep) == 3) {
				state.resumeGame = 0;
				state.frameProc++;
			}
			finished = true;
		}
		break;
	case 2: // a new game only
		if (pressed & kStart) {
			state.frameProc++;
			state.frameProcStep = 0;
			finished = true;
		}
		break;
	default:
		break;
	}
	if (finished) {
		state.frameProc++;
		state.frameProcStep = 0;
		_vm->sound()->fmSendCommand(56, 0, 2);
		gfx->setAnimParameter(16, kAnimStateBits, 3);
		gfx->setAnimParameter(17, kAnimStateBits, 3);
		_optionCursor = 0;
	}
}

void Scene_D2::frameUpdate10(GameState &state) {
	GraphicsEngine *gfx = _vm->gfx();
	const uint16 pressed = state.inputState.pressed;
	const uint16 used = state.saveInfo.usedSlots;
	switch (state.frameProcStep) {
	case 0:
		if (state.countdown == 3)
			gfx->updateSaveLoadDialog(state.saveInfo);
		// Entries 0 to 20 are drawn one per call, the second table from entry 1 on. At 21 the
		// countdown stays put, and the menu part below runs until Start or A is pressed.
		if (state.countdown != 21) {
			drawEntry(kLoadOpenTable, state.countdown);
			if (state.countdown != 0)
				drawEntry(kLoadOpenTable2, state.countdown);
			state.countdown++;
			return;
		}
		gfx->clearAnimParameterFlags(24, kAnimStateBits, 255);
		gfx->clearAnimParameterFlags(25, kAnimStateBits, 255);
		{
			int16 move = moveOf(pressed);
			_slotCursor = (int16)((_slotCursor + move) & 3);
			// A pressed direction passes over empty slots; with none pressed the cursor still
			// comes to rest on a used slot, and at most once round.
			if (move == 0)
				move = 1;
			// With slots 0 and 2 used (mask 5), down from 0 lands on 1, finds it empty and goes on
			// to 2; up from 0 wraps to 3 and also goes on to 2. With no slot used the loop ends
			// after four moves, where it began.
			for (int i = 0; i < kSlots && !(used & (1 << _slotCursor)); i++)
				_slotCursor = (int16)((_slotCursor + move) & 3);
		}
		gfx->setAnimParameter(24, kAnimScriptStep, _slotCursor * 4);
		gfx->setAnimParameter(25, kAnimScriptStep, _slotCursor * 4);
		if (pressed & kStart) {
			_vm->sound()->fmSendCommand(56, 0, 2);
			state.loadRequest = (int16)(_slotCursor + 1);
			_cancelled = 0;
		} else if (pressed & kButtonA) {
			_cancelled = 1;
		} else {
			return;
		}
		gfx->setAnimParameter(24, kAnimStateBits, 3);
		gfx->setAnimParameter(25, kAnimStateBits, 3);
		state.frameProcStep = 1;
		state.countdown = 0;
		break;
	case 1:
		if (state.countdown != 20) {
			drawEntry(kLoadCloseTable, state.countdown);
			state.countdown++;
		} else if (_cancelled || _vm->saveLoad()->titleLoadRefused()) {
			// A save that was refused leaves the title as it was: back to its menu.
			state.countdown = 2;
			state.frameProcStep = 2;
			gfx->enqueueDrawCommands(_module->getPtr((int)kLoadCancelled));
		} else {
			// The options window in procedure 11 takes countdown as its entry number and has to
			// start at 0.
			state.countdown = 0;
			next(state);
		}
		break;
	case 2:
		if (--state.countdown == 0) {
			// Returns to step 1 of the menu, not step 0, so the transition command there is not
			// sent again. Script step 0 in slot 17 takes the choice off new game, which is 3.
			state.frameProc--;
			state.frameProcStep = 1;
			gfx->setAnimParameter(17, kAnimStateBits, 1);
			gfx->setAnimParameter(17, kAnimScriptStep, 0);
		}
		break;
	default:
		break;
	}
}

// Steps 1 to 4 are the trip to calibration and back: a wait of ten calls, script 7, the set-up,
// the calibration, another wait of ten and script 8. The last wait leaves countdown at 0, so the
// options window in step 0 opens anew from its first entry.
void Scene_D2::frameUpdate11(GameState &state) {
	switch (state.frameProcStep) {
	case 0:
		optionsWindow(state);
		break;
	case 1:
		if (--state.countdown == 0) {
			script(7);
			state.frameProcStep = 2;
		}
		break;
	case 2: {
		GraphicsEngine *gfx = _vm->gfx();
		state.countdown = 0;
		_waitFrames = 0;
		_vm->enableLightGun(true);
		gfx->setAnimParameter(16, kAnimStateBits, 3);
		for (uint8 slot = 16; slot <= 19; slot++)
			gfx->setAnimParameter(slot, kAnimScriptStep, 0);
		for (uint8 slot = 16; slot <= 18; slot++) {
			gfx->setAnimParameter(slot, 19, 0);
			gfx->setAnimParameter(slot, 22, 0);
		}
		state.frameProcStep = 3;
		break;
	}
	case 3:
		calibrate(state);
		break;
	case 4:
		if (--state.countdown == 0) {
			script(8);
			state.frameProcStep = 0;
		}
		break;
	default:
		break;
	}
}

void Scene_D2::optionsWindow(GameState &state) {
	GraphicsEngine *gfx = _vm->gfx();
	const uint16 pressed = state.inputState.pressed;
	Config &config = state.config;
	if (state.countdown <= 23) {
		drawEntry(kOptionsOpenTable, state.countdown);
		if (state.countdown != 0)
			drawEntry(kOptionsOpenTable2, state.countdown);
		state.countdown++;
		return;
	}
	for (uint8 slot = 32; slot <= 36; slot++)
		gfx->clearAnimParameterFlags(slot, kAnimStateBits, 255);
	int16 move = moveOf(pressed);
	// The added 5 keeps the remainder from going negative: up from 0 gives (0 - 1 + 5) % 5 = 4.
	_optionCursor = (int16)((_optionCursor + move + kOptions) % kOptions);
	// The calibration entry is there only with the light gun; the cursor never rests on it
	// otherwise, whether a direction was pressed or not.
	if (move == 0)
		move = 1;
	for (int i = 0; i < kOptions && _optionCursor == kCalibrateEntry && config.lightGunUsage == 0; i++)
		_optionCursor = (int16)((_optionCursor + move + kOptions) % kOptions);

	switch (_optionCursor) {
	case 0:
		if (pressed & (kLeft | kRight))
			config.lightGunUsage = config.lightGunUsage ? 0 : 1;
		break;
	case 1:
		if (pressed & kRight)
			config.controllerConf++;
		if (pressed & kLeft)
			config.controllerConf--;
		// Left at 0 gives (-1 + 5) % 5 = 4, and right at 4 gives 10 % 5 = 0.
		config.controllerConf = (int16)((config.controllerConf + 5) % 5);
		break;
	case 2:
		if (pressed & (kLeft | kRight))
			config.disableStereo = config.disableStereo ? 0 : 1;
		break;
	default:
		break;
	}
	gfx->setAnimParameter(32, kAnimScriptStep, _optionCursor * 4);
	// Slots 33 to 35 each have one set of steps for when the cursor is on their entry and another,
	// further on, for when it is not. With controllerConf 3, slot 34 gets step 6 under the cursor
	// and (6 + 3) * 2 = 18 otherwise.
	gfx->setAnimParameter(33, kAnimScriptStep, ((_optionCursor != 0 ? 2 : 0) + config.lightGunUsage) * 2);
	gfx->setAnimParameter(36, kAnimScriptStep, config.lightGunUsage * 2);
	gfx->setAnimParameter(34, kAnimScriptStep, ((_optionCursor != 1 ? 6 : 0) + config.controllerConf) * 2);
	gfx->setAnimParameter(35, kAnimScriptStep, ((_optionCursor != 2 ? 2 : 0) + config.disableStereo) * 2);

	// Start leaves from every entry except calibration; A, B and C act only on entry 4, which
	// leaves, and on calibration. The value is 1 for leaving and 3 for calibration, and it also
	// picks the sound, 56 or 58.
	int choice = 0;
	if (pressed & kStart)
		choice = _optionCursor == kCalibrateEntry ? 3 : 1;
	else if (pressed & kButtonsABC)
		choice = _optionCursor == 4 ? 1 : (_optionCursor == kCalibrateEntry ? 3 : 0);
	if (choice == 0)
		return;
	_vm->sound()->pcmSendCommand(choice + 55, -1);
	palette(MEM_PALDATA_12);
	state.countdown = 10;
	if (choice == 1) {
		state.frameProcStep = 0;
		next(state);
	} else {
		state.frameProcStep = 1;
	}
}

// Here countdown is the phase, not a timer: 0 sets slot 18 blinking, 1 waits for the trigger, 2
// calibrates one call later, 3 and 4 take turns moving slot 16 to each further shot, and 5 waits
// to finish. Start ends it in any phase. Both ways out set countdown to 10 for the wait in step 4
// of frameUpdate11.
void Scene_D2::calibrate(GameState &state) {
	GraphicsEngine *gfx = _vm->gfx();
	const uint16 pressed = state.inputState.pressed;
	if (pressed & kStart) {
		palette(MEM_PALDATA_12);
		state.countdown = 10;
		state.frameProcStep = 4;
		_vm->enableLightGun(false);
		return;
	}
	updateAnimBlink();
	switch (state.countdown) {
	case 0:
		gfx->setAnimParameter(18, 19, 1);
		gfx->setAnimParameter(18, 22, 1);
		state.countdown = 1;
		break;
	case 1:
		if (pressed & kTrigger) {
			_vm->sound()->pcmSendCommand(57, -1);
			gfx->setAnimParameter(18, 19, 0);
			gfx->setAnimParameter(18, 22, 0);
			gfx->setAnimParameter(19, 19, 1);
			gfx->setAnimParameter(19, 22, 1);
			state.countdown = 2;
		}
		break;
	case 2:
		_vm->calibrateLightGun(state);
		gfx->setAnimParameter(16, kAnimStateBits, 1);
		// The same place that case 4 gives for a gun position of (128, 128): 128 - 11 = 117 and
		// 128 - 35 = 93.
		gfx->setAnimParameter(16, kAnimX, 117);
		gfx->setAnimParameter(16, kAnimY, 93);
		state.countdown = 3;
		break;
	case 3:
		if (pressed & kGunStart) {
			gfx->setAnimParameter(17, 19, 1);
			gfx->setAnimParameter(17, 22, 1);
			gfx->setAnimParameter(19, 19, 0);
			gfx->setAnimParameter(19, 22, 0);
			_vm->enableLightGun(false);
			state.countdown = 5;
			_vm->sound()->fmSendCommand(29, 0, 2);
		} else if (pressed & kTrigger) {
			_vm->sound()->pcmSendCommand(57, -1);
			state.countdown = 4;
		}
		break;
	case 4:
		gfx->setAnimParameter(16, kAnimX, state.inputState.gunPos.x - 11);
		gfx->setAnimParameter(16, kAnimY, state.inputState.gunPos.y - 35);
		state.countdown = 3;
		break;
	case 5:
		// Step 2 of frameUpdate11 clears _waitFrames, so the 180 calls count anew for each
		// calibration; updateAnimBlink goes on running meanwhile.
		if (++_waitFrames >= kCalibrationEndFrames) {
			state.countdown = 10;
			palette(MEM_PALDATA_12);
			state.frameProcStep = 4;
		}
		break;
	default:
		break;
	}
}

// Counts down the 10 set by optionsWindow, then ends the module. Procedure and step go back to 0,
// so a later run starts the sequence from the top.
void Scene_D2::frameUpdate12(GameState &state) {
	if (--state.countdown == 0) {
		state.moduleDone = 1;
		state.frameProc = 0;
		state.frameProcStep = 0;
		_vm->gfx()->reset(kResetExtendedDefaults);
	}
}

// For slots 17 to 19, parameter 19 switches blinking on, 20 counts calls, 21 counts flips and 22
// is the phase, which gives state bits 1 when set and 3 when not. The phase flips every 16 calls;
// from counts of 0 the sixth flip, after 96 calls, switches blinking off, and the even number
// leaves the phase as it began. With parameter 19 at 0 the slot just keeps its phase.
void Scene_D2::updateAnimBlink() {
	GraphicsEngine *gfx = _vm->gfx();
	for (uint8 a = 17; a <= 19; a++) {
		gfx->setAnimParameter(a, kAnimStateBits, 3);
		const long phase = gfx->getAnimParameter(a, 22);
		if (phase != 0)
			gfx->setAnimParameter(a, kAnimStateBits, 1);
		if (gfx->getAnimParameter(a, 19) == 0)
			continue;
		long c = gfx->getAnimParameter(a, 20) + 1;
		if (c >= 16) {
			c = 0;
			const long n = gfx->getAnimParameter(a, 21) + 1;
			gfx->setAnimParameter(a, 22, phase ^ 1);
			gfx->setAnimParameter(a, 21, n);
			if (n > 5)
				gfx->setAnimParameter(a, 19, 0);
		}
		gfx->setAnimParameter(a, 20, c);
	}
}

} // End of namespace Veltrink
