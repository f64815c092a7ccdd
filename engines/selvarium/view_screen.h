#ifndef SELVARIUM_VIEW_SCREEN_H
#define SELVARIUM_VIEW_SCREEN_H

#include "common/types.h"
#include "graphics/dirtyrects.h"
#include "graphics/screen.h"

namespace Selvarium {

// The engine's screen. Besides the dirty list that update() presents and empties, it keeps every
// area drawn on it since a view (the picture or its projection) was laid over it, so that a frame
// showing the same view again copies only those areas back and presents only what changed.
class ViewScreen : public Graphics::Screen {
public:
	ViewScreen(int16 width, int16 height, const Graphics::PixelFormat &format);

	// Shows view at (0, 0), clipped to the screen. serial names the view's pixels: a view whose
	// pixels change gets a new serial. When serial is that of the view laid last, only the areas
	// drawn since are copied; otherwise the whole view is. Serial 0 is never taken as the same.
	void layView(const Graphics::ManagedSurface &view, uint32 serial);
	// The areas drawn since the last view was laid.
	const Graphics::DirtyRectList &drawnSinceView() const {
		reportPendingDirty();
		return _drawn;
	}

	void addDirtyRect(const Common::Rect &r) override;
	void clearDirtyRects() override;
	void setPixels(void *newPixels) override;
	void create(int16 width, int16 height) override;
	void create(int16 width, int16 height, const Graphics::PixelFormat &pixelFormat) override;
	void create(Graphics::ManagedSurface &owner, const Common::Rect &bounds) override;
	void free() override;

protected:
	void reportPendingDirty() const override;

private:
	// Pixels not drawn through the screen's own operations: no view is known to be shown.
	void forgetView() {
		_laidSerial = 0;
		_drawn.clear();
	}

	mutable Graphics::DirtyRectList _drawn;
	uint32 _laidSerial = 0;
};

} // End of namespace Selvarium

#endif
