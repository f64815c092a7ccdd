// The intro film's script: the whole input is one script.

#include "fuzz.h"

#include "fixtures/film_writer.h"
#include "zandori/film_script.h"

using namespace ZandoriFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	// The last literal is split after \x02 because a hex escape takes in every hex digit that
	// follows, and the C of "Cut" is one.
	seeds.add("all", subtitleLine(0, 1, 100, 150, "\x08\x05Once upon a time") + cueLine('x', 1, "VOICE1") +
	                     cueLine('f', 2, "BANG 2") + cueLine('c', 0, "7") + "/t 5 6\x08\x02" "Cut");
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Zandori::FilmScript s;
	// At most 1048576 bytes are parsed, so the cast to 32 bits loses nothing.
	s.parse(data, (uint32)MIN<size_t>(size, 1 << 20));
	uint32 sum = s._speechCues.size() + s._soundCues.size() + s._musicCues.size();
	for (const Zandori::Subtitle &t : s._subtitles)
		sum += t._text.size() + t._startFrame + t._endFrame + (uint16)t._x + (uint16)t._y;
	keep(sum);
}
