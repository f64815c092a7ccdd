#ifndef SELVARIUM_SAVEGAME_H
#define SELVARIUM_SAVEGAME_H

#include "common/array.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/system.h"
#include "graphics/managed_surface.h"
#include "graphics/pixelformat.h"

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
	// Reads the part of a record that describes it: the texts, the bitmap header and the
	// pixels, leaving the stream at the state's size. False as load.
	bool loadHead(Common::SeekableReadStream &stream);
	// False when the stream reports an error.
	bool save(Common::WriteStream &stream) const;

	// The thumbnail upright in format, scaled with filtering to w pixels wide (its height in
	// proportion) when w > 0; null when the pixels do not fill width x height. The caller
	// owns it.
	Graphics::ManagedSurface *getThumbnail(const Graphics::PixelFormat &format, int w) const;

	// The 52-byte header and colour masks of a 16-bit RGB 5-6-5 thumbnail of w x h.
	static Common::Array<byte> makeDibHeader(int16 w, int16 h);
};

// Reads the save record of the save file name, past the host container's header, up to its
// state blob (whose size is checked against the file, the blob itself left unread): the few
// bytes that describe it, however large the file is. False when either is damaged.
bool readSaveFileHead(Common::SaveFileManager &saves, const Common::String &name, GameState &state);

// The 360-degree picture keeps each 512 x 512 cube face as four 256 x 256 quadrants one below
// the other (top-left, top-right, bottom-right, bottom-left): the quadrant of a face point,
// and copies of a whole face between the picture and a 512 x 512 surface.
int cubeQuadrant(int face, int x, int y);
void copyFaceFromPanorama(const Graphics::Surface &pic, int face, Graphics::Surface &out);
void copyFaceToPanorama(const Graphics::Surface &in, int face, Graphics::Surface &pic);

// Longest name of a name field of the state blob; the field holds it and a NUL.
enum { kStateNameLength = 256, kStateNameField = 257 };
// The thumbnail sizes of saved games: game tessany's, and every other game's.
enum { kTessanyThumbnailWidth = 232, kTessanyThumbnailHeight = 174, kThumbnailWidth = 139, kThumbnailHeight = 103 };
// Whether a thumbnail of w x h is one the games make.
inline bool isGameThumbnailSize(int w, int h) {
	return (w == kTessanyThumbnailWidth && h == kTessanyThumbnailHeight) || (w == kThumbnailWidth && h == kThumbnailHeight);
}
// Entries of the stored-state table.
enum { kNumStoredStates = 256 };

// The date text of a saved game: three lines for tessany (its third the level label), two
// for the other games.
Common::String formatSaveDate(const TimeDate &td, bool tessany, const Common::String &label);

} // End of namespace Selvarium

#endif
