#include "tormvale/cel.h"

#include <string.h>

namespace Tormvale {

AnimationCelReader::AnimationCelReader(const AnimationCel &cel)
	: _width((int16)cel.width), _height((int16)cel.height), _pos(cel.data.data()),
	  _end(cel.data.data() + cel.data.size()), _state(0), _packetsLeft(0), _transparentLeft(0), _literalLeft(0),
	  _ranOut(false) {
}

bool AnimationCelReader::dataFillsCel(const AnimationCel &cel) {
	// Passing over the runs costs a step per packet, never a pixel buffer.
	AnimationCelReader reader(cel);
	reader.readPixels(nullptr, (int32)reader._width * (int32)reader._height);
	return !reader._ranOut;
}

byte AnimationCelReader::readPixelAfterRun() {
	// Between runs: the packet headers up to the next pixel are read as a run of one.
	byte pixel = 0;
	readPixels(&pixel, 1);
	return pixel;
}

void AnimationCelReader::readPixels(byte *out, int32 n) {
	// The runs go out whole, with the packet headers between them read as they come.
	while (n > 0) {
		switch (_state) {
		case 0:
			if (_pos >= _end) {
				// The packed bytes are used up: all the rest is transparent.
				_ranOut = true;
				if (out)
					memset(out, 0, n);
				return;
			}
			_packetsLeft = nextByte();
			if (_packetsLeft == 0) {
				_transparentLeft = nextByte();
				_state = 5;
			} else {
				_state = 1;
			}
			break;
		case 1:
			_transparentLeft = nextByte();
			_state = 2;
			break;
		case 2:
		case 5:
			if (_transparentLeft > 0) {
				const int32 k = MIN(n, _transparentLeft);
				if (out) {
					memset(out, 0, k);
					out += k;
				}
				_transparentLeft -= k;
				n -= k;
			} else if (_state == 2) {
				_literalLeft = 4 * nextByte();
				_literalLeft += nextByte();
				_state = 3;
			} else {
				_state = 0;
			}
			break;
		case 3:
			if (_literalLeft > 0) {
				// Bytes the data lacks read as 0.
				const int32 k = MIN(n, _literalLeft);
				const int32 present = MIN<int32>(k, (int32)(_end - _pos));
				if (present < k)
					_ranOut = true;
				if (out) {
					memcpy(out, _pos, present);
					memset(out + present, 0, k - present);
					out += k;
				}
				_pos += present;
				_literalLeft -= k;
				n -= k;
			} else {
				_state = 4;
			}
			break;
		default:
			_packetsLeft--;
			if (_packetsLeft > 0) {
				_state = 1;
			} else {
				_transparentLeft = nextByte();
				_state = 5;
			}
			break;
		}
	}
}

AnimationCelScalingFilter::AnimationCelScalingFilter(AnimationCelReader &source, int16 scale)
	: _source(source), _sourceWidth(source.getWidth()), _sourceHeight(source.getHeight()), _stepY(0),
	  _remainderY(0), _rowsLeft(0), _errorY(0), _firstRow(true), _rowPos(0) {
	_scaledWidth = (uint16)((int32)_sourceWidth * scale / 100);
	_scaledHeight = (uint16)((int32)_sourceHeight * scale / 100);
	if (_scaledWidth > 0) {
		// Each column steps on by the quotient, and by one more where the error term has run
		// down to 0 or below; that never reaches past the source row.
		const int32 stepX = _sourceWidth / _scaledWidth;
		const int32 remainderX = _sourceWidth - stepX * _scaledWidth;
		_columns.resize(_scaledWidth);
		int32 column = 0, errorX = _scaledWidth;
		for (int c = 0; c < _scaledWidth; c++) {
			_columns[c] = (uint16)column;
			column += stepX;
			if (errorX <= 0) {
				column++;
				errorX += _scaledWidth;
			}
			errorX -= remainderX;
		}
		_sourceRow.resize(_sourceWidth);
		_row.resize(_scaledWidth);
	}
	if (_scaledHeight > 0) {
		_stepY = _sourceHeight / _scaledHeight;
		_remainderY = _sourceHeight - _stepY * _scaledHeight;
	}
	_rowsLeft = _scaledWidth > 0 ? _scaledHeight : 0;
	_errorY = _scaledHeight;
	_rowPos = _scaledWidth;
}

bool AnimationCelScalingFilter::nextRow(byte *out) {
	if (_rowsLeft <= 0)
		return false;
	if (!_firstRow) {
		// The rows between this one and the last are passed over.
		int32 n = _stepY;
		if (_errorY <= 0) {
			n++;
			_errorY += _scaledHeight;
		}
		_errorY -= _remainderY;
		_source.skipRows(n - 1);
	}
	_firstRow = false;
	_rowsLeft--;
	_source.readRow(_sourceRow.data());
	const byte *src = _sourceRow.data();
	const uint16 *columns = _columns.data();
	for (int c = 0; c < _scaledWidth; c++)
		out[c] = src[columns[c]];
	return true;
}

byte AnimationCelScalingFilter::readPixel() {
	if (_rowPos >= (int32)_scaledWidth) {
		if (!nextRow(_row.data()))
			return 0;
		_rowPos = 0;
	}
	return _row[_rowPos++];
}

void AnimationCelScalingFilter::readRow(byte *out) {
	if (!nextRow(out))
		memset(out, 0, _scaledWidth);
}

void AnimationCelScalingFilter::skipRows(int32 rows) {
	byte *scratch = _row.data();
	while (rows-- > 0)
		readRow(scratch);
}

} // End of namespace Tormvale
