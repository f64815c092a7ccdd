/*
 * Keeps the last factory passed to setFactory for factory to return.
 */
#include "backends/base/imgui-host.h"

namespace Backends {

namespace {
// Constant-initialised, so a factory set from a static constructor survives.
ImGuiHost::Factory g_imGuiFactory = nullptr;
}

void ImGuiHost::setFactory(Factory factory) {
	g_imGuiFactory = factory;
}

ImGuiHost::Factory ImGuiHost::factory() {
	return g_imGuiFactory;
}

} // End of namespace Backends
