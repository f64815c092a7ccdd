// STAND-IN: the maze. Every node is a placeholder room whose exit leaves the maze the way the
// hero came in: to 142 from game part 14, else to 500.

#include "vosk/vosk.h"

namespace Vosk {

void VoskEngine::partMaze() {
	runPlaceholderRoom(_partBeforeMaze / 10 == 14 ? 142 : 500);
}

} // End of namespace Vosk
