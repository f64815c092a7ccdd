// The CD-i audio device over sound-group bytes: the choice byte is the coding; the first four
// bytes of the rest set the attenuation and the two after them the loop points. The groups go
// out as disc sectors, as a sound map played (looped when the loop points allow) while the
// mixer pulls, and interleaved as the block mixer's mono channels.

#include "fuzz.h"

#include <string.h>

#include "audio/mixer.h"
#include "common/endian.h"

#include "fixtures/sound_groups.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"

using namespace QuonFixtures;
typedef QuonFixtures::Bytes QBytes;

namespace {

const size_t kHeader = 6;
const uint32 kMaxGroups = 18 * 8;

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	SoundGroup g;
	for (int u = 0; u < 8; u++)
		g.unit(u, (byte)(0x10 * (u & 3) + 8 + u), [u](int s) { return (s * 7 + u) % 16; });
	QBytes header;
	for (byte b : { 0x00, 0x2D, 0x00, 0x2D, 0x01, 0x03 })
		header.push_back(b);
	QBytes mono = header;
	mono.push_back(g.repeated(20));
	seeds.add("mono-half-rate", chosen(0x04, mono));
	QBytes stereo = header;
	stereo.push_back(g.repeated(36));
	seeds.add("stereo", chosen(0x01, stereo));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	if (c.restSize < kHeader)
		return;
	const byte coding = c.value;
	const byte *groups = c.rest + kHeader;
	const uint32 groupCount = MIN<uint32>((uint32)((c.restSize - kHeader) / 128), kMaxGroups);

	Audio::MixerImpl mixer(Quon::CdiAudio::kOutputRate);
	mixer.setReady(true);
	Common::Array<byte> pulled(378 * 4);
	Quon::CdiAudio audio(&mixer);
	audio.setAttenuation(READ_BE_UINT32(c.rest));

	// Disc sectors, the last one filled up with silence.
	for (uint32 g = 0; g < groupCount; g += 18) {
		Common::Array<byte> sector(Quon::CdiAudio::kSectorAudioSize);
		memset(sector.data(), 0, sector.size());
		memcpy(sector.data(), groups + 128 * g, 128 * MIN<uint32>(18, groupCount - g));
		audio.playDiscSector(coding, sector.data());
		mixer.mixCallback(pulled.data(), pulled.size());
	}
	audio.stopDisc();

	// The sound map.
	if (groupCount > 0) {
		byte *map = nullptr;
		if (audio.smCreat(coding, (int32)groupCount, &map) == 1) {
			memcpy(map, groups, 128 * groupCount);
			audio.sdLoop(1, c.rest[4], c.rest[5], 2);
			Quon::DsStatBlock status;
			uint32 now = 0;
			if (audio.smOut(1, &status, now) == 0) {
				for (int step = 0; step < 400 && !(status.status & 1); step++) {
					now += 10;
					audio.pump(now);
					mixer.mixCallback(pulled.data(), pulled.size());
				}
			}
			audio.smClose(1);
		}
	}

	// Two mono groups interleaved into two stereo ones, decoded.
	if (groupCount >= 2) {
		byte stereo[256];
		Quon::QuonEngine::fhaMixMonoToStereo(groups, groups + 128, stereo, 1);
		Common::Array<int16> out(Quon::CdiAudio::kMaxFrames * 2);
		int32 frames = audio.decodeGroups(coding, stereo, 2, out.data());
		uint32 sum = (uint32)frames;
		for (int32 i = 0; i < 2 * frames; i++)
			sum += (uint16)out[i];
		keep(sum);
	}
	uint32 sum = 0;
	for (byte b : pulled)
		sum += b;
	keep(sum);
}
