#ifndef ZANDORI_CATALOGUE_H
#define ZANDORI_CATALOGUE_H

// The library's book catalogue in "ORMUND.7": 126 records of 108 bytes, back to back.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Zandori {

struct LibraryBook {
	Common::Array<Common::String> titleLines;
	Common::Array<Common::String> authorLines;
	Common::String reference;
	uint8 itemId = 0;
	uint8 shelf = 0;
	bool available = false;
};

static const uint32 kCatalogueOffset = 199136;
static const uint32 kCatalogueLastRecordStart = 212740;
static const uint32 kCatalogueRecordSize = 108;

// Every 0xC8 ends a line; the text after the last one is always a line.
Common::Array<Common::String> split(const Common::String &text);

// One 108-byte record.
LibraryBook parseLibraryBook(const byte *record);

// The records from the catalogue's start; a file that ends inside them gives the whole records
// it holds. A record whose item is not a book is told and cannot be memorised.
Common::Array<LibraryBook> readCatalogue(Common::SeekableReadStream &file);

} // End of namespace Zandori

#endif
