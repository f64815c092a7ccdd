#ifndef TORMVALE_MUSIC_H
#define TORMVALE_MUSIC_H

// The music slots: a song loaded from the MIDI pak ("M...") and played by the MIDI player, or
// from the digital pak ("W...") and played on the mixer.

#include "audio/mixer.h"
#include "common/types.h"

namespace Tormvale {

struct MusicSlot {
	int16 resourceIndex; // -1: empty
	bool volumeSet;
	uint32 volume; // percent
	bool playing;
	bool resumeAfterSuspend;
	bool keepLoaded;
	bool digital;
	bool loop;
	int16 loopCount; // extra plays of a digital song; 0 or less endless
	Audio::SoundHandle soundHandle;

	MusicSlot() { clear(); }
	bool isEmpty() const { return resourceIndex == -1; }
	void clear() {
		resourceIndex = -1;
		volumeSet = false;
		volume = 100;
		playing = resumeAfterSuspend = keepLoaded = digital = loop = false;
		loopCount = 0;
	}
};

} // End of namespace Tormvale

#endif
