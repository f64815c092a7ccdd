#ifndef QUORVAINE_MEDIA_TEXT_H
#define QUORVAINE_MEDIA_TEXT_H

#include "common/array.h"
#include "common/str.h"
#include "common/str-array.h"
#include "common/types.h"

#include "quorvaine/graphics/cft_font.h"

namespace Quorvaine {

class ResourceManager;

// The one-byte key that scrambles every byte of the dialogue index except carriage returns and
// line feeds. It is chosen so that no printable character scrambles to a line break.
const byte kDialogueIndexKey = 0xA5;
// Only this many bytes of a dialogue text are kept.
const uint32 kMaxDialogueTextLength = 410;

extern const char *const kDialogueIndexPath;
extern const char *const kDialogueResponsePath;
// The start-up fonts, in loading order.
extern const char *const kStartupFontPaths[6];
// The start-up font file that holds the font of this name (the file is named after its font),
// or null for a font no start-up file holds.
const char *startupFontPath(const char *name);

// One subtitle of the dialogue index: its id and where its text lies in the descrambled index.
struct DialogueIndexEntry {
	int32 id = 0;
	uint32 textOffset = 0;
	uint32 textLength = 0;
};

// The lines of a response file: a line feed ends a line, carriage returns are dropped wherever
// they stand, and a last line without a line feed still counts. They are kept as the file's
// characters and where each line starts, so that a file of very many short lines takes a small
// multiple of its bytes (a string for each would take some thirty bytes per line feed).
class ResponseLines {
public:
	void split(const byte *data, uint32 size);
	void clear();
	uint32 size() const { return _starts.size(); }
	bool empty() const { return _starts.empty(); }
	Common::String operator[](uint32 i) const;
	Common::StringArray all() const;
	// Whether the last byte of the file was a line feed.
	bool endsWithNewline() const { return _endsWithNewline; }
	uint64 bytes() const { return (uint64)_characters.size() + (uint64)_starts.size() * sizeof(uint32); }

private:
	Common::Array<char> _characters; // each line's characters, one after the other
	Common::Array<uint32> _starts;
	bool _endsWithNewline = true;
};

// Whether a response table is laid out as the game's own: more than 242 lines with "Mom",
// "DERRO", "SICK" and "bye" (any case) at lines 210, 214, 235 and 242.
bool hasNativeResponseLayout(const Common::StringArray &lines);
bool hasNativeResponseLayout(const ResponseLines &lines);

// The game's text data outside the town script: the dialogue index (subtitles by id), the
// dialogue response lines and the start-up fonts.
class Text {
public:
	Text();
	~Text();

	// Dialogue index, responses, then the six start-up fonts; false at the first failure.
	bool load(ResourceManager &resources);
	bool loadDialogueIndex(ResourceManager &resources);
	// When the response file does not have the game's own layout, the full game looks for one
	// that does. The search stays inside the game folder (the configured "path"): a DIALOG.RSP
	// lying above it is never read, so nothing outside the game's files can replace its texts.
	bool loadDialogueResponses(ResourceManager &resources);
	bool loadFont(ResourceManager &resources, const Common::String &path);

	// Descrambles (or scrambles: it is its own inverse) the bytes in place.
	void decodeXorText(Common::Array<byte> &bytes) const;

	bool resolveDialogueSubtitle(int id, Common::String &out) const;
	// The line at `index` (clamped to the last line); the last line of a file that does not end
	// in a line feed loses its final character. Empty for a negative index or without lines.
	Common::String getDialogueResponseLine(int index) const;
	const ResponseLines &getDialogueResponseLines() const { return _responseLines; }
	bool responsesEndWithNewline() const { return _responseLines.endsWithNewline(); }
	// The bytes the response table takes in memory.
	uint64 responseTableBytes() const { return _responseLines.bytes(); }
	const Common::Array<DialogueIndexEntry> &getDialogueEntries() const { return _dialogueEntries; }
	const Common::Array<CftFontResource> &getFonts() const { return _fonts; }
	// The first font whose name equals `name` ignoring case, or null.
	const CftFontResource *findFont(const char *name) const;

	// Whether a response file without the game's own layout makes the loader look for one.
	// The engine turns it off for the demo and the European release.
	void setNativeResponseSearch(bool enabled) { _nativeResponseSearch = enabled; }

private:
	bool findNativeResponseFile();

	Common::Array<byte> _indexText;
	Common::Array<DialogueIndexEntry> _dialogueEntries;
	ResponseLines _responseLines;
	Common::Array<CftFontResource> _fonts;
	bool _nativeResponseSearch;
};

} // End of namespace Quorvaine

#endif
