// The planar-disk scene converters on one "MXMM" chunk: background with its line colours, maps,
// hotspot map, overlay test, script and strings, nodes, hotspot colours and walk values.

#include "fuzz.h"

#include "fixtures/amiga_writer.h"
#include "tovan/amiga_scene.h"

using namespace TovanFixtures;

namespace {

// Builds a plain and a packed scene chunk as seeds, then runs each scene extractor over the same
// input. The extractors work independently: a failure in one does not stop the next, and each
// starts again from the whole chunk. Results are read only on success, since a refused chunk may
// leave the outputs unset.
AmigaBytes sceneChunk(bool packed, bool withMaps) {
	uint16 base[16];
	for (uint i = 0; i < 16; i++)
		base[i] = (uint16)(i * 0x111);
	Common::Array<uint16> lines(200 * 16);
	// The mask keeps each colour within 12 bits: entry 586 would be 4102 and wraps to 6.
	for (uint i = 0; i < lines.size(); i++)
		lines[i] = (uint16)(i * 7 & 0xFFF);
	AmigaBytes pixels(320 * 200);
	for (uint i = 0; i < pixels.size(); i++)
		pixels[i] = (byte)(i % 64);
	AmigaScene s = plainAmigaScene(pixels, base, lines, 5, AmigaBytes{0x07, 0x07}, AmigaBytes{0, 1, 'x'}, packed);
	if (withMaps) {
		s.sections[1] = packPP20Literals(AmigaBytes(64000, 9));
		s.sections[3] = mxccMap(Common::Array<AmigaBytes>(200, AmigaBytes({3, 1, 6, 255, 1, 0, 62})));
		s.sections[4] = AmigaBytes({'M', 'X', 'A', 'A', 0, 0});
	}
	s.nodeCount = 3;
	// Only the first of the three counted nodes is filled in here; the other two stay as
	// plainAmigaScene left them.
	s.nodes[0] = {10, 20, {2, 0, 3, 0}, 3};
	s.hotspotCount = 2;
	s.hotspotColors[1] = 4;
	s.params[2] = 100;
	return s.bytes();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("plain", sceneChunk(false, false));
	seeds.add("packed-with-maps", sceneChunk(true, true));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const uint32 n = (uint32)size;
	Common::Array<byte> pixels, remap, walk, depth, third, script, strings;
	Graphics::Palette palette(256);
	uint32 used = 0;
	// Success must leave both pixels and remap non-empty, because the next line reads an element
	// of each.
	if (Tovan::decodeAmigaMxmmSceneBackground(data, n, pixels, palette, used, remap))
		keep(used + pixels[0] + remap.back());
	keep(Tovan::extractAmigaMxmmSceneMaps(data, n, walk, depth, third) ? walk.size() + depth.size() : 0);
	// This reuses walk, which is fine because the sizes of the scene maps were already taken
	// above.
	keep(Tovan::extractAmigaMxmmMxccHotspotMap(data, n, walk) ? walk.size() : 0);
	keep(Tovan::amigaMxmmHasMxaaOverlay(data, n));
	keep(Tovan::extractAmigaMxmmSceneScript(data, n, script, strings) ? script.size() + strings.size() : 0);
	uint16 count = 0;
	Common::Array<Tovan::AmigaPathfindingNode> nodes;
	keep(Tovan::extractAmigaMxmmScenePathfinding(data, n, count, nodes) ? count + nodes.size() : 0);
	Common::Array<uint16> colours;
	keep(Tovan::extractAmigaMxmmSceneHotspotColors(data, n, count, colours) ? count : 0);
	uint16 p[5];
	keep(Tovan::extractAmigaMxmmSceneWalkParams(data, n, p[0], p[1], p[2], p[3], p[4]) ? p[0] + p[4] : 0);
}
