#ifndef VELTRINK_SCRIPT_H
#define VELTRINK_SCRIPT_H

// The byte-code interpreter and the command queue it writes into. The interpreter walks the
// game's scripts through the operand kinds that the resident data gives for each opcode, owns
// the scripts' flag store and stacks, and matches the player's sentence of verbs; everything
// that takes time is written as command words for the queue to carry out over later frames.

#include "common/array.h"
#include "common/func.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"

#include "veltrink/records.h"
#include "veltrink/resource.h"

namespace Veltrink {

class VeltrinkEngine;

// What a part's save block holds.
enum SaveFlag {
	kSaveTemp = 1,
	kSaveInGame = 2,
	kSaveSceneData = 4,
	kSavePalette = 8
};
typedef uint16 SaveFlags;

// Command words of the queue.
enum QueueCommand {
	kCmdEnd = 0,
	kCmdInitAnimations = 1,
	kCmdAnimPauseAll = 2,
	kCmdDrawCommands = 3,
	kCmdFmSfxBlock = 4,
	kCmdPrintText = 5,
	kCmdFmMusicStart = 7,
	kCmdDisplayDialog = 8,
	kCmdAnimOps = 9,
	kCmdPcmWait = 10,
	kCmdCdaWait = 11,
	kCmdPcmSound = 12,
	kCmdChatWithPortraitAnim = 13,
	kCmdCdaPlay = 14,
	kCmdGfxReset = 15,
	kCmdWaitFrames = 16,
	kCmdLoadResource = 17,
	kCmdGfxStart = 18,
	kCmdFmMusicWait = 19,
	kCmdInvItemCloseUp = 21,
	kCmdResetTextFields = 22,
	kCmdShooterSequenceRun = 24,
	kCmdFmSfxWait = 25,
	kCmdCdaSync = 27,
	kCmdFmSoundEffect = 28,
	kCmdPcmBlock = 29,
	kCmdSaveGame = 30,
	kCmdShooterSequenceResetScore = 31,
	kCmdGfxPostLoadProcess = 32,
	kCmdWaitForStartButton = 33,
	kCmdPalOps = 34,
	kCmdClearTextInputLine = 35
};

// The command queue: the buffer of command words that the interpreter, the main state machine
// and the verb interface write, and the step machines that carry the commands out over the
// frames. A batch ends with the zero word; the buffer always keeps one, so a writer that would
// fill it is refused.
class CmdQueue {
public:
	static const int kBufferWords = 256;
	static const int kCommandCount = 36;

	// Without an engine only the buffer can be used.
	explicit CmdQueue(VeltrinkEngine *vm = nullptr);

	// False (and nothing written) when the words do not fit before the batch's end word.
	bool writeUInt16(uint16 value);
	bool writeUInt32(uint32 value);
	void start() { _enabled = _writePos != _buffer; }
	bool enabled() const { return _enabled; }
	void reset();
	// Carries out commands until one has to wait or the batch ends.
	void run(GameState &state);

	// The words written since the last reset.
	uint32 wordCount() const { return (uint32)(_writePos - _buffer); }
	uint16 word(uint32 index) const { return index < (uint32)kBufferWords ? _buffer[index] : 0; }
	uint16 currentCommand() const { return _cmd; }
	int16 step() const { return _step; }

private:
	typedef Common::Functor1Mem<const uint16 *&, void, CmdQueue> Function;

	void makeFunctions();
	static uint32 read32(const uint16 *p) { return (uint32)p[0] << 16 | p[1]; }
	ResourcePointer resolve(uint32 address) const;
	void done() { _step = -1; }

	void m_end(const uint16 *&p);
	void m_initAnimations(const uint16 *&p);
	void m_animPauseAll(const uint16 *&p);
	void m_drawCommands(const uint16 *&p);
	void m_fmSfxBlock(const uint16 *&p);
	void m_printText(const uint16 *&p);
	void m_06(const uint16 *&p);
	void m_fmMusicStart(const uint16 *&p);
	void m_displayDialog(const uint16 *&p);
	void m_animOps(const uint16 *&p);
	void m_pcmWait(const uint16 *&p);
	void m_cdaWait(const uint16 *&p);
	void m_pcmSound(const uint16 *&p);
	void m_chatWithPortraitAnim(const uint16 *&p);
	void m_cdaPlay(const uint16 *&p);
	void m_gfxReset(const uint16 *&p);
	void m_waitFrames(const uint16 *&p);
	void m_loadResource(const uint16 *&p);
	void m_gfxStart(const uint16 *&p);
	void m_fmMusicWait(const uint16 *&p);
	void m_nop(const uint16 *&p);
	void m_invItemCloseUp(const uint16 *&p);
	void m_resetTextFields(const uint16 *&p);
	void m_unused(const uint16 *&p);
	void m_shooterSequenceRun(const uint16 *&p);
	void m_fmSfxWait(const uint16 *&p);
	void m_nop2(const uint16 *&p);
	void m_cdaSync(const uint16 *&p);
	void m_fmSoundEffect(const uint16 *&p);
	void m_pcmBlock(const uint16 *&p);
	void m_saveGame(const uint16 *&p);
	void m_shooterSequenceResetScore(const uint16 *&p);
	void m_gfxPostLoadProcess(const uint16 *&p);
	void m_waitForStartButton(const uint16 *&p);
	void m_palOps(const uint16 *&p);
	void m_clearTextInputLine(const uint16 *&p);

	// Spare zero words after the buffer: a command cut short by a refused write reads zeros.
	static const int kSpareWords = 4;

	const uint16 *_readPos;
	uint16 _buffer[kBufferWords + kSpareWords];
	uint16 *_writePos;
	uint16 _cmd;
	int16 _step;
	uint16 _counter;
	bool _enabled;
	bool _overflowWarned;
	VeltrinkEngine *_vm;
	GameState *_state;
	Common::Array<Common::SharedPtr<Function> > _functions;
};

// A small stack of 16-bit values inside the script engine's array storage: capacity byte,
// count byte, then the entries, big-endian.
class ScriptArray {
public:
	ScriptArray() : _data(nullptr) {}
	ScriptArray(uint8 *data, uint8 capacity);

	uint8 size() const { return _data[0]; }
	uint8 &pos() { return _data[1]; }
	uint8 pos() const { return _data[1]; }
	uint16 read(uint8 index) const;
	void write(uint8 index, uint16 value);

private:
	uint8 *_data;
};

// What the script engine asks of the verb interface, the shooting sequences and the emulated
// memory words.
class ScriptServices {
public:
	virtual ~ScriptServices() {}
	virtual void setScriptVerbsArray(ScriptArray *verbs) = 0;
	virtual void setScriptSentenceArray(ScriptArray *sentence) = 0;
	virtual void resetVerbSelection() = 0;
	// The 1-based position of the chosen verb, or a value with bit 0x80 when the player backed out.
	virtual uint8 getSelectedVerb() const = 0;
	virtual void setVerbInterfaceMode(uint16 mode) = 0;
	virtual void setupActionSequence(uint16 sequence) = 0;
	virtual uint16 readWord(uint16 address) = 0;
	virtual void writeWord(uint16 address, uint16 value) = 0;
	virtual void saveTempState() = 0;
	virtual void restoreTempState() = 0;
};

class ScriptEngine {
public:
	static const int kOpcodeCount = 75;
	static const int kArrayCount = 6;
	static const int kFlagBytes = 352;
	// How deep instructions may nest (operands, bodies, subroutines) before the script is refused.
	static const int kMaxNesting = 64;
	// How many instructions and links one run of the script may go through: nested function
	// lists multiply, and a run past this is a script that does not end.
	static const uint32 kMaxStepsPerRun = 1u << 20;

	enum {
		kArraySentenceFloors = 0,
		kArrayVerbs = 1,
		kArraySentence = 2,
		kArraySubScripts = 3,
		kArrayHistory = 4,
		kArraySubroutines = 5
	};

	struct ScriptEngineOpcode {
		uint8 firstProperty;
		uint8 packedProperties;
		Common::SharedPtr<Common::Functor0Mem<void, ScriptEngine> > handler;
	};

	// resident: the resident block, read once for the opcodes' operand kinds.
	ScriptEngine(CmdQueue *queue, ScriptServices *services, const ResourcePointer &resident);

	void run(Script &script);
	// Takes a pending jump; true when the run offered verbs.
	bool postProcess(Script &script);
	void processInput();
	void saveState(Common::WriteStream *stream, const Script &script, SaveFlags flags) const;
	void loadState(Common::SeekableReadStream *stream, Script &script, SaveFlags flags);
	// Reads the block at the stream's position and tells whether it is whole and the engine's
	// own; nothing changes.
	bool checkState(Common::ReadStream *stream, SaveFlags flags) const;
	// Where a saved block puts the game: its script file, its module word and (outside the temp
	// state) its function. False for a block that checkState refuses.
	struct SavedPosition {
		uint8 scriptNo;
		int16 moduleWord;
		bool hasFunction;
		uint16 function;
		// The sub-script return stack's (script, function) pairs, oldest first; false when it
		// holds half a pair.
		bool returnsWhole;
		Common::Array<uint16> returns;
		// The verbs offered and the words of the sentence so far, oldest first.
		Common::Array<uint16> verbs, sentence;
		// How far the run had read into the sentence, and the subroutine calls it had under
		// way: both none between runs, where every save is made.
		uint8 sentenceDepth;
		uint8 callsUnderWay;
	};
	static bool readPosition(Common::ReadStream *stream, SaveFlags flags, SavedPosition &position);
	// Whether a whole instruction, each of its operands known and inside the data, starts at
	// offset of a script's code.
	bool isInstruction(const uint8 *code, uint32 size, uint32 offset) const;
	// The name of script file scriptNo and ": ", which the messages of faults in its data begin with; empty
	// for a number that names no script.
	static Common::String inScriptFile(int scriptNo);
	// Whether script file fileNo (its bytes in code) holds a jump, sub-script run or subroutine
	// call to that function of script scriptNo: a place a script can be in.
	bool namesFunction(const uint8 *code, uint32 size, uint8 fileNo, uint8 scriptNo, uint16 function) const;
	// Whether an instruction of a script's code offers verb (the offset of its text).
	static bool offersVerb(const uint8 *code, uint32 size, uint16 verb);

	// The flag store and the stacks, as the scripts and the verb interface see them.
	void getFlags(uint16 sel, uint16 &out) const;
	void setFlags(uint16 sel, uint32 value);
	bool getArrayEntry(uint16 arr, uint8 index, uint16 &out) const;
	bool getArrayLastEntry(uint16 arr, uint16 &out) const;
	bool setArrayLastEntry(uint16 arr, uint16 value);
	bool popArrayLastEntry(uint16 arr, uint16 &out);
	ScriptArray &array(uint16 arr);
	uint16 result() const { return _result; }
	const uint8 *flagStore() const { return _flags; }

private:
	typedef void (ScriptEngine::*Handler)();

	void makeOpcodeTable(const ResourcePointer &resident);
	void resetArrays();

	// The name of the running script's file and ": ", which the messages about damage in it begin with.
	Common::String scriptFile() const;
	// Ends the game, naming the running script, when a number it names for a script is no
	// script file.
	void requireScriptFile(uint16 scriptNo, const char *caller) const;
	uint8 getOpcode(uint32 offset) const;
	uint16 safeReadUINT16(uint32 offset, const char *caller) const;
	void getOpcodeProperties(uint16 &p1, uint16 &p2, uint16 &p3) const;
	bool opcodeHasFlag8() const;
	void skipOnFlag8();
	bool isExecFuncOpcode() const;
	bool stackOps_checkFor52(uint16 &weight);
	uint8 countFunctionOps();
	void seekToFunctionOp(int k);
	void jump();
	void runOpcode();
	void runOpcodeOrReadVar(uint16 kind, uint16 &out);
	bool evalFinished() const;
	void followLink(const char *caller);
	void runListElement(uint32 listStart, int k);
	void writeLoadScript(uint16 scriptNo);

	// Opcode handlers.
	void o_evalAdd();
	void o_evalAnd();
	void o_evalOr();
	void o_evalEquals();
	void o_evalLess();
	void o_evalLessOrEqual();
	void o_evalGreater();
	void o_evalGreaterOrEqual();
	void o_evalTrue();
	void o_start();
	void o_runFunction();
	void o_condExec();
	void o_doIf();
	void o_doEitherOr();
	void o_randomSwitch();
	void o_sequentialSwitch();
	void o_callSubroutine();
	void o_break();
	void o_runSubScript();
	void o_returnFromSubScript();
	void o_checkSubRecurseState();
	void o_getPrevPosition();
	void o_nop();
	void o_64();
	void o_setFlags();
	void o_clearFlags();
	void o_setResult();
	void o_incrCounter();
	void o_verbOps();
	void o_sentenceRecurseBegin();
	void o_sentenceRecurseEnd();
	void o_animOps();
	void o_chatWithPortraitAnim();
	void o_pcmSound();
	void o_fmMusicStart();
	void o_cdaPlay();
	void o_fmSoundEffect();
	void o_animWait();
	void o_pcmSoundWait();
	void o_fmMusicWait();
	void o_cdaWait();
	void o_fmSfxWait();
	void o_waitFrames();
	void o_displayDialog();
	void o_loadModuleAndStartGfx();
	void o_sysOps();

	// The script block of a save as read, before any of it is applied.
	struct SavedBlock {
		Common::Array<uint16> history;
		uint8 arrays[256];
		uint8 flags[kFlagBytes];
		uint8 sentenceDone, sentenceDepth, scriptNo;
		int16 moduleWord;
		uint16 function;
	};
	// False for a block that is cut short, lacks its magic or lays the stacks out otherwise.
	static bool readBlock(Common::ReadStream *stream, SaveFlags flags, SavedBlock &block);
	bool walkInstruction(const uint8 *code, uint32 size, uint32 &offset, int depth) const;

	// The two operands of an expression: A by the first kind, B by the second into _result.
	void evalOperands(uint16 &a, uint16 &b);
	// A command with one operand word read at P + 1, when the gate is open.
	void queueWithOperand(uint16 command, const char *caller);

	static const Handler kHandlers[kOpcodeCount];

	CmdQueue *_queue;
	ScriptServices *_services;
	Script *_script;
	uint8 _arrayData[256];
	ScriptArray _arrays[kArrayCount];
	// One spare byte after the store: a field at byte 350 reads a three-byte window.
	uint8 _flags[kFlagBytes + 1];
	uint32 _pos;
	uint32 _scanPos;
	uint16 _result;
	Common::Array<ScriptEngineOpcode> _opcodes;
	int _nesting;
	uint32 _steps; // instructions and links gone through in this run
	// One more of them; stops the game naming the script once a run has gone through too many.
	void step(const char *caller);
};

} // End of namespace Veltrink

#endif
