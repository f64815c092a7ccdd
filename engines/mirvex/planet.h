#ifndef MIRVEX_PLANET_H
#define MIRVEX_PLANET_H

// What the space sequences share: the off-screen star and globe surface of the planet sequences,
// the perspective table of the star effects, and the full-canvas layout they run with.

#include "common/random.h"
#include "common/rect.h"
#include "graphics/managed_surface.h"

namespace Mirvex {

class MirvexEngine;
class Renderer;

// The debug channel of the sequences' traces.
const uint32 kDebugSequences = 32;

// depth[0] = 32000, depth[i] = k / i: the screen scale of depth index i.
void buildDepthTable(int32 *depth, int count, int32 k);

// Point (t, l) of the dot globe of radius `radius` round `centre` (t the latitude, l the
// longitude, both table angles), tilted by the angle 210: false when it lies on the far side,
// else true with its screen position in `out`.
bool globePoint(const int32 *sinTable, const int32 *cosTable, int32 radius, int t, int l, const Common::Point &centre, Common::Point &out);

// The stars and the rotating dot globe of the lift-off and the explosion, drawn off screen in the
// render format (red in the top byte, alpha in the low byte). Plotting is by exclusive-or (so a
// point drawn twice is gone) or, with XOR off, in a set colour; every frame is the whole surface.
class PlanetAnimation : public Graphics::ManagedSurface {
public:
	static const int kStarCount = 192;
	static const int kPointCount = 128;

	// The stars are placed (not drawn) from the random source: four for each d = 800, 784, ..., 48
	// at radius 20480 / d, so the first lie near the centre and the last far out.
	PlanetAnimation(int width, int height, const int32 *sinTable, const int32 *cosTable, Common::RandomSource &random);

	// Points outside the surface are left out, erasing too.
	void plot(const Common::Point &p);
	// Plots up to n of the stars not shown yet, from the last placed (outermost) inward.
	void revealStars(int n);
	// The globe of radius 20480 / d turned by `rotation`; with erase each point drawn last time is
	// plotted again first. The globe turns one step a drawing.
	void drawPlanet(int d, bool erase);
	// Flips red, green and blue of every pixel; alpha stays.
	void invert();
	void setXorMode(bool on) { xorMode = on; }
	void setColor(byte r, byte g, byte b);
	// XOR off, the frame black, the surface over it, shown.
	void present(Renderer &renderer);

	const int32 *sinTable, *cosTable;
	Common::Point center;
	Common::Point stars[kStarCount];
	Common::Point planetPoints[kPointCount];
	bool visible[kPointCount];
	int32 starCount;
	int32 rotation;
	uint32 color;
	uint32 xorColor;
	bool xorMode;
};

// Sets the view rectangle, clip rectangle and view centre to the whole canvas for a full-screen
// sequence and puts them back when it goes out of scope.
class FullCanvasLayout {
public:
	explicit FullCanvasLayout(MirvexEngine &engine);
	~FullCanvasLayout();

private:
	MirvexEngine &_engine;
	Common::Rect _view, _clip;
	Common::Point _centre;
};

} // End of namespace Mirvex

#endif
