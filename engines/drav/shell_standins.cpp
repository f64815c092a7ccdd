#include "drav/shell_standins.h"

#include "drav/game.h"

namespace Drav {
namespace ShellStandins {

void metapuzzleRun(DravGame &game) {
	game.clearStateBits(256);
}

} // End of namespace ShellStandins
} // End of namespace Drav
