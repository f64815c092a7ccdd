// The script debugger's windows, headless on the demo game: the "ImGui" channel switches all of
// them, the Scene Script listing follows the scene, its gutter sets breakpoints, and the values
// typed into the windows stay in their ranges.

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "backends/headless/headless-system.h"
#include "common/debug-channels.h"
#include "common/events.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "fixtures/demo_game.h"
#include "imgui/imgui-layer.h"
#include "testing/testing.h"
#include "tovan/characters.h"
#include "tovan/debugger/breakpoints.h"
#include "tovan/debugger/debugger.h"
#include "tovan/detection.h"
#include "tovan/game_objects.h"
#include "tovan/metaengine.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

using namespace Tovan;

namespace {

// Runs the engine headless on the demo game and checks the debugger windows from inside its frame
// loop. A test queues closures, one per frame; the fixture's frame hook runs them in order and
// then asks the game to quit, so checks see the state left by real frames. Input queued or values
// changed in one step are checked in a later one. The debugger's switches, breakpoints and pause
// flags are global, so the fixture resets them around each of its tests. One test needs no engine
// and calls the clamping functions directly.
const char *const kAllWindows[] = {
	"TOVAN Debug", "Scene Script", "Object Scripts", "Breakpoints", "Script Variables", "Scene Objects",
	"###AnimViewer", "Inventory", "Animations", "Scene Maps", "Image Resources", "Debug Output", "Text Log",
	"Sound/Music",
};

// ImGui keeps a window's record after it stops being drawn, so finding it is not enough: Active
// tells whether it was submitted this frame. A name beginning with ### is found by that part
// alone, whatever title stands in front of it.
bool windowDrawn(const char *name) {
	ImGuiWindow *w = ImGui::FindWindowByName(name);
	return w && w->Active;
}

// Plays the demo game headless; after frame n (from 1) the n-th step runs, and after the last
// one the game is asked to quit.
class DebuggerRun : public ::testing::Test {
protected:
	// The debugger state outlives a single test, so it is reset before the engine exists. The
	// listing's scene becomes -1, which matches no scene, so a listing left by an earlier test
	// cannot pass for the current one. The game files are written before the engine is created on
	// them.
	void SetUp() override {
		resetDebugSwitches();
		breakpointList().clear();
		_scriptDebugPaused = _scriptDebugStepRequested = false;
		sceneScriptListingScene() = -1;
		Common::String events;
		ASSERT_TRUE(TovanFixtures::writeDemoGame(_host.gameDir(), events));
		_engine.reset(_host.createEngine(_meta, tovanGameDescription()));
		ASSERT_TRUE(_engine);
	}
	// The engine goes first, while the debugger state is still as the test left it. A test that
	// already destroyed its engine may still come here, as the second reset finds nothing to
	// delete.
	void TearDown() override {
		_engine.reset();
		DebugMan.disableDebugChannel(kDebugImGui);
		resetDebugSwitches();
		breakpointList().clear();
	}
	// The quit request that ended an earlier run is cleared first, or it would carry over into
	// this one. A game that ends early would skip its remaining checks silently, hence the final
	// count. An ASSERT inside a step leaves only that step: later steps still run.
	void run(const std::vector<std::function<void()> > &steps) {
		_steps = steps;
		_host.system().setFrameHook(&DebuggerRun::hook, this);
		Engine::resetQuitState();
		EXPECT_EQ(Common::kNoError, _engine->run().getCode());
		EXPECT_GE(_stepsRun, _steps.size()) << "the game ended before every step ran";
	}
	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		DebuggerRun *r = (DebuggerRun *)refCon;
		const uint32 n = system.frameCount();
		// With 5 steps, frames 1 to 5 run steps 0 to 4 and frame 6 quits. Frame 0 does neither; n
		// is unsigned, so n >= 1 must be tested before n - 1 is used.
		if (n >= 1 && n - 1 < r->_steps.size()) {
			r->_steps[n - 1]();
			r->_stepsRun = n;
		} else if (n > r->_steps.size()) {
			Engine::quitGame();
		}
	}
	// Frames in which nothing is checked.
	static std::vector<std::function<void()> > idle(uint n) {
		return std::vector<std::function<void()> >(n, [] {});
	}
	static void allSwitches(bool on) {
		for (int i = 0; i < kSwitchCount; ++i)
			debugSwitch((DebugSwitch)i) = on;
	}
	Backends::ImGuiHost *layer() { return _host.system().imGuiHost(); }
	// Whether the windows keep a mouse event at (x, y) from the game.
	bool windowsKeep(Common::EventType type, int x, int y) {
		// Asks the layer directly, without the event queue, so the answer is there at once.
		// Without a layer nothing is kept and the result is false.
		Common::Event ev(type);
		ev.mouse = Common::Point((int16)x, (int16)y);
		return layer() && layer()->takeEvent(ev);
	}
	// Goes through the system's event queue, unlike windowsKeep(), so a step should look for the
	// effect in a later frame. Fractions of a pixel are cut off.
	void queueMouse(Common::EventType type, float x, float y) {
		Common::Event ev(type);
		ev.mouse = Common::Point((int16)x, (int16)y);
		_host.system().queueEvent(ev);
	}
	TovanEngine &engine() { return *static_cast<TovanEngine *>(_engine.get()); }

	Testing::TestHost _host;
	TovanMetaEngine _meta;
	// Declared after the host and the meta engine, so it is destroyed before them even if
	// TearDown() did not empty it.
	Common::ScopedPtr<Engine> _engine;
	std::vector<std::function<void()> > _steps;
	uint32 _stepsRun = 0;
};

TEST_F(DebuggerRun, ChannelOffDrawsNothingAndTheGameGetsTheMouse) {
	// All window switches are on, so only the disabled channel can keep the windows away.
	allSwitches(true);
	std::vector<std::function<void()> > steps = idle(4);
	steps.push_back([&] {
		ASSERT_NE(nullptr, layer()) << "the engine handed the host its callbacks";
		for (const char *name : kAllWindows)
			EXPECT_FALSE(windowDrawn(name)) << name;
		// No frame is built while the channel is off.
		const ImDrawData *data = ImGui::GetDrawData();
		// ImGui returns null when it has no rendered frame, so null and an empty frame both pass.
		EXPECT_TRUE(!data || data->TotalVtxCount == 0);
		EXPECT_FALSE(windowsKeep(Common::EVENT_MOUSEMOVE, 20, 20));
		EXPECT_FALSE(windowsKeep(Common::EVENT_LBUTTONDOWN, 20, 20));
	});
	steps.push_back([&] { EXPECT_FALSE(windowsKeep(Common::EVENT_LBUTTONUP, 20, 20)); });
	run(steps);
	EXPECT_NE(nullptr, layer());
	// The host outlives the engine here, so its layer can still be asked for afterwards.
	_engine.reset();
	EXPECT_EQ(nullptr, layer()) << "the engine's destructor hands over the empty set";
}

TEST_F(DebuggerRun, ChannelOnDrawsEveryWindowAndMakesTextures) {
	DebugMan.enableDebugChannel(kDebugImGui);
	allSwitches(true);
	openAnimationViewer(1, 0);
	// 12 is out of range on purpose: the frames drawn before the check must bring it down to 8.
	// The -4 set later must likewise be 0 one step on.
	selectedVoice() = 12;
	std::vector<std::function<void()> > steps = idle(4);
	steps.push_back([&] {
		for (const char *name : kAllWindows)
			EXPECT_TRUE(windowDrawn(name)) << name;
		EXPECT_EQ(0, ImGui::GetIO().ConfigFlags & 0x30);
		EXPECT_EQ(8, selectedVoice()) << "the selected voice stays in 0..8";
		auto *headless = dynamic_cast<Backends::HeadlessImGuiLayer *>(layer());
		ASSERT_NE(nullptr, headless);
		EXPECT_FALSE(headless->textures().empty()) << "images and maps became textures of 8-bit surfaces";
		// The menu window lies at (20, 20): with the pointer there the windows keep the mouse.
		queueMouse(Common::EVENT_MOUSEMOVE, 20, 20);
		selectedVoice() = -4;
	});
	steps.push_back([&] {
		EXPECT_EQ(0, selectedVoice());
		// The pointer move queued in the previous step has been through a frame by now; ImGui
		// decides whether it wants the mouse from the position it knew when the frame began.
		EXPECT_TRUE(windowsKeep(Common::EVENT_LBUTTONDOWN, 20, 20));
		EXPECT_TRUE(windowsKeep(Common::EVENT_LBUTTONUP, 20, 20));
	});
	run(steps);
}

TEST_F(DebuggerRun, SceneScriptListingFollowsTheSceneAndTheGutterTogglesBreakpoints) {
	DebugMan.enableDebugChannel(kDebugImGui);
	debugSwitch(kSwitchScript) = true;
	// The steps capture these by reference to hand values from one frame to the next; they stay
	// alive until run() returns.
	ImVec2 gutter;
	uint32 firstOffset = 0;
	std::vector<std::function<void()> > steps = idle(3);
	steps.push_back([&] {
		EXPECT_EQ(1, sceneScriptListingScene()) << "built on the first frame in the scene";
		const Common::Array<DecompiledLine> expected = buildScriptListing(Scenes::instance().sceneScript.get());
		ASSERT_FALSE(expected.empty());
		ASSERT_EQ(expected.size(), sceneScriptLines().size());
		EXPECT_TRUE(sceneScriptLines()[0].text == expected[0].text);
		firstOffset = expected[0].offset;
		// The first line's gutter is the first item of the listing's child region.
		ImGuiWindow *child = nullptr;
		// ImGui names a child window after its parent, a slash and the child's own name plus an
		// ID, so only the prefix can be matched.
		for (ImGuiWindow *w : ImGui::GetCurrentContext()->Windows)
			if (Common::String(w->Name).hasPrefix("Scene Script/ScriptView"))
				child = w;
		ASSERT_NE(nullptr, child);
		// CursorStartPos is where the region's first item begins, in screen coordinates and with
		// scrolling applied. Half a line down lands in the middle of the first row.
		gutter = ImVec2(child->DC.CursorStartPos.x + 7, child->DC.CursorStartPos.y + ImGui::GetTextLineHeight() / 2);
		ASSERT_LT(gutter.y, 200.0f);
		queueMouse(Common::EVENT_MOUSEMOVE, gutter.x, gutter.y);
	});
	// Move, press and release each get their own frame, so the gutter is already hovered when the
	// button goes down and the click spans two frames.
	steps.push_back([&] { queueMouse(Common::EVENT_LBUTTONDOWN, gutter.x, gutter.y); });
	steps.push_back([&] { queueMouse(Common::EVENT_LBUTTONUP, gutter.x, gutter.y); });
	steps.push_back([&] {
		ASSERT_EQ(1u, breakpointList().size()) << "a click on the gutter sets a breakpoint";
		EXPECT_EQ(firstOffset, breakpointList()[0].offset);
		// Pause and breakpoint are removed so that neither holds up the scripts during the scene
		// change.
		_scriptDebugPaused = false;
		breakpointList().clear();
		// Collapses a block so that the later check for an empty list proves the rebuild cleared
		// it.
		toggleBlockCollapsed(firstOffset);
		engine().changeScene(2, true);
	});
	// Leaves eight frames for the scene change to take effect and the listing to be rebuilt.
	for (int i = 0; i < 8; ++i)
		steps.push_back([] {});
	steps.push_back([&] {
		ASSERT_EQ(2u, Scenes::instance().currentScene);
		EXPECT_EQ(2, sceneScriptListingScene()) << "rebuilt after the scene change";
		EXPECT_TRUE(collapsedBlockOffsets().empty()) << "the collapsed blocks are forgotten";
		const Common::Array<DecompiledLine> expected = buildScriptListing(Scenes::instance().sceneScript.get());
		ASSERT_EQ(expected.size(), sceneScriptLines().size());
	});
	run(steps);
}

TEST_F(DebuggerRun, ToolsSaveWritesTheGamesOwnFileListedAsSlot100Plus) {
	DebugMan.enableDebugChannel(kDebugImGui);
	// Typed 15 is kept as 9, so the file is SAVEGAME.9 and the list shows slot 109; -2 gives
	// SAVEGAME.0 and slot 100.
	const struct {
		int typed;
		int kept;
	} slots[] = { { 15, 9 }, { -2, 0 }, { 4, 4 } };
	std::vector<std::function<void()> > steps = idle(4);
	steps.push_back([&] {
		for (const auto &s : slots) {
			// The raw typed value goes into the state, so the save itself has to clamp it;
			// clampSaveSlot() is only checked beside it.
			toolsState().saveSlot = s.typed;
			EXPECT_EQ(s.kept, clampSaveSlot(s.typed));
			runToolsSave();
		}
	});
	run(steps);
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	for (const auto &s : slots) {
		EXPECT_TRUE(Common::ScopedPtr<Common::InSaveFile>(saves->openForLoading(Common::String::format("SAVEGAME.%d", s.kept))))
		    << s.kept;
	}
	const SaveStateList list = _meta.listSaves(_host.target().c_str());
	for (const auto &s : slots) {
		bool found = false;
		for (const SaveStateDescriptor &d : list)
			found = found || d.getSaveSlot() == 100 + s.kept;
		EXPECT_TRUE(found) << "slot " << 100 + s.kept;
	}
}

// The result is unsigned, so -1 has to be clamped before the conversion, or it would be stored as
// 65535.
TEST(DebuggerValues, OrientationsAreKeptIn0To17) {
	const struct {
		int typed;
		uint16 stored;
	} cases[] = { { 25, 17 }, { -1, 0 }, { 17, 17 }, { 3, 3 } };
	for (const auto &c : cases)
		EXPECT_EQ(c.stored, clampOrientation(c.typed)) << c.typed;
	EXPECT_EQ(8, clampVoice(9));
	EXPECT_EQ(0, clampVoice(-1));
}

TEST_F(DebuggerRun, DumpFileHoldsTheObjectsLines) {
	char cwd[4096];
	ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
	// The dump goes to the current directory under a bare file name, so the test moves into the
	// host's root and returns after the run.
	ASSERT_EQ(0, chdir(_host.rootDir().c_str()));
	Common::String text;
	uint verticalOffset = 0;
	std::vector<std::function<void()> > steps = idle(4);
	steps.push_back([&] {
		GameObject *o = GameObjects::getObjectByIndex(1);
		View1 *view = View1::find();
		ASSERT_TRUE(o && view);
		Character *c = view->getCharacterByIndex(1);
		ASSERT_TRUE(c);
		// The dump reports the character's position apart from the object's, so both are set.
		c->setPosition(Common::Point(100, 150));
		o->position = Common::Point(100, 150);
		o->sceneIndex = 1;
		o->orientation = 3;
		o->verticalOffsetScale = 7;
		o->hasScaling = true;
		o->hasShading = false;
		o->hasBoundsAttachment = true;
		o->boundsAttachmentObjectID = 4;
		o->overloadAnimTriggerDirection = 2;
		o->dataOffset = 4660;
		o->blobs.resize(2);
		o->blobs[0] = ByteArray(3, 1);
		o->blobs[1] = ByteArray(5, 1);
		// One key for two blobs: slot 1 has no entry and must be dumped with sourceKey 0.
		o->sourceKeys = Common::Array<uint16>{ 7 };
		o->walkSpeeds = Common::Array<uint16>{ 2, 3 };
		o->mirrors = Common::Array<byte>{ 0, 1 };
		// Read from the character instead of being written out as a number, so the expected text
		// follows whatever offset the character reports at this position.
		verticalOffset = c->getVerticalOffset();
		// Created only now, so that just the dump's own message is counted.
		Testing::WarningLog warnings;
		ASSERT_TRUE(dumpObjectJson(1));
		ASSERT_EQ(1u, warnings.messages.size());
		EXPECT_TRUE(warnings.messages[0].contains("Dumped character state to obj_1_dump.json"));
		Common::File f;
		ASSERT_TRUE(f.open(Common::FSNode(Common::Path(_host.rootDir() + "/obj_1_dump.json"))));
		text = f.readString(0, (uint32)f.size());
		// The world was changed for the dump: leave before the game draws it.
		Engine::quitGame();
	});
	run(steps);
	ASSERT_EQ(0, chdir(cwd));
	// The text is compared whole, so key order, indentation and line ends are part of what is
	// checked. If the step stopped early, text is still empty and the comparison fails.
	const Common::String expected = Common::String("{\n"
	                       "  \"index\": 1,\n"
	                       "  \"position\": [100, 150],\n"
	                       "  \"sceneIndex\": 1,\n"
	                       "  \"orientation\": 3,\n"
	                       "  \"verticalOffsetScale\": 7,\n"
	                       "  \"hasScaling\": true,\n"
	                       "  \"hasShading\": false,\n"
	                       "  \"hasBoundsAttachment\": true,\n"
	                       "  \"boundsAttachmentObjectID\": 4,\n"
	                       "  \"overloadAnimTriggerDirection\": 2,\n"
	                       "  \"dataOffset\": 4660,\n"
	                       "  \"blobs\": [\n"
	                       "    {\"slot\": 0, \"size\": 3, \"sourceKey\": 7, \"walkSpeed\": 2, \"mirror\": false},\n"
	                       "    {\"slot\": 1, \"size\": 5, \"sourceKey\": 0, \"walkSpeed\": 3, \"mirror\": true}\n"
	                       "  ],\n"
	                       "  \"character\": {\n"
	                       "    \"positionX\": 100,\n"
	                       "    \"positionY\": 150,\n"
	                       ) + Common::String::format("    \"verticalOffset\": %u\n", verticalOffset) +
	                                "  }\n"
	                                "}\n";
	EXPECT_STREQ(expected.c_str(), text.c_str());
}

} // End of anonymous namespace
