// The screen buffer and its hand-over to the host.

#include "vosk/vosk.h"

#include "common/endian.h"
#include "common/textconsole.h"
#include "graphics/screen.h"

#include <string.h>

namespace Vosk {

// Keeps the game's 320-wide picture in _screenVGA and gets it to the host. The drawing methods
// change only that buffer, or also _roomImage, the background that hides or replaces parts of a
// figure; nothing shows until flushScreenToBackend copies the changed rows to the screen surface
// and that is updated. Animation frames come from _animData, either as plain blocks through
// drawAnimRect or as packed runs, found by getAnimFrame and unpacked by decodeAnimFrame.
void VoskEngine::flushScreenToBackend() {
	// Buffer row 0 lands on surface row _screenOffsetY, so that many rows at the bottom of the
	// buffer do not fit and are left out.
	const int rows = kScreenHeight - _screenOffsetY;
	if (rows <= 0)
		return;
	// The screen surface holds what the host was last given (everything drawn on it is handed
	// over on its next update), so only the runs of rows that differ from it are copied: most
	// frames change a few rows, and the host then neither copies nor compares the others.
	const uint8 *shown = (const uint8 *)_screen->getBasePtr(0, _screenOffsetY);
	const int pitch = _screen->pitch;
	auto same = [&](int row, int n) {
		// With equal pitches the rows lie back to back and one comparison covers them all;
		// otherwise the padding between rows has to be skipped.
		if (pitch == kScreenWidth)
			return memcmp(_screenVGA + row * kScreenWidth, shown + row * kScreenWidth, (size_t)n * kScreenWidth) == 0;
		for (int i = row; i < row + n; i++) {
			if (memcmp(_screenVGA + i * kScreenWidth, shown + i * pitch, kScreenWidth) != 0)
				return false;
		}
		return true;
	};
	// Blocks of rows the same as shown are passed over whole, then rows one at a time.
	const int kBlock = 8;
	int row = 0;
	while (row < rows) {
		if (row + kBlock <= rows && same(row, kBlock)) {
			row += kBlock;
			continue;
		}
		if (same(row, 1)) {
			row++;
			continue;
		}
		// Gathers neighbouring changed rows into one copy. If only rows 10 to 12 differ, block 0
		// to 7 is passed over, rows 8 and 9 singly, and then three rows are copied at once.
		int end = row + 1;
		while (end < rows && !same(end, 1))
			end++;
		_screen->copyRectToSurface(_screenVGA + row * kScreenWidth, kScreenWidth, 0, _screenOffsetY + row, kScreenWidth,
		                           end - row);
		row = end;
	}
}

void VoskEngine::fillScreenRows(int y, int h, uint8 color) {
	memset(_screenVGA + y * kScreenWidth, color, (size_t)h * kScreenWidth);
}

} // End of namespace Vosk

namespace Vosk {

namespace {

const int kScreenBufferSize = 320 * 205;

// These 16 palette entries belong to the hero, so a pixel's colour alone tells whether it is part
// of him.
inline bool isHeroColor(uint8 c) {
	return c >= 192 && c <= 207;
}

} // End of anonymous namespace

void VoskEngine::copyLayerToScreen(const Graphics::ManagedSurface &layer) {
	memcpy(_screenVGA, layer.getPixels(), kRoomSize);
}

void VoskEngine::copyArea(uint8 *dst, int dstOffset, int dstPitch, const uint8 *src, int srcPitch, int w, int h,
                          bool transparent) {
	dst += dstOffset;
	for (int y = 0; y < h; y++, dst += dstPitch, src += srcPitch) {
		if (!transparent) {
			memcpy(dst, src, w);
			continue;
		}
		for (int x = 0; x < w; x++) {
			if (src[x] != 0)
				dst[x] = src[x];
		}
	}
}

void VoskEngine::drawAnimRect(int screenOffset, int animOffset, int w, int h, bool toRoomImage, AnimBlend blend) {
	if (w <= 0 || h <= 0)
		return;
	// The sum is the offset just past the block's last pixel, so a full 320x205 block at 0 gives
	// 65600 and just fits.
	if (screenOffset < 0 || screenOffset + (h - 1) * kScreenWidth + w > kScreenBufferSize || animOffset < 0 ||
	    animOffset + w * h > kAnimDataSize)
		error("drawAnimRect() block %dx%d at %d from %d lies outside its buffers", w, h, screenOffset, animOffset);
	if (toRoomImage && screenOffset + (h - 1) * kScreenWidth + w > kRoomSize)
		error("drawAnimRect() block %dx%d at %d lies outside the room", w, h, screenOffset);
	const uint8 *src = _animData + animOffset;
	if (blend == kAnimBlendCopy) {
		copyArea(_screenVGA, screenOffset, kScreenWidth, src, w, w, h, false);
	} else {
		// Blended blocks are composed in a work buffer of 100 by 100 bytes first.
		if (w > 100 || h > 100)
			error("drawAnimRect() blended block %dx%d is larger than 100x100", w, h);
		for (int i = 0; i < h; i++) {
			for (int j = 0; j < w; j++) {
				const uint8 p = src[j + w * i];
				const int q = screenOffset + j + kScreenWidth * i;
				uint8 out = p;
				switch (blend) {
				case kAnimBlendLit:
				case kAnimBlendMasked:
					// Below the room there is no mask: the block shows as it is.
					if (isHeroColor(p) && q < kRoomSize) {
						// The mask gives the area of the pixel. An area with a frontY covers the
						// hero with the room's own pixel; otherwise kAnimBlendLit darkens him by
						// the area's shade if it has a lightY.
						const RoomAreaRecord &r = _roomObjectAreasTable[_roomMask[q]];
						if (r.frontY)
							out = _roomImage[q];
						else if (blend == kAnimBlendLit && r.lightY)
							out = p - r.shade;
					}
					break;
				case kAnimBlendBehindHero:
					// A hero pixel already on the screen wins over the block, so the block seems
					// to pass behind him.
					if (isHeroColor(_screenVGA[q]))
						out = _screenVGA[q];
					break;
				case kAnimBlendBehindHeroAndText:
					if (isHeroColor(_screenVGA[q]) || _screenVGA[q] == 240 || _screenVGA[q] == 241)
						out = _screenVGA[q];
					break;
				default:
					break;
				}
				_workBuffer100[j + 100 * i] = out;
			}
		}
		copyArea(_screenVGA, screenOffset, kScreenWidth, _workBuffer100, 100, w, h, false);
	}
	// The room image gets the frame as stored, not the blended result, so that hero and text
	// pixels do not become part of the background.
	if (toRoomImage)
		copyArea(_roomImage, screenOffset, kScreenWidth, src, w, w, h, false);
}

void VoskEngine::animateLitAnimFrames(int base, int first, int last, int frameSize, int w, int h, int screenOffset,
                                      int delay, int soundFrame, int soundId) {
	// Frames run in either direction with both ends included: 3 to 1 shows 3, 2, 1 with two waits,
	// as none follows the last frame.
	const int step = last >= first ? 1 : -1;
	for (int n = first;; n += step) {
		drawAnimRect(screenOffset, base + n * frameSize, w, h, false, kAnimBlendLit);
		if (n == soundFrame)
			playSound(soundId, 1);
		if (n == last)
			break;
		waitForTimer(delay, true, 0);
	}
}

// Frames count from 1, and the table's 16-bit entries are positions counted from 1 relative to
// base. With base 0, an entry of 5 leads to byte 4 of the buffer; an entry of 0 is refused.
const uint8 *VoskEngine::getAnimFrame(int base, int table, int frame) const {
	if (frame < 1 || base < 0 || table < 0 || base + table + 2 * frame > kAnimDataSize)
		error("%sgetAnimFrame() frame %d of the table at %d+%d lies outside the animation buffer", animDataPrefix().c_str(), frame,
		      base, table);
	const int v = READ_LE_UINT16(_animData + base + table + 2 * (frame - 1));
	if (v < 1 || base + v - 1 >= kAnimDataSize)
		error("%sgetAnimFrame() frame %d points outside the animation buffer", animDataPrefix().c_str(), frame);
	return _animData + base + v - 1;
}

// Unpacks a frame made of a first row, a row count and, for each row, a number of runs. Returns
// false when the data ends early or a run would pass the end of dst; what was drawn up to then
// stays.
bool VoskEngine::decodeAnimFrame(const uint8 *src, int srcSize, uint8 *dst, int dstSize, bool keepText,
                                 bool zeroTransparent) {
	if (srcSize < 4)
		return false;
	const int y0 = READ_LE_UINT16(src);
	const int rows = READ_LE_UINT16(src + 2);
	int in = 4;
	for (int row = 0; row < rows; row++) {
		int pos = (y0 + row) * kScreenWidth;
		if (in >= srcSize)
			return false;
		const int runs = src[in++];
		for (int r = 0; r < runs; r++) {
			if (in + 2 > srcSize)
				return false;
			// The skip counts from the end of the previous run, and the pixels passed over keep
			// their content.
			pos += src[in++];
			const uint8 len = src[in++];
			const bool fill = (len & 0x80) != 0;
			// A length byte of 128 or more repeats one colour: 253 means 3 pixels. Below that, as
			// many separate pixels follow.
			const int count = fill ? 256 - len : len;
			if (fill ? in + 1 > srcSize : in + count > srcSize)
				return false;
			if (pos + count > dstSize)
				return false;
			for (int i = 0; i < count; i++) {
				const uint8 c = fill ? src[in] : src[in + i];
				uint8 &d = dst[pos + i];
				if (zeroTransparent && c == 0)
					continue;
				// Leaves pixels in the two dialogue colours standing, so that an animation does
				// not wipe out text it runs under.
				if (!keepText || (d != _dialogueTextColors[0] && d != _dialogueTextColors[1]))
					d = c;
			}
			in += fill ? 1 : count;
			pos += count;
		}
	}
	return true;
}

} // End of namespace Vosk
