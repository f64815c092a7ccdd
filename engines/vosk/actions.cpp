// The global actions, valid in every room, the carried documents, and the carried objects that
// change with the story.

#include "vosk/vosk.h"

#include "common/endian.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

namespace {

typedef void (VoskEngine::*GlobalHandler)();

// A global action: the lines the hero says, or a handler of its own.
struct GlobalAction {
	uint8 code;
	GlobalHandler handler;
	// Entries that a row leaves out must have a count of 0, by which partMainExecuteAction() skips
	// them.
	DialogueText lines[4];
};

// "Say t" alone: text t, one line, speech t.
#define SAY(t) DialogueText(t, 1, t)
// Arguments are the first text, the number of consecutive texts and the speech number. LINE(55, 3,
// 36) covers texts 55 to 57, and the next row goes on with 58.
#define LINE(t, n, s) DialogueText(t, n, s)
#define HANDLER(code, h) { code, &VoskEngine::h, {} }

// The table is searched by code, so the order of rows is free, but a second row with the same code
// would never be reached. Codes without a row, such as 47 and 49, end in the warning about
// unhandled actions.
const GlobalAction kGlobalActions[] = {
	HANDLER(2, partMainSayAboutNothing),
	{ 3, nullptr, { SAY(15) } },
	{ 4, nullptr, { SAY(10) } },
	{ 5, nullptr, { SAY(9) } },
	{ 6, nullptr, { SAY(8) } },
	{ 7, nullptr, { SAY(6) } },
	{ 8, nullptr, { SAY(7) } },
	HANDLER(9, partMainSayOneOf16),
	{ 10, nullptr, { SAY(18) } },
	{ 11, nullptr, { SAY(19) } },
	HANDLER(12, partMainSayOneOf20),
	{ 13, nullptr, { SAY(22) } },
	{ 14, nullptr, { SAY(23) } },
	{ 15, nullptr, { SAY(24) } },
	{ 16, nullptr, { SAY(25) } },
	HANDLER(17, partMainSayOneOf26),
	{ 18, nullptr, { SAY(28) } },
	{ 19, nullptr, { SAY(4) } },
	{ 20, nullptr, { SAY(5) } },
	HANDLER(21, partMainSayOneOf1),
	{ 22, nullptr, { LINE(51, 1, 32), LINE(52, 1, 33) } },
	{ 23, nullptr, { LINE(53, 1, 34) } },
	{ 24, nullptr, { LINE(54, 1, 35) } },
	{ 25, nullptr, { LINE(55, 3, 36) } },
	{ 26, nullptr, { LINE(58, 1, 37) } },
	{ 27, nullptr, { LINE(59, 2, 38) } },
	{ 28, nullptr, { LINE(61, 1, 39) } },
	{ 29, nullptr, { LINE(62, 1, 40) } },
	{ 30, nullptr, { LINE(64, 1, 42) } },
	{ 31, nullptr, { LINE(63, 1, 41) } },
	{ 32, nullptr, { LINE(65, 1, 43) } },
	{ 33, nullptr, { LINE(66, 1, 44) } },
	{ 34, nullptr, { LINE(30, 1, 30) } },
	{ 35, nullptr, { LINE(29, 1, 29) } },
	{ 36, nullptr, { LINE(67, 2, 45) } },
	{ 37, nullptr, { LINE(69, 1, 46) } },
	HANDLER(38, partMainLookAtNewspaper),
	{ 39, nullptr, { LINE(70, 1, 47) } },
	{ 40, nullptr, { LINE(71, 1, 48) } },
	{ 41, nullptr, { LINE(72, 1, 49) } },
	{ 42, nullptr, { LINE(73, 1, 50) } },
	HANDLER(43, partMainLookAtPhoto),
	{ 44, nullptr, { LINE(156, 1, 80) } },
	{ 45, nullptr, { LINE(92, 1, 64), LINE(93, 3, 65) } },
	HANDLER(46, partMainAction46),
	HANDLER(48, partMainAction48),
	HANDLER(50, partMainAction50),
	HANDLER(51, partMainAction51),
	{ 52, nullptr, { LINE(89, 2, 63) } },
	{ 53, nullptr, { LINE(88, 1, 62) } },
	HANDLER(54, partMainLookAtPapyrusAgain),
	{ 55, nullptr, { LINE(159, 1, 83) } },
	{ 56, nullptr, { LINE(160, 1, 84) } },
	{ 57, nullptr, { LINE(31, 1, 31) } },
	HANDLER(58, partMainAction58),
	{ 59, nullptr, { LINE(97, 2, 67) } },
	{ 60, nullptr, { LINE(161, 1, 85) } },
	HANDLER(61, partMainAction61),
	HANDLER(62, partMainAction62),
	HANDLER(63, partMainAction63),
	HANDLER(64, partMainAction64),
	{ 65, nullptr, { LINE(165, 1, 89) } },
	{ 66, nullptr, { LINE(166, 1, 90) } },
	{ 67, nullptr, { LINE(167, 1, 91) } },
	{ 68, nullptr, { LINE(168, 1, 92) } },
	{ 69, nullptr, { LINE(96, 1, 66) } },
};

#undef SAY
#undef LINE
#undef HANDLER

// The saved screen takes the first 64000 bytes and the 768 palette bytes follow it;
// beginDocument() and endDocument() must agree on this layout.
const int kDocumentSaveSize = 64000 + 768;

// Copies a string of the table file into an object name row (at most 30 characters).
void setObjectName(char *row, const char *text) {
	// Clearing the whole row first keeps its last byte zero, since strncpy adds no terminator when
	// the text fills the space. A null text gives an empty name.
	memset(row, 0, kObjectNameWidth);
	if (text)
		strncpy(row, text, kObjectNameWidth - 1);
}

} // End of anonymous namespace

// Codes 0 and 1 do nothing. For others the first matching row decides: a handler takes precedence,
// otherwise the used lines of the row are spoken as one dialogue.
void VoskEngine::partMainExecuteAction(int action) {
	if (action == 0 || action == 1)
		return;
	for (const GlobalAction &a : kGlobalActions) {
		if (a.code != action)
			continue;
		if (a.handler) {
			(this->*a.handler)();
			return;
		}
		Common::Array<DialogueText> lines;
		for (const DialogueText &line : a.lines) {
			if (line.count)
				lines.push_back(line);
		}
		voskSay(lines);
		return;
	}
	warnOfUnhandledAction("partMainExecuteAction() Unhandled action", action);
}

// --- The actions with a handler of their own ---

void VoskEngine::partMainSayAboutNothing() {
	const int r = getRandomNumber(99);
	// Draws up to 33 choose 11, up to 68 choose 12, up to 93 choose 13 and the rest 14, so a draw
	// of 50 gives 12. Text and speech share the number.
	const int t = r <= 33 ? 11 : (r <= 68 ? 12 : (r <= 93 ? 13 : 14));
	voskSay(t, 1, t);
}

void VoskEngine::partMainSayOneOf16() {
	const int t = 16 + getRandomNumber(1);
	voskSay(t, 1, t);
}

void VoskEngine::partMainSayOneOf20() {
	const int t = 20 + getRandomNumber(1);
	voskSay(t, 1, t);
}

void VoskEngine::partMainSayOneOf26() {
	const int t = 26 + getRandomNumber(1);
	voskSay(t, 1, t);
}

void VoskEngine::partMainSayOneOf1() {
	const int t = 1 + getRandomNumber(2);
	voskSay(t, 1, t);
}

// Flag 5 is set only once state 3 is set; before that the action just speaks.
void VoskEngine::partMainAction46() {
	if (_objectsState[3]) {
		voskSay(86, 2, 61);
		_objectsState[5] = 1;
	} else {
		voskSay(85, 1, 60);
	}
}

void VoskEngine::partMainAction48() {
	// States 0, 1 and 2 select texts 77 to 79 and speeches 53 to 55. The cap keeps a higher state
	// from reaching text 80, which belongs to partMainAction50().
	const int state = MIN<int>(_objectsState[0], 2);
	voskSay(77 + state, 1, 53 + state);
}

void VoskEngine::partMainAction50() {
	if (_objectsState[1])
		voskSay(82, 1, 58);
	else
		voskSay({ DialogueText(80, 1, 56), DialogueText(81, 1, 57) });
}

void VoskEngine::partMainAction51() {
	if (_objectsState[7])
		voskSay(158, 1, 82);
	else
		voskSay(157, 1, 81);
}

void VoskEngine::partMainAction58() {
	voskSay({ DialogueText(140, 1, 70), DialogueText(141, 1, 71), DialogueText(142, 1, 72), DialogueText(143, 1, 73) });
	// Outside version 3 this value outlasts another look at the newspaper, which there changes
	// only a state of 0.
	_objectsState[4] = 2;
}

void VoskEngine::partMainAction61() {
	// The entry for an object is at 35 plus its number and is nonzero while the object is carried,
	// so object 16 is handed out only if the hero lacks it.
	if (_inventoryInfo[35 + 16]) {
		voskSay(76, 1, 52);
	} else {
		voskSay(74, 2, 51);
		addObjectToInventory(16, 35 + 16);
	}
}

void VoskEngine::partMainAction62() {
	removeInventoryEntry(35 + 17);
	removeInventoryEntry(35 + 24);
	// The state must change before partMainUpdateObjectState(2), which derives the image and name
	// of object 24 from it. Object 17 is used up, while 24 comes back in its changed form.
	_objectsState[1] = 1;
	partMainUpdateObjectState(2);
	addObjectToInventory(24, 35 + 24);
	voskSay(169, 1, 93);
}

void VoskEngine::partMainAction63() {
	voskSay(170, 1, 94);
	removeInventoryEntry(35 + 33);
	removeInventoryEntry(35 + 34);
	// As in partMainAction62(), the state comes first: with 1 stored, the update selects image 14
	// for object 34 before it is added again.
	_objectsState[6] = 1;
	partMainUpdateObjectState(7);
	addObjectToInventory(34, 35 + 34);
}

void VoskEngine::partMainAction64() {
	// Only states 0 to 2 have a line, texts 162 to 164 with speeches 86 to 88. A higher state says
	// nothing, as text 165 belongs to action 65.
	if (_objectsState[6] <= 2)
		voskSay(162 + _objectsState[6], 1, 86 + _objectsState[6]);
}

// --- The documents ---

Common::Array<uint8> VoskEngine::beginDocument(int pictureId, int paletteId) {
	// The first 624 bytes, 208 colours, are taken before the fade starts and then go into the
	// saved copy.
	memcpy(_paletteBuffer, _currentPalette, 624);
	fadeOut(624);
	Common::Array<uint8> saved(kDocumentSaveSize);
	// Screen and palette buffer must be saved before the two loads below overwrite them.
	memcpy(saved.data(), _screenVGA, 64000);
	memcpy(saved.data() + 64000, _paletteBuffer, 768);
	loadData(pictureId, _screenVGA, 320 * 205);
	loadData(paletteId, _paletteBuffer, sizeof(_paletteBuffer));
	// The picture has not been faded in yet. That is left to the caller, so
	// partMainLookAtPapyrus() can draw on it beforehand.
	return saved;
}

// Expects the array from beginDocument(). Fading out first hides the exchange of picture and
// palette.
void VoskEngine::endDocument(const Common::Array<uint8> &saved) {
	fadeOut(624);
	memcpy(_screenVGA, saved.data(), 64000);
	memcpy(_paletteBuffer, saved.data() + 64000, 768);
	fadeIn(624);
}

// Places the dialogue by lending the position x, y to the last walk record. The index counts from
// 1, and without a valid record the lines are skipped.
void VoskEngine::sayOverDocument(int x, int y, const Common::Array<DialogueText> &lines) {
	if (_walkDataLastIndex == 0 || _walkDataLastIndex > kWalkDataCount)
		return;
	WalkData &r = _walkData[_walkDataLastIndex - 1];
	const WalkData kept = r;
	r.x = x;
	r.y = y;
	r.scaledHeight = 50;
	voskSay(lines);
	// The hero is not on the screen: his head is not animated over the document.
	waitForEndOfVoskDialogue(false, false);
	// The record may be put back only after the wait, so that the borrowed position holds for the
	// whole dialogue.
	r = kept;
}

void VoskEngine::partMainLookAtNewspaper() {
	const Common::Array<uint8> saved = beginDocument(328, 329);
	fadeIn(624);
	sayOverDocument(80, 130, { DialogueText(144, 1, 74), DialogueText(145, 3, 75), DialogueText(148, 2, 76),
	                           DialogueText(150, 2, 77) });
	sayOverDocument(240, 130, { DialogueText(152, 1, 78), DialogueText(153, 3, 79) });
	if (_gameVersion == 3)
		partMainWaitForClick();
	endDocument(saved);
	// Version 3 sets 1 each time; the others do so only from 0, so the 2 stored by
	// partMainAction58() is kept.
	if (_gameVersion == 3 || _objectsState[4] == 0)
		_objectsState[4] = 1;
}

void VoskEngine::partMainLookAtPhoto() {
	const Common::Array<uint8> saved = beginDocument(330, 331);
	fadeIn(624);
	sayOverDocument(160, 130, { DialogueText(83, 2, 59) });
	if (_gameVersion == 3)
		partMainWaitForClick();
	_pendingAction.firstObject = 0;
	endDocument(saved);
}

void VoskEngine::partMainLookAtPapyrusAgain() {
	partMainLookAtPapyrus(false);
}

// On the first reading the figures are drawn after the fade in, with a delay, so the player sees
// them appear. Later readings draw them without delay before the fade in, and only if state 2 is
// 1, then wait for a click.
void VoskEngine::partMainLookAtPapyrus(bool firstReading) {
	const Common::Array<uint8> saved = beginDocument(324, 325);
	if (firstReading) {
		fadeIn(624);
		partMainUpdateFiguresOnPaper(60);
		_objectsState[2] = 1;
		waitForTimer(255);
	} else {
		if (_objectsState[2] == 1)
			partMainUpdateFiguresOnPaper(0);
		fadeIn(624);
		if (_gameVersion != 3) {
			if (_objectsState[2])
				sayOverDocument(160, 130, { DialogueText(100, 2, 69) });
			else
				sayOverDocument(160, 130, { DialogueText(99, 1, 68) });
		}
		partMainWaitForClick();
	}
	endDocument(saved);
}

// Resource 327 holds 16-bit little-endian positions in resource 326, counted from 1: step 3 reads
// bytes 4 and 5, and a value of 1 means the first byte. A position of 0 or past the end draws
// nothing but still waits, and a short table ends the loop.
void VoskEngine::partMainUpdateFiguresOnPaper(int delay) {
	const Common::Array<uint8> frames = loadResource(326);
	const Common::Array<uint8> offsets = loadResource(327);
	for (int i = 1; i <= 20; i++) {
		if ((uint)(2 * i) > offsets.size())
			break;
		const int v = READ_LE_UINT16(offsets.data() + 2 * (i - 1));
		if (v >= 1 && (uint)v <= frames.size())
			decodeAnimFrame(frames.data() + v - 1, frames.size() - (v - 1), _screenVGA, 320 * 205, true);
		waitForTimer(delay);
	}
}

// Clearing the buttons first keeps an earlier click from closing the document, and clearing them
// afterwards keeps this click from acting on the room. A request to quit also ends the wait.
void VoskEngine::partMainWaitForClick() {
	_input.leftClick = 0;
	_input.rightDown = 0;
	while (!_input.leftClick && !_input.rightDown && !_quitRequested)
		waitForTimer(1);
	_input.leftClick = 0;
	_input.rightDown = 0;
}

// --- The carried objects that change ---

void VoskEngine::partMainUpdateObjectState(int which) {
	const bool all = which == 255;
	if (all || which == 1) {
		if (_objectsState[0] <= 2)
			setObjectName(_globalObjectNames[23], getString(393 + _objectsState[0]));
	}
	if (all || which == 2) {
		// Images are indexed from 0 and names by the object number itself, hence 23 here and 24
		// below for the same object.
		_inventoryImages[24 - 1] = _objectsState[1] ? 35 : 27;
		setObjectName(_globalObjectNames[24], getString(_objectsState[1] ? 397 : 396));
	}
	if (all || which == 4) {
		if (_objectsState[3] <= 1)
			setObjectName(_globalObjectNames[22], getString(398 + _objectsState[3]));
	}
	if (all || which == 7) {
		static const uint8 kCells[3] = { 21, 14, 7 };
		// States 0, 1 and 2 give images 21, 14 and 7; any other state leaves the image as it was.
		if (_objectsState[6] <= 2)
			_inventoryImages[34 - 1] = kCells[_objectsState[6]];
	}
	if (all || which == 8) {
		setObjectName(_globalObjectNames[25], getString(_objectsState[7] ? 401 : 400));
		_inventoryImages[25 - 1] = _objectsState[7] ? 39 : 29;
	}
}

} // End of namespace Vosk
