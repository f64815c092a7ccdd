// A translation package's picture patch: the PNG decoded (paletted ones through their palette)
// and laid over a small picture and over one smaller than the patch.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/textconsole.h"

#include "fixtures/game_files.h"
#include "lomvar/translated_pictures.h"

using namespace LomvarFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	Graphics::Surface rgba;
	rgba.create(4, 3, Graphics::PixelFormat::createFormatRGBA32());
	// Alpha runs across the row as 0, 85, 170 and 255, so the patch has transparent, partly
	// transparent and opaque pixels.
	for (int y = 0; y < 3; y++)
		for (int x = 0; x < 4; x++)
			rgba.setPixel(x, y, rgba.format.ARGBToColor((byte)(x * 85), (byte)(y * 100), 50, 200));
	seeds.add("rgba", writePng(rgba));
	rgba.free();
	Graphics::Surface indexed;
	indexed.create(3, 2, Graphics::PixelFormat::createFormatCLUT8());
	for (int i = 0; i < 6; i++)
		((byte *)indexed.getPixels())[i] = (byte)i;
	byte palette[256 * 3];
	// The cast wraps at 256: entry byte 37 is 259, stored as 3.
	for (int i = 0; i < 256 * 3; i++)
		palette[i] = (byte)(i * 7);
	seeds.add("paletted", writePng(indexed, palette));
	indexed.free();
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Graphics::PixelFormat format(4, 8, 8, 8, 8, 16, 8, 0, 24);
	uint32 sum = 0;
	for (int w : { 8, 1 }) {
		Graphics::Surface picture;
		picture.create((int16)w, (int16)w, format);
		// A fixed background gives the blend and the getPixel below defined bytes to read.
		memset(picture.getPixels(), 0x55, (size_t)picture.pitch * picture.h);
		// The stream frees its buffer, so each pass needs its own malloc copy. The extra byte
		// keeps an empty input from asking for zero bytes, for which malloc may return null.
		byte *copy = (byte *)malloc(size + 1);
		memcpy(copy, data, size);
		if (Lomvar::applyPatchImage(picture, new Common::MemoryReadStream(copy, (uint32)size, DisposeAfterUse::YES), "fuzz"))
			sum += picture.getPixel(0, 0);
		picture.free();
	}
	Fuzz::keep(sum);
}
