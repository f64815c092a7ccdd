#include "tormvale/cel.h"

namespace Tormvale {

AnimationCelReader::AnimationCelReader(const AnimationCel &cel)
	: _width((int16)cel.width), _height((int16)cel.height), _pos(cel.data.data()),
	  _end(cel.data.data() + cel.data.size()), _state(0), _packetsLeft(0), _transparentLeft(0), _literalLeft(0) {
}

byte AnimationCelReader::readPixelAfterRun() {
	for (;;) {
		switch (_state) {
		case 0:
			if (_pos >= _end)
				return 0;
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
			if (_transparentLeft > 0) {
				_transparentLeft--;
				return 0;
			}
			_literalLeft = 4 * nextByte();
			_literalLeft += nextByte();
			_state = 3;
			break;
		case 3:
			if (_literalLeft > 0) {
				_literalLeft--;
				return nextByte();
			}
			_state = 4;
			break;
		case 4:
			_packetsLeft--;
			if (_packetsLeft > 0) {
				_state = 1;
			} else {
				_transparentLeft = nextByte();
				_state = 5;
			}
			break;
		default:
			if (_transparentLeft > 0) {
				_transparentLeft--;
				return 0;
			}
			_state = 0;
			break;
		}
	}
}

AnimationCelScalingFilter::AnimationCelScalingFilter(AnimationCelReader &source, int16 scale)
	: _source(source), _sourceWidth(source.getWidth()), _sourceHeight(source.getHeight()),
	  _stepX(0), _remainderX(0), _stepY(0), _remainderY(0), _state(0), _column(0), _rowsLeft(0), _sourceLeft(0),
	  _errorX(0), _errorY(0) {
	_scaledWidth = (uint16)((int32)_sourceWidth * scale / 100);
	_scaledHeight = (uint16)((int32)_sourceHeight * scale / 100);
	if (_scaledWidth > 0) {
		_stepX = _sourceWidth / _scaledWidth;
		_remainderX = _sourceWidth - _stepX * _scaledWidth;
	}
	if (_scaledHeight > 0) {
		_stepY = _sourceHeight / _scaledHeight;
		_remainderY = _sourceHeight - _stepY * _scaledHeight;
	}
	_rowsLeft = _scaledWidth > 0 ? _scaledHeight : 0;
	_errorY = _scaledHeight;
}

byte AnimationCelScalingFilter::readPixel() {
	for (;;) {
		if (_state == 0) {
			if (_rowsLeft <= 0)
				return 0;
			_column = 0;
			_errorX = _scaledWidth;
			_sourceLeft = _sourceWidth;
			_state = 1;
		}
		if (_column < _scaledWidth) {
			const byte p = _source.readPixel();
			_column++;
			_sourceLeft--;
			discard(_stepX - 1);
			_sourceLeft -= _stepX - 1;
			if (_errorX <= 0) {
				discard(1);
				_sourceLeft--;
				_errorX += _scaledWidth;
			}
			_errorX -= _remainderX;
			return p;
		}
		_rowsLeft--;
		if (_rowsLeft > 0) {
			int32 n = _stepY;
			if (_errorY <= 0) {
				n++;
				_errorY += _scaledHeight;
			}
			_errorY -= _remainderY;
			discard((int32)_sourceWidth * (n - 1) + _sourceLeft);
		}
		_state = 0;
	}
}

} // End of namespace Tormvale
