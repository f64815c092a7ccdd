// The planet as a rotating globe of dots among the stars: the lift-off when the ship leaves the
// planet and the planet's explosion in an ending.

#include "mirvex/planet.h"

#include "common/debug.h"
#include "common/system.h"
#include "graphics/cursorman.h"

#include "mirvex/mirvex.h"
#include "mirvex/renderer.h"

namespace Mirvex {

namespace {

// The globe's tilt: the angle of the tables it is leant by.
const int kTilt = 210;

} // End of anonymous namespace

// Entry 0 is set by hand because k / 0 is undefined, so count must be at least 1. With k 20480,
// entry 32 holds 640.
void buildDepthTable(int32 *depth, int count, int32 k) {
	depth[0] = 32000;
	for (int i = 1; i < count; i++)
		depth[i] = k / i;
}

// Places a point of the globe on screen, or returns false, leaving out untouched, when it lies on
// the side turned away. Each product with a table value is shifted right by 7, so 128 in the
// tables stands for 1. t and l are used as indices directly, so the caller must keep them within
// the tables.
bool globePoint(const int32 *sinTable, const int32 *cosTable, int32 radius, int t, int l, const Common::Point &centre, Common::Point &out) {
	const int32 st = sinTable[kTilt], ct = cosTable[kTilt];
	const int32 s = sinTable[t] * radius >> 7;
	const int32 x = s * cosTable[l] >> 7;
	const int32 c = s * sinTable[l] >> 7;
	// The test leaves cos(t) unscaled by the radius.
	if (cosTable[t] * st + c * ct < 0)
		return false;
	const int32 y = ((cosTable[t] * radius >> 7) * ct - c * st) >> 7;
	out = Common::Point((int16)(centre.x + x), (int16)(centre.y + y));
	return true;
}

// --- PlanetAnimation ---

PlanetAnimation::PlanetAnimation(int width, int height, const int32 *sinT, const int32 *cosT, Common::RandomSource &random)
	: Graphics::ManagedSurface((int16)width, (int16)height, renderColorFormat()), sinTable(sinT), cosTable(cosT),
	  center((int16)(width / 2), (int16)(height / 2)), starCount(0), rotation(0), xorMode(true) {
	const uint32 black = format.ARGBToColor(255, 0, 0, 0);
	color = format.ARGBToColor(255, 255, 255, 255);
	// The difference between white and black: XOR with it turns one into the other, and doing it
	// twice restores the pixel.
	xorColor = color ^ black;
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			setPixel(x, y, black);
	for (int i = 0; i < kPointCount; i++) {
		planetPoints[i] = Common::Point();
		visible[i] = false;
	}
	// k is the distance from the centre and grows from 25 at d 800 to 426 at d 48. The inner stars
	// are stored first, so revealStars, which takes from the end, shows the outermost first.
	for (int d = 800; d > 32 && starCount < kStarCount; d -= 16) {
		const int32 k = 20480 / d;
		for (int j = 0; j < 4; j++) {
			const uint a = random.getRandomNumber(255);
			stars[starCount++] = Common::Point((int16)(center.x + (sinTable[a] * k >> 7)), (int16)(center.y + (cosTable[a] * k >> 7)));
		}
	}
}

// Points off the canvas are skipped. In XOR mode, plotting a point a second time removes it, which
// is how drawPlanet erases.
void PlanetAnimation::plot(const Common::Point &p) {
	if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h)
		return;
	setPixel(p.x, p.y, xorMode ? getPixel(p.x, p.y) ^ xorColor : color);
}

// Takes each star off the list as it is drawn, so none is plotted twice, which in XOR mode would
// wipe it out. Asking for more than are left is harmless.
void PlanetAnimation::revealStars(int n) {
	for (int i = 0; i < n && starCount > 0; i++) {
		starCount--;
		plot(stars[starCount]);
	}
}

// Draws 16 rings of 8 points, so the point arrays need 128 entries. The radius is 20480 / d: 640
// at d 32 and 25 at d 800; d must not be 0. Erasing works only in XOR mode.
void PlanetAnimation::drawPlanet(int d, bool erase) {
	const int32 radius = 20480 / d;
	int i = 0;
	for (int t = 0; t < 256; t += 16) {
		for (int j = 0; j < 8; j++, i++) {
			// Must come before globePoint, which overwrites the position and the flag of the point
			// drawn last time.
			if (erase && visible[i])
				plot(planetPoints[i]);
			visible[i] = globePoint(sinTable, cosTable, radius, t, (rotation + 16 * j) & 0xFF, center, planetPoints[i]);
			if (visible[i])
				plot(planetPoints[i]);
		}
	}
	// Neighbouring points are 16 apart, so after 16 steps each stands where the next one began,
	// and the turning goes on without a jump.
	rotation = (rotation + 1) % 16;
}

void PlanetAnimation::invert() {
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			setPixel(x, y, getPixel(x, y) ^ xorColor);
}

void PlanetAnimation::setColor(byte r, byte g, byte b) {
	color = format.ARGBToColor(255, r, g, b);
}

void PlanetAnimation::present(Renderer &renderer) {
	renderer.setXorMode(false);
	renderer.clear(Renderer::black());
	renderer.drawSurface(rawSurface(), 0, 0);
	renderer.copyToScreen();
}

// --- FullCanvasLayout ---

FullCanvasLayout::FullCanvasLayout(MirvexEngine &engine)
	: _engine(engine), _view(engine._viewRect), _clip(engine._clipRect), _centre(engine._viewCenter) {
	// The old layout was saved in the initialisers above. The destructor puts it back, so it
	// returns on every way out of the scope.
	const Common::Rect canvas((int16)engine._canvasWidth, (int16)engine._canvasHeight);
	engine._viewRect = engine._clipRect = canvas;
	engine._viewCenter = Common::Point((int16)(engine._canvasWidth / 2), (int16)(engine._canvasHeight / 2));
}

FullCanvasLayout::~FullCanvasLayout() {
	_engine._viewRect = _view;
	_engine._clipRect = _clip;
	_engine._viewCenter = _centre;
}

// --- The planet sequences ---

void MirvexEngine::showBlack() {
	_renderer->clear(Renderer::black());
	_renderer->copyToScreen();
}

// Returns 1 if the player skips the sequence and 0 if it runs to its end.
int MirvexEngine::leavePlanet() {
	PlanetAnimation planet(_canvasWidth, _canvasHeight, _sin, _cos, _random);
	planet.drawPlanet(32, false);
	planet.present(*_renderer);
	for (int i = 0; i < 25; i++) {
		if (checkSkipRequested())
			return 1;
		planet.drawPlanet(32, true);
		planet.present(*_renderer);
		_system->delayMillis(33);
	}
	// The globe shrinks from radius 640 to 25 in 49 steps while up to four more stars appear at
	// each.
	for (int d = 32; d <= 800; d += 16) {
		if (checkSkipRequested())
			return 1;
		planet.revealStars(4);
		planet.drawPlanet(d, true);
		planet.present(*_renderer);
		_system->delayMillis(16);
	}
	if (getPlatform() == Common::kPlatformMacintosh) {
		while (_sound->isPlaying()) {
			if (checkSkipRequested())
				return 1;
			planet.present(*_renderer);
			_system->delayMillis(10);
		}
	}
	return 0;
}

// The sound starts before leavePlanet, which on the Macintosh waits for it to finish. A skip and a
// full run end alike: silence, a black screen and the pointer as it was before.
void MirvexEngine::takeOff() {
	noteCall("takeOff");
	FullCanvasLayout layout(*this);
	debugC(1, kDebugSequences, "takeOff()");
	const bool pointerShown = CursorMan.isVisible();
	CursorMan.showMouse(false);
	_sound->stop();
	showBlack();
	_sound->play(getPlatform() == Common::kPlatformMacintosh ? 35 : 26, false);
	leavePlanet();
	_sound->stop();
	showBlack();
	CursorMan.showMouse(pointerShown);
}

// Runs the ending in stages: turning, flashes, smearing, then the spreading shell. Returns 1 as
// soon as a skip is requested and leaves the sound and screen as they are then.
int MirvexEngine::explodePlanet() {
	noteCall("explodePlanet");
	const bool mac = getPlatform() == Common::kPlatformMacintosh;
	PlanetAnimation planet(_canvasWidth, _canvasHeight, _sin, _cos, _random);
	_sound->play(11, false);
	planet.revealStars(PlanetAnimation::kStarCount);
	planet.drawPlanet(800, false);
	planet.present(*_renderer);

	// The globe turns: on DOS as long as the sound of the blast plays, else a fixed count.
	const bool whileSound = !mac && _sound->isPlaying();
	const int turns = mac ? 30 : 100;
	// whileSound is settled before the loop, so if no sound started, the count of 100 keeps the
	// DOS sequence from ending at once.
	for (int step = 0; whileSound ? _sound->isPlaying() : step < turns; step++) {
		if (checkSkipRequested())
			return 1;
		// Steps 22 to 29 invert the picture eight times, an even number, so it ends with its
		// normal colours.
		if (mac && step > 21) {
			planet.invert();
			if (!_sound->isPlaying())
				_sound->play(9, false);
		}
		planet.drawPlanet(800, true);
		planet.present(*_renderer);
		_system->delayMillis(33);
	}

	if (!mac) {
		_sound->play(9, false);
		// Also even in both cases, so the last flash restores the picture.
		const int flashes = _renderMode == Common::kRenderDefault ? 2 : 4;
		for (int i = 0; i < flashes; i++) {
			if (checkSkipRequested())
				return 1;
			planet.invert();
			planet.present(*_renderer);
			_system->delayMillis(50);
		}
		while (_sound->isPlaying()) {
			if (checkSkipRequested())
				return 1;
			planet.present(*_renderer);
			_system->delayMillis(10);
		}
		_sound->play(9, false);
	}

	// The old points stay: the turning globe smears.
	for (int i = 0; i < (mac ? 15 : 25); i++) {
		if (checkSkipRequested())
			return 1;
		if (mac && !_sound->isPlaying())
			_sound->play(9, false);
		planet.drawPlanet(800, false);
		planet.present(*_renderer);
		_system->delayMillis(33);
	}

	if (mac) {
		_sound->play(36, false);
		// plot uses the colour from setColor only with XOR off, so the blue and red below depend
		// on this.
		planet.setXorMode(false);
	}
	// The blast: the dots spread into a growing shell, from blue to red in the colour look.
	uint16 red = 0, blue = 0xFFFF;
	for (int d = 800; d >= 48; d -= 16) {
		if (checkSkipRequested())
			return 1;
		// After 48 steps red has reached 0xC000 and blue 0x3FFF, so neither wraps around.
		red = (uint16)(red + 0x400);
		blue = (uint16)(blue - 0x400);
		if (isMacColorMode())
			planet.setColor((byte)(red >> 8), 0, (byte)(blue >> 8));
		planet.drawPlanet(d, false);
		planet.present(*_renderer);
		_system->delayMillis(16);
	}
	return 0;
}

} // End of namespace Mirvex
