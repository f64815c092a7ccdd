// The whole engine on the fixture game with its sound files, one of its files replaced by the
// input: start-up reads the resident block, the data modules, the translations and the sound
// driver's and PCM files, then the console presentation shows the boot logo.

#include "engine_target.h"
#include "fuzz.h"

#include "audio/audiocd.h"
#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "fixtures/sound_files.h"
#include "veltrink/detection.h"
#include "veltrink/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	using namespace VeltrinkFixtures;
	FMDriverFile fm;
	fm.instruments.push_back(fmInstrument(0x07, 0x10));
	fm.setMusic(0, musicTrack(Common::Array<uint8>({0xE2, 0x00, 0x30, 0x04, 0x40, 0x7F, 0xE0, 0x08, 0xFF})));
	fm.setEffect(0, Common::Array<Bytes>(1, Common::Array<uint8>({0xFF})));
	events = "# the start button during the logo\nf20 key 13\n";
	return writeGameFiles(host) && writeSoundFiles(host, fm, standardPCMFiles());
}

Engine *createEngine(Testing::TestHost &host) {
	static Veltrink::VeltrinkMetaEngine meta;
	host.system().setAudioCDManager(new FakeAudioCDManager());
	return host.createEngine(meta, &Veltrink::veltrinkGameDescription()->desc);
}

const Fuzz::EngineGame kGame = {writeGame, createEngine, 40, 0};

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
