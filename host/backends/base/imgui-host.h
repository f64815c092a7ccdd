#ifndef BACKENDS_BASE_IMGUI_HOST_H
#define BACKENDS_BASE_IMGUI_HOST_H

#include "common/system.h"

namespace Common {
struct Event;
}

namespace Backends {

class BaseSystem;
class SdlImGuiPresenter;

// The tool-window layer of a system: the Dear ImGui context, the engine's callbacks, textures
// and the input the windows take. It lives in the library tavrino_imgui, which only the
// programs and plug-ins that draw tool windows link; loading that library registers its
// factory here, and a system creates its layer the first time an engine installs callbacks.
// The layer of a system with a window comes from the host module sdl_imgui.
class ImGuiHost {
public:
	typedef ImGuiHost *(*Factory)(BaseSystem &system);
	// The factory of the loaded tool-window library (null: none is loaded).
	static void setFactory(Factory factory);
	static Factory factory();

	virtual ~ImGuiHost() {}
	// A set with any callback creates the context if needed and calls init; the empty set
	// calls cleanup and destroys the context.
	virtual void setCallbacks(const OSystem::ImGuiCallbacks &callbacks) = 0;
	virtual bool hasContext() const = 0;
	// See OSystem::getImGuiTexture.
	virtual void *makeTexture(const Graphics::Surface &surface, const byte *palette, int paletteCount) = 0;
	// One frame of the windows: new frame, the render callback, ImGui::Render. The textures of
	// the previous frame are released first.
	virtual void renderFrame() = 0;
	// Hands a host event to the windows; true when they keep it, so the game must not get it.
	// With ImGuiConfigFlags_NoMouse set the game gets every mouse event.
	virtual bool takeEvent(const Common::Event &event) = 0;
	// The layer that draws into an SDL window, when this is one. The system and the layer live
	// in different libraries, so they ask this instead of casting across them.
	virtual SdlImGuiPresenter *windowPresenter() { return nullptr; }
};

} // End of namespace Backends

#endif
