// The typed resources: the first byte chooses the reader (picture, palette, script program,
// text, animation); an animation's cels are then decoded, scaled and drawn mirrored and not,
// and its elements drawn on a screen.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/ptr.h"
#include "graphics/pixelformat.h"

#include "fixtures/resource_writers.h"
#include "tormvale/animation.h"
#include "tormvale/cel.h"
#include "tormvale/resources.h"
#include "tormvale/screen.h"

using namespace TormvaleFixtures;

namespace {

// The values are what the input's first byte gives modulo kTargetCount, so 2 and 7 both choose the
// script reader. Renumbering them would send inputs already stored to other readers. kTargetCount
// has to stay one above the last reader.
enum Target {
	kPicture = 0,
	kPalette = 1,
	kScript = 2,
	kText = 3,
	kAnimation = 4,
	kTargetCount = 5
};

// Draws on a small surface of 64 by 48 at places where a cel easily crosses its edges, so that
// clipping is put to work as well as decoding. At most 16 cels are drawn.
uint32 drawCels(const Tormvale::AnimationResource &res) {
	Graphics::Surface target;
	target.create(64, 48, Graphics::PixelFormat::createFormatCLUT8());
	uint32 sum = 0;
	for (uint i = 0; i < res.getCelCount() && i < 16; i++) {
		const Tormvale::AnimationCel &cel = *res.getCel(i);
		// Cels above 1048576 pixels are skipped before any memory is taken for them: 1024 by 1024
		// is still drawn, 2048 by 1024 is not.
		if ((uint32)cel.width * cel.height > 1 << 20)
			continue;
		Common::ScopedPtr<Graphics::Surface> s(Tormvale::decompressAnimationCel(cel));
		sum += s->w + s->h;
		// The scoped pointer deletes the Surface object but not the pixels it points to, so they
		// are freed by hand while the object still exists.
		s->free();
		Tormvale::AnimationCelReader reader(cel);
		Tormvale::AnimationCelDrawer<Tormvale::AnimationCelReader>().draw(reader, target, 60, 10, 0, 0, 63, 47, true);
		// The first reader has already been used by a draw, so the scaling filter gets a new one
		// on the same cel. This draw starts left of the surface, on its last row.
		Tormvale::AnimationCelReader reader2(cel);
		Tormvale::AnimationCelScalingFilter filter(reader2, 37);
		Tormvale::AnimationCelDrawer<Tormvale::AnimationCelScalingFilter>().draw(filter, target, -3, 47, 0, 0, 63, 47, false);
	}
	sum += *(byte *)target.getBasePtr(63, 47);
	target.free();
	return sum;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("picture", chosen(kPicture, pictureBytes(3, 2, { 1, 2, 3, 4, 5, 6 })));
	seeds.add("palette", chosen(kPalette, TormvaleFixtures::Bytes(768, 7)));
	seeds.add("script", chosen(kScript, scriptBytes({ { 1, 2 }, { 3 }, { 4, 5, 6 } })));
	seeds.add("text", chosen(kText, TextBuilder()
	                                      .item("M_NEWG", { { "New game" } })
	                                      .item("LONGEST", { { "a", "" }, {}, { "b" } }, true, 4)
	                                      .soundPak("ESPEECH")
	                                      .build()));
	const TormvaleFixtures::Bytes row = { 1, 2, 1, 3, 1, 2, 3, 4, 5, 6, 7, 1 };
	seeds.add("animation", chosen(kAnimation, AnimationBuilder()
	                                              .element(1, { { 1, 5, 0x80, { { 3, -4 } } } })
	                                              .cel(10, 1, { row })
	                                              .cel(4, 2, { celRow({}, 4), celRow({ { 0, { 9, 8, 7, 6 } } }, 0) })
	                                              .frameList({ { 0, 5, 1, 2 } })
	                                              .build()));
	seeds.add("animation-no-frames", chosen(kAnimation, AnimationBuilder().cel(10, 1, { row }).sections(6).build()));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	Common::MemoryReadStream stream(c.rest, (uint32)c.restSize);
	uint32 sum = 0;
	// The modulo gives every byte value a reader: 255 leaves 0 and goes to the picture.
	switch (c.value % kTargetCount) {
	case kPicture: {
		Tormvale::PictureResource r;
		r.load(stream);
		sum = r.getSurface()->w;
		break;
	}
	case kPalette: {
		Tormvale::PaletteResource r;
		r.load(stream);
		// 767 is the last byte of 256 colours of three bytes each, so this read needs the whole
		// palette to be there.
		sum = r.getPalette()[767];
		break;
	}
	case kScript: {
		Tormvale::ScriptResource r;
		r.load(stream);
		// A script of size zero has no first element, so its size is asked for before its code is
		// read.
		for (int16 i = 0; i < r.getCount(); i++)
			sum += r.getScriptSize(i) ? r.getScript(i)[0] : 0;
		break;
	}
	case kText: {
		Tormvale::TextResource r;
		r.load(stream);
		// Names are looked up one by one, so only the first few are.
		for (uint i = 0; i < r.getCount(); i++)
			sum += r.getText(i).getChunkLineString(0, 0).size() + (i < 16 ? r.getIndex(r.getName(i)) : 0);
		break;
	}
	// Takes kAnimation, the one value left after the cases above. A reader added to the enum needs
	// its own case, or its inputs would end up here.
	default: {
		Tormvale::AnimationResource r;
		r.load(stream);
		sum = r.getElementCount() + r.getFrameListCount() + drawCels(r);
		// Elements drawing elements: the screen's own drawing, with nesting and reuse.
		Tormvale::Screen screen(nullptr);
		// Odd elements are drawn with 0x8000 and even ones with 0, so both forms run when there
		// are two or more. The limit of 16 bounds the work, since each element can draw others.
		for (uint i = 0; i < r.getElementCount() && i < 16; i++)
			screen.drawAnimationElement(&r, (int16)i, 320, 240, (uint16)(i & 1 ? 0x8000 : 0));
		sum += *(const byte *)screen.getScreen()->getBasePtr(320, 240);
		break;
	}
	}
	keep(sum);
}
