#ifndef VELTRINK_CONSOLE_PRESENTATION_H
#define VELTRINK_CONSOLE_PRESENTATION_H

// The presentation and sound of the console CD platform: the graphics front on the console's
// parts, the sound front on the console's sound device; none for any other platform.

#include "veltrink/console_parts.h"
#include "veltrink/presentation.h"

namespace Veltrink {

class ConsolePresentation : public PresentationProvider {
public:
	SoundEngine *createSoundEngine(FIO *fio, Common::Platform platform, int soundDeviceFlags) override;
	GraphicsEngine *createGraphicsEngine(const Graphics::PixelFormat *format, OSystem *system, Common::Platform platform,
	                                     const VMInfo &vmInfo, SoundEngine *sound, bool aspectRatio) override;

private:
	ConsolePartFactory _parts;
};

} // End of namespace Veltrink

#endif
