#ifndef QUORVAINE_GRAPHICS_ART_H
#define QUORVAINE_GRAPHICS_ART_H

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/graphics/bitmap.h"

namespace Graphics {
class Screen;
}

namespace Quorvaine {

class ResourceManager;

// Paths of the shared artwork (archive set 1).
extern const char *const kWaitPalettePath;
extern const char *const kWaitAnimationPath;
extern const char *const kInventoryBitmapPath;
extern const char *const kLogoBitmapPath;
extern const char *const kTipsBitmapPath;

// Number of text-box frames and of ammunition icons in the art set.
const uint32 kTextboxCount = 8;
const uint32 kAmmoIconCount = 4;
// Text box used for the quick-tips panel when the menu texts bring a header of their own.
const uint32 kQuickTipsTextbox = 5;
// Where the wait animation's first frame is drawn.
const int kWaitFrameX = 250;
const int kWaitFrameY = 160;

// 32-bit FNV-1a hash of a buffer (used in the palette summaries of the logs).
uint32 hashFnv1a(const byte *data, uint32 size);

// The artwork the game keeps from start-up to the end: the wait screen, the inventory screen,
// the logo, the text-box frames, the ammunition icons and the quick-tips panel. It also offers
// the shared loaders by path that warn with the file's name.
class Art {
public:
	Art();
	~Art();

	// Wait palette, wait animation, inventory screen and logo, in that order; stops at the
	// first failure.
	bool load(ResourceManager &resources);
	// The eight text boxes and four ammunition icons, then the tips panel: with
	// `alternatePanel` the panel is text box 5 (TIPS.BM is not read), otherwise TIPS.BM.
	bool loadQuickTipsResources(ResourceManager &resources, bool alternatePanel);

	// At least 768 bytes; only the first 768 are used. Warns with the path on failure.
	bool loadPalette(ResourceManager &resources, const Common::String &path, byte *destination) const;
	// The same without the warning (room palettes); when it fails, problem (if given) says why.
	static bool loadPaletteResource(ResourceManager &resources, const Common::String &path, byte *destination,
	                                Common::String *problem = nullptr);
	bool loadBitmap(ResourceManager &resources, const Common::String &path, IndexedBitmap &bitmap) const;
	bool loadAnimation(ResourceManager &resources, const Common::String &path, Common::Array<AbmFrame> &frames) const;

	// Clears the screen, applies the wait palette and draws the first wait frame at
	// (250, 160), then shows it. Nothing happens without a valid first frame.
	void drawWaitFrame(Graphics::Screen &screen) const;
	void blitTransparentAnimationFrame(Graphics::Screen &screen, const Common::Array<AbmFrame> &frames, uint32 index, int x, int y) const;

	const byte *getWaitPalette() const { return _waitPalette; }
	const IndexedBitmap *getTextboxBitmap(uint32 index) const;
	const IndexedBitmap *getQuickTipsTextboxBitmap() const { return getTextboxBitmap(kQuickTipsTextbox); }
	const IndexedBitmap &getInventoryBitmap() const { return _inventoryBitmap; }
	const IndexedBitmap &getLogoBitmap() const { return _logoBitmap; }
	const IndexedBitmap &getTipsBitmap() const { return _tipsBitmap; }
	const Common::Array<IndexedBitmap> &getAmmoIcons() const { return _ammoIcons; }
	const Common::Array<AbmFrame> &getWaitFrames() const { return _waitFrames; }

private:
	byte _waitPalette[kPaletteBytes];
	Common::Array<AbmFrame> _waitFrames;
	Common::Array<IndexedBitmap> _textboxBitmaps;
	Common::Array<IndexedBitmap> _ammoIcons;
	IndexedBitmap _inventoryBitmap;
	IndexedBitmap _logoBitmap;
	IndexedBitmap _tipsBitmap;
};

} // End of namespace Quorvaine

#endif
