#ifndef TOVAN_AMIGA_OBJECTS_H
#define TOVAN_AMIGA_OBJECTS_H

// A planar-disk "OO" member turned into a game object of the first PC generation: an object
// chunk gives its animation slots (with the empty mirrored slots made from their partners),
// walk speeds, script, strings and portraits; a sprite chunk gives slots 1 and 20.

#include "common/array.h"
#include "common/types.h"

namespace Tovan {

struct GameObject;

// Fills the object from the member's bytes and returns the number of blobs placed.
uint convertAmigaObject(GameObject &object, const Common::Array<byte> &chunk);

} // End of namespace Tovan

#endif
