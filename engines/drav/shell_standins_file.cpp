// Stand-ins for the routines of the main loop (file dialogs), of the modal boxes and cursors and
// of the story pages that the game file routines call. Each answers from fileStandins and logs
// its call there; the real routines replace them.

#include "drav/game.h"

namespace Drav {

void DravGame::standinShowChoiceModal(const Common::U32String &message, const Common::U32String &buttons, bool beep) {
	FileStandins &s = fileStandins;
	s.log.push_back(Common::U32String("choice: ") + message + Common::U32String(" [") + buttons +
	                Common::U32String(beep ? "] beep" : "]"));
	modalChoice = 0;
	if (!s.choices.empty()) {
		modalChoice = s.choices.front();
		s.choices.remove_at(0);
	}
}

void DravGame::standinSaveDialog(const Common::U32String &prompt, const Common::U32String &defaultName) {
	FileStandins &s = fileStandins;
	s.log.push_back(Common::U32String("save dialog: ") + prompt + Common::U32String(" [") + defaultName +
	                Common::U32String("]"));
	saveDialogName.clear();
	saveDialogVolume = 0;
	if (!s.dialogNames.empty()) {
		saveDialogName = s.dialogNames.front();
		s.dialogNames.remove_at(0);
	}
}

void DravGame::standinOpenDialog() {
	FileStandins &s = fileStandins;
	s.log.push_back(Common::U32String("open dialog: DRAV"));
	openDialogName.clear();
	openDialogVolume = 0;
	if (!s.dialogNames.empty()) {
		openDialogName = s.dialogNames.front();
		s.dialogNames.remove_at(0);
	}
}

void DravGame::standinCursorWatch() {
	fileStandins.log.push_back(Common::U32String("cursorWatch"));
}

void DravGame::standinCursorExplodingWatchShort() {
	fileStandins.log.push_back(Common::U32String("cursorExplodingWatchShort"));
}

void DravGame::standinInitCursor() {
	fileStandins.log.push_back(Common::U32String("InitCursor"));
}

void DravGame::standinRemoveChapterMenus() {
	fileStandins.log.push_back(Common::U32String("sub_128_3744"));
}

void DravGame::standinMenuSetup() {
	fileStandins.log.push_back(Common::U32String("menuSetup"));
}

} // End of namespace Drav
