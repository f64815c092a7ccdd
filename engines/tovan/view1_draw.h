#ifndef TOVAN_VIEW1_DRAW_H
#define TOVAN_VIEW1_DRAW_H

// Pixel routines of the game view: sprite blits with transparency, mirroring, depth masking,
// shading and scaling; textured frames and bevels; the planar-disk boxes; palette fades.
//
// They work on 8-bit palette surfaces and take everything they need about the scene in a
// BlitContext, so the view fills one context from the engine and every routine stays free of
// engine state. Pixel value 0 is transparent in every picture.

#include "common/rect.h"
#include "common/types.h"
#include "graphics/managed_surface.h"

namespace Tovan {

// A picture as the routines read it: width x height bytes, row by row.
struct PixelView {
	uint16 width = 0;
	uint16 height = 0;
	const byte *pixels = nullptr;

	PixelView() {}
	PixelView(uint16 w, uint16 h, const byte *p) : width(w), height(h), pixels(p) {}
	bool empty() const { return width == 0 || height == 0 || pixels == nullptr; }
};

// What the routines need to know of the scene.
struct BlitContext {
	// The scene's depth map: a sprite pixel shows where the map value is below its threshold.
	// Points outside the map (or with no map) count as covered and hide the pixel.
	const Graphics::ManagedSurface *depthMap = nullptr;
	// Shade levels, 32 per colour (see shadedColour); null or empty keeps colours unchanged.
	const byte *shadeTable = nullptr;
	uint32 shadeTableSize = 0;
	// Planar-disk colour table of 64 colours x 200 lines; used only when it holds 12800 entries.
	const byte *planarColours = nullptr;
	uint32 planarColoursSize = 0;
	// First screen row of the verb bar, and whether the bar stays on screen.
	int barTop = 0x7FFF;
	bool barPersistent = false;
};

// Stores colour c at (x, y) through the planar-disk remap; points off the surface are skipped.
void storePixel(const BlitContext &ctx, Graphics::ManagedSurface &surface, int x, int y, byte c);

// The base blit. mirror flips columns; depthTest draws only in front of the depth map;
// clipToGame skips rows from the verb bar's top down.
void blitSprite(const BlitContext &ctx, Graphics::ManagedSurface &surface, int x, int y, const PixelView &sprite,
                bool mirror, bool depthTest, byte threshold, bool clipToGame);

// Draws only the pixels that fall inside clip (no mirror, depth or shading).
void blitSpriteClipped(const BlitContext &ctx, Graphics::ManagedSurface &surface, int x, int y,
                       const Common::Rect &clip, const PixelView &sprite);

// Fits the sprite into rect shrunk by inset, keeping its aspect, centred, nearest-neighbour.
void blitSpriteFitted(const BlitContext &ctx, Graphics::ManagedSurface &surface, const Common::Rect &rect,
                      const PixelView &sprite, int inset);

// The colour a shaded sprite pixel c gets with shade s over the colour below. With full shading
// the table has 32 levels for each of 256 colours and colour 1 shades what lies below; without it
// only colours 192..255 are shaded (the table then starts at colour 192).
byte shadedColour(const BlitContext &ctx, byte c, int shade, byte below, bool fullShading);

// Depth-masked, shaded blit at the sprite's own size.
void blitSpriteShaded(const BlitContext &ctx, Graphics::ManagedSurface &surface, int shade, byte threshold, int x,
                      int y, const PixelView &sprite, bool fullShading);

// Depth-masked, shaded blit scaled by a percentage (nearest neighbour with accumulators in
// steps of 100: at 100 the first row and column are doubled). A scale of 0 or below (the value
// is taken as a signed 16-bit number) draws nothing, since no source pixel would ever be passed.
void blitSpriteScaledPercent(const BlitContext &ctx, Graphics::ManagedSurface &surface, int shade, byte threshold,
                             int16 scale, int x, int y, const PixelView &sprite, bool fullShading);

// Darkens every point of the rectangle that lies inside limitW x limitH (the game area)
// through the 256-entry darkening table; nothing without a full table.
void darkenRect(Graphics::ManagedSurface &surface, int x, int y, int width, int height, int limitW, int limitH,
                const byte *table, uint32 tableSize);

// Tiles the texture over the rectangle from its top-left corner, clipped to the rectangle.
void tileTexture(const BlitContext &ctx, Graphics::ManagedSurface &surface, const Common::Rect &rect,
                 const PixelView &texture);

// A line with Bresenham's algorithm (all octants, both end points); pixels off the surface are
// skipped and no colour remap applies.
void plotLine(Graphics::ManagedSurface &surface, int x0, int y0, int x1, int y1, byte colour);

// The planar-disk variant's box: dithered fill of c1/c2 and edges in five interface colours.
void drawPlanarBox(Graphics::ManagedSurface &surface, int x, int y, int w, int h, byte fill1, byte fill2,
                   const byte edge[5]);

// The interface pictures that frames are built of, and what darkening needs.
struct FrameSprites {
	PixelView edge;  // textured edge, tiled
	PixelView dark;  // dark bevel: only its first row or column shows
	PixelView light; // light bevel
	const byte *darkening = nullptr; // 256 entries mapping a colour to a darker one
	uint32 darkeningSize = 0;
	int gameWidth = 0, gameHeight = 0; // darkening stays inside the game area
};

// Bevel sprite ids: nothing, the dark bevel, the light bevel.
enum BevelId {
	kBevelNone = 4112,
	kBevelDark = 4113,
	kBevelLight = 4114
};

// A frame style: outer edge, inner top and left edges, inner bottom and right edges.
struct BorderStyle {
	uint32 outer, innerTopLeft, innerBottomRight;
};

extern const BorderStyle kBorderRaised;
extern const BorderStyle kBorderPressed;

// The sprite of a bevel id; none for kBevelNone. Other ids are a programming error.
const PixelView *bevelSprite(const FrameSprites &frame, uint32 id);

// One-pixel bevel lines: the bevel sprite tiled along the line, clipped to it, so only its first
// row (horizontal) or column (vertical) shows. A length of 0 or below draws nothing.
void drawBevelH(const BlitContext &ctx, Graphics::ManagedSurface &surface, const FrameSprites &frame, int x, int y,
                int length, uint32 id);
void drawBevelV(const BlitContext &ctx, Graphics::ManagedSurface &surface, const FrameSprites &frame, int x, int y,
                int length, uint32 id);

// The textured edge over the rectangle from (x + 1, y + 1) to (x + w, y + h).
void drawEdgeTexture(const BlitContext &ctx, Graphics::ManagedSurface &surface, const FrameSprites &frame, int x,
                     int y, int w, int h);

// Text and portrait boxes: darkened inside, 6-pixel textured edge, raised outer and sunken
// inner bevel.
void drawBoxFrame(const BlitContext &ctx, Graphics::ManagedSurface &surface, const FrameSprites &frame, int x, int y,
                  int w, int h);

// Panels and buttons: optional darkening and edge, then the style's bevels.
void drawNinePatchFrame(const BlitContext &ctx, Graphics::ManagedSurface &surface, const FrameSprites &frame, int x,
                        int y, int w, int h, const BorderStyle &style, bool darken, bool withEdge);

// How a missing glyph advances when text is drawn.
enum MissingGlyphAdvance {
	kAdvanceWidestInString, // the widest glyph among the string's own characters, at least 1
	kAdvanceWidestInFont    // the widest of the font's glyphs, at least 1
};

// Draws one line of text glyph by glyph with the plain blit; returns the x after the last
// character. Characters without a glyph are reported through missing (when given) and skipped
// by the substitute advance. Text never wraps; pixels beyond the surface are clipped. index,
// when given, is the table's first count glyphs by code with widest the widest of them (a
// font's, kept between lines): the line is drawn without the font gone through again.
struct GlyphData;
class GlyphIndex;
int drawTextLine(const BlitContext &ctx, Graphics::ManagedSurface &surface, int x, int y, const char *s, uint32 len,
                 const GlyphData *table, uint16 count, MissingGlyphAdvance advance,
                 void (*missing)(byte c, void *refCon) = nullptr, void *refCon = nullptr,
                 const GlyphIndex *index = nullptr, int widest = 1);

// The palette fade: every 6-bit component c of src (768 bytes) becomes
// max(c x (100 - darkening) / 100 - level, 0), expanded to 8 bits as (c x 259 + 33) >> 6.
// darkening is limited to 0..100.
void buildFadedPalette(const byte *src6, int darkening, int level, byte *out8);

// Expands one 6-bit component to 8 bits.
inline byte expand6(int c) { return (byte)((c * 259 + 33) >> 6); }

} // End of namespace Tovan

#endif
