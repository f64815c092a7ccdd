// Dialogue lines: the queue of lines, their text over the picture with its save-under, their
// timing by speech or talk speed, the hero's talk animation and the loops that follow them.

#include "vosk/vosk.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

namespace {

const int kTextLayerHalf = 320 * 72;
const uint8 kDialogueColor[3] = { 63, 63, 63 };

} // End of anonymous namespace

// --- The queue ---

void VoskEngine::ADD_DIALOGUE_TEXT(int num, int count, int speech) {
	if (_dialogueTextsBuildCount >= MAX_DIALOGUE_TEXTS)
		error("ADD_DIALOGUE_TEXT() more than %d lines queued", MAX_DIALOGUE_TEXTS);
	_dialogueTextsTable[_dialogueTextsBuildCount++] = DialogueText(num, count, speech);
}

void VoskEngine::SET_DIALOGUE_TEXT(int start, int count) {
	_dialogueTextsBuildCount = 0;
	_dialoguePlaybackStart = start - 1;
	_dialoguePlaybackCount = count;
	_dialogueGapStep = 3;
}

void VoskEngine::queueDialogueLines(const Common::Array<DialogueText> &lines) {
	for (const DialogueText &line : lines)
		ADD_DIALOGUE_TEXT(line.num, line.count, line.speech);
	SET_DIALOGUE_TEXT(1, lines.size());
}

// --- Placing and showing a line ---

void VoskEngine::fixDialogueTextPosition(int num, int count, int *x, int *y) const {
	int w = 0;
	for (int i = 0; i < count; i++)
		w = MAX(w, _dialogueFont->getStringWidth(_globalDialogueTexts[num + i]));
	const int right = *x + w / 2 - 1;
	const int left = right > 318 ? 317 - w : right - w;
	*x = left <= 0 ? w / 2 + 1 : left + w / 2;
	*y -= 10 * count;
	if (*y <= 0)
		*y = 1;
}

void VoskEngine::fixVoskDialogueTextPosition(int num, int count, int *x, int *y) const {
	const WalkData &r = _walkData[CLIP<int>(_walkDataLastIndex - 1, 0, kWalkDataCount - 1)];
	*x = r.x;
	*y = r.y - r.scaledHeight - 3;
	fixDialogueTextPosition(num, count, x, y);
}

bool VoskEngine::checkDialogueStart(const char *who) {
	if (_dialoguePlaybackCount < 1 || _dialoguePlaybackStart < 0 || _dialoguePlaybackStart >= MAX_DIALOGUE_TEXTS) {
		warning("%s() invalid playback range start %d count %d", who, _dialoguePlaybackStart, _dialoguePlaybackCount);
		stopDialogueSpeech();
		_gameState.dialogueRunning = false;
		return false;
	}
	_dialoguePlaybackCount--;
	const DialogueText &line = _dialogueTextsTable[_dialoguePlaybackStart];
	if (line.count < 1 || line.num < 0 || line.num + line.count > kGlobalDialogueTextCount) {
		warning("%s() invalid text record num %d count %d", who, line.num, line.count);
		stopDialogueSpeech();
		_gameState.dialogueRunning = false;
		return false;
	}
	return true;
}

void VoskEngine::showDialogueLine(const DialogueText &line, int count, int x, int y, int rowHeight, bool cleanFromRoom) {
	_dialogueDirtyRectOffset = y * kScreenWidth;
	_dialogueDirtyRectSize = (rowHeight == 10 ? count * 10 + 1 : count * 11) * kScreenWidth;
	if (_dialogueDirtyRectSize >= kTextLayerHalf || _dialogueDirtyRectOffset + _dialogueDirtyRectSize > kScreenWidth * 205)
		error("Dialogue text of %d lines does not fit the text layer", count);
	memcpy(_screenTextLayer, _screenVGA + _dialogueDirtyRectOffset, _dialogueDirtyRectSize);
	const uint8 *clean = cleanFromRoom ? _roomImage : _screenVGA;
	if (cleanFromRoom && _dialogueDirtyRectOffset + _dialogueDirtyRectSize > kRoomSize)
		clean = _screenVGA;
	memcpy(_screenTextLayer + kTextLayerHalf, clean + _dialogueDirtyRectOffset, _dialogueDirtyRectSize);
	for (int i = 0; i < count; i++) {
		const char *text = _globalDialogueTexts[line.num + i];
		const int tx = MAX(0, x - _dialogueFont->getStringWidth(text) / 2);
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
	DialogueText line = _dialogueTextsTable[_dialoguePlaybackStart];
	for (int i = 0; i < _dialogueTextsTable[_dialoguePlaybackStart].count; i++) {
		if (_globalDialogueTexts[line.num + i][0] == 0)
			line.count--;
	}
	int x, y;
	fixVoskDialogueTextPosition(line.num, line.count, &x, &y);
	bool fromRoom = _currentPart == 690;
	if (fromRoom && _pendingAction.verb == 4 && (_pendingAction.firstObject == 15 || _pendingAction.firstObject == 19))
		fromRoom = false;
	showDialogueLine(line, MAX(line.count, 0), x, y, 10, fromRoom);
	setPaletteColor(_dialogueTextColors[0], kDialogueColor[0], kDialogueColor[1], kDialogueColor[2]);
	setPaletteColor(_dialogueTextColors[1], 0, 0, 0);
	if (prepareDialoguePlayback(line) != 0)
		memcpy(_screenVGA + _dialogueDirtyRectOffset, _screenTextLayer, _dialogueDirtyRectSize);
	_gameState.dialogueRunning = true;
	_input.skipLine = 0;
}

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

int VoskEngine::prepareDialoguePlayback(const DialogueText &line) {
	stopDialogueSpeech();
	int mode = getTalkMode();
	if (mode != 2)
		playSound(line.speech, 0);
	if (!isDialogueSpeechPlaying())
		mode = 2;
	int speed = _gameState.talkSpeed;
	if (speed == 0 || speed > 5)
		speed = 3;
	_dialogueLineDuration = mode == 2 ? line.count * kTalkDelays[speed] * 2 : -1;
	_dialogueLineElapsed = 0;
	return mode;
}

bool VoskEngine::isDialogueSpeechPlaying() const {
	return _mixer->isSoundHandleActive(_speechHandle);
}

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

bool VoskEngine::dialogueLineOver() const {
	return _dialogueLineElapsed == _dialogueLineDuration;
}

void VoskEngine::followSpeechAndSkip(bool waitLoop) {
	if (_dialogueLineDuration < 0 && !isDialogueSpeechPlaying())
		_dialogueLineElapsed = -1;
	if (waitLoop && _input.skipLine && _gameState.dialogueRunning) {
		stopDialogueSpeech();
		_dialogueLineElapsed = _dialogueLineDuration;
		_input.skipLine = 0;
	}
}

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
	const bool saveAllowed = _saveAllowed;
	_saveAllowed = false;
	while (true) {
		if (_quitRequested) {
			cancelDialogue();
			break;
		}
		followSpeechAndSkip(true);
		if (_gameState.dialogueRunning && compareGameTick(19, 32)) {
			if (_dialogueGapStep >= 0 && _dialogueGapStep <= 2) {
				if (_dialogueGapStep == 2)
					startNextDialogueLine(cutscene, x, y, r, g, b);
				_dialogueGapStep++;
			} else if (dialogueLineOver()) {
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
		if ((cutscene || updateBackground) && _updateRoomBackground)
			(this->*_updateRoomBackground)();
		if (!cutscene && _input.escape && _currentPart == 850)
			break;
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
	queueDialogueLines(lines);
	startCutsceneDialogue(x, y, r, g, b);
}

void VoskEngine::cutsceneSayStart(int x, int y, int r, int g, int b, int num, int count, int speech) {
	cutsceneSayStart(x, y, r, g, b, Common::Array<DialogueText>(1, DialogueText(num, count, speech)));
}

void VoskEngine::cutsceneSay(int x, int y, int r, int g, int b, const Common::Array<DialogueText> &lines) {
	cutsceneSayStart(x, y, r, g, b, lines);
	waitForEndOfCutsceneDialogue(x, y, r, g, b);
}

void VoskEngine::cutsceneSay(int x, int y, int r, int g, int b, int num, int count, int speech) {
	cutsceneSay(x, y, r, g, b, Common::Array<DialogueText>(1, DialogueText(num, count, speech)));
}

void VoskEngine::cutsceneSayStartWithCallback(int x, int y, int r, int g, int b, const Common::Array<DialogueText> &lines,
                                              DialogueCallback callback) {
	queueDialogueLines(lines);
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
	_updateDialogue = nullptr;
}

void VoskEngine::cutsceneSayWithCallback(int x, int y, int r, int g, int b, int num, int count, int speech,
                                         DialogueCallback callback) {
	cutsceneSayWithCallback(x, y, r, g, b, Common::Array<DialogueText>(1, DialogueText(num, count, speech)), callback);
}

// --- The hero's talk animation ---

void VoskEngine::animateVoskTalking(int frame) {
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
	int rowStart = (r.y - r.scaledHeight + 1) * kScreenWidth;
	if (r.x - w / 2 > 0)
		rowStart += r.x - w / 2;
	for (int j = 0; j < MIN<int>(r.scaledHeight, scale); j++, rowStart += kScreenWidth) {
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
			if (screen == 240 || screen == 241)
				continue;
			const uint8 p = _voskHeadFrames[(r.facing - 1) * 924 + frame * 154 + sourceRow * 14 + sourceColumn - 8];
			if (p == 0) {
				screen = _roomImage[o];
				continue;
			}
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

} // End of namespace Vosk
