#include "drav/shell_standins.h"

#include "drav/game.h"

namespace Drav {
namespace ShellStandins {

using namespace Graphics::MacToolbox;

void menuToggleSound(DravGame &) {
}

void menuOverlayDirty(DravGame &) {
}

void sub_129_068(DravGame &game) {
	Graphics::MacToolbox::GrafPort *port = game.toolbox->GetPort();
	game.storyPort = game.modalPort = game.menuBarPort = game.thothPort = port;
	game.screenWidth = 512;
	game.screenHeight = 342;
	game.zoneCursor = 10;
	game.stateBits = 8;
}

void saveGame(DravGame &game) {
	game.clearStateBits(4);
}

void newGame(DravGame &game) {
	game.clearStateBits(8);
}

void openGame(DravGame &game) {
	game.clearStateBits(16);
}

void printStory(DravGame &game) {
	game.clearStateBits(1024);
}

void clearAutosave(DravGame &) {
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

void demoPuzzleComplete(DravGame &game) {
	if (!game.stringBases)
		return;
	for (int16 k = 0; k <= 4; k++)
		game.messageLines[k] = game.basic->str(game.stringBases[20] + k);
}

} // End of namespace ShellStandins
} // End of namespace Drav
