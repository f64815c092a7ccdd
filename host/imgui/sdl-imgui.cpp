// The tool-window layer of the SDL window: Dear ImGui's SDL2 and OpenGL 3 back ends on an
// OpenGL context of the window. The game frame is one more image, on ImGui's background draw
// list, so the windows lie over it. This is the host module "sdl_imgui": the layer library
// opens it for a system with a window, so nothing else maps SDL2 or OpenGL through it.

#include "imgui/imgui-layer.h"
#include "backends/sdl/sdl-system.h"
#include "common/fnv.h"
#include "common/host-module.h"
#include "common/textconsole.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <GL/gl.h>

namespace Backends {

namespace {

class SdlImGuiLayer : public SdlImGuiPresenter {
public:
	explicit SdlImGuiLayer(BaseSystem &system)
	    : _system(system), _window(nullptr), _gl(nullptr), _backends(false), _frameTexture(0), _frameW(0), _frameH(0), _wantsWindow(false) {}
	~SdlImGuiLayer() override { detachWindow(); }

	void setCallbacks(const OSystem::ImGuiCallbacks &callbacks) override {
		if (callbacks.empty()) {
			detachWindow();
			_core.setCallbacks(callbacks);
			return;
		}
		_core.setCallbacks(callbacks);
		if (_window && !_backends)
			startBackends();
	}
	bool hasContext() const override { return _core.hasContext(); }
	SdlImGuiPresenter *windowPresenter() override { return this; }

	void *makeTexture(const Graphics::Surface &surface, const byte *palette, int paletteCount) override {
		if (!_backends)
			return nullptr;
		ImGuiImage image;
		if (!convertToImGuiImage(surface, palette, paletteCount, image))
			return nullptr;
		SDL_GL_MakeCurrent(_window, _gl);
		GLuint id = 0;
		glGenTextures(1, &id);
		if (!id)
			return nullptr;
		glBindTexture(GL_TEXTURE_2D, id);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
		             image.rgba.data());
		_frameTextures.push_back(id);
		// A texture's name may come back for another picture: what the frame shows is its pixels.
		_drawn.add(&id, sizeof(id));
		_drawn.add(&image.width, sizeof(image.width));
		_drawn.add(&image.height, sizeof(image.height));
		_drawn.add(image.rgba.data(), image.rgba.size());
		return (void *)(uintptr_t)id;
	}

	void renderFrame() override {
		// Drawn in present(); without the window the frame is built undrawn.
		if (!_core.hasContext())
			return;
		if (!_core.showsWindows()) {
			_core.skipFrame();
			_wantsWindow = false;
			return;
		}
		_core.newFrame((float)_system.getWidth(), (float)_system.getHeight(), _system.getMillis());
		const ImDrawData *data = _core.endFrame();
		_wantsWindow = data && data->TotalVtxCount > 0;
	}
	bool wantsWindow() const override { return _wantsWindow; }

	bool takeEvent(const Common::Event &event) override { return _core.takeEvent(event); }

	bool attachWindow(SDL_Window *window) override {
		detachWindow();
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
		SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
		_gl = SDL_GL_CreateContext(window);
		if (!_gl) {
			warning("No OpenGL 3.2 context (%s); the tool windows are not drawn", SDL_GetError());
			SDL_GL_ResetAttributes();
			return false;
		}
		SDL_GL_MakeCurrent(window, _gl);
		SDL_GL_SetSwapInterval(0);
		_window = window;
		_lastDrawn = 0; // a window made anew shows nothing yet
		if (_core.hasContext())
			startBackends();
		return true;
	}

	void detachWindow() override {
		if (!_window)
			return;
		SDL_GL_MakeCurrent(_window, _gl);
		releaseTextures();
		if (_frameTexture)
			glDeleteTextures(1, &_frameTexture);
		_frameTexture = 0;
		_frameW = _frameH = 0;
		if (_backends && _core.hasContext()) {
			ImGui_ImplOpenGL3_Shutdown();
			ImGui_ImplSDL2_Shutdown();
		}
		_backends = false;
		SDL_GL_MakeCurrent(_window, nullptr);
		SDL_GL_DeleteContext(_gl);
		SDL_GL_ResetAttributes();
		_gl = nullptr;
		_window = nullptr;
	}

	bool isAttached() const override { return _window != nullptr; }
	uint32 framesDrawn() const override { return _framesDrawn; }

	bool processEvent(const SDL_Event &event) override {
		if (!_backends)
			return false;
		ImGui_ImplSDL2_ProcessEvent(&event);
		const ImGuiIO &io = ImGui::GetIO();
		switch (event.type) {
		case SDL_MOUSEMOTION:
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
		case SDL_MOUSEWHEEL:
			return !(io.ConfigFlags & ImGuiConfigFlags_NoMouse) && io.WantCaptureMouse;
		case SDL_KEYDOWN:
		case SDL_KEYUP:
		case SDL_TEXTINPUT:
			return io.WantCaptureKeyboard;
		default:
			return false;
		}
	}

	void present(const RGBFrame &frame, int dstX, int dstY, int dstW, int dstH, bool redraw) override {
		if (!_window)
			return;
		SDL_GL_MakeCurrent(_window, _gl);
		int dw = 0, dh = 0;
		SDL_GL_GetDrawableSize(_window, &dw, &dh);
		if (redraw || !_frameTexture || _frameW != frame.width || _frameH != frame.height)
			uploadFrame(frame);
		if (_backends) {
			releaseTextures();
			ImGui_ImplOpenGL3_NewFrame();
			ImGui_ImplSDL2_NewFrame();
			_core.newFrame(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y, _system.getMillis());
			// The game rectangle is in drawable pixels; ImGui works in window coordinates.
			const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
			const float sx = scale.x > 0 ? scale.x : 1.0f, sy = scale.y > 0 ? scale.y : 1.0f;
			if (_frameTexture)
				ImGui::GetBackgroundDrawList()->AddImage((ImTextureID)(uintptr_t)_frameTexture,
				                                         ImVec2((float)dstX / sx, (float)dstY / sy),
				                                         ImVec2((float)(dstX + dstW) / sx, (float)(dstY + dstH) / sy));
		}
		ImDrawData *data = _backends ? _core.endFrame() : nullptr;
		// The render callback may have ended the layer.
		if (!_window)
			return;
		// The windows are built every frame (they take the input and the game's state), but drawn
		// only when what they show, the game's frame or the window changed: a game that waits
		// costs the software OpenGL nothing. A hidden or minimised window is drawn once it shows
		// again (the system asks with redraw).
		const int place[] = { dw, dh, dstX, dstY, dstW, dstH };
		_drawn.add(place, sizeof(place));
		if (data)
			addDrawData(*data);
		const uint64 drawn = _drawn.value;
		_drawn = Common::Fnv1a64();
		if (SDL_GetWindowFlags(_window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) {
			_lastDrawn = 0;
			return;
		}
		if (!redraw && _lastDrawn && drawn == _lastDrawn)
			return;
		_lastDrawn = drawn;
		++_framesDrawn;
		glViewport(0, 0, dw, dh);
		glClearColor(0, 0, 0, 1);
		glClear(GL_COLOR_BUFFER_BIT);
		if (data)
			ImGui_ImplOpenGL3_RenderDrawData(data);
		SDL_GL_SwapWindow(_window);
	}

private:
	void startBackends() {
		SDL_GL_MakeCurrent(_window, _gl);
		ImGui_ImplSDL2_InitForOpenGL(_window, _gl);
		ImGui_ImplOpenGL3_Init("#version 150");
		// The clipboard goes through the host system (which hands it on to SDL).
		_core.installClipboard();
		_backends = true;
	}

	// The frame's pixels are native 32-bit 0x00RRGGBB values; the texture keeps no alpha.
	void uploadFrame(const RGBFrame &frame) {
		if (frame.width <= 0 || frame.height <= 0)
			return;
		if (!_frameTexture)
			glGenTextures(1, &_frameTexture);
		glBindTexture(GL_TEXTURE_2D, _frameTexture);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		if (_frameW != frame.width || _frameH != frame.height) {
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
			glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, frame.width, frame.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
			             frame.pixels.data());
			_frameW = frame.width;
			_frameH = frame.height;
		} else {
			glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
			                frame.pixels.data());
		}
	}

	// What a frame of the windows draws, to tell a frame that repeats the last: the vertices,
	// indices and commands of every list.
	void addDrawData(const ImDrawData &data) {
		for (int i = 0; i < data.CmdListsCount; i++) {
			const ImDrawList &list = *data.CmdLists[i];
			_drawn.add(list.VtxBuffer.Data, (size_t)list.VtxBuffer.Size * sizeof(ImDrawVert));
			_drawn.add(list.IdxBuffer.Data, (size_t)list.IdxBuffer.Size * sizeof(ImDrawIdx));
			for (const ImDrawCmd &cmd : list.CmdBuffer) {
				const float clip[] = { cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w };
				const uint64 parts[] = { (uint64)(uintptr_t)cmd.TextureId, cmd.VtxOffset, cmd.IdxOffset, cmd.ElemCount,
					                     (uint64)(uintptr_t)cmd.UserCallback };
				_drawn.add(clip, sizeof(clip));
				_drawn.add(parts, sizeof(parts));
			}
		}
	}

	void releaseTextures() {
		if (!_frameTextures.empty())
			glDeleteTextures((GLsizei)_frameTextures.size(), _frameTextures.data());
		_frameTextures.clear();
	}

	BaseSystem &_system;
	ImGuiCore _core;
	SDL_Window *_window;
	SDL_GLContext _gl;
	bool _backends;
	GLuint _frameTexture;
	int _frameW, _frameH;
	bool _wantsWindow;
	// A hash of what the frame being built draws (the textures made for it, the place, the
	// windows' draw data); that of the frame last drawn (0: none, or drawn while hidden).
	Common::Fnv1a64 _drawn;
	uint64 _lastDrawn = 0;
	uint32 _framesDrawn = 0;
	// The textures made for the frame being built; released when the next one begins.
	Common::Array<GLuint> _frameTextures;
};

} // End of anonymous namespace

} // End of namespace Backends

TAVRINO_MODULE_ENTRY Backends::ImGuiHost *tavrinoCreateSdlImGuiLayer(Backends::BaseSystem *system) {
	return system && system->drawsInAWindow() ? new Backends::SdlImGuiLayer(*system) : nullptr;
}
