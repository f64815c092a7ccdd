// Loading this library gives the host's systems their tool-window layer.

#include "imgui/imgui-layer.h"
#include "backends/base/base-system.h"
#include "common/host-module.h"

namespace Backends {

namespace {

// A system with a window draws the windows through the host module "sdl_imgui" (ImGui's SDL2
// and OpenGL 3 back ends), opened only then; without the module its frames are built undrawn.
ImGuiHost *createLayer(BaseSystem &system) {
	if (system.drawsInAWindow()) {
		typedef ImGuiHost *(*Create)(BaseSystem *system);
		static const Create create = Common::findHostModuleFunction<Create>("sdl_imgui", "tavrinoCreateSdlImGuiLayer");
		if (create) {
			if (ImGuiHost *layer = create(&system))
				return layer;
		}
	}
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
