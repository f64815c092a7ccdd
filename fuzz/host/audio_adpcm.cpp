// The headerless and block ADPCM kinds: the first byte chooses the kind, the channels and the
// block size.

#include "audio_target.h"
#include "fuzz.h"

#include "audio/decoders/adpcm.h"

namespace {

const Audio::ADPCMType kTypes[] = { Audio::kADPCMOki, Audio::kADPCMMSIma, Audio::kADPCMMS, Audio::kADPCMDVI,
                                    Audio::kADPCMApple };
const uint32 kBlockAligns[] = { 0, 1, 7, 36, 256, 2048 };

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	const Bytes samples = Bytes{ 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0 };
	Bytes ima = { 0x00, 0x10, 20, 0 };
	for (int i = 0; i < 32; i++)
		ima.push_back((byte)(i * 37));
	Bytes ms = { 0, 0x40, 0, 0x10, 0, 0x20, 0 };
	for (int i = 0; i < 25; i++)
		ms.push_back((byte)(i * 13));
	Bytes apple = { 0x12, 0x05 };
	for (int i = 0; i < 32; i++)
		apple.push_back((byte)(i * 29));
	// Choice: kind (0-4) + 5 * (stereo) + 10 * block size index.
	seeds.add("oki", chosen(0, samples));
	seeds.add("ima", chosen(1 + 10 * 3, ima));
	seeds.add("ms", chosen(2 + 10 * 4, ms));
	seeds.add("dvi-stereo", chosen(3 + 5, samples));
	seeds.add("apple", chosen(4, apple));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const Audio::ADPCMType type = kTypes[c.value % 5];
	const int channels = c.value / 5 % 2 + 1;
	const uint32 blockAlign = kBlockAligns[c.value / 10 % 6];
	playAudio(Audio::makeADPCMStream(memoryStream(c.rest, c.restSize), DisposeAfterUse::YES, (uint32)c.restSize, type,
	                                 22050, channels, blockAlign));
}
