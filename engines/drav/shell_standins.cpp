#include "drav/shell_standins.h"

#include "drav/game.h"

namespace Drav {
namespace ShellStandins {

using namespace Graphics::MacToolbox;

int16 cardNumber(DravGame &, int16 card) {
	return card;
}

void menuToggleSound(DravGame &) {
}

void puzzleRun(DravGame &game) {
	game.clearStateBits(128);
}

void metapuzzleRun(DravGame &game) {
	game.clearStateBits(256);
}

void menuAbout(DravGame &) {
}

void menuDemoAbout(DravGame &) {
}

void menuDemoInstructions(DravGame &) {
}

void menuPrologue(DravGame &) {
}

void menuFinale(DravGame &) {
}

void metapuzzleComplete(DravGame &game) {
	game.clearStateBits(2048);
}

} // End of namespace ShellStandins
} // End of namespace Drav
