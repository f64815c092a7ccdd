/*
 * Builds each sound as a whole array of samples from lengths in milliseconds and a rate. The
 * melody, sweep and noise makers compute a value between -1 and 1, scale it by the amplitude and
 * round it through clampSample. Melody and sweep also shape it with envelope, and toUnsigned8
 * converts a finished array.
 */
#include "testing/tones.h"

#include <math.h>

namespace Testing {

double keyFrequency(int key) {
	return 440.0 * pow(2.0, (key - 69) / 12.0);
}

namespace {

// A gain that rises over the first and falls over the last `edge` samples of n.
double envelope(uint32 i, uint32 n, uint32 edge) {
	if (edge == 0)
		return 1.0;
	// Sample 0 gets gain 0; the last one still gets 1 / edge.
	const double in = MIN(1.0, (double)i / edge), out = MIN(1.0, (double)(n - i) / edge);
	return MIN(in, out);
}

int16 clampSample(double v) {
	return (int16)CLIP(lround(v), -32767L, 32767L);
}

} // End of anonymous namespace

Common::Array<int16> synthMelody(const Common::Array<Note> &notes, uint32 rate, int16 amplitude) {
	Common::Array<int16> out;
	for (const Note &note : notes) {
		// In 64 bits, since 22050 * 200000 ms already overflows 32.
		const uint32 n = (uint32)((uint64)rate * note.millis / 1000);
		const double hz = note.key > 0 ? keyFrequency(note.key) : 0.0;
		const uint32 edge = rate / 200;
		for (uint32 i = 0; i < n; i++) {
			if (hz == 0.0) {
				out.push_back(0);
				continue;
			}
			const double phase = 2.0 * M_PI * hz * i / rate;
			const double square = sin(phase) >= 0 ? 1.0 : -1.0;
			const double v = 0.6 * sin(phase) + 0.4 * square;
			out.push_back(clampSample(amplitude * v * envelope(i, n, edge)));
		}
	}
	return out;
}

Common::Array<int16> synthSweep(double fromHz, double toHz, uint32 millis, uint32 rate, int16 amplitude) {
	const uint32 n = (uint32)((uint64)rate * millis / 1000);
	Common::Array<int16> out(n);
	double phase = 0.0;
	for (uint32 i = 0; i < n; i++) {
		const double t = n > 1 ? (double)i / (n - 1) : 0.0;
		// Summed step by step: the current frequency times the elapsed time would end a 200 to
		// 2000 Hz glide at 3800 Hz.
		phase += 2.0 * M_PI * (fromHz + (toHz - fromHz) * t) / rate;
		out[i] = clampSample(amplitude * sin(phase) * (1.0 - t) * envelope(i, n, rate / 200));
	}
	return out;
}

Common::Array<int16> synthNoise(uint32 millis, uint32 rate, int16 amplitude, uint32 seed) {
	const uint32 n = (uint32)((uint64)rate * millis / 1000);
	Common::Array<int16> out(n);
	// A state of 0 would stay 0 through the shifts, so seed 0 runs as 1.
	uint32 state = seed ? seed : 1;
	for (uint32 i = 0; i < n; i++) {
		state ^= state << 13;
		state ^= state >> 17;
		state ^= state << 5;
		const double v = ((double)(state & 0xFFFF) / 32768.0) - 1.0;
		out[i] = clampSample(amplitude * v * (1.0 - (double)i / MAX<uint32>(1, n)));
	}
	return out;
}

Common::Array<byte> toUnsigned8(const Common::Array<int16> &samples) {
	// The shift rounds down, so -1 becomes 127, not 128.
	Common::Array<byte> out(samples.size());
	for (uint32 i = 0; i < samples.size(); i++)
		out[i] = (byte)((samples[i] >> 8) + 128);
	return out;
}

} // End of namespace Testing
