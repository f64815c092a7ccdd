#include "frellington/text.h"

#include "common/file.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include "frellington/font.h"
#include "frellington/frellington.h"
#include "frellington/screen.h"

namespace Frellington {

Common::String readTextRecord(Common::SeekableReadStream &stream, int index) {
	Common::String text;
	if (index < 0 || (int64)index * kTextRecordSize >= stream.size()) {
		Common::fileWarning(stream, "record %d lies beyond the text file", index);
		return text;
	}
	stream.seek((int64)index * kTextRecordSize);
	byte record[kTextRecordSize];
	const uint32 got = stream.read(record, kTextRecordSize);
	for (uint32 i = 0; i < got; i++) {
		const char c = (char)(record[i] ^ kTextMask);
		if (c == kTextTerminator)
			return text;
		text += c;
	}
	// No terminator: the last byte of the record is not part of the text.
	if (text.size() >= kTextRecordSize)
		text = Common::String(text.c_str(), kTextRecordSize - 1);
	return text;
}

Common::String FrellingtonEngine::loadString(const char *baseName, int index, int unused) {
	(void)unused;
	const Common::String fileName = Common::String::format("%s.txt", baseName);
	Common::File file;
	if (!file.open(Common::Path(fileName)))
		error("FrellingtonEngine::loadString() Could not open %s", fileName.c_str());
	return readTextRecord(file, index);
}

void FrellingtonEngine::displayText(const char *baseName, int index, int unused1, int x, int y, int unused2) {
	(void)unused2;
	_currentText = loadString(baseName, index, unused1);
	drawCurrentText(x, y, nullptr);
}

void FrellingtonEngine::drawCurrentTextToSurface(Graphics::Surface *surface, int x, int y) {
	drawCurrentText(x, y, surface);
}

void FrellingtonEngine::drawCurrentText(int x, int y, Graphics::Surface *surface) {
	static const int kLineWidth = 150;
	const int textWidth = _fontQJInv ? _fontQJInv->getTextWidth(_currentText) : 0;
	int left, top = y, feet = 0;
	byte colour;
	if (x != -1) {
		left = x - 75;
		colour = 15;
	} else if (isActorBexel()) {
		left = _bexelX - 75;
		colour = 4;
		feet = _bexelY;
	} else {
		left = _fennickX - 75;
		colour = 119;
		feet = _fennickY;
	}
	if (left < 0)
		left = 5;
	else if (left > 169)
		left = 165;
	if (x == -1) {
		top = feet - 63 - 15 * (textWidth / kLineWidth);
		if (top < 0)
			top = feet + 15;
	}

	if (surface) {
		if (_fontQJInv)
			_fontQJInv->drawWrappedText(surface, _currentText, left, top, kLineWidth, 0);
		if (_fontQJ)
			_fontQJ->drawWrappedText(surface, _currentText, left, top, kLineWidth, colour);
	} else {
		_screen->drawWrappedText(_fontQJInv.get(), _currentText, left, top, kLineWidth, 0);
		_screen->drawWrappedText(_fontQJ.get(), _currentText, left, top, kLineWidth, colour);
	}
	_isTextVisible = true;
	_currentTextX = x;
	_currentTextY = y;
}

void FrellingtonEngine::displayTextLines(const char *baseName, int firstIndex, int x, int y, int count) {
	for (int i = 0; i < count || (count < 0 && i == 0); i++) {
		displayText(baseName, firstIndex + i, 0, x, y, 0);
		_isTextVisible = false;
		waitMillis(count < 0 ? (uint32)-count : 3000);
		refreshActors();
	}
}

} // End of namespace Frellington
