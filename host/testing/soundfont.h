#ifndef TESTING_SOUNDFONT_H
#define TESTING_SOUNDFONT_H

// A small SoundFont (version 2 RIFF "sfbk") for the General MIDI synthesizer's tests: each preset
// plays one looped single-cycle wave of 441 Hz at 44100 Hz (root key 69), held as long as its key
// and released over half a second.

#include "common/array.h"
#include "common/types.h"

namespace Testing {

enum SoundFontWave {
	kSoundFontSine,
	kSoundFontSquare,
	kSoundFontSaw
};

struct SoundFontPreset {
	uint16 bank; // 128 for the percussion channel
	uint16 program;
	SoundFontWave wave;
};

Common::Array<byte> makeSoundFont(const Common::Array<SoundFontPreset> &presets);

} // End of namespace Testing

#endif
