// The close-up panel file reader, in both byte orders, over the fixture panel writer's files;
// a panel that loads is drawn and clicked.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/substream.h"

#include "fixtures/mirvex_fixtures.h"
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
	// A picture far wider than its rows of one byte.
	PanelImage wide;
	wide.width = wide.height = 32767;
	wide.rowBytes = 1;
	wide.packed = true;
	wide.data.assign(32767, 0xFF);
	PanelSpriteSpec s;
	s.frame(0).at(10, 10);
	Bytes b(1, 0);
	const Bytes file = PanelWriter(false).picture(wide, PanelImage(), Common::Rect(0, 0, 16, 16)).sprite(s).bytes();
	b.insert(b.end(), file.begin(), file.end());
	seeds.add("panel-wide", b);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	const bool mac = data[0] & 1;
	{
		Common::SeekableReadStreamEndianWrapper in(new Common::MemoryReadStream(data + 1, (uint32)(size - 1)), mac);
		Mirvex::PanelFile panel;
		if (!Mirvex::readPanelFile(in, mac, panel))
			return;
	}
	// What loads is drawn and clicked as the game does it: the DOS look for the DOS layout, the
	// Macintosh colour look for the Macintosh one.
	MirvexRig rig(mac ? Mirvex::kEditionMac : Mirvex::kEditionDOS, MapBuilder(), mac ? "macintosh" : nullptr);
	Mirvex::MirvexEngine &e = rig.engine();
	if (!writeFile(rig.host().gameDir() + "/fuzz.pic", data + 1, size - 1))
		return;
	e._color256.resize(145 * 7);
	if (!e.loadAnimation("fuzz"))
		return;
	e.updateViewportLayout();
	e.drawAnimation();
	const Common::Point o = e.panelOrigin();
	uint32 sum = (uint32)e.animPictures.size() + (uint32)e.animSprites.size();
	for (int y = 0; y < 264; y += 33)
		for (int x = 0; x < 416; x += 52)
			sum += (uint32)e.whichSprite(Common::Point((int16)(o.x + x), (int16)(o.y + y)));
	keep(sum);
}
