/*
 * Limits the numeric fields of each record kind to the ranges in the header and reports whether
 * they already fitted. Each overload passes its fields through a fresh RangeKeeper, which corrects
 * them in place and remembers whether it had to. A false result therefore means the record has
 * been changed, not that it was rejected.
 */
#include "quorvaine/script/record_ranges.h"

namespace Quorvaine {

namespace {

// Brings each value into [lo, hi]; remembers whether one was outside.
class RangeKeeper {
public:
	// Both edges are allowed. An x of 1500 becomes 1279 and one of -700 becomes -640, while 1279
	// stays as it is.
	void keep(int32 &v, int32 lo, int32 hi) {
		if (v < lo || v > hi) {
			v = v < lo ? lo : hi;
			_inRange = false;
		}
	}
	void x(int32 &v) { keep(v, kRecordMinX, kRecordMaxX); }
	void y(int32 &v) { keep(v, kRecordMinY, kRecordMaxY); }
	void depth(int32 &v) { keep(v, -kRecordMaxDepth, kRecordMaxDepth); }
	void stat(int32 &v) { keep(v, -kRecordMaxStat, kRecordMaxStat); }
	void facing(int32 &v) { keep(v, kRecordMinFacing, kRecordMaxFacing); }
	// The allowed values have gaps, so a wrong one falls back to 0 instead of the nearest: 3
	// becomes 0, not 2 or 4.
	void damageType(int32 &v) {
		if (v != 0 && v != 1 && v != 2 && v != 4) {
			v = 0;
			_inRange = false;
		}
	}
	bool inRange() const { return _inRange; }

private:
	// Goes from true to false only, so one bad field marks the whole record whatever follows.
	bool _inRange = true;
};

} // namespace

bool keepRecordInRange(EntranceRecord &r) {
	RangeKeeper k;
	k.x(r.x);
	k.y(r.y);
	k.depth(r.z);
	k.facing(r.facing);
	return k.inRange();
}

// Each edge is limited on its own; left and right, or top and bottom, are not compared.
bool keepRecordInRange(MapLocationRecord &r) {
	RangeKeeper k;
	k.x(r.left);
	k.y(r.top);
	k.x(r.right);
	k.y(r.bottom);
	k.x(r.labelX);
	k.y(r.labelY);
	return k.inRange();
}

bool keepRecordInRange(RoomRecord &r) {
	RangeKeeper k;
	k.depth(r.nearDepth);
	k.depth(r.farDepth);
	k.y(r.walkBandTopY);
	k.y(r.walkBandBottomY);
	k.depth(r.fullScaleDepth);
	k.stat(r.farScalePercent);
	return k.inRange();
}

bool keepRecordInRange(ObjectRecord &r) {
	RangeKeeper k;
	k.x(r.baseX);
	k.y(r.baseY);
	k.depth(r.baseZ);
	k.x(r.x);
	k.y(r.y);
	k.depth(r.z);
	k.x(r.right);
	k.y(r.bottom);
	k.depth(r.depthExtent);
	return k.inRange();
}

bool keepRecordInRange(AnimRecord &r) {
	RangeKeeper k;
	k.x(r.x);
	k.y(r.y);
	k.depth(r.z);
	k.stat(r.rate);
	// The stat range reaches below zero, so the default of -1 passes unchanged.
	k.stat(r.resumeFrame);
	return k.inRange();
}

bool keepRecordInRange(NpcRecord &r) {
	RangeKeeper k;
	k.x(r.x);
	k.y(r.y);
	k.depth(r.z);
	k.stat(r.frameDelay);
	k.stat(r.runtimeState);
	k.damageType(r.damageType);
	return k.inRange();
}

// hp and maxHp are limited separately and not against each other.
bool keepRecordInRange(MonsterRecord &r) {
	RangeKeeper k;
	k.x(r.x);
	k.y(r.y);
	k.depth(r.z);
	k.stat(r.engage);
	k.stat(r.maxHp);
	k.stat(r.hp);
	k.stat(r.damage);
	k.stat(r.runtimeState);
	k.x(r.screenBoundsMin);
	k.x(r.screenBoundsMax);
	k.stat(r.attackSoundFrame);
	k.stat(r.hitSoundFrame);
	k.facing(r.facing);
	k.damageType(r.damageType);
	return k.inRange();
}

bool keepRecordInRange(TimerRecord &r) {
	RangeKeeper k;
	k.stat(r.initial);
	k.stat(r.current);
	return k.inRange();
}

bool keepRecordInRange(RegionRecord &r) {
	RangeKeeper k;
	k.x(r.left);
	k.y(r.top);
	k.x(r.right);
	k.y(r.bottom);
	k.depth(r.zMin);
	k.depth(r.zMax);
	k.facing(r.facing);
	return k.inRange();
}

} // namespace Quorvaine
