/*
 * Builds each picture in the engine's 8-bit _compositeBuffer and hands it to _screen. A frame
 * starts as a copy of the background, takes stickers, remapped bands and the water reflection on
 * top, and ends in presentFrame, which overwrites the whole screen surface. Palette work goes
 * through RoomManager's _roomPalette, which the animations change in place, while fadeToBlack
 * works on a copy of the host palette. The scaling half is separate: calculateScalingMasks fills
 * the tables once, calculateScaling turns a screen row into sizes, and scale applies both to a
 * frame.
 */
#include "zandori/graphics.h"

#include <math.h>

#include "common/system.h"
#include "graphics/font.h"
#include "graphics/managed_surface.h"

#include "zandori/zandori.h"

namespace Zandori {

namespace {

const int kScreenW = 640, kScreenH = 400;

} // End of anonymous namespace

GraphicsManager::GraphicsManager() {
}

void GraphicsManager::copyBackgroundToBuffer() {
	g_engine->_compositeBuffer.blitFrom(g_engine->_background);
}

void GraphicsManager::presentFrame() {
	g_engine->_screen->blitFrom(g_engine->_compositeBuffer);
	g_engine->_screen->makeAllDirty();
}

void GraphicsManager::clearScreen() {
	g_engine->_screen->clear(0);
}

void GraphicsManager::placeStickersFirstPass() {
	const RoomManager &room = *g_engine->_roomManager;
	// Stickers and their pixels are paired by index, so the loop stops at the shorter of the two
	// arrays.
	for (uint32 i = 0; i < room._currentRoomStickers.size() && i < room._stickerPixels.size(); i++)
		placeSticker(room._currentRoomStickers[i], room._stickerPixels[i]);
}

void GraphicsManager::placeStickersSecondPass() {
	const RoomManager &room = *g_engine->_roomManager;
	if (room._currentRoom != 3)
		return;
	// Sticker 14 was already drawn in the first pass; drawing it again puts it over whatever was
	// composed in between.
	for (uint32 i = 0; i < room._currentRoomStickers.size() && i < room._stickerPixels.size(); i++) {
		if (room._currentRoomStickers[i]._stickerIndex == 14) {
			placeSticker(room._currentRoomStickers[i], room._stickerPixels[i]);
			return;
		}
	}
}

void GraphicsManager::placeSticker(const Sticker &sticker, const ByteBuffer &pixels) {
	// The corner's numbers take 16 bits without a sign, more than a rectangle holds: the sticker
	// is clipped to the screen before one is made.
	const int left = sticker._x, top = sticker._y;
	const int right = MIN<int>(left + sticker._w, kScreenW), bottom = MIN<int>(top + sticker._h, kScreenH);
	// This also rejects stickers of no size, those starting past the right or bottom edge, and
	// pixel buffers too short for the size given.
	if (left >= right || top >= bottom || pixels.size() < (uint32)sticker._w * sticker._h)
		return;
	const Common::Rect r((int16)left, (int16)top, (int16)right, (int16)bottom);
	Graphics::ManagedSurface &dst = g_engine->_compositeBuffer;
	for (int y = r.top; y < r.bottom; y++) {
		// Source rows advance by the full sticker width even when fewer pixels are copied: at x
		// 620 and width 40, 20 bytes are copied per row but the source moves on by 40.
		const byte *src = pixels.data() + (y - sticker._y) * sticker._w + (r.left - sticker._x);
		memcpy(dst.getBasePtr(r.left, y), src, r.width());
	}
	dst.addDirtyRect(r);
}

void GraphicsManager::updatePaletteAnimations() {
	PaletteAnim *anim = g_engine->_roomManager->_paletteAnim.get();
	if (!anim)
		return;
	// Mode 1 is the pulse; another value is itself the number of palette entries to rotate.
	if (anim->_mode == 1)
		animateFadePalette(*anim);
	else
		animateRotatePalette(*anim);
}

// A pulse: the record's bytes 2 to 4 (data 0 to 2) are the colour, byte 5 (data 3) the lower
// and byte 8 (data 6) the upper bound of red, byte 11 (data 9) the steps and direction.
void GraphicsManager::animateFadePalette(PaletteAnim &anim) {
	byte *d = anim._data;
	const byte bits = d[9];
	// Three two-bit fields give steps of 0, 4, 8 or 12 for red, green and blue, and bit 0x40 means
	// rising. With 0x55 all three rise by 4. Only red is compared with the bounds; green and blue
	// turn round with it.
	const byte sr = (byte)(4 * (bits & 3)), sg = (byte)(4 * ((bits >> 2) & 3)), sb = (byte)(4 * ((bits >> 4) & 3));
	if (bits & 0x40) {
		d[0] = (byte)(d[0] + sr);
		d[1] = (byte)(d[1] + sg);
		d[2] = (byte)(d[2] + sb);
		if (d[0] >= d[6])
			d[9] = (byte)(bits & ~0x40);
	} else {
		d[0] = (byte)(d[0] - sr);
		d[1] = (byte)(d[1] - sg);
		d[2] = (byte)(d[2] - sb);
		if (d[0] <= d[3])
			d[9] = (byte)(bits | 0x40);
	}
	byte *pal = g_engine->_roomManager->_roomPalette;
	memcpy(pal + 3 * anim._startIndex, d, 3);
	g_engine->_screen->setPalette(pal, 0, 256);
}

// A rotation of `mode` entries: byte 3 (data 1) is the delay, the tick counts frames.
void GraphicsManager::animateRotatePalette(PaletteAnim &anim) {
	// The shift comes on the call after the delay has been counted out, so a delay of 2 moves the
	// colours on every third call.
	if (anim._tick < anim._data[1]) {
		anim._tick++;
		return;
	}
	anim._tick = 0;
	byte *pal = g_engine->_roomManager->_roomPalette;
	const int first = anim._startIndex;
	// The range is cut at the palette's end, so the moves below stay within 768 bytes.
	const int n = MIN<int>(anim._mode, 256 - first);
	if (n > 1) {
		byte keep[3];
		memcpy(keep, pal + 3 * first, 3);
		// Each colour moves down one index and the first, kept aside, goes to the end. The ranges
		// overlap, hence memmove.
		memmove(pal + 3 * first, pal + 3 * (first + 1), 3 * (n - 1));
		memcpy(pal + 3 * (first + n - 1), keep, 3);
	}
	g_engine->_screen->setPalette(pal, 0, 256);
}

Common::Point GraphicsManager::showOverlay(int height, Graphics::ManagedSurface &surface) {
	const byte *remap = g_engine->_roomManager->_remaps[2];
	// The remap is done in place on the lowest rows. A height of 60 on a 400-row surface darkens
	// rows 340 to 399 and returns (0, 340); the returned corner is reckoned from the screen
	// height, not the surface's.
	const int top = MAX(0, surface.h - height);
	for (int y = top; y < surface.h; y++) {
		byte *row = (byte *)surface.getBasePtr(0, y);
		for (int x = 0; x < surface.w; x++)
			row[x] = remap[row[x]];
	}
	surface.addDirtyRect(Common::Rect(0, top, surface.w, surface.h));
	return Common::Point(0, (int16)(kScreenH - height));
}

void GraphicsManager::fadeToBlack(int step) {
	byte pal[768];
	g_system->getPaletteManager()->grabPalette(pal, 0, 256);
	// No scene is rendered here, so the picture stands still while it darkens. The step must be
	// positive for the loop to finish before a quit; from 255, a step of 5 takes 51 ticks.
	// _roomPalette keeps its colours.
	while (!g_engine->shouldQuit()) {
		g_engine->_events->pollEvent();
		g_engine->_chrono->updateChrono();
		if (g_engine->_chrono->_tickReady) {
			bool black = true;
			for (byte &c : pal) {
				if (c)
					c = (byte)MAX(0, c - step);
				black = black && c == 0;
			}
			g_engine->_screen->setPalette(pal, 0, 256);
			if (black)
				return;
			g_engine->_screen->makeAllDirty();
			g_engine->_screen->update();
		}
		g_system->delayMillis(10);
	}
}

void GraphicsManager::fadePaletteToTarget(const byte *target, int step) {
	byte pal[768];
	memcpy(pal, g_engine->_roomManager->_roomPalette, sizeof(pal));
	while (!g_engine->shouldQuit()) {
		g_engine->_events->pollEvent();
		// Unlike fadeToBlack, this keeps the room running, and the palette moves only on frames
		// that were drawn.
		if (g_engine->renderScene(0)) {
			bool changed = false;
			for (int i = 0; i < 768; i++) {
				if (pal[i] < target[i]) {
					pal[i] = (byte)MIN<int>(target[i], pal[i] + step);
					changed = true;
				} else if (pal[i] > target[i]) {
					pal[i] = (byte)MAX<int>(target[i], pal[i] - step);
					changed = true;
				}
			}
			// The clamps above land exactly on the target, so a pass without a change means the
			// fade is complete.
			if (!changed)
				break;
			g_engine->_screen->setPalette(pal, 0, 256);
		}
		g_engine->_screen->update();
		g_system->delayMillis(10);
	}
	// Done after a quit too, so the room palette ends as the target either way.
	memcpy(g_engine->_roomManager->_roomPalette, target, 768);
	g_engine->_screen->setPalette(target, 0, 256);
}

void GraphicsManager::drawColoredText(Graphics::ManagedSurface &surface, const Common::String &text, int x, int y,
                                      int maxWidth, byte &colour, const Graphics::Font &font) {
	int cx = x;
	Common::String run;
	for (uint32 i = 0; i < text.size(); i++) {
		// '@' takes the next character's code as the new colour: "Hi @xyou" draws "Hi " in the old
		// colour and "you" in 120. An '@' at the very end is drawn as text.
		if (text[i] == '@' && i + 1 < text.size()) {
			if (!run.empty()) {
				font.drawString(&surface, run, cx, y, maxWidth, colour, Graphics::kTextAlignLeft);
				cx += font.getStringWidth(run);
				run.clear();
			}
			colour = (byte)text[++i];
			continue;
		}
		run += text[i];
	}
	if (!run.empty())
		font.drawString(&surface, run, cx, y, maxWidth, colour, Graphics::kTextAlignLeft);
}

void GraphicsManager::drawColoredTexts(Graphics::ManagedSurface &surface, const Common::Array<Common::String> &lines,
                                       int x, int y, int maxWidth, int lineGap, const Graphics::Font &font) {
	// One variable serves all the lines, so a colour set in one line carries on into the next.
	byte colour = 255;
	for (uint32 i = 0; i < lines.size(); i++)
		drawColoredText(surface, lines[i], x, y + (int)i * (font.getFontHeight() + lineGap), maxWidth, colour, font);
}

void GraphicsManager::reflectionEffect(const byte *pixels, int x, int y, int width, int height) {
	Graphics::ManagedSurface &dst = g_engine->_compositeBuffer;
	const byte *water = g_engine->_roomManager->_waterPaletteRemap;
	for (int i = 0; i < height && y + i < kScreenH; i++) {
		if (y + i < 0)
			continue;
		// Rows are read from the bottom up, which turns the frame upside down.
		const byte *src = pixels + (height - 1 - i) * width;
		byte *row = (byte *)dst.getBasePtr(0, y + i);
		for (int c = 0; c < width; c++) {
			const byte p = src[c];
			const int sx = x + c;
			if (p >= 16 || sx < 0 || sx >= kScreenW)
				continue;
			// Only pixels below 16 are reflected, and only where the buffer already holds 223 to
			// 227, so the image stays within the water.
			if (row[sx] >= 223 && row[sx] <= 227)
				row[sx] = water[p];
		}
	}
	dst.addDirtyRect(Common::Rect(kScreenW, kScreenH));
}

void GraphicsManager::calculateScalingMasks() {
	_heightMasks.resize(kFrameH);
	for (int r = 0; r < kFrameH; r++) {
		Common::Array<int32> &mask = _heightMasks[r];
		mask.clear();
		mask.resize(kFrameH, 0);
		const float step = 102.0f / ((float)r + 1.0f);
		int32 k = 1;
		// Dropped rows are spread evenly: r = 2 gives a step of 34 and marks rows 34 and 68. Row 0
		// is never marked.
		for (float p = step; p < 102.0f; p += step) {
			const int index = (int)lroundf(p);
			// Summed float steps can end just under 102 and round up to it, one past the mask.
			if (index < kFrameH)
				mask[index] = k++;
		}
	}
}

ScalingResult GraphicsManager::calculateScaling(int row, const ScalingParams &params) {
	ScalingResult r;
	// Mode 255 is a fixed 4x8 figure. In mode 0 the figure shrinks with its distance above the
	// threshold: threshold 300, divisor 4 and row 220 give a reduction of 20, so 82 high and 41
	// wide. Otherwise the full size stays.
	if (params._mode == 255) {
		r.heightReduction = 94;
		r.widthReduction = 47;
	} else if (params._mode == 0 && row <= params._yThreshold && params._divisor != 0) {
		r.heightReduction = (params._yThreshold - row) / params._divisor;
		r.widthReduction = r.heightReduction / 2;
	}
	r.scaledHeight = MAX(1, kFrameH - r.heightReduction);
	r.scaledWidth = MAX(1, kFrameW - r.widthReduction);
	return r;
}

ByteBuffer GraphicsManager::scale(int heightReduction, int width, int height, const byte *frame) const {
	ByteBuffer out;
	if (width <= 0 || height <= 0)
		return out;
	out.resize((uint32)(width * height), 255);
	const int r = CLIP(heightReduction, 0, kFrameH - 1);
	// With no reduction, or before the masks are built, the bytes are copied straight across,
	// which needs width to be the frame's 51.
	if (r < 1 || (uint32)r >= _heightMasks.size()) {
		memcpy(out.data(), frame, MIN<uint32>(out.size(), kFrameW * kFrameH));
		return out;
	}
	const Common::Array<int32> &mask = _heightMasks[r];
	int outRow = 0;
	for (int row = 0; row < kFrameH && outRow < height; row++) {
		if (mask[row] != 0)
			continue;
		for (int c = 0; c < width; c++)
			out[outRow * width + c] = frame[row * kFrameW + MIN(c * kFrameW / width, kFrameW - 1)];
		outRow++;
	}
	return out;
}

} // End of namespace Zandori
