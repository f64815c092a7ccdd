#include <gtest/gtest.h>

#include <stdio.h>

#include "common/action.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/keymap.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "engines/plugin.h"
#include "graphics/cursorman.h"
#include "gui/dialogs.h"
#include "gui/saveload.h"
#include "testing/testing.h"

#include "mirvex/level_file.h"

#include "fixtures/mirvex_fixtures.h"
#include "fixtures/panel_rig.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

// What a save of a new game started on the rig holds.
Common::Array<byte> newGameSave(MirvexRig &rig) {
	rig.engine().startNewGame();
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_EQ(rig.engine().saveGameStream(&out).getCode(), Common::kNoError);
	return Common::Array<byte>(out.getData(), (uint32)out.size());
}

// Loads the bytes over a new game whose third power is 99: taken, the load succeeds and sets the
// saved power (256); refused, it fails and leaves the game as it was.
void expectTakenOrUntouched(MirvexEngine &e, const Common::Array<byte> &bytes, bool taken) {
	e.startNewGame();
	e.power[2] = 99;
	Common::MemoryReadStream in(bytes.data(), bytes.size());
	EXPECT_EQ(e.loadGameStream(&in).getCode(), taken ? Common::kNoError : Common::kReadingFailed);
	EXPECT_EQ(e.power[2], taken ? 256 : 99);
}

// The player on the surface at (1000, 2000) facing north, the forward key held.
void walkOnTheSurface(MirvexEngine &e) {
	e.gameMode = kModeBattle;
	e._player.x = 1000;
	e._player.y = 2000;
	e._player.heading = e._player.viewAngle = 0;
	e._heldMove[kMoveForward] = true;
}

TEST(MirvexPlugin, LoadsDetectsBothEditionsAndMapsItsKeys) {
	Common::String message;
	Common::ScopedPtr<Plugin> plugin(Plugin::load(Testing::pluginDir() + "/mirvex.so", &message));
	ASSERT_TRUE(plugin) << message.c_str();
	EXPECT_STREQ(plugin->getMetaEngine()->getName(), "mirvex");
	ASSERT_TRUE(plugin->getDetection());
	EXPECT_STREQ(plugin->getDetection()->getName(), "mirvex");
	plugin.reset();

	const struct {
		MirvexEdition edition;
		Common::Platform platform;
	} editions[] = { { kEditionDOS, Common::kPlatformDOS }, { kEditionMac, Common::kPlatformMacintosh } };
	for (const auto &c : editions) {
		Testing::TestHost host;
		ASSERT_TRUE(MapBuilder().writeGame(host, c.edition));
		const DetectedGames found = MirvexMetaEngineDetection().detectGames(host.gameDir());
		ASSERT_EQ(found.size(), 1u) << c.edition;
		EXPECT_EQ(found[0].gameId, "mirvex");
		EXPECT_EQ(found[0].platform, c.platform);
	}
	Testing::TestHost empty;
	ASSERT_TRUE(empty.writeGameFile(kLevelFileName, "x"));
	EXPECT_TRUE(MirvexMetaEngineDetection().detectGames(empty.gameDir()).empty());

	MirvexMetaEngine meta;
	// The meta engine hands its key maps to the caller.
	Common::Array<Common::ScopedPtr<Common::Keymap>> maps;
	for (Common::Keymap *m : meta.initKeymaps("mirvex"))
		maps.push_back(Common::ScopedPtr<Common::Keymap>(m));
	ASSERT_EQ(maps.size(), 1u);
	const Common::Keymap::ActionArray &keys = maps[0]->getActions();
	const struct {
		const char *id;
		int code;
		const char *label;
		const char *input;
	} expected[] = {
		{ "ESCAPE", 15, "Menu / Skip intro", "ESCAPE" }, { "FIRE", kActionFire, "Fire weapon", "SPACE" },
		{ "MAPIN", kActionMapIn, nullptr, "=" }, { "MAPOUT", kActionMapOut, nullptr, "-" },
		{ "DASH", kActionDash, nullptr, "d" }, { "ROTL", kActionRotateLeft, nullptr, "q" },
	};
	ASSERT_EQ(keys.size(), sizeof(expected) / sizeof(expected[0]));
	for (uint i = 0; i < keys.size(); i++) {
		EXPECT_STREQ(keys[i]->id, expected[i].id);
		EXPECT_EQ(keys[i]->event.type, Common::EVENT_CUSTOM_ENGINE_ACTION_START);
		EXPECT_EQ(keys[i]->event.customType, (uint)expected[i].code);
		if (expected[i].label) {
			EXPECT_EQ(Common::String(keys[i]->description.encode()), expected[i].label);
		}
		EXPECT_EQ(keys[i]->getDefaultInputMapping(), Common::StringArray({ expected[i].input }));
	}
}

TEST(MirvexPlugin, KeysReachTheEngineAsActions) {
	MirvexRig rig;
	rig.host().events().addKey(0, Common::KEYCODE_q, 'q');
	rig.host().events().addKey(0, Common::KEYCODE_ESCAPE, 27);
	Common::Event e;
	Common::Array<int> seen;
	for (int i = 0; i < 20 && seen.size() < 2; i++) {
		while (rig.engine()._eventMan->pollEvent(e)) {
			if (e.type == Common::EVENT_CUSTOM_ENGINE_ACTION_START)
				seen.push_back((int)e.customType);
		}
		g_system->delayMillis(10);
	}
	EXPECT_EQ(seen, Common::Array<int>({ kActionRotateLeft, kActionEscape }));
}

TEST(MirvexEngineObject, ConstructorDutiesAndTrigTable) {
	MirvexRig rig;
	MirvexEngine &e = rig.engine();
	EXPECT_EQ(e._dashboard, 1);
	EXPECT_EQ(e._crosshair, 1);
	EXPECT_EQ(e._automap, 0);
	EXPECT_EQ(e._manualTargetting, 0);
	EXPECT_FLOAT_EQ(e._automapZoom, 1.0f);
	EXPECT_TRUE(e.isSoundEnabled());
	EXPECT_EQ(Common::Array<int32>(e.airlockWall, 3), Common::Array<int32>({ -1, -1, -1 }));
	for (int l = 0; l < kLevelCount; l++)
		for (int x = 0; x < kMapSize; x++)
			for (int y = 0; y < kMapSize; y++)
				ASSERT_EQ(e._visited[l][x][y], 0);
	const byte ega[] = { 0, 0, 0, 0, 0, 0xAA, 0, 0, 0, 0, 0, 0, 0xAA, 0, 0 };
	EXPECT_EQ(memcmp(e._palette, ega, 3 * 2), 0);
	EXPECT_EQ(memcmp(e._palette + 4 * 3, ega + 4 * 3, 3), 0);
	EXPECT_EQ(e._palette[7 * 3], 0xAA);
	EXPECT_EQ(e._palette[15 * 3 + 2], 0xFF);
	EXPECT_FALSE(e.isMacRenderMode());

	const struct {
		int a;
		int32 sin, cos;
	} trig[] = { { 0, 0, 128 }, { 32, 91, 91 }, { 64, 128, 0 }, { 128, 0, -128 }, { 192, -128, 0 }, { 16, 49, 118 } };
	for (const auto &t : trig) {
		EXPECT_EQ(e._sin[t.a], t.sin) << t.a;
		EXPECT_EQ(e._cos[t.a], t.cos) << t.a;
	}
	const struct {
		uint8 in, out;
	} angles[] = { { 0, 32 }, { 200, 232 }, { 224, 0 }, { 255, 31 } };
	for (const auto &a : angles)
		EXPECT_EQ(objWorldAng(a.in), a.out);
}

TEST(MirvexEngineObject, RenderModesAndPlatform) {
	const struct {
		const char *mode;
		MirvexEdition edition;
		bool mac;
	} cases[] = { { nullptr, kEditionDOS, false }, { "macintosh", kEditionMac, true }, { "macintoshbw", kEditionMac, true },
	              { "default", kEditionMac, false }, { "nonsense", kEditionDOS, false } };
	for (const auto &c : cases) {
		Testing::TestHost host;
		if (c.mode)
			ConfMan.set("render_mode", c.mode, host.target());
		ASSERT_TRUE(MapBuilder().writeGame(host, c.edition));
		MirvexMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, &mirvexGameDescription(c.edition)->desc));
		MirvexEngine &e = *static_cast<MirvexEngine *>(engine.get());
		EXPECT_EQ(e.isMacRenderMode(), c.mac) << (c.mode ? c.mode : "none");
		EXPECT_FALSE(e.isMacColorMode());
		EXPECT_EQ(e.getPlatform(), c.edition == kEditionMac ? Common::kPlatformMacintosh : Common::kPlatformDOS);
	}
}

// --- World operations ---

TEST(MirvexWorld, SetPowerFloorsAtZeroAndKillsOnce) {
	const struct {
		int32 start[3];
		int32 delta[3];
		int32 after[3];
		bool dies;
	} cases[] = {
		{ { 256, 256, 256 }, { -10, 0, 5 }, { 246, 256, 261 }, false },
		{ { 5, 256, 3 }, { -10, -1, -4 }, { 0, 255, 0 }, false },
		{ { 256, 10, 256 }, { 0, -10, 0 }, { 256, 0, 256 }, true },
		{ { 256, 10, 256 }, { 0, -300, 0 }, { 256, 0, 256 }, true },
		{ { 256, 0, 256 }, { 0, 0, 0 }, { 256, 0, 256 }, true },
	};
	for (const auto &c : cases) {
		MirvexRig rig;
		MirvexEngine &e = rig.engine();
		rig.events().quit(); // the player's answer on the death screen
		memcpy(e.power, c.start, sizeof(e.power));
		e.setPower(c.delta[0], c.delta[1], c.delta[2]);
		EXPECT_EQ(Common::Array<int32>(e.power, 3), Common::Array<int32>(c.after, 3));
		Common::StringArray expected({ "updateDOSPowerBars" });
		if (c.dies)
			expected.push_back("terminateGame 0");
		EXPECT_EQ(only(rig.take(), { "updateDOSPowerBars", "terminateGame" }), expected);
	}
}

TEST(MirvexWorld, SetDoorState) {
	MapBuilder maps;
	maps.door(3, 3, kSlotXPlus, true).door(5, 5, kSlotYMinus, true, kFeatureAirlock).door(30, 4, kSlotXPlus, true)
		.feature(7, 7, kSlotYPlus, kFeatureStairsUp, false);
	const struct {
		int x, y, side, closed;
		bool result;
		const char *sounds;
		int airlocks;        // open-airlock count afterwards
		int nx, ny, nside;   // the neighbour's mirrored feature (-1: none)
	} cases[] = {
		{ 3, 3, kSlotXPlus, 0, true, "sound 25", 0, 4, 3, kSlotXMinus },
		{ 3, 3, kSlotXPlus, 1, true, "", 0, 4, 3, kSlotXMinus },
		{ 5, 5, kSlotYMinus, 0, true, "", 1, 5, 4, kSlotYPlus },
		{ 5, 5, kSlotYMinus, 1, true, "", 0, 5, 4, kSlotYPlus },
		{ 30, 4, kSlotXPlus, 0, true, "sound 25", 0, -1, -1, -1 },
		{ 7, 7, kSlotYPlus, 0, false, "", 0, -1, -1, -1 },
		{ 3, 3, kSlotCell, 0, false, "", 0, -1, -1, -1 },
		{ -1, 3, 0, 0, false, "", 0, -1, -1, -1 },
		{ 31, 3, 0, 0, false, "", 0, -1, -1, -1 },
		{ 3, 3, 4, 0, false, "", 0, -1, -1, -1 },
	};
	for (const auto &c : cases) {
		MirvexRig rig(kEditionDOS, maps);
		MirvexEngine &e = rig.engine();
		e.startNewGame();
		const LevelMap before = e.map();
		rig.take();
		EXPECT_EQ(e.setDoorState(c.x, c.y, c.side, c.closed), c.result) << c.x << "," << c.y;
		EXPECT_EQ(only(rig.take(), { "sound" }), c.sounds[0] ? Common::StringArray({ c.sounds }) : Common::StringArray());
		EXPECT_EQ(e.map().openAirlocks, c.airlocks);
		if (!c.result) {
			EXPECT_EQ(memcmp(&before.features, &e.map().features, sizeof(before.features)), 0);
			continue;
		}
		EXPECT_EQ(e.map().features[c.x][c.y][c.side].closed, c.closed);
		if (c.nx >= 0) {
			EXPECT_EQ(e.map().features[c.nx][c.ny][c.nside].closed, c.closed);
		}
	}

	// The airlock count follows changes only and never drops below 0.
	MirvexRig rig(kEditionDOS, maps);
	MirvexEngine &e = rig.engine();
	e.startNewGame();
	const int steps[][2] = { { 0, 1 }, { 0, 1 }, { 1, 0 }, { 1, 0 } };
	for (const auto &s : steps) {
		e.setDoorState(5, 5, kSlotYMinus, s[0]);
		EXPECT_EQ(e.map().openAirlocks, s[1]);
	}
	e.map().openAirlocks = 0;
	e.map().features[5][5][kSlotYMinus].closed = 0;
	e.setDoorState(5, 5, kSlotYMinus, 1);
	EXPECT_EQ(e.map().openAirlocks, 0);
}

TEST(MirvexWorld, StartNewGameResetsStateAndClearsTheVisitedCells) {
	MapBuilder maps;
	maps.level(1).start(4, 6, 64).wall(2, 2, 3).robot(9, 9, 3).food(8, 8, 2).thing(5, true, 0, 0x905, 0x905);
	MirvexRig rig(kEditionDOS, maps);
	MirvexEngine &e = rig.engine();
	e.power[0] = 3;
	e.power[1] = 1;
	e._visited[2][5][5] = 1;
	e._map.walls[20][20] = 3;
	e._map.robots[21][21] = 7;
	e.panelResult = 2;
	e._panelDoor = 1;
	e.elevatorFloor = 4;
	e.airlockWall[2] = 2;
	e.airlockBreach = e.teleDoorOpen = e.teleportUsed = true;
	e.startNewGame();
	EXPECT_EQ(rig.take(), Common::StringArray({ "updateDOSPowerBars", "updateViewportLayout", "battleInit", "battleSet",
	                                            "deleteAnimation", "loadMap 1" }));
	EXPECT_EQ(Common::Array<int32>(e.power, 3), Common::Array<int32>({ 256, 256, 256 }));
	EXPECT_EQ(e._visited[2][5][5], 0);
	EXPECT_EQ(e.map().walls[20][20], 0);
	EXPECT_EQ(e.map().walls[2][2], 3);
	EXPECT_EQ(e.map().robots[21][21], 0);
	EXPECT_EQ(e.map().robots[9][9], 3);
	EXPECT_EQ(e.map().robots[4][6], kPlayerMark);
	EXPECT_EQ(e.map().food[8][8], 2);
	ASSERT_EQ(e.map().things.size(), 1u);
	EXPECT_EQ(e.map().things[0].loc.cellX, 9);
	EXPECT_EQ(e.level, 1);
	EXPECT_EQ(e.gameMode, kModeMaze);
	EXPECT_EQ(e._player.cellX, 4);
	EXPECT_EQ(e._player.heading, 64);
	EXPECT_EQ(e.panelResult, 0);
	EXPECT_EQ(e._panelDoor, 0);
	EXPECT_EQ(e.elevatorFloor, 0);
	EXPECT_EQ(Common::Array<int32>(e.airlockWall, 3), Common::Array<int32>({ -1, -1, -1 }));
	EXPECT_FALSE(e.airlockBreach || e.teleDoorOpen || e.teleportUsed);
}

TEST(MirvexWorld, StepsAgainstWallsAndAsksClosedDoors) {
	MapBuilder maps;
	maps.box(0, 0, 3, 3).wall(2, 1, kWallXMinus).door(1, 2, kSlotYPlus, true).wall(1, 3, kWallYMinus).start(1, 1, 64);
	// Angle a looks toward (cos a, sin a): 0 along x + 1, 64 along y + 1; a step goes the way of
	// the nearest quarter turn.
	const struct {
		uint8 heading;
		int dir;
		int x, y;
		const char *panel;
	} cases[] = {
		{ 0, 1, 1, 1, nullptr },     // x + 1: the wall of (2, 1)
		{ 128, 1, 0, 1, nullptr },   // x - 1
		{ 192, 1, 1, 0, nullptr },   // y - 1
		{ 192, -1, 1, 2, nullptr },  // backwards: y + 1
		{ 64, 1, 1, 2, nullptr },
		{ 44, 1, 1, 2, nullptr },    // still the y + 1 quadrant
		{ 31, 1, 1, 1, nullptr },    // the x + 1 quadrant: the wall
		{ 160, 1, 1, 0, nullptr },   // the y - 1 quadrant begins half way to it
	};
	for (const auto &c : cases) {
		MirvexRig rig(kEditionDOS, maps);
		MirvexEngine &e = rig.engine();
		e.startNewGame();
		e._player.heading = c.heading;
		e.stepPlayer(c.dir);
		EXPECT_EQ(e._player.cellX, c.x) << (int)c.heading;
		EXPECT_EQ(e._player.cellY, c.y) << (int)c.heading;
		EXPECT_EQ(e.map().robots[c.x][c.y], kPlayerMark);
	}
	// From (1, 2) the closed door ahead opens its panel; the stand-in panel leaves it shut.
	MirvexRig rig(kEditionDOS, maps);
	MirvexEngine &e = rig.engine();
	e.startNewGame();
	e.stepPlayer(1);
	rig.take();
	e.stepPlayer(1);
	EXPECT_EQ(rig.take(), Common::StringArray({ "loadAnimation door" }));
	EXPECT_EQ(e._player.cellY, 2);
}

// The corridor looks the way the heading points: angle a toward (cos a, sin a), so heading 0 looks
// along x + 1 and has y + 1 on its left (the mini map's heading-up turn puts y + 1 left of a viewer
// facing x + 1). In a dead end at (2, 2), open only toward y - 1, the side wall is drawn on the
// side where the wall is and the side passage on the other.
TEST(MirvexWorld, TheCorridorLooksTheWayTheHeadingPoints) {
	MapBuilder maps;
	maps.carve({ "#####", "#####", "##.##", "##.##", "#####" }).start(2, 2, 0);
	const struct {
		uint8 heading;
		bool wallOnTheLeft; // else the passage toward y - 1 is on the left
	} cases[] = {
		{ 0, true },     // looking along x + 1: y + 1 (rock) on the left, y - 1 (open) on the right
		{ 128, false },  // looking along x - 1: the other way round
	};
	for (const auto &c : cases) {
		SCOPED_TRACE((int)c.heading);
		MirvexRig rig(kEditionDOS, maps);
		MirvexEngine &e = rig.engine();
		e.startNewGame();
		e._player.heading = e._player.viewAngle = c.heading;
		rig.take();
		e.drawCorridor();
		const int cx = (e._viewRect.left + e._viewRect.right) / 2;
		int wallLeft = 0, wallRight = 0, passageLeft = 0, passageRight = 0, front = 0;
		for (const Common::String &call : only(rig.take(), { "fillRect" })) {
			int l, t, r, b;
			unsigned colour;
			ASSERT_EQ(sscanf(call.c_str(), "fillRect %d %d %d %d %u", &l, &t, &r, &b, &colour), 5);
			const bool left = r <= cx, right = l >= cx;
			if (colour == 7) { // a side wall
				wallLeft += left;
				wallRight += right;
			} else if (colour == 3) { // the wall ahead, or the far wall of a side passage
				passageLeft += left;
				passageRight += right;
				front += !left && !right;
			}
		}
		EXPECT_EQ(front, 1) << "the wall ahead at once";
		EXPECT_EQ(wallLeft > 0, c.wallOnTheLeft);
		EXPECT_EQ(wallRight > 0, !c.wallOnTheLeft);
		EXPECT_EQ(passageLeft, c.wallOnTheLeft ? 0 : 1);
		EXPECT_EQ(passageRight, c.wallOnTheLeft ? 1 : 0);
	}
}

TEST(MirvexWorld, AnAirlockToTheSurfaceEntersBattle) {
	WallFeature out;
	out.type = kFeatureAirlock;
	out.destLevel = kSurfaceLevel;
	out.destX = 200; // 51200: past 32767, so the battle position wraps to -14336
	out.destY = 3;
	WallFeature inside = out;
	inside.destLevel = 4;
	const struct {
		const WallFeature *f;
		int armor, forklift, orbit;
		bool handled;
		int mode;
		const char *call; // the hook it calls
	} cases[] = {
		{ &out, 1, 0, 0, true, kModeBattle, "playTunnelAirlockEffect" },
		{ &out, 0, 1, 0, true, kModeBattle, "playTunnelAirlockEffect" }, // on the forklift
		{ &out, 0, 0, 0, true, kModeMaze, "terminateGame 0" },           // no armour
		{ &out, 3, 0, 1, true, kModeMaze, "terminateGame 0" },           // the ship in orbit
		{ &inside, 1, 0, 0, false, kModeMaze, nullptr },                 // leads to a level
	};
	for (const auto &c : cases) {
		MirvexRig rig;
		MirvexEngine &e = rig.engine();
		e.startNewGame();
		e.armor = c.armor;
		e._forklift = c.forklift;
		e.orbit = c.orbit;
		e.projectileActive = true;
		e.battleProjectile.x = 77;
		rig.events().quit(); // the player's answer on the death screen
		rig.take();
		EXPECT_EQ(e.passAirlock(*c.f), c.handled);
		EXPECT_EQ(e.gameMode, c.mode);
		const Common::StringArray calls = only(rig.take(), { "playTunnel", "terminateGame" });
		EXPECT_EQ(calls, c.call ? Common::StringArray({ c.call }) : Common::StringArray());
		if (c.mode == kModeBattle) {
			EXPECT_FALSE(e.projectileActive);
			EXPECT_EQ(e.battleProjectile.x, 0);
			EXPECT_EQ(e._player.x, 51200 - 65536);
			EXPECT_EQ(e._player.y, 768);
			EXPECT_EQ(e._player.cellX, (51200 - 32768) / 256);
			EXPECT_EQ(e._player.cellY, 3);
		}
	}
	// The wrap of battle positions.
	EXPECT_EQ(battleNormalizeCoord(32768), -32768);
	EXPECT_EQ(wrapBattleCoord(-1), 32767);
}

// --- Input helpers ---

enum Helper { kSkip, kClick, kWaitInput, kWaitMessage };

TEST(MirvexInput, WaitAndPollHelpers) {
	struct Case {
		Helper helper;
		const char *what;
		void (*queue)(ScriptedEvents &ev);
		bool result;
		bool quits;
	};
	const Case cases[] = {
		{ kSkip, "nothing", [](ScriptedEvents &) {}, false, false },
		{ kSkip, "a key", [](ScriptedEvents &ev) { ev.key(Common::KEYCODE_a); }, false, false },
		{ kSkip, "escape action", [](ScriptedEvents &ev) { ev.key(Common::KEYCODE_a).action(kActionEscape); }, true, false },
		{ kSkip, "fire action", [](ScriptedEvents &ev) { ev.action(kActionFire); }, false, false },
		{ kSkip, "a click", [](ScriptedEvents &ev) { ev.button(false, false); }, false, false },
		{ kSkip, "quit", [](ScriptedEvents &ev) { ev.quit(); }, true, true },
		{ kSkip, "launcher", [](ScriptedEvents &ev) { ev.returnToLauncher(); }, true, true },
		{ kClick, "left click", [](ScriptedEvents &ev) { ev.button(false, false); }, true, false },
		{ kClick, "right click", [](ScriptedEvents &ev) { ev.button(true, false); }, true, false },
		{ kClick, "fire action", [](ScriptedEvents &ev) { ev.action(kActionFire); }, true, false },
		{ kClick, "button up", [](ScriptedEvents &ev) { ev.button(false, true); }, false, false },
		{ kClick, "a key", [](ScriptedEvents &ev) { ev.key(Common::KEYCODE_a); }, false, false },
		{ kWaitInput, "escape action", [](ScriptedEvents &ev) { ev.move(3, 3).action(kActionEscape); }, true, false },
		{ kWaitInput, "other action", [](ScriptedEvents &ev) { ev.action(kActionDash); }, false, false },
		{ kWaitInput, "a key", [](ScriptedEvents &ev) { ev.key(Common::KEYCODE_a); }, false, false },
		{ kWaitInput, "left click", [](ScriptedEvents &ev) { ev.button(false, false); }, false, false },
		{ kWaitInput, "quit", [](ScriptedEvents &ev) { ev.quit(); }, false, true },
		{ kWaitMessage, "a key", [](ScriptedEvents &ev) { ev.at(100).key(Common::KEYCODE_a); }, true, false },
		{ kWaitMessage, "right click", [](ScriptedEvents &ev) { ev.at(100).button(true, false); }, true, false },
		{ kWaitMessage, "an action", [](ScriptedEvents &ev) { ev.at(100).action(kActionDash); }, true, false },
		{ kWaitMessage, "a key queued before", [](ScriptedEvents &ev) { ev.key(Common::KEYCODE_a); }, false, true },
		{ kWaitMessage, "a mouse move", [](ScriptedEvents &ev) { ev.at(100).move(4, 4); }, false, true },
		{ kWaitMessage, "quit", [](ScriptedEvents &ev) { ev.at(100).quit(); }, false, true },
		{ kWaitMessage, "launcher", [](ScriptedEvents &ev) { ev.at(100).returnToLauncher(); }, false, true },
	};
	for (const Case &c : cases) {
		MirvexRig rig;
		MirvexEngine &e = rig.engine();
		e._heldMove[kMoveForward] = true;
		ScriptedEvents ev = rig.events();
		c.queue(ev);
		if (c.helper == kWaitInput || c.helper == kWaitMessage)
			rig.host().events().addQuit(5000); // ends a wait that would hang
		bool r = false;
		switch (c.helper) {
		case kSkip: r = e.checkSkipRequested(); break;
		case kClick: r = e.checkClickRequested(); break;
		case kWaitInput: r = e.waitForInput(); break;
		case kWaitMessage: r = e.waitForMessageInput(); break;
		}
		EXPECT_EQ(r, c.result) << c.helper << " " << c.what;
		EXPECT_EQ(Engine::shouldQuit(), c.quits) << c.helper << " " << c.what;
		if (c.result || c.helper != kWaitMessage) {
			EXPECT_LT(rig.host().millis(), 5000u) << c.helper << " " << c.what;
		}
		if (c.helper == kWaitInput) {
			EXPECT_FALSE(e._heldMove[kMoveForward]);
		}
	}
}

TEST(MirvexInput, ScreenChangeRecomputesTheViewport) {
	for (Helper h : { kSkip, kClick, kWaitInput, kWaitMessage }) {
		MirvexRig rig;
		rig.host().events().addQuit(5000);
		// Events queued before a message wait are dropped by it, so these come later.
		rig.events().at(h == kWaitMessage ? 100 : 0).screenChanged().action(kActionEscape);
		switch (h) {
		case kSkip: EXPECT_TRUE(rig.engine().checkSkipRequested()); break;
		case kClick: EXPECT_TRUE(rig.engine().checkClickRequested()); break;
		case kWaitInput: EXPECT_TRUE(rig.engine().waitForInput()); break;
		case kWaitMessage: EXPECT_TRUE(rig.engine().waitForMessageInput()); break;
		}
		EXPECT_EQ(rig.renderer().viewportComputations, 1) << h;
	}
}

TEST(MirvexInput, MessageWaitLetsHeldButtonsGoAndPurgesFirst) {
	MirvexRig rig;
	MirvexEngine &e = rig.engine();
	// A button held from what opened the message; keys typed before it is let go are dropped.
	rig.events().button(false, false);
	Common::Event ev;
	ASSERT_TRUE(e._eventMan->pollEvent(ev));
	ASSERT_TRUE(e._eventMan->getButtonState() & 1);
	rig.host().events().addKey(100, Common::KEYCODE_a, 'a');
	Backends::ScriptEvent up;
	up.atMillis = 300;
	up.type = Common::EVENT_LBUTTONUP;
	rig.host().events().add(up);
	rig.host().events().addClick(600, 5, 5, true);
	EXPECT_TRUE(e.waitForMessageInput());
	EXPECT_GE(rig.host().millis(), 600u);
	EXPECT_GT(rig.host().frameCount(), 10u);
}

// A key held into a wait (an arrow walking the maze into a message to be read) is no press:
// the window's repeats of it neither close the message nor go on with the introduction; the
// next key the player presses does.
TEST(MirvexInput, RepeatsOfAKeyHeldAreNoPressForTheWaits) {
	for (Helper h : { kWaitInput, kWaitMessage }) {
		SCOPED_TRACE(h);
		MirvexRig rig;
		MirvexEngine &e = rig.engine();
		rig.events().key(Common::KEYCODE_UP);
		Common::Event ev;
		ASSERT_TRUE(e._eventMan->pollEvent(ev));
		rig.events().at(100).repeat(Common::KEYCODE_UP).at(300).repeat(Common::KEYCODE_UP).at(600).key(Common::KEYCODE_a);
		rig.host().events().addQuit(5000);
		const bool r = h == kWaitInput ? e.waitForInput() : e.waitForMessageInput();
		EXPECT_EQ(h == kWaitMessage, r);
		EXPECT_FALSE(Engine::shouldQuit());
		EXPECT_GE(rig.host().millis(), 600u);
	}
}

TEST(MirvexInput, MouseCaptureAndLetterboxedMapping) {
	const struct {
		bool capture, panel, recenter, mac;
		bool locked, visible, warped;
	} cases[] = {
		{ true, false, true, false, true, false, true },
		{ true, false, false, false, true, false, false },
		{ true, true, true, false, false, true, false },
		{ false, false, true, false, false, true, false },
		{ false, false, true, true, false, true, false },
	};
	for (const auto &c : cases) {
		Testing::TestHost *hostPtr;
		MirvexRig rig(c.mac ? kEditionMac : kEditionDOS, MapBuilder(), c.mac ? "macintosh" : nullptr);
		hostPtr = &rig.host();
		MirvexEngine &e = rig.engine();
		e.updateViewportLayout();
		rig.renderer().setViewport(Common::Rect(80, 0, 720, 480)); // a 800 x 480 window
		e._mouseCapture = c.capture;
		e._animationRunning = c.panel;
		CursorMan.showMouse(!c.visible);
		rig.events().move(1, 1);
		e.updateMouseCapture(c.recenter);
		EXPECT_EQ(hostPtr->system().isMouseLocked(), c.locked);
		EXPECT_EQ(CursorMan.isVisible(), c.visible);
		Common::Event ev;
		bool sawMove = false;
		while (e._eventMan->pollEvent(ev))
			sawMove |= ev.type == Common::EVENT_MOUSEMOVE;
		if (c.warped) {
			EXPECT_EQ(hostPtr->system().mousePos(), Common::Point(80 + e._viewCenter.x, e._viewCenter.y)) << "the view centre";
			EXPECT_FALSE(sawMove) << "pending mouse events are purged";
		} else {
			EXPECT_TRUE(sawMove);
		}
	}

	MirvexRig rig;
	MirvexEngine &e = rig.engine();
	rig.renderer().setViewport(Common::Rect(80, 0, 720, 480));
	const struct {
		int wx, wy, cx, cy;
	} map[] = { { 80, 0, 0, 0 }, { 400, 240, 320, 240 }, { 0, 0, 0, 0 }, { 719, 479, 639, 479 }, { 900, 600, 639, 479 } };
	for (const auto &m : map)
		EXPECT_EQ(e.eventMouseToLogical(Common::Point(m.wx, m.wy)), Common::Point(m.cx, m.cy)) << m.wx;
	e.warpMouseLogical(100, 50);
	EXPECT_EQ(rig.host().system().mousePos(), Common::Point(180, 50));
	rig.renderer().setViewport(Common::Rect(0, 0, 1280, 960)); // scaled by 2
	e.warpMouseLogical(100, 50);
	EXPECT_EQ(rig.host().system().mousePos(), Common::Point(200, 100));
	EXPECT_EQ(e.eventMouseToLogical(Common::Point(201, 101)), Common::Point(100, 50));
}

TEST(MirvexInput, ScreenSizeFollowsTheWindowInTheMacintoshLooks) {
	const struct {
		const char *mode;
		Common::Rect viewport;
		bool changed;
		int w, h;
	} cases[] = {
		{ "macintosh", Common::Rect(0, 0, 800, 600), true, 800, 600 },
		{ "macintosh", Common::Rect(0, 0, 640, 480), false, 640, 480 },
		{ "macintoshbw", Common::Rect(10, 0, 522, 342), true, 512, 342 },
		{ "macintosh", Common::Rect(), false, 640, 480 },
		{ "default", Common::Rect(0, 0, 800, 600), false, 640, 480 },
	};
	for (const auto &c : cases) {
		MirvexRig rig(kEditionMac, MapBuilder(), c.mode);
		MirvexEngine &e = rig.engine();
		rig.renderer().setViewport(c.viewport);
		rig.take();
		EXPECT_EQ(e.updateScreenSize(), c.changed) << c.mode << " " << c.viewport.width();
		EXPECT_EQ(e._canvasWidth, c.w);
		EXPECT_EQ(e._canvasHeight, c.h);
		EXPECT_EQ(rig.renderer().canvasWidth(), c.w);
		EXPECT_EQ(only(rig.take(), { "updateViewportLayout" }).size(), c.changed ? 1u : 0u);
	}
}

// --- The main loop ---

Common::StringArray frameCalls(const Common::StringArray &log) {
	// The frame's own steps: the corridor's drawing inside them does not count.
	return only(log, { "clear", "drawCorridor", "drawForklift", "drawDashboard", "drawCrosshair", "drawAutomap",
	                   "drawMacMenuBar", "checkCentre", "markVisited", "renderBattle", "copyToScreen" });
}

// A rig whose engine runs a started game with the given state changes after its first frame.
// The intro is skipped at once (its crash flash still plays); frames count from the game's first.
class RunFixture : public ::testing::Test {
protected:
	RunFixture() { rig.events().action(kActionEscape); }
	void runWith(void (*setUp)(MirvexEngine &e), uint32 frames) {
		_setUp = setUp;
		rig.host().system().setFrameHook(&RunFixture::hook, this);
		rig.run(frames);
		rig.host().system().setFrameHook(nullptr, nullptr);
	}
	// Counts afresh for another run in the same test; after the first, the intro is skipped again.
	void startAgain(bool first) {
		frames = 0;
		started = false;
		rig.calls.clear();
		if (!first)
			rig.events().action(kActionEscape);
		Engine::resetQuitState();
	}
	static void hook(Backends::HeadlessSystem &, void *refCon) {
		RunFixture *f = static_cast<RunFixture *>(refCon);
		if (!f->started) {
			f->started = !only(f->rig.calls, { "loadMap" }).empty();
			if (!f->started)
				return;
		}
		f->frames++;
		if (f->frames == 1 && f->_setUp) {
			f->_setUp(f->rig.engine());
			f->rig.calls.clear();
		}
		if (f->everyFrame && f->frames > 1)
			f->everyFrame(f->rig.engine(), f->frames);
		if (f->frames == f->quitAt)
			f->rig.engine().quitGame();
	}

	MirvexRig rig;
	uint32 frames = 0;
	uint32 quitAt = 0;
	bool started = false;
	// Called at each frame after the first, as a player's doing at that moment.
	void (*everyFrame)(MirvexEngine &e, uint32 frame) = nullptr;

private:
	void (*_setUp)(MirvexEngine &e) = nullptr;
};

TEST_F(RunFixture, NewGameStartsAfterTheIntroAndQuitEndsRunWithCodeZero) {
	// After the intro's 700 ms crash flash (a quit during it would end the intro and the run).
	rig.host().events().addQuit(1000);
	const Common::Error result = rig.run(1000);
	EXPECT_EQ(result.getCode(), Common::kNoError);
	const Common::StringArray start = only(rig.calls, { "playIntro", "loadMap", "updateViewportLayout" });
	ASSERT_GE(start.size(), 3u);
	EXPECT_EQ(start[0], "updateViewportLayout");
	EXPECT_EQ(start[1], "playIntro");
	EXPECT_EQ(start.back(), "loadMap 1");
	EXPECT_EQ(rig.host().framesAtQuitRequest(), 0u) << "the quit event ended run, not the harness";
}

// The player's sound settings hold from the start; none set leaves the mixer as it is.
TEST(MirvexRun, TheSoundSettingsHoldFromTheStart) {
	const struct {
		int sfx; // -1: no key
		bool mute;
	} cases[] = { { -1, false }, { 40, false }, { 40, true }, { -1, true } };
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.sfx << (c.mute ? " muted" : ""));
		MirvexRig rig;
		rig.events().action(kActionEscape);
		if (c.sfx >= 0)
			ConfMan.setInt("sfx_volume", c.sfx);
		ConfMan.setBool("mute", c.mute);
		rig.host().events().addQuit(1000);
		EXPECT_EQ(Common::kNoError, rig.run(1000).getCode());
		Audio::Mixer *mixer = rig.host().mixer();
		EXPECT_EQ(c.sfx >= 0 ? c.sfx : (int)Audio::Mixer::kMaxMixerVolume, mixer->getVolumeForSoundType(Audio::Mixer::kSFXSoundType));
		EXPECT_EQ(c.mute, mixer->isSoundTypeMuted(Audio::Mixer::kSFXSoundType));
		Engine::resetQuitState();
	}
}

TEST_F(RunFixture, MazeFrames) {
	const struct {
		int32 power;
		byte automap;
		const char *clear;
	} cases[] = { { 0, 0, "clear 0" }, { 1, 0, "clear 15" }, { 2, 1, "clear 15" } };
	static int32 power;
	static byte automap;
	for (const auto &c : cases) {
		power = c.power;
		automap = c.automap;
		startAgain(&c == cases);
		quitAt = 3;
		runWith([](MirvexEngine &e) {
			e.corePower[e.coreIndex] = power;
			e._automap = automap;
		}, 10);
		const Common::StringArray got = frameCalls(rig.calls);
		Common::StringArray expected({ c.clear, "drawCorridor", "drawForkliftOverlay", "drawDashboardStep1",
		                               "drawCrosshair", "checkCentre", "markVisited" });
		if (c.automap)
			expected.push_back("drawAutomap");
		expected.push_back("copyToScreen");
		ASSERT_GE(got.size(), expected.size());
		EXPECT_EQ(Common::StringArray(got.begin(), got.begin() + expected.size()), expected) << c.power;
	}
}

TEST_F(RunFixture, BattleFramesThinkAfterMoreThan124ms) {
	quitAt = 40;
	runWith([](MirvexEngine &e) { e.gameMode = kModeBattle; }, 100);
	const Common::StringArray got = frameCalls(rig.calls);
	ASSERT_GE(got.size(), 5u);
	EXPECT_EQ(Common::StringArray(got.begin(), got.begin() + 5),
	          Common::StringArray({ "renderBattle", "drawForkliftOverlay", "drawDashboardStep1", "drawCrosshair", "copyToScreen" }));
	EXPECT_TRUE(only(rig.calls, { "drawAutomap", "markVisited", "clear" }).empty());
	// About 39 frames of 16-17 ms: a think every 8 frames (more than 124 ms apart).
	const uint thinks = only(rig.calls, { "battleThink" }).size();
	EXPECT_GE(thinks, 4u);
	EXPECT_LE(thinks, 5u);
}

// The host's menu opened in a battle every fourth frame, 5 s each time: the enemies think at
// the same pace of play, not at once each time the menu closes.
TEST_F(RunFixture, TheTimeTheMenuIsOpenIsNoBattleTime) {
	quitAt = 40;
	everyFrame = [](MirvexEngine &e, uint32 frame) {
		if (frame % 4 == 0 && frame < 28) {
			PauseToken menu = e.pauseEngine();
			g_system->delayMillis(5000);
		}
	};
	runWith([](MirvexEngine &e) { e.gameMode = kModeBattle; }, 100);
	// About 39 frames of 16-17 ms of play: a think every 8 frames, as with no menu.
	const uint thinks = only(rig.calls, { "battleThink" }).size();
	EXPECT_GE(thinks, 4u);
	EXPECT_LE(thinks, 5u);
}

TEST_F(RunFixture, BattleCommandsAccumulateAndShoot) {
	quitAt = 4;
	runWith([](MirvexEngine &e) {
		e.gameMode = kModeBattle;
		e._player.x = 1000;
		e._player.y = 2000;
		e._heldMove[kMoveForward] = true;
		e._heldMove[kMoveStrafeLeft] = true;
		Common::Event shoot;
		shoot.type = Common::EVENT_CUSTOM_ENGINE_ACTION_START;
		shoot.customType = kActionFire;
		static_cast<Backends::HeadlessSystem *>(g_system)->queueEvent(shoot);
	}, 100);
	const Common::StringArray got = only(rig.calls, { "battleCommand", "battleShoot" });
	ASSERT_GE(got.size(), 3u);
	// Heading 0 looks along +x, and +y lies to its left: 16 ahead and 16 to the left.
	EXPECT_EQ(got[0], "battleCommand 1016 2016");
	EXPECT_EQ(got[1], "battleShoot");
	// The second command starts from where the first one left the player: moved on by it, or
	// still at the start when something on the field refused the step.
	EXPECT_TRUE(got[2] == "battleCommand 1032 2032" || got[2] == "battleCommand 1016 2016") << got[2].c_str();
	EXPECT_EQ(only(rig.calls, { "battleShoot" }).size(), 1u);
}

// The player walks the way the view looks: angle a toward (cos a, sin a), its left toward
// a + 64 (the side the view shows on its left).
TEST_F(RunFixture, BattleStepsFollowTheViewAngle) {
	const struct {
		byte heading;
		int move;
		const char *command;
	} cases[] = {
		{ 64, kMoveForward, "battleCommand 1000 2016" },
		// Looking along -x, the right hand points to +y.
		{ 128, kMoveStrafeRight, "battleCommand 1000 2016" },
	};
	static byte heading;
	static int move;
	for (const auto &c : cases) {
		heading = c.heading;
		move = c.move;
		startAgain(&c == cases);
		quitAt = 3;
		runWith([](MirvexEngine &e) {
			e.gameMode = kModeBattle;
			e._player.x = 1000;
			e._player.y = 2000;
			e._player.heading = e._player.viewAngle = heading;
			for (bool &held : e._heldMove)
				held = false;
			e._heldMove[move] = true;
		}, 100);
		const Common::StringArray got = only(rig.calls, { "battleCommand" });
		ASSERT_GE(got.size(), 1u) << int(c.heading);
		EXPECT_EQ(got[0], c.command) << int(c.heading);
	}
}

TEST_F(RunFixture, KeysAndActions) {
	quitAt = 6;
	runWith([](MirvexEngine &) {
		Backends::HeadlessSystem *sys = static_cast<Backends::HeadlessSystem *>(g_system);
		auto action = [sys](int code) {
			Common::Event e;
			e.type = Common::EVENT_CUSTOM_ENGINE_ACTION_START;
			e.customType = code;
			sys->queueEvent(e);
		};
		Common::Event tab;
		tab.type = Common::EVENT_KEYDOWN;
		tab.kbd.keycode = Common::KEYCODE_TAB;
		action(kActionMapIn); // automap off: ignored
		sys->queueEvent(tab);
		action(kActionMapIn);
		action(kActionMapOut);
		action(kActionDash);
		sys->queueEvent(tab);
		action(kActionMapOut); // off again
		action(kActionRotateLeft);
	}, 100);
	EXPECT_EQ(only(rig.calls, { "changeAutomapZoom", "sound" }),
	          Common::StringArray({ "changeAutomapZoom 1", "changeAutomapZoom 0", "sound 13" }));
	EXPECT_EQ(rig.engine()._automap, 0);
	EXPECT_EQ(rig.engine()._dashboard, 0);
	EXPECT_EQ(rig.engine()._player.heading, 64) << "a quarter turn to the left";
}

// Angle a looks toward (cos a, sin a), and a viewer looking along +x sees +y on its left: turning
// left turns toward higher angles, in the maze by a quarter turn, on the surface a little at a
// time. On the surface what stood straight ahead then lies right of the view centre.
TEST_F(RunFixture, TurningLeftTurnsTowardHigherAngles) {
	enum Input { kRotateAction, kLeftKey, kRightKey };
	const struct {
		int mode;
		Input input;
		int turn; // maze: the heading afterwards; battle: its sign
	} cases[] = {
		{ kModeMaze, kRotateAction, 64 }, { kModeMaze, kLeftKey, 64 },      { kModeMaze, kRightKey, 192 },
		{ kModeBattle, kRotateAction, 1 }, { kModeBattle, kLeftKey, 1 }, { kModeBattle, kRightKey, -1 },
	};
	static int mode;
	static Input input;
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", input " << (int)c.input);
		mode = c.mode;
		input = c.input;
		startAgain(&c == cases);
		quitAt = 4;
		runWith([](MirvexEngine &e) {
			e.gameMode = mode;
			e._player.heading = e._player.viewAngle = 0;
			for (bool &held : e._heldMove)
				held = false;
			if (mode == kModeBattle) {
				e._player.x = 1000;
				e._player.y = 2000;
			}
			Common::Event ev;
			if (input == kRotateAction) {
				ev.type = Common::EVENT_CUSTOM_ENGINE_ACTION_START;
				ev.customType = kActionRotateLeft;
			} else {
				ev.type = Common::EVENT_KEYDOWN;
				ev.kbd.keycode = input == kLeftKey ? Common::KEYCODE_LEFT : Common::KEYCODE_RIGHT;
			}
			static_cast<Backends::HeadlessSystem *>(g_system)->queueEvent(ev);
		}, 100);
		MirvexEngine &e = rig.engine();
		EXPECT_EQ(e._player.viewAngle, e._player.heading);
		if (c.mode == kModeMaze) {
			EXPECT_EQ(e._player.heading, c.turn);
			continue;
		}
		const int8 turned = (int8)e._player.heading;
		ASSERT_NE(turned, 0);
		EXPECT_EQ(turned > 0 ? 1 : -1, c.turn) << (int)turned;
		// A tank 4000 ahead of where the player looked before turning.
		Locate &t = e.battleTanks[0];
		t.x = e._player.x + 4000;
		t.y = e._player.y;
		e.renderBattle();
		if (c.turn > 0)
			EXPECT_GT(t.boundLeft, e._viewCenter.x) << "turned left, the tank is seen to the right";
		else
			EXPECT_LT(t.boundRight, e._viewCenter.x) << "turned right, the tank is seen to the left";
	}
}

// A game saved while the player walks on the surface, his key held, is loaded where no key is
// held: the release of the held key comes, then keys pressed and let go between two frames, and
// each of them moves the player once.
TEST_F(RunFixture, SurfaceKeysTakenAfterLoadingAGameSavedMidWalk) {
	static Common::Array<byte> saved;
	quitAt = 3;
	runWith([](MirvexEngine &e) {
		walkOnTheSurface(e);
	}, 100);
	{
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		ASSERT_EQ(rig.engine().saveGameStream(&out).getCode(), Common::kNoError);
		saved = Common::Array<byte>(out.getData(), (uint32)out.size());
	}
	const struct {
		Common::KeyCode key;
		int32 step; // along +x, the way heading 0 looks; 0 for a turn
		int turn;   // the sign of the heading afterwards
	} cases[] = {
		{ Common::KEYCODE_UP, 16, 0 },
		{ Common::KEYCODE_DOWN, -16, 0 },
		{ Common::KEYCODE_LEFT, 0, 1 },
		{ Common::KEYCODE_RIGHT, 0, -1 },
	};
	static Common::KeyCode key;
	static int32 savedX, savedY;
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "key " << (int)c.key);
		key = c.key;
		startAgain(false);
		quitAt = 4;
		runWith([](MirvexEngine &e) {
			Common::MemoryReadStream in(saved.data(), saved.size());
			ASSERT_EQ(e.loadGameStream(&in).getCode(), Common::kNoError);
			ASSERT_EQ(e.gameMode, kModeBattle);
			savedX = e._player.x;
			savedY = e._player.y;
			Backends::HeadlessSystem *sys = static_cast<Backends::HeadlessSystem *>(g_system);
			Common::Event ev;
			ev.type = Common::EVENT_KEYUP;
			ev.kbd.keycode = Common::KEYCODE_UP;
			sys->queueEvent(ev);
			ev.type = Common::EVENT_KEYDOWN;
			ev.kbd.keycode = key;
			sys->queueEvent(ev);
			ev.type = Common::EVENT_KEYUP;
			sys->queueEvent(ev);
		}, 100);
		MirvexEngine &e = rig.engine();
		const Common::StringArray got = only(rig.calls, { "battleCommand" });
		if (c.step) {
			EXPECT_EQ(e._player.heading, 0);
			ASSERT_EQ(got.size(), 1u) << "one step for one press";
			EXPECT_EQ(got[0], Common::String::format("battleCommand %d %d", (int)(savedX + c.step), (int)savedY));
		} else {
			EXPECT_TRUE(got.empty());
			const int8 turned = (int8)e._player.heading;
			ASSERT_NE(turned, 0) << "turned once";
			EXPECT_EQ(turned > 0 ? 1 : -1, c.turn) << (int)turned;
			EXPECT_EQ(abs(turned), 4) << "once, not on every frame";
		}
	}
}

// Saving from the host's menu pauses the game, and a key let go meanwhile goes to the menu: play
// goes on with no key held, as in the loaded game, which stands until a key moves it.
TEST_F(RunFixture, AGameSavedWhileWalkingGoesOnStandingAsTheLoadedOne) {
	static Locate saved;
	quitAt = 4;
	runWith([](MirvexEngine &e) {
		walkOnTheSurface(e);
		e._heldMove[kMoveTurnLeft] = true;
		PauseToken menu = e.pauseEngine();
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		ASSERT_EQ(e.saveGameStream(&out).getCode(), Common::kNoError);
		saved = e._player;
	}, 100);
	MirvexEngine &e = rig.engine();
	EXPECT_TRUE(only(rig.calls, { "battleCommand" }).empty()) << "no walk after the menu";
	EXPECT_EQ(e._player.heading, 0) << "no turn after the menu";
	EXPECT_EQ(e._player.heading, saved.heading);
	EXPECT_EQ(e._player.x, saved.x) << "where the saved player stands";
	EXPECT_EQ(e._player.y, saved.y);
}

// Without its levels (the file missing or damaged) the game does not start: the run ends with an
// error naming the file, before the intro.
TEST(MirvexRun, ALevelFileThatCannotBeReadEndsTheRunNamingIt) {
	const struct {
		const char *what;
		const char *bytes; // null: no file
		size_t size;
	} cases[] = {
		{ "missing", nullptr, 0 },
		{ "empty", "", 0 },
		{ "another kind of file", "MVXS\0\1\1", 7 },
		{ "cut after its header", "MVXM\0\1\1\0\0\x10\0", 11 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		MirvexRig rig;
		const Common::String path = rig.host().gameDir() + "/" + kLevelFileName;
		remove(path.c_str());
		if (c.bytes) {
			ASSERT_TRUE(writeFile(path, (const byte *)c.bytes, c.size));
		}
		rig.host().events().addQuit(300);
		const Common::Error result = rig.run(400);
		EXPECT_EQ(result.getCode(), Common::kReadingFailed);
		EXPECT_TRUE(result.getDesc().contains(kLevelFileName)) << result.getDesc().c_str();
		EXPECT_TRUE(only(rig.calls, { "playIntro" }).empty());
	}
}

// The door, airlock and elevator panels take the player out of the first rooms: without one of
// them (missing, or a file that cannot be read) the run ends, naming it, before the intro. Their
// other names and the other panels do not stop it.
TEST(MirvexRun, APassagePanelThatCannotBeReadEndsTheRunNamingIt) {
	const struct {
		MirvexEdition edition;
		const char *panel;   // the file written in its place (null: none)
		const char *replaced; // what is written there instead
		const char *named;   // the file the error names (null: the game starts)
	} cases[] = {
		{ kEditionDOS, "door.pic", nullptr, "door.pic" },
		{ kEditionDOS, "airlock.pic", nullptr, "airlock.pic" },
		{ kEditionDOS, "elev.pic", nullptr, "elev.pic" },
		{ kEditionMac, "airlock.pic", nullptr, "airlock.pic" },
		{ kEditionDOS, "door.pic", "cut", "door.pic" },
		{ kEditionDOS, "elev.pic", "elevator", nullptr },
		{ kEditionDOS, "desk.pic", nullptr, nullptr },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.panel << " " << (c.replaced ? c.replaced : "missing"));
		MirvexRig rig(c.edition);
		rig.passagePanels = false;
		const Common::String dir = rig.host().gameDir();
		const bool mac = c.edition == kEditionMac;
		for (const char *name : { "door.pic", "airlock.pic", "elev.pic", "desk.pic" }) {
			ASSERT_TRUE(actionPanel(mac, 2).write(dir, name));
		}
		remove((dir + "/" + c.panel).c_str());
		if (c.replaced && !strcmp(c.replaced, "cut")) {
			const Bytes whole = actionPanel(mac, 2).bytes();
			ASSERT_TRUE(writeFile(dir + "/" + c.panel, whole.data(), whole.size() / 2));
		} else if (c.replaced) {
			ASSERT_TRUE(actionPanel(mac, 2).write(dir, c.replaced));
		}
		rig.host().events().addQuit(300);
		const Common::Error result = rig.run(400);
		if (!c.named) {
			EXPECT_EQ(result.getCode(), Common::kNoError);
			EXPECT_EQ(only(rig.calls, { "playIntro" }).size(), 1u);
			continue;
		}
		EXPECT_EQ(result.getCode(), Common::kReadingFailed);
		EXPECT_TRUE(result.getDesc().contains(c.named)) << result.getDesc().c_str();
		EXPECT_TRUE(only(rig.calls, { "playIntro" }).empty());
	}
}

// --- Saved games ---

TEST(MirvexSave, RoundTripTruncationAndLoadDuties) {
	MapBuilder maps;
	maps.level(1).door(2, 2, kSlotXPlus, true).thing(20, true, 7, 0x345, 0x678).moved(33, 4, 5, 6).level(3).wall(9, 9, 3);
	// One host at a time: the save is made, then loaded into fresh games.
	Common::Array<byte> saved;
	Common::Array<int32> bars; // the dashboard's power bars at saving
	{
	MirvexRig rig(kEditionDOS, maps);
	MirvexEngine &e = rig.engine();
	e.startNewGame();
	e.setDoorState(2, 2, kSlotXPlus, 0);
	e.setPower(17 - 256, 0, 0);
	e.weapons = 2;
	e.corePower[1] = 1;
	e._automap = 1;
	e._player.viewAngle = 99;
	e._player.pitch = -5;
	e._player.depth = 1234;
	e._visited[0][1][1] = 1;
	e._visited[7][31][31] = 1;
	bars = Common::Array<int32>(e._dosPowerLevels, 3);
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	ASSERT_EQ(e.saveGameStream(&out).getCode(), Common::kNoError);
	saved = Common::Array<byte>(out.getData(), (uint32)out.size());
	}
	ASSERT_NE(bars, Common::Array<int32>(3, bars[1])) << "the weapon's bar is shorter than the others";

	// Truncated anywhere: refused, the game untouched.
	const uint32 size = saved.size();
	const uint32 cuts[] = { 0, 3, 6, 40, 200, size / 2, size - MirvexEngine::kBattleStateSize - 8192 - 4, size - MirvexEngine::kBattleStateSize - 1, size - 1 };
	for (uint32 cut : cuts) {
		MirvexRig other(kEditionDOS, maps);
		other.engine().startNewGame();
		other.engine().power[2] = 99;
		other.take();
		Common::MemoryReadStream in(saved.data(), cut);
		EXPECT_EQ(other.engine().loadGameStream(&in).getCode(), Common::kReadingFailed) << cut;
		EXPECT_EQ(other.engine().power[2], 99);
		EXPECT_TRUE(other.take().empty()) << cut;
	}

	// Loaded into a fresh game: the state comes back, a non-zero visited byte reads as 1, the
	// dashboard's power bars and the layout are redone and the panel openers are reset.
	Common::Array<byte> bytes = saved;
	const uint32 visitedAt = size - MirvexEngine::kBattleStateSize - 4 - 8 * 32 * 32;
	bytes[visitedAt + 5] = 7;
	MirvexRig other(kEditionDOS, maps);
	MirvexEngine &f = other.engine();
	f.startNewGame();
	f.panelResult = 2;
	f.airlockWall[0] = 1;
	f.teleportUsed = true;
	other.take();
	Common::MemoryReadStream in(bytes.data(), bytes.size());
	ASSERT_EQ(f.loadGameStream(&in).getCode(), Common::kNoError);
	EXPECT_EQ(other.take(), Common::StringArray({ "updateDOSPowerBars", "deleteAnimation", "updateViewportLayout" }));
	EXPECT_EQ(Common::Array<int32>(f._dosPowerLevels, 3), bars) << "the dashboard shows the powers loaded";
	EXPECT_EQ(f.panelResult, 0);
	EXPECT_EQ(Common::Array<int32>(f.airlockWall, 3), Common::Array<int32>({ -1, -1, -1 }));
	EXPECT_FALSE(f.teleportUsed);
	EXPECT_EQ(f._visited[0][0][5], 1);
	EXPECT_EQ(f.power[0], 17);
	EXPECT_EQ(f._player.pitch, -5);
	EXPECT_EQ(f.map().features[2][2][kSlotXPlus].closed, 0);

	// Saved again it gives the same bytes as the first save (with the visited byte normalised).
	Common::MemoryWriteStreamDynamic second(DisposeAfterUse::YES);
	ASSERT_EQ(f.saveGameStream(&second).getCode(), Common::kNoError);
	ASSERT_EQ(second.size(), (int64)size);
	Common::Array<byte> expected = saved;
	expected[visitedAt + 5] = 1;
	EXPECT_EQ(memcmp(second.getData(), expected.data(), expected.size()), 0);
}

// A saved state the game cannot be in is refused whole, the game left as it was. The payload holds
// "MVXS", a 16-bit version and then the state as 32-bit values: level, game mode, the current
// reactor, two reactor states, three reactor powers, three powers, weapons, armour, orbit,
// unlocked, the forklift and the carried type.
TEST(MirvexSave, AStateTheGameCannotBeInIsRefused) {
	Common::Array<byte> saved;
	{
		MirvexRig rig;
		saved = newGameSave(rig);
	}
	enum Field { kLevel, kMode, kCore, kCoreState0, kCoreState1, kCorePower0, kCorePower1, kCorePower2, kPower0, kPower1,
	             kPower2, kWeapons, kArmor, kOrbit, kUnlocked, kForklift, kCarried };
	const struct {
		Field field;
		int32 value;
		bool taken;
	} cases[] = {
		{ kMode, 7, false },        { kMode, 0, false },           { kMode, 1, true },
		{ kWeapons, 0x7FFFFFFF, false }, { kArmor, 0x7FFFFFFF, false }, { kWeapons, 4, false },
		{ kArmor, -1, false },      { kWeapons, 3, true },         { kArmor, 3, true },
		{ kCore, 2, false },        { kCore, -1, false },          { kCore, 1, true },
		{ kCoreState1, 3, false },  { kCoreState0, 2, true },      { kCorePower2, 3, false },
		{ kCorePower0, -1, false }, { kPower1, -1, false },        { kPower0, (int32)0x80000000, false },
		{ kOrbit, 2, false },       { kUnlocked, -1, false },      { kForklift, 3, false },
		{ kForklift, 1, true },     { kCarried, 256, false },      { kLevel, 9, false },
		{ kLevel, 0, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "field " << (int)c.field << " = " << c.value);
		Common::Array<byte> bytes = saved;
		WRITE_BE_UINT32(&bytes[6 + 4 * c.field], (uint32)c.value);
		MirvexRig rig;
		MirvexEngine &e = rig.engine();
		expectTakenOrUntouched(e, bytes, c.taken);
		if (c.taken)
			continue;
		EXPECT_EQ(e.gameMode, kModeMaze);
		EXPECT_EQ(e.weapons, 0);
		EXPECT_EQ(e.armor, 0);
	}
}

// The forklift state (0 on foot, 1 driving, 2 driving and carrying) and the type of the load on
// the fork go together: nothing on the fork but while it carries, and then a load it lifts (33 a
// cryogenic chamber, 34 and 35 boxes, 36 a teleporter, 46 a reactor core). The two are the last
// of the 17 state values after "MVXS" and the version.
TEST(MirvexSave, TheForkliftCarriesOnlyALoad) {
	Common::Array<byte> saved;
	{
		MirvexRig rig;
		saved = newGameSave(rig);
	}
	const struct {
		int32 forklift, carried;
		bool taken;
	} cases[] = {
		{ 0, 0, true },   { 1, 0, true },   { 2, 33, true },  { 2, 34, true },  { 2, 35, true },
		{ 2, 36, true },  { 2, 46, true },  { 2, 0, false },  { 2, 32, false }, { 2, 37, false },
		{ 2, 255, false }, { 1, 33, false }, { 0, 46, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "forklift " << c.forklift << " carrying " << c.carried);
		Common::Array<byte> bytes = saved;
		WRITE_BE_UINT32(&bytes[6 + 4 * 15], (uint32)c.forklift);
		WRITE_BE_UINT32(&bytes[6 + 4 * 16], (uint32)c.carried);
		MirvexRig rig;
		MirvexEngine &e = rig.engine();
		e.startNewGame();
		e.power[2] = 99;
		Common::MemoryReadStream in(bytes.data(), bytes.size());
		EXPECT_EQ(e.loadGameStream(&in).getCode(), c.taken ? Common::kNoError : Common::kReadingFailed);
		EXPECT_EQ(e._forklift, c.taken ? c.forklift : 0);
		EXPECT_EQ(e._carriedType, c.taken ? c.carried : 0);
		EXPECT_EQ(e.power[2], c.taken ? 256 : 99);
	}
}

// A load the forklift set down is recorded with its type, the level and the cell it went to, the
// last four bytes of its level's block: a load (33 to 36, 46), a level of 1 to 8 and a cell of the
// 32 x 32 map. A record that is none of those makes the save, and the level file, damaged.
TEST(MirvexSave, TheRecordsOfMovedLoadsAreChecked) {
	MapBuilder maps;
	maps.level(1).box(0, 0, 8, 8).start(1, 1, 0).moved(33, 1, 5, 6);
	Common::Array<byte> saved;
	{
		MirvexRig rig(kEditionDOS, maps);
		saved = newGameSave(rig);
	}
	Common::MemoryWriteStreamDynamic block(DisposeAfterUse::YES);
	writeLevel(block, maps.levelMap(1));
	const uint32 inSave = 6 + 17 * 4 + 4 + 3 + 13 * 4 + (uint32)block.size() - 4;
	const Common::Array<byte> file = maps.levelFile();
	const uint32 inFile = 4 + 2 + 1 + 4 + (uint32)block.size() - 4;
	ASSERT_EQ(Common::Array<byte>(&saved[inSave], 4), Common::Array<byte>({ 33, 1, 5, 6 }));
	ASSERT_EQ(Common::Array<byte>(&file[inFile], 4), Common::Array<byte>({ 33, 1, 5, 6 }));
	const struct {
		uint32 field; // 0 type, 1 level, 2 x, 3 y
		byte value;
		bool taken;
	} cases[] = {
		{ 0, 46, true }, { 0, 36, true }, { 0, 34, true }, { 0, 32, false }, { 0, 37, false }, { 0, 0, false }, { 0, 255, false },
		{ 1, 8, true },  { 1, 0, false }, { 1, 9, false }, { 1, 255, false },
		{ 2, 31, true }, { 2, 32, false }, { 3, 31, true }, { 3, 32, false }, { 3, 255, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "field " << c.field << " = " << (int)c.value);
		Common::Array<byte> bytes = saved;
		bytes[inSave + c.field] = c.value;
		MirvexRig other(kEditionDOS, maps);
		MirvexEngine &e = other.engine();
		expectTakenOrUntouched(e, bytes, c.taken);
		EXPECT_EQ(e.map().moved[0].type, c.taken && c.field == 0 ? c.value : 33);

		Common::Array<byte> level = file;
		level[inFile + c.field] = c.value;
		LevelMap levels[kLevelCount];
		int count = 0;
		EXPECT_EQ(readLevelFile(level.data(), level.size(), levels, count), c.taken);
	}
}

// Each level's count of open airlocks comes after the level's block in the save; the game raises
// it as the player opens an airlock and lowers it as he closes one. The saves the game makes at
// every step load back; a count above the airlocks that stand open, or below zero, is refused.
TEST(MirvexSave, TheOpenAirlockCountIsCheckedAgainstTheLevel) {
	MapBuilder maps;
	maps.level(1).box(0, 0, 8, 8).start(1, 1, 0);
	maps.door(2, 2, kSlotXPlus, true, kFeatureAirlock).door(5, 5, kSlotYPlus, true, kFeatureAirlock);
	maps.door(6, 1, kSlotXPlus, false, kFeatureAirlock); // open in the level file
	maps.level(2).box(0, 0, 8, 8).door(3, 3, kSlotYPlus, true, kFeatureAirlock);
	// Where each level's count lies: after the header, the 17 state values, the options, the
	// player and, per level, its block and count.
	uint32 countAt[kLevelCount];
	uint32 at = 6 + 17 * 4 + 4 + 3 + 13 * 4;
	for (int i = 0; i < kLevelCount; i++) {
		Common::MemoryWriteStreamDynamic block(DisposeAfterUse::YES);
		writeLevel(block, maps.levelMap(i + 1));
		at += (uint32)block.size();
		countAt[i] = at;
		at += 4;
	}
	const struct {
		const char *what;
		int x, y, side, closed;
		int32 count; // the level's count afterwards
	} steps[] = {
		{ "new game", -1, 0, 0, 0, 0 },
		{ "open the first", 2, 2, kSlotXPlus, 0, 1 },
		{ "open the second", 5, 5, kSlotYPlus, 0, 2 },
		{ "close the first from its other side", 3, 2, kSlotXMinus, 1, 1 },
		{ "close the one the level left open", 6, 1, kSlotXPlus, 1, 0 },
		{ "close the second", 5, 5, kSlotYPlus, 1, 0 },
		{ "open the one the level left open", 7, 1, kSlotXMinus, 0, 1 },
		{ "close it", 6, 1, kSlotXPlus, 1, 0 },
	};
	// One host at a time: every save is made first, then each is loaded into a fresh game.
	Common::Array<Common::Array<byte> > saves;
	{
		MirvexRig rig(kEditionDOS, maps);
		MirvexEngine &e = rig.engine();
		e.startNewGame();
		for (const auto &s : steps) {
			SCOPED_TRACE(s.what);
			if (s.x >= 0) {
				ASSERT_TRUE(e.setDoorState(s.x, s.y, s.side, s.closed));
			}
			ASSERT_EQ(e.map().openAirlocks, s.count);
			Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
			ASSERT_EQ(e.saveGameStream(&out).getCode(), Common::kNoError);
			saves.push_back(Common::Array<byte>(out.getData(), (uint32)out.size()));
			ASSERT_EQ((int32)READ_BE_UINT32(&saves.back()[countAt[0]]), s.count);
		}
	}
	for (uint i = 0; i < saves.size(); i++) {
		SCOPED_TRACE(steps[i].what);
		MirvexRig other(kEditionDOS, maps);
		other.engine().startNewGame();
		Common::MemoryReadStream in(saves[i].data(), saves[i].size());
		EXPECT_EQ(other.engine().loadGameStream(&in).getCode(), Common::kNoError);
		EXPECT_EQ(other.engine().map().openAirlocks, steps[i].count);
	}
	const Common::Array<byte> &oneOpen = saves[1], &allShut = saves[5];

	const struct {
		const char *what;
		const Common::Array<byte> *save;
		int level;
		int32 count;
		bool taken;
	} cases[] = {
		{ "every airlock shut, none counted", &allShut, 1, 0, true },
		{ "every airlock shut, one counted", &allShut, 1, 1, false },
		{ "the largest count", &allShut, 1, INT32_MAX, false },
		{ "a count below zero", &allShut, 1, -1, false },
		{ "another level's airlock shut, one counted", &allShut, 2, 1, false },
		{ "a level without airlocks, one counted", &allShut, 5, 1, false },
		{ "two airlocks open, both counted", &oneOpen, 1, 2, true },
		{ "two airlocks open, three counted", &oneOpen, 1, 3, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Common::Array<byte> bytes = *c.save;
		WRITE_BE_UINT32(&bytes[countAt[c.level - 1]], (uint32)c.count);
		MirvexRig other(kEditionDOS, maps);
		MirvexEngine &f = other.engine();
		expectTakenOrUntouched(f, bytes, c.taken);
		if (!c.taken) {
			EXPECT_EQ(f.map().openAirlocks, 0);
		}
	}
}

// In the maze the player stands in the cell his position lies in (x and y in 1/256 of a cell), and
// his level's robot grid marks that cell with 101; the four option switches are 0 or 1. The save
// holds, after "MVXS", its version and the 17 state values, the four options and the player:
// heading, view angle and pitch bytes, then x, y, cell x and cell y as 32-bit values; each level's
// block follows with its walls, wall features and then the robot grid, [x][y].
TEST(MirvexSave, ThePlayersCellAndTheOptionsAreChecked) {
	MapBuilder maps;
	maps.level(1).box(0, 0, 8, 8).start(3, 4, 0);
	Common::Array<byte> saved;
	{
		MirvexRig rig(kEditionDOS, maps);
		saved = newGameSave(rig);
	}
	const uint32 options = 6 + 17 * 4, x = options + 4 + 3, y = x + 4, cellX = y + 4, cellY = cellX + 4;
	const uint32 robots = options + 4 + 3 + 13 * 4 + 32 * 32 + 31 * 31 * 5 * 5;
	ASSERT_EQ(READ_BE_UINT32(&saved[x]), 3u * 256 + 128);
	ASSERT_EQ(READ_BE_UINT32(&saved[cellY]), 4u);
	ASSERT_EQ(saved[robots + 3 * 32 + 4], 101);
	const struct {
		const char *what;
		Common::Array<Common::Array<uint32> > fields; // offset, width in bytes, value
		bool taken;
	} cases[] = {
		{ "as saved", {}, true },
		{ "elsewhere in his cell", { { x, 4, 3 * 256 }, { y, 4, 4 * 256 + 255 } }, true },
		{ "the cell beside his position", { { cellX, 4, 4 } }, false },
		{ "the cell below his position", { { cellY, 4, 3 } }, false },
		{ "a position in the cell beside", { { x, 4, 4 * 256 } }, false },
		{ "a position left of the map", { { x, 4, (uint32)-128 } }, false },
		{ "cell and position moved, the grid's mark left behind", { { x, 4, 5 * 256 + 128 }, { cellX, 4, 5 } }, false },
		{ "cell, position and mark moved", { { x, 4, 5 * 256 + 128 }, { cellX, 4, 5 }, { robots + 3 * 32 + 4, 1, 0 }, { robots + 5 * 32 + 4, 1, 101 } }, true },
		{ "his cell marked by a thing", { { robots + 3 * 32 + 4, 1, 1 } }, false },
		{ "every option on", { { options, 4, 0x01010101 } }, true },
		{ "the crosshair 2", { { options, 1, 2 } }, false },
		{ "the automap 255", { { options + 3, 1, 255 } }, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Common::Array<byte> bytes = saved;
		for (const Common::Array<uint32> &f : c.fields) {
			if (f[1] == 4)
				WRITE_BE_UINT32(&bytes[f[0]], f[2]);
			else
				bytes[f[0]] = (byte)f[2];
		}
		MirvexRig other(kEditionDOS, maps);
		MirvexEngine &e = other.engine();
		expectTakenOrUntouched(e, bytes, c.taken);
		if (!c.taken) {
			EXPECT_EQ(e._player.cellX, 3);
			EXPECT_EQ(e._crosshair, 1);
		}
	}
}

// The save named at start: a damaged one is told once, naming its file, and a new game starts
// after the intro; a good one is played without the intro.
TEST(MirvexSave, TheSaveNamedAtStartIsLoadedOrTold) {
	const struct {
		const char *what;
		bool damaged;
	} cases[] = { { "good", false }, { "damaged", true } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		MirvexRig rig;
		MirvexEngine &e = rig.engine();
		e.startNewGame();
		e.weapons = 2;
		ASSERT_EQ(e.saveGameState(1, "one", false).getCode(), Common::kNoError);
		const Common::String name = e.getSaveStateName(1);
		if (c.damaged) {
			Common::SaveFileManager *sfm = g_system->getSavefileManager();
			Common::ScopedPtr<Common::InSaveFile> in(sfm->openForLoading(name));
			ASSERT_TRUE(in);
			Common::Array<byte> bytes;
			bytes.resize((uint32)in->size());
			in->read(bytes.data(), bytes.size());
			in.reset();
			// The game mode: the second value of the state, after the payload's "MVXS" and version.
			uint32 at = 0;
			while (at + 4 <= bytes.size() && memcmp(&bytes[at], "MVXS", 4) != 0)
				at++;
			ASSERT_LT(at + 14, bytes.size());
			WRITE_BE_UINT32(&bytes[at + 10], 7);
			Common::ScopedPtr<Common::OutSaveFile> out(sfm->openForSaving(name, false));
			ASSERT_TRUE(out);
			out->write(bytes.data(), bytes.size());
			out->finalize();
		}
		e.weapons = 0;
		ConfMan.setInt("save_slot", 1);
		g_gui.clearRecords();
		rig.events().action(kActionEscape);
		rig.host().events().addQuit(300);
		rig.calls.clear();
		rig.run(400);
		ConfMan.removeKey("save_slot", ConfMan.getActiveDomainName());
		const Common::U32StringArray &told = g_gui.getErrorLog();
		EXPECT_EQ(only(rig.calls, { "playIntro" }).size(), c.damaged ? 1u : 0u);
		EXPECT_EQ(e.weapons, c.damaged ? 0 : 2);
		if (!c.damaged) {
			EXPECT_TRUE(told.empty());
			continue;
		}
		ASSERT_EQ(told.size(), 1u);
		EXPECT_TRUE(Common::String(told[0]).contains(name.c_str())) << Common::String(told[0]).c_str();
	}
}

// Saving waits for a game the player can load and go on with: not during the intro, before the
// world is built, nor once the player has been terminated; each refusal says why.
TEST(MirvexSave, SavingWaitsForAGameToGoOnWith) {
	struct Seen {
		MirvexRig *rig;
		bool introSave = true, introLoad = true, playSave = false, deathSave = true, deathLoad = false;
		Common::U32String introWhy, deathWhy;
		bool died = false, dying = false;
	};
	static Seen seen;
	seen = Seen();
	MirvexRig rig;
	seen.rig = &rig;
	rig.host().system().setFrameHook([](Backends::HeadlessSystem &sys, void *) {
		MirvexEngine &e = seen.rig->engine();
		const bool started = !only(seen.rig->calls, { "loadMap" }).empty();
		if (!started) {
			if (!only(seen.rig->calls, { "playIntro" }).empty()) {
				seen.introSave = e.canSaveGameStateCurrently(&seen.introWhy);
				seen.introLoad = e.canLoadGameStateCurrently();
			}
			return;
		}
		if (seen.dying) {
			seen.deathSave = e.canSaveGameStateCurrently(&seen.deathWhy);
			seen.deathLoad = e.canLoadGameStateCurrently();
			Common::Event q;
			q.type = Common::EVENT_KEYDOWN;
			q.kbd.keycode = Common::KEYCODE_q;
			sys.queueEvent(q);
			return;
		}
		if (seen.died)
			return;
		seen.playSave = e.canSaveGameStateCurrently();
		seen.died = seen.dying = true;
		e.setPower(0, -100000, 0);
		seen.dying = false;
	}, nullptr);
	rig.events().action(kActionEscape);
	rig.run(2000);
	rig.host().system().setFrameHook(nullptr, nullptr);

	EXPECT_FALSE(seen.introSave);
	EXPECT_FALSE(seen.introWhy.empty());
	EXPECT_FALSE(seen.introLoad) << "the intro goes on into a new game";
	EXPECT_TRUE(seen.playSave);
	ASSERT_TRUE(seen.died);
	EXPECT_FALSE(seen.deathSave);
	EXPECT_FALSE(seen.deathWhy.empty());
	EXPECT_FALSE(seen.deathLoad) << "the death screen offers its own load";
}

// The death screen's own load takes a saved game and ends the screen with it.
TEST(MirvexSave, TheDeathScreenLoadsThroughItsOwnChoice) {
	MirvexRig rig;
	MirvexEngine &e = rig.engine();
	e.startNewGame();
	e.weapons = 2;
	ASSERT_EQ(e.saveGameState(1, "one", false).getCode(), Common::kNoError);
	e.weapons = 0;
	GUI::SaveLoadChooser::setScriptedChoice(1);
	rig.events().at(rig.host().millis() + 1000).key(Common::KEYCODE_l);
	e.terminateGame(false);
	GUI::SaveLoadChooser::setScriptedChoice(-1);
	EXPECT_EQ(e.weapons, 2);
	EXPECT_FALSE(Engine::shouldQuit());
	EXPECT_TRUE(e.canSaveGameStateCurrently()) << "back in play";
}

} // End of anonymous namespace
