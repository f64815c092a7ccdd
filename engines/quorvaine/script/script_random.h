#ifndef QUORVAINE_SCRIPT_SCRIPT_RANDOM_H
#define QUORVAINE_SCRIPT_SCRIPT_RANDOM_H

#include "common/types.h"

namespace Quorvaine {

// The engine's random number from 0 to max (both included); 0 when no engine is running.
uint scriptRandomNumber(uint max);

} // namespace Quorvaine

#endif
