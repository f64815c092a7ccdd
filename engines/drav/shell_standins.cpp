#include "drav/shell_standins.h"

#include "drav/game.h"

namespace Drav {
namespace ShellStandins {

using namespace Graphics::MacToolbox;

namespace {

// Takes one event, its point made local; false when a host quit request came.
bool take(DravGame &game) {
	game.toolbox->GetNextEvent(everyEvent, game.event);
	if (game.event.what == kHostQuitEvt || game.event.what == kHostReturnToLauncherEvt)
		return false;
	game.eventWhere = game.event.where;
	game.toolbox->GlobalToLocal(game.eventWhere);
	if (game.event.what == nullEvent)
		game.toolbox->Delay(0);
	return true;
}

bool waitForMouseUp(DravGame &game) {
	do {
		if (!take(game))
			return false;
	} while (!(game.event.modifiers & btnState));
	return true;
}

} // End of anonymous namespace

void waitForClick(DravGame &game) {
	if (!waitForMouseUp(game))
		return;
	do {
		if (!take(game))
			return;
	} while (game.event.what != mouseDown);
	waitForMouseUp(game);
}

void waitQueueQuiet(DravGame &game) {
	do {
		if (!take(game))
			return;
	} while (game.event.what != nullEvent || !(game.event.modifiers & btnState));
	game.keyChar = 0;
}

int16 cardNumber(DravGame &, int16 card) {
	return card;
}

void setStateBits(DravGame &game, uint16 bits) {
	game.stateBits |= bits;
}

void menuToggleSound(DravGame &) {
}

void menuOverlayDirty(DravGame &) {
}

} // End of namespace ShellStandins
} // End of namespace Drav
