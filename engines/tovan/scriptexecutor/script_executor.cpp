/*
 * Interprets the scene and object scripts: one pass runs the scene's script and then those of
 * objects 1 to 512. run() and runSceneScriptPass() set a pass up, step() drives it,
 * executeOpcodes() works through one stream and loadNextScript() picks the next. A handler returns
 * 0 to go on, 1 to leave the opcode loop, 2 to wait with the position kept, or 3 after a scene
 * change. Passes can nest when a handler changes scene, and all share the stream, state, error and
 * wait members. The remaining code reads operands, skips blocks, reports faults, restores saved
 * positions and loads sounds.
 */
#include "tovan/scriptexecutor/script_executor.h"

#include "common/debug.h"
#include "common/memstream.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "tovan/amiga_archive.h"
#include "tovan/amiga_convert.h"
#include "tovan/characters.h"
#include "tovan/debugger/breakpoints.h"
#include "tovan/cursor.h"
#include "tovan/game_objects.h"
#include "tovan/pathfinding.h"
#include "tovan/scriptexecutor/game_view_access.h"
#include "tovan/tovan.h"

namespace Tovan {
namespace Script {

// The debug channel of the interpreter's trace lines.
static const uint32 kScriptChannel = 32;

const char *mouseModeName(int mode) {
	switch (mode) {
	case Talk: return "Talk";
	case Look: return "Look";
	case Use: return "Use";
	case Walk: return "Walk";
	case UseInventory: return "UseInventory";
	case PanelUse: return "PanelUse";
	case PanelCursor: return "PanelCursor";
	case Disabled: return "Disabled";
	default: return "Unknown";
	}
}

// Starts idle with the first generation's table and no stream; a pass picks its stream when it is
// set up. The engine is borrowed and must not be null.
ScriptExecutor::ScriptExecutor(TovanEngine *engine)
	: _opcodeTable(kV1OpcodeTable), _opcodeTableSize(kV1OpcodeTableSize), _state(kStateIdle), _script(nullptr),
	  _sceneInitRun(false), _repeatRun(false), _initPassDone(false), _repeatPassDeferred(false),
	  _sceneChangeMark(false), _objectCursor(0), _objectIterationStarted(0), _timerActive(false),
	  _timerDeadline(0), _frameWaitActive(false), _frameWaitCounter(0), _expectedPos(0), _currentOpcode(0),
	  _currentOpcodePos(0), _scratchSkipped(false), _executingObjectId(0), _scriptEnd(0), _midExecution(false),
	  _savedScriptPos(0), _savedScriptEnd(0), _savedObjectId(0), _inventoryOpen(false), _inventoryOwner(0),
	  _inventoryMouseMode(Use), _pathWalkable(false), _areaRepeatRun(false), _dialogueResult(0), _speaker(0),
	  _mouseMode(Walk), _savedMouseMode(Walk), _uiWait(false), _interactedObject(0), _interactedOther(0),
	  _walkTarget(0), _invCheck(false), _animBlobRange(false), _soundEnabled(true), _skippable(false),
	  _musicEnabled(true), _audioEnabled(true), _speechEnabled(true), _overlayFontLoaded(false),
	  _invAction(false), _invCombine(false), _activeMusicSlot(0), _musicFadeMode(0), _musicFadeSpeed(0),
	  _musicAttenuation(0), _soundWait(false), _musicWait(false), _adlibWait(false), _objAnimWait(false),
	  _objAnimWaitObject(0), _objAnimWaitAnim(0), _objAnimWaitStep(0), _specAnimWait(false),
	  _specAnimWaitIndex(0), _specAnimWaitStep(0), _deltaWait(false), _deltaSpeedWait(false), _debugHold(false),
	  _pickupInProgress(false), _pickupActorId(0), _pickupItemId(0), _engine(engine), _errorCode(0),
	  _errorPos(0), _errorScript(0) {
	assert(_engine != nullptr && "_engine != nullptr");
	_variables.resize(kVariableCount);
	for (uint i = 0; i < 4; ++i)
		_clickRecord[i] = _savedClickRecord[i] = 0;
}

ScriptExecutor::~ScriptExecutor() {
	releaseObjectStream();
}

// --- Small world accessors ---

Common::MemoryReadStream *ScriptExecutor::sceneScript() const {
	// Scenes keeps ownership; _script merely borrows this stream, unlike an object's stream, which
	// _objectScript owns.
	return Scenes::instance().sceneScript.get();
}

uint16 ScriptExecutor::currentSceneNumber() const {
	return (uint16)Scenes::instance().currentScene;
}

bool ScriptExecutor::isV2() const {
	return _engine->isV2();
}

// --- Opcode tables ---

void ScriptExecutor::setOpcodeTable(const OpcodeEntry *table, unsigned int count) {
	// The table is not copied, so it must outlive its use here, and count must not exceed its real
	// length.
	_opcodeTable = table;
	_opcodeTableSize = count;
}

const char *ScriptExecutor::opcodeName(uint8 opcode) const {
	if (_opcodeTable && opcode < _opcodeTableSize && _opcodeTable[opcode].name)
		return _opcodeTable[opcode].name;
	return "?";
}

Common::String ScriptExecutor::identifyScriptOpcode(uint8 opcode, uint8) const {
	return Common::String::format("%s (%.2x)", opcodeName(opcode), opcode);
}

Common::String ScriptExecutor::identifyHelperOpcode(uint8 value, uint16 word) {
	return Common::String::format("(%.2x %.4x)", value, word);
}

// --- Streams ---

void ScriptExecutor::releaseObjectStream() {
	// _script is cleared before its stream is freed, or it would dangle. When it points at the
	// scene script it is left alone.
	if (_objectScript && _script == _objectScript.get())
		_script = nullptr;
	_objectScript.reset();
}

// Takes ownership of the stream and frees the previous object's stream, so the same pointer must
// not be passed twice in a row.
void ScriptExecutor::runObjectStream(Common::MemoryReadStream *stream) {
	releaseObjectStream();
	_objectScript.reset(stream);
	_script = stream;
}

// Switches to the scene script at pos, held within its length: position 900 in a script of 600
// bytes becomes 600. Without a scene script _script stays null.
void ScriptExecutor::setCurrentSceneScriptAt(uint32 pos) {
	releaseObjectStream();
	Common::MemoryReadStream *s = sceneScript();
	_script = s;
	if (!s)
		return;
	_scriptEnd = (uint32)s->size();
	uint32 end = effectiveScriptEnd();
	s->seek(pos < end ? pos : end);
}

void ScriptExecutor::rewind() {
	if (_script)
		_script->seek(0);
}

// Limits the end to the stream's size: an end of 500 on a stream of 300 bytes gives 300. An end of
// 0 stays 0, which the pass loops take as nothing left to run.
uint32 ScriptExecutor::effectiveScriptEnd() const {
	if (_script && _scriptEnd != 0 && (int64)_scriptEnd > _script->size())
		return (uint32)_script->size();
	return _scriptEnd;
}

void ScriptExecutor::clampScriptEndToStream() {
	_scriptEnd = _script ? effectiveScriptEnd() : 0;
}

// The flag tells run() whether to resume at the present position or to begin a new pass, so it has
// to be refreshed whenever a pass stops.
void ScriptExecutor::syncScriptIsExecutingFlag() {
	_midExecution = _script && effectiveScriptEnd() != 0 && _script->pos() < (int64)effectiveScriptEnd();
}

uint32 ScriptExecutor::getScriptPosition() const {
	return _script ? (uint32)_script->pos() : 0;
}

uint32 ScriptExecutor::getDebugOpcodePosition() const {
	// While waiting, the stream has already moved past operands of the waiting opcode, so its
	// start is reported instead.
	if (_state == kStateWaiting)
		return _currentOpcodePos;
	return getScriptPosition();
}

// Tells whether anything still holds the script. A dialogue wait has no test of its own here; it
// counts through the waiting state.
bool ScriptExecutor::isScriptWaitDeferred() const {
	return _state == kStateWaiting || _frameWaitCounter != 0 || _walkTarget != 0 || _soundWait || _musicWait ||
	       _adlibWait || _objAnimWait || _specAnimWait || _deltaWait || _deltaSpeedWait;
}

bool ScriptExecutor::canOpenSaveMenu() const {
	return !_sceneInitRun && !_frameWaitActive && !_timerActive;
}

// --- Errors ---

void ScriptExecutor::setScriptError(uint16 code) {
	// The first error wins, so later ones in the same opcode do not hide the cause. A set code
	// also ends the loop in executeOpcodes() at its next turn.
	if (_errorCode != 0)
		return;
	_errorCode = code;
	tellScriptFault(code & 0xFF, "Script error 0x%02x at object %u opcode 0x%02x pos %u", code, _executingObjectId,
	                _currentOpcode, _currentOpcodePos);
}

Common::String ScriptExecutor::runningScriptName() const {
	if (_executingObjectId != 0)
		return Common::String::format("the script of object %u", _executingObjectId);
	return Common::String::format("the script of scene %u", currentSceneNumber());
}

bool ScriptExecutor::firstTellOfFile(const Common::String &what) {
	if (_filesTold.contains(what))
		return false;
	_filesTold[what] = true;
	return true;
}

// Returns true once for each pair of script and fault kind. The script number fills the upper 32
// bits, with 1024 added for objects, so object 5 becomes 1029 and is not confused with scene 5.
bool ScriptExecutor::firstTellOfFault(uint32 kind) {
	const uint64 script = _executingObjectId != 0 ? 1024u + _executingObjectId : currentSceneNumber();
	const uint64 key = (script << 32) | kind;
	if (_scriptFaultsTold.contains(key))
		return false;
	_scriptFaultsTold[key] = true;
	return true;
}

void ScriptExecutor::tellScriptFaultMessage(const Common::String &message) const {
	Common::fileWarning(_script ? _script->getStreamName() : Common::String(), "%s, in %s", message.c_str(),
	                    runningScriptName().c_str());
}

void ScriptExecutor::tellScriptFault(uint32 kind, const char *format, ...) {
	// Tested before formatting, so a fault repeated in a loop costs a lookup and no more.
	if (!firstTellOfFault(kind))
		return;
	va_list va;
	va_start(va, format);
	const Common::String message = Common::String::vformat(format, va);
	va_end(va);
	tellScriptFaultMessage(message);
}

// Stores where the stream stands now, usually behind the failing opcode's operands, and the script
// number with 1024 added for an object.
void ScriptExecutor::recordScriptErrorPosition() {
	if (_errorCode == 0 || !_script)
		return;
	_errorPos = (uint32)_script->pos();
	_errorScript = _executingObjectId != 0 ? (uint16)(_executingObjectId + 1024) : currentSceneNumber();
}

// --- Waits ---

void ScriptExecutor::startFrameWait(uint16 frames) {
	_frameWaitActive = true;
	_frameWaitCounter = frames;
}

void ScriptExecutor::endFrameWait() {
	_frameWaitActive = false;
	_frameWaitCounter = 0;
}

// Copies the wait flags so that setUnsavedWaits() can put them back. A new flag has to be added to
// both methods, or it would be lost on the way.
ScriptExecutor::UnsavedWaits ScriptExecutor::unsavedWaits() const {
	UnsavedWaits w;
	w.sound = _soundWait;
	w.music = _musicWait;
	w.adlib = _adlibWait;
	w.objectAnimation = _objAnimWait;
	w.sceneAnimation = _specAnimWait;
	w.delta = _deltaWait;
	w.deltaSpeed = _deltaSpeedWait;
	return w;
}

void ScriptExecutor::setUnsavedWaits(const UnsavedWaits &w) {
	_soundWait = w.sound;
	_musicWait = w.music;
	_adlibWait = w.adlib;
	_objAnimWait = w.objectAnimation;
	_specAnimWait = w.sceneAnimation;
	_deltaWait = w.delta;
	_deltaSpeedWait = w.deltaSpeed;
}

void ScriptExecutor::endUnsavedWaits() {
	// Relies on a default-made UnsavedWaits having its flags clear.
	setUnsavedWaits(UnsavedWaits());
}

void ScriptExecutor::startTimer(uint32 ms) {
	_timerActive = true;
	// tick() compares against this deadline and resumes the script once it has passed.
	_timerDeadline = _engine->getCurrentMillis() + ms;
}

void ScriptExecutor::enterBlockingWaitCursor() {
	// Entering a second wait must not store Disabled as the mode to return to, since endPass()
	// restores the saved one.
	if (_mouseMode != Disabled)
		_savedMouseMode = _mouseMode;
	setCursorMode(*_engine, Disabled);
}

void ScriptExecutor::clearScriptUiWaitState() {
	_uiWait = false;
	GameViewAccess::clearBoxFlags(_engine);
}

// --- Operands and variables ---

byte ScriptExecutor::readByte() {
	// Without a stream the operand readers yield 0, so handlers need no null test.
	return _script ? _script->readByte() : 0;
}

uint16 ScriptExecutor::readUint16() {
	return _script ? _script->readUint16LE() : 0;
}

// Reads one operand: a kind byte, a little-endian word and, in the second generation, a high word.
// Kind 0x00 is a literal, 0xFF a special value and the rest a variable index. In the first
// generation 00 2C 01 gives 300, and FF 2D 00 gives the current scene. All parts are read before
// the kind is judged, so the stream advances equally in each case.
void ScriptExecutor::scriptReadValuePair(uint16 &low, uint16 &high) {
	byte kind = readByte();
	uint16 word = readUint16();
	uint16 highWord = isV2() ? readUint16() : 0;
	if (kind == 0x00) {
		low = word;
		high = highWord;
	} else if (kind == 0xFF) {
		uint32 v = getSpecialValue(word);
		low = (uint16)(v & 0xFFFF);
		high = (uint16)(v >> 16);
	} else if (word == 0 || word >= _variables.size()) {
		setScriptError(26);
		low = high = 0;
	} else {
		low = _variables[word].low;
		high = _variables[word].high;
	}
}

uint16 ScriptExecutor::scriptReadValue16() {
	// The high word is read and dropped, which keeps the stream aligned.
	uint16 low, high;
	scriptReadValuePair(low, high);
	return low;
}

uint32 ScriptExecutor::scriptReadValue32() {
	uint16 low, high;
	scriptReadValuePair(low, high);
	return ((uint32)high << 16) | low;
}

int16 ScriptExecutor::scriptReadCoord16() {
	// Made signed before scaling, so that 0xFFFF scales as -1 and not as 65535.
	return _engine->scaleScriptCoord((int16)scriptReadValue16());
}

void ScriptExecutor::skipOptionalVarIndexPadding() {
	// A destination operand also carries the second generation's high word; left unread, it would
	// be taken as the start of the next operand.
	if (isV2())
		readUint16();
}

// A destination index outside the table is refused the way a reader refuses one: error 26,
// nothing stored.
void ScriptExecutor::scriptSaveVariableHelper(uint32 value) {
	byte kind = readByte();
	uint16 index = readUint16();
	skipOptionalVarIndexPadding();
	// Literals and special values cannot be stored to; the padding has already been read, so the
	// refusal leaves no part of the operand behind.
	if (kind == 0x00 || kind == 0xFF) {
		setScriptError(22);
		return;
	}
	if (index >= _variables.size()) {
		setScriptError(26);
		return;
	}
	debugC(kScriptChannel, "SCRIPT::saveVariable(subOpcode=0x%02x, variableID=%u, value=%u)", kind, index, value);
	setVariableValue(index, value);
}

void ScriptExecutor::setVariableValue(uint16 index, uint32 value) {
	debugC(kScriptChannel, "SCRIPT::setVariableValue(index=%u, value=%u (a=%u, b=%u))", index, value, value >> 16,
	       value & 0xFFFF);
	// Splits the value into its halves: 0x00020005 is stored as low 5 and high 2.
	setVariableValue(index, (uint16)(value & 0xFFFF), (uint16)(value >> 16));
}

// An index outside the table is refused (error 26) instead of writing past it.
void ScriptExecutor::setVariableValue(uint16 index, uint16 low, uint16 high) {
	if (index >= _variables.size()) {
		setScriptError(26);
		return;
	}
	_variables[index].low = low;
	_variables[index].high = high;
}

uint32 ScriptExecutor::getVariableValue(int index) const {
	// An index outside the table reads as 0 and raises no error, unlike the operand reader.
	if (index < 0 || index >= (int)_variables.size())
		return 0;
	return ((uint32)_variables[index].high << 16) | _variables[index].low;
}

// Falls back from the active actor to object 1 and then to the origin, so callers always get a
// point.
Common::Point ScriptExecutor::getCharPosition() const {
	GameObject *actor = GameObjects::getObjectByIndex((uint16)Scenes::instance().activeActorId);
	if (actor)
		return actor->position;
	GameObject *hero = GameObjects::getObjectByIndex(1);
	if (hero)
		return hero->position;
	return Common::Point(0, 0);
}

uint16 ScriptExecutor::getAreaAtPoint(uint16 x, uint16 y) const {
	return _engine->_pathfinding.areaAt(x, y);
}

bool ScriptExecutor::isRelevantObject(const GameObject *object) const {
	return object && object->dataOffset != 0;
}

// Computes the value behind an operand of kind 0xFF. The interaction values are nonzero only in
// their own mouse mode, so a script can test for Look or Talk without checking the mode itself.
uint32 ScriptExecutor::getSpecialValue(uint16 id) {
	Scenes &scenes = Scenes::instance();
	GameObject *actor = GameObjects::getObjectByIndex((uint16)scenes.activeActorId);
	switch (id) {
	case 0x01:
		if (_mouseMode == Use)
			return _interactedObject;
		// Two objects are packed into one value: other 7 with object 3 gives 0x00070003. A 16-bit
		// read sees just the 3.
		if (_mouseMode == UseInventory)
			return ((uint32)_interactedOther << 16) | _interactedObject;
		return 0;
	case 0x02:
		return _mouseMode == Look ? _interactedObject : 0;
	case 0x03:
		return _mouseMode == Talk ? _interactedObject : 0;
	case 0x04: {
		Common::Point p = getCharPosition();
		return getAreaAtPoint((uint16)p.x, (uint16)p.y);
	}
	case 0x05: case 0x07: case 0x08: case 0x09:
		return 0;
	case 0x06: case 0x0A: case 0x0C:
		return 1;
	case 0x0B:
		return _repeatRun ? 1 : 0;
	case 0x0D:
		return _dialogueResult & 0xFFFF;
	case 0x23:
		return _pathWalkable ? 1 : 0;
	case 0x24:
	case 0x25: {
		if (!actor)
			return 0;
		int16 v = id == 0x24 ? actor->position.x : actor->position.y;
		// The second generation halves the position, so an x of 250 is reported as 125.
		return isV2() ? (uint32)((uint16)v >> 1) : (uint32)(uint16)v;
	}
	case 0x26:
		return _sceneInitRun ? 1 : 0;
	case 0x27: {
		// Reports the area only during an area repeat run; value 0x04 reports it at any time.
		if (!_areaRepeatRun)
			return 0;
		Common::Point p = getCharPosition();
		return getAreaAtPoint((uint16)p.x, (uint16)p.y);
	}
	case 0x28:
		return _invCheck ? 1 : 0;
	case 0x29:
		return _animBlobRange ? 1 : 0;
	case 0x2A:
	case 0x2B: {
		bool flag = id == 0x2A ? _invCombine : _invAction;
		// Both inventory flags read as 0 while a panel or the map mode is open.
		return (flag && !GameViewAccess::isPanelOpenOrMapMode(_engine)) ? 1 : 0;
	}
	case 0x2C:
		return _mouseMode == PanelUse ? _interactedObject : 0;
	case 0x2D:
		return (uint16)scenes.currentScene;
	case 0x2E:
		return 2;
	case 0x2F:
		return (uint16)scenes.previousScene;
	case 0x30:
		return (_musicEnabled && _audioEnabled) ? 1 : 0;
	case 0x31:
		return (_soundEnabled && _audioEnabled) ? 1 : 0;
	case 0x32:
		// The location number of the actor's inventory, the same one scriptClearActorInventory()
		// searches for: actor 1 gives 1025.
		return 1024 + (uint32)(uint16)scenes.activeActorId;
	default:
		break;
	}
	// The two ranges continue each other: 0x0E to 0x22 give 1 to 21, and 0x33 to 0x43 give 22 to
	// 38.
	if (id >= 0x0E && id <= 0x22)
		return (uint32)id - 13;
	if (id >= 0x33 && id <= 0x43)
		return (uint32)id - 29;
	// An unknown id is told once per script and reads as 0, without an error that would end the
	// pass.
	tellScriptFault(kFaultSpecialValue + id, "getSpecialValue: unknown special value 0x%02x", id);
	return 0;
}

// --- Helpers ---

void ScriptExecutor::beginBuffering() {
	_scratchLines.clear();
	_scratchSkipped = false;
}

void ScriptExecutor::endBuffering(bool) {
	_scratchLines.clear();
	_scratchSkipped = false;
}

Common::String ScriptExecutor::joinLinesWithBars(const Common::StringArray &lines) {
	Common::String out;
	for (uint i = 0; i < lines.size(); ++i) {
		// The bar depends on the index, so an empty first line keeps its place: an empty line and
		// "a" give " | a".
		if (i)
			out += " | ";
		out += lines[i];
	}
	return out;
}

Common::String ScriptExecutor::joinLinesWithSpaces(const Common::StringArray &lines) {
	Common::String out;
	for (uint i = 0; i < lines.size(); ++i) {
		// The space depends on the text so far, so empty lines at the start add nothing: an empty
		// line and "a" give "a".
		if (!out.empty())
			out += " ";
		out += lines[i];
	}
	return out;
}

void ScriptExecutor::debugLogActorWalkState(const char *label) {
	// Leaves before the map and character lookups when the channel is off, as those serve the
	// trace line alone.
	if (!debugChannelSet(-1, kScriptChannel))
		return;
	GameObject *actor = GameObjects::getObjectByIndex((uint16)Scenes::instance().activeActorId);
	if (!actor) {
		debugC(kScriptChannel, "%s: no actor object", label);
		return;
	}
	const Common::Point p = actor->position;
	const uint16 walk = _engine->_pathfinding.walkabilityAt(p);
	Character *c = GameViewAccess::characterFor(_engine, actor->index);
	debugC(kScriptChannel,
	       "%s: actor=(%d,%d) area=%u walk=%u/0x%04x int16=%d walkable=%s var[122]=%u cursor=0x%02x executorState=%u "
	       "walkWaitObj=%u frameWait=%u soundWait=%d musicWait=%d pendingVMotion=%s vOff=%u motionTgt=%u "
	       "motionProg=%u/%u repeatRun=%d",
	       label, p.x, p.y, getAreaAtPoint((uint16)p.x, (uint16)p.y), walk, walk, (int16)walk,
	       Pathfinding::isWalkabilityWalkable(walk) ? "yes" : "no", getVariableValue(122), (uint)_mouseMode, _state,
	       _walkTarget, _frameWaitCounter, _soundWait, _musicWait,
	       (c && c->hasPendingVerticalMotion()) ? "yes" : "no", c ? c->getVerticalOffset() : 0,
	       c ? c->targetVerticalOffset : 0, c ? c->motionProgress : 0, c ? c->motionDistance : 0, _repeatRun);
}

// --- The pass machine ---

int ScriptExecutor::executeOpcodes() {
	// Works through one stream until its end, an error, the work limit or a handler's stop. A
	// record is an opcode byte, a length byte and that many operand bytes. Returns 1 when the loop
	// ends, and passes on a handler's 2 or 3.
	debugC(kScriptChannel, "----- Scripting function entered - scene: %.2x 1014: %.2x 1012: %.2x", currentSceneNumber(),
	       _sceneInitRun, _repeatRun);
	if (!_script)
		return 1;
	_expectedPos = (uint32)_script->pos();
	for (;;) {
		if (_errorCode != 0)
			break;
		// _script and its end are read afresh each turn, because a handler may have switched to
		// another stream.
		if (!_script || _script->eos() || _script->size() == 0 || _script->pos() >= (int64)effectiveScriptEnd())
			break;
		// The count is reset only by the outermost step(), so nested scene changes share one limit
		// and a script looping forever still ends. _passCut then stops the step() loops on all
		// nesting levels.
		if (++_passWork > kMaxPassWork || Engine::shouldQuit()) {
			if (!Engine::shouldQuit())
				tellScriptFault(kFaultPassWork,
				                "Tovan::ScriptExecutor: the script ran the work of %u opcodes in one pass; the pass ends here",
				                kMaxPassWork);
			_passCut = true;
			break;
		}
		uint32 pos = (uint32)_script->pos();
		// When a handler stopped elsewhere than the length byte promised, the actual position is
		// kept and the expected one follows it.
		if (pos != _expectedPos) {
			tellScriptFault(kFaultResync,
			                "Tovan::ScriptExecutor::ExecuteScript resyncing stream: expected pos %u, actual %u (delta %d) after "
			                "opcode 0x%02x (script size %u)",
			                _expectedPos, pos, (int)(pos - _expectedPos), _currentOpcode, (uint32)_script->size());
			_expectedPos = pos;
		}
		// Tested before the opcode is read, so that on resuming the same opcode is fetched again.
		// _debugHold lets tick() tell this stop from a script's own wait.
		if (scriptDebuggerShouldPause()) {
			_debugHold = true;
			_state = kStateRunning;
			return 2;
		}
		byte opcode = _script->readByte();
		// A zero byte is padding without a length byte, so it advances the position by one.
		if (opcode == 0x00) {
			_expectedPos += 1;
			continue;
		}
		// The opcode's name is made only for a line that is printed.
		if (debugChannelSet(-1, kScriptChannel))
			debugC(kScriptChannel, "- First block opcode: %.2x %s at pos %u (len expected end %u)", opcode,
			       opcode == 0x05 ? "" : identifyScriptOpcode(opcode).c_str(), pos, _expectedPos);
		byte len = _script->readByte();
		_currentOpcode = opcode;
		_currentOpcodePos = pos;
		// Set before the handler runs, because the skip helpers seek by it. A record at 10 with
		// length 3 ends at 10 + 2 + 3 = 15.
		_expectedPos += (uint32)len + 2;
		if (!_opcodeTable || opcode >= _opcodeTableSize || !_opcodeTable[opcode].handler) {
			setScriptError(7);
			endBuffering(true);
			break;
		}
		int r = (this->*_opcodeTable[opcode].handler)();
		// The stream is left as it stands; step() records the error position itself, so these
		// early returns lose nothing.
		if (r == 2)
			return 2;
		if (r == 3)
			return 3;
		endBuffering(true);
		if (r == 1)
			break;
	}
	if (_errorCode != 0)
		recordScriptErrorPosition();
	debugC(kScriptChannel, "----- Scripting function left");
	return 1;
}

// Returns to idle with the scene script rewound. After a nested pass the calling step() sees an
// end of 0 and therefore treats its own script as done.
void ScriptExecutor::endPass() {
	_midExecution = false;
	_objectCursor = currentSceneNumber();
	releaseObjectStream();
	_script = sceneScript();
	if (_script && _script->size() > 0)
		_script->seek(0);
	_scriptEnd = 0;
	_objectIterationStarted = 0;
	_state = kStateIdle;
	_areaRepeatRun = false;
	// Undoes the lock set by a blocking wait or a scene change; a mode that a script chose itself
	// is not Disabled and stays.
	if (_mouseMode == Disabled) {
		setCursorMode(*_engine, _savedMouseMode);
		GameViewAccess::updateCursor(_engine);
	}
}

namespace {

// Counts a level of step() for as long as it lives, so that each of that method's early returns
// lowers the count again.
struct NestedPass {
	explicit NestedPass(uint32 &nesting) : _nesting(nesting) { ++_nesting; }
	~NestedPass() { --_nesting; }
	uint32 &_nesting;
};

} // namespace

// Runs scripts until the pass finishes, fails, is cut or must wait. Waiting returns without
// endPass(), which keeps the stream and position for run() to continue.
void ScriptExecutor::step() {
	// Only the outermost pass gets a fresh work count; resetting it in a nested one would let
	// scenes that change into each other run without limit.
	if (_passNesting == 0) {
		_passWork = 0;
		_passCut = false;
	} else if (_passNesting >= kMaxPassNesting) {
		if (!_passCut)
			tellScriptFault(kFaultPassNesting,
			                "Tovan::ScriptExecutor: the script changed scenes %u deep in one pass; the pass ends here",
			                kMaxPassNesting);
		_passCut = true;
		return;
	}
	NestedPass nested(_passNesting);
	bool cont = true;
	while (cont && !_passCut) {
		if (_state == kStateIdle)
			return;
		if (_state != kStateRunning)
			return;
		bool scriptDone = !_script || _script->pos() >= (int64)effectiveScriptEnd();
		if (!scriptDone) {
			int r = executeOpcodes();
			if (_errorCode != 0) {
				recordScriptErrorPosition();
				cont = false;
				continue;
			}
			// The cursor is locked for a wait, except when the debugger holds the script or a
			// dialogue needs the player's input.
			if (r == 2) {
				_state = kStateWaiting;
				syncScriptIsExecutingFlag();
				if (!_debugHold && !_uiWait)
					enterBlockingWaitCursor();
				return;
			}
			syncScriptIsExecutingFlag();
			scriptDone = !_script || _script->pos() >= (int64)effectiveScriptEnd();
			// A handler that returned 1 with opcodes left lands here and the stream is entered
			// again, so ending a script early also takes a seek to its end.
			if (!scriptDone)
				continue;
		}
		// The current script is done.
		syncScriptIsExecutingFlag();
		// A skippable section must be closed within the script that opened it; one still open at
		// the end raises error 17 and ends the pass.
		if (_script && _skippable) {
			setScriptError(17);
			_skippable = false;
			cont = false;
		} else {
			cont = loadNextScript();
		}
	}
	endPass();
}

// Moves the pass on to the next object that has a script. After object 512 it closes the init pass
// and may start the deferred repeat pass. False tells step() that the pass is over.
bool ScriptExecutor::loadNextScript() {
	// The abandon mark lies above the object range and stops the pass here.
	if (_executingObjectId > 512)
		return false;
	// The first call of a pass starts at object 1; later calls go on from the cursor.
	if (_objectIterationStarted == 0) {
		_objectCursor = 0;
		_objectIterationStarted = 1;
	}
	for (;;) {
		_objectCursor += 1;
		if (_objectCursor > 512)
			break;
		GameObject *obj = GameObjects::getObjectByIndex(_objectCursor);
		if (obj && isRelevantObject(obj) && !obj->script.empty()) {
			runObjectStream(obj->getScriptStream());
			_executingObjectId = obj->index;
			_scriptEnd = obj->script.size();
			// Needs the new stream in place, since the limit is taken from _script.
			clampScriptEndToStream();
			debugC(kScriptChannel, "----- Switching execution to script for object: %.4x", _executingObjectId);
			return true;
		}
	}
	_executingObjectId = 0;
	if (_sceneInitRun) {
		_sceneInitRun = false;
		_initPassDone = true;
		// The init pass had been parked on a wait, so finishSceneEntryRepeatPass() returned
		// without running the repeat pass. It is started here, in the same step() loop, once the
		// init scripts are through.
		if (_repeatPassDeferred) {
			_repeatPassDeferred = false;
			_sceneChangeMark = false;
			_repeatRun = true;
			_objectCursor = currentSceneNumber();
			releaseObjectStream();
			_script = sceneScript();
			if (!_script || _script->size() == 0)
				return false;
			_script->seek(0);
			_scriptEnd = (uint32)_script->size();
			_executingObjectId = 0;
			// Lets the objects run again from number 1 after the scene script.
			_objectIterationStarted = 0;
			debugC(kScriptChannel, "----- Deferred repeat pass for scene: %.4x", _objectCursor);
			return true;
		}
	}
	_repeatRun = false;
	releaseObjectStream();
	return false;
}

// Resumes a parked script or, when none is parked or sceneInit is set, starts a new pass at the
// scene script.
void ScriptExecutor::run(bool sceneInit) {
	// An open wait blocks the call. The waiting state itself is not tested, because a script whose
	// wait has just ended is still in it.
	if (_frameWaitCounter != 0 || _walkTarget != 0 || _soundWait || _musicWait || _adlibWait || _objAnimWait ||
	    _specAnimWait || _deltaWait || _deltaSpeedWait) {
		debugC(kScriptChannel,
		       "run() blocked by entry guard: frameWait=%d walkTarget=%d sound=%d music=%d adlib=%d objAnim=%d "
		       "specAnim=%d delta=%d/%d",
		       _frameWaitCounter, _walkTarget, _soundWait, _musicWait, _adlibWait, _objAnimWait, _specAnimWait,
		       _deltaWait, _deltaSpeedWait);
		return;
	}
	if (!(_midExecution && !sceneInit)) {
		// Left set, an error from the last pass would stop the new one before its first opcode.
		clearScriptError();
		_midExecution = false;
		_executingObjectId = 0;
		_repeatRun = false;
		_sceneInitRun = sceneInit;
		_objectIterationStarted = 0;
		releaseObjectStream();
		_script = sceneScript();
		if (_script && _script->size() > 0) {
			_script->seek(0);
			_scriptEnd = (uint32)_script->size();
		} else {
			_scriptEnd = 0;
		}
	}
	_state = kStateRunning;
	step();
	// For a parked pass this sets the flag that makes the next run(false) continue instead of
	// starting over.
	if (_state != kStateIdle)
		syncScriptIsExecutingFlag();
}

// Starts a scene pass that may be nested in a handler of another one. Does nothing while a wait is
// pending.
void ScriptExecutor::runSceneScriptPass(bool sceneInit, bool repeatRun) {
	if (isScriptWaitDeferred())
		return;
	_executingObjectId = 0;
	_sceneInitRun = sceneInit;
	_repeatRun = repeatRun;
	_objectIterationStarted = 0;
	releaseObjectStream();
	_script = sceneScript();
	if (_script && _script->size() > 0) {
		_script->seek(0);
		_scriptEnd = (uint32)_script->size();
	}
	// The nested step() ends idle, but the caller's loop must find its own state again to reach
	// its own end. A waiting state is kept, since the parked script now belongs to the new pass.
	uint32 remembered = _state;
	_state = kStateRunning;
	step();
	if (_state != kStateWaiting)
		_state = remembered;
}

// Runs the init pass of a scene. _initPassDone is set by loadNextScript() after the last object,
// which tells a finished pass from a parked one.
void ScriptExecutor::beginSceneEntryInitPass() {
	_repeatPassDeferred = false;
	_initPassDone = false;
	runSceneScriptPass(true, false);
	if (isScriptWaitDeferred() && !_initPassDone) {
		// Asks loadNextScript() to add the repeat pass later. The init flag stays set so that the
		// resumed scripts still read special value 0x26 as 1.
		_repeatPassDeferred = true;
		_sceneInitRun = true;
	} else {
		_sceneInitRun = false;
	}
}

// Runs the repeat pass once the init pass is complete and free of errors. With abandonCaller the
// calling script is exhausted and marked, so that none of its opcodes run in the new scene.
void ScriptExecutor::finishSceneEntryRepeatPass(bool abandonCaller) {
	if (!_initPassDone || _errorCode != 0)
		return;
	if (abandonCaller) {
		if (_script)
			_script->seek(0, SEEK_END);
		_executingObjectId = kAbandonedPass;
		_sceneChangeMark = false;
	}
	runSceneScriptPass(false, true);
	// The repeat pass starts from the scene script with executing object 0; when it ran
	// through, the calling pass must still end as soon as control returns to it, so the
	// abandon mark is put back (otherwise the caller's pass would start over with object 1).
	if (abandonCaller && _state != kStateWaiting)
		_executingObjectId = kAbandonedPass;
}

void ScriptExecutor::runSceneEntryScriptPasses() {
	beginSceneEntryInitPass();
	// Entry from outside a script has no calling pass to abandon.
	finishSceneEntryRepeatPass(false);
}

// Handles a debugger stop first; while paused, neither the frame count nor the timer moves.
void ScriptExecutor::tick() {
	if (_debugHold) {
		if (_scriptDebugPaused && !_scriptDebugStepRequested)
			return;
		_debugHold = false;
		run(false);
		return;
	}
	// Reaching 0 merely lifts the block in run(); this branch does not resume the script.
	if (_frameWaitActive && _frameWaitCounter > 0)
		--_frameWaitCounter;
	if (_timerActive && _engine->getCurrentMillis() > _timerDeadline) {
		// Cleared before run(), so that a timer started by the resumed script is not wiped out.
		_timerActive = false;
		run(false);
	}
}

// --- Skipping ---

void ScriptExecutor::skipBlock(bool stopAtElse, const char *who) {
	if (!_script)
		return;
	uint32 pos = (uint32)_script->pos();
	if (pos != _expectedPos) {
		tellScriptFault(kFaultSkipResync, "Tovan::ScriptExecutor::%s resyncing stream from %u to %u", who, _expectedPos, pos);
		_expectedPos = pos;
	}
	// Opcodes 0x03 to 0x06 open a block, 0x07 closes one and 0x08 begins the alternate part. An
	// 0x08 counts only at depth 1: in the sequence 03, 08, 07, 08 the first belongs to the inner
	// block and the second ends the skip.
	int depth = 1;
	const int64 size = _script->size();
	uint64 scanned = 0;
	while (depth != 0 && _script->pos() < size) {
		++scanned;
		byte opcode = _script->readByte();
		if (_script->pos() >= size)
			break;
		byte len = _script->readByte();
		if (opcode >= 0x03 && opcode <= 0x06)
			++depth;
		else if (opcode == 0x08 && depth == 1 && stopAtElse)
			depth = 0;
		else if (opcode == 0x07)
			--depth;
		// A record cut short by the end of the script moves to the end instead of seeking past it.
		if (size - _script->pos() < len) {
			_script->seek(0, SEEK_END);
			break;
		}
		_script->skip(len);
	}
	// Skipped records count as work too, so a loop around a long skipped block still meets the
	// pass limit.
	addScanWork(scanned);
	// Tells executeOpcodes() about the jump, which would otherwise be reported as a resync.
	_expectedPos = (uint32)_script->pos();
}

void ScriptExecutor::addScreenWork() {
	// Widened before multiplying, so the product is formed in 64 bits. A screen of 320 by 200
	// counts 64000 pixels.
	addPixelWork((uint64)_engine->screenWidth() * _engine->gameHeight());
}

void ScriptExecutor::scriptSkipBlock() {
	_scratchSkipped = true;
	// Stops behind an alternate part's 0x08 at the outer depth, so that part runs next.
	skipBlock(true, "scriptSkipBlock");
}

void ScriptExecutor::scriptSkipAlternate() {
	// Passes over an 0x08 and stops behind the closing 0x07.
	skipBlock(false, "scriptSkipAlternate");
}

void ScriptExecutor::scriptSkipOpcodeRemainder(uint8 opcode) {
	// Moves forward only; a handler that has read its whole record is left where it is.
	if (_script && _script->pos() < (int64)_expectedPos) {
		debugC(kScriptChannel, "SCRIPT::%s() [skip remainder 0x%02x]", opcodeName(opcode), opcode);
		_script->seek(_expectedPos);
	}
}

// Scans for opcode 0x1D without running what lies between, and must start at the beginning of a
// record. On success the stream stands behind that record's two header bytes; without a match
// error 17 is set.
bool ScriptExecutor::skipToEndOfSkippableSection() {
	if (_script) {
		// A record header takes two bytes, so a single last byte is not read as one.
		while (_script->pos() < _script->size() - 1) {
			byte opcode = _script->readByte();
			byte len = _script->readByte();
			if (opcode == 0x1D) {
				_skippable = false;
				_expectedPos = (uint32)_script->pos();
				return true;
			}
			_script->skip(len);
		}
	}
	setScriptError(17);
	_skippable = false;
	return false;
}

// --- Saves ---

void ScriptExecutor::prepareScriptStateForSave() {
	if (!_script)
		return;
	// An idle executor has no place to keep, and clearing both values makes a load start idle as
	// well.
	if (_state == kStateIdle) {
		_midExecution = false;
		_scriptEnd = 0;
		return;
	}
	uint32 pos = (uint32)_script->pos();
	Common::MemoryReadStream *scene = sceneScript();
	if (_executingObjectId != 0) {
		GameObject *obj = GameObjects::getObjectByIndex(_executingObjectId);
		uint32 size = obj ? obj->script.size() : 0;
		// The position is kept as the object's only if it fits that object's script, the condition
		// scriptOfSavedPlace() tests on loading. Otherwise the state is described as belonging to
		// the scene script.
		if (size != 0 && pos < size && size >= _scriptEnd) {
			_scriptEnd = size;
		} else {
			_executingObjectId = 0;
			_objectIterationStarted = 0;
			_objectCursor = currentSceneNumber();
			if (scene && scene->size() > 0)
				_scriptEnd = (uint32)scene->size();
		}
	} else {
		if (scene && scene->size() > 0)
			_scriptEnd = (uint32)scene->size();
		else
			_scriptEnd = (uint32)_script->size();
	}
	syncScriptIsExecutingFlag();
}

namespace {

// The instructions of the waits a save does not hold, with the flag of each wait. (The menu
// does not save while a choice of lines is shown; the load's own copy of the running game, put
// back when a load fails, holds one.)
const struct {
	// Compared by handler and not by opcode number, so the list serves whichever opcode table is
	// set.
	ScriptExecutor::OpcodeHandler handler;
	bool ScriptExecutor::*wait;
} kUnsavedWaits[] = {
	{&ScriptExecutor::scriptPrintStringLeft, &ScriptExecutor::_uiWait},
	{&ScriptExecutor::scriptPrintStringRight, &ScriptExecutor::_uiWait},
	{&ScriptExecutor::scriptShowDialogue, &ScriptExecutor::_uiWait},
	{&ScriptExecutor::scriptShowDialogueChoice, &ScriptExecutor::_uiWait},
	{&ScriptExecutor::scriptWaitForSound, &ScriptExecutor::_soundWait},
	{&ScriptExecutor::scriptWaitForMusic, &ScriptExecutor::_musicWait},
	{&ScriptExecutor::scriptWaitForAdlib, &ScriptExecutor::_adlibWait},
};

// The flag of the wait the opcode begins, or nullptr when it begins none of these.
bool ScriptExecutor::*unsavedWaitOf(const ScriptExecutor::OpcodeEntry *table, uint32 tableSize, uint8 opcode) {
	if (!table || opcode >= tableSize)
		return nullptr;
	for (const auto &w : kUnsavedWaits)
		if (table[opcode].handler == w.handler)
			return w.wait;
	return nullptr;
}

} // End of anonymous namespace

// Gives the start of the waiting opcode, or -1. The flag is tested as well, because a wait may
// have ended while the state is still waiting.
int64 ScriptExecutor::instructionOfUnsavedWait() const {
	if (!_script || _state != kStateWaiting)
		return -1;
	bool ScriptExecutor::*wait = unsavedWaitOf(_opcodeTable, _opcodeTableSize, _currentOpcode);
	return wait && this->*wait ? (int64)_currentOpcodePos : -1;
}

bool ScriptExecutor::standsAtUnsavedWait() const {
	if (!_script)
		return false;
	const int64 pos = _script->pos();
	// A record needs its opcode and length byte, so a lone last byte does not count.
	if (pos < 0 || pos + 1 >= _script->size() || pos >= (int64)effectiveScriptEnd())
		return false;
	// Looks at the byte in memory, leaving the stream position unchanged.
	return unsavedWaitOf(_opcodeTable, _opcodeTableSize, _script->getData()[pos]) != nullptr;
}

// Rebuilds the stream, cursor and state from saved values. A place that fits neither the object's
// nor the scene's script leaves the executor idle with a warning.
void ScriptExecutor::restoreScriptExecutionAfterLoad(bool midExecution, uint16 objectId, uint16 pos, uint16 end) {
	clearScriptError();
	_scriptEnd = end;
	_midExecution = midExecution;
	if (!midExecution) {
		setIdle();
		_executingObjectId = objectId;
		return;
	}
	const int32 target = scriptOfSavedPlace(objectId, pos, end);
	if (target < 0) {
		warning("Cannot restore script execution: saved pos %u end %u does not fit object %u or scene", pos, end,
		        objectId);
		_midExecution = false;
		setIdle();
		_executingObjectId = objectId;
		return;
	}
	if (target == 0) {
		setCurrentSceneScriptAt(pos);
		// The scene script comes first in a pass, so after it the objects start at number 1.
		_objectIterationStarted = 0;
		_objectCursor = currentSceneNumber();
	} else {
		// The object's script holds the place: it is there.
		GameObject *obj = GameObjects::getObjectByIndex((uint16)target);
		runObjectStream(obj->getScriptStream());
		clampScriptEndToStream();
		uint32 e = effectiveScriptEnd();
		_script->seek(pos < e ? pos : e);
		// Marks the walk through the objects as begun, so that after object 7 the pass goes on
		// with object 8.
		_objectIterationStarted = 1;
		_objectCursor = (uint16)target;
	}
	_executingObjectId = (uint16)target;
	syncScriptIsExecutingFlag();
	// A restored script is left waiting rather than run here; a later run(false) continues it.
	if (!_midExecution)
		setIdle();
	else
		_state = kStateWaiting;
}

// Returns the object's number, 0 for the scene script or -1 when neither fits. With position 40
// and end 120, an object script of 120 bytes is accepted; one of 100 bytes is not, and the scene
// script is tried.
int32 ScriptExecutor::scriptOfSavedPlace(uint16 objectId, uint16 pos, uint16 end) const {
	// A running script stands before its end, which is within its script.
	auto holds = [pos, end](uint32 size) { return size != 0 && pos < end && end <= size; };
	if (objectId != 0) {
		const GameObject *obj = GameObjects::getObjectByIndex(objectId);
		if (obj && holds(obj->script.size()))
			return objectId;
	}
	const Common::MemoryReadStream *scene = sceneScript();
	return scene && holds((uint32)scene->size()) ? 0 : -1;
}

// --- Resources ---

bool ScriptExecutor::loadIndexedResource(Common::Array<byte> &out, uint8 index) {
	// Index 0 leaves out untouched, while a failed load clears it. Neither sets a script error, so
	// the caller decides by the result.
	if (index == 0) {
		tellScriptFault(kFaultResourceIndex, "Ignoring resource load for zero resource index");
		return false;
	}
	if (!_engine->loadSizedResourcePayload(index, _executingObjectId, out)) {
		tellScriptFault(kFaultMissingResource, "Ignoring resource load for missing/empty resource %u (object %u)", index,
		                _executingObjectId);
		out.clear();
		return false;
	}
	return true;
}

// Fills out with sample data and reports its rate and how many leading bytes to skip. The defaults
// of 8000 and 2 hold for plain resources.
bool ScriptExecutor::loadSoundResource(Common::Array<byte> &out, uint8 index, int &rate, int &skipBytes) {
	rate = 8000;
	skipBytes = 2;
	if (_engine->isAmiga()) {
		out.clear();
		// Nothing is skipped here, because out receives samples already extracted from the chunk.
		skipBytes = 0;
		const TovanAmigaArchive *archive = _engine->getAmigaArchive();
		if (index == 0 || !archive)
			return false;
		uint16 number = index;
		// When the number itself is absent the one below is tried, so index 5 can load resource 4
		// and index 1 resource 0.
		if (!archive->hasResource(kAmigaResSound, number)) {
			number = (uint16)(index - 1);
			if (!archive->hasResource(kAmigaResSound, number))
				return false;
		}
		Common::Array<byte> chunk;
		if (!archive->readResource(kAmigaResSound, number, chunk))
			return false;
		uint16 extracted = 8000;
		if (!extractAmigaMxosPcm(chunk.data(), chunk.size(), out, extracted) || out.empty())
			return false;
		rate = extracted;
		return true;
	}
	return loadIndexedResource(out, index);
}

bool ScriptExecutor::loadMusicResource(Common::Array<byte> &out, uint8 index) {
	// Succeeds with an empty buffer, so callers on this platform have to test the data and not
	// just the result.
	if (_engine->isAmiga()) {
		out.clear();
		return true;
	}
	return loadIndexedResource(out, index);
}

} // namespace Script
} // namespace Tovan
