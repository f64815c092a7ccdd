/*
 * Loads the game's subtitles, response lines and start-up fonts through the resource manager and
 * answers lookups on them. Text::load empties its tables, then fills them in turn: the index is
 * descrambled in place and cut into pairs of id and text, the response file is split into lines,
 * and the fonts are parsed. Index entries hold offsets into the descrambled buffer, so that buffer
 * has to stay unchanged for as long as subtitles are looked up. When the response lines lack the
 * expected layout, another file in the game folder may take their place.
 */
#include "quorvaine/media/text.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/fs.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include <utility>

#include "quorvaine/resource_manager.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

const char *const kDialogueIndexPath = "DIALOGUE.IDX";
const char *const kDialogueResponsePath = "DIALOG.RSP";
const char *const kStartupFontPaths[6] = {
	"GRAPHIC/FONT/QUORFONT.CFT",
	"GRAPHIC/FONT/QUORFNT2.CFT",
	"GRAPHIC/FONT/TEXTFONT.CFT",
	"GRAPHIC/FONT/TEXTFNT2.CFT",
	"GRAPHIC/FONT/MEDFONT1.CFT",
	"GRAPHIC/FONT/MEDFONT2.CFT"
};

const char *startupFontPath(const char *name) {
	for (const char *path : kStartupFontPaths) {
		// Only the part after the last slash is compared: "textfont" becomes "textfont.CFT" and
		// matches GRAPHIC/FONT/TEXTFONT.CFT, whose whole path is returned.
		const Common::String file = Common::String(path).substr(Common::String(path).findLastOf('/') + 1);
		if (file.equalsIgnoreCase(Common::String(name) + ".CFT"))
			return path;
	}
	return nullptr;
}

namespace {

bool isIndexSeparator(byte b) {
	return b == 0 || b == '\n' || b == '\f' || b == '\r';
}

// A response file larger than this is not a response table; it is not read into memory.
const int64 kMaxResponseFileSize = 16 * 1024 * 1024;

} // End of anonymous namespace

void ResponseLines::clear() {
	_characters.clear();
	_starts.clear();
	_endsWithNewline = true;
}

void ResponseLines::split(const byte *data, uint32 size) {
	clear();
	_endsWithNewline = size > 0 && data[size - 1] == '\n';
	bool lineOpen = false;
	for (uint32 i = 0; i < size; i++) {
		const char c = (char)data[i];
		if (c == '\r')
			continue;
		if (!lineOpen) {
			// A line is recorded at its first byte that is not a carriage return, even if that
			// byte is the line feed, so blank lines count. "A\r\n\nB" stores the characters "AB"
			// with starts 0, 1 and 1, which read back as "A", an empty line and "B". A line feed
			// at the end of the file opens no further line.
			_starts.push_back(_characters.size());
			lineOpen = true;
		}
		if (c == '\n') {
			lineOpen = false;
			continue;
		}
		_characters.push_back(c);
	}
}

Common::String ResponseLines::operator[](uint32 i) const {
	if (i >= _starts.size())
		return Common::String();
	// Line feeds are not stored, so a line ends exactly where the next one starts; the last line
	// runs to the end of the characters.
	const uint32 end = i + 1 < _starts.size() ? _starts[i + 1] : _characters.size();
	return Common::String(_characters.data() + _starts[i], end - _starts[i]);
}

Common::StringArray ResponseLines::all() const {
	Common::StringArray lines;
	for (uint32 i = 0; i < size(); i++)
		lines.push_back((*this)[i]);
	return lines;
}

namespace {

template<class Lines>
bool laidOutAsNative(const Lines &lines) {
	// The size test has to come first: it guarantees that index 242 exists before any line is
	// read.
	return lines.size() > 242 && lines[210].equalsIgnoreCase("Mom") && lines[214].equalsIgnoreCase("DERRO") &&
	       lines[235].equalsIgnoreCase("SICK") && lines[242].equalsIgnoreCase("bye");
}

} // End of anonymous namespace

bool hasNativeResponseLayout(const Common::StringArray &lines) {
	return laidOutAsNative(lines);
}

bool hasNativeResponseLayout(const ResponseLines &lines) {
	return laidOutAsNative(lines);
}

Text::Text() : _nativeResponseSearch(true) {
}

Text::~Text() {
}

bool Text::load(ResourceManager &resources) {
	// loadDialogueIndex and loadFont append to their arrays, so without this clearing a second
	// load would leave every entry and font in twice.
	_indexText.clear();
	_dialogueEntries.clear();
	_responseLines.clear();
	_fonts.clear();

	if (!loadDialogueIndex(resources))
		return false;
	if (!loadDialogueResponses(resources))
		return false;
	for (uint32 i = 0; i < (uint32)ARRAYSIZE(kStartupFontPaths); i++) {
		if (!loadFont(resources, kStartupFontPaths[i]))
			return false;
	}
	debug(1, "Quorvaine: loaded %u dialogue entries and %u startup fonts", _dialogueEntries.size(), _fonts.size());
	return true;
}

void Text::decodeXorText(Common::Array<byte> &bytes) const {
	for (uint32 i = 0; i < bytes.size(); i++) {
		if (bytes[i] != '\n' && bytes[i] != '\r')
			bytes[i] ^= kDialogueIndexKey;
	}
}

bool Text::loadDialogueIndex(ResourceManager &resources) {
	if (!resources.loadFile(kDialogueIndexPath, _indexText) || _indexText.empty()) {
		warning("Quorvaine: unable to load DIALOGUE.IDX");
		return false;
	}
	// Descrambling comes before the scan because separators such as the zero byte and the form
	// feed are scrambled in the file. For example, 'A' (0x41) is stored as 0xE4.
	decodeXorText(_indexText);

	const uint32 size = _indexText.size();
	const byte *data = _indexText.data();
	uint32 p = 0;
	// Each pass takes two tokens, an id and its text. "12\nHello\n" gives id 12 with offset 3 and
	// length 5. A run of separators counts as one, so a text is never empty, and an id at the end
	// of the file with no text after it is dropped.
	for (;;) {
		while (p < size && isIndexSeparator(data[p]))
			p++;
		if (p >= size)
			break;
		const uint32 idStart = p;
		while (p < size && !isIndexSeparator(data[p]))
			p++;
		const int32 id = parseAsciiIntOrZero(Common::String((const char *)data + idStart, p - idStart));

		while (p < size && isIndexSeparator(data[p]))
			p++;
		if (p >= size)
			break;
		const uint32 textStart = p;
		while (p < size && !isIndexSeparator(data[p]))
			p++;
		// A pair whose id is not positive is left out, but both of its tokens have been consumed,
		// so the pairs after it stay aligned.
		if (id > 0) {
			DialogueIndexEntry entry;
			entry.id = id;
			entry.textOffset = textStart;
			// Only the stored length is capped. The scan has already passed the whole text, so the
			// rest of a longer one is not mistaken for the next id.
			entry.textLength = MIN(p - textStart, kMaxDialogueTextLength);
			// Entries stay in file order and are not sorted here; the binary search in
			// resolveDialogueSubtitle relies on the file listing its ids in ascending order.
			_dialogueEntries.push_back(entry);
		}
	}
	// The game cannot go on without a subtitle table: a file that reads but gives none is told,
	// or the start would stop naming no file.
	if (_dialogueEntries.empty()) {
		warning("Quorvaine: %s holds no dialogue line", kDialogueIndexPath);
		return false;
	}
	return true;
}

bool Text::loadDialogueResponses(ResourceManager &resources) {
	Common::Array<byte> bytes;
	if (!resources.loadFile(kDialogueResponsePath, bytes) || bytes.empty()) {
		warning("Quorvaine: unable to load %s", kDialogueResponsePath);
		return false;
	}
	_responseLines.split(bytes.data(), bytes.size());
	// A file of nothing but carriage returns has bytes yet yields no line, hence this second test.
	if (_responseLines.empty()) {
		warning("Quorvaine: %s holds no response line", kDialogueResponsePath);
		return false;
	}
	// The result of the search is not needed: if it finds nothing suitable, the lines already
	// split stay in use.
	if (_nativeResponseSearch && !hasNativeResponseLayout(_responseLines))
		findNativeResponseFile();
	return !_responseLines.empty();
}

bool Text::findNativeResponseFile() {
	if (!ConfMan.hasKey("path"))
		return false;
	const Common::FSNode folder(ConfMan.getPath("path"));
	if (!folder.exists() || !folder.isDirectory())
		return false;
	const Common::FSNode child = folder.findChildIgnoringCase(kDialogueResponsePath);
	if (!child.exists() || child.isDirectory())
		return false;
	Common::ScopedPtr<Common::SeekableReadStream> stream(child.createReadStream());
	// The size is checked before it is narrowed to 32 bits and used for the allocation.
	if (!stream || stream->size() <= 0 || stream->size() > kMaxResponseFileSize)
		return false;
	Common::Array<byte> bytes;
	bytes.resize((uint32)stream->size());
	if (stream->read(bytes.data(), bytes.size()) != bytes.size())
		return false;
	// The candidate is split into a local table, so _responseLines is replaced only after every
	// check has passed.
	ResponseLines lines;
	lines.split(bytes.data(), bytes.size());
	if (lines.empty() || !hasNativeResponseLayout(lines))
		return false;
	_responseLines = lines;
	debug(1, "Quorvaine: using native-compatible DIALOG.RSP from '%s'", child.getPath().toString('/').c_str());
	return true;
}

bool Text::loadFont(ResourceManager &resources, const Common::String &path) {
	Common::Array<byte> bytes;
	if (!resources.loadFile(path, bytes) || bytes.size() < kCftPixelsOffset) {
		warning("Quorvaine: unable to load font '%s'%s", path.c_str(), resources.sourceNote(path).c_str());
		return false;
	}
	CftFontResource font;
	if (parseCftFont(bytes, path, font) != 0) {
		warning("Quorvaine: invalid font '%s'%s", path.c_str(), resources.sourceNote(path).c_str());
		return false;
	}
	_fonts.push_back(std::move(font));
	return true;
}

bool Text::resolveDialogueSubtitle(int id, Common::String &out) const {
	out.clear();
	if (id < 1 || _dialogueEntries.empty() || _indexText.empty())
		return false;
	int32 low = 0;
	int32 high = (int32)_dialogueEntries.size() - 1;
	const DialogueIndexEntry *found = nullptr;
	while (low <= high) {
		const int32 middle = low + (high - low) / 2;
		const DialogueIndexEntry &entry = _dialogueEntries[middle];
		if (entry.id == id) {
			found = &entry;
			break;
		}
		if (entry.id < id)
			low = middle + 1;
		else
			high = middle - 1;
	}
	// The sum is taken in 64 bits so that a large offset plus length cannot wrap round and pass
	// the test.
	if (!found || (uint64)found->textOffset + found->textLength > _indexText.size())
		return false;
	out = Common::String((const char *)_indexText.data() + found->textOffset, found->textLength);
	return !out.empty();
}

Common::String Text::getDialogueResponseLine(int index) const {
	if (index < 0 || _responseLines.empty())
		return Common::String();
	const uint32 last = _responseLines.size() - 1;
	const uint32 i = MIN<uint32>((uint32)index, last);
	Common::String line = _responseLines[i];
	// The test uses the clamped index, so a request past the end loses the final character just as
	// the last line itself does.
	if (i == last && !_responseLines.endsWithNewline() && !line.empty())
		line.deleteLastChar();
	return line;
}

const CftFontResource *Text::findFont(const char *name) const {
	if (!name)
		return nullptr;
	for (uint32 i = 0; i < _fonts.size(); i++) {
		// The pointer leads into _fonts and holds only until the next load or loadFont, which may
		// move or clear the array.
		if (_fonts[i].name.equalsIgnoreCase(name))
			return &_fonts[i];
	}
	return nullptr;
}

} // End of namespace Quorvaine
