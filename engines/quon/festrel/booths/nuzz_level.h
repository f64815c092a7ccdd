#ifndef QUON_FESTREL_BOOTHS_NUZZ_LEVEL_H
#define QUON_FESTREL_BOOTHS_NUZZ_LEVEL_H

// The basket game's level record and the names both of its editions share.

#include "quon/festrel/festrel.h"

namespace Festrel {
namespace Nuzz {

const int16 kNuzzsBooth = 6;

// Offsets of the level record (16-bit words).
enum {
	kLevelBaskets = 0,
	kLevelClosedPic = 2,
	kLevelOpenPic = 4,
	kLevelWaitPic = 6,
	kLevelLidPic = 8,
	kLevelWaitX = 10,
	kLevelWaitY = 12,
	kLevelLidX = 14,
	kLevelLidY = 16,
	kLevelBasketX = 18,
	kLevelBasketY = 66,
	kLevelColors = 114,
	kLevelHelpSpot = 116,
	kLevelHelpNormal = 124,
	kLevelHelpLit = 128,
	kLevelBlinkPeriod = 132,
	kLevelLeaveSpot = 134,
	kLevelLeaveNormal = 142,
	kLevelLeaveLit = 146,
	kLevelTime = 150,
	kLevelSoundOpened = 152,
	kLevelSoundFirstClosed = 154,
	kLevelSoundSecondClosed = 156,
	kLevelSoundMatched = 158,
	kLevelRecordBytes = 160
};

inline FestrelEngine *engine() {
	return static_cast<FestrelEngine *>(Quon::g_engine);
}

} // End of namespace Nuzz
} // End of namespace Festrel

#endif
