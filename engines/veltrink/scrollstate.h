#ifndef VELTRINK_SCROLLSTATE_H
#define VELTRINK_SCROLLSTATE_H

// The four smooth scroll values of the console's planes (A horizontal, A vertical, B
// horizontal, B vertical) as fixed-point positions pushed by single steps or run at a speed,
// and the scroll record the transition manager publishes from them once a frame.

#include "common/stream.h"
#include "common/types.h"

namespace Veltrink {

class ScrollInternalState {
public:
	// Bytes of one state in a save.
	enum { kSaveSize = 18 };

	ScrollInternalState();

	// A whole-pixel step applied at the next integration (replacing one not yet applied).
	void singleStep(int16 v);
	// v / 256 pixel a frame.
	void setDirectionAndSpeed(int16 v);
	void setFactor(int16 factor) { _live.factor = factor; }
	void setNextOffset(int16 offset) { _live.nextOffset = offset; }
	// Stops and zeroes the position; the factor and the next offset stay.
	void clear();
	// One frame's integration; true when the whole-pixel offset changed.
	bool recalc(bool replace);
	// useNext: the offset published last (or set by a transition); else the offset times the factor.
	int16 getRealOffset(bool useNext) const;
	int16 getUnmodifiedOffset() const { return _live.rawOffset; }

	void saveState(Common::WriteStream *stream) const;
	// Reads into a copy that postLoadProcess makes live.
	void loadState(Common::ReadStream *stream);
	void postLoadProcess() { _live = _loaded; }
	// Takes what another state's loadState read, for this state's postLoadProcess.
	void takeLoaded(const ScrollInternalState &from) { _loaded = from._loaded; }

private:
	struct Fields {
		Fields() : step(0), speed(0), position(0), rawOffset(0), factor(1), nextOffset(0) {}
		int32 step, speed, position;
		int16 rawOffset, factor, nextOffset;
	};
	Fields _live, _loaded;
};

// The record the transition manager publishes for the animator and the graphics engine.
struct ScrollState {
	ScrollState() { clear(); }
	void clear();
	// Plane A horizontal, A vertical, B horizontal, B vertical.
	int16 offsets[4];
	int16 baseOffsets[4];
	const uint16 *lineTable;
	uint16 lineCount;
	uint8 lineEffect;
	uint8 lineScrolling;
	uint8 verbsTab;
	uint8 transitionBusy;
	uint8 hintRequest;
	uint8 hintEnable;
	uint8 hintCounter;
};

// One frame's integration of the four states into the record: replace after a new scroll
// command, engineScroll while the engine itself scrolls (offsets always fresh). True when an
// offset moved.
bool integrateScrolls(ScrollInternalState (&states)[4], ScrollState &record, bool replace, bool engineScroll);

} // End of namespace Veltrink

#endif
