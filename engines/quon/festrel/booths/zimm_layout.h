#ifndef QUON_FESTREL_BOOTHS_ZIMM_LAYOUT_H
#define QUON_FESTREL_BOOTHS_ZIMM_LAYOUT_H

// The level record of the gift-shuffle game, shared by its two flavours.

namespace Festrel {

class FestrelEngine;

namespace ZimmLayout {

// The engine the game's plain-function callbacks run on.
FestrelEngine *zimmEngine();

// Byte offsets of the PC level record.
enum {
	kSlotCount = 0,
	kBackground = 2,
	kBackgroundWide = 4,
	kHighlight = 6,
	kHighlightX = 8,
	kHighlightY = 10,
	kColorCycle = 12,
	kSlotX = 14,
	kSlotY = 62,
	kShuffleIntervals = 110,
	kHotSpot0 = 132,
	kRanges0 = 140,
	kBlinkPeriod = 148,
	kHotSpot1 = 150,
	kRanges1 = 158,
	kSoundFirst = 168,
	kSoundPutBack = 170,
	kSoundSecond = 172,
	kSoundMatched = 174,
	kSoundNotMatched = 176,
	kLevelRecordSize = 178,
	// The CD-i record lacks the second background word.
	kCDiLevelRecordSize = 176,
	kConvertedTime = 166
};

// Colours saved per hot-spot range.
constexpr int kRangeColours = 5;

} // End of namespace ZimmLayout
} // End of namespace Festrel

#endif
