#ifndef IMGUI_IMGUI_LAYER_H
#define IMGUI_IMGUI_LAYER_H

// The host's Dear ImGui layer (library tavrino_imgui): the context, the engine's callbacks, the
// clipboard, input routing and textures made from 8-bit surfaces. Linking this library is what
// gives a program or plug-in tool windows; it registers its factory with the host core when it
// is loaded (see Backends::ImGuiHost).

#include "backends/base/imgui-host.h"
#include "common/array.h"
#include "common/ptr.h"

struct ImGuiContext;
struct ImDrawData;

namespace Graphics {
struct Surface;
}

namespace Backends {

// A texture's picture: width x height RGBA pixels (bytes R, G, B, A), rows packed.
struct ImGuiImage {
	int width = 0;
	int height = 0;
	Common::Array<byte> rgba;
};

// Converts an 8-bit surface through palette (paletteCount RGB triples; indices past them are
// black) into an opaque RGBA picture. False (and nothing made) for an empty surface, a surface
// that is not 8-bit or a missing palette.
bool convertToImGuiImage(const Graphics::Surface &surface, const byte *palette, int paletteCount, ImGuiImage &out);

// What every system's layer shares: the context and the callbacks, the frame sequence, the
// clipboard through the host system, and input given as host events.
class ImGuiCore {
public:
	ImGuiCore();
	~ImGuiCore();
	ImGuiCore(const ImGuiCore &) = delete;
	ImGuiCore &operator=(const ImGuiCore &) = delete;

	// The empty set calls cleanup and destroys the context; a new set replaces the old one and
	// calls its init (the first set creates the context before).
	void setCallbacks(const OSystem::ImGuiCallbacks &callbacks);
	bool hasContext() const { return _context != nullptr; }
	// A context whose engine shows a tool window now (see ImGuiCallbacks::shown).
	bool showsWindows() const { return _context && (!_callbacks.shown || _callbacks.shown()); }
	// Frame: the display size in pixels and the host clock for the frame time.
	void newFrame(float displayW, float displayH, uint32 millis);
	// The render callback and ImGui::Render; the draw data (null without a context).
	ImDrawData *endFrame();
	// In place of a frame while no window is shown: nothing wants the mouse or the keys.
	void skipFrame();
	// Points ImGui's clipboard at the host system's (the back ends may have replaced it).
	void installClipboard();
	// Feeds a host event into ImGui's input state; true when the windows keep it.
	bool takeEvent(const Common::Event &event);

private:
	ImGuiContext *_context;
	OSystem::ImGuiCallbacks _callbacks;
	uint32 _lastMillis;
	bool _inFrame;
	Common::String _clipboardUtf8;

	static const char *getClipboard(void *userData);
	static void setClipboard(void *userData, const char *text);
};

// The layer of a system without a window: frames are built and never drawn. Textures are
// CPU pictures kept until the next frame begins; textures() shows those of the current one.
class HeadlessImGuiLayer : public ImGuiHost {
public:
	explicit HeadlessImGuiLayer(BaseSystem &system);
	~HeadlessImGuiLayer() override;

	void setCallbacks(const OSystem::ImGuiCallbacks &callbacks) override;
	bool hasContext() const override { return _core.hasContext(); }
	void *makeTexture(const Graphics::Surface &surface, const byte *palette, int paletteCount) override;
	void renderFrame() override;
	bool takeEvent(const Common::Event &event) override;

	// The textures made since the current frame began; a handle is the picture's address.
	const Common::Array<Common::ScopedPtr<ImGuiImage> > &textures() const { return _textures; }
	// The picture behind a handle of the current frame, or null.
	const ImGuiImage *texture(void *handle) const;

private:
	BaseSystem &_system;
	ImGuiCore _core;
	Common::Array<Common::ScopedPtr<ImGuiImage> > _textures;
};

} // End of namespace Backends

#endif
