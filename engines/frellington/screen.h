#ifndef FRELLINGTON_SCREEN_H
#define FRELLINGTON_SCREEN_H

// The 8-bit palette pictures of the game, the blit they all share and the screen with its update
// nesting: every drawing operation on the screen shows at once unless an update is already open
// around it.

#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/surface.h"

namespace Frellington {

class GFTFont;

// Copies src onto dst with its top-left corner at (x, y), clipped to dst. With transparent,
// source pixels of colour 0 leave dst unchanged. A null source draws nothing.
void drawSurfaceIntern(Graphics::Surface *dst, const Graphics::Surface *src, int x, int y, bool transparent);

// An off-screen picture of 8-bit palette pixels that owns its pixels.
class QJSurface : public Graphics::Surface {
public:
	QJSurface(int width, int height);
	// A deep copy: size, pitch and pixels.
	explicit QJSurface(const Graphics::Surface &source);
	QJSurface(const QJSurface &source);
	QJSurface &operator=(const QJSurface &) = delete;
	~QJSurface();

	void drawSurface(const Graphics::Surface *source, int x, int y);
	void drawSurfaceTransparent(const Graphics::Surface *source, int x, int y);
	// Fills the whole surface with source resampled to this surface's size (nearest neighbour).
	void scaleSurface(const Graphics::Surface *source);
	// Rectangles have exclusive right and bottom edges.
	void frameRect(int x1, int y1, int x2, int y2, byte colour);
	void fillRect(int x1, int y1, int x2, int y2, byte colour);
	void fillSquare(int x, int y, int size, byte colour);
	void clear(byte colour);
};

// The same drawing operations on any 8-bit surface, for the screen and the callers' surfaces.
void scaleSurfaceOnto(Graphics::Surface *dst, const Graphics::Surface *source);
void frameRectOn(Graphics::Surface *dst, int x1, int y1, int x2, int y2, byte colour);
void fillRectOn(Graphics::Surface *dst, int x1, int y1, int x2, int y2, byte colour);

// Drawing onto the host screen. The screen's drawing goes to a picture of it kept here (taken
// from the host screen when it is first drawn on, or when the host screen's size changed); the
// outermost endUpdate hands the host what the update drew over and shows the result.
class Screen {
public:
	Screen();
	~Screen();

	void beginUpdate();
	void endUpdate();
	int32 updateCounter() const { return _updateCounter; }
	// The picture of the screen while an update is open, else null. What is written through it
	// directly is handed over whole.
	Graphics::Surface *vgaSurface() {
		if (_vgaSurface)
			markDrawn(Common::Rect(_vgaSurface->w, _vgaSurface->h));
		return _vgaSurface;
	}

	void drawSurface(const Graphics::Surface *surface, int x, int y);
	void drawSurfaceTransparent(const Graphics::Surface *surface, int x, int y);
	void frameRect(int x1, int y1, int x2, int y2, byte colour);
	void fillSquare(int x, int y, int size, byte colour);
	void fillRect(int x1, int y1, int x2, int y2, byte colour);
	void clear(byte colour);
	void drawText(const GFTFont *font, const Common::String &text, int x, int y, byte colour);
	void drawWrappedText(const GFTFont *font, const Common::String &text, int x, int y, int width, byte colour);

	// Keeps a copy of the screen (for saved-game thumbnails and the ending).
	void saveScreenshot();
	const Graphics::Surface *screenshot() const { return _screenshot.get(); }

private:
	// Adds r (clipped to the screen) to what the open update drew over.
	void markDrawn(const Common::Rect &r);
	// Copies what the open update drew over onto the host screen.
	void handOverDrawn();

	Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> _screenshot;
	// The picture of the host screen the drawing goes to, and the part of it drawn over since the
	// host was last handed it.
	Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> _picture;
	Common::Rect _drawn;
	Graphics::Surface *_vgaSurface;
	int32 _updateCounter;
};

} // End of namespace Frellington

#endif
