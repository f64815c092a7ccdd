// The palette: 6-bit components, sent to the host as 8-bit values; fades and panel colours.

#include "vosk/vosk.h"

#include "common/debug.h"
#include "common/system.h"
#include "graphics/screen.h"

#include <assert.h>
#include <string.h>

namespace Vosk {

namespace {

// Colour components are kept as values from 0 to 63 in two tables: _paletteBuffer holds the
// colours wanted, _currentPalette the ones the fades work on. A fade moves _currentPalette step by
// step towards the wanted colours or to black and sends it to the host after each step. The panel
// setters fill only the wanted table, and values are widened to 8 bits only on their way out.
const uint8 PAL_96_1[96] = {
	0, 0, 0, 24, 0, 25, 0, 0, 29, 0, 3, 33, 0, 9, 38, 0, 17, 43, 0, 0, 50, 0, 22, 0,
	3, 31, 0, 0, 33, 12, 20, 35, 0, 0, 39, 25, 24, 0, 0, 28, 0, 0, 38, 0, 0, 48, 0, 0,
	50, 13, 0, 50, 25, 0, 51, 33, 0, 50, 40, 0, 63, 58, 24, 63, 63, 51, 56, 56, 56, 46, 46, 46,
	28, 28, 28, 18, 18, 18, 6, 6, 6, 14, 5, 0, 29, 13, 2, 42, 23, 0, 42, 30, 22, 49, 39, 35
};

const uint8 PAL_48_1[48] = {
	45, 22, 0, 61, 38, 1, 50, 50, 36, 22, 29, 22, 18, 25, 18, 11, 18, 11, 50, 50, 36, 22, 29, 22,
	18, 25, 18, 11, 18, 11, 61, 61, 61, 61, 38, 1, 54, 31, 1, 45, 22, 0, 15, 8, 0, 63, 63, 63
};

const int kFadeStepMillis = 16;

// A component above the 6-bit range is taken as the brightest, not wrapped.
inline uint8 to8Bit(uint8 v) {
	v = MIN<uint8>(v, 63);
	// Repeating the top two bits at the bottom stretches the range to its full width: 63 gives 252
	// | 3 = 255, 32 gives 128 | 2 = 130.
	return (uint8)((v << 2) | (v >> 4));
}

} // End of anonymous namespace

void VoskEngine::setupDefaultPalette() {
	memset(_currentPalette, 0, sizeof(_currentPalette));
	memset(_currentPalette + 255 * 3, 63, 3);
	updatePalette(768);
}

// The count is in components, three to a colour, so 624 sends colours 0 to 207 and leaves the
// panel colours above them alone.
void VoskEngine::updatePalette(int count) {
	assert(count <= 768);
	uint8 colors[768];
	for (int i = 0; i < count; i++)
		colors[i] = to8Bit(_currentPalette[i]);
	if (count / 3 > 0)
		_system->getPaletteManager()->setPalette(colors, 0, count / 3);
}

void VoskEngine::setPaletteRange(int first, int last) {
	assert(last - first + 1 <= 256);
	for (int i = first; i <= last; i++)
		setPaletteColor(i, _currentPalette[i * 3], _currentPalette[i * 3 + 1], _currentPalette[i * 3 + 2]);
}

// Bypasses _currentPalette, so a later updatePalette that covers this index replaces the colour.
void VoskEngine::setPaletteColor(uint8 index, uint8 r, uint8 g, uint8 b) {
	const uint8 color[3] = { to8Bit(r), to8Bit(g), to8Bit(b) };
	_system->getPaletteManager()->setPalette(color, index, 1);
}

void VoskEngine::setInventoryPanelColors() {
	if (_gameVersion == 3)
		loadData(1242, _paletteBuffer + 208 * 3, 96);
	else
		memcpy(_paletteBuffer + 208 * 3, PAL_96_1, sizeof(PAL_96_1));
}

void VoskEngine::setVerbPanelColors() {
	if (_gameVersion == 3)
		loadData(1241, _paletteBuffer + 240 * 3, 48);
	else
		memcpy(_paletteBuffer + 240 * 3, PAL_48_1, sizeof(PAL_48_1));
}

void VoskEngine::fadeIn(int count) {
	debugC(9, kDebugVosk, "fadeIn(%d)", count);
	flushScreenToBackend();
	// A component joins once t has come down to its target, so bright ones start first and all
	// arrive together at the end. From black, a target of 10 joins at t = 9 and goes 3, 6, 9, 10.
	for (int t = 63; t >= 0; t -= 3) {
		for (int i = 0; i < count; i++) {
			if (_paletteBuffer[i] >= t)
				_currentPalette[i] = MIN<int>(_currentPalette[i] + 3, _paletteBuffer[i]);
		}
		updatePalette(count);
		_screen->update();
		_system->delayMillis(kFadeStepMillis);
	}
}

void VoskEngine::fadeOut(int count) {
	debugC(9, kDebugVosk, "fadeOut(%d)", count);
	flushScreenToBackend();
	// The starting values serve as thresholds below, and stay behind as the target for a later
	// fadeIn.
	memcpy(_paletteBuffer, _currentPalette, count);
	for (int t = 0; t <= 63; t += 3) {
		for (int i = 0; i < count; i++) {
			if (_paletteBuffer[i] >= t)
				_currentPalette[i] = _currentPalette[i] < 3 ? 0 : _currentPalette[i] - 3;
		}
		updatePalette(count);
		_screen->update();
		_system->delayMillis(kFadeStepMillis);
	}
}

} // End of namespace Vosk

namespace Vosk {

void VoskEngine::scrollPalette(int first, int last) {
	uint8 lastColor[3];
	memcpy(lastColor, _currentPalette + last * 3, 3);
	// The ranges overlap, hence memmove, and the last colour is saved beforehand because it gets
	// overwritten. Colours A, B, C become C, A, B in the table; nothing is sent to the host here.
	memmove(_currentPalette + (first + 1) * 3, _currentPalette + first * 3, (last - first) * 3);
	memcpy(_currentPalette + first * 3, lastColor, 3);
}

void VoskEngine::darkenPalette(uint8 *palette, int first, int last, int amount) {
	for (int i = first * 3; i < (last + 1) * 3; i++)
		palette[i] = palette[i] > amount ? palette[i] - amount : 0;
}

} // End of namespace Vosk
