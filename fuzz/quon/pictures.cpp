// CD-i picture drawing over picture data: the input is a picture's size, draw position, colour
// map and its pixel bytes, as a bitmap or as run-length rows; the choice byte picks clipping,
// transparency, the coding and whether the destination is a view port (with save rectangles)
// or a plain picture. The picture is drawn, read at a few positions, boxed over and filled.

#include "fuzz.h"

#include "fixtures/cdi_pictures.h"
#include "fixtures/quon_fixture.h"

using namespace QuonFixtures;

namespace {

enum {
	kClip = 1,
	kTransparent = 2,
	kRunLength = 4,
	kIntoViewPort = 8
};

Fuzz::Bytes picture(byte width, byte height, int8 x, int8 y, const Fuzz::Bytes &pixels) {
	Fuzz::Bytes b = { width, height, (byte)x, (byte)y, 255, 0 };
	b.insert(b.end(), pixels.begin(), pixels.end());
	return b;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("bitmap-clipped", chosen(kClip | kIntoViewPort, picture(9, 5, -3, 2, Fuzz::Bytes(45, 7))));
	seeds.add("runs-clipped", chosen(kClip | kRunLength, picture(12, 2, -2, -1, { 0x83, 4, 9, 0x87, 0, 1, 2, 0x85, 0 })));
	seeds.add("runs-into-view-port", chosen(kRunLength | kTransparent | kIntoViewPort, picture(6, 1, 3, 3, { 0, 2, 0x81, 3, 0x80, 0 })));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	if (c.restSize < 6)
		return;
	const byte *in = c.rest;
	const int16 w = in[0] % 48 + 1, h = in[1] % 32 + 1;
	const int16 x = (int8)in[2], y = (int8)in[3];
	QuonRig rig(Quon::kEditionFestrelCDi);
	Quon::QuonEngine &engine = rig.engine();
	CdiPictures pics(engine);
	CdiPictures::Bytes pixels(in + 6, c.restSize - 6);
	byte *src;
	if (c.value & kRunLength) {
		// Every row the walk may reach ends inside the data: a row takes at most four bytes of
		// these row ends, when a run before them takes one as its length.
		for (int r = 0; r < 2 * h + 2; r++) {
			pixels.push_back(0x80);
			pixels.push_back(0);
		}
		src = pics.runLength(w, h, pixels, c.value & (kClip | kTransparent));
	} else {
		src = pics.bitmap(w, h, 0, c.value & (kClip | kTransparent));
		if (!pixels.empty())
			memcpy(pics.pixels(src), pixels.data(), MIN<size_t>(pixels.size(), (size_t)w * h));
	}
	src[3] = in[4];
	src[4] = in[5];
	byte *page = pics.bitmap(40, 30, 1, 0, 2, 1);
	byte *dst = (c.value & kIntoViewPort) ? pics.viewPort({ page }, 0, 0, 36, 28) : page;
	engine._recordRects = 1;
	engine.drawPic(src, dst, x, y);
	engine.drawPic(src, dst, -x, -y);
	keep(engine.readPix(src, x, y) + engine.readPix(src, w - 1, h - 1) + engine.readPix(src, 0, h));
	engine._drawInfo.x = x;
	engine._drawInfo.y = y;
	engine._drawInfo.color = in[4];
	engine.quickBox(dst, w, h);
	engine.fillPic(src, in[5]);
	keep(pics.pixels(page)[0]);
}
