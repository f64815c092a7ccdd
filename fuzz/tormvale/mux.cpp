// MUX videos: the input is the file. The player opens it and reads the chunk list of every frame
// of its table (at most 64), decoding pictures, palettes and sound as it goes, onto a headless
// screen.

#include "fuzz.h"

#include "common/ptr.h"
#include "common/system.h"
#include "engines/util.h"
#include "testing/testing.h"

#include "fixtures/mux_writer.h"
#include "tormvale/mux.h"

using namespace TormvaleFixtures;

namespace {

Testing::TestHost *g_host = nullptr;

TormvaleFixtures::Bytes rampPixels(uint32 n, byte start) {
	TormvaleFixtures::Bytes b;
	for (uint32 i = 0; i < n; i++)
		b.push_back((byte)(start + i));
	return b;
}

} // End of anonymous namespace

void Fuzz::prepare() {
	g_host = new Testing::TestHost();
	initGraphics(640, 480);
}

void Fuzz::writeSeeds(Seeds &seeds) {
	MuxBuilder plain(8, 4, 22050, 7350);
	plain.frame().palette(rampPalette()).audio(TormvaleFixtures::Bytes(64, 128)).picture(pictureChunkData(0, keyFrameStreams(rampPixels(32, 1)))).end();
	plain.emptyFrame();
	plain.frame().picture(pictureChunkData(2, { MuxBitWriter(32).bits("11111").u8(3).bits("10").nibble(0).u8(4).bits("110").bytes(), { 7, 9 } })).endNoDisplay();
	seeds.add("key-and-delta", plain.build());

	MuxBuilder packed(16, 2, 0, 0);
	packed.frame().picture(pictureChunkData(4, keyFrameStreams(rampPixels(32, 40)))).end();
	packed.frame().chunk(9, TormvaleFixtures::Bytes(3, 1)).picture(pictureChunkData(6, keyFrameStreams(rampPixels(20, 90)))).end();
	seeds.add("packed", packed.build());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (!g_host)
		prepare();
	byte *copy = (byte *)malloc(size ? size : 1);
	if (size)
		memcpy(copy, data, size);
	Tormvale::MuxPlayer player(nullptr);
	if (!player.open(new Common::MemoryReadStream(copy, (uint32)size, DisposeAfterUse::YES)))
		return;
	const uint32 frames = MIN<uint32>(player.getPlayableFrameCount(), 64);
	for (uint32 i = 0; i < frames; i++)
		player.readFrame(i);
	uint32 sum = player.getPalette()[0];
	if (player.getWidth() && player.getHeight())
		sum += player.getFrameBuffer()[player.getWidth() * player.getHeight() - 1];
	Fuzz::keep(sum);
}
