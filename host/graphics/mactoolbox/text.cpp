// Font families and text drawing of the Toolbox.
//
// A family record ('FOND') starts with a 52-byte header (flags, family number, first and last
// character, ascent, descent, leading, widest character, three table offsets, the style
// properties, international data and version), followed by its font association table: the
// number of entries minus one, then per entry the point size, the style and the id of the
// 'NFNT' (or 'FONT') resource holding that size. Every number is big-endian.
//
// Text is drawn from the plain font of the family's nearest size, scaled to the size asked
// for; bold, outline and shadow are made from its pixels: bold doubles every pixel one to the
// right, outline draws the pixels around the glyphs and leaves their inside white, shadow adds
// the outline once more one pixel down and to the right. Each of them widens a character: bold
// and outline by one pixel, shadow by two.

#include "graphics/mactoolbox/quickdraw_internal.h"

#include "common/endian.h"
#include "common/textconsole.h"
#include "graphics/fontman.h"
#include "graphics/managed_surface.h"

namespace Graphics {
namespace MacToolbox {

namespace {

const uint32 kTypeFOND = 0x464F4E44; // 'FOND'
const uint32 kTypeNFNT = 0x4E464E54; // 'NFNT'
const uint32 kTypeFONT = 0x464F4E54; // 'FONT'
const uint32 kFondHeaderSize = 52;
const int kDefaultSize = 12;
// Fonts whose widest glyph or height exceed this are not drawn.
const int kMaxCell = 1024;

const Pattern kInk = { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } };
const Pattern kPaper = {};

int scaled(int v, int size, int native) {
	return native > 0 ? (v * size + native / 2) / native : v;
}

} // End of anonymous namespace

// How the current port's text is drawn.
struct Toolbox::TextStyle {
	const Font *font = nullptr;
	int native = kDefaultSize; // the size the font's pixels have
	int size = kDefaultSize;
	int extra = 0;             // added to each character's advance
	int ascent = 0, descent = 0;

	int advance(byte c) const { return scaled(font->getCharWidth(c), size, native) + extra; }
};

bool Toolbox::_injectFOND(int16 fileId, const byte *data, uint32 length, const Common::String &familyName) {
	if (!data || length < kFondHeaderSize + 2) {
		warning("Toolbox::_injectFOND: family \"%s\" has no association table", familyName.c_str());
		return false;
	}
	ResFile *file = findResFile(fileId);
	if (!file) {
		warning("Toolbox::_injectFOND: no resource file %d", fileId);
		return false;
	}
	FontFamily family;
	family.id = READ_BE_INT16(data + 2);
	family.name = familyName;
	const uint32 entries = (uint32)READ_BE_UINT16(data + kFondHeaderSize) + 1;
	for (uint32 i = 0; i < entries; i++) {
		const uint32 at = kFondHeaderSize + 2 + 6 * i;
		if (at + 6 > length) {
			warning("Toolbox::_injectFOND: family \"%s\" ends inside its association table", familyName.c_str());
			break;
		}
		FontEntry e;
		e.size = READ_BE_INT16(data + at);
		e.style = READ_BE_INT16(data + at + 2);
		const uint16 fontId = READ_BE_UINT16(data + at + 4);
		const uint32 key = (uint32)(uint16)fileId << 16 | fontId;
		// A font is looked for once a file, found or not, and a missing or damaged one is told
		// the first time an entry names it.
		const bool fresh = !_fontIndex.contains(key);
		if (fresh) {
			Common::ScopedPtr<Common::SeekableReadStream> s(file->res->getResource(kTypeNFNT, fontId));
			if (!s)
				s.reset(file->res->getResource(kTypeFONT, fontId));
			Common::ScopedPtr<MacFONTFont> font(new MacFONTFont());
			if (!s) {
				warning("Toolbox::_injectFOND: family \"%s\" lacks font %u", familyName.c_str(), fontId);
				_fontIndex[key] = kMissingFont;
			} else if (font->loadFont(*s, e.size, e.style)) {
				_fontIndex[key] = (int32)_fonts.size();
				_fonts.push_back(std::move(font));
			} else {
				_fontIndex[key] = kDamagedFont;
			}
		}
		const int32 index = _fontIndex[key];
		if (index == kMissingFont || (index == kDamagedFont && !fresh))
			continue;
		if (e.size <= 0 || index < 0) {
			warning("Toolbox::_injectFOND: font %u of family \"%s\" is damaged", fontId, familyName.c_str());
			continue;
		}
		e.font = _fonts[index].get();
		family.fonts.push_back(e);
	}
	const bool any = !family.fonts.empty();
	++_lookupSteps;
	_families[family.id] = std::move(family);
	return any;
}

void Toolbox::_loadFonts(int16 fileId) {
	ResFile *file = findResFile(fileId);
	if (!file)
		return;
	const Common::MacResManager::MacResIDArray ids = file->res->getResIDArray(kTypeFOND);
	for (uint16 id : ids) {
		Common::ScopedPtr<Common::SeekableReadStream> s(file->res->getResource(kTypeFOND, id));
		if (!s)
			continue;
		Common::Array<byte> bytes((uint32)s->size());
		if (!bytes.empty() && s->read(bytes.data(), bytes.size()) == bytes.size())
			_injectFOND(fileId, bytes.data(), bytes.size(), file->res->getResName(kTypeFOND, id));
	}
}

void Toolbox::TextFont(int16 font) {
	if (_port)
		_port->txFont = font;
}

void Toolbox::TextSize(int16 size) {
	if (_port)
		_port->txSize = size;
}

void Toolbox::TextFace(int16 face) {
	if (_port)
		_port->txFace = face;
}

void Toolbox::TextMode(int16 mode) {
	if (_port)
		_port->txMode = mode;
}

// The plain font of the family nearest to the size (the larger one on a tie); the system font
// for font 0, an unknown family or one without fonts.
const Font *Toolbox::currentFont(int &nativeSize) {
	const int size = _port && _port->txSize > 0 ? _port->txSize : kDefaultSize;
	const Font *f = _port ? familyFont(_port->txFont, size, nativeSize) : nullptr;
	if (f)
		return f;
	nativeSize = size;
	return FontMan.getFontByUsage(FontManager::kGUIFont);
}

const Font *Toolbox::familyFont(int16 family, int size, int &nativeSize) const {
	const FontEntry *best = nullptr;
	++_lookupSteps;
	const auto found = _families.find(family);
	if (found != _families.end()) {
		for (const FontEntry &e : found->second.fonts) {
			if (!best) {
				best = &e;
				continue;
			}
			const int d = ABS(e.size - size), bd = ABS(best->size - size);
			const bool plainer = (e.style == 0) && (best->style != 0);
			const bool samePlainness = (e.style == 0) == (best->style == 0);
			if (plainer || (samePlainness && (d < bd || (d == bd && e.size > best->size))))
				best = &e;
		}
	}
	if (!best)
		return nullptr;
	nativeSize = best->size;
	return best->font;
}

// The text's pixels relative to the pen: the glyphs' (ink) and, for copy mode, the rest of the
// line's box (paper).
void Toolbox::renderText(const Common::String &text, Mask &ink, Mask &paper, int16 &advance) {
	TextStyle st;
	ink.init(Common::Rect());
	paper.init(Common::Rect());
	advance = textWidth(text, st);
	if (!st.font)
		return;
	const int face = _port->txFace;
	const bool outline = (face & (kFaceOutline | kFaceShadow)) != 0, shadow = (face & kFaceShadow) != 0;
	const int total = advance;

	// Room for glyphs that reach past their advance, and for the styles' extra pixels.
	const int margin = scaled(st.font->getMaxCharWidth(), st.size, st.native) + 2;
	const int height = scaled(st.font->getFontHeight(), st.size, st.native) + 2;
	const Common::Point pen = _port->pnLoc;
	Common::Rect box((int16)CLIP(pen.x - margin, -32767, 32767), (int16)CLIP(pen.y - st.ascent - 1, -32767, 32767),
	                 (int16)CLIP(pen.x + total + margin, -32767, 32767),
	                 (int16)CLIP(pen.y - st.ascent + height, -32767, 32767));
	// Only what can reach the port (and the pixels next to it, for the outlines) is made.
	Common::Rect reach = portClip();
	reach.left = (int16)MAX(reach.left - 2, -32767);
	reach.top = (int16)MAX(reach.top - 2, -32767);
	reach.right = (int16)MIN(reach.right + 2, 32767);
	reach.bottom = (int16)MIN(reach.bottom + 2, 32767);
	box = box.findIntersectingRect(reach);
	if (box.isEmpty())
		return;
	Mask glyphs;
	glyphs.init(box);

	// Each glyph at the font's own size, then scaled into place.
	const int cellW = st.font->getMaxCharWidth() * 3 + 2, cellH = st.font->getFontHeight();
	if (cellW <= 0 || cellH <= 0 || cellW > kMaxCell || cellH > kMaxCell)
		return;
	ManagedSurface cell((int16)cellW, (int16)cellH);
	const int cellOrigin = st.font->getMaxCharWidth() + 1;
	int x = pen.x;
	const int top = pen.y - st.ascent;
	for (uint i = 0; i < text.size(); i++) {
		const byte c = (byte)text[i];
		cell.clear(0);
		st.font->drawChar(&cell.rawSurface(), c, cellOrigin, 0, 1);
		const int sw = scaled(cellW, st.size, st.native), sh = scaled(cellH, st.size, st.native);
		const int sOrigin = scaled(cellOrigin, st.size, st.native);
		// Only the scaled cell's part inside the box.
		const int left = x - sOrigin;
		for (int sy = MAX(0, box.top - top); sy < MIN(sh, box.bottom - top); sy++) {
			const int cy = sy * cellH / MAX(sh, 1);
			for (int sx = MAX(0, box.left - left); sx < MIN(sw, box.right - left); sx++) {
				const int cx = sx * cellW / MAX(sw, 1);
				if (*(const byte *)cell.getBasePtr(cx, cy))
					glyphs.set(left + sx, top + sy);
			}
		}
		x += st.advance(c);
	}

	if (face & kFaceBold) {
		for (int y = box.top; y < box.bottom; y++)
			for (int gx = box.right - 1; gx > box.left; gx--)
				if (glyphs.get(gx - 1, y))
					glyphs.set(gx, y);
	}
	ink.init(box);
	if (outline) {
		// The pixels next to a glyph pixel that are not glyph pixels themselves; the shadow
		// repeats them one pixel down and to the right.
		for (int y = box.top; y < box.bottom; y++) {
			for (int gx = box.left; gx < box.right; gx++) {
				if (glyphs.get(gx, y))
					continue;
				bool near = false, nearShadow = false;
				for (int dy = -1; dy <= 1; dy++) {
					for (int dx = -1; dx <= 1; dx++) {
						near = near || glyphs.get(gx + dx, y + dy);
						nearShadow = nearShadow || glyphs.get(gx + dx - 1, y + dy - 1);
					}
				}
				ink.set(gx, y, near || (shadow && nearShadow));
			}
		}
	} else {
		ink.bits = glyphs.bits;
	}
	// Paper: the line's box from the pen to its advance, where there is no ink.
	paper.init(Common::Rect(pen.x, (int16)CLIP(top, -32767, 32767), (int16)CLIP(pen.x + total, -32767, 32767),
	                        (int16)CLIP(pen.y + st.descent, -32767, 32767)).findIntersectingRect(box));
	for (int y = paper.bounds.top; y < paper.bounds.bottom; y++)
		for (int px = paper.bounds.left; px < paper.bounds.right; px++)
			paper.set(px, y, !ink.get(px, y));
}

void Toolbox::DrawString(const Common::String &text) {
	if (!_port)
		return;
	if (recording()) {
		recordTextState();
		const uint32 n = MIN<uint32>(text.size(), 255);
		Common::Array<byte> args(5 + n);
		writePictPoint(args.data(), _port->pnLoc);
		args[4] = (byte)n;
		memcpy(args.data() + 5, text.c_str(), n);
		recordOp(kOpLongText, args.data(), args.size());
		_port->pnLoc.x += StringWidth(text);
		return;
	}
	Mask ink, paper;
	int16 advance;
	renderText(text, ink, paper, advance);
	const int mode = _port->txMode;
	drawMask(ink, kInk, mode);
	if ((mode & 3) == srcCopy)
		drawMask(paper, kPaper, mode);
	_port->pnLoc.x += advance;
}

int16 Toolbox::StringWidth(const Common::String &text) {
	TextStyle st;
	return textWidth(text, st);
}

// The current port's text style and the text's width in it.
int16 Toolbox::textWidth(const Common::String &text, TextStyle &st) {
	if (!_port)
		return 0;
	st.font = currentFont(st.native);
	if (!st.font)
		return 0;
	st.size = _port->txSize > 0 ? _port->txSize : kDefaultSize;
	const int face = _port->txFace;
	st.extra = ((face & kFaceBold) ? 1 : 0) + ((face & kFaceShadow) ? 2 : (face & kFaceOutline) ? 1 : 0);
	st.ascent = scaled(st.font->getFontAscent(), st.size, st.native);
	st.descent = scaled(st.font->getFontDescent(), st.size, st.native);
	int total = 0;
	for (uint i = 0; i < text.size(); i++)
		total += st.advance((byte)text[i]);
	return (int16)CLIP(total, -32767, 32767);
}

} // End of namespace MacToolbox
} // End of namespace Graphics
