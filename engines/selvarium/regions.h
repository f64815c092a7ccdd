#ifndef SELVARIUM_REGIONS_H
#define SELVARIUM_REGIONS_H

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/stream.h"

namespace Selvarium {

struct PointF : public Common::PointBase<float> {
	PointF() {}
	PointF(float x_, float y_) : Common::PointBase<float>(x_, y_) {}
};

struct RectF : public Common::RectBase<float> {
	RectF() {}
	RectF(float x1, float y1, float x2, float y2) : Common::RectBase<float>(x1, y1, x2, y2) {}

	// The integer rectangle, each edge truncated toward zero to 16 bits.
	Common::Rect toRect() const;
	// The view direction (horizontal angle x, vertical angle y) in region space: both brought
	// into [0, 2 pi), the vertical one negated. z (the zoom) is not used.
	static PointF transform(float x, float y, float z);
};

// One hot-spot rectangle, stored normalised (x1 <= x2, y1 <= y2). In a 360-degree warp x is
// the horizontal angle and y the angle from straight down; in a flat warp both are pixels.
struct Region {
	float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

	Region() {}
	Region(float a, float b, float c, float d);

	bool contains2D(float x, float y) const { return toRect().contains(x, y); }
	// Angle-space test that wraps by 2 pi on both axes; an interval wider than pi is taken
	// to span the other side of the circle.
	bool contains3D(float x, float y) const;
	bool contains3D(const PointF &p) const { return contains3D(p.x, p.y); }
	RectF toRect() const;
	Common::String toString() const;
};

// The hot spots of one warp, read from its region file.
class RegionSet {
public:
	// version 1: a u32 count, then count records; version 2: records up to the end of the
	// stream (a partial record at the end is dropped). At most 65,536 regions are read (a file
	// that would give more is damaged, and told). Each record is four little-endian
	// floats. Version 2 flat warps store angles that are turned into pixels here. Any other
	// version is fatal.
	RegionSet(Common::SeekableReadStream &stream, bool is3D, int version);

	uint size() const { return _regions.size(); }
	const Region &getRegion(uint index) const { return _regions[index]; }
	const Common::Array<Region> &getRegions() const { return _regions; }

private:
	Common::Array<Region> _regions;
};

} // End of namespace Selvarium

#endif
