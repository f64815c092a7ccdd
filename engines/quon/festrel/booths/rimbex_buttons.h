#ifndef QUON_FESTREL_BOOTHS_RIMBEX_BUTTONS_H
#define QUON_FESTREL_BOOTHS_RIMBEX_BUTTONS_H

// The quiz show's button records (74 bytes each, the first 18 in host order once loaded) and
// the rules both flavours share about them.

#include "common/endian.h"
#include "common/types.h"

namespace Festrel {
namespace RimbexButtons {

const int kKind = 0;
const int kLeft = 4;
const int kTop = 6;
const int kWidth = 8;
const int kHeight = 10;
const int kFlags = 12;
const int kFirst = 14;
const int kCount = 16;
const int kHighlight = 18;
const int kNormal = 46;
const int16 kColorLimit = 7;

enum { kKindExit = 0, kKindHelp = 1, kKindRepeat = 2, kKindAnswer = 3 };

const int16 kWinningScore = 6;
const byte kAnswered = 0x80;

inline int16 field(const byte *record, int offset) {
	return (int16)READ_UINT16(record + offset);
}

inline bool isAnswer(int16 kind) {
	return kind >= kKindAnswer && kind <= kKindAnswer + 2;
}

} // End of namespace RimbexButtons
} // End of namespace Festrel

#endif
