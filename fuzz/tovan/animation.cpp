// Animation blobs (object slots, background animations, portraits): the frame records, the
// frame program stepped, mirrored and decoded, and the scene's list of background animations.
// The first byte chooses the reader and, for blobs, the requests made of the program.

#include "fuzz.h"

#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/resource_writer.h"
#include "tovan/animation.h"
#include "tovan/tovan.h"

using namespace TovanFixtures;

namespace {

// Supplies frames for the seed blobs and drives three readers of animation data. fuzzOne sends a
// blob straight to stepBlob, or has an engine split a list into blobs that each go through
// stepBlob, or reads the bytes as a sprite and then as a frame. stepBlob changes the blob it is
// given, so its later calls see the stepped and mirrored data.
std::vector<Frame> frames() {
	std::vector<Frame> out;
	out.push_back(solidFrame(3, 2, 4, 1, -2));
	Frame ragged = solidFrame(5, 4, 0);
	for (size_t i = 0; i < ragged.pixels.size(); i += 3)
		ragged.pixels[i] = (byte)i;
	out.push_back(ragged);
	out.push_back(solidFrame(1, 7, 9));
	return out;
}

void stepBlob(uint8 choice, Tovan::ByteArray &blob) {
	Tovan::AnimBlobView view(blob);
	Tovan::AnimBlobView::FrameInfo info;
	// Reading the last pixel touches the far end of the reported frame, index 5 for 3 by 2. An
	// empty frame has no such pixel and is skipped.
	for (uint k = 0; view.getFrameInfo(k, info); k++)
		Fuzz::keep(info.width && info.height ? info.pixels[info.width * info.height - 1] : 0);
	Fuzz::keep(view.frameCount() + view.sequencePosition());
	// The fourth request varies with the upper six bits of the choice, from 100 to 163; a choice
	// of 6 gives 101.
	const uint16 requests[] = { 1, 2, 0, (uint16)(100 + (choice >> 2)), 2, 2 };
	for (uint16 r : requests)
		Fuzz::keep(Tovan::BackgroundAnimationBlob::advanceAnimFrame(blob, choice & 2, r));
	Fuzz::keep(Tovan::BackgroundAnimationBlob::getCurrentPixelFrameNumber(blob));
	Fuzz::keep(Tovan::BackgroundAnimationBlob::getAnimFrameCount(blob));
	Tovan::BackgroundAnimationBlob::mirrorAnimBlob(blob);
	Tovan::BackgroundAnimation anim;
	anim.decodeFrom(blob);
	Fuzz::keep(anim.decodedFrames.size());
	Tovan::BackgroundAnimationBlob owner;
	owner.blob = blob;
	Fuzz::keep(owner.getCurrentFrame().pixels.size());
	Tovan::AnimationReader reader(blob);
	const uint16 n = reader.readNumAnimations();
	// The count comes from the input and may reach 65535, so the walk stops after 64 animations.
	for (uint k = 0; k < n && k < 64; k++) {
		reader.seekToAnimation(k);
		reader.skipCurrentAnimationFrame();
		Fuzz::keep(reader.pos());
	}
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Fuzz::Seeds &seeds) {
	seeds.add("blob", chosen(0, makeBlob({ 11, 12, 13, 11 }, frames())));
	seeds.add("blob-program", chosen(6, makeBlob({ 1, 3, 11, 2, 4, 12, 3, 2, 13 }, frames(), 2)));
	Out list;
	list.u16(2);
	for (int i = 0; i < 2; i++) {
		const Bytes blob = makeBlob({ 11, 12 }, frames());
		list.u16(10 + i);
		list.u16(20);
		list.u32((uint32)blob.size());
		list.bytes(blob);
		list.u16(3);
		list.u8(1);
		list.u8(2);
	}
	seeds.add("background-list", chosen(1, list.b));
	Out sprite;
	sprite.u16(3);
	sprite.u16(2);
	sprite.bytes(Bytes{ 1, 2, 3, 4, 5, 6 });
	seeds.add("sprite", chosen(3, sprite.b));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	// Even values pick the blob, 1 modulo 4 the list and 3 modulo 4 the sprite: 6 gives case 0, 5
	// case 1 and 3 the default. Bit 1 is therefore clear for blobs from a list.
	switch (c.value & 1 ? (c.value & 2 ? 2 : 1) : 0) {
	case 0: {
		Tovan::ByteArray blob(c.rest, (uint32)c.restSize);
		stepBlob(c.value, blob);
		break;
	}
	case 1: {
		Testing::TestHost host;
		Tovan::TovanEngine engine(g_system, nullptr);
		Common::MemoryReadStream s(c.rest, (uint32)c.restSize);
		engine.readBackgroundAnimations(s);
		for (Tovan::BackgroundAnimationBlob &b : engine._backgroundAnimationBlobs)
			stepBlob(c.value, b.blob);
		break;
	}
	default: {
		Common::MemoryReadStream s(c.rest, (uint32)c.restSize);
		Tovan::Sprite sprite;
		keep(sprite.readFrom(s));
		// Rewinding lets the frame reader start on the same bytes as the sprite reader.
		s.seek(0);
		Tovan::AnimFrame frame;
		frame.readFromStream(s);
		keep(frame.sprite.pixels.size() + frame.pixelHit(Common::Point(1, 1)));
		break;
	}
	}
}
