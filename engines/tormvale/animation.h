#ifndef TORMVALE_ANIMATION_H
#define TORMVALE_ANIMATION_H

// Animation resources: run-length coded cels, elements that place cels and other elements at
// points, and frame lists that show elements in turn.

#include "common/array.h"
#include "common/ptr.h"
#include "graphics/surface.h"

#include "tormvale/resource_manager.h"

namespace Tormvale {

struct Point {
	int16 x, y;
};

struct AnimationCommand {
	byte cmd; // 0 draw an element, 1 draw a cel
	byte arg1, arg2;
	Common::Array<Point> points;

	int16 argAsInt16() const { return (int16)(uint16)(arg2 * 256 + arg1); }
};

struct AnimationElement {
	byte flags;
	Common::Array<Common::ScopedPtr<AnimationCommand> > commands;
};

struct AnimationCel {
	uint16 width, height;
	uint32 dataSize;
	Common::Array<byte> data;
	int16 scale;
	// False when the packed data holds fewer pixels than width x height claim: the cel is then
	// neither drawn nor unpacked.
	bool drawable = true;
	// The cel's pixels as the screen last drew them, unpacked and shrunk to unpackedScale per
	// cent (100: its own size), unpackedWidth x unpackedHeight, rows packed; kept so that a cel
	// drawn again at the same scale is not unpacked again (unpackedScale 0: nothing kept).
	mutable Common::Array<byte> unpacked;
	mutable int16 unpackedScale = 0;
	mutable int16 unpackedWidth = 0, unpackedHeight = 0;
	// A number no other unpacking in this process has: the kept pixels' identity.
	mutable uint32 unpackedSerial = 0;
};

struct AnimationFrame {
	uint16 elementIndex;
	uint16 ticks;
	int16 xOffs, yOffs;
};

struct AnimationFrameList {
	Common::Array<AnimationFrame> frames;
};

class AnimationResource : public BaseResource {
public:
	void load(Common::MemoryReadStream &source) override;

	uint getElementCount() const { return _elements.size(); }
	uint getCelCount() const { return _cels.size(); }
	uint getFrameListCount() const { return _frameLists.size(); }
	AnimationElement *getElement(int16 index) const;
	AnimationCel *getCel(int16 index) const;
	AnimationFrameList *getFrameList(int16 index) const;
	int16 getCelWidth(int16 index) const { return getCel(index)->width; }
	int16 getCelHeight(int16 index) const { return getCel(index)->height; }
	// How many commands one drawing of an element may carry out, its nested elements' included:
	// the resource's size in bytes, so that elements drawing each other many times over cost no
	// more than the animation's own bytes.
	uint32 getDrawBudget() const { return _size; }

	// Reads an offset table at the stream's position: n = first value / 4 values, then one more
	// that is dropped. A table that runs past the end stops the game.
	static void loadOffsets(Common::SeekableReadStream &source, Common::Array<uint32> &offsets);

private:
	AnimationElement *loadAnimationElement(Common::SeekableReadStream &source);
	AnimationCommand *loadAnimationCommand(Common::SeekableReadStream &source);
	AnimationFrameList *loadAnimationFrameList(Common::SeekableReadStream &source);

	// Elements and frame lists are kept once per position in the resource; _elements and
	// _frameLists give, for each entry of their tables, the number of its record.
	Common::Array<Common::ScopedPtr<AnimationElement> > _elementRecords;
	Common::Array<uint32> _elements;
	Common::Array<Common::ScopedPtr<AnimationCel> > _cels;
	Common::Array<Common::ScopedPtr<AnimationFrameList> > _frameListRecords;
	Common::Array<uint32> _frameLists;
	uint32 _size = 0;
};

// The cel decoded into a new W x H surface, transparent pixels 0 (the caller frees it); an
// empty surface for a cel that is not drawable. Runs that would pass the end of a row or the
// cel's data are cut there.
Graphics::Surface *decompressAnimationCel(const AnimationCel &cel);

} // End of namespace Tormvale

#endif
