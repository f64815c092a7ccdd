// Dialect-1 plug-in commands of the chest: 128 cells of stored items beside the inventory
// panel, four rows visible at a time, items swapped with the inventory slots.
#include <string.h>

#include "selvarium/commands_v1_inventory.h"
#include "selvarium/commands_v1_plugins.h"
#include "selvarium/selvarium.h"

namespace Selvarium {

namespace {

const int32 kVisibleRows = 4;
// The last view position: rows 1..4 then show cells 124..127.
const int32 kLastOffset = kChestCells - kVisibleRows;

// The tables are indexed from 0 while rows are numbered from 1, hence the r - 1 in the drawing
// code.
const Common::Point kRowIcons[kVisibleRows] = { { 80, 82 }, { 80, 145 }, { 80, 210 }, { 80, 273 } };
const Common::Rect kRowTexts[kVisibleRows] = {
	Common::Rect(138, 80, 324, 134), Common::Rect(138, 145, 324, 199), Common::Rect(138, 208, 324, 262),
	Common::Rect(138, 272, 324, 326)
};
// Row r lies between frame lines r and r + 1.
const Common::Point kRowLines[kVisibleRows + 1] = { { 69, 70 }, { 70, 134 }, { 70, 199 }, { 70, 262 }, { 70, 326 } };
const Common::Point kUpArrow(191, 17), kDownArrow(198, 375);

// Returns a writable reference without a range check, so the index must be 0 to 127; cellItem
// covers positions that may lie outside. The commands below call ensurePluginState before they get
// here.
int32 &cell(int32 i) {
	return pluginState().chest[i];
}

// The item shown in a cell index that may lie outside the chest (then none).
int32 cellItem(int32 i) {
	return i >= 0 && i < kChestCells ? cell(i) : 0;
}

// The last used cell plus one: gaps count.
int32 chestCount() {
	for (int32 i = kChestCells - 1; i >= 0; i--)
		if (cell(i) != 0)
			return i + 1;
	return 0;
}

// The cell shown in row 1, so row r shows cell offset + r - 1: with offset 5, row 2 shows cell 6.
// It is a script variable that scripts can set too, which is why its users check the resulting
// index.
int32 offset() {
	return g_engine->getVariable("CoffreOffset");
}

int32 selectedRow() {
	return g_engine->getVariable("CoffreSelect");
}

void drawChestRow(int32 r) {
	int32 item = cellItem(offset() + r - 1);
	const Common::Rect &text = kRowTexts[r - 1];
	// The picture number is the item plus one, so an empty cell (item 0) uses number 1 and item 7
	// uses number 8.
	drawPanelImage(formatNumbered("Cof", item + 1), kRowIcons[r - 1].x, kRowIcons[r - 1].y);
	drawPanelImage(formatNumbered("CText", r), text.left, text.top);
	clearPanelText(text);
	if (item != 0)
		drawPanelText(item, text, 12, false, kCaptionColor);
}

void drawChestRows() {
	for (int32 r = 1; r <= kVisibleRows; r++)
		drawChestRow(r);
}

void drawScrollArrows() {
	int32 o = offset();
	drawPanelImage(o > 0 ? "CBou0011" : "CBou0001", kUpArrow.x, kUpArrow.y);
	// The down arrow changes once the view has reached the last used cell or the last offset: with
	// 10 used cells that happens at offset 9.
	drawPanelImage(o < chestCount() - 1 && o < kLastOffset ? "CBou0012" : "CBou0002", kDownArrow.x, kDownArrow.y);
}

void drawRowLines(int32 r, bool lit) {
	for (int32 line = r; line <= r + 1; line++)
		drawPanelImage(formatNumbered(lit ? "Cel" : "CDel", line), kRowLines[line - 1].x, kRowLines[line - 1].y);
}

// Selects row r; choosing the selected row again (or row 0) unselects it.
void selectChestRow(int32 r) {
	int32 s = selectedRow();
	if (s >= 1 && s <= kVisibleRows)
		drawRowLines(s, false);
	if (r != 0 && r != s && r >= 1 && r <= kVisibleRows) {
		drawRowLines(r, true);
		g_engine->setVariable("CoffreSelect", r);
	} else {
		g_engine->setVariable("CoffreSelect", 0);
	}
}

// Moves the view three rows up (1) or down (2), kept inside the used cells.
void scrollChest(int32 d) {
	int32 o = offset();
	if (d == 1)
		o -= 3;
	else if (d == 2)
		o += 3;
	// The upper bound is the last used cell, or 0 for an empty chest. With 5 used cells, scrolling
	// down from offset 3 asks for 6 and gets 4. A direction of 0 only brings the offset back into
	// range.
	o = CLIP<int32>(o, 0, MIN<int32>(kLastOffset, MAX<int32>(0, chestCount() - 1)));
	if (o != offset()) {
		g_engine->setVariable("CoffreSelect", 0);
		g_engine->setVariable("CoffreOffset", o);
		drawChestRows();
	}
	drawScrollArrows();
}

// Swaps the object of an inventory slot with a chest cell: row r (0: the selected row) and
// the slot of selection value v (0: the selected slot).
void exchangeWithChest(int32 r, int32 v) {
	if (r == 0)
		r = selectedRow();
	if (v == 0)
		v = g_engine->getVariable("Selection");
	int32 n = selectionSlot(v);
	if (r < 1 || r > kVisibleRows || n < 1 || n > kInventorySlots)
		return;
	int32 i = offset() + r - 1;
	if (i < 0 || i >= kChestCells)
		return;
	if (chestCount() == 0)
		g_engine->setVariable("CoffreOffset", 0);
	// Both values are read before either is written. When one side is empty (0), the swap amounts
	// to moving the item across.
	int32 obj = slotObject(n), old = cell(i);
	cell(i) = obj;
	setSlotObject(n, old);
	drawSlotIcon(n, old);
	drawChestRow(r);
	selectChestRow(0);
	g_engine->setVariable("Selection", 0);
	// Taking out the last used item shortens the range, so the offset may now be too large: at
	// offset 9 with only cells 0 to 4 still used, this moves the view to 4. It also refreshes the
	// arrows.
	scrollChest(0);
}

// Stores the item in the first empty cell, filling gaps before the end; when all cells are used
// the chest stays as it is. Nothing is drawn.
class AddCoffreObject : public Command {
public:
	explicit AddCoffreObject(const PluginArgs &a) : _item(intArg(a, 0)) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		for (int32 i = 0; i < kChestCells; i++) {
			if (cell(i) == 0) {
				cell(i) = _item;
				return;
			}
		}
	}

private:
	int32 _item;
};

// Closes the gaps in place and keeps the order: 0, 5, 0, 7 becomes 5, 7, 0, 0. The write position
// never passes the read position, so no item is overwritten before it has been copied.
class InitCoffre : public Command {
public:
	explicit InitCoffre(const PluginArgs &) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		int32 packed = 0;
		for (int32 i = 0; i < kChestCells; i++)
			if (cell(i) != 0)
				cell(packed++) = cell(i);
		while (packed < kChestCells)
			cell(packed++) = 0;
	}
};

// Cell numbers start at 0 but the variables at 1, so "coffre1" fills cell 0 and "coffre128" cell
// 127. SaveCoffre uses the same mapping; loading does not redraw the rows.
class LoadCoffre : public Command {
public:
	explicit LoadCoffre(const PluginArgs &) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		for (int32 n = 1; n <= kChestCells; n++)
			cell(n - 1) = g_engine->getVariable(Common::String::format("coffre%d", n));
	}
};

class SaveCoffre : public Command {
public:
	explicit SaveCoffre(const PluginArgs &) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		for (int32 n = 1; n <= kChestCells; n++)
			g_engine->setVariable(Common::String::format("coffre%d", n), cell(n - 1));
	}
};

class AfficheCoffre : public Command {
public:
	explicit AfficheCoffre(const PluginArgs &) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		drawChestRows();
	}
};

class Scroll : public Command {
public:
	explicit Scroll(const PluginArgs &a) : _direction(intArg(a, 0)) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		scrollChest(_direction);
	}

private:
	int32 _direction;
};

class SelectCoffre : public Command {
public:
	explicit SelectCoffre(const PluginArgs &a) : _row(intArg(a, 0)), _result(a[1]) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		g_engine->setVariable(_result, 0);
		// A selected inventory object takes priority: choosing a row then swaps, even if the row
		// is empty. With no such selection, only a row that holds an item can be selected, and
		// choosing it twice unselects it.
		if (g_engine->getVariable("Selection") != 0)
			exchangeWithChest(_row, 0);
		else if (_row >= 1 && _row <= kVisibleRows && cellItem(offset() + _row - 1) != 0)
			selectChestRow(_row);
		// The result is 1 only while a chest row is selected, so a completed swap, which clears
		// the selection, reports 0.
		g_engine->setVariable(_result, selectedRow() != 0 ? 1 : 0);
	}

private:
	int32 _row;
	Common::String _result;
};

// The counterpart of SelectCoffre for an inventory slot: a selected chest row is swapped with the
// slot, otherwise a slot that holds an object is selected. The result variable tells whether an
// inventory selection exists afterwards, so a completed swap gives 0.
class SelectPorteF : public Command {
public:
	explicit SelectPorteF(const PluginArgs &a) : _slot(intArg(a, 0)), _result(a[1]) {}
	void exec(ExecutionContext &) const override {
		ensurePluginState();
		g_engine->setVariable(_result, 0);
		if (selectedRow() != 0)
			exchangeWithChest(0, _slot);
		else if (slotObject(_slot) != 0)
			selectObject(_slot, kSelectQuiet);
		g_engine->setVariable(_result, g_engine->getVariable("Selection") != 0 ? 1 : 0);
	}

private:
	int32 _slot;
	Common::String _result;
};

// The number is how many arguments the command reads, and it must match its constructor:
// SelectCoffre and SelectPorteF take a[1] directly and therefore need 2.
const PluginCommandInfo kChestCommands[] = {
	{ "AddCoffreObject", 1, buildPluginCommand<AddCoffreObject> },
	{ "InitCoffre", 0, buildPluginCommand<InitCoffre> },
	{ "LoadCoffre", 0, buildPluginCommand<LoadCoffre> },
	{ "SaveCoffre", 0, buildPluginCommand<SaveCoffre> },
	{ "AfficheCoffre", 0, buildPluginCommand<AfficheCoffre> },
	{ "Scroll", 1, buildPluginCommand<Scroll> },
	{ "SelectCoffre", 2, buildPluginCommand<SelectCoffre> },
	{ "SelectPorteF", 2, buildPluginCommand<SelectPorteF> },
};

} // End of anonymous namespace

PluginCommandList chestPluginCommands() {
	return pluginCommandList(kChestCommands);
}

} // End of namespace Selvarium
