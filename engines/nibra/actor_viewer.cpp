// The actor viewer: a tool window over the running scene's actors, with a map that places
// every actor, its sprite box and its limbs around the screen, and a table or a tree of the
// actor records whose "Visible" and "Active" boxes can be switched. Script data is read only
// through guarded readers that never stop the engine.

#include <imgui.h>

#include "common/endian.h"

#include "nibra/nibra.h"

namespace Nibra {

namespace {

// Draws an ImGui window that is rebuilt from the live actor records on each call. drawActorDebugUi
// is the entry: it calls drawMap, which first measures the area the actors take up and then draws
// them, and after it drawTable or drawTree, as the check box says. They share the slot filter and
// the position lookup, and the map and the table also share readLimbs, which reads script data
// through debugScriptReadWord. The boxes for the two flags write straight into the records, so a
// change takes effect in the running scene.
const uint kLinkSteps = 121;
const uint kTableLimbRows = 16;

// One entry of a limb list: raw is its first word as stored, sprite the number chosen by the key
// as it is now, and key stays 0 for an entry without one.
struct Limb {
	uint16 raw;
	uint16 sprite;
	uint16 key;
	int16 dx, dy;
};

struct Bounds {
	int16 minX, minY, maxX, maxY;
};

void extendBounds(int16 &minX, int16 &minY, int16 &maxX, int16 &maxY, int16 x, int16 y) {
	minX = MIN(minX, x);
	minY = MIN(minY, y);
	maxX = MAX(maxX, x);
	maxY = MAX(maxY, y);
}

void extendBoundsByRect(int16 &minX, int16 &minY, int16 &maxX, int16 &maxY, int16 x1, int16 y1, int16 x2, int16 y2) {
	extendBounds(minX, minY, maxX, maxY, x1, y1);
	extendBounds(minX, minY, maxX, maxY, x2, y2);
}

// The smallest map position lands one margin inside the canvas: with minX -40, scale 1 and margin
// 32, an x of 0 is drawn 72 pixels right of the origin.
ImVec2 mapToCanvas(const ImVec2 &origin, int16 minX, int16 minY, int16 x, int16 y, float scale, float margin) {
	return ImVec2(origin.x + (x - minX) * scale + margin, origin.y + (y - minY) * scale + margin);
}

} // End of anonymous namespace

bool NibraEngine::debugScriptHasRange(uint32 offset, uint32 length) const {
	if (!_objFile)
		return false;
	const uint32 size = _objFile->fileSize;
	// Written as a subtraction because offset + length could wrap around. In a file of 100 bytes,
	// offset 99 with length 2 fails, since only 1 byte is left.
	return offset <= size && length <= size - offset;
}

// Out of range reads give 0, which readLimbs takes as an empty list when it is the count word.
uint16 NibraEngine::debugScriptReadWord(uint32 offset) {
	if (!debugScriptHasRange(offset, 2))
		return 0;
	byte w[2] = { 0, 0 };
	objFileReadField(w, offset, 2, _objFile);
	return READ_LE_UINT16(w);
}

namespace {

// The absolute pixel position of a slot: its own and its ancestors' positions.
void absolutePosition(NibraEngine &e, uint16 slot, int16 &x, int16 &y) {
	// A broken or circular parent chain still yields a position, the sum as far as the walk got;
	// the result that tells so is not used here. Fractions are summed before they are dropped, so
	// a marker can differ by a pixel from the drawn place, where each level drops its own.
	e.actorAbsolutePosition(e.actors()[slot], x, y);
}

// Freeing a slot sets its scene to 0, so this picks the slots in use. Slot 0 is the root and is
// listed whatever its scene.
bool shownSlot(NibraEngine &e, uint16 slot) {
	return slot == 0 || e.actors()[slot].scene != 0;
}

// The range test has to come before the sprite table is indexed. Sprites that are not cached get
// no box.
bool drawableSprite(NibraEngine &e, uint32 number) {
	return number != 0 && number < e.spriteCount() && e.spriteResource((uint16)number).cached;
}

Common::Array<Limb> readLimbs(NibraEngine &e, uint32 address) {
	Common::Array<Limb> limbs;
	const uint16 n = e.debugScriptReadWord(address);
	// The count includes its own word, so 4 means one plain limb of three words. A count of 0
	// gives -1 and ends the loop at once.
	int32 left = (int32)n - 1;
	uint32 at = address + 2;
	while (left > 0 && e.debugScriptHasRange(at, 6)) {
		Limb l;
		l.raw = e.debugScriptReadWord(at);
		l.dx = (int16)e.debugScriptReadWord(at + 2);
		l.dy = (int16)e.debugScriptReadWord(at + 4);
		at += 6;
		left -= 3;
		l.key = 0;
		l.sprite = l.raw;
		if (l.raw & 0x8000) {
			// A keyed entry cut off by the end of the data is dropped, not shown half read.
			if (!e.debugScriptHasRange(at, 4))
				break;
			l.key = e.debugScriptReadWord(at);
			at += 2;
			left -= 2;
			if (e.keyBitTest(l.key)) {
				l.sprite = l.raw & 0x7FFF;
			} else {
				l.sprite = e.debugScriptReadWord(at);
				at += 2;
			}
		}
		limbs.push_back(l);
	}
	return limbs;
}

// Places the box so that the sprite's hot spot falls on x, y, as the drawing code does. The number
// must have passed drawableSprite.
void spriteBox(NibraEngine &e, uint32 number, int16 x, int16 y, int16 &x1, int16 &y1, int16 &x2, int16 &y2) {
	const SpriteObjectHeader &h = e.spriteResource((uint16)number).header;
	x1 = (int16)(x - h.hotSpotX);
	y1 = (int16)(y - h.hotSpotY);
	x2 = (int16)(x1 + h.width);
	y2 = (int16)(y1 + h.height);
}

void drawMap(NibraEngine &e, bool centre) {
	ImGui::BeginChild("nibra_actor_map", ImVec2(0, 320), true, ImGuiWindowFlags_HorizontalScrollbar);
	const ImVec2 origin = ImGui::GetCursorScreenPos();
	const int16 sw = (int16)e.screenWidth(), sh = (int16)e.screenHeight();
	// Starting from the screen itself keeps it on the map even when the actors are all elsewhere.
	int16 minX = 0, minY = 0, maxX = sw, maxY = sh;
	Common::Array<Actor> &actors = e.actors();
	// The first pass only measures. It has to be complete before anything is drawn, since minX and
	// minY shift every point; hidden actors count too.
	for (uint i = 0; i < actors.size(); i++) {
		if (!shownSlot(e, i))
			continue;
		int16 x, y;
		absolutePosition(e, i, x, y);
		extendBounds(minX, minY, maxX, maxY, x, y);
		const uint32 sel = actors[i].selector;
		int16 x1, y1, x2, y2;
		if (sel < kLimbListSelector && sel != kAnimationSelector) {
			if (drawableSprite(e, sel)) {
				spriteBox(e, sel, x, y, x1, y1, x2, y2);
				extendBoundsByRect(minX, minY, maxX, maxY, x1, y1, x2, y2);
			}
		} else if (sel >= kLimbListSelector) {
			for (const Limb &l : readLimbs(e, sel & 0xFFFFFF)) {
				const int16 lx = (int16)(x + l.dx), ly = (int16)(y + l.dy);
				extendBounds(minX, minY, maxX, maxY, lx, ly);
				if (drawableSprite(e, l.sprite)) {
					spriteBox(e, l.sprite, lx, ly, x1, y1, x2, y2);
					extendBoundsByRect(minX, minY, maxX, maxY, x1, y1, x2, y2);
				}
			}
		}
	}
	const float margin = 32.0f, scale = 1.0f;
	const ImVec2 canvas((maxX - minX) * scale + 2 * margin, (maxY - minY) * scale + 2 * margin);
	ImDrawList *draw = ImGui::GetWindowDrawList();
	draw->PushClipRect(origin, ImVec2(origin.x + canvas.x, origin.y + canvas.y), true);
	draw->AddRectFilled(origin, ImVec2(origin.x + canvas.x, origin.y + canvas.y), 0xE6181412);
	draw->AddRect(origin, ImVec2(origin.x + canvas.x, origin.y + canvas.y), 0xB4B4B4B4, 0.0f, 0, 1.0f);
	draw->AddRectFilled(mapToCanvas(origin, minX, minY, 0, 0, scale, margin),
	                    mapToCanvas(origin, minX, minY, sw, sh, scale, margin), 0xDC362B26);
	draw->AddRect(mapToCanvas(origin, minX, minY, 0, 0, scale, margin),
	              mapToCanvas(origin, minX, minY, sw, sh, scale, margin), 0xE6F0AA6E, 0.0f, 0, 1.0f);
	for (uint i = 0; i < actors.size(); i++) {
		if (!shownSlot(e, i))
			continue;
		const Actor &a = actors[i];
		int16 x, y;
		absolutePosition(e, i, x, y);
		const ImVec2 m = mapToCanvas(origin, minX, minY, x, y, scale, margin);
		// Hidden comes first, so a hidden actor has the same colour whether or not it is active;
		// the other two colours tell active from inactive.
		const ImU32 c = !a.visible ? 0xAA787878 : a.active ? 0xE678DC52 : 0xE64AB9EE;
		draw->AddCircleFilled(m, 3.0f, c);
		char label[16];
		snprintf(label, sizeof(label), "%u", (uint)i);
		draw->AddText(ImVec2(m.x + 4, m.y - 4), c, label);
		int16 x1, y1, x2, y2;
		if (a.visible && a.selector < kLimbListSelector && a.selector != kAnimationSelector && drawableSprite(e, a.selector)) {
			spriteBox(e, a.selector, x, y, x1, y1, x2, y2);
			draw->AddRect(mapToCanvas(origin, minX, minY, x1, y1, scale, margin),
			              mapToCanvas(origin, minX, minY, x2, y2, scale, margin), c, 0.0f, 0, 1.0f);
		} else if (a.selector >= kLimbListSelector) {
			// Unlike the single sprite box above, limbs are drawn for hidden actors as well.
			for (const Limb &l : readLimbs(e, a.selector & 0xFFFFFF)) {
				const int16 lx = (int16)(x + l.dx), ly = (int16)(y + l.dy);
				draw->AddCircleFilled(mapToCanvas(origin, minX, minY, lx, ly, scale, margin), 2.0f, 0xDCFFCD78);
				if (drawableSprite(e, l.sprite)) {
					spriteBox(e, l.sprite, lx, ly, x1, y1, x2, y2);
					draw->AddRect(mapToCanvas(origin, minX, minY, x1, y1, scale, margin),
					              mapToCanvas(origin, minX, minY, x2, y2, scale, margin), 0xB4FFCD78, 0.0f, 0, 1.0f);
				}
			}
		}
	}
	// Shapes added to a draw list take up no room in the layout. This item gives the child window
	// its content size, without which it could not scroll over the map.
	ImGui::Dummy(canvas);
	if (centre) {
		const ImVec2 region = ImGui::GetWindowSize();
		// Scrolls the middle of the screen to the middle of the window: with a screen 640 wide,
		// minX -40 and a window 600 wide, 320 + 40 + 32 - 300 gives 92. A negative result becomes
		// 0.
		ImGui::SetScrollX(MAX(0.0f, (sw / 2 - minX) * scale + margin - region.x / 2));
		ImGui::SetScrollY(MAX(0.0f, (sh / 2 - minY) * scale + margin - region.y / 2));
	}
	draw->PopClipRect();
	ImGui::EndChild();
}

void visibleBox(NibraEngine &e, Actor &a, const char *label) {
	bool v = a.visible != 0;
	// Checkbox returns true only in the frame of the click, so the record is left alone otherwise.
	// The full invalidation makes the picture follow a flag changed outside the scripts.
	if (ImGui::Checkbox(label, &v)) {
		a.visible = v ? 1 : 0;
		e.renderRequestFullFrameInvalidation();
	}
}

// Needs no redraw: the flag decides whether actorTickTree runs the actor's script and goes on to
// its dependants.
void activeBox(Actor &a, const char *label) {
	bool v = a.active != 0;
	if (ImGui::Checkbox(label, &v))
		a.active = v ? 1 : 0;
}

void drawTable(NibraEngine &e) {
	// EndTable may be called only after BeginTable has returned true, hence the plain return.
	if (!ImGui::BeginTable("nibra_actor_table", 10,
	                       ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders |
	                           ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY))
		return;
	const struct {
		const char *name;
		float width;
	} columns[10] = { { "#", 32 },       { "Scene", 48 }, { "Parent", 52 },  { "Abs X", 48 },  { "Abs Y", 48 },
		              { "Selector", 88 }, { "PC", 80 },    { "Visible", 58 }, { "Active", 52 }, { "Move", 44 } };
	for (const auto &c : columns)
		ImGui::TableSetupColumn(c.name, ImGuiTableColumnFlags_WidthFixed, c.width);
	ImGui::TableHeadersRow();
	Common::Array<Actor> &actors = e.actors();
	for (uint i = 0; i < actors.size(); i++) {
		if (!shownSlot(e, i))
			continue;
		Actor &a = actors[i];
		int16 x, y;
		absolutePosition(e, i, x, y);
		ImGui::TableNextRow();
		ImGui::TableSetColumnIndex(0);
		char label[16];
		snprintf(label, sizeof(label), "%u", (uint)i);
		const bool open = ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_SpanFullWidth);
		ImGui::TableSetColumnIndex(1);
		ImGui::Text("%u", (uint)a.scene);
		ImGui::TableSetColumnIndex(2);
		ImGui::Text("%u", (uint)a.parent);
		ImGui::TableSetColumnIndex(3);
		ImGui::Text("%d", (int)x);
		ImGui::TableSetColumnIndex(4);
		ImGui::Text("%d", (int)y);
		ImGui::TableSetColumnIndex(5);
		ImGui::Text("0x%08X", (uint)a.selector);
		ImGui::TableSetColumnIndex(6);
		ImGui::Text("0x%08X", (uint)a.pc);
		ImGui::TableSetColumnIndex(7);
		// The check boxes have empty labels, so their identity comes from this number alone: slot
		// 5 uses 10 for one and 11 for the other.
		ImGui::PushID(2 * i);
		visibleBox(e, a, "");
		ImGui::PopID();
		ImGui::TableSetColumnIndex(8);
		ImGui::PushID(2 * i + 1);
		activeBox(a, "");
		ImGui::PopID();
		ImGui::TableSetColumnIndex(9);
		ImGui::Text("%d", (int)a.move);
		// A closed row has pushed no tree level, so it must skip the TreePop at the end of the
		// loop.
		if (!open)
			continue;
		ImGui::TableNextRow();
		ImGui::TableSetColumnIndex(1);
		ImGui::Text("links prev=%u next=%u child=%u sibling=%u tail=%u", (uint)a.prev, (uint)a.next, (uint)a.child,
		            (uint)a.sibling, (uint)a.tail);
		ImGui::TableNextRow();
		ImGui::TableSetColumnIndex(1);
		ImGui::Text("local fixed x=0x%08X y=0x%08X moveDx=0x%08X moveDy=0x%08X", (uint)a.x, (uint)a.y, (uint)a.moveDx,
		            (uint)a.moveDy);
		if (a.selector >= kLimbListSelector) {
			const Common::Array<Limb> limbs = readLimbs(e, a.selector & 0xFFFFFF);
			for (uint k = 0; k < limbs.size() && k < kTableLimbRows; k++) {
				const Limb &l = limbs[k];
				ImGui::TableNextRow();
				ImGui::TableSetColumnIndex(1);
				ImGui::Text("limb %u raw=0x%04X sprite=%u key=%u dx=%d dy=%d final=%d,%d", k, (uint)l.raw,
				            (uint)l.sprite, (uint)l.key, (int)l.dx, (int)l.dy, (int)(x + l.dx), (int)(y + l.dy));
			}
		}
		ImGui::TreePop();
	}
	ImGui::EndTable();
}

// Walks the actors with a stack of its own instead of recursion. A slot is marked visited when it
// is collected, so circular links cannot list it twice.
void drawTree(NibraEngine &e) {
	Common::Array<Actor> &actors = e.actors();
	const uint16 count = (uint16)actors.size();
	// Room for each of the 121 slots once and a close marker for each. The marker cannot be
	// mistaken for a slot, as slots here end at 120.
	enum { kStack = 242, kVisited = 121, kCloseLevel = 0xFFFF };
	uint16 stack[kStack];
	uint stackSize = 0;
	bool visited[kVisited] = {};
	if (count > 0) {
		stack[stackSize++] = 0;
		visited[0] = true;
	}
	while (stackSize > 0) {
		const uint16 slot = stack[--stackSize];
		if (slot == kCloseLevel) {
			ImGui::TreePop();
		} else if (slot < count && shownSlot(e, slot)) {
			Actor &a = actors[slot];
			uint16 children[kLinkSteps];
			uint childCount = 0;
			uint16 c = a.child;
			for (uint steps = 0; c != 0 && c < count && c <= 120 && childCount < kLinkSteps && steps < kLinkSteps; steps++) {
				if (!visited[c]) {
					children[childCount++] = c;
					visited[c] = true;
				}
				c = actors[c].sibling;
			}
			int16 x, y;
			absolutePosition(e, slot, x, y);
			ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
			// A leaf pushes no tree level, which is why the close marker below is left out for a
			// node without children.
			if (childCount == 0)
				flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
			const bool open = ImGui::TreeNodeEx((void *)(uintptr_t)slot, flags, "actor %u", (uint)slot);
			// The check box labels are the same in each row, so the slot number keeps them apart.
			ImGui::PushID(slot);
			ImGui::SameLine(120);
			ImGui::Text("scene=%u pos=%d,%d selector=0x%08X move=%d", (uint)a.scene, (int)x, (int)y, (uint)a.selector,
			            (int)a.move);
			ImGui::SameLine(520);
			visibleBox(e, a, "Visible");
			ImGui::SameLine();
			activeBox(a, "Active");
			ImGui::PopID();
			// The marker goes in first and the children in reverse: for children 3 and 7 the stack
			// yields 3, 7 and then the marker, which closes the level after both.
			if (open && childCount > 0) {
				if (stackSize < kStack)
					stack[stackSize++] = kCloseLevel;
				for (uint k = childCount; k > 0 && stackSize <= 241; k--)
					stack[stackSize++] = children[k - 1];
			}
		}
		// Once the stack is empty, the next slot in use that was not reached becomes a new root.
		// Taking one at a time lets its dependants be collected before another root is picked.
		if (stackSize == 0) {
			for (int s = 0; s < MIN<uint16>(count, kVisited); s++) {
				if (!visited[s] && actors[s].scene != 0) {
					visited[s] = true;
					stack[stackSize++] = s;
					break;
				}
			}
		}
	}
}

} // End of anonymous namespace

void NibraEngine::drawActorDebugUi(bool *open) {
	if (!open || !*open || !_state)
		return;
	ImGui::SetNextWindowPos(ImVec2(760, 8), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowSize(ImVec2(900, 760), ImGuiCond_FirstUseEver);
	if (!ImGui::Begin("Nibra Actors", open)) {
		// ImGui wants End even when Begin returns false for a collapsed window.
		ImGui::End();
		return;
	}
	ImGui::Text("Game: %s  version: %u  actors: %u", getGameId().c_str(), (uint)_engineVersion, (uint)_actors.size());
	bool centre = ImGui::Button("Center framebuffer");
	ImGui::SameLine();
	ImGui::Checkbox("Tree view", &_state->treeView);
	// Centres the map once after the program or the environment changes; storing the new values
	// leaves later scrolling to the user.
	if ((int16)_nextProgram != _state->lastProgram || _environmentStarts != _state->lastEnvironmentStarts) {
		centre = true;
		_state->lastProgram = (int16)_nextProgram;
		_state->lastEnvironmentStarts = _environmentStarts;
	}
	ImGui::Separator();
	drawMap(*this, centre);
	ImGui::Separator();
	ImGui::BeginChild("nibra_actor_table_child", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
	if (_state->treeView)
		drawTree(*this);
	else
		drawTable(*this);
	ImGui::EndChild();
	ImGui::End();
}

} // End of namespace Nibra
