/*
 * Looks up glyphs by character code, measures text in them and fills gaps in loaded fonts. Lookups
 * take the first glyph with a code, either by a linear search or through a 256-entry index that
 * fontIndex keeps per font and rebuilds when the count or the write counter moves. The two
 * fallback methods append glyphs past a font's count, so they belong after loading; the moved
 * count is itself what makes a kept index stale. Measuring adds one pixel after each glyph found,
 * while missing characters take a substitute width.
 */
#include "tovan/text.h"

#include "common/file.h"

namespace Tovan {

namespace {

// Dialogue font letters the game's fonts may lack: 8 pixels wide, one art character per pixel
// ('X' 255, '#' 224, anything else transparent), made only when the template letter has width 8
// and exactly this height.
struct DialogueFallback {
	byte code;
	char templateChar;
	uint16 height;
	// Row by row, and must hold 8 * height characters, since the copying loop doesn't check its
	// length.
	const char *art;
};

const DialogueFallback kDialogueFallbacks[] = {
	{134, 'a', 14,
	 "..####...#X##X#...#XX#.....##......###....#XXX#..#XX#XX##XX##XX##XX##XX##XX##XX##XX#XXX###XXX#X#.#######..###.#."},
	{143, 'A', 13,
	 "..####...#X##X#...#XX#....#XXXX#.#XX#XX###X##XX##XXXXXX##XXXXXX##XX##XX##XX##XX##XX##XX#########.##..##."},
};

// Accented capitals of the overlay font: the template capital squeezed into rows 4..17 below an
// accent of 4 rows ('#' 224, 'L' 196, 'R' 198, anything else transparent).
struct OverlayFallback {
	byte code;
	char templateChar;
	uint16 accentWidth;
	// Left edge of the accent within the 15-pixel cell: 7 pixels from column 4 cover columns
	// 4..10.
	uint16 accentColumn;
	const char *art;
};

// Four rows of 7: two dots, 3 pixels wide, with a blank last row that parts them from the letter.
const char kUmlautArt[] = "###.####L#.#R####.###.......";

const OverlayFallback kOverlayFallbacks[] = {
	{143, 'A', 5, 1, ".###.#L.R##L.R#.###."},
	{142, 'A', 7, 0, kUmlautArt},
	{153, 'O', 7, 4, kUmlautArt},
};

const uint16 kOverlayCapitalWidth = 15;
const uint16 kOverlayCapitalHeight = 18;

// Each accented code in kOverlayFallbacks needs its case here; without one, its lower-case copy
// would repeat the capital's code and never be found, as the first glyph of a code wins.
byte lowerCaseOf(byte code) {
	if (code >= 'A' && code <= 'Z')
		return (byte)(code - 'A' + 'a');
	switch (code) {
	case 143:
		return 134;
	case 142:
		return 132;
	case 153:
		return 148;
	default:
		return code;
	}
}

// Glyph counts come from the data; a table never holds more than 256.
inline uint16 clampCount(uint16 count) {
	return count > Text::kFontSlots ? Text::kFontSlots : count;
}

} // End of anonymous namespace

// Doesn't move Text::_glyphWrites: after reading into a place within a font's count,
// glyphsWritten() has to be called, or fontIndex goes on serving the old codes.
uint32 GlyphData::readFromMemory(Common::SeekableReadStream *stream) {
	code = stream->readByte();
	return sprite.readFrom(*stream);
}

uint32 GlyphData::readFromeFile(Common::File &file) {
	return readFromMemory(&file);
}

Text::Text()
    : _dialogueGlyphCount(79), _dialogueFontHeight(0), _overlayGlyphCount(0), _overlayFontHeight(0),
      _interfaceGlyphCount(0), _interfaceFontHeight(0), _planarLineHeight(0), _glyphWrites(0) {
}

const GlyphData *Text::glyphFor(char c, const GlyphData *table, uint16 count) const {
	count = clampCount(count);
	// The cast to byte matters where char is signed: code 143 would arrive as -113 and match
	// nothing.
	for (int i = 0; i < count; i++)
		if (table[i].code == (byte)c)
			return &table[i];
	return nullptr;
}

// A count of 0 never touches table, so a null table is fine then and gives an index that finds
// nothing.
GlyphIndex::GlyphIndex(const GlyphData *table, uint16 count) {
	for (const GlyphData *&g : _byCode)
		g = nullptr;
	// From the last to the first, so that the first glyph of a code is the one kept.
	for (int i = (int)MIN<uint16>(count, Text::kFontSlots) - 1; i >= 0; i--)
		_byCode[table[i].code] = &table[i];
}

const GlyphIndex *Text::fontIndex(const GlyphData *table, uint16 count, int *widest) const {
	if (!holdsFont(table))
		return nullptr;
	// The division turns the table's offset 0, 256 or 512 into entry 0, 1 or 2; holdsFont has
	// ruled out other pointers.
	MadeIndex &made = _madeIndexes[(table - _glyphs) / kFontSlots];
	// The owner is null at first, which forces the first build. In a copied Text it still names
	// the source, whose glyphs the copied index points to, so the copy must build its own.
	if (made.owner != this || made.count != count || made.writes != _glyphWrites) {
		made.index = GlyphIndex(table, count);
		made.widest = widestGlyph(table, count);
		made.owner = this;
		made.count = count;
		made.writes = _glyphWrites;
	}
	if (widest)
		*widest = made.widest;
	return &made.index;
}

// On a miss, out is left as it was.
bool Text::findGlyph(char c, GlyphData &out, const GlyphData *table, uint16 count) const {
	const GlyphData *g = glyphFor(c, table, count);
	if (g)
		out = *g;
	return g != nullptr;
}

bool Text::findGlyph(char c, GlyphData &out) const {
	return findGlyph(c, out, dialogueFont(), _dialogueGlyphCount);
}

int Text::widestGlyph(const GlyphData *table, uint16 count) {
	count = clampCount(count);
	int widest = 1;
	for (int i = 0; i < count; i++)
		widest = MAX(widest, (int)table[i].sprite.width);
	return widest;
}

namespace {

// Width of s in the dialogue font's index (see Text::measureString).
int measureDialogueString(const GlyphIndex &font, const Common::String &s) {
	int widest = 0;
	for (uint i = 0; i < s.size(); i++) {
		const GlyphData *g = font[s[i]];
		if (g)
			widest = MAX(widest, (int)g->sprite.width);
	}
	int width = 0;
	for (uint i = 0; i < s.size(); i++) {
		const GlyphData *g = font[s[i]];
		width += g ? g->sprite.width + 1 : widest;
	}
	return width;
}

} // End of anonymous namespace

int Text::measureString(const Common::String &s) const {
	return measureDialogueString(GlyphIndex(dialogueFont(), _dialogueGlyphCount), s);
}

int Text::measureString(const Common::String &s, const GlyphData *table, uint16 count) const {
	const int substitute = widestGlyph(table, count);
	const GlyphIndex font(table, count);
	int width = 0;
	for (uint i = 0; i < s.size(); i++) {
		const GlyphData *g = font[s[i]];
		width += g ? g->sprite.width + 1 : substitute;
	}
	return width;
}

int Text::measureStrings(const Common::Array<Common::String> &lines) const {
	return measureStrings(lines, GlyphIndex(dialogueFont(), _dialogueGlyphCount));
}

int Text::measureStrings(const Common::Array<Common::String> &lines, const GlyphIndex &font) {
	int widest = -1;
	for (uint i = 0; i < lines.size(); i++)
		widest = MAX(widest, measureDialogueString(font, lines[i]));
	return widest;
}

int Text::measureStringsVertically(const Common::Array<Common::String> &lines, int lineHeight) const {
	return lineHeight * (int)lines.size();
}

void Text::addDialogueFontFallbacks() {
	GlyphData *font = _glyphs + kDialogueFont;
	_dialogueGlyphCount = clampCount(_dialogueGlyphCount);

	const GlyphData *colon = glyphFor(':', font, _dialogueGlyphCount);
	const GlyphData *comma = glyphFor(',', font, _dialogueGlyphCount);
	// The semicolon needs equal widths, as rows are copied at the same offsets, and a colon tall
	// enough for the rows taken from it.
	if (_dialogueGlyphCount <= 255 && !glyphFor(';', font, _dialogueGlyphCount) && colon && comma &&
	    colon->sprite.width == comma->sprite.width && comma->sprite.height / 2 < colon->sprite.height) {
		GlyphData semi = *comma;
		semi.code = ';';
		const uint16 w = semi.sprite.width;
		// For a comma 14 rows high, rows 0..7 come from the colon and rows 8..13 stay the comma's.
		const uint16 rows = MIN<uint16>((uint16)(comma->sprite.height / 2 + 1), semi.sprite.height);
		for (int r = 0; r < rows; r++)
			for (int x = 0; x < w; x++)
				semi.sprite.pixels[r * w + x] = colon->sprite.pixels[r * w + x];
		font[_dialogueGlyphCount++] = semi;
	}

	for (const DialogueFallback &fb : kDialogueFallbacks) {
		// At most 255 glyphs may be present, so that the new one still lands inside this font's
		// 256 slots and not in the next font.
		if (_dialogueGlyphCount > 255 || glyphFor((char)fb.code, font, _dialogueGlyphCount))
			continue;
		const GlyphData *base = glyphFor(fb.templateChar, font, _dialogueGlyphCount);
		if (!base || base->sprite.width != 8 || base->sprite.height != fb.height)
			continue;
		GlyphData g;
		g.code = fb.code;
		g.sprite.width = 8;
		g.sprite.height = fb.height;
		g.sprite.pixels.resize(8 * fb.height);
		for (uint i = 0; i < 8u * fb.height; i++)
			g.sprite.pixels[i] = fb.art[i] == 'X' ? 255 : (fb.art[i] == '#' ? 224 : 0);
		font[_dialogueGlyphCount++] = g;
		_dialogueFontHeight = MAX(_dialogueFontHeight, fb.height);
	}
}

void Text::addIntroFontFallbacks() {
	GlyphData *font = _glyphs + kOverlayFont;
	// Also makes a second call harmless: a completed font counts 58 glyphs.
	if (_overlayGlyphCount != 26)
		return;
	for (int i = 0; i < 26; i++) {
		const Sprite &s = font[i].sprite;
		// The codes must run from A to Z in order, because templates are picked below by their
		// distance from 'A'.
		if (font[i].code != 'A' + i || s.width != kOverlayCapitalWidth || s.height != kOverlayCapitalHeight ||
		    s.pixels.size() < (uint)(kOverlayCapitalWidth * kOverlayCapitalHeight))
			return;
	}

	const uint16 w = kOverlayCapitalWidth;
	for (const OverlayFallback &fb : kOverlayFallbacks) {
		const GlyphData &base = font[fb.templateChar - 'A'];
		GlyphData g = base;
		g.code = fb.code;
		for (uint i = 0; i < g.sprite.pixels.size(); i++)
			g.sprite.pixels[i] = 0;
		// Rows 4..17 take the template's rows 0, 1, 2, 3, 5, 6, 7, 9, ..., 17.
		for (int i = 0; i <= 13; i++) {
			// Rounding down drops template rows 4, 8, 12 and 16, so 14 rows remain and the bottom
			// row 17 is kept.
			const int src = i * 17 / 13;
			for (int x = 0; x < w; x++)
				g.sprite.pixels[(4 + i) * w + x] = base.sprite.pixels[src * w + x];
		}
		for (int r = 0; r < 4; r++)
			for (int c = 0; c < fb.accentWidth && fb.accentColumn + c < w; c++) {
				const char a = fb.art[r * fb.accentWidth + c];
				g.sprite.pixels[r * w + fb.accentColumn + c] = a == '#' ? 224 : (a == 'L' ? 196 : (a == 'R' ? 198 : 0));
			}
		font[_overlayGlyphCount++] = g;
	}

	// The 26 capitals and the 3 accented ones just added are copied under their lower-case codes,
	// taking the count from 29 to 58; this has to follow the accents.
	for (int i = 0; i < 29; i++) {
		GlyphData g = font[i];
		g.code = lowerCaseOf(g.code);
		font[_overlayGlyphCount++] = g;
	}
}

} // End of namespace Tovan
