// Stand-ins for the display services the disc animation player uses, until the display
// start-up, colour tables and view ports arrive: the contribution factors, plane transparency,
// the colour table with its upload, and picture drawing for the cases the player uses (a
// bitmap or run-length picture copied to a bitmap picture or a view port's current page, and
// filling a picture).

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/cdi/compositor.h"
#include "quon/quon.h"

namespace Quon {

namespace {

const uint32 kFactorA = 0xDB000000;
const uint32 kFactorB = 0xDC000000;
const int kPicWidth = 10;
const int kPicHeight = 12;
const int kPicPixels = 18;
const uint16 kRunLengthRows = 0x0100;

int colorWord(int i) {
	return i + i / 64 + 1;
}

} // End of anonymous namespace

void QuonEngine::setICF(int16 factorA, int16 factorB) {
	_cdiCompositor->dcWrfi(_videoPath, _fctA, 4, kFactorA | (uint32)(factorA & 0x3F));
	_cdiCompositor->dcWrfi(_videoPath, _fctB, 4, kFactorB | (uint32)(factorB & 0x3F));
}

void QuonEngine::setPlaneTransparency(int16 mix, int16 keyA, int16 keyB) {
	uint32 word = 0xC1000000 | (mix == 0 ? 0x800000 : 0) | (keyA != 0 ? 1 : 0) | (keyB != 0 ? 0x100 : 0);
	for (int i = 0; i < 2; i++)
		_cdiCompositor->dcWrli(_videoPath, _displayLct[0][i], 0, 2, word);
}

void QuonEngine::setPackedColor(uint16 index, uint32 rgb) {
	if (index > 255)
		return;
	_colorTable[colorWord(index)] = (uint32)(0x80 + index % 64) << 24 | (rgb & 0xFFFFFF);
	_colorLow = MIN<int16>(_colorLow, (int16)index);
	_colorHigh = MAX<int16>(_colorHigh, (int16)index);
}

uint32 QuonEngine::getPackedColor(uint16 index) {
	return index > 255 ? 0 : _colorTable[colorWord(index)] & 0xFFFFFF;
}

void QuonEngine::changeColorsImm() {
	if (_colorLow <= _colorHigh) {
		const int b = colorWord(_colorLow), e = colorWord(_colorHigh);
		byte words[kColorTableWords * 4];
		for (int i = b; i <= e; i++)
			WRITE_BE_UINT32(words + 4 * (i - b), _colorTable[i]);
		_cdiCompositor->dcWrfct(_videoPath, _fctA, kColorTableInstruction + b, e - b + 1, words);
	}
	_colorLow = 256;
	_colorHigh = 0;
}

byte *QuonEngine::viewPortAt(int i) const {
	if (!_viewPortList || i >= MIN<int>(READ_BE_UINT16(_viewPortList), 8))
		return nullptr;
	return getResolvedPtr(_viewPortList, 8 + 4 * i);
}

void QuonEngine::drawPic(byte *source, byte *destination, int16 x, int16 y) {
	if (destination && (destination[0] & 0x80))
		destination = getResolvedPtr(destination, 32);
	if (!source || !destination)
		return;
	const byte *from = getResolvedPtr(source, kPicPixels);
	byte *to = getResolvedPtr(destination, kPicPixels);
	if (!from || !to) {
		warning("QuonEngine::drawPic(): The picture has no pixels");
		return;
	}
	const int sw = READ_BE_UINT16(source + kPicWidth), sh = READ_BE_UINT16(source + kPicHeight);
	const int dw = READ_BE_UINT16(destination + kPicWidth), dh = READ_BE_UINT16(destination + kPicHeight);
	const bool runs = (READ_BE_UINT16(source) & kRunLengthRows) != 0;
	// Run-length rows are read no further than the registered memory they lie in.
	uint32 avail = (uint32)sw * sh;
	if (runs) {
		avail = 0;
		const uint32 address = _cdiCompositor->busAddress(from);
		if (!address || !_cdiCompositor->hostSpan(address, &avail))
			return;
	}
	const byte *end = from + avail;
	for (int row = 0; row < sh; row++) {
		int col = 0;
		auto put = [&](byte colour, int n) {
			for (; n > 0 && col < sw; n--, col++) {
				const int tx = x + col, ty = y + row;
				if (tx >= 0 && ty >= 0 && tx < dw && ty < dh)
					to[ty * dw + tx] = colour;
			}
		};
		if (!runs) {
			for (int i = 0; i < sw; i++)
				put(from[row * sw + i], 1);
			continue;
		}
		for (;;) {
			if (from >= end)
				return;
			const byte b = *from++;
			if (!(b & 0x80)) {
				put(b, 1);
				continue;
			}
			if (from >= end)
				return;
			const byte n = *from++;
			put(b & 0x7F, n == 0 ? sw : n);
			if (n == 0)
				break;
		}
	}
}

void QuonEngine::fillPic(byte *picture, byte colour) {
	if (picture && (picture[0] & 0x80))
		picture = getResolvedPtr(picture, 32);
	byte *pixels = picture ? getResolvedPtr(picture, kPicPixels) : nullptr;
	if (pixels)
		memset(pixels, colour, (size_t)READ_BE_UINT16(picture + kPicWidth) * READ_BE_UINT16(picture + kPicHeight));
}

} // End of namespace Quon
