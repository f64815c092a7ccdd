#ifndef SELVARIUM_SAVEGAME_H
#define SELVARIUM_SAVEGAME_H

#include "common/array.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/system.h"

namespace Selvarium {

// One save record: the running script, a label, the date text, the thumbnail (a 16-bit
// bitmap, rows bottom-up) and the state blob.
struct GameState {
	Common::String script;
	Common::String game;
	Common::String datetime; // lines separated by NUL when written, by line feeds after reading
	Common::Array<byte> dibHeader; // bitmap information header and the three colour masks
	int16 width = 0, height = 0;
	Common::Array<byte> pixels;
	Common::Array<byte> state;

	// Reads one record from the stream's position. False for a damaged record (a bitmap
	// header below 12 bytes, a size reaching past the stream, a thumbnail size out of range);
	// the fields are then unspecified.
	bool load(Common::SeekableReadStream &stream);
	// False when the stream reports an error.
	bool save(Common::WriteStream &stream) const;

	// The 52-byte header and colour masks of a 16-bit RGB 5-6-5 thumbnail of w x h.
	static Common::Array<byte> makeDibHeader(int16 w, int16 h);
};

// Longest name of a name field of the state blob; the field holds it and a NUL.
enum { kStateNameLength = 256, kStateNameField = 257 };
// Entries of the stored-state table.
enum { kNumStoredStates = 256 };

// The date text of a saved game: three lines for tessany (its third the level label), two
// for the other games.
Common::String formatSaveDate(const TimeDate &td, bool tessany, const Common::String &label);

} // End of namespace Selvarium

#endif
