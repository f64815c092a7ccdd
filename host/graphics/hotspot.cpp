/*
 * Draws hotspot marks onto the game's screen surface and takes them off again without disturbing
 * what the game has painted since. Each mark on screen has a patch holding the pixels before and
 * after drawing. A draw call compares the wanted positions and the patches with the screen, and
 * returns early when both still match. Otherwise it erases the old marks and then draws and
 * records the new ones.
 */
#include "graphics/hotspot.h"

#include "graphics/fontman.h"
#include "graphics/overlay-text.h"
#include "graphics/surface.h"

namespace Graphics {

namespace {

const int kDotRadius = 3;
const int kRingRadius = 4;
const int kLabelGap = 2; // between the ring and the name

// The order counts too: the same hotspots listed in another order compare as different and cause a
// redraw.
bool samePositions(const Common::Array<HotspotInfo> &a, const Common::Array<HotspotInfo> &b) {
	if (a.size() != b.size())
		return false;
	for (uint i = 0; i < a.size(); i++) {
		if (a[i].position != b[i].position || a[i].name != b[i].name || a[i].type != b[i].type)
			return false;
	}
	return true;
}

// Pixels are stored row by row, left to right. intact and erase step their index in the same
// order, so the three must change together. The rectangle has to lie within the surface.
void readPixels(const Surface &s, const Common::Rect &r, Common::Array<uint32> &out) {
	out.resize((uint)(r.width() * r.height()));
	uint n = 0;
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left; x < r.right; x++)
			out[n++] = s.getPixel(x, y);
}

} // End of anonymous namespace

bool HotspotOverlay::intact(const Surface &screen) const {
	for (const Patch &p : _patches) {
		uint n = 0;
		for (int y = p.rect.top; y < p.rect.bottom; y++)
			for (int x = p.rect.left; x < p.rect.right; x++)
				if (screen.getPixel(x, y) != p.drawn[n++])
					return false;
	}
	return true;
}

bool HotspotOverlay::erase(Surface &screen) {
	bool changed = false;
	// Later marks may overlap earlier ones: undo them in the reverse order.
	for (uint i = _patches.size(); i-- > 0;) {
		const Patch &p = _patches[i];
		uint n = 0;
		for (int y = p.rect.top; y < p.rect.bottom; y++) {
			for (int x = p.rect.left; x < p.rect.right; x++, n++) {
				// A pixel the mark left as it was needs no restoring and does not count as a
				// change; one that no longer shows the mark belongs to the game now.
				if (p.under[n] != p.drawn[n] && screen.getPixel(x, y) == p.drawn[n]) {
					screen.setPixel(x, y, p.under[n]);
					changed = true;
				}
			}
		}
	}
	_patches.clear();
	// Without this reset, a draw with unchanged positions would find no patches to fault, return
	// early and never bring the marks back.
	_drawnOnce = false;
	return changed;
}

bool HotspotOverlay::draw(Surface &screen) {
	if (_drawnOnce && samePositions(_positions, _drawnPositions) && intact(screen))
		return false;
	// The old marks must go before any pixels are read below, or they would be saved as
	// background.
	bool changed = erase(screen);
	const Common::Rect bounds = screen.getBounds();
	const Font *font = FontMan.getFontByUsage(FontManager::kGUIFont);
	const uint32 black = hostScreenColor(screen.format, 0, 0, 0);
	const uint32 white = hostScreenColor(screen.format, 255, 255, 255);
	for (const HotspotInfo &h : _positions) {
		byte r = 255, g = 255, b = 0; // ordinary: yellow
		if (h.type == HotspotInfo::kPassage)
			r = 0;                      // green
		else if (h.type == HotspotInfo::kCharacter)
			r = 0, b = 255;             // cyan
		const uint32 colour = hostScreenColor(screen.format, r, g, b);
		const int x = h.position.x, y = h.position.y;
		const int labelY = y + kRingRadius + kLabelGap;
		const int labelW = (font && !h.name.empty()) ? font->getStringWidth(h.name) : 0;
		// Right and bottom are exclusive, hence the + 1: a spot at x = 100 covers columns 96 to
		// 104.
		Common::Rect area(x - kRingRadius, y - kRingRadius, x + kRingRadius + 1, y + kRingRadius + 1);
		// One extra pixel on each side makes room for the outline. A 30-pixel name at x = 100 has
		// its text in columns 85 to 114 and its area in 84 to 115.
		if (labelW > 0)
			area.extend(Common::Rect(x - labelW / 2 - 1, labelY - 1, x - labelW / 2 + labelW + 1,
			                         labelY + font->getFontHeight() + 1));
		// Clipping keeps the pixel reads on the screen; a mark wholly outside gets no patch.
		area.clip(bounds);
		if (area.isEmpty())
			continue;

		Patch p;
		p.rect = area;
		readPixels(screen, area, p.under);
		// The smaller coloured ellipse drawn over this black one leaves the ring showing.
		screen.drawEllipse(x - kRingRadius, y - kRingRadius, x + kRingRadius, y + kRingRadius, black, true);
		screen.drawEllipse(x - kDotRadius, y - kDotRadius, x + kDotRadius, y + kDotRadius, colour, true);
		if (labelW > 0)
			drawOutlinedString(screen, *font, h.name, x - labelW / 2, labelY, labelW, white, black);
		// Read back from the screen rather than worked out, so that later comparisons use exactly
		// what the surface stored.
		readPixels(screen, area, p.drawn);
		changed = true;
		_patches.push_back(p);
	}
	_drawnPositions = _positions;
	_drawnOnce = true;
	return changed;
}

} // End of namespace Graphics
