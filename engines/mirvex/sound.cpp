#include "mirvex/sound.h"

namespace Mirvex {

// The game's tunes and sound resources are not read yet, so nothing plays.
void Sound::play(int id, bool loop) {
	(void)id;
	(void)loop;
	stop();
}

void Sound::stop() {
}

bool Sound::isPlaying() {
	return false;
}

} // End of namespace Mirvex
