#include "common/textconsole.h"

#include "drav/game.h"

namespace Drav {

// The key stages of the high priestess's quest: each returns unsolved until it is written.
void DravGame::thothKey2nd() { puzzleSolved = false; warning("thothKey2nd: not written yet"); }
void DravGame::thothKey3rd() { puzzleSolved = false; warning("thothKey3rd: not written yet"); }
void DravGame::thothKeyLast() { puzzleSolved = false; warning("thothKeyLast: not written yet"); }

} // End of namespace Drav
