/*
 * Parses the input as a QuickDraw picture and draws it twice on one canvas, first in its own
 * frame, then stretched with another mode. The seeds come from two sides: a picture the Toolbox
 * records from its own drawing calls, and pictures that PictWriter builds around a single bitmap
 * opcode.
 */
#include "fuzz.h"

#include "graphics/mactoolbox/toolbox.h"
#include "graphics/managed_surface.h"
#include "graphics/tests/mactoolbox/toolbox_canvas.h"
#include "graphics/tests/mactoolbox/toolbox_writers.h"

using namespace Graphics::MacToolbox;
using namespace ToolboxWriters;

namespace {

// Takes top, left, bottom, right, while Common::Rect takes left, top, right, bottom: R(0, 0, 3,
// 20) is 20 wide and 3 high.
Common::Rect R(int16 top, int16 left, int16 bottom, int16 right) {
	return Common::Rect(left, top, right, bottom);
}

// A picture recorded by the Toolbox itself: every kind of opcode it writes.
Bytes recorded() {
	Graphics::ManagedSurface sprite(4, 4);
	sprite.clear(kQDBlack);
	ToolboxTest::ToolboxCanvas c(32, 32);
	Toolbox &tb = c.tb;
	PicHandle pic = tb.OpenPicture(R(0, 0, 32, 32));
	tb.ClipRect(R(1, 1, 30, 30));
	tb.PenSize(2, 3);
	tb.PenMode(patXor);
	tb.MoveTo(1, 1);
	tb.LineTo(20, 25);
	tb.FrameRoundRect(R(2, 2, 20, 20), 8, 7);
	Pattern grey;
	// Alternating rows of 0xAA and 0x55 make a one-pixel checkerboard.
	for (int i = 0; i < 8; i++)
		grey.pat[i] = (i & 1) ? 0x55 : 0xAA;
	tb.FillOval(R(5, 5, 25, 25), grey);
	tb.FrameArc(R(0, 0, 30, 30), 45, 200);
	// Until ClosePoly the line calls collect corners instead of drawing; InvertPoly then draws the
	// closed shape.
	PolyHandle poly = tb.OpenPoly();
	tb.MoveTo(3, 3);
	tb.LineTo(28, 10);
	tb.LineTo(9, 27);
	tb.ClosePoly();
	tb.InvertPoly(poly);
	tb.MoveTo(4, 20);
	tb.DrawString("Hello");
	tb.CopyBits(BitMap(&sprite), c.port.portBits, Common::Rect(4, 4), R(10, 10, 18, 18), srcOr, nullptr);
	tb.ClosePicture();
	return Bytes(pic->data.begin(), pic->data.end());
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	PixelRows eight(3, std::vector<byte>(20));
	// The first eight pixels of a row are equal, which gives PackBits a run. The rest differ,
	// which gives it literals: row 0 goes on with 88, 99, 110.
	for (int y = 0; y < 3; y++)
		for (int x = 0; x < 20; x++)
			eight[(size_t)y][(size_t)x] = (byte)(x < 8 ? 35 : x * 11 + y);
	const PixelRows one = { { 1, 0, 1, 1, 0, 0, 0, 1 }, { 0, 1, 0, 0, 1, 1, 1, 0 } };
	seeds.add("recorded", recorded());
	seeds.add("packbits8", PictWriter(R(0, 0, 3, 20)).bits(0x98, R(0, 0, 3, 20), eight, 8, R(0, 0, 3, 20), R(0, 0, 6, 40), 0).finish());
	seeds.add("packbitsrgn4", PictWriter(R(0, 0, 2, 8)).bits(0x99, R(0, 0, 2, 8), one, 4, R(0, 0, 2, 8), R(0, 0, 2, 8), 1).finish());
	seeds.add("bits1", PictWriter(R(0, 0, 2, 8)).bits(0x90, R(0, 0, 2, 8), one, 1, R(0, 0, 2, 8), R(1, 1, 3, 9), 2).finish());
	seeds.add("version1", PictWriter(R(0, 0, 2, 8), true).bits(0x98, R(0, 0, 2, 8), one, 1, R(0, 0, 2, 8), R(0, 0, 2, 8), 0).finish());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	PicHandle pic = Toolbox::pictureFromBytes(data, (uint32)size);
	if (!pic)
		return;
	ToolboxTest::ToolboxCanvas c(64, 48);
	c.tb.DrawPicture(pic, pic->picFrame);
	// The second drawing changes the mode held in the picture itself, so it must come after the
	// first. Its target is 55 wide and 37 high.
	pic->mode = 36;
	c.tb.DrawPicture(pic, R(3, 5, 40, 60));
}
