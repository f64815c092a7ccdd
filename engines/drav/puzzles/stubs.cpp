#include "common/textconsole.h"

#include "drav/game.h"

namespace Drav {

// Puzzle modules of the next share and the key stages: each returns at once, its progress
// unchanged, until it is written.
void DravGame::wordSearchRun() { warning("wordSearchRun: this puzzle is not written yet"); }
void DravGame::polyominoRun() { warning("polyominoRun: this puzzle is not written yet"); }
void DravGame::revealRun() { warning("revealRun: this puzzle is not written yet"); }
void DravGame::sentenceRun() { warning("sentenceRun: this puzzle is not written yet"); }
void DravGame::sunMapRun() { warning("sunMapRun: this puzzle is not written yet"); }
void DravGame::highPriestessRun() { warning("highPriestessRun: this puzzle is not written yet"); }
void DravGame::shipsRun() { warning("shipsRun: this puzzle is not written yet"); }
void DravGame::straightPathRun() { warning("straightPathRun: this puzzle is not written yet"); }

} // End of namespace Drav
