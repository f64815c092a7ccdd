/*
 * Runs Dear ImGui for the host: ImGuiCore owns the context and the engine's callbacks, and
 * HeadlessImGuiLayer drives it for a system without a window. A non-empty callback set creates the
 * context; after that each frame is newFrame, the render callback inside endFrame, then the draw
 * data, or skipFrame when no window is shown. Host events enter through takeEvent, which answers
 * from the capture flags ImGui last set. ImGui works on one current context, so the methods select
 * theirs before they touch it.
 */
#include "imgui/imgui-layer.h"
#include "backends/base/base-system.h"
#include "common/events.h"
#include "common/keyboard.h"
#include "common/textconsole.h"
#include "graphics/surface.h"

#include <imgui.h>

namespace Backends {

bool convertToImGuiImage(const Graphics::Surface &surface, const byte *palette, int paletteCount, ImGuiImage &out) {
	// Everything is checked before out is touched, so a refused surface leaves it as it was.
	if (surface.w <= 0 || surface.h <= 0 || !surface.pixels || surface.format.bytesPerPixel != 1 || !palette ||
	    paletteCount < 0)
		return false;
	const int count = MIN(paletteCount, 256);
	out.width = surface.w;
	out.height = surface.h;
	out.rgba.resize((uint32)surface.w * (uint32)surface.h * 4);
	byte *d = out.rgba.data();
	for (int y = 0; y < surface.h; ++y) {
		// Rows are stepped by pitch, which may be larger than the width, while the output is
		// packed.
		const byte *s = (const byte *)surface.pixels + (int64)y * surface.pitch;
		for (int x = 0; x < surface.w; ++x, d += 4) {
			const int i = s[x];
			// With 16 colours, index 15 is looked up and index 16 turns black instead of reading
			// past the palette.
			if (i < count) {
				d[0] = palette[i * 3];
				d[1] = palette[i * 3 + 1];
				d[2] = palette[i * 3 + 2];
			} else {
				d[0] = d[1] = d[2] = 0;
			}
			d[3] = 0xFF;
		}
	}
	return true;
}

namespace {

// Host keys that ImGui's widgets need, by ImGui's key names.
const struct {
	// The host code becomes an index into io.KeysDown through io.KeyMap, and takeEvent stores key
	// states under the same code. A key added here must therefore have a code from 1 to 511.
	ImGuiKey_ imgui;
	Common::KeyCode host;
} kNavKeys[] = {
	{ ImGuiKey_Tab, Common::KEYCODE_TAB }, { ImGuiKey_LeftArrow, Common::KEYCODE_LEFT },
	{ ImGuiKey_RightArrow, Common::KEYCODE_RIGHT }, { ImGuiKey_UpArrow, Common::KEYCODE_UP },
	{ ImGuiKey_DownArrow, Common::KEYCODE_DOWN }, { ImGuiKey_PageUp, Common::KEYCODE_PAGEUP },
	{ ImGuiKey_PageDown, Common::KEYCODE_PAGEDOWN }, { ImGuiKey_Home, Common::KEYCODE_HOME },
	{ ImGuiKey_End, Common::KEYCODE_END }, { ImGuiKey_Insert, Common::KEYCODE_INSERT },
	{ ImGuiKey_Delete, Common::KEYCODE_DELETE }, { ImGuiKey_Backspace, Common::KEYCODE_BACKSPACE },
	{ ImGuiKey_Space, Common::KEYCODE_SPACE }, { ImGuiKey_Enter, Common::KEYCODE_RETURN },
	{ ImGuiKey_Escape, Common::KEYCODE_ESCAPE }, { ImGuiKey_KeyPadEnter, Common::KEYCODE_KP_ENTER },
	{ ImGuiKey_A, Common::KEYCODE_a }, { ImGuiKey_C, Common::KEYCODE_c }, { ImGuiKey_V, Common::KEYCODE_v },
	{ ImGuiKey_X, Common::KEYCODE_x }, { ImGuiKey_Y, Common::KEYCODE_y }, { ImGuiKey_Z, Common::KEYCODE_z },
};

// Gives ImGui's button number (0 left, 1 right, 2 middle) or -1 for other events. down is set to
// true even with -1, so the result must be tested first.
int mouseButton(Common::EventType type, bool &down) {
	down = true;
	switch (type) {
	case Common::EVENT_LBUTTONUP:
		down = false;
		// fall through
	case Common::EVENT_LBUTTONDOWN:
		return 0;
	case Common::EVENT_RBUTTONUP:
		down = false;
		// fall through
	case Common::EVENT_RBUTTONDOWN:
		return 1;
	case Common::EVENT_MBUTTONUP:
		down = false;
		// fall through
	case Common::EVENT_MBUTTONDOWN:
		return 2;
	default:
		return -1;
	}
}

} // End of anonymous namespace

ImGuiCore::ImGuiCore() : _context(nullptr), _lastMillis(0), _inFrame(false) {
}

ImGuiCore::~ImGuiCore() {
	if (_context)
		ImGui::DestroyContext(_context);
}

void ImGuiCore::setCallbacks(const OSystem::ImGuiCallbacks &callbacks) {
	if (callbacks.empty()) {
		if (_context) {
			ImGui::SetCurrentContext(_context);
			// Cleanup runs while the context still exists, so it can still use ImGui.
			if (_callbacks.cleanup)
				_callbacks.cleanup();
			ImGui::DestroyContext(_context);
			_context = nullptr;
		}
		_callbacks = callbacks;
		return;
	}
	if (!_context) {
		// Done for the first set only; a later set keeps the context with its window state and
		// clipboard.
		_context = ImGui::CreateContext();
		ImGuiIO &io = ImGui::GetIO();
		// No imgui.ini next to the game: window places live for the run only.
		io.IniFilename = nullptr;
		io.LogFilename = nullptr;
		installClipboard();
		for (const auto &k : kNavKeys)
			io.KeyMap[k.imgui] = (int)k.host;
		// Starts the frame clock now, so the first frame is not as long as the host's whole
		// running time.
		_lastMillis = g_system ? g_system->getMillis() : 0;
	}
	ImGui::SetCurrentContext(_context);
	_callbacks = callbacks;
	if (_callbacks.init)
		_callbacks.init();
}

void ImGuiCore::installClipboard() {
	if (!_context)
		return;
	ImGui::SetCurrentContext(_context);
	ImGuiIO &io = ImGui::GetIO();
	io.GetClipboardTextFn = &ImGuiCore::getClipboard;
	io.SetClipboardTextFn = &ImGuiCore::setClipboard;
	// ImGui keeps this address, so the core must stay where it is while the context lives.
	io.ClipboardUserData = this;
}

const char *ImGuiCore::getClipboard(void *userData) {
	ImGuiCore *core = (ImGuiCore *)userData;
	// ImGui receives a bare pointer, so the text is kept in a member; the pointer holds until the
	// next call replaces it.
	core->_clipboardUtf8 = g_system ? g_system->getClipboardText().encode() : Common::String();
	return core->_clipboardUtf8.c_str();
}

void ImGuiCore::setClipboard(void *userData, const char *text) {
	(void)userData;
	if (g_system)
		g_system->setClipboardText(Common::U32String::decodeUTF8(text ? text : ""));
}

void ImGuiCore::newFrame(float displayW, float displayH, uint32 millis) {
	if (!_context)
		return;
	ImGui::SetCurrentContext(_context);
	ImGuiIO &io = ImGui::GetIO();
	// Width and height are kept at 1 or more, so a window without area still gives a usable
	// display size.
	io.DisplaySize = ImVec2(MAX(displayW, 1.0f), MAX(displayH, 1.0f));
	// Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 is 32 ms.
	const uint32 elapsed = millis - _lastMillis;
	_lastMillis = millis;
	// ImGui expects a time step above zero, so two frames in the same millisecond count as 1 ms.
	io.DeltaTime = (float)MAX<uint32>(elapsed, 1) / 1000.0f;
	// NewFrame needs a built font atlas. Asking for the pixels builds it; the pixels themselves
	// are not used here.
	if (!io.Fonts->IsBuilt()) {
		unsigned char *pixels;
		int w, h;
		io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
	}
	ImGui::NewFrame();
	_inFrame = true;
}

ImDrawData *ImGuiCore::endFrame() {
	if (!_context || !_inFrame)
		return nullptr;
	ImGui::SetCurrentContext(_context);
	if (_callbacks.render)
		_callbacks.render();
	// Cleared before the context test, so the early return does not leave a frame marked as open.
	_inFrame = false;
	// The render callback may have removed the layer's set (and with it the context).
	if (!_context)
		return nullptr;
	ImGui::Render();
	// The draw data belongs to ImGui and is valid until the next NewFrame.
	return ImGui::GetDrawData();
}

void ImGuiCore::skipFrame() {
	if (!_context)
		return;
	ImGui::SetCurrentContext(_context);
	ImGuiIO &io = ImGui::GetIO();
	// ImGui updates these flags in NewFrame; without a frame they would keep their last values and
	// go on claiming input.
	io.WantCaptureMouse = false;
	io.WantCaptureKeyboard = false;
	io.WantTextInput = false;
}

bool ImGuiCore::takeEvent(const Common::Event &event) {
	if (!_context)
		return false;
	ImGui::SetCurrentContext(_context);
	ImGuiIO &io = ImGui::GetIO();
	const bool mouseOff = (io.ConfigFlags & ImGuiConfigFlags_NoMouse) != 0;
	// Without windows shown no frame runs: the pointer and the keys held are still followed,
	// but nothing that only a frame would consume (wheel, typed characters) piles up, and the
	// game gets every event.
	const bool shown = showsWindows();
	if (Common::isMouseEvent(event)) {
		io.MousePos = ImVec2((float)event.mouse.x, (float)event.mouse.y);
		bool down;
		const int b = mouseButton(event.type, down);
		// Motion and wheel events give -1 and leave the buttons as they are.
		if (b >= 0)
			io.MouseDown[b] = down;
		if (shown && event.type == Common::EVENT_WHEELUP)
			io.MouseWheel += 1.0f;
		else if (shown && event.type == Common::EVENT_WHEELDOWN)
			io.MouseWheel -= 1.0f;
		return shown && !mouseOff && io.WantCaptureMouse;
	}
	if (event.type == Common::EVENT_KEYDOWN || event.type == Common::EVENT_KEYUP) {
		const bool down = event.type == Common::EVENT_KEYDOWN;
		// KeysDown has 512 entries, so other codes are not recorded; the modifiers below are still
		// updated.
		if ((int)event.kbd.keycode > 0 && (int)event.kbd.keycode < 512)
			io.KeysDown[(int)event.kbd.keycode] = down;
		io.KeyCtrl = (event.kbd.flags & Common::KBD_CTRL) != 0;
		io.KeyShift = (event.kbd.flags & Common::KBD_SHIFT) != 0;
		io.KeyAlt = (event.kbd.flags & Common::KBD_ALT) != 0;
		// Control characters and Ctrl combinations are not text. The test uses KeyCtrl as just set
		// from this event.
		if (shown && down && event.kbd.ascii >= 32 && event.kbd.ascii != 127 && !io.KeyCtrl)
			io.AddInputCharacter(event.kbd.ascii);
		return shown && io.WantCaptureKeyboard;
	}
	return false;
}

// --- Headless ---

HeadlessImGuiLayer::HeadlessImGuiLayer(BaseSystem &system) : _system(system) {
}

HeadlessImGuiLayer::~HeadlessImGuiLayer() {
}

void HeadlessImGuiLayer::setCallbacks(const OSystem::ImGuiCallbacks &callbacks) {
	// The core goes first, so the pictures still exist while the cleanup callback runs.
	_core.setCallbacks(callbacks);
	if (callbacks.empty())
		_textures.clear();
}

void *HeadlessImGuiLayer::makeTexture(const Graphics::Surface &surface, const byte *palette, int paletteCount) {
	Common::ScopedPtr<ImGuiImage> image(new ImGuiImage());
	if (!convertToImGuiImage(surface, palette, paletteCount, *image))
		return nullptr;
	// The handle is the address of the heap object, which stays the same when ownership moves into
	// the array or the array grows.
	void *handle = image.get();
	_textures.push_back(std::move(image));
	return handle;
}

const ImGuiImage *HeadlessImGuiLayer::texture(void *handle) const {
	// Handles are compared, not followed, so one from an earlier frame is not dereferenced.
	for (const auto &t : _textures)
		if (t.get() == handle)
			return t.get();
	return nullptr;
}

void HeadlessImGuiLayer::renderFrame() {
	if (!_core.hasContext())
		return;
	// Must come before the frame, since the render callback makes the new textures. It also ends
	// the old handles when no window is shown.
	_textures.clear();
	if (!_core.showsWindows()) {
		_core.skipFrame();
		return;
	}
	_core.newFrame((float)_system.getWidth(), (float)_system.getHeight(), _system.getMillis());
	(void)_core.endFrame();
}

bool HeadlessImGuiLayer::takeEvent(const Common::Event &event) {
	return _core.takeEvent(event);
}

} // End of namespace Backends
