// The console CD platform's presentation parts.

#include "veltrink/console_parts.h"

#include "veltrink/animator_scd.h"
#include "veltrink/palette_scd.h"
#include "veltrink/text_scd.h"
#include "veltrink/transition_scd.h"

namespace Veltrink {

// Makes the console CD platform's presentation objects, each with new, and answers null for other
// platforms, so a caller must test the result. The arguments fix the order of calls: the palette
// and the transition manager go into the animator, and the animator goes into the text renderer.
// The factory keeps no pointer to what it makes.
Palette *ConsolePartFactory::createPalette(const Graphics::PixelFormat *format, PaletteManager *pm,
                                           Common::Platform platform, GfxState &state) {
	return platform == Common::kPlatformConsoleCD ? new SCDPalette(format, pm, state) : nullptr;
}

TransitionManager *ConsolePartFactory::createTransitionManager(Common::Platform platform, GfxState &state) {
	return platform == Common::kPlatformConsoleCD ? new TransitionManager_SCD(state) : nullptr;
}

Animator *ConsolePartFactory::createAnimator(const Graphics::PixelFormat *format, Common::Platform platform,
                                             GfxState &state, Palette *palette, TransitionManager *transitions,
                                             SoundEngine *sound, bool aspectCorrection) {
	if (platform != Common::kPlatformConsoleCD)
		return nullptr;
	return new Animator_SCD(format, state, palette, transitions, sound, aspectCorrection);
}

TextRenderer *ConsolePartFactory::createTextRenderer(Common::Platform platform, Animator *animator) {
	return platform == Common::kPlatformConsoleCD ? new TextRenderer_SCD(animator) : nullptr;
}

} // End of namespace Veltrink
