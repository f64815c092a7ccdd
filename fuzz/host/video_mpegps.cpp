// The MPEG program-stream reader: packs, packets and their headers, the video sequence found
// in them (the pictures themselves are decoded by the codec library).

#include "fuzz.h"
#include "video_target.h"

#include "video/mpegps_decoder.h"
#include "video/tests/mpegps_writer.h"

using namespace VideoTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	const VideoTest::Bytes intra = encodeClip(3, 1, 0);
	const VideoTest::Bytes predicted = encodeClip(6, 6, 2);
	seeds.add("intra", wrapProgramStream(intra, 400, false));
	seeds.add("predicted", wrapProgramStream(predicted, 300, true));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Video::MPEGPSDecoder decoder(0.0);
	playVideo(decoder, data, size, 12);
}
