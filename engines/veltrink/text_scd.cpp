// The console's text printer.

#include "veltrink/text_scd.h"

#include "common/textconsole.h"

namespace Veltrink {

// Starts idle: draw returns at once until a text is enqueued. Font and width table must be set
// before the first glyph, since a size of 0 makes any glyph an error.
TextRenderer_SCD::TextRenderer_SCD(Animator *animator)
	: _needsPrint(0), _suspended(0), _x(0), _y(0), _fixedPitch(0), _printDelay(0), _delayCounter(0), _color(0),
	  _textPos(nullptr), _textSource(nullptr), _animator(animator), _font(nullptr), _fontSize(0), _charWidths(nullptr),
	  _charWidthsSize(0) {
}

void TextRenderer_SCD::setFont(const uint8 *font, uint32 size) {
	_font = font;
	_fontSize = size;
}

void TextRenderer_SCD::setCharWidthTable(const uint8 *widths, uint32 size) {
	_charWidths = widths;
	_charWidthsSize = size;
}

// The text is not copied and must stay in place until its end code is read. The delay goes back to
// 0 here, so setPrintDelay has to follow this call; position, colour and pitch carry over.
void TextRenderer_SCD::enqueuePrintJob(const uint8 *text, const char *source) {
	_textPos = text;
	_textSource = source;
	_needsPrint = 1;
	_printDelay = 0;
	_delayCounter = 0;
}

void TextRenderer_SCD::setPrintDelay(uint16 delay) {
	_printDelay = delay;
}

void TextRenderer_SCD::reset() {
	_needsPrint = 0;
}

// The wait is counted in calls. With a delay of 3, a glyph sets the counter to 3 and the same call
// lowers it to 2; two more calls bring it to 0 and the fourth draws the next glyph. With a delay
// of 0 the next glyph follows in the same call.
void TextRenderer_SCD::draw() {
	if (_needsPrint != 1 || _suspended)
		return;
	int first = -1, count = 0;
	const uint8 *in = _textPos;
	bool stop = false;
	while (!stop) {
		if (_delayCounter) {
			_delayCounter--;
			break;
		}
		// Control codes are read on at once; a glyph or a new delay goes back to the wait.
		for (;;) {
			_delayCounter = _printDelay;
			const uint8 c = *in++;
			if (c < 0x20)
				continue;
			if (c <= 0xF6) {
				const int row = _y / 8;
				first = first < 0 ? row : MIN(first, row);
				// A glyph off the tile grid touches two tile rows: y 12 gives rows 12 / 8 = 1 to
				// 19 / 8 = 2, a count of 2.
				count = MAX(count, (_y + 7) / 8 - first + 1);
				const uint16 glyph = (uint16)(c - 0x20);
				drawGlyph(glyph);
				if (glyph >= _charWidthsSize)
					error("%s%s(): Invalid char %04X", sourcePrefix().c_str(), "draw", glyph);
				_x = (uint16)(_x + (_fixedPitch ? (int)kFixedAdvance : (int)_charWidths[glyph]));
				break;
			}
			switch (c) {
			case 0xF7:
				_fixedPitch = *in++ != 0;
				continue;
			case 0xF8:
				in += 2;
				continue;
			case 0xF9:
				in += 1;
				continue;
			case 0xFA:
				in += 2;
				_suspended = 1;
				stop = true;
				break;
			case 0xFB:
				_x = in[0];
				_y = in[1];
				in += 2;
				continue;
			case 0xFC:
				_printDelay = *in++;
				_delayCounter = _printDelay;
				break;
			case 0xFD:
				in += 1;
				_y = (uint16)(_y + kLineHeight);
				_x = kLineFeedColumn;
				continue;
			case 0xFE:
				_color = *in++;
				continue;
			default: // 0xFF
				_needsPrint = 0;
				stop = true;
				break;
			}
			break;
		}
	}
	_textPos = in;
	if (first >= 0)
		_animator->renderTextBuffer((uint16)first, (uint8)count);
}

// Operand sizes have to match those in draw. For F8 FF 00 FF the first FF is skipped as an operand
// and the result is 4.
int32 TextRenderer_SCD::textLength(const uint8 *text, uint32 available) {
	uint32 i = 0;
	while (i < available) {
		const uint8 c = text[i++];
		switch (c) {
		case 0xF7:
		case 0xF9:
		case 0xFC:
		case 0xFD:
		case 0xFE:
			i += 1;
			break;
		case 0xF8:
		case 0xFA:
		case 0xFB:
			i += 2;
			break;
		case 0xFF:
			return (int32)i;
		default:
			break;
		}
	}
	return -1;
}

Common::String TextRenderer_SCD::sourcePrefix() const {
	return _textSource ? Common::String::format("%s: ", _textSource) : Common::String();
}

void TextRenderer_SCD::drawGlyph(uint16 glyph) {
	int x = _x;
	if (_fixedPitch && (glyph == 0x11 || glyph == 0x29))
		x++; // the narrow one and capital I sit in the middle of the fixed pitch
	// The first size test keeps the subtraction from wrapping below zero.
	if (!_font || 8u * glyph >= _fontSize || _fontSize - 8u * glyph < 8)
		error("%s%s(): Invalid char %04X", sourcePrefix().c_str(), "drawGlyph", glyph);
	uint8 *buffer = _animator->getTextRenderBuffer();
	const uint8 *pattern = _font + 8 * glyph;
	const uint8 nibble = _color & 0x0F;
	for (int row = 0; row < 8; row++) {
		const int py = _y + row;
		// Positions come from the text: what falls outside the layer is not drawn.
		if (py >= kBufferHeight)
			break;
		for (int i = 0; i < 8; i++) {
			const int px = x + i;
			if (!(pattern[row] & (0x80 >> i)) || px >= kBufferWidth)
				continue;
			// A tile takes 32 bytes, 4 per pixel row, and 32 tiles make a 1024-byte row. Pixel
			// (13, 10) is in byte 1024 + 8 + 32 + 2 = 1066; its x is odd, so it takes the low
			// nibble.
			uint8 &b = buffer[(py / 8) * 1024 + (py % 8) * 4 + (px / 8) * 32 + (px % 8) / 2];
			b = (px & 1) ? (uint8)((b & 0xF0) | nibble) : (uint8)((b & 0x0F) | (nibble << 4));
		}
	}
}

} // End of namespace Veltrink
