// The planar-disk scene chunk: its sections, the 64-colour background with line colours into
// one palette of at most 224 colours, the maps, the run-length hotspot map and the trailer.

#include <gtest/gtest.h>

#include "fixtures/amiga_writer.h"
#include "tovan/amiga_scene.h"

using namespace Tovan;
using namespace TovanFixtures;

namespace {

// 32 distinct colours with odd components, whose halves are distinct and none of them.
uint16 oddColour(uint i) {
	// Odd components matter because a component c becomes c * 17 and its half (c * 17) >> 1. The
	// halves here are 8, 25, 42 and 59, while the full values are 17, 51, 85 and 119, so no half
	// can equal a full colour. An even 2 would halve to 17, which is also the full value of 1. For
	// i = 17 the parts are 3, 1, 3, giving 0x313.
	const uint r = 1 + 2 * (i % 4), g = 1 + 2 * ((i / 4) % 4), b = 1 + 2 * (i / 16);
	return (uint16)(r << 8 | g << 4 | b);
}

// Input for a background section: one colour index per pixel, 16 base colours shared by the
// picture, and 16 colours for each of the 200 lines. Left at its defaults, each pixel is index 0
// and each colour is 0.
struct Background {
	AmigaBytes pixels = AmigaBytes(320 * 200, 0);
	uint16 base[16] = {};
	// Entry y * 16 + i is line y's colour for pixel index i + 1, since index 0 comes from the base
	// colours.
	Common::Array<uint16> lines = Common::Array<uint16>(200 * 16, 0);
	// T(y): 0 = base 0, 1..16 = the line's colours, 17..31 = base 1..15.
	void setAllLines(const uint16 colours[32]) {
		base[0] = colours[0];
		// Starts at 1 because base[0] is already index 0; base[1] to base[15] take colours 17 to
		// 31.
		for (uint i = 1; i < 16; i++)
			base[i] = colours[16 + i];
		for (uint y = 0; y < 200; y++)
			for (uint i = 0; i < 16; i++)
				lines[y * 16 + i] = colours[1 + i];
	}
	// The same section bytes can go in plain or packed, so a test can require one result from
	// both.
	AmigaBytes scene(bool packed) const {
		AmigaScene s;
		const AmigaBytes bg = mxmmBackground(pixels, base, lines);
		s.sections[0] = packed ? packPP20Literals(bg) : bg;
		return s.bytes();
	}
};

bool decode(const AmigaBytes &chunk, Common::Array<byte> &pixels, Graphics::Palette &palette, uint32 &used,
            Common::Array<byte> &remap) {
	return decodeAmigaMxmmSceneBackground(chunk.data(), chunk.size(), pixels, palette, used, remap);
}

TEST(TovanAmigaScene, DistinctColoursKeepTheirIndices) {
	Background b;
	uint16 colours[32];
	for (uint i = 0; i < 32; i++)
		colours[i] = oddColour(i);
	b.setAllLines(colours);
	// 5 and 64 share no factor, so each run of 64 pixels holds every index once and no entry goes
	// unchecked.
	for (uint i = 0; i < b.pixels.size(); i++)
		b.pixels[i] = (byte)((i * 5) % 64);
	for (bool packed : {false, true}) {
		Common::Array<byte> pixels, remap;
		Graphics::Palette palette;
		uint32 used = 0;
		ASSERT_TRUE(decode(b.scene(packed), pixels, palette, used, remap)) << packed;
		EXPECT_EQ(64u, used);
		EXPECT_EQ(b.pixels, AmigaBytes(pixels)) << "every pixel keeps its planar-disk index";
		// The step of 199 visits just the first and last lines; both have the same colours, so
		// both must map each index to itself.
		for (uint y = 0; y < 200; y += 199)
			for (uint i = 0; i < 64; i++)
				EXPECT_EQ(i, remap[y * 64 + i]) << "line " << y << " index " << i;
		byte r, g, bl;
		// Indices 32 to 63 are the halves of 0 to 31. Colour 1 is 0x311, so its red is 3 * 17 = 51
		// and the half is 25.
		palette.get(33, r, g, bl); // the half of colour 1
		EXPECT_EQ((3 * 17) >> 1, r);
	}
}

TEST(TovanAmigaScene, EqualColoursShareTheLowerEntry) {
	Background b;
	uint16 colours[32];
	for (uint i = 0; i < 32; i++)
		colours[i] = oddColour(i);
	colours[18] = colours[17]; // base colours 1 and 2
	b.setAllLines(colours);
	b.pixels[0] = 18;
	Common::Array<byte> pixels, remap;
	Graphics::Palette palette;
	uint32 used = 0;
	ASSERT_TRUE(decode(b.scene(false), pixels, palette, used, remap));
	EXPECT_EQ(17, pixels[0]);
	EXPECT_EQ(17, remap[18]);
	EXPECT_EQ(17, remap[5 * 64 + 18]);
}

TEST(TovanAmigaScene, LineColoursFillThePaletteUpTo224) {
	// Every line shows its own colour 1 (index 1): each new line needs a new entry until the
	// 224 are used; later lines keep their planar-disk index.
	Background b;
	for (uint y = 0; y < 200; y++)
		b.lines[y * 16] = (uint16)(0x100 + y);
	for (uint i = 0; i < b.pixels.size(); i++)
		b.pixels[i] = 1;
	Common::Array<byte> pixels, remap;
	Graphics::Palette palette;
	uint32 used = 0;
	ASSERT_TRUE(decode(b.scene(false), pixels, palette, used, remap));
	EXPECT_EQ(224u, used);
	EXPECT_EQ(1, pixels[0]) << "line 0's colours are entries 0..63";
	EXPECT_EQ(64, pixels[1 * 320]);
	EXPECT_EQ(223, pixels[160 * 320]);
	EXPECT_EQ(1, pixels[161 * 320]) << "no entry left";
	EXPECT_EQ(1, remap[199 * 64 + 1]);
	EXPECT_EQ(64, remap[1 * 64 + 1]);

	AmigaScene s;
	// Six bits for each of 64,000 pixels, 16 base words and 3,200 line words come to 54,432 bytes,
	// so this section is one short. The outputs still hold the previous result, so the checks
	// below also show that a failure clears them.
	s.sections[0] = AmigaBytes(54431, 0);
	const AmigaBytes cut = s.bytes();
	EXPECT_FALSE(decode(cut, pixels, palette, used, remap));
	EXPECT_TRUE(pixels.empty());
	EXPECT_EQ(0u, used);
}

TEST(TovanAmigaScene, MapsHotspotsAndOverlay) {
	AmigaScene s;
	s.sections[1] = AmigaBytes(63999, 4); // one byte short: no depth map
	s.sections[2] = packPP20Literals(AmigaBytes(64000, 7));
	Common::Array<AmigaBytes> rows(3);
	rows[0] = AmigaBytes(318, 5);      // 318 pixels, then a run of 3 cut at the row's end
	// A run is the marker 1, then the value, then the count. 318 + 3 would reach 321, so only two
	// of the three 7s are kept.
	rows[0].insert(rows[0].end(), {1, 7, 3});
	rows[1] = {1, 9, 255, 1, 9, 255};  // runs past the row are cut at 320
	rows[2] = {6, 1, 8};               // the section ends in the marker and one byte
	s.sections[3] = mxccMap(rows);
	// The tag is packed here, so it can be found only after the section is unpacked.
	s.sections[4] = packPP20Literals(AmigaBytes({'M', 'X', 'A', 'A', 0}));
	const AmigaBytes chunk = s.bytes();

	// The third map starts with three bytes in it, to show that a map absent from the chunk comes
	// back empty and not merely untouched.
	Common::Array<byte> walk, depth, third(3, 1);
	// One usable map is enough for success; the short depth map does not fail the call.
	ASSERT_TRUE(extractAmigaMxmmSceneMaps(chunk.data(), chunk.size(), walk, depth, third));
	EXPECT_EQ(AmigaBytes(64000, 7), AmigaBytes(walk));
	EXPECT_TRUE(depth.empty());
	EXPECT_TRUE(third.empty());

	Common::Array<byte> hotspots;
	ASSERT_TRUE(extractAmigaMxmmMxccHotspotMap(chunk.data(), chunk.size(), hotspots));
	EXPECT_EQ(5, hotspots[0]);
	EXPECT_EQ(5, hotspots[317]);
	EXPECT_EQ(7, hotspots[318]);
	EXPECT_EQ(7, hotspots[319]);
	EXPECT_EQ(9, hotspots[320]);
	EXPECT_EQ(9, hotspots[320 + 319]);
	EXPECT_EQ(6, hotspots[640]);
	// Row 2 writes its single 6, then meets a run without a count. The rest of the row stays 0.
	EXPECT_EQ(0, hotspots[641]) << "the row stops at the cut run";
	EXPECT_TRUE(amigaMxmmHasMxaaOverlay(chunk.data(), chunk.size()));

	AmigaScene plain;
	plain.sections[4] = AmigaBytes({'M', 'X', 'A', 'B'});
	const AmigaBytes other = plain.bytes();
	EXPECT_FALSE(amigaMxmmHasMxaaOverlay(other.data(), other.size()));
	EXPECT_FALSE(extractAmigaMxmmMxccHotspotMap(other.data(), other.size(), hotspots));
	// With none of the map sections filled the call reports failure, unlike the chunk above where
	// one map could be read.
	EXPECT_FALSE(extractAmigaMxmmSceneMaps(other.data(), other.size(), walk, depth, third));
}

TEST(TovanAmigaScene, ScriptAndStrings) {
	struct Case {
		const char *name;
		// Section 5 carries the script and section 6 the strings, each behind a 32-bit big-endian
		// length. An empty section 6 is accepted as no strings, but a script of length 0 is
		// refused.
		AmigaBytes section5, section6;
		bool ok;
		AmigaBytes script, strings;
	} cases[] = {
		{"plain", sizedSection({1, 2, 3}), sizedSection({'a', 'b'}), true, {1, 2, 3}, {'a', 'b'}},
		{"packed", packPP20Literals(sizedSection({4, 5})), AmigaBytes(), true, {4, 5}, {}},
		{"a length word of 0", packPP20Literals(sizedSection({})), AmigaBytes(), false, {}, {}},
		{"a length past the section", AmigaBytes({0, 0, 0, 9, 1}), AmigaBytes(), false, {}, {}},
		{"strings that do not read", sizedSection({1}), AmigaBytes({0, 0}), false, {}, {}},
	};
	for (const Case &c : cases) {
		AmigaScene s;
		s.sections[5] = c.section5;
		s.sections[6] = c.section6;
		const AmigaBytes chunk = s.bytes();
		Common::Array<byte> script, strings;
		EXPECT_EQ(c.ok, extractAmigaMxmmSceneScript(chunk.data(), chunk.size(), script, strings)) << c.name;
		// The two are read as a pair: when the strings fail, the script is expected empty too,
		// even though its own section was good.
		EXPECT_EQ(c.script, AmigaBytes(script)) << c.name;
		EXPECT_EQ(c.strings, AmigaBytes(strings)) << c.name;
	}
}

TEST(TovanAmigaScene, Trailer) {
	AmigaScene s;
	s.sections[5] = sizedSection({1});
	// The counts stored here exceed what the trailer has room for: 20 nodes and 17 hotspot colours
	// are read back as 16, and the 9 links of node 0 as 4.
	s.nodeCount = 20;
	s.nodes[0].x = -3;
	s.nodes[0].y = 150;
	s.nodes[0].links[1] = 2;
	s.nodes[0].linkCount = 9;
	// Node 15 is the last one kept, so its value shows that the reader steps over whole nodes
	// correctly up to the end.
	s.nodes[15].x = 77;
	s.hotspotCount = 17;
	s.hotspotColors[15] = 0x44;
	const uint16 params[5] = {120, 3, 80, 2, 5};
	for (uint i = 0; i < 5; i++)
		s.params[i] = params[i];
	const AmigaBytes chunk = s.bytes();

	uint16 count = 0;
	Common::Array<AmigaPathfindingNode> nodes;
	ASSERT_TRUE(extractAmigaMxmmScenePathfinding(chunk.data(), chunk.size(), count, nodes));
	EXPECT_EQ(16, count);
	ASSERT_EQ(16u, nodes.size());
	// A negative x must survive the 16-bit read with its sign.
	EXPECT_EQ(-3, nodes[0].x);
	EXPECT_EQ(150, nodes[0].y);
	EXPECT_EQ(2, nodes[0].links[1]);
	EXPECT_EQ(4, nodes[0].linkCount);
	EXPECT_EQ(77, nodes[15].x);
	Common::Array<uint16> colours;
	ASSERT_TRUE(extractAmigaMxmmSceneHotspotColors(chunk.data(), chunk.size(), count, colours));
	EXPECT_EQ(16, count);
	EXPECT_EQ(0x44, colours[15]);
	uint16 p[5];
	ASSERT_TRUE(extractAmigaMxmmSceneWalkParams(chunk.data(), chunk.size(), p[0], p[1], p[2], p[3], p[4]));
	for (uint i = 0; i < 5; i++)
		EXPECT_EQ(params[i], p[i]) << i;

	// One byte short of the trailer: nothing of it reads.
	const uint32 cut = chunk.size() - 1;
	EXPECT_FALSE(extractAmigaMxmmScenePathfinding(chunk.data(), cut, count, nodes));
	EXPECT_TRUE(nodes.empty());
	EXPECT_FALSE(extractAmigaMxmmSceneHotspotColors(chunk.data(), cut, count, colours));
	EXPECT_FALSE(extractAmigaMxmmSceneWalkParams(chunk.data(), cut, p[0], p[1], p[2], p[3], p[4]));
	// p[0] held 120 from the successful read, so 0 shows that a failed call resets its outputs.
	EXPECT_EQ(0, p[0]);
}

} // End of anonymous namespace
