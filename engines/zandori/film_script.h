#ifndef ZANDORI_FILM_SCRIPT_H
#define ZANDORI_FILM_SCRIPT_H

// The intro film's script: a text of directives, each a '/' and a letter: "/t" a subtitle for a
// range of pictures at a place, "/x" a speech cue, "/f" a sound cue and "/c" a music cue at a
// picture.

#include "common/array.h"
#include "common/hashmap.h"
#include "common/str.h"
#include "common/types.h"

namespace Zandori {

struct Subtitle {
	uint16 _startFrame = 0;
	uint16 _endFrame = 0;
	int16 _x = 0;
	int16 _y = 0;
	Common::String _text;
};

struct AudioEffect {
	uint16 _frame = 0;
	Common::String _name;
};

struct MusicEffect {
	uint16 _frame = 0;
	int32 _track = 0;
};

struct FilmScript {
	Common::Array<Subtitle> _subtitles;
	Common::HashMap<uint16, AudioEffect> _speechCues;
	Common::HashMap<uint16, AudioEffect> _soundCues;
	Common::HashMap<uint16, MusicEffect> _musicCues;

	// Reads every directive of the script; a later cue for the same picture replaces an earlier.
	void parse(const byte *data, uint32 size);

	// The script's code page to the codes of the game's own texts.
	static byte decodeChar(byte c);

private:
	uint32 readSubtitle(const byte *data, uint32 size, uint32 pos);
	uint32 readAudioEffect(const byte *data, uint32 size, uint32 pos, AudioEffect &effect);
	uint32 readMusicEffect(const byte *data, uint32 size, uint32 pos);
};

} // End of namespace Zandori

#endif
