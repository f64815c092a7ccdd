// The 4X movie reader: its RIFF lists, frame index and sound tracks (the pictures themselves
// are decoded by the codec library).

#include "fuzz.h"
#include "video_target.h"

#include "video/4xm_decoder.h"
#include "video/tests/fourxm_writer.h"

using namespace VideoTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	const int plain[6] = {24, 0, 0, 0, 0, 0};
	const int quadrants[6] = {24, -24, 24, 0, 0, 0};
	Movie pictures;
	pictures.frames = {{intraPicture(plain)}, {intraPicture(quadrants)}, {soundChunk(5, VideoTest::Bytes(16, 0))}};
	seeds.add("pictures", pictures.build());

	Movie sound;
	sound.sound = true;
	for (int f = 0; f < 3; f++) {
		VideoTest::Bytes pcm;
		for (int i = 0; i < 24; i++)
			pcm.push_back((byte)(f * 40 + i * 7));
		sound.frames.push_back({intraPicture(plain), soundChunk(1, VideoTest::Bytes(24, 0x55)), soundChunk(0, pcm)});
	}
	seeds.add("sound", sound.build());

	Movie sound8 = sound;
	sound8.soundChannels = 1;
	sound8.soundBits = 8;
	sound8.version = 0x00010000;
	seeds.add("sound8", sound8.build());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Video::FourXMDecoder decoder;
	playVideo(decoder, data, size);
}
