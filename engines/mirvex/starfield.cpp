// The full-screen space effects drawn straight into the frame: the flight through the stars with
// its jump to warp, the spiralling black hole and the approach to the planet.

#include "common/debug.h"
#include "common/events.h"
#include "common/system.h"

#include "mirvex/intro_timing.h"
#include "mirvex/mirvex.h"
#include "mirvex/planet.h"

namespace Mirvex {

namespace {

const uint32 kWhite = 0xFFFFFFFF;

// A direction of the star field: a random 16-bit value shifted down to -256..255.
int32 randomDirection(Common::RandomSource &random) {
	// The cast to int16 makes values from 32768 up negative before the shift: 40000 becomes
	// -25536, then -200.
	return (int32)(int16)(uint16)random.getRandomNumber(65535) >> 7;
}

// tail and head keep the end points of the streak last drawn, so that the flight can erase exactly
// those pixels.
struct MovingStar {
	int32 sx, sy, z;
	Common::Point tail, head;
};

} // End of anonymous namespace

// Returns 1 when a skip request ended it and 0 when it ran through. rect gives only the centre of
// projection; the still stars are clipped to the canvas instead.
int MirvexEngine::makeStars(const Common::Rect &rect, int clickMode) {
	noteCall(Common::String::format("makeStars %d %d %d", rect.width(), rect.height(), clickMode));
	const int kDepths = 512;
	int32 depth[kDepths];
	buildDepthTable(depth, kDepths, 16384);
	const int32 cx = rect.width() / 2, cy = rect.height() / 2;
	// z indexes the table unchecked, so callers must keep it within 0 to 511.
	const auto project = [&](int32 sx, int32 sy, int32 z) {
		return Common::Point((int16)(cx + (sx * depth[z] >> 7)), (int16)(cy + (sy * depth[z] >> 7)));
	};

	// These stars are set before XOR mode goes on, so they are plain pixels; a streak that crosses
	// one restores it when drawn a second time.
	for (int i = 0; i < 150; i++) {
		const int32 sx = randomDirection(_random);
		const int32 sy = randomDirection(_random);
		int32 z = (int32)_random.getRandomNumber(kDepths - 1);
		if (z == 0)
			z = 1;
		const Common::Point p = project(sx, sy, z);
		if (p.x >= 0 && p.x < _canvasWidth && p.y >= 0 && p.y < _canvasHeight)
			_renderer->setPixel(p.x, p.y, kWhite);
	}

	// Under XOR a second identical line undoes the first. Each return below has to switch the mode
	// off again.
	_renderer->setXorMode(true);
	MovingStar stars[75];
	for (MovingStar &s : stars) {
		s.z = (int32)_random.getRandomNumber(kDepths - 1);
		if (s.z < 49)
			s.z = 511;
		s.sx = randomDirection(_random);
		s.sy = randomDirection(_random);
		s.tail = project(s.sx, s.sy, s.z);
		s.head = project(s.sx, s.sy, MAX<int32>(s.z - 8, 1));
		_renderer->drawLine(s.tail.x, s.tail.y, s.head.x, s.head.y, kWhite);
	}
	_renderer->copyToScreen();

	// The flight: each streak is drawn again to erase it, then one step nearer.
	{
		IntroAnimation anim(_system, _renderer.get(), 16, this);
		// With clickMode set there is no step limit and only a click ends the flight, going on to
		// the warp; otherwise it lasts 120 steps and a skip leaves the whole effect.
		for (int step = 0; clickMode || step < 120; step++) {
			if (!clickMode && checkSkipRequested()) {
				_renderer->setXorMode(false);
				return 1;
			}
			if (clickMode && checkClickRequested())
				break;
			anim.nextStep();
			for (MovingStar &s : stars) {
				_renderer->drawLine(s.tail.x, s.tail.y, s.head.x, s.head.y, kWhite);
				// A star that has come too near starts again far off in the same direction, its
				// new streak running from depth 511 to 503.
				if (s.z < 49) {
					s.z = 511;
					s.tail = project(s.sx, s.sy, s.z);
				} else {
					s.tail = s.head;
				}
				s.z -= 8;
				s.head = project(s.sx, s.sy, MAX<int32>(s.z, 1));
				_renderer->drawLine(s.tail.x, s.tail.y, s.head.x, s.head.y, kWhite);
			}
		}
		anim.finish();
	}

	// The warp: nothing is erased, the streaks grow into trails from the centre.
	IntroAnimation anim(_system, _renderer.get(), 8, this);
	for (int step = 0; step < 114; step++) {
		if (checkSkipRequested()) {
			_renderer->setXorMode(false);
			return 1;
		}
		anim.nextStep();
		for (MovingStar &s : stars) {
			const int32 old = s.z;
			s.z -= 8;
			if (s.z < 49)
				s.z = 511;
			// The end is taken from old, not from s.z, which may just have wrapped: at old 56, s.z
			// becomes 48 and then 511, but the line still runs from 56 to 48.
			const Common::Point from = project(s.sx, s.sy, old), to = project(s.sx, s.sy, MAX<int32>(old - 8, 1));
			_renderer->drawLine(from.x, from.y, to.x, to.y, kWhite);
		}
	}
	anim.finish();
	_renderer->setXorMode(false);
	return 0;
}

int MirvexEngine::makeBlackHole() {
	const bool mono = isMacRenderMode() && !isMacColorMode();
	const int32 cx = _canvasWidth / 2, cy = _canvasHeight / 2;
	const int kDepths = 1024;
	int32 depth[kDepths];
	buildDepthTable(depth, kDepths, 16384);
	const byte kColour = 128;
	int rotation = 0;
	IntroAnimation anim(_system, _renderer.get(), 16, this);
	// Five passes of 61 steps each. A line spans 8 of the 16 depths between steps, and the shift
	// by p lets later passes fill the gaps.
	for (int p = 0; p <= 16; p += 4) {
		uint16 r = 0, g = 0, b = 0;
		for (int d = 1000; d > 32; d -= 16) {
			if (checkSkipRequested())
				return 1;
			anim.nextStep();
			// The 16-bit values wrap on purpose: blue starts at 61440 (byte 240) and repeats every
			// 16 steps, red every 32 and green every 64.
			b = (uint16)(b - 4096);
			r = (uint16)(r - 2048);
			g = (uint16)(g - 1024);
			const byte rgb[3] = { mono ? (byte)255 : (byte)(r >> 8), mono ? (byte)255 : (byte)(g >> 8), mono ? (byte)255 : (byte)(b >> 8) };
			_renderer->setPalette(rgb, kColour, 1);
			// The 32 spokes stand 8 angles apart, so eight rotations cover all 256 table angles.
			rotation = (rotation + 1) % 8;
			// The clamp matters at d 1000 with p 16, where d + p + 8 is 1024, one past the table.
			const int32 k1 = depth[MIN(d + p, kDepths - 1)], k2 = depth[MIN(d + p + 8, kDepths - 1)];
			for (int a0 = 0; a0 < 256; a0 += 8) {
				const int a = (a0 + rotation) % 256;
				_renderer->drawLine(cx + (k1 * _sin[a] >> 7), cy + (k1 * _cos[a] >> 7), cx + (k2 * _sin[a] >> 7),
				                    cy + (k2 * _cos[a] >> 7), kColour);
			}
		}
	}
	anim.finish();
	return 0;
}

int MirvexEngine::makePlanet() {
	const int kDepths = 801;
	int32 depth[kDepths];
	buildDepthTable(depth, kDepths, 20480);
	const Common::Point centre((int16)(_canvasWidth / 2), (int16)(_canvasHeight / 2));
	_renderer->setXorMode(true);

	const int kStars = 188;
	Common::Point stars[kStars];
	int count = 0;
	// count is tested only once per group of four, so kStars must stay a multiple of 4; 47 groups
	// fill it, the last at d 64.
	for (int d = 800; d > 32 && count < kStars; d -= 16) {
		for (int j = 0; j < 4; j++) {
			const uint a = _random.getRandomNumber(255);
			stars[count] = Common::Point((int16)(centre.x + (depth[d] * _sin[a] >> 7)), (int16)(centre.y + (depth[d] * _cos[a] >> 7)));
			_renderer->setPixel(stars[count].x, stars[count].y, kWhite);
			count++;
		}
	}

	// The globe: 16 latitudes of eight longitudes, turned by the offset.
	Common::Point points[PlanetAnimation::kPointCount];
	bool visible[PlanetAnimation::kPointCount] = {};
	int offset = 0;
	const auto drawGlobe = [&](int32 radius, bool erase) {
		int i = 0;
		for (int t = 0; t < 256; t += 16) {
			for (int j = 0; j < 8; j++, i++) {
				// The old point must be erased before globePoint overwrites it, and only if it was
				// drawn, since XOR would otherwise light it.
				if (erase && visible[i])
					_renderer->setPixel(points[i].x, points[i].y, kWhite);
				visible[i] = globePoint(_sin, _cos, radius, t, offset + 16 * j, centre, points[i]);
				if (visible[i])
					_renderer->setPixel(points[i].x, points[i].y, kWhite);
			}
		}
	};
	drawGlobe(depth[800], false);
	_renderer->copyToScreen();

	{
		IntroAnimation anim(_system, _renderer.get(), 33, this);
		for (int step = 0; step < 25; step++) {
			if (checkSkipRequested()) {
				_renderer->setXorMode(false);
				return 1;
			}
			anim.nextStep();
			// Longitudes are 16 angles apart, so a turn of 16 would put each on its neighbour's
			// place and the offset can wrap to 0.
			offset = (offset + 1) % 16;
			drawGlobe(depth[800], true);
		}
		anim.finish();
	}

	IntroAnimation anim(_system, _renderer.get(), 16, this);
	int erased = 0;
	for (int d = 800; d >= 48; d -= 16) {
		if (checkSkipRequested()) {
			_renderer->setXorMode(false);
			return 1;
		}
		anim.nextStep();
		// Stars go in the order they were drawn, so each group vanishes as the globe reaches its
		// depth; the last step, d 48, has none left.
		for (int j = 0; j < 4 && erased < count; j++, erased++)
			_renderer->setPixel(stars[erased].x, stars[erased].y, kWhite);
		offset = (offset + 1) % 16;
		drawGlobe(depth[d], true);
	}
	anim.finish();
	_renderer->setXorMode(false);
	return 0;
}

void MirvexEngine::fullOfStars() {
	FullCanvasLayout layout(*this);
	debugC(1, kDebugSequences, "fullOfStars()");
	Common::Event event;
	// Events already queued are thrown away, so that old input does not reach the effect.
	while (_eventMan && _eventMan->pollEvent(event)) {
	}
	showBlack();
	const bool mac = getPlatform() == Common::kPlatformMacintosh;
	if (mac)
		_sound->play(34, false);
	// On the Macintosh the flight has its fixed length; elsewhere it waits for a click. The result
	// is ignored because the screen goes black either way.
	makeStars(Common::Rect((int16)_canvasWidth, (int16)_canvasHeight), mac ? 0 : 1);
	showBlack();
}

} // End of namespace Mirvex
