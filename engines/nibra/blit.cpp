// Putting pictures on the screen: a sprite's host form drawn into the work frame clipped to
// the screen run by run, a full-screen picture decoded into a screen-sized buffer (once: it is
// then copied as decoded), the opaque-pixel test, and the scene's background picture.

#include <string.h>
#include <utility>

#include "common/textconsole.h"

#include "nibra/nibra.h"
#include "nibra/pixel_runs.h"

namespace Nibra {

namespace {

// Walks a sprite's host form row by row as a blit reads it: each row's length word, then its
// codes (bit 7: a run of one colour, the byte after it; bit 6: columns passed over; neither: a
// run of the bytes after it; the low six bits the count). row(r) is called at the start of each
// row and run(column, n, solid, source) for each run of pixels (source is the offset of its
// bytes in the host copy, or its colour when solid; column counts from the sprite's left edge);
// run returning false ends the walk there.
// Stops at a row that does not hold together, returning kBroken, after the rows before it;
// otherwise kStopped when run ended it, or kWhole.
enum RunWalk { kWhole, kStopped, kBroken };

template<typename Row, typename Run>
RunWalk walkSpriteRuns(const SpriteResource &s, Row row, Run run) {
	const Common::Array<byte> &d = s.data;
	uint32 rowStart = 0;
	for (uint32 r = 0; r < s.header.height && rowStart + 2 <= d.size(); r++) {
		const uint32 len = READ_LE_UINT16(d.data() + rowStart);
		if (len < 2 || rowStart + len > d.size())
			return kBroken;
		row(r);
		uint32 column = 0;
		uint32 p = rowStart + 2;
		const uint32 end = rowStart + len;
		while (p < end) {
			const byte code = d[p++];
			const uint32 n = code & 0x3F;
			if (code & 0x80) {
				if (p >= end)
					return kBroken;
				if (!run(column, n, true, (uint32)d[p++]))
					return kStopped;
			} else if (!(code & 0x40)) {
				if (p + n > end)
					return kBroken;
				if (!run(column, n, false, p))
					return kStopped;
				p += n;
			}
			column += n;
		}
		rowStart += len;
	}
	return kWhole;
}

// The sprite's run table, made again once its host copy was dropped or replaced.
const SpriteRunTable &spriteRunTable(const SpriteResource &s) {
	SpriteRunTable &t = s.runTable;
	if (t.made && t.loads == s.loads)
		return t;
	t.made = true;
	t.loads = s.loads;
	t.usable = false;
	t.runs.clear();
	t.rowRuns.clear();
	t.rows = 0;
	t.left = t.top = t.right = t.bottom = 0;
	// The walk of the blit, with the sprite at (0, 0) on a screen without edges (a run past the
	// columns of any screen leaves the table's right edge past them too).
	uint32 rows = 0;
	const RunWalk walk = walkSpriteRuns(s,
		[&](uint32 row) {
			t.rowRuns.push_back(t.runs.size());
			rows = row + 1;
		},
		[&](uint32 column, uint32 n, bool solid, uint32 source) {
			if (n == 0)
				return true;
			SpriteRunTable::Run run;
			run.solid = solid;
			run.source = source;
			run.column = (uint16)column;
			run.count = (uint16)n;
			if (t.runs.empty()) {
				t.left = column;
				t.top = rows - 1;
			}
			t.runs.push_back(run);
			t.left = MIN<int32>(t.left, (int32)MIN<uint32>(column, 0x7FFF));
			t.right = MAX<int32>(t.right, (int32)(column + n));
			t.top = MIN<int32>(t.top, rows - 1);
			t.bottom = rows;
			return true;
		});
	if (walk != kWhole)
		return t;
	t.rowRuns.push_back(t.runs.size());
	t.rows = rows;
	t.usable = true;
	return t;
}

} // End of anonymous namespace

uint32 NibraEngine::spriteBlitRle(byte *dst, const byte *src, uint32 length) {
	if (!dst || !src)
		return 0;
	const uint32 total = framebufferBytes();
	uint32 pos = 0, i = 0;
	byte colour = 0;
	while (pos < total && i < length) {
		const byte c = src[i++];
		const uint32 n = MIN<uint32>(c & 0x3F, total - pos);
		if (c < 0x40) {
			if (i + n > length)
				return pos;
			memcpy(dst + pos, src + i, n);
			i += n;
		} else if (c >= 0xC0) {
			memset(dst + pos, colour, n);
		} else {
			if (i >= length)
				return pos;
			colour = src[i++];
			memset(dst + pos, colour, n);
		}
		pos += n;
	}
	return pos;
}

const byte *NibraEngine::fullScreenPicture(const SpriteResource &s) {
	const uint32 total = framebufferBytes();
	if (s.pictureSource != s.data.data() || s.picture.size() != total) {
		s.picture.assign(total, 0);
		s.pictureBytes = spriteBlitRle(s.picture.data(), s.data.data(), s.data.size());
		s.pictureSource = s.data.data();
		if (++_pictureSerials == 0)
			++_pictureSerials;
		s.pictureSerial = _pictureSerials;
	}
	return s.picture.data();
}

void NibraEngine::blitFullScreenPicture(const SpriteResource &s, byte *dst) {
	const byte *picture = fullScreenPicture(s);
	const bool work = !_workFrame.empty() && dst == _workFrame.data();
	// A picture that decodes short leaves the rest of the frame as it was.
	if (work)
		restoreOwedBackground();
	memcpy(dst, picture, s.pictureBytes);
	if (work)
		markWorkFrameAll();
}

bool NibraEngine::isFullScreen(const SpriteResource &s) const {
	return s.header.width == _screenWidth && s.header.height == _screenHeight;
}

bool NibraEngine::blitWithinFrameBudget(const SpriteResource &s, int16 x, int16 y) {
	const int32 w = _screenWidth, h = _screenHeight;
	const bool full = isFullScreen(s);
	const int32 left = full ? 0 : MAX<int32>(x, 0), top = full ? 0 : MAX<int32>(y, 0);
	const int32 right = full ? w : MIN<int32>((int32)x + s.header.width, w);
	const int32 bottom = full ? h : MIN<int32>((int32)y + s.header.height, h);
	const uint64 pixels = right > left && bottom > top ? (uint64)(right - left) * (uint32)(bottom - top) : 0;
	if (_framePixelsBlitted + pixels > (uint64)kBlitScreensPerFrame * (uint32)w * (uint32)h) {
		if (!_blitBudgetTold)
			Common::fileWarning("NIBRA.OBJ", "the scene's actors and limbs draw more than %u screens of pixels in a frame; the rest of the frame's sprites are not drawn",
			                    (uint)kBlitScreensPerFrame);
		_blitBudgetTold = true;
		return false;
	}
	_framePixelsBlitted += pixels;
	return true;
}

void NibraEngine::spriteBlitResource(const SpriteResource *s, int16 x, int16 y, DrawnPicture *drawn) {
	if (!s || _workFrame.empty() || !blitWithinFrameBudget(*s, x, y))
		return;
	byte *frame = _workFrame.data();
	if (isFullScreen(*s)) {
		blitFullScreenPicture(*s, frame);
		renderRequestFullFrameInvalidation();
		return;
	}
	const Common::Array<byte> &d = s->data;
	const int w = _screenWidth, h = _screenHeight;
	// The box around the pixels drawn, marked when the blit ends (the runs, not the header's
	// size, say how far a row reaches).
	int32 boxLeft = w, boxRight = 0, boxTop = h, boxBottom = 0;
	struct MarkOnExit {
		NibraEngine &e;
		const int32 &l, &t, &r, &b;
		DrawnPicture *drawn;
		~MarkOnExit() {
			e.markWorkFrame(l, t, r, b);
			if (drawn) {
				drawn->left = l;
				drawn->top = t;
				drawn->right = r;
				drawn->bottom = b;
			}
		}
	} mark = { *this, boxLeft, boxTop, boxRight, boxBottom, drawn };
	// The pixels k of a run of n from column x on row y (on the screen) that fall on the
	// screen, first <= k < last. The column is a 16-bit value that wraps; none of a run that
	// wraps is on the screen.
	auto clipRun = [&](int16 x, uint32 n, int16 y, uint32 &first, uint32 &last) {
		first = x < 0 ? (uint32)MIN<int32>(-(int32)x, (int32)n) : 0;
		last = (uint32)CLIP<int32>(w - (int32)x, 0, (int32)n);
		if (first >= last)
			return false;
		boxLeft = MIN<int32>(boxLeft, x + (int32)first);
		boxRight = MAX<int32>(boxRight, x + (int32)last);
		boxTop = MIN<int32>(boxTop, y);
		boxBottom = MAX<int32>(boxBottom, y + 1);
		return true;
	};
	uint32 row = 0;
	// Wholly on the screen, the sprite's runs are drawn as its run table lists them, the owed
	// background of each row it goes through put back first.
	const SpriteRunTable *table = x >= 0 && y >= 0 && x < w && y < h ? &spriteRunTable(*s) : nullptr;
	if (table && table->usable && (int32)x + table->right <= w && (int32)y + (int32)table->rows <= h) {
		const SpriteRunTable::Run *runs = table->runs.data();
		const uint32 *rowRuns = table->rowRuns.data();
		const byte *source = d.data();
		const uint32 rows = table->rows;
		byte *line = frame + (uint32)y * w + x;
		for (; row < rows; row++, line += w) {
			const int32 py = y + (int32)row;
			if (_owed.rowMarked(py))
				restoreOwedRow(py);
			const SpriteRunTable::Run *r = runs + rowRuns[row], *const rowEnd = runs + rowRuns[row + 1];
			for (; r < rowEnd; r++) {
				if (r->solid)
					fillPixelRun(line + r->column, (byte)r->source, r->count);
				else
					copyPixelRun(line + r->column, source + r->source, r->count);
			}
		}
		if (!table->runs.empty()) {
			boxLeft = x + table->left;
			boxRight = x + table->right;
			boxTop = y + table->top;
			boxBottom = y + table->bottom;
		}
	} else {
		// The runs clipped to the screen's columns, the rows off it passed over; a row that does
		// not hold together ends the blit with the rows before it drawn.
		byte *line = nullptr;
		int16 py = 0;
		const RunWalk walk = walkSpriteRuns(*s,
			[&](uint32 r) {
				py = (int16)(y + r);
				const bool onScreen = py >= 0 && py < h;
				// The background owed in the row is put back before the row is drawn.
				if (onScreen && _owed.rowMarked(py))
					restoreOwedRow(py);
				line = onScreen ? frame + py * w : nullptr;
				row = r + 1;
			},
			[&](uint32 column, uint32 n, bool solid, uint32 source) {
				// The column is a 16-bit value that wraps.
				const int16 px = (int16)(x + column);
				uint32 first, last;
				if (line && clipRun(px, n, py, first, last)) {
					if (solid)
						memset(line + px + (int32)first, (byte)source, last - first);
					else
						memcpy(line + px + (int32)first, d.data() + source + first, last - first);
				}
				return true;
			});
		if (walk == kBroken)
			return;
	}
	if (drawn) {
		// Outside what was drawn over the background since it was painted (and outside what it
		// owes, put back in these rows above), the work frame holds the background.
		drawn->rows = row;
		drawn->complete = true;
		drawn->finished = true;
		const RowSpans &over = _overBackground;
		for (int32 r = boxTop; r < boxBottom; r++)
			if (over.rowMarked(r) && over.left[r] < boxRight && over.right[r] > boxLeft)
				drawn->complete = false;
	}
	renderRequestFullFrameInvalidation();
}

bool NibraEngine::keepDrawnSprite(DrawnPicture &d) {
	const DrawnPicture *was = nullptr;
	for (const DrawnPicture &k : _keptDraws)
		if (k.sprite == d.sprite && k.loads == d.loads && k.x == d.x && k.y == d.y && k.complete) {
			was = &k;
			break;
		}
	if (!was || isFullScreen(*d.sprite))
		return false;
	for (const DrawnPicture &k : _keptDraws)
		if (&k != was && k.overlaps(*was))
			return false;
	// Its rows still owe what the last frame drew in them: nothing was drawn in them since the
	// background was painted (whatever draws in a row first puts back or drops what it owes).
	for (int32 row = was->top; row < was->bottom; row++)
		if (_owed.left[row] > was->left || _owed.right[row] < was->right)
			return false;
	// The rows the blit goes through, as it would: the owed background put back, but around
	// the pixels it holds.
	const int32 h = _screenHeight;
	// Rows of the box that owe just its columns only drop what they owe: four such rows at once.
	const int16 boxLefts[4] = {(int16)was->left, (int16)was->left, (int16)was->left, (int16)was->left};
	const int16 boxRights[4] = {(int16)was->right, (int16)was->right, (int16)was->right, (int16)was->right};
	const int16 noneLeft[4] = {_owed.width, _owed.width, _owed.width, _owed.width};
	const bool boxWide = was->left < was->right;
	for (uint32 i = 0; i < was->rows; i++) {
		for (int32 at = (int16)(d.y + i); boxWide && i + 4 <= was->rows && at >= was->top && at + 4 <= was->bottom &&
		                                  memcmp(_owed.left.data() + at, boxLefts, sizeof(boxLefts)) == 0 &&
		                                  memcmp(_owed.right.data() + at, boxRights, sizeof(boxRights)) == 0;
		     at += 4) {
			memcpy(_owed.left.data() + at, noneLeft, sizeof(noneLeft));
			memset(_owed.right.data() + at, 0, 4 * sizeof(int16));
			i += 4;
		}
		if (i >= was->rows)
			break;
		const int16 row = (int16)(d.y + i);
		if (row < 0 || row >= h || !_owed.rowMarked(row))
			continue;
		if (row < was->top || row >= was->bottom) {
			restoreOwedRow(row);
			continue;
		}
		if (restoreOwedAround(row, was->left, was->right))
			rowPicturesTouched(row, row + 1);
	}
	// Nothing is written in its box: the rows' records of the animation picture hold.
	_overBackground.mark(was->left, was->top, was->right, was->bottom);
	d.left = was->left;
	d.top = was->top;
	d.right = was->right;
	d.bottom = was->bottom;
	d.rows = was->rows;
	d.complete = true;
	d.finished = true;
	renderRequestFullFrameInvalidation();
	return true;
}

bool NibraEngine::spriteResourceCovers(const SpriteResource *s, int16 x, int16 y, int16 px, int16 py) const {
	if (!s)
		return false;
	if (px < x || py < y || (int32)px >= (int32)x + s->header.width || (int32)py >= (int32)y + s->header.height)
		return false;
	if (isFullScreen(*s))
		return true;
	bool covered = false;
	int16 ry = 0;
	walkSpriteRuns(*s,
		[&](uint32 row) {
			ry = (int16)(y + row);
		},
		[&](uint32 column, uint32 n, bool, uint32) {
			const int32 cx = x + (int32)column;
			covered = ry == py && cx <= px && px < cx + (int32)n;
			return !covered;
		});
	return covered;
}

void NibraEngine::spriteBlitClipped(int16 number, int16 x, int16 y) {
	spriteBlitResource(spriteGetPtr(number), x, y);
}

bool NibraEngine::spriteCoversPoint(int16 number, int16 x, int16 y, int16 px, int16 py) {
	return spriteResourceCovers(spriteGetPtr(number), x, y, px, py);
}

void NibraEngine::paintBackground(const SpriteResource &s, byte *buffer) {
	if (isFullScreen(s) && !s.data.empty())
		blitFullScreenPicture(s, buffer);
	else
		framebufClear(buffer, s.data.size() > 3 ? s.data[3] : 0);
}

void NibraEngine::paintWorkBackground(const SpriteResource &s) {
	const bool picture = isFullScreen(s) && !s.data.empty();
	if (picture)
		fullScreenPicture(s);
	const uint32 key = picture ? s.pictureSerial : (s.data.size() > 3 ? s.data[3] : 0);
	if (!_backgroundKnown || _backgroundIsFill == picture || _backgroundKey != key) {
		// Painted whole: what was owed is overwritten, or stays past a picture that decodes
		// short.
		const bool whole = !picture || s.pictureBytes == framebufferBytes();
		if (whole)
			_owed.clear();
		else
			restoreOwedBackground();
		paintBackground(s, _workFrame.data());
		markWorkFrameAll();
		_overBackground.clear();
		_backgroundKnown = whole;
		_backgroundIsFill = !picture;
		_backgroundKey = key;
		return;
	}
	// The same background: what was drawn over it is owed (as a whole, when nothing else is),
	// put back from a copy of the picture (the sprite holding it may be dropped meanwhile),
	// taken once the picture is met again.
	if (picture && _backgroundPixelsKey != key) {
		_backgroundPixels = s.picture;
		_backgroundPixelsKey = key;
	}
	if (_owed.empty()) {
		std::swap(_owed, _overBackground);
		_lastPass.state = _lastPass.state == kPassDrawn ? kPassOwed : kPassUnknown;
		return;
	}
	_lastPass.state = kPassUnknown;
	const RowSpans &o = _overBackground;
	for (int32 y = o.top; y < o.bottom; y++)
		if (o.rowMarked(y))
			_owed.markRow(y, o.left[y], o.right[y]);
	_overBackground.clear();
}

void NibraEngine::backgroundTransitionFrames(uint16 frame, uint16 previous) {
	if (_hasBackgroundBuffer) {
		if (frame == previous || frame == 0 || _backgroundBuffer.empty())
			return;
		const SpriteResource *s = spriteGetPtr((int16)frame);
		if (!s)
			return;
		paintBackground(*s, _backgroundBuffer.data());
		renderInvalidateFullFrame();
		return;
	}
	const SpriteResource *s = spriteGetPtr((int16)frame);
	if (!s || _workFrame.empty())
		return;
	paintWorkBackground(*s);
	renderAddFullFrameDirtyRect();
}

void NibraEngine::backgroundRestoreDirtyRects() {
	if (_backgroundBuffer.empty() || _workFrame.empty())
		return;
	restoreOwedBackground();
	for (uint i = 0; i < _dirtyCount; i++) {
		const NibraRect &r = _dirtyRects[i];
		const int16 w = (int16)(r.right - r.left), h = (int16)(r.bottom - r.top);
		if (w <= 0 || h <= 0)
			continue;
		for (int row = r.top; row < r.bottom; row++) {
			const uint32 at = (uint32)row * _screenWidth + r.left;
			memcpy(_workFrame.data() + at, _backgroundBuffer.data() + at, w);
		}
		markWorkFrame(r.left, r.top, r.right, r.bottom);
	}
}

} // End of namespace Nibra
