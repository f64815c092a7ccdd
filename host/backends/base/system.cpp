#include "backends/backends.h"
#include "common/textconsole.h"

#include <cstdio>

OSystem *g_system = nullptr;

void OSystem::logMessage(int kind, const char *message) {
	(void)kind;
	fputs(message, stderr);
	fflush(stderr);
}

namespace Backends {

void installSystem(OSystem *system) {
	g_system = system;
}

void uninstallSystem(bool destroy) {
	OSystem *s = g_system;
	g_system = nullptr;
	if (destroy)
		delete s;
}

} // End of namespace Backends

#ifndef TAVRINO_HAVE_SDL
namespace Backends {
OSystem *createSdlSystem() {
	return nullptr;
}
} // End of namespace Backends
#endif
