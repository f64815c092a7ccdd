#include "tormvale/script_opcodes.h"

#include <string.h>

#include <ctype.h>
#include <utility>

#include "common/debug.h"
#include "common/random.h"
#include "common/textconsole.h"

#include "tormvale/path.h"
#include "tormvale/resources.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

ScriptOpcodes::ScriptOpcodes(TormvaleEngine *vm) : _vm(vm), _depth(0) {
}

ScriptOpcodes::~ScriptOpcodes() {
	_opcodes.clear();
}

void ScriptOpcodes::addOpcode(Handler handler, const char *name) {
	Common::ScopedPtr<Opcode> op(new Opcode());
	op->functor.reset(new Common::Functor1Mem<Script *, int16, ScriptOpcodes>(this, handler));
	op->name = name;
	_opcodes.push_back(std::move(op));
}

#define OPCODE(handler) addOpcode(&ScriptOpcodes::handler, #handler)

void ScriptOpcodes::setupOpcodes() {
	_opcodes.clear();
	OPCODE(op_returnNegOne); // 0x00
	OPCODE(op_setBackground); // 0x01
	OPCODE(op_returnNegOne); // 0x02
	OPCODE(op_startScript); // 0x03
	OPCODE(op_jumpRel); // 0x04
	OPCODE(op_getGlobalVar); // 0x05
	OPCODE(op_do); // 0x06
	OPCODE(op_false); // 0x07
	OPCODE(op_lt); // 0x08
	OPCODE(op_gt); // 0x09
	OPCODE(op_lte); // 0x0A
	OPCODE(op_gte); // 0x0B
	OPCODE(op_boolAnd); // 0x0C
	OPCODE(op_boolOr); // 0x0D
	OPCODE(op_add); // 0x0E
	OPCODE(op_sub); // 0x0F
	OPCODE(op_mul); // 0x10
	OPCODE(op_execTwo); // 0x11
	OPCODE(op_nop); // 0x12
	OPCODE(op_getModuleVar); // 0x13
	OPCODE(op_loadConstWord); // 0x14
	OPCODE(op_if); // 0x15
	OPCODE(op_sleep); // 0x16
	OPCODE(op_incVar); // 0x17
	OPCODE(op_decVar); // 0x18
	OPCODE(op_setGlobalVar); // 0x19
	OPCODE(op_setModuleVar); // 0x1A
	OPCODE(op_setPalette); // 0x1B
	OPCODE(op_clearBackground); // 0x1C
	OPCODE(op_loadSceneSound); // 0x1D
	OPCODE(op_setSoundVolume); // 0x1E
	OPCODE(op_stopScript); // 0x1F
	OPCODE(op_loadMusic); // 0x20
	OPCODE(op_setMusicVolume); // 0x21
	OPCODE(op_gotoScene); // 0x22
	OPCODE(op_sub_22310); // 0x23
	OPCODE(op_waitForInput); // 0x24
	OPCODE(op_sub_2234D); // 0x25
	OPCODE(op_random); // 0x26
	OPCODE(op_paletteFunc); // 0x27
	OPCODE(op_copyPalette); // 0x28
	OPCODE(op_setScriptContinueFlag); // 0x29
	OPCODE(op_clearScriptContinueFlag); // 0x2A
	OPCODE(op_setSomeArrayValue); // 0x2B
	OPCODE(op_syncScript); // 0x2C
	OPCODE(op_true); // 0x2D
	OPCODE(op_getSysVar); // 0x2E
	OPCODE(op_addPathNode); // 0x2F
	OPCODE(op_addPathEdge); // 0x30
	OPCODE(op_addPathPolygon); // 0x31
	OPCODE(op_actorWalkToPathNode); // 0x32
	OPCODE(op_setActorDirection); // 0x33
	OPCODE(op_addActorScreenText); // 0x34
	OPCODE(op_returnNegOne); // 0x35
	OPCODE(op_setVar); // 0x36
	OPCODE(op_addActorAtPathNode); // 0x37
	OPCODE(op_setMainActor); // 0x38
	OPCODE(op_addActorZone); // 0x39
	OPCODE(op_addZoneAction); // 0x3A
	OPCODE(op_addTextZone); // 0x3B
	OPCODE(op_addSceneItem); // 0x3C
	OPCODE(op_addItemZone); // 0x3D
	OPCODE(op_startDialog); // 0x3E
	OPCODE(op_registerInventoryItem); // 0x3F
	OPCODE(op_addInventoryItemCombination); // 0x40
	OPCODE(op_getSomeArrayValue); // 0x41
	OPCODE(op_loadDialog); // 0x42
	OPCODE(op_addItemToInventory); // 0x43
	OPCODE(op_enableDialogKeyword); // 0x44
	OPCODE(op_disableDialogKeyword); // 0x45
	OPCODE(op_sub_23259); // 0x46
	OPCODE(op_sub_2328A); // 0x47
	OPCODE(op_unloadDialog); // 0x48
	OPCODE(op_getActorX); // 0x49
	OPCODE(op_getActorY); // 0x4A
	OPCODE(op_setActorX); // 0x4B
	OPCODE(op_setActorY); // 0x4C
	OPCODE(op_addActorAtPos); // 0x4D
	OPCODE(op_setBackgroundObjects); // 0x4E
	OPCODE(op_actorEntersScene); // 0x4F
	OPCODE(op_addExitZoneAction); // 0x50
	OPCODE(op_addZoneAction90); // 0x51
	OPCODE(op_removeItemFromInventory); // 0x52
	OPCODE(op_removeActor); // 0x53
	OPCODE(op_clearZoneAction); // 0x54
	OPCODE(op_path207E6); // 0x55
	OPCODE(op_getValue); // 0x56
	OPCODE(op_actorPutAtPos); // 0x57
	OPCODE(op_actorPutAtPathNode); // 0x58
	OPCODE(op_addZone); // 0x59
	OPCODE(op_removeZone); // 0x5A
	OPCODE(op_not); // 0x5B
	OPCODE(op_actorAssignPathWalker); // 0x5C
	OPCODE(op_setUserInput); // 0x5D
	OPCODE(op_clearZoneAction); // 0x5E
	OPCODE(op_startPaletteTask); // 0x5F
	OPCODE(op_playActorAnimation); // 0x60
	OPCODE(op_setActorSpriteFrameListIndexIfIdle); // 0x61
	OPCODE(op_actorAnimation20CC7); // 0x62
	OPCODE(op_resetMessageValues); // 0x63
	OPCODE(op_playSound); // 0x64
	OPCODE(op_unloadSound); // 0x65
	OPCODE(op_togglePathSystem); // 0x66
	OPCODE(op_startMusicE); // 0x67
	OPCODE(op_unloadMusic); // 0x68
	OPCODE(op_stopSound); // 0x69
	OPCODE(op_stopMusic); // 0x6A
	OPCODE(op_isSoundPlaying); // 0x6B
	OPCODE(op_isMusicPlaying); // 0x6C
	OPCODE(op_addActorFrameSound); // 0x6D
	OPCODE(op_setZoneActionScript); // 0x6E
	OPCODE(op_interactActorMessage); // 0x6F
	OPCODE(op_setScriptZoneEnterLeaveFlag); // 0x70
	OPCODE(op_setMouseAddXY); // 0x71
	OPCODE(op_playLoopingSound); // 0x72
	OPCODE(op_removeActorFrameSound); // 0x73
	OPCODE(op_setActorFrameSound); // 0x74
	OPCODE(op_playActorAnimationAtPos); // 0x75
	OPCODE(op_startMusic); // 0x76
	OPCODE(op_setBackgroundCameraLocked); // 0x77
	OPCODE(op_removeInventoryItemCombination); // 0x78
	OPCODE(op_getVar); // 0x79
	OPCODE(op_addLooseScreenText); // 0x7A
	OPCODE(op_actorWalkToPoint); // 0x7B
	OPCODE(op_resetCurrInventoryItemCursor); // 0x7C
	OPCODE(op_interactScreenMessage); // 0x7D
	OPCODE(op_nop); // 0x7E
	OPCODE(op_nop); // 0x7F
	OPCODE(op_addScreenText2); // 0x80
	OPCODE(op_actorText21704); // 0x81
	OPCODE(op_actorAnimation218A1); // 0x82
	OPCODE(op_startModuleScript); // 0x83
	OPCODE(op_death); // 0x84
	OPCODE(op_loadModuleSound); // 0x85
	OPCODE(op_playSoundSync); // 0x86
	OPCODE(op_setActorFontColors); // 0x87
	OPCODE(op_setTextDisplayColor); // 0x88
	OPCODE(op_loadInventoryItemsAnimation); // 0x89
	OPCODE(op_playMux); // 0x8A
	OPCODE(op_setCameraFollowsActor); // 0x8B
	OPCODE(op_actor21C78); // 0x8C
	OPCODE(op_actor21C89); // 0x8D
	OPCODE(op_waitForActorAnimation); // 0x8E
	OPCODE(op_addActorAltAnimation); // 0x8F
	OPCODE(op_unloadActorAltAnimation); // 0x90
	OPCODE(op_setActorAltAnimationAtNode); // 0x91
	OPCODE(op_setActorAltAnimationAtPos); // 0x92
	OPCODE(op_actor21E0D); // 0x93
	OPCODE(op_addZoneAction91); // 0x94
	OPCODE(op_setUpdateDirtyRectsFlag); // 0x95
	OPCODE(op_sub_21FD9); // 0x96
	OPCODE(op_sub_220B8); // 0x97
	OPCODE(op_autoSave); // 0x98
	OPCODE(op_setMainActorValid); // 0x99
}

#undef OPCODE

namespace {

// What each opcode's handler reads after the instruction word, in order: C a constant word, E a
// nested instruction, S a padded string (pak names too), D a constant word naming an opcode
// whose operands follow.
const char *const kOperandKinds[ScriptOpcodes::kOpcodeCount] = {
	"", "SEE", "", "E", "C", "C", "D", "EE",
	"EE", "EE", "EE", "EE", "EE", "EE", "EE", "EE",
	"EE", "EE", "", "C", "C", "ECC", "E", "CC",
	"CC", "CE", "CE", "SE", "E", "SE", "EE", "E",
	"SE", "EE", "EE", "", "", "", "E", "",
	"", "", "", "", "E", "EE", "C", "CCCC",
	"CCCC", "CCCCC", "EE", "EE", "ESES", "", "EE", "SEEE",
	"E", "EESES", "EEEE", "EEEEESES", "EE", "EESES", "E", "SEE",
	"EEE", "", "SE", "E", "EE", "EE", "", "",
	"E", "E", "E", "", "", "SEEEE", "SE", "EEESEEE",
	"EEEEE", "EEEE", "E", "E", "E", "EEE", "EE", "EEE",
	"EE", "EEEE", "E", "E", "E", "E", "E", "EEEE",
	"ESEEE", "EE", "E", "", "E", "E", "E", "E",
	"E", "E", "E", "E", "E", "EEEEE", "EE", "ESES",
	"EEE", "", "EE", "E", "EEE", "ESEEEE", "EE", "E",
	"E", "E", "EESES", "EEE", "", "EESES", "", "",
	"EESEEESES", "ESESSEEEEE", "ESEEEEE", "E", "", "SE", "E", "EEE",
	"EEE", "SEE", "SEE", "E", "", "", "E", "SE",
	"E", "EEEE", "EEEEE", "EEEE", "", "E", "", "",
	"SES", "E",
};

const int kMaxWalkDepth = 256;

bool walkInstruction(const byte *code, uint32 size, uint32 &pos, Common::Array<byte> &marks, int depth);

bool walkOperands(const byte *code, uint32 size, uint32 &pos, byte opcode, Common::Array<byte> &marks, int depth) {
	if (opcode >= ScriptOpcodes::kOpcodeCount || depth > kMaxWalkDepth)
		return false;
	for (const char *k = kOperandKinds[opcode]; *k; k++) {
		switch (*k) {
		case 'C':
			if (size - pos < 2)
				return false;
			pos += 2;
			break;
		case 'D': {
			if (size - pos < 2)
				return false;
			const byte inner = code[pos];
			pos += 2;
			if (!walkOperands(code, size, pos, inner, marks, depth + 1))
				return false;
			break;
		}
		case 'E':
			if (!walkInstruction(code, size, pos, marks, depth + 1))
				return false;
			break;
		default: { // S
			const byte *nul = (const byte *)memchr(code + pos, 0, size - pos);
			if (!nul)
				return false;
			const uint32 taken = (uint32)(nul - (code + pos)) + 1;
			if (taken + (taken & 1) > size - pos)
				return false;
			pos += taken + (taken & 1);
			break;
		}
		}
	}
	return true;
}

bool walkInstruction(const byte *code, uint32 size, uint32 &pos, Common::Array<byte> &marks, int depth) {
	if (size - pos < 2 || depth > kMaxWalkDepth)
		return false;
	marks[pos] = 1;
	const byte opcode = code[pos];
	pos += 2;
	if (!walkOperands(code, size, pos, opcode, marks, depth))
		return false;
	marks[pos] = 1;
	return true;
}

} // End of anonymous namespace

bool isInstructionBoundary(const byte *code, uint32 size, uint32 offset) {
	if (offset > size)
		return false;
	if (offset == size || offset == 0)
		return true;
	// Each byte is decoded once: the walk is linear in the code.
	Common::Array<byte> marks;
	marks.resize(size + 1);
	uint32 pos = 0;
	while (pos < offset && walkInstruction(code, size, pos, marks, 0)) {
	}
	return marks[offset] != 0;
}

int16 ScriptOpcodes::execOpcode(Script *script, byte opcode) {
	if (opcode >= _opcodes.size())
		error("%s: ScriptOpcodes::execOpcode() No opcode 0x%02X (script position %d)", script->origin().c_str(), opcode,
		      script->codeStart ? (int)(script->ip - script->codeStart) - 2 : -1);
	const Opcode &op = *_opcodes[opcode];
	debug(5, "ScriptOpcodes::execOpcode() %s", op.name.c_str());
	return (*op.functor)(script);
}

namespace {

// Expressions nest in the byte code; data that nests them without end stops here rather than
// exhausting the stack.
const int kMaxExpressionDepth = 256;

struct DepthGuard {
	DepthGuard(int &depth, const Script *script) : _depth(depth) {
		if (++_depth > kMaxExpressionDepth)
			error("%s: ScriptOpcodes::evaluate() Expressions nested deeper than %d", script->origin().c_str(),
			      kMaxExpressionDepth);
	}
	~DepthGuard() { _depth--; }
	int &_depth;
};

} // End of anonymous namespace

int16 ScriptOpcodes::evaluate(Script *script) {
	DepthGuard guard(_depth, script);
	// Each opcode of an expression is a step of the script's work: an instruction whose
	// expression fills the script costs what its opcodes do.
	_vm->_scriptSteps++;
	const int16 word = script->readInt16();
	return execOpcode(script, (byte)(word & 0xFF));
}

Common::String ScriptOpcodes::readPakName(Script *script, bool languageString) {
	const Common::String s = script->readString();
	Common::String name;
	for (uint i = 0; i < s.size() && s[i] != '\\' && s[i] != '.'; i++)
		name += (char)toupper((byte)s[i]);
	if (languageString)
		_vm->makeLanguageString(name);
	return name;
}

int16 ScriptOpcodes::readConst(Script *script, const char *name) {
	const int16 v = script->readInt16();
	debug(1, "const() %s = %d", name, v);
	return v;
}

int16 ScriptOpcodes::readExpr(Script *script, const char *name) {
	const int16 v = evaluate(script);
	debug(1, "evaluate() %s = %d", name, v);
	return v;
}

Common::String ScriptOpcodes::readString(Script *script, const char *name) {
	const Common::String s = script->readString();
	debug(1, "string() %s = %s", name, s.c_str());
	return s;
}

Common::String ScriptOpcodes::readPak(Script *script, const char *name) {
	const Common::String s = readPakName(script, false);
	debug(1, "pakName() %s = %s", name, s.c_str());
	return s;
}

Common::String ScriptOpcodes::readPakL(Script *script, const char *name) {
	const Common::String s = readPakName(script, true);
	debug(1, "pakName() %s = %s", name, s.c_str());
	return s;
}

Common::String ScriptOpcodes::readPakS(Script *script, const char *name) {
	const Common::String s = "S" + readPakName(script, false);
	debug(1, "pakNameS() %s = %s", name, s.c_str());
	return s;
}

int16 ScriptOpcodes::readOperands(Script *script, const char *kinds) {
	const char *p = kinds;
	while (*p) {
		const char *colon = strchr(p, ':');
		const char *end = strchr(p, ' ');
		if (!end)
			end = p + strlen(p);
		if (!colon || colon > end)
			break;
		const Common::String kind(p, colon);
		const Common::String name(colon + 1, end);
		if (kind == "C")
			readConst(script, name.c_str());
		else if (kind == "E")
			readExpr(script, name.c_str());
		else if (kind == "S")
			readString(script, name.c_str());
		else if (kind == "P")
			readPak(script, name.c_str());
		else if (kind == "PL")
			readPakL(script, name.c_str());
		else if (kind == "PS")
			readPakS(script, name.c_str());
		p = *end ? end + 1 : end;
	}
	return 0;
}

// Control flow.

void ScriptOpcodes::jump(Script *script, int16 offset) {
	const ptrdiff_t target = (script->ip - script->codeStart) + (ptrdiff_t)offset * 2;
	if (target < 0 || target > script->codeEnd - script->codeStart)
		error("%s: ScriptOpcodes::jump() A jump by %d words leaves the script (position %d)", script->origin().c_str(), offset,
		      (int)(script->ip - script->codeStart));
	script->ip = script->codeStart + target;
}

int16 ScriptOpcodes::op_returnNegOne(Script *) {
	return -1;
}

int16 ScriptOpcodes::op_jumpRel(Script *script) {
	jump(script, readConst(script, "offset"));
	return 0;
}

int16 ScriptOpcodes::op_if(Script *script) {
	const int16 condition = readExpr(script, "condition");
	if (condition != 0) {
		script->readInt16();
		script->readInt16();
	} else {
		script->readInt16();
		jump(script, readConst(script, "offset"));
	}
	return 0;
}

int16 ScriptOpcodes::op_do(Script *script) {
	const int16 opcode = readConst(script, "opcode");
	execOpcode(script, (byte)(opcode & 0xFF));
	return 0;
}

int16 ScriptOpcodes::op_execTwo(Script *script) {
	readExpr(script, "value1");
	readExpr(script, "value2");
	return 0;
}

int16 ScriptOpcodes::op_nop(Script *) {
	return 0;
}

int16 ScriptOpcodes::op_sub_22310(Script *) {
	return 0;
}

int16 ScriptOpcodes::op_sub_2234D(Script *) {
	return 0;
}

int16 ScriptOpcodes::op_setSomeArrayValue(Script *) {
	return 0;
}

int16 ScriptOpcodes::op_getSomeArrayValue(Script *) {
	return 0;
}

int16 ScriptOpcodes::op_sub_23259(Script *) {
	return 0;
}

int16 ScriptOpcodes::op_sub_2328A(Script *) {
	return 0;
}

// Values, comparisons and logic: value1 is evaluated before value2, both always.

int16 ScriptOpcodes::op_loadConstWord(Script *script) {
	return readConst(script, "value");
}

#define COMPARISON(handler, expr)                        \
	int16 ScriptOpcodes::handler(Script *script) {       \
		const int16 value1 = readExpr(script, "value1"); \
		const int16 value2 = readExpr(script, "value2"); \
		return (expr) ? 1 : 0;                           \
	}

COMPARISON(op_false, value1 != value2)
COMPARISON(op_true, value1 == value2)
COMPARISON(op_lt, value1 < value2)
COMPARISON(op_gt, value1 > value2)
COMPARISON(op_lte, value1 <= value2)
COMPARISON(op_gte, value1 >= value2)
COMPARISON(op_boolAnd, value1 > 0 && value2 > 0)
COMPARISON(op_boolOr, value1 > 0 || value2 > 0)

#undef COMPARISON

int16 ScriptOpcodes::op_not(Script *script) {
	return readExpr(script, "value") == 0 ? 1 : 0;
}

int16 ScriptOpcodes::op_add(Script *script) {
	const int16 value1 = readExpr(script, "value1");
	const int16 value2 = readExpr(script, "value2");
	return (int16)(uint16)((uint32)(uint16)value1 + (uint32)(uint16)value2);
}

int16 ScriptOpcodes::op_sub(Script *script) {
	const int16 value1 = readExpr(script, "value1");
	const int16 value2 = readExpr(script, "value2");
	return (int16)(uint16)((uint32)(uint16)value1 - (uint32)(uint16)value2);
}

int16 ScriptOpcodes::op_mul(Script *script) {
	const int16 value1 = readExpr(script, "value1");
	const int16 value2 = readExpr(script, "value2");
	return (int16)(uint16)((uint32)(int32)value1 * (uint32)(int32)value2);
}

// Variables.

int16 ScriptOpcodes::op_getGlobalVar(Script *script) {
	return _vm->getGlobalScriptVar(readConst(script, "varIndex"));
}

int16 ScriptOpcodes::op_getModuleVar(Script *script) {
	return _vm->getModuleScriptVar(readConst(script, "varIndex"));
}

int16 ScriptOpcodes::op_setGlobalVar(Script *script) {
	const int16 varIndex = readConst(script, "varIndex");
	const int16 value = readExpr(script, "value");
	_vm->setGlobalScriptVar(varIndex, value);
	return 0;
}

int16 ScriptOpcodes::op_setModuleVar(Script *script) {
	const int16 varIndex = readConst(script, "varIndex");
	const int16 value = readExpr(script, "value");
	_vm->setModuleScriptVar(varIndex, value);
	return 0;
}

int16 ScriptOpcodes::op_getVar(Script *script) {
	const int16 varIndex = readExpr(script, "varIndex");
	if (varIndex & 0x8000)
		return _vm->getModuleScriptVar(varIndex & 0x7FFF);
	return _vm->getGlobalScriptVar(varIndex);
}

int16 ScriptOpcodes::op_setVar(Script *script) {
	const int16 varIndex = readExpr(script, "varIndex");
	const int16 value = readExpr(script, "value");
	if (varIndex & 0x8000)
		_vm->setModuleScriptVar(varIndex & 0x7FFF, value);
	else
		_vm->setGlobalScriptVar(varIndex, value);
	return 0;
}

int16 ScriptOpcodes::op_incVar(Script *script) {
	const int16 varType = readConst(script, "varType");
	const int16 varIndex = readConst(script, "varIndex");
	if (varType == 5) {
		const int16 v = (int16)(uint16)(_vm->getGlobalScriptVar(varIndex) + 1);
		_vm->setGlobalScriptVar(varIndex, v);
		return v;
	}
	if (varType == 19) {
		const int16 v = (int16)(uint16)(_vm->getModuleScriptVar(varIndex) + 1);
		_vm->setModuleScriptVar(varIndex, v);
		return v;
	}
	return 0;
}

int16 ScriptOpcodes::op_decVar(Script *script) {
	const int16 varType = readConst(script, "varType");
	const int16 varIndex = readConst(script, "varIndex");
	if (varType == 5) {
		const int16 v = (int16)(uint16)(_vm->getGlobalScriptVar(varIndex) - 1);
		_vm->setGlobalScriptVar(varIndex, v);
		return v;
	}
	if (varType == 19) {
		const int16 v = (int16)(uint16)(_vm->getModuleScriptVar(varIndex) - 1);
		_vm->setModuleScriptVar(varIndex, v);
		return v;
	}
	return 0;
}

int16 ScriptOpcodes::op_getSysVar(Script *script) {
	return _vm->getSysVar(readConst(script, "varIndex"));
}

int16 ScriptOpcodes::op_getValue(Script *script) {
	const int16 type = readExpr(script, "type");
	const int16 index = readExpr(script, "index");
	switch (type) {
	case 0:
		return _vm->getPathEdgeEnabled(index);
	case 1:
		return _vm->getPathPolygonEnabled(index);
	case 2:
		return index >= 0 && index < _vm->_inventoryItems.count() && _vm->_inventoryItems[index].status == 1 ? 1 : 0;
	case 3:
		return index >= 0 && index < ScriptProgram::kScriptCount &&
		               _vm->_scriptPrograms[0].scripts[index].status != kScriptFree
		           ? 1
		           : 0;
	default:
		return 0;
	}
}

int16 ScriptOpcodes::op_random(Script *script) {
	const int16 maxValue = readExpr(script, "maxValue");
	if (maxValue <= 0)
		return 0;
	return (int16)_vm->_rnd->getRandomNumber(maxValue - 1);
}

// Script control and waiting.

int16 ScriptOpcodes::op_startScript(Script *script) {
	const int16 scriptIndex = readExpr(script, "scriptIndex");
	_vm->startLocalScript(scriptIndex);
	return scriptIndex;
}

int16 ScriptOpcodes::op_stopScript(Script *script) {
	const int16 scriptIndex = readExpr(script, "scriptIndex");
	_vm->stopLocalScript(scriptIndex);
	return scriptIndex;
}

int16 ScriptOpcodes::op_setScriptContinueFlag(Script *) {
	_vm->_scriptContinueFlag = true;
	return 0;
}

int16 ScriptOpcodes::op_clearScriptContinueFlag(Script *) {
	_vm->_scriptContinueFlag = false;
	return 0;
}

int16 ScriptOpcodes::op_sleep(Script *script) {
	const int16 sleepCounter = readExpr(script, "sleepCounter");
	script->sleepCounter = sleepCounter;
	script->status = kScriptSleeping;
	return sleepCounter;
}

int16 ScriptOpcodes::op_syncScript(Script *script) {
	const int16 syncScriptNumber = readExpr(script, "syncScriptNumber");
	if (syncScriptNumber < 0 || syncScriptNumber >= ScriptProgram::kScriptCount)
		error("%s: ScriptOpcodes::op_syncScript() No script %d to meet", script->origin().c_str(), syncScriptNumber);
	script->syncScriptIndex = syncScriptNumber;
	script->status = kScriptWaitSync;
	return syncScriptNumber;
}

int16 ScriptOpcodes::op_waitForInput(Script *script) {
	if (!_vm->waitForInput())
		script->ip -= 2;
	return 0;
}

// Scene picture and camera.

int16 ScriptOpcodes::op_setBackground(Script *script) {
	Common::String pakName = readPakS(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const int16 backgroundFlag = readExpr(script, "backgroundFlag");
	_vm->setBackground(pakName, pakSlot, backgroundFlag);
	return pakSlot;
}

int16 ScriptOpcodes::op_clearBackground(Script *script) {
	_vm->clearBackground(readExpr(script, "backgroundFlag"));
	return 0;
}

int16 ScriptOpcodes::op_setBackgroundObjects(Script *script) {
	Common::String pakName = readPakS(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	_vm->unloadBackgroundObjects();
	_vm->setBackgroundObjects(pakName, pakSlot);
	return 0;
}

int16 ScriptOpcodes::op_setBackgroundCameraLocked(Script *script) {
	_vm->setBackgroundCameraLocked(readExpr(script, "backgroundCameraLocked") != 0);
	return 0;
}

int16 ScriptOpcodes::op_setCameraFollowsActor(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	_vm->setCameraFollowsActor(actorIndex);
	script->actorIndex = actorIndex;
	return 0;
}

int16 ScriptOpcodes::op_setUpdateDirtyRectsFlag(Script *script) {
	_vm->_updateDirtyRectsFlag = readExpr(script, "updateDirtyRectsFlag") != 0;
	return 0;
}

// Palette.

int16 ScriptOpcodes::op_setPalette(Script *script) {
	Common::String pakName = readPakS(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	_vm->setPalette(pakName, pakSlot);
	return pakSlot;
}

int16 ScriptOpcodes::op_startPaletteTask(Script *script) {
	const int16 type = readExpr(script, "type");
	const int16 value1 = readExpr(script, "value1");
	const int16 value2 = readExpr(script, "value2");
	const int16 value3 = readExpr(script, "value3");
	_vm->startPaletteTask(type, value1, value2, value3);
	return 0;
}

int16 ScriptOpcodes::op_paletteFunc(Script *) {
	return 0;
}

int16 ScriptOpcodes::op_copyPalette(Script *) {
	return 0;
}

// Sound slots.

int16 ScriptOpcodes::op_loadSceneSound(Script *script) {
	Common::String pakName = readPak(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	return _vm->loadSound(pakName, pakSlot, false);
}

int16 ScriptOpcodes::op_loadModuleSound(Script *script) {
	Common::String pakName = readPak(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	return _vm->loadSound(pakName, pakSlot, true);
}

int16 ScriptOpcodes::op_playSound(Script *script) {
	const int16 soundIndex = readExpr(script, "soundIndex");
	_vm->playSound(soundIndex);
	return soundIndex;
}

int16 ScriptOpcodes::op_playSoundSync(Script *script) {
	const int16 soundIndex = readExpr(script, "soundIndex");
	_vm->playSound(soundIndex);
	script->soundIndex = soundIndex;
	script->status = kScriptWaitSound;
	return soundIndex;
}

int16 ScriptOpcodes::op_playLoopingSound(Script *script) {
	const int16 soundIndex = readExpr(script, "soundIndex");
	const int16 loops = readExpr(script, "loops");
	_vm->playLoopingSound(soundIndex, loops);
	return soundIndex;
}

int16 ScriptOpcodes::op_stopSound(Script *script) {
	const int16 soundIndex = readExpr(script, "soundIndex");
	_vm->stopSound(soundIndex);
	return soundIndex;
}

int16 ScriptOpcodes::op_unloadSound(Script *script) {
	const int16 soundIndex = readExpr(script, "soundIndex");
	_vm->unloadSound(soundIndex);
	return soundIndex;
}

int16 ScriptOpcodes::op_isSoundPlaying(Script *script) {
	return _vm->isSoundPlaying(readExpr(script, "soundIndex")) ? 1 : 0;
}

int16 ScriptOpcodes::op_setSoundVolume(Script *script) {
	const int16 soundIndex = readExpr(script, "soundIndex");
	const int16 volume = readExpr(script, "volume");
	_vm->setSoundVolume(soundIndex, (uint16)volume);
	return volume;
}

// Music; the scripts name no music with -2.

int16 ScriptOpcodes::op_loadMusic(Script *script) {
	Common::String pakName = readPak(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	return _vm->loadMusic(pakName, pakSlot, false);
}

int16 ScriptOpcodes::op_startMusic(Script *script) {
	const int16 musicIndex = readExpr(script, "musicIndex");
	const int16 loopCount = readExpr(script, "loopCount");
	_vm->playMusic(musicIndex, true, loopCount);
	return musicIndex;
}

int16 ScriptOpcodes::op_startMusicE(Script *script) {
	const int16 musicIndex = readExpr(script, "musicIndex");
	if (musicIndex == -2)
		return 0;
	_vm->playMusic(musicIndex, false, 0);
	return musicIndex;
}

int16 ScriptOpcodes::op_stopMusic(Script *script) {
	const int16 musicIndex = readExpr(script, "musicIndex");
	if (musicIndex == -2)
		return 0;
	_vm->stopMusic(musicIndex);
	return musicIndex;
}

int16 ScriptOpcodes::op_unloadMusic(Script *script) {
	const int16 musicIndex = readExpr(script, "musicIndex");
	if (musicIndex == -2)
		return 0;
	_vm->unloadMusic(musicIndex);
	return musicIndex;
}

int16 ScriptOpcodes::op_isMusicPlaying(Script *script) {
	const int16 musicIndex = readExpr(script, "musicIndex");
	if (musicIndex == -2)
		return 0;
	return _vm->isMusicPlaying(musicIndex) ? 1 : 0;
}

int16 ScriptOpcodes::op_setMusicVolume(Script *script) {
	const int16 musicIndex = readExpr(script, "musicIndex");
	const int16 volume = readExpr(script, "volume");
	_vm->setMusicVolume(musicIndex, (uint16)volume);
	return volume;
}

// Video.

int16 ScriptOpcodes::op_playMux(Script *script) {
	Common::String muxFilename = readString(script, "muxFilename");
	const int16 muxClearScreenBefore = readExpr(script, "muxClearScreenBefore");
	const int16 muxClearScreenAfter = readExpr(script, "muxClearScreenAfter");
	// The operand named "after" clears the screen before the video and the one named "before"
	// after it: the request is made by moment, so the two are passed crosswise here.
	_vm->playMuxSoon(muxFilename, muxClearScreenAfter != 0, muxClearScreenBefore != 0);
	return 0;
}

// Game flow.

int16 ScriptOpcodes::op_gotoScene(Script *script) {
	const int16 moduleIndex = readExpr(script, "moduleIndex");
	const int16 sceneIndex = readExpr(script, "sceneIndex");
	// A target the game does not have would leave the game in no scene, with the program that
	// asked stopped: the script is damaged.
	if (!_vm->isSceneOfGame(moduleIndex, sceneIndex)) {
		const ScriptProgram &program = _vm->getScriptProgram(_vm->_currScriptProgramIndex);
		error("%s: ScriptOpcodes::op_gotoScene() Module %d scene %d is none of the game's",
		      program.resource ? program.resource->getOrigin().c_str() : "a script", moduleIndex, sceneIndex);
	}
	_vm->gotoScene(moduleIndex, sceneIndex);
	_vm->_scriptContinueFlag = false;
	return 0;
}

int16 ScriptOpcodes::op_startModuleScript(Script *script) {
	const int16 scriptIndex = readExpr(script, "scriptIndex");
	_vm->stopScriptProgram(0);
	_vm->startScript(1, scriptIndex);
	_vm->_endSequence = true;
	return 0;
}

int16 ScriptOpcodes::op_death(Script *) {
	_vm->death();
	return 0;
}

int16 ScriptOpcodes::op_setUserInput(Script *script) {
	if (_vm->_screenTextShowing) {
		script->ip -= 2;
		return 0;
	}
	const int16 userInput = readExpr(script, "userInput");
	_vm->setUserInput(userInput != 0);
	return userInput;
}

int16 ScriptOpcodes::op_autoSave(Script *script) {
	Common::String pakName = readPakL(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	Common::String identifier = readString(script, "identifier");
	_vm->requestAutoSave(pakName, pakSlot, identifier);
	return 0;
}

int16 ScriptOpcodes::op_setMouseAddXY(Script *) {
	return 0;
}

int16 ScriptOpcodes::op_sub_21FD9(Script *) {
	return 0;
}

int16 ScriptOpcodes::op_sub_220B8(Script *) {
	return 0;
}

// Actors, the path system, animation, zones, texts, dialogs and the inventory: their operands
// are read as the game's byte code lays them out; what they do comes with those parts.

int16 ScriptOpcodes::op_addPathNode(Script *script) {
	const int16 nodeIndex = readConst(script, "nodeIndex");
	const int16 x = readConst(script, "x");
	const int16 y = readConst(script, "y");
	const int16 scale = readConst(script, "scale");
	_vm->_pathSystem->addPathNode(nodeIndex, x, y, scale);
	return nodeIndex;
}

int16 ScriptOpcodes::op_addPathEdge(Script *script) {
	const int16 edgeIndex = readConst(script, "edgeIndex");
	const int16 nodeIndex1 = readConst(script, "nodeIndex1");
	const int16 nodeIndex2 = readConst(script, "nodeIndex2");
	const int16 enabled = readConst(script, "enabled");
	_vm->_pathSystem->addPathEdge(edgeIndex, nodeIndex1, nodeIndex2, enabled != 0);
	return edgeIndex;
}

int16 ScriptOpcodes::op_addPathPolygon(Script *script) {
	const int16 polyIndex = readConst(script, "polyIndex");
	const int16 nodeIndex1 = readConst(script, "nodeIndex1");
	const int16 nodeIndex2 = readConst(script, "nodeIndex2");
	const int16 nodeIndex3 = readConst(script, "nodeIndex3");
	const int16 enabled = readConst(script, "enabled");
	_vm->_pathSystem->addPathPolygon(polyIndex, nodeIndex1, nodeIndex2, nodeIndex3, enabled != 0);
	return polyIndex;
}

int16 ScriptOpcodes::op_actorWalkToPathNode(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const int16 nodeIndex = readExpr(script, "nodeIndex");
	script->status = kScriptWaitActorWalk;
	script->actorIndex = script->waitActorIndex = actorIndex;
	_vm->actorWalkToPathNode(actorIndex, nodeIndex);
	return actorIndex;
}

int16 ScriptOpcodes::op_setActorDirection(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const int16 direction = readExpr(script, "direction");
	_vm->setActorDirection(actorIndex, direction);
	script->status = kScriptWaitActor;
	script->waitActorIndex = script->actorIndex = actorIndex;
	return actorIndex;
}

int16 ScriptOpcodes::op_addActorScreenText(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	Common::String pakName = readPakL(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const Common::String identifier = readString(script, "identifier");
	if (_vm->isScreenTextShowing())
		return 0;
	const int16 slot = _vm->loadTextResource(pakName, pakSlot);
	script->status = kScriptWaitScreenText;
	script->screenTextIndex = _vm->addActorScreenText(actorIndex, slot, identifier);
	script->actorIndex = actorIndex;
	return 1;
}

int16 ScriptOpcodes::op_addActorAtPathNode(Script *script) {
	const Common::String pakName = readPakS(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const int16 frameListIndex = readExpr(script, "frameListIndex");
	const int16 nodeIndex = readExpr(script, "nodeIndex");
	script->actorIndex = _vm->addActor(pakName, pakSlot, frameListIndex, nodeIndex, 0, 0);
	if (_vm->_currScriptIndex > 0)
		_vm->buildActorSpriteDrawQueue();
	return script->actorIndex;
}

int16 ScriptOpcodes::op_setMainActor(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	script->actorIndex = actorIndex;
	_vm->setMainActor(actorIndex);
	return actorIndex;
}

int16 ScriptOpcodes::op_addActorZone(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const int16 mouseCursor = readExpr(script, "mouseCursor");
	const Common::String pakName = readPakL(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const Common::String identifier = readString(script, "identifier");
	script->actorIndex = actorIndex;
	return _vm->addActorZone(actorIndex, mouseCursor, pakName, pakSlot, identifier);
}

int16 ScriptOpcodes::op_addZoneAction(Script *script) {
	const int16 zoneIndex = readExpr(script, "zoneIndex");
	const int16 type = readExpr(script, "type");
	const int16 nodeIndex = readExpr(script, "nodeIndex");
	const int16 scriptIndex = readExpr(script, "scriptIndex");
	if (zoneIndex < 0)
		return -1;
	return _vm->addZoneAction(zoneIndex, type, nodeIndex, scriptIndex, 0, -1, -1, -1);
}

int16 ScriptOpcodes::op_addTextZone(Script *script) {
	const int16 x1 = readExpr(script, "x1");
	const int16 y1 = readExpr(script, "y1");
	const int16 x2 = readExpr(script, "x2");
	const int16 y2 = readExpr(script, "y2");
	const int16 mouseCursor = readExpr(script, "mouseCursor");
	const Common::String pakName = readPakL(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const Common::String identifier = readString(script, "identifier");
	return _vm->addZone(x1, y1, x2, y2, mouseCursor, &pakName, pakSlot, &identifier);
}

int16 ScriptOpcodes::op_addSceneItem(Script *script) {
	const int16 itemIndex = readExpr(script, "itemIndex");
	const int16 nodeIndex = readExpr(script, "nodeIndex");
	// Only an item neither carried nor used up lies in the scene.
	if (!_vm->isInventoryItemUsed(itemIndex) || _vm->_inventoryItems[itemIndex].status != 0)
		return -1;
	const int16 sceneItemIndex = _vm->addSceneItem(itemIndex, nodeIndex);
	if (_vm->_currScriptIndex > 0)
		_vm->buildActorSpriteDrawQueue();
	return sceneItemIndex;
}

int16 ScriptOpcodes::op_addItemZone(Script *script) {
	const int16 sceneItemIndex = readExpr(script, "sceneItemIndex");
	const int16 mouseCursor = readExpr(script, "mouseCursor");
	const Common::String pakName = readPakL(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const Common::String identifier = readString(script, "identifier");
	if (sceneItemIndex < 0)
		return -1;
	return _vm->addItemZone(sceneItemIndex, mouseCursor, pakName, pakSlot, identifier);
}

int16 ScriptOpcodes::op_startDialog(Script *script) {
	const int16 dialogIndex = readExpr(script, "dialogIndex");
	if (!_vm->isDialogIndexValid(dialogIndex)) {
		warning("ScriptOpcodes::op_startDialog() No dialog %d", dialogIndex);
		return 0;
	}
	if (_vm->requestDialogStart(dialogIndex))
		script->status = kScriptWaitDialog;
	return 0;
}

int16 ScriptOpcodes::op_registerInventoryItem(Script *script) {
	const Common::String pakName = readPakS(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const int16 id = readExpr(script, "id");
	return _vm->registerInventoryItem(pakName, pakSlot, id);
}

int16 ScriptOpcodes::op_addInventoryItemCombination(Script *script) {
	const int16 item1 = readExpr(script, "inventoryItem1");
	const int16 item2 = readExpr(script, "inventoryItem2");
	const int16 scriptIndex = readExpr(script, "scriptIndex");
	return _vm->addInventoryItemCombination(item1, item2, scriptIndex);
}

int16 ScriptOpcodes::op_loadDialog(Script *script) {
	Common::String pakName = readPakL(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	return _vm->loadDialog(pakName, pakSlot);
}

int16 ScriptOpcodes::op_addItemToInventory(Script *script) {
	const int16 itemIndex = readExpr(script, "itemIndex");
	_vm->addItemToInventory(itemIndex);
	return itemIndex;
}

int16 ScriptOpcodes::op_enableDialogKeyword(Script *script) {
	const int16 dialogIndex = readExpr(script, "dialogIndex");
	const int16 keywordIndex = readExpr(script, "keywordIndex");
	_vm->enableDialogKeyword(dialogIndex, keywordIndex);
	return keywordIndex;
}

int16 ScriptOpcodes::op_disableDialogKeyword(Script *script) {
	const int16 dialogIndex = readExpr(script, "dialogIndex");
	const int16 keywordIndex = readExpr(script, "keywordIndex");
	_vm->disableDialogKeyword(dialogIndex, keywordIndex);
	return keywordIndex;
}

int16 ScriptOpcodes::op_unloadDialog(Script *script) {
	const int16 dialogIndex = readExpr(script, "dialogIndex");
	_vm->unloadDialog(dialogIndex);
	return dialogIndex;
}

int16 ScriptOpcodes::op_getActorX(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	script->actorIndex = actorIndex;
	int16 x, y;
	_vm->getActorSpritePosition(actorIndex, x, y);
	return x;
}

int16 ScriptOpcodes::op_getActorY(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	script->actorIndex = actorIndex;
	int16 x, y;
	_vm->getActorSpritePosition(actorIndex, x, y);
	return y;
}

int16 ScriptOpcodes::op_setActorX(Script *script) {
	return readOperands(script, "");
}

int16 ScriptOpcodes::op_setActorY(Script *script) {
	return readOperands(script, "");
}

int16 ScriptOpcodes::op_addActorAtPos(Script *script) {
	const Common::String pakName = readPakS(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const int16 frameListIndex = readExpr(script, "frameListIndex");
	const int16 x = readExpr(script, "x");
	const int16 y = readExpr(script, "y");
	script->actorIndex = _vm->addActor(pakName, pakSlot, frameListIndex, -1, x, y);
	if (_vm->_currScriptIndex > 0)
		_vm->buildActorSpriteDrawQueue();
	return script->actorIndex;
}

int16 ScriptOpcodes::op_actorEntersScene(Script *script) {
	const int16 prevModuleIndex = readExpr(script, "prevModuleIndex");
	const int16 prevSceneIndex = readExpr(script, "prevSceneIndex");
	const int16 nodeIndex = readExpr(script, "nodeIndex");
	const Common::String pakName = readPakS(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const int16 frameListIndex = readExpr(script, "frameListIndex");
	const int16 scriptIndex = readExpr(script, "scriptIndex");
	_vm->actorEntersScene(prevModuleIndex, prevSceneIndex, nodeIndex, pakName, pakSlot, frameListIndex, scriptIndex);
	return 0;
}

int16 ScriptOpcodes::op_addExitZoneAction(Script *script) {
	const int16 zoneIndex = readExpr(script, "zoneIndex");
	const int16 nodeIndex = readExpr(script, "nodeIndex");
	const int16 scriptIndex = readExpr(script, "scriptIndex");
	const int16 moduleIndex = readExpr(script, "moduleIndex");
	const int16 sceneIndex = readExpr(script, "sceneIndex");
	_vm->addZoneAction(zoneIndex, 3, nodeIndex, scriptIndex, 0, moduleIndex, sceneIndex, -1);
	return 0;
}

int16 ScriptOpcodes::op_addZoneAction90(Script *script) {
	const int16 zoneIndex = readExpr(script, "zoneIndex");
	const int16 itemIndex = readExpr(script, "itemIndex");
	const int16 nodeIndex = readExpr(script, "nodeIndex");
	const int16 scriptIndex = readExpr(script, "scriptIndex");
	if (zoneIndex < 0)
		return -1;
	return _vm->addZoneAction(zoneIndex, 9, nodeIndex, scriptIndex, 0, -1, -1, itemIndex);
}

int16 ScriptOpcodes::op_removeItemFromInventory(Script *script) {
	const int16 itemIndex = readExpr(script, "itemIndex");
	_vm->removeItemFromInventory(itemIndex);
	return itemIndex;
}

int16 ScriptOpcodes::op_removeActor(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	_vm->clearActor(actorIndex);
	script->actorIndex = -1;
	return actorIndex;
}

int16 ScriptOpcodes::op_clearZoneAction(Script *script) {
	const int16 zoneActionIndex = readExpr(script, "zoneActionIndex");
	_vm->clearZoneAction(zoneActionIndex);
	return zoneActionIndex;
}

int16 ScriptOpcodes::op_path207E6(Script *script) {
	const int16 type = readExpr(script, "type");
	const int16 index = readExpr(script, "index");
	const int16 enabled = readExpr(script, "enabled");
	_vm->_pathSystem->setPathEdgeOrPolygonEnabled(type, index, enabled != 0);
	return 0;
}

int16 ScriptOpcodes::op_actorPutAtPos(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const int16 x = readExpr(script, "x");
	const int16 y = readExpr(script, "y");
	script->actorIndex = actorIndex;
	_vm->actorPutAtPos(actorIndex, x, y);
	return -1;
}

int16 ScriptOpcodes::op_actorPutAtPathNode(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const int16 nodeIndex = readExpr(script, "nodeIndex");
	script->actorIndex = actorIndex;
	_vm->actorPutAtPathNode(actorIndex, nodeIndex);
	return -1;
}

int16 ScriptOpcodes::op_addZone(Script *script) {
	const int16 x1 = readExpr(script, "x1");
	const int16 y1 = readExpr(script, "y1");
	const int16 x2 = readExpr(script, "x2");
	const int16 y2 = readExpr(script, "y2");
	return _vm->addZone(x1, y1, x2, y2, -1, nullptr, -1, nullptr);
}

int16 ScriptOpcodes::op_removeZone(Script *script) {
	const int16 zoneIndex = readExpr(script, "zoneIndex");
	_vm->removeZone(zoneIndex);
	return zoneIndex;
}

int16 ScriptOpcodes::op_actorAssignPathWalker(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	_vm->actorAssignPathWalker(actorIndex);
	script->actorIndex = actorIndex;
	return actorIndex;
}

int16 ScriptOpcodes::op_playActorAnimation(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const Common::String pakName = readPakS(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const int16 frameListIndex = readExpr(script, "frameListIndex");
	const int16 nodeIndex = readExpr(script, "nodeIndex");
	_vm->setActorAnimation(actorIndex, pakName, pakSlot, frameListIndex, nodeIndex);
	script->status = kScriptWaitActor;
	script->actorIndex = script->waitActorIndex = actorIndex;
	return nodeIndex;
}

int16 ScriptOpcodes::op_setActorSpriteFrameListIndexIfIdle(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const int16 frameListIndex = readExpr(script, "frameListIndex");
	_vm->setActorSpriteFrameListIndexIfIdle(actorIndex, frameListIndex);
	script->actorIndex = actorIndex;
	return 0;
}

int16 ScriptOpcodes::op_actorAnimation20CC7(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	if (_vm->getActorBusy(actorIndex) != 0) {
		_vm->getActor(actorIndex).animationMode = kActorPlayOnce;
		script->status = kScriptWaitActor;
		script->waitActorIndex = actorIndex;
	}
	script->actorIndex = -1;
	return 0;
}

int16 ScriptOpcodes::op_resetMessageValues(Script *) {
	_vm->resetDialogValues();
	return 0;
}

int16 ScriptOpcodes::op_togglePathSystem(Script *script) {
	_vm->_pathSystem->togglePathSystem(readExpr(script, "flag"));
	return 0;
}

int16 ScriptOpcodes::op_addActorFrameSound(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const int16 soundIndex = readExpr(script, "soundIndex");
	const int16 volume = readExpr(script, "volume");
	const int16 frameListIndex = readExpr(script, "frameListIndex");
	const int16 frameIndex = readExpr(script, "frameIndex");
	return _vm->addActorFrameSound(actorIndex, soundIndex, volume, frameListIndex, frameIndex);
}

int16 ScriptOpcodes::op_setZoneActionScript(Script *script) {
	const int16 zoneActionIndex = readExpr(script, "zoneActionIndex");
	const int16 scriptIndex = readExpr(script, "scriptIndex");
	if (zoneActionIndex >= 0)
		_vm->setZoneActionScript(zoneActionIndex, scriptIndex);
	return zoneActionIndex;
}

int16 ScriptOpcodes::op_interactActorMessage(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	Common::String pakName = readPakL(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const Common::String identifier = readString(script, "identifier");
	if (_vm->isScreenTextShowing())
		return 0;
	int16 slot;
	Common::String message;
	_vm->getInteractMessage(pakName, pakSlot, identifier, slot, message);
	script->screenTextIndex = _vm->addActorScreenText(actorIndex, slot, message);
	script->status = kScriptWaitScreenText;
	return 1;
}

// The script waits until the actor stands inside the zone (flag 0) or outside it (any other
// flag); the runner asks the zone at every step.
int16 ScriptOpcodes::op_setScriptZoneEnterLeaveFlag(Script *script) {
	const int16 flag = readExpr(script, "zoneEnterLeaveFlag");
	const int16 actorIndex = readExpr(script, "actorIndex");
	const int16 zoneIndex = readExpr(script, "zoneIndex");
	script->status = kScriptWaitZone;
	script->waitActorIndex = actorIndex;
	script->zoneIndex = zoneIndex;
	script->waitForZoneEnter = flag == 0 ? 1 : 0;
	return 0;
}

int16 ScriptOpcodes::op_removeActorFrameSound(Script *script) {
	_vm->removeActorFrameSound(readExpr(script, "frameSoundIndex"));
	return 0;
}

int16 ScriptOpcodes::op_setActorFrameSound(Script *script) {
	const int16 slot = readExpr(script, "frameSoundIndex");
	const int16 soundIndex = readExpr(script, "soundIndex");
	const int16 volume = readExpr(script, "volume");
	_vm->setActorFrameSound(slot, soundIndex, volume);
	return 0;
}

int16 ScriptOpcodes::op_playActorAnimationAtPos(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const Common::String pakName = readPakS(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const int16 frameListIndex = readExpr(script, "frameListIndex");
	const int16 x = readExpr(script, "x");
	const int16 y = readExpr(script, "y");
	_vm->setActorAnimationAtPos(actorIndex, pakName, pakSlot, frameListIndex, x, y);
	script->status = kScriptWaitActor;
	script->actorIndex = script->waitActorIndex = actorIndex;
	return frameListIndex;
}

int16 ScriptOpcodes::op_removeInventoryItemCombination(Script *script) {
	const int16 combinationIndex = readExpr(script, "combinationIndex");
	_vm->removeInventoryItemCombination(combinationIndex);
	return 0;
}

int16 ScriptOpcodes::op_addLooseScreenText(Script *script) {
	const int16 x = readExpr(script, "x");
	const int16 y = readExpr(script, "y");
	Common::String pakName = readPakL(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const Common::String identifier = readString(script, "identifier");
	if (_vm->isScreenTextShowing())
		return 0;
	const int16 slot = _vm->loadTextResource(pakName, pakSlot);
	script->status = kScriptWaitScreenText;
	script->screenTextIndex = _vm->addLooseScreenText(x, y, slot, identifier);
	return 1;
}

int16 ScriptOpcodes::op_actorWalkToPoint(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const int16 x = readExpr(script, "x");
	const int16 y = readExpr(script, "y");
	script->status = kScriptWaitActorWalk;
	script->actorIndex = script->waitActorIndex = actorIndex;
	_vm->actorWalkToPoint(actorIndex, x, y);
	return actorIndex;
}

int16 ScriptOpcodes::op_resetCurrInventoryItemCursor(Script *) {
	_vm->_inventoryItemCursor = -1;
	return 0;
}

int16 ScriptOpcodes::op_interactScreenMessage(Script *script) {
	const int16 x = readExpr(script, "x");
	const int16 y = readExpr(script, "y");
	Common::String pakName = readPakL(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const Common::String identifier = readString(script, "identifier");
	if (_vm->isScreenTextShowing())
		return 0;
	int16 slot;
	Common::String message;
	_vm->getInteractMessage(pakName, pakSlot, identifier, slot, message);
	script->screenTextIndex = _vm->addLooseScreenText(x, y, slot, message);
	script->status = kScriptWaitScreenText;
	return 1;
}

int16 ScriptOpcodes::op_addScreenText2(Script *script) {
	const int16 lipSyncX = readExpr(script, "lipSyncX");
	const int16 lipSyncY = readExpr(script, "lipSyncY");
	const Common::String animPakName = readPakS(script, "animPakName");
	const int16 animPakSlot = readExpr(script, "animPakSlot");
	const int16 textX = readExpr(script, "textX");
	const int16 textY = readExpr(script, "textY");
	Common::String textPakName = readPakL(script, "textPakName");
	const int16 textPakSlot = readExpr(script, "textPakSlot");
	const Common::String identifier = readString(script, "identifier");
	// A spoken line with a face: added even while another text shows.
	const int16 slot = _vm->loadTextResource(textPakName, textPakSlot);
	script->status = kScriptWaitScreenText;
	script->screenTextIndex = _vm->addLooseScreenText(textX, textY, slot, identifier);
	_vm->startLipSync(animPakName, animPakSlot, _vm->_currScriptIndex, script->actorIndex, lipSyncX, lipSyncY);
	return script->screenTextIndex;
}

int16 ScriptOpcodes::op_actorText21704(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	Common::String textPakName = readPakL(script, "textPakName");
	const int16 textPakSlot = readExpr(script, "textPakSlot");
	const Common::String identifier = readString(script, "identifier");
	const Common::String animPakName = readPakS(script, "animPakName");
	const int16 animPakSlot = readExpr(script, "animPakSlot");
	const int16 first = readExpr(script, "firstFrameListIndex");
	const int16 last = readExpr(script, "lastFrameListIndex");
	const int16 minTicks = readExpr(script, "minTicks");
	const int16 maxTicks = readExpr(script, "maxTicks");
	if (!_vm->isActorUsed(actorIndex))
		return 0;
	Actor &actor = _vm->getActor(actorIndex);
	actor.firstFrameListIndex = first;
	actor.lastFrameListIndex = last;
	actor.minTicks = minTicks;
	actor.maxTicks = maxTicks;
	if (_vm->isScreenTextShowing())
		return 0;
	const int16 slot = _vm->loadTextResource(textPakName, textPakSlot);
	script->screenTextIndex = _vm->addActorScreenText(actorIndex, slot, identifier);
	// A talking animation still running ends with its saved animation first.
	_vm->restoreActorAnimation(actorIndex);
	_vm->backupActorAnimation(actorIndex);
	_vm->setActorAnimation(actorIndex, animPakName, animPakSlot, first, -1);
	_vm->setActorRandomFrameListIndex(actor, actorIndex);
	script->status = kScriptWaitScreenTextAnim;
	script->actorIndex = script->waitActorIndex = actorIndex;
	return 1;
}

int16 ScriptOpcodes::op_actorAnimation218A1(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const Common::String pakName = readPakS(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const int16 first = readExpr(script, "firstFrameListIndex");
	const int16 last = readExpr(script, "lastFrameListIndex");
	const int16 minTicks = readExpr(script, "minTicks");
	const int16 maxTicks = readExpr(script, "maxTicks");
	_vm->actorAnimation218A1(actorIndex, pakName, pakSlot, first, last, minTicks, maxTicks);
	script->actorIndex = actorIndex;
	return 0;
}

int16 ScriptOpcodes::op_setActorFontColors(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const int16 inkColor = readExpr(script, "inkColor");
	const int16 outlineColor = readExpr(script, "outlineColor");
	if (actorIndex >= 0 && actorIndex < _vm->_actors.count()) {
		Actor &actor = _vm->_actors[actorIndex];
		actor.inkColor = inkColor;
		actor.outlineColor = outlineColor;
	}
	return 0;
}

int16 ScriptOpcodes::op_setTextDisplayColor(Script *script) {
	const int16 textDisplayNum = readExpr(script, "textDisplayNum");
	const int16 outlineColor = readExpr(script, "outlineColor");
	const int16 inkColor = readExpr(script, "inkColor");
	_vm->setTextDisplayColor(textDisplayNum, outlineColor, inkColor);
	return 0;
}

int16 ScriptOpcodes::op_loadInventoryItemsAnimation(Script *script) {
	const Common::String pakName = readPakS(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	const int16 slotBaseIndex = readExpr(script, "slotBaseIndex");
	_vm->loadInventoryItemsAnimation(pakName, pakSlot, slotBaseIndex);
	return 0;
}

int16 ScriptOpcodes::op_actor21C78(Script *) {
	_vm->actor21C78();
	return 0;
}

int16 ScriptOpcodes::op_actor21C89(Script *) {
	_vm->actor21C89();
	return 0;
}

int16 ScriptOpcodes::op_waitForActorAnimation(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	script->status = kScriptWaitActor;
	script->actorIndex = script->waitActorIndex = actorIndex;
	return 0;
}

int16 ScriptOpcodes::op_addActorAltAnimation(Script *script) {
	const Common::String pakName = readPakS(script, "pakName");
	const int16 pakSlot = readExpr(script, "pakSlot");
	script->actorIndex = _vm->addActorAltAnimation(pakName, pakSlot);
	return script->actorIndex;
}

int16 ScriptOpcodes::op_unloadActorAltAnimation(Script *script) {
	const int16 slot = readExpr(script, "altActorAnimationIndex");
	_vm->unloadActorAltAnimation(slot);
	script->actorIndex = -1;
	return slot;
}

int16 ScriptOpcodes::op_setActorAltAnimationAtNode(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const int16 altAnimationIndex = readExpr(script, "altAnimationIndex");
	const int16 frameListIndex = readExpr(script, "frameListIndex");
	const int16 nodeIndex = readExpr(script, "nodeIndex");
	_vm->setActorAltAnimationAtNode(actorIndex, altAnimationIndex, frameListIndex, nodeIndex);
	script->waitActorIndex = script->actorIndex = actorIndex;
	script->altAnimationIndex = altAnimationIndex;
	script->status = kScriptWaitActorAltAnim;
	return 0;
}

int16 ScriptOpcodes::op_setActorAltAnimationAtPos(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const int16 altAnimationIndex = readExpr(script, "altAnimationIndex");
	const int16 frameListIndex = readExpr(script, "frameListIndex");
	const int16 x = readExpr(script, "x");
	const int16 y = readExpr(script, "y");
	_vm->setActorAltAnimationAtPos(actorIndex, altAnimationIndex, frameListIndex, x, y);
	script->waitActorIndex = script->actorIndex = actorIndex;
	script->altAnimationIndex = altAnimationIndex;
	script->status = kScriptWaitActorAltAnim;
	return 0;
}

int16 ScriptOpcodes::op_actor21E0D(Script *script) {
	const int16 actorIndex = readExpr(script, "actorIndex");
	const int16 frameListIndex = readExpr(script, "frameListIndex");
	const int16 frameIndex = readExpr(script, "frameIndex");
	const int16 scriptIndex = readExpr(script, "scriptIndex");
	if (scriptIndex < 0 || scriptIndex >= ScriptProgram::kScriptCount)
		error("%s: ScriptOpcodes::op_actor21E0D() No script %d", script->origin().c_str(), scriptIndex);
	_vm->playActorFrameListOnce(actorIndex, frameListIndex);
	script->status = kScriptWaitActor;
	script->actorIndex = script->waitActorIndex = actorIndex;
	_vm->startScript(_vm->_currScriptProgramIndex, scriptIndex);
	Script &started = _vm->getScript(_vm->_currScriptProgramIndex, scriptIndex);
	started.waitActorIndex = actorIndex;
	started.waitFrameIndex = frameIndex;
	started.status = kScriptWaitActorFrame;
	return actorIndex;
}

int16 ScriptOpcodes::op_addZoneAction91(Script *script) {
	return readOperands(script, "");
}

int16 ScriptOpcodes::op_setMainActorValid(Script *script) {
	const int16 value = readExpr(script, "value");
	_vm->_mainActorSet = value != 0;
	script->actorIndex = _vm->_mainActorIndex;
	return 0;
}
} // End of namespace Tormvale
