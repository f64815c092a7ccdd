// The tool windows on headless Dear ImGui frames of a running scene: the on-screen toy
// keyboard hands the buttons clicked to the keyboard state, the actor viewer is drawn only
// while the "ImGui" channel is on, and a host dialog keeps both from drawing and from the mouse.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/debug-channels.h"
#include "common/events.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"
#include "gui/dialogs.h"
#include "gui/message.h"
#include "imgui/imgui-layer.h"

using namespace Nibra;

namespace {

// Dear ImGui keeps a window in its list after the code stops submitting it, so the Active test is
// what tells a window drawn now from one drawn earlier. A child window's name starts with its
// parent's name and a slash and ends in a generated id, hence the match by prefix; "Nibra
// Keyboard" can therefore also match the keyboard's child region. Null when there is no context.
ImGuiWindow *findWindow(const char *prefix) {
	ImGuiContext *g = ImGui::GetCurrentContext();
	if (!g)
		return nullptr;
	for (ImGuiWindow *w : g->Windows)
		if (Common::String(w->Name).hasPrefix(prefix) && w->Active)
			return w;
	return nullptr;
}

// The engine's run() returns only when the scene ends, so a test can act and look only from inside
// the frame hook. Each test therefore builds a list of steps, one per host frame, and hands it to
// run().
class ToolWindows : public ::testing::Test {
protected:
	void SetUp() override {
		NibraFixtures::SceneFiles files;
		NibraFixtures::ScriptAssembler a;
		// The main actor shows two more actors and then waits for a key bit nothing sets.
		a.spawn(2, 1, 0x03, "idle", 40, 30, 1).spawn(3, 2, 0x03, "idle", 5, 5, 0).waitKeySet(30).rootOff();
		// Both spawns name "idle" before it is placed here, so the code bytes are taken only after
		// this line.
		a.label("idle").waitKeySet(30);
		files.object.code = a.bytes();
		ASSERT_TRUE(NibraFixtures::writeScene(_host, "VIX/ENGLISH", files));
		ConfMan.setBool("shown_peripheral_warning", true, _host.target());
		ConfMan.setBool("nibra_language_chosen", true, _host.target());
		_engine = NibraFixtures::makeEngine(_host, "vix");
		ASSERT_TRUE(_engine);
	}
	void TearDown() override {
		// The debug channels outlive the fixture. Left on, this one would bring the actor viewer
		// up in a later test that expects it to be absent.
		DebugMan.disableDebugChannel(kDebugImGui);
		_engine.reset();
	}
	// The steps capture the test's locals by reference, which holds because run() returns before
	// the test body ends. The count checked at the end catches a scene that quit early and so
	// skipped expectations without failing them.
	void run(const std::vector<std::function<void()> > &steps) {
		_steps = steps;
		_host.system().setFrameHook(&ToolWindows::hook, this);
		Engine::resetQuitState();
		EXPECT_EQ(Common::kNoError, _engine->run().getCode());
		EXPECT_GE(_stepsRun, _steps.size()) << "the scene ended before every step ran";
	}
	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		ToolWindows *t = (ToolWindows *)refCon;
		const uint32 n = system.frameCount();
		// Frame n runs step n - 1, and the first frame past the list quits. With 3 steps, frames 1
		// to 3 run steps 0 to 2 and frame 4 ends the scene; frame 0 does nothing.
		if (n >= 1 && n - 1 < t->_steps.size()) {
			t->_steps[n - 1]();
			t->_stepsRun = n;
		} else if (n > t->_steps.size()) {
			Engine::quitGame();
		}
	}
	static std::vector<std::function<void()> > idle(uint n) {
		return std::vector<std::function<void()> >(n, [] {});
	}
	void queueMouse(Common::EventType type, float x, float y) {
		Common::Event ev(type);
		ev.mouse = Common::Point((int16)x, (int16)y);
		_host.system().queueEvent(ev);
	}
	// Where a button of the keyboard lies: the body's child region plus its layout position.
	ImVec2 keyCentre(float x, float y, float w, float h) {
		ImGuiWindow *body = findWindow("Nibra Keyboard/toy_keyboard_body");
		EXPECT_TRUE(body);
		if (!body)
			return ImVec2(0, 0);
		// For SUN at (604, 132), 80 by 42, the centre lies 644 right of and 153 below the body's
		// corner. The position is read afresh on each call, so the result follows a window that
		// was moved.
		return ImVec2(body->Pos.x + x + w / 2, body->Pos.y + y + h / 2);
	}

	Testing::TestHost _host;
	Common::ScopedPtr<NibraEngine> _engine;
	std::vector<std::function<void()> > _steps;
	uint32 _stepsRun = 0;
};

TEST_F(ToolWindows, AClickOnSunHoldsItsKey) {
	ConfMan.setBool("use_imgui_keyboard", true, _host.target());
	ImVec2 sun;
	// Moving a window by name has no effect until the window exists, so two frames pass first. The
	// move and the reading of the key's centre are separate steps for the same reason: the body
	// takes its new place when it is next drawn.
	std::vector<std::function<void()> > steps = idle(2);
	// The game's screen is 320 x 200 and the pointer stays on it: the window is moved up and
	// left so that its sun and moon keys lie on the screen.
	steps.push_back([&] { ImGui::SetWindowPos("Nibra Keyboard", ImVec2(-420, -60)); });
	steps.push_back([&] {
		EXPECT_TRUE(findWindow("Nibra Keyboard"));
		EXPECT_FALSE(findWindow("Nibra Actors")) << "the viewer needs the channel";
		sun = keyCentre(604, 132, 80, 42);
		queueMouse(Common::EVENT_MOUSEMOVE, sun.x, sun.y);
	});
	steps.push_back([&] { queueMouse(Common::EVENT_LBUTTONDOWN, sun.x, sun.y); });
	// An empty step gives the queued button event a frame to reach the window and the engine
	// before the result is read.
	steps.push_back([&] {});
	steps.push_back([&] {
		EXPECT_EQ(_engine->screenKeysDown(), 0x000001u) << "held";
		EXPECT_TRUE(_state && (_state->heldKeys & 1));
		queueMouse(Common::EVENT_LBUTTONUP, sun.x, sun.y);
	});
	steps.push_back([&] {
		EXPECT_EQ(_engine->screenKeysReleased(), 0x000001u) << "the release edge, before the next scan";
		EXPECT_EQ(_engine->screenKeysDown(), 0u);
	});
	steps.push_back([&] {
		EXPECT_EQ(_engine->screenKeysDown(), 0u);
		EXPECT_EQ(_state->releasedKeys, 0u) << "handed over and forgotten";
		// The release reached the keyboard state.
		const ImVec2 moon = keyCentre(604, 188, 80, 42);
		// The pointer goes to MOON a frame before the button does, so the press arrives with the
		// pointer already over the key.
		queueMouse(Common::EVENT_MOUSEMOVE, moon.x, moon.y);
	});
	steps.push_back([&] {
		const ImVec2 moon = keyCentre(604, 188, 80, 42);
		queueMouse(Common::EVENT_RBUTTONDOWN, moon.x, moon.y);
	});
	steps.push_back([&] {
		const ImVec2 moon = keyCentre(604, 188, 80, 42);
		queueMouse(Common::EVENT_RBUTTONUP, moon.x, moon.y);
	});
	steps.push_back([&] {});
	steps.push_back([&] {
		EXPECT_EQ(_state->latchedKeys, 0x000200u) << "a right click latches MOON";
		EXPECT_EQ(_engine->screenKeysHeld(), 0x000200u);
		// A latched key counts as held by the screen keyboard but not as down, unlike the clicked
		// SUN above.
		EXPECT_EQ(_engine->screenKeysDown(), 0u);
	});
	run(steps);
}

TEST_F(ToolWindows, TheHandsetSwitchAndClosingTheWindow) {
	ConfMan.setBool("use_imgui_keyboard", true, _host.target());
	ImVec2 handset;
	std::vector<std::function<void()> > steps = idle(2);
	steps.push_back([&] { ImGui::SetWindowPos("Nibra Keyboard", ImVec2(0, -100)); });
	steps.push_back([&] {
		handset = keyCentre(24, 46, 92, 258);
		queueMouse(Common::EVENT_MOUSEMOVE, handset.x, handset.y);
	});
	steps.push_back([&] { queueMouse(Common::EVENT_LBUTTONDOWN, handset.x, handset.y); });
	steps.push_back([&] { queueMouse(Common::EVENT_LBUTTONUP, handset.x, handset.y); });
	steps.push_back([&] {});
	steps.push_back([&] {
		EXPECT_EQ(_state->heldKeys, 0x002000u) << "a click switches the handset on";
		EXPECT_EQ(_engine->screenKeysDown(), 0x002000u);
		// A latched key as a right click on MOON leaves it.
		_state->latchedKeys = 0x000200;
		// Closes the window with one key held and one latched, so the next step can tell the two
		// apart: only 0x002000 may come out as released, not 0x002200.
		_state->keyboardOpen = false;
	});
	steps.push_back([&] {
		EXPECT_EQ(_engine->screenKeysDown(), 0u);
		EXPECT_EQ(_engine->screenKeysReleased(), 0x002000u) << "held keys are released, latches just dropped";
		EXPECT_EQ(_engine->screenKeysHeld(), 0u);
		EXPECT_EQ(_state->heldKeys | _state->latchedKeys | _state->releasedKeys, 0u);
		EXPECT_FALSE(findWindow("Nibra Keyboard"));
	});
	run(steps);
}

TEST_F(ToolWindows, TheActorViewerOnlyWithTheChannel) {
	DebugMan.enableDebugChannel(kDebugImGui);
	ConfMan.setBool("use_imgui_keyboard", false, _host.target());
	std::vector<std::function<void()> > steps = idle(4);
	steps.push_back([&] {
		EXPECT_TRUE(findWindow("Nibra Actors"));
		EXPECT_TRUE(findWindow("Nibra Actors/nibra_actor_map"));
		EXPECT_TRUE(findWindow("Nibra Actors/nibra_actor_table_child"));
		EXPECT_FALSE(findWindow("Nibra Keyboard")) << "the keyboard needs its option";
		EXPECT_TRUE(_state->actorsOpen);
		// The next frame draws the viewer in its other layout, and the step after it checks that
		// the window is still there.
		_state->treeView = true;
	});
	steps.push_back([&] {});
	steps.push_back([&] {
		EXPECT_TRUE(findWindow("Nibra Actors"));
		// The keyboard keeps the frames coming; the viewer goes with the channel.
		DebugMan.disableDebugChannel(kDebugImGui);
		ConfMan.setBool("use_imgui_keyboard", true, _host.target());
	});
	steps.push_back([&] {});
	steps.push_back([&] {
		EXPECT_TRUE(findWindow("Nibra Keyboard"));
		EXPECT_FALSE(findWindow("Nibra Actors"));
		// Also passes when the window state itself is gone.
		EXPECT_FALSE(_state && _state->actorsOpen);
	});
	run(steps);
}

// Stands in for the user while a modal dialog runs: it draws one frame of the tool windows from
// inside runModal and keeps the two flag bits as they were then. The start value -1 cannot equal
// 0x30, so a runner that was never called fails the test.
struct DialogProbe {
	int flags = -1;
	static void runner(GUI::Dialog &dialog, void *refCon) {
		(void)dialog;
		// A frame of the tool windows while the dialog is up.
		onImGuiRender();
		((DialogProbe *)refCon)->flags = ImGui::GetIO().ConfigFlags & 0x30;
	}
};

TEST_F(ToolWindows, AHostDialogKeepsTheMouseForTheGame) {
	DebugMan.enableDebugChannel(kDebugImGui);
	ConfMan.setBool("use_imgui_keyboard", true, _host.target());
	DialogProbe probe;
	std::vector<std::function<void()> > steps = idle(3);
	steps.push_back([&] {
		EXPECT_EQ(ImGui::GetIO().ConfigFlags & 0x30, 0);
		GUI::GuiManager::instance().setDialogRunner(&DialogProbe::runner, &probe);
		GUI::MessageDialog dialog("question", "Yes", "No");
		dialog.runModal();
		// The manager holds a pointer to a local of this test, so the runner is taken out again
		// before the probe goes away.
		GUI::GuiManager::instance().setDialogRunner(nullptr, nullptr);
		EXPECT_EQ(probe.flags, 0x30);
	});
	steps.push_back([&] {});
	steps.push_back([&] {
		EXPECT_EQ(ImGui::GetIO().ConfigFlags & 0x30, 0) << "given back after the dialog";
		EXPECT_TRUE(findWindow("Nibra Keyboard"));
	});
	run(steps);
}

} // End of anonymous namespace

namespace {

TEST(NibraActorViewer, GuardedScriptReads) {
	Testing::TestHost host;
	NibraFixtures::SceneFiles files;
	files.object.code = NibraFixtures::bytesOf({ 0x34, 0x12, 0x78, 0x56 });
	ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
	EXPECT_FALSE(e->debugScriptHasRange(0, 2)) << "no object file yet";
	EXPECT_EQ(e->debugScriptReadWord(20), 0);
	e->gameConfigInit();
	e->iniReadGameConfig();
	e->iniSelectGameDataPath(2);
	Common::Array<byte> work(kSceneWorkBufferLarge);
	ASSERT_TRUE(e->assetsLoad(0x4000, work.data()));
	const uint32 size = e->objFile()->fileSize;
	// The code follows the 20-byte file header, and words are little-endian: bytes 34 12 at offset
	// 20 read as 0x1234.
	EXPECT_EQ(e->debugScriptReadWord(20), 0x1234);
	EXPECT_EQ(e->debugScriptReadWord(22), 0x5678);
	EXPECT_TRUE(e->debugScriptHasRange(size - 2, 2));
	EXPECT_FALSE(e->debugScriptHasRange(size - 1, 2));
	EXPECT_EQ(e->debugScriptReadWord(size - 1), 0) << "a word past the end reads 0";
	// Offset 0xFFFFFFFF plus 2 wraps to 1 in 32 bits, so a bounds check that adds first would let
	// this read through.
	EXPECT_EQ(e->debugScriptReadWord(0xFFFFFFFF), 0);
	// Locals are destroyed in reverse order, so work goes before the engine; unloading here
	// happens while both still exist.
	e->assetsUnload();
}

} // End of anonymous namespace
