/*
 * Checks the ImGui integration of the host without a window, first the palette-to-RGBA conversion
 * alone, then the layer behind the system object. The layer tests share one path: install() hands
 * plain function callbacks to the system, updateScreen() runs a frame that calls them, and the
 * callbacks record what they saw in g_calls. g_calls also carries settings the other way, so a
 * test changes what the next frame draws by writing to it. Input goes through the system's event
 * queue, and what pollEvent() still returns is what the game gets.
 */
#include "imgui/imgui-layer.h"
#include "backends/headless/headless-system.h"
#include "common/events.h"
#include "graphics/surface.h"
#include "testing/testing.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>
#include <sstream>

namespace {

using Backends::ImGuiImage;
using Testing::HostFixture;

// --- 8-bit surface to texture picture ---

// An 8-bit surface over pixels (not owned).
Graphics::Surface clut8(byte *pixels, int w, int h, int pitch) {
	// The surface only points at the caller's bytes, so the array must outlive it. pitch is in
	// bytes and may exceed w.
	Graphics::Surface s;
	s.w = (int16)w;
	s.h = (int16)h;
	s.pitch = pitch;
	s.pixels = pixels;
	s.format = Graphics::PixelFormat::createFormatCLUT8();
	return s;
}

struct ConvertCase {
	const char *name;
	// Counts entries of three bytes, not bytes: the 9-byte palette holds 3, and passing 2 puts
	// index 2 out of range.
	int paletteCount;
	byte pixel;
	uint32 rgb; // expected 0xRRGGBB
};

TEST(ImGuiTexture, PaletteIndicesBecomeOpaqueColours) {
	byte palette[3 * 3] = { 0, 0, 0, 0x10, 0x20, 0x30, 0xFF, 0x80, 0x01 };
	const ConvertCase cases[] = {
		{ "first entry", 3, 0, 0x000000 },
		{ "middle entry", 3, 1, 0x102030 },
		{ "last entry", 3, 2, 0xFF8001 },
		{ "index past the palette is black", 2, 2, 0x000000 },
	};
	for (const ConvertCase &c : cases) {
		SCOPED_TRACE(c.name);
		// A 2x2 surface with a padded pitch: only the first two bytes of a row are pixels.
		byte pixels[2 * 4] = { c.pixel, 1, 0xEE, 0xEE, 2, c.pixel, 0xEE, 0xEE };
		// With pitch 4 the second row starts at byte 4, so c.pixel is pixel 0 and pixel 3. A
		// conversion that ignored the pitch would read 0xEE as pixel 3, which is past the palette.
		const Graphics::Surface s = clut8(pixels, 2, 2, 4);
		ImGuiImage image;
		ASSERT_TRUE(Backends::convertToImGuiImage(s, palette, c.paletteCount, image));
		ASSERT_EQ(2, image.width);
		ASSERT_EQ(2, image.height);
		ASSERT_EQ(16u, image.rgba.size());
		// Packs red, green and blue of pixel i as 0xRRGGBB; alpha is left out and checked on its
		// own below.
		auto at = [&](int i) {
			return (uint32)(image.rgba[i * 4] << 16 | image.rgba[i * 4 + 1] << 8 | image.rgba[i * 4 + 2]);
		};
		EXPECT_EQ(c.rgb, at(0));
		EXPECT_EQ(c.rgb, at(3));
		// Pixel 1 holds index 1, so it shows that neighbours of the tested pixel keep their own
		// colour.
		EXPECT_EQ(c.paletteCount > 1 ? 0x102030u : 0u, at(1));
		for (int i = 0; i < 4; ++i)
			EXPECT_EQ(0xFF, image.rgba[i * 4 + 3]);
	}
}

TEST(ImGuiTexture, NothingIsMadeOfUnsuitableSurfaces) {
	byte palette[3] = { 1, 2, 3 };
	byte pixels[8] = {};
	// A valid surface that each check spoils in one way, so a refusal has a single cause.
	const Graphics::Surface s = clut8(pixels, 2, 2, 2);
	ImGuiImage image;
	EXPECT_FALSE(Backends::convertToImGuiImage(s, nullptr, 1, image)) << "no palette";
	Graphics::Surface wide = s;
	wide.format = Graphics::PixelFormat::createFormatARGB32();
	EXPECT_FALSE(Backends::convertToImGuiImage(wide, palette, 1, image)) << "not 8-bit";
	Graphics::Surface empty = s;
	empty.w = 0;
	EXPECT_FALSE(Backends::convertToImGuiImage(empty, palette, 1, image)) << "no pixels";
}

// --- The headless layer through the system object ---

struct Calls {
	// Counters and observations start from zero in SetUp(), so the tests can compare them with
	// exact numbers.
	int init = 0, render = 0, cleanup = 0;
	bool contextAtInit = false;
	bool showWindow = false;
	bool noMouse = false;
	// Read by onShown(), which counts only when a test passes it to install().
	bool shown = true;
	void *texture = nullptr;
	Graphics::Surface *surface = nullptr;
	const byte *palette = nullptr;
};
// Global because the callbacks take no arguments and have no other way to reach the running test.
Calls g_calls;

// Runs inside setImGuiCallbacks(), before any frame. The font atlas calls need a current context,
// so its presence is recorded first.
void onInit() {
	++g_calls.init;
	g_calls.contextAtInit = ImGui::GetCurrentContext() != nullptr;
	ImGui::GetIO().Fonts->AddFontDefault();
}

// Runs between the start and end of an ImGui frame, as Begin() and Text() require. The flag is set
// or cleared on every call because the IO configuration persists from frame to frame.
void onRender() {
	++g_calls.render;
	ImGuiIO &io = ImGui::GetIO();
	if (g_calls.noMouse)
		io.ConfigFlags |= ImGuiConfigFlags_NoMouse;
	else
		io.ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
	if (g_calls.showWindow) {
		// The window covers x 0 to 100 and y 0 to 80, so (20, 20) lies on it and (300, 190) does
		// not.
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(100, 80));
		ImGui::Begin("Tool");
		ImGui::Text("tool window");
		ImGui::End();
	}
	if (g_calls.surface)
		g_calls.texture = g_system->getImGuiTexture(*g_calls.surface, g_calls.palette, 2);
}

bool onShown() {
	return g_calls.shown;
}

void onCleanup() {
	++g_calls.cleanup;
}

class ImGuiLayerTest : public HostFixture {
protected:
	// g_calls is cleared before a test installs anything. The 320x200 screen contains both pointer
	// positions used below.
	void SetUp() override {
		HostFixture::SetUp();
		g_calls = Calls();
		host().system().initSize(320, 200);
	}
	void TearDown() override {
		// Removes the callbacks while the host still exists; the base TearDown() comes last.
		host().system().setImGuiCallbacks(OSystem::ImGuiCallbacks());
		HostFixture::TearDown();
	}
	// Installing calls onInit() at once. With shown left null, frames are built on each
	// updateScreen().
	void install(bool (*shown)() = nullptr) {
		OSystem::ImGuiCallbacks cb;
		cb.init = &onInit;
		cb.render = &onRender;
		cb.cleanup = &onCleanup;
		cb.shown = shown;
		host().system().setImGuiCallbacks(cb);
	}
	// Delivers one event through the system's event source; true when the game got it.
	bool gameGets(Common::EventType type, int x, int y) {
		Common::Event ev(type);
		ev.mouse = Common::Point((int16)x, (int16)y);
		host().system().queueEvent(ev);
		Common::Event out;
		bool got = false;
		// Drains the whole queue instead of stopping at the first match, so nothing left over can
		// answer a later call.
		while (host().system().getEventManager()->pollEvent(out))
			got = got || out.type == type;
		return got;
	}
};

TEST_F(ImGuiLayerTest, CallbacksRunInTheirOrderAndTheEmptySetEndsThem) {
	install();
	// No updateScreen() has run yet, so this init came from the installation itself.
	EXPECT_EQ(1, g_calls.init);
	EXPECT_TRUE(g_calls.contextAtInit);
	ASSERT_NE(nullptr, host().system().imGuiHost());
	host().system().updateScreen();
	host().system().updateScreen();
	EXPECT_EQ(2, g_calls.render);
	EXPECT_EQ(0, g_calls.cleanup);

	// A default-constructed set is the signal to shut down: cleanup runs once, then host and
	// context are gone.
	host().system().setImGuiCallbacks(OSystem::ImGuiCallbacks());
	EXPECT_EQ(1, g_calls.cleanup);
	EXPECT_EQ(nullptr, host().system().imGuiHost());
	EXPECT_EQ(nullptr, ImGui::GetCurrentContext());
	host().system().updateScreen();
	EXPECT_EQ(2, g_calls.render) << "no render after the empty set";
}

TEST_F(ImGuiLayerTest, TexturesAreMadeFromTheSurfaceAndLiveForOneFrame) {
	byte pixels[3] = { 0, 1, 1 };
	byte palette[6] = { 0, 0, 0, 0xAA, 0xBB, 0xCC };
	Graphics::Surface s = clut8(pixels, 3, 1, 3);
	// onRender() follows these pointers in each frame, so both locals must stay alive while frames
	// run.
	g_calls.surface = &s;
	g_calls.palette = palette;
	install();
	host().system().updateScreen();
	ASSERT_NE(nullptr, g_calls.texture);
	// The cast gives null for a missing host as well as for another layer type, so one assertion
	// covers both.
	auto *layer = dynamic_cast<Backends::HeadlessImGuiLayer *>(host().system().imGuiHost());
	ASSERT_NE(nullptr, layer);
	const ImGuiImage *image = layer->texture(g_calls.texture);
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(3, image->width);
	// Four bytes per pixel: byte 4 is the red of pixel 1, and byte 10 (2 * 4 + 2) is the blue of
	// pixel 2. Both pixels use palette entry 1, AA BB CC.
	EXPECT_EQ(0xAA, image->rgba[4]);
	EXPECT_EQ(0xCC, image->rgba[10]);
	EXPECT_EQ(1u, layer->textures().size());
	// This frame makes a texture of its own, so a count of 1 instead of 2 shows that the earlier
	// one was dropped.
	host().system().updateScreen();
	EXPECT_EQ(1u, layer->textures().size()) << "the previous frame's texture is released";

	// Without the layer the host makes none.
	host().system().setImGuiCallbacks(OSystem::ImGuiCallbacks());
	EXPECT_EQ(nullptr, g_system->getImGuiTexture(s, palette, 2));
}

TEST_F(ImGuiLayerTest, MouseOverAWindowStaysWithTheWindowUnlessNoMouseIsSet) {
	g_calls.showWindow = true;
	install();
	// The layer sees the pointer over the window, then a frame decides who wants the mouse.
	EXPECT_TRUE(gameGets(Common::EVENT_MOUSEMOVE, 20, 20)) << "ImGui did not want the mouse before a frame";
	// Two frames are needed: the first creates the window, and the second can find it under the
	// pointer.
	host().system().updateScreen();
	host().system().updateScreen();
	EXPECT_FALSE(gameGets(Common::EVENT_LBUTTONDOWN, 20, 20));
	host().system().updateScreen();
	EXPECT_FALSE(gameGets(Common::EVENT_LBUTTONUP, 20, 20));
	host().system().updateScreen();
	// Who wants the mouse is decided by the frame before the event.
	(void)gameGets(Common::EVENT_MOUSEMOVE, 300, 190);
	host().system().updateScreen();
	EXPECT_TRUE(gameGets(Common::EVENT_LBUTTONDOWN, 300, 190)) << "outside every window the game gets it";
	host().system().updateScreen();
	EXPECT_TRUE(gameGets(Common::EVENT_LBUTTONUP, 300, 190));

	// onRender() sets the flag in the middle of a frame, so only the second frame starts with it
	// in force.
	g_calls.noMouse = true;
	host().system().updateScreen();
	host().system().updateScreen();
	EXPECT_TRUE(gameGets(Common::EVENT_MOUSEMOVE, 20, 20));
	host().system().updateScreen();
	EXPECT_TRUE(gameGets(Common::EVENT_LBUTTONDOWN, 20, 20)) << "with NoMouse the game gets every mouse event";
}

TEST_F(ImGuiLayerTest, WhileNoWindowIsShownNoFrameIsBuiltAndTheGameGetsEveryEvent) {
	g_calls.showWindow = true;
	byte pixels[1] = { 0 };
	// Two black entries, because onRender() passes a palette count of 2.
	byte palette[6] = { 0 };
	Graphics::Surface s = clut8(pixels, 1, 1, 1);
	g_calls.surface = &s;
	g_calls.palette = palette;
	install(&onShown);
	auto *layer = dynamic_cast<Backends::HeadlessImGuiLayer *>(host().system().imGuiHost());
	ASSERT_NE(nullptr, layer);
	(void)gameGets(Common::EVENT_MOUSEMOVE, 20, 20);
	host().system().updateScreen();
	host().system().updateScreen();
	EXPECT_EQ(2, g_calls.render);
	EXPECT_FALSE(gameGets(Common::EVENT_LBUTTONDOWN, 20, 20)) << "the shown window takes the click";

	// Hidden: the window's last frame no longer decides, and no frame is built.
	g_calls.shown = false;
	// No frame runs between hiding and this event, so the release reaches the game even though the
	// window took the press.
	EXPECT_TRUE(gameGets(Common::EVENT_LBUTTONUP, 20, 20));
	host().system().updateScreen();
	host().system().updateScreen();
	EXPECT_EQ(2, g_calls.render);
	EXPECT_TRUE(layer->textures().empty()) << "the last frame's texture is released";
	EXPECT_TRUE(gameGets(Common::EVENT_LBUTTONDOWN, 20, 20));
	EXPECT_TRUE(gameGets(Common::EVENT_LBUTTONUP, 20, 20));
	// The key carries a character, which ImGui would queue until a frame consumed it; none is
	// built while hidden.
	Common::Event key(Common::EVENT_KEYDOWN);
	key.kbd = Common::KeyState(Common::KEYCODE_a, 'a');
	host().system().queueEvent(key);
	Common::Event out;
	bool gotKey = false;
	while (host().system().getEventManager()->pollEvent(out))
		gotKey = gotKey || out.type == Common::EVENT_KEYDOWN;
	EXPECT_TRUE(gotKey);
	EXPECT_EQ(0, ImGui::GetIO().InputQueueCharacters.Size) << "typed characters do not pile up unseen";

	// Shown again: frames resume and the window takes the mouse once a frame has run.
	g_calls.shown = true;
	host().system().updateScreen();
	host().system().updateScreen();
	// Two earlier frames plus these two; the hidden updates added nothing.
	EXPECT_EQ(4, g_calls.render);
	EXPECT_FALSE(gameGets(Common::EVENT_LBUTTONDOWN, 20, 20));
}

// The layer library and a layer without a window need no media library: SDL2 and OpenGL come
// only with the module that draws into a window.
TEST_F(ImGuiLayerTest, AWindowlessLayerMapsNoMediaLibrary) {
	g_calls.showWindow = true;
	install();
	host().system().updateScreen();
	// Linux lists here the files mapped into the process, including shared libraries.
	std::ifstream maps("/proc/self/maps");
	std::stringstream text;
	text << maps.rdbuf();
	const Common::String mapped(text.str().c_str());
	// Also guards the checks below: if the map could not be read, the text would be empty and they
	// would pass without proving anything.
	ASSERT_TRUE(mapped.contains("libtavrino_imgui.so")) << mapped.c_str();
	EXPECT_FALSE(mapped.contains("libtavrino_sdl_imgui.so"));
	EXPECT_FALSE(mapped.contains("libGL"));
	EXPECT_STREQ("", Testing::findMediaLibrary(mapped).c_str()) << mapped.c_str();
}

TEST_F(ImGuiLayerTest, ClipboardIsTheHostSystems) {
	install();
	// Six UTF-8 bytes that make four characters; C3 BC decodes to U+00FC, the third one.
	ImGui::SetClipboardText("Gr\xc3\xbc\xc3\x9f");
	const Common::U32String text = g_system->getClipboardText();
	ASSERT_EQ(4u, text.size());
	EXPECT_EQ(0xFCu, text[2]);
	// Now the other direction, from the system to ImGui.
	g_system->setClipboardText(Common::U32String::decodeUTF8("abc"));
	EXPECT_STREQ("abc", ImGui::GetClipboardText());
}

} // End of anonymous namespace
