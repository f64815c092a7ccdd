#ifndef TOVAN_DEBUGGER_DEBUGGER_H
#define TOVAN_DEBUGGER_DEBUGGER_H

// The script debugger's Dear ImGui windows. The engine hands the three callbacks to the host
// at start-up; the debug channel "ImGui" switches everything on. All of it runs on the
// frame-loop thread inside the host's render callback.

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "tovan/debugger/listing.h"

namespace Tovan {

void onImGuiInit();
void onImGuiRender();
// True while the tool windows are switched on (the ImGui debug channel).
bool onImGuiShown();
void onImGuiCleanup();

// The game view's overlays.
#ifdef TAVRINO_HAVE_IMGUI
bool shouldDrawPathfindingOverlay();
bool shouldDrawDebugOutputOverlay();
bool shouldDrawPathOverlay();
#else
// Without the tool windows nothing can turn an overlay on.
inline bool shouldDrawPathfindingOverlay() { return false; }
inline bool shouldDrawDebugOutputOverlay() { return false; }
inline bool shouldDrawPathOverlay() { return false; }
#endif

// The window and overlay switches, in the Debug menu's order.
enum DebugSwitch {
	kSwitchScript,
	kSwitchObjectScripts,
	kSwitchVariables,
	kSwitchBreakpoints,
	kSwitchSceneObjects,
	kSwitchInventory,
	kSwitchAnimations,
	kSwitchSceneMaps,
	kSwitchImageResources,
	kSwitchDebugOutput,
	kSwitchPathfindingOverlay,
	kSwitchDebugOutputOverlay,
	kSwitchPathOverlay,
	kSwitchSoundMusic,
	kSwitchTextLog,
	kSwitchCount
};
bool &debugSwitch(DebugSwitch which);
// Every switch off, the animation viewer's too (as at start).
void resetDebugSwitches();
// Every window as at start: the switches off, no listing kept, nothing selected. The windows'
// state lives in the module, past the engine: the engine calls this as it ends, so that the
// next game neither draws the last one's overlays nor lists its scripts.
void resetDebuggerWindows();

// Begins a window with its size for the first use (none when 0) and its close box; false, with
// the window already ended, while it is collapsed.
bool beginDebuggerWindow(const char *title, bool *open, float width, float height);

// --- Scene Script window ---
Common::Array<DecompiledLine> &sceneScriptLines();
// The scene whose script the listing shows (-1: none yet).
int32 &sceneScriptListingScene();
Common::Array<uint32> &collapsedBlockOffsets();
bool isBlockCollapsed(uint32 offset);
void toggleBlockCollapsed(uint32 offset);

// --- Tools menu ---
struct ToolsState {
	int32 scene = 1;
	int32 saveSlot = 0;
	int32 loadSlot = 0;
};
ToolsState &toolsState();
// A slot typed into a window, kept in the game's own save slots 0..9.
int32 clampSaveSlot(int32 slot);
void runToolsSave();
void runToolsLoad();

// The Copy text of a listing: two spaces per level, then "%04x: %s\n" a line.
Common::String listingClipboardText(const Common::Array<DecompiledLine> &lines);

// --- Inspector windows (Scene Objects, Inventory, Animations, Image Resources) ---
// Nothing selected, highlighted, filtered or open in them (as at start).
void resetInspectorWindows();
void drawSceneObjectsWindow();
void drawSceneObjectsHighlight();
void drawAnimationViewer();
// Opens the animation viewer on an object's animation entry (-1: its overload animation).
void openAnimationViewer(uint16 objectId, int32 blobIndex);
bool &animationViewerOpen();
void drawInventoryWindow();
void drawAnimationsWindow();
void drawImageResourcesWindow();
// An orientation typed into Scene Objects, kept in 0..17.
uint16 clampOrientation(int value);
// Writes "obj_<id>_dump.json" of an object (and its character, when it has one) through the
// host's dump-file service; the file name comes from the id alone. False when it cannot open.
bool dumpObjectJson(uint16 objectId);
// The dump's text, line by line as written.
Common::String objectDumpText(uint16 objectId);

// --- Scene map and sound windows ---
void drawSceneMapsWindow();
void drawSoundMusicWindow();
int32 &selectedMapMode();
int32 &selectedVoice();
// A voice index chosen in the window, kept in 0..8.
int32 clampVoice(int32 voice);

} // End of namespace Tovan

#endif
