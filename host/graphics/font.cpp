/*
 * Both string types are turned into arrays of character codes, so that measuring, laying out and
 * wrapping are each written once. To draw a string, layout() shortens and aligns it and gives the
 * starting x, then drawLaid() walks the codes and calls drawChar() for those inside the field.
 * measure() and drawLaid() advance by the same widths and kerning, which keeps boxes and alignment
 * true to what is drawn. Word wrapping adds up character widths without kerning.
 */
#include "graphics/font.h"
#include "graphics/surface.h"
#include "graphics/managed_surface.h"

namespace Graphics {

namespace {

// The cast to byte stops codes above 127 from being sign-extended where char is signed: 0xE9 must
// become 233, not 0xFFFFFFE9.
Common::Array<uint32> toChars(const Common::String &s) {
	Common::Array<uint32> a;
	a.reserve(s.size());
	for (uint32 i = 0; i < s.size(); i++)
		a.push_back((byte)s[i]);
	return a;
}

Common::Array<uint32> toChars(const Common::U32String &s) {
	Common::Array<uint32> a;
	a.reserve(s.size());
	for (uint32 i = 0; i < s.size(); i++)
		a.push_back(s[i]);
	return a;
}

template<class S> S fromChars(const Common::Array<uint32> &a, uint32 from, uint32 to);
template<> Common::String fromChars<Common::String>(const Common::Array<uint32> &a, uint32 from, uint32 to) {
	Common::String s;
	for (uint32 i = from; i < to; i++)
		s += (char)(byte)a[i];
	return s;
}
template<> Common::U32String fromChars<Common::U32String>(const Common::Array<uint32> &a, uint32 from, uint32 to) {
	return Common::U32String(a.data() + from, to - from);
}

// Greedy wrapping: word collects characters up to a space or break, flushWord() moves it to line,
// and pushLine() emits the line. Returns the width of the widest line, initWidth not included.
template<class S>
int wrap(const Font &font, const Common::Array<uint32> &text, int maxWidth, Common::Array<S> &lines, int initWidth,
         uint32 mode) {
	lines.clear();
	const bool keepTrailing = (mode & kWordWrapAllowTrailingWhitespace) != 0;
	const bool breakNewLines = (mode & kWordWrapOnExplicitNewLines) != 0;
	const uint32 n = text.size();
	maxWidth = MAX(maxWidth, 1);
	// Room on the current line. Only the first line is shortened by initWidth; pushLine() sets the
	// full width again.
	int avail = maxWidth - initWidth;
	int widest = 0;

	Common::Array<uint32> line, word;
	int lineWidth = 0, wordWidth = 0;

	// Emits the line even when it is empty, which is how blank lines arise. Trimmed spaces count
	// neither in the text nor in widest.
	auto pushLine = [&]() {
		uint32 end = line.size();
		int w = lineWidth;
		if (!keepTrailing)
			while (end > 0 && line[end - 1] == ' ') {
				w -= font.getCharWidth(' ');
				end--;
			}
		lines.push_back(fromChars<S>(line, 0, end));
		widest = MAX(widest, w);
		line.clear();
		lineWidth = 0;
		avail = maxWidth;
	};
	// Spaces alone are not text, so an indent is never pushed as a line of its own just because
	// the word after it is too long for a full line. With characters 1 wide and maxWidth 5, two
	// spaces and "hello" give "  hel" and "lo".
	auto lineHasText = [&]() {
		for (uint32 c : line)
			if (c != ' ')
				return true;
		return false;
	};
	auto flushWord = [&]() {
		if (word.empty())
			return;
		if (lineWidth + wordWidth > avail && lineHasText())
			pushLine();
		uint32 start = 0;
		// The width of the word from start on: a word split over many lines is measured once.
		int rest = wordWidth;
		while (start < word.size()) {
			if (lineWidth + rest <= avail) {
				for (uint32 i = start; i < word.size(); i++)
					line.push_back(word[i]);
				lineWidth += rest;
				break;
			}
			// With maxWidth 10, initWidth 8 and a word 5 wide, avail is 2: an empty first line
			// goes out and the word starts the second. After that push avail equals maxWidth, so
			// this cannot repeat.
			if (avail < maxWidth && rest <= maxWidth && !lineHasText()) {
				// The first line, shortened by initWidth, cannot take the word; a full line can.
				pushLine();
				continue;
			}
			if (lineHasText()) {
				pushLine();
				continue;
			}
			// Split the word: as many characters as fit, at least one.
			uint32 i = start;
			// Taking a character before testing the room keeps start moving; otherwise a character
			// wider than the line would loop for ever.
			do {
				const int w = font.getCharWidth(word[i]);
				line.push_back(word[i]);
				lineWidth += w;
				rest -= w;
				i++;
			} while (i < word.size() && lineWidth + font.getCharWidth(word[i]) <= avail);
			start = i;
			pushLine();
		}
		word.clear();
		wordWidth = 0;
	};

	for (uint32 i = 0; i < n; i++) {
		uint32 c = text[i];
		if (c == '\n' && breakNewLines) {
			// The pending word belongs before the break. "a\n\nb" gives "a", an empty line and
			// "b"; without the mode flag '\n' is collected like any other word character.
			flushWord();
			pushLine();
			continue;
		}
		// When trailing spaces are not kept they may run past avail, since pushLine() trims them
		// once the next word does not fit.
		if (c == ' ') {
			flushWord();
			// Kept trailing spaces must fit too; the one that does not starts the next line.
			if (keepTrailing && lineWidth + font.getCharWidth(c) > avail && !line.empty())
				pushLine();
			line.push_back(c);
			lineWidth += font.getCharWidth(c);
			continue;
		}
		word.push_back(c);
		wordWidth += font.getCharWidth(c);
	}
	flushWord();
	// A text ending in a break the mode honours gets no extra empty line here.
	if (!line.empty())
		pushLine();
	return widest;
}

} // End of anonymous namespace

// The whole height counts as ascent, matching the descent of 0 below: the two add up to
// getFontHeight().
int Font::getFontAscent() const {
	return getFontHeight();
}

int Font::getFontDescent() const {
	return 0;
}

int Font::getFontLeading() const {
	return 0;
}

int Font::getKerningOffset(uint32 left, uint32 right) const {
	(void)left;
	(void)right;
	return 0;
}

// The character's cell with its corner at 0, 0. The ManagedSurface drawChar() marks just this area
// dirty, so a font that draws outside the cell needs a larger box.
Common::Rect Font::getBoundingBox(uint32 chr) const {
	return Common::Rect((int16)getCharWidth(chr), (int16)getFontHeight());
}

void Font::drawChar(ManagedSurface *dst, uint32 chr, int x, int y, uint32 color) const {
	if (!dst)
		return;
	drawChar(&dst->rawSurface(), chr, x, y, color);
	Common::Rect r = getBoundingBox(chr);
	r.translate((int16)x, (int16)y);
	// A character partly off the surface marks only the part inside; one wholly outside marks
	// nothing.
	r.clip(dst->getBounds());
	if (!r.isEmpty())
		dst->addDirtyRect(r);
}

void Font::drawAlphaChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	drawChar(dst, chr, x, y, color);
}

void Font::drawAlphaChar(ManagedSurface *dst, uint32 chr, int x, int y, uint32 color) const {
	drawChar(dst, chr, x, y, color);
}

// Kerning applies between neighbours only: three characters 8 wide with an offset of -1 measure 8
// + 7 + 7 = 22.
int Font::measure(const uint32 *chars, uint32 n) const {
	int w = 0;
	for (uint32 i = 0; i < n; i++) {
		if (i > 0)
			w += getKerningOffset(chars[i - 1], chars[i]);
		w += getCharWidth(chars[i]);
	}
	return w;
}

int Font::getStringWidth(const Common::String &str) const {
	Common::Array<uint32> a = toChars(str);
	return measure(a.data(), a.size());
}

int Font::getStringWidth(const Common::U32String &str) const {
	Common::Array<uint32> a = toChars(str);
	return measure(a.data(), a.size());
}

uint32 Font::getFittingEndStart(const Common::U32String &str, int w) const {
	// The rest's width measured from the end as it grows, so that a long text costs one pass.
	const uint32 n = str.size();
	// The last character is the answer even when it is wider than w; an empty text gives 0. With
	// four characters 10 wide, no kerning and w 25, the ends measure 10, 20, 30 and 40, so the
	// result is index 2.
	uint32 from = n > 0 ? n - 1 : 0;
	int restWidth = 0;
	for (uint32 i = n; i-- > 0;) {
		restWidth += getCharWidth(str[i]) + (i + 1 < n ? getKerningOffset(str[i], str[i + 1]) : 0);
		if (restWidth <= w)
			from = i;
	}
	return from;
}

// Puts the characters to draw into out and returns where the first one goes. A w of 0 or less
// means no field: neither shortening nor alignment applies.
int Font::layout(const uint32 *chars, uint32 n, int x, int w, TextAlign align, int deltax, bool useEllipsis,
                 Common::Array<uint32> &out) const {
	out.assign(chars, chars + n);
	int width = measure(out.data(), out.size());
	if (w > 0 && width > w && useEllipsis) {
		const uint32 dots[3] = {'.', '.', '.'};
		int dotsWidth = measure(dots, 3);
		// The longest start that fits with the dots, its width measured as it grows, so that a
		// long text costs one pass.
		uint32 keep = 0;
		int startWidth = 0;
		for (uint32 i = 0; i < n; i++) {
			if (i > 0)
				startWidth += getKerningOffset(chars[i - 1], chars[i]);
			startWidth += getCharWidth(chars[i]);
			// Six characters 10 wide, dots 5 wide and w 40: two characters need 20 + 15 = 35,
			// three need 45, so two are kept.
			if (startWidth + dotsWidth <= w)
				keep = i + 1;
		}
		out.resize(keep);
		for (int i = 0; i < 3; i++)
			out.push_back('.');
		// Measured again because the kerning between the last kept character and the first dot is
		// not in the sum above.
		width = measure(out.data(), out.size());
	}
	// Text still wider than the field, such as dots alone in a tiny one, starts at x whatever the
	// alignment.
	if (w > 0 && width <= w) {
		if (align == kTextAlignCenter)
			x += (w - width) / 2;
		else if (align == kTextAlignRight || align == kTextAlignEnd)
			x += w - width;
	}
	return x + deltax;
}

namespace {
// Draws only characters lying wholly inside the field, but moves x past the skipped ones too, so a
// negative deltax scrolls text in place. With fieldX 100, w 25 and characters 10 wide from 100,
// the third would end at 130 and is left out.
template<class Dst>
void drawLaid(const Font &font, Dst *dst, const Common::Array<uint32> &chars, int startX, int fieldX, int w, int y,
              uint32 color) {
	int x = startX;
	for (uint32 i = 0; i < chars.size(); i++) {
		if (i > 0)
			x += font.getKerningOffset(chars[i - 1], chars[i]);
		int cw = font.getCharWidth(chars[i]);
		if (w <= 0 || (x >= fieldX && x + cw <= fieldX + w))
			font.drawChar(dst, chars[i], x, y, color);
		x += cw;
	}
}
} // End of anonymous namespace

Common::Rect Font::getBoundingBox(const Common::String &str, int x, int y, const int w, TextAlign align, int deltax,
                                  bool useEllipsis) const {
	return getBoundingBox(Common::U32String(toChars(str).data(), str.size()), x, y, w, align, deltax, useEllipsis);
}

// Uses the same layout() as drawing. The box covers the whole laid-out text, including characters
// drawLaid() would skip at the field's edges.
Common::Rect Font::getBoundingBox(const Common::U32String &str, int x, int y, const int w, TextAlign align, int deltax,
                                  bool useEllipsis) const {
	Common::Array<uint32> a = toChars(str), out;
	int sx = layout(a.data(), a.size(), x, w, align, deltax, useEllipsis, out);
	int width = measure(out.data(), out.size());
	return Common::Rect((int16)sx, (int16)y, (int16)(sx + width), (int16)(y + getFontHeight()));
}

void Font::drawString(Surface *dst, const Common::String &str, int x, int y, int w, uint32 color, TextAlign align,
                      int deltax, bool useEllipsis) const {
	Common::Array<uint32> a = toChars(str), out;
	int sx = layout(a.data(), a.size(), x, w, align, deltax, useEllipsis, out);
	// sx is where the text starts and x where the field starts; they differ once alignment or
	// deltax moves the text.
	drawLaid(*this, dst, out, sx, x, w, y, color);
}

void Font::drawString(Surface *dst, const Common::U32String &str, int x, int y, int w, uint32 color, TextAlign align,
                      int deltax, bool useEllipsis) const {
	Common::Array<uint32> a = toChars(str), out;
	int sx = layout(a.data(), a.size(), x, w, align, deltax, useEllipsis, out);
	drawLaid(*this, dst, out, sx, x, w, y, color);
}

void Font::drawString(ManagedSurface *dst, const Common::String &str, int x, int y, int w, uint32 color, TextAlign align,
                      int deltax, bool useEllipsis) const {
	Common::Array<uint32> a = toChars(str), out;
	int sx = layout(a.data(), a.size(), x, w, align, deltax, useEllipsis, out);
	// With a ManagedSurface, drawLaid() picks the drawChar() that also records each character's
	// dirty area.
	drawLaid(*this, dst, out, sx, x, w, y, color);
}

void Font::drawString(ManagedSurface *dst, const Common::U32String &str, int x, int y, int w, uint32 color,
                      TextAlign align, int deltax, bool useEllipsis) const {
	Common::Array<uint32> a = toChars(str), out;
	int sx = layout(a.data(), a.size(), x, w, align, deltax, useEllipsis, out);
	drawLaid(*this, dst, out, sx, x, w, y, color);
}

int Font::wordWrapText(const Common::String &str, int maxWidth, Common::StringArray &lines, int initWidth,
                       uint32 mode) const {
	return wrap(*this, toChars(str), maxWidth, lines, initWidth, mode);
}

int Font::wordWrapText(const Common::U32String &str, int maxWidth, Common::U32StringArray &lines, int initWidth,
                       uint32 mode) const {
	return wrap(*this, toChars(str), maxWidth, lines, initWidth, mode);
}

} // End of namespace Graphics
