// Stand-ins for the routines of the main loop (file dialogs), of the modal boxes and cursors and
// of the story pages that the game file routines call. Each answers from fileStandins and logs
// its call there; the real routines replace them.

#include "drav/game.h"

namespace Drav {

// The next scripted entry, or the default when the script has none left.
template<class T>
static T takeNext(Common::Array<T> &script, const T &none) {
	if (script.empty())
		return none;
	T v = script.front();
	script.remove_at(0);
	return v;
}

void DravGame::standinShowChoiceModal(const Common::U32String &message, const Common::U32String &buttons, bool beep) {
	fileStandins.log.push_back(Common::U32String("choice: ") + message + Common::U32String(" [") + buttons +
	                           Common::U32String(beep ? "] beep" : "]"));
	modalChoice = takeNext(fileStandins.choices, (int16)0);
}

void DravGame::standinSaveDialog(const Common::U32String &prompt, const Common::U32String &defaultName) {
	fileStandins.log.push_back(Common::U32String("save dialog: ") + prompt + Common::U32String(" [") + defaultName +
	                           Common::U32String("]"));
	saveDialogName = takeNext(fileStandins.dialogNames, Common::U32String());
	saveDialogVolume = 0;
}

void DravGame::standinOpenDialog() {
	fileStandins.log.push_back(Common::U32String("open dialog: DRAV"));
	openDialogName = takeNext(fileStandins.dialogNames, Common::U32String());
	openDialogVolume = 0;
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
