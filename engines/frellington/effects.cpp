/*
 * Reveals a picture on the screen block by block. An effect first lists the grid's blocks in its
 * order, as a spiral or from a shift register, and one shared loop then draws the list. Blocks
 * gather between the screen's beginUpdate() and endUpdate(); once a group is full it is shown, the
 * effect waits for the group's time, and a new update is opened. The group counter and the next
 * due time carry over from block to block, so the loop has to set the time and open the update
 * before the first block.
 */
#include "frellington/effects.h"

#include "common/rect.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "frellington/frellington.h"
#include "frellington/screen.h"

namespace Frellington {

// Block sizes are raised to at least 1, as the grid is found by dividing by them. Without a
// surface the grid stays 0 by 0 and the draw methods do nothing.
ScreenEffect::ScreenEffect(FrellingtonEngine *vm, const Graphics::Surface *surface, int x, int y, int blockWidth, int blockHeight)
	: _vm(vm), _surface(surface), _x(x), _y(y), _blockWidth(MAX(blockWidth, 1)), _blockHeight(MAX(blockHeight, 1)),
	  _blockCountX(0), _blockCountY(0), _blockCounter(0), _timeStep(50), _nextTime(0), _blocksPerGroup(1) {
	if (_surface) {
		// Rounded up so that a partial block at the edge counts: a width of 320 in blocks of 13
		// gives 24 and a remainder of 8, so 25 columns.
		_blockCountX = _surface->w / _blockWidth + (_surface->w % _blockWidth ? 1 : 0);
		_blockCountY = _surface->h / _blockHeight + (_surface->h % _blockHeight ? 1 : 0);
	}
	// About total / 5 milliseconds in steps of 50 ms; a picture of fewer than 250 blocks shows
	// in one group.
	const int32 total = _blockCountX * _blockCountY;
	// An 80 by 50 grid has 4000 blocks: 4000 / 5 / 50 gives 16 groups of 250. With 4100 blocks the
	// 16 groups hold 256, and the 4 left over appear at the closing endUpdate() in drawBlocks().
	const int32 groups = (total / 5) / 50;
	_blocksPerGroup = groups > 0 ? total / groups : MAX<int32>(total, 1);
}

int ScreenEffect::getBitCount(int value) {
	int bits = 0;
	while (value > 0) {
		value >>= 1;
		bits++;
	}
	return bits;
}

uint32 ScreenEffect::getSeed(int bitCount) {
	switch (bitCount) {
	case 13:
		return 0x3500;
	case 15:
		return 0xB400;
	case 16:
		return 0x12000;
	default:
		break;
	}
	// Tap sets of maximal-length registers of 2 to 24 bits, by register width.
	static const uint32 kMasks[] = {
		0, 0, 0x3, 0x6, 0xC, 0x14, 0x30, 0x60, 0xB8, 0x110, 0x240, 0x500, 0xE08, 0x1C80, 0x3802,
		0x6000, 0xD008, 0x12000, 0x20400, 0x72000, 0x90000, 0x140000, 0x300000, 0x420000, 0xE10000
	};
	const int width = bitCount + 1;
	// Zero tells randomOrder() to do without a register; it comes back for bit counts below 1 or
	// above 23.
	if (width < 2 || width >= (int)ARRAYSIZE(kMasks))
		return 0;
	return kMasks[width];
}

void ScreenEffect::drawBlock(int column, int row) {
	if (column < 0 || row < 0 || column >= _blockCountX || row >= _blockCountY)
		return;
	const int left = column * _blockWidth, top = row * _blockHeight;
	// Blocks at the right and bottom edges are cut to the picture: column 24 of 13-pixel blocks
	// runs from 312 to 320, not to 325.
	const int right = MIN<int>(_surface->w, (column + 1) * _blockWidth);
	const int bottom = MIN<int>(_surface->h, (row + 1) * _blockHeight);
	const Graphics::Surface part = _surface->getSubArea(Common::Rect(left, top, right, bottom));
	_vm->_screen->drawSurface(&part, _x + left, _y + top);

	// Relies on an update opened by the caller: a full group closes it, waits and opens the next.
	// Blocks outside the grid returned above and do not count towards the group.
	if (++_blockCounter == _blocksPerGroup) {
		_vm->_screen->endUpdate();
		_blockCounter = 0;
		// Counted on from the last due time, not from now, so a group that came late shortens the
		// wait after it.
		_nextTime += _timeStep;
		const uint32 wait = _vm->millisUntil(_nextTime);
		// A wait of 0 would return from waitMillis() without reading events, so a late effect
		// reads them here and still notices a quit.
		if (wait > 0)
			_vm->waitMillis(wait);
		else
			_vm->updateEvents();
		_vm->_screen->beginUpdate();
	}
}

Common::Array<Common::Point> ScreenEffect::spiralOrder() const {
	Common::Array<Common::Point> order;
	const int hx = (_blockCountX + 1) / 2, hy = (_blockCountY + 1) / 2;
	// n is the ring's distance from the grid's edge, beginning with the innermost. A 5 by 3 grid
	// starts at n = 1 with columns 1 to 3 of row 1, then n = 0 takes the border. An empty grid
	// gives n = -1 and an empty list.
	int n = MIN(hx, hy) - 1;
	int right = _blockCountX - n, bottom = _blockCountY - n;
	while (n >= 0) {
		for (int c = n + 1; c <= right - 1; c++)
			order.push_back(Common::Point(c, n));
		for (int r = n + 1; r <= bottom - 1; r++)
			order.push_back(Common::Point(right - 1, r));
		for (int c = right - 2; c >= n; c--)
			order.push_back(Common::Point(c, bottom - 1));
		// This side starts on the bottom left corner, which the side before ended on, so that
		// block is listed twice; the list can be longer than the grid has blocks.
		for (int r = bottom - 1; r >= n; r--)
			order.push_back(Common::Point(n, r));
		n--;
		right++;
		bottom++;
	}
	return order;
}

Common::Array<Common::Point> ScreenEffect::randomOrder() const {
	Common::Array<Common::Point> order;
	const int bx = getBitCount(_blockCountX), by = getBitCount(_blockCountY);
	const uint32 mask = getSeed(bx + by);
	if (mask == 0) {
		// A grid too large for the registers: row by row.
		for (int r = 0; r < _blockCountY; r++)
			for (int c = 0; c < _blockCountX; c++)
				if (r != 0 || c != 0)
					order.push_back(Common::Point(c, r));
	} else {
		// The low bx bits are the column, the rest the row. A 2 by 1 grid has bx = 2, by = 1 and
		// mask 0xC: the register runs 1, 12, 6, 3, 13 and so on through 15 values, of which 1
		// alone lands on the grid, as block (1, 0). The loop ends when the register is about to
		// return to 1.
		uint32 reg = 1;
		for (;;) {
			// Values whose column or row lies beyond the grid are passed over.
			const uint32 column = reg & ((1u << bx) - 1), row = reg >> bx;
			if (column < (uint32)_blockCountX && row < (uint32)_blockCountY)
				order.push_back(Common::Point((int16)column, (int16)row));
			uint32 next = reg >> 1;
			if (reg & 1)
				next ^= mask;
			if (next == 1)
				break;
			reg = next;
		}
	}
	// The register never gives block (0, 0): it comes last.
	order.push_back(Common::Point(0, 0));
	return order;
}

// The groups are timed on the game's clock: the host's menu opened in a group's wait takes none
// of the effect's time, and the groups after it keep their pace.
void ScreenEffect::drawBlocks(const Common::Array<Common::Point> &order) {
	_nextTime = _vm->getUnpausedMillis();
	_vm->_screen->beginUpdate();
	for (const Common::Point &p : order) {
		// Leaves the loop and not the function, so that the open update is still closed below.
		if (Engine::shouldQuit())
			break;
		drawBlock(p.x, p.y);
	}
	_vm->_screen->endUpdate();
}

void ScreenEffect::drawSpiralEffect() {
	if (_surface)
		drawBlocks(spiralOrder());
}

void ScreenEffect::drawRandomEffect() {
	if (_surface)
		drawBlocks(randomOrder());
}

void FrellingtonEngine::drawSpiralEffect(const Graphics::Surface *surface, int x, int y, int blockWidth, int blockHeight) {
	ScreenEffect effect(this, surface, x, y, blockWidth, blockHeight);
	effect.drawSpiralEffect();
}

void FrellingtonEngine::drawRandomEffect(const Graphics::Surface *surface, int x, int y, int blockWidth, int blockHeight) {
	if (!surface) {
		warning("%s() x:%d y:%d missing surface!", "drawRandomEffect", x, y);
		return;
	}
	ScreenEffect effect(this, surface, x, y, blockWidth, blockHeight);
	effect.drawRandomEffect();
}

} // End of namespace Frellington
