// The whole engine on a small game of two flat warps, one file of it replaced by the input (or
// a fuzzed saved game loaded while it runs).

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
	// Both warps are flat: a 360-degree picture takes seconds to decode and render in the fuzz
	// build, and its decoder has a target of its own.
	game.flatPicture("room2.vr", 60, 20, 0);
	Common::Array<RegionRecord> flat, second;
	flat.push_back(RegionRecord{ 100, 200, 100, 200 });
	flat.push_back(RegionRecord{ 400, 500, 0, 100 });
	second.push_back(RegionRecord{ 200, 440, 160, 320 });
	game.regions("room1.tst", 1, flat);
	game.regions("room2.tst", 1, second);
	game.pcx("cursor.pcx", 4, 4, 200, 10, 10);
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
