// The room palette, fades from and to black, one colour walking towards another, and the colour
// cycling of the town map.

#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "graphics/palette.h"

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"

namespace Frellington {

namespace {

// One step of a fade: the palette shown, then a wait. False once the game is asked to quit, which
// ends the fade (a fade hears the quit the menu or the window asks for).
bool showPalette(const byte *palette) {
	g_system->getPaletteManager()->setPalette(palette, 0, 256);
	g_system->updateScreen();
	if (Engine::shouldQuit())
		return false;
	g_system->delayMillis(20);
	return true;
}

// The passes of a fade are timed on the game's clock, 20 ms each: a pass that comes late (a
// machine slower than that, or one held by a slow disk) takes the passes its time since the last
// one stood for with it, as one step of their size, so a fade lasts its time however slow the
// frames. A pass a frame at 200 ms a frame would stretch a fade of a second and a half to twenty
// and hold the game and its input for that long. A pass of a machine that keeps up (its 20 ms
// wait and a frame of a few milliseconds) is one step, as it always was.
class FadePasses {
public:
	explicit FadePasses(const FrellingtonEngine &vm) : _vm(vm), _last(vm.getUnpausedMillis()) {}
	// The passes this one stands for: 1 on time, up to the 255 that take any byte the whole way.
	int next() {
		const uint32 now = _vm.getUnpausedMillis();
		const uint32 n = CLIP<uint32>((now - _last) / kPassMillis, 1, 255);
		_last = now;
		return (int)n;
	}

private:
	enum { kPassMillis = 20 };
	const FrellingtonEngine &_vm;
	uint32 _last;
};

// The byte range [3 * first, 3 * (first + count)) kept inside the palette.
void fadeRange(int first, int count, int &from, int &to) {
	from = CLIP(first, 0, 256) * 3;
	to = CLIP(first + MAX(count, 0), 0, 256) * 3;
}

} // End of anonymous namespace

void FrellingtonEngine::loadPalette(GxlArchive *archive, const char *name) {
	Common::ScopedPtr<Image::PCXDecoder> decoder = archive->loadImage(name);
	if (!decoder->hasPalette()) {
		Common::fileWarning(archive->getName() + ": " + name, "the picture holds no palette; the colours stay as they were");
		return;
	}
	memset(_palette, 0, sizeof(_palette));
	memcpy(_palette, decoder->getPalette(), MIN<uint>(decoder->getPaletteColorCount(), 256) * 3);
	g_system->getPaletteManager()->setPalette(_palette, 0, 256);
}

void FrellingtonEngine::paletteFadeIn(int first, int count, int step) {
	byte working[768];
	memset(working, 0, sizeof(working));
	int from, to;
	fadeRange(first, count, from, to);
	FadePasses passes(*this);
	bool changed = true;
	while (changed) {
		changed = false;
		const int by = step * passes.next();
		for (int i = from; i < to; i++) {
			if (working[i] < _palette[i]) {
				working[i] = (byte)MIN<int>(working[i] + by, _palette[i]);
				changed = true;
			}
		}
		if (!showPalette(working))
			break;
	}
}

void FrellingtonEngine::paletteFadeOut(int first, int count, int step) {
	byte working[768];
	memcpy(working, _palette, sizeof(working));
	int from, to;
	fadeRange(first, count, from, to);
	FadePasses passes(*this);
	bool changed = true;
	while (changed) {
		changed = false;
		const int by = step * passes.next();
		for (int i = from; i < to; i++) {
			if (working[i] != 0) {
				working[i] = (byte)MAX<int>(working[i] - by, 0);
				changed = true;
			}
		}
		if (!showPalette(working))
			break;
	}
}

void FrellingtonEngine::paletteFadeColor(int entry, int red, int green, int blue, int step) {
	if (entry < 0 || entry > 255 || step <= 0)
		return;
	byte palette[768];
	g_system->getPaletteManager()->grabPalette(palette, 0, 256);
	byte *colour = &palette[entry * 3];
	const int target[3] = { CLIP(red * 4, 0, 255), CLIP(green * 4, 0, 255), CLIP(blue * 4, 0, 255) };
	bool up[3];
	for (int c = 0; c < 3; c++)
		up[c] = target[c] > colour[c];
	// Every component walks until it has reached its target.
	FadePasses passes(*this);
	while (colour[0] != target[0] || colour[1] != target[1] || colour[2] != target[2]) {
		const int by = MIN(step * passes.next(), 255);
		for (int c = 0; c < 3; c++) {
			const int v = colour[c];
			if (v == target[c])
				continue;
			if (ABS(target[c] - v) < by)
				colour[c] = (byte)target[c];
			else
				colour[c] = (byte)CLIP(up[c] ? v + by : v - by, 0, 255);
		}
		if (!showPalette(palette))
			break;
	}
}

void FrellingtonEngine::handleMapPalette() {
	if (!_isMapPaletteAnimated)
		return;
	// The game's clock: the host's menu opened between two steps takes none of a step.
	const uint32 now = getUnpausedMillis();
	if (now - _mapPaletteTicks <= 55)
		return;
	_mapPaletteTicks = now;
	_mapPaletteCounter = (_mapPaletteCounter + 1) % 16;
	if (_mapPaletteCounter == 0)
		paletteFadeColor(109, 1, 1, 1, 64);
	else if (_mapPaletteCounter == 8)
		paletteFadeColor(109, 56, 8, 5, 64);
}

} // End of namespace Frellington
