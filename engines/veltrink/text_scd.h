#ifndef VELTRINK_TEXT_SCD_H
#define VELTRINK_TEXT_SCD_H

// The console's text printer: texts of character codes and control codes (position, colour,
// pitch, print delay, line feed, end) printed a character every few frames, each glyph an 8 x 8
// one-bit pattern with a proportional advance, drawn in 4-bit colour into the animator's text
// layer, whose changed tile rows the animator then uploads.

#include "common/str.h"

#include "veltrink/gfxparts.h"

namespace Veltrink {

class TextRenderer_SCD : public TextRenderer {
public:
	enum { kBufferWidth = 256, kBufferHeight = 64, kFixedAdvance = 9, kLineFeedColumn = 24, kLineHeight = 9 };

	explicit TextRenderer_SCD(Animator *animator);

	void setFont(const uint8 *font, uint32 size) override;
	void setCharWidthTable(const uint8 *widths, uint32 size) override;
	void enqueuePrintJob(const uint8 *text, const char *source = nullptr) override;
	void setPrintDelay(uint16 delay) override;
	void draw() override;
	void reset() override;
	bool needsPrint() const override { return _needsPrint != 0; }

	void drawGlyph(uint16 glyph);
	// "NAME: " of the file the text being printed came from, for the errors about its bytes.
	Common::String sourcePrefix() const;

	// The bytes the printer reads of a text, its end code included, or -1 when the text has no
	// end within the given bytes (an operand of a control code may hold the end code's value).
	static int32 textLength(const uint8 *text, uint32 available);

	uint16 x() const { return _x; }
	uint16 y() const { return _y; }
	uint8 color() const { return _color; }
	bool suspended() const { return _suspended != 0; }

private:
	uint8 _needsPrint;
	uint8 _suspended;
	uint16 _x, _y;
	uint8 _fixedPitch;
	uint16 _printDelay;
	uint16 _delayCounter;
	uint8 _color;
	const uint8 *_textPos;
	const char *_textSource; // the file the text being printed came from; null when none is known
	Animator *_animator;
	const uint8 *_font;
	uint32 _fontSize;
	const uint8 *_charWidths;
	uint32 _charWidthsSize;
};

} // End of namespace Veltrink

#endif
