// The event pump of the game, its waits and the menu dispatch.

#include "common/debug.h"
#include "common/endian.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

void DravGame::getNextEvent(long mask) {
	// The record still holds the previous event here, so the extra pass is given only after an
	// idle round.
	if (event.what == nullEvent)
		toolbox->Delay(0);
	toolbox->GetNextEvent((int32)mask, event);
	// The strip test needs screen coordinates, so it comes before GlobalToLocal. A click the menus
	// take is replaced in the record and does not reach the switch; with the menus locked it stays
	// a mouseDown.
	if (event.what == mouseDown && event.where.y <= 19)
		onClickMenu();
	toolbox->GlobalToLocal(event.where);
	eventWhere = event.where;
	switch (event.what) {
	case keyDown:
		if (event.modifiers & (cmdKey | controlKey))
			onMenuKey();
		else
			sub_128_5f9e();
		break;
	case autoKey:
		if (!(event.modifiers & (cmdKey | controlKey)))
			sub_128_5f9e();
		break;
	case updateEvt:
		onUpdateEvent();
		break;
	case diskEvt:
		onDiskEvent();
		break;
	case kHostQuitEvt:
	case kHostReturnToLauncherEvt:
		menuQuit();
		break;
	default:
		break;
	}
}

void DravGame::onClickMenu() {
	if (menusLocked)
		return;
	// onMenuSelect tests for keyDown to tell a menu key from a choice by mouse.
	event.what = nullEvent;
	if (hidePlayfieldOnMenu)
		thothHidePlayfield();
	const int32 choice = toolbox->MenuSelect(event.where);
	// The high word is the menu and the low word the item: 0x00020003 is item 3 of menu 2. With
	// nothing chosen the high word is 0, hence the test against 65535.
	menuId = (int16)((uint32)choice >> 16);
	menuItem = (uint16)(choice & 0xFFFF);
	if (choice > 65535) {
		onMenuSelect();
		toolbox->HiliteMenu(0);
	}
	if (hidePlayfieldOnMenu)
		thothShowPlayfield();
	sub_128_61ec();
}

void DravGame::onMenuKey() {
	if (menusLocked)
		return;
	const int32 choice = toolbox->MenuKey((uint16)(event.message & 0xFF));
	toolbox->Delay(0);
	menuId = (int16)((uint32)choice >> 16);
	menuItem = (uint16)(choice & 0xFFFF);
	if (choice > 65535) {
		// Hidden only once a key has matched an item, where a mouse click hides it before the menu
		// opens.
		if (hidePlayfieldOnMenu)
			thothHidePlayfield();
		onMenuSelect();
		if (hidePlayfieldOnMenu)
			thothShowPlayfield();
		toolbox->HiliteMenu(0);
	}
	sub_128_61ec();
}

void DravGame::onMenuSelect() {
	// Requests left from an earlier choice are dropped here; the branches below set the new ones.
	stateBits = 0;
	debugC(5, kDebugTables, "DravGame::onMenuSelect: menu %d, item %d", menuId, menuItem);
	switch (menuId) {
	case 1:
		if (menuItem == 2)
			isDemo ? menuDemoAbout() : menuAbout();
		else if (menuItem == 3)
			menuPrologue();
		else if (menuItem == 4)
			menuFinale();
		return;
	case 2:
		switch (menuItem) {
		case 1:
			isDemo ? menuDemoInstructions() : menuNewGame();
			break;
		case 2:
			menuOpenGame();
			break;
		case 3:
			isDemo ? menuQuit() : menuSaveGame();
			break;
		case 4:
			menuSaveGameAs();
			break;
		case 6:
			soundOn = !soundOn;
			menuToggleSound();
			break;
		case 7:
			menuPrintStory();
			break;
		case 9:
			menuQuit();
			break;
		default:
			break;
		}
		return;
	case 8:
		if (menuItem == 1)
			setStateBits(1);
		else if (menuItem == 3 && puzzleActive == 1)
			setStateBits(2);
		return;
	default:
		break;
	}
	if (menuId < 3 || menuId > 7)
		return;

	// Chapter selection.
	optionPicked = 0;
	// Each chapter menu covers sixteen numbers from menu 3 on: item 1 of menu 3 is chapter 1, item
	// 1 of menu 4 is chapter 17.
	menuChapter = (int16)(menuItem + 16 * menuId - 48);
	if ((menuChapter == 1 && event.what == keyDown) || (event.modifiers & optionKey)) {
		optionPicked = 1;
	} else {
		EventRecord key;
		// Takes the waiting key presses out of the queue, looking for one made with Option. They
		// go into a record of their own, so that event keeps the choice being handled.
		do {
			toolbox->GetNextEvent(1 << keyDown, key);
			toolbox->GlobalToLocal(key.where);
			if (key.what == keyDown && (key.modifiers & optionKey))
				optionPicked = 1;
		} while (key.what != nullEvent);
	}
	// Outside a puzzle a plain choice of the current chapter sets no bit, and Option forces one.
	// During a puzzle a plain choice sets 64 and 1, while Option sets nothing.
	const bool puzzle = storyFlags & 1;
	if (!puzzle && !optionPicked) {
		if (menuChapter != currentChapter)
			setStateBits(64);
	} else if (!puzzle) {
		setStateBits(64);
		if (menuChapter != currentChapter) {
			setStateBits(1);
			storyFlags = (int16)(storyFlags | 4);
		}
	} else if (!optionPicked) {
		setStateBits(64 | 1);
	}
}

void DravGame::sub_128_5f9e() {
	keyChar = (int16)(event.message & 0xFF);
}

void DravGame::onUpdateEvent() {
	// The pair clears the window's update region; without it the same event would keep coming
	// back. Nothing is drawn here, only requested through the state bits.
	toolbox->BeginUpdate(event.window);
	toolbox->EndUpdate(event.window);
	setStateBits((uint16)(512 | (storyFlags & 1)));
}

void DravGame::onDiskEvent() {
	// The high word is the result of mounting the disk, 0 for success, and the low word is the
	// drive number.
	if (event.message >> 16)
		basic->unk_11((int16)(event.message & 0xFFFF));
}

namespace {

// A quit request of the host ends every wait: the main loop sees it next.
bool quitRequested(const EventRecord &e) {
	return e.what == kHostQuitEvt || e.what == kHostReturnToLauncherEvt;
}

} // End of anonymous namespace

// False means that a quit request was heard, even if the player then cancelled the question.
bool DravGame::takeWaitEvent() {
	toolbox->GetNextEvent(everyEvent, event);
	toolbox->GlobalToLocal(event.where);
	eventWhere = event.where;
	eventTaken = 1;
	if (quitRequested(event)) {
		menuQuit();
		return false;
	}
	if (event.what == nullEvent)
		toolbox->Delay(0);
	return true;
}

void DravGame::waitForMouseUp() {
	do {
		if (!takeWaitEvent())
			return;
	} while (!(event.modifiers & btnState));
}

// Waits for release, press and release, so that a button still held from an earlier click does not
// answer this wait and the new click does not answer the next one.
void DravGame::waitForClick() {
	waitForMouseUp();
	if (stateBits & 32)
		return;
	do {
		if (!takeWaitEvent())
			return;
	} while (event.what != mouseDown);
	waitForMouseUp();
}

// Throws away waiting keys and clicks until the queue is empty and the button is up, or until a
// quit is taken. Updates and disk events are still handled.
void DravGame::sub_128_61ec() {
	do {
		toolbox->GetNextEvent(everyEvent, event);
		if (event.what == updateEvt)
			onUpdateEvent();
		else if (event.what == diskEvt)
			onDiskEvent();
		else if (quitRequested(event) && askingToQuit) {
			// Asked again while the question waits for the button to go up (a piece still held,
			// say): the question's box hears it next, as the answer to quit.
			toolbox->repostHostQuit();
			break;
		} else if (quitRequested(event))
			menuQuit();
		else if (event.what == nullEvent)
			toolbox->Delay(0);
	} while ((event.what != nullEvent || !(event.modifiers & btnState)) && !(stateBits & 32));
	keyChar = 0;
}

// A host quit request is left queued for the pump: this wait comes after the file dialogs, which
// the question before quitting opens too.
void DravGame::sub_128_6244() {
	const int32 quits = (1 << kHostQuitEvt) | (1 << kHostReturnToLauncherEvt);
	do {
		toolbox->GetNextEvent(everyEvent & ~quits, event);
		if (event.what == updateEvt) {
			toolbox->BeginUpdate(event.window);
			toolbox->EndUpdate(event.window);
		} else if (event.what == diskEvt) {
			onDiskEvent();
		}
		toolbox->Delay(0);
	} while (event.what == nullEvent && !(event.modifiers & btnState));
}

void DravGame::copyScreen(int16 mode, Common::SharedPtr<Graphics::ManagedSurface> &bitmap) {
	debugC(5, kDebugGraphics, "DravGame::copyScreen: put %d, bmp %p", mode, (void *)bitmap.get());
	if (mode == 0)
		basic->get(0, 0, 512, 342, bitmap, false);
	else if (mode == 1)
		basic->put(0, 0, bitmap, srcCopy);
}

void DravGame::openSaveFileDialog(const Common::U32String &prompt, const Common::U32String &defaultName) {
	// Cleared first, so that a cancelled dialog leaves an empty name and volume 0.
	saveDialogName.clear();
	saveDialogVolume = 0;
	// The message boxes keep their screen in the same bitmap, so a box and a file dialog must not
	// overlap.
	copyScreen(0, modalBackup);
	event.where = Common::Point((int16)(areaLeft + 104), (int16)(areaTop + 61));
	sfReply = SFReply();
	toolbox->SFPutFile(event.where, prompt.encode(Common::kMacRoman), defaultName.encode(Common::kMacRoman), nullptr,
	                   sfReply);
	sub_128_6244();
	copyScreen(1, modalBackup);
	if (sfReply.good) {
		saveDialogName = Common::U32String(sfReply.fName, Common::kMacRoman);
		saveDialogVolume = sfReply.vRefNum;
	}
}

void DravGame::sub_128_1e4(const Common::String &type) {
	openDialogName.clear();
	openDialogVolume = 0;
	copyScreen(0, modalBackup);
	event.where = Common::Point((int16)(areaLeft + 83), (int16)(areaTop + 61));
	// A short type is padded with spaces to four characters, then read high byte first: "TEXT"
	// becomes 0x54455854.
	byte code[4] = { ' ', ' ', ' ', ' ' };
	for (uint i = 0; i < 4 && i < type.size(); i++)
		code[i] = (byte)type[i];
	const uint32 typeList[1] = { READ_BE_UINT32(code) };
	sfReply = SFReply();
	toolbox->SFGetFile(event.where, Common::String(), nullptr, 1, typeList, nullptr, sfReply);
	sub_128_6244();
	copyScreen(1, modalBackup);
	if (sfReply.good) {
		openDialogName = Common::U32String(sfReply.fName, Common::kMacRoman);
		openDialogVolume = sfReply.vRefNum;
	}
}

} // End of namespace Drav
