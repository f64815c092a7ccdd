#ifndef LOMVAR_SAVE_H
#define LOMVAR_SAVE_H

// The saved game: the 256 state words and nothing else.
//
//   offset 0     "QEXS" (read as a big-endian 32-bit number)
//   offset 4     version, 16 bits little-endian: 1
//   offset 6     size of the state in bytes, 16 bits little-endian: 1024
//   offset 8     the 256 state words, 32 bits little-endian each
//   offset 1032  the host's extended save header
//
// A file of exactly 1024 bytes without the magic is the 256 words alone.

#include "common/str.h"
#include "common/stream.h"

namespace Lomvar {

enum : uint32 {
	kSaveMagic = 0x51455853,
	kSaveVersion = 1,
	kSaveStateBytes = 1024,
	kSaveStateWords = 256,
	kSaveHeaderBytes = 8,
	kSaveSlotCount = 9
};

bool isValidSaveSlot(int slot);

// Where the state words start in the stream (8 with the header, 0 for a bare file); -1 when the
// stream is not a save of either form. Reads from the stream's start.
int32 locateSaveState(Common::SeekableReadStream &in);
// Whether the words are a state the game can be in: a control code of 0 to 6, a disc index of
// 0 to 4, a choice set of 0 to 105 and at most 15 movies in the history.
bool isPossibleGameState(const uint32 *state);
// The 256 words into state; false (state untouched) when the stream is not a whole save or its
// words are not a possible state.
bool readSaveState(Common::SeekableReadStream &in, uint32 *state);
// The day index and clock of a save (its words 2 and 3); false when readSaveState would refuse it.
bool readSaveSlotSummary(Common::SeekableReadStream &in, uint32 &dayIndex, uint32 &minutes);
// The header and the words, without the host's extended header.
void writeSaveState(Common::WriteStream &out, const uint32 *state);

// "Prologue: November 10, 7:00 PM" for day index 0 at 1140 minutes.
Common::String formatSaveDescription(int32 dayIndex, int32 minutes);

} // End of namespace Lomvar

#endif
