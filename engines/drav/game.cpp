#include "drav/game.h"

namespace Drav {

DravGame::DravGame(DravVersion version_, const Common::String &startFile_)
	: version(version_), startFileName(startFile_) {
}

} // End of namespace Drav
