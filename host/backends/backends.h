#ifndef BACKENDS_BACKENDS_H
#define BACKENDS_BACKENDS_H

#include "common/system.h"

namespace Backends {

class HeadlessSystem;

// A fresh headless system (fake clock, scripted events, captured frames, recording mixer) whose
// save files go to saveFolder (empty: the default save folder).
HeadlessSystem *createHeadlessSystem(const Common::String &saveFolder = Common::String());
// A fresh SDL2 system (window, keyboard and mouse, sound card); null when the host was built
// without SDL or SDL cannot start its video.
OSystem *createSdlSystem();

// Makes system the running g_system (the caller keeps ownership). Installing while another
// system is installed replaces it without deleting it.
void installSystem(OSystem *system);
// Clears g_system and, when destroy is set, deletes the system that was installed.
void uninstallSystem(bool destroy = true);

} // End of namespace Backends

#endif
