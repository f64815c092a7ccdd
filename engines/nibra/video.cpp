// The 8-bit work frame all drawing goes into, the dirty-rectangle list with the merge rule of
// the oldest runtime and the merge-and-split rule of the newer ones, and the presentation of
// the changed areas from the work frame onto the host screen.

#include "backends/graphics-init.h"
#include "common/system.h"

#include "nibra/nibra.h"

namespace Nibra {

namespace {

// Deeper than any sane chain of merges and splits: the rectangle is then listed as it is.
const uint kMergeDepthLimit = 64;

int16 clampTo(int16 v, int16 hi) {
	return v < 0 ? 0 : v > hi ? hi : v;
}

// The grids are 2 or 4 pixels wide: a power of two, so rounding down to a multiple of it
// (towards minus infinity) is a mask, not a division.
int16 alignDown(int16 v, int16 a) {
	return (int16)(v & -a);
}

bool onGrid(int16 v, int16 a) {
	return (v & (a - 1)) == 0;
}

int16 alignUp(int16 v, int16 a) {
	return alignDown((int16)(v + a - 1), a);
}

uint32 areaOf(const NibraRect &r) {
	if (r.right <= r.left || r.bottom <= r.top)
		return 0;
	return (uint32)(r.right - r.left) * (uint32)(r.bottom - r.top);
}

NibraRect rectOf(int16 l, int16 t, int16 r, int16 b) {
	NibraRect n;
	n.left = l;
	n.top = t;
	n.right = r;
	n.bottom = b;
	n.area = areaOf(n);
	return n;
}

} // End of anonymous namespace

void RowSpans::reset(int16 w, int16 h) {
	width = w;
	height = h;
	left.resize(h);
	right.resize(h);
	top = 0;
	bottom = h;
	clear();
}

void RowSpans::clear() {
	for (int y = top; y < bottom; y++) {
		left[y] = width;
		right[y] = 0;
	}
	top = bottom = 0;
}

void RowSpans::mark(int32 l, int32 t, int32 r, int32 b) {
	l = MAX<int32>(l, 0);
	t = MAX<int32>(t, 0);
	r = MIN<int32>(r, width);
	b = MIN<int32>(b, height);
	if (l >= r || t >= b)
		return;
	// Each array in a loop of its own, every row written: the compiler takes the rows a
	// register at a time.
	int16 *const lefts = left.data(), *const rights = right.data();
	const int16 l16 = (int16)l, r16 = (int16)r;
	for (int32 y = t; y < b; y++)
		lefts[y] = MIN(lefts[y], l16);
	for (int32 y = t; y < b; y++)
		rights[y] = MAX(rights[y], r16);
	if (empty()) {
		top = (int16)t;
		bottom = (int16)b;
	} else {
		top = (int16)MIN<int32>(top, t);
		bottom = (int16)MAX<int32>(bottom, b);
	}
}

void NibraEngine::markWorkFrame(int32 left, int32 top, int32 right, int32 bottom) {
	if (!_drawingPass)
		_keptDrawsValid = false;
	_overBackground.mark(left, top, right, bottom);
	_unshown.mark(left, top, right, bottom);
	const int32 first = MAX<int32>(top, 0), end = MIN<int32>(bottom, (int32)_rowPictures.size());
	rowPicturesTouched(first, end);
	for (int32 y = first; y < end; y++)
		_rowPictures[y].written(left, right);
}

void NibraEngine::markWorkFrameAll() {
	_keptDrawsValid = false;
	_overBackground.markAll();
	_unshown.markAll();
	for (RowPicture &p : _rowPictures)
		p.serial = 0;
	rowPicturesTouched(0, (int32)_rowPictures.size());
}

void NibraEngine::forgetDrawnPictures() {
	_keptDraws.clear();
	_keptDrawsValid = false;
	_lastPass.state = kPassUnknown;
}

bool NibraEngine::restoreOwedAround(int32 y, int32 boxLeft, int32 boxRight) {
	const int32 l = _owed.left[y], r = _owed.right[y];
	_owed.clearRow(y);
	byte *line = _workFrame.data() + (uint32)y * _screenWidth;
	const byte *background = _backgroundIsFill ? nullptr : _backgroundPixels.data() + (uint32)y * _screenWidth;
	bool putBack = false;
	for (int piece = 0; piece < 2; piece++) {
		const int32 pl = piece == 0 ? l : boxRight, pr = piece == 0 ? boxLeft : r;
		if (pl >= pr)
			continue;
		putBack = true;
		if (background)
			memcpy(line + pl, background + pl, pr - pl);
		else
			memset(line + pl, (byte)_backgroundKey, pr - pl);
		if (_pictureKeepCount)
			pictureKeepsMet(y, pl, pr, false);
		_unshown.markRow(y, pl, pr);
		_rowPictures[y].written(pl, pr);
	}
	return putBack;
}

void NibraEngine::restoreOwedRow(int32 y) {
	const int32 l = _owed.left[y], r = _owed.right[y];
	if (l >= r)
		return;
	// Put back outside a pass, what the last pass drew there is gone.
	if (!_drawingPass) {
		if (_lastPass.state == kPassOwed)
			_lastPass.state = kPassUnknown;
		for (DrawnPicture &k : _keptDraws)
			if (k.sprite && k.top <= y && y < k.bottom && k.left < r && l < k.right)
				k.finished = k.complete = false;
	}
	// In a pass, a sprite to be left in place over the picture loses what it showed there.
	if (_pictureKeepCount)
		pictureKeepsMet(y, l, r, false);
	byte *to = _workFrame.data() + (uint32)y * _screenWidth + l;
	if (_backgroundIsFill)
		memset(to, (byte)_backgroundKey, r - l);
	else
		memcpy(to, _backgroundPixels.data() + (uint32)y * _screenWidth + l, r - l);
	_owed.clearRow(y);
	_unshown.markRow(y, l, r);
	_rowPictures[y].written(l, r);
	rowPicturesTouched(y, y + 1);
}

void NibraEngine::restoreOwedBackground() {
	if (_owed.empty())
		return;
	// Rows that owe nothing are passed four at a time.
	int32 y = _owed.top;
	for (; y + 4 <= _owed.bottom; y += 4)
		if (_owed.anyMarkedIn4(y))
			for (int32 k = y; k < y + 4; k++)
				if (_owed.rowMarked(k))
					restoreOwedRow(k);
	for (; y < _owed.bottom; y++)
		if (_owed.rowMarked(y))
			restoreOwedRow(y);
	_owed.top = _owed.bottom = 0;
}

void NibraEngine::framebufClear(byte *frame, uint32 colour) {
	if (frame)
		memset(frame, (byte)colour, framebufferBytes());
}

void NibraEngine::renderFlushDirty() {
	_dirtyCount = 0;
	if (_fullFrameRequests) {
		_fullFrameRequests--;
		renderAddFullFrameDirtyRect();
	}
}

void NibraEngine::renderRequestFullFrameInvalidation() {
	_fullFrameRequests = 1;
}

void NibraEngine::renderInvalidateFullFrame() {
	renderFlushDirty();
	renderAddFullFrameDirtyRect();
}

void NibraEngine::renderAddFullFrameDirtyRect() {
	NibraRect r;
	r.right = (int16)_screenWidth;
	r.bottom = (int16)_screenHeight;
	r.area = _engineVersion <= 1 ? (framebufferBytes() & 0xFFFF) : framebufferBytes();
	renderAddDirtyRect(r);
}

void NibraEngine::dirtyRemove(uint i) {
	_dirtyRects[i] = _dirtyRects[_dirtyCount - 1];
	_dirtyCount--;
}

void NibraEngine::renderAddDirtyRect(NibraRect r) {
	if (_engineVersion >= 2) {
		// The merge takes any rectangle on the screen into a lone listed one that covers the
		// screen, its sides on the grid, leaving it as it is: the list is then left as it is.
		const NibraRect &only = _dirtyRects[0];
		if (_dirtyCount == 1 && _mergeThreshold > 0 && only.left <= 0 && only.top <= 0 &&
		    only.right >= (int32)_screenWidth && only.bottom >= (int32)_screenHeight &&
		    onGrid(only.left, _gulvernMode ? 4 : 2) && onGrid(only.right, _gulvernMode ? 4 : 2))
			return;
		renderAddDirtyRectMerged(r, 0);
		return;
	}
	const int16 w = (int16)_screenWidth, h = (int16)_screenHeight;
	r.area &= 0xFFFF;
	r.left = clampTo(r.left, w);
	r.right = clampTo(r.right, w);
	r.top = clampTo(r.top, h);
	r.bottom = clampTo(r.bottom, h);
	if (_dirtyCount >= kDirtyLimitOld) {
		renderFlushDirty();
		renderAddFullFrameDirtyRect();
		return;
	}
	for (uint i = _dirtyCount; i-- > 0;) {
		NibraRect &old = _dirtyRects[i];
		// A record wholly to the left of the new one that overlaps it vertically is no
		// candidate.
		if (old.right < r.left && old.left <= r.right && old.bottom >= r.top && old.top <= r.bottom)
			continue;
		NibraRect b;
		b.left = alignDown(MIN(old.left, r.left), 2);
		b.top = alignDown(MIN(old.top, r.top), 2);
		b.right = alignUp(MAX(old.right, r.right), 2);
		b.bottom = alignUp(MAX(old.bottom, r.bottom), 2);
		b.area = ((uint32)(b.right - b.left) * (uint32)(b.bottom - b.top)) & 0xFFFF;
		if (old.area + r.area >= b.area) {
			old = b;
			return;
		}
	}
	_dirtyRects[_dirtyCount++] = r;
}

void NibraEngine::renderAddDirtyRectMerged(NibraRect n, uint depth) {
	const int16 w = (int16)_screenWidth, h = (int16)_screenHeight;
	const int16 a = _gulvernMode ? 4 : 2;
	const uint32 threshold = _mergeThreshold;
	n.left = alignDown(clampTo(n.left, w), a);
	n.top = clampTo(n.top, h);
	n.right = MIN<int16>(alignUp(clampTo(n.right, w), a), w);
	n.bottom = clampTo(n.bottom, h);
	n.area = areaOf(n);
	if (n.area == 0)
		return;
	if (_dirtyCount >= kDirtyLimit) {
		renderFlushDirty();
		renderAddFullFrameDirtyRect();
		return;
	}
	if (depth < kMergeDepthLimit) {
		// Inside the only rectangle listed, whose sides lie on the grid (the whole screen, say):
		// the merge below wastes nothing, takes that rectangle out and lists it again as it was.
		if (_dirtyCount == 1 && threshold > 0) {
			const NibraRect &r = _dirtyRects[0];
			if (r.left <= n.left && n.right <= r.right && r.top <= n.top && n.bottom <= r.bottom && onGrid(r.left, a) &&
			    onGrid(r.right, a))
				return;
		}
		for (uint i = _dirtyCount; i-- > 0;) {
			const NibraRect r = _dirtyRects[i];
			if (!(r.right > n.left && r.left < n.right && r.bottom > n.top && r.top < n.bottom))
				continue;
			const NibraRect u = rectOf(alignDown(MIN(r.left, n.left), a), MIN(r.top, n.top),
			                           alignUp(MAX(r.right, n.right), a), MAX(r.bottom, n.bottom));
			const NibraRect in = rectOf(alignUp(MAX(r.left, n.left), a), MAX(r.top, n.top),
			                            alignDown(MIN(r.right, n.right), a), MIN(r.bottom, n.bottom));
			const uint32 waste = u.area + in.area - n.area - r.area;
			if (waste < threshold) {
				dirtyRemove(i);
				renderAddDirtyRectMerged(u, depth + 1);
				return;
			}
			if (in.area > threshold) {
				const NibraRect &upper = r.top > n.top ? n : r;
				const NibraRect &lower = r.top > n.top ? r : n;
				const NibraRect &lowest = r.bottom >= n.bottom ? r : n;
				const NibraRect bandA = rectOf(upper.left, upper.top, upper.right, lower.top);
				const NibraRect bandM = rectOf(MIN(r.left, n.left), lower.top, MAX(r.right, n.right), MIN(r.bottom, n.bottom));
				const NibraRect bandC = rectOf(lowest.left, bandM.bottom, lowest.right, lowest.bottom);
				dirtyRemove(i);
				for (const NibraRect &band : { bandA, bandM, bandC })
					if (band.area != 0)
						renderAddDirtyRectMerged(band, depth + 1);
				return;
			}
		}
	}
	_dirtyRects[_dirtyCount++] = n;
}

// The host screen keeps what was presented last, and takes only the bytes that changed.
void NibraEngine::presentRect(int16 left, int16 top, int16 width, int16 height) {
	_system->copyRectToScreen(_workFrame.data() + (uint32)top * _screenWidth + left, _screenWidth, left, top, width,
	                          height);
}

// Outside the unshown columns the host screen already holds what the work frame does, so of
// the rectangle only the unshown columns go to the host: each run of rows that have some, as
// the box around theirs. A row whose unshown columns all lie inside the rectangle is shown.
void NibraEngine::presentChanged(int32 left, int32 top, int32 right, int32 bottom) {
	RowSpans &u = _unshown;
	left = MAX<int32>(left, 0);
	right = MIN<int32>(right, u.width);
	top = MAX<int32>(top, u.top);
	bottom = MIN<int32>(bottom, u.bottom);
	if (left >= right || top >= bottom)
		return;
	int32 boxLeft = right, boxRight = left, boxTop = -1;
	auto present = [&](int32 boxBottom) {
		if (boxTop >= 0)
			presentRect((int16)boxLeft, (int16)boxTop, (int16)(boxRight - boxLeft), (int16)(boxBottom - boxTop));
		boxLeft = right;
		boxRight = left;
		boxTop = -1;
	};
	int16 *lefts = u.left.data(), *rights = u.right.data();
	for (int32 y = top; y < bottom; y++) {
		const int32 l = lefts[y], r = rights[y];
		const int32 from = MAX(l, left), to = MIN(r, right);
		if (from >= to) {
			present(y);
			// Rows with nothing unshown at all are passed four at a time.
			while (y + 4 < bottom && !u.anyMarkedIn4(y + 1))
				y += 4;
			continue;
		}
		boxLeft = MIN(boxLeft, from);
		boxRight = MAX(boxRight, to);
		if (boxTop < 0)
			boxTop = y;
		if (l >= left && r <= right) {
			lefts[y] = u.width;
			rights[y] = 0;
		}
	}
	present(bottom);
	while (u.top + 4 <= u.bottom && !u.anyMarkedIn4(u.top))
		u.top += 4;
	while (u.top < u.bottom && u.left[u.top] >= u.right[u.top])
		u.top++;
	while (u.top < u.bottom && u.left[u.bottom - 1] >= u.right[u.bottom - 1])
		u.bottom--;
	if (u.top >= u.bottom)
		u.top = u.bottom = 0;
}

void NibraEngine::videoPresentFrame() {
	if (_workFrame.empty())
		return;
	restoreOwedBackground();
	uint32 listed = 0;
	for (uint i = 0; i < _dirtyCount; i++)
		listed += _dirtyRects[i].area;
	const bool whole = (_interleavedUpdate && framebufferBytes() == 64000) ||
	                   (_engineVersion <= 1 && listed > framebufferBytes() - 1000);
	if (whole) {
		presentChanged(0, 0, _screenWidth, _screenHeight);
	} else {
		for (uint i = 0; i < _dirtyCount; i++) {
			const NibraRect &r = _dirtyRects[i];
			if (r.right - r.left > 0 && r.bottom - r.top > 0)
				presentChanged(r.left, r.top, r.right, r.bottom);
		}
	}
	_system->updateScreen();
	renderFlushDirty();
}

void NibraEngine::videoInit() {
	if (_videoReady)
		return;
	initGraphics(_screenWidth, _screenHeight);
	_workFrame.assign(framebufferBytes(), 0);
	forgetDrawnPictures();
	_overBackground.reset((int16)_screenWidth, (int16)_screenHeight);
	_owed.reset((int16)_screenWidth, (int16)_screenHeight);
	_unshown.reset((int16)_screenWidth, (int16)_screenHeight);
	_rowPictures.assign(_screenHeight, RowPicture());
	_picturesTouched.assign(_screenHeight, 1);
	// The host screen may hold anything until it was shown the whole frame.
	_unshown.markAll();
	_backgroundKnown = false;
	_dirtyCount = 0;
	_fullFrameRequests = 0;
	renderAddFullFrameDirtyRect();
	videoPresentFrame();
	_videoReady = 1;
}

void NibraEngine::videoShutdown(bool realizePalette) {
	_lastRealizePalette = realizePalette;
	if (realizePalette)
		paletteRealize(nullptr);
	colorDatClose();
	_workFrame.clear();
	forgetDrawnPictures();
	_owed.reset(0, 0);
	_backgroundKnown = false;
	_backgroundPixels.clear();
	_backgroundPixelsKey = 0;
	_dirtyCount = 0;
	_fullFrameRequests = 0;
	_videoReady = 0;
}

} // End of namespace Nibra
