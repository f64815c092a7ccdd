#include <gtest/gtest.h>

#include "common/memstream.h"
#include "fixtures/resource_writer.h"
#include "testing/testing.h"
#include "tovan/detection.h"
#include "tovan/pictures.h"
#include "tovan/tovan.h"

using namespace Tovan;
using namespace TovanFixtures;

namespace {

Bytes rowsOf(const std::vector<Bytes> &rows) {
	Out o;
	for (const Bytes &r : rows) {
		o.u16((uint)r.size());
		o.bytes(r);
	}
	return o.b;
}

Bytes rowPixels(const Graphics::ManagedSurface &s, int y, int n) {
	const byte *p = (const byte *)s.getBasePtr(0, y);
	return Bytes(p, p + n);
}

class TovanPictures : public ::testing::Test {
protected:
	Testing::TestHost host;
	TovanEngine engine{ g_system, tovanGameDescription() };
};

TEST_F(TovanPictures, RunLengthRows) {
	struct Case {
		const char *what;
		Bytes row;
		Bytes expectedStart; // the first pixels of the row
		int x;               // and the pixels from x ...
		Bytes expectedAt;
	};
	const auto runs = [](std::initializer_list<std::pair<int, byte>> parts) {
		Bytes b;
		for (const auto &part : parts)
			b.insert(b.end(), (size_t)part.first, part.second);
		return b;
	};
	const Case cases[] = {
		{ "runs of 200 and 120 fill the row", { 0xF0, 200, 7, 0xF0, 120, 9 }, Bytes(200, 7), 200, Bytes(120, 9) },
		{ "runs either side of eight pixels end where they should", { 0xF0, 7, 1, 0xF0, 8, 2, 0xF0, 9, 3, 0xF0, 16, 4, 0xF0, 17, 5, 6 },
		  runs({ { 7, 1 }, { 8, 2 }, { 9, 3 }, { 16, 4 }, { 17, 5 }, { 1, 6 }, { 3, 0 } }), 58, Bytes(5, 0) },
		{ "a colour 0xF0 is written as a run of one", { 4, 0xF0, 1, 0xF0, 5 }, { 4, 0xF0, 5 }, 3, Bytes(5, 0) },
		{ "a run at x 315 is cut at the edge and counts whole", { 0xF0, 255, 1, 0xF0, 60, 1, 0xF0, 10, 2, 8 }, Bytes(5, 1), 315, Bytes(5, 2) },
		{ "literals at x 317 are cut at the edge", { 0xF0, 255, 1, 0xF0, 62, 1, 3, 4, 5, 6, 7 }, Bytes(5, 1), 317, { 3, 4, 5 } },
		{ "a 0xF0 without its count and colour ends the row", { 1, 2, 0xF0, 9 }, { 1, 2, 0, 0 }, 2, Bytes(5, 0) },
		{ "literals between runs", { 6, 0xF0, 2, 8, 6, 6, 0xF0, 1, 9 }, { 6, 8, 8, 6, 6, 9, 0 }, 7, Bytes(5, 0) },
	};
	for (const Case &c : cases) {
		std::vector<Bytes> rows(200, Bytes{ 0xF0, 0xFF, 0, 0xF0, 65, 0 });
		rows[0] = c.row;
		rows[1] = { 0xF0, 0xFF, 3, 0xF0, 65, 3 }; // the next row starts at its own length word
		const Bytes file = rowsOf(rows);
		Common::MemoryReadStream s(file.data(), (uint32)file.size());
		const Common::ScopedPtr<Graphics::ManagedSurface> pic = engine.readRLEImage(0, s);
		EXPECT_EQ(rowPixels(*pic, 0, (int)c.expectedStart.size()), c.expectedStart) << c.what;
		const byte *p = (const byte *)pic->getBasePtr(c.x, 0);
		EXPECT_EQ(Bytes(p, p + c.expectedAt.size()), c.expectedAt) << c.what;
		EXPECT_EQ(rowPixels(*pic, 1, 320), Bytes(320, 3)) << c.what;
	}
}

TEST_F(TovanPictures, RunLengthRowsLongerThanTheBufferStayInBounds) {
	// A row claiming 2000 bytes: the buffer keeps what fits, the rest is passed over and the
	// next row is still found.
	Out o;
	o.u16(2000);
	o.fill(2000, 5);
	for (int y = 1; y < 200; y++) {
		o.u16(3);
		o.u8(0xF0);
		o.u8(255);
		o.u8(6);
	}
	Common::MemoryReadStream s(o.b.data(), o.size());
	const Common::ScopedPtr<Graphics::ManagedSurface> pic = engine.readRLEImage(0, s);
	EXPECT_EQ(rowPixels(*pic, 0, 320), Bytes(320, 5));
	EXPECT_EQ(rowPixels(*pic, 1, 255), Bytes(255, 6));
}

TEST_F(TovanPictures, RunLengthRowsIntoANarrowerSurfaceKeepTheirLeftPart) {
	// Rows of 6 pixels into a surface 4 wide: literals and runs are cut at its edge, and each
	// row still ends after its 6 pixels.
	const Bytes file = rowsOf({ { 1, 2, 3, 4, 5, 6 }, { 7, 0xF0, 5, 8 }, { 0xF0, 3, 9, 0xF0, 9, 4 } });
	Common::MemoryReadStream s(file.data(), (uint32)file.size());
	Graphics::ManagedSurface dest(4, 3, Graphics::PixelFormat::createFormatCLUT8());
	dest.clear(0);
	decodeRLERows(s, dest, 6, 3, 1024);
	EXPECT_EQ(rowPixels(dest, 0, 4), (Bytes{ 1, 2, 3, 4 }));
	EXPECT_EQ(rowPixels(dest, 1, 4), (Bytes{ 7, 8, 8, 8 }));
	EXPECT_EQ(rowPixels(dest, 2, 4), (Bytes{ 9, 9, 9, 4 }));
}

TEST_F(TovanPictures, RunLengthRowsWithTheRestZeroedLeaveWhatAClearBeforeThemLeaves) {
	// Into a surface that held other pixels: rows that stop short, a 0xF0 without its colour, a
	// run past the rows' width, rows narrower than the surface and fewer rows than it has.
	const Bytes file = rowsOf({ { 1, 2, 3, 4, 5, 6 }, { 0xF0, 2, 7 }, { 5, 0xF0 }, { 0xF0, 9, 8 } });
	struct Case {
		const char *what;
		int w, h, width, rows;
	};
	const Case cases[] = {
		{ "rows as wide and as many as the surface", 6, 4, 6, 4 },
		{ "rows narrower than the surface", 8, 4, 6, 4 },
		{ "fewer rows than the surface", 6, 6, 6, 4 },
		{ "rows wider than the surface", 4, 4, 6, 4 },
		{ "more rows than the file holds", 6, 5, 6, 5 },
		{ "rows of no width", 6, 2, -1, 2 },
	};
	for (const Case &c : cases) {
		Graphics::ManagedSurface zeroed(c.w, c.h, Graphics::PixelFormat::createFormatCLUT8());
		Graphics::ManagedSurface cleared(c.w, c.h, Graphics::PixelFormat::createFormatCLUT8());
		zeroed.clear(0x55);
		cleared.clear(0);
		Common::MemoryReadStream a(file.data(), (uint32)file.size());
		Common::MemoryReadStream b(file.data(), (uint32)file.size());
		EXPECT_EQ(decodeRLERows(a, zeroed, c.width, c.rows, 1024, true), decodeRLERows(b, cleared, c.width, c.rows, 1024))
		    << c.what;
		for (int y = 0; y < c.h; y++)
			EXPECT_EQ(rowPixels(zeroed, y, c.w), rowPixels(cleared, y, c.w)) << c.what << ", row " << y;
		EXPECT_EQ(a.pos(), b.pos()) << c.what;
	}
}

TEST_F(TovanPictures, RunLengthPicturesDecodedAgainLeaveWhatAFreshDecodingLeaves) {
	// Each case decodes its pictures in turn through one set of decoded pictures, and beside
	// it with decodeRLERows alone, into surfaces that held other pixels each time: the pixels
	// and the stream's place must be the same whether a picture was copied or decoded.
	const Bytes whole = rowsOf({ { 1, 2, 3, 4 }, { 0xF0, 4, 7 }, { 5, 0xF0, 3, 6 } });
	const Bytes otherWhole = rowsOf({ { 9, 2, 3, 4 }, { 0xF0, 4, 7 }, { 5, 0xF0, 3, 6 } });
	// The second row stops after two pixels: what it does not reach keeps what the surface
	// held, or 0 when it was cleared.
	const Bytes short2 = rowsOf({ { 1, 2, 3, 4 }, { 0xF0, 2, 7 }, { 5, 6, 7, 8 } });
	Out two;
	two.bytes(whole);
	two.bytes(otherWhole);
	struct Step {
		const Bytes *file;
		int64 offset;
		bool cleared;
	};
	struct Case {
		const char *what;
		std::vector<Step> steps;
	};
	const Bytes &both = two.b;
	const int64 second = (int64)whole.size();
	const Case cases[] = {
		{ "the same picture again", { { &whole, 0, false }, { &whole, 0, false }, { &whole, 0, true } } },
		{ "other bytes at the same place", { { &whole, 0, false }, { &otherWhole, 0, false } } },
		{ "two pictures one after the other, then the first again",
		  { { &both, 0, false }, { &both, second, false }, { &both, 0, false }, { &both, second, false } } },
		{ "rows that stop short over what the surface held", { { &short2, 0, false }, { &short2, 0, false } } },
		{ "rows that stop short over a cleared surface", { { &short2, 0, true }, { &short2, 0, true } } },
		{ "a picture cut short by the end of the file",
		  { { &whole, 0, false }, { &both, second + 5, false }, { &both, second + 5, false } } },
	};
	// The pictures land in a surface of their own, and in one whose rows lie further apart
	// (part of a wider surface, whose pixels beside it stay as they were).
	for (const int pitch : { 4, 6 })
		for (const Case &c : cases) {
			DecodedPictures pictures;
			byte fill = 0x40;
			for (const Step &step : c.steps) {
				Graphics::ManagedSurface wide(pitch, 3, Graphics::PixelFormat::createFormatCLUT8());
				wide.clear(0x3F);
				Graphics::ManagedSurface kept(wide, Common::Rect(0, 0, 4, 3));
				Graphics::ManagedSurface fresh(4, 3, Graphics::PixelFormat::createFormatCLUT8());
				kept.clear(++fill);
				fresh.clear(fill);
				Common::MemoryReadStream a(step.file->data(), (uint32)step.file->size());
				Common::MemoryReadStream b(step.file->data(), (uint32)step.file->size());
				a.seek(step.offset);
				b.seek(step.offset);
				pictures.decodeRows(a, kept, 4, 3, 1024, step.cleared);
				if (step.cleared)
					fresh.clear(0);
				decodeRLERows(b, fresh, 4, 3, 1024);
				for (int y = 0; y < 3; y++) {
					EXPECT_EQ(rowPixels(kept, y, 4), rowPixels(fresh, y, 4)) << c.what << ", pitch " << pitch << ", row " << y;
					const byte *beside = (const byte *)wide.getBasePtr(4, y);
					EXPECT_EQ(Bytes(beside, beside + pitch - 4), Bytes(pitch - 4, 0x3F)) << c.what << ", row " << y;
				}
				EXPECT_EQ(a.pos(), b.pos()) << c.what;
				EXPECT_EQ(a.eos(), b.eos()) << c.what;
			}
		}
}

TEST_F(TovanPictures, ASurfaceCopiedUnlessItHoldsThePixelsAlreadyEndsAsACopy) {
	// Whether the pixels are left or copied, dest ends with src's size, pixels, palette and
	// transparent colour.
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	struct Case {
		const char *what;
		int16 w, h;
		byte fill;   // dest's pixels before
		byte change; // src's last pixel
		bool palette, transparent;
	};
	const Case cases[] = {
		{ "the same pixels", 5, 3, 4, 4, false, false },
		{ "the last pixel differs", 5, 3, 4, 9, false, false },
		{ "another size", 4, 3, 4, 4, false, false },
		{ "the same pixels, src with a palette", 5, 3, 4, 4, true, false },
		{ "the same pixels, src with a transparent colour", 5, 3, 4, 4, false, true },
	};
	for (const Case &c : cases) {
		Graphics::ManagedSurface src(5, 3, clut8), dest(c.w, c.h, clut8);
		src.clear(4);
		*(byte *)src.getBasePtr(4, 2) = c.change;
		if (c.palette) {
			const byte colours[3] = { 1, 2, 3 };
			src.setPalette(colours, 0, 1);
		}
		if (c.transparent)
			src.setTransparentColor(4);
		dest.clear(c.fill);
		copySurfaceUnlessSame(dest, src);
		ASSERT_EQ(dest.w, 5) << c.what;
		ASSERT_EQ(dest.h, 3) << c.what;
		for (int y = 0; y < 3; y++)
			EXPECT_EQ(rowPixels(dest, y, 5), rowPixels(src, y, 5)) << c.what << ", row " << y;
		EXPECT_EQ(dest.hasPalette(), c.palette) << c.what;
		EXPECT_EQ(dest.hasTransparentColor(), c.transparent) << c.what;
	}
	// A view copies into the surface it is part of.
	Graphics::ManagedSurface src(2, 2, clut8), wide(4, 2, clut8);
	src.clear(7);
	wide.clear(1);
	Graphics::ManagedSurface view(wide, Common::Rect(0, 0, 2, 2));
	copySurfaceUnlessSame(view, src);
	EXPECT_EQ(rowPixels(wide, 1, 4), (Bytes{ 7, 7, 1, 1 }));
}

TEST_F(TovanPictures, MegaPicRows) {
	struct Case {
		const char *what;
		int width;
		Bytes row;
		bool ok;
		Bytes expected;
	};
	const Case cases[] = {
		{ "repeat then literals", 5, { 0x83, 5, 2, 7, 8 }, true, { 5, 5, 5, 7, 8 } },
		{ "a repeat longer than the row is cut", 4, { 0x86, 9 }, true, { 9, 9, 9, 9 } },
		{ "a literal run longer than the row is cut", 3, { 4, 1, 2, 3, 4 }, true, { 1, 2, 3 } },
		{ "runs after a cut one are not read", 2, { 0x83, 6, 0x82, 7 }, true, { 6, 6 } },
		{ "a short row leaves the rest 0", 4, { 0x82, 4 }, true, { 4, 4, 0, 0 } },
		{ "a repeat without its colour", 4, { 0x82 }, false, {} },
		{ "a literal run longer than the row's bytes", 4, { 5, 1, 2 }, false, {} },
		{ "a row length of 0", 4, {}, false, {} },
	};
	for (const Case &c : cases) {
		const Bytes file = rowsOf({ c.row });
		Common::MemoryReadStream s(file.data(), (uint32)file.size());
		Graphics::ManagedSurface dest;
		EXPECT_EQ(engine.readMegaPicImage(&s, c.width, 1, dest), c.ok) << c.what;
		if (c.ok) {
			EXPECT_EQ(rowPixels(dest, 0, c.width), c.expected) << c.what;
		}
	}
	Out big;
	big.u16(3000);
	big.fill(3000, 1);
	Common::MemoryReadStream s(big.b.data(), big.size());
	Graphics::ManagedSurface dest;
	EXPECT_FALSE(engine.readMegaPicImage(&s, 4, 1, dest));
	EXPECT_FALSE(engine.readMegaPicImage(nullptr, 4, 1, dest));
	EXPECT_FALSE(engine.readMegaPicImage(&s, 0, 1, dest));

	// Sizes come from file words: one a surface cannot hold, or more rows than the bytes left
	// can give (a row takes at least three), is refused before anything is made.
	const Bytes oneRow = rowsOf({ Bytes{ 0x81, 7 } });
	const struct {
		const char *what;
		int width, height;
	} sizes[] = {
		{ "a height past 32767", 640, 40000 },
		{ "a width past 32767", 40000, 1 },
		{ "more rows than bytes", 1, 2000 },
	};
	for (const auto &c : sizes) {
		Common::MemoryReadStream one(oneRow.data(), (uint32)oneRow.size());
		Graphics::ManagedSurface picture;
		EXPECT_FALSE(engine.readMegaPicImage(&one, c.width, c.height, picture)) << c.what;
		EXPECT_EQ(picture.w, 0) << c.what;
		EXPECT_EQ(one.pos(), 0) << c.what;
	}
}

TEST_F(TovanPictures, EncodedPicturesRoundTripAndDouble) {
	Bytes px(320 * 200);
	for (size_t i = 0; i < px.size(); i++)
		px[i] = (byte)((i / 7) % 251);
	const Bytes mega = encodeMegaPic(px, 320, 200);
	Common::MemoryReadStream s(mega.data(), (uint32)mega.size());
	Graphics::ManagedSurface half;
	ASSERT_TRUE(engine.readMegaPicImage(&s, 320, 200, half));
	Graphics::ManagedSurface full;
	scaleSurface2x(half, full);
	ASSERT_EQ(full.w, 640);
	ASSERT_EQ(full.h, 400);
	for (int y : { 0, 1, 57, 199 }) {
		for (int x : { 0, 3, 160, 319 }) {
			const byte v = px[y * 320 + x];
			for (int d = 0; d < 4; d++)
				EXPECT_EQ(full.getPixel(2 * x + (d & 1), 2 * y + (d >> 1)), v) << x << "," << y;
		}
	}
}

TEST_F(TovanPictures, PaletteWideningAndDarkening) {
	Graphics::Palette p(256);
	const byte in[4] = { 0, 1, 32, 63 };
	for (int i = 0; i < 4; i++)
		p.set(i, in[i], in[i], in[i]);
	// The last entry, each of its three components.
	p.set(255, 63, 32, 1);
	TovanEngine::expandPalette6To8(p);
	const byte widened[4] = { 0, 4, 130, 255 };
	for (int i = 0; i < 4; i++) {
		byte r, g, b;
		p.get(i, r, g, b);
		EXPECT_EQ(r, widened[i]) << (int)in[i];
	}
	byte r, g, b;
	p.get(255, r, g, b);
	EXPECT_EQ(255, r);
	EXPECT_EQ(130, g);
	EXPECT_EQ(4, b) << "the palette's last byte";

	struct Case {
		uint16 mode, darkness;
		byte expected63;
	};
	const Case cases[] = { { 1, 80, 255 }, { 0, 100, 0 }, { 0, 150, 0 }, { 0, 50, 125 }, { 2, 0, 255 } };
	for (const Case &c : cases) {
		engine._scenePalette.set(5, 63, 0, 63);
		engine._paletteEffectMode = c.mode;
		engine._paletteDarkness = c.darkness;
		engine.applyPaletteDarkening();
		byte r, g, b;
		engine._palette.get(5, r, g, b);
		EXPECT_EQ(r, c.expected63) << c.mode << "/" << c.darkness;
		EXPECT_EQ(g, 0);
	}

	// The brightening animation steps toward 60 and stays; it sends the palette to the host.
	engine._scenePalette.set(5, 63, 63, 63);
	engine._paletteEffectMode = 2;
	engine._paletteDarkness = 61;
	engine.updateBackgroundAnimationPalette();
	EXPECT_EQ(engine._paletteDarkness, 60);
	engine.updateBackgroundAnimationPalette();
	EXPECT_EQ(engine._paletteDarkness, 60);
	EXPECT_EQ(host.palette()[15], 101); // 63 x 40 / 100 = 25, widened
	engine._paletteEffectMode = 1;
	engine._paletteDarkness = 90;
	engine.updateBackgroundAnimationPalette();
	EXPECT_EQ(engine._paletteDarkness, 90);
}

TEST_F(TovanPictures, ScenePaletteEffectKeepsTheSixteenLeastUsedColours) {
	engine._dataVersion = 1;
	engine._backgroundSurface.create(320, 200, Graphics::PixelFormat::createFormatCLUT8());
	// Every colour 0..191 is used; colour c is used 200 - c times, so 176..191 are the rarest.
	int i = 0;
	for (int c = 0; c < 192; c++)
		for (int n = 0; n < 200 - c && i < 320 * 200; n++, i++)
			engine._backgroundSurface.setPixel(i % 320, i / 320, c);
	for (; i < 320 * 200; i++)
		engine._backgroundSurface.setPixel(i % 320, i / 320, 200);
	for (int c = 0; c < 256; c++)
		engine._scenePalette.set(c, (byte)(c / 4), (byte)(c / 4), (byte)(c / 4));
	engine._paletteEffectMode = 1;
	engine.applyScenePaletteEffect();
	// The picked colours 176..191 moved to 16..31 and keep their look; 192..255 keep their places.
	byte r, g, b;
	engine._scenePalette.get(176, r, g, b);
	EXPECT_EQ(r, 176 / 4);
	EXPECT_EQ(engine._backgroundSurface.getPixel(19800 % 320, 19800 / 320), 16u); // the first pixel of colour 176
	EXPECT_EQ(engine._backgroundSurface.getPixel(319, 199), 200u);
	for (int x = 0; x < 320; x += 37) {
		const uint32 v = engine._backgroundSurface.getPixel(x, 0);
		EXPECT_GE(v, 16u) << x;
	}
}

TEST(TovanMasks, MaskResourcesDecodeAtTheirSizeOrDoubled) {
	ResourceWriter w(2);
	SceneSpec scene;
	Bytes mask(8 * 4);
	for (size_t i = 0; i < mask.size(); i++)
		mask[i] = (byte)(i + 1);
	scene.resources[3] = maskPayload(mask, 8, 4);
	scene.rawResources[4] = 0;
	w.scenes.push_back(scene);
	ObjectSpec o;
	w.objects.push_back(o);
	LoadedGame game(w);
	TovanEngine &e = *game.engine;
	const int64 pos = e.getResourceStream()->pos();
	Graphics::ManagedSurface plain, doubled;
	ASSERT_TRUE(e.loadMaskFromResource(3, 0, plain, 8, 4, false));
	ASSERT_TRUE(e.loadMaskFromResource(3, 0, doubled, 8, 4, true));
	EXPECT_EQ(e.getResourceStream()->pos(), pos);
	EXPECT_EQ(plain.w, 8);
	EXPECT_EQ(doubled.w, 16);
	EXPECT_EQ(doubled.h, 8);
	EXPECT_EQ(plain.getPixel(5, 2), 22u);
	EXPECT_EQ(doubled.getPixel(11, 5), 22u);
	EXPECT_FALSE(e.loadMaskFromResource(4, 0, plain, 8, 4, false));
	EXPECT_FALSE(e.loadMaskFromResource(0, 0, plain, 8, 4, false));
	EXPECT_EQ(e.getResourceStream()->pos(), pos);
}

} // End of anonymous namespace
