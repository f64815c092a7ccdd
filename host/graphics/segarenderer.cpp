#include "graphics/segarenderer.h"

#include "common/endian.h"
#include "graphics/conversion.h"
#include "graphics/surface.h"

#include <string.h>

namespace Graphics {

namespace {

enum {
	kCellPriority = 0x8000,
	kCellVFlip = 0x1000,
	kCellHFlip = 0x0800,
	kCellTileMask = 0x07FF,
	// A pixel of a layer's line: its colour number (0 transparent) and this bit for priority.
	kLinePriority = 0x80
};

int wrap(int value, int size) {
	int r = value % size;
	return r < 0 ? r + size : r;
}

// Eight line pixels in a word, a byte each: the bytes' top bits (the priority bit), their low
// seven bits and their colour numbers.
const uint64 kTopBits = 0x8080808080808080ull, kLowBits = 0x7F7F7F7F7F7F7F7Full,
             kColourBytes = 0x3F3F3F3F3F3F3F3Full;

// Each byte of front over the byte of back where it is opaque and either high or over a low
// one; byte by byte as the one-pixel rule in drawLine.
inline uint64 over(uint64 front, uint64 back) {
	// The top bit of each byte: set where the byte is not 0 (no carry leaves a byte).
	const uint64 opaque = (((front & kLowBits) + kLowBits) | front) & kTopBits;
	const uint64 take = opaque & (front | ~back) & kTopBits;
	const uint64 mask = (take >> 7) * 0xFF;
	return (front & mask) | (back & ~mask);
}

// Sixteen line pixels as one vector value (the compiler's portable vector type).
typedef uint8 Pixels16 __attribute__((vector_size(16)));

// over() for sixteen pixels: each byte of front where it is not 0 and either high or over a
// low one, else the byte of back. (A processor without vector registers passes such values in
// memory, which GCC notes as an ABI matter; this function is never called from another file.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
inline Pixels16 over16(Pixels16 front, Pixels16 back) {
	const Pixels16 none = {};
	const Pixels16 top = none + (uint8)kLinePriority;
	const Pixels16 take = (Pixels16)(front != none) & (Pixels16)(((front | ~back) & top) != none);
	return (front & take) | (back & ~take);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The number of the lowest bit set in bits (not 0).
inline int lowestBit(uint64 bits) {
#if defined(__GNUC__)
	return __builtin_ctzll(bits);
#else
	int b = 0;
	while (!((bits >> b) & 1))
		b++;
	return b;
#endif
}

// The eight pixels of a tile's row (four bytes, the left pixel in the top half of the first),
// each base | its colour where that is not 0 and 0 where it is, into out; flipped, right to
// left. All eight at once in a word, without branches.
inline void decodeTileRow(const uint8 *row, uint8 base, bool flip, uint8 *out) {
	// Nibble 7 of word is the left pixel; nibble k of reversed is pixel k.
	const uint32 word = READ_BE_UINT32(row);
	uint32 reversed = SWAP_BYTES_32(word);
	reversed = ((reversed >> 4) & 0x0F0F0F0Fu) | ((reversed & 0x0F0F0F0Fu) << 4);
	// The nibble that goes to byte k of the value, which is out[k] in the machine's byte order.
#if defined(TAVRINO_BIG_ENDIAN)
	uint64 v = flip ? reversed : word;
#else
	uint64 v = flip ? word : reversed;
#endif
	v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
	v = (v | (v << 8)) & 0x00FF00FF00FF00FFull;
	v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0Full;
	const uint64 opaque = (v + 0x7F7F7F7F7F7F7F7Full) & 0x8080808080808080ull;
	const uint64 pixels = (v | (base * 0x0101010101010101ull)) & ((opaque >> 7) * 0xFF);
	memcpy(out, &pixels, 8);
}

// Adds the block of video memory holding address to a line's set of blocks.
inline void markBlock(uint64 *blocks, uint32 address) {
	const uint32 b = (address & 0xFFFF) >> 8;
	blocks[b >> 6] |= (uint64)1 << (b & 63);
}

} // End of anonymous namespace

SegaRenderer::SegaRenderer(const PixelFormat *format)
	: _format(format ? *format : PixelFormat::createFormatCLUT8()), _bytesPerPixel(format ? format->bytesPerPixel : 1),
	  _pixelValuesStale(true), _width(256), _height(224), _realWidth(256), _realHeight(224), _aspect(1.0f),
	  _verticalScale(1.0f), _aspectCorrection(false), _planeWidth(64), _planeHeight(32), _windowX(0), _windowY(0),
	  _windowW(0), _windowH(0), _spriteTable(0), _hscrollTable(0), _hscrollMode(0), _vscrollMode(0),
	  _displayEnabled(true), _hintClient(nullptr), _hintReload(0), _hintEnabled(false), _vramSeq(0), _colourSeq(0),
	  _linesSeq(0), _priorLinesSeq(0), _changed(true), _shownDest(nullptr) {
	_vram.resize(kVRAMSize, 0);
	memset(_blockSeq, 0, sizeof(_blockSeq));
	memset(_writtenBlocks, 0, sizeof(_writtenBlocks));
	memset(_priorBlocks, 0, sizeof(_priorBlocks));
	memset(_vsram, 0, sizeof(_vsram));
	memset(_colours, 0, sizeof(_colours));
	_planeTable[0] = _planeTable[1] = _planeTable[2] = 0;
	setResolution(256, 224);
	setupPlaneAB(_planeWidth * 8, _planeHeight * 8);
}

void SegaRenderer::setResolution(int width, int height) {
	_width = width > 0 ? width : 1;
	_height = height > 0 ? height : 1;
	_lineA.resize(_width);
	_lineB.resize(_width);
	_lineS.resize(_width);
	_indices.resize(_width);
	_records.resize(_height);
	_lineIndices.resize((size_t)_width * _height);
	forgetLines();
	updateRealResolution();
}

void SegaRenderer::forgetLines() {
	for (uint i = 0; i < _records.size(); i++) {
		memset(&_records[i], 0, sizeof(LineRecord));
		// No count of colour changes is this one: the line's pixel values are compared anew.
		_records[i].colourSeq = ~(uint64)0;
	}
	_shownDest = nullptr;
}

void SegaRenderer::setAspectRatioCorrection(float displayAspect, float verticalScale) {
	_aspectCorrection = displayAspect > 0.0f && verticalScale > 0.0f;
	_aspect = displayAspect;
	_verticalScale = verticalScale;
	updateRealResolution();
}

void SegaRenderer::updateRealResolution() {
	_shownDest = nullptr;
	if (!_aspectCorrection) {
		_realWidth = _width;
		_realHeight = _height;
		return;
	}
	_realHeight = (int)(_height * _verticalScale + 0.5f);
	_realWidth = (int)(_realHeight * _aspect + 0.5f);
	if (_realHeight < 1)
		_realHeight = 1;
	if (_realWidth < 1)
		_realWidth = 1;
}

void SegaRenderer::getRealResolution(int &width, int &height) const {
	width = _realWidth;
	height = _realHeight;
}

void SegaRenderer::setupWindowPlane(int x, int y, int width, int height) {
	setting(_windowX, x);
	setting(_windowY, y);
	setting(_windowW, width > 0 ? width : 0);
	setting(_windowH, height > 0 ? height : 0);
}

void SegaRenderer::setupPlaneAB(int width, int height) {
	const int cellsH = width >= 8 ? width / 8 : 1, cellsV = height >= 8 ? height / 8 : 1;
	if (cellsH == _planeWidth && cellsV == _planeHeight && !_rowScratch.empty())
		return;
	_planeWidth = cellsH;
	_planeHeight = cellsV;
	_changed = true;
	// The decoded rows start anew; a plane of more cells than the console has decodes a row
	// each time it is asked for.
	const bool keep = (int64)_planeWidth * _planeHeight <= kMaxCachedCells;
	_rowScratch.resize((size_t)_planeWidth * 8);
	for (int p = 0; p < 2; p++) {
		_planePixels[p].clear();
		_rowRecords[p].clear();
		if (!keep)
			continue;
		_planePixels[p].resize((size_t)_planeWidth * 8 * _planeHeight * 8);
		_rowRecords[p].resize(_planeHeight * 8);
		for (uint i = 0; i < _rowRecords[p].size(); i++)
			memset(&_rowRecords[p][i], 0, sizeof(RowRecord));
	}
}

void SegaRenderer::setPlaneTableLocation(int plane, uint16 address) {
	if (plane >= 0 && plane < 3)
		setting(_planeTable[plane], address);
}

void SegaRenderer::setSpriteTableLocation(uint16 address) {
	setting(_spriteTable, address);
}

void SegaRenderer::setHScrollTableLocation(uint16 address) {
	setting(_hscrollTable, address);
}

void SegaRenderer::setHScrollMode(int mode) {
	setting(_hscrollMode, mode);
}

void SegaRenderer::setVScrollMode(int mode) {
	setting(_vscrollMode, mode);
}

template<typename Put>
void SegaRenderer::writeBlocks(uint16 address, uint32 byteCount, Put put) {
	if (byteCount > kVRAMSize)
		byteCount = kVRAMSize;
	bool changed = false;
	for (uint32 done = 0; done < byteCount;) {
		const uint32 at = (address + done) & 0xFFFF;
		uint32 n = 0x100 - (at & 0xFF);
		if (n > byteCount - done)
			n = byteCount - done;
		if (put(&_vram[at], done, n)) {
			if (!changed)
				_vramSeq++;
			changed = true;
			_changed = true;
			_blockSeq[at >> kBlockShift] = _vramSeq;
			markBlock(_writtenBlocks, at);
		}
		done += n;
	}
}

void SegaRenderer::loadToVRAM(const void *source, uint32 byteCount, uint16 address) {
	const uint8 *src = (const uint8 *)source;
	if (!src)
		return;
	writeBlocks(address, byteCount, [src](uint8 *p, uint32 done, uint32 n) {
		if (memcmp(p, src + done, n) == 0)
			return false;
		memcpy(p, src + done, n);
		return true;
	});
}

void SegaRenderer::memsetVRAM(uint16 address, uint8 value, uint32 byteCount) {
	writeBlocks(address, byteCount, [value](uint8 *p, uint32, uint32 n) {
		uint32 same = 0;
		while (same < n && p[same] == value)
			same++;
		if (same == n)
			return false;
		memset(p, value, n);
		return true;
	});
}

void SegaRenderer::writeUint16VRAM(uint16 address, uint16 word) {
	const uint16 next = (uint16)(address + 1);
	if (_vram[address] == (word >> 8) && _vram[next] == (word & 0xFF))
		return;
	_vram[address] = word >> 8;
	_vram[next] = word & 0xFF;
	_vramSeq++;
	_changed = true;
	_blockSeq[address >> kBlockShift] = _vramSeq;
	_blockSeq[next >> kBlockShift] = _vramSeq;
	markBlock(_writtenBlocks, address);
	markBlock(_writtenBlocks, next);
}

uint16 SegaRenderer::readUint16VRAM(uint16 address) const {
	return (_vram[address] << 8) | _vram[(address + 1) & 0xFFFF];
}

void SegaRenderer::writeUint16VSRAM(uint16 offset, uint16 word) {
	if (offset / 2 < kVSRAMWords)
		setting(_vsram[offset / 2], word);
}

void SegaRenderer::enableDisplay(bool enable) {
	setting(_displayEnabled, enable);
}

void SegaRenderer::setRenderColorTable(const uint8 *colours, int first, int count) {
	if (!colours || first < 0 || count <= 0 || first >= kColorCount)
		return;
	if (count > kColorCount - first)
		count = kColorCount - first;
	if (memcmp(_colours + first * 3, colours, count * 3) == 0)
		return;
	memcpy(_colours + first * 3, colours, count * 3);
	_pixelValuesStale = true;
	_colourSeq++;
	_changed = true;
}

void SegaRenderer::hINT_setHandler(HINTClient *client) {
	_hintClient = client;
}

void SegaRenderer::hINT_setCounter(uint8 count) {
	_hintReload = count;
}

void SegaRenderer::hINT_enable(bool enable) {
	_hintEnabled = enable;
}

uint8 SegaRenderer::tilePixel(uint16 tile, int px, int py) const {
	uint8 b = _vram[(tile * 32 + py * 4 + px / 2) & 0xFFFF];
	return (px & 1) ? (b & 0x0F) : (b >> 4);
}

void SegaRenderer::decodePlaneRow(int plane, int py, uint8 *out, uint64 *blocks) const {
	const uint8 *vram = _vram.data();
	const uint16 rowAddress = (uint16)(_planeTable[plane] + 2 * (py / 8) * _planeWidth);
	// A cell at a time: its word read once and its row of eight pixels decoded together.
	for (int cx = 0; cx < _planeWidth; cx++) {
		const uint16 at = (uint16)(rowAddress + 2 * cx);
		const uint16 cell = (uint16)((vram[at] << 8) | vram[(uint16)(at + 1)]);
		markBlock(blocks, at);
		markBlock(blocks, at + 1);
		markBlock(blocks, (cell & kCellTileMask) * 32);
		const int ty = (cell & kCellVFlip) ? 7 - (py & 7) : (py & 7);
		// The highest tile's last row ends at the last byte of video memory.
		const uint8 *row = vram + (cell & kCellTileMask) * 32 + ty * 4;
		const uint8 base = (uint8)((((cell >> 13) & 3) << 4) | ((cell & kCellPriority) ? kLinePriority : 0));
		decodeTileRow(row, base, (cell & kCellHFlip) != 0, out + cx * 8);
	}
}

inline const uint8 *SegaRenderer::planeRow(int plane, int py, const uint64 *&blocks) {
	if (_rowRecords[plane].empty()) {
		memset(_scratchBlocks, 0, sizeof(_scratchBlocks));
		decodePlaneRow(plane, py, _rowScratch.data(), _scratchBlocks);
		blocks = _scratchBlocks;
		return _rowScratch.data();
	}
	RowRecord &r = _rowRecords[plane][py];
	uint8 *pixels = &_planePixels[plane][(size_t)py * _planeWidth * 8];
	if (!r.decoded || r.table != _planeTable[plane] || !blocksUnchanged(r.blocks, r.seq)) {
		memset(r.blocks, 0, sizeof(r.blocks));
		decodePlaneRow(plane, py, pixels, r.blocks);
		r.decoded = true;
		r.table = _planeTable[plane];
	}
	r.seq = _vramSeq;
	blocks = r.blocks;
	return pixels;
}

inline void SegaRenderer::planeLine(int plane, int line, uint8 *out, uint64 *blocks) {
	const int widthPx = _planeWidth * 8;
	const int heightPx = _planeHeight * 8;
	uint16 hsAddr = _hscrollTable + (_hscrollMode == 2 ? line * 4 : 0) + plane * 2;
	int hs = (int16)readUint16VRAM(hsAddr);
	int vs = (int16)_vsram[plane];
	const int py = wrap(line + vs, heightPx);
	const uint64 *rowBlocks;
	const uint8 *row = planeRow(plane, py, rowBlocks);
	for (int w = 0; w < kBlockWords; w++)
		blocks[w] |= rowBlocks[w];
	// The line shows the row from the scroll offset on, wrapping at the plane's width.
	int px = wrap(-hs, widthPx);
	for (int x = 0; x < _width;) {
		int n = widthPx - px;
		if (n > _width - x)
			n = _width - x;
		memcpy(out + x, row + px, n);
		x += n;
		px = 0;
	}
}

void SegaRenderer::windowLine(int line, uint8 *out, uint64 *blocks) const {
	if (_windowW == 0 || _windowH == 0 || line < _windowY || line >= _windowY + _windowH)
		return;
	const int mapWidth = _width / 8 > 0 ? _width / 8 : 1;
	for (int x = _windowX < 0 ? 0 : _windowX; x < _width && x < _windowX + _windowW; x++) {
		const uint16 at = (uint16)(_planeTable[2] + 2 * ((line / 8) * mapWidth + x / 8));
		uint16 cell = readUint16VRAM(at);
		markBlock(blocks, at);
		markBlock(blocks, at + 1);
		markBlock(blocks, (cell & kCellTileMask) * 32);
		int tx = (cell & kCellHFlip) ? 7 - (x & 7) : (x & 7);
		int ty = (cell & kCellVFlip) ? 7 - (line & 7) : (line & 7);
		uint8 p = tilePixel(cell & kCellTileMask, tx, ty);
		out[x] = p ? (uint8)((((cell >> 13) & 3) << 4) | p | ((cell & kCellPriority) ? kLinePriority : 0)) : 0;
	}
}

bool SegaRenderer::spriteLine(int line, uint8 *out, uint64 *blocks) const {
	memset(out, 0, _width);
	bool any = false;
	// Walk the links from entry 0; at most the table's 64 entries, so a link loop ends.
	int entry = 0;
	for (int n = 0; n < kMaxSprites; n++) {
		uint16 base = _spriteTable + entry * 8;
		markBlock(blocks, base);
		markBlock(blocks, base + 7);
		int sy = (readUint16VRAM(base) & 0x3FF) - 128;
		uint16 size = readUint16VRAM(base + 2);
		uint16 attr = readUint16VRAM(base + 4);
		int sx = (readUint16VRAM(base + 6) & 0x1FF) - 128;
		int cellsV = ((size >> 8) & 3) + 1;
		int cellsH = ((size >> 10) & 3) + 1;
		if (line >= sy && line < sy + cellsV * 8) {
			int ry = line - sy;
			if (attr & kCellVFlip)
				ry = cellsV * 8 - 1 - ry;
			const uint8 top = (uint8)((((attr >> 13) & 3) << 4) | ((attr & kCellPriority) ? kLinePriority : 0));
			for (int rx = 0; rx < cellsH * 8; rx++) {
				int x = sx + rx;
				if (x < 0 || x >= _width || out[x])
					continue;
				int fx = (attr & kCellHFlip) ? cellsH * 8 - 1 - rx : rx;
				// Cells run down the columns first.
				uint16 tile = (attr + (fx / 8) * cellsV + ry / 8) & kCellTileMask;
				markBlock(blocks, tile * 32);
				uint8 p = tilePixel(tile, fx & 7, ry & 7);
				if (p) {
					out[x] = top | p;
					any = true;
				}
			}
		}
		int link = size & 0xFF;
		if (link == 0 || link >= kMaxSprites)
			break;
		entry = link;
	}
	return any;
}

void SegaRenderer::drawLine(int line, uint8 *indices, uint64 *blocks) {
	if (!_displayEnabled) {
		memset(indices, 0, _width);
		return;
	}
	uint8 *lineA = _lineA.data(), *lineB = _lineB.data(), *lineS = _lineS.data();
	planeLine(1, line, lineB, blocks);
	planeLine(0, line, lineA, blocks);
	windowLine(line, lineA, blocks);
	const bool sprites = spriteLine(line, lineS, blocks);
	// From the back: plane B, then plane A over it unless it is low and B high, then the sprite
	// over both unless it is low and what it covers high. This is the order high sprite, high A,
	// high B, low sprite, low A, low B of the first opaque pixel. A line pixel is 0 where it is
	// transparent; its priority is a bit above the colour number.
	// Sixteen pixels at a time in a vector, eight in a 64-bit word, then one by one; a line no
	// sprite reaches leaves out the sprite layer.
	int x = 0;
	const Pixels16 none = {};
	const Pixels16 colourBytes = none + (uint8)(kColorCount - 1);
	for (; x + 16 <= _width; x += 16) {
		Pixels16 a, b;
		memcpy(&a, lineA + x, 16);
		memcpy(&b, lineB + x, 16);
		Pixels16 c = over16(a, b);
		if (sprites) {
			Pixels16 sp;
			memcpy(&sp, lineS + x, 16);
			c = over16(sp, c);
		}
		c &= colourBytes;
		memcpy(indices + x, &c, 16);
	}
	for (; x + 8 <= _width; x += 8) {
		uint64 a, b;
		memcpy(&a, lineA + x, 8);
		memcpy(&b, lineB + x, 8);
		uint64 c = over(a, b);
		if (sprites) {
			uint64 sp;
			memcpy(&sp, lineS + x, 8);
			c = over(sp, c);
		}
		c &= kColourBytes;
		memcpy(indices + x, &c, 8);
	}
	for (; x < _width; x++) {
		const uint8 a = lineA[x], sp = sprites ? lineS[x] : 0;
		uint8 c = lineB[x];
		if (a && ((a & kLinePriority) || !(c & kLinePriority)))
			c = a;
		if (sp && ((sp & kLinePriority) || !(c & kLinePriority)))
			c = sp;
		indices[x] = c & (kColorCount - 1);
	}
}

inline void SegaRenderer::updatePixelValues() {
	if (_bytesPerPixel != 1 && _pixelValuesStale) {
		for (int c = 0; c < kColorCount; c++)
			_pixelValues[c] = _format.RGBToColor(_colours[3 * c], _colours[3 * c + 1], _colours[3 * c + 2]);
		for (int i = 0; i < 256; i++)
			_pixelMap[i] = _pixelValues[i & (kColorCount - 1)];
		_pixelValuesStale = false;
	}
}

void SegaRenderer::emitLine(const uint8 *indices, int line, uint8 *dest, int x0, int x1, int y0, int y1, int &top,
                            int &bottom) {
	// The output rows whose source is this line.
	int rowFirst = (int)(((int64)line * _realHeight + _height - 1) / _height);
	int rowEnd = (int)(((int64)(line + 1) * _realHeight + _height - 1) / _height);
	updatePixelValues();
	if (x0 >= x1)
		return;
	for (int oy = rowFirst; oy < rowEnd; oy++) {
		if (oy < y0 || oy >= y1)
			continue;
		if (oy < top)
			top = oy;
		if (oy + 1 > bottom)
			bottom = oy + 1;
		uint8 *row = dest + (size_t)oy * _realWidth * _bytesPerPixel;
		if (_bytesPerPixel == 4 && _realWidth == _width) {
			clutRowTo32(row + 4 * x0, indices + x0, x1 - x0, _pixelMap, true);
			continue;
		}
		for (int ox = x0; ox < x1; ox++) {
			uint8 c = indices[_realWidth == _width ? ox : (int64)ox * _width / _realWidth];
			if (_bytesPerPixel == 1)
				row[ox] = c;
			else
				writePixelValue(row + ox * _bytesPerPixel, _bytesPerPixel, _pixelValues[c & (kColorCount - 1)]);
		}
	}
}

inline void SegaRenderer::lineKey(int line, int32 *key) const {
	// Each word stored on its own: the key is compared as a whole right after.
	const uint8 *vram = _vram.data();
	const uint16 hsAddr = (uint16)(_hscrollTable + (_hscrollMode == 2 ? line * 4 : 0));
	const uint16 hsNext = (uint16)(hsAddr + 2);
	key[0] = _displayEnabled;
	key[1] = _planeWidth;
	key[2] = _planeHeight;
	key[3] = _planeTable[0];
	key[4] = _planeTable[1];
	key[5] = _planeTable[2];
	key[6] = _windowX;
	key[7] = _windowY;
	key[8] = _windowW;
	key[9] = _windowH;
	key[10] = _spriteTable;
	key[11] = (vram[hsAddr] << 8) | vram[(uint16)(hsAddr + 1)];
	key[12] = (vram[hsNext] << 8) | vram[(uint16)(hsNext + 1)];
	key[13] = _vsram[0];
	key[14] = _vsram[1];
}

inline bool SegaRenderer::blocksUnchanged(const uint64 *blocks, uint64 seq) const {
	if (seq == _vramSeq)
		return true;
	// A block written after seq, when that is not before the last frame's lines began, is one
	// of those written since then.
	if (seq >= _priorLinesSeq) {
		uint64 any = 0;
		for (int w = 0; w < kBlockWords; w++)
			any |= blocks[w] & (_priorBlocks[w] | _writtenBlocks[w]);
		if (!any)
			return true;
	}
	for (int w = 0; w < kBlockWords; w++) {
		for (uint64 bits = blocks[w]; bits; bits &= bits - 1) {
			if (_blockSeq[w * 64 + lowestBit(bits)] > seq)
				return false;
		}
	}
	return true;
}

inline bool SegaRenderer::lineUnchanged(const LineRecord &record, const int32 *key) const {
	if (!record.drawn)
		return false;
	for (int i = 0; i < kKeyWords; i++)
		if (record.key[i] != key[i])
			return false;
	return blocksUnchanged(record.blocks, record.seq);
}

void SegaRenderer::renderFrame(void *dest, int x0, int y0, int x1, int y1, bool onlyChanged, int &top, int &bottom) {
	top = _realHeight;
	bottom = 0;
	onlyChanged = onlyChanged && dest == _shownDest;
	// Unless a line interrupt may change what the lines below it show, nothing changed since
	// the last frame began leaves every line as dest shows it.
	const bool interrupts = _hintEnabled && _hintClient;
	if (onlyChanged && !_changed && !interrupts) {
		top = bottom = 0;
		return;
	}
	_changed = false;
	// The blocks written since the last frame's lines began, and from now on those written
	// since these begin.
	memcpy(_priorBlocks, _writtenBlocks, sizeof(_priorBlocks));
	memset(_writtenBlocks, 0, sizeof(_writtenBlocks));
	_priorLinesSeq = _linesSeq;
	_linesSeq = _vramSeq;
	int counter = _hintReload;
	int32 key[kKeyWords];
	for (int line = 0; line < _height; line++) {
		LineRecord &r = _records[line];
		uint8 *indices = &_lineIndices[(size_t)line * _width];
		lineKey(line, key);
		bool changed = false;
		if (!lineUnchanged(r, key)) {
			memset(r.blocks, 0, sizeof(r.blocks));
			drawLine(line, _indices.data(), r.blocks);
			changed = !r.drawn || memcmp(indices, _indices.data(), _width) != 0;
			if (changed)
				memcpy(indices, _indices.data(), _width);
			memcpy(r.key, key, sizeof(r.key));
			r.drawn = true;
		}
		r.seq = _vramSeq;
		// The same colour numbers show other pixels when the colours they stand for changed.
		updatePixelValues();
		if (_bytesPerPixel != 1 && r.colourSeq != _colourSeq) {
			if (memcmp(r.values, _pixelValues, sizeof(r.values)) != 0) {
				memcpy(r.values, _pixelValues, sizeof(r.values));
				changed = true;
			}
			r.colourSeq = _colourSeq;
		}
		if (changed || !onlyChanged)
			emitLine(indices, line, (uint8 *)dest, x0, x1, y0, y1, top, bottom);
		// The line counter runs down once a line and interrupts when it passes 0, after
		// every reload + 1 lines; a reload value set by the handler counts from then on.
		if (counter == 0) {
			if (_hintEnabled && _hintClient)
				_hintClient->hINTCallback(this);
			counter = _hintReload;
		} else {
			counter--;
		}
	}
	if (top >= bottom)
		top = bottom = 0;
	// Only a whole frame leaves every output row as the records say.
	const bool whole = x0 == 0 && y0 == 0 && x1 == _realWidth && y1 == _realHeight;
	_shownDest = whole ? dest : nullptr;
}

void SegaRenderer::render(void *dest, int x, int y, int width, int height) {
	if (!dest)
		return;
	int x0 = 0, y0 = 0, x1 = _realWidth, y1 = _realHeight;
	if (x >= 0 && y >= 0 && width >= 0 && height >= 0) {
		x0 = x < _realWidth ? x : _realWidth;
		y0 = y < _realHeight ? y : _realHeight;
		x1 = x + width < _realWidth ? x + width : _realWidth;
		y1 = y + height < _realHeight ? y + height : _realHeight;
	}
	int top, bottom;
	renderFrame(dest, x0, y0, x1, y1, false, top, bottom);
}

void SegaRenderer::renderUpdate(void *dest, int &top, int &bottom) {
	top = bottom = 0;
	if (!dest)
		return;
	renderFrame(dest, 0, 0, _realWidth, _realHeight, true, top, bottom);
}

} // End of namespace Graphics
