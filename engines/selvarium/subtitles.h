#ifndef SELVARIUM_SUBTITLES_H
#define SELVARIUM_SUBTITLES_H

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/managed_surface.h"
#include "video/subtitles.h"

namespace Selvarium {

// The subtitles of a movie or a sound: light text with a black outline, rendered into a
// picture of its own when a new entry comes and drawn from it onto the engine's screen.
class Subtitles : public Video::Subtitles {
public:
	struct TextRun {
		const Graphics::Font *font;
		Common::U32String text;
		int32 x, y, w;
	};

	explicit Subtitles(Graphics::ManagedSurface *screen);

	// The box on the screen; makes the subtitle picture (6 pixels wider and higher).
	void setBBox(const Common::Rect &rect);
	// Call after setBBox: the colour is one of the picture's format.
	void setColor(byte r, byte g, byte b);
	// Draws what the file shows at ms onto the screen; entries tagged "sfx" are never shown.
	void drawSubtitle(uint32 ms);

	void clearSubtitle() override;
	void drawSubtitleText(const Graphics::Font &font, const Common::U32String &text, int32 x, int32 y, int32 w) const override;
	void updateSubtitleOverlay() override {}

	// The (dx, dy) offsets of the outline: a disc of radius 3.5 without its centre.
	static const Common::Array<Common::Point> &outlineOffsets();
	const Common::Rect &dirty() const { return _dirty; }
	const Graphics::ManagedSurface &picture() const { return _surface; }

private:
	void renderOutline();

	Graphics::ManagedSurface *_screen;
	Graphics::ManagedSurface _surface; // RGBA, 8 bits a channel, alpha in the low byte
	Common::Rect _box;
	Common::Rect _dirty;
	mutable Common::Array<TextRun> _runs; // handed over by the base while it draws
	uint32 _color;
};

} // End of namespace Selvarium

#endif
