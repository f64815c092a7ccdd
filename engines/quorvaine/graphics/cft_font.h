#ifndef QUORVAINE_GRAPHICS_CFT_FONT_H
#define QUORVAINE_GRAPHICS_CFT_FONT_H

#include "common/array.h"
#include "common/str.h"
#include "common/str-array.h"
#include "common/types.h"
#include "graphics/font.h"

namespace Quorvaine {

// Layout of a CFT font file (numbers little-endian): a 64-byte name, the height (u16), 256
// glyph columns (u16), 256 glyph widths (u16), the default width (u16), an unused word, the
// strip width and height (u32 each), another unused word, then the strip's pixels.
enum {
	kCftNameSize = 64,
	kCftHeightOffset = 64,
	kCftColumnsOffset = 66,
	kCftWidthsOffset = 578,
	kCftDefaultWidthOffset = 1090,
	kCftStripWidthOffset = 1096,
	kCftStripHeightOffset = 1100,
	kCftHeaderKeptSize = 1096, // name, height, glyph tables and default width
	kCftPixelsOffset = 1108
};

// A loaded CFT font: its header and its strip of glyphs.
struct CftFontResource {
	Common::String path;
	Common::String name;
	Common::Array<byte> header;
	uint32 stripWidth = 0;
	uint32 stripHeight = 0;
	Common::Array<byte> stripPixels;

	CftFontResource() {}
	CftFontResource(CftFontResource &&) = default;
	CftFontResource &operator=(CftFontResource &&) = default;
	CftFontResource(const CftFontResource &) = default;
	CftFontResource &operator=(const CftFontResource &) = default;
	~CftFontResource() {}
};

// Builds a font resource from the bytes of a CFT file. Returns 0 on success, 1 when the file
// is too short to hold a header and 2 when its strip is empty, does not fit in 32 bits or is
// not all there.
int parseCftFont(const Common::Array<byte> &data, const Common::String &path, CftFontResource &font);

// A CFT font seen through the host's font interface. Glyphs carry their own palette indices,
// so the colour passed to drawing is ignored. The resource must outlive the font.
class QuorvaineCftFont : public Graphics::Font {
public:
	struct Glyph {
		uint32 column = 0;
		uint32 glyphWidth = 0;
		bool present = false;
	};

	explicit QuorvaineCftFont(const CftFontResource &resource);
	~QuorvaineCftFont() override;

	int getFontHeight() const override { return _fontHeight; }
	Common::String getFontName() const override;
	int getMaxCharWidth() const override { return _maxCharWidth; }
	int getCharWidth(uint32 chr) const override;
	void drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const override;
	using Graphics::Font::drawChar;

	bool isValid() const;
	// True for space, underscore and every present glyph.
	bool hasGlyph(uint32 chr) const;
	// Null for codes of 256 and above and for absent glyphs.
	const Glyph *findGlyph(uint32 chr) const;
	int getDrawRows() const { return _drawRows; }
	int getDefaultWidth() const { return _defaultWidth; }
	// The strip pixels drawing has looked at so far (the work of drawing; for the console and
	// the tests).
	uint64 drawSteps() const { return _drawSteps; }

private:
	const CftFontResource *_resource;
	Glyph _glyphs[256];
	int32 _fontHeight;
	int32 _drawRows;
	int32 _defaultWidth;
	int32 _maxCharWidth;
	mutable uint64 _drawSteps;
};

// Breaks a text into lines of at most (maxWidth / per-character width) characters, where the
// per-character width is the font's space width minus one (at least 1). Lines break only at
// spaces; a longer word stays whole on its own line. Carriage returns are dropped. The characters
// copied or looked at are added to steps when it is given (the work of a long text).
void wrapCftTextByCharacterCount(const Graphics::Font &font, const Common::String &text, int maxWidth, Common::StringArray &lines,
                                 uint64 *steps = nullptr);

// Appends a typed character to a text-entry field unless the entry already holds maxLength
// characters or would become wider than maxWidth.
bool appendTextEntryCharacter(Common::String &entry, const Graphics::Font &font, uint32 chr, uint32 maxLength, int maxWidth);
// Deletes the entry's last character; false when it is empty.
bool deleteTextEntryCharacter(Common::String &entry);

} // End of namespace Quorvaine

#endif
