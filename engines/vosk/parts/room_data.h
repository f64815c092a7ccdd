/*
 * Declares the constant int32 tables that hold each game part's room data words. The tables named
 * for room data offsets all have the length kRoomDataOffsetsCount, so a named position such as
 * kDlgQuestionsOffset means the same word in each of them. A part that has its own floppy routine
 * in the room script table also has its own FLOPPY table here. resumedConversationWords() hands
 * out pointers into some of these tables, starting at the conversation words.
 */
#ifndef VOSK_PARTS_ROOM_DATA_H
#define VOSK_PARTS_ROOM_DATA_H

// The room data offsets of the game parts: where each room's action data keeps its walk routing
// and its action tables, and where its dialogue data lies.

#include "vosk/vosk.h"

namespace Vosk {

// A const at namespace scope is private to its source file unless it is declared extern. The file
// that defines a table must therefore see this declaration or repeat the extern, or the link
// fails.
extern const int32 PART_04_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_05_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_06_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];

// Game parts 0 to 2 and 7 to 9.
extern const int32 PART_00_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_01_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_02_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_07_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_08_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_09_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];

// Game parts 10 to 16.
extern const int32 PART_10_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_11_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_12_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_13_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_14_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_15_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
// Same length and same positions as the table above it, so code can switch editions by switching
// the pointer and keep its indexes.
extern const int32 PART_15_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_16_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];

// Game parts 17 to 26.
extern const int32 PART_17_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_18_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_19_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
// Part 20 has a floppy table only, matching its row in the room script table, where the ordinary
// routine is null.
extern const int32 PART_20_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_21_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_21_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_22_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_23_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_23_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_24_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_24_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_25_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_25_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_26_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_26_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];

// Game parts 27 to 32.
extern const int32 PART_27_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_27_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_28_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_28_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_30_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_30_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_31_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_31_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_32_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];

// Game parts 33 to 68.
extern const int32 PART_33_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_34_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
// Not a full room table: element 0 here corresponds to position kDlgQuestionsOffset of the others.
// Part 34 has two conversations, and this one is resumed under id 1.
extern const int32 PART_34_LADY_DIALOGUE_WORDS[kConversationWordsCount];
// The second conversation of part 34, resumed under id 2.
extern const int32 PART_34_MIRELA_DIALOGUE_WORDS[kConversationWordsCount];
extern const int32 PART_35_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_36_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_37_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_50_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];
extern const int32 PART_68_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount];

} // End of namespace Vosk

#endif
