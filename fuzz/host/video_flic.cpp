/*
 * Plays the input as a FLIC animation. The seeds are an FLC with a full first frame and two
 * deltas, and an FLI with one full frame.
 */
#include "fuzz.h"
#include "video_target.h"

#include "video/flic_decoder.h"
#include "video/tests/video_writers.h"

using namespace VideoTest;

namespace {

Bytes pattern(uint16 w, uint16 h, int shift) {
	Bytes out;
	for (int i = 0; i < w * h; i++)
		out.push_back((byte)(i * 3 + shift));
	return out;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	byte palette[768];
	for (int i = 0; i < 768; i++)
		palette[i] = (byte)i;
	// FLC deltas work on pairs of pixels, so an odd width leaves a last pixel to be handled alone.
	const uint16 w = 13, h = 5;
	const VideoTest::Bytes a = pattern(w, h, 0), b = pattern(w, h, 5);
	FlicWriter flc(w, h, 50);
	flc.addFrame({ FlicWriter::color256(palette), FlicWriter::byteRun(a.data(), w, h) });
	// Each delta needs the frame before it: this one turns a into b, the next turns b back into a.
	flc.addFrame({ FlicWriter::deltaFLC(a.data(), b.data(), w, h) });
	flc.addFrame({ FlicWriter::deltaFLC(b.data(), a.data(), w, h) }, false);
	seeds.add("flc", flc.finish());
	FlicWriter fli(w, h, 5, true);
	fli.addFrame({ FlicWriter::color256(palette, 10, 20), FlicWriter::byteRun(b.data(), w, h) });
	seeds.add("fli", fli.finish());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Video::FlicDecoder decoder;
	playVideo(decoder, data, size);
}
