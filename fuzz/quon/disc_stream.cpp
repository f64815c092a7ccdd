// The disc stream layer over a real-time file: the input is the file; its data record and the
// maps of its first records are read, up to four labels of the first record are sought and a
// play of a few records runs into buffers sized by the maps' size lists (or by the buffers'
// own sizes), until it ends, fails or has run for two seconds.

#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/cdi_game.h"
#include "fixtures/rtf_writer.h"
#include "quon/quon.h"

using namespace QuonFixtures;
typedef QuonFixtures::Bytes QBytes;

namespace {

void ignoreBuffer(uint32 reason, Quon::DsBuffer *buffer) {
	Fuzz::keep(reason ^ buffer->status);
}

void ignoreEvent(uint32 reason, uint32 status) {
	Fuzz::keep(reason ^ status);
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	RtfMap map;
	map.items[0] = 3;
	map.lists[0] = { 0xFF, 1, 0x00, 2 };
	map.items[2] = 1;
	map.lists[2] = { 0x00, 1 };
	map.labels.push_back({ 2, 1, { 0, 0, 0 } });
	map.labels.push_back({ 3, 0x82, { 1, 0, -1 } });
	QBytes mapBytes = recordMap(map);
	RtfWriter w;
	w.header(dataRecord(0x20, { { 1, 1, (uint16)mapBytes.size(), 1 }, { 1, 1, (uint16)mapBytes.size(), 1 } }));
	w.data(mapBytes);
	w.sectors(2, RtfWriter::kVideo, 1).sector(RtfWriter::kAudio, 2).sector(RtfWriter::kVideo | RtfWriter::kTrigger, 1);
	w.sector(RtfWriter::kData | RtfWriter::kEor, 1).sector(RtfWriter::kData | RtfWriter::kEor | RtfWriter::kEof, 1);
	seeds.add("one-label", chosen(0x00, w.bytes()));
	seeds.add("two-labels-own-sizes", chosen(0x15, w.bytes()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const QBytes input(c.rest, c.restSize);
	inCDiGame([&](Quon::QuonEngine &e, Testing::TestHost &host) {
		if (!host.writeGameFile("fuzz.rtf", input.data(), input.size()) || e.dsInit(2, 1, 1) != 0)
			return;
		e._dsRecordCb = e._dsTriggerCb = e._dsAbortCb = e._dsErrorCb = ignoreEvent;
		e._dsPlayFlags = (c.value & 0x10) ? Quon::QuonEngine::kDsBufferSizes : 0;
		Quon::DsFile file;
		QBytes record(2048);
		if (e.dsOpen(&file, "fuzz.rtf", 0, record.data(), 1) < 0)
			return;
		QBytes maps[4];
		for (int i = 0; i < 4; i++) {
			maps[i].resize(2 * 2048);
			e.dsLoadRtrMap(&file, i, maps[i].data(), 2);
		}
		const uint32 first = (uint32)(file.dataRecordSize >= 6 ? (record[4] << 8 | record[5]) : 0) << 16;
		const int count = 1 + (c.value & 3);
		uint32 labels[4];
		for (int i = 0; i < count; i++)
			labels[i] = first | (uint32)i;
		Quon::DsBuffer buffers[4][3][3];
		QBytes memory[4][3][3];
		Quon::DsBufferSet sets[4];
		Quon::DsBufferSet *setList[4];
		for (int ch = 0; ch < count; ch++) {
			for (int kind = 0; kind < 3; kind++) {
				for (int b = 0; b < 3; b++) {
					int32 bytes = e.dsBufferSize(&file, labels[ch], kind + 1, b, nullptr);
					if (bytes <= 0 || bytes > 255 * 2324)
						bytes = 2324;
					memory[ch][kind][b].resize(bytes);
					e.dsBufferInit(&buffers[ch][kind][b], b < 2 ? &buffers[ch][kind][b + 1] : &buffers[ch][kind][0],
					               memory[ch][kind][b].data(), (uint32)bytes, ignoreBuffer, 0);
				}
			}
			e.dsBufferSetInit(&sets[ch], buffers[ch][0], buffers[ch][1], buffers[ch][2]);
			setList[ch] = &sets[ch];
		}
		if (e.dsSeek(&file, count, labels) == 0 && e.dsPlay(setList, 1 + ((c.value >> 2) & 3)) == 0) {
			const uint32 end = host.millis() + 2000;
			while (e._dsPlaying && (int32)(host.millis() - end) < 0)
				e.pumpSignals();
			if (e._dsPlaying)
				e.dsAbort();
			pumpFor(e, host, 20);
		}
		e.dsClose(&file);
		e.dsTerm();
	});
}
