#ifndef ZANDORI_SLIDING_PUZZLE_H
#define ZANDORI_SLIDING_PUZZLE_H

// The screen saver: the game picture cut into square tiles that keep swapping places until a key
// is pressed, then a sliding-tile puzzle the player solves by clicking beside the empty square.

#include "common/array.h"
#include "common/types.h"
#include "graphics/managed_surface.h"

namespace Zandori {

class SoundManager;
class ZandoriEventManager;

class SlidingPuzzle {
public:
	static const int kPictureW = 640;
	static const int kPictureH = 400;
	static const byte kLineColor = 15;
	static const int kFanfareChannel = 3;

	SlidingPuzzle(ZandoriEventManager *events, SoundManager *sound);

	void run();

	// Tile size, grid and picture for the next run; the steps of run() below use them.
	void setUp();
	void initGrid();
	void drawGridLines();
	void shuffleLoop();
	void ensureSolvable();
	void swapTiles(int a, int b);
	void fillEmptyTile(int position);
	void present();
	void playTileSound();
	void puzzleLoop();
	bool handleClick(int x, int y);
	bool isSolved() const;
	void showOriginalImage();
	// Pairs of positions before the last whose tile numbers are in the wrong order.
	uint32 countInversions() const;

	static const int kTileSizes[4];
	static byte _sizeIndex;

	ZandoriEventManager *_events;
	SoundManager *_sound;
	int32 _tileSize = 0;
	int32 _cols = 0, _rows = 0;
	int32 _tileCount = 0;
	int32 _emptyIndex = -1;
	Common::Array<uint16> _tiles;
	Graphics::ManagedSurface _surface;
};

} // End of namespace Zandori

#endif
