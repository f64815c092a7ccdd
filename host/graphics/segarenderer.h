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

private:
	uint8 tilePixel(uint16 tile, int px, int py) const;
	void planeLine(int plane, int line, uint8 *out) const;
	void windowLine(int line, uint8 *out) const;
	// Whether any sprite pixel lies on the line.
	bool spriteLine(int line, uint8 *out) const;
	void drawLine(int line, uint8 *indices);
	void emitLine(const uint8 *indices, int line, uint8 *dest, int x0, int x1, int y0, int y1);
	void updateRealResolution();

	PixelFormat _format;
	int _bytesPerPixel;
	Common::Array<uint8> _vram;
	uint16 _vsram[kVSRAMWords];
	uint8 _colours[kColorCount * 3];
	// The colours as pixel values of the output format, worked out again after they change.
	uint32 _pixelValues[kColorCount];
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
};

} // End of namespace Graphics

#endif
