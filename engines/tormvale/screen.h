#ifndef TORMVALE_SCREEN_H
#define TORMVALE_SCREEN_H

// The frame buffer every part of the game draws into: 640 x 480 palette pixels, copied to the
// display once a frame. Rectangles of the game are inclusive on all four edges; the screen turns
// them into the host's exclusive ones in one place.
//
// The screen keeps, for each row, the columns written since the display was last given the
// frame, and gives it only those. It also keeps the columns drawn over since the background was
// last copied: copying the same part of the same background again puts back only those.
//
// A text drawn again as it was the last time (the same font, characters, place, colours, spacing
// and clip) over the same pixels leaves the same pixels: the screen keeps what lay under the last
// texts and what their drawing left there, and copies that back instead of drawing each glyph.
// So with a cel drawn again from the same kept pixels at the same place, mirrored or not, and clip.

#include "common/rect.h"
#include "common/str.h"
#include "graphics/surface.h"

#include "tormvale/cel.h"

class OSystem;

namespace Tormvale {

// The most pixels a cel keeps unpacked between drawings; a larger one is unpacked as it is drawn.
extern const uint32 kMaxKeptCelPixels;

class AnimationResource;
struct AnimationCel;
struct AnimationCommand;
class FontResource;
struct FontChar;

class Screen {
public:
	enum { kWidth = 640, kHeight = 480 };

	explicit Screen(OSystem *system);
	~Screen();

	// The pixels to write on as the caller likes: all of them count as changed.
	Graphics::Surface *getScreen();
	// The pixels to read.
	const Graphics::Surface &frame() const { return _screenSurface; }
	// Gives the display the rows changed since the last update and shows the frame.
	void update();
	// Something else drew on the display (a video): the next update gives it the whole frame.
	void forgetShownFrame();
	void setPartialPalette(const byte *palette, int first, int count);
	void setFullPalette(const byte *palette) { setPartialPalette(palette, 0, 256); }
	void clear();

	// These ignore the clip rectangle.
	void hLine(int16 x1, int16 y, int16 x2, byte color);
	void vLine(int16 x, int16 y1, int16 y2, byte color);
	void drawLine(int16 x1, int16 y1, int16 x2, int16 y2, byte color);
	void fillRect(int16 x1, int16 y1, int16 x2, int16 y2, byte color);
	void frameRect(int16 x1, int16 y1, int16 x2, int16 y2, byte color);
	// Rows of width bytes from the source to the frame buffer; the parts outside either surface
	// are left out.
	void copyRectFrom(const Graphics::Surface &source, int16 sourceX, int16 sourceY, int16 destX, int16 destY,
	                  int16 width, int16 height);
	// copyRectFrom for the background picture: the same part of the same picture as the last
	// time puts back only what was drawn over it since. The picture's pixels must stay as they
	// were until forgetBackground.
	void copyBackground(const Graphics::Surface &source, int16 sourceX, int16 sourceY, int16 destX, int16 destY,
	                    int16 width, int16 height);
	// The background picture is about to go or change: the next copyBackground copies it whole.
	void forgetBackground() { _background.source = nullptr; }

	// The count of drawings so far, and whether any since the count was count wrote on a row
	// from y1 to y2 (inclusive).
	uint32 writeCount() const { return _writes; }
	// The work done so far: the pixels drawn, counted by the areas drawings wrote on, and the
	// colours compared to build blending tables. Scripts' runners bound their bursts by it.
	uint64 workDone() const { return _workDone; }
	bool rowsWrittenSince(int16 y1, int16 y2, uint32 count) const;

	void setClipRect(int32 x1, int32 y1, int32 x2, int32 y2);
	int32 getClipX1() const { return _clipX1; }
	int32 getClipY1() const { return _clipY1; }
	int32 getClipX2() const { return _clipX2; }
	int32 getClipY2() const { return _clipY2; }

	void setFontColorTable(byte index, byte color) { _fontColorTable[index] = color; }
	byte getFontColorTable(byte index) const { return _fontColorTable[index]; }
	void setFontInterletter(int16 spacing) { _fontInterletter = spacing; }
	int16 getFontInterletter() const { return _fontInterletter; }

	int16 getTextWidth(const FontResource *font, const Common::String &text) const;
	// ink: the glyph's ink columns as FontResource::getFontCharInk gives them, when known.
	void drawChar(const FontChar &glyph, const byte *glyphData, int16 x, int16 y, const byte *ink = nullptr);
	void drawText(const FontResource *font, const Common::String &text, int16 x, int16 y);

	void drawAnimationCelSprite(const AnimationCel &cel, int16 x, int16 y, uint16 flags);
	void drawAnimationElement(const AnimationResource *animation, int16 elementIndex, int16 x, int16 y, uint16 flags);
	void drawAnimationCommand(const AnimationResource *animation, const AnimationCommand &command, int16 x, int16 y,
	                          uint16 flags);

	void initPaletteTransTable(int percentage);
	void buildPaletteTransTable(const byte *palette, byte blendColor);
	void drawTransparentRect(int16 x1, int16 y1, int16 x2, int16 y2);
	byte getPaletteTransTable(byte index) const { return _paletteTransTable[index]; }
	byte getBlendPart(byte index) const { return _blendPart[index]; }
	byte getKeepPart(byte index) const { return _keepPart[index]; }

private:
	// An inclusive rectangle of the game as the host's exclusive one.
	static Common::Rect hostRect(int16 x1, int16 y1, int16 x2, int16 y2) {
		return Common::Rect(x1, y1, x2 + 1, y2 + 1);
	}
	// The pixels [x1, x2) x [y1, y2) were written (the parts outside the screen are left out).
	void touch(int32 x1, int32 y1, int32 x2, int32 y2);
	// budget: the commands the drawing may still carry out (AnimationResource::getDrawBudget).
	// A drawing that asks for more is cut there and warned about once.
	void warnIfBudgetSpent(const AnimationResource *animation);
	bool _drawBudgetSpent = false;
	// The glyphs of the text and the box [x1, x2) x [y1, y2) they draw in (empty: none).
	void textBox(const FontResource *font, const Common::String &text, int16 x, int16 y, Common::Rect &box) const;
	void drawGlyph(const FontChar &glyph, const byte *glyphData, int16 x, int16 y, const byte *ink);
	void drawAnimationElementAt(const AnimationResource *animation, int16 elementIndex, int16 x, int16 y,
	                            uint16 flags, int depth, uint32 &budget);
	void drawAnimationCommandAt(const AnimationResource *animation, const AnimationCommand &command, int16 x,
	                            int16 y, uint16 flags, int depth, uint32 &budget);

	OSystem *_system;
	Graphics::Surface _screenSurface;
	int32 _clipX1, _clipY1, _clipX2, _clipY2;
	byte _fontColorTable[256];
	int16 _fontInterletter;
	byte _blendPart[256], _keepPart[256];
	int _transPercent;
	byte _paletteTransTable[256];
	// Per row, the columns [first, end) changed since the last update and those drawn over since
	// the last copyBackground; first >= end for none.
	int16 _changedFirst[kHeight], _changedEnd[kHeight];
	int16 _coveredFirst[kHeight], _coveredEnd[kHeight];
	// The count of drawings, and the count at the last one that wrote on each row.
	uint32 _writes;
	uint32 _rowWrites[kHeight];
	uint64 _workDone;
	// The rows [top, bottom) outside which no row has changed or drawn-over columns.
	int16 _changedTop, _changedBottom, _coveredTop, _coveredBottom;
	// What the last copyBackground copied; no source when nothing is known.
	struct BackgroundCopy {
		const Graphics::Surface *source;
		const void *pixels;
		int16 sourceX, sourceY, destX, destY, width, height;
	} _background;
	// A drawing as it was last made: the clip it was drawn in, its box, and the box's pixels
	// before and after.
	struct DrawnBox {
		bool used = false;
		int32 clipX1, clipY1, clipX2, clipY2;
		Common::Rect box;
		Common::Array<byte> before, after;
	};
	// A text's: what drew it.
	struct DrawnText : DrawnBox {
		uint32 fontSerial;
		Common::String text;
		int16 x, y, interletter;
		byte colours[256];
	};
	enum { kDrawnTexts = 16 };
	DrawnText _drawnTexts[kDrawnTexts];
	int _nextDrawnText;
	// A cel's, drawn from its kept pixels: what drew it.
	struct DrawnCel : DrawnBox {
		uint32 serial;
		int16 x, y;
		bool mirror;
	};
	enum { kDrawnCels = 16 };
	DrawnCel _drawnCels[kDrawnCels];
	int _nextDrawnCel;
	// A drawing about to be made at box, in the clip now, that one of slots remembered (by
	// matches) is drawn again: when the box still holds what lay under it then, what it left is
	// put back and null is answered. Otherwise the slot to remember it in (that one, or the
	// oldest), with the clip and box set and the box's pixels before saved; the caller sets what
	// drew it, draws, and saves the pixels after.
	template<class Drawn, int N, class Match>
	Drawn *drawAgain(Drawn (&slots)[N], int &next, const Common::Rect &box, Match matches);
	// The box's pixels into (or from) pixels, a row after the other.
	void saveBox(const Common::Rect &box, Common::Array<byte> &pixels) const;
	bool boxHolds(const Common::Rect &box, const Common::Array<byte> &pixels) const;
	void restoreBox(const Common::Rect &box, const Common::Array<byte> &pixels);
	// Draws the cels, its row buffer kept from one to the next.
	AnimationCelDrawer<UnpackedCelSource> _celDrawer;
};

} // End of namespace Tormvale

#endif
