#ifndef VELTRINK_MEMMAP_H
#define VELTRINK_MEMMAP_H

// The console's memory layout that the game data refers to: the places where the resident
// block, the current script and the current data module were loaded, and the addresses of the
// tables the native code reads there. Two editions differ in one table's place.

#include "common/types.h"

namespace Veltrink {

namespace MemMapping {

// Draw commands and animation data for the graphics engine.
extern uint32 MEM_GFXDATA_00, MEM_GFXDATA_01, MEM_GFXDATA_02;
extern uint32 MEM_RAWDATA_00;
extern uint32 MEM_UIDATA_00;
extern uint32 MEM_VERBDATA_00, MEM_VERBDATA_01, MEM_VERBDATA_02, MEM_VERBDATA_03;
extern uint32 MEM_UIDATA_01, MEM_UIDATA_02, MEM_UIDATA_03, MEM_UIDATA_04;
extern uint32 MEM_VERBDATA_04, MEM_VERBDATA_05;
extern uint32 MEM_UIDATA_05;
extern uint32 MEM_PALDATA_00, MEM_PALDATA_01, MEM_PALDATA_02, MEM_PALDATA_03, MEM_PALDATA_04;
extern uint32 MEM_GFXDATA_04, MEM_GFXDATA_05, MEM_GFXDATA_06, MEM_GFXDATA_07;
extern uint32 MEM_ACTIONSEQDATA_00, MEM_ACTIONSEQDATA_01, MEM_ACTIONSEQDATA_02, MEM_ACTIONSEQDATA_03,
	MEM_ACTIONSEQDATA_04, MEM_ACTIONSEQDATA_05, MEM_ACTIONSEQDATA_06, MEM_ACTIONSEQDATA_07, MEM_ACTIONSEQDATA_08,
	MEM_ACTIONSEQDATA_09, MEM_ACTIONSEQDATA_10, MEM_ACTIONSEQDATA_11, MEM_ACTIONSEQDATA_12;
extern uint32 MEM_ACTIONSEQDATA_13, MEM_ACTIONSEQDATA_14, MEM_ACTIONSEQDATA_15, MEM_ACTIONSEQDATA_16,
	MEM_ACTIONSEQDATA_17, MEM_ACTIONSEQDATA_18, MEM_ACTIONSEQDATA_19, MEM_ACTIONSEQDATA_20, MEM_ACTIONSEQDATA_21;
extern uint32 MEM_UIDATA_06;
extern uint32 MEM_PALDATA_05;
extern uint32 MEM_UIDATA_07, MEM_UIDATA_08, MEM_UIDATA_09, MEM_UIDATA_10;
extern uint32 MEM_PALDATA_06;
extern uint32 MEM_RAWDATA_01, MEM_RAWDATA_02, MEM_RAWDATA_03;
extern uint32 MEM_PALDATA_07;
extern uint32 MEM_GFXDATA_10;
// The text font: 816 bytes of glyphs and a table of 102 character widths.
extern uint32 MEM_RAWDATA_04, MEM_RAWDATA_05;
// The table the script engine builds its opcode table from.
extern uint32 MEM_RAWDATA_06;
// In the title module.
extern uint32 MEM_PALDATA_10, MEM_PALDATA_11, MEM_PALDATA_12;
// CD timing tables of the ending and the two intro modules, and their palette events.
extern uint32 MEM_TIMERDATA_00, MEM_TIMERDATA_01;
extern uint32 MEM_PALDATA_20, MEM_PALDATA_21, MEM_PALDATA_22, MEM_PALDATA_23;
extern uint32 MEM_PALDATA_30, MEM_PALDATA_31;
extern uint32 MEM_TIMERDATA_02;
extern uint32 MEM_PALDATA_40, MEM_PALDATA_41, MEM_PALDATA_42;

// Where the blocks were loaded.
extern uint32 MEM_MODULE_LOCATION;      // the current data module
extern uint32 MEM_SCRIPT_LOCATION;      // the current script file
extern uint32 MEM_SCRIPT_TEXT_LOCATION; // the current script's texts
extern uint32 MEM_SUBCODE_LOCATION;     // the resident block "SUBCODE.BIN"

// Sets every address; version 1 is the edition that counts 50 frames a second.
void initMapping(int version);

} // End of namespace MemMapping

using namespace MemMapping;

class VeltrinkEngine;
class SaveLoadManager;
struct GameState;

// The single words of the console's memory that the scripts read and write: each stands for a
// value of the game core.
class MemAccessHandler {
public:
	MemAccessHandler(VeltrinkEngine *vm, SaveLoadManager *saveLoad);

	// The frame loop's current game state, set at the start of every run of the game.
	void setGameState(GameState *state) { _state = state; }
	uint16 readWord(uint16 address);
	void writeWord(uint16 address, uint16 value);

private:
	VeltrinkEngine *_vm;
	SaveLoadManager *_saveLoad;
	GameState *_state;
};

} // End of namespace Veltrink

#endif
