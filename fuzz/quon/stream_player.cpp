// The stream player over a raw-sector file: the input is the file, opened as a path and played
// from a sector the choice byte picks, with channel lists of one or two sectors a buffer on
// every channel (ring or chain), some channels sent to the loudspeaker, until the play ends.

#include "fuzz.h"

#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/cdi_display.h"
#include "fixtures/rtf_writer.h"
#include "quon/cdi/devices.h"

using namespace QuonFixtures;
typedef QuonFixtures::Bytes QBytes;

namespace {

void ignoreSignal(int32 code) {
	Fuzz::keep((uint32)code);
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	RtfWriter w;
	w.header(dataRecord(0x100, { { 1, 1, 40, 1 } }));
	w.sectors(3, RtfWriter::kVideo, 1).sectors(2, RtfWriter::kAudio, 3, 1);
	w.sector(RtfWriter::kData | RtfWriter::kTrigger, 2).sector(RtfWriter::kData | RtfWriter::kEor, 1);
	w.sectors(2, RtfWriter::kData, 0).sector(RtfWriter::kData | RtfWriter::kEor | RtfWriter::kEof, 0);
	seeds.add("mixed", chosen(0x00, w.bytes()));
	seeds.add("from-sector-1", chosen(0x15, w.bytes()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	Testing::TestHost host;
	if (!host.writeGameFile("fuzz.rtf", c.rest, (uint32)c.restSize))
		return;
	Quon::CdiCompositor compositor(kCdiBgra);
	Quon::CdiAudio audio(host.mixer());
	Quon::CdiStreamPlayer player(&compositor, &audio, ignoreSignal);
	int32 path = player.openPath("fuzz.rtf");
	if (path < 0)
		return;

	static const uint32 kUnits[3] = { 2324, 2304, 2048 };
	Quon::DsPcl entries[3][32];
	Quon::DsPcl *tables[3][32] = {};
	Common::Array<byte> memory[3][32];
	const uint32 sectors = 1 + ((c.value >> 4) & 1);
	for (int k = 0; k < 3; k++) {
		for (int ch = 0; ch < (k == 1 ? 16 : 32); ch++) {
			memory[k][ch].resize(kUnits[k] * sectors);
			entries[k][ch].buffer = memory[k][ch].data();
			entries[k][ch].sectors = sectors;
			entries[k][ch].signal = (uint16)(0x100 + 4 * k);
			// A ring keeps full entries in the table, which fails the play.
			entries[k][ch].next = (c.value & 0x20) ? &entries[k][ch] : nullptr;
			tables[k][ch] = &entries[k][ch];
		}
	}
	Quon::DsPcb pcb;
	pcb.records = 1 + (c.value & 3);
	pcb.channels = (c.value & 0x40) ? 0xFFFFFFFF : 0x0000000F;
	pcb.audioChannels = (c.value & 0x80) ? 0x0008 : 0;
	pcb.signal = 0x140;
	pcb.videoList = tables[0];
	pcb.audioList = tables[1];
	pcb.dataList = tables[2];
	player.seekPath(path, (int32)(((c.value >> 2) & 3) * 2048), 0);
	if (player.ssPlay(path, &pcb) != 0)
		return;
	for (int step = 0; step < 400 && player.playing(); step++) {
		host.advanceTime(40);
		player.advance(g_system->getMillis());
	}
	keep(pcb.status);
	player.closePath(path);
}
