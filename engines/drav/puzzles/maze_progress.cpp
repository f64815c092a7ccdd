// The maze's progress: position, door, items, letters, revealed walls and switched-on hot spots,
// packed into the puzzle's progress bytes and unpacked on the next visit.

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Calls bit(cell, side) for every mask bit of the progress in packing order: side 1 to 4 for a
// hidden wall (one that exists and is not drawn at set-up; only when revealed walls are kept),
// 0 for the hot spot of a cell that has one.
template<typename BitFn>
void forEachMaskBit(DravGame &g, BitFn bit) {
	int16 j = 0;
	for (int r = 1; r <= g.gridInfo.rows; r++)
		for (int c = 1; c <= g.gridInfo.columns; c++) {
			j++;
			const uint16 mask = g.mazeCellMask[j];
			if (g.mazeRevealWalls() != 0)
				for (int16 side = 1; side <= 4; side++) {
					const uint16 wall = (uint16)(DravGame::kMazeWallLeft << (side - 1));
					if ((mask & wall) && !(mask & (wall << 4)))
						bit(j, side);
				}
			if (g.mazeHotspotEntry[c][r] > 0)
				bit(j, (int16)0);
		}
}

} // End of anonymous namespace

void DravGame::mazeStoreState() {
	if (currentPuzzle != 87 && puzzleSolved) {
		puzzleContext.clear();
		return;
	}
	const auto put = [&](int16 v) { puzzleContext += basic->encodeInt((uint16)v); };
	puzzleContext.clear();
	const int16 head[6] = { mazePlayerColumn, mazePlayerRow, mazePrevCell, mazeDoorShutSide, mazeDoorOpenSide, mazeDoorCell };
	for (int16 v : head)
		put(v);
	for (int k = 1; k <= mazeEntryCount(); k++)
		put(mazeItemCount[k]);

	const int16 n = mazeCells();
	int16 letters = 0;
	for (int j = 1; j <= n; j++)
		letters += mazeCellLetter[j] > 0;
	put(letters);
	for (int j = 1; j <= n; j++)
		if (mazeCellLetter[j] > 0) {
			put(j);
			put(mazeCellLetter[j]);
		}

	mazeMaskBit = 0;
	mazeMaskWord = 0;
	forEachMaskBit(*this, [&](int16 j, int16 side) {
		const uint16 drawn = side ? (uint16)(kMazeWallLeft << (side - 1 + 8)) : (uint16)kMazeHotspotOn;
		if (mazeCellMask[j] & drawn)
			sub_136_3408();
		sub_136_342a();
	});
	debugC(5, kDebugTables, "mazeStoreState: added mask %04x", mazeMaskWord);
	put((int16)mazeMaskWord);
}

void DravGame::sub_136_3408() {
	debugC(5, kDebugTables, "sub_136_3408");
	mazeMaskWord |= (uint16)bitValues[mazeMaskBit];
}

void DravGame::sub_136_342a() {
	debugC(5, kDebugTables, "sub_136_342a");
	mazeMaskBit++;
	if (mazeMaskBit == 16) {
		debugC(5, kDebugTables, "sub_136_342a: added mask %04x", mazeMaskWord);
		puzzleContext += basic->encodeInt(mazeMaskWord);
		mazeMaskWord = 0;
		mazeMaskBit = 0;
	}
}

// Words past the end of the progress read as 0.
int16 DravGame::mazeProgressWord(int16 pos) const {
	return (int16)basic->decodeInt(basic->midStr(puzzleContext, pos, 2));
}

void DravGame::mazeLoadState() {
	mazePlayerColumn = mazeProgressWord(1);
	mazePlayerRow = mazeProgressWord(3);
	mazePrevCell = mazeProgressWord(5);
	mazeDoorShutSide = mazeProgressWord(7);
	mazeDoorOpenSide = mazeProgressWord(9);
	mazeDoorCell = mazeProgressWord(11);
	// Damaged progress must not place the player or the door outside the cell tables.
	if (!mazeInTable(mazePlayerColumn, mazePlayerRow)) {
		storedProgressWarning("mazeLoadState: no cell at (%d, %d), back to the start", mazePlayerColumn, mazePlayerRow);
		mazePlayerColumn = mazeStartColumn();
		mazePlayerRow = mazeStartRow();
	}
	if (!mazeCellValid(mazeDoorCell)) {
		storedProgressWarning("mazeLoadState: no door cell %d", mazeDoorCell);
		mazeDoorShutSide = mazeDoorOpenSide = mazeDoorCell = 0;
	}

	// The doors as the scripts left them.
	if (mazeDoorShutSide > 0)
		mazeDrawDoorSide(mazeDoorShutSide, mazeWallPattern(), "mazeLoadState");
	if (mazeDoorOpenSide > 0)
		mazeDrawDoorSide(mazeDoorOpenSide, 2, "mazeLoadState");

	mazeReadPos = 13;
	for (int k = 1; k <= mazeEntryCount(); k++) {
		mazeItemCount[k] = mazeProgressWord(mazeReadPos);
		mazeReadPos = (int16)(mazeReadPos + 2);
	}
	const int16 letters = mazeProgressWord(mazeReadPos);
	mazeReadPos = (int16)(mazeReadPos + 2);
	if (letters > 0) {
		basic->text(251, 12, 0, srcBic);
		// Pairs past the end of the progress hold no letter.
		for (int i = 0; i < letters && mazeReadPos > 0 && mazeReadPos <= (int32)puzzleContext.size(); i++) {
			const int16 j = mazeProgressWord(mazeReadPos), code = mazeProgressWord((int16)(mazeReadPos + 2));
			mazeReadPos = (int16)(mazeReadPos + 4);
			if (!mazeCellValid(j)) {
				storedProgressWarning("mazeLoadState: no cell %d for a letter", j);
				continue;
			}
			const Common::Rect b = mazeBox(j);
			toolbox->MoveTo((int16)(b.left + gridInfo.textDx), (int16)(b.top + gridInfo.textDy));
			basic->unk_8();
			Common::String letter;
			letter += (char)(byte)code;
			toolbox->DrawString(letter);
			mazeCellLetter[j] = code;
		}
	}

	mazeWallPen(mazeWallPattern());
	mazeCurrentCell = 0;
	mazeMaskBit = 0;
	mazeMaskWord = (uint16)mazeProgressWord(mazeReadPos);
	debugC(5, kDebugTables, "mazeLoadState: mask[%d] %04x", mazeReadPos, mazeMaskWord);
	mazeReadPos = (int16)(mazeReadPos + 2);
	forEachMaskBit(*this, [&](int16 j, int16 side) {
		if (mazeMaskWord & (uint16)bitValues[mazeMaskBit]) {
			if (side) {
				mazeCurrentCell = j;
				mazeAddWall(side);
			} else {
				mazeCellMask[j] |= kMazeHotspotOn;
			}
		}
		sub_136_3a30();
	});
	mazeCurrentCell = mazeCells();
}

void DravGame::sub_136_3a30() {
	debugC(5, kDebugTables, "sub_136_3a30");
	mazeMaskBit++;
	if (mazeMaskBit > 15)
		mazeMaskBit = 0;
	if (mazeMaskBit == 0) {
		mazeMaskWord = (uint16)mazeProgressWord(mazeReadPos);
		debugC(5, kDebugTables, "sub_136_3a30: mask[%d] %04x", mazeReadPos, mazeMaskWord);
		mazeReadPos = (int16)(mazeReadPos + 2);
	}
}

} // End of namespace Drav
