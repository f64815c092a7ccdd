/*
 * Falls back to 0 so callers work without an engine.
 */
#include "quorvaine/script/script_random.h"

#include "quorvaine/quorvaine.h"

namespace Quorvaine {

uint scriptRandomNumber(uint max) {
	return g_engine ? g_engine->getRandomNumber(max) : 0;
}

} // namespace Quorvaine
