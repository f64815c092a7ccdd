// Loading this library gives the host's systems their tool-window layer.

#include "imgui/imgui-layer.h"
#include "backends/base/base-system.h"

namespace Backends {

#ifdef TAVRINO_HAVE_SDL
ImGuiHost *createSdlImGuiLayer(BaseSystem &system);
#endif

namespace {

ImGuiHost *createLayer(BaseSystem &system) {
#ifdef TAVRINO_HAVE_SDL
	if (ImGuiHost *sdl = createSdlImGuiLayer(system))
		return sdl;
#endif
	return new HeadlessImGuiLayer(system);
}

struct Registration {
	Registration() { ImGuiHost::setFactory(&createLayer); }
	~Registration() {
		if (ImGuiHost::factory() == &createLayer)
			ImGuiHost::setFactory(nullptr);
	}
} g_registration;

} // End of anonymous namespace

} // End of namespace Backends
