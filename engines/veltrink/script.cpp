/*
 * Interprets big-endian byte-code that offers verbs, matches the chosen ones as a sentence and
 * carries out effects once the sentence fits. run() executes the current function from its start,
 * postProcess() then switches to a requested function or reports that verbs wait for a choice, and
 * processInput() adds the choice to the sentence before the function is run again. Handlers
 * execute at _pos, while _scanPos walks over code without running it. Effects go to the command
 * queue, the bit flags or the services. The flags and small stacks are the lasting state that the
 * save methods write.
 */
#include "veltrink/script.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/engine.h"

#include "veltrink/memmap.h"
#include "veltrink/saveload.h"
#include "veltrink/util.h"

#include <assert.h>
#include <string.h>

namespace Veltrink {

namespace {

// In the order of the array indexes. A stack takes 2 + 2 * capacity bytes, so together they need
// 18 + 64 + 32 + 38 + 8 + 34 = 194 bytes. The values are also part of the save layout, which
// readBlock() compares with them.
const uint8 kArrayCapacities[ScriptEngine::kArrayCount] = { 8, 31, 15, 18, 3, 16 };
// The most links a single walk follows; a chain longer than the script is a loop.
const uint32 kMaxLinkSteps = 0x10000;
// nextFunction is signed but holds a 16-bit offset that is cast back on use, so 0xFFFF is the one
// offset that cannot be a target.
const int16 kNoFunction = -1;
// As the body of a list element, these two opcodes carry a weight word that lets the element count
// more than once.
const uint8 kOpcodeCondExec52 = 52;
const uint8 kOpcodeCondExec53 = 53;
// Opcodes 30 to 39 mark elements of a list; another opcode in their place is the list's last
// element.
const uint8 kFirstFunctionOpcode = 30;
const uint8 kLastFunctionOpcode = 39;

} // End of anonymous namespace

// ---------------------------------------------------------------------------------------------
// The opcode map: which handler each opcode byte runs; the operand kinds come from the data.

const ScriptEngine::Handler ScriptEngine::kHandlers[ScriptEngine::kOpcodeCount] = {
	&ScriptEngine::o_animOps,                                                          // 0
	&ScriptEngine::o_evalAdd, &ScriptEngine::o_evalAdd, &ScriptEngine::o_evalAdd,      // 1-3
	&ScriptEngine::o_chatWithPortraitAnim,                                             // 4
	&ScriptEngine::o_pcmSound,                                                         // 5
	&ScriptEngine::o_evalAnd, &ScriptEngine::o_evalAnd, &ScriptEngine::o_evalAnd, &ScriptEngine::o_evalAnd, // 6-9
	&ScriptEngine::o_fmMusicStart,                                                     // 10
	&ScriptEngine::o_runSubScript,                                                     // 11
	&ScriptEngine::o_callSubroutine,                                                   // 12
	&ScriptEngine::o_cdaPlay,                                                          // 13
	&ScriptEngine::o_incrCounter,                                                      // 14
	&ScriptEngine::o_fmSoundEffect,                                                    // 15
	&ScriptEngine::o_evalEquals, &ScriptEngine::o_evalEquals, &ScriptEngine::o_evalEquals, // 16-18
	&ScriptEngine::o_clearFlags,                                                       // 19
	&ScriptEngine::o_setFlags,                                                         // 20
	&ScriptEngine::o_getPrevPosition,                                                  // 21
	&ScriptEngine::o_evalLess,                                                         // 22
	&ScriptEngine::o_evalLessOrEqual,                                                  // 23
	&ScriptEngine::o_doEitherOr, &ScriptEngine::o_doEitherOr,                          // 24, 25
	&ScriptEngine::o_doIf, &ScriptEngine::o_doIf,                                      // 26, 27
	&ScriptEngine::o_setResult, &ScriptEngine::o_setResult,                            // 28, 29
	&ScriptEngine::o_runFunction, &ScriptEngine::o_runFunction, &ScriptEngine::o_runFunction,
	&ScriptEngine::o_runFunction, &ScriptEngine::o_runFunction, &ScriptEngine::o_runFunction,
	&ScriptEngine::o_runFunction, &ScriptEngine::o_runFunction, &ScriptEngine::o_runFunction,
	&ScriptEngine::o_runFunction,                                                      // 30-39
	&ScriptEngine::o_evalGreater, &ScriptEngine::o_evalGreater,                        // 40, 41
	&ScriptEngine::o_evalGreaterOrEqual,                                               // 42
	&ScriptEngine::o_break, &ScriptEngine::o_break,                                    // 43, 44
	&ScriptEngine::o_nop,                                                              // 45
	&ScriptEngine::o_evalTrue, &ScriptEngine::o_evalTrue,                              // 46, 47
	&ScriptEngine::o_start,                                                            // 48
	&ScriptEngine::o_evalOr, &ScriptEngine::o_evalOr, &ScriptEngine::o_evalOr,         // 49-51
	&ScriptEngine::o_condExec, &ScriptEngine::o_condExec,                              // 52, 53
	&ScriptEngine::o_sentenceRecurseBegin, &ScriptEngine::o_sentenceRecurseBegin,      // 54, 55
	&ScriptEngine::o_verbOps,                                                          // 56
	&ScriptEngine::o_sentenceRecurseEnd,                                               // 57
	&ScriptEngine::o_returnFromSubScript,                                              // 58
	&ScriptEngine::o_checkSubRecurseState, &ScriptEngine::o_checkSubRecurseState,      // 59, 60
	&ScriptEngine::o_loadModuleAndStartGfx,                                            // 61
	&ScriptEngine::o_randomSwitch,                                                     // 62
	&ScriptEngine::o_sequentialSwitch,                                                 // 63
	&ScriptEngine::o_64,                                                               // 64
	&ScriptEngine::o_sysOps, &ScriptEngine::o_sysOps,                                  // 65, 66
	&ScriptEngine::o_displayDialog, &ScriptEngine::o_displayDialog,                    // 67, 68
	&ScriptEngine::o_animWait,                                                         // 69
	&ScriptEngine::o_pcmSoundWait,                                                     // 70
	&ScriptEngine::o_fmMusicWait,                                                      // 71
	&ScriptEngine::o_cdaWait,                                                          // 72
	&ScriptEngine::o_fmSfxWait,                                                        // 73
	&ScriptEngine::o_waitFrames                                                        // 74
};

// ---------------------------------------------------------------------------------------------
// ScriptArray

ScriptArray::ScriptArray(uint8 *data, uint8 capacity) : _data(data) {
	// Byte 0 holds the capacity, byte 1 the count, and the words follow. The count is not set
	// here, so the storage has to be zeroed or loaded with a valid count.
	assert(data);
	_data[0] = capacity;
}

// Checked against the capacity and not the count, so a stale slot above the count can be read;
// callers compare with pos() first.
uint16 ScriptArray::read(uint8 index) const {
	if (index >= _data[0])
		error("ScriptArrayEntry::read: entry %d out of bounds", index);
	return READ_BE_UINT16(_data + 2 + 2 * index);
}

// Leaves the count alone; setArrayLastEntry() raises it after the write.
void ScriptArray::write(uint8 index, uint16 value) {
	if (index >= _data[0])
		error("ScriptArrayEntry::write: entry %d out of bounds", index);
	WRITE_BE_UINT16(_data + 2 + 2 * index, value);
}

// ---------------------------------------------------------------------------------------------
// ScriptEngine: construction, flags and arrays

ScriptEngine::ScriptEngine(CmdQueue *queue, ScriptServices *services, const ResourcePointer &resident)
	: _queue(queue), _services(services), _script(nullptr), _pos(0), _scanPos(0), _result(0), _nesting(0), _steps(0) {
	memset(_arrayData, 0, sizeof(_arrayData));
	memset(_flags, 0, sizeof(_flags));
	// The table has to exist before the first run, since the walk and the execution both look up
	// operand kinds in it.
	makeOpcodeTable(resident);
	resetArrays();
	// The services get the addresses of these elements. resetArrays() assigns to the elements in
	// place, so those addresses stay valid.
	_services->setScriptVerbsArray(&_arrays[kArrayVerbs]);
	_services->setScriptSentenceArray(&_arrays[kArraySentence]);
}

// An entry is four bytes, of which the first two are used: one whole byte for the first operand
// kind and two nibbles for the second and third.
void ScriptEngine::makeOpcodeTable(const ResourcePointer &resident) {
	ResourcePointer p = resident.makePtr(MEM_RAWDATA_06);
	// The whole table lies in the resident block.
	p.checkOffset(kOpcodeCount * 4 - 1, "makeOpcodeTable");
	for (int i = 0; i < kOpcodeCount; i++) {
		ScriptEngineOpcode op;
		op.firstProperty = p[0];
		op.packedProperties = p[1];
		op.handler.reset(new Common::Functor0Mem<void, ScriptEngine>(this, kHandlers[i]));
		_opcodes.push_back(op);
		p += 4;
	}
}

// Zeroing the storage sets the counts to 0; the loop then lays the stacks end to end and writes
// their capacities back.
void ScriptEngine::resetArrays() {
	memset(_arrayData, 0, sizeof(_arrayData));
	uint8 *at = _arrayData;
	for (int i = 0; i < kArrayCount; i++) {
		_arrays[i] = ScriptArray(at, kArrayCapacities[i]);
		at += 2 + 2 * kArrayCapacities[i];
	}
}

// A wrong index here would be a mistake in the engine and not in a script, hence the assertion.
ScriptArray &ScriptEngine::array(uint16 arr) {
	assert(arr < ARRAYSIZE(_arrays));
	return _arrays[arr];
}

// A selector packs a byte index (bits 15 to 7), a bit offset from the top of that byte (bits 6 to
// 4) and the width minus one (bits 3 to 0). For 0x0123 that is byte 2, offset 2, width 4: bits 5
// to 2 of byte 2.
void ScriptEngine::getFlags(uint16 sel, uint16 &out) const {
	// Selectors come from the scripts: one past the store is the script's fault, not ours.
	if (sel >= 0xAF80)
		error("%s%s(): Flag selector 0x%04X is out of range", scriptFile().c_str(), "getFlags", sel);
	const uint32 b = sel >> 7;
	const uint32 o = (sel >> 4) & 7;
	const uint32 w = (sel & 15) + 1;
	// Three bytes are enough: offset 7 with width 16 spans 23 bits. The highest accepted selector,
	// 0xAF7F, starts at byte 350 and so touches byte 352, which _flags has to include.
	const uint32 v = (uint32)_flags[b] << 24 | (uint32)_flags[b + 1] << 16 | (uint32)_flags[b + 2] << 8;
	out = (uint16)((v >> (32 - o - w)) & ((1u << w) - 1));
}

// Uses the same packing as getFlags(). Bits of value beyond the field's width are dropped, so
// 0xFFFF fills a field of whatever width.
void ScriptEngine::setFlags(uint16 sel, uint32 value) {
	if (sel >= 0xAF80)
		error("%s%s(): Flag selector 0x%04X is out of range", scriptFile().c_str(), "setFlags", sel);
	const uint32 b = sel >> 7;
	const uint32 o = (sel >> 4) & 7;
	const uint32 w = (sel & 15) + 1;
	const uint32 mask = ((1u << w) - 1) << (32 - o - w);
	uint32 v = (uint32)_flags[b] << 24 | (uint32)_flags[b + 1] << 16 | (uint32)_flags[b + 2] << 8;
	// Neighbouring fields share these bytes, so bits outside the mask are put back unchanged.
	v = (v & ~mask) | ((value << (32 - o - w)) & mask);
	_flags[b] = (uint8)(v >> 24);
	_flags[b + 1] = (uint8)(v >> 16);
	_flags[b + 2] = (uint8)(v >> 8);
}

// Leaves out untouched when the entry does not exist; callers use that to preset a default.
bool ScriptEngine::getArrayEntry(uint16 arr, uint8 index, uint16 &out) const {
	assert(arr < ARRAYSIZE(_arrays));
	if (index >= _arrays[arr].pos())
		return false;
	out = _arrays[arr].read(index);
	return true;
}

// Peeks at the top of the stack. As with getArrayEntry(), an empty stack leaves out as it was.
bool ScriptEngine::getArrayLastEntry(uint16 arr, uint16 &out) const {
	assert(arr < ARRAYSIZE(_arrays));
	const uint8 count = _arrays[arr].pos();
	if (count == 0)
		return false;
	out = _arrays[arr].read(count - 1);
	return true;
}

// Pushes a value, despite the name. A full stack returns false and stays unchanged, so callers
// that must not lose the value have to test the result.
bool ScriptEngine::setArrayLastEntry(uint16 arr, uint16 value) {
	assert(arr < ARRAYSIZE(_arrays));
	ScriptArray &a = _arrays[arr];
	if (a.pos() >= a.size())
		return false;
	a.write(a.pos(), value);
	a.pos()++;
	return true;
}

// The count drops first because it points one past the top: with a count of 3, entry 2 is
// returned.
bool ScriptEngine::popArrayLastEntry(uint16 arr, uint16 &out) {
	assert(arr < ARRAYSIZE(_arrays));
	ScriptArray &a = _arrays[arr];
	if (a.pos() == 0)
		return false;
	a.pos()--;
	out = a.read(a.pos());
	return true;
}

// ---------------------------------------------------------------------------------------------
// Walking the byte-code

Common::String ScriptEngine::scriptFile() const {
	// Before the first run there is no script, and messages then simply carry no file prefix.
	return _script ? inScriptFile(_script->scriptNo) : Common::String();
}

// Stops the game for a number that does not name a script file. Callers use it before they change
// scriptNo or queue the load.
void ScriptEngine::requireScriptFile(uint16 scriptNo, const char *caller) const {
	// Told while the script that names it is still the one the message names.
	Common::String why = FIO::notOfKind(scriptNo, false);
	if (why.empty() && !FIO::isScriptFile(scriptNo))
		why = Common::String::format("File %u is not one of the game's files", scriptNo);
	if (!why.empty())
		error("%s%s(): %s", scriptFile().c_str(), caller, why.c_str());
}

// Numbers outside the script range give an empty prefix, which also keeps the file list from being
// indexed with them.
Common::String ScriptEngine::inScriptFile(int scriptNo) {
	if (scriptNo < FIO::kFileFirstScript || scriptNo >= FIO::kFileSubcode)
		return Common::String();
	return Common::String::format("%s: ", FIO::_resFileList[scriptNo]);
}

// Every opcode passes both tests before it is used as an index into _opcodes.
uint8 ScriptEngine::getOpcode(uint32 offset) const {
	if (offset >= _script->dataSize)
		error("%s%s(): Offset %u is out of bounds (data size %u)", scriptFile().c_str(), "getOpcode", offset,
		      _script->dataSize);
	const uint8 op = _script->data.get()[offset];
	if (op >= _opcodes.size())
		error("%s%s(): Opcode %d is out of bounds", scriptFile().c_str(), "getOpcode", op);
	return op;
}

// The second test catches wrap-around: offset 0xFFFFFFFE plus 2 is 0, which would pass the first
// one.
uint16 ScriptEngine::safeReadUINT16(uint32 offset, const char *caller) const {
	if (offset + 2 > _script->dataSize || offset + 2 < offset)
		error("%s%s(): Offset %u is out of bounds (data size %u)", scriptFile().c_str(), caller, offset, _script->dataSize);
	return READ_BE_UINT16(_script->data.get() + offset);
}

// Looks at the opcode at _scanPos and not _pos, so handlers copy their position there first. A
// packed byte of 0x47 gives p2 = 4 and p3 = 7.
void ScriptEngine::getOpcodeProperties(uint16 &p1, uint16 &p2, uint16 &p3) const {
	const ScriptEngineOpcode &op = _opcodes[getOpcode(_scanPos)];
	p1 = op.firstProperty;
	p2 = op.packedProperties >> 4;
	p3 = op.packedProperties & 15;
}

// Bit 8 in either nibble means that a 16-bit link follows the opcode.
bool ScriptEngine::opcodeHasFlag8() const {
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	return ((p2 | p3) & 8) != 0;
}

// Steps to the code behind the opcode: three bytes with a link, one byte without.
void ScriptEngine::skipOnFlag8() {
	_scanPos += opcodeHasFlag8() ? 3 : 1;
}

bool ScriptEngine::isExecFuncOpcode() const {
	const uint8 op = getOpcode(_scanPos);
	return op >= kFirstFunctionOpcode && op <= kLastFunctionOpcode;
}

// Links are absolute offsets from the start of the script, so a chain can lead backwards; the
// walkers therefore limit their steps.
void ScriptEngine::followLink(const char *caller) {
	_scanPos = safeReadUINT16(_scanPos + 1, caller);
}

// Tells whether the list element at _scanPos has opcode 52 or 53 as its body and reads its weight.
// Otherwise weight is left alone, so callers preset it to 1.
bool ScriptEngine::stackOps_checkFor52(uint16 &weight) {
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	if (p1 != 4)
		return false;
	// This is only a look ahead; the caller goes on from the element itself.
	const uint32 saved = _scanPos;
	skipOnFlag8();
	const uint8 body = getOpcode(_scanPos);
	bool weighted = false;
	if (body == kOpcodeCondExec52 || body == kOpcodeCondExec53) {
		weight = safeReadUINT16(_scanPos + 1, "stackOps_checkFor52");
		weighted = true;
	}
	_scanPos = saved;
	return weighted;
}

// Returns the weighted length of the list at _scanPos. Elements with a weight of 3, none and none
// give 3 + 1 + 1 = 5. seekToFunctionOp() has to count in the same way, or a number would select a
// different element.
uint8 ScriptEngine::countFunctionOps() {
	uint8 count = 0;
	for (uint32 steps = 0;; steps++) {
		if (steps > kMaxLinkSteps)
			error("%s%s(): Function list does not end", scriptFile().c_str(), "countFunctionOps");
		step("countFunctionOps");
		count++;
		// An opcode outside 30 to 39 ends the list, but has already been counted as its last
		// element.
		if (!isExecFuncOpcode())
			break;
		uint16 weight = 1;
		if (stackOps_checkFor52(weight))
			count = (uint8)(count + weight - 1);
		uint16 p1, p2, p3;
		getOpcodeProperties(p1, p2, p3);
		// A second kind of 7 marks a list opcode with nothing after its element.
		if (p2 == 7)
			break;
		if (opcodeHasFlag8()) {
			followLink("countFunctionOps");
		} else {
			// Without a link the next element lies directly behind this one's body, which jump()
			// has to walk over.
			_scanPos++;
			jump();
		}
	}
	return count;
}

// Moves _scanPos to the body of element k, counting from 1 with weights. With weights 3, 1, 1,
// numbers 1 to 3 reach the first element and 4 the second: 4 - 2 - 1 = 1 is left, and the next
// element brings it to 0.
void ScriptEngine::seekToFunctionOp(int k) {
	for (uint32 steps = 0;; steps++) {
		if (steps > kMaxLinkSteps)
			error("%s%s(): Function list does not end", scriptFile().c_str(), "seekToFunctionOp");
		step("seekToFunctionOp");
		// The closing element has no list opcode in front, so _scanPos already stands on the code
		// to run.
		if (!isExecFuncOpcode())
			return;
		uint16 weight = 1;
		if (stackOps_checkFor52(weight))
			k -= weight - 1;
		k--;
		if (k <= 0) {
			skipOnFlag8();
			return;
		}
		uint16 p1, p2, p3;
		getOpcodeProperties(p1, p2, p3);
		if (opcodeHasFlag8()) {
			followLink("seekToFunctionOp");
		} else if (p1 == 4) {
			_scanPos++;
			jump();
		} else {
			// An element that is neither linked nor nested is an opcode and one operand word.
			_scanPos += 3;
		}
	}
}

// Moves _scanPos past one complete instruction without running it. Links are followed first, so a
// linked list ends where its last element ends; then the operands are stepped over. Kinds 1, 4, 0
// mean one word, a nested instruction and nothing.
void ScriptEngine::jump() {
	step("jump");
	if (++_nesting > kMaxNesting)
		error("%s%s(): Instructions nested too deep", scriptFile().c_str(), "jump");
	for (uint32 steps = 0; opcodeHasFlag8(); steps++) {
		if (steps > kMaxLinkSteps)
			error("%s%s(): Linked instructions do not end", scriptFile().c_str(), "jump");
		step("jump");
		followLink("jump");
	}
	uint16 kinds[3];
	getOpcodeProperties(kinds[0], kinds[1], kinds[2]);
	_scanPos++;
	// Kind 4 is a nested instruction of unknown length, kinds 0 and 7 occupy no bytes, and the
	// others take one word.
	for (uint16 kind : kinds) {
		if (kind == 4)
			jump();
		else if (kind != 0 && kind != 7)
			_scanPos += 2;
	}
	// The depth is shared with runOpcode(), since walks happen in the middle of execution; an
	// unbalanced count would add up over the run.
	_nesting--;
}

// One budget per run for executed and walked instructions alike. It catches scripts that keep
// calling themselves without ever nesting too deep or forming a link loop.
void ScriptEngine::step(const char *caller) {
	if (++_steps > kMaxStepsPerRun)
		error("%s%s(): The script does not end within %u steps", scriptFile().c_str(), caller, kMaxStepsPerRun);
}

// Runs the instruction at _pos. Handlers move _pos and _scanPos freely and leave them anywhere, so
// a caller that needs its place has to keep it in a local variable.
void ScriptEngine::runOpcode() {
	step("runOpcode");
	if (++_nesting > kMaxNesting)
		error("%s%s(): Instructions nested too deep", scriptFile().c_str(), "runOpcode");
	const ScriptEngineOpcode &op = _opcodes[getOpcode(_pos)];
	if (!op.handler || !op.handler->isValid())
		error("%s%s(): Invalid opcode %d", scriptFile().c_str(), "runOpcode", getOpcode(_pos));
	(*op.handler)();
	_nesting--;
}

// Fetches the operand at _pos and leaves _scanPos just behind it. Kind 1 is a flag selector whose
// value is read, 3 and 5 are literal words, and 4 is a nested instruction that delivers _result.
void ScriptEngine::runOpcodeOrReadVar(uint16 kind, uint16 &out) {
	switch (kind) {
	case 1: {
		uint16 v;
		getFlags(safeReadUINT16(_pos, "runOpcodeOrReadVar"), v);
		out = v;
		_scanPos = _pos + 2;
		break;
	}
	case 3:
	case 5:
		out = safeReadUINT16(_pos, "runOpcodeOrReadVar");
		_scanPos = _pos + 2;
		break;
	case 4: {
		const uint32 at = _pos;
		runOpcode();
		out = _result;
		// Running the nested instruction has scattered the positions, so its end is found by
		// walking over it again from the saved start.
		_scanPos = at;
		jump();
		break;
	}
	default:
		error("%s%s(): Invalid opcode length %d", scriptFile().c_str(), "runOpcodeOrReadVar", kind);
	}
}

// Decides whether an instruction with an effect may act at this point. Offered verbs or a
// requested function hold effects back for the rest of the run; the handlers that change flags or
// queue commands ask here first.
bool ScriptEngine::evalFinished() const {
	if (_arrays[kArrayVerbs].pos() != 0 || _script->nextFunction != kNoFunction)
		return false;
	// Until a sentence has been completed, effects belong to the level whose depth equals the
	// sentence length: with two words chosen, only code inside both matching verbs acts.
	if (_script->sentenceDone == 0)
		return _script->sentenceDepth == _arrays[kArraySentence].pos();
	// After completion, outer levels may act too, as long as they lie deeper than the latest
	// sentence floor.
	uint16 floor;
	return !getArrayLastEntry(kArraySentenceFloors, floor) || floor < _script->sentenceDepth;
}

// The queue carries the command word, a 32-bit destination and the file number, in that order.
void ScriptEngine::writeLoadScript(uint16 scriptNo) {
	_queue->writeUInt16(kCmdLoadResource);
	_queue->writeUInt32(MEM_SCRIPT_LOCATION);
	_queue->writeUInt16(scriptNo);
}

// ---------------------------------------------------------------------------------------------
// The run cycle

void ScriptEngine::run(Script &script) {
	// The pointer is kept after the run, so the script object has to outlive later calls that use
	// it, messages included.
	_script = &script;
	_pos = script.function;
	// Cleared for a new pass over the function; o_verbOps() sets it again when a sentence
	// completes.
	script.sentenceDone = 0;
	_nesting = 0;
	_steps = 0;
	runOpcode();
}

// Carries out the function change that a run requested, and returns true when offered verbs wait
// for a choice. Without verbs the sentence is cut back to its floor and false is returned.
bool ScriptEngine::postProcess(Script &script) {
	_script = &script;
	if (script.nextFunction != kNoFunction) {
		ScriptArray &history = _arrays[kArrayHistory];
		// A full history drops its oldest entry: the others move down one place and the freed top
		// slot takes the function being left.
		if (history.pos() >= history.size()) {
			for (int i = 1; i < history.pos(); i++)
				history.write(i - 1, history.read(i));
			history.pos()--;
		}
		setArrayLastEntry(kArrayHistory, script.function);
		script.function = (uint16)script.nextFunction;
		script.nextFunction = kNoFunction;
		_services->resetVerbSelection();
	}
	if (_arrays[kArrayVerbs].pos() != 0)
		return true;
	// With no floor the whole sentence goes. With a floor of 1, the sentence of words A and B
	// keeps A, so the next run is still inside A.
	uint16 floor = 0;
	getArrayLastEntry(kArraySentenceFloors, floor);
	if (floor < _arrays[kArraySentence].pos())
		_arrays[kArraySentence].pos() = (uint8)floor;
	_arrays[kArrayVerbs].pos() = 0;
	return false;
}

// Applies the player's choice to the sentence. The bit 0x80 means take back a word; other values
// are numbers of offered verbs.
void ScriptEngine::processInput() {
	const uint8 selected = _services->getSelectedVerb();
	ScriptArray &sentence = _arrays[kArraySentence];
	if (selected & 0x80) {
		uint16 floor = 0;
		getArrayLastEntry(kArraySentenceFloors, floor);
		// Words up to the floor cannot be taken back, and an empty sentence stays empty.
		if (sentence.pos() != floor && sentence.pos() != 0)
			sentence.pos()--;
	} else {
		// Numbers count from 1, so choice 3 reads entry 2. Should there be no such entry, the
		// preset 0 is what gets added.
		uint16 verb = 0;
		getArrayEntry(kArrayVerbs, (uint8)(selected - 1), verb);
		setArrayLastEntry(kArraySentence, verb);
	}
	// Removes the old offer. It would otherwise keep evalFinished() false in the next run.
	_arrays[kArrayVerbs].pos() = 0;
}

// ---------------------------------------------------------------------------------------------
// Expressions

void ScriptEngine::evalOperands(uint16 &a, uint16 &b) {
	// Evaluates both operands in byte-code order. The second one starts where the first ended, a
	// place known only after the first has been fetched.
	const uint32 at = _pos;
	_scanPos = at;
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	_pos = at + 1;
	runOpcodeOrReadVar(p1, a);
	_pos = _scanPos;
	runOpcodeOrReadVar(p2, b);
	_result = b;
}

void ScriptEngine::o_evalAdd() {
	uint16 a, b;
	evalOperands(a, b);
	_result = (uint16)(a + b);
}

// Bitwise, so it works as a logical and only for the 0xFFFF and 0 that the comparisons give; 1 and
// 2 would yield 0.
void ScriptEngine::o_evalAnd() {
	uint16 a, b;
	evalOperands(a, b);
	_result = a & b;
}

void ScriptEngine::o_evalOr() {
	uint16 a, b;
	evalOperands(a, b);
	_result = a | b;
}

// True is 0xFFFF, all bits set, which lets o_evalAnd() and o_evalOr() combine results.
void ScriptEngine::o_evalEquals() {
	uint16 a, b;
	evalOperands(a, b);
	_result = b == a ? 0xFFFF : 0;
}

// The second operand is compared with the first, as in the other three orderings. Operands 5 and
// then 3 test 3 < 5 and give true. The values are unsigned, so 0xFFFF is the largest.
void ScriptEngine::o_evalLess() {
	uint16 a, b;
	evalOperands(a, b);
	_result = b < a ? 0xFFFF : 0;
}

void ScriptEngine::o_evalLessOrEqual() {
	uint16 a, b;
	evalOperands(a, b);
	_result = b <= a ? 0xFFFF : 0;
}

void ScriptEngine::o_evalGreater() {
	uint16 a, b;
	evalOperands(a, b);
	_result = b > a ? 0xFFFF : 0;
}

void ScriptEngine::o_evalGreaterOrEqual() {
	uint16 a, b;
	evalOperands(a, b);
	_result = b >= a ? 0xFFFF : 0;
}

// Yields true for an operand of 0, so it acts as a logical not.
void ScriptEngine::o_evalTrue() {
	const uint32 at = _pos;
	_scanPos = at;
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	_pos = at + 1;
	uint16 a;
	runOpcodeOrReadVar(p1, a);
	_result = a == 0 ? 0xFFFF : 0;
}

// ---------------------------------------------------------------------------------------------
// Control flow

void ScriptEngine::o_start() {
	// The opcode has no operands of its own; the instruction to run follows it directly.
	_pos++;
	runOpcode();
}

// Seeks from the list's start each time, because running an element leaves the positions
// unpredictable.
void ScriptEngine::runListElement(uint32 listStart, int k) {
	_scanPos = listStart;
	seekToFunctionOp(k);
	_pos = _scanPos;
	runOpcode();
}

// Runs the list's elements in order. Numbers are weighted, so an element with a weight of 3 is
// reached by three numbers and runs three times.
void ScriptEngine::o_runFunction() {
	const uint32 at = _pos;
	_scanPos = at;
	int n = countFunctionOps();
	// A weight of 0 takes away the element's own count, so a list can add up to 0; one element is
	// still run.
	if (n < 1)
		n = 1;
	// Asked between elements, so closing the game does not have to wait for a long list.
	for (int i = 1; i <= n && !Engine::shouldQuit(); i++)
		runListElement(at, i);
}

// The word behind the opcode is the weight that the list walkers read; execution steps over it to
// the body at offset 3. A second kind of 7 means there is no body.
void ScriptEngine::o_condExec() {
	const uint32 at = _pos;
	_scanPos = at;
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	if (p2 == 7)
		return;
	_pos = at + 3;
	runOpcode();
}

// The body starts where the condition ended, which is why _scanPos is read only after the operand
// has been fetched.
void ScriptEngine::o_doIf() {
	const uint32 at = _pos;
	_scanPos = at;
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	_pos = at + 1;
	uint16 cond;
	runOpcodeOrReadVar(p1, cond);
	if (cond != 0) {
		_pos = _scanPos;
		runOpcode();
	}
}

// Layout: opcode, offset of the else branch, condition, then branch. Just the else branch is
// reached by an absolute offset; the other follows the condition.
void ScriptEngine::o_doEitherOr() {
	const uint32 at = _pos;
	_scanPos = at;
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	const uint16 elsePos = safeReadUINT16(at + 1, "o_doEitherOr");
	_pos = at + 3;
	uint16 cond;
	runOpcodeOrReadVar(p1, cond);
	_pos = cond != 0 ? _scanPos : elsePos;
	runOpcode();
}

// Picks one element at random. Weights shift the odds: with 3, 1, 1 the first element owns three
// of the five numbers.
void ScriptEngine::o_randomSwitch() {
	const uint32 at = _pos;
	const uint16 sel = safeReadUINT16(at + 1, "o_randomSwitch");
	_scanPos = at + 3;
	int n = countFunctionOps();
	if (n < 1)
		n = 1;
	const uint16 k = Util::rngGetNumberFromRange(1, (uint16)n);
	runListElement(at + 3, k);
	// Recorded after the element has run, so code inside the element still sees the number of the
	// earlier pick.
	setFlags(sel, k);
}

// Runs the next element on each visit; the flag field counts the elements already done. With three
// elements it goes 1, 2, 3 and then stays at 3, because the last step is not stored.
void ScriptEngine::o_sequentialSwitch() {
	const uint32 at = _pos;
	const uint16 sel = safeReadUINT16(at + 1, "o_sequentialSwitch");
	_scanPos = at + 3;
	const int n = countFunctionOps();
	uint16 v;
	getFlags(sel, v);
	const uint16 k = (uint16)(v + 1);
	runListElement(at + 3, k);
	// With verbs on offer the element is not finished: the flag stays, so the run after the choice
	// enters the same element again.
	if (_arrays[kArrayVerbs].pos() == 0 && k != n)
		setFlags(sel, k);
}

// Runs another function of the same script and comes back. While it runs, function names the
// callee and the stack holds the callers, which o_checkSubRecurseState() and the save request
// read.
void ScriptEngine::o_callSubroutine() {
	const uint32 at = _pos;
	const uint16 target = safeReadUINT16(at + 1, "o_callSubroutine");
	const uint16 saved = _script->function;
	// Only a call that was recorded takes its entry back: a full stack never hands out an
	// older caller's entry.
	const bool pushed = setArrayLastEntry(kArraySubroutines, saved);
	_script->function = target;
	_pos = target;
	runOpcode();
	uint16 back = saved;
	if (pushed)
		popArrayLastEntry(kArraySubroutines, back);
	_script->function = back;
}

// Requests a jump to another function. The change waits until postProcess(), but from here on
// evalFinished() is false, so guarded effects later in this run do not happen.
void ScriptEngine::o_break() {
	if (!evalFinished())
		return;
	const uint32 at = _pos;
	_scanPos = at;
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	uint16 target;
	if (p1 == 5) {
		target = safeReadUINT16(at + 1, "o_break");
	} else {
		// In this form the byte at offset 1 is not read; the file number and the function follow
		// at 2 and 4.
		const uint16 scriptNo = safeReadUINT16(at + 2, "o_break");
		target = safeReadUINT16(at + 4, "o_break");
		// Checked before scriptNo changes, so that the message names the script holding the
		// instruction.
		requireScriptFile(scriptNo, "o_break");
		if ((uint8)scriptNo != _script->scriptNo) {
			_script->scriptNo = (uint8)scriptNo;
			writeLoadScript(scriptNo);
		}
	}
	_script->nextFunction = (int16)target;
}

// Like o_break(), but first records where to return: the script number, then the function on top
// of it.
void ScriptEngine::o_runSubScript() {
	if (!evalFinished())
		return;
	const uint32 at = _pos;
	_scanPos = at;
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	ScriptArray &returns = _arrays[kArraySubScripts];
	// A call that cannot record both its script and its function would return somewhere else.
	if (returns.pos() + 2 > returns.size())
		error("%s%s(): Sub-script calls nested too deep", scriptFile().c_str(), "o_runSubScript");
	// Comes before the pushes, so the stack is not left with half a return entry.
	if (p1 != 5)
		requireScriptFile(safeReadUINT16(at + 2, "o_runSubScript"), "o_runSubScript");
	setArrayLastEntry(kArraySubScripts, _script->scriptNo);
	uint16 target;
	if (p1 == 5) {
		target = safeReadUINT16(at + 1, "o_runSubScript");
	} else {
		const uint16 scriptNo = safeReadUINT16(at + 2, "o_runSubScript");
		target = safeReadUINT16(at + 4, "o_runSubScript");
		writeLoadScript(scriptNo);
		_script->scriptNo = (uint8)scriptNo;
	}
	// Inside subroutines the outermost caller is recorded, entry 0 of the stack. The return starts
	// a function from its top, and only that one leads back through the calls.
	uint16 returnTo = _script->function;
	getArrayEntry(kArraySubroutines, 0, returnTo);
	setArrayLastEntry(kArraySubScripts, returnTo);
	_script->nextFunction = (int16)target;
}

// Pops in reverse order of o_runSubScript(): the function first, then the script number. A file is
// loaded only if it differs from the current one.
void ScriptEngine::o_returnFromSubScript() {
	uint16 v = 0;
	popArrayLastEntry(kArraySubScripts, v);
	_script->nextFunction = (int16)v;
	popArrayLastEntry(kArraySubScripts, v);
	requireScriptFile(v, "o_returnFromSubScript");
	if ((uint8)v != _script->scriptNo) {
		writeLoadScript(v);
		_script->scriptNo = (uint8)v;
	}
}

// Asks about the calls under way. With a first kind of 5, the result is 1 if the named function is
// among the callers; otherwise the operand says how many levels to look back.
void ScriptEngine::o_checkSubRecurseState() {
	const uint32 at = _pos;
	_scanPos = at;
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	const uint16 v = safeReadUINT16(at + 1, "o_checkSubRecurseState");
	const ScriptArray &calls = _arrays[kArraySubroutines];
	if (p1 == 5) {
		_result = 0;
		for (int i = 0; i < calls.pos(); i++) {
			if (calls.read(i) == v)
				_result = 1;
		}
	} else if (v != 0) {
		// 1 means the direct caller. Going back too far wraps the index: 2 - 3 becomes 255, which
		// getArrayEntry() refuses, so the result stays 0xFFFF.
		uint16 out = 0xFFFF;
		getArrayEntry(kArraySubroutines, (uint8)(calls.pos() - v), out);
		_result = out;
	} else {
		_result = _script->function;
	}
}

// Returns the n-th last function left through postProcess(), 1 being the most recent, or 0xFFFF
// when the history is shorter.
void ScriptEngine::o_getPrevPosition() {
	const uint16 n = safeReadUINT16(_pos + 1, "o_getPrevPosition");
	uint16 out = 0xFFFF;
	getArrayEntry(kArrayHistory, (uint8)(_arrays[kArrayHistory].pos() - n), out);
	_result = out;
}

// Leaves _result as it was, so an expression around it sees the earlier value.
void ScriptEngine::o_nop() {
}

void ScriptEngine::o_64() {
}

// ---------------------------------------------------------------------------------------------
// Variables

void ScriptEngine::o_setFlags() {
	// setFlags() trims the value to the field, so a field of 4 bits becomes 15 and a single bit
	// becomes 1.
	if (!evalFinished())
		return;
	setFlags(safeReadUINT16(_pos + 1, "o_setFlags"), 0xFFFF);
}

void ScriptEngine::o_clearFlags() {
	if (!evalFinished())
		return;
	setFlags(safeReadUINT16(_pos + 1, "o_clearFlags"), 0);
}

// The first operand is the target selector, not a value to read, so the kind of the value is the
// second one.
void ScriptEngine::o_setResult() {
	if (!evalFinished())
		return;
	const uint32 at = _pos;
	_scanPos = at;
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	const uint16 sel = safeReadUINT16(at + 1, "o_setResult");
	_pos = at + 3;
	uint16 value;
	runOpcodeOrReadVar(p2, value);
	setFlags(sel, value);
}

// Stops at the largest value of the field instead of wrapping to 0: a selector ending in 3 has 4
// bits and stays at 15.
void ScriptEngine::o_incrCounter() {
	if (!evalFinished())
		return;
	const uint16 sel = safeReadUINT16(_pos + 1, "o_incrCounter");
	const uint16 largest = (uint16)((1u << ((sel & 15) + 1)) - 1);
	uint16 v;
	getFlags(sel, v);
	if (v < largest)
		setFlags(sel, v + 1);
}

// ---------------------------------------------------------------------------------------------
// The sentence

void ScriptEngine::o_verbOps() {
	// A verb is either offered or entered. When the chosen words are used up at this depth, it
	// joins the offer; when the next chosen word equals it, its body runs one level deeper;
	// otherwise it is passed over.
	const uint32 at = _pos;
	const uint16 verb = safeReadUINT16(at + 1, "o_verbOps");
	if (_script->nextFunction != kNoFunction)
		return;
	const uint8 length = _arrays[kArraySentence].pos();
	if (length == _script->sentenceDepth) {
		// A verb that does not fit is dropped with a debug message, and the run continues.
		if (!setArrayLastEntry(kArrayVerbs, verb))
			debug(1, "Verb array overflow");
		return;
	}
	// The word belonging to this depth. For the sentence of words A and B, verb A is tested at
	// depth 0 and verb B inside it at depth 1.
	uint16 word = 0;
	getArrayEntry(kArraySentence, _script->sentenceDepth, word);
	if (word != verb)
		return;
	// evalFinished() compares this depth with the sentence length, so it has to be raised before
	// the body runs and lowered again after it.
	_script->sentenceDepth++;
	_pos = at + 3;
	runOpcode();
	// The body used up the last word and offered nothing further, so the sentence is complete and
	// outer levels may act.
	if (_arrays[kArraySentence].pos() == _script->sentenceDepth && _arrays[kArrayVerbs].pos() == 0)
		_script->sentenceDone = 0xFF;
	_script->sentenceDepth--;
}

// Makes the current depth the new floor: words chosen so far survive postProcess() and cannot be
// taken back.
void ScriptEngine::o_sentenceRecurseBegin() {
	if (!evalFinished())
		return;
	const uint32 at = _pos;
	_scanPos = at;
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	uint16 top = 0;
	getArrayLastEntry(kArraySentenceFloors, top);
	// A floor has to lie deeper than the one before, so running the same instruction again at that
	// depth does not stack it twice.
	if (_script->sentenceDepth <= top)
		return;
	setArrayLastEntry(kArraySentenceFloors, _script->sentenceDepth);
	if (p2 == 4) {
		_pos = at + 1;
		runOpcode();
	}
}

// Drops the latest floor, so the one below it, or none, counts again.
void ScriptEngine::o_sentenceRecurseEnd() {
	if (!evalFinished())
		return;
	if (_arrays[kArraySentenceFloors].pos() > 0)
		_arrays[kArraySentenceFloors].pos()--;
}

// ---------------------------------------------------------------------------------------------
// Presentation, sound and system requests: command words for the queue

void ScriptEngine::queueWithOperand(uint16 command, const char *caller) {
	// The shared form for commands with one operand. The caller's name is passed on so that a read
	// error names the real handler.
	if (!evalFinished())
		return;
	const uint16 operand = safeReadUINT16(_pos + 1, caller);
	_queue->writeUInt16(command);
	_queue->writeUInt16(operand);
}

// The byte-code has the slot before the operation, but the queue takes the operation first.
void ScriptEngine::o_animOps() {
	if (!evalFinished())
		return;
	const uint16 slot = safeReadUINT16(_pos + 2, "o_animOps");
	const uint16 operation = safeReadUINT16(_pos + 4, "o_animOps");
	_queue->writeUInt16(kCmdAnimOps);
	_queue->writeUInt16(operation);
	_queue->writeUInt16(slot);
}

void ScriptEngine::o_chatWithPortraitAnim() {
	queueWithOperand(kCmdChatWithPortraitAnim, "o_chatWithPortraitAnim");
}

void ScriptEngine::o_pcmSound() {
	queueWithOperand(kCmdPcmSound, "o_pcmSound");
}

void ScriptEngine::o_fmMusicStart() {
	queueWithOperand(kCmdFmMusicStart, "o_fmMusicStart");
}

void ScriptEngine::o_cdaPlay() {
	queueWithOperand(kCmdCdaPlay, "o_cdaPlay");
}

void ScriptEngine::o_fmSoundEffect() {
	queueWithOperand(kCmdFmSoundEffect, "o_fmSoundEffect");
}

// Waiting is operation 3 of the same queue command that o_animOps() uses.
void ScriptEngine::o_animWait() {
	if (!evalFinished())
		return;
	const uint16 slot = safeReadUINT16(_pos + 1, "o_animWait");
	_queue->writeUInt16(kCmdAnimOps);
	_queue->writeUInt16(3);
	_queue->writeUInt16(slot);
}

void ScriptEngine::o_pcmSoundWait() {
	if (evalFinished())
		_queue->writeUInt16(kCmdPcmWait);
}

void ScriptEngine::o_fmMusicWait() {
	if (evalFinished())
		_queue->writeUInt16(kCmdFmMusicWait);
}

void ScriptEngine::o_cdaWait() {
	if (evalFinished())
		_queue->writeUInt16(kCmdCdaWait);
}

void ScriptEngine::o_fmSfxWait() {
	if (evalFinished())
		_queue->writeUInt16(kCmdFmSfxWait);
}

void ScriptEngine::o_waitFrames() {
	queueWithOperand(kCmdWaitFrames, "o_waitFrames");
}

// The longer form carries a dialog number before the text; the short form queues 0 in its place.
void ScriptEngine::o_displayDialog() {
	if (!evalFinished())
		return;
	const uint32 at = _pos;
	_scanPos = at;
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	uint16 dialog = 0;
	uint16 text;
	if (p1 == 4) {
		dialog = safeReadUINT16(at + 2, "o_displayDialog");
		text = safeReadUINT16(at + 4, "o_displayDialog");
	} else {
		text = safeReadUINT16(at + 1, "o_displayDialog");
	}
	_queue->writeUInt16(kCmdDisplayDialog);
	_queue->writeUInt16(dialog);
	_queue->writeUInt16(text);
}

// The high byte of the operand is the module file and the low byte the graphics script. Going from
// 0x2501 to 0x2503 resets the graphics and starts script 3 without loading a file.
void ScriptEngine::o_loadModuleAndStartGfx() {
	if (!evalFinished())
		return;
	const int16 v = (int16)safeReadUINT16(_pos + 1, "o_loadModuleAndStartGfx");
	// moduleWord is updated when the commands are queued, so a repeated request is dropped even if
	// the first has yet to be carried out.
	if (v == _script->moduleWord)
		return;
	_queue->writeUInt16(kCmdGfxReset);
	if ((v >> 8) != (_script->moduleWord >> 8)) {
		_queue->writeUInt16(kCmdLoadResource);
		_queue->writeUInt32(MEM_MODULE_LOCATION);
		_queue->writeUInt16((uint16)(v >> 8));
	}
	_queue->writeUInt16(kCmdGfxStart);
	_queue->writeUInt16((uint16)(v & 0xFF));
	_script->moduleWord = v;
}

// A group of requests chosen by a number. With a first kind of 4 it stands at offset 2 and further
// operands follow it; numbers not listed do nothing.
void ScriptEngine::o_sysOps() {
	if (!evalFinished())
		return;
	const uint32 at = _pos;
	_scanPos = at;
	uint16 p1, p2, p3;
	getOpcodeProperties(p1, p2, p3);
	const uint16 s = safeReadUINT16(p1 == 4 ? at + 2 : at + 1, "o_sysOps");
	switch (s) {
	case 0:
		_queue->writeUInt16(kCmdFmSfxBlock);
		break;
	case 1: {
		const uint16 slot = safeReadUINT16(at + 4, "o_sysOps");
		_queue->writeUInt16(kCmdSaveGame);
		_queue->writeUInt16(slot);
		// The save command runs later from the queue, when the script may have moved on, so the
		// position is copied now. Entry 0 of the subroutine stack gives the outermost function,
		// from which the game can start again.
		Script::Temp &temp = _script->temp;
		uint16 function = _script->function;
		getArrayEntry(kArraySubroutines, 0, function);
		temp.function = function;
		temp.scriptNo = _script->scriptNo;
		const uint8 count = _arrays[kArrayHistory].pos();
		if (count > ARRAYSIZE(temp.history))
			error("%s(): Out of bounds", "o_sysOps");
		temp.historyCount = count;
		for (int i = 0; i < count; i++) {
			if (!getArrayEntry(kArrayHistory, i, temp.history[i]))
				error("%s(): Out of bounds", "o_sysOps");
		}
		break;
	}
	case 2:
		_queue->writeUInt16(kCmdWaitForStartButton);
		break;
	case 3:
		_queue->writeUInt16(kCmdShooterSequenceResetScore);
		break;
	case 4:
		_services->setupActionSequence(safeReadUINT16(at + 4, "o_sysOps"));
		_queue->writeUInt16(kCmdShooterSequenceRun);
		break;
	case 5:
		_result = _services->readWord(safeReadUINT16(at + 4, "o_sysOps"));
		break;
	case 6: {
		const uint16 address = safeReadUINT16(at + 5, "o_sysOps");
		const uint16 value = safeReadUINT16(at + 7, "o_sysOps");
		_services->writeWord(address, value);
		break;
	}
	case 7:
		_queue->writeUInt16(kCmdPcmBlock);
		// Whatever nonzero value the script holds is queued as 1.
		_queue->writeUInt16(safeReadUINT16(at + 4, "o_sysOps") != 0 ? 1 : 0);
		break;
	case 8: {
		const uint16 on = safeReadUINT16(at + 4, "o_sysOps");
		if (on != 0) {
			const uint16 gfxScript = safeReadUINT16(at + 8, "o_sysOps");
			const uint16 position = safeReadUINT16(at + 10, "o_sysOps");
			_queue->writeUInt16(kCmdInvItemCloseUp);
			_queue->writeUInt16(gfxScript);
			_queue->writeUInt16(position);
		} else {
			_queue->writeUInt16(kCmdAnimOps);
			_queue->writeUInt16(2);
			_queue->writeUInt16(1);
		}
		break;
	}
	case 9:
		_script->mainState = (int16)(safeReadUINT16(at + 4, "o_sysOps") + 2);
		break;
	case 10:
		_services->setVerbInterfaceMode(safeReadUINT16(at + 4, "o_sysOps"));
		break;
	case 11:
		if (safeReadUINT16(at + 4, "o_sysOps") != 0) {
			_services->restoreTempState();
			_script->mainState = 1;
		} else {
			_services->saveTempState();
		}
		break;
	case 12:
		// Clears the flags from byte 53, bit offset 5, to the end. The mask 0xF8 keeps the upper
		// five bits, so the first 53 * 8 + 5 = 429 bits survive.
		_flags[53] &= 0xF8;
		memset(_flags + 54, 0, kFlagBytes - 54);
		break;
	case 13: {
		const uint16 a = safeReadUINT16(at + 5, "o_sysOps");
		const uint16 b = safeReadUINT16(at + 8, "o_sysOps");
		const uint16 c = safeReadUINT16(at + 10, "o_sysOps");
		_queue->writeUInt16(kCmdCdaSync);
		_queue->writeUInt16(a);
		_queue->writeUInt16(b);
		_queue->writeUInt16(c);
		break;
	}
	default:
		break;
	}
}

// ---------------------------------------------------------------------------------------------
// The script block of a save

void ScriptEngine::saveState(Common::WriteStream *stream, const Script &script, SaveFlags flags) const {
	// readBlock() reads the same fields under the same conditions, so the two have to change
	// together. A temporary save holds just the magic, the script number and the module word.
	stream->writeUint32BE(kSaveMagic);
	const bool inGame = (flags & kSaveInGame) != 0;
	if (!(flags & kSaveTemp)) {
		if (inGame) {
			// An in-game save takes its history from the copy that o_sysOps() made and leaves the
			// other stacks out.
			const uint8 n = (uint8)MIN<uint16>(script.temp.historyCount & 0xFF, ARRAYSIZE(script.temp.history));
			stream->writeByte(n);
			for (int i = 0; i < n; i++)
				stream->writeUint16BE(script.temp.history[i]);
		} else {
			// The storage can go out as it is, because its words are already kept big-endian.
			stream->write(_arrayData, sizeof(_arrayData));
		}
		stream->write(_flags, kFlagBytes);
		stream->writeByte(script.sentenceDone);
		stream->writeByte(script.sentenceDepth);
	}
	stream->writeByte(inGame ? script.temp.scriptNo : script.scriptNo);
	stream->writeUint16BE((uint16)script.moduleWord);
	if (!(flags & kSaveTemp)) {
		stream->writeUint16BE(inGame ? script.temp.function : script.function);
		// 0xFFFF stands for no requested function. The reader skips this word in either case.
		stream->writeUint16BE(inGame ? 0xFFFF : (uint16)script.nextFunction);
	}
}

// Reads into a separate block and leaves the engine alone, so a bad stream can be refused before
// the game state has changed.
bool ScriptEngine::readBlock(Common::ReadStream *stream, SaveFlags flags, SavedBlock &block) {
	if (stream->readUint32BE() != kSaveMagic)
		return false;
	if (!(flags & kSaveTemp)) {
		if (flags & kSaveInGame) {
			const uint8 n = stream->readByte();
			if (n > kArrayCapacities[kArrayHistory])
				return false;
			for (int i = 0; i < n; i++)
				block.history.push_back(stream->readUint16BE());
		} else {
			// The capacities and counts are compared too, since later walks over the block take
			// their distances and limits from them.
			if (stream->read(block.arrays, sizeof(block.arrays)) != sizeof(block.arrays))
				return false;
			// The layout of the stacks is the engine's own; a block that changes it is not ours.
			const uint8 *at = block.arrays;
			for (int i = 0; i < kArrayCount; i++) {
				if (at[0] != kArrayCapacities[i] || at[1] > kArrayCapacities[i])
					return false;
				at += 2 + 2 * kArrayCapacities[i];
			}
		}
		stream->read(block.flags, kFlagBytes);
		block.sentenceDone = stream->readByte();
		block.sentenceDepth = stream->readByte();
	}
	block.scriptNo = stream->readByte();
	block.moduleWord = (int16)stream->readUint16BE();
	if (!(flags & kSaveTemp)) {
		block.function = stream->readUint16BE();
		stream->readUint16BE();
	}
	// The single fields are not tested one by one; a read past the end shows up here. A block that
	// ends exactly at the stream's end passes.
	return !stream->err() && !stream->eos();
}

// Does the full read into a block that is then thrown away, so the answer agrees with what
// loadState() will accept.
bool ScriptEngine::checkState(Common::ReadStream *stream, SaveFlags flags) const {
	SavedBlock block{};
	return readBlock(stream, flags, block);
}

// Reads where a save stands without loading it. The stacks are present only in the full form, so
// for the other two the return list is empty and no calls are reported.
bool ScriptEngine::readPosition(Common::ReadStream *stream, SaveFlags flags, SavedPosition &position) {
	SavedBlock block{};
	if (!readBlock(stream, flags, block))
		return false;
	position.scriptNo = block.scriptNo;
	position.moduleWord = block.moduleWord;
	position.hasFunction = !(flags & kSaveTemp);
	position.function = block.function;
	position.returnsWhole = true;
	position.returns.clear();
	position.sentenceDepth = block.sentenceDepth;
	position.callsUnderWay = 0;
	if (!(flags & (kSaveTemp | kSaveInGame))) {
		// The stacks lie one after the other, each its capacity, its count and its words.
		const uint8 *at = block.arrays;
		// Offsets come from the fixed capacities, so stacks that are partly empty are passed over
		// at full length.
		for (int i = 0; i < kArraySubScripts; i++)
			at += 2 + 2 * kArrayCapacities[i];
		for (int i = 0; i < at[1]; i++)
			position.returns.push_back(READ_BE_UINT16(at + 2 + 2 * i));
		// A sub-script call records two words, so an odd count means that half of a pair is
		// absent.
		position.returnsWhole = at[1] % 2 == 0;
		// These distances hold only while the floors are the first stack, the verbs the second and
		// the sentence the third.
		const uint8 *verbs = block.arrays + 2 + 2 * kArrayCapacities[kArraySentenceFloors];
		const uint8 *sentence = verbs + 2 + 2 * kArrayCapacities[kArrayVerbs];
		for (int i = 0; i < verbs[1]; i++)
			position.verbs.push_back(READ_BE_UINT16(verbs + 2 + 2 * i));
		for (int i = 0; i < sentence[1]; i++)
			position.sentence.push_back(READ_BE_UINT16(sentence + 2 + 2 * i));
		const uint8 *calls = block.arrays;
		for (int i = 0; i < kArraySubroutines; i++)
			calls += 2 + 2 * kArrayCapacities[i];
		position.callsUnderWay = calls[1];
	}
	return true;
}

// Looks at every byte and not only at instruction starts, so operand bytes can match by chance. A
// false is certain; a true means the verb may be offered.
bool ScriptEngine::offersVerb(const uint8 *code, uint32 size, uint16 verb) {
	enum { kVerbOps = 56 };
	for (uint32 i = 0; i + 3 <= size; i++)
		if (code[i] == kVerbOps && READ_BE_UINT16(code + i + 1) == verb)
			return true;
	return false;
}

// Checks the opcode at offset itself, because walkInstruction() may follow a link at once and then
// judges only the instruction at its end.
bool ScriptEngine::isInstruction(const uint8 *code, uint32 size, uint32 offset) const {
	// The run starts with the handler of the opcode there.
	if (offset >= size || code[offset] >= _opcodes.size())
		return false;
	const ScriptEngineOpcode &op = _opcodes[code[offset]];
	if (!op.handler || !op.handler->isValid())
		return false;
	return walkInstruction(code, size, offset, 0);
}

// Another byte-by-byte search, for instructions that can lead to the given function. Here too a
// true may come from operand bytes.
bool ScriptEngine::namesFunction(const uint8 *code, uint32 size, uint8 fileNo, uint8 scriptNo, uint16 function) const {
	enum { kRunSubScript = 11, kCallSubroutine = 12, kBreak = 43, kBreakToo = 44 };
	for (uint32 i = 0; i + 3 <= size; i++) {
		const uint8 op = code[i];
		if (op != kRunSubScript && op != kCallSubroutine && op != kBreak && op != kBreakToo)
			continue;
		// These forms carry only an offset and stay within their own file, so they count only when
		// the searched file is the wanted script.
		if (op == kCallSubroutine || _opcodes[op].firstProperty == 5) {
			if (fileNo == scriptNo && READ_BE_UINT16(code + i + 1) == function)
				return true;
		} else if (i + 6 <= size && (uint8)READ_BE_UINT16(code + i + 2) == scriptNo &&
		           READ_BE_UINT16(code + i + 4) == function) {
			return true;
		}
	}
	return false;
}

// The walk of jump(), which refuses where that one stops the game.
bool ScriptEngine::walkInstruction(const uint8 *code, uint32 size, uint32 &offset, int depth) const {
	// The depth is passed along instead of using _nesting, which keeps the method const and
	// independent of a run.
	if (depth > kMaxNesting)
		return false;
	for (uint32 steps = 0;; steps++) {
		if (offset >= size || code[offset] >= _opcodes.size())
			return false;
		const ScriptEngineOpcode &op = _opcodes[code[offset]];
		if (!(((op.packedProperties >> 4) | (op.packedProperties & 15)) & 8))
			break;
		if (steps > kMaxLinkSteps || offset + 3 > size)
			return false;
		// offset is shared with the caller and, on success, ends just behind the instruction, so
		// the operands of an outer instruction can be walked on from there.
		offset = READ_BE_UINT16(code + offset + 1);
	}
	const ScriptEngineOpcode &op = _opcodes[code[offset]];
	if (!op.handler || !op.handler->isValid())
		return false;
	const uint16 kinds[3] = { op.firstProperty, (uint16)(op.packedProperties >> 4), (uint16)(op.packedProperties & 15) };
	offset++;
	for (uint16 kind : kinds) {
		if (kind == 4) {
			if (!walkInstruction(code, size, offset, depth + 1))
				return false;
		} else if (kind != 0 && kind != 7) {
			if (offset + 2 > size)
				return false;
			offset += 2;
		}
	}
	return true;
}

// The whole block is read and checked before the first assignment, so the state is never half
// replaced.
void ScriptEngine::loadState(Common::SeekableReadStream *stream, Script &script, SaveFlags flags) {
	SavedBlock block{};
	if (!readBlock(stream, flags, block))
		error("%s(): Save file invalid or corrupt", "loadState");
	if (!(flags & kSaveTemp)) {
		if (flags & kSaveInGame) {
			// An in-game save begins at the top of a function, so only the history is rebuilt and
			// the other stacks start empty.
			_arrays[kArrayHistory].pos() = 0;
			for (uint16 entry : block.history)
				setArrayLastEntry(kArrayHistory, entry);
			_arrays[kArraySentenceFloors].pos() = 0;
			_arrays[kArrayVerbs].pos() = 0;
			_arrays[kArraySentence].pos() = 0;
			_arrays[kArraySubScripts].pos() = 0;
			_arrays[kArraySubroutines].pos() = 0;
		} else {
			// The ScriptArray objects point into this storage, so the copy restores their counts
			// along with the words.
			memcpy(_arrayData, block.arrays, sizeof(_arrayData));
		}
		memcpy(_flags, block.flags, kFlagBytes);
		script.sentenceDone = block.sentenceDone;
		script.sentenceDepth = block.sentenceDepth;
	}
	script.scriptNo = block.scriptNo;
	script.moduleWord = block.moduleWord;
	if (!(flags & kSaveTemp)) {
		script.function = block.function;
		// A requested function change is not restored; the game goes on in the saved function.
		script.nextFunction = kNoFunction;
	}
}

} // End of namespace Veltrink
