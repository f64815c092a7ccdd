#ifndef VELTRINK_CONSOLE_PARTS_H
#define VELTRINK_CONSOLE_PARTS_H

// The presentation parts of the console CD platform: its palette, transitions, animator and
// text printer; no parts for any other platform.

#include "veltrink/gfxparts.h"

namespace Veltrink {

class ConsolePartFactory : public GfxPartFactory {
public:
	Palette *createPalette(const Graphics::PixelFormat *format, PaletteManager *pm, Common::Platform platform,
	                       GfxState &state) override;
	TransitionManager *createTransitionManager(Common::Platform platform, GfxState &state) override;
	Animator *createAnimator(const Graphics::PixelFormat *format, Common::Platform platform, GfxState &state,
	                         Palette *palette, TransitionManager *transitions, SoundEngine *sound,
	                         bool aspectCorrection) override;
	TextRenderer *createTextRenderer(Common::Platform platform, Animator *animator) override;
};

} // End of namespace Veltrink

#endif
