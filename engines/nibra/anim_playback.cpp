// Playing the current animation on its actor: the timing that keeps its frames in step with
// the music driver's sound counter (skipping frames that lag, holding frames that are early),
// blitting its picture inside the dirty rectangles, the hit test on its opaque pixels and the
// changed blocks of a frame marked dirty.

#include <string.h>

#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/util.h"

#include "nibra/nibra.h"
#include "nibra/pixel_runs.h"

namespace Nibra {

namespace {

const byte kTransparent = 0xFF;

// A distance on the 100 Hz sound counter as a signed 16-bit number, held within limit: a
// counter that ran on by minutes in a stall is far ahead, not wrapped round behind.
int16 counterDistance(int64 to, int64 from, int64 limit) {
	return (int16)CLIP<int64>(to - from, -limit, limit);
}

// Whether none of four rows was touched since the last pass and each holds no transparent
// pixel (flags of 0 or 1).
bool untouchedOpaqueIn4(const byte *touched, const byte *opaque) {
	uint32 t, o;
	memcpy(&t, touched, sizeof(t));
	memcpy(&o, opaque, sizeof(o));
	return t == 0 && o == 0x01010101u;
}

} // End of anonymous namespace

bool NibraEngine::animFrameIsPending() const {
	return _animActive && !_animReady && _animTick != 0;
}

int16 NibraEngine::animFrameVocCounterDelta() {
	if (!_midiDriver)
		return 0;
	const uint32 counter = _midiDriver->getVocCounter();
	if (counter == 0)
		return 0;
	if (_animClockFreq == 0)
		error("ANMFILE.DAT: invalid VOC clock frequency");
	const int32 due = (int32)(int16)_animTick * 100 / (int32)(int16)_animClockFreq;
	return counterDistance(counter, due, 0x7FFF);
}

bool NibraEngine::animFrameShouldDraw(uint16 mode) {
	if (!animFrameIsPending())
		return true;
	const int16 delta = animFrameVocCounterDelta();
	// Without a running counter there is no period to keep.
	if (_animClockFreq == 0)
		return true;
	int16 period = (int16)(100 / (int16)_animClockFreq);
	if (mode == 1)
		period = (int16)(period / 2);
	const int16 sum = (int16)(delta + (mode == 1 ? _animDrawTime : 0) + _animPresentTime);
	const bool result = sum <= period;
	if (!result) {
		if (_animDrawTime > 0)
			_animDrawTime--;
		if (_animPresentTime > 0)
			_animPresentTime--;
	}
	return result;
}

void NibraEngine::animFrameRecordVocCounter(uint16 kind) {
	if (!animFrameIsPending() || !_midiDriver)
		return;
	const uint32 c = _midiDriver->getVocCounter();
	switch (kind) {
	case 1:
		_animDrawStart = c;
		break;
	case 2:
		_animDrawEnd = c;
		_animDrawTime = counterDistance(c, _animDrawStart, kAnimMaxMeasuredTime);
		break;
	case 3:
		_animPresentStart = c;
		break;
	case 4:
		_animPresentEnd = c;
		_animPresentTime = counterDistance(c, _animPresentStart, kAnimMaxMeasuredTime);
		break;
	default:
		break;
	}
}

void NibraEngine::animFrameWaitForVocCounter() {
	if (!animFrameIsPending())
		return;
	for (bool waited = false;; waited = true) {
		const int16 d = animFrameVocCounterDelta();
		if (d >= (int16)-(_animPresentTime + 3))
			return;
		_system->delayMillis(waitStepMillis());
		if (waited ? processEventsAgain() : processEvents())
			return;
	}
}

bool NibraEngine::animFrameGetDimensions(uint16 &width, uint16 &height) const {
	if (!_animFileLoaded || _animActorId == 0)
		return false;
	if (_animGulvern) {
		width = READ_LE_UINT16(_animHeader + 10);
		height = READ_LE_UINT16(_animHeader + 12);
	} else {
		width = 320;
		height = 200;
	}
	return true;
}

bool NibraEngine::animFrameBlitAt(int16 x, int16 y) {
	uint16 w = 0, h = 0;
	if (_animPixels.empty() || _workFrame.empty() || !animFrameGetDimensions(w, h))
		return false;
	if (!_drawingPass)
		_keptDrawsValid = false;
	byte *screen = _workFrame.data();
	const int32 pitch = _screenWidth;
	const uint32 size = _animPixels.size();
	// The picture's rows without a transparent pixel, found once a picture.
	if (_opaqueRowsSerial != _animSerial || _opaqueRows.size() != h || _opaqueRowsWidth != w) {
		_opaqueRows.assign(h, 0);
		for (uint32 row = 0; row < h; row++) {
			const uint32 from = row * (uint32)pitch;
			if (from + w > size)
				break;
			_opaqueRows[row] = memchr(_animPixels.data() + from, kTransparent, w) == nullptr;
		}
		_opaqueRowsSerial = _animSerial;
		_opaqueRowsWidth = w;
	}
	const byte *opaque = _opaqueRows.data();
	const byte *pixels = _animPixels.data();
	int16 *owedLeft = _owed.left.data(), *owedRight = _owed.right.data();
	RowPicture *pictures = _rowPictures.data();
	for (int i = 0; i < _dirtyCount; i++) {
		const NibraRect &r = _dirtyRects[i];
		const int32 left = MAX<int32>(MAX<int32>(r.left, x), 0);
		const int32 top = MAX<int32>(MAX<int32>(r.top, y), 0);
		const int32 right = MIN<int32>(MIN<int32>(r.right, x + w), _screenWidth);
		const int32 bottom = MIN<int32>(MIN<int32>(r.bottom, y + h), _screenHeight);
		if (left >= right || top >= bottom)
			continue;
		// One row of the rectangle drawn as the picture asks; false past the picture's pixels.
		auto drawRow = [&](int32 row) {
			const int64 src = (int64)(row - y) * pitch + left - x;
			if (src < 0 || src >= (int64)size)
				return false;
			const uint32 n = MIN<uint32>((uint32)(right - left), size - (uint32)src);
			const int32 end = left + (int32)n;
			const byte *from = pixels + src;
			byte *to = screen + row * pitch + left;
			if (opaque[row - y]) {
				// The row covers what it spans: background owed there needs no putting back,
				// and a row that holds these very bytes already is left as it is.
				if (owedLeft[row] < owedRight[row]) {
					if (owedLeft[row] >= left && owedRight[row] <= end) {
						_owed.clearRow(row);
					} else {
						restoreOwedRow(row);
					}
				}
				RowPicture &shown = pictures[row];
				if (shown.serial == _animSerial && shown.source == (uint32)src && shown.left == left && shown.right == end) {
					// Only what was written over the row since can differ from the picture (and
					// mostly does: a sprite went over it), put back as it is, but in the boxes
					// of sprites that are kept over it (the columns stay written over).
					if (shown.stale()) {
						const int32 l = shown.staleLeft, r = shown.staleRight;
						if (_pictureKeepCount) {
							restoreStaleAroundKeeps(row, to, from, left, shown);
						} else {
							copyPixelRun(to + (l - left), from + (l - left), r - l);
							_unshown.markRow(row, l, r);
							shown.staleLeft = shown.staleRight = 0;
						}
					}
					if (_pictureKeepCount)
						pictureKeepsMet(row, left, end, true);
					return true;
				}
				// A new picture mostly repeats the last one's rows: a row the work frame already
				// holds is neither copied nor shown again.
				if (memcmp(to, from, n) != 0) {
					memcpy(to, from, n);
					_unshown.markRow(row, left, end);
				}
				shown.serial = _animSerial;
				shown.source = (uint32)src;
				shown.left = (int16)left;
				shown.right = (int16)end;
				shown.staleLeft = shown.staleRight = 0;
				return true;
			}
			if (owedLeft[row] < owedRight[row])
				restoreOwedRow(row);
			// Every byte is written back (the screen's own where the frame is transparent), so
			// the compiler turns the row into whole-register selects.
			for (uint32 k = 0; k < n; k++)
				to[k] = from[k] != kTransparent ? from[k] : to[k];
			_unshown.markRow(row, left, end);
			pictures[row].serial = 0;
			return true;
		};
		int32 row = top;
		// The rows that the last pass through the same rectangle left holding the picture, and
		// that nothing touched since, need only their owed background looked at: what drawRow
		// does with a row that holds its bytes, nothing stale, and owes none or only what the
		// picture covers.
		AnimPass &pass = _animPass;
		if (pass.valid && pass.serial == _animSerial && pass.size == size && pass.pitch == pitch && pass.x == x &&
		    pass.y == y && pass.w == w && pass.h == h && pass.left == left && pass.top == top && pass.right == right) {
			const int32 keptEnd = MIN<int32>(pass.bottom, bottom);
			const byte *touched = _picturesTouched.data();
			const uint32 span = (uint32)(right - left);
			// Through the screen's whole width, an untouched opaque row covers whatever
			// background it owes: four such rows are passed at once, their debts cleared.
			// (The rows before wholeEnd have the whole span in the picture's pixels.)
			int32 wholeEnd = top;
			if (left == 0 && right == _screenWidth && (int64)size + x >= (int64)span)
				wholeEnd = (int32)MIN<int64>(keptEnd, y + ((int64)size + x - span) / pitch + 1);
			const int16 noneLeft[4] = {_owed.width, _owed.width, _owed.width, _owed.width};
			for (; row < keptEnd; row++) {
				while (row + 4 <= wholeEnd && untouchedOpaqueIn4(touched + row, opaque + (row - y))) {
					memcpy(owedLeft + row, noneLeft, sizeof(noneLeft));
					memset(owedRight + row, 0, 4 * sizeof(int16));
					row += 4;
				}
				if (row >= keptEnd)
					break;
				if (!touched[row] && opaque[row - y]) {
					const int32 l = owedLeft[row], r = owedRight[row];
					if (l >= r)
						continue;
					const uint32 src = (uint32)((row - y) * pitch + left - x);
					if (l >= left && r <= left + (int32)MIN<uint32>(span, size - src)) {
						_owed.clearRow(row);
						continue;
					}
				}
				// A kept row lies inside the picture's pixels.
				drawRow(row);
			}
		}
		for (; row < bottom; row++)
			if (!drawRow(row))
				break;
		pass.valid = true;
		pass.serial = _animSerial;
		pass.size = size;
		pass.pitch = pitch;
		pass.x = x;
		pass.y = y;
		pass.w = w;
		pass.h = h;
		pass.left = left;
		pass.top = top;
		pass.right = right;
		pass.bottom = row;
		memset(_picturesTouched.data() + top, 0, row - top);
		_overBackground.mark(left, top, right, bottom);
	}
	return true;
}

void NibraEngine::restoreStaleAroundKeeps(int32 row, byte *line, const byte *picture, int32 left, RowPicture &shown) {
	const int32 l = shown.staleLeft, r = shown.staleRight;
	// The kept boxes across the stale columns, from the left (they do not overlap). A box the
	// background was put back in holds no longer what the picture and its sprite gave: the
	// sprite is drawn, over the picture put back.
	int32 from[kPictureKeeps], to[kPictureKeeps];
	int n = 0;
	for (int k = 0; k < _pictureKeepCount; k++) {
		const PictureKeep &p = _pictureKeeps[k];
		if (p.written || row < p.top || row >= p.bottom || p.right <= l || r <= p.left)
			continue;
		int i = n++;
		for (; i > 0 && from[i - 1] > p.left; i--) {
			from[i] = from[i - 1];
			to[i] = to[i - 1];
		}
		from[i] = MAX<int32>(p.left, l);
		to[i] = MIN<int32>(p.right, r);
	}
	int32 at = l, keptLeft = r, keptRight = l;
	for (int i = 0; i <= n; i++) {
		const int32 end = i < n ? from[i] : r;
		if (at < end) {
			copyPixelRun(line + (at - left), picture + (at - left), end - at);
			_unshown.markRow(row, at, end);
		}
		if (i < n) {
			at = MAX(at, to[i]);
			keptLeft = MIN(keptLeft, from[i]);
			keptRight = MAX(keptRight, to[i]);
		}
	}
	shown.staleLeft = (int16)(keptLeft < keptRight ? keptLeft : 0);
	shown.staleRight = (int16)(keptLeft < keptRight ? keptRight : 0);
}

bool NibraEngine::animFrameCoversPoint(int16 x, int16 y, int16 px, int16 py) {
	uint16 w = 0, h = 0;
	if (_animPixels.empty() || !animFrameGetDimensions(w, h))
		return false;
	if (px < x || px >= x + w || py < y || py >= y + h)
		return false;
	bool inside = false;
	for (int i = 0; i < _dirtyCount && !inside; i++) {
		const NibraRect &r = _dirtyRects[i];
		inside = r.left <= px && px < r.right && r.top <= py && py < r.bottom;
	}
	if (!inside)
		return false;
	const uint32 at = (uint32)(py - y) * _screenWidth + (uint32)(px - x);
	return at < _animPixels.size() && _animPixels[at] != kTransparent;
}

void NibraEngine::animFrameClear() {
	for (byte &b : _animPixels)
		b = kTransparent;
	animPixelsChanged();
}

void NibraEngine::animFrameInvalidateRects(int16 x, int16 y, byte drawing) {
	if (_animPixels.empty())
		return;
	const uint16 count = MIN<uint16>(_animRectTableBytes / 4, kAnimRectTableBytes / 4);
	const uint16 split = _animRectSplit / 4;
	uint16 cells = _gulvernMode ? 160 : 80;
	const uint16 width = READ_LE_UINT16(_animHeader + 10);
	if (_engineVersion == 3 && _animRectGridFromWidth && width != 0)
		cells = width / 4;
	if (cells == 0)
		return;
	_animCachedRectCount = 0;
	for (int i = 0; i < count; i++) {
		const uint16 a = READ_LE_UINT16(_animRectTable + 4 * i);
		const uint16 b = READ_LE_UINT16(_animRectTable + 4 * i + 2);
		NibraRect r;
		r.left = (int16)((a % cells) * 4 + x);
		r.top = (int16)((a / cells) * 4 + y);
		r.right = (int16)((b % cells + 1) * 4 + x);
		r.bottom = (int16)((b / cells + 1) * 4 + y);
		r.area = (uint32)((int32)(r.right - r.left) * (int32)(r.bottom - r.top));
		if (_engineVersion == 1)
			r.area &= 0xFFFF;
		if (i < split) {
			if (drawing == 0)
				renderAddDirtyRect(r);
			continue;
		}
		if (_animCachedRectCount < kAnimCachedRects) {
			_animCachedRects[_animCachedRectCount++] = r;
		} else {
			NibraRect whole;
			whole.right = (int16)_screenWidth;
			whole.bottom = (int16)_screenHeight;
			whole.area = framebufferBytes();
			if (_engineVersion == 1)
				whole.area &= 0xFFFF;
			_animCachedRects[0] = whole;
			_animCachedRectCount = 1;
		}
		if (drawing == 1)
			renderAddDirtyRect(r);
	}
}

void NibraEngine::animFrameInvalidateActorRect() {
	if (_animActorId >= _handleTable.size())
		return;
	if (Actor *a = actorGetPtr(sceneGetHandle(_animActorId))) {
		if (a->scene == 0)
			return;
		a->drawnRect.left = 9999;
		a->drawnRect.right = 9999;
	}
}

} // End of namespace Nibra
