#ifndef SELVARIUM_EFFECTS_H
#define SELVARIUM_EFFECTS_H

#include "common/array.h"
#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Selvarium {

// Pixels of a light map: 640 x 480.
enum { kLightMapWidth = 640, kLightMapHeight = 480 };

// Reads a light-effect file (an 18-byte header, then 640 x 480 little-endian pixels with
// alpha in the top byte) into map entries: the top 5 bits of alpha in bits 16 to 20 and the
// colour as RGB 5-6-5 below. False, leaving map alone, when the file is too short.
bool readLightMap(Common::SeekableReadStream &stream, Common::Array<uint32> &map);

// The brightness levels of a cross-fade: the new picture is first added to the old one from
// level -255 up to 0, then the old one is taken away from level 0 down to -255. Each frame
// moves the level by the frame time times the speed and by one more while the phase goes on,
// so even speed 0 ends.
class CrossFadeLevels {
public:
	bool done() const { return _phase > 2; }
	// 1 while the new picture comes in, 2 while the old one goes.
	int phase() const { return _phase; }
	int level() const { return _level; }
	// After a frame of dtSeconds.
	void step(float dtSeconds, int32 speed);
	// Ends both phases at once.
	void skip() { _phase = 3; }

private:
	int _phase = 1;
	int _level = -255;
};

} // End of namespace Selvarium

#endif
