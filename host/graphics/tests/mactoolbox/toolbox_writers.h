#ifndef GRAPHICS_TESTS_MACTOOLBOX_TOOLBOX_WRITERS_H
#define GRAPHICS_TESTS_MACTOOLBOX_TOOLBOX_WRITERS_H

// Writers of the Macintosh resources the Toolbox reads ('PICT', 'FOND', 'NFNT', 'ICON') and of
// whole resource files, so that its tests and fuzz targets start from readable descriptions.

#include "common/rect.h"
#include "common/types.h"
#include "common/tests/format_writers.h"

#include <string>
#include <vector>

namespace ToolboxWriters {

typedef std::vector<byte> Bytes;

// A resource file in MacBinary form (no data fork).
Bytes writeResourceFile(const std::vector<FormatWriters::MacResource> &resources, const std::string &name);

// A one-bit font. Every glyph has the font's height in rows ('#' a set pixel), its image
// starting at the pen; characters not given are missing (drawn as an empty glyph of advance 1).
struct Glyph {
	byte chr;
	int advance;
	std::vector<std::string> rows;
};
Bytes writeNFNT(const std::vector<Glyph> &glyphs, int ascent, int descent);

// A family record: the 52-byte header and its association table.
struct FontAssoc {
	int16 size, style;
	uint16 fontId;
};
Bytes writeFOND(int16 familyId, const std::vector<FontAssoc> &fonts);

// A 32 x 32 icon from up to 32 rows of '#' and '.'.
Bytes writeICON(const std::vector<std::string> &rows);

// Pixel rows of a bit image: one value a pixel.
typedef std::vector<std::vector<byte> > PixelRows;

// A 'PICT' resource, opcode by opcode. Version 2 pads every opcode to an even position.
class PictWriter {
public:
	explicit PictWriter(const Common::Rect &frame, bool version1 = false);
	PictWriter &op(uint16 op);
	PictWriter &u8(byte v);
	PictWriter &word(uint16 v);
	PictWriter &rect(const Common::Rect &r);
	PictWriter &point(int16 x, int16 y);
	PictWriter &raw(const Bytes &b);
	// A bits opcode (BitsRect, PackBitsRect or their region forms): a bitmap for pixel size 1,
	// else a pixel map with a grey colour table of 1 << pixelSize entries (8 bits: none).
	PictWriter &bits(uint16 opcode, const Common::Rect &bounds, const PixelRows &rows, int pixelSize,
	                 const Common::Rect &srcRect, const Common::Rect &dstRect, int16 mode);
	// The end opcode and the size word; the picture's bytes.
	Bytes finish();

private:
	bool _v1;
	Bytes _out;
};

// PackBits, as QuickDraw packs bit image rows.
Bytes packBits(const Bytes &row);

} // End of namespace ToolboxWriters

#endif
