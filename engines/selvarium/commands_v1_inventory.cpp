// Dialect-1 plug-in commands of the inventory panel: twelve object slots, the selected
// object's picture, four action buttons and a message area; objects combine and split by
// fixed rules.
#include "selvarium/commands_v1_inventory.h"

#include <string.h>

#include "common/clock.h"
#include "common/debug.h"
#include "common/system.h"

#include "selvarium/commands_v1_plugins.h"
#include "selvarium/selvarium.h"

namespace Selvarium {

namespace {

PluginState g_pluginState;

// Red, RGB 5-6-5: the timed message.
const uint16 kMessageColor = 0xF8C7;
const uint32 kMessageMillis = 5000;
// The text that tells the player there is no room for the parts.
const int32 kNoRoomText = 28;

// Indexed by slot number minus 1, as is kSlotFrames. Slots 1 to 8 take whatever is picked up, 9 to
// 12 belong to the objects of kFixedObjects.
const Common::Point kSlotIcons[kInventorySlots] = {
	{ 381, 28 }, { 477, 28 }, { 565, 28 }, { 452, 116 }, { 549, 123 }, { 468, 204 },
	{ 558, 212 }, { 548, 300 }, { 18, 13 }, { 104, 20 }, { 193, 12 }, { 273, 15 }
};
const Common::Point kSlotFrames[kInventorySlots] = {
	{ 389, 82 }, { 482, 83 }, { 574, 84 }, { 456, 170 }, { 556, 178 }, { 476, 258 },
	{ 567, 268 }, { 552, 352 }, { 8, 32 }, { 93, 32 }, { 182, 27 }, { 264, 28 }
};
const Common::Point kLargePicture(103, 123);
const Common::Point kActionButtons[4] = { { 21, 145 }, { 22, 191 }, { 25, 270 }, { 24, 318 } };
const Common::Point kMessageBackground(62, 402);
const Common::Rect kMessageRect(62, 402, 354, 466);

// The objects with their own slots 9 to 12.
const int32 kFixedObjects[4] = { 300, 100, 200, 400 };

// These two lists decide which buttons an object gets, through objectActions. A new pair in
// kCombinations also needs its objects in kCombinable, or DoAction refuses to start a combination
// from them.
const int32 kReportable[] = { 3000, 3100, 4200, 4300, 5500, 5900, 7600, 7700, 7800, 8500, 8600, 8800 };
const int32 kCombinable[] = {
	500, 600, 700, 1200, 1300, 1400, 1500, 1700, 1800, 2100, 2200, 2300, 2600, 2900, 3000, 3100, 3400, 3500, 3600,
	3700, 3800, 4200, 4300, 4400, 6000, 6100, 6200, 6300, 6400, 6900, 7000, 7700, 7800, 8200, 9300, 9600, 9800, 9900
};

struct Combination {
	int32 a, b, result;
};
// Each pair stands once, since combineObjects tries it both ways round. Combinations chain: 500
// and 600 give 1400, and 1400 with 700 gives 1500; 500 with 700 and then 600 gets there too,
// through 9600.
const Combination kCombinations[] = {
	{ 500, 1200, 1300 }, { 500, 600, 1400 }, { 500, 700, 9600 }, { 9600, 600, 1500 }, { 1400, 700, 1500 },
	{ 3000, 2900, 3100 }, { 2300, 2200, 3500 }, { 2100, 2200, 3500 }, { 2100, 2300, 3500 }, { 3500, 2100, 3600 },
	{ 3500, 2200, 3600 }, { 3500, 2300, 3600 }, { 1800, 2600, 3700 }, { 1800, 1700, 3700 }, { 2600, 1700, 3700 },
	{ 3700, 1800, 3800 }, { 3700, 2600, 3800 }, { 3700, 1700, 3800 }, { 4200, 3400, 4300 }, { 4400, 6100, 6200 },
	{ 4400, 6000, 6300 }, { 6200, 6000, 6400 }, { 6300, 6100, 6400 }, { 7700, 3400, 7800 }, { 6900, 8200, 9800 },
	{ 9300, 7000, 9900 }
};

struct SplitRule {
	int32 object, parts[3];
};
const SplitRule kSplitRules[] = {
	{ 1300, { 500, 1200, 0 } }, { 1400, { 500, 600, 0 } }, { 1500, { 1400, 700, 0 } }, { 3100, { 3000, 2900, 0 } },
	{ 3600, { 3500, 2100, 0 } }, { 3800, { 3700, 1800, 0 } }, { 4300, { 4200, 3400, 0 } }, { 6200, { 4400, 6100, 0 } },
	{ 6300, { 4400, 6000, 0 } }, { 6400, { 6200, 6000, 0 } }, { 7800, { 7700, 3400, 0 } }, { 9600, { 500, 700, 0 } },
	{ 9800, { 6900, 8200, 0 } }, { 9900, { 9300, 7000, 0 } }
};

// The objects that can be made in several ways remember the pair that made them.
struct RememberedPair {
	int32 object;
	const char *a, *b;
};
// a and b name script variables, so the pair lies outside PluginState. 3500 and 3700 have no row
// in kSplitRules: three pairs make each of them, and only these variables tell which one to give
// back.
const RememberedPair kRememberedPairs[] = { { 3500, "RedPastryA", "RedPastryB" }, { 3700, "YellowSeedA", "YellowSeedB" } };

template<uint N>
bool contains(const int32 (&list)[N], int32 id) {
	for (int32 v : list)
		if (v == id)
			return true;
	return false;
}

const RememberedPair *rememberedPair(int32 object) {
	for (const RememberedPair &p : kRememberedPairs)
		if (p.object == object)
			return &p;
	return nullptr;
}

int32 getVar(const char *name) {
	return g_engine->getVariable(name);
}

void setVar(const char *name, int32 value) {
	g_engine->setVariable(name, value);
}

Common::String slotVariableName(int32 n) {
	return Common::String::format("Pos%d", n);
}

int32 fixedSlot(int32 id) {
	for (int i = 0; i < 4; i++)
		if (kFixedObjects[i] == id)
			return 9 + i;
	return 0;
}

// The first empty slot among 1..8, or 0.
int32 firstFreeSlot() {
	for (int32 n = 1; n <= 8; n++)
		if (slotObject(n) == 0)
			return n;
	return 0;
}

// Returns how many parts count, 2 or 3, a 0 in the third place meaning two. With no rule it
// returns 0 and leaves parts untouched. All three numbers are copied, so the array needs room for
// three.
int32 splitRule(int32 id, int32 parts[3]) {
	for (const SplitRule &r : kSplitRules) {
		if (r.object != id)
			continue;
		memcpy(parts, r.parts, sizeof(r.parts));
		return r.parts[2] != 0 ? 3 : 2;
	}
	return 0;
}

bool isSplittable(int32 id) {
	int32 parts[3];
	return rememberedPair(id) || splitRule(id, parts) != 0;
}

// The result does not depend on the order, but the remembered pair keeps it: 2200 with 2300 gives
// 3500, RedPastryA = 2200 and RedPastryB = 2300, for Discocier to hand back. Objects that do not
// go together give 0 and write nothing.
int32 combineObjects(int32 a, int32 b) {
	for (const Combination &c : kCombinations) {
		if (!((c.a == a && c.b == b) || (c.a == b && c.b == a)))
			continue;
		if (const RememberedPair *p = rememberedPair(c.result)) {
			setVar(p->a, a);
			setVar(p->b, b);
		}
		return c.result;
	}
	return 0;
}

// One bit per button, so a set of actions fits one number and button i of 1 to 4 has bit i - 1.
// DoAction's argument and CurrentAction use the same values, with 0 for no action pending.
enum { kActionInventory = 1, kActionReport = 2, kActionCombine = 4, kActionSplit = 8 };

// Fixed objects get the inventory action alone and leave before the lists are searched. For others
// the bits add up: 3100 is reportable, combinable and splittable, so it gets 1 + 2 + 4 + 8 = 15.
int32 objectActions(int32 id) {
	if (id == 0)
		return 0;
	if (fixedSlot(id))
		return kActionInventory;
	int32 caps = kActionInventory;
	if (contains(kReportable, id))
		caps |= kActionReport;
	if (contains(kCombinable, id))
		caps |= kActionCombine;
	if (isSplittable(id))
		caps |= kActionSplit;
	return caps;
}

int32 selectedObjectActions() {
	return objectActions(slotObject(selectionSlot(getVar("Selection"))));
}

// Names the large picture: 1300 with variant 0 gives Obj1300.bmp, and object 0 gives Obj0000.bmp,
// which deselectObject draws.
Common::String objectPictureName(int32 id, int32 variant) {
	return Common::String::format("Obj%02d%02d.bmp", id / 100, variant);
}

void drawSlotIcons(bool all) {
	for (int32 n = 1; n <= (all ? 12 : 8); n++)
		drawSlotIcon(n, slotObject(n));
}

// n places the frame and v names the picture; they differ while an object waits to be combined:
// slot 3 with v = 103 draws Sel0103.bmp at slot 3's frame. A v of 0, no selection, draws nothing,
// so callers need no check.
void drawSlotHighlight(int32 n, int32 v, bool on) {
	if (n < 1 || n > kInventorySlots || v <= 0)
		return;
	const Common::Point &p = kSlotFrames[n - 1];
	drawPanelImage(Common::String::format(on ? "Sel%04d.bmp" : "DSel%04d.bmp", v), p.x, p.y);
}

// Draws in layers, so the order matters: base picture, available picture over it, then the active
// one. With caps 13 and CurrentAction 4, buttons 1, 3 and 4 get Bout0011, Bout0013 and Bout0014,
// and button 3 then gets Bout0023. Selection and CurrentAction must be set before the call.
void drawActionButtons() {
	const int32 caps = selectedObjectActions(), current = getVar("CurrentAction");
	for (int i = 1; i <= 4; i++) {
		const Common::Point &p = kActionButtons[i - 1];
		drawPanelImage(Common::String::format("Bout%04d.bmp", i), p.x, p.y);
		if (caps & (1 << (i - 1)))
			drawPanelImage(Common::String::format("Bout%04d.bmp", i + 10), p.x, p.y);
	}
	for (int i = 1; i <= 4; i++) {
		if ((1 << (i - 1)) != current)
			continue;
		const Common::Point &p = kActionButtons[i - 1];
		drawPanelImage(Common::String::format("Bout%04d.bmp", i + 20), p.x, p.y);
	}
}

// Erases only what is drawn. The timed flag stays set, so messageShowing can still be true after
// this.
void clearMessage() {
	drawPanelImage("EffaceText.bmp", kMessageBackground.x, kMessageBackground.y);
	clearPanelText(kMessageRect);
}

void showMessage(int32 text, uint16 color) {
	clearMessage();
	drawPanelText(text, kMessageRect, 14, true, color);
}

void showTimedMessage(int32 text) {
	showMessage(text, kMessageColor);
	pluginState().messageTimed = true;
	pluginState().messageUntil = g_engine->getUnpausedMillis() + kMessageMillis;
}

bool messageShowing() {
	// Counted in the engine's own time, which stands still while the host's menu is open.
	// The end is a distance from now: a message shown just before the clock wraps still ends.
	// No message shown is no message, whatever the clock reads (past 2^31 ms, the distance
	// from an end at 0 reads as one still to come).
	PluginState &state = pluginState();
	if (state.messageTimed && Common::timeReached(g_engine->getUnpausedMillis(), state.messageUntil))
		state.messageTimed = false;
	return state.messageTimed;
}

// v may be a slot or a slot plus 100, yet the highlight is drawn for plain n. The buttons follow
// the Selection variable, not v, so selectObject writes it first. An empty slot leaves the panel
// as it was.
void showSelectedObject(int32 v) {
	ensurePluginState();
	int32 n = selectionSlot(v);
	if (n < 1 || n > kInventorySlots || slotObject(n) == 0)
		return;
	drawPanelImage(objectPictureName(slotObject(n), 0), kLargePicture.x, kLargePicture.y);
	clearMessage();
	drawActionButtons();
	drawSlotHighlight(n, n, true);
}

// The old value is read before it is cleared, since its highlight picture is named after it.
// Selection must be 0 before drawActionButtons, which then finds no object and offers no action.
// Without redraw, only the highlight goes.
void deselectObject(bool redraw) {
	int32 v = getVar("Selection");
	setVar("Selection", 0);
	if (redraw) {
		drawPanelImage(objectPictureName(0, 0), kLargePicture.x, kLargePicture.y);
		clearMessage();
		drawActionButtons();
	}
	drawSlotHighlight(selectionSlot(v), v, false);
}

class AddObject : public Command {
public:
	explicit AddObject(const PluginArgs &a) : _id(intArg(a, 0)), _added(a[1]), _full(a[2]) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		g_engine->setVariable(_added, 1);
		g_engine->setVariable(_full, 0);
		setVar("AddObjectOk", 0);
		int32 slot = fixedSlot(_id);
		// A fixed object goes to its own slot without a look at what is there. Selection is only
		// written below, not drawn, so the panel shows the new object when another command draws
		// it.
		if (!slot)
			slot = firstFreeSlot();
		if (slot) {
			setSlotObject(slot, _id);
			setVar("Selection", slot);
			return;
		}
		// No room: nothing is stored, the selection is dropped and the answers set above are
		// turned round. AddObjectOk is 0 after an add and 1 here.
		setVar("Selection", 0);
		setVar("AddObjectOk", 1);
		g_engine->setVariable(_added, 0);
		g_engine->setVariable(_full, 1);
	}

private:
	int32 _id;
	Common::String _added, _full;
};

class IsPresent : public Command {
public:
	explicit IsPresent(const PluginArgs &a) : _id(intArg(a, 0)), _yes(a[1]), _no(a[2]) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		bool present = false;
		for (int32 n = 1; n <= kInventorySlots; n++)
			present = present || slotObject(n) == _id;
		setYesNo(_yes, _no, present);
	}

private:
	int32 _id;
	Common::String _yes, _no;
};

class RemoveObject : public Command {
public:
	explicit RemoveObject(const PluginArgs &a) : _id(a[0]) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		int32 v = valueOf(_id);
		for (int32 n = 1; n <= kInventorySlots; n++)
			if (slotObject(n) == v)
				setSlotObject(n, 0);
	}

private:
	Common::String _id;
};

// A click on a slot: selects it, or completes a pending combination with it.
class Select : public Command {
public:
	explicit Select(const PluginArgs &a) : _slot(intArg(a, 0)), _combining(a[1]), _combined(a[2]) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		g_engine->setVariable(_combined, 0);
		int32 obj = slotObject(_slot);
		if (obj == 0)
			return;
		if (getVar("CurrentAction") != kActionCombine) {
			selectObject(_slot, 0);
			return;
		}
		g_engine->setVariable(_combining, 1);
		g_engine->setVariable(_combined, 0);
		// DoAction left the first object's slot plus 100 in Selection, so 103 means slot 3.
		int32 first = getVar("Selection") - 100;
		int32 r = combineObjects(slotObject(first), obj);
		// Objects that do not fit leave CurrentAction and Selection alone, so another slot can be
		// tried next.
		if (r == 0)
			return;
		g_engine->setVariable(_combined, 1);
		setVar("CurrentAction", 0);
		// The result takes the first object's slot. selectObject comes last: it moves Selection
		// from 103 back to 3 and shows what the slot holds, so the slots must be written before
		// it.
		setSlotObject(first, r);
		setSlotObject(_slot, 0);
		drawSlotIcon(first, r);
		drawSlotIcon(_slot, 0);
		drawActionButtons();
		selectObject(first, 0);
	}

private:
	int32 _slot;
	Common::String _combining, _combined;
};

// An action button applied to the selected object.
class DoAction : public Command {
public:
	explicit DoAction(const PluginArgs &a) : _action(intArg(a, 0)), _result(a[1]) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		g_engine->setVariable(_result, 0);
		int32 n = selectionSlot(getVar("Selection"));
		if (n == 0)
			return;
		int32 obj = slotObject(n), caps = selectedObjectActions(), current = getVar("CurrentAction");
		if ((current != 0 && current != _action) || (caps & _action) == 0)
			return;
		// CurrentAction equals _action here. After a combine, Selection is n + 100, so selecting
		// plain n takes the waiting mark off; after a split it is already n, and selecting it
		// again unselects the object.
		if (current != 0) {
			// The active button pressed again.
			selectObject(n, kSelectNoDetails);
			setVar("CurrentAction", 0);
			drawActionButtons();
			return;
		}
		// 1 tells the script that the button took effect; the report action then replaces it by
		// the object's id, such as 3000.
		g_engine->setVariable(_result, 1);
		switch (_action) {
		case kActionInventory:
			setVar("Inventaire", obj);
			break;
		case kActionReport:
			if (contains(kReportable, obj))
				g_engine->setVariable(_result, obj);
			break;
		case kActionCombine:
			setVar("CurrentAction", kActionCombine);
			selectObject(n + 100, 0);
			drawActionButtons();
			break;
		case kActionSplit:
			// Only marks the split as pending; Discocier does the work and clears CurrentAction.
			setVar("CurrentAction", kActionSplit);
			drawActionButtons();
			break;
		default:
			break;
		}
	}

private:
	int32 _action;
	Common::String _result;
};

// Splits the selected object into its parts, when the free slots have room for them.
class Discocier : public Command {
public:
	explicit Discocier(const PluginArgs &a) : _result(a[0]) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		g_engine->setVariable(_result, 0);
		int32 n = selectionSlot(getVar("Selection"));
		int32 obj = slotObject(n);
		int32 parts[3] = { 0, 0, 0 }, count;
		if (const RememberedPair *p = rememberedPair(obj)) {
			parts[0] = getVar(p->a);
			parts[1] = getVar(p->b);
			count = 2;
		} else {
			count = splitRule(obj, parts);
		}
		setVar("CurrentAction", 0);
		int32 free = 0;
		for (int32 s = 1; s <= 8; s++)
			free += slotObject(s) == 0 ? 1 : 0;
		// The object's own slot is room for one part.
		if (count > free + 1) {
			drawActionButtons();
			showTimedMessage(kNoRoomText);
			return;
		}
		if (count == 0)
			return;
		// Emptying the slot first frees it for a part. The last part is placed first, in the
		// lowest free slot: 1300 in slot 3, with only slot 5 free besides, leaves 1200 in 3 and
		// 500 in 5.
		setSlotObject(n, 0);
		for (int32 k = count - 1; k >= 0; k--)
			setSlotObject(firstFreeSlot(), parts[k]);
		// Selection has not changed, so without kSelectForce this call would unselect it instead
		// of showing what the slot holds now.
		selectObject(getVar("Selection"), kSelectForce);
		drawSlotIcons(true);
		g_engine->setVariable(_result, 1);
	}

private:
	Common::String _result;
};

class AfficheSelection : public Command {
public:
	explicit AfficheSelection(const PluginArgs &) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		int32 n = selectionSlot(getVar("Selection"));
		if (n != 0)
			showSelectedObject(n);
	}
};

class AffichePorteF : public Command {
public:
	explicit AffichePorteF(const PluginArgs &a) : _all(intArg(a, 0)) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		drawSlotIcons(_all != 0);
	}

private:
	int32 _all;
};

class DrawTextSelection : public Command {
public:
	explicit DrawTextSelection(const PluginArgs &) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		if (messageShowing())
			return;
		clearMessage();
		int32 obj = slotObject(selectionSlot(getVar("Selection")));
		if (obj != 0)
			drawPanelText(obj, kMessageRect, 14, true, kCaptionColor);
	}
};

class PorteFRollover : public Command {
public:
	explicit PorteFRollover(const PluginArgs &a) : _text(intArg(a, 0)) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		if (messageShowing())
			return;
		if (_text == kNoRoomText)
			showTimedMessage(_text);
		else
			showMessage(_text, kCaptionColor);
	}

private:
	int32 _text;
};

class Reset : public Command {
public:
	explicit Reset(const PluginArgs &) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		// Chest cells and slots are emptied; Selection, CurrentAction and monde4 keep their
		// values.
		memset(pluginState().chest, 0, sizeof(pluginState().chest));
		for (int32 n = 1; n <= kInventorySlots; n++)
			setSlotObject(n, 0);
	}
};

class GetMonde4 : public Command {
public:
	explicit GetMonde4(const PluginArgs &a) : _yes(a[0]), _no(a[1]) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		// _yes gets the number itself, _no only 0 or 1: with monde4 at 3 they become 3 and 0.
		g_engine->setVariable(_yes, pluginState().monde4);
		g_engine->setVariable(_no, pluginState().monde4 == 0 ? 1 : 0);
	}

private:
	Common::String _yes, _no;
};

class SetMonde4 : public Command {
public:
	explicit SetMonde4(const PluginArgs &a) : _n(intArg(a, 0)) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		pluginState().monde4 = _n;
	}

private:
	int32 _n;
};

const PluginCommandInfo kInventoryCommands[] = {
	{ "AddObject", 3, buildPluginCommand<AddObject> },
	{ "IsPresent", 3, buildPluginCommand<IsPresent> },
	{ "RemoveObject", 1, buildPluginCommand<RemoveObject> },
	{ "Select", 3, buildPluginCommand<Select> },
	{ "DoAction", 2, buildPluginCommand<DoAction> },
	{ "Discocier", 1, buildPluginCommand<Discocier> },
	{ "AfficheSelection", 0, buildPluginCommand<AfficheSelection> },
	{ "AffichePorteF", 1, buildPluginCommand<AffichePorteF> },
	{ "DrawTextSelection", 0, buildPluginCommand<DrawTextSelection> },
	{ "PorteFRollover", 1, buildPluginCommand<PorteFRollover> },
	{ "Reset", 0, buildPluginCommand<Reset> },
	{ "GetMonde4", 2, buildPluginCommand<GetMonde4> },
	{ "SetMonde4", 1, buildPluginCommand<SetMonde4> },
};

} // End of anonymous namespace

PluginState &pluginState() {
	return g_pluginState;
}

void ensurePluginState() {
	if (g_pluginState.ready)
		return;
	memset(g_pluginState.chest, 0, sizeof(g_pluginState.chest));
	g_pluginState.monde4 = 0;
	g_pluginState.messageTimed = false;
	g_pluginState.messageUntil = 0;
	g_pluginState.ready = true;
}

// Slots live in the script variables Pos1 to Pos12. The 0 for other numbers lets callers pass the
// slot of an empty selection, which is 0, without a check.
int32 slotObject(int32 n) {
	return n >= 1 && n <= kInventorySlots ? g_engine->getVariable(slotVariableName(n)) : 0;
}

void setSlotObject(int32 n, int32 id) {
	if (n >= 1 && n <= kInventorySlots)
		g_engine->setVariable(slotVariableName(n), id);
}

int32 selectionSlot(int32 v) {
	return v > 100 ? v - 100 : v;
}

Common::String formatNumbered(const char *prefix, int32 n) {
	return Common::String::format("%s%04d", prefix, n);
}

void drawSlotIcon(int32 n, int32 id) {
	// An id of 0 gives Obj0001, drawn for an empty slot among 1 to 8, while empty slots 9 to 12
	// draw nothing. 1300 gives Obj1301.
	if (n < 1 || n > kInventorySlots || (n > 8 && id == 0))
		return;
	const Common::Point &p = kSlotIcons[n - 1];
	drawPanelImage(formatNumbered("Obj", id + 1), p.x, p.y);
}

void selectObject(int32 v, int flags) {
	int32 old = getVar("Selection");
	int32 oldSlot = selectionSlot(old), newSlot = selectionSlot(v);
	// Whole values are compared, not slots: 3 and 103 differ, so going from selected to waiting,
	// or back, is not taken for a second click.
	if (old == v && !(flags & kSelectForce)) {
		// A click on the selected slot unselects it.
		deselectObject(!(flags & kSelectQuiet));
		return;
	}
	setVar("Selection", v);
	drawSlotHighlight(oldSlot, old, false);
	drawSlotHighlight(newSlot, v, true);
	// A waiting object, v = 103 say, gets only its highlight unless forced; quiet and no-details
	// calls stop here even when forced.
	if ((v >= 100 && !(flags & kSelectForce)) || (flags & (kSelectQuiet | kSelectNoDetails)))
		return;
	showSelectedObject(v);
}

void drawPanelImage(const Common::String &name, int32 x, int32 y) {
	g_engine->drawArchiveImage(name, x, y);
}

void drawPanelText(int32 textId, const Common::Rect &rect, int32 fontSize, bool bold, uint16 color) {
	g_engine->drawArchiveText(textId, rect, fontSize, bold, color);
}

void clearPanelText(const Common::Rect &rect) {
	g_engine->clearArchiveText(rect);
}

PluginCommandList inventoryPluginCommands() {
	return pluginCommandList(kInventoryCommands);
}

} // End of namespace Selvarium
