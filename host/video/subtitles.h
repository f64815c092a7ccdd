#ifndef VIDEO_SUBTITLES_H
#define VIDEO_SUBTITLES_H

#include "common/array.h"
#include "common/path.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Graphics {
class Font;
}

namespace Video {

enum SubtitleFontStyle {
	kSubtitleFontRegular = 0,
	kSubtitleFontItalic = 1,
	kSubtitleFontStyleCount = 2
};

// A part of an entry's text in one style. tag is "" for plain text, "i" for text inside
// <i>...</i>, and "sfx" for a line written in square brackets (a sound description such as
// "[door slams]", kept with its brackets). A text may hold '\n' where the entry starts a new
// line.
struct SubtitlePart {
	Common::String text; // UTF-8, markup removed
	Common::String tag;

	SubtitlePart() {}
	SubtitlePart(const Common::String &t, const Common::String &g) : text(t), tag(g) {}
	bool operator==(const SubtitlePart &o) const { return text == o.text && tag == o.tag; }
};

// One numbered block of a SubRip file: shown from start (inclusive) to end (exclusive), in ms.
struct SubtitleEntry {
	uint32 number;
	uint32 start;
	uint32 end;
	Common::Array<SubtitlePart> parts;
};

// Subtitles from SubRip (.srt) files, laid out inside a box and handed line by line to a derived
// class that draws them.
//
// Parsing: blocks of a number line, a "HH:MM:SS,mmm --> HH:MM:SS,mmm" line (a '.' before the
// milliseconds is accepted too) and text lines, separated by blank lines; a UTF-8 byte-order
// mark and CR LF endings are accepted. A block whose number or time line does not parse, or whose
// end is not after its start, is skipped. <i>/</i> make italic parts; other markup in angle
// brackets or braces (<b>, <font ...>, {\an8}) is dropped. Entries are kept sorted by start time
// (blocks with equal starts in file order).
//
// Choosing an entry (open point): when several entries are valid at a time, the one that started
// last is shown (on equal starts, the later one in the file), so a new line replaces an older one
// still running.
//
// Layout: each line of the entry is word-wrapped to the box width; the lines are centred
// horizontally and stacked so that the last one touches the bottom of the box (the first ones
// move up; when there are more lines than fit, the first line starts at the top and the last
// ones run below). A line made of several styles is handed over as one call per style segment,
// each with its own x and width.
class Subtitles {
public:
	Subtitles();
	virtual ~Subtitles();

	// Reads a SubRip file found through the search manager. False (and not loaded) when the file
	// is missing or holds no valid entry.
	bool loadSRTFile(const Common::Path &fileName);
	// The same from an open stream (not taken over).
	bool loadSRTStream(Common::SeekableReadStream &stream);
	bool isLoaded() const { return !_entries.empty(); }
	const Common::Array<SubtitleEntry> &getEntries() const { return _entries; }
	void close();

	// The box the lines are laid out in (screen coordinates; lines are handed over relative to
	// its top-left corner).
	void setBBox(const Common::Rect &bbox);
	const Common::Rect &getBBox() const { return _bbox; }
	void setColor(byte r, byte g, byte b);
	void getColor(byte &r, byte &g, byte &b) const;
	// Records the font file and size for a style. The font handed to drawSubtitleText is the one
	// the font manager knows under fileName when there is one; otherwise the host's big GUI font.
	void setFont(const Common::String &fileName, int size, SubtitleFontStyle style = kSubtitleFontRegular);
	const Common::String &getFontName(SubtitleFontStyle style) const;
	int getFontSize(SubtitleFontStyle style) const;

	// Selects the entry valid at ms and makes it the current entry (none when no entry is valid).
	// When it differs from the previous current entry, or force is set, its lines go to
	// drawSubtitleText and then updateSubtitleOverlay is called; while the same entry stays
	// current nothing is handed over. Parts tagged "sfx" are handed over only with showSFX.
	// Nothing is drawn when shouldShowSubtitle() answers false. Returns true when lines were
	// handed over.
	bool drawSubtitle(uint32 ms, bool force = false, bool showSFX = false);

	// The entry drawSubtitle chose last; null for none.
	const SubtitleEntry *getCurrentEntry() const { return _currentEntry; }

	// Forgets the current entry (the next drawSubtitle hands its lines over again).
	virtual void clearSubtitle();
	// Draws one segment of a line: its text in font, at (x, y) relative to the box, w pixels wide.
	// Base: draws it straight onto the host screen surface in the colour of setColor, outlined
	// in black one pixel wide; the caller updates the screen. Since an entry is handed over only
	// when it changes, a caller that repaints the screen every frame (a movie) asks with force.
	virtual void drawSubtitleText(const Graphics::Font &font, const Common::U32String &text, int32 x, int32 y, int32 w) const;
	// Called after a new entry's lines were handed over (or the entry went away).
	virtual void updateSubtitleOverlay();
	virtual bool shouldShowSubtitle() const { return true; }

protected:
	const Graphics::Font &getFont(SubtitleFontStyle style) const;
	// Lays out the current entry and hands its segments to drawSubtitleText; returns how many.
	int renderSubtitle(bool showSFX);

	// The current entry; derived classes may reset it to null.
	const SubtitleEntry *_currentEntry;

private:
	Common::Array<SubtitleEntry> _entries;
	Common::Rect _bbox;
	byte _color[3];
	Common::String _fontName[kSubtitleFontStyleCount];
	int _fontSize[kSubtitleFontStyleCount];
};

} // End of namespace Video

#endif
