// The close-up panel file reader, in both byte orders, over the fixture panel writer's files.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/substream.h"

#include "fixtures/panel_writer.h"
#include "mirvex/panel.h"

using namespace MirvexFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	for (bool mac : { false, true }) {
		PanelWriter w(mac);
		w.background(Common::Rect(0, 0, 416, 264), Common::Rect(8, 8, 24, 16), PanelImage::filled(16, 8, 0xFF),
		             PanelImage::filled(16, 8, 0x0F, true))
		    .picture(PanelImage::filled(16, 8, 0xF0, true), PanelImage::filled(16, 8, 0xFF), Common::Rect(10, 10, 26, 18));
		PanelSpriteSpec s;
		s.frame(0).frame(0, 2, 2).at(40, 30);
		w.sprite(s);
		// The first byte tells the reader the byte order.
		Bytes b(1, mac ? 1 : 0);
		const Bytes file = w.bytes();
		b.insert(b.end(), file.begin(), file.end());
		seeds.add(mac ? "panel-mac" : "panel-dos", b);
	}
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	const bool mac = data[0] & 1;
	Common::SeekableReadStreamEndianWrapper in(new Common::MemoryReadStream(data + 1, (uint32)(size - 1)), mac);
	Mirvex::PanelFile panel;
	if (!Mirvex::readPanelFile(in, mac, panel))
		return;
	uint32 sum = (uint32)panel.pictures.size() + (uint32)panel.sprites.size();
	for (const auto &p : panel.pictures)
		sum += p->image->data.empty() ? 0 : p->image->data.back();
	keep(sum);
}
