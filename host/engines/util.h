#ifndef ENGINES_UTIL_H
#define ENGINES_UTIL_H

// Engine-facing helpers: initGraphics and initGraphicsModes come from the back ends.
#include "backends/graphics-init.h"

#endif
