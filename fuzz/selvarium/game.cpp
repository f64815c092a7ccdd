// The whole engine on a small two-warp game, one file of it replaced by the input (or a fuzzed
// saved game loaded while it runs).

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "selvarium/selvarium.h"

using namespace SelvariumTest;

namespace {

const char *const kScript =
	"[bool]=entered\n"
	"[bool]=clicked\n"
	"[bool]=visits\n"
	"[warp]=room1.vr,room1.tst\n"
	"[test]=-1\n"
	"set entered=1\n"
	"[test]=0\n"
	"set clicked=1\n"
	"gotowarp room2.vr\n"
	"[test]=1\n"
	"set visits=2\n"
	"[warp]=room2.vr,room2.tst\n"
	"[test]=-1\n"
	"set visits=1\n"
	"[test]=0\n"
	"gotowarp room1.vr\n";

bool writeGame(Testing::TestHost &host, Common::String &events) {
	GameBuilder game(host);
	game.text("first.lst", kScript);
	game.flatPicture("room1.vr", 127, 0, 0);
	game.cubePicture("room2.vr", 60);
	Common::Array<RegionRecord> flat, cube;
	flat.push_back(RegionRecord{ 100, 200, 100, 200 });
	flat.push_back(RegionRecord{ 400, 500, 0, 100 });
	cube.push_back(RegionRecord{ -0.5f, 0.5f, -0.3f, 0.3f });
	game.regions("room1.tst", 1, flat);
	game.regions("room2.tst", 1, cube);
	game.pcx("cursor.pcx", 4, 4, 200, 10, 10);
	// The 360-degree warp renders slowly in the fuzz build: the game stays in it for a few
	// frames only.
	events = "100 move 150 150\n200 click 150 150\n300 click 320 240\n400 click 450 50\n"
	         "500 move 10 240\n550 click 320 240\n";
	return true;
}

Engine *createEngine(Testing::TestHost &host) {
	return GameBuilder(host).engine("virrowen");
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 45, 36 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
