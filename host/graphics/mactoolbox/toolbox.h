#ifndef GRAPHICS_MACTOOLBOX_TOOLBOX_H
#define GRAPHICS_MACTOOLBOX_TOOLBOX_H

// An emulation of the classic Macintosh Toolbox for games written against it: QuickDraw ports,
// pens, shapes, pictures and text; resources and fonts; menus, events, time, cursors, file
// dialogs and sound. Calls keep the Toolbox's names and meanings. Coordinates are pixels, y
// downwards; rectangles are (top, left, bottom, right) and points (x, y).

#include "common/types.h"
#include "common/array.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/macresman.h"
#include "graphics/fonts/macfont.h"
#include "graphics/mactoolbox/cursor.h"

namespace Graphics {

class ManagedSurface;
class Font;

namespace MacToolbox {

// --- QuickDraw records ---

// Pixel values of the drawing: the 8-bit Macintosh colour table's white and black. Exclusive-or
// drawing flips every bit of a pixel, so black and white trade places.
enum {
	kQDWhite = 0,
	kQDBlack = 255
};

// An 8 x 8 one-bit pattern, top row first, the leftmost pixel in the high bit; set bits draw
// black. Patterns line up with the port's local coordinates.
struct Pattern {
	byte pat[8] = {};
};

// Transfer modes of the pen and of the fill and frame operations.
enum PatternMode {
	patCopy = 8,
	patOr = 9,
	patXor = 10,
	patBic = 11,
	notPatCopy = 12,
	notPatOr = 13,
	notPatXor = 14,
	notPatBic = 15
};

// Transfer modes of CopyBits and text.
enum SourceMode {
	srcCopy = 0,
	srcOr = 1,
	srcXor = 2,
	srcBic = 3,
	notSrcCopy = 4,
	notSrcOr = 5,
	notSrcXor = 6,
	notSrcBic = 7
};

// Text faces (bits of TextFace).
enum {
	kFaceBold = 1,
	kFaceItalic = 2,
	kFaceUnderline = 4,
	kFaceOutline = 8,
	kFaceShadow = 16
};

// A bitmap: a surface and the local coordinates of its pixels. bounds.left/top are the local
// coordinates of the surface's pixel (0, 0); bounds has the surface's size.
struct BitMap {
	ManagedSurface *surface = nullptr;
	Common::Rect bounds;

	BitMap() {}
	// The whole surface with its pixel (0, 0) at local (0, 0).
	BitMap(ManagedSurface *s);
};

struct RGBColor {
	uint16 red = 0, green = 0, blue = 0;
};

// A drawing port. The Toolbox keeps a pointer to the current port; the caller owns the record.
struct GrafPort {
	BitMap portBits;
	Common::Rect portRect;   // local coordinates
	Common::Rect clipRect;   // local coordinates
	Common::Point pnLoc;
	Common::Point pnSize = Common::Point(1, 1);
	int16 pnMode = patCopy;
	Pattern pnPat;
	int16 txFont = 0;
	int16 txFace = 0;
	int16 txMode = srcOr;
	int16 txSize = 0;        // 0: the family's 12 points
};

// A polygon: the points of its MoveTo and LineTo calls, in local coordinates.
struct Polygon {
	Common::Rect polyBBox;
	Common::Array<Common::Point> points;
};

// A picture: its frame and its QuickDraw opcodes (the bytes of a 'PICT' resource, recorded ones
// alike). mode below 32 draws the picture's bit images in their own transfer modes; 32 and
// above (the blend and transparent modes) leave out their white pixels, so that what lies under
// the picture shows through.
struct Picture {
	Common::Rect picFrame;
	int16 mode = srcCopy;
	Common::Array<byte> data;
};

// Handles: a resource's bytes, a picture, a polygon. The Toolbox keeps loaded resources until
// ReleaseResource or DetachResource; a caller's handle stays valid after either.
typedef Common::SharedPtr<Common::Array<byte> > Handle;
typedef Common::SharedPtr<Picture> PicHandle;
typedef Common::SharedPtr<Polygon> PolyHandle;

// --- Menu, event, file-dialog and sound records ---

class Toolbox {
public:
	Toolbox();
	~Toolbox();

	// --- Resources, fonts, ports, pens, patterns, shapes, polygons, pictures, CopyBits, text ---

	// The surface that new ports draw into (the game's screen); not owned.
	void setScreenSurface(ManagedSurface *surface) { _screenSurface = surface; }
	ManagedSurface *getScreenSurface() const { return _screenSurface; }

	// Resources. OpenResFile opens a Macintosh file (MacBinary or any form the host's resource
	// manager reads; ':' separates folders) and makes it the current resource file: its id, or -1.
	// GetResource searches the current file and then the files opened before it, newest first.
	int16 OpenResFile(const Common::Path &path);
	int16 OpenResFile(const Common::Path &path, Common::Archive &archive);
	void UseResFile(int16 fileId);
	int16 CurResFile() const { return _curResFile; }
	Handle GetResource(uint32 type, int16 id);
	// A 'PICT' resource as a picture; empty when missing or shorter than its header.
	PicHandle GetPicture(int16 id);
	// A 32 x 32 'ICON' resource (128 bytes); empty when missing or short.
	Handle GetIcon(int16 id);
	void ReleaseResource(const Handle &h);
	void ReleaseResource(const PicHandle &p);
	void DetachResource(const Handle &h);
	void DetachResource(const PicHandle &p);
	// Draws an icon into a rectangle of the current port (scaled), black on white.
	void PlotIcon(const Common::Rect &r, const Handle &icon);

	// Fonts. _loadFonts installs every 'FOND' of the file (named as its resource); _injectFOND
	// installs one family record under its family number (bytes 2 and 3), its fonts read from the
	// file's 'NFNT' (or 'FONT') resources. Font 0 is the system font.
	void _loadFonts(int16 fileId);
	bool _injectFOND(int16 fileId, const byte *data, uint32 length, const Common::String &familyName);

	// Ports.
	void OpenPort(GrafPort *port);
	void SetPort(GrafPort *port) { _port = port; }
	void GetPort(GrafPort *&port) const { port = _port; }
	GrafPort *GetPort() const { return _port; }
	void SetPortBits(const BitMap &bits);
	void PortSize(int16 width, int16 height);
	void MovePortTo(int16 left, int16 top);
	void ClipRect(const Common::Rect &r);
	void GlobalToLocal(Common::Point &pt) const;

	// Pen and lines.
	void PenNormal();
	void PenSize(int16 width, int16 height);
	void PenMode(int16 mode);
	void PenPat(const Pattern &pat);
	void MoveTo(int16 h, int16 v);
	void LineTo(int16 h, int16 v);

	// Rectangle arithmetic.
	static void SetRect(Common::Rect &r, int16 left, int16 top, int16 right, int16 bottom);
	static void OffsetRect(Common::Rect &r, int16 dh, int16 dv);
	static void InsetRect(Common::Rect &r, int16 dh, int16 dv);
	static bool PtInRect(const Common::Point &pt, const Common::Rect &r);

	// Shapes. Frame draws the pen-sized outline inside the shape with the pen's pattern and
	// mode, Paint fills with them, Fill copies a pattern, Erase paints white, Invert flips every
	// pixel. Empty and inside-out rectangles draw nothing.
	void FrameRect(const Common::Rect &r);
	void PaintRect(const Common::Rect &r);
	void FillRect(const Common::Rect &r, const Pattern &pat);
	void EraseRect(const Common::Rect &r);
	void InvertRect(const Common::Rect &r);
	void FrameRoundRect(const Common::Rect &r, int16 ovalWidth, int16 ovalHeight);
	void PaintRoundRect(const Common::Rect &r, int16 ovalWidth, int16 ovalHeight);
	void FillRoundRect(const Common::Rect &r, int16 ovalWidth, int16 ovalHeight, const Pattern &pat);
	void EraseRoundRect(const Common::Rect &r, int16 ovalWidth, int16 ovalHeight);
	void InvertRoundRect(const Common::Rect &r, int16 ovalWidth, int16 ovalHeight);
	void FrameOval(const Common::Rect &r);
	void PaintOval(const Common::Rect &r);
	void FillOval(const Common::Rect &r, const Pattern &pat);
	void EraseOval(const Common::Rect &r);
	void InvertOval(const Common::Rect &r);
	// Angles in degrees, 0 at the top, clockwise (negative arcs run anticlockwise).
	void FrameArc(const Common::Rect &r, int16 startAngle, int16 arcAngle);

	// Polygons: OpenPoly records the following MoveTo and LineTo calls (nothing is drawn) until
	// ClosePoly.
	PolyHandle OpenPoly();
	void ClosePoly();
	void KillPoly(PolyHandle &poly) { poly.reset(); }
	void FramePoly(const PolyHandle &poly);
	void PaintPoly(const PolyHandle &poly);
	void FillPoly(const PolyHandle &poly, const Pattern &pat);
	void ErasePoly(const PolyHandle &poly);
	void InvertPoly(const PolyHandle &poly);

	// Pixels of the current port, in local coordinates (outside the bitmap: white, nothing set).
	void GetCPixel(int16 h, int16 v, RGBColor &color) const;
	void SetCPixel(int16 h, int16 v, const RGBColor &color);

	// Copies srcRect of one bitmap onto dstRect of another, scaling to fit, in a source mode.
	// Into the current port's bitmap the copy is clipped to the port. The mask region is not
	// supported and must be null.
	void CopyBits(const BitMap &src, const BitMap &dst, const Common::Rect &srcRect,
	              const Common::Rect &dstRect, int16 mode, const void *maskRgn);

	// Pictures: OpenPicture records the drawing that follows (nothing is drawn) until
	// ClosePicture. DrawPicture maps the picture's frame onto the rectangle.
	PicHandle OpenPicture(const Common::Rect &frame);
	void ClosePicture();
	void DrawPicture(const PicHandle &pic, const Common::Rect &dstRect);
	void KillPicture(PicHandle &pic) { pic.reset(); }
	// A picture from the bytes of a 'PICT' resource; empty when shorter than its header.
	static PicHandle pictureFromBytes(const byte *data, uint32 size);

	// Text, drawn at the pen (the baseline) and advancing it. Sizes a family lacks are drawn
	// from its nearest size, scaled.
	void TextFont(int16 font);
	void TextSize(int16 size);
	void TextFace(int16 face);
	void TextMode(int16 mode);
	void DrawString(const Common::String &text);
	int16 StringWidth(const Common::String &text);

	// --- Menus, events and time, cursors, files and dialogs, sound ---

private:
	Toolbox(const Toolbox &) = delete;
	Toolbox &operator=(const Toolbox &) = delete;

	// QuickDraw, resource and font state:
	struct ResFile {
		int16 id = -1;
		Common::ScopedPtr<Common::MacResManager> res;
	};
	struct CachedResource {
		int16 fileId = -1;
		uint32 type = 0;
		int16 id = 0;
		Handle bytes;
		PicHandle picture;
	};
	struct FontEntry {
		int16 size = 0;
		int16 style = 0;
		Common::ScopedPtr<MacFONTFont> font;
	};
	struct FontFamily {
		int16 id = 0;
		Common::String name;
		Common::Array<FontEntry> fonts;
	};
	struct Mask;
	class PictReader;
	struct FrameMap;
	struct TextStyle;

	ResFile *findResFile(int16 fileId);
	int16 addResFile(Common::ScopedPtr<Common::MacResManager> &res, bool opened);
	Common::SeekableReadStream *openResource(uint32 type, int16 id, int16 *fileId);
	void dropCached(const void *data);

	// Drawing: every shape becomes a mask of local pixels, drawn once through a pattern in a
	// transfer mode, clipped to the port.
	Common::Rect portClip() const;
	void drawMask(const Mask &mask, const Pattern &pat, int mode);
	void drawShape(int verb, const Mask &shape, const Pattern *fillPat);
	void lineMask(Mask &mask, Common::Point from, Common::Point to) const;
	void frameMask(Mask &out, int shape, const Common::Rect &r, int ovalW, int ovalH) const;
	void shapeOp(int verb, int shape, const Common::Rect &r, int ovalW, int ovalH, const Pattern *fillPat);
	void polyOp(int verb, const PolyHandle &poly, const Pattern *fillPat);
	void copyBitsImpl(const BitMap &src, const BitMap &dst, const Common::Rect &srcRect,
	                  const Common::Rect &dstRect, int mode, bool skipWhite);

	// Pictures.
	bool recording() const { return (bool)_picture; }
	void recordOp(uint16 op, const byte *args, uint32 size);
	void recordRect(uint16 op, const Common::Rect &r);
	void recordPenState();
	void recordTextState();
	void recordBits(const BitMap &src, const Common::Rect &srcRect, const Common::Rect &dstRect, int mode);
	void playPicture(const Picture &pic, const Common::Rect &dstRect);
	bool playBits(PictReader &r, uint16 op, const FrameMap &map, int16 picMode);

	// Text.
	const Font *currentFont(int &nativeSize);
	void renderText(const Common::String &text, Mask &ink, Mask &paper, int16 &advance);
	int16 textWidth(const Common::String &text, TextStyle &st);

	ManagedSurface *_screenSurface = nullptr;
	GrafPort *_port = nullptr;
	Common::Array<ResFile> _resFiles;
	Common::Array<CachedResource> _cache;
	int16 _curResFile = -1;
	int16 _nextResFile = 1;
	Common::Array<FontFamily> _families;
	PolyHandle _polygon;           // being recorded
	PicHandle _picture;            // being recorded

	// Menu, event, cursor, file and sound state:
};

} // End of namespace MacToolbox
} // End of namespace Graphics

#endif
