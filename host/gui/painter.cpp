#include "gui/painter.h"

#include "graphics/bitmapfont.h"
#include "graphics/fontman.h"
#include "graphics/surface.h"

namespace GUI {

namespace {

// The GUI font as the dialogs use it: a character it has no glyph for (a letter past ASCII in a
// save's name, a control character) is drawn as a hollow box, rather than as nothing, so that
// the player sees that it is there and how many there are.
class DialogFont : public Graphics::Font {
public:
	int getFontHeight() const override { return base().getFontHeight(); }
	Common::String getFontName() const override { return base().getFontName(); }
	int getFontAscent() const override { return base().getFontAscent(); }
	int getFontDescent() const override { return base().getFontDescent(); }
	int getFontLeading() const override { return base().getFontLeading(); }
	int getMaxCharWidth() const override { return MAX(base().getMaxCharWidth(), boxWidth() + 1); }
	int getCharWidth(uint32 chr) const override { return drawn(chr) ? base().getCharWidth(chr) : boxWidth() + 1; }
	int getKerningOffset(uint32 left, uint32 right) const override {
		return drawn(left) && drawn(right) ? base().getKerningOffset(left, right) : 0;
	}
	Common::Rect getBoundingBox(uint32 chr) const override {
		return drawn(chr) ? base().getBoundingBox(chr) : Common::Rect((int16)getCharWidth(chr), (int16)getFontHeight());
	}
	void drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const override {
		if (drawn(chr)) {
			base().drawChar(dst, chr, x, y, color);
			return;
		}
		if (!dst || !dst->getPixels() || dst->format.bytesPerPixel < 1 || dst->format.bytesPerPixel > 4)
			return;
		// The box stands on the baseline and reaches almost to the top of a capital.
		const int w = boxWidth(), bottom = y + MAX(1, base().getFontAscent()) - 1, top = MIN(bottom, y + 1);
		for (int py = top; py <= bottom; ++py) {
			if (py < 0 || py >= dst->h)
				continue;
			for (int px = x; px < x + w; ++px) {
				if (px < 0 || px >= dst->w || (py != top && py != bottom && px != x && px != x + w - 1))
					continue;
				Graphics::writePixelValue((byte *)dst->getBasePtr(px, py), dst->format.bytesPerPixel, color);
			}
		}
	}

private:
	static const Graphics::Font &base() { return *FontMan.getFontByUsage(Graphics::FontManager::kGUIFont); }
	// A bitmap font draws only the characters it has glyphs for; any other font is taken to
	// draw them all.
	static bool drawn(uint32 chr) {
		const Graphics::BitmapFont *bitmap = dynamic_cast<const Graphics::BitmapFont *>(&base());
		return !bitmap || bitmap->hasGlyph(chr);
	}
	static int boxWidth() { return MAX(3, base().getFontHeight() / 2); }
};

} // End of anonymous namespace

const Graphics::Font &dialogFont() {
	static DialogFont font;
	return font;
}

int dialogRowHeight() {
	return dialogFont().getFontHeight() + 4;
}

DialogPainter::DialogPainter(Graphics::Surface &argb) : _dst(argb), _font(&dialogFont()) {
}

int DialogPainter::width() const {
	return _dst.w;
}

int DialogPainter::height() const {
	return _dst.h;
}

void DialogPainter::fill(const Common::Rect &r, uint32 colour) {
	Common::Rect c(MAX<int>(r.left, 0), MAX<int>(r.top, 0), MIN<int>(r.right, _dst.w), MIN<int>(r.bottom, _dst.h));
	if (c.left >= c.right || c.top >= c.bottom)
		return;
	for (int y = c.top; y < c.bottom; ++y) {
		uint32 *row = (uint32 *)_dst.getBasePtr(c.left, y);
		for (int x = c.left; x < c.right; ++x)
			*row++ = colour;
	}
}

void DialogPainter::frame(const Common::Rect &r, uint32 colour) {
	if (r.left >= r.right || r.top >= r.bottom)
		return;
	fill(Common::Rect(r.left, r.top, r.right, r.top + 1), colour);
	fill(Common::Rect(r.left, r.bottom - 1, r.right, r.bottom), colour);
	fill(Common::Rect(r.left, r.top, r.left + 1, r.bottom), colour);
	fill(Common::Rect(r.right - 1, r.top, r.right, r.bottom), colour);
}

void DialogPainter::text(const Common::U32String &s, const Common::Rect &r, uint32 colour, Graphics::TextAlign align) {
	if (r.width() <= 0)
		return;
	const int y = r.top + (r.height() - lineHeight() + 1) / 2;
	_font->drawString(&_dst, s, r.left, y, r.width(), colour, align, 0, true);
}

void DialogPainter::picture(const Graphics::Surface &src, const Common::Rect &r) {
	if (src.w <= 0 || src.h <= 0 || !src.getPixels() || src.format.bytesPerPixel < 2 || r.width() <= 0 ||
	    r.height() <= 0)
		return;
	// The largest size of the picture's proportions that fits.
	int w = r.width(), h = (int)((int64)src.h * w / src.w);
	if (h > r.height()) {
		h = r.height();
		w = MAX<int>(1, (int)((int64)src.w * h / src.h));
	}
	h = MAX(h, 1);
	const int x0 = r.left + (r.width() - w) / 2, y0 = r.top + (r.height() - h) / 2;
	for (int y = 0; y < h; ++y) {
		const int dy = y0 + y;
		if (dy < 0 || dy >= _dst.h)
			continue;
		const int sy = (int)((int64)y * src.h / h);
		for (int x = 0; x < w; ++x) {
			const int dx = x0 + x;
			if (dx < 0 || dx >= _dst.w)
				continue;
			uint8 cr, cg, cb;
			src.format.colorToRGB(src.getPixel((int)((int64)x * src.w / w), sy), cr, cg, cb);
			*(uint32 *)_dst.getBasePtr(dx, dy) = 0xFF000000u | ((uint32)cr << 16) | ((uint32)cg << 8) | cb;
		}
	}
}

void DialogPainter::pointer(int x, int y) {
	// An arrow 11 pixels high: row i is i + 1 pixels wide up to row 7, then a short tail.
	static const byte kWidths[11] = { 1, 2, 3, 4, 5, 6, 7, 8, 4, 3, 2 };
	for (int i = 0; i < 11; ++i) {
		const int w = kWidths[i];
		const int start = i < 8 ? 0 : 2 + (i - 8);
		for (int j = start; j < start + w; ++j) {
			const bool edge = j == start || j == start + w - 1 || i == 7 || i == 10;
			fill(Common::Rect(x + j, y + i, x + j + 1, y + i + 1), edge ? kDialogPointerEdge : kDialogPointer);
		}
	}
}

} // End of namespace GUI
