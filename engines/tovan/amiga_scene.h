#ifndef TOVAN_AMIGA_SCENE_H
#define TOVAN_AMIGA_SCENE_H

// Converters of the planar-disk edition's scene chunk "MXMM": its seven sections (background
// with line colours, depth map, walk map, "MXCC" hotspot map, "MXAA" overlay, script, strings)
// and its 210-byte trailer (walk nodes, hotspot colours, perspective values). Each function
// takes the whole unpacked chunk, clears its outputs and returns false on malformed input.

#include "common/array.h"
#include "common/types.h"
#include "graphics/palette.h"

namespace Tovan {

struct AmigaPathfindingNode {
	int16 x = 0, y = 0;
	uint8 links[4] = {};
	uint16 linkCount = 0;
};

struct AmigaMxmmSections {
	const byte *data[7] = {};
	uint32 length[7] = {};
	uint32 end = 0;
};

bool readMxmmSections(const byte *data, uint32 length, AmigaMxmmSections &sections);

// The 64-colour bit-plane background as an 8-bit picture over at most 224 palette entries,
// and for each of the 200 lines the 64 entries its planar-disk indices stand for.
bool decodeAmigaMxmmSceneBackground(const byte *data, uint32 length, Common::Array<byte> &pixels,
                                    Graphics::Palette &palette, uint32 &paletteUsed, Common::Array<byte> &lineRemap);
bool extractAmigaMxmmSceneMaps(const byte *data, uint32 length, Common::Array<byte> &walkMap,
                               Common::Array<byte> &depthMap, Common::Array<byte> &thirdMap);
bool extractAmigaMxmmMxccHotspotMap(const byte *data, uint32 length, Common::Array<byte> &hotspotMap);
bool amigaMxmmHasMxaaOverlay(const byte *data, uint32 length);
bool extractAmigaMxmmSceneScript(const byte *data, uint32 length, Common::Array<byte> &script,
                                 Common::Array<byte> &strings);
bool extractAmigaMxmmScenePathfinding(const byte *data, uint32 length, uint16 &nodeCount,
                                      Common::Array<AmigaPathfindingNode> &nodes);
bool extractAmigaMxmmSceneHotspotColors(const byte *data, uint32 length, uint16 &count, Common::Array<uint16> &colors);
bool extractAmigaMxmmSceneWalkParams(const byte *data, uint32 length, uint16 &p0, uint16 &p1, uint16 &p2, uint16 &p3,
                                     uint16 &p4);

} // End of namespace Tovan

#endif
