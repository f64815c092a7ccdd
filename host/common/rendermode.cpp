/*
 * Maps render mode codes to enum values and back through one table, with the default mode as
 * fallback.
 */
#include "common/rendermode.h"

#include "common/config-manager.h"

namespace Common {

namespace {

// Indexed by RenderMode value, so the order must follow the enum.
const char *const kCodes[] = { "default", "macintosh", "macintoshbw" };

} // End of anonymous namespace

RenderMode parseRenderMode(const String &code) {
	for (int i = 0; i < 3; i++) {
		if (code.equalsIgnoreCase(kCodes[i]))
			return (RenderMode)i;
	}
	return kRenderDefault;
}

const char *getRenderModeCode(RenderMode mode) {
	// Cast to unsigned, a negative mode becomes large and also yields "default".
	return (uint)mode < 3 ? kCodes[mode] : kCodes[0];
}

RenderMode configuredRenderMode() {
	return ConfMan.hasKey("render_mode") ? parseRenderMode(ConfMan.get("render_mode")) : kRenderDefault;
}

} // End of namespace Common
