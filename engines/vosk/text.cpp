// Dialogue lines: the queue of lines, their text over the picture with its save-under, their
// timing by speech or talk speed, the hero's talk animation and the loops that follow them.

#include "vosk/vosk.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

namespace {

// Each half of the text layer holds a block of fewer than 72 rows: a cutscene line of six texts
// (11 rows each) at the most.
const int kTextLayerRows = 72;
// The layer is split in two: the first half holds the picture with the text drawn on it, the
// second the same rows without text, which restoreDialogueRect() puts back. Six texts of 11 rows
// take 66 of the 72 rows; a seventh would need 77.
const int kTextLayerHalf = 320 * kTextLayerRows;
const int kCutsceneTextRows = 11;
const uint8 kDialogueColor[3] = { 63, 63, 63 };

} // End of anonymous namespace

// --- The queue ---

void VoskEngine::ADD_DIALOGUE_TEXT(int num, int count, int speech) {
	// The build count is where the next line goes. SET_DIALOGUE_TEXT() puts it back to 0, so the
	// lines of one talk must all be added before that call.
	if (_dialogueTextsBuildCount >= MAX_DIALOGUE_TEXTS)
		error("ADD_DIALOGUE_TEXT() more than %d lines queued", MAX_DIALOGUE_TEXTS);
	_dialogueTextsTable[_dialogueTextsBuildCount++] = DialogueText(num, count, speech);
}

// Closes the queue and arms it for playback. start counts from 1 while the table counts from 0.
// The records stay in the table for playback to read, and are overwritten by the next lines added.
// Gap step 3 lies outside the 0 to 2 that waitForEndOfDialogue() counts as a pause, so the first
// line runs without one.
void VoskEngine::SET_DIALOGUE_TEXT(int start, int count) {
	_dialogueTextsBuildCount = 0;
	_dialoguePlaybackStart = start - 1;
	_dialoguePlaybackCount = count;
	_dialogueGapStep = 3;
}

// An empty list leaves a playback count of 0, which checkDialogueStart() refuses with a warning,
// so nothing is shown.
void VoskEngine::queueDialogueLines(const Common::Array<DialogueText> &lines) {
	for (const DialogueText &line : lines)
		ADD_DIALOGUE_TEXT(line.num, line.count, line.speech);
	SET_DIALOGUE_TEXT(1, lines.size());
}

// --- Placing and showing a line ---

void VoskEngine::fixDialogueTextPosition(int num, int count, int *x, int *y) const {
	// On entry x is the middle of the text and y its foot; on return x is the middle moved so that
	// the widest line fits the screen, and y is the top row of the block, 10 rows higher per text
	// and not above row 1.
	int w = 0;
	for (int i = 0; i < count; i++)
		w = MAX(w, _dialogueFont->getStringWidth(_globalDialogueTexts[num + i]));
	// With x 300 and a widest line of 100, right is 349, so left becomes 217 and the middle 267.
	// With x 10, left would be -41 and the middle becomes 51.
	const int right = *x + w / 2 - 1;
	const int left = right > 318 ? 317 - w : right - w;
	*x = left <= 0 ? w / 2 + 1 : left + w / 2;
	*y -= 10 * count;
	if (*y <= 0)
		*y = 1;
}

void VoskEngine::fixVoskDialogueTextPosition(int num, int count, int *x, int *y) const {
	// _walkDataLastIndex stands one past the hero's record, and the clip keeps an index of 0
	// inside the table.
	const WalkData &r = _walkData[CLIP<int>(_walkDataLastIndex - 1, 0, kWalkDataCount - 1)];
	*x = r.x;
	*y = r.y - r.scaledHeight - 3;
	// At this point y is three rows above the top of the scaled hero, the foot of the text block.
	fixDialogueTextPosition(num, count, x, y);
}

// Checks the current line and takes it off the count. On failure dialogueRunning is cleared, so a
// wait loop entered afterwards ends after one pass instead of hanging.
bool VoskEngine::checkDialogueStart(const char *who) {
	if (_dialoguePlaybackCount < 1 || _dialoguePlaybackStart < 0 || _dialoguePlaybackStart >= MAX_DIALOGUE_TEXTS) {
		warning("%s() invalid playback range start %d count %d", who, _dialoguePlaybackStart, _dialoguePlaybackCount);
		stopDialogueSpeech();
		_gameState.dialogueRunning = false;
		return false;
	}
	// From here on the count is the number of lines still to come after this one; the loops that
	// follow a line read 0 as the end of the talk.
	_dialoguePlaybackCount--;
	const DialogueText &line = _dialogueTextsTable[_dialoguePlaybackStart];
	// All texts of the line must lie inside _globalDialogueTexts, since the measuring and drawing
	// code indexes it without further checks.
	if (line.count < 1 || line.num < 0 || line.num + line.count > kGlobalDialogueTextCount) {
		warning("%s() invalid text record num %d count %d", who, line.num, line.count);
		stopDialogueSpeech();
		_gameState.dialogueRunning = false;
		return false;
	}
	return true;
}

// Prepares both halves of the text layer but leaves the screen alone: the caller copies the first
// half over only when the talk mode shows text. The rectangle stored here is the one
// restoreDialogueRect() uses, so the previous line must be restored before this is called again.
void VoskEngine::showDialogueLine(const DialogueText &line, int count, int x, int y, int rowHeight, bool cleanFromRoom) {
	// Texts are drawn 10 rows apart, and the block for the hero gets one row more: three texts
	// take 31 rows. A cutscene block reserves 11 rows for each, 33 for three.
	const int rows = rowHeight == 10 ? count * 10 + 1 : count * kCutsceneTextRows;
	// A block anchored past the foot of the screen (a hero placed below the room) ends at it.
	y = MIN(y, kScreenHeight - rows);
	_dialogueDirtyRectOffset = y * kScreenWidth;
	_dialogueDirtyRectSize = rows * kScreenWidth;
	// The limit of 205 rows is the height of the screen surface; a block beyond it would make the
	// copies below leave the buffer.
	if (_dialogueDirtyRectSize >= kTextLayerHalf || _dialogueDirtyRectOffset + _dialogueDirtyRectSize > kScreenWidth * 205)
		error("Dialogue text of %d lines does not fit the text layer", count);
	memcpy(_screenTextLayer, _screenVGA + _dialogueDirtyRectOffset, _dialogueDirtyRectSize);
	// What is put back after the line comes either from the room picture or from the screen as it
	// is now. The room picture ends at kRoomSize, so a block that reaches below it falls back to
	// the screen.
	const uint8 *clean = cleanFromRoom ? _roomImage : _screenVGA;
	if (cleanFromRoom && _dialogueDirtyRectOffset + _dialogueDirtyRectSize > kRoomSize)
		clean = _screenVGA;
	memcpy(_screenTextLayer + kTextLayerHalf, clean + _dialogueDirtyRectOffset, _dialogueDirtyRectSize);
	for (int i = 0; i < count; i++) {
		const char *text = _globalDialogueTexts[line.num + i];
		// Each text is centred on x by its own width, and one wider than the space to its left
		// starts at column 0.
		const int tx = MAX(0, x - _dialogueFont->getStringWidth(text) / 2);
		// The layer begins at the block's own top row, so the row is counted from 0 here and not
		// from y.
		_dialogueFont->drawString(_screenTextLayer + 10 * i * kScreenWidth, text, tx, 0, _dialogueTextColors[0],
		                          _dialogueTextColors[1], _dialogueTextColors[1]);
	}
}

void VoskEngine::restoreDialogueRect() {
	memcpy(_screenVGA + _dialogueDirtyRectOffset, _screenTextLayer + kTextLayerHalf, _dialogueDirtyRectSize);
}

void VoskEngine::startVoskDialogue() {
	if (_quitRequested)
		return;
	debugC(9, kDebugVosk, "startVoskDialogue()");
	if (!checkDialogueStart("startVoskDialogue"))
		return;
	// A copy, because the count is lowered below for empty texts while the record in the table
	// must keep its own.
	DialogueText line = _dialogueTextsTable[_dialoguePlaybackStart];
	// The loop is bound by the table's count, as the copy's shrinks on the way: two texts with an
	// empty second one leave a line of one text, which is then also placed and timed as one.
	for (int i = 0; i < _dialogueTextsTable[_dialoguePlaybackStart].count; i++) {
		if (_globalDialogueTexts[line.num + i][0] == 0)
			line.count--;
	}
	int x, y;
	fixVoskDialogueTextPosition(line.num, line.count, &x, &y);
	// In part 690 the hero's text is wiped with the room picture, except for verb 4 on object 15
	// or 19, where the rows saved from the screen are put back.
	bool fromRoom = _currentPart == 690;
	if (fromRoom && _pendingAction.verb == 4 && (_pendingAction.firstObject == 15 || _pendingAction.firstObject == 19))
		fromRoom = false;
	showDialogueLine(line, MAX(line.count, 0), x, y, 10, fromRoom);
	// Set anew for each line, since cutscene speakers and the choice list give the same palette
	// entries other colours.
	setPaletteColor(_dialogueTextColors[0], kDialogueColor[0], kDialogueColor[1], kDialogueColor[2]);
	setPaletteColor(_dialogueTextColors[1], 0, 0, 0);
	// Mode 0 is speech without text. It is returned only when speech is really playing, so a line
	// whose sound did not start is shown as text.
	if (prepareDialoguePlayback(line) != 0)
		memcpy(_screenVGA + _dialogueDirtyRectOffset, _screenTextLayer, _dialogueDirtyRectSize);
	_gameState.dialogueRunning = true;
	// Without this, a click left over from before the line would make the wait loop skip it at
	// once.
	_input.skipLine = 0;
}

// x is the middle of the text and y its foot, as fixDialogueTextPosition() takes them. The
// position and colour are not kept for later lines: waitForEndOfCutsceneDialogue() must be given
// them again.
void VoskEngine::startCutsceneDialogue(int x, int y, int r, int g, int b) {
	if (_quitRequested)
		return;
	debugC(9, kDebugVosk, "startCutsceneDialogue() pos %d,%d color %d,%d,%d", x, y, r, g, b);
	if (!checkDialogueStart("startCutsceneDialogue"))
		return;
	const DialogueText &line = _dialogueTextsTable[_dialoguePlaybackStart];
	int tx = x, ty = y;
	fixDialogueTextPosition(line.num, line.count, &tx, &ty);
	showDialogueLine(line, line.count, tx, ty, 11, false);
	setPaletteColor(_dialogueTextColors[0], r, g, b);
	setPaletteColor(_dialogueTextColors[1], 0, 0, 0);
	if (prepareDialoguePlayback(line) != 0)
		memcpy(_screenVGA + _dialogueDirtyRectOffset, _screenTextLayer, _dialogueDirtyRectSize);
	_gameState.dialogueRunning = true;
	_input.skipLine = 0;
}

// Starts the speech, picks how the line ends and returns the talk mode in force. Any earlier
// speech is stopped first, as one handle serves all lines.
int VoskEngine::prepareDialoguePlayback(const DialogueText &line) {
	stopDialogueSpeech();
	int mode = getTalkMode();
	if (mode != 2)
		playSound(line.speech, 0);
	// With no speech running, be it mode 2 or a sound that did not start, the line is timed as
	// text; otherwise it would have nothing to end it but a skip.
	if (!isDialogueSpeechPlaying())
		mode = 2;
	// A speed of 0 or above 5 falls back to 3, which keeps the index inside the delays used.
	int speed = _gameState.talkSpeed;
	if (speed == 0 || speed > 5)
		speed = 3;
	// The duration is counted in dialogue steps, one for every four timer waits. Two texts at a
	// delay of d last 4 * d steps. A duration of -1 means that the end of the speech ends the
	// line.
	_dialogueLineDuration = mode == 2 ? line.count * kTalkDelays[speed] * 2 : -1;
	_dialogueLineElapsed = 0;
	return mode;
}

bool VoskEngine::isDialogueSpeechPlaying() const {
	return _mixer->isSoundHandleActive(_speechHandle);
}

// The rectangle is only valid while a line is up, so it is restored before dialogueRunning is
// cleared. The lines still queued are dropped with it.
void VoskEngine::cancelDialogue() {
	if (_gameState.dialogueRunning)
		restoreDialogueRect();
	stopDialogueSpeech();
	_gameState.dialogueRunning = false;
	_dialoguePlaybackCount = 0;
	_input.skipLine = 0;
}

// --- The hero ---

void VoskEngine::voskSay(const Common::Array<DialogueText> &lines) {
	queueDialogueLines(lines);
	startVoskDialogue();
}

void VoskEngine::voskSay(int num, int count, int speech) {
	voskSay(Common::Array<DialogueText>(1, DialogueText(num, count, speech)));
}

void VoskEngine::voskSayAndWait(const Common::Array<DialogueText> &lines) {
	voskSay(lines);
	waitForEndOfVoskDialogue(true, true);
}

void VoskEngine::voskSayAndWait(int num, int count, int speech) {
	voskSay(num, count, speech);
	waitForEndOfVoskDialogue(true, true);
}

// For a text line the elapsed steps reach the duration by counting. For a spoken line they count
// up from 0 and cannot meet -1 until followSpeechAndSkip() sets them to it.
bool VoskEngine::dialogueLineOver() const {
	return _dialogueLineElapsed == _dialogueLineDuration;
}

// Turns the end of the speech, or a skip, into a line that dialogueLineOver() reports as finished.
// The room loop passes false, so there a click does not cut the line short.
void VoskEngine::followSpeechAndSkip(bool waitLoop) {
	if (_dialogueLineDuration < 0 && !isDialogueSpeechPlaying())
		_dialogueLineElapsed = -1;
	if (waitLoop && _input.skipLine && _gameState.dialogueRunning) {
		stopDialogueSpeech();
		// Works for both kinds of line: 40 becomes 40 of 40 and a spoken line -1 of -1.
		_dialogueLineElapsed = _dialogueLineDuration;
		_input.skipLine = 0;
	}
}

// One step of the hero's talk while the room goes on, called by the room loop every 32 game ticks.
// It does not block, and starts the next line without the pause that the wait loop makes after
// speech.
void VoskEngine::handleRoomDialogue() {
	if (!_gameState.dialogueRunning)
		return;
	followSpeechAndSkip(false);
	if (dialogueLineOver()) {
		animateVoskTalking(0);
		restoreDialogueRect();
		if (_dialoguePlaybackCount != 0) {
			_dialoguePlaybackStart++;
			startVoskDialogue();
		} else {
			stopDialogueSpeech();
			_gameState.dialogueRunning = false;
			showCursor();
		}
		return;
	}
	animateVoskTalking(getRandomNumber(5));
	_dialogueLineElapsed++;
}

void VoskEngine::waitForEndOfDialogue(bool cutscene, bool animateTalking, bool updateBackground, int x, int y, int r, int g,
                                      int b) {
	// The old value is put back at the end rather than true, so a wait begun while saving was
	// already off does not turn it on.
	const bool saveAllowed = _saveAllowed;
	_saveAllowed = false;
	while (true) {
		if (_quitRequested) {
			cancelDialogue();
			break;
		}
		followSpeechAndSkip(true);
		if (_gameState.dialogueRunning && compareGameTick(19, 32)) {
			// The pause after a spoken line. When the line ends the step is set to 0; the next two
			// dialogue steps count it to 2, and the third starts the next line and leaves it at 3.
			// This test must come before dialogueLineOver(), which is still true for the old line.
			if (_dialogueGapStep >= 0 && _dialogueGapStep <= 2) {
				if (_dialogueGapStep == 2)
					startNextDialogueLine(cutscene, x, y, r, g, b);
				_dialogueGapStep++;
			} else if (dialogueLineOver()) {
				// The callback is told what happens: 1 when a line ends, 2 for each step of a
				// line, and 3 from handleDialogue() once the choices are drawn.
				if (cutscene && _updateDialogue)
					(this->*_updateDialogue)(1);
				else if (!cutscene && animateTalking)
					animateVoskTalking(0);
				restoreDialogueRect();
				if (cutscene)
					debugC(9, kDebugVosk, "waitForEndOfCutsceneDialogue() restored text rect y %d size %d remaining %d",
					       _dialogueDirtyRectOffset, _dialogueDirtyRectSize, _dialoguePlaybackCount);
				if (_dialoguePlaybackCount <= 0) {
					stopDialogueSpeech();
					_gameState.dialogueRunning = false;
				} else {
					_dialoguePlaybackStart++;
					// A line timed as text is followed by the next one at once; after speech the
					// pause is made, unless the gap step is -1, which skips it once.
					if (_dialogueLineDuration >= 0) {
						startNextDialogueLine(cutscene, x, y, r, g, b);
					} else if (_dialogueGapStep == -1) {
						startNextDialogueLine(cutscene, x, y, r, g, b);
						_dialogueGapStep = 5;
					} else {
						_dialogueGapStep = 0;
					}
				}
			} else if (cutscene) {
				_dialogueLineElapsed++;
				if (_updateDialogue)
					(this->*_updateDialogue)(2);
			} else {
				if (animateTalking)
					animateVoskTalking(getRandomNumber(5));
				_dialogueLineElapsed++;
			}
		}
		// Runs on every pass, not just on dialogue steps, so that the room's animation keeps its
		// own pace during the talk.
		if ((cutscene || updateBackground) && _updateRoomBackground)
			(this->*_updateRoomBackground)();
		// In part 850 Escape leaves the wait with the line still running and the key still set,
		// for the caller to deal with.
		if (!cutscene && _input.escape && _currentPart == 850)
			break;
		// This wait takes in the events, among them the skip, and moves the game ticks on; without
		// it the step above would never come due.
		waitForTimer(-1, true, 0);
		if (!_gameState.dialogueRunning)
			break;
	}
	_saveAllowed = saveAllowed;
}

void VoskEngine::startNextDialogueLine(bool cutscene, int x, int y, int r, int g, int b) {
	if (cutscene)
		startCutsceneDialogue(x, y, r, g, b);
	else
		startVoskDialogue();
}

void VoskEngine::waitForEndOfVoskDialogue(bool animateTalking, bool updateBackground) {
	waitForEndOfDialogue(false, animateTalking, updateBackground, 0, 0, 0, 0, 0);
}

void VoskEngine::waitForEndOfCutsceneDialogue(int x, int y, int r, int g, int b) {
	waitForEndOfDialogue(true, false, false, x, y, r, g, b);
}

// --- Other speakers ---

void VoskEngine::cutsceneSayStart(int x, int y, int r, int g, int b, const Common::Array<DialogueText> &lines) {
	// Only the first line is started here; someone must still run the wait loop for it to end and
	// for the others to follow.
	queueDialogueLines(lines);
	startCutsceneDialogue(x, y, r, g, b);
}

void VoskEngine::cutsceneSayStart(int x, int y, int r, int g, int b, int num, int count, int speech) {
	cutsceneSayStart(x, y, r, g, b, Common::Array<DialogueText>(1, DialogueText(num, count, speech)));
}

void VoskEngine::cutsceneSay(int x, int y, int r, int g, int b, const Common::Array<DialogueText> &lines) {
	// The position and colour go to both calls: the first line uses those of the start, the later
	// ones those of the wait.
	cutsceneSayStart(x, y, r, g, b, lines);
	waitForEndOfCutsceneDialogue(x, y, r, g, b);
}

void VoskEngine::cutsceneSay(int x, int y, int r, int g, int b, int num, int count, int speech) {
	cutsceneSay(x, y, r, g, b, Common::Array<DialogueText>(1, DialogueText(num, count, speech)));
}

void VoskEngine::cutsceneSayStartWithCallback(int x, int y, int r, int g, int b, const Common::Array<DialogueText> &lines,
                                              DialogueCallback callback) {
	queueDialogueLines(lines);
	// Stays set after this call, so that a wait made by the caller finds it;
	// cutsceneSayWithCallback() clears it itself.
	_updateDialogue = callback;
	startCutsceneDialogue(x, y, r, g, b);
}

void VoskEngine::cutsceneSayStartWithCallback(int x, int y, int r, int g, int b, int num, int count, int speech,
                                              DialogueCallback callback) {
	cutsceneSayStartWithCallback(x, y, r, g, b, Common::Array<DialogueText>(1, DialogueText(num, count, speech)), callback);
}

void VoskEngine::cutsceneSayWithCallback(int x, int y, int r, int g, int b, const Common::Array<DialogueText> &lines,
                                         DialogueCallback callback) {
	cutsceneSayStartWithCallback(x, y, r, g, b, lines, callback);
	waitForEndOfCutsceneDialogue(x, y, r, g, b);
	// Cleared after the wait, or the next cutscene line or conversation would go on calling it.
	_updateDialogue = nullptr;
}

void VoskEngine::cutsceneSayWithCallback(int x, int y, int r, int g, int b, int num, int count, int speech,
                                         DialogueCallback callback) {
	cutsceneSayWithCallback(x, y, r, g, b, Common::Array<DialogueText>(1, DialogueText(num, count, speech)), callback);
}

// --- The hero's talk animation ---

void VoskEngine::animateVoskTalking(int frame) {
	// Draws one of six talk frames over the hero's head where he stands, scaled and hidden as the
	// hero is. Parts 85 and 79 have a head of their own, and parts 4 and 70 show no talk
	// animation.
	const int part = getPart();
	if (part == 4 || part == 70)
		return;
	if (part == 85) {
		part85AnimateVoskHead(frame);
		return;
	}
	if (part == 79) {
		part79AnimateVoskHead(frame);
		return;
	}
	if (_walkDataLastIndex == 0 || _walkDataLastIndex > kWalkDataCount || frame < 0 || frame > 5)
		return;
	const WalkData &r = _walkData[_walkDataLastIndex - 1];
	if (r.facing < 1 || r.facing > 4)
		return;
	const int scale = clampWalkScale(r.scale);
	const int w = walkWidth(scale);
	// The hero's top row: with y 120 and a height of 50 it is row 71. When his left edge lies off
	// the picture the row starts at column 0, and clipStartX, counted from 1, says which of his
	// columns comes first there.
	int rowStart = (r.y - r.scaledHeight + 1) * kScreenWidth;
	if (r.x - w / 2 > 0)
		rowStart += r.x - w / 2;
	for (int j = 0; j < MIN<int>(r.scaledHeight, scale); j++, rowStart += kScreenWidth) {
		// lookupScale() gives a position in a frame 30 pixels wide, from which row and column are
		// split. The head covers rows 0 to 10 and columns 8 to 21, so a later row ends the work.
		const int sourceRow = lookupScale(0, j, scale) / 30;
		if (sourceRow > 10)
			break;
		for (int i = 0; i < r.clipWidth && r.clipStartX - 1 + i < w; i++) {
			const int sourceColumn = lookupScale(r.clipStartX - 1 + i, j, scale) % 30;
			if (sourceColumn < 8 || sourceColumn > 21)
				continue;
			const int o = rowStart + i;
			if (o < 0 || o >= kRoomSize)
				continue;
			uint8 &screen = _screenVGA[o];
			// These are the text colours set in restart(): the head is drawn around the line on
			// screen and not over it.
			if (screen == 240 || screen == 241)
				continue;
			// A head is 11 rows of 14 bytes, 154 in all, and six of them make the 924 of one
			// facing. Facing 3, frame 2, row 5, column 10 is 1848 + 308 + 70 + 2, or 2228.
			const uint8 p = _voskHeadFrames[(r.facing - 1) * 924 + frame * 154 + sourceRow * 14 + sourceColumn - 8];
			// An empty pixel shows the room again, which also removes what the previous frame left
			// there.
			if (p == 0) {
				screen = _roomImage[o];
				continue;
			}
			// The area under the pixel decides by the hero's foot row: up to frontY the room
			// stands before him, and up to lightY his colours are darkened by the area's shade
			// while the light effect is on.
			const RoomAreaRecord &area = _roomObjectAreasTable[_roomMask[o]];
			if (r.y <= area.frontY)
				screen = _roomImage[o];
			else if (r.y <= area.lightY && _gameState.enableLight == 1)
				screen = p - area.shade;
			else
				screen = p;
		}
	}
}

// --- Conversations ---

namespace {

const int kChoiceAreaRow = 144;
// Rows from here on are scratch space for the conversation, as the queue can only name texts in
// _globalDialogueTexts. Each question or reply overwrites the one before.
const int kReplyTextStart = 250;

// A bounded copy of a text into a row of _globalDialogueTexts.
void copyDialogueText(char *row, const char *text) {
	// strncpy() writes no terminator when the text fills the row, hence the explicit one.
	strncpy(row, text, kGlobalDialogueTextWidth - 1);
	row[kGlobalDialogueTextWidth - 1] = 0;
}

} // End of anonymous namespace

// choice counts from 1 within the current group, so choice 3 lies two records past the group's
// start. The result changes with dialogueChoiceStart and dialogueChoiceCount.
int VoskEngine::dialogueChoiceOffset(int choice) const {
	return (choice - 1) * kDialogueChoiceSize + dialogueGroupOffset(_gameState.dialogueChoiceStart,
	                                                                _gameState.dialogueChoiceCount,
	                                                                _roomDataOffsets[kDlgDialogueStride]);
}

// Returns null for a record that would not lie wholly inside the conversation data; callers treat
// that as no choice.
const uint8 *VoskEngine::dialogueChoiceRecord(int choice) const {
	const int o = dialogueChoiceOffset(choice);
	if (o < 0 || o + kDialogueChoiceSize > kDialogueDataSize)
		return nullptr;
	return _gameState.dialogueData + o;
}

uint8 *VoskEngine::dialogueChoiceRecord(int choice) {
	return const_cast<uint8 *>(static_cast<const VoskEngine *>(this)->dialogueChoiceRecord(choice));
}

// n is the row on screen, which _dialogueInfo turns into a choice number. Byte 3 of its record is
// the question, counted from 1; a number out of range gives just the prefix and a space.
Common::String VoskEngine::dialogueChoiceText(int n, const char *prefix) const {
	const uint8 *record = n >= 1 && n <= 5 ? dialogueChoiceRecord(_dialogueInfo[n]) : nullptr;
	const int q = record ? record[3] : 0;
	if (q < 1 || q > MAX_DIALOGUE_QUESTIONS)
		return Common::String::format("%s ", prefix);
	return Common::String::format("%s%s %s", prefix, _dialogueQuestions[q - 1][0], _dialogueQuestions[q - 1][1]);
}

void VoskEngine::drawFloppyDialogueChoice(int n, int color) {
	_sentenceFont->drawString(_screenVGA, dialogueChoiceText(n, "").c_str(), 0, 135 + 10 * n, color, -1, -1);
}

// Lists the choices whose state byte is 1, without gaps. _dialogueInfo[0] is their number and the
// entries after it tell which choice each row shows: with choices 1 and 3 open it holds 2, 1, 3.
void VoskEngine::drawDialogueChoices() {
	if (_gameState.dialogueRunning)
		warning("drawDialogueChoices() entered while dialogue text is still active");
	fillScreenRows(kChoiceAreaRow, kScreenHeight - kChoiceAreaRow, 0);
	setPaletteColor(_gameVersion == 3 ? 248 : 240, 0, 0, 0);
	memset(_dialogueInfo, 0, sizeof(_dialogueInfo));
	for (int c = 1; c <= 5; c++) {
		const uint8 *record = dialogueChoiceRecord(c);
		const int state = record ? record[0] : 0;
		if (state == 1) {
			const int n = ++_dialogueInfo[0];
			_dialogueInfo[n] = c;
			if (_gameVersion == 3)
				drawFloppyDialogueChoice(n, 248);
			else
				_dialogueFont->drawString(_screenVGA, dialogueChoiceText(n, "@").c_str(), 0, 135 + 11 * n, 240, 0, 0);
		}
		debugC(9, kDebugVosk, "drawDialogueChoices() i %d state %d num %d", c, state, record ? record[3] : 0);
	}
	const uint8 *pal = _paletteBuffer;
	if (_gameVersion == 3) {
		setPaletteColor(248, pal[248 * 3], pal[248 * 3 + 1], pal[248 * 3 + 2]);
	} else {
		// Spoken lines use entries 240 and 241 for their own colours, so both are set again for
		// the list: 240 for a plain row, 241 for the highlighted one.
		setPaletteColor(240, pal[253 * 3], pal[253 * 3 + 1], pal[253 * 3 + 2]);
		setPaletteColor(241, pal[251 * 3], pal[251 * 3 + 1], pal[251 * 3 + 2]);
	}
}

void VoskEngine::recolorDialogueChoice(int n, bool highlighted) {
	if (n < 1 || n > 5)
		return;
	if (_gameVersion == 3) {
		if (n <= _dialogueInfo[0])
			drawFloppyDialogueChoice(n, highlighted ? 247 : 248);
		return;
	}
	uint8 *p = _screenVGA + (135 + 11 * n) * kScreenWidth;
	const uint8 from = highlighted ? 240 : 241, to = highlighted ? 241 : 240;
	for (int i = 0; i < 11 * kScreenWidth; i++)
		if (p[i] == from)
			p[i] = to;
}

// Waits for a click on a choice and returns its row on screen, not its choice number, or -1 when
// the game was loaded, quit or left from the options.
int VoskEngine::selectDialogue() {
	showCursor();
	debugC(9, kDebugVosk, "selectDialogue() begin cursor %d,%d choices %d running %d", _input.mouseX, _input.mouseY,
	       _dialogueInfo[0], _gameState.dialogueRunning);
	int hovered = 0;
	bool picked = false;
	_choosingInConversation = true;
	while (!picked && !_quitRequested && !_gameLoaded) {
		if (_input.options) {
			_input.options = 0;
			handleOptionsMenu();
			if (_gameLoaded || _quitRequested || _currentPart == 255) {
				_choosingInConversation = false;
				return -1;
			}
			drawDialogueChoices();
			// The list was just drawn without a highlight, so the row under the pointer must count
			// as new and be coloured again.
			hovered = 0;
		}
		const int y = _input.mouseY;
		int row;
		if (_gameVersion == 3)
			row = y >= 145 && y <= 194 ? (y - 135) / 10 : 0;
		else
			row = MAX(0, (y - 134) / 11);
		if (row != hovered) {
			if (hovered != 0)
				recolorDialogueChoice(hovered, false);
			hovered = row;
			if (hovered != 0)
				recolorDialogueChoice(hovered, true);
		}
		if (_input.leftClick) {
			debugC(9, kDebugVosk, "selectDialogue() click cursor %d,%d hovered %d choices %d running %d skip %d",
			       _input.mouseX, y, hovered, _dialogueInfo[0], _gameState.dialogueRunning, _input.skipLine);
			// A click beside the list or on an empty row is used up but picks nothing.
			picked = hovered >= 1 && hovered <= _dialogueInfo[0];
			_input.leftClick = 0;
		}
		waitForTimer(-1, true, 0);
	}
	_choosingInConversation = false;
	hideCursor();
	debugC(9, kDebugVosk, "selectDialogue() end hovered %d quit %d", hovered, _quitRequested);
	return _gameLoaded || _quitRequested ? -1 : hovered;
}

void VoskEngine::dialogueAskQuestion() {
	fillScreenRows(kChoiceAreaRow, kScreenHeight - kChoiceAreaRow, 0);
	const uint8 *record = _dialogueSelected >= 1 && _dialogueSelected <= 5 ?
		dialogueChoiceRecord(_dialogueInfo[_dialogueSelected]) : nullptr;
	int q = record ? record[3] : 0;
	// In part 17 the hero asks question 5 whatever was picked.
	if (getPart() == 17)
		q = 5;
	debugC(9, kDebugVosk, "dialogueAskQuestion() num %d offset %d", q - 1,
	       record ? (int)(record - _gameState.dialogueData) : -1);
	if (q < 1 || q > MAX_DIALOGUE_QUESTIONS) {
		warning("dialogueAskQuestion() question %d does not exist", q);
		return;
	}
	copyDialogueText(_globalDialogueTexts[kReplyTextStart], _dialogueQuestions[q - 1][0]);
	copyDialogueText(_globalDialogueTexts[kReplyTextStart + 1], _dialogueQuestions[q - 1][1]);
	// A question has two halves; an empty second one makes the line a single text.
	ADD_DIALOGUE_TEXT(kReplyTextStart, _globalDialogueTexts[kReplyTextStart + 1][0] ? 2 : 1,
	                  _dialogueQuestionSpeech[q - 1]);
	SET_DIALOGUE_TEXT(1, 1);
	startVoskDialogue();
	waitForEndOfVoskDialogue(true, true);
}

// A reply of 0 means the one named in byte 4 of the chosen record, and 0 there means that nobody
// answers. Any other number plays that reply list directly.
void VoskEngine::dialogueReplyToQuestion(int x, int y, int r, int g, int b, int reply) {
	if (reply == 0) {
		const uint8 *record = _dialogueSelected >= 1 && _dialogueSelected <= 5 ?
			dialogueChoiceRecord(_dialogueInfo[_dialogueSelected]) : nullptr;
		reply = record ? record[4] : 0;
		debugC(9, kDebugVosk, "dialogueReplyToQuestion() dialogue choice %d reply %d", _dialogueSelected, reply);
		if (reply == 0)
			return;
	}
	const int tableStart = _roomDataOffsets[kDlgRepliesTableOffset] != 0 ? _roomDataOffsets[kDlgRepliesTableOffset] :
		_roomDataOffsets[kDlgDialogueStride] + kDialogueChoiceGroupSize;
	// p counts from 1, so data[p - 1] is the number of lines and data[p] begins the first pair.
	// With the table at 600 and reply 10, the count is in byte 609 and the first pair, first text
	// and number of texts, in 610 and 611.
	int p = tableStart + reply;
	if (p < 1 || p > kDialogueDataSize) {
		warning("dialogueReplyToQuestion() reply list %d lies outside the conversation state", reply);
		return;
	}
	const uint8 *data = _gameState.dialogueData;
	const int n = data[p - 1];
	int text = kReplyTextStart;
	int lines = 0;
	for (; lines < n; lines++, p += 2) {
		// Each line must fit the line queue, the reply texts, the text rows and the text layer.
		const int t = p + 1 < kDialogueDataSize ? data[p] - 1 : -1;
		const int k = p + 1 < kDialogueDataSize ? data[p + 1] : 0;
		// The list is cut at the first line that does not fit, and the lines before it are still
		// spoken. The last test allows six texts, 66 rows.
		if (lines >= MAX_DIALOGUE_TEXTS || t < 0 || t + k > MAX_DIALOGUE_REPLIES || text + k > kGlobalDialogueTextCount ||
		    k * kCutsceneTextRows >= kTextLayerRows) {
			warning("dialogueReplyToQuestion() reply list %d is cut after %d of its %d lines", reply, lines, n);
			break;
		}
		debugC(9, kDebugVosk, "dialogueReplyToQuestion() reply %d %d offset %d", t, k, p);
		ADD_DIALOGUE_TEXT(text, k, _dialogueReplySpeech[t]);
		for (int i = 0; i < k; i++)
			copyDialogueText(_globalDialogueTexts[text + i], _dialogueReplies[t + i]);
		text += k;
	}
	SET_DIALOGUE_TEXT(1, lines);
	startCutsceneDialogue(x, y, r, g, b);
	waitForEndOfCutsceneDialogue(x, y, r, g, b);
}

void VoskEngine::handleDialogue(int x, int y, int r, int g, int b, bool redrawPanels, uint8 id) {
	const bool resumed = _dialogueResumed != 0;
	_dialogueResumed = 0;
	_gameState.activeDialogue = id;
	// A conversation resumed from a save keeps the group it was in; a new one starts at group 1,
	// choice 1.
	if (!resumed) {
		_gameState.dialogueChoiceStart = 1;
		_gameState.dialogueChoiceCount = 1;
	}
	_dialogueEnded = false;
	if (getPart() == 12 && _objectsState[44] == 0 && !resumed) {
		_gameState.dialogueData[6] = 1;
		dialogueReplyToQuestion(x, y, r, g, b, 40);
	}
	do {
		if (getPart() == 15 && _objectsState[48] == 0)
			_gameState.dialogueData[6] = 0;
		drawDialogueChoices();
		if (_updateDialogue)
			(this->*_updateDialogue)(3);
		_dialogueSelected = selectDialogue();
		// Leaves without the clean-up below: after a load, clearing activeDialogue would keep
		// restoreRoomAfterLoad() from resuming the saved conversation.
		if (_dialogueSelected == -1)
			return;
		dialogueAskQuestion();
		dialogueReplyToQuestion(x, y, r, g, b, 0);

		// Fetched before the switch below moves to another group, since the lookup depends on the
		// group; the pointer itself stays on the chosen record.
		uint8 *record = dialogueChoiceRecord(_dialogueInfo[_dialogueSelected]);
		if (!record) {
			// Only a talk callback that moved the level meanwhile leaves no record here.
			_dialogueEnded = true;
			break;
		}
		const int code = record[5];
		if (getPart() == 9) {
			if (code == 4)
				_gameState.dialogueData[120] = 0;
			if (code == 98 || code == 101) {
				part9SecretarySearchesFile();
				dialogueReplyToQuestion(x, y, r, g, b, code);
			}
		}
		// Codes 1 to 99 mark a choice that can be made once: its state is cleared, so it is not
		// listed again.
		if (code >= 1 && code <= 99) {
			record[0] = 0;
			const bool onlyChoice = _dialogueInfo[0] == 1;
			// The group has just lost its last listed choice, so in these parts the action is
			// changed to lead back, by two levels or by one, to a group that may still have some.
			if (getPart() == 21 && onlyChoice && (code == 60 || code == 70 || code == 80))
				record[2] = 4;
			if (getPart() == 33 && onlyChoice && code >= 21 && code <= 23)
				record[2] = 2;
		}
		const int action = record[2];
		debugC(9, kDebugVosk, "handleDialogue() action %d offset %d", action, (int)(record - _gameState.dialogueData));
		// Action 0 ends the talk, 1 goes one level on, 2 one back and 4 two back, from level 3 to
		// level 1; byte 1 of the record picks the group on the new level. Any other action lists
		// the same group again.
		switch (action) {
		case 0:
			_dialogueEnded = true;
			break;
		case 1:
			_gameState.dialogueChoiceCount = record[1];
			_gameState.dialogueChoiceStart++;
			break;
		case 2:
			_gameState.dialogueChoiceCount = record[1];
			_gameState.dialogueChoiceStart--;
			break;
		case 4:
			_gameState.dialogueChoiceCount = record[1];
			_gameState.dialogueChoiceStart -= 2;
			break;
		default:
			break;
		}
		debugC(9, kDebugVosk, "handleDialogue() end %d start %d count %d", _dialogueEnded, _gameState.dialogueChoiceStart,
		       _gameState.dialogueChoiceCount);
	} while (!_dialogueEnded);

	fillScreenRows(kChoiceAreaRow, kScreenHeight - kChoiceAreaRow, 0);
	if (redrawPanels) {
		drawVerbsPanel();
		drawInventory(inventoryFirstVisible(), 0);
	}
	_pendingAction.verb = 1;
	_gameState.activeDialogue = 0;
}

} // End of namespace Vosk
