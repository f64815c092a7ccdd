// One whole game on the real engine, headless on the fake clock and driven by an event script:
// the start-up screens and quick tips into the hall, a talk with the old man, the coin, the
// door to the store room, a fight with the beast, a save there, the way back to the hall and a
// second talk, and then the saved game loaded again, which must put everything back as it was
// saved.

#include <gtest/gtest.h>

#include <functional>

#include "common/array.h"
#include "common/clock.h"
#include "common/ptr.h"
#include "common/system.h"
#include "common/timer.h"
#include "engines/savestate.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "quorvaine/characters/crandle.h"
#include "quorvaine/detection.h"
#include "quorvaine/dialogue/dialogue_system.h"
#include "quorvaine/flow.h"
#include "quorvaine/metaengine.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/room_runner.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// What the game holds at one moment, as far as this test follows it.
struct GameMoment {
	Common::String room;
	int playerX = -1;
	int playerHp = -1;
	int beastHp = -1;
	bool coin = false;
	bool cameBack = false;
	bool firstMeeting = true;          // the old man's handler: the first talk is still to come
	bool secondMeetingPending = false; // and the follow-up greeting is
	Common::String rooms;              // the rooms the flow has entered, in order

	Common::String describe() const {
		return Common::String::format("room=%s x=%d hp=%d beast=%d coin=%d back=%d first=%d second=%d", room.c_str(),
		                              playerX, playerHp, beastHp, coin, cameBack, firstMeeting, secondMeetingPending);
	}
};

GameMoment takeMoment(QuorvaineEngine &engine) {
	GameMoment m;
	Flow *flow = engine.getFlow();
	Script *script = engine.getScript();
	if (!flow || !script)
		return m;
	m.room = engine.getCurrentSaveRoomState().roomName;
	if (Entity *player = engine.getRuntimeEntities()->findSceneEntityByName("PLAYER")) {
		const Common::Rect r = player->getScreenRect();
		m.playerX = (r.left + r.right) / 2;
	}
	m.playerHp = script->getPlayerCurrentHitPoints();
	if (const MonsterRecord *beast = script->findRuntimeMonster(kDemoMonster))
		m.beastHp = beast->hp;
	m.coin = script->isObjectInInventory(kDemoItem);
	m.cameBack = script->getFlagValue(kDemoCameBackFlag);
	if (const CrandleDialogueHandler *crandle =
	        dynamic_cast<const CrandleDialogueHandler *>(flow->getDialogueSystem().findNpcHandler(kDemoCharacter))) {
		m.firstMeeting = crandle->state.firstMeeting;
		m.secondMeetingPending = crandle->state.secondMeetingPending;
	}
	for (const Common::String &room : flow->getRoomRunner().getRoomHistory())
		m.rooms += (m.rooms.empty() ? "" : ",") + room;
	return m;
}

// Calls made from inside whatever loop runs when the host clock reaches their moment.
struct Moments {
	struct Call {
		uint32 at;
		std::function<void()> call;
		bool done;
	};
	Common::Array<Call> calls;

	void add(uint32 at, const std::function<void()> &call) { calls.push_back({ at, call, false }); }

	static void tick(void *refCon) {
		for (Call &c : ((Moments *)refCon)->calls) {
			if (!c.done && Common::timeReached(static_cast<Backends::HeadlessSystem *>(g_system)->elapsedMillis(), c.at)) {
				c.done = true;
				c.call();
			}
		}
	}
};

TEST(QuorvaineEndToEnd, ANewGameTalksFightsSavesAndLoadsBackIntoTheSavedRoom) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the demo's fonts are drawn from outline faces
	Testing::TestHost host;
	Common::String demoEvents;
	ASSERT_TRUE(writeDemoGame(host.gameDir(), demoEvents));

	// The hall: the quick tips away, the talk, the coin, the door. The store room: a walk up to
	// the beast and blows at it, with the save made in the middle of the fight. Then the back
	// door, the second talk, and a look round the store room after the load.
	const uint32 talkAt = 5000;
	const uint32 hallAt = talkAt + kDemoConversationMillis;
	Common::String events = "3000 key 27\n" + demoConversationEvents(talkAt);
	events += demoTakeCoinEvents(hallAt + 500);
	const uint32 doorAt = hallAt + 500 + kDemoTakeCoinMillis;
	events += Common::String::format("%u click %d %d\n", doorAt, kDemoDoorSpot.x, kDemoDoorSpot.y);
	const uint32 storeAt = doorAt + 3000;
	// A walk to just in front of the beast, then right clicks on it: blows.
	events += Common::String::format("%u click %d %d\n", storeAt, kDemoMonsterSpot.x - 50, kDemoMonsterSpot.y + 35);
	for (uint32 at = storeAt + 2000; at < storeAt + 5200; at += 400)
		events += Common::String::format("%u rclick %d %d\n", at, kDemoMonsterSpot.x, kDemoMonsterSpot.y);
	const uint32 saveAt = storeAt + 3300;
	const uint32 backAt = storeAt + 6500;
	events += Common::String::format("%u click %d %d\n", backAt, kDemoBackDoorSpot.x, kDemoBackDoorSpot.y);
	const uint32 secondTalkAt = backAt + 3000;
	// The follow-up greeting, then the farewell below the one topic of the keyword menu.
	const Common::Point farewell = demoKeywordRowSpot(1);
	events += Common::String::format("%u click %d %d\n%u click %d %d\n", secondTalkAt, kDemoCharacterSpot.x,
	                                 kDemoCharacterSpot.y, secondTalkAt + 1600, farewell.x, farewell.y);
	const uint32 loadAt = secondTalkAt + 3000;
	const uint32 endAt = loadAt + 1500;
	events += Common::String::format("%u quit\n", endAt + 500);

	Common::String message;
	ASSERT_TRUE(host.loadEventScript(events, &message)) << message.c_str();
	QuorvaineMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, quorvaineGameDescription()));
	ASSERT_TRUE(engine);
	QuorvaineEngine &game = *static_cast<QuorvaineEngine *>(engine.get());

	GameMoment afterTalk, inStore, saved, beforeLoad, afterLoad;
	Common::Error saveResult = Common::kUnknownError, loadResult = Common::kUnknownError;
	Moments moments;
	moments.add(hallAt, [&] { afterTalk = takeMoment(game); });
	moments.add(storeAt, [&] { inStore = takeMoment(game); });
	moments.add(saveAt, [&] {
		saved = takeMoment(game);
		saveResult = game.saveGameState(1, "store room");
	});
	moments.add(loadAt - 10, [&] { beforeLoad = takeMoment(game); });
	moments.add(loadAt, [&] { loadResult = game.loadGameState(1); });
	moments.add(endAt, [&] { afterLoad = takeMoment(game); });
	g_system->getTimerManager()->installTimerProc(&Moments::tick, 1000, &moments, "end-to-end");
	Testing::WarningLog warnings;
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 40000).getCode());
	g_system->getTimerManager()->removeTimerProc(&Moments::tick);
	EXPECT_EQ(0u, host.framesAtQuitRequest()) << "the event script ends the game itself";
	for (const Moments::Call &c : moments.calls)
		EXPECT_TRUE(c.done) << "the game ended before " << c.at << " ms";

	// The first talk went the whole way: the greeting, the question, the topic and the
	// farewell, each line with its own voice.
	EXPECT_EQ(demoConversationRates(), voiceRatesPlayed(host, hallAt)) << "the voices of the first talk";

	const struct {
		const char *when;
		const GameMoment &moment;
		const char *room;
	} rooms[] = {
		{ "after the first talk", afterTalk, "START" },
		{ "through the door", inStore, kDemoSecondRoom },
		{ "at the save", saved, kDemoSecondRoom },
		{ "back in the hall", beforeLoad, "START" },
		{ "after the load", afterLoad, kDemoSecondRoom },
	};
	for (const auto &r : rooms)
		EXPECT_EQ(r.room, r.moment.room) << r.when << ": " << r.moment.describe().c_str();

	EXPECT_FALSE(afterTalk.firstMeeting) << "the first talk is over";
	EXPECT_TRUE(afterTalk.secondMeetingPending);
	EXPECT_TRUE(inStore.coin) << "the coin was taken";
	EXPECT_LT(saved.beastHp, inStore.beastHp) << "the player hurt the beast";
	EXPECT_LT(saved.playerHp, inStore.playerHp) << "the beast hit back";
	EXPECT_EQ(Common::kNoError, saveResult.getCode());
	const SaveStateList saves = meta.listSaves(host.target().c_str());
	ASSERT_EQ(1u, saves.size()) << "the one save";
	EXPECT_EQ(1, saves[0].getSaveSlot());
	EXPECT_EQ("store room", saves[0].getDescription().encode());

	// Between the save and the load: more blows, the back door's flag, the follow-up greeting
	// heard.
	EXPECT_LT(beforeLoad.beastHp, saved.beastHp) << "the fight went on after the save";
	EXPECT_TRUE(beforeLoad.cameBack);
	EXPECT_FALSE(beforeLoad.secondMeetingPending) << beforeLoad.describe().c_str();

	// The load puts back the room, the player where it stood, the fight and the story as saved
	// (seen once the room is up again, before the beast can strike anew).
	EXPECT_EQ(Common::kNoError, loadResult.getCode());
	EXPECT_EQ(saved.describe(), afterLoad.describe());
	EXPECT_EQ("START,CLOSET,START,CLOSET", afterLoad.rooms) << "the saved room was entered anew";

	for (const Common::String &w : warnings.messages)
		ADD_FAILURE() << "warning: " << w.c_str();
}

} // End of anonymous namespace
