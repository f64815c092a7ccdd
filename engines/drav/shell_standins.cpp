#include "drav/shell_standins.h"

#include "drav/game.h"

namespace Drav {
namespace ShellStandins {

using namespace Graphics::MacToolbox;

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

} // End of namespace ShellStandins
} // End of namespace Drav
