/*
 * Changes the screen's colours over time, for a pulsing alarm and for fades to or from a single
 * colour. _scenePalette keeps the unchanged colours, and each effect computes _screenPalette from
 * it afresh, so rounding does not build up from step to step. startPaletteTask fills a slot of the
 * task table, and updatePaletteTasks counts that slot down by _frameTicks and raises
 * _paletteChanged when it has made new colours. Stopping a fade sets the full palette on the
 * screen at once.
 */
#include "common/debug.h"

#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// The effects change colours 0 to 239; 240 to 255 are the interface's.
const int kEffectColors = 240;

// Slots in _paletteTasks. They also index the type tables below: slot 3 starts with type 7 and
// stops with type 9.
enum {
	kAlarmTask = 1,
	kFadeTask = 3
};

// The stop and start types of the five records (0: none).
const int16 kStartTypes[5] = { 1, 3, 5, 7, 0 };
const int16 kStopTypes[5] = { 2, 4, 6, 9, 0 };

// x / 256 rounded down, for negative x too.
int32 floorDiv256(int32 x) {
	// Plain division rounds toward zero, so -1 would give 0; here it gives -(256 / 256) = -1.
	return x >= 0 ? x / 256 : -((-x + 255) / 256);
}

} // End of anonymous namespace

void TormvaleEngine::setPalette(const Common::String &pakName, int16 pakSlot) {
	const int16 slot = _res->load<PaletteResource>(pakName, pakSlot, 6);
	const byte *palette = _res->get<PaletteResource>(slot)->getPalette();
	memcpy(_screenPalette, palette, sizeof(_screenPalette));
	memcpy(_scenePalette, palette, sizeof(_scenePalette));
	_scenePaletteSet = _screenPaletteSet = true;
	_screen->buildPaletteTransTable(_screenPalette, 0);
	_res->unload(slot);
	_paletteChanged = true;
}

// Amount 0 leaves the source and 255 reaches the target to within one step: from 0 toward 255 it
// gives 254. Mode 1 turns the amount round, so the same rising level runs from the colour back to
// the scene.
void TormvaleEngine::fadeInOutColor(const byte *source, int16 mode, int16 r, int16 g, int16 b, int16 amount) {
	if (mode == 1)
		amount = 255 - amount;
	const int16 target[3] = { r, g, b };
	for (int i = 0; i < kEffectColors * 3; i++) {
		const int32 s = source[i];
		_screenPalette[i] = (byte)(s + floorDiv256((target[i % 3] - s) * amount));
	}
}

// Red stays while green and blue drop by the current level, stopping at 0. Colour 0 is copied
// unchanged.
void TormvaleEngine::alarmPalette(const byte *source) {
	memcpy(_screenPalette, source, 3);
	for (int i = 1; i < kEffectColors; i++) {
		_screenPalette[3 * i] = source[3 * i];
		_screenPalette[3 * i + 1] = (byte)MAX<int>(source[3 * i + 1] - _alarmLevel, 0);
		_screenPalette[3 * i + 2] = (byte)MAX<int>(source[3 * i + 2] - _alarmLevel, 0);
	}
	_alarmLevel += _alarmLevelStep;
	// The level swings back and forth, turning whenever it reaches 10 or below, or 80 or above.
	if (_alarmLevel <= 10 || _alarmLevel >= 80)
		_alarmLevelStep = -_alarmLevelStep;
}

void TormvaleEngine::startPaletteTask(int16 type, int16 value1, int16 value2, int16 value3) {
	switch (type) {
	case 3: {
		PaletteTask &t = _paletteTasks[kAlarmTask];
		t.active = true;
		t.value3 = t.countdown = value3;
		debug(1, "alarm: %d, %d, %d", value1, value2, value3);
		break;
	}
	case 4:
		_paletteTasks[kAlarmTask].active = false;
		break;
	case 7: {
		PaletteTask &t = _paletteTasks[kFadeTask];
		t.active = true;
		// The fade's colour and mode are packed into two values: red and green in the high and low
		// bytes of value1, blue and the mode in those of value2.
		fadeInOutColor(_scenePalette, value2 & 0xFF, (value1 >> 8) & 0xFF, value1 & 0xFF, (value2 >> 8) & 0xFF, 0);
		t.value1 = value1;
		t.value2 = value2;
		// A fade of no time takes one step.
		const int16 duration = MAX<int16>(value3, 1);
		int16 step, ticksPerStep;
		// A long fade spaces out steps of 1, a short one takes bigger steps each tick: 600 gives
		// step 1 every 2 ticks, 100 gives step 2 every tick.
		if (duration > 255) {
			step = 1;
			ticksPerStep = duration / 255;
		} else {
			step = 255 / duration;
			ticksPerStep = 1;
		}
		t.value3 = step;
		t.countdown = ticksPerStep;
		_fadeTicksPerStep = ticksPerStep;
		_fadeLevel = 0;
		break;
	}
	case 8:
	case 9: {
		PaletteTask &t = _paletteTasks[kFadeTask];
		t.active = false;
		fadeInOutColor(_scenePalette, t.value2 & 0xFF, (t.value1 >> 8) & 0xFF, t.value1 & 0xFF, (t.value2 >> 8) & 0xFF,
		               255);
		_screen->setFullPalette(_screenPalette);
		break;
	}
	case 10:
		unloadBackground();
		break;
	default:
		break;
	}
}

void TormvaleEngine::updatePaletteTasks() {
	PaletteTask &alarm = _paletteTasks[kAlarmTask];
	if (alarm.active) {
		alarm.countdown -= _frameTicks;
		if (alarm.countdown <= 0) {
			alarm.countdown = alarm.value3;
			alarmPalette(_scenePalette);
			_paletteChanged = true;
		}
	}
	PaletteTask &fade = _paletteTasks[kFadeTask];
	if (fade.active) {
		fade.countdown -= _frameTicks;
		if (fade.countdown <= 0) {
			fade.countdown = _fadeTicksPerStep;
			_fadeLevel += fade.value3;
			// The last step is cut to 255 and ends the task, so the end colours are still computed
			// below.
			if (_fadeLevel > 255) {
				_fadeLevel = 255;
				fade.active = false;
			}
			fadeInOutColor(_scenePalette, fade.value2 & 0xFF, (fade.value1 >> 8) & 0xFF, fade.value1 & 0xFF,
			               (fade.value2 >> 8) & 0xFF, _fadeLevel);
			_paletteChanged = true;
		}
	}
}

void TormvaleEngine::restorePaletteTasks() {
	for (int i = 0; i < 5; i++)
		if (_paletteTasks[i].active)
			startPaletteTask(kStopTypes[i], 0, 0, 0);
}

void TormvaleEngine::restartPaletteTasks() {
	for (int i = 0; i < 5; i++) {
		const PaletteTask &t = _paletteTasks[i];
		if (t.active)
			startPaletteTask(kStartTypes[i], t.value1, t.value2, MAX<int16>(t.value3, 1));
	}
}

void TormvaleEngine::clearPaletteTasks() {
	for (PaletteTask &t : _paletteTasks) {
		t.active = false;
		t.reserved = -1;
	}
}

} // End of namespace Tormvale
