// What is drawn over the 3-D view every frame: the forklift's fork with what it carries, and the
// aiming crosshair, whose shape tells whether the player is armed and has a target in the sights.

#include "mirvex/mirvex.h"

#include "common/endian.h"

namespace Mirvex {

namespace {

const int kIconCount = 5;
const int kIconSize = 32;
// One bit a pixel: 32 x 32 / 8 = 128 bytes, 4 to a row, which is the stride loadForkliftIcons uses
// to unpack them.
const int kIconBytes = kIconSize * kIconSize / 8;
// Indexed by forkliftLoadIndex, as are the icons and their colour entries, so the order must stay
// the same in all of them.
const char *const kLoadLabels[kIconCount] = { "EMPTY", "BOX", "CRYO", "TELEPORT", "REACTOR" };
// The colour-table entries of the icons' backgrounds (-1: white).
const int kIconColourEntry[kIconCount] = { -1, 84, 90, 93, 111 };

} // End of anonymous namespace

// The result is a valid index from 0 to 4: a carried type without a case, or a _forklift other
// than 2, counts as the empty load.
int MirvexEngine::forkliftLoadIndex() const {
	if (_forklift != 2)
		return 0;
	switch (_carriedType) {
	case 34:
	case 35:
		return 1;
	case 33:
		return 2;
	case 36:
		return 3;
	case 46:
		return 4;
	default:
		return 0;
	}
}

// The flag is set before any icon is read, so a missing resource is not searched for again on
// every frame.
void MirvexEngine::loadForkliftIcons() {
	_forkliftIconsLoaded = true;
	const uint32 kIcon = MKTAG('I', 'C', 'O', 'N');
	const Graphics::PixelFormat format = renderColorFormat();
	const uint32 black = toPixel(format, packRGB(0, 0, 0));
	for (int i = 0; i < kIconCount; i++) {
		_forkliftIcons[i].reset();
		// Resource numbers start at 1: load index 3 is ICON 4.
		Common::ScopedPtr<Common::SeekableReadStream> res(findMacResource(kIcon, i + 1));
		byte bits[kIconBytes];
		// A missing or short resource leaves this slot null, and drawForkliftOverlay then draws no
		// icon for that load.
		if (!res || res->size() < kIconBytes || res->read(bits, kIconBytes) != (uint32)kIconBytes)
			continue;
		const int entry = kIconColourEntry[i];
		const uint32 paper = toPixel(format, isMacColorMode() && entry >= 0 ? macColorEntry(entry, true) : packRGB(255, 255, 255));
		Graphics::Surface *icon = new Graphics::Surface();
		_forkliftIcons[i].reset(icon);
		icon->create(kIconSize, kIconSize, format);
		// The leftmost pixel is the top bit of its byte: x = 10, y = 1 reads byte 1 * 4 + 1 = 5
		// with mask 0x80 >> 2 = 0x20.
		for (int y = 0; y < kIconSize; y++)
			for (int x = 0; x < kIconSize; x++)
				icon->setPixel(x, y, (bits[y * 4 + (x >> 3)] & (0x80 >> (x & 7))) ? black : paper);
	}
}

void MirvexEngine::drawForkliftOverlay() {
	noteCall("drawForkliftOverlay");
	if (_forklift < 1 || _viewRect.isEmpty() || !_renderer)
		return;
	Renderer &r = *_renderer;
	const bool mac = isMacRenderMode();
	const bool battle = gameMode == kModeBattle;
	// Macintosh modes take packed RGB colours, the others small colour numbers, so the two must
	// not be mixed.
	const uint32 colour = mac ? (battle ? packRGB(255, 255, 255) : packRGB(0, 0, 0)) : (battle ? 15 : 0);
	const int vx = _viewRect.left, vy = _viewRect.top, w = _viewRect.width(), h = _viewRect.height();
	// In a view 320 wide, q is 40 and rr is 80: the left line runs from x = 40 at the top to 80 at
	// the bottom, the right one from 280 to 240.
	const int q = (w / 2) >> 2, rr = (w / 2) >> 1;
	const int bottom = vy + h - 1;
	// Two double lines running inward from the top to the bottom.
	r.drawLine(vx + q, vy, vx + rr, bottom, colour);
	r.drawLine(vx + q + 1, vy, vx + rr + 1, bottom, colour);
	r.drawLine(vx + w - q, vy, vx + w - rr, bottom, colour);
	r.drawLine(vx + w - q - 1, vy, vx + w - rr - 1, bottom, colour);

	const int k = forkliftLoadIndex();
	const int b = _viewRect.bottom;
	if (!mac) {
		const Graphics::Font *font = dosFont();
		const Common::String label(kLoadLabels[k]);
		// Half the text width plus a margin of 4 pixels on each side, so the box grows with its
		// label.
		const int half = font->getStringWidth(label) / 2 + 4;
		const int cx = _viewCenter.x;
		const Common::Rect box = makeNonInvertedRect(cx - half, b - 15, cx + half, b - 1);
		r.fillRect(box, 15);
		r.drawRect(box, 0);
		r.drawString(font, label, cx, b - 8 - font->getFontHeight() / 2, 0, kAlignCentre);
		return;
	}
	if (!_forkliftIconsLoaded)
		loadForkliftIcons();
	// The icon is 32 pixels high, so starting 64 above the bottom leaves 32 pixels free below it.
	if (_forkliftIcons[k])
		r.drawSurface(*_forkliftIcons[k], vx + 32, b - 64);
}

void MirvexEngine::drawCrosshair() {
	noteCall("drawCrosshair");
	if (!_crosshair || _forklift != 0 || _viewRect.isEmpty() || !_renderer)
		return;
	const bool mac = isMacRenderMode();
	// With manual targetting and a free pointer, the pointer itself aims.
	if (mac && _manualTargetting && !_mouseLook && weapons > 0)
		return;
	const bool dark = !currentReactorPowered();
	uint32 colour;
	if (!mac)
		colour = dark ? 15 : 0;
	else if (!dark)
		colour = packRGB(0, 0, 0);
	else if (isMacColorMode() && weapons < 1)
		colour = packRGB(128, 128, 128);
	else
		colour = packRGB(255, 255, 255);
	// Lower-case a and b are the inner half-sizes, A and B the outer ones, half as large again: 20
	// gives 30.
	const int a = mac ? 20 : _layoutU, b = mac ? 20 : _layoutV;
	const int A = mac ? 30 : (3 * _layoutU) >> 1, B = mac ? 30 : (3 * _layoutV) >> 1;
	const int cx = _viewCenter.x, cy = _viewCenter.y;
	if (weapons < 1) {
		drawClippedLine(_viewRect, cx - a, cy, cx + a, cy, colour);
		drawClippedLine(_viewRect, cx, cy - b, cx, cy + b, colour);
		return;
	}
	// Two brackets that close in on a target.
	const int e = _targetInSights ? b : B;
	// With a target the brackets' half-height drops from B to b, on the Macintosh from 30 to 20;
	// their horizontal reach stays the same.
	const int top = cy - e, bottom = cy + e;
	for (int side = -1; side <= 1; side += 2) {
		const int inner = cx + side * a, outer = cx + side * A;
		drawClippedLine(_viewRect, inner, top, outer, top, colour);
		drawClippedLine(_viewRect, outer, top, outer, bottom, colour);
		drawClippedLine(_viewRect, outer, bottom, inner, bottom, colour);
	}
	// The mark serves one drawing only: it has to be set again before the next one for the
	// brackets to stay closed.
	_targetInSights = 0;
}

} // End of namespace Mirvex
