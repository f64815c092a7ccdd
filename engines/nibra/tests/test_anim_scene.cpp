// A newest-runtime scene plays an animation of the gulvern form with its sound on an actor:
// the frames follow the music driver's sound counter and the picture lands in the frame; the
// script saves an environment while the animation plays and starts it again.

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "fixtures/anim_writer.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"
#include "fixtures/voc_writer.h"

using namespace Nibra;
using NibraFixtures::AnimEntry;
using NibraFixtures::Bytes;

namespace {

const uint kFrames = 6;
const uint16 kFps = 10;

// Six 8 x 4 frames of colour 10 to 15 (the top-left pixel transparent), the animation's sound
// (a plain voice stream of 3000 samples) in three chunks before the first frame.
Bytes animationWithSound() {
	Bytes voice;
	NibraFixtures::putPlainData(voice, 0xA5, NibraFixtures::patternBytes(3000, 9));
	NibraFixtures::putPlainBlock(voice, 0, Bytes());
	Common::Array<AnimEntry> anims(1);
	AnimEntry &a = anims[0];
	a.stream.gulvern = true;
	a.width = 8;
	a.height = 4;
	a.framesPerSecond = kFps;
	a.soundLength = voice.size();
	for (uint k = 0; k < 3; k++) {
		const uint32 from = k * voice.size() / 3, to = (k + 1) * voice.size() / 3;
		a.stream.sound(Bytes(voice.data() + from, to - from));
	}
	for (uint f = 0; f < kFrames; f++) {
		Bytes picture(32, (byte)(10 + f));
		picture[0] = 0xFF;
		// Every cell of the picture changed: cells 0 and 1 of the top row.
		Bytes rects;
		Testing::appendLE16(rects, 0);
		Testing::appendLE16(rects, 1);
		a.stream.rects(rects, 4);
		a.stream.frame(NibraFixtures::encodeByteRun(picture, 8, 4));
	}
	a.stream.end();
	return NibraFixtures::animationFile(true, anims);
}

struct Seen {
	NibraEngine *engine = nullptr;
	Common::Array<byte> colours; // the picture's pixel (101, 61) at each presented frame
	Common::Array<uint32> times;
	byte corner = 0;
};
Seen g_seen;

void watch(Backends::HeadlessSystem &system, void *) {
	NibraEngine *e = g_seen.engine;
	if (!e || !e->workFrame())
		return;
	const byte c = e->workFrame()[61 * 320 + 101];
	if (g_seen.colours.empty() || g_seen.colours.back() != c) {
		g_seen.colours.push_back(c);
		g_seen.times.push_back(system.getMillis());
	}
	g_seen.corner = e->workFrame()[60 * 320 + 100];
}

TEST(NibraAnimScene, FramesFollowTheSoundCounter) {
	Testing::TestHost host;
	NibraFixtures::SceneFiles files;
	files.object.animationFile = true;
	files.object.keyBitCount = 128;
	files.object.stringCount = 19;
	NibraFixtures::ScriptAssembler a;
	a.spawn(2, 1, 0x03, "idle", 100, 60, 0);
	a.b(0x46).b(3).w(2);            // the next animation goes on actor 2
	a.b(0x30).b(1).w(0).w(90);      // animation 0; key bit 90 at its end
	a.waitKeySet(90).stop(1);
	a.label("idle").waitKeySet(127);
	files.object.code = a.bytes();
	ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
	const Bytes anm = animationWithSound();
	ASSERT_TRUE(host.writeGameFile("VIX/ENGLISH/ANMFILE.DAT", anm.data(), anm.size()));
	ConfMan.setBool("shown_peripheral_warning", true, host.target());
	ConfMan.setBool("nibra_language_chosen", true, host.target());
	ConfMan.setBool("use_imgui_keyboard", false, host.target());
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix", 3);
	g_seen = Seen();
	g_seen.engine = e.get();
	host.system().setFrameHook(&watch, nullptr);
	EXPECT_EQ(host.runEngine(e.get(), 2000).getCode(), Common::kNoError);
	host.system().setFrameHook(nullptr, nullptr);
	EXPECT_EQ(host.framesAtQuitRequest(), 0u) << "the animation ended and the script stopped";
	// The picture's colours in order; a frame may be skipped, none comes back.
	ASSERT_GE(g_seen.colours.size(), 3u);
	byte last = 0;
	for (byte c : g_seen.colours) {
		if (c == 0)
			continue;
		EXPECT_GE(c, 10);
		EXPECT_LT(c, 10 + kFrames);
		EXPECT_GT(c, last);
		last = c;
	}
	EXPECT_EQ(last, 10 + kFrames - 1) << "the last picture stays on the actor";
	EXPECT_NE(g_seen.corner, 0xFF) << "the transparent corner is not drawn";
	// Frame k is due k tenths of a second after the counter started.
	ASSERT_GE(g_seen.times.size(), 2u);
	EXPECT_GE(g_seen.times.back() - g_seen.times[1], (uint32)(kFrames - 2) * 1000 / kFps - 60);
	ASSERT_FALSE(host.playedSounds().empty()) << "the animation's sound played";
}

} // End of anonymous namespace
