// The verbs tab and the two keyboards that take its place when the game wants a typed word.
//
// The tab shows up to eight verbs of the script's verb menu, one a row, with a highlight bar;
// seven verbs that do not fit and eight verbs go on two pages, the first ending in a "more"
// arrow, the second beginning with a "back" arrow. A menu of more than eight entries is a
// dictionary: the player types a word on the letter keyboard or the phone keypad and the
// answer is the entry whose text matches it.

#include "veltrink/ui.h"

#include "common/textconsole.h"

#include "veltrink/fantranslations.h"
#include "veltrink/memmap.h"
#include "veltrink/presentation.h"

#include <assert.h>
#include <string.h>

namespace Veltrink {

namespace {

// The mapped buttons the tab reads.
const uint16 kUp = kPadUp;
const uint16 kDown = kPadDown;
const uint16 kLeft = kPadLeft;
const uint16 kRight = kPadRight;
const uint16 kCancel = kPadA;
const uint16 kSelect = kPadB;
const uint16 kStart = kPadStart;

// Steps of the tab's opening.
const uint16 kStepFirstRow = 3;
const uint16 kStepRowsDone = 97;

const uint8 kMaxVerbs = 8;
const uint8 kNormalColor = 4;
const uint8 kHiliteColor = 1;
const uint8 kRowHeight = 9;
const uint8 kVerbX = 16;
// The verb job: head, the text from byte 9 (33 bytes at most), and the end code at byte 47.
const int kTextStart = 9;
const int kVerbTextBytes = 33;
const int kVerbJobEnd = 47;
// The bar's place: the first row's y for the verb area type 0; the other type is 16 lower.
const int kBarY = 143;
const int kBarYOtherType = 16;

// The selection sound, an FM sound effect.
const uint16 kSelectionSound = 29;
// The palette events of the two keyboards.
const uint32 kLetterKeyboardPalette = 0x11382;
const uint32 kPhoneKeypadPalette = 0x1138C;

// Animation slots: the bar, the video phone's digit sprites, the pressed-key sprite and the
// key highlight.
const uint8 kBarSlot = 0;
const uint8 kKeySpriteSlot = 62;
const uint8 kKeyHiliteSlot = 63;
const long kHidden = 3;
const long kShown = 0;
// The pressed-key sprite over the delete and the end key of the letter keyboard.
const int16 kDeleteKeyX = 88;
const int16 kEndKeyX = 200;
const int16 kSpecialKeyY = 192;
const long kDeleteKeyFrame = 104;
const long kEndKeyFrame = 108;
const uint8 kDeleteKeyIndex = 139;

// The typed word as printed: the first 18 cells.
const int kShownCells = 18;
// The keyboards' texts are compared over at most 247 bytes.
const int kCompareLimit = 247;
const uint8 kInputY = 33;
const uint8 kInputLetterSpacing = 9;
const uint8 kCursorPeriod = 32;
// x of the first input character when the scripts set the input length.
const uint8 kScriptInputX = 64;
const uint8 kTemplateY = 24;
// How far a highlight move may walk through the layout's steering cells.
const int kMaxLayoutSteps = 256;

// By verb area type 0 and the others.
struct PageLayout {
	uint8 moreRow, page2Offset, page1LastRow, page2WrapRow, rows;
};
const PageLayout kPageLayouts[2] = {
	{ 6, 5, 2, 3, 7 },
	{ 5, 4, 3, 4, 6 }
};

// By keyboard: phone keypad, letter keyboard.
struct KeyboardLayout {
	uint8 firstKey, rowWidth, baseX, baseY, defaultLength, defaultInputX;
	long hiliteFrame;
};
const KeyboardLayout kKeyboards[2] = {
	{ 45, 6, 192, 135, 10, 24, 2 },
	{ 27, 26, 16, 144, 17, 48, 0 }
};

} // End of anonymous namespace

// Helpers ---------------------------------------------------------------------------------------

uint8 UI::scriptTextByte(uint32 offset) const {
	return _scriptTextResource && offset < _scriptTextSize ? _scriptTextResource[offset] : 0xFF;
}

void UI::queueCommand(uint16 command, int operandWords, uint32 operand) {
	assert(_queue);
	_queue->writeUInt16(command);
	if (operandWords == 1)
		_queue->writeUInt16((uint16)operand);
	else if (operandWords == 2)
		_queue->writeUInt32(operand);
	_queue->start();
}

void UI::queuePrint(uint32 address) {
	queueCommand(kCmdPrintText, 2, address);
}

void UI::queueSelectionSound() {
	queueCommand(kCmdFmSoundEffect, 1, kSelectionSound);
}

void UI::setPageLayout() {
	const PageLayout &l = kPageLayouts[_gfx->getVerbAreaType() == 0 ? 0 : 1];
	_page1MoreRow = l.moreRow;
	_page2Offset = l.page2Offset;
	_page1LastRow = l.page1LastRow;
	_page2WrapRow = l.page2WrapRow;
	_pageRows = l.rows;
}

// Opening ---------------------------------------------------------------------------------------

bool UI::drawVerbs() {
	if (_progress2 == kIdle) {
		_progress2 = 0;
		// The keyboard answers at once with the word typed before.
		if (_interpreterMode == 2)
			_progress2 |= kFlagAnswerTyped;
	}
	if (_progress2 == 0) {
		setPageLayout();
		if (verbCount() > kMaxVerbs) {
			// A dictionary: typed on the letter keyboard when its first word begins with a letter.
			const uint8 first = scriptTextByte(_scriptVerbsArray->read(0));
			_verbInterfaceMode = first > 0x40 ? kModeLetterKeyboard : kModePhoneKeypad;
			queueCommand(kCmdPalOps, 2, _verbInterfaceMode == kModeLetterKeyboard ? kLetterKeyboardPalette : kPhoneKeypadPalette);
			_progress2 = 1;
			return false;
		}
		_progress2 = 1;
	}
	if (_progress2 == 1) {
		queueCommand(kCmdResetTextFields);
		_progress2 = 2;
		return false;
	}
	return isKeyboard() ? drawKeyboard() : drawVerbsTab();
}

bool UI::drawVerbsTab() {
	if (_progress2 == 2) {
		const uint8 head[kTextStart] = { 0xFC, 0x00, 0xF9, 0x01, 0xFE, kNormalColor, 0xFB, 0, 0 };
		memcpy(_verbJob, head, sizeof(head));
		_verbJob[41] = 0xFF;
		_headLineYOffset = 0;
		_pageMode = 0;
		const uint8 count = verbCount();
		const bool seventhOnPage2 = count == 7 && _gfx->getVerbAreaType() != 0;
		if (seventhOnPage2) {
			_page1LastRow = 2;
			_page2WrapRow = 3;
		}
		if (count == 8 || seventhOnPage2) {
			_pageMode = 1;
			// Reopen on the page of the verb chosen last.
			if (sentenceEmpty() && _verbIndex >= _page1MoreRow) {
				_pageMode = 2;
				_verbIndex -= _page2Offset;
			}
		}
		_progress2 = kStepFirstRow;
	}
	if (_progress2 >= kStepFirstRow && _progress2 < kStepRowsDone) {
		// One row a frame.
		const uint8 row = (uint8)(_progress2 - kStepFirstRow);
		const uint8 drawn = row < _pageRows ? drawVerb(row) : 255;
		if (drawn != 255) {
			if (drawn != 128)
				printVerbJob(row);
			_progress2++;
			return false;
		}
		_rowCount = row;
		_progress2 = kStepRowsDone;
	}
	if (_progress2 == kStepRowsDone) {
		if (_pageMode == 2)
			_rowCount = _pageRows;
		_selectedVerb = 0;
		uint8 row = _restoreHilite;
		_restoreHilite = 0;
		if (row == 0 && sentenceEmpty() && _verbIndex < _rowCount)
			row = _verbIndex;
		// A row restored from a save that the menu does not have starts at the top.
		if (row >= _rowCount)
			row = 0;
		_lastHilite = row;
		_hilite = (int8)row;
		_progress2 = 98;
	}
	if (_progress2 == 98) {
		drawHiliteVerb(false);
		_progress2 = 99;
		return false;
	}
	if (_progress2 == 99) {
		_gfx->setAnimParameter(kBarSlot, kAnimX, kVerbX);
		drawHiliteVerb(true);
		_progress2 = kStepPrompt;
		return false;
	}
	return _progress2 >= kStepPrompt;
}

bool UI::drawKeyboard() {
	const bool phone = _verbInterfaceMode == kModePhoneKeypad;
	const KeyboardLayout &keyboard = kKeyboards[phone ? 0 : 1];
	switch (_progress2) {
	case 2:
		if (phone)
			queuePrint(MEM_VERBDATA_03);
		_progress2 = 3;
		return false;
	case 3:
		if (phone) {
			_gfx->transitionCommand(15);
		} else {
			_gfx->transitionCommand(16);
			_keyboardTransition = true;
		}
		_progress2 = 4;
		return false;
	case 4:
		_inputX = kScriptInputX;
		_inputPos = 0;
		if (_inputStringLength == 0) {
			_inputStringLength = keyboard.defaultLength;
			_inputX = keyboard.defaultInputX;
			_gfx->setAnimParameter(kKeyHiliteSlot, kAnimScriptStep, keyboard.hiliteFrame);
		}
		// The typed word has its cells and no more.
		if (_inputStringLength > kTypedBytes)
			_inputStringLength = kTypedBytes;
		_progress2 = 5;
		// fall through
	case 5:
		if (drawUnderscoreString())
			_progress2 = 6;
		return false;
	case 6:
		_cursorBlink = 0;
		_inputPos = 0;
		drawUnderscoreCursor();
		_progress2 = 7;
		return false;
	case 7: {
		const ResourcePointer job = _scd->makePtr(MEM_UIDATA_05);
		for (int i = 0; i < (int)sizeof(_printBuffer); i++) {
			_printBuffer[i] = job[i];
			if (_printBuffer[i] == 0xFF)
				break;
		}
		_printBuffer[5] = _printBuffer[46] = _inputX;
		_printBuffer[6] = _printBuffer[47] = kTemplateY;
		memset(_typed, 0, sizeof(_typed));
		_selectedVerb = 0;
		_keyIndex = keyboard.firstKey;
		_keyRowWidth = keyboard.rowWidth;
		_keyBaseX = keyboard.baseX;
		_keyBaseY = keyboard.baseY;
		adjustHilitePos();
		_progress2 = kStepPrompt;
		return false;
	}
	default:
		return true;
	}
}

// The prompt ------------------------------------------------------------------------------------

bool UI::verbsTabInputPrompt(const InputState &input) {
	assert(_progress2 >= 100);
	if (_interpreterMode != 2) {
		if (_progress2 == kStepPrompt) {
			if (!isKeyboard())
				_gfx->transitionCommand(_gfx->getVerbAreaType() == 0 ? 13 : 18);
			_progress2 = 101;
		}
		if (_progress2 == 101) {
			if (!isKeyboard() && !_gfx->isVerbsTabActive())
				return false;
			_progress2 = 102;
		}
		if (_progress2 == 102) {
			_gfx->setAnimParameter(kBarSlot, kAnimActive, 1);
			if (!isKeyboard()) {
				_gfx->setAnimParameter(kBarSlot, kAnimStateBits, kShown);
			} else {
				const bool phone = _verbInterfaceMode == kModePhoneKeypad;
				_keyLayout = _scd->makePtr(phone ? MEM_UIDATA_01 : MEM_UIDATA_02);
				_gfx->setAnimParameter(kBarSlot, kAnimStateBits, kHidden);
				_gfx->setAnimParameter(kKeyHiliteSlot, kAnimStateBits, kShown);
				_gfx->setAnimParameter(kKeyHiliteSlot, kAnimScriptStep, kKeyboards[phone ? 0 : 1].hiliteFrame);
			}
			_progress2 = kStepInput;
			return false;
		}
		if ((_progress2 & 0xFF) == kStepInput) {
			verbsTabHandleInput(input);
			if (_selectedVerb == 0)
				return false;
			_progress2 = kStepClose;
		} else if (_progress2 & kFlagKeyPress) {
			if (verbSelect2())
				virtKeybPrint();
			else if (_selectedVerb != 0)
				_progress2++;
			return false;
		} else if (_progress2 & kFlagPrinting) {
			virtKeybPrint();
			return false;
		}
	} else if (_progress2 & kFlagAnswerTyped) {
		verbSelect2setResult();
		_progress2 &= (uint16)~kFlagAnswerTyped;
		if (_progress2 <= kStepInput)
			_progress2 = kStepClose;
	}

	if (_progress2 == kStepClose) {
		_gfx->setAnimParameter(kBarSlot, kAnimStateBits, kHidden);
		_progress2 = 105;
	}
	return isKeyboard() ? closeKeyboard() : closeVerbsTab();
}

bool UI::closeVerbsTab() {
	if (_progress2 == 105) {
		_gfx->transitionCommand(_gfx->getVerbAreaType() == 0 ? 14 : 19);
		_progress2 = 106;
		return false;
	}
	if (_progress2 == 106) {
		if (_gfx->transitionStateBusy())
			return false;
		_progress2 = 107;
	}
	if (_progress2 == 107) {
		_inputStringLength = 0;
		_videoPhoneMode = 0;
		_progress2 = 108;
	}
	if (_progress2 <= 108) {
		_progress2 = kIdle;
		return true;
	}
	if (_progress2 >= kStepSwapPage && _progress2 < kStepKeyPress) {
		verbTabSwapPage();
		if (_progress2 == kStepInput) {
			drawHiliteVerb(false);
			_progress2 |= kFlagKeyPress;
		}
	}
	return false;
}

bool UI::closeKeyboard() {
	if (_progress2 == 105) {
		_gfx->setAnimParameter(kKeySpriteSlot, kAnimStateBits, kHidden);
		_gfx->setAnimParameter(kKeyHiliteSlot, kAnimStateBits, kHidden);
		if (_verbInterfaceMode == kModePhoneKeypad) {
			_gfx->transitionCommand(254);
		} else if (_keyboardTransition) {
			_keyboardTransition = false;
			_gfx->transitionCommand(17);
		}
		_progress2 = 106;
		return false;
	}
	if (_progress2 == 106) {
		if (_gfx->transitionStateBusy())
			return false;
		_progress2 = 107;
	}
	if (_progress2 == 107) {
		queueCommand(kCmdResetTextFields);
		_progress2 = 108;
		return false;
	}
	if (_progress2 == 108) {
		// Interpreter mode 1 becomes 2: the keyboard and its word stay for the next prompt.
		_interpreterMode++;
		if (_interpreterMode != 2) {
			_interpreterMode = 0;
			_verbInterfaceMode = kModeVerbs;
		}
		_videoPhoneMode = 0;
		_inputStringLength = 0;
		_progress2 = kIdle;
		return true;
	}
	return false;
}

void UI::verbsTabHandleInput(const InputState &input) {
	if (_progress2 & kFlagKeyPress) {
		if (isKeyboard())
			virtKeybBackspace();
		else
			drawHiliteVerb(true);
		_progress2 &= (uint16)~kFlagKeyPress;
		return;
	}
	if (_progress2 & kFlagWaitKeySprite) {
		if (_gfx->getAnimParameter(kKeySpriteSlot, kAnimStateBits) != kHidden)
			return;
		_gfx->setAnimParameter(kKeySpriteSlot, kAnimX, _keySpriteX);
		_gfx->setAnimParameter(kKeySpriteSlot, kAnimY, _keySpriteY);
		_gfx->setAnimParameter(kKeyHiliteSlot, kAnimStateBits, kShown);
		if (_progress2 & kFlagResultAfterWait)
			verbSelect2setResult();
		_progress2 &= (uint16)~(kFlagWaitKeySprite | kFlagResultAfterWait);
		return;
	}
	const uint16 pressed = input.pressedMapped;
	if (isKeyboard()) {
		if (_cursorTimer != 0)
			_cursorTimer--;
		if (_cursorTimer == 0)
			drawUnderscoreCursor();
		if (pressed & (kUp | kRight | kLeft | kDown)) {
			if (pressed & kUp)
				moveKeyHilite(-_keyRowWidth);
			if (pressed & kRight)
				moveKeyHilite(1);
			if (pressed & kLeft)
				moveKeyHilite(-1);
			if (pressed & kDown)
				moveKeyHilite(_keyRowWidth);
		} else if (pressed & kCancel) {
			virtKeybBackspace();
		} else if ((pressed & kStart) && _videoPhoneMode == 0) {
			virtKeybStart();
		} else if (pressed & kSelect) {
			if (verbSelect2())
				virtKeybPrint();
		}
		return;
	}
	if (_verbInterfaceMode == kModeFlashLight && sentenceEmpty()) {
		// Cancel held moves the light; nothing else happens meanwhile.
		if (input.heldMapped & kCancel) {
			handleFlashLight(input.heldMapped);
			return;
		}
		_flashLight.object = checkFlashLightPos((int16)(((_flashLight.x >> 16) + 72) >> 2),
		                                        (int16)(((_flashLight.y >> 16) + 40) >> 2));
		_gfx->setAnimParameter(kBarSlot, kAnimStateBits, kShown);
	}
	moveHiliteVerb((uint8)(pressed & 0xFF));
}

void UI::handleFlashLight(uint16 held) {
	const int32 step = 2 * 0x10000;
	_flashLight.status = held;
	_gfx->setAnimParameter(kBarSlot, kAnimStateBits, kHidden);
	if (held & kUp)
		moveFlashLight(0, -step);
	if (held & kDown)
		moveFlashLight(0, step);
	if (held & kRight)
		moveFlashLight(step, 0);
	if (held & kLeft)
		moveFlashLight(-step, 0);
}

// The verbs tab ---------------------------------------------------------------------------------

void UI::moveHiliteVerb(uint8 pressed) {
	// A single verb can only be taken or left.
	if (verbCount() == 1 && pressed != kCancel && pressed != kSelect)
		return;
	switch (pressed) {
	case kUp:
	case kLeft:
		_hilite--;
		// The "back" arrow is passed over.
		if (_pageMode == 2 && _hilite == 0)
			_hilite--;
		if (_hilite < 0) {
			if (_pageMode == 1)
				_hilite = (int8)_page1LastRow;
			else if (_pageMode == 2)
				_hilite = (int8)(_rowCount - 2);
			else
				_hilite = (int8)(_rowCount - 1);
			if (_pageMode != 0)
				verbTabSwapPage();
		}
		break;
	case kDown:
	case kRight:
		_hilite++;
		// The "more" arrow is passed over.
		if (_pageMode == 1 && _hilite == _rowCount - 1)
			_hilite++;
		if (_hilite >= _rowCount || (_pageMode == 2 && _hilite >= _page2WrapRow)) {
			_hilite = (int8)(_pageMode == 1 ? 1 : 0);
			if (_pageMode != 0)
				verbTabSwapPage();
		}
		break;
	case kCancel:
		// Backs out of a sentence being built; the first verb of one cannot be refused.
		if (!sentenceEmpty())
			_selectedVerb = -1;
		return;
	case kSelect:
		verbSelect();
		return;
	default:
		return;
	}
	if (_progress2 == kStepInput) {
		drawHiliteVerb(false);
		_progress2 |= kFlagKeyPress;
	}
}

uint8 UI::drawVerb(uint8 row) {
	if (_pageMode == 1 && row == _page1MoreRow) {
		queuePrint(_gfx->getVerbAreaType() == 0 ? MEM_VERBDATA_01 : MEM_VERBDATA_02);
		return 128;
	}
	uint8 index = row;
	if (_pageMode == 2) {
		if (row == 0) {
			queuePrint(MEM_VERBDATA_00);
			return 128;
		}
		index = (uint8)(row + _page2Offset);
	}
	if (index >= verbCount())
		return 255;
	const uint16 offset = _scriptVerbsArray->read(index);
	const uint8 *own = _scriptTextResource && offset < _scriptTextSize ? _scriptTextResource + offset : nullptr;
	const uint8 *text = own && _translator ? _translator->process(MEM_SCRIPT_TEXT_LOCATION + offset, own) : own;
	_verbJobSource = text && text != own ? FanTranslationHandlerDetection::kTranslationsFile : _scriptTextSource;
	for (int i = 0; i < kVerbTextBytes; i++) {
		// The script's own text ends where the script's texts end.
		const uint8 c = text && text != own ? text[i] : scriptTextByte((uint32)offset + i);
		_verbJob[kTextStart + i] = c;
		if (c == 0xFF)
			break;
	}
	_verbJob[kVerbJobEnd] = 0xFF;
	return row;
}

void UI::printVerbJob(uint8 row) {
	_verbJob[7] = kVerbX;
	_verbJob[8] = (uint8)(kRowHeight * row);
	_gfx->printText(_verbJob, _verbJobSource);
}

void UI::drawHiliteVerb(bool on) {
	uint8 row;
	if (on) {
		const int y = kBarY + kRowHeight * _hilite + (_gfx->getVerbAreaType() != 0 ? kBarYOtherType : 0);
		_gfx->setAnimParameter(kBarSlot, kAnimX, kVerbX);
		_gfx->setAnimParameter(kBarSlot, kAnimY, y);
		_verbJob[5] = kHiliteColor;
		row = (uint8)_hilite;
	} else {
		_verbJob[5] = kNormalColor;
		row = _lastHilite;
	}
	// An arrow row queues its arrow; a row the menu does not have draws nothing.
	if (drawVerb(row) < 128)
		printVerbJob(row);
	if (on) {
		_lastHilite = (uint8)_hilite;
		_gfx->setAnimParameter(kBarSlot, kAnimStateBits, kShown);
	}
}

void UI::verbTabSwapPage() {
	if (_progress2 == kStepInput) {
		// The page change begins: the bar goes, the text is cleared.
		_progress2 = kStepSwapPage;
		_gfx->setAnimParameter(kBarSlot, kAnimStateBits, kHidden);
		queueCommand(kCmdResetTextFields);
		_verbJob[5] = kNormalColor;
		_pageMode ^= 3;
		return;
	}
	if (_progress2 < kStepSwapPage)
		return;
	// One row of the other page a frame.
	const uint8 row = (uint8)(_progress2 - kStepSwapPage);
	const uint8 drawn = row < _pageRows ? drawVerb(row) : 255;
	if (drawn == 255)
		_progress2 = kStepInput;
	else if (drawn != 128)
		printVerbJob(row);
	if (_progress2 == kStepInput)
		_lastHilite = (uint8)_hilite;
	else
		_progress2++;
}

void UI::verbSelect() {
	// The arrows are no verbs.
	if ((_pageMode == 1 && _hilite == _page1MoreRow) || (_pageMode == 2 && _hilite == 0))
		return;
	_selectedVerb = (int8)(_hilite + 1 + (_pageMode == 2 ? _page2Offset : 0));
	if (sentenceEmpty())
		_verbIndex = (uint8)(_selectedVerb - 1);
	queueSelectionSound();
}

// The keyboards ---------------------------------------------------------------------------------

uint8 UI::keyAt(int index, bool &inside) const {
	inside = index >= 0 && index < 256 && (uint32)index < _keyLayout.dataSize() - _keyLayout.offset();
	return inside ? _keyLayout[index] : 0;
}

bool UI::verbsTabMoveHilite(int &index) {
	// Cells below 8 steer: 0 refuses, 1 lets the move go on in its direction, 2 to 7 lead on to
	// a key (right, left, down, up, down then left, up then right); a cell from 8 on is a key.
	int dir = 0;
	for (int n = 0; n < kMaxLayoutSteps; n++) {
		bool inside;
		const uint8 c = keyAt(index, inside);
		if (!inside || c == 0)
			return false;
		if (c >= 8) {
			_keyIndex = (uint8)index;
			adjustHilitePos();
			return false;
		}
		switch (c) {
		case 1:
			if (dir == 0)
				return true;
			break;
		case 2:
			dir = 1;
			break;
		case 3:
			dir = -1;
			break;
		case 4:
			dir = _keyRowWidth;
			break;
		case 5:
			dir = -_keyRowWidth;
			break;
		case 6:
			index += _keyRowWidth;
			dir = -1;
			break;
		default: // 7
			index -= _keyRowWidth;
			dir = 1;
			break;
		}
		index += dir;
	}
	return false;
}

void UI::moveKeyHilite(int step) {
	int index = _keyIndex + step;
	for (int n = 0; n < kMaxLayoutSteps && verbsTabMoveHilite(index); n++)
		index += step;
}

void UI::adjustHilitePos() {
	const bool phone = _verbInterfaceMode == kModePhoneKeypad;
	_gfx->setAnimParameter(kKeyHiliteSlot, kAnimStateBits, kShown);
	_gfx->setAnimParameter(kKeyHiliteSlot, kAnimScriptStep, kKeyboards[phone ? 0 : 1].hiliteFrame);
	_gfx->setAnimParameter(kKeySpriteSlot, kAnimStateBits, kHidden);
	if (_keyRowWidth == 0)
		return;
	const int column = _keyIndex % _keyRowWidth;
	const int row = _keyIndex / _keyRowWidth + 1;
	const long x = 8 * column + _keyBaseX;
	const long y = 8 * row + _keyBaseY;
	_gfx->setAnimParameter(kKeySpriteSlot, kAnimX, x);
	_gfx->setAnimParameter(kKeySpriteSlot, kAnimY, y);
	_gfx->setAnimParameter(kKeyHiliteSlot, kAnimX, x);
	_gfx->setAnimParameter(kKeyHiliteSlot, kAnimY, y);
}

bool UI::verbSelect2() {
	bool inside;
	const uint8 c = keyAt(_keyIndex, inside);
	if (_videoPhoneMode == 0) {
		if (!(_progress2 & kFlagKeyPress)) {
			queueSelectionSound();
			_progress2 = kStepKeyPress;
			return false;
		}
		if (_progress2 == kStepKeyPress) {
			// The key shows pressed.
			if (_verbInterfaceMode == kModeLetterKeyboard) {
				_gfx->setAnimParameter(kKeySpriteSlot, kAnimScriptStep, _scd->makePtr(MEM_UIDATA_03)[_keyIndex]);
				_gfx->setAnimParameter(kKeySpriteSlot, kAnimStateBits, kShown);
			}
			_progress2 = kStepKeyType;
			if (c == '\b' || c == '\t') {
				queueSelectionSound();
				return false;
			}
		}
	} else if (!(_progress2 & kFlagKeyPress)) {
		// The video phone shows the pressed digit on its own sprite.
		const uint8 slot = c == '*' ? 2 : (c == '#' ? 3 : (uint8)(c & 0x1F));
		_gfx->setAnimParameter(slot, kAnimStateBits, kShown);
		_progress2 = kStepKeyType;
	}
	if (_progress2 != kStepKeyType)
		return true;

	bool typed = false;
	if (c == '\b') {
		// The end key: the answer once the key's animation has played.
		_progress2 |= kFlagWaitKeySprite | kFlagResultAfterWait;
	} else if (c == '\t') {
		typed = deleteTyped();
	} else if (c >= 8 && _inputPos < (int16)_inputStringLength && _inputPos < kTypedBytes) {
		_typed[_inputPos] = c;
		if (_inputPos < (int16)_inputStringLength - 1)
			_inputPos++;
		typed = true;
	}
	_progress2 = typed ? (uint16)kStepPrint
	                   : (uint16)(kStepInput | (_progress2 & (kFlagWaitKeySprite | kFlagResultAfterWait)));
	return typed;
}

bool UI::deleteTyped() {
	if (_inputPos > 0 && _typed[_inputPos] == 0)
		_inputPos--;
	if (_inputPos < 0 || _inputPos >= kTypedBytes || _typed[_inputPos] == 0)
		return false;
	_typed[_inputPos] = 0;
	return true;
}

bool UI::verbSelect2checkSelection(uint16 offset) const {
	const uint8 *typed = _printBuffer + kTextStart;
	if (_interpreterMode == 1) {
		// The first word that holds the typed first character.
		for (int i = 0; i < kCompareLimit; i++) {
			const uint8 c = scriptTextByte((uint32)offset + i);
			if (c == typed[0])
				return true;
			if (c == 0xFF)
				return false;
		}
		return true;
	}
	for (int i = 0; i < kCompareLimit; i++) {
		const uint8 c = scriptTextByte((uint32)offset + i);
		if (c != typed[i])
			return false;
		if (c == 0xFF)
			return true;
	}
	return true;
}

void UI::verbSelect2setResult() {
	// The typed word, read from its cells: the print buffer may have served a dialog since.
	int length = _inputPos;
	if (length < kTypedBytes && _typed[length] != 0)
		length++;
	uint8 *text = _printBuffer + kTextStart;
	bool spacesOnly = true;
	for (int i = 0; i < length; i++) {
		text[i] = _typed[i] ? _typed[i] : ' ';
		if (text[i] != ' ')
			spacesOnly = false;
	}
	text[length] = 0xFF;
	if (spacesOnly) {
		text[0] = ' ';
		text[1] = 0xFF;
	}
	_selectedVerb = 1;
	if (!_scriptVerbsArray)
		return;
	// Every entry the menu can hold, not only those offered.
	for (int i = 0; i < _scriptVerbsArray->size(); i++) {
		if (verbSelect2checkSelection(_scriptVerbsArray->read(i))) {
			_selectedVerb = (int8)(i + 1);
			return;
		}
	}
}

void UI::pressSpecialKey(int16 x, long frame, bool hideHilite) {
	// The letter keyboard shows the key pressed; the sprite goes back once it has played.
	if (_verbInterfaceMode != kModeLetterKeyboard)
		return;
	_keySpriteX = (int16)_gfx->getAnimParameter(kKeySpriteSlot, kAnimX);
	_keySpriteY = (int16)_gfx->getAnimParameter(kKeySpriteSlot, kAnimY);
	_gfx->setAnimParameter(kKeySpriteSlot, kAnimX, x);
	_gfx->setAnimParameter(kKeySpriteSlot, kAnimY, kSpecialKeyY);
	_gfx->setAnimParameter(kKeySpriteSlot, kAnimScriptStep, frame);
	_gfx->setAnimParameter(kKeySpriteSlot, kAnimStateBits, kShown);
	if (hideHilite)
		_gfx->setAnimParameter(kKeyHiliteSlot, kAnimStateBits, kHidden);
}

void UI::virtKeybStart() {
	pressSpecialKey(kEndKeyX, kEndKeyFrame, true);
	queueSelectionSound();
	_progress2 |= kFlagWaitKeySprite | kFlagResultAfterWait;
}

void UI::virtKeybBackspace() {
	if (!(_progress2 & kFlagKeyPress)) {
		// The highlight stays when it stands on the delete key itself.
		pressSpecialKey(kDeleteKeyX, kDeleteKeyFrame, _keyIndex != kDeleteKeyIndex);
		queueSelectionSound();
		_progress2 |= kFlagKeyPress;
		return;
	}
	deleteTyped();
	_progress2 |= kFlagWaitKeySprite;
	virtKeybPrint();
}

void UI::virtKeybPrint() {
	if (!(_progress2 & kFlagPrinting))
		_progress2 = (uint16)((_progress2 & (kFlagKeyPress | kFlagWaitKeySprite | kFlagResultAfterWait)) | kStepPrint);
	// One printing step a frame: clear the line, the text before the word, the word, the text
	// after it, the cursor.
	switch (_progress2 & 0xFF) {
	case 0:
		queueCommand(kCmdClearTextInputLine);
		_progress2++;
		break;
	case 1:
		for (int i = 0; i < kShownCells; i++)
			_printBuffer[kTextStart + i] = _typed[i] ? _typed[i] : ' ';
		_printBuffer[kTextStart + kShownCells] = 0xFF;
		queuePrint(MEM_VERBDATA_05);
		_progress2++;
		break;
	case 2:
		_gfx->printText(_printBuffer);
		_progress2++;
		break;
	case 3:
		queuePrint(MEM_VERBDATA_04);
		_progress2++;
		break;
	default: {
		drawUnderscoreCursor();
		_progress2 = (uint16)((_progress2 & (kFlagKeyPress | kFlagWaitKeySprite | kFlagResultAfterWait)) | kStepInput);
		if (_videoPhoneMode == 0)
			break;
		// A number is complete when it has the digits its first digit asks for.
		const uint8 first = _typed[0];
		const int entry = (first == '*' || first == '#') ? 2 : (first & 0x0F);
		const uint8 digits = _scd->makePtr(MEM_UIDATA_04)[entry];
		if (digits >= 1 && digits <= kTypedBytes && _typed[digits - 1] != 0)
			verbSelect2setResult();
		break;
	}
	}
}

bool UI::drawUnderscoreString() {
	printCursorJob((uint8)(_inputX + kInputLetterSpacing * _inputPos), kHiliteColor);
	_inputPos++;
	return _inputPos >= (int16)_inputStringLength;
}

void UI::drawUnderscoreCursor() {
	// The underscore under the cursor blinks: erased, then drawn again.
	uint8 color;
	uint8 x = _cursorJob[5];
	if (_cursorBlink) {
		color = kHiliteColor;
		_cursorBlink = 0;
	} else {
		x = (uint8)(_inputX + kInputLetterSpacing * _inputPos);
		color = 0;
		_cursorBlink++;
	}
	printCursorJob(x, color);
	_cursorTimer = kCursorPeriod;
}

void UI::printCursorJob(uint8 x, uint8 color) {
	const uint8 job[] = { 0xFC, 0x00, 0xF9, 0x01, 0xFB, x, kInputY, 0xFE, color, 0x5F, 0xFF };
	memcpy(_cursorJob, job, sizeof(job));
	_gfx->printText(_cursorJob);
}

} // End of namespace Veltrink
