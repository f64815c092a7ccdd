#ifndef ZUB_PLAYERS_H
#define ZUB_PLAYERS_H

// The voice and music players the screens talk to. Either may be absent.

#include "common/str.h"
#include "common/types.h"

namespace Zub {

class AudioPlayer {
public:
	virtual ~AudioPlayer() {}
	// Spools the partner's KD sound of the given variant, as the KD index block holds it.
	virtual void sayKDDigital(const byte *kdIndex, uint variant, uint partner) = 0;
	// Starts sound n of the mystery's sound index; stops it.
	virtual void spoolSound(uint n) = 0;
	virtual void stopSpool() = 0;
	virtual void stopVoice() = 0;
	virtual void playFloppyVoiceSlot(uint slot, uint partner) = 0;
	// Waits until the voice ends, a quit or the limit.
	virtual void waitForVoiceDone(uint32 ms) = 0;
};

class MusicPlayer {
public:
	virtual ~MusicPlayer() {}
	virtual void playMus(uint n, bool loop) = 0;
	virtual void playFile(const Common::String &path, bool loop) = 0;
	virtual bool isPlaying() const = 0;
	virtual void stop() = 0;
};

} // End of namespace Zub

#endif
