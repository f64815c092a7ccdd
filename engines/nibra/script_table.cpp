// The opcode table of the script machine: one handler for each of the opcodes 0x00 to 0x7F;
// opcodes without an instruction stop the engine.

#include "nibra/nibra.h"

namespace Nibra {

#define OP(name) &NibraEngine::name
#define UNK &NibraEngine::opUnknown

const NibraEngine::OpcodeHandler NibraEngine::kOpcodes[128] = {
	// 0x00
	OP(opRootOff), OP(opSetPosition), OP(opSetPosition), OP(opSetSelector), OP(opWaitKeySet), OP(opJumpIf),
	OP(opKeyBitPut), OP(opDelete),
	// 0x08
	OP(opSpawn), OP(opBackground), OP(opShowHideStartStop), OP(opShowHideStartStop), OP(opShowHideStartStop),
	OP(opShowHideStartStop), OP(opPositionTest), OP(opPositionTest),
	// 0x10
	OP(opPositionTest), OP(opPositionTest), OP(opFrameKey), OP(opRandomBranch), OP(opReorder), OP(opPreloadList), OP(opPreloadList),
	OP(opQueueSound),
	// 0x18
	OP(opRestart), OP(opCallIf), OP(opReturn), OP(opPlayQueuedSounds), OP(opRemoveTimedKey), OP(opSongChannel), OP(opTrigger), OP(opSaveEnvironment),
	// 0x20
	OP(opStartScene), OP(opPalette), OP(opMusicSwitch), OP(opVariableAdd), OP(opTimeScale), OP(opKeyBitClearRange), OP(opKeyBitIfAtLeast), UNK,
	// 0x28
	OP(opSkipWord), OP(opSkipWord), OP(opLimbList), OP(opJumpRelative), OP(opKeyBitCopy), OP(opSongSlots),
	OP(opKeyBitIfAtLeastVariable),
	OP(opVariableCopyOrMax),
	// 0x30
	OP(opAnimationFrame), OP(opReplaceCueKeys), OP(opSkipTwoValues), OP(opSkipBlock), OP(opConfiguration), OP(opMouseActor), OP(opMediaMode),
	UNK,
	// 0x38
	UNK, UNK, UNK, UNK, UNK, UNK, UNK, UNK,
	// 0x40
	UNK, UNK, UNK, UNK, UNK, UNK, OP(opSettings), OP(opPreloadRange),
	// 0x48
	OP(opJumpIfClear), OP(opJumpIfSet), UNK, UNK, UNK, UNK, UNK, UNK,
	// 0x50
	OP(opKeyBitCompareStrings), OP(opMove), OP(opMove), OP(opSetSelector), OP(opDataBlock), OP(opPaletteCopyEntry),
	UNK, UNK,
	// 0x58
	UNK, UNK, UNK, UNK, UNK, UNK, UNK, UNK,
	// 0x60
	UNK, UNK, UNK, UNK, UNK, UNK, UNK, UNK,
	// 0x68
	UNK, UNK, UNK, UNK, UNK, UNK, OP(opYield), OP(opTickKey),
	// 0x70
	OP(opMove), OP(opMove), OP(opWaitTicks), OP(opNothing), OP(opWaitKeyClear), OP(opKeyBitQuery), OP(opStringSet),
	OP(opStringSetIndexed),
	// 0x78
	UNK, UNK, UNK, UNK, UNK, UNK, UNK, OP(opNothing),
};

#undef OP
#undef UNK

} // End of namespace Nibra
