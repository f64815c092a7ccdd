/*
 * Plays three CD-timed sequences by stepping through a fixed table of frame procedures, at most
 * one step per call. operator() first starts the track and waits until the sound engine reports it
 * playing; from then on it runs the current procedure once the CD time reaches that procedure's
 * timer, and moves state.frameProc on by one. The position lives in GameState, so a procedure can
 * hold, repeat or skip steps by changing state.frameProc before that increment. Scene_D0 and
 * Scene_D1 let the start button end them early; Scene_Y16 does not, and adds waits counted in
 * frames.
 */
#include "veltrink/scenes.h"

#include "common/textconsole.h"

#include "veltrink/memmap.h"
#include "veltrink/presentation.h"
#include "veltrink/records.h"
#include "veltrink/veltrink.h"

namespace Veltrink {

namespace {

// Tested against inputState.pressed, both for the skip in operator() and for the wait in
// Scene_Y16::frameUpdate25().
const uint16 kStartButton = 0x80;
// Timer table entries: a BCD time stamp and two bytes not read.
const int kTimerEntrySize = 6;

} // End of anonymous namespace

// The constructor reads the timer table through the module, so the module's data has to be loaded
// before a handler is made.
SceneHandler *createSceneHandler_D0(VeltrinkEngine *vm, SceneModule *module, FIO *fio) {
	return new Scene_D0(vm, module, fio);
}

SceneHandler *createSceneHandler_D1(VeltrinkEngine *vm, SceneModule *module, FIO *fio) {
	return new Scene_D1(vm, module, fio);
}

SceneHandler *createSceneHandler_Y16(VeltrinkEngine *vm, SceneModule *module, FIO *fio) {
	return new Scene_Y16(vm, module, fio);
}

// ---------------------------------------------------------------------------------------------
// TimedScene

TimedScene::TimedScene(VeltrinkEngine *vm, SceneModule *module, FIO *fio, const FrameProc *table, int count, int track,
                       uint32 timerAddress, bool startSkips)
	: _vm(vm), _module(module), _fio(fio), _track(track), _startSkips(startSkips) {
	// The functors are bound to this object and built from the table's member pointers, so the
	// table itself is needed only during construction.
	for (int i = 0; i < count; i++)
		_procs.push_back(Common::SharedPtr<Proc>(new Proc(this, table[i])));
	// Timer i belongs to procedure i, so the module's table has to hold at least count entries in
	// the order of the frame procedures.
	ResourcePointer p = _module->getPtr((int)timerAddress);
	for (int i = 0; i < count; i++) {
		_timers.push_back(p.readUINT32());
		// The pointer moves on only while another entry follows, so it does not step past the last
		// one.
		if (i + 1 < count)
			p += kTimerEntrySize;
	}
}

// One call does one step: start the track, wait for it, run one due procedure, or look at the
// start button. When several timers have already passed, the procedures catch up one per call and
// keep their order.
void TimedScene::operator()(GameState &state) {
	SoundEngine *snd = _vm->sound();
	// A frameProc of -1 marks a scene that has not begun; frameProcStep then tells whether the
	// track has been requested yet.
	if (state.frameProc == -1) {
		if (state.frameProcStep == 0) {
			snd->cdaPlay(_track);
			state.frameProcStep = 1;
		} else if (snd->cdaIsPlaying()) {
			// Procedure 0 waits for real playback, because the timers are compared with the CD
			// time.
			state.frameProc = 0;
			state.frameProcStep = 0;
		}
		return;
	}
	if (state.frameProc < 0 || state.frameProc >= (int)_procs.size() || !_procs[state.frameProc]->isValid())
		error("%s(): Invalid call to frame proc %d", "operator()", state.frameProc);
	// Both sides are plain integers here, so the time from the sound engine has to be in the same
	// BCD form as the table.
	if (snd->cdaGetTime() >= _timers[state.frameProc]) {
		(*_procs[state.frameProc])(state);
		// The increment comes after the call, so a procedure that lowered frameProc by one runs
		// again, and one that set it to 24 is followed by entry 25.
		state.frameProc++;
	} else if (_startSkips && (state.inputState.pressed & kStartButton)) {
		// Reached only in a call where no procedure was due. The -1 tells a skipped scene from the
		// 1 that finish() sets.
		state.moduleDone = -1;
		state.frameProc = 0;
	}
}

// The reset comes first, so graphics settings a procedure needs on top of the script have to be
// made after this call.
void TimedScene::script(int n) {
	_vm->gfx()->reset(kResetExtendedDefaults);
	_vm->gfx()->runScript(_module->getGfxData(), n);
}

// The address is resolved through the module, and the palette event is queued rather than carried
// out here.
void TimedScene::palette(uint32 address) {
	_vm->gfx()->enqueuePaletteEvent(_module->getPtr((int)address));
}

// Holds the scene at this entry until the track plays. For entry 4 without playback, frameProc
// goes to 3 and operator() brings it back to 4; with playback it goes 3, 4, and operator() makes
// it 5.
void TimedScene::waitUntilPlaying(GameState &state) {
	state.frameProc--;
	if (_vm->sound()->cdaIsPlaying()) {
		state.frameProc++;
		state.frameProcStep = 0;
	}
}

// Reports a normal end through moduleDone. The graphics reset is left to the caller's choice, so
// the last picture can stay in place.
void TimedScene::finish(GameState &state, bool reset) {
	state.moduleDone = 1;
	state.frameProc = 0;
	if (reset)
		_vm->gfx()->reset(kResetExtendedDefaults);
}

// ---------------------------------------------------------------------------------------------
// Scene_D0: the second part of the opening sequence

#define D0(f) static_cast<TimedScene::FrameProc>(&Scene_D0::f)
// A procedure's number is the index where it first stands. Reused ones leave gaps in the
// numbering: entry 6 is frameUpdate01 again, so there is no frameUpdate06. The casts to the base
// type hold because the functors call them on a Scene_D0 object.
const TimedScene::FrameProc Scene_D0::frameProcTable[35] = {
	D0(frameUpdate00), D0(frameUpdate01), D0(frameUpdate02), D0(frameUpdate03), D0(frameUpdate04), D0(frameUpdate05),
	D0(frameUpdate01), D0(frameUpdate07), D0(frameUpdate08), D0(frameUpdate09), D0(frameUpdate10), D0(frameUpdate11),
	D0(frameUpdate12), D0(frameUpdate08), D0(frameUpdate14), D0(frameUpdate08), D0(frameUpdate16), D0(frameUpdate08),
	D0(frameUpdate18), D0(frameUpdate08), D0(frameUpdate20), D0(frameUpdate08), D0(frameUpdate22), D0(frameUpdate08),
	D0(frameUpdate24), D0(frameUpdate08), D0(frameUpdate26), D0(frameUpdate08), D0(frameUpdate28), D0(frameUpdate08),
	D0(frameUpdate30), D0(frameUpdate31), D0(frameUpdate32), D0(frameUpdate01), D0(frameUpdate34)
};
#undef D0

// The count is taken from the table, so adding an entry also demands another timer in the module.
Scene_D0::Scene_D0(VeltrinkEngine *vm, SceneModule *module, FIO *fio)
	: TimedScene(vm, module, fio, frameProcTable, ARRAYSIZE(frameProcTable), 5, MEM_TIMERDATA_02, true) {
}

void Scene_D0::frameUpdate00(GameState &) { script(0); }
void Scene_D0::frameUpdate01(GameState &) { palette(MEM_PALDATA_40); }
// Does nothing, but takes up entry 2 and its timer; removing it would shift the later procedures
// onto the wrong times.
void Scene_D0::frameUpdate02(GameState &) {}
// Replaces the track that operator() started; entry 4 then holds the scene until the new one
// plays.
void Scene_D0::frameUpdate03(GameState &) { _vm->sound()->cdaPlay(4); }
void Scene_D0::frameUpdate04(GameState &state) { waitUntilPlaying(state); }
void Scene_D0::frameUpdate05(GameState &) { script(1); }
void Scene_D0::frameUpdate07(GameState &) { script(2); }
void Scene_D0::frameUpdate08(GameState &) { palette(MEM_PALDATA_42); }
void Scene_D0::frameUpdate09(GameState &) {
	// Set before script(), so the reset inside script() runs after this assignment.
	_vm->gfx()->setVar(9, 255);
	script(3);
}
void Scene_D0::frameUpdate10(GameState &) { palette(MEM_PALDATA_41); }
void Scene_D0::frameUpdate11(GameState &) {
	_vm->gfx()->setVar(9, 1);
	script(4);
}
void Scene_D0::frameUpdate12(GameState &) { script(5); }
void Scene_D0::frameUpdate14(GameState &) { script(6); }
void Scene_D0::frameUpdate16(GameState &) { script(7); }
void Scene_D0::frameUpdate18(GameState &) { script(8); }
void Scene_D0::frameUpdate20(GameState &) { script(9); }
void Scene_D0::frameUpdate22(GameState &) { script(10); }
void Scene_D0::frameUpdate24(GameState &) { script(11); }
void Scene_D0::frameUpdate26(GameState &) { script(12); }
void Scene_D0::frameUpdate28(GameState &) { script(13); }
void Scene_D0::frameUpdate30(GameState &) { script(14); }
void Scene_D0::frameUpdate31(GameState &) { script(15); }
void Scene_D0::frameUpdate32(GameState &) { _vm->gfx()->setAnimParameter(16, kAnimStateBits, 1); }
// Entry 34 is the last one, so the scene has to be reported as done here, before operator() would
// look for an entry 35.
void Scene_D0::frameUpdate34(GameState &state) { finish(state, true); }

// ---------------------------------------------------------------------------------------------
// Scene_D1: the first part of the opening sequence

#define D1(f) static_cast<TimedScene::FrameProc>(&Scene_D1::f)
// Numbered by first use as in Scene_D0: entries 1 and 3 are both frameUpdate01, so there is no
// frameUpdate03.
const TimedScene::FrameProc Scene_D1::frameProcTable[29] = {
	D1(frameUpdate00), D1(frameUpdate01), D1(frameUpdate02), D1(frameUpdate01), D1(frameUpdate04), D1(frameUpdate05),
	D1(frameUpdate06), D1(frameUpdate07), D1(frameUpdate08), D1(frameUpdate09), D1(frameUpdate01), D1(frameUpdate11),
	D1(frameUpdate01), D1(frameUpdate13), D1(frameUpdate01), D1(frameUpdate15), D1(frameUpdate01), D1(frameUpdate17),
	D1(frameUpdate01), D1(frameUpdate19), D1(frameUpdate01), D1(frameUpdate21), D1(frameUpdate22), D1(frameUpdate23),
	D1(frameUpdate22), D1(frameUpdate25), D1(frameUpdate22), D1(frameUpdate27), D1(frameUpdate28)
};
#undef D1

Scene_D1::Scene_D1(VeltrinkEngine *vm, SceneModule *module, FIO *fio)
	: TimedScene(vm, module, fio, frameProcTable, ARRAYSIZE(frameProcTable), 3, MEM_TIMERDATA_01, true) {
}

void Scene_D1::frameUpdate00(GameState &) { script(0); }
void Scene_D1::frameUpdate01(GameState &) { palette(MEM_PALDATA_31); }
void Scene_D1::frameUpdate02(GameState &) { script(1); }
// script() resets the graphics before it starts the new script, so the scroll step and the
// transition command follow it.
void Scene_D1::frameUpdate04(GameState &) {
	script(2);
	_vm->gfx()->setScrollStep(5, 272);
	_vm->gfx()->transitionCommand(1);
}
// Entries 5 to 9 send transition commands 8 to 12, one per timer, on top of the script that entry
// 4 started.
void Scene_D1::frameUpdate05(GameState &) { _vm->gfx()->transitionCommand(8); }
void Scene_D1::frameUpdate06(GameState &) { _vm->gfx()->transitionCommand(9); }
void Scene_D1::frameUpdate07(GameState &) { _vm->gfx()->transitionCommand(10); }
void Scene_D1::frameUpdate08(GameState &) { _vm->gfx()->transitionCommand(11); }
void Scene_D1::frameUpdate09(GameState &) { _vm->gfx()->transitionCommand(12); }
void Scene_D1::frameUpdate11(GameState &) { script(3); }
void Scene_D1::frameUpdate13(GameState &) { script(4); }
void Scene_D1::frameUpdate15(GameState &) { script(5); }
void Scene_D1::frameUpdate17(GameState &) { script(6); }
void Scene_D1::frameUpdate19(GameState &) { script(7); }
void Scene_D1::frameUpdate21(GameState &) { script(8); }
void Scene_D1::frameUpdate22(GameState &) { palette(MEM_PALDATA_30); }
void Scene_D1::frameUpdate23(GameState &) { script(9); }
void Scene_D1::frameUpdate25(GameState &) { script(10); }
void Scene_D1::frameUpdate27(GameState &) { script(11); }
void Scene_D1::frameUpdate28(GameState &state) { finish(state, true); }

// ---------------------------------------------------------------------------------------------
// Scene_Y16: the closing sequence

#define Y16(f) static_cast<TimedScene::FrameProc>(&Scene_Y16::f)
// Entries 0 to 16 follow the music. From entry 17 on, procedures also wait for the track, a
// countdown or the start button, so their timers only set the earliest moment they can run.
const TimedScene::FrameProc Scene_Y16::frameProcTable[28] = {
	Y16(frameUpdate00), Y16(frameUpdate01), Y16(frameUpdate02), Y16(frameUpdate01), Y16(frameUpdate04),
	Y16(frameUpdate01), Y16(frameUpdate06), Y16(frameUpdate01), Y16(frameUpdate08), Y16(frameUpdate01),
	Y16(frameUpdate10), Y16(frameUpdate01), Y16(frameUpdate12), Y16(frameUpdate13), Y16(frameUpdate14),
	Y16(frameUpdate15), Y16(frameUpdate16), Y16(frameUpdate17), Y16(frameUpdate18), Y16(frameUpdate19),
	Y16(frameUpdate20), Y16(frameUpdate21), Y16(frameUpdate22), Y16(frameUpdate23), Y16(frameUpdate22),
	Y16(frameUpdate25), Y16(frameUpdate26), Y16(frameUpdate27)
};
#undef Y16

// The false keeps operator() from treating the start button as a skip; this scene reads the button
// itself in frameUpdate25().
Scene_Y16::Scene_Y16(VeltrinkEngine *vm, SceneModule *module, FIO *fio)
	: TimedScene(vm, module, fio, frameProcTable, ARRAYSIZE(frameProcTable), 19, MEM_TIMERDATA_00, false) {
}

// Cancels the increment that follows in operator(): entry 18 becomes 17 and then 18 again. The
// timer is tested again before the repeat.
void Scene_Y16::repeat(GameState &state) {
	state.frameProc--;
}

void Scene_Y16::frameUpdate00(GameState &) { script(0); }
void Scene_Y16::frameUpdate01(GameState &) { palette(MEM_PALDATA_23); }
void Scene_Y16::frameUpdate02(GameState &) { script(1); }
void Scene_Y16::frameUpdate04(GameState &) { script(2); }
void Scene_Y16::frameUpdate06(GameState &) { script(3); }
void Scene_Y16::frameUpdate08(GameState &) { script(4); }
void Scene_Y16::frameUpdate10(GameState &) { script(5); }
void Scene_Y16::frameUpdate12(GameState &) { script(6); }
void Scene_Y16::frameUpdate13(GameState &) { palette(MEM_PALDATA_21); }
void Scene_Y16::frameUpdate14(GameState &) { script(7); }
void Scene_Y16::frameUpdate15(GameState &) { palette(MEM_PALDATA_22); }
void Scene_Y16::frameUpdate16(GameState &) { script(8); }

// Waits for the track to end, then chooses the ending. With a saveCounter of 0 the scene goes on
// to entry 18; otherwise frameProc becomes 24, operator() raises it to 25, and the scene goes
// straight to the wait for the start button.
void Scene_Y16::frameUpdate17(GameState &state) {
	if (_vm->sound()->cdaIsPlaying()) {
		repeat(state);
		return;
	}
	// Used by entry 18, which lets 299 calls repeat and goes on at the 300th.
	state.countdown = 300;
	// A game that was saved skips the extra picture.
	if (state.saveInfo.saveCounter != 0)
		state.frameProc = 24;
}

// Counts down the 300 frames, then queues a palette and leaves a countdown of 64 for
// frameUpdate19().
void Scene_Y16::frameUpdate18(GameState &state) {
	if (--state.countdown != 0) {
		repeat(state);
		return;
	}
	state.countdown = 64;
	palette(MEM_PALDATA_20);
}

// The shared frame wait. It expects an earlier procedure to have set a countdown above 0: a value
// of 64 gives 63 repeats and moves on at the 64th call.
void Scene_Y16::frameUpdate19(GameState &state) {
	if (--state.countdown != 0)
		repeat(state);
}

void Scene_Y16::frameUpdate20(GameState &) { _vm->sound()->cdaPlay(2); }

// The opposite wait to frameUpdate17(): it repeats until the track started by entry 20 is playing,
// then leaves 24 frames for frameUpdate22().
void Scene_Y16::frameUpdate21(GameState &state) {
	if (_vm->sound()->cdaIsPlaying())
		state.countdown = 24;
	else
		repeat(state);
}

// Stands in the table twice: entry 22 counts the 24 frames from frameUpdate21(), entry 24 the 300
// frames from frameUpdate23().
void Scene_Y16::frameUpdate22(GameState &state) { frameUpdate19(state); }

// The countdown set here is how long the picture of script 9 stays before entry 25 begins to look
// at the button.
void Scene_Y16::frameUpdate23(GameState &state) {
	state.countdown = 300;
	script(9);
}

// Has no time limit. Both paths out of frameUpdate17() meet here, so saved and unsaved games end
// in the same way.
void Scene_Y16::frameUpdate25(GameState &state) {
	if (!(state.inputState.pressed & kStartButton)) {
		repeat(state);
		return;
	}
	// Entry 26 counts these 64 frames after the palette event, before the scene is reported as
	// done.
	state.countdown = 64;
	palette(MEM_PALDATA_20);
}

void Scene_Y16::frameUpdate26(GameState &state) { frameUpdate19(state); }
// Passes false, so the graphics are not reset here as they are at the end of the other two
// sequences.
void Scene_Y16::frameUpdate27(GameState &state) { finish(state, false); }

} // End of namespace Veltrink
