/*
 * Turns SubRip text into timed entries and lays out the entry for a given moment as wrapped,
 * styled rows. Loading reads the stream into one string, splits it into lines, parses them block
 * by block into _entries and sorts those last. drawSubtitle() scans that array and points
 * _currentEntry at one of its elements; renderSubtitle() then flattens the entry into styled
 * characters, wraps them and passes runs of one style to drawSubtitleText(). Since _currentEntry
 * points into _entries, the array must not change while the pointer is set, so close() clears
 * both.
 */
#include "video/subtitles.h"

#include "common/file.h"
#include "common/stream.h"
#include "common/system.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/overlay-text.h"
#include "graphics/surface.h"

#include <algorithm>

namespace Video {

namespace {

// Hands out the lines of the file one at a time, without their CR / LF endings (a CR LF pair
// ends one line). Text after the last ending is a line of its own.
class LineReader {
public:
	// The reader keeps a reference, so the text must outlive it. Reading ahead here makes line()
	// valid at once, or atEnd() true for an empty text.
	explicit LineReader(const Common::String &text) : _text(text) { next(); }

	bool atEnd() const { return _atEnd; }
	const Common::String &line() const { return _line; }

	// The end is reported only by a call that starts past the last character. A final line without
	// an ending is therefore still delivered, and an ending at the very end adds no empty line:
	// "a\r\nb\n" gives "a", "b", then atEnd().
	void next() {
		const uint32 size = _text.size();
		if (_pos >= size) {
			_atEnd = true;
			_line.clear();
			return;
		}
		uint32 end = _pos;
		while (end < size && _text[end] != '\r' && _text[end] != '\n')
			end++;
		_line = _text.substr(_pos, end - _pos);
		_pos = end;
		if (_pos < size) {
			if (_text[_pos] == '\r' && _pos + 1 < size && _text[_pos + 1] == '\n')
				_pos++;
			_pos++;
		}
	}

private:
	const Common::String &_text;
	uint32 _pos = 0;
	Common::String _line;
	bool _atEnd = false;
};

bool isBlank(const Common::String &s) {
	for (uint32 i = 0; i < s.size(); i++)
		if (s[i] != ' ' && s[i] != '\t')
			return false;
	return true;
}

// Takes at most maxDigits digits and leaves p on the first character not taken, so surplus digits
// fail the caller's next check: with a limit of 2, "123:" yields 12 and p stays on '3'.
bool readNumber(const char *&p, uint32 &value, int minDigits, int maxDigits) {
	int n = 0;
	value = 0;
	while (*p >= '0' && *p <= '9' && n < maxDigits) {
		value = value * 10 + (uint32)(*p - '0');
		p++;
		n++;
	}
	return n >= minDigits;
}

void skipSpaces(const char *&p) {
	while (*p == ' ' || *p == '\t')
		p++;
}

// HH:MM:SS,mmm (hours of any length; '.' accepted for ','; 1 to 3 digits of fraction).
bool readTime(const char *&p, uint32 &ms) {
	uint32 h, m, s, f = 0;
	if (!readNumber(p, h, 1, 6) || *p++ != ':')
		return false;
	if (!readNumber(p, m, 2, 2) || *p++ != ':' || m > 59)
		return false;
	if (!readNumber(p, s, 2, 2) || s > 59)
		return false;
	if (*p == ',' || *p == '.') {
		p++;
		const char *start = p;
		if (!readNumber(p, f, 1, 3))
			return false;
		// Scales by the number of digits read, so ",5" means 500 and ",05" means 50. "00:01:02,5"
		// thus ends as 62 * 1000 + 500 = 62500.
		for (long digits = p - start; digits < 3; digits++)
			f *= 10;
	}
	ms = ((h * 60 + m) * 60 + s) * 1000 + f;
	return true;
}

bool parseTimeLine(const Common::String &line, uint32 &start, uint32 &end) {
	const char *p = line.c_str();
	skipSpaces(p);
	if (!readTime(p, start))
		return false;
	skipSpaces(p);
	// The tests run left to right, so a line that ends early stops at its terminating zero and
	// nothing behind it is read.
	if (p[0] != '-' || p[1] != '-' || p[2] != '>')
		return false;
	p += 3;
	skipSpaces(p);
	return readTime(p, end); // anything after the end time (positions) is ignored
}

// The whole trimmed line must be digits. A time line stops at its first ':' and is refused, which
// lets a block begin directly with its time line.
bool parseNumberLine(const Common::String &line, uint32 &number) {
	Common::String t = line;
	t.trim();
	if (t.empty())
		return false;
	const char *p = t.c_str();
	return readNumber(p, number, 1, 9) && *p == 0;
}

// Appends text in the given tag to parts, merging with the last part when the tag is the same.
void addText(Common::Array<SubtitlePart> &parts, const Common::String &text, const Common::String &tag) {
	if (text.empty())
		return;
	if (!parts.empty() && parts.back().tag == tag)
		parts.back().text += text;
	else
		parts.push_back(SubtitlePart(text, tag));
}

// One text line of an entry, markup removed; italic state carries over to the next line.
void parseTextLine(const Common::String &line, bool &italic, Common::Array<SubtitlePart> &parts) {
	Common::String trimmed = line;
	trimmed.trim();
	// The line is a sound description as a whole or not at all. Inside one, <i> still switches the
	// italic state for later lines, but the text keeps the sfx tag.
	bool sfx = trimmed.size() >= 2 && trimmed[0] == '[' && trimmed.lastChar() == ']';
	Common::String cur;
	const Common::String *tag = nullptr;
	static const Common::String kPlain, kItalic("i"), kSfx("sfx");
	auto currentTag = [&]() -> const Common::String & { return sfx ? kSfx : (italic ? kItalic : kPlain); };
	tag = &currentTag();
	const char *src = trimmed.c_str();
	// The next '>' and '}' at or after where the line is read, each looked for again only once
	// the reading passes it: the line is searched once, however much markup it opens.
	uint32 nextAngle = trimmed.find('>'), nextBrace = trimmed.find('}');
	// A cached position at or after from is still the nearest mark. npos is not searched again, as
	// a mark missing from the rest of the line cannot turn up further on.
	auto closing = [&](char mark, uint32 &next, uint32 from) {
		if (next != Common::String::npos && next < from)
			next = trimmed.find(mark, from);
		return next;
	};
	for (uint32 i = 0; i < trimmed.size(); i++) {
		char c = src[i];
		if (c == '<') {
			uint32 close = closing('>', nextAngle, i);
			if (close != Common::String::npos) {
				Common::String name = trimmed.substr(i + 1, close - i - 1);
				name.trim();
				name.toLowercase();
				bool on = (name == "i"), off = (name == "/i");
				// The text collected so far is stored under the old tag before the state flips: "a
				// <i>b</i>" gives "a " as plain and "b" as "i". A repeated <i> is dropped without
				// splitting the text.
				if ((on || off) && on != italic) {
					addText(parts, cur, *tag);
					cur.clear();
					italic = on;
					tag = &currentTag();
				}
				i = close;
				continue;
			}
		} else if (c == '{' && i + 1 < trimmed.size() && src[i + 1] == '\\') {
			uint32 close = closing('}', nextBrace, i);
			if (close != Common::String::npos) {
				i = close;
				continue;
			}
		}
		// A '<' or "{\" without its closing mark also ends up here, as does a '{' with no
		// backslash after it; they stay in the text as written.
		cur += c;
	}
	addText(parts, cur, *tag);
}

} // End of anonymous namespace

Subtitles::Subtitles() : _currentEntry(nullptr) {
	_color[0] = _color[1] = _color[2] = 0xFF;
	for (int i = 0; i < kSubtitleFontStyleCount; i++)
		_fontSize[i] = 0;
}

Subtitles::~Subtitles() {
}

void Subtitles::close() {
	_entries.clear();
	_currentEntry = nullptr;
}

bool Subtitles::loadSRTFile(const Common::Path &fileName) {
	close();
	Common::File file;
	if (!file.open(fileName))
		return false;
	return loadSRTStream(file);
}

bool Subtitles::loadSRTStream(Common::SeekableReadStream &stream) {
	close();
	int64 size = stream.size() - stream.pos();
	if (size <= 0 || size > 16 * 1024 * 1024)
		return false;
	Common::Array<char> bytes((uint32)size);
	uint32 got = stream.read(bytes.data(), (uint32)size);
	// A short read is not an error: the text takes just the bytes received.
	Common::String text(bytes.data(), got);
	if (text.size() >= 3 && (byte)text[0] == 0xEF && (byte)text[1] == 0xBB && (byte)text[2] == 0xBF)
		text = text.substr(3);

	LineReader lines(text);
	while (!lines.atEnd()) {
		if (isBlank(lines.line())) {
			lines.next();
			continue;
		}
		// A block: [number], time line, text lines up to a blank line.
		SubtitleEntry e;
		e.number = 0;
		bool ok = true;
		if (parseNumberLine(lines.line(), e.number))
			lines.next();
		// On failure the reader does not advance, so the loop below discards the offending line
		// with the rest of its block, and parsing resumes after the next blank line.
		if (lines.atEnd() || !parseTimeLine(lines.line(), e.start, e.end) || e.end <= e.start)
			ok = false;
		else
			lines.next();
		bool italic = false;
		bool firstLine = true;
		while (!lines.atEnd() && !isBlank(lines.line())) {
			if (ok) {
				// The line break belongs to the part before it, so it vanishes together with a
				// hidden sfx part: "[knock]" above "Hello" leaves a single line when sounds are
				// off.
				if (!firstLine && !e.parts.empty())
					e.parts.back().text += '\n';
				parseTextLine(lines.line(), italic, e.parts);
				firstLine = false;
			}
			lines.next();
		}
		if (ok)
			_entries.push_back(e);
	}
	// drawSubtitle() stops at the first entry that starts too late, which is correct only in this
	// order.
	std::stable_sort(_entries.begin(), _entries.end(),
	                 [](const SubtitleEntry &a, const SubtitleEntry &b) { return a.start < b.start; });
	return isLoaded();
}

void Subtitles::setBBox(const Common::Rect &bbox) {
	_bbox = bbox;
}

void Subtitles::setColor(byte r, byte g, byte b) {
	_color[0] = r;
	_color[1] = g;
	_color[2] = b;
}

void Subtitles::getColor(byte &r, byte &g, byte &b) const {
	r = _color[0];
	g = _color[1];
	b = _color[2];
}

void Subtitles::setFont(const Common::String &fileName, int size, SubtitleFontStyle style) {
	if (style < 0 || style >= kSubtitleFontStyleCount)
		return;
	_fontName[style] = fileName;
	_fontSize[style] = size;
}

const Common::String &Subtitles::getFontName(SubtitleFontStyle style) const {
	static const Common::String kNone;
	return (style >= 0 && style < kSubtitleFontStyleCount) ? _fontName[style] : kNone;
}

int Subtitles::getFontSize(SubtitleFontStyle style) const {
	return (style >= 0 && style < kSubtitleFontStyleCount) ? _fontSize[style] : 0;
}

const Graphics::Font &Subtitles::getFont(SubtitleFontStyle style) const {
	// An italic font that is unset or unknown falls back to the regular one before the GUI font is
	// used. The sizes from setFont() play no part in the lookup.
	for (SubtitleFontStyle s : {style, kSubtitleFontRegular}) {
		if (!_fontName[s].empty())
			if (const Graphics::Font *f = FontMan.getFontByName(_fontName[s]))
				return *f;
	}
	return *FontMan.getFontByUsage(Graphics::FontManager::kBigGUIFont);
}

void Subtitles::clearSubtitle() {
	_currentEntry = nullptr;
}

void Subtitles::drawSubtitleText(const Graphics::Font &font, const Common::U32String &text, int32 x, int32 y, int32 w) const {
	Graphics::Surface *screen = g_system ? g_system->lockScreen() : nullptr;
	if (!screen)
		return;
	const uint32 colour = Graphics::hostScreenColor(screen->format, _color[0], _color[1], _color[2]);
	const uint32 black = Graphics::hostScreenColor(screen->format, 0, 0, 0);
	Graphics::drawOutlinedString(*screen, font, text, _bbox.left + x, _bbox.top + y, w, colour, black);
	g_system->unlockScreen();
}

void Subtitles::updateSubtitleOverlay() {
}

bool Subtitles::drawSubtitle(uint32 ms, bool force, bool showSFX) {
	const SubtitleEntry *found = nullptr;
	// Later matches overwrite earlier ones. With entries at 1000-5000 and 3000-4000, time 3500
	// picks the second and 4500 returns to the first.
	for (const SubtitleEntry &e : _entries) {
		if (e.start > ms)
			break;
		if (ms < e.end)
			found = &e;
	}
	if (found == _currentEntry && !force)
		return false;
	// Recorded even if shouldShowSubtitle() then refuses, so a later call within the same entry
	// hands its lines over only with force or after the current entry was reset.
	_currentEntry = found;
	if (!found) {
		updateSubtitleOverlay();
		return false;
	}
	if (!shouldShowSubtitle())
		return false;
	bool handed = renderSubtitle(showSFX) > 0;
	// Called even when no segment was handed over, for instance when the entry holds only hidden
	// sounds.
	updateSubtitleOverlay();
	return handed;
}

// Needs a current entry: _currentEntry is used without a null check, and drawSubtitle() calls this
// only after finding one.
int Subtitles::renderSubtitle(bool showSFX) {
	struct Char {
		uint32 c;
		SubtitleFontStyle style;
	};
	// Logical lines of styled characters.
	Common::Array<Common::Array<Char> > lines(1);
	for (const SubtitlePart &part : _currentEntry->parts) {
		bool sfx = part.tag == "sfx";
		if (sfx && !showSFX)
			continue;
		SubtitleFontStyle style = (part.tag == "i") ? kSubtitleFontItalic : kSubtitleFontRegular;
		Common::U32String text = Common::U32String::decodeUTF8(part.text);
		for (uint32 i = 0; i < text.size(); i++) {
			if (text[i] == '\n')
				lines.push_back(Common::Array<Char>());
			else
				lines.back().push_back(Char{text[i], style});
		}
	}

	// Word-wrap each line to the box width.
	const int32 boxW = _bbox.width(), boxH = _bbox.height();
	Common::Array<Common::Array<Char> > rows;
	for (const Common::Array<Char> &line : lines) {
		uint32 start = 0;
		while (start < line.size()) {
			int32 width = 0;
			uint32 end = start, lastBreak = 0;
			bool hasBreak = false;
			// Breaks at the last space before the character that overflows. With a box of 50 and
			// characters 10 wide, "aaa bbb" overflows at the second 'b' (60 > 50) and is cut after
			// "aaa". A word without a space before it runs on past the box width.
			while (end < line.size()) {
				int32 cw = getFont(line[end].style).getCharWidth(line[end].c);
				if (line[end].c == ' ') {
					lastBreak = end;
					hasBreak = true;
				} else if (width + cw > boxW && hasBreak) {
					break;
				}
				width += cw;
				end++;
			}
			uint32 rowEnd = (end < line.size()) ? lastBreak : end;
			Common::Array<Char> row(line.begin() + start, line.begin() + rowEnd);
			while (!row.empty() && row.back().c == ' ')
				row.pop_back();
			uint32 lead = 0;
			while (lead < row.size() && row[lead].c == ' ')
				lead++;
			if (lead)
				row.erase(row.begin(), row.begin() + lead);
			if (!row.empty())
				rows.push_back(row);
			start = rowEnd;
			// Skipping the spaces at the cut also guarantees progress: if the only break is the
			// row's first character, rowEnd equals start and this loop is what moves on.
			while (start < line.size() && line[start].c == ' ')
				start++;
		}
	}
	if (rows.empty())
		return 0;

	// Stack the rows against the bottom of the box and centre each one.
	Common::Array<int32> heights;
	int32 total = 0;
	for (const Common::Array<Char> &row : rows) {
		int32 h = 0;
		// Styles may use fonts of different heights, so the tallest one in the row sets its
		// height.
		for (const Char &c : row)
			h = MAX<int32>(h, getFont(c.style).getFontHeight());
		heights.push_back(h);
		total += h;
	}
	// Two rows of 20 in a box 100 high start at 60.
	int32 y = MAX<int32>(0, boxH - total);
	int handed = 0;
	for (uint32 r = 0; r < rows.size(); r++) {
		const Common::Array<Char> &row = rows[r];
		// Segments of one style each.
		struct Segment {
			Common::U32String text;
			SubtitleFontStyle style;
			int32 width;
		};
		Common::Array<Segment> segments;
		int32 rowWidth = 0;
		for (const Char &c : row) {
			if (segments.empty() || segments.back().style != c.style)
				segments.push_back(Segment{Common::U32String(), c.style, 0});
			segments.back().text += c.c;
		}
		for (Segment &p : segments) {
			p.width = getFont(p.style).getStringWidth(p.text);
			rowWidth += p.width;
		}
		// A row wider than the box starts at its left edge instead of at a negative offset.
		int32 x = MAX<int32>(0, (boxW - rowWidth) / 2);
		for (const Segment &p : segments) {
			drawSubtitleText(getFont(p.style), p.text, x, y, p.width);
			x += p.width;
			handed++;
		}
		y += heights[r];
	}
	return handed;
}

} // End of namespace Video
