/*
 * Hands out zeroed blocks from calloc, to be given back through freeMem.
 */
#include <stdlib.h>

#include "common/textconsole.h"

#include "quon/xplib/xplib.h"

namespace Quon {

byte *XpLib::allocMem(uint32 size) {
	// Asking for at least one byte keeps a zero size from returning null, which here means
	// failure.
	byte *block = (byte *)calloc(size ? size : 1, 1);
	if (!block)
		error("XpLib::allocMem(): Not enough memory");
	return block;
}

byte *XpLib::tryAllocMem(uint32 size) {
	byte *block = size <= _tryAllocLimit ? (byte *)calloc(size ? size : 1, 1) : nullptr;
	if (!block)
		warning("XpLib::tryAllocMem(): Couldn't allocate memory, returning nullptr");
	return block;
}

void XpLib::freeMem(void *block) {
	free(block);
}

} // End of namespace Quon
