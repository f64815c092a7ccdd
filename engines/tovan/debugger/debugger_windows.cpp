// The debugger's callbacks, its menu window and the script windows: Scene Script, Object
// Scripts, Breakpoints, Script Variables, Debug Output and Text Log.

#include "tovan/debugger/debugger.h"
#include "tovan/debugger/breakpoints.h"
#include "tovan/characters.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

#include "common/debug.h"
#include "common/debug-channels.h"
#include "common/events.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <imgui.h>

namespace Tovan {

namespace {

const ImVec4 kContinueColour(0.2f, 0.6f, 0.2f, 1.0f);
const ImVec4 kPauseColour(0.6f, 0.2f, 0.2f, 1.0f);
const ImVec4 kCurrentLineColour(0.0f, 1.0f, 0.0f, 1.0f);
const ImVec4 kLineTextColour(0.6f, 0.6f, 0.6f, 1.0f);
// Packed colours for the draw list. In ImGui's default packing they read alpha, blue, green, red
// from the high byte down, so an enabled breakpoint is opaque red and a disabled one a duller,
// partly transparent red.
const ImU32 kBreakpointEnabled = 0xFF0000FF;
const ImU32 kBreakpointDisabled = 0xC8404080;

bool g_switches[kSwitchCount] = {};

// Label i names switch i in the Debug menu, so this order has to follow the DebugSwitch values.
// The array is sized by kSwitchCount, and a label left out would reach MenuItem as a null pointer.
const char *const kSwitchLabels[kSwitchCount] = {
	"Script", "Object Scripts", "Variables", "Breakpoints", "Scene Objects", "Inventory", "Animations",
	"Scene Maps", "Image Resources", "Debug Output", "Pathfinding Overlay", "Debug Output Overlay",
	"Path Overlay", "Sound/Music", "Text Log",
};

const struct {
	uint32 id;
	const char *name;
} kChannels[] = {
	{ kDebugGraphics, "Graphics" }, { kDebugPath, "Path" }, { kDebugFilePath, "FilePath" },
	{ kDebugInput, "Input" }, { kDebugImGui, "ImGui" }, { kDebugScript, "Script" },
};

bool g_followPC = true;

// Object Scripts window: the object chosen, and the listing of the one last shown.
int32 g_selectedObjectIndex = -1;
Common::Array<DecompiledLine> g_objectLines;
// 0xFFFF marks that no listing is held. drawObjectScriptsWindow rebuilds g_objectLines when the
// chosen object's index differs from this value, so whatever empties the listing has to put 0xFFFF
// back as well.
uint16 g_objectLinesId = 0xFFFF;

// Gives null while there is no engine, so callers test the result before they use it.
Script::ScriptExecutor *executor() {
	return g_engine ? g_engine->getScriptExecutor() : nullptr;
}

const char *yn(bool v) {
	return v ? "Y" : "N";
}

// Two spaces for a level; zero or a negative level gives an empty string.
Common::String indentOf(int32 levels) {
	Common::String s;
	for (int32 i = 0; i < levels; ++i)
		s += "  ";
	return s;
}

void copyListing(const Common::Array<DecompiledLine> &lines) {
	if (g_system)
		g_system->setClipboardText(Common::U32String::decodeUTF8(listingClipboardText(lines)));
}

// Goes round ImGui's printf-style Text, so a percent sign in a logged line is shown as it stands.
void textUnformatted(const Common::String &s) {
	ImGui::TextUnformatted(s.c_str(), s.c_str() + s.size());
}

// --- Menu window ---

void transferHeldItem() {
	// Nothing happens unless the view's panel is in state 2 and an item is active. The direction
	// then depends on the inventory shown: from the protagonist the item goes to an object in the
	// scene, from another source it goes to the protagonist.
	View1 *view = View1::find();
	if (!view || view->_panelState != 2 || !view->_activeInventoryItem)
		return;
	GameObject *item = view->_activeInventoryItem;
	GameObject *target = nullptr;
	if (view->isInventorySourceProtagonist()) {
		const uint32 scene = Scenes::instance().currentScene;
		for (const Common::ScopedPtr<GameObject> &o : GameObjects::instance().objects) {
			// The receiver is the first object of the current scene whose blob 19 is filled. The
			// size is tested before slot 19 is read, and the signed cast rejects scene indexes
			// from 0x8000 up.
			if (o && (int16)o->sceneIndex >= 0 && o->sceneIndex == scene && o->blobs.size() > 19 &&
			    !o->blobs[19].empty()) {
				target = o.get();
				break;
			}
		}
		// Without a receiver the item stays active and where it was.
		if (!target)
			return;
	} else {
		target = GameObjects::getProtagonistObject();
		if (!target)
			return;
	}
	view->transferInventoryItem(item, target);
	// The item has left this inventory, so it stops being the active one. The same source is then
	// set again, as the Inventory window also does after its edits.
	view->_activeInventoryItem = nullptr;
	view->setInventorySource(view->_inventorySource);
}

// A slot input kept in 0..9 after every edit, and its button.
void slotRow(const char *id, int32 &slot, const char *label, void (*action)()) {
	// The action takes no argument and reads its slot from toolsState, so slot has to refer to the
	// field that the action uses. An edit is clamped before the button is handled: a typed 42 is
	// already 9 when the action runs.
	ImGui::SetNextItemWidth(60);
	if (ImGui::InputInt(id, &slot, 1, 1))
		slot = clampSaveSlot(slot);
	ImGui::SameLine();
	if (ImGui::Button(label))
		action();
}

void drawMenuWindow() {
	ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
	ImGui::Begin("TOVAN Debug", nullptr,
	             ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse);
	if (ImGui::BeginMenuBar()) {
		if (ImGui::BeginMenu("Debug")) {
			for (int i = 0; i < kSwitchCount; ++i)
				if (ImGui::MenuItem(kSwitchLabels[i], nullptr, g_switches[i]))
					g_switches[i] = !g_switches[i];
			ImGui::EndMenu();
		}
		if (ImGui::BeginMenu("Log Channels")) {
			for (const auto &c : kChannels) {
				// Passing true asks about the channel itself. Without it, debug level 11 would
				// report every channel as enabled and the ticks would not show the real state.
				const bool on = DebugMan.isDebugChannelEnabled(c.id, true);
				if (ImGui::MenuItem(c.name, nullptr, on)) {
					// Unticking the ImGui entry also takes the debugger off the screen, because
					// onImGuiShown and onImGuiRender test that same channel.
					if (on)
						DebugMan.disableDebugChannel(c.id);
					else
						DebugMan.enableDebugChannel(c.id);
				}
			}
			ImGui::EndMenu();
		}
		if (ImGui::BeginMenu("Speed")) {
			static const char *const names[] = { "Normal", "Fast", "Slow" };
			// The place in names is the mode number: 0 normal, 1 fast, 2 slow. The status line at
			// the bottom of this window spells out the same numbers, so both have to change
			// together. MenuItem stands before the engine test so that the entry is drawn even
			// without an engine.
			for (int i = 0; i < 3; ++i)
				if (ImGui::MenuItem(names[i], nullptr, g_engine && g_engine->_gameSpeedMode == i) && g_engine)
					g_engine->setGameSpeedMode(i);
			ImGui::EndMenu();
		}
		if (ImGui::BeginMenu("Tools")) {
			View1 *view = View1::find();
			if (view) {
				bool autoClick = view->_autoClick != 0;
				if (ImGui::MenuItem("Auto-click (simulate repeated clicks)", nullptr, autoClick))
					view->_autoClick = autoClick ? 0 : 1;
			}
			ImGui::Separator();
			if (ImGui::MenuItem("Quick Start (Scene 6)") && g_engine)
				g_engine->changeScene(6, true);
			ImGui::Separator();
			ToolsState &tools = toolsState();
			ImGui::SetNextItemWidth(60);
			ImGui::InputInt("##scn", &tools.scene, 1, 10);
			ImGui::SameLine();
			// The range is tested when the button is pressed, not while typing: 600 stays in the
			// field and the button does nothing, while 1 and 512 are both accepted.
			if (ImGui::Button("Change Scene") && g_engine && tools.scene >= 1 && tools.scene <= 512)
				g_engine->changeScene((unsigned long)tools.scene, true);
			ImGui::Separator();
			if (ImGui::MenuItem("Run Script Executor") && g_engine)
				g_engine->runScriptExecutor(true);
			slotRow("##dosslot", tools.saveSlot, "Save to original DOS slot (SAVEGAME.N)", runToolsSave);
			slotRow("##dosloadslot", tools.loadSlot, "Load original DOS slot (SAVEGAME.N)", runToolsLoad);
			if (ImGui::MenuItem("Reset Background + Fade") && view && g_engine) {
				view->_background.copyFrom(g_engine->_backgroundSurface);
				view->startFading(4);
				view->redraw();
			}
			if (ImGui::MenuItem("Transfer Held Item (Drop)"))
				transferHeldItem();
			ImGui::EndMenu();
		}
		ImGui::EndMenuBar();
	}
	ImGui::Separator();
	const uint16 speed = g_engine ? g_engine->_gameSpeedMode : 0;
	ImGui::Text("Scene: %d | Speed: %s", (int)Scenes::instance().currentScene,
	            speed == 0 ? "Normal" : speed == 1 ? "Fast" : "Slow");
	ImGui::End();
}

// --- Scene Script ---

bool isBlockLine(const Common::String &text) {
	// Matched at the start of the line's text, so the operands that follow do not matter. A line
	// that matches gets a fold marker in the Scene Script window.
	static const char *const starts[] = { "ifTrue", "ifFalse", "compare", "ifInteraction", "else" };
	for (const char *s : starts)
		if (text.hasPrefix(s))
			return true;
	return false;
}

void drawSceneScriptWindow() {
	// On false the window has already been ended, so this return must not call ImGui::End. Returns
	// further down have to, as the branch for a missing script does.
	if (!beginDebuggerWindow("Scene Script", &g_switches[kSwitchScript], 700, 500))
		return;
	Script::ScriptExecutor *se = executor();
	Scenes &scenes = Scenes::instance();
	const int32 scene = (int32)scenes.currentScene;
	// The colour is pushed and popped inside the same branch, so ImGui's style stack stays
	// balanced even though a click flips _scriptDebugPaused halfway through.
	if (_scriptDebugPaused) {
		ImGui::PushStyleColor(ImGuiCol_Button, kContinueColour);
		if (ImGui::Button("Continue"))
			_scriptDebugPaused = false;
		ImGui::PopStyleColor();
		ImGui::SameLine();
		// While the script waits for a callback and _debugHold is not set, Step is drawn greyed
		// out and takes no click. Otherwise a click just raises the request flag; no opcode is run
		// from here.
		if (se && se->isWaitingForCallback() && !se->_debugHold) {
			ImGui::BeginDisabled();
			ImGui::Button("Step (waiting)");
			ImGui::EndDisabled();
		} else if (ImGui::Button("Step")) {
			_scriptDebugStepRequested = true;
		}
	} else {
		ImGui::PushStyleColor(ImGuiCol_Button, kPauseColour);
		if (ImGui::Button("Pause"))
			_scriptDebugPaused = true;
		ImGui::PopStyleColor();
	}
	ImGui::SameLine();
	ImGui::Checkbox("Follow PC", &g_followPC);
	ImGui::SameLine();
	if (ImGui::Button("Copy"))
		copyListing(sceneScriptLines());
	ImGui::SameLine();
	const bool executing = se && se->isExecuting();
	// The order of the tests sets which state wins: idle hides the others, and a pause hides a
	// wait. executing can be true only when there is an executor, so se is not null where it is
	// used here.
	const char *state = !executing ? "Idle"
	                    : _scriptDebugPaused ? "PAUSED"
	                    : se->isWaitingForCallback() ? "WAITING"
	                                                 : "RUNNING";
	ImGui::Text("| Scene: %d | Pos: %u/%u | %s | Obj: 0x%x", scene, se ? se->getDebugOpcodePosition() : 0,
	            se ? se->getScriptEndPosition() : 0, state, se ? (uint)(uint16)se->getExecutingObjectId() : 0u);
	ImGui::Separator();
	if (!scenes.sceneScript) {
		ImGui::End();
		return;
	}
	Common::Array<DecompiledLine> &lines = sceneScriptLines();
	// The listing is built once for a scene and then kept. The string source is set just for the
	// build and cleared afterwards, so the listing code keeps no pointer to strings that go away
	// with the scene. Fold marks are offsets into the old script and would close unrelated lines
	// of the new one, so they are dropped too.
	if (sceneScriptListingScene() != scene) {
		setListingStringSource(scenes.sceneStrings.get());
		lines = buildScriptListing(scenes.sceneScript.get());
		setListingStringSource(nullptr);
		sceneScriptListingScene() = scene;
		collapsedBlockOffsets().clear();
	}
	const uint32 pc = se ? se->getDebugOpcodePosition() : 0;
	const uint32 scriptEnd = se ? se->getScriptEndPosition() : 0;
	ImGui::BeginChild("ScriptView", ImVec2(0, 0), true);
	// Indent of the folded line whose body is being skipped, or -1 when nothing is. A fold at
	// indent 1 hides the following lines of indent 2 and 3, until a line of indent 1 or 0 ends the
	// skipping and is drawn itself.
	int32 skipDepth = -1;
	for (uint i = 0; i < lines.size(); ++i) {
		const DecompiledLine &line = lines[i];
		if (skipDepth >= 0) {
			if (line.indent > skipDepth)
				continue;
			skipDepth = -1;
		}
		// A line covers the bytes from its own offset up to the next line's: with lines at 0x10
		// and 0x14, a position of 0x12 marks the first. The next line is taken from the full
		// listing even if it is folded away, so a position inside a folded body marks no visible
		// line.
		const uint32 end = i + 1 < lines.size() ? lines[i + 1].offset : scriptEnd;
		const bool current = pc >= line.offset && pc < end;
		const bool block = isBlockLine(line.text);

		const ImVec2 gutter = ImGui::GetCursorScreenPos();
		const float lineH = ImGui::GetTextLineHeight();
		// Read before the button, so the tooltip tells what a click would do. The list is searched
		// again below because a toggle may have changed it, which would leave an earlier index
		// pointing at the wrong entry.
		const bool hadBreakpoint = findBreakpoint(line.offset) >= 0;
		const Common::String id = Common::String::format("##bp%u", line.offset);
		if (ImGui::InvisibleButton(id.c_str(), ImVec2(14, lineH)))
			toggleBreakpoint(line.offset);
		if (ImGui::IsItemHovered())
			ImGui::SetTooltip("%s", hadBreakpoint ? "Remove breakpoint" : "Set breakpoint");
		const int bp = findBreakpoint(line.offset);
		if (bp >= 0)
			ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(gutter.x + 6, gutter.y + lineH * 0.5f), 5,
			                                            breakpointList()[bp].enabled ? kBreakpointEnabled
			                                                                         : kBreakpointDisabled);
		ImGui::SameLine();
		if (current)
			ImGui::PushStyleColor(ImGuiCol_Text, kCurrentLineColour);
		const Common::String indent = indentOf(line.indent);
		if (block) {
			const bool collapsed = isBlockCollapsed(line.offset);
			// ImGui takes the part from ### on as the widget's identity. The change between [+]
			// and [-] therefore leaves it the same item, and the offset keeps it apart from other
			// lines.
			const Common::String label = Common::String::format("%04x: %s%s %s###line%u", line.offset, indent.c_str(),
			                                                    collapsed ? "[+]" : "[-]", line.text.c_str(), line.offset);
			if (ImGui::Selectable(label.c_str()))
				toggleBlockCollapsed(line.offset);
			// Uses the state from before the click, so folding or unfolding shows from the next
			// frame on.
			if (collapsed)
				skipDepth = line.indent;
		} else {
			ImGui::Text("%04x: %s%s", line.offset, indent.c_str(), line.text.c_str());
		}
		if (current) {
			ImGui::PopStyleColor();
			// Centres the current line while a script executes. With the script idle, or Follow PC
			// off, the view stays where the user scrolled it.
			if (g_followPC && executing)
				ImGui::SetScrollHereY(0.5f);
		}
	}
	ImGui::EndChild();
	ImGui::End();
}

// --- Object Scripts ---

void drawObjectScriptsWindow() {
	if (!beginDebuggerWindow("Object Scripts", &g_switches[kSwitchObjectScripts], 700, 500))
		return;
	Script::ScriptExecutor *se = executor();
	const bool executing = se && se->isExecuting();
	const uint32 scene = Scenes::instance().currentScene;
	const Common::Array<Common::ScopedPtr<GameObject>> &objects = GameObjects::instance().objects;
	ImGui::BeginChild("ObjList", ImVec2(200, 0), true, ImGuiWindowFlags_None);
	auto entries = [&](bool inScene) {
		// Serves both groups: the objects of the current scene, or those with scene index 0.
		// Objects without a script are left out. The widget's identity is the place in the array,
		// so the "> " marker of a running object does not alter it.
		for (uint i = 0; i < objects.size(); ++i) {
			const GameObject *o = objects[i].get();
			if (!o || o->script.empty() || o->sceneIndex != (inScene ? scene : 0u))
				continue;
			const bool running = executing && se->getExecutingObjectId() == o->index;
			const Common::String label = Common::String::format("%s0x%x (%u bytes)###obj%d", running ? "> " : "",
			                                                    o->index, o->script.size(), (int)i);
			if (running)
				ImGui::PushStyleColor(ImGuiCol_Text, kCurrentLineColour);
			if (ImGui::Selectable(label.c_str(), g_selectedObjectIndex == (int32)i))
				g_selectedObjectIndex = (int32)i;
			if (running)
				ImGui::PopStyleColor();
		}
	};
	ImGui::SetNextItemOpen(true, ImGuiCond_FirstUseEver);
	if (ImGui::TreeNode("Scene Objects")) {
		entries(true);
		ImGui::TreePop();
	}
	if (ImGui::TreeNode("Inventory/Global")) {
		entries(false);
		ImGui::TreePop();
	}
	ImGui::EndChild();
	ImGui::SameLine();
	ImGui::BeginChild("ObjScript", ImVec2(0, 0), true);
	// The choice is kept as a place in objects, not as an object id, so it is tested against the
	// array's size and for an empty entry on each draw.
	GameObject *o = g_selectedObjectIndex >= 0 && (uint32)g_selectedObjectIndex < objects.size()
	                    ? objects[g_selectedObjectIndex].get()
	                    : nullptr;
	if (o && !o->script.empty()) {
		// The listing is made when another object is chosen, so the strings are not read again in
		// each frame. Both streams are owned by this block; the string source has to be reset
		// before the block ends and frees them.
		if (o->index != g_objectLinesId) {
			Common::ScopedPtr<Common::MemoryReadStream> script(o->getScriptStream());
			Common::ScopedPtr<Common::MemoryReadStream> strings(
			    GameObjects::readGameObjectStrings(o->index, g_engine ? g_engine->getResourceStream() : nullptr));
			setListingStringSource(strings.get());
			g_objectLines = buildScriptListing(script.get());
			setListingStringSource(nullptr);
			g_objectLinesId = o->index;
		}
		if (ImGui::Button("Copy"))
			copyListing(g_objectLines);
		ImGui::SameLine();
		ImGui::Text("Object 0x%x%s | %u bytes | %u opcodes", o->index, o->sceneIndex == 0 ? " [inventory]" : "",
		            o->script.size(), g_objectLines.size());
		ImGui::Separator();
		// The opcode position belongs to whichever script is running. Without this test, the line
		// at the same offset in an idle object's listing would be marked as well.
		const bool running = executing && se->getExecutingObjectId() == o->index;
		const uint32 pc = se ? se->getDebugOpcodePosition() : 0;
		for (uint i = 0; i < g_objectLines.size(); ++i) {
			const DecompiledLine &line = g_objectLines[i];
			const uint32 end = i + 1 < g_objectLines.size() ? g_objectLines[i + 1].offset : o->script.size();
			const bool current = running && pc >= line.offset && pc < end;
			if (current)
				ImGui::PushStyleColor(ImGuiCol_Text, kCurrentLineColour);
			ImGui::Text("%04x: %s%s", line.offset, indentOf(line.indent).c_str(), line.text.c_str());
			if (current) {
				ImGui::PopStyleColor();
				ImGui::SetScrollHereY(0.5f);
			}
		}
	} else {
		ImGui::TextUnformatted("Select an object with a script from the list.");
	}
	ImGui::EndChild();
	ImGui::End();
}

// --- Breakpoints ---

void drawBreakpointsWindow() {
	if (!beginDebuggerWindow("Breakpoints", &g_switches[kSwitchBreakpoints], 350, 250))
		return;
	Common::Array<Breakpoint> &list = breakpointList();
	if (ImGui::Button("Clear All"))
		list.clear();
	ImGui::SameLine();
	ImGui::Text("(%u breakpoints)", list.size());
	ImGui::Separator();
	const Common::Array<DecompiledLine> &lines = sceneScriptLines();
	for (uint i = 0; i < list.size();) {
		// The rows share the labels "##en" and "X", and the pushed index tells them apart. It is
		// popped before an entry is removed, so the ID stack stays balanced on both paths.
		ImGui::PushID((int)i);
		ImGui::Checkbox("##en", &list[i].enabled);
		ImGui::SameLine();
		ImGui::Text("0x%04x", list[i].offset);
		// The text comes from the listing that the Scene Script window builds. If that is still
		// empty, or no line starts at the breakpoint's offset, the row shows the bare offset.
		for (const DecompiledLine &l : lines) {
			if (l.offset == list[i].offset) {
				ImGui::SameLine();
				ImGui::TextColored(kLineTextColour, "%s", l.text.c_str());
				break;
			}
		}
		ImGui::SameLine(ImGui::GetWindowWidth() - 30);
		const bool remove = ImGui::SmallButton("X");
		ImGui::PopID();
		if (remove)
			list.remove_at(i); // the next breakpoint moved into place i
		else
			++i;
	}
	ImGui::End();
}

// --- Script Variables ---

void drawVariablesWindow() {
	if (!beginDebuggerWindow("Script Variables", &g_switches[kSwitchVariables], 400, 500))
		return;
	Script::ScriptExecutor *se = executor();
	if (!se) {
		ImGui::End();
		return;
	}
	View1 *view = View1::find();
	if (ImGui::CollapsingHeader("Internal State", ImGuiTreeNodeFlags_DefaultOpen)) {
		ImGui::Text("Mouse Mode: 0x%x", (uint)se->_mouseMode);
		ImGui::Text("Interacted Object: 0x%x", se->_interactedObject);
		ImGui::Text("Interacted Other: 0x%x", se->_interactedOther);
		ImGui::Text("Script Skippable: %s", yn(se->_skippable));
		ImGui::Text("Inventory Action/Combine: %s/%s", yn(se->_invAction), yn(se->_invCombine));
		ImGui::Text("Path Walkable Result: %s", yn(se->_pathWalkable));
		ImGui::Text("Pickup In Progress: %s", yn(se->_pickupInProgress));
		ImGui::Text("Repeat Run Flag (0x0B isRepeatRun): %s", yn(se->getRepeatRunFlag()));
		ImGui::Text("Scene Init Run (0x26): %s", yn(se->getSpecialValue(0x26) != 0));
		ImGui::Text("Movement Repeat (0x27 areaRepeatRun): %s", yn(se->_areaRepeatRun));
		ImGui::Text("Walk Target Object: %u", se->_walkTarget);
		// A walk target of 0 is taken as none. Without a target, a view or a matching character,
		// the indented lines are left out.
		Character *c = se->_walkTarget && view ? view->getCharacterByIndex(se->_walkTarget) : nullptr;
		if (c) {
			ImGui::Text("  Position: (%d, %d)", c->getPosition().x, c->getPosition().y);
			ImGui::Text("  Final Dest: (%d, %d)", c->finalDest.x, c->finalDest.y);
			ImGui::Text("  HasMotionVOffset: %s  TargetVOffset: %u  VOffsetScale: %u", yn(c->hasPendingVerticalMotion()),
			            c->targetVerticalOffset, c->object ? c->object->verticalOffsetScale : 0);
		}
	}
	if (ImGui::CollapsingHeader("Runtime Specials (FF, read-only)", ImGuiTreeNodeFlags_DefaultOpen)) {
		for (uint i = 0; i < kSpecialValueNameCount; ++i) {
			const uint32 v = se->getSpecialValue(kSpecialValueNames[i].id);
			ImGui::Text("%-15s (FF:%02x) = %u (0x%x)", kSpecialValueNames[i].name, kSpecialValueNames[i].id, v, v);
		}
	}
	if (ImGui::CollapsingHeader("Variables (non-zero)", ImGuiTreeNodeFlags_DefaultOpen)) {
		for (int i = 0; i < (int)Script::kVariableCount; ++i) {
			const uint32 v = se->getVariableValue(i);
			if (v)
				ImGui::Text("[%03x] = %u (0x%x)", i, v, v);
		}
	}
	if (ImGui::CollapsingHeader("Dialogue Choices", ImGuiTreeNodeFlags_DefaultOpen)) {
		if (view && view->_dialogueChoiceShown) {
			ImGui::Text("Showing: Y | Count: %u", view->_choiceCount);
			ImGui::Text("BoxPos: (%d,%d)", view->_textBoxPosition.x, view->_textBoxPosition.y);
			const int lineH = (g_engine ? g_engine->_text._dialogueFontHeight : 0) + 2;
			const int firstY = view->_textBoxPosition.y + 9;
			Common::Point mouse;
			if (g_system && g_system->getEventManager())
				mouse = g_system->getEventManager()->getMousePos();
			int hovered = -1;
			if (mouse.y - firstY >= 0 && lineH > 0) {
				const int lineIndex = (mouse.y - firstY) / lineH;
				int total = 0;
				for (uint i = 0; i < view->_choiceLineCounts.size(); ++i) {
					total += view->_choiceLineCounts[i];
					if (total > lineIndex) {
						hovered = (int)i + 1;
						break;
					}
				}
			}
			ImGui::Text("Mouse: (%d,%d) | Hovered: %d", mouse.x, mouse.y, hovered);
			ImGui::Text("LineHeight: %d | FirstLineY: %d", lineH, firstY);
			// The line counts come from the view and the ids from the executor. The two lists may
			// differ in length, so a choice without an id shows 0.
			for (uint i = 0; i < view->_choiceLineCounts.size(); ++i)
				ImGui::Text("  Choice %u: %u lines, scriptIndex=%u", i + 1, view->_choiceLineCounts[i],
				            i < se->_dialogueChoiceIds.size() ? se->_dialogueChoiceIds[i] : 0);
			ImGui::Separator();
			for (uint i = 0; i < se->_dialogueChoices.size(); ++i) {
				ImGui::Text("  Choice %u:", i + 1);
				for (uint j = 0; j < se->_dialogueChoices[i].size(); ++j)
					ImGui::Text("    [%u] \"%s\"", j, se->_dialogueChoices[i][j].c_str());
			}
		} else {
			ImGui::TextUnformatted("Showing: N");
		}
		ImGui::Text("chosenDialogueOption (FF:0D): %d", (int)se->_dialogueResult);
	}
	ImGui::End();
}

// --- Debug Output and Text Log ---

void drawDebugOutputWindow() {
	if (!beginDebuggerWindow("Debug Output", &g_switches[kSwitchDebugOutput], 400, 300))
		return;
	Common::Point mouse;
	if (g_system && g_system->getEventManager())
		mouse = g_system->getEventManager()->getMousePos();
	// Shown as unsigned 16-bit values, so a coordinate of -1 reads 65535.
	ImGui::Text("Mouse: %u %u", (uint)(uint16)mouse.x, (uint)(uint16)mouse.y);
	if (View1 *view = View1::find()) {
		ImGui::Text("Hover Area: 0x%04x  Hotspot: 0x%04x", (uint)(uint16)view->_hoverArea,
		            (uint)(uint16)view->_hoverHotspot);
		ImGui::Text("Scaling: characterY=%u factor=%u", (uint)(uint16)view->_protagonistDrawY,
		            (uint)(uint16)view->_protagonistScale);
	}
	ImGui::Separator();
	if (g_engine)
		for (const Common::String &l : g_engine->_debugOutputLines)
			textUnformatted(l);
	ImGui::End();
}

void drawTextLogWindow() {
	if (!beginDebuggerWindow("Text Log", &g_switches[kSwitchTextLog], 500, 200))
		return;
	ImGui::BeginChild("TextLogScroll", ImVec2(0, 0), true);
	if (g_engine) {
		for (const Common::String &l : g_engine->_stringBoxLines)
			textUnformatted(l);
		g_engine->_stringBoxLines.clear();
	}
	ImGui::EndChild();
	ImGui::End();
}

} // End of anonymous namespace

// On true the caller draws its contents and must call ImGui::End. On false the window is already
// ended here, since ImGui wants an End for each Begin even when the window is collapsed. A width
// or height of 0 leaves the size to ImGui; otherwise the size applies to the first use, and a
// later resize by the user is kept.
bool beginDebuggerWindow(const char *title, bool *open, float width, float height) {
	if (width > 0 && height > 0)
		ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_FirstUseEver);
	if (ImGui::Begin(title, open))
		return true;
	ImGui::End();
	return false;
}

// Returns a reference so that a window can hand its address to beginDebuggerWindow, where the
// close button in the title bar clears it.
bool &debugSwitch(DebugSwitch which) {
	return g_switches[which];
}

// The animation viewer has an open flag of its own outside g_switches, so it is closed separately.
void resetDebugSwitches() {
	for (bool &s : g_switches)
		s = false;
	animationViewerOpen() = false;
}

// Puts the windows back to their starting state. The cached listings have to go together with
// their keys: with 0xFFFF and -1 in place, the next draw builds them anew. Breakpoints and the
// pause flag are not touched here.
void resetDebuggerWindows() {
	resetDebugSwitches();
	g_followPC = true;
	g_selectedObjectIndex = -1;
	g_objectLines.clear();
	g_objectLinesId = 0xFFFF;
	sceneScriptLines().clear();
	sceneScriptListingScene() = -1;
	collapsedBlockOffsets().clear();
	toolsState() = ToolsState();
	resetInspectorWindows();
}

Common::Array<DecompiledLine> &sceneScriptLines() {
	static Common::Array<DecompiledLine> lines;
	return lines;
}

// The scene that sceneScriptLines was built for, -1 for none. Writing -1 forces a rebuild at the
// next draw of the Scene Script window.
int32 &sceneScriptListingScene() {
	static int32 scene = -1;
	return scene;
}

// Offsets of the folded lines in the current scene script; an empty list means that all blocks are
// open.
Common::Array<uint32> &collapsedBlockOffsets() {
	static Common::Array<uint32> offsets;
	return offsets;
}

bool isBlockCollapsed(uint32 offset) {
	for (uint32 o : collapsedBlockOffsets())
		if (o == offset)
			return true;
	return false;
}

// Takes the offset out if it is there and adds it if not, so an offset stands in the list at most
// once.
void toggleBlockCollapsed(uint32 offset) {
	Common::Array<uint32> &offsets = collapsedBlockOffsets();
	for (uint i = 0; i < offsets.size(); ++i) {
		if (offsets[i] == offset) {
			offsets.remove_at(i);
			return;
		}
	}
	offsets.push_back(offset);
}

ToolsState &toolsState() {
	static ToolsState state;
	return state;
}

int32 clampSaveSlot(int32 slot) {
	return CLIP<int32>(slot, 0, 9);
}

void runToolsSave() {
	if (!g_engine)
		return;
	// Clamped again because toolsState can also be written without passing through the menu's
	// input field.
	const int slot = clampSaveSlot(toolsState().saveSlot);
	if (g_engine->saveOriginalGameState(slot).getCode() != Common::kNoError)
		warning("Failed to write original DOS save SAVEGAME.%d", slot);
	else
		debug("Wrote original DOS save SAVEGAME.%d", slot);
}

void runToolsLoad() {
	if (!g_engine)
		return;
	const int slot = clampSaveSlot(toolsState().loadSlot);
	// Original DOS slots go to loadGameState as 100 to 109, so slot 3 is loaded as 103.
	// saveOriginalGameState takes the bare slot number instead.
	if (g_engine->loadGameState(slot + 100).getCode() != Common::kNoError)
		warning("Failed to load original DOS save SAVEGAME.%d", slot);
	else
		debug("Loaded original DOS save SAVEGAME.%d", slot);
}

// Copies the whole listing, folded blocks included. The indent comes before the offset here,
// unlike in the windows: offset 0x1a at level 1 starts with two spaces and then "001a: ".
Common::String listingClipboardText(const Common::Array<DecompiledLine> &lines) {
	Common::String text;
	for (const DecompiledLine &l : lines)
		text += indentOf(l.indent) + Common::String::format("%04x: %s\n", l.offset, l.text.c_str());
	return text;
}

bool shouldDrawPathfindingOverlay() {
	return g_switches[kSwitchPathfindingOverlay];
}

bool shouldDrawDebugOutputOverlay() {
	return g_switches[kSwitchDebugOutputOverlay];
}

bool shouldDrawPathOverlay() {
	return g_switches[kSwitchPathOverlay];
}

void onImGuiInit() {
	ImGui::GetIO().Fonts->AddFontDefault();
}

void onImGuiCleanup() {
}

bool onImGuiShown() {
	return DebugMan.isDebugChannelEnabled(kDebugImGui, true);
}

void onImGuiRender() {
	ImGuiIO &io = ImGui::GetIO();
	// With the ImGui channel off, these flags keep ImGui from taking the mouse or changing its
	// cursor. They are cleared again as soon as the channel is on.
	const ImGuiConfigFlags mouseFlags = ImGuiConfigFlags_NoMouse | ImGuiConfigFlags_NoMouseCursorChange;
	if (!DebugMan.isDebugChannelEnabled(kDebugImGui, true)) {
		io.ConfigFlags |= mouseFlags;
		return;
	}
	io.ConfigFlags &= ~mouseFlags;
	// In drawing order; the windows without a switch here test their own.
	static const struct {
		// A switch that must be on for the window to be drawn, or -1 to call it in any case.
		// drawSceneObjectsHighlight has to come after drawSceneObjectsWindow, which decides in the
		// same frame whether there is something to highlight.
		int switchIndex;
		void (*draw)();
	} kWindows[] = {
		{ -1, drawMenuWindow },
		{ kSwitchScript, drawSceneScriptWindow },
		{ kSwitchObjectScripts, drawObjectScriptsWindow },
		{ kSwitchBreakpoints, drawBreakpointsWindow },
		{ kSwitchVariables, drawVariablesWindow },
		{ -1, drawSceneObjectsWindow },
		{ -1, drawSceneObjectsHighlight },
		{ -1, drawAnimationViewer },
		{ kSwitchInventory, drawInventoryWindow },
		{ kSwitchAnimations, drawAnimationsWindow },
		{ kSwitchSceneMaps, drawSceneMapsWindow },
		{ kSwitchImageResources, drawImageResourcesWindow },
		{ kSwitchDebugOutput, drawDebugOutputWindow },
		{ kSwitchTextLog, drawTextLogWindow },
		{ kSwitchSoundMusic, drawSoundMusicWindow },
	};
	for (const auto &w : kWindows)
		if (w.switchIndex < 0 || g_switches[w.switchIndex])
			w.draw();
}

} // End of namespace Tovan
