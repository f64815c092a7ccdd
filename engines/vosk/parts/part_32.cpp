// Game part 32: the astronomy laboratory and its telescope. The control panel takes a
// declination (up to 90) and an ascension (up to 360) on a keypad, draws the two lines on its
// chart and shows what the telescope sees there: the tower where two people talk, the girl, or
// nothing. The room is kept in the animation buffer meanwhile, which the part uses for nothing
// else.

#include "vosk/parts/room_data.h"


#include <string.h>

namespace Vosk {

// Runs the laboratory room and, when its controls are used, a separate keypad loop that ends in a
// short scene. part32Controls and part32RunField collect digits until _telescopeDone is set;
// part32EnterCoordinates turns the digits into two numbers, moves the chart lines and stores the
// outcome in _telescopeScene. part32UseControls reads that outcome to play the scene and to pick
// the hero's remark. The keypad and the scenes load their pictures over the room's own layers, so
// the room is saved before them and loaded again afterwards.
const int32 PART_32_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 4, 15, 19, 209, 3155, 103, 179, 82, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// The keys of the control panel (its mask values).
enum {
	// Digits 1 to 9 have their own value as key and zero is 10, because 0 stands for a spot
	// without a key. The digit is therefore key % 10.
	kKeyZero = 10,
	kKeyErase = 11,
	kKeyDeclination = 12,
	kKeyAscension = 13,
	kKeyEnter = 14,
	kKeyLeave = 15
};
// The panel's colours: the two fields' markers and the chart's line colour.
const int kDeclinationMarker = 12, kAscensionMarker = 13, kLineColor = 14;
// An empty place needs a value of its own, since 0 is a digit that can be typed.
const int kEmptyDigit = 255;
// Where the digits are shown, and the chart.
const int kDeclinationDigits = 48 * kScreenWidth + 115, kAscensionDigits = 68 * kScreenWidth + 162;
// The chart's 32 row steps from 117 up to 85 stand for declinations 0 to 90.
const int kChartLeft = 34, kChartTop = 85, kChartBottom = 117;
// The outcomes.
enum { kSceneNone = 0, kSceneTower = 1, kSceneNothing = 2, kSceneGirl = 3 };
// The tower scene's frame table in the room layer.
const int kTowerFrameTable = 34078;
const uint8 kGirlFrames[] = { 1, 2, 3, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5 };

} // End of anonymous namespace

void VoskEngine::part32() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 1;
	loadActionData(1145);
	loadRoomData(1148, 1147, 1150, 1149, 1146);
	setVerbPanelColors();
	memcpy(_roomDataOffsets, PART_32_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomClickFix(143, 10, 120, true, 143);
	partMainSetExecuteAction(1, &VoskEngine::part32ExecuteAction);
	copyLayerToScreen(_roomImageSurface);
	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		fadeIn(768);
		part32WalkIn();
	}
	enterPartLoop();
	runPartLoopWhile(320, 320);
	// 624 bytes are 208 colours of three bytes, entries 0 to 207; the colours above them in the
	// buffer stay as they are.
	memcpy(_paletteBuffer, _currentPalette, 624);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part32ExecuteAction(int action) {
	switch (action) {
	case 101:
		_currentPart = 311;
		break;
	case 102:
		voskSay(201, 1, 828);
		break;
	case 103:
		part32UseControls();
		break;
	case 104:
		voskSay(202, 2, 829);
		break;
	case 105:
		voskSay(204, 2, 830);
		break;
	case 106:
		part32WalkToControls();
		break;
	default:
		partUnhandledAction("part32ExecuteAction", action, false);
		break;
	}
}

void VoskEngine::part32WalkIn() {
	WalkData &r = _walkData[0];
	r.setPos(0, 143, 4, 0);
	r.clipStartX = 11;
	r.clipWidth = 10;
	r.scaledHeight = 33;
	r.movedRight = 1;
	r.dxPos = 0;
	r.movedDown = 1;
	r.dyPos = 0;
	r.scale = 33;
	_walkDataLastIndex = 0;
	walkVoskAlong(0, 143, 40, 143, true);
}

// Cuts a running walk short, walks the hero to (117, 122) unless he stands there already, and then
// opens the panel.
void VoskEngine::part32WalkToControls() {
	if (_gameState.heroWalking && _walkDataCurrentIndex < kWalkDataCount - 1) {
		// Stop where he is.
		_walkDataLastIndex = _walkDataCurrentIndex + 1;
		WalkData &here = _walkData[_walkDataCurrentIndex];
		// The entry he has reached becomes the last one of the path, with the standing frame 0, so
		// the rest of the old path is dropped.
		here.frame = 0;
		moveVosk(here.facing, 0);
		_gameState.heroWalking = false;
	}
	// _walkDataLastIndex is one past the entry he stands on. The clip keeps an index of 0 from
	// reading entry -1.
	const WalkData &stands = _walkData[CLIP<int>(_walkDataLastIndex - 1, 0, kWalkDataCount - 1)];
	if (stands.x != 117 || stands.y != 122) {
		// The position is copied first because stands refers into _walkData, which a new walk may
		// fill again.
		const int x = stands.x, y = stands.y;
		retreatWalkDataLastIndex();
		walkVoskAlong(x, y, 117, 122, true);
	}
	part32UseControls();
}

// Runs the whole visit to the telescope: save the room, keypad, scene, restore the room, remark.
// The remark comes last because it needs the room's own texts back.
void VoskEngine::part32UseControls() {
	fadeOut(624);
	// The room waits in the animation buffer: the screen, then its palette.
	memcpy(_animData, _screenVGA, kScreenWidth * kScreenHeight);
	// The palette buffer has to be saved here, before part32Controls loads the panel's colours
	// into it.
	memcpy(_animData + kScreenWidth * kScreenHeight, _paletteBuffer, 768);
	part32Controls();
	if (_telescopeScene >= kSceneTower && _telescopeScene <= kSceneGirl)
		part32Scene();
	// The panel and the scenes have overwritten the room picture, the mask and, for the tower, the
	// texts; the saved screen and palette are then put over the reloaded room.
	loadRoomData(1148, 1147, 1150, 1149, 1146);
	memcpy(_screenVGA, _animData, kScreenWidth * kScreenHeight);
	memcpy(_paletteBuffer, _animData + kScreenWidth * kScreenHeight, 768);
	fadeIn(768);
	// This is the condition under which part32Scene plays the conversation. The flag is set only
	// now, after the scene, since setting it earlier would select the empty tower instead.
	if (_telescopeScene == kSceneTower && _objectsState[78] == 0 && _objectsState[4] == 2) {
		voskSay(206, 3, 831);
		_objectsState[78] = 1;
	}
	if (_telescopeScene == kSceneGirl) {
		if (_objectsState[79]) {
			voskSay(211, 1, 834);
		} else {
			voskSay({ DialogueText(209, 1, 832), DialogueText(210, 1, 833) });
			_objectsState[79] = 1;
		}
	}
	if (!_quitRequested)
		_currentPart = 320;
}

// Shows the panel and waits for a field to be chosen. Once one is, part32RunField keeps control
// until the panel closes, so this loop mostly serves the time before the first choice.
void VoskEngine::part32Controls() {
	loadData(1152, _paletteBuffer, 768);
	loadData(1151, _roomImage, kRoomSize);
	const Common::Array<uint8> mask = loadResource(1153);
	decodeRoomMask(mask.data(), mask.size());
	loadData(1154, _telescopeDigitGlyphs, sizeof(_telescopeDigitGlyphs));
	copyLayerToScreen(_roomImageSurface);
	fillScreenRows(144, 56, 0);
	fadeIn(624);
	showCursor();
	// Each opening starts with blank fields and no outcome. Leaving without Enter keeps
	// kSceneNone, for which part32UseControls plays no scene.
	memset(_telescopeDeclination, kEmptyDigit, sizeof(_telescopeDeclination));
	memset(_telescopeAscension, kEmptyDigit, sizeof(_telescopeAscension));
	_telescopeDeclinationPos = 0;
	_telescopeAscensionPos = 0;
	_telescopeDone = false;
	_telescopeScene = kSceneNone;
	_telescopeField = 0;
	while (!_telescopeDone) {
		if (_input.leftClick && _input.mouseY < kRoomHeight) {
			_input.leftClick = 0;
			switch (part32ControlKeyAtCursor()) {
			case kKeyDeclination:
				part32SelectDeclination();
				break;
			case kKeyAscension:
				part32SelectAscension();
				break;
			case kKeyEnter:
				part32EnterCoordinates();
				break;
			case kKeyLeave:
				part32ExitControls();
				break;
			default:
				// Digits go only into a selected field.
				break;
			}
		}
		if (_input.escape)
			part32ExitControls();
		part32CopyControlColor(kDeclinationMarker, kLineColor);
		part32CopyControlColor(kAscensionMarker, kLineColor);
		setPaletteRange(kDeclinationMarker, kAscensionMarker);
		waitForTimer(-1);
	}
	hideCursor();
	fadeOut(624);
}

// Looks up the mask value under the cursor. A position outside the room area gives 0, which the
// key handlers treat as no key, and keeps the index inside the mask.
int VoskEngine::part32ControlKeyAtCursor() const {
	if (_input.mouseX < 0 || _input.mouseX >= kScreenWidth || _input.mouseY < 0 || _input.mouseY >= kRoomHeight)
		return 0;
	return _roomMask[_input.mouseY * kScreenWidth + _input.mouseX];
}

// Changes just the palette in memory; setPaletteRange has to follow for the entries that should
// change on the display.
void VoskEngine::part32CopyControlColor(int to, int from) {
	memcpy(_currentPalette + 3 * to, _currentPalette + 3 * from, 3);
}

void VoskEngine::part32PlayClickSound() {
	// The random number runs from 0 to 1, so the click is sound 66 or 67.
	playRoomSound(66 + getRandomNumber(1), 31);
}

void VoskEngine::part32SelectDeclination() {
	playRoomSound(31, 0);
	part32CopyControlColor(kDeclinationMarker, kLineColor);
	part32CopyControlColor(kAscensionMarker, kLineColor);
	setPaletteRange(kAscensionMarker, kAscensionMarker);
	// State 2 makes the next blink step copy colour 0 into the marker, so the chosen field reacts
	// by going dark first.
	_telescopeBlinkState = 2;
	part32RunField(1);
}

void VoskEngine::part32SelectAscension() {
	part32CopyControlColor(kDeclinationMarker, kLineColor);
	setPaletteRange(kDeclinationMarker, kDeclinationMarker);
	_telescopeBlinkState = 2;
	part32RunField(2);
}

// Serves the key loop of field 1 (declination) or 2 (ascension); a non-zero _telescopeField means
// that the loop is already running.
void VoskEngine::part32RunField(int field) {
	// Selecting the other field from within one switches the field the loop below serves: the
	// same as running the other field's loop inside this one until the panel closes, without
	// the calls piling up.
	const bool running = _telescopeField != 0;
	_telescopeField = field;
	if (running)
		return;
	while (!_telescopeDone) {
		bool idle = true;
		if (_input.leftClick) {
			_input.leftClick = 0;
			idle = _telescopeField == 1 ? part32DeclinationKey(part32ControlKeyAtCursor())
			                            : part32AscensionKey(part32ControlKeyAtCursor());
		}
		// A refused digit skips the idle step of this pass.
		if (idle && !_telescopeDone)
			part32ControlsIdle(_telescopeField == 1 ? kDeclinationMarker : kAscensionMarker);
	}
	// Must return to 0, or the next selection would take the loop for running and return at once.
	_telescopeField = 0;
}

// Handles one key for the declination and returns false only for a refused digit. The position
// stops at 1, so a third digit replaces the second: 7, 4, 5 gives 75.
bool VoskEngine::part32DeclinationKey(int key) {
	if (key != kKeyAscension)
		part32PlayClickSound();
	int &pos = _telescopeDeclinationPos;
	if (key >= 1 && key <= kKeyZero) {
		// The declination goes up to 90.
		if (pos == 1 && _telescopeDeclination[0] == 9 && key <= 9)
			return false;
		part32DrawDigit(kDeclinationDigits, pos, key);
		// Key 10 is stored as 0, while part32DrawDigit gets the key itself because the glyphs are
		// ordered by key.
		_telescopeDeclination[pos] = key % 10;
		if (pos == 0)
			pos = 1;
	} else if (key == kKeyErase) {
		// With 7 and 4 typed, the first erase clears the 4 and stays at position 1; the second
		// finds that place empty, steps back and clears the 7.
		if (_telescopeDeclination[pos] == kEmptyDigit && pos > 0)
			pos--;
		part32EraseDigit(kDeclinationDigits, pos);
		_telescopeDeclination[pos] = kEmptyDigit;
	} else if (key == kKeyAscension) {
		part32SelectAscension();
	} else if (key == kKeyEnter) {
		part32EnterCoordinates();
	} else if (key == kKeyLeave) {
		part32ExitControls();
	}
	return true;
}

// Works like part32DeclinationKey with three places. Each digit is checked against those before
// it, so no entry exceeds 360; the position stops at 2 and further digits replace the third.
bool VoskEngine::part32AscensionKey(int key) {
	if (key != kKeyDeclination)
		part32PlayClickSound();
	int &pos = _telescopeAscensionPos;
	const uint8 *a = _telescopeAscension;
	if (key >= 1 && key <= kKeyZero) {
		// The ascension goes up to 360.
		if (pos == 0 && key >= 4 && key <= 9)
			return false;
		// After a 3 the second digit may be 0 to 6, and after 3 and 6 only a zero is taken.
		if (pos == 1 && a[0] == 3 && key >= 7 && key <= 9)
			return false;
		if (pos == 2 && a[0] == 3 && a[1] == 6 && key <= 9)
			return false;
		part32DrawDigit(kAscensionDigits, pos, key);
		_telescopeAscension[pos] = key % 10;
		if (pos < 2)
			pos++;
	} else if (key == kKeyErase) {
		if (_telescopeAscension[pos] == kEmptyDigit && pos > 0)
			pos--;
		part32EraseDigit(kAscensionDigits, pos);
		_telescopeAscension[pos] = kEmptyDigit;
	} else if (key == kKeyDeclination) {
		part32SelectDeclination();
	} else if (key == kKeyEnter) {
		part32EnterCoordinates();
	} else if (key == kKeyLeave) {
		part32ExitControls();
	}
	return true;
}

// One idle pass of the field loop: it looks for Escape, which the outer loop can't do meanwhile,
// blinks the marker when its tick is due, and waits for the timer.
void VoskEngine::part32ControlsIdle(int colour) {
	if (_input.escape)
		part32ExitControls();
	if (compareGameTick(0)) {
		part32CopyControlColor(colour, _telescopeBlinkState == 1 ? kLineColor : 0);
		setPaletteRange(colour, colour);
		_telescopeBlinkState = _telescopeBlinkState == 1 ? 2 : 1;
	}
	waitForTimer(-1);
}

void VoskEngine::part32ExitControls() {
	part32PlayClickSound();
	part32CopyControlColor(kDeclinationMarker, kLineColor);
	part32CopyControlColor(kAscensionMarker, kLineColor);
	setPaletteRange(kDeclinationMarker, kAscensionMarker);
	_telescopeDone = true;
}

// A glyph is 6 x 7 pixels, 42 bytes, and places are 7 columns apart. Key 1 is at offset 0 and the
// zero, key 10, at 378.
void VoskEngine::part32DrawDigit(int position, int digitIndex, int key) {
	copyArea(_screenVGA, position + 7 * digitIndex, kScreenWidth, _telescopeDigitGlyphs + 42 * (key - 1), 6, 6, 7, false);
}

void VoskEngine::part32EraseDigit(int position, int digitIndex) {
	for (int row = 0; row < 7; row++)
		memset(_screenVGA + position + 7 * digitIndex + row * kScreenWidth, 0, 6);
}

// Closes the entry and decides the outcome. The declination has to be animated first, because the
// ascension line is drawn around the row it leaves in _telescopeDeclinationRow.
void VoskEngine::part32EnterCoordinates() {
	part32PlayClickSound();
	part32CopyControlColor(kDeclinationMarker, kLineColor);
	part32CopyControlColor(kAscensionMarker, kLineColor);
	setPaletteRange(kDeclinationMarker, kAscensionMarker);
	const int d = part32AnimateDeclination();
	const int a = part32AnimateAscension();
	waitForTimer(100);
	// Both numbers must match exactly. Blank fields count as 0 and 0 and lead to kSceneNothing.
	if (d == 74 && a == 207)
		_telescopeScene = kSceneTower;
	else if (d == 60 && a == 90)
		_telescopeScene = kSceneGirl;
	else
		_telescopeScene = kSceneNothing;
	_telescopeDone = true;
}

int VoskEngine::part32AnimateDeclination() {
	playRoomSound(30, 73);
	uint8 *digits = _telescopeDeclination;
	// A single digit is the units.
	if (digits[1] == kEmptyDigit) {
		// A lone 7 becomes 0 and 7. With no digit at all the second place stays empty and adds 0
		// to the sum below.
		digits[1] = digits[0];
		digits[0] = 0;
	}
	const int d = (digits[0] == kEmptyDigit ? 0 : 10 * digits[0]) + (digits[1] == kEmptyDigit ? 0 : digits[1]);
	// For 74 the division gives 2368 / 90 = 26, so the line ends on row 91; 90 ends on row 85 and
	// 0 stays on row 117.
	_telescopeDeclinationRow = kChartBottom - (32 * d) / 90;
	int i = kChartBottom;
	do {
		if (compareGameTick(1, 8) && _telescopeDeclinationRow < i) {
			// The line climbs one row per step: the old row is cleared and the row above it is
			// drawn. When the target is the starting row, nothing is drawn.
			memset(_screenVGA + i * kScreenWidth + 35, 0, 112);
			memset(_screenVGA + (i - 1) * kScreenWidth + 35, kLineColor, 112);
			i--;
		}
		waitForTimer(-1);
	} while (i > _telescopeDeclinationRow);
	stopSound();
	return d;
}

int VoskEngine::part32AnimateAscension() {
	playRoomSound(30, 73);
	uint8 *digits = _telescopeAscension;
	// The digits are right-aligned.
	for (int shift = 0; shift < 2 && digits[2] == kEmptyDigit; shift++) {
		// Typed 2 and 5 become 0, 2, 5 after one shift; a lone 3 needs both shifts and becomes 0,
		// 0, 3. The limit of two ends the loop when all three places are empty.
		digits[2] = digits[1];
		digits[1] = shift == 0 ? digits[0] : 0;
		if (shift == 0)
			digits[0] = 0;
	}
	const int a = (digits[0] == kEmptyDigit ? 0 : 100 * digits[0]) + (digits[1] == kEmptyDigit ? 0 : 10 * digits[1]) +
	              (digits[2] == kEmptyDigit ? 0 : digits[2]);
	// For 207 this is 34 + 23184 / 360 = 34 + 64, column 98; 360 gives column 146.
	const int target = kChartLeft + (112 * a) / 360;
	int i = kChartLeft;
	do {
		if (compareGameTick(1, 8) && i < target) {
			for (int j = kChartTop; j <= kChartBottom; j++) {
				// The declination's row is left out, otherwise clearing the old column would cut a
				// gap into the horizontal line.
				if (j == _telescopeDeclinationRow)
					continue;
				_screenVGA[j * kScreenWidth + i] = 0;
				_screenVGA[j * kScreenWidth + i + 1] = kLineColor;
			}
			i++;
		}
		waitForTimer(-1);
	} while (i < target);
	stopSound();
	return a;
}

// Loads the scene's data, clears the room area of the screen and plays the scene. The tower and
// the empty view share one set of pictures and texts.
void VoskEngine::part32Scene() {
	if (_telescopeScene == kSceneGirl)
		part32LoadGirlScene();
	else
		part32LoadTowerScene();
	memset(_screenVGA, 0, kRoomSize);
	switch (_telescopeScene) {
	case kSceneTower:
		// The conversation can be seen once, and only while object 4 is in state 2; otherwise the
		// tower is shown empty.
		if (_objectsState[78] || _objectsState[4] != 2)
			part32SceneTowerEmpty();
		else
			part32SceneTowerConversation();
		break;
	case kSceneNothing:
		part32SceneNothing();
		break;
	default:
		part32SceneGirl();
		break;
	}
	fadeOut(_telescopeScene == kSceneGirl ? 768 : 624);
}

void VoskEngine::part32LoadTowerScene() {
	loadData(1157, _paletteBuffer, 768);
	// The data starts one byte into the layer, hence one byte less to load. kTowerFrameTable
	// counts from the start of the layer, that byte included.
	loadData(1155, _roomImage + 1, kRoomSize - 1);
	const Common::Array<uint8> texts = loadResource(1156);
	decodeRoomStrings(1156, texts.data(), texts.size(), true);
}

void VoskEngine::part32LoadGirlScene() {
	loadData(1159, _paletteBuffer, 768);
	loadData(1158, _roomImage, kRoomSize);
	// The girl's frames take the place of the panel's key mask, which part32Controls decodes anew
	// at each opening.
	loadData(1160, _roomMask, kRoomSize);
}

void VoskEngine::part32DrawTowerConversationFrame(int frame) {
	// The table has two bytes per frame, so frame 2 is looked up at 34082.
	decodeFrameByWord(_roomImage, kRoomSize, kTowerFrameTable + 2 * frame, 0, true);
}

// Phase 1 shows the resting picture 9 and phase 2 one of 9 to 13 at random. Speaker B does the
// same with 4 to 8.
void VoskEngine::part32UpdateSpeakerADialogue(int phase) {
	if (phase == 1)
		part32DrawTowerConversationFrame(9);
	else if (phase == 2)
		part32DrawTowerConversationFrame(9 + getRandomNumber(4));
}

void VoskEngine::part32UpdateSpeakerBDialogue(int phase) {
	if (phase == 1)
		part32DrawTowerConversationFrame(4);
	else if (phase == 2)
		part32DrawTowerConversationFrame(4 + getRandomNumber(4));
}

void VoskEngine::part32SaySpeakerA(const Common::Array<DialogueText> &lines) {
	cutsceneSayWithCallback(147, 70, 63, 59, 0, lines, &VoskEngine::part32UpdateSpeakerADialogue);
}

void VoskEngine::part32SaySpeakerB(const Common::Array<DialogueText> &lines) {
	cutsceneSayWithCallback(166, 67, 63, 21, 21, lines, &VoskEngine::part32UpdateSpeakerBDialogue);
}

void VoskEngine::part32SceneTowerConversation() {
	// Frame 2 is the picture that the empty tower shows; frame 3 is drawn over it before the fade
	// makes either visible.
	part32DrawTowerConversationFrame(2);
	part32DrawTowerConversationFrame(3);
	fadeIn(624);
	// A DialogueText holds the first text row, the number of rows and the speech: row 201 with two
	// rows is followed by 203.
	part32SaySpeakerA({ DialogueText(201, 2, 835) });
	part32SaySpeakerB({ DialogueText(203, 1, 836), DialogueText(204, 1, 837), DialogueText(205, 1, 838),
	                    DialogueText(206, 2, 839) });
	part32SaySpeakerA({ DialogueText(208, 1, 840) });
	part32SaySpeakerB({ DialogueText(209, 2, 841), DialogueText(211, 1, 842) });
	part32SaySpeakerA({ DialogueText(212, 1, 843) });
	part32SaySpeakerB({ DialogueText(213, 2, 844), DialogueText(215, 2, 845) });
	part32SaySpeakerA({ DialogueText(217, 1, 846) });
	part32SaySpeakerB({ DialogueText(218, 1, 847), DialogueText(219, 2, 848), DialogueText(221, 1, 849),
	                    DialogueText(222, 2, 850) });
	part32SaySpeakerA({ DialogueText(224, 1, 851) });
	waitForTimer(255);
}

void VoskEngine::part32SceneTowerView(int frame, const DialogueText &line) {
	part32DrawTowerConversationFrame(frame);
	fadeIn(624);
	waitForTimer(255);
	cutsceneSayStart(160, 70, 63, 63, 63, line.num, line.count, line.speech);
	waitForEndOfVoskDialogue(false, true);
	waitForTimer(255);
}

void VoskEngine::part32SceneTowerEmpty() {
	part32SceneTowerView(2, DialogueText(227, 1, 853));
}

void VoskEngine::part32SceneNothing() {
	part32SceneTowerView(1, DialogueText(225, 2, 852));
}

void VoskEngine::part32SceneGirl() {
	// The palette goes black before the picture is copied, so the picture first appears through
	// the fade.
	memset(_currentPalette, 0, sizeof(_currentPalette));
	setPaletteRange(0, 255);
	copyLayerToScreen(_roomImageSurface);
	fadeIn(768);
	for (uint8 k : kGirlFrames) {
		// The girl's frames are counted from 9 bytes on.
		decodeFrameByWord(_roomMask, kRoomSize, 2 * k - 2, 9, false);
		waitForTimer(50);
	}
	playRoomSound(32, 32);
	waitForTimer(255);
}

} // End of namespace Vosk
