#ifndef TESTING_TONES_H
#define TESTING_TONES_H

// Synthetic sound for fixture builders: melodies, sweeps and noise as signed 16-bit mono
// samples, for packing into an engine's own sound and music formats.

#include "common/array.h"
#include "common/types.h"

namespace Testing {

// A note of a melody: a MIDI key number (69 is the A of 440 Hz; 0 is a rest) and its length.
struct Note {
	int key;
	uint32 millis;
};

// The frequency of a MIDI key number in Hz.
double keyFrequency(int key);

// The notes played one after the other, each a soft square-and-sine tone that fades in and out
// over a few milliseconds, so that the joins do not click.
Common::Array<int16> synthMelody(const Common::Array<Note> &notes, uint32 rate, int16 amplitude = 8000);
// A tone gliding from fromHz to toHz, fading out towards its end.
Common::Array<int16> synthSweep(double fromHz, double toHz, uint32 millis, uint32 rate, int16 amplitude = 8000);
// White noise fading out over its length (the same samples for the same seed).
Common::Array<int16> synthNoise(uint32 millis, uint32 rate, int16 amplitude = 8000, uint32 seed = 1);

// The samples as unsigned 8-bit (128 is silence).
Common::Array<byte> toUnsigned8(const Common::Array<int16> &samples);

} // End of namespace Testing

#endif
