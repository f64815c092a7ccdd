/*
 * Computes small view decisions from its arguments alone and hands them back as return values or
 * through reference parameters. The fade and palette functions are steppers: the caller keeps
 * their counters between calls and acts on the result. The others derive pixels, positions or a
 * choice number afresh on each call.
 */
#include "tovan/view1_rules.h"

namespace Tovan {

MusicFadeAction stepMusicFade(uint16 &activeSlot, uint16 &mode, uint16 step, uint16 &level) {
	if (!activeSlot || !mode)
		return kMusicFadeIdle;
	// Signed arithmetic lets a fade-in step past 0 show up as negative instead of wrapping in
	// uint16.
	const int s = MAX<int>(step, 1);
	if (mode == 1) {
		const int next = (int)level - s;
		if (next > 0) {
			level = (uint16)next;
		} else {
			mode = 0;
			level = 0;
		}
		return kMusicFadeSetVolume;
	}
	const int next = (int)level + s;
	if (next <= 62) {
		level = (uint16)next;
		return kMusicFadeSetVolume;
	}
	// level keeps its last value here: 60 with step 3 gives 63, so the fade stops with level still
	// 60.
	mode = 0;
	activeSlot = 0;
	return kMusicFadeStop;
}

bool paletteEffectDue(uint32 &ticks, uint16 mode) {
	ticks++;
	bool due = false;
	// ticks is shared by both modes, so a count built up in another mode can make the first tick
	// in mode 3 due at once.
	if (ticks > 1 && mode == 3) {
		ticks = 0;
		due = true;
	}
	if (ticks > 39 && mode == 2) {
		ticks = 0;
		due = true;
	}
	return due;
}

void buildCursorImage(const PixelView &sprite, const byte *palette8, uint paletteSize, Common::Array<uint32> &out) {
	const uint32 n = (uint32)sprite.width * sprite.height;
	out.clear();
	// Sized before the null check, so a sprite without pixels still yields n transparent entries.
	out.resize(n, 0);
	if (!sprite.pixels)
		return;
	for (uint32 i = 0; i < n; i++) {
		const byte c = sprite.pixels[i];
		if (!c)
			continue;
		byte r = 0, g = 0, b = 0;
		if (palette8 && c < paletteSize) {
			r = palette8[c * 3];
			g = palette8[c * 3 + 1];
			b = palette8[c * 3 + 2];
		}
		out[i] = ((uint32)r << 24) | ((uint32)g << 16) | ((uint32)b << 8) | 0xFF;
	}
}

Common::Point cursorHotspot(const Common::Point &entry, uint16 width, uint16 height) {
	if (entry.x != 0 || entry.y != 0)
		return entry;
	return Common::Point((int16)(width / 2), (int16)(height / 2));
}

Common::Point boxExtent(int width, int height) {
	return Common::Point((int16)MIN(width, (int)INT16_MAX), (int16)MIN(height, (int)INT16_MAX));
}

SpeechLayout layoutSpeechAct(const Common::Point &position, bool rightSide, int widestLine, int lineCount,
                             int lineHeight, int padW, int padH, int portraitWidth, int gap) {
	SpeechLayout l;
	l.boxSize = boxExtent(widestLine + padW, lineCount * lineHeight + padH);
	l.textPosition = position;
	l.portraitPosition = position;
	if (portraitWidth > 0) {
		if (rightSide) {
			// With x 300, portrait 50, gap 10 and box width 100, text starts at 140 and the
			// portrait at 244.
			l.textPosition.x = (int16)(position.x - portraitWidth - gap - l.boxSize.x);
			l.portraitPosition.x = (int16)(l.textPosition.x + l.boxSize.x + 4);
		} else {
			l.textPosition.x = (int16)(position.x + portraitWidth + gap);
		}
	}
	return l;
}

uint16 choiceAtLine(const Common::Array<uint16> &lineCounts, int line, int *firstLine) {
	if (line < 0)
		return 0;
	int before = 0;
	for (uint i = 0; i < lineCounts.size(); i++) {
		if (line < before + lineCounts[i]) {
			if (firstLine)
				*firstLine = before;
			return (uint16)(i + 1);
		}
		before += lineCounts[i];
	}
	return 0;
}

} // End of namespace Tovan
