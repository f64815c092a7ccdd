#include "quorvaine/graphics/cft_font.h"

#include "common/endian.h"
#include "graphics/surface.h"

namespace Quorvaine {

int parseCftFont(const Common::Array<byte> &data, const Common::String &path, CftFontResource &font) {
	if (data.size() < kCftPixelsOffset)
		return 1;
	font = CftFontResource();
	font.path = path;
	font.header.resize(kCftHeaderKeptSize);
	memcpy(font.header.data(), data.data(), kCftHeaderKeptSize);
	uint32 nameLength = 0;
	while (nameLength < kCftNameSize && data[nameLength] != 0)
		nameLength++;
	font.name = Common::String((const char *)data.data(), nameLength);

	font.stripWidth = READ_LE_UINT32(&data[kCftStripWidthOffset]);
	font.stripHeight = READ_LE_UINT32(&data[kCftStripHeightOffset]);
	const uint64 stripBytes = (uint64)font.stripWidth * font.stripHeight;
	if (font.stripWidth == 0 || font.stripHeight == 0 || stripBytes > data.size() - kCftPixelsOffset)
		return 2;
	font.stripPixels.resize((uint32)stripBytes);
	memcpy(font.stripPixels.data(), &data[kCftPixelsOffset], (size_t)stripBytes);
	return 0;
}

QuorvaineCftFont::QuorvaineCftFont(const CftFontResource &resource)
	: _resource(&resource), _fontHeight(0), _drawRows(0), _defaultWidth(0), _maxCharWidth(0), _drawSteps(0) {
	const Common::Array<byte> &header = resource.header;
	if (header.size() < kCftDefaultWidthOffset || resource.stripWidth == 0 || resource.stripHeight == 0)
		return;
	// A strip whose pixels are not all there would be read past its end: such a font stays
	// invalid as well.
	if ((uint64)resource.stripWidth * resource.stripHeight > resource.stripPixels.size())
		return;

	_fontHeight = READ_LE_UINT16(&header[kCftHeightOffset]);
	_drawRows = (int32)MIN<uint32>(resource.stripHeight - 1, 0x7FFFFFFF);
	if (_fontHeight <= 0)
		_fontHeight = _drawRows;
	// The default width lies just past the shortest header this constructor accepts.
	_defaultWidth = header.size() >= kCftDefaultWidthOffset + 2 ? READ_LE_UINT16(&header[kCftDefaultWidthOffset]) : 0;

	for (uint32 c = 0; c < 256; c++) {
		const uint32 column = READ_LE_UINT16(&header[kCftColumnsOffset + 2 * c]);
		const uint32 width = READ_LE_UINT16(&header[kCftWidthsOffset + 2 * c]);
		if (width == 0 || column >= resource.stripWidth)
			continue;
		Glyph &glyph = _glyphs[c];
		glyph.column = column;
		glyph.glyphWidth = MIN<uint32>(width, resource.stripWidth - column);
		glyph.present = glyph.glyphWidth > 0;
		_maxCharWidth = MAX<int32>(_maxCharWidth, (int32)glyph.glyphWidth);
	}
	if (_defaultWidth <= 0)
		_defaultWidth = MAX<int32>(1, _maxCharWidth);
}

QuorvaineCftFont::~QuorvaineCftFont() {
}

Common::String QuorvaineCftFont::getFontName() const {
	return _resource->name;
}

bool QuorvaineCftFont::isValid() const {
	return _maxCharWidth > 0 && _fontHeight > 0 && _drawRows > 0;
}

bool QuorvaineCftFont::hasGlyph(uint32 chr) const {
	return chr == ' ' || chr == '_' || findGlyph(chr) != nullptr;
}

const QuorvaineCftFont::Glyph *QuorvaineCftFont::findGlyph(uint32 chr) const {
	if (chr >= 256 || !_glyphs[chr].present)
		return nullptr;
	return &_glyphs[chr];
}

int QuorvaineCftFont::getCharWidth(uint32 chr) const {
	if (chr == ' ' || chr == '_')
		return _defaultWidth;
	const Glyph *glyph = findGlyph(chr);
	return glyph ? (int)glyph->glyphWidth : _defaultWidth;
}

void QuorvaineCftFont::drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	(void)color;
	if (!dst || !dst->pixels || chr == ' ' || chr == '_')
		return;
	const Glyph *glyph = findGlyph(chr);
	if (!glyph)
		return;
	const int bpp = dst->format.bytesPerPixel;
	if (bpp != 1 && bpp != 2 && bpp != 4)
		return;
	const uint32 stripWidth = _resource->stripWidth;
	const byte *strip = _resource->stripPixels.data();
	// Only the rows and columns that land on the surface are looked at: a strip may be as tall
	// as its 32-bit height and a glyph as wide as its 16-bit width, and walking the rest of them
	// for every character drawn would cost that on each frame.
	const int64 rowBegin = MAX<int64>(0, -(int64)y);
	const int64 rowEnd = MIN<int64>(_drawRows, (int64)dst->h - y);
	const int64 colBegin = MAX<int64>(0, -(int64)x);
	const int64 colEnd = MIN<int64>(glyph->glyphWidth, (int64)dst->w - x);
	for (int64 r = rowBegin; r < rowEnd; r++) {
		const byte *row = strip + glyph->column + (uint64)r * stripWidth;
		for (int64 k = colBegin; k < colEnd; k++) {
			_drawSteps++;
			const byte value = row[k];
			if (value == 0)
				continue;
			Graphics::writePixelValue((byte *)dst->getBasePtr((int)(x + k), (int)(y + r)), bpp, value);
		}
	}
}

void wrapCftTextByCharacterCount(const Graphics::Font &font, const Common::String &text, int maxWidth, Common::StringArray &lines,
                                 uint64 *steps) {
	uint64 ignored = 0;
	uint64 &count = steps ? *steps : ignored;
	lines.clear();
	if (text.empty())
		return;
	Common::String work;
	for (uint32 i = 0; i < text.size(); i++) {
		count++;
		if (text[i] != '\r')
			work += text[i];
	}
	const int perChar = MAX(1, font.getCharWidth(' ') - 1);
	const int perLine = maxWidth / perChar;
	if (perLine <= 0) {
		lines.push_back(work);
		return;
	}
	// The text with its breaks: a line longer than the limit breaks at its last blank within
	// it, and the blanks after that blank are dropped. It is written once, from left to right,
	// so that a long run of blanks costs its length and not its square.
	const uint32 limit = (uint32)perLine;
	const uint32 n = work.size();
	Common::String broken;
	uint32 p = 0;
	while (p < n) {
		uint32 e = work.find('\n', p);
		if (e == Common::String::npos)
			e = n;
		if (e - p > limit) {
			uint32 b = MIN(p + limit, e - 1);
			while (b > p && work[b] != ' ') {
				count++;
				b--;
			}
			if (b > p && work[b] == ' ') {
				count += b - p;
				broken += Common::String(work.c_str() + p, b - p);
				broken += '\n';
				p = b + 1;
				while (p < n && work[p] == ' ') {
					count++;
					p++;
				}
				continue;
			}
		}
		const uint32 end = MIN(e + 1, n);
		count += end - p;
		broken += Common::String(work.c_str() + p, end - p);
		p = e + 1;
	}
	uint32 start = 0;
	for (;;) {
		const uint32 nl = broken.find('\n', start);
		if (nl == Common::String::npos)
			break;
		lines.push_back(broken.substr(start, nl - start));
		start = nl + 1;
	}
	if (start < broken.size() || lines.empty())
		lines.push_back(broken.substr(start));
}

bool appendTextEntryCharacter(Common::String &entry, const Graphics::Font &font, uint32 chr, uint32 maxLength, int maxWidth) {
	if (entry.size() >= maxLength)
		return false;
	Common::String candidate = entry;
	candidate += (char)(chr & 0xFF);
	if (font.getStringWidth(candidate) > maxWidth)
		return false;
	entry = candidate;
	return true;
}

bool deleteTextEntryCharacter(Common::String &entry) {
	if (entry.empty())
		return false;
	entry.deleteLastChar();
	return true;
}

} // End of namespace Quorvaine
