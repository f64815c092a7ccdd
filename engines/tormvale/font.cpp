/*
 * Reads bitmap font resources and manages the engine's font slots. FontResource::load checks the
 * glyph table against the resource size and measures where each pixel row has ink, so the glyph
 * getters can hand out pointers without further checks. The engine loads such a resource into a
 * slot with addFont, and setActiveFont passes the slot's spacing and colours to the screen.
 * Drawing and measuring go through the active font, so a font must be made active first.
 */
#include "tormvale/font.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

void FontResource::load(Common::MemoryReadStream &source) {
	static uint32 loads = 0;
	// The first font gets 1, which leaves 0 to mean not loaded.
	_serial = ++loads;
	const uint32 size = source.size();
	if (size < 8)
		resourceDamaged("FontResource::load() A font needs a header of 8 bytes, not %u", size);
	source.skip(2);
	_firstChar = source.readByte();
	_lastChar = source.readByte();
	const uint glyphCount = (byte)(_lastChar - _firstChar + 1);
	_height = source.readByte();
	_unk2 = source.readByte();
	_unk1 = _height + _unk2;
	source.skip(2);
	// The header takes 8 bytes and each glyph record 10, so characters 32 to 127 make 96 records
	// and the pixels start at 968.
	_glyphDataBase = glyphCount * 10 + 8;
	if (_glyphDataBase > size)
		resourceDamaged("FontResource::load() %u glyph records do not fit in %u bytes", glyphCount, size);
	_glyphs.resize(glyphCount);
	for (uint i = 0; i < glyphCount; i++) {
		FontChar &g = _glyphs[i];
		// Offsets count from the start of the resource, while _glyphData starts after the table;
		// the getters subtract _glyphDataBase for that reason.
		g.dataOffset = source.readUint32LE();
		g.width = source.readByte();
		g.height = source.readByte();
		g.xOffset = source.readByte();
		g.yOffset = source.readByte();
		g.advance = source.readByte();
		source.skip(1);
		debug(8, "%08X; %d,%d %d,%d %d", g.dataOffset, g.width, g.height, g.xOffset, g.yOffset, g.advance);
		// The pixels of a glyph lie after the glyph table, inside the resource.
		if (g.dataOffset != 0 && (g.dataOffset < _glyphDataBase || g.dataOffset > size ||
		                          (uint32)g.width * g.height > size - g.dataOffset))
			resourceDamaged("FontResource::load() The pixels of glyph %u (offset %u, %d x %d) lie outside the %u bytes", i,
			      g.dataOffset, g.width, g.height, size);
	}
	_glyphData.resize(size - _glyphDataBase);
	if (!_glyphData.empty())
		source.read(_glyphData.data(), _glyphData.size());
	_ink.clear();
	_inkOffsets.resize(glyphCount);
	for (uint i = 0; i < glyphCount; i++) {
		const FontChar &g = _glyphs[i];
		// Noted for glyphs without pixels too, so that _inkOffsets keeps the same index as
		// _glyphs.
		_inkOffsets[i] = _ink.size();
		if (g.dataOffset == 0)
			continue;
		const byte *pixels = _glyphData.data() + (g.dataOffset - _glyphDataBase);
		for (uint row = 0; row < g.height; row++, pixels += g.width) {
			// A row 0 0 5 0 7 0 gives first 2 and end 5. In a row of 0s first runs up to the width
			// and meets end there, which marks it as empty.
			uint first = 0, end = g.width;
			while (first < end && !pixels[first])
				first++;
			while (end > first && !pixels[end - 1])
				end--;
			_ink.push_back((byte)first);
			_ink.push_back((byte)end);
		}
	}
}

// c must have passed isValidChar, as getFontChar indexes the table without a check; the same holds
// for getFontCharData.
const byte *FontResource::getFontCharInk(byte c) const {
	const FontChar &g = getFontChar(c);
	if (g.dataOffset == 0)
		return nullptr;
	return _ink.data() + _inkOffsets[c - _firstChar];
}

const byte *FontResource::getFontCharData(byte c) const {
	const FontChar &g = getFontChar(c);
	if (g.dataOffset == 0)
		return nullptr;
	return _glyphData.data() + (g.dataOffset - _glyphDataBase);
}

int16 TormvaleEngine::addFont(const Common::String &pakName, int16 pakSlot, int16 a, int16 b) {
	const int16 index = _fonts.getFreeSlot();
	// A change to the slots lets setActiveFont warn again about empty ones.
	_emptyFontsTold = 0;
	Font &f = _fonts[index];
	f.resourceSlot = _res->load<FontResource>(pakName, pakSlot, 7);
	f.font = _res->get<FontResource>(f.resourceSlot);
	f.interletter = 1;
	// Each colour index first maps to itself, until setFontColors gives the slot other colours.
	f.colorIndex1 = f.color1 = a;
	f.colorIndex2 = f.color2 = b;
	return index;
}

void TormvaleEngine::unloadFont(int16 index) {
	if (index < 0 || index >= _fonts.count())
		return;
	Font &f = _fonts[index];
	if (f.isEmpty())
		return;
	_res->unload(f.resourceSlot);
	f.clear();
	// An emptied slot must not stay active, or its null font would count as the current one.
	if (_activeFont == index)
		_activeFont = -1;
}

void TormvaleEngine::unloadFonts() {
	for (int i = 0; i < _fonts.count(); i++)
		unloadFont(i);
}

// Forgets the slots without unloading their resources; unloadFonts is the one that releases them.
void TormvaleEngine::clearFonts() {
	_fonts.clear();
	_activeFont = -1;
}

// Changes the slot only. The screen's colour table takes the new colours at the next
// setActiveFont, whereas setFontInterletter reaches the screen at once for the active font.
void TormvaleEngine::setFontColors(int16 index, int16 color1, int16 color2) {
	if (index < 0 || index >= _fonts.count())
		return;
	_fonts[index].color1 = color1;
	_fonts[index].color2 = color2;
}

void TormvaleEngine::getFontColors(int16 index, int16 &color1, int16 &color2) const {
	color1 = color2 = 0;
	if (index < 0 || index >= _fonts.count())
		return;
	color1 = _fonts[index].color1;
	color2 = _fonts[index].color2;
}

void TormvaleEngine::setFontInterletter(int16 index, int16 spacing) {
	if (index < 0 || index >= _fonts.count())
		return;
	_fonts[index].interletter = spacing;
	if (index == _activeFont)
		_screen->setFontInterletter(spacing);
}

void TormvaleEngine::setActiveFont(int16 index) {
	if (index < 0 || index >= _fonts.count() || _fonts[index].isEmpty()) {
		// One bit per slot keeps the warning to a single time. All indexes out of range share the
		// bit after the last slot: with four slots, bit 4. The font that was active stays so.
		const uint8 bit = (uint8)(1u << ((index >= 0 && index < _fonts.count()) ? index : _fonts.count()));
		if (!(_emptyFontsTold & bit))
			warning("TormvaleEngine::setActiveFont() Font slot %d holds no font", index);
		_emptyFontsTold |= bit;
		return;
	}
	const Font &f = _fonts[index];
	_activeFont = index;
	_screen->setFontInterletter(f.interletter);
	_screen->setFontColorTable((byte)f.colorIndex1, (byte)f.color1);
	_screen->setFontColorTable((byte)f.colorIndex2, (byte)f.color2);
}

const FontResource *TormvaleEngine::getActiveFontResource() const {
	return _activeFont >= 0 ? _fonts[_activeFont].font : nullptr;
}

// Without an active font text is neither drawn nor measured.
void TormvaleEngine::drawText(int16 x, int16 y, const Common::String &text) {
	if (const FontResource *font = getActiveFontResource())
		_screen->drawText(font, text, x, y);
}

// Centres the text between x1 and x2 and between y1 and y2; -1 for x2 or y2 leaves that direction
// at x1 or y1. A text 101 wide between 0 and 639 starts at 269. One wider than the span would
// start left of x1, so it keeps x1.
void TormvaleEngine::drawTextEx(int16 x1, int16 x2, int16 y1, int16 y2, const Common::String &text) {
	const FontResource *font = getActiveFontResource();
	if (!font)
		return;
	if (x2 != -1) {
		const int32 c = (x1 + x2 - getTextWidth(text)) / 2;
		if (c >= x1)
			x1 = (int16)c;
	}
	// With unk1 15 and unk2 3, rows 398 to 479 give (877 + 15) / 2 - 3 = 443.
	if (y2 != -1)
		y1 = (int16)((y1 + y2 + font->getUnk1()) / 2 - font->getUnk2());
	drawText(x1, y1, text);
}

int16 TormvaleEngine::getTextWidth(const Common::String &text) const {
	const FontResource *font = getActiveFontResource();
	return font ? _screen->getTextWidth(font, text) : 0;
}

int16 TormvaleEngine::getActiveFontHeight() const {
	const FontResource *font = getActiveFontResource();
	return font ? font->getHeight() : 0;
}

int16 TormvaleEngine::getActiveFontUnk1() const {
	const FontResource *font = getActiveFontResource();
	return font ? font->getUnk1() : 0;
}

int16 TormvaleEngine::getActiveFontUnk2() const {
	const FontResource *font = getActiveFontResource();
	return font ? font->getUnk2() : 0;
}

} // End of namespace Tormvale
