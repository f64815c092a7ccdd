#ifndef MIRVEX_SOUND_H
#define MIRVEX_SOUND_H

// The game's sound player: one sound at a time by its number.

#include "audio/mixer.h"
#include "common/array.h"
#include "common/types.h"

class OSystem;

namespace Mirvex {

class Sound {
public:
	virtual ~Sound() {}
	// Stops the current sound, then starts sound id (when sound is switched on).
	virtual void play(int id, bool loop);
	virtual void stop();
	virtual bool isPlaying();
};

// The PC-speaker tunes of the sounds, played through the host mixer as square waves. A sound
// plays for as long as the mixer plays its tune (a looping one until stopped): the tune stands
// still while the engine and its sounds are paused, and while the whole program stands still;
// ids without a tune play nothing.
class SpeakerSound : public Sound {
public:
	// enabled: the game's sound switch, read at each play.
	SpeakerSound(OSystem *system, const bool *enabled);
	~SpeakerSound() override;
	void play(int id, bool loop) override;
	void stop() override;
	bool isPlaying() override;

	struct Note {
		uint16 hz; // 0: a rest
		uint16 ms;
	};
	// The tune of sound id; empty when it has none.
	static Common::Array<Note> tune(int id);
	// The tune as signed 8-bit mono samples at `rate`.
	static Common::Array<int8> samples(const Common::Array<Note> &notes, int rate);

private:
	OSystem *_system;
	const bool *_enabled;
	Audio::SoundHandle _handle;
	bool _started = false, _loop = false;
	Audio::Timestamp _length;
};

} // End of namespace Mirvex

#endif
