// Over the panorama: pictures of the image archive placed by scripts, numbered texts in
// rectangles, the image overlay and the rollover caption.

#include "selvarium/selvarium.h"

#include "common/debug.h"
#include "common/textconsole.h"
#include "graphics/font.h"
#include "graphics/screen.h"

#include "selvarium/arn.h"

namespace Selvarium {

namespace {

// A caption style: its rectangle, font and RGB 5-6-5 colour.
struct RolloverStyle {
	// Left empty for a type that rolloverStyle gives no place.
	Common::Rect rect;
	int32 size;
	bool bold;
	uint16 color;
};

RolloverStyle rolloverStyle(bool virrowen, SelvariumEngine::RolloverType type) {
	if (virrowen) {
		if (type <= 1)
			return RolloverStyle{ Common::Rect(20, 178, 230, 198), 12, false, 54936 };
		if (type == 2)
			return RolloverStyle{ Common::Rect(60, 448, 270, 468), 12, false, 65535 };
		return RolloverStyle{ Common::Rect(), 12, false, 65535 };
	}
	switch (type) {
	case 0:
		return RolloverStyle{ Common::Rect(57, 427, 409, 480), 14, true, 0 };
	case 1:
		return RolloverStyle{ Common::Rect(251, 346, 522, 394), 18, true, 54936 };
	case 2:
		return RolloverStyle{ Common::Rect(216, 367, 536, 430), 12, true, 65535 };
	default:
		return RolloverStyle{ Common::Rect(), 12, true, 65535 };
	}
}

// A script's position on the screen's 16-bit coordinates: one beyond them stays beyond them.
Common::Point screenPoint(int32 x, int32 y) {
	// Clipping comes before the cast because a bare cast would wrap: 40000 would become -25536 and
	// land left of the screen, while clipped it is 32767.
	return Common::Point((int16)CLIP<int32>(x, -32768, 32767), (int16)CLIP<int32>(y, -32768, 32767));
}

bool sameRect(const Common::Rect &a, const Common::Rect &b) {
	return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // End of anonymous namespace

SelvariumEngine::TextState::TextState(int32 id, const Common::Rect &r, int32 size, bool b, uint16 c)
	: textId(id), rect(r), fontSize(size), bold(b), color(c) {
}

// The name is tried as given, then with ".bmp" added if it has no dot, so "cadre" also finds
// "cadre.bmp". The result points into the archive's own entry: callers must not free it, and null
// means no archive or no such picture.
const Graphics::Surface *SelvariumEngine::findArchiveImage(const Common::String &name) const {
	if (!_arn)
		return nullptr;
	const ARN::Entry *e = _arn->get(name);
	if (!e && !name.contains('.'))
		e = _arn->get(name + ".bmp");
	return e ? &e->surface : nullptr;
}

void SelvariumEngine::blitOpaque(const Graphics::Surface &img, const Common::Rect &srcRect, int32 x, int32 y) {
	// The host clips the copy to the screen; positions beyond it stay beyond it.
	if (_screen)
		_screen->blitFrom(img, srcRect, screenPoint(x, y));
}

// Paints at once and records name and position, so that renderArchiveImages can paint the picture
// again. A missing picture leaves the list as it was.
void SelvariumEngine::drawArchiveImage(const Common::String &name, int32 x, int32 y) {
	const Graphics::Surface *img = findArchiveImage(name);
	if (!img) {
		warning("can't find archive image %s", name.c_str());
		return;
	}
	blitOpaque(*img, Common::Rect(img->w, img->h), x, y);
	const Common::Point pos = screenPoint(x, y);
	// One entry is kept for a position. A new picture there takes over the old entry and with it
	// its turn in the drawing order.
	for (ArchiveImage &a : _archiveImages) {
		if (a.pos == pos) {
			a.name = name;
			return;
		}
	}
	_archiveImages.push_back(ArchiveImage{ name, pos });
}

// The rectangle is the key: only an exactly equal one is replaced, and overlapping ones stay side
// by side. The entry is kept even if paintText finds no text or font for it.
void SelvariumEngine::drawArchiveText(int32 textId, const Common::Rect &rect, int32 fontSize, bool bold, uint16 color) {
	const TextState t(textId, rect, fontSize, bold, color);
	for (TextState &a : _archiveTexts) {
		if (sameRect(a.rect, rect)) {
			a = t;
			paintText(a);
			return;
		}
	}
	_archiveTexts.push_back(t);
	paintText(_archiveTexts.back());
}

// Only the record goes; pixels already painted stay until the screen is drawn over. Stopping at
// the first match is enough, as drawArchiveText keeps one entry for a rectangle.
void SelvariumEngine::clearArchiveText(const Common::Rect &rect) {
	for (uint i = 0; i < _archiveTexts.size(); i++) {
		if (sameRect(_archiveTexts[i].rect, rect)) {
			_archiveTexts.remove_at(i);
			return;
		}
	}
}

void SelvariumEngine::showImageOverlay(const Common::String &name, int32 x, int32 y) {
	debug("AfficheImage %s %d %d", name.c_str(), x, y);
	// Dropped before the lookup, so a name that is not found also ends the previous overlay.
	_imageOverlay.reset();
	const Graphics::Surface *img = findArchiveImage(name);
	if (!img) {
		warning("can't find image overlay %s", name.c_str());
		return;
	}
	_imageOverlay.reset(new Graphics::ManagedSurface());
	// The overlay is a converted copy, so drawing it later needs neither the archive nor another
	// conversion.
	_imageOverlay->convertFrom(*img, _pixelFormat);
	_pixelWork += (uint64)img->w * img->h;
	// The bottom-right pixel gives the transparent colour, read after the conversion so that it is
	// in the overlay's own format. An empty picture has no such pixel.
	if (_imageOverlay->w > 0 && _imageOverlay->h > 0)
		_imageOverlay->setTransparentColor(_imageOverlay->getPixel(_imageOverlay->w - 1, _imageOverlay->h - 1));
	_imageOverlayPos = screenPoint(x, y);
}

void SelvariumEngine::stopImageOverlay() {
	debug("StopAffiche");
	_imageOverlay.reset();
	// Redraws now, whereas showImageOverlay only stores the picture for the next
	// renderImageOverlay.
	updateStage();
}

void SelvariumEngine::updateStage() {
	renderVR(0);
	if (_screen) {
		_screen->update();
		_pixelWork += (uint64)_screen->w * _screen->h;
	}
}

Graphics::Font *SelvariumEngine::getFont(int32 size, bool bold) const {
	// Upper size limits of the font indices: size 12 passes 10 and 12 and stops at 14, giving
	// index 2; 18 and above give 5. The last limit is never compared, since the loop ends at 5.
	static const int32 kBelow[6] = { 10, 12, 14, 16, 18, 2147483647 };
	int i = 0;
	while (i < 5 && size >= kBelow[i])
		i++;
	// A missing bold font falls back to the regular one of the same index; that may be null too,
	// so callers check.
	if (bold)
		if (Graphics::Font *f = font(i, true))
			return f;
	return font(i, false);
}

void SelvariumEngine::paintText(const TextState &t) {
	Graphics::Font *font = getFont(t.fontSize, t.bold);
	if (!font || !_screen)
		return;
	auto text = _texts.find(t.textId);
	if (text == _texts.end())
		return;
	Common::U32StringArray lines;
	font->wordWrapText(text->second, t.rect.width(), lines, 0, Graphics::kWordWrapOnExplicitNewLines);
	if (lines.empty())
		return;
	const int h = font->getFontHeight();
	int m = 0;
	for (const Common::U32String &line : lines)
		m = MAX(m, font->getStringWidth(line));
	byte r, g, b;
	_rgb565.colorToRGB(t.color, r, g, b);
	const uint32 colour = _screen->format.RGBToColor(r, g, b);
	// The widest line is centred in the rectangle and the others within its width. With edges 20
	// and 230 and a widest line of 100, x0 is 20 + 110 / 2 = 75, and a line of 60 starts at 95.
	const int16 x0 = (int16)(t.rect.left + (t.rect.width() - m) / 2);
	// The spare height halved, rounded down also when the lines are taller than the rectangle.
	const int spare = t.rect.height() - (int)lines.size() * h;
	// Plain division rounds toward zero: a spare of -3 would give -1, while this gives -((1 + 3) /
	// 2) = -2.
	const int16 y0 = (int16)(t.rect.top + (spare >= 0 ? spare / 2 : -((1 - spare) / 2)));
	for (uint j = 0; j < lines.size(); j++) {
		const int x = x0 + (m - font->getStringWidth(lines[j])) / 2;
		font->drawString(_screen.get(), lines[j], x, y0 + (int)j * h, t.rect.right - x, colour, Graphics::kTextAlignLeft);
	}
}

// Only sets the caption in _text and paints nothing. Without a font the previous caption stays; an
// unknown text number clears it.
void SelvariumEngine::rollover(int32 textId, RolloverType type) {
	const RolloverStyle style = rolloverStyle(gameIdMatches("virrowen"), type);
	if (!getFont(style.size, style.bold))
		return;
	auto text = _texts.find(textId);
	if (text == _texts.end()) {
		debug("text cleared");
		_text = TextState();
		return;
	}
	debug("rollover %s, %s font size: %d, bold: %d, color: %02x",
	      Common::String::format("(%d, %d, %d, %d)", style.rect.left, style.rect.top, style.rect.right, style.rect.bottom).c_str(),
	      text->second.encode().c_str(), style.size, style.bold, style.color);
	_text = TextState(textId, style.rect, style.size, style.bold, style.color);
}

void SelvariumEngine::clearText() {
	_text = TextState();
}

void SelvariumEngine::renderArchiveImages() {
	for (const ArchiveImage &a : _archiveImages) {
		// Looked up by name on each pass, as the list holds no pointers into the archive; a
		// picture no longer found is skipped silently.
		const Graphics::Surface *img = findArchiveImage(a.name);
		if (img)
			blitOpaque(*img, Common::Rect(img->w, img->h), a.pos.x, a.pos.y);
	}
}

void SelvariumEngine::renderArchiveTexts() {
	for (const TextState &t : _archiveTexts)
		paintText(t);
}

void SelvariumEngine::renderImageOverlay() {
	if (!_imageOverlay || !_screen)
		return;
	_screen->transBlitFrom(*_imageOverlay, _imageOverlayPos, _imageOverlay->getTransparentColor());
}

// Shortens the bar and its source by the same share of time left. With 30 of 60 left, the wide
// bar's right edge is 177 + 284 / 2 = 319, and a 200-pixel picture is cut to 100. False means
// nothing is to be drawn.
bool SelvariumEngine::timerBarRects(float left, float initial, bool wide, int16 barW, int16 barH, Common::Rect &bar,
                                     Common::Rect &src) {
	// A timer started with no time has no share of it left to show (and would divide by 0).
	if (!(initial > 0.0f))
		return false;
	bar = wide ? Common::Rect(177, 15, 461, 48) : Common::Rect(333, 23, 619, 38);
	src = Common::Rect(barW, barH);
	const float f = left / initial;
	bar.right = (int16)CLIP<int32>(truncToInt((float)bar.left + (float)bar.width() * f), -32768, 32767);
	src.right = (int16)CLIP<int32>(truncToInt((float)src.width() * f), -32768, 32767);
	// A negative time left puts the right edges before the left ones, which is refused here;
	// exactly 0 passes with empty rectangles.
	return bar.right >= bar.left && bar.bottom >= bar.top && src.right >= src.left && src.bottom >= src.top;
}

void SelvariumEngine::renderTimer() {
	// 4: the timer is armed (it fires when it runs out).
	if (!(_timerFlags & 4) || !_timerShown || !_arn)
		return;
	// Both pictures are required before either is drawn, so a frame never appears without its bar.
	const Graphics::Surface *frame = findArchiveImage("cadre.bmp"), *barPic = findArchiveImage("cadreB.bmp");
	if (!frame || !barPic)
		return;
	const bool wide = gameIdMatches("morvath2") || gameIdMatches("ostrevik");
	Common::Rect bar, src;
	if (!timerBarRects(_timer, _initialTimer, wide, (int16)barPic->w, (int16)barPic->h, bar, src))
		return;
	blitOpaque(*frame, Common::Rect(frame->w, frame->h), wide ? 165 : 320, wide ? 15 : 16);
	// Drawn after the frame to lie on top of it. The copy is not scaled: src sets the visible
	// width, and bar gives only the position.
	blitOpaque(*barPic, src, bar.left, bar.top);
}

} // End of namespace Selvarium
