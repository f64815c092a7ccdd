#include "drav/game.h"

namespace Drav {

DravGame::DravGame(DravVersion version_, const Common::String &startFile_)
	: version(version_), startFileName(startFile_) {
}

void DravGame::run() {
	// The program file, the fonts and the main loop come with the Toolbox layer.
}

} // End of namespace Drav
