/*
 * Opens the same bytes twice: MacResManager supplies the lists of resource ids, and the Toolbox,
 * through its own open file, loads and draws what those ids name. Both opens must succeed before
 * anything is drawn, and the fonts are loaded before the first text call.
 */
#include "fuzz.h"

#include "common/macresman.h"
#include "common/tests/format_writers.h"
#include "graphics/mactoolbox/toolbox.h"
#include "graphics/managed_surface.h"
#include "graphics/tests/mactoolbox/toolbox_canvas.h"
#include "graphics/tests/mactoolbox/toolbox_writers.h"

using namespace Graphics::MacToolbox;
using namespace ToolboxWriters;
using FormatWriters::MacResource;

namespace {

// Four ASCII characters with the first in the top byte: 0x46, 0x4F, 0x4E, 0x44 are F, O, N, D.
const uint32 kFOND = 0x464F4E44, kNFNT = 0x4E464E54, kFONT = 0x464F4E54, kPICT = 0x50494354, kICON = 0x49434F4E;

Bytes font() {
	return writeNFNT({ { 'A', 4, { ".#.", "#.#", "###", "#.#", "..." } }, { 'B', 3, { "##", "##", "#.", "##", ".#" } } }, 4, 1);
}

} // End of anonymous namespace

// The input is a resource fork: its families, pictures and icons are read and drawn.
void Fuzz::writeSeeds(Seeds &seeds) {
	const Bytes pict = PictWriter(Common::Rect(8, 2)).op(0x0031).rect(Common::Rect(0, 0, 4, 2)).finish();
	// The family refers to 32012 for size 12 and to 12 for size 24, so it leads to both an NFNT
	// and a FONT resource.
	seeds.add("fonts", FormatWriters::writeResourceFork({ { kNFNT, 32012, "", font() },
	                                                      { kFONT, 12, "", font() },
	                                                      { kFOND, 250, "Drav", writeFOND(250, { { 12, 0, 32012 }, { 24, 1, 12 } }) },
	                                                      { kPICT, 1, "", pict },
	                                                      { kICON, 257, "", writeICON({ "#..#", ".##." }) } }));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	FormatWriters::MemoryArchive archive;
	archive.put("F.rsrc", Bytes(data, data + size));
	Common::MacResManager res;
	if (!res.open("F", archive))
		return;
	ToolboxTest::ToolboxCanvas c(64, 48);
	Toolbox &tb = c.tb;
	const int16 file = tb.OpenResFile("F", archive);
	if (file < 0)
		return;
	tb._loadFonts(file);
	for (uint16 id : res.getResIDArray(kFOND)) {
		tb.TextFont((int16)id);
		// The seed's family lists 12 and 24 but not 7, so the last size has no exact match there.
		for (int16 size : { 12, 24, 7 }) {
			tb.TextSize(size);
			// 25 is 1 + 8 + 16, three style bits at once; size 12 stays plain.
			tb.TextFace(size == 12 ? 0 : 25);
			tb.MoveTo(2, 30);
			// The seed's font holds only A and B, so Z and 0xA5 take the path for missing
			// characters.
			tb.DrawString("ABZ\xA5");
			tb.StringWidth("BA");
		}
	}
	for (uint16 id : res.getResIDArray(kPICT)) {
		PicHandle pic = tb.GetPicture((int16)id);
		if (pic)
			tb.DrawPicture(pic, Common::Rect(0, 0, 64, 48));
	}
	for (uint16 id : res.getResIDArray(kICON))
		tb.PlotIcon(Common::Rect(0, 0, 40, 40), tb.GetIcon((int16)id));
}
