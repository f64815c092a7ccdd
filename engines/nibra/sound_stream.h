#ifndef NIBRA_SOUND_STREAM_H
#define NIBRA_SOUND_STREAM_H

// The decoder of the sound being played: it reads the current entry of the sound file through
// a window of loaded bytes (or the animation frame's sound, held whole in that window), hands
// its markers to the engine's cue list and takes the engine's snapshots before block fills.

#include "nibra/sound_decoder.h"

namespace Nibra {

class NibraEngine;

class SoundStreamer : public SoundDecoder {
public:
	explicit SoundStreamer(NibraEngine *engine) : _engine(engine) {}

	// The loaded bytes of the source and the source positions they cover: [start, end).
	Common::Array<byte> soundWindow;
	uint32 soundWindowStart = 0;
	uint32 soundWindowEnd = 0;
	uint32 soundChunkSize = 0;

	void clearWindow() {
		soundWindow.clear();
		soundWindowStart = soundWindowEnd = 0;
	}
	uint32 soundBlockStart() const { return _soundBlockStart; }
	uint32 soundBytePos() const { return _soundBytePos; }

	// The window-mode load of `want` bytes at the read position; false when they cannot be read.
	bool soundLoadSourceWindow(uint32 want);
	// The block-mode load of a chunk at the read position (from the even file offset at or
	// before it); sets the fault when nothing can be read.
	void soundLoadDataBlock(uint16 chunk);

	byte soundReadSourceByte(uint32 pos) override;
	bool soundCopySourceRun(byte *dest, uint32 pos, uint32 count) override;

protected:
	void soundLoadBlock(uint16 chunk) override;
	void soundPushCue(uint16 marker, uint32 position) override;
	bool soundClockCounters(uint32 &hundredths, uint32 &blocks) override;
	void soundSaveBufferState(uint16 index) override;

private:
	// Loads the window around the read position without moving the cursor.
	bool loadWindow(uint32 chunk);

	NibraEngine *_engine;
};

} // End of namespace Nibra

#endif
