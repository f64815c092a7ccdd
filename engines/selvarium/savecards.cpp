// Save cards: a saved game's thumbnail and texts drawn into the save screen's panorama
// picture.

#include "selvarium/selvarium.h"

#include <math.h>

#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/font.h"

#include "selvarium/savegame.h"

namespace Selvarium {

namespace {

const int kQuadrant = 256;
// Rows above a line of text that its glyphs may reach.
const int kGlyphMargin = 64;

// A row of the picture: below the place's quadrant a place of the top-left quadrant goes on
// in the bottom-left one, stored two quadrants further down.
int remapQuadrantY(int y, bool split, int q) {
	return split && y >= kQuadrant * (q + 1) ? y + 2 * kQuadrant : y;
}

void fillPanoramaRect(Graphics::Surface &pic, const Common::Rect &r, uint32 colour, bool split, int q) {
	if (!split) {
		pic.fillRect(r, colour);
		return;
	}
	const int h1 = CLIP<int>(kQuadrant * (q + 1) - r.top, 0, r.height());
	if (h1 > 0)
		pic.fillRect(Common::Rect(r.left, r.top, r.right, (int16)(r.top + h1)), colour);
	if (h1 < r.height()) {
		const int top = kQuadrant * (q + 3) + MAX(r.top - kQuadrant * (q + 1), 0);
		pic.fillRect(Common::Rect(r.left, (int16)top, r.right, (int16)(top + r.height() - h1)), colour);
	}
}

// The most lines drawTextLines can give a text: one a separator and one more, and the final
// break it may count.
int lineCount(const Common::String &text) {
	int n = 2;
	for (uint i = 0; i < text.size(); i++)
		n += text[i] == '\n' || text[i] == '\0';
	return n;
}

// Draws the lines of a text (separated by line feeds or NULs) one under another; answers the
// y below them.
int drawTextLines(Graphics::Surface &pic, const Graphics::Font &font, const Common::String &text, int x, int y, int width,
                  uint32 colour, Graphics::TextAlign align, int lineHeight, bool split, int q, bool countFinalBreak) {
	bool any = false;
	for (uint i = 0; i < text.size(); i++)
		any |= text[i] != '\n' && text[i] != '\0';
	if (!any)
		return y;
	Common::String line;
	for (uint i = 0; i < text.size(); i++) {
		const char c = text[i];
		if (c != '\n' && c != '\0') {
			line += c;
			continue;
		}
		if (!line.empty()) {
			font.drawString(&pic, line, x, remapQuadrantY(y, split, q), width, colour, align);
			y += lineHeight;
			line.clear();
		} else if (countFinalBreak && i + 1 == text.size()) {
			y += lineHeight;
		}
	}
	if (!line.empty()) {
		font.drawString(&pic, line, x, remapQuadrantY(y, split, q), width, colour, align);
		y += lineHeight;
	}
	return y;
}


// A vertex of the card projected onto the face: screen position, the perspective factor and
// the texture coordinates multiplied by it.
struct CardVertex {
	float x, y, k, uk, vk;
};

CardVertex projectCardVertex(float px, float py, float u, float v, float W, float H, float c, float s, float D) {
	const float x = px - W / 2, y = H / 2 - py + 32;
	const float k = 256.0f / (s * x - c * D);
	return CardVertex{ ((c + s) * x + (s - c) * D) * k, (s * x - c * D - y) * k, k, u * k, v * k };
}

void drawTexturedTriangle(Graphics::Surface &face, const Graphics::Surface &card, const CardVertex &p0, const CardVertex &p1,
                          const CardVertex &p2, float W, float H) {
	const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
	// A card seen edge-on projects to infinity: nothing to draw.
	if (!isfinite(area) || fabsf(area) < 0.0001f)
		return;
	auto clampTo = [](float v, int hi) { return (int)CLIP<float>(v, 0.0f, (float)hi); };
	const int x0 = clampTo(floorf(MIN(p0.x, MIN(p1.x, p2.x))), face.w - 1), x1 = clampTo(ceilf(MAX(p0.x, MAX(p1.x, p2.x))), face.w - 1);
	const int y0 = clampTo(floorf(MIN(p0.y, MIN(p1.y, p2.y))), face.h - 1), y1 = clampTo(ceilf(MAX(p0.y, MAX(p1.y, p2.y))), face.h - 1);
	for (int py = y0; py <= y1; py++) {
		for (int px = x0; px <= x1; px++) {
			const float cx = (float)px + 0.5f, cy = (float)py + 0.5f;
			const float b0 = ((p1.x - cx) * (p2.y - cy) - (p1.y - cy) * (p2.x - cx)) / area;
			const float b1 = ((p2.x - cx) * (p0.y - cy) - (p2.y - cy) * (p0.x - cx)) / area;
			const float b2 = 1.0f - b0 - b1;
			if (b0 < 0 || b1 < 0 || b2 < 0)
				continue;
			const float w = b0 * p0.k + b1 * p1.k + b2 * p2.k;
			if (fabsf(w) < 0.0001f)
				continue;
			const float u = (b0 * p0.uk + b1 * p1.uk + b2 * p2.uk) / w, v = (b0 * p0.vk + b1 * p1.vk + b2 * p2.vk) / w;
			if (!(u >= 0 && u <= W && v >= 0 && v <= H))
				continue;
			face.setPixel(px, py, card.getPixel(CLIP<int>((int)floorf(u), 0, card.w - 1), CLIP<int>((int)floorf(v), 0, card.h - 1)));
		}
	}
}

// Draws the card onto a 512 x 512 face, turned by angle about its vertical axis, in perspective.
void drawCardOnFace(Graphics::Surface &face, const Graphics::Surface &card, float angle) {
	const float W = (float)card.w, H = (float)card.h;
	const float D = W / 8 + 8 * W / 6.2831f, c = cosf(angle), s = sinf(angle);
	const CardVertex a = projectCardVertex(0, 0, W, H, W, H, c, s, D), b = projectCardVertex(W, 0, 0, H, W, H, c, s, D);
	const CardVertex cc = projectCardVertex(W, H, 0, 0, W, H, c, s, D), e = projectCardVertex(0, H, W, 0, W, H, c, s, D);
	drawTexturedTriangle(face, card, a, b, cc, W, H);
	drawTexturedTriangle(face, card, a, cc, e, W, H);
}

} // End of anonymous namespace

void SelvariumEngine::drawSlot(int32 slot, int32 face, int32 x, int32 y) {
	// The script's place is a point of one of the six faces; any other is told once, naming
	// the script, and draws nothing.
	if (face < 0 || face > 5 || x < 0 || x >= 2 * kQuadrant || y < 0 || y >= 2 * kQuadrant) {
		if (!_toldCardPlace) {
			_toldCardPlace = true;
			Common::fileWarning(scriptFileName(),
			                    "the save card of slot %d at face %d, %d, %d is not on a face of the picture", slot, face, x, y);
		}
		return;
	}
	GameState state;
	if (!_vr.hasSurface() || !readSaveSlot(slot, state))
		return;
	const bool tessany = gameIdMatches("tessany");
	int r = 1024 * face + y;
	bool split = true;
	if (x > kQuadrant) {
		x -= kQuadrant;
		r += kQuadrant;
		split = false;
	}
	Common::ScopedPtr<Graphics::ManagedSurface> thumb(
		state.getThumbnail(static_cast<const VR &>(_vr).getSurface().format, tessany ? 232 : 0));
	if (!thumb)
		return;
	// The card, its thumbnail and texts lie between its top (r - 6) and the last of the texts'
	// lines, the rest of a split card two quadrants further down; the margins take glyphs that
	// reach past their line.
	const int lines = lineCount(state.game) + lineCount(state.datetime);
	const int top = r - 6 - kGlyphMargin;
	const int bottom = r + MAX<int>(thumb->h, thumb->w + 30) + 128 + 18 * lines + kGlyphMargin;
	ownShownRows(top, bottom, false);
	if (split)
		ownShownRows(top + 2 * kQuadrant, bottom + 2 * kQuadrant, false);
	Graphics::Surface &pic = _vr.getSurface();
	const int q = r / kQuadrant;
	if (tessany) {
		const Common::Rect card((int16)(x - 3), (int16)(r - 6), (int16)(x - 3 + thumb->w + 6), (int16)(r - 6 + thumb->w + 30));
		const uint32 white = pic.format.RGBToColor(255, 255, 255), black = pic.format.RGBToColor(0, 0, 0);
		fillPanoramaRect(pic, card, white, split, q);
		fillPanoramaRect(pic, Common::Rect(card.left, card.top, card.right, card.top + 1), black, split, q);
		fillPanoramaRect(pic, Common::Rect(card.left, card.bottom - 1, card.right, card.bottom), black, split, q);
		fillPanoramaRect(pic, Common::Rect(card.left, card.top, card.left + 1, card.bottom), black, split, q);
		fillPanoramaRect(pic, Common::Rect(card.right - 1, card.top, card.right, card.bottom), black, split, q);
	}
	// The rows that fit the place's quadrant; with a split the rest goes to the quadrant below.
	const int n = MIN(r + thumb->h, kQuadrant * (q + 1)) - r;
	for (int row = 0; row < thumb->h; row++) {
		const int dstY = !split || row < n ? r + row : kQuadrant * (q + 3) + (row - n);
		for (int col = 0; col < thumb->w; col++)
			pic.setPixel(x + col, dstY, thumb->getPixel(col, row));
	}

	Graphics::Font *font = getFont(tessany ? 10 : 12, tessany);
	if (!font)
		return;
	const uint32 black = pic.format.RGBToColor(0, 0, 0);
	if (tessany) {
		const int y1 = drawTextLines(pic, *font, state.game, x - 3, r - 6 + thumb->h + 14, thumb->w + 6, black,
		                             Graphics::kTextAlignCenter, 14, split, q, false);
		drawTextLines(pic, *font, state.datetime, x - 3, y1, thumb->w + 6, black, Graphics::kTextAlignCenter, 14, split, q, false);
	} else {
		drawTextLines(pic, *font, state.game, x, r + 114, thumb->w, black, Graphics::kTextAlignLeft, 14, split, q, true);
		drawTextLines(pic, *font, state.datetime, x, r + 128, thumb->w, black, Graphics::kTextAlignLeft, 14, split, q, false);
	}
}

void SelvariumEngine::drawSaveCard(int32 slot) {
	// The four faces the eight cards lie on, two cards each.
	static const int kFaces[4] = { 4, 3, 5, 1 };
	if (slot < 1 || slot > 8) {
		warning("save card %d out of range", slot);
		return;
	}
	const int face = kFaces[(slot - 1) / 2];
	if (!gameIdMatches("tessany")) {
		drawSlot(slot, face, slot % 2 ? 97 : 275, 200);
		return;
	}
	GameState state;
	if (!_vr.hasSurface() || !readSaveSlot(slot, state))
		return;
	// The card is drawn into its face: the face's four quadrants, one under another.
	ownShownRows(kQuadrant * 4 * face, kQuadrant * 4 * (face + 1), false);
	Graphics::Surface &pic = _vr.getSurface();
	Common::ScopedPtr<Graphics::ManagedSurface> thumb(state.getThumbnail(pic.format, 232));
	if (!thumb)
		return;
	Graphics::ManagedSurface card(thumb->w + 6, thumb->w + 30, pic.format);
	const uint32 white = pic.format.RGBToColor(255, 255, 255), black = pic.format.RGBToColor(0, 0, 0);
	card.fillRect(Common::Rect(card.w, card.h), white);
	card.frameRect(Common::Rect(card.w, card.h), black);
	card.blitFrom(*thumb, Common::Point(3, 6));
	if (Graphics::Font *font = getFont(16, true)) {
		const int y1 = drawTextLines(card.rawSurface(), *font, state.game, 0, thumb->h + 18, card.w, black,
		                             Graphics::kTextAlignCenter, 18, false, 0, false);
		drawTextLines(card.rawSurface(), *font, state.datetime, 0, y1, card.w, black, Graphics::kTextAlignCenter, 18, false, 0,
		              false);
	}
	const float angle = slot % 2 ? (float)M_PI / 8 : -(float)M_PI / 8;
	Graphics::ManagedSurface faceSurface(512, 512, pic.format);
	copyFaceFromPanorama(pic, face, faceSurface.rawSurface());
	drawCardOnFace(faceSurface.rawSurface(), card.rawSurface(), angle);
	copyFaceToPanorama(faceSurface.rawSurface(), face, pic);
}

void SelvariumEngine::loadSaveCardSprite(int32 slot, const Common::String &name) {
	Graphics::ManagedSurface &entry = spritePicture(name);
	entry.free();
	GameState state;
	if (!readSaveSlot(slot, state))
		return;
	Common::ScopedPtr<Graphics::ManagedSurface> thumb(state.getThumbnail(_pixelFormat, 0));
	if (thumb)
		entry = *thumb;
}

} // End of namespace Selvarium
