/*
 * Moves scroll positions, held as 16.16 fixed point, on by one frame at a time. singleStep and
 * setDirectionAndSpeed only store a request; recalc applies it and tells whether the whole-pixel
 * part changed, and integrateScrolls does this for four states and fills the shared record.
 */
#include "veltrink/scrollstate.h"

namespace Veltrink {

ScrollInternalState::ScrollInternalState() {
}

void ScrollInternalState::singleStep(int16 v) {
	_live.step = (int32)((uint32)(int32)v << 16);
}

void ScrollInternalState::setDirectionAndSpeed(int16 v) {
	_live.speed = (int32)((uint32)(int32)v << 16);
}

void ScrollInternalState::clear() {
	_live.step = _live.speed = _live.position = 0;
	_live.rawOffset = 0;
}

bool ScrollInternalState::recalc(bool replace) {
	// 32-bit wrapping arithmetic, as the console's.
	uint32 position = replace ? (uint32)_live.step : (uint32)_live.position + (uint32)_live.step;
	_live.step = 0;
	// The speed counts in 1/256 pixel: 128 adds 0x8000 a frame, so the whole-pixel offset changes
	// on every second frame.
	position += (uint32)(int32)(int16)(_live.speed >> 16) * 256u;
	_live.position = (int32)position;
	int16 offset = (int16)(_live.position >> 16);
	bool moved = offset != _live.rawOffset;
	_live.rawOffset = offset;
	return moved;
}

int16 ScrollInternalState::getRealOffset(bool useNext) const {
	return useNext ? _live.nextOffset : (int16)(_live.rawOffset * _live.factor);
}

void ScrollInternalState::saveState(Common::WriteStream *stream) const {
	// loadState reads in this same order; three 4-byte and three 2-byte fields make the 18 bytes
	// of kSaveSize.
	stream->writeSint32BE(_live.step);
	stream->writeSint32BE(_live.speed);
	stream->writeSint32BE(_live.position);
	stream->writeSint16BE(_live.rawOffset);
	stream->writeSint16BE(_live.factor);
	stream->writeSint16BE(_live.nextOffset);
}

void ScrollInternalState::loadState(Common::ReadStream *stream) {
	_loaded.step = stream->readSint32BE();
	_loaded.speed = stream->readSint32BE();
	_loaded.position = stream->readSint32BE();
	_loaded.rawOffset = stream->readSint16BE();
	_loaded.factor = stream->readSint16BE();
	_loaded.nextOffset = stream->readSint16BE();
}

void ScrollState::clear() {
	for (int i = 0; i < 4; i++)
		offsets[i] = baseOffsets[i] = 0;
	lineTable = nullptr;
	lineCount = 0;
	lineEffect = lineScrolling = verbsTab = transitionBusy = 0;
	hintRequest = hintEnable = hintCounter = 0;
}

bool integrateScrolls(ScrollInternalState (&states)[4], ScrollState &record, bool replace, bool engineScroll) {
	bool moved = false;
	for (int i = 0; i < 4; i++) {
		// recalc() must stand left of the ||, or the states after the first moved one would miss
		// their frame.
		moved = states[i].recalc(replace) || moved;
		// moved carries over from earlier states, so after one has moved, the later ones take a
		// fresh offset too.
		record.offsets[i] = states[i].getRealOffset(!moved && !engineScroll);
		record.baseOffsets[i] = states[i].getUnmodifiedOffset();
		states[i].setNextOffset(record.offsets[i]);
	}
	return moved;
}

} // End of namespace Veltrink
