// The animation file reader and player: the input is an animation file whose streams are played
// step by step on a small or a large ring buffer (the choice byte picks the ring and how often a
// sound buffer is reported finished), then once more through the sound-only player.

#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/av_writer.h"
#include "fixtures/quon_fixture.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

using namespace QuonFixtures;
typedef QuonFixtures::Bytes QBytes;

namespace {

const uint32 kRings[4] = { 512, 4096, 65536, 307200 };
const int kMaxSteps = 3000;

QBytes grey(int entries) {
	QBytes rgb;
	for (int i = 0; i < entries * 3; i++)
		rgb.push_back((byte)(i * 7));
	return rgb;
}

QBytes sample() {
	QBytes frame = rl7Rows(
		16, 8, [](int x, int y, void *) { return (byte)((x / 4 + y) & 0x7F); }, nullptr);
	AvWriter w;
	w.stream().palette(Quon::kAVPalette, 1, grey(4)).frame(Quon::kAVKeyFrame, frame).sound(2205);
	w.frame(Quon::kAVFrame, frame).trigger().sound(2207).frame(Quon::kAVFrameTransparent, frame);
	w.stream().palette(Quon::kAVPaletteBack, 0, grey(3)).frame(Quon::kAVBackground, frame).sound(5000);
	w.packet(Quon::avTag('X', 'Y', 'Z', 'W'), QBytes(3, 1)).frame(Quon::kAVKeyFrameTransparent, frame);
	return w.write();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	QBytes file = sample();
	seeds.add("small-ring", chosen(0, file));
	seeds.add("large-ring", chosen(3 | 0x10, file));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const QBytes input(c.rest, c.restSize);
	QuonRig rig(Quon::kEditionFestrelPC);
	rig.startPlatform(true);
	Quon::QuonEngine &engine = rig.engine();
	if (!rig.host().writeGameFile("fuzz.av", input.data(), input.size()))
		return;
	Quon::RTFResource *file = engine.openRTF("fuzz.av");
	if (!file)
		return;
	const uint32 ring = kRings[c.value & 3];
	const int doneEvery = 1 + ((c.value >> 2) & 7);
	for (int16 s = 0; s < file->count && s < 3; s++) {
		engine.setAVBufferSize(ring);
		if (!engine.prepareAV(file, s, 16, 8, (int16)(s * 8), 4))
			continue;
		int steps = 0;
		while (engine.maintainAV(steps % doneEvery == 0) && ++steps < kMaxSteps) {
		}
		if (steps >= kMaxSteps)
			engine.stopAV();
	}
	if (file->count > 0 && engine.startAnimation(file, 0)) {
		int steps = 0;
		while (engine.maintainAudioPlay(steps % doneEvery == 0) && ++steps < kMaxSteps) {
		}
		if (steps >= kMaxSteps)
			engine.stopAnimation();
	}
	engine.closeRTF(file);
}
