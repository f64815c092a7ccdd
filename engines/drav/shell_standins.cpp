#include "drav/shell_standins.h"

#include "drav/game.h"

namespace Drav {
namespace ShellStandins {

using namespace Graphics::MacToolbox;

void toggleMouseCursor(DravGame &game, bool show) {
	if (show && !game.cursorVisible)
		game.toolbox->ShowCursor();
	else if (!show && game.cursorVisible)
		game.toolbox->HideCursor();
	game.cursorVisible = show;
}

void playTone(DravGame &, int16, int16, bool) {
}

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

void drawPuzzleButton(DravGame &game, const Common::U32String &label) {
	Toolbox &tb = *game.toolbox;
	tb.PenNormal();
	Toolbox::SetRect(game.puzzleButtonRect, 108, 295, 132, 311);
	tb.EraseRoundRect(game.puzzleButtonRect, 8, 7);
	tb.FrameRoundRect(game.puzzleButtonRect, 8, 7);
	tb.TextFont(255);
	tb.TextSize(12);
	tb.TextFace(0);
	tb.TextMode(srcOr);
	const Common::String bytes = label.encode(Common::kMacRoman);
	tb.MoveTo((int16)(120 - tb.StringWidth(bytes) / 2), 307);
	tb.DrawString(bytes);
}

void setStateBits(DravGame &game, uint16 bits) {
	game.stateBits |= bits;
}

void menuToggleSound(DravGame &) {
}

void menu(DravGame &game, int16 menuId, int16 item, int16 state, const Common::U32String &text) {
	Toolbox &tb = *game.toolbox;
	if (item == 0) {
		MenuHandle m = tb.NewMenu(menuId, text);
		if (state)
			tb.EnableItem(m, 0);
		else
			tb.DisableItem(m, 0);
		return;
	}
	MenuHandle m = tb.GetMHandle(menuId);
	if (!m)
		return;
	if (!text.empty()) {
		Common::U32String itemText = text;
		byte cmd = 0;
		if (itemText.size() >= 2 && itemText[0] == '/') {
			cmd = (byte)itemText[1];
			itemText = itemText.substr(2);
		}
		tb.SetItem(m, item, itemText);
		m->list[item].cmdChar = cmd;
	}
	if (item >= (int16)m->list.size())
		tb.SetItem(m, item, Common::U32String());
	if (state)
		tb.EnableItem(m, item);
	else
		tb.DisableItem(m, item);
	tb.CheckItem(m, item, state == 2);
}

void menuOverlayDirty(DravGame &) {
}

} // End of namespace ShellStandins
} // End of namespace Drav
