/*
 * Holds the addresses of the game's tables in the console's memory and translates the scripts'
 * accesses to single memory words into calls on the engine's parts. initMapping() has to run
 * before an address is used, since the variables start at zero. MemAccessHandler keeps almost no
 * state of its own: readWord() and writeWord() pick the engine object by address, and the words
 * backed by the game state need setGameState() first. An address without a case ends in error().
 */
#include "veltrink/memmap.h"

#include "common/textconsole.h"

#include "veltrink/presentation.h"
#include "veltrink/records.h"
#include "veltrink/saveload.h"
#include "veltrink/veltrink.h"

namespace Veltrink {

namespace MemMapping {

// Zero until initMapping() fills them in. The header's using directive makes these names visible
// throughout the Veltrink namespace.
uint32 MEM_GFXDATA_00 = 0;
uint32 MEM_GFXDATA_01 = 0;
uint32 MEM_GFXDATA_02 = 0;
uint32 MEM_RAWDATA_00 = 0;
uint32 MEM_UIDATA_00 = 0;
uint32 MEM_VERBDATA_00 = 0;
uint32 MEM_VERBDATA_01 = 0;
uint32 MEM_VERBDATA_02 = 0;
uint32 MEM_VERBDATA_03 = 0;
uint32 MEM_UIDATA_01 = 0;
uint32 MEM_UIDATA_02 = 0;
uint32 MEM_UIDATA_03 = 0;
uint32 MEM_UIDATA_04 = 0;
uint32 MEM_VERBDATA_04 = 0;
uint32 MEM_VERBDATA_05 = 0;
uint32 MEM_UIDATA_05 = 0;
uint32 MEM_PALDATA_00 = 0;
uint32 MEM_PALDATA_01 = 0;
uint32 MEM_PALDATA_02 = 0;
uint32 MEM_PALDATA_03 = 0;
uint32 MEM_PALDATA_04 = 0;
uint32 MEM_GFXDATA_04 = 0;
uint32 MEM_GFXDATA_05 = 0;
uint32 MEM_GFXDATA_06 = 0;
uint32 MEM_GFXDATA_07 = 0;
uint32 MEM_ACTIONSEQDATA_00 = 0;
uint32 MEM_ACTIONSEQDATA_01 = 0;
uint32 MEM_ACTIONSEQDATA_02 = 0;
uint32 MEM_ACTIONSEQDATA_03 = 0;
uint32 MEM_ACTIONSEQDATA_04 = 0;
uint32 MEM_ACTIONSEQDATA_05 = 0;
uint32 MEM_ACTIONSEQDATA_06 = 0;
uint32 MEM_ACTIONSEQDATA_07 = 0;
uint32 MEM_ACTIONSEQDATA_08 = 0;
uint32 MEM_ACTIONSEQDATA_09 = 0;
uint32 MEM_ACTIONSEQDATA_10 = 0;
uint32 MEM_ACTIONSEQDATA_11 = 0;
uint32 MEM_ACTIONSEQDATA_12 = 0;
uint32 MEM_ACTIONSEQDATA_13 = 0;
uint32 MEM_ACTIONSEQDATA_14 = 0;
uint32 MEM_ACTIONSEQDATA_15 = 0;
uint32 MEM_ACTIONSEQDATA_16 = 0;
uint32 MEM_ACTIONSEQDATA_17 = 0;
uint32 MEM_ACTIONSEQDATA_18 = 0;
uint32 MEM_ACTIONSEQDATA_19 = 0;
uint32 MEM_ACTIONSEQDATA_20 = 0;
uint32 MEM_ACTIONSEQDATA_21 = 0;
uint32 MEM_UIDATA_06 = 0;
uint32 MEM_PALDATA_05 = 0;
uint32 MEM_UIDATA_07 = 0;
uint32 MEM_UIDATA_08 = 0;
uint32 MEM_UIDATA_09 = 0;
uint32 MEM_UIDATA_10 = 0;
uint32 MEM_PALDATA_06 = 0;
uint32 MEM_RAWDATA_01 = 0;
uint32 MEM_RAWDATA_02 = 0;
uint32 MEM_RAWDATA_03 = 0;
uint32 MEM_PALDATA_07 = 0;
uint32 MEM_GFXDATA_10 = 0;
uint32 MEM_RAWDATA_04 = 0;
uint32 MEM_RAWDATA_05 = 0;
uint32 MEM_RAWDATA_06 = 0;
uint32 MEM_PALDATA_10 = 0;
uint32 MEM_PALDATA_11 = 0;
uint32 MEM_PALDATA_12 = 0;
uint32 MEM_TIMERDATA_00 = 0;
uint32 MEM_TIMERDATA_01 = 0;
uint32 MEM_PALDATA_20 = 0;
uint32 MEM_PALDATA_21 = 0;
uint32 MEM_PALDATA_22 = 0;
uint32 MEM_PALDATA_23 = 0;
uint32 MEM_PALDATA_30 = 0;
uint32 MEM_PALDATA_31 = 0;
uint32 MEM_TIMERDATA_02 = 0;
uint32 MEM_PALDATA_40 = 0;
uint32 MEM_PALDATA_41 = 0;
uint32 MEM_PALDATA_42 = 0;
uint32 MEM_MODULE_LOCATION = 0;
uint32 MEM_SCRIPT_LOCATION = 0;
uint32 MEM_SCRIPT_TEXT_LOCATION = 0;
uint32 MEM_SUBCODE_LOCATION = 0;

// Assigns each address outright, so it can be called again for another edition. Version affects a
// single table, and values other than 1 all give the same layout.
void initMapping(int version) {
	MEM_GFXDATA_00 = 0x0ECB6;
	MEM_GFXDATA_01 = 0x0ECC4;
	MEM_GFXDATA_02 = 0x0ED0E;
	MEM_RAWDATA_00 = 0x100D8;
	MEM_UIDATA_00 = 0x109E8;
	MEM_VERBDATA_00 = 0x10EFA;
	MEM_VERBDATA_01 = 0x10F10;
	MEM_VERBDATA_02 = 0x10F26;
	MEM_VERBDATA_03 = 0x11454;
	MEM_UIDATA_01 = 0x114DC;
	MEM_UIDATA_02 = 0x11512;
	MEM_UIDATA_03 = 0x115CA;
	MEM_UIDATA_04 = 0x11938;
	MEM_VERBDATA_04 = 0x11942;
	MEM_VERBDATA_05 = 0x11946;
	MEM_UIDATA_05 = 0x11D12;
	MEM_PALDATA_00 = 0x11E6A;
	MEM_PALDATA_01 = 0x11E74;
	MEM_PALDATA_02 = 0x11E7E;
	MEM_PALDATA_03 = 0x11E8C;
	MEM_PALDATA_04 = 0x11E92;
	// These four lie 14 bytes apart, and the action sequence data follows directly: 0x11F02 plus
	// 14 is 0x11F10.
	MEM_GFXDATA_04 = 0x11ED8;
	MEM_GFXDATA_05 = 0x11EE6;
	MEM_GFXDATA_06 = 0x11EF4;
	MEM_GFXDATA_07 = 0x11F02;
	// Entries 00 to 13 are spaced 16 bytes apart, from 0x11F10 to 0x11FE0. After that the spacing
	// varies, so later addresses can't be computed from the index.
	MEM_ACTIONSEQDATA_00 = 0x11F10;
	MEM_ACTIONSEQDATA_01 = 0x11F20;
	MEM_ACTIONSEQDATA_02 = 0x11F30;
	MEM_ACTIONSEQDATA_03 = 0x11F40;
	MEM_ACTIONSEQDATA_04 = 0x11F50;
	MEM_ACTIONSEQDATA_05 = 0x11F60;
	MEM_ACTIONSEQDATA_06 = 0x11F70;
	MEM_ACTIONSEQDATA_07 = 0x11F80;
	MEM_ACTIONSEQDATA_08 = 0x11F90;
	MEM_ACTIONSEQDATA_09 = 0x11FA0;
	MEM_ACTIONSEQDATA_10 = 0x11FB0;
	MEM_ACTIONSEQDATA_11 = 0x11FC0;
	MEM_ACTIONSEQDATA_12 = 0x11FD0;
	MEM_ACTIONSEQDATA_13 = 0x11FE0;
	MEM_ACTIONSEQDATA_14 = 0x11FE6;
	MEM_ACTIONSEQDATA_15 = 0x11FEC;
	MEM_ACTIONSEQDATA_16 = 0x11FFE;
	MEM_ACTIONSEQDATA_17 = 0x12010;
	MEM_ACTIONSEQDATA_18 = 0x12C9A;
	MEM_ACTIONSEQDATA_19 = 0x12CE2;
	MEM_ACTIONSEQDATA_20 = 0x12EA8;
	MEM_ACTIONSEQDATA_21 = 0x12EBC;
	MEM_UIDATA_06 = 0x13552;
	MEM_PALDATA_05 = 0x13622;
	MEM_UIDATA_07 = 0x1387C;
	MEM_UIDATA_08 = 0x13894;
	MEM_UIDATA_09 = 0x138AC;
	MEM_UIDATA_10 = 0x1391C;
	MEM_PALDATA_06 = 0x139D0;
	MEM_RAWDATA_01 = 0x13FEC;
	MEM_RAWDATA_02 = 0x144C6;
	MEM_RAWDATA_03 = 0x146CE;
	MEM_PALDATA_07 = 0x14B1C;
	MEM_GFXDATA_10 = 0x14B4E;
	// The glyphs end where the widths begin: 0x14EAC less 0x14B7C is 816 bytes, or 8 bytes for
	// each of the 102 characters.
	MEM_RAWDATA_04 = 0x14B7C;
	MEM_RAWDATA_05 = 0x14EAC;
	// The 50-Hz edition has the opcode properties 16 bytes further on.
	MEM_RAWDATA_06 = version == 1 ? 0x16CEC : 0x16CDC;
	// Addresses from here to MEM_PALDATA_42 lie above MEM_MODULE_LOCATION, inside the loaded data
	// module, so each is meaningful only while its own module is in place. This one is 0x8E6 bytes
	// into the title module.
	MEM_PALDATA_10 = 0x288E6;
	MEM_PALDATA_11 = 0x28944;
	MEM_PALDATA_12 = 0x290F2;
	MEM_TIMERDATA_00 = 0x290FE;
	MEM_TIMERDATA_01 = 0x2929A;
	MEM_PALDATA_20 = 0x292E2;
	MEM_PALDATA_21 = 0x292F0;
	MEM_PALDATA_22 = 0x292FE;
	MEM_PALDATA_23 = 0x2931A;
	// Runs against the numbering: table 30 lies 14 bytes after table 31.
	MEM_PALDATA_30 = 0x2943A;
	MEM_PALDATA_31 = 0x2942C;
	MEM_TIMERDATA_02 = 0x2A85C;
	MEM_PALDATA_40 = 0x2AA4A;
	MEM_PALDATA_41 = 0x2AA58;
	MEM_PALDATA_42 = 0x2AA66;
	// Subtracting a block's location from an address gives the offset within that block:
	// MEM_GFXDATA_00 is 0x0ECB6 - 0x0D400 = 0x18B6 bytes into the resident block. The script's
	// texts start 0x3800 bytes after the script.
	MEM_MODULE_LOCATION = 0x28000;
	MEM_SCRIPT_LOCATION = 0x1A800;
	MEM_SCRIPT_TEXT_LOCATION = 0x1E000;
	MEM_SUBCODE_LOCATION = 0x0D400;
}

} // End of namespace MemMapping

// ---------------------------------------------------------------------------------------------
// MemAccessHandler

namespace {

const uint16 kLightGunUsage = 0x7972;
// Save slots 1 to 4 follow this word, two bytes each.
const uint16 kSaveSlotBase = 0x79E0;
const uint16 kSaveMark = 0x79F0;
const uint16 kGfxVar12 = 0x79EE;
// The flash light's held buttons and the object under it.
const uint16 kFlashLightStatus = 0x96D6;
const uint16 kFlashLightObject = 0x96DC;
// The verb interface's input length, interpreter mode (which reads 0), speaker line and video phone.
const uint16 kInputStringLength = 0x9718;
const uint16 kInterpreterMode = 0x971A;
const uint16 kHeadLineYOffset = 0x971C;
const uint16 kVideoPhoneMode = 0x971E;
// Handled for writing only, as a switch for the sound's volume.
const uint16 kReducedVolume = 0xFFFF;

} // End of anonymous namespace

// The game state is null until setGameState() is called; before that, the light gun and save mark
// words must not be accessed.
MemAccessHandler::MemAccessHandler(VeltrinkEngine *vm, SaveLoadManager *saveLoad)
	: _vm(vm), _saveLoad(saveLoad), _state(nullptr) {
}

// Fetches the value from its owner at the moment of the read, so scripts see the current state and
// nothing is cached here.
uint16 MemAccessHandler::readWord(uint16 address) {
	switch (address) {
	case 0x7908: // the shooting sequence's result record
		return _vm->actionSequence()->getResult().shots;
	case 0x790A:
		return _vm->actionSequence()->getResult().enemiesHit;
	case 0x790C:
		return _vm->actionSequence()->getResult().innocentsHit;
	case 0x790E:
		return _vm->actionSequence()->getResult().misses;
	case 0x7910:
		return _vm->actionSequence()->getResult().livesLost;
	// The result words are not contiguous: 0x7912 and 0x7914 have no case and end in error().
	case 0x7916:
		return _vm->actionSequence()->getResult().allInnocentsHit;
	case 0x7918:
		return _vm->actionSequence()->getResult().weaponDrawn;
	case kFlashLightStatus:
		return _vm->ui()->getFlashLightStatus().status;
	case kFlashLightObject:
		return _vm->ui()->getFlashLightStatus().object;
	case kLightGunUsage:
		// Scripts see 0 or 1, whatever nonzero value the setting has.
		return _state->config.lightGunUsage != 0 ? 1 : 0;
	case kSaveSlotBase:
		return 0;
	case 0x79E2:
	case 0x79E4:
	case 0x79E6:
	case 0x79E8:
		// The slot number is the distance from the base in words: 0x79E6 gives 6 / 2 = slot 3.
		// Slot 0, the base itself, reads as unused without asking the save manager.
		return _saveLoad->isSaveSlotUsed((int16)((address - kSaveSlotBase) / 2)) ? 1 : 0;
	case kSaveMark:
		return _state->saveInfo.saveMark;
	case kInterpreterMode:
		return 0;
	default:
		break;
	}
	// error() does not return, which is why no value follows it.
	error("%s(): Unhandled address 0x%04X", "readWord", address);
}

// Accepts a different set of addresses from readWord(); only the interpreter mode and the save
// mark are in both, and the mode written is not what reads back.
void MemAccessHandler::writeWord(uint16 address, uint16 value) {
	switch (address) {
	case 0x78E2: // the next shooting sequence's difficulty
		_vm->actionSequence()->setDifficulty(value);
		return;
	case kInputStringLength:
		_vm->ui()->setInputStringLength(value);
		return;
	case kInterpreterMode:
		_vm->ui()->setInterpreterMode(value);
		return;
	case kHeadLineYOffset:
		_vm->ui()->setHeadLineYOffset((int16)value);
		// The cast keeps negative offsets: 0xFFF8 becomes -8.
		return;
	case kVideoPhoneMode:
		_vm->ui()->setVideoPhoneMode(value);
		return;
	case kGfxVar12:
		_vm->gfx()->setVar(12, (uint8)(value & 0xFF));
		return;
	case kSaveMark:
		// Only the low byte is kept, so writing 0x0102 reads back as 2.
		_state->saveInfo.saveMark = (uint8)(value & 0xFF);
		return;
	case kReducedVolume:
		_vm->sound()->reduceVolume2(value != 0);
		return;
	default:
		break;
	}
	error("%s(): Unhandled address 0x%04X", "writeWord", address);
}

} // End of namespace Veltrink
