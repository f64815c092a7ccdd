#include <functional>
#include <gtest/gtest.h>

#include "audio/softsynth/softsynth.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/serializer.h"
#include "gui/dialogs.h"
#include "gui/message.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/path_graphs.h"
#include "fixtures/resource_writers.h"
#include "fixtures/save_games.h"
#include "fixtures/script_assembler.h"
#include "fixtures/sound_writers.h"
#include "tormvale/animation.h"
#include "tormvale/detection.h"
#include "tormvale/menu.h"
#include "tormvale/metaengine.h"
#include "tormvale/midi_player.h"
#include "tormvale/path.h"
#include "tormvale/savegame.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

MidiDriver *makeRecordingDriver() {
	return new MidiDriver_Recording();
}

// The saved-game fixture game (fixtures/save_games.h) on the recording MIDI driver.
class TormvaleSaveGame : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		MidiDriver::setTestFactory(&makeRecordingDriver);
		ASSERT_TRUE(writeSaveTestGame(host().gameDir()));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
		engine->_menuActive = false;
	}
	void TearDown() override {
		engine.reset();
		MidiDriver::setTestFactory(nullptr);
		Testing::HostFixture::TearDown();
	}

	void buildScene() {
		const SaveTestScene scene = buildSaveTestScene(*engine);
		actor = scene.actor;
		dialog = scene.dialog;
		zone = scene.zone;
		sound = scene.sound;
	}
	Bytes save() {
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		EXPECT_EQ(Common::kNoError, engine->saveGameStream(&out).getCode());
		return Bytes(out.getData(), out.getData() + out.size());
	}
	Common::Error load(const Bytes &bytes) {
		Common::MemoryReadStream in(bytes.data(), bytes.size());
		return engine->loadGameStream(&in);
	}
	// The payload of a game state as the save writes it, for a state changed by hand.
	Bytes saveOf(SaveState &st) {
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Common::Serializer s(nullptr, &out);
		uint32 version = 2;
		s.syncAsUint32LE(version);
		Common::String why;
		EXPECT_TRUE(syncSaveState(s, st, *engine, nullptr, why)) << why.c_str();
		return Bytes(out.getData(), out.getData() + out.size());
	}
	// The bytes of the walk graph's section of the running game.
	uint32 pathSectionSize() {
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Common::Serializer s(nullptr, &out);
		engine->_pathSystem->syncState(s);
		return out.size();
	}

	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
	int16 actor = -1, dialog = -1, zone = -1, sound = -1;
};

} // End of anonymous namespace

TEST_F(TormvaleSaveGame, EmptyRecordsAreTheirMarkersAlone) {
	TormvaleEngine &e = *engine;
	e.clearActors();
	e.clearInventoryItems();
	e.initDialog();
	e.clearScriptPrograms();
	e.clearZones();
	e.clearZoneActions();
	const Bytes bytes = save();
	// Version, then sections 1 to 40 with every table empty: scene numbers 12, action type 2,
	// background 2, camera 7, objects 2, variables 500 + 600, palettes 1538, tasks 5 x 9 and where
	// they stand 18, the walk graph, scene items 20, combinations 10, held item and count 4, items 100, bar 4, frame
	// sounds 2, flag 1, main actor 3, offsets 4, sprites 20, actors 40, alternates 10, zones 50,
	// zone 2, saved walk 5, two actions 4, actions 140, queued 2, lip-sync 10, scene scripts 8,
	// programs 4, dialogs 3, panel 112, input 2, colours 12, texts 3, flags 2, music 6, sounds 50.
	const uint32 fixed = 4 + 12 + 2 + 2 + 7 + 2 + 500 + 600 + 1538 + 45 + 18 + 20 + 10 + 4 + 100 + 4 + 2 + 1 + 3 + 4 + 20 +
	                     40 + 10 + 50 + 2 + 5 + 4 + 140 + 2 + 10 + 8 + 4 + 3 + 112 + 2 + 12 + 3 + 2 + 6 + 50;
	EXPECT_EQ(fixed + pathSectionSize(), bytes.size());
	// Little-endian version 3 first.
	ASSERT_GE(bytes.size(), 4u);
	EXPECT_EQ(Bytes({ 3, 0, 0, 0 }), Bytes(bytes.data(), bytes.data() + 4));
	// After the tasks: their five countdowns, the fade's ticks a step and level, the alarm's level
	// (10 at start) and step (15).
	const uint32 progress = 4 + 12 + 2 + 2 + 7 + 2 + 500 + 600 + 1538 + 45;
	EXPECT_EQ(Bytes({ 10, 0, 15, 0 }), Bytes(bytes.data() + progress + 14, bytes.data() + progress + 18));
	// Global variable 0 follows the scene numbers, the action type, the background marker, the
	// camera and the objects' marker.
	e.setGlobalScriptVar(0, 0x1234);
	const Bytes withVar = save();
	EXPECT_EQ(0x34, withVar[4 + 12 + 2 + 2 + 7 + 2]);
	EXPECT_EQ(0x12, withVar[4 + 12 + 2 + 2 + 7 + 2 + 1]);
	// The text colours come in the order of text displays 2, 4, 5, 1, 0, 3, ink before outline.
	const uint32 colours = 4 + 12 + 2 + 2 + 7 + 2 + 500 + 600 + 1538 + 45 + 18 + pathSectionSize() + 20 + 10 + 4 + 100 + 4 +
	                       2 + 1 + 3 + 4 + 20 + 40 + 10 + 50 + 2 + 5 + 4 + 140 + 2 + 10 + 8 + 4 + 3 + 112 + 2;
	const int16 displays[6] = { 2, 4, 5, 1, 0, 3 };
	for (int i = 0; i < 6; i++)
		e.setTextDisplayColor(displays[i], 100 + i, 200 + i);
	const Bytes withColours = save();
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(200 + i, withColours[colours + 2 * i]) << displays[i];
		EXPECT_EQ(100 + i, withColours[colours + 2 * i + 1]) << displays[i];
	}
	// The lip-sync channels in their field order: ticks left, then items begun.
	e._lipSyncAnimationSlot = e._res->load<AnimationResource>("SA02", 0, 14);
	e._lipSyncChannelStatus.resize(1);
	e._lipSyncChannelStatus[0].ticksLeft = 7;
	e._lipSyncChannelStatus[0].itemCount = 3;
	const Bytes withLipSync = save();
	const Bytes tail = { 4, 'S', 'A', '0', '2', 0, 0, 14, 0, 1, 0, 7, 0, 3, 0 };
	bool found = false;
	for (uint32 i = 0; i + tail.size() <= withLipSync.size() && !found; i++)
		found = memcmp(withLipSync.data() + i, tail.data(), tail.size()) == 0;
	EXPECT_TRUE(found);
	EXPECT_EQ(bytes.size() + tail.size(), withLipSync.size());
	// A sound slot's volume is its low 16 bits, little-endian, before the loop and module flags
	// and the 24 empty slots.
	const int16 snd = e.loadSound("WUS03", 1, false);
	ASSERT_EQ(0, snd);
	e.setSoundVolume(snd, 0x12C);
	const Bytes withSound = save();
	const uint32 volume = withSound.size() - 48 - 4;
	EXPECT_EQ(0x2C, withSound[volume]);
	EXPECT_EQ(0x01, withSound[volume + 1]);
	EXPECT_EQ(1, withSound[volume - 1]); // volume set
}

TEST_F(TormvaleSaveGame, TheLoadedGameEqualsTheSavedOne) {
	TormvaleEngine &e = *engine;
	buildScene();
	ASSERT_GT(e.getActor(actor).pathPointsCount, 0);
	const Actor walking = e.getActor(actor);
	const PathWalker walker = e._pathWalkers[walking.pathWalkerIndex];
	const ActorSprite sprite = e._actorSprites[actor];
	const uint32 scriptOffset = e.getScript(0, 2).ip - e.getScript(0, 2).codeStart;
	ASSERT_GT(scriptOffset, 0u);
	// A frame sound whose running count has drifted to 0 is kept all the same.
	const int16 frameSound = e.addActorFrameSound(actor, sound, 80, 4, 1);
	e._actorFrameSoundsCount = 0;
	const Bytes bytes = save();

	// Another game runs meanwhile: a walker taken, variables changed, the music stopped.
	e._pathWalkers[0].used = true;
	e.setGlobalScriptVar(7, 0);
	e.stopMusic(0);
	e._inventoryItems[0].name = "Stale";
	ASSERT_EQ(Common::kNoError, load(bytes).getCode());

	EXPECT_EQ(2, e._currModuleNum);
	EXPECT_EQ(39, e._currSceneNum);
	EXPECT_EQ(38, e._prevSceneNum);
	EXPECT_EQ(-1, e._newSceneNum);
	EXPECT_EQ(1234, e.getGlobalScriptVar(7));
	EXPECT_EQ(-5, e.getModuleScriptVar(8));
	EXPECT_TRUE(e._gameStarted);
	EXPECT_TRUE(e._sceneActive);
	EXPECT_TRUE(e._gameJustLoaded);
	EXPECT_NE(-1, e._backgroundResourceIndex);
	EXPECT_EQ(12, e.getTextDisplayColor(4).ink);
	EXPECT_EQ(11, e.getTextDisplayColor(4).outline);
	// The actor mid-walk has a new walker, the lowest free one, with its route.
	const Actor &a = e.getActor(actor);
	EXPECT_NE(-1, a.resourceIndex);
	EXPECT_EQ(0, a.pathWalkerIndex);
	EXPECT_EQ(walking.pathPointIndex, a.pathPointIndex);
	ASSERT_EQ(walking.pathPointsCount, a.pathPointsCount);
	for (int16 i = 0; i < a.pathPointsCount; i++) {
		EXPECT_EQ(walker.points[i].x, e._pathWalkers[0].points[i].x);
		EXPECT_EQ(walker.points[i].node, e._pathWalkers[0].points[i].node);
	}
	EXPECT_EQ(e._mainFont, a.fontIndex);
	EXPECT_EQ(actor, e._mainActorIndex);
	// Its sprite steps one frame back, so that the next update shows the saved frame again.
	const ActorSprite &sp = e._actorSprites[actor];
	EXPECT_EQ(sprite.x, sp.x);
	EXPECT_EQ(sprite.frameListIndex, sp.frameListIndex);
	EXPECT_EQ(sprite.nextFrameIndex > 0 ? sprite.nextFrameIndex - 1 : sprite.frameCount - 1, sp.nextFrameIndex);
	ASSERT_NE(nullptr, sp.resource);
	EXPECT_EQ(sp.resource->getFrameList(sp.frameListIndex), sp.frameList);
	// The inventory, its names read again from the module.
	EXPECT_EQ("Key", e._inventoryItems[0].name);
	EXPECT_EQ(1, e._inventoryItems[1].status);
	EXPECT_EQ(3, e.getInventoryItemCombinationScript(1, 0));
	EXPECT_EQ(1, e._inventoryItemCursor);
	// The dialog with its keyword flags, the zone with its text.
	ASSERT_TRUE(e._dialogs[dialog].used);
	ASSERT_EQ(3u, e._dialogs[dialog].keywords.size());
	EXPECT_FALSE(e._dialogs[dialog].keywords[0].enabled);
	EXPECT_TRUE(e._dialogs[dialog].keywords[1].enabled);
	EXPECT_EQ("Bye", e._dialogs[dialog].keywords[1].text);
	ASSERT_TRUE(e._zones[zone].used);
	EXPECT_NE(-1, e._zones[zone].textSlot);
	EXPECT_EQ(10, e._zones[zone].x1);
	// The script goes on where it stood.
	const Script &s = e.getScript(0, 2);
	EXPECT_EQ(kScriptRunning, s.status);
	EXPECT_EQ(scriptOffset, (uint32)(s.ip - s.codeStart));
	const int16 before = e.getGlobalScriptVar(30);
	e.runScripts(0);
	EXPECT_EQ(before + 1, e.getGlobalScriptVar(30));
	// The music plays again with its volume and loops; the endless sound too.
	EXPECT_TRUE(e._musicSlots[0].playing);
	EXPECT_TRUE(e._musicSlots[0].loop);
	EXPECT_EQ(2, e._musicSlots[0].loopCount);
	EXPECT_EQ(60, e._midiPlayer->getVolume());
	EXPECT_TRUE(e.isMusicPlaying(0));
	EXPECT_TRUE(e.isSoundPlaying(sound));
	EXPECT_EQ(40u, e._soundSlots[sound].volume);
	ASSERT_FALSE(e._actorFrameSounds[frameSound].isEmpty());
	EXPECT_EQ(80, e._actorFrameSounds[frameSound].volume);
	EXPECT_GT(e._actorFrameSoundsCount, 0);
}

// An actor playing at random, and one whose line ended, load back and play on.
TEST_F(TormvaleSaveGame, ActorsPlayingAtRandomLoadBack) {
	TormvaleEngine &e = *engine;
	buildScene();
	const int16 playing = e.addActor("SA02", 0, 0, -1, 300, 60);
	const int16 talked = e.addActor("SA02", 0, 2, -1, 350, 60);
	e.actorAnimation218A1(playing, "SA02", 0, 16, 8, 1, 3);
	e.backupActorAnimation(talked);
	ASSERT_EQ(kActorRandomIdle, e.getActor(playing).animationMode);
	ASSERT_EQ(Common::kNoError, load(save()).getCode());
	EXPECT_EQ(kActorRandomIdle, e.getActor(playing).animationMode);
	EXPECT_EQ(16, e.getActor(playing).firstFrameListIndex);
	EXPECT_EQ(8, e.getActor(playing).lastFrameListIndex);
	for (int i = 0; i < 20; i++)
		e.updateActors();
	EXPECT_GE(e._actorSprites[playing].frameListIndex, 8);
	EXPECT_LE(e._actorSprites[playing].frameListIndex, 16);
	e.restoreBackedUpActorAnimation(talked);
	EXPECT_EQ(2, e._actorSprites[talked].frameListIndex);
}

// An actor that played its animation once and stands still comes back with the frames it stood
// at, however often it is saved and loaded: only a sprite that steps on is put a frame back for
// the step that shows its frame again. Its frame sounds stay quiet.
TEST_F(TormvaleSaveGame, AnActorStandingStillKeepsItsFramesOverManyLoads) {
	TormvaleEngine &e = *engine;
	buildScene();
	const int16 still = e.addActor("SA02", 0, 16, -1, 300, 60);
	ASSERT_GT(e._actorSprites[still].frameCount, 1);
	e._animationFrameTicks = 2;
	for (int i = 0; i < 100 && e.getActor(still).animationMode != kActorIdle; i++)
		e.updateActors();
	ASSERT_EQ(kActorIdle, e.getActor(still).animationMode);
	const int16 frameSound = e.addActorFrameSound(still, sound, 80, -1, 0);
	const ActorSprite stood = e._actorSprites[still];
	for (int cycle = 0; cycle < 20; cycle++) {
		ASSERT_EQ(Common::kNoError, load(save()).getCode()) << "cycle " << cycle;
		e.updateActors();
		e.updateActorFrameSounds();
		const ActorSprite &sp = e._actorSprites[still];
		ASSERT_EQ(stood.shownFrameIndex, sp.shownFrameIndex) << "cycle " << cycle;
		ASSERT_EQ(stood.nextFrameIndex, sp.nextFrameIndex) << "cycle " << cycle;
		ASSERT_EQ(stood.elementIndex, sp.elementIndex) << "cycle " << cycle;
		ASSERT_FALSE(e._actorFrameSounds[frameSound].played) << "cycle " << cycle;
	}
	// A moving actor is still put a frame back, and its next update shows the saved frame.
	const ActorSprite walking = e._actorSprites[actor];
	ASSERT_EQ(Common::kNoError, load(save()).getCode());
	EXPECT_EQ(walking.nextFrameIndex > 0 ? walking.nextFrameIndex - 1 : walking.frameCount - 1,
	          e._actorSprites[actor].nextFrameIndex);
}

// A script that gives a walking actor another animation cuts its walk short: the route is gone
// and its point stays until the actors are next updated. A save made between the two loads, and
// the actor stands where the script put it.
TEST_F(TormvaleSaveGame, AWalkCutShortByAScriptLoadsBack) {
	TormvaleEngine &e = *engine;
	buildScene();
	ASSERT_GT(e.getActor(actor).pathPointIndex, 0);
	e.setActorAnimation(actor, "SA02", 0, 16, -1);
	ASSERT_EQ(0, e.getActor(actor).pathPointsCount);
	ASSERT_GT(e.getActor(actor).pathPointIndex, 0);
	const int16 x = e._actorSprites[actor].x, y = e._actorSprites[actor].y;
	ASSERT_EQ(Common::kNoError, load(save()).getCode());
	e.updateActors();
	EXPECT_EQ(0, e.getActor(actor).pathPointIndex);
	EXPECT_EQ(0, e.getActor(actor).pathPointsCount);
	EXPECT_EQ(x, e._actorSprites[actor].x);
	EXPECT_EQ(y, e._actorSprites[actor].y);
	EXPECT_EQ(16, e._actorSprites[actor].frameListIndex);
}

// Input turned off twice by scripts stays off after the load until both turn it on again.
TEST_F(TormvaleSaveGame, TheInputLocksLoadBack) {
	TormvaleEngine &e = *engine;
	buildScene();
	e.setUserInput(false);
	e.setUserInput(false);
	ASSERT_EQ(Common::kNoError, load(save()).getCode());
	EXPECT_EQ(2, e._userInputCounter);
	e.setUserInput(true);
	e.setUserInput(true);
	EXPECT_EQ(0, e._userInputCounter);
}

// Scripts that turn input off far more often than on, within one scene: input stays off, and a
// save made then loads back with it off.
TEST_F(TormvaleSaveGame, InputLockedMoreTimesThanTheCountHoldsStaysLockedAndLoads) {
	TormvaleEngine &e = *engine;
	buildScene();
	e._userInputCounter = 32766;
	for (int i = 0; i < 3; i++)
		e.setUserInput(false);
	EXPECT_EQ(32767, e._userInputCounter);
	ASSERT_EQ(Common::kNoError, load(save()).getCode());
	EXPECT_EQ(32767, e._userInputCounter);
}

// The texts the game shows load back: a text on the page of its item, a text whose name its
// resource lacks (one empty page), a zone whose description names nothing; and a game loaded
// from them saves and loads again.
TEST_F(TormvaleSaveGame, ShownTextsLoadBackWithTheirPages) {
	TormvaleEngine &e = *engine;
	buildScene();
	Common::String pak = "X_TZONE";
	const int16 shown = e.addCenteredScreenText(e.loadTextResource(pak, 2), "B");
	pak = "X_TZONE";
	const int16 unknown = e.addCenteredScreenText(e.loadTextResource(pak, 2), "NONE");
	const Common::String zonePak = "X_TZONE", id = "NONE";
	const int16 blank = e.addZone(100, 90, 160, 150, 3, &zonePak, 0, &id);
	ASSERT_EQ(1, e._screenTexts[shown].textIndex);
	ASSERT_EQ(-1, e._screenTexts[unknown].textIndex);
	ASSERT_EQ(-1, e._zones[blank].textIndex);
	for (int round = 0; round < 2; round++) {
		SCOPED_TRACE(round);
		ASSERT_EQ(Common::kNoError, load(save()).getCode());
		EXPECT_TRUE(e._screenTexts[shown].used);
		EXPECT_EQ(1, e._screenTexts[shown].textIndex);
		EXPECT_EQ(1, e._screenTexts[shown].chunkCount);
		EXPECT_TRUE(e._screenTexts[unknown].used);
		EXPECT_EQ(1, e._screenTexts[unknown].chunkCount);
		EXPECT_TRUE(e._zones[blank].used);
	}
}

// A fade under way (in from black over 100 ticks: 2 levels a frame, 20 frames in) and an alarm
// between its pulses (every 7 ticks, 2 ticks a frame) come back where they stood: played on from
// the load, each frame shows the colours the game played on from the save showed, and the fade
// ends at the frame it would have. A save of version 2, which does not hold where they stood,
// starts the running ones again: the fade from its first picture, black.
TEST_F(TormvaleSaveGame, PaletteTasksGoOnFromWhereTheyStood) {
	TormvaleEngine &e = *engine;
	buildScene();
	auto frame = [&e]() {
		e._frameTicks = 2;
		e.updatePaletteTasks();
		return Bytes(e._screenPalette, e._screenPalette + 240 * 3);
	};
	e.startPaletteTask(3, 0, 0, 7);
	e.startPaletteTask(7, 0, 1, 100);
	for (int i = 0; i < 20; i++)
		frame();
	ASSERT_EQ(40, e._fadeLevel);
	const Bytes bytes = save();
	Common::ScopedPtr<SaveState> st(new SaveState());
	e.captureSaveState(*st);
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::Serializer s(nullptr, &out);
	uint32 version = 2;
	s.syncAsUint32LE(version);
	Common::String why;
	ASSERT_TRUE(syncSaveState(s, *st, e, nullptr, why));
	const Bytes version2(out.getData(), out.getData() + out.size());
	Common::Array<Bytes> playedOn;
	Common::Array<byte> fading;
	Common::Array<int16> alarm;
	for (int i = 0; i < 142; i++) {
		playedOn.push_back(frame());
		fading.push_back(e.isPaletteFadeRunning());
		alarm.push_back(e._alarmLevel);
	}
	ASSERT_FALSE(fading.back());
	ASSERT_TRUE(fading[100]);

	ASSERT_EQ(Common::kNoError, load(bytes).getCode());
	EXPECT_TRUE(e.isPaletteFadeRunning());
	EXPECT_EQ(40, e._fadeLevel);
	for (int i = 0; i < 142; i++) {
		SCOPED_TRACE(i);
		ASSERT_EQ(playedOn[i], frame());
		ASSERT_EQ(fading[i] != 0, e.isPaletteFadeRunning());
		ASSERT_EQ(alarm[i], e._alarmLevel);
	}

	ASSERT_EQ(Common::kNoError, load(version2).getCode());
	EXPECT_TRUE(e.isPaletteFadeRunning());
	EXPECT_EQ(0, e._fadeLevel);
	EXPECT_EQ(Bytes(240 * 3, 0), Bytes(e._screenPalette, e._screenPalette + 240 * 3));
}

// Where the palette tasks stand must be where the game can bring them: the fade's level 0 to 255
// and its ticks a step 0 to 128; a running fade's step 1 to 255, every 1 to 128 ticks, its next
// step due within them; a running alarm's next pulse due within its ticks (its ticks themselves
// when 0 or less: it pulses every frame); the alarm's pulse 10, 25, 40, 55, 70 or 85, changing by
// 15 up or down, down only from 85 and up only from 10 (10 going down would next be -5, 85 going
// up 100). Anything else makes the save damaged and leaves the running game as it was; the edges
// load.
TEST_F(TormvaleSaveGame, WhereThePaletteTasksStandIsChecked) {
	TormvaleEngine &e = *engine;
	buildScene();
	struct Case {
		const char *name;
		bool running;
		int16 step, ticksPerStep, countdown, level, alarmLevel, alarmStep;
		bool loads;
		bool alarmRunning = false;
		int16 alarmTicks = 7, alarmDue = 7;
	};
	const Case cases[] = {
		{ "fade done at 255", false, 2, 1, 1, 255, 10, 15, true },
		{ "fade at 256", false, 2, 1, 1, 256, 10, 15, false },
		{ "fade at -1", false, 2, 1, 1, -1, 10, 15, false },
		{ "129 ticks a step", false, 1, 129, 1, 0, 10, 15, false },
		{ "no fade yet", false, 0, 0, 0, 0, 10, 15, true },
		{ "running, a step of 1 every 128 ticks, due in 128", true, 1, 128, 128, 0, 10, 15, true },
		{ "running, a step of 255", true, 255, 1, 1, 0, 10, 15, true },
		{ "running, a step of 0", true, 0, 1, 1, 0, 10, 15, false },
		{ "running, a step of 256", true, 256, 1, 1, 0, 10, 15, false },
		{ "running, 0 ticks a step", true, 2, 0, 1, 0, 10, 15, false },
		{ "running, due in 0", true, 2, 1, 0, 0, 10, 15, false },
		{ "running, due past its ticks", true, 2, 3, 4, 0, 10, 15, false },
		{ "alarm at 85 going down", false, 2, 1, 1, 0, 85, -15, true },
		{ "alarm at 9", false, 2, 1, 1, 0, 9, 15, false },
		{ "alarm at 86", false, 2, 1, 1, 0, 86, -15, false },
		{ "alarm changing by 14", false, 2, 1, 1, 0, 40, 14, false },
		{ "alarm changing by 0", false, 2, 1, 1, 0, 40, 0, false },
		{ "alarm at 85 going up", false, 2, 1, 1, 0, 85, 15, false },
		{ "alarm at 10 going down", false, 2, 1, 1, 0, 10, -15, false },
		{ "alarm at 70 going up", false, 2, 1, 1, 0, 70, 15, true },
		{ "alarm at 25 going down", false, 2, 1, 1, 0, 25, -15, true },
		{ "alarm at 11", false, 2, 1, 1, 0, 11, 15, false },
		{ "alarm at 84", false, 2, 1, 1, 0, 84, -15, false },
		{ "alarm running, due in 7 of 7", false, 2, 1, 1, 0, 10, 15, true, true, 7, 7 },
		{ "alarm running, due in 1 of 7", false, 2, 1, 1, 0, 10, 15, true, true, 7, 1 },
		{ "alarm running, due in 0 of 7", false, 2, 1, 1, 0, 10, 15, false, true, 7, 0 },
		{ "alarm running, due in 8 of 7", false, 2, 1, 1, 0, 10, 15, false, true, 7, 8 },
		{ "alarm running, due in 32767 of 7", false, 2, 1, 1, 0, 10, 15, false, true, 7, 32767 },
		{ "alarm running, due in -32768 of 7", false, 2, 1, 1, 0, 10, 15, false, true, 7, -32768 },
		{ "alarm running every frame, 0 ticks", false, 2, 1, 1, 0, 10, 15, true, true, 0, 0 },
		{ "alarm running every frame, -3 ticks", false, 2, 1, 1, 0, 10, 15, true, true, -3, -3 },
		{ "alarm running every frame, -3 ticks, due in -4", false, 2, 1, 1, 0, 10, 15, false, true, -3, -4 },
		{ "alarm stopped, due in 32767", false, 2, 1, 1, 0, 10, 15, true, false, 7, 32767 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		e.setGlobalScriptVar(7, 1234);
		Common::ScopedPtr<SaveState> st(new SaveState());
		e.captureSaveState(*st);
		SavedPalette &fade = st->paletteTasks[3];
		fade.active = c.running;
		fade.value3 = c.step;
		fade.countdown = c.countdown;
		st->fadeTicksPerStep = c.ticksPerStep;
		st->fadeLevel = c.level;
		st->alarmLevel = c.alarmLevel;
		st->alarmLevelStep = c.alarmStep;
		SavedPalette &alarm = st->paletteTasks[1];
		alarm.active = c.alarmRunning;
		alarm.value3 = c.alarmTicks;
		alarm.countdown = c.alarmDue;
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Common::Serializer s(nullptr, &out);
		uint32 version = kSaveVersion;
		s.syncAsUint32LE(version);
		s.setVersion(version);
		Common::String why;
		ASSERT_TRUE(syncSaveState(s, *st, e, nullptr, why));
		const Bytes bytes(out.getData(), out.getData() + out.size());
		e.setGlobalScriptVar(7, 77);
		const Common::Error result = load(bytes);
		EXPECT_EQ(c.loads ? Common::kNoError : Common::kReadingFailed, result.getCode());
		EXPECT_EQ(c.loads ? 1234 : 77, e.getGlobalScriptVar(7));
		if (!c.loads) {
			EXPECT_TRUE(result.getExtra().contains("fade") || result.getExtra().contains("alarm")) << result.getExtra().c_str();
		} else {
			EXPECT_EQ(c.running, e.isPaletteFadeRunning());
			EXPECT_EQ(c.level, e._fadeLevel);
			// An alarm of no ticks has pulsed once more by the load's first frame.
			const bool pulsedSince = c.alarmRunning && c.alarmTicks <= 0;
			EXPECT_EQ(pulsedSince ? c.alarmLevel + c.alarmStep : c.alarmLevel, e._alarmLevel);
		}
	}
}

TEST_F(TormvaleSaveGame, BadSavesLeaveTheRunningGameAlone) {
	TormvaleEngine &e = *engine;
	buildScene();
	const Bytes good = save();
	e.setGlobalScriptVar(7, 77);
	e._currSceneNum = 40;
	const int16 background = e._backgroundResourceIndex;

	struct Case {
		const char *name;
		Bytes bytes;
		const char *message;
	};
	Bytes newer = good, development = good, zero = good;
	newer[0] = kSaveVersion + 1;
	development[0] = 1;
	zero[0] = 0;
	Common::Array<Case> cases;
	cases.push_back({ "newer", newer, "This saved game was made with a newer version of the engine" });
	cases.push_back({ "development", development, "This saved game was made with a development version of the engine" });
	cases.push_back({ "version 0", zero, "This saved game was made with a development version of the engine" });
	for (uint32 length : { 0u, 3u, 4u, 20u, 1000u, 2000u, (uint32)good.size() / 2, (uint32)good.size() - 1 })
		cases.push_back({ "truncated", Bytes(good.data(), good.data() + length), nullptr });
	// A pak name the game does not know (the background's reference: "SA02" becomes "XA02").
	Bytes unknownPak = good;
	for (uint32 i = 4 + 12 + 2 + 2; i < 4 + 12 + 2 + 2 + 1 + 4; i++)
		if (unknownPak[i] == 'S')
			unknownPak[i] = 'X';
	cases.push_back({ "unknown pak", unknownPak, nullptr });
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Common::Error result = load(c.bytes);
		EXPECT_EQ(Common::kReadingFailed, result.getCode());
		if (c.message) {
			EXPECT_EQ(c.message, result.getExtra());
		}
		EXPECT_EQ(77, e.getGlobalScriptVar(7));
		EXPECT_EQ(40, e._currSceneNum);
		EXPECT_EQ(background, e._backgroundResourceIndex);
		EXPECT_TRUE(e._sceneActive);
	}
	// The good one loads.
	EXPECT_EQ(Common::kNoError, load(good).getCode());
	EXPECT_EQ(1234, e.getGlobalScriptVar(7));
}

namespace {

// The point actor 0's walk goes to next.
PathResultItem &nextRoutePoint(SaveState &st) {
	return st.actorRoutes[0][st.actors[0].pathPointIndex];
}

} // End of anonymous namespace

TEST_F(TormvaleSaveGame, DamagedCountsAndIndicesAreRefused) {
	TormvaleEngine &e = *engine;
	buildScene();
	// Actor 0 is on its way along a route of more than one point.
	ASSERT_EQ(0, actor);
	ASSERT_GT(e.getActor(actor).pathPointsCount, 1);
	// Damage is made in the staged state, written out again and read back.
	struct Case {
		const char *name;
		void (*damage)(SaveState &st);
	};
	const Case cases[] = {
		{ "route of 453 points", [](SaveState &st) {
			 st.actors[0].pathPointsCount = 453;
			 st.actorRoutes[0].resize(453);
		 } },
		{ "route point past the route", [](SaveState &st) { st.actors[0].pathPointIndex = 100; } },
		// A walk goes from each point to the next, from its second on; each point faces one of
		// the eight ways, the walk's frame list the eighth after it.
		{ "route walked on from before its first point", [](SaveState &st) { st.actors[0].pathPointIndex = 0; } },
		{ "route point facing a ninth way", [](SaveState &st) { nextRoutePoint(st).direction = 8; } },
		{ "route point facing a tenth way", [](SaveState &st) { nextRoutePoint(st).direction = 9; } },
		// Slot 5 is the walking animation with walks toward the first four ways alone.
		{ "route point facing a way whose walk the animation lacks", [](SaveState &st) {
			 st.actorRefs[0].pakSlot = 5;
			 nextRoutePoint(st).direction = 7;
		 } },
		{ "route point facing below no way", [](SaveState &st) { nextRoutePoint(st).direction = -2; } },
		{ "route point past any route of a walk cut short", [](SaveState &st) {
			 st.actors[0].pathPointsCount = 0;
			 st.actorRoutes[0].clear();
			 st.actors[0].pathPointIndex = 453;
		 } },
		{ "script position past its code", [](SaveState &st) { st.programs[0].scripts[2].codeOffset = 5000; } },
		{ "script beyond the program", [](SaveState &st) { st.programs[0].scripts[9].status = 1; } },
		{ "dialog slot", [](SaveState &st) { st.currDialogIndex = 3; } },
		{ "open panel without dialog", [](SaveState &st) {
			 st.dialogActive = true;
			 st.currDialogIndex = 2;
		 } },
		{ "panel row naming no keyword", [](SaveState &st) {
			 st.dialogKeywordsCount = 1;
			 st.dialogKeywordIndices[0] = 3;
		 } },
		{ "held item", [](SaveState &st) { st.inventoryItemCursor = 50; } },
		{ "main actor", [](SaveState &st) { st.mainActorIndex = 20; } },
		{ "input locked fewer than no times", [](SaveState &st) { st.userInputCounter = -1; } },
		{ "frame list", [](SaveState &st) { st.actorSprites[0].frameListIndex = 99; } },
		// An actor is shown by the sprite of its own number, as long as the actor is there.
		{ "actor without its sprite", [](SaveState &st) { st.actorSprites[0].used = false; } },
		{ "actor's sprite naming another actor", [](SaveState &st) { st.actorSprites[0].actorIndex = 1; } },
		{ "item of another type", [](SaveState &st) { st.inventoryItemRefs[0].type = 4; } },
		{ "lip-sync of a script without its animation", [](SaveState &st) { st.lipSyncScriptIndex = 0; } },
		{ "lip-sync of script 50", [](SaveState &st) {
			 st.lipSyncResourceIndex = 5;
			 st.lipSync.pakName = "SA02";
			 st.lipSync.pakSlot = 0;
			 st.lipSync.type = 14;
			 st.lipSyncScriptIndex = 50;
		 } },
		{ "lip-sync channels", [](SaveState &st) {
			 st.lipSyncResourceIndex = 5;
			 st.lipSync.pakName = "SA02";
			 st.lipSync.pakSlot = 0;
			 st.lipSync.type = 14;
			 st.lipSyncChannels.resize(2 * 300);
		 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::ScopedPtr<SaveState> st(new SaveState());
		e.captureSaveState(*st);
		c.damage(*st);
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Common::Serializer s(nullptr, &out);
		uint32 version = 2;
		s.syncAsUint32LE(version);
		Common::String why;
		syncSaveState(s, *st, e, nullptr, why);
		const Bytes bytes(out.getData(), out.getData() + out.size());
		e.setGlobalScriptVar(7, 77);
		EXPECT_EQ(Common::kReadingFailed, load(bytes).getCode());
		EXPECT_EQ(77, e.getGlobalScriptVar(7));
	}
}

// Values that read well but name what the game cannot be in: a resource of another kind, a
// script, scene or font that is none of the game's, a position inside an instruction.
TEST_F(TormvaleSaveGame, SavedValuesAreCheckedAgainstTheGame) {
	TormvaleEngine &e = *engine;
	buildScene();
	PakRef panel;
	e.refOf(e._screenTextPanelResource, panel);
	ASSERT_EQ(11, panel.type);
	auto underWay = [](SaveState &st, int16 module, int16 scene, int16 program, int16 script) {
		ZoneAction &a = st.currZoneAction;
		a.status = 1;
		a.zoneActionIndex = 0;
		a.zoneIndex = 0;
		a.type = 1;
		a.moduleIndex = module;
		a.sceneIndex = scene;
		a.programIndex = program;
		a.scriptIndex = script;
	};
	auto screenText = [](SaveState &st, int16 font) {
		SavedScreenText &t = st.screenTexts[0];
		t.used = true;
		t.ref.pakName = "E_TZONE";
		t.ref.pakSlot = 0;
		t.ref.type = 3;
		t.fontIndex = font;
		// The resource's one item, "DOOR", on its one page.
		t.textIndex = 0;
		t.chunkCount = 1;
		t.chunkIndex = 0;
	};
	auto page = [&](SaveState &st, int16 item, int16 pages, int16 shown) {
		screenText(st, e._mainFont);
		st.screenTexts[0].textIndex = item;
		st.screenTexts[0].chunkCount = pages;
		st.screenTexts[0].chunkIndex = shown;
	};
	// The actor plays at random between two frame lists of its animation (SA02 slot 0, lists 0
	// to 16), going back to a list of the one it put aside.
	auto random = [&](SaveState &st, int16 first, int16 last, const char *pak, int16 slot, int16 list) {
		Actor &a = st.actors[actor];
		a.animationMode = kActorRandomIdle;
		a.firstFrameListIndex = first;
		a.lastFrameListIndex = last;
		a.backupPakName = pak;
		a.backupPakSlot = slot;
		a.backupFrameListIndex = list;
	};
	struct Case {
		const char *name;
		std::function<void(SaveState &)> damage;
		const char *why;
	};
	const Case cases[] = {
		{ "actor playing in way 4", [&](SaveState &st) { st.actors[actor].animationMode = 4; }, "actor 0 plays in way 4" },
		{ "actor playing in way -1", [&](SaveState &st) { st.actors[actor].animationMode = -1; }, "plays in way -1" },
		{ "random lists past the animation's", [&](SaveState &st) { random(st, 15, 17, "SA02", 0, 0); }, "picks frame lists 15 to 17" },
		{ "random lists from -1", [&](SaveState &st) { random(st, -1, 2, "SA02", 0, 0); }, "picks frame lists -1 to 2" },
		{ "random lists given high to low", [&](SaveState &st) { random(st, 32767, 3, "SA02", 0, 0); }, "picks frame lists 32767 to 3" },
		{ "random play waiting 32768 ticks", [&](SaveState &st) { random(st, 0, 16, "SA02", 0, 0); st.actors[actor].randomTicks = 32768; }, "actor 0 waits 32768 ticks for its next pick" },
		{ "random play waiting 2^31 - 1 ticks", [&](SaveState &st) { random(st, 0, 16, "SA02", 0, 0); st.actors[actor].randomTicks = INT32_MAX; }, "waits 2147483647 ticks" },
		{ "random play with nothing put aside", [&](SaveState &st) { random(st, 0, 16, "", -1, -1); }, "slot -1, which the game does not hold" },
		{ "going back to a list past the animation's", [&](SaveState &st) { random(st, 0, 16, "SA02", 0, 17); }, "frame list 17 of SA02 slot 0" },
		{ "going back to list -1", [&](SaveState &st) { random(st, 0, 16, "SA02", 0, -1); }, "frame list -1 of SA02 slot 0" },
		{ "going back to a picture", [&](SaveState &st) { random(st, 0, 16, "SA02", 3, 0); }, "SA02 slot 3: AnimationResource::load()" },
		{ "a talker going back to a slot the game lacks", [&](SaveState &st) { st.actors[actor].backupPakName = "SA02"; st.actors[actor].backupPakSlot = 9; st.actors[actor].backupFrameListIndex = 0; }, "SA02 slot 9" },
		{ "a talker going back to list 32767", [&](SaveState &st) { st.actors[actor].backupPakName = "SA02"; st.actors[actor].backupPakSlot = 0; st.actors[actor].backupFrameListIndex = 32767; }, "frame list 32767 of SA02 slot 0" },
		// The items show frame lists of SA02 slot 0, lists 0 to 16.
		{ "item whose cursor's frame list is past its animation's", [](SaveState &st) { st.inventoryItems[0].frameListIndex = 16; }, "inventory item 0 shows frame list 16 of SA02 slot 0" },
		{ "item frame list -1", [](SaveState &st) { st.inventoryItems[1].frameListIndex = -1; }, "inventory item 1 shows frame list -1" },
		{ "item in state 2", [](SaveState &st) { st.inventoryItems[1].status = 2; }, "in state 2" },
		{ "item in state -2", [](SaveState &st) { st.inventoryItems[0].status = -2; }, "in state -2" },
		{ "bar animation of type 3", [&](SaveState &st) { st.inventoryItemsAnimation = 0; st.inventoryAnimation = panel; st.inventoryAnimation.type = 3; }, "type 3" },
		{ "bar animation of type 12", [&](SaveState &st) { st.inventoryItemsAnimation = 0; st.inventoryAnimation = panel; st.inventoryAnimation.type = 12; }, "type 12" },
		{ "bar animation of type 99", [&](SaveState &st) { st.inventoryItemsAnimation = 0; st.inventoryAnimation = panel; st.inventoryAnimation.type = 99; }, "type 99" },
		{ "enter script 50", [](SaveState &st) { st.enterSceneScriptIndex = 50; st.enterSceneScriptProgram = 0; }, "enter script 50" },
		{ "leave script of program 2", [](SaveState &st) { st.leaveSceneScriptIndex = 0; st.leaveSceneScriptProgram = 2; }, "leave script 0 of program 2" },
		{ "leave script -2", [](SaveState &st) { st.leaveSceneScriptIndex = -2; st.leaveSceneScriptProgram = 0; }, "leave script -2" },
		{ "enter script of a program not loaded", [](SaveState &st) { st.programs[1].resourceIndex = -1; st.enterSceneScriptIndex = 1; st.enterSceneScriptProgram = 1; }, "enter script 1 of program 1" },
		{ "path walker -2", [](SaveState &st) { st.actors[0].pathWalkerIndex = -2; st.actorRoutes[0].clear(); }, "path walker -2" },
		{ "actor animation slot holding a picture", [](SaveState &st) { st.actorRefs[0].pakSlot = 3; }, "SA02 slot 3: AnimationResource::load()" },
		{ "sprite element -1", [](SaveState &st) { st.actorSprites[0].elementIndex = -1; }, "element -1" },
		{ "sprite element past the animation's", [](SaveState &st) { st.actorSprites[0].elementIndex = 99; }, "element 99" },
		{ "current module 99", [](SaveState &st) { st.currModuleNum = 99; }, "module 99 scene 39" },
		{ "module before -7", [](SaveState &st) { st.prevModuleNum = -7; }, "module -7" },
		// The scene's program is slot 41 of SM02: module 2's scene 39.
		{ "no scene while a scene's program runs", [](SaveState &st) { st.currSceneNum = -1; }, "SM02 slot 41 is not that of module 2 scene -1" },
		{ "another scene than its program's", [](SaveState &st) { st.currSceneNum = 38; }, "SM02 slot 41 is not that of module 2 scene 38" },
		{ "a module program of the scene's slot", [](SaveState &st) {
			 st.programs[1] = st.programs[0];
			 st.programs[1].ref.type = 0;
		 }, "the module's program SM02 slot 41" },
		{ "scene asked for in module 99", [](SaveState &st) { st.newModuleNum = 99; st.newSceneNum = 1; }, "module 99 scene 1" },
		{ "zone action into module 99", [&](SaveState &st) { underWay(st, 99, 0, -1, -1); }, "module 99 scene 0" },
		{ "zone action into a slot that holds no scene", [&](SaveState &st) { underWay(st, 2, 41, -1, -1); }, "SM02 slot 43" },
		{ "zone action script of program 5", [&](SaveState &st) { underWay(st, -1, -1, 5, 1); }, "script 1 of program 5" },
		{ "zone action script 50", [&](SaveState &st) { underWay(st, -1, -1, 0, 50); }, "script 50 of program 0" },
		{ "zone action table entry", [](SaveState &st) { st.zoneActions[3].status = 1; st.zoneActions[3].programIndex = 0; st.zoneActions[3].scriptIndex = 7; }, "script 7 of program 0" },
		{ "script inside an instruction", [](SaveState &st) { st.programs[0].scripts[2].codeOffset = 2; }, "script 2 of program 0 at offset 2" },
		{ "script at an odd offset", [](SaveState &st) { st.programs[0].scripts[2].codeOffset = 7; }, "at offset 7" },
		{ "script state 99", [](SaveState &st) { st.programs[0].scripts[2].status = 99; }, "waits in state 99" },
		{ "script waiting on script 60", [](SaveState &st) { st.programs[0].scripts[2].status = kScriptWaitSync; st.programs[0].scripts[2].waitScriptIndex = 60; }, "waits in state 3" },
		{ "script sleeping 32768 ticks", [](SaveState &st) { st.programs[0].scripts[2].status = kScriptSleeping; st.programs[0].scripts[2].waitTicks = 32768; }, "script 2 of program 0 sleeps 32768 ticks" },
		{ "script sleeping 2^31 - 1 ticks", [](SaveState &st) { st.programs[0].scripts[2].status = kScriptSleeping; st.programs[0].scripts[2].waitTicks = INT32_MAX; }, "sleeps 2147483647 ticks" },
		{ "script waiting in zone 50", [](SaveState &st) { st.programs[0].scripts[2].zoneIndex = 50; }, "script 2 of program 0 waits" },
		{ "combination's script 50", [](SaveState &st) { st.combinations[0].scriptIndex = 50; }, "combination 0" },
		// The module's program (SM02 slot 0) has scripts 0 to 3.
		{ "combination's script the module's script count", [](SaveState &st) { st.combinations[0].scriptIndex = 4; }, "combination 0 names items 0 and 1 and script 4 of the module's program" },
		{ "combination's script -2", [](SaveState &st) { st.combinations[0].scriptIndex = -2; }, "script -2 of the module's program" },
		{ "combination without the module's program", [](SaveState &st) { st.programs[1].resourceIndex = -1; }, "combination 0 names items 0 and 1 and script 3" },
		{ "bar element past its animation", [&](SaveState &st) { st.inventoryItemsAnimation = 0; st.inventoryAnimation = panel; st.inventorySlotElement = 200; }, "element 200" },
		{ "screen text font 32767", [&](SaveState &st) { screenText(st, 32767); }, "font 32767" },
		{ "screen text font -1", [&](SaveState &st) { screenText(st, -1); }, "font -1" },
		{ "screen text speech past its pak", [&](SaveState &st) { screenText(st, e._mainFont); st.screenTexts[0].talkieIndex = 300; }, "speech" },
		{ "screen text speech -5", [&](SaveState &st) { screenText(st, e._mainFont); st.screenTexts[0].talkieIndex = -5; }, "speech" },
		{ "screen text item past its resource", [&](SaveState &st) { page(st, 1, 1, 0); }, "names item 1 of E_TZONE" },
		{ "screen text item -2", [&](SaveState &st) { page(st, -2, 1, 0); }, "names item -2" },
		{ "screen text item 32767", [&](SaveState &st) { page(st, 32767, 1, 0); }, "names item 32767" },
		{ "screen text of more pages than its text", [&](SaveState &st) { page(st, 0, 2, 0); }, "page 0 of 2 where its text has 1" },
		{ "screen text of no pages", [&](SaveState &st) { page(st, 0, 0, 0); }, "page 0 of 0" },
		{ "screen text on its page count", [&](SaveState &st) { page(st, 0, 1, 1); }, "page 1 of 1" },
		{ "screen text on page -1", [&](SaveState &st) { page(st, 0, 1, -1); }, "page -1 of 1" },
		{ "screen text without an item of 32767 pages", [&](SaveState &st) { page(st, -1, 32767, 0); }, "page 0 of 32767" },
		{ "zone description item 1", [&](SaveState &st) { st.zones[zone].textIndex = 1; }, "a zone's description names item 1" },
		{ "zone description item 0xFFFE", [&](SaveState &st) { st.zones[zone].textIndex = 0xFFFE; }, "names item 65534" },
		// The fixture's background is 4 x 2: the camera stays at 0, 0.
		{ "camera x 32767", [](SaveState &st) { st.cameraX = 32767; }, "camera at 32767, 0" },
		{ "camera y -32768", [](SaveState &st) { st.cameraY = -32768; }, "camera at 0, -32768" },
		{ "camera x 1 past a small background", [](SaveState &st) { st.cameraX = 1; }, "camera at 1, 0" },
		{ "camera y -1 without a background", [](SaveState &st) { st.backgroundResourceIndex = -1; st.cameraY = -1; }, "camera at 0, -1" },
		{ "camera x 32767 without a background", [](SaveState &st) { st.backgroundResourceIndex = -1; st.cameraX = 32767; }, "camera at 32767, 0" },
		{ "camera offset x 32767", [](SaveState &st) { st.cameraFollowOffsetX = 32767; }, "offset 32767, 0" },
		{ "camera offset y -32768", [](SaveState &st) { st.cameraFollowOffsetY = -32768; }, "offset 0, -32768" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::ScopedPtr<SaveState> st(new SaveState());
		e.captureSaveState(*st);
		c.damage(*st);
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Common::Serializer s(nullptr, &out);
		uint32 version = 2;
		s.syncAsUint32LE(version);
		Common::String why;
		syncSaveState(s, *st, e, nullptr, why);
		const Bytes bytes(out.getData(), out.getData() + out.size());
		e.setGlobalScriptVar(7, 77);
		const Common::Error result = load(bytes);
		EXPECT_EQ(Common::kReadingFailed, result.getCode());
		EXPECT_TRUE(result.getExtra().contains(c.why)) << result.getExtra().c_str();
		EXPECT_EQ(77, e.getGlobalScriptVar(7));
		EXPECT_EQ(-1, e._enterSceneScriptIndex);
	}
	// The scene as it was saved loads, as do a script in the longest sleep the game gives and an
	// actor at the longest wait for its next pick.
	EXPECT_EQ(Common::kNoError, load(save()).getCode());
	{
		Common::ScopedPtr<SaveState> st(new SaveState());
		e.captureSaveState(*st);
		st->programs[0].scripts[2].status = kScriptSleeping;
		st->programs[0].scripts[2].waitTicks = 32767;
		random(*st, 0, 16, "SA02", 0, 0);
		st->actors[actor].randomTicks = 32767;
		ASSERT_EQ(Common::kNoError, load(saveOf(*st)).getCode());
		EXPECT_EQ(32767, e.getScript(e._currScriptProgramIndex, 2).sleepCounter);
		EXPECT_EQ(32767, e.getActor(actor).randomTicks);
	}
}

// The camera of a scrolling background goes as far as the background's size less the game
// area's, and no further.
TEST_F(TormvaleSaveGame, TheSavedCameraStaysInsideTheBackground) {
	TormvaleEngine &e = *engine;
	buildScene();
	e.setBackground("SA02", 4, 4);
	e._cameraFollowActor = -1;
	const struct {
		int16 x, y;
		bool loads;
	} cases[] = {
		{ 0, 0, true }, { 2, 2, true }, { 3, 0, false }, { 0, 3, false }, { -1, 0, false }, { 2, -1, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(Common::String::format("camera %d, %d", c.x, c.y).c_str());
		e._cameraX = c.x;
		e._cameraY = c.y;
		const Bytes bytes = save();
		e._cameraX = e._cameraY = 1;
		const Common::Error result = load(bytes);
		EXPECT_EQ(c.loads ? Common::kNoError : Common::kReadingFailed, result.getCode()) << result.getDesc().c_str();
		EXPECT_EQ(c.loads ? c.x : 1, e._cameraX);
		EXPECT_EQ(c.loads ? c.y : 1, e._cameraY);
	}
}

// A damaged save in a slot is refused the same way wherever it is loaded from: at start, and
// from the game's own load screen, told once with the file's name, the game going on as it was.
TEST_F(TormvaleSaveGame, ADamagedSlotIsRefusedFromEveryLoadPath) {
	TormvaleEngine &e = *engine;
	ConfMan.setBool("original_menus", true);
	buildScene();
	e._newModuleNum = e._newSceneNum = -1;
	e._enterSceneScriptIndex = 50;
	e._enterSceneScriptProgram = 0;
	ASSERT_EQ(Common::kNoError, e.saveGameState(1, "Broken").getCode());
	e._enterSceneScriptIndex = e._enterSceneScriptProgram = -1;
	const Common::String file = e.getSaveStateName(1);
	e.setGlobalScriptVar(7, 5);

	ConfMan.setInt("save_slot", 1);
	g_gui.clearRecords();
	EXPECT_FALSE(e.loadGameStateAtStart());
	ConfMan.removeKey("save_slot", ConfMan.getActiveDomainName());
	ASSERT_EQ(1u, g_gui.getErrorLog().size());
	EXPECT_TRUE(Common::String(g_gui.getErrorLog()[0]).contains(file)) << file.c_str();
	EXPECT_EQ(5, e.getGlobalScriptVar(7));

	auto step = [&e]() {
		e.updateEvents();
		e.handleInput((int16)e._mouseX, (int16)e._mouseY);
		e.updateEvents();
		int32 k;
		uint16 b;
		e.getInputStatus(k, b);
	};
	host().events().addKey(0, 284, 0); // F3
	step();
	ASSERT_TRUE(e._menuActive);
	g_gui.clearRecords();
	for (int i = 0; i < 2; i++) {
		host().events().addClick(0, kMenuPanelX + 300, kMenuPanelY + 62 + 5);
		step();
	}
	const Common::String told(GUI::MessageDialog::lastMessage());
	EXPECT_TRUE(told.contains(file) && told.contains("enter script 50")) << told.c_str();
	EXPECT_EQ(5, e.getGlobalScriptVar(7));
	EXPECT_EQ(-1, e._enterSceneScriptIndex);
	ConfMan.setBool("original_menus", false);
}

TEST_F(TormvaleSaveGame, AFailedSaveIsReported) {
	TormvaleEngine &e = *engine;
	buildScene();
	byte small[100];
	Common::MemoryWriteStream out(small, sizeof(small));
	EXPECT_EQ(Common::kWritingFailed, e.saveGameStream(&out).getCode());
	// Through the host: a slot saved, then a failing save keeps it.
	ASSERT_EQ(Common::kNoError, e.saveGameState(5, "first").getCode());
	ExtendedSavegameHeader header;
	ASSERT_TRUE(e.readSaveSlotHeader(5, header, false));
	EXPECT_EQ("first", header.description);
	EXPECT_FALSE(e.readSaveSlotHeader(6, header, false));
	ASSERT_EQ(Common::kNoError, e.loadGameState(5).getCode());
}

TEST_F(TormvaleSaveGame, WhenSavingAndLoadingAreAllowed) {
	TormvaleEngine &e = *engine;
	buildScene();
	e._newModuleNum = e._newSceneNum = -1;
	struct Case {
		const char *name;
		bool TormvaleEngine::*flag;
		bool value;
		bool canSave, canLoad;
	};
	const Case cases[] = {
		{ "in the scene", nullptr, false, true, true },
		{ "not started", &TormvaleEngine::_gameStarted, false, false, true },
		{ "no scene", &TormvaleEngine::_sceneActive, false, false, true },
		{ "a video", &TormvaleEngine::_muxPlaying, true, false, false },
		{ "a video soon", &TormvaleEngine::_playMuxPending, true, false, false },
		{ "the screensaver", &TormvaleEngine::_screensaverRunning, true, false, false },
		{ "the inventory bar", &TormvaleEngine::_inventoryActive, true, false, false },
		{ "a message", &TormvaleEngine::_messageDialogActive, true, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		bool old = false;
		if (c.flag) {
			old = e.*c.flag;
			e.*c.flag = c.value;
		}
		// A refusal says why.
		Common::U32String saveWhy, loadWhy;
		EXPECT_EQ(c.canSave, e.canSaveGameStateCurrently(&saveWhy));
		EXPECT_EQ(c.canLoad, e.canLoadGameStateCurrently(&loadWhy));
		EXPECT_EQ(c.canSave, saveWhy.empty());
		EXPECT_EQ(c.canLoad, loadWhy.empty());
		// Each names what it refuses.
		const Common::String save = saveWhy.encode(), load = loadWhy.encode();
		EXPECT_TRUE(save.empty() || (save.contains("saved") && !save.contains("loaded"))) << save.c_str();
		EXPECT_TRUE(load.empty() || (load.contains("loaded") && !load.contains("saved"))) << load.c_str();
		if (c.flag)
			e.*c.flag = old;
	}
	e._newSceneNum = 40;
	EXPECT_FALSE(e.canSaveGameStateCurrently());
	EXPECT_TRUE(e.canLoadGameStateCurrently());
}

TEST_F(TormvaleSaveGame, TheGamesOwnScreenSavesAndLoads) {
	TormvaleEngine &e = *engine;
	ConfMan.setBool("original_menus", true);
	buildScene();
	e._newModuleNum = e._newSceneNum = -1;
	auto step = [&e]() {
		e.updateEvents();
		e.handleInput((int16)e._mouseX, (int16)e._mouseY);
		e.updateEvents();
		int32 k;
		uint16 b;
		e.getInputStatus(k, b);
	};
	auto key = [&](int keycode, uint16 ascii) {
		host().events().addKey(0, keycode, ascii);
		step();
	};
	// F2, a description, Return: the game is saved in slot 1.
	key(283, 0);
	ASSERT_TRUE(e._menuActive);
	for (const char *c = "Mine"; *c; c++)
		key((byte)*c, (byte)*c);
	key(13, 0);
	EXPECT_FALSE(e._menuActive);
	ExtendedSavegameHeader header;
	ASSERT_TRUE(e.readSaveSlotHeader(1, header, false));
	EXPECT_EQ("Mine", header.description);

	// The game goes on; F3 and a double click on the newest row bring the save back.
	e.setGlobalScriptVar(7, 5);
	e.getActor(actor).pathPointsCount = 0;
	key(284, 0);
	ASSERT_TRUE(e._menuActive);
	for (int i = 0; i < 2; i++) {
		host().events().addClick(0, kMenuPanelX + 300, kMenuPanelY + 62 + 5);
		step();
	}
	EXPECT_FALSE(e._menuActive);
	EXPECT_EQ(1234, e.getGlobalScriptVar(7));
	EXPECT_GT(e.getActor(actor).pathPointsCount, 0);
	EXPECT_TRUE(e._dialogs[dialog].keywords[1].enabled);
	ConfMan.setBool("original_menus", false);
}
