// The whole engine on the synthesised title "vix": one of its scene files (the object file with
// its script, the pictures, colours, music, sounds or the key map) replaced by the input. The
// main script sets a palette, shows a background and a moving sprite through the scene pool,
// waits for the sun key and ends the game.

#include "engine_target.h"
#include "fuzz.h"

#include "common/config-manager.h"
#include "testing/testing.h"

#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"
#include "fixtures/sprite_writer.h"
#include "nibra/detection.h"
#include "nibra/metaengine.h"

using namespace NibraFixtures;

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	ScriptAssembler a;
	a.b(0x21).w(0).w(0).b(0)
	    .b(0x09).w(2)
	    .spawn(2, 0, 0x07, "mover", 10, 20, 1)
	    .move(0x52, 2, 40, 20, 100, 0, 0)
	    .waitKeySet(8)
	    .b(0x2F).b('=').w(1).w(0).w(0)
	    .stop(0)
	    .label("mover").yield().jumpIf(0, 0, "mover");
	Common::Array<PictureEntry> pictures(2);
	pictures[0].width = 4;
	pictures[0].height = 3;
	pictures[0].convertedSize = 21;
	pictures[0].hotSpotX = 2;
	pictures[0].hotSpotY = 1;
	pictures[0].data = bytesOf({ 0x8C, 9 });
	Bytes background(64000);
	for (uint32 i = 0; i < background.size(); i++)
		background[i] = (byte)(i / 320 / 50);
	pictures[1].width = 320;
	pictures[1].height = 200;
	pictures[1].data = encodeFullScreen(background);
	SceneFiles files;
	files.object.code = a.bytes();
	files.object.keyBitCount = 64;
	files.pictureFile = pictureFileWith(pictures);
	if (!writeScene(host, "VIX/ENGLISH", files))
		return false;
	events = "40 custom 1\n";
	return true;
}

Engine *createEngine(Testing::TestHost &host) {
	static Nibra::NibraMetaEngine meta;
	meta.registerDefaultSettings(host.target());
	ConfMan.setBool("shown_peripheral_warning", true, host.target());
	return host.createEngine(meta, &Nibra::nibraGameDescription("vix")->desc);
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 120, 0 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
