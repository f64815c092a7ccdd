/*
 * Cuts the current game picture into square tiles, shuffles them on screen until a key is pressed
 * and then lets the player slide them back into order. run() takes the steps in a fixed order:
 * layout, shuffle, parity correction, empty square, play. _tiles records which piece stands at
 * each position and _surface holds the pixels shown; swapTiles() changes both together, so neither
 * may be altered alone. The last position becomes the empty square only after the shuffle, so
 * shuffling and inversion counting leave it out.
 */
#include "zandori/sliding_puzzle.h"

#include "common/system.h"
#include "common/algorithm.h"
#include "common/util.h"
#include "engines/engine.h"
#include "graphics/screen.h"

#include "zandori/events.h"
#include "zandori/sound.h"
#include "zandori/zandori.h"

namespace Zandori {

// All four divide 640 and 400 evenly, giving from 8 x 5 = 40 tiles up to 64 x 40 = 2560.
const int SlidingPuzzle::kTileSizes[4] = { 80, 40, 20, 10 };
byte SlidingPuzzle::_sizeIndex = 0;

SlidingPuzzle::SlidingPuzzle(ZandoriEventManager *events, SoundManager *sound) : _events(events), _sound(sound) {}

void SlidingPuzzle::setUp() {
	_tileSize = kTileSizes[_sizeIndex % 4];
	_cols = kPictureW / _tileSize;
	_rows = kPictureH / _tileSize;
	_tileCount = _cols * _rows;
	_emptyIndex = -1;
	initGrid();
	_surface.create(kPictureW, kPictureH);
	_surface.clear(0);
	const Graphics::ManagedSurface &picture = g_engine->_compositeBuffer;
	if (picture.w > 0 && picture.h > 0)
		_surface.blitFrom(picture);
	drawGridLines();
}

void SlidingPuzzle::run() {
	setUp();
	present();
	_events->_lastKeyCode = 0;
	shuffleLoop();
	ensureSolvable();
	_emptyIndex = _tileCount - 1;
	fillEmptyTile(_emptyIndex);
	g_engine->changeCursor(0);
	present();
	puzzleLoop();
	_sizeIndex = (_sizeIndex + 1) % 4;
}

void SlidingPuzzle::initGrid() {
	_tiles.resize(_tileCount);
	for (int i = 0; i < _tileCount; i++)
		_tiles[i] = (uint16)i;
}

// The lines run along the left and top edge of each tile, so a tile's own pixels begin one to the
// right and one down; swapTiles() and fillEmptyTile() count on that.
void SlidingPuzzle::drawGridLines() {
	for (int i = 0; i < _cols; i++)
		_surface.vLine(i * _tileSize, 0, kPictureH - 1, kLineColor);
	for (int i = 0; i < _rows; i++)
		_surface.hLine(0, i * _tileSize, kPictureW - 1, kLineColor);
}

void SlidingPuzzle::shuffleLoop() {
	// One swap a pass for 40 tiles and 64 for 2560, so that fine grids mix as quickly as coarse
	// ones.
	const int swaps = MAX<int>(1, _tileCount / 40);
	while (!Engine::shouldQuit()) {
		_events->pollEvent();
		for (int n = 0; n < swaps; n++) {
			const int a = (int)g_engine->getRandomNumber(_tileCount - 2);
			int b;
			do {
				b = (int)g_engine->getRandomNumber(_tileCount - 2);
			} while (b == a);
			swapTiles(a, b);
		}
		present();
		playTileSound();
		if (_events->_lastKeyCode != 0) {
			_events->_lastKeyCode = 0;
			break;
		}
		g_system->delayMillis(10);
	}
}

uint32 SlidingPuzzle::countInversions() const {
	uint32 count = 0;
	const int last = _tileCount - 1;
	for (int i = 0; i < last; i++)
		for (int j = i + 1; j < last; j++)
			if (_tiles[i] > _tiles[j])
				count++;
	return count;
}

// With the empty square in the last corner, only an even number of inversions can be solved by
// sliding. Swapping the neighbouring positions 0 and 1 changes the count by exactly one, which
// makes an odd count even.
void SlidingPuzzle::ensureSolvable() {
	if (countInversions() % 2 != 0)
		swapTiles(0, 1);
}

void SlidingPuzzle::swapTiles(int a, int b) {
	if (a < 0 || b < 0 || a >= _tileCount || b >= _tileCount || a == b)
		return;
	Common::swap(_tiles[a], _tiles[b]);
	const int edge = _tileSize - 1;
	const int ax = (a % _cols) * _tileSize + 1, ay = (a / _cols) * _tileSize + 1;
	const int bx = (b % _cols) * _tileSize + 1, by = (b / _cols) * _tileSize + 1;
	for (int row = 0; row < edge; row++) {
		byte *pa = (byte *)_surface.getBasePtr(ax, ay + row);
		byte *pb = (byte *)_surface.getBasePtr(bx, by + row);
		for (int col = 0; col < edge; col++)
			Common::swap(pa[col], pb[col]);
	}
}

void SlidingPuzzle::fillEmptyTile(int position) {
	if (position < 0 || position >= _tileCount)
		return;
	const int x = (position % _cols) * _tileSize + 1, y = (position / _cols) * _tileSize + 1;
	_surface.fillRect(Common::Rect(x, y, x + _tileSize - 1, y + _tileSize - 1), kLineColor);
}

void SlidingPuzzle::present() {
	Graphics::Screen &screen = *g_engine->_screen;
	screen.blitFrom(_surface);
	screen.makeAllDirty();
	screen.update();
}

void SlidingPuzzle::playTileSound() {
	_sound->playSound("11ZZZZZZ.SMP", _sound->findFreeChannel(), 0);
}

void SlidingPuzzle::puzzleLoop() {
	// Forgets the key that ended the shuffle, which might otherwise be taken as a key held to see
	// the picture or as the exit.
	_events->_lastKeyCode = 0;
	_events->_keyHeld = false;
	while (!Engine::shouldQuit()) {
		_events->pollEvent();
		if (_events->_leftClicked) {
			_events->_leftClicked = false;
			if (handleClick(_events->_mouseDownX, _events->_mouseDownY))
				return;
		}
		if (_events->_lastKeyCode == 27)
			return;
		if (_events->_keyHeld)
			showOriginalImage();
		_events->_lastKeyCode = 0;
		present();
		g_system->delayMillis(10);
	}
}

bool SlidingPuzzle::handleClick(int x, int y) {
	if (x < 0 || y < 0 || _tileSize <= 0)
		return false;
	const int col = x / _tileSize, row = y / _tileSize;
	if (col >= _cols || row >= _rows)
		return false;
	const int clicked = row * _cols + col;
	if (clicked == _emptyIndex || _emptyIndex < 0)
		return false;
	const int emptyCol = _emptyIndex % _cols, emptyRow = _emptyIndex / _cols;
	// Compared by column and row, since neighbouring numbers are not enough: with 8 columns,
	// positions 7 and 8 lie at opposite ends of two rows.
	const bool beside = (row == emptyRow && ABS(col - emptyCol) == 1) || (col == emptyCol && ABS(row - emptyRow) == 1);
	if (!beside)
		return false;
	swapTiles(clicked, _emptyIndex);
	_emptyIndex = clicked;
	fillEmptyTile(_emptyIndex);
	playTileSound();
	present();
	if (!isSolved())
		return false;
	_sound->playSound("GARMOTTE.WAV", kFanfareChannel, 0);
	while (_sound->isPlaying(kFanfareChannel) && !Engine::shouldQuit()) {
		_events->pollEvent();
		g_system->delayMillis(10);
	}
	_sound->stopSound(kFanfareChannel);
	return true;
}

bool SlidingPuzzle::isSolved() const {
	// The last position needs no check: with the others in place only its own tile is left.
	for (int i = 0; i < _tileCount - 1; i++)
		if (_tiles[i] != i)
			return false;
	return true;
}

void SlidingPuzzle::showOriginalImage() {
	Graphics::Screen &screen = *g_engine->_screen;
	screen.blitFrom(g_engine->_compositeBuffer);
	screen.makeAllDirty();
	screen.update();
	while (_events->_keyHeld && !Engine::shouldQuit()) {
		_events->pollEvent();
		g_system->delayMillis(10);
	}
}

} // End of namespace Zandori
