#include "veltrink/ui.h"

#include "common/textconsole.h"

#include "veltrink/memmap.h"
#include "veltrink/presentation.h"
#include "veltrink/saveload.h"
#include "veltrink/util.h"

#include <assert.h>

namespace Veltrink {

namespace {

const uint16 kIdle = 0xFFFF;
// The prompt's step while the verb menu waits for input.
const uint8 kPromptStep = 103;

// Where the light may go, in 16.16 pixels from the centre: x from -71 up to 69, y from -39
// up to 37, both ends exclusive at the top.
const int32 kFlashLightMinX = -71 * 0x10000;
const int32 kFlashLightEndX = 69 * 0x10000;
const int32 kFlashLightMinY = -39 * 0x10000;
const int32 kFlashLightEndY = 37 * 0x10000;

// The flash light's map: 36 columns by 20 rows of 4-pixel cells.
const int kLightMapColumns = 36;

} // End of anonymous namespace

UI::UI(GraphicsEngine *gfx, CmdQueue *queue, const ResourcePointer *scd, FanTranslationHandler *translator)
	: _gfx(gfx), _queue(queue), _scd(scd), _translator(translator), _headLineYOffset(0), _controllerConfig(0),
	  _progress1(-1), _interpreterMode(0), _verbIndex(0), _videoPhoneMode(0), _inputStringLength(0), _selectedVerb(0),
	  _lastHilite(0), _restoreHilite(0), _verbInterfaceMode(kModeVerbs), _keyboardTransition(false),
	  _scriptVerbsArray(nullptr), _scriptSentenceArray(nullptr), _progress2(kIdle) {
}

void UI::setVerbInterfaceMode(uint16 mode) {
	_verbInterfaceMode = mode;
	if (mode == kModeFlashLight) {
		_flashLight.x = 0;
		_flashLight.y = 0;
	}
}

bool UI::drawVerbs() {
	error("%s(): The verbs tab is not there yet", "drawVerbs");
}

bool UI::verbsTabInputPrompt(const InputState &) {
	error("%s(): The verbs tab is not there yet", "verbsTabInputPrompt");
}

void UI::moveFlashLight() {
	if (_verbInterfaceMode != kModeFlashLight)
		return;
	_gfx->transitionCommand(1);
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

uint8 UI::checkFlashLightPos(int16 column, int16 row) const {
	assert(_scd);
	const ResourcePointer map = _scd->makePtr(MEM_UIDATA_00);
	return map[kLightMapColumns * row + column];
}

bool UI::canSaveHere() const {
	return _videoPhoneMode == 0 && _verbInterfaceMode <= kModeFlashLight && (_progress2 & 0xFF) == kPromptStep;
}

void UI::saveState(Common::WriteStream *stream, SaveFlags flags) const {
	stream->writeUint32BE(kSaveMagic);
	stream->writeUint16BE(_verbInterfaceMode);
	stream->writeUint16BE(_interpreterMode);
	if (flags & kSaveTemp)
		return;
	stream->writeUint16BE(_videoPhoneMode);
	stream->writeUint16BE(_inputStringLength);
	stream->writeByte(_verbIndex);
	stream->writeByte(_lastHilite);
	stream->writeByte(_keyboardTransition ? 1 : 0);
	stream->writeByte((uint8)(_flashLight.status & 0xFF));
	stream->writeByte(_flashLight.object);
	stream->writeSint32BE(_flashLight.x);
	stream->writeSint32BE(_flashLight.y);
}

void UI::loadState(Common::ReadStream *stream, SaveFlags flags) {
	if (stream->readUint32BE() != kSaveMagic || stream->eos())
		error("%s(): Save file invalid or corrupt", "loadState");
	_verbInterfaceMode = stream->readUint16BE();
	_interpreterMode = stream->readUint16BE();
	_progress2 = kIdle;
	_progress1 = -1;
	if (flags & kSaveTemp)
		return;
	_videoPhoneMode = stream->readUint16BE();
	_inputStringLength = stream->readUint16BE();
	_verbIndex = stream->readByte();
	_restoreHilite = stream->readByte();
	if (flags & kSaveInGame) {
		resetVerbSelection();
		_restoreHilite = 0;
	}
	_keyboardTransition = stream->readByte() != 0;
	_flashLight.status = stream->readByte();
	_flashLight.object = stream->readByte();
	_flashLight.x = stream->readSint32BE();
	_flashLight.y = stream->readSint32BE();
	if (stream->eos() || stream->err())
		error("%s(): Save file invalid or corrupt", "loadState");
}

} // End of namespace Veltrink
