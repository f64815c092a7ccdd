#ifndef GRAPHICS_SCREEN_H
#define GRAPHICS_SCREEN_H

#include "graphics/dirtyrects.h"
#include "graphics/managed_surface.h"

namespace Graphics {

// A managed surface presented on the host display. Drawing on it marks areas dirty; update()
// copies those areas to g_system's screen and presents the frame. Its palette is the host
// system's palette: setPalette/getPalette/clearPalette go through g_system's palette manager, so
// setting the palette here or through the manager is the same thing.
class Screen : public ManagedSurface {
public:
	// The size and pixel format of g_system's current graphics mode (empty without g_system).
	Screen();
	Screen(int16 width, int16 height);
	Screen(int16 width, int16 height, const PixelFormat &pixelFormat);
	~Screen() override {}

	void clearDirtyRects() override {
		_dirtyRects.clear();
		_reportedDirty = Common::Rect();
		_pendingDirty = Common::Rect();
	}
	// Clipped to the screen, then merged into the dirty list.
	void addDirtyRect(const Common::Rect &r) override;
	void makeAllDirty() { addDirtyRect(getBounds()); }
	bool isDirty() const { return !_pendingDirty.isEmpty() || !_dirtyRects.empty(); }
	const DirtyRectList &getDirtyRects() const {
		reportPendingDirty();
		return _dirtyRects;
	}

	// Copies every dirty area to g_system (copyRectToScreen), clears the list and calls
	// g_system->updateScreen() (even with nothing dirty, so the cursor still moves).
	virtual void update();
	// Copies the given area to g_system at once, without updateScreen.
	virtual void updateScreen(const Common::Rect &r);

	// 768 bytes (256 RGB triples) or num triples from entry start.
	void setPalette(const byte *colors, uint start = 0, uint num = 256);
	void getPalette(byte *colors, uint start = 0, uint num = 256) const;
	// Sets all 256 entries to black.
	void clearPalette();

protected:
	void reportPendingDirty() const override;

private:
	mutable DirtyRectList _dirtyRects;
};

} // End of namespace Graphics

#endif
