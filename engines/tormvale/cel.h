#ifndef TORMVALE_CEL_H
#define TORMVALE_CEL_H

// The pixel pipeline of a cel: a reader that unpacks its runs into a stream of pixels, a filter
// that shrinks the stream, and a drawer that writes a stream onto a surface with clipping,
// mirroring and colour 0 as transparent.

#include "common/array.h"
#include "graphics/surface.h"

#include "tormvale/animation.h"

namespace Tormvale {

class AnimationCelReader {
public:
	explicit AnimationCelReader(const AnimationCel &cel);
	// The next pixel, 0 for a transparent one; 0 too once the packed bytes are used up. Inside a
	// run the pixel comes at once; the packet headers between the runs are read out of line.
	byte readPixel() {
		if (_state == 3 && _literalLeft > 0) {
			_literalLeft--;
			return nextByte();
		}
		if ((_state == 2 || _state == 5) && _transparentLeft > 0) {
			_transparentLeft--;
			return 0;
		}
		return readPixelAfterRun();
	}
	// The next n pixels as readPixel gives them, a run at a time, into out; past them when out
	// is null.
	void readPixels(byte *out, int32 n);
	// The next row of getWidth() pixels; the next rows passed over.
	void readRow(byte *out) { readPixels(out, _width); }
	void skipRows(int32 rows) { readPixels(nullptr, rows * _width); }
	int16 getWidth() const { return _width; }
	int16 getHeight() const { return _height; }
	// Whether the cel's packed bytes make all of its width x height pixels: a cel whose data
	// runs out before (rows or literal bytes missing) claims a size it does not hold.
	static bool dataFillsCel(const AnimationCel &cel);

private:
	byte nextByte() { return _pos < _end ? *_pos++ : 0; }
	byte readPixelAfterRun();

	int16 _width, _height;
	const byte *_pos, *_end;
	int _state;
	int32 _packetsLeft, _transparentLeft, _literalLeft;
	// Set once pixels were asked for that the packed bytes do not hold.
	bool _ranOut;
};

// Shrinks a cel row by row: a scaled row takes the source row the rows' error term reaches
// and, of it, the columns the columns' error term reaches (the same for every row).
class AnimationCelScalingFilter {
public:
	// scale: per cent, 1 to 99.
	AnimationCelScalingFilter(AnimationCelReader &source, int16 scale);
	// The next pixel; 0 once the scaled rows are used up.
	byte readPixel();
	// The next scaled row of getWidth() pixels (0s once the rows are used up); the next rows
	// passed over.
	void readRow(byte *out);
	void skipRows(int32 rows);
	int16 getWidth() const { return (int16)_scaledWidth; }
	int16 getHeight() const { return (int16)_scaledHeight; }

private:
	// The next scaled row into out; false when none is left.
	bool nextRow(byte *out);

	AnimationCelReader &_source;
	int16 _sourceWidth, _sourceHeight;
	uint16 _scaledWidth, _scaledHeight;
	uint16 _stepY, _remainderY;
	int32 _rowsLeft, _errorY;
	bool _firstRow;
	// The source column of each scaled column.
	Common::Array<uint16> _columns;
	// The source row being sampled, and the scaled row readPixel hands out.
	Common::Array<byte> _sourceRow, _row;
	int32 _rowPos;
};

// The rows of a picture already unpacked (and shrunk), handed out as a reader or a filter hands
// out those it makes: 0s past its last row.
class UnpackedCelSource {
public:
	UnpackedCelSource(const byte *pixels, int16 width, int16 height)
		: _pixels(pixels), _width(width), _height(height), _row(0) {}
	void readRow(byte *out) {
		if (_row < _height)
			memcpy(out, _pixels + (uint32)_row * (uint32)_width, (size_t)_width);
		else
			memset(out, 0, (size_t)_width);
		_row++;
	}
	void skipRows(int32 rows) { _row += MAX<int32>(rows, 0); }
	int16 getWidth() const { return _width; }
	int16 getHeight() const { return _height; }

private:
	const byte *_pixels;
	int16 _width, _height;
	int32 _row;
};

// Draws a source with (x, y) its bottom-left pixel, inside the inclusive clip rectangle; a
// mirrored source is written right to left, one column to the right of where it would be
// unmirrored, and clipped on those columns.
template<class T>
class AnimationCelDrawer {
public:
	void draw(T &source, Graphics::Surface &target, int16 x, int16 y, int16 clipX1, int16 clipY1, int16 clipX2,
	          int16 clipY2, bool mirror) {
		const int32 w = source.getWidth();
		int32 h = source.getHeight();
		if (w <= 0 || h <= 0)
			return;
		// The clip rectangle never reaches beyond the surface.
		int32 clipLeft = MAX<int32>(clipX1, 0), clipTop = MAX<int32>(clipY1, 0);
		int32 clipRight = MIN<int32>(clipX2, target.w - 1), clipBottom = MIN<int32>(clipY2, target.h - 1);
		// A mirrored run lands one column to the right: clip the columns it is written to.
		const int32 shift = mirror ? 1 : 0;
		int32 top = y - h + 1;
		int32 left = x + shift;
		int32 r = left + w - 1 > clipRight ? clipRight - left + 1 : w;
		if (top + h - 1 > clipBottom)
			h = clipBottom - top + 1;
		int32 skipRows = 0;
		if (top < clipTop) {
			if (top + h <= clipTop)
				return;
			h -= clipTop - top;
			skipRows = clipTop - top;
			top = clipTop;
		}
		int32 t = 0;
		if (left < clipLeft) {
			if (left + r <= clipLeft)
				return;
			t = clipLeft - left;
			left = clipLeft;
		}
		if (left > clipRight || top > clipBottom || h <= 0 || r <= t)
			return;
		source.skipRows(skipRows);
		const int32 d = r - t;
		_row.resize(w);
		byte *rowPixels = _row.data();
		// Mirrored, column c of the source goes to (x + w) - c: the columns from w - r on are
		// written right to left.
		const byte *from = rowPixels + (mirror ? w - r : t);
		for (int32 row = 0; row < h; row++) {
			source.readRow(rowPixels);
			byte *dst = (byte *)target.getBasePtr(left, top + row);
			// Every pixel is written, with what it held where the source is transparent: a loop
			// without branches, in vector steps where the compiler can.
			if (!mirror) {
				for (int32 i = 0; i < d; i++) {
					const byte p = from[i];
					dst[i] = p ? p : dst[i];
				}
			} else {
				for (int32 i = 0; i < d; i++) {
					const byte p = from[i];
					dst[d - 1 - i] = p ? p : dst[d - 1 - i];
				}
			}
		}
	}

private:
	Common::Array<byte> _row;
};

} // End of namespace Tormvale

#endif
