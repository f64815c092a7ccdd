#ifndef LOMVAR_SAVE_H
#define LOMVAR_SAVE_H

// The saved game: the 256 state words, and what the screen shows beyond them.
//
//   offset 0     "QEXS" (read as a big-endian 32-bit number)
//   offset 4     version, 16 bits little-endian: 1
//   offset 6     size of the state in bytes, 16 bits little-endian: 1024
//   offset 8     the 256 state words, 32 bits little-endian each
//   offset 1032  the screen's block, when one of its fields is not 0: "QEXM" (big-endian), the
//                size of its fields in bytes (16 bits little-endian, 5 or more; bytes past the
//                fifth are passed over), then the fields of SavedScreen, one byte each, in its
//                order
//   then         the host's extended save header
//
// A file of exactly 1024 bytes without the magic is the 256 words alone. A save without the
// screen's block (as those made before it) loads with SavedScreen's defaults.

#include "common/str.h"
#include "common/stream.h"

namespace Lomvar {

enum : uint32 {
	kSaveMagic = 0x51455853,
	kSaveVersion = 1,
	kSaveStateBytes = 1024,
	kSaveStateWords = 256,
	kSaveHeaderBytes = 8,
	kSaveSlotCount = 9,
	kSaveScreenMagic = 0x5145584D,
	kSaveScreenBytes = 5
};

// What the screen of the saved moment shows that the words do not hold.
struct SavedScreen {
	// The computer's tab, 0 to 2.
	byte computerTab = 0;
	// The page of the computer card on the screen: 0 to the card's last; 0 off the card's screen.
	byte computerPage = 0;
	// The choice buttons a choice leaves on the scene screen while the movie it asked for plays:
	// their choice set (0: none, up to 105) and the button drawn pressed (1 to 9; 0 without a set).
	byte leftChoiceSet = 0;
	byte leftChoicePressed = 0;
	// The requests that wait behind the choices or the map for the dispatcher's next call: bit 0
	// the movie of word 1, bit 1 the still of word 12.
	byte waitingRequests = 0;
};

bool isValidSaveSlot(int slot);

// Where the state words start in the stream (8 with the header, 0 for a bare file); -1 when the
// stream is not a save of either form. Reads from the stream's start.
int32 locateSaveState(Common::SeekableReadStream &in);
// Whether the words are a state the game can be in: a control code of 0 to 6, a disc index of
// 0 to 4, a choice set of 0 to 105, at most 15 movies in the history, a still asked for that
// is one (52 to 59) or none (0), and on the card's screen (code 4) a card the computer has (word
// 9). The sequence to run next is the script's to judge
// (QEXEngine::isStartableScriptSequence).
bool isPossibleGameState(const uint32 *state);
// Whether the screen can be shown over those words: a tab of 0 to 2; a page other than the
// first only on the card's screen (control code 4) and within the card's pages (word 9); a
// choice set of 0 to 105 with a pressed button of 1 to 9, or neither, and a set only with a
// movie to play (word 1); waiting requests only over the choices or the map (control code 1 or
// 2), each with its word asking, and a waiting movie not under the buttons a choice left.
bool isPossibleSavedScreen(const uint32 *state, const SavedScreen &screen);
// The 256 words into state and the screen's block into screen (its defaults without one);
// false (both untouched) when the stream is not a whole save or what it holds is not possible.
bool readSaveState(Common::SeekableReadStream &in, uint32 *state, SavedScreen *screen = nullptr);
// The day index and clock of a save (its words 2 and 3); false when readSaveState would refuse it.
bool readSaveSlotSummary(Common::SeekableReadStream &in, uint32 &dayIndex, uint32 &minutes);
// The header, the words and the screen's block, without the host's extended header.
void writeSaveState(Common::WriteStream &out, const uint32 *state, const SavedScreen &screen = SavedScreen());

// "Prologue: November 10, 7:00 PM" for day index 0 at 1140 minutes.
Common::String formatSaveDescription(int32 dayIndex, int32 minutes);

} // End of namespace Lomvar

#endif
