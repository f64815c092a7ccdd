#include "selvarium/regions.h"

#include <math.h>

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "selvarium/vr.h"

namespace Selvarium {

namespace {

const float kTwoPi = (float)(2.0 * M_PI);

// Focal length in pixels with which version-2 flat region files were made.
const float kFlatFocal = 350.0f;
// No stored value lies beyond this: an angle is within a turn or two, a pixel within the 16-bit
// sides of a rectangle.
const float kLargestStoredValue = 32767.0f;
// A warp's hot spots are a few dozen, each scanned at every frame: a file that would give more
// regions than this is damaged (a file padded or swapped for another), and only the first are
// read.
const uint32 kMostRegions = 65536;

} // End of anonymous namespace

Common::Rect RectF::toRect() const {
	return Common::Rect((int16)truncToInt(left), (int16)truncToInt(top), (int16)truncToInt(right),
	                    (int16)truncToInt(bottom));
}

PointF RectF::transform(float x, float y, float z) {
	(void)z;
	return PointF(AngleX(x).angle(), AngleX(-y).angle());
}

Region::Region(float a, float b, float c, float d)
	: x1(MIN(a, b)), x2(MAX(a, b)), y1(MIN(c, d)), y2(MAX(c, d)) {
}

RectF Region::toRect() const {
	return RectF(MIN(x1, x2), MIN(y1, y2), MAX(x1, x2), MAX(y1, y2));
}

bool Region::contains3D(float x, float y) const {
	float l = x1, r = x2;
	if (x2 - x1 > (float)M_PI) {
		l = x2;
		r = x1 + kTwoPi;
	}
	float t = y1, b = y2;
	if (y2 - y1 > (float)M_PI) {
		t = y2;
		b = y1 + kTwoPi;
	}
	bool inX = (x >= l && x <= r) || (x + kTwoPi >= l && x + kTwoPi <= r) || (x - kTwoPi >= l && x - kTwoPi <= r);
	if (!inX)
		return false;
	if (y >= t && y <= b)
		return true;
	if (y + kTwoPi < t)
		return false;
	return y + kTwoPi <= b;
}

Common::String Region::toString() const {
	return Common::String::format("{ x: %g,%g, y:%g,%g }", x1, x2, y1, y2);
}

RegionSet::RegionSet(Common::SeekableReadStream &stream, bool is3D, int version) {
	if (version != 1 && version != 2)
		error("invalid version %d", version);

	int cx = 320, cy = 240;
	if (g_system) {
		cx = g_system->getWidth() / 2;
		cy = g_system->getHeight() / 2;
	}

	uint32 count = 0;
	if (version == 1) {
		count = stream.readUint32LE();
		// A file too short for its count is cut: the warp has no regions, and it is told (one whose
		// count is 0 is a warp without hot spots).
		if (stream.eos())
			Common::fileWarning(stream, "the file is too short to hold its count of regions: the place has none");
		// A count that the stream cannot hold is bounded by the records it can, and told.
		int64 room = (stream.size() - stream.pos()) / 16;
		if (room < 0)
			room = 0;
		if ((int64)count > room) {
			Common::fileWarning(stream, "%u regions are counted, %u are there", count, (uint32)room);
			count = (uint32)room;
		}
	}

	if (version == 2) {
		const int64 room = (stream.size() - stream.pos()) / 16;
		count = room > 0 ? (uint32)MIN<int64>(room, kMostRegions + 1) : 0;
	}
	if (count > kMostRegions) {
		Common::fileWarning(stream, "the file holds more than %u regions: it is damaged, and only the first %u are read",
		                    kMostRegions, kMostRegions);
		count = kMostRegions;
	}

	bool damagedTold = false;
	for (uint32 i = 0; i < count; i++) {
		byte rec[16];
		if (stream.read(rec, 16) != 16)
			break;
		float v[4];
		for (int k = 0; k < 4; k++) {
			uint32 bits = READ_LE_UINT32(rec + 4 * k);
			memcpy(&v[k], &bits, 4);
		}
		// A value that is no number, or beyond every angle and pixel, is no region of any warp: the
		// file is damaged (it is kept, each region going with its test), and told once.
		if (!damagedTold) {
			for (float x : v) {
				if (!(fabsf(x) <= kLargestStoredValue)) {
					Common::fileWarning(stream, "region %u holds %g, which is no angle nor pixel: the file is damaged", i, x);
					damagedTold = true;
					break;
				}
			}
		}
		float a = v[0], b = v[1], c = v[2], d = v[3];
		if (version == 2 && !is3D) {
			// A vertical angle of 0 or a NaN in the file gives no finite pixel: clamp it.
			auto pixel = [](int centre, float offset) {
				return (float)((int64)centre + truncToInt(offset));
			};
			float na = pixel(cx, tanf(a) * kFlatFocal);
			float nb = pixel(cx, tanf(b) * kFlatFocal);
			float nc = pixel(cy, (kFlatFocal / tanf(c)) / cosf(a));
			float nd = pixel(cy, (kFlatFocal / tanf(d)) / cosf(b));
			a = na;
			b = nb;
			c = nc;
			d = nd;
		}
		Region region(a, b, c, d);
		_regions.push_back(region);
		debug("region %s", region.toString().c_str());
	}
}

} // End of namespace Selvarium
