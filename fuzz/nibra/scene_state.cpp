// A scene's packed runtime state: the choice byte picks the runtime version (bits 0-1), the
// gulvern title (bit 2) and an animation file (bit 3); the rest is laid over the scene block,
// which is unpacked into the running scene, its timer queues and song channels run for a few
// frames, and packed again. Unpacking must keep every count
// to its table and every position inside its file.

#include "fuzz.h"

#include <cstdlib>

#include "common/ptr.h"
#include "common/textconsole.h"
#include "fixtures/anim_writer.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "nibra/nibra.h"
#include "testing/testing.h"

using namespace NibraFixtures;

namespace {

NibraFixtures::Bytes animationFileBytes() {
	Common::Array<AnimEntry> anims(2);
	for (uint i = 0; i < anims.size(); i++) {
		AnimEntry &a = anims[i];
		a.stream.gulvern = true;
		a.width = 8;
		a.height = 4;
		a.soundLength = 12;
		a.stream.sound(NibraFixtures::Bytes(6, 0x80));
		a.stream.frameMarker(8);
		a.stream.sound(NibraFixtures::Bytes(6, 0x81));
		a.stream.rects(bytesOf({ 0, 0, 1, 0 }), 4);
		a.stream.frame(encodeByteRun(NibraFixtures::Bytes(32, (byte)(3 + i)), 8, 4));
		a.stream.end();
	}
	return animationFile(true, anims);
}

// The packed block of a scene that ran an animation for a tick, as the seed.
NibraFixtures::Bytes packedSeed(byte choice) {
	Testing::TestHost host;
	SceneFiles files;
	files.object.animationFile = (choice & 8) != 0;
	files.object.stringCount = 19;
	const bool gulvern = choice & 4;
	const Common::String dir = gulvern ? "GULVERN/ENGLISH" : "VIX/ENGLISH";
	const NibraFixtures::Bytes anm = animationFileBytes();
	if (!writeScene(host, dir, files) || !host.writeGameFile(dir + "/ANMFILE.DAT", anm.data(), anm.size()))
		return NibraFixtures::Bytes();
	Common::ScopedPtr<Nibra::NibraEngine> e = makeEngine(host, gulvern ? "gulvern" : "vix", gulvern ? 0 : 1 + (choice & 3) % 3);
	e->gameConfigInit();
	e->iniReadGameConfig();
	e->iniSelectGameDataPath(2);
	Common::Array<byte> work(Nibra::kSceneWorkBufferLarge);
	NibraFixtures::Bytes out;
	if (e->assetsLoad(0x4000, work.data())) {
		e->actorInit(2, 0, 1, 1, 20, 3, 4, 0, 0);
		e->midiAddTrack(30, 5);
		e->midiAddEvent(31, 7);
		const uint16 markers[2] = { 40, 41 };
		e->midiAddTrackEntry(1, 0, 33, 1, 2, markers);
		e->midiSetChannelParam(1, 4, 50, 20);
		if (files.object.animationFile) {
			e->animFileLoadFrame(0, 9, 2);
			e->animFileTickCommands();
		}
		e->sceneBlockPackRuntimeState();
		out = NibraFixtures::Bytes(e->sceneBlock().data(), e->sceneBlock().size());
	}
	e->assetsUnload();
	return out;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	for (byte choice : { 0x02, 0x01, 0x0A, 0x0C }) {
		const NibraFixtures::Bytes b = packedSeed(choice);
		if (!b.empty())
			seeds.add("layout-" + std::to_string(choice), chosen(choice, b));
	}
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const bool gulvern = c.value & 4;
	Testing::TestHost host;
	SceneFiles files;
	files.object.animationFile = (c.value & 8) != 0;
	files.object.stringCount = 19;
	const Common::String dir = gulvern ? "GULVERN/ENGLISH" : "VIX/ENGLISH";
	const NibraFixtures::Bytes anm = animationFileBytes();
	if (!writeScene(host, dir, files) || !host.writeGameFile(dir + "/ANMFILE.DAT", anm.data(), anm.size()))
		return;
	Common::ScopedPtr<Nibra::NibraEngine> e =
		makeEngine(host, gulvern ? "gulvern" : "vix", gulvern ? 0 : 1 + (c.value & 3) % 3);
	if (!e)
		return;
	e->gameConfigInit();
	e->iniReadGameConfig();
	if (!e->iniSelectGameDataPath(2))
		abort();
	Common::Array<byte> work(Nibra::kSceneWorkBufferLarge);
	uint32 sum = 0;
	if (e->assetsLoad(0x4000, work.data())) {
		byte *block = e->sceneBlockData();
		memcpy(block, c.rest, MIN<size_t>(c.restSize, e->sceneBlock().size()));
		try {
			e->sceneBlockUnpackRuntimeState();
			if (e->soundCues().size() > e->soundCueCapacity() + 4)
				abort();
			if (e->eventQueue().count > 32 || e->frameQueue().count > 32 || e->midiChannel(0).entryCount > 5 ||
			    e->midiChannel(1).entryCount > 5)
				abort();
			e->midiSyncAndScan();
			e->midiRestartChannels();
			for (int tick = 0; tick < 4; tick++) {
				e->midiTrackTickAndRemove();
				e->animFileTickCommands();
				e->sceneTickEvent();
				e->midiPollChannels(7);
			}
			e->sceneBlockPackRuntimeState();
			sum += e->sceneBlock()[0] + e->animStorage().size();
		} catch (const Common::FatalError &) {
			// A block the engine refuses ends the run.
		}
	}
	e->assetsUnload();
	Fuzz::keep(sum);
}
