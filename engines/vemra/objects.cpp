/*
 * Builds a blank object: no flags set, -1 for links and sprite ids, no image.
 */
#include "vemra/objects.h"

namespace Vemra {

Object::Object()
	: index(0), flags(0), priority(0), cell(0, 0), spriteId(-1), seqId(-1), frame(-1), frameCount(-1),
	  pixelPos(0, 0), ownerIndex(-1), typeId(0), direction(0), inputFlags(0), baseGfx(-1), linkedGfx(-1),
	  imagePos(nullptr) {
}

} // End of namespace Vemra
