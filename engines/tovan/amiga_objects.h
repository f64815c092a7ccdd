#ifndef TOVAN_AMIGA_OBJECTS_H
#define TOVAN_AMIGA_OBJECTS_H

// A planar-disk "OO" member turned into a game object of the first PC generation: an object
// chunk gives its animation slots (with the empty mirrored slots made from their partners),
// walk speeds, script, strings and portraits; a sprite chunk gives slots 1 and 20.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Tovan {

struct GameObject;

// Fills the object from the member's bytes and returns the number of blobs placed. A slot with
// more frames than a blob can hold keeps its first ones, warned of naming the member `name`.
uint convertAmigaObject(GameObject &object, const Common::Array<byte> &chunk,
                        const Common::String &name = Common::String());

} // End of namespace Tovan

#endif
