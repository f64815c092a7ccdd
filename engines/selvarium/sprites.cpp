// Sprites: named still images shown in sixteen numbered slots in front of the panorama.
#include "common/debug.h"
#include "common/textconsole.h"
#include "graphics/screen.h"

#include "selvarium/selvarium.h"

namespace Selvarium {

// Keeps pictures by name apart from the slots that show them: a slot holds just a name and a
// position, and the picture is looked up again at every draw. A picture may therefore be loaded,
// replaced or missing without touching the slots that name it. Slots are drawn in index order, so
// a higher slot covers a lower one.
void SelvariumEngine::spriteLoad(const Common::String &name, const Common::String &fileName) {
	debug("sprite load %s %s", name.c_str(), fileName.c_str());
	Common::ScopedPtr<Graphics::ManagedSurface> pic(loadSurface(fileName));
	Graphics::ManagedSurface &entry = spritePicture(name);
	// Freed before the result is checked: after a failed load the name has no pixels and shows
	// nothing, rather than the picture it had before.
	entry.free();
	if (pic)
		entry = *pic;
}

void SelvariumEngine::spriteScreen(int32 slot, const Common::String &name, int32 x, int32 y) {
	debug("sprite screen %d %s %d %d", slot, name.c_str(), x, y);
	if (slot < 0 || slot >= (int32)ARRAYSIZE(_sprites)) {
		warning("sprite slot %d out of range", slot);
		return;
	}
	_sprites[slot].name = name;
	_sprites[slot].x = x;
	_sprites[slot].y = y;
}

Graphics::ManagedSurface &SelvariumEngine::spritePicture(const Common::String &name) {
	return _spritePictures[name];
}

const Graphics::ManagedSurface *SelvariumEngine::findSpritePicture(const Common::String &name) const {
	SpritePictures::const_iterator it = _spritePictures.find(name);
	if (it == _spritePictures.end() || !it->second.getPixels() || it->second.w <= 0 || it->second.h <= 0)
		return nullptr;
	return &it->second;
}

bool SelvariumEngine::clipImage(int32 x, int32 y, int w, int h, const Common::Rect &bounds, Common::Rect &src, Common::Point &dst) {
	// In 64 bits: script positions may lie anywhere in the 32-bit range.
	int64 left = MAX<int64>(x, bounds.left), top = MAX<int64>(y, bounds.top);
	int64 right = MIN<int64>((int64)x + w, bounds.right), bottom = MIN<int64>((int64)y + h, bounds.bottom);
	if (left >= right || top >= bottom)
		return false;
	// src counts from the image's corner, dst from the screen's. An image 50 wide at x = -10 gives
	// left 0 and right 40, so its columns 10 to 50 are drawn at screen column 0.
	src = Common::Rect((int16)(left - x), (int16)(top - y), (int16)(right - x), (int16)(bottom - y));
	dst = Common::Point((int16)left, (int16)top);
	return true;
}

void SelvariumEngine::renderSprites() {
	if (version() < 2 || !_screen)
		return;
	for (const Sprite &sprite : _sprites) {
		// An empty name marks a slot that shows nothing.
		if (sprite.name.empty())
			continue;
		const Graphics::ManagedSurface *pic = findSpritePicture(sprite.name);
		if (!pic)
			continue;
		// Positions come from the scripts: an image reaching past the screen is clipped.
		Common::Rect src;
		Common::Point dst;
		if (clipImage(sprite.x, sprite.y, pic->w, pic->h, _screen->getBounds(), src, dst))
			_screen->copyRectToSurface(*pic, dst.x, dst.y, src);
	}
}

} // End of namespace Selvarium
