/*
 * Runs the dialog box as a step machine, keeps the flash light inside its area, and writes, checks
 * and restores the interface's part of a save. displayDialog takes at most one step of _progress1
 * a call and waits while text is still queued; its helpers share _textPos, _dialogLineY and
 * _dialogColor, which carry a text from line to line. Saving depends on _progress2, the step of
 * the verbs tab, and loading puts both step machines back to rest.
 */
#include "veltrink/ui.h"

#include "common/textconsole.h"

#include "veltrink/fantranslations.h"
#include "veltrink/memmap.h"
#include "veltrink/presentation.h"
#include "veltrink/saveload.h"
#include "veltrink/util.h"

#include <assert.h>
#include <string.h>

namespace Veltrink {

namespace {

// Where the light may go, in 16.16 pixels from the centre: x from -71 up to 69, y from -39
// up to 37, both ends exclusive at the top.
const int32 kFlashLightMinX = -71 * 0x10000;
const int32 kFlashLightEndX = 69 * 0x10000;
const int32 kFlashLightMinY = -39 * 0x10000;
const int32 kFlashLightEndY = 37 * 0x10000;

// The flash light's map: 36 columns by 20 rows of 4-pixel cells.
const int kLightMapColumns = 36;

} // End of anonymous namespace

// Both step machines start at rest, _progress1 at -1 and _progress2 at kIdle, the values that make
// displayDialog and drawVerbs begin anew.
UI::UI(GraphicsEngine *gfx, CmdQueue *queue, const ResourcePointer *scd, FanTranslationHandler *translator)
	: _gfx(gfx), _queue(queue), _scd(scd), _translator(translator), _dialogColor(0), _dialogLineY(0),
	  _headLineYOffset(0), _speaker(0), _lineEnd(0), _textEnded(false), _textPos(0), _dialogNumber(0), _textStart(0),
	  _textBase(0), _cursorFrame(0), _cursorDelay(0), _scriptTextResource(nullptr), _scriptTextSize(0), _text(nullptr),
	  _textIsScripts(true), _controllerConfig(0), _progress1(-1), _interpreterMode(0), _page1MoreRow(0), _page2Offset(0),
	  _page1LastRow(0), _page2WrapRow(0), _verbIndex(0), _pageRows(0), _pageMode(0), _videoPhoneMode(0), _inputX(0),
	  _inputPos(0), _inputStringLength(0), _cursorBlink(0), _cursorTimer(0), _selectedVerb(0), _keyIndex(0),
	  _keyRowWidth(0), _keyBaseX(0), _keyBaseY(0), _lastHilite(0), _restoreHilite(0), _hilite(0), _rowCount(0),
	  _verbInterfaceMode(kModeVerbs), _keySpriteX(0), _keySpriteY(0), _keyboardTransition(false),
	  _scriptVerbsArray(nullptr), _scriptSentenceArray(nullptr), _progress2(kIdle) {
	memset(_printBuffer, 0, sizeof(_printBuffer));
	memset(_verbJob, 0, sizeof(_verbJob));
	memset(_cursorJob, 0, sizeof(_cursorJob));
	memset(_typed, 0, sizeof(_typed));
}

// The dialog box ---------------------------------------------------------------------------

namespace {

// Lines of the box are 9 pixels apart; a line below 56 does not fit.
const uint8 kLineHeight = 9;
const uint8 kLastLineY = 56;
const int kMaxNameBytes = 25;
// Counts the bytes read, not those written: a colour code yields two, so a line takes at most 9 +
// 2 * 50 + 1 = 110 bytes of _printBuffer.
const int kMaxLineBytes = 50;
// The letters of the controller's buttons, by button and player layout.
const char kButtonLetters[] = "AABCCBBCAABCCBCBAA";

} // End of anonymous namespace

void UI::openPageTransition() {
	const uint8 type = _gfx->getVerbAreaType();
	_gfx->transitionCommand(type == 0 ? 15 : (type == 1 ? 20 : 22));
}

// The steps run 0, 1, 9, 10, 2, 3, 4, 5, then 6 to close, or 7 and 8 to return to 2 for a further
// page. Step 10 is not repeated for that page, so text position and colour carry over. The dialog
// number and offset are taken in step 9; what later calls pass has no effect on the running
// dialog.
bool UI::displayDialog(int dialogNumber, int textOffset, uint16 pressed) {
	if (_progress1 == -1)
		_progress1 = 0;
	// Tested before the queue, so that the button also acts while text is still waiting there.
	if (pressed & 0x100)
		_gfx->setTextPrintDelay(0);
	if (_gfx->isTextInQueue())
		return false;
	switch (_progress1) {
	case 0:
		for (uint8 slot = 5; slot <= 14; slot++)
			_gfx->setAnimParameter(slot, kAnimActive, 0);
		_gfx->setAnimParameter(0, kAnimActive, 0);
		_gfx->enqueuePaletteEvent(_scd->makePtr(MEM_PALDATA_05));
		_progress1 = 1;
		break;
	case 1:
		_gfx->setVar(11, 0xFF);
		_progress1 = 9;
		break;
	case 9:
		_dialogNumber = (uint16)dialogNumber;
		// The low 16 bits survive the signed field: 40000 is kept as -25536, and step 10 casts it
		// back to 40000.
		_textStart = (int16)textOffset;
		_gfx->enqueueDrawCommands(_scd->makePtr(MEM_GFXDATA_00));
		_progress1 = 10;
		break;
	case 10:
		_textBase = (uint16)_textStart;
		_gfx->resetTextFields();
		// Number 0 wraps to speaker 255, which gets no name line; 1 gives speaker 0, also nameless
		// but with its own transition and text column; 5 gives entry 4 of the name table.
		_speaker = (uint8)(_dialogNumber - 1);
		_textPos = _textBase;
		_textEnded = false;
		_dialogColor = 1;
		openPageTransition();
		_progress1 = 2;
		break;
	case 2:
		if (_speaker == 0) {
			_gfx->transitionCommand(21);
			_dialogLineY = (uint8)_headLineYOffset;
		} else if (_speaker == 255) {
			_dialogLineY = (uint8)_headLineYOffset;
		} else {
			printDialogStringHead();
		}
		_progress1 = 3;
		break;
	case 3:
		// Prints one line a call; the step repeats until the page or the text ends.
		printDialogStringBody();
		if (checkStringPrintProgress())
			_progress1 = 4;
		break;
	case 4:
		_cursorFrame = 0;
		// A delay of 1 runs out on the first call of waitWithCursorAnim, which can then draw the
		// cursor at once.
		_cursorDelay = 1;
		if (_speaker == 0)
			_gfx->setAnimParameter(31, kAnimStateBits, 2);
		_progress1 = 5;
		break;
	case 5:
		if (!waitWithCursorAnim(pressed))
			return false;
		_gfx->transitionCommand(254);
		if (_textEnded) {
			if (_speaker == 0)
				_gfx->setAnimParameter(31, kAnimStateBits, 3);
			_progress1 = 6;
		} else {
			_progress1 = 7;
		}
		break;
	case 6:
		_dialogNumber = 0;
		_textStart = 0;
		_progress1 = -1;
		break;
	case 7:
		_gfx->resetTextFields();
		_progress1 = 8;
		break;
	case 8:
		openPageTransition();
		_progress1 = 2;
		break;
	default:
		error("%s(): Unknown state %d", "displayDialog", _progress1);
	}
	return _progress1 == -1;
}

void UI::printDialogStringHead() {
	const ResourcePointer table = _scd->makePtr(MEM_UIDATA_06);
	const uint16 key = table.makePtr(MEM_UIDATA_06 + 2 * _speaker).readUINT16();
	const ResourcePointer name = table.getDataFromTable(_speaker);
	// The name as printed: the translation's, or the resident block's bytes, read checked.
	const uint8 *translated = _translator ? _translator->process(key, name()) : name();
	const bool own = translated == name();
	auto nameByte = [&](int i) -> uint8 { return own ? name[i] : translated[i]; };

	uint8 *d = _printBuffer;
	const uint8 head[] = { 0xFC, 0x00, 0xF9, 0x01, 0xFB, 0x10, (uint8)_headLineYOffset, 0xFE };
	memcpy(d, head, sizeof(head));
	d += sizeof(head);
	int i = 0;
	const uint8 first = nameByte(0);
	// A first byte below 0x80 is a colour and not part of the name: 0x05 gives colour 5 and the
	// name starts at byte 1. Otherwise the colour is 3 and the first byte is printed too.
	if (!(first & 0x80)) {
		*d++ = first & 7;
		i = 1;
	} else {
		*d++ = 3;
	}
	for (int n = 0; n < kMaxNameBytes; n++) {
		const uint8 c = nameByte(i++);
		*d++ = c;
		if (c == 0xFF)
			break;
	}
	// A name of the game's own ends within its 25 bytes.
	assert(*(d - 1) == 0xFF);
	_gfx->printText(_printBuffer, own ? name.fileName() : FanTranslationHandlerDetection::kTranslationsFile);
	_dialogLineY = (uint8)(_headLineYOffset + kLineHeight);
}

// Only the script's own text is checked against a size; a translated one must contain its own
// 0xFF.
uint8 UI::textByte(uint32 i) const {
	if (!_textIsScripts)
		return _text[i];
	const uint32 at = (uint32)_textBase + i;
	return at < _scriptTextSize ? _scriptTextResource[at] : 0xFF;
}

void UI::printDialogStringBody() {
	uint8 *d = _printBuffer;
	const uint8 head[] = { 0xFC, 0x01, 0xF9, 0x01, 0xFE, _dialogColor, 0xFB, (uint8)(_speaker == 0 ? 40 : 24), _dialogLineY };
	memcpy(d, head, sizeof(head));
	d += sizeof(head);
	_lineEnd = 0;
	// Holds on a text's first line: the translation is looked up by the address where the text
	// begins, and _text then serves later lines and pages. An offset past the script's texts
	// leaves _text null with _textIsScripts set, so textByte answers 0xFF and the text is empty.
	if (_textPos == _textBase) {
		assert(_scriptTextResource);
		const uint8 *own = _textBase < _scriptTextSize ? _scriptTextResource + _textBase : nullptr;
		_text = own && _translator ? _translator->process(MEM_SCRIPT_TEXT_LOCATION + _textBase, own) : own;
		_textIsScripts = _text == own;
	}
	for (int n = 0; n < kMaxLineBytes; n++) {
		const uint8 c = textByte((uint32)(_textPos - _textBase));
		_textPos++;
		// Code 0xEE with controller layout 4 gives index 6 * 1 + 4 = 10, the letter B.
		if (c == 0xEC || c == 0xEE || c == 0xF0) {
			*d++ = (uint8)kButtonLetters[6 * ((c - 0xEC) / 2) + (_controllerConfig % 6)];
		} else if (c == 0xF2) {
			_lineEnd = 1;
			break;
		} else if (c == 0xF4) {
			// Marks the dialog for automatic page turns, which waitWithCursorAnim detects as a
			// number of at least 0x200. _speaker was taken earlier and does not change.
			_dialogNumber = (uint16)((_dialogNumber & 0xFF) | 0x200);
		} else if (c == 0xF6) {
			_lineEnd = 3;
			break;
		} else if (c == 0xFF) {
			// This case has to come before the colour codes, which would read 0xFF as colour 7.
			_textEnded = true;
			break;
		} else if (c >= 0xF8) {
			_dialogColor = c & 7;
			*d++ = 0xFE;
			*d++ = _dialogColor;
		} else {
			*d++ = c;
		}
	}
	*d = 0xFF;
	_gfx->printText(_printBuffer,
	                _textIsScripts ? _scriptTextSource : FanTranslationHandlerDetection::kTranslationsFile);
}

bool UI::checkStringPrintProgress() {
	if (_textEnded || _lineEnd == 3)
		return true;
	// With a name and a head offset of 0, lines stand at 9, 18 and on to 54; the next, 63, is past
	// 56, so a page holds six. Without a name it starts at 0 and holds seven.
	_dialogLineY += kLineHeight;
	return _dialogLineY > kLastLineY;
}

bool UI::waitWithCursorAnim(uint16 pressed) {
	if (pressed & 0x20)
		return true;
	if (_cursorDelay != 0 && --_cursorDelay != 0)
		return false;
	// Speaker 0 leaves before the cursor list is walked, so its page ends by the button alone,
	// even after code 0xF4.
	if (_speaker == 0)
		return false;
	const ResourcePointer frames = _scd->makePtr(MEM_UIDATA_10);
	// The list is made of byte pairs whose second byte is the delay in calls; a pair with delay 0
	// ends it.
	const uint8 delay = frames[_cursorFrame + 1];
	const uint8 type = _gfx->getVerbAreaType();
	ResourcePointer commands = _scd->makePtr(type == 0 ? MEM_UIDATA_07 : (type == 1 ? MEM_UIDATA_08 : MEM_UIDATA_09));
	// Both values are patched into the resident command list before it is queued: cursor frame 2
	// gives 20019 * 4 = 80076, then 80080.
	const uint32 value = ((uint32)_cursorFrame + 20017) * 4;
	ResourcePointer at = commands + 2;
	at.writeUINT32(value);
	at = commands + 12;
	at.writeUINT32(value + 4);
	_gfx->enqueueDrawCommands(commands);
	_cursorFrame += 2;
	_cursorDelay = delay;
	if (frames[_cursorFrame + 1] == 0) {
		// The list's end: an automatic page turn after one run of the cursor.
		if (_dialogNumber >= 0x200)
			return true;
		_cursorFrame = 0;
	}
	return false;
}

void UI::setVerbInterfaceMode(uint16 mode) {
	_verbInterfaceMode = mode;
	if (mode == kModeFlashLight) {
		_flashLight.x = 0;
		_flashLight.y = 0;
	}
}

void UI::moveFlashLight() {
	if (_verbInterfaceMode != kModeFlashLight)
		return;
	_gfx->transitionCommand(1);
	// The random number's sign bit decides between 0 and 1 pixel, drawn separately for each axis.
	const int16 jitterX = (int16)Util::rngMakeNumber() < 0 ? 1 : 0;
	_gfx->setScrollStep(4, (int16)((_flashLight.x >> 16) + jitterX));
	const int16 jitterY = (int16)Util::rngMakeNumber() < 0 ? 1 : 0;
	_gfx->setScrollStep(5, (int16)((_flashLight.y >> 16) - 40 + jitterY));
}

void UI::moveFlashLight(int32 dx, int32 dy) {
	if (dx != 0 && dy != 0)
		error("%s(): Invalid parameters", "moveFlashLight");
	if (dx != 0) {
		const int32 x = _flashLight.x + dx;
		// A step too far is refused, not shortened: in steps of 2 pixels from the centre, x stops
		// at 68 and -70.
		if (x >= kFlashLightMinX && x < kFlashLightEndX)
			_flashLight.x = x;
		return;
	}
	const int32 offsY = dy;
	assert(offsY != 0);
	const int32 y = _flashLight.y + offsY;
	if (y >= kFlashLightMinY && y < kFlashLightEndY)
		_flashLight.y = y;
}

// The caller must keep column and row inside the map. The light's bounds do so: x from -71 to 68
// gives (x + 72) >> 2 = 0 to 35, and y from -39 to 36 gives (y + 40) >> 2 = 0 to 19.
uint8 UI::checkFlashLightPos(int16 column, int16 row) const {
	assert(_scd);
	const ResourcePointer map = _scd->makePtr(MEM_UIDATA_00);
	return map[kLightMapColumns * row + column];
}

const char *UI::whyNoSaveHere() const {
	if (_videoPhoneMode != 0)
		return "The video phone is in use.";
	if (_verbInterfaceMode > kModeFlashLight)
		return "A keyboard is open.";
	if ((_progress2 & 0xFF) != kStepInput)
		return "The game saves only while the verbs tab waits for a choice.";
	return nullptr;
}

bool UI::canSaveHere() const {
	// These conditions mirror those of whyNoSaveHere, so the two must change together. The mask
	// ignores the flag bits above the step.
	return _videoPhoneMode == 0 && _verbInterfaceMode <= kModeFlashLight && (_progress2 & 0xFF) == kStepInput;
}

// The order and widths are the save format and must match readBlock: 8 bytes for a temporary save,
// 25 for a full one.
void UI::saveState(Common::WriteStream *stream, SaveFlags flags) const {
	stream->writeUint32BE(kSaveMagic);
	stream->writeUint16BE(_verbInterfaceMode);
	stream->writeUint16BE(_interpreterMode);
	if (flags & kSaveTemp)
		return;
	stream->writeUint16BE(_videoPhoneMode);
	stream->writeUint16BE(_inputStringLength);
	stream->writeByte(_verbIndex);
	// Comes back as _restoreHilite, which drawVerbsTab uses for the starting row when the menu is
	// next drawn.
	stream->writeByte(_lastHilite);
	stream->writeByte(_keyboardTransition ? 1 : 0);
	stream->writeByte((uint8)(_flashLight.status & 0xFF));
	stream->writeByte(_flashLight.object);
	stream->writeSint32BE(_flashLight.x);
	stream->writeSint32BE(_flashLight.y);
}

bool UI::readBlock(Common::ReadStream *stream, SaveFlags flags, SavedBlock &block) {
	if (stream->readUint32BE() != kSaveMagic || stream->eos())
		return false;
	block.verbInterfaceMode = stream->readUint16BE();
	block.interpreterMode = stream->readUint16BE();
	if (!(flags & kSaveTemp)) {
		block.videoPhoneMode = stream->readUint16BE();
		block.inputStringLength = stream->readUint16BE();
		block.verbIndex = stream->readByte();
		block.hilite = stream->readByte();
		// The raw byte is kept because blockIsPossible refuses values other than 0 and 1, which
		// the bool would hide.
		block.keyboardTransitionByte = stream->readByte();
		block.keyboardTransition = block.keyboardTransitionByte != 0;
		block.flashLight.status = stream->readByte();
		block.flashLight.object = stream->readByte();
		block.flashLight.x = stream->readSint32BE();
		block.flashLight.y = stream->readSint32BE();
	}
	return !stream->eos() && !stream->err();
}

bool UI::blockIsPossible(const SavedBlock &block, SaveFlags flags) {
	if (block.verbInterfaceMode > kModeLetterKeyboard)
		return false;
	// A keyboard outlasts its prompt only when the interpreter mode has just become 2: it then
	// answers the next prompt at once.
	if (block.verbInterfaceMode > kModeFlashLight && block.interpreterMode != 2)
		return false;
	// A temporary block holds just the two modes, so the remaining fields were not read and cannot
	// be judged.
	if (flags & kSaveTemp)
		return true;
	// Outside the game's own save command the game is saved only where the verbs tab waits for
	// input, with no video phone (canSaveHere).
	if (!(flags & kSaveInGame) && (block.verbInterfaceMode > kModeFlashLight || block.videoPhoneMode != 0))
		return false;
	// The flash light moves only inside its area.
	return block.keyboardTransitionByte <= 1 && block.flashLight.x >= kFlashLightMinX &&
	       block.flashLight.x < kFlashLightEndX && block.flashLight.y >= kFlashLightMinY &&
	       block.flashLight.y < kFlashLightEndY;
}

bool UI::checkState(Common::ReadStream *stream, SaveFlags flags) const {
	SavedBlock block{};
	return readBlock(stream, flags, block) && blockIsPossible(block, flags);
}

void UI::loadState(Common::ReadStream *stream, SaveFlags flags) {
	SavedBlock block{};
	// The whole block is read before a member is changed, so a short one is not half applied.
	if (!readBlock(stream, flags, block))
		error("%s(): Save file invalid or corrupt", "loadState");
	_verbInterfaceMode = block.verbInterfaceMode;
	_interpreterMode = block.interpreterMode;
	// The verbs tab and the dialog box restart from their first step, as their steps are not in
	// the block.
	_progress2 = kIdle;
	_progress1 = -1;
	if (flags & kSaveTemp)
		return;
	_videoPhoneMode = block.videoPhoneMode;
	_inputStringLength = block.inputStringLength;
	_verbIndex = block.verbIndex;
	_restoreHilite = block.hilite;
	// Has to follow the assignments above, which it overrides so that the menu opens at its first
	// row.
	if (flags & kSaveInGame) {
		resetVerbSelection();
		_restoreHilite = 0;
	}
	_keyboardTransition = block.keyboardTransition;
	_flashLight = block.flashLight;
}

} // End of namespace Veltrink
