#ifndef FRELLINGTON_EFFECTS_H
#define FRELLINGTON_EFFECTS_H

// The block-wise reveal effects that bring a picture onto the screen: a spiral of rectangular
// rings growing from the centre, and a pseudo-random dissolve driven by a maximal-length shift
// register. Blocks are drawn in groups, one group every 50 ms.

#include "common/array.h"
#include "common/rect.h"
#include "common/types.h"
#include "graphics/surface.h"

namespace Frellington {

class FrellingtonEngine;

class ScreenEffect {
public:
	ScreenEffect(FrellingtonEngine *vm, const Graphics::Surface *surface, int x, int y, int blockWidth, int blockHeight);

	void drawSpiralEffect();
	void drawRandomEffect();
	void drawBlock(int column, int row);

	// The blocks (column, row) in the order each effect draws them.
	Common::Array<Common::Point> spiralOrder() const;
	Common::Array<Common::Point> randomOrder() const;

	// Significant bits of value (80 gives 7, 63 gives 6, 0 gives 0).
	static int getBitCount(int value);
	// The feedback mask of a maximal-length register one bit wider than bitCount; 0 when there
	// is none for that width.
	static uint32 getSeed(int bitCount);

	int32 blockCountX() const { return _blockCountX; }
	int32 blockCountY() const { return _blockCountY; }
	int32 blocksPerGroup() const { return _blocksPerGroup; }

private:
	void drawBlocks(const Common::Array<Common::Point> &order);

	FrellingtonEngine *_vm;
	const Graphics::Surface *_surface;
	int32 _x, _y;
	int32 _blockWidth, _blockHeight;
	int32 _blockCountX, _blockCountY;
	int32 _blockCounter;
	int32 _timeStep;
	uint32 _nextTime;
	int32 _blocksPerGroup;
};

} // End of namespace Frellington

#endif
