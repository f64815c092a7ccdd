// The console CD platform's presentation and sound.

#include "veltrink/console_presentation.h"

#include "veltrink/gfxengine.h"
#include "veltrink/sound_device_scd.h"
#include "veltrink/soundengine.h"

namespace Veltrink {

// Builds the sound engine and the graphics engine for the console CD platform and gives null for
// any other. Sound comes first, because the graphics engine takes the sound engine as an argument.
SoundEngine *ConsolePresentation::createSoundEngine(FIO *fio, Common::Platform platform, int) {
	if (platform != Common::kPlatformConsoleCD)
		return nullptr;
	// Without a device there is no sound engine either, so null does not always mean a foreign
	// platform.
	SoundDevice *device = createConsoleSoundDevice(fio);
	return device ? new ConsoleSound(device) : nullptr;
}

GraphicsEngine *ConsolePresentation::createGraphicsEngine(const Graphics::PixelFormat *format, OSystem *system,
                                                          Common::Platform platform, const VMInfo &vmInfo,
                                                          SoundEngine *sound, bool aspectRatio) {
	if (platform != Common::kPlatformConsoleCD)
		return nullptr;
	return new ConsoleGraphics(_parts, format, system, platform, vmInfo, sound, aspectRatio);
}

} // End of namespace Veltrink
