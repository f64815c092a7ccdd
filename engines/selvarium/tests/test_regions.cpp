#include <gtest/gtest.h>

#include <limits>
#include <math.h>

#include "common/memstream.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/region_writer.h"
#include "fixtures/script_writer.h"
#include "selvarium/regions.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

RegionSet *readRegions(const Common::Array<byte> &file, bool is3D, int version) {
	Common::MemoryReadStream stream(file.data(), file.size());
	return new RegionSet(stream, is3D, version);
}

} // End of anonymous namespace

TEST(SelvariumRegions, FilesOfBothVersions) {
	Common::Array<RegionRecord> three;
	three.push_back(RegionRecord{ 2, 1, 5, 4 });
	three.push_back(RegionRecord{ 0.1f, 0.2f, 0.3f, 0.4f });
	three.push_back(RegionRecord{ 1, 1, 1, 1 });
	struct Case {
		const char *what;
		int version;
		Common::Array<byte> file;
		uint count;
	} cases[] = {
		{ "v1", 1, writeRegionFile(1, three), 3 },
		{ "v1 empty", 1, writeRegionFile(1, Common::Array<RegionRecord>()), 0 },
		{ "v2 48 bytes", 2, writeRegionFile(2, three), 3 },
		{ "v2 50 bytes", 2, writeRegionFile(2, three, 2), 3 },
		{ "v2 empty", 2, Common::Array<byte>(), 0 },
	};
	for (const Case &c : cases) {
		Common::ScopedPtr<RegionSet> set(readRegions(c.file, true, c.version));
		ASSERT_EQ(c.count, set->size()) << c.what;
		if (c.count) {
			// Stored normalised.
			const Region &r = set->getRegion(0);
			EXPECT_EQ(1.0f, r.x1) << c.what;
			EXPECT_EQ(2.0f, r.x2) << c.what;
			EXPECT_EQ(4.0f, r.y1) << c.what;
			EXPECT_EQ(5.0f, r.y2) << c.what;
		}
	}

	// A version-1 count larger than the file holds reads only the records that are there,
	// and is told.
	Common::Array<byte> lying = writeRegionFile(1, three);
	lying[0] = 200;
	WarningLog warnings;
	Common::ScopedPtr<RegionSet> set(readRegions(lying, true, 1));
	EXPECT_EQ(3u, set->size());
	EXPECT_TRUE(warnings.contains("200 regions are counted, 3 are there"));

	// A version-1 file cut inside its count has no regions and is told; one whose count is 0 is a
	// place without hot spots, and tells nothing.
	const struct {
		uint32 size;
		bool told;
	} cuts[] = { { 0, true }, { 3, true }, { 4, false } };
	for (const auto &c : cuts) {
		SCOPED_TRACE(c.size);
		Common::Array<byte> file = writeRegionFile(1, Common::Array<RegionRecord>());
		file.resize(c.size);
		WarningLog cutWarnings;
		Common::ScopedPtr<RegionSet> cut(readRegions(file, true, 1));
		EXPECT_EQ(0u, cut->size());
		EXPECT_EQ(c.told, cutWarnings.contains("too short to hold its count of regions"));
	}

	EXPECT_TRUE(Testing::expectFatalError([&] { Common::ScopedPtr<RegionSet>(readRegions(lying, true, 3)); }, "invalid version 3"));
}

// A region file whose values are no numbers or lie beyond every angle and pixel (a file of 0xFF
// bytes, one shifted by a byte) is damaged: its regions are kept, each going with its test, and
// it is told once. Angles and pixels of every kind load untold.
TEST(SelvariumRegions, ValuesThatAreNoAngleNorPixelAreTold) {
	const float inf = std::numeric_limits<float>::infinity();
	const struct {
		const char *what;
		int version;
		bool is3D;
		RegionRecord bad;
		bool told;
	} cases[] = {
		{ "v1, not a number", 1, false, { 10, 20, std::numeric_limits<float>::quiet_NaN(), 40 }, true },
		{ "v2 in 360 degrees, infinite", 2, true, { 0.5f, inf, 1, 2 }, true },
		{ "v2 flat, far beyond a turn", 2, false, { 0.1f, 0.2f, 1e30f, 1 }, true },
		{ "v1 flat, beyond 16-bit pixels", 1, false, { -40000, 20, 30, 40 }, true },
		{ "v1 flat, the screen's pixels", 1, false, { 0, 639, -479, 32767 }, false },
		{ "v2 in 360 degrees, angles", 2, true, { 6.2f, -0.3f, 0, 3.14f }, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Common::Array<RegionRecord> records;
		records.push_back(RegionRecord{ 1, 2, 1, 2 });
		records.push_back(c.bad);
		records.push_back(c.bad);
		WarningLog warnings;
		Common::ScopedPtr<RegionSet> set(readRegions(writeRegionFile(c.version, records), c.is3D, c.version));
		EXPECT_EQ(3u, set->size());
		EXPECT_EQ(c.told ? 1u : 0u, warnings.messages().size());
		if (c.told) {
			EXPECT_TRUE(warnings.contains("region 1 holds"));
		}
	}
}

// A region file padded or swapped for a large one (a sparse file of gigabytes) would give
// hundreds of millions of regions, each scanned at every frame: at most 65,536 are read and the
// rest told, in both versions; a file of exactly that many is read whole untold.
TEST(SelvariumRegions, AFileOfMoreRegionsThanAWarpCanHaveIsCut) {
	const struct {
		const char *what;
		int version;
		uint records;
		bool told;
	} cases[] = {
		{ "v1, 65,537 counted and there", 1, 65537, true },
		{ "v2, 65,537 records", 2, 65537, true },
		{ "v2, 65,536 records", 2, 65536, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Common::Array<RegionRecord> records(c.records, RegionRecord{ 1, 2, 1, 2 });
		WarningLog warnings;
		Common::ScopedPtr<RegionSet> set(readRegions(writeRegionFile(c.version, records), true, c.version));
		EXPECT_EQ(MIN(c.records, 65536u), set->size());
		EXPECT_EQ(c.told, warnings.contains("more than 65536 regions"));
	}
}

// Version-2 flat warps store angles, turned into pixels with a 350-pixel focal length about
// the screen centre (320, 240 without a host screen).
TEST(SelvariumRegions, FlatAnglesBecomePixels) {
	Common::Array<RegionRecord> rec;
	rec.push_back(RegionRecord{ 0.0f, 0.5f, (float)M_PI / 2, (float)M_PI / 4 });
	Common::ScopedPtr<RegionSet> flat(readRegions(writeRegionFile(2, rec), false, 2));
	ASSERT_EQ(1u, flat->size());
	const Region &r = flat->getRegion(0);
	EXPECT_EQ(320.0f, r.x1);
	EXPECT_EQ(511.0f, r.x2); // 320 + trunc(tan(0.5) * 350)
	EXPECT_EQ(240.0f, r.y1); // 350 / tan(pi/2) is about 0
	EXPECT_EQ(638.0f, r.y2); // 240 + trunc(350 / tan(pi/4) / cos(0.5))

	// Damaged angles: one that is not a number counts as 0, and a division by tan(0) that is
	// not a number either (its cosine is taken of the bad angle) too.
	Common::Array<RegionRecord> damaged;
	damaged.push_back(RegionRecord{ std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.0f, (float)M_PI / 4 });
	Common::ScopedPtr<RegionSet> bad(readRegions(writeRegionFile(2, damaged), false, 2));
	ASSERT_EQ(1u, bad->size());
	EXPECT_EQ(320.0f, bad->getRegion(0).x1);
	EXPECT_EQ(511.0f, bad->getRegion(0).x2);
	EXPECT_EQ(240.0f, bad->getRegion(0).y1);
	EXPECT_EQ(638.0f, bad->getRegion(0).y2);

	// The same record in a 360-degree warp or a version-1 file is kept as stored.
	Common::ScopedPtr<RegionSet> cube(readRegions(writeRegionFile(2, rec), true, 2));
	EXPECT_EQ(0.5f, cube->getRegion(0).x2);
	Common::ScopedPtr<RegionSet> v1(readRegions(writeRegionFile(1, rec), false, 1));
	EXPECT_EQ(0.5f, v1->getRegion(0).x2);
}

// Angles with no finite pixel (a vertical angle of 0 either side, NaN) are clamped into the
// 32-bit range before the screen centre is added, never undefined.
TEST(SelvariumRegions, FlatAnglesWithoutAFinitePixelAreClamped) {
	Common::Array<RegionRecord> rec;
	rec.push_back(RegionRecord{ 0.0f, 0.5f, 0.0f, NAN });
	rec.push_back(RegionRecord{ 0.0f, 0.5f, -0.0f, (float)M_PI / 2 });
	Common::ScopedPtr<RegionSet> flat(readRegions(writeRegionFile(2, rec), false, 2));
	ASSERT_EQ(2u, flat->size());
	const Region &up = flat->getRegion(0);
	EXPECT_EQ(320.0f, up.x1);
	EXPECT_EQ(511.0f, up.x2);
	EXPECT_EQ(240.0f, up.y1); // NaN becomes 0
	EXPECT_EQ((float)(240.0 + 2147483647.0), up.y2);
	const Region &down = flat->getRegion(1);
	EXPECT_EQ(320.0f, down.x1);
	EXPECT_EQ((float)(240.0 - 2147483648.0), down.y1);
	EXPECT_EQ(240.0f, down.y2);
}

TEST(SelvariumRegions, ContainsTests) {
	// Horizontal interval wider than pi: the region spans the seam at 0.
	Region seam(6.0f, 0.5f, 1.0f, 2.0f);
	struct Case {
		const Region *region;
		float x, y;
		bool inside;
	} cases[] = {
		{ &seam, 6.1f, 1.5f, true },
		{ &seam, 0.2f, 1.5f, true },
		{ &seam, 3.0f, 1.5f, false },
		{ &seam, 6.1f, 2.5f, false },
		{ &seam, 6.0f, 1.0f, true },  // bounds included
		{ &seam, 0.5f, 2.0f, true },
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.inside, c.region->contains3D(c.x, c.y)) << c.x << "," << c.y;

	// Vertical interval wider than pi wraps the same way.
	Region tall(1.0f, 2.0f, 0.5f, 6.0f);
	EXPECT_TRUE(tall.contains3D(1.5f, 0.2f));
	EXPECT_TRUE(tall.contains3D(1.5f, 6.2f));
	EXPECT_FALSE(tall.contains3D(1.5f, 3.0f));

	// Flat regions: left and top inclusive, right and bottom exclusive.
	Region flat(10, 20, 30, 40);
	EXPECT_TRUE(flat.contains2D(10, 30));
	EXPECT_FALSE(flat.contains2D(20, 30));
	EXPECT_FALSE(flat.contains2D(15, 40));
	EXPECT_EQ("{ x: 10,20, y:30,40 }", flat.toString());
	EXPECT_EQ(Common::Rect(10, 30, 20, 40), flat.toRect().toRect());
}

TEST(SelvariumRegions, ViewCentreInRegionSpace) {
	const float pi = (float)M_PI;
	struct Case {
		float ax, ay;
		float x, y;
	} cases[] = {
		{ 1.0f, -1.5f, 1.0f, 1.5f },
		{ 7.0f, -pi / 2, 7.0f - 2 * pi, pi / 2 },
		{ 0.0f, 0.5f, 0.0f, 2 * pi - 0.5f },
	};
	for (const Case &c : cases) {
		PointF p = RectF::transform(c.ax, c.ay, 1.0f);
		EXPECT_NEAR(c.x, p.x, 1e-5);
		EXPECT_NEAR(c.y, p.y, 1e-5);
	}
}
