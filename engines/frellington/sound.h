#ifndef FRELLINGTON_SOUND_H
#define FRELLINGTON_SOUND_H

// Sound effects and speech from loose sample files, one at a time on one mixer channel: raw
// files hold 8-bit unsigned mono samples at 9000 Hz; files whose name ends in "ABT" are
// delta-coded (sample count and rate, block length, first sample, then commands).
//
// Commands by their first byte c: 0x80..0xFF a literal sample (c * 2) mod 256; 0x40..0x7F the
// current sample c & 0x3F times; 0x00..0x3F a block of L deltas of type c >> 4 and step
// (c & 0x0F) + 1, packed 1, 2 or 4 bits each.

#include "audio/mixer.h"
#include "common/array.h"
#include "common/ptr.h"
#include "common/str.h"

namespace Common {
class SeekableReadStream;
}

namespace Frellington {

class FrellingtonEngine;

static const uint32 kRawSoundRate = 9000;

class SoundManager {
public:
	SoundManager(FrellingtonEngine *vm, Audio::Mixer *mixer);
	~SoundManager();

	// Waits for the effect before; a missing file is a fatal error. With wait, returns when the
	// effect has ended.
	void playSound(const char *name, bool wait);
	bool isSFXPlaying() const;
	// Waits in steps while an effect plays, until it ends or the game quits.
	void waitWhilePlaying(uint32 stepMillis);
	void stopSound();
	void syncVolume();

	// Decodes a compressed sample file; the samples, their count and rate.
	Common::Array<byte> abtDecomp(Common::SeekableReadStream &file, uint32 &sampleCount, uint32 &rate);

	const Common::String &lastFilename() const { return _filename; }

private:
	void buildDeltaTable(int type, int step);
	// One delta block of `bits` bits per delta: reads its bytes from in, writes at most
	// blockLength samples to out, returns the last sample.
	byte decompDelta(byte current, const byte *&in, const byte *inEnd, Common::Array<byte> &out, uint32 outLimit,
	                 int blockLength, int bits);

	Common::String _filename;
	FrellingtonEngine *_vm;
	Audio::Mixer *_mixer;
	Common::ScopedPtr<Audio::SoundHandle> _effectsHandle;
	int8 _deltaTable[256];
};

} // End of namespace Frellington

#endif
