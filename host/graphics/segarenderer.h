#ifndef GRAPHICS_SEGARENDERER_H
#define GRAPHICS_SEGARENDERER_H

#include "common/array.h"
#include "common/types.h"
#include "graphics/pixelformat.h"

namespace Graphics {

// The console's video processor: 64 KB of video memory holding 8 x 8 tiles of 4 bits a pixel,
// the maps of planes A, B and the window, the linked sprite table and the horizontal scroll
// table; a small vertical scroll memory; 64 colours in four lines of 16; and a line renderer
// that calls a line-interrupt handler between lines.
//
// Words in video memory are big-endian. A plane cell word and a sprite's attribute word share
// one layout: bit 15 priority, bits 13-14 palette line, bit 12 vertical flip, bit 11 horizontal
// flip, bits 0-10 tile number. Colour 0 of every palette line is transparent; the backdrop is
// colour 0 of line 0.
//
// Layers, front to back: high-priority sprites, high-priority plane A (or window), high-priority
// plane B, low-priority sprites, low-priority plane A (or window), low-priority plane B,
// backdrop. Among sprites, the one earlier in the table's link order is in front.
class SegaRenderer {
public:
	class HINTClient {
	public:
		virtual ~HINTClient() {}
		virtual void hINTCallback(SegaRenderer *renderer) = 0;
	};

	enum {
		kVRAMSize = 0x10000,
		kVSRAMWords = 40,
		kColorCount = 64,
		kMaxSprites = 64
	};

	// format: none for one byte a pixel, holding the colour number 0 to 63.
	explicit SegaRenderer(const PixelFormat *format);

	// The console picture's size; the output is this size unless aspect correction is set.
	void setResolution(int width, int height);
	// The output is the picture's height times verticalScale high and displayAspect times as
	// wide as it is high (nearest pixel scaling).
	void setAspectRatioCorrection(float displayAspect, float verticalScale);
	void getRealResolution(int &width, int &height) const;

	// The window's rectangle in pixels of the picture (a width or height of 0: no window).
	// Inside it the window plane, which does not scroll, takes plane A's place.
	void setupWindowPlane(int x, int y, int width, int height);
	// Planes A and B, width and height in pixels (multiples of 8).
	void setupPlaneAB(int width, int height);
	// plane 0 = A, 1 = B, 2 = window.
	void setPlaneTableLocation(int plane, uint16 address);
	void setSpriteTableLocation(uint16 address);
	void setHScrollTableLocation(uint16 address);
	// 0: one horizontal offset per plane, the table's first two words (A, then B);
	// 2: one pair a line, 4 bytes a line from the table's start. Other values act as 0.
	void setHScrollMode(int mode);
	// 0: one vertical offset per plane (scroll memory words 0 and 1).
	void setVScrollMode(int mode);

	// Video memory writes; addresses wrap at 64 KB.
	void loadToVRAM(const void *source, uint32 byteCount, uint16 address);
	void memsetVRAM(uint16 address, uint8 value, uint32 byteCount);
	void writeUint16VRAM(uint16 address, uint16 word);
	uint16 readUint16VRAM(uint16 address) const;
	// Vertical scroll memory, by byte offset (0 plane A, 2 plane B).
	void writeUint16VSRAM(uint16 offset, uint16 word);

	void enableDisplay(bool enable);

	// RGB byte triples for colours first to first + count - 1.
	void setRenderColorTable(const uint8 *colours, int first, int count);

	void hINT_setHandler(HINTClient *client);
	void hINT_setCounter(uint8 count);
	void hINT_enable(bool enable);

	// Draws the frame into dest (real width x real height pixels of the output format). A
	// rectangle other than -1 limits the output written to it; every line is still drawn so
	// that the line interrupts run as in a whole frame.
	void render(void *dest, int x, int y, int width, int height);
	// Draws the whole frame into dest as render() does, where dest holds the last frame this
	// renderer drew into it whole (by render() or renderUpdate()) and nothing else wrote since:
	// the rows of a line whose colour numbers and colours are as they were are left alone. top
	// and bottom are the first row written and one past the last (equal when none was). Any
	// other dest is written whole.
	void renderUpdate(void *dest, int &top, int &bottom);

private:
	// Writes byteCount bytes from address a block's part at a time; put(dest, done, n) fills one part
	// and returns false when the part held those bytes already, which leaves the part (and the lines
	// that read it) unchanged.
	template<typename Put>
	void writeBlocks(uint16 address, uint32 byteCount, Put put);
	enum {
		// Video memory is followed in blocks of 256 bytes.
		kBlockShift = 8,
		kBlockCount = kVRAMSize >> kBlockShift,
		kBlockWords = kBlockCount / 64,
		kKeyWords = 15,
		// Planes of up to this many cells keep their decoded rows.
		kMaxCachedCells = 4096
	};
	// A drawn line: what it was drawn from and what dest shows of it. A line is drawn again
	// only when a setting it was drawn with changed or a block of video memory it read was
	// written with other bytes since.
	struct LineRecord {
		bool drawn;
		int32 key[kKeyWords];
		// The video memory's count of changing writes when the line was drawn or last found
		// unchanged.
		uint64 seq;
		uint64 blocks[kBlockWords];
		// The colour table's count of changes and the pixel values when the line was output.
		uint64 colourSeq;
		uint32 values[kColorCount];
	};

	// A decoded row of a plane: the map it was decoded from and the blocks of video memory it
	// read, as a line's.
	struct RowRecord {
		bool decoded;
		uint16 table;
		uint64 seq;
		uint64 blocks[kBlockWords];
	};

	uint8 tilePixel(uint16 tile, int px, int py) const;
	// Whether no block of video memory in blocks was written with other bytes after the count seq.
	bool blocksUnchanged(const uint64 *blocks, uint64 seq) const;
	// Row py of the plane (0 A, 1 B), its whole width decoded, and the blocks it was read from.
	const uint8 *planeRow(int plane, int py, const uint64 *&blocks);
	void decodePlaneRow(int plane, int py, uint8 *out, uint64 *blocks) const;
	// Each adds the blocks of video memory it reads to blocks.
	void planeLine(int plane, int line, uint8 *out, uint64 *blocks);
	void windowLine(int line, uint8 *out, uint64 *blocks) const;
	// Whether any sprite pixel lies on the line.
	bool spriteLine(int line, uint8 *out, uint64 *blocks) const;
	void drawLine(int line, uint8 *indices, uint64 *blocks);
	void emitLine(const uint8 *indices, int line, uint8 *dest, int x0, int x1, int y0, int y1, int &top,
	              int &bottom);
	void updateRealResolution();
	void updatePixelValues();
	// The settings line is drawn with (key) and whether line's record still holds what it shows.
	void lineKey(int line, int32 *key) const;
	bool lineUnchanged(const LineRecord &record, const int32 *key) const;
	// Bytes [address, address + count) of video memory (wrapping) were written with other bytes.
	void noteWrite(uint32 address, uint32 count);
	// The frame into the output rectangle [x0, x1) x [y0, y1); onlyChanged leaves out the lines
	// whose pixels dest shows already.
	void renderFrame(void *dest, int x0, int y0, int x1, int y1, bool onlyChanged, int &top, int &bottom);
	void forgetLines();

	PixelFormat _format;
	int _bytesPerPixel;
	Common::Array<uint8> _vram;
	uint16 _vsram[kVSRAMWords];
	uint8 _colours[kColorCount * 3];
	// The colours as pixel values of the output format, worked out again after they change.
	uint32 _pixelValues[kColorCount];
	// The same for any index byte, by its colour number (its low six bits).
	uint32 _pixelMap[256];
	bool _pixelValuesStale;

	int _width, _height;
	int _realWidth, _realHeight;
	float _aspect, _verticalScale;
	bool _aspectCorrection;

	int _planeWidth, _planeHeight; // cells
	uint16 _planeTable[3];
	int _windowX, _windowY, _windowW, _windowH;
	uint16 _spriteTable;
	uint16 _hscrollTable;
	int _hscrollMode;
	int _vscrollMode;
	bool _displayEnabled;

	HINTClient *_hintClient;
	uint8 _hintReload;
	bool _hintEnabled;

	Common::Array<uint8> _lineA, _lineB, _lineS;
	Common::Array<uint8> _indices;

	// Counts of the writes that changed video memory and the colour table, and the count at the
	// last change of each block of video memory.
	uint64 _vramSeq;
	uint64 _blockSeq[kBlockCount];
	uint64 _colourSeq;
	// The blocks changed since the frame's lines began to be drawn (or since the first frame),
	// those changed from the last frame's beginning to this one's, and the counts of changing
	// writes at both beginnings.
	uint64 _writtenBlocks[kBlockWords], _priorBlocks[kBlockWords];
	uint64 _linesSeq, _priorLinesSeq;
	// A record and the colour numbers of each line as last drawn.
	Common::Array<LineRecord> _records;
	Common::Array<uint8> _lineIndices;
	// Each plane's rows as last decoded (empty for a plane too large to keep), and a row for a
	// plane that is not kept.
	Common::Array<uint8> _planePixels[2];
	Common::Array<RowRecord> _rowRecords[2];
	Common::Array<uint8> _rowScratch;
	uint64 _scratchBlocks[kBlockWords];
	// Whether anything a line shows from changed since the last frame began.
	bool _changed;
	template<class T>
	void setting(T &field, T value) {
		if (field != value) {
			field = value;
			_changed = true;
		}
	}
	// The output that holds every line as its record says (null: none).
	const void *_shownDest;
};

} // End of namespace Graphics

#endif
