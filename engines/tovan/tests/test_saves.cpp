// Saved games: the payload round-trips, its layout, what a damaged payload does (nothing), the
// game's own save files as slots 100..109, the game view's save panel, the second generation's
// refusal and the autosave of a scene change.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/byte_writer.h"

#include <cstdio>
#include <functional>

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/savecontainer.h"
#include "fixtures/save_world.h"
#include "gui/dialogs.h"
#include "fixtures/script_writer.h"
#include "testing/testing.h"
#include "tovan/actionbar.h"
#include "tovan/cursor.h"
#include "tovan/characters.h"
#include "tovan/detection.h"
#include "tovan/game_objects.h"
#include "tovan/metaengine.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

using namespace Tovan;
using namespace TovanFixtures;
using TovanTest::ScriptWriter;

namespace {

typedef Common::Array<byte> Payload;

// Offsets in the payload's fixed part.
const uint kActorAt = 33, kSceneAt = 35, kVariablesAt = 37, kWalkTargetAt = 8249, kHeldItemAt = 8253;
const uint kScriptPositionAt = 8232, kPickupAt = 8251, kPanelCursorModeAt = 8255, kPickupIdsAt = 8274;
const uint kFrameWaitAt = 8247, kWalkTargetAgainAt = 8258, kMouseModeAt = 8260, kReservedAt = 8262, kInventoryCountAt = 8284;
const uint kInventoryAt = 8286, kSaveOnlyAt = 9030, kAnimationsAt = 9046;
// The 40 walk-map area records (override flag, override value, remap) and the 16 hotspot words.
const uint kWalkAreasAt = kInventoryAt + 512, kHotspotsAt = kWalkAreasAt + 40 * 5;
// After the step of the scene's one animation and the 7-byte sample of playSomeGame, with its size.
const uint kActiveMusicSlotAt = kAnimationsAt + 2 + 2 + 7;

GameObject *object(uint16 id) {
	return GameObjects::getObjectByIndex(id);
}

Character *characterOf(SaveWorld &w, uint16 id) {
	for (const Common::ScopedPtr<Character> &c : w.view()._characters)
		if (c->object == object(id))
			return c.get();
	return nullptr;
}

uint16 word(const Payload &p, uint at) {
	return READ_LE_UINT16(p.data() + at);
}

// The first offset at which two payloads differ (the shorter one's size when one is a prefix),
// or -1 when they are equal.
int firstDifference(const Payload &a, const Payload &b) {
	for (uint i = 0; i < a.size() && i < b.size(); i++)
		if (a[i] != b[i])
			return (int)i;
	return a.size() == b.size() ? -1 : (int)MIN(a.size(), b.size());
}

// A load refused for its reason, the game left as it was elsewhere (in scene 2).
void expectRefusedAsItWas(SaveWorld &w, const Common::Error &loaded, const Payload &before, const char *reason) {
	EXPECT_EQ(Common::kReadingFailed, loaded.getCode());
	EXPECT_TRUE(loaded.getExtra().contains(reason)) << loaded.getExtra().c_str();
	EXPECT_EQ(-1, firstDifference(before, w.save()));
	EXPECT_EQ(2u, Scenes::instance().currentScene);
}

// Marks a pickup under way in a payload, of the item by the actor.
void pickup(Payload &p, uint16 actor, uint16 item) {
	Testing::writeLE16(p, kPickupAt, 1);
	Testing::writeLE16(p, kPickupIdsAt, actor);
	Testing::writeLE16(p, kPickupIdsAt + 2, item);
}

// Where the first of the hero's animations (the fixture's 4 x 8 block in the hero's colour) lies
// in a payload.
uint heroAnimationAt(const Payload &p) {
	const ByteArray &blob = object(1)->blobs[1];
	for (uint at = kAnimationsAt; at + blob.size() <= p.size(); at++)
		if (memcmp(p.data() + at, blob.data(), blob.size()) == 0)
			return at;
	ADD_FAILURE() << "the hero's animation is not in the payload";
	return 0;
}

void press(View1 &v, const Common::Point &p) {
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, p));
	v.msgMouseUp(MouseUpMessage(MouseMessage::Left, p));
}

// A game in the middle of play: variables, the hero half-way along a long path, overrides, a
// held item, a sample and songs, the pocket's contents, and the lamp's drawing state.
void playSomeGame(SaveWorld &w) {
	TovanEngine &e = w.engine();
	Script::ScriptExecutor &se = *e._scriptExecutor;
	for (uint16 v : { 5, 300, 2047 })
		se.setVariableValue(v, (uint32)(v * 3 + 0x10000));
	se._walkTarget = 17;
	se._interactedObject = 1024 + 4;
	se._clickRecord[2] = 99;
	se._pickupItemId = 2;
	se._activeMusicSlot = 2;
	se._musicSlots[0] = Payload(5, 0x41);
	se._musicSlots[1] = Payload(3, 0x42);
	e._currentSoundData = Payload(7, 0x80);
	e._saveOnlyValues[1] = 0x12345678;
	e._pathfinding.setWalkOverride(203, 7);
	e._pathfinding.areaRemap[3] = 230; // area 203 reports area 230
	e._hotspotOverrides[2] = 9;
	e._characterAnimSwitched = true;
	View1 &v = w.view();
	v._activeInventoryItem = object(2);
	v._inventoryItems.clear();
	v._inventoryItems.push_back(object(2));
	v._inventoryItems.push_back(object(300));
	Character *hero = characterOf(w, 1);
	ASSERT_TRUE(hero);
	hero->path.clear();
	for (uint16 n = 1; n <= 20; n++)
		hero->path.push_back(n);
	hero->pathIndex = 3;
	hero->walkTarget = Common::Point(60, 150);
	object(1)->position = Common::Point(33, 151);
	object(4)->boundsOffsetX = 77;
	object(4)->dirtyRect[2] = 50;
	object(4)->blobs[0][0] ^= 0x5A;
	// A frame is shown (the drawing state follows the places), and the animation stands at its
	// third step.
	v.presentFrame();
	ByteArray &anim = e._backgroundAnimationBlobs[0].blob;
	(void)BackgroundAnimationBlob::advanceAnimFrame(anim, true, 103);
}

// Another state over the same game: the other scene, other values everywhere.
void playElsewhere(SaveWorld &w) {
	TovanEngine &e = w.engine();
	e.changeScene(2, false);
	Script::ScriptExecutor &se = *e._scriptExecutor;
	for (uint16 v : { 5, 300, 2047 })
		se.setVariableValue(v, 1);
	se._walkTarget = 0;
	se._musicSlots[0].clear();
	e._currentSoundData.clear();
	e._saveOnlyValues[1] = 0;
	// The key leaves the pocket; the list stays the pocket's contents, as in play.
	object(2)->sceneIndex = 2;
	w.view()._activeInventoryItem = nullptr;
	w.view()._inventoryItems.clear();
	w.view()._inventoryItems.push_back(object(300));
	object(1)->position = Common::Point(1, 1);
	object(4)->boundsOffsetX = 0;
	object(4)->blobs[0].clear();
	object(4)->script.clear();
	w.view().presentFrame();
}

TEST(TovanSaves, ASaveLoadsBackToTheSameGame) {
	SaveWorld w(saveGameWorld());
	playSomeGame(w);
	const Payload saved = w.save();
	ASSERT_GT(saved.size(), (uint)kAnimationsAt);

	// The layout of the fixed part.
	EXPECT_EQ(0, memcmp(saved.data(), "KJRPVRPL0100", 12));
	EXPECT_EQ(20, saved[12]) << "the name's length";
	EXPECT_EQ(0, memcmp(saved.data() + 13, "TAVRINO\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));
	EXPECT_EQ(1, word(saved, kActorAt));
	EXPECT_EQ(1, word(saved, kSceneAt));
	EXPECT_EQ(15, word(saved, kVariablesAt + 5 * 4)) << "low word of variable 5";
	EXPECT_EQ(1, word(saved, kVariablesAt + 5 * 4 + 2)) << "its high word";
	EXPECT_EQ(17, word(saved, kWalkTargetAt));
	EXPECT_EQ(17, word(saved, kWalkTargetAgainAt));
	EXPECT_EQ(1024 + 2, word(saved, kHeldItemAt));
	for (uint i = 0; i < 6; i++)
		EXPECT_EQ(0, saved[kReservedAt + i]) << "reserved byte " << i;
	EXPECT_EQ(0x12345678u, READ_LE_UINT32(saved.data() + kSaveOnlyAt + 4));
	EXPECT_EQ(3, word(saved, kAnimationsAt)) << "the animation's step";
	EXPECT_EQ(2, word(saved, kActiveMusicSlotAt)) << "the song playing";
	EXPECT_EQ(2, word(saved, kInventoryCountAt));
	EXPECT_EQ(2, saved[kInventoryAt]) << "the key";
	EXPECT_EQ(0, saved[kInventoryAt + 1]) << "the coin's id 300 does not fit a byte and is not stored as object 44";

	playElsewhere(w);
	ASSERT_EQ(Common::kNoError, w.load(saved).getCode());

	// Equal state: a new save gives the same bytes. The load's fade and frame draw the scene's
	// animation, but its step stays the saved one until the game's next frame.
	const Payload again = w.save();
	EXPECT_EQ(-1, firstDifference(saved, again));

	// And the game itself reads as it was.
	Script::ScriptExecutor &se = *w.engine()._scriptExecutor;
	EXPECT_EQ(1u, Scenes::instance().currentScene);
	EXPECT_EQ((uint32)(300 * 3 + 0x10000), se.getVariableValue(300));
	EXPECT_EQ(Common::Point(33, 151), object(1)->position);
	EXPECT_EQ(Payload(7, 0x80), w.engine()._currentSoundData);
	EXPECT_EQ(Payload(3, 0x42), se._musicSlots[1]);
	uint16 override = 0;
	EXPECT_TRUE(w.engine()._pathfinding.getWalkOverride(203, override));
	EXPECT_EQ(7, override);
	EXPECT_EQ(object(2), w.view()._activeInventoryItem);
	EXPECT_EQ(6u, object(4)->script.size());
	Character *hero = characterOf(w, 1);
	ASSERT_TRUE(hero);
	EXPECT_EQ(16u, hero->path.size()) << "a path of 20 nodes keeps 16";
	EXPECT_EQ(16, hero->path[15]);
	EXPECT_EQ(3, hero->pathIndex);
	// The pocket: the key from the stored list, the coin added back from its place.
	ASSERT_EQ(2u, w.view()._inventoryItems.size());
	EXPECT_EQ(object(2), w.view()._inventoryItems[0]);
	EXPECT_EQ(object(300), w.view()._inventoryItems[1]);
}

// A saved animation, sample or song has a 16-bit size, and the game's data may give one larger.
// At 65,535 bytes it is saved and loads back whole; two bytes more, the save fails naming what
// is too large, instead of a save cut at 65,535 bytes (whose animation would not load back, whose
// sample or song would play short).
TEST(TovanSaves, WhatASaveCannotHoldWholeFailsTheSave) {
	struct Case {
		const char *told;
		std::function<void(SaveWorld &, uint32)> set; // to n bytes (odd, 25 or more)
		std::function<uint32(SaveWorld &)> size;
	};
	const Case cases[] = {
		{ "object 1 holds an animation",
		  [](SaveWorld &, uint32 n) {
			  // One frame of 2 x h after the 15 bytes of head and sequence and its own 10.
			  const Bytes blob = makeBlob({ 11 }, { solidFrame(2, (uint16)((n - 25) / 2), 3) });
			  object(1)->blobs[1] = ByteArray(blob.data(), (uint32)blob.size());
		  },
		  [](SaveWorld &) { return object(1)->blobs[1].size(); } },
		{ "the sound loaded", [](SaveWorld &w, uint32 n) { w.engine()._currentSoundData = Payload(n, 0x80); },
		  [](SaveWorld &w) { return w.engine()._currentSoundData.size(); } },
		{ "a song loaded", [](SaveWorld &w, uint32 n) { w.engine()._scriptExecutor->_musicSlots[0] = Payload(n, 0x41); },
		  [](SaveWorld &w) { return w.engine()._scriptExecutor->_musicSlots[0].size(); } },
	};
	for (const Case &c : cases) {
		for (const uint32 n : { 65535u, 65537u }) {
			SCOPED_TRACE(testing::Message() << c.told << ", " << n << " bytes");
			SaveWorld w(saveGameWorld());
			playSomeGame(w);
			c.set(w, n);
			ASSERT_EQ(n, c.size(w));
			Common::Error result;
			const Payload saved = w.save(&result);
			if (n > 65535) {
				EXPECT_EQ(Common::kWritingFailed, result.getCode());
				EXPECT_TRUE(result.getExtra().contains(c.told)) << result.getExtra().c_str();
				continue;
			}
			ASSERT_EQ(Common::kNoError, result.getCode());
			c.set(w, 25);
			ASSERT_EQ(Common::kNoError, w.load(saved).getCode());
			EXPECT_EQ(n, c.size(w));
		}
	}
}

TEST(TovanSaves, AScriptThatWaitedGoesOnWhereItStood) {
	// Scene 1's script marks v150, waits five frames, then marks v160. Saved during the wait and
	// loaded, the script goes on after the wait when the interpreter runs again.
	ScriptWriter one(false);
	one.setVar(150, 1);
	one.frameWait(5);
	one.setVar(160, 1);
	ResourceWriter game = saveGameWorld();
	game.scenes[0].script = Bytes(one.bytes().begin(), one.bytes().end());
	SaveWorld w(game);
	Script::ScriptExecutor &se = *w.engine()._scriptExecutor;
	se.run(false);
	ASSERT_TRUE(se.isWaitingForCallback());
	const uint32 position = se.getScriptPosition();
	const Payload saved = w.save();
	EXPECT_TRUE(se.isWaitingForCallback()) << "saving leaves the waiting script alone";
	EXPECT_EQ(position, se.getScriptPosition());

	se.endFrameWait();
	playElsewhere(w);
	ASSERT_EQ(Common::kNoError, w.load(saved).getCode());
	EXPECT_EQ(position, se.getScriptPosition());
	se.setVariableValue(150, 0);
	// The wait counts down its five frames on the interpreter's ticks, then the view lets the
	// script go on.
	for (int frame = 0; frame < 5; frame++)
		se.tick();
	ASSERT_EQ(0, se.getFrameWaitCounter()) << "the loaded wait counts down";
	se.endFrameWait();
	se.run(false);
	EXPECT_EQ(1u, se.getVariableValue(160)) << "the rest of the script ran";
	EXPECT_EQ(0u, se.getVariableValue(150)) << "and not its beginning again";
	EXPECT_EQ(0, se._errorCode);
}

// A line the script waits on (a text box either way aligned, a speech act of the lamp) is shown
// again by a load, with the script still waiting on it; the player's click then lets the rest of
// the script run, and only the rest.
TEST(TovanSaves, ALineBeingSaidComesBackWithItsScript) {
	const struct {
		const char *what;
		byte opcode;
		bool speech;
	} cases[] = {
		{ "a text box", 0x0A, false },
		{ "a right-aligned text box", 0x30, false },
		{ "a speech act", 0x0D, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		TovanTest::StringBlock strings;
		const uint16 first = strings.add("Hello there.");
		strings.add("Nice lamp.");
		ScriptWriter one(false);
		one.setVar(150, 1);
		if (c.speech)
			one.emit(c.opcode, one.ops().object(4).lit(40).lit(30).lit(0).w(first).w(2));
		else
			one.emit(c.opcode, one.ops().lit(200).lit(30).w(first).w(2));
		const uint32 after = one.setVar(160, 1);
		ResourceWriter game = saveGameWorld();
		game.scenes[0].script = Bytes(one.bytes().begin(), one.bytes().end());
		game.scenes[0].strings = Bytes(strings.bytes().begin(), strings.bytes().end());
		SaveWorld w(game);
		Script::ScriptExecutor &se = *w.engine()._scriptExecutor;
		View1 &v = w.view();
		// The pocket's list as a load makes it.
		v._inventoryItems.push_back(object(2));
		v._inventoryItems.push_back(object(300));
		se.run(false);
		v.presentFrame();
		ASSERT_EQ(c.speech ? 1 : 0, v._speechActShown);
		ASSERT_EQ(c.speech ? 0 : 1, v._textBoxShown);
		const Payload saved = w.save();
		ASSERT_FALSE(saved.empty());
		EXPECT_TRUE(se.isWaitingForCallback()) << "saving leaves the waiting script alone";

		press(v, Common::Point(160, 60));
		ASSERT_EQ(1u, se.getVariableValue(160));
		playElsewhere(w);
		ASSERT_EQ(Common::kNoError, w.load(saved).getCode());

		EXPECT_EQ(c.speech ? 1 : 0, v._speechActShown);
		EXPECT_EQ(c.speech ? 0 : 1, v._textBoxShown);
		EXPECT_EQ(Common::StringArray({ "Hello there.", "Nice lamp." }), Common::StringArray(v._textLines));
		if (c.speech) {
			EXPECT_EQ(characterOf(w, 4), v._speechAct.speaker);
		}
		EXPECT_TRUE(se.isWaitingForCallback());
		EXPECT_EQ(-1, firstDifference(saved, w.save())) << "a save at once gives the same bytes";
		EXPECT_EQ(0u, se.getVariableValue(160));

		se.setVariableValue(150, 0);
		press(v, Common::Point(160, 60));
		EXPECT_EQ(0, v._textBoxShown);
		EXPECT_EQ(0, v._speechActShown);
		EXPECT_EQ(1u, se.getVariableValue(160)) << "the rest of the script ran";
		EXPECT_EQ(0u, se.getVariableValue(150)) << "and not its beginning again";
		EXPECT_EQ(0, se._errorCode);

		// A save that stands the script behind the line (as saves made before did) still loads:
		// the script goes on from there once the player clicks.
		Payload behind = saved;
		WRITE_LE_UINT16(behind.data() + kScriptPositionAt, after);
		se.setVariableValue(160, 0);
		ASSERT_EQ(Common::kNoError, w.load(behind).getCode());
		EXPECT_EQ(0, v._textBoxShown);
		EXPECT_EQ(0, v._speechActShown);
		EXPECT_TRUE(se.isWaitingForCallback());
		press(v, Common::Point(160, 60));
		EXPECT_EQ(1u, se.getVariableValue(160));
		EXPECT_EQ(0, se._errorCode);
	}
}

// The game of the pickups below: the scene's script has the lamp (object 4) walk to a cup
// (object 5) and pick it up.
ResourceWriter lampPicksUpCupGame() {
	ScriptWriter one(false);
	one.emit(0x19, one.ops().object(4).object(5));
	ResourceWriter game = saveGameWorld();
	game.scenes[0].script = Bytes(one.bytes().begin(), one.bytes().end());
	ObjectSpec cup = game.objects[3];
	cup.id = 5;
	cup.x = 60;
	cup.script.clear();
	game.objects.push_back(cup);
	return game;
}

// Frames of the lamp's pickup until it shows the pickup (picking), or is on the way to the cup.
void playPickupUntil(SaveWorld &w, bool picking) {
	View1 &v = w.view();
	for (int frame = 0; frame < 400 && (picking ? object(4)->orientation != 17 : frame < 2); frame++)
		v.tick();
}

// The lamp walks to a cup and picks it up; a game saved on the way or during the pickup's own
// frames goes on, once loaded, to end the pickup: the cup lands in the lamp's hands and the
// lamp stands again (before, the loaded pickup had lost its item and the game waited for good).
TEST(TovanSaves, AWalkAndPickupGoesOnAfterALoad) {
	const struct {
		const char *when;
		bool picking; // saved once the lamp shows the pickup, rather than on the way
	} cases[] = {
		{ "on the way to the cup", false },
		{ "during the pickup", true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.when);
		SaveWorld w(lampPicksUpCupGame());
		Script::ScriptExecutor &se = *w.engine()._scriptExecutor;
		View1 &v = w.view();
		se.run(false);
		ASSERT_TRUE(se._pickupInProgress);
		playPickupUntil(w, c.picking);
		ASSERT_TRUE(se._pickupInProgress);
		ASSERT_EQ(c.picking, object(4)->orientation == 17);
		ASSERT_EQ(1u, object(5)->sceneIndex) << "the cup is not handed over yet";
		const Payload saved = w.save();
		ASSERT_FALSE(saved.empty());

		playElsewhere(w);
		ASSERT_EQ(Common::kNoError, w.load(saved).getCode());
		for (int frame = 0; frame < 400 && se._pickupInProgress; frame++)
			v.tick();
		EXPECT_FALSE(se._pickupInProgress) << "the pickup ended";
		EXPECT_EQ(1024u + 4, object(5)->sceneIndex) << "the cup is in the lamp's hands";
		EXPECT_NE(17, object(4)->orientation) << "the lamp stands again";
		EXPECT_EQ(0, se._errorCode);
	}
}

// A pickup counts its actor's frames from 0 up to the last pickup frame of the actor's object,
// on the way and while the pickup shows; a save whose count stands past that frame is damaged
// (the count would go on through every value of its word: an hour and more of a pickup, with
// the pointer waiting) and is refused, the game as it was. A count at the last frame is the
// game's own and loads.
TEST(TovanSaves, APickupCountedPastItsLastFrameIsRefused) {
	const struct {
		const char *what;
		bool picking;
		int pastLast; // the count written, from the last pickup frame
		bool loads;
	} cases[] = {
		{ "one past the last frame, during the pickup", true, 1, false },
		{ "one past the last frame, on the way", false, 1, false },
		{ "at 0xffff, during the pickup", true, -1, false },
		{ "at the last frame", true, 0, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		SaveWorld w(lampPicksUpCupGame());
		Script::ScriptExecutor &se = *w.engine()._scriptExecutor;
		se.run(false);
		playPickupUntil(w, c.picking);
		ASSERT_TRUE(se._pickupInProgress);
		Character *lamp = characterOf(w, 4);
		ASSERT_TRUE(lamp);
		const Payload saved = w.save();
		// Where the lamp's count lies: the first byte two saves that differ only in it differ in.
		const uint16 counted = lamp->pickupFrameCounter;
		lamp->pickupFrameCounter = (uint16)(counted ^ 0x5A5A);
		const int at = firstDifference(saved, w.save());
		lamp->pickupFrameCounter = counted;
		ASSERT_GE(at, 0);
		const uint16 last = object(4)->pickupFrameEnd;
		ASSERT_LT(last, 0xFFFF);
		Payload damaged = saved;
		Testing::writeLE16(damaged, (uint)at, c.pastLast < 0 ? 0xFFFF : (uint16)(last + c.pastLast));

		// Elsewhere, with the pickup over.
		playElsewhere(w);
		se._pickupInProgress = false;
		se._pickupActorId = se._pickupItemId = 0;
		const Payload before = w.save();
		Testing::WarningLog quiet;
		const Common::Error loaded = w.load(damaged);
		if (c.loads) {
			EXPECT_EQ(Common::kNoError, loaded.getCode());
			EXPECT_EQ(1u, Scenes::instance().currentScene);
			continue;
		}
		expectRefusedAsItWas(w, loaded, before, "pickup");
	}
}

// The game of the running-script saves below: the scene's script sets variable 150, waits 3
// frames and sets variable 160.
ResourceWriter frameWaitGame() {
	ScriptWriter one(false);
	one.setVar(150, 1);
	one.frameWait(3);
	one.setVar(160, 1);
	ResourceWriter game = saveGameWorld();
	game.scenes[0].script = Bytes(one.bytes().begin(), one.bytes().end());
	return game;
}

// A save of that game made while its script waits on its frames.
Payload savedAtTheFrameWait(SaveWorld &w) {
	Script::ScriptExecutor &se = *w.engine()._scriptExecutor;
	se.run(false);
	EXPECT_EQ(1u, se.getVariableValue(150));
	EXPECT_TRUE(se.isWaitingForCallback());
	Payload saved = w.save();
	EXPECT_EQ(1, saved[kScriptPositionAt - 1]) << "saved while it runs";
	return saved;
}

// Whether the script of that game, loaded at its wait, goes on to set variable 160 within the
// frames its wait takes and a few more.
bool restOfTheScriptRuns(SaveWorld &w) {
	Script::ScriptExecutor &se = *w.engine()._scriptExecutor;
	se.setVariableValue(160, 0);
	for (int frame = 0; frame < 6; frame++) {
		w.engine().tick();
		w.view().tick();
	}
	return se.getVariableValue(160) == 1;
}

// A script saved while it runs stands at a place of its own script, the object's it names or,
// when that does not hold the place, the scene's; its end is that script's end, past the place.
// A save whose running script stands past both, or has ended, is damaged: it is refused with the game as it was, where
// before the loaded game went on without the rest of its script (a warning, or nothing at all
// for the scene's).
TEST(TovanSaves, ARunningScriptSavedOutsideItsScriptIsRefused) {
	const uint16 size = (uint16)frameWaitGame().scenes[0].script.size();
	// The lamp's script is 6 bytes, shorter than the scene's.
	const uint16 kLamp = 4;
	const struct {
		const char *what;
		int executing, position, end; // -1: as saved
		bool loads;
	} cases[] = {
		{ "as saved", -1, -1, -1, true },
		{ "at the scene's place, named as the lamp's", kLamp, -1, -1, true },
		{ "at the end of the scene's script", -1, size, -1, false },
		{ "at 0xffff", -1, 0xFFFF, -1, false },
		{ "with an end past the scene's script", -1, -1, size + 1, false },
		// A script runs up to its end: one whose end is 0 or its place has ended.
		{ "with an end of 0", -1, -1, 0, false },
		{ "with its end at its place", -1, 1, 1, false },
		{ "with its end before its place", -1, 2, 1, false },
		{ "past the lamp's script and the scene's", kLamp, size, -1, false },
		{ "in an object that is not there, past the scene's script", 600, size, -1, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		SaveWorld w(frameWaitGame());
		Payload saved = savedAtTheFrameWait(w);
		ASSERT_FALSE(HasFailure());
		ASSERT_EQ(0, word(saved, kScriptPositionAt + 4)) << "in the scene's script";
		ASSERT_EQ(size, word(saved, kScriptPositionAt + 2));
		ASSERT_LT(word(saved, kScriptPositionAt), size);
		if (c.position >= 0)
			Testing::writeLE16(saved, kScriptPositionAt, (uint16)c.position);
		if (c.end >= 0)
			Testing::writeLE16(saved, kScriptPositionAt + 2, (uint16)c.end);
		if (c.executing >= 0)
			Testing::writeLE16(saved, kScriptPositionAt + 4, (uint16)c.executing);

		playElsewhere(w);
		const Payload before = w.save();
		Testing::WarningLog log;
		const Common::Error loaded = w.load(saved);
		if (c.loads) {
			ASSERT_EQ(Common::kNoError, loaded.getCode());
			EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();
			EXPECT_TRUE(restOfTheScriptRuns(w));
			continue;
		}
		expectRefusedAsItWas(w, loaded, before, "script");
	}
}

// A frame wait holds back the script that began it: a save made during the wait holds that
// script as running, with the frames left to count. A save counting frames with no script
// running is damaged: it is refused with the game as it was, where before the loaded game held
// back every script of its scene for as many frames, up to 65,535 (an hour and more).
TEST(TovanSaves, AFrameWaitSavedWithNoScriptRunningIsRefused) {
	const struct {
		const char *what;
		bool running;
		int frames; // -1: as saved
		bool loads;
	} cases[] = {
		{ "as saved", true, -1, true },
		{ "with no script running and no wait", false, 0, true },
		{ "with no script running, the frames left as saved", false, -1, false },
		{ "with no script running, 65535 frames", false, 0xFFFF, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		SaveWorld w(frameWaitGame());
		Payload saved = savedAtTheFrameWait(w);
		ASSERT_FALSE(HasFailure());
		ASSERT_NE(0, word(saved, kFrameWaitAt)) << "with frames left to wait";
		saved[kScriptPositionAt - 1] = c.running ? 1 : 0;
		if (c.frames >= 0)
			Testing::writeLE16(saved, kFrameWaitAt, (uint16)c.frames);

		playElsewhere(w);
		const Payload before = w.save();
		Testing::WarningLog log;
		const Common::Error loaded = w.load(saved);
		if (!c.loads) {
			expectRefusedAsItWas(w, loaded, before, "frames");
			continue;
		}
		ASSERT_EQ(Common::kNoError, loaded.getCode());
		EXPECT_TRUE(log.messages.empty()) << log.messages[0].c_str();
		EXPECT_TRUE(!c.running || restOfTheScriptRuns(w));
	}
}

// A script that waits on a sound, a song's fade or a MIDI song (waits the payload does not hold)
// and is loaded goes on once the game's frames find the wait over, as it would have in play;
// before, it stood waiting on nothing with the pointer disabled, for good.
TEST(TovanSaves, AScriptWaitingOnASoundOrASongGoesOnAfterALoad) {
	const struct {
		const char *what;
		byte opcode;
	} cases[] = {
		{ "a sound", 0x41 },
		{ "a song's fade", 0x47 },
		{ "a MIDI song", 0x4E },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ScriptWriter one(false);
		one.setVar(150, 1);
		one.emit(c.opcode);
		one.setVar(160, 1);
		ResourceWriter game = saveGameWorld();
		game.scenes[0].script = Bytes(one.bytes().begin(), one.bytes().end());
		SaveWorld w(game);
		Script::ScriptExecutor &se = *w.engine()._scriptExecutor;
		View1 &v = w.view();
		se.run(false);
		ASSERT_TRUE(se.isWaitingForCallback());
		ASSERT_EQ(Script::Disabled, se._mouseMode) << "the pointer waits too";
		const Payload saved = w.save();
		ASSERT_FALSE(saved.empty());

		se._soundWait = se._musicWait = se._adlibWait = false;
		se.run(false);
		ASSERT_EQ(1u, se.getVariableValue(160));
		playElsewhere(w);
		ASSERT_EQ(Common::kNoError, w.load(saved).getCode());
		EXPECT_EQ(0u, se.getVariableValue(160));
		se.setVariableValue(150, 0);
		for (int frame = 0; frame < 3; frame++)
			v.tick();
		EXPECT_EQ(1u, se.getVariableValue(160)) << "the rest of the script ran";
		EXPECT_EQ(0u, se.getVariableValue(150)) << "and not its beginning again";
		EXPECT_FALSE(se.isScriptMidExecution());
		EXPECT_NE(Script::Disabled, se._mouseMode);
		EXPECT_EQ(0, se._errorCode);
	}
}

TEST(TovanSaves, OnlyTheObjectsOfTheSceneKeepTheirDetails) {
	// The details (here the bounds offset) come back for objects of the saved scene, the actor's
	// pocket and the actor itself wherever it stands; any other object keeps only its place. The
	// game also holds an object of the last id there is, 512, beside the lamp.
	ResourceWriter world = saveGameWorld();
	ObjectSpec last = world.objects[3];
	last.id = kMaxGameObjects;
	last.script.clear();
	world.objects.push_back(last);
	const struct {
		const char *what;
		uint16 id, sceneIndex;
		bool restored;
	} cases[] = {
		{ "the lamp in the scene", 4, 1, true },
		{ "the key in the pocket", 2, 1025, true },
		{ "the hero, though in the other scene", 1, 2, true },
		{ "the statue in the other scene", 3, 2, false },
		{ "the object of the last id, in the scene", kMaxGameObjects, 1, true },
		{ "the object of the last id, in the other scene", kMaxGameObjects, 2, false },
	};
	for (const auto &c : cases) {
		SaveWorld w(world);
		object(c.id)->sceneIndex = c.sceneIndex;
		object(c.id)->boundsOffsetX = 77;
		object(c.id)->position = Common::Point(40, 160);
		const Payload saved = w.save();
		object(c.id)->boundsOffsetX = 5;
		object(c.id)->position = Common::Point(0, 0);
		ASSERT_EQ(Common::kNoError, w.load(saved).getCode()) << c.what;
		EXPECT_EQ(Common::Point(40, 160), object(c.id)->position) << c.what;
		EXPECT_EQ(c.restored ? 77 : 5, object(c.id)->boundsOffsetX) << c.what;
	}
}

TEST(TovanSaves, ThePocketAfterALoadHoldsEveryItemWhosePlaceIsIt) {
	// Items in the hero's pocket of ids that fit the stored list's bytes and of ids that do not,
	// up to the last id there is, 512: the list comes back as saved, those it could not hold
	// added after it in the order of their ids, and an item elsewhere stays out.
	ResourceWriter world = saveGameWorld();
	for (uint16 id : { (uint16)255, (uint16)256, kMaxGameObjects }) {
		ObjectSpec item = world.objects[1];
		item.id = id;
		world.objects.push_back(item);
	}
	SaveWorld w(world);
	View1 &v = w.view();
	v._inventoryItems.clear();
	for (uint16 id : { (uint16)255, (uint16)2, kMaxGameObjects, (uint16)300, (uint16)256 })
		v._inventoryItems.push_back(object(id));
	const Payload saved = w.save();
	v._inventoryItems.clear();
	object(256)->sceneIndex = 1;
	ASSERT_EQ(Common::kNoError, w.load(saved).getCode());
	const uint16 expected[] = { 255, 2, 256, 300, kMaxGameObjects };
	ASSERT_EQ(ARRAYSIZE(expected), v._inventoryItems.size());
	for (uint i = 0; i < ARRAYSIZE(expected); i++)
		EXPECT_EQ(object(expected[i]), v._inventoryItems[i]) << "item " << i << " is object " << expected[i];
}

// The animation in an object's overload slot comes back in the slot and as its overload
// animation, whether the slot or the overload animation held it when saved; every other slot
// takes the saved animation over the one the scene's entry read from the game's files.
TEST(TovanSaves, TheOverloadAnimationComesBackInItsSlotAndAsTheOverload) {
	const struct {
		const char *what;
		bool inSlot;
	} cases[] = { { "the overload animation alone", false }, { "the slot itself", true } };
	for (const auto &c : cases) {
		SaveWorld w(saveGameWorld());
		GameObject *lamp = object(4);
		ASSERT_GT(lamp->blobs.size(), 20u);
		const ByteArray anim = lamp->blobs[0];
		ASSERT_FALSE(anim.empty());
		lamp->blobs[0][0] ^= 0x5A;
		const ByteArray changed = lamp->blobs[0];
		lamp->blobs[20].clear();
		if (c.inSlot) {
			lamp->blobs[20] = anim;
			lamp->sourceKeys[20] = 0x77;
		} else {
			lamp->overloadBlob = anim;
			lamp->overloadSourceKey = 0x77;
		}
		const Payload saved = w.save();
		playElsewhere(w);
		lamp->blobs[20].clear();
		lamp->overloadBlob.clear();
		lamp->overloadSourceKey = 0;
		ASSERT_EQ(Common::kNoError, w.load(saved).getCode()) << c.what;
		EXPECT_EQ(anim, lamp->blobs[20]) << c.what;
		EXPECT_EQ(anim, lamp->overloadBlob) << c.what;
		EXPECT_EQ(0x77, lamp->overloadSourceKey) << c.what;
		EXPECT_EQ(changed, lamp->blobs[0]) << c.what;
	}
}

TEST(TovanSaves, TheLoadedSceneEntryLeavesItsObjectsStoredWalksStanding) {
	// Entering the saved scene stops the walk stored in each object that stands there (where it
	// stands before the load moves it), keeping its vertical offsets and motion; the characters
	// themselves come from the save. Objects elsewhere keep theirs.
	GameObject::StoredWalkRuntime walking;
	walking.valid = true;
	walking.dirSet = true;
	walking.walkTarget = Common::Point(70, 140);
	walking.finalDest = Common::Point(90, 150);
	walking.deltaX = 3;
	walking.deltaY = 2;
	walking.stepError = 5;
	walking.pathIndex = 1;
	walking.path.push_back(4);
	walking.path.push_back(6);
	walking.targetVerticalOffset = 11;
	walking.verticalOffsetDelta = 12;
	walking.motionDistance = 13;
	walking.motionProgress = 14;
	const struct {
		const char *what;
		uint16 id;
		bool storedBefore, stopped;
	} cases[] = {
		{ "the hero, walking when stored", 1, true, true },
		{ "the lamp, with no walk stored", 4, false, true },
		{ "the key in the pocket", 2, true, false },
	};
	for (const auto &c : cases) {
		SaveWorld w(saveGameWorld());
		const Payload saved = w.save();
		w.engine().changeScene(2, false);
		GameObject *o = object(c.id);
		o->runtime = c.storedBefore ? walking : GameObject::StoredWalkRuntime();
		o->position = Common::Point(25, 130);
		ASSERT_EQ(Common::kNoError, w.load(saved).getCode()) << c.what;
		const GameObject::StoredWalkRuntime &r = o->runtime;
		const GameObject::StoredWalkRuntime &kept = c.storedBefore ? walking : GameObject::StoredWalkRuntime();
		EXPECT_EQ(c.stopped || c.storedBefore, r.valid) << c.what;
		EXPECT_EQ(c.stopped ? Common::Point(25, 130) : walking.walkTarget, r.walkTarget) << c.what;
		EXPECT_EQ(c.stopped ? Common::Point(25, 130) : walking.finalDest, r.finalDest) << c.what;
		EXPECT_EQ(c.stopped ? 0u : walking.path.size(), r.path.size()) << c.what;
		EXPECT_EQ(c.stopped ? 0 : walking.pathIndex, r.pathIndex) << c.what;
		EXPECT_EQ(c.stopped ? 0 : walking.deltaX, r.deltaX) << c.what;
		EXPECT_EQ(c.stopped ? 0 : walking.deltaY, r.deltaY) << c.what;
		EXPECT_EQ(c.stopped ? 0 : walking.stepError, r.stepError) << c.what;
		EXPECT_EQ(!c.stopped && walking.dirSet, r.dirSet) << c.what;
		EXPECT_EQ(kept.targetVerticalOffset, r.targetVerticalOffset) << c.what;
		EXPECT_EQ(kept.verticalOffsetDelta, r.verticalOffsetDelta) << c.what;
		EXPECT_EQ(kept.motionDistance, r.motionDistance) << c.what;
		EXPECT_EQ(kept.motionProgress, r.motionProgress) << c.what;
		// The characters are the save's: one for each object it details (the pocket's too).
		uint made = 0;
		for (const Common::ScopedPtr<Character> &ch : w.view()._characters)
			made += ch->object == o ? 1 : 0;
		EXPECT_EQ(1u, made) << c.what;
	}
}

// The rest of an object's record, field by field where the format puts it: every field of the
// hero and its character given a value of its own, and the record found after the hero's place.
TEST(TovanSaves, AnObjectsDetailsLieWhereTheFormatPutsThem) {
	SaveWorld w(saveGameWorld());
	GameObject &o = *object(1);
	Character *c = characterOf(w, 1);
	ASSERT_TRUE(c);
	o.position = Common::Point(0x1357, 0x0246);
	o.hasBoundsAttachment = true;
	o.boundsAttachmentObjectID = 0x1203;
	o.boundsOffsetX = 0x0102;
	o.boundsOffsetY = 0x0103;
	o.boundsVerticalOffsetDelta = 0x0104;
	c->walkTarget = Common::Point(0x0105, 0x0106);
	c->deltaX = 0x0107;
	c->deltaY = 0x0108;
	c->finalDest = Common::Point(0x0109, 0x010A);
	c->path.clear();
	for (uint16 n : {7, 8, 9})
		c->path.push_back(n);
	c->pathIndex = 1;
	c->stepError = 0x010B;
	c->dirSet = true;
	c->targetVerticalOffset = 0x0110;
	c->motionProgress = 0x0111;
	c->motionDistance = 0x0112;
	c->verticalOffsetDelta = 0x0113;
	c->pickupFrameCounter = 0x0118;
	o.pickupFrameStart = 0x0119;
	o.pickupFrameEnd = 0x011A;
	c->previousOrientation = 3;
	o.overloadAnimTriggerDirection = 0x011B;
	o.snapToTarget = true;
	o.overloadFlag = 1;
	o.hasShading = false;
	o.hasScaling = true;
	for (uint i = 0; i < kObjectResourceCount; i++)
		o.resources[i] = 0x01020300u + i;
	o.script = Payload{0xA1, 0xA2, 0xA3};
	// The drawing rectangles are stored as the last frame left them: set after the frame.
	w.view().presentFrame();
	o.dirtyRect[0] = 0x010C;
	o.dirtyRect[1] = 0x010D;
	o.dirtyRect[2] = 0x010E;
	o.dirtyRect[3] = 0x010F;
	o.lastDrawRect.x = 0x0114;
	o.lastDrawRect.y = 0x0115;
	o.lastDrawRect.width = 0x0116;
	o.lastDrawRect.height = 0x0117;
	const Payload saved = w.save();

	// The hero's place: its position, scene, orientation and vertical offset scale.
	byte place[10];
	WRITE_LE_UINT16(place, 0x1357);
	WRITE_LE_UINT16(place + 2, 0x0246);
	WRITE_LE_UINT16(place + 4, o.sceneIndex);
	WRITE_LE_UINT16(place + 6, o.orientation);
	WRITE_LE_UINT16(place + 8, o.verticalOffsetScale);
	uint at = 0;
	for (uint k = kAnimationsAt; k + sizeof(place) <= saved.size() && !at; k++)
		if (memcmp(saved.data() + k, place, sizeof(place)) == 0)
			at = k + sizeof(place);
	ASSERT_NE(0u, at) << "the hero's place is in the payload";
	ASSERT_LE(at + 234, saved.size());

	const struct {
		uint offset;
		uint16 value;
		const char *field;
	} words[] = {
		{0, 0x0301, "the bounds word: bit 0 and the attachment's low byte"}, {2, 0x1203, "the attachment"},
		{4, 0x0102, "bounds offset x"}, {6, 0x0103, "bounds offset y"}, {8, 0x0104, "bounds vertical offset"},
		{10, 0x0105, "walk target x"}, {12, 0x0106, "walk target y"}, {14, 0x0107, "delta x"},
		{16, 0x0108, "delta y"}, {18, 0x0109, "final x"}, {20, 0x010A, "final y"},
		{22, 7, "path node 1"}, {24, 8, "path node 2"}, {26, 9, "path node 3"}, {28, 0, "path node 4"},
		{52, 0, "path node 16"}, {54, 2, "the path index, one higher"}, {56, 3, "the nodes stored"},
		{58, 0x010B, "step error"}, {62, 0x010C, "dirty left"}, {64, 0x010D, "dirty top"},
		{66, 0x010E, "dirty right"}, {68, 0x010F, "dirty bottom"}, {70, 0x0110, "target vertical offset"},
		{72, 0x0111, "motion progress"}, {74, 0x0112, "motion distance"}, {76, 0x0113, "vertical offset delta"},
		{78, 0x0114, "drawn x"}, {80, 0x0115, "drawn y"}, {82, 0x0116, "drawn width"}, {84, 0x0117, "drawn height"},
		{86, 0x0118, "pickup frame counter"}, {88, 0x0119, "pickup start"}, {90, 0x011A, "pickup end"},
		{92, 3, "previous orientation"}, {94, 0x011B, "overload trigger direction"}, {101, 3, "the script's size"},
	};
	for (const auto &f : words)
		EXPECT_EQ(f.value, word(saved, at + f.offset)) << f.field << " at " << f.offset;
	const struct {
		uint offset;
		byte value;
		const char *field;
	} bytes[] = {
		{60, 0, "the byte after the step error"}, {61, 1, "direction set"}, {96, 1, "snap to target"},
		{97, 1, "overload flag"}, {99, 0, "shading"}, {100, 1, "scaling"},
		{231, 0xA1, "the script's first byte"}, {233, 0xA3, "its last"},
	};
	for (const auto &f : bytes)
		EXPECT_EQ(f.value, saved[at + f.offset]) << f.field << " at " << f.offset;
	for (uint i = 0; i < kObjectResourceCount; i++)
		EXPECT_EQ(0x01020300u + i, READ_LE_UINT32(saved.data() + at + 103 + 4 * i)) << "resource " << i;

	// Loaded over another game, the record gives the same bytes again, but for the drawing
	// rectangles, which the load's first frame draws anew.
	playElsewhere(w);
	ASSERT_EQ(Common::kNoError, w.load(saved).getCode());
	const Payload again = w.save();
	ASSERT_LE(at + 234, again.size());
	EXPECT_EQ(-1, firstDifference(Payload(saved.data() + at, saved.data() + at + 62),
	                              Payload(again.data() + at, again.data() + at + 62)));
	EXPECT_EQ(-1, firstDifference(Payload(saved.data() + at + 86, saved.data() + at + 234),
	                              Payload(again.data() + at + 86, again.data() + at + 234)));
}

TEST(TovanSaves, PayloadFieldsAreTakenAsTheGameMeansThem) {
	const struct {
		const char *what;
		uint at;
		uint16 value;
		std::function<void(SaveWorld &)> check;
	} cases[] = {
		{ "two walk targets: the second counts", kWalkTargetAgainAt, 222,
		  [](SaveWorld &w) { EXPECT_EQ(222, w.engine()._scriptExecutor->_walkTarget); } },
		{ "a held item names its object", kHeldItemAt, 1024 + 4,
		  [](SaveWorld &w) { EXPECT_EQ(object(4), w.view()._activeInventoryItem); } },
		{ "mouse mode 0 is walking", kMouseModeAt, 0,
		  [](SaveWorld &w) { EXPECT_EQ(Script::Walk, w.engine()._scriptExecutor->_mouseMode); } },
	};
	for (const auto &c : cases) {
		SaveWorld w(saveGameWorld());
		playSomeGame(w);
		Payload p = w.save();
		Testing::writeLE16(p, c.at, c.value);
		ASSERT_EQ(Common::kNoError, w.load(p).getCode()) << c.what;
		c.check(w);
	}
}

TEST(TovanSaves, ADamagedSaveLeavesTheGameAsItWas) {
	// Where the cursor mode lies: the first byte two saves that differ only in it differ in.
	uint mouseModeAt = 0;
	{
		SaveWorld w(saveGameWorld());
		playSomeGame(w);
		Tovan::setCursorMode(w.engine(), Tovan::Script::Walk);
		const Payload walk = w.save();
		Tovan::setCursorMode(w.engine(), Tovan::Script::Talk);
		const int at = firstDifference(walk, w.save());
		ASSERT_GE(at, 0);
		mouseModeAt = (uint)at;
	}
	const struct {
		const char *what;
		std::function<void(Payload &)> damage;
	} cases[] = {
		{ "a wrong magic", [](Payload &p) { p[11] = '1'; } },
		{ "cut inside the fixed part", [](Payload &p) { p.resize(5000); } },
		{ "a scene the file does not have", [](Payload &p) { Testing::writeLE16(p, kSceneAt, 99); } },
		{ "cut among the objects", [](Payload &p) { p.resize(p.size() - 40); } },
		{ "a sample larger than the rest", [](Payload &p) { Testing::writeLE16(p, kAnimationsAt + 2, 0xFFFF); } },
		{ "a cursor mode that does not exist", [mouseModeAt](Payload &p) { Testing::writeLE16(p, mouseModeAt, 13878); } },
		{ "an active actor that is no object", [](Payload &p) { Testing::writeLE16(p, kActorAt, 0); } },
		{ "an active actor past the objects", [](Payload &p) { Testing::writeLE16(p, kActorAt, 600); } },
		{ "a panel cursor mode of 0x8000", [](Payload &p) { Testing::writeLE16(p, kPanelCursorModeAt, 0x8000); } },
		{ "a panel cursor mode below Talk", [](Payload &p) { Testing::writeLE16(p, kPanelCursorModeAt, 18); } },
		{ "a panel cursor mode above Disabled", [](Payload &p) { Testing::writeLE16(p, kPanelCursorModeAt, 27); } },
		// The hero's walking animation: its header, one step, a count of one frame, then the 4 x 8
		// frame (offsets, reserved word, width, height, 32 pixels).
		{ "16 bytes of 0x80 over a frame count and its frame's head",
		  [](Payload &p) { memset(p.data() + heroAnimationAt(p) + 14, 0x80, 16); } },
		{ "a frame wider than its animation holds", [](Payload &p) { Testing::writeLE16(p, heroAnimationAt(p) + 21, 5); } },
		{ "a frame count beyond the frames the animation holds",
		  [](Payload &p) { Testing::writeLE16(p, heroAnimationAt(p) + 13, 2); } },
		{ "a sequence longer than the animation", [](Payload &p) { Testing::writeLE16(p, heroAnimationAt(p) + 10, 60); } },
		// The held item names an object of the game; an area is remapped to one of the walk map's
		// areas 200..239; a hotspot stands for one of the 16 hotspots of a scene.
		{ "a held item that is no object", [](Payload &p) { Testing::writeLE16(p, kHeldItemAt, 1024 + 5); } },
		{ "a held item past the objects", [](Payload &p) { Testing::writeLE16(p, kHeldItemAt, 1024 + 513); } },
		{ "a held item far beyond the objects", [](Payload &p) { Testing::writeLE16(p, kHeldItemAt, 1024 + 999); } },
		{ "a held item below the pocket's ids", [](Payload &p) { Testing::writeLE16(p, kHeldItemAt, 7); } },
		{ "an area remapped to 199", [](Payload &p) { Testing::writeLE16(p, kWalkAreasAt + 3, 199); } },
		{ "the last area remapped to 240", [](Payload &p) { Testing::writeLE16(p, kWalkAreasAt + 39 * 5 + 3, 240); } },
		{ "a hotspot standing for hotspot 0", [](Payload &p) { Testing::writeLE16(p, kHotspotsAt, 0); } },
		{ "the last hotspot standing for hotspot 17", [](Payload &p) { Testing::writeLE16(p, kHotspotsAt + 30, 17); } },
		// The song playing is one of the two music slots, or none.
		{ "an active music slot 3", [](Payload &p) { Testing::writeLE16(p, kActiveMusicSlotAt, 3); } },
		{ "an active music slot 0xFFFF", [](Payload &p) { Testing::writeLE16(p, kActiveMusicSlotAt, 0xFFFF); } },
		// A pickup under way is one of an actor standing in the scene and of another object.
		{ "a pickup by no object", [](Payload &p) { pickup(p, 0, 4); } },
		{ "a pickup of no object", [](Payload &p) { pickup(p, 1, 600); } },
		{ "a pickup by an actor of another scene", [](Payload &p) { pickup(p, 3, 4); } },
		{ "a pickup of the actor itself", [](Payload &p) { pickup(p, 1, 1); } },
		// The object records end the payload: what follows them is another game's (one with more
		// objects, or other scenes), read against this game's objects.
		{ "a byte past the last object", [](Payload &p) { p.push_back(0); } },
		{ "the place of an object the game does not have",
		  [](Payload &p) {
			  // At (1, 1) in scene 2, facing 0, unscaled.
			  for (byte b : { 1, 0, 1, 0, 2, 0, 0, 0, 0, 0 })
				  p.push_back(b);
		  } },
	};
	for (const auto &c : cases) {
		SaveWorld w(saveGameWorld());
		playSomeGame(w);
		Payload damaged = w.save();
		c.damage(damaged);
		playElsewhere(w);
		const Payload before = w.save();
		Testing::WarningLog quiet;
		EXPECT_EQ(Common::kReadingFailed, w.load(damaged).getCode()) << c.what;
		EXPECT_EQ(-1, firstDifference(before, w.save())) << c.what;
		EXPECT_EQ(2u, Scenes::instance().currentScene) << c.what;
	}
}

// The game data may start the game with an active actor that names no object (the game is then
// played without a protagonist until a script names one): a save made then holds that actor and
// loads, while an actor that is neither an object nor the one the data starts with is damage.
TEST(TovanSaves, AGameStartedWithoutAProtagonistLoadsItsOwnSave) {
	for (uint16 actor : { 0, 5, 600 }) {
		SCOPED_TRACE(actor);
		ResourceWriter world = saveGameWorld();
		world.activeActor = actor;
		SaveWorld w(world);
		ASSERT_EQ(actor, Scenes::instance().activeActorId);
		Script::ScriptExecutor &se = *w.engine()._scriptExecutor;
		se.setVariableValue(300, 77);
		const Payload saved = w.save();
		ASSERT_FALSE(saved.empty());
		EXPECT_EQ(actor, word(saved, kActorAt));
		playElsewhere(w);
		Testing::WarningLog quiet;
		EXPECT_EQ(Common::kNoError, w.load(saved).getCode());
		EXPECT_EQ(1u, Scenes::instance().currentScene);
		EXPECT_EQ(actor, Scenes::instance().activeActorId);
		EXPECT_EQ(77u, se.getVariableValue(300));

		Payload other = saved;
		Testing::writeLE16(other, kActorAt, 6);
		playElsewhere(w);
		const Payload before = w.save();
		EXPECT_EQ(Common::kReadingFailed, w.load(other).getCode());
		EXPECT_EQ(-1, firstDifference(before, w.save()));
	}
}

// Every flag a save holds is written as 0 or 1: a load that meets any other value refuses the
// save and the game goes on as it was, for the flags of the interpreter, of the walk-map areas
// and of an object's record alike.
TEST(TovanSaves, AFlagOtherThanZeroOrOneRefusesTheSave) {
	// Where the hero's direction mark and shading flag lie: the first byte two saves that differ
	// only in it differ in.
	uint dirSetAt = 0, shadingAt = 0;
	{
		SaveWorld w(saveGameWorld());
		playSomeGame(w);
		Character *hero = characterOf(w, 1);
		ASSERT_TRUE(hero);
		hero->dirSet = false;
		object(1)->hasShading = false;
		const Payload plain = w.save();
		hero->dirSet = true;
		int at = firstDifference(plain, w.save());
		ASSERT_GE(at, 0);
		dirSetAt = (uint)at;
		hero->dirSet = false;
		object(1)->hasShading = true;
		at = firstDifference(plain, w.save());
		ASSERT_GE(at, 0);
		shadingAt = (uint)at;
	}
	const uint kAudioAt = kScriptPositionAt - 3, kMidExecutionAt = kScriptPositionAt - 1;
	const struct {
		const char *what;
		uint at;
		uint width;
		uint value;
	} cases[] = {
		{ "the sound flag of 2", kAudioAt, 2, 2 },
		{ "the sound flag of 0x5d14", kAudioAt, 2, 0x5D14 },
		{ "the running-script flag of 2", kMidExecutionAt, 1, 2 },
		{ "the running-script flag of 0xff", kMidExecutionAt, 1, 0xFF },
		{ "the pickup flag of 0x100", kWalkTargetAt + 2, 2, 0x100 },
		{ "the first walk area's override flag of 2", kWalkAreasAt, 1, 2 },
		{ "the last walk area's override flag of 0x80", kWalkAreasAt + 39 * 5, 1, 0x80 },
		{ "the hero's direction mark of 2", dirSetAt, 1, 2 },
		{ "the hero's shading flag of 0xff", shadingAt, 1, 0xFF },
	};
	for (const auto &c : cases) {
		SaveWorld w(saveGameWorld());
		playSomeGame(w);
		Payload damaged = w.save();
		// The undamaged value is 0 or 1 where the case puts its own.
		ASSERT_LE(c.width == 1 ? damaged[c.at] : word(damaged, c.at), 1u) << c.what;
		if (c.width == 1)
			damaged[c.at] = (byte)c.value;
		else
			Testing::writeLE16(damaged, c.at, c.value);
		playElsewhere(w);
		const Payload before = w.save();
		Testing::WarningLog quiet;
		EXPECT_EQ(Common::kReadingFailed, w.load(damaged).getCode()) << c.what;
		EXPECT_EQ(-1, firstDifference(before, w.save())) << c.what;
	}
}

// An object's orientation names the animation slot it shows: 0 and the slots 1..20 of the first
// generation's 21 (the 21st is the overload slot, shown only through its trigger). The hero's
// orientation or the one a pickup put aside beyond them refuses the save; at 20 it loads.
TEST(TovanSaves, SavedOrientationsNameAnAnimationSlot) {
	uint orientationAt = 0, previousAt = 0;
	{
		SaveWorld w(saveGameWorld());
		playSomeGame(w);
		object(1)->orientation = 9;
		const Payload nine = w.save();
		object(1)->orientation = 10;
		int at = firstDifference(nine, w.save());
		ASSERT_GE(at, 0);
		orientationAt = (uint)at;
		characterOf(w, 1)->previousOrientation = 3;
		const Payload three = w.save();
		characterOf(w, 1)->previousOrientation = 4;
		at = firstDifference(three, w.save());
		ASSERT_GE(at, 0);
		previousAt = (uint)at;
	}
	const struct {
		uint at;
		uint16 value;
		bool loads;
	} cases[] = {
		{ orientationAt, 20, true }, { orientationAt, 0, true }, { orientationAt, 21, false },
		{ orientationAt, 22, false }, { orientationAt, 0xFFFF, false }, { previousAt, 20, true },
		{ previousAt, 21, false }, { previousAt, 0xFFFF, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(Common::String::format("word at %u = %u", c.at, c.value).c_str());
		SaveWorld w(saveGameWorld());
		playSomeGame(w);
		Payload saved = w.save();
		Testing::writeLE16(saved, c.at, c.value);
		playElsewhere(w);
		const Payload before = w.save();
		Testing::WarningLog quiet;
		EXPECT_EQ(c.loads ? Common::kNoError : Common::kReadingFailed, w.load(saved).getCode());
		if (c.loads) {
			EXPECT_EQ(c.value, c.at == orientationAt ? object(1)->orientation : characterOf(w, 1)->previousOrientation);
		} else {
			EXPECT_EQ(-1, firstDifference(before, w.save()));
			EXPECT_EQ(2u, Scenes::instance().currentScene);
		}
	}
}

TEST(TovanSaves, SecondGenerationDataNeitherSavesNorLoads) {
	Payload firstGeneration;
	{
		SaveWorld w(saveGameWorld(1));
		firstGeneration = w.save();
	}
	SaveWorld w(saveGameWorld(2));
	Common::Error result;
	EXPECT_TRUE(w.save(&result).empty());
	EXPECT_EQ(Common::kUnknownError, result.getCode());
	EXPECT_EQ(Common::kUnknownError, w.load(firstGeneration).getCode());
	EXPECT_EQ(Common::kUnknownError, w.engine().saveOriginalGameState(1).getCode());
	const Common::ScopedPtr<Common::InSaveFile> f(g_system->getSavefileManager()->openForLoading("SAVEGAME.1"));
	EXPECT_FALSE(f) << "no file was made";
	// The host's menu does not offer what cannot be done, and says why.
	Common::U32String whySave, whyLoad;
	EXPECT_FALSE(w.engine().canSaveGameStateCurrently(&whySave));
	EXPECT_FALSE(w.engine().canLoadGameStateCurrently(&whyLoad));
	EXPECT_FALSE(whySave.empty());
	EXPECT_FALSE(whyLoad.empty());
	// A load that is tried anyway says why.
	EXPECT_TRUE(Common::String(w.load(firstGeneration).getExtra()).contains("cannot be saved or loaded"));
}

TEST(TovanSaves, TheFirstGenerationOffersSavingAndLoading) {
	SaveWorld w(saveGameWorld(1));
	Common::U32String why;
	EXPECT_TRUE(w.engine().canSaveGameStateCurrently(&why));
	EXPECT_TRUE(w.engine().canLoadGameStateCurrently(&why));
	EXPECT_TRUE(why.empty());
}

// A choice of lines or the game's own panel is not saved: while one is shown the host's menu
// cannot save, and says why; loading stays open. A line being said does not stop a save (the
// load shows it again).
TEST(TovanSaves, NoGameIsSavedWhileAChoiceOrAPanelIsShown) {
	SaveWorld w(saveGameWorld(1));
	View1 &v = w.view();
	v._textBoxShown = 1;
	v._speechActShown = 1;
	EXPECT_TRUE(w.engine().canSaveGameStateCurrently());
	v._textBoxShown = 0;
	v._speechActShown = 0;
	const struct {
		const char *what;
		std::function<void(View1 &, bool)> show;
		const char *why;
	} cases[] = {
		{ "a choice of lines", [](View1 &view, bool on) { view._dialogueChoiceShown = on; },
		  "The game can be saved once the talk is over" },
		{ "the save panel", [](View1 &view, bool on) { view._panelState = on ? View1::kPanelSaveLoad : View1::kPanelNone; },
		  "The game can be saved once its panel is closed" },
		{ "the inventory", [](View1 &view, bool on) { view._panelState = on ? View1::kPanelInventory : View1::kPanelNone; },
		  "The game can be saved once its panel is closed" },
		// The map stands in for the scene, its pointer that of the map's pages.
		{ "the map", [](View1 &view, bool on) { view._mapModeActive = on ? 1 : 0; },
		  "The game can be saved once the map is closed" },
	};
	for (const auto &c : cases) {
		c.show(v, true);
		Common::U32String why;
		EXPECT_FALSE(w.engine().canSaveGameStateCurrently(&why)) << c.what;
		EXPECT_EQ(Common::U32String(c.why), why) << c.what;
		EXPECT_TRUE(w.engine().canLoadGameStateCurrently()) << c.what;
		c.show(v, false);
		EXPECT_TRUE(w.engine().canSaveGameStateCurrently()) << c.what;
	}
}

// The map replaces the scene's picture, colours and depth map until it is left. A load made
// while it is shown puts the loaded scene up in its place and leaves the map: the scene's
// characters are drawn, clicks go to the scene and the pointer is the saved one, and nothing of
// the scene the map was opened over comes back later. A load refused before it changed anything
// leaves the map as it was.
TEST(TovanSaves, ALoadLeavesTheMap) {
	SaveWorld w(saveGameWorld());
	TovanEngine &e = w.engine();
	View1 &v = w.view();
	playSomeGame(w);
	Tovan::setCursorMode(e, Tovan::Script::Talk);
	const Payload saved = w.save();
	ASSERT_FALSE(saved.empty());
	playElsewhere(w);
	// The map's first page: a picture, its palette and a region map; scene 2's graphics serve.
	e._resourceStream->seek(12 * 2 + 4);
	e._resourceOffsetTable[0] = e._resourceStream->readUint32LE();
	v.enterMapMode();
	ASSERT_EQ(1u, v._mapModeActive);
	ASSERT_EQ(Script::PanelUse, e._scriptExecutor->_mouseMode);

	Payload damaged = saved;
	damaged[11] = '1';
	{
		Testing::WarningLog quiet;
		EXPECT_EQ(Common::kReadingFailed, w.load(damaged).getCode());
	}
	EXPECT_EQ(1u, v._mapModeActive) << "a refused load leaves the map shown";

	ASSERT_EQ(Common::kNoError, w.load(saved).getCode());
	EXPECT_EQ(0u, v._mapModeActive);
	EXPECT_EQ(0, v._enterMapModeOnRelease);
	EXPECT_EQ(Script::Talk, e._scriptExecutor->_mouseMode);
	EXPECT_EQ(1u, Scenes::instance().currentScene);
	EXPECT_EQ(-1, firstDifference(saved, w.save())) << "the loaded game, as it was saved";
}

// A resource file padded past 4 GiB is read from the disk: the map's pages are found in it as
// in the file without the padding.
TEST(TovanSaves, TheMapOpensFromAFilePaddedPast4GiB) {
	SaveWorld w(saveGameWorld());
	TovanEngine &e = w.engine();
	const Common::String path = w.host.gameDir() + "/RESOURCE.TQZ";
	ASSERT_EQ(0, truncate(path.c_str(), (off_t)1 << 32));
	Common::ScopedPtr<Common::File> padded(new Common::File());
	ASSERT_TRUE(padded->open(Common::Path("RESOURCE.TQZ")));
	e._resourceStream.reset(padded.release());
	e._resourceStream->seek(12 * 2 + 4);
	e._resourceOffsetTable[0] = e._resourceStream->readUint32LE();
	w.view().enterMapMode();
	EXPECT_EQ(1u, w.view()._mapModeActive);
}

// The waits a save does not hold (on an object's animation step, a scene animation's step, a
// full-screen animation, a sound) belong to the game a load replaces: the load ends them, and the
// loaded game's scripts run without waiting on the other game's animations. Before, the loaded
// game's passes waited on them, and one that could not end (on an object the loaded scene does
// not show, an animation it lacks) was told as a fault of the loaded scene's script.
TEST(TovanSaves, ALoadEndsTheWaitsOfTheGameItReplaces) {
	typedef Script::ScriptExecutor SE;
	const struct {
		const char *what;
		std::function<void(SE &)> wait;
	} cases[] = {
		{ "an object's animation step",
		  [](SE &se) {
			  se._objAnimWait = true;
			  se._objAnimWaitObject = 3; // the statue, in scene 2 only
			  se._objAnimWaitAnim = 2;
			  se._objAnimWaitStep = 2;
		  } },
		{ "a scene animation's step",
		  [](SE &se) {
			  se._specAnimWait = true;
			  se._specAnimWaitIndex = 2;
			  se._specAnimWaitStep = 1;
		  } },
		{ "a full-screen animation", [](SE &se) { se._deltaWait = true; } },
		{ "its speed check", [](SE &se) { se._deltaSpeedWait = true; } },
		{ "a sound", [](SE &se) { se._soundWait = true; } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// The loaded game's scene script marks each pass it makes.
		ScriptWriter counter(false);
		counter.setVar(170, 1);
		ResourceWriter game = saveGameWorld();
		game.scenes[0].script = Bytes(counter.bytes().begin(), counter.bytes().end());
		SaveWorld w(game);
		SE &se = *w.engine()._scriptExecutor;
		const Payload saved = w.save();
		ASSERT_FALSE(saved.empty());
		playElsewhere(w);
		c.wait(se);
		const SE::UnsavedWaits waits = se.unsavedWaits();

		// A load that fails after it has begun leaves them as they were.
		Payload damaged = saved;
		damaged.resize(damaged.size() - 40);
		{
			Testing::WarningLog quiet;
			EXPECT_EQ(Common::kReadingFailed, w.load(damaged).getCode());
		}
		const SE::UnsavedWaits kept = se.unsavedWaits();
		EXPECT_EQ(0, memcmp(&waits, &kept, sizeof(waits))) << "a failed load keeps the wait";

		Testing::WarningLog log;
		ASSERT_EQ(Common::kNoError, w.load(saved).getCode());
		EXPECT_FALSE(se.isScriptWaitDeferred());
		se.setVariableValue(170, 0);
		w.engine().runScriptExecutor(false);
		for (int frame = 0; frame < 3; frame++)
			w.view().tick();
		EXPECT_EQ(1u, se.getVariableValue(170)) << "the loaded scene's script runs";
		EXPECT_FALSE(se.isScriptWaitDeferred());
		for (const Common::String &m : log.messages)
			EXPECT_FALSE(m.contains("wait")) << m.c_str();
	}
}

// A load ends the scene's entry pass under way in the game it replaces (here it waits on the
// scene's greeting), so that the loaded game's scripts do not run as if its scene had just been
// entered; a load that fails keeps it. A save made during the pass is made, its greeting comes
// back.
TEST(TovanSaves, ALoadEndsTheEntryPassOfTheGameItReplaces) {
	TovanTest::StringBlock strings;
	const uint16 greeting = strings.add("Welcome.");
	ScriptWriter one(false);
	one.emit(0x04, one.ops().special(0x26));
	one.emit(0x0A, one.ops().lit(40).lit(30).w(greeting).w(1));
	one.endIf();
	ResourceWriter game = saveGameWorld();
	game.scenes[0].script = Bytes(one.bytes().begin(), one.bytes().end());
	game.scenes[0].strings = Bytes(strings.bytes().begin(), strings.bytes().end());
	SaveWorld w(game);
	Script::ScriptExecutor &se = *w.engine()._scriptExecutor;
	const Payload plain = w.save();
	ASSERT_FALSE(plain.empty());

	w.engine().changeScene(1, true);
	ASSERT_EQ(1, w.view()._textBoxShown) << "the greeting";
	ASSERT_EQ(1u, se.getSpecialValue(0x26));
	EXPECT_TRUE(w.engine().canSaveGameStateCurrently());
	const Payload greeted = w.save();
	ASSERT_FALSE(greeted.empty());
	Payload damaged = plain;
	damaged.resize(damaged.size() - 1);
	EXPECT_NE(Common::kNoError, w.load(damaged).getCode());
	EXPECT_EQ(1u, se.getSpecialValue(0x26)) << "a failed load leaves the entry pass under way";
	EXPECT_EQ(1, w.view()._textBoxShown);
	ASSERT_EQ(Common::kNoError, w.load(plain).getCode());
	EXPECT_EQ(0u, se.getSpecialValue(0x26));
	EXPECT_EQ(0, w.view()._textBoxShown);

	ASSERT_EQ(Common::kNoError, w.load(greeted).getCode());
	EXPECT_EQ(1, w.view()._textBoxShown) << "the greeting comes back";
	EXPECT_EQ(Common::StringArray({ "Welcome." }), Common::StringArray(w.view()._textLines));
}

// A load that fails leaves the game as it was: a choice of lines or a line the running game's
// script shows stays shown, with the script waiting on it and the rest of the script not run.
TEST(TovanSaves, AFailedLoadLeavesTheShownChoiceOrLineWaiting) {
	const struct {
		const char *what;
		bool choice;
	} cases[] = {
		{ "a choice of lines", true },
		{ "a text box", false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		TovanTest::StringBlock strings;
		const uint16 first = strings.add("Hello there.");
		const uint16 second = strings.add("Goodbye.");
		ScriptWriter one(false);
		if (c.choice) {
			one.emit(0x15);
			one.emit(0x16, one.ops().lit(1).w(first).w(1));
			one.emit(0x16, one.ops().lit(2).w(second).w(1));
			one.emit(0x17, one.ops().lit(20).lit(20).lit(0));
		} else {
			one.emit(0x0A, one.ops().lit(40).lit(30).w(first).w(2));
		}
		one.setVar(160, 1);
		ResourceWriter game = saveGameWorld();
		game.scenes[0].script = Bytes(one.bytes().begin(), one.bytes().end());
		game.scenes[0].strings = Bytes(strings.bytes().begin(), strings.bytes().end());
		SaveWorld w(game);
		Script::ScriptExecutor &se = *w.engine()._scriptExecutor;
		View1 &v = w.view();
		Payload damaged = w.save();
		ASSERT_FALSE(damaged.empty());
		damaged.resize(damaged.size() - 1);
		se.run(false);
		v.presentFrame();
		ASSERT_EQ(c.choice ? 1 : 0, v._dialogueChoiceShown);
		ASSERT_EQ(c.choice ? 0 : 1, v._textBoxShown);
		const uint choices = v._choiceCount;

		EXPECT_NE(Common::kNoError, w.load(damaged).getCode());
		EXPECT_EQ(c.choice ? 1 : 0, v._dialogueChoiceShown);
		EXPECT_EQ(choices, v._choiceCount);
		EXPECT_EQ(c.choice ? 0 : 1, v._textBoxShown);
		EXPECT_TRUE(se.isWaitingForCallback());
		EXPECT_TRUE(se._uiWait);
		for (int frame = 0; frame < 3; frame++)
			v.tick();
		EXPECT_EQ(0u, se.getVariableValue(160)) << "the script still waits";
		EXPECT_EQ(0, se._errorCode);
	}
}

// The list of saves reads the magic and the name of each of the game's own files, not the
// whole file: the names come as before, from the files written whole, one cut short in its
// name and one with a name longer than its field.
TEST(TovanSaves, TheGamesOwnSavesAreListedFromTheirStartAlone) {
	// The save files of the test host, telling which were opened to be read whole.
	class WholeReads : public Common::DefaultSaveFileManager {
	public:
		explicit WholeReads(const Common::String &folder) : Common::DefaultSaveFileManager(folder) {
			setSyncWrites(false);
		}
		Common::InSaveFile *openForLoading(const Common::String &name) override {
			readWhole.push_back(name);
			return Common::DefaultSaveFileManager::openForLoading(name);
		}
		Common::StringArray readWhole;
	};
	SaveWorld w(saveGameWorld());
	WholeReads *reads = new WholeReads(w.host.saveDir());
	w.host.system().setSaveFileManager(reads);
	ASSERT_EQ(Common::kNoError, w.engine().saveOriginalGameState(3).getCode());
	const Payload saved = w.save();
	const Payload longName = [&] {
		Payload p(saved);
		p[12] = 40;
		memcpy(p.data() + 13, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26);
		return p;
	}();
	const struct {
		const char *file;
		const Payload bytes;
		int slot;
		const char *listed;
	} cases[] = {
		{ "savegame.5", saved, 105, "[DOS] TAVRINO" },
		{ "SAVEGAME.6", Payload(saved.begin(), saved.begin() + 16), 106, "[DOS] TAV" },
		{ "SAVEGAME.7", longName, 107, "[DOS] ABCDEFGHIJKLMNOPQRST" },
	};
	for (const auto &c : cases) {
		const Common::ScopedPtr<Common::OutSaveFile> out(reads->openForSaving(c.file, false));
		out->write(c.bytes.data(), c.bytes.size());
		out->finalize();
	}
	reads->readWhole.clear();
	TovanMetaEngine meta;
	const SaveStateList list = meta.listSaves(w.host.target().c_str());
	auto descriptionOf = [&](int slot) {
		for (const SaveStateDescriptor &d : list)
			if (d.getSaveSlot() == slot)
				return Common::String(d.getDescription().encode(Common::kUtf8));
		return Common::String("(none)");
	};
	EXPECT_EQ(Common::String("[DOS] TAVRINO"), descriptionOf(103));
	for (const auto &c : cases)
		EXPECT_EQ(Common::String(c.listed), descriptionOf(c.slot)) << c.file;
	for (const Common::String &name : reads->readWhole)
		EXPECT_FALSE(name.hasPrefixIgnoreCase("savegame.")) << name.c_str() << " was opened to be read whole";
}

TEST(TovanSaves, TheGamesOwnSaveFilesAreSlots100To109) {
	SaveWorld w(saveGameWorld());
	playSomeGame(w);
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	ASSERT_EQ(Common::kNoError, w.engine().saveOriginalGameState(3).getCode());
	const Payload saved = w.save();
	// A lower-case file name is found too.
	{
		Common::ScopedPtr<Common::InSaveFile> in(saves->openForLoading("SAVEGAME.3"));
		ASSERT_TRUE(in);
		Payload bytes((uint)in->size());
		in->read(bytes.data(), bytes.size());
		in.reset();
		EXPECT_TRUE(bytes == saved) << "the file holds the payload alone";
		const Common::ScopedPtr<Common::OutSaveFile> out(saves->openForSaving("savegame.7", false));
		out->write(bytes.data(), bytes.size());
		out->finalize();
	}
	TovanMetaEngine meta;
	bool listed = false;
	for (const SaveStateDescriptor &d : meta.listSaves(w.host.target().c_str()))
		listed = listed || (d.getSaveSlot() == 103 && d.getDescription() == Common::U32String("[DOS] TAVRINO"));
	EXPECT_TRUE(listed);

	{
		const Common::ScopedPtr<Common::OutSaveFile> out(saves->openForSaving("SAVEGAME.8", false));
		out->write(saved.data(), 3000);
		out->finalize();
	}
	// The game's own files may have been written elsewhere: bytes after the payload are left.
	{
		const Common::ScopedPtr<Common::OutSaveFile> out(saves->openForSaving("SAVEGAME.6", false));
		out->write(saved.data(), saved.size());
		out->write("padding", 7);
		out->finalize();
	}
	// A folder in a file's place, and a file larger than any save (a sparse one): there, but not
	// saves, and told so rather than as missing files.
	const Common::String folder = w.host.saveDir() + "/SAVEGAME.4", large = w.host.saveDir() + "/SAVEGAME.9";
	ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
	{
		FILE *f = fopen(large.c_str(), "wb");
		ASSERT_TRUE(f);
		fclose(f);
		ASSERT_EQ(0, truncate(large.c_str(), (off_t)Common::SaveFileManager::kMaxSaveFileSize + 1));
	}
	const struct {
		int slot;
		Common::ErrorCode load;
		const char *named;
		const char *why;
	} loads[] = { { 103, Common::kNoError, nullptr, nullptr },
	              { 107, Common::kNoError, nullptr, nullptr },
	              { 106, Common::kNoError, nullptr, nullptr },
	              { 105, Common::kReadingFailed, "SAVEGAME.5", "there is no saved game" },
	              { 108, Common::kReadingFailed, "SAVEGAME.8", nullptr },
	              { 104, Common::kReadingFailed, "SAVEGAME.4", "not a regular file" },
	              { 109, Common::kReadingFailed, "SAVEGAME.9", "too large" } };
	for (const auto &c : loads) {
		playElsewhere(w);
		Testing::WarningLog quiet;
		const Common::Error result = w.engine().loadGameState(c.slot);
		EXPECT_EQ(c.load, result.getCode()) << c.slot;
		EXPECT_EQ(c.load == Common::kNoError ? 1u : 2u, Scenes::instance().currentScene) << c.slot;
		if (c.named) {
			EXPECT_TRUE(Common::String(result.getExtra()).contains(c.named)) << result.getExtra().c_str();
		}
		if (c.why) {
			EXPECT_TRUE(Common::String(result.getExtra()).contains(c.why)) << result.getExtra().c_str();
		}
	}
	for (int slot : { -1, 10 })
		EXPECT_EQ(Common::kWritingFailed, w.engine().saveOriginalGameState(slot).getCode()) << slot;
	// Writing over the folder fails, naming the file; the folder stays.
	const Common::Error written = w.engine().saveOriginalGameState(4);
	EXPECT_EQ(Common::kWritingFailed, written.getCode());
	EXPECT_TRUE(Common::String(written.getExtra()).contains("SAVEGAME.4")) << written.getExtra().c_str();
	struct stat st;
	EXPECT_TRUE(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

// The host's menu lists the game's own files as slots 100 to 109; saving over one of them there
// would write a host save that loading the slot never reads (it reads the game's file), so the
// player's game would be lost: those slots are listed as not to be written, and a save into one
// is refused, told, and writes nothing.
TEST(TovanSaves, TheHostsMenuDoesNotSaveOverTheGamesOwnFiles) {
	SaveWorld w(saveGameWorld());
	playSomeGame(w);
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	ASSERT_EQ(Common::kNoError, w.engine().saveOriginalGameState(3).getCode());
	ASSERT_EQ(Common::kNoError, w.engine().saveGameState(4, "kept", false).getCode());
	const Common::String target = w.host.target();
	const Common::String ownFile = "SAVEGAME.3";
	auto bytesOf = [&](const Common::String &name) {
		Common::ScopedPtr<Common::InSaveFile> in(saves->openForLoading(name));
		Payload bytes(in ? (uint)in->size() : 0);
		if (in)
			in->read(bytes.data(), bytes.size());
		return bytes;
	};
	const Payload own = bytesOf(ownFile);

	for (int slot : { 100, 103, 109 }) {
		const Common::Error result = w.engine().saveGameState(slot, "over it", false);
		EXPECT_EQ(Common::kWritingFailed, result.getCode()) << slot;
		EXPECT_TRUE(Common::String(result.getExtra()).contains(Common::String::format("SAVEGAME.%d", slot - 100)))
		    << result.getExtra().c_str();
		EXPECT_TRUE(saves->listSavefiles(Common::String::format("%s.%03d", target.c_str(), slot)).empty()) << slot;
	}
	EXPECT_TRUE(bytesOf(ownFile) == own);
	for (int slot : { 99, 110 })
		EXPECT_EQ(Common::kNoError, w.engine().saveGameState(slot, "next to them", false).getCode()) << slot;

	TovanMetaEngine meta;
	int own103 = 0;
	for (const SaveStateDescriptor &d : meta.listSaves(target.c_str())) {
		own103 += d.getSaveSlot() == 103;
		EXPECT_EQ(d.getSaveSlot() >= 100 && d.getSaveSlot() <= 109, d.getWriteProtectedFlag()) << d.getSaveSlot();
	}
	EXPECT_EQ(1, own103);

	// A host save that an earlier build wrote into such a slot is what the list shows for it,
	// and what loading the slot reads.
	playSomeGame(w);
	ASSERT_EQ(Common::kNoError, w.engine().Engine::saveGameState(105, "earlier", false).getCode());
	playElsewhere(w);
	EXPECT_EQ(Common::kNoError, w.engine().loadGameState(105).getCode());
	EXPECT_EQ(1u, Scenes::instance().currentScene);
	for (const SaveStateDescriptor &d : meta.listSaves(target.c_str()))
		if (d.getSaveSlot() == 105) {
			EXPECT_EQ(Common::U32String("earlier"), d.getDescription());
			EXPECT_TRUE(d.getWriteProtectedFlag());
		}
}

// What the host's main menu finds of the game when it opens. The host opens it from any poll of
// its events, and a fade's loop polls them: in the middle of a scene change, a load or the map.
struct MenuSeen {
	TovanEngine *engine = nullptr;
	int opened = 0;
	bool canSave = true, canLoad = true;
	Common::U32String saveWhy, loadWhy;

	static void open(void *self) {
		MenuSeen &m = *(MenuSeen *)self;
		m.opened++;
		m.canSave = m.engine->canSaveGameStateCurrently(&m.saveWhy);
		m.canLoad = m.engine->canLoadGameStateCurrently(&m.loadWhy);
	}
};

// A save made there would hold a game halfway through its change, and a load would be followed by
// the rest of the change (the scene entered, the replaced game's animations put back): the menu
// neither saves nor loads while a fade runs, and says why.
TEST(TovanSaves, TheHostsMenuOpenedDuringAFadeNeitherSavesNorLoads) {
	SaveWorld w(saveGameWorld());
	playSomeGame(w);
	const Payload saved = w.save();
	ASSERT_FALSE(saved.empty());
	Common::EventManager *events = g_system->getEventManager();
	const struct {
		const char *what;
		std::function<void()> run;
	} moments[] = {
		{ "a fade-in", [&] { w.view().startFading(8); } },
		{ "a fade to black", [&] { w.view().startFadeToBlack(8); } },
		{ "the fade-in of a load", [&] { EXPECT_EQ(Common::kNoError, w.load(saved).getCode()); } },
	};
	for (const auto &m : moments) {
		MenuSeen seen;
		seen.engine = &w.engine();
		events->setMainMenuHandler(MenuSeen::open, &seen);
		Common::Event menu;
		menu.type = Common::EVENT_MAINMENU;
		w.host.system().queueEvent(menu);
		m.run();
		events->setMainMenuHandler(nullptr, nullptr);
		ASSERT_EQ(1, seen.opened) << m.what;
		EXPECT_FALSE(seen.canSave) << m.what;
		EXPECT_FALSE(seen.canLoad) << m.what;
		EXPECT_TRUE(seen.saveWhy.encode().contains("fade")) << m.what << ": " << seen.saveWhy.encode().c_str();
		EXPECT_TRUE(seen.loadWhy.encode().contains("fade")) << m.what << ": " << seen.loadWhy.encode().c_str();
	}
	// Between the game's frames the menu saves and loads.
	EXPECT_TRUE(w.engine().canSaveGameStateCurrently());
	EXPECT_TRUE(w.engine().canLoadGameStateCurrently());
}

// Button pictures 16 x 8 for every sprite number the save panel uses.
void panelPictures(TovanEngine &e) {
	for (uint16 n : { 9, 14, 15, 16, 17, 27, 28, 29 }) {
		Sprite &s = e._uiImages[n - 1].sprite;
		s.width = 16;
		s.height = 8;
		s.pixels = Payload(128, (byte)n);
	}
}

Common::Point inside(const Common::Rect &r) {
	return Common::Point((int16)(r.left + 2), (int16)(r.top + 2));
}

TEST(TovanSaves, TheSavePanelSavesAndLoadsBack) {
	SaveWorld w(saveGameWorld());
	panelPictures(w.engine());
	playSomeGame(w);
	View1 &v = w.view();
	v.openOriginalSaveLoadPanel();
	press(v, inside(v._saveLoadButtonRects[1])); // save mode
	const Payload expected = w.save();
	const Common::Rect &r = v._saveLoadPanelRect;
	const Common::Point slot2((int16)(r.left + 20), (int16)(r.top + 12 * 2 + 8));
	Testing::WarningLog warnings;
	press(v, slot2);
	EXPECT_EQ(Common::String("Save 3"), v._saveSlotNames[2]);

	playElsewhere(w);
	v.openOriginalSaveLoadPanel();
	press(v, inside(v._saveLoadButtonRects[0])); // load mode
	press(v, slot2);
	EXPECT_TRUE(warnings.messages.empty()) << (warnings.messages.empty() ? "" : warnings.messages[0].c_str());
	EXPECT_EQ(1u, Scenes::instance().currentScene);
	EXPECT_EQ(View1::kPanelSaveLoad, v._panelState) << "the panel stays open after a load";
	Payload loaded = w.save();
	Testing::writeLE16(loaded, kAnimationsAt, word(expected, kAnimationsAt)); // drawn on by the load's frames
	EXPECT_EQ(-1, firstDifference(expected, loaded));
}

TEST(TovanSaves, SlotNamesComeFromTheSavesInTheFolder) {
	// Saves in slots 0, 2 and 31, a file of slot 1's name that is not a save, and a file that
	// only looks like a slot; each range gets the names of its own slots, in order.
	SaveWorld w(saveGameWorld());
	TovanEngine &e = w.engine();
	for (int slot : { 0, 2, 31 })
		ASSERT_EQ(Common::kNoError, e.saveGameState(slot, Common::String::format("Save %d", slot), false).getCode());
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	for (const Common::String &name : { e.getSaveStateName(1), e.getSaveStateName(3) + "x" }) {
		const Common::ScopedPtr<Common::OutSaveFile> out(saves->openForSaving(name, false));
		ASSERT_TRUE(out);
		out->writeString("not a saved game, long enough to be read as one");
		out->finalize();
	}
	const struct {
		int first, count;
		Common::Array<const char *> names;
	} cases[] = {
		{ 0, 4, { "Save 0", "", "Save 2", "" } },
		{ 30, 3, { "", "Save 31", "" } },
		{ 2, 1, { "Save 2" } },
		{ 0, 0, {} },
	};
	for (const auto &c : cases) {
		const Common::Array<Common::U32String> names = e.readSaveSlotDescriptions(c.first, c.count);
		ASSERT_EQ(c.names.size(), names.size()) << c.first;
		for (uint i = 0; i < names.size(); i++)
			EXPECT_EQ(Common::String(c.names[i]), names[i].encode(Common::kUtf8)) << c.first << " + " << i;
	}
}

TEST(TovanSaves, ThePanelsLinesTakeTheNamesOfTheSavesThere) {
	// Each opening of the panel lists the folder again: a slot's line holds its save's name in
	// the game's code page, and a slot without a save (or with a save of no name) holds none,
	// whatever it held before.
	SaveWorld w(saveGameWorld());
	View1 &v = w.view();
	Common::SaveFileManager &saves = *g_system->getSavefileManager();
	const struct {
		int slot;
		const char *description; // UTF-8; null for no file
		const char *line;        // code page 850
	} cases[] = {
		{0, "Save 1", "Save 1"},
		{1, nullptr, ""},
		{2, "K\xC3\xA4se", "K\x84se"},
		{3, "", ""},
		{29, "Last", "Last"},
	};
	for (const auto &c : cases) {
		v._saveSlotNames[c.slot] = "stale";
		if (!c.description)
			continue;
		ExtendedSavegameHeader h;
		h.description = c.description;
		const Common::ScopedPtr<Common::OutSaveFile> out(saves.openForSaving(w.engine().getSaveStateName(c.slot), false));
		ASSERT_TRUE(out);
		ASSERT_TRUE(SaveContainer::writeHeader(*out, h));
		out->finalize();
	}
	v.openOriginalSaveLoadPanel();
	for (const auto &c : cases)
		EXPECT_EQ(Common::String(c.line), v._saveSlotNames[c.slot]) << c.slot;
}

TEST(TovanSaves, TheStripListsHostNamesInTheCodePageAndSavingOverKeepsThem) {
	// Host saves named past ASCII in slots 0 and 1 (one letter the game's font has, one it has
	// not) and a free slot 2: the strip's lines are in code page 850, and saving over each line
	// leaves the host the name it had, or the free slot's translated label as text.
	SaveWorld w(saveGameWorld());
	TovanEngine &e = w.engine();
	e._hudPanelHeight = 300;
	e._hudMegapicHeight = 100;
	e._hudPage = 2;
	uint16 *layout = e._hudSavePanelLayout.values;
	layout[0] = 100; // list x
	layout[1] = 20;  // list y
	layout[3] = 3;   // lines
	layout[4] = 10;  // line spacing
	const struct {
		const char *description; // UTF-8; null for a free slot
		const char *line;        // code page 850
		const char *kept;        // UTF-8, after saving over the line
		const char *lineAfter;   // code page 850
	} cases[] = {
		{"Caf\xC3\xA9", "Caf\x82", "Caf\xC3\xA9", "Caf\x82"},
		{"Ost \xE6\x9D\xB1", "Ost ?", "Ost \xE6\x9D\xB1", "Ost ?"},
		{nullptr, "--- Libre n\xF8 3 ---", "Sauv\xC3\xA9 3", "Sauv\x82 3"},
	};
	// The translation's slot labels, in the game's code page.
	e._uiLabelTranslations["--- Platz %d ---"] = "--- Libre n\xF8 %d ---";
	e._uiLabelTranslations["Spielstand %d"] = "Sauv\x82 %d";
	for (int slot = 0; slot < 3; slot++) {
		if (!cases[slot].description)
			continue;
		ASSERT_EQ(Common::kNoError, e.saveGameState(slot, cases[slot].description, false).getCode()) << slot;
	}
	ActionBar bar(&w.view());
	bar.refreshSaveSlotNames();
	ASSERT_EQ(3u, e._hudSaveSlotNames.size());
	for (int slot = 0; slot < 3; slot++)
		EXPECT_EQ(Common::String(cases[slot].line), e._hudSaveSlotNames[slot]) << slot;

	e._hudToggle = 1; // save mode
	g_gui.clearRecords();
	for (int slot = 0; slot < 3; slot++)
		EXPECT_TRUE(bar.handleClickNative(Common::Point(102, (int16)(300 + 20 + 10 * slot + 2)))) << slot;
	EXPECT_TRUE(g_gui.getErrorLog().empty());
	const Common::Array<Common::U32String> names = e.readSaveSlotDescriptions(0, 3);
	ASSERT_EQ(3u, names.size());
	for (int slot = 0; slot < 3; slot++) {
		EXPECT_EQ(Common::String(cases[slot].kept), names[slot].encode()) << slot;
		EXPECT_EQ(Common::String(cases[slot].lineAfter), e._hudSaveSlotNames[slot]) << slot;
	}
}

TEST(TovanSaves, SlotNamesAreReadFromTheHeadersAlone) {
	// Each slot's save made by the game and then changed: a name comes from a header whose
	// payload is cut short or damaged, and from one too long for the first page of the file; a
	// header that claims more bytes than the file holds gives none.
	SaveWorld w(saveGameWorld());
	TovanEngine &e = w.engine();
	Common::SaveFileManager &saves = *g_system->getSavefileManager();
	auto bytesOf = [&](int slot) {
		Common::ScopedPtr<Common::InSaveFile> in(saves.openForLoading(e.getSaveStateName(slot)));
		Payload bytes(in ? (uint32)in->size() : 0);
		if (in && !bytes.empty())
			in->read(bytes.data(), bytes.size());
		return bytes;
	};
	// Where the header's fields end: the thumbnail's size stands in the last 4 bytes.
	auto fieldsEnd = [](const Payload &b) {
		const uint32 id = b[8];
		return 9 + id + 2 + READ_BE_UINT16(b.data() + 9 + id) + 14;
	};
	const Common::String longName(5000, 'L');
	const struct {
		const char *what;
		std::function<void(Payload &)> change;
		Common::String description, expected;
	} cases[] = {
		{ "as saved", [](Payload &) {}, "Kept", "Kept" },
		{ "the payload cut short", [&](Payload &b) { b.resize(fieldsEnd(b) + READ_BE_UINT32(b.data() + fieldsEnd(b) - 4) + 10); }, "Cut", "Cut" },
		{ "the payload damaged", [&](Payload &b) { for (uint i = fieldsEnd(b) + READ_BE_UINT32(b.data() + fieldsEnd(b) - 4); i < b.size(); i++) b[i] ^= 0xA5; }, "Damaged", "Damaged" },
		{ "a name past the first page", [](Payload &) {}, longName, longName },
		{ "a thumbnail larger than the file", [&](Payload &b) { Testing::writeBE32(b, fieldsEnd(b) - 4, b.size()); }, "Thumb", "" },
		{ "a name larger than the file", [&](Payload &b) {
			ASSERT_LT(b.size(), 0xFFFFu);
			Testing::writeBE16(b, 9 + b[8], 0xFFFF);
		}, "Name", "" },
	};
	int slot = 0;
	for (const auto &c : cases) {
		ASSERT_EQ(Common::kNoError, e.saveGameState(slot, c.description, false).getCode()) << c.what;
		Payload bytes = bytesOf(slot);
		ASSERT_GT(bytes.size(), 4096u) << c.what;
		c.change(bytes);
		const Common::ScopedPtr<Common::OutSaveFile> out(saves.openForSaving(e.getSaveStateName(slot), false));
		ASSERT_TRUE(out);
		out->write(bytes.data(), bytes.size());
		out->finalize();
		slot++;
	}
	const Common::Array<Common::U32String> names = e.readSaveSlotDescriptions(0, slot);
	ASSERT_EQ((uint)slot, names.size());
	for (int i = 0; i < slot; i++)
		EXPECT_EQ(cases[i].expected, names[i].encode(Common::kUtf8)) << cases[i].what;
}

TEST(TovanSaves, ALoadDoesNotAutosaveHalfwayThrough) {
	// The load enters the saved scene like a scene change, but an autosave made there would
	// hold half of each game; an ordinary scene change does autosave.
	SaveWorld w(saveGameWorld());
	playSomeGame(w);
	const Payload saved = w.save();
	ConfMan.setInt("autosave_period", 300);
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	const Common::String autosave = w.engine().getSaveStateName(w.engine().getAutosaveSlot());
	ASSERT_EQ(Common::kNoError, w.load(saved).getCode());
	EXPECT_FALSE(saves->exists(autosave)) << "no autosave during the load";
	w.engine().changeScene(2, false);
	EXPECT_TRUE(saves->exists(autosave)) << "a scene change autosaves";
}

TEST(TovanSaves, SceneChangesAutosaveWithoutAWarning) {
	// Scene 1's entry changes to scene 2; both scene changes autosave into the host's slot 0.
	ScriptWriter one(false), two(false);
	one.emit(0x04, one.ops().special(0x26));
	one.setVar(200, 1);
	one.emit(0x0C, one.ops().lit(2).lit(1).lit(0));
	one.endIf();
	two.emit(0x04, two.ops().special(0x26));
	two.setVar(201, 1);
	two.endIf();
	ResourceWriter game = saveGameWorld();
	game.scenes[0].script = Bytes(one.bytes().begin(), one.bytes().end());
	game.scenes[1].script = Bytes(two.bytes().begin(), two.bytes().end());

	Testing::TestHost host;
	const Payload file = game.build();
	ASSERT_TRUE(host.writeGameFile("RESOURCE.TQZ", file.data(), file.size()));
	ConfMan.setInt("tovan_game_speed_mode", 1);
	TovanMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, tovanGameDescription()));
	ASSERT_TRUE(engine);
	Testing::WarningLog warnings;
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 60).getCode());
	TovanEngine &tovan = *static_cast<TovanEngine *>(engine.get());
	EXPECT_EQ(1u, tovan._scriptExecutor->getVariableValue(201)) << "the game reached scene 2";
	for (const Common::String &m : warnings.messages)
		EXPECT_FALSE(m.hasPrefix("Autosave failed")) << m.c_str();
	EXPECT_TRUE(Common::ScopedPtr<Common::InSaveFile>(g_system->getSavefileManager()->openForLoading(tovan.getSaveStateName(0))))
	    << "the autosave was written";
}

// A script that waits (which puts the pointer away) and then changes scenes autosaves while it
// runs: the autosave holds the new scene's script as running from its start, and the pointer
// put away. Loaded, that script goes on as a pass of play and gives the pointer back; before,
// it stood waiting on nothing for good, and the game passed over every click and key.
TEST(TovanSaves, TheAutosaveOfAScriptsSceneChangeGoesOnAfterALoad) {
	ScriptWriter one(false), two(false);
	one.frameWait(1);
	one.emit(0x0C, one.ops().lit(2).lit(1).lit(0));
	two.setVar(160, 1);
	ResourceWriter game = saveGameWorld();
	game.scenes[0].script = Bytes(one.bytes().begin(), one.bytes().end());
	game.scenes[1].script = Bytes(two.bytes().begin(), two.bytes().end());
	SaveWorld w(game);
	ConfMan.setInt("autosave_period", 300);
	Script::ScriptExecutor &se = *w.engine()._scriptExecutor;
	se.run(false);
	for (int frame = 0; frame < 6 && Scenes::instance().currentScene != 2; frame++) {
		w.engine().tick();
		w.view().tick();
	}
	ASSERT_EQ(2u, Scenes::instance().currentScene);
	ASSERT_EQ(1u, se.getVariableValue(160)) << "scene 2's script ran on its entry";
	ASSERT_FALSE(se.isExecuting());
	ASSERT_NE(Script::Disabled, se._mouseMode);

	ASSERT_EQ(Common::kNoError, w.engine().loadGameState(w.engine().getAutosaveSlot()).getCode());
	for (int frame = 0; frame < 6; frame++) {
		w.engine().tick();
		w.view().tick();
	}
	EXPECT_EQ(1u, se.getVariableValue(160)) << "the rest of scene 2's script ran after the load";
	EXPECT_FALSE(se.isExecuting()) << "no script stands waiting on nothing";
	EXPECT_NE(Script::Disabled, se._mouseMode) << "the pointer is back";
}

// A save slot given at start that does not load is reported, and the game starts anew.
TEST(TovanSaves, AStartSaveThatDoesNotLoadIsReportedAndTheGameStarts) {
	struct Case {
		const char *what;
		int slot;
		const char *file;     // written into the save folder, or none
		const char *expected; // in the reported error
	};
	const Case cases[] = {
		{ "no host save", 3, nullptr, "there is no saved game testgame.003" },
		{ "a foreign host save", 3, "testgame.003", "testgame.003 is not a saved game of this engine" },
		{ "no save of the game's own", 103, nullptr, "there is no saved game SAVEGAME.3" },
		{ "a foreign file in the game's own slot", 103, "SAVEGAME.3", "not a saved game of this game" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const Payload file = saveGameWorld().build();
		ASSERT_TRUE(host.writeGameFile("RESOURCE.TQZ", file.data(), file.size()));
		if (c.file) {
			const Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving(c.file, false));
			ASSERT_TRUE(out);
			out->writeString("KJRPXXXX0100 not a saved game, long enough to be read as one");
			out->finalize();
		}
		ConfMan.setInt("save_slot", c.slot);
		g_gui.clearRecords();
		TovanMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, tovanGameDescription()));
		ASSERT_TRUE(engine);
		Testing::WarningLog warnings;
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 10).getCode());
		EXPECT_EQ(10u, host.frameCount()) << "the game went on";
		engine.reset();
		ASSERT_EQ(1u, g_gui.getErrorLog().size());
		const Common::String reported(g_gui.getErrorLog()[0]);
		EXPECT_TRUE(reported.contains(c.expected)) << reported.c_str();
	}
}

} // End of anonymous namespace

TEST(TovanSaves, ALoadWithAnItemInHandShowsItsIcon) {
	SaveWorld w(saveGameWorld());
	playSomeGame(w);
	w.engine()._scriptExecutor->_mouseMode = Script::UseInventory;
	const Payload saved = w.save();
	playElsewhere(w);
	w.engine()._uiImages[22] = AnimFrame();
	ASSERT_EQ(Common::kNoError, w.load(saved).getCode());
	EXPECT_EQ(Script::UseInventory, w.engine()._scriptExecutor->_mouseMode);
	EXPECT_EQ(object(2), w.view()._activeInventoryItem);
	// The cursor picture is a copy; the icon made for it is not kept (the leak checker sees it).
	const Common::ScopedPtr<AnimFrame> icon = w.view().getInventoryIcon(object(2));
	ASSERT_TRUE(icon);
	const Sprite &cursor = w.engine()._uiImages[22].sprite;
	EXPECT_EQ(icon->sprite.width, cursor.width);
	EXPECT_EQ(icon->sprite.pixels, cursor.pixels);
}
