#include "zandori/catalogue.h"

#include "common/stream.h"
#include "common/textconsole.h"

#include "zandori/gamestate.h"

namespace Zandori {

namespace {

// A field padded with zero bytes, cut at its first zero and trimmed of blanks at both ends.
Common::String readField(const byte *p, uint32 size) {
	Common::String s;
	for (uint32 i = 0; i < size && p[i] != 0; i++)
		s += (char)p[i];
	s.trim();
	return s;
}

} // End of anonymous namespace

Common::Array<Common::String> split(const Common::String &text) {
	Common::Array<Common::String> lines;
	Common::String line;
	for (uint32 i = 0; i < text.size(); i++) {
		if ((byte)text[i] == 0xC8) {
			lines.push_back(line);
			line.clear();
		} else {
			line += text[i];
		}
	}
	lines.push_back(line);
	return lines;
}

LibraryBook parseLibraryBook(const byte *record) {
	LibraryBook book;
	book.titleLines = split(readField(record, 55));
	book.authorLines = split(readField(record + 55, 30));
	book.reference = readField(record + 85, 20);
	book.itemId = (uint8)(record[105] - 55);
	book.shelf = record[106];
	book.available = record[107] == 2;
	return book;
}

Common::Array<LibraryBook> readCatalogue(Common::SeekableReadStream &file) {
	Common::Array<LibraryBook> books;
	if (!file.seek(kCatalogueOffset))
		return books;
	byte record[kCatalogueRecordSize];
	while ((uint32)file.pos() <= kCatalogueLastRecordStart) {
		if (file.read(record, kCatalogueRecordSize) != kCatalogueRecordSize) {
			Common::fileWarning(file, "the catalogue ends inside record %u", books.size());
			break;
		}
		LibraryBook book = parseLibraryBook(record);
		// The item a memorised book hands out is one of the books: a record naming another item
		// would put in the inventory an item no save of the game holds.
		if (book.available && !isBookItem(book.itemId)) {
			Common::fileWarning(file, "catalogue record %u names item %d, not a book (items %d to %d): it is not lent",
			                    books.size(), book.itemId, kFirstBookItem, kLastBookItem);
			book.available = false;
		}
		books.push_back(book);
	}
	return books;
}

} // End of namespace Zandori
