#ifndef VEMRA_VEMRA_H
#define VEMRA_VEMRA_H

// The engine object: owns the run file and the byte-code machine and runs the game in a loop
// of steps at the game's own rate.

#include "common/array.h"
#include "common/error.h"
#include "common/random.h"
#include "common/rect.h"
#include "common/str.h"
#include "engines/engine.h"

#include "vemra/detection.h"
#include "vemra/game_file.h"
#include "vemra/objects.h"
#include "vemra/pool.h"
#include "vemra/vm.h"

namespace Vemra {

// No input in a direction, action or key byte.
const uint8 kNoInput = 14;

// The step's input as the event translation leaves it.
struct StepInput {
	StepInput() : actionCode(kNoInput), dirKey(kNoInput), keyChar(kNoInput) {}
	Common::Point mousePos;
	Common::Point actionPos;
	uint8 actionCode;
	uint8 dirKey;
	uint8 keyChar;
};

// A VM memory range kept by the state file and the save files.
struct XorArg {
	uint32 address;
	uint32 length;
};

class VemraEngine : public Engine {
public:
	enum StepResult {
		kStepQuit = 0,     // the game ends
		kStepDone = 1,     // a finished step
		kStepRepeat = 2    // data changed under the step: run it again at once
	};

	VemraEngine(OSystem *system, const VemraGameDescription *description);
	~VemraEngine() override;

	Common::Error run() override;

	bool init(const Common::String &runFileName);
	bool loadInitModule();
	uint8 update(Common::Point origin, Common::Point mousePos, Common::Point actionPos, uint8 actionCode, uint8 dirKey,
	             uint8 keyChar, bool flag);
	void setFPS(uint8 fps);
	void setNeedReload();
	void setErrMessage(const Common::String &message);

	Common::String getRunFile() const;
	Common::Language getGameLanguage() const;
	uint32 getEngineVersion() const;

	// Writes every object type's and script action table's scripts as text to
	// "dumps/actions_<module>.txt" below the VM's dump folder ("." when none is set).
	void dumpActions();
	static uint32 getU32(const byte *data);

	static void callbackVMCallDispatcher(void *engine, VM::Context *context, uint32 call);

	const VemraGameDescription *gameDescription;
	bool errorMessageSet;
	Common::String errorMessage;
	GameFile gameFile;
	VM vm;
	// Code page of typed characters: 1251 for Russian games, 1252 otherwise.
	uint16 keyCodePage;
	bool freshStart;
	uint32 currentModule;
	uint32 mainDataVersion;
	uint32 screenWidth, screenHeight, cellWidth, cellHeight, movieCount;
	uint8 fps;
	uint8 systemCursor, transitionMode, playIntroMovie, pendingTransition;
	uint32 movieDepth;
	bool spriteImagesOnDisk;
	uint32 resourceDataPos;
	Common::Point introVideoPos, introVideoSize;
	Common::String videoDir;
	Common::Point fieldSize;
	uint32 frameTime;
	uint32 lastFrameTime;
	Common::Array<XorArg> vmRanges[3];
	Common::RandomSource random;
	uint32 rndState;
	int32 cursorSprite;
	bool loadingSave, runningScreenInit, midiPlaying;
	Common::String saveExt;
	uint32 moduleToLoad, screenToShow, bgCount;
	bool soundEnabled, inputEnabled, moviesEnabled, optionFlag, musicEnabled;
	uint8 cdTrack;
	uint8 keptByte, sfxLevel, musicLevel, savedFps;
	uint32 savedFrameCounter, currentMidiTrack;
	uint8 sfxTarget, musicTarget, sfxOnLevel, musicOnLevel;
	uint16 musicVolumeSetting, sfxVolumeSetting;
	uint32 backgroundDataPos, backgroundCount;
	int32 startScreen, currentScreen;
	uint32 dataAddress;
	uint32 vmQuitAddr, vmFpsAddr, vmKeyDownAddr, vmKeyAddr, vmFrameCounterAddr;
	StepInput systemProc;
	const byte *typeFilter;
	uint8 lastKey;
	Common::String keyHistory;
	bool textInputActive;
	bool needReload;
	uint32 engineVersion;
	// The world: the grid of cell states, the object types and groups, the objects.
	uint32 gridWidth, gridHeight;
	Array2D<ObjState> grid;
	Common::Array<Unknown1> objectGroups;
	Common::Array<ObjectAction> objectTypes;
	Pool<Object, 6> objects;
	Common::Array<Actions> scriptActions;
	// The current object while its actions or scripts run (none: null and -1).
	Object *curObject;
	int32 curObjIndex;
	ObjectAction *curObjType;
	byte *curStorage;
	uint8 curDirection;
	Common::Point prevCell, curCell;
	uint8 actOrientation, inputOrientation;
	uint8 curObjChanged, gfxSetByScript, pauseRequested;
	Object *pausedObject;
	Object *inputFocusObject;
	// Set once the run file is open and module 0 has loaded: the step loop may run.
	bool gameLoaded;

protected:
	// The stages of a step; the world and the drawing fill them in.
	virtual bool loadModule(uint32 module);
	virtual void processInput(Common::Point mousePos, Common::Point actionPos, uint8 actionCode, uint8 dirKey);
	virtual void changeVolume();
	virtual bool updateVMInputFrameStates();
	virtual bool onTxtInputUpdate(uint8 actionCode);
	virtual bool updateObjects();
	virtual bool updateMouseCursor(Common::Point pos);
	virtual bool scrollAndDraw();
	virtual bool playIntro();
	virtual void writeStateFile();
	virtual void stopMedia();

private:
	bool runObjectStep(uint8 actionCode, bool &result);
};

} // End of namespace Vemra

#endif
