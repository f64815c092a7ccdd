#ifndef MIRVEX_SOUND_H
#define MIRVEX_SOUND_H

// The game's sound player: one sound at a time by its number.

namespace Mirvex {

class Sound {
public:
	virtual ~Sound() {}
	// Stops the current sound, then starts sound id (when sound is switched on).
	virtual void play(int id, bool loop);
	virtual void stop();
	virtual bool isPlaying();
};

} // End of namespace Mirvex

#endif
