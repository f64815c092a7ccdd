#ifndef QUORVAINE_TOWN_MAP_H
#define QUORVAINE_TOWN_MAP_H

#include "common/array.h"
#include "common/rect.h"

#include "quorvaine/script/records.h"

namespace Quorvaine {

// The town map is four full-screen panels: 0 top left, 1 top right, 2 bottom left, 3 bottom
// right.
const uint kTownMapPanelCount = 4;
extern const char *const kTownMapPanelPaths[kTownMapPanelCount];
extern const char *const kTownMapPalettePath;
extern const char *const kTownMapMusicPath;

// The first location of the panel, in script order, whose hot area (edges inclusive) meets the
// 6 x 6 square from the pointer at p; null when none does.
const MapLocationRecord *findTownMapLocation(const Common::Array<MapLocationRecord> &locations, uint panel,
                                             const Common::Point &p);

} // End of namespace Quorvaine

#endif
