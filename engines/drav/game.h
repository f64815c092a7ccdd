#ifndef DRAV_GAME_H
#define DRAV_GAME_H

// The game object: every routine of the game's program is one of its methods.

#include "common/str.h"

#include "drav/drav.h"

namespace Drav {

class DravGame {
public:
	DravGame(DravVersion version, const Common::String &startFile);

	void run();

	DravVersion version;
	// The game file the launcher asked to open; empty for a new game.
	Common::String startFile;
};

} // End of namespace Drav

#endif
