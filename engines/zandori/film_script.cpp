/*
 * Turns the bytes of the script into a list of subtitles and three maps of cues keyed by frame.
 * parse looks for a slash and chooses a reader by the letter after it. Each reader starts just
 * past that letter and returns the position where it stopped, at the line end or the end of the
 * data, and the scan goes on from there. A slash inside a subtitle or a cue name therefore belongs
 * to that text and starts no directive.
 */
#include "zandori/film_script.h"

#include <stdlib.h>

namespace Zandori {

namespace {

const byte kMarker = 0x08;

bool isLineEnd(byte c) {
	return c == '\r' || c == '\n';
}

uint32 skipSpaces(const byte *data, uint32 size, uint32 pos) {
	while (pos < size && data[pos] == ' ')
		pos++;
	return pos;
}

int toNumber(const Common::String &digits) {
	return atoi(digits.c_str());
}

} // End of anonymous namespace

byte FilmScript::decodeChar(byte c) {
	switch (c) {
	case 130: return 124;
	case 160: return 123;
	case 161: return 125;
	case 162: return 126;
	case 163: return 127;
	case 164: return 128;
	case 168: return 131;
	case 173: return 130;
	default: return c;
	}
}

void FilmScript::parse(const byte *data, uint32 size) {
	uint32 pos = 0;
	while (pos < size) {
		if (data[pos++] != '/' || pos >= size)
			continue;
		// The letter is consumed even when it is unknown: in "//t" the second slash is taken as
		// the letter, and the "t" is then passed over as plain text.
		const byte directive = data[pos++];
		AudioEffect effect;
		switch (directive) {
		case 't':
			pos = readSubtitle(data, size, pos);
			break;
		case 'x':
			pos = readAudioEffect(data, size, pos, effect);
			_speechCues[effect._frame] = effect;
			break;
		case 'f':
			pos = readAudioEffect(data, size, pos, effect);
			_soundCues[effect._frame] = effect;
			break;
		case 'c':
			pos = readMusicEffect(data, size, pos);
			break;
		default:
			break;
		}
	}
}

uint32 FilmScript::readSubtitle(const byte *data, uint32 size, uint32 pos) {
	pos = skipSpaces(data, size, pos);
	int numbers[4] = { 0, 0, 0, 0 };
	int count = 0;
	Common::String digits;
	// Up to four numbers; other bytes between them are passed over. The speaker marker ends them
	// early and so does the end of the line.
	while (pos < size && count < 4) {
		const byte c = data[pos];
		if (c == kMarker || isLineEnd(c))
			break;
		pos++;
		if (c >= '0' && c <= '9') {
			digits += (char)c;
		} else if (!digits.empty()) {
			numbers[count++] = toNumber(digits);
			digits.clear();
		}
	}
	// A number is stored when a non-digit follows it, so one cut off by the marker, the line end
	// or the end of the data is still waiting here. In "10 20 30 40" followed by the marker, that
	// is the 40.
	if (!digits.empty() && count < 4)
		numbers[count++] = toNumber(digits);
	pos = skipSpaces(data, size, pos);

	Subtitle s;
	s._startFrame = (uint16)numbers[0];
	s._endFrame = (uint16)numbers[1];
	s._x = (int16)numbers[2];
	s._y = (int16)numbers[3];
	while (pos < size) {
		const byte c = data[pos];
		if (c == '\n')
			break;
		// A carriage return ends the text only before a newline or as the last byte; a lone one
		// stays in the text.
		if (c == '\r' && (pos + 1 >= size || data[pos + 1] == '\n'))
			break;
		pos++;
		s._text += (char)(c == kMarker ? '@' : decodeChar(c));
	}
	_subtitles.push_back(s);
	return pos;
}

uint32 FilmScript::readAudioEffect(const byte *data, uint32 size, uint32 pos, AudioEffect &effect) {
	pos = skipSpaces(data, size, pos);
	Common::String digits;
	while (pos < size && data[pos] != ' ' && !isLineEnd(data[pos]))
		digits += (char)data[pos++];
	effect._frame = (uint16)toNumber(digits);
	while (pos < size && !isLineEnd(data[pos])) {
		// Spaces are dropped wherever they stand in the name, so "AB 1" is stored as "AB1".
		if (data[pos] != ' ')
			effect._name += (char)data[pos];
		pos++;
	}
	return pos;
}

uint32 FilmScript::readMusicEffect(const byte *data, uint32 size, uint32 pos) {
	pos = skipSpaces(data, size, pos);
	Common::String digits;
	while (pos < size && data[pos] != ' ' && !isLineEnd(data[pos]))
		digits += (char)data[pos++];
	MusicEffect m;
	m._frame = (uint16)toNumber(digits);
	digits.clear();
	while (pos < size && !isLineEnd(data[pos]))
		digits += (char)data[pos++];
	// The rest of the line still begins with the separating space, which atoi skips.
	m._track = toNumber(digits);
	_musicCues[m._frame] = m;
	return pos;
}

} // End of namespace Zandori
