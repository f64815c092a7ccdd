/*
 * Plays the input through the AVI decoder by way of the shared playVideo. The seeds vary the sound
 * format, the index and the picture compression.
 */
#include "fuzz.h"
#include "video_target.h"

#include "video/avi_decoder.h"
#include "video/tests/video_writers.h"

using namespace VideoTest;

void Fuzz::writeSeeds(Seeds &seeds) {
	AviOptions plain;
	Common::Array<AviFrame> frames(3);
	for (uint i = 0; i < frames.size(); i++)
		for (int p = 0; p < plain.width * plain.height; p++)
			frames[i].pixels.push_back((byte)(p + i * 7));
	frames[1].newPalette = VideoTest::Bytes(768, 0x40);
	frames[2].empty = true;
	seeds.add("8bit", writeAvi(plain, frames, VideoTest::Bytes()));

	AviOptions sound = plain;
	sound.audioRate = 11025;
	sound.audioBits = 16;
	sound.audioChannels = 2;
	sound.audioFirst = true;
	sound.topDown = true;
	seeds.add("sound", writeAvi(sound, frames, VideoTest::Bytes(1200, 0x11)));

	AviOptions ima = plain;
	ima.audioRate = 22050;
	ima.audioFormat = 0x11;
	ima.audioBlockAlign = 36;
	// A mono IMA block of 36 bytes has a 4-byte header holding one sample, then 32 bytes of two
	// samples each: 1 + 64 = 65.
	ima.audioSamplesPerBlock = 65;
	ima.writeIndex = false;
	seeds.add("ima", writeAvi(ima, frames, VideoTest::Bytes(36 * 3, 0x37)));

	AviOptions rle = plain;
	rle.compression = 1;
	Common::Array<AviFrame> packed(2);
	packed[0].raw = VideoTest::Bytes{ 8, 1, 8, 2, 8, 3, 8, 4, 0, 1 };
	// In order: skip 2 right and 1 row, a run of three 9s, end of line, three literal pixels with
	// a pad byte, end of picture.
	packed[1].raw = VideoTest::Bytes{ 0, 2, 2, 1, 3, 9, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1 };
	seeds.add("rle8", writeAvi(rle, packed, VideoTest::Bytes()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Video::AVIDecoder decoder;
	playVideo(decoder, data, size);
}
