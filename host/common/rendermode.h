#ifndef COMMON_RENDERMODE_H
#define COMMON_RENDERMODE_H

// The render modes a game may be asked to draw in, kept in the configuration key "render_mode"
// by their codes.

#include "common/str.h"

namespace Common {

enum RenderMode {
	kRenderDefault = 0,     // the game's own look ("default", or no key)
	kRenderMacintosh = 1,   // Macintosh colour ("macintosh")
	kRenderMacintoshBW = 2  // Macintosh black and white ("macintoshbw")
};

// The mode of a code; kRenderDefault for an empty or unknown one.
RenderMode parseRenderMode(const String &code);
const char *getRenderModeCode(RenderMode mode);
// The mode configured in "render_mode" of the active domain.
RenderMode configuredRenderMode();

} // End of namespace Common

#endif
