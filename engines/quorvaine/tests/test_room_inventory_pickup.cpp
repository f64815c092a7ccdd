/*
 * Clicks on a mug lying in a room and checks whether it ends up in the hand, in the inventory or
 * back where it was. A pickup moves the object first and then runs its action; if that only shows
 * a text or opens a conversation that gives nothing, the move is undone. The script's run-time
 * record is the authority, while the scene holds its own copy for display, and both are checked.
 * Commands, text and flag are added to the script once and shared by all the cases, while objects
 * and the room are set up anew for each. The callbacks stand in for the running room and count
 * what is asked of it.
 */
#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/room_actor_writer.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/interaction.h"
#include "quorvaine/room/interaction_callbacks.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/item_interactions.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

const char *const kMugSprite = "1:/GRAPHIC/ROOMOBJ/MUG.BM";

// Counts what the room was asked to do.
class RecordingCallbacks : public InteractionCallbacks {
public:
	// Every refused pickup that had already moved the object must ask for exactly one in-place
	// update, to show it back in the room.
	int inPlaceUpdates = 0;
	int rebuilds = 0;
	Common::StringArray shownTexts;

	bool refreshCurrentScene(bool) override {
		rebuilds++;
		return true;
	}
	bool applyCurrentRoomRuntimeMutationsInPlace(bool) override {
		inPlaceUpdates++;
		return true;
	}
	void syncGlobalTimerEntities(const Common::Array<TimerRecord> &) override {}
	bool captureDialogueBackdrop(IndexedBitmap &) override { return false; }
	Common::Error showCdChangePrompt(int) override { return Common::kNoError; }
	Common::Error runRoomExitCommands() override { return Common::kNoError; }
	Common::Error applyLightingCommand(StartupLightingCommand) override { return Common::kNoError; }
	void applyPlayerGotoXZ(int, int) override {}
	Common::Error runModalShowText(const ResolvedText &text) override {
		shownTexts.push_back(text.displayText);
		return Common::kNoError;
	}
	void resetIdleState() override {}
	void notePlayerActivity() override {}
	void stopPlayerRegionInteraction() override {}
	void startPlayerDefeatSequence(const char *, const Common::String &, int) override {}
};

// Covers the fields that tell a moved object from an untouched one. A carried mug differs at least
// in x (101 for 100), a stowed one in its owner.
bool sameRecord(const ObjectRecord &a, const ObjectRecord &b) {
	return a.id == b.id && a.owner == b.owner && a.x == b.x && a.y == b.y && a.visible == b.visible &&
	       a.runtimeVisible == b.runtimeVisible && a.identShown == b.identShown && a.baseX == b.baseX;
}

// Position and base position agree, so the mug starts at home. Its rectangle of 20 by 30 matches
// the size of the picture put into the archive.
ObjectRecord mug(const char *id, const char *action) {
	ObjectRecord o;
	o.id = id;
	o.action = action;
	o.sprite = kMugSprite;
	o.owner = o.baseOwner = "HALL";
	o.x = o.baseX = 100;
	o.y = o.baseY = 200;
	o.right = 120;
	o.bottom = 230;
	o.visible = o.runtimeVisible = true;
	return o;
}

// A room holding one object, with the services a pickup in it goes through.
struct PickupRoom {
	// Members are initialised in the order they are declared, not in that of the initialiser list.
	// The services at the end are built from the scene, player and pending values above them, so
	// keep them below.
	SceneState scene;
	SceneEntities sceneEntities;
	InventorySystem inventory;
	Player player;
	Common::String pendingRegion, pendingTarget;
	bool flagA = false, flagB = false;
	SaveRoomState pendingSave;
	RecordingCallbacks callbacks;
	Interaction interaction;
	ItemInteractions items;

	// A non-empty leaving is a transition already pending, which means that the player is on the
	// way out of the room.
	PickupRoom(QuorvaineEngine &engine, Flow &flow, const ObjectRecord &object, const char *leaving = "")
	    : sceneEntities(scene.setup, engine.getScript(), engine.getResources(), engine.getRuntimeEntities()),
	      inventory(engine), pendingTarget(leaving),
	      interaction(engine, flow, scene, player, pendingRegion, pendingTarget, flagA, flagB, pendingSave, false, callbacks),
	      items(engine, scene, sceneEntities, inventory, pendingTarget) {
		scene.setup.roomName = "HALL";
		scene.objects.push_back(object);
	}
};

void pickupSession(QuorvaineEngine &engine, void *refCon) {
	*(bool *)refCon = true;
	Script *script = engine.getScript();
	Flow *flow = engine.getFlow();
	ASSERT_TRUE(script && flow);

	// "REFUSE" only shows a text; "TAKE" changes a flag besides the text; "TALK" starts a
	// conversation with a character the town does not have, so nobody gives the mug.
	CommandRecord refuse;
	refuse.tag = "REFUSE";
	refuse.opcode = "SHOW_TEXT";
	refuse.argument1 = "TOO_HOT";
	script->commands.push_back(refuse);
	CommandRecord take;
	take.tag = "TAKE";
	take.opcode = "SET_FLAG";
	take.argument1 = "HAS_MUG";
	take.argument2 = "T";
	// The fourth argument names the tag to go on with, so TAKE sets the flag and then runs REFUSE.
	// That is why an accepted pickup also shows one text.
	take.argument4 = "REFUSE";
	script->commands.push_back(take);
	CommandRecord talk;
	talk.tag = "TALK";
	talk.opcode = "START_DIALOG";
	talk.argument1 = "STRANGER";
	script->commands.push_back(talk);
	TextRecord text;
	text.name = "TOO_HOT";
	text.textbox = "BOX1";
	text.text = "Too hot to hold";
	script->texts.push_back(text);
	FlagRecord flag;
	flag.name = "HAS_MUG";
	script->runtimeFlags.push_back(flag);

	struct Case {
		const char *what;
		const char *id;
		const char *action;
		bool carry;
		const char *leaving; // pending transition target
		bool restored;       // the run-time record is as before the click
		bool carried;
		bool inInventory;
		int texts;
	};
	// What separates refusal from acceptance is whether the chain changed something besides
	// showing a text. REFUSE alone restores the record; TAKE shows the same text but sets a flag,
	// and the mug stays in hand. With a transition pending the mug goes straight into the
	// inventory, since a hand-held object would belong to the room being left.
	const Case cases[] = {
		{ "carried, refused by a text", "MUG", "REFUSE", true, "", true, false, false, 1 },
		{ "carried, accepted", "MUG", "TAKE", true, "", false, true, false, 1 },
		{ "carried into a conversation that does not give it", "MUG", "TALK", true, "", true, false, false, 0 },
		{ "carried while leaving the room", "MUG", "TAKE", true, "NEXTROOM", false, false, true, 1 },
		{ "sandwich: its action does not run", "SANDWICH", "REFUSE", true, "", false, true, false, 0 },
		{ "direct, refused by a text", "MUG", "REFUSE", false, "", true, false, false, 1 },
		{ "direct, no action", "MUG", "", false, "", false, false, true, 0 },
		{ "direct aspirin: its action does not run", "ST_ASPRIN", "REFUSE", false, "", false, false, true, 0 },
	};
	for (const Case &c : cases) {
		script->runtimeObjects.clear();
		script->runtimeObjects.push_back(mug(c.id, c.action));
		// HAS_MUG was added last, hence the last index. It is put back to false so that TAKE
		// really changes it in each row that runs it.
		script->runtimeFlags[script->runtimeFlags.size() - 1].value = false;
		// A copy, because the pickup alters the record in the array and the comparison needs the
		// state before the click.
		const ObjectRecord before = script->runtimeObjects[0];

		PickupRoom room(engine, *flow, before, c.leaving);
		SceneState &scene = room.scene;
		RecordingCallbacks &callbacks = room.callbacks;
		Interaction &interaction = room.interaction;
		ItemInteractions &items = room.items;

		bool needsRedraw = false;
		const Common::Error error = c.carry ? items.beginRoomItemCarry(before, interaction, callbacks, needsRedraw)
		                                    : items.moveRoomItemDirectlyToInventory(before, interaction, callbacks, needsRedraw);
		EXPECT_EQ(error.getCode(), Common::kNoError) << c.what;
		// Asked for even after a refusal.
		EXPECT_TRUE(needsRedraw) << c.what;
		const ObjectRecord &after = script->runtimeObjects[0];
		EXPECT_EQ(sameRecord(after, before), c.restored) << c.what;
		EXPECT_EQ(items.hasCarriedRoomItem(), c.carried) << c.what;
		EXPECT_EQ(script->isObjectInInventory(c.id), c.inInventory) << c.what;
		EXPECT_EQ((int)callbacks.shownTexts.size(), c.texts) << c.what;
		// Accepted pickups ask for none; here the count doubles as a check that the undo ran once
		// and not twice.
		EXPECT_EQ(callbacks.inPlaceUpdates, c.restored ? 1 : 0) << c.what;
		if (c.carried) {
			// Carried: one column off home, hidden in the room, its picture on the cursor.
			EXPECT_EQ(after.x, 101) << c.what;
			// The scene's own copy of the object, separate from the script's record checked above.
			EXPECT_FALSE(scene.objects[0].visible) << c.what;
			EXPECT_EQ(items.getCarriedItemBitmap().width, 20u) << c.what;
			EXPECT_STREQ(items.getSelectedItemName().c_str(), c.id);
			// Stowing puts it into the inventory and empties the hand.
			EXPECT_TRUE(items.stowCarriedRoomItemToInventory());
			EXPECT_FALSE(items.hasSelectedItem());
			EXPECT_TRUE(script->isObjectInInventory(c.id)) << c.what;
		}
	}

	// At the right edge of where the town places things (a screen beyond the screen's right
	// edge), the column to the left marks it as carried away, so the position stays one a
	// saved game may hold.
	{
		ObjectRecord edge = mug("MUG", "TAKE");
		edge.x = edge.baseX = 1279;
		script->runtimeObjects.clear();
		script->runtimeObjects.push_back(edge);
		PickupRoom room(engine, *flow, edge);
		bool needsRedraw = false;
		EXPECT_EQ(room.items.beginRoomItemCarry(edge, room.interaction, room.callbacks, needsRedraw).getCode(),
		          Common::kNoError);
		EXPECT_TRUE(room.items.hasCarriedRoomItem());
		// Away from the edge the carried column is one to the right, as 100 became 101. Here that
		// would be 1280, so 1279 becomes 1278.
		EXPECT_EQ(script->runtimeObjects[0].x, 1278);
	}

	// A chain that starts with a text blocks the pickup before anything moves.
	{
		ObjectRecord pickup = mug("MUG", "REFUSE");
		pickup.alt = kMugSprite; // an alternative picture makes it a pickup object
		script->runtimeObjects.clear();
		// The record needs its alternative picture before it is copied into before and the room,
		// as handleRoomItemPickup decides by the record it is given.
		script->runtimeObjects.push_back(pickup);
		const ObjectRecord before = script->runtimeObjects[0];
		PickupRoom room(engine, *flow, before);
		bool needsRedraw = false;
		EXPECT_EQ(room.items.handleRoomItemPickup(before, true, room.interaction, room.callbacks, needsRedraw).getCode(),
		          Common::kNoError);
		EXPECT_TRUE(needsRedraw);
		EXPECT_FALSE(room.items.hasCarriedRoomItem());
		EXPECT_TRUE(sameRecord(script->runtimeObjects[0], before));
		EXPECT_TRUE(room.scene.objects[0].visible);
		ASSERT_EQ(room.callbacks.shownTexts.size(), 1u);
		EXPECT_STREQ(room.callbacks.shownTexts[0].c_str(), "Too hot to hold");
		// Nothing was moved, so nothing has to be put back, unlike the refused rows of the table,
		// which need one update.
		EXPECT_EQ(room.callbacks.inPlaceUpdates, 0);
	}

	// A picture the data lacks is told by its file: the one in hand, and the inventory's.
	{
		ObjectRecord pickup = mug("MUG", "");
		pickup.alt = "1:/GRAPHIC/ROOMOBJ/MUG_HELD.BM";
		ObjectRecord pack = mug("KEY", "");
		pack.alt = "1:/GRAPHIC/ROOMOBJ/KEY_INV.BM";
		script->runtimeObjects.clear();
		script->runtimeObjects.push_back(pickup);
		script->runtimeObjects.push_back(pack);
		// KEY has to be in the inventory for refresh() to load its picture; MUG is only in the
		// hand and must not be told a second time.
		script->addRuntimeObjectToInventory("KEY");
		PickupRoom room(engine, *flow, pickup);
		// Has to come before the log is opened and the pictures are loaded, so that a file already
		// told earlier in the same process is told again here.
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		bool needsRedraw = false;
		EXPECT_EQ(room.items.beginRoomItemCarry(pickup, room.interaction, room.callbacks, needsRedraw).getCode(),
		          Common::kNoError);
		// A missing picture costs only the picture: the mug is still carried, and the refresh
		// below still succeeds.
		EXPECT_TRUE(room.items.hasCarriedRoomItem());
		EXPECT_TRUE(room.inventory.refresh());
		const char *const told[] = { "1:/GRAPHIC/ROOMOBJ/MUG_HELD.BM: ", "1:/GRAPHIC/ROOMOBJ/KEY_INV.BM: " };
		// The carry runs before the refresh, which fixes the order of the two messages. Only the
		// path at the start is compared, not the reason after it.
		ASSERT_EQ(warnings.messages.size(), 2u);
		for (uint i = 0; i < 2; i++)
			EXPECT_TRUE(warnings.messages[i].hasPrefix(told[i])) << warnings.messages[i].c_str();
	}

	// Grumbles over the five random numbers.
	const char *const grumbles[] = { "GEN_RESP_3", "GEN_RESP_2", "GEN_RESP_4", "GEN_RESP_1", "GEN_RESP_1" };
	for (uint i = 0; i < 5; i++)
		EXPECT_STREQ(ItemInteractions::grumbleTag(i), grumbles[i]) << i;
}

TEST(ItemPickup, RefusedPickupsArePutBackUnchanged) {
	Testing::TestHost host;
	GameBuilder game = roomActorGame(Common::Array<int>(), Common::Array<Common::String>());
	ArchiveMember picture;
	// The prefix "1:/" is dropped for the archive's member name. The 600 bytes are 20 times 30
	// pixels, and the width of 20 is what the carried bitmap is checked against.
	picture.name = kMugSprite + 3;
	picture.data = writeBm(20, 30, Bytes(600, 3));
	game.addArchiveMember(1, '1', picture);
	bool ran = false;
	EXPECT_TRUE(runInRoomEngine(host, game, pickupSession, &ran));
	EXPECT_TRUE(ran);
}

} // End of anonymous namespace
