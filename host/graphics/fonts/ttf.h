#ifndef GRAPHICS_FONTS_TTF_H
#define GRAPHICS_FONTS_TTF_H

#include "common/types.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/archive.h"
#include "graphics/font.h"

namespace Graphics {

// How glyphs are rasterised.
enum TTFRenderMode {
	// Anti-aliased, hinted on both axes (FreeType's normal target).
	kTTFRenderModeNormal = 0,
	// Anti-aliased, hinted vertically only: shapes stay closer to the design.
	kTTFRenderModeLight = 1,
	// One bit a pixel, hinted for hard edges; drawn pixels take the colour unblended.
	kTTFRenderModeMonochrome = 2
};

// What the size argument measures.
enum TTFSizeMode {
	// The em (the nominal character size) in points at the given resolution; at the default
	// resolution (dpi 0 = 72) a point is a pixel, so size 16 gives a 16-pixel em.
	kTTFSizeModeCharacter = 0,
	// The whole line cell: the font is scaled so that ascent + descent (getFontHeight) is size
	// points at the given resolution. Glyphs come out smaller than in character mode for fonts
	// whose ascender and descender reach beyond the em.
	kTTFSizeModeCell = 1
};

// Loads a TrueType, OpenType or TrueType-collection (first face) font from a stream, which is
// read whole and not kept. size <= 0, an unreadable stream or a file FreeType refuses give null.
// dpi 0 means 72. renderMode and sizeMode take the enum values above; any other value is taken
// as kTTFRenderModeNormal and kTTFSizeModeCharacter.
//
// mapping: null means character codes are Unicode code points. Otherwise it is a table of 256
// code points: the font then serves the byte codes 0..255 through it (a table entry 0 and every
// code above 255 have no glyph).
//
// Characters the font lacks have width 0 and draw nothing, so text with an unsupported
// character keeps the rest of its layout. The font draws with its top-left corner at the drawing
// position and its baseline getFontAscent() pixels below. On 2- and 4-byte surfaces glyph edges
// are blended over what is there (and the alpha channel, where the format has one, rises by the
// coverage); on 1-byte surfaces a pixel takes the colour when it is at least half covered.
Font *loadTTFFont(Common::SeekableReadStream &stream, int size, int sizeMode = kTTFSizeModeCharacter, uint dpi = 0,
                  int renderMode = kTTFRenderModeLight, const uint32 *mapping = nullptr);

// As loadTTFFont, with the file looked up by name in the host's font archive (see
// createTTFFontArchive); a name no file carries is replaced through the font substitution table.
// A font that cannot be found or loaded gives null and a warning.
Font *loadTTFFontFromArchive(const Common::String &filename, int size, int sizeMode = kTTFSizeModeCharacter,
                             uint dpi = 0, int renderMode = kTTFRenderModeLight, const uint32 *mapping = nullptr);

// The host's font archive, a new search set the caller owns. Highest priority first:
//   - the folder the configuration key "extrapath" names, 4 levels deep;
//   - the ZIP archives "fonts.dat" and "fonts-cjk.dat" found in that folder or through the
//     global file search;
//   - the folders Debian's font packages install into, /usr/share/fonts/truetype and
//     /usr/share/fonts/opentype, 4 levels deep.
// Every folder is flat: a font is found by its file name alone, ignoring case.
Common::SearchSet *createTTFFontArchive();

// One row of the font substitution table: a font file engines ask for, and the file of a Debian
// package that stands in for it when the archive has no file of that name.
struct TTFFontSubstitute {
	const char *requested;
	const char *file;
	const char *package;
};

// The table, ended by a row of null pointers.
const TTFFontSubstitute *getTTFFontSubstitutes();

// Opens a font file from the archive: the file of that name, else its substitute. The caller
// owns the stream; null when neither is there.
Common::SeekableReadStream *openTTFFontFile(const Common::String &filename);

} // End of namespace Graphics

#endif
