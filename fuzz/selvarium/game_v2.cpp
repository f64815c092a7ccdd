// The whole engine on a small dialect-2 game, one file of it replaced by the input (or a fuzzed
// saved game loaded while it runs). The game saves through its own save command before the
// fuzzed save comes, so the seed's save carries a state blob, and its first warp restores a
// loaded blob, so a fuzzed one is read.

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "selvarium/selvarium.h"

using namespace SelvariumTest;

namespace {

const char *const kScript =
	"[var]:entered\n"
	"[var]:clicked\n"
	"[var]:saved\n"
	"[warp]:room1.vr, room1.tst\n"
	"[test]:-1\n"
	"Enter_Level()\n"
	"Add(entered, entered, 1)\n"
	"Set_Jump_Key(_KEY_RIGHT_CLIC, room2.vr)\n"
	"[test]:0\n"
	"clicked = 1\n"
	"Save_Slot(1, fuzz)\n"
	"Store_State(4, clicked)\n"
	"Goto_Warp(room2.vr)\n"
	"[test]:1\n"
	"[ifand]:clicked=1\n"
	"  Test_Slot(1, card, saved)\n"
	"[endif]\n"
	"[warp]:room2.vr, room2.tst\n"
	"[test]:-1\n"
	"Retrieve_State(4, saved)\n"
	"[test]:0\n"
	"Go_Back()\n";

bool writeGame(Testing::TestHost &host, Common::String &events) {
	GameBuilder game(host);
	game.text("level1/script.lst", kScript);
	game.flatPicture("level1/room1.vr", 127, 0, 0);
	game.flatPicture("level1/room2.vr", 60, 10, -10);
	Common::Array<RegionRecord> room1, room2;
	// Version-2 flat records are angles: about (146..320, 0..240) and (320..494, 240..480).
	room1.push_back(RegionRecord{ -0.46f, 0.0f, -0.97f, 1.57f });
	room1.push_back(RegionRecord{ 0.0f, 0.46f, 1.57f, 0.97f });
	room2.push_back(RegionRecord{ -1.0f, 1.0f, -1.0f, 1.0f });
	game.regions("level1/room1.tst", 2, room1);
	game.regions("level1/room2.tst", 2, room2);
	events = "100 click 250 150\n200 click 400 300\n300 rclick 400 300\n400 click 320 200\n";
	return true;
}

Engine *createEngine(Testing::TestHost &host) {
	return GameBuilder(host).engine("quellmarsh");
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 45, 36 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
