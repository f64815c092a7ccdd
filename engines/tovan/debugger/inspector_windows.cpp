// The inspector windows: Scene Objects (with its highlight and JSON dump), the animation
// viewer, Inventory, Animations, Image Resources, Scene Maps and Sound/Music.

#include "tovan/debugger/debugger.h"
#include "tovan/animation.h"
#include "tovan/characters.h"
#include "tovan/cursor.h"
#include "tovan/game_objects.h"
#include "tovan/music.h"
#include "tovan/pathfinding.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

#include "common/events.h"
#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/managed_surface.h"

#include <imgui.h>

namespace Tovan {

namespace {

// Entry d labels blob slot d in the DirAvail row of a character.
const char *const kDirectionLabels[8] = { "N", "NE", "E", "SE", "S", "SW", "W", "NW" };

// Decided afresh in each frame by drawSceneObjectsWindow and read by drawSceneObjectsHighlight.
// The rectangle is in game screen pixels, not window pixels.
bool g_highlightShown = false;
Common::Rect g_highlight;

bool g_animViewerOpen = false;
uint16 g_animViewerObject = 0;
// A slot in the object's blobs, or -1 for its overload blob.
int32 g_animViewerBlob = 0;

char g_inventoryFilter[64] = "";

int32 g_mapMode = 0;
// A place in the objects array, not an object id; -1 means that nothing is chosen.
int32 g_mapSelectedObject = -1;
int32 g_selectedVoice = 0;

const int kMapW = 320, kMapH = 200;

const char *yn(bool v) {
	return v ? "Y" : "N";
}

// A texture of an 8-bit surface with the engine's palette; 0 when the host makes none.
ImTextureID textureOf(const Graphics::ManagedSurface &s) {
	// An empty surface gives null as well. drawAnimationViewer relies on this to skip frames
	// without width or height before it divides by them.
	if (!g_system || !g_engine || s.w <= 0 || s.h <= 0)
		return nullptr;
	return (ImTextureID)g_system->getImGuiTexture(s.rawSurface(), g_engine->_palette.data(),
	                                              (int)g_engine->_palette.size());
}

// An integer input kept inside [lo, hi] before it is stored.
bool inputClamped(const char *label, int &value, int lo, int hi) {
	const bool changed = ImGui::InputInt(label, &value, 1, 100);
	// Clips on each call, whether or not the user changed the value. inputField16 therefore edits
	// a copy and writes it back only after a change.
	value = CLIP(value, lo, hi);
	return changed;
}

void inputField16(const char *label, uint16 &field) {
	// ImGui edits an int, so the field goes through a wider copy. A typed 70000 is stored as 65535
	// and -5 as 0, where a bare cast would wrap round.
	int v = field;
	if (inputClamped(label, v, 0, 65535))
		field = (uint16)v;
}

Common::String itemName(uint16 id) {
	Common::String name = lookupObjectHotspotName(id);
	if (name.empty())
		return "???";
	return Common::U32String(name, Common::kDos437).encode();
}

bool isCarriable(const GameObject *o) {
	// Objects 0 and 1 do not count as items. The size test has to come before slot 19 is read.
	return o && o->index > 1 && o->blobs.size() > 19 && !o->blobs[19].empty();
}

// Copies every non-zero pixel of a w x h picture into surface at (x, y).
void blitOpaque(Graphics::ManagedSurface &surface, int x, int y, int w, int h, const byte *pixels) {
	// Rows and pixels outside the surface are skipped, so x and y may be negative and the picture
	// may stick out on any side. pixels must hold w * h bytes, row after row without padding.
	for (int yy = 0; yy < h; ++yy) {
		if (y + yy < 0 || y + yy >= surface.h)
			continue;
		for (int xx = 0; xx < w; ++xx) {
			const byte p = pixels[yy * w + xx];
			if (p && x + xx >= 0 && x + xx < surface.w)
				*(byte *)surface.getBasePtr(x + xx, y + yy) = p;
		}
	}
}

// --- Scene Objects ---

void drawCharacterDetails(Character *c, uint idx) {
	GameObject *o = c->object;
	// The same labels come up for each character shown, so the index is pushed to keep their
	// widgets apart.
	ImGui::PushID((int)idx);
	int pos[2] = { c->getPosition().x, c->getPosition().y };
	if (ImGui::InputInt2("Position", pos))
		c->setPosition(Common::Point((int16)pos[0], (int16)pos[1]));
	int orient = o->orientation;
	// Typed values end up in 0 to 17, the range of clampOrientation.
	if (ImGui::InputInt("Orientation", &orient, 1, 100))
		o->orientation = clampOrientation(orient);
	ImGui::Text("Vertical Offset: %u", c->getVerticalOffset());
	ImGui::Checkbox("HasShading", &o->hasShading);
	ImGui::SameLine();
	ImGui::Checkbox("HasScaling", &o->hasScaling);
	ImGui::SameLine();
	ImGui::Checkbox("BoundsAttach", &o->hasBoundsAttachment);
	if (ImGui::TreeNode("Motion")) {
		inputField16("Target VOffset", c->targetVerticalOffset);
		inputField16("VOffset Delta", c->verticalOffsetDelta);
		inputField16("Distance Units", c->motionDistance);
		inputField16("Progress", c->motionProgress);
		ImGui::Text("Pending VOffset Motion: %s", yn(c->hasPendingVerticalMotion()));
		ImGui::TreePop();
	}
	if (ImGui::TreeNode("Pickup")) {
		inputField16("Frame Counter", c->pickupFrameCounter);
		ImGui::Checkbox("Item Transferred", &c->itemTransferred);
		ImGui::Text("Previous Orientation: %u", c->previousOrientation);
		ImGui::TreePop();
	}
	if (ImGui::TreeNode("Dirty Rect")) {
		ImGui::Text("Dirty: (%d,%d)-(%d,%d)", o->dirtyRect[0], o->dirtyRect[1], o->dirtyRect[2], o->dirtyRect[3]);
		ImGui::Text("LastDraw: (%d,%d) %ux%u", o->lastDrawRect.x, o->lastDrawRect.y, o->lastDrawRect.width,
		            o->lastDrawRect.height);
		ImGui::TreePop();
	}
	ImGui::Separator();
	ImGui::TextUnformatted("Movement:");
	ImGui::Checkbox("DirSet", &c->dirSet);
	// The row needs slots 0 to 7, so an object with fewer blobs gets none. A green label means
	// that the blob for that direction is filled, a grey one that it is empty.
	if (o->blobs.size() > 7) {
		ImGui::TextUnformatted("DirAvail: ");
		for (int d = 0; d < 8; ++d) {
			ImGui::SameLine(0, 4);
			ImGui::TextColored(o->blobs[d].empty() ? ImVec4(0.5f, 0.5f, 0.5f, 1.0f) : ImVec4(0.0f, 1.0f, 0.0f, 1.0f), "%s",
			                   kDirectionLabels[d]);
		}
	}
	if (ImGui::TreeNode("Animations")) {
		int shown = 0;
		for (uint b = 0; b < o->blobs.size(); ++b) {
			if (o->blobs[b].empty())
				continue;
			// Puts five buttons in a row. Counting the buttons drawn rather than the slots keeps
			// the rows full when empty slots are skipped.
			if (shown % 5)
				ImGui::SameLine();
			++shown;
			const Common::String label =
			    Common::String::format("Blob %d (%u frames)", (int)b, AnimBlobView(o->blobs[b]).frameCount());
			if (ImGui::Button(label.c_str()))
				openAnimationViewer(o->index, (int32)b);
		}
		// The overload blob has no slot number; -1 stands for it here, as viewerBlob expects.
		if (!o->overloadBlob.empty()) {
			const Common::String label = Common::String::format("Overload (%u frames, trigger orient=%u)",
			                                                    AnimBlobView(o->overloadBlob).frameCount(),
			                                                    (uint)(uint16)o->overloadAnimTriggerDirection);
			if (ImGui::Button(label.c_str()))
				openAnimationViewer(o->index, -1);
		}
		ImGui::TreePop();
	}
	if (ImGui::Button("Dump JSON"))
		(void)dumpObjectJson(o->index);
	ImGui::PopID();
}

// Finds the bytes for a viewer choice: a slot number, or -1 for the overload blob. Null covers a
// missing object, a number out of range and an empty blob alike. The pointer leads into the object
// itself, so it must not outlive it.
const ByteArray *viewerBlob(GameObject *o, int32 index) {
	if (!o)
		return nullptr;
	if (index >= 0 && (uint32)index < o->blobs.size() && !o->blobs[index].empty())
		return &o->blobs[index];
	if (index == -1 && !o->overloadBlob.empty())
		return &o->overloadBlob;
	return nullptr;
}

// --- Scene Maps ---

void plus(Graphics::ManagedSurface &s, int x, int y, byte colour) {
	// Draws two arms of five pixels each. Every pixel is tested against the surface, so a centre
	// at or beyond the edge is allowed.
	for (int d = -2; d <= 2; ++d) {
		if (x + d >= 0 && x + d < s.w && y >= 0 && y < s.h)
			*(byte *)s.getBasePtr(x + d, y) = colour;
		if (x >= 0 && x < s.w && y + d >= 0 && y + d < s.h)
			*(byte *)s.getBasePtr(x, y + d) = colour;
	}
}

void line(Graphics::ManagedSurface &s, Common::Point a, Common::Point b, byte colour) {
	const int dx = ABS(b.x - a.x), dy = ABS(b.y - a.y);
	// One step for each pixel along the longer axis, and at least one, so that two equal points do
	// not divide by zero. From (0,0) to (4,2) there are 4 steps, and y runs 0, 0, 1, 1, 2.
	const int steps = MAX(MAX(dx, dy), 1);
	for (int i = 0; i <= steps; ++i) {
		const int x = a.x + (b.x - a.x) * i / steps, y = a.y + (b.y - a.y) * i / steps;
		if (x >= 0 && x < s.w && y >= 0 && y < s.h)
			*(byte *)s.getBasePtr(x, y) = colour;
	}
}

bool insideMap(const Common::Point &p) {
	return p.x >= 0 && p.x < kMapW && p.y >= 0 && p.y < kMapH;
}

void copyMap(Graphics::ManagedSurface &dst, const Graphics::ManagedSurface &src) {
	// Makes dst a 320x200 8-bit copy of src. It is cleared first, so a smaller source leaves zeros
	// at the right and bottom instead of the previous frame's marks; a larger source is cut off.
	if (dst.w != kMapW || dst.h != kMapH)
		dst.create(kMapW, kMapH, Graphics::PixelFormat::createFormatCLUT8());
	dst.clear(0);
	for (int y = 0; y < MIN<int>(src.h, kMapH); ++y)
		for (int x = 0; x < MIN<int>(src.w, kMapW); ++x)
			*(byte *)dst.getBasePtr(x, y) = (byte)src.getPixel(x, y);
}

void characterPluses(Graphics::ManagedSurface &s) {
	View1 *view = View1::find();
	if (!view)
		return;
	for (const Common::ScopedPtr<Character> &c : view->_characters) {
		if (!c || !c->object)
			continue;
		const Common::Point p = c->getPosition();
		// Keeps the whole plus inside the 320x200 map: at x 316 the arm ends at 318, and at y 196
		// at 198.
		if (p.x >= 2 && p.x <= 316 && p.y >= 2 && p.y <= 196)
			plus(s, p.x, p.y, 4);
	}
}

const Graphics::ManagedSurface *mapPicture(int32 mode) {
	static Graphics::ManagedSurface pathOverlay;
	static Graphics::ManagedSurface hotspotOverlay;
	TovanEngine *e = g_engine;
	// These numbers are the modes in the tab table of drawSceneMapsWindow; both have to change
	// together. An unknown mode gives null, and no picture is drawn.
	switch (mode) {
	case 0:
		return &e->_pathfinding.walkMap;
	case 1:
		return &e->_depthMap;
	case 6:
		return &e->_shadowMask;
	case 3:
		return &e->_hotspotMap;
	case 4:
		return &e->_backgroundSurface;
	case 2: {
		// The marks go onto a copy, because drawing on walkMap itself would change the map that
		// the game walks by. The copy is static, so the pointer returned stays good after the
		// call, until the next call for this mode redraws it.
		copyMap(pathOverlay, e->_pathfinding.walkMap);
		const Common::Array<PathfindingPoint> &nodes = e->_pathfinding.nodes;
		const uint count = MIN<uint>(nodes.size(), Pathfinding::kMaxNodes);
		for (uint i = 0; i < count; ++i) {
			if (!insideMap(nodes[i].position))
				continue;
			plus(pathOverlay, nodes[i].position.x, nodes[i].position.y, 0xFF);
			for (byte n : nodes[i].neighbours) {
				// A neighbour number of 0 wraps to a huge j, and the tests below drop it. Number 3
				// stands for nodes[2]. Lines go to the first 16 nodes at most.
				const uint j = (uint)n - 1; // neighbour numbers count from 1
				if (n >= 1 && j < 16 && j < count)
					line(pathOverlay, nodes[i].position, nodes[j].position, 0xFE);
			}
		}
		if (View1 *view = View1::find()) {
			for (const Common::ScopedPtr<Character> &c : view->_characters) {
				if (!c || !c->object)
					continue;
				Common::Array<Common::Point> poly;
				c->getPathPolyline(poly);
				// Joins each point to the one before it, so a polyline of fewer than two points
				// draws nothing.
				for (uint k = 1; k < poly.size(); ++k)
					line(pathOverlay, poly[k - 1], poly[k], 0x0F);
			}
		}
		characterPluses(pathOverlay);
		return &pathOverlay;
	}
	case 5:
		copyMap(hotspotOverlay, e->_hotspotMap);
		characterPluses(hotspotOverlay);
		return &hotspotOverlay;
	default:
		return nullptr;
	}
}

void mapTooltip(const Graphics::ManagedSurface &picture, const ImVec2 &origin, float scale) {
	const ImVec2 m = ImGui::GetIO().MousePos;
	// Turns the mouse position back into a map pixel. With the picture at x 100 and a scale of 2,
	// a mouse at x 150 gives pixel 25.
	const int x = (int)((m.x - origin.x) / scale), y = (int)((m.y - origin.y) / scale);
	if (x < 0 || y < 0 || x >= picture.w || y >= picture.h)
		return;
	const uint v = picture.getPixel(x, y) & 0xFF;
	uint16 override = 0;
	// Values 200 to 239 are override zones, whose walkability comes from getWalkOverride rather
	// than from the value. Those above 239 are not walkable, and those below 200 are walkable and
	// give the depth or area directly. So 210 is looked up, 245 is blocked and 37 is area 37.
	if (v >= 200 && v <= 239) {
		if (g_engine->_pathfinding.getWalkOverride((uint16)v, override))
			ImGui::SetTooltip("(%d, %d) = %u (0x%02X) [override zone \xe2\x86\x92 %u = %s]", x, y, v, v, override,
			                  Pathfinding::isWalkabilityWalkable(override) ? "WALKABLE" : "non-walkable");
		else
			ImGui::SetTooltip("(%d, %d) = %u (0x%02X) [override zone, DISABLED \xe2\x86\x92 non-walkable]", x, y, v, v);
	} else if (v > 239) {
		ImGui::SetTooltip("(%d, %d) = %u (0x%02X) [non-walkable]", x, y, v, v);
	} else {
		ImGui::SetTooltip("(%d, %d) = %u (0x%02X) [walkable, depth/area=%u]", x, y, v, v, v);
	}
}

} // End of anonymous namespace

// Called from resetDebuggerWindows, which has already closed the viewer through
// animationViewerOpen. Object choices go as well, since they are ids and array places that may
// mean something else afterwards.
void resetInspectorWindows() {
	g_highlightShown = false;
	g_highlight = Common::Rect();
	g_animViewerOpen = false;
	g_animViewerObject = 0;
	g_animViewerBlob = 0;
	g_inventoryFilter[0] = 0;
	g_mapMode = 0;
	g_mapSelectedObject = -1;
	g_selectedVoice = 0;
}

bool &animationViewerOpen() {
	return g_animViewerOpen;
}

// Just records the choice; drawAnimationViewer looks up the object and blob when it draws. An id
// or slot that does not exist is therefore accepted here and reported in the viewer's window.
void openAnimationViewer(uint16 objectId, int32 blobIndex) {
	g_animViewerOpen = true;
	g_animViewerObject = objectId;
	g_animViewerBlob = blobIndex;
}

uint16 clampOrientation(int value) {
	return (uint16)CLIP(value, 0, 17);
}

// Nine voices, 0 to 8. The result is used as an index into the voice and activity arrays, so a
// choice has to pass through here before it is used.
int32 clampVoice(int32 voice) {
	return CLIP<int32>(voice, 0, 8);
}

int32 &selectedMapMode() {
	return g_mapMode;
}

int32 &selectedVoice() {
	return g_selectedVoice;
}

// Builds the JSON by hand, so the commas have to be kept right when a field is added. An unknown
// object gives an empty string, which dumpObjectJson takes as failure.
Common::String objectDumpText(uint16 objectId) {
	GameObject *o = GameObjects::getObjectByIndex(objectId);
	if (!o)
		return Common::String();
	View1 *view = View1::find();
	Character *c = view ? view->getCharacterByIndex(objectId) : nullptr;
	auto tf = [](bool v) { return v ? "true" : "false"; };
	Common::String s = "{\n";
	s += Common::String::format("  \"index\": %u,\n", o->index);
	s += Common::String::format("  \"position\": [%d, %d],\n", o->position.x, o->position.y);
	s += Common::String::format("  \"sceneIndex\": %u,\n", o->sceneIndex);
	s += Common::String::format("  \"orientation\": %u,\n", o->orientation);
	s += Common::String::format("  \"verticalOffsetScale\": %u,\n", o->verticalOffsetScale);
	s += Common::String::format("  \"hasScaling\": %s,\n", tf(o->hasScaling));
	s += Common::String::format("  \"hasShading\": %s,\n", tf(o->hasShading));
	s += Common::String::format("  \"hasBoundsAttachment\": %s,\n", tf(o->hasBoundsAttachment));
	s += Common::String::format("  \"boundsAttachmentObjectID\": %u,\n", o->boundsAttachmentObjectID);
	s += Common::String::format("  \"overloadAnimTriggerDirection\": %d,\n", o->overloadAnimTriggerDirection);
	s += Common::String::format("  \"dataOffset\": %u,\n", o->dataOffset);
	s += "  \"blobs\": [\n";
	for (uint i = 0; i < o->blobs.size(); ++i) {
		// The side arrays may be shorter than blobs; a slot without an entry is written with key
		// 0, speed 0 and no mirroring.
		const uint16 key = i < o->sourceKeys.size() ? o->sourceKeys[i] : 0;
		const uint16 speed = i < o->walkSpeeds.size() ? o->walkSpeeds[i] : 0;
		const bool mirror = i < o->mirrors.size() && o->mirrors[i] != 0;
		s += Common::String::format(
		    "    {\"slot\": %u, \"size\": %u, \"sourceKey\": %u, \"walkSpeed\": %u, \"mirror\": %s}%s\n", i,
		    o->blobs[i].size(), key, speed, tf(mirror), i + 1 < o->blobs.size() ? "," : "");
	}
	s += "  ],\n";
	s += "  \"character\": {\n";
	// An object without a character still gets this section, filled with its own position and a
	// vertical offset of 0, so the dump keeps the same shape.
	const Common::Point p = c ? c->getPosition() : o->position;
	s += Common::String::format("    \"positionX\": %d,\n", p.x);
	s += Common::String::format("    \"positionY\": %d,\n", p.y);
	s += Common::String::format("    \"verticalOffset\": %u\n", c ? c->getVerticalOffset() : 0u);
	s += "  }\n";
	s += "}\n";
	return s;
}

bool dumpObjectJson(uint16 objectId) {
	// The name is made from the id alone: nothing typed or read from game data reaches it.
	const Common::String name = Common::String::format("obj_%u_dump.json", (uint)objectId);
	// The text is built before the file is opened, so an unknown object leaves no empty file
	// behind.
	const Common::String text = objectDumpText(objectId);
	if (text.empty())
		return false;
	Common::DumpFile file;
	if (!file.open(Common::Path(name)))
		return false;
	file.write(text.c_str(), text.size());
	file.close();
	warning("Dumped character state to %s", name.c_str());
	return true;
}

void drawSceneObjectsWindow() {
	// Cleared before the early returns, so closing the window or losing the view also removes a
	// highlight left from the frame before.
	g_highlightShown = false;
	if (!debugSwitch(kSwitchSceneObjects))
		return;
	View1 *view = View1::find();
	if (!view)
		return;
	if (!beginDebuggerWindow("Scene Objects", &debugSwitch(kSwitchSceneObjects), 550, 550))
		return;
	if (ImGui::CollapsingHeader("Active Characters", ImGuiTreeNodeFlags_DefaultOpen)) {
		for (uint i = 0; i < view->_characters.size(); ++i) {
			Character *c = view->_characters[i].get();
			if (!c || !c->object)
				continue;
			GameObject *o = c->object;
			// The position in the label changes as the character moves. The part from ### on stays
			// the same, so ImGui keeps the header open all the while.
			const Common::String label = Common::String::format("[%u] obj=0x%x (%d,%d)###char%u", i, o->index,
			                                                    c->getPosition().x, c->getPosition().y, i);
			const bool open = ImGui::CollapsingHeader(label.c_str());
			// Tested right after the header, because IsItemHovered speaks of the last widget and
			// the details would put others in between.
			if (ImGui::IsItemHovered()) {
				g_highlightShown = true;
				g_highlight = Common::Rect(o->lastDrawRect.x, o->lastDrawRect.y, o->lastDrawRect.x + o->lastDrawRect.width,
				                           o->lastDrawRect.y + o->lastDrawRect.height);
			}
			if (open)
				drawCharacterDetails(c, i);
		}
	}
	if (ImGui::CollapsingHeader("Other Scene Objects")) {
		const uint32 scene = Scenes::instance().currentScene;
		for (const Common::ScopedPtr<GameObject> &o : GameObjects::instance().objects) {
			// Objects with a character are already listed above.
			if (!o || o->sceneIndex != scene || view->getCharacterByIndex(o->index))
				continue;
			const Common::String label =
			    Common::String::format("obj=0x%x (%d,%d) shade=%s scale=%s###scnobj%u", o->index, o->position.x,
			                           o->position.y, yn(o->hasShading), yn(o->hasScaling), o->index);
			const bool open = ImGui::CollapsingHeader(label.c_str());
			if (ImGui::IsItemHovered()) {
				g_highlightShown = true;
				// Here the box is made from the position alone: 8 pixels to either side, 16 up and
				// 2 down. An object at (100,100) gets (92,84) to (108,102).
				g_highlight = Common::Rect(o->position.x - 8, o->position.y - 16, o->position.x + 8, o->position.y + 2);
			}
			if (open) {
				ImGui::Text("Orient: %u  VOffsetScale: %u", o->orientation, o->verticalOffsetScale);
				ImGui::Text("Blobs: %u  Script: %u bytes", o->blobs.size(), o->script.size());
			}
		}
	}
	ImGui::End();
}

void drawSceneObjectsHighlight() {
	if (!g_highlightShown || !g_system)
		return;
	const ImVec2 display = ImGui::GetIO().DisplaySize;
	const float sw = (float)MAX<int>(g_system->getWidth(), 1);
	const float sh = (float)MAX<int>(g_system->getHeight(), 1);
	// Repeats how the game picture is fitted into the window, so that the box lands on it. With
	// aspect correction, a 320x200 screen is shown as 320x240: on a 1280x960 display the scale is
	// 4, x is multiplied by 4 and y by 4.8. Without it the picture is 1280x800 with 80 pixels free
	// above and below.
	const float fitH = g_system->getFeatureState(OSystem::kFeatureAspectRatioCorrection) ? sw * 3 / 4 : sh;
	const float scale = MIN(display.x / sw, display.y / fitH);
	const float dw = sw * scale, dh = fitH * scale;
	const float left = (display.x - dw) / 2, top = (display.y - dh) / 2;
	const ImVec2 a(left + g_highlight.left * (dw / sw), top + g_highlight.top * (dh / sh));
	const ImVec2 b(left + g_highlight.right * (dw / sw), top + g_highlight.bottom * (dh / sh));
	// Drawn on the background list, so the debugger's windows cover the box and not the other way
	// round.
	ImGui::GetBackgroundDrawList()->AddRect(a, b, 0xFF00FF00, 0.0f, 0, 2.0f);
}

void drawAnimationViewer() {
	static Graphics::ManagedSurface frameSurface;
	if (!g_animViewerOpen)
		return;
	// The title follows the choice, while the part from ### on keeps it the same window, with its
	// place and size.
	const Common::String title =
	    Common::String::format("Animation Viewer - obj 0x%x blob %d###AnimViewer", g_animViewerObject, g_animViewerBlob);
	if (!beginDebuggerWindow(title.c_str(), &g_animViewerOpen, 400, 600))
		return;
	GameObject *o = GameObjects::getObjectByIndex(g_animViewerObject);
	const ByteArray *blob = viewerBlob(o, g_animViewerBlob);
	if (!blob) {
		ImGui::Text("Object 0x%x blob %d not available", g_animViewerObject, g_animViewerBlob);
		ImGui::End();
		return;
	}
	const Common::String preview =
	    g_animViewerBlob == -1 ? Common::String("Overload") : Common::String::format("%d", g_animViewerBlob);
	if (ImGui::BeginCombo("Blob", preview.c_str())) {
		for (uint b = 0; b < o->blobs.size(); ++b) {
			if (o->blobs[b].empty())
				continue;
			if (ImGui::Selectable(Common::String::format("%d", (int)b).c_str(), g_animViewerBlob == (int32)b))
				g_animViewerBlob = (int32)b;
		}
		if (!o->overloadBlob.empty() && ImGui::Selectable("Overload", g_animViewerBlob == -1))
			g_animViewerBlob = -1;
		ImGui::EndCombo();
	}
	ImGui::Separator();
	// Looked up again because the combo above may have changed the choice in this frame.
	blob = viewerBlob(o, g_animViewerBlob);
	AnimBlobView view(blob ? *blob : o->overloadBlob);
	if (blob && view.isValid()) {
		ImGui::Text("Frames: %u  SeqLen: %u  Blob size: %u bytes", view.frameCount(), view.sequenceLength(),
		            blob->size());
		float x = 0;
		const float avail = ImGui::GetContentRegionAvail().x;
		bool first = true;
		AnimBlobView::FrameInfo info;
		uint64 at = 0;
		// nextFrame moves at from one frame to the next. The loop ends at the stated count or as
		// soon as nextFrame fails, so a blob that breaks off early still shows its first frames.
		for (uint k = 0; k < view.frameCount() && view.nextFrame(at, info); ++k) {
			frameSurface.create((int16)info.width, (int16)info.height, Graphics::PixelFormat::createFormatCLUT8());
			frameSurface.clear(0);
			blitOpaque(frameSurface, 0, 0, info.width, info.height, info.pixels);
			ImTextureID tex = textureOf(frameSurface);
			if (!tex)
				continue; // a frame without texture takes no room
			// Fits a frame into 128x128 but enlarges it three times at most: 20x30 becomes 60x90,
			// and 256x100 shrinks to 128x50.
			const float scale = MIN(MIN(128.0f / info.width, 128.0f / info.height), 3.0f);
			const ImVec2 size(info.width * scale, info.height * scale);
			// x is the width used so far in this row. A frame that no longer fits starts a new row
			// simply by leaving out SameLine; the test for x > 0 lets one wider than the window
			// stand in a row by itself.
			if (x + size.x > avail && x > 0)
				x = 0;
			else if (!first)
				ImGui::SameLine();
			first = false;
			ImGui::BeginGroup();
			ImGui::Image(tex, size);
			ImGui::Text("%u (%d,%d)", k, info.offsetX, info.offsetY);
			ImGui::EndGroup();
			x += size.x + 8;
		}
	}
	ImGui::End();
}

void drawInventoryWindow() {
	View1 *view = View1::find();
	if (!view)
		return;
	if (!beginDebuggerWindow("Inventory", &debugSwitch(kSwitchInventory), 500, 400))
		return;
	GameObject *source = view->_inventorySource;
	const Common::String held = view->_activeInventoryItem
	                                ? Common::String::format("0x%x", view->_activeInventoryItem->index)
	                                : Common::String("None");
	ImGui::Text("Source: obj %u | Active: %s | Showing: %s", source ? source->index : 0, held.c_str(),
	            yn(view->_panelState == 2));
	ImGui::Separator();
	// Edits just change scene indexes and raise this flag. The source is set again once after both
	// lists, so _inventoryItems is not refilled while it is being walked.
	bool rebuild = false;
	if (ImGui::CollapsingHeader("Current Inventory", ImGuiTreeNodeFlags_DefaultOpen)) {
		for (uint i = 0; i < view->_inventoryItems.size(); ++i) {
			GameObject *item = view->_inventoryItems[i];
			if (!item)
				continue;
			ImGui::PushID(item->index);
			if (ImGui::Button("Remove")) {
				item->sceneIndex = 0;
				rebuild = true;
			}
			ImGui::SameLine();
			ImGui::Text("[%u] 0x%02x %s", i, item->index, itemName(item->index).c_str());
			ImGui::PopID();
		}
	}
	if (ImGui::CollapsingHeader("All Items")) {
		ImGui::InputText("Filter", g_inventoryFilter, sizeof(g_inventoryFilter));
		// An item counts as held by object n when its scene index is 1024 + n, so the items of
		// object 1 have 1025. Without a source, object 1 is assumed. Removing an item sets the
		// index to 0.
		const uint16 inInventory = (uint16)(1024 + (source ? source->index : 1));
		for (const Common::ScopedPtr<GameObject> &entry : GameObjects::instance().objects) {
			GameObject *o = entry.get();
			if (!isCarriable(o))
				continue;
			const Common::String name = itemName(o->index);
			// A plain substring test that heeds upper and lower case; an empty filter lets all
			// items through.
			if (g_inventoryFilter[0] && !strstr(name.c_str(), g_inventoryFilter))
				continue;
			// An item can stand in both lists with a "Remove" button in each. The added 4096 keeps
			// those two buttons from sharing one ID.
			ImGui::PushID(o->index + 4096);
			const bool in = o->sceneIndex == inInventory;
			if (ImGui::Button(in ? "Remove" : "  Add ")) {
				o->sceneIndex = in ? 0 : inInventory;
				rebuild = true;
			}
			ImGui::SameLine();
			ImGui::Text("0x%02x %s%s", o->index, name.c_str(), in ? " [IN]" : "");
			ImGui::PopID();
		}
	}
	if (rebuild)
		view->setInventorySource(view->_inventorySource);
	ImGui::End();
}

void drawAnimationsWindow() {
	if (!beginDebuggerWindow("Animations", &debugSwitch(kSwitchAnimations), 400, 300))
		return;
	const Common::Array<BackgroundAnimation> &anims = g_engine->_backgroundAnimations;
	ImGui::Text("BG Anims: %u", anims.size());
	for (uint i = 0; i < anims.size(); ++i)
		ImGui::Text("  [%d] pos=(%u,%u) frames=%u cur=%u", (int)i, anims[i].x, anims[i].y, anims[i].decodedFrames.size(),
		            anims[i].currentFrameNumber);
	ImGui::End();
}

void drawImageResourcesWindow() {
	static Graphics::ManagedSurface sheet;
	if (!beginDebuggerWindow("Image Resources", &debugSwitch(kSwitchImageResources), 400, 400))
		return;
	const Common::Array<AnimFrame> &images = g_engine->_uiImages;
	ImGui::Text("Count: %u", images.size());
	ImGui::Separator();
	if (!images.empty()) {
		const int sheetW = 320;
		Common::Array<Common::Point> places;
		int x = 0, y = 0, rowH = 0;
		for (const AnimFrame &f : images) {
			// Packs the images from left to right and starts a new row below the tallest of the
			// last one. Widths 200, 100 and 50 put the first two at x 0 and 200; the third would
			// reach 350 and goes to the next row.
			const int w = f.sprite.width, h = f.sprite.height;
			if (x + w > sheetW) {
				y += rowH;
				x = 0;
				rowH = 0;
			}
			places.push_back(Common::Point((int16)x, (int16)y));
			rowH = MAX(rowH, h);
			x += w;
		}
		const int sheetH = MAX(y + rowH, 1);
		// The sheet is static and made anew only when its size changes. The height is at least 1,
		// so images without height still give a valid surface.
		if (sheet.w != sheetW || sheet.h != sheetH)
			sheet.create((int16)sheetW, (int16)sheetH, Graphics::PixelFormat::createFormatCLUT8());
		sheet.clear(0);
		for (uint i = 0; i < images.size(); ++i) {
			const Sprite &s = images[i].sprite;
			// blitOpaque reads width * height bytes unchecked, so an image with fewer pixels is
			// left out. Its place on the sheet stays reserved, which keeps places[i] in step with
			// images[i].
			if (!s.empty() && s.pixels.size() >= (uint32)s.width * s.height)
				blitOpaque(sheet, places[i].x, places[i].y, s.width, s.height, s.pixels.data());
		}
		if (ImTextureID tex = textureOf(sheet)) {
			const float w = ImGui::GetContentRegionAvail().x;
			const float scale = w > 0 ? w / sheetW : 1.0f;
			ImGui::Image(tex, ImVec2(sheetW * scale, sheetH * scale));
		}
	}
	ImGui::End();
}

void drawSceneMapsWindow() {
	if (!beginDebuggerWindow("Scene Maps", &debugSwitch(kSwitchSceneMaps), 700, 500))
		return;
	static const struct {
		const char *label;
		int32 mode;
	} kTabs[] = { { "Pathfinding Map", 0 }, { "Depth Map", 1 },   { "Shadow Map", 6 }, { "Pathfinding Overlay", 2 },
		          { "Hotspot Map", 3 },     { "Hotspot Overlay", 5 }, { "Object Map", 4 } };
	if (ImGui::BeginTabBar("MapTabs")) {
		for (const auto &t : kTabs) {
			if (ImGui::BeginTabItem(t.label)) {
				// Set before mapPicture is called, so a newly chosen tab shows its own picture in
				// the same frame.
				g_mapMode = t.mode;
				ImGui::EndTabItem();
			}
		}
		ImGui::EndTabBar();
	}
	TovanEngine *e = g_engine;
	const Graphics::ManagedSurface *picture = mapPicture(g_mapMode);
	const ImVec2 avail = ImGui::GetContentRegionAvail();
	// The largest scale at which 320x200 fits the room left, but not below 0.1. That keeps the
	// division by scale in mapTooltip sound when the window is tiny.
	const float scale = MAX(MIN(avail.x / kMapW, avail.y / kMapH), 0.1f);
	// Has to be read before the image is drawn, since drawing moves the cursor. The labels, dots
	// and tooltip are all placed from this corner.
	const ImVec2 origin = ImGui::GetCursorScreenPos();
	ImTextureID tex = picture ? textureOf(*picture) : nullptr;
	if (tex) {
		ImGui::Image(tex, ImVec2(kMapW * scale, kMapH * scale));
		// Both are read now because they speak of the last widget, and the object details below
		// add more of them.
		const bool hovered = ImGui::IsItemHovered();
		const bool clicked = ImGui::IsItemClicked(0);
		ImDrawList *dl = ImGui::GetWindowDrawList();
		const uint32 scene = Scenes::instance().currentScene;
		if (g_mapMode == 2) {
			const Common::Array<PathfindingPoint> &nodes = e->_pathfinding.nodes;
			for (uint i = 0; i < MIN<uint>(nodes.size(), Pathfinding::kMaxNodes); ++i)
				if (insideMap(nodes[i].position))
					dl->AddText(ImVec2(origin.x + nodes[i].position.x * scale + 4, origin.y + nodes[i].position.y * scale),
					            0xFFFFFFFF, Common::String::format("%d", (int)i).c_str());
		}
		if (g_mapMode == 4) {
			const Common::Array<Common::ScopedPtr<GameObject>> &objects = GameObjects::instance().objects;
			const ImVec2 m = ImGui::GetIO().MousePos;
			int count = 0;
			bool picked = false;
			for (uint i = 0; i < objects.size(); ++i) {
				const GameObject *o = objects[i].get();
				if (!o || o->sceneIndex != scene)
					continue;
				// Counted before the bounds test, so the total includes objects of this scene that
				// lie outside the map and get no dot.
				++count;
				if (!insideMap(o->position))
					continue;
				const ImVec2 c(origin.x + o->position.x * scale, origin.y + o->position.y * scale);
				const ImU32 colour = o->hasScaling ? 0xFF00FF00 : o->hasShading ? 0xFF00FFFF : 0xC8C8C8C8;
				dl->AddCircleFilled(c, MAX(4 * scale, 3.0f), colour);
				dl->AddText(ImVec2(c.x + 5, c.y - 6), 0xFFFFFFFF, Common::String::format("%x", o->index).c_str());
				// A click takes the first object within 8 window pixels on both axes, whatever the
				// scale. When dots overlap, the one earlier in the array wins.
				if (clicked && !picked && ABS(m.x - c.x) < 8 && ABS(m.y - c.y) < 8) {
					g_mapSelectedObject = (int32)i;
					picked = true;
				}
			}
			ImGui::Separator();
			// The choice may date from an earlier frame, so its place is tested again before use.
			GameObject *sel = g_mapSelectedObject >= 0 && (uint32)g_mapSelectedObject < objects.size()
			                      ? objects[g_mapSelectedObject].get()
			                      : nullptr;
			if (sel) {
				ImGui::Text("Object 0x%x  Scene:%u  Pos:(%d,%d)  Orient:%u", sel->index, sel->sceneIndex, sel->position.x,
				            sel->position.y, sel->orientation);
				ImGui::Text("HasShading:%s  HasScaling:%s", yn(sel->hasShading), yn(sel->hasScaling));
				ImGui::Text("Blobs: %u  Script: %u bytes", sel->blobs.size(), sel->script.size());
			}
			ImGui::Text("Objects in scene: %d", count);
		}
		if (hovered)
			mapTooltip(*picture, origin, scale);
	}
	if (g_mapMode == 5) {
		ImGui::Separator();
		ImGui::TextUnformatted("Hotspot Overrides:");
		bool firstOverride = true;
		for (uint i = 0; i < e->_hotspotOverrides.size(); ++i) {
			if (!e->_hotspotOverrides[i])
				continue;
			if (!firstOverride)
				ImGui::SameLine();
			firstOverride = false;
			ImGui::Text("[%u]\xe2\x86\x92" "0x%x", i, e->_hotspotOverrides[i]);
		}
	}
	ImGui::Separator();
	ImGui::Text("_walkDepthThresholdY=%u  _walkDepthScaleFactor=%u  _walkBaseSpeedPct=%u", e->_walkDepthThresholdY,
	            e->_walkDepthScaleFactor, e->_walkBaseSpeedPct);
	if (View1 *view = View1::find()) {
		Character *active = view->getCharacterByIndex((uint16)Scenes::instance().activeActorId);
		const Common::Array<PathfindingPoint> &nodes = e->_pathfinding.nodes;
		ImGui::Text("Pathfinding points: %u  Path nodes: %u", nodes.size(), active ? active->path.size() : 0);
		if (ImGui::CollapsingHeader("Node Graph", ImGuiTreeNodeFlags_DefaultOpen)) {
			for (uint i = 0; i < nodes.size(); ++i) {
				Common::String neighbours;
				for (byte n : nodes[i].neighbours)
					neighbours += Common::String::format("%s%u", neighbours.empty() ? "" : ",", n);
				bool onPath = false;
				// Paths hold node numbers from 1 while the list shows i from 0: path number 4 is
				// the row labelled 3. The neighbour numbers in that row count from 1 too.
				if (active)
					for (uint16 p : active->path)
						onPath = onPath || p == i + 1;
				// isLineWalkable takes y before x for both points. The result tells whether the
				// active character could walk straight to the node.
				const bool reachable =
				    active && e->_pathfinding.isLineWalkable(nodes[i].position.y, nodes[i].position.x,
				                                             active->getPosition().y, active->getPosition().x);
				// Green for a node on the path wins over yellow for one in direct reach; the rest
				// are grey.
				const ImVec4 colour = onPath ? ImVec4(0, 1, 0, 1) : reachable ? ImVec4(1, 1, 0, 1) : ImVec4(0.8f, 0.8f, 0.8f, 1);
				ImGui::TextColored(colour, "%2d: (%3d,%3d)", (int)i, nodes[i].position.x, nodes[i].position.y);
				ImGui::SameLine();
				ImGui::Text("-> [%s]%s%s", neighbours.empty() ? "isolated" : neighbours.c_str(), reachable ? " (R)" : "",
				            onPath ? " *PATH*" : "");
			}
		}
		if (active && !active->path.empty()) {
			ImGui::Separator();
			Common::String route;
			for (uint16 p : active->path)
				route += Common::String::format("%s%u", route.empty() ? "" : "->", p);
			ImGui::Text("Active path: %s", route.c_str());
			ImGui::Text("PathIdx: %d/%u Dest: (%d,%d)", active->pathIndex, active->path.size(), active->finalDest.x,
			            active->finalDest.y);
		}
	}
	ImGui::End();
}

void drawSoundMusicWindow() {
	// A size of 0 by 0 sets no starting size and leaves it to ImGui.
	if (!beginDebuggerWindow("Sound/Music", &debugSwitch(kSwitchSoundMusic), 0, 0))
		return;
	Music *music = g_engine ? g_engine->getMusic() : nullptr;
	if (!music) {
		ImGui::End();
		return;
	}
	const Music::DebugState &d = music->debugState();
	ImGui::Text("Master Volume: %u/63", d.masterVolume);
	ImGui::Text("OPL Channels: %u  Status: 0x%02X  NextEvent: %u", d.channelCount, d.status, d.nextEvent);
	ImGui::Separator();
	// selectedVoice hands out a writable reference, so the value is clamped before it is shown or
	// compared.
	g_selectedVoice = clampVoice(g_selectedVoice);
	const Common::String preview = Common::String::format("Voice %d", g_selectedVoice);
	if (ImGui::BeginCombo("Voice", preview.c_str())) {
		for (int v = 0; v < 9; ++v) {
			const Music::VoiceDebug &vd = d.voices[v];
			const Common::String label = vd.active
			                                 ? Common::String::format("Voice %d [CH%d N%02X]", v, vd.channel, vd.note)
			                                 : Common::String::format("Voice %d (idle)", v);
			const bool selected = v == g_selectedVoice;
			if (ImGui::Selectable(label.c_str(), selected))
				g_selectedVoice = clampVoice(v);
			if (selected)
				ImGui::SetItemDefaultFocus();
		}
		ImGui::EndCombo();
	}
	const int voice = clampVoice(g_selectedVoice);
	const Music::VoiceDebug &vd = d.voices[voice];
	ImGui::Text("Note: 0x%02X  MIDI Ch: %u  Vol: %u  Active: %s", vd.note, vd.channel, vd.level, vd.active ? "YES" : "no");
	ImGui::TextUnformatted("Activity:");
	// Brings the write position into 0 to 511 even if it is negative, since % keeps the sign in
	// C++: -1 gives -1, then 511. PlotLines starts at this offset and wraps round, so the ring
	// buffer is drawn in order from there.
	const int offset = ((d.activityPos % 512) + 512) % 512;
	ImGui::PlotLines("##wave", d.activity[voice], 512, offset, nullptr, 0.0f, 1.0f, ImVec2(0, 60));
	ImGui::Separator();
	ImGui::TextUnformatted("All Voices:");
	for (int v = 0; v < 9; ++v)
		ImGui::PlotLines(Common::String::format("V%d", v).c_str(), d.activity[v], 512, offset, nullptr, 0.0f, 1.0f,
		                 ImVec2(0, 20));
	ImGui::End();
}

} // End of namespace Tovan
