#ifndef TOVAN_SCENE_H
#define TOVAN_SCENE_H

// Scene change and scene graphics. The scene change itself (TovanEngine::changeScene) loads the
// scene's graphics record, rebuilds the game view's characters from the objects that stand in
// the scene (the protagonist first), replaces the scene script and strings, resets per-scene
// overrides and runs the scene-entry passes.
//
// Graphics record, first generation: background (run-length rows), palette (768 bytes, 6-bit),
// dark remap (256), 3 reserved bytes, distance, walk, shadow and area maps (run-length
// pictures), 16 route nodes of 10 bytes, hotspot count and 16 colours, background animations,
// node count, 2 reserved words, perspective base y, slope, base scale, palette effect mode and
// darkness. Second generation: megapic background 640x400, palette, dark remap, 3 reserved,
// 8192-byte shading table, megapic distance map 640x400, walk, shadow and area maps at
// 320x200 (doubled), 16 nodes of 22 bytes (coordinates doubled), 352 reserved bytes, hotspot
// count and 32 colours, background animations, node count (0 or above 16 means 16), 2 reserved
// words, perspective base y (doubled), slope, base scale, palette mode and darkness.
//
// A first-generation graphics offset of 0 or beyond the file fails the scene load, which stops
// the engine with the scene change's fatal error.

#include "common/types.h"

namespace Tovan {

// The file position of a scene's directory entry (three u32: graphics, block, strings).
uint32 sceneDirectoryEntry(uint32 directoryOffset, uint32 scene);

} // End of namespace Tovan

#endif
