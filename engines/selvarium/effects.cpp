// Screen effects: brightness fades, the cross-fade to a new warp, the lens flare and the
// light map.
#include "selvarium/effects.h"

#include <math.h>

#include "common/debug.h"
#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "graphics/screen.h"

#include "selvarium/selvarium.h"

namespace Selvarium {

namespace {

const uint32 kLightHeaderSize = 18;
const uint32 kLightPixels = kLightMapWidth * kLightMapHeight;

// RGBToColor takes 8-bit channels, so a sum outside 0 to 255 would wrap around: 300 would come out
// as 44.
inline int clip255(int v) {
	return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The three channels of every pixel of a surface, for effects that mix whole pictures.
struct Channels {
	Common::Array<byte> r, g, b;

	// Goes row by row through getBasePtr because surface rows may be padded. The arrays have no
	// padding: pixel (x, y) is at y * w + x, the order in which transFade counts its index.
	explicit Channels(const Graphics::Surface &s) {
		uint n = (uint)s.w * (uint)s.h;
		r.resize(n);
		g.resize(n);
		b.resize(n);
		uint i = 0;
		for (int y = 0; y < s.h; y++) {
			const byte *row = (const byte *)s.getBasePtr(0, y);
			for (int x = 0; x < s.w; x++, i++)
				s.format.colorToRGB(Graphics::readPixelValue(row + x * s.format.bytesPerPixel, s.format.bytesPerPixel), r[i], g[i], b[i]);
		}
	}
};

} // End of anonymous namespace

bool readLightMap(Common::SeekableReadStream &stream, Common::Array<uint32> &map) {
	// The file needs at least 18 + 640 * 480 * 4 = 1228818 bytes; anything after that is ignored.
	if (stream.size() < (int64)(kLightHeaderSize + kLightPixels * 4))
		return false;
	// The pixels go into a separate buffer first, so a failed read leaves the caller's map as it
	// was.
	Common::Array<byte> raw;
	raw.resize(kLightPixels * 4);
	if (!stream.seek(kLightHeaderSize) || stream.read(raw.data(), raw.size()) != raw.size())
		return false;
	map.resize(kLightPixels);
	for (uint32 i = 0; i < kLightPixels; i++) {
		uint32 v = READ_LE_UINT32(&raw[4 * i]);
		// Keeps the top 5, 5, 6 and 5 bits of alpha, red, green and blue. For example 0x80FF8040
		// gives alpha 16, red 31, green 32 and blue 8, packed as 0x10FC08.
		map[i] = ((v >> 11) & 0x1F0000) | ((v >> 8) & 0xF800) | ((v >> 5) & 0x7E0) | ((v >> 3) & 0x1F);
	}
	return true;
}

void CrossFadeLevels::step(float dtSeconds, int32 speed) {
	if (done())
		return;
	const int dir = _phase == 1 ? 1 : -1;
	// A negative speed moves like its magnitude: it would otherwise run the level away from
	// the end of the phase for ever.
	float s = fabsf((float)speed);
	// The timed part is cut to a whole number. With 0.02 seconds and speed 5 it is 6.25, so phase
	// 1 goes from -255 to -249, and the extra step below makes it -248.
	_level += dir * truncToInt(dtSeconds * s * 1000.0f / 16.0f);
	bool finished = _phase == 1 ? _level >= 0 : _level < -255;
	if (!finished) {
		// This step makes progress certain even when the timed part is cut to 0, as with speed 0
		// or a very short frame.
		_level += dir;
		finished = _phase == 1 ? _level >= 0 : _level < -255;
	}
	// Overshoot is dropped. Phase 2 starts at level 0, where phase 1 ended, so the mix goes on
	// without a jump.
	if (finished) {
		_phase++;
		_level = 0;
	}
}

// Adds level to each channel of what is on the screen now. The change is made in place, so calling
// it twice on one picture adds up; fade calls renderVR before each use.
void SelvariumEngine::renderFade(int32 level) {
	if (!_screen)
		return;
	const Graphics::PixelFormat &f = _screen->format;
	const int bpp = f.bytesPerPixel;
	for (int y = 0; y < _screen->h; y++) {
		byte *p = (byte *)_screen->getBasePtr(0, y);
		for (int x = 0; x < _screen->w; x++, p += bpp) {
			uint8 r, g, b;
			f.colorToRGB(Graphics::readPixelValue(p, bpp), r, g, b);
			Graphics::writePixelValue(p, bpp, f.RGBToColor(clip255(r + level), clip255(g + level), clip255(b + level)));
		}
	}
	_screen->addDirtyRect(_screen->getBounds());
}

void SelvariumEngine::fade(int32 from, int32 to, int32 speed) {
	debug("fade %d %d speed: %d", from, to, speed);
	if (from == to)
		return;
	const bool up = from < to;
	// Each frame moves the level one step toward to plus the frame time's share of the
	// speed (levels per 16 milliseconds). The direction comes from the levels alone: a
	// speed of 0 or below would otherwise move a falling fade up and never end it.
	const float rate = fabsf((float)speed) * 1000.0f / 16.0f;
	// The level is kept as a float so that fractions of a step carry over between frames. Speed 2
	// gives a rate of 125 levels per second, so a 16 ms frame moves it by 1 + 2 = 3.
	float level = (float)from, dt = 0.0f;
	bool space = false;
	const CommandLoop loop(*this);
	while (!shouldQuit() && !space && (up ? level < (float)to : level > (float)to)) {
		space = pollSkipEvents();
		renderVR(dt);
		renderFade(truncToInt(level));
		level += (up ? 1.0f : -1.0f) * (1.0f + dt * rate);
		dt = (float)presentFrame() / 1000.0f;
	}
}

void SelvariumEngine::transFade(int32 speed) {
	debug("transfade speed: %d", speed);
	if (!_screen)
		return;
	// The order matters: the old picture must be copied before renderVR draws the new one over it.
	Channels prev(_screen->rawSurface());
	renderVR(0.0f);
	Channels next(_screen->rawSurface());

	const Graphics::PixelFormat &f = _screen->format;
	const int bpp = f.bytesPerPixel;
	CrossFadeLevels levels;
	const CommandLoop loop(*this);
	while (!levels.done()) {
		if (pollSkipEvents()) {
			levels.skip();
			break;
		}
		// Phase 1 adds (0, level) to (previous, next), phase 2 (level, 0).
		int a = levels.phase() == 1 ? 0 : levels.level();
		int b = levels.phase() == 1 ? levels.level() : 0;
		uint i = 0;
		for (int y = 0; y < _screen->h; y++) {
			byte *p = (byte *)_screen->getBasePtr(0, y);
			for (int x = 0; x < _screen->w; x++, i++, p += bpp) {
				// Each term is clipped before the sum, or a negative one would darken the other
				// picture. With old 200 and new 100, phase 1 at level -50 gives 200 + 50 = 250,
				// level 0 gives 300 cut to 255, and phase 2 at -255 leaves exactly the new 100.
				int r = clip255(clip255(prev.r[i] + a) + clip255(next.r[i] + b));
				int g = clip255(clip255(prev.g[i] + a) + clip255(next.g[i] + b));
				int bl = clip255(clip255(prev.b[i] + a) + clip255(next.b[i] + b));
				Graphics::writePixelValue(p, bpp, f.RGBToColor(r, g, bl));
			}
		}
		_screen->addDirtyRect(_screen->getBounds());
		float dt = (float)presentFrame() / 1000.0f;
		levels.step(dt, speed);
	}
}

// An index outside the lens table is ignored. An empty name switches that lens off, since
// renderLensflare passes over it.
void SelvariumEngine::setLens(int32 index, const Common::String &name, float factor) {
	debug("set lens %d %s %g", index, name.c_str(), factor);
	if (index < 0 || index >= (int32)ARRAYSIZE(_lenses))
		return;
	_lenses[index].name = name;
	_lenses[index].factor = factor;
}

void SelvariumEngine::setLensflare(float x, float y) {
	debug("set lensflare %g %g", x, y);
	_lensflare = true;
	_lensflareX = x;
	_lensflareY = y;
}

void SelvariumEngine::resetLensflare() {
	debug("reset lensflare");
	_lensflare = false;
}

// Replaces the light map only after a complete read; if the file can't be opened or is too short,
// the previous map stays in use.
void SelvariumEngine::startLight(const Common::String &name) {
	bool damaged = false;
	Common::ScopedPtr<Common::SeekableReadStream> stream(open(name, nullptr, &damaged));
	if (!stream) {
		if (!damaged)
			warning("can't open light effect %s", name.c_str());
		return;
	}
	if (!readLightMap(*stream, _lightMap))
		Common::fileWarning(*stream, "invalid light effect %s", name.c_str());
}

// An empty map is what renderLightEffect takes as no effect.
void SelvariumEngine::stopLight() {
	_lightMap.clear();
}

// Turns the flare's direction into view coordinates: a to the right, b up and c forward. When the
// view points straight at it (d is 0 and p equals _lensflareY), a and b are 0 and c is 1, which
// puts it at the screen centre. The lenses are then placed along the line from the flare through
// that centre.
void SelvariumEngine::renderLensflare() {
	if (!_lensflare || !_screen)
		return;
	const float p = -_angleY.angle(), ax = _angleX.angle(), d = _lensflareX - ax;
	const float a = sinf(_lensflareY) * sinf(d);
	const float b = cosf(p) * sinf(_lensflareY) * cosf(d) - sinf(p) * cosf(_lensflareY);
	const float c = sinf(p) * sinf(_lensflareY) * cosf(d) + cosf(p) * cosf(_lensflareY);
	if (c <= 0.0f)
		return; // behind the viewer
	const int w = _screen->w, h = _screen->h;
	// _fov spans the screen's width; th is the matching half-height tangent. Both are divisors
	// below, hence the zero test.
	const float t = tanf(_fov / 2), th = (float)h * t / (float)w;
	if (t == 0.0f || th == 0.0f)
		return;
	const float cx = _screenCenter.x, cy = _screenCenter.y;
	const float sx = cx + (a / c) * cx / t, sy = cy - (b / c) * cy / th;
	// Written as a negated test so that a NaN coordinate is turned away too. No lens is drawn once
	// the flare itself is off the screen.
	if (!(sx >= 0.0f && sx < (float)w && sy >= 0.0f && sy < (float)h))
		return;

	const Graphics::PixelFormat &df = _screen->format;
	const int dbpp = df.bytesPerPixel;
	for (const Lens &lens : _lenses) {
		if (lens.name.empty())
			continue;
		const Graphics::ManagedSurface *pic = findSpritePicture(lens.name);
		if (!pic) {
			debug("lensflare sprite %s not loaded", lens.name.c_str());
			continue;
		}
		// Factor 0 is the flare itself, 1 the screen centre, 2 the mirrored point: with cx 320 and
		// sx 100, x becomes 100, 320 or 540.
		const int px = truncToInt((cx - sx) * lens.factor + sx), py = truncToInt((cy - sy) * lens.factor + sy);
		Common::Rect area;
		Common::Point dst;
		if (!clipImage(px, py, pic->w, pic->h, _screen->getBounds(), area, dst))
			continue;
		const Graphics::PixelFormat &sf = pic->format;
		for (int y = 0; y < area.height(); y++) {
			const byte *src = (const byte *)pic->getBasePtr(area.left, area.top + y);
			byte *out = (byte *)_screen->getBasePtr(dst.x, dst.y + y);
			for (int x = 0; x < area.width(); x++, src += sf.bytesPerPixel, out += dbpp) {
				uint8 ca, cr, cg, cb;
				sf.colorToARGB(Graphics::readPixelValue(src, sf.bytesPerPixel), ca, cr, cg, cb);
				// The lens is added as light, weighted by its alpha, so black or fully transparent
				// pixels change nothing and are skipped.
				int r = cr * ca / 255, g = cg * ca / 255, bl = cb * ca / 255;
				if (r == 0 && g == 0 && bl == 0)
					continue;
				uint8 sr, sg, sb;
				df.colorToRGB(Graphics::readPixelValue(out, dbpp), sr, sg, sb);
				Graphics::writePixelValue(out, dbpp, df.RGBToColor(MIN(sr + r, 255), MIN(sg + g, 255), MIN(sb + bl, 255)));
			}
		}
		_screen->addDirtyRect(Common::Rect(dst.x, dst.y, dst.x + area.width(), dst.y + area.height()));
	}
}

void SelvariumEngine::renderLightEffect() {
	// Map entries and screen pixels are paired one to one without scaling, so a screen of another
	// size gets no light effect.
	if (_lightMap.empty() || !_screen || _screen->w != kLightMapWidth || _screen->h != kLightMapHeight)
		return;
	const Graphics::PixelFormat &f = _screen->format;
	const int bpp = f.bytesPerPixel;
	for (int y = 0; y < kLightMapHeight; y++) {
		byte *p = (byte *)_screen->getBasePtr(0, y);
		const uint32 *row = &_lightMap[kLightMapWidth * y];
		for (int x = 0; x < kLightMapWidth; x++, p += bpp) {
			const uint32 e = row[x];
			const int a = (e >> 16) & 31;
			if (a == 0)
				continue;
			// Widens the 5-6-5 colour to 0 to 255; a 5-bit 16 becomes 131.
			const int lr = (int)((e >> 11) & 31) * 255 / 31, lg = (int)((e >> 5) & 63) * 255 / 63, lb = (int)(e & 31) * 255 / 31;
			if (a == 31) {
				Graphics::writePixelValue(p, bpp, f.RGBToColor(lr, lg, lb));
				continue;
			}
			uint8 r, g, b;
			f.colorToRGB(Graphics::readPixelValue(p, bpp), r, g, b);
			// Alpha runs from 0 to 31, and the two ends were handled above without blending. With
			// screen 100, light 200 and alpha 15 the result is (100 * 16 + 200 * 15) / 31 = 148.
			Graphics::writePixelValue(p, bpp, f.RGBToColor((r * (31 - a) + lr * a) / 31, (g * (31 - a) + lg * a) / 31, (b * (31 - a) + lb * a) / 31));
		}
	}
	_screen->addDirtyRect(_screen->getBounds());
}

} // End of namespace Selvarium
