// The colour file COLORS.DAT (palettes of 256 six-bit RGB entries, no header), palette
// selection with cross-fades over timer ticks, rotation, and the palette request that the
// frame presentation carries out once a frame.

#include "common/system.h"
#include "common/textconsole.h"

#include "nibra/nibra.h"

namespace Nibra {

void NibraEngine::colorDatOpen() {
	if (_colorFile)
		return;
	_colorFile.reset(pathFOpen(Common::Path("COLORS.DAT", '/'), true));
	if (!_colorFile)
		error("Could not open COLORS.DAT");
}

void NibraEngine::colorDatClose() {
	_colorFile.reset();
}

void NibraEngine::colorDatReadEntry(uint16 index) {
	colorDatOpen();
	scriptAddWork(kFileReadWork + kPaletteBytes);
	const uint32 offset = ((uint32)index * kPaletteBytes) & 0xFFFF;
	// The palette number comes from the scene's scripts: the message names their file too.
	if (!_colorFile->seek(offset, SEEK_SET))
		error("COLORS.DAT: palette %u, asked for by the scene's NIBRA.OBJ, lies past the file's %u bytes", index,
		      (uint)_colorFile->size());
	if (_colorFile->read(_targetPalette, kPaletteBytes) != kPaletteBytes)
		error("COLORS.DAT is truncated while reading palette %u, asked for by the scene's NIBRA.OBJ", index);
	if (_engineVersion == 3)
		_targetPalette[0] = _targetPalette[1] = _targetPalette[2] = 0;
}

void NibraEngine::paletteLoadWithFade(uint16 index, uint16 ticks) {
	colorDatReadEntry(index);
	if (_fadeActive)
		memcpy(_fadeSource, _currentPalette, kPaletteBytes);
	if (ticks == 0) {
		_fadeActive = false;
		memcpy(_currentPalette, _targetPalette, kPaletteBytes);
		memcpy(_fadeSource, _targetPalette, kPaletteBytes);
		vsyncSetPalettePtr(_currentPalette);
		return;
	}
	_fadeActive = true;
	_fadeLength = (int16)ticks;
	_fadePosition = 0;
}

void NibraEngine::paletteFadeStep(uint16 ticks) {
	if (!_fadeActive)
		return;
	// Summed in 32 bits: a frame of many ticks (the machine slept) ends a long fade, where the
	// 16-bit sum would wrap to a position far before its start.
	const int32 position = (int32)_fadePosition + ticks;
	_fadePosition = (int16)MIN<int32>(position, 0x7FFF);
	if (position >= _fadeLength) {
		_fadePosition = _fadeLength;
		memcpy(_fadeSource, _targetPalette, kPaletteBytes);
		memcpy(_currentPalette, _targetPalette, kPaletteBytes);
		_fadeActive = false;
	} else {
		paletteInterpolate((uint16)_fadePosition, (uint16)_fadeLength);
	}
	vsyncSetPalettePtr(_currentPalette);
}

void NibraEngine::paletteInterpolate(uint16 position, uint16 length) {
	if (length == 0)
		return;
	const int32 len = (int16)length;
	const int32 pos = (int16)position;
	const int32 rest = (int16)(length - position);
	for (uint i = 0; i < kPaletteBytes; i++)
		_currentPalette[i] = (byte)((_fadeSource[i] * rest + _targetPalette[i] * pos) / len);
}

void NibraEngine::paletteApplyBrightness(uint16 amount) {
	_fadeActive = false;
	memcpy(_fadeSource, _currentPalette, kPaletteBytes);
	const uint shift = amount & 0xFF;
	for (uint i = 0; i < 256; i++) {
		const uint from = (i + 256 - shift) & 0xFF;
		memcpy(_currentPalette + 3 * i, _fadeSource + 3 * from, 3);
	}
	vsyncSetPalettePtr(_currentPalette);
}

void NibraEngine::vsyncSetPalettePtr(const byte *palette) {
	_pendingPalette = palette;
	_palettePending = 2;
}

void NibraEngine::paletteVsyncFlip() {
	if (_palettePending == 0)
		return;
	paletteRealize(_pendingPalette);
	_palettePending = 0;
}

void NibraEngine::paletteConvertRgbToLogical(const byte *source, byte *destination) {
	for (uint i = 0; i < 256; i++) {
		destination[4 * i + 2] = (byte)(source[3 * i] * 4);
		destination[4 * i + 1] = (byte)(source[3 * i + 1] * 4);
		destination[4 * i] = (byte)(source[3 * i + 2] * 4);
	}
}

void NibraEngine::paletteRealize(const byte *palette) {
	if (palette)
		paletteConvertRgbToLogical(palette, _logicalPalette);
	_logicalPalette[4 * 255] = _logicalPalette[4 * 255 + 1] = _logicalPalette[4 * 255 + 2] = 255;
	_logicalPalette[0] = _logicalPalette[1] = _logicalPalette[2] = 0;
	byte table[kPaletteBytes];
	for (uint i = 0; i < 256; i++) {
		table[3 * i] = _logicalPalette[4 * i + 2];
		table[3 * i + 1] = _logicalPalette[4 * i + 1];
		table[3 * i + 2] = _logicalPalette[4 * i];
	}
	g_system->getPaletteManager()->setPalette(table, 0, 256);
}

} // End of namespace Nibra
