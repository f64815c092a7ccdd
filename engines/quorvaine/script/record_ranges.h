#ifndef QUORVAINE_SCRIPT_RECORD_RANGES_H
#define QUORVAINE_SCRIPT_RECORD_RANGES_H

#include "quorvaine/script/records.h"

namespace Quorvaine {

// The ranges the numbers of the town's records are kept in, so that the room, combat and
// drawing arithmetic built on them stays far inside 32 bits: a screen position no further than
// one screen beyond the 640 x 480 screen's edges, a depth or depth extent, and a stat (hit
// points, damage, reach, a rate, a frame offset) within a million either way.
const int32 kRecordMinX = -640;
const int32 kRecordMaxX = 2 * 640 - 1;
const int32 kRecordMinY = -480;
const int32 kRecordMaxY = 2 * 480 - 1;
const int32 kRecordMaxDepth = 1000000;
const int32 kRecordMaxStat = 1000000;
const int32 kRecordMinFacing = -1;
const int32 kRecordMaxFacing = 3;

// Each brings the record's positions, depths, stats and facing into those ranges, each to its
// nearest edge, and its damage type to none, and is false when one of them was outside. A facing
// is one of the four ways (0 front, 1 left, 2 right, 3 back) or -1 for none, and a damage type 0
// (none), 1 (bludgeon), 2 (slash) or 4 (projectile): the only values the town's words for them
// read as. The town script's records go through them as they are read; a saved record that one of
// them would change is damage.
bool keepRecordInRange(EntranceRecord &r);
bool keepRecordInRange(MapLocationRecord &r);
bool keepRecordInRange(RoomRecord &r);
bool keepRecordInRange(ObjectRecord &r);
bool keepRecordInRange(AnimRecord &r);
bool keepRecordInRange(NpcRecord &r);
bool keepRecordInRange(MonsterRecord &r);
bool keepRecordInRange(TimerRecord &r);
bool keepRecordInRange(RegionRecord &r);

} // namespace Quorvaine

#endif
