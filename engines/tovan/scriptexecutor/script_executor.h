#ifndef TOVAN_SCRIPTEXECUTOR_SCRIPT_EXECUTOR_H
#define TOVAN_SCRIPTEXECUTOR_SCRIPT_EXECUTOR_H

// The bytecode interpreter of scene and object scripts.
//
// A pass runs the scene script from its start and then the script of every game object 1..512
// that has object data and script bytes. An instruction is an opcode byte, an operand length L
// and L operand bytes; a 0x00 byte where an opcode is expected is a one-byte filler. A handler
// that blocks (a walk, a frame wait, a text box ...) returns 2: the pass is suspended behind the
// instruction and resumed by run(false) once the game view sees the wait end. Script errors are
// small numbers; the first one of a pass wins, ends the pass and never stops the engine.

#include "common/array.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str-array.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {
class MemoryReadStream;
}

namespace Tovan {

class TovanEngine;
class Character;
struct GameObject;
struct BackgroundAnimationBlob;
struct HudButton;

namespace Script {

enum MouseMode {
	Talk = 19,
	Look = 20,
	Use = 21,
	Walk = 22,
	UseInventory = 23,
	PanelUse = 24,
	PanelCursor = 25,
	Disabled = 26
};

// The name of a cursor mode ("Talk" .. "Disabled"), "Unknown" for any other value.
const char *mouseModeName(int mode);

// One script variable: as a 32-bit value it is high * 65536 + low.
struct ScriptVariable {
	uint16 low = 0;
	uint16 high = 0;
};

enum ExecutorState {
	kStateIdle = 0,
	kStateRunning = 1,
	kStateWaiting = 2
};

// The executing-object id that marks a pass as abandoned.
static const uint16 kAbandonedPass = 513;
static const uint kVariableCount = 2048;

class ScriptExecutor {
public:
	typedef int (ScriptExecutor::*OpcodeHandler)();
	struct OpcodeEntry {
		const char *name;
		OpcodeHandler handler;
	};

	static const OpcodeEntry kV1OpcodeTable[];
	static const OpcodeEntry kV2OpcodeTable[];
	static const unsigned int kV1OpcodeTableSize = 79;
	static const unsigned int kV2OpcodeTableSize = 110;

	explicit ScriptExecutor(TovanEngine *engine);
	~ScriptExecutor();
	ScriptExecutor(const ScriptExecutor &) = delete;
	ScriptExecutor &operator=(const ScriptExecutor &) = delete;

	// --- Opcode tables ---
	void setOpcodeTable(const OpcodeEntry *table, unsigned int count);
	const char *opcodeName(uint8 opcode) const;
	Common::String identifyScriptOpcode(uint8 opcode, uint8 unused = 0) const;
	static Common::String identifyHelperOpcode(uint8 value, uint16 word);

	// --- Running ---
	void run(bool sceneInit);
	void tick();
	void runSceneEntryScriptPasses();
	void beginSceneEntryInitPass();
	// With abandonCaller, the pass that ran the scene-change opcode ends when control returns
	// to it: the abandon mark (executing object 513) is set before the repeat pass and set
	// again after it when it ran through, because the repeat pass itself starts at object 0.
	void finishSceneEntryRepeatPass(bool abandonCaller);
	void runSceneScriptPass(bool sceneInit, bool repeatRun);

	// Runs a stream the caller keeps (the scene's script, or none); an object's stream the
	// executor held is freed.
	void setScript(Common::MemoryReadStream *script) {
		releaseObjectStream();
		_script = script;
	}
	// Frees the object's stream the executor runs, if it runs one (the scene's stays current).
	void releaseObjectStream();
	// Runs an object's script stream, which the executor then owns.
	void runObjectStream(Common::MemoryReadStream *stream);
	void setCurrentSceneScriptAt(uint32 pos);
	void rewind();
	uint32 effectiveScriptEnd() const;
	void clampScriptEndToStream();
	void syncScriptIsExecutingFlag();

	// --- Queries ---
	bool isExecuting() const { return _state != kStateIdle; }
	bool isWaitingForCallback() const { return _state == kStateWaiting; }
	void setIdle() { _state = kStateIdle; }
	uint32 getState() const { return _state; }
	bool isScriptMidExecution() const { return _midExecution; }
	uint16 getExecutingObjectId() const { return _executingObjectId; }
	uint32 getScriptEndPosition() const { return _scriptEnd; }
	bool getRepeatRunFlag() const { return _repeatRun; }
	void setRepeatRunFlag(bool v) { _repeatRun = v; }
	uint16 getFrameWaitCounter() const { return _frameWaitCounter; }
	void setFrameWaitCounter(uint16 v) { _frameWaitCounter = v; }
	bool isFrameWaitActive() const { return _frameWaitActive; }
	uint32 getScriptPosition() const;
	uint32 getDebugOpcodePosition() const;
	bool isScriptWaitDeferred() const;
	bool canOpenSaveMenu() const;
	bool hasScriptError() const { return _errorCode != 0; }
	uint16 getScriptError() const { return _errorCode; }
	void clearScriptError() { _errorCode = 0; }
	void setScriptError(uint16 code);
	void recordScriptErrorPosition();

	// A fault of the running script's bytes, or of what they name, is told once per script and
	// kind: a damaged script runs again on every pass, and one that jumps back on itself on every
	// instruction of its pass. The warning names the file the script came from and the script
	// ("the script of scene N" or "of object N"); a fault told before is not formatted again.
	// The kinds: a script error's code (below 0x100), kFaultOpcode + the opcode whose handler
	// failed, kFaultSpecialValue + an unknown special value's number, and the faults of the
	// machine below.
	enum ScriptFault {
		kFaultOpcode = 0x100,
		kFaultResync = 0x200,
		kFaultSkipResync,
		kFaultPassWork,
		kFaultPassNesting,
		kFaultResourceIndex,
		kFaultMissingResource,
		kFaultEmptyAnimWait,
		kFaultAnimWaitRange,
		kFaultSpecialAnimIndex,
		kFaultSpecialAnimOffset,
		kFaultObjectStrings,
		kFaultSpecialValue = 0x10000
	};
	void tellScriptFault(uint32 kind, const char *format, ...) GCC_PRINTF(3, 4);
	// tellScriptFault in two steps, for a teller that formats its own message: true (and the
	// kind marked told) the first time for the running script; then tell the message.
	bool firstTellOfFault(uint32 kind);
	void tellScriptFaultMessage(const Common::String &message) const;
	// "the script of scene N" while the scene's script runs, else "the script of object N".
	Common::String runningScriptName() const;
	// A file a script names that is missing or does not play is told once: true the first time
	// for what (the opcode's name and the file's).
	bool firstTellOfFile(const Common::String &what);

	// --- Waits ---
	void startFrameWait(uint16 frames);
	void endFrameWait();
	// The waits a save does not hold: on a sound, a song, an animation's step and a full-screen
	// animation. A restart and a load leave none of those of the game they replace; a load that
	// fails gives back those of the game it leaves as it was.
	struct UnsavedWaits {
		bool sound = false, music = false, adlib = false;
		bool objectAnimation = false, sceneAnimation = false, delta = false, deltaSpeed = false;
	};
	UnsavedWaits unsavedWaits() const;
	void setUnsavedWaits(const UnsavedWaits &waits);
	void endUnsavedWaits();
	// The deadline is on the event pump's clock (the time read at the start of the frame).
	void startTimer(uint32 ms);
	void endTimer() { _timerActive = false; }
	void enterBlockingWaitCursor();
	void clearScriptUiWaitState();

	// --- Operands and variables ---
	byte readByte();
	uint16 readUint16();
	void scriptReadValuePair(uint16 &low, uint16 &high);
	uint16 scriptReadValue16();
	uint32 scriptReadValue32();
	int16 scriptReadCoord16();
	void skipOptionalVarIndexPadding();
	// A destination index of 2048 or more is refused like a bad read index: error 26, nothing
	// is stored.
	void scriptSaveVariableHelper(uint32 value);
	void setVariableValue(uint16 index, uint32 value);
	// An index outside the table records error 26 and stores nothing.
	void setVariableValue(uint16 index, uint16 low, uint16 high);
	uint32 getVariableValue(int index) const;
	uint32 getSpecialValue(uint16 id);
	Common::Point getCharPosition() const;
	uint16 getAreaAtPoint(uint16 x, uint16 y) const;
	bool isRelevantObject(const GameObject *object) const;

	// --- Skipping ---
	void scriptSkipBlock();
	void scriptSkipAlternate();
	void scriptSkipOpcodeRemainder(uint8 opcode);
	bool skipToEndOfSkippableSection();

	// --- Saves ---
	void prepareScriptStateForSave();
	void restoreScriptExecutionAfterLoad(bool midExecution, uint16 objectId, uint16 pos, uint16 end);
	// The script the saved place of a running script stands in: the object's (its number) when
	// that holds the place and its end, else the scene's (0) when that does; -1 when neither
	// does (a damaged save).
	int32 scriptOfSavedPlace(uint16 objectId, uint16 pos, uint16 end) const;
	// Waits a save does not hold: a line shown in a text box or a speech act (until the player
	// dismisses it), a sound, a song's fade, a MIDI song. While the script waits on one, the
	// place of the instruction it waits on (else -1); a script standing there shows its line or
	// waits again when it runs.
	int64 instructionOfUnsavedWait() const;
	// True when the instruction at the script's place is one of those.
	bool standsAtUnsavedWait() const;

	// --- Resources ---
	bool loadIndexedResource(Common::Array<byte> &out, uint8 index);
	// rate and skipBytes: the sample rate and the leading bytes playback passes over. The
	// planar-disk sounds come with that edition's archive; until it exists they are absent.
	bool loadSoundResource(Common::Array<byte> &out, uint8 index, int &rate, int &skipBytes);
	bool loadMusicResource(Common::Array<byte> &out, uint8 index);

	// --- Walk state and inventory context ---
	Character *getOrCreateCharacter(uint16 objectId);
	void saveWalkRuntime(const Character *character, GameObject *object) const;
	void restoreWalkRuntime(Character *character, const GameObject *object);
	void clearStoredWalkRuntime(GameObject *object);
	void seedMoveToPositionState(GameObject *object, Character *character, const Common::Point &target, uint16 targetVerticalOffset);
	void seedMotionState(GameObject *object, Character *character, uint16 targetVerticalOffset, uint16 verticalOffsetDelta, uint16 motionDistance);
	void saveOpenInventoryScriptContext();
	void restoreOpenInventoryScriptContext();

	// --- Helpers ---
	void beginBuffering();
	void endBuffering(bool flush = true);
	static Common::String joinLinesWithBars(const Common::StringArray &lines);
	static Common::String joinLinesWithSpaces(const Common::StringArray &lines);
	// Logs the protagonist's walk state on the script debug channel.
	void debugLogActorWalkState(const char *label);

	// --- Opcode handlers: variables, conditions and control flow ---
	// setVar and setVarOr take a raw variable number; 2048 or more gives error 26 and no store
	// (variable 0 can be written, as the data expect).
	int scriptSetVar();
	int scriptSetVarOr();
	int scriptIfFalse();
	int scriptIfTrue();
	int scriptCompare();
	int scriptIfInteraction();
	int scriptEndIf();
	int scriptElse();
	int scriptNop09();
	int scriptFrameWait();
	int scriptSkipUntil14();
	int scriptSkipWord();
	int scriptSetSkippable();
	int scriptClearSkippable();
	int scriptAddValues();
	int scriptSubValues();
	int scriptGetObjectX();
	int scriptGetObjectY();
	int scriptGetObjectField8();
	int scriptGetObjectOrientation();
	int scriptNopSkipRemainder();

	// --- Opcode handlers: objects, walking and movement ---
	// Works without a game view (loading, headless runs): the object moves, and the view's
	// characters, inventory list and cursor are simply not touched.
	int scriptMoveObject();
	int scriptWalkToPosition();
	int scriptWaitForWalk();
	int scriptSetPathfinding();
	int scriptWalkToAndPickup();
	int scriptSetPickupFrames();
	int scriptTestPathfinding();
	int scriptSetYOffset();
	int scriptSetMotion();
	int scriptSetOrientation();
	int scriptMoveToPosition();
	int scriptCheckObjectData();
	int scriptSetSnapToTarget();
	int scriptSetObjectShading();
	int scriptSetObjectScaling();
	int scriptSetObjectBounds();
	int scriptSetPathfindingRemap();
	int scriptSetMainActor();
	int scriptSetObjectAdjust();

	// --- Opcode handlers: scene, interface, masks and palette ---
	int scriptChangeScene();
	int scriptOpenInventory();
	int scriptCheckInventory();
	int scriptSetPaletteDarkness();
	int scriptSetHotspotOverride();
	int scriptResetToSceneScript();
	int scriptFadeToBlack();
	int scriptFadeFromBlack();
	int scriptClearActorInventory();
	int scriptScreenShot();
	int scriptShowActionBar();
	int scriptHideActionBar();
	int scriptSetCursorType();
	int scriptLoadDistanceMask();
	int scriptLoadAreaMask();
	int scriptLoadWalkMask();
	int scriptLoadShadowMask();

	// --- Opcode handlers: animation slots and frames ---
	int scriptChangeAnimation();
	int scriptSetupObject();
	int scriptPlayAnimation();
	int scriptLoadSpecialAnim();
	int scriptSetDirection();
	int scriptStopAnimation();
	int scriptLoadObjectAnim();
	int scriptTestSceneAnimFrame();
	int scriptTestObjectAnimFrame();
	int scriptSetButtonStep();
	int scriptTestButtonAnimFrame();
	int scriptWaitObjectAnimStep();
	int scriptWaitSpecialAnimStep();
	int scriptReloadSpecialAnim();
	int scriptLoadSpecialAnimSlot();
	int scriptSetSpecialAnimSlot();
	int scriptClearSpecialAnimSlot();

	// --- Opcode handlers: dialogue, text and speech ---
	// Text boxes, speech acts and choice boxes wait for the player (_uiWait, result 2). Without a
	// game view nothing is shown and the wait is the same: the next run of the interpreter goes
	// on behind the instruction.
	int scriptPrintStringLeft();
	int scriptPrintStringRight();
	int scriptShowDialogue();
	int scriptClearDialogueChoices();
	int scriptAddDialogueChoice();
	int scriptShowDialogueChoice();
	int scriptDismissPanel();
	int scriptDismissAllPanels();
	int scriptLoadOverlayFont();
	int scriptEndOverlayText();
	// Without a game view the instruction is passed over whole.
	int scriptAddOverlayTextEntry();
	int scriptClearOverlayText();
	// The protagonist's timed speech act: it waits for its voice or for its talk time (18 frames
	// plus the number of characters when the time is 0), and ends by itself with that wait.
	int scriptTalkTo();
	int scriptPrintString(bool rightAligned);
	void tryPlayDialogueSpeech(uint16 stringOffset, const Common::StringArray &lines);

	// The lines of a text operand (string offset, line count) from the running script's string
	// block: the object's strings in an object script, the scene's in the scene script.
	Common::StringArray readScriptLines(uint16 stringOffset, uint16 lineCount);
	// "SPEECH/o%03x_%04x" in an object's script, "SPEECH/s%02x_%04x" in the scene script.
	Common::String dialogueSpeechPath(uint16 stringOffset) const;
	// The file-name operand: at most 13 bytes (fewer when the instruction ends first) without
	// their zero bytes, then a leading count byte taken off when it is shorter than the rest.
	Common::String scriptReadFixedFileName();
	static Common::String scriptParsePascalFileName(const Common::String &field);
	// The name without the first of ".wav", ".ogg", ".mp3", ".flac", ".fla", ".m4a" it ends with
	// (any case).
	static Common::String stripAudioExtension(const Common::String &name);
	// The first of "SPEECH/<name>" and "SOUNDFX/<name>" (the other order for sound effects) that
	// opens as audio, the name's extension stripped; empty when none does.
	Common::String resolveAudioFilePath(const Common::String &name, bool speech) const;

	// --- Opcode handlers: sample, sound effects, speech and music (area: sound) ---
	// Music-slot numbers outside 1..2 give error 39, reloading the playing slot error 40, a
	// volume above 100 error 48; missing files and resources only warn.
	int scriptLoadPcmSound();
	int scriptFreePcmSound();
	int scriptPlayPcmSound();
	int scriptWaitForSound();
	int scriptStopPcmSound();
	int scriptLoadMusicSlot();
	int scriptPlayMusicSlot();
	int scriptStopMusicSlot();
	int scriptFreeMusicSlot();
	int scriptWaitForMusic();
	int scriptWaitForAdlib();
	int scriptPlaySfx();
	int scriptPlaySong();
	int scriptStopSong();
	int scriptSetMidiVolume();
	int scriptSetWaveVolume();
	// "MUSICGS/<name>" when that file exists, else "MUSICOPL/<name>", else empty.
	Common::String resolveMidiFilePath(const Common::String &name) const;
	// Starts the active music slot again (after a saved game is loaded); false when music is
	// off, no slot is active or the slot is empty.
	bool resumeActiveMusic();

	// The delta animation's screen range and frame sounds (a 33rd sound gives error 51).
	int scriptSetDeltaRange();
	int scriptClearDeltaRange();
	int scriptAddDeltaSfx();
	int scriptClearDeltaSfxList();

	// --- Delta animation opcodes (area: delta) ---
	// Load, play, remove, load-and-play and the speed check; a play that starts waits for the
	// game view to step the animation to its end.
	int scriptLoadDeltaAnim();
	int scriptPlayDeltaAnim();
	int scriptRemoveDeltaAnim();
	int scriptPlayDiskDelta();
	int scriptCheckDeltaSpeed();
	// Shows the painted first frame in the view and blocks the script with the Disabled cursor.
	void beginDeltaWait(bool speedWait);

	// --- State (public: the game view, the saves and the debugger read and write it) ---
	const OpcodeEntry *_opcodeTable;
	uint32 _opcodeTableSize;
	uint32 _state;
	Common::MemoryReadStream *_script; // the stream running: the scene's or _objectScript
	Common::ScopedPtr<Common::MemoryReadStream> _objectScript;
	bool _sceneInitRun;
	bool _repeatRun;
	bool _initPassDone;
	bool _repeatPassDeferred;
	bool _sceneChangeMark;
	uint16 _objectCursor;
	uint32 _objectIterationStarted;
	bool _timerActive;
	uint32 _timerDeadline;
	bool _frameWaitActive;
	uint16 _frameWaitCounter;
	uint32 _expectedPos;
	// The work of the current pass, in opcodes: every opcode is one, and one that decodes a
	// picture, reads a resource, shows the screen or scans the script for a label counts as
	// the opcodes it is worth (so many pixels, bytes or instructions passed over as one). A
	// pass that reaches kMaxPassWork (a script that jumps back on itself for ever) is ended
	// with a warning, so the frame loop and its events come back; a loop of steps that each
	// decode the screen ends as soon as a few hundred of them.
	uint64 _passWork = 0;
	bool _passCut = false;
	static const uint32 kMaxPassWork = 200000;
	// Passes run inside a pass (the entry passes of the scene a pass changes to) share its
	// work; they nest at most kMaxPassNesting deep, the changes of scenes going on from there
	// ending the pass instead.
	uint32 _passNesting = 0;
	static const uint32 kMaxPassNesting = 16;
	static const uint32 kPixelsPerStep = 64;
	static const uint32 kBytesPerStep = 64;
	static const uint32 kScannedPerStep = 8;
	void addPixelWork(uint64 pixels) { _passWork += pixels / kPixelsPerStep; }
	void addByteWork(uint64 bytes) { _passWork += bytes / kBytesPerStep; }
	void addScanWork(uint64 instructions) { _passWork += instructions / kScannedPerStep; }
	// A frame drawn and shown: the whole screen's pixels.
	void addScreenWork();
	uint8 _currentOpcode;
	uint32 _currentOpcodePos;
	Common::StringArray _scratchLines;
	bool _scratchSkipped;
	uint16 _executingObjectId;
	uint32 _scriptEnd;
	bool _midExecution;
	Common::Array<uint16> _dialogueChoiceIds;
	Common::Array<Common::StringArray> _dialogueChoices;
	uint32 _savedScriptPos;
	uint32 _savedScriptEnd;
	uint16 _savedObjectId;
	bool _inventoryOpen;
	uint16 _inventoryOwner;
	MouseMode _inventoryMouseMode;
	bool _pathWalkable;
	bool _areaRepeatRun;
	uint32 _dialogueResult;
	uint16 _speaker;
	Common::Array<ScriptVariable> _variables;
	MouseMode _mouseMode;
	MouseMode _savedMouseMode;
	bool _uiWait;
	uint16 _interactedObject;
	uint16 _interactedOther;
	uint16 _walkTarget;
	uint16 _clickRecord[4];
	uint16 _savedClickRecord[4];
	bool _invCheck;
	bool _animBlobRange;
	bool _soundEnabled;
	bool _skippable;
	bool _musicEnabled;
	bool _audioEnabled;
	bool _speechEnabled;
	bool _overlayFontLoaded;
	bool _invAction;
	bool _invCombine;
	Common::Array<byte> _musicSlots[2];
	uint16 _activeMusicSlot;
	uint16 _musicFadeMode, _musicFadeSpeed, _musicAttenuation;
	bool _soundWait, _musicWait, _adlibWait;
	bool _objAnimWait;
	uint16 _objAnimWaitObject, _objAnimWaitAnim, _objAnimWaitStep;
	bool _specAnimWait;
	uint16 _specAnimWaitIndex, _specAnimWaitStep;
	bool _deltaWait, _deltaSpeedWait;
	bool _debugHold;
	bool _pickupInProgress;
	uint16 _pickupActorId, _pickupItemId;
	TovanEngine *_engine;
	uint16 _errorCode;
	uint32 _errorPos;
	uint16 _errorScript;
	// The faults told: the script (scene number, or 1024 + object id) in the high 32 bits, the
	// kind in the low ones.
	Common::HashMap<uint64, bool> _scriptFaultsTold;
	Common::HashMap<Common::String, bool> _filesTold;

	// _debugHold: held before an instruction by the debugger (tovan/debugger/breakpoints.h).

private:
	int executeOpcodes();
	void step();
	bool loadNextScript();
	void endPass();
	Common::MemoryReadStream *sceneScript() const;
	bool isSceneStream(const Common::MemoryReadStream *s) const { return s && s == sceneScript(); }
	uint16 currentSceneNumber() const;
	bool isV2() const;
	// Skips one nested block; stopAtElse ends the skip on an else of the block's own level.
	void skipBlock(bool stopAtElse, const char *who);
	// The common object check of an operand 1024 + id: the object, or null after recording
	// error 2 (id outside 1..512, or no data when needData) or 25 (no such object).
	GameObject *checkedObject(uint32 operand, bool needData);
	int getObjectProperty(int which);
	int combineValues(bool subtract);
	int loadMask(int which);
	// The background animation named by an operand (4096 + 1-based index), or null after
	// recording error 8.
	BackgroundAnimationBlob *backgroundAnimation(uint32 operand, uint16 &index);
	BackgroundAnimationBlob *specialAnimSlotTarget(uint32 operand, uint16 variant, bool allowZero, uint16 &index);
	bool loadBackgroundAnimResource(byte resource, Common::Array<byte> &target);
	HudButton *hudButton(uint16 operand);
};

} // namespace Script
} // namespace Tovan

#endif
