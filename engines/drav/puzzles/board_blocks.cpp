/*
 * Lets the player span a block of board cells with the mouse, carry it and exchange it with the
 * cells where it lands. Both mouse loops poll through takeCell and show their progress with
 * flashFrame; the carry gets its target from place. The resulting source and target blocks go to
 * drop, which moves the contents through a scratch buffer. A quit request sets a bit in the game's
 * stateBits that ends either loop early, so callers must test it before using the blocks.
 */
#include "drav/puzzles/board_blocks.h"

#include "common/debug.h"

namespace Drav {
namespace BoardBlocks {

using namespace Graphics::MacToolbox;

namespace {

// A host quit request ends the drag and the carry too, which otherwise take only the button.
const int32 kQuitEvents = (1 << kHostQuitEvt) | (1 << kHostReturnToLauncherEvt);

} // End of anonymous namespace

bool takeCell(DravGame &g, EventKind kind, int16 &column, int16 &row) {
	g.getNextEvent((1 << kind) | kQuitEvents);
	// On a quit, column and row keep their earlier values.
	if (g.stateBits & 32)
		return false;
	g.getGridFromMouse(column, row);
	g.clampToGrid(column, row);
	return true;
}

Common::Rect flashFrame(DravGame &g, const int16 *block, CellNumber cellOf) {
	const Common::Rect &first = g.cellRects[cellOf(g, block[0], block[2])];
	const Common::Rect &last = g.cellRects[cellOf(g, block[1], block[3])];
	const Common::Rect frame(first.left, first.top, last.right, last.bottom);
	g.toolbox->FrameRect(frame);
	g.delay(2);
	g.toolbox->FrameRect(frame);
	g.delay(1);
	return frame;
}

// Handles columns, then rows. With 8 columns, extent 2 at column 7 gives 7 to 9, pushed back to 6
// to 8; extent -2 at column 1 gives -1 to 1, pushed to 1 to 3. The block must fit the board, since
// the second loop does not check the lower edge again.
void place(const int16 extent[2], int16 column, int16 row, int16 columns, int16 rows, int16 *target) {
	const int16 at[2] = { column, row };
	const int16 bound[2] = { columns, rows };
	for (int axis = 0; axis < 2; axis++) {
		const int16 d = extent[axis];
		int16 &first = target[2 * axis], &last = target[2 * axis + 1];
		first = d < 0 ? (int16)(at[axis] + d) : at[axis];
		last = d < 0 ? at[axis] : (int16)(at[axis] + d);
		if (first < 1) {
			first = 1;
			last = (int16)(ABS(d) + 1);
		}
	}
	for (int axis = 0; axis < 2; axis++) {
		int16 &first = target[2 * axis], &last = target[2 * axis + 1];
		if (last > bound[axis]) {
			first = (int16)(bound[axis] - ABS(extent[axis]));
			last = bound[axis];
		}
	}
}

void dragSelect(DravGame &g, const int16 anchor[2], int16 &column, int16 &row, int16 *block, Common::Rect &frame,
                CellNumber cellOf) {
	do {
		if (!takeCell(g, mouseUp, column, row))
			return;
		block[0] = MIN(column, anchor[0]);
		block[1] = MAX(column, anchor[0]);
		block[2] = MIN(row, anchor[1]);
		block[3] = MAX(row, anchor[1]);
		frame = flashFrame(g, block, cellOf);
	} while (g.event.what != mouseUp);
}

void carry(DravGame &g, const int16 extent[2], int16 &column, int16 &row, int16 columns, int16 rows, int16 *target,
           Common::Rect &frame, CellNumber cellOf, int16 lowestY) {
	do {
		if (!takeCell(g, mouseDown, column, row))
			return;
		place(extent, column, row, columns, rows, target);
		frame = flashFrame(g, target, cellOf);
	} while (g.event.what != mouseDown || g.event.where.y < lowestY);
}

// The blocks may overlap. With cells 5, 6, 7 in a row, source 1 to 2 and target 2 to 3, the buffer
// takes 5, 6 and the cells become 0, 0, 7. Filling the target saves 7 and leaves 0, 5, 6; the last
// pass puts 7 into cell 1.
void drop(DravGame &g, int16 *cells, int16 *buffer, int16 base, const int16 *source, const int16 *target,
          CellNumber cellOf, void (*show)(DravGame &g, int16 cell)) {
	// Cell i of a block, counted from 0 row by row.
	const auto column = [](const int16 *block, int16 i) { return (int16)(block[0] + i % (block[1] - block[0] + 1)); };
	const auto row = [](const int16 *block, int16 i) { return (int16)(block[2] + i / (block[1] - block[0] + 1)); };
	const auto cell = [&](const int16 *block, int16 i) { return cellOf(g, column(block, i), row(block, i)); };
	const int16 size = (int16)((source[1] - source[0] + 1) * (source[3] - source[2] + 1));

	// The moving contents go to the buffer, their cells are emptied.
	int16 i = base;
	for (int b = 0; b < size; b++) {
		const int16 k = cell(source, b);
		buffer[++i] = cells[k];
		debug(8, "(%d, %d) [src]: %d -> buffer 1", column(source, b), row(source, b), cells[k]);
		// 0 marks a cell as empty for both later passes, so real contents must not be 0.
		cells[k] = 0;
	}
	// They fill the target block; what stood there goes to the buffer after them.
	int16 j = i;
	i = base;
	for (int b = 0; b < size; b++) {
		const int16 k = cell(target, b);
		if (cells[k] != 0) {
			buffer[++j] = cells[k];
			debug(8, "(%d, %d) [dest]: %d -> buffer 2", column(target, b), row(target, b), cells[k]);
		}
		cells[k] = buffer[++i];
		debug(8, "(%d, %d) [dest]: %d <- buffer 1", column(target, b), row(target, b), cells[k]);
		show(g, k);
	}
	// The displaced contents fill the cells the block left, in reading order.
	j = (int16)(base + size);
	for (int b = 0; b < size; b++) {
		const int16 k = cell(source, b);
		// A source cell that also belongs to the target has already been filled.
		if (cells[k] != 0)
			continue;
		cells[k] = buffer[++j];
		debug(8, "(%d, %d) [src]: %d <- buffer 2", column(source, b), row(source, b), cells[k]);
		show(g, k);
	}
}

void swap(DravGame &g, int16 *source, int16 *target) {
	for (int w = 0; w < 4; w++)
		g.basic->swapInt(source[w], target[w]);
}

} // End of namespace BoardBlocks
} // End of namespace Drav
