/*
 * Renders characters of a TrueType file into plain coverage arrays and lays them out in cells.
 * renderTrueTypeFont reads the whole file, has FreeType draw each character once and copies bitmap
 * and metrics into the RenderedFont, tracking the largest ascent and descent. The ascent then puts
 * the glyphs on a common baseline in their cells. Characters are single bytes, taken as the code
 * points 0 to 255.
 */
#include "testing/ttf_glyphs.h"

#include "common/ptr.h"
#include "common/stream.h"
#include "graphics/fonts/freetype.h"
#include "graphics/fonts/ttf.h"

namespace Testing {

namespace FT = Graphics::FreeType;

byte RenderedGlyph::coverageAt(int x, int y) const {
	if (x < 0 || y < 0 || x >= width || y >= height)
		return 0;
	return coverage[(uint32)(y * width + x)];
}

// The pointer is into glyphs, so it dies when the font is rendered again.
const RenderedGlyph *RenderedFont::glyph(uint32 code) const {
	for (const RenderedGlyph &g : glyphs)
		if (g.code == code)
			return &g;
	return nullptr;
}

int RenderedFont::textWidth(const Common::String &text) const {
	int w = 0;
	for (uint i = 0; i < text.size(); i++) {
		// Without the cast a signed char such as 0xE9 would turn into a huge code and not be
		// found.
		const RenderedGlyph *g = glyph((byte)text[i]);
		if (g)
			w += g->advance;
	}
	return w;
}

int RenderedFont::cellWidth(const RenderedGlyph &g) const {
	// Ink may reach past the advance: advance 5, left 1 and width 6 need 7 columns.
	return MAX(g.advance, MAX(0, g.left) + g.width);
}

Common::Array<byte> RenderedFont::cell(const RenderedGlyph &g) const {
	const int w = cellWidth(g), h = height();
	Common::Array<byte> out((uint32)(w * h), 0);
	// Ink that starts left of the pen is moved right to column 0 instead of being cut off.
	const int x0 = MAX(0, g.left), y0 = ascent - g.top;
	for (int y = 0; y < g.height; y++)
		for (int x = 0; x < g.width; x++) {
			const int cx = x0 + x, cy = y0 + y;
			if (cx >= 0 && cx < w && cy >= 0 && cy < h)
				out[(uint32)(cy * w + cx)] = g.coverageAt(x, y);
		}
	return out;
}

Common::String printableAscii() {
	Common::String s;
	for (int c = 32; c < 127; c++)
		s += (char)c;
	return s;
}

Common::String charactersOf(const Common::StringArray &texts) {
	bool used[256] = {};
	used[(byte)' '] = true;
	for (const Common::String &t : texts)
		for (uint i = 0; i < t.size(); i++)
			used[(byte)t[i]] = true;
	Common::String s;
	// The ascending walk sorts the result and drops duplicates; a 0 byte is left out.
	for (int c = 1; c < 256; c++)
		if (used[c])
			s += (char)c;
	return s;
}

namespace {

// Owns a FreeType library and face and releases them in FreeType's order.
struct FaceHolder {
	FT::Library library = nullptr;
	FT::Face face = nullptr;
	~FaceHolder() {
		if (face)
			FT::Done_Face(face);
		if (library)
			FT::Done_FreeType(library);
	}
};

bool fail(Common::String *error, const Common::String &why) {
	if (error)
		*error = why;
	return false;
}

} // End of anonymous namespace

bool renderTrueTypeFont(const Common::String &fileName, int pixelSize, const Common::String &characters,
                        RenderedFont &font, bool monochrome, Common::String *error) {
	// Clears old glyphs even if the call fails. A failure at a later character leaves those
	// rendered before it in the font.
	font = RenderedFont();
	if (pixelSize <= 0)
		return fail(error, Common::String::format("%s: no pixel size", fileName.c_str()));
	Common::ScopedPtr<Common::SeekableReadStream> stream(Graphics::openTTFFontFile(fileName));
	if (!stream)
		return fail(error, Common::String::format("%s: no such font file", fileName.c_str()));
	Common::Array<byte> bytes((uint32)stream->size());
	if (bytes.empty() || stream->read(bytes.data(), bytes.size()) != bytes.size())
		return fail(error, Common::String::format("%s: cannot be read", fileName.c_str()));

	// Declared after bytes so that it is destroyed first: FreeType reads the face from that buffer
	// and keeps no copy.
	FaceHolder h;
	if (FT::Init_FreeType(&h.library) != 0 ||
	    FT::New_Memory_Face(h.library, bytes.data(), (int32)bytes.size(), 0, &h.face) != 0)
		return fail(error, Common::String::format("%s: not a font", fileName.c_str()));
	// The height is in 64ths, so 12 becomes 768. Width 0 means the same as the height, and
	// resolution 0 makes the unit pixels.
	const FT::SizeRequestRec request = {FT::kSizeRequestTypeNominal, 0, pixelSize * 64, 0, 0};
	if (FT::Request_Size(h.face, &request) != 0)
		return fail(error, Common::String::format("%s: no size %d", fileName.c_str(), pixelSize));

	const int32 flags = FT::kLoadRender | (monochrome ? FT::kLoadTargetMono : FT::kLoadTargetLight);
	for (uint i = 0; i < characters.size(); i++) {
		const uint32 code = (byte)characters[i];
		if (font.glyph(code))
			continue;
		const uint32 index = FT::Get_Char_Index(h.face, code);
		// Index 0 is the face's missing-glyph picture, which would otherwise be drawn without an
		// error.
		if (index == 0)
			return fail(error, Common::String::format("%s has no character %u", fileName.c_str(), code));
		if (FT::Load_Glyph(h.face, index, flags) != 0)
			return fail(error, Common::String::format("%s: character %u does not render", fileName.c_str(), code));
		// FreeType reuses this slot for the next load, so everything needed is copied out here.
		const FT::GlyphSlotRec &slot = *h.face->glyph;
		RenderedGlyph g;
		g.code = code;
		g.width = (int)slot.bitmap.width;
		g.height = (int)slot.bitmap.rows;
		g.left = slot.bitmap_left;
		g.top = slot.bitmap_top;
		// Rounds 64ths to whole pixels: 490 + 32 = 522, and 522 >> 6 is 8.
		g.advance = (slot.advance.x + 32) >> 6;
		g.coverage.resize((uint32)(g.width * g.height));
		for (int y = 0; y < g.height; y++) {
			// Rows are pitch bytes apart, which can be more than the width needs.
			const byte *row = slot.bitmap.buffer + (int64)y * slot.bitmap.pitch;
			for (int x = 0; x < g.width; x++) {
				byte c;
				// Eight pixels to a byte, leftmost in the highest bit: x = 10 tests 0x20 in byte
				// 1.
				if (slot.bitmap.pixel_mode == FT::kPixelModeMono)
					c = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
				else
					c = row[x];
				g.coverage[(uint32)(y * g.width + x)] = c;
			}
		}
		// Blank glyphs such as the space do not count. A height of 9 with a top of 7 reaches 2
		// rows below the baseline.
		if (g.width > 0 && g.height > 0) {
			font.ascent = MAX(font.ascent, g.top);
			font.descent = MAX(font.descent, g.height - g.top);
		}
		font.glyphs.push_back(g);
	}
	return true;
}

} // End of namespace Testing
