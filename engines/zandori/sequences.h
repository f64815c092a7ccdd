#ifndef ZANDORI_SEQUENCES_H
#define ZANDORI_SEQUENCES_H

// The tables the scripted sequences share with the spell book.

#include "common/types.h"

namespace Zandori {

// One row per god's room, rooms 51 to 54.
struct GodFight {
	int godSprite;
	int attackFrames;
	int winningSpell;
};

static const int kFirstGodRoom = 51;
static const int kLastGodRoom = 54;
extern const GodFight kGodFights[4];

// Replaces each pixel of the line from (x0, y0) to (x1, y1) over a 640x400 buffer by the
// table's entry for it; points outside the buffer are skipped.
void remapLine(byte *pixels, int x0, int y0, int x1, int y1, const byte *table);

inline bool isGodRoom(int room) { return room >= kFirstGodRoom && room <= kLastGodRoom; }

} // End of namespace Zandori

#endif
