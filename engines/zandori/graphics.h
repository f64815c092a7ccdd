#ifndef ZANDORI_GRAPHICS_H
#define ZANDORI_GRAPHICS_H

// Frame composition and screen effects: background copy and presentation, stickers, the room's
// palette animation, the darkened band, coloured text, the water reflection and the perspective
// scaling of the protagonist's frames.

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "zandori/decoders.h"
#include "zandori/records.h"

namespace Graphics {
class Font;
class ManagedSurface;
}

namespace Zandori {

struct ScalingResult {
	int32 scaledWidth = 51;
	int32 scaledHeight = 102;
	int32 widthReduction = 0;
	int32 heightReduction = 0;
};

class GraphicsManager {
public:
	static const int kFrameW = 51, kFrameH = 102;

	GraphicsManager();

	void copyBackgroundToBuffer();
	void presentFrame();
	void clearScreen();
	void placeStickersFirstPass();
	void placeStickersSecondPass();
	void placeSticker(const Sticker &sticker, const ByteBuffer &pixels);

	void updatePaletteAnimations();
	void animateFadePalette(PaletteAnim &anim);
	void animateRotatePalette(PaletteAnim &anim);

	Common::Point showOverlay(int height, Graphics::ManagedSurface &surface);
	// Blocking fades, a step each due frame: the host palette to black, the room palette to a target.
	void fadeToBlack(int step);
	void fadePaletteToTarget(const byte *targetPalette, int step);
	void drawColoredText(Graphics::ManagedSurface &surface, const Common::String &text, int x, int y, int maxWidth,
	                     byte &colour, const Graphics::Font &font);
	void drawColoredTexts(Graphics::ManagedSurface &surface, const Common::Array<Common::String> &lines, int x, int y,
	                      int maxWidth, int lineGap, const Graphics::Font &font);
	void reflectionEffect(const byte *pixels, int x, int y, int width, int height);

	void calculateScalingMasks();
	static ScalingResult calculateScaling(int row, const ScalingParams &params);
	// The 51x102 frame shortened by heightReduction rows and resampled to width x height.
	ByteBuffer scale(int heightReduction, int width, int height, const byte *frame) const;

	// Mask r marks the rows dropped when a frame is shortened by r rows.
	Common::Array<Common::Array<int32> > _heightMasks;
};

} // End of namespace Zandori

#endif
