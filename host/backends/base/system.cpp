#include "backends/backends.h"
#include "common/host-module.h"
#include "common/ptr.h"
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
	Common::ScopedPtr<OSystem> s(destroy ? g_system : nullptr);
	g_system = nullptr;
}

} // End of namespace Backends

namespace Backends {

// The SDL2 back end lives in the host module "sdl" (sdl/sdl-system.cpp).
OSystem *createSdlSystem() {
	typedef OSystem *(*Create)();
	static const Create create = Common::findHostModuleFunction<Create>("sdl", "tavrinoCreateSdlSystem");
	return create ? create() : nullptr;
}

} // End of namespace Backends
