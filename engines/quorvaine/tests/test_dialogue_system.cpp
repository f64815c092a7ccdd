// The dialogue system: starting a conversation with a room character, and the saved dialogue
// state with every handler's fields in their order.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/serializer.h"
#include "testing/testing.h"

#include "fixtures/bitmap_writer.h"
#include "fixtures/dialogue_recorder.h"
#include "fixtures/game_builder.h"
#include "quorvaine/dialogue/dialogue_system.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/records.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

typedef DialogueScreenGame G;

class DialogueSystemTest : public Testing::HostFixture {};

IndexedBitmap roomPicture(uint32 width = 640, uint32 height = 480) {
	IndexedBitmap b;
	b.width = width;
	b.height = height;
	b.pixels.resize(width * height, 7);
	return b;
}

TEST(DialogueSystemConversation, ConversationsStartOnlyForTalkableCharacters) {
	const struct {
		const char *name;
		const char *npc;
		bool validPicture;
		bool deathQueued;
		const char *presented;
		Common::ErrorCode code;
		bool objectReturned; // the presented object is in the inventory afterwards
	} cases[] = {
		{ "the stub handler talks", "pta_mom", true, false, "", Common::kNoError, false },
		{ "a presented object goes back first", "PTA_MOM", true, false, "SIGN", Common::kNoError, true },
		{ "no handler: nothing happens", "BOB", true, false, "SIGN", Common::kNoError, false },
		{ "a queued death blocks the talk", "PTA_MOM", true, true, "SIGN", Common::kNoError, false },
		{ "an unusable room picture", "PTA_MOM", false, false, "SIGN", Common::kReadingFailed, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		ASSERT_EQ(0, runDialogueScreen(host, G::build(G::town()), [&](QuorvaineEngine &engine, Flow &flow) {
			Script &script = *engine.getScript();
			ASSERT_FALSE(script.isObjectInInventory("SIGN"));
			if (c.deathQueued)
				script.findRuntimeNpc("PTA_MOM")->damageType = 2;
			NpcRecord npc;
			npc.name = c.npc;
			const IndexedBitmap picture = c.validPicture ? roomPicture() : IndexedBitmap();
			byte palette[768] = {};
			const Common::String room = "START";
			EXPECT_EQ(c.code, flow.runRoomNpcDialogue(picture, palette, 1.0f, ScriptExecutionContext(room), npc,
			                                          c.presented)
			                      .getCode());
			EXPECT_EQ(c.objectReturned, script.isObjectInInventory("SIGN"));
		}));
	}
}

// Without its keyword panel the conversation screen cannot be set up: code 11, with the panel
// named, so that the game's end tells the player which file it lacks. The presented object has
// gone back all the same.
TEST(DialogueSystemConversation, AConversationScreenThatCannotBeSetUpEndsWithCode11NamingThePanel) {
	const struct {
		const char *what;
		Bytes panel; // empty: no panel in the archive
	} cases[] = {
		{ "no keyword panel", Bytes() },
		{ "a keyword panel of three bytes", Bytes({ 1, 2, 3 }) },
		{ "a keyword panel whose size runs past its pixels", writeBm(320, 190, Bytes(100, 5)) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		GameBuilder game = G::build(G::town(), true, false);
		if (!c.panel.empty()) {
			ArchiveMember panel;
			panel.name = "GRAPHIC/OTHER/KEYWORD.BM";
			panel.data = c.panel;
			game.addArchiveMember(1, '1', panel);
		}
		ASSERT_EQ(0, runDialogueScreen(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			NpcRecord npc;
			npc.name = "PTA_MOM";
			byte palette[768] = {};
			const Common::String room = "START";
			const Common::Error e =
			    flow.runRoomNpcDialogue(roomPicture(), palette, 1.0f, ScriptExecutionContext(room), npc, "SIGN");
			EXPECT_EQ(Common::kReadingFailed, e.getCode());
			EXPECT_TRUE(e.getDesc().contains("KEYWORD.BM")) << e.getDesc().c_str();
			EXPECT_TRUE(engine.getScript()->isObjectInInventory("SIGN"));
		}));
	}
}

// The fields each handler keeps in saved games, in order: b a boolean (one byte), i a signed
// 32-bit little-endian integer, s a string ending in a zero byte. Handlers not listed keep
// nothing.
const struct {
	const char *name; // the first name of the handler's registration
	const char *fields;
} kHandlerFields[] = {
	{ "TAMSK", "bbbbbb" },
	{ "GRODIN", "bbbb" },
	{ "BUTCHER", "bbbsi" },
	{ "ORRICK", "bbbbbbbbbbibbbbbbbbbbbbbbbbbsi" },
	{ "VENNRA", "bbbbbbbbb" },
	{ "FIREMAN1", "bbb" },
	{ "FIREMAN2", "bii" },
	{ "DAD", "bb" },
	{ "DARK_WOMAN", "b" },
	{ "TOBBLE", "bb" },
	{ "INQUISITOR", "b" },
	{ "SIBBA", "bbb" },
	{ "WASP_WOMAN", "bi" },
	{ "CRANDLE", "sibbbb" },
	{ "ASHDALE", "bb" },
	{ "MEMB_DIR", "b" },
	{ "MOM", "bbbibbbbbbbbbbbbbbbbb" },
	{ "MOTHER", "b" },
	{ "QUILLAN", "bbbbbbbbbbbbb" },
	{ "MR_FENSBY", "bibibbbbbbbbbbbbbbb" },
	{ "MRS_FENSBY", "bbbbbbbb" },
	{ "NUDE_MAN", "b" },
	{ "WICKLEY", "bbbbbbb" },
	{ "GORRIM", "bbbbbbbbbbbbbbb" },
	{ "TASSEL", "b" },
	{ "FIZZWICK", "bbisi" },
	{ "ROSALIND", "bibibbbibbbbbbbbbbsi" },
	{ "DRUMMEL", "bbbbbb" },
	{ "OAKHURST", "bbbbbb" },
	{ "BRUSK", "bbbbibbbbbbsi" },
	{ "PEMMARD", "bbbbbbbbbbbbbbsi" },
	{ "LARKWOOD", "bbbbbbbbbbbbsi" },
	{ "SERGEANT", "bbbbbbbbbbb" },
};

const char *expectedFields(const char *firstName) {
	for (const auto &row : kHandlerFields) {
		if (!strcmp(row.name, firstName))
			return row.fields;
	}
	return "";
}

// Bytes of a state with every field set apart from its default and from its neighbours:
// booleans true, integers and strings numbered by their place.
Common::Array<byte> probeState(const char *fields) {
	Common::Array<byte> out;
	for (uint i = 0; fields[i]; i++) {
		if (fields[i] == 'b') {
			out.push_back(1);
		} else if (fields[i] == 'i') {
			byte v[4];
			WRITE_LE_UINT32(v, 0x11223300u + i);
			for (byte x : v)
				out.push_back(x);
		} else {
			const Common::String s = Common::String::format("topic %u", i);
			for (uint k = 0; k < s.size(); k++)
				out.push_back((byte)s[k]);
			out.push_back(0);
		}
	}
	return out;
}

TEST_F(DialogueSystemTest, EveryHandlerSavesItsFieldsInTheirOrder) {
	Common::Point mouse(0, 0);
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &engine, DialogueBench &) {
		DialogueSystem system(engine, mouse);
		for (const DialogueSystem::NpcHandlerRegistration &r : system.getRegistrations()) {
			SCOPED_TRACE(r.names[0]);
			ASSERT_NE(nullptr, r.handler.get());
			// Reading a state laid out as the table says takes exactly its bytes, and writing it
			// back gives the same bytes: a field of another kind or in another place would not.
			const Common::Array<byte> probe = probeState(expectedFields(r.names[0]));
			Common::MemoryReadStream in(probe.data(), probe.size());
			Common::Serializer load(&in, nullptr);
			load.setVersion(1);
			r.handler->syncState(load);
			EXPECT_FALSE(load.err());
			EXPECT_EQ((int64)probe.size(), in.pos());

			Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
			Common::Serializer save(nullptr, &out);
			save.setVersion(1);
			r.handler->syncState(save);
			const Common::Array<byte> written(out.getData(), out.size());
			EXPECT_EQ(probe, written);

			// A reset state has the same layout.
			r.handler->resetState();
			Common::MemoryWriteStreamDynamic fresh(DisposeAfterUse::YES);
			Common::Serializer saveFresh(nullptr, &fresh);
			saveFresh.setVersion(1);
			r.handler->syncState(saveFresh);
			Common::MemoryReadStream back(fresh.getData(), fresh.size());
			Common::Serializer reload(&back, nullptr);
			reload.setVersion(1);
			r.handler->syncState(reload);
			EXPECT_FALSE(reload.err());
			EXPECT_EQ((int64)fresh.size(), back.pos());
		}
	}));
}

TEST_F(DialogueSystemTest, TheSavedDialogueStateRoundTrips) {
	ASSERT_EQ(0, runDialogueScreen(host(), G::build(G::town()), [&](QuorvaineEngine &, Flow &flow) {
		DialogueSystem &system = flow.getDialogueSystem();
		// Give every handler a state apart from its start, where the handler exists already.
		for (const DialogueSystem::NpcHandlerRegistration &r : system.getRegistrations()) {
			const Common::Array<byte> probe = probeState(expectedFields(r.names[0]));
			Common::MemoryReadStream in(probe.data(), probe.size());
			Common::Serializer load(&in, nullptr);
			load.setVersion(1);
			r.handler->syncState(load);
		}
		system.getSharedState().flags[0] = true;
		system.getSharedState().flags[25] = true;
		system.getSharedState().values[0] = 0;
		system.getSharedState().values[13] = -5;
		// The sergeant derives this fact from his own state after a load; set it so that the
		// reloaded state equals the saved one.
		system.getSharedState().values[12] = 1;

		Common::Array<byte> blob;
		ASSERT_TRUE(flow.buildDialogueSaveStateBlob(blob, 1));
		ASSERT_GE(blob.size(), 82u);
		EXPECT_EQ(1, blob[0]);
		EXPECT_EQ(0, blob[1]);
		EXPECT_EQ(1, blob[25]);
		EXPECT_EQ(0, (int)READ_LE_INT32(blob.data() + 26));
		EXPECT_EQ(-5, (int)READ_LE_INT32(blob.data() + 26 + 13 * 4));

		flow.resetRoomNpcDialogueState();
		EXPECT_FALSE(system.getSharedState().flags[0]);
		EXPECT_EQ(1, system.getSharedState().values[0]);
		Common::Array<byte> reset;
		ASSERT_TRUE(flow.buildDialogueSaveStateBlob(reset, 1));
		EXPECT_NE(blob, reset);

		ASSERT_TRUE(flow.loadDialogueSaveStateBlob(blob, 1));
		Common::Array<byte> again;
		ASSERT_TRUE(flow.buildDialogueSaveStateBlob(again, 1));
		EXPECT_EQ(blob, again);
		EXPECT_EQ(-5, system.getSharedState().values[13]);

		// A blob cut short fails to load.
		Common::Array<byte> cut(blob.data(), blob.size() - 1);
		EXPECT_FALSE(flow.loadDialogueSaveStateBlob(cut, 1));
	}));
}

} // namespace
