/*
 * Declares scene handlers that are called again and again with the shared GameState and do a small
 * step each time. TimedScene holds the common machinery: a list of procedures, a parallel list of
 * CD times and the helpers the procedures call. Scene_D0, Scene_D1 and Scene_Y16 supply just a
 * table, a track, a timer address and the procedures themselves. Scene_D2 derives from
 * SceneHandler directly and keeps its own procedure list, so the timer rules do not apply to it.
 */
#ifndef VELTRINK_SCENES_H
#define VELTRINK_SCENES_H

// The native scene handlers of the modules that play without byte-code: the two parts of the
// opening sequence and the closing sequence, each timed to its CD track by a table of play
// times in the module, one per frame procedure.

#include "common/array.h"
#include "common/func.h"
#include "common/ptr.h"

#include "veltrink/resource.h"

namespace Veltrink {

// The factories return the base type, so the code that picks a module's handler needs no knowledge
// of the concrete class.
SceneHandler *createSceneHandler_D0(VeltrinkEngine *vm, SceneModule *module, FIO *fio);
SceneHandler *createSceneHandler_D1(VeltrinkEngine *vm, SceneModule *module, FIO *fio);
SceneHandler *createSceneHandler_Y16(VeltrinkEngine *vm, SceneModule *module, FIO *fio);
SceneHandler *createSceneHandler_D2(VeltrinkEngine *vm, SceneModule *module, FIO *fio);

// A scene whose frame procedures run when the CD track reaches their times.
class TimedScene : public SceneHandler {
public:
	// Expects state.frameProc to be -1 when the scene begins; a value of 0 or more continues at
	// that entry without starting the track.
	void operator()(GameState &state) override;

	// The CD time at which the procedure with the same index becomes due; index runs from 0 to
	// procedureCount() - 1.
	uint32 timer(int index) const { return _timers[index]; }
	int procedureCount() const { return (int)_procs.size(); }

protected:
	// Binds a procedure to one scene object, so that it can be called with nothing but the state.
	typedef Common::Functor1Mem<GameState &, void, TimedScene> Proc;
	// Procedures of derived scenes are cast to this base type, which is valid only while they are
	// called on an object of the class they came from.
	typedef void (TimedScene::*FrameProc)(GameState &);

	// Protected, since a scene needs a derived class to supply its table. count has to match both
	// the procedure table and the timer table at timerAddress.
	TimedScene(VeltrinkEngine *vm, SceneModule *module, FIO *fio, const FrameProc *table, int count, int track,
	           uint32 timerAddress, bool startSkips);

	// The common kinds of procedure.
	void script(int n);
	// address is a module address such as the MEM_PALDATA constants, not a pointer.
	void palette(uint32 address);
	// Relies on the increment that operator() makes after the call, so it is of use only inside a
	// frame procedure.
	void waitUntilPlaying(GameState &state);
	// Has to be called by the last procedure in the table, or the scene would run on to an index
	// with no entry.
	void finish(GameState &state, bool reset);

	VeltrinkEngine *_vm;
	SceneModule *_module;
	FIO *_fio;

private:
	// The functors hold the address of this scene, so a copied scene would share functors that
	// still call the first object.
	Common::Array<Common::SharedPtr<Proc> > _procs;
	// Same length and order as _procs; operator() uses one index for both.
	Common::Array<uint32> _timers;
	// The track started when the scene begins; a procedure may change to another one later.
	int _track;
	// Whether the start button ends the scene in a call where no procedure is due.
	bool _startSkips;
};

class Scene_D0 : public TimedScene {
public:
	Scene_D0(VeltrinkEngine *vm, SceneModule *module, FIO *fio);

private:
	// The size is written out and has to follow the table; unused numbers among the procedures
	// below belong to entries that reuse an earlier one.
	static const FrameProc frameProcTable[35];
	void frameUpdate00(GameState &state);
	void frameUpdate01(GameState &state);
	void frameUpdate02(GameState &state);
	void frameUpdate03(GameState &state);
	void frameUpdate04(GameState &state);
	void frameUpdate05(GameState &state);
	void frameUpdate07(GameState &state);
	void frameUpdate08(GameState &state);
	void frameUpdate09(GameState &state);
	void frameUpdate10(GameState &state);
	void frameUpdate11(GameState &state);
	void frameUpdate12(GameState &state);
	void frameUpdate14(GameState &state);
	void frameUpdate16(GameState &state);
	void frameUpdate18(GameState &state);
	void frameUpdate20(GameState &state);
	void frameUpdate22(GameState &state);
	void frameUpdate24(GameState &state);
	void frameUpdate26(GameState &state);
	void frameUpdate28(GameState &state);
	void frameUpdate30(GameState &state);
	void frameUpdate31(GameState &state);
	void frameUpdate32(GameState &state);
	void frameUpdate34(GameState &state);
};

class Scene_D1 : public TimedScene {
public:
	Scene_D1(VeltrinkEngine *vm, SceneModule *module, FIO *fio);

private:
	// The missing numbers 03, 10, 12 and so on are entries that repeat frameUpdate01 or
	// frameUpdate22.
	static const FrameProc frameProcTable[29];
	void frameUpdate00(GameState &state);
	void frameUpdate01(GameState &state);
	void frameUpdate02(GameState &state);
	void frameUpdate04(GameState &state);
	void frameUpdate05(GameState &state);
	void frameUpdate06(GameState &state);
	void frameUpdate07(GameState &state);
	void frameUpdate08(GameState &state);
	void frameUpdate09(GameState &state);
	void frameUpdate11(GameState &state);
	void frameUpdate13(GameState &state);
	void frameUpdate15(GameState &state);
	void frameUpdate17(GameState &state);
	void frameUpdate19(GameState &state);
	void frameUpdate21(GameState &state);
	void frameUpdate22(GameState &state);
	void frameUpdate23(GameState &state);
	void frameUpdate25(GameState &state);
	void frameUpdate27(GameState &state);
	void frameUpdate28(GameState &state);
};

class Scene_Y16 : public TimedScene {
public:
	Scene_Y16(VeltrinkEngine *vm, SceneModule *module, FIO *fio);

private:
	// Several entries share countdown in GameState: one procedure sets it and a later one counts
	// it down, so their order in the table matters.
	static const FrameProc frameProcTable[28];
	// Runs the same procedure again on the next frame.
	void repeat(GameState &state);
	void frameUpdate00(GameState &state);
	void frameUpdate01(GameState &state);
	void frameUpdate02(GameState &state);
	void frameUpdate04(GameState &state);
	void frameUpdate06(GameState &state);
	void frameUpdate08(GameState &state);
	void frameUpdate10(GameState &state);
	void frameUpdate12(GameState &state);
	void frameUpdate13(GameState &state);
	void frameUpdate14(GameState &state);
	void frameUpdate15(GameState &state);
	void frameUpdate16(GameState &state);
	void frameUpdate17(GameState &state);
	void frameUpdate18(GameState &state);
	void frameUpdate19(GameState &state);
	void frameUpdate20(GameState &state);
	void frameUpdate21(GameState &state);
	void frameUpdate22(GameState &state);
	void frameUpdate23(GameState &state);
	void frameUpdate25(GameState &state);
	void frameUpdate26(GameState &state);
	void frameUpdate27(GameState &state);
};

// The title: its animation on CD track 2, the start menu, the load window and the options
// window with the light-gun calibration.
class Scene_D2 : public SceneHandler {
public:
	Scene_D2(VeltrinkEngine *vm, SceneModule *module, FIO *fio);
	void operator()(GameState &state) override;
	void updateAnimBlink();

	int16 optionCursor() const { return _optionCursor; }
	int16 slotCursor() const { return _slotCursor; }

private:
	// A separate functor type is needed because TimedScene::Proc calls only members of TimedScene.
	typedef Common::Functor1Mem<GameState &, void, Scene_D2> Proc;
	typedef void (Scene_D2::*FrameProc)(GameState &);
	static const FrameProc frameProcTable[13];

	void next(GameState &state);
	void script(int n);
	void runGfxScript(int n);
	void palette(uint32 address);
	void drawEntry(uint32 table, int entry);
	void frameUpdate00(GameState &state);
	void frameUpdate01(GameState &state);
	void frameUpdate02(GameState &state);
	void frameUpdate03(GameState &state);
	void frameUpdate04(GameState &state);
	void frameUpdate05(GameState &state);
	void frameUpdate06(GameState &state);
	void frameUpdate07(GameState &state);
	void frameUpdate08(GameState &state);
	void frameUpdate09(GameState &state);
	void frameUpdate10(GameState &state);
	void frameUpdate11(GameState &state);
	void frameUpdate12(GameState &state);
	void optionsWindow(GameState &state);
	void calibrate(GameState &state);

	VeltrinkEngine *_vm;
	SceneModule *_module;
	// As in TimedScene, shared pointers let the functors be kept in an array.
	Common::Array<Common::SharedPtr<Proc> > _procs;
	int16 _optionCursor;
	int16 _slotCursor;
	uint16 _waitFrames;
	uint8 _cancelled;
};

} // End of namespace Veltrink

#endif
