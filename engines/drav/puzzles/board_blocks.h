#ifndef DRAV_PUZZLES_BOARD_BLOCKS_H
#define DRAV_PUZZLES_BOARD_BLOCKS_H

// Blocks of cells on a board of numbered cells, as the jigsaw and the sun map move them. A block
// is four words: first column, last column, first row, last row.

#include "common/rect.h"

#include "drav/game.h"

namespace Drav {
namespace BoardBlocks {

// One pass of the event pump that takes only the kind of mouse event, or a quit request of the
// host; the cell of the point, clamped to the grid. False once the game is to quit.
bool takeCell(DravGame &g, Graphics::MacToolbox::EventKind kind, int16 &column, int16 &row);

// Where a carried block goes: the cell under the mouse takes the place of the cell the block
// was released on, the signed extents (pressed minus released cell) give the rest; a block that
// would stick out of the columns x rows board is pushed back inside it.
void place(const int16 extent[2], int16 column, int16 row, int16 columns, int16 rows, int16 *target);

// The cell number of a column and row of the board; cellRects holds the box of each cell.
typedef int16 (*CellNumber)(const DravGame &g, int16 column, int16 row);

// The outline of a block, from its first cell's top left to its last cell's bottom right, shown
// for a moment: in the pen's exclusive-or mode the second framing erases it.
Common::Rect flashFrame(DravGame &g, const int16 *block, CellNumber cellOf);

// The drag that spans a block from the anchor cell (column, row): until the button is up, the
// block from the anchor to the cell under the mouse, its outline flashed into frame. Returns
// with the released cell, or at once on a quit request.
void dragSelect(DravGame &g, const int16 anchor[2], int16 &column, int16 &row, int16 *block, Common::Rect &frame,
                CellNumber cellOf);

// The carry of a block: until a press at lowestY or below, the target placed at the cell under
// the mouse and its outline flashed into frame. Returns with the pressed cell, or at once on a
// quit request.
void carry(DravGame &g, const int16 extent[2], int16 &column, int16 &row, int16 columns, int16 rows, int16 *target,
           Common::Rect &frame, CellNumber cellOf, int16 lowestY);

// Moves the contents of the source block onto the target block (both of one size); what
// stood in the target cells fills the cells the block left, in reading order. cells is indexed
// by cell number; the buffer is used from base + 1 on, for twice the block's size. Every cell
// given new contents is drawn by show.
void drop(DravGame &g, int16 *cells, int16 *buffer, int16 base, const int16 *source, const int16 *target,
          CellNumber cellOf, void (*show)(DravGame &g, int16 cell));

// The source and the target exchanged: the next drop takes the last one back.
void swap(DravGame &g, int16 *source, int16 *target);

} // End of namespace BoardBlocks
} // End of namespace Drav

#endif
