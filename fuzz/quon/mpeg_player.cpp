// The MPEG decoder board over the sectors of a clip: the input is the sectors' user data end to
// end, 2324 bytes each; the choice byte picks which of every eight are audio sectors (2304 of
// their bytes). The sectors arrive as the stream player hands them over, with the clock moving
// on, then the data ends and the pictures left are decoded.

#include "fuzz.h"

#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/cdi_display.h"
#include "fixtures/mpeg_clip.h"
#include "quon/cdi/devices.h"

using namespace QuonFixtures;

namespace {

void ignoreSignal(int32 code) {
	Fuzz::keep((uint32)code);
}

Fuzz::Bytes joined(const std::vector<MpegSector> &sectors) {
	Fuzz::Bytes out;
	for (const MpegSector &s : sectors) {
		out.insert(out.end(), s.user.begin(), s.user.end());
		out.resize(out.size() + 2324 - s.user.size(), 0);
	}
	return out;
}

const uint32 kSector = 2324;

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	// The clip makers put audio behind every four video sectors; choice 0x10 reads sector 4 of
	// every eight as audio.
	const QuonFixtures::Bytes audio = silentMpegAudio(12);
	QuonFixtures::Bytes sequence = { 0x00, 0x00, 0x01, 0xB3, 0x16, 0x00, 0xF0, 0x13, 0xFF, 0xFF, 0xE0, 0x18 };
	sequence.resize(6000, 0x00);
	seeds.add("hand-made", chosen(0x10, joined(mpegSectors(sequence, audio))));
	if (canEncodeMpeg())
		seeds.add("clip", chosen(0x10, joined(mpegSectors(encodeMpegVideo(2, 64, 48), audio))));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	Testing::TestHost host;
	Quon::CdiCompositor compositor(kCdiBgra);
	Quon::CdiMpegPlayer player(&compositor, kCdiBgra, ignoreSignal);
	Quon::DsPcl list;
	player.videoCreate(1);
	player.videoShow();
	player.videoTrigger(0x1042);
	player.videoPlay(&list, -1);
	const size_t sectors = c.restSize / kSector;
	for (size_t i = 0; i < sectors && i < 200; i++) {
		const bool audio = (c.value >> (i % 8)) & 1;
		player.playSector(c.rest + i * kSector, audio ? 2304 : kSector);
		player.driveSector();
		host.advanceTime(13);
		player.advance(host.millis());
	}
	player.endOfSectors();
	for (int i = 0; i < 20; i++) {
		host.advanceTime(100);
		player.advance(host.millis());
	}
	byte status[32];
	Fuzz::keep((uint32)player.videoStatus(status));
	player.videoRelease();
}
